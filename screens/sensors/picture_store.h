// The pictures and image sets of one page, loaded once and kept for the
// page's life; controls only borrow them. A missing or broken file gives a
// null picture (no message). Interface thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/image.h>

class ImageSet;
class wxBitmap;
namespace voltrane {
class LanguageResources;
}

class PictureStore {
 public:
  explicit PictureStore(const voltrane::LanguageResources& resources);
  ~PictureStore();

  // "<folder>/<file>" below the language's images folder.
  const wxBitmap* Bitmap(const std::string& path);
  // The same picture as an image (invalid when absent), for the controls
  // that copy their pictures.
  wxImage Image(const std::string& path) const;
  std::string Path(const std::string& path) const;
  const ImageSet* Set(const std::string& folder, const std::string& base);
  const voltrane::LanguageResources& Resources() const { return m_resources; }

 private:
  const voltrane::LanguageResources& m_resources;
  std::vector<std::unique_ptr<wxBitmap>> m_bitmaps;
  std::vector<std::unique_ptr<ImageSet>> m_sets;
};
