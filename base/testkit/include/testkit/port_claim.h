// Ports a test program claims for the whole of its run. Test programs run
// side by side (ctest -j), and each chooses its servers' ports among those
// free when it looks: a port that one program chose, but whose server is
// down between two of its cases, looks free to the others, and two
// programs' services then meet on it. A claim is a file named after the
// port in a folder every test program shares (/tmp/qk_test_ports), made
// exclusively and holding the claiming process's id; a claim whose process
// is gone is stale and is taken over. No descriptor stays open.
//
//   const unsigned port = testkit::ClaimFreePort();   // drawn, free, claimed
//
// Threads: any (one lock). Errors: a folder or file that cannot be made or
// read leaves the port unclaimed and ClaimPort answers true: the port's own
// bind still reports a clash, as without claims.
#pragma once

namespace testkit {

// True when the port is this program's: claimed by it before, or claimed
// now; false while another running process holds its claim.
bool ClaimPort(unsigned port);

// The range test servers' ports are drawn from: below the range the system
// hands out for outgoing connections and bound ports (32768 and up), so
// that no connection of a test beside takes a port between the probe and
// the server's own bind.
inline constexpr unsigned kFirstTestPort = 20000;
inline constexpr unsigned kLastTestPort = 31999;

// A port drawn at random from first to last, other than except, that is
// free for TCP and UDP on every local address at the moment and is claimed
// for this program's run; 0 when none is.
unsigned ClaimFreePort(unsigned first = kFirstTestPort, unsigned last = kLastTestPort, unsigned except = 0);

// The port a test server (or a relay) is handed to listen on: a claimed
// free one, other than except; the first of the range when none is free,
// whose bind then reports the clash.
inline unsigned ServerPort(unsigned except = 0) {
  const unsigned port = ClaimFreePort(kFirstTestPort, kLastTestPort, except);
  return port != 0 ? port : kFirstTestPort;
}

}  // namespace testkit
