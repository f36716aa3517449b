// The trigger calibration wizard of a V3 unit: pull the trigger, release
// it, the unit stores the result. It shows the TriggerCalibrationState the
// worker names (SetState) and reports each press as an
// EVT_TRIGGER_CALIBRATION_STEP command event (string: the step, integer 0)
// sent from the wizard's own handler.
//
// While it waits for the unit's result (state 3) it cannot be closed, but
// only for a limited time: when no state arrives within the wait limit it
// shows the failure state, whose CANCEL and RETRY lead out, so a lost
// answer never leaves the main window disabled.
// Interface thread only.
#pragma once

#include <array>
#include <chrono>

#include <wx/timer.h>

#include "windows/calibration/calibration_wizard_frame.h"

extern const wxEventType EVT_TRIGGER_CALIBRATION_STEP;

enum TriggerCalibrationState : int {
  E_TriggerCalibration_Open = 0,
  E_TriggerCalibration_Step1 = 1,
  E_TriggerCalibration_Step2 = 2,
  E_TriggerCalibration_Calibrating = 3,
  E_TriggerCalibration_Failed = 4,
  E_TriggerCalibration_StickerWarning = 5,
  E_TriggerCalibration_WrongOrder = 6,
  E_TriggerCalibration_TooMuchLight = 7,
  E_TriggerCalibration_Done = 8,
  E_TriggerCalibration_NotConnected = 9,
};

class TriggerCalibrationFrame : public CalibrationWizardFrame {
 public:
  static constexpr std::chrono::milliseconds kDefaultWaitLimit{20000};

  TriggerCalibrationFrame(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                          voltrane::ConfigStore* config, const wxPoint& pos = wxDefaultPosition,
                          const wxSize& size = wxSize(615, 397), long style = 0);
  ~TriggerCalibrationFrame() override;

  void SetState(int state);
  void SetWaitLimit(std::chrono::milliseconds limit) { m_waitLimit = limit; }

  // For tests and the report: what the current layout shows.
  int ShownText() const;  // index in the state texts, -1 for none
  bool IsWaiting() const { return m_waitTimer.IsRunning(); }

 private:
  void OnBtnCloseClick(wxCommandEvent& event);
  void OnBtnNextStateClick(wxCommandEvent& event);
  void OnBtnCancelClick(wxCommandEvent& event);
  void OnBtnIgnoreClick(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnWaitExpired(wxTimerEvent& event);
  void ApplyLayout(int state) override;

  std::array<const wxBitmap*, 4> m_statePictures{};
  const ImageSet* m_imagesNext = nullptr;
  const ImageSet* m_imagesRetry = nullptr;
  const ImageSet* m_imagesSave = nullptr;
  BtmpButton* m_btnNextState = nullptr;
  BtmpButton* m_btnIgnore = nullptr;
  BtmpButton* m_btnCancel = nullptr;
  std::array<MyTransparentStaticText*, 8> m_texts{};
  wxTimer m_waitTimer;
  std::chrono::milliseconds m_waitLimit = kDefaultWaitLimit;
};
