// The driver object the core uses: a bound driver library that answers the
// driver's callbacks with the compiler, the background view and the
// communicator of its driver entry.
//
// Ownership: the driver entry owns it; view, compiler and communicator are
// borrowed and outlive it. Threads: drivers call back from any thread;
// the answers only read fields set before the driver runs, or go to the
// communicator's thread-safe notifications.
#pragma once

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

  // Keeps view, compiler and communicator, takes the library and binds it
  // (Initialize); false with the binding's message.
  bool Init(DWORD errHigh, char* errBuf, DWORD mode, DWORD reserved, DWORD nameHigh, const char* name, void* view,
            qk_comp::CCompiler* compiler, qk_core::CDataCommunicator* communicator, w32::HMODULE module);

  DWORD DriverCallBackA(DWORD code, void* pointer) override;
  DWORD DriverCallBackW(DWORD code, void* pointer) override;
};

}  // namespace qk_drv_impl
