// The support files against the pages: every script function the golden
// pages call (apart from their own and the browser's) is defined in the
// support scripts, every class they name is in the style sheet, every
// support file of the copy table exists, and the pictures are readable
// GIF pictures.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "http_fixtures.h"
#include "qkw_http/wizard.h"

namespace support_tests {

namespace fs = std::filesystem;

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    out.insert((*it)[1].str());
  return out;
}

TEST(SupportFiles, DefineEveryFunctionAndClassThePagesUse) {
  const fs::path support = QKW_HTTP_SUPPORT_DIR;
  std::string scripts, styles;
  for (const auto& e : fs::directory_iterator(support)) {
    if (e.path().extension() == ".js") scripts += http_test::ReadFile(e.path());
    if (e.path().extension() == ".css") styles += http_test::ReadFile(e.path());
  }
  const std::set<std::string> defined = Matches(scripts, std::regex(R"(function\s+([A-Za-z_]\w*)\s*\()"));
  const std::set<std::string> classes = Matches(styles, std::regex(R"(\.([A-Za-z_][\w-]*))"));
  // What a browser gives every page.
  const std::set<std::string> browser = {"if", "setTimeout", "setInterval", "getElementById"};
  // Written by every main page around its panels (the converters' goldens
  // are pieces of a main page).
  const std::set<std::string> mainPage = {"RefreshAll"};
  std::size_t pages = 0;
  for (const auto& e : fs::directory_iterator(fs::path(QK_TEST_DATA_DIR) / "golden")) {
    if (e.path().extension() != ".htm") continue;
    ++pages;
    const std::string page = http_test::ReadFile(e.path());
    const std::set<std::string> own = Matches(page, std::regex(R"(function\s+([A-Za-z_]\w*)\s*\()"));
    // Calls in the scripts and event attributes (the style and source
    // attributes hold none).
    std::string code;
    for (const std::string& s : Matches(page, std::regex(R"(<SCRIPT[^>]*>([^<]*)</SCRIPT>)", std::regex::icase)))
      code += s + "\n";
    for (const std::string& s : Matches(page, std::regex(R"(\s(?:on\w+|_login_\d+_)=\"([^\"]*)\")", std::regex::icase)))
      code += s + "\n";
    for (const std::string& f : Matches(code, std::regex(R"(([A-Za-z_]\w*)\s*\()"))) {
      if (own.count(f) || browser.count(f) || mainPage.count(f)) continue;
      EXPECT_TRUE(defined.count(f)) << f << " called in " << e.path();
    }
    for (const std::string& c : Matches(page, std::regex(R"(class=\"?([A-Za-z_][\w-]*))")))
      EXPECT_TRUE(classes.count(c)) << "class " << c << " of " << e.path();
  }
  EXPECT_GT(pages, 5u);
}

TEST(SupportFiles, EveryFileOfTheCopyTableExistsAndThePicturesAreGifs) {
  const fs::path support = QKW_HTTP_SUPPORT_DIR;
  for (const char* name : qkw_http::SupportFiles) {
    const fs::path f = support / name;
    ASSERT_TRUE(fs::exists(f)) << name;
    if (f.extension() != ".gif") continue;
    const std::string bytes = http_test::ReadFile(f);
    EXPECT_EQ("GIF89a", bytes.substr(0, 6)) << name;
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(f.string()), "GIF")) << name;
    EXPECT_GT(picture.width(), 0) << name;
  }
}

}  // namespace support_tests
