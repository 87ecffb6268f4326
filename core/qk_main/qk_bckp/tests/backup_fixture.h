// The golden backup of the tests: its bytes (from the hex fixture) and the
// same backup built through the file's operations, with the values it holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qk_bckp/backup_file.h"
#include "qk_net/value.h"

namespace qk_bckp_test {


using qk::BYTE;
using qk::DWORD;

inline const char* kText28 = "abcdefghijklmnopqrstuvwxyzAB";
inline const char* kText29 = "abcdefghijklmnopqrstuvwxyzABC";

// Bytes of a hex file: pairs of hex digits, "#" starts a comment line.
inline std::vector<BYTE> ReadHex(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<BYTE> out;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    std::istringstream words(line);
    std::string w;
    while (words >> w) out.push_back(BYTE(std::stoul(w, nullptr, 16)));
  }
  return out;
}

inline std::vector<BYTE> Golden() {
  return ReadHex(std::filesystem::path(__FILE__).parent_path() / "data" / "golden.sbk.hex");
}

// A value that releases its string when it goes out of scope.
struct CValue {
  qk_def::TValue V{};
  CValue() = default;
  CValue(CValue&& o) noexcept : V(o.V) { o.V = qk_def::TValue{}; }
  CValue& operator=(const CValue&) = delete;
  ~CValue() { qk_def::DoneValue(&V); }
  operator const qk_def::TValue&() const { return V; }
};

inline CValue Bool(bool b) {
  CValue v;
  qk_def::SetValueBoolean(&v.V, b);
  return v;
}
inline CValue Num(double x) {
  CValue v;
  qk_def::SetValueLongReal(&v.V, x);
  return v;
}
inline CValue Str(const std::string& s) {
  CValue v;
  qk_def::SetValueString(&v.V, DWORD(s.size()), s.c_str());
  return v;
}
inline std::string StrOf(const qk_def::TValue& v) {
  const char* chars = nullptr;
  DWORD length = 0;
  if (!qk_def::GetValueStringAdrLen(v, chars, length) || chars == nullptr) return {};
  return std::string(chars, length);
}

// Builds the golden backup in the order the storage creates a section:
// each element's item (slot and name) and value in index order, the array's
// record when its element is reached, then the array's items.
inline void BuildGolden(qk_bckp::CBackupFile& f) {
  using namespace qk_bckp;
  f.InitNew();
  DWORD sec = 0, arr = 0;
  ASSERT_EQ(f.AddRecord(u"Sec", kNone, 8, true, sec), 0u);
  // Item i: name (null: not backed up), type and value.
  const char16_t* names[8] = {u"B", u"W", nullptr, u"R", u"A", u"E", u"T", u"U"};
  const DWORD types[8] = {2, 4, 0, 10, 8, 14, 14, 14};
  for (DWORD i = 0; i < 8; ++i) {
    if (names[i] == nullptr) {
      ASSERT_EQ(f.SetItem(sec, i, 0, nullptr), 0u);
      continue;
    }
    const std::u16string name = names[i];
    ASSERT_EQ(f.SetItem(sec, i, types[i], &name), 0u);
    if (i == 4) {
      ASSERT_EQ(f.AddRecord(u"A", INT(sec), 3, false, arr), 0u);
    }
    CValue v;
    switch (i) {
      case 0: qk_def::SetValueBoolean(&v.V, true); break;
      case 1: qk_def::SetValueCard16(&v.V, 0x1234); break;
      case 3: qk_def::SetValueLongReal(&v.V, 2.5); break;
      case 4: qk_def::SetValueInt32(&v.V, 0); break;
      case 5: qk_def::SetValueString(&v.V, 0, ""); break;
      case 6: qk_def::SetValueString(&v.V, 28, kText28); break;
      default: qk_def::SetValueString(&v.V, 29, kText29); break;
    }
    ASSERT_EQ(f.Store(sec, i, v), 0u);
  }
  f.ReserveSlots(8, 3);
  const int values[3] = {7, -1, 3};
  for (DWORD i = 0; i < 3; ++i) {
    ASSERT_EQ(f.SetItem(arr, i, 8, nullptr), 0u);
    ASSERT_EQ(f.Store(arr, i, Num(values[i])), 0u);
  }
}

// Checks that a backup holds the golden values.
inline void ExpectGoldenValues(const qk_bckp::CBackupFile& f) {
  using namespace qk_bckp;
  const INT sec = f.FindRecord(kNone, u"Sec");
  ASSERT_NE(sec, kNone);
  const INT arr = f.FindRecord(sec, u"A");
  ASSERT_NE(arr, kNone);
  qk_def::TValue v{};
  ASSERT_EQ(f.Fetch(sec, 0, v), 0u);
  EXPECT_EQ(v.Type, 2u);
  EXPECT_TRUE(v.Boolean);
  ASSERT_EQ(f.Fetch(sec, 1, v), 0u);
  EXPECT_EQ(v.Type, 4u);
  EXPECT_EQ(v.Card16, 0x1234);
  EXPECT_EQ(f.Fetch(sec, 2, v), ecBackupNoValue);
  ASSERT_EQ(f.Fetch(sec, 3, v), 0u);
  EXPECT_EQ(v.LongReal, 2.5);
  const char* texts[3] = {"", kText28, kText29};
  for (DWORD i = 0; i < 3; ++i) {
    ASSERT_EQ(f.Fetch(sec, 5 + i, v), 0u);
    EXPECT_EQ(StrOf(v), texts[i]);
  }
  const int values[3] = {7, -1, 3};
  for (DWORD i = 0; i < 3; ++i) {
    ASSERT_EQ(f.Fetch(arr, i, v), 0u);
    EXPECT_EQ(v.Type, 8u);
    EXPECT_EQ(v.Int32, values[i]);
  }
  qk_def::DoneValue(&v);
  EXPECT_EQ(f.FindItem(sec, u"U"), 7);
  EXPECT_EQ(f.FindItem(sec, u"W"), 1);
  EXPECT_EQ(f.FindItem(sec, u"N"), kNone);
}

}  // namespace qk_bckp_test
