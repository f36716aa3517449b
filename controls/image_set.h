// The seven state pictures of one button or panel ("_n", "_ro", "_a", "_roa",
// "_c", "_off", "_offa"; see ImageState), loaded once from the resources.
// Ownership: the set owns its pictures and frees them with itself; controls
// and panels borrow the pointers, so the set's owner (the window that built
// it) keeps it alive for as long as any control shows one of them.
// Thread: interface thread only (pictures are toolkit objects).
#pragma once

#include <array>
#include <memory>

#include <wx/string.h>

#include "core/language_resources.h"

class wxBitmap;

class ImageSet {
 public:
  // An empty set: every state absent.
  ImageSet();
  // Loads every state of `name` in `folder` (may be empty) below the
  // language's images folder, with the English fallback of ImageStatePath.
  // A state whose file is missing or does not decode is absent; neither
  // gives a message (the toolkit's logging is silenced while loading).
  // Without `resources` the set is empty.
  ImageSet(const voltrane::LanguageResources* resources, const wxString& folder, const wxString& name);
  ~ImageSet();
  ImageSet(const ImageSet&) = delete;
  ImageSet& operator=(const ImageSet&) = delete;

  // The picture of `state`, null when absent or when `state` lies outside 0..6.
  // The pointer stays valid for the set's lifetime.
  const wxBitmap* Get(int state) const;
  const wxBitmap* operator[](int state) const { return Get(state); }
  // How many of the seven states have a picture.
  int Count() const;

 private:
  std::array<std::unique_ptr<wxBitmap>, voltrane::ImageStateCount> m_bitmaps;
};
