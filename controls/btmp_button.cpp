/*
 * Feeds four borrowed state pictures into the shared button roles and gates the button's own
 * clicks. The constructor, SetActive and SetImages all end in UpdateBitmaps, which applies the
 * pictures for the current flag and repaints. A click reaches OnButton first through the event
 * table, and goes on to the parent only if it is skipped there.
 */
#include "controls/btmp_button.h"

#include "controls/image_set.h"

wxBEGIN_EVENT_TABLE(BtmpButton, SkinnedButton)
  EVT_BUTTON(wxID_ANY, BtmpButton::OnButton)
wxEND_EVENT_TABLE()

namespace {

const wxBitmap* Picture(const ImageSet* images, voltrane::ImageState state) {
  return images ? images->Get(state) : nullptr;
}

}  // namespace

BtmpButton::BtmpButton(wxWindow* parent, wxWindowID id, const ImageSet* images, bool active, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : m_bmpNormal(Picture(images, voltrane::E_ImageState_Normal)),
      m_bmpRollover(Picture(images, voltrane::E_ImageState_Rollover)),
      m_bmpClicked(Picture(images, voltrane::E_ImageState_Clicked)),
      m_bmpOff(Picture(images, voltrane::E_ImageState_Off)),
      m_active(active) {
  // The label must be set before UpdateBitmaps: an inactive button without an "_off" picture keeps
  // this one in view.
  if (!m_bmpNormal) m_bmpNormal = Substitute(size);
  m_roles.label = m_bmpNormal;
  CreateButton(parent, id, m_bmpNormal, pos, size, style, validator, name);
  UpdateBitmaps();
}

BtmpButton::~BtmpButton() = default;

void BtmpButton::SetActive(bool active) {
  if (active == m_active) return;
  m_active = active;
  UpdateBitmaps();
}

// A picture absent from the new set leaves its role pointing into the old set, so the old set must
// stay alive while a role still uses it.
void BtmpButton::SetImages(const ImageSet* images) {
  m_bmpNormal = Picture(images, voltrane::E_ImageState_Normal);
  m_bmpRollover = Picture(images, voltrane::E_ImageState_Rollover);
  m_bmpClicked = Picture(images, voltrane::E_ImageState_Clicked);
  m_bmpOff = Picture(images, voltrane::E_ImageState_Off);
  UpdateBitmaps();
}

bool BtmpButton::SetActiveFlag(bool active) {
  m_active = active;
  return active;
}

void BtmpButton::UpdateBitmaps() {
  ButtonPictures pictures;
  pictures.normal = m_bmpNormal;
  pictures.rollover = m_bmpRollover;
  pictures.clicked = m_bmpClicked;
  pictures.off = m_bmpOff;
  m_roles.ApplyPush(pictures, m_active);
  Refresh();
}

void BtmpButton::OnButton(wxCommandEvent& event) {
  // The filter is asked before the flag is looked at, so an inactive click also uses up the
  // filter's open turn.
  if (!m_clickFilter.Pass()) {
    event.Skip(false);
    return;
  }
  event.Skip(m_active);
}
