// What the two library programs of the desktop tests share: their output,
// one line at once, the start that points the library browsers at a
// folder of libraries, and the places of views as the tests click them.
//
// Ownership: nothing is kept. Threads: the GUI thread. Errors: a start
// that cannot set the framework up answers FALSE.
#pragma once

#include <cstdio>
#include <string>

#include "drawlib/manager.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vview.h"

namespace library_program {

// A line of the program's output, written at once.
inline void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Sets the framework and the library manager up, the folder libraries
// written as the browsers' "Paths".
inline bool Start(const std::string& libraries) {
  if (!view::Init_()) return false;
  drawlib::Init_();
  vscan::CRegScannerA reg;
  const std::string key = vcore::GetRegistryIniPath() + drawlib::kSettingsKey;
  if (reg.Create(0, "", qk::DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER) &&
      reg.CreateSection(7, drawlib::kPaletteSection))
    reg.SetKeyStr(5, "Paths", qk::DWORD(libraries.size()), libraries.c_str());
  reg.Done();
  return true;
}

// " what x y": the point dx, dy of v in the frame coordinates of the
// window at (windowX, windowY).
inline std::string Place(const char* what, view::CView* v, std::int32_t windowX, std::int32_t windowY, int dx,
                         int dy) {
  std::int32_t x = dx, y = dy;
  v->ConvertToAbs(x, y);
  return std::string(" ") + what + " " + std::to_string(x - windowX) + " " + std::to_string(y - windowY);
}

}  // namespace library_program
