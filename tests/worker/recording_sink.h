// A notification sink that keeps every notification in order, and a short
// text form of the request-side notifications so that a test table can list
// what the interface would see ("status:...", "error-text:...",
// "error-box:open", "panel:0x41", "trigger:9", "selector:16",
// "settings-view:0x21").
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/app_constants.h"
#include "worker/notification.h"

namespace voltrane {

class RecordingSink : public NotificationSink {
 public:
  void Queue(Notification notification) override { notifications.push_back(std::move(notification)); }

  void Clear() { notifications.clear(); }

  // The one notification of `type` that must have been queued, or null.
  template <class T>
  const T* Only(NotificationType type) const {
    const Notification* found = nullptr;
    for (const Notification& n : notifications) {
      if (n.type != type) continue;
      if (found != nullptr) return nullptr;
      found = &n;
    }
    return found != nullptr ? found->As<T>() : nullptr;
  }

  std::vector<std::string> Described() const {
    std::vector<std::string> out;
    for (const Notification& n : notifications) out.push_back(Describe(n));
    return out;
  }

  static std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
  }

  static std::string Describe(const Notification& n) {
    switch (n.type) {
      case NotificationType::EVT_WK_LABEL_COLOUR: {
        const auto* d = n.As<LabelColourEventData>();
        if (d == nullptr) break;
        // Only the status line in the worker's yellow reads as a plain status.
        if (d->target == UiTarget::StatusText && d->colour == ColourYellow) return "status:" + d->label;
        return "label(" + std::to_string(static_cast<int>(d->target)) + "," + std::to_string(d->colour.r) + "," +
               std::to_string(d->colour.g) + "," + std::to_string(d->colour.b) + "):" + d->label;
      }
      case NotificationType::EVT_WK_ERROR_TEXT: {
        const auto* d = n.As<ErrorTextEventData>();
        if (d == nullptr) break;
        return "error-text:" + d->text + (d->show ? "(show!)" : "");
      }
      case NotificationType::EVT_WK_ERROR_DIALOG: {
        const auto* d = n.As<ErrorDialogEventData>();
        if (d == nullptr) break;
        return std::string("error-box:") + (d->show ? "open" : "close") + (d->text.empty() ? "" : "(text!)");
      }
      case NotificationType::EVT_WK_CALIBRATION_STEP: {
        const auto* d = n.As<CalibrationStepEventData>();
        if (d == nullptr) break;
        return "panel:" + Hex(static_cast<unsigned>(d->value));
      }
      case NotificationType::EVT_WK_TRIGGER_CALIBRATION: {
        const auto* d = n.As<CalibrationStepEventData>();
        if (d == nullptr) break;
        return "trigger:" + std::to_string(d->value);
      }
      case NotificationType::EVT_WK_SELECTOR_CALIBRATION: {
        const auto* d = n.As<CalibrationStepEventData>();
        if (d == nullptr) break;
        return "selector:" + std::to_string(d->value);
      }
      case NotificationType::EVT_WK_SETTINGS_VIEW: {
        const auto* d = n.As<SettingsViewEventData>();
        if (d == nullptr) break;
        return "settings-view:" + Hex(d->flags);
      }
      default:
        return "type:" + std::to_string(static_cast<int>(n.type));
    }
    return "type:" + std::to_string(static_cast<int>(n.type)) + "(wrong record)";
  }

  std::vector<Notification> notifications;
};

}  // namespace voltrane
