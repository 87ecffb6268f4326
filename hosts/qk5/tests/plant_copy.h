// The basic plant copied for a test: the pumping station of one panel of
// basic instruments (tests/data/basic_plant of the environment's tests, the
// example as it stood before its other tabs, so that these tests keep the
// lines and pictures they know), its signal generator giving constant signals (its parameter file rewritten: level 70, temperature
// 70, flow 20, the mains on), so that its panel is the same picture in
// every run and every run logs the same values.
//
// Threads: the test's. Errors: a copy that fails throws (the test fails).
#pragma once

#include <filesystem>
#include <fstream>

namespace qk5_test {

inline constexpr char kConstantSignals[] =
    "BEGIN\n  SINE_MIN  5\n  SINE_MAX  5\n  SINE_PERIOD  12\n  NOISE_MIN  0\n  NOISE_MAX  0\n"
    "  SAW_MIN  60\n  SAW_MAX  60\n  SAW_PERIOD  8\n  SQUARE_MIN  1\n  SQUARE_MAX  1\n  SQUARE_PERIOD  4\n"
    "  START_DATE  01.01.2026\nEND.\n";

// The copy's folder is to/plant; the path of its plant.qk.
inline std::filesystem::path CopyPlant(const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  fs::create_directories(to);
  fs::copy(fs::path(QK_BASIC_PLANT_DIR), to / "plant");
  for (const char* left : {"plant.sqlite", "plant.png"}) fs::remove(to / "plant" / left);
  std::ofstream(to / "plant" / "plant.par", std::ios::binary) << kConstantSignals;
  return to / "plant" / "plant.qk";
}

}  // namespace qk5_test
