// What the plug-in's fuzz targets share: the framework started once,
// headless, in a folder of its own; the input written as a file with the
// format's extension; a table view off screen (no code-page question)
// that the reader fills; and the checks every input must pass: the reader
// answers done (perhaps with a part left out) or failed, the view's layer stays on the sheet, and what
// was read is written again (in the same format where there is a writer,
// and as XLS) and, for the formats with a writer, reads back.
#pragma once

#include <cstdint>
#include <string>

#include "dv_grid/tableview.h"
#include "grid_io/grid_io.h"
#include "qk_fuzz.h"
#include "views/view.h"

namespace gridio_fuzz {

using TReader = std::uint32_t (*)(std::uint32_t, const char*, dv_grid::CTableView*, std::uint32_t, char*);

struct THarness {
  qk_fuzz::Folder folder{"grid_io"};
  THarness() {
    setenv("QK_HEADLESS", "1", 1);
    setenv("QK_HOME", folder.dir.c_str(), 1);
    unsetenv("QK_DIALOG_ANSWERS");
    view::Init_();
    grid_io::Init_();
  }
};

inline THarness& Harness() {
  static THarness h;
  return h;
}

struct TOffScreenView : dv_grid::CTableView {
  TOffScreenView() {
    Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    view::CView::State &= ~view::sfVisible;
  }
  ~TOffScreenView() override { Done(); }
};

// Reads the input as file.EXT with read; writes it again with write (null:
// none) and reads that back with read.
inline int Run(const std::uint8_t* data, std::size_t size, const char* ext, TReader read, TReader write) {
  THarness& h = Harness();
  const std::string in = h.folder.Write((std::string("input.") + ext).c_str(), data, size);
  TOffScreenView view;
  char msg[81] = {};
  const std::uint32_t r = read(std::uint32_t(in.size()) - 1, in.c_str(), &view, 80, msg);
  // Done, or done with a part left out (a long delimited file).
  const auto done = [](std::uint32_t code) { return code == grid_io::kDone || code == grid_io::kIncomplete; };
  QK_FUZZ_CHECK(done(r) || r == grid_io::kFailed);
  QK_FUZZ_CHECK(view.ActualLayer >= 1 && view.ActualLayer <= dv_grid::kMaxLayerIndex);
  if (!done(r)) return 0;
  const std::string xls = h.folder.dir + "/output.xls";
  QK_FUZZ_CHECK(grid_io::ExportXLS(std::uint32_t(xls.size()) - 1, xls.c_str(), &view, 80, msg) == grid_io::kDone);
  if (write == nullptr) return 0;
  const std::string out = h.folder.dir + "/output." + ext;
  const std::uint32_t w = write(std::uint32_t(out.size()) - 1, out.c_str(), &view, 80, msg);
  // A table without any cell has no dBase header row to write; a number
  // too wide for its dBase field is written as asterisks and told.
  QK_FUZZ_CHECK(done(w) || (w == grid_io::kFailed && view.PDTA->DataEmpty()));
  if (!done(w)) return 0;
  TOffScreenView again;
  QK_FUZZ_CHECK(done(read(std::uint32_t(out.size()) - 1, out.c_str(), &again, 80, msg)));
  return 0;
}

}  // namespace gridio_fuzz
