// What the end-to-end tests of the sql instrument share: a test host in
// UTC with vi_query joined to its run directory, the test database (the
// SQLite driver, or the PostgreSQL server in the postgres program) made
// afresh with its tables, the file data source "query.dsn" beside the
// application, the fixture run, the instrument found, its own procedures
// (the fixture's steps) called, and the debug lines a step wrote.
//
// Threads: the GUI thread (the test's). Errors: false with the reason in
// the host's Error; database set-up failures are test failures.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "backend.h"
#include "frame_host.h"
#include "odbclink/sqltext.h"
#include "qk_main/core.h"
#include "qk_net/value.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/methods.h"
#include "section_compiler.h"
#include "utilkit/dstring.h"
#include "vi_odbc/odbc.h"
#include "vi_query/sql_instrument.h"
#include "vi_query/sql_sheet.h"

namespace vi_query_test {

namespace fs = std::filesystem;

inline std::string Fixture(const char* name) { return vi_basic_test::ReadFile(fs::path(QK_TEST_DATA_DIR) / name); }

// The statements that make the test tables (identifiers quoted so that
// both servers keep their case).
inline const std::vector<std::string> kTables = {
    R"(DROP VIEW IF EXISTS "vq_view")",
    R"(DROP TABLE IF EXISTS "vq_items")",
    R"(DROP TABLE IF EXISTS "vq_Zeta")",
    R"(DROP TABLE IF EXISTS "vq_alpha")",
    R"(CREATE TABLE "vq_items" (id INTEGER PRIMARY KEY, name VARCHAR(20), qty REAL))",
    R"(INSERT INTO "vq_items" VALUES (1, 'alpha', 1.5))",
    R"(INSERT INTO "vq_items" VALUES (2, NULL, 2))",
    R"(INSERT INTO "vq_items" VALUES (3, 'gamma', 3))",
    R"(CREATE TABLE "vq_Zeta" (z INTEGER))",
    R"(CREATE TABLE "vq_alpha" (a INTEGER))",
    R"(CREATE VIEW "vq_view" AS SELECT id, name FROM "vq_items")",
};

// The PostgreSQL program without its server (QK_TEST_POSTGRES not set):
// its tests are skipped; the SQLite driver is always there.
inline bool ServerMissing() {
  return !qkt::Backend::Get().available() && qkt::OnPostgres() && std::getenv("QK_TEST_POSTGRES") == nullptr;
}

struct TSqlRun {
  vi_basic_test::CTestHost Host;
  vi_query::CSQLInstrument* Sql = nullptr;
  fs::path Dsn;

  // The database made, the host started, prepare given the run directory
  // (files the application finds beside it), and the application running.
  bool Start(const std::string& application = Fixture("sql_app.qk"),
             const std::function<void(const fs::path&)>& prepare = nullptr) {
    qkt::Backend& b = qkt::Backend::Get();
    if (!b.available()) return Fail(b.Reason());
    if (!vi_frame_test::StartInUtc(Host, {"vi_query.so"})) return false;
    Dsn = Host.RunDir / "query.dsn";
    {
      std::ofstream out(Dsn);
      out << "[ODBC]\n";
      for (const auto& [k, v] : odbclink::SplitConnectionString(b.ConnectionString())) out << k << "=" << v << "\n";
    }
    if (!Sql_(kTables)) return false;
    if (prepare) prepare(Host.RunDir);
    if (!vi_basic_test::RunText(Host, "sql_app", application)) return false;
    qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(qk_main::PBackground, "q");
    const qk::DWORD handle = qk_main::PInstrumentManager->GetClassHandle(3, "sql");
    if (i == nullptr) return Fail("no instrument q");
    if (qk::DWORD(i->ClassHandle) != handle)
      return Fail("q is of class " + std::to_string(i->ClassHandle) + ", not " + std::to_string(handle));
    Sql = static_cast<vi_query::CSQLInstrument*>(i);
    return true;
  }

  // Runs statements on a connection of the test's own.
  bool Sql_(const std::vector<std::string>& statements) {
    vi_odbc::CODBC c;
    const std::string dsn = Dsn.string();
    if (!c.Init(false, qk::DWORD(dsn.size()), dsn.c_str(), 0, "", 0, "", nullptr)) return Fail(c.LastError);
    for (const std::string& s : statements) {
      utilkit::TDStringA* t = nullptr;
      utilkit::DStrAssignChars(t, s.data(), qk::DWORD(s.size()));
      void* st = nullptr;
      std::uint32_t rows = 0;
      const bool ok = c.Execute(t, nullptr, false, false, st, rows);
      utilkit::DStrAssign(t, nullptr);
      if (!ok) {
        char error[512] = {};
        c.GetLastError(sizeof error - 1, error);
        return Fail(s + ": " + error);
      }
      c.Finish(st);
    }
    return true;
  }

  // One value of a query on a connection of the test's own ("" for none).
  std::string Value(const std::string& query) {
    vi_odbc::CODBC c;
    const std::string dsn = Dsn.string();
    if (!c.Init(false, qk::DWORD(dsn.size()), dsn.c_str(), 0, "", 0, "", nullptr)) return "";
    utilkit::TDStringA* t = nullptr;
    utilkit::DStrAssignChars(t, query.data(), qk::DWORD(query.size()));
    utilkit::TDStringA* out = nullptr;
    c.ReadStreamData(t, out);
    const char* chars = nullptr;
    qk::DWORD length = 0;
    utilkit::DStrGet(out, chars, length);
    std::string v = chars != nullptr ? std::string(chars, length) : "";
    utilkit::DStrAssign(t, nullptr);
    utilkit::DStrAssign(out, nullptr);
    return v;
  }

  // Calls an own procedure of the instrument (a step of the fixture, with
  // a string argument when one is given) and gives the debug lines it
  // wrote.
  std::vector<std::string> Step(const char* signature, const std::string& argument = {}) {
    const std::size_t first = Host.DebugLines.size();
    char declared[80] = {};
    const qk::DWORD id = Sql->GetIdOfName(qk::DWORD(std::strlen(signature)), signature, true, 79, declared);
    EXPECT_NE(id, qk_vinst::kNoMethod) << signature;
    if (id == qk_vinst::kNoMethod) return {};
    qk_def::TValue result{};
    qk_def::TValue text{};
    qk_def::SetValueString(&text, qk::DWORD(argument.size()), argument.c_str());
    char err[256] = {};
    EXPECT_TRUE(Sql->Invoke(id, argument.empty() ? nullptr : &text, result, sizeof err - 1, err))
        << signature << ": " << err;
    qk_def::DoneValue(&result);
    qk_def::DoneValue(&text);
    return {Host.DebugLines.begin() + std::ptrdiff_t(first), Host.DebugLines.end()};
  }

  bool Fail(const std::string& reason) {
    Host.Error = reason;
    return false;
  }
};

}  // namespace vi_query_test
