// The single section and element editor over the compiled fixture: the
// two instances' pictures, menu and tool box, a section without values,
// name and value changes and the events they send, the description
// column, and the section commands passed on to the inspector.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_di/errors.h"
#include "qk_di/icons.h"
#include "qk_di/item_editor.h"
#include "qk_di/kinds.h"
#include "qk_di/texts.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "views/vkeys.h"

using namespace qk::literals;

namespace item_editor_tests {

using qk::DWORD;
using qk_dicom::CDITreeViewerItem;
using qk_dide::kItemTable;

// Records the codes of the notifications a sheet sends and passes them on
// to the inspector.
class CRecordingReceiver : public view::CEventHandler {
public:
  // The receiver that stood on the sheet before this one; null ends the chain here, so events are
  // only recorded.
  view::CEventHandler* next = nullptr;
  std::vector<std::pair<std::uint32_t, std::uintptr_t>> got;
  void ReceiveEvent(vcore::TEvent* event) override {
    // Recorded before it is passed on, since the event is not const and a later receiver may
    // change it.
    got.emplace_back(event->Code, qk_dicom::NotificationP1(*event));
    if (next != nullptr) next->ReceiveEvent(event);
  }
  // True if the code came at least once with exactly this object. Order and repeats are not
  // checked, so clear got before the step under test.
  bool Got(std::uint32_t code, const void* p1) const {
    for (const auto& g : got)
      if (g.first == code && g.second == reinterpret_cast<std::uintptr_t>(p1)) return true;
    return false;
  }
};

// Gives each test its own home and host. Show must come first: it sets sheet, which Row, Cell,
// Type and Record dereference.
class ItemEditor : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_item_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    di = host->inspector;
  }
  void TearDown() override {
    // The delete test sets this variable for the whole process; left behind, it would still answer
    // questions in later tests.
    unsetenv("QK_MSGBOX_ANSWERS");
    host.reset();
    home_.reset();
  }
  // Selects the item at path and points sheet at the editor that opens. A missing item or an
  // editor of another type gives null after a non-fatal failure, and sheet keeps its earlier
  // value, so the callers assert on the result.
  qk_dide::CDataItemEditor* Show(const std::string& path) {
    CDITreeViewerItem* item = host->ItemOf(path);
    EXPECT_NE(nullptr, item) << di_tests::Utf8(path);
    if (item == nullptr) return nullptr;
    di->tree->SelectItem(item, true);
    auto* e = dynamic_cast<qk_dide::CDataItemEditor*>(di->currentEditor);
    EXPECT_NE(nullptr, e) << di_tests::Utf8(path);
    if (e != nullptr) sheet = &e->sheet;
    return e;
  }
  // The row of an attribute number, 0 for none.
  DWORD Row(DWORD attribute) {
    // Rows count from 1 and PossibleAt gives null past the last one, which ends the search and
    // leaves 0 free to mean that nothing was found.
    for (DWORD r = 1; sheet->cells.PossibleAt(r) != nullptr; ++r)
      if (sheet->cells.PossibleAt(r)->attribute == attribute) return r;
    return 0;
  }
  std::string Cell(DWORD row, DWORD column, DWORD* colour = nullptr) {
    char text[256] = {};
    DWORD c = 0;
    // The size passed is one less than the zeroed buffer, so the last byte stays 0 and the text is
    // terminated: at most 255 of 256 bytes.
    sheet->DS_ReadDataString(kItemTable, row, column, sizeof text - 1, text, c);
    if (colour != nullptr) *colour = c;
    return text;
  }
  // Changes a value through the in-place editor, as a user would, so the sheet's own checks and
  // notifications run. A failed ASSERT here leaves only this helper, and the calling test goes on.
  void Type(DWORD row, const std::string& text) {
    sheet->ShowCellEditor(row, qk_dide::kValueColumn);
    auto* box = dynamic_cast<vcont::CEditBox*>(sheet->cellEditor);
    ASSERT_NE(nullptr, box) << row;
    box->SetText(text.c_str());
    sheet->HideCellEditor(false);
  }
  void Record() {
    receiver.got.clear();
    // Already in place: making the receiver its own next would send ReceiveEvent into endless
    // recursion.
    if (sheet->cells.receiver == &receiver) return;
    receiver.next = sheet->cells.receiver;
    sheet->cells.receiver = &receiver;
  }
  void Command(view::CEventHandler* to, std::uint32_t code) {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = code;
    to->ReceiveEvent(&ev);
  }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  qk_di::CDataInspector* di = nullptr;
  qk_dide::CDataAttributesSheet* sheet = nullptr;
  // Sheets hold a plain pointer to it. TearDown drops the host before the fixture's members are
  // destroyed, so it is still there while the host goes.
  CRecordingReceiver receiver;
};

TEST_F(ItemEditor, TheSectionAndElementEditorsLookAsTheirGoldensWithTheQuerysMenuAndToolBox) {
  qk_dide::CDataItemEditor* section = Show("Datové elementy\\var Globals"_cz);
  ASSERT_NE(nullptr, section);
  EXPECT_EQ(DWORD(qk_dicom::tikSection), section->GetEditorContext());
  EXPECT_EQ(sheet->cells.possible.count, sheet->DS_ReadRowsCount(kItemTable));
  for (const auto& [column, title] :
       {std::pair<DWORD, const char*>{1, "Parametr"}, {2, "Hodnota"}, {3, "Popis"}}) {
    char text[64] = {};
    DWORD mode = 0, flags = 0, justify = 0, iconJustify = 0, chars = 0, colour = 0;
    std::int32_t width = 0, userWidth = 0;
    vcom::TPoint iconSize{};
    vgr::HFONT font = nullptr;
    ASSERT_TRUE(sheet->DS_GetColumnInfo(column, kItemTable, sizeof text - 1, text, mode, flags,
                                        width, userWidth, justify, iconJustify, chars, iconSize,
                                        font, colour));
    EXPECT_STREQ(title, text);
    EXPECT_EQ(column == 1 ? 20u : column == 2 ? 64u : 4u, flags);
  }
  ExpectGolden("item_section", vtest::WindowImage(&host->win));
  // The tool box: a gap of 8 and the three buttons, for its own context.
  struct TButton {
    std::uint32_t command;
    vgr::TIcon icon, grey;
  };
  // In tool box order: entry i here answers at index i + 1 there, as index 0 is the gap.
  const TButton buttons[] = {
      {qk_dide::cmInsertSection, qk_di_::PiconInsertSection, qk_di_::GiconInsertSection},
      {qk_dide::cmDeleteSection, qk_di_::PiconDeleteSection, qk_di_::GiconDeleteSection},
      {qk_dide::cmRenameSection, qk_di_::PiconRenameSection, qk_di_::GiconRenameSection},
  };
  qke_di::TAnswer a;
  ASSERT_TRUE(section->query.GetView(2, 2, qk_dicom::tikSection, 0, a));
  EXPECT_EQ(qke_di::akGap, a.kind);
  EXPECT_EQ(8u, a.value);
  // A valid index with the element's context gets no answer, and neither does index 4 below: 0 is
  // the gap and 1 to 3 are the buttons.
  EXPECT_FALSE(section->query.GetView(2, 2, qk_dicom::tikElement, 1, a));
  EXPECT_FALSE(section->query.GetView(2, 2, qk_dicom::tikSection, 4, a));
  // The menu "Datová sekce" holds the same commands with the same icons.
  ASSERT_NE(nullptr, section->menu);
  ASSERT_EQ(1u, section->menu->Items().size());
  EXPECT_EQ("Datová sekce"_cz, section->menu->Items()[0].Text);
  const view::CAbstractMenu* pop = section->menu->Items()[0].Sub.get();
  ASSERT_NE(nullptr, pop);
  ASSERT_EQ(3u, pop->Items().size());
  // One index drives three lists: i = 0 compares buttons[0], tool box position 1 and the first
  // menu entry.
  for (DWORD i = 0; i < 3; ++i) {
    ASSERT_TRUE(section->query.GetView(2, 2, qk_dicom::tikSection, i + 1, a));
    EXPECT_EQ(qke_di::akButton, a.kind);
    EXPECT_EQ(buttons[i].command, a.value);
    EXPECT_EQ(buttons[i].icon, a.icon);
    EXPECT_EQ(buttons[i].grey, a.disabledIcon);
    EXPECT_EQ(buttons[i].command, pop->Items()[i].Command);
    EXPECT_EQ(buttons[i].icon, pop->Items()[i].Icon);
    EXPECT_EQ(std::string(a.text), pop->Items()[i].Text);
  }
  qk_dide::CDataItemEditor* element = Show("Datové elementy\\var Globals\\Skalární\\level"_cz);
  ASSERT_NE(nullptr, element);
  EXPECT_NE(section, element);
  EXPECT_EQ(DWORD(qk_dicom::tikElement), element->GetEditorContext());
  EXPECT_EQ(nullptr, element->menu);
  EXPECT_EQ(std::string("level"), Cell(Row(qk_dide::atElementName), qk_dide::kValueColumn));
  ExpectGolden("item_element", vtest::WindowImage(&host->win));
}

TEST_F(ItemEditor, ASectionWithoutValuesExpectsItsMandatoryValuesAndIsIncomplete) {
  DWORD bits = 0;
  qk_dicom::GetCreateDEKindOfDEK(qk_dicom::dekArchived, bits);
  // The section is put straight into the compiler's tree without any source text, which is what
  // leaves its mandatory values unset.
  qk_expr::CIdSection* made =
      host->compiler->GlobalTree.AddSection(0x800000, qk_dicom::kDataSectionClass, bits, 0, "");
  ASSERT_NE(nullptr, made);
  qk_expr::CDataElementSection* archive = made->AsDataElementSection();
  ASSERT_NE(nullptr, archive);
  // The parent is selected first, because the next call adds the new item under whatever is
  // selected.
  di->tree->SelectItem(host->ItemOf("Datové elementy"_cz));
  CDITreeViewerItem* item = di->AddDataSectionToTree(di->tree->Selected(), archive);
  ASSERT_NE(nullptr, item);
  di->tree->SelectItem(item, true);
  auto* e = dynamic_cast<qk_dide::CDataItemEditor*>(di->currentEditor);
  ASSERT_NE(nullptr, e);
  sheet = &e->sheet;
  DWORD expected = 0;
  for (DWORD r = 1; r <= sheet->DS_ReadRowsCount(kItemTable); ++r) {
    qk_dide::CAttributeTreeElem *attribute = nullptr, *value = nullptr;
    ASSERT_TRUE(sheet->cells.Find(r, attribute, value));
    // Both bits must be set: a mandatory value that is present, or a missing one that is optional,
    // is passed over.
    if (value == nullptr || (value->flags & (qk_dide::afRequired | qk_dide::afMissing)) !=
                                (qk_dide::afRequired | qk_dide::afMissing))
      continue;
    DWORD colour = 0;
    EXPECT_EQ("<očekávána hodnota>"_cz, Cell(r, qk_dide::kValueColumn, &colour)) << r;
    EXPECT_EQ(di->settings.colorRequired, colour);
    ++expected;
  }
  // Without this the test would pass even if the loop had skipped all rows.
  EXPECT_LT(0u, expected);
  // 13404 with 3 reached the inspector.
  qk_dicom::CIncompleteDataTreeElem key;
  // A search key on the stack: the section's address identifies the entry, and its kind is read
  // from the element found, not from the key.
  key.object = reinterpret_cast<std::uintptr_t>(archive);
  vtree::CAVLTreeElem* found = nullptr;
  ASSERT_TRUE(di->incompleteData.Find(&key, found));
  EXPECT_EQ(qk_dicom::ekIncompleteDefinition,
            static_cast<qk_dicom::CIncompleteDataTreeElem*>(found)->kind);
}

TEST_F(ItemEditor, ANameChangedInTheValueColumnRenamesTheTreeItem) {
  qk_dide::CDataItemEditor* e = Show("Datové elementy\\var Spare"_cz);
  ASSERT_NE(nullptr, e);
  Record();
  // Kept through the whole section part: the same item is expected to carry each new name, so a
  // rename must not replace it.
  CDITreeViewerItem* item = di->tree->Selected();
  const DWORD row = Row(qk_dide::atSectionName);
  ASSERT_NE(0u, row);
  EXPECT_EQ("Spare", Cell(row, qk_dide::kValueColumn));
  Type(row, "Reserve");
  EXPECT_TRUE(receiver.Got(qk_dide::ntRenamed, item->section));
  EXPECT_EQ("Reserve", item->Text);
  // A name that is taken is refused and kept; corrected back to the name
  // the section has, it is written and told again.
  receiver.got.clear();
  Type(row, "Twins");
  EXPECT_TRUE(sheet->cells.error.HasError());
  EXPECT_FALSE(receiver.Got(qk_dide::ntRenamed, item->section));
  EXPECT_EQ("Reserve", item->Text);
  Type(row, "Reserve");
  EXPECT_FALSE(sheet->cells.error.HasError());
  EXPECT_TRUE(receiver.Got(qk_dide::ntRenamed, item->section));
  EXPECT_EQ("Reserve", item->Text);
  // The tree could show a new name the compiler never got, so the written source is checked too.
  const std::string written = di_tests::Utf8(host->WrittenBack());
  EXPECT_NE(std::string::npos, written.find("var Reserve;")) << written;
  // An element's name the same way.
  Show("Datové elementy\\var Globals\\Skalární\\dup"_cz);
  // The element has another sheet, so the recorder must be hooked in again; this also empties the
  // events of the section part.
  Record();
  CDITreeViewerItem* dup = di->tree->Selected();
  Type(Row(qk_dide::atElementName), "dupe");
  EXPECT_TRUE(receiver.Got(qk_dide::ntRenamed, dup->element));
  EXPECT_EQ("dupe", dup->Text);
}

TEST_F(ItemEditor, AConstantsValueChangesItsIconAndAVariablesDoesNot) {
  struct TCase {
    const char* path;
    bool told;
  };
  for (const TCase& c : {TCase{"Datové elementy\\const Limity\\Datové elementy\\top"_cz, true},
                         TCase{"Datové elementy\\var Globals\\Skalární\\dup"_cz, false}}) {
    SCOPED_TRACE(c.told);
    ASSERT_NE(nullptr, Show(c.path));
    Record();
    qk_expr::CDataElement* element = di->tree->Selected()->element;
    const DWORD row = Row(qk_dide::atInitialValue);
    ASSERT_NE(0u, row);
    Type(row, "42");
    // Both cases must take the value; only the notification differs, so a missing event cannot
    // come from a refused edit.
    EXPECT_EQ("42", Cell(row, qk_dide::kValueColumn));
    EXPECT_EQ(c.told, receiver.Got(qk_dide::ntIconChanged, element));
  }
}

TEST_F(ItemEditor, TheDescriptionColumnStaysEmptyWhereAnAttributeHasNone) {
  DWORD described = 0, bare = 0;
  for (const char* path :
       {"Datové elementy\\var Globals\\Skalární\\level"_cz, "Datové elementy\\var Globals"_cz,
        "Datové elementy\\channel Inputs"_cz, "Datové elementy\\archive history"_cz}) {
    ASSERT_NE(nullptr, Show(path));
    for (DWORD r = 1; r <= sheet->DS_ReadRowsCount(kItemTable); ++r) {
      const std::string hint(qk_dide::CAttributeTreeElem::View(sheet->cells.PossibleAt(r)->hint));
      EXPECT_EQ(hint, Cell(r, qk_dide::kDescriptionColumn)) << r;
      EXPECT_FALSE(Cell(r, qk_dide::kNameColumn).empty()) << r;
      // The conditional picks the counter itself: an empty hint raises bare, any other raises
      // described.
      ++(hint.empty() ? bare : described);
    }
  }
  // The core describes most attributes; the column shows exactly that.
  EXPECT_LT(bare, described);
  // Without a shown item the name and description columns still read.
  sheet->cells.SetItem(nullptr, nullptr);
  // The name still reads because the row belongs to the list of possible attributes; only the
  // value needs an item.
  EXPECT_FALSE(Cell(1, qk_dide::kNameColumn).empty());
  EXPECT_EQ("", Cell(1, qk_dide::kValueColumn));
}

TEST_F(ItemEditor, TheSectionMenusCommandsReachTheInspectorsOperations) {
  qk_dide::CDataItemEditor* e = Show("Datové elementy\\var Twins"_cz);
  ASSERT_NE(nullptr, e);
  CDITreeViewerItem* twins = di->tree->Selected();
  const std::size_t siblings = twins->Parent()->Children().size();
  // Rename and Insert open their in-place editors.
  for (std::uint32_t code : {qk_dide::cmRenameSection, qk_dide::cmInsertSection}) {
    SCOPED_TRACE(code);
    // Set only by a step, so it proves that the in-place editor really opened.
    bool opened = false;
    // The command blocks in a modal run, so the key and the cancel are given as steps, held back
    // by the last function until nameEditor exists. The Escape goes to the window; EndModalRun
    // then ends the run.
    vtest::RunWithSteps([&] { Command(e, code); },
                        {[&] {
                           opened = true;
                           vtest::KeyPress(&host->win, vcore::VK_ESCAPE, 0);
                         },
                         [&] { view::EndModalRun(di->nameEditor, vcore::cmCancel); }},
                        [&] { return di->nameEditor != nullptr; });
    EXPECT_TRUE(opened);
    EXPECT_EQ(siblings, twins->Parent()->Children().size());
    EXPECT_EQ(twins, di->tree->Selected());
  }
  // Delete asks its question.
  setenv("QK_MSGBOX_ANSWERS", "no", 1);
  testing::internal::CaptureStderr();
  Command(e, qk_dide::cmDeleteSection);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("smazat sekci Twins?")) << log;
  EXPECT_NE(nullptr, host->ItemOf("Datové elementy\\var Twins"_cz));
}

} // namespace item_editor_tests
