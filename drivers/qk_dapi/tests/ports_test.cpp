// Port input and output over a temporary device file named by the port
// device setting: the bytes at the port's offset, and the log lines of the
// device's opening and closing. The device is opened once per load of the
// library, so each test starts the module frame anew.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_dapi/qk_dapi.h"
#include "qk_main/log.h"
#include "w32/device.h"

namespace {

namespace fs = std::filesystem;

// Taking the entries also empties the log, so a call returns what was logged since the previous
// take; the tests use this to look at loading and unloading separately.
std::vector<std::string> PortLog() {
  std::vector<std::string> texts;
  for (const auto& e : qk_main::TakeLogEntries()) texts.push_back(e.Text);
  return texts;
}

class DapiPorts : public ::testing::Test {
 protected:
  fs::path device_;
  void SetUp() override {
    device_ = fs::temp_directory_path() /
              ("qk_dapi_port_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::vector<char> bytes(0x400);
    // The byte at an offset is the offset's low eight bits, so port 0x378 holds 0x78 and port
    // 0x379 holds 0x79.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i);
    std::ofstream(device_, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    ::setenv(w32::kPortDeviceSetting, device_.c_str(), 1);
    qk_dapi::InitModule();
    // Drops entries left from earlier, so that a test's log starts with its own port calls.
    qk_main::TakeLogEntries();
  }
  void TearDown() override {
    qk_dapi::DoneModule();
    // Loads the module again after the test's unload, so code that runs later in this process
    // finds it initialised.
    qk_dapi::InitModule();
    ::unsetenv(w32::kPortDeviceSetting);
    std::error_code ec;
    fs::remove(device_, ec);
  }
};

TEST_F(DapiPorts, InputsAndOutputsUseTheBytesAtThePortsOffset) {
  EXPECT_EQ(0x78, qk_dapi::InPortB(0x378));
  // Wider reads put the lowest port in the lowest byte: 0x78 at 0x378 and 0x79 at 0x379 give
  // 0x7978.
  EXPECT_EQ(0x7978, qk_dapi::InPortW(0x378));
  EXPECT_EQ(0x7B7A7978u, qk_dapi::InPortD(0x378));
  qk_dapi::OutPortB(0x10, 0xA5);
  qk_dapi::OutPortW(0x20, 0xBEEF);
  qk_dapi::OutPortD(0x30, 0x12345678);
  EXPECT_EQ(0xA5, qk_dapi::InPortB(0x10));
  EXPECT_EQ(0xBEEF, qk_dapi::InPortW(0x20));
  EXPECT_EQ(0x12345678u, qk_dapi::InPortD(0x30));
  EXPECT_EQ(0x11, qk_dapi::InPortB(0x11)) << "the byte after a byte output is untouched";
  // Four bytes from 0x3FE would end at 0x402, beyond the 0x400 bytes of the file. The two bytes
  // that do exist are not returned as a partial value.
  EXPECT_EQ(0u, qk_dapi::InPortD(0x3FE)) << "a port past the device's end answers 0";

  const auto log = PortLog();
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ("LoadQkIo driver", log[0]);
  EXPECT_EQ(0u, log[1].rfind("QkIoVXDHandle = ", 0));
  EXPECT_GT(log[1].size(), std::string("QkIoVXDHandle = ").size()) << "the handle's number follows";
  qk_dapi::DoneModule();
  EXPECT_EQ(std::vector<std::string>{"UnloadQkIo driver"}, PortLog());
}

// SetUp has already run InitModule with the good path, yet the path set here is the one that
// counts: the device is opened by the first port call, not by loading the module.
TEST_F(DapiPorts, AMissingDeviceIsLoggedOnceAndEveryInputAnswersZero) {
  ::setenv(w32::kPortDeviceSetting, (device_.string() + ".missing").c_str(), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(0, qk_dapi::InPortB(0x10));
    EXPECT_EQ(0, qk_dapi::InPortW(0x10));
    EXPECT_EQ(0u, qk_dapi::InPortD(0x10));
    qk_dapi::OutPortB(0x10, 1);
  }
  EXPECT_FALSE(fs::exists(device_.string() + ".missing")) << "outputs are dropped";
  // Twelve port calls leave one group of three lines, so a failed opening is remembered and not
  // tried again. The handle line has no number after it in this case.
  const std::vector<std::string> want = {"LoadQkIo driver", "QkIoVXDHandle = ",
                                         std::string("Nelze otevřít ovladač QK_IO: "_cz) + "2"};
  EXPECT_EQ(want, PortLog());
  qk_dapi::DoneModule();
  EXPECT_EQ(std::vector<std::string>{"UnloadQkIo driver"}, PortLog());
}

TEST_F(DapiPorts, WithoutAPortCallNothingIsLoggedAtUnload) {
  qk_dapi::DoneModule();
  EXPECT_TRUE(PortLog().empty());
}

}  // namespace
