// The edit pane bases and the source marks (qk_sdi/edit_panes.h,
// qk_sdi/source_marks.h).
#include "qk_sdi/edit_panes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk_desc/enumerators.h"
#include "qk_expr/engine.h"
#include "qk_expr/source_buffer.h"
#include "qk_expr/tree.h"
#include "qk_sdi/source_marks.h"
#include "qk_sdiv/vi_editor.h"
#include "rtbase/str.h"
#include "views/vmenu.h"
#include "views/vscreen.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace qk_sdi {

namespace {

constexpr char kMustOverride[] = "FALSE";
constexpr char kNeedsEnumerator[] = "PEnumerator != 0";

void Empty(DWORD high, char* text) {
  (void)high;
  if (text) text[0] = '\0';
}

}  // namespace

// --- CSourceMarks -------------------------------------------------------------------------------

void CSourceMarks::ClearMarks() {
  // ResetErrors clears the cells' marks before it comes here, because Mark.Error in a cell can
  // point at an element that the loop below deletes.
  for (CMark& m : Marks) m.Clear();
  CopiedStart = 0;
  // The head moves on before the delete, so next is read from a live element and Errors.first is
  // null when the loop ends. The list owns its elements, so a pointer to one of them does not
  // outlive this call.
  while (Errors.first) {
    auto* e = static_cast<CErrorListElem*>(Errors.first);
    Errors.first = e->next;
    delete e;
  }
  Errors.last = Errors.current = nullptr;
  Errors.count = 0;
}

// --- CEditPane ----------------------------------------------------------------------------------

void CEditPane::CreateClone(CEditPane*& pane) {
  // A derived pane has to supply its own clone. The null written after the assertion gives the
  // caller a defined result if the assertion returns.
  qk_expr::AssertionFailed(kMustOverride);
  pane = nullptr;
}

BOOLEAN CEditPane::Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) {
  (void)instrument;
  Empty(high, message);
  return true;
}

BOOLEAN CEditPane::Deactivate(DWORD high, char* message) {
  Empty(high, message);
  return true;
}

void CEditPane::PrepareWriteSelf(DWORD indentation, qk_expr::CExpressionEngine* engine,
                                 qk_desc::CPropertiesEnumerator* enumerator, qk_sdiv::CVIEditor* editor) {
  // These four values are the targets of the Write methods below, so this call has to come before
  // WriteSelf. The pointers are only stored, and they must stay valid for as long as the pane
  // writes.
  Indentation = indentation;
  PEngine = engine;
  PEnumerator = enumerator;
  PEditor = editor;
}

qk_desc::CPropertiesEnumerator& CEditPane::Enumerator() {
  // One shared object stands in for a lacking enumerator, so callers can use the reference without
  // a test even after the assertion has been reported.
  static qk_desc::CPropertiesEnumerator none;  // takes nothing: the base does nothing
  if (PEnumerator) return *PEnumerator;
  qk_expr::AssertionFailed(kNeedsEnumerator);
  return none;
}

// An editor takes precedence over the enumerator. For the editor the indentation becomes part of
// the line: Indentation 4 with "abc" gives a line of 7 characters, and the whole is cut to
// kPaneLineHigh + 1. An empty text gives an empty line without blanks. With neither target the
// line is dropped and no assertion is raised, unlike in WriteString.
void CEditPane::WriteLine(DWORD high, const char* text) {
  const DWORD length = text ? rtbase::StrLength(high, text) : 0;
  if (PEditor) {
    if (length == 0) {
      PEditor->AddLine(0, "");
      return;
    }
    std::string line;
    if (Indentation > 0) line.assign(Indentation, ' ');
    line.append(text, length);
    if (line.size() > kPaneLineHigh + 1) line.resize(kPaneLineHigh + 1);
    PEditor->AddLine(DWORD(line.size()), line.c_str());
    return;
  }
  if (!PEnumerator) return;
  // An enumerator that is not meant for human readers gets an empty line before the text; a
  // readable one gets the text alone.
  if (!PEnumerator->HumanReadable()) PEnumerator->AddLine(0, "");
  PEnumerator->AddLine(high, text ? text : "");
}

void CEditPane::WriteIndentation() {
  if (PEditor) {
    if (Indentation == 0) return;
    const std::string blanks(std::min(Indentation, kPaneIndentationHigh), ' ');
    WriteString(DWORD(blanks.size()), blanks.c_str());
    return;
  }
  Enumerator().AddIndentation();
}

void CEditPane::WriteString(DWORD high, const char* text) { Enumerator().AddString(high, text); }
void CEditPane::WriteDString(const vdstr::TDStringA* text) { Enumerator().AddDString(text); }
void CEditPane::WriteText(const char* text, DWORD length) { Enumerator().AddText(text, length); }
void CEditPane::WriteEOL() { Enumerator().AddEOL(); }
void CEditPane::WriteLineDString(const vdstr::TDStringA* text) { Enumerator().AddLineDString(text); }

// The result is 0 both at the very start of the source and when there is no engine or no source
// text, so a caller cannot tell these cases apart.
DWORD CEditPane::GetCurrentStoreOffset() {
  return PEngine && PEngine->PSourceText ? PEngine->PSourceText->GetCurrentStoreOffset() : 0;
}

// --- CCellPopUpBox ------------------------------------------------------------------------------

void CCellPopUpBox::Init(CCellEditPane* owner, const vcore::TRect& rect, std::uint32_t titleHigh, const char* title,
                         bool withScrollBars) {
  // The owner is set before the base is initialised, so the forwarding overrides below already
  // reach the pane if the base calls them during Init.
  Owner = owner;
  qk_sdiv::CPropertyPopUpBox::Init(rect, titleHigh, title, withScrollBars);
}

void CCellPopUpBox::CreatePopUpViews() {
  if (Owner) Owner->CreatePopUpViews();
}

void CCellPopUpBox::GetPropertyString(vdstr::TDStringA*& value) {
  // Without an owner the value is left as the caller passed it; it is not emptied.
  if (Owner) Owner->GetPropertyString(value);
}

void CCellPopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  if (Owner) Owner->SetPropertyString(value);
}

// --- CCellEditPane ------------------------------------------------------------------------------

CCellEditPane::~CCellEditPane() { delete PopUpBox; }

void CCellEditPane::Init(const vcore::TRect& rect, DWORD high, const char* text, bool flag) {
  view::CView::Init(rect);
  // Only a pane with poPopUpBox gets a box. PopUpBox stays null for the others, which is why the
  // methods below test it first. The box lies in the pane's own coordinates, so it starts at 0, 0
  // with the pane's width and height, and NewRect keeps it so.
  if (!(Options & poPopUpBox)) return;
  PopUpBox = new CCellPopUpBox;
  PopUpBox->Init(this, vcore::TRect{0, 0, rect.w, rect.h}, high, text, flag);
  Register(PopUpBox);
}

void CCellEditPane::Done() {
  // The box is ended and taken off the pane's children before the base ends, but it is deleted
  // only in the destructor. PopUpBox is therefore still set after Done.
  if (PopUpBox) {
    PopUpBox->Done();
    Forget(PopUpBox);
  }
  CEditPane::Done();
}

BOOLEAN CCellEditPane::Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) {
  if (PopUpBox) {
    // The high values count characters without the terminator, so buffers are declared one larger.
    // The box is filled before the base runs, so it shows the cell's present text once the pane is
    // active.
    char cell[kCellStringHigh + 1] = "";
    GetCellString(kCellStringHigh, cell);
    PopUpBox->SetTextString(cell);
  }
  return CEditPane::Activate(instrument, high, message);
}

void CCellEditPane::WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) {
  (void)enumerator;
  // The enumerator passed in is not used: WriteString goes to the one that PrepareWriteSelf
  // stored. Derived panes only have to supply GetSourceText.
  char text[kSourceTextHigh + 1] = "";
  GetSourceText(kSourceTextHigh, text);
  WriteString(kSourceTextHigh, text);
}

void CCellEditPane::SetHeight(int height) {
  if (PopUpBox) PopUpBox->NewRect(vcore::TRect{PopUpBox->Rect.x, PopUpBox->Rect.y, PopUpBox->Rect.w, height});
}

void CCellEditPane::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  if (PopUpBox) PopUpBox->NewRect(vcore::TRect{0, 0, rect.w, rect.h});
}

void CCellEditPane::GetSourceText(DWORD high, char* text) { Empty(high, text); }

void CCellEditPane::SetMinPopUpPaneSize(int width, int height) {
  if (PopUpBox && PopUpBox->Pane) PopUpBox->Pane->SetMinSize(width, height);
}

void CCellEditPane::SetMinPopUpPaneOpenWidth(int width) {
  if (PopUpBox) PopUpBox->MinPopUpWidth = width;
}

void CCellEditPane::AddView(DWORD high, const char* title, DWORD height, view::CView* view) {
  if (PopUpBox) PopUpBox->AddView(high, title, height, view);
}

void CCellEditPane::GetEditBoxString(DWORD high, char* text) {
  // The text is emptied first, so a pane without a box gives an empty string. GetEditBoxDString
  // differs: without a box it leaves its argument as it was.
  Empty(high, text);
  if (!PopUpBox || !text) return;
  const std::string value = PopUpBox->GetTextString();
  rtbase::StrAssign(high, text, DWORD(value.size()), value.c_str());
}

void CCellEditPane::SetEditBoxString(DWORD high, const char* text) {
  if (!PopUpBox) return;
  const std::string value(text ? text : "", text ? rtbase::StrLength(high, text) : 0);
  PopUpBox->SetTextString(value.c_str());
}

void CCellEditPane::GetEditBoxDString(vdstr::TDStringA*& text) {
  if (!PopUpBox) return;
  const std::string value = PopUpBox->GetTextString();
  utilkit::DStrAssignChars(text, value.c_str(), DWORD(value.size()));
}

void CCellEditPane::SetEditBoxDString(const vdstr::TDStringA* text) {
  if (!PopUpBox) return;
  const std::string value = text ? std::string(text->Chars(), text->length) : std::string();
  PopUpBox->SetTextString(value.c_str());
}

// --- CSheetEditPane -----------------------------------------------------------------------------

void CSheetEditPane::InitHandles(DWORD root, DWORD owner) {
  // The counting starts again here, so handles given out before this call can come a second time.
  // It belongs at the start of a new description of the sheet.
  HandleCounter = 0;
  RootTable = root;
  OwnerTable = owner;
}

// The counter is raised before it is added, so the root's own handle is not given out: with
// RootTable 100 the first calls return 101 and 102.
DWORD CSheetEditPane::CreateNewTableHandle() { return RootTable + ++HandleCounter; }

void CSheetEditPane::EnableCommand(DWORD id) { EnableWindowCommand(InspectorWindow, id, true); }
void CSheetEditPane::DisableCommand(DWORD id) { EnableWindowCommand(InspectorWindow, id, false); }

void CSheetEditPane::GetSourceText(DWORD high, char* text) { Empty(high, text); }

void CSheetEditPane::GetErrorCell(DWORD position, DWORD& table, DWORD& row, DWORD& column) {
  (void)position;
  // The base knows no cells, so it answers kNoTableHandle for the table, the row and the column
  // alike.
  table = row = column = kNoTableHandle;
}

void CSheetEditPane::DescribeSheet(view::CView* sheet) {
  (void)sheet;
  qk_expr::AssertionFailed(kMustOverride);
}

BOOLEAN CSheetEditPane::DS_GetColumnUserMenu(DWORD table, DWORD column, DWORD textHigh, char* text, DWORD& commandId,
                                             vgr::TIcon& icon, vgr::TIcon& icon2, view::CPopUpMenu*& menu,
                                             view::CEventHandler*& handler) {
  (void)table, (void)column;
  // The three DS_ methods of the base return false, yet they give their output arguments defined
  // values, so a caller that ignores the result reads no leftovers.
  Empty(textHigh, text);
  commandId = kNoTableHandle;
  icon = icon2 = nullptr;
  menu = nullptr;
  handler = nullptr;
  return false;
}

BOOLEAN CSheetEditPane::DS_ReadTitleRow(DWORD table, DWORD row, vgr::TIcon& icon, DWORD textHigh, char* text,
                                        vgr::HFONT& font, vgr::TColor& textColor, vgr::TColor& paperColor,
                                        vgr::TColor& frameColor) {
  (void)table, (void)row;
  icon = nullptr;
  Empty(textHigh, text);
  font = GetPGContext(kTitleRowContext)->Font;
  textColor = vcore::WindowsColor[kTitleRowTextColor];
  paperColor = vcore::WindowsColor[kTitleRowBackColor];
  frameColor = vcore::WindowsColor[kTitleRowFrameColor];
  return false;
}

BOOLEAN CSheetEditPane::DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text,
                                        vgr::TIcon& icon, vgr::HFONT& font, vgr::TColor& textColor,
                                        vgr::TColor& paperColor) {
  (void)table, (void)row, (void)column;
  Empty(textHigh, text);
  icon = nullptr;
  font = nullptr;
  textColor = paperColor = kDefaultCellColor;
  return false;
}

// --- CTabEditPane -------------------------------------------------------------------------------

void CTabEditPane::GetTabInfo(DWORD high, char* title, vgr::TIcon& icon) {
  Empty(high, title);
  icon = nullptr;
}

// --- Helpers ------------------------------------------------------------------------------------

void EnableWindowCommand(vwin::CWindow* window, DWORD id, bool enable) {
  if (!window) return;
  // The casts also yield null for a null bar, so a window with only a menu or only a tool box is
  // served as far as it goes.
  if (auto* menu = dynamic_cast<view::CAbstractMenu*>(window->MenuBar)) enable ? menu->Enable(id) : menu->Disable(id);
  if (auto* box = dynamic_cast<vtool::CToolBox*>(window->ToolBox)) enable ? box->Enable(id) : box->Disable(id);
}

}  // namespace qk_sdi
