// Worker notifications as toolkit events: the program's notification sink
// queues each one to the main frame, where it is applied on the interface
// thread. The event owns its record; the record holds plain values only, so
// nothing is shared between the two threads.
#pragma once

#include <array>
#include <functional>

#include <wx/event.h>

#include "worker/notification.h"

// One event type per notification type, made in the notifications' fixed order.
wxEventType NotificationEventType(voltrane::NotificationType type);

class NotificationEvent : public wxEvent {
 public:
  explicit NotificationEvent(voltrane::Notification notification);
  wxEvent* Clone() const override { return new NotificationEvent(*this); }
  const voltrane::Notification& Get() const { return m_notification; }

 private:
  voltrane::Notification m_notification;
};

// Queues notifications to a window's event handler (thread-safe).
class FrameNotificationSink : public voltrane::NotificationSink {
 public:
  explicit FrameNotificationSink(wxEvtHandler& target) : m_target(target) {}
  void Queue(voltrane::Notification notification) override;

 private:
  wxEvtHandler& m_target;
};

// Routes the 29 notification types to their handlers on the interface thread.
// A type without a handler is dropped with its record.
class NotificationDispatcher {
 public:
  using Handler = std::function<void(const voltrane::Notification&)>;
  // Binds every notification type of `window` to this dispatcher.
  void Attach(wxEvtHandler& window);
  void SetHandler(voltrane::NotificationType type, Handler handler);

 private:
  void OnNotification(NotificationEvent& event);
  std::array<Handler, voltrane::kNotificationTypes + 1> m_handlers;
};
