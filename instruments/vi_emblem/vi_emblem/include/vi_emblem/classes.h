// What each class module of vi_emblem gives the frame: its maker and its
// palette table (defined in the module's own source file), and its
// run-once initialiser.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk_vinst/instrument.h"
#include "vi_emblem/palette.h"

#define VI_EMBLEM_MODULE(ns)                  \
  namespace ns {                              \
  qk_vinst::CInstrument* Make();              \
  extern const vi_emblem::TPaletteTable Palette; \
  void Init_();                               \
  }

VI_EMBLEM_MODULE(vi_box)
VI_EMBLEM_MODULE(vi_ell)
VI_EMBLEM_MODULE(vi_rbox)
VI_EMBLEM_MODULE(vi_trian)
VI_EMBLEM_MODULE(vi_tank)
VI_EMBLEM_MODULE(vi_therm)
VI_EMBLEM_MODULE(vi_eng)
VI_EMBLEM_MODULE(vi_knee)
VI_EMBLEM_MODULE(vi_pipe)
VI_EMBLEM_MODULE(vi_valve)

#undef VI_EMBLEM_MODULE

namespace vi_emblem {
// The initialisers every class module runs on its first call (the
// counters make the mutual calls harmless); pictures: also those of the
// DataViews that show stored pictures (the pipe's palette).
void InitModuleBase(bool pictures = false);
}  // namespace vi_emblem
