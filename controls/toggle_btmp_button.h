// A button with two looks, chosen (state 0: "_a", "_roa") and not chosen
// (state 1: "_n", "_ro"), pressed "_c", and an inactive picture for either
// look ("_offa", "_off"), all from an ImageSet. A click never changes the
// state: the owner's handler chooses. Clicks pass as for BtmpButton (one
// per 250 ms; none while inactive) unless m_alwaysClickable lets them
// through while inactive. Pictures are borrowed from the set, whose owner
// keeps it alive longer than the button. Interface thread only.
#pragma once

#include <wx/button.h>
#include <wx/validate.h>

#include "controls/skinned_button.h"

class ImageSet;

class ToggleBtmpButton : public SkinnedButton {
 public:
  // Without "_n" the button shows a blank picture of `size` when not chosen.
  ToggleBtmpButton(wxWindow* parent, wxWindowID id, const ImageSet* images, bool active, int state,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);
  ~ToggleBtmpButton() override;

  // A changed state is stored and the pictures applied; states other than
  // 0 and 1 are stored but select no pictures.
  void SetState(int state);
  int GetState() const { return m_state; }
  void SetActive(bool active);
  bool GetActive() const { return m_active; }
  // Takes all seven pictures of `images` as they are and applies them.
  void SetImages(const ImageSet* images);
  // As BtmpButton::SetActiveFlag: the flag without the look.
  bool SetActiveFlag(bool active);

  // When true, clicks reach the owner also while the button is inactive.
  bool m_alwaysClickable = false;

 private:
  bool ActiveForKeyboard() const override { return m_active || m_alwaysClickable; }
  void TakePictures(const ImageSet* images);
  void UpdateBitmaps();
  void OnButton(wxCommandEvent& event);

  const wxBitmap* m_bmpNormal = nullptr;
  const wxBitmap* m_bmpRollover = nullptr;
  const wxBitmap* m_bmpActive = nullptr;
  const wxBitmap* m_bmpRolloverActive = nullptr;
  const wxBitmap* m_bmpClicked = nullptr;
  const wxBitmap* m_bmpOff = nullptr;
  const wxBitmap* m_bmpOffActive = nullptr;
  bool m_active = false;
  int m_state = 1;

  wxDECLARE_EVENT_TABLE();
};
