// The page writer: indentation, the two template forms, the colour digits,
// the page head, the frameset by position, and the renaming of a page
// whose name the application's directories find elsewhere. Each test
// writes into a folder of its own and reads the file back byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "qkw_http/page_writer.h"

namespace page_writer_tests {

namespace fs = std::filesystem;
using namespace qkw_http;

// Each test gets a folder named after itself and the process, so tests running at the same time do
// not meet. Leftovers are removed first, and only "target" is made, because the writer does not
// create folders.
class PageWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("qkw_http_pw_" + std::string(info->name()) + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "target");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Target() const { return (dir_ / "target").string(); }
  static std::string Read(const fs::path& p) {
    // Binary mode keeps the "\r\n" ends as they were written, which the byte for byte comparisons
    // rely on.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Opens "page.htm", lets the body write, closes and answers the file.
  template <typename F>
  std::string Written(F body) {
    CPageWriter w;
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function answering
    // a string cannot do.
    EXPECT_TRUE(w.Open(8, "page.htm", Target().c_str(), 0));
    body(w);
    // Closing comes before reading, so that the whole text has reached the file.
    EXPECT_TRUE(w.Close());
    return Read(dir_ / "target" / "page.htm");
  }
  fs::path dir_;
};

TEST_F(PageWriter, IndentsInTwoBlankUnits) {
  EXPECT_EQ("a\r\n    b\r\nc\r\nd\r\n", Written([](CPageWriter& w) {
              w.WriteLine(0, "a");
              w.Indent();
              w.WriteLine(0, "b");
              w.Unindent();
              w.WriteLine(0, "c");
              // One Unindent more than there were Indents: the level does not go below the margin,
              // and "d" starts there like "c".
              w.Unindent();
              w.WriteLine(0, "d");
            }));
}

TEST_F(PageWriter, Templates) {
  EXPECT_EQ("  <TITLE></TITLE>\r\n"
            "x-x\r\n"
            "a@b-@\r\n"
            "a-b\r\n"
            "a@-b-\r\n"
            "-c\r\n",
            Written([](CPageWriter& w) {
              w.WriteTemplate(255, "  <TITLE>@</TITLE>", 0, "");
              // A single value goes into every "@", here twice, while the list form below gives
              // each "@" the next value in turn.
              w.WriteTemplate(255, "@-@", 0, "x");
              // A value holding "@" ends the replacing after its insertion.
              w.WriteTemplate(255, "@-@", 2, "a@b");
              const char* ab[] = {"a", "b"};
              w.WriteTemplateList(255, "@-@", ab, 2);
              // Inserted text is never scanned; missing values are empty.
              const char* kept[] = {"a@", "b"};
              w.WriteTemplateList(255, "@-@-@", kept, 2);
              const char* empty[] = {"", "c"};
              // An empty value still uses up its "@", so "c" lands in the second place and not in
              // the first.
              w.WriteTemplateList(255, "@-@", empty, 2);
            }));
}

TEST_F(PageWriter, TemplateResultsAreCut) {
  const std::string value(300, 'v');
  // The limit counts the finished line without its end: "<" and 254 of the 300 letters make 255
  // characters. The closing ">" is lost, but "\r\n" is still added.
  const std::string out = Written([&](CPageWriter& w) { w.WriteTemplate(255, "<@>", 299, value.c_str()); });
  EXPECT_EQ("<" + std::string(254, 'v') + "\r\n", out);
}

TEST(ColorToHex, UpperCaseRedFirst) {
  char t[8] = {};
  // 10 is 0A, 200 is C8 and 30 is 1E. Each part keeps two digits, so black is six zeros and not
  // one.
  CPageWriter::ColorToHex(vgr::MakeRGB(10, 200, 30), 7, t);
  EXPECT_STREQ("0AC81E", t);
  CPageWriter::ColorToHex(vgr::MakeRGB(0, 0, 0), 7, t);
  EXPECT_STREQ("000000", t);
}

// The part both head tests share. The title passed is "A&B <x>"; its blank becomes "&nbsp;"
// besides the escaping of "&", "<" and ">".
const std::string kHeadLines =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
    "<HTML>\r\n<HEAD>\r\n\r\n"
    "  <META http-equiv=\"Content-Style-Type\" content=\"text/css\">\r\n"
    "  <META http-equiv=\"imagetoolbar\" content=\"no\">\r\n"
    "  <TITLE>A&amp;B&nbsp;&lt;x&gt;</TITLE>\r\n"
    "  <SCRIPT language=JavaScript src=\"lib.2.3.1.js\" type=\"text/javascript\"></SCRIPT>\r\n"
    "  <LINK href=\"styles.2.3.1.css\" rel=\"STYLESHEET\" type=\"text/css\">\r\n"
    "</HEAD>\r\n";

// Deliberately the head's title is escaped for HTML as the frameset's is,
// where it was once written as it stands: an application name with "&" or
// "<" made a page no browser reads as meant.
TEST_F(PageWriter, HeadTransparentAndColoured) {
  EXPECT_EQ(kHeadLines + "<BODY>\r\n</BODY></HTML>\r\n", Written([](CPageWriter& w) {
              // The last argument 1 asks for a transparent page: BODY gets no BGCOLOR and the
              // colour passed is ignored. With 0 below, 192 in each part gives #C0C0C0.
              w.WriteHead(7, "A&B <x>", vgr::MakeRGB(1, 2, 3), 1);
              // The level is raised on purpose: the closing tags are expected at the margin
              // whatever the indentation is.
              w.Indent();
              w.WriteBodyEnd();
            }));
  EXPECT_EQ(kHeadLines + "<BODY BGCOLOR=#C0C0C0>\r\n", Written([](CPageWriter& w) {
              w.WriteHead(7, "A&B <x>", vgr::MakeRGB(192, 192, 192), 0);
            }));
}

TEST_F(PageWriter, FramesetByPosition) {
  const std::string head =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\">\r\n"
      "<HTML>\r\n<HEAD>\r\n\r\n"
      "  <META http-equiv=\"Content-Style-Type\" content=\"text/css\">\r\n"
      "  <SCRIPT language=JavaScript src=\"frame.2.3.1.js\" type=\"text/javascript\"></SCRIPT>\r\n"
      "  <TITLE> Q&quot;1&quot; </TITLE>\r\n"
      "</HEAD>\r\n";
  const std::string tail = "</FRAMESET>\r\n</HTML>\r\n";
  const std::string tool = " <FRAME name=\"toolbar\" src=\"tool.htm\" scrolling=\"auto\">\r\n";
  const std::string main = " <FRAME name=\"main page\" src=\"main.htm\" scrolling=\"auto\">\r\n";
  // Positions 1 to 4 put the toolbar left, right, top and bottom. Frames fill the set in the order
  // written, so the toolbar comes first exactly where its 15% does. With another position, such as
  // 0 or 5, the opening tag and both frames are left out, but the closing tags are still written.
  const struct {
    DWORD position;
    std::string frames;
  } cases[] = {
      {1, "<FRAMESET rows=\"100%\" cols=\"15%,*\" >\r\n" + tool + main},
      {2, "<FRAMESET rows=\"100%\" cols=\"*,15%\" >\r\n" + main + tool},
      {3, "<FRAMESET rows=\"15%,*\" cols=\"100%\" >\r\n" + tool + main},
      {4, "<FRAMESET rows=\"*,15%\" cols=\"100%\" >\r\n" + main + tool},
      {5, ""},
      {0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(head + c.frames + tail,
              Written([&](CPageWriter& w) { w.WriteFrameset(4, "Q\"1\"", c.position, 15); }))
        << c.position;
}

TEST_F(PageWriter, RenamesWhileTheDirectoriesFindAnotherFile) {
  fs::create_directories(dir_ / "app" / "web");
  // Both main.htm and main0.htm are taken in the folder the "*.htm" rule leads to, so the search
  // must go past its first new name and stop at main1.htm.
  std::ofstream(dir_ / "app" / "web" / "main.htm") << "other";
  std::ofstream(dir_ / "app" / "web" / "main0.htm") << "other";
  std::ofstream(dir_ / "app" / "app.red") << "*.htm = web\n";
  FIOR::CRed2A red;
  const std::string redFile = (dir_ / "app" / "app.red").string();
  red.Load(DWORD(redFile.size()), redFile.c_str());

  CPageWriter w(&red);
  ASSERT_TRUE(w.Open(7, "main.htm", Target().c_str(), 1));
  char name[32] = {};
  // The name can change inside Open, so whoever links to the page has to ask for it afterwards and
  // not reuse the one passed in.
  w.GetName(31, name);
  EXPECT_STREQ("main1.htm", name);
  w.Close();
  EXPECT_TRUE(fs::exists(dir_ / "target" / "main1.htm"));

  // Without renaming, or when the found file is the target itself, the
  // name stays.
  CPageWriter plain(&red);
  ASSERT_TRUE(plain.Open(7, "main.htm", Target().c_str(), 0));
  EXPECT_STREQ("main.htm", plain.Name);
  plain.Close();
  CPageWriter same(&red);
  const std::string web = (dir_ / "app" / "web").string();
  // The target is now the folder the rule leads to, so the file found is the one about to be
  // written and does not count as another.
  ASSERT_TRUE(same.Open(7, "main.htm", web.c_str(), 1));
  EXPECT_STREQ("main.htm", same.Name);
  same.Close();
  CPageWriter free(&red);
  // The rule matches tool.htm as well, but web holds no such file, so nothing is found and
  // renaming, though allowed, does not happen.
  ASSERT_TRUE(free.Open(7, "tool.htm", Target().c_str(), 1));
  EXPECT_STREQ("tool.htm", free.Name);
  free.Close();
}

TEST_F(PageWriter, AFileThatCannotBeMadeWritesNothing) {
  CPageWriter w;
  const std::string missing = (dir_ / "no" / "such").string();
  EXPECT_FALSE(w.Open(7, "main.htm", missing.c_str(), 0));
  // After a failed Open the writing calls must do nothing, so a caller may go on to Close, which
  // reports the failure again. The missing folders are not created either.
  w.WriteLine(0, "x");
  w.WriteBodyEnd();
  EXPECT_FALSE(w.Close());
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

}  // namespace page_writer_tests
