/*
 * Checks how a language code selects texts, resource files and button images, with English used
 * where the language has no file of its own. The fixture builds a small resources tree on disk,
 * and each LanguageResources object is given its root, or an empty root for relative paths.
 * Lookups test for the language's file first and otherwise return the English path without
 * checking that it exists, so many expected paths name files that were never written.
 */
#include "core/language_resources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"

namespace {

using voltrane::LanguageResources;
using voltrane::testing::TempFolder;
using voltrane::testing::WriteBytes;

// Gives both sides of a comparison as UTF-8 bytes, so expected texts can be plain literals.
std::string Utf8(const wxString& s) { return s.utf8_string(); }

// A program data folder with resources/ as the build installs it: English
// complete, other languages with only what differs.
class Resources : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture object with its own folder, so a test may overwrite
  // these files without affecting the others.
  void SetUp() override {
    // Seven texts, each number word standing at its own index, with indexes 3 and 4 empty. The
    // final line end does not add an eighth.
    WriteBytes(Res("texts/en/texts.txt"), "Zero\r\nOne\r\nTwo\r\n\r\n\r\nFive\r\nSix\r\n");
    WriteBytes(Res("texts/jpn/texts.txt"),
               voltrane::testing::Utf16WithBom(u"ゼロ\r\n一\r\n二\r\n", false));
    WriteBytes(Res("texts/pl/texts.txt"), "Zero\nJeden żółw\n");
    WriteBytes(Res("fonts/en/tt0246m.ttf"), "font");
    WriteBytes(Res("fonts/fr/tt0247m.ttf"), "font");
    WriteBytes(Res("sounds/en/click_100ms_A.wav"), "wav");
    WriteBytes(Res("images/en/main/GUI_TOP_close_ro.png"), "png");
    WriteBytes(Res("images/pl/main/GUI_TOP_close_ro.png"), "png");
    WriteBytes(Res("images/pl/logo_n.png"), "png");
    // Lies directly under the language folder, with no kind folder between, for the lookup of an
    // unknown kind.
    WriteBytes(Res("pl/odd.txt"), "x");
  }
  std::string Res(const std::string& relative) const { return m_root / ("resources/" + relative); }
  std::string Root() const { return m_root.Path(); }

  TempFolder m_root;
};

TEST_F(Resources, LanguageCodesGiveIndexAndFolder) {
  const struct {
    const char* code;
    int index;
    const char* folder;
  } cases[] = {
      {"en", 0, "en/"}, {"pl", 1, "pl/"}, {"es", 2, "es/"}, {"fr", 3, "fr/"},
      {"it", 4, "it/"}, {"jpn", 5, "jpn/"},
      // Anything else is English and never becomes part of a path.
      {"PL", 0, "en/"}, {"../../etc", 0, "en/"}, {"", 0, "en/"},
  };
  for (const auto& c : cases) {
    LanguageResources res(c.code, Root());
    EXPECT_EQ(res.LanguageIndex(), c.index) << c.code;
    // The folder carries its trailing slash.
    EXPECT_EQ(res.LanguageFolder(), c.folder) << c.code;
  }
}

TEST_F(Resources, TextsOfTheLanguageOrEnglish) {
  LanguageResources jpn("jpn", Root());
  // The count is the Japanese file's own 3, not the 7 of English: the fallback works per file and
  // does not fill in single missing texts.
  ASSERT_EQ(jpn.TextCount(), 3u) << "UTF-16 file with byte-order mark";
  EXPECT_EQ(Utf8(jpn.GetText(0)), "ゼロ");
  EXPECT_EQ(Utf8(jpn.GetText(2)), "二");

  LanguageResources pl("pl", Root());
  EXPECT_EQ(Utf8(pl.GetText(1)), "Jeden żółw") << "UTF-8 without mark";

  LanguageResources fr("fr", Root());  // no texts/fr/texts.txt
  ASSERT_EQ(fr.TextCount(), 7u);
  EXPECT_EQ(Utf8(fr.GetText(2)), "Two");
  EXPECT_EQ(Utf8(fr.GetText(3)), "") << "empty lines are texts";
  EXPECT_EQ(Utf8(fr.GetText(4)), "");
  EXPECT_EQ(Utf8(fr.GetText(5)), "Five");

  // Past the end, negative, and with no texts at all: the empty text.
  EXPECT_EQ(fr.GetText(7), wxString());
  EXPECT_EQ(fr.GetText(1000), wxString());
  EXPECT_EQ(fr.GetText(-1), wxString());
  // This root has no resources folder at all, so even the English fallback finds nothing;
  // construction must still succeed.
  TempFolder empty;
  LanguageResources none("en", empty.Path());
  EXPECT_EQ(none.TextCount(), 0u);
  EXPECT_EQ(none.GetText(0), wxString());
}

TEST_F(Resources, SameTextsWhateverTheEncoding) {
  // Has CRLF line ends and a final one, while the UTF-8 version below has bare LF and none. Both
  // must give three texts with an empty one in the middle.
  const std::u16string text = u"Połącz\r\n\r\nZapisano ustawienia.\r\n";
  WriteBytes(Res("texts/pl/texts.txt"), voltrane::testing::Utf16WithBom(text, true));
  // Has to be constructed before the next write replaces the UTF-16 file at the same path.
  LanguageResources utf16("pl", Root());
  WriteBytes(Res("texts/pl/texts.txt"), "Połącz\n\nZapisano ustawienia.");
  LanguageResources utf8("pl", Root());
  ASSERT_EQ(utf16.TextCount(), 3u);
  ASSERT_EQ(utf8.TextCount(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(utf16.GetText(i), utf8.GetText(i)) << i;
  EXPECT_EQ(Utf8(utf8.GetText(0)), "Połącz");
}

TEST_F(Resources, ResourcePathFallsBackToEnglish) {
  LanguageResources fr("fr", Root());
  const struct {
    // 0 selects images/, 1 texts/, 2 fonts/ and 3 sounds/. Other values, negative ones included,
    // add no folder.
    int kind;
    const char* file;
    std::string expected;
  } cases[] = {
      {2, "tt0246m.ttf", Res("fonts/en/tt0246m.ttf")},   // only in en/
      {2, "tt0247m.ttf", Res("fonts/fr/tt0247m.ttf")},   // the language's own
      {3, "click_100ms_A.wav", Res("sounds/en/click_100ms_A.wav")},
      {1, "dtc.txt", Res("texts/en/dtc.txt")},           // missing everywhere: English, unchecked
      {0, "main/GUI_TOP_close_ro.png", Res("images/en/main/GUI_TOP_close_ro.png")},
      {4, "odd.txt", Res("en/odd.txt")},                 // unknown kind: no kind folder
      {-1, "odd.txt", Res("en/odd.txt")},
  };
  for (const auto& c : cases) EXPECT_EQ(fr.ResourcePath(c.kind, c.file), c.expected) << c.kind << c.file;

  LanguageResources pl("pl", Root());
  // With an unknown kind the language's own folder is still tried before English.
  EXPECT_EQ(pl.ResourcePath(4, "odd.txt"), Res("pl/odd.txt"));
  // A folder of the file's name is not a file.
  std::filesystem::create_directories(Res("texts/pl/dir.txt"));
  EXPECT_EQ(pl.ResourcePath(1, "dir.txt"), Res("texts/en/dir.txt"));
}

TEST_F(Resources, ImageStatePaths) {
  LanguageResources pl("pl", Root());
  EXPECT_EQ(pl.ImageStatePath(voltrane::E_ImageState_Rollover, "main", "GUI_TOP_close"),
            Res("images/pl/main/GUI_TOP_close_ro.png"));
  // The tree holds only the rollover image of this button, so the normal state goes to the English
  // path although no such file exists there.
  EXPECT_EQ(pl.ImageStatePath(voltrane::E_ImageState_Normal, "main", "GUI_TOP_close"),
            Res("images/en/main/GUI_TOP_close_n.png"));
  EXPECT_EQ(pl.ImageStatePath(voltrane::E_ImageState_Normal, "", "logo"), Res("images/pl/logo_n.png"))
      << "empty folder: no extra /";
  EXPECT_EQ(pl.ImageStatePath(voltrane::E_ImageState_Active, "", "logo"), Res("images/en/logo_a.png"));

  // Indexed by state. Values 0 to 6 have a suffix; 7 is out of range and gets none.
  const char* const suffixes[] = {"_n", "_ro", "_a", "_roa", "_c", "_off", "_offa", "", ""};
  for (int state = 0; state < 9; ++state) {
    // The ninth round stands for -1, so that a negative state is covered as well.
    const int value = state == 8 ? -1 : state;
    // No btn image exists in any language, so each path is the English one and only the suffix
    // varies.
    EXPECT_EQ(pl.ImageStatePath(static_cast<voltrane::ImageState>(value), "p_dtc", "btn"),
              Res(std::string("images/en/p_dtc/btn") + suffixes[state] + ".png"))
        << value;
    EXPECT_STREQ(voltrane::ImageStateSuffix(value), suffixes[state]);
  }
}

TEST_F(Resources, RelativeRootAndLanguageFolderChanges) {
  // An empty root gives paths that start at "resources/", with no leading slash, relative to the
  // working directory.
  LanguageResources rel("es", "");
  EXPECT_EQ(rel.ResourcePath(2, "x.ttf"), "resources/fonts/en/x.ttf");
  EXPECT_EQ(rel.ImageStatePath(voltrane::E_ImageState_Off, "f_about", "ok"),
            "resources/images/en/f_about/ok_off.png");

  LanguageResources res("en", Root());
  const struct {
    int index;
    const char* folder;
  } cases[] = {{1, "pl/"}, {5, "jpn/"}, {9, "jpn/"}, {3, "fr/"}, {-1, "fr/"}, {4, "it/"}, {0, "en/"}, {2, "es/"}};
  // The rows depend on their order because they all change the same object. An unknown index is
  // stored but leaves the folder alone: after 5, index 9 still has "jpn/", and after 3, index -1
  // still has "fr/".
  for (const auto& c : cases) {
    res.SetLanguageFolder(c.index);
    EXPECT_EQ(res.LanguageIndex(), c.index);
    EXPECT_EQ(res.LanguageFolder(), c.folder) << c.index;
  }
  res.SetLanguageFolder(1);
  // The object was created for English, so finding the Polish image shows that lookups follow the
  // changed folder.
  EXPECT_EQ(res.ResourcePath(0, "logo_n.png"), Res("images/pl/logo_n.png"));
}

}  // namespace
