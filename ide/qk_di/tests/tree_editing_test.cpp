// Editing the inspector's tree over the compiled fixture with the real
// editors: naming sections, modules and drivers in place (the edit box
// driven from a timer while it runs), new modules, drivers, sections and
// elements from their placeholders, Insert and Delete with their boxes,
// the data elements overview's commands with the new identifier dialog,
// and user procedures placed in the scheduler's list.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_di/new_id_box.h"
#include "qk_di/procedures.h"
#include "qk_di/tree_editing.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qk_iprc/param_editor.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_sys/scheduler.h"
#include "views/vkeys.h"

using namespace qk::literals;

namespace tree_editing_tests {

using qk::DWORD;
using qk_dicom::CDITreeViewerItem;

class TreeEditing : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_tree_editing_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    di = host->inspector;
  }
  void TearDown() override {
    unsetenv("QK_MSGBOX_ANSWERS");
    host.reset();
    home_.reset();
  }
  CDITreeViewerItem* Item(const std::string& path) {
    CDITreeViewerItem* item = host->ItemOf(path);
    EXPECT_NE(nullptr, item) << di_tests::Utf8(path);
    return item;
  }
  bool Select(const std::string& path) {
    CDITreeViewerItem* item = Item(path);
    if (item != nullptr) di->tree->SelectItem(item, true);
    return item != nullptr && di->tree->Selected() == item;
  }
  // A placeholder is selected without telling the inspector (which would
  // move the selection to the placeholder's parent).
  bool Place(const std::string& path) {
    CDITreeViewerItem* item = Item(path);
    if (item != nullptr) di->tree->SelectItem(item);
    return item != nullptr && di->tree->Selected() == item;
  }
  void Command(std::uint32_t code, void* source = nullptr) {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = code;
    ev.Data = source;
    di->ReceiveEvent(&ev);
  }
  vcont::CEditBox* NameBox() { return dynamic_cast<vcont::CEditBox*>(di->nameEditor); }
  qk_di::CInPlaceSectionBox* SectionBox() {
    return dynamic_cast<qk_di::CInPlaceSectionBox*>(di->nameEditor);
  }
  void Type(const std::string& text) {
    for (char c : text)
      vtest::KeyPress(&host->win, 0, static_cast<std::uint8_t>(c));
  }
  void Key(std::uint32_t key) { vtest::KeyPress(&host->win, key, 0); }
  // Runs an operation that names in place while the steps act on the
  // editor; the number of steps that ran.
  std::size_t WhileNaming(const std::function<void()>& run,
                          std::vector<std::function<void()>> steps) {
    // A step that failed leaves the editor open: the last one ends it.
    steps.push_back([this] { view::EndModalRun(di->nameEditor, vcore::cmCancel); });
    return vtest::RunWithSteps(run, std::move(steps), [this] { return di->nameEditor != nullptr; });
  }
  // Names the selected item by typing a text over the one it shows.
  bool NameSelected(const std::string& text) {
    bool result = false;
    WhileNaming([&] { result = di->EditTreeItemName(); }, {[&] {
                  ASSERT_NE(nullptr, NameBox());
                  NameBox()->SetText("");
                  Type(text);
                  Key(vcore::VK_RETURN);
                }});
    return result;
  }
  // The lines of the error pane.
  std::vector<std::string> ErrorLines() {
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= di->errorList->Count(); ++i)
      lines.push_back(di->errorList->GetString(i));
    return lines;
  }
  std::string Written() { return di_tests::Utf8(host->WrittenBack()); }
  static std::int32_t IconWidthOf(CDITreeViewerItem* item) { return item->IconWidth(); }
  static std::size_t IndexOf(CDITreeViewerItem* item) {
    const auto& siblings = item->Parent()->Children();
    for (std::size_t i = 0; i < siblings.size(); ++i)
      if (siblings[i].get() == item) return i;
    return siblings.size();
  }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  qk_di::CDataInspector* di = nullptr;
};

// --- Naming in place
// ---------------------------------------------------------------------------------

TEST_F(TreeEditing, RenameOpensTheBoxOverTheSectionsTextAndEnterRenamesIt) {
  ASSERT_TRUE(Select("Datové elementy\\const Limity"_cz));
  CDITreeViewerItem* item = di->tree->Selected();
  vcore::TRect label;
  ASSERT_TRUE(di->tree->GetItemRect(item, vcont::CTreeViewerPane::erLabel, label));
  host->ide.calls.clear();
  std::string shown;
  vcore::TRect at{};
  WhileNaming([&] { Command(qk_di::cmRenameItem); }, {[&] {
                ASSERT_NE(nullptr, NameBox());
                shown = NameBox()->Text();
                at = di->nameEditor->Rect;
                ExpectGolden("tree_rename_section", vtest::WindowImage(&host->win), 0, 0.001);
                NameBox()->SetText("");
                Type("Nova");
                Key(vcore::VK_RETURN);
              }});
  EXPECT_EQ("Limity", shown);
  // Over the text: right of the icon, on the item's row.
  std::int32_t iw = 0, ih = 0;
  vgr::GetIconSize(item->Icon, iw, ih);
  EXPECT_EQ(di->tree->Rect.x + label.x + iw + 2, at.x);
  EXPECT_EQ(di->tree->Rect.y + label.y, at.y);
  EXPECT_EQ(nullptr, di->nameEditor);
  EXPECT_EQ("Nova", item->Text);
  EXPECT_NE(nullptr, host->ItemOf("Datové elementy\\const Nova"_cz));
  ASSERT_FALSE(host->ide.CallsOf("SetSaved").empty());
  EXPECT_EQ((di_host::CRecordingIDE::Call{"SetSaved", 2, 0}), host->ide.CallsOf("SetSaved").back());
  const std::string written = Written();
  EXPECT_NE(std::string::npos, written.find("const Nova;")) << written;
  EXPECT_EQ(std::string::npos, written.find("Limity")) << written;
}

TEST_F(TreeEditing, AnEmptyNameResetsTheSectionsNameUntilTheTreeIsBuiltAgain) {
  ASSERT_TRUE(Select("Datové elementy\\var Spare"_cz));
  CDITreeViewerItem* item = di->tree->Selected();
  const std::size_t at = IndexOf(item);
  EXPECT_TRUE(NameSelected(""));
  EXPECT_EQ("", item->Text);
  EXPECT_EQ(std::string::npos, Written().find("Spare"));
  di->RebuildData(host->compiler);
  CDITreeViewerItem* all = Item("Datové elementy"_cz);
  ASSERT_NE(nullptr, all);
  EXPECT_EQ(qk_di_::_NoName, all->Children()[at]->Text);
}

TEST_F(TreeEditing, TheNameBoxRefusesALeadingDigitAndSeparatorsAndEscapeCancels) {
  ASSERT_TRUE(Select("Datové elementy\\const Limity"_cz));
  std::string typed, afterHome;
  bool result = true;
  WhileNaming([&] { result = di->EditTreeItemName(); }, {[&] {
                NameBox()->SetText("");
                Type("9a b.c");
                typed = NameBox()->Text();
                Key(vcore::VK_HOME);
                Type("7");
                afterHome = NameBox()->Text();
                Key(vcore::VK_ESCAPE);
              }});
  EXPECT_EQ("abc", typed);
  EXPECT_EQ("abc", afterHome);
  EXPECT_FALSE(result);
  EXPECT_EQ("Limity", di->tree->Selected()->Text);
}

TEST_F(TreeEditing, ThePressOutsideAcceptsTheRightButtonCancelsAndTheBoxGrowsWithItsText) {
  ASSERT_TRUE(Select("Datové elementy\\const Limity"_cz));
  CDITreeViewerItem* item = di->tree->Selected();
  const std::string longer = "a_name_longer_than_limity";
  // Typed over, then right-pressed: nothing changes.
  bool result = true;
  WhileNaming([&] { result = di->EditTreeItemName(); }, {[&] {
                Type("x");
                vtest::MousePress(&host->win, 600, 300, vcore::mbRight);
              }});
  EXPECT_FALSE(result);
  EXPECT_EQ("Limity", item->Text);
  // A longer text widens the box; a left press in the editor area accepts.
  std::int32_t before = 0, after = 0;
  WhileNaming([&] { result = di->EditTreeItemName(); }, {[&] {
                before = di->nameEditor->Rect.w;
                NameBox()->SetText("");
                Type(longer);
                after = di->nameEditor->Rect.w;
                vtest::MousePress(&host->win, 600, 300, vcore::mbLeft);
              }});
  EXPECT_LT(before, after);
  EXPECT_LE(di->tree->Rect.x + after, di->tree->Rect.x + di->tree->Rect.w);
  EXPECT_TRUE(result);
  EXPECT_EQ(longer, item->Text);
}

TEST_F(TreeEditing, ModulesAndDriversGetTheirNewIdentifiers) {
  struct TCase {
    const char* path;
    const char* name;
    const char* written;
  };
  for (const TCase& c : {TCase{"Moduly\\other", "jiny", "module jiny"},
                         TCase{"Ovladače\\idle"_cz, "klidny", "klidny : 'qkt_drv_narrow.dll'"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Select(c.path));
    CDITreeViewerItem* item = di->tree->Selected();
    EXPECT_TRUE(NameSelected(c.name));
    EXPECT_EQ(c.name, item->Text);
    const std::string written = Written();
    EXPECT_NE(std::string::npos, written.find(c.written)) << written;
  }
}

TEST_F(TreeEditing, ANameAlreadyUsedIsListedAsNameAndMessageAndNothingChanges) {
  struct TCase {
    const char* path;
    const char* name;
  };
  // A module through the conflict check, a section through the core.
  for (const TCase& c :
       {TCase{"Moduly\\other", "faraway"}, TCase{"Datové elementy\\var Spare"_cz, "Twins"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Select(c.path));
    CDITreeViewerItem* item = di->tree->Selected();
    const std::string before = item->Text;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(NameSelected(c.name));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(before, item->Text);
    const std::vector<std::string> lines = ErrorLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(0u, lines.front().rfind(std::string(c.name) + ": ", 0))
        << di_tests::Utf8(lines.front());
    EXPECT_NE(std::string::npos, Written().find(before));
  }
}

// --- New objects
// -------------------------------------------------------------------------------------

TEST_F(TreeEditing, ANewModuleComesBeforeItsPlaceholderAndSetsTheImportedModulesFlag) {
  host->compiler->Blocks[qk_comp::bkImport].Flag1 = 0;
  ASSERT_TRUE(Place("Moduly\\<přidat modul>"_cz));
  CDITreeViewerItem* placeholder = di->tree->Selected();
  WhileNaming([&] { Command(vcont::ncSelectionConfirmed, di->tree); }, {[&] {
                EXPECT_EQ("", NameBox()->Text());
                Type("nový_import"_cz);
                Key(vcore::VK_RETURN);
              }});
  CDITreeViewerItem* module = host->ItemOf("Moduly\\nový_import"_cz);
  ASSERT_NE(nullptr, module);
  EXPECT_EQ(qk_dicom::tikModule, module->kind);
  EXPECT_EQ(IndexOf(placeholder) - 1, IndexOf(module));
  EXPECT_EQ(module, di->tree->Selected());
  EXPECT_EQ(1u, host->compiler->Blocks[qk_comp::bkImport].Flag1);
  EXPECT_NE(std::string::npos, Written().find("nový_import")) << "written";
  // Insert on a module or a driver does nothing.
  for (const char* path : {"Moduly\\other", "Ovladače\\narrow"_cz}) {
    ASSERT_TRUE(Select(path));
    const std::size_t count = di->tree->Selected()->Parent()->Children().size();
    bool opened = false;
    WhileNaming([&] { Command(qk_dicom::kNotifyInsert); }, {[&] { opened = true; }});
    EXPECT_FALSE(opened) << path;
    EXPECT_EQ(count, di->tree->Selected()->Parent()->Children().size()) << path;
  }
}

// In the window: reaching a placeholder passes the selection to its parent,
// yet a double click on it, or Enter while it keeps the focus, names it.
TEST_F(TreeEditing, InTheWindowAPlaceholderIsNamedByADoubleClickOrByEnter) {
  const auto point = [&](const std::string& path, std::int32_t& x, std::int32_t& y) {
    CDITreeViewerItem* item = Item(path);
    if (item == nullptr) return false;
    for (auto* p = item->Parent(); p != nullptr; p = p->Parent()) di->tree->Expand(p, false, false);
    di->tree->TreeUpdated();
    di->tree->Pane->ShowRow(di->tree->Pane->RowOf(item));
    vcore::TRect r;
    x = y = 0;
    if (!di->tree->GetItemRect(item, vcont::CTreeViewerPane::erLabel, r) || !di->tree->PosInTop(x, y)) return false;
    x += r.x + r.w / 2;
    y += r.y + r.h / 2;
    return true;
  };
  std::int32_t x = 0, y = 0;
  // The mouse: a double click on "<přidat modul>", a name and Enter.
  host->compiler->Blocks[qk_comp::bkImport].Flag1 = 0;
  ASSERT_TRUE(point("Moduly\\<přidat modul>"_cz, x, y));
  WhileNaming([&] { vtest::DoubleClick(&host->win, x, y); }, {[&] {
                ASSERT_NE(nullptr, NameBox());
                Type("okno");
                Key(vcore::VK_RETURN);
              }});
  CDITreeViewerItem* module = host->ItemOf("Moduly\\okno");
  ASSERT_NE(nullptr, module);
  EXPECT_EQ(module, di->tree->Selected());
  EXPECT_EQ(1u, host->compiler->Blocks[qk_comp::bkImport].Flag1);
  EXPECT_NE(std::string::npos, Written().find("okno")) << "written";

  // The keys: a press on "<přidat sekci>" selects its parent and leaves
  // the focus on it; Enter opens the keyword box, Down twice and Enter
  // choose "channel".
  // (The items are looked up first: a look-up moves the selection.)
  CDITreeViewerItem* const elements = Item("Datové elementy"_cz);
  CDITreeViewerItem* const addSection = Item("Datové elementy\\<přidat sekci>"_cz);
  ASSERT_TRUE(point("Datové elementy\\<přidat sekci>"_cz, x, y));
  vtest::Click(&host->win, x, y);
  EXPECT_EQ(elements, di->tree->Selected());
  EXPECT_EQ(addSection, di->tree->GetFocusedItem());
  // The parent's editor was shown, and the keys stay with the tree.
  EXPECT_EQ(di->navigationPanel, di->editorPane->Current);
  const std::size_t ran = WhileNaming([&] { vtest::KeyPress(&host->win, vcore::VK_RETURN, '\r'); }, {[&] {
                ASSERT_NE(nullptr, SectionBox());
                Key(vcore::VK_DOWN);
                Key(vcore::VK_DOWN);
                Key(vcore::VK_RETURN);
              }});
  EXPECT_EQ(1u, ran);
  // The new section's first list is selected.
  ASSERT_NE(nullptr, di->tree->Selected());
  auto* section = static_cast<CDITreeViewerItem*>(di->tree->Selected()->Parent());
  ASSERT_NE(nullptr, section);
  ASSERT_EQ(qk_dicom::tikSection, section->kind) << di_tests::Utf8(section->Text);
  EXPECT_EQ(qk_dicom::dekChannel, section->dataElementKind);
  EXPECT_EQ(3u, section->Children().size());

  // Cancelled: the placeholder gives the selection back to its parent.
  CDITreeViewerItem* const drivers = Item("Ovladače"_cz);
  ASSERT_TRUE(point("Ovladače\\<přidat ovladač>"_cz, x, y));
  WhileNaming([&] { vtest::DoubleClick(&host->win, x, y); }, {[&] {
                ASSERT_NE(nullptr, NameBox());
                Key(vcore::VK_ESCAPE);
              }});
  EXPECT_EQ(drivers, di->tree->Selected());
}

// In the window: a press on the text of the selected section, with no
// second press, opens the name box over it (the tree's edit request).
TEST_F(TreeEditing, InTheWindowAPressOnTheSelectedSectionsTextNamesIt) {
  ASSERT_TRUE(Select("Datové elementy\\const Limity"_cz));
  CDITreeViewerItem* item = di->tree->Selected();
  vcore::TRect label;
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(di->tree->GetItemRect(item, vcont::CTreeViewerPane::erLabel, label));
  ASSERT_TRUE(di->tree->PosInTop(x, y));
  x += label.x + IconWidthOf(item) + 4;
  y += label.y + label.h / 2;
  const std::size_t ran = WhileNaming(
      [&] {
        vtest::Click(&host->win, x, y);
        vtest::PumpUntil([&] { return item->Text == "Nova"; }, int(vcont::kEditRequestDelay) + 3000);
      },
      {[&] {
        ASSERT_NE(nullptr, NameBox());
        EXPECT_EQ("Limity", NameBox()->Text());
        NameBox()->SetText("");
        Type("Nova");
        Key(vcore::VK_RETURN);
      }});
  EXPECT_EQ(1u, ran);
  EXPECT_EQ("Nova", item->Text);
  EXPECT_NE(std::string::npos, Written().find("const Nova")) << "written";
}

TEST_F(TreeEditing, DeletingOneOfTwoModulesKeepsTheFlagAndTheLastClearsIt) {
  setenv("QK_MSGBOX_ANSWERS", "yes,yes", 1);
  host->compiler->Blocks[qk_comp::bkImport].Flag1 = 1;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Select("Moduly\\other"));
  Command(qk_dicom::kNotifyDelete);
  EXPECT_EQ(nullptr, host->ItemOf("Moduly\\other"));
  EXPECT_EQ(1u, host->compiler->Blocks[qk_comp::bkImport].Flag1);
  ASSERT_TRUE(Select("Moduly\\faraway"));
  Command(qk_dicom::kNotifyDelete);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(0u, host->compiler->Blocks[qk_comp::bkImport].Flag1);
  EXPECT_NE(std::string::npos, log.find("Jste si jisti? smazat modul faraway?")) << log;
  EXPECT_EQ(std::string::npos, Written().find("faraway"));
}

TEST_F(TreeEditing, ANewDriverIsIncompleteUntilItsFilesAreNamed) {
  ASSERT_TRUE(Place("Ovladače\\<přidat ovladač>"_cz));
  WhileNaming([&] { Command(vcont::ncSelectionConfirmed, di->tree); }, {[&] {
                Type("drv");
                Key(vcore::VK_RETURN);
              }});
  CDITreeViewerItem* driver = host->ItemOf("Ovladače\\drv"_cz);
  ASSERT_NE(nullptr, driver);
  EXPECT_EQ(qk_dicom::tikDriver, driver->kind);
  EXPECT_NE(nullptr, driver->driver);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(qk_di::CheckIfDataInspectorCanBeLeft(di));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("neúplně definovaná")) << log;
}

TEST_F(TreeEditing, ASectionChosenInTheComboIsMadeUnnamedWithItsLists) {
  ASSERT_TRUE(Place("Datové elementy\\<přidat sekci>"_cz));
  DWORD lines = 0;
  WhileNaming([&] { Command(vcont::ncSelectionConfirmed, di->tree); }, {[&] {
                ASSERT_NE(nullptr, SectionBox());
                lines = DWORD(SectionBox()->Count());
                EXPECT_GE(SectionBox()->Rect.w, qk_di::CInPlaceSectionBox::MinimumWidth());
                SectionBox()->SetSel(2);
                Key(vcore::VK_RETURN);
              }});
  EXPECT_EQ(8u, lines);
  CDITreeViewerItem* section = host->ItemOf("Datové elementy\\channel <bezejména>"_cz);
  ASSERT_NE(nullptr, section);
  EXPECT_EQ(qk_dicom::tikSection, section->kind);
  EXPECT_EQ(qk_dicom::dekChannel, section->dataElementKind);
  ASSERT_EQ(3u, section->Children().size());
  EXPECT_EQ(qk_dicom::tikScalarDataElements,
            static_cast<CDITreeViewerItem*>(section->Children()[0].get())->kind);
  EXPECT_EQ(qk_dicom::tikArrayDataElements,
            static_cast<CDITreeViewerItem*>(section->Children()[1].get())->kind);
  EXPECT_EQ(qk_dicom::tikBufferDataElements,
            static_cast<CDITreeViewerItem*>(section->Children()[2].get())->kind);
  // Its first list is selected; the placeholder stays last.
  EXPECT_EQ(section->Children()[0].get(), di->tree->Selected());
  EXPECT_EQ(qk_dicom::tikAddSection,
            static_cast<CDITreeViewerItem*>(section->Parent()->Children().back().get())->kind);
}

TEST_F(TreeEditing, ALineChosenInTheDroppedListAccepts) {
  ASSERT_TRUE(Place("Datové elementy\\<přidat sekci>"_cz));
  bool dropped = false;
  WhileNaming([&] { Command(vcont::ncSelectionConfirmed, di->tree); }, {[&] {
                SectionBox()->Drop(true);
                vcont::CListBox* list = SectionBox()->DropDownList();
                ASSERT_NE(nullptr, list);
                dropped = true;
                list->SetSel(6); // alarm
                Key(vcore::VK_RETURN);
              }});
  EXPECT_TRUE(dropped);
  CDITreeViewerItem* section = host->ItemOf("Datové elementy\\alarm <bezejména>"_cz);
  ASSERT_NE(nullptr, section);
  EXPECT_EQ(qk_dicom::dekAlarmed, section->dataElementKind);
}

TEST_F(TreeEditing, InsertBeforeASectionPutsTheNewOneBeforeItInTheSource) {
  ASSERT_TRUE(Select("Datové elementy\\var Twins"_cz));
  WhileNaming([&] { Command(qk_dicom::kNotifyInsert); }, {[&] {
                ASSERT_NE(nullptr, SectionBox());
                SectionBox()->SetSel(0); // const
                Key(vcore::VK_RETURN);
              }});
  CDITreeViewerItem* twins = Item("Datové elementy\\var Twins"_cz);
  ASSERT_NE(nullptr, twins);
  auto* made =
      static_cast<CDITreeViewerItem*>(twins->Parent()->Children()[IndexOf(twins) - 1].get());
  EXPECT_EQ(qk_dicom::tikSection, made->kind);
  EXPECT_EQ(qk_di_::_NoName, made->Text);
  // Named, it is written before the section it was inserted before.
  di->tree->SelectItem(made);
  EXPECT_TRUE(NameSelected("Vlozena"));
  const std::string written = Written();
  const std::size_t spare = written.find("var Spare"), inserted = written.find("const Vlozena;"),
                    twin = written.find("var Twins");
  ASSERT_NE(std::string::npos, inserted) << written;
  EXPECT_LT(spare, inserted);
  EXPECT_LT(inserted, twin);
}

TEST_F(TreeEditing, ACancelledInsertRemovesItsPlaceholderAndReselectsTheItem) {
  ASSERT_TRUE(Select("Datové elementy\\var Globals\\Skalární\\dup"_cz));
  CDITreeViewerItem* dup = di->tree->Selected();
  const std::size_t count = dup->Parent()->Children().size();
  bool placeholder = false;
  WhileNaming([&] { Command(qk_dicom::kNotifyInsert); }, {[&] {
                placeholder = di->tree->Selected()->kind == qk_dicom::tikNewElement;
                Key(vcore::VK_ESCAPE);
              }});
  EXPECT_TRUE(placeholder);
  EXPECT_EQ(count, dup->Parent()->Children().size());
  EXPECT_EQ(dup, di->tree->Selected());
}

TEST_F(TreeEditing, NamingTheAddElementPlaceholderOfTheArraysMakesAnArray) {
  ASSERT_TRUE(Place("Datové elementy\\var Globals\\Pole\\<přidat element>"_cz));
  WhileNaming([&] { Command(vcont::ncSelectionConfirmed, di->tree); }, {[&] {
                Type("vec");
                Key(vcore::VK_RETURN);
              }});
  CDITreeViewerItem* item = host->ItemOf("Datové elementy\\var Globals\\Pole\\vec"_cz);
  ASSERT_NE(nullptr, item);
  ASSERT_NE(nullptr, item->element);
  EXPECT_NE(0u, item->element->Kind & (1u << 16));
  EXPECT_EQ(item, di->tree->Selected());
  // Inserted before an element, it stands before it in its section.
  ASSERT_TRUE(Select("Datové elementy\\var Globals\\Skalární\\dup"_cz));
  WhileNaming([&] { Command(qk_dicom::kNotifyInsert); }, {[&] {
                Type("early");
                Key(vcore::VK_RETURN);
              }});
  CDITreeViewerItem* early = host->ItemOf("Datové elementy\\var Globals\\Skalární\\early"_cz);
  ASSERT_NE(nullptr, early);
  EXPECT_EQ(IndexOf(Item("Datové elementy\\var Globals\\Skalární\\dup"_cz)) - 1, IndexOf(early));
  qk_expr::CDataElementSection* globals = early->section;
  DWORD earlyAt = 0, dupAt = 0;
  for (DWORD i = 0; i < globals->NumberOfElements(); ++i) {
    const std::string id = qk_dicom::IdentifierName(globals->Slot(i));
    if (id == "early") earlyAt = i;
    if (id == "dup") dupAt = i;
  }
  EXPECT_EQ(dupAt, earlyAt + 1);
}

// --- Delete
// ------------------------------------------------------------------------------------------

TEST_F(TreeEditing, UsedItemsAndADriverWithChannelsAreRefusedWithTheirBoxes) {
  struct TCase {
    const char* path;    // CP1250
    const char* message; // as logged (UTF-8)
  };
  const TCase cases[] = {
      {"Datové elementy\\var Globals\\Skalární\\level"_cz, "Nelze smazat použivaný datový element"},
      {"Datové elementy\\var Globals"_cz,
       "Nelze smazat datovou sekci s používaným datovým elementem"},
      {"Ovladače\\narrow"_cz, "Nelze odstranit ovladač, pro který jsou definovány kanály"},
  };
  setenv("QK_MSGBOX_ANSWERS", "yes,yes,yes", 1);
  for (const TCase& c : cases) {
    const std::string path = c.path;
    ASSERT_TRUE(Select(path)) << c.message;
    testing::internal::CaptureStderr();
    Command(qk_dicom::kNotifyDelete);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find(c.message)) << log;
    EXPECT_NE(std::string::npos, log.find("Upozornění")) << log;
    EXPECT_EQ(std::string::npos, log.find("Jste si jisti?")) << log;
    EXPECT_NE(nullptr, host->ItemOf(path)) << c.message;
  }
}

TEST_F(TreeEditing, NoKeepsTheItemAndYesDeletesItAndSelectsTheNextOrThePrevious) {
  setenv("QK_MSGBOX_ANSWERS", "no", 1);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Select("Datové elementy\\var Globals\\Skalární\\unused_flag"_cz));
  Command(qk_dicom::kNotifyDelete);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("Jste si jisti? smazat datový element unused_flag?"))
      << log;
  EXPECT_NE(nullptr, host->ItemOf("Datové elementy\\var Globals\\Skalární\\unused_flag"_cz));
  setenv("QK_MSGBOX_ANSWERS", "yes,yes", 1);
  testing::internal::CaptureStderr();
  Command(qk_dicom::kNotifyDelete);
  EXPECT_EQ(nullptr, host->ItemOf("Datové elementy\\var Globals\\Skalární\\unused_flag"_cz));
  EXPECT_EQ("dup", di->tree->Selected()->Text);
  // The last element before the placeholder: the previous one.
  Command(qk_dicom::kNotifyDelete);
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ("level", di->tree->Selected()->Text);
  const std::string written = Written();
  EXPECT_EQ(std::string::npos, written.find("unused_flag")) << written;
  EXPECT_EQ(std::string::npos, written.find("dup : real;\n  end_var;\n  var Spare")) << written;
  EXPECT_NE(std::string::npos, written.find("level : real")) << written;
}

TEST_F(TreeEditing, ADeletedUserProceduresItemGoesAndAnEventProceduresStaysDisabled) {
  // An event procedure defined into the expression section first.
  qk_expr::CDataElementSection* derived = Item("Datové elementy\\expression derived"_cz)->section;
  qk_proc::CProcedureListElem* none = nullptr;
  const std::string text = "procedure OnStartup();\r\nbegin\r\n  level = 1\r\nend_procedure;";
  char msg[256] = "";
  DWORD errors = 0;
  ASSERT_EQ(qk_diprc::rrReplaced,
            qk_diprc::ReplaceProcedure(host->compiler, derived, none, DWORD(text.size()),
                                       text.c_str(), sizeof msg - 1, msg, errors))
      << msg;
  di->expertAttributesButton->SetChecked(true);
  Command(qk_di::cmExpertAttributes);
  setenv("QK_MSGBOX_ANSWERS", "yes,yes", 1);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Select("Datové elementy\\var Spare\\Uživatelské procedury\\Reset"_cz));
  Command(qk_dicom::kNotifyDelete);
  EXPECT_EQ(nullptr, host->ItemOf("Datové elementy\\var Spare\\Uživatelské procedury\\Reset"_cz));
  const std::string eventPath =
      "Datové elementy\\expression derived\\Událostní procedury\\OnStartup"_cz;
  ASSERT_TRUE(Select(eventPath));
  ASSERT_TRUE(di->tree->Selected()->defined);
  Command(qk_dicom::kNotifyDelete);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("smazat proceduru Reset?")) << log;
  CDITreeViewerItem* event = host->ItemOf(eventPath);
  ASSERT_NE(nullptr, event);
  EXPECT_FALSE(event->defined);
  EXPECT_EQ(nullptr, event->procedure);
  EXPECT_EQ(qk_bmp::piTreeProcDisable, event->Icon);
  const std::string written = Written();
  EXPECT_EQ(std::string::npos, written.find("Reset")) << written;
  EXPECT_EQ(std::string::npos, written.find("OnStartup")) << written;
  EXPECT_NE(std::string::npos, written.find("OnChange")) << written;
}

// --- The overview's commands
// -------------------------------------------------------------------------

class OverviewCommands : public TreeEditing {
protected:
  // Sends the command while the new identifier dialog is answered.
  void Answer(std::uint32_t code, const std::string& name, std::int32_t section = -1,
              const std::string& sectionText = "") {
    ASSERT_TRUE(Select("Datové elementy"_cz));
    vtest::RunWithSteps<qk_dicom::CNewIdWindow>(
        [&] { Command(code); }, {[&](qk_dicom::CNewIdWindow& w) {
          w.nameBox.SetText(name.c_str());
          if (section >= 0) w.sections.SetSel(section);
          for (std::int32_t i = 1; !sectionText.empty() && i <= w.sections.Count(); ++i)
            if (w.sections.GetString(i) == sectionText) w.sections.SetSel(i - 1);
          vcore::TEvent ev;
          ev.Kind = vcore::evBroadcast;
          ev.Code = vcore::cmOK;
          w.ReceiveEvent(&ev);
        }},
        nullptr);  // the box: a window of the desktop of its own
  }
};

TEST_F(OverviewCommands, EveryKindGetsASectionAndAnElement) {
  for (DWORD kind = qk_dicom::dekConstant; kind <= qk_dicom::dekArchivedAndAlarmed; ++kind) {
    SCOPED_TRACE(kind);
    const std::string section = "s" + std::to_string(kind), element = "e" + std::to_string(kind);
    Answer(qk_di::cmAddFirst + 2 * (kind - 2), section);
    CDITreeViewerItem* made = host->ItemOf(std::string("Datové elementy\\"_cz) +
                                           qk_dicom::SectionKeyword(kind) + " " + section);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, di->tree->Selected());
    // The element goes into the section of the name the dialog gives.
    Answer(qk_di::cmAddFirst + 2 * (kind - 2) + 1, element, -1, section);
    CDITreeViewerItem* item = di->tree->Selected();
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(qk_dicom::tikElement, item->kind);
    EXPECT_EQ(element, item->Text);
    EXPECT_EQ(made->section, item->section);
    EXPECT_EQ(made, item->Parent()->Parent());
    DWORD dek = 0;
    qk_dicom::GetDEKOfKind(item->element->Kind, dek);
    EXPECT_EQ(kind, dek);
  }
}

TEST_F(OverviewCommands, AnUnnamedSectionIsTakenByItsNumberAndANewNameMakesTheSection) {
  // The constant sections are Limity and an unnamed one (the second).
  Answer(qk_di::cmAddFirst + 1, "cislo", 1, qk_di_::_NoName);
  CDITreeViewerItem* item = di->tree->Selected();
  ASSERT_NE(nullptr, item);
  EXPECT_EQ("cislo", item->Text);
  EXPECT_EQ("", qk_dicom::IdentifierName(item->section));
  EXPECT_EQ(Item("Datové elementy\\const <bezejména>\\Datové elementy\\pi_approx"_cz)->section,
            item->section);
}

TEST_F(OverviewCommands, ASectionNotKnownYetIsMadeFirst) {
  // Without a schedule section the dialog names none: an unnamed one is
  // made for the element.
  CDITreeViewerItem* ticks = Item("Datové elementy\\schedule ticks"_cz);
  ASSERT_NE(nullptr, ticks);
  host->compiler->GlobalTree.DeleteHandle(ticks->section->Handle);
  di->tree->Delete(ticks, false, true);
  Answer(qk_di::cmAddFirst + 2 * (qk_dicom::dekScheduled - 2) + 1, "tik");
  CDITreeViewerItem* item =
      host->ItemOf("Datové elementy\\schedule <bezejména>\\Datové elementy\\tik"_cz);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(item, di->tree->Selected());
  DWORD dek = 0;
  qk_dicom::GetDEKOfKind(item->section->Kind, dek);
  EXPECT_EQ(DWORD(qk_dicom::dekScheduled), dek);
}

TEST_F(OverviewCommands, ASectionNameAlreadyUsedIsRedefined) {
  ASSERT_TRUE(Select("Datové elementy"_cz));
  const std::size_t children = di->tree->Selected()->Children().size();
  Answer(qk_di::cmAddFirst + 2, "Globals"); // a variable section
  const std::vector<std::string> lines = ErrorLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Globals: identifikátor redefinován"_cz, lines.front());
  EXPECT_EQ(children, Item("Datové elementy"_cz)->Children().size());
}

TEST_F(OverviewCommands, ANumberPastTheSectionsIsAnUnknownSection) {
  // The dialog's combo lists the sections; a number past them is what an
  // unnamed choice gives when the sections changed under it.
  host->ide.calls.clear();
  ASSERT_TRUE(Select("Datové elementy"_cz));
  const std::size_t children = di->tree->Selected()->Children().size();
  vtest::RunWithSteps<qk_dicom::CNewIdWindow>(
      [&] { Command(qk_di::cmAddFirst + 1); }, {[&](qk_dicom::CNewIdWindow& w) {
        w.nameBox.SetText("x");
        w.sections.SetSel(1); // the unnamed constant section
        // That section goes before the dialog answers.
        qk_dicom::CDITreeViewerItem* unnamed =
            host->ItemOf("Datové elementy\\const <bezejména>"_cz);
        qk_dicom::DeleteElementsInSection(host->compiler, unnamed->section);
        host->compiler->GlobalTree.DeleteHandle(unnamed->section->Handle);
        di->tree->Delete(unnamed, false, true);
        vcore::TEvent ev;
        ev.Kind = vcore::evBroadcast;
        ev.Code = vcore::cmOK;
        w.ReceiveEvent(&ev);
      }},
      nullptr);  // the box: a window of the desktop of its own
  const std::vector<std::string> lines = ErrorLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("<bezejména>: Neznámá datová sekce"_cz, lines.front());
  EXPECT_EQ(children - 1, Item("Datové elementy"_cz)->Children().size());
  EXPECT_TRUE(host->ide.CallsOf("SetSaved").empty());
}

} // namespace tree_editing_tests

namespace tree_editing_tests {

// --- User procedures
// ---------------------------------------------------------------------------------

class UserProcedures : public TreeEditing {
protected:
  void SetUp() override {
    TreeEditing::SetUp();
    if (HasFatalFailure()) return;
    // The procedure lists are shown with the extended attributes.
    di->expertAttributesButton->SetChecked(true);
    Command(qk_di::cmExpertAttributes);
    spare = Item(kList)->section;
  }
  // Starts the operation while the parameter editor is given a name and
  // the result list's line (from 1), and is confirmed.
  void WithParameters(const std::function<void()>& run, const std::string& name,
                      std::int32_t result) {
    vtest::RunWithSteps<qk_iprc::CNewProcedureWindow>(run, {[&](qk_iprc::CNewProcedureWindow& w) {
                                                        w.NameEdit->SetText(name.c_str());
                                                        w.ResultBox->SetSelIndex(result);
                                                        ASSERT_TRUE(vtest::ClickOn(w, *w.OK));
                                                      }},
                                                      &host->edit.Background());
  }
  // The names of the section's run of procedures, first to last.
  std::vector<std::string> Run() const {
    std::vector<std::string> names;
    for (auto* e = static_cast<vlist::CListElem*>(spare->FirstProcedure); e != nullptr;
         e = e->next) {
      const std::string decorated = static_cast<qk_proc::CProcedureListElem*>(e)->Decoration;
      // "Spare.Reset#..." gives "Reset".
      const std::string name = decorated.substr(0, decorated.find('#'));
      names.push_back(name.substr(name.find('.') + 1));
      if (e == spare->LastProcedure) break;
    }
    return names;
  }
  std::vector<std::string> Items() {
    std::vector<std::string> texts;
    for (const auto& c : Item(kList)->Children())
      texts.push_back(c->Text);
    return texts;
  }
  static inline const std::string kList = "Datové elementy\\var Spare\\Uživatelské procedury"_cz;
  static inline const std::string kAdd = kList + "\\" + qk_di_::_AddProcedure;
  qk_expr::CDataElementSection* spare = nullptr;
};

TEST_F(UserProcedures, TheAddPlaceholderWithABooleanResultMakesTheProcedureAndItsItem) {
  ASSERT_TRUE(Place(kAdd));
  CDITreeViewerItem* placeholder = di->tree->Selected();
  host->ide.calls.clear();
  WithParameters([&] { Command(vcont::ncSelectionConfirmed, di->tree); }, "Check", 2); // boolean
  EXPECT_EQ(qk_dicom::tikProcedure, placeholder->kind);
  EXPECT_EQ("Check(): boolean", placeholder->Text);
  EXPECT_EQ(qk_bmp::piTreeProcUser, placeholder->Icon);
  EXPECT_TRUE(placeholder->defined);
  EXPECT_EQ(spare->LastProcedure, placeholder->procedure);
  EXPECT_EQ((std::vector<std::string>{"Reset", "Check(): boolean", qk_di_::_AddProcedure}),
            Items());
  EXPECT_FALSE(host->ide.CallsOf("SetSaved").empty());
  const std::string written = Written();
  std::size_t at = written.find("var Spare");
  for (const char* line :
       {"procedure Check(): boolean;", "begin", "return false;", "end_procedure;", "end_var;"}) {
    const std::size_t next = written.find(line, at);
    ASSERT_NE(std::string::npos, next) << line << "\n"
                                       << written.substr(written.find("var Spare"), 300);
    at = next;
  }
}

// An editor that made a procedure tells the inspector (13083): the item
// comes before the list's placeholder, named by the procedure's display
// name, defined, in the placeholder's section.
TEST_F(UserProcedures, AProcedureAddedByAnEditorGetsItsItemBeforeThePlaceholder) {
  char message[256] = {};
  const char header[] = "Added(): boolean";
  ASSERT_TRUE(qk_diprc::CreateProcedure(host->compiler, spare, DWORD(std::strlen(header)), header, 2,
                                        sizeof message - 1, message))
      << message;
  ASSERT_TRUE(Select(kList));
  host->ide.calls.clear();
  vcore::TEvent ev;
  ev.Kind = qk_dicom::kNotificationKind;
  ev.Code = qk_di::ntProcedureAdded;
  qk_dicom::SetNotificationParameters(ev, reinterpret_cast<std::uintptr_t>(spare->LastProcedure), 0);
  di->ReceiveEvent(&ev);
  EXPECT_EQ((std::vector<std::string>{"Reset", "Added(): boolean", qk_di_::_AddProcedure}), Items());
  auto* item = static_cast<CDITreeViewerItem*>(Item(kList)->Children()[1].get());
  EXPECT_EQ(qk_dicom::tikProcedure, item->kind);
  EXPECT_EQ(qk_bmp::piTreeProcUser, item->Icon);
  EXPECT_TRUE(item->defined);
  EXPECT_EQ(spare->LastProcedure, item->procedure);
  EXPECT_EQ(spare, item->section);
  EXPECT_FALSE(host->ide.CallsOf("SetSaved").empty());
}

TEST_F(UserProcedures, AProcedureInsertedBeforeTheSecondKeepsTheSectionsRunWhole) {
  for (const char* header : {"Second(): boolean", "Third()"}) {
    ASSERT_TRUE(Place(kAdd));
    ASSERT_TRUE(di->AddProcedureFromHeader(
        DWORD(std::strlen(header)), header,
        std::strcmp(header, "Third()") == 0 ? qk_iprc::kNoResultType : 2))
        << header;
  }
  ASSERT_EQ((std::vector<std::string>{"Reset", "Second", "Third"}), Run());
  void* const first = spare->FirstProcedure;
  void* const last = spare->LastProcedure;
  ASSERT_TRUE(Select(kList + "\\Second(): boolean"));
  WithParameters([&] { Command(qk_di::cmInsertProcedure); }, "Inserted", 1); // no result
  EXPECT_EQ((std::vector<std::string>{"Reset", "Inserted", "Second", "Third"}), Run());
  EXPECT_EQ(first, spare->FirstProcedure);
  EXPECT_EQ(last, spare->LastProcedure);
  EXPECT_EQ((std::vector<std::string>{"Reset", "Inserted()", "Second(): boolean", "Third()",
                                      qk_di_::_AddProcedure}),
            Items());
  const std::string written = Written();
  std::size_t at = written.find("var Spare");
  for (const char* name : {"procedure Reset", "procedure Inserted", "procedure Second",
                           "procedure Third", "end_var;"}) {
    const std::size_t next = written.find(name, at);
    ASSERT_NE(std::string::npos, next) << name << "\n" << written;
    at = next;
  }
}

TEST_F(UserProcedures, ACancelledInsertRemovesItsPlaceholder) {
  ASSERT_TRUE(Select(kList + "\\Reset"));
  CDITreeViewerItem* reset = di->tree->Selected();
  vtest::RunWithSteps<qk_iprc::CNewProcedureWindow>(
      [&] { Command(qk_di::cmInsertProcedure); }, {[&](qk_iprc::CNewProcedureWindow& w) {
        EXPECT_EQ(qk_dicom::tikNewProcedure, di->tree->Selected()->kind);
        EXPECT_EQ(qk_di_::_NewProcedure, di->tree->Selected()->Text);
        ASSERT_TRUE(vtest::ClickOn(w, *w.Cancel));
      }},
      &host->edit.Background());
  EXPECT_EQ((std::vector<std::string>{"Reset", qk_di_::_AddProcedure}), Items());
  EXPECT_EQ(reset, di->tree->Selected());
  EXPECT_EQ((std::vector<std::string>{"Reset"}), Run());
}

} // namespace tree_editing_tests
