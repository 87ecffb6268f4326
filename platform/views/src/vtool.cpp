// Tool boxes: icon buttons and check buttons that send commands into their
// window, spaces, rows and placed views.
#include "views/vtool.h"

#include <algorithm>

#include "view_internal.h"
#include "views/vgr.h"
#include "views/view.h"

namespace vtool {

namespace {
constexpr std::int32_t kToolMargin = 2;   // around the rows
constexpr std::int32_t kToolSpace = 8;    // an AddSpace gap
constexpr std::int32_t kToolRowGap = 2;
}  // namespace

// --- CToolButton ---------------------------------------------------------------------------------

void CToolButton::Init(const TRect& rect, vgr::TIcon icon, vgr::TIcon greyIcon, std::uint32_t command,
                       const char* help) {
  // Forwards to the Init below without a text, so the natural size comes from the icon alone.
  Init(rect, icon, greyIcon, nullptr, command, help);
}

// A rect whose width and height are both 0 asks for the natural size: the icon and the text side
// by side with kNaturalMargin on each side. With either one non-zero the rect is taken as given.
void CToolButton::Init(const TRect& rect, vgr::TIcon icon, vgr::TIcon greyIcon, const char* text,
                       std::uint32_t command, const char* help) {
  TRect r = rect;
  Text = text ? text : "";
  if (r.w == 0 && r.h == 0) {
    std::int32_t iw = 0, ih = 0;
    // Sizes stay 0 when there is no icon, and likewise for an empty text, so the missing part adds
    // nothing to the sum below.
    if (icon) vgr::GetIconSize(icon, iw, ih);
    std::int32_t tw = 0, th = 0;
    if (!Text.empty()) {
      vgr::TGContext* gc = GetPGContext(vcont::gckToolButton);
      vgr::HFONT font = gc && gc->Font ? gc->Font : vgr::DefaultFont();
      tw = vgr::GetTextW2(font, static_cast<std::uint32_t>(Text.size()), Text.data());
      th = vgr::GetTextD(font);
    }
    // The gap counts only when both parts are there: a 16 wide icon with a 30 wide text gives 46 +
    // kIconTextGap + 2 * kNaturalMargin, the icon alone 16 + 2 * kNaturalMargin.
    r.w = iw + tw + (iw && tw ? kIconTextGap : 0) + 2 * kNaturalMargin;
    r.h = std::max(ih, th) + 2 * kNaturalMargin;
  }
  CView::Init(r);
  Icon = icon;
  GreyIcon = greyIcon;
  Command = command;
  SetHelpText(help);
  Options &= ~view::ofSelectable;  // tool buttons take no focus
}

void CToolButton::SetChecked(bool on) {
  // An unchanged state costs no repaint, so callers may set it as often as they like.
  if (checked_ == on) return;
  checked_ = on;
  InvalidateView();
}

void CToolButton::Press() {
  pressed_ = true;
  InvalidateView();
}

void CToolButton::Release() {
  pressed_ = false;
  InvalidateView();
}

// Sends Command to the top view as an evCommand event. A button that has no top yet sends nothing.
void CToolButton::Fire() {
  view::CView* top = GetTop();
  if (!top) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = Command;
  ev.Target = top;
  top->LaunchEvent(&ev);
}

void CToolCheckBox::Fire() {
  // The state flips before the command goes out, so a receiver that asks Checked() gets the new
  // state.
  SetChecked(!checked_);
  CToolButton::Fire();
}

void CToolRadio::Fire() {
  // A press on a radio that is already checked leaves it checked and still sends the command.
  SetChecked(true);
  // The other radios are cleared before the command is sent, so its receiver finds one checked in
  // GetData. A radio whose direct owner is not a CToolBox clears no others.
  if (auto* box = dynamic_cast<CToolBox*>(Owner)) box->UncheckOtherRadios(this);
  CToolButton::Fire();
}

void CToolButton::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    StopEvent(event);
    // The command goes along the window's focus chain: a box inside a
    // view (a viewer's own tool bar) brings that view into the chain, as
    // a click anywhere else in it does; the view's own focused part keeps
    // the keys.
    if (Owner != nullptr && Owner->Owner != nullptr && !dynamic_cast<view::CBackground*>(Owner->Owner))
      Owner->Owner->Select();
    // With the mouse captured the release comes here even when it happens outside the button;
    // without it pressed_ could stay set.
    BeginCaptureMouse();
    Press();
    return;
  }
  if (event->Kind == vcore::evMouseUp && pressed_) {
    StopEvent(event);
    EndCaptureMouse();
    // The position is relative to the button, and the right and bottom edges are outside: at
    // Rect.w 24, x 23 fires and x 24 does not. Sliding off before the release is how the user
    // takes a press back.
    const bool inside = event->X() >= 0 && event->Y >= 0 && event->X() < Rect.w && event->Y < Rect.h;
    Release();
    // The disabled state is read at the release, so a button disabled while it was held sends
    // nothing. Fire comes last, after pressed_ is cleared and the capture ended, because the
    // command's receiver may do anything.
    if (inside && !IsDisabled()) Fire();
    return;
  }
  view::CView::ReceiveEvent(event);
}

void CToolButton::PaintView() {
  const bool in = pressed_ || checked_;
  UseContext(in ? vcont::gckToolButtonPressed : vcont::gckToolButton);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (in) vgr::BorderFrame(0, 0, Rect.w, Rect.h, -1, 0);
  const vgr::TIcon icon = IsDisabled() ? (GreyIcon ? GreyIcon : nullptr) : Icon;
  // Only a held button moves its picture by a pixel; a checked one that is not held shares the
  // pressed look but stays in place.
  const std::int32_t shift = pressed_ ? 1 : 0;
  std::int32_t iw = 0, ih = 0;
  if (icon) {
    vgr::GetIconSize(icon, iw, ih);
    // IconX and IconY of 0 or more are fixed places; a negative one centres the icon on that axis.
    // TextX and TextY work the same way for the text.
    vgr::PutIcon((IconX >= 0 ? IconX : (Rect.w - iw) / 2) + shift, (IconY >= 0 ? IconY : (Rect.h - ih) / 2) + shift,
                 icon);
  }
  if (Text.empty()) return;
  // The context is the paint's own copy: the text goes from its origin
  // as the top-left corner whatever justification it holds.
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  const vgr::HFONT font = gc->Font ? gc->Font : vgr::DefaultFont();
  const std::int32_t tw = vgr::GetTextW2(font, static_cast<std::uint32_t>(Text.size()), Text.data());
  const std::int32_t th = vgr::GetTextD(font);
  if (IsDisabled()) vgr::SetGCTextColor(gc->BShadow);
  vgr::SetGCTextJustify(vgr::tjLeft | vgr::tjTop);
  vgr::OutTextXY2((TextX >= 0 ? TextX : (Rect.w - tw) / 2) + shift, (TextY >= 0 ? TextY : (Rect.h - th) / 2) + shift,
                  static_cast<std::uint32_t>(Text.size()), Text.data());
}

// --- CToolPopUpButton ----------------------------------------------------------------------------

void CToolPopUpButton::ReceiveEvent(vcore::TEvent* event) {
  // A left press in the rightmost kArrowW pixels opens the panel at once, on the press and without
  // a capture. Elsewhere, or when disabled, the press goes on as that of a plain button, whose
  // release ends in this class's Fire.
  if (event && event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) &&
      event->X() >= Rect.w - kArrowW && !IsDisabled()) {
    StopEvent(event);
    PopUp();
    return;
  }
  CToolButton::ReceiveEvent(event);
}

void CToolPopUpButton::PaintView() {
  CToolButton::PaintView();
  // The arrow: a small triangle pointing down, centred in its strip.
  const std::int32_t x0 = Rect.w - kArrowW + 2, y0 = Rect.h / 2 - 1;
  vgr::SetGCInkColor(IsDisabled() ? 0x808080 : 0);
  // Three lines, each a pixel shorter at both ends: x0 to x0 + 5, then x0 + 1 to x0 + 4, then x0 +
  // 2 to x0 + 3.
  for (std::int32_t i = 0; i < 3; ++i) vgr::Line(x0 + i, y0 + i, x0 + 5 - i, y0 + i);
}

// The same command as a plain button's, with the current Value() in Info so that the receiver
// knows which value was picked.
void CToolPopUpButton::Fire() {
  view::CView* top = GetTop();
  if (!top) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = Command;
  ev.Info = Value();
  ev.Target = top;
  top->LaunchEvent(&ev);
}

// Runs no panel and answers that nothing was picked, in which case PopUp sends no command.
bool CToolPopUpButton::RunPanel(view::CNodeView*, const TRect&) { return false; }

// The point under the button's lower left corner, in the coordinates of the top's children; width
// and height stay 0, as only the place is meant. A button at (50, 30) of height 22 under a client
// offset of (4, 24) gives (46, 28).
TRect CToolPopUpButton::PanelPlace() {
  std::int32_t x = 0, y = 0, cx = 0, cy = 0;
  view::CView* top = GetTop();
  if (top == nullptr || !PosInTop(x, y)) return TRect{};
  // The top's children lie in its client area.
  top->GetClientOffset(cx, cy);
  return TRect{x - cx, y - cy + Rect.h, 0, 0};
}

void CToolPopUpButton::PopUp() {
  auto* owner = dynamic_cast<view::CNodeView*>(GetTop());
  if (owner == nullptr) return;
  const TRect place = PanelPlace();
  // The panel takes the selection while it runs; the view that had it
  // gets it back, so that the picked value's command reaches it.
  view::CView* selected = owner->Current;
  const bool picked = RunPanel(owner, place);
  // The panel may have removed or deleted views while it ran. The remembered pointer is therefore
  // only compared, and is called through after the search has found it among the children.
  const std::vector<view::CView*>& children = owner->Children();
  if (selected != nullptr && owner->Current != selected &&
      std::find(children.begin(), children.end(), selected) != children.end())
    selected->Select();
  if (picked) Fire();
  InvalidateView();
}

// --- CToolBox ------------------------------------------------------------------------------------

CToolBox::~CToolBox() {
  // The box deletes only the buttons it made itself; views given to AddView stay the caller's.
  // Forget takes a button out of the box before it is deleted.
  for (Entry& e : entries_) {
    if (!e.owned || !e.view) continue;
    Forget(e.view);
    delete e.view;
  }
}

void CToolBox::Init(const TRect& rect, bool vertical) {
  CView::Init(rect);
  vertical_ = vertical;
  Options &= ~view::ofSelectable;
  // With no entries yet this gives the box its smallest thickness, the two margins: 2 + 0 + 2 = 4.
  Layout();
}

// Each kind of entry comes in through here. The entry's values are, in order, the view, space, row
// break, owned and the flags; a space or a row break has no view and so nothing to register.
void CToolBox::Add(Entry e) {
  entries_.push_back(e);
  if (e.view) Register(e.view);
  Layout();
}

CToolButton* CToolBox::AddTool(vgr::TIcon icon, vgr::TIcon greyIcon, std::uint32_t command, const char* help) {
  auto* b = new CToolButton;
  b->Init(TRect{0, 0, ButtonW, ButtonH}, icon, greyIcon, command, help);
  Add(Entry{b, false, false, true, 0});
  return b;
}

CToolCheckBox* CToolBox::AddCheck(vgr::TIcon icon, vgr::TIcon greyIcon, std::uint32_t command, const char* help,
                                  bool checked) {
  auto* b = new CToolCheckBox;
  b->Init(TRect{0, 0, ButtonW, ButtonH}, icon, greyIcon, command, help);
  // Set before the button joins the box, and no command is sent for it.
  b->SetChecked(checked);
  Add(Entry{b, false, false, true, 0});
  return b;
}

CToolRadio* CToolBox::AddRadio(vgr::TIcon icon, vgr::TIcon greyIcon, std::uint32_t command, const char* help) {
  auto* b = new CToolRadio;
  b->Init(TRect{0, 0, ButtonW, ButtonH}, icon, greyIcon, command, help);
  Add(Entry{b, false, false, true, 0});
  return b;
}

// The order of the entries is the order of the bits in GetData and SetData, so adding a radio at
// the end leaves the earlier bits alone.
std::vector<CToolRadio*> CToolBox::Radios() const {
  std::vector<CToolRadio*> out;
  for (const Entry& e : entries_) {
    if (!e.view || !view::Alive(e.view)) continue;
    if (auto* r = dynamic_cast<CToolRadio*>(e.view)) out.push_back(r);
  }
  return out;
}

// Bit i stands for the i-th radio: with three radios and the second checked the result is 2.
// Radios from the 65th on are left out, as they have no bit.
std::uint64_t CToolBox::GetData() const {
  const std::vector<CToolRadio*> radios = Radios();
  std::uint64_t set = 0;
  for (std::size_t i = 0; i < radios.size() && i < 64; ++i)
    if (radios[i]->Checked()) set |= std::uint64_t{1} << i;
  return set;
}

void CToolBox::SetData(std::uint64_t set) {
  const std::vector<CToolRadio*> radios = Radios();
  // Each bit is applied as it is, so a set of 5 checks the first and the third radio. Shifting a
  // 64-bit value by 64 or more is undefined, hence the test of i first.
  for (std::size_t i = 0; i < radios.size(); ++i) radios[i]->SetChecked(i < 64 && ((set >> i) & 1) != 0);
}

void CToolBox::UncheckOtherRadios(const CToolRadio* kept) {
  for (CToolRadio* r : Radios())
    if (r != kept) r->SetChecked(false);
}

void CToolBox::AddView(view::CView* view, std::uint32_t flags) {
  if (!view) return;
  // Not owned: once the view has ended or has another owner, the next Layout drops its entry.
  Add(Entry{view, false, false, false, flags});
}

void CToolBox::AddSpace() { Add(Entry{nullptr, true, false, false, 0}); }
void CToolBox::NewRow() { Add(Entry{nullptr, false, true, false, 0}); }

// Several buttons may carry the same command; Enable, Disable, Check and Uncheck act on them all,
// while FindTool and the two queries look at the first.
std::vector<CToolButton*> CToolBox::Tools(std::uint32_t command) const {
  std::vector<CToolButton*> out;
  for (const Entry& e : entries_) {
    if (!e.view || !view::Alive(e.view)) continue;
    if (auto* b = dynamic_cast<CToolButton*>(e.view); b && b->Command == command) out.push_back(b);
  }
  return out;
}

CToolButton* CToolBox::FindTool(std::uint32_t command) const {
  const std::vector<CToolButton*> tools = Tools(command);
  return tools.empty() ? nullptr : tools.front();
}

void CToolBox::Enable(std::uint32_t command) {
  for (CToolButton* b : Tools(command))
    if (b->IsDisabled()) {
      b->SetDisable(false);
      b->InvalidateView();
    }
}

void CToolBox::Disable(std::uint32_t command) {
  for (CToolButton* b : Tools(command))
    if (!b->IsDisabled()) {
      b->SetDisable(true);
      b->InvalidateView();
    }
}

// Sets the look only and sends no command. A radio checked this way does not clear its neighbours;
// that happens in CToolRadio::Fire.
void CToolBox::Check(std::uint32_t command) {
  for (CToolButton* b : Tools(command)) b->SetChecked(true);
}

void CToolBox::Uncheck(std::uint32_t command) {
  for (CToolButton* b : Tools(command)) b->SetChecked(false);
}

// A command without a button counts as neither enabled nor checked.
bool CToolBox::IsEnabled(std::uint32_t command) const {
  const CToolButton* b = FindTool(command);
  return b && !b->IsDisabled();
}

bool CToolBox::IsChecked(std::uint32_t command) const {
  const CToolButton* b = FindTool(command);
  return b && b->Checked();
}

void CToolBox::Layout() {
  // Placing the children and resizing the box can lead back here; the flag turns such a nested
  // call into nothing while the rows are being built.
  if (layingOut_) return;
  layingOut_ = true;
  // Views of the caller's that ended or were taken out leave the rows.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [this](const Entry& e) {
                                  return e.view && !e.owned && (!view::Alive(e.view) || e.view->Owner != this);
                                }),
                 entries_.end());
  // Along: x in a horizontal box (y in a vertical one); across: the row.
  std::int32_t along = kToolMargin, across = kToolMargin, rowSize = 0;
  const std::int32_t length = vertical_ ? Rect.h : Rect.w;
  std::vector<std::pair<view::CView*, std::uint32_t>> row;
  // The place across the row needs the thickness of its thickest item, so it is set when the row
  // is complete. With tvCenterY, an item 16 high in a row of 24 moves down by 4.
  auto placeRow = [&] {
    for (auto& [v, flags] : row) {
      TRect r = v->Rect;
      const std::int32_t size = vertical_ ? r.w : r.h;
      const std::int32_t off = (flags & tvCenterY) ? (rowSize - size) / 2 : 0;
      if (vertical_) r.x = across + off;
      else r.y = across + off;
      v->NewRect(r);
    }
    row.clear();
  };
  auto nextRow = [&] {
    placeRow();
    across += rowSize + kToolRowGap;
    along = kToolMargin;
    rowSize = 0;
  };
  // A filling item counts as 0 here because it takes whatever is left and should not push itself
  // onto a new row.
  auto extent = [&](const Entry& e) { return (e.flags & tvFill) ? 0 : vertical_ ? e.view->Rect.h : e.view->Rect.w; };
  const std::int32_t end = length - kToolMargin;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.rowBreak) {
      nextRow();
      continue;
    }
    if (e.space) {
      along += kToolSpace;
      continue;
    }
    // A box that has no length yet keeps everything in one row. A row that is not empty also means
    // i is at least 1, which the look at entries_[i - 1] relies on.
    if (WrapRows && !row.empty() && length > 0) {
      // A group (the items between two spaces) that does not fit goes on
      // a new row whole; a group longer than a row breaks where it must.
      std::int32_t group = 0;
      if (entries_[i - 1].space)
        for (std::size_t k = i; k < entries_.size() && entries_[k].view; ++k) group += extent(entries_[k]);
      // In a box 100 long the end is 98: after a space at 70, a group of two 20 wide buttons would
      // reach 110, so both go to the next row. Inside a group only the item's own extent is
      // tested.
      if (along + std::max(group, extent(e)) > end) nextRow();
    }
    TRect r = e.view->Rect;
    if (e.flags & tvFill) {
      // The rest of the row up to the margin: with length 200 and along at 60 the item gets 138,
      // and never less than 0.
      if (vertical_) r.h = std::max(0, length - kToolMargin - along);
      else r.w = std::max(0, length - kToolMargin - along);
    }
    if (vertical_) r.y = along;
    else r.x = along;
    e.view->NewRect(r);
    along += vertical_ ? r.h : r.w;
    rowSize = std::max(rowSize, vertical_ ? r.w : r.h);
    row.emplace_back(e.view, e.flags);
  }
  placeRow();
  // Two rows of 24 give 2 + 24 + 2 + 24 + 2 = 54.
  const std::int32_t size = across + rowSize + kToolMargin;
  TRect r = Rect;
  if (vertical_) r.w = size;
  else r.h = size;
  // The base's NewRect is called by name, since the box's own would start another Layout.
  if (r.w != Rect.w || r.h != Rect.h) CNodeView::NewRect(r);
  layingOut_ = false;
}

void CToolBox::NewRect(const TRect& rect) {
  CNodeView::NewRect(rect);
  // A new length can change where the rows wrap, and with that the thickness of the box.
  Layout();
}

void CToolBox::PaintView() {
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // A local copy, so the ink change below does not reach the context shared by the buttons. The
  // caller's context is set again at the end, before the copy goes out of scope.
  vgr::TGContext face = *GetPGContext(vcont::gckToolButton);
  vgr::SetGContext(&face);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  face.InkColor = face.BShadow;
  if (vertical_) vgr::Line(Rect.w - 1, 0, Rect.w - 1, Rect.h - 1);
  else vgr::Line(0, Rect.h - 1, Rect.w - 1, Rect.h - 1);
  vgr::SetGContext(gc);
}

void Init_() { view::Init_(); }

}  // namespace vtool
