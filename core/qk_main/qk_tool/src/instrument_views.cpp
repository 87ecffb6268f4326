// Instruments and their views, stock contexts, position conversion and
// the minimum window sizes.
#include "qk_tool/instrument_views.h"

#include <algorithm>

#include "qk_vinst/instrument.h"
#include "views/vscreen.h"
#include "views/vview.h"

namespace qk_tool {

namespace {

// The client area a tool window is measured around.
constexpr qk::INT kToolClientSide = 2;

struct TMinSizes {
  TSize Outer[2] = {kDefaultMinOuterSize, kDefaultMinOuterSize};  // normal, tool
  TSize Inner[2] = {kDefaultMinInnerSize, kDefaultMinInnerSize};
};
TMinSizes g_minSizes;

// The offsets of an instrument's coordinates against the screen (or its
// window), through the chain of its owners.
bool Offsets(qk_vinst::CInstrument* instrument, bool windowRelative, qk::INT& dx, qk::INT& dy) {
  dx = dy = 0;
  if (instrument == nullptr) return false;
  if (windowRelative) {
    view::CView* shown = GetViewFromInstr(instrument);
    if (shown != nullptr && shown != instrument) {
      dx = -shown->Rect.x;
      dy = -shown->Rect.y;
    }
  }
  qk_vinst::CInstrument* top = instrument;
  for (qk_vinst::CInstrument* owner = instrument->PVOwner; owner != nullptr; owner = owner->PVOwner) {
    owner->IConvertSubordinatedToSelf(dx, dy, top);
    top = owner;
  }
  top->ConvertToAbs(dx, dy);
  return dx != 0 || dy != 0;
}

}  // namespace

void Init() {
  using namespace vcore;
  const qk::INT cxMinTrack = GetSystemMetrics(SM_CXMINTRACK), cyMinTrack = GetSystemMetrics(SM_CYMINTRACK);
  const qk::INT cxMin = GetSystemMetrics(SM_CXMIN), cyMin = GetSystemMetrics(SM_CYMIN);
  const qk::INT cxFrame = GetSystemMetrics(SM_CXFRAME), cyFrame = GetSystemMetrics(SM_CYFRAME);
  const qk::INT cxDlg = GetSystemMetrics(SM_CXDLGFRAME), cyDlg = GetSystemMetrics(SM_CYDLGFRAME);
  const qk::INT caption = GetSystemMetrics(SM_CYCAPTION), smallCaption = GetSystemMetrics(SM_CYSMCAPTION);
  g_minSizes.Outer[0] = {std::max(cxMinTrack, cxMin), std::max(cyMinTrack, cyMin)};
  g_minSizes.Inner[0] = {std::max(cxMinTrack - 2 * cxFrame, cxMin - 2 * cxDlg),
                         std::max(cyMinTrack - 2 * cyFrame - caption, cyMin - 2 * cyDlg - caption)};
  // A tool window around a client area of 2 x 2 with a caption and a
  // system menu (a fixed frame and the small caption).
  std::int32_t w = kToolClientSide, h = kToolClientSide;
  AdjustWindowSize(w, h, true, true, false);
  g_minSizes.Outer[1] = {w, h};
  g_minSizes.Inner[1] = {w - 2 * cxDlg, h - 2 * cyDlg - smallCaption};
}

void ResetMinWindowSizes() { g_minSizes = TMinSizes{}; }

vgr::TGContext* GetPQKGContext(std::uint32_t index) { return vcore::GCArray(index); }

// The runtime's stock contexts are the framework's own here, so both
// tables are one.
vgr::TGContext* GetPCWGContext(std::uint32_t index) { return GetPQKGContext(index); }

view::CView* GetViewFromInstr(qk_vinst::CInstrument* instrument) {
  if (!instrument || !(instrument->Options & view::ofInstrument)) return nullptr;
  view::CView* window = instrument->Owner;
  if ((instrument->StateFlags & qk_vinst::sfInWindow) && window && (window->Options & view::ofOwnerInPlace))
    return window;
  return instrument;
}

qk_vinst::CInstrument* GetInstrFromView(view::CView* view) {
  if (view == nullptr) return nullptr;
  if (view->Options & view::ofOwnerInPlace) {
    // An instrument window: the instrument it shows in its client area.
    if (auto* node = dynamic_cast<view::CNodeView*>(view))
      for (view::CView* child : node->Children())
        if (auto* instrument = dynamic_cast<qk_vinst::CInstrument*>(child))
          if (GetViewFromInstr(instrument) == view) return instrument;
    return nullptr;
  }
  return dynamic_cast<qk_vinst::CInstrument*>(view);
}

bool IConvertToAbs(qk_vinst::CInstrument* instrument, bool windowRelative, qk::INT& x, qk::INT& y) {
  qk::INT dx = 0, dy = 0;
  const bool moved = Offsets(instrument, windowRelative, dx, dy);
  x += dx;
  y += dy;
  return moved;
}

bool IConvertToRel(qk_vinst::CInstrument* instrument, bool windowRelative, qk::INT& x, qk::INT& y) {
  qk::INT dx = 0, dy = 0;
  const bool moved = Offsets(instrument, windowRelative, dx, dy);
  x -= dx;
  y -= dy;
  return moved;
}

bool IConvertPositionFromVOwnerToVOwner(qk_vinst::CInstrument* fromOwner, qk_vinst::CInstrument* toOwner,
                                        qk::INT& x, qk::INT& y) {
  if (fromOwner == toOwner) return false;
  const bool first = fromOwner != nullptr && IConvertToAbs(fromOwner, false, x, y);
  if (toOwner == nullptr) return first;
  // The position is made relative to the new owner only when the first
  // step moved it.
  const bool second = first && IConvertToRel(toOwner, false, x, y);
  return first && second;
}

void GetMinWindowSize(bool toolWindow, TSize& size) { size = g_minSizes.Outer[toolWindow ? 1 : 0]; }

void GetMinClientSize(bool toolWindow, TSize& size) { size = g_minSizes.Inner[toolWindow ? 1 : 0]; }

bool CheckMinWindowSize(bool toolWindow, qk_vinst::CInstrument* instrument) {
  if (!instrument) return false;
  TSize minimum;
  GetMinClientSize(toolWindow, minimum);
  return instrument->Rect.w >= minimum.Width && instrument->Rect.h >= minimum.Height;
}

}  // namespace qk_tool
