// A text value of the machine's registry store (HKEY_LOCAL_MACHINE, the
// process's private store in the tests), written directly, and the key
// deleted again: the component sections the driver manager reads.
//
// Threads: the test's. Errors: a key that cannot be made fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "w32/registry.h"

namespace ide_test {

inline void SetMachineText(const std::string& key, const char* name, const std::string& value) {
  w32::HKEY k = nullptr;
  ASSERT_EQ(w32::ERROR_SUCCESS,
            w32::RegCreateKeyExA(w32::HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, w32::KEY_WRITE, nullptr, &k, nullptr));
  w32::RegSetValueExA(k, name, 0, w32::REG_SZ, reinterpret_cast<const qk::BYTE*>(value.c_str()),
                      qk::DWORD(value.size() + 1));
  w32::RegCloseKey(k);
}

inline void DeleteMachineKey(const std::string& key) { w32::RegDeleteKeyA(w32::HKEY_LOCAL_MACHINE, key.c_str()); }

}  // namespace ide_test
