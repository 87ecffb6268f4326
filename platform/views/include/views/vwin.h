// Windows: node views with a frame, a title bar and a client area, shown on
// the screen as top-level windows when registered in the background view.
//
// A window's rectangle is its frame rectangle on the screen (relative to
// its owner); its children lie in the client area, whose top-left corner is
// the client offset (ClientX, ClientY: the frame width, and the frame width
// plus the title bar). Minimise, maximise and restore report through
// StateChanged; a modal run (RunModal) ends with the command that closes it.
//
// Style word bits (Init), one table for every style the system passes:
//   bit 0  (0x1)    title bar
//   bit 1  (0x2)    frame (sizeable with bit 8, thin otherwise)
//   bit 2  (0x4)    zoom box: sizeable by the frame, with a maximise box
//                   (the frame keeps the fixed width of bit 1 alone)
//   bit 3  (0x8)    system menu / close box
//   bit 4  (0x10)   minimise box
//   bit 8  (0x100)  sizeable frame (maximise box)
//   bit 9  (0x200)  tool window (thin title)
//   bit 10 (0x400)  hidden after Init (shown by Show or RunModal)
//   bit 11 (0x800)  dialog frame (not sizeable)
//   bit 12 (0x1000) stays on top, for a window without a title bar
//   bit 13 (0x2000) no task-bar entry
// A frame with the dialog or the tool-window bit has the thin title bar
// even without bit 0; a window with a title bar never stays on top of the
// desktop by its style (command 40 makes it so), a pop-up without one
// does; with bit 12 it stays in front of the program's windows that do
// not stay on top (InFront), as a tool window over the screen it serves.
// For instance 0xB02 frame + sizeable + tool window + dialog: a fixed
// dialog with the thin title bar; 0xB03 the same with bit 0; 4882 (0x1312)
// frame, minimise box, sizeable, tool window, bit 12: a sizeable window
// with the thin title bar, its minimise and maximise boxes, not on top;
// frame + no task bar + bit 12: a pop-up; 0x2A1F a tool window with every
// box, not in the task bar.
//
// What a person does with the mouse on the frame (FrameZoneAt tells the
// part under a point): the title bar moves a window in its normal state;
// the frame's borders and corners size a sizeable one (bit 2 or 8, not a
// dialog frame) within its minimum and maximum size; a double click on
// the title bar maximises it or restores it; the title bar's boxes, right
// to left the close box (bit 3), the maximise box (sizeable) and the
// minimise box (bit 4), act on the release of a click on them.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "views/vview.h"

namespace vwin {

using vcore::TRect;

enum : std::uint32_t {
  wsTitle = 0x1,
  wsFrame = 0x2,
  wsZoomBox = 0x4,
  wsSysMenu = 0x8,
  wsMinBox = 0x10,
  wsSizeable = 0x100,
  wsToolWindow = 0x200,
  wsHidden = 0x400,
  wsDialog = 0x800,
  wsStayOnTop = 0x1000,
  wsNoTaskBar = 0x2000,
};
// StateChanged bits.
enum : std::uint32_t {
  scMinimized = 0x1,
  scRestoredFromMin = 0x2,
  scMaximized = 0x4,
  scRestoredFromMax = 0x8,
};
// Window state.
enum : std::uint32_t { wstNormal = 0, wstMinimized = 1, wstMaximized = 2 };
// The parts of a window's frame (FrameZoneAt). The borders and corners are
// bits of the edges they move: left 1, top 2, right 4, bottom 8.
enum : std::uint32_t {
  fzNone = 0,  // the client area, or a part that does nothing
  fzLeft = 0x1,
  fzTop = 0x2,
  fzRight = 0x4,
  fzBottom = 0x8,
  fzCaption = 0x10,
  fzCloseBox = 0x20,
  fzMaximizeBox = 0x40,
  fzMinimizeBox = 0x80,
};
inline constexpr std::uint32_t kFrameEdges = fzLeft | fzTop | fzRight | fzBottom;

class CWindow : public view::CNodeView {
 public:
  CWindow();
  ~CWindow() override;

  // rect: the frame rectangle; title CP1250; the bars (menu bar, tool box,
  // vertical tool box, status bar: null for none; not owned) become
  // children laid along the client area's edges: the menu bar on top, the
  // tool box under it, the vertical tool box on the left and the status bar
  // (painting with stock context 15) along the bottom; they follow the
  // window's size. InteriorRect is what they leave. Calls CreateInterior.
  void Init(const TRect& rect, std::uint32_t style, const char* title, view::CView* menuBar = nullptr,
            view::CView* toolBox = nullptr, view::CView* vToolBox = nullptr, view::CView* statusBar = nullptr);

  void Done() override;
  // Command 33 closes the window (ends its modal run with 5); command 40
  // toggles stay-on-top. A key no view stopped is, in this order: a menu
  // item's accelerator; Alt with a menu title's underlined letter, or F10,
  // which opens the menu (view::CMenuBar::TakeKey); Alt with the
  // underlined letter of a button group, a label, a button or a check box;
  // in a modal run, Tab and Shift+Tab (the focus moves through the whole
  // window), Return and Escape of a dialog box; Alt+F4, the close box. The
  // rest as a node view.
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  void PaintView() override;
  void PaintWindow(const TRect& area) override;
  // A window shows its selection by its title bar alone: a change repaints
  // the frame, nothing of the client area.
  void PaintSelect() override;
  void PaintViewSelect() override {}
  void GetFrameRect(TRect& rect) override;
  void NewRect(const TRect& rect) override;
  std::uint32_t ClassId() override;

  // --- The window's own operations (after the node view's 68) -----------------------------
  // Creates the views of the client area; the base does nothing.
  virtual void CreateInterior();
  // Told after minimise, maximise and restore (sc... bits).
  virtual void StateChanged(std::uint32_t flags);
  // Reads and writes the window's settings; the base does nothing.
  virtual void Load();
  virtual void Unload();
  virtual void SetWinTitle(const char* title);
  virtual void SetWinIcon(vgr::TIcon small, vgr::TIcon large);
  virtual void Minimize();
  virtual void Maximize();
  virtual void Restore();
  // on: the title swaps between its active and inactive look on a timer of
  // the loop (every 500 ms, 8 swaps, ending in its own look) and stops at
  // once when the window is selected; a window already selected does not
  // flash. off: stops. Flashing() tells whether it runs, FlashLit() whether
  // the title shows the swapped look now.
  virtual void Flash(bool on);
  // Closes the window: in a modal run the run ends with 5, otherwise Done.
  virtual void Close();

  // --- Helpers ---------------------------------------------------------------------------------
  const std::string& WinTitle() const { return title_; }
  // Whether the window keeps in front of the program's other windows
  // (a title bar and style bit 12); the desktop's order of the program's
  // windows follows it.
  bool InFront() const;
  std::uint32_t Style() const { return style_; }
  std::uint32_t WinState() const { return winState_; }
  bool Flashing() const { return flashing_; }
  bool FlashLit() const { return lit_; }
  // The frame widths around the client area (left/right and bottom; top
  // includes the title bar).
  void GetFrameOffsets(std::int32_t& x, std::int32_t& y);
  // The rectangle the window had before it was minimised or maximised.
  // Maximise gives it the work area (vgr::GetWorkArea) through NewRect,
  // restore its normal rectangle, so that both lay it out as a resize
  // does.
  TRect NormalRect() const { return normal_; }
  // Whether the frame sizes the window and it has a maximise box (bit 2 or
  // 8 with the frame, not a dialog frame).
  bool Sizeable() const;
  // The part of the frame at a point of the frame rectangle (0, 0 is its
  // top-left corner), fz... (fzNone over the client area); the borders
  // and the title bar only in the normal state, the borders only when
  // Sizeable.
  std::uint32_t FrameZoneAt(std::int32_t x, std::int32_t y);
  // The frame rectangle after the edges of zone (fzCaption: all of them)
  // were dragged by dx, dy from the rectangle from; a size below the
  // minimum (the window's own, and room for the title bar's boxes) or
  // above its maximum stops the dragged edge, the opposite edge stays.
  TRect DraggedRect(std::uint32_t zone, const TRect& from, std::int32_t dx, std::int32_t dy);
  // A double click on the title bar: maximises a sizeable window, restores
  // a maximised one.
  void ToggleMaximized();
  void SetMinMaxSize(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH);
  // The height of the interior (below the bars along the top, above the
  // status bar) that the window keeps at its least size, whatever the
  // bars take: a window whose contents need room of their own to show
  // anything (a table's headers and scroll bars) states it.
  void SetLeastInteriorHeight(std::int32_t h) { leastInteriorH_ = std::max(0, h); }
  // The least frame size the window keeps, however it is sized (NewRect,
  // a drag of its frame, a rectangle given to Init): its own minimum, and
  // never less than its frame with the title bar, room for the title
  // beside the boxes, the bars it lays along its edges, its menu bar's
  // titles whole and, with a menu bar, a strip of its interior (of the
  // page below a row of tabs that takes the interior; at least the height
  // SetLeastInteriorHeight states).
  void LeastSize(std::int32_t& w, std::int32_t& h);
  // The client area's size.
  void GetClientSize(std::int32_t& w, std::int32_t& h);
  // The part of the client area the bars leave (client coordinates).
  TRect InteriorRect();
  // The window this one belongs to on the desktop (its transient owner;
  // null for none): a window manager keeps it above that window, iconifies
  // and restores it with it and gives it no task-bar entry of its own, and
  // the program keeps it above that window too, also when that window
  // stays on top and this one does not (an inspector above the main
  // window, a help window above the inspector it was asked from). Without
  // one, a modal run's window belongs to the window its run blocks. Taken
  // at once by a shown window.
  void SetDesktopOwner(view::CView* owner);
  view::CView* DesktopOwner() const;
  // Ends the current modal run of this window with a command.
  void EndModal(std::uint32_t command);
  vgr::TIcon SmallIcon() const { return smallIcon_; }
  vgr::TIcon LargeIcon() const { return largeIcon_; }

  view::CView* MenuBar = nullptr;
  view::CView* ToolBox = nullptr;
  view::CView* VToolBox = nullptr;
  view::CView* StatusBar = nullptr;

 private:
  std::string title_;
  std::uint32_t style_ = wsTitle | wsFrame | wsSysMenu;
  std::uint32_t winState_ = wstNormal;
  TRect normal_;
  std::int32_t minW_ = 0, minH_ = 0, maxW_ = 0, maxH_ = 0;
  std::int32_t leastInteriorH_ = 0;
  void StopFlash();
  void PlaceBars();

  bool flashing_ = false;
  bool lit_ = false;
  int flashSwaps_ = 0;
  vgr::TIcon smallIcon_ = nullptr;
  vgr::TIcon largeIcon_ = nullptr;
  std::uint32_t modalResult_ = 0;
  int modalDepth_ = 0;
  view::CView* desktopOwner_ = nullptr;
};

// A pop-up window: while its modal run lasts it holds the mouse. Mouse
// input over the other windows reaches it (ReceiveEvent, in its client
// coordinates, so outside its client area) and is stopped there; a press
// of the left button outside calls PressedOutside, which ends the run with
// 5 (cancelled) unless a subclass answers otherwise. Input inside the pop-up
// goes to its views as in any window; Escape and the rest are the
// subclass's. Pop-ups run inside one another restore the outer one's hold
// when they end; another window run modally from inside the pop-up (a
// dialog it opens) has the mouse to itself until it ends. GUI thread.
class CPopUpWindow : public CWindow {
 public:
  std::uint32_t Exec() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The pop-up that holds the mouse now, null when none does.
  static CPopUpWindow* Holder();

 protected:
  virtual void PressedOutside();
};

// A window's rectangle (screen coordinates) moved so that it lies within
// the work area (vgr::GetWorkArea), and cut to the area where a side is
// longer than the area's: a place kept from a larger screen or dragged
// off it comes back where the whole window can be reached.
vcore::TRect WithinWorkArea(const vcore::TRect& rect);

// A title "NAME - FILE" of the given parts (CP1250), with " *" behind it
// when modified, cut to high characters; a missing file gives the name alone.
std::string CreateTitleString(const char* name, const char* file, bool modified = false, std::uint32_t high = 255);
// The same composed by flags into a buffer of high + 1 characters:
// tfNameFirst gives "NAME - FILE", without it "FILE - NAME"; tfModified
// adds " *". An empty file gives the name alone. flags2 is kept for the
// callers (no bit is defined).
enum : std::uint32_t { tfModified = 1u << 0, tfNameFirst = 1u << 14 };
void CreateTitleString2(std::uint32_t flags, std::uint32_t flags2, const char* name, const char* file,
                        std::uint32_t high, char* title);

// Makes a top-level view the window that takes the user's input (the
// system's foreground window): its screen window is raised and activated.
// ForegroundWindow answers the view made so last while it lives, else
// null. GUI thread.
void SetForegroundWindow(view::CView* window);
view::CView* ForegroundWindow();

// The system's attention sound (a message beep); headless it writes the
// line "QK beep" to the log instead.
void MessageBeep();

}  // namespace vwin
