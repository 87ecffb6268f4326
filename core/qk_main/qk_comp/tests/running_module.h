// A whole module compiled from a text and run on the kernel in the test's
// process: module services without drivers whose kernel host gives the
// settings and the step's time variables, the module's compiler (it makes
// its own scheduler and reads a global variable's value), and a pump of
// the kernel's messages.
//
// Threads: the GUI thread of the test; the kernel's activations reach the
// instruments through messages dispatched by PumpKernelUntil on it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "../../qk_core/tests/core_fixture.h"
#include "../../qk_data/tests/data_fixture.h"
#include "module_services_double.h"
#include "testkit/time_scale.h"
#include "views/view.h"
#include "w32/message.h"
#include "w32/sync.h"

namespace qk_test {

// The services of a module without drivers: the kernel's host gives the
// settings and the step's time variables.
class CCountingServices : public CModuleServicesDouble {
 public:
  CCountingServices() : CModuleServicesDouble(&Host) {}
  qk_core_test::TTestHost Host;
};

// The module's compiler: it makes its own scheduler, reads its source
// from a buffer of its own and reads a global variable's value.
class CCountingModule : public CDataCompiler {
 public:
  CCountingModule() { PScheduler = nullptr; }
  ~CCountingModule() override { Clear(); }

  bool Data(const std::string& text, qk_vinst::TErrorRecord& error) {
    text_ = text;
    source_.Init(text_.data(), DWORD(text_.size()));
    return CompileData(error, qk_comp::kModeRunBuild, &source_, nullptr);
  }
  double Real(const std::string& name) {
    auto* e = dynamic_cast<qk_expr::CDataElement*>(Resolve(name));
    if (!e) return -1;
    qk_def::TValue v{};
    e->GetValueIndex(v, qk_expr::kWholeElement, 0, nullptr);
    const double r = v.Type == qk_def::vtLongReal ? v.LongReal : -1;
    qk_def::DoneValue(&v);
    return r;
  }
  std::string FirstError() const { return Errors.empty() ? std::string() : Errors[0].Text; }

 private:
  std::string text_;
  qk_comp::CLinkBuffer source_;
};

// Dispatches the kernel's messages, idle like the framework between them,
// until the condition holds or the time (times the suite's time scale) is up.
inline bool PumpKernelUntil(int ms, const std::function<bool()>& until) {
  const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(ms));
  while (std::chrono::steady_clock::now() < end) {
    w32::MSG msg{};
    bool any = false;
    while (w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_REMOVE)) {
      w32::DispatchMessageW(&msg);
      any = true;
    }
    if (until()) return true;
    if (!any) {
      w32::SetEvent(view::IdleEvent);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  return false;
}

}  // namespace qk_test
