// Debug output: lines are assembled per thread and dropped while disabled.
#include "dbgcon/dbgcon.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Capture {
  std::mutex mu;
  std::vector<std::string> lines;
  Capture() {
    dbgcon::SetSink([this](const std::string& l) {
      std::lock_guard<std::mutex> lock(mu);
      lines.push_back(l);
    });
  }
  ~Capture() { dbgcon::SetSink({}); }
};

TEST(Dbgcon, LinesOfPiecesAndNothingWhileDisabled) {
  Capture cap;
  dbgcon::Enable(false);
  dbgcon::WriteStr("dropped");
  dbgcon::WriteLn();
  dbgcon::Enable(true);
  char bounded[4] = {'a', 'b', 'c', 'd'};  // full: no terminator
  dbgcon::WriteStr("x");
  dbgcon::WriteDelim();
  dbgcon::WriteInt(-5);
  dbgcon::WriteCard(7);
  dbgcon::WriteStrN(3, bounded);
  dbgcon::WriteStrN(1, bounded);
  dbgcon::WriteLn();
  dbgcon::Enable(false);
  ASSERT_EQ(cap.lines.size(), 1u);
  EXPECT_EQ(cap.lines[0], "x : -57abcdab");
}

TEST(Dbgcon, TheShortNamesWriteTheSamePieces) {
  Capture cap;
  dbgcon::Enable(true);
  const char full[3] = {'1', '.', '5'};  // full: no terminator
  dbgcon::WrStr(2, "vertexes");
  dbgcon::Wr2Str(3, " v1 ", 2, full);
  dbgcon::Wr2Str(0, " ", 31, "-2.25");
  dbgcon::WrInt(-2147483647 - 1);
  dbgcon::WrLn();
  dbgcon::Enable(false);
  dbgcon::WrStr(10, "dropped");
  dbgcon::WrLn();
  ASSERT_EQ(cap.lines.size(), 1u);
  EXPECT_EQ(cap.lines[0], "ver v1 1.5 -2.25-2147483648");
}

TEST(Dbgcon, ThreadsNeverMixTheirLines) {
  Capture cap;
  dbgcon::Enable(true);
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([t] {
      for (int i = 0; i < 200; ++i) {
        dbgcon::WriteInt(t);
        dbgcon::WriteStr("-");
        dbgcon::WriteInt(t);
        dbgcon::WriteLn();
      }
    });
  for (auto& t : ts) t.join();
  dbgcon::Enable(false);
  ASSERT_EQ(cap.lines.size(), 800u);
  for (const auto& l : cap.lines) {
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], l[2]);
  }
}

}  // namespace
