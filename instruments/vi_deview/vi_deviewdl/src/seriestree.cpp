// The series tree: its items (check box, swatch, series menu, keys), its
// view and pane, and the colour, axis and line-width pop-ups.
#include "vi_deviewdl/seriestree.h"

#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "rtbase/str.h"
#include "vi_cdeview/form.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vwin.h"
#include "w32/resource.h"

namespace {

// Frame-only, kept on top and off the task bar: the window is a short-lived box over the tree, run
// modally by RunPick.
constexpr std::uint32_t kPopUpStyle = vwin::wsFrame | vwin::wsNoTaskBar | vwin::wsStayOnTop;
constexpr INT kPickLineHeight = 18;
constexpr INT kPickBoxHeight = 22;
constexpr INT kCheckGap = 2;
// Longest axis name shown in the pick list, without the terminating zero; Build cuts longer names
// to fit its buffer.
constexpr INT kPickNameHigh = 31;
// The stock mouse cursor while the axis list or the width box runs.
constexpr std::uint32_t kPickMouse = 5;
constexpr vgr::TColor kAutomaticSwatch = 0xFFFFFF;

const char* AxisText() { return "Osa"_cz; }
const char* ColourText() { return "Barva"_cz; }
const char* WidthText() { return "Tloušťka čáry"_cz; }
const char* TreeExpandText() { return "Rozvinout"_cz; }
const char* TreeCollapseText() { return "Skrýt"_cz; }

// Finds the module by the address of a function in this file, so the check icons are looked up in
// the binary that holds this code, even when another program has loaded it.
void* SeriesModule() { return w32::ModuleOfAddress(reinterpret_cast<const void*>(&PickColor)); }

// One pop-up: a colour grid, an axis list or a line-width box in a
// frame-only window that holds the mouse, ended by the box's own marks or
// a press outside it (which cancels the colour grid and confirms the
// other two with what they show).
class CPickPopUp : public vwin::CPopUpWindow {
 public:
  enum class TKind { kColour, kAxis, kWidth };
  explicit CPickPopUp(TKind kind) : kind_(kind) {}

  // Sizes the window for its kind, then sets up and registers just the one control that kind
  // needs. Of the rectangle, only x and y are used; value is the axis line or the line width and
  // is ignored for a colour.
  void Build(const view::TRect& at, std::int32_t colour, vchart::CAxisList* axes, INT value) {
    // Kept so that Escape in the width box can put the first width back.
    opened_ = value;
    INT w = kPickBoxWidth, h = kPickBoxHeight;
    if (kind_ == TKind::kColour) {
      w = kColourPopUpWidth;
      h = kColourPopUpHeight;
    } else if (kind_ == TKind::kAxis) {
      // One line per axis, and at least one, so a null or empty list still gives a visible box.
      // Three axes give 3 * 18 = 54 plus the list's frame on both sides.
      h = std::max<INT>(1, axes != nullptr ? INT(axes->count) : 1) * kPickLineHeight + 2 * vcont::CListBox::kFrame;
    }
    // The outer size grows by the window frame, while w and h stay the inner size that the control
    // fills.
    INT fw = w, fh = h;
    vcore::AdjustWindowSize(fw, fh, false, false, false);
    vwin::CWindow::Init(view::TRect{at.x, at.y, fw, fh}, kPopUpStyle, "");
    const view::TRect inside{0, 0, w, h};
    if (kind_ == TKind::kColour) {
      grid_.Init(inside, 1);
      grid_.Receiver = this;
      grid_.SetColorSelect(vgr::TColor(colour));
      Register(&grid_);
      grid_.Select();
    } else if (kind_ == TKind::kAxis) {
      list_.Init(inside);
      list_.Receiver = this;
      char name[kPickNameHigh + 1] = {};
      for (vlist::CListElem* e = axes != nullptr ? axes->first : nullptr; e != nullptr; e = e->next) {
        rtbase::StrAssign(kPickNameHigh, name, DWORD(std::strlen(vchart::AxisOf(e)->Name)), vchart::AxisOf(e)->Name);
        list_.AddString(name);
      }
      list_.SetSel(value);
      Register(&list_);
      list_.Select();
    } else {
      box_.Init(inside, value, 0, kMaxLineWidth, 1);
      box_.SetOptions(vcont::eoNotifyOnEnter);
      box_.Receiver = this;
      Register(&box_);
      box_.Select();
    }
  }

  // Turns the control's keys and notices into the end of the modal run. The axis list ends as soon
  // as its selection moves, so one click or arrow key is a choice.
  void ReceiveEvent(vcore::TEvent* event) override {
    vwin::CPopUpWindow::ReceiveEvent(event);
    if (event->Kind == vcore::evKeyDown) {
      const DWORD vk = vcore::KeyVirtual(event->Code);
      if (vk == vcore::VK_ESCAPE) {
        // Escape cancels the colour grid only. The width box gets its opening value back and then
        // answers cmOK, so the caller receives the old width; the axis list confirms the line it
        // shows.
        if (kind_ == TKind::kColour) return End(vcore::cmCancel, event);
        if (kind_ == TKind::kWidth) box_.SetValue(opened_);
        return End(vcore::cmOK, event);
      }
      if (kind_ == TKind::kWidth && (vk == vcore::VK_RETURN || vk == vcore::VK_TAB)) return End(vcore::cmOK, event);
    } else if (event->Kind == vcore::evCommand) {
      const DWORD code = event->Code;
      if (kind_ == TKind::kColour && code == vcont::ncColorChosen) return End(vcore::cmOK, event);
      if (kind_ != TKind::kColour && (code == vcont::ncTextChanged || code == vcont::ncSelectionConfirmed ||
                                      (kind_ == TKind::kAxis && code == vcont::ncSelectionMoved)))
        return End(vcore::cmOK, event);
    }
  }

  // The stock mouse cursor is switched just for the modal run and set back to 0 after it; the
  // colour grid runs without the switch.
  std::uint32_t Exec() override {
    if (kind_ == TKind::kColour) return vwin::CPopUpWindow::Exec();
    vgr::SetStockMouse(kPickMouse);
    const std::uint32_t answer = vwin::CPopUpWindow::Exec();
    vgr::SetStockMouse(0);
    return answer;
  }

  // Finishes all three controls whatever the kind. The callers read the chosen value before this,
  // since the value lives in the control.
  void Done() override {
    grid_.Done();
    list_.Done();
    box_.Done();
    vwin::CPopUpWindow::Done();
  }

  vgr::TColor Colour() { return grid_.GetSelColor(); }
  INT Line() const { return list_.GetSel(); }
  INT Value() { return box_.GetValue(); }

 protected:
  void PressedOutside() override {
    if (kind_ == TKind::kColour) return vwin::CPopUpWindow::PressedOutside();
    EndModal(vcore::cmOK);
  }

 private:
  // Stops the event before ending the run, so the key or notice that closed the box is not handled
  // further.
  void End(DWORD code, vcore::TEvent* event) {
    StopEvent(event);
    EndModal(code);
  }
  TKind kind_;
  INT opened_ = 0;
  vcolor::CColorBoxWin grid_;
  vcont::CListBox list_;
  vcont::CIntegerCountBox box_;
};

DWORD RunPick(view::CNodeView* root, CPickPopUp& popUp) {
  // A null root falls back to the background view; with neither, the pop-up is not run and the
  // caller sees a cancel.
  if (root == nullptr) root = view::PBackground;
  if (root == nullptr) return vcore::cmCancel;
  const DWORD answer = root->RunModal(&popUp, view::rmAsIs);
  return answer;
}

}  // namespace

// --- Items ----------------------------------------------------------------------------------

void CSeriesTreeItem::SetText(const char* text) {
  COutlineItem::SetText(text);
  Refresh();
}

void CSeriesTreeItem::GetText(DWORD high, char* text) {
  rtbase::StrAssign(high, text, DWORD(Text.size()), Text.c_str());
}

// An item not yet in a view has nothing to repaint, so its text may be set beforehand.
void CSeriesTreeItem::Refresh() {
  if (OwnerView != nullptr) OwnerView->InvalidateItem(this);
}

void CSeriesTreeItem::OnOpen() {
  // The check state changes before the reports go out, so a receiver that looks at the item sees
  // the new state.
  if (!Has(kSeriesFixedCheck)) SetChecked(!Checked());
  if (OwnerView == nullptr) return;
  Refresh();
  OwnerView->Report(kSeriesSelected);
  if (!HasChildren()) OwnerView->Report(kSeriesOpened);
}

// True means the key was used. Without Alt only the space bar on a leaf counts, acting like an
// open; other keys are left to the caller.
bool CSeriesTreeItem::HandleKey(vcore::TEvent* event) {
  const DWORD code = event->Code;
  const DWORD ch = vcore::KeyChar(code);
  const bool alt = (code & vcore::kcAlt) != 0;
  if (!alt) {
    if (ch >= 32) {
      if (ch != ' ' || HasChildren()) return false;
      OnOpen();
      return true;
    }
    return false;
  }
  const DWORD vk = vcore::KeyVirtual(code);
  if (vk == 'M') {
    view::CPopUpMenu* menu = GetPopupMenu();
    // GetPopupMenu hands over a new menu, which must be deleted on each path out of this branch.
    if (menu == nullptr || OwnerView == nullptr) {
      delete menu;
      return menu != nullptr;
    }
    view::TRect r;
    OwnerView->GetItemRect(this, r);
    // The menu opens at the row's lower left corner: a row at y 40 with height 18 puts it at 58,
    // before the change to absolute coordinates.
    INT x = r.x, y = r.y + r.h;
    OwnerView->ConvertToAbs(x, y);
    const DWORD command = OwnerView->RunPopupMenu(menu, x, y);
    delete menu;
    if (command != 0) OwnerView->MakeEvent(vcore::evCommand, command, 0, 0, this);
    return true;
  }
  // Alt+A counts as used even on an item with children, where it does nothing.
  if (vk == 'A') {
    if (!HasChildren() && OwnerView != nullptr) OwnerView->Report(kSeriesOpened);
    return true;
  }
  if (HasChildren() || OwnerView == nullptr) return false;
  if (vk == 'C' || vk == 'W' || vk == 'X') {
    // These letters match the shortcuts shown by GetPopupMenu. The edit works on the view's
    // current item.
    OwnerView->EditCurrent(vk == 'C' ? cmSeriesColour : vk == 'W' ? cmSeriesWidth : cmSeriesAxis);
    return true;
  }
  return false;
}

// Draws from left to right, moving x past each part so that the label starts after the last one
// drawn. Check box and swatch belong to leaves only.
void CSeriesTreeItem::Paint(INT x, INT y, INT rowHeight, bool focused) {
  if (vgr::TIcon icon = GetIcon(); icon != nullptr) {
    INT iw = 0, ih = 0;
    vgr::GetIconSize(icon, iw, ih);
    vgr::PutIcon(x, y + (rowHeight - ih) / 2, icon);
    x += iw + 2;
  }
  if (!HasChildren() && OwnerView != nullptr) {
    vgr::TIcon box = OwnerView->CheckIcons[Checked() ? 1 : 0];
    INT bw = 0, bh = 0;
    vgr::GetIconSize(box, bw, bh);
    if (Has(kSeriesCheckBox)) {
      vgr::PutIcon(x, y + (rowHeight - bh) / 2, box);
      x += bw + kCheckGap;
    }
    if (Has(kSeriesSwatch)) {
      // The swatch is sized from the check icon: a 16 by 16 icon gives a box 32 wide and 14 high,
      // centred in the row. Colour -1 stands for automatic.
      const INT sh = bh - 2;
      vgr::SetGCSolidPaper(true);
      vgr::SetGCPaperColor(Colour == -1 ? kAutomaticSwatch : vgr::TColor(Colour));
      vgr::SetGCInkColor(0);
      vgr::BoxFill(x, y + (rowHeight - sh) / 2, 2 * bw, sh, true);
      x += 2 * bw + kCheckGap;
    }
  }
  PaintLabel(x, y, rowHeight, focused);
}

// Must add the same widths that Paint steps over. With a 16 pixel icon, a check box adds 18, a
// swatch 34 and the margin 2, so 54 in all.
INT CSeriesTreeItem::GetWidth() {
  INT w = COutlineItem::GetWidth();
  if (!HasChildren() && OwnerView != nullptr) {
    INT bw = 0, bh = 0;
    vgr::GetIconSize(OwnerView->CheckIcons[0], bw, bh);
    if (Has(kSeriesCheckBox)) w += bw + kCheckGap;
    if (Has(kSeriesSwatch)) w += 2 * bw + kCheckGap;
    w += 2;
  }
  return w;
}

// The caller owns the returned menu. Null means no menu: a leaf without kSeriesMenu, or an array.
view::CPopUpMenu* CSeriesTreeItem::GetPopupMenu() {
  if (HasChildren()) {
    auto* menu = new view::CPopUpMenu;
    if (IsExpanded()) menu->AddItem(TreeCollapseText(), nullptr, -1, nullptr, nullptr, cmOutlineCollapse);
    else menu->AddItem(TreeExpandText(), nullptr, -1, nullptr, nullptr, cmOutlineExpand);
    return menu;
  }
  if (!Has(kSeriesMenu) || Has(kSeriesArray)) return nullptr;
  auto* menu = new view::CPopUpMenu;
  // The 3D viewer's series are not bound to axes: no axis item there.
  if (vi_cdeview::ViewerForm().Form != vi_cdeview::TViewerFormKind::k3D)
    menu->AddItem(AxisText(), "Alt+X", -1, nullptr, nullptr, cmSeriesAxis);
  menu->AddItem(ColourText(), "Alt+C", -1, nullptr, nullptr, cmSeriesColour);
  menu->AddItem(WidthText(), "Alt+W", -1, nullptr, nullptr, cmSeriesWidth);
  return menu;
}

// --- The view and the pane ------------------------------------------------------------------

CSeriesTreeView::CSeriesTreeView() {
  void* module = SeriesModule();
  CheckIcons[0] = vgr::InitResIconNum(module, kCheckIconOff);
  CheckIcons[1] = vgr::InitResIconNum(module, kCheckIconOn);
}

CSeriesTreeView::~CSeriesTreeView() {
  vgr::DoneIcon(CheckIcons[0]);
  vgr::DoneIcon(CheckIcons[1]);
}

void CSeriesTreeView::Init(const view::TRect& rect, vchart::CAxisList* axes) {
  Axes = axes;
  CPaneOutlineView::Init(rect);
}

void CSeriesTreeView::Done() {
  vgr::DoneIcon(CheckIcons[0]);
  vgr::DoneIcon(CheckIcons[1]);
  CPaneOutlineView::Done();
}

void CSeriesTreeView::Report(DWORD code) {
  // Opening has its own receiver; the other codes go to Receiver. The event lives on the stack and
  // carries the view, so the receiver must ask the view for the current item.
  view::CEventHandler* target = code == kSeriesOpened ? OpenReceiver : Receiver;
  if (target == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evBroadcast;
  ev.Code = code;
  ev.Data = this;
  target->ReceiveEvent(&ev);
}

void CSeriesTreeView::SelectItem(COutlineItem* item) {
  CPaneOutlineView::SelectItem(item);
  Report(kSeriesSelected);
  // An array item sends a second report after the general one.
  if (item != nullptr && (item->State & kSeriesArray) != 0) Report(kSeriesArraySelected);
}

void CSeriesTreeView::DeselectAll() {
  CPaneOutlineView::DeselectAll();
  Report(kSeriesDeselected);
  // Sent whether or not an array was selected, so receivers must accept it at any time.
  Report(kSeriesArrayDeselected);
}

// Runs the pop-up under the current item's row and reports only a confirmed answer. Without a
// current item, or for an unknown command, it returns cmCancel.
DWORD CSeriesTreeView::EditCurrent(DWORD command) {
  CSeriesTreeItem* item = Current();
  if (item == nullptr) return vcore::cmCancel;
  view::TRect r;
  GetItemRect(item, r);
  INT x = r.x, y = r.y + r.h;
  ConvertToAbs(x, y);
  const view::TRect at{x, y, r.w, r.h};
  DWORD answer = vcore::cmCancel, report = 0;
  if (command == cmSeriesColour) {
    // The picker writes straight into the item's field, so the new value is in place before the
    // repaint and the report.
    answer = PickColor(view::PBackground, at, item->Colour);
    report = kSeriesColourChanged;
  } else if (command == cmSeriesAxis) {
    answer = PickAxis(view::PBackground, at, Axes, item->AxisIndex);
    report = kSeriesAxisChanged;
  } else if (command == cmSeriesWidth) {
    answer = PickLineWidth(view::PBackground, at, item->LineWidth);
    report = kSeriesWidthChanged;
  }
  if (answer == vcore::cmOK) {
    item->Refresh();
    Report(report);
  }
  return answer;
}

// Carries out the three series commands here and still returns the command to the caller.
DWORD CSeriesTreeView::RunPopupMenu(view::CPopUpMenu* menu, INT x, INT y) {
  const DWORD command = CPaneOutlineView::RunPopupMenu(menu, x, y);
  if (CurrentItem != nullptr && (command == cmSeriesColour || command == cmSeriesAxis || command == cmSeriesWidth))
    EditCurrent(command);
  return command;
}

void CSeriesTreePane::Init(const view::TRect& rect, vchart::CAxisList* axes) {
  // Set first, because CreateParts passes the list on to the view it makes.
  Axes = axes;
  COutlinePane::Init(rect);
}

void CSeriesTreePane::CreateParts() {
  // The view is made before the base creates its parts, so the base finds View already filled with
  // the series kind; an existing view is kept.
  if (View == nullptr) {
    auto* v = new CSeriesTreeView;
    v->Init(view::TRect{0, 0, Rect.w, Rect.h}, Axes);
    View = v;
    Register(View);
    View->Show();
  }
  COutlinePane::CreateParts();
}

// --- Pop-ups --------------------------------------------------------------------------------

DWORD PickColor(view::CNodeView* root, const view::TRect& rect, std::int32_t& colour) {
  CPickPopUp popUp(CPickPopUp::TKind::kColour);
  popUp.Build(rect, colour, nullptr, 0);
  const DWORD answer = RunPick(root, popUp);
  // A confirmed grid with no colour chosen leaves the caller's colour as it was, as does a cancel.
  if (answer == vcore::cmOK && popUp.Colour() != vcolor::CColorBoxWin::kNoColor)
    colour = std::int32_t(popUp.Colour());
  popUp.Done();
  return answer;
}

DWORD PickAxis(view::CNodeView* root, const view::TRect& rect, vchart::CAxisList* axes, INT& index) {
  CPickPopUp popUp(CPickPopUp::TKind::kAxis);
  popUp.Build(rect, 0, axes, index);
  const DWORD answer = RunPick(root, popUp);
  // Line -1, no selection, leaves the index unchanged.
  if (answer == vcore::cmOK && popUp.Line() >= 0) index = popUp.Line();
  popUp.Done();
  return answer;
}

DWORD PickLineWidth(view::CNodeView* root, const view::TRect& rect, INT& width) {
  CPickPopUp popUp(CPickPopUp::TKind::kWidth);
  popUp.Build(rect, 0, nullptr, width);
  const DWORD answer = RunPick(root, popUp);
  // After Escape this stores the opening width again, since the box answers cmOK with that value
  // restored.
  if (answer == vcore::cmOK) width = popUp.Value();
  popUp.Done();
  return answer;
}
