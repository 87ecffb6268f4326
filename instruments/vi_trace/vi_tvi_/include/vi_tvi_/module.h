// The trend viewer's module of its own resources: none yet, so its
// initialiser only counts its calls.
//
// Threads: the loader's and the GUI thread. Errors: none.
#pragma once

namespace vi_tvi_ {

// Runs once (a counter lets only the first call through).
void Init_();

}  // namespace vi_tvi_
