// A database of the test's own on the PostgreSQL server of scripts/test
// (QK_TEST_POSTGRES; without it, or without psql, the test skips): made
// for the test and dropped after it, read and changed through psql, and
// named by a data source file for an application run by the runtime host.
//
// Threads: the test's. Errors: test failures.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "losses_run.h"

namespace vi_store_losses {

inline constexpr char kPsql[] = "/usr/bin/psql";

// The server of scripts/test: its connection-string attributes.
inline std::map<std::string, std::string> ServerAttributes() {
  std::map<std::string, std::string> a;
  const char* p = std::getenv("QK_TEST_POSTGRES");
  std::stringstream s(p != nullptr ? p : "");
  for (std::string item; std::getline(s, item, ';');)
    if (const std::size_t eq = item.find('='); eq != std::string::npos) a[item.substr(0, eq)] = item.substr(eq + 1);
  return a;
}

class ServerDatabase : public ::testing::Test {
 protected:
  // The part of the database's name that tells the test.
  virtual std::string Prefix() const = 0;
  void SetUp() override {
    server_ = ServerAttributes();
    if (server_.empty()) GTEST_SKIP() << "QK_TEST_POSTGRES is not set (scripts/test starts a PostgreSQL server)";
    if (!fs::exists(kPsql)) GTEST_SKIP() << "no psql";
    database_ = "qk_vi_store_" + Prefix() + "_" + std::to_string(::getpid());
    Sql("postgres", "DROP DATABASE IF EXISTS " + database_);
    ASSERT_TRUE(Sql("postgres", "CREATE DATABASE " + database_ + " ENCODING 'UTF8'").second);
  }
  void TearDown() override {
    if (!database_.empty()) Sql("postgres", "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
  }
  // psql's unaligned rows of the statement on the database, and whether it ran.
  std::pair<std::string, bool> Sql(const std::string& database, const std::string& statement) {
    const fs::path run = folder_.Path / ("psql" + std::to_string(++calls_));
    fs::create_directories(run);
    CHostChild psql(run,
                    {"-X", "-At", "-v", "ON_ERROR_STOP=1", "-h", server_["Servername"], "-p", server_["Port"], "-U",
                     server_["UID"], "-d", database, "-c", statement},
                    kPsql);
    const bool ran = psql.Wait() == 0;
    EXPECT_TRUE(ran) << statement << "\n" << psql.Err();
    return {psql.Out(), ran};
  }
  std::string DataSource() const {
    return "[ODBC]\nDRIVER=" + server_.at("DRIVER") + "\nServername=" + server_.at("Servername") +
           "\nPort=" + server_.at("Port") + "\nUID=" + server_.at("UID") + "\nDatabase=" + database_ + "\n";
  }
  CLossFolder folder_;
  std::map<std::string, std::string> server_;
  std::string database_;
  int calls_ = 0;
};

}  // namespace vi_store_losses
