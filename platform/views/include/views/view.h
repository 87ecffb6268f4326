// Event handlers and the dispatch loop.
//
// One GUI thread runs Qt's event loop (Run). Window messages of this
// system's own windows (w32 message windows) that belong to the GUI thread
// are delivered from inside that loop, in slices, so that neither Qt's
// events nor the messages starve. Event handlers receive:
//  - window messages through their peer window (ReceiveMsg), posted from
//    any thread with w32::PostMessageW(GetHWnd(), ...), in posting order;
//  - framework events (ReceiveEvent): events made with MakeEvent (from any
//    thread, delivered on the GUI thread in order), timer ticks of
//    RegisterTimer (kind 0x8000), and idle-time events (kind 0x10000) while
//    registered with RegisterException.
//
// A nested dispatch loop is bracketed by EnterDispatchLoop and
// LeaveDispatchLoop; inside it the caller takes messages with PeekMessageA
// and hands them to DispatchMessageA, and takes framework events with
// vcore::PeekEventQueue, while the framework keeps Qt's events (painting,
// timers) going.
// When such a loop waits with nothing queued, the GUI counts as idle
// (IdleEvent), as at the top level: the kernel's timing goes on while a
// dialog, a message box, a menu or a held button's tracking is open, and
// the loop dispatches its messages.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vcore.h"
#include "w32/handle.h"
#include "w32/message.h"

namespace view {

using qk::LPARAM;
using qk::LRESULT;
using qk::UINT;
using qk::WPARAM;

class CEventHandler {
 public:
  CEventHandler();
  virtual ~CEventHandler();
  CEventHandler(const CEventHandler&) = delete;
  CEventHandler& operator=(const CEventHandler&) = delete;

  // A message of the peer window; TRUE when handled (result is then the
  // answer). The base handles none.
  virtual qk::BOOL ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Creates the peer window: a hidden message window on the calling thread
  // whose messages reach ReceiveMsg. FALSE when it cannot be created.
  virtual qk::BOOL CreatePeerWindow();
  // Destroys the peer window (on its own thread).
  virtual void DeletePeerWindow();
  // Ends the handler: peer window, timers, idle registration and events
  // still queued for it.
  virtual void Done();
  virtual void ReceiveEvent(vcore::TEvent* event);

  w32::HWND GetHWnd() const { return hwnd_; }

  // Queues a framework event for this handler (any thread).
  void MakeEvent(std::uint32_t kind, std::uint32_t code, std::int32_t y = 0, std::uint32_t info = 0,
                 void* data = nullptr);
  void MakeEvent(const vcore::TEvent& event);
  // Gives the event to the target at once (GUI thread).
  static void Send(CEventHandler* target, std::uint32_t kind, std::uint32_t code);
  // Marks an event as consumed: later steps see kind 0.
  static void StopEvent(vcore::TEvent* event) { event->Kind = 0; }
  // Takes the next queued framework event (any target); FALSE when none.
  bool GetEvent(vcore::TEvent& event);
  // Waits for a framework event, keeping the GUI going; FALSE when the
  // application ends first or after timeoutMs (0xFFFFFFFF: no limit), and
  // at once, the events left queued, while the application ends or the
  // nested loops end (EndNestedLoops): a loop of its own over it (a held
  // button's tracking) ends on its FALSE, as a stop needs.
  bool WaitForEvent(vcore::TEvent& event, std::uint32_t timeoutMs = 0xFFFFFFFFu);

 private:
  friend void RegisterViewHWnd(CEventHandler* view, w32::HWND hwnd);
  friend void ForgetViewHWnd(w32::HWND hwnd);
  void Cleanup();
  w32::HWND hwnd_ = nullptr;
};

// Peer windows that outlive their binding: a view that keeps its window
// while it is detached (an OpenGL view keeps the window its rendering
// context was made for) forgets the window and later takes it back.
// RegisterViewHWnd makes hwnd the handler's peer window: its messages reach
// the handler's ReceiveMsg and GetHWnd answers it (a window of this
// framework's peer class only; another window, a handler that has another
// peer window, or a null handler, is left as it is). ForgetViewHWnd unbinds the window from its handler: the
// window stays, its messages reach no handler until it is registered again,
// and the handler has no peer window. Thread of the window.
void RegisterViewHWnd(CEventHandler* view, w32::HWND hwnd);
void ForgetViewHWnd(w32::HWND hwnd);

// Sets up the framework on the calling thread, which becomes the GUI
// thread: the Qt application (offscreen without a display or with
// QK_HEADLESS=1), the bridge of the thread's w32 queue into Qt's loop, the
// idle event. Later calls do nothing. TRUE on the GUI thread.
bool Init_();
bool IsGuiThread();
bool IsHeadless();
// Runs the top-level loop until Quit (or vcore::ForceTerminateQK); gives
// the exit code. A WM_QUIT read from the GUI thread's queue also quits.
int Run();
void Quit(int exitCode = 0);

// Nested dispatch loops.
void EnterDispatchLoop();
void LeaveDispatchLoop();
// TRUE when no nested dispatch loop runs on the GUI thread.
bool DispatchingOnTopLevel();
// How many nested dispatch loops run on the GUI thread now (0 at the top
// level).
int DispatchLoopDepth();
// Ends every nested loop that a person holds open, so that what waits for
// the top level (a stop) comes at once: modal runs of views end as their
// cancel, Qt's menus close and its boxes and dialogs answer their cancel,
// waits for an event (a held button's tracking) answer FALSE. Until the
// top-level loop comes round again, a loop that begins no deeper than the
// innermost one open at the call ends at once the same way (a box shown
// again in the place of one that ended); one begun deeper runs (a box
// that a handler shows meanwhile, such as a run-time error's). Nothing at
// the top level. GUI thread.
void EndNestedLoops();
// TRUE while the innermost loop is one that EndNestedLoops ends.
bool NestedLoopsEnding();
// TRUE once the framework's loops are ending (vcore::ForceTerminateQK).
bool Terminating();
// TRUE while a message box of Qt's shows (the w32 message boxes on a
// display); it ends on a stop asked for (vcore::RequestTerminateQK).
bool QtBoxShown();
// w32 PeekMessage/DispatchMessage for dispatch loops; on the GUI thread
// PeekMessageA first lets Qt handle its pending events.
qk::BOOL PeekMessageA(w32::MSG* msg, w32::HWND hwnd, UINT minFilter, UINT maxFilter, UINT removeFlags);
LRESULT DispatchMessageA(const w32::MSG* msg);
// Handles Qt's pending events and, at the top level, the GUI thread's
// messages and queued framework events once (GUI thread only).
void ProcessPending();

// Set (manual-reset event) whenever the GUI loop runs out of work; threads
// that may only go on while the GUI is idle wait for it and reset it.
extern w32::HANDLE IdleEvent;

// Idle-time events: a registered handler gets an event of kind 0x10000,
// code 0, each time the loop runs out of work, until it is forgotten.
void RegisterException(CEventHandler* handler);
void ForgetException(CEventHandler* handler);

// Timers: RegisterTimer ticks arrive as kind 0x8000 (code 0),
// RegisterTimerId ticks as kind 0x20000 with the timer's id in the code; a
// handler has one plain timer and any number of timers with ids.
// Registering again changes the period. GUI thread; FALSE elsewhere or for
// a null handler.
bool RegisterTimer(CEventHandler* handler, std::uint32_t periodMs);
void ForgetTimer(CEventHandler* handler);
bool RegisterTimerId(CEventHandler* handler, std::uint32_t periodMs, std::uint32_t id);
void ForgetTimerId(CEventHandler* handler, std::uint32_t id);

// The background view (vview.h) gets queued events without a target.
class CBackground;
extern CBackground* PBackground;

}  // namespace view
