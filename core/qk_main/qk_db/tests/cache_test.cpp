// The history caches without a database: the time range comparison,
// trimming, rounding and write-back blocks; rows of reads merged into the
// block list; the sweep and the 50000-entry bound; the sequential reading
// tables; pending hint clients; alarm rows and their event flags; rows
// that are NULL, out of order or unreadable; a reader's state kept
// across sweeps that removed blocks; the debug trace and profile.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <optional>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "dbgcon/dbgcon.h"
#include "qk_data/alarm_info.h"
#include "qk_db/cache.h"
#include "qk_db/expressions.h"
#include "qk_db/profiler.h"
#include "qk_db/recordsets.h"

namespace qk_test {
namespace {

using qk_def::CUTC;

constexpr double kCacheDay0 = 2453371.5; // 1 January 2005, 0:00 UTC

CUTC CacheDay(double d) { return CUTC{kCacheDay0 + d, 0}; }

// Rows of a read given as texts by column (std::nullopt: NULL).
class CTestRows : public qk_db::CRowSource {
public:
  std::vector<std::string> Names;
  std::vector<std::vector<std::optional<std::string>>> Rows;

  DWORD RowCount() override { return DWORD(Rows.size()); }
  bool FindColumn(const char* name, DWORD& column) override {
    for (std::size_t i = 0; i < Names.size(); ++i)
      if (Names[i] == name) {
        column = DWORD(i);
        return true;
      }
    return false;
  }
  bool Real(DWORD column, DWORD row, double& value, bool& isNull) override {
    const auto& cell = Rows.at(row).at(column);
    isNull = !cell;
    value = cell ? std::stod(*cell) : 0.0;
    return true;
  }
  bool Boolean(DWORD column, DWORD row, bool& value, bool& isNull) override {
    double d = 0;
    Real(column, row, d, isNull);
    value = d != 0;
    return true;
  }
  bool Text(DWORD column, DWORD row, DWORD high, char* text, bool& isNull) override {
    const auto& cell = Rows.at(row).at(column);
    isNull = !cell;
    const std::string s = cell ? cell->substr(0, high) : std::string();
    std::memcpy(text, s.c_str(), s.size() + 1);
    return true;
  }
};

// History rows of x at the given days (value = the day).
CTestRows HistoryRowsAt(const std::vector<double>& days) {
  CTestRows r;
  r.Names = {"UTC", "UTC_BIAS", "DST_BIAS", "x"};
  for (double d : days)
    r.Rows.push_back({qk_db::StampText(CacheDay(d)), "60", "0", std::to_string(d)});
  return r;
}

// The days of every block's entries, in list order.
std::vector<std::vector<double>> BlockDays(qk_db::CCache& cache) {
  std::vector<std::vector<double>> out;
  for (vlist::CBListElem* e = cache.Elements.first; e != nullptr; e = e->next) {
    auto* b = static_cast<qk_db::CCacheElem*>(e);
    std::vector<double> days;
    for (DWORD i = 0; i < b->Entries(); ++i)
      days.push_back(b->Times[i].JulianDate - kCacheDay0);
    out.push_back(days);
  }
  return out;
}

std::vector<double> Days(double from, double to, double step = 1) {
  std::vector<double> d;
  for (double x = from; x <= to; x += step)
    d.push_back(x);
  return d;
}

class DbCache : public testkit::TOwnProcessTest {
protected:
  void SetUp() override {
    view::Init_();
    previousArchived_ = qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, nullptr);
    previousAlarmed_ = qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, nullptr);
    qk_db::RegisterExpressionCreators();
    k_ = std::make_unique<Connected>(home.Path);
    previousServer_ = qk_db::PDBServer;
    qk_db::PDBServer = &k_->server;
    k_->server.PCompiler = &k_->c;
    ASSERT_NO_FATAL_FAILURE(sections_.Make(k_->c));
    x = sections_.Element("x");
    cache.Init(qk_db::ckHistoryValues);
  }
  void TearDown() override {
    cache.Done();
    sections_.Restore();
    k_->server.PCompiler = nullptr;
    // The elements end with the compiler, after the server's lock is gone.
    qk_db::PDBServer = previousServer_;
    k_.reset();
    qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, previousArchived_);
    qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, previousAlarmed_);
  }
  // A read of x at day `at` that returned rows at the given days (a
  // forward read that knew the table's last row at day tableEnd, when one
  // is given).
  bool Read(double at, const std::vector<double>& days, bool startsTable = false,
            std::optional<double> tableEnd = std::nullopt) {
    CTestRows rows = HistoryRowsAt(days);
    qk_db::CRequest* r = cache.NewRequest(qk_db::rqHistoryData, qk_db::hvrNextValue, x, CacheDay(at), 1);
    const bool kept =
        cache.AddData(r, rows, startsTable, tableEnd ? CacheDay(*tableEnd) : qk_def::CUTC{});
    cache.DeleteRequest(r);
    return kept;
  }
  void SetNow(double jd) { k_->c.StepJD = jd; }

  CTempHome home;
  std::unique_ptr<Connected> k_;
  CWriteSections sections_;
  qk_expr::CDataElement* x = nullptr;
  qk_db::CCache cache;

private:
  qk_db::CDBServer* previousServer_ = nullptr;
  qk_expr::TElementCreator previousArchived_ = nullptr, previousAlarmed_ = nullptr;
};

// ---- Blocks ----------------------------------------------------------------------------------

TEST(DbCacheBlocks, RangesCompareInTheOrderOfTheirTests) {
  auto range = [](double a, double b) { return qk_db::CTimeRange{CacheDay(a), CacheDay(b)}; };
  struct {
    double A0, A1, B0, B1;
    qk_db::TTimeRangeCompare Expected;
  } cases[] = {
      {5, 8, 3, 5, qk_db::trcEqualAndGreater}, {5, 8, 3, 6, qk_db::trcContainsAndGreater},
      {5, 8, 8, 9, qk_db::trcLessAndEqual},    {5, 8, 5, 8, qk_db::trcEqual},
      {6, 7, 5, 8, qk_db::trcContains},        {1, 2, 3, 4, qk_db::trcLess},
      {5, 6, 3, 4, qk_db::trcGreater},         {2, 4, 3, 5, qk_db::trcLessAndContains},
      {2, 6, 3, 5, qk_db::trcLessAndGreater},  {5, 5, 5, 5, qk_db::trcEqual},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Expected, range(c.A0, c.A1).Compare(range(c.B0, c.B1)))
        << c.A0 << "-" << c.A1 << " / " << c.B0 << "-" << c.B1;
}

TEST(DbCacheBlocks, TimesThatShareTheirTextCompareEqualAfterRounding) {
  const CUTC a{kCacheDay0 + 0.123456781, 7}, b{kCacheDay0 + 0.123456784, 7};
  EXPECT_FALSE(a.Equal(b));
  EXPECT_TRUE(qk_db::RoundedStamp(a).Equal(qk_db::RoundedStamp(b)));
  EXPECT_FALSE(qk_db::RoundedStamp(a).Equal(qk_db::RoundedStamp(CUTC{a.JulianDate, 8})));
}

TEST(DbCacheBlocks, RoundingGivesWhatTheStampsTextReadsBackAs) {
  // The rounding is defined by the text: print the stamp, read it back.
  auto throughText = [](const CUTC& t) {
    CUTC r;
    const std::string text = t.ToString2().s;
    r.FromString(DWORD(text.size()), text.c_str());
    return r;
  };
  std::vector<double> dates = {0.0,
                               kCacheDay0,
                               kCacheDay0 + 0.123456785,
                               kCacheDay0 + 1.0 / 3.0,
                               kCacheDay0 + 0.5 / 256.0,
                               2447892.5,
                               0.000000005,
                               0.000000015,
                               0.999999995,
                               12345.000000125,
                               9999999999.99999,
                               1e12};
  // Dates spread over a year, dates that sit near a half of the last
  // decimal, and dates of every size below the direct rounding's bound.
  std::uint64_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const double fraction = double(seed >> 11) / 9007199254740992.0;
    dates.push_back(kCacheDay0 + 365.0 * fraction);
    dates.push_back(kCacheDay0 + std::floor(fraction * 1e8) / 1e8 + 0.5e-8);
    dates.push_back(double(seed % 100000000u) + fraction);
  }
  for (double d : dates) {
    const CUTC t{d, 0x1234ABCDu};
    const CUTC expected = throughText(t);
    const CUTC got = qk_db::RoundedStamp(t);
    ASSERT_TRUE(got.Equal(expected))
        << std::setprecision(17) << d << ": " << got.JulianDate << " against " << expected.JulianDate;
  }
}

TEST_F(DbCache, TrimmingKeepsTheRowsBetweenTheNeighboursBoundaries) {
  auto make = [&](const std::vector<double>& days) {
    CTestRows r = HistoryRowsAt(days);
    auto* b = utilkit::StorageNew<qk_db::CHistoryCacheElem>();
    b->Init(CacheDay(0), x, r);
    return b;
  };
  qk_db::CHistoryCacheElem* prev = make({0, 2});
  qk_db::CHistoryCacheElem* next = make({4, 6});
  qk_db::CHistoryCacheElem* block = make({1, 2, 3, 4, 5});
  ASSERT_TRUE(block->Trim(prev, next));
  ASSERT_EQ(3u, block->Size);
  qk_def::TValue v{};
  for (DWORD i = 0; i < 3; ++i) {
    EXPECT_TRUE(block->Times[i].Equal(CacheDay(2 + i)));
    block->ReadData(i, &v);
    EXPECT_EQ(2.0 + i, v.LongReal);
  }
  qk_def::DoneValue(&v);
  // Nothing in the gap between 6 and 7: the block stays as it was.
  qk_db::CHistoryCacheElem* late = make({7, 8});
  qk_db::CHistoryCacheElem* early = make({1, 2});
  EXPECT_FALSE(early->Trim(next, late));
  EXPECT_EQ(2u, early->Size);
  for (qk_db::CCacheElem* b : std::initializer_list<qk_db::CCacheElem*>{prev, next, block, late, early}) {
    b->Done();
    rtbase::StorageFree(b);
  }
}

TEST_F(DbCache, WriteBackBlocksHoldAThousandEntriesAndChainByTheirLastEntry) {
  auto* n = static_cast<qk_db::CDBArchivedExpression*>(sections_.Element("n"));
  qk_db::CCache& c = n->Cache;
  for (int i = 1; i <= 1001; ++i) {
    SetValue(n, DbInt(i));
    c.AddWriteBackData(CacheDay(i), 60, 0);
    if (i == 1000) {
      ASSERT_EQ(1u, c.Elements.count);
      auto* full = static_cast<qk_db::CCacheElem*>(c.Elements.last);
      EXPECT_EQ(999, full->LastIndex);
      EXPECT_FALSE(full->AddWBData(CacheDay(2000), 0, 0)) << "the 1001st does not fit";
      EXPECT_EQ(999, full->LastIndex);
    }
  }
  ASSERT_EQ(2u, c.Elements.count);
  auto* first = static_cast<qk_db::CHistoryCacheElem*>(c.Elements.first);
  auto* second = static_cast<qk_db::CHistoryCacheElem*>(c.Elements.last);
  EXPECT_FALSE(first->IsWriteBack());
  EXPECT_TRUE(second->IsWriteBack());
  ASSERT_EQ(1, second->LastIndex);
  qk_def::TValue v{};
  second->ReadData(0, &v);
  EXPECT_EQ(1000, v.Int32);
  EXPECT_TRUE(second->Times[0].Equal(CacheDay(1000)));
  second->ReadData(1, &v);
  EXPECT_EQ(1001, v.Int32);
  EXPECT_EQ(qk_def::vtInt32, v.Type);
  qk_def::DoneValue(&v);
  EXPECT_EQ(1002u, c.EntryTotal);
  // The newest value ends a forward read; the one before it is found.
  qk_expr::CHistoricalValueInfo info;
  CUTC t = CacheDay(1001);
  EXPECT_EQ(qk_db::hrNoData, c.GetNextData(qk_db::hvrNextValue, &t, nullptr, 5, &info, &v));
  EXPECT_EQ(qk_db::hrSuccess, c.GetPrevData(qk_db::hvrPreviousValue, &t, nullptr, 5, &info, &v));
  EXPECT_EQ(1000, v.Int32);
  qk_def::DoneValue(&v);
}

// A reader asking past the newest value moves the request time of the
// block being written back up to the time it names: forward only, and the
// next archived value sets it again.
TEST_F(DbCache, TheWriteBacksRequestTimeMovesForwardOnly) {
  auto* n = static_cast<qk_db::CDBArchivedExpression*>(sections_.Element("n"));
  qk_db::CCache& c = n->Cache;
  SetValue(n, DbInt(1));
  c.AddWriteBackData(CacheDay(1), 60, 0);
  auto* block = static_cast<qk_db::CCacheElem*>(c.Elements.last);
  ASSERT_TRUE(block->IsWriteBack());
  EXPECT_TRUE(block->LastWBUTC.Equal(CacheDay(1)));
  struct TStep {
    double Day;
    double Expected;
  } steps[] = {{3, 3}, {2, 3}, {3, 3}, {5, 5}};
  for (const TStep& s : steps) {
    c.UpdateWriteBackRequestUTC(CacheDay(s.Day));
    EXPECT_TRUE(block->LastWBUTC.Equal(CacheDay(s.Expected))) << "asked at day " << s.Day;
  }
  SetValue(n, DbInt(2));
  c.AddWriteBackData(CacheDay(6), 60, 0);
  ASSERT_EQ(block, c.Elements.last);
  EXPECT_TRUE(block->LastWBUTC.Equal(CacheDay(6)));
}

// ---- Merging reads ---------------------------------------------------------------------------

TEST_F(DbCache, ReadsMergeIntoBlocksThatNeverOverlap) {
  using TBlocks = std::vector<std::vector<double>>;
  struct TCase {
    const char* Name;
    std::vector<std::vector<double>> Cached; // reads before
    double At;
    std::vector<double> Read;
    TBlocks Expected;
    int RequestedBy; // the block (index) that learns the time asked, -1 none
  } cases[] = {
      {"inside a block", {Days(10, 20, 2)}, 13, Days(12, 16), {Days(10, 20, 2)}, 0},
      {"meeting at a row", {Days(10, 20, 2)}, 20, Days(20, 30), {Days(10, 20, 2), Days(20, 30)}, 1},
      {"overlapping an end", {Days(10, 20, 2)}, 15, Days(15, 25), {Days(10, 20, 2), Days(20, 25)}, 1},
      {"covering both sides",
       {Days(10, 20, 2)},
       5,
       Days(5, 25),
       {Days(5, 10), Days(10, 20, 2), Days(20, 25)},
       0},
      {"only the boundary row", {Days(0, 5), Days(10, 20, 2)}, 7, {4, 10}, {Days(0, 5), Days(10, 20, 2)}, 1},
      {"before every block", {Days(10, 20, 2)}, 1, Days(1, 3), {Days(1, 3), Days(10, 20, 2)}, 0},
      {"from before two blocks, into the second",
       {Days(10, 14), Days(14, 20)},
       5,
       Days(10, 17),
       {Days(10, 14), Days(14, 20)},
       0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    cache.Done();
    for (const auto& days : c.Cached)
      ASSERT_TRUE(Read(days.front(), days));
    EXPECT_TRUE(Read(c.At, c.Read));
    EXPECT_EQ(c.Expected, BlockDays(cache));
    DWORD total = 0;
    int index = 0;
    for (vlist::CBListElem* e = cache.Elements.first; e != nullptr; e = e->next, ++index) {
      auto* b = static_cast<qk_db::CCacheElem*>(e);
      total += b->Entries();
      EXPECT_EQ(index == c.RequestedBy, b->IsRequestedUTC(CacheDay(c.At))) << index;
    }
    EXPECT_EQ(total, cache.EntryTotal);
  }
}

// A read whose rows reach the table's last row marks the block that ends
// there once merged: its own, the block that already held its rows, or the
// part after a block it was split around; rows short of the last row mark
// nothing.
// A read from before the table's first row whose rows begin with a cached
// block and reach into the next one: the first block then answers that
// time, later and sooner, without a read.
TEST_F(DbCache, AReadFromBeforeTheTableThatReachesPastItsFirstBlockLeavesTheTablesStartWithIt) {
  ASSERT_TRUE(Read(10, Days(10, 14)));
  ASSERT_TRUE(Read(14, Days(14, 20)));
  ASSERT_TRUE(Read(5, Days(10, 17), true));
  auto* first = static_cast<qk_db::CCacheElem*>(cache.Elements.first);
  EXPECT_NE(0u, first->Flags & qk_db::cefStartsTable);
  const DWORD requests = cache.Requests.count;
  qk_expr::CHistoricalValueInfo info;
  qk_def::TValue v{};
  EXPECT_EQ(qk_db::hrSuccess,
            cache.GetTimeData(qk_db::hvrNearestTimeValue | qk_db::hvrLaterValue, CacheDay(5), 201, &info, &v));
  EXPECT_EQ(10.0, v.LongReal);
  EXPECT_EQ(qk_db::hrNoData,
            cache.GetTimeData(qk_db::hvrNearestTimeValue | qk_db::hvrSoonerValue, CacheDay(5), 202, &info, &v));
  EXPECT_EQ(requests, cache.Requests.count) << "no read filed";
  qk_def::DoneValue(&v);
}

TEST_F(DbCache, TheBlockEndingWithTheTablesLastRowIsMarked) {
  struct TCase {
    const char* Name;
    std::vector<std::vector<double>> Cached;
    double At;
    std::vector<double> Read;
    double TableEnd;
    std::vector<bool> Marked; // by block, in list order
  } cases[] = {
      {"a block of its own", {}, 1, Days(1, 3), 3, {true}},
      {"rows a block already holds", {Days(1, 5)}, 5, {5}, 5, {true}},
      {"split around a block", {Days(3, 4)}, 1, Days(1, 6), 6, {false, false, true}},
      {"before a later block", {Days(8, 9)}, 1, Days(1, 3), 3, {true, false}},
      {"short of the last row", {}, 1, Days(1, 2), 3, {false}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    cache.Done();
    for (const auto& days : c.Cached)
      ASSERT_TRUE(Read(days.front(), days));
    ASSERT_TRUE(Read(c.At, c.Read, false, c.TableEnd));
    std::vector<bool> marked;
    for (vlist::CBListElem* e = cache.Elements.first; e != nullptr; e = e->next)
      marked.push_back((static_cast<qk_db::CCacheElem*>(e)->Flags & qk_db::cefEndsTable) != 0);
    EXPECT_EQ(c.Marked, marked);
  }
}

TEST_F(DbCache, BadRowsAreLeftOutAndNullValuesKeepTheirTime) {
  CTestRows rows = HistoryRowsAt({1, 2, 3, 4});
  rows.Rows[1][3] = std::nullopt;  // x not archived at day 2
  rows.Rows[2][0] = "garbage";     // a stamp that does not parse
  rows.Rows.push_back({qk_db::StampText(CacheDay(0.5)), "0", "0", "9"}); // out of order
  qk_db::CRequest* r = cache.NewRequest(qk_db::rqHistoryData, qk_db::hvrNextValue, x, CacheDay(1), 1);
  ASSERT_TRUE(cache.AddData(r, rows, false));
  cache.DeleteRequest(r);
  EXPECT_EQ((std::vector<std::vector<double>>{{1, 2, 4}}), BlockDays(cache));
  auto* b = static_cast<qk_db::CHistoryCacheElem*>(cache.Elements.first);
  qk_def::TValue v{};
  b->ReadData(1, &v);
  EXPECT_EQ(0u, v.Type) << "a NULL value reads as no value";
  b->ReadData(2, &v);
  EXPECT_EQ(4.0, v.LongReal);
  EXPECT_EQ(60.0, b->UTCBiases[2]);
  qk_def::DoneValue(&v);

  // Texts are cut at 255 characters; a read without any good row keeps nothing.
  qk_db::CCache texts;
  texts.Init(qk_db::ckHistoryValues);
  qk_expr::CDataElement* s = sections_.Element("s");
  CTestRows long_;
  long_.Names = {"UTC", "UTC_BIAS", "DST_BIAS", "s"};
  long_.Rows.push_back({qk_db::StampText(CacheDay(1)), "0", "0", std::string(300, 'a')});
  r = texts.NewRequest(qk_db::rqHistoryData, qk_db::hvrNextValue, s, CacheDay(1), 1);
  ASSERT_TRUE(texts.AddData(r, long_, false));
  static_cast<qk_db::CHistoryCacheElem*>(texts.Elements.first)->ReadData(0, &v);
  ASSERT_EQ(qk_def::vtString, v.Type);
  EXPECT_EQ(std::string(255, 'a'), DbText(v.String));
  qk_def::DoneValue(&v);
  long_.Rows[0][0] = "x:1";
  EXPECT_FALSE(texts.AddData(r, long_, false));
  texts.DeleteRequest(r);
  EXPECT_EQ(1u, texts.Elements.count);
  texts.Done();
}

TEST_F(DbCache, AlarmListRowsGiveTheirEventFlags) {
  qk_db::CCache& list = sections_.Level->AlarmListCache;
  CTestRows rows;
  rows.Names = {"UTC",      "UTC_BIAS",   "DST_BIAS", "VALUE_X", "OPERATOR", "EV_KIND",
                "EV_STATUS", "ELEM_ID",   "USER_ID",  "EVENT",   "PRIORITY", "MESSAGE",
                "S_UTC",    "S_UTC_BIAS", "S_DST_BIAS"};
  const std::string start = qk_db::StampText(CacheDay(1));
  rows.Rows.push_back({qk_db::StampText(CacheDay(2)), "60", "0", "7.5", "eva", "2", "6", "boiler.level",
                       "3", "1", "2", "level", start, "60", "0"});
  rows.Rows.push_back({qk_db::StampText(CacheDay(3)), "60", "0", std::nullopt, "adam", "8", "8",
                       "boiler.level", std::nullopt, std::nullopt, "2", std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt});
  qk_db::CRequest* r =
      list.NewRequest(qk_db::rqAlarmListData, qk_db::hvrNextValue, sections_.Level, CacheDay(2), 1);
  ASSERT_TRUE(list.AddData(r, rows, false));
  list.DeleteRequest(r);
  auto* b = static_cast<qk_db::CAlarmListCacheElem*>(list.Elements.first);
  qk_data::CAlarmValueInfo info;
  b->ReadData(0, info);
  const DWORD event1 = 1u << 1;
  EXPECT_EQ(event1 | 1u << 6 | 1u << 9 | 1u << 10 | 1u << 11, info.AlarmFlags);
  EXPECT_EQ(7.5, info.Value.LongReal);
  EXPECT_TRUE(info.SetOffUTC.Equal(CacheDay(1)));
  EXPECT_EQ(2u, info.Priority);
  EXPECT_EQ(3u, info.UserId);
  EXPECT_EQ("level", DbText(info.Message));
  EXPECT_EQ("eva", DbText(info.Operator));
  b->ReadData(1, info);
  // (A NULL event number reads as 0, as the zero-filled column holds it.)
  EXPECT_EQ(1u << 0 | 1u << 8 | 1u << 9 | 1u << 11, info.AlarmFlags) << "confirmation of all";
  EXPECT_EQ(0u, info.Value.Type);
  EXPECT_EQ(qk_data::avfFinish | qk_data::avfConfirmationOfAll | qk_data::avfHasData | qk_data::avfConfirmed |
                event1,
            qk_db::AlarmListEventFlags(1, 2, 8));
  info.Done();
}

// ---- Sweep -----------------------------------------------------------------------------------

TEST_F(DbCache, AboveTheBoundTheLeastRecentlyReadBlockGoesAtTheSecondSweep) {
  for (bool readBetween : {false, true}) {
    SCOPED_TRACE(readBetween);
    cache.Done();
    SetNow(2461000.5);
    ASSERT_TRUE(Read(0, Days(0, 24999)));
    SetNow(2461000.5 + 1e-6);
    ASSERT_TRUE(Read(30000, Days(30000, 55000)));
    ASSERT_EQ(50001u, cache.EntryTotal);
    auto* older = static_cast<qk_db::CCacheElem*>(cache.Elements.first);
    const double stamp = cache.Stamp;
    cache.Sweep();
    EXPECT_EQ(2u, cache.Elements.count);
    EXPECT_TRUE(older->Flags & qk_db::cefExpired) << "marked";
    EXPECT_EQ(stamp, cache.Stamp);
    if (readBetween) {
      qk_expr::CHistoricalValueInfo info;
      qk_def::TValue v{};
      EXPECT_EQ(qk_db::hrSuccess,
                cache.GetTimeData(qk_db::hvrExactTimeValue, CacheDay(7), 1, &info, &v));
      qk_def::DoneValue(&v);
    }
    cache.Sweep();
    if (readBetween) {
      EXPECT_EQ(2u, cache.Elements.count);
      EXPECT_EQ(50001u, cache.EntryTotal);
    } else {
      EXPECT_EQ((std::vector<std::vector<double>>{Days(30000, 55000)}), BlockDays(cache));
      EXPECT_EQ(25001u, cache.EntryTotal);
      EXPECT_EQ(1.0, cache.Stamp) << "the first removing sweep";
    }
  }
}

// A read that found nothing is kept as a no-data time only where the
// table is expected to hold rows: at or before the element's last archived
// time. Past it, a missing table marks the element instead. A no-data time
// ages as a block does: marked by one sweep, removed by the next unless it
// is asked for in between.
TEST_F(DbCache, NoDataTimesAreKeptBeforeTheLastArchivedTimeAndAgeOut) {
  auto* archived = dynamic_cast<qk_db::CDBArchivedExpression*>(x);
  ASSERT_NE(nullptr, archived);
  const qk::INT period = archived->Period;
  archived->Period = 1000;
  qk_db::CCache owned;
  owned.Init(qk_db::ckHistoryValues, archived);
  archived->LastStoredUTC = CacheDay(10);
  const DWORD status = archived->DBStatus;
  auto noData = [&](double at, DWORD bits) {
    qk_db::CRequest* r = owned.NewRequest(qk_db::rqHistoryData, qk_db::hvrNextValue, x, CacheDay(at), 1);
    r->Status |= qk_db::rsNoData | bits;
    owned.AddNoData(r);
    owned.DeleteRequest(r);
  };
  SetNow(2461000.5);
  noData(12, 0);
  EXPECT_EQ(0u, owned.NoData.count) << "past the last archived time";
  EXPECT_EQ(0u, archived->DBStatus & qk_db::dbsNoHistoryData);
  noData(12, qk_db::rsTableMissing);
  EXPECT_EQ(0u, owned.NoData.count);
  EXPECT_NE(0u, archived->DBStatus & qk_db::dbsNoHistoryData) << "the table is missing";
  noData(5, 0);
  noData(5, 0);
  EXPECT_EQ(1u, owned.NoData.count) << "one node a time";
  EXPECT_TRUE(owned.TimeInNoData(CacheDay(5), qk_db::hvrNextValue));
  EXPECT_FALSE(owned.TimeInNoData(CacheDay(6), qk_db::hvrNextValue));
  noData(7, 0);
  const double period_days = k_->server.SweepDays;
  SetNow(2461000.5 + 2 * period_days);
  owned.Sweep();
  EXPECT_EQ(2u, owned.NoData.count) << "marked, not removed";
  EXPECT_TRUE(owned.TimeInNoData(CacheDay(7), qk_db::hvrNextValue));
  owned.Sweep();
  EXPECT_EQ(1u, owned.NoData.count) << "the idle time goes at the second sweep";
  EXPECT_FALSE(owned.TimeInNoData(CacheDay(5), qk_db::hvrNextValue));
  EXPECT_TRUE(owned.TimeInNoData(CacheDay(7), qk_db::hvrNextValue));
  owned.Done();
  archived->DBStatus = status;
  archived->Period = period;
}

TEST_F(DbCache, AStateKeptAcrossTwoRemovingSweepsInOneStepIsNotTrusted) {
  SetNow(2461000.5);
  ASSERT_TRUE(Read(0, Days(0, 4)));
  ASSERT_TRUE(Read(10, Days(10, 14)));
  ASSERT_TRUE(Read(20, Days(20, 24)));
  auto blockAt = [&](int n) {
    vlist::CBListElem* e = cache.Elements.first;
    while (n-- > 0)
      e = e->next;
    return static_cast<qk_db::CCacheElem*>(e);
  };
  blockAt(0)->Flags |= qk_db::cefExpired;
  cache.Sweep();
  ASSERT_EQ(1.0, cache.Stamp);
  // A reader at day 11 (second block), state written now.
  qk_expr::CHistoricalValueInfo info;
  qk_def::TValue v{};
  CUTC t = CacheDay(11);
  ASSERT_EQ(qk_db::hrSuccess, cache.GetNextData(qk_db::hvrNextValue, &t, nullptr, 1, &info, &v));
  EXPECT_EQ(12.0, v.LongReal);
  qk_expr::TSequentialState state = info.SequentialState;
  // The trusted state is used (the second block is found from it).
  ASSERT_EQ(qk_db::hrSuccess, cache.GetNextData(qk_db::hvrNextValue, nullptr, &state, 1, &info, &v));
  EXPECT_EQ(13.0, v.LongReal);
  state = info.SequentialState;
  // Same step: the block the state names is removed, then the cache reads
  // that time range again into a new block.
  blockAt(0)->Flags |= qk_db::cefExpired;
  cache.Sweep();
  EXPECT_EQ(2.0, cache.Stamp);
  ASSERT_TRUE(Read(10, Days(10, 14)));
  ASSERT_EQ(qk_db::hrSuccess, cache.GetNextData(qk_db::hvrNextValue, nullptr, &state, 1, &info, &v));
  EXPECT_EQ(14.0, v.LongReal) << "found by the state's time";
  qk_def::DoneValue(&v);
}

// ---- Sequential reading ----------------------------------------------------------------------

TEST_F(DbCache, SequentialReadsFollowTheirTables) {
  // Blocks 10..14 and 14..18 (contiguous), then the write-back block 30..32.
  ASSERT_TRUE(Read(10, Days(10, 14)));
  ASSERT_TRUE(Read(14, Days(14, 18)));
  cache.PArchived = static_cast<qk_db::CDBArchivedExpression*>(x);
  for (double d : {30, 31, 32}) {
    qk_def::TValue value{};
    qk_def::SetValueLongReal(&value, d);
    SetValue(x, value);
    cache.AddWriteBackData(CacheDay(d), 60, 0);
  }
  cache.PArchived = nullptr;
  enum { kPrev, kNext };
  constexpr INT kNoState = 1000;
  struct TCase {
    const char* Name;
    int Way;
    double Time;     // < 0: none
    INT StateIndex;  // kNoState: no state
    double StateTime;
    DWORD Answer;
    double Day;      // of the value given
    INT State;       // the answer's state index
    bool KnownRange; // the table range is known from day 10
  } cases[] = {
      {"prev inside a block", kPrev, 12, kNoState, 0, qk_db::hrSuccess, 11, 1, false},
      {"prev from a block's first", kPrev, 14, kNoState, 0, qk_db::hrSuccess, 13, 3, false},
      {"prev at the table's start", kPrev, 10, kNoState, 0, qk_db::hrNoData, 0, 0, true},
      {"prev before the first block", kPrev, 10, kNoState, 0, qk_db::hrPending, 0, qk_db::seqPrevPending, false},
      {"prev of an unknown time", kPrev, 5, kNoState, 0, qk_db::hrPending, 0, qk_db::seqTimePending, false},
      {"prev pending resolved", kPrev, -1, qk_db::seqPrevPending, 14, qk_db::hrSuccess, 13, 3, false},
      {"prev after a read found nothing", kPrev, -1, qk_db::seqTimePending, 5, qk_db::hrNoData, 0, 0, false},
      {"next inside a block", kNext, 12, kNoState, 0, qk_db::hrSuccess, 13, 3, false},
      {"next into the following block", kNext, 14, kNoState, 0, qk_db::hrSuccess, 15, 1, false},
      {"next from between two rows", kNext, 12.5, kNoState, 0, qk_db::hrSuccess, 13, 3, false},
      {"next from a time-pending state between two rows", kNext, -1, qk_db::seqTimePending, 12.5,
       qk_db::hrSuccess, 13, 3, false},
      {"next after a block read from the table", kNext, 18, kNoState, 0, qk_db::hrPending, 0,
       qk_db::seqNextPending, false},
      {"next from the newest value", kNext, 32, kNoState, 0, qk_db::hrNoData, 0, 0, false},
      {"next pending without a following block", kNext, -1, qk_db::seqNextPending, 18, qk_db::hrNoData, 0, 0,
       false},
      {"next from an index state", kNext, -1, 2, 12, qk_db::hrSuccess, 13, 3, false},
      {"next from a no-data state", kNext, -1, qk_db::seqNoData, 16, qk_db::hrSuccess, 17, 3, false},
      {"next without time or state", kNext, -1, kNoState, 0, qk_db::hrNoTimeNoState, 0, 0, false},
  };
  qk_db::CTableTreeElem* table = nullptr;
  qk_db::CDBConnection conn(1000);
  table = new qk_db::CTableTreeElem(&sections_.Trend->Descriptor, &conn, &conn, nullptr);
  static_cast<qk_db::CDBArchivedExpression*>(x)->PTable = table;
  cache.PArchived = static_cast<qk_db::CDBArchivedExpression*>(x);
  DWORD hint = 100;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.KnownRange)
      cache.SetTableRange(true, {CacheDay(10), CacheDay(32)});
    else
      cache.InvalidateTimeRange();
    qk_expr::CHistoricalValueInfo info;
    qk_def::TValue v{};
    CUTC t = CacheDay(c.Time);
    qk_expr::TSequentialState state{};
    state.Words[0] = DWORD(c.StateIndex);
    state.Time = CacheDay(c.StateTime);
    const DWORD mode = c.Way == kPrev ? qk_db::hvrPreviousValue : qk_db::hvrNextValue;
    const CUTC* time = c.Time < 0 ? nullptr : &t;
    qk_expr::TSequentialState* s = c.StateIndex == kNoState ? nullptr : &state;
    const DWORD requests = cache.Requests.count;
    const DWORD answer = c.Way == kPrev ? cache.GetPrevData(mode, time, s, ++hint, &info, &v)
                                        : cache.GetNextData(mode, time, s, hint, &info, &v);
    EXPECT_EQ(c.Answer, answer);
    if (c.Answer == qk_db::hrSuccess) {
      EXPECT_EQ(c.Day, v.LongReal);
      EXPECT_TRUE(info.UTC.Equal(CacheDay(c.Day)));
      EXPECT_EQ(60, info.UTCBias);
    }
    if (c.Answer == qk_db::hrSuccess || c.Answer == qk_db::hrPending) {
      EXPECT_EQ(c.State, INT(info.SequentialState.Words[0]));
    }
    EXPECT_EQ(requests + (c.Answer == qk_db::hrPending ? 1 : 0), cache.Requests.count);
    qk_def::DoneValue(&v);
  }
  table->Done();
  delete table;
  static_cast<qk_db::CDBArchivedExpression*>(x)->PTable = nullptr;
  cache.PArchived = nullptr;
}

// The questions by mode: a mode that asks for nothing is an error; an
// exact time between two entries files a read, found again by its mode and
// time; a pending hint client gets pending without a look at the cache,
// except for the time range, which answers from the cache once known, no
// data after an empty table until it is invalidated, and a read otherwise.
TEST_F(DbCache, QuestionsByModeAndTheTableRange) {
  ASSERT_TRUE(Read(10, Days(10, 14)));
  qk_db::CDBConnection conn(1000);
  auto* table = new qk_db::CTableTreeElem(&sections_.Trend->Descriptor, &conn, &conn, nullptr);
  auto* archived = static_cast<qk_db::CDBArchivedExpression*>(x);
  archived->PTable = table;
  cache.PArchived = archived;
  qk_expr::CHistoricalValueInfo info;
  qk_def::TValue v{};
  auto ask = [&](DWORD mode, const CUTC* t, DWORD hint) {
    return cache.GetHistoricalValue(&v, 0, mode, t, nullptr, hint, &info);
  };
  const CUTC at12 = CacheDay(12);
  EXPECT_EQ(qk_db::hrDatabaseError, ask(qk_db::hvrAlarmReserved1, &at12, 300));
  EXPECT_EQ(0u, cache.Requests.count);
  ASSERT_EQ(qk_db::hrSuccess, ask(qk_db::hvrExactTimeValue, &at12, 301));
  EXPECT_EQ(12.0, v.LongReal);
  EXPECT_TRUE(info.PrevUTC.Equal(CacheDay(11)));
  EXPECT_TRUE(info.NextUTC.Equal(CacheDay(13)));
  const CUTC between = qk_db::RoundedStamp(CacheDay(12.5));
  EXPECT_EQ(qk_db::hrPending, ask(qk_db::hvrExactTimeValue, &between, 302));
  EXPECT_EQ(1u, cache.Requests.count);
  EXPECT_TRUE(cache.IsRequsted(qk_db::hvrExactTimeValue, 999, between)) << "the hint client is not compared";
  EXPECT_FALSE(cache.IsRequsted(qk_db::hvrNextValue, 302, between));
  EXPECT_FALSE(cache.IsRequsted(qk_db::hvrExactTimeValue, 302, qk_db::RoundedStamp(CacheDay(12.25))));
  EXPECT_EQ(qk_db::hrPending, ask(qk_db::hvrExactTimeValue, &at12, 302)) << "pending: the cache is not asked";
  EXPECT_EQ(1u, cache.Requests.count);

  EXPECT_EQ(qk_db::hrPending, ask(qk_db::hvrTimeRange, nullptr, 303));
  EXPECT_EQ(2u, cache.Requests.count);
  cache.SetTableRange(false, {});
  EXPECT_EQ(qk_db::hrNoData, ask(qk_db::hvrTimeRange, nullptr, 304));
  EXPECT_EQ(qk_db::hrNoData, ask(qk_db::hvrTimeRange, nullptr, 304)) << "until the range is invalidated";
  cache.SetTableRange(true, {CacheDay(10), CacheDay(14)});
  ASSERT_EQ(qk_db::hrSuccess, ask(qk_db::hvrTimeRange, nullptr, 302)) << "a pending hint client";
  EXPECT_TRUE(info.PrevUTC.Equal(CacheDay(10)));
  EXPECT_TRUE(info.NextUTC.Equal(CacheDay(14)));
  cache.InvalidateTimeRange();
  EXPECT_EQ(qk_db::hrPending, ask(qk_db::hvrTimeRange, nullptr, 305));
  qk_def::DoneValue(&v);
  cache.Done();
  table->Done();
  delete table;
  archived->PTable = nullptr;
  cache.PArchived = nullptr;
}

TEST_F(DbCache, AHintClientAskingAgainWhilePendingFilesNoSecondRead) {
  auto* e = static_cast<qk_db::CDBArchivedExpression*>(x);
  qk_db::CDBConnection conn(1000);
  auto* table = new qk_db::CTableTreeElem(&sections_.Trend->Descriptor, &conn, &conn, nullptr);
  e->PTable = table;
  qk_db::CCache& c = e->Cache;
  qk_expr::CHistoricalValueInfo info;
  qk_def::TValue v{};
  const CUTC t = CacheDay(3);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(qk_db::hrPending,
              c.GetHistoricalValue(&v, 0, qk_db::hvrExactTimeValue, &t, nullptr, 7, &info));
  EXPECT_EQ(1u, c.Requests.count);
  EXPECT_EQ(1u, table->DataReadGroups.count);
  EXPECT_TRUE(c.IsPending(7));
  // Another hint client asking for the same time joins the same read group.
  EXPECT_EQ(qk_db::hrPending, c.GetHistoricalValue(&v, 0, qk_db::hvrExactTimeValue, &t, nullptr, 8, &info));
  EXPECT_EQ(1u, table->DataReadGroups.count);
  // A time-range question is never held back by a pending hint client.
  EXPECT_EQ(qk_db::hrPending, c.GetHistoricalValue(&v, 0, qk_db::hvrTimeRange, nullptr, nullptr, 7, &info));
  EXPECT_EQ(1u, table->TimeRangeQueue.count);
  // Asking an exact time between two entries of a block reads; once that
  // read returned the block again, the table has nothing there.
  c.Done();
  CTestRows rows = HistoryRowsAt({2, 4});
  qk_db::CRequest* r = c.NewRequest(qk_db::rqHistoryData, qk_db::hvrExactTimeValue, x, CacheDay(2), 1);
  ASSERT_TRUE(c.AddData(r, rows, false));
  c.DeleteRequest(r);
  EXPECT_EQ(qk_db::hrPending, c.GetHistoricalValue(&v, 0, qk_db::hvrExactTimeValue, &t, nullptr, 9, &info));
  r = c.NewRequest(qk_db::rqHistoryData, qk_db::hvrExactTimeValue, x, t, 1);
  CTestRows after = HistoryRowsAt({4});
  ASSERT_TRUE(c.AddData(r, after, false));
  c.DeleteRequest(r);
  c.DeletePending(9);
  EXPECT_EQ(qk_db::hrNoData, c.GetHistoricalValue(&v, 0, qk_db::hvrExactTimeValue, &t, nullptr, 9, &info));
  EXPECT_EQ(qk_db::seqNoData, INT(info.SequentialState.Words[0]));
  qk_def::DoneValue(&v);
  c.Done();
  table->Done();
  delete table;
  e->PTable = nullptr;
}

TEST_F(DbCache, DebugSwitchesTraceTheMergeListTheBlocksAndProfileTheQuestions) {
  std::vector<std::string> lines;
  const bool wasEnabled = dbgcon::Enabled();
  dbgcon::Enable(true);
  dbgcon::SetSink([&](const std::string& line) { lines.push_back(line); });
  qk_db::DebugSwitches = qk_db::dsTrace;
  ASSERT_TRUE(Read(0, {0, 1}));
  lines.clear();
  ASSERT_TRUE(Read(5, {5, 6})); // after the first block
  ASSERT_EQ(4u, lines.size()) << ::testing::PrintToString(lines);
  EXPECT_EQ("Compare : trcGreater", lines[0]);
  EXPECT_EQ("CCache.AddData", lines[1]);
  EXPECT_EQ(0u, lines[2].find("-- UTCmin :" + qk_db::StampText(CacheDay(0)) + " || UTCmax :" +
                              qk_db::StampText(CacheDay(1)) + " || Size : "))
      << lines[2];
  EXPECT_EQ(0u, lines[3].find("N! UTCmin :" + qk_db::StampText(CacheDay(5)))) << lines[3];
  EXPECT_NE(std::string::npos, lines[3].find(" || LastIndex : 1 || ADDRESS : ")) << lines[3];
  // Blocks out of order are an assertion of the dump.
  auto* first = static_cast<qk_db::CCacheElem*>(cache.Elements.first);
  const CUTC end = first->TimeRange.UTCmax;
  first->TimeRange.UTCmax = CacheDay(5.5);
  const DWORD assertions = qk_expr::AssertionCount();
  cache.DbgWriteCacheList("check", nullptr);
  EXPECT_EQ(assertions + 1, qk_expr::AssertionCount());
  first->TimeRange.UTCmax = end;

  // The profiler times each question and the interval between two.
  const std::string log = home.Path + "/profile.txt";
  qk_db::DebugSwitches = qk_db::dsProfile;
  qk_db::Profiler.Init(log.c_str());
  qk_def::TValue v{};
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(qk_db::hrSuccess, cache.GetHistoricalValue(&v, 0, qk_db::hvrExactTimeValue,
                                                         &first->TimeRange.UTCmin, nullptr, 1, nullptr));
  qk_def::DoneValue(&v);
  qk_db::DebugSwitches = 0;
  qk_db::Profiler.Done();
  std::ifstream in(log);
  std::vector<std::string> profile;
  for (std::string line; std::getline(in, line);)
    profile.push_back(line.substr(line.find(" | ") + 3));
  auto entry = [](const char* name, const char* text) {
    char line[128] = {};
    std::snprintf(line, sizeof line, "%-30s | %s\r", name, text);
    return std::string(line);
  };
  const std::string question = entry("GetHistoricalValue", "00000000"),
                    between = entry("BETWEEN GetHistoricalValue", "");
  EXPECT_EQ((std::vector<std::string>{question, between, question, between}), profile);
  dbgcon::SetSink(nullptr);
  dbgcon::Enable(wasEnabled);
}

} // namespace
} // namespace qk_test
