// Fuzz target: a trend settings file (.TVI) from anywhere opened by the
// viewer: it opens or is refused, keeps its members within their bounds,
// and what it then saves opens again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "dv_trend/trendview.h"
#include "qk_fuzz.h"
#include "trend_fuzz.h"
#include "views/view.h"

namespace {

dv_trend::CTrendViewer& Viewer() {
  static dv_trend::CTrendViewer* viewer = dv_trend_fuzz::NewViewer();
  return *viewer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qk_fuzz::Folder folder("qk_fuzz_trend_tvi");
  dv_trend::CTrendViewer& v = Viewer();
  const std::string in = folder.dir + "/in.tvi", out = folder.dir + "/out.tvi";
  {
    std::ofstream f(in, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  using qk::DWORD;
  if (v.Open(DWORD(in.size()), in.c_str(), 0, nullptr)) {
    QK_FUZZ_CHECK(std::strlen(v.title) < sizeof v.title);
    QK_FUZZ_CHECK(std::strlen(v.timeMask) < sizeof v.timeMask);
    QK_FUZZ_CHECK(v.graphLength >= 2);
    if (v.Save(DWORD(out.size()), out.c_str(), 0, nullptr))
      QK_FUZZ_CHECK(v.Open(DWORD(out.size()), out.c_str(), 0, nullptr));
  }
  v.Clear();
  return 0;
}
