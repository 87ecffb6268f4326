// The test program's start: a driver with a live DDE client joins the
// user's DDE bus, so this run's bus lives in a folder of its own and runs
// side by side never meet.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "dde/dde.h"

int main(int argc, char** argv) {
  char folder[] = "/tmp/ddeclient_bus_XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  w32::DdeLeaveBus();
  std::filesystem::remove_all(folder);
  return rc;
}
