// Fuzz target: clipboard blocks of the graph format, as another program
// may have put them there. Any bytes are pasted into a graph view (the
// last byte chooses whether the pasted size is kept). A block whose length
// word leaves the block, or leaves no room for a document header, changes
// no record; a block that pastes leaves at most 64 series and a view that
// copies itself out again at its announced size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dv_chart/dv_chart.h"
#include "qk_fuzz.h"
#include "views/vcore.h"
#include "views/view.h"
#include "w32/clipboard.h"

namespace {

void StartClipViews() {
  static const bool ready = [] {
    setenv("QK_HEADLESS", "1", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bool started = view::Init_();
    // An empty run folder: the registry loads no libraries under the fuzzer.
    static std::string runFolder = "/tmp/qk_fuzz_chart_clip_XXXXXX";
    if (mkdtemp(runFolder.data()) != nullptr) vcore::SetRunPath(runFolder);
    dv_chart::Init_();
    return started;
  }();
  (void)ready;
}

struct ClipGraph {
  dv_chart::CGraphView* view = static_cast<dv_chart::CGraphView*>(dv_chart::InitDataView());
  ~ClipGraph() {
    vdata::CDataView* v = view;
    v->Done();
    delete v;
  }
};

std::string ClipRecords(const dv_chart::CGraphView& g) {
  std::string s(reinterpret_cast<const char*>(&g.graphPar), sizeof g.graphPar);
  s.append(reinterpret_cast<const char*>(&g.sheetPar), sizeof g.sheetPar);
  s.append(reinterpret_cast<const char*>(&g.borderPar), sizeof g.borderPar);
  return s;
}

bool PutBlock(std::uint32_t format, const std::uint8_t* data, std::size_t size) {
  if (!w32::OpenClipboard(nullptr)) return false;
  w32::EmptyClipboard();
  w32::HGLOBAL h = w32::GlobalAlloc(w32::GMEM_MOVEABLE, size);
  if (h != nullptr && size > 0) {
    std::memcpy(w32::GlobalLock(h), data, size);
    w32::GlobalUnlock(h);
  }
  const bool put = h != nullptr && w32::SetClipboardData(format, h) != nullptr;
  if (!put && h != nullptr) w32::GlobalFree(h);
  w32::CloseClipboard();
  return put;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartClipViews();
  ClipGraph g;
  dv_chart::CGraphView& v = *g.view;
  v.NewRect({0, 0, 320, 240});
  if (!PutBlock(v.clipboardFormat, data, size)) return 0;
  const std::string before = ClipRecords(v);
  const bool keep = size > 0 && (data[size - 1] & 1) != 0;
  v.ClipPaste(keep);
  std::uint32_t claim = 0;
  if (size >= 4) claim = data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t{data[3]} << 24;
  if (size < 13 || claim < 13 || claim > size) QK_FUZZ_CHECK(ClipRecords(v) == before);
  QK_FUZZ_CHECK(v.seriesCount <= gr_dlg::kMaxSeries);
  if (!keep) QK_FUZZ_CHECK(v.Rect.w == 320 && v.Rect.h == 240);
  vstream::CMemoryStream out;
  QK_FUZZ_CHECK(v.SaveDoc(&out));
  QK_FUZZ_CHECK(out.Size() == v.DocSize());
  return 0;
}
