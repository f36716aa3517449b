// The builders of worker notifications: each call makes one record and hands
// one notification to the sink. Worker thread only; the builders never wait
// for the interface and never learn whether a notification was applied.
// The snapshot builders copy the unit and adapter models' current values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "worker/notification.h"

namespace voltrane {

class Device;
class Padrix;

class WorkerNotifier {
 public:
  explicit WorkerNotifier(NotificationSink& sink) : m_sink(sink) {}

  // While a Batch lives, the notifications built go to the sink together, in
  // their order, as one batch when the outermost Batch ends (none when
  // nothing was built). For what one step produces at a high rate, so that
  // the interface wakes once for it.
  class Batch {
   public:
    explicit Batch(WorkerNotifier& notifier);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    WorkerNotifier& m_notifier;
  };

  // The models the snapshot builders read; set once before the worker runs.
  void SetModels(const Device* device, const Padrix* padrix) {
    m_device = device;
    m_padrix = padrix;
  }

  void QueueLabelAndColour(UiTarget target, const std::string& label, Rgb colour);
  void QueueColour(UiTarget target, Rgb colour);
  void QueueTextValue(UiTarget target, const std::string& value);
  void QueueProgressBar(UiTarget bar, bool active);
  void QueueProgressPercent(UiTarget bar, std::int32_t percent);
  void QueueControlValue(UiTarget panel, UiPicture picture);
  void QueueImage(UiTarget panel, const std::string& pictureFile);
  void QueueShow(UiTarget window, bool show);
  void QueueButtonState(UiTarget button, bool active);
  void QueueToggleState(UiTarget button, bool active);
  void QueueErrorDialog(bool show);
  void QueueErrorText(const std::string& text);
  void QueueCalibrationStep(std::uint16_t flags);
  void QueueTriggerCalibration(std::int32_t state);
  void QueueSelectorCalibration(std::int32_t state);
  void QueueUpdateList(NotificationType type, std::uint16_t mode, std::vector<UpdateEntry> entries);
  void QueueFirstRun();
  void QueueEventReport(const std::string& eventKind);
  // The "UserReport" event report of a mailed report, with its note and answers.
  void QueueUserReport(const std::string& note, const std::array<std::int32_t, 3>& answers);
  void QueueInstallFilesStatus();
  void QueueConfigValue(const std::string& key, const std::string& value);

  // The status line in the worker's colour for refusals and results.
  void QueueStatus(const std::string& text);

  // Snapshot builders (notification_snapshots.cpp): each copies the models'
  // current values into one record; none talks to the unit or the adapter.
  // Without models (SetModels not called) a record reads as nothing
  // connected: zero values, "NONE" and "UNKNOWN" texts.
  // The 27 settings in SettingIndex order and the 9 trigger/selector bytes.
  void QueueSettingsView(std::uint16_t flags);
  // The V2 sensor states (EEPROM image bytes 75..79).
  void QueueSensorStatus(std::uint8_t flags);
  // The V3 live states and the 8 readings.
  void QueueSensorsView(std::uint8_t flags);
  // The 34 statistics bytes (big-endian values) and the temperature correction.
  void QueueStatisticsView(std::uint8_t flags);
  // The 5 trouble-code bytes.
  void QueueDtcView(std::uint8_t flags);
  // The adapter's presence, main-program state and Regional Lock capability.
  void QueueAdapterEdition();
  // The identity texts and numbers; also writes them to the trace (stdout).
  void QueueDeviceInfo();

 private:
  void Queue(NotificationType type, NotificationPayload payload);

  NotificationSink& m_sink;
  int m_batchDepth = 0;
  std::vector<Notification> m_batch;
  const Device* m_device = nullptr;
  const Padrix* m_padrix = nullptr;
};

}  // namespace voltrane
