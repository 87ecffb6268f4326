// The properties sheet (qk_sdi/properties_sheet.h): the cell index, the
// numbering walk that lays the parameter cells out as a tree of tables, the
// sheet's data-source callbacks, the cell control, and the items of
// repeated tables that are appended, inserted and deleted.
#include "qk_sdi/properties_sheet.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi_/sdi_.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"

namespace qk_sdi {

namespace {

using namespace qk_desc;

constexpr char kEmptyLiteral[] = "''";
constexpr char kAliasWord[] = "alias";
// Constants and parameters named High give the highest index, not a length, so 255 lets
// DescriptionOf pass 256 characters, and buffers are declared with High + 1 elements.
constexpr DWORD kDescriptionHigh = 255;
constexpr DWORD kPaneHighest = 79;
constexpr DWORD kTableColorDefault = 0xFFFFFF;
constexpr std::uint64_t kAttrFlagMaskDefined = abDefined;
// The composite box's text and the least width of its parts' views.
constexpr DWORD kCompositeTextHigh = 79;
constexpr std::int32_t kCompositeViewWidth = 160;

// The column descriptions: mode, flags, minimum and user width, alignment,
// icon alignment, characters, icon width and height.
struct TColumn {
  sheetlib::TColumnMode Mode;
  DWORD Flags;
  std::int32_t MinWidth, UserWidth;
  DWORD Align, IconAlign, MaxChars;
  std::int32_t IconWidth, IconHeight;
};
constexpr TColumn kStandardName{sheetlib::cmOptimal, 192, 4, 0, 2, 8, 64, 5, 5};
constexpr TColumn kStandardValue{sheetlib::cmOptimal, 385, 120, 0, 2, 8, 255, 0, 0};
constexpr TColumn kStandardDescription{sheetlib::cmOptimal, 4, 0, 0, 2, 0, 255, 0, 0};
constexpr TColumn kPaneListName{sheetlib::cmOptimal, 193, 4, 0, 2, 8, 64, 5, 5};
constexpr TColumn kPaneListDescription{sheetlib::cmOptimal, 4, 0, 0, 2, 8, 255, 0, 0};
constexpr TColumn kRepeatedBlock{sheetlib::cmOptimal, 64, 4, 0, 2, 0, 64, 0, 0};
constexpr TColumn kRepeatedPane{sheetlib::cmOptimal, 65, 4, 0, 2, 8, 64, 0, 0};
constexpr TColumn kRepeatedChoice{sheetlib::cmOptimal, 0, 4, 0, 2, 0, 64, 0, 0};
constexpr TColumn kRepeatedValue{sheetlib::cmOptimal, 0, 4, 0, 2, 0, 255, 0, 0};
constexpr TColumn kRepeatedHead{sheetlib::cmOptimal, 0, 4, 0, 2, 0, 128, 0, 0};
constexpr char kHeadColumnTitle[] = "Keyword/DataElement";

// Strips spaces and tabs at both ends; a text of nothing else comes back empty, because
// find_first_not_of then finds no position to cut from.
std::string Trim(const std::string& text) {
  const std::size_t from = text.find_first_not_of(" \t");
  if (from == std::string::npos) return std::string();
  return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// Equal signs and separators are cells of the syntax list but hold no value, so the walk gives
// them no index entry and they get no column.
bool IsFiller(const CSyntaxListElem* e) { return e->Token == stEqual || e->Token == stSeparator; }
bool IsValueToken(TSyntaxToken t) { return t == stValue || t == stChoice || t == stDataElementHead || t == stString; }
// A table handle carries its kind in the bits of kTableKindMask, so each callback can tell how a
// table is laid out from the handle alone, without looking up its block.
DWORD KindOf(DWORD table) { return table & kTableKindMask; }
bool IsRepeated(DWORD table) { return KindOf(table) == tkItemColumns || KindOf(table) == tkItemRows; }

// The description part of an attribute text (after its first "{").
std::string DescriptionOf(const CSyntaxListElem* e) {
  return e->Description.substr(0, std::size_t(kDescriptionHigh) + 1);
}

void Copy(DWORD high, char* out, const std::string& text) {
  if (!out) return;
  rtbase::StrAssign(high, out, DWORD(text.size()), text.c_str());
}

}  // namespace

// --- The index ----------------------------------------------------------------------------------

qk::INT CCellIndexEntry::Compare(vtree::CAVLTreeElem* other) {
  // Orders by table, then row, then column. DumpIndex therefore lists a table's cells together,
  // row by row, and a lookup key needs just these three fields filled in.
  auto* o = static_cast<CCellIndexEntry*>(other);
  if (Table != o->Table) return Table < o->Table ? -1 : 1;
  if (Row != o->Row) return Row < o->Row ? -1 : 1;
  if (Column != o->Column) return Column < o->Column ? -1 : 1;
  return 0;
}

// --- The cell control ---------------------------------------------------------------------------

namespace {

// A heading without an equal sign ("control setpoint"): a keyword whose
// parts are its value, the instrument's name.
bool IsHeadingWithoutEqual(CSyntaxListElem* e) {
  // Null is accepted because CPropertyCellControl::Init passes element->Head without testing it.
  // Blocks and keywords without parts are refused, and a single equal sign among the parts makes
  // it an ordinary assignment.
  if (e == nullptr || e->Token != stKeyword || e->IsBlock() || FirstCell(e->Children) == nullptr) return false;
  for (CSyntaxListElem* c = FirstCell(e->Children); c; c = NextCell(c))
    if (c->Token == stEqual) return false;
  return true;
}

}  // namespace

// Builds the value text from one part up to the next equal sign. Separators are held back until a
// non-empty part follows, so trailing ones vanish while inner ones stay: the parts 10, empty and
// 30 with commas between them give "10,,30", but 10 followed by two empty parts gives "10".
std::string JoinParts(CSyntaxListElem* from) {
  std::string value, held;
  for (CSyntaxListElem* c = from; c && c->Token != stEqual; c = NextCell(c)) {
    if (c->Token == stSeparator) {
      held += c->Text;
      continue;
    }
    std::string part = c->Text;
    // A part with a cell pane is represented by the pane's cell string, not by its own Text.
    if (auto* pane = dynamic_cast<CCellEditPane*>(c->EditPane)) {
      char text[kCellStringHigh + 1] = "";
      pane->GetCellString(kCellStringHigh, text);
      part = text;
    }
    if (part.empty()) continue;
    value += held + part;
    held.clear();
  }
  return value;
}

void CCompositePopUpBox::Init(const vcore::TRect& rect, CInstrumentInspector* inspector, CSyntaxListElem* element) {
  Inspector = inspector;
  Element = element;
  qk_sdiv::CPropertyPopUpBox::Init(rect, 0, "", false);
}

// Makes one view for each part between Element and the next equal sign. A part whose view cannot
// be created is left out of the box and its message is dropped; the other parts still appear.
void CCompositePopUpBox::CreatePopUpViews() {
  const std::int32_t width = std::max(Rect.w, kCompositeViewWidth);
  for (CSyntaxListElem* c = Element; c && c->Token != stEqual; c = NextCell(c)) {
    if (c->Token == stSeparator) continue;
    char message[kPaneMessageHigh + 1] = "";
    if (!c->CreateView(vcore::TRect{0, 0, width, 0}, -1, Inspector, kPaneMessageHigh, message) || !c->PView) continue;
    const std::string title = DescriptionOf(c);
    // The title is passed with its highest index: five characters pass 4. An empty title passes 0,
    // since 0 - 1 would wrap round to the largest DWORD.
    AddView(DWORD(title.size() ? title.size() - 1 : 0), title.c_str(), 0, c->PView);
  }
}

void CCompositePopUpBox::Done() {
  // The parts' views are the parts' own: taken out of the pane first.
  for (CSyntaxListElem* c = Element; c && c->Token != stEqual; c = NextCell(c)) {
    if (c->PView && c->PView->Owner) c->PView->Owner->Forget(c->PView);
    c->DoneView();
  }
  qk_sdiv::CPropertyPopUpBox::Done();
}

void CCompositePopUpBox::GetPropertyString(vdstr::TDStringA*& value) {
  // The views may hold newer input than the parts, so each part is read from its view before the
  // parts are joined. This changes the parts themselves, which is why DS_DoneCellEditor compares
  // texts even after a discard.
  for (CSyntaxListElem* c = Element; c && c->Token != stEqual; c = NextCell(c))
    if (c->Token != stSeparator) c->ReadDataFromView(Inspector);
  const std::string text = JoinParts(Element);
  utilkit::DStrAssignChars(value, text.data(), DWORD(text.size()));
}

// A null string counts as empty text. The parts are updated first, then the box shows the text as
// it was given, not as JoinParts would rebuild it.
void CCompositePopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  const std::string text = value ? std::string(value->Chars(), value->length) : std::string();
  SplitIntoParts(text);
  SetTextString(text.c_str());
}

// The reverse of JoinParts: cuts the text at the separators that stand between the parts. With two
// parts and a comma, "10, 20" finds the comma at index 2, gives "10" to the first part, goes on
// from index 3 and gives the trimmed "20" to the second. If a separator is missing from the text,
// the current part takes all the rest and the parts after it become empty.
void CCompositePopUpBox::SplitIntoParts(const std::string& text) {
  std::size_t from = 0;
  for (CSyntaxListElem* c = Element; c && c->Token != stEqual; c = NextCell(c)) {
    if (c->Token == stSeparator) continue;
    CSyntaxListElem* next = NextCell(c);
    std::string part;
    if (next && next->Token == stSeparator && !next->Text.empty()) {
      const std::string sep = Trim(next->Text);
      const std::size_t at = sep.empty() ? std::string::npos : text.find(sep, from);
      // The start never passes text.size(): it is set either to the size or to the end of a
      // separator found inside the text. So substr stays in range even when nothing is left.
      part = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
      from = at == std::string::npos ? text.size() : at + sep.size();
    } else {
      part = from < text.size() ? text.substr(from) : std::string();
      from = text.size();
    }
    part = Trim(part);
    // Only a part whose text really changed is marked modified and gets its defined state set
    // anew. Splitting an unchanged text therefore leaves the parts' states alone.
    if (part != c->Text) {
      c->Text = part;
      c->State |= csModified;
      c->SetDefined(!part.empty());
      c->WriteDataToView(Inspector);
    }
  }
}

CPropertyCellControl::~CPropertyCellControl() {
  // Releases the element's view when Init failed or the control ends some other way.
  // DS_DoneCellEditor clears Element after releasing the view itself, so this does not run twice
  // for the same edit.
  if (Element) Element->DoneView();
}

// Chooses between two editors: the pop-up box, which edits all parts up to the equal sign as one
// text, and the element's own view. On false the caller must still call Done and delete the
// control; message is the buffer CreateView gets for its reason.
bool CPropertyCellControl::Init(const vcore::TRect& rect, CInstrumentInspector* inspector, CSyntaxListElem* element,
                                DWORD high, char* message) {
  vcont::CNodeViewControl::Init(rect);
  Inspector = inspector;
  Element = element;
  // False for timers and bit sets. The afSingle test below then has no effect on them, so they can
  // get the pop-up box even as single parts.
  Composite = element->Kind != eaTimer && element->Kind != eaBitset;
  // A single part edits in its own view; a value of several parts in the
  // pop-up box of its parts.
  // A part of a heading (the instrument's name) is typed in its own view:
  // a pop-up box would show the heading's parts, not the name.
  bool popUp = !((element->Attributes & afSingle) && Composite) && !element->IsBlock() && !element->EditPane &&
               !IsHeadingWithoutEqual(element->Head);
  // For an element with children the choice above is thrown away and made again from the parts
  // before the equal sign: one part that is visible, or hidden but marked afSingle, is enough for
  // the pop-up box. If there is no such part, the element's own view is used.
  if (element->Children) {
    popUp = false;
    for (CSyntaxListElem* c = FirstCell(element->Children); c && c->Token != stEqual; c = NextCell(c))
      if (!(c->Attributes & afHidden) || (c->Attributes & afSingle)) {
        popUp = true;
        break;
      }
  }
  const bool threeD = inspector && (inspector->Value & io3DEffect);
  // Taken before a view can change anything: DS_DoneCellEditor joins the parts again and treats a
  // difference from this text as an edit.
  Initial = JoinParts(element);
  if (popUp) {
    PopUp = new CCompositePopUpBox;
    PopUp->Init(vcore::TRect{0, 0, rect.w, threeD ? rect.h : 0}, inspector, element);
    PopUp->SetTextString(JoinParts(element).substr(0, kCompositeTextHigh + 1).c_str());
    Register(PopUp);
    return true;
  }
  if (!element->CreateView(vcore::TRect{0, 0, rect.w, rect.h}, threeD ? -1 : 0, inspector, high, message)) return false;
  if (ShowsInCell()) {
    Register(element->PView);
    element->PView->NewRect(vcore::TRect{0, 0, rect.w, rect.h});
  }
  return true;
}

bool CPropertyCellControl::ShowsInCell() const {
  // A view that is an edit pane but not a cell pane is created yet not registered in the control,
  // so NewRect does not resize it either.
  if (!Element || !Element->PView) return false;
  // A cell pane edits in the cell itself (its pop-up box there); it stays
  // the element's and is taken out again before the control ends.
  return Element->PView != Element->EditPane || dynamic_cast<CCellEditPane*>(Element->EditPane) != nullptr;
}

void CPropertyCellControl::Done() {
  // The pane belongs to the element and outlives this control, so it must be out of the control
  // before the base class ends its contents.
  if (Element && Element->EditPane && Element->EditPane->Owner == this) Forget(Element->EditPane);
  vcont::CNodeViewControl::Done();
}

void CPropertyCellControl::NewRect(const vcore::TRect& rect) {
  vcont::CNodeViewControl::NewRect(rect);
  // The pop-up box follows the cell's width only and keeps the height it was given in Init.
  if (PopUp) PopUp->NewRect(vcore::TRect{0, 0, rect.w, PopUp->Rect.h});
  else if (ShowsInCell()) Element->PView->NewRect(vcore::TRect{0, 0, rect.w, rect.h});
}

void CPropertyCellControl::ReadData() {
  // With the pop-up box the parts are cut out of its text line; otherwise the element reads its
  // own view. Either way the result lands in the syntax elements, not in the control.
  if (PopUp) PopUp->SplitIntoParts(PopUp->GetText());
  else if (Element) Element->ReadDataFromView(Inspector);
}

void CPropertyCellControl::WriteData() {
  if (PopUp) PopUp->SetTextString(JoinParts(Element).c_str());
  else if (Element) Element->WriteDataToView(Inspector);
}

// --- The sheet ----------------------------------------------------------------------------------

CPropertiesSheet::CPropertiesSheet() = default;

void CPropertiesSheet::Init(const vcore::TRect& rect, CInstrumentInspector* inspector, CPropertiesEditor* page) {
  Inspector = inspector;
  Page = page;
  DWORD options = sheetlib::soDefault;
  // Without an inspector the sheet starts from the initial option set.
  const DWORD inspectorOptions = inspector ? inspector->Value : kInitialInspectorOptions;
  if (!(inspectorOptions & io3DEffect)) options &= ~sheetlib::soEditorOverGrid;
  if (inspectorOptions & ioOneSubTable) options |= sheetlib::soOneSubTable;
  if (inspectorOptions & ioAlignColumns) options |= sheetlib::soRefitOnExpand;
  sheetlib::CSheetView::Init(rect);
  // Assigned after the base Init, so that the options worked out here are the ones that stand
  // whatever the base class sets.
  Options = options;
}

void CPropertiesSheet::Done() {
  ClearIndex();
  sheetlib::CSheetView::Done();
}

void CPropertiesSheet::ClearIndex() { Index.DisposeTree(); }

// Looks a cell up with a temporary key on the stack and returns null when nothing is placed there.
// Row and column are cut to 16 bits here and in Place, so both have to stay below 65536.
CCellIndexEntry* CPropertiesSheet::FindEntry(DWORD table, DWORD row, DWORD column) {
  CCellIndexEntry key;
  key.Table = table;
  key.Row = std::uint16_t(row);
  key.Column = std::uint16_t(column);
  vtree::CAVLTreeElem* found = nullptr;
  return Index.Find(&key, found) ? static_cast<CCellIndexEntry*>(found) : nullptr;
}

CSyntaxListElem* CPropertiesSheet::ElementAt(DWORD table, DWORD row, DWORD column) {
  CCellIndexEntry* e = FindEntry(table, row, column);
  return e ? e->Element : nullptr;
}

// Gives an element its position and enters it in the index. The first element to take a cell keeps
// the entry; later ones for the same cell just remember their position. That is how a value of
// several parts shares one cell: ElementAt returns its first part and the others are reached from
// there with NextCell.
void CPropertiesSheet::Place(CSyntaxListElem* element, DWORD table, DWORD row, DWORD column) {
  element->SheetTable = table;
  element->SheetRow = row;
  element->SheetColumn = column;
  if (!FindEntry(table, row, column)) {
    auto* entry = utilkit::StorageNew<CCellIndexEntry>();
    entry->Table = table;
    entry->Row = std::uint16_t(row);
    entry->Column = std::uint16_t(column);
    entry->Element = element;
    Index.Insert(entry);
  }
  // The entry of cell (1, 1) counts the rows of its table. Every call for column 1 adds one, even
  // if the cell was already taken, so the walk has to place column 1 once a row and start with row
  // 1. Three rows add three to it.
  if (column == 1) {
    CCellIndexEntry* first = FindEntry(table, 1, 1);
    if (first) ++first->RowCount;
  }
}

// Describes a new table with its columns and stores the handle in block->ChildTable. Walk calls
// this only while that field is kNoHandle, so a later renumbering goes on using the same table. In
// a standard table the order of the columns matters: the callbacks take column 1 as the name, 2 as
// the value and the last as the description.
DWORD CPropertiesSheet::DescribeChildTable(CSyntaxListElem* block, DWORD kind, DWORD owner) {
  const DWORD handle = Page ? Page->NewTableHandle(kind) : kind + 1;
  const bool repeated = kind == tkItemColumns || kind == tkItemRows;
  DescribeTable(handle, owner, repeated ? kRepeatedTableStyle : kFixedTableStyle, kTableColorDefault);
  auto column = [&](const std::string& title, const TColumn& c) {
    DescribeColumn(handle, DWORD(title.size() ? title.size() - 1 : 0), title.c_str(), c.Mode, c.Flags, c.MinWidth,
                   c.UserWidth, c.Align, c.IconAlign, c.MaxChars, c.IconWidth, c.IconHeight, nullptr,
                   vgr::TColor(0xFFFFFFFF));
  };
  if (kind == tkStandard) {
    column(qk_sdi_::_Property, kStandardName);
    column(qk_sdi_::_Value, kStandardValue);
    column(qk_sdi_::_Description, kStandardDescription);
    SetTableWidthInc(handle, kStandardWidthInc);
  } else if (kind == tkPaneList) {
    column(qk_sdi_::_Property, kPaneListName);
    column(qk_sdi_::_Description, kPaneListDescription);
  } else if (block) {
    // The first item's elements up to the start of the next item: the
    // block's own when it is that item (a list of records among the
    // instrument's parameters), else those of the first item inside it.
    CSyntaxListElem* item =
        (block->Attributes & afFirstItem) ? block : block->Children ? FirstCell(block->Children) : nullptr;
    DescribeRepeatedColumns(handle, item);
  }
  if (block) block->ChildTable = handle;
  return handle;
}

// Derives the columns of a repeated table from one item, since all items are expected to share its
// shape. An item that is null or not a block gives no columns.
void CPropertiesSheet::DescribeRepeatedColumns(DWORD table, CSyntaxListElem* item) {
  auto column = [&](const std::string& title, const TColumn& c, DWORD maxChars) {
    DescribeColumn(table, DWORD(title.size() ? title.size() - 1 : 0), title.c_str(), c.Mode, c.Flags, c.MinWidth,
                   c.UserWidth, c.Align, c.IconAlign, maxChars, c.IconWidth, c.IconHeight, nullptr,
                   vgr::TColor(0xFFFFFFFF));
  };
  vlist::CBList* list = item && item->IsBlock() ? item->Children : nullptr;
  bool first = true;
  for (CSyntaxListElem* e = FirstCell(list); e; e = NextCell(e), first = false) {
    // The first element may itself carry afItemRow; from the second on, that flag means the next
    // item begins. The loop step clears first, so a hidden first element counts as the first as
    // well.
    if (!first && (e->Attributes & afItemRow)) break;
    if (e->Attributes & afHidden) continue;
    switch (e->Token) {
      case stBlock:
      case stRepeatBlock:
      case stKeyword:
        column(e->Text, kRepeatedBlock, kRepeatedBlock.MaxChars);
        break;
      case stSheetPane:
        column(e->Text, kRepeatedPane, kRepeatedPane.MaxChars);
        break;
      case stValue:
      case stChoice:
      case stString:
        column(e->Text, e->Token == stChoice ? kRepeatedChoice : kRepeatedValue,
               e->Token == stChoice ? kRepeatedChoice.MaxChars : kRepeatedValue.MaxChars);
        for (CSyntaxListElem* c = FirstCell(e->Children); c; c = NextCell(c))
          if (!IsFiller(c)) column(c->Text, kRepeatedValue, kRepeatedValue.MaxChars);
        break;
      case stDataElementHead:
        column(kHeadColumnTitle, kRepeatedHead, kRepeatedHead.MaxChars);
        // The parts of a data element head are titled by their Description, whereas those of a
        // plain value above are titled by their Text.
        for (CSyntaxListElem* c = FirstCell(e->Children); c; c = NextCell(c))
          if (!IsFiller(c)) column(c->Description, kRepeatedValue, kRepeatedValue.MaxChars);
        break;
      default:
        assert(!"a repeated table holds an element it cannot show");
        break;
    }
  }
}

// Lays out one list in one table and calls itself for the lists of nested blocks. row and column
// are the next free position and are passed by reference, so the caller goes on where the call
// stopped; each child table starts with its own pair at 1, 1. Hidden elements take no position.
// The kind of the table decides whether an element fills a row, a column or several columns.
void CPropertiesSheet::Walk(vlist::CBList* list, DWORD table, DWORD& row, DWORD& column) {
  const DWORD kind = KindOf(table);
  for (CSyntaxListElem* e = FirstCell(list); e; e = NextCell(e)) {
    if (e->Attributes & afHidden) continue;
    if (e->Token == stSheetPane) {
      Place(e, table, row, column);
      if (auto* pane = dynamic_cast<CSheetEditPane*>(e->EditPane)) {
        // The pane gets its handles before it is activated and describes its tables only after
        // that. Each walk asks the page for a new root handle, so sub-sheet handles from before a
        // renumbering must not be kept.
        const DWORD root = Page ? Page->NewSubSheetRoot() : tkPaneSheet;
        pane->InitHandles(root, table);
        if (Inspector) pane->SetDSColors(&Inspector->Colors);
        char message[kPaneHighest + 1] = "";
        pane->Activate(nullptr, kPaneHighest, message);
        pane->DescribeSheet(this);
        // SubSheetPane compares against this handle to find the pane again, so without it the
        // pane's tables would get none of the sheet's callbacks.
        e->ChildTable = root;
        DescribeNodeCell(table, row, column, root);
      }
      ++row;
      continue;
    }
    if (e->Token == stTabPane) continue;
    if (!e->IsBlock()) {
      if (kind == tkStandard || kind == tkPaneList) {
        Place(e, table, row, column);
        // All parts of a parameter go to column 2. For the parts 10, comma and 20 only the 10 is
        // indexed; editing that cell starts there, and JoinParts collects "10,20". Fillers get a
        // table and a row but no index entry.
        for (CSyntaxListElem* c = FirstCell(e->Children); c; c = NextCell(c)) {
          c->SheetTable = table;
          c->SheetRow = row;
          if (!IsFiller(c)) Place(c, table, row, 2);
        }
        ++row;
      } else if (kind == tkItemColumns) {
        // In this layout the caller moves on to the next row, so only columns advance here. All
        // parts of one element share a single column, which is used up only if a part was placed.
        if (IsValueToken(e->Token)) {
          Place(e, table, row, column);
          ++column;
        }
        bool any = false;
        for (CSyntaxListElem* c = FirstCell(e->Children); c; c = NextCell(c))
          if (!IsFiller(c)) {
            Place(c, table, row, column);
            any = true;
          }
        if (any) ++column;
      } else if (kind == tkItemRows) {
        // Here the items are not blocks: the element marked afItemRow opens the next row and all
        // that follow belong to it until the next mark.
        if (e->Attributes & afItemRow) {
          ++row;
          column = 1;
        }
        if (IsValueToken(e->Token) || (e->Token == stKeyword && (e->Attributes & afSingle))) {
          Place(e, table, row, column);
          ++column;
          // Unlike in the column layout above, each visible part gets a column of its own.
          for (CSyntaxListElem* c = FirstCell(e->Children); c; c = NextCell(c))
            if (!IsFiller(c) && !(c->Attributes & afHidden)) Place(c, table, row, column++);
        }
      }
      continue;
    }
    if (!(e->Attributes & afFirstItem)) {
      CSyntaxListElem* first = FirstCell(e->Children);
      if (e->Attributes & afItemRow) {
        // An item that starts a row group of its own.
        const DWORD savedRow = row, savedColumn = column;
        // The new rows go below all rows counted so far: with three rows counted, the item starts
        // in row 4. The caller's position is put back afterwards, so the next item again takes its
        // row from the count and not from row.
        CCellIndexEntry* head = FindEntry(table, 1, 1);
        row = head ? head->RowCount + 1 : row + 1;
        column = 1;
        Walk(e->Children, table, row, column);
        row = savedRow;
        column = savedColumn;
      } else if (first && (first->Attributes & afFirstItem)) {
        // A repeated block inside.
        Place(e, table, row, column);
        // The first item's csBlockList flag tells the two repeated layouts apart. With it each
        // item is a block and is walked here as one row; without it the elements stand in one flat
        // list and Walk starts the rows itself.
        const bool columns = (first->State & csBlockList) != 0;
        if (e->ChildTable == kNoHandle) DescribeChildTable(e, columns ? tkItemColumns : tkItemRows, table);
        DescribeNodeCell(table, row, column, e->ChildTable);
        if (!columns) {
          DWORD r = 1, c = 1;
          Walk(e->Children, e->ChildTable, r, c);
        } else {
          DWORD r = 1;
          for (CSyntaxListElem* item = first; item; item = NextCell(item)) {
            // Siblings that do not begin an item are passed over, so they neither fill nor use up
            // a row.
            if (item != first && !(item->Attributes & afItemRow)) continue;
            DWORD c = 1;
            Walk(item->Children, e->ChildTable, r, c);
            ++r;
          }
        }
        // In an item's row the next cell stands beside it: a row of its
        // own would move every later item a row down.
        CSyntaxListElem* next = NextCell(e);
        if (IsRepeated(table) || (next && next->Token != stBlock)) ++column;
        else ++row;
      } else {
        Place(e, table, row, column);
        if (e->ChildTable == kNoHandle) {
          // A block whose first element is a single sheet pane becomes a list of panes, which has
          // no value column; other blocks become standard tables.
          const bool paneList = first && first->Token == stSheetPane && (first->Attributes & afSingle);
          DescribeChildTable(e, paneList ? tkPaneList : tkStandard, table);
        }
        DescribeNodeCell(table, row, column, e->ChildTable);
        DWORD r = 1, c = 1;
        Walk(e->Children, e->ChildTable, r, c);
        if (IsRepeated(table)) ++column;
        else ++row;
      }
      continue;
    }
    // The first item of a repeated list.
    if (e->State & csBlockList) {
      e->SheetTable = kNoHandle;
      continue;
    }
    // A repeated list standing directly among the parameters: its first item takes a row in this
    // table and opens the list's own table, where its elements fill row 1.
    Place(e, table, row, column);
    if (e->ChildTable == kNoHandle) DescribeChildTable(e, tkItemColumns, table);
    DescribeNodeCell(table, row, column, e->ChildTable);
    DWORD r = 1, c = 1;
    Walk(e->Children, e->ChildTable, r, c);
    ++row;
  }
}

// Rebuilds the index from the syntax tree. The index holds plain pointers to elements and the
// positions depend on all items before, so whatever adds or removes an item must call this before
// the next lookup. Child table handles stay in the elements and are used again.
void CPropertiesSheet::Renumber() {
  ClearIndex();
  if (!Inspector || RootTable == kNoHandle) return;
  // The row count of a table lives in its (table, 1, 1) entry: made first
  // so that the walk can count into it.
  DWORD row = 1, column = 1;
  Walk(Inspector->CellTree, RootTable, row, column);
  PrepareSheet();
}

// Writes one line for each indexed cell: the table in hexadecimal, then row, column, row count,
// token and text. The row count has a meaning only in a table's (1, 1) cell.
std::string CPropertiesSheet::DumpIndex() {
  std::string out;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = Index.GetFirst(e); ok; ok = Index.GetNext(e, e)) {
    auto* c = static_cast<CCellIndexEntry*>(e);
    char line[64];
    std::snprintf(line, sizeof line, "%08X %u %u %u %u ", unsigned(c->Table), unsigned(c->Row), unsigned(c->Column),
                  unsigned(c->RowCount), unsigned(c->Element->Token));
    out += line + c->Element->Text + "\n";
  }
  return out;
}

// --- Texts and colours --------------------------------------------------------------------------

std::string CPropertiesSheet::NameOf(CSyntaxListElem* e) {
  if (auto* pane = dynamic_cast<CCellEditPane*>(e->EditPane)) {
    char text[kCellStringHigh + 1] = "";
    pane->GetParametrCellString(kCellStringHigh, text);
    return text;
  }
  if (auto* pane = dynamic_cast<CSheetEditPane*>(e->EditPane)) {
    char text[kCellStringHigh + 1] = "";
    pane->GetCellString(kCellStringHigh, text);
    // A sheet pane without a cell string falls back to the keyword, so its row is not left without
    // a name.
    return text[0] ? std::string(text) : e->Text;
  }
  if (e->Attributes & afAlias) {
    const std::size_t at = e->Description.find(kAliasWord);
    if (at != std::string::npos) {
      // Takes the text between the first braces after the alias word. In "alias {Gain}" the rest
      // is " {Gain}", with braces at 1 and 6, so four characters from index 2 give "Gain". Without
      // a proper pair of braces the keyword itself is shown.
      const std::string rest = e->Description.substr(at + sizeof kAliasWord - 1);
      const std::size_t open = rest.find('{'), close = rest.find('}');
      if (open != std::string::npos && close != std::string::npos && close > open)
        return rest.substr(open + 1, close - open - 1);
    }
  }
  return e->Text;
}

// Works from the row's head, where JoinParts works from a part: it skips everything up to the
// equal sign and joins what follows, holding separators back in the same way. An element with a
// pane shows the pane's string instead.
std::string CPropertiesSheet::ValueOf(CSyntaxListElem* e) {
  char text[kCellStringHigh + 1] = "";
  if (auto* pane = dynamic_cast<CCellEditPane*>(e->EditPane)) {
    pane->GetCellString(kCellStringHigh, text);
    return text;
  }
  if (auto* pane = dynamic_cast<CSheetEditPane*>(e->EditPane)) {
    pane->GetCellString(kCellStringHigh, text);
    return text;
  }
  std::string value, held;
  // A heading's value is all its parts: the instrument's name.
  const bool heading = IsHeadingWithoutEqual(e);
  bool afterEqual = heading;
  for (CSyntaxListElem* c = FirstCell(e->Children); c; c = NextCell(c)) {
    if (!afterEqual) {
      afterEqual = c->Token == stEqual;
      continue;
    }
    if (c->Token == stSeparator) {
      // A heading drops separators before its first non-empty part, so that the name does not
      // begin with one; after an equal sign they are kept.
      if (!heading || !value.empty()) held += c->Text;
      continue;
    }
    std::string part = c->Text;
    if (auto* pane = dynamic_cast<CCellEditPane*>(c->EditPane)) {
      pane->GetCellString(kCellStringHigh, text);
      part = text;
    }
    if (part.empty()) continue;
    value += held + part;
    held.clear();
  }
  return value;
}

// The state of a row is the highest among its head and parts. std::max compares the plain numbers,
// so the numeric order of the ds constants decides which state wins. If nothing is defined, the
// block's own state is used, without looking at its other elements.
DWORD CPropertiesSheet::DataStateOf(CSyntaxListElem* e) {
  auto own = [](CSyntaxListElem* c) -> DWORD {
    if (c->Mark.Error) return c->Mark.Error->Warning ? dsWarning : dsError;
    if (c->State & csModified) return dsModified;
    if (c->Attributes & kAttrFlagMaskDefined) return dsDefined;
    return dsUndefined;
  };
  DWORD state = own(e);
  for (CSyntaxListElem* c = FirstCell(e->Children); c; c = NextCell(c)) state = std::max(state, own(c));
  if (state == dsUndefined && e->Block && e->Block != e) state = own(e->Block);
  return state;
}

DWORD CPropertiesSheet::DS_ReadRowsCount(DWORD table) {
  if (CSheetEditPane* pane = SubSheetPane(table)) return pane->DS_ReadRowsCount(table);
  CCellIndexEntry* first = FindEntry(table, 1, 1);
  if (!first) return 0;
  // A repeated table keeps its last item even when the user has deleted it. An only item that is
  // neither defined nor marked csSheet is therefore reported as 0 rows, and the sheet shows just
  // the add row. DS_AppendRow sets csSheet on it, after which the same item counts as 1.
  if (IsRepeated(table) && first->RowCount == 1) {
    CSyntaxListElem* item = first->Element->Block && IsRepeated(table) ? first->Element : nullptr;
    // The item of the first row: the block the row's first element sits in.
    CSyntaxListElem* owner = first->Element;
    while (owner && !(owner->Attributes & afFirstItem) && owner->Block && owner->Block != owner) owner = owner->Block;
    (void)item;
    if (owner && !(owner->State & csSheet) && !owner->IsDefined()) return 0;
  }
  return first->RowCount;
}

BOOLEAN CPropertiesSheet::DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text,
                                          vgr::TIcon& icon, vgr::HFONT& font, vgr::TColor& textColor,
                                          vgr::TColor& paperColor) {
  // The base class fills in its defaults first; the code below overwrites only what it knows
  // better, so a cell without an element keeps them.
  sheetlib::CSheetView::DS_ReadCellData(table, row, column, textHigh, text, icon, font, textColor, paperColor);
  if (CSheetEditPane* pane = SubSheetPane(table)) {
    // The pane gets a font variable of its own, so the caller's font keeps the default from the
    // base class. A pane is expected to leave it null.
    vgr::HFONT paneFont = nullptr;
    const BOOLEAN ok = pane->DS_ReadCellData(table, row, column, textHigh, text, icon, paneFont, textColor, paperColor);
    assert(paneFont == nullptr && "(*Font) == 0");
    return ok;
  }
  std::string shown;
  const DWORD kind = KindOf(table);
  CSyntaxListElem* e = ElementAt(table, row, column);
  if (kind == tkStandard || kind == tkPaneList) {
    CSyntaxListElem* head = ElementAt(table, row, 1);
    if (!head) return true;
    if (column == 1) {
      shown = NameOf(head);
      if (auto* pane = dynamic_cast<CCellEditPane*>(head->EditPane)) pane->GetCellIcon(icon);
      if (auto* pane = dynamic_cast<CSheetEditPane*>(head->EditPane)) pane->GetCellIcon(icon);
    } else if (kind == tkStandard && column == 2) {
      shown = head->IsMaskedText() ? MaskedText(ValueOf(head)) : ValueOf(head);
      const DWORD state = DataStateOf(head);
      if (Inspector) {
        textColor = Inspector->Colors.Text[state];
        if (state == dsWarning || state == dsError) paperColor = Inspector->Colors.Background[state];
      }
    } else {
      shown = DescriptionOf(head);
    }
  } else if (IsRepeated(table)) {
    // Tested before e, because a cleared only item still has its elements in the index at row 1
    // while the row count is 0; its row must show the add text, not the old cells.
    if (row > DS_ReadRowsCount(table)) {
      shown = column == 1 ? std::string(qk_sdi_::_AddRepeatItem) : std::string();
    } else if (e) {
      if (auto* pane = dynamic_cast<CCellEditPane*>(e->EditPane)) {
        char t[kCellStringHigh + 1] = "";
        pane->GetCellString(kCellStringHigh, t);
        pane->GetCellIcon(icon);
        shown = t;
      } else if (auto* pane = dynamic_cast<CSheetEditPane*>(e->EditPane)) {
        char t[kCellStringHigh + 1] = "";
        pane->GetCellString(kCellStringHigh, t);
        pane->GetCellIcon(icon);
        shown = t;
      } else if (e->IsBlock() || (e->Attributes & afSingle)) {
        shown = e->Text;
      } else {
        shown = e->Text;
        // Shows the following parts of the same value in this one cell, with a blank after each
        // separator: 10, comma and 20 appear as "10, 20".
        for (CSyntaxListElem* s = NextCell(e); s && s->Token != stEqual; s = NextCell(s)) {
          if (s->Attributes & afHidden) continue;
          shown += s->Text;
          if (s->Token == stSeparator) shown += ' ';
        }
      }
      const DWORD state = DataStateOf(e);
      if (Inspector) {
        textColor = Inspector->Colors.Text[state];
        if (state == dsWarning || state == dsError) paperColor = Inspector->Colors.Background[state];
      }
    }
  }
  // A pair of quotes with nothing between them is the source form of an empty string and is shown
  // as an empty cell.
  if (shown == kEmptyLiteral) shown.clear();
  Copy(textHigh, text, shown);
  return true;
}

// --- Editing ------------------------------------------------------------------------------------

CSheetEditPane* CPropertiesSheet::SubSheetPane(DWORD table) {
  if (KindOf(table) != tkPaneSheet) return nullptr;
  // Clears the low bits to get from any table of a sub-sheet to its root handle. This needs
  // kSubSheetStride to be a power of two and each root to be a multiple of it.
  const DWORD root = table & ~(kSubSheetStride - 1);
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = Index.GetFirst(e); ok; ok = Index.GetNext(e, e)) {
    CSyntaxListElem* c = static_cast<CCellIndexEntry*>(e)->Element;
    if (c->Token == stSheetPane && c->ChildTable == root) return dynamic_cast<CSheetEditPane*>(c->EditPane);
  }
  return nullptr;
}

// In a standard table the value column can be edited if a part stands there or the head has a cell
// pane; in a pane list, the first column with a pane. In a repeated table the add row and empty
// cells count as editable, while a nested block needs a pane.
BOOLEAN CPropertiesSheet::DS_EditableCell(DWORD table, DWORD row, DWORD column) {
  if (CSheetEditPane* pane = SubSheetPane(table)) return pane->DS_EditableCell(table, row, column);
  const DWORD kind = KindOf(table);
  CSyntaxListElem* head = ElementAt(table, row, 1);
  if (kind == tkStandard) {
    if (column != 2 || !head) return false;
    return ElementAt(table, row, 2) != nullptr || dynamic_cast<CCellEditPane*>(head->EditPane) != nullptr;
  }
  if (kind == tkPaneList) return column == 1 && head && head->EditPane;
  if (IsRepeated(table)) {
    if (row > DS_ReadRowsCount(table)) return true;
    CSyntaxListElem* e = ElementAt(table, row, column);
    return !e || !e->IsBlock() || e->EditPane;
  }
  return false;
}

// Finds the element behind the cell and wraps it in a CPropertyCellControl. editor stays null
// whenever false is returned; on success the control is ended and deleted in DS_DoneCellEditor.
BOOLEAN CPropertiesSheet::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (CSheetEditPane* pane = SubSheetPane(table)) {
    pane->SetHeight(Inspector && (Inspector->Value & io3DEffect) ? -1 : 0);
    return pane->DS_CreateCellEditor(table, row, column, editor);
  }
  const DWORD kind = KindOf(table);
  CSyntaxListElem* e = nullptr;
  if (kind == tkStandard) {
    CSyntaxListElem* head = ElementAt(table, row, 1);
    if (column == 1 && head && head->Token == stDataElementHead) e = head;
    else if (column == 2) e = ElementAt(table, row, 2);
    if (!e && column == 2 && head && dynamic_cast<CCellEditPane*>(head->EditPane)) e = head;
  } else if (kind == tkPaneList) {
    CSyntaxListElem* head = ElementAt(table, row, 1);
    if (column == 1 && head && head->EditPane) e = head;
  } else if (IsRepeated(table)) {
    if (row > DS_ReadRowsCount(table)) {
      // The add row: a new item, given up when its cell stays empty.
      const DWORD options = Options;
      Options &= ~sheetlib::soOneSubTable;
      DS_AppendRow(table);
      Options = options;
    }
    // Looked up only after the append, which renumbers the sheet: before it, the add row had no
    // new item to find.
    e = ElementAt(table, row, column);
  }
  if (!e || (e->Attributes & afNoEditor)) return false;
  vcom::CRect cell;
  GetTableCellEditorRect(table, row, column, cell);
  auto* control = new CPropertyCellControl;
  char message[kPaneMessageHigh + 1] = "";
  if (!control->Init(vcore::TRect{cell.x, cell.y, cell.width, cell.height}, Inspector, e,
                     kPaneMessageHigh, message)) {
    // The control's destructor releases the element's view, so a refused editor leaves nothing
    // behind in the element. An empty message means there is nothing to tell the user.
    control->Done();
    delete control;
    if (message[0]) ShowRefusal(this, message);
    return false;
  }
  editor = control;
  return true;
}

void CPropertiesSheet::Propagate(CSyntaxListElem* e) {
  // A cell still showing the mark for differing values was not given a new one, so nothing is
  // stored and csDiffers stays set.
  if (e->Text == kDiffering) return;
  e->State &= ~csDiffers;
  StoreGroupCell(*e);
}

// Ends an edit in a fixed order: read the input, compare it with the text at the start, take the
// panes out of the control, release the element's view, delete the control, and only then report
// the change.
void CPropertiesSheet::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, BOOLEAN discard) {
  if (CSheetEditPane* pane = SubSheetPane(table)) {
    pane->DS_DoneCellEditor(table, row, column, editor, discard);
    // A sub-sheet pane edits its own data, so the element that holds it has to be looked up and
    // marked modified here.
    if (pane->IsModified()) {
      vtree::CAVLTreeElem* i = nullptr;
      for (bool ok = Index.GetFirst(i); ok; ok = Index.GetNext(i, i)) {
        CSyntaxListElem* c = static_cast<CCellIndexEntry*>(i)->Element;
        if (c->EditPane == pane) c->SetModified(true);
      }
    }
    return;
  }
  auto* control = dynamic_cast<CPropertyCellControl*>(editor);
  bool modified = false, rebuild = false;
  if (control && control->Element) {
    CSyntaxListElem* e = control->Element;
    if (!discard) control->ReadData();
    // Compared even when the edit is discarded: only ReadData is left out then, and parts that the
    // pop-up box has already written still count as a change.
    if (JoinParts(e) != control->Initial) {
      modified = true;
      Propagate(e);
    }
    // Goes on through the following parts, since each of them may have a pane of its own. Panes
    // that are not currently used as the part's view are skipped.
    for (CSyntaxListElem* s = e; s; s = NextCell(s)) {
      auto* pane = dynamic_cast<CEditPane*>(s->EditPane);
      if (!pane || s->PView != pane) continue;
      char message[kPaneMessageHigh + 1] = "";
      // Asked before Deactivate, so the answer does not depend on what deactivating does to the
      // pane's state.
      const bool paneModified = pane->IsModified();
      pane->Deactivate(kPaneMessageHigh, message);
      if (paneModified) {
        char source[kSourceTextHigh + 1] = "";
        if (auto* cellPane = dynamic_cast<CCellEditPane*>(pane)) {
          cellPane->GetSourceText(kSourceTextHigh, source);
          if (!(pane->Options & poWritesAssignment)) {
            // The keyword's row and its block are written when the pane holds a value.
            s->SetDefined(pane->IsDefined());
            if (s->Block) s->Block->SetDefined(pane->IsDefined());
          }
        } else if (auto* sheetPane = dynamic_cast<CSheetEditPane*>(pane)) {
          sheetPane->GetSourceText(kSourceTextHigh, source);
        }
        s->Text = source;
        s->SetModified(true);
        modified = true;
      }
      // The pane belongs to the element, so it is taken out of its owner and cleared as the view
      // before DoneView and the editor's Done run.
      if (pane->Owner) pane->Owner->Forget(pane);
      s->PView = nullptr;
    }
    // Worked out while the element is still at hand; the event itself is sent after the editor is
    // gone. The flag may sit on the element, its block or its head.
    rebuild = (e->Attributes & afRebuild) || (e->Block && (e->Block->Attributes & afRebuild)) ||
              (e->Head && (e->Head->Attributes & afRebuild));
    control->Element->DoneView();
    // Keeps the control's destructor from releasing the view a second time.
    control->Element = nullptr;
  }
  if (editor) {
    if (editor->Owner) editor->Owner->Forget(editor);
    editor->Done();
    delete editor;
  }
  editor = nullptr;
  if (modified && Inspector) {
    Inspector->InspectorState |= isModified;
    // Sent after the editor has been deleted and its pointer cleared, so nothing of this edit is
    // still attached to the elements when the data is rebuilt.
    if (rebuild) {
      vcore::TEvent event;
      event.Kind = kRebuildEventKind;
      event.Code = cmRebuildData;
      Inspector->ReceiveEvent(&event);
    }
  }
  InvalidateView();
}

BOOLEAN CPropertiesSheet::DS_CheckCellEditorData(DWORD table, DWORD row, DWORD column, view::CView* editor) {
  if (CSheetEditPane* pane = SubSheetPane(table)) return pane->DS_CheckCellEditorData(table, row, column, editor);
  return true;
}

void CPropertiesSheet::DS_Notify(DWORD kind, DWORD table, DWORD row, DWORD column) {
  // Unlike in the other callbacks the call does not end here: the page must adjust its commands
  // for a pane's tables too.
  if (CSheetEditPane* pane = SubSheetPane(table)) pane->DS_Notify(kind, table, row, column);
  if (!Page) return;
  if (kind == sheetlib::nkCell || kind == sheetlib::nkRow) {
    sheetlib::CTableTreeElem* t = nullptr;
    // The item commands follow the selected table: they are enabled only where its flags contain
    // kRowsEditableStyle.
    const bool rows = FindTableByHandle(table, t) && t && (t->Flags & kRowsEditableStyle);
    for (DWORD id : {cmAppendItem, cmInsertItem, cmDeleteItem}) {
      if (rows) Page->EnableEditorCommand(id);
      else Page->DisableEditorCommand(id);
    }
  } else if (kind == sheetlib::nkOptions) {
    Page->UpdateEditorTools();
  }
}

void CPropertiesSheet::PaintCell(DWORD table, DWORD row, DWORD column, const vcom::CRect& rect, BOOLEAN selected) {
  // A pane may decline to paint a cell by returning false; the base class then paints it from the
  // data the pane supplies.
  if (CSheetEditPane* pane = SubSheetPane(table))
    if (pane->DS_PaintCell(table, row, column, vcore::TRect{rect.x, rect.y, rect.width, rect.height}, selected))
      return;  // the pane painted the cell
  sheetlib::CSheetView::PaintCell(table, row, column, rect, selected);
}

BOOLEAN CPropertiesSheet::DS_GetColumnUserMenu(DWORD table, DWORD column, DWORD textHigh, char* text,
                                               DWORD& commandId, vgr::TIcon& icon, vgr::TIcon& icon2,
                                               view::CPopUpMenu*& menu, view::CEventHandler*& handler) {
  if (CSheetEditPane* pane = SubSheetPane(table))
    return pane->DS_GetColumnUserMenu(table, column, textHigh, text, commandId, icon, icon2, menu, handler);
  return sheetlib::CSheetView::DS_GetColumnUserMenu(table, column, textHigh, text, commandId, icon, icon2, menu,
                                                    handler);
}

BOOLEAN CPropertiesSheet::DS_PrepareTableData(DWORD table) {
  if (CSheetEditPane* pane = SubSheetPane(table)) return pane->DS_PrepareTableData(table);
  // The sheet's own tables need no preparation, because Renumber has already placed all their
  // cells.
  return true;
}

BOOLEAN CPropertiesSheet::DS_PrepareRowData(DWORD table, DWORD row) {
  if (CSheetEditPane* pane = SubSheetPane(table)) return pane->DS_PrepareRowData(table, row);
  return true;
}

BOOLEAN CPropertiesSheet::DS_IsTitleRow(DWORD table, DWORD row) {
  if (CSheetEditPane* pane = SubSheetPane(table)) return pane->DS_IsTitleRow(table, row);
  // Title rows occur only in the tables of sub-sheet panes.
  return false;
}

BOOLEAN CPropertiesSheet::DS_ReadTitleRow(DWORD table, DWORD row, vgr::TIcon& icon, DWORD textHigh, char* text,
                                          vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor,
                                          vgr::TColor& paperColor2) {
  if (CSheetEditPane* pane = SubSheetPane(table))
    return pane->DS_ReadTitleRow(table, row, icon, textHigh, text, font, textColor, paperColor, paperColor2);
  return false;
}

void CPropertiesSheet::DS_CancelRowData(DWORD table, DWORD row) {
  if (CSheetEditPane* pane = SubSheetPane(table)) pane->DS_CancelRowData(table, row);
}

void CPropertiesSheet::DS_CancelTableData(DWORD table) {
  if (CSheetEditPane* pane = SubSheetPane(table)) pane->DS_CancelTableData(table);
}

// --- Items --------------------------------------------------------------------------------------

// The item (a repeated block) shown in a row of a repeated table.
bool CPropertiesSheet::ItemOf(DWORD table, DWORD row, CSyntaxListElem*& item) {
  item = nullptr;
  CSyntaxListElem* e = ElementAt(table, row, 1);
  while (e && !(e->IsBlock() && (e->Attributes & (afFirstItem | afItemRow)))) e = e->Block;
  item = e;
  return item != nullptr;
}

// Adds an item behind the last one and renumbers. With no rows reported, the cleared item still in
// the tree is brought back instead of making a copy, so at least one item has to exist as the
// pattern.
BOOLEAN CPropertiesSheet::DS_AppendRow(DWORD table) {
  if (CSheetEditPane* pane = SubSheetPane(table)) return pane->DS_AppendRow(table);
  if (!IsRepeated(table)) return false;
  const DWORD rows = DS_ReadRowsCount(table);
  CSyntaxListElem* last = nullptr;
  if (rows == 0) {
    if (!ItemOf(table, 1, last)) return false;
    last->State |= csSheet;
    last->Clear();
  } else {
    if (!ItemOf(table, rows, last)) return false;
    auto* copy = new CSyntaxListElem;
    copy->Copy(*last, false);
    // A list has one afFirstItem, so the copy gives it up and is marked as the start of a further
    // row.
    copy->Attributes = (copy->Attributes & ~afFirstItem) | abDefined | afItemRow;
    if (!(Inspector && (Inspector->Value & ioCopyRows))) copy->Clear();
    copy->SheetTable = kNoHandle;
    // The copy must not share the original's nested table; with kNoHandle the walk describes a new
    // one where it is needed.
    copy->ChildTable = kNoHandle;
    copy->SheetRow = copy->SheetColumn = 0;
    copy->OwnerList = last->OwnerList;
    copy->Block = last->Block;
    vlist::CBList* list = last->OwnerList;
    // Insert places the copy before the element that Locate has found, here the one after the last
    // item. A plain Append would put it behind any other elements that follow the items in the
    // same list.
    if (last->next && list->Locate(last->next)) list->Insert(copy);
    else list->Append(copy);
  }
  Renumber();
  return true;
}

BOOLEAN CPropertiesSheet::DS_InsertRowNumber(DWORD table, DWORD row) {
  if (CSheetEditPane* pane = SubSheetPane(table)) return pane->DS_InsertRowNumber(table, row);
  if (!IsRepeated(table)) return false;
  CSyntaxListElem* item = nullptr;
  // A row past the last one, such as the add row, has no item to insert before, so the call
  // becomes an append.
  if (row > DS_ReadRowsCount(table) || !ItemOf(table, row, item)) return DS_AppendRow(table);
  auto* copy = new CSyntaxListElem;
  copy->Copy(*item, false);
  copy->ChildTable = kNoHandle;
  // afFirstItem must stay on the item that stands first, because the walk recognises the list by
  // it. The copy goes in front, so the two items exchange their flags, and csSheet is carried over
  // with them.
  if (item->Attributes & afFirstItem) {
    // The copy becomes the first item.
    copy->Attributes = (copy->Attributes & ~afItemRow) | afFirstItem;
    item->Attributes = (item->Attributes & ~afFirstItem) | afItemRow;
    copy->State |= item->State & csSheet;
  } else {
    copy->Attributes |= afItemRow;
  }
  copy->Attributes |= abDefined;
  if (!(Inspector && (Inspector->Value & ioCopyRows))) copy->Clear();
  copy->OwnerList = item->OwnerList;
  copy->Block = item->Block;
  // Locate makes the item the current one, and Insert then puts the copy in front of it.
  if (item->OwnerList->Locate(item)) item->OwnerList->Insert(copy);
  Renumber();
  return true;
}

// Removes the item of a row. An item marked afKeepItem is refused, and the only item of a list is
// emptied but stays in the tree, since it is the pattern for later appends.
BOOLEAN CPropertiesSheet::DS_DeleteRowNumber(DWORD table, DWORD row) {
  if (CSheetEditPane* pane = SubSheetPane(table)) return pane->DS_DeleteRowNumber(table, row);
  if (!IsRepeated(table)) return false;
  CSyntaxListElem* item = nullptr;
  if (row > DS_ReadRowsCount(table) || !ItemOf(table, row, item)) return false;
  if (item->Attributes & afKeepItem) return false;
  CSyntaxListElem* next = NextCell(item);
  while (next && !(next->Attributes & afItemRow)) next = NextCell(next);
  if (item->Attributes & afFirstItem) {
    if (!next) {
      // The only item: cleared and undefined instead of removed.
      item->Clear();
      item->SetDefined(false);
      item->State &= ~csSheet;
      Renumber();
      // False because no element was removed, although the item was cleared and the table now
      // reports 0 rows.
      return false;
    }
    assert(next->ChildTable == kNoHandle && "PSLE->ChildTable == 4294967295");
    // The next item takes over the first item's role together with its position and table handle,
    // so the list goes on using the table already described.
    next->Attributes = (next->Attributes & ~afItemRow) | afFirstItem;
    next->SheetTable = item->SheetTable;
    next->SheetRow = item->SheetRow;
    next->SheetColumn = item->SheetColumn;
    next->ChildTable = item->ChildTable;
    item->ChildTable = kNoHandle;  // the list's table is the next item's now
  }
  // Remove takes out the element that Locate has just found; the item has to leave its list before
  // it is deleted.
  if (item->OwnerList->Locate(item)) item->OwnerList->Remove();
  item->DisposeData();
  delete item;
  // Until this call the index still points to the deleted item, so no lookup may come between the
  // two.
  Renumber();
  return true;
}

}  // namespace qk_sdi
