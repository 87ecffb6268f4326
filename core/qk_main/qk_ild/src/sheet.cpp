// The local data sheet (qk_ild/sheet.h): its tables, the columns of the
// attributes an element of the kind can have, the rows of the local
// section's elements, the cell editors, and adding and deleting elements.
#include "qk_ild/sheet.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "qk_attr/attributes.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_desc/property_views.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"
#include "qk_expr/notify.h"
#include "qk_ild_/ild_.h"
#include "qk_keyw/keywords.h"
#include "qk_net/value.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vini.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vstock.h"

namespace qk_ild {

namespace {

// The sheet's options: the column header and no menu; with the flag the
// table tree too. The tables' options: column titles, cell and row
// selection.
constexpr DWORD kSheetOptions = dv_leaf::soColumnHeader | dv_leaf::soNoMenu;
constexpr DWORD kTableOptions = dv_leaf::tfColumnTitles | dv_leaf::tfCellSelect | dv_leaf::tfRowSelect;
constexpr std::int32_t kSplitBarExtra = 6;
// The description flags of the columns (with one bit for the table of the
// variables' scalars, arrays or buffers) and of a row (with bit 16 once
// the columns were prepared).
constexpr DWORD kColumnDescription = 0x1490fe0;
// This differs from kColumnDescription in bit 16 alone: 0x1480fe0 | 0x10000 = 0x1490fe0. Once the
// columns are prepared, a row is therefore described with the same flags as the columns, apart
// from the table bit.
constexpr DWORD kRowDescription = 0x1480fe0;
constexpr DWORD kPreparedRowBit = 1u << 16;
// The table bits are free in kColumnDescription, so they are simply or-ed in: the scalars' columns
// are asked for with 0x1490fe0 | 0x2000 = 0x1492fe0, the arrays' with 0x1494fe0 and the buffers'
// with 0x1498fe0.
constexpr DWORD kScalarsBit = 1u << 13;
constexpr DWORD kArraysBit = 1u << 14;
constexpr DWORD kBuffersBit = 1u << 15;
// Kind bits of elements and sections.
constexpr DWORD kScalar = 0x8000;
constexpr DWORD kArray = 0x10000;
constexpr DWORD kSystem = 0x2000000;
// This bit is what separates variables from statics: kVariablesMask 0x80200 is kStaticsMask 0x200
// with this bit added.
constexpr DWORD kVarSection = 0x80000;
constexpr DWORD kBufferType = 12;
constexpr DWORD kNewElementFlags = 0x800000;
// Setting an attribute as an edit, and as the sheet's own follow-up.
constexpr DWORD kEditPurpose = 1;
constexpr DWORD kFollowPurpose = 0;
// Texts: a column's repeatable mark, the separator of repeated values,
// the cross of a cell without an editor, the longest text of a cell.
constexpr char kRepeatMark[] = " [+]";
constexpr char kRepeatSeparator[] = "; ";
constexpr char kItemSeparator = ';';
constexpr DWORD kCrossColor = 0x7F7F7F;
// The cross's half side: this share of the cell's smaller side.
constexpr std::int32_t kCrossShare = 5;
constexpr DWORD kColumnChars = 64;
constexpr DWORD kErrorHigh = 255;
// The default attributes of new elements.
constexpr char kReal[] = "real";
constexpr char kBuffer[] = "buffer";
constexpr char kZero[] = "0";
constexpr char kOne[] = "1";
constexpr char kNameJoin = '_';

// A plain counter without a lock, as the sheet belongs to the GUI thread.
int gInitCalls = 0;

// Attribute descriptions are allowed for the time the sheet asks for them.
class CDescriptionsAllowed {
 public:
  // The flag's earlier state is remembered before it is set, so a scope opened inside another one
  // leaves the flag as the outer one needs it. A null compiler is accepted and makes both ends do
  // nothing.
  explicit CDescriptionsAllowed(qk_comp::CCompiler* compiler)
      : compiler_(compiler), allowed_(compiler && (compiler->Flags & qk_expr::efDescriptions)) {
    if (compiler_) compiler_->Flags |= qk_expr::efDescriptions;
  }
  ~CDescriptionsAllowed() {
    if (compiler_ && !allowed_) compiler_->Flags &= ~qk_expr::efDescriptions;
  }
  CDescriptionsAllowed(const CDescriptionsAllowed&) = delete;
  CDescriptionsAllowed& operator=(const CDescriptionsAllowed&) = delete;

 private:
  qk_comp::CCompiler* compiler_;
  bool allowed_;
};

// The constants have a single table and need no bit, so they fall to the default and add 0.
DWORD TableBit(DWORD table) {
  switch (table) {
    case ltScalars: return kScalarsBit;
    case ltArrays: return kArraysBit;
    case ltBuffers: return kBuffersBit;
    default: return 0;
  }
}

// Scalars and buffers share the kScalar bit and are told apart by type: an element with Kind
// 0x8200 and Type 12 is a row of the buffers table, with another Type a row of the scalars table.
// Row numbers are counted through this test, so a change here renumbers the rows of the tables.
bool InTable(DWORD table, const qk_expr::CDataElement* e) {
  switch (table) {
    case ltConstants: return true;
    case ltScalars: return (e->Kind & kScalar) && e->Type != kBufferType;
    case ltArrays: return (e->Kind & kArray) != 0;
    case ltBuffers: return (e->Kind & kScalar) && e->Type == kBufferType;
    default: return false;
  }
}

// Looks a record up by its attribute key through the tree's second order; ColumnNode uses the
// first order, by column number. Gives null when the key is not there.
CAttributeTreeElem* FindKey(vtree::CAVLTree2& tree, DWORD key) {
  CAttributeTreeElem probe;
  probe.key = key;
  vtree::CAVLTreeElem2* found = nullptr;
  return tree.Find2(&probe, found) ? static_cast<CAttributeTreeElem*>(found) : nullptr;
}

// Sets one attribute from text and returns the element's result, 0 meaning accepted. The element's
// change flag is or-ed into the caller's, so after several calls it tells whether one of them
// changed something.
DWORD Set(qk_expr::CDataElement* e, DWORD purpose, DWORD attribute, DWORD index, const std::string& text,
          bool& changed) {
  // SetAttributeData takes a writable, terminated buffer, hence the copy. For an empty text the
  // buffer still holds the terminator, so data() points to a valid empty string.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  bool flag = false;
  const DWORD r = e->SetAttributeData(purpose, attribute, qk::INT(index), buffer.data(), flag);
  changed = changed || flag;
  return r;
}

}  // namespace

DWORD DataKindMask(TDataElementKind kind) {
  switch (kind) {
    case dekConstants: return kConstantsMask;
    case dekVariables: return kVariablesMask;
    case dekStatics: return kStaticsMask;
    default: return 0;
  }
}

void CColorSet::SetDefault() {
  // In the 0x00BBGGRR order 0x7F0000 is a dark blue and 0x0000FF red. DS_ReadDataString takes
  // entries 1 (dark blue) and 2 (grey) for columns flagged afColor1 and afColor2.
  const DWORD defaults[5] = {0x000000, 0x7F0000, 0x7F7F7F, 0x0000FF, 0xBFBFBF};
  std::copy(std::begin(defaults), std::end(defaults), std::begin(Colors));
}

// --- CMultiAttributeSheet ---------------------------------------------------------------------------

CMultiAttributeSheet::CMultiAttributeSheet() { SheetOptions = soEditorOption; }

// The records in both trees belong to the sheet. Done disposes of them too, so here the trees may
// already be empty.
CMultiAttributeSheet::~CMultiAttributeSheet() {
  Columns.DisposeTree();
  Row.DisposeTree();
}

void CMultiAttributeSheet::Init(const vcore::TRect& rect, bool flag, view::CEventHandler* receiver,
                                CColorSet* colors) {
  // The receiver and the colours are kept as plain pointers and must outlive their use by the
  // sheet; both may be null, which means no notifications and default text colours.
  Receiver = receiver;
  ColorSet = colors;
  if (flag) SheetOptions |= soFlag;
  dv_leaf::CSheetDataView::Init(rect, kSheetOptions | (flag ? DWORD(dv_leaf::soTableTree) : 0), 0, "");
  SetTableTreeHeight(0);
  SetTableTreeSplitBarWidth(2 * vcore::HeightOfFrame + kSplitBarExtra);
}

void CMultiAttributeSheet::InitData(qk_comp::CCompiler* compiler, qk_expr::CStackFrame* frame, DWORD value,
                                    TDataElementKind kind) {
  if (!compiler) return;
  Clear();
  Compiler = compiler;
  Frame = frame;
  Value = value;
  Kind = kind;
  // Element and Section point into the former frame's tree, so they are dropped before the new
  // frame's tables are shown; ShowTable finds the section again.
  Element = nullptr;
  Section = nullptr;
  Columns.DisposeTree();
  Row.DisposeTree();
  // ShowTable returns at once for the handle already shown. Without this reset, rebinding from one
  // set of variables to another would ask for ltScalars again and keep the columns and section
  // unprepared.
  currentHandle = dv_leaf::kNoHandle;
  SetData();
  ShowTable(kind == dekConstants ? ltConstants : ltScalars);
  SelCellNumber(1, 1);
}

void CMultiAttributeSheet::Done() {
  // With the compiler cleared first, a call of DS_DoneCellEditor from here on destroys the editor
  // without applying its text.
  Compiler = nullptr;
  Columns.DisposeTree();
  Row.DisposeTree();
  dv_leaf::CSheetDataView::Done();
}

void CMultiAttributeSheet::SetSaved(bool saved) { dv_leaf::CSheetDataView::SetSaved(saved); }

bool CMultiAttributeSheet::ShowTable(DWORD handle) {
  // The first test stops a nested call while the base class is showing a table; the second avoids
  // rebuilding the columns of the current one.
  if ((busy & dv_leaf::sbShowingTable) || handle == currentHandle) return true;
  PrepareTableData(handle);
  return dv_leaf::CSheetDataView::ShowTable(handle);
}

void CMultiAttributeSheet::DS_Notify(DWORD, DWORD, DWORD, DWORD) {}

void CMultiAttributeSheet::Notify(std::uint32_t command) {
  if (!Receiver) return;
  vcore::TEvent e{vcore::evBroadcast, command, 0, 0, this};
  Receiver->ReceiveEvent(&e);
}

// --- Tables and columns ---------------------------------------------------------------------------

void CMultiAttributeSheet::PrepareTableData(DWORD table) {
  // Sets Section and fills Columns for one table. It must run before rows are counted or read,
  // because those work on Section, and cells are matched to attributes through Columns.
  Columns.DisposeTree();
  SheetOptions |= soColumnsPrepared;
  Section = nullptr;
  if (!Frame) return;
  qk_expr::CIdTree& tree = Frame->Identifiers;
  const DWORD mask = DataKindMask(Kind);
  DWORD any = 0, none = 0, all = 0;
  switch (Kind) {
    case dekConstants: any = kConstantsMask, none = kSystem; break;
    // Variables and statics both carry 0x200. Variables must also have 0x80000, and statics must
    // not have it, so neither kind picks up the other's section. System sections are left out for
    // all three kinds.
    case dekVariables: any = kStaticsMask, none = kSystem, all = kVarSection; break;
    case dekStatics: any = kStaticsMask, none = kSystem | kVarSection; break;
    default: return;
  }
  qk_expr::TSectionParseData pd;
  qk_expr::CIdSection* found = nullptr;
  if (tree.GetFirstSectionOfKind(pd, qk_expr::skFilterByKind, any, none, all, found)) Section = found;
  // The new section gets the kind's own mask, which passes the filter above: 0x80200 has a bit of
  // 0x200 and the whole of 0x80000. The next call therefore finds this section instead of adding
  // another.
  if (!Section) Section = tree.AddSection(kNewElementFlags, qk_expr::skFilterByKind, mask, 0, "");
  if (!Compiler) return;
  CAttributeEnumerator e;
  e.Init(&Columns);
  // Stays in scope until the end of the method so that the description flag is set during the call
  // below and put back after it.
  CDescriptionsAllowed allowed(Compiler);
  Compiler->DescribeAllPossibleAttributes(mask, kColumnDescription | TableBit(table), &e);
}

CAttributeTreeElem* CMultiAttributeSheet::ColumnNode(DWORD column) {
  CAttributeTreeElem probe;
  probe.column = column;
  vtree::CAVLTreeElem2* found = nullptr;
  return Columns.Find1(&probe, found) ? static_cast<CAttributeTreeElem*>(found) : nullptr;
}

// A column is tied to the row's attribute by key: the column number gives the column's record, and
// its key is looked up in Row. The answer is about the row that DS_ReadRowData read last, so that
// row must be read first.
bool CMultiAttributeSheet::GetColumnPAttr(DWORD column, CAttributeTreeElem*& attribute) {
  attribute = nullptr;
  CAttributeTreeElem* c = ColumnNode(column);
  if (!c) return false;
  attribute = FindKey(Row, c->key);
  return attribute != nullptr;
}

bool CMultiAttributeSheet::GetPDataElementOrder(DWORD table, DWORD row, qk_expr::CDataElement*& element) {
  element = nullptr;
  if (!Section || row == 0) return false;
  // Rows count the elements of this table alone. With the slots scalar, array, scalar, row 2 of
  // the scalars is slot 2 and row 1 of the arrays is slot 1. The search is linear, in the
  // section's order.
  DWORD n = 0;
  for (DWORD i = 0; i < Section->Elements.count; ++i) {
    auto* e = dynamic_cast<qk_expr::CDataElement*>(Section->Slot(i));
    // Slots that hold no data element are passed over, as are elements of the other tables.
    if (!e || !InTable(table, e)) continue;
    if (++n == row) {
      element = e;
      return true;
    }
  }
  return false;
}

bool CMultiAttributeSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle,
                                           DWORD& parentId, char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon,
                                           vgr::HFONT& font, DWORD& textColour, DWORD& reserved, DWORD& tableFlags,
                                           DWORD& rowMode, std::int32_t& rowDepth) {
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  const bool constants = Kind == dekConstants;
  // Table indices start at 1; false past the last one tells the caller there are no more tables.
  if (index == 0 || index > (constants ? 1u : 3u)) return false;
  // The variables' handles follow each other, so index 2 gives 2 + 2 - 1 = 3, the arrays. The
  // order of ltScalars, ltArrays and ltBuffers must be kept for this to hold.
  handle = constants ? ltConstants : ltScalars + index - 1;
  const bool statics = Kind == dekStatics;
  const char* title = "";
  switch (handle) {
    case ltScalars:
      title = qk_ild_::_ScalarVariables;
      icon = statics ? qk_bmp::piDEStaticLoc : qk_bmp::piDEVarLoc;
      break;
    case ltArrays:
      title = qk_ild_::_ArrayVariables;
      icon = statics ? qk_bmp::piDEStaticLocArray : qk_bmp::piDEVarLocArray;
      break;
    case ltBuffers:
      title = qk_ild_::_BufferVariables;
      icon = statics ? qk_bmp::piDEStaticLocBuf : qk_bmp::piDEVarLocBuf;
      break;
    default: break;
  }
  if (name) rtbase::StrAssign(dv_leaf::kNameHigh, name, DWORD(std::strlen(title)), title);
  secondIcon = icon;
  tableFlags = kTableOptions;
  rowMode = dv_leaf::rmStandard;
  return true;
}

bool CMultiAttributeSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                            DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                            DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars,
                                            vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) {
  (void)table, (void)width, (void)userWidth, (void)textJustify, (void)iconJustify;
  (void)iconSize, (void)font, (void)colour;
  // Columns are numbered from the records in Columns; a number without a record ends the columns.
  CAttributeTreeElem* c = ColumnNode(index);
  if (!c) return false;
  std::string text(CAttributeTreeElem::View(c->name));
  if (c->flags & kRepeatableAttribute) text += kRepeatMark;
  if (title) rtbase::StrAssign(high, title, DWORD(text.size()), text.c_str());
  widthMode = dv_leaf::wmOptimal;
  maxChars = kColumnChars;
  // The cells of an attribute that takes no edit are painted by the sheet.
  if (c->flags & afNoEditor) contentFlags |= dv_leaf::cfOwnPaint;
  return true;
}

// --- Rows -------------------------------------------------------------------------------------------

DWORD CMultiAttributeSheet::DS_ReadRowsCount(DWORD table) {
  if (!Section) return 0;
  DWORD n = 0;
  for (DWORD i = 0; i < Section->Elements.count; ++i)
    if (auto* e = dynamic_cast<qk_expr::CDataElement*>(Section->Slot(i)); e && InTable(table, e)) ++n;
  // The extra row is the one that adds an element: three elements give 4 rows and an empty section
  // gives 1. Without a section there is no such row either. Other methods recognise the adding row
  // by comparing with this count.
  return n + 1;
}

// Loads one row into the shared state Row, rowRead_ and Element, on which CellText and
// GetColumnPAttr rely. Reading another row replaces all three, so attribute pointers taken from
// Row do not survive the next call.
bool CMultiAttributeSheet::DS_ReadRowData(DWORD table, DWORD row) {
  Row.DisposeTree();
  rowRead_ = row;
  Element = nullptr;
  // The adding row is a valid row without an element: with three elements row 4 gives true and a
  // null Element, row 5 gives false. Callers that need an element must test Element as well.
  if (!GetPDataElementOrder(table, row, Element)) return row == DS_ReadRowsCount(table);
  CAttributeEnumerator e;
  e.Init(&Row);
  CDescriptionsAllowed allowed(Compiler);
  Element->DescribeAttributes(kRowDescription | ((SheetOptions & soColumnsPrepared) ? kPreparedRowBit : 0), &e);
  return true;
}

// Text of a cell from the row read last, empty when the element lacks the column's attribute. A
// repeatable attribute's values are joined in index order, so "a" and "b" show as "a; b". The edit
// in DS_DoneCellEditor is compared with this same text.
std::string CMultiAttributeSheet::CellText(DWORD column) {
  CAttributeTreeElem* a = nullptr;
  if (!GetColumnPAttr(column, a)) return {};
  std::string text(CAttributeTreeElem::View(a->text));
  if (a->flags & kRepeatableAttribute)
    for (DWORD i = 1;; ++i) {
      // Indices are taken to run without gaps; the first one missing ends the list.
      CAttributeTreeElem* next = FindKey(Row, CreateAttributeKey2(a->attribute, i));
      if (!next) break;
      text += kRepeatSeparator;
      text += CAttributeTreeElem::View(next->text);
    }
  return text;
}

bool CMultiAttributeSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                             DWORD& textColour) {
  textColour = dv_leaf::kDefaultColour;
  if (row == DS_ReadRowsCount(table)) {
    if (text) rtbase::StrAssign(high, text, DWORD(std::strlen(qk_ild_::_AddNewRow)), qk_ild_::_AddNewRow);
    return true;
  }
  // Cells of one row are usually asked for one after another, so a row already loaded is not
  // described again.
  if (rowRead_ != row || !Element) DS_ReadRowData(table, row);
  const std::string value = CellText(column);
  if (text) rtbase::StrAssign(high, text, DWORD(value.size()), value.c_str());
  if (CAttributeTreeElem* c = ColumnNode(column); c && ColorSet) {
    // The colour depends on the column's flags, not the row's. With both flags set, afColor2 wins.
    if (c->flags & afColor2) textColour = ColorSet->Colors[2];
    else if (c->flags & afColor1) textColour = ColorSet->Colors[1];
  }
  return true;
}

void CMultiAttributeSheet::DS_PaintDataCell(DWORD table, DWORD row, DWORD column, const vcore::TRect& rect,
                                            bool focused) {
  (void)focused;
  // The adding row gets no cross, and without a section the count is 0, so nothing is painted.
  if (row >= DS_ReadRowsCount(table)) return;
  CAttributeTreeElem* c = ColumnNode(column);
  if (!c || !(c->flags & afNoEditor)) return;
  // A multiplication cross in grey, centred. The symbol font of this
  // framework has no cross at 0xB4, so the cross is drawn with two lines
  // of the size of the font's cross.
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  // The ink is changed on a copy, so the caller's context keeps its own colour, and the last call
  // puts that context back.
  vgr::TGContext look = *saved;
  look.InkColor = kCrossColor;
  vgr::SetGContext(&look);
  // A cell of 100 by 20 gives 20 / 5 = 4, a cross 8 units wide. Cells under 5 units high would
  // give 0, so the half side is held at 1 or more.
  const std::int32_t half = std::max<std::int32_t>(1, std::min(rect.w, rect.h) / kCrossShare);
  const std::int32_t cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
  vgr::Line(cx - half, cy - half, cx + half, cy + half);
  vgr::Line(cx - half, cy + half, cx + half, cy - half);
  vgr::SetGContext(saved);
}

// --- Adding and deleting -------------------------------------------------------------------------------

bool CMultiAttributeSheet::AddElement(DWORD table, DWORD row) {
  // Adds an element before the given row, or at the end for row 0 or a row past the elements. The
  // order is create, name, put into the tree, then set the defaults.
  if (!Compiler || !Section || !Frame) return false;
  qk_expr::CDataElement* before = nullptr;
  if (row != 0) GetPDataElementOrder(table, row, before);
  // An inserted element takes over the kind word of the element it goes before; an appended one
  // gets the plain mask of the sheet's kind.
  const DWORD kind = before ? before->Kind : DataKindMask(Kind);
  qk_expr::CDataElement* element = nullptr;
  if (!Compiler->CreateElement(kNewElementFlags, 0, kind, table == ltArrays, element) || !element) return false;
  const char* base = Kind == dekNone ? qk_ild_::_NewDataElement : qk_ild_::_NewConst;
  std::string name;
  // The first free number is taken, tested against all the frame's identifiers and not just this
  // section: with nová_1 and nová_2 present the new element is nová_3.
  for (DWORD n = 1;; ++n) {
    name = std::string(base) + kNameJoin + std::to_string(n);
    if (!Frame->Identifiers.IdExists(DWORD(name.size()), name.c_str())) break;
  }
  // The name has to be in the element by now, because InsertElementToSection is not given it
  // separately.
  utilkit::DStrAssignChars(element->Id, name.c_str(), DWORD(name.size()));
  const bool added = before ? Frame->Identifiers.InsertElementToSection(Section, before, element)
                            : Frame->Identifiers.AddElementToSection(DWORD(name.size()), name.c_str(), Section, element);
  // Until the tree accepts the element it belongs to this method, which has to release it on
  // failure. After success the tree owns it.
  if (!added) {
    element->Done();
    delete element;
    return false;
  }
  bool changed = false;
  // The type comes first so that the attributes after it are set on an element that already has
  // its type. Constants get no type here, just the initial value 0.
  if (Kind == dekVariables || Kind == dekStatics)
    Set(element, kEditPurpose, atType, 0, table == ltBuffers ? kBuffer : kReal, changed);
  if (Kind != dekNone) Set(element, kEditPurpose, atInitialValue, 0, kZero, changed);
  // A new buffer thus starts as one of length 1 with items of type real.
  if (table == ltBuffers) {
    Set(element, kEditPurpose, atBufferType, 0, kReal, changed);
    Set(element, kEditPurpose, atBufferLength, 0, kOne, changed);
  }
  // Both bounds are 0, so a new array starts with the single index 0.
  if (table == ltArrays) {
    Set(element, kEditPurpose, atLowIndex, 0, kZero, changed);
    Set(element, kEditPurpose, atHighIndex, 0, kZero, changed);
  }
  SetSaved(false);
  return true;
}

bool CMultiAttributeSheet::DS_AppendRow(DWORD table) { return AddElement(table, 0); }

bool CMultiAttributeSheet::DS_InsertRowNumber(DWORD table, DWORD row) { return AddElement(table, row); }

bool CMultiAttributeSheet::DS_DeleteRowNumber(DWORD table, DWORD row) {
  qk_expr::CDataElement* e = nullptr;
  if (!Compiler || !Frame || !GetPDataElementOrder(table, row, e)) return false;
  // DeleteHandle removes the element, so the pointer is dropped before it can dangle.
  if (Element == e) Element = nullptr;
  Frame->Identifiers.DeleteHandle(e->Handle);
  Row.DisposeTree();
  // Rows start at 1, so 0 matches none and the next cell asked for reloads its row. This is needed
  // because the rows after the deleted one have moved up.
  rowRead_ = 0;
  SetSaved(false);
  return true;
}

// --- Cell editors ------------------------------------------------------------------------------------

bool CMultiAttributeSheet::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (!Compiler) return false;
  // Editing the adding row first makes the element. With two elements this is row 3; after the
  // append the count is 4 and row 3 is the new element. If the count has not moved, nothing was
  // added and there is nothing to edit.
  if (row == DS_ReadRowsCount(table)) {
    AppendRow();
    if (row == DS_ReadRowsCount(table)) return false;
  }
  // Read again even if the row is loaded, since an append may just have changed what it holds.
  if (!DS_ReadRowData(table, row) || !Element) return false;
  CAttributeTreeElem* c = ColumnNode(column);
  if (!c || (c->flags & afNoEditor)) return false;
  // The editor takes the attribute's whole text, however long.
  const std::string text = CellText(column);
  const std::string_view list = CAttributeTreeElem::View(c->choiceList);
  // The view may lack a terminator, and CreateView takes a length with a C string, so the list is
  // copied. DS_DoneCellEditor passes the same choices when it reads the editor back.
  const std::string choices(list);
  vcore::TRect rect{};
  GetCellRect(row, column, rect);
  char err[kErrorHigh + 1] = "";
  if (!qk_desc::CreateView(rect, Compiler, Frame, nullptr, DWORD(text.size()), text.c_str(), c->token, c->choices,
                           c->exclusive, DWORD(choices.size()), choices.c_str(), (SheetOptions & soEditorOption) != 0,
                           editor, kErrorHigh, err))
    return false;
  return editor != nullptr;
}

void CMultiAttributeSheet::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor,
                                             bool discard) {
  // The owner has to forget the view before it is deleted, or it would keep a dangling pointer.
  // The caller's pointer is cleared too, which also makes a second call harmless.
  const auto destroy = [&] {
    if (!editor) return;
    if (editor->Owner) editor->Owner->Forget(editor);
    editor->Done();
    delete editor;
    editor = nullptr;
  };
  CAttributeTreeElem* c = ColumnNode(column);
  // The tests run left to right, so a discarded edit does not reload the row. Otherwise the row is
  // read afresh, and Element and the old text belong to the row being edited, not to one painted
  // meanwhile.
  if (discard || !Compiler || !c || !DS_ReadRowData(table, row) || !Element) {
    destroy();
    return;
  }
  const std::string old = CellText(column);
  // 1. The receiver hears of the value before it is applied.
  Notify(cmValueApplying);
  const std::string_view list = CAttributeTreeElem::View(c->choiceList);
  const std::string choices(list);
  std::string text;
  char err[kErrorHigh + 1] = "";
  // The text comes out of the editor view, so it must be read before destroy.
  const bool read = qk_desc::ReadDataFromView(editor, Compiler, Frame, nullptr, c->token, c->choices, c->exclusive,
                                              DWORD(choices.size()), choices.c_str(), text, kErrorHigh, err);
  destroy();
  // A text that cannot be read, or one equal to the old, ends here with the element untouched and
  // the sheet still counted as saved.
  if (!read || text == old) return;
  qk_expr::CDataElement* e = Element;
  // 2. A type change: the element's value goes, its initial value is kept
  // aside for the new type.
  const DWORD attribute = c->attribute;
  bool typeChange = false;
  DWORD oldType = 0;
  std::string initial;
  if (attribute == atType) {
    // An emptied type cell means the former type, not a missing one.
    if (text.empty()) text = old;
    if (CAttributeTreeElem* i = FindKey(Row, CreateAttributeKey2(atInitialValue, 0))) {
      typeChange = true;
      // Taken before the new type is set, since e->Type has changed by the time the two types are
      // compared.
      oldType = e->Type;
      initial.assign(CAttributeTreeElem::View(i->text));
      qk_def::DoneValue(&e->InitValue);
      // Cleared after the release so that the next setting of the initial value does not find a
      // value already released.
      std::memset(&e->InitValue, 0, sizeof e->InitValue);
      if (e->PEditData && e->PEditData->Expressions[0] && Compiler) {
        Compiler->FreeExpression(e->PEditData->Expressions[0]);
        e->PEditData->Expressions[0] = nullptr;
      }
    }
  }
  // 3. The value: a repeatable attribute item by item over its existing
  // indices, any other whole.
  bool changed = false;
  DWORD result = 0;
  if (c->flags & kRepeatableAttribute) {
    // A ";" inside a literal belongs to its item.
    const std::vector<std::string> items = qk_desc::SplitOutsideLiterals(text, kItemSeparator);
    // The row's existing indices set the count, not the items typed: with indices 0 to 2 and two
    // items, index 2 is set to an empty text, and items past the last index are not used. The
    // first refusal stops the loop.
    for (DWORD i = 0; result == 0 && FindKey(Row, CreateAttributeKey2(attribute, i)); ++i)
      result = Set(e, kEditPurpose, attribute, i, i < items.size() ? items[i] : std::string(), changed);
  } else {
    result = Set(e, kEditPurpose, attribute, 0, text, changed);
  }
  if (result == 0) {
    SetSaved(false);
    if (typeChange) {
      // A separate flag, so that the follow-up does not count as a change made by the edit itself.
      bool follow = false;
      // Compatible types carry the initial value over as text, to be read again under the new
      // type. Otherwise, or when there was none, the attribute is reset.
      if (qk_def::TypesCompatible(oldType, e->Type) && !initial.empty())
        Set(e, kFollowPurpose, atInitialValue, 0, initial, follow);
      else
        e->ResetAttributeData(kFollowPurpose, atInitialValue, 0, follow);
    }
    // Some attributes affect other cells of the row; their flag redraws it even when the element
    // reports no change.
    if (changed || (c->flags & afRefreshesRow)) UpdateRow(table, row);
    return;
  }
  // A refused type keeps the initial value it had (the value was released
  // above for the new type).
  if (typeChange && !initial.empty()) {
    bool follow = false;
    Set(e, kFollowPurpose, atInitialValue, 0, initial, follow);
  }
  Notify(cmValueRefused);
}

void Init_() {
  // The counter goes up before the modules start, so a call that comes back here during the start
  // returns at once.
  if (gInitCalls++ != 0) return;
  qk_comp::Init_();
  vcore::Init_();
  vgr::Init_();
  vdata::Init_();
  view::Init_();
  vcont::Init_();
  qk_desc::Init_();
  qk_err::Init_();
  vdlg::Init_();
  qk_vinst::Init_();
  dv_leaf::Init_();
  qk_ild_::Init_();
  qk_attr::Init_();
  qk_bmp::Init_();
  qk_keyw::Init_();
  qk_tool::Init_();
  vstock::Init_();
}

}  // namespace qk_ild
