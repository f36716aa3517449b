/*
 * Resolves the path among the image resources, decodes the picture by its content and converts it
 * to a bitmap.
 */
#include "controls/picture_file.h"

#include <wx/image.h>
#include <wx/log.h>

#include "core/language_resources.h"

wxBitmap LoadPicture(const voltrane::LanguageResources& resources, const std::string& relativePath) {
  // Mutes the toolkit's log until return.
  wxLogNull quiet;
  wxImage image;
  const wxString path = wxString::FromUTF8(resources.ResourcePath(voltrane::E_Resource_Images, relativePath));
  if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk()) return wxBitmap();
  return wxBitmap(image);
}
