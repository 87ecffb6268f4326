// Screen constants, the classic Windows colours, the system version, the
// stock graphics contexts and the mouse of the framework core.
#include "views/vscreen.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>

#include "views/view.h"

namespace vcore {

namespace {
constexpr vgr::TColor C(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return vgr::MakeRGB(r, g, b); }

// Stock context kinds whose paper is the button face (controls, status
// bars and panes, headers).
bool ButtonFaceKind(std::uint32_t k) {
  return k == 13 || k == 15 || k == 18 || (k >= 20 && k <= 27) || (k >= 31 && k <= 34);
}

std::int32_t g_mouseX = 0, g_mouseY = 0;
bool g_ranged = false;
TRect g_range;
std::uint32_t g_scanCode = 0;
bool g_dragFullWindows = true;
bool g_stockReady = false;
}  // namespace

bool Contains(const TRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

TRect Intersect(const TRect& a, const TRect& b) {
  const std::int32_t x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  const std::int32_t x2 = std::min(a.x + a.w, b.x + b.w), y2 = std::min(a.y + a.h, b.y + b.h);
  return TRect{x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1)};
}

bool IsEmpty(const TRect& r) { return r.w <= 0 || r.h <= 0; }

const vgr::TColor WindowsColor[kWindowsColorCount] = {
    C(212, 208, 200), C(58, 110, 165),  C(10, 36, 106),   C(128, 128, 128), C(212, 208, 200), C(255, 255, 255),
    C(0, 0, 0),       C(0, 0, 0),       C(0, 0, 0),       C(255, 255, 255), C(212, 208, 200), C(212, 208, 200),
    C(128, 128, 128), C(10, 36, 106),   C(255, 255, 255), C(212, 208, 200), C(128, 128, 128), C(128, 128, 128),
    C(0, 0, 0),       C(212, 208, 200), C(255, 255, 255), C(64, 64, 64),    C(212, 208, 200), C(0, 0, 0),
    C(255, 255, 225), C(181, 181, 181), C(0, 0, 128),     C(166, 202, 240), C(192, 192, 192), C(49, 106, 197),
    C(212, 208, 200),
};

const TOSInfo OSInfo = {kPlatformNT, 5, 1, 2600};

vgr::TGContext IGCArray[kStockContextCount];
vgr::TGContext DefaultGC;

void InitStockContexts() {
  if (g_stockReady) return;
  // The table takes the stock fonts, which need the application.
  g_stockReady = QGuiApplication::instance() != nullptr;
  DefaultGC = vgr::TGContext{};
  DefaultGC.Font = vgr::DefaultFont();
  DefaultGC.TShadow = WindowsColor[wcBtnHighlight];
  DefaultGC.BShadow = WindowsColor[wcBtnShadow];
  vgr::UpdateShadowAltColors(&DefaultGC);
  for (std::uint32_t k = 0; k < kStockContextCount; ++k) {
    vgr::TGContext gc = DefaultGC;
    if (ButtonFaceKind(k)) {
      gc.PaperColor = WindowsColor[wcBtnFace];
      gc.TextColor = WindowsColor[wcBtnText];
      gc.TShadowAlt = WindowsColor[wc3DLight];
      gc.BShadowAlt = WindowsColor[wc3DDkShadow];
    } else {
      gc.PaperColor = WindowsColor[wcWindow];
      gc.TextColor = WindowsColor[wcWindowText];
    }
    if (k == 12) gc.Font = vgr::FixedFont();
    IGCArray[k] = gc;
  }
}

bool StockContextsReady() { return g_stockReady; }

std::int32_t GetSystemMetrics(std::int32_t index) {
  switch (index) {
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return NoZoomFrameWidth;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return ZoomFrameWidth;
    case SM_CYCAPTION:
      return HeightOfTitle + 1;
    case SM_CYSMCAPTION:
      return SmallTitleHeight + 1;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return MinTrackWidth;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      return MinTrackHeight;
    default:
      return 0;
  }
}

void AdjustWindowSize(std::int32_t& width, std::int32_t& height, bool caption, bool toolWindow, bool sizeable) {
  const std::int32_t frame = GetSystemMetrics(sizeable ? SM_CXFRAME : SM_CXDLGFRAME);
  width += 2 * frame;
  height += 2 * frame;
  if (caption) height += GetSystemMetrics(toolWindow ? SM_CYSMCAPTION : SM_CYCAPTION);
}

vgr::TGContext* GCArray(std::uint32_t kind) {
  InitStockContexts();
  return kind < kStockContextCount ? &IGCArray[kind] : &DefaultGC;
}

void GetMouseXY(std::int32_t& x, std::int32_t& y) {
  x = g_mouseX;
  y = g_mouseY;
}

namespace {

// Records the position, held to the range; TRUE when the range moved it.
bool KeepMouseXY(std::int32_t x, std::int32_t y) {
  g_mouseX = x;
  g_mouseY = y;
  if (g_ranged) {
    g_mouseX = std::clamp(x, g_range.x, g_range.x + std::max(0, g_range.w - 1));
    g_mouseY = std::clamp(y, g_range.y, g_range.y + std::max(0, g_range.h - 1));
  }
  return g_mouseX != x || g_mouseY != y;
}

void MovePointer() {
  if (view::IsGuiThread() && !view::IsHeadless()) QCursor::setPos(g_mouseX, g_mouseY);
}

}  // namespace

void SetMouseXY(std::int32_t x, std::int32_t y) {
  KeepMouseXY(x, y);
  MovePointer();
}

// An event's position is where the pointer already was when the event was
// made; moving the pointer there again would put it back where it has
// since left, so a click made right after a motion would land elsewhere.
void NoteMouseXY(std::int32_t x, std::int32_t y) {
  if (KeepMouseXY(x, y)) MovePointer();
}

void SetMouseRange(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  g_ranged = true;
  g_range = TRect{x, y, std::max(1, w), std::max(1, h)};
  SetMouseXY(g_mouseX, g_mouseY);
}

void FreeMouseRange() { g_ranged = false; }

bool GetMouseRange(TRect& range) {
  range = g_range;
  return g_ranged;
}

bool GetDragFullWindows() { return g_dragFullWindows; }
void SetDragFullWindows(bool on) { g_dragFullWindows = on; }

std::uint32_t LastScanCode() { return g_scanCode; }
void SetLastScanCode(std::uint32_t code) { g_scanCode = code; }

}  // namespace vcore
