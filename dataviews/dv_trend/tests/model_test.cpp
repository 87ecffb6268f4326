// The viewer through the DataView registry, its fresh state, its ending
// message and copies; the library's icons, pointer and texts; the curves,
// the statistics and the cursor over a window of known samples; the date
// and time readers by mask and archive table names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "odbclink/sqltext.h"
#include "qk/cp1250.h"
#include "utilkit/storage_new.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/view.h"

extern "C" {
void dv_trend_ScanOpenId(std::uint32_t high, char* id);
void dv_trend_ScanPrependId(vdata::TStr3_& id);
std::uint32_t dv_trend_Version();
}

namespace {

using dv_trend::CTrendViewer;
using qk::DWORD;

// Walks one viewer from the registry to its end: scan the run folder, look up by extension, make,
// inspect the fresh fields, end by message, release. The extension is found in either case, as
// ".TVI" for the query and ".tvi" for the making.
TEST(TrendLibrary, RegistryMakesAFreshViewerThatEndsOnItsMessage) {
  vdata::CDataViewBase base;
  base.Scan(QK_RUN_DIR);
  ASSERT_TRUE(base.DataViewExists(".TVI"));
  char name[80] = {};
  vgr::TIcon icon = nullptr;
  // The capacity is passed as the last index of the array, 79 for name[80]. The text calls below
  // follow the same convention.
  ASSERT_TRUE(base.GetDataViewProp(dv_trend::kTrendId, 79, name, &icon));
  EXPECT_STREQ("Trend", name);
  EXPECT_NE(nullptr, icon);
  EXPECT_EQ(icon, dv_trend_::NiconTrendViewer);

  vdata::CDataView* made = base.InitDataView(".tvi");
  auto* v = dynamic_cast<CTrendViewer*>(made);
  ASSERT_NE(nullptr, v);
  // 15 sets the four lowest content bits, so a fresh viewer starts with those parts switched on
  // and the rest off.
  EXPECT_EQ(15u, v->content);
  EXPECT_TRUE(v->series.IsEmpty());
  EXPECT_EQ(10u, v->graphLength);
  EXPECT_TRUE(v->DataEmpty());
  EXPECT_STREQ("", v->title);
  EXPECT_STREQ(dv_trend_::_Legend, v->legendTitle);
  EXPECT_STREQ("DATE", v->dateItem);
  EXPECT_STREQ("dd.mm.yyyy", v->dateFormat);
  EXPECT_EQ(2u, v->units);
  EXPECT_EQ(0, v->Rect.x);
  EXPECT_EQ(120, v->Rect.w);
  EXPECT_EQ(100, v->Rect.h);
  ASSERT_NE(nullptr, v->graphView);
  EXPECT_NE(0u, v->clipFormat);
  EXPECT_STREQ("Rozsah", v->stats[0].label);
  // The label is stored in the ANSI code page, so the UTF-8 literal has to be converted before the
  // two are compared.
  EXPECT_EQ(odbclink::Utf8ToAnsi("Směr. odch."), v->stats[7].label);
  char id[4] = {};
  char desc[40] = {};
  v->GetOpenId(3, id, 39, desc);
  EXPECT_EQ(0, std::memcmp(id, ".TVI", 4));
  EXPECT_STREQ("DataView soubory", desc);
  v->GetSaveId(3, id, 39, desc);
  // Four zero bytes stand for no identifier: the viewer can be opened from a file type but offers
  // none to save to, and its description is empty.
  EXPECT_EQ(0, std::memcmp(id, "\0\0\0\0", 4));
  EXPECT_STREQ("", desc);

  // The preset 99 makes the later 0 meaningful, since it shows that the message handler wrote the
  // result itself.
  qk::LRESULT result = 99;
  EXPECT_TRUE(v->ReceiveMsg(dv_trend::kMsgDoneViewer, 0, 0, result));
  EXPECT_EQ(0, result);
  // The message has torn down the viewer's parts, but the object itself is still readable here. It
  // is released through the registry afterwards, which must happen before the registry ends.
  EXPECT_EQ(nullptr, v->graphView);
  base.DoneDataView(made);
  base.Done();
}

TEST(TrendLibrary, EntryPointsIconsPointerAndTexts) {
  dv_trend::Init_();
  char id[32] = {};
  // The scan keeps its position between calls. The first call yields the one identifier and the
  // second yields zero bytes, which mark the end of the list.
  dv_trend_ScanOpenId(31, id);
  EXPECT_EQ(0, std::memcmp(id, ".TVI", 4));
  dv_trend_ScanOpenId(31, id);
  EXPECT_EQ(0, std::memcmp(id, "\0\0\0\0", 4));
  vdata::TStr3_ pre = dv_trend::kTrendId;
  // The identifier is passed by reference and replaced by its successor. The library has a single
  // one, so kTrendId is followed by NilId.
  dv_trend_ScanPrependId(pre);
  EXPECT_EQ(vdata::NilId, pre);
  EXPECT_EQ(1024u, dv_trend_Version());

  ASSERT_TRUE(dv_trend_::IconsLoaded());
  for (vgr::TIcon i : {dv_trend_::PiconUndo, dv_trend_::GiconUndo, dv_trend_::PiconLineDashDotDot,
                       dv_trend_::GiconLineDashDotDot, dv_trend_::PiconDSNSelect})
    EXPECT_NE(nullptr, i);
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(dv_trend_::PiconShowCursor, w, h);
  EXPECT_EQ(16, w);

  const dv_trend_::TMouseShape& m = dv_trend_::msCross;
  EXPECT_EQ(13, m.width);
  EXPECT_EQ(6, m.hotX);
  // The shape is drawn into text row by row, so that a wrong pixel shows up as a readable picture
  // in the failure message. The hot spot at column 6 is the middle of 0 to 12.
  std::string picture;
  for (int y = 0; y < 13; ++y) {
    for (int x = 0; x < 13; ++x) picture += m.Pixel(x, y) ? '#' : '.';
    picture += '\n';
  }
  EXPECT_EQ(
      "......#......\n"
      "......#......\n"
      "......#......\n"
      "......#......\n"
      "......#......\n"
      ".....#.#.....\n"
      "#####...#####\n"
      ".....#.#.....\n"
      "......#......\n"
      "......#......\n"
      "......#......\n"
      "......#......\n"
      "......#......\n",
      picture);

  // Texts in code page 1250.
  EXPECT_STREQ("Neznámý typ položky"_cz, dv_trend_::_UnknownItemType);
  // Index 4 is the fifth character, the accented a, which code page 1250 holds in the single byte
  // E1. In UTF-8 the byte here would be C3, the first of two.
  EXPECT_EQ('\xE1', dv_trend_::_UnknownItemType[4]);
  EXPECT_STREQ("Chybný soubor"_cz, dv_trend_::_InvalidFile);
  EXPECT_STREQ("ODBC: Neplatný soubor zdroje dat (DSN)"_cz, dv_trend_::_InvalidDSNFile);
  struct Stat {
    const char* key;
    const char* longName;
    const char* label;
  };
  // The order of the rows is part of the check: row i is compared with StatsNameArr[i], and the
  // same index selects a value in statValues.
  const Stat stats[dv_trend::kStatCount] = {
      {"range", "Rozsah", "Rozsah"},
      {"sum", "Součet", "Součet"},
      {"arithmetic_average", "Aritmetický průměr", "Průměr"},
      {"minimum", "Minimální hodnota", "Minimum"},
      {"maximum", "Maximální hodnota", "Maximum"},
      {"span", "Variační rozpětí", "Rozpětí"},
      {"dispersion", "Rozptyl", "Rozptyl"},
      {"standard_deviation", "Směrodatná odchylka", "Směr. odch."},
      {"average_deviation", "Průměrná odchylka", "Prům. odch."},
      {"relative_deviation", "Relativní prům. odchylka", "Rel. odch."},
  };
  for (DWORD i = 0; i < dv_trend::kStatCount; ++i) {
    EXPECT_STREQ(stats[i].key, dv_trend::StatsNameArr[i].key);
    EXPECT_EQ(odbclink::Utf8ToAnsi(stats[i].longName), dv_trend::StatsNameArr[i].longName);
    EXPECT_EQ(odbclink::Utf8ToAnsi(stats[i].label), dv_trend::StatsNameArr[i].shortLabel);
  }
}

// A source list holds sources of several kinds and ends them through the
// list's type: each kind's own destructor runs.
TEST(TrendSources, DisposingSourcesRunsEachKindsOwnDestructor) {
  struct CCountedSource : dv_trend::CODBCFileListElem {
    int* Ended = nullptr;
    // Ended must point to a counter before the source is disposed of, because the destructor
    // writes through it without a test.
    ~CCountedSource() { ++*Ended; }
  };
  int ended = 0;
  vlist::CBList sources;
  for (int i = 0; i < 2; ++i) {
    auto* s = utilkit::StorageNew<CCountedSource>();
    s->Ended = &ended;
    sources.Append(s);
  }
  // The list holds the sources as list elements, so the count of 2 is reached only if disposal
  // gets to the derived destructor. The list must also be left empty, with no pointer to an ended
  // source.
  dv_trend::DisposeSources(sources);
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(sources.first, nullptr);
}

}  // namespace

namespace {

// A viewer over a window of known samples (no archive): the series, their
// plots and the samples given, the graph view of the width given.
class TrendWindow : public ::testing::Test {
 protected:
  CTrendViewer* V = nullptr;
  void SetUp() override {
    V = new CTrendViewer;
    V->Init({0, 0, 200, 150});
  }
  void TearDown() override {
    V->Done();
    delete V;
  }
  // Builds the window in the order the viewer needs: descriptors first, then the length, then
  // PrepareSeries for the plots, then values and stamps, and last the view's size and the curves.
  // A failed assertion in here leaves only this helper, not the test that called it.
  void Samples(std::vector<std::vector<double>> series, DWORD length, std::int32_t width) {
    for (std::size_t i = 0; i < series.size(); ++i) {
      auto* s = utilkit::StorageNew<dv_trend::CSerieDescriptor>();
      std::snprintf(s->itemName, sizeof s->itemName, "S%zu", i);
      s->itemType = dv_trend::itNumeric;
      s->rangeFrom = 0;
      // With a range of 0 to 1000 and a view 100 high, a value v lies at 100 - 101 * v / 1000,
      // which the tests below rely on.
      s->rangeTo = 1000;
      V->series.Append(s);
    }
    V->graphLength = length;
    V->PrepareSeries(nullptr, 1);
    ASSERT_NE(nullptr, V->plots);
    for (std::size_t i = 0; i < series.size(); ++i)
      for (std::size_t q = 0; q < series[i].size(); ++q) V->plots[i].values[q] = series[i][q];
    // The first series sets the number of samples for the whole window, so the others have to be
    // given at least as many values.
    V->samplesRead = DWORD(series[0].size());
    for (DWORD q = 0; q < V->samplesRead; ++q) {
      V->stamps[q].date = vdate::DMYtoDate(1, 2, 2026);
      // The time stamp equals the sample's index, so a test can tell from the time which sample
      // the cursor reported.
      V->stamps[q].time = std::int32_t(q);
    }
    // The size is written straight into the view without a new layout, which lets a test choose
    // the column spacing exactly. The curves depend on it and are therefore computed afterwards.
    V->graphView->Rect.w = width;
    V->graphView->Rect.h = 100;
    V->CalcTrendLines();
  }
};

TEST_F(TrendWindow, TenStatistics) {
  Samples({{1, 2, 3, 4}, {-1, 1, 0, 0}}, 4, 50);
  double x = 0;
  // The table is hidden: the values are computed for the question only.
  ASSERT_TRUE(V->GetStatisticValue(1, "S0", 17, "arithmetic_average", x));
  // The 17 passed above is the index of the last of the 18 characters in the key. The average is
  // (1 + 2 + 3 + 4) / 4 = 2.5.
  EXPECT_DOUBLE_EQ(2.5, x);
  // Asking for one value must not switch the table on as a side effect.
  EXPECT_EQ(0u, V->content & dv_trend::ctStatistics);
  V->CalcStatisticsValues();
  EXPECT_EQ(dv_trend::kNoStatValue, V->plots[0].statValues[dv_trend::stSum]) << "hidden table: no values";
  V->content |= dv_trend::ctStatistics;
  V->CalcStatisticsValues();
  // For 1, 2, 3, 4 the first entry is the number of samples. The dispersion divides by all 4
  // samples, not by 3: (2.25 + 0.25 + 0.25 + 2.25) / 4 = 1.25. The average deviation is (1.5 + 0.5
  // + 0.5 + 1.5) / 4 = 1, and the relative one is 1 / 2.5 = 0.4.
  const double want[] = {4, 10, 2.5, 1, 4, 3, 1.25, std::sqrt(1.25), 1, 0.4};
  for (DWORD i = 0; i < dv_trend::kStatCount; ++i) EXPECT_DOUBLE_EQ(want[i], V->plots[0].statValues[i]) << i;
  // -1, 1 (and two zeros): the average 0 gives no relative deviation.
  EXPECT_EQ(dv_trend::kNoStatValue, V->plots[1].statValues[dv_trend::stRelativeDeviation]);
  DWORD index = 0;
  // Keys compare with case. A key that is not found leaves the index at 10, one past the last
  // statistic, so the index may be used only when the call returns true.
  EXPECT_FALSE(V->GetStatisticValueIndex(2, "Sum", index));
  EXPECT_EQ(10u, index);
  EXPECT_TRUE(V->GetStatisticValueIndex(2, "sum", index));
  EXPECT_EQ(1u, index);
  // An unknown series returns false and also sets the result to 0, so the 2.5 from the earlier
  // call does not linger in x.
  EXPECT_FALSE(V->GetStatisticValue(1, "S9", 2, "sum", x));
  EXPECT_EQ(0.0, x);
  EXPECT_FALSE(V->GetStatisticValue(1, "S0", 2, "Sum", x));
}

TEST_F(TrendWindow, CurvesOnePointAndSegmentPerColumn) {
  // Eleven pixels and six samples: columns 0, 2, ..., 10.
  Samples({{0, 100, 200, 300, 400, 500}}, 6, 11);
  const dv_trend::TPlot& p = V->plots[0];
  ASSERT_EQ(6u, p.pointCount);
  // Six samples span five gaps over pixels 0 to 10, so sample k falls on column 2 * k.
  for (DWORD k = 0; k < 6; ++k) EXPECT_EQ(std::int32_t(2 * k), p.points[k].x);
  // y = h - (h + 1) / scale * (v - offset), truncated: 100 - 101 * v / 1000.
  EXPECT_EQ(100, p.points[0].y);
  // The value 300 gives 100 - 30.3 = 69.7, which is truncated to 69, not rounded to 70.
  EXPECT_EQ(std::int32_t(100 - 101.0 * 0.3), p.points[3].y);
  // Segments are needed only where several samples share a column; here each sample has a column
  // to itself.
  EXPECT_EQ(0u, p.segmentCount);
}

TEST_F(TrendWindow, ThousandSamplesInHundredAndOneColumns) {
  std::vector<double> a(1000), b(1000);
  // Series a is a sawtooth from 0 to 450 that repeats every ten samples, and b falls steadily from
  // 999 to 0. With 999 gaps over 100 columns, about ten samples meet in each column.
  for (int q = 0; q < 1000; ++q) a[q] = q % 10 * 50, b[q] = 999 - q;
  Samples({a, b}, 1000, 101);
  for (DWORD i = 0; i < 2; ++i) {
    const dv_trend::TPlot& p = V->plots[i];
    // Every column has its point, column 0 the first sample's although
    // that column collapses from its second sample on; columns 1 to 100
    // each get the segment of the samples since the point before.
    ASSERT_EQ(101u, p.pointCount) << i;
    EXPECT_EQ(100u, p.segmentCount) << i;
    for (DWORD k = 0; k < p.pointCount; ++k) EXPECT_EQ(std::int32_t(k), p.points[k].x);
    for (DWORD k = 0; k < p.segmentCount; ++k) {
      // Segments start at column 1, so segment k belongs to column k + 1 and not to point k.
      EXPECT_EQ(std::int32_t(k + 1), p.segments[k].x);
      // Pixel rows grow downwards, so y1 is the upper end of the segment and holds the larger
      // value.
      EXPECT_LE(p.segments[k].y1, p.segments[k].y2);
    }
  }
  EXPECT_EQ(100, V->plots[0].points[0].y) << "sample 0 of a";
  // The value 999 gives 100 - 100.899 = -0.899, and truncation towards zero makes that row 0.
  EXPECT_EQ(std::int32_t(100 - 101.0 * 999 / 1000), V->plots[1].points[0].y) << "sample 0 of b";
  // Series a swings over its whole range within each column.
  EXPECT_EQ(std::int32_t(100 - 101.0 * 450 / 1000), V->plots[0].segments[5].y1);
  // The lower end is the sawtooth's 0 on row 100. The upper end checked above is its 450: 100 -
  // 45.45 = 54.55, truncated to 54.
  EXPECT_EQ(100, V->plots[0].segments[5].y2);
  // A hidden series keeps no polyline.
  V->plots[1].hidden = true;
  // Setting the flag alone changes nothing drawn; the polyline is dropped when the curves are
  // computed again.
  V->CalcTrendLines();
  EXPECT_EQ(0u, V->plots[1].pointCount);
}

// A target that counts the commands it gets.
class CTarget : public view::CEventHandler {
 public:
  std::vector<std::uint32_t> Commands;
  // Records the code of every command kind and leaves the event as it came, so the order and
  // number of reports can be compared as one list.
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind & vcore::evAnyCommand) Commands.push_back(e->Code);
  }
};

TEST_F(TrendWindow, CursorMovesAndReports) {
  Samples({{10, 11, 12, 13, 14, 15, 16}}, 7, 61);
  CTarget target;
  V->notifyTarget = &target;
  V->MoveCursorToRight(false);
  EXPECT_TRUE(target.Commands.empty()) << "no cursor, no move";
  V->SetCursor(true);
  ASSERT_TRUE(V->showCursor);
  // A new cursor starts in the middle of the window, at sample 3 of 0 to 6.
  EXPECT_EQ(3u, V->cursorPos);
  std::int32_t d = 0, t = 0;
  double x = 0;
  ASSERT_TRUE(V->GetCursorValue(1, "S0", d, t, x));
  EXPECT_EQ(13.0, x);
  // The stamps carry the sample's index as the time, so 3 confirms that value and time come from
  // the same sample.
  EXPECT_EQ(3, t);
  EXPECT_FALSE(V->GetCursorValue(1, "s0", d, t, x));
  V->MoveCursorToLeft(false);
  EXPECT_EQ(2u, V->cursorPos);
  V->MoveCursorToRight(false);
  V->MoveCursorToRight(false);
  EXPECT_EQ(4u, V->cursorPos);
  // Columns lie 10 pixels apart: 35 is half way from 3 to 4 and takes 4;
  // 34 takes 3; far right stops at the last sample.
  V->MoveCursorToXPos(34);
  EXPECT_EQ(3u, V->cursorPos);
  V->MoveCursorToXPos(35);
  EXPECT_EQ(4u, V->cursorPos);
  V->MoveCursorToXPos(35);  // no move, no report
  V->MoveCursorToXPos(5000);
  EXPECT_EQ(6u, V->cursorPos);
  // At the last sample of a window without an archive the move beeps and
  // stays.
  V->MoveCursorToRight(false);
  EXPECT_EQ(6u, V->cursorPos);
  V->MoveCursorToLeft(true);
  // The eight reports are the cursor's appearance and seven real moves: left, right, right, to 34,
  // to 35, to 5000 and the last left. The repeated 35, the move past the last sample and the
  // attempt without a cursor add none.
  EXPECT_EQ((std::vector<std::uint32_t>(8, dv_trend::cmCursorMoved)), target.Commands);
  V->SetCursor(false);
  // Once the cursor is switched off there is no value to read, although the samples are still
  // there.
  EXPECT_FALSE(V->GetCursorValue(1, "S0", d, t, x));
}

TEST(TrendTexts, DatesAndTimesByMask) {
  struct Case {
    const char* mask;
    const char* text;
    std::int32_t day, month, year;
  };
  // The mask decides which digits belong to the day, month and year, and also which separator is
  // expected. Parts that cannot be read stay 0 and the others are kept, so "1.2.x" still gives day
  // 1 and month 2.
  const Case dates[] = {
      {"dd.mm.yyyy", "3.12.2004", 3, 12, 2004},
      {"dd.mm.yyyy", "3/12/2004", 3, 0, 0},  // one item: only the day
      {"dd.mm.rrrr", "3.12.2004", 3, 12, 0},  // "r" is a separator: no year
      {"yyyy-mm-dd", " 2026-03-15", 15, 3, 2026},
      {"DD.MM.YYYY", "1.2.x", 1, 2, 0},
  };
  // Lengths are passed as the index of the last character, hence the strlen minus 1. That form
  // cannot express an empty text, so every case here has at least one character.
  for (const Case& c : dates)
    EXPECT_EQ(vdate::DMYtoDate(c.day, c.month, c.year),
              dv_trend::StrToDate(DWORD(std::strlen(c.mask) - 1), c.mask, DWORD(std::strlen(c.text) - 1), c.text))
        << c.mask << " " << c.text;
  EXPECT_EQ(vdate::HMStoTime(7, 5, 0), dv_trend::StrToTime(7, "hh:mm:ss", 4, "7:5:0"));
  // The mask has no seconds, so the 59 in the text is ignored and the result is 07:05:00.
  EXPECT_EQ(vdate::HMStoTime(7, 5, 0), dv_trend::StrToTime(4, "hh:mm", 7, "07:05:59"));

  char date[16] = {}, time[16] = {};
  EXPECT_TRUE(dv_trend::DecodeArchiveTableName("ARC$$$$$", 15, date, 15, time));
  EXPECT_STREQ("01.01.1988", date);
  EXPECT_STREQ("00:00:00", time);
  EXPECT_FALSE(dv_trend::DecodeArchiveTableName("ARC$$", 15, date, 15, time));
  // Six characters: the last five; lower case as upper case; the last
  // minute of a day decodes, a minute part of 1440 does not.
  struct Name {
    const char* name;
    const char* date;
    const char* time;
  };
  // The folder and the extension are cut off before the name is decoded. The minute part runs from
  // 0 to 1439: 23:59 is 23 * 60 + 59 = 1439, and the next letter, W in place of V, already makes
  // 1440.
  for (const Name& n : {Name{"A$$$$$", "01.01.1988", "00:00:00"}, Name{"arc$$$$0", "01.01.1988", "00:01:00"},
                        Name{"/data/ARC$$$ZV.DBF", "01.01.1988", "23:59:00"}}) {
    ASSERT_TRUE(dv_trend::DecodeArchiveTableName(n.name, 15, date, 15, time)) << n.name;
    EXPECT_STREQ(n.date, date) << n.name;
    EXPECT_STREQ(n.time, time) << n.name;
  }
  EXPECT_FALSE(dv_trend::DecodeArchiveTableName("ARC$$$ZW", 15, date, 15, time)) << "minute 1440";
  EXPECT_FALSE(dv_trend::DecodeArchiveTableName("ARC$$$#$", 15, date, 15, time)) << "outside the alphabet";
}

TEST(TrendTexts, DocumentQueriesThatOnlyRead) {
  struct Case {
    const char* sql;
    bool reads;
  };
  // Words and semicolons inside quotes do not count, and one closing semicolon is allowed. Refused
  // are a second statement, a writing statement inside WITH, SELECT with INTO, an unclosed literal
  // and an empty text. Starting with SELECT or WITH is therefore not enough.
  const Case cases[] = {
      {"SELECT * FROM t", true},
      {"  select a, b from \"t;x\" order by a;", true},
      {"WITH w AS (SELECT 1) SELECT * FROM w", true},
      {"-- comment\nSELECT 'DELETE' FROM t", true},
      {"DELETE FROM t", false},
      {"SELECT 1; DELETE FROM t", false},
      {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", false},
      {"SELECT * INTO copy FROM t", false},
      {"/* x */ UPDATE t SET a = 1", false},
      {"SELECT 'unterminated", false},
      {"", false},
  };
  // The length here is the full number of characters, unlike the last index taken by the date
  // readers, which is what allows the empty query to be passed.
  for (const Case& c : cases) EXPECT_EQ(c.reads, dv_trend::IsReadOnlyQuery(c.sql, DWORD(std::strlen(c.sql)))) << c.sql;
}

}  // namespace

namespace {

// The instrument's series operations over series T1, T2 and T3.
class TrendSeriesOperations : public TrendWindow {
 protected:
  void SetUp() override {
    TrendWindow::SetUp();
    Samples({{10, 20, 30, 40}, {0, 50, 0, 50}, {5, 5, 5, 5}}, 4, 31);
    // The helper names the series from S0; they are renamed so that the digit in the name equals
    // the series number, which counts from 1 while SerieAt counts from 0.
    for (DWORD i = 0; i < 3; ++i) std::snprintf(V->SerieAt(i)->itemName, 128, "T%u", unsigned(i + 1));
  }
  // Joins the names in list order, so two selected series would show as "T1T3" and a leftover
  // selection cannot go unnoticed.
  std::string Selected() {
    std::string out;
    for (DWORD i = 0; i < 3; ++i)
      if (V->SerieAt(i)->status & dv_trend::ssSelected) out += V->SerieAt(i)->itemName;
    return out;
  }
  // Sets the status bits directly instead of through the viewer, so the starting state does not
  // depend on the operations under test. Numbers count from 1, so 0 must not be passed.
  void Select(std::initializer_list<DWORD> numbers) {
    for (DWORD i = 0; i < 3; ++i) V->SerieAt(i)->status &= ~dv_trend::ssSelected;
    for (DWORD n : numbers) V->SerieAt(n - 1)->status |= dv_trend::ssSelected;
  }
};

TEST_F(TrendSeriesOperations, SelectionByNameAndNumber) {
  struct Case {
    std::initializer_list<DWORD> before;
    std::function<void(CTrendViewer&)> op;
    const char* after;
  };
  // An unknown name or a number outside 1 to 3 leaves a single selection alone. When several
  // series are selected, even an unknown name reduces them to one, the last: T1 and T3 with "T9"
  // leave T3. A name that is found replaces the whole selection, and nothing selected stays
  // nothing.
  const Case cases[] = {
      {{2}, [](CTrendViewer& v) { v.SelectSerieName(0, "X"); }, "T2"},
      {{2}, [](CTrendViewer& v) { v.SelectSerieNumber(3); }, "T3"},
      {{2}, [](CTrendViewer& v) { v.SelectSerieNumber(0); }, "T2"},
      {{2}, [](CTrendViewer& v) { v.SelectSerieNumber(4); }, "T2"},
      {{1, 3}, [](CTrendViewer& v) { v.SelectSerieName(1, "T9"); }, "T3"},
      {{1, 3}, [](CTrendViewer& v) { v.SelectSerieName(1, "T2"); }, "T2"},
      {{2}, [](CTrendViewer& v) { v.SelectSerieName(1, "t1"); }, "T2"},
      {{}, [](CTrendViewer& v) { v.SelectSerieName(0, "X"); }, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    Select(c.before);
    c.op(*V);
    EXPECT_EQ(c.after, Selected()) << "case " << n++;
  }
  char name[3] = "xx";
  DWORD number = 9;
  Select({});
  // With nothing selected, the old contents of both outputs are cleared and not left for the
  // caller to mistake for an answer.
  EXPECT_FALSE(V->GetSelSerie(sizeof name - 1, name, number));
  EXPECT_STREQ("", name);
  EXPECT_EQ(0u, number);
  Select({3});
  ASSERT_TRUE(V->GetSelSerie(sizeof name - 1, name, number));
  EXPECT_STREQ("T3", name);
  EXPECT_EQ(3u, number);
  char one[1];
  ASSERT_TRUE(V->GetSelSerie(0, one, number));
  // A last index of 0 leaves room for one character and no terminator, so the array is compared as
  // a character and not as a string.
  EXPECT_EQ('T', one[0]) << "cut to the caller's array";
}

TEST_F(TrendSeriesOperations, HidingFollowsTheInvisibleAndUnavailableBits) {
  const DWORD points = V->plots[0].pointCount;
  ASSERT_GT(points, 0u);
  // The last argument true hides the series and false shows it. The status bit, the plot's flag
  // and the curve have to change together.
  V->SetSerieName(1, "T1", true);
  EXPECT_NE(0u, V->SerieAt(0)->status & dv_trend::ssInvisible);
  EXPECT_TRUE(V->plots[0].hidden);
  EXPECT_EQ(0u, V->plots[0].pointCount) << "gone from the graph";
  V->SetSerieName(1, "T1", false);
  EXPECT_FALSE(V->plots[0].hidden);
  EXPECT_EQ(0u, V->SerieAt(0)->status & dv_trend::ssInvisible);
  EXPECT_GT(V->plots[0].pointCount, 0u);
  // By number, with the statistics table shown (hidden ones keep values).
  V->content |= dv_trend::ctStatistics;
  V->SetSerieNumber(2, true);
  EXPECT_TRUE(V->plots[1].hidden);
  // Hiding removes the curve but not the statistics: (0 + 50 + 0 + 50) / 4 = 25.
  EXPECT_DOUBLE_EQ(25.0, V->plots[1].statValues[dv_trend::stAverage]);
  // An unavailable series stays hidden when shown.
  V->SerieAt(2)->status |= dv_trend::ssUnavailable;
  V->SetSerieNumber(3, false);
  // The plot is hidden if either bit is set, so clearing the invisible one does not bring back an
  // unavailable series.
  EXPECT_TRUE(V->plots[2].hidden);
  // Unknown names and numbers change nothing.
  V->SetSerieName(1, "t1", true);
  V->SetSerieNumber(0, true);
  V->SetSerieNumber(4, true);
  // T1 was made visible above, so it would be hidden now if "t1" had matched it or a number
  // outside 1 to 3 had reached it.
  EXPECT_FALSE(V->plots[0].hidden);
}

TEST_F(TrendSeriesOperations, ColourLabelAndRange) {
  V->SetSerieColor(1, "t1", 0x0000FF);
  EXPECT_EQ(0x00FF00u, V->SerieAt(0)->color) << "names compare with case";
  V->SetSerieColor(1, "T1", 0x0000FF);
  EXPECT_EQ(0x0000FFu, V->SerieAt(0)->color);
  // The plot holds its own colour beside the descriptor's, and both must follow the change.
  EXPECT_EQ(0x0000FFu, V->plots[0].color);
  const std::string longLabel(100, 'L');
  V->SetSerieLabel(1, "T2", DWORD(longLabel.size() - 1), longLabel.c_str());
  // The 100 characters are cut to 79 instead of running past the label's array.
  EXPECT_EQ(std::string(79, 'L'), V->SerieAt(1)->label);

  double from = 1, to = 1;
  ASSERT_TRUE(V->GetSerieRange(1, "T1", from, to));
  EXPECT_EQ(0.0, from);
  EXPECT_EQ(1000.0, to);
  // Zero width and inverted ranges are refused.
  V->SetSerieRange(1, "T1", 10, 10);
  V->SetSerieRange(1, "T1", 50, 0);
  ASSERT_TRUE(V->GetSerieRange(1, "T1", from, to));
  EXPECT_EQ(1000.0, to);
  // Half the range: the curve rises twice as high above the bottom edge.
  V->SetSerieRange(1, "T1", 0, 1000);
  const std::int32_t h = V->graphView->Rect.h;
  const std::int32_t rise = h - V->plots[0].points[3].y;
  V->SetSerieRange(1, "T1", 0, 500);
  EXPECT_EQ(500.0, V->plots[0].scale);
  // At a height of 100 the value 40 gives 95.96, truncated to row 95, a rise of 5. With half the
  // range it gives 91.92, row 91, a rise of 9. Truncation thus costs up to one row against the
  // exact double, hence the tolerance of 1.
  EXPECT_NEAR(2 * rise, h - V->plots[0].points[3].y, 1);
  EXPECT_FALSE(V->GetSerieRange(1, "t1", from, to));
  EXPECT_EQ(0.0, from);
  EXPECT_EQ(0.0, to);
}

// PrepareSeries is not called here, so the series is listed but has no plot. Each operation has to
// notice that and leave the descriptor as it was.
TEST(TrendSeriesOperationsUnprepared, DoNothingBeforeTheWindow) {
  CTrendViewer v;
  v.Init({0, 0, 200, 150});
  auto* t1 = utilkit::StorageNew<dv_trend::CSerieDescriptor>();
  std::strcpy(t1->itemName, "T1");
  std::strcpy(t1->label, "T1");
  t1->status = dv_trend::ssSelected;
  v.series.Append(t1);
  v.SelectSerieNumber(1);
  v.SetSerieName(1, "T1", true);
  v.SetSerieColor(1, "T1", 0x123456);
  v.SetSerieLabel(1, "T1", 0, "X");
  v.SetSerieRange(1, "T1", 0, 50);
  const auto* s = v.SerieAt(0);
  // The status is compared as a whole: T1 is still selected and the attempt to hide it added no
  // invisible bit.
  EXPECT_EQ(dv_trend::ssSelected, s->status);
  EXPECT_EQ(0x00FF00u, s->color);
  EXPECT_STREQ("T1", s->label);
  // 100 is the upper limit of a new descriptor, so the attempted 50 was not taken.
  EXPECT_EQ(100.0, s->rangeTo);
  char name[8] = {};
  DWORD number = 5;
  double from = 1, to = 1;
  // The series does carry the selected bit, yet the question is refused and the number cleared, as
  // there is no prepared window.
  EXPECT_FALSE(v.GetSelSerie(7, name, number));
  EXPECT_EQ(0u, number);
  EXPECT_FALSE(v.GetSerieRange(1, "T1", from, to));
  EXPECT_EQ(0.0, to);
  v.Done();
}

}  // namespace

namespace {

TEST_F(TrendWindow, OneLevelOfUndo) {
  Samples({{10, 20, 30}}, 3, 31);
  dv_trend::CSerieDescriptor* s = V->SerieAt(0);
  std::strcpy(s->label, "first");
  // Nothing saved: only the menu.
  V->Undo();
  EXPECT_STREQ("first", V->SerieAt(0)->label);
  // The state is saved before the changes, with the label "first", the range 0 to 1000 and a
  // length of 3. Everything altered from here on must come back.
  V->AddUndo();
  V->SetSerieRange(1, "S0", 0, 50);
  std::strcpy(V->SerieAt(0)->label, "second");
  V->graphLength = 7;
  V->AddUndo();  // kept: the first state stays saved
  std::strcpy(V->SerieAt(0)->label, "third");
  // Returns to the first saved state, past both "second" and "third", since there is only one
  // level.
  V->Undo();
  ASSERT_EQ(1u, V->series.count);
  EXPECT_STREQ("first", V->SerieAt(0)->label);
  EXPECT_EQ(1000.0, V->SerieAt(0)->rangeTo);
  EXPECT_EQ(3u, V->graphLength);
  // The saved state is used up by the undo, which leaves room for a new one.
  EXPECT_TRUE(V->undoSeries.IsEmpty());
  // The plot is brought back as well as the descriptor: its scale is the restored 1000 - 0, not
  // the 50 set in between.
  EXPECT_EQ(1000.0, V->plots[0].scale);
}

}  // namespace
