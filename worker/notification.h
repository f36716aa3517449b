// Worker notifications: what the worker and the connection procedure tell
// the interface thread. A notification is a type and a record of plain
// values (texts as UTF-8, colours as RGB, numbers, copies of lists); it has
// one owner at a time: the builder until it is handed to the sink, then the
// sink and finally the interface handler that applies it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/app_constants.h"
#include "core/update_entry.h"
#include "worker/ui_target.h"

namespace voltrane {

// The 29 notification types, in their fixed order (1..29).
enum class NotificationType : std::uint8_t {
  EVT_WK_LABEL_COLOUR = 1,
  EVT_WK_COLOUR,
  EVT_WK_TEXT_VALUE,
  EVT_WK_PROGRESS_BAR,
  EVT_WK_PROGRESS_PERCENT,
  EVT_WK_CONTROL_VALUE,
  EVT_WK_IMAGE,
  EVT_WK_SHOW,
  EVT_WK_BUTTON_STATE,
  EVT_WK_TOGGLE_STATE,
  EVT_WK_SETTINGS_VIEW,
  EVT_WK_SENSOR_STATUS,
  EVT_WK_SENSORS_VIEW,
  EVT_WK_STATISTICS_VIEW,
  EVT_WK_DTC_VIEW,
  EVT_WK_ERROR_DIALOG,
  EVT_WK_ERROR_TEXT,
  EVT_WK_CALIBRATION_STEP,
  EVT_WK_TRIGGER_CALIBRATION,
  EVT_WK_SELECTOR_CALIBRATION,
  EVT_WK_LAST_CHECK,
  EVT_WK_DEVICE_VERSIONS,
  EVT_WK_ADAPTER_VERSIONS,
  EVT_WK_FIRST_RUN,
  EVT_WK_ADAPTER_EDITION,
  EVT_WK_DEVICE_INFO,
  EVT_WK_EVENT_REPORT,
  EVT_WK_INSTALL_FILES_STATUS,
  EVT_WK_CONFIG_VALUE,
};

constexpr int kNotificationTypes = 29;

// Types 1 and 2.
struct LabelColourEventData {
  UiTarget target = UiTarget::None;
  std::string label;  // empty for EVT_WK_COLOUR
  Rgb colour{};
};

// Type 3.
struct TextValueEventData {
  UiTarget target = UiTarget::None;
  std::string value;
};

// Types 6 (control value), 7 (image) and 8 (show).
struct ControlValueEventData {
  UiTarget target = UiTarget::None;
  UiPicture picture = UiPicture::None;  // type 6: the prepared picture to show
  bool flag = false;                    // type 8: show (true) or hide
  std::string text;                     // type 7: the picture's name (UpdateFramePicture: a picture of
                                        // the private cache, PicturePath(name)); types 6 and 8: empty
};
using ImageEventData = ControlValueEventData;
using ShowEventData = ControlValueEventData;

// Types 9 and 10.
struct ButtonStateEventData {
  UiTarget button = UiTarget::None;
  bool active = false;
};

// Types 4 and 5.
struct ProgressEventData {
  UiTarget bar = UiTarget::None;
  bool active = false;       // type 4
  std::int32_t percent = 0;  // type 5
};

// Type 11.
struct SettingsViewEventData {
  std::uint16_t flags = 0;
  std::array<std::int16_t, 27> values{};
  std::array<std::uint8_t, 9> extra{};
};

// Type 12 (V2 sensors).
struct SensorStatusEventData {
  std::uint8_t flags = 0;
  std::array<std::uint8_t, 5> states{};
};

// Type 13 (V3 sensors).
struct SensorReadingsEventData {
  std::uint8_t flags = 0;
  std::array<std::uint8_t, 6> status{};
  std::array<std::uint16_t, 8> readings{};
};

// Type 14.
struct StatisticsEventData {
  std::uint8_t flags = 0;
  std::array<std::uint8_t, 34> statistics{};
  std::uint8_t temperatureCorrection = 0;
};

// Type 15.
struct DtcEventData {
  std::uint8_t flags = 0;
  std::array<std::uint8_t, 5> codes{};
};

// Types 16 (open/close the error box) and 17 (its error line).
struct ErrorDialogEventData {
  std::string text;
  bool show = false;
};
using ErrorTextEventData = ErrorDialogEventData;

// Types 18, 19, 20: one step word or state.
struct CalibrationStepEventData {
  std::int32_t value = 0;
};

// Types 21 to 23: a mode word and copies of the chosen update entries.
struct UpdateListEventData {
  std::uint16_t mode = 0;
  std::vector<UpdateEntry> entries;
};

// Type 25.
struct AdapterEditionEventData {
  bool adapterPresent = false;
  bool adapterMainProgram = false;
  std::uint8_t regionalLockCapable = 0;
};

// Type 26.
struct DeviceInfoEventData {
  std::string device;
  std::string deviceType;
  std::string deviceFirmwareType;
  std::string deviceFirmwareState;
  double deviceVersionNumber = 0.0;
  std::int32_t deviceBetaVersionNumber = 0;
  bool regionalLockState = false;
};

// Type 27: an event report request for the interface thread to post back.
// For "UserReport" the record also carries the note and the answers of the
// report that was mailed, so that the event report describes that report
// and not what the form holds by the time the notification is handled.
struct EventReportEventData {
  std::string eventKind;
  std::string note;                                  // "UserReport" only, as mailed
  std::array<std::int32_t, 3> answers{-1, -1, -1};  // "UserReport" only: 1 YES, 0 NO, -1 none
};

// Type 29.
struct ConfigValueEventData {
  std::string key;
  std::string value;
};

using NotificationPayload =
    std::variant<std::monostate, LabelColourEventData, TextValueEventData, ControlValueEventData,
                 ButtonStateEventData, ProgressEventData, SettingsViewEventData, SensorStatusEventData,
                 SensorReadingsEventData, StatisticsEventData, DtcEventData, ErrorDialogEventData,
                 CalibrationStepEventData, UpdateListEventData, AdapterEditionEventData, DeviceInfoEventData,
                 EventReportEventData, ConfigValueEventData>;

struct Notification {
  NotificationType type{};
  NotificationPayload payload;

  template <class T>
  const T* As() const {
    return std::get_if<T>(&payload);
  }
};

// Where the worker hands its notifications. The program's sink queues each
// one to the main frame as a toolkit event; tests record them. Called on the
// worker thread; an implementation must be safe to call from it while the
// interface thread runs.
class NotificationSink {
 public:
  virtual ~NotificationSink() = default;
  virtual void Queue(Notification notification) = 0;
  // Notifications that belong together (what one sensor poll produces),
  // oldest first, handed over at once: the program's sink queues them as one
  // event, so that the interface thread wakes once for them and applies them
  // in this order. By default each goes to Queue() in turn.
  virtual void QueueBatch(std::vector<Notification> batch) {
    for (Notification& notification : batch) Queue(std::move(notification));
  }
};

}  // namespace voltrane
