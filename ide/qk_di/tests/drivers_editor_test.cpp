// The drivers editors over the compiled fixture: the list's picture and
// the manager's name of a library written for another platform, a new
// driver and its placeholders, completing it through the combo box and the
// file boxes, deleting a selection that mixes drivers with and without
// channels, renaming, the map file read again, names shown without their
// directory, a file off the search paths, and the single editor's rows and
// commands.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qk/cp1250.h"
#include "qk_data/channel.h"
#include "qk_di/driver_file.h"
#include "qk_di/drivers_editor.h"
#include "qk_tool/set_path_window.h"
#include "views/vcont.h"
#include "views/vtest.h"

using namespace qk::literals;

namespace drivers_editor_tests {

using qk::DWORD;
using qk_didrv::kDriversTable;
using Call = di_host::CRecordingIDE::Call;

// Tests first open an editor through the inspector's tree, then work on its sheet and compare
// three results: the cells, the calls recorded by the host's environment and the text written
// back. Cell and Rows use the sheet that ShowList finds, so ShowList must come first.
class DriversEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_drivers_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    // The inspector belongs to the host; this pointer is good only until host.reset().
    di = host->inspector;
  }
  void TearDown() override {
    // The environment is the program's: its answer is set back.
    host->ide.configurableAnswer = false;
    host.reset();
    home_.reset();
  }
  qk_didrv::CDriversEditor* ShowList() {
    qk_dicom::CDITreeViewerItem* item = host->ItemOf("Ovladače"_cz);
    EXPECT_NE(nullptr, item);
    // The ASSERT macros return without a value and cannot be used in a function that returns a
    // pointer, so a missing item is reported by EXPECT and handed on as null for the test to
    // check.
    if (item == nullptr) return nullptr;
    di->tree->SelectItem(item, true);
    auto* e = dynamic_cast<qk_didrv::CDriversEditor*>(di->currentEditor);
    EXPECT_NE(nullptr, e);
    // The sheet is a part of the editor just shown. After another item has been shown, call
    // ShowList again before using it.
    if (e != nullptr) sheet = &e->sheet;
    return e;
  }
  qk_didrv::CDriverEditor* ShowDriver(const std::string& name) {
    // A backslash separates the levels of the tree, so the driver narrow is looked up below the
    // item Ovladače.
    qk_dicom::CDITreeViewerItem* item = host->ItemOf("Ovladače\\"_cz + name);
    EXPECT_NE(nullptr, item) << name;
    if (item == nullptr) return nullptr;
    di->tree->SelectItem(item, true);
    auto* e = dynamic_cast<qk_didrv::CDriverEditor*>(di->currentEditor);
    EXPECT_NE(nullptr, e);
    return e;
  }
  std::string Cell(DWORD row, DWORD column, DWORD* colour = nullptr) {
    char text[300] = {};
    DWORD c = 0;
    // The limit is one less than the buffer, 299 of 300 bytes, which leaves room for the closing
    // zero. The colour is always read, but passed on only when the caller asked for it.
    sheet->DS_ReadDataString(kDriversTable, row, column, sizeof text - 1, text, c);
    if (colour != nullptr) *colour = c;
    return text;
  }
  DWORD Rows() { return sheet->DS_ReadRowsCount(kDriversTable); }
  void Command(view::CView* e, std::uint32_t code) {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = code;
    e->ReceiveEvent(&ev);
  }
  // Types into a cell's editor (an edit box, a combo box or a file box)
  // and leaves it.
  void Type(dv_leaf::CSheetDataView* s, DWORD row, DWORD column, const std::string& text) {
    // The cell's editor exists only after this call, and its class depends on the column: an edit
    // box for the name, a combo box for the library, a file box for the map and parameter files.
    s->ShowCellEditor(row, column);
    view::CView* editor = s->cellEditor;
    ASSERT_NE(nullptr, editor) << row << "," << column;
    // A file box takes its text through the edit box inside it, the other two directly.
    if (auto* file = dynamic_cast<qk_didrv::CDriverFileBox*>(editor)) file->Edit->SetText(text.c_str());
    else if (auto* box = dynamic_cast<vcont::CEditBox*>(editor)) box->SetText(text.c_str());
    else if (auto* combo = dynamic_cast<vcont::CComboBox*>(editor)) combo->SetText(text.c_str());
    else FAIL() << "unknown editor";
    // Leaving the cell this way stores the text; the tests read the new value from the sheet or
    // the driver right afterwards.
    s->HideCellEditor(false);
  }
  std::size_t CountIn(const std::string& log, const std::string& what) {
    std::size_t n = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
  // The text is converted to UTF-8, so the tests can search it for plain literals, while cells and
  // tree names are compared with _cz ones.
  std::string Written() { return di_tests::Utf8(host->WrittenBack()); }
  // The notifications of a code the inspector got since the last clear.
  qk_data::CDriversTreeElem* DriverOf(const std::string& name) {
    qk_dicom::CDITreeViewerItem* item = host->ItemOf("Ovladače\\"_cz + name);
    return item != nullptr ? item->driver : nullptr;
  }
  // Recorded calls keep their arguments as numbers, so a driver is recognised by its address.
  std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  qk_di::CDataInspector* di = nullptr;
  // Null until ShowList has run; it points into the editor and is not owned here.
  qk_didrv::CDriversSheet* sheet = nullptr;
};

TEST_F(DriversEditor, TheListShowsTheFixturesDriversWithTheManagersNameOfTheirLibrary) {
  ASSERT_NE(nullptr, ShowList());
  // Two drivers and the last row, which stands for adding a new one.
  EXPECT_EQ(3u, Rows());
  // The fixture names a .dll, yet the entry is found, because libraries are matched without their
  // extension. The cell below then shows the entry's name in place of the file name.
  const qk_didrv::CKnownDrivers::TEntry* narrow = sheet->cells.known.ByPath("qkt_drv_narrow.dll");
  ASSERT_NE(nullptr, narrow) << sheet->cells.known.entries.size();
  EXPECT_NE("", narrow->name);
  EXPECT_EQ("narrow", Cell(1, qk_didrv::dcName));
  EXPECT_EQ(narrow->name, Cell(1, qk_didrv::dcLibrary));
  EXPECT_EQ("narrow.dmf", Cell(1, qk_didrv::dcMapFile));
  EXPECT_EQ("idle.par", Cell(2, qk_didrv::dcParameterFile));
  EXPECT_EQ("ne", Cell(2, qk_didrv::dcHidden));
  EXPECT_EQ("<přidat>"_cz, Cell(3, 1));
  // Two pixels at the splitter's top edge depend on the sheets the tests
  // before this one in the same program opened; they may differ.
  ExpectGolden("drivers_list", vtest::WindowImage(&host->win));
}

// In the first two pairs both sides come down to qkt_drv_narrow once the directory, the extension
// and the case of letters are put aside. Both kinds of path separator occur, and an empty name
// does not match a real library.
TEST(DriverLibraries, NamesAreComparedByFileNameWithoutLibraryExtension) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } const cases[] = {
      {"qkt_drv_narrow.dll", "/opt/qk/drivers/qkt_drv_narrow.so", true},
      {"C:\\QK\\QKT_DRV_NARROW.DLL", "qkt_drv_narrow.so", true},
      {"qkt_drv_narrow.dll", "qkt_drv_wide.so", false},
      {"", "qkt_drv_narrow.so", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.same, qk_didrv::SameLibrary(c.a, c.b)) << c.a << " / " << c.b;
}

TEST_F(DriversEditor, ANewDriverGetsTheFirstFreeNameAndShowsItsMissingValues) {
  qk_didrv::CDriversEditor* e = ShowList();
  ASSERT_NE(nullptr, e);
  // The log is emptied so that front() below is the first call made by the append command.
  host->ide.calls.clear();
  Command(e, qk_didrv::cmAppendDriver);
  // The new driver takes row 3, and the row for adding moves down to row 4.
  ASSERT_EQ(4u, Rows());
  EXPECT_EQ("nový_ovladač_1"_cz, Cell(3, qk_didrv::dcName));
  for (DWORD column : {qk_didrv::dcLibrary, qk_didrv::dcMapFile, qk_didrv::dcParameterFile}) {
    DWORD colour = 0;
    EXPECT_EQ("<očekávána hodnota>"_cz, Cell(3, column, &colour)) << column;
    // The placeholder is told apart by its colour as well as its text, and both must come from the
    // same read of the cell.
    EXPECT_EQ(di->settings.colorRequired, colour) << column;
  }
  EXPECT_EQ("ne", Cell(3, qk_didrv::dcHidden));
  EXPECT_EQ((Call{"SetSaved", 2, 0}), host->ide.calls.front());
  EXPECT_NE(nullptr, host->ItemOf("Ovladače\\nový_ovladač_1"_cz));
  sheet->UpdateTable(kDriversTable);
  ExpectGolden("drivers_new", vtest::WindowImage(&host->win));
  // While required values are missing the inspector refuses to be left; the next test fills them
  // in and expects the opposite.
  EXPECT_FALSE(qk_di::CheckIfDataInspectorCanBeLeft(di));
  // The next one takes the next number.
  Command(e, qk_didrv::cmAppendDriver);
  EXPECT_EQ("nový_ovladač_2"_cz, Cell(4, qk_didrv::dcName));
}

TEST_F(DriversEditor, ACompletedDriverLeavesThePageFreeAndIsWrittenBack) {
  qk_didrv::CDriversEditor* e = ShowList();
  ASSERT_NE(nullptr, e);
  // Editing the row of a new driver makes it; its combo box starts empty.
  sheet->ShowCellEditor(3, qk_didrv::dcLibrary);
  auto* combo = dynamic_cast<vcont::CComboBox*>(sheet->cellEditor);
  ASSERT_NE(nullptr, combo);
  // The list holds one item more than the known libraries, the empty one at position 1, so a new
  // driver does not start with a library nobody chose.
  ASSERT_EQ(DWORD(sheet->cells.known.entries.size()) + 1, DWORD(combo->Count()));
  EXPECT_EQ("", combo->GetString(1));
  const std::string name = sheet->cells.known.ByPath("qkt_drv_narrow.so")->name;
  combo->SetText(name.c_str());
  sheet->HideCellEditor(false);
  qk_data::CDriversTreeElem* driver = sheet->DriverAt(3);
  ASSERT_NE(nullptr, driver);
  EXPECT_EQ(name, Cell(3, qk_didrv::dcLibrary));
  // Cleared after the library was set, so the two DriverModified calls counted below are those of
  // the map file and the parameter file.
  host->ide.calls.clear();
  Type(sheet, 3, qk_didrv::dcMapFile, "idle.dmf");
  // The blanks around the name are dropped before it is stored, as the next line and the written
  // text show.
  Type(sheet, 3, qk_didrv::dcParameterFile, " idle.par ");
  EXPECT_EQ("idle.par", Cell(3, qk_didrv::dcParameterFile));
  EXPECT_EQ(2u, host->ide.CallsOf("DriverModified").size());
  for (const Call& c : host->ide.CallsOf("DriverModified")) EXPECT_EQ(Address(driver), c.a);
  EXPECT_TRUE(qk_di::CheckIfDataInspectorCanBeLeft(di));
  const std::string written = Written();
  // A library picked from the combo box is written under its own file name with .so, while the
  // fixture's drivers keep the .dll they were written with.
  EXPECT_NE(std::string::npos, written.find("nový_ovladač_1 : 'qkt_drv_narrow.so', 'idle.dmf', 'idle.par'"))
      << written;
}

TEST_F(DriversEditor, DeletingBothDriversKeepsTheOneWithChannelsAndWarnsOnce) {
  qk_didrv::CDriversEditor* e = ShowList();
  ASSERT_NE(nullptr, e);
  // Taken before the deletion, because afterwards row 2 is another row. Later only its address is
  // compared; the driver itself must no longer be used.
  qk_data::CDriversTreeElem* idle = sheet->DriverAt(2);
  sheet->SetRowSelection(1);
  sheet->SetRowSelection(2);
  host->ide.calls.clear();
  testing::internal::CaptureStderr();
  Command(e, qk_didrv::cmDeleteDriver);
  const std::string log = testing::internal::GetCapturedStderr();
  // The text searched for stops before the letter č, so the check does not depend on how the log
  // encodes it. One hit means one warning for the whole selection.
  EXPECT_EQ(1u, CountIn(log, "Nelze odstranit ovlada")) << log;
  // Of three rows idle is gone, which leaves narrow and the row for adding.
  EXPECT_EQ(2u, Rows());
  EXPECT_EQ("narrow", Cell(1, qk_didrv::dcName));
  ASSERT_EQ(1u, host->ide.CallsOf("DriverWillBeDeleted").size());
  EXPECT_EQ(Address(idle), host->ide.CallsOf("DriverWillBeDeleted")[0].a);
  EXPECT_EQ(nullptr, host->ItemOf("Ovladače\\idle"_cz));
  const std::string written = Written();
  // The blank and colon make this the driver's declaration; a file name such as idle.par would not
  // match.
  EXPECT_EQ(std::string::npos, written.find("idle :")) << written;
  EXPECT_NE(std::string::npos, written.find("narrow :")) << written;
}

TEST_F(DriversEditor, ANameInUseIsRefusedAndAFreeOneRenamesTheDriver) {
  ASSERT_NE(nullptr, ShowList());
  testing::internal::CaptureStderr();
  Type(sheet, 2, qk_didrv::dcName, "narrow");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("narrow")) << log;
  // A refused name must leave both the cell and the tree with the old one.
  EXPECT_EQ("idle", Cell(2, qk_didrv::dcName));
  EXPECT_NE(nullptr, host->ItemOf("Ovladače\\idle"_cz));
  Type(sheet, 2, qk_didrv::dcName, "spare");
  EXPECT_EQ("spare", Cell(2, qk_didrv::dcName));
  EXPECT_EQ(nullptr, host->ItemOf("Ovladače\\idle"_cz));
  EXPECT_NE(nullptr, host->ItemOf("Ovladače\\spare"_cz));
  const std::string written = Written();
  // Renaming changes the name alone: the library keeps its .dll, and both files stay as they were.
  EXPECT_NE(std::string::npos, written.find("spare : 'qkt_drv_narrow.dll', 'idle.dmf', 'idle.par'")) << written;
}

TEST_F(DriversEditor, DeleteAndConfigureFollowTheCurrentRow) {
  // The environment answers that every driver can be configured, so a disabled command on row 3
  // can come only from the row having no driver.
  host->ide.configurableAnswer = true;
  ASSERT_NE(nullptr, ShowList());
  host->ide.calls.clear();
  sheet->SelCellNumber(3, 1);  // the row of a new driver
  // Delete is switched first and configure last, so front() and back() tell the two calls apart.
  EXPECT_EQ((Call{"Disable", 2, qk_didrv::cmDeleteDriver}), host->ide.CallsOf("Disable").front());
  EXPECT_EQ((Call{"Disable", 2, qk_didrv::cmConfigureDriver}), host->ide.CallsOf("Disable").back());
  host->ide.calls.clear();
  sheet->SelCellNumber(2, 1);
  EXPECT_EQ((Call{"Enable", 2, qk_didrv::cmDeleteDriver}), host->ide.CallsOf("Enable").front());
  EXPECT_EQ((Call{"Enable", 2, qk_didrv::cmConfigureDriver}), host->ide.CallsOf("Enable").back());
  EXPECT_EQ(Address(sheet->DriverAt(2)), host->ide.CallsOf("DriverIsConfigurable").back().a);
}

TEST_F(DriversEditor, FileNamesAreShownWithoutTheirDirectoryUnlessFullPathsAreKept) {
  ASSERT_NE(nullptr, ShowList());
  ASSERT_EQ(0u, host->compiler->Flags & qk_comp::kModeFullPaths);
  qk_data::CDriversTreeElem* idle = sheet->DriverAt(2);
  // The path is put straight into the driver's data, past the cell's editor, so entering a file
  // plays no part in this test.
  rtbase::StrAssign(qk_data::kDriverFileHigh, idle->PReadData->MapFile, 0xFFFFu, "/srv/elsewhere/other.dmf");
  EXPECT_EQ("other.dmf", Cell(2, qk_didrv::dcMapFile));
  qk_didrv::CDriverFileBox box;
  box.Init(vcore::TRect{0, 0, 200, 20}, host->compiler, "", true);
  box.SetPath("/srv/elsewhere/other.dmf");
  EXPECT_EQ("other.dmf", box.Text());
  host->compiler->Flags |= qk_comp::kModeFullPaths;
  // Nothing was stored in between: the whole path was there all along and the cell shortens it
  // only for showing. The box is given its path again before its text is read.
  EXPECT_EQ("/srv/elsewhere/other.dmf", Cell(2, qk_didrv::dcMapFile));
  box.SetPath("/srv/elsewhere/other.dmf");
  EXPECT_EQ("/srv/elsewhere/other.dmf", box.Text());
  host->compiler->Flags &= ~qk_comp::kModeFullPaths;
  box.Done();
}

TEST_F(DriversEditor, AFileOffTheSearchPathsIsStoredWhenThePathBoxIsRefused) {
  ASSERT_NE(nullptr, ShowList());
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "qk_di_drivers_off_path";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "far.par").string();
  std::ofstream(file) << "x\n";
  bool offered = false;
  // Leaving the cell opens the path window and waits for it, so Type runs as the body and the
  // window is cancelled from a step.
  const std::size_t steps = vtest::RunWithSteps(
      [&] { Type(sheet, 2, qk_didrv::dcParameterFile, file); },
      {[&] {
        // The window is found by its type among the children of the background; offered records
        // that it really appeared.
        for (view::CView* w : view::PBackground->Children())
          if (auto* dialog = dynamic_cast<qk_tool::CSetPathWindow*>(w)) {
            offered = true;
            dialog->MakeEvent(vcore::evBroadcast, vcore::cmCancel);
          }
      }});
  EXPECT_EQ(1u, steps);
  EXPECT_TRUE(offered);
  // Refusing to add the directory does not discard the entry: the whole path is stored and the
  // cell stays selected.
  EXPECT_EQ(file, std::string(sheet->DriverAt(2)->PReadData->ParameterFile));
  EXPECT_EQ(2u, sheet->selRow);
  EXPECT_EQ(DWORD(qk_didrv::dcParameterFile), sheet->selColumn);
  std::filesystem::remove_all(dir);
}

TEST_F(DriversEditor, TheSameMapFileEnteredAgainReadsTheChannelMapAgain) {
  ASSERT_NE(nullptr, ShowList());
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "qk_di_drivers_reload";
  std::filesystem::create_directories(dir);
  const std::string map = (dir / "again.dmf").string();
  std::ofstream(map) << "begin\n  1 real input\nend\n";
  // With full paths on, the text entered is stored whole, which the assertion after Type confirms
  // before the map is used.
  host->compiler->Flags |= qk_comp::kModeFullPaths;
  qk_data::CDriversTreeElem* idle = sheet->DriverAt(2);
  Type(sheet, 2, qk_didrv::dcMapFile, map);
  ASSERT_EQ(map, std::string(idle->PReadData->MapFile));
  ASSERT_NE(nullptr, idle->PReadData->Map);
  char msg[256] = {};
  DWORD type = 0, direction = 0;
  // Channel 77 must be missing at first; otherwise finding it later would not prove that the file
  // was read again.
  EXPECT_FALSE(idle->PReadData->Map->Get(255, msg, 77, type, direction));
  std::ofstream(map, std::ios::trunc) << "begin\n  1 real input\n  77 real input\nend\n";
  host->ide.calls.clear();
  Type(sheet, 2, qk_didrv::dcMapFile, map);
  // The stored name has not changed, so no modification is reported, yet the map has to be read
  // anew from the changed file.
  EXPECT_TRUE(host->ide.CallsOf("DriverModified").empty());
  EXPECT_TRUE(idle->PReadData->Map->Get(255, msg, 77, type, direction)) << msg;
  host->compiler->Flags &= ~qk_comp::kModeFullPaths;
  std::filesystem::remove_all(dir);
}

TEST_F(DriversEditor, TheSingleEditorShowsFiveRowsAndFollowsTheEnvironment) {
  for (bool configurable : {false, true}) {
    // The answer must be set before the driver is shown, because that is when the configure
    // command is enabled or disabled.
    host->ide.configurableAnswer = configurable;
    host->ide.calls.clear();
    qk_didrv::CDriverEditor* e = ShowDriver("narrow");
    ASSERT_NE(nullptr, e);
    qk_data::CDriversTreeElem* narrow = e->sheet.driver;
    ASSERT_NE(nullptr, narrow);
    EXPECT_EQ((Call{configurable ? "Enable" : "Disable", 2, qk_didrv::cmConfigureDriver}),
              host->ide.CallsOf(configurable ? "Enable" : "Disable").back());
    EXPECT_EQ(5u, e->sheet.DS_ReadRowsCount(qk_didrv::kDriverTable));
    char text[64] = {};
    DWORD colour = 0;
    e->sheet.DS_ReadDataString(qk_didrv::kDriverTable, 3, qk_didrv::dcParameter, 63, text, colour);
    EXPECT_EQ("Mapovací soubor"_cz, std::string(text));
    e->sheet.DS_ReadDataString(qk_didrv::kDriverTable, 1, qk_didrv::dcValue, 63, text, colour);
    EXPECT_EQ("narrow", std::string(text));
    // The command goes straight to the editor, so ConfigureDriver is recorded in both rounds, even
    // in the one where the command is disabled.
    Command(e, qk_didrv::cmConfigureDriver);
    Command(e, qk_didrv::cmDriverDocumentation);
    EXPECT_EQ((Call{"ConfigureDriver", Address(narrow), 0}), host->ide.CallsOf("ConfigureDriver").back());
    EXPECT_EQ((Call{"OpenDriverDocumentation", Address(narrow), 0}),
              host->ide.CallsOf("OpenDriverDocumentation").back());
    // Leave for the list so that the driver is shown anew.
    ASSERT_NE(nullptr, ShowList());
  }
  // From the list's row without a driver, documentation is asked for none.
  host->ide.calls.clear();
  sheet->SelCellNumber(3, 1);
  Command(di->currentEditor, qk_didrv::cmDriverDocumentation);
  Command(di->currentEditor, qk_didrv::cmConfigureDriver);
  // Without a driver the two commands differ: documentation is still requested, with 0 in place of
  // an address, while configuring makes no call at all.
  EXPECT_EQ((Call{"OpenDriverDocumentation", 0, 0}), host->ide.CallsOf("OpenDriverDocumentation").back());
  EXPECT_TRUE(host->ide.CallsOf("ConfigureDriver").empty());
}

}  // namespace drivers_editor_tests

namespace drivers_editor_tests {

TEST(DriversQueries, TheToolBoxesAnswerTheirOwnEditorOnly) {
  struct Place {
    DWORD index;
    DWORD kind;
    DWORD value;
  };
  // For a gap the value is its size, for a button the code of its command. The order of the places
  // is the order in the tool box.
  const Place list[] = {{0, qke_di::akGap, 8},
                        {1, qke_di::akButton, qk_didrv::cmAppendDriver},
                        {2, qke_di::akButton, qk_didrv::cmDeleteDriver},
                        {3, qke_di::akGap, 8},
                        {4, qke_di::akButton, qk_didrv::cmConfigureDriver},
                        {5, qke_di::akButton, qk_didrv::cmDriverDocumentation}};
  const Place single[] = {{0, qke_di::akGap, 8},
                          {1, qke_di::akButton, qk_didrv::cmConfigureDriver},
                          {2, qke_di::akButton, qk_didrv::cmDriverDocumentation}};
  qk_didrv::CDriversQuery listQuery;
  qk_didrv::CDriverQuery singleQuery;
  // Asks for each place in turn, then for three that must be refused. A failed ASSERT ends only
  // this check, so the other tool box is still tested.
  const auto check = [](qke_di::CToolBoxViewQuery& q, DWORD context, const Place* places, DWORD count) {
    qke_di::TAnswer a;
    for (DWORD i = 0; i < count; ++i) {
      ASSERT_TRUE(q.GetView(2, 2, context, places[i].index, a)) << context << ":" << i;
      EXPECT_EQ(places[i].kind, a.kind) << context << ":" << i;
      EXPECT_EQ(places[i].value, a.value) << context << ":" << i;
      if (a.kind == qke_di::akButton) {
        EXPECT_NE(nullptr, a.icon) << context << ":" << i;
      }
    }
    // The first index past the end: 6 for the list, 3 for the single editor.
    EXPECT_FALSE(q.GetView(2, 2, context, count, a));
    // A context of 7 is swapped for 8 and any other for 7, so the query is always asked about a
    // context that is not its own.
    EXPECT_FALSE(q.GetView(2, 2, context == 7 ? 8 : 7, 0, a));
    EXPECT_FALSE(q.GetView(1, 2, context, 0, a));
  };
  check(listQuery, qk_didrv::kDriversContext, list, 6);
  check(singleQuery, qk_didrv::kDriverContext, single, 3);
}

}  // namespace drivers_editor_tests
