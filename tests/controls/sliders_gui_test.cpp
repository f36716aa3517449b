// The skinned sliders on a real X server: thumbs painted where their values
// put them, drags through the server with the events they send, the 300 ms
// lock after a release on the virtual clock, capture and its loss, and the
// trigger curve at its known points.
#include <gtest/gtest.h>

#include <wx/dc.h>

#include <string>
#include <vector>

#include "controls/bitmap_dual_slider.h"
#include "controls/bitmap_dual_trigger_slider.h"
#include "controls/bitmap_slider.h"
#include "controls/bitmap_trigger_slider.h"
#include "core/text_helpers.h"
#include "tests/controls/controls_gui_fixture.h"

namespace controls_test {
namespace {

const wxColour kTrack(71, 71, 71), kTrackOff(20, 20, 20), kThumb(255, 212, 0), kThumbOff(255, 129, 0);
const wxColour kThumb2(255, 255, 255);

wxImage Flat(int w, int h, const wxColour& c) {
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), c.Red(), c.Green(), c.Blue());
  return image;
}

// Opens the toolkit's own notice of a lost capture to the test.
struct CaptureBreaker : wxWindow {
  using wxWindow::NotifyCaptureLost;
};

struct Sent {
  wxEventType type;
  int number;
  std::string text;
};

class SlidersTest : public ControlsTest {
 protected:
  template <class Slider>
  Slider* Place(Slider* slider) {
    slider->SetClock(m_clock);
    // The sliders send plain command events; owners bind them as such.
    for (wxEventType type : {wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_THUMBRELEASE}) {
      m_frame->Bind(wxEventTypeTag<wxCommandEvent>(type), [this, type](wxCommandEvent& event) {
        m_sent.push_back(Sent{type, event.GetInt(), std::string(event.GetString().utf8_str())});
      }, slider->GetId());
    }
    Settle();
    return slider;
  }
  static wxColour Shown(SliderControl* slider, int x) {
    return PixelOf(slider->GetClientSize(), [slider](wxDC& dc) { EXPECT_TRUE(slider->Render(dc)); }, x, 22);
  }
  // Press at `from`, move to `to`, release there (client x of `slider`, mid height).
  void Drag(wxWindow* slider, int from, int to) {
    MoveTo(slider, from, 22);
    m_sim.MouseDown();
    Settle();
    MoveTo(slider, (from + to) / 2, 22);
    MoveTo(slider, to, 22);
    m_sim.MouseUp();
    Settle();
  }
  std::vector<Sent> Releases() const {
    std::vector<Sent> out;
    for (const Sent& s : m_sent) {
      if (s.type == wxEVT_SCROLL_THUMBRELEASE) out.push_back(s);
    }
    return out;
  }
  const Sent* LastChanged() const {
    for (auto it = m_sent.rbegin(); it != m_sent.rend(); ++it) {
      if (it->type == wxEVT_SCROLL_CHANGED) return &*it;
    }
    return nullptr;
  }

  BitmapDualSlider* MakeDual() {
    return Place(new BitmapDualSlider(m_frame, wxID_ANY, Flat(329, 44, kTrack), Flat(329, 44, kTrackOff),
                                      Flat(21, 44, kThumb), Flat(21, 44, kThumbOff), 90, 200, 1, 818,
                                      wxPoint(20, 20), wxSize(329, 44), wxHORIZONTAL));
  }
  BitmapTriggerSlider* MakeTrigger() {
    auto* slider = Place(new BitmapTriggerSlider(m_frame, wxID_ANY, Flat(329, 44, kTrack), Flat(329, 44, kTrackOff),
                                                 Flat(21, 44, kThumb), Flat(21, 44, kThumbOff), 40, 1, 300,
                                                 wxPoint(20, 20), wxSize(329, 44), wxHORIZONTAL));
    slider->SetRange(100, 400);
    return slider;
  }

  std::vector<Sent> m_sent;
};

TEST_F(SlidersTest, DualSliderPaintsBothThumbsOverTheTrack) {
  BitmapDualSlider* slider = MakeDual();
  EXPECT_EQ(slider->GetBestSize(), wxSize(329, 44));
  // 90 and 200 on [1, 818] over 308 px: left edges 33 and 75.
  EXPECT_EQ(Shown(slider, 33 + 10), kThumb);
  EXPECT_EQ(Shown(slider, 75 + 10), kThumb);
  EXPECT_EQ(Shown(slider, 60), kTrack);
  slider->SetValue1(1);
  slider->SetValue2(818);
  EXPECT_EQ(Shown(slider, 0), kThumb) << "the minimum at the left end";
  EXPECT_EQ(Shown(slider, 328), kThumb) << "the maximum at W - thumb width";
  EXPECT_EQ(Shown(slider, 160), kTrack);
  slider->SetShownEnabled(false);
  EXPECT_EQ(Shown(slider, 0), kThumbOff);
  EXPECT_EQ(Shown(slider, 160), kTrackOff);
}

TEST_F(SlidersTest, DualSliderDragSendsChangesAndOneReleaseThenLocksFor300ms) {
  BitmapDualSlider* slider = MakeDual();
  Drag(slider, 75 + 10, 200);  // thumb 2 to (200 - 10) / 308 * 817 + 1
  ASSERT_FALSE(Releases().empty());
  EXPECT_EQ(Releases().size(), 1u);
  EXPECT_EQ(Releases()[0].number, 2);
  EXPECT_EQ(Releases()[0].text, DoubleToString(slider->GetValue2()));
  EXPECT_NEAR(slider->GetValue2(), 504.99f, 0.01f);
  EXPECT_FLOAT_EQ(slider->GetValue1(), 90.0f);
  ASSERT_NE(LastChanged(), nullptr);
  EXPECT_EQ(LastChanged()->number, 2);
  EXPECT_EQ(LastChanged()->text, "504");
  EXPECT_GE(m_sent.size(), 3u) << "a change per applied position, then the release";

  // Within 300 ms of that release: the drag ends but nothing is applied or sent.
  m_sent.clear();
  m_clock.Advance(299);
  Drag(slider, 200, 260);
  EXPECT_TRUE(m_sent.empty());
  EXPECT_NEAR(slider->GetValue2(), 504.99f, 0.01f);
  EXPECT_FALSE(slider->IsDragging());

  // Once it has run out, thumb 1 dragged past thumb 2 stops at its value.
  m_clock.Advance(1);
  slider->Refresh();
  slider->Update();
  Drag(slider, 33 + 10, 300);
  ASSERT_EQ(Releases().size(), 1u);
  EXPECT_EQ(Releases()[0].number, 1);
  EXPECT_FLOAT_EQ(slider->GetValue1(), slider->GetValue2());
}

TEST_F(SlidersTest, DragGoesOnOutsideTheControlAndEndsWhenTheCaptureIsLost) {
  BitmapDualSlider* slider = MakeDual();
  MoveTo(slider, 33 + 10, 22);
  m_sim.MouseDown();
  Settle();
  MoveTo(slider, 100, 120);  // below the control: it takes the capture
  ASSERT_TRUE(PumpUntil([&] { return slider->HasCapture(); }));
  MoveTo(slider, -40, 120);
  EXPECT_FLOAT_EQ(slider->GetValue1(), 1.0f) << "left of the track while captured: the minimum";
  CaptureBreaker::NotifyCaptureLost();  // what the toolkit does when another grab takes the pointer
  EXPECT_FALSE(slider->IsDragging());
  m_sim.MouseUp();
  Settle();
  EXPECT_TRUE(Releases().empty()) << "the drag had ended";
}

TEST_F(SlidersTest, KeysGoToTheParent) {
  BitmapDualSlider* slider = MakeDual();
  int keys = 0;
  m_frame->Bind(wxEVT_KEY_DOWN, [&keys](wxKeyEvent&) { ++keys; });
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_LEFT;
  slider->GetEventHandler()->ProcessEvent(key);
  EXPECT_EQ(keys, 1);
  EXPECT_FALSE(slider->AcceptsFocus());
}

TEST_F(SlidersTest, TriggerSliderPlacesItsThumbOnTheCurve) {
  BitmapTriggerSlider* slider = MakeTrigger();
  EXPECT_FLOAT_EQ(slider->GetMinValue(), 1.0f);
  EXPECT_FLOAT_EQ(slider->GetMaxValue(), 300.0f);
  slider->SetValue(140);
  EXPECT_FLOAT_EQ(slider->GetValue(), 140.0f);
  slider->SetValue(130);  // a tenth of the range: a quarter of 308 px
  EXPECT_EQ(Shown(slider, 77 + 1), kThumb);
  EXPECT_EQ(Shown(slider, 76), kTrack);
  slider->SetValue(400);
  EXPECT_EQ(Shown(slider, 328), kThumb);
  EXPECT_EQ(Shown(slider, 300), kTrack);
  for (auto [lo, hi] : {std::pair{200, 200}, std::pair{400, 100}}) {
    slider->SetRange(static_cast<std::uint16_t>(lo), static_cast<std::uint16_t>(hi));
    EXPECT_EQ(Shown(slider, 5), kThumb) << lo << ".." << hi << ": the left end";
  }
  slider->SetRange(100, 400);
  slider->SetShownEnabled(false);
  EXPECT_EQ(Shown(slider, 0), kTrackOff);
}

TEST_F(SlidersTest, TriggerSliderReleaseSendsTheReadingAndTheEndsOfTheRange) {
  BitmapTriggerSlider* slider = MakeTrigger();
  slider->SetValue(130);
  slider->Refresh();
  Drag(slider, 87, -40);  // out to the left: the capture keeps the drag
  ASSERT_EQ(Releases().size(), 1u);
  EXPECT_EQ(Releases()[0].number, 0);
  EXPECT_EQ(Releases()[0].text, "101") << "the lowest the mouse gives is the minimum 1";
  EXPECT_EQ(LastChanged()->text, "1");

  m_sent.clear();
  m_clock.Advance(300);
  MoveTo(slider, 0, 22);
  Drag(slider, 10, 328);  // the right end
  ASSERT_EQ(Releases().size(), 1u);
  EXPECT_EQ(Releases()[0].text, "400");
  EXPECT_EQ(LastChanged()->number, 300);

  m_sent.clear();
  m_clock.Advance(300);
  slider->SetShownEnabled(false);
  Drag(slider, 300, 50);
  EXPECT_TRUE(m_sent.empty()) << "a disabled slider ignores the mouse";
  EXPECT_FLOAT_EQ(slider->GetValue(), 400.0f);
}

TEST_F(SlidersTest, DualTriggerSliderKeepsItsThumbsInOrder) {
  auto* slider = Place(new BitmapDualTriggerSlider(m_frame, wxID_ANY, Flat(329, 44, kTrack), Flat(21, 44, kThumb),
                                                   Flat(21, 44, kThumb2), 40, 80, 1, 300, wxPoint(20, 20),
                                                   wxSize(329, 44), wxHORIZONTAL));
  slider->SetRange(100, 400);
  slider->SetValue1(130);  // f = 0.1: 77
  slider->SetValue2(250);  // f = 0.5: trunc(308 * 0.675391) = 208
  EXPECT_EQ(Shown(slider, 77 + 10), kThumb);
  EXPECT_EQ(Shown(slider, 208 + 10), kThumb2);
  slider->Refresh();
  slider->Update();
  Settle();
  Drag(slider, 208 + 10, 30);  // thumb 2 below thumb 1 stops at it
  ASSERT_EQ(Releases().size(), 1u);
  EXPECT_EQ(Releases()[0].number, 2);
  EXPECT_EQ(Releases()[0].text, "130.00000");
  EXPECT_EQ(LastChanged()->text, "30") << "the change carries the offset from lo";
  EXPECT_FLOAT_EQ(slider->GetValue1(), 130.0f);
}

TEST_F(SlidersTest, SingleSliderScalesFromZeroAndReleasesWithFiveDecimals) {
  auto* slider = Place(new BitmapSlider(m_frame, wxID_ANY, Flat(329, 44, kTrack), Flat(21, 44, kThumb), 50, 1, 100,
                                        wxPoint(20, 20), wxSize(329, 44), wxHORIZONTAL));
  EXPECT_EQ(Shown(slider, 154 + 10), kThumb);  // 50 / 100 of 308 px
  EXPECT_EQ(Shown(slider, 150), kTrack);
  Drag(slider, 164, 318);
  ASSERT_EQ(Releases().size(), 1u);
  EXPECT_EQ(Releases()[0].number, 0);
  EXPECT_EQ(Releases()[0].text, "100.00000");
  EXPECT_EQ(LastChanged()->number, 100);
  EXPECT_EQ(LastChanged()->text, "");
  m_sent.clear();
  Drag(slider, 318, -40);  // no lock; out to the left gives the minimum
  ASSERT_EQ(Releases().size(), 1u);
  EXPECT_EQ(Releases()[0].text, "1.00000");
}

}  // namespace
}  // namespace controls_test
