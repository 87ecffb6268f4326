// The exported names of a library's C++ functions and variables, as
// GetProcAddress finds them.
#pragma once

#include <string>

namespace vi_frame_test {

// The exported name of a function ns::f() or of a variable ns::v.
inline std::string Mangled(const std::string& qualified, bool function) {
  const std::size_t cut = qualified.find("::");
  const std::string ns = qualified.substr(0, cut), name = qualified.substr(cut + 2);
  return "_ZN" + std::to_string(ns.size()) + ns + std::to_string(name.size()) + name + (function ? "Ev" : "E");
}

}  // namespace vi_frame_test
