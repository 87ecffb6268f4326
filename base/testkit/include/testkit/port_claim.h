// Ports a test program claims for the whole of its run. Test programs run
// side by side (ctest -j), and each chooses its servers' ports among those
// free when it looks: a port that one program chose, but whose server is
// down between two of its cases, looks free to the others, and two
// programs' services then meet on it. A claim is a file named after the
// port in a folder every test program shares (/tmp/qk_test_ports), made
// exclusively and holding the claiming process's id; a claim whose process
// is gone is stale and is taken over. No descriptor stays open.
//
//   if (PortFree(p) && testkit::ClaimPort(p)) return p;
//
// Threads: any (one lock). Errors: a folder or file that cannot be made or
// read leaves the port unclaimed and ClaimPort answers true: the port's own
// bind still reports a clash, as without claims.
#pragma once

namespace testkit {

// True when the port is this program's: claimed by it before, or claimed
// now; false while another running process holds its claim.
bool ClaimPort(unsigned port);

}  // namespace testkit
