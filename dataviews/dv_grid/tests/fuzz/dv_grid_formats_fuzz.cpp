// Fuzz target: number, date and time patterns and typed texts. The input
// gives a category, a value and a pattern (up to a 0 byte), then a text.
// The pattern becomes a user format of that category; the value is shown
// under it and under the built-in format of the same index, the text is
// read under it and as a cell reference. Every text stays within its
// buffer and is terminated.
#include <cstdint>
#include <cstring>
#include <string>

#include "dv_grid/areas.h"
#include "dv_grid/numbers.h"
#include "qk_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static gr_dta::CNumberList* base = [] {
    auto* l = new gr_dta::CNumberList;
    l->Init();
    return l;
  }();
  if (size < 10) return 0;
  const std::uint32_t category = data[0] % 7;  // 6: no such group
  double value;
  std::memcpy(&value, data + 1, sizeof value);
  const char* rest = reinterpret_cast<const char*>(data + 9);
  const std::size_t restSize = size - 9;
  const std::size_t cut = strnlen(rest, restSize);
  const std::string pattern(rest, cut < gr_dta::kPatternHigh ? cut : gr_dta::kPatternHigh);
  const std::string text(cut < restSize ? rest + cut + 1 : "", cut < restSize ? restSize - cut - 1 : 0);

  gr_dta::CNumberList* list = base->Copy();
  gr_dta::TNumberListElem e{};
  std::memcpy(e.positive, pattern.c_str(), pattern.size() + 1);
  std::memcpy(e.negative, pattern.c_str(), pattern.size() + 1);
  std::memcpy(e.zero, pattern.c_str(), pattern.size() + 1);
  const std::uint32_t index = list->AppendElem(category, e);
  const std::uint32_t id = (category << 8) | (index & 0xFF);

  char out[64];
  std::memset(out, 0x7F, sizeof out);
  list->NumberToStr(value, id, 40, out);
  QK_FUZZ_CHECK(std::strlen(out) <= 40);
  list->NumberToStr(value, (category << 8) | data[1], 40, out);
  QK_FUZZ_CHECK(std::strlen(out) <= 40);

  // The text is copied into a buffer of its own size: reading past it is
  // caught by the address checks.
  char* typed = new char[text.size() + 1];
  std::memcpy(typed, text.c_str(), text.size() + 1);
  const std::uint32_t high = static_cast<std::uint32_t>(text.size());
  double back = 0;
  if (!list->StrToNumber(high, typed, id, back)) QK_FUZZ_CHECK(back == 0);
  std::uint32_t found = 0;
  if (list->IsDateStr(high, typed, found, back)) QK_FUZZ_CHECK((found >> 8) == gr_dta::fcDate);
  if (list->IsTimeStr(high, typed, found, back)) QK_FUZZ_CHECK((found >> 8) == gr_dta::fcTime);
  std::int32_t row = 0, col = 0;
  bool rowAbs = false, colAbs = false;
  if (sw_dlg::IsTableItem2(high, typed, row, col, rowAbs, colAbs)) QK_FUZZ_CHECK(col >= 0 && col <= 701 && row >= 0);
  if (sw_dlg::IsTableItem(high, typed, 0, 0, row, col)) QK_FUZZ_CHECK(row >= 1 && row <= 8192 && col < 256);

  char mask[81];
  std::memcpy(mask, pattern.c_str(), pattern.size() + 1);
  gr_dta::NumericToStr(value, gr_dta::kPatternHigh, mask, true, 40, out);
  QK_FUZZ_CHECK(std::strlen(out) <= 40);
  std::memcpy(mask, pattern.c_str(), pattern.size() + 1);
  gr_dta::ExponentToStr(value, gr_dta::kPatternHigh, mask, 40, out);
  QK_FUZZ_CHECK(std::strlen(out) <= 40);
  gr_dta::DateToStr(value, gr_dta::kPatternHigh, pattern.c_str(), 40, out);
  QK_FUZZ_CHECK(std::strlen(out) <= 40);
  std::memcpy(mask, pattern.c_str(), pattern.size() + 1);
  gr_dta::TimeToStr(value, gr_dta::kPatternHigh, mask, 40, out);
  QK_FUZZ_CHECK(std::strlen(out) <= 40);

  delete[] typed;
  list->Done();
  delete list;
  return 0;
}
