// The start of every drawing test suite: a settings folder of the run's
// own, the framework and the library started once.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dv_sketch/dv_sketch.h"
#include "views/view.h"

namespace dv_sketch {

inline void StartSketchSuite() {
  const std::filesystem::path home =
      std::filesystem::path(::testing::TempDir()) / ("qk_dv_sketch_" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  setenv("QK_HOME", home.c_str(), 1);
  ASSERT_TRUE(view::Init_());
  Init_();
}

}  // namespace dv_sketch
