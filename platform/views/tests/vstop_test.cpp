// SIGINT and SIGTERM reach the reading end of the self-pipe; the handlers
// before are back once the object ends.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <filesystem>

#include "views/vstop.h"

namespace {

bool StopReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
}

TEST(ViewStopSignals, BothSignalsArriveThroughThePipeAndOneObjectHoldsThem) {
  struct sigaction before {};
  ASSERT_EQ(0, ::sigaction(SIGTERM, nullptr, &before));
  {
    view::CStopSignals stops;
    ASSERT_TRUE(stops.Install());
    view::CStopSignals second;
    EXPECT_FALSE(second.Install()) << "the stops are held already";
    EXPECT_EQ(-1, second.ReadFd());

    EXPECT_FALSE(StopReadable(stops.ReadFd(), 0));
    EXPECT_EQ(0, stops.Take());
    ASSERT_EQ(0, ::raise(SIGTERM));
    ASSERT_TRUE(StopReadable(stops.ReadFd(), 5000));
    EXPECT_EQ(SIGTERM, stops.Take());
    EXPECT_FALSE(StopReadable(stops.ReadFd(), 0)) << "Take drains the pipe";

    ASSERT_EQ(0, ::raise(SIGINT));
    ASSERT_EQ(0, ::raise(SIGTERM));
    ASSERT_TRUE(StopReadable(stops.ReadFd(), 5000));
    EXPECT_EQ(SIGTERM, stops.Take()) << "the last one counts";
  }
  struct sigaction after {};
  ASSERT_EQ(0, ::sigaction(SIGTERM, nullptr, &after));
  EXPECT_EQ(before.sa_handler, after.sa_handler);
  // Free again for the next holder.
  view::CStopSignals again;
  EXPECT_TRUE(again.Install());
}

// The recovery file sits beside its document, its extension kept so that
// the same program opens it; a document without a file keeps it in the
// current folder.
TEST(ViewRecoveryPath, BesideTheDocumentWithItsExtension) {
  EXPECT_EQ("/a/b/plant.recovery.qk", view::RecoveryPath("/a/b/plant.qk", "untitled.qk"));
  EXPECT_EQ("/a/smena.recovery.TBW", view::RecoveryPath("/a/smena.TBW", "untitled.TBW"));
  EXPECT_EQ("/a/README.recovery", view::RecoveryPath("/a/README", "untitled.qk"));
  EXPECT_EQ((std::filesystem::current_path() / "untitled.recovery.TBW").string(),
            view::RecoveryPath("", "untitled.TBW"));
}

}  // namespace
