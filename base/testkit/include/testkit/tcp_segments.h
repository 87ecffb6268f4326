// What the kernel counts of a TCP socket of this process: the segments
// that carried data out of it. A test that a message leaves in one write
// reads the count before and after: with TCP_NODELAY each write of a few
// hundred bytes is one segment (a second small write of one message would
// be a second one, or wait for the peer's acknowledgement without it).
//
//   std::uint64_t before = 0, after = 0;
//   testkit::DataSegmentsSent(fd, before);
//   ... ten calls ...
//   testkit::DataSegmentsSent(fd, after);  // after - before: ten
//
// Threads: any. Errors: false when the socket gives no such count (not a
// TCP socket, or a kernel that does not keep it).
#pragma once

#include <cstdint>

namespace testkit {

bool DataSegmentsSent(int fd, std::uint64_t& segments);

}  // namespace testkit
