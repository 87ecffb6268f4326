// Device names for CreateFile (device.cpp), shared with the file code.
#pragma once

#include <string>

#include "w32/handle.h"

namespace w32 {

// TRUE when the name has the device form "\\.\NAME".
bool IsDeviceName(const std::string& name);
// Opens the device of that name for the access asked (GENERIC_READ,
// GENERIC_WRITE); INVALID_HANDLE_VALUE with the error when it cannot.
HANDLE OpenDevice(const std::string& name, qk::DWORD access);

}  // namespace w32
