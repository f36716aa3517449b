/*
 * Loads pictures from the language's images folder and owns what it hands out. Each call to Bitmap
 * or Set makes a new object, so callers should keep the pointer rather than ask again.
 */
#include "screens/sensors/picture_store.h"

#include <wx/bitmap.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "controls/image_set.h"
#include "core/language_resources.h"

PictureStore::PictureStore(const voltrane::LanguageResources& resources) : m_resources(resources) {}

// Defined here because the header only declares ImageSet and wxBitmap, which the owning pointers
// must delete.
PictureStore::~PictureStore() = default;

std::string PictureStore::Path(const std::string& path) const {
  return m_resources.ResourcePath(voltrane::E_Resource_Images, path);
}

wxImage PictureStore::Image(const std::string& path) const {
  const wxLogNull quiet;
  const wxString file = wxString::FromUTF8(Path(path));
  wxImage image;
  if (!wxFileExists(file) || !image.LoadFile(file) || !image.IsOk()) return wxImage();
  return image;
}

const wxBitmap* PictureStore::Bitmap(const std::string& path) {
  const wxImage image = Image(path);
  if (!image.IsOk()) return nullptr;
  // Held by pointer, so a growing vector does not move bitmaps already lent out.
  m_bitmaps.push_back(std::make_unique<wxBitmap>(image));
  return m_bitmaps.back().get();
}

const ImageSet* PictureStore::Set(const std::string& folder, const std::string& base) {
  const wxLogNull quiet;
  m_sets.push_back(std::make_unique<ImageSet>(&m_resources, folder, base));
  return m_sets.back().get();
}
