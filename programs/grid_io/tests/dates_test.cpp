// Dates through the table files: every way into a date cell (typed,
// imported from CSV, DATE(), read from dBase) gives the same number, and
// a date or time written to CSV or TXT in any of its formats is read back
// as the same value; the written fields are read in the test by the
// delimited layout alone.
#include <string>
#include <vector>

#include "grid_io_test.h"
#include "views/vdate.h"

namespace {

using namespace gridio_test;

class GridIoDates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartFramework()); }
  TFolder dir{"grid_io_dates"};
};

// A dBase III file of one date field "DAY" and one record.
TBytes OneDateDbf(const std::string& date) {
  TWriter w;
  w.U8(3);
  w.U8(105);
  w.U8(3);
  w.U8(15);
  w.U32(1);
  w.U16(32 + 33);
  w.U16(1 + 8);
  w.Zeros(20);
  w.Str(std::string("DAY") + std::string(8, '\0'));
  w.U8('D');
  w.Zeros(4);
  w.U8(8);
  w.U8(0);
  w.Zeros(14);
  w.U8(0x0D);
  w.Str(" " + date);
  w.U8(0x1A);
  return w.b;
}

TEST_F(GridIoDates, EveryWayIntoADateCellGivesTheSameNumber) {
  TView v;
  // Typed into A1 as a user enters it.
  v.SetItem(0, 0);
  v.PDTA->ReadLayerElem(v.ActualLayer, 0, 0);
  char typed[dv_grid::kTextHigh + 1] = "15.3.2005";
  ASSERT_TRUE(v.MakeActualItem(dv_grid::kTextHigh, typed, false));
  v.StoreActualItem();
  const double date = v.Number(0, 0);
  v.PutFormula(0, 1, "DATE(15, 3, 2005)");
  v.PutFormula(0, 2, "A1=DATE(15, 3, 2005)");
  EXPECT_EQ(date, v.Number(0, 1));
  EXPECT_EQ(gr_dta::ctFormulaLogical, v.Type(0, 2));
  EXPECT_EQ(1, v.At(0, 2).value[0]);
  // Imported from CSV and read from dBase.
  const std::string csv = dir.Path("date.csv"), dbf = dir.Path("date.dbf");
  WriteText(csv, "15.3.2005\r\n");
  WriteBytes(dbf, OneDateDbf("20050315"));
  for (const std::string& file : {csv, dbf}) {
    SCOPED_TRACE(file);
    TView in;
    std::string error;
    ASSERT_TRUE(in.OpenFile(file, &error)) << error;
    EXPECT_EQ(date, in.Number(file == dbf ? 1 : 0, 0));
  }
}

TEST_F(GridIoDates, DatesAndTimesSurviveACsvAndTxtRoundTrip) {
  const double day = vdate::DateToJD(2005, 3, 15, 0);
  const struct {
    double value;
    std::uint32_t format;
    const char* field;  // as written
  } cells[] = {
      {day, 768, "15.03.2005"},                                  // DD.MM.YYYY as shown
      {day, 770, "15.03.2005"},                                  // DD.MM.YY: the year would be lost
      {vdate::DateToJD(1850, 2, 1, 0), 772, "01.02.1850"},       // MM.DD.YY
      {vdate::DateToJD(1999, 12, 31, 0), 773, "31.12.1999"},     // YY.MM.DD
      {vdate::DateToJD(2005, 3, 15, 0), 774, "2005.03.15"},      // YYYY.MM.DD as shown
      {10 * 3600 + 20 * 60 + 30, 1027, "10:20:30"},              // H:M drops the seconds
      {10 * 3600 + 20 * 60, 1027, "10:20"},
      {day + 0.25, 768, nullptr},                                 // a time of day no date format shows
  };
  TView v;
  for (std::int32_t r = 0; r < std::int32_t(std::size(cells)); ++r) v.PutNumber(r, 0, cells[r].value, cells[r].format);
  for (const auto& [ext, separator] : {std::pair{".csv", ';'}, std::pair{".txt", '\t'}}) {
    SCOPED_TRACE(ext);
    const std::string file = dir.Path(std::string("dates") + ext);
    std::string error;
    ASSERT_TRUE(v.SaveFile(file, &error)) << error;
    const auto lines = Fields(ReadBytes(file), separator);
    ASSERT_EQ(std::size(cells), lines.size());
    TView back;
    ASSERT_TRUE(back.OpenFile(file, &error)) << error;
    for (std::int32_t r = 0; r < std::int32_t(std::size(cells)); ++r) {
      SCOPED_TRACE(r);
      ASSERT_EQ(1u, lines[std::size_t(r)].size());
      if (cells[r].field != nullptr) {
        EXPECT_EQ(cells[r].field, lines[std::size_t(r)][0]);
      }
      EXPECT_EQ(cells[r].value, back.Number(r, 0));
    }
  }
}

}  // namespace
