// Fuzz target: a compiled application file from outside. The input is
// written to a file, opened as the environment opens it and checked by
// Load (a protected file is cancelled: headless, no dialog script); a file
// that loads is read to its end through the buffer and the tape reader in
// token-stream mode. Load answers 0 or one of its codes; the buffer never
// yields more characters than the file holds, and the reading ends.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qk_err/codes.h"
#include "qk_fuzz.h"
#include "qke_com/qkx.h"
#include "views/vtape.h"
#include "views/view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    ::unsetenv("QK_DIALOG_ANSWERS");
    ::setenv("QK_HEADLESS", "1", 1);
    view::Init_();
    qke_QKX::Init_();
    return "/tmp/qkx_file_fuzz_" + std::to_string(::getpid()) + ".qkx";
  }();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  qke_QKX::CQKXFileBuffer buffer;
  qk::DWORD code =
      buffer.InitPath(qk::DWORD(path.size()), path.c_str(), qke_QKX::kReadFlags, qke_QKX::kBlockSize);
  QK_FUZZ_CHECK(code == 0);
  code = qke_QKX::Load(buffer);
  QK_FUZZ_CHECK(code == 0 || code == qk_err::ecBadQKXFileSignature || code == qk_err::ecBadQKXFileVersion ||
                code == qk_err::ecUnknownQKXFileVersion || code == qk_err::ecBadQKXPassword);
  if (code == 0) {
    buffer.PrepareRead();
    buffer.StartReading(true);
    std::size_t tokens = 0;
    for (;; ++tokens) {
      QK_FUZZ_CHECK(tokens <= size + 1);
      std::uint32_t error = 0;
      vtape::TToken token;
      if (!buffer.vtape::CTapeReader::ReadToken(error, token, false) || token.Kind == vtape::tkEnd) break;
    }
    QK_FUZZ_CHECK(buffer.GetPos() <= size);
  }
  buffer.Done();
  std::remove(path.c_str());
  return 0;
}
