// The table view: made through the DataView registry from a run directory
// of its own (with and without the format plug-in), the clamping of its
// size, the read-only rules, the find history in the registry, the window
// title and modified mark, and the host operations of the procedure
// language on the real data table and through a compiled macro.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dv_grid/tableview.h"
#include "qk/cp1250.h"
#include "utilkit/regscan.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vini.h"
#include "views/view.h"
#include "w32/registry.h"

namespace {

namespace fs = std::filesystem;
using dv_grid::CTableView;

constexpr vdata::TRect kRect{10, 10, 600, 280};

void StartSuite() {
  static const bool started = [] {
    const fs::path home = fs::path(::testing::TempDir()) / ("qk_dv_grid_view_" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    const bool ok = view::Init_();
    dv_grid::Init_();
    return ok;
  }();
  ASSERT_TRUE(started);
  vcore::IniBase.DeleteKey("qk_setup", "dv_read_only");
}

// A run directory holding links to the library and, when asked, the test
// format plug-in; the run path points at it while it lives.
struct TRunDir {
  fs::path dir;
  std::string oldRunPath = vcore::RunPath();
  explicit TRunDir(bool withPlugin) {
    dir = fs::path(::testing::TempDir()) / ("qk_dv_grid_run_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_symlink(fs::path(QK_RUN_DIR) / "dv_grid.so", dir / "dv_grid.so");
    if (withPlugin) fs::create_symlink(fs::path(QK_GRID_IO_TEST_DIR) / "grid_io.so", dir / "grid_io.so");
    vcore::SetRunPath(dir.string() + "/");
  }
  ~TRunDir() {
    vcore::SetRunPath(oldRunPath);
    fs::remove_all(dir);
  }
};

std::vector<std::string> Formats(const vlist::CBList& list) {
  std::vector<std::string> out;
  for (vlist::CBListElem* p = list.first; p != nullptr; p = p->next) {
    const auto* e = static_cast<const dv_grid::CFormatElem*>(p);
    out.push_back(std::string(e->id) + " " + e->description);
  }
  return out;
}

// A number in cell B3 of layer 1, stored through the host operation.
void NumberIn(dv_grid::CTableView& view) {
  sw_expr::TValue v;
  v.type = 9;
  v.real = 7;
  ASSERT_TRUE(view.PutValue(1, 2, 1, v));
  ASSERT_FALSE(view.DataEmpty());
}

std::string Id(const vdata::TStr3_& id) { return std::string(id.data(), strnlen(id.data(), id.size())); }

class TableView : public ::testing::Test {
 protected:
  void SetUp() override { StartSuite(); }
  void TearDown() override { vcore::IniBase.DeleteKey("qk_setup", "dv_read_only"); }
};

TEST_F(TableView, RegistryListsTheTableAndMakesANewDocument) {
  for (const bool withPlugin : {true, false}) {
    SCOPED_TRACE(withPlugin ? "with grid_io" : "without grid_io");
    TRunDir run(withPlugin);
    vdata::CDataViewBase registry;
    ASSERT_EQ(registry.Scan(run.dir.string()), 1u);
    const vdata::CDVListElem* elem = registry.Find(vdata::MakeId(".TBL"));
    ASSERT_NE(elem, nullptr);
    std::vector<std::string> open;
    for (const vdata::TStr3_& id : elem->OpenIds) open.push_back(Id(id));
    EXPECT_EQ(open, (std::vector<std::string>{".TBW", ".TBL", ".WK1"}));
    EXPECT_EQ(Id(elem->PrependId), ".GRA");
    EXPECT_EQ(elem->Name, "Sheetwright");
    char name[80] = {};
    vgr::TIcon icon = nullptr;
    dv_grid::GetDataViewInfo(4, name, icon);
    EXPECT_STREQ(name, "Shee");

    vdata::CDataView* made = registry.InitDataView(".TBL");
    auto* view = dynamic_cast<CTableView*>(made);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->LayerList.GetLastIndex(), 3);
    EXPECT_EQ(view->ActualLayer, 1);
    EXPECT_EQ(view->ColSize.GetSize(0), 56);
    EXPECT_EQ(view->RowSize.GetSize(8191), 17);
    EXPECT_EQ(view->HGrid.color, 0xBFBFBFu);
    EXPECT_EQ(view->VGrid.color, 0xBFBFBFu);
    EXPECT_TRUE(view->HGrid.shown && view->VGrid.shown);
    EXPECT_EQ(view->PaintStatus, 63u);
    EXPECT_EQ(view->WinTitle, "Sheetwright");
    EXPECT_EQ(view->Rect.w, 600);
    std::vector<std::string> formats{".TBW Tabulka Sheetwright"};
    if (withPlugin) formats.push_back(".CSV Text CSV");
    EXPECT_EQ(Formats(view->OpenIds), formats);
    EXPECT_EQ(Formats(view->SaveIds), formats);
    // The friend views go first when the window closes.
    view->DoneFriendViews();
    vdata::DoneDataView(made);
    EXPECT_EQ(made, nullptr);
    registry.Done();
  }
}

TEST_F(TableView, ScansOfTheIdsEndWithTheNilId) {
  char id[32] = {};
  std::vector<std::string> seen;
  do {
    dv_grid::ScanOpenId(31, id);
    seen.push_back(std::string(id, strnlen(id, 4)));
  } while (id[0] != '\0' && seen.size() < 8);
  EXPECT_EQ(seen, (std::vector<std::string>{".TBW", ".TBL", ".WK1", ""}));
  std::memcpy(id, ".XYZ", 4);
  dv_grid::ScanOpenId(31, id);
  EXPECT_EQ(std::string(id, strnlen(id, 4)), "");
  vdata::TStr3_ prepend = vdata::NilId;
  dv_grid::ScanPrependId(prepend);
  EXPECT_EQ(Id(prepend), ".GRA");
  dv_grid::ScanPrependId(prepend);
  EXPECT_EQ(prepend, vdata::NilId);
  EXPECT_EQ(dv_grid::Version(), 1024u);
}

TEST_F(TableView, InitClampsRowsAndColumns) {
  struct TCase {
    std::int32_t rows, cols, wantRows, wantCols;
  };
  for (const TCase& c : {TCase{0x7FFFFFFF, -1, 8192, 256}, TCase{10000, 300, 8192, 256}, TCase{100, 20, 100, 20},
                         TCase{0, 0, 1, 1}, TCase{-5, -7, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    CTableView view;
    view.Init(c.rows, c.cols, kRect);
    EXPECT_EQ(view.Rows, c.wantRows);
    EXPECT_EQ(view.Cols, c.wantCols);
    EXPECT_EQ(view.LogDim, (vdata::TLogCoord{c.wantCols, c.wantRows}));
    view.Done();
  }
}

TEST_F(TableView, ReadOnlySettingAndLockedLayerKeepTheViewNotEditable) {
  ASSERT_TRUE(vcore::IniBase.WriteBool("qk_setup", "dv_read_only", true));
  {
    CTableView view;
    view.Init(100, 20, kRect);
    EXPECT_FALSE(view.Editable);
    view.SetEditable(true);
    EXPECT_FALSE(view.Editable);
    view.Clear();
    EXPECT_FALSE(view.Editable);
    // Read-only by settings: a change leaves the document saved.
    view.PaintModified(true);
    EXPECT_TRUE(view.Saved);
    view.Done();
  }
  vcore::IniBase.DeleteKey("qk_setup", "dv_read_only");
  CTableView view;
  view.Init(100, 20, kRect);
  view.SetEditable(true);
  EXPECT_TRUE(view.Editable);
  // The write lock of layer 1 is the first byte of its lock record.
  view.PDocRec[dv_grid::kDocRecLocks] = 1;
  view.SetEditable(true);
  EXPECT_FALSE(view.Editable);
  view.ActualLayer = 2;
  view.SetEditable(true);
  EXPECT_TRUE(view.Editable);
  view.Done();
}

TEST_F(TableView, FindHistoryKeepsSixteenTextsAcrossViews) {
  {
    CTableView view;
    view.Init(10, 10, kRect);
    for (int i = 0; i < 17; ++i) {
      auto* e = utilkit::StorageNew<dv_grid::CTextElem>();
      std::snprintf(e->text, sizeof e->text, "find %d", i);
      view.FindList.Append(e);
    }
    auto* r = utilkit::StorageNew<dv_grid::CTextElem>();
    std::strcpy(r->text, "replace");
    view.ReplaceList.Append(r);
    view.Done();
  }
  const std::string path = vcore::GetRegistryIniPath() + "\\Sheetwright";
  vscan::CRegScannerA scanner;
  ASSERT_TRUE(scanner.Init(0, nullptr, qk::DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
  ASSERT_TRUE(scanner.SetSection(8, "Find Text"));
  char text[260] = {};
  EXPECT_TRUE(scanner.GetKeyStr(0, "F", 259, text));
  EXPECT_STREQ(text, "find 15");
  EXPECT_FALSE(scanner.GetKeyStr(1, "10", 259, text));
  EXPECT_FALSE(scanner.GetKeyStr(0, "G", 259, text));
  scanner.Done();

  CTableView view;
  view.Init(10, 10, kRect);
  std::vector<std::string> read;
  for (vlist::CBListElem* p = view.FindList.first; p != nullptr; p = p->next)
    read.push_back(static_cast<dv_grid::CTextElem*>(p)->text);
  ASSERT_EQ(read.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(read[std::size_t(i)], "find " + std::to_string(i));
  ASSERT_NE(view.ReplaceList.first, nullptr);
  EXPECT_STREQ(static_cast<dv_grid::CTextElem*>(view.ReplaceList.first)->text, "replace");
  view.Done();
}

TEST_F(TableView, TitleShowsNameMarkLayerAndReadOnlyInOrder) {
  CTableView view;
  view.Init(100, 20, kRect);
  view.PaintModified(true);
  view.CreateTitle();
  EXPECT_EQ(view.WinTitle, "Sheetwright");
  std::strcpy(view.FileName, "/data/tabulky/Mereni.tbw");
  view.LayerList.SetName(1, 31, "Leden");
  view.Options |= dv_grid::opReadOnlyFile;
  view.CreateTitle();
  EXPECT_EQ(view.WinTitle, std::string("Sheetwright - Mereni.tbw* [ Leden ]") + dv_grid_::_FileReadOnlyT);
  EXPECT_STREQ(view.Info.fileName, "Mereni.tbw");
  view.Table3D = 0;
  view.Saved = true;
  view.Options &= ~dv_grid::opReadOnlyFile;
  view.CreateTitle();
  EXPECT_EQ(view.WinTitle, "Sheetwright - Mereni.tbw");
  view.SetEmbedded(true);
  view.InitBarView(1234);
  EXPECT_EQ(view.Info.barTotal, 1234u);
  view.Done();
}

TEST_F(TableView, HostOperationsCheckBoundsAndStoreValues) {
  CTableView view;
  view.Init(100, 20, kRect);
  EXPECT_EQ(view.GetIdOfName(5, "Print"), -1);
  EXPECT_FALSE(view.Invoke(0, nullptr, nullptr, 0, 0, nullptr));

  sw_expr::TValue number;
  number.type = 9;
  number.real = 2.5;
  EXPECT_FALSE(view.PutValue(65, 0, 0, number));
  EXPECT_FALSE(view.PutValue(1, 8192, 0, number));
  EXPECT_FALSE(view.PutValue(1, 0, 256, number));
  ASSERT_TRUE(view.PutValue(1, 2, 3, number));
  ASSERT_TRUE(view.PDTA->ReadLayerElem(1, 2, 3));
  EXPECT_EQ(view.PDTA->item.type & 0xFF, 2);
  EXPECT_EQ(gr_dta::ItemReal(view.PDTA->item), 2.5);

  // Texts: 255 characters are kept whole, a longer text keeps its first 255.
  for (const std::size_t length : {std::size_t(255), std::size_t(300)}) {
    std::string long_text(length, 'x');
    long_text[0] = 'a';
    std::vector<char> block(long_text.begin(), long_text.end());
    block.push_back('\0');
    sw_expr::TValue text;
    text.type = 10;
    text.str = block.data();
    ASSERT_TRUE(view.PutValue(1, 4, 0, text));
    ASSERT_TRUE(view.PDTA->ReadLayerElem(1, 4, 0));
    EXPECT_EQ(view.PDTA->item.type & 0xFF, 3);
    EXPECT_EQ(view.PDTA->item.value[0], 255);
    EXPECT_EQ(view.PDTA->item.value[1], 'a');
    EXPECT_EQ(view.PDTA->item.value[255], 'x');
  }
  // Kinds without a cell form empty the cell.
  for (const std::uint32_t kind : {1u, 11u}) {
    ASSERT_TRUE(view.PutValue(1, 2, 3, number));
    sw_expr::TValue other;
    other.type = kind;
    view.PutValue(1, 2, 3, other);
    EXPECT_FALSE(view.PDTA->ReadLayerElem(1, 2, 3) && (view.PDTA->item.type & 0xFF) != 0) << kind;
  }

  char msg[80] = {};
  EXPECT_TRUE(view.CellExist(1, 8191, 255, 79, msg));
  EXPECT_STREQ(msg, "");
  struct TCase {
    std::uint32_t layer, row, col;
    const char* text;
  };
  for (const TCase& c : {TCase{4, 8192, 300, dv_grid_::_BadLayer}, TCase{1, 8192, 300, dv_grid_::_BadRow},
                         TCase{1, 0, 300, dv_grid_::_BadCol}}) {
    EXPECT_FALSE(view.CellExist(c.layer, c.row, c.col, 79, msg));
    EXPECT_STREQ(msg, c.text);
  }
  EXPECT_FALSE(view.CellExist(4, 0, 0, 4, msg));
  EXPECT_EQ(std::strlen(msg), 4u);
  view.Done();
}

}  // namespace

namespace {

// A subclass that keeps what reaches its hooks, as the table instrument's
// view class overrides them.
class CRecordingView : public dv_grid::CTableView {
 public:
  void SendEvent(std::uint32_t code) override { sent.push_back(code); }
  std::vector<std::uint32_t> sent;
};

vcore::TEvent Event(std::uint32_t kind, std::uint32_t code, void* data = nullptr) {
  vcore::TEvent e;
  e.Kind = kind;
  e.Code = code;
  e.Data = data;
  return e;
}

TEST_F(TableView, EventsReachTheirHandlersInOrder) {
  CRecordingView view;
  view.Init(100, 20, kRect);
  for (const std::uint32_t kind : {dv_grid::evCommand, dv_grid::evBroadcast}) {
    for (const std::uint32_t code : {dv_grid::kEvCell, dv_grid::kEvDataChanged}) {
      vcore::TEvent e = Event(kind, code);
      view.ReceiveEvent(&e);
      EXPECT_EQ(e.Kind, 0u);
    }
  }
  EXPECT_EQ(view.sent, (std::vector<std::uint32_t>{4000, 4001, 4000, 4001}));
  // OnCell reports a changed cell after the cursor's notification.
  view.sent.clear();
  NumberIn(view);
  ASSERT_TRUE(view.PDTA->ReadLayerElem(1, 2, 1));
  view.OnCell();
  gr_dta::SetItemReal(view.PDTA->item, 3);
  view.OnCell();
  EXPECT_EQ(view.sent, (std::vector<std::uint32_t>{4000, 4000, 4001}));

  // Another view's modification marks this one; its own report does not.
  std::strcpy(view.FileName, "tabulka.tbw");
  vcore::TEvent own = Event(dv_grid::evNotify, 580, &view);
  view.ReceiveEvent(&own);
  EXPECT_TRUE(view.Saved);
  CTableView other;
  vcore::TEvent foreign = Event(dv_grid::evNotify, 580, &other);
  view.ReceiveEvent(&foreign);
  EXPECT_FALSE(view.Saved);
  EXPECT_EQ(foreign.Kind, 0u);
  view.CreateTitle();
  EXPECT_EQ(view.WinTitle, "Sheetwright - tabulka.tbw* [ List1 ]");

  // A drop on a view that is not editable is stopped before the framework.
  view.SetEditable(false);
  vcore::TEvent drop = Event(dv_grid::evDrop, 0);
  view.ReceiveEvent(&drop);
  EXPECT_EQ(drop.Kind, 0u);
  // Not editable: 2075 goes to the framework, which leaves the data alone.
  NumberIn(view);
  setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  vcore::TEvent clear = Event(dv_grid::evCommand, dv_grid::cmClearAllLayers);
  view.ReceiveEvent(&clear);
  EXPECT_FALSE(view.DataEmpty());
  unsetenv("QK_MSGBOX_ANSWERS");
  view.Done();
}

TEST_F(TableView, ClearAllLayersAsksFirstAndKeepsTheLayerNames) {
  CTableView view;
  view.Init(100, 20, kRect);
  view.LayerList.SetName(2, 31, "Unor");
  NumberIn(view);
  for (const char* answer : {"no", "yes"}) {
    SCOPED_TRACE(answer);
    setenv("QK_MSGBOX_ANSWERS", answer, 1);
    vcore::TEvent e = Event(dv_grid::evCommand, dv_grid::cmClearAllLayers);
    view.ReceiveEvent(&e);
    EXPECT_EQ(e.Kind, 0u);
    EXPECT_EQ(view.DataEmpty(), std::string(answer) == "yes");
  }
  unsetenv("QK_MSGBOX_ANSWERS");
  EXPECT_EQ(view.LayerList.GetLastIndex(), 3);
  char name[40] = {};
  view.LayerList.GetUsrName(2, 39, name);
  EXPECT_STREQ(name, "Unor");
  view.Done();
}

}  // namespace

namespace {

// A table view whose procedure names resolve (as a subclass may make them),
// with the table view's own Invoke behind them.
class CNamedMethodsView : public dv_grid::CTableView {
 public:
  static constexpr std::int32_t kBeep = 1;
  std::int32_t ExistMethod(std::uint32_t high, const char* name) override {
    return std::string(name, strnlen(name, high + 1)) == "Beep" ? kBeep : -1;
  }
  bool GetNameOfId(std::int32_t id, std::uint32_t high, char* name) override {
    if (id != kBeep) return false;
    std::snprintf(name, high + 1, "Beep");
    return true;
  }
  std::int32_t GetIdOfName(std::uint32_t high, const char* sig) override {
    return sw_comp::Match(63, "Beep__", high, sig) ? kBeep : dv_grid::CTableView::GetIdOfName(high, sig);
  }
};

TEST_F(TableView, AMacroCallingTheHostFailsWithTheCallMessage) {
  CNamedMethodsView view;
  view.Init(10, 10, kRect);
  EXPECT_EQ(view.CTableView::GetIdOfName(7, "Beep__"), -1);
  auto* program = new sw_comp::CProgram;
  program->Init(view.compiler, &view.Expression, &view, nullptr);
  view.program = program;
  const std::string text = "begin\n  Beep()\nend";
  view.Expression.reader.SetText(text.c_str(), std::uint32_t(text.size()));
  char msg[256] = {}, second[256] = {};
  ASSERT_TRUE(program->DoCompile(255, msg, 255, second)) << msg;
  EXPECT_FALSE(program->DoRun(255, msg, 0));
  EXPECT_STREQ(msg, "Chyba při volání procedury"_cz);
  view.Done();
}

}  // namespace
