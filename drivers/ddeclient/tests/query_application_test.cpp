// The drivers' procedures in a compiled application end to end: the
// runtime host compiles tests/data/app/query.qk, which asks the network
// driver, the signal generator and this driver for results through
// core.DriverQueryProc and logs what comes back in its data elements. The
// DDE server is the scriptable test server in this process, joined to the
// user's DDE bus in the child's object folder; it refuses the item of the
// application's channel, and the kernel reports each failed read, since
// the driver's file sets driver_crash.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "../../../hosts/qk5run/tests/child_program.h"
#include "dde/dde.h"
#include "dde_test_server.h"
#include "qk/cp1250.h"

namespace {

namespace fs = std::filesystem;

TEST(DriverProcedures, EachDriverAnswersIntoTheApplicationsElement) {
  const fs::path folder = fs::temp_directory_path() / ("ddeclient_query_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "runtime");
  fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  fs::copy(fs::path(QK_TEST_DATA_DIR) / "app", folder / "app");

  std::string out, err;
  {
    // This process joins the bus in the object folder the child gets.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> saved = runtime != nullptr ? std::optional<std::string>(runtime) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    const bool joined = w32::DdeJoinBus() != 0;
    {
      ddetest::Server server("QkQuery", {"Line"});
      server.SetItem("NEG", {"1", w32::CF_TEXT, ddetest::Answer::kNegative});
      qk5run_test::CHostChild child(folder, {"--stop-after", "30", (folder / "app" / "query.qk").string()});
      EXPECT_EQ(0, child.Wait());
      out = child.Out();
      err = child.Err();
    }
    if (joined) w32::DdeLeaveBus();
    if (saved) ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(joined);
  }

  EXPECT_NE(std::string::npos, out.find("query: net version = Ovladač QkNetDrv v.5.1.0")) << out << err;
  EXPECT_NE(std::string::npos, out.find("query: net api =  4\n")) << out;
  EXPECT_NE(std::string::npos, out.find("query: gen version = Virtuální generátor v.5.1.0")) << out;
  EXPECT_NE(std::string::npos, out.find("query: dde connected =  true")) << out;
  // The refused reads count as the driver's errors.
  const std::string errors = "query: dde errors =  ";
  const std::size_t last = out.rfind(errors);
  ASSERT_NE(std::string::npos, last) << out;
  EXPECT_GE(std::strtod(out.c_str() + last + errors.size(), nullptr), 1.0) << out;
  // Each failed read of the channel: the kernel's line with the driver's
  // name and the element.
  EXPECT_NE(std::string::npos, out.find("E Chyba komunikace: dde, element: refused")) << out;

  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
