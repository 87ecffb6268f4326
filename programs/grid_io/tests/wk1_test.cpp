// WK1 worksheets through the table view: a worksheet the test writes
// (integers, numbers, dates, labels with their prefixes, formulas with
// ranges, relative references, DATE and strings, a formula whose tokens
// do not make one, a cell off the sheet), a truncated one and one without
// its BOF record; and the export: the tokens of a formula, DATE there and
// back, the fallbacks to values, and a whole sheet byte for byte.
#include <cstring>
#include <string>
#include <utility>

#include "grid_io_test.h"
#include "views/vdate.h"

namespace {

using namespace gridio_test;

struct TRecord {
  std::uint32_t opcode;
  TBytes body;
};

// The records of a worksheet (a cut last record is left out).
std::vector<TRecord> Records(const TBytes& b) {
  std::vector<TRecord> out;
  std::size_t at = 0;
  while (at + 4 <= b.size()) {
    const std::uint32_t op = U16At(b, at), n = U16At(b, at + 2);
    if (at + 4 + n > b.size()) break;
    out.push_back({op, TBytes(b.begin() + std::ptrdiff_t(at + 4), b.begin() + std::ptrdiff_t(at + 4 + n))});
    at += 4 + n;
  }
  return out;
}

// The FORMULA record of a cell: its tokens.
TBytes TokensAt(const TBytes& file, std::uint32_t row, std::uint32_t col) {
  for (const TRecord& r : Records(file))
    if (r.opcode == 0x10 && U16At(r.body, 1) == col && U16At(r.body, 3) == row)
      return TBytes(r.body.begin() + 15, r.body.end());
  return {};
}

struct TSheet {
  TWriter w;
  TSheet() {
    Record(0x00, 2);
    w.U16(0x0406);
    Record(0x06, 8);
    w.Zeros(8);
  }
  void Record(std::uint32_t op, std::uint32_t n) {
    w.U16(op);
    w.U16(n);
  }
  void Cell(std::uint32_t op, std::uint32_t n, std::uint32_t format, std::uint32_t row, std::uint32_t col) {
    Record(op, n + 5);
    w.U8(format);
    w.U16(col);
    w.U16(row);
  }
  void Integer(std::uint32_t row, std::uint32_t col, std::int16_t v, std::uint32_t format = 255) {
    Cell(0x0D, 2, format, row, col);
    w.U16(std::uint16_t(v));
  }
  void Number(std::uint32_t row, std::uint32_t col, double v, std::uint32_t format = 255) {
    Cell(0x0E, 8, format, row, col);
    w.F64(v);
  }
  void Label(std::uint32_t row, std::uint32_t col, const std::string& text) {
    Cell(0x0F, std::uint32_t(text.size()) + 1, 255, row, col);
    w.Str(text);
    w.U8(0);
  }
  void Formula(std::uint32_t row, std::uint32_t col, double value, const TBytes& tokens, std::uint32_t format = 255) {
    Cell(0x10, 10 + std::uint32_t(tokens.size()), format, row, col);
    w.F64(value);
    w.U16(std::uint32_t(tokens.size()));
    w.b.insert(w.b.end(), tokens.begin(), tokens.end());
  }
  TBytes End() {
    Record(0x01, 0);
    return w.b;
  }
};

TBytes Real(double v) {
  TWriter w;
  w.U8(0x00);
  w.F64(v);
  return w.b;
}
TBytes Ref(std::uint32_t colWord, std::uint32_t rowWord) { return {0x01, std::uint8_t(colWord), std::uint8_t(colWord >> 8), std::uint8_t(rowWord), std::uint8_t(rowWord >> 8)}; }
TBytes Join(std::initializer_list<TBytes> parts) {
  TBytes out;
  for (const TBytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class GridIoWk1 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartFramework()); }
  TFolder dir{"grid_io_wk1"};
};

TBytes SampleSheet() {
  TSheet s;
  s.Integer(0, 0, -5);
  s.Number(1, 0, 2.5, 130);
  s.Integer(2, 0, 4);
  s.Number(3, 0, 38426.0, 242);  // 15 March 2005
  s.Number(4, 0, 0.5, 247);      // noon
  s.Label(0, 1, "'Hello");
  s.Label(1, 1, "^''quoted");
  // SUM(A1..A3): a range over absolute words, the corners in either order.
  s.Formula(0, 2, 1.5, Join({{0x02, 0, 0, 2, 0, 0, 0, 0, 0}, {0x50, 1, 0x03}}));
  // A relative A1 + B1 written in C2: one row up, two and one columns left.
  s.Formula(1, 2, 0, Join({Ref(0xBFFE, 0xBFFF), Ref(0xBFFF, 0xBFFF), {0x09, 0x03}}));
  // DATE(2005, 3, 15) with a date format.
  s.Formula(2, 2, 38426.0, Join({Real(2005), Real(3), Real(15), {0x36, 0x03}}), 242);
  // A string constant in a comparison.
  TBytes str = {0x06};
  str.insert(str.end(), {'a', 'b', 0});
  s.Formula(3, 2, 0, Join({Ref(1, 0), str, {0x0E, 0x03}}));
  // A + without its operands: refused, the cell keeps 42.
  s.Formula(4, 2, 42, {0x09, 0x03});
  // Two values and no operator: refused too.
  s.Formula(5, 2, 43, Join({Real(1), Real(2), {0x03}}));
  // Off the sheet: skipped.
  s.Integer(9000, 0, 1);
  s.Integer(0, 300, 1);
  return s.End();
}

TEST_F(GridIoWk1, ImportOfValuesAndFormulas) {
  const std::string in = dir.Path("sample.wk1");
  WriteBytes(in, SampleSheet());
  TView v;
  std::string error;
  ASSERT_TRUE(v.OpenFile(in, &error)) << error;
  EXPECT_EQ(-5, v.Number(0, 0));
  EXPECT_EQ(2.5, v.Number(1, 0));
  const gr_dta::TItem& date = v.At(3, 0);
  EXPECT_EQ(770, date.numberFormat);
  EXPECT_EQ(38426.0 + 2415018.5, gr_dta::ItemReal(date));
  EXPECT_EQ(1024, v.At(4, 0).numberFormat);
  EXPECT_EQ(43200, v.Number(4, 0));
  EXPECT_EQ("Hello", v.TextAt(0, 1));
  EXPECT_EQ("''quoted", v.TextAt(1, 1));
  EXPECT_EQ("=SUM($A$1..$A$3) ", v.FormulaAt(0, 2));
  EXPECT_EQ(1.5, v.Number(0, 2));
  EXPECT_EQ("=A1 + B1", v.FormulaAt(1, 2));
  EXPECT_EQ("=DATE(15, 3, 2005)", v.FormulaAt(2, 2));
  EXPECT_EQ(vdate::DateToJD(2005, 3, 15, 0), v.Number(2, 2));
  EXPECT_EQ(770, v.At(2, 2).numberFormat);
  EXPECT_EQ("=$B$1 = 'ab'", v.FormulaAt(3, 2));
  EXPECT_EQ("", v.FormulaAt(4, 2));
  EXPECT_EQ(42, v.Number(4, 2));
  EXPECT_EQ(43, v.Number(5, 2));
  v.PDTA->SeekLayer(1);
  EXPECT_EQ(5, v.PDTA->GetLastRow());
}

TEST_F(GridIoWk1, TruncatedAndForeignFiles) {
  TBytes cut = SampleSheet();
  // Cut in the middle of the DATE formula: what came before stays.
  cut.resize(cut.size() / 2 + 20);
  const std::string in = dir.Path("cut.wk1");
  WriteBytes(in, cut);
  TView v;
  std::string error;
  ASSERT_TRUE(v.OpenFile(in, &error)) << error;
  EXPECT_EQ(-5, v.Number(0, 0));
  EXPECT_EQ("Hello", v.TextAt(0, 1));
  for (const TBytes& bad : {TBytes{}, TBytes{0x00, 0x00, 0x1A, 0x00}, TBytes{'.', 'T', 'B', 'W'}}) {
    WriteBytes(in, bad);
    TView w;
    EXPECT_FALSE(w.OpenFile(in));
    EXPECT_TRUE(w.PDTA->DataEmpty());
  }
}

TEST_F(GridIoWk1, ExportOfFormulasAndTheirFallbacks) {
  TView v;
  v.PutNumber(0, 0, 2);
  v.PutNumber(0, 1, 3);
  v.PutNumber(0, 2, 4);
  v.PutFormula(1, 0, "A1*(B1+C1)");
  v.PutFormula(1, 1, "DATE(15, 3, 2005)");
  v.PutNumber(0, 0, 5, gr_dta::kNoFormat, 2);
  v.LayerList.SetLastIndex(2);
  char user[40] = {}, layer2[40] = {};
  v.LayerList.GetName(2, 39, user, 39, layer2);
  v.PutFormula(1, 2, std::string(user[0] ? user : layer2) + ".A1+1");  // another layer: written as its value
  v.PutLogical(2, 0, true);
  v.PutText(2, 1, "'lotus");
  v.PutFormula(2, 2, "FACT(3)");  // no token: its value
  v.PutFormula(3, 0, "SUM(A1..C1)");
  v.PutFormula(3, 1, "B1-A1");  // relative references
  const std::string out = dir.Path("formulas.wk1");
  std::string error;
  ASSERT_TRUE(v.SaveFile(out, &error)) << error;
  const TBytes file = ReadBytes(out);
  // A1, B1, C1 (absolute words as the table parsed them relative: offsets
  // from row 2), +, parentheses, *, end.
  const TBytes product = TokensAt(file, 1, 0);
  ASSERT_FALSE(product.empty());
  EXPECT_EQ((TBytes{0x01, 0x00, 0x80, 0xFF, 0xBF, 0x01, 0x01, 0x80, 0xFF, 0xBF, 0x01, 0x02, 0x80, 0xFF, 0xBF,
                    0x09, 0x04, 0x0B, 0x03}),
            product);
  // DATE: year, month, day in the worksheet.
  EXPECT_EQ(Join({Real(2005), Real(3), Real(15), {0x36, 0x03}}), TokensAt(file, 1, 1));
  EXPECT_TRUE(TokensAt(file, 1, 2).empty());
  EXPECT_EQ((TBytes{0x34, 0x03}), TokensAt(file, 2, 0));
  EXPECT_TRUE(TokensAt(file, 2, 2).empty());
  for (const TRecord& r : Records(file))
    if (r.opcode == 0x0F && U16At(r.body, 1) == 1 && U16At(r.body, 3) == 2) {
      EXPECT_EQ("''lotus", std::string(r.body.begin() + 5, r.body.end() - 1));
    }
  // Back through the view.
  TView back;
  ASSERT_TRUE(back.OpenFile(out, &error)) << error;
  EXPECT_EQ("=A1 * (B1 + C1)", back.FormulaAt(1, 0));
  EXPECT_EQ(14, back.Number(1, 0));
  EXPECT_EQ("=DATE(15, 3, 2005)", back.FormulaAt(1, 1));
  EXPECT_EQ(vdate::DateToJD(2005, 3, 15, 0), back.Number(1, 1));
  EXPECT_EQ(6, back.Number(1, 2));
  EXPECT_EQ("=TRUE()", back.FormulaAt(2, 0));
  EXPECT_EQ("'lotus", back.TextAt(2, 1));
  EXPECT_EQ("=SUM(A1..C1) ", back.FormulaAt(3, 0));
  EXPECT_EQ(9, back.Number(3, 0));
  EXPECT_EQ("=B1 - A1", back.FormulaAt(3, 1));
  ExpectGolden("formulas.wk1", file);
}

}  // namespace
