// The drivers' procedures in a compiled application end to end: the
// runtime host compiles tests/data/app/query.qk, which asks the network
// driver, the signal generator and this driver for results through
// core.DriverQueryProc and logs what comes back in its data elements. The
// DDE server is the scriptable test server in this process, which the
// child meets on the user's DDE bus; it refuses the item of the
// application's channel, and the kernel reports each failed read, since
// the driver's file sets driver_crash.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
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
  fs::create_directories(folder);
  fs::copy(fs::path(QK_TEST_DATA_DIR) / "app", folder / "app");

  // The child joins the bus in this program's own object folder (see
  // main_test.cpp), which this process joins too.
  ASSERT_TRUE(w32::DdeJoinBus());
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(nullptr, runtime);
  std::string out, err;
  {
    ddetest::Server server("QkQuery", {"Line"});
    server.SetItem("NEG", {"1", w32::CF_TEXT, ddetest::Answer::kNegative});
    qk5run_test::CHostChild child(folder, {"--stop-after", "30", (folder / "app" / "query.qk").string()},
                                  QK5RUN_PROGRAM, {{"XDG_RUNTIME_DIR", runtime}});
    EXPECT_EQ(0, child.Wait());
    out = child.Out();
    err = child.Err();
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
