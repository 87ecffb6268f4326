// The run-once initialisers of the core's service module: qk_serv::Init_
// starts, in their order, the modules the services build on; qk_serv_::Init_
// is the second initialiser of the module's texts and icons.
//
// Threads: the thread that starts the core (it becomes the GUI thread
// through view::Init_). Both count their calls and do their work on the
// first only, so modules that name each other's initialisers end.
#pragma once

#include "qk/types.h"

namespace qk_serv {

// On its first call: the initialisers of the framework modules and of the
// core modules the services use, in the order the core starts them (those
// modules this tree keeps no initialiser for start with the library).
void Init_();
// How often Init_ was called.
qk::DWORD InitCallCount();

}  // namespace qk_serv

namespace qk_serv_ {

// On its first call: the graphics module. The module's icons are null
// until they are first needed (qk_serv::InitModuleIcons).
void Init_();
qk::DWORD InitCallCount();

}  // namespace qk_serv_
