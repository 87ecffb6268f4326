// The layer bar of a table view (dv_grid/dlg_layerbar.h): the navigation
// buttons, the tabs' geometry, scrolling and hit test, and the choices and
// renames it tells the table view.
#include "dv_grid/dlg_layerbar.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dv_grid/dlg_options.h"
#include "dv_grid/editline.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/icons.h"
#include "dv_grid/layers.h"
#include "dv_grid/texts.h"
#include "qk/cp1250.h"
#include "rtbase/case.h"
#include "utilkit/rect.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vscreen.h"

using namespace qk::literals;

namespace dv_grid_ {
// Keeps a row of layer tabs for a table view, paints them and reports choices and renames to that
// view. Layers count from 1. first_ is the leftmost tab and shown_ the number that fit from there;
// SetLayerW works out shown_ and has to run after a change of first_, of a name or of the width,
// because TabX, HitTab and the painting rely on both. A click goes through HitTab to Choose or
// Rename, the navigation buttons come as commands to StepTo or Choose, and Tell sends the outcome
// to view_.
const char* const _LayerName = "Jméno vrstvy"_cz;
const char* const _BadLayerName = "V názvu vrstvy použity nepovolené znaky!"_cz;
const char* const _LayerExists = "Jméno vrstvy již existuje!"_cz;
}  // namespace dv_grid_

namespace sw_dlg2 {

namespace {

constexpr std::uint32_t kBarContext = 17;
// The gap between tabs, the name's inset, the room a counted tab takes
// and what the last tab must leave to the bar's edge.
constexpr std::int32_t kTabGap = 10;
constexpr std::int32_t kNameInset = 5;
constexpr std::int32_t kNameY = 3;
constexpr std::int32_t kCountAdvance = 13;
constexpr std::int32_t kFitRoom = 4;
constexpr std::int32_t kSlope = 3;
// A tab's upper right corner is at x + w + 13, while its right neighbour starts at x + w + 10, so
// the two overlap and the order of painting shows.
constexpr std::int32_t kTabEnd = 13;
constexpr std::int32_t kTabBottom = 7;
constexpr std::int32_t kTabStartRoom = 12;
constexpr vgr::TColor kWhite = 0xFFFFFF, kBlack = 0;
constexpr std::uint32_t kRenameHigh = 32;
// The event kinds whose framework commands the bar passes to the view.
constexpr std::uint32_t kCommandKinds = 0x7000;

// A navigation button: its command goes straight to the bar.
class CLayerBarButton final : public vtool::CToolButton {
 public:
  void Fire() override {
    auto* bar = dynamic_cast<CLayerBar*>(Owner);
    if (bar == nullptr) return;
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = Command;
    bar->ReceiveEvent(&ev);
  }
};

struct TBarButton {
  std::uint32_t command;
  vgr::TIcon* icon;
  vgr::TIcon* grey;
};

std::int32_t Scaled(std::int32_t v) {
  std::int32_t x = v, y = 0;
  utilkit::ScaleToDisplay(x, y);
  return x;
}

}  // namespace

void CLayerBar::Init(const vcore::TRect& rect, sw_dta::CLayerList* layers, sw_expr::CTableExprEngine* engine,
                     view::CNodeView* view) {
  layers_ = layers;
  engine_ = engine;
  view_ = view;
  gc_ = *vcore::GCArray(kBarContext);
  gc_.Flags = vgr::gcOwned;
  height_ = Scaled(kLayerBarHeight);
  view::CNodeView::Init(vcore::TRect{rect.x, rect.y, rect.w, height_});
  const TBarButton kinds[] = {
      {cmFirstLayer, &dv_grid_::iconFirstPage, &dv_grid_::iconGFirstPage},
      {cmPrevLayerTab, &dv_grid_::iconPrevPage, &dv_grid_::iconGPrevPage},
      {cmNextLayerTab, &dv_grid_::iconNextPage, &dv_grid_::iconGNextPage},
      {cmLastLayer, &dv_grid_::iconLastPage, &dv_grid_::iconGLastPage},
  };
  std::int32_t x = 0;
  for (const TBarButton& k : kinds) {
    auto* b = new CLayerBarButton;
    b->Init(vcore::TRect{x, 0, height_, height_}, *k.icon, *k.grey, k.command, nullptr);
    Register(b);
    buttons_.push_back(b);
    x += height_;
  }
  // The 4 is the number of entries in kinds: with height_ 20 the buttons end at 80 and the tabs
  // start at 92.
  tabStart_ = 4 * height_ + kTabStartRoom;
  first_ = 1;
  // Measures names with gc_ and compares with Rect, so both must be set by now.
  SetLayerW();
}

void CLayerBar::Done() {
  // The buttons end with the bar, then it frees them.
  view::CNodeView::Done();
  for (vtool::CToolButton* b : buttons_) delete b;
  buttons_.clear();
  view_ = nullptr;
}

vgr::TGContext* CLayerBar::GetPGContext(std::uint32_t kind) {
  return kind == view::gckDefault ? &gc_ : view::CNodeView::GetPGContext(kind);
}

vtool::CToolButton* CLayerBar::Button(std::uint32_t command) {
  for (vtool::CToolButton* b : buttons_)
    if (b->Command == command) return b;
  return nullptr;
}

// Without a list the bar acts as if there were one layer.
std::int32_t CLayerBar::LayerCount() const { return layers_ != nullptr ? layers_->GetLastIndex() : 1; }

std::int32_t CLayerBar::NameWidth(std::int32_t layer) {
  char name[sw_dta::kLayerNameHigh + 2] = {};
  if (layers_ != nullptr) layers_->GetUsrName(layer, sw_dta::kLayerNameHigh + 1, name);
  const std::uint32_t n = std::uint32_t(std::strlen(name));
  return n == 0 ? 0 : vgr::GetTextW2(gc_.Font, n, name);
}

void CLayerBar::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  // Starts again from the first tab; the next PaintView scrolls back to the current one.
  first_ = 1;
  SetLayerW();
}

void CLayerBar::SetLayerW() {
  shown_ = 0;
  std::int32_t x = tabStart_;
  for (std::int32_t layer = first_; layer <= LayerCount(); ++layer) {
    const std::int32_t w = NameWidth(layer);
    // With tabs from 92, names 40 wide and a bar of 250, x goes 92, 145, 198, 251: three tabs
    // pass, and the fourth fails as 251 + 40 + 4 is over 250.
    if (x + w + kFitRoom >= Rect.w) break;
    x += w + kCountAdvance;
    ++shown_;
  }
}

void CLayerBar::SetButtons() {
  const std::int32_t n = LayerCount();
  const bool back = n > 1 && current_ > 1, forward = n > 1 && current_ < n;
  for (vtool::CToolButton* b : buttons_) {
    const bool on = b->Command == cmFirstLayer || b->Command == cmPrevLayerTab ? back : forward;
    if (b->IsDisabled() == on) {
      b->SetDisable(!on);
      b->InvalidateView();
    }
  }
}

void CLayerBar::Scroll() {
  // One tab at a time, with a new count after each step, since names differ in width. With first_
  // 1, current_ 5 and three tabs shown throughout, first_ ends at 3. The second condition stops
  // the loop when not even the current tab fits and shown_ is 0.
  while (current_ >= first_ + shown_ && first_ < current_) {
    ++first_;
    SetLayerW();
  }
  while (current_ < first_ && first_ > 1) {
    --first_;
    SetLayerW();
  }
}

// A tab that is not on show gives -1, which PaintOneTab takes as nothing to paint and StepTo as a
// reason to scroll.
std::int32_t CLayerBar::TabX(std::int32_t layer) {
  if (layer < first_ || layer >= first_ + shown_) return -1;
  std::int32_t x = tabStart_;
  for (std::int32_t l = first_; l < layer; ++l) x += NameWidth(l) + kTabGap;
  return x;
}

void CLayerBar::PaintTab(std::int32_t layer, std::int32_t x, bool current, bool first) {
  const std::int32_t w = NameWidth(layer), h = height_;
  vgr::SetGCSolidPaper(true);
  vgr::SetGCInkColor(kBlack);
  if (current) {
    const std::int32_t xs[] = {x - kSlope, x + kSlope, x + w + kTabBottom, x + w + kTabEnd};
    const std::int32_t ys[] = {1, h - 1, h - 1, 1};
    vgr::SetGCPaperColor(kWhite);
    vgr::PolygonFill(4, 0, xs, 0, ys, true);
    // Joined to the grid above.
    vgr::SetGCInkColor(kWhite);
    vgr::Line(x - kSlope, 0, x + w + kTabEnd, 0);
    vgr::SetGCInkColor(kBlack);
  } else {
    // Behind its left neighbour a tab begins at half height, which takes five corners. The first
    // tab has no neighbour there and uses the first four; the fifth is then unused.
    const std::int32_t xs[] = {first ? x - kSlope : x, x + kSlope, x + w + kTabBottom, x + w + kTabEnd, x + kSlope};
    const std::int32_t ys[] = {first ? 1 : h / 2, h - 1, h - 1, 1, 1};
    vgr::SetGCPaperColor(gc_.PaperColor);
    vgr::PolygonFill(first ? 4 : 5, 0, xs, 0, ys, true);
  }
  char name[sw_dta::kLayerNameHigh + 2] = {};
  if (layers_ != nullptr) layers_->GetUsrName(layer, sw_dta::kLayerNameHigh + 1, name);
  vgr::SetGCSolidPaper(false);
  vgr::SetGCTextColor(kBlack);
  if (name[0] != 0) vgr::OutTextXY(x + kNameInset, kNameY, std::uint32_t(std::strlen(name) - 1), name);
}

void CLayerBar::PaintTabs(std::int32_t current) {
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(gc_.PaperColor);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  // Back to front: the current tab last, in front of its neighbours.
  for (std::int32_t l = first_ + shown_ - 1; l >= first_; --l)
    if (l != current) PaintTab(l, TabX(l), false, l == first_);
  if (TabX(current) >= 0) PaintTab(current, TabX(current), true, current == first_);
}

void CLayerBar::PaintLayer() { PaintTabs(current_); }

void CLayerBar::PaintView() {
  // Scroll comes first because it may change first_ and shown_, which the painting reads.
  Scroll();
  SetButtons();
  PaintLayer();
}

void CLayerBar::PaintOneTab(std::int32_t layer, std::int32_t current) {
  const std::int32_t x = TabX(layer);
  if (x < 0) return;
  // The tabs as a whole painting shows them, within this tab's reach (its
  // slopes included, which its neighbours share).
  if (!InitGCRect(vcore::TRect{x - kSlope, 0, NameWidth(layer) + kTabEnd + kSlope + 1, Rect.h})) return;
  // All shown tabs are painted, but within the rectangle set above, so the overlapping neighbours
  // come out right.
  PaintTabs(current);
  DoneGC();
}

void CLayerBar::PaintSelectLayer(std::int32_t layer) { PaintOneTab(layer, layer); }

// No layer has number 0, so every shown tab is painted as not current.
void CLayerBar::PaintDeselectLayer(std::int32_t layer) { PaintOneTab(layer, 0); }

void CLayerBar::PaintViewLayer() {
  InvalidateView();
  // Paints at once if a context can be had; otherwise the invalidated view is left to a later
  // painting.
  if (InitGC()) {
    PaintView();
    DoneGC();
  }
}

std::int32_t CLayerBar::HitTab(std::int32_t x, std::int32_t y) {
  if (x <= tabStart_ - kSlope || x >= Rect.w || y < 2 || y > height_ - 3) return 0;
  std::int32_t left = tabStart_;
  for (std::int32_t l = first_; l < first_ + shown_ && left < Rect.w; ++l) {
    const std::int32_t w = NameWidth(l);
    // A tab answers up to 4 past its name. With left 92 and width 40, x 135 hits it, while 136
    // already belongs to the next tab.
    if (x < left + w + kFitRoom) return l;
    left += w + kTabGap;
  }
  return 0;
}

void CLayerBar::Tell(std::uint32_t code, std::uint32_t info) {
  if (view_ == nullptr) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evBroadcast;
  ev.Code = code;
  ev.Info = info;
  ev.Data = this;
  // The view gets the event before this returns, so the bar's fields must be up to date when Tell
  // is called.
  view_->ReceiveEvent(&ev);
}

void CLayerBar::Choose(std::int32_t layer) {
  if (layer < 1 || layer > LayerCount()) return;
  current_ = layer;
  Scroll();
  SetButtons();
  PaintViewLayer();
  Tell(cmLayerChosen, std::uint32_t(layer));
}

void CLayerBar::StepTo(std::int32_t layer) {
  if (layer < 1 || layer > LayerCount()) return;
  // Beside a shown tab only the two tabs are painted again.
  if (TabX(layer) < 0 || TabX(current_) < 0) {
    Choose(layer);
    return;
  }
  // current_ still holds the old tab here; it is painted as not current, then the new one as
  // current, and current_ moves on before the view is told.
  PaintDeselectLayer(current_);
  PaintSelectLayer(layer);
  current_ = layer;
  SetButtons();
  Tell(cmLayerChosen, std::uint32_t(layer));
}

void CLayerBar::Rename(std::int32_t layer) {
  if (layers_ == nullptr || view_ == nullptr) return;
  char old[sw_dta::kLayerNameHigh + 2] = {};
  layers_->GetUsrName(layer, sw_dta::kLayerNameHigh + 1, old);
  char name[kRenameHigh + 1] = {};
  std::memcpy(name, old, std::min(sizeof old, sizeof name) - 1);
  if (sw_dlg::DoNameBox(view_, vcom::CRect(), std::uint32_t(std::strlen(dv_grid_::_LayerName)), dv_grid_::_LayerName,
                        kRenameHigh, name) != vcore::cmOK)
    return;
  // Checks run on capitals in copies; the layer keeps the name as typed.
  char upper[kRenameHigh + 1] = {}, oldUpper[sizeof old] = {};
  std::memcpy(upper, name, sizeof upper);
  std::memcpy(oldUpper, old, sizeof old);
  rtbase::StrUpper(kRenameHigh, upper);
  rtbase::StrUpper(sizeof oldUpper - 1, oldUpper);
  if (!sw_dlg::ValidateName(kRenameHigh, upper)) {
    vdlg::DoMessageBox(view_, dv_grid_::_Warning, dv_grid_::_BadLayerName, nullptr, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
    return;
  }
  // The layer's own name is no clash (an unchanged name, or one in another case).
  if (upper[0] != 0 && std::strcmp(upper, oldUpper) != 0 && engine_ != nullptr &&
      engine_->CheckIdConflict(kRenameHigh, upper)) {
    vdlg::DoMessageBox(view_, dv_grid_::_Warning, upper, dv_grid_::_LayerExists, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
    return;
  }
  layers_->SetName(layer, kRenameHigh, name);
  // The new name may be wider or narrower, so the tabs are counted again before painting.
  SetLayerW();
  PaintViewLayer();
  Tell(cmLayerRenamed, std::uint32_t(layer));
}

void CLayerBar::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // The window's framework commands act on the table even from the bar.
  if ((event->Kind & kCommandKinds) && dv_grid::IsPassedFrameworkCommand(event->Code)) {
    if (view_ != nullptr) view_->ReceiveEvent(event);
    return;
  }
  if (Owner == nullptr) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() == vcore::mbLeft || event->Button() == vcore::mbRight)) {
    // A press brings the window that holds the bar forward first.
    if (event->Button() == vcore::mbLeft) Owner->Select();
    const std::int32_t hit = HitTab(event->X(), event->Y);
    // Besides the empty part of the bar, this covers the buttons, whose presses go on to the base
    // class.
    if (hit == 0) {
      view::CNodeView::ReceiveEvent(event);
      return;
    }
    StopEvent(event);
    // The left button chooses, the right one renames; with RenameAllowed null renaming is allowed.
    if (event->Button() == vcore::mbLeft) {
      if (view_ != nullptr) Choose(hit);
    } else if (RenameAllowed == nullptr || *RenameAllowed) {
      Rename(hit);
    }
    return;
  }
  if ((event->Kind & vcore::evAnyCommand) && view_ != nullptr) {
    const std::int32_t n = LayerCount();
    switch (event->Code) {
      case cmFirstLayer:
        StopEvent(event);
        if (current_ != 1) {
          // Going straight to the first tab spares Scroll its steps back one at a time.
          first_ = 1;
          SetLayerW();
          Choose(1);
        }
        return;
      case cmLastLayer:
        StopEvent(event);
        if (current_ != n) Choose(n);
        return;
      case cmPrevLayerTab:
        StopEvent(event);
        // At the first layer the event is still used up but nothing changes.
        if (current_ >= 2) StepTo(current_ - 1);
        return;
      case cmNextLayerTab:
        StopEvent(event);
        if (current_ < n) StepTo(current_ + 1);
        return;
      default: break;
    }
  }
  view::CNodeView::ReceiveEvent(event);
}

}  // namespace sw_dlg2
