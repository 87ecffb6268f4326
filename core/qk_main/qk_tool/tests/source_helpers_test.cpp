// The source-text helpers: backward search, file messages, window texts,
// system colours, fonts that do not read back, the coloured identifier
// buffer and the expression checks over a compiled fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../../qk_expr/tests/element_fixture.h"
#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_tool/colored_ids.h"
#include "qk_tool/colors.h"
#include "qk_tool/expressions.h"
#include "qk_tool/fonts.h"
#include "qk_tool/sourcetext.h"
#include "qk_tool/window_texts.h"
#include "qk_vinst/instrument.h"
#include "views/view.h"
#include "views/vscreen.h"

namespace {

using qk::DWORD;
using qk::INT;

// The position is the index just behind the last match, less 2 when counted from there, so it
// equals the start of the match just for a two-character sub. An empty text gives -1 even with an
// empty sub.
TEST(SourceHelpers, BackwardSearchFileMessagesAndWindowTexts) {
  const struct {
    const char* text;
    const char* sub;
    INT pos;
  } searches[] = {
      {"abcabc", "bc", 4},   // the last "bc" ends at index 5: 5 - 1
      {"abcabc", "a", 2},    // the last "a" ends at index 3
      {"abc", "", 1},        // empty sub: length - 2
      {"abc", "x", -1},
      {"", "a", -1},
      {"", "", -1},
  };
  for (const auto& s : searches) EXPECT_EQ(qk_tool::RPos(63, s.text, 63, s.sub), s.pos) << s.text << "/" << s.sub;

  char buffer[32];
  // Capacities are passed as highest indexes, hence the "- 1". The directory is dropped at a
  // backslash as well as at a slash.
  qk_tool::MakeFileNameErrorString(sizeof buffer - 1, buffer, 63, "C:\\data\\pic.bmp", 63, "chyba");
  EXPECT_STREQ(buffer, "pic.bmp - chyba");
  qk_tool::MakeFileNameErrorString(sizeof buffer - 1, buffer, 63, "/srv/app/x.txt", 63, "gone");
  EXPECT_STREQ(buffer, "x.txt - gone");
  // Highest index 9 leaves room for ten characters, exactly "name.txt -". No terminator is written
  // then, so the length is taken with a bound.
  qk_tool::MakeFileNameErrorString(9, buffer, 63, "name.txt", 63, "a long message");
  EXPECT_EQ(std::string(buffer, rtbase::StrLength(9, buffer)), "name.txt -");  // cut at the capacity

  // With both switches off the text is just the position, and it replaces what the buffer held.
  // With both on, the size follows the position and the result goes behind the old text.
  qk_tool::CreatePositionString(-5, 10, 200, 30, false, false, sizeof buffer - 1, buffer);
  EXPECT_STREQ(buffer, "-5, 10");
  qk_tool::CreatePositionString(1, 2, 3, 4, true, true, sizeof buffer - 1, buffer);
  EXPECT_STREQ(buffer, "-5, 101, 2, 3, 4");  // appended
  const struct {
    DWORD flags;
    const char* text;
  } disables[] = {
      {qk_vinst::kAllWinOptions, ""},
      {0, "move, zoom, minimize, maximize"},
      {qk_vinst::woMove | qk_vinst::woMinimize, "zoom, maximize"},
      {qk_vinst::woZoom | qk_vinst::woMaximize, "move, minimize"},
  };
  // The text names the options missing from the flags: with move and minimize set, "zoom,
  // maximize" remains. Each call starts the buffer afresh.
  for (const auto& d : disables) {
    qk_tool::CreateWinDisableString(d.flags, false, sizeof buffer - 1, buffer);
    EXPECT_STREQ(buffer, d.text) << d.flags;
  }
}

TEST(SourceHelpers, SystemColoursAndFontsThatDoNotReadBack) {
  ASSERT_TRUE(view::Init_());
  DWORD color = 0;
  ASSERT_TRUE(qk_tool::GetWindowsColor(15, color));
  // The mask drops the top byte of the table's entry, so the result carries 8F there and the
  // entry's low 24 bits below it.
  EXPECT_EQ(color, 0x8F000000u | (vcore::WindowsColor[15] & 0xFFFFFF));
  EXPECT_FALSE(qk_tool::GetWindowsColor(31, color));

  // An underlined font is written as its weight followed by "underline";
  // the reader takes a weight name only as the whole style.
  vgr::TFontInfoEx info;
  info.Height = -13;
  info.Weight = vgr::fwBold;
  info.Underline = 1;
  rtbase::StrAssign(sizeof info.FaceName - 1, info.FaceName, 5, "Arial");
  char text[256] = "";
  ASSERT_TRUE(qk_tool::CreateFontStringInfo(info, 96, false, false, sizeof text - 1, text));
  // The text must hold the weight's name directly followed by the attribute, since that is the
  // form the reader below refuses.
  EXPECT_NE(std::string(text).find(std::string(vgr::GetWeightName(vgr::fwBold)) + ", underline"), std::string::npos)
      << text;
  vgr::HFONT font = nullptr;
  // False here reports a style that was not understood, not a missing font. The caller still
  // receives a handle and has to release it.
  EXPECT_FALSE(qk_tool::CreateFontEx(sizeof text - 1, text, font));
  EXPECT_NE(font, nullptr);  // made all the same
  vgr::ReleaseFont(font);

  vgr::HFONT font10 = nullptr, font9 = nullptr;
  // Both handles belong to the caller. They are ordinary fonts, not stock ones with a keyword, so
  // each is released at the end.
  qk_tool::CreateDefaultTextFonts(font10, font9);
  ASSERT_NE(font10, nullptr);
  ASSERT_NE(font9, nullptr);
  EXPECT_NE(font10, font9);
  EXPECT_FALSE(qk_tool::IsShortcuttedFont(font10));
  char described[256] = "";
  ASSERT_TRUE(qk_tool::CreateFontStringHandle(font9, false, sizeof described - 1, described));
  // The description carries the point size after the face, so ", 9" shows that the second handle
  // is the smaller font.
  EXPECT_NE(std::string(described).find(", 9"), std::string::npos) << described;
  vgr::ReleaseFont(font10);
  vgr::ReleaseFont(font9);
}

// Font records written as descriptions: the character set's name, the
// points at the given resolution, the italic forms, the weight followed by
// the attributes, and with the normalising switch the generic faces and 96.
TEST(SourceHelpers, FontDescriptionsAreWrittenFromTheRecord) {
  ASSERT_TRUE(view::Init_());
  const struct {
    const char* face;
    qk::INT height, weight;
    bool italic, underline, strikeout;
    qk::INT resolution;
    bool normalize;
    const char* text;
  } cases[] = {
      {"Verdana", -13, vgr::fwNormal, false, false, false, 0, false, "'Verdana (EASTEUROPE)', 10, normal"},
      {"Verdana", -13, vgr::fwNormal, true, false, false, 0, false, "'Verdana (EASTEUROPE)', 10, italic"},
      {"Verdana", -13, vgr::fwBold, true, false, false, 0, false, "'Verdana (EASTEUROPE)', 10, bolditalic"},
      {"Verdana", -13, vgr::fwSemiBold, true, false, false, 0, false,
       "'Verdana (EASTEUROPE)', 10, semibold, italic"},
      {"Verdana", -13, vgr::fwBold, true, true, true, 0, false,
       "'Verdana (EASTEUROPE)', 10, bold, italic, underline, strikeout"},
      {"Verdana", -20, vgr::fwNormal, false, false, false, 120, false, "'Verdana (EASTEUROPE)', 12 (120), normal"},
      {"Verdana", -16, vgr::fwNormal, false, false, false, -1, false, "'Verdana (EASTEUROPE)', 12, normal"},
      {"Arial CE", -13, vgr::fwNormal, false, false, false, 120, true, "'Arial (EASTEUROPE)', 8 (96), normal"},
      {"Times New Roman CE", -16, vgr::fwBold, false, false, false, 0, true,
       "'Times New Roman (EASTEUROPE)', 12 (96), bold"},
      {"Courier New", -13, vgr::fwNormal, false, false, false, 0, true, "'Courier (EASTEUROPE)', 10 (96), normal"},
      {"Verdana", -13, vgr::fwNormal, false, false, false, 0, true, "'Verdana (EASTEUROPE)', 10 (96), normal"},
  };
  // Bold or normal with italic alone merges into one word, "bolditalic" or "italic". Another
  // weight, or a further attribute, makes a list, as in "semibold, italic".
  for (const auto& c : cases) {
    vgr::TFontInfoEx info;
    info.Height = c.height;
    info.Weight = c.weight;
    info.Italic = c.italic;
    info.Underline = c.underline;
    info.StrikeOut = c.strikeout;
    // The set is the same in each case, so each expected text has EASTEUROPE behind the face.
    info.CharSet = vgr::csEastEurope;
    rtbase::StrAssign(sizeof info.FaceName - 1, info.FaceName, DWORD(std::strlen(c.face)), c.face);
    // The switch is global to the process, so it is set for each case and cleared after the loop.
    // Left on, it would change the descriptions made by later tests.
    qk_main::FNormalizeFont = c.normalize;
    char text[256] = "";
    // Points are height * 72 / resolution, rounded: 20 at 120 gives 12, and 13 at 120 gives 7.8,
    // written as 8. Normalising changes the resolution shown to 96 but not that calculation.
    // Without it, 0 and -1 leave the resolution out, and the points come out as at 96.
    EXPECT_TRUE(qk_tool::CreateFontStringInfo(info, c.resolution, false, false, sizeof text - 1, text));
    EXPECT_STREQ(c.text, text);
  }
  qk_main::FNormalizeFont = 0;

  // A stock font is its keyword, appended where asked.
  char text[64] = "font = ";
  // The true asks for appending, which keeps the "font = " already in the buffer. A null handle
  // gives false.
  EXPECT_TRUE(qk_tool::CreateFontStringHandle(vgr::CaptionFont(), true, sizeof text - 1, text));
  EXPECT_STREQ("font = font_caption", text);
  EXPECT_FALSE(qk_tool::CreateFontStringHandle(nullptr, false, sizeof text - 1, text));
}

// Descriptions read into fonts: the framework's built-in fonts for their
// faces, sizes and plain styles (FIXED only at 12 points, SYSTEM only at 9,
// both normal), a logical font for everything else, with its character
// set, italic, underline and strikeout; the stock keywords; a wrong shape.
TEST(SourceHelpers, FontDescriptionsAreReadIntoBuiltInOrLogicalFonts) {
  ASSERT_TRUE(view::Init_());
  // The built-in families in the table run from 0 to 4, so -1 cannot be taken for one of them.
  constexpr qk::INT kLogical = -1;
  // The table's character set is an int for this value's sake: -1 lies outside the byte range of a
  // real set.
  constexpr int kDefaultSet = -1;
  const struct {
    const char* text;
    bool ok;
    qk::INT family;  // of a built-in font, or kLogical
    DWORD style;     // a built-in font's style set
    const char* face;
    qk::INT weight;
    bool italic, underline, strikeout;
    int charSet;  // kDefaultSet: the framework's default
  } cases[] = {
      {"'Courier', 10, bold", true, 0, vgr::fsBold, "COURIER", vgr::fwBold, false, false, false, kDefaultSet},
      {"'times', 36, bolditalic", true, 4, vgr::fsBoldItalic, "TIMES", vgr::fwBold, true, false, false, kDefaultSet},
      {"'Swiss', 9, italic", true, 2, vgr::fsItalic, "SWISS", vgr::fwNormal, true, false, false, kDefaultSet},
      {"'Fixed', 12, normal", true, 1, vgr::fsNormal, "FIXED", vgr::fwNormal, false, false, false, kDefaultSet},
      {"'Fixed', 12, bold", true, kLogical, 0, "Fixed", vgr::fwBold, false, false, false, kDefaultSet},
      {"'System', 9, normal", true, 3, vgr::fsNormal, "SYSTEM", vgr::fwNormal, false, false, false, kDefaultSet},
      {"'System', 10, normal", true, kLogical, 0, "System", vgr::fwNormal, false, false, false, kDefaultSet},
      {"'Courier', 11, normal", true, kLogical, 0, "Courier", vgr::fwNormal, false, false, false, kDefaultSet},
      {"'Courier', 10, semibold", true, kLogical, 0, "Courier", vgr::fwSemiBold, false, false, false, kDefaultSet},
      {"'Courier (ANSI)', 10, normal", true, kLogical, 0, "Courier", vgr::fwNormal, false, false, false,
       vgr::csAnsi},
      {"'Courier ( greek )', 10, normal", true, kLogical, 0, "Courier", vgr::fwNormal, false, false, false,
       vgr::csGreek},
      {"'Courier', 10, underline, strikeout,", true, kLogical, 0, "Courier", vgr::fwNormal, false, true, true, kDefaultSet},
      {"'Arial', 10, italic, underline", true, kLogical, 0, "Arial", vgr::fwNormal, true, true, false, kDefaultSet},
      {"'Arial', 10, slanted", false, kLogical, 0, "Arial", vgr::fwNormal, false, false, false, kDefaultSet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    vgr::HFONT font = nullptr;
    // The handle is required even where the result is false: the unknown style "slanted" still
    // gives a font of normal weight.
    EXPECT_EQ(c.ok, qk_tool::CreateFontEx(DWORD(std::strlen(c.text)), c.text, font));
    ASSERT_NE(nullptr, font);
    vgr::TFontInfo builtIn;
    // GetFontInfo succeeds just for a built-in font, so its answer tells the two kinds apart. The
    // family and style are compared only when it has filled the record.
    const bool isBuiltIn = vgr::GetFontInfo(font, builtIn);
    EXPECT_EQ(c.family != kLogical, isBuiltIn);
    if (isBuiltIn && c.family != kLogical) {
      EXPECT_EQ(DWORD(c.family), builtIn.Family);
      EXPECT_EQ(c.style, builtIn.Style);
    }
    vgr::TFontInfoEx info;
    // The extended record can be read for both kinds. The face's case also differs: "COURIER" from
    // the built-in font, "Courier" as typed from a logical one.
    ASSERT_TRUE(vgr::GetFontInfoEx(font, info));
    EXPECT_STREQ(c.face, info.FaceName);
    EXPECT_EQ(c.weight, info.Weight);
    EXPECT_EQ(c.italic, info.Italic != 0);
    EXPECT_EQ(c.underline, info.Underline != 0);
    EXPECT_EQ(c.strikeout, info.StrikeOut != 0);
    // The default set is asked for at run time, so the expectation does not depend on the
    // machine's setting.
    EXPECT_EQ(c.charSet == kDefaultSet ? vgr::DefaultCharSet() : std::uint8_t(c.charSet), info.CharSet);
    vgr::ReleaseFont(font);
  }

  vgr::HFONT font = nullptr;
  // The 11 is the length of the keyword. The result is the shared stock handle itself and not a
  // new font, so it is not released here.
  EXPECT_TRUE(qk_tool::CreateFontEx(11, "font_symbol", font));
  EXPECT_EQ(vgr::SymbolFont(), font);
  // In turn these lack the quoted face, the comma after it, the size, the style and the closing
  // bracket. Each breaks the overall shape, so the call must give false.
  for (const char* wrong : {"10, bold", "'Arial' 10, bold", "'Arial', bold", "'Arial', 10", "'Arial', 10 (96 bold"}) {
    font = nullptr;
    EXPECT_FALSE(qk_tool::CreateFontEx(DWORD(std::strlen(wrong)), wrong, font)) << wrong;
  }
}

// --- The coloured identifier buffer -----------------------------------------------------

std::vector<std::pair<std::string, int>> Records(const qk_tool::CColoredStringBuffer& b) {
  std::vector<std::pair<std::string, int>> out;
  const char* d = b.Data();
  // The data pointer may be null in a buffer that was never filled, so it is tested before
  // anything is read.
  for (DWORD at = 0; d && at < b.Used() && d[at] != 0;) {
    // The cast matters for long names: a length of 255 would be negative in a signed char.
    const DWORD n = std::uint8_t(d[at]);
    out.emplace_back(std::string(d + at + 2, n), std::uint8_t(d[at + 1]));
    // The 3 covers the length byte, the colour byte and the zero behind the name.
    at += n + 3;
  }
  return out;
}

TEST(ColoredStringBuffer, RecordsAreWrittenByteForByte) {
  qk_tool::CColoredStringBuffer b;
  b.AddId(63, "ab", 1);
  // "ab" needs 5 bytes for its record and 1 for the end mark, which makes the 6.
  EXPECT_EQ(b.Capacity(), 6u + 255u);  // grown to what was needed and 255 more
  b.AddId(63, "xyz", qk_tool::kOwnColorIndex);
  b.AddId(63, "", 4);  // an empty name would end the buffer: left out
  b.AddId(63, "q", 0);
  // Colour 0 is a valid value, as in the record of "q", because just a zero length ends the
  // buffer.
  const unsigned char golden[] = {2, 1, 'a', 'b', 0, 3, 255, 'x', 'y', 'z', 0, 1, 0, 'q', 0, 0};
  // The records take 5, 6 and 4 bytes, so 15 are used. The end mark is the sixteenth and is not
  // counted in Used.
  ASSERT_EQ(b.Used() + 1, sizeof golden);
  EXPECT_EQ(std::memcmp(b.Data(), golden, sizeof golden), 0);

  // The length has to fit one byte, so a name of 300 characters is cut to 255.
  const std::string longName(300, 'n');
  b.AddId(DWORD(longName.size()), longName.c_str(), 9);
  EXPECT_EQ(Records(b).back(), std::make_pair(std::string(255, 'n'), 9));
  EXPECT_EQ(b.Data()[b.Used()], 0);

  qk_tool::CColoredStringBuffer keywords;
  keywords.AppendInternalKeywords();
  const auto words = Records(keywords);
  ASSERT_EQ(words.size(), qk_tool::kInternalKeywordCount);
  // The 255 is the own-colour index, the same byte that the record of "xyz" holds above.
  for (const auto& w : words) EXPECT_EQ(w.second, 255) << w.first;
}

class ColoredFileTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                              ("qk_tool_colors_" + std::to_string(::getpid()));
  void SetUp() override {
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(view::Init_());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(ColoredFileTest, FileLinesBecomeRecordsAndFillATextView) {
  const std::string file = (dir / "colors.txt").string();
  {
    // The inner block closes the file, and so flushes it, before it is read. Binary mode keeps the
    // line ends exactly as written.
    std::ofstream out(file, std::ios::binary);
    out << "; identifiers and their colours\r\n"
        << "\r\n"
        << "alpha, 3\r\n"
        << "beta -\r\n"
        << "  gamma ,  300  \r\n"  // the low 8 bits of 300: 44
        << "delta\r\n"
        << ";epsilon 5\r\n"
        << std::string(300, 'w') << " 2\r\n";
  }
  qk_tool::CColoredStringBuffer b;
  b.AppendFromTextFile(DWORD(file.size()), file.c_str());
  // Comment lines and the blank line leave no record. A "-" gives 255, a missing number gives 0,
  // and 300 keeps 300 - 256 = 44. Blanks around the name and the comma are dropped.
  const std::vector<std::pair<std::string, int>> expected = {
      {"alpha", 3}, {"beta", 255}, {"gamma", 44}, {"delta", 0}, {std::string(255, 'w'), 2}};
  EXPECT_EQ(Records(b), expected);

  // A missing file adds nothing.
  qk_tool::CColoredStringBuffer none;
  none.AppendFromTextFile(63, "/nonexistent/colors.txt");
  EXPECT_TRUE(Records(none).empty());

  // Entries other than 3 and 44 stay 0, which is the colour expected for "delta" with index 0 and
  // for the long name with index 2.
  qk_tool::TColorArray colors = {};
  colors[3] = 0x123456;
  colors[44] = 0x00FF00;
  auto* view = new dv_note::CTextView;
  view->Init(vcore::TRect{0, 0, 200, 100});
  // This entry is missing from the expected list, so filling has to replace the view's
  // identifiers, not add to them.
  view->AddColoredId(63, "stale", 7);
  b.FillIntoTextView(view, colors);
  std::vector<std::pair<std::string, DWORD>> colored;
  for (vlist::CListElem* e = view->ColoredIdList.first; e; e = e->next) {
    // The word is copied by its stored length, so the check does not rely on a terminator.
    auto* c = static_cast<dv_note::CColoredIdListElem*>(e);
    colored.emplace_back(std::string(c->word, c->length), c->color);
  }
  // Sorting makes the comparison independent of the order in which the view keeps its list.
  std::sort(colored.begin(), colored.end());
  const std::vector<std::pair<std::string, DWORD>> expectedColors = {
      {"alpha", 0x123456}, {"beta", 255}, {"delta", 0}, {"gamma", 0x00FF00}, {std::string(255, 'w'), 0}};
  // "beta" has index 255 and comes out with the colour value 255 itself, while the other indexes
  // are looked up in the table.
  EXPECT_EQ(colored, expectedColors);
  view->Done();
  delete view;
}

// --- Expression checks ----------------------------------------------------------------

class ExpressionCheckTest : public ::testing::Test {
 protected:
  qk_test::CElementCompiler compiler;
  qk_test::CTestInstrument instrument{"meter"};
  // The check forms are given just the instrument and reach the compiler through this pointer. The
  // read forms take the compiler as an argument as well.
  void SetUp() override { instrument.PCompiler = &compiler; }
};

TEST_F(ExpressionCheckTest, RequiredAndOpenTypes) {
  qk_vinst::TErrorRecord error;
  // The type goes in as the requirement and comes out as the type found, so it is set again before
  // a call that needs a particular one.
  DWORD type = qk_tool::kAnyExpressionType;
  EXPECT_TRUE(qk_tool::CheckExpressionString(63, "1 + 2", type, &instrument, error)) << error.Message;
  EXPECT_EQ(type, DWORD(qk_def::vtLongReal));
  EXPECT_STREQ(error.Message, "");

  type = qk_def::vtString;
  // The text compiles, but a number is not the string asked for. The error is placed behind the
  // text: 5 characters + 1 = 6.
  EXPECT_FALSE(qk_tool::CheckExpressionString(63, "1 + 2", type, &instrument, error));
  EXPECT_STREQ(error.Message, "nesprávný typ"_cz);
  EXPECT_EQ(error.SourcePosition, 6);  // the text's length + 1

  type = qk_def::vtString;
  EXPECT_TRUE(qk_tool::CheckExpressionString(63, "'a' + 'b'", type, &instrument, error)) << error.Message;

  type = qk_tool::kAnyExpressionType;
  // Two values without an operator are a syntax error, so the position has to be a real one inside
  // the record.
  EXPECT_FALSE(qk_tool::CheckExpressionString(63, "1 2", type, &instrument, error));
  EXPECT_STREQ(error.Message, "očekáván výraz"_cz);
  EXPECT_GT(error.SourcePosition, 0);

  EXPECT_FALSE(qk_tool::CheckExpressionString(63, "(1 +", type, &instrument, error));
  EXPECT_STRNE(error.Message, "");
  EXPECT_GE(error.SourcePosition, 0);

  // Nothing is done for an empty text or without an instrument.
  error.SourcePosition = 99;
  // The position was set to 99 beforehand, so the checks below show that the record is reset even
  // when nothing is compiled.
  EXPECT_FALSE(qk_tool::CheckExpressionString(63, "", type, &instrument, error));
  EXPECT_STREQ(error.Message, "");
  EXPECT_EQ(error.SourcePosition, qk_vinst::kNoSourcePosition);
  EXPECT_FALSE(qk_tool::CheckExpressionString(63, "1", type, nullptr, error));
  // The check forms keep no tree with the instrument.
  EXPECT_TRUE(instrument.PReadExpressions == nullptr || instrument.PReadExpressions->first == nullptr);
}

TEST_F(ExpressionCheckTest, ReadFormsHandTheTreeOverAndDynamicTextsAreCut) {
  qk_vinst::TErrorRecord error;
  DWORD type = qk_tool::kAnyExpressionType;
  qk_expr::TExprTreeRecord* tree = nullptr;
  vdstr::TDStringA* text = nullptr;
  utilkit::DStrAssignChars(text, "2 * 3", 5);
  // On success the tree passes to the caller, who has to free it through the same compiler.
  ASSERT_TRUE(qk_tool::ReadExpressionDString(text, &instrument, &compiler, tree, type, error)) << error.Message;
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(type, DWORD(qk_def::vtLongReal));
  compiler.FreeExpression(tree);

  type = qk_def::vtBoolean;
  tree = nullptr;
  // A wrong type fails after the text was read, yet the tree stays null, so the caller has nothing
  // to free.
  EXPECT_FALSE(qk_tool::ReadExpressionString(63, "2 * 3", &instrument, &compiler, tree, type, error));
  EXPECT_EQ(tree, nullptr);
  EXPECT_STREQ(error.Message, "nesprávný typ"_cz);

  // A text longer than the compiled limit is cut: its end is lost, so the
  // expression misses its ";".
  std::string big = "1";
  while (big.size() < 5000) big += " + 1";
  // Each round adds 4 characters to the first one, so the loop stops at 1 + 4 * 1250 = 5001. The
  // expression itself is valid; just its length makes the check fail.
  utilkit::DStrAssignChars(text, big.c_str(), DWORD(big.size()));
  type = qk_tool::kAnyExpressionType;
  EXPECT_FALSE(qk_tool::CheckExpressionDString(text, type, &instrument, error));
  EXPECT_STRNE(error.Message, "");
  rtbase::StorageFree(text);
}

}  // namespace
