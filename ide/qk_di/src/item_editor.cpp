// The single data section and data element editor: the attributes sheet's
// data source over one section or element, the editor around it with the
// section menu and tool box, and the makers of its two instances.
#include "qk_di/item_editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_di/completeness.h"
#include "qk_di/editor_makers.h"
#include "qk_di/elements_editor.h"
#include "qk_di/icons.h"
#include "qk_di/kinds.h"
#include "qk_di/settings.h"
#include "qk_di/settings_texts.h"
#include "qk_di/texts.h"
#include "qk_di/tree_viewer.h"
#include "qk_di/values.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "rtbase/str.h"
#include "views/vmenu.h"
#include "views/vscreen.h"

namespace qk_di_ {

// Edits the attributes of one data section or one data element in a sheet of names, values and
// descriptions. The compiler comes first, through InitData and Bind; ShowSection or ShowElement
// then passes the item to ShowItem, which picks the attributes that apply and rebuilds the rows.
// The sheet reads and writes through its cells object, which holds the item, the possible
// attributes and the error cell. A stored value marks the page unsaved and, where a name or icon
// depends on it, is reported to the receiver. The mode set in Init chooses between section and
// element.
QK_RECORD(_DataSectionMenu, "Datová sekce");
QK_RECORD(_DescriptionColumn, "Popis");

} // namespace qk_di_

namespace qk_dide {

namespace {

// Element kind bits the purpose word follows.
constexpr DWORD kItemVariableBit = 1u << 9;
// These bits have to agree with the creation bits in the kind table: 1 << 10 is 0x400, which a new
// channel gets, and 1 << 8 is 0x100, which a new constant gets.
constexpr DWORD kItemChannelBit = 1u << 10;
// Plays no part in the purpose word; DS_DoneCellEditor tests it to decide whether a new initial
// value changes the icon.
constexpr DWORD kItemConstantBit = 1u << 8;
constexpr DWORD kItemScalarBit = 1u << 15;
constexpr DWORD kItemArrayBit = 1u << 16;
// Compared with an element's Type, not with its Kind. It moves a scalar from the scalars' purpose
// to the buffers' purpose.
constexpr DWORD kItemBufferType = 12;
constexpr DWORD kSectionToolGap = 8;
constexpr DWORD kSectionToolGroup = 2;
constexpr DWORD kItemEditorGroup = qk_dicom::kDataPageSaved;
constexpr DWORD kSectionEditorContext = qk_dicom::tikSection;
constexpr DWORD kElementEditorContext = qk_dicom::tikElement;

// high is the last index of the target buffer, while the length of the source is passed as a plain
// count, so an empty text needs no special case.
void AssignText(DWORD high, char* to, const std::string& text) {
  rtbase::StrAssign(high, to, DWORD(text.size()), text.c_str());
}

} // namespace

// --- Sheet
// -------------------------------------------------------------------------------------------

DWORD CDataAttributesSheet::ElementPurpose(qk_expr::CDataElement* element) {
  // Works out which attributes suit the element. Only variables and channels get the additions:
  // Kind 0x8200 (bits 9 and 15) with Type 12 yields kElementPurpose with kPurposeBuffers, and the
  // same Kind with another Type yields kPurposeScalars instead. A null element or a constant keeps
  // kElementPurpose alone.
  DWORD purpose = kElementPurpose;
  if (element != nullptr && (element->Kind & (kItemVariableBit | kItemChannelBit)) != 0) {
    const bool scalar = (element->Kind & kItemScalarBit) != 0;
    if (scalar && element->Type != kItemBufferType) purpose |= kPurposeScalars;
    if (scalar && element->Type == kItemBufferType) purpose |= kPurposeBuffers;
    if ((element->Kind & kItemArrayBit) != 0) purpose |= kPurposeArrays;
  }
  return purpose;
}

// Builds the table again and puts the selection on the value cell of row 1. The DS_ methods answer
// from cells, so a caller has to finish changing cells before it comes here, as Bind and ShowItem
// do.
void CDataAttributesSheet::Rebuild() {
  // The base keeps the handle of the table it showed across SetData.
  currentHandle = dv_leaf::kNoHandle;
  SetData();
  ShowTable(kItemTable);
  SelCellNumber(1, kValueColumn);
}

// Ties the sheet to a compiler and forgets what belonged to the previous one: the item, the error
// cell and the possible attributes. A null compiler leaves the sheet as it was. The attributes
// come back with the next ShowItem.
void CDataAttributesSheet::Bind(qk_comp::CCompiler* compiler) {
  if (compiler == nullptr) return;
  Clear();
  cells.engine = compiler;
  cells.SetItem(nullptr, nullptr);
  cells.error.row = cells.error.column = 0;
  cells.error.text.clear();
  cells.possible.DisposeTree();
  SetFont(vcore::IGCArray[kSheetFontContext].Font, cells.settings->colorDefault, true);
  Rebuild();
}

// Switches the sheet to another item. The order matters: the mode flags and the purpose come first
// because the list of possible attributes is made from the purpose, then the item supplies the
// values, and the table is rebuilt last from both.
void CDataAttributesSheet::ShowItem(DWORD kind, qk_expr::CDataElementSection* section,
                                    qk_expr::CDataElement* element, bool expert, bool network) {
  // The mode decides which of the two pointers must be there; the other is ignored. Without the
  // needed one the previous item stays on show.
  if (cells.SectionMode() ? section == nullptr : element == nullptr) return;
  cells.dataElementKind = kind;
  // Both flags are cleared before they are set, otherwise an expert or network view would stay on
  // for the next item shown without it.
  cells.state &= ~DWORD(ssExpert | ssNetwork);
  if (expert) cells.state |= ssExpert;
  if (network) cells.state |= ssNetwork;
  // A section has one fixed purpose, an element's depends on its kind and type. OptionPurpose is
  // added to both.
  const DWORD purpose =
      (cells.SectionMode() ? kSectionPurpose : ElementPurpose(element)) | cells.OptionPurpose();
  cells.valuePurpose = purpose;
  cells.DescribePossible(purpose);
  // The values, and the inspector hears whether the item is complete.
  if (cells.SectionMode()) {
    cells.SetItem(section, nullptr);
    IsSectionComplete(section, cells.receiver);
  } else {
    cells.SetItem(nullptr, element);
    IsElementComplete(element, cells.receiver);
  }
  Rebuild();
  UpdateTable(kItemTable);
}

// The environment hears only of the change to unsaved. Going back to saved is recorded in the
// sheet alone, so whoever saves the page has to tell the environment itself.
void CDataAttributesSheet::SetSaved(bool saved) {
  if (!saved && ide != nullptr) ide->SetSaved(kItemEditorGroup, false);
  dv_leaf::CSheetDataView::SetSaved(saved);
}

bool CDataAttributesSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask,
                                           DWORD& handle, DWORD& parentId, char* name,
                                           vgr::TIcon& icon, vgr::TIcon& secondIcon,
                                           vgr::HFONT& font, DWORD& textColour, DWORD& reserved,
                                           DWORD& tableFlags, DWORD& rowMode,
                                           std::int32_t& rowDepth) {
  // The base fills every output first, and the lines below replace just the handle and the
  // options. The sheet has a single table, hence false for every other index.
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon,
                                           secondIcon, font, textColour, reserved, tableFlags,
                                           rowMode, rowDepth);
  if (index != kItemTableIndex) return false;
  handle = kItemTable;
  tableFlags = kItemTableOptions;
  return true;
}

bool CDataAttributesSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title,
                                            DWORD& widthMode, DWORD& contentFlags,
                                            std::int32_t& width, std::int32_t& userWidth,
                                            DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars,
                                            vcom::TPoint& iconSize, vgr::HFONT& font,
                                            DWORD& colour) {
  // The range test comes before the base call, so a column that does not exist leaves the caller's
  // variables untouched.
  if (table != kItemTable || index < kNameColumn || index > kDescriptionColumn) return false;
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags,
                                            width, userWidth, textJustify, iconJustify, maxChars,
                                            iconSize, font, colour);
  // Each case overrides only what differs from the base's answer. The value column, for instance,
  // keeps the base's width mode, and the description column keeps its character limit as well.
  switch (index) {
  case kNameColumn:
    // The title may be null when the caller wants the measures alone.
    if (title != nullptr) AssignText(high, title, qk_di_::_Parameter);
    widthMode = kNameColumnMode;
    contentFlags = kNameColumnFlags;
    maxChars = kNameColumnChars;
    break;
  case kValueColumn:
    if (title != nullptr) AssignText(high, title, qk_di_::_Value);
    contentFlags = kValueColumnFlags;
    maxChars = kValueColumnChars;
    break;
  default:
    if (title != nullptr) AssignText(high, title, qk_di_::_DescriptionColumn);
    contentFlags = kDescriptionColumnFlags;
    break;
  }
  return true;
}

DWORD CDataAttributesSheet::DS_ReadRowsCount(DWORD table) {
  // Without a compiler the sheet shows no rows, whatever the list of possible attributes holds.
  if (table != kItemTable || cells.engine == nullptr) return 0;
  return cells.possible.count;
}

bool CDataAttributesSheet::DS_ReadRowData(DWORD table, DWORD row) {
  // A row exists when its number leads to a possible attribute; whether the item has a value for
  // it makes no difference here.
  return table == kItemTable && cells.PossibleAt(row) != nullptr;
}

bool CDataAttributesSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high,
                                             char* text, DWORD& textColour) {
  // The colour is set before the first return, so a refused read still leaves a defined one
  // behind.
  textColour = dv_leaf::kDefaultColour;
  if (table != kItemTable || text == nullptr) return false;
  CAttributeTreeElem* attribute = cells.PossibleAt(row);
  if (attribute == nullptr) return false;
  switch (column) {
  case kNameColumn:
    AssignText(high, text, CAttributeCells::Title(attribute));
    return true;
  case kValueColumn: {
    // The name and description columns need no value record; this one
    // shows nothing without one.
    std::string value;
    vgr::TColor colour = dv_leaf::kDefaultColour;
    // CellText may fail for an attribute without a value record. The cell is then empty and keeps
    // the default colour, yet the read counts as successful because the row itself exists.
    if (!cells.CellText(row, value, colour))
      value.clear();
    else
      textColour = colour;
    AssignText(high, text, value);
    return true;
  }
  case kDescriptionColumn:
    AssignText(high, text, std::string(CAttributeTreeElem::View(attribute->hint)));
    return true;
  default:
    return false;
  }
}

// Adds the mark of an attribute that does not apply. Cells of the other columns, and rows that
// Find cannot resolve, get nothing extra.
void CDataAttributesSheet::DS_PaintDataCell(DWORD table, DWORD row, DWORD column,
                                            const vcore::TRect& rect, bool) {
  if (table != kItemTable || column != kValueColumn) return;
  CAttributeTreeElem *attribute = nullptr, *value = nullptr;
  if (!cells.Find(row, attribute, value)) return;
  // The item's own value record takes precedence over the general attribute, since the flag may
  // differ between the two.
  const CAttributeTreeElem* described = value != nullptr ? value : attribute;
  if ((described->flags & afNotApplicable) != 0) cells.PaintMark(rect);
}

bool CDataAttributesSheet::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column,
                                               view::CView*& editor) {
  // Cleared up front, so a cell that cannot be edited hands back null together with false.
  editor = nullptr;
  if (table != kItemTable || column != kValueColumn || cells.engine == nullptr) return false;
  editor = cells.OpenEditor(vcore::TRect{}, row, column, row);
  return editor != nullptr;
}

// Sends a notification straight to the receiver. The pointer travels as an integer, so the
// receiver has to know from the code and the mode what it is: the section in section mode,
// otherwise the element.
void CDataAttributesSheet::Tell(std::uint32_t code, const void* p1) {
  if (cells.receiver == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = qk_dicom::kNotificationKind;
  ev.Code = code;
  ev.Target = cells.receiver;
  qk_dicom::SetNotificationParameters(ev, reinterpret_cast<std::uintptr_t>(p1), 0);
  cells.receiver->ReceiveEvent(&ev);
}

// Ends the editing of a cell. An editor of a foreign cell is ended and deleted here; one of the
// value column goes to WriteBack, whose result says whether the attribute was reached, whether its
// value was stored and whether other rows changed with it.
void CDataAttributesSheet::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column,
                                             view::CView*& editor, bool discard) {
  if (editor == nullptr) return;
  if (table != kItemTable || column != kValueColumn) {
    editor->Done();
    delete editor;
    editor = nullptr;
    return;
  }
  // The editor is handed over by reference here and is not touched again below; the rest works
  // from the result alone.
  const CAttributeCells::TWriteBack w = cells.WriteBack(row, column, row, editor, discard);
  if (!w.reached || !w.stored) {
    // A refused value keeps its cell in error: the editor opens again there.
    if (w.reached) KeepCellInError();
    UpdateCell(kItemTable, row, column);
    return;
  }
  // Reached only after a value was really stored, so a discarded or refused edit does not mark the
  // page unsaved.
  SetSaved(false);
  // The inspector's tree follows names, and the icons of types and of a
  // constant's value.
  if (cells.SectionMode()) {
    // In section mode only the name concerns the tree; the other section attributes are stored
    // without a notification.
    if (w.attribute == atSectionName) Tell(ntRenamed, cells.section);
  } else if (w.attribute == atElementName) {
    Tell(ntRenamed, cells.element);
  } else if (w.attribute == atType ||
             (w.attribute == atInitialValue && (cells.element->Kind & kItemConstantBit) != 0)) {
    // A new type is reported for every element, a new initial value just for a constant. The
    // initial value of a variable passes silently.
    Tell(ntIconChanged, cells.element);
  }
  // Repainting one cell is enough unless the stored value altered other attributes, whose rows
  // would then show old text.
  if (w.othersChanged)
    UpdateTable(kItemTable);
  else
    UpdateCell(kItemTable, row, column);
}

// --- Tool box
// ----------------------------------------------------------------------------------------

bool CDataSectionQuery::GetView(DWORD group, DWORD id, DWORD key, DWORD index,
                                qke_di::TAnswer& answer) {
  // The section and element editors register under the same group, so the context in key is what
  // tells this query's editor apart.
  if (group != kSectionToolGroup || id != kItemEditorGroup || key != context) return false;
  // The index walks through the tool box: a gap at 0, three buttons at 1 to 3, and false from 4
  // on, which marks the end.
  switch (index) {
  case 0:
    answer = {qke_di::akGap, kSectionToolGap, nullptr, nullptr, nullptr};
    return true;
  case 1:
    answer = {qke_di::akButton, cmInsertSection, qk_di_::PiconInsertSection,
              qk_di_::GiconInsertSection, qk_di_::_MenuInsert};
    return true;
  case 2:
    answer = {qke_di::akButton, cmDeleteSection, qk_di_::PiconDeleteSection,
              qk_di_::GiconDeleteSection, qk_di_::_MenuDelete};
    return true;
  case 3:
    answer = {qke_di::akButton, cmRenameSection, qk_di_::PiconRenameSection,
              qk_di_::GiconRenameSection, qk_di_::_MenuRename};
    return true;
  default:
    return false;
  }
}

// --- Editor
// ------------------------------------------------------------------------------------------

CDataItemEditor::~CDataItemEditor() {
  // A menu bar the environment never took is the editor's.
  if (menu != nullptr && diIDE == nullptr) {
    menu->Done();
    delete menu;
  }
}

// Puts the editor together: a header strip on top, the sheet in its container below, and for a
// section also the menu and the tool box. The cells get their receiver, settings and mode before
// the sheet is initialised, and the registration comes last, when the menu is complete.
void CDataItemEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                           view::CEventHandler* handler,
                           qk_dicom::CInspectorSettings* inspectorSettings, DWORD treeItemKind,
                           bool section) {
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  sectionEditor = section;
  itemKind = treeItemKind;
  editorContext = section ? kSectionEditorContext : kElementEditorContext;
  header.Init({0, 0, rect.w, qk_dicom::kCommentViewHeight}, 0, "", 0, "", nullptr);
  Register(&header);
  sheet.owner = this;
  sheet.ide = ide;
  sheet.cells.receiver = handler;
  // The error record has a receiver of its own, apart from that of the cells, so both have to be
  // set.
  sheet.cells.error.receiver = handler;
  sheet.cells.settings = inspectorSettings;
  // Set once for the editor's whole life. ShowItem relies on it to choose between its two
  // pointers.
  if (section) sheet.cells.state |= ssSectionMode;
  // A window lower than the header gives the sheet height 0 instead of a negative one; NewRect
  // keeps to the same rule.
  const vcore::TRect below{0, qk_dicom::kCommentViewHeight, rect.w,
                           std::max(0, rect.h - qk_dicom::kCommentViewHeight)};
  sheet.Init(below, kItemSheetOptions, 0, "");
  sheet.SetFont(vcore::IGCArray[kSheetFontContext].Font, inspectorSettings->colorDefault, true);
  container.Init(below, &sheet);
  Register(&container);
  query.context = editorContext;
  if (section) {
    menu = new view::CMenuBar;
    auto* items = new view::CPopUpMenu;
    items->AddItem(qk_di_::_MenuInsert, nullptr, 0, qk_di_::PiconInsertSection,
                   qk_di_::GiconInsertSection, cmInsertSection);
    items->AddItem(qk_di_::_MenuDelete, nullptr, 0, qk_di_::PiconDeleteSection,
                   qk_di_::GiconDeleteSection, cmDeleteSection);
    items->AddItem(qk_di_::_MenuRename, nullptr, 0, qk_di_::PiconRenameSection,
                   qk_di_::GiconRenameSection, cmRenameSection);
    items->InitItems();
    menu->AddMenu(qk_di_::_DataSectionMenu, 0, nullptr, nullptr, items);
    menu->InitItems();
  }
  if (ide != nullptr)
    ide->RegisterEditor(kItemEditorGroup, editorContext, menu, section ? &query : nullptr, nullptr);
}

void CDataItemEditor::Done() {
  // An open cell editor goes away first, while the sheet it lies on is still whole.
  sheet.HideCellEditor(true);
  CAbstractDataEditor::Done();
}

void CDataItemEditor::NewRect(const vcore::TRect& rect) {
  CAbstractDataEditor::NewRect(rect);
  header.NewRect({0, 0, rect.w, qk_dicom::kCommentViewHeight});
  container.NewRect({0, qk_dicom::kCommentViewHeight, rect.w,
                     std::max(0, rect.h - qk_dicom::kCommentViewHeight)});
}

// Passes the three section commands on to the inspector, since inserting, deleting or renaming a
// section is not done on this sheet. In an element editor, or without a handler, they take the
// base's way like every other event.
void CDataItemEditor::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && sectionEditor && eventHandler != nullptr &&
      (event->Kind & (vcore::evCommand | qk_dicom::kNotificationKind)) != 0 &&
      (event->Code == cmInsertSection || event->Code == cmDeleteSection ||
       event->Code == cmRenameSection)) {
    // The section commands are the inspector's.
    vcore::TEvent copy = *event;
    // The copy is taken before StopEvent, so the inspector receives the command intact and
    // addressed to itself while the original goes no further.
    copy.Target = eventHandler;
    StopEvent(event);
    eventHandler->ReceiveEvent(&copy);
    return;
  }
  CAbstractDataEditor::ReceiveEvent(event);
}

void CDataItemEditor::InitData(qk_comp::CCompiler* newCompiler) {
  CAbstractDataEditor::InitData(newCompiler);
  // The base has to know the compiler first; Bind then empties the sheet for it.
  sheet.Bind(newCompiler);
}

bool CDataItemEditor::DataModified() {
  return !sheet.DataSaved();
}
void CDataItemEditor::SetModified(bool modified) {
  sheet.SetSaved(!modified);
}

// Reads or writes the sheet's layout under a registry path made from the mode and the element
// kind. Sections and the individual kinds can so keep separate column layouts; the kind used is
// the one ShowItem stored last.
void CDataItemEditor::SaveLayout(bool write) {
  const std::string name = CAttributeCells::SettingsName(true, sheet.cells.SectionMode(),
                                                         sheet.cells.dataElementKind, 0);
  const qk_dicom::TStr259_ path = qk_dicom::GetRegistryPath(DWORD(name.size()), name.c_str());
  const DWORD high = DWORD(std::strlen(path.Text));
  if (write)
    sheet.RegistryWriteSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER, false);
  else
    sheet.RegistryReadSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER);
}

void CDataItemEditor::Activate(DWORD treeItemKind) {
  CAbstractDataEditor::Activate(treeItemKind);
  SaveLayout(false);
}

// The order is fixed: closing the cell editor may still write into the item, the layout is saved
// next, and only then is the item let go, so the sheet holds no pointer to it while inactive. The
// result is true whatever the base answers.
bool CDataItemEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  sheet.CloseCellEditor(false);
  SaveLayout(true);
  sheet.cells.SetItem(nullptr, nullptr);
  CAbstractDataEditor::Deactivate(high, message, keepModified);
  return true;
}

// The argument is not used. The position comes from the sheet's own error record, and without a
// recorded error the selection stays where it is.
void CDataItemEditor::GoToError(qk_dicom::CErrorItem*) {
  if (sheet.cells.error.HasError())
    sheet.SelCellNumber(sheet.cells.error.row, sheet.cells.error.column);
}

// Belongs to an editor made with section true. In an element editor ShowItem would find a null
// element and return, leaving a new header above the old rows.
void CDataItemEditor::ShowSection(DWORD kind, qk_expr::CDataElementSection* section, bool expert,
                                  bool network) {
  SetKindHeader(header, kind);
  sheet.ShowItem(kind, section, nullptr, expert, network);
}

void CDataItemEditor::ShowElement(DWORD kind, qk_expr::CDataElement* element, bool expert,
                                  bool network) {
  SetKindHeader(header, kind);
  sheet.ShowItem(kind, nullptr, element, expert, network);
}

// --- Makers
// ------------------------------------------------------------------------------------------

namespace {

// The caller receives a complete, registered editor and owns it. The flag becomes the section
// mode, the context the tree item kind.
qk_dicom::CAbstractDataEditor* MakeItemEditor(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                              view::CEventHandler* handler,
                                              qk_dicom::CInspectorSettings* settings, DWORD context,
                                              bool flag) {
  auto* e = new CDataItemEditor;
  e->Init(rect, ide, handler, settings, context, flag);
  return e;
}

void ShowItemEditor(qk_dicom::CAbstractDataEditor* editor, const qk_di::TEditorShow& show) {
  // The cast also covers a null editor or one of another class: both end in the return below. The
  // mode fixed in Init then picks the section or the element out of the shown item.
  auto* e = dynamic_cast<CDataItemEditor*>(editor);
  if (e == nullptr || show.item == nullptr) return;
  if (e->sectionEditor)
    e->ShowSection(show.item->dataElementKind, show.item->section, show.expertAttributes,
                   show.networkAttributes);
  else
    e->ShowElement(show.item->dataElementKind, show.item->element, show.expertAttributes,
                   show.networkAttributes);
}

// The makers are known as soon as the library is loaded.
struct TItemRegistration {
  TItemRegistration() { RegisterItemEditors(); }
} const g_itemRegistration;

} // namespace

// One pair of functions serves both tree item kinds; the difference comes in through the maker's
// flag.
void RegisterItemEditors() {
  qk_di::RegisterDataEditor(qk_dicom::tikSection, {&MakeItemEditor, &ShowItemEditor});
  qk_di::RegisterDataEditor(qk_dicom::tikElement, {&MakeItemEditor, &ShowItemEditor});
}

} // namespace qk_dide
