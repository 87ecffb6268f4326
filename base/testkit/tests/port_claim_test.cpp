// Claims of test ports: a port another running program claimed is not
// this one's until that program has ended, whose claim is then taken
// over; a program's own claim stays its own. The other program is a
// forked copy of this one that claims and waits on a pipe. A port drawn
// free is in its range and claimed.
#include <gtest/gtest.h>

#include <cstdint>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testkit/port_claim.h"

namespace {

// A port of the system's own range for outgoing connections, which no
// test server takes, drawn from this program's id so that two runs at
// once do not meet.
unsigned TestPort(unsigned offset) { return 40000 + (static_cast<unsigned>(::getpid()) * 7 + offset) % 20000; }

TEST(PortClaim, AnotherProgramsClaimHoldsUntilItEndsAndOwnClaimsStayOwn) {
  const unsigned port = TestPort(0);
  int ready[2], release[2];
  ASSERT_EQ(0, ::pipe(ready));
  ASSERT_EQ(0, ::pipe(release));
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    const char claimed = testkit::ClaimPort(port) ? 'y' : 'n';
    (void)!::write(ready[1], &claimed, 1);
    char c = 0;
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  char claimed = 0;
  ASSERT_EQ(1, ::read(ready[0], &claimed, 1));
  EXPECT_EQ('y', claimed);
  EXPECT_FALSE(testkit::ClaimPort(port)) << "the other program's claim was taken while it ran";
  (void)!::write(release[1], "x", 1);
  int status = 0;
  ASSERT_EQ(other, ::waitpid(other, &status, 0));
  EXPECT_TRUE(testkit::ClaimPort(port)) << "the claim of an ended program stays held";
  EXPECT_TRUE(testkit::ClaimPort(port)) << "the program's own claim is not its own";
  const unsigned fresh = TestPort(1);
  EXPECT_TRUE(testkit::ClaimPort(fresh));
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

}  // namespace

// A drawn port lies in its range, is free and this program's; one that a
// socket holds, or the one excepted, is not drawn.
TEST(PortClaim, AFreePortIsDrawnFromItsRangeAndClaimed) {
  const unsigned port = testkit::ClaimFreePort();
  ASSERT_GE(port, testkit::kFirstTestPort);
  ASSERT_LE(port, testkit::kLastTestPort);
  EXPECT_TRUE(testkit::ClaimPort(port)) << "claimed by this program";
  EXPECT_EQ(port, testkit::ClaimFreePort(port, port));
  EXPECT_EQ(0u, testkit::ClaimFreePort(port, port, port)) << "the port excepted";
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a));
  EXPECT_EQ(0u, testkit::ClaimFreePort(port, port)) << "a port a socket holds";
  ::close(s);
}
