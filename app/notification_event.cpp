/*
 * Carries worker notifications to the interface thread. The sink wraps a record, or several, in an
 * event queued to its target, and the dispatcher attached to that window finds the handler by
 * notification type and calls it. Sink and dispatcher take their event types from the same
 * functions, so what is queued matches what was bound.
 */
#include "app/notification_event.h"

#include <utility>

namespace {

// Made once, in the notifications' order, at the first use.
const std::array<wxEventType, voltrane::kNotificationTypes + 1>& EventTypes() {
  static const auto types = [] {
    // Notification types count from 1, hence the extra element; entry 0 stays zero and is never
    // bound.
    std::array<wxEventType, voltrane::kNotificationTypes + 1> made{};
    for (int i = 1; i <= voltrane::kNotificationTypes; ++i) made[static_cast<std::size_t>(i)] = wxNewEventType();
    return made;
  }();
  return types;
}

}  // namespace

wxEventType NotificationEventType(voltrane::NotificationType type) {
  return EventTypes()[static_cast<std::size_t>(type)];
}

// The base class is initialised first, so the type is read before the record is moved away.
NotificationEvent::NotificationEvent(voltrane::Notification notification)
    : wxEvent(0, NotificationEventType(notification.type)), m_notification(std::move(notification)) {}

wxEventType NotificationBatchEventType() {
  static const wxEventType type = wxNewEventType();
  return type;
}

NotificationBatchEvent::NotificationBatchEvent(std::vector<voltrane::Notification> batch)
    : wxEvent(0, NotificationBatchEventType()), m_batch(std::move(batch)) {}

void FrameNotificationSink::Queue(voltrane::Notification notification) {
  // The queue takes ownership of the event and deletes it once handled.
  wxQueueEvent(&m_target, new NotificationEvent(std::move(notification)));
}

void FrameNotificationSink::QueueBatch(std::vector<voltrane::Notification> batch) {
  if (batch.empty()) return;
  if (batch.size() == 1) {
    Queue(std::move(batch.front()));
    return;
  }
  wxQueueEvent(&m_target, new NotificationBatchEvent(std::move(batch)));
}

void NotificationDispatcher::Attach(wxEvtHandler& window) {
  for (int i = 1; i <= voltrane::kNotificationTypes; ++i) {
    window.Bind(wxEventTypeTag<NotificationEvent>(EventTypes()[static_cast<std::size_t>(i)]),
                &NotificationDispatcher::OnNotification, this);
  }
  window.Bind(wxEventTypeTag<NotificationBatchEvent>(NotificationBatchEventType()), &NotificationDispatcher::OnBatch,
              this);
}

void NotificationDispatcher::SetHandler(voltrane::NotificationType type, Handler handler) {
  m_handlers[static_cast<std::size_t>(type)] = std::move(handler);
}

void NotificationDispatcher::Dispatch(const voltrane::Notification& notification) {
  const auto index = static_cast<std::size_t>(notification.type);
  // Calling an empty handler would throw, so both the range and the handler are checked.
  if (index < m_handlers.size() && m_handlers[index]) m_handlers[index](notification);
}

void NotificationDispatcher::OnNotification(NotificationEvent& event) {
  Dispatch(event.Get());
  // Handled here and nowhere else: the event is not passed on.
}

void NotificationDispatcher::OnBatch(NotificationBatchEvent& event) {
  // A handler that runs a modal loop holds back the rest of its batch until it returns.
  for (const voltrane::Notification& notification : event.Get()) Dispatch(notification);
}
