// The list editor of sections and elements over the compiled fixture: the
// elements list's picture, the row of a new item, type changes and the
// initial value, appending, inserting and deleting, the delete command's
// state, mandatory values and completeness, refused values, multi-valued
// attributes, repeated texts and a long expression written back whole.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qk/cp1250.h"
#include "qk_di/attributes.h"
#include "qk_di/elements_editor.h"
#include "qk_di/settings.h"
#include "qk_di/values.h"
#include "utilkit/regscan.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "views/vcont.h"
#include "w32/codepage.h"

using namespace qk::literals;

namespace elements_editor_tests {

using qk::DWORD;
using qk_dicom::CDITreeViewerItem;
using qk_dide::kElementsTable;
using Call = di_host::CRecordingIDE::Call;

class ElementsEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_elements_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    di = host->inspector;
  }
  void TearDown() override {
    host.reset();
    home_.reset();
  }
  // The tree of the variables ("Proměnné") in the inspector.
  void ShowVariablesTree() {
    di->treeSelector->SetSel(3);
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = vcont::ncSelectionConfirmed;
    ev.Data = di->treeSelector;
    di->ReceiveEvent(&ev);
  }
  // Shows the list of a tree path and answers its editor.
  qk_dide::CDataElementsEditor* Show(const std::string& path) {
    CDITreeViewerItem* item = host->ItemOf(path);
    EXPECT_NE(nullptr, item) << di_tests::Utf8(path);
    if (item == nullptr) return nullptr;
    di->tree->SelectItem(item, true);
    auto* e = dynamic_cast<qk_dide::CDataElementsEditor*>(di->currentEditor);
    EXPECT_NE(nullptr, e) << di_tests::Utf8(path);
    if (e != nullptr) sheet = &e->sheet;
    return e;
  }
  // The column of an attribute number, 0 for none.
  DWORD Column(DWORD attribute) {
    for (DWORD c = 1; sheet->cells.PossibleAt(c) != nullptr; ++c)
      if (sheet->cells.PossibleAt(c)->attribute == attribute) return c;
    return 0;
  }
  DWORD Rows() { return sheet->DS_ReadRowsCount(kElementsTable); }
  // A cell's text and colour as the sheet reads it.
  std::string Cell(DWORD row, DWORD column, DWORD* colour = nullptr) {
    sheet->DS_ReadRowData(kElementsTable, row);
    char text[256] = {};
    DWORD c = 0;
    sheet->DS_ReadDataString(kElementsTable, row, column, sizeof text - 1, text, c);
    if (colour != nullptr) *colour = c;
    return text;
  }
  // Opens a cell's editor: its text, or "(none)" when it opens none.
  std::string Open(DWORD row, DWORD column) {
    sheet->ShowCellEditor(row, column);
    auto* box = dynamic_cast<vcont::CEditBox*>(sheet->cellEditor);
    return box != nullptr ? box->Text() : "(none)";
  }
  // Types a text into a cell and leaves it.
  void Type(DWORD row, DWORD column, const std::string& text) {
    sheet->ShowCellEditor(row, column);
    auto* box = dynamic_cast<vcont::CEditBox*>(sheet->cellEditor);
    ASSERT_NE(nullptr, box) << row << "," << column;
    box->SetText(text.c_str());
    sheet->HideCellEditor(false);
  }
  // A command of the editor's menu or tool box.
  void Command(qk_dide::CDataElementsEditor* e, std::uint32_t code) {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = code;
    e->ReceiveEvent(&ev);
  }
  std::string Written() { return di_tests::Utf8(host->WrittenBack()); }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  qk_di::CDataInspector* di = nullptr;
  qk_dide::CDataElementsSheet* sheet = nullptr;
};

TEST_F(ElementsEditor, TheVariablesScalarListLooksAsItsGolden) {
  ShowVariablesTree();
  ASSERT_NE(nullptr, Show("Proměnné\\var Globals\\Skalární"_cz));
  EXPECT_EQ(4u, Rows());  // level, unused_flag, dup and the new item's row
  EXPECT_EQ("name", qk_dide::CAttributeCells::Title(sheet->cells.PossibleAt(1)));
  EXPECT_EQ("<přidat>"_cz, Cell(4, 1));
  ExpectGolden("elements_list", vtest::WindowImage(&host->win));
  // Rows read in order continue the walk of the section's five slots
  // from the row read last: one pass over the slots in all.
  sheet->ForgetRows();
  sheet->walkSteps = 0;
  for (DWORD r = 1; r <= 3; ++r) ASSERT_TRUE(sheet->DS_ReadRowData(kElementsTable, r)) << r;
  EXPECT_EQ(5u, sheet->walkSteps);
  ASSERT_TRUE(sheet->DS_ReadRowData(kElementsTable, 3));
  EXPECT_EQ(5u, sheet->walkSteps);
}

// An element hidden by bit 25 of its kind has no row: the rows after it
// move up, and it is listed again once the bit goes.
TEST_F(ElementsEditor, AHiddenElementIsLeftOutOfTheList) {
  ShowVariablesTree();
  ASSERT_NE(nullptr, Show("Proměnné\\var Globals\\Skalární"_cz));
  ASSERT_EQ(4u, Rows());
  ASSERT_TRUE(sheet->DS_ReadRowData(kElementsTable, 2));
  qk_expr::CDataElement* hidden = sheet->rowElement;
  ASSERT_NE(nullptr, hidden);
  const std::string name = Cell(2, 1), next = Cell(3, 1);
  constexpr DWORD kHiddenBit = 1u << 25;
  hidden->Kind |= kHiddenBit;
  sheet->ForgetRows();
  EXPECT_EQ(3u, Rows());
  EXPECT_EQ(next, Cell(2, 1));
  EXPECT_EQ("<přidat>"_cz, Cell(3, 1));
  hidden->Kind &= ~kHiddenBit;
  sheet->ForgetRows();
  EXPECT_EQ(4u, Rows());
  EXPECT_EQ(name, Cell(2, 1));
}

TEST_F(ElementsEditor, TheNewItemRowMakesAnElementAndTheEditGoesIntoIt) {
  ASSERT_NE(nullptr, Show("Datové elementy\\var Globals\\Skalární"_cz));
  host->ide.calls.clear();
  const DWORD type = Column(qk_dide::atType), initial = Column(qk_dide::atInitialValue);
  ASSERT_NE(0u, type);
  ASSERT_NE(0u, initial);
  Type(4, type, "integer");
  // The new element copied the last one's attributes, then took the type.
  EXPECT_EQ("nová_1"_cz, Cell(4, 1));
  EXPECT_EQ("integer", Cell(4, type));
  EXPECT_EQ(5u, Rows());
  CDITreeViewerItem* item = host->ItemOf("Datové elementy\\var Globals\\Skalární\\nová_1"_cz);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ(qk_dicom::tikElement, item->kind);
  ASSERT_FALSE(host->ide.CallsOf("SetSaved").empty());
  EXPECT_EQ((Call{"SetSaved", 2, 0}), host->ide.CallsOf("SetSaved").front());
  Type(4, initial, "5");
  const std::string written = Written();
  EXPECT_NE(std::string::npos, written.find("nová_1 : integer")) << written;
  EXPECT_NE(std::string::npos, written.find("5", written.find("nová_1"))) << written;
}

// The name the new item's row proposes is selected as its editor opens,
// as every cell's text is: the name typed replaces it, as a typed text
// replaces any selection; the row that adds an item adds the next one as
// well.
TEST_F(ElementsEditor, NamesTypedIntoTheNewItemsRowReplaceTheProposedOneItemAfterItem) {
  ASSERT_NE(nullptr, Show("Datové elementy\\var Globals\\Skalární"_cz));
  EXPECT_EQ("nová_1"_cz, Open(4, 1));
  for (char c : std::string("tlak")) vtest::KeyPress(&host->win, 0, std::uint8_t(c));
  sheet->HideCellEditor(false);
  EXPECT_EQ("tlak", Cell(4, 1));
  EXPECT_NE(nullptr, host->ItemOf("Datové elementy\\var Globals\\Skalární\\tlak"_cz));
  // A row that exists opens with its name selected too.
  EXPECT_EQ("tlak", Open(4, 1));
  for (char c : std::string("tlak_2")) vtest::KeyPress(&host->win, 0, std::uint8_t(c));
  sheet->HideCellEditor(false);
  EXPECT_EQ("tlak_2", Cell(4, 1));
  // The new item's row below takes the next one the same way.
  EXPECT_EQ("<přidat>"_cz, Cell(5, 1));
  EXPECT_EQ("nová_1"_cz, Open(5, 1));
  for (char c : std::string("teplota")) vtest::KeyPress(&host->win, 0, std::uint8_t(c));
  sheet->HideCellEditor(false);
  EXPECT_EQ("teplota", Cell(5, 1));
  EXPECT_EQ("<přidat>"_cz, Cell(6, 1));
  const std::string written = Written();
  EXPECT_NE(std::string::npos, written.find("tlak_2 :")) << written;
  EXPECT_NE(std::string::npos, written.find("teplota :")) << written;
}

TEST_F(ElementsEditor, ATypeChangeKeepsACompatibleInitialValueAndEmptiesAnIncompatibleOne) {
  ASSERT_NE(nullptr, Show("Datové elementy\\var Globals\\Skalární"_cz));
  const DWORD type = Column(qk_dide::atType), initial = Column(qk_dide::atInitialValue);
  Type(3, initial, "7");  // dup
  EXPECT_EQ("7", Cell(3, initial));
  Type(3, type, "integer");
  EXPECT_EQ("integer", Cell(3, type));
  EXPECT_EQ("7", Cell(3, initial));
  Type(3, type, "string");
  EXPECT_EQ("string", Cell(3, type));
  EXPECT_EQ("", Cell(3, initial));
  const std::string written = Written();
  EXPECT_NE(std::string::npos, written.find("dup : string;")) << written;
}

TEST_F(ElementsEditor, AppendingCopiesTheLastItemsAttributesAndInsertingNone) {
  qk_dide::CDataElementsEditor* e = Show("Datové elementy\\var Globals\\Skalární"_cz);
  ASSERT_NE(nullptr, e);
  const DWORD type = Column(qk_dide::atType);
  Type(3, type, "boolean");  // dup, the last element
  Command(e, qk_dide::cmAppendItem);
  EXPECT_EQ("nová_1"_cz, Cell(4, 1));
  EXPECT_EQ("boolean", Cell(4, type));
  // Inserting before the first row copies nothing.
  sheet->SelCellNumber(1, 1);
  Command(e, qk_dide::cmInsertItem);
  EXPECT_EQ("nová_2"_cz, Cell(1, 1));
  EXPECT_NE("boolean", Cell(1, type));
  EXPECT_EQ("level", Cell(2, 1));
  EXPECT_NE(nullptr, host->ItemOf("Datové elementy\\var Globals\\Skalární\\nová_2"_cz));
  // Inserting into the arrays makes an array.
  qk_dide::CDataElementsEditor* arrays = Show("Datové elementy\\var Globals\\Pole"_cz);
  ASSERT_NE(nullptr, arrays);
  sheet->SelCellNumber(1, 1);
  Command(arrays, qk_dide::cmInsertItem);
  EXPECT_EQ("nová_3"_cz, Cell(1, 1));
  qk_expr::CDataElement* made = sheet->cells.element;
  ASSERT_NE(nullptr, made);
  EXPECT_NE(0u, made->Kind & (1u << 16));
}

// The sections list of a kind (context 11): appending adds a section
// after the last, inserting one before the selected row (each named in
// its row), deleting a selected section takes it out of the list and the
// tree.
TEST_F(ElementsEditor, TheSectionsListAppendsInsertsAndDeletesSections) {
  ShowVariablesTree();
  CDITreeViewerItem* kind = host->ItemOf("Proměnné"_cz);
  ASSERT_NE(nullptr, kind);
  const auto showSections = [&] {
    di->tree->SelectItem(kind, true);
    auto* e = dynamic_cast<qk_dide::CDataElementsEditor*>(di->currentEditor);
    if (e != nullptr) sheet = &e->sheet;
    return e;
  };
  qk_dide::CDataElementsEditor* e = showSections();
  ASSERT_NE(nullptr, e);
  ASSERT_TRUE(sheet->cells.SectionMode());
  const DWORD before = Rows();
  const std::string first = Cell(1, 1), last = Cell(before - 1, 1);
  Command(e, qk_dide::cmAppendItem);
  ASSERT_EQ(before + 1, Rows());
  EXPECT_EQ(last, Cell(before - 1, 1)) << "after the last section";
  Type(before, 1, "pridana");
  EXPECT_EQ("pridana", Cell(before, 1));
  sheet->SelCellNumber(1, 1);
  Command(e, qk_dide::cmInsertItem);
  ASSERT_EQ(before + 2, Rows());
  EXPECT_EQ(first, Cell(2, 1)) << "before the selected one";
  Type(1, 1, "vlozena");
  EXPECT_EQ("vlozena", Cell(1, 1));
  EXPECT_NE(nullptr, host->ItemOf("Proměnné\\var vlozena"_cz));
  EXPECT_NE(nullptr, host->ItemOf("Proměnné\\var pridana"_cz));
  // The inserted section goes again.
  ASSERT_NE(nullptr, e = showSections());
  sheet->SetRowSelection(1);
  Command(e, qk_dide::cmDeleteItem);
  EXPECT_EQ(before + 1, Rows());
  EXPECT_EQ(first, Cell(1, 1));
  EXPECT_EQ(nullptr, host->ItemOf("Proměnné\\var vlozena"_cz));
  EXPECT_NE(nullptr, host->ItemOf("Proměnné\\var pridana"_cz));
}

TEST_F(ElementsEditor, DeletingASelectionKeepsTheUsedElementWithOneWarning) {
  qk_dide::CDataElementsEditor* e = Show("Datové elementy\\var Globals\\Skalární"_cz);
  ASSERT_NE(nullptr, e);
  for (DWORD r = 1; r <= 3; ++r) sheet->SetRowSelection(r);
  testing::internal::CaptureStderr();
  Command(e, qk_dide::cmDeleteItem);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(2u, Rows());
  EXPECT_EQ("level", Cell(1, 1));
  std::size_t warnings = 0;
  for (std::size_t at = log.find("Nelze smazat"); at != std::string::npos; at = log.find("Nelze smazat", at + 1))
    ++warnings;
  EXPECT_EQ(1u, warnings) << log;
  EXPECT_NE(std::string::npos, log.find("level")) << log;
  EXPECT_EQ(nullptr, host->ItemOf("Datové elementy\\var Globals\\Skalární\\dup"_cz));
  EXPECT_NE(nullptr, host->ItemOf("Datové elementy\\var Globals\\Skalární\\level"_cz));
  const std::string written = Written();
  EXPECT_EQ(std::string::npos, written.find("unused_flag")) << written;
  EXPECT_NE(std::string::npos, written.find("level : real")) << written;
}

TEST_F(ElementsEditor, TheDeleteCommandIsDisabledOnTheNewItemsRow) {
  ASSERT_NE(nullptr, Show("Datové elementy\\var Globals\\Skalární"_cz));
  host->ide.calls.clear();
  sheet->SelCellNumber(4, 1);
  EXPECT_EQ((Call{"Disable", 2, qk_dide::cmDeleteItem}), host->ide.calls.back());
  sheet->SelCellNumber(2, 1);
  EXPECT_EQ((Call{"Enable", 2, qk_dide::cmDeleteItem}), host->ide.calls.back());
}

TEST_F(ElementsEditor, AMissingMandatoryValueShowsItsPlaceholderAndMakesTheItemIncomplete) {
  qk_dide::CDataElementsEditor* e = Show("Datové elementy\\var Globals\\Skalární"_cz);
  ASSERT_NE(nullptr, e);
  // An element inserted copies nothing: its type is missing.
  sheet->SelCellNumber(1, 1);
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  Command(e, qk_dide::cmInsertItem);
  const DWORD type = Column(qk_dide::atType);
  DWORD colour = 0;
  EXPECT_EQ("<očekávána hodnota>"_cz, Cell(1, type, &colour));
  EXPECT_EQ(di->settings.colorRequired, colour);
  EXPECT_EQ("", Open(1, type));
  sheet->HideCellEditor(true);
  sheet->UpdateTable(kElementsTable);
  ExpectGolden("elements_missing_value", vtest::WindowImage(&host->win));
  // Reading its row told the inspector; it cannot be left now.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(qk_di::CheckIfDataInspectorCanBeLeft(di));
  const std::string box = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, box.find("neúplně definovaná")) << box;
  // With the type typed the item is complete again.
  ASSERT_NE(nullptr, Show("Datové elementy\\var Globals\\Skalární"_cz));
  Type(1, type, "real");
  EXPECT_EQ("real", Cell(1, type));
  EXPECT_TRUE(qk_di::CheckIfDataInspectorCanBeLeft(di));
}

TEST_F(ElementsEditor, ARefusedValueReopensInTheNextEditorOfItsCellAndGoToErrorSelectsIt) {
  qk_dide::CDataElementsEditor* e = Show("Datové elementy\\var Globals\\Skalární"_cz);
  ASSERT_NE(nullptr, e);
  const DWORD type = Column(qk_dide::atType);
  Type(2, type, "no_such_type");
  EXPECT_TRUE(sheet->cells.error.HasError());
  EXPECT_EQ("boolean", Cell(2, type));  // unused_flag keeps its type
  // The cell is kept in error: its editor is open there again at once.
  ASSERT_NE(nullptr, dynamic_cast<vcont::CEditBox*>(sheet->cellEditor));
  EXPECT_EQ(2u, sheet->editRow);
  EXPECT_EQ(type, sheet->editColumn);
  EXPECT_EQ("no_such_type", dynamic_cast<vcont::CEditBox*>(sheet->cellEditor)->Text());
  sheet->CloseCellEditor(false);
  EXPECT_EQ(nullptr, sheet->cellEditor);
  sheet->SelCellNumber(1, 1);
  e->GoToError(nullptr);
  EXPECT_EQ(2u, sheet->selRow);
  EXPECT_EQ(type, sheet->selColumn);
  EXPECT_EQ("no_such_type", Open(2, type));
  // Left again unchanged, the rejected text is tried again and kept.
  sheet->HideCellEditor(false);
  EXPECT_TRUE(sheet->cells.error.HasError());
  EXPECT_EQ("no_such_type", Open(2, type));
  // Cancelled, it is dropped.
  sheet->HideCellEditor(true);
  EXPECT_FALSE(sheet->cells.error.HasError());
  // Another cell opens with its own text.
  EXPECT_EQ("real", Open(1, type));
  sheet->HideCellEditor(true);
}

TEST_F(ElementsEditor, TheSameTextAgainWritesNothingUnlessTheValueIsInvalid) {
  ASSERT_NE(nullptr, Show("Datové elementy\\var Globals\\Skalární"_cz));
  const DWORD initial = Column(qk_dide::atInitialValue);
  host->ide.calls.clear();
  Type(1, initial, Cell(1, initial));
  EXPECT_TRUE(host->ide.CallsOf("SetSaved").empty());
  EXPECT_FALSE(sheet->cells.error.HasError());
}

TEST(AttributeValues, AMultiValuedTextGivesItsItemsUpToTheFirstEmptyOne) {
  const struct {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"a; b;  ; c", {"a", "b"}},
      {"a;;b", {"a", "b"}},
      {" a ;\tb\t;", {"a", "b"}},
      {"", {}},
      {";; x", {"x"}},
      {"  ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.items, qk_dide::SplitValueItems(c.text)) << c.text;
}

TEST_F(ElementsEditor, AMultiValuedAttributeIsShownJoinedWithItsMark) {
  // The sections of the variables with the network attributes.
  di->networkAttributesButton->SetChecked(true);
  ShowVariablesTree();
  CDITreeViewerItem* kind = host->ItemOf("Proměnné"_cz);
  ASSERT_NE(nullptr, kind);
  di->tree->SelectItem(kind, true);
  auto* sections = dynamic_cast<qk_dide::CDataElementsEditor*>(di->currentEditor);
  ASSERT_NE(nullptr, sections);
  sheet = &sections->sheet;
  EXPECT_TRUE(sheet->cells.SectionMode());
  EXPECT_EQ("Globals", Cell(1, 1));
  EXPECT_EQ("<bezejména>"_cz, Cell(4, 1));
  const DWORD servers = Column(12);
  ASSERT_NE(0u, servers);
  EXPECT_EQ("server [+]", qk_dide::CAttributeCells::Title(sheet->cells.PossibleAt(servers)));
  // A private section has no servers: no editor.
  EXPECT_EQ("(none)", Open(1, servers));
}

TEST_F(ElementsEditor, ALongExpressionIsStoredWhole) {
  ASSERT_NE(nullptr, Show("Datové elementy\\expression derived\\Datové elementy"_cz));
  const DWORD expression = Column(66);
  ASSERT_NE(0u, expression);
  std::string text = "level";
  while (text.size() < 600) text += " + 1";
  Type(1, expression, text);
  EXPECT_FALSE(sheet->cells.error.HasError());
  const std::string written = Written();
  EXPECT_NE(std::string::npos, written.find(text)) << written;
}

}  // namespace elements_editor_tests

namespace elements_editor_tests {

// Only a plain combo box follows the drop-down-list flag, and not for the
// exclusive class 3; a box made list-only stays so.
TEST(AttributeValues, APlainComboCellEditorFollowsTheDropDownListFlag) {
  struct CChildCombo : vcont::CComboBox {};
  struct TCase {
    const char* what;
    bool child;            // a class of its own, derived from the combo box
    std::uint32_t style;   // 0x10001 takes typing, 0x70001 is list-only
    DWORD exclusiveClass;
    bool dropDownList;
    bool editable;         // afterwards
  };
  const di_tests::CTempHome home("qk_di_combo_mode_");  // the settings read the registry
  const TCase cases[] = {
      {"editable, drop-down list asked", false, 0x10001, 0, true, false},
      {"editable, typing allowed", false, 0x10001, 0, false, true},
      {"list-only, typing allowed", false, 0x70001, 0, false, false},
      {"exclusive class 3", false, 0x10001, 3, true, true},
      {"a class of its own", true, 0x10001, 0, true, true},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<vcont::CComboBox> box(c.child ? new CChildCombo : new vcont::CComboBox);
    box->Init({0, 0, 100, 20}, c.style);
    qk_dicom::CInspectorSettings settings;
    settings.dropDownList = c.dropDownList;
    qk_dide::SetComboMode(box.get(), c.exclusiveClass, settings);
    EXPECT_EQ(c.editable, box->Editable()) << c.what;
    box->Done();
  }
  qk_dide::SetComboMode(nullptr, 0, qk_dicom::CInspectorSettings());  // nothing to set
}

TEST(AttributeValues, SheetLayoutsAreNamedByListKindAndKeyword) {
  const struct {
    bool single, sections;
    DWORD kind, list;
    const char* name;
  } cases[] = {
      {false, true, qk_dicom::dekConstant, qk_dicom::tikKindSections, "sheets\\data sections\\const"},
      {false, false, qk_dicom::dekVariable, qk_dicom::tikScalarDataElements, "sheets\\data elements\\var\\scalar"},
      {false, false, qk_dicom::dekChannel, qk_dicom::tikArrayDataElements, "sheets\\data elements\\channel\\array"},
      {false, false, qk_dicom::dekChannel, qk_dicom::tikBufferDataElements, "sheets\\data elements\\channel\\buffer"},
      {false, false, qk_dicom::dekArchivedAndAlarmed, qk_dicom::tikSectionDataElements,
       "sheets\\data elements\\alarm_and_archive"},
      {true, true, qk_dicom::dekScheduled, qk_dicom::tikSection, "sheets\\data section\\schedule"},
      {true, false, qk_dicom::dekAlarmed, qk_dicom::tikElement, "sheets\\data element\\alarm"},
      {false, false, qk_dicom::dekAll, qk_dicom::tikSectionDataElements, "sheets\\data elements"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.name, qk_dide::CAttributeCells::SettingsName(c.single, c.sections, c.kind, c.list)) << c.name;
}

TEST(AttributeValues, TheToolBoxHasAGapAndThreeButtonsForItsOwnEditorOnly) {
  qk_dide::CDataElementsQuery q;
  q.context = qk_dicom::tikScalarDataElements;
  qke_di::TAnswer a;
  ASSERT_TRUE(q.GetView(2, 2, q.context, 0, a));
  EXPECT_EQ(qke_di::akGap, a.kind);
  EXPECT_EQ(8u, a.value);
  const std::uint32_t commands[] = {qk_dide::cmAppendItem, qk_dide::cmInsertItem, qk_dide::cmDeleteItem};
  for (DWORD i = 1; i <= 3; ++i) {
    ASSERT_TRUE(q.GetView(2, 2, q.context, i, a)) << i;
    EXPECT_EQ(qke_di::akButton, a.kind);
    EXPECT_EQ(commands[i - 1], a.value);
  }
  EXPECT_FALSE(q.GetView(2, 2, q.context, 4, a));
  EXPECT_FALSE(q.GetView(2, 2, qk_dicom::tikArrayDataElements, 1, a));  // another list's editor
  EXPECT_FALSE(q.GetView(1, 2, q.context, 1, a));
  EXPECT_FALSE(q.GetView(2, 5, q.context, 1, a));
}

TEST_F(ElementsEditor, ARenamedElementAndANewTypeReachTheTreeAndTheLayoutIsKept) {
  ASSERT_NE(nullptr, Show("Datové elementy\\var Globals\\Skalární"_cz));
  Type(3, 1, "dup2");
  CDITreeViewerItem* renamed = host->ItemOf("Datové elementy\\var Globals\\Skalární\\dup2"_cz);
  ASSERT_NE(nullptr, renamed);
  const vgr::TIcon before = renamed->Icon;
  Type(3, Column(qk_dide::atType), "string");
  EXPECT_NE(before, renamed->Icon);
  EXPECT_EQ(renamed->element->GetIcon(), renamed->Icon);
  EXPECT_NE(std::string::npos, Written().find("dup2 : string;"));
  // Leaving the list (for the section, whose editor is another's) writes
  // its layout under the kind's and the list's name.
  di->tree->SelectItem(host->ItemOf("Datové elementy\\var Globals"_cz), true);
  EXPECT_EQ(qk_dicom::tikSection, di->currentKind);
  vscan::CRegScannerA reg;
  const std::string name = "sheets\\data elements\\var\\scalar";
  const std::string path = qk_dicom::GetRegistryPath(DWORD(name.size()), name.c_str()).Text;
  EXPECT_TRUE(reg.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) << path;
  reg.Done();
}

}  // namespace elements_editor_tests
