#include "controls/image_set.h"

#include <filesystem>
#include <system_error>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/log.h>

ImageSet::ImageSet() = default;

ImageSet::ImageSet(const voltrane::LanguageResources* resources, const wxString& folder, const wxString& name) {
  if (!resources) return;
  // Most controls lack some states; a missing picture is normal, not news.
  wxLogNull noLog;
  const std::string folderText(folder.utf8_str());
  const std::string nameText(name.utf8_str());
  for (int state = 0; state < voltrane::ImageStateCount; ++state) {
    const std::string path =
        resources->ImageStatePath(static_cast<voltrane::ImageState>(state), folderText, nameText);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    wxImage image;
    // A file that does not decode counts as absent: drawing an invalid
    // picture makes the toolkit assert.
    if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY) || !image.IsOk()) continue;
    auto bitmap = std::make_unique<wxBitmap>(image);
    if (bitmap->IsOk()) m_bitmaps[state] = std::move(bitmap);
  }
}

ImageSet::~ImageSet() = default;

const wxBitmap* ImageSet::Get(int state) const {
  if (state < 0 || state >= voltrane::ImageStateCount) return nullptr;
  return m_bitmaps[state].get();
}

int ImageSet::Count() const {
  int count = 0;
  for (const auto& bitmap : m_bitmaps) count += bitmap ? 1 : 0;
  return count;
}
