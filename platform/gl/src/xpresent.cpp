// Frames put into native child windows on a real X display, through a
// connection of this library's own.
#include "xpresent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>
#include <mutex>

namespace qkgl {
namespace {

// The depth whose 32-bit pixels are a frame's pixels (blue, green, red, pad).
constexpr int kFrameDepth = 24;
constexpr int kFramePad = 32;

// Before any other Xlib call of the process (the GUI's included), so that
// a render thread may use the connection.
const bool kXlibThreads = [] {
  XInitThreads();
  return true;
}();

int IgnoreError(Display*, XErrorEvent*) { return 0; }

struct Child {
  Window window = 0;
  // The last frame, the window's background: the server repaints every
  // exposed part of the window from it (a menu closed over it, a window
  // moved away) without a round through this library.
  Pixmap frame = 0;
  bool mapped = false;
  std::uintptr_t parent = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

struct Presenter {
  std::mutex mu;
  bool opened = false;
  Display* display = nullptr;
  std::map<const void*, Child> children;  // guarded by mu
};

Presenter& ThePresenter() {
  static auto* p = new Presenter;  // lives as long as the process
  return *p;
}

// The connection, opened on first use; null without a display or with one
// whose depth is not that of the frames. Called with mu held.
Display* Connection(Presenter& p) {
  if (!p.opened) {
    p.opened = true;
    p.display = XOpenDisplay(nullptr);
    if (p.display != nullptr && DefaultDepth(p.display, DefaultScreen(p.display)) != kFrameDepth) {
      XCloseDisplay(p.display);
      p.display = nullptr;
    }
    if (p.display != nullptr) XSetErrorHandler(&IgnoreError);
  }
  return p.display;
}

}  // namespace

bool PresentOnDisplay(const void* key, std::uintptr_t parent, int x, int y, const QImage& frame) {
  if (frame.isNull() || frame.format() != QImage::Format_RGB32) return false;
  Presenter& p = ThePresenter();
  std::lock_guard<std::mutex> lock(p.mu);
  Display* d = Connection(p);
  if (d == nullptr) return false;
  const int w = frame.width(), h = frame.height();
  Child& c = p.children[key];
  if (c.window == 0 || c.parent != parent) {
    if (c.window != 0) XDestroyWindow(d, c.window);
    if (c.frame != 0) XFreePixmap(d, c.frame);
    c.frame = 0;
    c.window = XCreateWindow(d, static_cast<Window>(parent), x, y, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent, 0, nullptr);
    c.parent = parent;
    XMapWindow(d, c.window);
    c.mapped = true;
  } else if (c.x != x || c.y != y || c.width != w || c.height != h) {
    XMoveResizeWindow(d, c.window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
  }
  if (!c.mapped) {
    XMapWindow(d, c.window);
    c.mapped = true;
  }
  if (c.frame != 0 && (c.width != w || c.height != h)) {
    XFreePixmap(d, c.frame);
    c.frame = 0;
  }
  if (c.frame == 0) {
    c.frame = XCreatePixmap(d, c.window, static_cast<unsigned>(w), static_cast<unsigned>(h), kFrameDepth);
    XSetWindowBackgroundPixmap(d, c.window, c.frame);
  }
  c.x = x;
  c.y = y;
  c.width = w;
  c.height = h;
  const int screen = DefaultScreen(d);
  XImage* image = XCreateImage(d, DefaultVisual(d, screen), kFrameDepth, ZPixmap, 0,
                               const_cast<char*>(reinterpret_cast<const char*>(frame.constBits())),
                               static_cast<unsigned>(w), static_cast<unsigned>(h), kFramePad,
                               static_cast<int>(frame.bytesPerLine()));
  if (image == nullptr) return false;
  XPutImage(d, c.frame, DefaultGC(d, screen), image, 0, 0, 0, 0, static_cast<unsigned>(w),
            static_cast<unsigned>(h));
  image->data = nullptr;  // the frame's, not Xlib's
  XDestroyImage(image);
  // The window shows its background anew: the frame.
  XClearWindow(d, c.window);
  XFlush(d);
  return true;
}

void ForgetPresented(const void* key) {
  Presenter& p = ThePresenter();
  std::lock_guard<std::mutex> lock(p.mu);
  auto it = p.children.find(key);
  if (it == p.children.end()) return;
  if (p.display != nullptr && it->second.window != 0) {
    XDestroyWindow(p.display, it->second.window);
    if (it->second.frame != 0) XFreePixmap(p.display, it->second.frame);
    XFlush(p.display);
  }
  p.children.erase(it);
}

std::vector<const void*> PresentedKeys() {
  Presenter& p = ThePresenter();
  std::lock_guard<std::mutex> lock(p.mu);
  std::vector<const void*> keys;
  for (const auto& [key, child] : p.children) keys.push_back(key);
  return keys;
}

void ShowPresented(const void* key, bool shown) {
  Presenter& p = ThePresenter();
  std::lock_guard<std::mutex> lock(p.mu);
  auto it = p.children.find(key);
  if (it == p.children.end() || p.display == nullptr || it->second.window == 0 || it->second.mapped == shown) return;
  if (shown) XMapWindow(p.display, it->second.window);
  else XUnmapWindow(p.display, it->second.window);
  it->second.mapped = shown;
  XFlush(p.display);
}

}  // namespace qkgl
