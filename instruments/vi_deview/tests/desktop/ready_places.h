// What the viewers' desktop tests share: the places a test program writes
// after the names in its "ready" line.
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

}  // namespace viewer_desktop
