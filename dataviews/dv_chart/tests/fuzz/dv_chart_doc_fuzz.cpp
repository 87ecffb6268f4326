// Fuzz target: graph documents, chunked and older bodies. Any bytes are
// read into a graph view; a document that opens is written again, its
// image is as long as DocSize says, reading that image takes all of it and
// writing it once more gives the same bytes. The records read (data range,
// axes, chart type) then drive a data scan over a small table and the
// picture's extremes, which must end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dv_chart/dv_chart.h"
#include "dv_grid/items.h"
#include "qk_fuzz.h"
#include "views/vcore.h"
#include "views/view.h"

namespace {

void StartViews() {
  static const bool ready = [] {
    setenv("QK_HEADLESS", "1", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bool started = view::Init_();
    // An empty run folder: the registry loads no libraries under the fuzzer.
    static std::string runFolder = "/tmp/qk_fuzz_chart_XXXXXX";
    if (mkdtemp(runFolder.data()) != nullptr) vcore::SetRunPath(runFolder);
    dv_chart::Init_();
    return started;
  }();
  (void)ready;
}

struct Graph {
  dv_chart::CGraphView* view = static_cast<dv_chart::CGraphView*>(dv_chart::InitDataView());
  ~Graph() {
    vdata::CDataView* v = view;
    v->Done();
    delete v;
  }
};

std::vector<std::uint8_t> Save(dv_chart::CGraphView& g) {
  vstream::CMemoryStream s;
  QK_FUZZ_CHECK(g.SaveDoc(&s));
  QK_FUZZ_CHECK(s.Size() == g.DocSize());
  return {s.Data(), s.Data() + s.Size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartViews();
  Graph first;
  vstream::CMemoryStream in;
  in.Init(data, static_cast<std::uint32_t>(size));
  if (!first.view->OpenDoc(&in)) return 0;
  QK_FUZZ_CHECK(in.GetPos() <= size);
  QK_FUZZ_CHECK(first.view->seriesCount <= gr_dlg::kMaxSeries);
  const std::vector<std::uint8_t> image = Save(*first.view);
  Graph second;
  vstream::CMemoryStream again;
  again.Init(image.data(), static_cast<std::uint32_t>(image.size()));
  QK_FUZZ_CHECK(second.view->OpenDoc(&again));
  QK_FUZZ_CHECK(again.GetPos() == image.size());
  QK_FUZZ_CHECK(Save(*second.view) == image);

  // The records as read steer the scan and the scaling.
  gr_dta::CDataGraph table;
  table.Init(12, 6);
  for (std::int32_t r = 0; r < 12; ++r)
    for (std::int32_t c = 0; c < 6; ++c) {
      table.SeekElem(r, c);
      table.item.type = gr_dta::ctNumber;
      gr_dta::SetItemReal(table.item, (r - 4) * 1.5 + c * c);
      table.PutElem();
    }
  dv_chart::CGraphView& g = *first.view;
  g.data = &table;
  g.fontList = table.fontList;
  g.NewRect({0, 0, 320, 240});
  g.SetDataExtremes();
  QK_FUZZ_CHECK(g.categoryCount <= 12);
  g.SetPictureExtremes();
  g.data = nullptr;
  g.fontList = nullptr;
  table.Done();
  return 0;
}
