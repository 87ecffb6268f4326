// The test program's start: a driver with a live DDE client joins the
// user's DDE bus, so this run's bus lives in a folder of its own and runs
// side by side never meet; the registry stores (the open commands of
// document types) live there too.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "dde/dde.h"

int main(int argc, char** argv) {
  char folder[] = "/tmp/ddeclient_bus_XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  ::setenv("QK_HOME", (std::filesystem::path(folder) / "home").c_str(), 1);
  ::setenv("QK_MACHINE_HOME", (std::filesystem::path(folder) / "machine").c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  w32::DdeLeaveBus();
  std::filesystem::remove_all(folder);
  return rc;
}
