// The test host of the regulators: the basic instruments' host with
// vi_loop joined to its run directory, and the regulators it made found by
// their class (the tests bind the library through the manager, not at
// link time, so a class is told by its handle, not by its type
// information).
//
// Threads: the GUI thread (the test's). Errors: Start answers false with
// the reason in Host.Error.
#pragma once

#include <cstring>
#include <string>

#include "qk_err/record.h"
#include "frame_host.h"
#include "vi_loop/pid_regulator.h"

namespace vi_loop_test {

struct CRegulatorHost {
  vi_basic_test::CTestHost Host;
  bool Start() {
    if (!Host.Start()) return false;
    std::string error;
    if (!vi_frame_test::AddLibraries(Host, {"vi_loop.so"}, error)) {
      Host.Error = error;
      return false;
    }
    return true;
  }
};

// The instrument as the class named, or null for another class.
template <class T>
T* As(qk_vinst::CInstrument* i, const char* className) {
  if (i == nullptr || qk_main::PInstrumentManager == nullptr) return nullptr;
  const qk::DWORD handle = qk_main::PInstrumentManager->GetClassHandle(qk::DWORD(std::strlen(className)), className);
  return handle != qk_serv::kNoClassHandle && qk::DWORD(i->ClassHandle) == handle ? static_cast<T*>(i) : nullptr;
}

inline vi_loop::CPidRegulator* AsPid(qk_vinst::CInstrument* i) { return As<vi_loop::CPidRegulator>(i, "pid_regulator"); }

}  // namespace vi_loop_test
