// A whole hive as the registry calls show it: every key path with its
// values in order. Tests and the hive fuzz target compare the tree read
// before and after the store rewrote the hive.
//
// Key names that hold a 0 unit or a backslash cannot be named in a call:
// such a key is listed, but nothing below it is read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "w32/registry.h"

namespace w32::testing_tree {

struct RegValue {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  bool operator==(const RegValue&) const = default;
};

// Key path below the root ('\' between names, "" for the root) -> values.
using RegTree = std::map<std::u16string, std::vector<RegValue>>;

inline LONG ReadKey(HKEY key, const std::u16string& path, RegTree& tree) {
  DWORD subKeys = 0, maxSubKeyLen = 0, values = 0, maxNameLen = 0, maxDataLen = 0;
  if (LONG e = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKeyLen, nullptr, &values,
                                &maxNameLen, &maxDataLen, nullptr, nullptr))
    return e;
  auto& list = tree[path];
  std::vector<WCHAR> name(std::size_t(maxNameLen > maxSubKeyLen ? maxNameLen : maxSubKeyLen) + 1);
  std::vector<BYTE> data(std::size_t(maxDataLen) + 1);
  for (DWORD i = 0; i < values; ++i) {
    DWORD nameSize = DWORD(name.size()), dataSize = DWORD(data.size()), type = 0;
    if (LONG e = RegEnumValueW(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize)) return e;
    list.push_back(RegValue{std::u16string(name.data(), nameSize), type,
                            std::vector<BYTE>(data.begin(), data.begin() + dataSize)});
  }
  for (DWORD i = 0; i < subKeys; ++i) {
    DWORD nameSize = DWORD(name.size());
    if (LONG e = RegEnumKeyExW(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr)) return e;
    std::u16string sub(name.data(), nameSize);
    std::u16string subPath = path.empty() ? sub : path + u"\\" + sub;
    if (sub.find_first_of(std::u16string_view(u"\0\\", 2)) != std::u16string::npos) {
      tree[subPath];
      continue;
    }
    HKEY child = nullptr;
    if (LONG e = RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ, &child)) return e;
    LONG e = ReadKey(child, subPath, tree);
    RegCloseKey(child);
    if (e) return e;
  }
  return ERROR_SUCCESS;
}

// The whole hive below a predefined key.
inline LONG ReadTree(HKEY root, RegTree& tree) {
  tree.clear();
  HKEY key = nullptr;
  if (LONG e = RegOpenKeyExW(root, u"", 0, KEY_READ, &key)) return e;
  LONG e = ReadKey(key, u"", tree);
  RegCloseKey(key);
  return e;
}

}  // namespace w32::testing_tree
