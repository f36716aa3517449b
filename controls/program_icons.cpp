/*
 * Gathers five PNG sizes into one icon bundle, from which the toolkit picks a fitting size.
 */
#include "controls/program_icons.h"

#include <string>

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/log.h>

#include "core/language_resources.h"

wxIconBundle ProgramIcons(const voltrane::LanguageResources& resources) {
  wxIconBundle bundle;
  wxLogNull noLog;
  for (int size : {16, 24, 32, 48, 256}) {
    const std::string path = resources.ResourcePath(0, "icons/vant_icon_" + std::to_string(size) + ".png");
    wxBitmap bitmap;
    // A failed load adds nothing; if all five fail, the bundle is empty.
    if (bitmap.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) {
      wxIcon icon;
      icon.CopyFromBitmap(bitmap);
      bundle.AddIcon(icon);
    }
  }
  return bundle;
}
