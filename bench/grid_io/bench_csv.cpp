// The CSV export against a plain buffered write of the same bytes: a table
// of 8192 rows by 32 number cells is written as CSV (each cell formatted by
// its number format, the separators and line ends added, the file written)
// against writing the finished file's bytes through a buffered C stream
// with a 32,768-byte buffer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dv_grid/tableview.h"
#include "grid_io/grid_io.h"
#include "ratio.h"
#include "rtbase/file.h"
#include "views/view.h"
#include "scene.h"

namespace grid_io_csv_bench {

constexpr std::int32_t kRows = 8192;
constexpr std::int32_t kCols = 32;
constexpr std::uint32_t kPiece = 32768;

// The program's folder, its home.
std::filesystem::path Folder() {
  return std::filesystem::temp_directory_path() / ("qk_bench_csv_" + std::to_string(::getpid()));
}

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchCsvSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 1);
  ::setenv("QK_HOME", Folder().c_str(), 1);
});

struct TFiles {
  std::filesystem::path dir = Folder();
  std::string csv = (dir / "table.csv").string();
  std::string plain = (dir / "plain.csv").string();
  dv_grid::CTableView view;
  std::vector<std::uint8_t> image;
  TFiles() {
    std::filesystem::create_directories(dir);
    view::Init_();
    grid_io::Init_();
    view.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    view.view::CView::State &= ~view::sfVisible;
    sw_dta::CDataTable& t = *view.PDTA;
    for (std::int32_t row = 0; row < kRows; ++row)
      for (std::int32_t col = 0; col < kCols; ++col) {
        t.ReadLayerElem(1, row, col);
        t.item.type = gr_dta::ctNumber;
        gr_dta::SetItemReal(t.item, row * 0.25 + col);
        t.PutElem();
      }
    Export();
    const rtbase::HFILE f = rtbase::FileOpenRead(std::uint32_t(csv.size()), csv.c_str(), 0);
    image.resize(rtbase::FileSize(f));
    rtbase::FileRead(f, std::uint32_t(image.size()) - 1, image.data(), std::uint32_t(image.size()));
    rtbase::FileClose(f);
  }
  ~TFiles() {
    view.Done();
    std::filesystem::remove_all(dir);
  }
  void Export() {
    char msg[81] = {};
    qkbench::Keep(grid_io::ExportDelimited(std::uint32_t(csv.size()) - 1, csv.c_str(), &view, ';', 80, msg));
  }
};

TFiles& Files() {
  static TFiles files;
  return files;
}

void ExportOurs() { Files().Export(); }

// The same bytes through the C library's buffered stream.
void WritePlain() {
  TFiles& f = Files();
  std::FILE* out = std::fopen(f.plain.c_str(), "wb");
  if (out == nullptr) return;
  std::setvbuf(out, nullptr, _IOFBF, kPiece);
  qkbench::Keep(std::fwrite(f.image.data(), 1, f.image.size(), out));
  std::fclose(out);
}

QK_RATIO("csv_export_vs_buffered_write", ExportOurs, WritePlain);

}  // namespace grid_io_csv_bench
