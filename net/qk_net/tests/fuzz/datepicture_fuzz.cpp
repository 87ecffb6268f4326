// Fuzz target: date pictures. The input gives a date and time, flags, a
// picture and a text: writing by the picture keeps the text within the
// buffer, and reading the text (and the written text) by the picture
// either succeeds or leaves the record untouched.
#include <cstdint>
#include <cstring>
#include <string>

#include "qk_fuzz.h"
#include "qk_net/datepicture.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"

namespace {

constexpr qk_def::DWORD kHigh = 200;
constexpr char kGuard = 0x5A;

std::int32_t Field(const std::uint8_t* p, std::int32_t span) {
  return std::int32_t((unsigned(p[0]) | unsigned(p[1]) << 8) % unsigned(span));
}

// Reads text by picture into a record filled with a pattern: on failure
// the record must still hold the pattern.
void ReadBack(const std::string& text, const std::string& picture) {
  qk_def::TDateTime dt;
  std::memset(&dt, 0xA5, sizeof dt);
  qk_def::TDateTime untouched = dt;
  if (!qk_def::DateTimeStringFormatToDateTime(qk_def::DWORD(text.size()), text.c_str(),
                                              qk_def::DWORD(picture.size()), picture.c_str(), dt))
    QK_FUZZ_CHECK(std::memcmp(&dt, &untouched, sizeof dt) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qk_def;
  if (size < 15) return 0;
  TDateTime dt{};
  dt.Year = Field(data, 12000);
  dt.Month = Field(data + 2, 16);
  dt.Day = Field(data + 4, 40);
  dt.Hour = Field(data + 6, 30);
  dt.Minute = Field(data + 8, 70);
  dt.Second = Field(data + 10, 70);
  dt.Millisecond = Field(data + 12, 1000);
  const bool withDate = data[14] & 1, withTime = data[14] & 2;
  // The rest: the picture up to the first 0 byte, then a text to read.
  const std::string rest(reinterpret_cast<const char*>(data + 15), size - 15);
  const std::size_t cut = rest.find('\0');
  const std::string picture = rest.substr(0, cut);
  const std::string text = cut == std::string::npos ? std::string() : rest.substr(cut + 1);

  vdstr::TDStringA* p = nullptr;
  if (!picture.empty()) utilkit::DStrAssignArray(p, DWORD(picture.size()), picture.c_str());
  char out[kHigh + 2];
  out[kHigh + 1] = kGuard;
  const bool written = DateTimeDFormatToString(dt, p, withDate, withTime, kHigh, out);
  if (p) rtbase::StorageFree(p);
  QK_FUZZ_CHECK(out[kHigh + 1] == kGuard);
  if (written) ReadBack(std::string(out, strnlen(out, kHigh + 1)), picture);
  ReadBack(text, picture);
  return 0;
}
