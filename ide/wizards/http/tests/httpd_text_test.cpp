// The httpd text's pieces: the relative path with either separator, the
// directory rule in its cases, the head with and without login, and the
// instance name passing over a name the application already uses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dv_note/textview.h"
#include "qkw_http/httpd_text.h"
#include "rtbase/str.h"
#include "http_fixtures.h"
#include "test_host.h"

namespace httpd_text_tests {

namespace fs = std::filesystem;
using namespace qkw_http;

TEST(RelativePath, Examples) {
  const struct {
    const char* base;
    const char* target;
    bool ok;
    const char* out;
  } cases[] = {
      {"C:\\App", "C:\\App\\web", true, ".\\web"},
      {"C:\\App\\x", "C:\\App\\web", true, "..\\web"},
      {"C:\\App\\sub", "C:\\App", true, "..\\"},
      {"C:\\App", "D:\\web", false, ""},
      {"C:\\App", "C:\\App", true, ""},
      {"/srv/app", "/srv/app/web", true, "./web"},
      {"/srv/app/x", "/srv/app/web", true, "../web"},
      {"/srv/app/sub", "/srv/app", true, "../"},
      {"/srv/app", "/opt/web", false, ""},
      {"C:\\App", "C:\\Apples", true, "..\\Apples"},
  };
  for (const auto& c : cases) {
    // The array starts with other text because refused pairs expect an empty string: the function
    // must clear the output even when it fails. 259 is the highest index, not the size.
    char out[260] = "junk";
    EXPECT_EQ(c.ok, RelativePath(c.base, c.target, 259, out) != 0) << c.base << " " << c.target;
    EXPECT_STREQ(c.out, out) << c.base << " " << c.target;
  }
}

class Rule : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qkw_http_rule_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "app");
    fs::create_directories(root_ / "web");
    // The unnamed stream closes at the end of the statement, so the rule is on disk before Load
    // reads it.
    std::ofstream(root_ / "app" / "app.red") << "*.bmp = pictures\n";
    const std::string red = (root_ / "app" / "app.red").string();
    red_.Load(qk::DWORD(red.size()), red.c_str());
  }
  void TearDown() override { fs::remove_all(root_); }
  // Lists the rules in their order, as the tests check position too. Only a rule's first folder is
  // shown, and nothing after "=" when it has none.
  std::string Rules() {
    std::string out;
    for (FIOR::TRedRule* r = red_.rules; r != nullptr; r = r->next)
      out += std::string(r->pattern) + "=" + (r->dirs ? r->dirs->dir : "") + ";";
    return out;
  }
  fs::path root_;
  FIOR::CRed2A red_;
};

// The steps share red_ and build on one another, so their order matters: the rule added for web is
// what later finds index.htm there.
TEST_F(Rule, AddedInFrontOnlyWhenTheDirectoriesDoNotFindTheIndexThere) {
  // The base folder itself: no rule.
  AddRedirectionRule(red_, red_.baseDir, 8, "index.htm");
  EXPECT_EQ("*.bmp=pictures;", Rules());
  // A sibling folder: a rule going up.
  char web[260] = {};
  red_.FullPath(259, (root_ / "web").c_str(), 259, web);
  AddRedirectionRule(red_, web, 8, "index.htm");
  EXPECT_EQ("index.htm=..\\web;*.bmp=pictures;", Rules());
  // Found there already (the rule just added finds the file): no second.
  std::ofstream(root_ / "web" / "index.htm") << "x";
  AddRedirectionRule(red_, web, 8, "index.htm");
  EXPECT_EQ("index.htm=..\\web;*.bmp=pictures;", Rules());
  // No common root: the rule holds the folder as it is.
  AddRedirectionRule(red_, "D:\\pages", 8, "main0.htm");
  EXPECT_EQ("main0.htm=D:\\pages;index.htm=..\\web;*.bmp=pictures;", Rules());
}

TEST(HttpdText, NameAndHead) {
  http_test::CHttpTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  ASSERT_TRUE(host.Run(std::string(QK_TEST_DATA_DIR) + "/reader.qk")) << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(nullptr, main);
  char name[kInstanceNameHigh + 1] = {};
  MakeInstanceName(*main->PCompiler, kInstanceNameHigh, name);
  EXPECT_STREQ("httpd_wizard2", name);

  // The procedure swaps the outer bytes of a colour. For 2017290 (low byte 10, middle 200, high
  // 30) the sum is hexadecimal AC81E, five digits, and the loop puts one "0" in front to make six.
  const std::string procedure =
      "procedure CreateColor( c : longcard ): string;\r\n"
      "var s : string;\r\n"
      "begin \r\n"
      "  s = str( bitshl(bitand( c, 255 ),16) + bitand( c, 65280 ) + bitshr(bitand( c, 16711680 ), 16 ), 16 );\r\n"
      "  while length( s ) < 6 do    s = '0'+s;  end; (* while *)  return s;\r\n"
      "end_procedure;\r\n";
  // A login adds only the access line, between the head and the procedure. Each pass takes a new
  // view, since the whole text is compared.
  for (bool login : {false, true}) {
    dv_note::CTextView view;
    view.Init(vcore::TRect{0, 0, 200, 100});
    WriteHttpdHead(&view, name, login);
    EXPECT_EQ(std::string("httpd httpd_wizard2;\r\n") + (login ? "access = [ 0..4294967294 ];\r\n" : "") + procedure,
              http_test::ViewText(view));
    view.Done();
  }
  host.Stop();
}

}  // namespace httpd_text_tests
