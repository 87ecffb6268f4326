// The commands every table view serves, through the view's event entry:
// the layer ranges of the two print commands (the print box asking on
// every table), the page breaks after the
// printer set-up only while they are automatic, the about box's version
// line, moving to a named cell (also read-only), help for an embedded table, the layer lock
// with its menu items (a password lock across a file round trip), "Uložit
// se zámkem..." ending in Save as with the lock box, and the properties
// sheet marking the document only when a setting changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dlg_test.h"
#include "dv_grid/dlg_sheets.h"
#include "dv_grid/dlg_goto.h"
#include "dv_grid/dlg_print.h"
#include "grid_test.h"
#include "tableview_edit_fixture.h"
#include "views/vtest.h"

namespace dv_grid_edit {

namespace {

class TableCommon : public TableEdit {
 protected:
  void TearDown() override {
    unsetenv("QK_DIALOG_ANSWERS");
    unsetenv("QK_PRINT_FILE");
    TableEdit::TearDown();
  }
  // Sends a command as the menu bar does; the kind left (0: served).
  std::uint32_t Command(std::uint32_t code, void* data = nullptr) {
    vcore::TEvent e;
    e.Kind = dv_grid::evCommand;
    e.Code = code;
    e.Data = data;
    v_->ReceiveEvent(&e);
    return e.Kind;
  }
  void Answers(const std::vector<std::string>& lines) {
    const std::string path = dir_.Path("answers.txt");
    std::ofstream f(path);
    for (const std::string& l : lines) f << l << "\n";
    setenv("QK_DIALOG_ANSWERS", path.c_str(), 1);
  }
  bool AnyAutoBreak() {
    for (std::uint32_t i = 0; i < v_->ColSize.Count(); ++i)
      if (v_->ColSize.InBS(i, sw_dlg::ebAutoBreak)) return true;
    return false;
  }
  gridtest::TFolder dir_{"dv_grid_common"};
};

TEST_F(TableCommon, PrintProposesAllLayersAndTheToolBoxOnlyTheCurrentOne) {
  Number(0, 0, 1);
  setenv("QK_PRINT_FILE", dir_.Path("page.pdf").c_str(), 1);
  v_->PrintLayerFrom = v_->PrintLayerTo = 2;
  // Three layers: the print box asks, proposing them all.
  std::uint32_t kind = 1;
  vtest::RunWithSteps<sw_dlg::CPrintBox>([&] { kind = Command(vdata::cmFilePrint); },
                                         {[&](sw_dlg::CPrintBox& box) {
                                           EXPECT_EQ(1, box.First->Value());
                                           EXPECT_EQ(3, box.Last->Value());
                                           ASSERT_TRUE(vtest::ClickOn(box, *box.OK));
                                         }});
  EXPECT_EQ(kind, 0u);
  EXPECT_EQ(v_->PrintLayerFrom, 1);
  EXPECT_EQ(v_->PrintLayerTo, v_->LayerList.GetLastIndex());
  EXPECT_EQ(v_->LayerList.GetLastIndex(), 3);
  // Its current layer alone, or nothing printed after Cancel.
  vtest::RunWithSteps<sw_dlg::CPrintBox>([&] { Command(vdata::cmFilePrint); },
                                         {[&](sw_dlg::CPrintBox& box) {
                                           ASSERT_TRUE(vtest::ClickOn(box, *box.Range->Children()[1]));
                                           ASSERT_TRUE(vtest::ClickOn(box, *box.OK));
                                         }});
  EXPECT_EQ(v_->PrintLayerFrom, v_->ActualLayer);
  EXPECT_EQ(v_->PrintLayerTo, v_->ActualLayer);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("page.pdf")));
  std::filesystem::remove(dir_.Path("page.pdf"));
  vtest::RunWithSteps<sw_dlg::CPrintBox>([&] { Command(vdata::cmFilePrint); },
                                         {[&](sw_dlg::CPrintBox& box) {
                                           ASSERT_TRUE(vtest::ClickOn(box, *box.Cancel));
                                         }});
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("page.pdf")));
  EXPECT_EQ(Command(vdata::cmFilePrintTool), 0u);
  EXPECT_EQ(v_->PrintLayerFrom, v_->ActualLayer);
  EXPECT_EQ(v_->PrintLayerTo, v_->ActualLayer);
  // 2076 prints as the tool box does, with the range as it is.
  v_->PrintLayerFrom = 1;
  v_->PrintLayerTo = 3;
  EXPECT_EQ(Command(dv_grid::cmPrintKeepLayers), 0u);
  EXPECT_EQ(v_->PrintLayerTo, 3);
}

// A table of one layer asks too; its Cancel prints nothing.
TEST_F(TableCommon, PrintAsksAlsoOnATableOfOneLayer) {
  Number(0, 0, 1);
  setenv("QK_PRINT_FILE", dir_.Path("one.pdf").c_str(), 1);
  const std::int32_t layers = v_->LayerList.GetLastIndex();
  v_->LayerList.SetLastIndex(1);
  bool asked = false;
  vtest::RunWithSteps<sw_dlg::CPrintBox>([&] { Command(vdata::cmFilePrint); },
                                         {[&](sw_dlg::CPrintBox& box) {
                                           asked = true;
                                           EXPECT_EQ(1, box.First->Value());
                                           EXPECT_EQ(1, box.Last->Value());
                                           ASSERT_TRUE(vtest::ClickOn(box, *box.Cancel));
                                         }});
  v_->LayerList.SetLastIndex(layers);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("one.pdf")));
}

TEST_F(TableCommon, PrinterSetUpRecomputesThePageBreaksOnlyWhileTheyAreAutomatic) {
  Number(200, 40, 1);
  Answers({"cancel", "cancel"});
  v_->PageBreaks = 0;
  EXPECT_EQ(Command(vdata::cmFilePrinterSetup), 0u);
  EXPECT_FALSE(AnyAutoBreak());
  v_->PageBreaks = 1;
  EXPECT_EQ(Command(vdata::cmFilePrinterSetup), 0u);
  EXPECT_TRUE(AnyAutoBreak());
}

TEST_F(TableCommon, TheAboutBoxShowsItsVersionLine) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Command(dv_grid::cmAbout), 0u);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("O aplikaci"), std::string::npos) << log;
  EXPECT_NE(log.find("Tabulkový kalkulátor pro Quorvik Lab"), std::string::npos) << log;
  // The library carries no version block: the version alone.
  EXPECT_NE(log.find("verze 4.00"), std::string::npos) << log;
  EXPECT_EQ(log.find("(build"), std::string::npos) << log;
  EXPECT_EQ(CTableView::AboutVersion("dv_grid_vertest.so"), "verze 4.00 (build 5.3.1.20)");
  EXPECT_EQ(CTableView::AboutVersion("no_such_library.so"), "verze 4.00");
}

TEST_F(TableCommon, GoingToACellScrollsOnlyAlongTheAxisWhereItWasOutside) {
  const vdata::TLogCoord start = v_->LogPos;
  v_->GoToTarget(2, 3);
  EXPECT_EQ(v_->LogPos, start);
  EXPECT_EQ(v_->ActualCol, 2);
  EXPECT_EQ(v_->ActualRow, 3);
  v_->GoToTarget(3, 500);
  EXPECT_EQ(v_->LogPos.x, start.x);
  EXPECT_EQ(v_->LogPos.y, 500);
  v_->GoToTarget(100, 501);
  EXPECT_EQ(v_->LogPos.x, 100);
  EXPECT_EQ(v_->LogPos.y, 500);
  EXPECT_EQ(v_->ActualCol, 100);
  EXPECT_EQ(v_->ActualRow, 501);
  EXPECT_EQ(v_->SelFrom.firstCol, 100);
  EXPECT_EQ(v_->SelTo.firstRow, 501);
}

// Go to is served in a read-only table too: the typed cell becomes the
// cursor and the single marked block.
TEST_F(TableCommon, GoToMovesTheCursorInAReadOnlyTable) {
  v_->SetEditable(false);
  std::uint32_t kind = 1;
  vtest::RunWithSteps<sw_dlg::CGoToBox>([&] { kind = Command(dv_grid::cmGoTo); },
                                        {[&](sw_dlg::CGoToBox& box) {
                                          box.Item->SetText("E40");
                                          ASSERT_TRUE(vtest::ClickOn(box, *box.OK));
                                        }});
  v_->SetEditable(true);
  EXPECT_EQ(kind, 0u);
  EXPECT_EQ(v_->ActualCol, 4);
  EXPECT_EQ(v_->ActualRow, 39);
  EXPECT_EQ(v_->SelFrom.firstCol, 4);
  EXPECT_EQ(v_->SelTo.firstRow, 39);
}

// A handler that keeps the commands it receives.
class CHelpTaker : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* event) override { codes.push_back(event->Code); }
  std::vector<std::uint32_t> codes;
};

TEST_F(TableCommon, AnEmbeddedTableHandsHelpToItsReceiver) {
  CHelpTaker taker;
  EXPECT_EQ(Command(dv_grid::cmHelpReceiver, &taker), 0u);
  v_->Options |= dv_grid::opEmbedded;
  EXPECT_EQ(Command(dv_grid::cmHelpContents), 0u);
  EXPECT_EQ(Command(dv_grid::cmHelpContentsPage), 0u);
  EXPECT_EQ(taker.codes, (std::vector<std::uint32_t>{dv_grid::cmHelpContents, dv_grid::cmHelpContentsPage}));
  EXPECT_EQ(v_->PHelp, nullptr);
  v_->Options &= ~dv_grid::opEmbedded;
  v_->HelpReceiver = nullptr;
}

TEST_F(TableCommon, ALayerLockFollowsTheBoxAndACancelChangesNothing) {
  MenuOf({dv_grid::cmLockLayer, dv_grid::cmUnlockLayer});
  menu_.Enable(dv_grid::cmLockLayer);
  menu_.Disable(dv_grid::cmUnlockLayer);
  Answers({"cancel"});
  Command(dv_grid::cmLockLayer);
  EXPECT_TRUE(menu_.IsEnabled(dv_grid::cmLockLayer));
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmUnlockLayer));
  EXPECT_TRUE(v_->Editable);
  EXPECT_FALSE(v_->LayerLocked(1));
  // Locked without a password.
  Answers({"", ""});
  Command(dv_grid::cmLockLayer);
  EXPECT_TRUE(v_->LayerLocked(1));
  EXPECT_FALSE(v_->Editable);
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmLockLayer));
  EXPECT_TRUE(menu_.IsEnabled(dv_grid::cmUnlockLayer));
  // A read-only view still unlocks; without a password no question.
  unsetenv("QK_DIALOG_ANSWERS");
  Command(dv_grid::cmUnlockLayer);
  EXPECT_FALSE(v_->LayerLocked(1));
  EXPECT_TRUE(v_->Editable);
  EXPECT_TRUE(menu_.IsEnabled(dv_grid::cmLockLayer));
}

// A password lock on a new document, released in the same session and
// again after the file was saved and opened on another day's stamp; a
// wrong password keeps the layer locked.
TEST_F(TableCommon, APasswordLayerLockUnlocksBeforeAndAfterAFileRoundTrip) {
  MenuOf({dv_grid::cmLockLayer, dv_grid::cmUnlockLayer});
  vtest::CFixedClock clock;
  clock.At(2026, 3, 2, 9, 15, 20, 400);
  v_->Clear();
  Number(0, 0, 5);
  const std::string password = "Vrstva-7";
  auto lockWith = [&](const std::string& p) {
    Answers({p, p});
    Command(dv_grid::cmLockLayer);
    ASSERT_TRUE(v_->LayerLocked(1));
    ASSERT_FALSE(v_->Editable);
  };
  auto unlockWith = [&](const std::string& p) {
    Answers({p});
    Command(dv_grid::cmUnlockLayer);
    return !v_->LayerLocked(1);
  };
  lockWith(password);
  EXPECT_FALSE(unlockWith("Vrstva-8"));
  EXPECT_TRUE(unlockWith(password));
  EXPECT_TRUE(v_->Editable);

  lockWith(password);
  const std::string file = dir_.Path("layer_locked.TBW");
  char err[256] = {};
  ASSERT_TRUE(v_->Save(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  // The document is opened again on another day.
  std::uint8_t stamp[12];
  std::memcpy(stamp, v_->PDocRec, sizeof stamp);
  clock.At(2026, 7, 14, 17, 40, 5, 120);
  ASSERT_TRUE(v_->Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  ASSERT_TRUE(v_->LayerLocked(1));
  EXPECT_FALSE(v_->Editable);
  EXPECT_EQ(0, std::memcmp(stamp, v_->PDocRec, sizeof stamp)) << "the lock's stamp was kept";
  EXPECT_FALSE(unlockWith("vrstva-7"));
  EXPECT_TRUE(unlockWith(password));
  EXPECT_TRUE(v_->Editable);
}

TEST_F(TableCommon, SaveWithLockEndsInSaveAsWithTheLockBox) {
  Number(0, 0, 7);
  vcore::TEvent e;
  e.Kind = dv_grid::evCommand;
  e.Code = dv_grid::cmSaveWithLock;
  v_->ReceiveCommonCommand(&e);
  EXPECT_EQ(e.Code, dv_grid::cmSaveAs);
  EXPECT_NE(v_->State & dv_grid::stSaveLocked, 0u);
  v_->State &= ~dv_grid::stSaveLocked;
  // Through the view: the save-as dialog takes a name, the lock box is
  // asked and cancelled, and nothing is written.
  const std::string target = dir_.Path("locked.TBW");
  Answers({target, "cancel"});
  testing::internal::CaptureStderr();
  Command(dv_grid::cmSaveWithLock);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Heslo pro otev"), std::string::npos) << log;
  EXPECT_FALSE(std::ifstream(target).good());
}

}  // namespace

}  // namespace dv_grid_edit

namespace dv_grid_edit {

namespace {

// The properties sheet through the view: OK on an unchanged sheet keeps
// the saved flag; the grid switched off on the grid page marks the
// document, and the current layer's parameters take the grid.
TEST_F(TableCommon, PropertiesMarkTheDocumentOnlyWhenASettingChanged) {
  using Box = vtab::CTabDialogBox;
  v_->PaintModified(false);
  ASSERT_TRUE(v_->Saved);
  const std::uint32_t unchanged = v_->PropertiesChecksum();
  vtest::RunWithSteps<Box>([&] { Command(dv_grid::cmProperties); },
                           {[](Box& box) { ASSERT_TRUE(vtest::ClickOn(box, box.OK)); }});
  EXPECT_TRUE(v_->Saved);
  EXPECT_EQ(unchanged, v_->PropertiesChecksum());
  ASSERT_NE(0, v_->HGrid.shown);
  vtest::RunWithSteps<Box>([&] { Command(dv_grid::cmProperties); },
                           {[](Box& box) {
                             auto& sheet = *static_cast<sw_dlg::CPropertiesTab*>(box.Tab);
                             sheet.Pages->SelectPage(sw_dlg::ppGrid);
                             auto* grid = static_cast<sw_dlg::CGridPane*>(sheet.Pages->Page(sw_dlg::ppGrid));
                             dlgtest::Command(*grid, sw_dlg::cmGridNoLine);
                             ASSERT_TRUE(vtest::ClickOn(box, box.OK));
                           }});
  EXPECT_FALSE(v_->Saved);
  EXPECT_NE(unchanged, v_->PropertiesChecksum());
  EXPECT_EQ(0, v_->HGrid.shown);
  EXPECT_EQ(0, v_->HGridWidth);
  EXPECT_EQ(0, v_->LayerParams.Layer(v_->ActualLayer).state.hGrid.shown);
}

// The editor's properties offer the common page: undo switched off and on
// follows at once, and a new size starts undo anew with that budget; the
// undo buttons go off whenever the steps were dropped.
TEST_F(TableCommon, TheEditorsPropertiesSwitchUndoAndItsSize) {
  using Box = vtab::CTabDialogBox;
  MenuOf({dv_grid::cmUndo, dv_grid::cmRedo});
  v_->Options |= dv_grid::opEditor;
  ASSERT_NE(0u, v_->Options & dv_grid::opUndo);
  auto run = [&](const std::function<void(sw_dlg::CCommonPane&)>& change) {
    vtest::RunWithSteps<Box>([&] { Command(dv_grid::cmProperties); },
                             {[&](Box& box) {
                               auto& sheet = *static_cast<sw_dlg::CPropertiesTab*>(box.Tab);
                               ASSERT_EQ(sw_dlg::ppCommon, sheet.Pages->GetSelIndex());
                               change(*static_cast<sw_dlg::CCommonPane*>(sheet.Pages->Page(sw_dlg::ppCommon)));
                               ASSERT_TRUE(vtest::ClickOn(box, box.OK));
                             }});
  };
  auto buttonsOn = [&] {
    menu_.Enable(dv_grid::cmUndo);
    menu_.Enable(dv_grid::cmRedo);
  };
  buttonsOn();
  run([](sw_dlg::CCommonPane& p) { p.Undo->SetChecked(false); });
  EXPECT_EQ(0u, v_->Options & dv_grid::opUndo);
  EXPECT_EQ(0, v_->PDTA->undoEnabled);
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmUndo));
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmRedo));
  run([](sw_dlg::CCommonPane& p) { p.Undo->SetChecked(true); });
  EXPECT_NE(0u, v_->Options & dv_grid::opUndo);
  EXPECT_NE(0, v_->PDTA->undoEnabled);
  buttonsOn();
  run([](sw_dlg::CCommonPane& p) { p.UndoSize->SetValue(5); });
  EXPECT_EQ(5u * 1000000u, v_->PDTA->undoLimit);
  EXPECT_NE(0, v_->PDTA->undoEnabled);
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmUndo));
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmRedo));
}

}  // namespace

}  // namespace dv_grid_edit

namespace dv_grid_edit {

namespace {

// A document opened by file brings the view into its own state: its
// start shown, the menu's marks and layer commands (a file
// always opens with its layers shown), the automatic page breaks computed
// afresh, and the picture painted whole (equal to a full repaint and to
// its golden).
TEST_F(TableCommon, AnOpenedDocumentShowsItsStartMenuAndPageBreaks) {
  std::vector<std::uint32_t> commands = {dv_grid::cmTable3D, dv_grid::cmAutoBreaks, dv_grid::cmAutoMove};
  commands.insert(commands.end(), std::begin(dv_grid::kLayerCommands), std::end(dv_grid::kLayerCommands));
  for (const std::uint32_t c : commands) menu_.AddItem("x", nullptr, -1, nullptr, nullptr, c);
  v_->PMenuBar = &menu_;
  for (std::int32_t r = 0; r < 40; ++r) Number(r, r % 6, r + 0.5);
  v_->AutoMove = 1;
  v_->PageBreaks |= 1;
  v_->NewLogPos({2, 12});
  const std::string file = dir_.Path("loaded.TBW");
  char err[256] = {};
  ASSERT_TRUE(v_->Save(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  // Another state before the open, the view still scrolled.
  v_->Table3D = 0;
  v_->AutoMove = 0;
  menu_.Uncheck(dv_grid::cmTable3D);
  for (const std::uint32_t c : dv_grid::kLayerCommands) menu_.Disable(c);
  v_->PageBreaks &= ~1u;
  v_->InvalidateView();
  ASSERT_TRUE(v_->Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
  // Every layer opens at its start.
  EXPECT_EQ(0, v_->LogPos.y);
  EXPECT_EQ(0, v_->ActualRow);
  EXPECT_EQ(1, v_->Table3D);
  EXPECT_TRUE(menu_.IsChecked(dv_grid::cmTable3D));
  for (const std::uint32_t c : dv_grid::kLayerCommands) EXPECT_TRUE(menu_.IsEnabled(c)) << c;
  EXPECT_TRUE(menu_.IsChecked(dv_grid::cmAutoMove));
  EXPECT_NE(0u, v_->PageBreaks & 1);
  EXPECT_TRUE(menu_.IsChecked(dv_grid::cmAutoBreaks));
  EXPECT_NE(0u, v_->RowSize.OpInDist(0, v_->RowSize.Count(), sw_dlg::ebAutoBreak));
  const QImage opened = Inner(Grab());
  std::int64_t differ = 0;
  EXPECT_TRUE(vtest::SameImage(opened, Inner(Picture()), 0, 0.0, &differ)) << differ << " pixels";
  ExpectGolden("dv_grid_opened_document", opened, 48, 0.004);
}

}  // namespace

}  // namespace dv_grid_edit
