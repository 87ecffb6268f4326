// The operating system's version, the device names of CreateFile and the
// port device's control codes.
#include "w32/device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "device_internal.h"
#include "fail.h"
#include "file_internal.h"
#include "w32/errors.h"
#include "w32/file.h"

namespace w32 {

namespace {

constexpr DWORD kMajorVersion = 5;
constexpr DWORD kMinorVersion = 1;
constexpr DWORD kBuildNumber = 2600;
constexpr char kDevicePrefix[] = "\\\\.\\";
constexpr DWORD kPortBytes = 4;

// The value width of a port control code, 0 for another code.
DWORD PortWidth(DWORD code, bool& output) {
  output = false;
  switch (code) {
    case IOCTL_QKIO_IN_BYTE: return 1;
    case IOCTL_QKIO_IN_WORD: return 2;
    case IOCTL_QKIO_IN_DWORD: return 4;
    case IOCTL_QKIO_OUT_BYTE: output = true; return 1;
    case IOCTL_QKIO_OUT_WORD: output = true; return 2;
    case IOCTL_QKIO_OUT_DWORD: output = true; return 4;
    default: return 0;
  }
}

bool SameNameIgnoringCaseAscii(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return Fail(ERROR_INVALID_PARAMETER);
  info->dwMajorVersion = kMajorVersion;
  info->dwMinorVersion = kMinorVersion;
  info->dwBuildNumber = kBuildNumber;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  SetLastError(ERROR_SUCCESS);
  return 1;
}

bool IsDeviceName(const std::string& name) { return name.compare(0, sizeof kDevicePrefix - 1, kDevicePrefix) == 0; }

HANDLE OpenDevice(const std::string& name, DWORD access) {
  if (!SameNameIgnoringCaseAscii(name, kPortDeviceName)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const char* setting = std::getenv(kPortDeviceSetting);
  const std::string path = setting && *setting ? setting : kPortDeviceDefault;
  const bool read = access & (GENERIC_READ | GENERIC_ALL), write = access & (GENERIC_WRITE | GENERIC_ALL);
  const int fd = ::open(path.c_str(), (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : LastErrnoAsWin32());
    return INVALID_HANDLE_VALUE;
  }
  auto obj = std::make_shared<FileObject>();
  obj->fd = fd;
  obj->access = access;
  obj->canRead = read;
  obj->canWrite = write;
  obj->portDevice = true;
  HANDLE h = AllocHandle(std::move(obj));
  if (!h) return INVALID_HANDLE_VALUE;
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                     void* overlapped) {
  if (returned) *returned = 0;
  if (overlapped) return Fail(ERROR_INVALID_PARAMETER);
  auto f = ReferenceFile(device);
  if (!f) return 0;
  bool output = false;
  const DWORD width = PortWidth(code, output);
  if (!f->portDevice || width == 0) return Fail(ERROR_INVALID_FUNCTION);
  if (in == nullptr || inSize < kPortBytes + (output ? width : 0) || (!output && (out == nullptr || outSize < width)))
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::uint32_t port = 0;
  std::memcpy(&port, in, kPortBytes);  // little-endian on this platform, as on the wire
  const unsigned char* value = static_cast<const unsigned char*>(in) + kPortBytes;
  ssize_t n;
  do {
    n = output ? ::pwrite(f->fd, value, width, off_t(port)) : ::pread(f->fd, out, width, off_t(port));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Fail(LastErrnoAsWin32());
  if (DWORD(n) != width) return Fail(ERROR_GEN_FAILURE);
  if (returned && !output) *returned = width;
  SetLastError(ERROR_SUCCESS);
  return 1;
}

}  // namespace w32
