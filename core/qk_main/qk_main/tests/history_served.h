// Shared pieces of the tests that read an imported section's history from a
// local section whose element x is archived in an SQLite table: the
// database installed for a test, the rows written into the table, and a
// viewer of x that asks for history as an instrument does and collects the
// answers the manager's window delivers.
//
// Include after the protocol's headers: the database fixtures bring the GUI
// toolkit, whose keyword macros would take the protocol stream's members.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../../qk_db/tests/db_fixture.h"
#include "../../qk_db/tests/reader_fixture.h"
#include "qk_data/value.h"
#include "qk_db/cache.h"
#include "qk_err/codes.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"
#include "qk_main/local_section.h"

namespace rhtest {

using qk::DWORD;

// Rows of x in the history table: row i holds i at qk_test::ReaderRowTime(i).
inline constexpr int kHistoryRows = 600;

// The history database for the time of a test.
class CInstalledHistoryServer {
 public:
  explicit CInstalledHistoryServer(qk_db::CDBServer* server) : previous_(qk_db::PDBServer) {
    qk_db::PDBServer = server;
  }
  ~CInstalledHistoryServer() { qk_db::PDBServer = previous_; }
  CInstalledHistoryServer(const CInstalledHistoryServer&) = delete;
  CInstalledHistoryServer& operator=(const CInstalledHistoryServer&) = delete;

 private:
  qk_db::CDBServer* previous_;
};

// The importing side's x, archived at the server. The compiler gives an
// imported element the kind of the server's and marks its data as flowing
// from the server, and the section as remote.
inline void ImportArchivedX(qk_test::CDataCompiler& compiler, qk_expr::CDataElementSection* clientData,
                            qk_test::CWriteSections& sections, qk_data::CVariable*& x) {
  x = compiler.Element<qk_data::CVariable>(clientData, "x", qk_def::vtLongReal);
  x->InitElement(clientData);
  ASSERT_EQ(0u, x->CreateRunData());
  x->Kind = (x->Kind & ~qk_main::kMatchKindMask) | (sections.Element("x")->Kind & qk_main::kMatchKindMask) |
            qk_expr::dkArchived;
  x->StateFlags |= qk_expr::sfDataFlowOn;
  clientData->StateFlags |= qk_expr::sfRemoteSection;
}

// Writes rows 0 .. kHistoryRows - 1 of x into the history table of the
// archive section "trend" (database hello.sqlite in folder) and lets the
// table learn its time range.
inline void FillHistoryRows(qk_test::CWriteSections& sections, const std::string& folder) {
  auto* archived = static_cast<qk_db::CDBArchivedExpression*>(sections.Element("x"));
  qk_db::CTableTreeElem* table = archived->PTable;
  vdstr::TDStringA* create = nullptr;
  table->CreateSQL_CreateArchiveTable(create, false);
  const std::vector<std::string> statements{
      qk_test::DbText(create),
      "INSERT INTO \"artrend\" (UTC, UTC_BIAS, DST_BIAS, \"x\") WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL "
      "SELECT i + 1 FROM c WHERE i < " +
          std::to_string(kHistoryRows - 1) + ") SELECT printf('%.8f:%08X', " + std::to_string(qk_test::kReaderDay0) +
          " + i / 256.0, i + 1), 60, 0, i FROM c"};
  utilkit::DStrAssign(create, nullptr);
  odbclink::CConnection c;
  ASSERT_TRUE(c.OpenStringConnection(("DRIVER=SQLite3;Database=" + folder + "/hello.sqlite;").c_str()));
  for (const std::string& sql : statements) {
    void* stmt = nullptr;
    std::int32_t rows = 0;
    EXPECT_TRUE(odbclink::Succeeded(c.Execute3(DWORD(sql.size()), sql.c_str(), stmt, rows))) << sql;
    c.Finish(stmt);
  }
  c.CloseConnection();
  table->ReadTimeRange(false);
  ASSERT_TRUE(table->TableRange.UTCmax.Equal(qk_test::ReaderRowTime(kHistoryRows - 1)));
}

// The history notifications of the importing side's element.
class CRemoteHistoryReceiver : public qk_expr::CDataElementNotifyReceiver {
 public:
  std::vector<qk_expr::THistoryNotify> Notes;
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement*, void* data) override {
    if ((kind == qk_main::kHistoryValuesNotify || kind == qk_main::kHistoryRangeNotify) && data != nullptr)
      Notes.push_back(*static_cast<const qk_expr::THistoryNotify*>(data));
  }
  const qk_expr::THistoryNotify* Of(DWORD hint) const {
    for (const auto& n : Notes)
      if (n.Hint == hint) return &n;
    return nullptr;
  }
};

// One question of a viewer and what it must get: the row whose value and
// time come back (CHistoryViewer::kNoRow: no data), and whether the server
// is asked.
struct THistoryCase {
  const char* name;
  DWORD flags;
  qk_def::CUTC time;
  double expected;
  bool asked;
};

// A viewer of the importing side's element x: each request carries a hint
// of its own, and the answer of a pending one is waited for (bounded).
class CHistoryViewer {
 protected:
  // The expected row of a question answered with no data.
  static constexpr double kNoRow = -1;
  qk_data::CVariable* x = nullptr;
  CRemoteHistoryReceiver receiver;
  DWORD hint = 500;
  qk_def::TValue value{};
  qk_expr::CHistoricalValueInfo info;

  ~CHistoryViewer() { qk_def::DoneValue(&value); }

  // The receiver hears x's history notifications of the compiler.
  void Watch(qk_comp::CCompiler& compiler) {
    for (DWORD kind : {qk_main::kHistoryValuesNotify, qk_main::kHistoryRangeNotify})
      registrations_.push_back(compiler.RegisterDENReceiver(kind, &receiver, false, x, nullptr, nullptr, 0, 0, 0));
  }
  void Unwatch(qk_comp::CCompiler& compiler) {
    for (auto r : registrations_) compiler.ForgetDENReceiver(r);
    registrations_.clear();
  }
  // One request of x as a viewer makes it (a new hint each time).
  DWORD AskOnce(DWORD flags, const qk_def::CUTC& time) {
    ++hint;
    DWORD count = hint;
    info = qk_expr::CHistoricalValueInfo{};
    return x->GetHistoricalValueInternal(&value, 0, flags, time, nullptr, count, &info);
  }
  // The notification of the last request, waited for (bounded).
  const qk_expr::THistoryNotify* Answer() {
    const DWORD h = hint;
    vtest::PumpUntil([&] { return receiver.Of(h) != nullptr; }, 30000);
    return receiver.Of(h);
  }
  // A request asked again after its pending answer has come, as a viewer
  // does; pendings counts the answers waited for.
  DWORD Ask(DWORD flags, const qk_def::CUTC& time, int& pendings) {
    DWORD r = AskOnce(flags, time);
    if (r != qk_err::ecCompileProjectWait) return r;
    ++pendings;
    const qk_expr::THistoryNotify* n = Answer();
    if (n == nullptr) return r;
    if (n->Result != 0) return n->Result;
    return AskOnce(flags, time);
  }
  double Value() const { return qk_def::ValueToLongReal(value, 0); }
  // Asks the cases in their order, each checked against its answer.
  void CheckCases(std::initializer_list<THistoryCase> cases) {
    for (const THistoryCase& k : cases) {
      SCOPED_TRACE(k.name);
      int pendings = 0;
      const DWORD r = Ask(k.flags, k.time, pendings);
      EXPECT_EQ(k.asked ? 1 : 0, pendings);
      if (k.expected == kNoRow) {
        EXPECT_EQ(qk_db::hrNoData, r);
      } else {
        ASSERT_EQ(0u, r);
        EXPECT_EQ(k.expected, Value());
        EXPECT_TRUE(info.UTC.Equal(qk_test::ReaderRowTime(int(k.expected))));
      }
    }
  }

 private:
  std::vector<qk_expr::TReceiverHandle> registrations_;
};

}  // namespace rhtest
