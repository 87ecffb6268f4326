/*
 * Keeps ini-style settings in the registry, a section being a key under HKEY_CURRENT_USER and an
 * entry a REG_SZ value of it; at the end it also opens or creates a scanner's file. The typed
 * reads go through Get and return the caller's default when the entry is missing or does not
 * parse. The typed writes make text of their value and end in WriteString, so ReadString can read
 * them too. No registry handle outlives the call that opened it.
 */
#include "views/vini.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "rtbase/file.h"
#include "views/vcore.h"
#include "w32/registry.h"

namespace vcore {

CIniBase IniBase;

void Init_() {}

namespace {

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

}  // namespace

std::string CIniBase::SectionPath(const std::string& section) const {
  return GetRegistryIniPath(0) + "\\Ini\\" + section;
}

// Asks for the size first, then for the data. Another type than REG_SZ, or a size of 1 MiB or
// more, counts as missing; value is changed only on success. A stored empty string is a success,
// so ReadString returns it and not the default.
bool CIniBase::Get(const std::string& section, const std::string& key, std::string& value) const {
  if (section.empty()) return false;
  w32::HKEY k = nullptr;
  if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, SectionPath(section).c_str(), 0, w32::KEY_READ, &k) != 0) return false;
  qk::DWORD type = 0, size = 0;
  bool ok = false;
  if (w32::RegQueryValueExA(k, key.c_str(), nullptr, &type, nullptr, &size) == 0 && type == w32::REG_SZ &&
      size < (1u << 20)) {
    std::vector<char> buf(size + 1, 0);
    qk::DWORD got = size;
    if (w32::RegQueryValueExA(k, key.c_str(), nullptr, &type, reinterpret_cast<qk::BYTE*>(buf.data()), &got) == 0) {
      // The stored size counts the terminator WriteString adds, so trailing zeros are cut: "12" is
      // stored as 3 bytes and read back as 2.
      std::size_t n = got < buf.size() ? got : buf.size() - 1;
      while (n > 0 && buf[n - 1] == 0) --n;
      value.assign(buf.data(), n);
      ok = true;
    }
  }
  w32::RegCloseKey(k);
  return ok;
}

std::string CIniBase::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  std::string v;
  return Get(section, key, v) ? v : def;
}

bool CIniBase::ReadBool(const std::string& section, const std::string& key, bool def) const {
  std::string v;
  if (!Get(section, key, v)) return def;
  const std::string u = Upper(v);
  if (u == "TRUE") return true;
  if (u == "FALSE") return false;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(v.c_str(), &end, 10);
  // The whole text must be a number in range: "2" gives true, "0" false, "2x" or an empty text the
  // default.
  if (end == v.c_str() || *end != 0 || errno) return def;
  return n != 0;
}

std::int32_t CIniBase::ReadInt(const std::string& section, const std::string& key, std::int32_t def) const {
  std::string v;
  if (!Get(section, key, v)) return def;
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(v.c_str(), &end, 10);
  if (end == v.c_str() || *end != 0 || errno || n < INT32_MIN || n > INT32_MAX) return def;
  return static_cast<std::int32_t>(n);
}

bool CIniBase::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  if (section.empty()) return false;
  w32::HKEY k = nullptr;
  if (w32::RegCreateKeyExA(w32::HKEY_CURRENT_USER, SectionPath(section).c_str(), 0, nullptr, 0, w32::KEY_WRITE,
                           nullptr, &k, nullptr) != 0)
    return false;
  const bool ok = w32::RegSetValueExA(k, key.c_str(), 0, w32::REG_SZ, reinterpret_cast<const qk::BYTE*>(value.c_str()),
                                      static_cast<qk::DWORD>(value.size() + 1)) == 0;
  w32::RegCloseKey(k);
  return ok;
}

bool CIniBase::WriteBool(const std::string& section, const std::string& key, bool value) {
  return WriteString(section, key, value ? "TRUE" : "FALSE");
}

bool CIniBase::WriteInt(const std::string& section, const std::string& key, std::int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool CIniBase::DeleteKey(const std::string& section, const std::string& key) {
  w32::HKEY k = nullptr;
  if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, SectionPath(section).c_str(), 0, w32::KEY_WRITE, &k) != 0) return false;
  const bool ok = w32::RegDeleteValueA(k, key.c_str()) == 0;
  w32::RegCloseKey(k);
  return ok;
}

bool CIniScanner::Open(std::uint32_t high, const char* file) {
  if (Init(high, file)) return true;
  // A file that exists but could not be initialised from is left as it is; Create runs only where
  // neither a file nor a directory has the name.
  if (rtbase::FileExists(high, file) || rtbase::DirExists(high, file)) return false;
  return Create(0, "", high, file);
}

}  // namespace vcore
