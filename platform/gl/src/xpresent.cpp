// Frames put into native child windows on a real X display, through a
// connection of this library's own.
#include "xpresent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <map>
#include <mutex>
#include <vector>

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
  // What the GUI thread last fitted the window to (FitPresented); none
  // until it has, so a new window waits unmapped.
  std::vector<TShownPart> parts;
  // The bounding shape set on the window: shaped to parts, or none.
  bool shaped = false;
};

struct Presenter {
  std::mutex mu;
  bool opened = false;
  Display* display = nullptr;
  bool shapes = false;  // the server has the shape extension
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
    if (p.display != nullptr) {
      XSetErrorHandler(&IgnoreError);
      int event = 0, error = 0;
      p.shapes = XShapeQueryExtension(p.display, &event, &error) != 0;
    }
  }
  return p.display;
}

bool Whole(const Child& c) {
  return c.parts.size() == 1 && c.parts[0].x <= 0 && c.parts[0].y <= 0 &&
         c.parts[0].x + c.parts[0].width >= c.width && c.parts[0].y + c.parts[0].height >= c.height;
}

// Maps, shapes or unmaps the child's window by its parts. Called with mu
// held, on a window that exists.
void Fit(Presenter& p, Child& c) {
  Display* d = p.display;
  const bool whole = Whole(c);
  const bool shown = whole || (!c.parts.empty() && p.shapes);
  if (shown && p.shapes && (!whole || c.shaped)) {
    if (whole) {
      XShapeCombineMask(d, c.window, ShapeBounding, 0, 0, 0, ShapeSet);
    } else {
      std::vector<XRectangle> rects;
      for (const TShownPart& r : c.parts)
        rects.push_back(XRectangle{static_cast<short>(r.x), static_cast<short>(r.y),
                                   static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height)});
      XShapeCombineRectangles(d, c.window, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                              ShapeSet, Unsorted);
    }
    c.shaped = !whole;
  }
  if (shown != c.mapped) {
    if (shown) XMapWindow(d, c.window);
    else XUnmapWindow(d, c.window);
    c.mapped = shown;
  }
}

bool SameParts(const std::vector<TShownPart>& a, const std::vector<TShownPart>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width || a[i].height != b[i].height) return false;
  return true;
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
  const bool made = c.window == 0 || c.parent != parent;
  if (made) {
    if (c.window != 0) XDestroyWindow(d, c.window);
    if (c.frame != 0) XFreePixmap(d, c.frame);
    c.frame = 0;
    c.window = XCreateWindow(d, static_cast<Window>(parent), x, y, static_cast<unsigned>(w),
                             static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent, 0, nullptr);
    c.parent = parent;
    c.mapped = false;
    c.shaped = false;
    // The pointer's events pass through to the top-level window, which
    // routes them to the view under the pointer.
    if (p.shapes) XShapeCombineRectangles(d, c.window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  } else if (c.x != x || c.y != y || c.width != w || c.height != h) {
    XMoveResizeWindow(d, c.window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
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
  // A window made anew for a view already fitted shows as before.
  if (made) Fit(p, c);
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

void FitPresented(const void* key, const std::vector<TShownPart>& parts) {
  Presenter& p = ThePresenter();
  std::lock_guard<std::mutex> lock(p.mu);
  auto it = p.children.find(key);
  if (it == p.children.end() || p.display == nullptr || it->second.window == 0) return;
  Child& c = it->second;
  if (SameParts(c.parts, parts)) return;
  c.parts = parts;
  Fit(p, c);
  XFlush(p.display);
}

}  // namespace qkgl
