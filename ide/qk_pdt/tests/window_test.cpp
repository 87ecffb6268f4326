// The inspector window through its factory, headless, with the network
// driver's fixture files in a folder of the test's own and the settings
// under a private QK_HOME: building and activating it, its picture on the
// parameter tab, "Použít" writing the PAR and DMF equal to their goldens
// and asking to be closed, a declined PAR file, a translation error, the
// message list's F4, closing with Cancel and No, and the placement rule.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dv_note/textengine.h"
#include "dv_note/textview.h"
#include "document_helpers.h"
#include "golden_files.h"
#include "inspector_fixture.h"
#include "qk/cp1250.h"
#include "qk_pdt/chantable_view.h"
#include "qk_pdt/config_window.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/configurator.h"
#include "qk_pdt/ide_callback.h"
#include "qk_pdt/sheet.h"
#include "rtbase/storage.h"
#include "utilkit/regscan.h"
#include "rtbase/str.h"
#include "views/vview.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/vtest.h"
#include "views/view.h"

namespace qk_pdt {
namespace window_test {

// Built on tab 2, activated on tab 1 (no "InPar" yet) with the document
// translated; its picture; "Použít" writes both files as their goldens,
// tells the host the files and asks to be closed.
TEST_F(Window, BuildActivateApplyAndClose) {
  Open();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(configurator, nullptr);
  EXPECT_EQ(host.filesUsed, 1);
  EXPECT_EQ(Inspector()->ActiveTab(), kTextTab);
  EXPECT_EQ(window->WinTitle(), "Inspektor ovladače network"_cz);
  EXPECT_EQ(window->Rect.w, 700);
  EXPECT_FALSE(Inspector()->IsCommandEnabled(cmSearchDevices)) << "no driver library";
  configurator->Activate();
  EXPECT_EQ(Inspector()->ActiveTab(), kSheetTab);
  EXPECT_EQ(Inspector()->document.sections.count, 4u);
  EXPECT_EQ(Inspector()->errorCount, 0u);
  Settle();
  const QImage picture = vtest::WindowImage(window);
  ExpectGolden("config_window_sheet", picture, 48, 0.02);
  // The tabs with their icons, alone (the whole window's tolerance would
  // not see two small icons).
  vtab::CTab* tabs = Inspector()->tabs;
  qk::INT tx = 0, ty = 0;
  ASSERT_TRUE(tabs->PosInTop(tx, ty));
  const vcore::TRect first = tabs->TabRect(0), second = tabs->TabRect(1);
  const int right = std::max(first.x + first.w, second.x + second.w);
  const int bottom = std::max(first.y + first.h, second.y + second.h);
  ExpectGolden("config_window_tabs",
               picture.copy(tx + first.x, ty + std::min(first.y, second.y), right - first.x,
                            bottom - std::min(first.y, second.y)),
               48, 0.02);

  window->MakeEvent(kCommandKind, cmApply);
  Settle();
  const fs::path config = fs::path(QK_TEST_DATA_DIR) / "config";
  EXPECT_EQ(FileText(host.dir / "network.par"), FileText(config / "network.par.written"));
  EXPECT_EQ(FileText(host.dir / "network.dmf"), FileText(config / "network.dmf"));
  EXPECT_EQ(host.filesUsed, 2);
  EXPECT_EQ(host.closes, 1);
  EXPECT_TRUE(configurator->QueryClose());
}

// Leaving the sheet writes the document into the PAR editor; a value the
// PDT refuses keeps tab 2 with the box and the cursor on its line; F4
// cycles through the messages.
TEST_F(Window, ATranslationErrorKeepsTheTextTab) {
  Open();
  ASSERT_NE(window, nullptr);
  configurator->Activate();
  vtab::CTab* tabs = Inspector()->tabs;
  ASSERT_TRUE(tabs->ActivateTab(kTextTab - 1, false));
  dv_note::CTextView* par = Inspector()->parView;
  const char* chars = nullptr;
  DWORD n = 0;
  par->GetTextBlock(chars, n);
  EXPECT_EQ(std::string(chars, n), FileText(fs::path(QK_TEST_DATA_DIR) / "config" / "network.par.written"));

  const std::string bad = "[options]\r\nmax_exceptions=x\r\n[local_server]\r\nport=y\r\nclient=\r\n";
  par->Clear();
  par->InsertText(bad.data(), DWORD(bad.size()));
  par->SetSaved(false);  // as typing marks it
  testing::internal::CaptureStderr();
  EXPECT_FALSE(tabs->ActivateTab(kSheetTab - 1, false));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Při překladu nalezeny chyby!"), std::string::npos) << log;
  EXPECT_FALSE(Inspector()->IsCommandEnabled(cmAdd));
  EXPECT_EQ(Inspector()->ActiveTab(), kTextTab);
  EXPECT_EQ(Inspector()->errorCount, 3u);
  EXPECT_EQ(Inspector()->messageList->Count(), 3);
  ExpectGolden("config_window_messages", vtest::WindowImage(window), 48, 0.02);
  EXPECT_EQ(Inspector()->currentIndex, 1u);
  EXPECT_EQ(par->Line, 1u) << "the cursor on the first error's line (from 0)";
  const DWORD lines[] = {3, 4, 1};
  for (DWORD i = 0; i < 3; i++) {
    Inspector()->NextMessage();
    EXPECT_EQ(Inspector()->currentIndex, (i + 1) % 3 + 1);
    EXPECT_EQ(par->Line, lines[i]);
  }
  // "Přidat" does nothing; "Uzavřít" with unsaved text: Cancel keeps the
  // window, No lets it close without writing.
  window->MakeEvent(kCommandKind, cmAdd);
  Settle();
  ::setenv("QK_MSGBOX_ANSWERS", "cancel", 1);
  EXPECT_FALSE(Inspector()->QueryClose());
  ::setenv("QK_MSGBOX_ANSWERS", "no", 1);
  const std::string before = FileText(host.dir / "network.par");
  EXPECT_TRUE(Inspector()->QueryClose());
  EXPECT_EQ(FileText(host.dir / "network.par"), before);
}

// A missing PAR file the user declines to create: no window, no
// configurator.
TEST_F(Window, ADeclinedParFileBuildsNoWindow) {
  fs::remove(host.dir / "network.par");
  ::setenv("QK_MSGBOX_ANSWERS", "7", 1);  // No
  Open();
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(configurator, nullptr);
  EXPECT_EQ(host.filesUsed, 0);
  EXPECT_FALSE(fs::exists(host.dir / "network.par"));
}

// A PAR file that fails does not skip the channel map: declining the PAR
// file still asks for the missing map, which is created on Yes.
TEST_F(Window, AFailedParFileStillOpensTheMap) {
  fs::remove(host.dir / "network.par");
  fs::remove(host.dir / "network.dmf");
  ::setenv("QK_MSGBOX_ANSWERS", "7,6", 1);  // No to the PAR file, Yes to the map
  testing::internal::CaptureStderr();
  Open();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(window, nullptr);
  EXPECT_NE(log.find("Vytvořit nový mapovací soubor?"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(host.dir / "network.dmf"));
  EXPECT_FALSE(fs::exists(host.dir / "network.par"));
}

// The placement rule over a work area of 1024 x 768.
TEST(Placement, StoredOrDefaultRectangle) {
  struct Case {
    int found;
    std::int32_t stored[4];
    bool positive;
    vcore::TRect want;
  };
  const vcore::TRect centred{162, 134, 700, 500};
  const Case cases[] = {
      {0, {0, 0, 0, 0}, true, centred},
      {4, {10, 20, 640, 480}, true, {10, 20, 640, 480}},
      {4, {0, 20, 640, 480}, true, centred},
      {4, {0, 20, 640, 480}, false, {0, 20, 640, 480}},
      {4, {824, 20, 640, 480}, true, centred},
      {4, {823, 667, 640, 480}, true, {823, 667, 640, 480}},
      {4, {10, 668, 640, 480}, true, centred},
      {2, {10, 20, 0, 0}, true, centred},
  };
  for (const Case& c : cases) {
    const vcore::TRect r = PlaceWindow(c.found, c.stored, 1024, 768, c.positive);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
}

}  // namespace window_test
}  // namespace qk_pdt

namespace qk_pdt {
namespace window_test {

// "Použít" with a block that has no type, answered No: neither file is
// written and the window stays; on tab 2 a DMF that cannot be written
// gives its box, the PAR file is written all the same and the window
// stays; both leave the configuration unsaved, and "Použít" once the map
// can be written saves it; F4 without messages moves nothing.
TEST_F(Window, ApplyRefusalsKeepTheWindowOpen) {
  Open();
  ASSERT_NE(window, nullptr);
  configurator->Activate();
  Inspector()->NextMessage();
  EXPECT_EQ(Inspector()->currentIndex, 0u);
  const std::string par = FileText(host.dir / "network.par");
  DWORD first = 0, last = 0;
  Inspector()->document.channels.AppendSingleChannel(kNoNumber, kNoNumber, first, last, false);
  // Each script its own text: the same text again would not start anew.
  ::setenv("QK_MSGBOX_ANSWERS", "no,7", 1);
  testing::internal::CaptureStderr();
  window->MakeEvent(kCommandKind, cmApply);
  Settle();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Neúplná definice kanálů"), std::string::npos) << log;
  EXPECT_EQ(FileText(host.dir / "network.par"), par);
  EXPECT_EQ(FileText(host.dir / "network.dmf"), "begin\r\nend.\r\n");
  EXPECT_EQ(host.closes, 0);
  EXPECT_EQ(Inspector()->closing, 0);
  EXPECT_EQ(Inspector()->modified, 1) << "nothing was written: the configuration is unsaved";
  // Leaving the sheet with it, answered No: the block stands out,
  // selected, and the sheet stays.
  ::setenv("QK_MSGBOX_ANSWERS", "7,no", 1);
  EXPECT_FALSE(Inspector()->tabs->ActivateTab(kTextTab - 1, false));
  EXPECT_EQ(Inspector()->ActiveTab(), kSheetTab);
  EXPECT_EQ(Inspector()->channelTable->GetSelRow(), 3u);
  Settle();
  ExpectGolden("config_window_incomplete", vtest::WindowImage(window), 48, 0.02);

  // Tab 2 (answering Yes to the incomplete block), then a DMF path that
  // cannot be written.
  ::setenv("QK_MSGBOX_ANSWERS", "yes,6,6", 1);
  ASSERT_TRUE(Inspector()->tabs->ActivateTab(kTextTab - 1, false));
  fs::remove(host.dir / "network.dmf");
  fs::create_directory(host.dir / "network.dmf");
  fs::remove(host.dir / "network.par");
  testing::internal::CaptureStderr();
  window->MakeEvent(kCommandKind, cmApply);
  Settle();
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Nelze uložit mapovací soubor."), std::string::npos) << log;
  EXPECT_EQ(FileText(host.dir / "network.par"), FileText(fs::path(QK_TEST_DATA_DIR) / "config" / "network.par.written"));
  EXPECT_EQ(host.closes, 0);
  // The map is still unsaved: closing asks (Cancel keeps the window), and
  // "Použít" again, once the map can be written, writes the editor's map
  // and closes.
  ::setenv("QK_MSGBOX_ANSWERS", "cancel", 1);
  EXPECT_FALSE(Inspector()->QueryClose());
  fs::remove(host.dir / "network.dmf");
  window->MakeEvent(kCommandKind, cmApply);
  Settle();
  const char* chars = nullptr;
  DWORD n = 0;
  Inspector()->dmfView->GetTextBlock(chars, n);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(FileText(host.dir / "network.dmf"), std::string(chars, n));
  EXPECT_EQ(host.closes, 1);
}

// A maximised window stores "WinMax" and "InPar" and not its rectangle;
// the next factory opens 700 x 500 centred and maximises on showing.
TEST_F(Window, AMaximisedWindowKeepsTheLastNormalPlacement) {
  Open();
  ASSERT_NE(window, nullptr);
  window->Maximize();
  Close();
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  bool maximised = false;
  ReadPlacement(true, x, y, w, h, maximised);
  EXPECT_TRUE(maximised);
  EXPECT_EQ(w, 700);
  EXPECT_EQ(h, 500);
  Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Inspector()->maximiseOnShow, 0) << "shown by the test";
}

// The stand-alone editor: three paths, no callback, the PDT beside the
// driver; closing asks nobody.
TEST_F(Window, OpenEditorBuildsTheWindowWithoutACallback) {
  TPdtPath driver{}, par{}, dmf{};
  const std::string d = (host.dir / "network.so").string(), p = (host.dir / "network.par").string(),
                    m = (host.dir / "network.dmf").string();
  d.copy(driver.text, 259);
  p.copy(par.text, 259);
  m.copy(dmf.text, 259);
  window = OpenEditor(driver, par, dmf);
  ASSERT_NE(window, nullptr);
  background->RegisterFirst(window);
  EXPECT_EQ(Inspector()->callback, nullptr);
  EXPECT_EQ(IdeCallBack, nullptr);
  Inspector()->RestoreSettings();
  EXPECT_EQ(Inspector()->document.sections.count, 4u);
  window->MakeEvent(kCommandKind, cmClose);
  Settle();
  EXPECT_EQ(Inspector()->closing, 1);
  EXPECT_EQ(host.closes, 0);
}

}  // namespace window_test
}  // namespace qk_pdt

namespace qk_pdt {
namespace window_test {

// A driver that lists its own channels: its channel map is neither
// opened nor created nor written. A driver with a device search: the
// command is enabled.
TEST_F(Window, DriverLibrariesDecideTheChannelMapAndTheSearch) {
  fs::remove(host.dir / "network.dmf");
  fs::copy_file(fs::path(QK_PDT_DRIVERS) / "enumdrv.so", host.dir / "network.so");
  Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Inspector()->driverEnumeratesChannels, 1);
  EXPECT_FALSE(fs::exists(host.dir / "network.dmf"));
  EXPECT_FALSE(Inspector()->IsCommandEnabled(cmSearchDevices));
  configurator->Activate();
  window->MakeEvent(kCommandKind, cmSave);
  Settle();
  EXPECT_FALSE(fs::exists(host.dir / "network.dmf"));
  Close();

  fs::remove(host.dir / "network.so");
  fs::copy_file(fs::path(QK_PDT_DRIVERS) / "searchdrv.so", host.dir / "network.so");
  std::ofstream(host.dir / "network.dmf") << "begin\r\nend.\r\n";
  Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Inspector()->driverEnumeratesChannels, 0);
  EXPECT_TRUE(Inspector()->IsCommandEnabled(cmSearchDevices));
}

}  // namespace window_test
}  // namespace qk_pdt

namespace qk_pdt {
namespace window_test {

// The stored settings: "InPar" false keeps the text tab, the editor takes
// its number and keyword colours; repairing the channel map from a PAR
// text with errors leaves the map's text as it was, and from a good one
// writes the configuration's blocks.
TEST_F(Window, SettingsColoursAndRepair) {
  {
    vscan::CRegScannerA settings;
    const std::string inspector = SettingsPath(kInspectorSettings);
    ASSERT_TRUE(settings.Create(0, "", DWORD(inspector.size()), inspector.c_str(), w32::HKEY_CURRENT_USER));
    settings.SetKeyBool(5, "InPar", false);
    settings.Done();
    const std::string text = SettingsPath(kTextEditorSettings);
    ASSERT_TRUE(settings.Create(0, "", DWORD(text.size()), text.c_str(), w32::HKEY_CURRENT_USER));
    settings.SetKeyInt(12, "number color", 0x123456);
    settings.SetKeyInt(20, "system keyword color", 0x00FF00);
    settings.Done();
  }
  Open();
  ASSERT_NE(window, nullptr);
  configurator->Activate();
  EXPECT_EQ(Inspector()->ActiveTab(), kTextTab);
  EXPECT_EQ(Inspector()->parView->NumberColor, 0x123456u);
  EXPECT_EQ(Inspector()->keywordColour, 0x00FF00);

  dv_note::CTextView* par = Inspector()->parView;
  const std::string map = ViewText(Inspector()->dmfView);
  const std::string bad = "[local_server]\r\nblock=1,x,REAL,INPUT\r\n";
  par->Clear();
  par->InsertText(bad.data(), DWORD(bad.size()));
  ::setenv("QK_MSGBOX_ANSWERS", "yes,ok", 1);
  window->MakeEvent(kCommandKind, cmRepairChannelMap);
  Settle();
  EXPECT_EQ(ViewText(Inspector()->dmfView), map);
  EXPECT_EQ(Inspector()->errorCount, 1u);

  const std::string good = "[local_server]\r\nblock=3,4,REAL,INPUT\r\n";
  par->Clear();
  par->InsertText(good.data(), DWORD(good.size()));
  ::setenv("QK_MSGBOX_ANSWERS", "6", 1);
  window->MakeEvent(kCommandKind, cmRepairChannelMap);
  Settle();
  EXPECT_EQ(ViewText(Inspector()->dmfView), "begin\r\n  3 - 4 real input\r\nend.\r\n");
}

}  // namespace window_test
}  // namespace qk_pdt

namespace qk_pdt {
namespace window_test {

// A value typed into an open cell editor enters the document before the
// text tab is filled from it.
TEST_F(Window, AnOpenEditorsValueEntersBeforeTheTabChanges) {
  Open();
  ASSERT_NE(window, nullptr);
  configurator->Activate();
  Settle();
  CParSheetView* sheet = Inspector()->sheet;
  const DWORD options = Inspector()->document.SectionAt(0)->tableHandle;
  ASSERT_NE(options, 0u);
  sheet->ExpandTable(options);
  sheet->PrepareSheet();
  vtest::WindowImage(window);
  sheet->ShowCellEditor(options, 1, 2);
  auto* box = dynamic_cast<vcont::CIntegerCountBox*>(sheet->CellEditor);
  ASSERT_NE(box, nullptr);
  box->SetValue(777);
  ASSERT_TRUE(Inspector()->tabs->ActivateTab(kTextTab - 1, false));
  EXPECT_EQ(sheet->CellEditor, nullptr);
  Settle();
  EXPECT_EQ(Inspector()->modified, 1) << "the window heard of the edit";
  const std::string text = ViewText(Inspector()->parView);
  EXPECT_NE(text.find("max_exceptions  = 777"), std::string::npos) << text;
}

}  // namespace window_test
}  // namespace qk_pdt

namespace qk_pdt {
namespace window_test {

// The text tab shows the editor's own tools after the window's four,
// without its new, open and save; every tool has its icons; the sheet tab
// shows the window's tool box; the translation's "Překlad" window is gone once the tab changed.
TEST_F(Window, EachTabShowsItsToolBox) {
  Open();
  ASSERT_NE(window, nullptr);
  vtool::CToolBox* text = Inspector()->textToolBox;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(window->ToolBox, text);
  std::vector<std::uint32_t> commands;
  for (view::CView* v : text->Children())
    if (auto* tool = dynamic_cast<vtool::CToolButton*>(v)) commands.push_back(tool->Command);
  ASSERT_GE(commands.size(), 5u);
  EXPECT_EQ(commands[0], cmApply);
  EXPECT_EQ(commands[1], cmClose);
  EXPECT_EQ(commands[2], cmSave);
  for (std::uint32_t removed : {vdata::cmFileNew, vdata::cmFileOpen, vdata::cmFileSave})
    EXPECT_EQ(text->FindTool(removed), nullptr) << removed;
  EXPECT_NE(text->FindTool(dv_note::cmUndo), nullptr);
  EXPECT_GT(text->FindTool(dv_note::cmUndo)->Rect.x, text->FindTool(cmSave)->Rect.x);

  // Every tool shows an icon, with its grey form for a disabled tool.
  for (vtool::CToolBox* box : {text, Inspector()->toolBox})
    for (view::CView* v : box->Children())
      if (auto* tool = dynamic_cast<vtool::CToolButton*>(v)) {
        EXPECT_NE(tool->Icon, nullptr) << tool->Command;
        EXPECT_NE(tool->GreyIcon, nullptr) << tool->Command;
      }

  configurator->Activate();
  EXPECT_EQ(Inspector()->ActiveTab(), kSheetTab);
  EXPECT_EQ(window->ToolBox, Inspector()->toolBox);
  EXPECT_EQ(vtest::OpenWindow<CTranslateProgress>(), nullptr);
  ASSERT_TRUE(Inspector()->tabs->ActivateTab(kTextTab - 1, false));
  EXPECT_EQ(window->ToolBox, text);
}

}  // namespace window_test
}  // namespace qk_pdt

namespace qk_pdt {
namespace window_test {

// A channel's type and direction chosen in the channel table by keys
// alone: Enter on the type cell opens its pick list, Down moves to the
// next keyword and Enter takes it and opens the direction's list, whose
// choice Enter takes and closes; "Použít" writes the channel into the map.
TEST_F(Window, KeysChooseAChannelsTypeAndDirectionInTheTable) {
  Open();
  ASSERT_NE(window, nullptr);
  configurator->Activate();
  Settle();
  CChannelTable& channels = Inspector()->document.channels;
  DWORD first = 0, last = 0;
  ASSERT_TRUE(channels.AppendSingleChannel(kNoNumber, kNoNumber, first, last, false));
  CChannelTableView* table = Inspector()->channelTable;
  table->Refresh();
  const DWORD row = channels.GetBlockCount();
  table->SelTableCell(kChannelTable, row, ccType);
  table->Select();
  Settle();
  const auto key = [&](std::uint32_t vk) {
    vtest::KeyPress(window, vk, 0);
    vtest::KeyRelease(window, vk, 0);
    Settle();
  };
  key(vcore::VK_RETURN);
  auto* combo = dynamic_cast<vcont::CComboBox*>(table->CellEditor);
  ASSERT_NE(combo, nullptr) << "Enter opens the type's pick list";
  EXPECT_EQ(combo->GetSelIndex(), 0) << "on \"<nedefinován>\"";
  key(vcore::VK_DOWN);
  key(vcore::VK_RETURN);
  CChannelBlock* block = channels.GetBlock(row - 1);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(block->type, kNoNumber);
  EXPECT_EQ(table->GetSelColumn(), ccDirection);
  combo = dynamic_cast<vcont::CComboBox*>(table->CellEditor);
  ASSERT_NE(combo, nullptr) << "the direction's list opened next";
  key(vcore::VK_DOWN);
  key(vcore::VK_DOWN);
  key(vcore::VK_RETURN);
  EXPECT_EQ(table->CellEditor, nullptr);
  EXPECT_NE(block->direction, kNoNumber);
  EXPECT_EQ(Inspector()->modified, 1);

  // The new channel (the first free number, the first type, "output").
  window->MakeEvent(kCommandKind, cmApply);
  Settle();
  EXPECT_EQ(FileText(host.dir / "network.dmf"), FileText(fs::path(QK_TEST_DATA_DIR) / "config" / "network.dmf.keyed"));
  EXPECT_EQ(host.closes, 1);
}

}  // namespace window_test
}  // namespace qk_pdt
