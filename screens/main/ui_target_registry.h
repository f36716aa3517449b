// The one table from the worker's names of controls and prepared pictures
// (UiTarget, UiPicture) to the interface's windows and bitmaps. The frame
// registers the main screen's controls and prepared pictures once the
// screen is built; the notification handlers look the worker's names up
// here, so no window pointer ever crosses to the worker.
//
// Interface thread only. Windows are tracked, not owned: a window that is
// destroyed reads as unregistered from then on. Bitmaps are borrowed and
// must outlive their registration (the main screen owns them).
#pragma once

#include <array>
#include <cstddef>

#include <wx/weakref.h>
#include <wx/window.h>

#include "worker/ui_target.h"

class DialogError;
class wxBitmap;

class UiTargetRegistry {
 public:
  // Registering again replaces; null (or None) unregisters.
  void Register(voltrane::UiTarget target, wxWindow* window);
  void Register(voltrane::UiPicture picture, const wxBitmap* bitmap);
  // The error box that the worker opens, closes and writes into.
  void RegisterErrorBox(DialogError* dialog);

  // Null when not registered (or destroyed).
  wxWindow* Window(voltrane::UiTarget target) const;
  // The window as T, null when unregistered or of another kind.
  template <class T>
  T* Find(voltrane::UiTarget target) const {
    return dynamic_cast<T*>(Window(target));
  }
  const wxBitmap* Picture(voltrane::UiPicture picture) const;
  DialogError* ErrorBox() const;

 private:
  static constexpr std::size_t kTargets = static_cast<std::size_t>(voltrane::UiTarget::DeviceSchemePicture) + 1;
  static constexpr std::size_t kPictures = static_cast<std::size_t>(voltrane::UiPicture::SchemeUnitOff) + 1;

  std::array<wxWeakRef<wxWindow>, kTargets> m_windows;
  std::array<const wxBitmap*, kPictures> m_pictures{};
  wxWeakRef<wxWindow> m_errorBox;
};
