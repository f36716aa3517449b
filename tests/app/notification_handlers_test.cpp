// The worker's notifications applied to real controls in a shown window:
// each record reaches the control registered under its name, an unknown or
// vanished name is dropped, and the error box opens, closes and aborts.
#include "app/notification_handlers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "app/notification_event.h"
#include "controls/base_image_panel.h"
#include "controls/btmp_button.h"
#include "controls/dialog_error.h"
#include "controls/image_set.h"
#include "controls/my_transparent_static_text.h"
#include "controls/progress_bar.h"
#include "controls/toggle_btmp_button.h"
#include "core/language_resources.h"
#include "platform/trace.h"
#include "tests/support/gui_test_main.h"
#include "worker/worker_notifier.h"

namespace {

using voltrane::UiPicture;
using voltrane::UiTarget;
using voltrane::testing::ModalSteps;
using voltrane::testing::PumpUntil;

// Sends records through the whole path from worker to window: WorkerNotifier queues them,
// FrameNotificationSink passes them to the frame, and the dispatcher calls NotificationHandlers,
// which find the control in the UiTargetRegistry. Queueing changes nothing on screen by itself, so
// the tests pump the event loop until the effect shows. Where nothing should happen, they queue a
// last label and wait for that. Messages sent back to the worker are recorded by kind in m_posted.
std::string g_root;

// Writes a PNG of one plain colour and returns its full path. The red level identifies the picture
// when a test reads a pixel back. The folder matches the language and root given to
// LanguageResources, so the same relative name works in QueueImage.
std::string Picture(const std::string& relative, int width, int height, unsigned char red) {
  const std::filesystem::path path = std::filesystem::path(g_root) / "resources/images/en" / relative;
  std::filesystem::create_directories(path.parent_path());
  wxImage image(width, height);
  image.SetRGB(wxRect(0, 0, width, height), red, 0, 0);
  image.SaveFile(path.string(), wxBITMAP_TYPE_PNG);
  return path.string();
}

class NotificationHandlersTest : public ::testing::Test {
 protected:
  // Builds the path first, then the controls, then registers them. A few names are left out on
  // purpose, such as PadrixStatusLabel and the UsbOff picture, for the test of dropped records.
  void SetUp() override {
    m_resources = std::make_unique<voltrane::LanguageResources>("en", g_root);
    m_frame = new wxFrame(nullptr, wxID_ANY, "handlers", wxPoint(0, 0), wxSize(500, 300), wxBORDER_NONE);
    m_dispatcher.Attach(*m_frame);
    m_sink = std::make_unique<FrameNotificationSink>(*m_frame);
    m_worker = std::make_unique<voltrane::WorkerNotifier>(*m_sink);
    m_targets = &m_registry;
    NotificationHandlers::Attach(m_dispatcher, *m_resources, m_registry,
                                 [this](voltrane::WorkerMessage m) { m_posted.push_back(m.kind); });
    // Its pictures, b/push_n.png and b/push_off.png, are written by the start-up callback in main.
    m_push = std::make_unique<ImageSet>(m_resources.get(), "b", "push");
    m_usbOn = std::make_unique<wxBitmap>(16, 16);

    m_status = new MyTransparentStaticText(m_frame, wxID_ANY, "start", *wxWHITE, wxPoint(5, 5));
    m_button = new BtmpButton(m_frame, wxID_ANY, m_push.get(), true, wxPoint(5, 40), wxSize(20, 12));
    m_toggle = new ToggleBtmpButton(m_frame, wxID_ANY, m_push.get(), false, 1, wxPoint(40, 40), wxSize(20, 12));
    // The pictures are 100 pixels wide, so a percentage equals the fill width in pixels.
    const wxString bar[3] = {Picture("bar/off.png", 100, 8, 10), Picture("bar/on.png", 100, 8, 20),
                             Picture("bar/fill.png", 100, 8, 30)};
    m_bar = new ProgressBar(m_frame, wxID_ANY, bar, wxPoint(5, 70), wxSize(100, 8), 0);
    // Both panels start with no picture, so a null GetImage() later means that nothing was
    // applied.
    m_usb = new BaseImagePanel(m_frame, wxID_ANY, nullptr, wxPoint(5, 100), wxSize(16, 16), 0);
    m_padrix = new BaseImagePanel(m_frame, wxID_ANY, nullptr, wxPoint(40, 100), wxSize(24, 12), 0);
    m_deviceText = new MyTransparentStaticText(m_frame, wxID_ANY, "unit", *wxWHITE, wxPoint(5, 130));
    m_box = new DialogError(m_frame, wxID_ANY, m_resources.get(), wxDefaultPosition, wxSize(341, 163), 0);

    m_targets->Register(UiTarget::StatusText, m_status);
    m_targets->Register(UiTarget::BtnVltCheckUpdates, m_button);
    m_targets->Register(UiTarget::TabSettings, m_toggle);
    m_targets->Register(UiTarget::VltProgressBar, m_bar);
    m_targets->Register(UiTarget::UsbPicture, m_usb);
    m_targets->Register(UiTarget::PadrixPicture, m_padrix);
    m_targets->Register(UiTarget::DeviceStatusText, m_deviceText);
    // The registry gets a plain pointer and the fixture keeps the bitmap. The picture test
    // compares addresses, so it expects this very object and not a copy.
    m_targets->Register(UiPicture::UsbOn, m_usbOn.get());
    m_targets->RegisterErrorBox(m_box);
    m_frame->Show();
  }
  // The frame is deleted from the event loop, so the loop runs until it is gone. Its controls use
  // bitmaps and resources that the fixture frees right after this.
  void TearDown() override {
    m_frame->Destroy();
    PumpUntil([] { return wxTopLevelWindows.empty(); });
  }

  std::unique_ptr<voltrane::LanguageResources> m_resources;
  wxFrame* m_frame = nullptr;
  NotificationDispatcher m_dispatcher;
  std::unique_ptr<FrameNotificationSink> m_sink;
  std::unique_ptr<voltrane::WorkerNotifier> m_worker;
  UiTargetRegistry m_registry;
  UiTargetRegistry* m_targets = nullptr;
  std::vector<int> m_posted;
  std::unique_ptr<ImageSet> m_push;
  std::unique_ptr<wxBitmap> m_usbOn;
  // The frame owns the controls and deletes them with itself. m_deviceText may be gone earlier, as
  // one test destroys it.
  MyTransparentStaticText* m_status = nullptr;
  BtmpButton* m_button = nullptr;
  ToggleBtmpButton* m_toggle = nullptr;
  ProgressBar* m_bar = nullptr;
  BaseImagePanel* m_usb = nullptr;
  BaseImagePanel* m_padrix = nullptr;
  MyTransparentStaticText* m_deviceText = nullptr;
  DialogError* m_box = nullptr;
};

TEST_F(NotificationHandlersTest, EachRecordReachesTheControlRegisteredUnderItsName) {
  const voltrane::Rgb orange{255, 129, 0, 255};
  const voltrane::Rgb yellow{255, 212, 0, 255};
  Picture("pics/padrix_on.png", 24, 12, 200);
  // The cases run in order on the same controls and some build on the one before: the colour case
  // expects the label of the first, and the idle case empties the bar that was filled to 40.
  struct Case {
    const char* what;
    std::function<void(voltrane::WorkerNotifier&)> queue;
    std::function<bool()> applied;
  };
  const std::vector<Case> cases = {
      {"label and colour, taken literally",
       [&](auto& w) { w.QueueLabelAndColour(UiTarget::StatusText, "Saved & checked", orange); },
       [&] {
         // Toolkit labels treat an ampersand as a shortcut mark, so a text that contains one shows
         // whether it was set literally.
         return m_status->GetLabelText() == "Saved & checked" &&
                m_status->GetForegroundColour() == wxColour(255, 129, 0);
       }},
      {"colour keeps the label", [&](auto& w) { w.QueueColour(UiTarget::StatusText, yellow); },
       [&] {
         return m_status->GetLabelText() == "Saved & checked" &&
                m_status->GetForegroundColour() == wxColour(255, 212, 0);
       }},
      {"button off", [&](auto& w) { w.QueueButtonState(UiTarget::BtnVltCheckUpdates, false); },
       [&] { return !m_button->GetActive() && m_button->ShownPicture() == m_push->Get(voltrane::E_ImageState_Off); }},
      {"toggle on", [&](auto& w) { w.QueueToggleState(UiTarget::TabSettings, true); },
       [&] { return m_toggle->GetActive(); }},
      {"bar active at 40 %",
       [&](auto& w) {
         // Two records for one case: the bar is made active first and then given its value, and
         // both have to arrive in that order.
         w.QueueProgressBar(UiTarget::VltProgressBar, true);
         w.QueueProgressPercent(UiTarget::VltProgressBar, 40);
       },
       [&] { return m_bar->FillWidth() == 40; }},
      {"idle empties the bar", [&](auto& w) { w.QueueProgressBar(UiTarget::VltProgressBar, false); },
       [&] { return m_bar->FillWidth() == 0; }},
      {"prepared picture", [&](auto& w) { w.QueueControlValue(UiTarget::UsbPicture, UiPicture::UsbOn); },
       [&] { return m_usb->GetImage() == m_usbOn.get(); }},
      {"picture file", [&](auto& w) { w.QueueImage(UiTarget::PadrixPicture, "pics/padrix_on.png"); },
       [&] {
         // PNG is lossless, so the red level of 200 comes back exactly and proves that the file
         // itself was loaded, not just a picture of the right size.
         const wxBitmap* shown = m_padrix->GetImage();
         return shown && shown->IsOk() && shown->GetSize() == wxSize(24, 12) &&
                shown->ConvertToImage().GetRed(3, 3) == 200;
       }},
      {"a missing picture file blanks the panel",
       [&](auto& w) { w.QueueImage(UiTarget::PadrixPicture, "pics/none.png"); },
       [&] { return m_padrix->GetImage() && !m_padrix->GetImage()->IsOk(); }},
      {"hide", [&](auto& w) { w.QueueShow(UiTarget::DeviceStatusText, false); },
       [&] { return !m_deviceText->IsShown(); }},
      {"error line", [&](auto& w) { w.QueueErrorText("Device is not connected."); },
       [&] { return m_box->GetErrorMessage() == "Device is not connected."; }},
  };
  for (const Case& c : cases) {
    c.queue(*m_worker);
    // A check that does not stop the test, so one failing record still lets the later ones run and
    // be named.
    EXPECT_TRUE(PumpUntil(c.applied)) << c.what;
  }
  EXPECT_TRUE(m_posted.empty());
}

TEST_F(NotificationHandlersTest, UnknownVanishedOrMismatchedTargetsAreDropped) {
  // A child control is deleted at once, unlike a frame, so its registration points to a vanished
  // window before the records below are handled.
  m_deviceText->Destroy();
  m_worker->QueueLabelAndColour(UiTarget::PadrixStatusLabel, "nobody", {1, 2, 3, 255});  // never registered
  m_worker->QueueLabelAndColour(UiTarget::DeviceStatusText, "gone", {1, 2, 3, 255});     // destroyed
  m_worker->QueueProgressPercent(UiTarget::StatusText, 50);                              // not a bar
  m_worker->QueueButtonState(UiTarget::TabSettings, true);                              // a toggle, not a button
  m_worker->QueueControlValue(UiTarget::UsbPicture, UiPicture::UsbOff);                  // picture not registered
  m_worker->QueueLabelAndColour(UiTarget::StatusText, "after", {1, 2, 3, 255});
  // Records are handled in the order they were queued, so once this label shows, the five before
  // it have been dealt with.
  ASSERT_TRUE(PumpUntil([&] { return m_status->GetLabelText() == "after"; }));
  // The toggle was created off and the record asked for on, so an applied record would show here.
  EXPECT_FALSE(m_toggle->GetActive());
  EXPECT_EQ(m_usb->GetImage(), nullptr);
}

// An outcome that comes again is a new outcome and is shown (and traced)
// again; a progress text the worker repeats while it works is not.
TEST_F(NotificationHandlersTest, TheStatusLineShowsARepeatedOutcomeAgain) {
  const bool traced = voltrane::TraceEnabled();
  voltrane::SetTraceEnabled(true);
  const voltrane::Rgb yellow{255, 212, 0, 255};
  ::testing::internal::CaptureStdout();
  for (const char* text : {"Regional Lock state changed successfully.", "Regional Lock state changed successfully.",
                           "Uploading... (Estimated time: ~5s)", "Uploading... (Estimated time: ~5s)", "end"})
    m_worker->QueueLabelAndColour(UiTarget::StatusText, text, yellow);
  // Kept in a variable instead of asserted here: a fatal failure would leave the test with stdout
  // still captured and tracing still switched on.
  const bool ended = PumpUntil([&] { return m_status->GetLabelText() == "end"; });
  const std::string trace = ::testing::internal::GetCapturedStdout();
  voltrane::SetTraceEnabled(traced);
  ASSERT_TRUE(ended);
  // Counts the places where the line occurs, moving the search on by one character after each hit.
  // The newline in the searched text keeps a longer line from matching.
  const auto count = [&trace](const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = trace.find(line); at != std::string::npos; at = trace.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("status line: Regional Lock state changed successfully.\n"), 2u) << trace;
  EXPECT_EQ(count("status line: Uploading... (Estimated time: ~5s)\n"), 1u) << trace;
}

TEST_F(NotificationHandlersTest, TheWorkerClosesTheErrorBoxWithoutAnAbort) {
  bool wasModal = false;
  m_worker->QueueErrorText("Device is not connected.");
  m_worker->QueueErrorDialog(true);
  m_worker->QueueErrorDialog(true);  // already up: no second box
  // Queued records wait for the event loop, so the driver is in place before the box opens. Its
  // step runs inside the modal loop, and the close queued there has to be handled by that same
  // loop.
  const ModalSteps driver(m_box, {[&] {
                            wasModal = m_box->IsModal() && m_box->IsShownActive();
                            m_worker->QueueErrorDialog(false);
                          }});
  // Both conditions are needed: the box is also hidden before it first opens, so wasModal tells
  // that state from the closed one.
  ASSERT_TRUE(PumpUntil([&] { return wasModal && !m_box->IsShown(); }));
  EXPECT_FALSE(m_box->IsShownActive());
  m_worker->QueueErrorDialog(false);  // not up: nothing
  m_worker->QueueLabelAndColour(UiTarget::StatusText, "done", {1, 2, 3, 255});
  ASSERT_TRUE(PumpUntil([&] { return m_status->GetLabelText() == "done"; }));
  // Closing from the worker's side must not be taken for the user's abort, which the next test
  // expects as exactly one message.
  EXPECT_TRUE(m_posted.empty());
}

TEST_F(NotificationHandlersTest, TheUserEndingTheErrorBoxAbortsTheOperation) {
  bool wasModal = false;
  m_worker->QueueErrorDialog(true);
  const ModalSteps driver(m_box, {[&] {
                            wasModal = m_box->IsModal();
                            m_box->Close();  // as Abort and X do: the box ends with 16
                          }});
  ASSERT_TRUE(PumpUntil([&] { return !m_posted.empty(); }));
  EXPECT_TRUE(wasModal);
  // Compares the whole list, so a second abort or another message posted by then would fail too.
  EXPECT_EQ(m_posted, std::vector<int>{voltrane::E_WorkerMessage_AbortOperation});
  EXPECT_FALSE(m_box->IsShownActive());
}

// What the worker hands over as a batch (a sensor poll's views) is one
// queued event: handling that one event applies every record, in order.
TEST_F(NotificationHandlersTest, ABatchIsOneEventThatAppliesItsRecordsInOrder) {
  const voltrane::Rgb yellow{255, 212, 0, 255};
  wxEvtHandler& frame = *m_frame;  // a window hides its queue of events; its handler has it
  // Clears what SetUp may have left in the queue, so that the single steps below meet the test's
  // own records.
  wxTheApp->ProcessPendingEvents();
  m_worker->QueueLabelAndColour(UiTarget::StatusText, "one", yellow);
  m_worker->QueueLabelAndColour(UiTarget::StatusText, "two", yellow);
  // A handler's ProcessPendingEvents takes one event per call, whereas the application's version
  // runs until the queues are empty. That difference is what lets the test count events.
  frame.ProcessPendingEvents();
  EXPECT_EQ(m_status->GetLabelText(), "one") << "unbatched, each record is an event of its own";
  wxTheApp->ProcessPendingEvents();
  ASSERT_EQ(m_status->GetLabelText(), "two");

  {
    // The batch is handed over when this object goes out of scope, so the inner braces decide when
    // the event is queued.
    const voltrane::WorkerNotifier::Batch batch(*m_worker);
    m_worker->QueueLabelAndColour(UiTarget::StatusText, "first", yellow);
    m_worker->QueueButtonState(UiTarget::BtnVltCheckUpdates, false);
    m_worker->QueueLabelAndColour(UiTarget::StatusText, "last", yellow);
  }
  EXPECT_EQ(m_status->GetLabelText(), "two") << "queued, not applied on the worker's side";
  frame.ProcessPendingEvents();
  // One call has now applied all three records: the label went through "first" to "last", and the
  // button record between them took effect as well.
  EXPECT_EQ(m_status->GetLabelText(), "last");
  EXPECT_FALSE(m_button->GetActive());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char pattern[] = "/tmp/voltrane-handlers-XXXXXX";
  g_root = ::mkdtemp(pattern);
  // The pictures and texts are written in this callback because SetUp loads them for each test
  // from g_root. The text stream is flushed when the callback returns.
  const int result = voltrane::testing::RunGuiTests(argv[0], [] {
    for (const char* state : {"_n", "_off"}) Picture(std::string("b/push") + state + ".png", 20, 12, 50);
    std::filesystem::create_directories(g_root + "/resources/texts/en");
    std::ofstream texts(g_root + "/resources/texts/en/texts.txt");
    for (int i = 0; i < 20; ++i) texts << "text " << i << "\n";
    return true;
  });
  std::filesystem::remove_all(g_root);
  return result;
}
