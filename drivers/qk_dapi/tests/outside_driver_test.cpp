// The outside test driver, which links only the two libraries for outside
// drivers, run by the runtime host in an application: its channels carry
// the CRC of its parameter file, a byte of the test's port device and its
// timer's ticks, which the application writes to its debug log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"
#include "w32/device.h"

namespace {

namespace fs = std::filesystem;

// The CRC (0xA001 from 0xFFFF) of tests/data/outside.par, the byte the
// test puts at the driver's port 0x40.
constexpr double kParameterFileCrc = 21215;
constexpr double kPortByte = 0x5A;
constexpr std::size_t kDriverPort = 0x40;

// The values of the application's debug lines "dapi: NAME = VALUE", in order.
std::vector<double> OutsideValues(const std::string& out, const std::string& name) {
  const std::string marker = "dapi: " + name + " = ";
  std::vector<double> values;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(marker);
    if (line.compare(0, 2, "D ") == 0 && at != std::string::npos)
      values.push_back(std::strtod(line.c_str() + at + marker.size(), nullptr));
  }
  return values;
}

TEST(OutsideDriver, RunsInAnApplicationWithItsParameterFilePortAndTimer) {
  const fs::path dir = fs::temp_directory_path() / ("qk_dapi_outside_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct TRemove {
    fs::path Dir;
    ~TRemove() {
      std::error_code ec;
      fs::remove_all(Dir, ec);
    }
  } remove{dir};
  for (const char* name : {"outside.par", "outside.dmf"}) fs::copy_file(fs::path(QK_TEST_DATA_DIR) / name, dir / name);
  std::string app = qk5run_test::ReadFileText(fs::path(QK_TEST_DATA_DIR) / "outside.qk");
  for (std::size_t at; (at = app.find("@DIR@")) != std::string::npos;) app.replace(at, 5, dir.string());
  std::ofstream(dir / "outside.qk", std::ios::binary) << app;
  std::string port(0x100, '\0');
  port[kDriverPort] = char(kPortByte);
  std::ofstream(dir / "port.bin", std::ios::binary) << port;
  ::setenv(w32::kPortDeviceSetting, (dir / "port.bin").c_str(), 1);

  qk5run_test::CHostChild child(dir, {"--stop-after", "3", (dir / "outside.qk").string()});
  EXPECT_EQ(0, child.Wait()) << child.Err();
  ::unsetenv(w32::kPortDeviceSetting);
  const std::string out = child.Out();
  const auto crc = OutsideValues(out, "crc"), ports = OutsideValues(out, "port"), ticks = OutsideValues(out, "ticks");
  ASSERT_GE(crc.size(), 2u) << out << child.Err();
  ASSERT_GE(ticks.size(), 2u);
  EXPECT_EQ(kParameterFileCrc, crc.back());
  EXPECT_EQ(kPortByte, ports.back());
  EXPECT_GT(ticks.back(), ticks.front()) << "the timer ticks while the application runs";
  EXPECT_NE(std::string::npos, out.find("outside driver: ready")) << out;
}

}  // namespace
