// The local user behind a peer on this computer. The kernel's table of TCP
// sockets names the owner of every socket: the peer's end of a connection
// is the socket whose local endpoint is the peer's address and port and
// whose remote endpoint is this end. Kept apart from the platform's socket
// names, which must not meet the C library's (the declarations are in
// qk_ipc/server.h).
#include <netinet/in.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace qk_srv {

namespace {

std::string& TableFile() {
  static std::string file = "/proc/net/tcp";
  return file;
}

// "AAAAAAAA:PPPP": the address as the kernel keeps it (network order read
// as a number of this machine) and the port in hexadecimal.
bool ParseEndpoint(const std::string& text, std::uint32_t& address, std::uint16_t& port) {
  if (text.size() != 13 || text[8] != ':') return false;
  try {
    std::size_t used = 0;
    const unsigned long a = std::stoul(text.substr(0, 8), &used, 16);
    if (used != 8) return false;
    const unsigned long p = std::stoul(text.substr(9), &used, 16);
    if (used != 4) return false;
    address = static_cast<std::uint32_t>(a);
    port = static_cast<std::uint16_t>(p);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void SetSocketTableFile(const std::string& file) { TableFile() = file; }

bool LocalPeerUser(std::uint32_t peerAddress, std::uint16_t peerPort, std::uint32_t ownAddress,
                   std::uint16_t ownPort, std::uint32_t& user) {
  std::ifstream in(TableFile());
  std::string line;
  if (!std::getline(in, line)) return false;  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits;
    std::uint32_t uid = 0;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
    std::uint32_t la = 0, ra = 0;
    std::uint16_t lp = 0, rp = 0;
    if (!ParseEndpoint(local, la, lp) || !ParseEndpoint(remote, ra, rp)) continue;
    if (la == peerAddress && lp == ntohs(peerPort) && ra == ownAddress && rp == ntohs(ownPort)) {
      user = uid;
      return true;
    }
  }
  return false;
}

bool MayChangeMachine(std::uint32_t user) { return user == 0 || user == static_cast<std::uint32_t>(geteuid()); }

}  // namespace qk_srv
