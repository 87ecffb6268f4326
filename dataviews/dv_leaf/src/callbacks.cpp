// The base answers of the data-source callbacks: an empty sheet with no
// tables, no tree nodes and no columns, rows that read, and no editing.
#include <cstring>

#include "dv_leaf/sheet.h"
#include "views/vscreen.h"
#include "views/vview.h"

namespace dv_leaf {

namespace {

// The stock context whose font paints title rows, and the Windows colours
// of their text and their two papers.
constexpr std::uint32_t kTitleRowContext = 6;

// Leaves a valid zero-length string: only the first character is written, whatever the capacity,
// so a buffer that is passed must hold at least one. A null buffer is skipped.
void Empty(DWORD high, char* text) {
  (void)high;
  if (text != nullptr) text[0] = '\0';
}

}  // namespace

void CSheetDataView::DS_Notify(DWORD, DWORD, DWORD, DWORD) {}

// True for any node handle, in keeping with DS_GetNodeTreeItemAttr, which knows no node.
bool CSheetDataView::DS_TerminalTreeItem(DWORD) { return true; }

// The outputs are filled although the answer is false, so a caller that reads them anyway finds no
// handle, an empty name and default colours instead of leftovers.
bool CSheetDataView::DS_GetNodeTreeItemAttr(DWORD, DWORD& id, DWORD& parentId, char* name, vgr::TIcon& icon,
                                            vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                                            DWORD& reserved) {
  id = parentId = kNoHandle;
  Empty(kNameHigh, name);
  icon = secondIcon = nullptr;
  font = nullptr;
  textColour = reserved = kDefaultColour;
  return false;
}

bool CSheetDataView::DS_GetTableInfo(DWORD, DWORD, const char*, DWORD& handle, DWORD& parentId, char* name,
                                     vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                                     DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) {
  handle = parentId = kNoHandle;
  Empty(kNameHigh, name);
  icon = secondIcon = nullptr;
  font = nullptr;
  textColour = reserved = kDefaultColour;
  tableFlags = rowMode = 0;
  rowDepth = 0;
  return false;
}

// Writes none of its outputs, unlike the callbacks around it; after the false they still hold what
// the caller put there.
bool CSheetDataView::DS_GetTitleInfo(DWORD, DWORD, DWORD, char*, DWORD&, vgr::HFONT&, DWORD&) { return false; }

// Zeroes the sizes and flags, but the two alignments get kTextJustifyDefault and the colour
// kDefaultColour, because those defaults have constants of their own.
bool CSheetDataView::DS_GetColumnInfo(DWORD, DWORD, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                                      std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify,
                                      DWORD& iconJustify, DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font,
                                      DWORD& colour) {
  Empty(high, title);
  widthMode = contentFlags = 0;
  width = userWidth = 0;
  textJustify = iconJustify = kTextJustifyDefault;
  maxChars = 0;
  iconSize = {};
  font = nullptr;
  colour = kDefaultColour;
  return false;
}

// The second icon is the one output left as the caller had it; the rest are cleared.
bool CSheetDataView::DS_GetColumnUserMenu(DWORD, DWORD, DWORD high, char* text, DWORD& command, vgr::TIcon& icon,
                                          vgr::TIcon&, view::CPopUpMenu*& subMenu, view::CEventHandler*& receiver) {
  Empty(high, text);
  command = kNoHandle;
  icon = nullptr;
  subMenu = nullptr;
  receiver = nullptr;
  return false;
}

// Zero rows together with a successful prepare and row read means that reading an empty sheet
// succeeds with nothing to show, rather than failing.
DWORD CSheetDataView::DS_ReadRowsCount(DWORD) { return 0; }
bool CSheetDataView::DS_PrepareForRead(DWORD) { return true; }
bool CSheetDataView::DS_ReadRowData(DWORD, DWORD) { return true; }
void CSheetDataView::DS_FinishRead(DWORD) {}
bool CSheetDataView::DS_IsTitleRow(DWORD, DWORD) { return false; }

// Gives usable paint attributes even with the false answer. Font and colours are looked up on each
// call, so a change in the stock context or the colour table shows at the next one. The stock
// context must exist by then, as its pointer is followed unchecked.
bool CSheetDataView::DS_ReadTitleRow(DWORD, DWORD, vgr::TIcon& icon, DWORD high, char* text, vgr::HFONT& font,
                                     DWORD& textColour, DWORD& paper, DWORD& secondPaper) {
  icon = nullptr;
  Empty(high, text);
  font = vcore::GCArray(kTitleRowContext)->Font;
  textColour = vcore::WindowsColor[vcore::wcCaptionText];
  paper = vcore::WindowsColor[vcore::wcInactiveCaption];
  secondPaper = vcore::WindowsColor[vcore::wcWindow];
  return false;
}

void CSheetDataView::DS_PaintDataCell(DWORD, DWORD, DWORD, const vcore::TRect&, bool) {}

bool CSheetDataView::DS_ReadDataString(DWORD, DWORD, DWORD, DWORD high, char* text, DWORD& textColour) {
  Empty(high, text);
  textColour = kDefaultColour;
  return false;
}

// The icon reference is not written; only the false tells that there is none.
bool CSheetDataView::DS_ReadDataPIcon(DWORD, DWORD, DWORD, vgr::TIcon&) { return false; }
// The row and edit requests below all answer false and change nothing.
bool CSheetDataView::DS_AppendRow(DWORD) { return false; }
bool CSheetDataView::DS_InsertRowNumber(DWORD, DWORD) { return false; }
bool CSheetDataView::DS_DeleteRowNumber(DWORD, DWORD) { return false; }
bool CSheetDataView::DS_EditRowNumber(DWORD, DWORD) { return false; }
bool CSheetDataView::DS_EditColumnNumber(DWORD, DWORD) { return false; }

// Nulls the editor along with the refusal, so no stale view pointer stays with the caller.
bool CSheetDataView::DS_CreateCellEditor(DWORD, DWORD, DWORD, view::CView*& editor) {
  editor = nullptr;
  return false;
}

// Only forgets the pointer and does not end or delete the view, so a class that creates editors
// has to dispose of them itself before the pointer is lost.
void CSheetDataView::DS_DoneCellEditor(DWORD, DWORD, DWORD, view::CView*& editor, bool) { editor = nullptr; }

// Accepts whatever the editor holds, without looking at it.
bool CSheetDataView::DS_CheckCellEditorData(DWORD, DWORD, DWORD, view::CView*) { return true; }

}  // namespace dv_leaf
