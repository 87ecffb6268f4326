// Test fixture: a database on the embedded SQLite driver (a temporary
// file) or, in the program built for it, on the PostgreSQL server that
// scripts/test starts (QK_TEST_POSTGRES holds the connection-string prefix;
// the program makes its own database and drops it at the end). Without
// the variable the PostgreSQL program skips its tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "odbclink/connection.h"

namespace qkt {

inline bool OnPostgres() {
#ifdef QK_TEST_ON_POSTGRES
  return true;
#else
  return false;
#endif
}

// The environment of the whole test program: the database and its
// connection string.
class Backend {
 public:
  static Backend& Get() {
    static Backend b;
    return b;
  }
  bool available() const { return !connectionString_.empty(); }
  const std::string& ConnectionString() const { return connectionString_; }
  const std::string& Reason() const { return reason_; }
  const std::string& Folder() const { return folder_; }
  ~Backend() {
    if (OnPostgres() && !dbName_.empty()) {
      odbclink::CConnection admin;
      if (admin.OpenStringConnection((prefix_ + "Database=postgres;").c_str()))
        admin.DirectExecuteSQL(("DROP DATABASE IF EXISTS " + dbName_ + " WITH (FORCE)").c_str());
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

 private:
  Backend() {
    char tmpl[] = "/tmp/qk_odbclink_XXXXXX";
    if (mkdtemp(tmpl) != nullptr) folder_ = tmpl;
    if (!OnPostgres()) {
      connectionString_ = "DRIVER=SQLite3;Database=" + folder_ + "/test.db;";
      return;
    }
    const char* p = std::getenv("QK_TEST_POSTGRES");
    if (p == nullptr || *p == 0) {
      reason_ = "QK_TEST_POSTGRES is not set (scripts/test starts a PostgreSQL server and sets it)";
      return;
    }
    prefix_ = p;
    if (prefix_.back() != ';') prefix_ += ';';
    dbName_ = "qk_odbclink_" + std::to_string(getpid());
    odbclink::CConnection admin;
    if (!admin.OpenStringConnection((prefix_ + "Database=postgres;").c_str())) {
      char err[1024] = {};
      admin.GetLastError(sizeof err - 1, err);
      reason_ = std::string("cannot reach the PostgreSQL server: ") + err;
      return;
    }
    admin.DirectExecuteSQL(("DROP DATABASE IF EXISTS " + dbName_).c_str());
    if (!admin.DirectExecuteSQL(("CREATE DATABASE " + dbName_ + " ENCODING 'UTF8'").c_str())) {
      reason_ = "cannot create the test database";
      return;
    }
    connectionString_ = prefix_ + "Database=" + dbName_ + ";";
  }
  std::string folder_, prefix_, dbName_, connectionString_, reason_;
};

// A connected CConnection; the test fails (or skips on a missing server)
// in SetUp otherwise.
class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Backend& b = Backend::Get();
    if (!b.available()) {
      if (OnPostgres() && std::getenv("QK_TEST_POSTGRES") == nullptr) GTEST_SKIP() << b.Reason();
      FAIL() << b.Reason();
    }
    ASSERT_TRUE(conn.OpenStringConnection(b.ConnectionString().c_str())) << LastError();
  }
  void TearDown() override { conn.CloseConnection(); }

  std::string LastError() {
    char err[4096] = {};
    conn.GetLastError(sizeof err - 1, err);
    return err;
  }
  // Runs SQL that must succeed.
  void Sql(const std::string& sql) { ASSERT_TRUE(conn.DirectExecuteSQL(sql.c_str())) << sql << ": " << LastError(); }
  // Drops the tables if they exist (the database is shared by the tests).
  void Drop(std::initializer_list<const char*> tables) {
    for (const char* t : tables) conn.DirectExecuteSQL((std::string("DROP TABLE IF EXISTS ") + t).c_str());
  }

  odbclink::CConnection conn;
};

}  // namespace qkt
