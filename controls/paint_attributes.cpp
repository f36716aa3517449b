/*
 * Fixes each colour only where none is set, without passing it on to child windows.
 */
#include "controls/paint_attributes.h"

#include <wx/window.h>

void KeepPaintAttributes(wxWindow& window) {
  if (!window.UseForegroundColour()) window.SetOwnForegroundColour(window.GetForegroundColour());
  if (!window.UseBackgroundColour()) window.SetOwnBackgroundColour(window.GetBackgroundColour());
}
