// The one-click colour and border pickers of the table's tool box, their
// panels, the entry functions that run the panels, and the run-once start
// of the module.
#include <algorithm>

#include "dv_grid/dlg2_pickers.h"
#include "dv_grid/datatable.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/icons.h"
#include "dv_grid/sw_expr.h"
#include "dv_grid/texts.h"
#include "views/vcolor.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vstock.h"
#include "views/vwin_module.h"

namespace sw_dlg2 {

namespace {

// Init_ reads this before raising it: only the call that finds 0 starts the modules, and later
// calls return at once.
std::uint32_t initCount = 0;

// Arrow keys in the form KeyOf returns, the virtual key code shifted left by 8. Left is 37, and 37
// * 256 = 9472.
constexpr std::uint32_t kKeyLeft = 9472, kKeyUp = 9728, kKeyRight = 9984, kKeyDown = 10240;
constexpr std::int32_t kSelectFrame = 2;
// Place of the colour bar on the button: its left edge, its top measured up from the bottom, what
// is taken off the button's width, and its height. On a button 40 wide and 24 high the bar starts
// at 4, 18 and is 23 wide, so 13 pixels stay free to its right.
constexpr std::int32_t kBarX = 4, kBarBottom = 6, kBarSpare = 17, kBarH = 4;

// Repeats count as presses, so a held arrow key keeps moving the selection.
bool IsKey(const vcore::TEvent* e) { return e->Kind == vcore::evKeyDown || e->Kind == vcore::evKeyRepeat; }
std::uint32_t KeyOf(const vcore::TEvent* e) { return vcore::KeyVirtual(e->Code) << 8; }

// The choice: cmPanelChoice with the value to the receiver, and the run ends with 4.
void SendChoice(view::CView& panel, view::CEventHandler* receiver, std::uint32_t value) {
  // The event lives on the stack and Data points at the panel, which the entry functions also keep
  // on the stack, so a receiver must not hold on to either. With no receiver the run still ends
  // with cmOK.
  if (receiver != nullptr) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = cmPanelChoice;
    e.Info = value;
    e.Data = &panel;
    e.Target = receiver;
    receiver->ReceiveEvent(&e);
  }
  panel.MakeEvent(vcore::evCommand, vcore::cmOK);
}

}  // namespace

void Init_() {
  // The count goes up before the other modules start, so a nested call that comes back here
  // returns at once.
  if (initCount++ != 0) return;
  vcore::Init_();
  (void)vgr::Init_();
  vcont::Init_();
  (void)view::Init_();
  vcolor::Init_();
  vtool::Init_();
  vdata::Init_();
  vwin::Init_();
  gr_const::Init_();
  gr_dta::Init_();
  dv_grid_::Init_();
  sw_expr::Init_();
  sw_dlg::Init_();
  sw_dta::Init_();
  vstock::Init_();
  vdlg::Init_();
}

const vgr::TColor kFixedColors[kColorColumns] = {
    vgr::MakeRGB(0, 0, 0),       vgr::MakeRGB(0, 0, 127),     vgr::MakeRGB(0, 127, 0),     vgr::MakeRGB(0, 127, 127),
    vgr::MakeRGB(127, 0, 0),     vgr::MakeRGB(127, 0, 127),   vgr::MakeRGB(127, 127, 0),   vgr::MakeRGB(191, 191, 191),
    vgr::MakeRGB(127, 127, 127), vgr::MakeRGB(0, 0, 255),     vgr::MakeRGB(0, 255, 0),     vgr::MakeRGB(0, 255, 255),
    vgr::MakeRGB(255, 0, 0),     vgr::MakeRGB(255, 0, 255),   vgr::MakeRGB(255, 255, 0),   vgr::MakeRGB(255, 255, 255)};

// The index is a position in these tables, not the number in the icon's name: index 9 gives
// siconB11. Both tables must keep the same order, or a button would show one border enabled and
// another one greyed. An index past the end gives nullptr.
vgr::TIcon BorderIcon(std::uint32_t index, bool disabled) {
  using namespace dv_grid_;
  const vgr::TIcon normal[kBorderCount] = {siconB00, siconB01, siconB02, siconB03, siconB04, siconB05,
                                           siconB06, siconB07, siconB08, siconB11, siconB12, siconB19,
                                           siconB28, siconB29, siconB20, siconB27};
  const vgr::TIcon grey[kBorderCount] = {siconGB00, siconGB01, siconGB02, siconGB03, siconGB04, siconGB05,
                                         siconGB06, siconGB07, siconGB08, siconGB11, siconGB12, siconGB19,
                                         siconGB28, siconGB29, siconGB20, siconGB27};
  if (index >= kBorderCount) return nullptr;
  return disabled ? grey[index] : normal[index];
}

// --- The colour button ----------------------------------------------------------------------------

void CToolColorPopUpButton::SetColor(vgr::TColor color) {
  color_ = color;
  set_ = true;
  InvalidateView();
}

// The stored colour is written out even when the result is false; the result alone tells whether a
// colour has been set.
bool CToolColorPopUpButton::GetColor(vgr::TColor* color) const {
  if (color != nullptr) *color = color_;
  return set_;
}

void CToolColorPopUpButton::PaintView() {
  vtool::CToolPopUpButton::PaintView();
  if (set_) PaintViewBar();
}

void CToolColorPopUpButton::PaintViewBar() {
  vgr::SetGCPaperColor(color_);
  vgr::Rectangle(kBarX, Rect.h - kBarBottom, Rect.w - kBarSpare, kBarH);
}

// The panel works on a local copy of the user colours. The copy goes back whatever the result, so
// user colours edited in the panel are kept even when the choice is cancelled, while the button's
// own colour changes only on cmOK. UserColors, when set, must point to at least kUserColors
// entries.
bool CToolColorPopUpButton::RunPanel(view::CNodeView* owner, const vcore::TRect& place) {
  vcom::CRect at;
  // Only the position matters here, since the panel's Init sets its own size.
  at.Init(place.x, place.y, 0, 0);
  vgr::TColor color = color_;
  TUserColors user;
  if (UserColors != nullptr) std::copy(UserColors, UserColors + sw_dlg::kUserColors, user.color);
  const std::uint32_t result = DoOneClickColorBox(owner, view::rmAsIs, at, UserColors != nullptr ? &user : nullptr, &color);
  if (UserColors != nullptr) std::copy(user.color, user.color + sw_dlg::kUserColors, UserColors);
  if (result != vcore::cmOK) return false;
  SetColor(color);
  return true;
}

// --- The border button ----------------------------------------------------------------------------

CToolBorderPopUpButton::~CToolBorderPopUpButton() { Release(); }

// Frees only the icons this button made itself; borrowed ones are left alone. Clearing the flags
// makes a second call harmless, as happens when NewIcon is followed by the destructor. The icon
// fields keep their old values, so NewIcon resets them right after.
void CToolBorderPopUpButton::Release() {
  if (ownsIcon_) vgr::DoneIcon(Icon);
  if (ownsGrey_) vgr::DoneIcon(GreyIcon);
  ownsIcon_ = ownsGrey_ = false;
}

// An index out of range is still stored and returned by GetBorder, but the icons stay as they
// were.
void CToolBorderPopUpButton::SetBorder(std::uint32_t index) {
  index_ = index;
  if (index < kBorderCount) NewIcon(BorderIcon(index, false), BorderIcon(index, true));
}

bool CToolBorderPopUpButton::GetBorder(std::uint32_t* index) const {
  if (index != nullptr) *index = index_;
  return true;
}

// A resource icon is turned into a new one that the button owns and frees later; a made icon is
// borrowed and must outlive its use here. Other types leave the field null. Because Release runs
// first, the arguments must not be icons this button owns.
void CToolBorderPopUpButton::NewIcon(vgr::TIcon icon, vgr::TIcon disabled) {
  Release();
  Icon = GreyIcon = nullptr;
  const bool resource = vgr::GetIconType(icon) == vgr::itResource;
  if (resource) {
    Icon = vgr::InitIcon(icon);
    ownsIcon_ = Icon != nullptr;
  } else if (vgr::GetIconType(icon) == vgr::itMade) {
    Icon = icon;
  }
  if (vgr::GetIconType(disabled) == vgr::itResource) {
    GreyIcon = vgr::InitGrayIcon(disabled);
    ownsGrey_ = GreyIcon != nullptr;
  } else if (vgr::GetIconType(disabled) == vgr::itMade) {
    // With neither a resource nor a made icon for the disabled state, the grey icon is derived
    // from the normal one, but only if that one is a resource.
    GreyIcon = disabled;
  } else if (resource) {
    GreyIcon = vgr::InitGrayIcon(icon);
    ownsGrey_ = GreyIcon != nullptr;
  }
  InvalidateView();
}

bool CToolBorderPopUpButton::RunPanel(view::CNodeView* owner, const vcore::TRect& place) {
  vcom::CRect at;
  at.Init(place.x, place.y, 0, 0);
  std::uint32_t index = index_;
  if (DoOneClickBorderBox(owner, view::rmAsIs, at, &index) != vcore::cmOK) return false;
  SetBorder(index);
  return true;
}

// --- The panels' run ---------------------------------------------------------------------------

std::uint32_t COneClickPanel::Exec() {
  // With the mouse captured, presses outside the panel reach it too; the panels' ReceiveEvent
  // relies on this to cancel on them.
  BeginCaptureMouse();
  vgr::SetStockMouse(kPanelMouse);
  std::uint32_t result = 0;
  // The base run may return with other codes; the panel then simply runs on until it gets OK,
  // Cancel or the flag.
  do {
    result = view::CView::Exec();
  } while (result != vcore::cmOK && result != vcore::cmCancel && !cancelled_);
  vgr::SetStockMouse(0);
  EndCaptureMouse();
  // The flag outranks the result of the base run, so a cancel wins even over cmOK. It is reset so
  // that the panel can be run again.
  if (cancelled_) {
    cancelled_ = false;
    return vcore::cmCancel;
  }
  return result;
}

// Exec tests the flag only after the base run has returned, so the command is sent as well to
// bring that run to its end.
void COneClickPanel::Cancel() {
  cancelled_ = true;
  MakeEvent(vcore::evCommand, vcore::cmCancel);
}

// Returns true if the key was Escape or Return and has been used up. On false the event is
// untouched, and the caller hands it to the base class.
bool COneClickPanel::EndKey(vcore::TEvent* event) {
  const std::uint32_t vk = vcore::KeyVirtual(event->Code);
  if (vk != vcore::VK_ESCAPE && vk != vcore::VK_RETURN) return false;
  StopEvent(event);
  if (vk == vcore::VK_ESCAPE) Cancel();
  else Choose();
  return true;
}

// --- The colour panel -------------------------------------------------------------------------------

void COneClickColorBox::Init(const vcom::CRect& rect, TUserColors* userColors) {
  // The width and height in rect are ignored. The first row takes the fixed colours, the second
  // the user colours, or white when there are none. The user colours are written back through the
  // kept pointer, so they must outlive the panel.
  vcont::CViewControl::Init(vcore::TRect{rect.x, rect.y, kWidth, kHeight});
  user_ = userColors;
  for (std::int32_t c = 0; c < kColorColumns; ++c) {
    cells_[0][c] = kFixedColors[c];
    cells_[1][c] = user_ != nullptr ? user_->color[c] : sw_dlg::kWhite;
  }
}

vgr::TColor COneClickColorBox::GetColorCell(std::int32_t column, std::int32_t row) const {
  if (column < 0 || column >= kColorColumns || row < 0 || row >= kColorRows) return sw_dlg::kWhite;
  return cells_[row][column];
}

// Only the user row can change; other cells are ignored. The whole row is copied to the caller's
// array at once, not at the end of the run, so a later cancel does not undo it. Repainting is left
// to the caller.
void COneClickColorBox::SetColorCell(std::int32_t column, std::int32_t row, vgr::TColor color) {
  if (row != sw_dlg::kUserRow || column < 0 || column >= kColorColumns) return;
  cells_[row][column] = color;
  if (user_ != nullptr)
    for (std::int32_t c = 0; c < kColorColumns; ++c) user_->color[c] = cells_[sw_dlg::kUserRow][c];
}

void COneClickColorBox::GetSelColorCell(std::int32_t& column, std::int32_t& row) const {
  column = column_;
  row = row_;
}

// A cell out of range leaves the selection alone, which lets PaintView index cells_ with the
// stored pair unchecked.
void COneClickColorBox::SetSelColorCell(std::int32_t column, std::int32_t row) {
  if (column < 0 || column >= kColorColumns || row < 0 || row >= kColorRows) return;
  column_ = column;
  row_ = row;
  InvalidateView();
}

void COneClickColorBox::PaintView() {
  UseContext(vcont::gckToolButton);
  vgr::Rectangle(kMargin, kMargin, Rect.w - 2 * kMargin, Rect.h - 2 * kMargin);
  for (std::int32_t r = 0; r < kColorRows; ++r)
    for (std::int32_t c = 0; c < kColorColumns; ++c) {
      vgr::SetGCPaperColor(cells_[r][c]);
      // Each cell is drawn one pixel smaller than its pitch, which leaves a line of background
      // between neighbours.
      vgr::Rectangle(c * kCellW + kMargin, r * kCellH + kMargin, kCellW - 1, kCellH - 1);
    }
  // The selection: a box inside the chosen cell in the colour that stands
  // out from it.
  const vgr::TColor chosen = cells_[row_][column_];
  // Sum of the three colour bytes, compared with 381. Grey 191, 191, 191 gives 573 and gets a
  // black box; 127, 127, 127 gives exactly 381 and still gets a white one, as does pure red with
  // 255.
  const std::uint32_t light = (chosen & 0xFF) + ((chosen >> 8) & 0xFF) + ((chosen >> 16) & 0xFF);
  vgr::SetGCInkColor(light > 3 * 127 ? 0 : sw_dlg::kWhite);
  vgr::SetGCPaperColor(chosen);
  vgr::Box(column_ * kCellW + kMargin + 1, row_ * kCellH + kMargin + 1, kCellW - 3, kCellH - 3);
  PaintViewSelect();
}

void COneClickColorBox::PaintViewSelect() {
  UseContext(vcont::gckToolButton);
  vgr::ShadedFrame(0, 0, Rect.w, Rect.h, kSelectFrame);
}

// Without a receiver the owner is told through ncColorChosen instead. SendChoice is called in both
// cases, because it also ends the run.
void COneClickColorBox::Choose() {
  const vgr::TColor color = GetColor();
  if (Receiver == nullptr) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = vcont::ncColorChosen;
    e.Info = color;
    e.Data = this;
    if (view::CEventHandler* owner = Owner) owner->ReceiveEvent(&e);
  }
  SendChoice(*this, Receiver, color);
}

void COneClickColorBox::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown) {
    // What the event says is read before it is stopped.
    const std::int32_t x = event->X(), y = event->Y;
    const std::uint8_t buttons = event->Button();
    StopEvent(event);
    // A left press outside the panel cancels it; other buttons there are swallowed without effect.
    if (x < 0 || y < 0 || x >= Rect.w || y >= Rect.h) {
      if (buttons & vcore::mbLeft) Cancel();
      return;
    }
    const std::int32_t c = (x - kMargin) / kCellW, r = (y - kMargin) / kCellH;
    // The margin is tested on x and y themselves because division truncates towards zero: a point
    // just left of the margin would otherwise count as column 0.
    if (x < kMargin || y < kMargin || c >= kColorColumns || r >= kColorRows) return;
    // The selection moves before the button is looked at, so a right press on a fixed colour
    // selects it too, although it then only beeps.
    SetSelColorCell(c, r);
    if (buttons & vcore::mbLeft) {
      Choose();
    } else if (buttons & vcore::mbRight) {
      if (r != sw_dlg::kUserRow) {
        vcore::MessageBeep(vcore::kSimpleBeep);
        return;
      }
      vgr::TColor color = cells_[r][c];
      if (vcolor::DoColors(color) == vcore::cmOK) SetColorCell(c, r, color);
      InvalidateView();
    }
    return;
  }
  // Sets a user colour from outside: Info holds the column and Y the colour. The unsigned
  // comparison also rejects negative columns, which turn into very large numbers.
  if (event->Kind == kSetUserColorKind && event->Code == cmSetUserColor) {
    const std::uint32_t index = event->Info;
    const auto color = static_cast<vgr::TColor>(event->Y);
    StopEvent(event);
    if (index < static_cast<std::uint32_t>(kColorColumns)) {
      SetColorCell(static_cast<std::int32_t>(index), sw_dlg::kUserRow, color);
      if (IsVisible()) InvalidateView();
    }
    return;
  }
  if (IsKey(event)) {
    const std::uint32_t key = KeyOf(event);
    std::int32_t c = column_, r = row_;
    switch (key) {
      // The arrows stop at the edges here, whereas those of the border panel wrap round. The key
      // is used up even when the selection cannot move.
      case kKeyLeft: c = std::max(0, c - 1); break;
      case kKeyRight: c = std::min(kColorColumns - 1, c + 1); break;
      case kKeyUp: r = std::max(0, r - 1); break;
      case kKeyDown: r = std::min(kColorRows - 1, r + 1); break;
      default:
        if (!EndKey(event)) vcont::CViewControl::ReceiveEvent(event);
        return;
    }
    StopEvent(event);
    SetSelColorCell(c, r);
    return;
  }
  vcont::CViewControl::ReceiveEvent(event);
}

// --- The border panel -------------------------------------------------------------------------------

void COneClickBorderBox::Init(const vcom::CRect& rect) {
  vcont::CViewControl::Init(vcore::TRect{rect.x, rect.y, kSide, kSide});
}

void COneClickBorderBox::PaintIcon(std::int32_t row, std::int32_t column) {
  const bool chosen = row == row_ && column == column_;
  const std::int32_t x = kSelectFrame + column * kCell, y = kSelectFrame + row * kCell;
  UseContext(chosen ? vcont::gckToolButtonPressed : vcont::gckToolButton);
  vgr::Rectangle(x, y, kCell, kCell);
  if (chosen) vgr::BorderFrame(x, y, kCell, kCell, 1, 0);
  // Cells are numbered row by row, the same order as the tables in BorderIcon.
  const vgr::TIcon icon = BorderIcon(static_cast<std::uint32_t>(row * kBorderColumns + column), false);
  std::int32_t iw = 0, ih = 0;
  vgr::GetIconSize(icon, iw, ih);
  // Centres the icon; with 5 spare pixels, 2 go to the left or top and 3 to the other side.
  vgr::PutIcon(x + (kCell - iw) / 2, y + (kCell - ih) / 2, icon);
}

void COneClickBorderBox::PaintView() {
  UseContext(vcont::gckToolButton);
  vgr::Rectangle(kSelectFrame, kSelectFrame, Rect.w - 2 * kSelectFrame, Rect.h - 2 * kSelectFrame);
  for (std::int32_t r = 0; r < kBorderRows; ++r)
    for (std::int32_t c = 0; c < kBorderColumns; ++c) PaintIcon(r, c);
  PaintViewSelect();
}

void COneClickBorderBox::PaintViewSelect() {
  UseContext(vcont::gckToolButton);
  vgr::ShadedFrame(0, 0, Rect.w, Rect.h, kSelectFrame);
}

// Mouse moves within one cell call this again and again, so an unchanged cell returns without a
// repaint. There is no range check: callers must pass a cell that exists.
void COneClickBorderBox::Select(std::int32_t column, std::int32_t row) {
  if (column == column_ && row == row_) return;
  column_ = column;
  row_ = row;
  InvalidateView();
}

void COneClickBorderBox::Choose() { SendChoice(*this, Receiver, GetBorder()); }

void COneClickBorderBox::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const bool mouse = event->Kind == vcore::evMouseDown || event->Kind == vcore::evMouseMove;
  if (mouse) {
    // What the event says is read before it is stopped.
    const bool press = event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) != 0;
    const std::int32_t x = event->X() - kSelectFrame, y = event->Y - kSelectFrame;
    StopEvent(event);
    // The test for negative values must come before the division in Select's arguments, since -1 /
    // kCell is 0 and would pick the first cell from the frame.
    const bool onCell = x >= 0 && y >= 0 && x < kBorderColumns * kCell && y < kBorderRows * kCell;
    if (!onCell) {
      // Moving off the cells keeps the last selection, while a left press on the frame or outside
      // the panel cancels.
      if (press) Cancel();
      return;
    }
    // Selecting comes first, since Choose sends the selected border. A move or another button only
    // selects.
    Select(x / kCell, y / kCell);
    if (press) Choose();
    return;
  }
  if (IsKey(event)) {
    const std::int32_t last = static_cast<std::int32_t>(kBorderCount) - 1;
    const std::int32_t at = row_ * kBorderColumns + column_;
    std::int32_t next = at;
    switch (KeyOf(event)) {
      // Left and right run through all borders in number order, so right from the end of a row
      // goes to the start of the next, and from the last border to the first.
      case kKeyLeft: next = at == 0 ? last : at - 1; break;
      case kKeyRight: next = at == last ? 0 : at + 1; break;
      // Adding kBorderRows - 1 rather than subtracting 1 keeps the value from going negative,
      // where % would give -1; from row 0 it leads to the last row. The column stays the same.
      case kKeyUp: next = ((row_ + kBorderRows - 1) % kBorderRows) * kBorderColumns + column_; break;
      case kKeyDown: next = ((row_ + 1) % kBorderRows) * kBorderColumns + column_; break;
      default:
        if (!EndKey(event)) vcont::CViewControl::ReceiveEvent(event);
        return;
    }
    StopEvent(event);
    Select(next % kBorderColumns, next / kBorderColumns);
    return;
  }
  vcont::CViewControl::ReceiveEvent(event);
}

// --- Entry functions ------------------------------------------------------------------------------

std::uint32_t DoOneClickColorBox(view::CNodeView* owner, std::uint32_t context, const vcom::CRect& rect,
                                 TUserColors* userColors, vgr::TColor* color) {
  COneClickColorBox panel;
  panel.Init(rect, userColors);
  // The owner thus receives cmPanelChoice while the panel is still running, before this function
  // returns the same choice through color.
  panel.Receiver = owner;
  // Without an owner the panel runs its own loop, and context is not used.
  const std::uint32_t result = owner != nullptr ? owner->RunModal(&panel, context) : panel.Exec();
  // The caller's colour is left as it was unless the run ended with cmOK. It is read before Done
  // closes the panel.
  if (result == vcore::cmOK && color != nullptr) *color = panel.GetColor();
  panel.Done();
  return result;
}

// Works like DoOneClickColorBox: the owner is told during the run, and index is written only on
// cmOK.
std::uint32_t DoOneClickBorderBox(view::CNodeView* owner, std::uint32_t context, const vcom::CRect& rect,
                                  std::uint32_t* index) {
  COneClickBorderBox panel;
  panel.Init(rect);
  panel.Receiver = owner;
  const std::uint32_t result = owner != nullptr ? owner->RunModal(&panel, context) : panel.Exec();
  if (result == vcore::cmOK && index != nullptr) *index = panel.GetBorder();
  panel.Done();
  return result;
}

}  // namespace sw_dlg2
