// A push button drawn from the "_n", "_ro", "_c" and "_off" pictures of an
// ImageSet. It has an active flag of its own, apart from the toolkit's
// enabled state: an inactive button shows "_off" and keeps its clicks from
// the owner, while its window stays enabled. A click (release inside) is
// sent as wxEVT_BUTTON with the button's identifier; one that comes within
// 250 ms of the last click that passed the filter is swallowed, and so is
// every click of an inactive button (which still closes the filter).
// Owners handle wxEVT_BUTTON on the button's parent or above: a handler
// bound on the button itself would run before the filter.
// Pictures are borrowed from the set, whose owner keeps it alive longer
// than the button. Interface thread only.
#pragma once

#include <wx/button.h>
#include <wx/validate.h>

#include "controls/skinned_button.h"

class ImageSet;

class BtmpButton : public SkinnedButton {
 public:
  // Without "_n" the button shows a blank picture of `size`.
  BtmpButton(wxWindow* parent, wxWindowID id, const ImageSet* images, bool active,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
             const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);
  ~BtmpButton() override;

  // A changed flag is stored and the pictures applied; an equal one does nothing.
  void SetActive(bool active);
  bool GetActive() const { return m_active; }
  // Takes the "_n", "_ro", "_c" and "_off" pictures of `images` as they are
  // (absent included, no blank substitute) and applies them.
  void SetImages(const ImageSet* images);
  // Stores the flag without applying pictures: clicks follow it at once,
  // the look only when pictures are next applied. Returns `active`.
  // (Named apart from wxWindow::Enable, which it must not hide.)
  bool SetActiveFlag(bool active);

 private:
  bool ActiveForKeyboard() const override { return m_active; }
  void UpdateBitmaps();
  void OnButton(wxCommandEvent& event);

  const wxBitmap* m_bmpNormal = nullptr;
  const wxBitmap* m_bmpRollover = nullptr;
  const wxBitmap* m_bmpClicked = nullptr;
  const wxBitmap* m_bmpOff = nullptr;
  bool m_active = false;

  wxDECLARE_EVENT_TABLE();
};
