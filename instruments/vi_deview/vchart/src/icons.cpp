// The chart views' icon buttons: loading the embedded icons and painting
// one button.
#include "vchart/icons.h"

#include "views/vcont.h"
#include "views/vscreen.h"
#include "w32/resource.h"

namespace vchart {

namespace {

constexpr DWORD kRaisedBorder = 4;
constexpr DWORD kPressedBorder = 5;
constexpr INT kButtonBorder = 1;

// The module the chart library is linked into (its icons live there).
void* ChartModule() { return w32::ModuleOfAddress(reinterpret_cast<const void*>(&LoadChartIcons)); }

}  // namespace

// The icons must have consecutive resource numbers: first 100 and count 3 load 100 to 102. Both
// arrays need room for count icons, and FreeChartIcons is to be given the same count.
void LoadChartIcons(DWORD first, INT count, vgr::TIcon* normal, vgr::TIcon* gray) {
  void* module = ChartModule();
  for (INT k = 0; k < count; ++k) vgr::InitResIconsNum(module, first + DWORD(k), &normal[k], &gray[k]);
}

void FreeChartIcons(INT count, vgr::TIcon* normal, vgr::TIcon* gray) {
  for (INT k = 0; k < count; ++k) vgr::DoneIcons(normal[k], gray[k]);
}

// Needs an open graphics context, as SetIconButtonPressed provides with InitGC.
void PaintIconButton(view::CView& view, const TIconButton& button, vgr::TIcon normal, vgr::TIcon gray) {
  const view::TRect& r = button.Rect;
  const bool pressed = button.Pressed;
  const vgr::TIcon icon = button.Enabled ? normal : gray;
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  // A copy, so that drawing does not alter the view's shared context. It is local, which is why
  // the saved context must be set again before the return.
  vgr::TGContext look = *view.GetPGContext(pressed ? vcont::gckRaisedPressed : vcont::gckRaised);
  vgr::SetGContext(&look);
  vgr::BorderFrame(r.x, r.y, r.w, r.h, pressed ? -kButtonBorder : kButtonBorder,
                   pressed ? kPressedBorder : kRaisedBorder);
  const INT k = pressed ? 1 : 0;
  // Centred, and one pixel right and down when pressed: a button at 10 and 4 pixels wider than the
  // icon draws it at 12, or 13 when pressed.
  vgr::PutIcon((r.w - kButtonIconSide) / 2 + r.x + k, (r.h - kButtonIconSide) / 2 + r.y + k, icon);
  vgr::SetGContext(saved);
}

void SetIconButtonPressed(view::CView& view, TIconButton& button, bool on, vgr::TIcon normal, vgr::TIcon gray) {
  if (button.Pressed == on) return;
  // Stored before the context is asked for, so a later paint shows the right state even if none is
  // available now.
  button.Pressed = on;
  if (!view.InitGC()) return;
  PaintIconButton(view, button, normal, gray);
  view.DoneGC();
}

}  // namespace vchart
