// Fuzz target: the table view's paste over any bytes, headless: once as the
// private table block (through the paste box answered with every part) and
// once as clipboard text, each into a small table. A block that does not
// read pastes nothing and leaves the table as it was; every paste ends.
#include <cstdint>
#include <cstdlib>

#include "dv_grid/cellcmd.h"
#include "dv_grid/tableview.h"
#include "qk_fuzz.h"
#include "utilkit/clipboard.h"
#include "views/view.h"

namespace {

constexpr std::int32_t kClipFuzzRows = 16, kClipFuzzCols = 8;

std::uint32_t ClipFuzzPasteBox(dv_grid::CTableView&, dv_grid::TCellDialogRequest& r) {
  if (r.which != dv_grid::TCellDialog::Paste) return dv_grid::kDialogCancel;
  r.mode = dv_grid::pmAll;
  return dv_grid::kDialogOK;
}

struct TClipFuzzHarness {
  qk_fuzz::Folder folder{"dv_grid_clip"};
  TClipFuzzHarness() {
    setenv("QK_HEADLESS", "1", 1);
    setenv("QK_HOME", folder.dir.c_str(), 1);
    view::Init_();
    dv_grid::Init_();
    dv_grid::SetCellDialogRunner(&ClipFuzzPasteBox);
  }
};

TClipFuzzHarness& ClipFuzzHarness() {
  static TClipFuzzHarness h;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ClipFuzzHarness();
  {
    dv_grid::CTableView view;
    view.Init(kClipFuzzRows, kClipFuzzCols, vdata::TRect{0, 0, 400, 200});
    view.PDTA->ReadLayerElem(view.ActualLayer, 0, 0);
    view.PDTA->item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(view.PDTA->item, 7);
    view.PDTA->SeekLayerElem(view.ActualLayer, 0, 0);
    view.PDTA->PutElem();
    view.SetItem(0, 0);
    if (!view.PasteTable(data, size)) {
      // Nothing pasted: the cell is as it was.
      QK_FUZZ_CHECK(view.PDTA->ReadLayerElem(view.ActualLayer, 0, 0));
      QK_FUZZ_CHECK(view.PDTA->item.type == gr_dta::ctNumber && gr_dta::ItemReal(view.PDTA->item) == 7);
    }
    view.Done();
  }
  {
    dv_grid::CTableView view;
    view.Init(kClipFuzzRows, kClipFuzzCols, vdata::TRect{0, 0, 400, 200});
    if (utilkit::SetClipboardText(reinterpret_cast<const char*>(data), qk::DWORD(size))) view.PasteText();
    view.Done();
  }
  return 0;
}
