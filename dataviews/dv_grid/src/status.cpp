// The status bar of the table view (dv_grid/status.h).
#include "dv_grid/status.h"

#include <algorithm>
#include <utility>

#include "dv_grid/layerparams.h"
#include "dv_grid/texts.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/vscreen.h"

using namespace qk::literals;

namespace dv_grid_ {
// Holds the texts of the bar's six fields and paints them as sunken panels. The setters store a
// state and invalidate the view; FieldText turns that state into text when PaintView runs. A right
// click opens a menu of calculations, and the choice goes into Kind through SetMode, which keeps
// the menu mark in step. The bar calculates nothing itself: it broadcasts cmStatusRecalc to Notify
// and shows the number handed to SetValue, with the prefix of the current Kind.
const char* const _InsertMode = "Vkládání"_cz;
const char* const _OverwriteMode = "Přepisování"_cz;
const char* const _PointsSB = "Body";
const char* const _InchesSB = "Palce";
const char* const _CentimetersSB = "Centimetry";
const char* const _Modified = "Změna"_cz;
const char* const _NoneFormula = "Žádný"_cz;
const char* const _SumFormula = "Součet"_cz;
const char* const _AvgFormula = "Průměr"_cz;
const char* const _MaxFormula = "Maximum";
const char* const _MinFormula = "Minimum";
const char* const _CountFormula = "Počet čísel"_cz;
}  // namespace dv_grid_

namespace sw_dlg {

namespace {

// The calculation's text, its prefix included, is a string of highest
// index 31 (at most 32 characters).
constexpr std::uint32_t kValueHigh = 31;
// The framework's stock context of status lines, which a bar of its own
// paints with (a window gives the bar of its frame its status-bar context).
constexpr std::uint32_t kStatusLineContext = 17;
constexpr std::int32_t kTextInset = 2;
// The fields' left edges (display pixels); the file name takes the rest.
constexpr std::int32_t kFieldX[CStatus::fdCount] = {0, 150, 230, 310, 380, 510};

// Null gives an empty text; otherwise at most high bytes are kept.
std::string Cut(const char* text, std::uint32_t high) {
  if (text == nullptr) return {};
  std::string s(text);
  if (s.size() > high) s.resize(high);
  return s;
}

// A field's sunken panel: the shaded frame with its shadows swapped.
void SunkenField(std::int32_t x, std::int32_t w, std::int32_t h, std::int32_t f) {
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // The swap is made in the current graphics context, so it has to be undone after drawing or
  // later frames would come out sunken as well.
  std::swap(gc->TShadow, gc->BShadow);
  vgr::ShadedFrameFill(x, 0, w, h, f);
  std::swap(gc->TShadow, gc->BShadow);
}

const char* Prefix(std::uint32_t kind) {
  switch (kind) {
    case skSum: return dv_grid_::_SumPrefix;
    case skAverage: return dv_grid_::_AvgPrefix;
    case skMaximum: return dv_grid_::_MaxPrefix;
    case skMinimum: return dv_grid_::_MinPrefix;
    case skCount: return dv_grid_::_CountPrefix;
    default: return "";
  }
}

}  // namespace

CStatus::CStatus() {
  GCKind = kStatusLineContext;
  // Indexed by kind in the loop below, so the order here must follow the values skNone to skCount.
  const char* const items[] = {dv_grid_::_NoneFormula, dv_grid_::_SumFormula, dv_grid_::_AvgFormula,
                               dv_grid_::_MaxFormula,  dv_grid_::_MinFormula, dv_grid_::_CountFormula};
  for (std::uint32_t kind = skNone; kind <= skCount; ++kind)
    menu_.AddItem(items[kind], nullptr, -1, nullptr, nullptr, cmStatusKind + kind);
  // Marks the starting Kind, which SetMode later expects to find marked.
  menu_.Check(cmStatusKind + Kind);
}

void CStatus::Done() {
  menu_.DeallocateItems();
  view::CView::Done();
}

void CStatus::SetMode(std::uint32_t kind) {
  // The old mark has to go before Kind changes, since Kind is what names it. A value above skCount
  // falls back to skNone.
  menu_.Uncheck(cmStatusKind + Kind);
  Kind = kind > skCount ? skNone : kind;
  menu_.Check(cmStatusKind + Kind);
}

void CStatus::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  view::CView::ReceiveEvent(event);
  if (Notify == nullptr || event->Kind != vcore::evMouseDown) return;
  // Any mouse button selects Notify; just the right one goes on to the menu.
  Notify->Select();
  if (event->Button() != vcore::mbRight) return;
  StopEvent(event);
  // Kind is a public field: the marks follow what it holds now.
  for (std::uint32_t kind = skNone; kind <= skCount; ++kind) menu_.Uncheck(cmStatusKind + kind);
  SetMode(Kind);
  menu_.InitItems();
  std::int32_t x = event->X(), y = event->Y;
  ConvertToAbs(x, y);
  // Keeps the menu on the screen: with a width of 1000 and a menu of 120, x = 950 becomes 880. The
  // outer max makes a menu wider than the screen start at 0.
  x = std::max(0, std::min(x, vcore::ScreenWidth - menu_.Rect.w));
  y = std::max(0, std::min(y, vcore::ScreenDepth - menu_.Rect.h));
  const std::uint32_t command = menu_.DoMenu(x, y);
  // A result outside the menu's own commands leaves the calculation as it was and sends nothing.
  if (command < cmStatusKind || command > cmStatusKind + skCount) return;
  SetMode(command - cmStatusKind);
  // Sent even when the same kind is chosen again, so that choice also asks for a new calculation.
  view::CEventHandler::Send(Notify, vcore::evBroadcast, cmStatusRecalc);
}

void CStatus::SetValue(double value) {
  char text[kValueHigh + 1] = {};
  bool ok = false;
  rtbase::LngRealToStr(15, false, value, kValueHigh, text, ok);
  // When the number can't be converted, the prefix alone is shown.
  if (!ok) text[0] = 0;
  // The prefix goes in front; what no longer fits falls off the end.
  const char* prefix = Prefix(Kind);
  rtbase::StrPrepend(kValueHigh, text, rtbase::StrLength(kValueHigh, prefix), prefix);
  // The length is bounded because a full buffer of 32 characters has no closing zero.
  value_.assign(text, rtbase::StrLength(kValueHigh, text));
  InvalidateView();
}

void CStatus::ClearValue() {
  value_.clear();
  InvalidateView();
}

void CStatus::Set3DTable(bool on) {
  table3D_ = on;
  InvalidateView();
}

// The name is kept even while table3D_ is off; FieldText shows it once Set3DTable turns that on.
void CStatus::SetLayerName(const char* name) {
  layerName_ = Cut(name, kLayerNameHigh);
  InvalidateView();
}

void CStatus::SetFileName(const char* name) {
  fileName_ = Cut(name, kFileNameHigh);
  InvalidateView();
}

void CStatus::SetInsertMode(bool insert) {
  // An unchanged state returns without a repaint, as in the setters of units and modification
  // below.
  if (insert_ == insert) return;
  insert_ = insert;
  InvalidateView();
}

void CStatus::SetUnitsType(std::uint32_t units) {
  if (units_ == units) return;
  units_ = units;
  InvalidateView();
}

void CStatus::SetModified(bool modified) {
  if (modified_ == modified) return;
  modified_ = modified;
  InvalidateView();
}

std::string CStatus::FieldText(std::uint32_t field) const {
  switch (field) {
    case fdValue: return value_;
    case fdMode: return insert_ ? dv_grid_::_InsertMode : dv_grid_::_OverwriteMode;
    case fdUnits:
      // Any unit other than inches and centimetres is shown as points.
      return units_ == unInches ? dv_grid_::_InchesSB : units_ == unCentimetres ? dv_grid_::_CentimetersSB
                                                                               : dv_grid_::_PointsSB;
    case fdModified: return modified_ ? dv_grid_::_Modified : "";
    case fdLayer: return table3D_ ? layerName_ : "";
    case fdFile: return fileName_;
    default: return "";
  }
}

void CStatus::PaintView() {
  // The bar's own context (the status line's) gives its colours.
  const vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // Copied before the loop, because painting the fields changes the context's colours.
  const vgr::TColor paper = gc->PaperColor, ink = gc->TextColor;
  const std::int32_t f = vcore::HeightOfFrame;
  vgr::SetGCSolidPaper(true);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  for (std::uint32_t i = 0; i < fdCount; ++i) {
    const std::int32_t x = kFieldX[i];
    // Left edges ascend, so the first field starting beyond the bar ends the loop. In a bar 200
    // wide, field 1 gets min(230, 200) - 150 = 50 and field 2, at 230, is dropped.
    if (x >= Rect.w) break;
    const std::int32_t w = (i + 1 < fdCount ? std::min(kFieldX[i + 1], Rect.w) : Rect.w) - x;
    vgr::SetGCPaperColor(paper);
    SunkenField(x, w, Rect.h, f);
    const std::string text = FieldText(i);
    vgr::SetGCTextColor(ink);
    // The text is drawn without its own background over the filled panel; solid paper is switched
    // back on afterwards for the next panel's fill.
    vgr::SetGCSolidPaper(false);
    // The call takes the highest index, size() - 1, which would wrap to a huge number for an empty
    // text.
    if (!text.empty())
      vgr::OutTextXYClip(x + kTextInset + f, f, x + f, 0, w - 2 * f - kTextInset, Rect.h,
                         std::uint32_t(text.size() - 1), text.c_str());
    vgr::SetGCSolidPaper(true);
  }
}

}  // namespace sw_dlg
