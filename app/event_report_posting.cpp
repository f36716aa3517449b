/*
 * Turns an event report into one worker message holding a fresh reading of the account options.
 * Both entry points meet in Request: OnEventReport feeds it a notification's record, while
 * PostEventReport feeds it a record holding just a kind. Nothing is cached between posts, so an
 * option changed in the store shows in the next report.
 */
#include "app/event_report_posting.h"

#include <utility>

#include "app/notification_event.h"
#include "core/config_store.h"
#include "screens/diagnostics/report_form_rules.h"

using namespace voltrane;

namespace {

std::string Value(const ConfigStore& config, int index) {
  return config.GetConfigValue(index).ToStdString(wxConvUTF8);
}

}  // namespace

EventReportPosting::EventReportPosting(ConfigStore& config, Post post) : m_config(config), m_post(std::move(post)) {}

std::shared_ptr<EventReportPosting> EventReportPosting::Attach(NotificationDispatcher& dispatcher, ConfigStore& config,
                                                               Post post) {
  auto posting = std::make_shared<EventReportPosting>(config, std::move(post));
  // The shared_ptr captured by the handler keeps the posting alive when the caller drops the
  // returned one, as the main frame does.
  dispatcher.SetHandler(NotificationType::EVT_WK_EVENT_REPORT, [posting](const Notification& notification) {
    if (const auto* data = notification.As<EventReportEventData>()) posting->OnEventReport(*data);
  });
  return posting;
}

ReportRequest EventReportPosting::Request(const EventReportEventData& data) const {
  ReportRequest request;
  request.m_name = Value(m_config, E_Config_FirstAndLastName);
  request.m_email = Value(m_config, E_Config_Email);
  request.m_nickName = Value(m_config, E_Config_NickName);
  request.m_country = Value(m_config, E_Config_Country);
  request.m_shareStats = Value(m_config, E_Config_ShareStats);
  request.m_hideSerial = Value(m_config, E_Config_HideSerial);
  // The kind is set only for the three kinds tested here. The note and answers go with
  // "UserReport" alone, so a note arriving with "RegionalLockChanged" is not sent.
  if (data.eventKind == EventKindUserReport) {
    request.m_eventKind = EventKindUserReport;
    // The mailed report's own note, not the form's text of this moment.
    request.m_note = EventReportNote(data.note);
    request.m_answers = data.answers;
  } else if (data.eventKind == EventKindRegionalLockChanged || data.eventKind == EventKindFirstRun) {
    request.m_eventKind = data.eventKind;
  }
  return request;
}

void EventReportPosting::PostEventReport(const std::string& kind) {
  EventReportEventData data;
  data.eventKind = kind;
  m_post(MakeWorkerMessage(E_WorkerMessage_EventReport, Request(data)));
}

void EventReportPosting::OnEventReport(const EventReportEventData& data) {
  // A copy, since the record is const and its kind may be cleared: "FirstRun" arriving here then
  // matches neither test in Request, whereas PostEventReport("FirstRun") keeps its kind.
  EventReportEventData received = data;
  // Only the worker's two named kinds pass through the notification; a
  // first run is posted directly.
  if (received.eventKind == EventKindFirstRun) received.eventKind.clear();
  m_post(MakeWorkerMessage(E_WorkerMessage_EventReport, Request(received)));
}
