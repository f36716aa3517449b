// The skinned controls in real windows on the test's own X server: pictures
// of flat colours per state, written into a temporary resources tree, are
// checked on screen, and clicks go through the X server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/uiaction.h>

#include "controls/btmp_button.h"
#include "controls/clickable_static_text.h"
#include "controls/idle_events.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/keyboard_navigation.h"
#include "controls/my_transparent_static_text.h"
#include "controls/painted_text.h"
#include "controls/progress_bar.h"
#include "controls/quiet_timer.h"
#include "controls/toggle_btmp_button.h"
#include "core/language_resources.h"
#include "platform/gui/native_events.h"
#include "platform/virtual_clock.h"
#include "tests/support/gui_test_main.h"

namespace {

namespace fs = std::filesystem;

// Checks skinned controls by what the X server really shows and by the button events their owner
// receives. The writers put one-colour pictures under g_root, image sets load them, and a control
// on the fixture's panel paints them; ShowsSoon then polls the screen, because painting happens
// some time after a call. Pointer and key actions take the same way round through the server, so
// the event loop must run before a result is read. Button tests give their controls a virtual
// clock, which keeps the click filter independent of how long that pumping takes.
std::string g_root;  // holds resources/

const wxColour kRed(200, 0, 0), kGreen(0, 200, 0), kBlue(0, 0, 200), kGrey(71, 71, 71), kYellow(255, 212, 0),
    kOrange(255, 129, 0), kCyan(0, 200, 200), kMagenta(200, 0, 200), kBlack(0, 0, 0);

// The path is relative to resources/images and starts with the language folder, as in
// "en/sets/b_n.png". A failed save ends only this helper, not the test that called it.
void WritePicture(const std::string& relative, const wxColour& colour, int width = 40, int height = 20) {
  const fs::path path = fs::path(g_root) / "resources/images" / relative;
  fs::create_directories(path.parent_path());
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG));
}

// Transparent left half, `colour` on the right.
void WriteHalfTransparentPicture(const std::string& relative, const wxColour& colour) {
  const fs::path path = fs::path(g_root) / "resources/images" / relative;
  fs::create_directories(path.parent_path());
  wxImage image(40, 20);
  image.SetRGB(wxRect(0, 0, 40, 20), colour.Red(), colour.Green(), colour.Blue());
  // The new alpha channel starts opaque. Columns 0 to 19 are then set to 0, so only columns 20 to
  // 39 show the colour.
  image.InitAlpha();
  for (int x = 0; x < 20; ++x) {
    for (int y = 0; y < 20; ++y) image.SetAlpha(x, y, 0);
  }
  ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG));
}

// The file exists under a picture's name but cannot be decoded, which is a different case from a
// file that is absent.
void WriteGarbage(const std::string& relative) {
  const fs::path path = fs::path(g_root) / "resources/images" / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << "not a picture";
}

using voltrane::testing::PumpUntil;

// Waits by running the event loop rather than sleeping, so that input, timers and paints are still
// handled meanwhile.
void PumpFor(int ms) {
  const wxLongLong end = wxGetLocalTimeMillis() + ms;
  PumpUntil([&] { return wxGetLocalTimeMillis() >= end; });
}

// What the X server shows in a rectangle of a window's client area.
wxImage ScreenShot(const wxWindow* window, const wxRect& rect) {
  const wxPoint p = window->ClientToScreen(rect.GetTopLeft());
  // A new image is all black, and it stays so if the display cannot be opened or the picture
  // cannot be fetched.
  wxImage shot(rect.width, rect.height);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return shot;
  // Reading the root window gives what is on screen, child windows included. The rectangle has to
  // lie inside the root window, or the server answers with an error instead of a picture.
  XImage* image = XGetImage(display, DefaultRootWindow(display), p.x, p.y, rect.width, rect.height, AllPlanes,
                            ZPixmap);
  if (image) {
    for (int x = 0; x < rect.width; ++x) {
      for (int y = 0; y < rect.height; ++y) {
        const unsigned long pixel = XGetPixel(image, x, y);
        // Takes the pixel as eight bits each of red, green and blue, red highest: 0xC80000 becomes
        // (200, 0, 0).
        shot.SetRGB(x, y, (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return shot;
}

wxColour ScreenColour(const wxWindow* window, wxPoint at) {
  const wxImage shot = ScreenShot(window, wxRect(at, wxSize(1, 1)));
  return wxColour(shot.GetRed(0, 0), shot.GetGreen(0, 0), shot.GetBlue(0, 0));
}

::testing::AssertionResult ShowsSoon(const wxWindow* window, wxPoint at, const wxColour& expected) {
  wxColour seen;
  // Each round takes a new picture of the pixel. The last colour is kept outside the lambda, so
  // that a failure can report what was there when time ran out.
  PumpUntil([&] {
    seen = ScreenColour(window, at);
    return seen == expected;
  });
  if (seen == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "shows " << seen.GetAsString(wxC2S_CSS_SYNTAX) << ", expected "
                                       << expected.GetAsString(wxC2S_CSS_SYNTAX);
}

// Counts log messages, to show that loading a set says nothing.
class CountingLog : public wxLog {
 public:
  int count = 0;

 protected:
  // Overriding this step means a record is counted and not printed.
  void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
};

// Gives each test a fresh frame filled by one picture panel. Controls are made as children of the
// panel and are deleted with the frame, so tests need not delete them.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(400, 300), wxBORDER_NONE);
    m_panel = new ImagePanel(m_frame, wxID_ANY, nullptr, wxPoint(0, 0), wxSize(400, 300), 0);
    // Button events are command events and travel up from a child to its parents. One handler on
    // the panel therefore counts the clicks of all controls placed on it.
    m_panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
      ++m_clicks;
      m_lastId = event.GetId();
    });
    m_frame->Show();
    ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
    PumpFor(50);
  }
  void TearDown() override {
    m_frame->Destroy();
    // The frame is deleted later by the event loop, so this waits until no top-level window is
    // left to take the next test's pointer events.
    PumpUntil([] { return wxTopLevelWindows.empty(); });
  }

  void MoveTo(const wxWindow* window, wxPoint at) {
    // The simulator wants screen coordinates. The pumping afterwards lets the control see the
    // pointer before a button is pressed.
    m_sim.MouseMove(window->ClientToScreen(at));
    PumpFor(30);
  }
  void ClickAt(const wxWindow* window, wxPoint at) {
    MoveTo(window, at);
    m_sim.MouseClick();
    PumpFor(30);
  }
  // The clicks the owner saw once the event loop has settled.
  int SettledClicks() {
    // Waits even when the expected count is already reached, so that a second click that should
    // not come would still be counted.
    PumpFor(100);
    return m_clicks;
  }

  wxFrame* m_frame = nullptr;
  ImagePanel* m_panel = nullptr;
  wxUIActionSimulator m_sim;
  int m_clicks = 0;
  int m_lastId = 0;
};

TEST(ImageSetLoading, PresentStatesOnlyWithFallbackAndUndecodableFilesAbsent) {
  // The set "b" has a normal, an off and two rollover pictures plus one broken file. With "pl"
  // asked for, the blue rollover wins over the green one, the others come from "en" and the broken
  // one is dropped, which leaves three.
  WritePicture("en/sets/b_n.png", kRed);
  WritePicture("en/sets/b_ro.png", kGreen);
  WritePicture("pl/sets/b_ro.png", kBlue);
  WriteGarbage("en/sets/b_c.png");
  WritePicture("en/sets/b_off.png", kGrey);
  WritePicture("en/top_n.png", kYellow);

  voltrane::LanguageResources resources("pl", g_root);
  // The active log target is swapped only while the sets load. SetActiveTarget does not delete the
  // old target, so the previous one is put back first and the counting one is deleted by hand.
  auto* log = new CountingLog;
  wxLog* previous = wxLog::SetActiveTarget(log);
  const ImageSet set(&resources, "sets", "b");
  const ImageSet missing(&resources, "sets", "nothing");
  wxLog::SetActiveTarget(previous);
  EXPECT_EQ(log->count, 0) << "missing and broken pictures are silent";
  delete log;

  EXPECT_EQ(set.Count(), 3);
  // A state without a picture and a number outside the range, such as -1, both have to answer
  // null.
  for (int state : {2, 3, 4, 6, 7, -1}) EXPECT_EQ(set.Get(state), nullptr) << state;
  ASSERT_NE(set.Get(voltrane::E_ImageState_Normal), nullptr);
  ASSERT_NE(set.Get(voltrane::E_ImageState_Off), nullptr);
  ASSERT_NE(set.Get(voltrane::E_ImageState_Rollover), nullptr);
  const wxImage rollover = set.Get(voltrane::E_ImageState_Rollover)->ConvertToImage();
  EXPECT_EQ(wxColour(rollover.GetRed(1, 1), rollover.GetGreen(1, 1), rollover.GetBlue(1, 1)), kBlue)
      << "the language's own picture before the English one";
  EXPECT_EQ(missing.Count(), 0);

  const ImageSet top(&resources, "", "top");
  EXPECT_NE(top.Get(voltrane::E_ImageState_Normal), nullptr) << "an empty folder adds no \"/\"";
}

// The idle walk over the windows runs after an event that may leave idle
// work, not after one of the routine types; a handler asking for more gets
// the next pass too.
TEST_F(ControlsTest, RoutineEventsLeaveTheWindowsIdleWalkUndone) {
  // A type made here is used by nothing else, so only the events sent below can carry it.
  const wxEventType routine = wxNewEventType();
  LeaveWindowsIdleAfter({routine});
  int idles = 0;
  bool wantMore = false;
  auto* child = new wxWindow(m_panel, wxID_ANY, wxPoint(10, 10), wxSize(20, 20));
  WantIdleEvents(*child);
  child->Bind(wxEVT_IDLE, [&](wxIdleEvent& event) {
    ++idles;
    if (wantMore) event.RequestMore();
    // Cleared after the first request, or every later pass would ask for another one.
    wantMore = false;
  });
  auto pass = [&] { wxTheApp->ProcessIdle(); };
  pass();  // whatever the set-up left
  const int settled = idles;
  EXPECT_FALSE(IdleWalkDue());

  struct Case {
    wxEventType type;
    bool walks;
  };
  // The order matters: the second routine event follows a button event whose walk has been done,
  // which shows that one walk does not leave another due. The two paint types are routine without
  // being in the list given above.
  for (const Case& c : {Case{routine, false}, Case{wxEVT_PAINT, false}, Case{wxEVT_NC_PAINT, false},
                        Case{wxEVT_BUTTON, true}, Case{routine, false}, Case{wxEVT_SHOW, true}}) {
    const int before = idles;
    // Through a handler of its own: the filter sees every handler's events,
    // and no window's handler runs for an event made up here.
    wxEvtHandler handler;
    wxCommandEvent event(c.type);
    handler.ProcessEvent(event);
    EXPECT_EQ(IdleWalkDue(), c.walks) << c.type;
    pass();
    EXPECT_EQ(idles - before, c.walks ? 1 : 0) << c.type;
  }
  EXPECT_GT(idles, settled);

  wantMore = true;
  wxEvtHandler handler;
  wxCommandEvent button(wxEVT_BUTTON);
  handler.ProcessEvent(button);
  // The first pass walks because of the button event, and its handler asks for more; the second
  // walks because of that request; the third finds nothing due. That makes two idle events in
  // three passes.
  const int before = idles;
  pass();
  pass();
  pass();
  EXPECT_EQ(idles - before, 2) << "the pass after a request for more walks again, and then no more";
  // The list is not part of the fixture and would outlast this test, so it is emptied again.
  LeaveWindowsIdleAfter({});
}

// A display frame's timer that paints a live view must not start the walk:
// its tick is no toolkit event, where a plain timer's is.
TEST_F(ControlsTest, AQuietTimersTickIsNoToolkitEvent) {
  struct TimerEvents : wxEventFilter {
    int seen = 0;
    // A filter sees an event before its handlers do. Event_Skip lets the event go on as usual, so
    // counting changes nothing.
    int FilterEvent(wxEvent& event) override {
      if (event.GetEventType() == wxEVT_TIMER) ++seen;
      return Event_Skip;
    }
  } timerEvents;
  wxEvtHandler::AddFilter(&timerEvents);
  int ticks = 0;
  QuietTimer quiet([&] { ++ticks; });
  quiet.StartOnce(1);
  EXPECT_TRUE(PumpUntil([&] { return ticks == 1; }));
  EXPECT_EQ(timerEvents.seen, 0);
  // The plain timer is the counter-check: its tick raises the filter's count from 0 to 1, which
  // proves that the filter would have seen the quiet timer's tick too.
  wxTimer plain;
  plain.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
  plain.StartOnce(1);
  EXPECT_TRUE(PumpUntil([&] { return ticks == 2; }));
  EXPECT_EQ(timerEvents.seen, 1);
  // The toolkit holds a pointer to this local object, so it has to be taken out before the
  // function returns.
  wxEvtHandler::RemoveFilter(&timerEvents);
}

// Global because the observer is not removed at the end of the test, so what it counts into has to
// outlive the test.
int g_nativeEvents = 0;

TEST_F(ControlsTest, GtkEventsAreObserved) {
  ASSERT_TRUE(ObserveNativeEvents([] { ++g_nativeEvents; }));
  // Read after the observer is set, so that only events from the moves below can satisfy the
  // check. Two different points make sure that the pointer really moves.
  const int before = g_nativeEvents;
  MoveTo(m_panel, wxPoint(100, 100));
  MoveTo(m_panel, wxPoint(200, 150));
  EXPECT_TRUE(PumpUntil([&] { return g_nativeEvents > before; })) << "a pointer move over the window";
}

// Whether some pixel of the rectangle is (nearly) the colour on screen, as
// the solid middle of a letter is.
bool ShowsColour(const wxWindow* window, const wxRect& rect, const wxColour& colour) {
  const wxImage shot = ScreenShot(window, rect);
  for (int x = 0; x < shot.GetWidth(); ++x) {
    for (int y = 0; y < shot.GetHeight(); ++y) {
      // The three channel differences are added, and a sum below 30 counts as a match, which
      // allows for smoothed letter edges. White and kYellow are 0 + 43 + 255 = 298 apart, so they
      // are not mistaken for each other.
      if (std::abs(shot.GetRed(x, y) - colour.Red()) + std::abs(shot.GetGreen(x, y) - colour.Green()) +
              std::abs(shot.GetBlue(x, y) - colour.Blue()) < 30) {
        return true;
      }
    }
  }
  return false;
}

// A picture of the test panel's size, all blue.
wxBitmap BluePicture() {
  wxImage image(400, 300);
  image.SetRGB(wxRect(0, 0, 400, 300), kBlue.Red(), kBlue.Green(), kBlue.Blue());
  return wxBitmap(image);
}

TEST_F(ControlsTest, PaintedTextDrawsItsTextInItsColourOverThePicture) {
  const wxBitmap picture = BluePicture();
  m_panel->SetImage(&picture);
  m_panel->Refresh();
  auto* text = new PaintedText(m_panel, wxID_ANY, "_W_", *wxWHITE, wxPoint(20, 60), wxSize(100, 30));
  const wxRect r = text->GetRect();
  // Searches only the first 60 pixels of the 100 wide control. The point 90 pixels in, used below,
  // is beside the letters and must show the picture.
  const auto letters = [&](const wxColour& colour) { return ShowsColour(m_panel, wxRect(r.x, r.y, 60, r.height), colour); };
  EXPECT_TRUE(PumpUntil([&] { return letters(*wxWHITE); }));
  EXPECT_TRUE(ShowsSoon(m_panel, wxPoint(r.x + 90, r.y + 10), kBlue)) << "the picture behind, beside the text";
  text->SetColour(kYellow);
  EXPECT_TRUE(PumpUntil([&] { return letters(kYellow) && !letters(*wxWHITE); })) << "a new colour, a new paint";
  text->SetText("");
  EXPECT_TRUE(PumpUntil([&] { return !letters(kYellow); })) << "no text: the picture alone";
  text->SetText("_W_");
  wxFont larger = text->GetFont();
  // At twice the size the text has to reach the strip from 40 to 80 pixels.
  larger.SetPointSize(larger.GetPointSize() * 2);
  text->SetFont(larger);
  text->Refresh();
  EXPECT_TRUE(PumpUntil([&] { return ShowsColour(m_panel, wxRect(r.x + 40, r.y, 40, r.height), kYellow); }))
      << "a new font reaches further";
  text->Destroy();
  // The panel was given the address of a local bitmap, so it is taken back before the bitmap goes
  // out of scope.
  m_panel->SetImage(nullptr);
}

TEST_F(ControlsTest, PanelPaintsItsPictureAndTextShowsItThrough) {
  const wxBitmap picture = BluePicture();
  m_panel->SetImage(&picture);
  m_panel->Refresh();
  // The last pixel of the 400 by 300 panel, so the picture has to cover it to the corner.
  ASSERT_TRUE(ShowsSoon(m_panel, wxPoint(399, 299), kBlue));

  // Wide, and asked to align right: the label still starts at the left edge.
  auto* text = new MyTransparentStaticText(m_panel, wxID_ANY, "_W_", *wxWHITE, wxPoint(20, 20), wxSize(200, 30),
                                           wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
  PumpFor(50);
  const wxRect r = text->GetRect();
  // The width must stay at the 200 asked for. If the control shrank to its label, left and right
  // alignment would look the same.
  ASSERT_EQ(r.width, 200);
  EXPECT_TRUE(ShowsSoon(m_panel, wxPoint(r.x + 1, r.y + 1), kBlue)) << "no background of its own";
  const auto lettersIn = [&](int fromX, int toX, const wxColour& colour) {
    return ShowsColour(m_panel, wxRect(r.x + fromX, r.y, toX - fromX, r.height), colour);
  };
  EXPECT_TRUE(PumpUntil([&] { return lettersIn(0, 60, *wxWHITE); }))
      << "the label is drawn in its colour from the left";
  // Letters aligned to the right would lie in this half, so finding none here confirms the left
  // start.
  EXPECT_FALSE(lettersIn(100, 200, *wxWHITE));
  EXPECT_TRUE(ShowsSoon(m_panel, wxPoint(r.x + 150, r.y + 10), kBlue));

  text->SetForegroundColour(kYellow);
  text->Refresh();
  EXPECT_TRUE(PumpUntil([&] { return lettersIn(0, 60, kYellow); })) << "the new colour shows at the next repaint";
  EXPECT_FALSE(lettersIn(0, 60, *wxWHITE));

  EXPECT_EQ(m_panel->GetClassInfo()->GetClassName(), wxString("BaseImagePanel"));
  // Creates the panel by its class name alone and then calls Create, the two steps a class needs
  // to be built from a name at run time.
  auto* made = wxDynamicCast(wxCreateDynamicObject("BaseImagePanel"), BaseImagePanel);
  ASSERT_NE(made, nullptr);
  made->Create(m_panel, wxID_ANY, &picture, wxPoint(300, 200), wxSize(20, 20), 0);
  EXPECT_TRUE(ShowsSoon(made, wxPoint(19, 19), kBlue));
  made->Destroy();
  m_panel->SetImage(nullptr);
}

TEST_F(ControlsTest, APressOnEitherTextIsOneClickOfItsIdentifier) {
  auto* transparent = new MyTransparentStaticText(m_panel, 4101, "Status line", kYellow, wxPoint(20, 20));
  auto* clickable = new ClickableStaticText(m_panel, 4102, "12345", wxPoint(20, 80));
  EXPECT_EQ(transparent->GetClassInfo()->GetClassName(), wxString("MyTransparentStaticText"));
  EXPECT_EQ(clickable->GetClassInfo()->GetClassName(), wxString("ClickableStaticText"));
  PumpFor(50);

  for (wxStaticText* text : {static_cast<wxStaticText*>(transparent), static_cast<wxStaticText*>(clickable)}) {
    m_clicks = 0;
    const wxSize size = text->GetSize();
    MoveTo(text, wxPoint(size.x / 2, size.y / 2));
    m_sim.MouseDown();
    // The count must reach one while the button is still down. The release then happens over the
    // panel and must add nothing, which tells these texts from a button that clicks on release.
    EXPECT_TRUE(PumpUntil([this] { return m_clicks == 1; })) << "the press alone is the click";
    MoveTo(m_panel, wxPoint(300, 250));
    m_sim.MouseUp();
    EXPECT_EQ(SettledClicks(), 1);
    EXPECT_EQ(m_lastId, text->GetId());
  }
}

// Gives each state of a set its own colour, so that the colour on screen names the picture used.
// The buttons get plain pointers to the sets; the frame and its buttons are destroyed in TearDown,
// before the sets, which are members.
class ButtonTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    WritePicture("en/buttons/push_n.png", kRed);
    WritePicture("en/buttons/push_ro.png", kGreen);
    WritePicture("en/buttons/push_c.png", kBlue);
    WritePicture("en/buttons/push_off.png", kGrey);
    WritePicture("en/buttons/toggle_n.png", kRed);
    WritePicture("en/buttons/toggle_ro.png", kGreen);
    WritePicture("en/buttons/toggle_a.png", kYellow);
    WritePicture("en/buttons/toggle_roa.png", kOrange);
    WritePicture("en/buttons/toggle_c.png", kBlue);
    WritePicture("en/buttons/toggle_off.png", kGrey);
    WritePicture("en/buttons/toggle_offa.png", kMagenta);
    WritePicture("en/buttons/bare_ro.png", kCyan);
    WriteHalfTransparentPicture("en/buttons/glass_n.png", kRed);
    // Made after the pictures are written, and before the sets that load through it.
    m_resources = std::make_unique<voltrane::LanguageResources>("en", g_root);
    m_push = std::make_unique<ImageSet>(m_resources.get(), "buttons", "push");
    m_toggle = std::make_unique<ImageSet>(m_resources.get(), "buttons", "toggle");
    m_bare = std::make_unique<ImageSet>(m_resources.get(), "buttons", "bare");
    m_glass = std::make_unique<ImageSet>(m_resources.get(), "buttons", "glass");
  }

  const wxPoint kInside{20, 10};
  static constexpr long kStyle = wxBU_AUTODRAW | wxBORDER_NONE | wxCLIP_CHILDREN;
  // Declared before the sets, so it is destroyed after them.
  std::unique_ptr<voltrane::LanguageResources> m_resources;
  std::unique_ptr<ImageSet> m_push, m_toggle, m_bare, m_glass;
  // Moves only when a test advances it. The real time spent pumping events does not count towards
  // the 250 ms of the click filter.
  voltrane::VirtualClock m_clock;
};

TEST_F(ButtonTest, OneClickPer250MsThroughTheXServer) {
  auto* button = new BtmpButton(m_panel, 5001, m_push.get(), true, wxPoint(50, 50), wxSize(40, 20), kStyle);
  button->SetClickClock(m_clock);
  ASSERT_TRUE(ShowsSoon(button, kInside, kRed));

  ClickAt(button, kInside);
  EXPECT_EQ(SettledClicks(), 1);
  EXPECT_EQ(m_lastId, 5001);
  // In clock time the clicks come at 0, 100 and 250 ms. The second is swallowed; the third passes
  // because the time runs from the first. Counted from the second, only 150 ms would have gone by.
  m_clock.Advance(100);
  ClickAt(button, kInside);
  EXPECT_EQ(SettledClicks(), 1) << "within 250 ms";
  m_clock.Advance(150);
  ClickAt(button, kInside);
  EXPECT_EQ(SettledClicks(), 2) << "the swallowed click did not extend the time";

  // Far beyond 250 ms, so the filter is open and only the place of the release can prevent the
  // click.
  m_clock.Advance(1000);
  MoveTo(button, kInside);
  m_sim.MouseDown();
  MoveTo(m_panel, wxPoint(300, 250));
  m_sim.MouseUp();
  EXPECT_EQ(SettledClicks(), 2) << "released outside: no click";
  EXPECT_FALSE(button->HasCapture());
}

TEST_F(ButtonTest, ALostCaptureEndsThePressWithoutAClick) {
  auto* button = new BtmpButton(m_panel, 5006, m_push.get(), true, wxPoint(50, 50), wxSize(40, 20), kStyle);
  button->SetClickClock(m_clock);
  MoveTo(button, kInside);
  m_sim.MouseDown();
  ASSERT_TRUE(ShowsSoon(button, kInside, kBlue));
  // The press must hold the mouse first, or there would be no capture to lose and the rest would
  // prove nothing.
  ASSERT_TRUE(button->HasCapture());
  // What a dialog opening under the press does: it takes the mouse.
  button->ReleaseMouse();
  wxMouseCaptureLostEvent lost(button->GetId());
  lost.SetEventObject(button);
  button->ProcessWindowEvent(lost);
  EXPECT_TRUE(ShowsSoon(button, kInside, kRed));
  // The real release arrives after the press has been ended, still over the button, and must not
  // complete a click.
  m_sim.MouseUp();
  EXPECT_EQ(SettledClicks(), 0);
  MoveTo(m_panel, wxPoint(300, 250));
}

TEST_F(ButtonTest, InactiveButtonKeepsItsClickAndStillClosesTheFilter) {
  auto* button = new BtmpButton(m_panel, 5002, m_push.get(), false, wxPoint(50, 50), wxSize(40, 20), kStyle);
  button->SetClickClock(m_clock);
  ASSERT_TRUE(ShowsSoon(button, kInside, kGrey));
  ClickAt(button, kInside);
  EXPECT_EQ(SettledClicks(), 0);
  button->SetActive(true);
  // The click on the inactive button at 0 ms gives no event but starts the filter's time, so the
  // one at 100 ms is swallowed although the button is active by then. At 250 ms a click passes.
  m_clock.Advance(100);
  ClickAt(button, kInside);
  EXPECT_EQ(SettledClicks(), 0) << "the inactive click closed the filter";
  m_clock.Advance(150);
  ClickAt(button, kInside);
  EXPECT_EQ(SettledClicks(), 1);

  m_clock.Advance(1000);
  // Changes the flag without the picture: the button stops clicking but still looks active. A
  // later SetActive(false) finds nothing to change, so the grey picture does not appear either.
  EXPECT_FALSE(button->SetActiveFlag(false));
  ClickAt(button, kInside);
  EXPECT_EQ(SettledClicks(), 1) << "the flag alone swallows clicks";
  MoveTo(m_panel, wxPoint(300, 250));
  EXPECT_TRUE(ShowsSoon(button, kInside, kRed)) << "and leaves the look";
  button->SetActive(false);
  EXPECT_TRUE(ShowsSoon(button, kInside, kRed)) << "the flag is already false";
}

TEST_F(ButtonTest, PushButtonPaintsThePictureOfItsState) {
  auto* button = new BtmpButton(m_panel, 5003, m_push.get(), true, wxPoint(50, 50), wxSize(40, 20), kStyle);
  button->SetClickClock(m_clock);
  MoveTo(m_panel, wxPoint(300, 250));
  EXPECT_TRUE(ShowsSoon(button, kInside, kRed));
  // One press is followed through its looks: green under the pointer, blue while held, and red
  // once the pointer is dragged off with the button still down.
  MoveTo(button, kInside);
  EXPECT_TRUE(ShowsSoon(button, kInside, kGreen));
  m_sim.MouseDown();
  EXPECT_TRUE(ShowsSoon(button, kInside, kBlue));
  MoveTo(m_panel, wxPoint(300, 250));
  EXPECT_TRUE(ShowsSoon(button, kInside, kRed)) << "held outside shows the resting picture";
  m_sim.MouseUp();
  PumpFor(30);
  button->SetActive(false);
  EXPECT_TRUE(ShowsSoon(button, kInside, kGrey));
  MoveTo(button, kInside);
  // An inactive button stays grey under the pointer, where an active one would turn green.
  EXPECT_TRUE(ShowsSoon(button, kInside, kGrey));
  MoveTo(m_panel, wxPoint(300, 250));

  auto* bare = new BtmpButton(m_panel, 5004, m_bare.get(), true, wxPoint(150, 50), wxSize(40, 20), kStyle);
  EXPECT_TRUE(ShowsSoon(bare, kInside, kBlack)) << "no \"_n\": a cleared blank";
  MoveTo(bare, kInside);
  EXPECT_TRUE(ShowsSoon(bare, kInside, kCyan));
  MoveTo(m_panel, wxPoint(300, 250));

  // A plain button given the toggle's set shows its red "_n" picture, not the yellow "_a" one that
  // a toggle in state 0 uses.
  button->SetImages(m_toggle.get());
  button->SetActive(true);
  EXPECT_TRUE(ShowsSoon(button, kInside, kRed));
}

// Keys through the X server: Tab skips the inactive button, the focused
// button shows its pointer-over look, Space and Enter press it through its
// click filter, Escape gives the cancelling answer.
TEST_F(ButtonTest, TheKeyboardMovesThroughActiveButtonsShowsTheFocusAndPresses) {
  auto* first = new BtmpButton(m_panel, 5011, m_push.get(), true, wxPoint(20, 50), wxSize(40, 20), kStyle);
  auto* inactive = new BtmpButton(m_panel, 5012, m_push.get(), false, wxPoint(80, 50), wxSize(40, 20), kStyle);
  // State 1 makes the toggle rest on red and turn green under the pointer or focus, the same
  // colours as the push buttons.
  auto* last = new ToggleBtmpButton(m_panel, 5013, m_toggle.get(), true, 1, wxPoint(140, 50), wxSize(40, 20), kStyle);
  for (SkinnedButton* b : std::initializer_list<SkinnedButton*>{first, inactive, last}) b->SetClickClock(m_clock);
  int cancels = 0;
  // The second callback is the one Escape runs. This object is declared after the counter it
  // changes and ends with the test body, before TearDown destroys the frame it works on.
  KeyboardNavigation keyboard(*m_frame, {{}, [&cancels] { ++cancels; }});
  keyboard.SetOrder({first, inactive, last});
  MoveTo(m_panel, wxPoint(300, 250));  // the pointer over the frame, over no button
  m_frame->Raise();
  EXPECT_TRUE(ShowsSoon(first, kInside, kRed)) << "no focus before the keyboard gives it";

  // With nothing focused yet, a step forward lands on the first button in the order.
  keyboard.Move(+1);
  ASSERT_TRUE(PumpUntil([&] { return first->HasKeyboardFocus(); }));
  EXPECT_TRUE(ShowsSoon(first, kInside, kGreen)) << "focused: the pointer-over look";

  m_sim.Char(WXK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return last->HasKeyboardFocus(); })) << "the inactive button is skipped";
  EXPECT_TRUE(ShowsSoon(first, kInside, kRed));
  EXPECT_TRUE(ShowsSoon(last, kInside, kGreen));
  EXPECT_TRUE(ShowsSoon(inactive, kInside, kGrey));

  m_sim.Char(WXK_SPACE);
  EXPECT_EQ(SettledClicks(), 1);
  EXPECT_EQ(m_lastId, 5013);
  // The clock has not moved since Space, so Enter meets the same closed filter as a second mouse
  // click would. Exactly 250 ms later it is let through.
  m_sim.Char(WXK_RETURN);
  EXPECT_EQ(SettledClicks(), 1) << "within 250 ms of the last press";
  m_clock.Advance(250);
  m_sim.Char(WXK_RETURN);
  EXPECT_EQ(SettledClicks(), 2);

  m_sim.Char(WXK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return first->HasKeyboardFocus(); })) << "round at the end";
  m_sim.Char(WXK_TAB, wxMOD_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return last->HasKeyboardFocus(); })) << "Shift+Tab goes back";
  m_sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return cancels == 1; }));
  // Neither the moves nor Escape may count as a press, so the number is still two.
  EXPECT_EQ(SettledClicks(), 2);
}

TEST_F(ButtonTest, APointerOverLookMissedByADisabledWindowIsDropped) {
  auto* button = new BtmpButton(m_panel, 5007, m_push.get(), true, wxPoint(50, 50), wxSize(40, 20), kStyle);
  button->SetClickClock(m_clock);
  // What a wizard does: the button opens it, the frame is disabled, the
  // pointer moves on, the frame is enabled again.
  MoveTo(button, kInside);
  ASSERT_TRUE(ShowsSoon(button, kInside, kGreen));
  // The pointer leaves while the frame is disabled, so the button may get no leave event. Enabling
  // the frame has to bring back the resting look without another pointer move.
  m_frame->Disable();
  MoveTo(m_panel, wxPoint(300, 250));
  PumpFor(50);
  m_frame->Enable();
  EXPECT_TRUE(ShowsSoon(button, kInside, kRed)) << "the pointer-over look stuck";
  // Dropping the old look must not stop the button from reacting to the pointer afterwards.
  MoveTo(button, kInside);
  EXPECT_TRUE(ShowsSoon(button, kInside, kGreen));
  MoveTo(m_panel, wxPoint(300, 250));
  EXPECT_TRUE(ShowsSoon(button, kInside, kRed));
}

TEST_F(ButtonTest, TransparentPixelsOfAButtonShowThePageUnderIt) {
  wxImage page(400, 300);
  page.SetRGB(wxRect(0, 0, 400, 300), kBlue.Red(), kBlue.Green(), kBlue.Blue());
  // The page is yellow up to column 59 and blue from there on, which puts the colour change under
  // the button's transparent half.
  page.SetRGB(wxRect(0, 0, 60, 300), kYellow.Red(), kYellow.Green(), kYellow.Blue());
  const wxBitmap picture(page);
  m_panel->SetImage(&picture);
  m_panel->Refresh();
  // Inside a plain panel on the picture panel: the offsets add up.
  auto* box = new wxPanel(m_panel, wxID_ANY, wxPoint(10, 10), wxSize(200, 100));
  // The button starts at 10 + 40 = 50 on the page. Its column 5 lies over page column 55, which is
  // yellow, and column 15 over 65, which is blue; column 30 is in the opaque half and stays red.
  auto* button = new BtmpButton(box, 5007, m_glass.get(), true, wxPoint(40, 40), wxSize(40, 20), kStyle);
  EXPECT_TRUE(ShowsSoon(button, wxPoint(5, 10), kYellow));
  EXPECT_TRUE(ShowsSoon(button, wxPoint(15, 10), kBlue));
  EXPECT_TRUE(ShowsSoon(button, wxPoint(30, 10), kRed));
  box->Destroy();
  m_panel->SetImage(nullptr);
}

TEST_F(ButtonTest, TogglePaintsStateAndActivityAndNeverChangesItsStateOnAClick) {
  auto* toggle =
      new ToggleBtmpButton(m_panel, 5005, m_toggle.get(), true, 0, wxPoint(50, 50), wxSize(40, 20), kStyle);
  toggle->SetClickClock(m_clock);
  MoveTo(m_panel, wxPoint(300, 250));
  // In state 0 the toggle uses the pictures ending in "a": yellow at rest, orange under the
  // pointer and magenta when inactive. In state 1 it uses red and grey instead.
  EXPECT_TRUE(ShowsSoon(toggle, kInside, kYellow));
  MoveTo(toggle, kInside);
  EXPECT_TRUE(ShowsSoon(toggle, kInside, kOrange));
  MoveTo(m_panel, wxPoint(300, 250));
  toggle->SetState(1);
  EXPECT_TRUE(ShowsSoon(toggle, kInside, kRed));
  // The value 2 is kept as given but painted like state 1.
  toggle->SetState(2);
  EXPECT_EQ(toggle->GetState(), 2);
  PumpFor(30);
  EXPECT_TRUE(ShowsSoon(toggle, kInside, kRed));
  toggle->SetState(0);
  toggle->SetActive(false);
  EXPECT_TRUE(ShowsSoon(toggle, kInside, kMagenta));
  toggle->SetState(1);
  EXPECT_TRUE(ShowsSoon(toggle, kInside, kGrey));

  ClickAt(toggle, kInside);
  EXPECT_EQ(SettledClicks(), 0);
  // Lets an inactive toggle send clicks. The clock moves on 250 ms because the refused click just
  // before has closed the filter.
  toggle->m_alwaysClickable = true;
  m_clock.Advance(250);
  ClickAt(toggle, kInside);
  EXPECT_EQ(SettledClicks(), 1);
  // The click is only reported; changing the state is left to the owner, so it is still 1.
  EXPECT_EQ(toggle->GetState(), 1);
  MoveTo(m_panel, wxPoint(300, 250));
  EXPECT_TRUE(ShowsSoon(toggle, kInside, kGrey));
}

TEST_F(ControlsTest, ProgressBarShowsItsFillOverTheBackgroundOfItsState) {
  WritePicture("en/bar/off.png", kGrey, 100, 10);
  WritePicture("en/bar/on.png", kGreen, 100, 10);
  WritePicture("en/bar/fill.png", kYellow, 100, 10);
  const std::string base = g_root + "/resources/images/en/bar/";
  // The order is the background for state 0, the background for state 1, and the fill.
  const wxString paths[3] = {base + "off.png", base + "on.png", base + "fill.png"};
  auto* bar = new ProgressBar(m_panel, wxID_ANY, paths, wxPoint(20, 200), wxSize(100, 10), 0);
  EXPECT_TRUE(ShowsSoon(bar, wxPoint(0, 5), kGrey));
  // The bar is 100 pixels wide, so percent and pixels are equal: 50 fills columns 0 to 49, and
  // column 50 still shows the background.
  bar->SetPercent(50u);
  EXPECT_EQ(bar->FillWidth(), 50);
  EXPECT_TRUE(ShowsSoon(bar, wxPoint(49, 5), kYellow));
  EXPECT_TRUE(ShowsSoon(bar, wxPoint(50, 5), kGrey));
  // A value above 100 is ignored and the fill stays at 50, while the negative value further down
  // empties the bar.
  bar->SetPercent(101u);
  EXPECT_EQ(bar->FillWidth(), 50);
  bar->SetState(1);
  bar->Refresh();
  EXPECT_TRUE(ShowsSoon(bar, wxPoint(60, 5), kGreen));
  EXPECT_TRUE(ShowsSoon(bar, wxPoint(10, 5), kYellow)) << "the fill survives the state";
  bar->SetPercent(100.0);
  EXPECT_TRUE(ShowsSoon(bar, wxPoint(99, 5), kYellow));
  bar->SetPercent(-5.0);
  EXPECT_EQ(bar->FillWidth(), 0);
  EXPECT_TRUE(ShowsSoon(bar, wxPoint(0, 5), kGreen));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char pattern[] = "/tmp/voltrane-controls-XXXXXX";
  // The folder has to exist before a test writes into it. The settings after it must be made
  // before the toolkit starts; at scale 1 a picture's pixel is one screen pixel, which the
  // position checks rely on.
  g_root = ::mkdtemp(pattern);
  ::setenv("GDK_SCALE", "1", 1);
  ::setenv("GDK_DPI_SCALE", "1", 1);
  ::setenv("GTK_THEME", "Adwaita", 1);

  const int result = voltrane::testing::RunGuiTests(argv[0]);
  // The result is kept in a variable so that the folder can be removed after the tests, whether
  // they passed or failed.
  std::filesystem::remove_all(g_root);
  return result;
}
