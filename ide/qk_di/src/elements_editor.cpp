// The list editor of data sections and data elements: the sheet's data
// source over the identifier tree, appending, inserting and deleting
// items, the editor around the sheet, its tool box and its makers.
#include "qk_di/elements_editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dv_leaf/sheet.h"
#include "qk_attr/attributes.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_di/completeness.h"
#include "qk_di/editor_makers.h"
#include "qk_di/errors.h"
#include "qk_di/kinds.h"
#include "qk_di/module.h"
#include "qk_di/settings.h"
#include "qk_di/texts.h"
#include "qk_di/tree_viewer.h"
#include "qk_di/values.h"
#include "qk_err/messages.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qk_keyw/keywords.h"
#include "qk_msg_/module.h"
#include "qk_sdi_/sdi_.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "qke_com/icons.h"
#include "rtbase/str.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vscreen.h"

namespace qk_dide {

using qk_dicom::tikArrayDataElements;
using qk_dicom::tikBufferDataElements;
using qk_dicom::tikKindSections;
using qk_dicom::tikScalarDataElements;

namespace {

// Kind bits of elements and sections.
constexpr DWORD kElementScalar = 1u << 15;
constexpr DWORD kElementArray = 1u << 16;
constexpr DWORD kElementHidden = 1u << 25;
// A buffer carries the scalar bit as well, so this type alone separates the list of scalars from
// the list of buffers.
constexpr DWORD kBufferType = 12;
// What new sections and elements are made with.
constexpr DWORD kNewItemFlags = 0x800000;
// The highest index of an identifier buffer, not its length: the buffers are declared one longer,
// 64 characters, and zeroed before use.
constexpr DWORD kIdHigh = 63;
// The tool box's first gap.
constexpr DWORD kToolGap = 8;
constexpr DWORD kToolGroup = 2;
// One number serves the saved mark, the enabling of commands, the registration with the
// environment and the check in the tool box query, so these places must keep using the same
// constant.
constexpr DWORD kEditorGroup = qk_dicom::kDataPageSaved;

// The icon is held by address, so the table can be built at load time; SetKindHeader reads the
// icon itself only when a header is shown.
struct THeader {
  const char* Title;
  const char* Comment;
  vgr::TIcon* Icon;
};
// The header of kinds 2 to 9.
const THeader kHeaders[] = {
    {qk_di_::_ConstTitle, qk_di_::_ConstComment, &qk_bmp::piDEConstGlo},
    {qk_di_::_VarTitle, qk_di_::_VarComment, &qk_bmp::piDEVarGlo},
    {qk_di_::_ChannelTitle, qk_di_::_ChannelComment, &qk_bmp::piDEChan},
    {qk_di_::_ExpressionTitle, qk_di_::_ExpressionComment, &qk_bmp::piDEExpression},
    {qk_di_::_ScheduledTitle, qk_di_::_ScheduledComment, &qk_bmp::piDEScheduled},
    {qk_di_::_ArchivedTitle, qk_di_::_ArchivedComment, &qk_bmp::piDEArch},
    {qk_di_::_AlarmedTitle, qk_di_::_AlarmedComment, &qk_bmp::piDEAlarm},
    {qk_di_::_ArchivedAlarmedTitle, qk_di_::_ArchivedAlarmedComment, &qk_bmp::piDEArchAlarm},
};

DWORD Len(const char* s) { return rtbase::StrLength(0xFFFFFFFEu, s); }

void Assign(DWORD high, char* to, const std::string& text) {
  rtbase::StrAssign(high, to, DWORD(text.size()), text.c_str());
}

}  // namespace

// --- Rows --------------------------------------------------------------------------------------------

bool CDataElementsSheet::Listed(qk_expr::CDataElement* element) const {
  // Hidden elements are left out of every list, and null is accepted so that callers need no test
  // of their own. An element with the scalar bit and type 12 shows in the list of buffers and not
  // in the list of scalars. The list of a whole section falls to the default branch and takes
  // both, and arrays too.
  if (element == nullptr || (element->Kind & kElementHidden) != 0) return false;
  const bool scalar = (element->Kind & kElementScalar) != 0;
  switch (listKind) {
    case tikScalarDataElements: return scalar && element->Type != kBufferType;
    case tikArrayDataElements: return (element->Kind & kElementArray) != 0;
    case tikBufferDataElements: return scalar && element->Type == kBufferType;
    default: return true;
  }
}

// Slots count from 0 and include entries the list does not show, while rows count from 1 and only
// over listed elements. An empty slot, an entry that is no data element and one refused by Listed
// all give null. The test of the identifier kind must come before the cast, which checks nothing
// itself.
qk_expr::CDataElement* CDataElementsSheet::ElementAt(DWORD slot) const {
  qk_expr::CIdTreeElem* e = shownSection != nullptr ? shownSection->Slot(slot) : nullptr;
  qk_expr::CIdTreeElem* self = e != nullptr ? e->GetSelf2() : nullptr;
  if (self == nullptr || (self->GetIdKind() & qk_expr::ikDataElement) == 0) return nullptr;
  auto* element = static_cast<qk_expr::CDataElement*>(self);
  return Listed(element) ? element : nullptr;
}

// The walk keeps plain pointers into the identifier tree, so this must run whenever items are
// added or removed or another list is shown. The cursor and rowSlot keep stale values, which does
// no harm: without a row number Seek starts from the first item and sets them again.
void CDataElementsSheet::ForgetRows() {
  rowNumber = kNoRow;
  rowSection = nullptr;
  rowElement = nullptr;
  rowsCount = kNoRow;
}

// The cursor lives between calls: the first step sets the kind filter and the later ones only go
// on from it. Sections of the class that are not data element sections are passed over here, just
// as DS_ReadRowsCount leaves them uncounted; the two must agree or row numbers and the count drift
// apart.
bool CDataElementsSheet::StepSection(bool first) {
  qk_comp::CCompiler* c = cells.engine;
  qk_expr::CIdSection* s = nullptr;
  bool more = false;
  if (first) {
    DWORD any = 0, none = 0, all = 0;
    qk_dicom::GetEnumerateDEKindsOfDEK(cells.dataElementKind, any, none, all);
    more = c->GetFirstSectionOfKind(cursor, qk_expr::ssGlobalTree, qk_dicom::kDataSectionClass, any, none, all, s);
  } else {
    more = c->GetNextSectionOfKind(cursor, s);
  }
  ++walkSteps;
  while (more && (s == nullptr || s->AsDataElementSection() == nullptr)) {
    more = c->GetNextSectionOfKind(cursor, s);
    ++walkSteps;
  }
  rowSection = more ? s->AsDataElementSection() : nullptr;
  return more;
}

// The search begins at the given slot itself, so the caller passes rowSlot + 1 to move on.
// Starting at slot 2 with the next listed element in slot 4 adds 3 to walkSteps. At the end of the
// section rowElement becomes null and rowSlot keeps its old value.
bool CDataElementsSheet::StepElement(DWORD from) {
  const DWORD n = shownSection->NumberOfElements();
  DWORD slot = from;
  while (slot < n && ElementAt(slot) == nullptr) ++slot;
  walkSteps += slot - from + 1;
  rowElement = slot < n ? ElementAt(slot) : nullptr;
  if (rowElement != nullptr) rowSlot = slot;
  return rowElement != nullptr;
}

// Puts the walk on a row counted from 1; row 0 is refused. Reading rows in order costs one step
// each, since the position is kept. From row 5, Seek(7) takes two steps forward, while Seek(3)
// goes back to the first item and then takes two steps.
bool CDataElementsSheet::Seek(DWORD row) {
  if (cells.engine == nullptr || row == 0 || (!SectionList() && shownSection == nullptr)) return false;
  if (rowNumber != kNoRow && row == rowNumber) return rowSection != nullptr || rowElement != nullptr;
  // Continue from the row read last when the row follows it, else from
  // the first item.
  if (rowNumber == kNoRow || row < rowNumber) {
    rowSection = nullptr;
    rowElement = nullptr;
    rowNumber = kNoRow;
    if (!(SectionList() ? StepSection(true) : StepElement(0))) return false;
    rowNumber = 1;
  }
  while (rowNumber < row) {
    if (!(SectionList() ? StepSection(false) : StepElement(rowSlot + 1))) {
      // The failed step has already cleared the item, so the number must go too; the next Seek
      // then starts from the first item instead of stepping on from an ended walk.
      rowNumber = kNoRow;
      return false;
    }
    ++rowNumber;
  }
  return true;
}

// Only one of rowSection and rowElement is set, depending on the sort of list, and the cells take
// whichever it is. When the row cannot be found the cells are emptied, so they never go on
// describing the row read before.
bool CDataElementsSheet::ReadRow(DWORD row) {
  if (!Seek(row)) {
    cells.SetItem(nullptr, nullptr);
    return false;
  }
  cells.SetItem(rowSection, rowElement);
  return true;
}

// The count includes the row of a new item, hence the strict comparison: three items give a count
// of 4, and rows 1 to 3 are collected. Only the vector that fits the sort of list is filled.
void CDataElementsSheet::Items(std::vector<qk_expr::CDataElementSection*>& sections,
                               std::vector<qk_expr::CDataElement*>& elements) {
  const DWORD rows = DS_ReadRowsCount(kElementsTable);
  for (DWORD r = 1; r < rows; ++r) {
    if (!Seek(r)) break;
    if (SectionList()) sections.push_back(rowSection);
    else elements.push_back(rowElement);
  }
}

// --- Binding and showing -----------------------------------------------------------------------------

void CDataElementsSheet::Bind(qk_comp::CCompiler* compiler) {
  // Without a compiler the call changes nothing. Otherwise everything that points into the former
  // compiler's tree is dropped before the sheet is rebuilt, because the rebuild reads rows through
  // the new engine. A list of elements then has no rows until Show gives it a section.
  if (compiler == nullptr) return;
  Clear();
  cells.engine = compiler;
  ForgetRows();
  cells.SetItem(nullptr, nullptr);
  cells.error.row = cells.error.column = 0;
  cells.error.text.clear();
  cells.possible.DisposeTree();
  shownSection = nullptr;
  SetFont(vcore::IGCArray[kSheetFontContext].Font, cells.settings->colorDefault, true);
  Rebuild();
}

void CDataElementsSheet::Rebuild() {
  // The base keeps the handle of the table it showed across SetData; the
  // rebuilt table is shown anew.
  currentHandle = dv_leaf::kNoHandle;
  // The order matters: the data is set, the table shown, and only then a cell selected. In a list
  // without items, row 1 is the row of a new item.
  SetData();
  ShowTable(kElementsTable);
  SelCellNumber(1, 1);
}

// A list of sections ignores the section passed in. The purpose decides which attributes are
// possible, and the columns are read from those, so DescribePossible must run before Rebuild. The
// rows are forgotten as well, since another kind or section makes the kept position and count
// meaningless.
void CDataElementsSheet::Show(DWORD kind, qk_expr::CDataElementSection* section, bool expert, bool network) {
  cells.dataElementKind = kind;
  shownSection = SectionList() ? nullptr : section;
  cells.state &= ~DWORD(ssExpert | ssNetwork);
  if (expert) cells.state |= ssExpert;
  if (network) cells.state |= ssNetwork;
  CancelMultipleSelection();
  DWORD purpose = SectionList() ? kSectionPurpose : kElementPurpose;
  if (listKind == tikScalarDataElements) purpose |= kPurposeScalars;
  if (listKind == tikArrayDataElements) purpose |= kPurposeArrays;
  if (listKind == tikBufferDataElements) purpose |= kPurposeBuffers;
  purpose |= cells.OptionPurpose();
  cells.valuePurpose = purpose;
  cells.DescribePossible(purpose);
  ForgetRows();
  Rebuild();
}

// --- Framework and data-source operations ------------------------------------------------------------

void CDataElementsSheet::SetSaved(bool saved) {
  // Only the unsaved state is passed on to the environment from here; becoming saved again changes
  // just the sheet's own state.
  if (!saved && ide != nullptr) ide->SetSaved(kEditorGroup, false);
  dv_leaf::CSheetDataView::SetSaved(saved);
}

// The kept count is dropped before the base updates, so that the base gets a fresh count when it
// asks for one.
void CDataElementsSheet::UpdateTable(DWORD handle) {
  rowsCount = kNoRow;
  dv_leaf::CSheetDataView::UpdateTable(handle);
}

void CDataElementsSheet::DS_Notify(DWORD code, DWORD a, DWORD b, DWORD c) {
  dv_leaf::CSheetDataView::DS_Notify(code, a, b, c);
  if (code != dv_leaf::snTableShown && code != dv_leaf::snTableUpdated && code != dv_leaf::snCellSelected &&
      code != dv_leaf::snRowSelected)
    return;
  if (owner == nullptr || !owner->active || ide == nullptr) return;
  // The last row is the row of a new item and cannot be deleted. With three items the count is 4:
  // rows 1 to 3 enable the command, while row 4 and row 0, no selection, disable it.
  const DWORD rows = DS_ReadRowsCount(kElementsTable);
  if (selRow != 0 && selRow != rows && rows > 1) ide->Enable(kEditorGroup, listKind, cmDeleteItem);
  else ide->Disable(kEditorGroup, listKind, cmDeleteItem);
}

bool CDataElementsSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle,
                                         DWORD& parentId, char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon,
                                         vgr::HFONT& font, DWORD& textColour, DWORD& reserved, DWORD& tableFlags,
                                         DWORD& rowMode, std::int32_t& rowDepth) {
  // The base fills all the outputs first; the handle and options of the only table then replace
  // its values. Calling it later would put those at risk.
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  if (index != kElementsTableIndex) return false;
  handle = kElementsTable;
  tableFlags = kElementsTableOptions;
  return true;
}

bool CDataElementsSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                          DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                          DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars,
                                          vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) {
  if (table != kElementsTable) return false;
  // Columns follow the order of the possible attributes that Show described, and the first index
  // without an attribute gives false.
  CAttributeTreeElem* a = cells.PossibleAt(index);
  if (a == nullptr) return false;
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                            textJustify, iconJustify, maxChars, iconSize, font, colour);
  if (title != nullptr) Assign(high, title, CAttributeCells::Title(a));
  contentFlags = kElementsColumnFlags;
  return true;
}

// Gives the listed items plus one, so an empty list still has a row to start a new item in; five
// slots with three listed elements give 4. With no compiler or no section the answer is 0, and
// that 0 is not kept. Anything that adds or removes items must reset or correct the kept count.
DWORD CDataElementsSheet::DS_ReadRowsCount(DWORD table) {
  if (table != kElementsTable || cells.engine == nullptr || (!SectionList() && shownSection == nullptr)) return 0;
  if (rowsCount != kNoRow) return rowsCount;
  DWORD n = 0;
  if (SectionList()) {
    DWORD any = 0, none = 0, all = 0;
    qk_dicom::GetEnumerateDEKindsOfDEK(cells.dataElementKind, any, none, all);
    // The count walks with a parse state of its own, so it does not move the cursor on which Seek
    // keeps its place.
    qk_expr::TSectionParseData pd;
    qk_expr::CIdSection* s = nullptr;
    for (bool more = cells.engine->GetFirstSectionOfKind(pd, qk_expr::ssGlobalTree, qk_dicom::kDataSectionClass,
                                                         any, none, all, s);
         more; more = cells.engine->GetNextSectionOfKind(pd, s))
      if (s != nullptr && s->AsDataElementSection() != nullptr) ++n;
  } else {
    for (DWORD i = 0; i < shownSection->NumberOfElements(); ++i)
      if (ElementAt(i) != nullptr) ++n;
  }
  rowsCount = n + 1;  // and the row of a new item
  return rowsCount;
}

// Sets the cells to the row, and DS_ReadDataString and DS_PaintDataCell then read from them
// without seeking, so this has to be called first for each row. The row of a new item is valid
// too, with empty cells.
bool CDataElementsSheet::DS_ReadRowData(DWORD table, DWORD row) {
  if (table != kElementsTable) return false;
  if (IsNewItemRow(row)) {
    cells.SetItem(nullptr, nullptr);
    return true;
  }
  if (!ReadRow(row)) return false;
  // The inspector hears of the completeness of every row read.
  if (SectionList()) IsSectionComplete(rowSection, cells.receiver);
  else IsElementComplete(rowElement, cells.receiver);
  return true;
}

bool CDataElementsSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                           DWORD& textColour) {
  textColour = dv_leaf::kDefaultColour;
  if (table != kElementsTable || text == nullptr) return false;
  if (IsNewItemRow(row)) {
    // The prompt to add a row is only for display. When the text is read for a cell editor it is
    // left empty, so that the prompt does not become the start of the new value.
    Assign(high, text, (cells.state & ssReadingForEditor) != 0 ? "" : qk_di_::_AddRow);
    return true;
  }
  std::string value;
  vgr::TColor colour = dv_leaf::kDefaultColour;
  if (!cells.CellText(column, value, colour)) {
    Assign(high, text, "");
    return true;
  }
  textColour = colour;
  Assign(high, text, value);
  return true;
}

// Marks the cells whose attribute has no value in the item, or one that does not apply. The row of
// a new item stays unmarked, as it has no item behind it.
void CDataElementsSheet::DS_PaintDataCell(DWORD table, DWORD row, DWORD column, const vcore::TRect& rect, bool) {
  if (table != kElementsTable || IsNewItemRow(row)) return;
  CAttributeTreeElem *attribute = nullptr, *value = nullptr;
  if (!cells.Find(column, attribute, value)) return;
  if (value == nullptr || (value->flags & afNotApplicable) != 0) cells.PaintMark(rect);
}

// The event is delivered by a direct call, with the item pointers packed into it as integers. The
// items must therefore be alive when this is called, which is why deleting tells the receiver
// first.
void CDataElementsSheet::Tell(std::uint32_t code, const void* p1, const void* p2) {
  if (cells.receiver == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = qk_dicom::kNotificationKind;
  ev.Code = code;
  ev.Target = cells.receiver;
  qk_dicom::SetNotificationParameters(ev, reinterpret_cast<std::uintptr_t>(p1), reinterpret_cast<std::uintptr_t>(p2));
  cells.receiver->ReceiveEvent(&ev);
}

void CDataElementsSheet::Changed() { SetSaved(false); }

// Appends a section or an element, by the sort of list, using the last real row as its pattern.
// Row count - 1 is that row, because the count includes the row of a new item: with a count of 4
// the pattern is row 3.
bool CDataElementsSheet::DS_AppendRow(DWORD table) {
  qk_comp::CCompiler* c = cells.engine;
  if (table != kElementsTable || c == nullptr) return false;
  const DWORD rows = DS_ReadRowsCount(table);
  DWORD bits = 0;
  qk_dicom::GetCreateDEKindOfDEK(cells.dataElementKind, bits);
  bool others = false;
  if (SectionList()) {
    qk_expr::CIdSection* made = c->GlobalTree.AddSection(kNewItemFlags, qk_dicom::kDataSectionClass, bits, 0, "");
    qk_expr::CDataElementSection* section = made != nullptr ? made->AsDataElementSection() : nullptr;
    if (section == nullptr) return false;
    // The new section takes the attributes of the one before it.
    if (rows > 1 && Seek(rows - 1) && rowSection != nullptr && rowSection != section)
      section->CopyAttributes(rowSection, others);
    ForgetRows();
    Changed();
    // This must follow ForgetRows, which clears the count. One more than before is enough, so the
    // list need not be walked again.
    rowsCount = rows + 1;
    Tell(ntSectionAppended, section);
    return true;
  }
  if (shownSection == nullptr) return false;
  qk_expr::CDataElement* element = nullptr;
  if (!c->CreateElement(kNewItemFlags, 0, bits, listKind == tikArrayDataElements, element) || element == nullptr)
    return false;
  bool copied = false;
  // A result of 0 from CopyAttributes counts as copied. In an empty list, or when copying gives
  // anything else, copied stays false and the element gets the attributes of a new one further
  // down.
  if (rows > 1 && Seek(rows - 1) && rowElement != nullptr) copied = element->CopyAttributes(rowElement, others) == 0;
  char id[kIdHigh + 1] = {};
  qk_dicom::GetNewDataElemIdOfDEK(c, cells.dataElementKind, kIdHigh, id);
  // The tree takes the highest index of the text, not its length: three characters give 2. The
  // test for an empty text keeps 0 - 1 from wrapping to the largest DWORD.
  const DWORD idHigh = Len(id) > 0 ? Len(id) - 1 : 0;
  element->SetId(idHigh, id);
  if (!c->GlobalTree.AddElementToSection(idHigh, id, shownSection, element)) {
    // The tree did not take the element, so it still belongs to this method and must be disposed
    // of here.
    qk_dicom::DisposeElement(element);
    return false;
  }
  if (!copied) qk_dicom::SetNewDataElementAttributes(element, listKind == tikBufferDataElements);
  ForgetRows();
  Changed();
  rowsCount = rows + 1;
  Tell(ntElementAppended, element);
  return true;
}

// Inserts before the given row, which must be a real item, since the row of a new item has nothing
// to insert before. Unlike appending, nothing is copied from a neighbour's attributes; an element
// takes only the kind bits of the row's element.
bool CDataElementsSheet::DS_InsertRowNumber(DWORD table, DWORD row) {
  qk_comp::CCompiler* c = cells.engine;
  if (table != kElementsTable || c == nullptr || IsNewItemRow(row) || !Seek(row)) return false;
  const DWORD rows = DS_ReadRowsCount(table);
  if (SectionList()) {
    DWORD bits = 0;
    qk_dicom::GetCreateDEKindOfDEK(cells.dataElementKind, bits);
    qk_expr::CDataElementSection* before = rowSection;
    qk_expr::CIdSection* made =
        c->GlobalTree.InsertSection(kNewItemFlags, qk_dicom::kDataSectionClass, bits, before, 0, "");
    qk_expr::CDataElementSection* section = made != nullptr ? made->AsDataElementSection() : nullptr;
    if (section == nullptr) return false;
    ForgetRows();
    Changed();
    rowsCount = rows + 1;
    Tell(ntSectionInserted, section, before);
    return true;
  }
  qk_expr::CDataElement* before = rowElement;
  // The tree wants the slot's own entry as the place to insert, not the element ElementAt resolved
  // from it. Seek has just set rowSlot, and it has to be used before ForgetRows.
  qk_expr::CIdTreeElem* beforeSlot = shownSection->Slot(rowSlot);
  qk_expr::CDataElement* element = nullptr;
  // The new element is of the same sort as the row's.
  if (!c->CreateElement(kNewItemFlags, 0, before->Kind, listKind == tikArrayDataElements, element) ||
      element == nullptr)
    return false;
  char id[kIdHigh + 1] = {};
  qk_dicom::GetNewDataElemIdOfDEK(c, cells.dataElementKind, kIdHigh, id);
  element->SetId(Len(id) > 0 ? Len(id) - 1 : 0, id);
  if (!c->GlobalTree.InsertElementToSection(shownSection, beforeSlot, element)) {
    qk_dicom::DisposeElement(element);
    return false;
  }
  qk_dicom::SetNewDataElementAttributes(element, listKind == tikBufferDataElements);
  ForgetRows();
  Changed();
  rowsCount = rows + 1;
  Tell(ntElementInserted, element, before);
  return true;
}

// All items are collected before the first one is deleted, because each deletion shifts the rows
// after it. Index 0 stands for row 1. An item in use is reported and skipped while the rest go on,
// and the data counts as changed only if at least one item was deleted.
bool CDataElementsSheet::DS_DeleteRowNumber(DWORD table, DWORD row) {
  qk_comp::CCompiler* c = cells.engine;
  if (table != kElementsTable || c == nullptr) return false;
  std::vector<qk_expr::CDataElementSection*> sections;
  std::vector<qk_expr::CDataElement*> elements;
  Items(sections, elements);
  // The selected rows and the given one, in row order.
  std::vector<std::size_t> chosen;
  const std::size_t count = SectionList() ? sections.size() : elements.size();
  for (std::size_t i = 0; i < count; ++i)
    if (DWORD(i + 1) == row || IsRowSelected(DWORD(i + 1))) chosen.push_back(i);
  ForgetRows();
  bool changed = false;
  for (std::size_t i : chosen) {
    if (SectionList()) {
      qk_expr::CDataElementSection* s = sections[i];
      const std::string name = qk_dicom::IdentifierName(s);
      if (qk_dicom::IsDataElementsInSectionUsed(c, s)) {
        vdlg::DoMessageBox(this, qk_err_::_Warning, name.c_str(), qk_di_::_CannotDeleteUsedSection, nullptr,
                           vdlg::mbOK, vdlg::miExclamation);
        continue;
      }
      // The elements of the section are deleted before the section that holds them.
      qk_dicom::DeleteElementsInSection(c, s);
      const DWORD handle = s->Handle;
      Tell(ntRemoved, s);
      c->GlobalTree.DeleteHandle(handle);
    } else {
      qk_expr::CDataElement* e = elements[i];
      const std::string name = qk_dicom::IdentifierName(e);
      if ((e->StateFlags & qk_expr::sfReferenced) != 0) {
        vdlg::DoMessageBox(this, qk_err_::_Warning, name.c_str(), qk_di_::_CannotDeleteUsedElement, nullptr,
                           vdlg::mbOK, vdlg::miExclamation);
        continue;
      }
      // The handle is read and the receiver told while the element still exists; after
      // DeleteHandle the pointer must not be used.
      const DWORD handle = e->Handle;
      Tell(ntRemoved, e);
      c->GlobalTree.DeleteHandle(handle);
    }
    changed = true;
  }
  CancelMultipleSelection();
  ForgetRows();
  if (changed) Changed();
  return true;
}

bool CDataElementsSheet::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (table != kElementsTable || cells.engine == nullptr) return false;
  // The row of a new item makes the item first, and the edit goes into it.
  const bool made = IsNewItemRow(row);
  if (made) {
    // The appended item takes the number the new item's row had. With three items, row 4 makes the
    // fourth item, the same row number then reads that item, and the new item's row moves to 5.
    if (!DS_AppendRow(table)) return false;
    // The sheet counts the new row, so that the new item's row below it
    // takes the next item.
    UpdateTable(table);
    ForgetRows();
  }
  if (!ReadRow(row)) return false;
  editor = cells.OpenEditor(vcore::TRect{}, row, column, column);
  return editor != nullptr;
}

void CDataElementsSheet::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) {
  if (editor == nullptr) return;
  // Other rows may have been read since the editor opened, so the cells are set to this row again
  // before anything is written. If the row is gone there is nowhere to write, and the editor is
  // closed and freed here.
  if (table != kElementsTable || !ReadRow(row)) {
    editor->Done();
    delete editor;
    editor = nullptr;
    return;
  }
  const CAttributeCells::TWriteBack w = cells.WriteBack(row, column, column, editor, discard);
  // A value counts as changed data only when it was both reached and stored; in the other cases
  // the cell is just redrawn and nothing is marked unsaved.
  if (!w.reached || !w.stored) {
    // A refused value keeps its cell in error: the editor opens again there.
    if (w.reached) KeepCellInError();
    UpdateCell(kElementsTable, row, column);
    return;
  }
  Changed();
  // The inspector's tree follows names, types and initial values.
  if (SectionList() && w.attribute == atSectionName) Tell(ntRenamed, rowSection);
  if (!SectionList() && w.attribute == atElementName) Tell(ntRenamed, rowElement);
  if (!SectionList() && (w.attribute == atType || w.attribute == atInitialValue)) Tell(ntIconChanged, rowElement);
  // A stored value can change other attributes of the same item, and then the whole row is redrawn
  // instead of the one cell.
  if (w.othersChanged) UpdateRow(kElementsTable, row);
  else UpdateCell(kElementsTable, row, column);
}

// --- Tool box ------------------------------------------------------------------------------------------

bool CDataElementsQuery::GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) {
  // The tools are asked for by index from 0, and false at index 4 ends the row. The key ties the
  // answers to the editor's own context, since all the lists share one id. The buttons send the
  // same commands as the menu, so both end in ReceiveEvent.
  if (group != kToolGroup || id != kEditorGroup || key != context) return false;
  switch (index) {
    case 0:
      answer = {qke_di::akGap, kToolGap, nullptr, nullptr, nullptr};
      return true;
    case 1:
      answer = {qke_di::akButton, cmAppendItem, qk_sdi_::PiconAppendLine, qk_sdi_::GiconAppendLine,
                qk_di_::_MenuAppend};
      return true;
    case 2:
      answer = {qke_di::akButton, cmInsertItem, qk_sdi_::PiconInsertLine, qk_sdi_::GiconInsertLine,
                qk_di_::_MenuInsert};
      return true;
    case 3:
      answer = {qke_di::akButton, cmDeleteItem, qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine,
                qk_di_::_MenuDelete};
      return true;
    default:
      return false;
  }
}

// --- Editor --------------------------------------------------------------------------------------------

CDataElementsEditor::CDataElementsEditor() = default;

CDataElementsEditor::~CDataElementsEditor() {
  // A menu bar the environment never took is the editor's.
  if (menu != nullptr && diIDE == nullptr) {
    menu->Done();
    delete menu;
  }
}

void CDataElementsEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                               qk_dicom::CInspectorSettings* inspectorSettings, DWORD context, bool) {
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  editorContext = context;
  header.Init({0, 0, rect.w, qk_dicom::kCommentViewHeight}, 0, "", 0, "", nullptr);
  Register(&header);
  // The sheet gets its owner, list kind, receivers and settings before its own Init, so that they
  // are in place for any question it asks as a data source. The compiler comes later through
  // InitData; until then the row count is 0.
  sheet.owner = this;
  sheet.ide = ide;
  sheet.listKind = context;
  sheet.cells.receiver = handler;
  sheet.cells.error.receiver = handler;
  sheet.cells.settings = inspectorSettings;
  if (context == tikKindSections) sheet.cells.state |= ssSectionMode;
  // A window lower than the header leaves the sheet a height of 0 instead of a negative one.
  const vcore::TRect below{0, qk_dicom::kCommentViewHeight, rect.w,
                           std::max(0, rect.h - qk_dicom::kCommentViewHeight)};
  sheet.Init(below, kElementsSheetOptions, 0, "");
  sheet.SetFont(vcore::IGCArray[kSheetFontContext].Font, inspectorSettings->colorDefault, true);
  container.Init(below, &sheet);
  Register(&container);
  query.context = context;
  menu = new view::CMenuBar;
  auto* items = new view::CPopUpMenu;
  items->AddItem(qk_di_::_MenuAppend, nullptr, 0, qk_sdi_::PiconAppendLine, qk_sdi_::GiconAppendLine, cmAppendItem);
  items->AddItem(qk_di_::_MenuInsert, nullptr, 0, qk_sdi_::PiconInsertLine, qk_sdi_::GiconInsertLine, cmInsertItem);
  items->AddItem(qk_di_::_MenuDelete, nullptr, 0, qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine, cmDeleteItem);
  items->InitItems();
  menu->AddMenu(qk_di_::_DataElements, 0, nullptr, nullptr, items);
  menu->InitItems();
  // With no environment the menu stays with the editor, and the destructor frees it.
  if (ide != nullptr) ide->RegisterEditor(kEditorGroup, context, menu, &query, nullptr);
}

void CDataElementsEditor::Done() {
  sheet.HideCellEditor(true);
  CAbstractDataEditor::Done();
}

void CDataElementsEditor::NewRect(const vcore::TRect& rect) {
  CAbstractDataEditor::NewRect(rect);
  header.NewRect({0, 0, rect.w, qk_dicom::kCommentViewHeight});
  container.NewRect({0, qk_dicom::kCommentViewHeight, rect.w, std::max(0, rect.h - qk_dicom::kCommentViewHeight)});
}

// The commands are accepted both as plain commands and as notifications, and are stopped once
// handled; everything else goes to the base.
void CDataElementsEditor::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & (vcore::evCommand | qk_dicom::kNotificationKind)) != 0) {
    switch (event->Code) {
      case cmAppendItem: sheet.AppendRow(); StopEvent(event); return;
      case cmInsertItem: sheet.InsertRow(); StopEvent(event); return;
      case cmDeleteItem: sheet.DeleteRow(); StopEvent(event); return;
      default: break;
    }
  }
  CAbstractDataEditor::ReceiveEvent(event);
}

void CDataElementsEditor::InitData(qk_comp::CCompiler* newCompiler) {
  CAbstractDataEditor::InitData(newCompiler);
  sheet.Bind(newCompiler);
}

bool CDataElementsEditor::DataModified() { return !sheet.DataSaved(); }
void CDataElementsEditor::SetModified(bool modified) { sheet.SetSaved(!modified); }

// The registry name is built from the sort of list, the data element kind and the context, so
// layouts are kept apart by these, under the current user.
void CDataElementsEditor::SaveLayout(bool write) {
  const std::string name = CAttributeCells::SettingsName(false, sheet.cells.SectionMode(),
                                                         sheet.cells.dataElementKind, editorContext);
  const qk_dicom::TStr259_ path = qk_dicom::GetRegistryPath(DWORD(name.size()), name.c_str());
  const DWORD high = DWORD(std::strlen(path.Text));
  if (write) sheet.RegistryWriteSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER, false);
  else sheet.RegistryReadSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER);
}

void CDataElementsEditor::Activate(DWORD treeItemKind) {
  CAbstractDataEditor::Activate(treeItemKind);
  // The tree may have changed while this editor was not active, so no kept position or count is
  // trusted.
  sheet.ForgetRows();
  SaveLayout(false);
}

bool CDataElementsEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  // The cell editor must close first: storing its value reads the row again, which needs the
  // section that is dropped below. After that a list of elements has no rows until it is shown
  // again.
  sheet.CloseCellEditor(false);
  SaveLayout(true);
  sheet.shownSection = nullptr;
  sheet.cells.SetItem(nullptr, nullptr);
  sheet.ForgetRows();
  CAbstractDataEditor::Deactivate(high, message, keepModified);
  return true;
}

// The item passed in is not used; the selection goes to the cell the sheet itself keeps in error.
void CDataElementsEditor::GoToError(qk_dicom::CErrorItem*) {
  if (sheet.cells.error.HasError()) sheet.SelCellNumber(sheet.cells.error.row, sheet.cells.error.column);
}

// The table starts at the constant kind, so kind 2 uses entry 0 and kind 9 entry 7. A kind outside
// that range clears the header instead of reading past the table.
void SetKindHeader(qk_dicom::CCommentView& header, DWORD kind) {
  const THeader* h = kind >= qk_dicom::dekConstant && kind <= qk_dicom::dekArchivedAndAlarmed
                         ? &kHeaders[kind - qk_dicom::dekConstant]
                         : nullptr;
  if (h == nullptr) header.SetComment(0, "", 0, "", nullptr);
  else header.SetComment(Len(h->Title), h->Title, Len(h->Comment), h->Comment, *h->Icon);
}

void CDataElementsEditor::SetHeader(DWORD kind) { SetKindHeader(header, kind); }

void CDataElementsEditor::ShowSections(DWORD kind, bool expert, bool network) {
  SetHeader(kind);
  sheet.Show(kind, nullptr, expert, network);
}

void CDataElementsEditor::ShowElements(DWORD kind, qk_expr::CDataElementSection* section, bool expert,
                                       bool network) {
  SetHeader(kind);
  sheet.Show(kind, section, expert, network);
}

// --- Makers --------------------------------------------------------------------------------------------

namespace {

qk_dicom::CAbstractDataEditor* MakeEditor(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                          view::CEventHandler* handler, qk_dicom::CInspectorSettings* settings,
                                          DWORD context, bool flag) {
  auto* e = new CDataElementsEditor;
  e->Init(rect, ide, handler, settings, context, flag);
  return e;
}

void ShowEditor(qk_dicom::CAbstractDataEditor* editor, const qk_di::TEditorShow& show) {
  // The cast holds because RegisterEditors always registers this function together with
  // MakeEditor. A show without an item leaves the editor as it was.
  auto* e = static_cast<CDataElementsEditor*>(editor);
  if (show.item == nullptr) return;
  if (e->editorContext == tikKindSections)
    e->ShowSections(show.item->dataElementKind, show.expertAttributes, show.networkAttributes);
  else
    e->ShowElements(show.item->dataElementKind, show.item->section, show.expertAttributes, show.networkAttributes);
}

// The makers are known as soon as the library is loaded.
struct TRegistration {
  TRegistration() { RegisterEditors(); }
} const g_registration;

}  // namespace

// Runs at load time and again from Init_. The repeat puts the same pair of functions into the same
// slots, so it changes nothing. A kind missing from kEditorSlots would be dropped without notice,
// so a new kind needs an entry there too.
void RegisterEditors() {
  for (DWORD kind : {DWORD(tikKindSections), DWORD(qk_dicom::tikSectionDataElements), DWORD(tikScalarDataElements),
                     DWORD(tikArrayDataElements), DWORD(tikBufferDataElements)})
    qk_di::RegisterDataEditor(kind, {&MakeEditor, &ShowEditor});
}

void Init_() {
  static bool done = false;
  if (done) return;
  // Set before the other modules start, so that a call coming back here from one of them returns
  // at once.
  done = true;
  // The modules it uses: the compiler, the framework's, the core's
  // description, messages, instruments, keywords, attributes, tools and
  // icons, the sheet DataView, the inspector's and the environment's icons
  // (the environment's editor panes lie above this library and start with
  // the environment).
  qk_comp::Init_();
  view::Init_();
  vcont::Init_();
  vdlg::Init_();
  qk_desc::Init_();
  qk_msg_::Init_();
  qk_vinst::Init_();
  qk_keyw::Init_();
  qk_attr::Init_();
  qk_tool::Init_();
  qk_bmp::Init_();
  dv_leaf::Init_();
  qk_dicom::Init_();
  qk_di::Init_();
  qke_bmp::Init_();
  RegisterEditors();
}

}  // namespace qk_dide
