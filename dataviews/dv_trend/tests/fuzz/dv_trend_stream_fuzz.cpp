// Fuzz target: a trend document stream from a container document or
// another process's clipboard data read by OpenDoc: a refused stream
// leaves the viewer's saved bytes as they were; an accepted one is
// written and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dv_trend/trendview.h"
#include "qk_fuzz.h"
#include "trend_fuzz.h"
#include "views/view.h"
#include "views/vstream.h"

namespace {

dv_trend::CTrendViewer& Viewer() {
  static dv_trend::CTrendViewer* viewer = dv_trend_fuzz::NewViewer();
  return *viewer;
}

std::string Saved(dv_trend::CTrendViewer& v) {
  vstream::CMemoryStream s;
  s.Init(nullptr, 0);
  v.SaveDoc(&s);
  std::string out(s.Size(), '\0');
  s.Seek(0);
  s.RdBin(std::uint32_t(out.size()), out.data(), std::uint32_t(out.size()));
  s.Done();
  return out;
}

bool Load(dv_trend::CTrendViewer& v, const void* data, std::size_t size) {
  vstream::CMemoryStream s;
  s.Init(data, std::uint32_t(size));
  const bool ok = v.OpenDoc(&s);
  s.Done();
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dv_trend::CTrendViewer& v = Viewer();
  v.Clear();
  const std::string before = Saved(v);
  if (!Load(v, data, size)) {
    QK_FUZZ_CHECK(Saved(v) == before);
    return 0;
  }
  const std::string first = Saved(v);
  QK_FUZZ_CHECK(Load(v, first.data(), first.size()));
  QK_FUZZ_CHECK(Saved(v) == first);
  return 0;
}
