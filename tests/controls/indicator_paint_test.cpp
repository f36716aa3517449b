// The indicators, the lamp and the dial on the test's own X server: each
// paints the picture of its state (pictures of flat colours written into a
// resources tree of the test's own), a picture that does not decode counts
// as absent, and repaints are requested exactly when their owners rely
// on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "controls/glow_steps.h"
#include "controls/pendulum.h"
#include "controls/selector_indicator.h"
#include "controls/selector_led.h"
#include "controls/trigger_indicator.h"
#include "core/language_resources.h"
#include "tests/support/gui_test_main.h"

// GoogleTest finds this through wxColour's own namespace, the global one, so it has to stay
// outside the unnamed namespace below. The int casts keep the channels from printing as
// characters.
void PrintTo(const wxColour& colour, std::ostream* out) {
  *out << "(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue()) << ")";
}

namespace {

// Set in main before the tests run, because each fixture builds its LanguageResources from it.
std::string g_root;  // holds resources/

using voltrane::testing::PumpUntil;

// The condition does not come true, so the full number of rounds is spent. Tests use this to give
// an unwanted repaint time to show up before they check that none came.
void Pump(int rounds) {
  PumpUntil([] { return false; }, rounds);
}

// Differs from every colour the tests look for in lines and labels, so exact pixel counts are not
// disturbed by the background.
const wxColour kBackground(10, 40, 90);

// A negative alpha writes a picture without an alpha channel; 0 to 255 gives all pixels that
// alpha. A failed save only leaves this function, so main checks for failures once the resources
// are written.
void WritePicture(const std::string& name, int w, int h, const wxColour& colour, int alpha = -1) {
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
  if (alpha >= 0) {
    image.InitAlpha();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.SetAlpha(x, y, static_cast<unsigned char>(alpha));
  }
  // Picture() looks the files up under p_sensors/ for language "en", so the two paths must agree.
  const std::string path = g_root + "/resources/images/en/p_sensors/" + name;
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) << path;
}

void WriteResources() {
  // Neither SaveFile nor copy_file creates missing directories, so these come first.
  std::filesystem::create_directories(g_root + "/resources/images/en/p_sensors");
  std::filesystem::create_directories(g_root + "/resources/fonts/en");
  std::filesystem::copy_file(std::string(VOLTRANE_BINARY_DIR) + "/resources/fonts/en/tt0246m.ttf",
                             g_root + "/resources/fonts/en/tt0246m.ttf");
  WritePicture("pasek_sel.png", 405, 44, kBackground);
  WritePicture("bg_trig.png", 407, 41, kBackground);
  // Red below and opaque green above: the share of each channel tells how strongly the glow was
  // blended.
  WritePicture("LED-sel-bg.png", 26, 24, wxColour(200, 0, 0));
  WritePicture("LED-sel.png", 26, 24, wxColour(0, 255, 0), 255);
  WritePicture("bg_pendulum.png", 126, 130, kBackground);
  WritePicture("element_white2.png", 120, 120, *wxWHITE, 255);
  WritePicture("LED-trig-right.png", 20, 20, wxColour(0, 255, 0), 255);
  // The file exists and starts like a PNG, so it fails in decoding and not in lookup. The
  // temporary stream closes at the end of this statement, which flushes the bytes before a test
  // reads them.
  std::ofstream(g_root + "/resources/images/en/p_sensors/broken.png") << "\x89PNG but not a picture";
}

// What Render draws, as a picture.
template <class Control>
wxImage Rendered(Control* control) {
  const wxSize size = control->GetSize();
  // A depth of 24 leaves no alpha channel, so the pixels read back are the final blended colours.
  wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
  {
    // The inner scope ends the DC first, since a bitmap should not be read while it is still
    // selected into one.
    wxMemoryDC dc(bitmap);
    control->Render(dc);
  }
  return bitmap.ConvertToImage();
}

wxColour At(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Pixels of exactly `colour` in columns [x0, x1).
int Count(const wxImage& image, const wxColour& colour, int x0 = 0, int x1 = 100000) {
  // The column range is cut to the picture, so the default arguments count the full width.
  int n = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = std::max(0, x0); x < std::min(x1, image.GetWidth()); ++x)
      if (At(image, x, y) == colour) ++n;
  return n;
}

// The bicubic halving leaves the element's alpha a step short of opaque.
bool NearlyWhite(const wxColour& c) { return c.Red() >= 245 && c.Green() >= 245 && c.Blue() >= 245; }

bool Flat(const wxImage& image, const wxColour& colour) {
  // One pixel of another colour is enough to fail.
  return Count(image, colour) == image.GetWidth() * image.GetHeight();
}

// White marks the active part, grey the other parts, dark grey a control that is switched off. The
// last colour fills a control whose background picture is absent.
const wxColour kWhite(255, 255, 255), kGrey(150, 150, 150), kDarkGrey(60, 60, 60), kEmpty(32, 32, 32);

// Controls are children of m_frame, which deletes them, so the tests create them with new and do
// not free them. They hold a pointer to m_resources, which therefore has to outlive the frame.
class IndicatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(900, 400));
    m_frame->Show();
  }
  void TearDown() override {
    m_frame->Destroy();
    // Destroy only queues a top-level window for deletion. Pumping until the list is empty makes
    // sure the controls are gone before the fixture's members are.
    PumpUntil([] { return wxTopLevelWindows.empty(); });
  }
  wxImage Picture(const std::string& name) {
    wxLogNull quiet;  // the broken picture is expected not to decode
    return wxImage(wxString::FromUTF8(m_resources.ResourcePath(voltrane::E_Resource_Images, "p_sensors/" + name)));
  }
  // Counts the control's paints; its own handler still runs after.
  void CountPaints(wxWindow* window) {
    // A handler bound later runs earlier, so this one sees the event before the control does.
    // Without Skip the control's own paint handler would not run and nothing would be drawn.
    window->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
      ++m_paints;
      event.Skip();
    });
  }
  SelectorIndicator* MakeSelector(const std::string& picture = "pasek_sel.png") {
    // The same scale and switching points as in the layout test of the model, so the columns 85
    // and 126 worked out there hold here too.
    return new SelectorIndicator(m_frame, wxID_ANY, &m_resources, Picture(picture), 1.0f, 818.0f, 90.0f, 200.0f,
                                 wxPoint(0, 0), wxSize(405, 44), 0);
  }

  voltrane::LanguageResources m_resources{"en", g_root};
  wxFrame* m_frame = nullptr;
  // Tests set this back to 0 after the first paints have settled, so that it counts only repaints
  // they caused.
  int m_paints = 0;
};

TEST_F(IndicatorTest, SelectorShowsTheLeversSegmentWhiteAndTheOthersGrey) {
  SelectorIndicator* indicator = MakeSelector();
  indicator->SetSelectorPosition(1);
  wxImage image = Rendered(indicator);
  EXPECT_EQ(At(image, 10, 10), kBackground);
  EXPECT_EQ(At(image, 60, 39), kGrey);   // left segment, 52..84
  EXPECT_EQ(At(image, 100, 39), kWhite);  // middle, 85..125
  EXPECT_EQ(At(image, 300, 39), kGrey);  // right, 126..353
  EXPECT_EQ(At(image, 360, 39), kBackground);
  // The label and the segment both lie within columns 80 to 130; a count above 10 needs no
  // knowledge of the glyph shapes.
  EXPECT_GT(Count(image, kWhite, 80, 130), 10) << "the middle label is white";
  EXPECT_EQ(Count(image, kWhite, 0, 80) + Count(image, kWhite, 130), 0);
  EXPECT_GT(Count(image, kGrey, 0, 80), 10) << "the left label is grey";
  EXPECT_EQ(indicator->GetThresholdPixel(1), 85);
  EXPECT_EQ(indicator->GetThresholdPixel(2), 126);
  // An index that names no threshold comes back as it was given.
  EXPECT_EQ(indicator->GetThresholdPixel(3), 3);

  // With the position at -1 no segment counts as current, and the grey of the others darkens as
  // well.
  indicator->SetSelectorPosition(-1);
  image = Rendered(indicator);
  EXPECT_EQ(At(image, 60, 39), kDarkGrey);
  EXPECT_EQ(At(image, 100, 39), kDarkGrey);
  EXPECT_EQ(Count(image, kWhite) + Count(image, kGrey), 0);
  EXPECT_GT(Count(image, kDarkGrey), 301 + 30) << "the labels are dark grey too";

  // An unknown position differs from -1: nothing is white, but the scale keeps its normal grey.
  indicator->SetSelectorPosition(7);
  image = Rendered(indicator);
  EXPECT_EQ(Count(image, kWhite), 0);
  EXPECT_EQ(At(image, 100, 39), kGrey);

  indicator->SetSelectorMode(2);  // no scale, no labels
  EXPECT_TRUE(Flat(Rendered(indicator), kBackground));
}

TEST_F(IndicatorTest, SelectorRepaintsWhenWhatItShowsIsStaleOrWhenForced) {
  SelectorIndicator* indicator = MakeSelector();
  CountPaints(indicator);
  indicator->UpdateIndicator(false);  // nothing drawn yet
  ASSERT_TRUE(PumpUntil([&] { return m_paints > 0; }));
  // Lets paints still on their way arrive before the counter is reset; a late one would look like
  // a repaint caused by the next step.
  Pump(50);
  m_paints = 0;

  indicator->UpdateIndicator(false);
  Pump(50);
  EXPECT_EQ(m_paints, 0) << "nothing changed since the last paint";

  indicator->SetSelectorPosition(2);
  // Unforced, this repaints because the position now differs from the one last drawn.
  indicator->UpdateIndicator(false);
  ASSERT_TRUE(PumpUntil([&] { return m_paints > 0; }));
  EXPECT_EQ(indicator->LastDrawnPosition(), 2);

  m_paints = 0;
  // The position is unchanged here, so only the force flag can bring about the paint.
  indicator->UpdateIndicator(true);
  EXPECT_TRUE(PumpUntil([&] { return m_paints > 0; }));
}

TEST_F(IndicatorTest, PictureThatDoesNotDecodeCountsAsAbsent) {
  SelectorIndicator* selector = MakeSelector("broken.png");
  selector->SetSelectorPosition(1);
  EXPECT_TRUE(Flat(Rendered(selector), kEmpty));
  // The position was set to 1, yet the paint did not record it, so the control still counts as not
  // drawn.
  EXPECT_EQ(selector->LastDrawnPosition(), -1) << "a paint without its picture draws nothing";

  auto* trigger = new TriggerIndicator(m_frame, wxID_ANY, &m_resources, Picture("broken.png"), 0, 0, 1, 89, 89,
                                       237, wxPoint(0, 50), wxSize(407, 41), 0);
  trigger->SetActive(true);
  EXPECT_TRUE(Flat(Rendered(trigger), kEmpty));

  // The glow picture is good here, but without its background the lamp must not draw the glow
  // alone.
  auto* led = new SelectorLed(m_frame, wxID_ANY, Picture("broken.png"), Picture("LED-sel.png"), 100.0f,
                              wxPoint(0, 100), wxSize(26, 24), 0);
  EXPECT_TRUE(Flat(Rendered(led), kEmpty));
  EXPECT_EQ(led->LastDrawnLevel(), -1.0f);

  auto* dial = new Pendulum(m_frame, wxID_ANY, Picture("bg_pendulum.png"), Picture("broken.png"), wxImage(),
                            Picture("broken.png"), 1.0f, 818.0f, 90.0f, 200.0f, wxPoint(0, 150), wxSize(126, 130), 0);
  EXPECT_TRUE(Flat(Rendered(dial), kBackground)) << "only the background, which decoded";
  Pump(20);  // the real paints run with the same pictures
}

TEST_F(IndicatorTest, TriggerLabelsShowTheReachedStage) {
  auto* indicator = new TriggerIndicator(m_frame, wxID_ANY, &m_resources, Picture("bg_trig.png"), 0, 0, 1, 89, 89,
                                         237, wxPoint(0, 0), wxSize(407, 41), 0);
  // One stage, active, second stage reached: "FIRE" grey, nothing white.
  indicator->SetActive(true);
  // The label is centred on 53 + 89 + 1 = 143, inside the columns 120 to 170 counted below.
  indicator->SetStage(2);
  wxImage image = Rendered(indicator);
  EXPECT_GT(Count(image, kGrey, 120, 170), 10);
  EXPECT_EQ(Count(image, kWhite), 0);

  // Two stages at 50 and 200: the first label grey, the second white.
  indicator->SetTriggerMode(1);
  // The fractions are cut off, so the labels centre on 53 + 50 + 1 = 104 and 53 + 200 + 1 = 254,
  // which is where the column ranges below come from.
  indicator->SetTriggerPoint2(50.7f);
  indicator->SetTriggerPoint3(200.2f);
  image = Rendered(indicator);
  EXPECT_GT(Count(image, kGrey, 80, 130), 10);
  EXPECT_EQ(Count(image, kGrey, 180), 0);
  EXPECT_GT(Count(image, kWhite, 230, 280), 10);
  EXPECT_EQ(Count(image, kWhite, 0, 180), 0);

  indicator->SetSelectorMode(0);  // changes nothing on screen
  EXPECT_EQ(Count(Rendered(indicator), kWhite, 230, 280), Count(image, kWhite, 230, 280));

  // Switching off recolours the labels but does not hide them, hence the check for dark grey
  // pixels.
  indicator->SetActive(false);
  image = Rendered(indicator);
  EXPECT_EQ(Count(image, kWhite) + Count(image, kGrey), 0);
  EXPECT_GT(Count(image, kDarkGrey), 20);
  EXPECT_EQ(At(image, 5, 5), kBackground);
}

TEST_F(IndicatorTest, TriggerMarkerColumnsEndAtTheScalesEnd) {
  auto* indicator = new TriggerIndicator(m_frame, wxID_ANY, &m_resources, Picture("bg_trig.png"), 0, 0, 1, 89, 89,
                                         237, wxPoint(0, 0), wxSize(407, 41), 0);
  // The first argument says how many stages there are and the second which marker is meant; pairs
  // outside these give -1.
  EXPECT_EQ(indicator->GetMarkerPixel(1, 1), 53 + 89 + 1);
  EXPECT_EQ(indicator->GetMarkerPixel(2, 1), 53 + 89 + 1);
  EXPECT_EQ(indicator->GetMarkerPixel(2, 2), 53 + 237 + 1);
  EXPECT_EQ(indicator->GetMarkerPixel(3, 1), -1);
  EXPECT_EQ(indicator->GetMarkerPixel(2, 3), -1);
  // 53 + 400 + 1 would be 454, past the scale, so the column stops at 53 + 301 = 354.
  indicator->SetTriggerPoint1(400.0f);
  EXPECT_EQ(indicator->GetMarkerPixel(1, 1), 354);
  // 3000000000 less 2 to the power 32 is -1294967296, and that is the stored point.
  indicator->SetTriggerPoint1(3e9f);  // low 32 bits of a large value: negative, not limited on the left
  EXPECT_EQ(indicator->GetMarkerPixel(1, 1), 53 + TriggerPointFromFloat(3e9f) + 1);
  // The largest int as a point would overflow once the scale start is added, so the limit has to
  // apply before the sum.
  auto* far = new TriggerIndicator(m_frame, wxID_ANY, &m_resources, Picture("bg_trig.png"), 0, 1, 1, 0, 0,
                                   std::numeric_limits<int>::max(), wxPoint(0, 50), wxSize(407, 41), 0);
  EXPECT_EQ(far->GetMarkerPixel(2, 2), 354);
  // Drawing is the whole check here: it must get through such a point, and the picture is not
  // examined.
  Rendered(far);
}

// The lamp limits the level before fading. Passed on as it is, 110 would wrap in ScaleGlow and
// leave an alpha of 24 instead of full green.
TEST_F(IndicatorTest, LampGlowFollowsItsLevelWithinZeroToHundred) {
  auto* led = new SelectorLed(m_frame, wxID_ANY, Picture("LED-sel-bg.png"), Picture("LED-sel.png"), 0.0f,
                              wxPoint(500, 0), wxSize(26, 24), 0);
  const wxColour red(200, 0, 0), green(0, 255, 0);
  struct Case {
    float level;
    wxColour colour;
  };
  const Case cases[] = {{0.0f, red}, {100.0f, green}, {110.0f, green}, {-10.0f, red}};
  for (const Case& c : cases) {
    led->SetLevel(c.level);
    EXPECT_TRUE(Flat(Rendered(led), c.colour)) << c.level;
  }
  led->SetLevel(50.0f);
  const wxColour half = At(Rendered(led), 13, 12);  // alpha 127 of 255
  // The red lamp keeps 128 of 255 parts, 200 * 128 / 255 = 100, and green adds 127. The tolerance
  // of 2 covers rounding in the blending.
  EXPECT_NEAR(half.Red(), 200 * 128 / 255, 2);
  EXPECT_NEAR(half.Green(), 127, 2);
  EXPECT_EQ(led->Level(), 50.0f);
  led->SetLevel(std::numeric_limits<float>::quiet_NaN());
  // NaN is unequal even to itself, so storing it would make each comparison of levels report a
  // change.
  EXPECT_EQ(led->Level(), 0.0f);
}

TEST_F(IndicatorTest, LampRepaintsOnlyForANewLevel) {
  auto* led = new SelectorLed(m_frame, wxID_ANY, Picture("LED-sel-bg.png"), Picture("LED-sel.png"), 0.0f,
                              wxPoint(500, 0), wxSize(26, 24), 0);
  CountPaints(led);
  ASSERT_TRUE(PumpUntil([&] { return led->LastDrawnLevel() == 0.0f; })) << "the first paint draws level 0";
  Pump(50);
  m_paints = 0;
  led->SetLevel(0.0f);
  Pump(50);
  EXPECT_EQ(m_paints, 0);
  led->SetLevel(40.0f);
  ASSERT_TRUE(PumpUntil([&] { return m_paints > 0; }));
  EXPECT_EQ(led->LastDrawnLevel(), 40.0f);
  m_paints = 0;
  // 40.7 counts as whole level 40, the one already on screen, so no repaint is requested.
  led->SetLevel(40.7f);  // the glow is drawn at whole levels
  Pump(50);
  EXPECT_EQ(m_paints, 0);
  led->SetLevel(41.0f);
  ASSERT_TRUE(PumpUntil([&] { return m_paints > 0; }));
  EXPECT_EQ(led->LastDrawnLevel(), 41.0f);
}

// The cache is keyed by the whole level after limiting to 0..100. Asking for 42.5 after 43 builds
// nothing, so earlier levels are kept and not just the latest; 250 and 100 share one entry, as do
// -5 and NaN.
TEST_F(IndicatorTest, GlowIsFadedOncePerWholeLevel) {
  const wxImage picture = Picture("LED-sel.png");
  GlowSteps steps(picture);
  const struct {
    float level;
    int builds;  // after asking for it
    float drawnAt;
  } asks[] = {{42.2f, 1, 42.0f}, {42.9f, 1, 42.0f}, {43.0f, 2, 43.0f}, {42.5f, 2, 42.0f},
              {250.0f, 3, 100.0f}, {100.0f, 3, 100.0f}, {-5.0f, 4, 0.0f},
              {std::numeric_limits<float>::quiet_NaN(), 4, 0.0f}};
  for (const auto& ask : asks) {
    const wxImage drawn = steps.At(ask.level).ConvertToImage();
    EXPECT_EQ(steps.Builds(), ask.builds) << ask.level;
    // The cached picture must match a direct fade at the rounded level, not at the level asked
    // for.
    const wxImage expected = ScaleGlow(picture, ask.drawnAt);
    ASSERT_TRUE(drawn.HasAlpha());
    EXPECT_EQ(drawn.GetAlpha(13, 12), expected.GetAlpha(13, 12)) << ask.level;
  }
  EXPECT_FALSE(GlowSteps(wxImage()).At(50.0f).IsOk());
}

// What the X server shows of a window, read from the screen's root window
// (Xvfb composes nothing, so the root holds every mapped window's pixels).
wxImage OnScreen(wxWindow* window) {
  const wxRect rect = window->GetScreenRect();
  wxImage image(rect.GetWidth(), rect.GetHeight());
  // A connection of its own sees only what has reached the X server, not what GTK still holds
  // back. If it fails, the picture stays black, which matches no expected colour, so the caller's
  // wait runs out and reports it.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return image;
  XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.GetX(), rect.GetY(), rect.GetWidth(),
                           rect.GetHeight(), AllPlanes, ZPixmap);
  if (shot) {
    for (int y = 0; y < rect.GetHeight(); ++y)
      for (int x = 0; x < rect.GetWidth(); ++x) {
        const unsigned long pixel = XGetPixel(shot, x, y);
        // Reads the pixel as 8 bits per channel with red on top, the usual layout of a 24-bit
        // visual.
        image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
      }
    // Frees the pixel data along with the structure; callers poll this function, so a leak would
    // add up.
    XDestroyImage(shot);
  }
  XCloseDisplay(display);
  return image;
}

TEST_F(IndicatorTest, LampPaintsItsGlowOnScreen) {
  auto* led = new SelectorLed(m_frame, wxID_ANY, Picture("LED-sel-bg.png"), Picture("LED-sel.png"), 0.0f,
                              wxPoint(500, 0), wxSize(26, 24), 0);
  // GTK hands a paint to the X server at its next frame: wait for it.
  EXPECT_TRUE(PumpUntil([&] { return Flat(OnScreen(led), wxColour(200, 0, 0)); }))
      << ::testing::PrintToString(At(OnScreen(led), 5, 5));
  led->SetLevel(100.0f);
  EXPECT_TRUE(PumpUntil([&] { return Flat(OnScreen(led), wxColour(0, 255, 0)); }))
      << ::testing::PrintToString(At(OnScreen(led), 5, 5));
}

TEST_F(IndicatorTest, DialTurnsItsElementAndFadesItsGlow) {
  auto* dial = new Pendulum(m_frame, wxID_ANY, Picture("bg_pendulum.png"), Picture("element_white2.png"), wxImage(),
                            Picture("LED-trig-right.png"), 1.0f, 818.0f, 90.0f, 200.0f, wxPoint(0, 0),
                            wxSize(126, 130), 0);
  EXPECT_EQ(dial->GetBestSize(), wxSize(126, 130));
  const wxColour green(0, 255, 0);

  wxImage image = Rendered(dial);  // level 0: unturned element, no glow
  EXPECT_EQ(At(image, 5, 5), kBackground);
  EXPECT_EQ(At(image, 52, 22), kBackground) << "glow invisible";
  // The halved element is 60 pixels wide and centred on (63, 64), so it covers from (33, 34) to
  // about (93, 94). The probes below lie just inside and just outside that square.
  EXPECT_TRUE(NearlyWhite(At(image, 38, 40))) << "element's upper-left, halved, at (33, 34)";
  EXPECT_TRUE(NearlyWhite(At(image, 88, 90)));
  EXPECT_EQ(At(image, 98, 100), kBackground);
  EXPECT_EQ(At(image, 30, 40), kBackground) << "nothing left of the element";

  dial->SetLevel(100.0f);  // turned 56 degrees about the dial's centre (63, 64)
  image = Rendered(dial);
  EXPECT_EQ(At(image, 52, 22), green);
  // This point is (-28, -28) from the centre. Turned back by 56 degrees it comes from about (-39,
  // 8), beyond the element's half width of 30.
  EXPECT_EQ(At(image, 35, 36), kBackground) << "the unturned corner is uncovered";
  EXPECT_TRUE(NearlyWhite(At(image, 63, 64))) << "the pivot stays covered";

  dial->SetLevel(250.0f);  // limited to 100: the same picture
  const wxImage limited = Rendered(dial);
  EXPECT_EQ(At(limited, 35, 36), kBackground);
  EXPECT_EQ(At(limited, 52, 22), green);
}

TEST_F(IndicatorTest, DialBuildsEachTurnedElementOnceAndTheGlowForANewWholeLevel) {
  auto* dial = new Pendulum(m_frame, wxID_ANY, Picture("bg_pendulum.png"), Picture("element_white2.png"), wxImage(),
                            Picture("LED-trig-right.png"), 1.0f, 818.0f, 90.0f, 200.0f, wxPoint(0, 0),
                            wxSize(126, 130), 0);
  Pump(50);  // whatever the real paints built
  // The counts are taken as a baseline because real paints may already have built pictures. No
  // events are pumped after this, so later builds come from Rendered alone.
  const int elements = dial->ElementBuilds(), glows = dial->GlowBuilds();
  dial->SetLevel(42.2f);
  Rendered(dial);
  EXPECT_EQ(dial->ElementBuilds(), elements + 1);
  EXPECT_EQ(dial->GlowBuilds(), glows + 1);
  // At 0.56 degrees per level, 42.2 is 23.63 degrees and 42.9 is 24.02, another quarter step; the
  // glow's whole level is 42 for both.
  dial->SetLevel(42.9f);
  Rendered(dial);
  EXPECT_EQ(dial->ElementBuilds(), elements + 2) << "a new angle";
  EXPECT_EQ(dial->GlowBuilds(), glows + 1) << "the same whole-number level";
  Rendered(dial);
  EXPECT_EQ(dial->ElementBuilds(), elements + 2);
  dial->SetLevel(42.2f);
  Rendered(dial);
  EXPECT_EQ(dial->ElementBuilds(), elements + 2) << "an angle shown before is kept";
  // 42.3 gives 23.69 degrees, which falls in the same step as 23.63.
  dial->SetLevel(42.3f);
  Rendered(dial);
  EXPECT_EQ(dial->ElementBuilds(), elements + 2) << "within the same quarter of a degree as 42.2";
  EXPECT_EQ(dial->GlowBuilds(), glows + 1);
}

TEST_F(IndicatorTest, DialSaysWhetherANewLevelChangesWhatItDraws) {
  auto* dial = new Pendulum(m_frame, wxID_ANY, Picture("bg_pendulum.png"), Picture("element_white2.png"), wxImage(),
                            Picture("LED-trig-right.png"), 1.0f, 818.0f, 90.0f, 200.0f, wxPoint(0, 0),
                            wxSize(126, 130), 0);
  // 56 degrees over the scale: a quarter of a degree is about 0.446 of a level.
  const struct {
    float level;
    bool changes;
  } steps[] = {{42.2f, true},  {42.3f, false}, {42.9f, true},  {42.9f, false}, {43.0f, true},
               {250.0f, true}, {100.0f, false}, {std::nanf(""), true}, {0.0f, false}};
  for (const auto& step : steps) EXPECT_EQ(dial->SetLevel(step.level), step.changes) << step.level;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/voltrane-controls-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (!made) return 2;
  g_root = made;
  ::setenv("GDK_SCALE", "1", 1);

  const int result = voltrane::testing::RunGuiTests(argv[0], [] {
    WriteResources();
    // WriteResources returns nothing, so a failed assertion in it can only be seen here.
    return !::testing::Test::HasFailure();
  });
  // Removed after the run whether or not tests failed; the result is kept first so that it can
  // still be returned.
  std::filesystem::remove_all(g_root);
  return result;
}
