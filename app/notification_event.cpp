#include "app/notification_event.h"

#include <utility>

namespace {

// Made once, in the notifications' order, at the first use.
const std::array<wxEventType, voltrane::kNotificationTypes + 1>& EventTypes() {
  static const auto types = [] {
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

NotificationEvent::NotificationEvent(voltrane::Notification notification)
    : wxEvent(0, NotificationEventType(notification.type)), m_notification(std::move(notification)) {}

void FrameNotificationSink::Queue(voltrane::Notification notification) {
  wxQueueEvent(&m_target, new NotificationEvent(std::move(notification)));
}

void NotificationDispatcher::Attach(wxEvtHandler& window) {
  for (int i = 1; i <= voltrane::kNotificationTypes; ++i) {
    window.Bind(wxEventTypeTag<NotificationEvent>(EventTypes()[static_cast<std::size_t>(i)]),
                &NotificationDispatcher::OnNotification, this);
  }
}

void NotificationDispatcher::SetHandler(voltrane::NotificationType type, Handler handler) {
  m_handlers[static_cast<std::size_t>(type)] = std::move(handler);
}

void NotificationDispatcher::OnNotification(NotificationEvent& event) {
  const auto index = static_cast<std::size_t>(event.Get().type);
  if (index < m_handlers.size() && m_handlers[index]) m_handlers[index](event.Get());
  // Handled here and nowhere else: the event is not passed on.
}
