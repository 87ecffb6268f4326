// Shared between the sources of the framework's event machinery.
#pragma once

#include <cstdint>

#include <vector>

#include "qk/types.h"
#include "views/vcore.h"

namespace view {

class CEventHandler;

void DeliverEvent(vcore::TEvent& ev);
void QueueEvent(const vcore::TEvent& ev);
// Removes everything the framework holds for a handler that ends.
void PurgeHandler(CEventHandler* h);
bool WaitForEventImpl(vcore::TEvent& event, std::uint32_t timeoutMs);
// Qt's events of the GUI thread: what waits is processed (wait: and the
// thread sleeps until more comes, at most a short slice); every loop of
// the framework goes through here. Once the display is gone
// (SetWithoutDisplay) nothing goes to the window system any more, which
// would end the program: Qt's posted events are sent to their objects and
// the thread waits for its own messages instead. GUI thread.
void ProcessQtEvents(bool wait);
// The display is gone: from now on ProcessQtEvents leaves the window
// system alone. GUI thread, once (vstop.cpp, on the window system's word).
void SetWithoutDisplay();
bool WithoutDisplay();
// The X library no longer ends the program on a broken connection: its
// call fails and the window system tells the loss (vxdisplay.cpp). GUI
// thread, after the application object exists; nothing without an X
// display.
void KeepXlibFromEnding();
// The X window window belongs to the X window owner on the desktop: its
// WM_TRANSIENT_FOR names owner (0 takes it away). Set on a mapped window
// (the toolkit clears the property as it maps a window of its plain type);
// a window manager follows the change. Nothing without an X display.
void SetTransientFor(std::uintptr_t window, std::uintptr_t owner);
// Whether the program shows on an X display where no window manager runs
// (none owns the screen's manager selection): there a window of the
// toolkit's own (a Qt box) has no title bar. False without an X display.
bool BareXDisplay();
// Brackets a nested loop that Qt runs (a menu's, a Qt box's or dialog's,
// a wait for an event): it counts as a nested dispatch loop (stops wait
// for the top level), while the bridge goes on delivering the messages
// and events from inside it as at the top level. GUI thread (elsewhere it
// does nothing).
class CQtLoop {
 public:
  CQtLoop();
  ~CQtLoop();
  CQtLoop(const CQtLoop&) = delete;
  CQtLoop& operator=(const CQtLoop&) = delete;

 private:
  bool entered_ = false;
};
// The idle-time events of a modal window's loop that ran out of work:
// each registered handler gets one, once per wake-up as at the top level,
// so that work done in idle time (a library scan, thumbnails) goes on
// while the window is open. TRUE when handlers were served.
bool ServeIdleHandlers();
void InstallMessageBoxHook();
// Joins the w32 clipboard to Qt's (vclip.cpp); GUI thread, once.
void InstallClipboardHook();
// Shows a Qt message box for a w32 message box type; gives the w32 answer.
// It stays on top while a window that stays on top shows; a stop asked
// for closes it as its close box would.
int ShowQtBox(const qk::WCHAR* text, const qk::WCHAR* caption, qk::UINT type);
// Loads Qt's own Czech texts (the buttons of its message boxes and file
// dialogs) from the system's Qt translations; false when they are not
// installed (Qt's English texts stay). Once, after the application object
// exists; GUI thread.
bool LoadQtTranslations();
// Waits until no thread of this process bears the name (as the system
// keeps thread names: at most 15 characters), for at most limitMs; true
// when none is left. Any thread.
bool WaitUntilNoThreadNamed(const char* name, int limitMs);
// Takes the queued key events for h out of the framework's queue, in
// their order. GUI thread.
std::vector<vcore::TEvent> TakeQueuedKeys(CEventHandler* h);

}  // namespace view
