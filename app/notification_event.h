// Worker notifications as toolkit events: the program's notification sink
// queues each one to the main frame, where it is applied on the interface
// thread. The event owns its record; the record holds plain values only, so
// nothing is shared between the two threads.
#pragma once

#include <array>
#include <functional>
#include <vector>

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

// Notifications handed over together, as one event: the interface thread
// wakes once for all of them and applies them in their order.
wxEventType NotificationBatchEventType();

class NotificationBatchEvent : public wxEvent {
 public:
  explicit NotificationBatchEvent(std::vector<voltrane::Notification> batch);
  wxEvent* Clone() const override { return new NotificationBatchEvent(*this); }
  const std::vector<voltrane::Notification>& Get() const { return m_batch; }

 private:
  std::vector<voltrane::Notification> m_batch;
};

// Queues notifications to a window's event handler (thread-safe); a batch
// of several as one NotificationBatchEvent.
class FrameNotificationSink : public voltrane::NotificationSink {
 public:
  explicit FrameNotificationSink(wxEvtHandler& target) : m_target(target) {}
  void Queue(voltrane::Notification notification) override;
  void QueueBatch(std::vector<voltrane::Notification> batch) override;

 private:
  wxEvtHandler& m_target;
};

// Routes the 29 notification types to their handlers on the interface thread.
// A type without a handler is dropped with its record.
class NotificationDispatcher {
 public:
  using Handler = std::function<void(const voltrane::Notification&)>;
  // Binds every notification type of `window`, and its batches, to this dispatcher.
  void Attach(wxEvtHandler& window);
  void SetHandler(voltrane::NotificationType type, Handler handler);

 private:
  void OnNotification(NotificationEvent& event);
  void OnBatch(NotificationBatchEvent& event);
  void Dispatch(const voltrane::Notification& notification);
  std::array<Handler, voltrane::kNotificationTypes + 1> m_handlers;
};
