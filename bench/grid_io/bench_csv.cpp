// The CSV export against a plain buffered write of the same bytes: a table
// of 8192 rows by 32 number cells is written as CSV (each cell formatted by
// its number format, the separators and line ends added, the file written)
// against writing the finished file's bytes through a buffered C stream
// with a 32,768-byte buffer. And the CSV import of 50,000 rows of texts in
// code page 852 into a table on the screen, converted ("Latin 2" chosen
// in the code page box) against the same import without the conversion
// ("Bez konverze"): the program runs on an X display of its own
// (Xvfb), so that what the conversion asks of the display (the busy
// pointer) costs what it costs a person's program; without Xvfb the import
// is not measured.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QTimer>

#include "desktop.h"
#include "dv_grid/tableview.h"
#include "grid_io/grid_io.h"
#include "ratio.h"
#include "rtbase/file.h"
#include "views/vdata.h"
#include "views/vkeys.h"
#include "views/vtest.h"
#include "views/view.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "scene.h"

namespace grid_io_csv_bench {

constexpr std::int32_t kRows = 8192;
constexpr std::int32_t kCols = 32;
constexpr std::uint32_t kPiece = 32768;

// The program's folder, its home.
std::filesystem::path Folder() {
  return std::filesystem::temp_directory_path() / ("qk_bench_csv_" + std::to_string(::getpid()));
}

// The program's X display, or why it has none.
desktop::CDisplay& Display() {
  static desktop::CDisplay display;
  return display;
}
std::string noDisplay;

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them): the
// framework on the program's own display where Xvfb is there, else
// headless.
const int benchCsvSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HOME", Folder().c_str(), 1);
  std::filesystem::create_directories(Folder() / "x");
  if (Display().Start(1024, 768, false, Folder() / "x")) {
    ::setenv("DISPLAY", Display().Name().c_str(), 1);
    ::unsetenv("QK_HEADLESS");
    ::unsetenv("QT_QPA_PLATFORM");
  } else {
    noDisplay = Display().Error;
    ::setenv("QK_HEADLESS", "1", 1);
  }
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

constexpr int kImportRows = 50000;
// "Žluťoučký" in code page 852: the first text of each row.
constexpr char kFirstText[] = "\xA6lu\x9Co\x9Fou\x9Fk\xEC";
// The code page box's title, "Konverze kódu" in code page 1250.
constexpr char kCodePageTitle[] = "Konverze k\xF3" "du";
// How often the code page box is looked for while an import runs.
constexpr int kAnswerPollMs = 2;

// A CSV of texts in code page 852 and a table in its window on the screen
// (as the editor shows it) that imports it, answering the code page box
// that the import opens.
struct TImport {
  std::string csv = (Folder() / "latin2.csv").string();
  view::CBackground background;
  dv_grid::CTableView* view = new dv_grid::CTableView;
  vwin::CWindow* window = nullptr;
  TImport() {
    Files();  // the framework started
    std::string text;
    // "Žluťoučký;kůň;úpěl;ďábelské;ódy;" in code page 852, and a number.
    const std::string row = std::string(kFirstText) + ";k\x85\xE5;\xA3p\xD8l;\xD4\xA0" "belsk\xE9;\xA2" "dy;";
    for (int r = 0; r < kImportRows; ++r) text += row + std::to_string(r) + "\r\n";
    std::FILE* out = std::fopen(csv.c_str(), "wb");
    if (out != nullptr) {
      qkbench::Keep(std::fwrite(text.data(), 1, text.size(), out));
      std::fclose(out);
    }
    view->Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    // The window owns the table.
    window = vdata::GetDataWindow(view, vdata::TRect{40, 40, 600, 400});
    if (window == nullptr) return;
    background.Register(window);
    window->Show();
    view::ProcessPending();
  }
  ~TImport() {
    if (window == nullptr) {
      view->Done();
      delete view;
      return;
    }
    window->Done();
    delete window;
  }
  // The code page box while it is open.
  static vwin::CWindow* CodePageBox() {
    for (view::CView* c : view::PBackground->Children())
      if (auto* w = dynamic_cast<vwin::CWindow*>(c); w != nullptr && w->WinTitle() == kCodePageTitle) return w;
    return nullptr;
  }
  // The import, the box answered by Alt+L ("Latin 2") and Enter, or by
  // Alt+B ("Bez konverze").
  void Run(bool convert) {
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [convert] {
      vwin::CWindow* box = CodePageBox();
      if (box == nullptr) return;
      if (convert) {
        vtest::KeyPress(box, 'L', 0, vcore::kcAlt);
        vtest::KeyPress(box, vcore::VK_RETURN, '\r');
      } else {
        vtest::KeyPress(box, 'B', 0, vcore::kcAlt);
      }
    });
    answer.start(kAnswerPollMs);
    char msg[81] = {};
    if (window == nullptr) return qkbench::CannotMeasure("the table's window could not be made");
    const std::uint32_t r = grid_io::ImportDelimited(std::uint32_t(csv.size()) - 1, csv.c_str(), view, ';', 80, msg);
    // The rows past the table's last are left out (kIncomplete), as a
    // person's import of the file leaves them.
    if (r != grid_io::kDone && r != grid_io::kIncomplete) qkbench::CannotMeasure("the import failed: " + std::string(msg));
    // The first text as the answer gives it: converted, or its bytes of
    // code page 852 as they are.
    sw_dta::CDataTable& t = *view->PDTA;
    const std::string first = t.ReadLayerElem(1, 0, 0) && gr_dta::IsString(t.item.type) ? gr_dta::ItemText(t.item) : "";
    if ((first == kFirstText) == convert)
      qkbench::CannotMeasure(convert ? "the import did not convert" : "the import converted");
  }
};

void ImportConverted() {
  if (!noDisplay.empty()) return qkbench::CannotMeasure("no X display for the import: " + noDisplay);
  qkbench::SharedScene<TImport>().Run(true);
}
void ImportUnconverted() {
  if (!noDisplay.empty()) return qkbench::CannotMeasure("no X display for the import: " + noDisplay);
  qkbench::SharedScene<TImport>().Run(false);
}

QK_RATIO("csv_import_converted_vs_unconverted", ImportConverted, ImportUnconverted);

}  // namespace grid_io_csv_bench
