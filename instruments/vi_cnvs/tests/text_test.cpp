// Text objects: the statement with a literal, a constant expression and a
// live expression written back, "It''s", the font rows, the zoomed font
// hidden at height 0 and after a scale to tiny, the placeholder in the
// editor and nothing while running, hits, the handle, evaluation and a
// painted golden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_tool/fonts.h"
#include "shape_fixture.h"
#include "vi_cnvso/text.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvs_test::kHigh;
using vi_cnvso::CDrawText;
using vi_cnvso::kObjectText;

// Fixture for one text object at a time: Read or Make builds it from a statement and leaves it in
// object, and the helpers compare what it stores, shows and writes. A live expression reaches the
// label element, which SetUp declares before a test reads a statement naming it.
class Texts : public vi_cnvs_test::ShapeFixture<CDrawText> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  std::string font;  // the written form of a 12-pixel Arial
  qk_proc_test::CTestData* label = nullptr;
  void SetUp() override {
    ShapeFixture::SetUp();
    label = compiler.AddString("label", "level");
    vgr::TFontInfoEx info;
    info.Height = -12;
    // The capacity passed is one less than the array, which leaves room for the closing zero; 5 is
    // the length of "Arial".
    rtbase::StrAssign(sizeof info.FaceName - 1, info.FaceName, 5, "Arial");
    char text[256] = "";
    ASSERT_TRUE(qk_tool::CreateFontStringInfo(info, vgr::GetResolution(), false, true, sizeof text - 1, text));
    font = text;
  }
  // Joins the parts into one statement body: "0, 0," and "'Hello'" become "0, 0, 'Hello', font =
  // ...;". The head must bring its own trailing comma. The keyword is not part of the body; the
  // look selects it.
  bool Read(const std::string& head, const std::string& param, INT look = vi_cnvso::kLookOutline) {
    return Make(kObjectText, head + " " + param + ", font = " + font + ";", look);
  }
  std::vector<std::string> WrittenLines() {
    Written();
    return draw.Lines;
  }
  // Changes the label's value in place, then marks the table's cached results stale; without that
  // step Evaluate could go on answering from the old value.
  void SetLabel(const char* text) {
    qk_def::TValue& v = label->At(0);
    utilkit::DStrAssignChars(v.String, text, DWORD(std::strlen(text)));
    table.InvalidateAll();
  }
  // The stored text, cut by the length GetText reports and not by a closing zero.
  static std::string TextOf(const CDrawText* t) {
    DWORD n = 0;
    const char* chars = t->GetText(n);
    return std::string(chars, n);
  }
  // The text as displayed, which differs from the stored one when that is empty.
  std::string Shown() {
    DWORD n = 0;
    const char* t = object->ShownText(n);
    return std::string(t, n);
  }
};

TEST_F(Texts, StatementsKeepTheirTextsAndFontsWhenWrittenBack) {
  const struct {
    INT look;
    const char* keyword;
    const char* head;
    const char* param;
    // The text right after reading, before any Evaluate: the literal 'Tank', not the value of the
    // expression in braces.
    const char* text;
    // Null means the parameter is expected back exactly as it was given.
    const char* written;
  } cases[] = {
      {1, "text", "Label 10, 20,", "'It''s'", "It's", "'It''s' "},
      {2, "text_fill", "{selectable} 0, 5 {x},", "'Tank'  {label + 'x'}", "Tank", nullptr},
      // A constant expression is kept and written as the compiler rebuilds it.
      {1, "text", "1, 2,", "'a' + 'b'", "ab", "'ab'"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Read(c.head, c.param, c.look)) << c.param << ": " << err << " | " << (compiler.Errors.empty() ? "" : compiler.Errors.front().Text);
    EXPECT_TRUE(compiler.Errors.empty()) << c.param << ": " << (compiler.Errors.empty() ? "" : compiler.Errors.front().Text);
    EXPECT_EQ(TextOf(object), c.text);
    // Three lines are expected. For the first row the middle one is "  'It''s' , ": the blank
    // after the literal comes from the row, the comma from this comparison.
    EXPECT_EQ(WrittenLines(), (std::vector<std::string>{std::string(c.keyword) + " " + c.head + " ",
                                                        std::string("  ") + (c.written ? c.written : c.param) + ", ",
                                                        "  font = " + font + "; "}));
  }
  // From here object is the one the last row left, so the origin checked below is the 1 of "1,
  // 2,".
  EXPECT_NE(object->ConstantExpression, nullptr);
  EXPECT_EQ(object->FontHeight, -12);
  vi_cnvso::TDrawPoint o;
  object->GetOrigin(o);
  EXPECT_EQ(o.x, 1);

  // Faults: no font word, a text that is not constant, a missing brace.
  EXPECT_FALSE(Make(kObjectText, "1, 2, 'a', size = " + font + ";"));
  EXPECT_STREQ(err, "Neznámé klíčové slovo"_cz);
  // Emptied before each further statement, so that front() is the message of that statement and
  // not a leftover.
  compiler.Errors.clear();
  // Faults take two ways: a statement that cannot be read makes Make false with its message in
  // err, while a faulty expression is recorded as a compile error and Make still succeeds.
  ASSERT_TRUE(Make(kObjectText, "1, 2, label, font = " + font + ";"));
  ASSERT_FALSE(compiler.Errors.empty());
  EXPECT_EQ(compiler.Errors.front().Text, std::string("Očekáván konstantní výraz."_cz));
  compiler.Errors.clear();
  ASSERT_TRUE(Make(kObjectText, "1, 2, 'a' {label, font = " + font + ";"));
  ASSERT_FALSE(compiler.Errors.empty());
  EXPECT_EQ(compiler.Errors.front().Text, std::string("Očekáváno }"_cz));
  EXPECT_FALSE(Make(kObjectText, "1, 2;"));
}

TEST_F(Texts, TheZoomedFontHidesAtHeightZeroAndScaleNeverMakesZero) {
  ASSERT_TRUE(Read("0, 0,", "'Hello'"));
  const vcore::TRect before = Bounds();
  EXPECT_GT(before.w, 1);
  EXPECT_EQ(before.h, vgr::GetTextD(object->Font) + 1);
  // -12 * 0.05 is -0.6, less than one whole unit, so the zoomed height is 0 and the text hides.
  object->SetZoom(0.05f, 0.05f);
  EXPECT_TRUE(object->Hidden);
  const vcore::TRect hidden = Bounds();
  EXPECT_EQ(hidden.w, before.w);  // measured with the font it had
  const QImage nothing = vi_cnvs_test::PaintPage(100, 40, [&] {
    object->Paint(vi_cnvso::kPaintShown);
    object->DrawDragOutline();
  });
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(nothing.pixel(x, y), qRgb(255, 255, 255));
  // Zooming starts from the stored height, not from the last zoomed one; otherwise a text once at
  // 0 could not come back. Zoom 2 then gives -12 * 2 = -24.
  object->SetZoom(1.0f, 1.0f);
  EXPECT_FALSE(object->Hidden);
  object->SetZoom(2.0f, 2.0f);
  vgr::TFontInfoEx info;
  ASSERT_TRUE(vgr::GetFontInfoEx(object->Font, info));
  EXPECT_EQ(info.Height, -24);
  EXPECT_GT(Bounds().w, before.w);

  object->SetZoom(1.0f, 1.0f);
  // Scale changes the stored height itself: -12 * 0.01 is -0.12, held at -1 so that later scaling
  // has something to multiply.
  object->Scale(0.01f, 0.01f);
  EXPECT_EQ(object->FontHeight, -1);
  object->SetZoom(1.5f, 1.5f);
  object->SetZoom(1.0f, 1.0f);
  EXPECT_FALSE(object->Hidden);
  // Starts from the held -1, hence -200; the unrounded product would have given -24.
  object->Scale(200.0f, 200.0f);
  EXPECT_EQ(object->FontHeight, -200);
  EXPECT_EQ(object->FontWidth, 0);

  // Transforms leave a text; moves and the handle move it.
  ASSERT_TRUE(Read("10, 20,", "'Hello'"));
  object->Transform(1, 0, 0);
  EXPECT_EQ(object->Position[0].Value, 10);
  // The handle sits at 10, 20 and is caught two units off on both axes.
  ASSERT_TRUE(object->HitHandle(12, 18));
  // Must come before the move, which reports its distance from the saved position: 15 - 10 gives
  // dx=5, though the handle was caught at x 12.
  object->SaveDragStart();
  object->MoveHandle({15, 20});
  EXPECT_EQ(Status(), "x=15 y=20 ( dx=5 dy=0 )");
  INT idX = 0, idY = 0;
  char caption[kHigh + 1];
  ASSERT_TRUE(object->GetHandleProperties(idX, idY, kHigh, caption));
  EXPECT_EQ(idX, 200);
  EXPECT_STREQ(caption, "Pozice textu");
  object->ReleaseHandle();
  EXPECT_EQ(Status(), "x=15 y=20");
}

TEST_F(Texts, AnEmptyTextIsThePlaceholderInTheEditorAndNothingWhileRunning) {
  ASSERT_TRUE(Read("10, 20,", "''"));
  EXPECT_EQ(Shown(), "Text");
  const INT placeholder = vgr::GetTextW(object->Font, 4, "Text");
  EXPECT_EQ(Bounds().w, placeholder);
  const INT h = vgr::GetTextD(object->Font);
  // The hit area reaches 3 units left of and above the origin, and 4 beyond the measured width and
  // height; x 6 and width + 5 already miss.
  EXPECT_TRUE(object->HitTest(7, 17));
  EXPECT_TRUE(object->HitTest(10 + placeholder + 4, 20 + h + 4));
  EXPECT_FALSE(object->HitTest(10 + placeholder + 5, 20));
  EXPECT_FALSE(object->HitTest(6, 20));
  draw.StateFlags |= qk_vinst::sfRunning;
  EXPECT_EQ(Shown(), "");
  // The flag was set directly on the instrument, so the rectangle is measured again before its
  // width is checked.
  object->CalcScreenCoords();
  EXPECT_EQ(Bounds().w, 0);
  const QImage page = vi_cnvs_test::PaintPage(100, 40, [&] { object->Paint(vi_cnvso::kPaintShown); });
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255));
  draw.StateFlags &= ~qk_vinst::sfRunning;
}

TEST_F(Texts, TheLiveExpressionReplacesTheTextAndAnErrorKeepsIt) {
  ASSERT_TRUE(Read("0, 0,", "'start' {label}"));
  EXPECT_TRUE(compiler.Errors.empty());
  // True reports a changed text ('start' became 'level'); the repeat below finds the same value
  // and answers false.
  EXPECT_TRUE(object->Evaluate(false));
  EXPECT_EQ(TextOf(object), "level");
  EXPECT_FALSE(object->Evaluate(false));
  SetLabel("high");
  EXPECT_TRUE(object->Evaluate(false));
  EXPECT_EQ(TextOf(object), "high");
  EXPECT_TRUE(object->CheckExpressions(0x9AFFFF));
  // The clone takes the current text, not the literal, and follows the label through its own
  // Evaluate. It belongs to the test, which disposes it.
  auto* clone = static_cast<CDrawText*>(object->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(TextOf(clone), "high");
  EXPECT_EQ(clone->FontHeight, -12);
  EXPECT_NE(clone->Font, object->Font);  // its own font, made from the description
  SetLabel("low");
  EXPECT_TRUE(clone->Evaluate(false));
  EXPECT_EQ(TextOf(clone), "low");
  vi_cnvso::DisposeDrawObject(clone);

  // An expression whose evaluation fails keeps the text.
  std::vector<qk_def::TValue> names(2);
  for (qk_def::TValue& n : names) qk_def::SetValueString(&n, 1, "n");
  compiler.Add("names", qk_def::vtString, names, true);
  ASSERT_TRUE(Read("0, 0,", "'kept' {names[x * 4]}")) << err;
  // The answer is left unchecked; what counts is that the text survives.
  object->Evaluate(true);  // the index is out of range
  EXPECT_EQ(TextOf(object), "kept");
}

TEST_F(Texts, RowsOfTheTextAndTheFont) {
  ASSERT_TRUE(Read("10, 20,", "'Hello'"));
  vi_cnvs_test::CRowNames rows;
  object->DescribeProperties(vi_cnvso::kLevelTop, &rows);
  // Guards the subtractions below, which would wrap round on a shorter list. Rows are counted from
  // the end, so those described earlier do not matter.
  ASSERT_GE(rows.Rows.size(), 3u);
  EXPECT_EQ(rows.Rows[rows.Rows.size() - 3].first, vi_cnvso::kRowText);
  EXPECT_EQ(rows.Rows[rows.Rows.size() - 2].first, vi_cnvso::kRowFont);
  EXPECT_EQ(rows.Rows.back().first, vi_cnvso::kRowGeometry);
  DWORD set = 0;
  object->GetAttributeSet(set);
  EXPECT_EQ(set, 3u);
  vi_cnvso::TPropertyValue v;
  v.Kind = vi_cnvso::kValueFont;
  v.FontInfo.Height = -20;
  rtbase::StrAssign(sizeof v.FontInfo.FaceName - 1, v.FontInfo.FaceName, 5, "Arial");
  EXPECT_TRUE(object->SetProperty(vi_cnvso::kRowFont, &v));
  EXPECT_EQ(object->FontHeight, -20);
  vi_cnvso::TPropertyValue t;
  t.Kind = vi_cnvso::kValueTextParam;
  utilkit::DStrAssignChars(t.String, "New", 3);
  EXPECT_TRUE(object->SetProperty(vi_cnvso::kRowText, &t));
  EXPECT_EQ(TextOf(object), "New");
  // After success the value no longer holds the string, so the caller has nothing to release.
  EXPECT_EQ(t.String, nullptr);
  // The same row refuses a value of another kind.
  t.Kind = vi_cnvso::kValueParam;
  EXPECT_FALSE(object->SetProperty(vi_cnvso::kRowText, &t));
  EXPECT_FALSE(object->SetProperty(vi_cnvso::kRowWidth, &t));
}

TEST_F(Texts, PlainTextsPaintTheirGolden) {
  std::vector<CDrawText*> shapes;
  for (const char* param : {"'Čerpadlo 1'"_cz, "''"}) {
    // The first text goes to x 10 and the placeholder to x 120, so both fit side by side on one
    // page.
    ASSERT_TRUE(Read(std::string(shapes.empty() ? "10" : "120") + ", 10,", param));
    Style(1);
    object->Attributes->SetColor(vi_cnvso::kKindText, 0x0000C0);
    Keep(shapes);
  }
  for (float zoom : {1.0f, 1.5f})
    ExpectGolden(zoom == 1.0f ? "texts_zoom_1" : "texts_zoom_1_5", vi_cnvs_test::PaintShapes(shapes, zoom, 240, 50), 0,
                 0.02);
  // The kept objects are plain pointers held until both zooms are painted, then ended here.
  for (CDrawText* s : shapes) vi_cnvso::DisposeDrawObject(s);
}

}  // namespace
