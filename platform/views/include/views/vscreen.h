// The screen, the mouse and the stock graphics contexts of the framework
// core: window and screen metrics, the classic Windows colours, the system
// version the system asks about, mouse position and range, and the table of
// stock contexts that views use when they have no context of their own.
//
// The metrics are fixed (a 1280 x 1024 screen at 96 dots per inch), display
// or not, so that layouts and pictures do not depend on the machine. GUI
// thread only, except the constants.
#pragma once

#include <cstdint>

#include "views/vgr.h"

namespace vcore {

// A rectangle: position relative to its owner, width and height.
struct TRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
};
bool Contains(const TRect& r, std::int32_t x, std::int32_t y);
TRect Intersect(const TRect& a, const TRect& b);  // w or h 0 when they do not meet
bool IsEmpty(const TRect& r);

// Screen and window metrics (pixels).
inline constexpr std::int32_t ScreenWidth = 1280;
inline constexpr std::int32_t ScreenDepth = 1024;
inline constexpr std::int32_t ScreenResolution = 96;
inline constexpr std::int32_t HeightOfTitle = 18;      // a window's title bar
inline constexpr std::int32_t WinTitleSize = HeightOfTitle;
inline constexpr std::int32_t ZoomFrameWidth = 4;      // the frame of a resizable window
inline constexpr std::int32_t NoZoomFrameWidth = 3;    // the frame of a fixed-size window
inline constexpr std::int32_t HeightOfFrame = ZoomFrameWidth;
inline constexpr std::int32_t MenuBarHeight = 19;      // a menu bar line
inline constexpr std::int32_t HeightOfMenu = 2;        // the frame of menus and headers (a header: text + 2 x it)
inline constexpr std::int32_t ScrollBarSize = 16;
inline constexpr std::int32_t HeightOfFieldFrame = 2;  // the sunken frame of an edit field
inline constexpr std::int32_t HeightOfButton = 23;
// The time a text caret stays shown, and then hidden, as it blinks (ms).
inline constexpr std::uint32_t CursorBlinkDelay = 530;

// The platform's window metrics (GetSystemMetrics), as the frames above
// draw them: a window can be dragged no smaller than the minimum track
// size; captions are one pixel higher than their title bar.
enum : std::int32_t {
  SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYCAPTION = 4, SM_CXFRAME = 32, SM_CYFRAME = 33,
  SM_CXMIN = 28, SM_CYMIN = 29, SM_CXMINTRACK = 34, SM_CYMINTRACK = 35, SM_CYSMCAPTION = 51,
};
inline constexpr std::int32_t MinTrackWidth = 112;
inline constexpr std::int32_t MinTrackHeight = 27;
inline constexpr std::int32_t SmallTitleHeight = 14;
// The metric of that index; 0 for one the stand-in does not know.
std::int32_t GetSystemMetrics(std::int32_t index);
// The system setting for dragging full windows (SPI_GETDRAGFULLWINDOWS):
// on (the default), a view resized by the user is laid out and repainted
// live; off, an exclusive-or outline follows the mouse and the size is
// applied when the button is released. A process-wide setting (tests and
// hosts set it; GUI thread).
inline constexpr std::uint32_t SPI_GETDRAGFULLWINDOWS = 0x0026;
bool GetDragFullWindows();
void SetDragFullWindows(bool on);
// The outer size of a window around a client area of width x height: its
// frame and, with a caption, the (small, for a tool window) caption.
void AdjustWindowSize(std::int32_t& width, std::int32_t& height, bool caption, bool toolWindow, bool sizeable);

// The classic Windows colours by index (0 scroll bar, 1 desktop ... 13
// highlight, 14 highlight text, 15 button face, 16 button shadow ...).
inline constexpr int kWindowsColorCount = 31;
extern const vgr::TColor WindowsColor[kWindowsColorCount];
enum : int {
  wcScrollBar = 0, wcBackground = 1, wcActiveCaption = 2, wcInactiveCaption = 3, wcMenu = 4, wcWindow = 5,
  wcWindowFrame = 6, wcMenuText = 7, wcWindowText = 8, wcCaptionText = 9, wcActiveBorder = 10,
  wcInactiveBorder = 11, wcAppWorkspace = 12, wcHighlight = 13, wcHighlightText = 14, wcBtnFace = 15,
  wcBtnShadow = 16, wcGrayText = 17, wcBtnText = 18, wcInactiveCaptionText = 19, wcBtnHighlight = 20,
  wc3DDkShadow = 21, wc3DLight = 22, wcInfoText = 23, wcInfoBk = 24,
};

// The system the layer reports: an NT-family system (platform 2) of major
// version 5.
struct TOSInfo {
  std::uint32_t Platform;
  std::uint32_t Major;
  std::uint32_t Minor;
  std::uint32_t Build;
};
inline constexpr std::uint32_t kPlatformNT = 2;
extern const TOSInfo OSInfo;

// Stock graphics contexts by kind (12 text views, 13 and 20 to 27 and 31 to
// 34 controls, 15 status bars and panes, 18 headers ...); GCArray(kind)
// gives IGCArray's entry, DefaultGC above 35.
inline constexpr std::uint32_t kStockContextCount = 36;
extern vgr::TGContext IGCArray[kStockContextCount];
extern vgr::TGContext DefaultGC;
vgr::TGContext* GCArray(std::uint32_t kind);
// Fills the table (fonts need the Qt application); Init_ of view calls it.
void InitStockContexts();
// TRUE once the table is filled (false before the framework has started).
bool StockContextsReady();

// The mouse: its position on the screen, a range that holds it (a
// rectangle on the screen) and the scan code of the last key. Headless the
// position is the one last set or seen in an event. SetMouseXY moves the
// pointer there; NoteMouseXY records where an event saw it and moves the
// pointer only back into a range that holds it.
void GetMouseXY(std::int32_t& x, std::int32_t& y);
void SetMouseXY(std::int32_t x, std::int32_t y);
void NoteMouseXY(std::int32_t x, std::int32_t y);
void SetMouseRange(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
void FreeMouseRange();
bool GetMouseRange(TRect& range);  // FALSE when free
std::uint32_t LastScanCode();
void SetLastScanCode(std::uint32_t code);

}  // namespace vcore
