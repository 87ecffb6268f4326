// The connection without a data source: the error text read once, the
// diagnostics joined into it, and the ODBC administrator started by the
// setting's program, not waited for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "qk_sdiv/path_boxes.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"
#include "vi_odbc/odbc.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_odbc;

std::string LastErrorOf(CODBC& c) {
  char buf[1200] = {};
  c.GetLastError(sizeof buf - 1, buf);
  return buf;
}

void AddDiagnostic(CODBC& c, const char* state, const std::string& message) {
  auto* d = utilkit::StorageNew<CDiagnosticElem>();
  std::strcpy(d->SQLState, state);
  std::strncpy(d->Message, message.c_str(), sizeof d->Message - 1);
  c.Diagnostics.Append(d);
}

TEST(Connection, TheErrorIsReadOnceAndDiagnosticsAreJoined) {
  CODBC c;
  c.SetLastError("own text");
  EXPECT_EQ(LastErrorOf(c), "own text");
  EXPECT_EQ(LastErrorOf(c), "");
  AddDiagnostic(c, "42S02", "no such table");
  AddDiagnostic(c, "", "installer said so");
  AddDiagnostic(c, "HY000", std::string(600, 'm'));
  c.SetLastError("hidden by the diagnostics");
  const std::string text = LastErrorOf(c);
  EXPECT_EQ(text.substr(0, 59), "(SQL state : 42S02) no such table; installer said so; (SQL ");
  EXPECT_EQ(text.size(), 33u + 2 + 17 + 2 + 511);  // each diagnostic cut at 511 characters
  EXPECT_TRUE(c.Diagnostics.IsEmpty());
  EXPECT_EQ(LastErrorOf(c), "");
  // Without a connection nothing is connected and nothing is asked.
  EXPECT_FALSE(c.IsConnected());
  char name[129] = "x";
  c.GetDatabaseName(128, name);
  EXPECT_STREQ(name, "");
  c.State = csConnected | csLost;
  EXPECT_FALSE(c.IsConnected());
}

TEST(Connection, TheAdministratorIsTheSettingsProgram) {
  const fs::path dir = fs::temp_directory_path() / ("vi_query_admin_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path script = dir / "admin.sh", marker = dir / "started";
  std::ofstream(script) << "#!/bin/sh\necho started >> '" << marker.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  setenv(qk_sdiv::kDataSourceAdministratorSetting, script.c_str(), 1);
  CODBC c;
  c.ShowODBCAdministrator();
  testkit::WaitFor("the administrator's mark " + marker.string(), [&] { return fs::exists(marker); }, 5000, {}, 10);
  EXPECT_TRUE(fs::exists(marker));
  // A program that cannot start changes nothing.
  setenv(qk_sdiv::kDataSourceAdministratorSetting, (dir / "no_such_program").c_str(), 1);
  c.ShowODBCAdministrator();
  unsetenv(qk_sdiv::kDataSourceAdministratorSetting);
  fs::remove_all(dir);
}

}  // namespace
