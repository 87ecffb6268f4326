// A module built to run on the run's module services: the kernel that the
// compiler makes runs on the host the services give, and the procedure of
// a 100 ms instrument counts in the running module.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "../../../core/qk_main/qk_comp/tests/running_module.h"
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

TEST(Qk5runRunServicesModule, AProcedureOfA100msInstrumentCountsInTheRunningModule) {
  ASSERT_TRUE(view::Init_());
  qk_test::CSectionManager manager;
  manager.Classes.push_back({"system", [] { return new qk_test::CTestCalc; }, 0});
  manager.Classes.push_back({"i ARCHIVING SCHEDULER", [] { return new qk_test::CTestScheduler; }, 0});
  manager.Classes.push_back({"counter", [] { return new qk_test::CKitInstrument; }, 0});
  qk5run::CRunModuleServices services;
  services.Install();
  qk_test::CCountingModule c;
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
  ASSERT_TRUE(qk_test::PumpKernelUntil(20000, [&] {
    if (first < 0 && c.Real("n") >= 1) first = LONGLONG(rtbase::TickCount64());
    return first >= 0 && LONGLONG(rtbase::TickCount64()) - first >= 500;
  })) << "counted " << c.Real("n");
  EXPECT_TRUE(qk_test::PumpKernelUntil(20000, [&] { return c.Real("n") >= 4; })) << c.Real("n");
  EXPECT_GT(c.StepSequence, 0u) << "the kernel counted its steps into the compiler";

  c.Stop(0);
  c.Finalize(0);
}

}  // namespace
