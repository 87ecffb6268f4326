// Series and area fill on the real storage and engine: arithmetic,
// backward, geometric, date and copy series with their final value, date
// and time series from a start cell that holds no number, the
// beep over an array formula, undo of a series; the fill handle's names,
// numbered texts, formulas, logical copies, numbers and modes.
#include <algorithm>
#include <string>
#include <vector>

#include "dv_grid/texts.h"
#include "formula_test.h"
#include "qk/cp1250.h"
#include "views/vdate.h"

namespace {

using formulatest::FormulaTest;
using namespace sw_dta;

// Takes the place of the table's view and keeps the code of each event in order of arrival, so a
// test can ask what the table reported last.
struct TFillEvents : view::CEventHandler {
  std::vector<std::uint32_t> codes;
  void ReceiveEvent(vcore::TEvent* e) override { codes.push_back(e->Code); }
};

// The tests put start cells into the table, run SeriesFill or FillArea over a block that contains
// them, and read the block back. SeriesFill takes no layer and works on the one chosen by
// SeekLayer, while FillArea gets the layer as its first argument. Both take the first and last row
// and column, so the start cell lies at the end of the block the fill moves away from.
class Fill : public FormulaTest {
 protected:
  void SetUp() override {
    FormulaTest::SetUp();
    table.view = &recorder;
  }
  // The numbers of a row from column 0 (NAN where no number is).
  std::vector<double> Row(std::int32_t row, std::int32_t cols) {
    std::vector<double> out;
    for (std::int32_t c = 0; c < cols; ++c) {
      const gr_dta::TItem it = Cell(row, c);
      // The mark -999 equals itself, so an expected row can list the unfilled cells and be
      // compared as a whole.
      out.push_back(gr_dta::IsNumeric(it.type) ? gr_dta::ItemReal(it) : -999);
    }
    return out;
  }
  std::vector<std::string> Texts(std::int32_t row, std::int32_t cols) {
    std::vector<std::string> out;
    for (std::int32_t c = 0; c < cols; ++c) out.push_back(gr_dta::ItemText(Cell(row, c)));
    return out;
  }
  // The text of the formula as the engine writes it out, found through the cell's reference. A
  // cell without an expression gives "(none)", which fails a comparison instead of reading through
  // a null pointer.
  std::string Formula(std::int32_t row, std::int32_t col) {
    sw_expr::CExprListElem2* e = engine.ElemOfRef(Cell(row, col).exprRef);
    if (!e) return "(none)";
    char text[256];
    engine.GetFormula(e, 255, text);
    return text;
  }
  TFillEvents recorder;
};

TEST_F(Fill, SeriesArithmeticGeometricAndFinal) {
  Number(0, 0, 1);
  Number(1, 0, 1);
  Number(2, 7, 10);
  Number(3, 0, 3);
  table.SeekLayer(1);
  // The final value 6 ends the series early: 1, 3, 5, and 7 would pass it, so the rest of the row
  // stays empty. In the next fill a final value of 0 sets no limit.
  table.SeriesFill(0, 0, 0, 7, kSeriesDefault, 2, 6, &engine);
  EXPECT_EQ((std::vector<double>{1, 3, 5, -999, -999, -999, -999, -999}), Row(0, 8));
  table.SeriesFill(1, 0, 1, 4, kSeriesDefault, 2, 0, &engine);
  EXPECT_EQ((std::vector<double>{1, 3, 5, 7, 9}), Row(1, 5));
  // Backwards from the last cell, with a negative step.
  table.SeriesFill(2, 0, 2, 7, sfAlongRows | sfArithmetic, -1, 0, &engine);
  EXPECT_EQ((std::vector<double>{3, 4, 5, 6, 7, 8, 9, 10}), Row(2, 8));
  // The final value counts by its size here: 24 is within 40 and 48 is not, although -40 is below
  // every number of the row.
  table.SeriesFill(3, 0, 3, 4, sfAlongRows | sfGeometric | sfForward, 2, -40, &engine);
  EXPECT_EQ((std::vector<double>{3, 6, 12, 24, -999}), Row(3, 5));
  // Down the columns.
  Number(10, 2, 5);
  // Leaving out sfAlongRows turns the series down the column: 5, 5.5, 6 and 6.5 in row 13.
  table.SeriesFill(10, 2, 13, 2, sfArithmetic | sfForward, 0.5, 0, &engine);
  EXPECT_EQ(6.5, gr_dta::ItemReal(Cell(13, 2)));
  // A text start fills nothing.
  Text(20, 0, "abc");
  table.SeriesFill(20, 0, 20, 3, kSeriesDefault, 1, 0, &engine);
  EXPECT_EQ(gr_dta::ctEmpty, Cell(20, 1).type);
  EXPECT_EQ(kEventSheetExtent, recorder.codes.back());
}

TEST_F(Fill, SeriesOfMonthsByDate) {
  const std::int32_t start = gr_dta::DMYtoDate(31, 1, 2024);
  Number(0, 0, start + 0.75);
  table.ReadLayerElem(1, 0, 0);
  // Setting this bit marks the number format as the cell's own; the item is then written back
  // whole by PutElem.
  table.item.privateParts |= gr_dta::ppNumberFormat;
  table.item.numberFormat = 0x0301;  // a date format
  table.PutElem();
  table.SeekLayer(1);
  // Of the step 1.7 only one whole month counts, and the start's 0.75 of a day is not carried into
  // the targets.
  table.SeriesFill(0, 0, 0, 3, sfAlongRows | sfDate | sfMonths | sfForward, 1.7, 0, &engine);
  // Each date is counted from the one before: March is one month after 29 February, not two after
  // 31 January.
  const std::int32_t feb = vdate::IncDate(start, 0, 1, 0), mar = vdate::IncDate(feb, 0, 1, 0);
  EXPECT_EQ(gr_dta::DMYtoDate(29, 2, 2024), feb);
  EXPECT_EQ((std::vector<double>{start + 0.75, double(feb), double(mar), double(vdate::IncDate(mar, 0, 1, 0))}),
            Row(0, 4));
  EXPECT_EQ(0x0301, Cell(0, 2).numberFormat);
}

// A start cell without a number counts as 0 when its format and the series flag agree on date or
// time. The last two cases break one side of that pair each, and their rows stay unfilled.
TEST_F(Fill, ADateOrTimeSeriesStartsFromACellOfAnotherKindWithItsFormat) {
  struct TCase {
    const char* name;
    std::uint8_t type;
    std::uint16_t format;
    std::uint32_t flags;
    std::vector<double> want;  // the row's numbers after the start cell
  };
  const std::uint32_t along = sfAlongRows | sfForward;
  // The time series begins at zero, so the first target is one hour.
  const std::int32_t hour = vdate::IncTime(0, 1, 0, 0);
  const TCase cases[] = {
      {"a format-only cell with a date format", gr_dta::ctFormat, 0x0301, along | sfDate | sfDays, {2, 4, 6}},
      {"a text with a time format", gr_dta::ctText, 0x0401, along | sfTime | sfHours,
       {double(hour), double(vdate::IncTime(hour, 1, 0, 0)), double(vdate::IncTime(vdate::IncTime(hour, 1, 0, 0), 1, 0, 0))}},
      {"a date format without the date bit", gr_dta::ctFormat, 0x0301, along | sfArithmetic, {-999, -999, -999}},
      {"a plain format with the date bit", gr_dta::ctFormat, 0x0001, along | sfDate | sfDays, {-999, -999, -999}},
  };
  std::int32_t row = 30;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.type == gr_dta::ctText) Text(row, 0, "od");
    // Reading first loads the cell into the table's item, so the changes below touch only the type
    // and format and keep the text of a text cell.
    table.ReadLayerElem(1, row, 0);
    if (c.type == gr_dta::ctFormat) table.item.type = gr_dta::ctFormat;
    table.item.privateParts |= gr_dta::ppNumberFormat;
    table.item.numberFormat = c.format;
    table.PutElem();
    table.SeekLayer(1);
    // The text case steps by one hour, the others by 2, which gives the days 2, 4, 6.
    table.SeriesFill(row, 0, row, 3, c.flags, c.type == gr_dta::ctText ? 1 : 2, 0, &engine);
    std::vector<double> got = Row(row, 4);
    // The start cell holds no number and would show as -999, so it is left out of the comparison.
    got.erase(got.begin());
    EXPECT_EQ(c.want, got);
    // A filled target becomes a number and takes over the start's format, even though the start
    // itself is a text or only a format.
    if (c.want.front() != -999) {
      EXPECT_EQ(gr_dta::ctNumber, Cell(row, 3).type);
      EXPECT_EQ(c.format, Cell(row, 3).numberFormat);
    }
    EXPECT_EQ(c.type, Cell(row, 0).type) << "the start cell stays as it was";
    ++row;
  }
}

TEST_F(Fill, SeriesOverAnArrayBeepsAndUndoes) {
  Number(0, 0, 1);
  Number(0, 1, 2);
  Number(1, 0, 3);
  Number(1, 1, 4);
  // The 2 x 2 result entered at E1 lies inside the block D1:G2 that the series is asked to fill.
  ASSERT_EQ(0u, Enter(0, 4, "==MTRANS(A1:B2)"));
  table.SeekLayer(1);
  // The beep is seen as a line on the error output, so the capture has to begin before the fill.
  testing::internal::CaptureStderr();
  table.SeriesFill(0, 3, 1, 6, kSeriesDefault, 1, 0, &engine);
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("QK beep: 0"));
  EXPECT_EQ(gr_dta::ctEmpty, Cell(0, 6).type);

  table.UndoInit();
  Number(5, 0, 1);
  table.SeekLayer(1);
  table.SeriesFill(5, 0, 5, 3, kSeriesDefault, 1, 0, &engine);
  EXPECT_EQ(4, gr_dta::ItemReal(Cell(5, 3)));
  // One Undo takes back the series alone: D6 is empty again while the start in A6 keeps its 1.
  // Redo then brings back the 4.
  table.Undo(&engine);
  EXPECT_EQ(gr_dta::ctEmpty, Cell(5, 3).type);
  EXPECT_EQ(1, gr_dta::ItemReal(Cell(5, 0)));
  table.Redo(&engine);
  EXPECT_EQ(4, gr_dta::ItemReal(Cell(5, 3)));
  table.UndoDone();
}

TEST_F(Fill, SeriesCopyOfAFormulaGivesEachTargetItsElement) {
  Number(0, 0, 4);
  ASSERT_EQ(0u, Enter(2, 0, "=A1*2"));
  table.SeekLayer(1);
  table.SeriesFill(2, 0, 2, 3, sfAlongRows | sfCopy | sfForward, 1, 0, &engine);
  std::vector<std::uint32_t> refs;
  for (int c = 0; c < 4; ++c) {
    // A copy series repeats the formula unshifted, unlike FillArea, which moves its relative
    // references.
    EXPECT_EQ("=A1*2", Formula(2, c)) << c;
    refs.push_back(Cell(2, c).exprRef);
  }
  std::sort(refs.begin(), refs.end());
  // After sorting, two cells sharing one expression would stand side by side and std::unique would
  // shorten the range.
  EXPECT_EQ(refs.end(), std::unique(refs.begin(), refs.end()));
  // Deleting one copy leaves the others whole.
  table.ReadLayerElem(1, 2, 1);
  engine.ClearExpressionElem();
  table.ClearElem();
  engine.EvaluateAll();
  char text[32];
  EXPECT_EQ(0u, engine.GetError(engine.ElemOfRef(Cell(2, 2).exprRef), 31, text));
  EXPECT_EQ(8, gr_dta::ItemReal(Cell(2, 3)));
}

TEST_F(Fill, NamesContinueCyclically) {
  Text(0, 0, "Prosinec"_cz);
  // December is the last name of its list, so the next one wraps round to January.
  table.FillArea(1, 0, 0, 0, 2, fdRight, 0, fmWhole, 1, &engine);
  EXPECT_EQ((std::vector<std::string>{"Prosinec"_cz, "Leden"_cz, "Únor"_cz}), Texts(0, 3));
  Text(1, 0, "p\xE1");  // "pá"
  table.FillArea(1, 1, 0, 1, 3, fdRight, 0, fmWhole, 1, &engine);
  // The lower-case start is recognised and the start cell too is rewritten in the list's spelling,
  // as "Pá".
  EXPECT_EQ((std::vector<std::string>{"Pá"_cz, "So"_cz, "Ne"_cz, "Po"_cz}), Texts(1, 4));
  Text(2, 2, " jaro ");
  // The spaces around the name do not hinder the match. To the left the seasons run backwards and
  // wrap: Jaro, then Zima, then Podzim.
  table.FillArea(1, 2, 0, 2, 2, fdLeft, 0, fmWhole, 1, &engine);
  EXPECT_EQ((std::vector<std::string>{"Podzim"_cz, "Zima"_cz, "Jaro"_cz}), Texts(2, 3));
  Text(3, 0, "LEDEN");
  table.FillArea(1, 3, 0, 5, 0, fdDown, 0, fmWhole, 1, &engine);
  EXPECT_EQ("Březen"_cz, std::string(gr_dta::ItemText(Cell(5, 0))));
}

TEST_F(Fill, TextsEndingInANumber) {
  struct TCase {
    const char* start;
    std::uint32_t direction;
    std::vector<std::string> want;  // columns 0 to 3
  };
  // The number steps by one in its last decimal place, so 1.25 goes to 1.26, and "A09" keeps its
  // two digits. A number below zero loses its sign: leftwards from "A1" come "A0", "A1" and "A2".
  // "x.5" is rewritten with a leading zero in the start cell as well, and a text without a number
  // repeats.
  const std::vector<TCase> cases = {
      {"A09", fdRight, {"A09", "A10", "A11", "A12"}},
      {"A1", fdLeft, {"A2", "A1", "A0", "A1"}},
      {"kus1.25", fdRight, {"kus1.25", "kus1.26", "kus1.27", "kus1.28"}},
      {"x.5", fdRight, {"x0.5", "x0.6", "x0.7", "x0.8"}},
      {"Položka 7"_cz, fdRight, {"Položka 7"_cz, "Položka 8"_cz, "Položka 9"_cz, "Položka 10"_cz}},
      {"bez čísla"_cz, fdRight, {"bez čísla"_cz, "bez čísla"_cz, "bez čísla"_cz, "bez čísla"_cz}},
  };
  std::int32_t row = 10;
  for (const TCase& c : cases) {
    // The start goes to the end the fill leaves from: column 0 to the right, column 3 to the left.
    Text(row, c.direction == fdRight ? 0 : 3, c.start);
    table.FillArea(1, row, 0, row, 3, c.direction, 0, fmWhole, 1, &engine);
    EXPECT_EQ(c.want, Texts(row, 4)) << c.start;
    ++row;
  }
}

TEST_F(Fill, FormulasNumbersLogicalsAndModes) {
  Number(0, 0, 1);
  Number(0, 1, 10);
  Number(0, 2, 100);
  Number(0, 5, 1000);
  ASSERT_EQ(0u, Enter(4, 2, "=A1+$B$1"));
  table.FillArea(1, 4, 2, 4, 4, fdRight, 0, fmWhole, 1, &engine);
  EXPECT_EQ("=B1+$B$1", Formula(4, 3));
  EXPECT_EQ("=C1+$B$1", Formula(4, 4));
  // The copied formulas get their values here: E5 is C1 + $B$1 = 100 + 10.
  engine.EvaluateAll();
  EXPECT_EQ(110, gr_dta::ItemReal(Cell(4, 4)));

  Logical(6, 0, true);
  // The step of 5 has no effect on a logical value, which is repeated.
  table.FillArea(1, 6, 0, 6, 2, fdRight, 0, fmWhole, 5, &engine);
  EXPECT_EQ(gr_dta::ctLogical, Cell(6, 2).type);
  EXPECT_EQ(1, Cell(6, 2).value[0]);

  // Numbers downwards, the first target start + step; in mode 1 the
  // targets keep their own format.
  Number(8, 0, 7);
  const std::uint32_t font = table.fontList->PackedFont("Arial", 11, 0);
  table.ReadLayerElem(1, 10, 0);
  // This target holds only a font, no value, so a fill that replaced the whole cell would lose it.
  table.item.type = gr_dta::ctFormat;
  table.item.privateParts = gr_dta::ppFont;
  table.item.font = static_cast<std::uint16_t>(font);
  table.PutElem();
  table.FillArea(1, 8, 0, 10, 0, fdDown, 0, fmValues, 1, &engine);
  EXPECT_EQ(8, gr_dta::ItemReal(Cell(9, 0)));
  EXPECT_EQ(9, gr_dta::ItemReal(Cell(10, 0)));
  EXPECT_EQ(font, Cell(10, 0).font);
  // Upwards the step is taken off.
  Number(20, 0, 7);
  // The start is the bottom cell: 7, then 5 in row 19 and 3 in row 18.
  table.FillArea(1, 18, 0, 20, 0, fdUp, 0, fmWhole, 2, &engine);
  EXPECT_EQ(3, gr_dta::ItemReal(Cell(18, 0)));
  // A copy repeats a number.
  Number(22, 0, 7);
  // The 1 after the direction asks for a copy, so the step of 2 is not added.
  table.FillArea(1, 22, 0, 22, 2, fdRight, 1, fmWhole, 2, &engine);
  EXPECT_EQ(7, gr_dta::ItemReal(Cell(22, 2)));
}

}  // namespace
