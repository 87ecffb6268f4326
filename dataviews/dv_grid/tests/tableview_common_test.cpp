// The commands every table view serves, through the view's event entry:
// the layer ranges of the two print commands (the print box asking on a
// table of several layers), the page breaks after the
// printer set-up only while they are automatic, the about box's version
// line, moving to a named cell, help for an embedded table, the layer lock
// with its menu items, and "Uložit se zámkem..." ending in Save as with the
// lock box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  // Locked without a password (a new document's record has no check kind
  // for one).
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
