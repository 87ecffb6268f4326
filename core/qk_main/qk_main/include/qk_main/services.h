// The long-lived services of other modules that the core's start-up and
// shut-down create and release through a maker: the driver library
// manager and the compiler of a module (the complete compiler class comes
// with the application compiler's top level). Each module that provides
// one enters its maker here; until a maker is entered the service is
// absent and the core's start-up goes on without it (and names it, see
// qk_main/core.h). The instrument manager is made by the core itself
// (qk_serv/instrument_manager.h).
//
// Ownership: an object a maker returns belongs to the core from then on;
// the core ends it with Done and deletes it. Threads: GUI thread.
// Errors: the operations answer false with the texts in the caller's
// buffers (highest index, pointer).
#pragma once

#include "qk/types.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_main {

using qk::DWORD;

// The driver library manager as the core drives it.
class CDriverManagerLink {
 public:
  virtual ~CDriverManagerLink() = default;
  // changed: the drivers differ from the registered configuration.
  virtual bool Init(DWORD detailHigh, char* detail, bool& changed) = 0;
  // Detects the drivers anew.
  virtual bool ScanDrivers(DWORD detailHigh, char* detail) = 0;
  virtual void Done() = 0;
};

using TCompilerMaker = qk_comp::CCompiler* (*)();
TCompilerMaker SetCompilerMaker(TCompilerMaker maker);
TCompilerMaker GetCompilerMaker();

using TDriverManagerMaker = CDriverManagerLink* (*)();
// Enter a maker (null: none); the previous one is returned.
TDriverManagerMaker SetDriverManagerMaker(TDriverManagerMaker maker);
TDriverManagerMaker GetDriverManagerMaker();

}  // namespace qk_main
