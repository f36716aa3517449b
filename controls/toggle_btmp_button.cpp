/*
 * Keeps seven borrowed picture pointers with an active flag and a state, and lets m_roles choose
 * from them what the base button paints. TakePictures fills the pointers; UpdateBitmaps passes
 * them on with flag and state and asks for a repaint. A click comes back as wxEVT_BUTTON to
 * OnButton, which decides whether it goes on to the owner.
 */
#include "controls/toggle_btmp_button.h"

#include "controls/image_set.h"

wxBEGIN_EVENT_TABLE(ToggleBtmpButton, SkinnedButton)
  EVT_BUTTON(wxID_ANY, ToggleBtmpButton::OnButton)
wxEND_EVENT_TABLE()

ToggleBtmpButton::ToggleBtmpButton(wxWindow* parent, wxWindowID id, const ImageSet* images, bool active,
                                   int state, const wxPoint& pos, const wxSize& size, long style,
                                   const wxValidator& validator, const wxString& name)
    : m_active(active), m_state(state) {
  TakePictures(images);
  // Needed before CreateButton, which takes the window's size from this picture when size is
  // wxDefaultSize.
  if (!m_bmpNormal) m_bmpNormal = Substitute(size);
  m_roles.label = m_bmpNormal;
  CreateButton(parent, id, m_bmpNormal, pos, size, style, validator, name);
  UpdateBitmaps();
}

ToggleBtmpButton::~ToggleBtmpButton() = default;

void ToggleBtmpButton::TakePictures(const ImageSet* images) {
  const auto picture = [images](voltrane::ImageState state) { return images ? images->Get(state) : nullptr; };
  m_bmpNormal = picture(voltrane::E_ImageState_Normal);
  m_bmpRollover = picture(voltrane::E_ImageState_Rollover);
  m_bmpActive = picture(voltrane::E_ImageState_Active);
  m_bmpRolloverActive = picture(voltrane::E_ImageState_RolloverActive);
  m_bmpClicked = picture(voltrane::E_ImageState_Clicked);
  m_bmpOff = picture(voltrane::E_ImageState_Off);
  m_bmpOffActive = picture(voltrane::E_ImageState_OffActive);
}

void ToggleBtmpButton::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateBitmaps();
}

void ToggleBtmpButton::SetActive(bool active) {
  if (active == m_active) return;
  m_active = active;
  UpdateBitmaps();
}

void ToggleBtmpButton::SetImages(const ImageSet* images) {
  TakePictures(images);
  UpdateBitmaps();
}

bool ToggleBtmpButton::SetActiveFlag(bool active) {
  // No repaint follows, and a later SetActive with the same value returns early; the look catches
  // up when the state changes or SetImages runs.
  m_active = active;
  return active;
}

void ToggleBtmpButton::UpdateBitmaps() {
  const ButtonPictures pictures{m_bmpNormal, m_bmpRollover, m_bmpActive, m_bmpRolloverActive,
                                m_bmpClicked, m_bmpOff,     m_bmpOffActive};
  m_roles.ApplyToggle(pictures, m_active, m_state);
  Refresh();
}

void ToggleBtmpButton::OnButton(wxCommandEvent& event) {
  // The filter is asked before the active flag, so clicks on an inactive button go through it too.
  if (!m_clickFilter.Pass()) {
    event.Skip(false);
    return;
  }
  event.Skip(m_alwaysClickable || m_active);
}
