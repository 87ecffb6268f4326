// Hex_DecStrToCard and SetAfterFirstBegin over any bytes: the number's
// text up to its highest index, and a parameter file of those bytes.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qk_dapi/qk_dapi.h"
#include "qk_fuzz.h"
#include "rtbase/file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool ok = false;
  qk_dapi::Hex_DecStrToCard(std::uint32_t(size), text.c_str(), ok);
  // Accepted only as digits of its base after an optional "+": the text as
  // the function sees it (up to a zero byte, at most 255 characters).
  if (ok) {
    std::string seen = text.substr(0, std::min<std::size_t>(text.find('\0'), 255));
    const bool hex = !seen.empty() && seen.back() == 'H';
    if (hex) seen.pop_back();
    if (!seen.empty() && seen[0] == '+') seen.erase(0, 1);
    QK_FUZZ_CHECK(!seen.empty());
    for (char c : seen) QK_FUZZ_CHECK(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c)));
  }

  // The parameter file of every input, removed when the process ends.
  static const struct TScratch {
    std::string Path = "/tmp/qk_dapi_text_fuzz_" + std::to_string(::getpid());
    ~TScratch() { std::remove(Path.c_str()); }
  } scratch;
  const std::string& path = scratch.Path;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  rtbase::HFILE h = rtbase::FileOpenRead(std::uint32_t(path.size()), path.c_str(), 0);
  QK_FUZZ_CHECK(h != rtbase::INVALID_FILE);
  const bool found = qk_dapi::SetAfterFirstBegin(h);
  // Found only when the text holds the word, and the file is not at its end.
  if (found) {
    std::string upper = text;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    QK_FUZZ_CHECK(upper.find("BEGIN") != std::string::npos);
    QK_FUZZ_CHECK(!rtbase::FileAtEnd(h));
  }
  rtbase::FileClose(h);
  return 0;
}
