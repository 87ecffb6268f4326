// The order of windows on the screen, read from the X server (and from the
// window manager's stacking list): what the desktop tests of windows that
// must lie above others share.
//
// Threads: the test's. Errors: a window X cannot say anything of is above
// nothing (false).
#pragma once

#include <sstream>
#include <string>

#include "desktop.h"

namespace desktop_test {

// The window of the screen (a child of the root) that holds w: w itself
// on a bare X server, the frame the window manager put it in otherwise; 0
// when X cannot say.
inline desktop::TWindow ScreenWindowOf(const desktop::CDisplay& x, desktop::TWindow w) {
  for (int depth = 0; depth < 8 && w != 0; ++depth) {
    std::string tree;
    if (x.Run({"xwininfo", "-tree", "-id", std::to_string(w)}, &tree) != 0) return 0;
    auto id = [&](const std::string& label) -> desktop::TWindow {
      const std::size_t at = tree.find(label);
      return at == std::string::npos ? 0 : std::stoul(tree.substr(at + label.size()), nullptr, 16);
    };
    const desktop::TWindow root = id("Root window id: "), parent = id("Parent window id: ");
    if (parent == 0) return 0;
    if (parent == root) return w;
    w = parent;
  }
  return 0;
}

// Whether window a lies above window b on the screen (the root's children
// as xwininfo lists them, the topmost first).
inline bool Above(const desktop::CDisplay& x, desktop::TWindow a, desktop::TWindow b) {
  const desktop::TWindow sa = ScreenWindowOf(x, a), sb = ScreenWindowOf(x, b);
  std::string listed;
  if (sa == 0 || sb == 0 || x.Run({"xwininfo", "-root", "-children"}, &listed) != 0) return false;
  std::istringstream lines(listed);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first.rfind("0x", 0) != 0) continue;
    const desktop::TWindow w = std::stoul(first, nullptr, 16);
    if (w == sa) return true;
    if (w == sb) return false;
  }
  return false;
}

// Whether the window manager stacks client window a above client window b:
// a comes after b in the root's _NET_CLIENT_LIST_STACKING (bottom to top).
// False without a window manager, which sets no such list.
inline bool AboveInClientList(const desktop::CDisplay& x, desktop::TWindow a, desktop::TWindow b) {
  std::string listed;
  if (x.Run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, &listed) != 0) return false;
  const std::size_t hash = listed.find('#');
  if (hash == std::string::npos) return false;
  std::istringstream ids(listed.substr(hash + 1));
  bool seenB = false;
  for (std::string id; std::getline(ids, id, ',');) {
    const desktop::TWindow w = std::stoul(id, nullptr, 16);
    if (w == b) seenB = true;
    if (w == a) return seenB;
  }
  return false;
}

// The window that w belongs to on the desktop: its WM_TRANSIENT_FOR (0
// when it has none or X cannot say).
inline desktop::TWindow TransientFor(const desktop::CDisplay& x, desktop::TWindow w) {
  std::string listed;
  if (x.Run({"xprop", "-id", std::to_string(w), "WM_TRANSIENT_FOR"}, &listed) != 0) return 0;
  const std::size_t hash = listed.find("# ");
  return hash == std::string::npos ? 0 : std::stoul(listed.substr(hash + 2), nullptr, 16);
}

// Whether window a lies above window b on the screen and, with a window
// manager, in its stacking list too.
inline bool StackedAbove(const desktop::CDisplay& x, desktop::TWindow a, desktop::TWindow b) {
  return Above(x, a, b) && (!x.HasWindowManager() || AboveInClientList(x, a, b));
}

}  // namespace desktop_test
