// The kernel's count of the data segments a TCP socket sent.
#include "testkit/tcp_segments.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

namespace testkit {

bool DataSegmentsSent(int fd, std::uint64_t& segments) {
  tcp_info info{};
  socklen_t size = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return false;
  // A kernel older than the count gives a shorter record.
  if (size < offsetof(tcp_info, tcpi_data_segs_out) + sizeof info.tcpi_data_segs_out) return false;
  segments = info.tcpi_data_segs_out;
  return true;
}

}  // namespace testkit
