// Fuzz target: an application file opened through the file services into
// a buffer, as the environment loads a module or a compiled application,
// then compiled. The first byte chooses the file's extension (.qk, .qkx,
// .dw, .dwx, .txt), the rest is the file. Whatever the file holds, the
// open answers a status (a sibling compiled file into a buffer always the
// refusal, a source 0 unless it is empty), the source compiles to a clean or failed check,
// and nothing faults (the sanitizers watch the loaders).
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "../../../../core/tests/check.h"
#include "qk_comp/buffers.h"
#include "qk_err/codes.h"
#include "qk_fuzz.h"
#include "qke_com/file_services.h"
#include "qke_com/qkx.h"
#include "views/view.h"

namespace {

const char* const kExtensions[] = {".qk", ".qkx", ".dw", ".dwx", ".txt"};
constexpr std::size_t kKinds = sizeof kExtensions / sizeof kExtensions[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    view::Init_();
    qke_QKX::Init_();
    return true;
  }();
  (void)started;
  static qk_fuzz::Folder folder("qk_fuzz_ide_open");
  if (size == 0) return 0;
  const std::size_t kind = data[0] % kKinds;
  const std::string path = folder.dir + "/app" + kExtensions[kind];
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  }
  qke_com::CFileServices files(nullptr);
  qk::DWORD status = 0;
  if (kind == 1) {
    qke_QKX::CQKXFileBuffer buffer;
    qk_expr::CSourceTextBuffer* slot = &buffer;
    status = files.OpenFile(qke_com::ofIntoBuffer, nullptr, nullptr, &slot, path.c_str());
    buffer.Done();
  } else {
    qk_comp::CFileBuffer buffer;
    qk_expr::CSourceTextBuffer* slot = &buffer;
    status = files.OpenFile(qke_com::ofIntoBuffer, nullptr, nullptr, &slot, path.c_str());
    buffer.Done();
    if (kind == 3) {
      QK_FUZZ_CHECK(status == qk_err::ecUnableToRunDWX);
    } else {
      // Only an empty file has nothing a file buffer could take.
      QK_FUZZ_CHECK(status == 0 || size == 1);
      std::ostringstream messages;
      const int checked = qk_check::CheckSource(path, "app.qk", messages, messages);
      QK_FUZZ_CHECK(checked == qk_check::kCheckClean || checked == qk_check::kCheckErrors);
    }
  }
  return 0;
}
