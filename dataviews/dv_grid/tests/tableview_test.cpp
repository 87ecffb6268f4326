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
  // The static makes the start run once per process; a failed start is then reported by each
  // TableView test through the ASSERT. QK_HOME has to be set before view::Init_ runs, and the
  // process number keeps parallel runs out of each other's registry.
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
  // Taken by the member initialiser before the constructor body changes the path, so the
  // destructor can put it back.
  std::string oldRunPath = vcore::RunPath();
  explicit TRunDir(bool withPlugin) {
    dir = fs::path(::testing::TempDir()) / ("qk_dv_grid_run_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_symlink(fs::path(QK_RUN_DIR) / "dv_grid.so", dir / "dv_grid.so");
    if (withPlugin) fs::create_symlink(fs::path(QK_GRID_IO_TEST_DIR) / "grid_io.so", dir / "grid_io.so");
    // The path ends in a slash because file names are appended to it as plain text, as in
    // RunPath() + "grid_io.dll".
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
  // Type 9 is a number held in real. PutValue takes the layer, then row and column counted from 0,
  // so 2 and 1 are B3. A failing ASSERT leaves this helper only, not the test that calls it.
  sw_expr::TValue v;
  v.type = 9;
  v.real = 7;
  ASSERT_TRUE(view.PutValue(1, 2, 1, v));
  ASSERT_FALSE(view.DataEmpty());
}

// count texts "<stem> 0", "<stem> 1" ... appended to a list of the view.
void AppendTexts(vlist::CBList& list, const char* stem, int count) {
  for (int i = 0; i < count; ++i) {
    auto* e = utilkit::StorageNew<dv_grid::CTextElem>();
    std::snprintf(e->text, sizeof e->text, "%s %d", stem, i);
    list.Append(e);
  }
}

// An id may fill its array without a closing zero, so the length is bounded by the array's size.
std::string Id(const vdata::TStr3_& id) { return std::string(id.data(), strnlen(id.data(), id.size())); }

class TableView : public ::testing::Test {
 protected:
  void SetUp() override { StartSuite(); }
  void TearDown() override { vcore::IniBase.DeleteKey("qk_setup", "dv_read_only"); }
};

TEST_F(TableView, RegistryListsTheTableAndMakesANewDocument) {
  for (const bool withPlugin : {true, false}) {
    SCOPED_TRACE(withPlugin ? "with grid_io" : "without grid_io");
    // run is declared before registry, so the directory and run path outlast the registry. Both
    // are made afresh in each pass, since the format lists depend on whether grid_io lies beside
    // the library.
    TRunDir run(withPlugin);
    vdata::CDataViewBase registry;
    // The count is 1 in both passes: the plug-in in the same directory is not taken for a
    // DataView.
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
    // The 4 is the highest index the text may use, so four letters and the closing zero fit and
    // the name is cut to "Shee".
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
    // DoneDataView sets the pointer passed to it to null; view still holds the old address and
    // must not be used from here on.
    vdata::DoneDataView(made);
    EXPECT_EQ(made, nullptr);
    registry.Done();
  }
}

TEST_F(TableView, ScansOfTheIdsEndWithTheNilId) {
  // An empty id starts the scan, and each call replaces the id by its successor. After the last
  // one comes the empty id again, which ends the loop; the cap of 8 stops a scan that would not
  // end.
  char id[32] = {};
  std::vector<std::string> seen;
  do {
    dv_grid::ScanOpenId(31, id);
    seen.push_back(std::string(id, strnlen(id, 4)));
  } while (id[0] != '\0' && seen.size() < 8);
  EXPECT_EQ(seen, (std::vector<std::string>{".TBW", ".TBL", ".WK1", ""}));
  // An id that is not in the list has no successor and gives the empty id as well.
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
  // In the first case -1 columns gives the full 256, while -7 in the last is raised to 1, so
  // negative numbers are not all treated alike. The limits are 8192 rows and 256 columns above,
  // and 1 of each below.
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

TEST_F(TableView, AViewFillsTheScriptListAndItsEndEmptiesIt) {
  // CharSetList is global and may hold scripts from an earlier test; emptied first, it can be
  // filled below only by this view's Init.
  gr_dta::CharSetList.DisposeList();
  CTableView view;
  view.Init(100, 20, kRect);
  // The scripts of the installed fonts.
  EXPECT_NE(gr_dta::CharSetList.first, nullptr);
  view.Done();
  EXPECT_EQ(gr_dta::CharSetList.first, nullptr);
}

TEST_F(TableView, ReadOnlySettingAndLockedLayerKeepTheViewNotEditable) {
  // The setting is written before the view is made; after that neither SetEditable(true) nor Clear
  // may lift it.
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
  // The lock is looked up when SetEditable runs, for the layer current at that moment: the call is
  // refused on layer 1, and after the change to layer 2 the same call succeeds.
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
    // Seventeen texts, "find 0" to "find 16", are one more than is kept; Done stores the first
    // sixteen and drops the last.
    AppendTexts(view.FindList, "find", 17);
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
  // Key names are hexadecimal numbers from 0: "F" holds text 15, "10" would be the seventeenth and
  // is absent, and "G" is no such number. The lengths passed are highest indexes, so the two
  // characters of "10" go with 1.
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
  // The view is marked as modified before it has a file name: the title then shows neither a name
  // nor the star.
  view.PaintModified(true);
  view.CreateTitle();
  EXPECT_EQ(view.WinTitle, "Sheetwright");
  std::strcpy(view.FileName, "/data/tabulky/Mereni.tbw");
  view.LayerList.SetName(1, 31, "Leden");
  view.Options |= dv_grid::opReadOnlyFile;
  view.CreateTitle();
  EXPECT_EQ(view.WinTitle, std::string("Sheetwright - Mereni.tbw* [ Leden ]") + dv_grid_::_FileReadOnlyT);
  EXPECT_STREQ(view.Info.fileName, "Mereni.tbw");
  // Each of these three settings takes its own part out of the title: Table3D the layer, Saved the
  // star, the option the read-only text. The title changes when CreateTitle builds it again.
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
  // The plain table view knows no procedure of this name: the lookup gives -1, and Invoke fails.
  EXPECT_EQ(view.GetIdOfName(5, "Print"), -1);
  EXPECT_FALSE(view.Invoke(0, nullptr, nullptr, 0, 0, nullptr));

  sw_expr::TValue number;
  number.type = 9;
  number.real = 2.5;
  EXPECT_FALSE(view.PutValue(65, 0, 0, number));
  // Layer 0 passes the bounds; the data table takes it as its current layer.
  ASSERT_TRUE(view.PutValue(0, 5, 5, number));
  ASSERT_TRUE(view.PDTA->ReadLayerElem(1, 5, 5));
  EXPECT_EQ(gr_dta::ItemReal(view.PDTA->item), 2.5);
  EXPECT_FALSE(view.PutValue(1, 8192, 0, number));
  EXPECT_FALSE(view.PutValue(1, 0, 256, number));
  ASSERT_TRUE(view.PutValue(1, 2, 3, number));
  ASSERT_TRUE(view.PDTA->ReadLayerElem(1, 2, 3));
  EXPECT_EQ(view.PDTA->item.type & 0xFF, 2);
  EXPECT_EQ(gr_dta::ItemReal(view.PDTA->item), 2.5);

  // Texts: 255 characters are kept whole, a longer text keeps its first 255.
  for (const std::size_t length : {std::size_t(255), std::size_t(300)}) {
    // The first letter differs from the rest, so a text stored one place off is noticed. In the
    // item value[0] is the length and the letters start at value[1]; a one-byte length is why 255
    // is the longest text.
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
    // The cell gets a number first, so that its emptiness afterwards is the work of the second
    // PutValue, whatever that call returns.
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
  // The order is layer, row, column, and the first failure chooses the message: the first case is
  // wrong in all three and reports the layer. The table has three layers, so 4 does not exist.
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
  // A handled event comes back with Kind 0. Both kinds lead to SendEvent, so the two codes appear
  // twice in the list.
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
  // Only the item in memory changes, without PutElem. The first OnCell found no change and sent
  // 4000 alone; the next sends 4000 and then 4001.
  gr_dta::SetItemReal(view.PDTA->item, 3);
  view.OnCell();
  EXPECT_EQ(view.sent, (std::vector<std::uint32_t>{4000, 4000, 4001}));

  // Another view's modification marks this one; its own report does not.
  std::strcpy(view.FileName, "tabulka.tbw");
  vcore::TEvent own = Event(dv_grid::evNotify, 580, &view);
  view.ReceiveEvent(&own);
  EXPECT_TRUE(view.Saved);
  // The event's data names the sender. This second view is not initialised: only its address
  // matters, as one that differs from the receiver's.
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
  // The prepared "yes" would confirm the clearing if the question came up, so the data can survive
  // only because the command is not carried out.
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
  // "no" comes first because the data must still be there for "yes". The event is consumed in both
  // cases, and after the clearing the three layers and their names remain.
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
  // The name comes with its highest index, so at most high + 1 characters are read and no closing
  // zero is needed. An unknown name gives -1.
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
  // The qualified call goes past the override and shows that the base does not know the name; the
  // macro below can compile only through this subclass.
  EXPECT_EQ(view.CTableView::GetIdOfName(7, "Beep__"), -1);
  auto* program = new sw_comp::CProgram;
  program->Init(view.compiler, &view.Expression, &view, nullptr);
  view.program = program;
  const std::string text = "begin\n  Beep()\nend";
  // The source goes into the reader of the view's Expression, which the program was given in Init,
  // so it has to be set before DoCompile.
  view.Expression.reader.SetText(text.c_str(), std::uint32_t(text.size()));
  char msg[256] = {}, second[256] = {};
  ASSERT_TRUE(program->DoCompile(255, msg, 255, second)) << msg;
  // Compiling succeeds because the name resolves; the run then reaches the table view's own
  // Invoke, which fails, and that failure becomes the message.
  EXPECT_FALSE(program->DoRun(255, msg, 0));
  EXPECT_STREQ(msg, "Chyba při volání procedury"_cz);
  view.Done();
}

}  // namespace

#include <QImage>

#include <fstream>
#include <sstream>

#include "dv_grid/fonts.h"
#include "dv_grid/icons.h"
#include "grid_test.h"
#include "dv_grid/sets.h"
#include "dv_grid/undo.h"
#include "w32/clipboard.h"
#include "w32/module.h"

namespace {

// A table view that counts its repaints.
class CPaintCountingView : public dv_grid::CTableView {
 public:
  void Paint() override {
    ++paints;
    dv_grid::CTableView::Paint();
  }
  int paints = 0;
};

// One undoable action: the cell (row, 0) of layer 1 gets a number.
void EditValue(CTableView& view, std::int32_t row, double v) {
  sw_dta::CDataTable& t = *view.PDTA;
  // UndoStart opens the step for the one cell. AppendElem comes after the read and before the
  // change, while the item still has its old content; with the change made first, the old value
  // would be lost to the undo. UndoFinish closes the step.
  t.UndoStart(1, row, 0, row, 0, row, 0, sw_dta::ukValues, 0, &view.Expression);
  t.ReadLayerElem(1, row, 0);
  t.AppendElem(0, &view.Expression);
  t.item.type = gr_dta::ctNumber;
  gr_dta::SetItemReal(t.item, v);
  t.PutElem();
  t.UndoFinish();
}

// -1 stands for an empty cell, which is what the second undo has to bring back.
double Cell(CTableView& view, std::int32_t row) {
  return view.PDTA->ReadLayerElem(1, row, 0) ? gr_dta::ItemReal(view.PDTA->item) : -1;
}

TEST_F(TableView, UndoAndRedoFollowTheDataTablesLists) {
  CTableView view;
  view.Init(100, 20, kRect);
  vtool::CToolBox box;
  box.Init({0, 0, 200, 24});
  box.AddTool(nullptr, nullptr, dv_grid::cmUndo, "");
  box.AddTool(nullptr, nullptr, dv_grid::cmRedo, "");
  view::CMenuBar bar;
  bar.AddItem("Zpet", nullptr, -1, nullptr, nullptr, dv_grid::cmUndo);
  bar.AddItem("Obnovit", nullptr, -1, nullptr, nullptr, dv_grid::cmRedo);
  view.PToolBox = &box;
  view.PMenuBar = &bar;
  view.PDTA->UndoInit();
  auto state = [&] {
    EXPECT_EQ(box.IsEnabled(dv_grid::cmUndo), bar.IsEnabled(dv_grid::cmUndo));
    EXPECT_EQ(box.IsEnabled(dv_grid::cmRedo), bar.IsEnabled(dv_grid::cmRedo));
    return std::pair<bool, bool>{box.IsEnabled(dv_grid::cmUndo), box.IsEnabled(dv_grid::cmRedo)};
  };
  auto command = [&](std::uint32_t code) {
    vcore::TEvent e = Event(dv_grid::evCommand, code);
    view.ReceiveEvent(&e);
    EXPECT_EQ(e.Kind, 0u) << code;
  };
  // The data table reports each recorded step with 2128.
  EditValue(view, 0, 1);
  // Two steps on one cell take it from empty to 1 to 2. Two undos walk back to 1 and to empty, two
  // redos forward again; each button is disabled once its own direction has no step left.
  EditValue(view, 0, 2);
  EXPECT_EQ(state(), (std::pair<bool, bool>{true, false}));
  command(dv_grid::cmUndo);
  EXPECT_EQ(Cell(view, 0), 1);
  EXPECT_EQ(state(), (std::pair<bool, bool>{true, true}));
  command(dv_grid::cmUndo);
  EXPECT_EQ(Cell(view, 0), -1);
  EXPECT_EQ(state(), (std::pair<bool, bool>{false, true}));
  command(dv_grid::cmRedo);
  EXPECT_EQ(Cell(view, 0), 1);
  EXPECT_EQ(state(), (std::pair<bool, bool>{true, true}));
  command(dv_grid::cmRedo);
  EXPECT_EQ(Cell(view, 0), 2);
  EXPECT_EQ(state(), (std::pair<bool, bool>{true, false}));
  // 2128 alone sets both from the lists.
  box.Disable(dv_grid::cmUndo);
  box.Enable(dv_grid::cmRedo);
  command(dv_grid::cmUndoState);
  EXPECT_EQ(state(), (std::pair<bool, bool>{true, false}));
  view.DoneFriendWinViews();
  EXPECT_EQ(view.PToolBox, nullptr);
  EXPECT_EQ(view.PMenuBar, nullptr);
  view.Done();
}

TEST_F(TableView, RemovingUserPageBreaksRepaintsOnlyWhenOneWasSet) {
  CPaintCountingView view;
  view.Init(100, 20, kRect);
  vcore::TEvent none = Event(dv_grid::evCommand, dv_grid::cmClearUserBreaks);
  view.ReceiveEvent(&none);
  EXPECT_EQ(none.Kind, 0u);
  EXPECT_EQ(view.paints, 0);
  for (const bool onColumn : {true, false}) {
    sw_dlg::CElemSize& sizes = onColumn ? view.ColSize : view.RowSize;
    // Elements 7 and 8 get the user break, and element 3 the automatic one, bit 1. One command
    // removes both user breaks with a single repaint and leaves the count of bit 1 at 1.
    sizes.SetSeriesBit(7, 2, dv_grid::kUserBreakBit);
    // The automatic break stays.
    sizes.SetSeriesBit(3, 1, 1);
    const int before = view.paints;
    vcore::TEvent e = Event(dv_grid::evCommand, dv_grid::cmClearUserBreaks);
    view.ReceiveEvent(&e);
    EXPECT_EQ(view.paints, before + 1);
    EXPECT_EQ(sizes.OpInDist(0, sizes.Count(), dv_grid::kUserBreakBit), 0u);
    EXPECT_EQ(sizes.OpInDist(0, sizes.Count(), 1), 1u);
  }
  view.Done();
}

// The page-break commands of the menu at the cursor cell, the automatic
// breaks switched on and off (and computed again for an appended layer),
// and an area marked on request, its corners clamped to the table.
TEST_F(TableView, PageBreakCommandsAndAnAreaMarkedOnRequest) {
  CTableView view;
  view.Init(100, 20, kRect);
  view::CMenuBar bar;
  bar.AddItem("Automaticke", nullptr, -1, nullptr, nullptr, dv_grid::cmAutoBreaks);
  view.PMenuBar = &bar;
  auto command = [&](std::uint32_t code, std::uint32_t info = 0, void* data = nullptr) {
    vcore::TEvent e = Event(dv_grid::evCommand, code, data);
    e.Info = info;
    view.ReceiveEvent(&e);
    EXPECT_EQ(e.Kind, 0u) << code;
  };
  auto anyBit = [](const sw_dlg::CElemSize& s, std::uint32_t bit) { return s.OpInDist(0, s.Count(), bit) != 0; };
  view.ActualRow = 3;
  view.ActualCol = 2;
  command(dv_grid::cmSetPageBreak);
  // The break is kept on the element before the cursor's cell: with the cursor in row 3 and column
  // 2, on row 2 and column 1. Removal works from the same cursor position.
  EXPECT_TRUE(view.ColSize.InBS(1, sw_dlg::ebUserBreak));
  EXPECT_TRUE(view.RowSize.InBS(2, sw_dlg::ebUserBreak));
  command(dv_grid::cmRemovePageBreak);
  EXPECT_FALSE(anyBit(view.ColSize, sw_dlg::ebUserBreak));
  EXPECT_FALSE(anyBit(view.RowSize, sw_dlg::ebUserBreak));

  // Off in a new table; on gives the breaks of a hundred rows and the mark.
  ASSERT_EQ(view.PageBreaks & 1, 0u);
  EXPECT_FALSE(anyBit(view.RowSize, sw_dlg::ebAutoBreak));
  command(dv_grid::cmAutoBreaks);
  ASSERT_NE(view.PageBreaks & 1, 0u);
  EXPECT_TRUE(bar.IsChecked(dv_grid::cmAutoBreaks));
  EXPECT_TRUE(anyBit(view.RowSize, sw_dlg::ebAutoBreak));
  // The breaks are wiped by hand, so finding them after the command shows that they were computed
  // again for the layer in Info.
  view.RowSize.ClrSeriesBit(0, view.RowSize.Count(), sw_dlg::ebAutoBreak);
  command(dv_grid::cmLayerAppended, std::uint32_t(view.ActualLayer));
  EXPECT_TRUE(anyBit(view.RowSize, sw_dlg::ebAutoBreak));
  command(dv_grid::cmAutoBreaks);
  EXPECT_EQ(view.PageBreaks & 1, 0u);
  EXPECT_FALSE(bar.IsChecked(dv_grid::cmAutoBreaks));

  struct TCase {
    std::int32_t words[4];
    sw_dlg::TTableArea area;  // firstCol, firstRow, lastCol, lastRow
  };
  // The four words are row, column, row, column, while the area holds columns first. {4, 3, 2, 1}
  // is rows 2 to 4 and columns 1 to 3; {-5, 300, 9000, 1} clamps to rows 0 to 99 and columns 1 to
  // 19.
  const TCase cases[] = {
      {{4, 3, 2, 1}, {1, 2, 3, 4}},
      {{-5, 300, 9000, 1}, {1, 0, 19, 99}},
      {{6, 6, 6, 6}, {6, 6, 6, 6}},
  };
  for (const TCase& c : cases) {
    std::int32_t words[4] = {c.words[0], c.words[1], c.words[2], c.words[3]};
    command(dv_grid::cmMarkItem, 0, words);
    sw_dlg::TTableArea a;
    ASSERT_TRUE(view.SelectAreas.GetFirstArea(a));
    EXPECT_EQ((std::vector<std::int32_t>{a.firstCol, a.firstRow, a.lastCol, a.lastRow}),
              (std::vector<std::int32_t>{c.area.firstCol, c.area.firstRow, c.area.lastCol, c.area.lastRow}))
        << c.words[0] << "," << c.words[1];
  }
  command(dv_grid::cmMarkItem);  // no words: nothing
  view.PMenuBar = nullptr;
  view.Done();
}

TEST_F(TableView, SetsTakeTheirBitsModulo32AndWithinTheirWidth) {
  struct TCase {
    std::uint32_t n, set;
    std::uint8_t in32, in16, in8;
  };
  // The number is reduced modulo 32 first and then compared with the width: 40 becomes 8, which
  // fits the 32-bit and 16-bit sets but not the 8-bit one. 0xF7 has bit 3 clear, so 3 is in none.
  for (const TCase& c : {TCase{0, 1, 1, 1, 1}, TCase{7, 0x80, 1, 1, 1}, TCase{8, 0x100, 1, 1, 0},
                         TCase{15, 0x8000, 1, 1, 0}, TCase{16, 0x10000, 1, 0, 0}, TCase{31, 0x80000000u, 1, 0, 0},
                         TCase{32, 1, 1, 1, 1}, TCase{40, 0x100, 1, 1, 0}, TCase{3, 0xF7, 0, 0, 0}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(dv_grid_::InSet32(c.n, c.set), c.in32);
    EXPECT_EQ(dv_grid_::InSet16(c.n, c.set), c.in16);
    EXPECT_EQ(dv_grid_::InSet8(c.n, c.set), c.in8);
  }
  std::uint32_t word = 0;
  EXPECT_EQ(dv_grid_::InclSet32(word, 33), &word);
  EXPECT_EQ(word, 2u);
  dv_grid_::InclSet32(word, 31);
  dv_grid_::ExclSet32(word, 1);
  EXPECT_EQ(word, 0x80000000u);
  std::uint8_t byte = 0;
  EXPECT_EQ(dv_grid_::InclSet8(byte, 7), &byte);
  // In a byte 8 lies past the width and changes nothing, while 33 becomes 1 and sets 0x02: with
  // bit 7 the byte is 0x82.
  dv_grid_::InclSet8(byte, 8);
  dv_grid_::InclSet8(byte, 33);
  EXPECT_EQ(byte, 0x82);
  dv_grid_::ExclSet8(byte, 7);
  // 9 is not taken modulo 8: that would be 1 and would clear the bit that has to remain.
  dv_grid_::ExclSet8(byte, 9);
  EXPECT_EQ(byte, 0x02);
}

TEST_F(TableView, IconsAreLoadedWithTheLibraryAndFreedOnce) {
  // Loaded when the library was: every pair, and the DataView's own.
  ASSERT_TRUE(dv_grid_::IconsLoaded());
// The check runs over the icon list itself, so an icon added to DV_GRID_ICONS is covered without a
// change here; the id tells which one failed.
#define DV_GRID_CHECK_ICON(id, normal, grey)    \
  EXPECT_NE(dv_grid_::normal, nullptr) << id; \
  EXPECT_NE(dv_grid_::grey, nullptr) << id;
  DV_GRID_ICONS(DV_GRID_CHECK_ICON)
#undef DV_GRID_CHECK_ICON
  EXPECT_NE(dv_grid_::infoSheetwright, nullptr);
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(dv_grid_::nicSheetwright, w, h);
  EXPECT_EQ(w, 40);
  char name[80] = {};
  vgr::TIcon icon = nullptr;
  dv_grid::GetDataViewInfo(79, name, icon);
  EXPECT_EQ(icon, dv_grid_::nicSheetwright);

  // The exported start and end calls, once each.
  w32::HMODULE self = w32::LoadLibraryA((std::string(QK_RUN_DIR) + "/dv_grid.so").c_str());
  ASSERT_NE(self, nullptr);
  auto init = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(w32::GetProcAddress(self, "_INIT_DLL")));
  auto done = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(w32::GetProcAddress(self, "_DONE_DLL")));
  ASSERT_NE(init, nullptr);
  ASSERT_NE(done, nullptr);
  const vgr::TIcon bold = dv_grid_::siconBold;
  // With the icons already loaded the start call must not load them again, which the unchanged
  // pointer shows.
  init();
  EXPECT_EQ(dv_grid_::siconBold, bold);
  done();
  EXPECT_FALSE(dv_grid_::IconsLoaded());
  EXPECT_EQ(dv_grid_::siconBold, nullptr);
  EXPECT_EQ(dv_grid_::siconGTest, nullptr);
  EXPECT_EQ(dv_grid_::infoSheetwright, nullptr);
  // A second end call has nothing left to free. The start call after it loads the icons again, so
  // that later tests in this process find them.
  done();
  init();
  EXPECT_NE(dv_grid_::siconBold, nullptr);
  EXPECT_NE(dv_grid_::infoSheetwright, nullptr);
  w32::FreeLibrary(self);
}

TEST_F(TableView, PasteFollowsTheClipboardAndTheSettingsMenuIsThere) {
  CTableView view;
  view.Init(100, 20, kRect);
  ASSERT_NE(view.Menu, nullptr);
  const view::TMenuItemRec* item = view.Menu->FindItem(dv_grid::cmHeaderFooter);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Text, "Hlavička a patička..."_cz);
  EXPECT_NE(view.Menu->FindItem(dv_grid::cmTableColors), nullptr);
  EXPECT_NE(view.Menu->FindItem(dv_grid::cmGridDialog), nullptr);
  EXPECT_EQ(view.Menu->Items().back().Text, "Nastavení"_cz);

  view::CMenuBar bar;
  bar.AddItem("Vlozit", nullptr, -1, nullptr, nullptr, dv_grid::cmPaste);
  view.PMenuBar = &bar;
  struct TCase {
    std::uint32_t format;
    bool paste;
  };
  // Format 0 is the case of an empty clipboard. The other cases put the same four bytes there
  // whatever the format: what counts is that a format is present, not its content.
  for (const TCase& c : {TCase{0, false}, TCase{w32::CF_TEXT, true}, TCase{view.TableClipFormat, true},
                         TCase{view.GraphClipFormat, true}, TCase{w32::CF_DIB, true}}) {
    SCOPED_TRACE(c.format);
    ASSERT_TRUE(w32::OpenClipboard(nullptr));
    w32::EmptyClipboard();
    if (c.format != 0) {
      w32::HGLOBAL mem = w32::GlobalAlloc(0, 4);
      std::memcpy(w32::GlobalLock(mem), "abc", 4);
      w32::GlobalUnlock(mem);
      // From here on the clipboard owns the memory, so it is not freed by the test.
      w32::SetClipboardData(c.format, mem);
    }
    w32::CloseClipboard();
    // Selecting the view makes it look at the clipboard again and set Paste both in its own menu
    // and in the menu bar.
    view.SetSelect(true);
    EXPECT_EQ(view.Menu->IsEnabled(dv_grid::cmPaste), c.paste);
    EXPECT_EQ(bar.IsEnabled(dv_grid::cmPaste), c.paste);
  }
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  w32::EmptyClipboard();
  w32::CloseClipboard();
  view.PMenuBar = nullptr;
  view.Done();
}

TEST_F(TableView, FriendViewsAreDisposedOnceBeforeTheView) {
  vdata::CDataView* made = dv_grid::InitDataView();
  auto* view = static_cast<CTableView*>(made);
  vtool::CToolBox box;
  box.Init({0, 0, 300, 24});
  sw_dlg::CNewComboBox fonts;
  vcont::CComboBox sizes;
  fonts.Init({0, 0, 80, 20});
  sizes.Init({0, 0, 40, 20});
  box.AddView(&fonts, 0);
  box.AddView(&sizes, 0);
  view::CView head, corner;
  head.Init({0, 0, 10, 10});
  corner.Init({0, 0, 10, 10});
  view->PToolBox = &box;
  view->PFontCombo = &fonts;
  view->PSizeCombo = &sizes;
  view->PColHead = &head;
  view->PCornerView = &corner;
  // The window's friend views go before the others, and both groups before the view itself. The
  // pointers are null afterwards, which is how the second round below can find nothing to end.
  view->DoneFriendWinViews();
  view->DoneFriendViews();
  EXPECT_EQ(view->PFontCombo, nullptr);
  EXPECT_EQ(view->PSizeCombo, nullptr);
  EXPECT_EQ(view->PColHead, nullptr);
  EXPECT_EQ(view->PCornerView, nullptr);
  // A second disposal finds nothing left.
  view->DoneFriendWinViews();
  view->DoneFriendViews();
  vdata::DoneDataView(made);
}

// The font box of a tool box: faces with the default script's name and
// one without a script.
struct TFontBoxes {
  vtool::CToolBox box;
  sw_dlg::CNewComboBox fonts;
  vcont::CComboBox sizes;
  std::string script;
  // The view only gets pointers to these members, so its DoneFriendWinViews has to run before the
  // struct goes out of scope; the tests keep the struct in an inner block for that.
  TFontBoxes(CTableView& view) {
    char name[32] = {};
    gr_dta::GetCharSetName(vgr::DefaultCharSet(), name);
    // The script list may have no name for the default script; one is added then, because the
    // faces below are built with it.
    if (name[0] == '\0') {
      gr_dta::CharSetList.Add(vgr::DefaultCharSet(), "Středoevropské"_cz);
      gr_dta::GetCharSetName(vgr::DefaultCharSet(), name);
    }
    script = name;
    box.Init({0, 0, 400, 24});
    for (const std::uint32_t command : dv_grid::kTextButtons) box.AddCheck(nullptr, nullptr, command, "");
    fonts.Init({0, 0, 120, 20});
    sizes.Init({0, 0, 40, 20});
    // Entries are counted from 1 in this order. Arial Black stands before Arial, so a search that
    // stopped at the first name beginning with "Arial" would give 1 instead of 2.
    for (const std::string& face : {"Arial Black (" + script + ")", "Arial (" + script + ")",
                                    std::string("Courier (Baltské)"), std::string("Times")})
      fonts.AddString(face.c_str());
    // Every face in 8, 10 and 12 points, as the font box's sizes give them.
    sw_dlg::TBS80 offered;
    for (const std::uint32_t n : {8u, 10u, 12u}) offered.Set(n);
    view.PFontNames.assign(std::size_t(fonts.Count()), offered);
    view.PToolBox = &box;
    view.PFontCombo = &fonts;
    view.PSizeCombo = &sizes;
  }
};

TEST_F(TableView, FontBoxesAndTextButtonsFollowTheCell) {
  CTableView view;
  view.Init(100, 20, kRect);
  {
    TFontBoxes boxes(view);
    const std::string script = boxes.script;
    struct TCase {
      std::string name;
      std::int32_t item;
    };
    // A bare name finds the face listed with the default script, letter case does not count, and a
    // script not in the box still finds the face: "Courier (Řecké)" gives 3. A face that is not
    // listed gives -1.
    for (const TCase& c : {TCase{"Arial", 2}, TCase{"Arial (" + script + ")", 2}, TCase{"Arial Black", 1},
                           TCase{"Courier (Baltské)", 3}, TCase{"Courier (Řecké)", 3}, TCase{"Times", 4},
                           TCase{"Verdana", -1}, TCase{"arial", 2}, TCase{"ARIAL BLACK", 1}}) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(view.FindFontItem(c.name.c_str()), c.item);
    }
    // A bold cell in ten points of the bare face.
    const std::uint32_t handle = view.PDTA->fontList->PackedFont("Arial", 10, gr_dta::fbBold);
    // The font is set in the current item only, without PutElem; SetFont takes it from there. Ten
    // points is then entry 2 of the sizes 8, 10 and 12.
    view.PDTA->item.font = std::uint16_t(handle);
    view.SetFont();
    EXPECT_EQ(boxes.fonts.GetSelIndex(), 2);
    EXPECT_EQ(boxes.sizes.GetSelIndex(), 2);
    EXPECT_TRUE(boxes.box.IsChecked(dv_grid::cmBold));
    EXPECT_FALSE(boxes.box.IsChecked(dv_grid::cmItalic));
    EXPECT_EQ(view.TextAttr & 0xF, 1u);

    view.SetButtonsJustify(dv_grid::jwRight | dv_grid::jwLines);
    EXPECT_TRUE(boxes.box.IsChecked(dv_grid::cmJustifyRight));
    EXPECT_FALSE(boxes.box.IsChecked(dv_grid::cmJustifyLeft));
    EXPECT_TRUE(boxes.box.IsChecked(dv_grid::cmMultiLine));
    // The upper half of the low byte holds the justification: right with lines gives 0xA0, and
    // centre alone afterwards 0x40, so each call replaces these bits instead of adding to them.
    EXPECT_EQ(view.TextAttr & 0xF0, 0xA0u);
    view.SetButtonsJustify(dv_grid::jwCenter);
    EXPECT_TRUE(boxes.box.IsChecked(dv_grid::cmJustifyCenter));
    EXPECT_FALSE(boxes.box.IsChecked(dv_grid::cmJustifyRight));
    EXPECT_FALSE(boxes.box.IsChecked(dv_grid::cmMultiLine));
    EXPECT_EQ(view.TextAttr & 0xF0, 0x40u);
    view.SetButtonsJustify(0);
    EXPECT_EQ(view.TextAttr & 0xF0, 0u);
    // With the tool box hidden the buttons stay.
    view.PaintStatus &= ~dv_grid::psToolBox;
    view.SetButtonsJustify(dv_grid::jwLeft);
    EXPECT_EQ(view.TextAttr & 0xF0, 0u);
    view.DoneFriendWinViews();
  }
  view.Done();
}

// A copy (Ctrl+C) ends a scratch table of the copied block: the document's
// font box keeps showing the cell's face in the default script, not the
// first face of its name (another script's).
TEST_F(TableView, TheFontBoxKeepsTheCellsScriptAfterACopy) {
  CTableView view;
  view.Init(100, 20, kRect);
  {
    TFontBoxes boxes(view);
    view.PDTA->ReadLayerElem(1, 0, 0);
    view.PDTA->item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(view.PDTA->item, 5);
    view.PDTA->item.font = std::uint16_t(view.PDTA->fontList->PackedFont("Arial", 10, 0));
    view.PDTA->PutElem();
    view.PDTA->ReadLayerElem(1, 0, 0);
    view.SetFont();
    ASSERT_EQ(boxes.fonts.GetSelIndex(), 2) << "Arial (" << boxes.script << ")";
    view.SelFrom = view.SelTo = sw_dlg::TTableArea{0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(view.ClipCopy());
    view.SetFont();
    EXPECT_EQ(boxes.fonts.GetSelIndex(), 2) << boxes.fonts.GetString(boxes.fonts.GetSelIndex());
    view.DoneFriendWinViews();
  }
  view.Done();
}

TEST_F(TableView, FrameDrawsTheEdgesThatAreShown) {
  CTableView view;
  view.Init(100, 20, {0, 0, 100, 60});
  // Draws the frame into a picture of the view's own size. The context and the device are set for
  // the drawing calls that follow, not passed to Frame, so both are taken away again before the
  // local ones end.
  auto picture = [&](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, sw_dlg::TTableArea area) {
    QImage img(100, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    vgr::TGContext gc;
    gc.InkColor = gc.PaperColor = 0;
    vgr::SetGContext(&gc);
    vgr::InitDeviceGC(&img);
    view.Frame(x, y, w, h, 2, area);
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
    return img;
  };
  auto ink = [](const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0; };
  // The area starts at column 2 and row 3 and ends at column 4 and row 5. The rectangle drawn for
  // it covers x 10 to 49 and y 10 to 39, so horizontal lines of 2 lie on 10, 11 and on 38, 39.
  sw_dlg::TTableArea area{2, 3, 4, 5, 3, 3};
  view.LogPos = {0, 0};
  QImage all = picture(10, 10, 40, 30, area);
  EXPECT_TRUE(ink(all, 20, 10) && ink(all, 20, 11));  // top
  EXPECT_FALSE(ink(all, 20, 12));
  EXPECT_TRUE(ink(all, 20, 38) && ink(all, 20, 39));  // bottom
  EXPECT_TRUE(ink(all, 10, 20) && ink(all, 11, 20));  // left
  EXPECT_TRUE(ink(all, 48, 20) && ink(all, 49, 20));  // right
  EXPECT_FALSE(ink(all, 30, 25));
  // Scrolled past the area's first row and column: no top or left edge.
  view.LogPos = {3, 4};
  QImage scrolled = picture(10, 10, 40, 30, area);
  EXPECT_FALSE(ink(scrolled, 20, 10));
  EXPECT_FALSE(ink(scrolled, 10, 20));
  EXPECT_TRUE(ink(scrolled, 20, 39) && ink(scrolled, 49, 20));
  // ... unless they are locked titles.
  view.TitleRows = 4;
  view.TitleCols = 3;
  QImage titles = picture(10, 10, 40, 30, area);
  EXPECT_TRUE(ink(titles, 20, 10));
  EXPECT_TRUE(ink(titles, 10, 20));
  // Edges reaching the view's bottom and right are left to the next cells.
  view.LogPos = {0, 0};
  // 60 + 40 is the view's width of 100 and 20 + 40 its height of 60, so the right and bottom edges
  // touch the border.
  QImage edge = picture(60, 20, 40, 40, area);
  EXPECT_FALSE(ink(edge, 70, 59));
  EXPECT_FALSE(ink(edge, 99, 30));
  EXPECT_TRUE(ink(edge, 70, 20));
  view.Done();
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(TableView, FindHistoryHiveEqualsItsGolden) {
  // A registry of its own, so that the hive holds the history alone.
  const std::string oldHome = std::getenv("QK_HOME");
  const fs::path home = fs::path(::testing::TempDir()) / ("qk_dv_grid_hive_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  setenv("QK_HOME", home.c_str(), 1);
  {
    CTableView view;
    view.Init(10, 10, kRect);
    AppendTexts(view.FindList, "hledat", 17);
    for (const char* text : {"nahradit", "Příliš žluťoučký kůň"_cz}) {
      auto* r = utilkit::StorageNew<dv_grid::CTextElem>();
      std::strcpy(r->text, text);
      view.ReplaceList.Append(r);
    }
    // Done stores the history, so the hive is read only after it. The seventeen find texts show
    // the cut at sixteen in the file, and the accented text shows how bytes outside ASCII are
    // written.
    view.Done();
  }
  const std::string hive = ReadText(home / "registry" / "HKEY_CURRENT_USER.reg");
  // QK_HOME is put back before the comparison, so a difference from the golden does not leave
  // later tests with a removed directory.
  setenv("QK_HOME", oldHome.c_str(), 1);
  fs::remove_all(home);
  gridtest::ExpectGolden("find_history.reg", gridtest::TBytes(hive.begin(), hive.end()));
}

// The test plug-in's Open and Save, found in the run directory as the view
// finds the import/export plug-in.
using TPluginFile = std::uint32_t (*)(std::uint32_t, const char*, CTableView*, std::uint32_t, char*);

TEST_F(TableView, ATableOpensFromAndSavesToCsvThroughThePlugIn) {
  TRunDir run(true);
  w32::HMODULE plugin = w32::LoadLibraryA((vcore::RunPath() + "grid_io.dll").c_str());
  ASSERT_NE(plugin, nullptr);
  auto open = reinterpret_cast<TPluginFile>(reinterpret_cast<void*>(w32::GetProcAddress(plugin, "Open")));
  auto save = reinterpret_cast<TPluginFile>(reinterpret_cast<void*>(w32::GetProcAddress(plugin, "Save")));
  ASSERT_NE(open, nullptr);
  ASSERT_NE(save, nullptr);
  const fs::path csv = run.dir / "mereni.csv";
  // Covers a fraction, an empty first field, a comma and doubled quotes inside quotes, and a blank
  // line. The blank line still counts as row 2, so the fourth line lands in row 3.
  const std::string text = "1,2.5,text\n,\"a, b\",-3\n\n\"say \"\"hi\"\"\",7\n";
  std::ofstream(csv, std::ios::binary) << text;
  CTableView view;
  view.Init(100, 20, kRect);
  char err[256] = {};
  // 259 and 255 are the highest indexes of the file name and of the error text; 0 means success, 2
  // a failure with its text in err.
  ASSERT_EQ(open(259, csv.c_str(), &view, 255, err), 0u) << err;
  ASSERT_TRUE(view.PDTA->ReadLayerElem(1, 0, 1));
  EXPECT_EQ(gr_dta::ItemReal(view.PDTA->item), 2.5);
  ASSERT_TRUE(view.PDTA->ReadLayerElem(1, 1, 1));
  EXPECT_STREQ(gr_dta::ItemText(view.PDTA->item), "a, b");
  EXPECT_FALSE(view.PDTA->ReadLayerElem(1, 1, 0) && view.PDTA->item.type != 0);
  ASSERT_TRUE(view.PDTA->ReadLayerElem(1, 3, 0));
  EXPECT_STREQ(gr_dta::ItemText(view.PDTA->item), "say \"hi\"");
  EXPECT_EQ(view.Info.barTotal, 4u);
  const fs::path out = run.dir / "kopie.csv";
  ASSERT_EQ(save(259, out.c_str(), &view, 255, err), 0u) << err;
  // The saved file equals the one read byte for byte, so the quotes come back where they were and
  // the empty row and field are kept.
  EXPECT_EQ(ReadText(out), text);

  // A file that does not fit, or is not CSV, leaves the table as it was.
  struct TCase {
    std::string text, error;
  };
  // An unclosed quote, a row of 31 fields for a table of 20 columns and a text of 300 characters,
  // over the cell's 255, give the same message. The 2.5 read before must still stand after each.
  for (const TCase& c : {TCase{"1,\"open\n", "Soubor se nevejde do tabulky"},
                         TCase{std::string(30, ',') + "1\n", "Soubor se nevejde do tabulky"},
                         TCase{std::string(300, 'x') + "\n", "Soubor se nevejde do tabulky"}}) {
    std::ofstream(csv, std::ios::binary | std::ios::trunc) << c.text;
    err[0] = '\0';
    EXPECT_EQ(open(259, csv.c_str(), &view, 255, err), 2u);
    EXPECT_EQ(std::string(err), c.error);
    ASSERT_TRUE(view.PDTA->ReadLayerElem(1, 0, 1));
    EXPECT_EQ(gr_dta::ItemReal(view.PDTA->item), 2.5);
  }
  EXPECT_EQ(open(259, (run.dir / "chybi.csv").c_str(), &view, 255, err), 2u);
  EXPECT_STREQ(err, "Nelze otevřít soubor"_cz);
  EXPECT_EQ(save(259, (run.dir / "chybi" / "x.csv").c_str(), &view, 255, err), 2u);
  view.Done();
  w32::FreeLibrary(plugin);
}

}  // namespace

namespace {

// A table view that keeps the rectangles it invalidates.
class CInvalidatingView : public dv_grid::CTableView {
 public:
  void InvalidateRect(const vcore::TRect& rect) override {
    rects.push_back(rect);
    dv_grid::CTableView::InvalidateRect(rect);
  }
  std::vector<vcore::TRect> rects;
};

TEST_F(TableView, CellsMapToPixelsPastTitlesAndScrolling) {
  CInvalidatingView view;
  view.Init(100, 20, kRect);
  view.ColSize.SetSize(1, 100);
  // Column 0 starts after its grid line; column 2 after 56 + 100.
  EXPECT_EQ(view.GetXPos(0), 1);
  EXPECT_EQ(view.GetXPos(2), 157);
  EXPECT_EQ(view.GetYPos(3), 1 + 3 * 17);
  // Scrolled to column 2 and row 5: what lies before is left of the view.
  view.LogPos = {2, 5};
  EXPECT_EQ(view.GetXPos(2), 1);
  EXPECT_EQ(view.GetXPos(0), 1 - 156);
  EXPECT_EQ(view.GetYPos(4), 1 - 17);
  // Locked title rows 1 and 2 are drawn first, the scrolled rows after them.
  view.TitleRow = 1;
  view.TitleRows = 3;
  // The title fields are set by hand, so the height has to agree with the rows: two of 17 make 34.
  // TitleRows is again the row after the titles.
  view.TitleHeight = 34;
  EXPECT_EQ(view.GetYPos(1), 1);
  EXPECT_EQ(view.GetYPos(2), 18);
  EXPECT_EQ(view.GetYPos(0), 1 - 17);
  // Row 5 is the first scrolled row and comes below the titles: 1 + 34 = 35. Row 0, which lies
  // before them, falls above the view at -16.
  EXPECT_EQ(view.GetYPos(5), 35);

  view.rects.clear();
  // The arguments are the layer, then row and column of the first and the last cell. Layers 0 and
  // 1 invalidate, while layer 2 is not the current one, hence two rectangles for three calls. Two
  // columns of 56 and two rows of 17 give 112x34.
  view.InvalidateItemsRect(0, 5, 2, 6, 3);
  view.InvalidateItemsRect(1, 5, 2, 5, 2);
  view.InvalidateItemsRect(2, 5, 2, 5, 2);
  ASSERT_EQ(view.rects.size(), 2u);
  auto text = [](const vcore::TRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
  };
  EXPECT_EQ(text(view.rects[0]), "1,35 112x34");
  EXPECT_EQ(text(view.rects[1]), "1,35 56x17");
  view.Done();
}

TEST_F(TableView, AFrameOnTheCurrentLayerIsData) {
  CTableView view;
  view.Init(100, 20, kRect);
  EXPECT_TRUE(view.DataEmpty());
  // DataEmpty counts only the frames of the current layer: a frame on layer 2 is data as soon as
  // ActualLayer is 2. The list takes over ownership of the frame.
  auto frame = std::make_unique<gr_dta::CFrameListElem>();
  frame->layer = 2;
  view.FrameList.Append(std::move(frame));
  EXPECT_TRUE(view.DataEmpty());
  view.ActualLayer = 2;
  EXPECT_FALSE(view.DataEmpty());
  // Clearing the layers takes the frames too.
  view.ClearAllLayers(false);
  EXPECT_EQ(view.FrameList.Count(), 0u);
  view.Done();
}

}  // namespace

namespace {

TEST_F(TableView, ACopyHasTheDataFormulasSizesFontsAndLayers) {
  CTableView source;
  source.Init(100, 20, kRect);
  NumberIn(source);
  char msg[256] = {};
  ASSERT_TRUE(source.Expression.AddExprList(1, 0, 0, 255, "=B3*2", 255, msg)) << msg;
  source.ColSize.SetSize(4, 90);
  // Bit 0 hides the column: GetSize gives 0 while it is set, but the 90 stays stored. The copy is
  // checked for both.
  source.ColSize.SetBit(4, 0);
  source.RowSize.SetSeriesBit(6, 1, dv_grid::kUserBreakBit);
  source.LayerList.SetName(2, 31, "Unor");
  const std::uint32_t font = source.PDTA->fontList->PackedFont("Arial", 12, gr_dta::fbItalic);
  ASSERT_TRUE(source.PDTA->ReadLayerElem(1, 2, 1));
  source.PDTA->item.font = std::uint16_t(font);
  source.PDTA->item.privateParts |= gr_dta::ppFont;
  ASSERT_TRUE(source.PDTA->PutElem());
  std::strcpy(source.FileName, "zdroj.tbw");

  vdata::CDataView* made = source.Copy();
  auto* copy = dynamic_cast<CTableView*>(made);
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->PDTA->ReadLayerElem(1, 2, 1));
  EXPECT_EQ(gr_dta::ItemReal(copy->PDTA->item), 7);
  char name[81] = {};
  // The two tables may number their fonts differently, so the names behind the handles are
  // compared, not the handles.
  ASSERT_TRUE(copy->PDTA->fontList->GetName(copy->PDTA->item.font, name));
  char sourceName[81] = {};
  source.PDTA->fontList->GetName(std::uint16_t(font), sourceName);
  EXPECT_STREQ(name, sourceName);
  ASSERT_NE(copy->Expression.exprList.first, nullptr);
  char text[256] = {};
  copy->Expression.GetFormula(static_cast<sw_expr::CExprListElem2*>(copy->Expression.exprList.first), 255, text);
  EXPECT_STREQ(text, "=B3*2");
  // The hidden column keeps its width behind the flag.
  EXPECT_EQ(copy->ColSize.GetSize(4), 0);
  copy->ColSize.ClrBit(4, 0);
  EXPECT_EQ(copy->ColSize.GetSize(4), 90);
  EXPECT_TRUE(copy->RowSize.InBS(6, dv_grid::kUserBreakBit));
  char layer[40] = {};
  copy->LayerList.GetUsrName(2, 39, layer);
  EXPECT_STREQ(layer, "Unor");
  EXPECT_STREQ(copy->FileName, "zdroj.tbw");
  EXPECT_TRUE(copy->Saved);
  vdata::DoneDataView(made);
  source.Done();
}

}  // namespace

namespace {

TEST_F(TableView, ANewDocumentResetsTheMenuAndTheUndoButtons) {
  CTableView view;
  // The option is set before Init, so that the data table has its undo enabled from the start.
  view.Options |= dv_grid::opUndo;
  view.Init(100, 20, kRect);
  EXPECT_EQ(view.PDTA->undoEnabled, 1);
  view::CMenuBar bar;
  for (const std::uint32_t command : {2061u, 2062u, 2070u, 2072u, 2073u, 2075u, 2107u, 2155u, 2156u, 2122u, 2123u})
    bar.AddItem("x", nullptr, -1, nullptr, nullptr, command);
  // These four are set opposite to what a new document shows, so that Clear has something to put
  // right.
  bar.Check(2061);
  bar.Check(2070);
  bar.Disable(2072);
  bar.Disable(2155);
  vtool::CToolBox box;
  box.Init({0, 0, 100, 24});
  box.AddTool(nullptr, nullptr, dv_grid::cmUndo, "");
  box.AddTool(nullptr, nullptr, dv_grid::cmRedo, "");
  view.PMenuBar = &bar;
  view.PToolBox = &box;
  view.Clear();
  EXPECT_TRUE(bar.IsChecked(2062));
  EXPECT_FALSE(bar.IsChecked(2061));
  EXPECT_FALSE(bar.IsChecked(2070));
  for (const std::uint32_t on : {2072u, 2075u, 2155u}) EXPECT_TRUE(bar.IsEnabled(on)) << on;
  for (const std::uint32_t off : {2073u, 2107u, 2156u, 2122u, 2123u}) EXPECT_FALSE(bar.IsEnabled(off)) << off;
  EXPECT_FALSE(box.IsEnabled(dv_grid::cmUndo));
  EXPECT_FALSE(box.IsEnabled(dv_grid::cmRedo));
  view.PMenuBar = nullptr;
  view.PToolBox = nullptr;
  view.Done();
}

}  // namespace

#include "../../../platform/views/tests/golden_files.h"
#include "views/vscreen.h"

namespace {

// A grey status bar as the window's status bar paints its face.
class CGreyStatus : public view::CNodeView {
 public:
  // A known solid colour makes the progress bar's part predictable: 0xC0C0C0 inverted is 0x3F3F3F.
  void PaintView() override {
    vgr::SetGCSolidPaper(true);
    vgr::SetGCPaperColor(kGrey);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  }
  static constexpr vgr::TColor kGrey = 0xC0C0C0;
};

// A table view in a data window of its own, shown; the window ends the
// view and is deleted after it, as its maker does.
struct TTableWindow {
  view::CBackground background;
  CTableView* table = new CTableView;
  vwin::CWindow* win = nullptr;
  TTableWindow() {
    table->Init(100, 20, {0, 0, 300, 200});
    // Room beside the table for the scroll bar and below the tool box,
    // whose rows wrap at this width.
    win = vdata::GetDataWindow(table, {10, 10, 320 + vcore::ScrollBarSize, 360});
    background.RegisterFirst(win);
    win->Show();
  }
  ~TTableWindow() {
    win->Done();
    delete win;
  }
};

TEST_F(TableView, TheProgressBarCoversTheStatusBarOrTheBottomEdge) {
  TTableWindow shown;
  CTableView* table = shown.table;
  vwin::CWindow* win = shown.win;
  CGreyStatus status;
  status.Init({0, table->Rect.h - 20, table->Rect.w, 20});
  table->Register(&status);
  table->PStatusBar = &status;

  table->InitBarView(10);
  ASSERT_NE(table->PBarView, nullptr);
  EXPECT_EQ(table->PBarView->Owner, &status);
  EXPECT_EQ(table->PBarView->Rect.w, status.Rect.w);
  EXPECT_EQ(table->Info.barTotal, 10u);
  // The bar paints only its changes: what its registration left to repaint
  // is painted first, as the window does before a long operation runs.
  vtest::WindowImage(win);
  table->SetBarView(3);
  table->IncBarView(1);
  EXPECT_EQ(table->PBarView->Position, 4u);
  // The status bar's part of the window's picture: four tenths inverted.
  std::int32_t x = 0, y = 0;
  // PosInTop gives the status bar's place in the window, and the picture is cropped there, so x in
  // the checks below counts from the bar's own left edge.
  ASSERT_TRUE(status.PosInTop(x, y));
  const QImage picture = vtest::WindowImage(win).copy(x, y, status.Rect.w, status.Rect.h);
  ExpectGolden("progress_bar", picture);
  // The inverted part ends at 4 of 10, the sum of the 3 set and the 1 added. The probes stay two
  // pixels away from that edge, so a rounding of one pixel does not decide the result.
  const std::int32_t edge = status.Rect.w * 4 / 10;
  EXPECT_EQ(picture.pixel(edge - 2, 10) & 0xFFFFFF, 0x3F3F3Fu);
  EXPECT_EQ(picture.pixel(edge + 2, 10) & 0xFFFFFF, CGreyStatus::kGrey);
  table->DoneBarView();
  EXPECT_EQ(table->PBarView, nullptr);

  // Without a status bar shown: a strip along the bottom of the view.
  table->PaintStatus &= ~dv_grid::psStatusBar;
  table->InitBarView(7);
  ASSERT_NE(table->PBarView, nullptr);
  EXPECT_EQ(table->PBarView->Owner, table);
  EXPECT_EQ(table->PBarView->Rect.y, table->Rect.h - vcore::ScrollBarSize);
  EXPECT_EQ(table->PBarView->Rect.h, vcore::ScrollBarSize);
  table->DoneBarView();
  // Embedded: no bar, but the total.
  table->SetEmbedded(true);
  table->InitBarView(5);
  EXPECT_EQ(table->PBarView, nullptr);
  EXPECT_EQ(table->Info.barTotal, 5u);
  table->SetBarView(3);
  table->DoneBarView();

  // The pointer is cleared and the status bar ended here, before the destructor of shown ends the
  // window and the table.
  table->PStatusBar = nullptr;
  status.Done();
}

TEST_F(TableView, TheBarPaintsOnlyTheStripThatChanges) {
  // A bar of 200 pixels and maximum 10 going from 3 to 4 inverts pixels 61 to 80.
  TTableWindow shown;
  CTableView* table = shown.table;
  vwin::CWindow* win = shown.win;
  sw_dlg2::CBarView* bar = sw_dlg2::DoBarView(table, {0, 0, 200, 10}, 10);
  bar->SetBarPos(3);
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(bar->PosInTop(x, y));
  const QImage three = vtest::WindowImage(win);
  // One step is 200 / 10 = 20 pixels, so going from 3 to 4 changes pixels 61 to 80. Inverting the
  // whole bar again would also change pixels before 61.
  bar->SetBarPos(4);
  const QImage four = vtest::WindowImage(win);
  std::vector<int> changed;
  for (int i = 0; i < 200; ++i)
    if (three.pixel(x + i, y + 5) != four.pixel(x + i, y + 5)) changed.push_back(i);
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed.front(), 61);
  EXPECT_EQ(changed.size(), 20u);
  // A maximum of 0 ignores every position.
  sw_dlg2::CBarView idle;
  // With a maximum of 0 no share of the width can be computed, so the position is not even stored.
  idle.Init({0, 0, 50, 10}, 0);
  idle.SetBarPos(5);
  EXPECT_EQ(idle.Position, 0u);
  bar->Done();
  delete bar;
}

}  // namespace
