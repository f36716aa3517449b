// The fire-selector calibration wizard of a V3 unit: choose the selector
// type (AK or G36), then move the lever through four positions. It shows
// the SelectorCalibrationState the worker names (SetState) and reports each
// press as an EVT_SELECTOR_CALIBRATION_STEP command event (string: the
// step; integer: the selector type for "step_select_type", else 0) sent
// from the wizard's own handler.
//
// It can be closed in every state. Closing while a step is still with the
// worker (sent, no state back yet) first sends "step_cancel", so the
// worker drops that step instead of reading or storing a calibration the
// user has walked away from.
// Interface thread only.
#pragma once

#include <array>

#include "windows/calibration/calibration_wizard_frame.h"

extern const wxEventType EVT_SELECTOR_CALIBRATION_STEP;

enum SelectorCalibrationState : int {
  E_SelectorCalibration_Open = 0,
  E_SelectorCalibration_SelectType = 1,
  E_SelectorCalibration_AK_Step1 = 2,
  E_SelectorCalibration_AK_Step2 = 3,
  E_SelectorCalibration_AK_Step3 = 4,
  E_SelectorCalibration_AK_Step4 = 5,
  E_SelectorCalibration_G36_Step1 = 6,
  E_SelectorCalibration_G36_Step2 = 7,
  E_SelectorCalibration_G36_Step3 = 8,
  E_SelectorCalibration_G36_Step4 = 9,
  E_SelectorCalibration_Failed = 10,
  E_SelectorCalibration_TooMuchLight = 11,
  E_SelectorCalibration_StickerWarning = 12,
  E_SelectorCalibration_WrongMovement = 13,
  E_SelectorCalibration_NoMovement = 14,
  E_SelectorCalibration_Done = 15,
  E_SelectorCalibration_NotConnected = 16,
};

class SelectorCalibrationFrame : public CalibrationWizardFrame {
 public:
  SelectorCalibrationFrame(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                           voltrane::ConfigStore* config, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxSize(615, 397), long style = 0);
  ~SelectorCalibrationFrame() override;

  void SetState(int state);

  int ShownText() const;  // index in the state texts, -1 for none
  bool StepPending() const { return m_stepPending; }

 private:
  void OnBtnNextStateClick(wxCommandEvent& event);
  void OnBtnIgnoreClick(wxCommandEvent& event);
  void OnBtnTypeClick(int type);
  void OnClose(wxCloseEvent& event);
  void CloseWizard();
  void ApplyLayout(int state) override;
  void SendTaskStep(const char* step);

  std::array<const wxBitmap*, 8> m_statePictures{};
  const ImageSet* m_imagesNext = nullptr;
  const ImageSet* m_imagesRetry = nullptr;
  const ImageSet* m_imagesSave = nullptr;
  BtmpButton* m_btnNextState = nullptr;
  BtmpButton* m_btnIgnore = nullptr;
  BtmpButton* m_btnTypeAk = nullptr;
  BtmpButton* m_btnTypeG36 = nullptr;
  BtmpButton* m_btnCancel = nullptr;
  std::array<MyTransparentStaticText*, 15> m_texts{};
  bool m_stepPending = false;
};
