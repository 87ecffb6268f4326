// The pieces every class module of vi_emblem defines the same way: its
// maker (an instance of the class, owned by the caller) and its run-once
// initialiser over vi_emblem::InitModuleBase.
#pragma once

#include "vi_emblem/classes.h"
#include "vi_frame/frame.h"

#define VI_EMBLEM_MODULE_BODY(cls)                       \
  qk_vinst::CInstrument* Make() { return new cls; }      \
  namespace {                                            \
  int gInitRuns = 0;                                     \
  }                                                      \
  void Init_() {                                         \
    if (vi_frame::FirstRun(gInitRuns)) vi_emblem::InitModuleBase(); \
  }
