// The three-way comparison that the library's trees expect of their keys:
// -1, 0 or 1.
#pragma once

#include "qk/types.h"

namespace qk_ipc {

template <class T>
qk::INT Order(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace qk_ipc
