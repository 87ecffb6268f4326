// The panes of the whole table read their records when built and write
// them only in SaveChanges: the backup number follows the backup box, bit
// 4 of the representation word comes back clear, units code 1 selects
// "Palce", the logical kind and its user texts (a full 80-character text
// comes back whole), and the name box's copy back by highest index.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "dlg_test.h"
#include "dv_grid/dlg_options.h"
#include "dv_grid/dlg_texts.h"
#include "dv_grid/layerparams.h"
#include "qk/cp1250.h"

namespace dlg_options_tests {

using dlgtest::DialogTest;
using namespace qk::literals;

TEST_F(DialogTest, CommonPaneWritesTheBackupNumberFromTheBackupBoxAndTheCounts) {
  sw_dlg::TCommonRec rec;
  rec.backup = 1;
  rec.backupCopies = 1;
  rec.newLayers = 99;  // out of range: the box keeps it within 1 to 64
  rec.fileList = 4;
  rec.undo = 0;
  rec.undoSizeMB = 16;
  std::uint8_t enter = 1;
  sw_dlg::CCommonPane pane;
  pane.Init(dlgtest::Area(480, 235), &rec, &enter);
  EXPECT_TRUE(pane.Backup->Checked());
  EXPECT_FALSE(pane.Undo->Checked());
  EXPECT_EQ(64, pane.NewLayers->GetValue());
  // Each count box's label carries its access key: "Počet souborů" its
  // seventh letter, the other two their first.
  const std::pair<view::CView*, std::int32_t> keys[] = {{pane.NewLayers, 0}, {pane.FileList, 6}, {pane.UndoSize, 0}};
  for (const auto& [field, hot] : keys) EXPECT_EQ(hot, dlgtest::LabelKeyOf(pane, field)) << hot;
  // Nothing is written before SaveChanges.
  pane.Backup->SetChecked(false);
  pane.Undo->SetChecked(true);
  pane.EnterMove->SetChecked(false);
  pane.UndoSize->SetValue(40);
  EXPECT_EQ(1, rec.backup);
  EXPECT_EQ(99, rec.newLayers);
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(0, rec.backup);
  EXPECT_EQ(0u, rec.backupCopies);
  EXPECT_EQ(0, enter);
  EXPECT_EQ(64, rec.newLayers);
  EXPECT_EQ(4, rec.fileList);
  EXPECT_EQ(1, rec.undo);
  EXPECT_EQ(sw_dlg::kMaxUndoMB, rec.undoSizeMB);
  pane.Done();
}

TEST_F(DialogTest, RepresentationWordComesBackWithOnlyItsShownBits) {
  struct TCase {
    std::uint32_t in, group, out;
  } const cases[] = {
      {0xFFFFFFFF, 0x1F, 0x2F},  // bit 4 and bits 6 to 31 come back clear
      {0x10, 0, 0},
      {sw_dlg::rpStatusBar, 0x10, sw_dlg::rpStatusBar},  // the status bar is the last box
      {sw_dlg::rpToolBar | sw_dlg::rpLayerTabs, 0x09, sw_dlg::rpToolBar | sw_dlg::rpLayerTabs},
  };
  for (const TCase& c : cases) {
    std::uint32_t word = c.in;
    sw_dlg::CRepresentPane pane;
    pane.Init(dlgtest::Area(480, 235), &word);
    EXPECT_EQ(c.group, pane.Group->GetValue()) << std::hex << c.in;
    EXPECT_TRUE(pane.SaveChanges());
    EXPECT_EQ(c.out, word) << std::hex << c.in;
    pane.Done();
  }
}

TEST_F(DialogTest, UnitsCodesSelectTheirRadioButtonsInTheirOwnOrder) {
  struct TCase {
    std::uint32_t code, group;
  } const cases[] = {{sw_dlg::unPixels, 1}, {sw_dlg::unInches, 4}, {sw_dlg::unCentimetres, 2}, {7, 0}};
  for (const TCase& c : cases) {
    std::uint32_t units = c.code;
    sw_dlg::CUnitsPane pane;
    pane.Init(dlgtest::Area(480, 235), &units);
    EXPECT_EQ(c.group, pane.Group->GetValue()) << c.code;
    if (c.group == 4) {
      auto* third = static_cast<vcont::CRadioButton*>(pane.Group->Children()[2]);
      EXPECT_STREQ("Palce", third->Text().c_str());
      EXPECT_TRUE(third->Checked());
    }
    // No button chosen leaves the code as it was.
    EXPECT_TRUE(pane.SaveChanges());
    EXPECT_EQ(c.code, units);
    pane.Done();
  }
}

TEST_F(DialogTest, LogicalPaneSavesItsKindAndBothTextsWhole) {
  gr_dta::TStr80_ yes = {}, no = {};
  const std::string full(80, 'x');
  std::memcpy(yes, full.data(), 80);
  std::strcpy(no, "Nepravda");
  std::uint32_t kind = 5;  // no button stands for it
  sw_dlg::CLogicalPane pane;
  pane.Init(dlgtest::Area(480, 235), &kind, &yes, &no);
  EXPECT_EQ(0u, pane.Group->GetValue());
  EXPECT_EQ(full, pane.TrueText->Text());
  pane.FalseText->SetText("Ne");
  EXPECT_STREQ("Nepravda", no);
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(0u, kind);
  // The user texts are saved with a built-in kind, a full one whole.
  EXPECT_EQ(full, std::string(yes));
  EXPECT_STREQ("Ne", no);
  for (std::uint32_t k = 0; k < sw_dlg::kLogicalKinds; ++k) {
    pane.Group->SetValue(1u << k);
    EXPECT_TRUE(pane.SaveChanges());
    EXPECT_EQ(k, kind);
  }
  pane.Done();
}

TEST_F(DialogTest, CalculationPaneSavesItsBoundsWithIterationOffAndCancelKeepsThem) {
  std::uint8_t automatic = 1;
  sw_dlg::TCalculate calc;
  calc.iterate = 0;
  calc.maxIterations = 2000;  // out of range: the box keeps 1 to 1000
  calc.maxDeviation = 0.5;
  sw_dlg::CCalculatePane pane;
  pane.Init(dlgtest::Area(270, 170), &automatic, &calc);
  EXPECT_EQ(1u, pane.Mode->GetValue());
  EXPECT_FALSE(pane.Iterate->Checked());
  pane.Iterations->SetValue(250);
  pane.Change->SetValue(2.25);
  pane.Mode->SetValue(2);
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(0, automatic);
  EXPECT_EQ(0, calc.iterate);
  EXPECT_EQ(250, calc.maxIterations);
  EXPECT_DOUBLE_EQ(2.25, calc.maxDeviation);
  pane.Done();
  bool ok = true;
  Drive<sw_dlg::CCalculateBox>([&] { ok = sw_dlg::DoCalculateBox(&bg, &automatic, &calc); },
                               {[&](sw_dlg::CCalculateBox& box) {
                                 auto* p = static_cast<sw_dlg::CCalculatePane*>(box.Pane());
                                 EXPECT_EQ(2u, p->Mode->GetValue());
                                 Click(box, *p->Iterate);
                                 ExpectPicture("calculate", box);
                                 Click(box, *box.Cancel);
                               }});
  EXPECT_FALSE(ok);
  EXPECT_EQ(0, calc.iterate);
  EXPECT_EQ(250, calc.maxIterations);
}

TEST_F(DialogTest, NameBoxGivesBackAtMostThirtyOneCharactersAndNothingOnCancel) {
  char name[33] = "Vrstva";
  vcom::CRect at;
  std::uint32_t result = 0;
  const std::string typed(32, 'a');
  Drive<sw_dlg::CNameBox>(
      [&] { result = sw_dlg::DoNameBox(&bg, at, 12, "Jméno vrstvy"_cz, 32, name); },
      {[&](sw_dlg::CNameBox& box) {
         EXPECT_EQ("Jméno vrstvy"_cz, box.WinTitle());
         EXPECT_EQ("Vrstva", box.Edit->Text());
         box.Edit->SetText(typed.c_str());
         Click(box, *box.OK);
       }});
  EXPECT_EQ(vcore::cmOK, result);
  EXPECT_EQ(std::string(31, 'a'), std::string(name));
  // A small buffer is never written past its end.
  char small[5] = "abcd";
  Drive<sw_dlg::CNameBox>([&] { result = sw_dlg::DoNameBox(&bg, at, 4, "Test", 4, small); },
                          {[&](sw_dlg::CNameBox& box) {
                             box.Edit->SetText("Dlouhé jméno"_cz);
                             Click(box, *box.OK);
                           }});
  EXPECT_STREQ("Dlou", small);
  // Cancel and the close box leave it as it was.
  Drive<sw_dlg::CNameBox>([&] { result = sw_dlg::DoNameBox(&bg, at, 4, "Test", 32, name); },
                          {[&](sw_dlg::CNameBox& box) {
                             box.Edit->SetText("jiné"_cz);
                             Click(box, *box.Cancel);
                           }});
  EXPECT_EQ(vcore::cmCancel, result);
  Drive<sw_dlg::CNameBox>([&] { result = sw_dlg::DoNameBox(&bg, at, 4, "Test", 32, name); },
                          {[&](sw_dlg::CNameBox& box) {
                             box.Edit->SetText("jiné"_cz);
                             CloseBox(box);
                           }});
  EXPECT_EQ(vcore::cmCancel, result);
  EXPECT_EQ(std::string(31, 'a'), std::string(name));
}

TEST_F(DialogTest, OptionBoxesEqualTheirGoldens) {
  sw_dlg::TCommonRec rec;
  std::uint8_t enter = 1;
  std::uint32_t units = sw_dlg::unInches, kind = 1;
  gr_dta::TStr80_ yes = {}, no = {};
  std::strcpy(yes, "Platí"_cz);
  std::strcpy(no, "Neplatí"_cz);
  Drive<sw_dlg::CUnits>([&] { sw_dlg::DoUnitsBox(&bg, &units); },
                        {[&](sw_dlg::CUnits& box) {
                           ExpectPicture("units", box);
                           Click(box, *box.Cancel);
                         }});
  Drive<sw_dlg::CLogicalFormat>([&] { sw_dlg::DoLogicalBox(&bg, &kind, &yes, &no); },
                                {[&](sw_dlg::CLogicalFormat& box) {
                                   ExpectPicture("logical", box);
                                   Click(box, *box.Cancel);
                                 }});
  // The common pane shown whole, as its property page shows it.
  vwin::CWindow win;
  win.Init(vcore::TRect{0, 0, 400, 230}, sw_dlg::kDialogKind, "Obecné"_cz);
  bg.Register(&win);
  sw_dlg::CCommonPane pane;
  vcom::CRect area;
  area.Init(0, 0, 390, 200);
  pane.Init(area, &rec, &enter);
  win.Register(&pane);
  win.Show();
  ExpectPicture("common", win);
  pane.Done();
  win.Done();
}

}  // namespace dlg_options_tests
