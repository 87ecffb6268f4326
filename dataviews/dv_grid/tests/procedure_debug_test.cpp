// The procedure debugger protocol on two threads: a run pauses at marks
// (every mark with single step, flagged marks with breakpoints), tells the
// debugger view where it stands and waits, without using the processor,
// until the debugger's thread resumes it or asks it to stop.
#include <pthread.h>
#include <time.h>

#include <atomic>

#include "procedure_test.h"
#include "testkit/time_scale.h"

namespace proctest {
namespace {

// CPU time of a thread in milliseconds.
double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

class ProcedureDebugTest : public ProcedureTest {
 protected:
  void SetUp() override {
    debugger = &view;
    ProcedureTest::SetUp();
  }
  // Runs the program on a thread of its own.
  void Start(std::uint32_t flags) {
    runner = std::thread([this, flags] {
      char msg[256] = {};
      ok = program->DoRun(255, msg, flags);
      message = msg;
      finished = true;
    });
  }
  // Waits for the n-th pause and resumes the procedure that paused.
  void Resume(std::size_t n) {
    ASSERT_TRUE(view.WaitFor(n)) << "pause " << n;
    sw_comp::CProcedure* p = host.compiler->current.load();
    ASSERT_NE(nullptr, p);
    EXPECT_NE(0u, p->State() & sw_comp::psPaused);
    p->ChangeState(0, sw_comp::psPaused);
  }
  std::uint32_t At(const std::string& what, std::size_t from = 0) {
    return static_cast<std::uint32_t>(source.find(what, from));
  }

  CDebugView view;
  std::thread runner;
  std::atomic<bool> ok{false}, finished{false};  // set by the run's thread
  std::string message;
};

const char* const kProgram =
    "procedure Q; begin Log(7) end_procedure;\n"
    "var i = real, 0;\n"
    "begin\n"
    "  Log(1);\n"
    "  for i = 1 to 3 do Log(i) end;\n"
    "  Q()\n"
    "end";

TEST_F(ProcedureDebugTest, SingleStepPausesAtEveryMarkAndEachLoopPass) {
  ASSERT_EQ("", Compile(kProgram));
  Start(sw_comp::psSingleStep);
  // Paused at the first mark: the run's thread sleeps.
  ASSERT_TRUE(view.WaitFor(1));
  clockid_t clock{};
  ASSERT_EQ(0, pthread_getcpuclockid(runner.native_handle(), &clock));
  const double before = CpuMs(clock);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LT(CpuMs(clock) - before, 20.0);
  EXPECT_TRUE(host.Log().empty());
  for (std::size_t n = 1; n <= 10; ++n) Resume(n);
  runner.join();
  EXPECT_TRUE(ok);
  const std::uint32_t log1 = At("Log(1)"), loop = At("for"), logI = At("Log(i)"), q = At("Q()"),
                      inQ = At("Log(7)");
  EXPECT_EQ((std::vector<std::uint32_t>{log1, loop, logI, loop, logI, loop, logI, loop, q, inQ}), view.Positions());
  // The debugging flags reach the methods and procedures called.
  EXPECT_EQ((std::vector<std::string>{"Log 1 flags 16", "Log 1 flags 16", "Log 2 flags 16", "Log 3 flags 16",
                                      "Log 7 flags 16"}),
            host.Log());
  EXPECT_EQ(0u, program->State() & (sw_comp::kDebugFlags | sw_comp::psRunning | sw_comp::psPaused));
}

TEST_F(ProcedureDebugTest, BreakpointsPauseOnlyAtFlaggedMarks) {
  source = kProgram;
  host.breaks = {At("Log(i)"), At("Log(7)")};
  ASSERT_EQ("", Compile(kProgram));
  Start(sw_comp::psBreakpoints);
  for (std::size_t n = 1; n <= 4; ++n) Resume(n);
  runner.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ((std::vector<std::uint32_t>{At("Log(i)"), At("Log(i)"), At("Log(i)"), At("Log(7)")}), view.Positions());
  // Without debugging flags no mark pauses.
  view.positions.clear();
  host.log.clear();
  char msg[256] = {};
  EXPECT_TRUE(program->DoRun(255, msg, 0));
  EXPECT_TRUE(view.Positions().empty());
  EXPECT_EQ(5u, host.Log().size());
}

TEST_F(ProcedureDebugTest, AStopWhilePausedEndsTheRunWithNoFurtherInstruction) {
  ASSERT_EQ("", Compile(kProgram));
  Start(sw_comp::psSingleStep);
  ASSERT_TRUE(view.WaitFor(1));
  program->Stop();
  EXPECT_EQ(0u, program->State() & sw_comp::psRunning);
  runner.join();
  EXPECT_TRUE(ok) << message;
  EXPECT_TRUE(host.Log().empty());
  EXPECT_EQ(0u, program->State() & (sw_comp::psRunning | sw_comp::psStopRequested));
  // Paused inside a called procedure: the stop ends the callee and its caller.
  host.breaks = {At("Log(7)")};
  ASSERT_EQ("", Compile(kProgram));
  Start(sw_comp::psBreakpoints);
  ASSERT_TRUE(view.WaitFor(2));
  program->Stop();
  runner.join();
  EXPECT_TRUE(ok) << message;
  EXPECT_EQ(4u, host.Log().size());
}

TEST_F(ProcedureDebugTest, StopWaitsForTheRunWithoutSpinning) {
  // No run: Stop returns at once.
  const auto t0 = std::chrono::steady_clock::now();
  program->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, testkit::Scaled(std::chrono::milliseconds(100)));
  // A run that never ends by itself; Stop waits for the host method it is in.
  ASSERT_EQ("", Compile("begin while 1 = 1 do Pause() end end"));
  Start(0);
  while (!(program->State() & sw_comp::psRunning)) std::this_thread::yield();
  double cpu = 0, wall = 0;
  std::thread stopper([&] {
    const double c0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    const auto w0 = std::chrono::steady_clock::now();
    program->Stop();
    wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count();
    cpu = CpuMs(CLOCK_THREAD_CPUTIME_ID) - c0;
  });
  stopper.join();
  EXPECT_EQ(0u, program->State() & sw_comp::psRunning);
  runner.join();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(ok);
  EXPECT_LT(cpu, 20.0) << "waited " << wall << " ms";
}

}  // namespace
}  // namespace proctest
