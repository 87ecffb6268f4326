// The busy window: its geometry, painting, animation and the display that
// the busy-window calls reach.
#include "qk_serv/busy_window.h"

#include <cstring>

#include "qk_main/logo.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vscreen.h"
#include "views/vview.h"
#include "w32/resource.h"

namespace qk_serv {

namespace {

constexpr vgr::TColor kWhite = 0x00FFFFFF;
constexpr vgr::TColor kBlack = 0x00000000;
constexpr std::uint32_t kBusyContext = 15;   // the stock context of status panes
constexpr std::uint32_t kBackPattern = 1;    // the stock pattern the view is filled with
// The picture's box and where the frame stands in it.
constexpr std::int32_t kBoxLeft = 4;
constexpr std::int32_t kBoxTop = 4;
constexpr std::int32_t kBoxWidth = 100;
constexpr std::int32_t kBoxCorner = 6;
constexpr std::int32_t kFrameLeft = 24;
constexpr std::int32_t kFrameAboveMiddle = 30;
constexpr std::int32_t kLine2BelowMiddle = 5;
constexpr std::int32_t kLine1AboveMiddle = 2;
// Placing the window.
constexpr std::int32_t kBelowLogo = 10;
constexpr std::int32_t kRoomBelowLogo = 90;
constexpr std::int32_t kAboveBottom = 80;

vgr::TIcon g_frames[kBusyFrameCount] = {};
vgr::TIcon g_icon = nullptr;

// The address of a variable of this library finds the module that holds the icon resources,
// whichever program has loaded it.
void* CoreModule() { return w32::ModuleOfAddress(&g_icon); }

std::int32_t FrameSize() { return (vcore::NoZoomFrameWidth + 2 * vcore::HeightOfFrame) * 2; }
std::int32_t TitleSize() { return vcore::WinTitleSize + 2 * vcore::HeightOfTitle; }

std::int32_t BusyTop() {
  const vcore::TRect& logo = qk_main::LogoRect;
  if (vcore::IsEmpty(logo)) return vcore::ScreenDepth / 2 - kBusyHeight / 2;
  // With a logo the window goes just below it if enough room is left, otherwise near the bottom of
  // the screen. A logo at y 100 with height 200 on a screen 768 deep leaves 468 and gives 100 +
  // 200 + 10 = 310.
  if (vcore::ScreenDepth - logo.y - logo.h < FrameSize() + TitleSize() + kRoomBelowLogo)
    return vcore::ScreenDepth - (FrameSize() + TitleSize() + kAboveBottom);
  return logo.y + logo.h + kBelowLogo;
}

std::int32_t TextWidth(const char* text) { return vgr::GetTextW(vgr::GetGCFont(), kBusyTextHigh, text); }

// The width of a text in the view's font, measured outside painting.
std::int32_t MeasureText(view::CView& v, const char* text) {
  std::int32_t w = 0;
  // A view that gets no drawing context is measured with the font of the stock context instead;
  // DoneGC is paired only with an InitGC that succeeded.
  if (v.InitGC()) {
    w = TextWidth(text);
    v.DoneGC();
  } else {
    w = vgr::GetTextW(v.GetPGContext(kBusyContext)->Font, kBusyTextHigh, text);
  }
  return w;
}

CBusyWindowDisplay* g_window = nullptr;

}  // namespace

// --- Icons ------------------------------------------------------------------------------------

vgr::TIcon UserInsertRowIcon = nullptr;
vgr::TIcon UserDeleteRowIcon = nullptr;

void InitModuleIcons() {
  // The current set is released before loading, so a repeated call does not keep two sets of
  // icons.
  DoneModuleIcons();
  const std::uint32_t first = vgr::GetColors() >= kManyColours ? kBusyFirstFrameId : kBusyFirstFrame16Id;
  // The frames have consecutive resource numbers: frame i is first + i, in either colour set.
  for (DWORD i = 0; i < kBusyFrameCount; ++i) g_frames[i] = vgr::InitResIconNum(CoreModule(), first + i);
  g_icon = vgr::InitResIconNum(CoreModule(), kBusyIconId);
  UserInsertRowIcon = vgr::InitResIconNum(CoreModule(), kUserInsertRowIconId);
  UserDeleteRowIcon = vgr::InitResIconNum(CoreModule(), kUserDeleteRowIconId);
}

void DoneModuleIcons() {
  for (vgr::TIcon& f : g_frames) vgr::DoneIcon(f);
  vgr::DoneIcon(g_icon);
  vgr::DoneIcon(UserInsertRowIcon);
  vgr::DoneIcon(UserDeleteRowIcon);
}

vgr::TIcon BusyFrameIcon(DWORD frame) { return frame < kBusyFrameCount ? g_frames[frame] : nullptr; }
vgr::TIcon BusyIcon() { return g_icon; }

// --- The view ---------------------------------------------------------------------------------

CBusyInfoView::CBusyInfoView() { GCKind = kBusyContext; }

void CBusyInfoView::PaintView() {
  // The colours below are set on a copy: the stock context is shared.
  vgr::TGContext gc = *GetPGContext(kBusyContext);
  // The local copy is the current context from here on, so every setting below lands in it.
  vgr::SetGContext(&gc);
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(kBackPattern));
  vgr::SetGCPaperFColor(vcore::WindowsColor[vcore::wcBtnFace]);
  vgr::SetGCPaperColor(vcore::WindowsColor[vcore::wcBtnFace]);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  // The picture's box: black with a white edge and cut corners.
  const std::int32_t h = Rect.h - 2 * kBoxTop, w = kBoxWidth, c = kBoxCorner;
  // The eight corners run clockwise from the left end of the top edge. With w 100 and c 6 the x
  // values are 6, 94, 100, 100, 94, 6, 0, 0; xs and ys must stay in step.
  const std::int32_t xs[] = {c, w - c, w, w, w - c, c, 0, 0};
  const std::int32_t ys[] = {0, 0, c, h - c, h, h, h - c, c};
  vgr::SetGCInkColor(kWhite);
  vgr::SetGCPaperColor(kBlack);
  vgr::SetGCPaperFColor(kBlack);
  vgr::PolygonFill(8, kBoxLeft, xs, kBoxTop, ys, true);
  // Step draws at this same position, so the animation covers the painted frame exactly.
  vgr::PutIcon(kFrameLeft, Rect.h / 2 - kFrameAboveMiddle, BusyFrameIcon(Frame));
  vgr::SetGCTextColor(kBlack);
  vgr::OutTextXY(kBusyTextLeft, Rect.h / 2 - vgr::GetTextD(vgr::GetGCFont()) - kLine1AboveMiddle, kBusyTextHigh,
                 Line1);
  vgr::OutTextXY(kBusyTextLeft, Rect.h / 2 + kLine2BelowMiddle, kBusyTextHigh, Line2);
  // The local copy ends with this method, so the shared context must be current again before the
  // return.
  vgr::SetGContext(GetPGContext(kBusyContext));
}

void CBusyInfoView::Step(bool due) {
  const std::uint64_t now = vcore::GetTimeMS();
  // With due set, a call that comes sooner than kBusyFrameMs after the last step is dropped, so
  // callers may animate as often as they like. Without it the step is always taken.
  if (due && now - LastFrameMs < kBusyFrameMs) return;
  if (InitGC()) {
    vgr::PutIcon(kFrameLeft, Rect.h / 2 - kFrameAboveMiddle, BusyFrameIcon(Frame));
    DoneGC();
  }
  // Time and frame advance even when nothing could be drawn. The frame drawn is the current one
  // and the index moves on afterwards, wrapping to 0 after the last.
  LastFrameMs = now;
  Frame = (Frame + 1) % kBusyFrameCount;
}

void CBusyInfoView::RedrawLine(int line) {
  // Either line causes the whole view to be repainted at once; the line number makes no
  // difference.
  InvalidateView();
  (void)line;
  Paint();
}

void CBusyInfoView::ReceiveEvent(vcore::TEvent* event) {
  // The timer's own period sets the pace here, so the step is not held back by kBusyFrameMs.
  if (event && event->Kind == vcore::evTimer) Step(false);
  view::CNodeView::ReceiveEvent(event);
}

// --- The window -------------------------------------------------------------------------------

void CBusyInfoWindow::CreateInterior() {
  // The view is made once; CBusyWindowDisplay::Close deletes it after the window's Done.
  if (PView) return;
  PView = new CBusyInfoView;
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  PView->Init(vcore::TRect{0, 0, cw, ch});
  RegisterFirst(PView);
}

// --- The display ------------------------------------------------------------------------------

CBusyWindowDisplay::~CBusyWindowDisplay() { Close(); }

void CBusyWindowDisplay::Show(const char* title, const char* text) {
  // While the window is open, a further Show ignores its title and text: it only brings the window
  // to the front and repaints it.
  if (window_) {
    if (view::PBackground && !view::PBackground->Children().empty() &&
        view::PBackground->Children().front() != window_)
      view::PBackground->MoveToFirst(window_);
    window_->InvalidateView();
    window_->Paint();
    return;
  }
  // The first frame serves as the sign that the icons are loaded.
  if (!g_frames[0]) InitModuleIcons();
  std::int32_t width = kBusyWidth;
  std::int32_t x = vcore::ScreenWidth / 2 - (FrameSize() + kBusyWidth) / 2;
  const std::int32_t y = BusyTop();
  window_ = new CBusyInfoWindow;
  window_->Init(vcore::TRect{x, y, width, kBusyHeight}, kBusyWindowStyle | vwin::wsTitle | vwin::wsFrame,
                title ? title : "");
  // The client area is 310 x 80: the frame grows by what the frame takes.
  std::int32_t cw = 0, ch = 0;
  window_->GetClientSize(cw, ch);
  // The difference between the wanted and the actual client area is what frame and title take. If
  // a window 310 wide has a client area of 304, extraW is 6 and the final window is 316 wide.
  const std::int32_t extraW = kBusyWidth - cw, extraH = kBusyHeight - ch;
  CBusyInfoView& v = *window_->PView;
  rtbase::StrAssign(kBusyTextHigh, v.Line1, kBusyTextHigh, text ? text : "");
  v.Line2[0] = 0;
  v.Frame = 0;
  v.LastFrameMs = vcore::GetTimeMS();
  const std::int32_t textW = MeasureText(v, v.Line1);
  if (textW > kBusyWidth - kBusyTextRoom) {
    // Half of the growth goes to the left, which keeps the window centred: a text needing 40 more
    // units widens it by 40 and moves x by 20.
    const std::int32_t grow = textW + kBusyTextRoom - kBusyWidth;
    width += grow;
    x -= grow / 2;
  }
  window_->NewRect(vcore::TRect{x, y, width + extraW, kBusyHeight + extraH});
  v.NewRect(vcore::TRect{0, 0, width, kBusyHeight});
  if (view::PBackground) view::PBackground->RegisterFirst(window_);
  window_->Show();
  window_->InvalidateView();
  window_->Paint();
}

void CBusyWindowDisplay::SetText(const char* text) {
  if (!window_) return;
  CBusyInfoView& v = *window_->PView;
  // An unchanged text returns at once, without a repaint or an animation step.
  if (std::strncmp(v.Line1, text, kBusyTextHigh) == 0) return;
  const std::int32_t textW = MeasureText(v, text);
  // The window only ever grows here; a shorter text keeps the width reached. The growth is
  // measured against the view's present width, so several longer texts add up correctly.
  if (textW > v.Rect.w - kBusyTextRoom) {
    const std::int32_t grow = textW - (v.Rect.w - kBusyTextRoom);
    // The window is hidden while window and view change size one after the other.
    window_->Hide();
    vcore::TRect r;
    window_->GetFrameRect(r);
    window_->NewRect(vcore::TRect{r.x - grow / 2, r.y, r.w + grow, r.h});
    v.NewRect(vcore::TRect{0, 0, v.Rect.w + grow, v.Rect.h});
    window_->Show();
  }
  v.Step(true);
  rtbase::StrAssign(kBusyTextHigh, v.Line1, kBusyTextHigh, text);
  v.RedrawLine(0);
}

void CBusyWindowDisplay::SetText2(const char* text) {
  if (!window_) return;
  CBusyInfoView& v = *window_->PView;
  // The second line is not measured, so it never widens the window.
  rtbase::StrAssign(kBusyTextHigh, v.Line2, kBusyTextHigh, text);
  v.RedrawLine(1);
}

void CBusyWindowDisplay::Animate() {
  if (window_) window_->PView->Step(true);
}

void CBusyWindowDisplay::AutoUpdate(std::uint32_t periodMs) {
  // Needs an open window, because the timer is registered for its view.
  if (window_) view::RegisterTimer(window_->PView, periodMs);
}

void CBusyWindowDisplay::Close() {
  if (!window_) return;
  CBusyInfoWindow* w = window_;
  // The member is cleared before the teardown, so a call arriving during Done finds no window. The
  // view's pointer is taken before Done as well, and both objects are deleted only after it.
  window_ = nullptr;
  CBusyInfoView* v = w->PView;
  w->Done();
  delete v;
  delete w;
  if (view::PBackground) view::PBackground->InvalidateView();
}

CBusyWindowDisplay& UseBusyWindow() {
  // One display is made on first use and kept; each call installs it again as the display the busy
  // calls reach.
  if (!g_window) g_window = new CBusyWindowDisplay;
  SetBusyDisplay(g_window);
  return *g_window;
}

void MakeAutoUpdatingBusyInfo(const char* title, const char* text, std::uint32_t periodMs) {
  MakeBusyInfo(title, text);
  // The timer is set only when the calls really go to this window; another registered display just
  // gets the Show.
  if (g_window && GetBusyDisplay() == g_window) g_window->AutoUpdate(periodMs);
}

}  // namespace qk_serv
