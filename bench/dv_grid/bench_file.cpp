// The native table file against plain buffered file I/O: a table of
// 100,000 numbers and texts over three layers is saved (SaveData through
// the table file stream) and opened (OpenData) against writing and reading
// the same image in 128,000-byte pieces. The table file adds a second
// full pass for the checksum and the cell encoding.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dv_grid/bfstream.h"
#include "dv_grid/tableview.h"
#include "ratio.h"
#include "rtbase/file.h"
#include "views/view.h"
#include "scene.h"

namespace dv_grid_file_bench {

constexpr std::int32_t kLayers = 3;
constexpr std::int32_t kCols = 20;
constexpr std::int32_t kRowsPerLayer = 100000 / (kLayers * kCols) + 1;
constexpr std::uint32_t kPiece = sw_dlg::kStreamCapacity;

// The program's folder, its home.
std::filesystem::path Folder() {
  return std::filesystem::temp_directory_path() / ("qk_bench_tbw_" + std::to_string(::getpid()));
}

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchFileSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 1);
  ::setenv("QK_HOME", Folder().c_str(), 1);
});

struct TFiles {
  std::filesystem::path dir = Folder();
  std::string table = (dir / "table.tbw").string();
  std::string plain = (dir / "plain.bin").string();
  dv_grid::CTableView view;
  std::vector<std::uint8_t> image;
  TFiles() {
    std::filesystem::create_directories(dir);
    view::Init_();
    dv_grid::Init_();
    view.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    sw_dta::CDataTable& t = *view.PDTA;
    for (std::int32_t layer = 1; layer <= kLayers; ++layer)
      for (std::int32_t row = 0; row < kRowsPerLayer; ++row)
        for (std::int32_t col = 0; col < kCols; ++col) {
          t.ReadLayerElem(layer, row, col);
          if (col % 4 == 3) {
            t.item.type = gr_dta::ctText;
            gr_dta::SetItemText(t.item, "polozka");
          } else {
            t.item.type = gr_dta::ctNumber;
            gr_dta::SetItemReal(t.item, row * 0.5 + col);
          }
          t.PutElem();
        }
    Save();
    const rtbase::HFILE f = rtbase::FileOpenRead(std::uint32_t(table.size()), table.c_str(), 0);
    image.resize(rtbase::FileSize(f));
    rtbase::FileRead(f, std::uint32_t(image.size()) - 1, image.data(), std::uint32_t(image.size()));
    rtbase::FileClose(f);
  }
  ~TFiles() {
    view.Done();
    std::filesystem::remove_all(dir);
  }
  void Save() {
    const rtbase::HFILE f = rtbase::FileCreate(std::uint32_t(table.size()), table.c_str(), 0);
    sw_dlg::CBFileStream s;
    s.Init(f);
    qkbench::Keep(view.SaveData(&s));
    s.Flush();
    s.Done();
    rtbase::FileClose(f);
  }
};

TFiles& Files() {
  static TFiles files;
  return files;
}

void SaveOurs() { Files().Save(); }

void WritePlain() {
  TFiles& f = Files();
  const rtbase::HFILE h = rtbase::FileCreate(std::uint32_t(f.plain.size()), f.plain.c_str(), 0);
  for (std::size_t at = 0; at < f.image.size(); at += kPiece) {
    const std::uint32_t n = std::uint32_t(std::min<std::size_t>(kPiece, f.image.size() - at));
    rtbase::FileWrite(h, n - 1, f.image.data() + at, n);
  }
  rtbase::FileClose(h);
}

// Opened into one view, cleared before each round.
dv_grid::CTableView& Reader() {
  static dv_grid::CTableView* v = [] {
    auto* r = new dv_grid::CTableView;
    r->Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    return r;
  }();
  return *v;
}

void OpenOurs() {
  TFiles& f = Files();
  dv_grid::CTableView& v = Reader();
  v.Clear();
  const rtbase::HFILE h = rtbase::FileOpenRead(std::uint32_t(f.table.size()), f.table.c_str(), 0);
  {
    sw_dlg::CBFileStream s;
    s.Init(h);
    s.SetStatus(sw_dlg::kStatusReadOnly);
    char text[81] = {};
    qkbench::Keep(v.OpenData(&s, 80, text));
    s.Done();
  }
  rtbase::FileClose(h);
}

void ReadPlain() {
  TFiles& f = Files();
  std::vector<std::uint8_t> buffer(kPiece);
  const rtbase::HFILE h = rtbase::FileOpenRead(std::uint32_t(f.table.size()), f.table.c_str(), 0);
  std::uint64_t sum = 0;
  for (;;) {
    const std::uint32_t n = rtbase::FileRead(h, kPiece - 1, buffer.data(), kPiece);
    if (n == 0) break;
    sum += buffer[n - 1];
  }
  rtbase::FileClose(h);
  qkbench::Keep(sum);
}

QK_RATIO("tbw_save_vs_buffered_write", SaveOurs, WritePlain);
QK_RATIO("tbw_open_vs_buffered_read", OpenOurs, ReadPlain);

}  // namespace dv_grid_file_bench
