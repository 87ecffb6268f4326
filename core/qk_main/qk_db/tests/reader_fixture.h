// A reader of history shaped like the history merger: it asks an archived
// element a question with its hint client, and when the answer is pending
// it waits (pumping the GUI thread's messages, bounded) for the read's
// notification of kind 2 or 3 with its hint and asks again, handing back
// the sequential state it was given. Used on SQLite and on PostgreSQL.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "qk/cp1250.h"
#include "qk_expr/convert.h"
#include "qk_db/cache.h"
#include "qk_db/expressions.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"

namespace qk_test {

// Rows of a history table 1/256 day apart (texts that both databases and
// the cache write alike).
inline constexpr double kReaderDay0 = 2453371.5; // 1 January 2005
inline constexpr double kReaderStep = 1.0 / 256.0;
inline qk_def::CUTC ReaderRowTime(int i) { return qk_def::CUTC{kReaderDay0 + i * kReaderStep, DWORD(i + 1)}; }

// The server as the runtime installs it, for the time of a test.
class CInstalledServer {
public:
  explicit CInstalledServer(qk_db::CDBServer* server) : previous_(qk_db::PDBServer) {
    qk_db::PDBServer = server;
  }
  ~CInstalledServer() { qk_db::PDBServer = previous_; }

private:
  qk_db::CDBServer* previous_;
};

class CHistoryReader : public qk_expr::CDataElementNotifyReceiver {
public:
  struct TNote {
    DWORD Kind;
    qk_expr::THistoryNotify Data;
  };
  std::vector<TNote> Notes;
  DWORD Hint = 1000;
  int Pendings = 0;
  std::vector<DWORD> Results; // of the notifications waited for
  qk_def::TValue Value{};
  qk_expr::CHistoricalValueInfo Info;

  CHistoryReader(qk_comp::CCompiler& compiler, qk_expr::CDataElement* element)
      : compiler_(compiler), element_(element) {
    for (DWORD kind : {qk_expr::denkHistory, qk_expr::denkHistory2})
      registrations_.push_back(
          compiler.RegisterDENReceiver(kind, this, false, element, nullptr, nullptr, 0, 0, 0));
  }
  ~CHistoryReader() override {
    for (auto r : registrations_)
      compiler_.ForgetDENReceiver(r);
    qk_def::DoneValue(&Value);
  }
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement*, void* data) override {
    if ((kind == qk_expr::denkHistory || kind == qk_expr::denkHistory2) && data)
      Notes.push_back({kind, *static_cast<const qk_expr::THistoryNotify*>(data)});
  }
  // The notification of the hint, waited for (false: none came).
  const TNote* WaitFor(DWORD hint) {
    const TNote* found = nullptr;
    vtest::PumpUntil(
        [&] {
          for (const TNote& n : Notes)
            if (n.Data.Hint == hint) found = &n;
          return found != nullptr;
        },
        30000);
    return found;
  }
  // One question, asked again after each pending answer's notification;
  // the sequential ones go on from the state given with the answer.
  DWORD Ask(DWORD mode, const qk_def::CUTC& time, const qk_expr::TSequentialState* state = nullptr) {
    ++Hint;
    qk_expr::TSequentialState st{};
    if (state != nullptr) st = *state;
    qk_def::CUTC t = time;
    for (int round = 0; round < 50; ++round) {
      DWORD count = Hint;
      Info.SequentialState = st;
      const DWORD r = element_->GetHistoricalValue(&Value, 0, mode, t, state || round ? &st : nullptr,
                                                   count, &Info);
      if (r != qk_db::hrPending) return r;
      ++Pendings;
      const TNote* note = WaitFor(Hint);
      if (note == nullptr) return r;
      Results.push_back(note->Data.Result);
      Notes.clear();
      if (mode & (qk_db::hvrPreviousValue | qk_db::hvrNextValue)) {
        st = Info.SequentialState;
        t = qk_def::CUTC{};
      }
    }
    return qk_db::hrPending;
  }
  // Every value from the time on (next) or back (previous), until no data.
  std::vector<double> Walk(bool forward, const qk_def::CUTC& from) {
    std::vector<double> out;
    const DWORD mode = forward ? qk_db::hvrNextValue : qk_db::hvrPreviousValue;
    DWORD r = Ask(mode, from);
    while (r == qk_db::hrSuccess && out.size() < 100000) {
      out.push_back(qk_expr::ValueToLongReal(Value));
      const qk_expr::TSequentialState st = Info.SequentialState;
      r = Ask(mode, qk_def::CUTC{}, &st);
    }
    EXPECT_EQ(qk_db::hrNoData, r);
    return out;
  }

private:
  qk_comp::CCompiler& compiler_;
  qk_expr::CDataElement* element_;
  std::vector<qk_expr::TReceiverHandle> registrations_;
};

// Checks a walk of rows 0 .. count - 1 (values = row numbers).
inline void ExpectWalkWithoutGap(const std::vector<double>& values, int from, int step, int count) {
  ASSERT_EQ(std::size_t(count), values.size());
  for (int i = 0; i < count; ++i)
    if (values[i] != double(from + i * step)) {
      ADD_FAILURE() << "at " << i << ": " << values[i];
      return;
    }
}

// A reader's questions over rows 0 .. rows - 1 of x (written with
// ReaderRowTime, value = row, UTC bias 60) and its walks both ways.
inline void ExpectReaderQuestionsAndWalks(qk_comp::CCompiler& compiler, qk_db::CDBArchivedExpression* x,
                                          int rows) {
  CHistoryReader reader(compiler, x);
  // The time range: pending, then a kind-3 notification, then known.
  EXPECT_EQ(qk_db::hrSuccess, reader.Ask(qk_db::hvrTimeRange, {}));
  EXPECT_EQ(1, reader.Pendings);
  EXPECT_TRUE(reader.Info.PrevUTC.Equal(ReaderRowTime(0)));
  EXPECT_TRUE(reader.Info.NextUTC.Equal(ReaderRowTime(rows - 1)));
  // An exact time: pending, a kind-2 notification with the hint, the value.
  EXPECT_EQ(qk_db::hrSuccess, reader.Ask(qk_db::hvrExactTimeValue, ReaderRowTime(5)));
  EXPECT_EQ(2, reader.Pendings);
  EXPECT_EQ(5.0, reader.Value.LongReal);
  EXPECT_EQ(60, reader.Info.UTCBias);
  EXPECT_TRUE(reader.Info.PrevUTC.Empty()) << "row 4 is not cached yet";
  EXPECT_TRUE(reader.Info.NextUTC.Equal(ReaderRowTime(6)));
  // The nearest value not after a time between rows 7 and 8: from the cache.
  const qk_def::CUTC between{ReaderRowTime(7).JulianDate + kReaderStep / 2, 0};
  EXPECT_EQ(qk_db::hrSuccess, reader.Ask(qk_db::hvrNearestTimeValue | qk_db::hvrSoonerValue, between));
  EXPECT_EQ(7.0, reader.Value.LongReal);
  EXPECT_EQ(2, reader.Pendings);
  // The previous value of row 5 needs the rows before it; the next one not.
  EXPECT_EQ(qk_db::hrSuccess, reader.Ask(qk_db::hvrPreviousValue, ReaderRowTime(5)));
  EXPECT_EQ(4.0, reader.Value.LongReal);
  EXPECT_EQ(3, reader.Pendings);
  EXPECT_EQ(qk_db::hrSuccess, reader.Ask(qk_db::hvrNextValue, ReaderRowTime(5)));
  EXPECT_EQ(6.0, reader.Value.LongReal);
  // An exact time that no row has: read once, then known to be empty.
  EXPECT_EQ(qk_db::hrNoData, reader.Ask(qk_db::hvrExactTimeValue, between));

  // Forwards from row 0 and, from a cold cache, backwards from the last row.
  x->Cache.Done();
  reader.Pendings = 0;
  std::vector<double> forward = reader.Walk(true, ReaderRowTime(0));
  ExpectWalkWithoutGap(forward, 1, 1, rows - 1);
  EXPECT_GT(reader.Pendings, 1);
  x->Cache.Done();
  std::vector<double> backward = reader.Walk(false, ReaderRowTime(rows - 1));
  ExpectWalkWithoutGap(backward, rows - 2, -1, rows - 1);
}

// Runs a statement on a connection of the test's own.
inline bool ExecuteOn(odbclink::CConnection& c, const std::string& sql) {
  return c.DirectExecuteSQL(sql.c_str());
}

// The first column of the first row as text ("" when none).
inline std::string FirstOf(odbclink::CConnection& c, const std::string& sql) {
  static int n = 0;
  odbclink::CRecordset* rs = nullptr;
  std::string out;
  if (!c.AddRecordset(("q" + std::to_string(++n)).c_str(), 1, sql.c_str(), nullptr, 0, rs)) return out;
  if (rs->Execute() == odbclink::rcSuccess && rs->MoveToFirst() == odbclink::rcSuccess) {
    odbclink::CField* f = nullptr;
    vdstr::TDStringA* t = nullptr;
    bool isNull = false;
    if (rs->GetPFieldIndex(1, f) && f->Value.GetDString(0, t, isNull) && !isNull) out = DbText(t);
    utilkit::DStrAssign(t, nullptr);
  }
  c.DeleteRecordset(rs->Handle);
  return out;
}

// The history correction at a step against real rows of both tables (30
// days of history): history rows 40 and 29 days old; alarms started 40
// days before: finished and confirmed, finished and confirmed with all,
// active, finished unconfirmed of priority 1, finished unconfirmed of
// priority 0. The old history row, the two confirmed alarms and the one of
// priority 0 go.
inline void ExpectCorrectionAgainstRows(qk_db::CTableTreeElem* history, qk_db::CTableTreeElem* alarms,
                                        odbclink::CConnection& c) {
  const qk_def::CUTC now{kReaderDay0 + 100, 0};
  history->PDescriptor->History = 30.0;
  alarms->PDescriptor->History = 30.0;
  vdstr::TDStringA* sql = nullptr;
  history->CreateSQL_CreateArchiveTable(sql, false);
  ASSERT_TRUE(ExecuteOn(c, DbText(sql)));
  alarms->CreateSQL_CreateAlarmTable(sql);
  ASSERT_TRUE(ExecuteOn(c, DbText(sql)));
  auto stamp = [&](double daysBefore, DWORD seq) {
    return "'" + qk_db::StampText(qk_def::CUTC{now.JulianDate - daysBefore, seq}) + "'";
  };
  for (double d : {40.0, 29.0})
    ASSERT_TRUE(ExecuteOn(c, "INSERT INTO \"artrend\" (\"UTC\", \"UTC_BIAS\", \"DST_BIAS\", \"x\") VALUES (" +
                                 stamp(d, 1) + ", 0, 0, 1)"));
  const struct {
    int Finished, Confirmed, Priority;
  } alarmRows[] = {{2, 4, 2}, {2, 8, 2}, {0, 0, 2}, {2, 0, 1}, {2, 0, 0}};
  DWORD seq = 1;
  for (const auto& a : alarmRows)
    ASSERT_TRUE(ExecuteOn(c, "INSERT INTO \"alboiler\" (\"S_UTC\", \"ELEM_ID\", \"FINISHED\", "
                             "\"CONFIRMED\", \"PRIORITY\") VALUES (" +
                                 stamp(40, seq++) + ", 'boiler.level', " + std::to_string(a.Finished) + ", " +
                                 std::to_string(a.Confirmed) + ", " + std::to_string(a.Priority) + ")"));
  history->CreateSQL_CorrectHistory(sql, false, now);
  ASSERT_TRUE(ExecuteOn(c, DbText(sql))) << DbText(sql);
  alarms->CreateSQL_CorrectHistory(sql, true, now);
  ASSERT_TRUE(ExecuteOn(c, DbText(sql))) << DbText(sql);
  utilkit::DStrAssign(sql, nullptr);
  EXPECT_EQ(qk_db::StampText(qk_def::CUTC{now.JulianDate - 29.0, 1}),
            FirstOf(c, "SELECT \"UTC\" FROM \"artrend\""));
  auto count = [&](const std::string& from) {
    return FirstOf(c, "SELECT CAST(COUNT(*) AS VARCHAR(10)) FROM " + from);
  };
  EXPECT_EQ("1", count("\"artrend\""));
  EXPECT_EQ("2", count("\"alboiler\""));
  EXPECT_EQ("1", count("\"alboiler\" WHERE \"FINISHED\" = 0"));
  EXPECT_EQ("1", count("\"alboiler\" WHERE \"PRIORITY\" = 1 AND \"CONFIRMED\" = 0"));
}

// The journal of the trend section read back (the section's storage
// method set to journal, the database connected; other: a connection of
// the test's own, as another program's). The writer puts in a value a
// row over three steps, the other program a value of x before them; each
// element's time range is that of its own values, and its walk from
// before the first gives its own history, numbers as the writer archived
// them, booleans and texts as they were set: a step in which it had no
// value is no step of its history.
inline void ExpectJournalReadBack(qk_comp::CCompiler& compiler, qk_db::CDBServer& server,
                                  CWriteSections& w, odbclink::CConnection& other) {
  using qk_def::CUTC;
  using namespace qk::literals;
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(w.Element("x"));
  auto* b = static_cast<qk_db::CDBArchivedExpression*>(w.Element("b"));
  auto* s = static_cast<qk_db::CDBArchivedExpression*>(w.Element("s"));
  struct TStep {
    double Day;
    std::vector<std::pair<qk_db::CDBArchivedExpression*, qk_def::TValue>> Values;
  };
  const TStep steps[] = {
      {1.0, {{x, Num(1234.56789012345)}, {b, DbBool(true)}, {s, Str("it's")}}},
      {2.0, {{x, Num(2.0)}}},
      {3.0, {{b, DbBool(false)}, {s, Str("dvě"_cz)}}},
  };
  DWORD sequence = 2;
  for (const TStep& step : steps) {
    for (const auto& [element, value] : step.Values) {
      SetValue(element, value);
      element->ArchiveValue(0, nullptr, CUTC{kReaderDay0 + step.Day, sequence});
    }
    ++sequence;
    server.WriteToDatabase();
  }
  ASSERT_TRUE(vtest::PumpUntil([&] { return FirstOf(other, "SELECT count(*) FROM \"artrend\"") == "6"; }, 20000));
  ASSERT_TRUE(ExecuteOn(other, "INSERT INTO \"artrend\" (\"UTC\", \"UTC_BIAS\", \"DST_BIAS\", \"ELEM_ID\", "
                               "\"VALUE_TYPE\", \"VALUE_N\") VALUES ('" +
                                   qk_db::StampText(CUTC{kReaderDay0 + 0.5, 1}) + "', 0, 0, 'trend.x', 1, 0.5)"));
  x->PTable->ReadTimeRange(false);

  const std::pair<qk_db::CDBArchivedExpression*, std::pair<CUTC, CUTC>> ranges[] = {
      {x, {CUTC{kReaderDay0 + 0.5, 1}, CUTC{kReaderDay0 + 2.0, 3}}},
      {b, {CUTC{kReaderDay0 + 1.0, 2}, CUTC{kReaderDay0 + 3.0, 4}}},
  };
  for (const auto& [element, range] : ranges) {
    CHistoryReader reader(compiler, element);
    EXPECT_EQ(qk_db::hrSuccess, reader.Ask(qk_db::hvrTimeRange, {}));
    EXPECT_TRUE(reader.Info.PrevUTC.Equal(range.first)) << element->Type << " " << reader.Info.PrevUTC.JulianDate;
    EXPECT_TRUE(reader.Info.NextUTC.Equal(range.second)) << element->Type << " " << reader.Info.NextUTC.JulianDate;
    element->Cache.Done();
  }

  // Each element's values from before the first on, as texts.
  auto history = [&](qk_db::CDBArchivedExpression* e) {
    CHistoryReader reader(compiler, e);
    std::vector<std::string> values;
    DWORD r = reader.Ask(qk_db::hvrNextValue, CUTC{kReaderDay0, 0});
    while (r == qk_db::hrSuccess && values.size() < 10) {
      char text[64] = {};
      if (e->Type == qk_def::vtLongReal)
        std::snprintf(text, sizeof text, "%.17g", qk_expr::ValueToLongReal(reader.Value));
      else
        qk_expr::ValueToString(reader.Value, sizeof text - 1, text);
      values.push_back(text);
      const qk_expr::TSequentialState st = reader.Info.SequentialState;
      r = reader.Ask(qk_db::hvrNextValue, CUTC{}, &st);
    }
    EXPECT_EQ(qk_db::hrNoData, r) << "nothing after the last value";
    e->Cache.Done();
    return values;
  };
  // The number as the writer put it into its statement.
  vdstr::TDStringA* archived = nullptr;
  qk_expr::ValueToDString(Num(1234.56789012345), archived);
  char number[64] = {};
  std::snprintf(number, sizeof number, "%.17g", std::strtod(DbText(archived).c_str(), nullptr));
  utilkit::DStrAssign(archived, nullptr);
  EXPECT_EQ((std::vector<std::string>{"0.5", number, "2"}), history(x));
  EXPECT_EQ((std::vector<std::string>{"true", "false"}), history(b));
  EXPECT_EQ((std::vector<std::string>{"it's", std::string("dvě"_cz)}), history(s));
}

} // namespace qk_test
