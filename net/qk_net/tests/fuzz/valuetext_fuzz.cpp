// Fuzz target: values as text. The input gives a number, a picture mask,
// decimal places and a text: numbers written plainly, with decimal places
// and through the mask, and the text made a string value, converted to
// numbers and written through the mask, keep every output within its
// buffer; a number written through a mask as a value and directly gives
// the same text; a string value compares equal to its own text.
#include <cstdint>
#include <cstring>
#include <string>

#include "qk_fuzz.h"
#include "qk_net/value.h"
#include "qk_net/valuetext.h"

namespace {

constexpr qk_def::DWORD kHigh = 80;
constexpr char kGuard = 0x5A;

// An output buffer of high + 1 characters (terminated when the text is
// shorter) and a guard after them.
struct Out {
  char text[kHigh + 2];
  Out() { text[kHigh + 1] = kGuard; }
  bool Kept() const { return text[kHigh + 1] == kGuard; }
  std::string Text() const { return std::string(text, strnlen(text, kHigh + 1)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qk_def;
  if (size < 10) return 0;
  double x;
  std::memcpy(&x, data, sizeof x);
  const qk::INT places = qk::INT(std::int8_t(data[8])) % 24;
  // The rest: the mask up to the first 0 byte, then the text.
  const std::string rest(reinterpret_cast<const char*>(data + 9), size - 9);
  const std::size_t cut = rest.find('\0');
  const std::string mask = rest.substr(0, cut);
  const std::string text = cut == std::string::npos ? std::string() : rest.substr(cut + 1);

  TValue number;
  InitValue(&number);
  SetValueLongReal(&number, x);
  Out plain, decimals, masked, direct;
  ValueToStringA(number, 0, kHigh, plain.text);
  QK_FUZZ_CHECK(plain.Kept());
  ValueToStringDecPlaces(number, places, kHigh, decimals.text);
  QK_FUZZ_CHECK(decimals.Kept());
  ValueToStringFormat(number, DWORD(mask.size()), mask.c_str(), kHigh, masked.text);
  QK_FUZZ_CHECK(masked.Kept());
  FormatNumber(x, DWORD(mask.size()), mask.c_str(), kHigh, direct.text);
  QK_FUZZ_CHECK(direct.Kept());
  if (!mask.empty()) QK_FUZZ_CHECK(masked.Text() == direct.Text());
  DoneValue(&number);

  TValue str;
  InitValue(&str);
  SetValueString(&str, DWORD(text.size()), text.c_str());
  QK_FUZZ_CHECK(CompareValueStringA(str, 0, DWORD(text.size()), text.c_str()) == 0);
  (void)ValueToBoolean(str, 1);
  (void)ValueToInt32(str, 1);
  (void)ValueToLongReal(str, 1);
  Out fromText;
  ValueToStringFormat(str, DWORD(mask.size()), mask.c_str(), kHigh, fromText.text);
  QK_FUZZ_CHECK(fromText.Kept());
  DoneValue(&str);
  return 0;
}
