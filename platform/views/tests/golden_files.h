// Where the golden pictures of the drawing tests live, and whether a run
// writes them anew (QK_UPDATE_GOLDEN=1) instead of comparing.
#pragma once

#include <cstdlib>
#include <string>

inline std::string Golden(const std::string& name) {
  return std::string(QK_TEST_DATA_DIR) + "/golden/" + name + ".png";
}

inline bool UpdateGoldens() {
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  return u && std::string(u) == "1";
}
