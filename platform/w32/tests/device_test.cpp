// The version record and the port device: "\\.\QK_IO" opens the file the
// setting names, and the control codes read and write the bytes at the
// port's offset.
#include "w32/device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "w32/errors.h"
#include "w32/file.h"

namespace w32 {
namespace {

TEST(Version, TheNtFamilyAnswersAndAWrongSizeIsRefused) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(VER_PLATFORM_WIN32_NT, info.dwPlatformId);
  info.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExA(&info));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

class PortDevice : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/w32_port_XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ::close(fd);
    file_ = tmpl;
    std::vector<char> bytes(0x400);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
    std::ofstream(file_, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    setenv(kPortDeviceSetting, file_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv(kPortDeviceSetting);
    ::unlink(file_.c_str());
  }
  HANDLE Open() {
    return CreateFileA(kPortDeviceName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }
  std::string file_;
};

TEST_F(PortDevice, InputsReadAndOutputsWriteTheBytesAtThePortsOffset) {
  HANDLE h = Open();
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  struct {
    DWORD Code;
    DWORD Port;
    std::uint32_t Want;
    DWORD Width;
  } reads[] = {{IOCTL_QKIO_IN_BYTE, 0x10, 0x70, 1},
               {IOCTL_QKIO_IN_WORD, 0x10, 0x7770, 2},
               {IOCTL_QKIO_IN_DWORD, 0x10, 0x857E7770, 4}};
  for (const auto& r : reads) {
    std::uint32_t port = r.Port, value = 0;
    DWORD got = 0;
    ASSERT_TRUE(DeviceIoControl(h, r.Code, &port, 4, &value, r.Width, &got, nullptr)) << r.Code;
    EXPECT_EQ(r.Want, value) << r.Code;
    EXPECT_EQ(r.Width, got);
  }
  unsigned char out[8] = {0x78, 0x02, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};  // port 0x278
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_QKIO_OUT_DWORD, out, 8, nullptr, 0, nullptr, nullptr));
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_QKIO_OUT_BYTE, out, 5, nullptr, 0, nullptr, nullptr));
  std::uint32_t port = 0x278, value = 0;
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_QKIO_IN_DWORD, &port, 4, &value, 4, nullptr, nullptr));
  EXPECT_EQ(0xDDCCBBAAu, value);
  CloseHandle(h);
  std::ifstream in(file_, std::ios::binary);
  in.seekg(0x278);
  unsigned char b[4] = {};
  in.read(reinterpret_cast<char*>(b), 4);
  EXPECT_EQ(0xAA, b[0]);
  EXPECT_EQ(0xDD, b[3]);
}

TEST_F(PortDevice, WrongCallsFailWithTheirErrors) {
  HANDLE h = Open();
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  std::uint32_t port = 0x10000, value = 0;
  EXPECT_FALSE(DeviceIoControl(h, IOCTL_QKIO_IN_BYTE, &port, 4, &value, 1, nullptr, nullptr));
  EXPECT_EQ(ERROR_GEN_FAILURE, GetLastError()) << "past the end of the device";
  port = 1;
  EXPECT_FALSE(DeviceIoControl(h, IOCTL_QKIO_IN_WORD, &port, 4, &value, 1, nullptr, nullptr));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  EXPECT_FALSE(DeviceIoControl(h, IOCTL_QKIO_OUT_WORD, &port, 5, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
  EXPECT_FALSE(DeviceIoControl(h, 0x22E018, &port, 4, &value, 4, nullptr, nullptr));
  EXPECT_EQ(ERROR_INVALID_FUNCTION, GetLastError());
  char overlapped[32] = {};
  EXPECT_FALSE(DeviceIoControl(h, IOCTL_QKIO_IN_BYTE, &port, 4, &value, 1, nullptr, overlapped));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  CloseHandle(h);
  // A plain file is no device.
  HANDLE plain = CreateFileA(file_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, plain);
  EXPECT_FALSE(DeviceIoControl(plain, IOCTL_QKIO_IN_BYTE, &port, 4, &value, 1, nullptr, nullptr));
  EXPECT_EQ(ERROR_INVALID_FUNCTION, GetLastError());
  CloseHandle(plain);
}

TEST_F(PortDevice, AMissingFileOrAnUnknownDeviceIsNotFound) {
  setenv(kPortDeviceSetting, (file_ + ".missing").c_str(), 1);
  EXPECT_EQ(INVALID_HANDLE_VALUE, Open());
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE,
            CreateFileA("\\\\.\\OTHER", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
}

}  // namespace
}  // namespace w32
