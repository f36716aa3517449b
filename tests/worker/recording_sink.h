// A notification sink that keeps every notification in order, and a short
// text form of each so that a test table can list what the interface would
// see:
//   "status:<text>"                   the status line (yellow)
//   "label:<target>:<r>,<g>,<b>:<text>" another label, or the status line in another colour
//   "error-text:<text>", "error-box:open|close"
//   "panel:0x41", "trigger:9", "selector:16", "settings-view:0x21"
//   "tab:<target>:<0|1>"              toggle state (page tabs)
//   "button:<target>:<0|1>"           button state
//   "bar:<0|1>", "percent:<n>"        the program's progress bar
//   "program|adapter|device:<mode hex>:<file names, comma separated>"
//   "image:<target>:<text>", "config:<key>=<value>"
//   "type:<n>"                        any other kind
// Thread-safe (progress reports may come from a transfer's callback); a
// pointer from Only() stays valid until the next Queue() or Clear().
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/app_constants.h"
#include "worker/notification.h"

namespace voltrane::testing {

class RecordingSink : public NotificationSink {
 public:
  void Queue(Notification notification) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notifications.push_back(std::move(notification));
    m_handOvers.push_back(1);
  }

  void QueueBatch(std::vector<Notification> batch) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Notification& n : batch) m_notifications.push_back(std::move(n));
    m_handOvers.push_back(batch.size());
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clearedBefore += m_notifications.size();
    m_notifications.clear();
    m_handOvers.clear();
  }

  // How many notifications each hand-over to the sink carried, oldest first:
  // 1 for each Queue(), the size of each QueueBatch().
  std::vector<std::size_t> HandOvers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handOvers;
  }

  // A copy of everything queued so far, oldest first.
  std::vector<Notification> Notifications() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notifications;
  }

  // The notifications queued since `mark` (0, or what an earlier call left
  // in it), oldest first, and `mark` moved past them: a test that looks after
  // every step copies each notification once, not all of them each time.
  // Those queued before a Clear() are gone.
  std::vector<Notification> NotificationsSince(std::size_t& mark) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::size_t first = std::min(mark > m_clearedBefore ? mark - m_clearedBefore : 0, m_notifications.size());
    mark = m_clearedBefore + m_notifications.size();
    return {m_notifications.begin() + static_cast<std::ptrdiff_t>(first), m_notifications.end()};
  }

  // The one notification of `type` that must have been queued, or null.
  template <class T>
  const T* Only(NotificationType type) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Notification* found = nullptr;
    for (const Notification& n : m_notifications) {
      if (n.type != type) continue;
      if (found != nullptr) return nullptr;
      found = &n;
    }
    return found != nullptr ? found->As<T>() : nullptr;
  }

  // Describe() of each notification, oldest first.
  std::vector<std::string> Described() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> out;
    for (const Notification& n : m_notifications) out.push_back(Describe(n));
    return out;
  }

  static std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
  }

  static std::string TargetName(UiTarget target) {
    switch (target) {
      case UiTarget::StatusText: return "StatusText";
      case UiTarget::UpdateFramePicture: return "UpdateFramePicture";
      case UiTarget::VltProgressBar: return "VltProgressBar";
      case UiTarget::BtnVltCheckUpdates: return "VltCheck";
      case UiTarget::BtnPadrixCheckUpdates: return "PadrixCheck";
      case UiTarget::BtnPadrixManualUpdate: return "PadrixManual";
      case UiTarget::BtnDeviceCheckUpdates: return "DeviceCheck";
      case UiTarget::BtnDeviceManualUpdate: return "DeviceManual";
      case UiTarget::TabSettings: return "Settings";
      case UiTarget::TabSensors: return "Sensors";
      case UiTarget::TabStatistics: return "Statistics";
      case UiTarget::TabDtc: return "Dtc";
      default: return "#" + std::to_string(static_cast<int>(target));
    }
  }

  static std::string Describe(const Notification& n) {
    using T = NotificationType;
    switch (n.type) {
      case T::EVT_WK_LABEL_COLOUR: {
        const auto* d = n.As<LabelColourEventData>();
        if (d == nullptr) break;
        // Only the status line in the worker's yellow reads as a plain status.
        if (d->target == UiTarget::StatusText && d->colour == ColourYellow) return "status:" + d->label;
        return "label:" + TargetName(d->target) + ":" + std::to_string(d->colour.r) + "," +
               std::to_string(d->colour.g) + "," + std::to_string(d->colour.b) + ":" + d->label;
      }
      case T::EVT_WK_ERROR_TEXT: {
        const auto* d = n.As<ErrorTextEventData>();
        if (d == nullptr) break;
        return "error-text:" + d->text + (d->show ? "(show!)" : "");
      }
      case T::EVT_WK_ERROR_DIALOG: {
        const auto* d = n.As<ErrorDialogEventData>();
        if (d == nullptr) break;
        return std::string("error-box:") + (d->show ? "open" : "close") + (d->text.empty() ? "" : "(text!)");
      }
      case T::EVT_WK_CALIBRATION_STEP: {
        const auto* d = n.As<CalibrationStepEventData>();
        if (d == nullptr) break;
        return "panel:" + Hex(static_cast<unsigned>(d->value));
      }
      case T::EVT_WK_TRIGGER_CALIBRATION: {
        const auto* d = n.As<CalibrationStepEventData>();
        if (d == nullptr) break;
        return "trigger:" + std::to_string(d->value);
      }
      case T::EVT_WK_SELECTOR_CALIBRATION: {
        const auto* d = n.As<CalibrationStepEventData>();
        if (d == nullptr) break;
        return "selector:" + std::to_string(d->value);
      }
      case T::EVT_WK_SETTINGS_VIEW: {
        const auto* d = n.As<SettingsViewEventData>();
        if (d == nullptr) break;
        return "settings-view:" + Hex(d->flags);
      }
      case T::EVT_WK_TOGGLE_STATE:
      case T::EVT_WK_BUTTON_STATE: {
        const auto* d = n.As<ButtonStateEventData>();
        if (d == nullptr) break;
        return std::string(n.type == T::EVT_WK_TOGGLE_STATE ? "tab:" : "button:") + TargetName(d->button) + ":" +
               (d->active ? "1" : "0");
      }
      case T::EVT_WK_PROGRESS_BAR:
      case T::EVT_WK_PROGRESS_PERCENT: {
        const auto* d = n.As<ProgressEventData>();
        if (d == nullptr) break;
        if (n.type == T::EVT_WK_PROGRESS_BAR) return std::string("bar:") + (d->active ? "1" : "0");
        return "percent:" + std::to_string(d->percent);
      }
      case T::EVT_WK_LAST_CHECK:
      case T::EVT_WK_ADAPTER_VERSIONS:
      case T::EVT_WK_DEVICE_VERSIONS: {
        const auto* d = n.As<UpdateListEventData>();
        if (d == nullptr) break;
        const char* picker = n.type == T::EVT_WK_LAST_CHECK         ? "program"
                             : n.type == T::EVT_WK_ADAPTER_VERSIONS ? "adapter"
                                                                    : "device";
        char mode[8];
        std::snprintf(mode, sizeof mode, "%#x", static_cast<unsigned>(d->mode));
        std::string names;
        for (const UpdateEntry& e : d->entries) names += (names.empty() ? "" : ",") + e.m_fileName;
        return std::string(picker) + ":" + mode + ":" + names;
      }
      case T::EVT_WK_IMAGE: {
        const auto* d = n.As<ImageEventData>();
        if (d == nullptr) break;
        return "image:" + TargetName(d->target) + ":" + d->text;
      }
      case T::EVT_WK_CONFIG_VALUE: {
        const auto* d = n.As<ConfigValueEventData>();
        if (d == nullptr) break;
        return "config:" + d->key + "=" + d->value;
      }
      default:
        return "type:" + std::to_string(static_cast<int>(n.type));
    }
    return "type:" + std::to_string(static_cast<int>(n.type)) + "(wrong record)";
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<Notification> m_notifications;
  std::vector<std::size_t> m_handOvers;
  std::size_t m_clearedBefore = 0;  // notifications queued before the last Clear()
};

}  // namespace voltrane::testing
