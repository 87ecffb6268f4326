// Coordinate parameters and the name and attribute block of the object
// statements: both expression forms, "relative", the compile errors that
// let reading go on, the writer's one form, evaluation and copies.
#include <gtest/gtest.h>

#include <string>

#include "draw_host_fixture.h"
#include "qk_err/messages.h"
#include "vi_cnvso/coord_params.h"

namespace {

using qk::DWORD;
using vi_cnvs_test::kHigh;
using vi_cnvso::TCoordParam;

// Each test reads parameters from a source text. Faults can show in two places: in the compiler's
// error list, when reading goes on, or in err together with a false result, when it stops.
class CoordParams : public vi_cnvs_test::DrawFixture {
 protected:
  std::string Written(const TCoordParam& p) {
    char line[kHigh + 1] = "";
    vi_cnvso::WriteCoordParam(&draw, kHigh, line, p);
    return line;
  }
  std::string LastError() { return compiler.Errors.empty() ? "" : compiler.Errors.back().Text; }
};

TEST_F(CoordParams, BothExpressionFormsReadAndTheBraceFormIsWritten) {
  // With x = 1.5 the expression gives 3. Without "relative" it takes the place of the constant 10;
  // with it the two add up to 13. With no expression the word still sets the flag but changes
  // nothing, and the writer leaves it out.
  const struct {
    const char* text;
    bool relative;
    bool expression;
    const char* written;
    int evaluated;  // with x = 1.5
    const char* next;
  } cases[] = {
      {"10 : x * 2, 1", false, true, "10 {x * 2}", 3, ","},
      {"10 {x * 2}, 1", false, true, "10 {x * 2}", 3, ","},
      {"10 relative {x * 2};", true, true, "10 relative {x * 2}", 13, ";"},
      {"-4 relative;", true, false, "-4", -4, ";"},
      {"7;", false, false, "7", 7, ";"},
  };
  for (const auto& c : cases) {
    Source(c.text);
    TCoordParam p;
    ASSERT_TRUE(vi_cnvso::ReadCoordParam(&draw, sizeof err - 1, err, p)) << c.text;
    EXPECT_TRUE(compiler.Errors.empty()) << c.text << ": " << LastError();
    EXPECT_EQ(p.Flags & vi_cnvso::kCoordRelative, c.relative ? vi_cnvso::kCoordRelative : 0u) << c.text;
    EXPECT_EQ(p.Expression != nullptr, c.expression) << c.text;
    EXPECT_EQ(Written(p), c.written) << c.text;
    // The result tells whether the value changed. Before this call Value is the number read, so a
    // parameter with an expression goes from 10 to 3 or 13 and gives true, while a bare number
    // gives false.
    EXPECT_EQ(vi_cnvso::EvaluateCoordParam(p, &table, false), c.expression && p.Value != c.evaluated) << c.text;
    EXPECT_EQ(p.Value, c.evaluated) << c.text;
    // The separator is left in the source for the caller to read.
    EXPECT_EQ(Next(), c.next) << c.text;
    vi_cnvso::ReleaseCoordParam(&draw, p);
  }
  // Each release gave its expression back, so an entry still in the table would mean a lost
  // reference.
  EXPECT_EQ(table.count, 0u);
}

TEST_F(CoordParams, FaultsAreCompileErrorsAndReadingGoesOn) {
  const struct {
    const char* text;
    std::string error;
    const char* next;
  } cases[] = {
      {"7 {x;, 1", "Očekáváno }"_cz, ","},  // the ";" stood for "}" and is gone
      {"7 : ), 1", qk_err_::_Expression_expected, ")"},
      {"7 sideways {x}, 1", qk_err_::_Unknown_identifier, ","},
  };
  for (const auto& c : cases) {
    // The first error is checked below, so those of the previous case must be gone.
    compiler.Errors.clear();
    Source(c.text);
    TCoordParam p;
    EXPECT_TRUE(vi_cnvso::ReadCoordParam(&draw, sizeof err - 1, err, p)) << c.text;
    // The number before the fault is kept. After the unknown word "sideways" the expression in
    // braces is still consumed, so the next word is the comma and the rest of the statement can be
    // read.
    EXPECT_EQ(p.Value, 7) << c.text;
    ASSERT_FALSE(compiler.Errors.empty()) << c.text;
    EXPECT_EQ(compiler.Errors.front().Text, c.error) << c.text;
    EXPECT_EQ(Next(), c.next) << c.text;
    vi_cnvso::ReleaseCoordParam(&draw, p);
  }
  // A named constant is used, with a warning.
  qk_def::TValue v{};
  // The constant is a real number, and the coordinate takes it as the integer 12.
  qk_def::SetValueLongReal(&v, 12);
  compiler.AddConstInternal(kHigh, err, 4, "left", v, true);
  Source("left;");
  TCoordParam p;
  ASSERT_TRUE(vi_cnvso::ReadCoordParam(&draw, sizeof err - 1, err, p));
  EXPECT_EQ(p.Value, 12);
  ASSERT_FALSE(compiler.Warnings.empty());
  EXPECT_EQ(compiler.Warnings.back().Text, std::string(qk_err_::_Constant_is_not_allowed));
  // The text ends after the number.
  Source("5");
  EXPECT_FALSE(vi_cnvso::ReadCoordParam(&draw, sizeof err - 1, err, p));
  Source("; ");
  // A missing comma between parameters stops the reading: the result is false and the message is
  // in err.
  EXPECT_FALSE(vi_cnvso::ReadParamComma(&draw, sizeof err - 1, err));
  EXPECT_STREQ(err, qk_err_::_Expected_comma);
}

TEST_F(CoordParams, CopiesDuplicateTheExpressionAndPointsChangeWhenEitherDoes) {
  Source("1 {x}, 2 relative {x * 2}");
  TCoordParam point[2];
  ASSERT_TRUE(vi_cnvso::ReadCoordParam(&draw, sizeof err - 1, err, point[0]));
  ASSERT_TRUE(vi_cnvso::ReadParamComma(&draw, sizeof err - 1, err));
  ASSERT_TRUE(vi_cnvso::ReadCoordParam(&draw, sizeof err - 1, err, point[1]));
  // Only the second coordinate moves, from 2 to 5; the first evaluates to the 1 it already had.
  // One changed coordinate is enough for true, and the repeated call finds nothing new.
  EXPECT_TRUE(vi_cnvso::EvaluatePointParams(point, &table, true));
  EXPECT_EQ(point[0].Value, 1);  // trunc(1.5)
  EXPECT_EQ(point[1].Value, 5);  // 2 + 3
  EXPECT_FALSE(vi_cnvso::EvaluatePointParams(point, &table, true));
  Set(4.2);
  // With x = 4.2 the second coordinate is 2 + 8.4, cut to 10. The sum starts from the constant 2
  // and not from the previous value 5, so repeated evaluation does not add up.
  EXPECT_TRUE(vi_cnvso::EvaluatePointParams(point, &table, false));
  EXPECT_EQ(point[1].Value, 10);
  TCoordParam copy;
  // The copy takes both numbers, the evaluated 10 and the constant 2 that a later evaluation
  // starts from.
  vi_cnvso::CopyCoordParam(&draw, copy, point[1]);
  EXPECT_EQ(copy.Value, 10);
  EXPECT_EQ(copy.Constant, point[1].Constant);
  EXPECT_EQ(copy.Constant, 2);
  EXPECT_EQ(copy.Expression, point[1].Expression);  // shared entry, one more reference
  EXPECT_EQ(point[1].Expression->References, 2u);
  // Three parameters share two entries. The entry for "x * 2" leaves the table only when both
  // point[1] and copy have released it.
  for (TCoordParam* q : {&point[0], &point[1], &copy}) vi_cnvso::ReleaseCoordParam(&draw, *q);
  EXPECT_EQ(table.count, 0u);
}

TEST_F(CoordParams, TheNameBlockSetsSelectableAndTheMouseShape) {
  // Where ok is true, a non-empty error is a compile error that did not stop the reading, and the
  // block is still consumed up to the "1". An object marked as never selectable keeps its flags
  // unchanged when the block says "selectable".
  const struct {
    const char* text;
    DWORD flagsBefore;
    bool ok;
    const char* name;
    DWORD flags;
    DWORD shape;
    std::string error;  // the compile error, or the reader's message when not ok
    const char* written;
  } cases[] = {
      {"valve {selectable; mouse_shape = finger} 1", 0, true, "valve", vi_cnvso::kObjectSelectable, 4, "",
       "valve {selectable; mouse_shape = finger} "},
      {"{mouse_shape = help} 1", 0, true, "", 0, 3, "", "{mouse_shape = help} "},
      {"pump 1", 0, true, "pump", 0, 0, "", "pump "},
      {"{selectable, mouse_shape = cross} 1", 0, true, "", vi_cnvso::kObjectSelectable, 8,
       qk_err_::_Expected_semicolon, "{selectable; mouse_shape = cross} "},  // "," stood for ";" and was dropped
      {"{selectable mouse_shape = cross} 1", 0, false, "", 0, 0, qk_err_::_Expected_identifier,
       nullptr},  // "mouse_shape" is dropped in place of ";", and "=" starts no item
      {"{mouse_shape finger} 1", 0, true, "", 0, 4, qk_err_::_Expected_equ, "{mouse_shape = finger} "},
      {"{selectable} 1", vi_cnvso::kObjectNeverSelectable, true, "", vi_cnvso::kObjectNeverSelectable, 0,
       "Objekt nemůže být označován"_cz, ""},
      {"{mouse_shape = hand} 1", 0, false, "", 0, 0, qk_err_::_Unknown_keyword, nullptr},
      {"{visible} 1", 0, false, "", 0, 0, qk_err_::_Unknown_keyword, nullptr},
      {"{3} 1", 0, false, "", 0, 0, qk_err_::_Expected_identifier, nullptr},
  };
  for (const auto& c : cases) {
    compiler.Errors.clear();
    Source(c.text);
    char* name = nullptr;
    // The reader works on the flags passed in and adds to them, so they must be set before the
    // call.
    DWORD flags = c.flagsBefore, shape = 0;
    EXPECT_EQ(vi_cnvso::ReadNameBlock(&draw, sizeof err - 1, err, name, flags, shape), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(std::string(err), c.error) << c.text;
    } else {
      EXPECT_EQ(std::string(name ? name : ""), c.name) << c.text;
      EXPECT_EQ(flags, c.flags) << c.text;
      EXPECT_EQ(shape, c.shape) << c.text;
      EXPECT_EQ(compiler.Errors.empty() ? "" : compiler.Errors.front().Text, c.error) << c.text;
      EXPECT_EQ(Next(), "1") << c.text;
      char line[kHigh + 1] = "";
      // Braces are written only when there is something to put in them: flags and shape of 0 leave
      // the bare name, and without a name the line stays empty. The never selectable flag has no
      // text of its own.
      vi_cnvso::WriteNameBlock(kHigh, line, name, flags, shape);
      EXPECT_STREQ(line, c.written) << c.text;
    }
    // The name read belongs to the caller and is freed after every case, including those where it
    // is still null.
    vi_cnvso::FreeObjectName(name);
  }
  // The text ends inside the block.
  Source("{selectable;");
  char* name = nullptr;
  DWORD flags = 0, shape = 0;
  EXPECT_FALSE(vi_cnvso::ReadNameBlock(&draw, sizeof err - 1, err, name, flags, shape));
}

}  // namespace
