// The X library's part in a display that goes away: by itself it would end
// the program at once (exit code 1) on the first call that finds the
// connection broken, before the program could keep its work. Here a
// broken connection only fails the call; the window system's own word of
// the loss, on the GUI thread, then starts the stop (vstop.cpp). And the
// transient owner of a window, which the toolkit gives only to windows of
// its dialog and tool types; and whether no window manager runs.
// Compiled alone: the X headers' macros (None, Bool, Status ...) would
// meet the names of the sources merged beside it.
#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

#include "app_internal.h"

namespace view {

namespace {

// A broken connection: nothing is said here (the window system says it),
// and nothing ends.
int OnBrokenConnection(Display*) { return 0; }
void OnEndOfConnection(Display*, void*) {}

}  // namespace

void KeepXlibFromEnding() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  if (display == nullptr) return;  // no X display (offscreen)
  XSetIOErrorHandler(OnBrokenConnection);
  XSetIOErrorExitHandler(display, OnEndOfConnection, nullptr);
}

void SetTransientFor(std::uintptr_t window, std::uintptr_t owner) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  if (display == nullptr || window == 0) return;
  if (owner != 0) XSetTransientForHint(display, static_cast<Window>(window), static_cast<Window>(owner));
  else XDeleteProperty(display, static_cast<Window>(window), XA_WM_TRANSIENT_FOR);
  XFlush(display);
}

bool BareXDisplay() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  if (display == nullptr) return false;
  // A manager owns the screen's manager selection while it runs (asking
  // for the owner fails on no window).
  const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) == None;
}

}  // namespace view
