// Log entries of other threads: they wait for the GUI thread with one
// wake-up a batch, come before the GUI thread's own later entries, keep
// their call order under load, are cut at 511 characters, and are dropped
// without a log window.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "run_fixture.h"
#include "w32/message.h"

namespace {

using namespace runtest;

class LogRegistration : public RunFixture {
 protected:
  CLogDouble log;
  void SetUp() override {
    RunFixture::SetUp();
    SetProjectManager(manager);
    PLog = &log;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& line : log.Lines) out.push_back(line.Text);
    return out;
  }
  static void Message(const std::string& text) {
    AddLogMessage(1, static_cast<DWORD>(text.size()), text.c_str());
  }
  bool FlushQueued() {
    w32::MSG m{};
    return w32::PeekMessageW(&m, manager->GetHWnd(), kMsgFlushLog, kMsgFlushLog, w32::PM_NOREMOVE) != 0;
  }
};

TEST_F(LogRegistration, WorkerEntriesComeFirstWithOneWakeUpABatch) {
  std::thread([] {
    Message("w1");
    AddLogError(1, 2, "w2");
    AddLogDebug(0, 2, "w3");
  }).join();
  EXPECT_TRUE(log.Lines.empty());  // waiting for the GUI thread
  EXPECT_TRUE(FlushQueued());
  Message("g1");  // the GUI thread's entry flushes the earlier ones first
  std::thread([] {
    Message("w4");
    AddLogSystem(1, 2, "w5");
  }).join();
  ASSERT_TRUE(PumpUntil([&] { return log.Lines.size() == 6 && !FlushQueued(); }));
  EXPECT_EQ((std::vector<std::string>{"w1", "w2", "w3", "g1", "w4", "w5"}), Texts());
  EXPECT_EQ(2, manager->FlushMessages);
  EXPECT_EQ(DWORD{lkError}, log.Lines[1].Kind);
  EXPECT_EQ(DWORD{lkDebug}, log.Lines[2].Kind);
  EXPECT_FALSE(log.Lines[2].WithTime);
  EXPECT_EQ(DWORD{lkSystem}, log.Lines[5].Kind);
  EXPECT_TRUE(log.Lines[5].WithTime);
}

TEST_F(LogRegistration, FourWorkersAndTheGuiThreadKeepCallOrder) {
  constexpr int kPerThread = 60;
  std::mutex order;  // makes "call order" one sequence across the threads
  int next = 0;
  auto logNext = [&] {
    std::lock_guard guard(order);
    Message(std::to_string(next++));
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) logNext();
    });
  for (int i = 0; i < kPerThread; ++i) {
    logNext();
    vtest::PumpOnce();
  }
  for (std::thread& w : workers) w.join();
  ASSERT_TRUE(PumpUntil([&] { return log.Lines.size() == 5 * kPerThread; }));
  for (size_t i = 0; i < log.Lines.size(); ++i) ASSERT_EQ(std::to_string(i), log.Lines[i].Text);
  EXPECT_GE(manager->FlushMessages, 1);
}

TEST_F(LogRegistration, LongTextsAreCutAt511Characters) {
  const std::string longText(600, 'x');
  std::thread([&] { Message(longText); }).join();
  Message(longText);
  ASSERT_EQ(2u, log.Lines.size());
  EXPECT_EQ(std::string(511, 'x'), log.Lines[0].Text);
  EXPECT_EQ(std::string(511, 'x'), log.Lines[1].Text);
}

TEST_F(LogRegistration, WithoutALogWindowEntriesAreDropped) {
  PLog = nullptr;
  std::thread([] { Message("lost"); }).join();
  Message("lost too");
  EXPECT_FALSE(FlushQueued());
  EXPECT_TRUE(manager->LogQueue.IsEmpty());
  PLog = &log;
  Message("kept");
  EXPECT_EQ(std::vector<std::string>{"kept"}, Texts());
}

}  // namespace
