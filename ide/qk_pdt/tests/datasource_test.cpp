// The document as the parameter sheet's data source: rows, cells and
// columns of the root, section and key tables, table handles, adding rows
// (with and without the append list) and removing them, through the
// document's operations and a real parameter sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_pdt/containers.h"
#include "qk_pdt/document.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/sheet.h"
#include "document_helpers.h"
#include "recording_window.h"
#include "sheetlib/sheetview.h"
#include "views/vcont.h"
#include "views/view.h"
#include "views/vgr.h"

#include <QImage>

namespace qk_pdt {
namespace datasource_test {

struct TCell {
  std::string text;
  bool isNode = false;
  DWORD subTable = 0;
  bool expandable = false;
  bool disabled = false;
};

class DataSource : public ::testing::Test {
 protected:
  CRecordingWindow window;
  CParDocument doc;
  CParSheetView* sheet = nullptr;

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    sheetlib::Init_();
    ConfigDocument = &doc;
  }
  void TearDown() override {
    if (sheet) {
      sheet->Done();
      delete sheet;
    }
    doc.Done();
    ConfigDocument = nullptr;
  }
  // The PDT, then the PAR; the sheet made over the document when asked.
  void Load(const std::string& pdt, const std::string& par, bool withSheet = false) {
    if (withSheet) sheet = new CParSheetView;
    doc.AttachWindow(&window, sheet);
    LoadDocument(doc, pdt, par);
    if (sheet) sheet->Init(vcore::TRect{0, 0, 600, 400}, &doc);
  }
  TCell Cell(DWORD table, DWORD row, DWORD column) {
    TCell c;
    char text[kTextHigh + 1] = "garbage";
    doc.ReadCellData(table, row, column, kTextHigh, text, c.isNode, c.subTable, c.expandable, c.disabled);
    c.text = text;
    return c;
  }
  std::vector<std::string> Columns(DWORD table) {
    std::vector<std::string> names;
    sheetlib::CTableTreeElem* t = nullptr;
    if (!sheet->FindTableByHandle(table, t)) return names;
    for (vlist::CBListElem* e = t->Columns.first; e; e = e->next)
      names.emplace_back(static_cast<sheetlib::CColumnListElem*>(e)->Name);
    return names;
  }
  // Paints the sheet as the window shows it: the rows shown get their
  // tables and node cells.
  void Show() { PaintedView(sheet); }
  void Open(DWORD table) {
    sheet->ExpandTable(table);
    sheet->PrepareSheet();
    Show();
  }
  bool Appendable(DWORD table) {
    sheetlib::CTableTreeElem* t = nullptr;
    return sheet->FindTableByHandle(table, t) && (t->Flags & kAppendRowFlag) != 0;
  }
};

const char* kLayoutPdt = R"(
def_section
  name = 'Plain';
  required;
  def_key name = 'a'; label = 'A';
    par = number { label = 'X'; default = 1; comment = 'dx'; bubble = 'bx' };
    par = number { label = 'Y'; default = 2 };
  end_key
  def_key name = 'b'; label = 'B'; par = number { label = 'Z'; default = 5 }; end_key
end_section
def_section
  name = 'Tab';
  required;
  def_key name = 'k1'; label = 'K1';
    par = number { label = 'P'; default = 1 }; par = number { label = 'Q'; default = 2 };
    par = number { label = 'R'; default = 3 };
  end_key
  def_key name = 'k2'; label = 'K2';
    par = number { label = 'P'; default = 4 }; par = number { label = 'Q'; default = 5 };
    par = number { label = 'R'; default = 6 };
  end_key
end_section
)";

// Sections in PAR order; handles from 2 in the order the rows are first
// shown (the sheet shows the root rows, then each row's table), and a row
// read again keeps its handle.
TEST_F(DataSource, TableHandlesFollowTheShowingOrder) {
  Load(kLayoutPdt, "[Tab]\n[Plain]\n");
  ASSERT_EQ(doc.ReadRowsCount(kRootTable), 2u);
  const TCell second = Cell(kRootTable, 2, 1);
  const TCell first = Cell(kRootTable, 1, 1);
  EXPECT_EQ(second.text, "Plain");
  EXPECT_TRUE(second.isNode);
  EXPECT_EQ(second.subTable, 2u);
  EXPECT_EQ(first.text, "Tab");
  EXPECT_EQ(first.subTable, 3u);
  EXPECT_FALSE(Cell(kRootTable, 1, 1).isNode);
  EXPECT_EQ(Cell(kRootTable, 1, 2).text, "");
  // The plain section's three-row key opens a table of its own: handle 4.
  const TCell a = Cell(2, 1, 1);
  EXPECT_EQ(a.text, "A");
  EXPECT_TRUE(a.isNode);
  EXPECT_EQ(a.subTable, 4u);
  EXPECT_EQ(doc.nextTableHandle, 5u);
}

// A key of three rows in a section that is not tabular shows its label
// alone and opens as "Parametr", "Hodnota", "Popis" with one row a value;
// a key of two rows shows its value beside its label.
TEST_F(DataSource, AThreeRowKeyOpensAsATableOfItsOwn) {
  Load(kLayoutPdt, "[Plain]\na = 7, 8\n", true);
  Show();
  const DWORD plain = doc.SectionAt(0)->tableHandle;
  ASSERT_EQ(plain, 2u);
  Open(plain);
  ASSERT_EQ(doc.ReadRowsCount(plain), 2u);
  const TCell a = Cell(plain, 1, 1);
  EXPECT_EQ(a.text, "A");
  EXPECT_EQ(Cell(plain, 1, 2).text, "");
  EXPECT_FALSE(a.isNode);  // the sheet showed the row first
  const DWORD keyTable = static_cast<CKeyDef*>(doc.SectionAt(0)->keys.first)->tableHandle;
  ASSERT_EQ(keyTable, 4u);  // after the two sections
  Open(keyTable);
  EXPECT_EQ(Columns(keyTable), (std::vector<std::string>{"Parametr", "Hodnota", "Popis"}));
  EXPECT_EQ(Columns(plain), (std::vector<std::string>{"Parametr", "Hodnota", "Popis"}));
  EXPECT_EQ(Columns(kRootTable), (std::vector<std::string>{"Sekce parametrů"_cz}));
  ASSERT_EQ(doc.ReadRowsCount(keyTable), 2u);
  EXPECT_EQ(Cell(keyTable, 1, 1).text, "X");
  EXPECT_EQ(Cell(keyTable, 1, 2).text, "7");
  EXPECT_EQ(Cell(keyTable, 1, 3).text, "dx");
  EXPECT_EQ(Cell(keyTable, 2, 1).text, "Y");
  EXPECT_EQ(Cell(keyTable, 2, 2).text, "8");
  EXPECT_TRUE(doc.IsCellEditable(keyTable, 1, 2));
  EXPECT_FALSE(doc.IsCellEditable(keyTable, 1, 1));
  char bubble[kTextHigh + 1] = {};
  doc.GetCellBubble(keyTable, 1, 2, kTextHigh, bubble);
  EXPECT_STREQ(bubble, "bx");
  // The two-row key: label, value; its row's value cell is editable.
  EXPECT_EQ(Cell(plain, 2, 1).text, "B");
  EXPECT_EQ(Cell(plain, 2, 2).text, "5");
  EXPECT_TRUE(doc.IsCellEditable(plain, 2, 2));
  EXPECT_FALSE(doc.IsCellEditable(plain, 1, 2));  // the key with a table of its own
}

// A tabular section of four-row keys: "Parametr" and the first key's value
// labels as columns; each key row shows its label and its three values.
TEST_F(DataSource, ATabularSectionShowsItsKeysAsRows) {
  Load(kLayoutPdt, "[Tab]\nk2 = 40, 50, 60\n", true);
  Show();
  const DWORD tab = doc.SectionAt(0)->tableHandle;
  Open(tab);
  EXPECT_EQ(Columns(tab), (std::vector<std::string>{"Parametr", "P", "Q", "R"}));
  const std::vector<std::string> k1 = {Cell(tab, 1, 1).text, Cell(tab, 1, 2).text, Cell(tab, 1, 3).text,
                                       Cell(tab, 1, 4).text};
  const std::vector<std::string> k2 = {Cell(tab, 2, 1).text, Cell(tab, 2, 2).text, Cell(tab, 2, 3).text,
                                       Cell(tab, 2, 4).text};
  EXPECT_EQ(k1, (std::vector<std::string>{"K1", "1", "2", "3"}));
  EXPECT_EQ(k2, (std::vector<std::string>{"K2", "40", "50", "60"}));
  EXPECT_FALSE(Cell(tab, 1, 1).isNode);
}

// One definition neither present nor "multiple": added without a list
// box, after which the root table has no append row.
TEST_F(DataSource, TheSingleDefinitionIsAddedWithoutAList) {
  Load("def_section name = 'Only'; def_key name = 'v'; par = number { default = 3 }; end_key end_section", "",
       true);
  EXPECT_TRUE(doc.CanAppendRow(kRootTable));
  EXPECT_TRUE(doc.HasSingleAppendChoice(kRootTable));
  EXPECT_TRUE(Appendable(kRootTable));
  EXPECT_EQ(Cell(kRootTable, 1, 1).text, "<přidat>"_cz);
  EXPECT_TRUE(doc.IsCellEditable(kRootTable, 1, 1));
  EXPECT_TRUE(sheet->DS_AppendRow(kRootTable));
  ASSERT_EQ(doc.sections.count, 1u);
  EXPECT_EQ(Cell(kRootTable, 1, 1).text, "Only");
  EXPECT_FALSE(doc.CanAppendRow(kRootTable));
  EXPECT_FALSE(Appendable(kRootTable));
  EXPECT_FALSE(doc.IsCellEditable(kRootTable, 2, 1));
}

// The append list shows only the definitions with a name; the entry
// chosen adds the definition it shows, and cancel adds nothing.
TEST_F(DataSource, TheAppendListAddsTheDefinitionShownAndCancelNothing) {
  Load(R"(
def_section multiple; def_key name = 'hidden'; par = string; end_key end_section
def_section name = 'Second'; multiple; end_section
def_section name = 'Third'; multiple; end_section
)",
       "");
  EXPECT_FALSE(doc.HasSingleAppendChoice(kRootTable));
  view::CView* editor = nullptr;
  doc.CreateCellEditor(kRootTable, 1, 1, editor);
  auto* list = dynamic_cast<vcont::CComboBox*>(editor);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetString(1), "Second");
  EXPECT_EQ(list->GetSelIndex(), 1);
  EXPECT_FALSE(doc.DoneCellEditor(kRootTable, false));
  EXPECT_EQ(doc.sections.count, 0u);
  EXPECT_EQ(doc.editRecord, nullptr);

  doc.CreateCellEditor(kRootTable, 1, 1, editor);
  list = dynamic_cast<vcont::CComboBox*>(editor);
  ASSERT_NE(list, nullptr);
  list->SetSelIndex(2);
  EXPECT_TRUE(doc.DoneCellEditor(kRootTable, true));
  ASSERT_EQ(doc.sections.count, 1u);
  EXPECT_EQ(Cell(kRootTable, 1, 1).text, "Third");
  ASSERT_FALSE(window.commands.empty());
  EXPECT_EQ(window.commands.back().first, cmDocumentModified);
  // AddRow counts every addable definition: choice 2 is "Second".
  doc.AddRow(kRootTable, 2);
  EXPECT_EQ(Cell(kRootTable, 2, 1).text, "Second");
}

// Removing: a required section and a key that is not "multiple" stay; a
// "multiple" key goes with its row; a section that is not required goes
// with its table (command 1002 with the handle) and the root table can
// append again.
TEST_F(DataSource, RemovingRowsFollowsTheDefinitions) {
  Load(R"(
def_section name = 'Req'; required; def_key name = 'fixed'; par = number { default = 1 }; end_key end_section
def_section name = 'Opt';
  def_key name = 'm'; label = 'M'; multiple; par = number; end_key
end_section
)",
       "[Req]\n[Opt]\nm = 1\nm = 2\n", true);
  Show();
  const DWORD req = doc.SectionAt(0)->tableHandle;
  const DWORD opt = doc.SectionAt(1)->tableHandle;
  ASSERT_TRUE(sheet->SelTableRow(kRootTable, 1));
  doc.RowSelected(kRootTable, 1);
  EXPECT_FALSE(window.remove);
  doc.RemoveSelectedRow(sheet);
  EXPECT_EQ(doc.sections.count, 2u);

  Open(req);
  ASSERT_TRUE(sheet->SelTableRow(req, 1));
  doc.RowSelected(req, 1);
  EXPECT_FALSE(window.remove);
  doc.RemoveSelectedRow(sheet);
  EXPECT_EQ(doc.SectionAt(0)->keys.count, 1u);

  Open(opt);
  ASSERT_EQ(doc.ReadRowsCount(opt), 2u);  // the sheet adds the append row
  EXPECT_TRUE(Appendable(opt));
  EXPECT_EQ(Cell(opt, 3, 1).text, "<přidat>"_cz);
  EXPECT_TRUE(doc.IsCellEditable(opt, 3, 1));
  ASSERT_TRUE(sheet->SelTableRow(opt, 1));
  doc.RowSelected(opt, 1);
  EXPECT_TRUE(window.remove);
  EXPECT_TRUE(window.add);
  doc.RemoveSelectedRow(sheet);
  ASSERT_EQ(doc.SectionAt(1)->keys.count, 1u);
  EXPECT_EQ(Cell(opt, 1, 2).text, "2");
  // The sheet's own Delete key deletes nothing the document keeps.
  ASSERT_TRUE(sheet->SelTableRow(opt, 1));
  sheet->DeleteRow();
  EXPECT_EQ(doc.SectionAt(1)->keys.count, 1u);

  EXPECT_FALSE(doc.CanAppendRow(kRootTable));
  ASSERT_TRUE(sheet->SelTableRow(kRootTable, 2));
  window.commands.clear();
  doc.RemoveSelectedRow(sheet);
  EXPECT_EQ(doc.sections.count, 1u);
  ASSERT_EQ(window.commands.size(), 1u);
  EXPECT_EQ(window.commands[0], std::make_pair(cmTableRemoved, opt));
  EXPECT_TRUE(doc.CanAppendRow(kRootTable));
  EXPECT_TRUE(Appendable(kRootTable));
}

// A section whose channel group cannot be allocated is not added, with
// the message.
TEST_F(DataSource, ASectionWithABadChannelGroupIsNotAdded) {
  Load("def_section name = 'Bad'; channels_group { ch_from = 'x'; ch_to = 3 }; end_section", "");
  doc.AddRow(kRootTable, kNoNumber);
  EXPECT_EQ(doc.sections.count, 0u);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].title, "Nelze vytvořit kanál, chybná definice skupiny v PDT"_cz);
}

}  // namespace datasource_test
}  // namespace qk_pdt
