// The mouse-shape table and the affine matrix of the drawing objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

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
    DWORD code = 99;
    DWORD index = 99;
    ASSERT_TRUE(vi_cnvso::FindMouseShapeName(s.name, code)) << s.name;
    EXPECT_EQ(code, s.code);
    ASSERT_TRUE(vi_cnvso::MouseShapeIndex(code, index));
    EXPECT_EQ(index, s.index);
    EXPECT_STREQ(vi_cnvso::MouseShapeName(code), s.name);
  }
  DWORD code = 42;
  EXPECT_FALSE(vi_cnvso::FindMouseShapeName("Finger", code));  // exact
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(vi_cnvso::MouseShapeName(6), nullptr);  // a code a procedure may set
}

TEST(AffineMatrix, OperationsComposeInTheOrderApplied) {
  vi_cnvso::TAffineMatrix m;
  std::int32_t x = 0, y = 10;
  vi_cnvso::MatrixShear(&m, 0.5f, 0);
  vi_cnvso::MatrixApplyPoint(x, y, &m);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 10);

  // Translate, then rotate by a quarter turn: (1, 0) + (10, 0) turns to (0, 11).
  vi_cnvso::MatrixIdentity(&m);
  vi_cnvso::MatrixTranslate(&m, 10, 0);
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
  vi_cnvso::MatrixApplyPoint(x, y, &m);  // -2.1 and 2.1
  EXPECT_EQ(x, -2);
  EXPECT_EQ(y, 2);

  // Nothing happens without a matrix.
  vi_cnvso::MatrixTranslate(nullptr, 1, 1);
  vi_cnvso::MatrixApplyPoint(x, y, nullptr);
  EXPECT_EQ(x, -2);
}

}  // namespace
