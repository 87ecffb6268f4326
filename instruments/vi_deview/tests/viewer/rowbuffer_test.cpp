// The table mode's row buffer: its capacity live and while browsing, one
// row per time stamp, the live buffer keeping its newest rows in view, the
// block moves at the front and the back, and the newest rows surviving a
// shrink.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vi_deview/rowbuffer.h"
#include "vi_deviewdl/chart.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;
using qk::INT;

qk_def::CUTC Stamp(double jd, qk::DWORD sequence = 0) {
  qk_def::CUTC t;
  t.JulianDate = jd;
  t.Sequence = sequence;
  return t;
}

constexpr INT kRowHeight = 20;

void Write(CViewerRowBuffer& b, INT row, INT column, const char* text) {
  TRowCell* c = b.Cell(row, column);
  ASSERT_NE(c, nullptr);
  c->Filled = 1;
  c->Kind = ckNumber;
  std::strncpy(c->Text, text, kCellTextHigh);
}

TEST(ViewerRowBuffer, CapacityByTheRegime) {
  struct TCase {
    std::uint8_t browse;
    INT rows;
    INT capacity;
  } cases[] = {{0, 3, 3}, {0, 1000, 1000}, {1, 5, 20}, {1, 10, 30}, {1, 0, 20}};
  for (const TCase& c : cases) {
    CDataViewerChart chart;
    chart.BrowseMode = c.browse;
    CViewerRowBuffer b;
    b.Init(&chart);
    b.Resize(c.rows, 2, false, c.rows * kRowHeight, kRowHeight);
    EXPECT_EQ(b.Capacity, c.capacity) << int(c.browse) << " " << c.rows;
    EXPECT_EQ(b.VisibleRows, std::max(c.rows, 1));
    EXPECT_TRUE(b.Empty());
  }
}

TEST(ViewerRowBuffer, ALiveBufferOfThreeKeepsTheLastThreeStampsInView) {
  CDataViewerChart chart;
  CViewerRowBuffer b;
  b.Init(&chart);
  b.Resize(3, 2, false, 2 * kRowHeight, kRowHeight);
  ASSERT_EQ(b.VisibleRows, 2);
  for (int i = 0; i < 4; ++i) {
    const INT row = b.LiveRow(Stamp(100 + i));
    Write(b, row, 1, std::to_string(i).c_str());
    // The second series' value at the same stamp fills the same row.
    EXPECT_EQ(b.LiveRow(Stamp(100 + i)), row);
    Write(b, row, 2, "x");
  }
  ASSERT_EQ(b.LastRow, 2) << "never past the capacity";
  for (INT r = 0; r < 3; ++r) {
    EXPECT_EQ(b.Cell(r, 0)->Time().JulianDate, 101.0 + r);
    EXPECT_STREQ(b.Cell(r, 1)->Text, std::to_string(r + 1).c_str());
    EXPECT_STREQ(b.Cell(r, 2)->Text, "x");
  }
  EXPECT_EQ(b.FirstVisible, 1) << "the newest row shown";
  EXPECT_TRUE(b.IsEndVisible());
  // A stamp that differs only in its sequence word opens a row of its own.
  const INT before = b.LiveRow(Stamp(103));
  const INT other = b.LiveRow(Stamp(103, 1));
  EXPECT_NE(other, b.FindRow(Stamp(103)));
  EXPECT_EQ(b.Cell(other, 0)->Time().Sequence, 1u);
  EXPECT_FALSE(b.Cell(other, 1)->HasText()) << "a new row is zeroed";
  EXPECT_EQ(before, 2);
  EXPECT_EQ(b.Cell(3, 0), nullptr);
  EXPECT_EQ(b.Cell(0, 3), nullptr) << "beyond the columns";
}

TEST(ViewerRowBuffer, BlockMovesAtTheFrontAndTheBack) {
  CDataViewerChart chart;
  chart.BrowseMode = 1;
  CViewerRowBuffer b;
  b.Init(&chart);
  b.Resize(5, 1, false, 5 * kRowHeight, kRowHeight);
  ASSERT_EQ(b.Capacity, 20);
  for (int i = 0; i < 20; ++i) b.LiveRow(Stamp(i));
  b.ShiftBack(3);
  EXPECT_EQ(b.LastRow, 19) << "the rows pushed beyond the capacity are lost";
  EXPECT_TRUE(b.Cell(0, 0)->Time().Empty());
  EXPECT_EQ(b.Cell(3, 0)->Time().JulianDate, 0.0);
  EXPECT_EQ(b.Cell(19, 0)->Time().JulianDate, 16.0);
  b.DropFront(5);
  EXPECT_EQ(b.LastRow, 14);
  EXPECT_EQ(b.Cell(0, 0)->Time().JulianDate, 2.0);
  EXPECT_EQ(b.FirstVisible, 10);
  b.DropFront(15);
  EXPECT_TRUE(b.Empty()) << "fewer rows than dropped";
  b.LiveRow(Stamp(1));
  b.ShiftBack(20);
  EXPECT_TRUE(b.Empty()) << "a shift by the capacity empties";
}

TEST(ViewerRowBuffer, TheNewestRowsSurviveALiveShrink) {
  CDataViewerChart chart;
  CViewerRowBuffer b;
  b.Init(&chart);
  b.Resize(6, 1, false, 3 * kRowHeight, kRowHeight);
  for (int i = 0; i < 6; ++i) b.LiveRow(Stamp(i));
  b.Resize(4, 1, true, 3 * kRowHeight, kRowHeight);
  ASSERT_EQ(b.LastRow, 3);
  EXPECT_EQ(b.Cell(0, 0)->Time().JulianDate, 2.0);
  EXPECT_EQ(b.Cell(3, 0)->Time().JulianDate, 5.0);
  EXPECT_EQ(b.FirstVisible, 1);
  // Other columns: the rows go.
  b.Resize(4, 2, true, 3 * kRowHeight, kRowHeight);
  EXPECT_TRUE(b.Empty());
  b.LiveRow(Stamp(9));
  b.Reset(3 * kRowHeight, kRowHeight);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Capacity, 4);
}

// The stamps of the filled rows, in row order.
std::vector<double> Stamps(const CViewerRowBuffer& b) {
  std::vector<double> out;
  for (INT r = 0; r <= b.LastRow; ++r) out.push_back(b.Cell(r, 0)->Time().JulianDate);
  return out;
}

TEST(ViewerRowBuffer, RowsKeepTheirOrderAfterTheBufferWentRoundManyTimes) {
  CDataViewerChart chart;
  CViewerRowBuffer b;
  b.Init(&chart);
  b.Resize(4, 2, false, 4 * kRowHeight, kRowHeight);
  for (int i = 1; i <= 10; ++i) {
    const INT row = b.LiveRow(Stamp(i));
    Write(b, row, 2, std::to_string(i).c_str());
  }
  EXPECT_EQ(Stamps(b), (std::vector<double>{7, 8, 9, 10}));
  EXPECT_STREQ(b.Cell(3, 2)->Text, "10") << "a row's cells stay together";
  EXPECT_FALSE(b.Cell(3, 1)->HasText());
  b.ShiftBack(1);
  EXPECT_EQ(Stamps(b), (std::vector<double>{0, 7, 8, 9}));
  EXPECT_FALSE(b.Cell(0, 2)->HasText()) << "the row opened at the front is zeroed";
  b.DropFront(2);
  EXPECT_EQ(Stamps(b), (std::vector<double>{8, 9}));
  EXPECT_EQ(b.LiveRow(Stamp(11)), 2);
  EXPECT_FALSE(b.Cell(2, 2)->HasText()) << "a row used before comes back zeroed";
  b.Resize(6, 2, true, 4 * kRowHeight, kRowHeight);
  EXPECT_EQ(Stamps(b), (std::vector<double>{8, 9, 11}));
  EXPECT_STREQ(b.Cell(1, 2)->Text, "9");
  for (int i = 12; i <= 20; ++i) b.LiveRow(Stamp(i));
  b.Resize(2, 2, true, 4 * kRowHeight, kRowHeight);
  EXPECT_EQ(Stamps(b), (std::vector<double>{19, 20})) << "the newest rows survive the shrink";
  // Browsing: the grown block keeps the rows in their order.
  chart.BrowseMode = 1;
  b.Resize(2, 2, true, 4 * kRowHeight, kRowHeight);
  EXPECT_EQ(b.Capacity, 20);
  EXPECT_EQ(Stamps(b), (std::vector<double>{19, 20}));
}

}  // namespace
}  // namespace vi_deview_test
