// The busy window as the core shows it: a small window in front of the
// background with an animated picture on a black rounded box and two lines
// of text. UseBusyWindow makes it the display of the busy-window calls
// (qk_serv/busy.h); at most one window exists.
//
// Geometry: a client area of 310 x 80, centred horizontally, 10 pixels
// below the start-up logo (qk_main::LogoRect) when there is room, else near
// the bottom of the screen, or at the middle without a logo. A first line
// wider than the width less 125 pixels widens the window by the difference
// and moves it left by half of it. The picture advances one of six frames
// at most every 200 ms (UpdateBusyInfo), or on its own timer.
//
// The module's icons: the six frames and the black-and-white icon of the
// busy window and the user list editor's two tool-button icons, made by
// InitModuleIcons from the core library's icon resources (the frames in
// 256 colours when the display shows at least 65536 colours, else in 16)
// when the busy window or the editor first needs them.
//
// Ownership: the display owns the window while it is open; the icons live
// from InitModuleIcons to DoneModuleIcons. Threads: the GUI thread.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_serv/busy.h"
#include "views/vgr.h"
#include "views/vwin.h"

namespace qk_serv {

using qk::DWORD;

inline constexpr std::int32_t kBusyWidth = 310;
inline constexpr std::int32_t kBusyHeight = 80;
inline constexpr std::int32_t kBusyTextLeft = 120;   // where both lines start
inline constexpr std::int32_t kBusyTextRoom = 125;   // width the picture and margins take
inline constexpr std::uint32_t kBusyFrameMs = 200;
inline constexpr DWORD kBusyFrameCount = 6;
inline constexpr DWORD kBusyTextHigh = 63;
inline constexpr std::uint32_t kBusyWindowStyle = 2816;
// Icon resources of the core's library: the frames in 256 colours and in
// 16, the black-and-white icon, the user list editor's buttons.
inline constexpr std::uint32_t kBusyFirstFrameId = 5001;
inline constexpr std::uint32_t kBusyFirstFrame16Id = 5011;
inline constexpr std::uint32_t kBusyIconId = 5007;
inline constexpr std::uint32_t kUserInsertRowIconId = 5030;
inline constexpr std::uint32_t kUserDeleteRowIconId = 5031;
// The display's colours from which the frames are the 256-colour ones.
inline constexpr std::uint32_t kManyColours = 65536;

// Makes the module's icons, freeing those made before; DoneModuleIcons
// frees them and clears the tool-button icons.
void InitModuleIcons();
void DoneModuleIcons();
vgr::TIcon BusyFrameIcon(DWORD frame);
vgr::TIcon BusyIcon();
// The user list editor's insert-row and delete-row button icons (null
// while the module's icons are not made).
extern vgr::TIcon UserInsertRowIcon, UserDeleteRowIcon;

class CBusyInfoView : public view::CNodeView {
 public:
  DWORD Frame = 0;
  char Line1[kBusyTextHigh + 1] = {};
  char Line2[kBusyTextHigh + 1] = {};
  std::uint64_t LastFrameMs = 0;

  CBusyInfoView();
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // Draws the current frame and moves to the next; with due only when
  // 200 ms passed since the last one.
  void Step(bool due);
  // Clears and redraws one line's area (0 the first, 1 the second).
  void RedrawLine(int line);
};

class CBusyInfoWindow : public vwin::CWindow {
 public:
  CBusyInfoView* PView = nullptr;  // owned through registration

  void CreateInterior() override;
};

// The busy window as the display of the busy-window calls.
class CBusyWindowDisplay : public IBusyDisplay {
 public:
  ~CBusyWindowDisplay() override;
  void Show(const char* title, const char* text) override;
  void SetText(const char* text) override;
  void SetText2(const char* text) override;
  void Close() override;
  void Animate() override;
  // The view animates on its own on a timer of that period.
  void AutoUpdate(std::uint32_t periodMs);

  CBusyInfoWindow* Window() const { return window_; }

 private:
  CBusyInfoWindow* window_ = nullptr;
};

// Registers the one busy window display (the process keeps it).
CBusyWindowDisplay& UseBusyWindow();

// MakeBusyInfo with the view animating on its own timer.
void MakeAutoUpdatingBusyInfo(const char* title, const char* text, std::uint32_t periodMs);

}  // namespace qk_serv
