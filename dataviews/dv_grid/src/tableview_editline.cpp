// The edit line of the table's tool box (dv_grid/editline.h): its layout,
// the label, starting and ending the editing of the cursor cell, the keys
// that store or put back, the mirror of the typed text into the cell, and
// the locked-cell warning.
#include "dv_grid/editline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dv_grid/areas.h"
#include "dv_grid/dlg_functions.h"
#include "dv_grid/icons.h"
#include "dv_grid/layerparams.h"
#include "dv_grid/status.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "rtbase/convert.h"
#include "views/vdlg.h"
#include "views/vscreen.h"
#include "view_input.h"

namespace dv_grid {

namespace {

constexpr std::uint32_t kLineContext = 12;
constexpr std::uint32_t kLabelHigh = 32;
constexpr std::uint32_t kBoxHigh = 255;
constexpr std::uint32_t kReadHigh = 511;
constexpr std::int32_t kButtonSize = 18;
constexpr std::int32_t kFirstButtonX = 120;
constexpr std::int32_t kLabelX = 5, kLabelY = 3, kLabelW = 109;
constexpr std::int32_t kBoxX = 178, kBoxY = 2, kBoxInsetW = 180, kBoxExtraH = 4;
constexpr std::int32_t kLineExtraH = 8;
constexpr std::int32_t kSizeDigits = 12;
// The number categories of the label.
constexpr std::uint32_t kLabelDateCategory = 3, kLabelTimeCategory = 4;

bool StoringKey(std::uint32_t code) {
  return code == kKeyEnter || code == kKeyCtrlEnter || code == kKeyTab || code == kKeyShiftTab;
}
bool ArrowKey(std::uint32_t code) {
  return code == kKeyLeft || code == kKeyRight || code == kKeyUp || code == kKeyDown;
}

const char* TypeName(const gr_dta::TItem& item) {
  switch (item.type) {
    case gr_dta::ctNumber: {
      const std::uint32_t category = item.numberFormat >> 8;
      return category == kLabelDateCategory ? "DATE" : category == kLabelTimeCategory ? "TIME" : "NUM";
    }
    case gr_dta::ctText:
      return "STR";
    case gr_dta::ctLogical:
      return "BOOL";
    case gr_dta::ctFormulaNumber:
    case gr_dta::ctFormulaLogical:
    case gr_dta::ctFormulaText:
    case gr_dta::ctArrayNumber:
    case gr_dta::ctArrayError:
      return "EXPR";
    default:
      return "";
  }
}

std::string SizeText(double value) {
  char buf[kLabelHigh + 1] = {};
  bool ok = false;
  rtbase::LngRealToStr(kSizeDigits, false, value, kLabelHigh, buf, ok);
  return ok ? std::string(buf) : std::string();
}

}  // namespace

bool IsPassedFrameworkCommand(std::uint32_t code) {
  return code == cmTakeOutDataView || code == cmPutBackDataView || code == cmShowStatusBar || code == cmShowToolBox;
}

// --- The edit box ------------------------------------------------------------------------------------

void CEditLineBox::InitBox(const vcore::TRect& rect, CTableView* table, CEditLine* line) {
  Init(rect, kBoxHigh, "");
  Table = table;
  line_ = line;
  Receiver = line;
  field_ = *vcore::GCArray(vcont::gckField);
  selected_ = *vcore::GCArray(vcont::gckSelected);
  list_ = *vcore::GCArray(vcont::gckList);
  contexts_ = true;
  StateSet = 0;
}

void CEditLineBox::ReleaseFont() {
  if (font_ != nullptr) vgr::ReleaseFont(font_);
  font_ = nullptr;
}

void CEditLineBox::Done() {
  Editing = false;
  if (contexts_) {
    field_.Font = selected_.Font = list_.Font = nullptr;
    ReleaseFont();
    contexts_ = false;
  }
  vcont::CEditBox::Done();
}

vgr::TGContext* CEditLineBox::GetPGContext(std::uint32_t kind) {
  if (contexts_) {
    if (kind == vcont::gckField) return &field_;
    if (kind == vcont::gckSelected) return &selected_;
    if (kind == vcont::gckList) return &list_;
  }
  return vcont::CEditBox::GetPGContext(kind);
}

void CEditLineBox::SetCellFont(const char* face) {
  if (!contexts_ || face == nullptr) return;
  std::string name(face, strnlen(face, gr_dta::kFontNameHigh));
  if (const std::size_t paren = name.find(" ("); paren != std::string::npos) name.resize(paren);
  const vgr::TGContext* stock = vcore::GCArray(vcont::gckField);
  vgr::TFontInfoEx info;
  if (!vgr::GetFontInfoEx(stock->Font != nullptr ? stock->Font : vgr::DefaultFont(), info)) return;
  if (name == info.FaceName && font_ == nullptr) return;
  std::snprintf(info.FaceName, sizeof info.FaceName, "%s", name.c_str());
  ReleaseFont();
  font_ = vgr::GetFontEx(info);
  field_.Font = selected_.Font = list_.Font = font_;
  InvalidateView();
}

void CEditLineBox::PushText() {
  if (!Editing || Table == nullptr || Table->PDTA == nullptr) return;
  Table->InitEditBuffer();
  PushX = Table->EditRect.x;
  PushY = Table->EditRect.y;
  const std::string text = Text().substr(0, kTextHigh);
  Table->PutEditBuffer(std::uint32_t(text.size()), text.c_str());
  LastText = text;
}

void CEditLineBox::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (line_ == nullptr || Table == nullptr) {
    vcont::CEditBox::ReceiveEvent(event);
    return;
  }
  const bool key = (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) != 0;
  if ((key || event->Kind == vcore::evMouseUp) && IsSelected() && Editing && line_->TakeLocked(event)) return;
  if (key && vcore::FoldShift(event->Code) == vcore::MakeKeyCode(vcore::VK_INSERT, 0)) {
    // Insert switches the typing mode the status bar shows.
    if (auto* status = dynamic_cast<sw_dlg::CStatus*>(Table->PStatusBar)) status->SetInsertMode(!status->InsertMode());
  }
  if (key) {
    line_->TakeKey(event);
    if (event->Kind == 0) return;
    if (StateSet & esClear) {
      vcont::CEditBox::SetText("");
      StateSet &= ~esClear;
    }
  }
  vcont::CEditBox::ReceiveEvent(event);
  if (!Editing || Table->PDTA == nullptr || (Table->PDTA->item.attrib & kWriteProtected)) return;
  const std::string text = Text().substr(0, kTextHigh);
  if (text == LastText) return;
  if (Table->EditRect.x != PushX || Table->EditRect.y != PushY || Table->EditRect.w <= 0) {
    Table->InitEditBuffer();
    PushX = Table->EditRect.x;
    PushY = Table->EditRect.y;
  }
  Table->PutEditBuffer(std::uint32_t(text.size()), text.c_str());
  LastText = text;
}

// --- The edit line -----------------------------------------------------------------------------------

void CEditLine::Init(const vcore::TRect& rect, CTableView* table) {
  table_ = table;
  gc_ = *vcore::GCArray(kLineContext);
  gc_.Flags = vgr::gcOwned;
  const std::int32_t h = vgr::GetTextD(gc_.Font != nullptr ? gc_.Font : vgr::DefaultFont());
  view::CNodeView::Init(vcore::TRect{rect.x, rect.y, rect.w, h + kLineExtraH});
  const std::int32_t y = (Rect.h - kButtonSize) / 2;
  const struct {
    vgr::TIcon icon, grey;
    std::uint32_t command;
  } buttons[3] = {{dv_grid_::siconCancel, dv_grid_::siconGCancel, cmELineCancel},
                  {dv_grid_::siconOK, dv_grid_::siconGOK, cmELineOK},
                  {dv_grid_::siconFunc, dv_grid_::siconGFunc, cmELineFunction}};
  for (std::int32_t i = 0; i < 3; ++i) {
    auto* b = new vtool::CToolButton;
    b->Init(vcore::TRect{kFirstButtonX + i * kButtonSize, y, kButtonSize, kButtonSize}, buttons[i].icon,
            buttons[i].grey, buttons[i].command, nullptr);
    b->SetDisable(true);
    Register(b);
    buttons_[i] = b;
  }
  text_ = new vcont::CStaticText;
  text_->Init(vcore::TRect{kLabelX, kLabelY, kLabelW, h}, "");
  Register(text_);
  box_ = new CEditLineBox;
  box_->InitBox(vcore::TRect{kBoxX, kBoxY, std::max(Rect.w - kBoxInsetW, 1), h + kBoxExtraH}, table, this);
  Register(box_);
}

void CEditLine::Done() {
  if (box_ != nullptr) box_->Editing = false;
  view::CNodeView::Done();
  for (vtool::CToolButton*& b : buttons_) {
    delete b;
    b = nullptr;
  }
  delete text_;
  text_ = nullptr;
  delete box_;
  box_ = nullptr;
  table_ = nullptr;
}

vtool::CToolButton* CEditLine::Button(std::uint32_t command) {
  for (vtool::CToolButton* b : buttons_)
    if (b != nullptr && b->Command == command) return b;
  return nullptr;
}

void CEditLine::EnableButtons(bool on) {
  for (vtool::CToolButton* b : buttons_)
    if (b != nullptr && b->IsDisabled() == on) {
      b->SetDisable(!on);
      b->InvalidateView();
    }
}

// --- The label ---------------------------------------------------------------------------------------

void CEditLine::SetLabel(const std::string& text, bool paint) {
  label_ = text.substr(0, kLabelHigh);
  if (text_ == nullptr || text_->Text() == label_) return;
  text_->SetText(label_.c_str());
  if (paint) text_->InvalidateView();
}

void CEditLine::UpdateAddressLabel() {
  labelHeld_ = false;
  if (table_ == nullptr) return;
  // The block's size while the mouse marks it and while whole rows or
  // columns stay marked from their header.
  const bool marking = (table_->Options & opMouseMarking) || (table_->State & (stMarkCols | stMarkRows));
  if (marking && table_->SelectAreas.first != nullptr) {
    const sw_dlg::TTableArea& a = static_cast<sw_dlg::CTableAreaListElem*>(table_->SelectAreas.first)->area;
    SetLabel("  " + std::to_string(a.lastRow - a.firstRow + 1) + dv_grid_::_Rx +
                 std::to_string(a.lastCol - a.firstCol + 1) + "S",
             false);
    return;
  }
  char col[3] = {};
  sw_dlg::GetColName(table_->ActualCol, col);
  std::string text = std::string(col) + std::to_string(table_->ActualRow + 1) + "  ";
  if (table_->PDTA != nullptr) {
    table_->PDTA->ReadLayerElem(table_->ActualLayer, table_->ActualRow, table_->ActualCol);
    text += TypeName(table_->PDTA->item);
  }
  SetLabel(text, false);
}

void CEditLine::ShowAreaSize(std::int32_t cols, std::int32_t rows, bool held) {
  labelHeld_ = held;
  SetLabel("  " + std::to_string(rows) + dv_grid_::_Rx + std::to_string(cols) + "S", true);
}

void CEditLine::ShowColumnWidth(std::int32_t size, std::uint32_t kind) {
  if (table_ == nullptr) return;
  double value = size;
  sw_dlg::ConvertUnits(sw_dlg::unPixels, table_->Units, kind == 0, value);
  SetLabel("  " + SizeText(value), true);
}

void CEditLine::ShowFrameSize(std::int32_t w, std::int32_t h) {
  if (table_ == nullptr) return;
  double width = w, height = h;
  sw_dlg::ConvertUnits(sw_dlg::unPixels, table_->Units, true, width);
  sw_dlg::ConvertUnits(sw_dlg::unPixels, table_->Units, false, height);
  SetLabel(SizeText(width) + "x" + SizeText(height), true);
}

void CEditLine::PaintView() {
  if (!labelHeld_) UpdateAddressLabel();
  const vgr::TContextHold hold = vgr::EnterPaintContext(&gc_);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::LeavePaintContext(hold);
}

// --- Editing -----------------------------------------------------------------------------------------

void CEditLine::SetSelect(bool on) {
  if (Busy || table_ == nullptr || box_ == nullptr) return;
  sw_dta::CDataTable* t = table_->PDTA;
  if (on) {
    if (IsSelected()) return;
    view::CNodeView::SetSelect(true);
    if (t == nullptr) return;
    t->ReadLayerElem(table_->ActualLayer, table_->ActualRow, table_->ActualCol);
    if (t->item.attrib & gr_dta::caLocked) {
      box_->Editing = true;
      return;
    }
    table_->InitEditBuffer();
    box_->Editing = true;
    box_->PushX = table_->EditRect.x;
    box_->PushY = table_->EditRect.y;
    EnableButtons(true);
    saved_ = t->item;
    hasSaved_ = true;
    std::string text, mask;
    table_->ELineText(text, mask);
    box_->vcont::CEditBox::SetText(text.c_str());
    loaded_ = text;
    box_->LastText.clear();
    box_->InvalidateView();
    box_->StateSet |= esInLine;
    return;
  }
  const bool was = IsSelected();
  view::CNodeView::SetSelect(false);
  if (!was) return;
  if (box_->Editing) ConfirmEditLine(false);
  box_->Editing = false;
  hasSaved_ = false;
  EnableButtons(false);
  box_->StateSet = 0;
  if (box_->IsSelected()) box_->Deselect();
  table_->EditRect = {};
}

bool CEditLine::ConfirmEditLine(bool arrayEntry) {
  if (table_ == nullptr || table_->PDTA == nullptr) return false;
  sw_dta::CDataTable& t = *table_->PDTA;
  t.ReadLayerElem(table_->ActualLayer, table_->ActualRow, table_->ActualCol);
  if (t.item.attrib & kWriteProtected) {
    box_->Editing = false;
    return false;
  }
  char text[kReadHigh + 1] = {};
  std::snprintf(text, sizeof text, "%s", box_->Text().c_str());
  const bool modified = box_->Text() != loaded_;
  if (text[0] == '=') box_->Editing = false;
  if (!table_->MakeActualItem(kReadHigh, text, arrayEntry)) {
    box_->Editing = true;
    box_->vcont::CEditBox::SetText(text);
    box_->InvalidateView();
    return false;
  }
  table_->StoreActualItem(modified);
  box_->Editing = false;
  hasSaved_ = false;
  table_->DisplayELine();
  return true;
}

bool CEditLine::KeepTyped() {
  if (table_ == nullptr || box_ == nullptr || !box_->Editing || box_->Text() == loaded_)
    return false;
  table_->EditLineEntry = 0;  // no question about a formula that does not compile
  return ConfirmEditLine(false);
}

void CEditLine::Leave() {
  if (table_ == nullptr) return;
  CTableView* table = table_;
  Deselect();
  if (IsSelected()) SetSelect(false);
  if (table->PToolBox != nullptr) table->PToolBox->Deselect();
  table->Select();
}

void CEditLine::Cancel() {
  if (table_ == nullptr) return;
  box_->Editing = false;
  if (hasSaved_ && table_->PDTA != nullptr) table_->PDTA->item = saved_;
  hasSaved_ = false;
  table_->DisplayELine();
  table_->PaintViewSelectBorder(false);
  table_->PaintViewItem();
  table_->PaintViewSelectBorder(true);
  Leave();
}

void CEditLine::MoveAfter(std::uint32_t key) {
  CTableView& v = *table_;
  if ((key == kKeyTab || key == kKeyRight) && v.ActualCol < v.Cols - 1) {
    v.SetItem(v.ActualCol + 1, v.ActualRow);
    v.MoveDir = mdRight;
  } else if ((key == kKeyShiftTab || key == kKeyLeft) && v.ActualCol > 0) {
    v.SetItem(v.ActualCol - 1, v.ActualRow);
    v.MoveDir = mdLeft;
  } else if (key == kKeyUp && v.ActualRow > 0) {
    v.SetItem(v.ActualCol, v.ActualRow - 1);
    v.MoveDir = mdUp;
  } else if (key == kKeyDown && v.ActualRow < v.Rows - 1) {
    v.SetItem(v.ActualCol, v.ActualRow + 1);
    v.MoveDir = mdDown;
  } else if (key == kKeyEnter || key == kKeyCtrlEnter) {
    v.AutoSetItem();
  }
}

bool CEditLine::TakeLocked(vcore::TEvent* event) {
  if (table_ == nullptr || table_->PDTA == nullptr) return false;
  CTableView& v = *table_;
  v.PDTA->ReadLayerElem(v.ActualLayer, v.ActualRow, v.ActualCol);
  if (!(v.PDTA->item.attrib & kWriteProtected)) return false;
  const std::int32_t col = v.ActualCol, row = v.ActualRow;
  box_->Editing = false;
  vdlg::DoMessageBox(&v, dv_grid_::_Warning, dv_grid_::_ReadOnly, nullptr, nullptr, vdlg::mbOK, vdlg::miExclamation);
  v.ActualCol = col;
  v.ActualRow = row;
  v.PDTA->ReadLayerElem(v.ActualLayer, row, col);
  Leave();
  StopEvent(event);
  return true;
}

void CEditLine::RunFunctionList() {
  const std::uint32_t state = box_->StateSet;
  const std::string text = box_->Text();
  const std::uint32_t caret = box_->Caret();
  if (text.empty()) {
    box_->vcont::CEditBox::SetText("=");
    box_->PushText();
  }
  Busy = true;
  inserted_ = 0;
  const std::uint32_t result = sw_dlg2::DoFunctionList(table_, vcom::CRect(), this, &table_->Expression);
  if (result != vcore::cmOK) {
    box_->vcont::CEditBox::SetText(text.c_str());
    box_->SetCaret(caret);
  }
  box_->PushText();
  box_->InvalidateView();
  box_->StateSet = state;
  Busy = false;
  box_->Select();
}

void CEditLine::InsertAtCaret(const char* text) {
  // Each chosen item takes the place of the one chosen before it.
  std::string s = box_->Text();
  std::uint32_t at = std::min<std::uint32_t>(box_->Caret(), std::uint32_t(s.size()));
  if (inserted_ != 0 && at >= inserted_) {
    s.erase(at - inserted_, inserted_);
    at -= inserted_;
  }
  const std::string add = std::string(text).substr(0, kTextHigh);
  s.insert(at, add);
  if (s.size() > kTextHigh) return;
  inserted_ = std::uint32_t(add.size());
  box_->vcont::CEditBox::SetText(s.c_str());
  box_->SetCaret(at + inserted_);
  box_->PushText();
  box_->InvalidateView();
}

void CEditLine::TakeKey(vcore::TEvent* event) {
  if (table_ == nullptr) return;
  const std::uint32_t code = vcore::FoldShift(event->Code);
  if (code == kKeyEsc && box_->Editing) {
    StopEvent(event);
    Cancel();
    return;
  }
  const std::uint32_t state = box_->StateSet;
  const bool store = StoringKey(code) || ((state & esFromCell) && ArrowKey(code));
  if (!store) return;
  StopEvent(event);
  table_->EditLineEntry = 1;
  if (box_->Editing && !ConfirmEditLine(code == kKeyCtrlEnter)) return;
  Leave();
  MoveAfter(code);
}

void CEditLine::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0 || table_ == nullptr) return;
  if (event->Kind & evCommands) {
    if (event->Data == box_ && event->Kind == evCommand) {
      // The box's own notifications stay here.
      StopEvent(event);
      return;
    }
    switch (event->Code) {
      case cmELineCancel:
        StopEvent(event);
        Cancel();
        return;
      case cmELineOK:
      case cmELineAccept:
        StopEvent(event);
        table_->EditLineEntry = 1;
        if (box_->Editing ? ConfirmEditLine(false) : IsSelected()) Leave();
        return;
      case cmELineFunction:
        StopEvent(event);
        if (box_->Editing && !Busy) RunFunctionList();
        return;
      case cmELineInsert:
        StopEvent(event);
        if (Busy && event->Data != nullptr) InsertAtCaret(static_cast<const char*>(event->Data));
        return;
      default:
        // The tool box's commands are the table view's.
        table_->ReceiveEvent(event);
        return;
    }
  }
  view::CNodeView::ReceiveEvent(event);
}

}  // namespace dv_grid
