// A notification sink for the update-request tests: keeps every
// notification and describes each as one short line, so that a test can
// compare a whole sequence with a table:
//   "status:<text>"                 the status line (yellow)
//   "label:<target>:<text>"         another label, or the status line in another colour
//   "tab:<target>:<0|1>"            toggle state (page tabs)
//   "button:<target>:<0|1>"         button state
//   "bar:<0|1>", "percent:<n>"      the program's progress bar
//   "program|adapter|device:<mode hex>:<file names, comma separated>"
//   "image:<target>:<text>", "config:<key>=<value>"
// Thread-safe (progress reports may come from a transfer's callback).
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "worker/notification.h"

namespace voltrane::testing {

// Turns notifications into short text lines and keeps both the lines and the notifications, so a
// test can compare a sequence and still open the payloads behind it. Queue hands each notification
// to Describe, which chooses the payload type from the notification type and asks TargetName for
// the control's name. The two vectors are filled and cleared together under one mutex, so position
// i in one belongs to position i in the other.
inline std::string TargetName(UiTarget target) {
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
    // A control without a name here still gives a distinct text, "#" and its enum number, so an
    // unexpected target shows up in a failed comparison.
    default: return "#" + std::to_string(static_cast<int>(target));
  }
}

inline std::string Describe(const Notification& n) {
  using T = NotificationType;
  switch (n.type) {
    case T::EVT_WK_LABEL_COLOUR: {
      const auto* d = n.As<LabelColourEventData>();
      // The colour is part of the check: the same text on the status line in another colour
      // becomes "label:StatusText:<text>" and no longer equals the expected "status:" line.
      if (d->target == UiTarget::StatusText && d->colour == ColourYellow) return "status:" + d->label;
      return "label:" + TargetName(d->target) + ":" + d->label;
    }
    case T::EVT_WK_TOGGLE_STATE:
    case T::EVT_WK_BUTTON_STATE: {
      const auto* d = n.As<ButtonStateEventData>();
      return std::string(n.type == T::EVT_WK_TOGGLE_STATE ? "tab:" : "button:") + TargetName(d->button) +
             ":" + (d->active ? "1" : "0");
    }
    case T::EVT_WK_PROGRESS_BAR:
      return std::string("bar:") + (n.As<ProgressEventData>()->active ? "1" : "0");
    case T::EVT_WK_PROGRESS_PERCENT:
      return "percent:" + std::to_string(n.As<ProgressEventData>()->percent);
    case T::EVT_WK_LAST_CHECK:
    case T::EVT_WK_ADAPTER_VERSIONS:
    case T::EVT_WK_DEVICE_VERSIONS: {
      const auto* d = n.As<UpdateListEventData>();
      const char* picker = n.type == T::EVT_WK_LAST_CHECK         ? "program"
                           : n.type == T::EVT_WK_ADAPTER_VERSIONS ? "adapter"
                                                                  : "device";
      char mode[8];
      // "%#x" writes 0x20 for 32 but plain "0" for zero. The buffer holds seven characters and the
      // terminator, so modes up to 0xfffff print in full.
      std::snprintf(mode, sizeof mode, "%#x", static_cast<unsigned>(d->mode));
      std::string names;
      // An empty list and a list whose one entry has no file name both end in a bare colon. A test
      // that must tell them apart has to look at the payload.
      for (const UpdateEntry& e : d->entries) names += (names.empty() ? "" : ",") + e.m_fileName;
      return std::string(picker) + ":" + mode + ":" + names;
    }
    case T::EVT_WK_IMAGE: {
      const auto* d = n.As<ImageEventData>();
      return "image:" + TargetName(d->target) + ":" + d->text;
    }
    case T::EVT_WK_CONFIG_VALUE: {
      const auto* d = n.As<ConfigValueEventData>();
      return "config:" + d->key + "=" + d->value;
    }
    default:
      return "type" + std::to_string(static_cast<int>(n.type));
  }
}

class UpdateRecordingSink : public NotificationSink {
 public:
  void Queue(Notification notification) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The line is made before the move below, because afterwards the notification's content may be
    // gone.
    m_lines.push_back(Describe(notification));
    m_notifications.push_back(std::move(notification));
  }
  std::vector<std::string> Lines() const {
    // The lock is held while the return value is copied, so the caller gets a snapshot that a
    // later Queue or Clear does not change.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }
  std::vector<Notification> Notifications() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notifications;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
    m_notifications.clear();
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_lines;
  std::vector<Notification> m_notifications;
};

}  // namespace voltrane::testing
