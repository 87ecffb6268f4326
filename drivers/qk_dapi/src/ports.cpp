// Port input and output through the port device, which stands in for the
// outside kernel driver: opened on the first port call of the process
// (once, whatever the outcome), closed when the library unloads.
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>

#include "dapi_internal.h"
#include "qk/cp1250.h"
#include "qk_dapi/qk_dapi.h"
#include "w32/device.h"
#include "w32/errors.h"
#include "w32/file.h"

namespace qk_dapi {

namespace {

// The log lines of the port device.
constexpr char kLoadLine[] = "LoadQkIo driver";
constexpr char kHandleLine[] = "QkIoVXDHandle = ";
constexpr char kPlatformLine[] = "OsVersion.dwPlatformId = ";
const char* const kCannotOpenLine = "Nelze otevřít ovladač QK_IO: "_cz;
constexpr char kNoIoctlLine[] = "QK_IO nepodporuje funkci DeviceIOCTL";
constexpr char kUnloadLine[] = "UnloadQkIo driver";
constexpr char kPortDevice95[] = "\\\\.\\QK_IO.VXD";
constexpr DWORD kPortBytes = 4;

struct TPortState {
  std::once_flag Opened;
  w32::HANDLE Device = w32::INVALID_HANDLE_VALUE;
  bool Tried = false;
};
// Made and released only by the module frame (never while a port call
// runs); a plain pointer, so that no destructor of its own runs before the
// library's unload has closed the device.
TPortState* g_port = nullptr;

// The handle as the log writes it: its number, -1 for the invalid one.
DWORD HandleCode(w32::HANDLE h) { return DWORD(reinterpret_cast<std::uintptr_t>(h)); }

void OpenDevice(TPortState& s) {
  LogLine(kLoadLine);
  w32::OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  w32::GetVersionExA(&version);
  if (version.dwPlatformId == w32::VER_PLATFORM_WIN32_WINDOWS || version.dwPlatformId == w32::VER_PLATFORM_WIN32_NT) {
    s.Device = version.dwPlatformId == w32::VER_PLATFORM_WIN32_WINDOWS
                   ? w32::CreateFileA(kPortDevice95, 0, 0, nullptr, 0, w32::FILE_FLAG_DELETE_ON_CLOSE, nullptr)
                   : w32::CreateFileA(w32::kPortDeviceName, w32::GENERIC_READ | w32::GENERIC_WRITE,
                                      w32::FILE_SHARE_READ | w32::FILE_SHARE_WRITE, nullptr, w32::OPEN_EXISTING, 0,
                                      nullptr);
    const DWORD error = w32::GetLastError();
    LogLine(kHandleLine, HandleCode(s.Device));
    if (s.Device == w32::INVALID_HANDLE_VALUE) {
      if (error == w32::ERROR_NOT_SUPPORTED)
        LogLine(kNoIoctlLine);
      else
        LogLine(kCannotOpenLine, error);
    }
  } else {
    LogLine(kPlatformLine, version.dwPlatformId);
    LogLine(kCannotOpenLine);
  }
  s.Tried = true;
}

// The open device, or null when there is none.
w32::HANDLE Device() {
  if (!g_port) return nullptr;
  std::call_once(g_port->Opened, OpenDevice, std::ref(*g_port));
  return g_port->Device == w32::INVALID_HANDLE_VALUE ? nullptr : g_port->Device;
}

template <class T>
T PortIn(DWORD code, DWORD port) {
  w32::HANDLE h = Device();
  T value = 0;
  DWORD returned = 0;
  if (h == nullptr || !w32::DeviceIoControl(h, code, &port, kPortBytes, &value, sizeof value, &returned, nullptr))
    return 0;
  return value;
}

template <class T>
void PortOut(DWORD code, DWORD port, T value) {
  w32::HANDLE h = Device();
  if (h == nullptr) return;
  unsigned char in[kPortBytes + sizeof value];
  std::memcpy(in, &port, kPortBytes);
  std::memcpy(in + kPortBytes, &value, sizeof value);
  DWORD returned = 0;
  w32::DeviceIoControl(h, code, in, sizeof in, nullptr, 0, &returned, nullptr);
}

}  // namespace

void ResetPorts() {
  delete g_port;
  g_port = new TPortState;
}

void ClosePorts() {
  if (!g_port || !g_port->Tried) return;
  if (g_port->Device != w32::INVALID_HANDLE_VALUE) w32::CloseHandle(g_port->Device);
  delete g_port;
  g_port = nullptr;
  LogLine(kUnloadLine);
}

BYTE InPortB(DWORD port) { return PortIn<BYTE>(w32::IOCTL_QKIO_IN_BYTE, port); }
WORD InPortW(DWORD port) { return PortIn<WORD>(w32::IOCTL_QKIO_IN_WORD, port); }
DWORD InPortD(DWORD port) { return PortIn<DWORD>(w32::IOCTL_QKIO_IN_DWORD, port); }
void OutPortB(DWORD port, BYTE value) { PortOut(w32::IOCTL_QKIO_OUT_BYTE, port, value); }
void OutPortW(DWORD port, WORD value) { PortOut(w32::IOCTL_QKIO_OUT_WORD, port, value); }
void OutPortD(DWORD port, DWORD value) { PortOut(w32::IOCTL_QKIO_OUT_DWORD, port, value); }

}  // namespace qk_dapi
