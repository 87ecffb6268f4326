// Fuzz target: the compiler on a whole application source, checked as the
// development environment checks a module (the data phase, the code phase
// and the binding of the code, with the test instrument classes). Whatever
// the text holds, the check ends with messages and a status that says it
// was read: clean or with errors, never a fault (the sanitizers watch the
// buffers names and words pass through).
#include <cstdint>
#include <sstream>
#include <string>

#include "../../../tests/check.h"
#include "qk_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The module's folder: a source may name files beside it.
  static qk_fuzz::Folder folder("qk_fuzz_application");
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ostringstream out;
  const int status = qk_check::CheckText(text, folder.dir + "/app.qk", "app.qk", out);
  QK_FUZZ_CHECK(status == qk_check::kCheckClean || status == qk_check::kCheckErrors);
  return 0;
}
