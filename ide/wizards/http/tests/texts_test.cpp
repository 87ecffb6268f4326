// The text services: the escapes (with the characters that could end a
// string, an attribute or a script), quoting, copying with cuts, the byte
// array's growth, the httpd list's marks and deletions through a recording
// environment, and the GIF conversion of a picture found through the
// application's directories.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dv_pict/imageview.h"
#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qk_wiz/requests.h"
#include "qkw_http/texts.h"
#include "test_pictures.h"
#include "views/view.h"

namespace texts_tests {

namespace fs = std::filesystem;
using namespace qkw_http;

std::string Html(const std::string& in, DWORD high = 255) {
  std::vector<char> b(high + 1, 0);
  CopyText(DWORD(in.size()), in.c_str(), high, b.data());
  EscapeHTML(high, b.data());
  return std::string(b.data(), strnlen(b.data(), high + 1));
}

std::string Script(const std::string& in, DWORD high = 255) {
  std::vector<char> b(high + 1, 0);
  CopyText(DWORD(in.size()), in.c_str(), high, b.data());
  EscapeScript(high, b.data());
  return std::string(b.data(), strnlen(b.data(), high + 1));
}

// The page shows the characters the engineer typed: a double quote and an
// apostrophe become their own references and a tilde and a circumflex stay,
// where look-alike glyphs (a curly quote, a small tilde) would show other
// characters than the switch's or the page's text holds.
TEST(Escapes, HtmlTable) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"&&&", "&amp;&amp;&amp;"},
      {"a < b", "a&nbsp;&lt;&nbsp;b"},
      {"x>y", "x&gt;y"},
      {"\"q\" 'a'", "&quot;q&quot;&nbsp;&#39;a&#39;"},
      {"~^", "~^"},
      {"&lt;", "&amp;lt;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.out, Html(c.in)) << c.in;
}

// A double quote is escaped rather than dropped, so that the text reaches
// the page whole; a control character becomes \xNN, so that a line break
// cannot end the script string.
TEST(Escapes, ScriptTable) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"\"a", "\\\"a"},
      {"'\"", "\\'\\\""},
      {"a\\b;c!@<>#", "a\\\\b\\;c\\!\\@\\<\\>\\#"},
      {"line\r\nend", "line\\x0D\\x0Aend"},
      {"~ ^", "~ ^"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.out, Script(c.in)) << c.in;
}

TEST(Escapes, CutDropsAWholeReplacement) {
  // Room for 6 characters: "ab&amp;" does not fit, so the reference goes
  // whole and no half reference or lone backslash ends the text.
  EXPECT_EQ("ab", Html("ab&c", 5));
  EXPECT_EQ("abcd", Script("abcd'x", 4));
  EXPECT_EQ("abc\\'", Script("abc'x", 4));
}

// A text in a script string of an attribute is escaped for the script
// first and for HTML after: an apostrophe or a double quote cannot end the
// string or the attribute, and a backslash at the end of a text is doubled,
// so that it cannot take the string's closing quote with it.
TEST(Escapes, ScriptInAttributeAndFileName) {
  char t[64] = "a'b\"c d";
  EscapeScriptInAttribute(63, t);
  EXPECT_STREQ("a\\&#39;b\\&quot;c&nbsp;d", t);
  char trailing[64] = "C:\\";
  EscapeScriptInAttribute(63, trailing);
  EXPECT_STREQ("C:\\\\", trailing);
  char f[64] = "my pic&<1>.gif";
  EscapeFileName(63, f);
  EXPECT_STREQ("my pic&amp;&lt;1&gt;.gif", f);
}

TEST(Texts, QuoteCopyAndDefault) {
  char q[8] = "";
  QuoteText(7, q);
  EXPECT_STREQ("''", q);
  char q2[8] = "abcdef";  // cut at the capacity
  QuoteText(7, q2);
  EXPECT_EQ(std::string("'abcdef"), std::string(q2, 7));
  char small[4] = {};
  CopyText(9, "abcdefghij", 3, small);
  EXPECT_EQ(std::string("abcd"), std::string(small, 4));
  char t[32] = "x=";
  AppendOrDefault(31, t, "", "none");
  EXPECT_STREQ("x=none", t);
  AppendOrDefault(31, t, "1", "none");
  EXPECT_STREQ("x=none1", t);
}

TEST(ByteArray, GrowsInStepsOf32) {
  CByteArray a;
  EXPECT_EQ(0u, a.Get(5));
  a.Set(40, 7);
  EXPECT_EQ(64u, a.High);
  a.Set(3, 9);
  a.Set(64, 1);
  EXPECT_EQ(64u, a.High);
  a.Set(65, 2);
  EXPECT_EQ(96u, a.High);
  EXPECT_EQ(7u, a.Get(40));
  EXPECT_EQ(9u, a.Get(3));
  EXPECT_EQ(2u, a.Get(65));
  EXPECT_EQ(0u, a.Get(66));
  EXPECT_EQ(0u, a.Get(97));
  a.Free();
  EXPECT_EQ(0u, a.High);
  EXPECT_EQ(0u, a.Get(40));
}

class CRecordingIDE : public qk_main::CIDE {
 public:
  bool ProcessWizardRequest(qk_main::TWizardRequestData* r) override {
    if (r->Code == qk_main::wrDeleteInstrument) deleted.push_back(r->Data.Instrument.Instrument);
    return true;
  }
  std::vector<qk_vinst::CInstrument*> deleted;
};

TEST(HttpdList, MarksByPositionAndDeletesTheMarked) {
  CHttpdInstrumentList list;
  qk_vinst::CInstrument* ids[3];
  for (int i = 0; i < 3; ++i) {
    auto* e = new CHttpdInstrumentElem;
    ids[i] = reinterpret_cast<qk_vinst::CInstrument*>(std::uintptr_t(0x1000 + i * 16));
    e->Instrument = ids[i];
    list.Append(e);
  }
  list.MarkForDeletion(0);
  list.MarkForDeletion(4);
  auto* first = static_cast<CHttpdInstrumentElem*>(list.first);
  EXPECT_EQ(0, first->Marked);
  list.MarkForDeletion(1);
  list.MarkForDeletion(3);
  EXPECT_EQ(1, first->Marked);

  CRecordingIDE ide;
  qk_main::CIDE* previous = qk_main::PIDE;
  qk_main::PIDE = &ide;
  list.DeleteMarked();
  qk_main::PIDE = previous;
  EXPECT_EQ((std::vector<qk_vinst::CInstrument*>{ids[0], ids[2]}), ide.deleted);
  EXPECT_EQ(3u, list.count);
}

class Gif : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path home = fs::temp_directory_path() / ("qkw_http_gif_home_" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(view::Init_());
    dv_pict::Init_();
  }
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("qkw_http_gif_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "app" / "pictures");
    fs::create_directories(root_ / "target");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(Gif, FoundThroughTheDirectoriesAndSavedInTheTargetByItsOwnName) {
  http_test::WriteGreyBitmap(root_ / "app" / "pictures" / "lamp.bmp", 3, 2);
  FIOR::CRed2A red;
  std::ofstream(root_ / "app" / "app.red") << "*.bmp = pictures\n";
  red.Load(DWORD((root_ / "app" / "app.red").string().size()), (root_ / "app" / "app.red").c_str());
  const std::string target = (root_ / "target").string();

  char name[260] = "..\\elsewhere\\lamp.bmp";
  std::int32_t w = -1, h = -1;
  EXPECT_FALSE(ConvertImageToGif(&red, target.c_str(), 259, name, w, h));
  EXPECT_STREQ("..\\elsewhere\\lamp.bmp", name);
  EXPECT_EQ(-1, w);

  std::strcpy(name, "lamp.bmp");
  ASSERT_TRUE(ConvertImageToGif(&red, target.c_str(), 259, name, w, h));
  EXPECT_STREQ("lamp.gif", name);
  EXPECT_EQ(3, w);
  EXPECT_EQ(2, h);
  std::ifstream gif(root_ / "target" / "lamp.gif", std::ios::binary);
  char magic[6] = {};
  gif.read(magic, 6);
  EXPECT_EQ("GIF8", std::string(magic, 4));

  // A name with a folder lands in the target folder under the file name.
  const std::string absolute = (root_ / "app" / "pictures" / "lamp.bmp").string();
  std::strcpy(name, absolute.c_str());
  ASSERT_TRUE(ConvertImageToGif(&red, target.c_str(), 259, name, w, h));
  EXPECT_STREQ("lamp.gif", name);
  EXPECT_FALSE(fs::exists(root_ / "app" / "pictures" / "lamp.gif"));
}

// A true-colour picture is reduced to a palette and written as a GIF; one
// that cannot be written (no target folder) answers FALSE and keeps its
// name, so the page names the picture the engineer gave.
TEST_F(Gif, ATrueColourPictureBecomesAGifAndAnUnwrittenOneKeepsItsName) {
  http_test::WriteColourBitmap(root_ / "app" / "pictures" / "sky.bmp", 5, 4);
  FIOR::CRed2A red;
  std::ofstream(root_ / "app" / "app.red") << "*.bmp = pictures\n";
  red.Load(DWORD((root_ / "app" / "app.red").string().size()), (root_ / "app" / "app.red").c_str());

  char name[260] = "sky.bmp";
  std::int32_t w = -1, h = -1;
  EXPECT_FALSE(ConvertImageToGif(&red, (root_ / "missing").string().c_str(), 259, name, w, h));
  EXPECT_STREQ("sky.bmp", name);
  EXPECT_EQ(-1, w);

  ASSERT_TRUE(ConvertImageToGif(&red, (root_ / "target").string().c_str(), 259, name, w, h));
  EXPECT_STREQ("sky.gif", name);
  EXPECT_EQ(5, w);
  EXPECT_EQ(4, h);
  std::ifstream in(root_ / "target" / "sky.gif", std::ios::binary);
  const std::string gif((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(gif.size(), 13u);
  EXPECT_EQ("GIF87a", gif.substr(0, 6));
  // A global table of 256 colours (flags 0xF7) and the trailer.
  EXPECT_EQ(0xF7, static_cast<unsigned char>(gif[10]));
  EXPECT_EQ(0x3B, static_cast<unsigned char>(gif.back()));
}

}  // namespace texts_tests
