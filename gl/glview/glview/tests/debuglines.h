// For tests only: the lines of debug output written while alive.
#pragma once

#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"

namespace glview_tests {

struct DebugLines {
  DebugLines() {
    dbgcon::Enable(true);
    dbgcon::SetSink([this](const std::string& l) { lines.push_back(l); });
  }
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;
  ~DebugLines() {
    dbgcon::SetSink({});
    dbgcon::Enable(false);
  }
  std::vector<std::string> lines;
};

}  // namespace glview_tests
