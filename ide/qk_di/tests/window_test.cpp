// The inspector's window over the compiled fixture with a test editor for
// every kind: the exports the environment calls (with and without an
// inspector), switching editors and what a refusing editor keeps, F4 in
// the window, the editors' notifications about the identifier tree, and
// the tree's context menu.
#include "di_host.h"
#include "temp_home.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_di/values.h"
#include "qk_drv/driver.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "utilkit/regscan.h"
#include "views/vkeys.h"

using namespace qk::literals;

namespace window_tests {

using qk::DWORD;
using qk_dicom::CDITreeViewerItem;
using Call = di_host::CRecordingIDE::Call;

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_window_");
    editors_ = std::make_unique<di_tests::CTestEditors>();
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    di = host->inspector;
    log().clear();
  }
  void TearDown() override {
    host.reset();
    editors_.reset();
    home_.reset();
  }
  std::vector<std::string>& log() { return editors_->log; }
  di_tests::CTestEditor* Editor(DWORD kind) { return static_cast<di_tests::CTestEditor*>(di->EditorOfKind(kind)); }
  CDITreeViewerItem* Item(const char* path) {
    CDITreeViewerItem* item = host->ItemOf(path);
    EXPECT_NE(nullptr, item) << path;
    return item;
  }
  void Select(CDITreeViewerItem* item) { di->tree->SelectItem(item, true); }
  void Command(std::uint32_t code, void* source = nullptr, std::uint32_t kind = vcore::evCommand) {
    vcore::TEvent ev;
    ev.Kind = kind;
    ev.Code = code;
    ev.Data = source;
    di->ReceiveEvent(&ev);
  }
  void Notify(std::uint32_t code, const void* p1, const void* p2 = nullptr) {
    vcore::TEvent ev;
    ev.Kind = qk_dicom::kNotificationKind;
    ev.Code = code;
    qk_dicom::SetNotificationParameters(ev, reinterpret_cast<std::uintptr_t>(p1), reinterpret_cast<std::uintptr_t>(p2));
    di->ReceiveEvent(&ev);
  }
  bool KeyExists() {
    vscan::CRegScannerA reg;
    const std::string path = qk_dicom::GetRegistryPath(0, "").Text;
    const bool ok = reg.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER);
    if (ok) reg.Done();
    return ok;
  }
  // Removes the inspectors' key from its parent.
  void DeleteKey() {
    const std::string path = qk_dicom::GetRegistryPath(0, "").Text;
    const std::size_t cut = path.rfind('\\');
    ASSERT_NE(std::string::npos, cut);
    const std::string parent = path.substr(0, cut), name = path.substr(cut + 1);
    vscan::CRegScannerA reg;
    ASSERT_TRUE(reg.Init(0, "", DWORD(parent.size()), parent.c_str(), w32::HKEY_CURRENT_USER));
    EXPECT_TRUE(reg.DeleteSection(DWORD(name.size()), name.c_str()));
    reg.Done();
  }
  std::string SelectedPath() {
    char path[qk_di::kTreePathHigh + 1] = {};
    di->tree->GetSelPath(qk_di::kTreePathHigh, path);
    return path;
  }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_tests::CTestEditors> editors_;
  std::unique_ptr<di_host::CHost> host;
  qk_di::CDataInspector* di = nullptr;
};

TEST(EditorWindowExports, GivenNoInspectorTheyAnswerTheirNeutralResults) {
  EXPECT_TRUE(qk_di::InvalidateData(nullptr, nullptr));
  EXPECT_TRUE(qk_di::CheckIfDataInspectorCanBeLeft(nullptr));
  EXPECT_TRUE(qk_di::UpdateDataBeforeGenerate(nullptr));
  qk_di::RebuildData(nullptr, nullptr);
  qk_di::BuildCodeRequestCompleted(nullptr);
  qk_di::DriverConfigurationUpdated(nullptr, nullptr);
  // A view that is no inspector counts as none.
  view::CView other;
  EXPECT_TRUE(qk_di::InvalidateData(nullptr, &other));
  EXPECT_TRUE(qk_di::CheckIfDataInspectorCanBeLeft(&other));
}

TEST_F(EditorWindow, EveryEditorIsMadeWithItsKindsArgumentsAndLearnsTheCompiler) {
  for (DWORD i = 0; i < qk_di::kEditorSlotCount; ++i) {
    auto* e = static_cast<di_tests::CTestEditor*>(di->editors[i]);
    ASSERT_NE(nullptr, e) << i;
    EXPECT_EQ(qk_di::kEditorSlots[i].treeItemKind, e->kind) << i;
    EXPECT_EQ(host->compiler, e->compiler) << i;
    EXPECT_EQ(di, e->eventHandler) << i;
    EXPECT_EQ(&di->settings, e->settings) << i;
  }
  // The element editor is the second item editor with the list's context;
  // the kinds' sections editor and the section editor take the flag.
  EXPECT_EQ(15u, Editor(qk_dicom::tikElement)->context);
  EXPECT_FALSE(Editor(qk_dicom::tikElement)->flag);
  EXPECT_EQ(11u, Editor(qk_dicom::tikKindSections)->context);
  EXPECT_TRUE(Editor(qk_dicom::tikKindSections)->flag);
  EXPECT_EQ(1u, Editor(qk_dicom::tikDirectories)->context);
  // A kind whose module registered no maker has no editor.
  qk_di::RegisterDataEditor(qk_dicom::tikComment, {});
  auto* other = static_cast<qk_di::CDataInspector*>(qk_di::MakeDataInspector({0, 0, 400, 300}, nullptr, nullptr, nullptr));
  EXPECT_EQ(nullptr, other->EditorOfKind(qk_dicom::tikComment));
  EXPECT_NE(nullptr, other->EditorOfKind(qk_dicom::tikSettings));
  other->Done();
  delete other;
}

TEST_F(EditorWindow, SwitchingReportsEveryChangeOfKindAndPlaceholdersShowTheirParent) {
  // "<přidat sekci>" has no editor: its parent's editor is shown.
  Select(Item("Datové elementy\\<přidat sekci>"_cz));
  EXPECT_EQ("Datové elementy"_cz, SelectedPath());
  EXPECT_EQ(Editor(qk_dicom::tikDataElements), di->currentEditor);
  Select(Item("Datové elementy\\var Globals"_cz));
  Select(Item("Datové elementy\\var Spare"_cz));  // the same kind: not reported again
  Select(Item("Datové elementy\\var Globals\\Skalární\\level"_cz));
  const std::vector<Call> changes = {{"CheckEditorChange", 2, qk_dicom::tikDataElements},
                                     {"CheckEditorChange", 2, qk_dicom::tikSection},
                                     {"CheckEditorChange", 2, qk_dicom::tikElement}};
  EXPECT_EQ(changes, host->ide.CallsOf("CheckEditorChange"));
  EXPECT_EQ(Item("Datové elementy\\var Globals\\Skalární\\level"_cz), Editor(qk_dicom::tikElement)->shownItem);
  // The section editor was left before the element editor was shown, and
  // each was handed its item with the buttons' states before activation.
  const std::vector<std::string> last(log().end() - 3, log().end());
  const std::vector<std::string> expected = {"12: Deactivate keep=0", "19: Show keep=0 expert=0 network=0",
                                             "19: Activate 19"};
  EXPECT_EQ(expected, last);
  EXPECT_EQ(di->editorPane->Second(), Editor(qk_dicom::tikElement));
}

TEST_F(EditorWindow, AnEditorThatRefusesKeepsTheSelectorTheButtonsAndTheSelection) {
  CDITreeViewerItem* level = Item("Datové elementy\\var Globals\\Skalární\\level"_cz);
  Select(level);
  Editor(qk_dicom::tikElement)->refuse = true;
  // The selector goes back to its position.
  di->treeSelector->SetSel(3);
  Command(vcont::ncSelectionConfirmed, di->treeSelector);
  EXPECT_EQ(0, di->treeSelector->GetSel());
  EXPECT_EQ(1u, di->treeSelectorIndex);
  EXPECT_EQ(level, di->tree->GetSelectedItem());
  // The buttons toggle back.
  for (vtool::CToolCheckBox* button : {di->expertAttributesButton, di->networkAttributesButton}) {
    button->SetChecked(true);
    Command(button->Command, button);
    EXPECT_FALSE(button->Checked()) << button->Command;
  }
  // Another item: the selection stays, the refusal is listed once.
  Select(Item("Datové elementy\\var Spare"_cz));
  EXPECT_EQ(level, di->tree->GetSelectedItem());
  ASSERT_EQ(1, di->errorList->Count());
  EXPECT_EQ("bad input", di->errorList->Item(0)->Text);
  // With an error listed already the refusal adds nothing.
  qk_di::AddDataElementError(di, false, 0, 5, "other", 6, "listed");
  di->ShowErrors(false, false, false);
  Select(Item("Datové elementy\\var Spare"_cz));
  ASSERT_EQ(1, di->errorList->Count());
  EXPECT_EQ("other: listed", di->errorList->Item(0)->Text);
  EXPECT_EQ(Editor(qk_dicom::tikElement), di->currentEditor);
  EXPECT_EQ(1u, host->ide.CallsOf("CheckEditorChange").size());
}

TEST_F(EditorWindow, F4AndShiftF4PressedInTheWindowStepThroughTheErrors) {
  Select(Item("Datové elementy\\var Globals\\Skalární\\level"_cz));
  for (const char* m : {"one", "two", "three"}) qk_di::AddDataElementError(di, false, 0, 0, "", 3, m);
  di->ShowErrors(false, false, false);
  ASSERT_EQ(3, di->errorList->Count());
  di->tree->Select();
  vtest::KeyPress(&host->win, vcore::VK_F4, 0);
  EXPECT_EQ(1, di->errorList->GetSel());
  vtest::KeyPress(&host->win, vcore::VK_F4, 0, vcore::kcShift);
  vtest::KeyPress(&host->win, vcore::VK_F4, 0, vcore::kcShift);
  EXPECT_EQ(2, di->errorList->GetSel());  // before the first: the last
  // Each step went to the shown editor's error.
  EXPECT_EQ(3, std::count(log().begin(), log().end(), "19: GoToError"));
  // The inspector takes both keys while it has the focus, errors listed or
  // not: the environment, which steps through its own messages with them,
  // gets only the keys nobody took.
  di->FreeErrors();
  for (std::uint32_t modifiers : {0u, std::uint32_t(vcore::kcShift)}) {
    vcore::TEvent key;
    key.Kind = vcore::evKeyDown;
    key.Code = vcore::MakeKeyCode(vcore::VK_F4, 0, modifiers);
    di->ReceiveEvent(&key);
    EXPECT_EQ(0u, key.Kind) << modifiers;
  }
}

TEST_F(EditorWindow, InvalidatedDataLeaveAnEmptyTreeAndNothingIsWrittenAfterwards) {
  Select(Item("Datové elementy\\var Globals"_cz));
  ASSERT_TRUE(qk_di::InvalidateData(nullptr, di));
  EXPECT_EQ(nullptr, di->tree->GetFirst());
  EXPECT_EQ(nullptr, di->tree->compiler);
  EXPECT_EQ(qk_dicom::tikNone, di->currentKind);
  EXPECT_FALSE(di->DataValid());
  // What InvalidateData wrote while the data were valid is removed; from
  // now on nothing is written, by the exports or by the end.
  DeleteKey();
  ASSERT_FALSE(KeyExists());
  EXPECT_TRUE(qk_di::CheckIfDataInspectorCanBeLeft(di));
  EXPECT_TRUE(qk_di::UpdateDataBeforeGenerate(di));
  host.reset();
  EXPECT_FALSE(KeyExists());
}

TEST_F(EditorWindow, InvalidatingIsRefusedByAnEditorThatCannotBeLeft) {
  Select(Item("Datové elementy\\var Globals"_cz));
  Editor(qk_dicom::tikSection)->refuse = true;
  EXPECT_FALSE(qk_di::InvalidateData(nullptr, di));
  EXPECT_FALSE(qk_di::CheckIfDataInspectorCanBeLeft(di));
  EXPECT_FALSE(qk_di::UpdateDataBeforeGenerate(di));
  EXPECT_NE(nullptr, di->tree->GetFirst());
  EXPECT_TRUE(di->DataValid());
}

TEST_F(EditorWindow, RebuildDataRestoresTheStoredStateAndShowsTheSelectionsEditor) {
  di->treeSelector->SetSel(3);  // "Proměnné"
  Command(vcont::ncSelectionConfirmed, di->treeSelector);
  ASSERT_EQ(qk_di::ditVariables, qk_di::treeSelectorOrder[di->treeSelectorIndex]);
  Select(Item("Proměnné\\var Spare\\Skalární\\spare_value"_cz));
  di->editorPane->SetSplit(300);
  const double ratio = di->editorPane->Ratio;
  ASSERT_TRUE(qk_di::InvalidateData(nullptr, di));
  log().clear();
  qk_di::RebuildData(host->compiler, di);
  EXPECT_EQ(4u, di->treeSelectorIndex);
  EXPECT_EQ(3, di->treeSelector->GetSel());
  EXPECT_EQ("Proměnné\\var Spare\\Skalární\\spare_value"_cz, SelectedPath());
  EXPECT_TRUE(di->tree->GetSelectedItem()->Parent()->Expanded());
  EXPECT_NEAR(ratio, di->editorPane->Ratio, 1e-6);
  EXPECT_EQ(Editor(qk_dicom::tikElement), di->currentEditor);
  EXPECT_EQ("19: Activate 19", log().back());
}

TEST_F(EditorWindow, UpdateDataBeforeGenerateShowsTheEditorAgainKeepingItsChanges) {
  Select(Item("Datové elementy\\var Globals\\Skalární\\level"_cz));
  log().clear();
  EXPECT_TRUE(qk_di::UpdateDataBeforeGenerate(di));
  const std::vector<std::string> expected = {"19: Deactivate keep=1", "19: Deactivate keep=1",
                                             "19: Show keep=1 expert=0 network=0", "19: Activate 19"};
  EXPECT_EQ(expected, log());
}

TEST_F(EditorWindow, DriverConfigurationUpdatedReloadsTheChannelMapFromItsFile) {
  CDITreeViewerItem* narrow = Item("Ovladače\\narrow"_cz);
  ASSERT_NE(nullptr, narrow->driver->PReadData);
  const std::filesystem::path map = std::filesystem::path(::testing::TempDir()) / "qk_di_reloaded.dmf";
  const auto write = [&](const char* text) { std::ofstream(map, std::ios::binary) << text; };
  qk_data::TDriverReadData& data = *narrow->driver->PReadData;
  std::snprintf(data.MapFile, sizeof data.MapFile, "%s", map.c_str());
  const auto has = [&](DWORD channel) {
    DWORD type = 0, direction = 0;
    char msg[256] = {};
    return data.Map != nullptr && data.Map->Get(sizeof msg - 1, msg, channel, type, direction);
  };
  write("begin\n  20 real input\nend\n");
  qk_di::DriverConfigurationUpdated(di, narrow->driver);
  EXPECT_TRUE(has(20));
  EXPECT_FALSE(has(1));
  write("begin\n  21 real output\nend\n");
  qk_di::DriverConfigurationUpdated(di, narrow->driver);
  EXPECT_TRUE(has(21));
  EXPECT_FALSE(has(20));
  std::filesystem::remove(map);
}

TEST_F(EditorWindow, NotificationsOfTheEditorsKeepTheTreeInStepWithTheIdentifierTree) {
  qk_comp::CCompiler* c = host->compiler;
  CDITreeViewerItem* scalars = Item("Datové elementy\\var Spare\\Skalární"_cz);
  Select(scalars);
  // A new element of the section: its item before "<přidat element>".
  DWORD bits = 0;
  qk_dicom::GetCreateDEKindOfDEK(qk_dicom::dekVariable, bits);
  qk_expr::CDataElement* element = nullptr;
  ASSERT_TRUE(c->CreateElement(0x800000, 0, bits, false, element));
  bool others = false;
  ASSERT_EQ(0u, element->CopyAttributes(Item("Datové elementy\\var Spare\\Skalární\\spare_value"_cz)->element, others));
  element->SetId(5, "fresh1");  // highest index, then the text
  ASSERT_TRUE(c->GlobalTree.AddElementToSection(5, "fresh1", scalars->section, element));
  host->ide.calls.clear();
  Notify(qk_di::ntElementAdded, element);
  CDITreeViewerItem* fresh = di->tree->GetItemOfId(reinterpret_cast<std::uintptr_t>(element));
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(qk_dicom::tikElement, fresh->kind);
  EXPECT_EQ("fresh1", fresh->Text);
  EXPECT_EQ(scalars->section, fresh->section);
  EXPECT_NE(0u, fresh->Flags & vcont::tfDraggable);
  ASSERT_GE(scalars->Children().size(), 2u);
  EXPECT_EQ(fresh, scalars->Children()[scalars->Children().size() - 2].get());
  EXPECT_EQ((std::vector<Call>{{"SetSaved", 2, 0}}), host->ide.calls);
  EXPECT_NE(std::string::npos, host->WrittenBack().find("fresh1"));

  // Renamed in the core: the item follows; removed: the item goes.
  Notify(qk_di::ntNameChanged, element);
  EXPECT_EQ("fresh1", fresh->Text);
  Notify(qk_di::ntItemRemoved, element);
  EXPECT_EQ(nullptr, di->tree->GetItemOfId(reinterpret_cast<std::uintptr_t>(element)));

  // A driver added to the drivers' list.
  CDITreeViewerItem* drivers = Item("Ovladače"_cz);
  CDITreeViewerItem* idle = Item("Ovladače\\idle"_cz);
  Select(drivers);
  const std::size_t before = drivers->Children().size();
  Notify(qk_di::ntDriverAdded, idle->driver);
  ASSERT_EQ(before + 1, drivers->Children().size());
  auto* added = static_cast<CDITreeViewerItem*>(drivers->Children()[before - 1].get());
  EXPECT_EQ(qk_dicom::tikDriver, added->kind);
  EXPECT_EQ(idle->driver, added->driver);
  EXPECT_EQ(qk_bmp::piDrivers, added->Icon);
  EXPECT_EQ(qk_dicom::tikAddDriver, static_cast<CDITreeViewerItem*>(drivers->Children().back().get())->kind);

  // Any other command goes to the shown editor; the tree's codes from
  // another view are the splitter's alone.
  log().clear();
  Command(13007);
  Command(vcont::ncSelectionMoved, &host->win);
  EXPECT_EQ(std::vector<std::string>{"7: Event 13007"}, log());
}

// The context menu: its question in the log (headless menus log their
// items and take the dialog script's answer) and the command it gives.
class ContextMenu : public EditorWindow {
 protected:
  std::string Menu(CDITreeViewerItem* item, const char* answer) {
    const std::filesystem::path script = std::filesystem::path(::testing::TempDir()) / "qk_di_menu_answers";
    std::ofstream(script, std::ios::binary) << answer << "\n";
    setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
    Select(item);
    testing::internal::CaptureStderr();
    Command(vcont::tcContextClick, di->tree);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("QK_DIALOG_ANSWERS");
    // "menu at x,y: [command text] ... -> answer" (UTF-8).
    const std::size_t at = err.find("menu at ");
    if (at == std::string::npos) return "";
    const std::size_t colon = err.find(':', at);
    const std::string line = err.substr(colon + 1, err.find('\n', colon) - colon - 1);
    return line.substr(0, line.rfind(" -> "));
  }
};

TEST_F(ContextMenu, ItemsFollowTheKindAndTheChosenCommandRuns) {
  di->expertAttributesButton->SetChecked(true);
  di->CreateTree(qk_di::ditAll);
  // The chosen command is the inspector's: naming opens its editor.
  std::string items;
  bool naming = false;
  vtest::RunWithSteps([&] { items = Menu(Item("Datové elementy\\var Globals"_cz), "13100"); },
                      {[&] {
                        naming = true;
                        view::EndModalRun(di->nameEditor, vcore::cmCancel);
                      }},
                      [&] { return di->nameEditor != nullptr; });
  EXPECT_EQ(" [13090 Vložit] [13060 Smazat] [13100 Přejmenovat]", items);
  EXPECT_TRUE(naming);
  EXPECT_EQ(" [13060 Smazat] [13100 Přejmenovat]", Menu(Item("Ovladače\\narrow"_cz), "cancel"));
  EXPECT_EQ(" [13090 Vložit] [13060 Smazat]",
            Menu(Item("Datové elementy\\var Spare\\Uživatelské procedury\\Reset"_cz), "cancel"));
  // An event procedure that is not defined has nothing to delete.
  EXPECT_EQ("", Menu(Item("Datové elementy\\var Spare\\Událostní procedury\\OnStartup()"_cz), "cancel"));
  // Other kinds have no menu, and the editor is the one shown.
  EXPECT_EQ("", Menu(Item("Datové elementy"_cz), "cancel"));
  EXPECT_EQ(Editor(qk_dicom::tikDataElements), di->currentEditor);
}

}  // namespace window_tests
