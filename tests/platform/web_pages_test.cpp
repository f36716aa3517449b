// Web pages open through xdg-open with the address as one argument, and
// only https addresses open at all.
#include "platform/web_pages.h"

#include <gtest/gtest.h>

namespace voltrane {
namespace {

// Stands in for the real launcher, so no browser starts. The arguments are stored before the
// result is decided, which means a refused start is recorded too.
class RecordingLauncher : public ProgramLauncher {
 public:
  bool Start(const std::vector<std::string>& argv, std::string* error) override {
    started.push_back(argv);
    if (!succeed && error) *error = "refused";
    return succeed;
  }
  std::vector<std::vector<std::string>> started;
  bool succeed = true;
};

TEST(WebPages, AnHttpsAddressReachesXdgOpenAsOneArgument) {
  RecordingLauncher launcher;
  // The characters after "b=" have a meaning to a shell. They must arrive unchanged in a single
  // argument, neither split nor quoted.
  const std::string url = "https://example.test/privacy?a=1&b=$(reboot);x|y`id`";
  EXPECT_TRUE(OpenWebPage(url, launcher));
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0], (std::vector<std::string>{"xdg-open", url}));

  EXPECT_TRUE(OpenWebPage("HTTPS://example.test", launcher)) << "the scheme is case-insensitive";
  launcher.succeed = false;
  std::string error;
  EXPECT_FALSE(OpenWebPage("https://example.test", launcher, &error));
  EXPECT_EQ(error, "refused");
}

TEST(WebPages, OtherAddressesStartNothing) {
  RecordingLauncher launcher;
  // The list mixes wrong schemes, a missing host, and blanks or control characters before, inside
  // and after an address. A fresh `error` per address keeps an earlier message from hiding an
  // empty one.
  for (const std::string url :
       {"", "https://", "http://example.test", "file:///etc/passwd", "-https://example.test",
        "javascript:alert(1)", "https:///etc/passwd", "https://example.test/a b", "https://example.test\n-x",
        "https://example.test\t", " https://example.test", "ftp://example.test", "httpsx://example.test"}) {
    std::string error;
    EXPECT_FALSE(OpenWebPage(url, launcher, &error)) << url;
    EXPECT_FALSE(error.empty()) << url;
  }
  EXPECT_TRUE(launcher.started.empty());
}

}  // namespace
}  // namespace voltrane
