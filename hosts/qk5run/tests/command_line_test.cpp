// The host's command line: the instance id, the time limit, the file, and
// every way the line can be wrong; the time limit that --stop-after arms.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <string>
#include <vector>

#include "qk5run/command_line.h"
#include "qk5run/host_parts.h"
#include "views/view.h"

namespace {

using qk5run::ParseCommandLine;
using qk5run::TCommandLine;

TEST(Qk5runCommandLine, TakesTheIdTheLimitAndTheFileInAnyOrder) {
  TCommandLine c;
  ASSERT_TRUE(ParseCommandLine({"/id:0123456789ABCDEF", "--stop-after", "5", "app.qk"}, c)) << c.Error;
  EXPECT_EQ(0x01234567u, c.InstanceId.high);
  EXPECT_EQ(0x89ABCDEFu, c.InstanceId.low);
  EXPECT_TRUE(c.StopAfterGiven);
  EXPECT_EQ(5u, c.StopAfterSeconds);
  EXPECT_EQ("app.qk", c.File);

  ASSERT_TRUE(ParseCommandLine({"app.qk", "--stop-after", "86400", "/id:00000000000000ff"}, c)) << c.Error;
  EXPECT_EQ(0xFFu, c.InstanceId.low);
  EXPECT_EQ(86400u, c.StopAfterSeconds);
  EXPECT_EQ("", c.Snapshot);

  ASSERT_TRUE(ParseCommandLine({"--snapshot", "/tmp/a picture.png", "app.qk"}, c)) << c.Error;
  EXPECT_EQ("/tmp/a picture.png", c.Snapshot);
  EXPECT_EQ("app.qk", c.File);
}

TEST(Qk5runCommandLine, WithoutIdOrLimitTheIdStaysUndefined) {
  TCommandLine c;
  ASSERT_TRUE(ParseCommandLine({"/apps/hello world.qk"}, c)) << c.Error;
  EXPECT_FALSE(qk_ipc::IsDefined(c.InstanceId));
  EXPECT_FALSE(c.StopAfterGiven);
  EXPECT_EQ("/apps/hello world.qk", c.File);
}

TEST(Qk5runCommandLine, RefusesWrongLines) {
  const std::vector<std::vector<std::string>> wrong = {
      {},                                              // nothing
      {"--stop-after", "5"},                           // no file
      {"a.qk", "b.qk"},                                // two files
      {""},                                            // an empty file name
      {"/id:0123", "a.qk"},                            // short id
      {"/id:0123456789ABCDEFA", "a.qk"},               // long id
      {"/id:0123456789ABCDEG", "a.qk"},                // not hexadecimal
      {"/id:FFFFFFFFFFFFFFFF", "a.qk"},                // the undefined id
      {"/id:0000000000000001", "/id:0000000000000002", "a.qk"},
      {"a.qk", "--stop-after"},                        // limit without its value
      {"a.qk", "--stop-after", "0"},
      {"a.qk", "--stop-after", "-3"},
      {"a.qk", "--stop-after", "2.5"},
      {"a.qk", "--stop-after", "86401"},
      {"a.qk", "--stop-after", "99999999999999999999"},
      {"a.qk", "--stop-after", "3", "--stop-after", "4"},
      {"--verbose", "a.qk"},                           // unknown option
      {"a.qk", "--snapshot"},                          // snapshot without its file
      {"a.qk", "--snapshot", ""},
      {"--snapshot", "x.png", "--snapshot", "y.png", "a.qk"},
  };
  for (const auto& args : wrong) {
    TCommandLine c;
    std::string line;
    for (const auto& a : args) line += "[" + a + "]";
    EXPECT_FALSE(ParseCommandLine(args, c)) << line;
    EXPECT_FALSE(c.Error.empty()) << line;
  }
}

// The limit's action comes once its seconds have passed by the steady
// clock, never before, in each of several runs one after the other (a
// coarse timer fires up to a twentieth early, as its rounding falls).
TEST(Qk5runTimeLimit, NeverEndsTheRunBeforeItsSeconds) {
  ASSERT_TRUE(view::Init_());
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE(run);
    bool called = false;
    std::chrono::steady_clock::time_point at{};
    qk5run::CRunLimit limit([&] {
      called = true;
      at = std::chrono::steady_clock::now();
    });
    const auto armed = std::chrono::steady_clock::now();
    limit.Arm(1);
    // Bounded by the program's own limit; the action is what ends it.
    while (!called) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_GE(at - armed, std::chrono::seconds(1));
  }
}

}  // namespace
