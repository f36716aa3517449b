// The main frame's request handlers, in-process on the test's X server: an
// interface event raised by the main screen climbs to the frame and posts
// exactly one request of its kind with the data the screen showed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "app/request_posting.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/request_source.h"
#include "tests/support/gui_test_main.h"
#include "worker/settings_values.h"
#include "worker/update_requests.h"

namespace {

using namespace voltrane;

// Answers with fixed values that differ from member to member, so a handler that reads the wrong
// one posts data ExpectData rejects. Only the counter can be changed by a test.
class FakeSource : public RequestSource {
 public:
  // Gives 0, 3, 6, 9, 12, -1, 18 and so on: no two indexes share a value, so swapped or shifted
  // settings show. ExpectData repeats this formula; change both together.
  int GetSettingValue(int index) const override { return index == 5 ? -1 : index * 3; }
  wxString DeviceFirmwarePath() const override { return "/fw/zirel.bin"; }
  wxString AdapterFirmwarePath() const override { return "/fw/padrix.bin"; }
  UpdateEntry DeviceUpdateEntry() const override { return Entry("KRV", 2.5); }
  UpdateEntry AdapterUpdateEntry() const override { return Entry("PADRIX", 1.25); }
  UpdateEntry VltUpdateEntry() const override { return Entry("VLT", 3.0); }
  int GetSelectedCounter() const override { return m_counter; }
  // Returns the opposite of the asked m_send and fills the save path in both cases. A handler that
  // passed the form on untouched would therefore fail the send flag check, and for a send the
  // empty path check too.
  ReportRequest ReportForm(bool send) const override {
    ReportRequest request;
    request.m_send = !send;  // the handler decides
    request.m_name = "Ann";
    request.m_note = "jams";
    request.m_savePath = "/tmp/report.txt";
    return request;
  }
  // Keeps the last text alone, which is enough to tell whether a handler spoke to the user.
  void SetStatusText(const wxString& text) override { m_status = text; }

  // Static, so that ExpectData can build the expected entry without a source. The kind goes into
  // the file name and the checksum text, as in "KRV_file" and "KRV_md5", which ties these fields
  // to the entry they came from.
  static UpdateEntry Entry(const std::string& kind, double version) {
    UpdateEntry entry;
    entry.m_version = version;
    entry.m_kind = kind;
    entry.m_target = "IGNORE";
    entry.m_channel = "STABLE";
    entry.m_fileName = kind + "_file";
    entry.m_md5 = kind + "_md5";
    entry.m_extra = "x";
    entry.m_matches = true;
    return entry;
  }

  // The position of the chosen counter: the table expects BB1 for 0, BB2 for 1 and the total for
  // 2, while -1 means that none is chosen.
  int m_counter = 0;
  wxString m_status;
};

// What a case expects of the one posted request's data block.
enum class Data { None, Settings, DeviceFile, AdapterFile, DeviceEntry, AdapterEntry, Installer, ReportSend, ReportSave, Shown, Hidden };

// One row of the table: the event to raise, the state of the source at that moment, and the
// message that must come out.
struct Case {
  // Held by address and read when the row is raised.
  const wxEventType* type;
  // Names the step of a calibration event; empty for the other events.
  const char* text;
  // The selector type for "step_select_type" (0 is AK, 1 is G36) and the shown flag for the
  // sensors page; 0 elsewhere.
  int number;
  // Copied into the source before the event is raised, since a counter reset carries no counter of
  // its own.
  int counter;
  std::optional<E_WorkerMessage> kind;  // empty: nothing is posted
  Data data;
};

// Connects the handlers to a bare frame and panel, with no real main screen. The two callbacks
// capture the fixture, so it must outlive any event the frame still handles.
class RequestPostingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "frame");
    // A fresh id, because Connect ties the handlers to the window's id and a second panel in the
    // same frame must be told apart from this one.
    m_screen = new wxPanel(m_frame, wxWindow::NewControlId());
    // The source is asked for through a callback that looks at m_withSource when called, so a test
    // can take the source away after the handlers are connected.
    RequestPosting::Connect(
        *m_frame, m_screen->GetId(), [this](WorkerMessage message) { m_posted.push_back(std::move(message)); },
        [this]() -> RequestSource* { return m_withSource ? &m_source : nullptr; });
  }
  // The panel goes with its parent frame, so it is not deleted on its own.
  void TearDown() override { m_frame->Destroy(); }

  wxFrame* m_frame = nullptr;
  wxPanel* m_screen = nullptr;
  FakeSource m_source;
  // False makes the source callback return null, as when there is no screen to read from.
  bool m_withSource = true;
  // Messages in the order they were posted, moved in so that their data blocks stay readable after
  // the handler returns.
  std::vector<WorkerMessage> m_posted;
};

// Checks the type of the data block as well as its content: a null result from DataAs fails the
// case. The ASSERT lines need a void function and leave just this one, so the calling test goes on
// to its next row.
void ExpectData(const WorkerMessage& message, Data data) {
  switch (data) {
    // No data means a null block, not an empty or default value.
    case Data::None: EXPECT_EQ(message.data, nullptr); break;
    case Data::Settings: {
      const SettingsValues* values = message.DataAs<SettingsValues>();
      ASSERT_NE(values, nullptr);
      // Goes by kSettingCount, so a newly added setting is checked too. The index is cast to int
      // because an unsigned product would turn the -1 of setting 5 into a huge positive number.
      for (std::size_t i = 0; i < kSettingCount; ++i)
        EXPECT_EQ((*values)[i], i == 5 ? -1 : static_cast<int>(i) * 3) << "setting " << i;
      break;
    }
    case Data::DeviceFile:
    case Data::AdapterFile: {
      const ManualFirmwareFile* file = message.DataAs<ManualFirmwareFile>();
      ASSERT_NE(file, nullptr);
      // Both manual updates carry the same type, so the path is what proves that the right one of
      // the two files was read.
      EXPECT_EQ(file->path, data == Data::DeviceFile ? "/fw/zirel.bin" : "/fw/padrix.bin");
      break;
    }
    case Data::DeviceEntry:
    case Data::AdapterEntry: {
      const UpdateEntry* entry = message.DataAs<UpdateEntry>();
      ASSERT_NE(entry, nullptr);
      // Compares whole entries, so a handler that copied just some of the compared fields would
      // fail.
      EXPECT_EQ(*entry, data == Data::DeviceEntry ? FakeSource::Entry("KRV", 2.5) : FakeSource::Entry("PADRIX", 1.25));
      break;
    }
    case Data::Installer: {
      const InstallerRequest* installer = message.DataAs<InstallerRequest>();
      ASSERT_NE(installer, nullptr);
      // The request is a smaller type than the entry it is made from: the file name and checksum
      // must come from the VLT entry, not from the device's or the adapter's.
      EXPECT_EQ(installer->m_fileName, "VLT_file");
      EXPECT_EQ(installer->m_md5, "VLT_md5");
      break;
    }
    case Data::Shown:
    case Data::Hidden: {
      const bool* shown = message.DataAs<bool>();
      ASSERT_NE(shown, nullptr);
      // The event's number has become a bool: 1 is expected as true and 0 as false.
      EXPECT_EQ(*shown, data == Data::Shown);
      break;
    }
    case Data::ReportSend:
    case Data::ReportSave: {
      const ReportRequest* report = message.DataAs<ReportRequest>();
      ASSERT_NE(report, nullptr);
      // The source answered with the reverse, so a match proves that the handler set the flag
      // itself.
      EXPECT_EQ(report->m_send, data == Data::ReportSend);
      EXPECT_EQ(report->m_name, "Ann");
      EXPECT_EQ(report->m_note, "jams");
      // A path belongs to a saved report. The source gives one for a send as well, so the handler
      // has to empty it there.
      EXPECT_EQ(report->m_savePath, data == Data::ReportSend ? "" : "/tmp/report.txt");
      break;
    }
  }
}

// Runs through the whole table with one frame and one connection, so it also shows that no event
// leaves something behind that disturbs the next.
TEST_F(RequestPostingTest, EachInterfaceEventPostsItsOneRequest) {
  // The rows without a kind are steps the handler must ignore: "step_3" is known to the selector
  // but not to the trigger, "step_5" to neither, and selector type 2 lies past the two known
  // types.
  const Case cases[] = {
      {&EVT_MS_READ_SETTINGS, "", 0, 0, E_WorkerMessage_ReadConfig, Data::None},
      {&EVT_MS_SAVE_SETTINGS, "", 0, 0, E_WorkerMessage_SaveConfigAll, Data::Settings},
      {&EVT_MS_SENSOR_SETTINGS, "", 0, 0, E_WorkerMessage_SaveConfigSensors, Data::Settings},
      {&EVT_MS_AUTOSAVE_ON, "", 0, 0, E_WorkerMessage_RefreshSettingsView, Data::None},
      {&EVT_MS_FACTORY_SETTINGS, "", 0, 0, E_WorkerMessage_RestoreFactorySettings, Data::None},
      {&EVT_MS_DEFAULT_SETTINGS, "", 0, 0, E_WorkerMessage_LoadDefaultSettings, Data::None},
      {&EVT_MS_OPTIMAL_SETTINGS, "", 0, 0, E_WorkerMessage_V2_LoadOptimalSettings, Data::None},
      {&EVT_MS_OPTIMAL_SETTINGS_V3, "", 0, 0, E_WorkerMessage_V3_LoadOptimalSettings, Data::None},
      {&EVT_MS_REGIONAL_LOCK, "", 0, 0, E_WorkerMessage_RegionalLockSwitch, Data::None},
      {&EVT_MS_CLEAR_DTC, "", 0, 0, E_WorkerMessage_ClearDTC, Data::None},
      {&EVT_MS_DEVICE_MANUAL_UPDATE, "", 0, 0, E_WorkerMessage_Device_Update_ManualStart, Data::DeviceFile},
      {&EVT_MS_ADAPTER_MANUAL_UPDATE, "", 0, 0, E_WorkerMessage_Padrix_Update_ManualStart, Data::AdapterFile},
      {&EVT_MS_CALIBRATION_START, "", 0, 0, E_WorkerMessage_CalibStart, Data::None},
      {&EVT_MS_CALIB_SAFE, "", 0, 0, E_WorkerMessage_CalibSafe, Data::None},
      {&EVT_MS_CALIB_AUTO, "", 0, 0, E_WorkerMessage_CalibAuto, Data::None},
      {&EVT_MS_CALIB_SAVE, "", 0, 0, E_WorkerMessage_CalibSave, Data::None},
      {&EVT_MS_TRIGGER_CALIBRATION, "step_show_frame", 0, 0, E_WorkerMessage_V3_TrigCalibShow, Data::None},
      {&EVT_MS_TRIGGER_CALIBRATION, "step_1", 0, 0, E_WorkerMessage_V3_TrigCalibStep1, Data::None},
      {&EVT_MS_TRIGGER_CALIBRATION, "step_2", 0, 0, E_WorkerMessage_V3_TrigCalibStep2, Data::None},
      {&EVT_MS_TRIGGER_CALIBRATION, "step_save", 0, 0, E_WorkerMessage_V3_TrigCalibStepSave, Data::None},
      {&EVT_MS_TRIGGER_CALIBRATION, "step_3", 0, 0, std::nullopt, Data::None},
      {&EVT_MS_SELECTOR_CALIBRATION, "step_show_frame", 0, 0, E_WorkerMessage_V3_SelCalibShow, Data::None},
      {&EVT_MS_SELECTOR_CALIBRATION, "step_select_type", 0, 0, E_WorkerMessage_V3_SelCalibTypeAK, Data::None},
      {&EVT_MS_SELECTOR_CALIBRATION, "step_select_type", 1, 0, E_WorkerMessage_V3_SelCalibTypeG36, Data::None},
      {&EVT_MS_SELECTOR_CALIBRATION, "step_select_type", 2, 0, std::nullopt, Data::None},
      {&EVT_MS_SELECTOR_CALIBRATION, "step_1", 0, 0, E_WorkerMessage_V3_SelCalibStep1, Data::None},
      {&EVT_MS_SELECTOR_CALIBRATION, "step_2", 0, 0, E_WorkerMessage_V3_SelCalibStep2, Data::None},
      {&EVT_MS_SELECTOR_CALIBRATION, "step_3", 0, 0, E_WorkerMessage_V3_SelCalibStep3, Data::None},
      {&EVT_MS_SELECTOR_CALIBRATION, "step_4", 0, 0, E_WorkerMessage_V3_SelCalibStep4, Data::None},
      {&EVT_MS_SELECTOR_CALIBRATION, "step_save", 0, 0, E_WorkerMessage_V3_SelCalibStepSave, Data::None},
      {&EVT_MS_SELECTOR_CALIBRATION, "step_cancel", 0, 0, E_WorkerMessage_V3_SelCalibCancel, Data::None},
      {&EVT_MS_SELECTOR_CALIBRATION, "step_5", 0, 0, std::nullopt, Data::None},
      {&EVT_MS_SENSORS_PAGE, "", 1, 0, E_WorkerMessage_SensorsPageShown, Data::Shown},
      {&EVT_MS_SENSORS_PAGE, "", 0, 0, E_WorkerMessage_SensorsPageShown, Data::Hidden},
      {&EVT_MS_DEVICE_VERSION, "", 0, 0, E_WorkerMessage_SetDeviceUpdateEntry, Data::DeviceEntry},
      {&EVT_MS_ADAPTER_VERSION, "", 0, 0, E_WorkerMessage_SetPadrixUpdateEntry, Data::AdapterEntry},
      {&EVT_MS_VLT_DOWNLOAD, "", 0, 0, E_WorkerMessage_Vlt_DownloadStart, Data::Installer},
      {&EVT_MS_DEVICE_DOWNLOAD, "", 0, 0, E_WorkerMessage_Device_Update_DownloadStart, Data::None},
      {&EVT_MS_ADAPTER_DOWNLOAD, "", 0, 0, E_WorkerMessage_Padrix_Update_DownloadStart, Data::None},
      {&EVT_MS_DEVICE_ABORT_UPDATE, "", 0, 0, E_WorkerMessage_Device_Update_Abort, Data::None},
      {&EVT_MS_ADAPTER_ABORT_UPDATE, "", 0, 0, E_WorkerMessage_Padrix_Update_Abort, Data::None},
      {&EVT_MS_VLT_CHECK_UPDATES, "", 0, 0, E_WorkerMessage_Vlt_CheckUpdates, Data::None},
      {&EVT_MS_ADAPTER_CHECK_UPDATES, "", 0, 0, E_WorkerMessage_Padrix_CheckUpdates, Data::None},
      {&EVT_MS_DEVICE_CHECK_UPDATES, "", 0, 0, E_WorkerMessage_Device_CheckUpdates, Data::None},
      {&EVT_MS_REPORT_SEND, "", 0, 0, E_WorkerMessage_DiagnosticReport, Data::ReportSend},
      {&EVT_MS_REPORT_SAVE, "", 0, 0, E_WorkerMessage_DiagnosticReport, Data::ReportSave},
      {&EVT_MS_RESET_ROF, "", 0, 0, E_WorkerMessage_StatsResetROF, Data::None},
      {&EVT_MS_RESET_SD, "", 0, 0, E_WorkerMessage_StatsResetSD, Data::None},
      {&EVT_MS_RESET_TEMP, "", 0, 0, E_WorkerMessage_StatsResetTemp, Data::None},
      {&EVT_MS_RESET_CURR, "", 0, 0, E_WorkerMessage_StatsResetCurr, Data::None},
      {&EVT_MS_RESET_VOLT, "", 0, 0, E_WorkerMessage_StatsResetVolt, Data::None},
      {&EVT_MS_RESET_COUNTER, "", 0, 0, E_WorkerMessage_StatsResetBB1, Data::None},
      {&EVT_MS_RESET_COUNTER, "", 0, 1, E_WorkerMessage_StatsResetBB2, Data::None},
      {&EVT_MS_RESET_COUNTER, "", 0, 2, E_WorkerMessage_StatsResetTotal, Data::None},
      {&EVT_MS_RESET_ALL_STATISTICS, "", 0, 0, E_WorkerMessage_StatsResetAll, Data::None},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message; -1 stands for a row that expects no message.
    SCOPED_TRACE(::testing::Message() << "kind " << (c.kind ? *c.kind : -1) << " text " << c.text << " int " << c.number);
    // Without this the count below would include the messages of earlier rows.
    m_posted.clear();
    m_source.m_counter = c.counter;
    // No event loop runs between this call and the checks, so the handler must have posted by the
    // time it returns.
    RaiseMainScreenEvent(*m_screen, *c.type, c.text, c.number);
    if (!c.kind) {
      EXPECT_TRUE(m_posted.empty());
      continue;
    }
    // Ends the test on a wrong count, since reading element 0 of an empty vector would be
    // undefined.
    ASSERT_EQ(m_posted.size(), 1u);
    EXPECT_EQ(m_posted[0].kind, *c.kind);
    // Stays 0 even where the event carried a number: selector type 1, for one, is expressed by the
    // kind of message.
    EXPECT_EQ(m_posted[0].parameter, 0);
    ExpectData(m_posted[0], c.data);
  }
  // The status is not reset between rows. Even the ignored steps are expected to pass without a
  // word to the user.
  EXPECT_EQ(m_source.m_status, "");
}

TEST_F(RequestPostingTest, CounterResetWithoutAChosenCounterAsksForOneAndPostsNothing) {
  // Nothing chosen. The event still reaches its handler, which must answer with a status text
  // instead of falling back to some counter.
  m_source.m_counter = -1;
  RaiseMainScreenEvent(*m_screen, EVT_MS_RESET_COUNTER);
  EXPECT_TRUE(m_posted.empty());
  EXPECT_EQ(m_source.m_status, "Select counter.");
}

TEST_F(RequestPostingTest, EventsOfAnotherWindowOrTheFramesOwnActionsPostNothing) {
  // A child of the same frame, so its event climbs to the same handlers and is told apart by the
  // window id alone. Being a local, it is destroyed before TearDown destroys the frame.
  wxPanel other(m_frame, wxWindow::NewControlId());
  RaiseMainScreenEvent(other, EVT_MS_READ_SETTINGS);
  // These come from the connected screen itself, so here it is the event type that must keep them
  // from the worker.
  for (const wxEventType* type : {&EVT_MS_MINIMIZE, &EVT_MS_ACCOUNT, &EVT_MS_VLT_DOWNLOAD_ABORT, &EVT_MS_VLT_INSTALL})
    RaiseMainScreenEvent(*m_screen, *type);
  EXPECT_TRUE(m_posted.empty());
}

TEST_F(RequestPostingTest, WithoutTheScreensChoicesAReadingHandlerPostsNothing) {
  // Takes effect at once, although the handlers were connected in SetUp.
  m_withSource = false;
  RaiseMainScreenEvent(*m_screen, EVT_MS_SAVE_SETTINGS);
  RaiseMainScreenEvent(*m_screen, EVT_MS_RESET_COUNTER);
  RaiseMainScreenEvent(*m_screen, EVT_MS_CLEAR_DTC);
  // Three events, one message: saving settings and resetting a counter need the source and are
  // dropped without it, while clearing the DTC reads nothing from the screen and still goes out.
  ASSERT_EQ(m_posted.size(), 1u);
  EXPECT_EQ(m_posted[0].kind, E_WorkerMessage_ClearDTC);
}

// wxWidgets hands out event type numbers at run time, so the test compares them with each other
// and not with fixed values.
TEST(MainScreenEvents, TheTypesAreDistinctAndCreatedInTheirOrder) {
  EXPECT_LT(EVT_MS_EXIT, EVT_MS_MINIMIZE);
  EXPECT_LT(EVT_MS_RESET_ALL_STATISTICS, EVT_MS_ACCOUNT);
  // The distance grows or shrinks when a type is created or removed between these two, so the 42
  // must follow such a change.
  EXPECT_EQ(EVT_MS_SELECTOR_CALIBRATION - EVT_MS_EXIT, 42);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Comes after InitGoogleTest, which has by then taken its own options out of argv.
  return voltrane::testing::RunGuiTests(argv[0]);
}
