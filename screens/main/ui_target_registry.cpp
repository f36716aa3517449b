/*
 * Keeps one array per name type, indexed by the numeric value of the name, so a lookup is a bounds
 * check and one read. Registering ignores None and values past the table, and the lookups answer
 * null for the same values.
 */
#include "screens/main/ui_target_registry.h"

#include "controls/dialog_error.h"

using voltrane::UiPicture;
using voltrane::UiTarget;

void UiTargetRegistry::Register(UiTarget target, wxWindow* window) {
  const auto index = static_cast<std::size_t>(target);
  if (target == UiTarget::None || index >= kTargets) return;
  m_windows[index] = window;
}

void UiTargetRegistry::Register(UiPicture picture, const wxBitmap* bitmap) {
  const auto index = static_cast<std::size_t>(picture);
  if (picture == UiPicture::None || index >= kPictures) return;
  m_pictures[index] = bitmap;
}

void UiTargetRegistry::RegisterErrorBox(DialogError* dialog) { m_errorBox = dialog; }

wxWindow* UiTargetRegistry::Window(UiTarget target) const {
  const auto index = static_cast<std::size_t>(target);
  if (target == UiTarget::None || index >= kTargets) return nullptr;
  return m_windows[index].get();
}

const wxBitmap* UiTargetRegistry::Picture(UiPicture picture) const {
  const auto index = static_cast<std::size_t>(picture);
  if (picture == UiPicture::None || index >= kPictures) return nullptr;
  return m_pictures[index];
}

// The reference is kept as a plain wxWindow, so the cast restores the type; a destroyed dialog
// gives null here.
DialogError* UiTargetRegistry::ErrorBox() const { return dynamic_cast<DialogError*>(m_errorBox.get()); }
