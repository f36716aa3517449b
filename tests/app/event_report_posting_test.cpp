// The frame's event reports: what each posted request carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/event_report_posting.h"
#include "app/notification_event.h"
#include "core/config_store.h"

using namespace voltrane;

namespace {

// Feeds event reports to EventReportPosting and reads back the ReportRequest it hands to the
// callback, which here just stores each message. The personal fields come from the ConfigStore
// filled in SetUp, the kind, note and answers from the event data. Two tests call the object
// directly; the last one goes through a dispatcher and a frame, as a notification from the worker
// does.
class EventReportPostingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_config.SetConfigValue("FirstAndLastName", "Jan Kowal"));
    ASSERT_TRUE(m_config.SetConfigValue("NickName", "jk"));
    ASSERT_TRUE(m_config.SetConfigValue("Email", "jan@example.test"));
    ASSERT_TRUE(m_config.SetConfigValue("Country", "12"));
  }

  // Fetch the reference again after a further post, since push_back may reallocate m_posted. An
  // index past the end makes at() throw, so a post that never came fails the test.
  const ReportRequest& Posted(std::size_t i) const { return *m_posted.at(i).DataAs<ReportRequest>(); }

  ConfigStore m_config;
  std::vector<WorkerMessage> m_posted;
  // Declared last because it is built from m_config and its callback fills m_posted, and members
  // are initialised in declaration order.
  EventReportPosting m_posting{m_config, [this](WorkerMessage m) { m_posted.push_back(std::move(m)); }};
};

TEST_F(EventReportPostingTest, UserReportCarriesTheMailedNoteAndAnswers) {
  EventReportEventData data;
  data.eventKind = EventKindUserReport;
  data.note = "It's odd\nreally";
  data.answers = {1, 0, -1};
  m_posting.OnEventReport(data);
  ASSERT_EQ(m_posted.size(), 1u);
  EXPECT_EQ(m_posted[0].kind, E_WorkerMessage_EventReport);
  const ReportRequest& r = Posted(0);
  EXPECT_EQ(r.m_eventKind, "UserReport");
  // The apostrophe is doubled and the newline becomes <br>, so the expected text differs from
  // data.note in both places.
  EXPECT_EQ(r.m_note, "It''s odd<br>really");
  EXPECT_EQ(r.m_answers, (std::array<std::int32_t, 3>{1, 0, -1}));
  EXPECT_EQ(r.m_name, "Jan Kowal");
  EXPECT_EQ(r.m_nickName, "jk");
  EXPECT_EQ(r.m_email, "jan@example.test");
  EXPECT_EQ(r.m_country, "12");
  EXPECT_EQ(r.m_shareStats, m_config.GetConfigValue(E_Config_ShareStats).ToStdString());
  EXPECT_EQ(r.m_hideSerial, m_config.GetConfigValue(E_Config_HideSerial).ToStdString());
  EXPECT_FALSE(r.m_send);
  EXPECT_TRUE(r.m_savePath.empty());
}

TEST_F(EventReportPostingTest, KindsOfTheNotificationAndOfTheFirstRun) {
  struct Case {
    const char* received;
    const char* posted;
  };
  for (const Case& c : {Case{"RegionalLockChanged", "RegionalLockChanged"}, Case{"", ""}, Case{"FirstRun", ""},
                        Case{"Other", ""}}) {
    EventReportEventData data;
    data.eventKind = c.received;
    data.note = "left out";
    m_posting.OnEventReport(data);
    const ReportRequest& r = Posted(m_posted.size() - 1);
    EXPECT_EQ(r.m_eventKind, c.posted) << c.received;
    EXPECT_TRUE(r.m_note.empty()) << c.received;
    EXPECT_EQ(r.m_answers, (std::array<std::int32_t, 3>{-1, -1, -1}));
  }
  // The same kind that OnEventReport blanks above is kept when it is passed to PostEventReport
  // directly.
  m_posting.PostEventReport(EventKindFirstRun);
  EXPECT_EQ(Posted(m_posted.size() - 1).m_eventKind, "FirstRun");
  EXPECT_EQ(Posted(m_posted.size() - 1).m_email, "jan@example.test");
}

TEST_F(EventReportPostingTest, AttachedPostingHandlesTheWorkersNotification) {
  NotificationDispatcher dispatcher;
  wxEvtHandler frame;
  dispatcher.Attach(frame);
  std::vector<WorkerMessage> posted;
  const auto posting =
      EventReportPosting::Attach(dispatcher, m_config, [&](WorkerMessage m) { posted.push_back(std::move(m)); });
  NotificationEvent event(Notification{NotificationType::EVT_WK_EVENT_REPORT,
                                       EventReportEventData{EventKindUserReport, "mailed", {0, 0, 1}}});
  // ProcessEvent handles the event before it returns, so the count can be checked without pumping
  // a loop.
  frame.ProcessEvent(event);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].DataAs<ReportRequest>()->m_note, "mailed");
  posting->PostEventReport(EventKindFirstRun);
  EXPECT_EQ(posted.size(), 2u);
}

}  // namespace
