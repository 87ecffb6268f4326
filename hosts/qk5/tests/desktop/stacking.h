// The order of windows on the screen, read from the X server: what the
// desktop tests of windows that must lie above others share.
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

}  // namespace desktop_test
