// Fuzz target: a DWX file from outside, expanded into a text view with the
// check on (a protected file is cancelled: headless, no dialog script).
// The loader answers 0 or one of its codes, never expands past the cap,
// and a failure leaves the view empty.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dv_note/textview.h"
#include "qk_err/codes.h"
#include "qk_fuzz.h"
#include "qk_main/core.h"
#include "qke_com/dwx.h"
#include "views/view.h"
#include "views/vview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static view::CBackground* background = nullptr;
  static const std::string path = [] {
    ::unsetenv("QK_DIALOG_ANSWERS");
    ::setenv("QK_HEADLESS", "1", 1);
    view::Init_();
    qke_DWX::Init_();
    background = new view::CBackground;
    qk_main::PBackground = background;
    return "/tmp/dwx_file_fuzz_" + std::to_string(::getpid()) + ".dwx";
  }();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  dv_note::CTextView view;
  view.Init(vcore::TRect{0, 0, 200, 100});
  const qk::DWORD code = qke_DWX::LoadDWX(qk::DWORD(path.size()), path.c_str(), &view, qk::TRUE_, nullptr);
  QK_FUZZ_CHECK(code == 0 || code == qk_err::ecBadPassword || code == qk_err::ecFileIsEmpty ||
                code == qk_err::ecBadDWXVersion || code == qk_err::ecBadDWXFile);
  const char* chars = nullptr;
  qk::DWORD n = 0;
  view.GetTextBlock(chars, n);
  QK_FUZZ_CHECK(n <= qke_huf::kMaxOutput);
  QK_FUZZ_CHECK(code == 0 || n == 0);
  view.Done();
  std::remove(path.c_str());
  return 0;
}
