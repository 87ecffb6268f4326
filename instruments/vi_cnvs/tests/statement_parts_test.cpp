// The mouse-shape table, the affine matrix and the editor's checks of
// expression texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "draw_host_fixture.h"
#include "vi_cnvso/statement_parts.h"

namespace {

using qk::DWORD;

TEST(MouseShapes, NamesCodesAndStreamIndexes) {
  const struct {
    const char* name;
    DWORD code;
    DWORD index;
  } shapes[] = {{"arrow", 0, 0}, {"help", 3, 1},  {"finger", 4, 2},  {"menu_arrow", 5, 3},
                {"xcross", 7, 4}, {"cross", 8, 5}, {"prohibit", 9, 6}};
  for (const auto& s : shapes) {
    // 99 is neither a code nor an index in the table, so a lookup that returned true without
    // writing its output would fail the comparisons below.
    DWORD code = 99;
    DWORD index = 99;
    ASSERT_TRUE(vi_cnvso::FindMouseShapeName(s.name, code)) << s.name;
    EXPECT_EQ(code, s.code);
    // Takes the code just looked up, not the table's, so each row is followed from name to code,
    // then to index and back to the name.
    ASSERT_TRUE(vi_cnvso::MouseShapeIndex(code, index));
    EXPECT_EQ(index, s.index);
    EXPECT_STREQ(vi_cnvso::MouseShapeName(code), s.name);
  }
  DWORD code = 42;
  EXPECT_FALSE(vi_cnvso::FindMouseShapeName("Finger", code));  // exact
  // A failed lookup must leave the caller's value as it was.
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(vi_cnvso::MouseShapeName(6), nullptr);  // a code a procedure may set
}

TEST(AffineMatrix, OperationsComposeInTheOrderApplied) {
  vi_cnvso::TAffineMatrix m;
  std::int32_t x = 0, y = 10;
  // No MatrixIdentity comes first, so this also relies on a new matrix being the identity: x = 0 +
  // 0.5 · 10 = 5.
  vi_cnvso::MatrixShear(&m, 0.5f, 0);
  vi_cnvso::MatrixApplyPoint(x, y, &m);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 10);

  // Translate, then rotate by a quarter turn: (1, 0) + (10, 0) turns to (0, 11).
  vi_cnvso::MatrixIdentity(&m);
  vi_cnvso::MatrixTranslate(&m, 10, 0);
  // The order matters: rotating first would take (1, 0) to (0, 1), and the translation would then
  // give (10, 1).
  vi_cnvso::MatrixRotate(&m, float(M_PI / 2));
  float fx = 1, fy = 0;
  vi_cnvso::MatrixApplyRealPoint(fx, fy, &m);
  EXPECT_NEAR(fx, 0, 1e-5);
  EXPECT_NEAR(fy, 11, 1e-5);

  // Scale after translate scales the offset too; integer results truncate
  // toward zero.
  vi_cnvso::MatrixIdentity(&m);
  vi_cnvso::MatrixTranslate(&m, -1, 1);
  vi_cnvso::MatrixScale(&m, 1.5f, 2);
  x = 1;
  y = 1;
  vi_cnvso::MatrixApplyPoint(x, y, &m);  // (0 · 1.5, 2 · 2)
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 4);
  x = -3;
  y = 0;
  vi_cnvso::MatrixApplyPoint(x, y, &m);  // (-4 · 1.5, 1 · 2) = (-6, 2)
  EXPECT_EQ(x, -6);
  vi_cnvso::MatrixIdentity(&m);
  vi_cnvso::MatrixScale(&m, 0.7f, 0.7f);
  x = -3;
  y = 3;
  // Both signs are needed to pin truncation: rounding down would give -3 for x, rounding up 3 for
  // y.
  vi_cnvso::MatrixApplyPoint(x, y, &m);  // -2.1 and 2.1
  EXPECT_EQ(x, -2);
  EXPECT_EQ(y, 2);

  // Nothing happens without a matrix.
  vi_cnvso::MatrixTranslate(nullptr, 1, 1);
  vi_cnvso::MatrixApplyPoint(x, y, nullptr);
  // x still holds -2 from the step before.
  EXPECT_EQ(x, -2);
}

class ExpressionTexts : public vi_cnvs_test::DrawFixture {};

TEST_F(ExpressionTexts, TheEditorsChecksTellTypesConstantsAndTheCompilersMessage) {
  DWORD type = vi_cnvse::kTypeAny;
  EXPECT_TRUE(vi_cnvso::CheckExpressionText(&draw, 255, "x + 1", type, sizeof err - 1, err)) << err;
  EXPECT_EQ(type, DWORD(qk_def::vtLongReal));
  // The successful check above overwrote type, so it is set again before the next call.
  type = vi_cnvse::kTypeAny;
  EXPECT_FALSE(vi_cnvso::CheckExpressionText(&draw, 255, "x +", type, sizeof err - 1, err));
  EXPECT_NE(err[0], '\0');

  // "x * 2" appears twice, differing only in the constant flag, so the refusal comes from that
  // flag and not from the text.
  const struct {
    const char* text;
    bool constant;
    bool ok;
    const char* message;  // null: the compiler's own
  } cases[] = {
      {"2 * 3", true, true, ""},
      {"x * 2", false, true, ""},
      {"x * 2", true, false, "Očekáván konstatní výraz"_cz},
      {"x +", false, false, nullptr},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so a message left by an earlier one can't pass for this one's;
    // successful rows expect it to stay empty.
    err[0] = '\0';
    // A marker that a successful read must replace; after a failure its value is not checked.
    DWORD info = 0xDEAD;
    EXPECT_EQ(vi_cnvso::ReadExpressionInfo(&draw, 255, c.text, c.constant, info, sizeof err - 1, err), c.ok) << c.text;
    if (c.message) {
      EXPECT_STREQ(err, c.message) << c.text;
    } else {
      EXPECT_NE(err[0], '\0') << c.text;
    }
    if (c.ok) {
      EXPECT_NE(info, 0xDEADu) << c.text;
    }
  }
}

}  // namespace
