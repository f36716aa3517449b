// The interface language, its texts and the paths of every run-time resource
// (pictures, texts, fonts, sounds) below <root>/resources/, with fallback
// to the English folder "en/".
// Thread: filled by the constructor before other threads exist; afterwards
// the const members may be called from any thread.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <vector>

namespace voltrane {

// A state picture of a button or panel; the value is its index in ImageSet.
enum ImageState : int {
  E_ImageState_Normal = 0,      // "_n"
  E_ImageState_Rollover,        // "_ro"
  E_ImageState_Active,          // "_a"
  E_ImageState_RolloverActive,  // "_roa"
  E_ImageState_Clicked,         // "_c"
  E_ImageState_Off,             // "_off"
  E_ImageState_OffActive,       // "_offa"
};

inline constexpr int ImageStateCount = 7;

// The file-name suffix of a state; "" for a value outside 0..6.
const char* ImageStateSuffix(int state);

// Resource kinds of ResourcePath.
enum ResourceKind : int {
  E_Resource_Images = 0,
  E_Resource_Texts = 1,
  E_Resource_Fonts = 2,
  E_Resource_Sounds = 3,
};

class LanguageResources {
 public:
  // `code`: "en", "pl", "es", "it", "fr" or "jpn" (index 0, 1, 2, 4, 3, 5).
  // Any other code is taken as "en", so that it can never reach a path.
  // `root`: the folder holding "resources/" (production: ProgramDataFolder()),
  // UTF-8; empty means the working folder. Loads the language's texts.txt
  // (or the English one); without either, the text list stays empty.
  LanguageResources(const std::string& code, std::string root);

  // Text number n (line n of texts.txt, from 0); the empty text past the
  // end or for a negative n.
  wxString GetText(int n) const;
  std::size_t TextCount() const { return m_texts.size(); }

  // <root>/resources/<kind folder><language folder><fileName> when that
  // regular file exists, else the same under "en/" (not checked). Kind
  // folders: 0 "images/", 1 "texts/", 2 "fonts/", 3 "sounds/", other "".
  std::string ResourcePath(int kind, const std::string& fileName) const;

  // <root>/resources/images/<language folder>[<folder>/]<baseName><suffix>.png
  // when that regular file exists, else the same under "en/" (not checked).
  std::string ImageStatePath(ImageState state, const std::string& folder,
                             const std::string& baseName) const;

  // 0 "en/", 1 "pl/", 2 "es/", 3 "fr/", 4 "it/", 5 "jpn/". Another index is
  // stored but leaves the folder as it was.
  void SetLanguageFolder(int index);

  int LanguageIndex() const { return m_languageIndex; }
  // The language code followed by "/", e.g. "pl/".
  const std::string& LanguageFolder() const { return m_languageFolder; }
  const std::string& Root() const { return m_root; }

 private:
  // The language's file below kindFolder, or the English path.
  std::string Pick(const std::string& kindFolder, const std::string& rest) const;

  std::string m_root;
  int m_languageIndex = 0;
  std::string m_languageFolder = "en/";
  std::vector<wxString> m_texts;
};

}  // namespace voltrane
