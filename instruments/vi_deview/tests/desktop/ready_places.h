// What the viewers' desktop tests share: the places a test program writes
// after the names in its "ready" line, and the count of a line in its log.
#pragma once

#include <sstream>
#include <string>

namespace viewer_desktop {

// The x and y written after a name in the program's "ready" line.
inline bool PlaceOf(const std::string& out, const std::string& name, int& x, int& y) {
  const std::size_t ready = out.find("ready");
  if (ready == std::string::npos) return false;
  std::istringstream line(out.substr(ready, out.find('\n', ready) - ready));
  std::string word;
  while (line >> word)
    if (word == name) return static_cast<bool>(line >> x >> y);
  return false;
}

// The same place on the screen, for a window whose inside starts at
// (windowX, windowY).
inline bool ScreenPlaceOf(const std::string& out, const std::string& name, int windowX, int windowY, int& x, int& y) {
  if (!PlaceOf(out, name, x, y)) return false;
  x += windowX;
  y += windowY;
  return true;
}

// How often a text stands in the program's output.
inline std::size_t CountOf(const std::string& out, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
  return n;
}

}  // namespace viewer_desktop
