// Fonts and receivers read as values: font keywords, standard fonts and
// logical font records, resolutions, style words and their messages;
// receiver lists of self and children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_vinst/instrument.h"
#include "test_compiler.h"
#include "views/vgr.h"
#include "views/view.h"

namespace fonts_receivers_test {

using qk::DWORD;
using qk::INT;

// The highest index of a message buffer, not its size: buffers are declared with kMsgHigh + 1
// characters.
constexpr DWORD kMsgHigh = 255;

// Keeps the two kinds of trouble apart: Message belongs to a read that fails, while Errors holds
// reports after which reading may still succeed.
struct TRead {
  bool Ok = false;
  std::string Message;
  vgr::TFontInfoEx Info;
  vgr::HFONT Font = nullptr;
  std::vector<std::string> Errors;
};

// The compiler lives only for this call, so the error texts are copied out of it. The font handle
// outlives it, and the tests release it after a successful read, except for the shared caption
// font.
TRead ReadFont(const std::string& text) {
  EXPECT_TRUE(view::Init_());  // fonts need the framework
  qk_test::CTestCompiler c(text);
  TRead r;
  char msg[kMsgHigh + 1] = "";
  void* font = nullptr;
  r.Ok = c.ReadFontEx(kMsgHigh, msg, r.Info, font);
  r.Font = static_cast<vgr::HFONT>(font);
  r.Message = msg;
  for (const auto& e : c.Errors) r.Errors.push_back(e.Text);
  return r;
}

// -(points * resolution / 72) rounded as the system rounds font heights.
INT Height(INT points, INT resolution) { return -((points * resolution * 2 + 72) / 144); }

TEST(ReadFontEx, StandardFontsOnlyForTheirFacesSizesAndWeights) {
  struct Case {
    const char* text;
    bool standard;
    std::uint32_t family, style;
  } cases[] = {
      {"TIMES, 12, bold", true, vgr::ffTimes, vgr::fsBold},
      {"courier, 10, normal", true, vgr::ffCourier, vgr::fsNormal},
      {"Swiss, 36, bolditalic", true, vgr::ffSwiss, vgr::fsBoldItalic},
      {"'SYSTEM', 9, normal", true, vgr::ffSystem, vgr::fsNormal},
      {"FIXED, 12, normal", true, vgr::ffFixed, vgr::fsNormal},
      {"Arial, 12, bold", false, 0, 0},             // face not in the list
      {"SYSTEM, 9, bold", false, 0, 0},             // the system face only normal
      {"FIXED, 10, normal", false, 0, 0},           // the fixed face only at 12
      {"TIMES, 11, bold", false, 0, 0},             // not a standard size
      {"TIMES, 12, bold, italic", false, 0, 0},     // further style words
      {"'TIMES (ANSI)', 12, bold", false, 0, 0},    // a character set
      {"TIMES, 12, light", false, 0, 0},            // a weight other than 400 and 700
  };
  // Every text must read without errors, standard or not; the table only decides which kind of
  // font results. Family and style are compared for standard fonts only, so the zeros in the other
  // rows are fillers.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    TRead r = ReadFont(k.text);
    ASSERT_TRUE(r.Ok) << r.Message;
    EXPECT_TRUE(r.Errors.empty());
    vgr::TFontInfo shortInfo;
    // The short form of the font information is available just for standard fonts, so its return
    // value tells the two kinds apart.
    EXPECT_EQ(k.standard, vgr::GetFontInfo(r.Font, shortInfo));
    if (k.standard) {
      EXPECT_EQ(k.family, shortInfo.Family);
      EXPECT_EQ(k.style, shortInfo.Style);
    }
    vgr::ReleaseFont(r.Font);
  }
}

TEST(ReadFontEx, LogicalFontRecords) {
  // Taken from the running system, so the expected heights hold at whatever resolution the test
  // runs.
  const INT screen = vgr::GetResolution();
  TRead r = ReadFont("Arial, 12, bold");
  ASSERT_TRUE(r.Ok) << r.Message;
  EXPECT_STREQ("Arial", r.Info.FaceName);
  EXPECT_EQ(vgr::fwBold, r.Info.Weight);
  EXPECT_EQ(Height(12, screen), r.Info.Height);
  EXPECT_EQ(vgr::DefaultCharSet(), r.Info.CharSet);
  EXPECT_EQ(4, r.Info.OutPrecision);
  EXPECT_EQ(2, r.Info.Quality);
  vgr::ReleaseFont(r.Font);

  // A resolution in range sizes the font; 600 counts as none.
  r = ReadFont("'Courier New', 10 (120), normal");
  ASSERT_TRUE(r.Ok) << r.Message;
  // 10 points at 120 give (10 * 120 * 2 + 72) / 144 = 17 in whole numbers, so the height is -17;
  // the exact value is 16.67.
  EXPECT_EQ(Height(10, 120), r.Info.Height);
  vgr::ReleaseFont(r.Font);
  r = ReadFont("'Courier New', 10 (600), normal");
  ASSERT_TRUE(r.Ok) << r.Message;
  EXPECT_EQ(Height(10, screen), r.Info.Height);
  vgr::ReleaseFont(r.Font);

  // Character set, and the style words after the weight.
  r = ReadFont("'Arial ( baltic )', 10, bold, underline, strikeout, italic");
  ASSERT_TRUE(r.Ok) << r.Message;
  // The character set in parentheses is cut from the face name together with the blanks around it,
  // and its lower-case spelling is accepted.
  EXPECT_STREQ("Arial", r.Info.FaceName);
  EXPECT_EQ(vgr::csBaltic, r.Info.CharSet);
  EXPECT_EQ(vgr::fwBold, r.Info.Weight);
  EXPECT_EQ(1, r.Info.Underline);
  EXPECT_EQ(1, r.Info.StrikeOut);
  EXPECT_EQ(1, r.Info.Italic);
  vgr::ReleaseFont(r.Font);
  r = ReadFont("Arial, 10, bolditalic");
  // One word sets two fields here: the weight and the italic flag.
  EXPECT_EQ(vgr::fwBold, r.Info.Weight);
  EXPECT_EQ(1, r.Info.Italic);
  vgr::ReleaseFont(r.Font);
}

TEST(ReadFontEx, KeywordsWordsAndFailures) {
  TRead r = ReadFont("font_caption");
  ASSERT_TRUE(r.Ok);
  // The keyword yields the very handle CaptionFont() returns, not a new font, and so it is not
  // released here.
  EXPECT_EQ(vgr::CaptionFont(), r.Font);
  vgr::TFontInfoEx caption;
  // The caption face depends on the system, so the expected name is read from the font itself.
  vgr::GetFontInfoEx(vgr::CaptionFont(), caption);
  EXPECT_STREQ(caption.FaceName, r.Info.FaceName);

  // Unknown words are reported and reading goes on with weight 400.
  const std::string unknown = qk_err_::_Unknown_keyword;
  // In the first text the unknown word stands in the weight's place, leaving the normal weight; in
  // the second, bold was already read and must survive the unknown word after it.
  for (const auto& [text, weight] : {std::pair{"Arial, 12, wavy", vgr::fwNormal},
                                     std::pair{"Arial, 12, bold, wavy", vgr::fwBold}}) {
    SCOPED_TRACE(text);
    r = ReadFont(text);
    ASSERT_TRUE(r.Ok) << r.Message;
    // Exactly one report is expected, and the read still counts as successful.
    EXPECT_EQ(std::vector<std::string>{unknown}, r.Errors);
    EXPECT_EQ(weight, r.Info.Weight);
    vgr::ReleaseFont(r.Font);
  }

  // Unlike an unknown word, these mistakes end the read: a number where the face or a style word
  // belongs, a missing comma, and a parenthesis left open. The message is compared whole,
  // including the quote added to the first one.
  struct Case {
    const char* text;
    std::string message;
  } failures[] = {
      {"12, 10, bold", std::string(qk_err_::_Expected_identifier) + " '"},
      {"Arial 12, bold", qk_err_::_Expected_comma},
      {"Arial, 12 (96, bold", qk_err_::_Expected_RParenthesis},
      {"Arial, 12, 5", qk_err_::_Expected_identifier},
      {"Arial, 12, bold, 5", qk_err_::_Expected_identifier},
  };
  for (const Case& k : failures) {
    SCOPED_TRACE(k.text);
    r = ReadFont(k.text);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(k.message, r.Message);
  }
}

TEST(ReadEquReceivers, SelfAndChildrenWhenTheApplicationIsBuilt) {
  qk_test::CTestCompiler c("= self, children; rest");
  // The flag has to be set before reading, since this test covers receivers as they are resolved
  // in a run build.
  c.Flags |= qk_comp::kModeRunBuild;
  vlist::CList list;
  char msg[kMsgHigh + 1] = "";
  ASSERT_TRUE(c.ReadEquReceivers(kMsgHigh, msg, 5, "login", list)) << msg;
  std::vector<INT> handles;
  for (vlist::CListElem* e = list.first; e; e = e->next)
    handles.push_back(static_cast<qk_vinst::CReceiverListElem*>(e)->Receiver);
  // self is stored as -2 and children as -4, in the order they were written.
  EXPECT_EQ((std::vector<INT>{-2, -4}), handles);
  vtape::TToken t;
  // The next token being "rest" shows that the closing semicolon was consumed with the list.
  ASSERT_TRUE(c.ReadToken(kMsgHigh, msg, t, false));
  EXPECT_EQ("rest", std::string(t.Text, t.Length));

  // A wrong separator: the receivers appended before stay.
  c.SetSource("= self children;");
  EXPECT_FALSE(c.ReadEquReceivers(kMsgHigh, msg, 5, "login", list));
  EXPECT_STREQ(qk_err_::_Syntax_error, msg);
  // The same list is passed again, and its count stays at the two receivers of the first read: the
  // failing text adds nothing, not even the self before the missing comma.
  EXPECT_EQ(2u, list.count);
  c.SetSource("self;");
  EXPECT_FALSE(c.ReadEquReceivers(kMsgHigh, msg, 5, "login", list));
  EXPECT_STREQ(qk_err_::_Expected_equ, msg);
  c.SetSource("= 5;");
  EXPECT_FALSE(c.ReadEquReceivers(kMsgHigh, msg, 5, "login", list));
  EXPECT_STREQ(qk_err_::_Expected_identifier, msg);
  EXPECT_EQ(2u, list.count);
  // The list's elements are released explicitly, once the last count has been checked.
  list.DisposeList();
}

}  // namespace fonts_receivers_test
