// SIGINT and SIGTERM reach the reading end of the self-pipe; the handlers
// before are back once the object ends.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include "qk5run/stop_signals.h"

namespace {

bool Qk5runReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
}

TEST(Qk5runStopSignals, BothSignalsArriveThroughThePipeAndOneObjectHoldsThem) {
  struct sigaction before {};
  ASSERT_EQ(0, ::sigaction(SIGTERM, nullptr, &before));
  {
    qk5run::CStopSignals stops;
    ASSERT_TRUE(stops.Install());
    qk5run::CStopSignals second;
    EXPECT_FALSE(second.Install()) << "the stops are held already";
    EXPECT_EQ(-1, second.ReadFd());

    EXPECT_FALSE(Qk5runReadable(stops.ReadFd(), 0));
    EXPECT_EQ(0, stops.Take());
    ASSERT_EQ(0, ::raise(SIGTERM));
    ASSERT_TRUE(Qk5runReadable(stops.ReadFd(), 5000));
    EXPECT_EQ(SIGTERM, stops.Take());
    EXPECT_FALSE(Qk5runReadable(stops.ReadFd(), 0)) << "Take drains the pipe";

    ASSERT_EQ(0, ::raise(SIGINT));
    ASSERT_EQ(0, ::raise(SIGTERM));
    ASSERT_TRUE(Qk5runReadable(stops.ReadFd(), 5000));
    EXPECT_EQ(SIGTERM, stops.Take()) << "the last one counts";
  }
  struct sigaction after {};
  ASSERT_EQ(0, ::sigaction(SIGTERM, nullptr, &after));
  EXPECT_EQ(before.sa_handler, after.sa_handler);
  // Free again for the next holder.
  qk5run::CStopSignals again;
  EXPECT_TRUE(again.Install());
}

}  // namespace
