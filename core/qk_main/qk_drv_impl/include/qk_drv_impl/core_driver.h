// The driver object the core uses: a bound driver library that answers the
// driver's callbacks with the compiler, the background view and the
// communicator of its driver entry.
//
// Ownership: the driver entry owns it; view, compiler and communicator are
// borrowed and outlive it. A driver object made by the driver manager holds
// one reference of its library until it is destroyed. Threads: drivers call back from any thread;
// the answers only read fields set before the driver runs, or go to the
// communicator's thread-safe notifications.
#pragma once

#include <functional>

#include "qk_drv/driver.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_core {
class CDataCommunicator;
}

namespace qk_drv_impl {

using qk::DWORD;

class CCoreDriver : public qk_drv::CDriver {
 public:
  void* View = nullptr;
  qk_comp::CCompiler* Compiler = nullptr;
  qk_core::CDataCommunicator* Communicator = nullptr;
  // Gives the driver manager's library reference back (set by the manager
  // that made the object); run once, when the object is destroyed.
  std::function<void()> ReleaseLibrary;

  CCoreDriver() = default;
  // Ends the driver (if its owner has not), then gives the library
  // reference back: the library is never unloaded under a live instance
  // or a running callback.
  ~CCoreDriver() override;

  // Keeps view, compiler and communicator, takes the library and binds it
  // (Initialize); false with the binding's message.
  bool Init(DWORD errHigh, char* errBuf, DWORD mode, DWORD reserved, DWORD nameHigh, const char* name, void* view,
            qk_comp::CCompiler* compiler, qk_core::CDataCommunicator* communicator, w32::HMODULE module);

  DWORD DriverCallBackA(DWORD code, void* pointer) override;
  DWORD DriverCallBackW(DWORD code, void* pointer) override;
};

}  // namespace qk_drv_impl
