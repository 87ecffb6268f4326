// The registry store files that the programs on the display write (one
// text file a hive: a "[path]" line a key, then its values as
// "name"=type:data), read back as a reader of their own, apart from the
// programs' registry layer: the values of a key found by the last name of
// its path.
//
// Threads: any. Errors: a file that cannot be read, or has no such key,
// gives no values.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace desktop_test {

// The hives of a program's stores under its folder (desktop::CProgram).
inline std::filesystem::path MachineHive(const std::filesystem::path& machineHome) {
  return machineHome / "registry" / "HKEY_LOCAL_MACHINE.reg";
}
inline std::filesystem::path UserHive(const std::filesystem::path& home) {
  return home / "registry" / "HKEY_CURRENT_USER.reg";
}

// The values of the key whose path ends in "\<key>": each value's name
// (as the file quotes it, without the quotes) and the text after its "="
// ("sz:\"text\"", "dword:0000000a", "hex:01,02").
inline std::map<std::string, std::string> KeyValues(const std::filesystem::path& hive, const std::string& key) {
  std::map<std::string, std::string> values;
  std::ifstream in(hive, std::ios::binary);
  const std::string ending = "\\" + key + "]";
  bool inKey = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      inKey = line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
      continue;
    }
    if (!inKey || line.size() < 2 || line[0] != '"') continue;
    const std::size_t close = line.find("\"=", 1);
    if (close == std::string::npos) continue;
    values[line.substr(1, close - 1)] = line.substr(close + 2);
  }
  return values;
}

}  // namespace desktop_test
