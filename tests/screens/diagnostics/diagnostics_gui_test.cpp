// The statistics page and the trouble-code page on a real frame with the
// shipped pictures and texts: clicks through the X server at the pages'
// positions, records fed in, raised events, questions and the report
// request checked.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "controls/base_image_panel.h"
#include "controls/toggle_btmp_button.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "platform/trace.h"
#include "platform/virtual_clock.h"
#include "screens/diagnostics/dtc_page.h"
#include "screens/diagnostics/statistics_page.h"
#include "screens/main/main_screen_events.h"
#include "tests/support/fake_screen_context.h"
#include "tests/support/gui_test_main.h"

// Last: the X headers' macros would clash with the ones above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace voltrane;
using voltrane::testing::FakeScreenContext;
using voltrane::testing::PumpUntil;

namespace {

// The temporary home folder. main() fills it before the tests run, because the fixture's m_config
// builds its path from it on construction.
std::string g_home;
// The literal is split because a hex escape takes in as many hex digits as follow: "\xB0C" would
// be read as one escape.
const std::string kDeg = " \xC2\xB0"
                         "C";

// Reads a whole text file and drops the line ends at its end, as the pages are expected to show
// it. A file that cannot be opened gives an empty string.
std::string ShippedText(const std::string& name) {
  std::ifstream in(std::string(VOLTRANE_BINARY_DIR) + "/resources/texts/en/" + name);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!all.empty() && (all.back() == '\n' || all.back() == '\r')) all.pop_back();
  return all;
}

// `index` counts from 0: the loop reads and overwrites the lines before it, so index 22 gives the
// 23rd line.
std::string ShippedLine(const std::string& name, int index) {
  std::ifstream in(std::string(VOLTRANE_BINARY_DIR) + "/resources/texts/en/" + name);
  std::string line;
  for (int i = 0; i <= index; ++i) std::getline(in, line);
  return line;
}

// Input and paint events come back from the X server with a delay, so one pass over the queue may
// find nothing. Twenty rounds with 2 ms pauses give them at least 40 ms to arrive and be handled.
void Settle() {
  for (int i = 0; i < 20; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
}

// Shared fixture for both pages: it puts one page on a borderless frame at the screen's origin,
// with a fake context that records the events, questions and status texts the page produces.
template <class Page>
class PageTest : public ::testing::Test {
 protected:
  // The order follows the dependencies: the context takes the frame, the resources and the
  // configuration, and the page takes the frame and the context. A derived fixture that wants
  // other resources has to set m_resources before it calls this.
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "page", wxPoint(0, 0), wxSize(1200, 554), wxBORDER_NONE);
    m_context = std::make_unique<FakeScreenContext>(*m_frame, *m_resources, m_config);
    m_page = std::make_unique<Page>(m_frame, *m_context);
    m_page->Panel()->Show();
    m_frame->Show();
    ASSERT_TRUE(PumpUntil([this] { return m_frame->IsShownOnScreen(); }));
    Settle();
  }

  // The windows go first: they borrow the page's pictures.
  void TearDown() override {
    // A test that ended with the button held down would otherwise pass that state on to the next
    // one.
    m_sim.MouseUp();
    m_frame->Destroy();
    // Destroy() on a top-level window only schedules the deletion, which happens in the event
    // loop. The page may go once the list of top-level windows is empty.
    PumpUntil([] { return wxTopLevelWindows.empty(); });
    m_page.reset();
  }

  // A click at a position of the page panel, taken by the button there;
  // the next click on the same button counts at once (the click filters
  // run on m_clickClock).
  void ClickAt(int x, int y) {
    // The simulator moves the real pointer, so panel coordinates have to become screen
    // coordinates.
    const wxPoint at = m_page->Panel()->ClientToScreen(wxPoint(x, y));
    EXPECT_TRUE(voltrane::testing::ClickAt(m_sim, at, m_clickClock)) << "no click at " << x << "," << y;
    Settle();
  }

  // Held by pointer so that a derived fixture can replace it before SetUp hands a reference to the
  // context. It is declared before m_context and therefore outlives it.
  std::unique_ptr<LanguageResources> m_resources =
      std::make_unique<LanguageResources>("en", std::string(VOLTRANE_BINARY_DIR));
  ConfigStore m_config{g_home + "/config.ini"};
  wxFrame* m_frame = nullptr;
  std::unique_ptr<FakeScreenContext> m_context;
  std::unique_ptr<Page> m_page;
  wxUIActionSimulator m_sim;
  VirtualClock m_clickClock;
};

// ---------------------------------------------------------------- statistics

using StatisticsPageTest = PageTest<StatisticsPage>;

// A record with one value for each kind of display the tests look at. The temperature reading is
// stored high byte first: 190 becomes 0x00, 0xBE. The bytes not set here keep their defaults.
StatisticsEventData FillRecord(int temperatureReading) {
  StatisticsEventData d;
  d.flags = kStatsViewFill;
  d.statistics[0] = static_cast<std::uint8_t>(temperatureReading >> 8);
  d.statistics[1] = static_cast<std::uint8_t>(temperatureReading & 0xFF);
  d.statistics[19] = 7;     // minimum rate of fire
  d.statistics[15] = 42;    // BB1
  d.statistics[2] = 0xFF;   // highest temperature: none yet
  d.statistics[3] = 0xFF;
  return d;
}

// A record without the other statistics, for the messages that carry a correction, a single
// reading or just a flag.
StatisticsEventData Record(std::uint8_t flags, int temperatureReading = 0, std::uint8_t correction = 0) {
  StatisticsEventData d;
  d.flags = flags;
  d.statistics[0] = static_cast<std::uint8_t>(temperatureReading >> 8);
  d.statistics[1] = static_cast<std::uint8_t>(temperatureReading & 0xFF);
  d.temperatureCorrection = correction;
  return d;
}

wxString ValueText(const StatisticsPage& page, int id) { return page.StatisticValue(id)->GetLabel(); }

TEST_F(StatisticsPageTest, FillShowsTheValuesAndLabelsExplainAndHighlight) {
  EXPECT_EQ(m_page->HandledNotifications(), std::vector<NotificationType>{NotificationType::EVT_WK_STATISTICS_VIEW});
  m_page->OnNotification(Notification{NotificationType::EVT_WK_STATISTICS_VIEW, FillRecord(190)});
  EXPECT_EQ(ValueText(*m_page, 1), "7 RPS");
  // Reading 190 stands for 26.53 degrees, which is shown rounded to 27. The 0xFF pair of
  // FillRecord has to appear as "n/a" and not as a number.
  EXPECT_EQ(ValueText(*m_page, 8).ToStdString(wxConvUTF8), "27" + kDeg);
  EXPECT_EQ(ValueText(*m_page, 9).ToStdString(wxConvUTF8), "n/a" + kDeg);
  EXPECT_EQ(ValueText(*m_page, 16), "000042");

  // Click positions are written as the corner of the control plus an offset into it.
  ClickAt(426 + 10, 55 + 10);  // "rof_min"
  EXPECT_EQ(m_context->status.ToStdString(wxConvUTF8), ShippedLine("STS_ROF_MIN.txt", 0));
  // State 0 is the highlighted picture and 1 the resting one. The click on the next label has to
  // put button 1 back to 1 while button 18 goes to 0.
  EXPECT_EQ(m_page->StatisticButton(1)->GetState(), 0);
  ClickAt(824 + 20, 442 + 10);  // the total counter's label explains, it does not choose
  EXPECT_EQ(m_context->status.ToStdString(wxConvUTF8), ShippedLine("STS_COUNTER_BB_TOTAL.txt", 0));
  EXPECT_EQ(m_page->StatisticButton(1)->GetState(), 1);
  EXPECT_EQ(m_page->StatisticButton(18)->GetState(), 0);
  EXPECT_EQ(m_page->SelectedCounter(), -1);
  // 0 is no statistic's number here: it takes the highlight away, so button 18 returns to state 1.
  m_page->HighlightStatistic(0);
  EXPECT_EQ(m_page->StatisticButton(18)->GetState(), 1);

  ClickAt(480 + 40, 55 + 10);  // a value of rows 1..15 does nothing
  EXPECT_TRUE(m_context->raised.empty());
  EXPECT_EQ(m_page->SelectedCounter(), -1);
}

// The rows of a window's area that the X server shows with yellow text.
std::vector<int> YellowRows(const wxWindow& window) {
  std::vector<int> rows;
  const wxPoint p = window.GetScreenPosition();
  const wxSize size = window.GetSize();
  Display* display = XOpenDisplay(nullptr);
  if (!display) return rows;
  // Reads the root window and not the control, so the pixels are what is really on the screen,
  // with anything that covers the box. The rectangle has to lie within the screen, or the X server
  // reports an error.
  if (XImage* image = XGetImage(display, DefaultRootWindow(display), p.x, p.y, static_cast<unsigned>(size.x),
                                static_cast<unsigned>(size.y), AllPlanes, ZPixmap)) {
    for (int y = 0; y < size.y; ++y) {
      for (int x = 0; x < size.x; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        // Yellow is taken loosely, with red and green above 150 and blue below 100, so that the
        // softened edges of letters count to some extent. The shifts expect red in bits 16 to 23
        // and blue in the lowest byte.
        if (((pixel >> 16) & 0xff) > 150 && ((pixel >> 8) & 0xff) > 150 && (pixel & 0xff) < 100) {
          // One hit is enough for a row. The list is therefore ascending without duplicates, and
          // its front and back are the top and bottom of the text.
          rows.push_back(y);
          break;
        }
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return rows;
}

TEST_F(StatisticsPageTest, ValuesSitInTheMiddleOfTheirBoxes) {
  m_page->OnNotification(Notification{NotificationType::EVT_WK_STATISTICS_VIEW, FillRecord(190)});
  for (int id : {1, 8, 16}) {  // a page value, a temperature and a counter
    const wxWindow& box = *m_page->StatisticValue(id);
    std::vector<int> rows;
    // The text is painted some time after the record is applied, so the screen is read again until
    // yellow shows up. `rows` keeps the result of the last reading.
    ASSERT_TRUE(PumpUntil([&] { return !(rows = YellowRows(box)).empty(); })) << id;
    const double textMiddle = (rows.front() + rows.back()) / 2.0;
    // Rows count from 0, hence the - 1: in a box 28 high the middle is 13.5, and text in rows 9 to
    // 18 has its middle at 13.5 too.
    const double boxMiddle = (box.GetSize().y - 1) / 2.0;
    EXPECT_NEAR(textMiddle, boxMiddle, 1.5) << "value " << id << ": text rows " << rows.front() << ".."
                                            << rows.back() << " of " << box.GetSize().y;
  }
}

TEST_F(StatisticsPageTest, CounterValuesChooseAndResetButtonsRaiseTheirRequests) {
  m_page->Apply(FillRecord(190));
  ClickAt(607 + 50, 438 + 14);  // BB2's value
  EXPECT_EQ(m_page->SelectedCounter(), 1);
  // The reset button acts on the counter chosen just before. The count of 1 reached here is also
  // what the declined reset of the total must leave unchanged further down.
  ClickAt(1094 + 40, 438 + 14);  // counter reset: no question for BB2
  EXPECT_TRUE(m_context->questions.empty());
  EXPECT_EQ(m_context->CountRaised(EVT_MS_RESET_COUNTER), 1);

  ClickAt(888 + 50, 438 + 14);  // the total
  EXPECT_EQ(m_page->SelectedCounter(), 2);
  m_context->answerYes = false;
  ClickAt(1094 + 40, 438 + 14);
  ASSERT_EQ(m_context->questions.size(), 1u);
  EXPECT_EQ(m_context->questions[0], "Reset statistics|Do you really want to reset total counter?");
  EXPECT_EQ(m_context->CountRaised(EVT_MS_RESET_COUNTER), 1) << "declined";

  ClickAt(1094 + 40, 498 + 14);  // reset all, declined
  EXPECT_EQ(m_context->questions.back(), "Reset statistics|Do you want to reset all statistics?");
  EXPECT_EQ(m_context->CountRaised(EVT_MS_RESET_ALL_STATISTICS), 0);
  m_context->answerYes = true;
  ClickAt(1094 + 40, 498 + 14);
  EXPECT_EQ(m_context->CountRaised(EVT_MS_RESET_ALL_STATISTICS), 1);

  // The height of each group's reset button and the event it has to raise. The buttons share one
  // column, so only y differs.
  const std::pair<int, wxEventType> groups[] = {{51, EVT_MS_RESET_ROF},
                                                {129, EVT_MS_RESET_SD},
                                                {207, EVT_MS_RESET_TEMP},
                                                {284, EVT_MS_RESET_CURR},
                                                {361, EVT_MS_RESET_VOLT}};
  // Remembered because the earlier resets have already asked; the group resets must not add to
  // this number.
  const std::size_t asked = m_context->questions.size();
  for (const auto& [y, type] : groups) {
    ClickAt(1094 + 40, y + 14);
    EXPECT_EQ(m_context->CountRaised(type), 1) << y;
  }
  EXPECT_EQ(m_context->questions.size(), asked) << "group resets ask nothing";

  // A fill keeps the choice; switching off forgets it.
  m_page->Apply(FillRecord(190));
  // 2 is the total chosen earlier. A fill arrives whenever values are refreshed, and losing the
  // choice there would make the next counter reset act on nothing.
  EXPECT_EQ(m_page->SelectedCounter(), 2);
  m_page->Apply(Record(kStatsViewUnsupported));
  EXPECT_EQ(m_page->SelectedCounter(), -1);
}

TEST_F(StatisticsPageTest, UnsupportedFirmwareSwitchesThePageOff) {
  // The identity is set before the records are applied, as the message looked for at the end
  // speaks of the basic firmware.
  m_context->identity.device = "ZIREL";
  m_context->identity.firmwareType = "BASIC";
  m_page->Apply(FillRecord(190));
  m_page->Apply(Record(kStatsViewUnsupported));
  Settle();
  EXPECT_FALSE(m_page->StatisticButton(1)->IsShown());
  EXPECT_FALSE(m_page->StatisticValue(18)->IsShown());
  EXPECT_TRUE(m_page->StatisticValue(18)->GetParent()->IsShown()) << "the counter frames stay";
  const auto* panel = dynamic_cast<BaseImagePanel*>(m_page->Panel());
  ASSERT_NE(panel, nullptr);
  // The pointer is kept for comparison with the picture after the next fill and is not followed.
  const wxBitmap* off = panel->GetImage();
  m_page->Apply(FillRecord(190));
  EXPECT_NE(panel->GetImage(), off);
  EXPECT_TRUE(m_page->StatisticButton(1)->IsShown());
  m_page->Apply(Record(kStatsViewUnsupported));
  // The message is looked for by its text among the panel's direct children, so the test does not
  // depend on which control shows it.
  bool found = false;
  for (wxWindow* child : m_page->Panel()->GetChildren())
    found |= child->GetLabel() == "Basic firmware version does not support statistics.";
  EXPECT_TRUE(found);
}

TEST_F(StatisticsPageTest, PresentTemperatureIsARunningMeanThatStartsAnewPerConnection) {
  m_page->Apply(Record(kStatsViewCorrection, 0, 0x80));
  m_page->Apply(FillRecord(190));
  EXPECT_EQ(ValueText(*m_page, 8).ToStdString(wxConvUTF8), "27" + kDeg);
  // (26.53 - 26.74) / 2 is about -0.1, which has to be shown as "0" and not as "-0".
  m_page->Apply(Record(kStatsViewTemperature, 230));  // mean of 26.53 and -26.74
  EXPECT_EQ(ValueText(*m_page, 8).ToStdString(wxConvUTF8), "0" + kDeg);

  // Another connection: its correction comes first and the mean restarts.
  m_page->Apply(Record(kStatsViewCorrection, 0, 0x0A));
  EXPECT_EQ(ValueText(*m_page, 8).ToStdString(wxConvUTF8), "0" + kDeg) << "a correction alone shows nothing";
  // If the two readings of the first connection still counted, the mean would be (26.53 - 26.74 +
  // 39.85) / 3, about 13, instead of 40.
  m_page->Apply(Record(kStatsViewTemperature, 190));
  EXPECT_EQ(ValueText(*m_page, 8).ToStdString(wxConvUTF8), "40" + kDeg);  // 26.53 + 13.32

  m_page->Apply(Record(kStatsViewCorrection, 0, 0));
  // The correction record before this one restarts the mean again; together with the previous
  // 39.85 it would come to about 18.
  m_page->Apply(Record(kStatsViewTemperature, 213));  // -4.1 degrees
  EXPECT_EQ(ValueText(*m_page, 8).ToStdString(wxConvUTF8), "-4" + kDeg);
}

// A hidden page keeps the readings' mean going but shows its text only when
// shown again.
TEST_F(StatisticsPageTest, AHiddenPageShowsThePresentTemperatureWhenShownAgain) {
  m_page->Apply(Record(kStatsViewCorrection, 0, 0x80));
  m_page->Apply(FillRecord(190));
  EXPECT_EQ(ValueText(*m_page, 8).ToStdString(wxConvUTF8), "27" + kDeg);
  m_page->Panel()->Hide();
  m_page->Apply(Record(kStatsViewTemperature, 230));
  // Both hidden readings have to count: (26.53 - 26.74 - 26.74) / 3 is -8.98, shown as -9. With
  // the last one alone added to the first, the result would be 0.
  m_page->Apply(Record(kStatsViewTemperature, 230));  // mean of 26.53, -26.74, -26.74
  EXPECT_EQ(ValueText(*m_page, 8).ToStdString(wxConvUTF8), "27" + kDeg) << "hidden: not set";
  m_page->Panel()->Show();
  m_page->OnShown();
  EXPECT_EQ(ValueText(*m_page, 8).ToStdString(wxConvUTF8), "-9" + kDeg);

  m_page->Panel()->Hide();
  // This reading is still waiting to be shown when the page is switched off and filled again. It
  // must neither replace the fill's value nor enter its mean: with all five readings the text
  // would be -5 instead of -27.
  m_page->Apply(Record(kStatsViewTemperature, 190));
  m_page->Apply(Record(kStatsViewUnsupported));
  m_page->Apply(FillRecord(230));
  m_page->Panel()->Show();
  m_page->OnShown();
  EXPECT_EQ(ValueText(*m_page, 8).ToStdString(wxConvUTF8), "-27" + kDeg) << "a fill sets it at once, and it holds";
}

// ---------------------------------------------------------------- trouble codes

using DtcPageTest = PageTest<DtcPage>;

// A point inside the lamp's frame, taken from the page's own table, so the clicks follow the
// layout if the table changes.
wxPoint LampCentre(int code) {
  const DtcCodeRow& row = DtcCodes()[static_cast<std::size_t>(code)];
  return wxPoint(row.frameX + 40, row.frameY + 19);
}

TEST_F(DtcPageTest, StartsWithUvp1AndTheV2Layout) {
  EXPECT_EQ(m_page->CodeText(), "UVP1");
  EXPECT_EQ(m_page->ShortText().ToStdString(wxConvUTF8), DtcShortTextLine(ShippedLine("DTC_V2_EXP_ALL.txt", 0)));
  EXPECT_EQ(m_page->ReasonText().ToStdString(wxConvUTF8), ShippedText("DTC_V2_UVP1_REASON.txt"));
  EXPECT_EQ(m_page->RemedyText().ToStdString(wxConvUTF8), ShippedText("DTC_V2_UVP1_TODO.txt"));
  for (int code = 0; code < kDtcCodeCount; ++code) {
    // The codes from kDtcE16 on belong to the V3 layout and stay hidden until a V3 record arrives.
    EXPECT_EQ(m_page->LampFrame(code)->IsShown(), code < kDtcE16) << code;
    EXPECT_FALSE(m_page->LampLit(code));
  }
  // The form has questions 0 to 2. The indexes -1 and 3 lie outside and have to answer -1 as well,
  // the same as a question without a selection.
  for (int q = -1; q <= 3; ++q) EXPECT_EQ(m_page->ReportAnswer(q), -1);
  // The box is found by its window name. A disabled control would be drawn grey and its text could
  // not be selected, so read-only has to come from the editable flag.
  auto* reason = dynamic_cast<wxRichTextCtrl*>(m_page->Panel()->FindWindow("text"));
  ASSERT_NE(reason, nullptr);
  EXPECT_FALSE(reason->IsEditable());
  EXPECT_TRUE(reason->IsEnabled()) << "read-only, not greyed";
}

TEST_F(DtcPageTest, RecordsLightLampsAndSwapTheLastTrio) {
  m_page->OnNotification(Notification{NotificationType::EVT_WK_DTC_VIEW, DtcEventData{kDtcViewV3, {0x30, 0x40, 0x41, 0x40, 0x40}}});
  Settle();
  EXPECT_EQ(m_page->Generation(), DtcGeneration::V3);
  EXPECT_TRUE(m_page->LampLit(kDtcE06));
  EXPECT_TRUE(m_page->LampLit(kDtcE16));
  // The two trios exclude each other: when E16 and its neighbours appear, the NT lamps have to go.
  EXPECT_FALSE(m_page->LampFrame(kDtcNt1)->IsShown());
  EXPECT_TRUE(m_page->LampFrame(kDtcE16 + 1)->IsShown());

  ClickAt(LampCentre(kDtcE16 + 1).x, LampCentre(kDtcE16 + 1).y);  // E17
  EXPECT_EQ(m_page->SelectedCode(), kDtcE16 + 1);
  EXPECT_EQ(m_page->CodeText(), "E17");
  EXPECT_EQ(m_page->ShortText().ToStdString(wxConvUTF8), DtcShortTextLine(ShippedLine("DTC_V3_EXP_ALL.txt", 22)));
  EXPECT_EQ(m_page->ReasonText().ToStdString(wxConvUTF8), ShippedText("DTC_V3_E17_REASON.txt"));

  // OCP1 exists in both generations. The lamp is the same, but the text now has to come from the
  // V3 file.
  ClickAt(LampCentre(2).x, LampCentre(2).y);  // OCP1 in the V3 texts
  EXPECT_EQ(m_page->RemedyText().ToStdString(wxConvUTF8), ShippedText("DTC_V3_OCP1_TODO.txt"));

  // A V2 unit that stored NT1..NT3 shows them lit; a clear darkens all.
  m_page->UpdateDtcView(kDtcViewV2, {0x20, 0x60, 0x41, 0x40, 0x47});
  Settle();
  EXPECT_TRUE(m_page->LampFrame(kDtcNt1)->IsShown());
  EXPECT_FALSE(m_page->LampFrame(kDtcE16)->IsShown());
  // The NT codes lie directly before kDtcE16, so this range covers exactly the three of them.
  for (int nt = kDtcNt1; nt < kDtcE16; ++nt) EXPECT_TRUE(m_page->LampLit(nt)) << nt;
  EXPECT_TRUE(m_page->LampLit(0));
  // All bytes are 0xFF on purpose: a clear has to darken the lamps whatever data comes with it.
  m_page->UpdateDtcView(kDtcViewClear, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  for (int code = 0; code < kDtcCodeCount; ++code) EXPECT_FALSE(m_page->LampLit(code)) << code;
  EXPECT_EQ(m_page->Generation(), DtcGeneration::V2) << "a clear keeps the layout";
}

TEST_F(DtcPageTest, ClearAsksFirst) {
  m_context->answerYes = false;
  ClickAt(469 + 50, 258 + 20);
  ASSERT_EQ(m_context->questions.size(), 1u);
  EXPECT_EQ(m_context->questions[0], "Clear errors|Do you want to clear all DTC?");
  // A "no" must leave the count at 0; the same click with "yes" then raises the event once.
  EXPECT_EQ(m_context->CountRaised(EVT_MS_CLEAR_DTC), 0);
  m_context->answerYes = true;
  ClickAt(469 + 50, 258 + 20);
  EXPECT_EQ(m_context->CountRaised(EVT_MS_CLEAR_DTC), 1);
}

// The form stops at the first thing that is wrong, so each click on send uncovers the next check:
// e-mail, description, open questions, connected unit. The test repairs one at a time, and the
// order of its steps depends on that order.
TEST_F(DtcPageTest, ReportFormChecksAsksAndFillsTheRequest) {
  ClickAt(1040 + 7, 167 + 7);  // 1 YES
  ClickAt(1110 + 7, 189 + 7);  // 2 NO
  EXPECT_EQ(m_page->ReportAnswer(0), 1);
  EXPECT_EQ(m_page->ReportAnswer(1), 0);
  EXPECT_EQ(m_page->ReportAnswer(2), -1);

  ClickAt(1034 + 70, 507 + 16);  // send with the default options
  EXPECT_EQ(m_context->status, "Registration data E-mail can not be empty. Go to Options and fill Registration data.");
  // The values go straight into the store that the context refers to. The form has to read them at
  // the click, not keep what it saw when it was built.
  ASSERT_TRUE(m_config.SetConfigValue("Email", "jan@example.test"));
  ASSERT_TRUE(m_config.SetConfigValue("Country", "250"));
  ASSERT_TRUE(m_config.SetConfigValue("FirstAndLastName", "Jan Kowal"));
  ClickAt(1034 + 70, 507 + 16);
  EXPECT_EQ(m_context->status, "Failed to send report. Please describe your concern.") << "placeholder";

  wxRichTextCtrl* concern = m_page->Form().ConcernBox();
  concern->SetFocus();
  Settle();
  EXPECT_EQ(concern->GetValue(), "") << "the placeholder goes on focus";
  concern->SetValue("It's odd\nreally");
  ClickAt(1034 + 70, 507 + 16);
  // The message counts questions from 1, while ReportAnswer counts from 0: question 3 is index 2.
  EXPECT_EQ(m_context->status, "Question 3 does not have selection.");
  ClickAt(1110 + 7, 211 + 7);  // 3 NO
  // YES and NO of a question exclude each other, so the second click has to replace the first
  // answer and not add to it.
  ClickAt(1040 + 7, 211 + 7);  // 3 YES instead
  EXPECT_EQ(m_page->ReportAnswer(2), 1);

  m_context->answerYes = false;  // no unit: the question, declined
  ClickAt(1034 + 70, 507 + 16);
  ASSERT_EQ(m_context->questions.size(), 1u);
  EXPECT_EQ(m_context->questions[0],
            "Send report|ZIREL is not connected. Would you like to\nsend report without diagnostic data?");
  EXPECT_EQ(m_context->CountRaised(EVT_MS_REPORT_SEND), 0);
  // With a device name the form takes the unit as connected. It sends without asking, so the
  // number of questions stays at 1.
  m_context->identity.device = "ZIREL";
  ClickAt(1034 + 70, 507 + 16);
  EXPECT_EQ(m_context->questions.size(), 1u);
  EXPECT_EQ(m_context->CountRaised(EVT_MS_REPORT_SEND), 1);

  // The lookup gives no name for 250, the stored country, which must turn into "Other". Index 12
  // has a name and is passed through as "Country 12".
  m_page->SetCountryName([](int index) { return index == 250 ? std::string() : "Country " + std::to_string(index); });
  ReportRequest request = m_page->ReportForm(true);
  EXPECT_TRUE(request.m_send);
  EXPECT_EQ(request.m_name, "Jan Kowal");
  EXPECT_EQ(request.m_email, "jan@example.test");
  EXPECT_EQ(request.m_country, "Other");
  EXPECT_EQ(request.m_note, "It's odd\nreally");
  EXPECT_EQ(request.m_answers, (std::array<std::int32_t, 3>{1, 0, 1}));
  EXPECT_TRUE(request.m_savePath.empty());
  // The request is built anew at each call, so the changed country shows without another click.
  ASSERT_TRUE(m_config.SetConfigValue("Country", "12"));
  EXPECT_EQ(m_page->ReportForm(true).m_country, "Country 12");
}

// GTK's chooser takes a new folder in on a later turn of the event loop.
void SetDialogPath(wxFileDialog& dialog, const std::string& path) {
  const wxString wanted = wxString::FromUTF8(path);
  // SetPath may return before GetPath gives the new value. Without the wait the form could read
  // the previous path and save under the wrong name.
  dialog.SetPath(wanted);
  EXPECT_TRUE(PumpUntil([&] { return dialog.GetPath() == wanted; })) << path;
}

TEST_F(DtcPageTest, SaveRaisesOnlyAfterTheDialogConfirms) {
  wxFileDialog* dialog = m_page->Form().SaveDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetFilename(), "report.txt");
  EXPECT_EQ(dialog->GetWildcard(), "Txt files (*.txt)|*.txt");
  EXPECT_TRUE(dialog->HasFlag(wxFD_SAVE));
  EXPECT_FALSE(dialog->HasFlag(wxFD_OVERWRITE_PROMPT)) << "the form asks about the file it really writes";

  int result = wxID_CANCEL;
  // The runner takes the place of the modal dialog, which would block the test. It holds `result`
  // by reference, so changing the variable between clicks changes the answer.
  m_page->Form().SetSaveDialogRunner([&](wxFileDialog& d) {
    SetDialogPath(d, g_home + "/my report");
    return result;
  });
  ClickAt(879 + 70, 507 + 16);
  EXPECT_EQ(m_context->CountRaised(EVT_MS_REPORT_SAVE), 0);
  result = wxID_OK;
  ClickAt(879 + 70, 507 + 16);
  EXPECT_EQ(m_context->CountRaised(EVT_MS_REPORT_SAVE), 1) << "no check of the form before saving";
  EXPECT_TRUE(m_context->questions.empty()) << "nothing to replace";
  const ReportRequest request = m_page->ReportForm(false);
  EXPECT_FALSE(request.m_send);
  // The path was given without an extension; the form has to add ".txt" to it.
  EXPECT_EQ(request.m_savePath, g_home + "/my report.txt");
}

// "notes" typed where "notes.txt" exists: the question names the file that
// would be replaced; "no" saves nothing, "yes" saves over it.
TEST_F(DtcPageTest, SavingOverAnExistingFileAsksFirst) {
  const std::string existing = g_home + "/notes.txt";
  // The temporary stream is closed at the end of this statement, so the file is on disk before the
  // first click.
  std::ofstream(existing) << "mine";
  std::string typed = g_home + "/notes";
  int shown = 0;
  m_page->Form().SetSaveDialogRunner([&](wxFileDialog& d) {
    ++shown;
    SetDialogPath(d, typed);
    return static_cast<int>(wxID_OK);
  });
  // The fake context records a question as its title, a bar and its text. The name in it is
  // "notes.txt", although "notes" was typed.
  const wxString question = "Save report|A file of this name exists already:\nnotes.txt\nWould you like to replace it?";

  m_context->answerYes = false;
  ClickAt(879 + 70, 507 + 16);
  EXPECT_EQ(m_context->questions, (std::vector<wxString>{question}));
  EXPECT_EQ(shown, 1) << "the dialog is not shown again";
  EXPECT_EQ(m_context->CountRaised(EVT_MS_REPORT_SAVE), 0);

  m_context->answerYes = true;
  ClickAt(879 + 70, 507 + 16);
  EXPECT_EQ(m_context->questions.size(), 2u);
  EXPECT_EQ(m_context->CountRaised(EVT_MS_REPORT_SAVE), 1);
  EXPECT_EQ(m_page->ReportForm(false).m_savePath, existing);

  // The name as typed, with its extension: asked about once, by the form.
  typed = existing;
  // The runner sees the new `typed` through its reference. The form must not add a second ".txt",
  // and the two counts go up by exactly one each.
  ClickAt(879 + 70, 507 + 16);
  EXPECT_EQ(m_context->questions.size(), 3u);
  EXPECT_EQ(m_context->questions.back(), question);
  EXPECT_EQ(m_context->CountRaised(EVT_MS_REPORT_SAVE), 2);
  // g_home is shared by the tests of this program, so the file is removed here.
  std::filesystem::remove(existing);
}

TEST_F(DtcPageTest, ThePageTakesItsWindowsAlongWhenItGoesFirst) {
  // A weak reference turns null when its window is destroyed, which makes it possible to ask about
  // windows that no longer exist. TearDown later resets an empty pointer, which does nothing.
  wxWeakRef<wxWindow> panel = m_page->Panel();
  wxWeakRef<wxFileDialog> dialog = m_page->Form().SaveDialog();
  m_page.reset();
  Settle();
  EXPECT_FALSE(panel);
  EXPECT_FALSE(dialog);
}

// A language folder of its own: a short explanation list and a code without
// its reason file.
class DtcTextsTest : public DtcPageTest {
 protected:
  void SetUp() override {
    const std::string root = g_home + "/lang";
    std::filesystem::create_directories(root + "/resources/texts/en");
    // The folder is reused by later tests of this fixture, and creating a link that exists already
    // would throw. remove() takes away the link itself, not the pictures it points to.
    std::filesystem::remove(root + "/resources/images");
    std::filesystem::create_directory_symlink(std::string(VOLTRANE_BINARY_DIR) + "/resources/images",
                                              root + "/resources/images");
    const auto write = [&](const std::string& name, const std::string& text) {
      std::ofstream(root + "/resources/texts/en/" + name) << text;
    };
    write("DTC_V2_EXP_ALL.txt", "Low battery\\nlevel one\n\nSecond\n");
    write("DTC_V2_UVP1_REASON.txt", "Reason of UVP1 \xC2\xB0\n");
    write("DTC_V2_UVP1_TODO.txt", "What to do\nabout UVP1\n");
    write("DTC_V2_E01_TODO.txt", "E01 remedy\n");
    // This has to come before the base SetUp, which gives the context a reference to *m_resources.
    m_resources = std::make_unique<LanguageResources>("en", root);
    DtcPageTest::SetUp();
  }
};

TEST_F(DtcTextsTest, MissingFilesEmptyTheirBoxesAndShortListsEndSafely) {
  EXPECT_EQ(m_page->ShortText(), "Low battery\nlevel one");
  EXPECT_EQ(m_page->ReasonText().ToStdString(wxConvUTF8), "Reason of UVP1 \xC2\xB0");
  EXPECT_EQ(m_page->RemedyText(), "What to do\nabout UVP1");

  // The texts of UVP1 are on show at this point, so a page that skipped missing files would leave
  // them standing under UVP2.
  ClickAt(LampCentre(1).x, LampCentre(1).y);  // UVP2: an empty line of the list, no files
  EXPECT_EQ(m_page->CodeText(), "UVP2");
  EXPECT_EQ(m_page->ShortText(), "");
  EXPECT_EQ(m_page->ReasonText(), "") << "not UVP1's reason";
  EXPECT_EQ(m_page->RemedyText(), "");

  ClickAt(LampCentre(2).x, LampCentre(2).y);  // OCP1: the list's last entry
  EXPECT_EQ(m_page->ShortText(), "Second");
  // Code 6 asks for the seventh line of a list of three. The explanation has to be empty, while
  // the remedy, which has its own file, still appears.
  ClickAt(LampCentre(6).x, LampCentre(6).y);  // E01: past the list's end
  EXPECT_EQ(m_page->ShortText(), "");
  EXPECT_EQ(m_page->RemedyText(), "E01 remedy");
  ClickAt(LampCentre(kDtcNt1 + 2).x, LampCentre(kDtcNt1 + 2).y);  // NT3
  EXPECT_EQ(m_page->CodeText(), "NT3");
  EXPECT_EQ(m_page->ShortText(), "");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a string literal.
  char pattern[] = "/tmp/voltrane-diagnostics-XXXXXX";
  // The folder also becomes HOME and the configuration folder before the toolkit starts, which
  // keeps the user's own settings out of the tests and the tests out of them.
  g_home = ::mkdtemp(pattern);
  ::setenv("HOME", g_home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
  ::setenv("GDK_SCALE", "1", 1);
  voltrane::SetTraceEnabled(false);
  const int result = voltrane::testing::RunGuiTests(argv[0], [] {
    // Turns a failed toolkit assertion into a test failure with its place and condition, where the
    // default handler could open a dialog and hold up the run.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << "toolkit assertion " << cond << " " << msg << " in " << func << " at " << file << ":"
                    << line;
    });
    return true;
  });
  // Runs after the tests are over. Their result was stored before, so the exit status still comes
  // from them.
  std::filesystem::remove_all(g_home);
  return result;
}
