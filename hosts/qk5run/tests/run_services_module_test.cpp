// A module built to run on the run's module services: the kernel that the
// compiler makes runs on the host the services give, and the procedure of
// a 100 ms instrument counts in the running module.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "../../../core/qk_main/qk_comp/tests/section_fixture.h"
#include "../../../core/qk_main/qk_data/tests/data_fixture.h"
#include "qk5run/run_services.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_vinst/error_record.h"
#include "rtbase/timing.h"
#include "views/view.h"
#include "w32/message.h"
#include "w32/sync.h"

namespace {

using qk::DWORD;
using qk::LONGLONG;

// The module: its source from a buffer of its own, a global's value.
class CServicesRunModule : public qk_test::CDataCompiler {
 public:
  CServicesRunModule() { PScheduler = nullptr; }
  ~CServicesRunModule() override { Clear(); }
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

 private:
  std::string text_;
  qk_comp::CLinkBuffer source_;
};

// Dispatches the kernel's messages, idle between them, until the condition
// holds or the time is up.
bool Qk5runPumpUntil(int ms, const std::function<bool()>& until) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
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

TEST(Qk5runRunServicesModule, AProcedureOfA100msInstrumentCountsInTheRunningModule) {
  ASSERT_TRUE(view::Init_());
  qk_test::CSectionManager manager;
  manager.Classes.push_back({"system", [] { return new qk_test::CTestCalc; }, 0});
  manager.Classes.push_back({"i ARCHIVING SCHEDULER", [] { return new qk_test::CTestScheduler; }, 0});
  manager.Classes.push_back({"counter", [] { return new qk_test::CKitInstrument; }, 0});
  qk5run::CRunModuleServices services;
  services.Install();
  CServicesRunModule c;
  qk_vinst::TErrorRecord error;
  ASSERT_TRUE(c.Data("var n : real; end_var;\n"
                     "instrument\n"
                     "  counter ticks;\n"
                     "    timer = 0.1;\n"
                     "    procedure OnActivate(); begin n = n + 1 end_procedure;\n"
                     "  end_counter;\n"
                     "end_instrument;\n",
                     error))
      << error.Message;
  ASSERT_NE(nullptr, c.PCore) << "built to run: the kernel has the services' host";
  ASSERT_NE(nullptr, c.PSysVarManager);
  ASSERT_NE(nullptr, c.PAppManager);
  c.RemapData();
  c.DataSatisfied();
  ASSERT_TRUE(c.CompileCode(error)) << error.Message;
  ASSERT_TRUE(c.RemapCode(error)) << error.Message;
  ASSERT_TRUE(c.RemapRPC(error)) << error.Message;
  ASSERT_TRUE(c.Initialize(error)) << error.Message;
  ASSERT_EQ(0.0, c.Real("n"));
  w32::SetEvent(view::IdleEvent);
  char text[256] = "";
  ASSERT_TRUE(c.Run(sizeof text - 1, text)) << text;

  // Without a project manager the run starts at once; the instrument counts
  // about ten times a second.
  LONGLONG first = -1;
  ASSERT_TRUE(Qk5runPumpUntil(20000, [&] {
    if (first < 0 && c.Real("n") >= 1) first = LONGLONG(rtbase::TickCount64());
    return first >= 0 && LONGLONG(rtbase::TickCount64()) - first >= 500;
  })) << "counted " << c.Real("n");
  EXPECT_TRUE(Qk5runPumpUntil(20000, [&] { return c.Real("n") >= 4; })) << c.Real("n");
  EXPECT_GT(c.StepSequence, 0u) << "the kernel counted its steps into the compiler";

  c.Stop(0);
  c.Finalize(0);
}

}  // namespace
