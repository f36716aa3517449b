/*
 * Finds the files of the chosen language and holds its texts. The constructor matches the code
 * first, because loading texts.txt already needs the language folder. Paths are built by Pick,
 * which falls back to English file by file. SetLanguageFolder redirects later paths but does not
 * reload the texts.
 */
#include "core/language_resources.h"

#include <filesystem>
#include <system_error>

#include "core/text_file_reader.h"
#include "platform/paths.h"

namespace voltrane {
namespace {

struct Language {
  const char* code;
  int index;
};

// Codes in the order they are tested; the index is the language's number.
constexpr Language kLanguages[] = {{"en", 0}, {"pl", 1}, {"es", 2},
                                   {"it", 4}, {"fr", 3}, {"jpn", 5}};

// The position is the language's number, so French (3) stands before Italian (4), unlike the test
// order in kLanguages; both tables must agree.
constexpr const char* kFolderByIndex[] = {"en/", "pl/", "es/", "fr/", "it/", "jpn/"};

constexpr const char* kSuffixes[ImageStateCount] = {"_n", "_ro", "_a", "_roa",
                                                    "_c", "_off", "_offa"};

constexpr const char* kKindFolders[] = {"images/", "texts/", "fonts/", "sounds/"};

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

const char* ImageStateSuffix(int state) {
  return state >= 0 && state < ImageStateCount ? kSuffixes[state] : "";
}

LanguageResources::LanguageResources(const std::string& code, std::string root)
    : m_root(std::move(root)) {
  for (const Language& language : kLanguages) {
    if (code == language.code) {
      m_languageIndex = language.index;
      m_languageFolder = code + "/";
      break;
    }
  }
  std::vector<TextLine> lines;
  // Without the file the list stays empty, and GetText then gives the empty text for any number.
  if (!ReadTextFileLines(ResourcePath(E_Resource_Texts, "texts.txt"), lines)) return;
  m_texts.reserve(lines.size());
  // Blank lines keep their slot, since a text's number is its line's position counted from 0.
  for (const TextLine& line : lines) m_texts.push_back(wxString::FromUTF8(line.text));
}

wxString LanguageResources::GetText(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= m_texts.size()) return wxString();
  return m_texts[static_cast<std::size_t>(n)];
}

std::string LanguageResources::Pick(const std::string& kindFolder, const std::string& rest) const {
  const std::string base = JoinPath(m_root, "resources/" + kindFolder);
  const std::string candidate = base + m_languageFolder + rest;
  if (IsRegularFile(candidate)) return candidate;
  // The English path is returned unchecked, so it may name a file that does not exist.
  return base + "en/" + rest;
}

std::string LanguageResources::ResourcePath(int kind, const std::string& fileName) const {
  const bool known = kind >= 0 && kind < static_cast<int>(std::size(kKindFolders));
  return Pick(known ? kKindFolders[kind] : "", fileName);
}

std::string LanguageResources::ImageStatePath(ImageState state, const std::string& folder,
                                              const std::string& baseName) const {
  // For Polish, folder "menu", name "ok" and the suffix "_ro" lead to
  // resources/images/pl/menu/ok_ro.png.
  const std::string folderPart = folder.empty() ? std::string() : folder + "/";
  return Pick("images/", folderPart + baseName + ImageStateSuffix(state) + ".png");
}

void LanguageResources::SetLanguageFolder(int index) {
  m_languageIndex = index;
  if (index >= 0 && index < static_cast<int>(std::size(kFolderByIndex))) {
    m_languageFolder = kFolderByIndex[index];
  }
}

}  // namespace voltrane
