// The frame's side of the event reports: the event report of a first run
// (PostEventReport) and the handling of the worker's EVT_WK_EVENT_REPORT
// (a mailed report, a switched Regional Lock, a newly connected device):
// each posts one E_WorkerMessage_EventReport whose ReportRequest carries
// the account values of the options and, for "UserReport", the note and
// answers of the mailed report as the notification brought them.
//
// Interface thread only; the configuration store is read at posting time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "worker/notification.h"
#include "worker/report_request.h"
#include "worker/worker_message.h"

namespace voltrane {
class ConfigStore;
}
class NotificationDispatcher;

class EventReportPosting {
 public:
  using Post = std::function<void(voltrane::WorkerMessage)>;

  EventReportPosting(voltrane::ConfigStore& config, Post post);

  // Makes a posting that handles EVT_WK_EVENT_REPORT of `dispatcher`, which
  // keeps it; returned for the first run's PostEventReport. `config` must
  // outlive the dispatcher.
  static std::shared_ptr<EventReportPosting> Attach(NotificationDispatcher& dispatcher,
                                                    voltrane::ConfigStore& config, Post post);

  // Posts the event report of `kind` ("FirstRun", ...).
  void PostEventReport(const std::string& kind);
  // Handles one EVT_WK_EVENT_REPORT record: "UserReport" and
  // "RegionalLockChanged" keep their kind, anything else is the empty kind.
  void OnEventReport(const voltrane::EventReportEventData& data);

  // The request of an event report, as posted.
  voltrane::ReportRequest Request(const voltrane::EventReportEventData& data) const;

 private:
  voltrane::ConfigStore& m_config;
  Post m_post;
};
