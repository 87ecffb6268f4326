// Fuzz target: the parameter file scanner. The input's first byte chooses
// the tape's source mode (text or token stream) and the buffer sizes the
// caller gives; the rest is the PAR data. Every section, key, raw text and
// parameter is walked; every text stays within the caller's buffer and the
// collection limit, the walk ends within a bound set by the data, and going
// back to each section by its index finds it again.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "../par_block.h"
#include "qk_fuzz.h"

namespace {

// A text out of the scanner: terminated within the buffer, the guard
// byte behind the buffer untouched.
void CheckText(const char* buffer, qk::DWORD high) {
  QK_FUZZ_CHECK(buffer[high + 1] == '\x5A');
  QK_FUZZ_CHECK(high < par_scanner::kNameHigh || std::memchr(buffer, 0, high + 1) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t how = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  // Highest indexes of the caller's buffers: small ones cut, 255 holds all.
  const qk::DWORD high = (how >> 1) & 1 ? 7 : 255;
  char buffer[257];
  par_test::CTextParScanner s(text);
  if (how & 1) s.Reader().SetSourceOfCode(vtape::smTokenStream);
  QK_FUZZ_CHECK(s.Init(1));

  const std::size_t bound = text.size() + 2;
  std::size_t sections = 0;
  auto fresh = [&] { std::memset(buffer, 0x5A, sizeof buffer); };
  fresh();
  for (bool sec = s.GetFirstSection(high, buffer); sec; sec = s.GetNextSection(high, buffer)) {
    CheckText(buffer, high);
    QK_FUZZ_CHECK(++sections <= bound);
    QK_FUZZ_CHECK(s.GetSectionLine() >= 1);
    std::size_t keys = 0;
    fresh();
    for (bool key = s.GetFirstKey(high, buffer); key; key = s.GetNextKey(high, buffer)) {
      CheckText(buffer, high);
      QK_FUZZ_CHECK(buffer[0] != 0);
      QK_FUZZ_CHECK(++keys <= bound);
      fresh();
      s.GetKeyPars(high, buffer);
      CheckText(buffer, high);
      QK_FUZZ_CHECK(strnlen(buffer, high + 1) <= par_scanner::kCollectLimit);
      fresh();
      std::size_t pars = 0;
      qk::DWORD separator = 0;
      for (bool par = s.GetFirstPar(high, buffer); par; par = s.GetNextPar(high, buffer, separator)) {
        CheckText(buffer, high);
        QK_FUZZ_CHECK(++pars <= bound);
        QK_FUZZ_CHECK(pars == 1 || separator == vtape::tkComma || separator == vtape::tkBlank);
        fresh();
      }
      fresh();
    }
    fresh();
  }
  QK_FUZZ_CHECK(s.GetActSectionHandle() == par_scanner::kNoSection);
  QK_FUZZ_CHECK(sections == s.SectionCount());
  for (qk::DWORD i = 0; i <= s.SectionCount(); ++i) {
    s.SetActSectionHandle(i);
    QK_FUZZ_CHECK(s.GetActSectionHandle() == i);
    QK_FUZZ_CHECK((s.GetSectionLine() == 0) == (i == s.SectionCount()));
  }
  s.Done();
  return 0;
}
