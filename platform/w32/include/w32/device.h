// The operating system's version and device control.
//
// Devices are opened with CreateFileA/W under the names "\\.\NAME". The one
// device of this layer is the port device "\\.\QK_IO", which stands in for
// the outside kernel driver of port input and output: it is the file that
// the setting QK_IO_DEVICE names (default /dev/port), where port n is the
// byte at offset n. Opening it needs what opening that file needs (for
// /dev/port the right to raw I/O); this layer never asks for more rights.
// Any other device name gives ERROR_FILE_NOT_FOUND.
//
// DeviceIoControl speaks the port device's control codes (below) with
// buffered transfer: the input buffer holds the 32-bit port number, for an
// output followed by the value (1, 2 or 4 bytes); an input fills the output
// buffer with the value read. Other handles and other codes give
// ERROR_INVALID_FUNCTION; short buffers ERROR_INSUFFICIENT_BUFFER; a port
// past the end of the device file ERROR_GEN_FAILURE.
//
// Threads: every function here may be called from any thread.
#pragma once

#include "qk/types.h"
#include "w32/handle.h"

namespace w32 {

using qk::BOOL;
using qk::DWORD;

// --- Version ----------------------------------------------------------------------
inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;  // set by the caller: sizeof(OSVERSIONINFOA)
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};

// Fills the record: the NT family (VER_PLATFORM_WIN32_NT), version 5.1.
// FALSE with ERROR_INVALID_PARAMETER when the size field is not the
// record's size.
BOOL GetVersionExA(OSVERSIONINFOA* info);

// --- Devices ------------------------------------------------------------------------
// The port device's name and the setting that names its file.
inline constexpr char kPortDeviceName[] = "\\\\.\\QK_IO";
inline constexpr char kPortDeviceSetting[] = "QK_IO_DEVICE";
inline constexpr char kPortDeviceDefault[] = "/dev/port";

// Windows device control codes.
inline constexpr DWORD METHOD_BUFFERED = 0;
inline constexpr DWORD FILE_READ_ACCESS = 1;
inline constexpr DWORD FILE_WRITE_ACCESS = 2;
constexpr DWORD CTL_CODE(DWORD deviceType, DWORD function, DWORD method, DWORD access) {
  return (deviceType << 16) | (access << 14) | (function << 2) | method;
}
// The port device's codes: device type 0x22, functions 0x800 to 0x805.
inline constexpr DWORD kPortDeviceType = 0x22;
inline constexpr DWORD IOCTL_QKIO_IN_BYTE = CTL_CODE(kPortDeviceType, 0x800, METHOD_BUFFERED, 3);
inline constexpr DWORD IOCTL_QKIO_IN_WORD = CTL_CODE(kPortDeviceType, 0x801, METHOD_BUFFERED, 3);
inline constexpr DWORD IOCTL_QKIO_IN_DWORD = CTL_CODE(kPortDeviceType, 0x802, METHOD_BUFFERED, 3);
inline constexpr DWORD IOCTL_QKIO_OUT_BYTE = CTL_CODE(kPortDeviceType, 0x803, METHOD_BUFFERED, 3);
inline constexpr DWORD IOCTL_QKIO_OUT_WORD = CTL_CODE(kPortDeviceType, 0x804, METHOD_BUFFERED, 3);
inline constexpr DWORD IOCTL_QKIO_OUT_DWORD = CTL_CODE(kPortDeviceType, 0x805, METHOD_BUFFERED, 3);
static_assert(IOCTL_QKIO_IN_BYTE == 0x22E000 && IOCTL_QKIO_OUT_DWORD == 0x22E014);

// Overlapped calls are not supported (ERROR_INVALID_PARAMETER). returned
// (may be null) receives the bytes written to the output buffer.
BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                     void* overlapped);

}  // namespace w32
