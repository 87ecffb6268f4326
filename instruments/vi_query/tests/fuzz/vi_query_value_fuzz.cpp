// Fuzz target: a column value of any SQL type and flags takes a text (or a
// dynamic text, a real, a date, a time) that anyone may have written, and
// every getter reads it back; the date and time readers read the text.
// Input: byte 0 chooses the type, byte 1 the flags and the setter, the rest
// is the text. What must hold: every text read fits its buffer, a NULL
// reads as the mark or nothing, and nothing is left allocated.
#include <cstdint>
#include <cstring>
#include <string>

#include "qk_fuzz.h"
#include "utilkit/dstring.h"
#include "vi_odbc/value.h"

namespace {

const std::int16_t kTypes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, -1,
                               -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -150, 91, 93};
constexpr std::size_t kSmallHigh = 15;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int16_t type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
  const std::uint8_t how = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  vi_odbc::CSQLValue v;
  v.Init(type, how & vi_odbc::vfNumericAsText);
  switch ((how >> 1) % 6) {
    case 0: v.SetString(qk::DWORD(text.size()), text.c_str()); break;
    case 1: {
      utilkit::TDStringA* d = nullptr;
      utilkit::DStrAssignChars(d, text.data(), qk::DWORD(text.size()));
      v.SetDString(d);
      utilkit::DStrAssign(d, nullptr);
      break;
    }
    case 2: {
      double x = 0;
      std::memcpy(&x, text.data(), std::min(text.size(), sizeof x));
      v.SetLongReal(x);
      break;
    }
    case 3: v.SetDate(std::int32_t(text.size() * 977)); break;
    case 4: v.SetTime(std::int32_t(text.size() * 61)); break;
    default: v.SetBoolean((how & 0x80) != 0); break;
  }
  if ((how & 0x40) != 0) v.Indicator = vi_odbc::kNullData;
  // A small buffer with a guard after it: the text stays inside.
  char small[kSmallHigh + 2];
  std::memset(small, 0x5A, sizeof small);
  v.GetString(true, kSmallHigh, small);
  QK_FUZZ_CHECK(small[kSmallHigh + 1] == 0x5A);
  char full[vi_odbc::kTextHigh + 1] = {};
  v.GetString(false, vi_odbc::kTextHigh, full);
  if (v.IsNULL()) QK_FUZZ_CHECK(full[0] == 0);
  utilkit::TDStringA* d = nullptr;
  v.GetDString(true, d);
  const char* chars = nullptr;
  qk::DWORD n = 0;
  utilkit::DStrGet(d, chars, n);
  if (v.IsNULL()) QK_FUZZ_CHECK(std::string(chars, n) == vi_odbc::kNullMark);
  utilkit::DStrAssign(d, nullptr);
  (void)v.GetBoolean();
  (void)v.GetLongReal();
  (void)v.GetDate();
  (void)v.GetTime();
  unsigned a = 0, b = 0, c = 0;
  vi_odbc::WinDateStringToDMY(qk::DWORD(text.size()), text.c_str(), a, b, c);
  vi_odbc::WinTimeStringToHMS(qk::DWORD(text.size()), text.c_str(), a, b, c);
  v.Done();
  return 0;
}
