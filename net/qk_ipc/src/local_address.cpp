// Whether an address belongs to this computer: the loopback network or the
// address of one of its interfaces. Kept apart from the platform's socket
// names, which must not meet the C library's.
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstdint>

namespace qk_srv {

bool IsThisComputerAddress(std::uint32_t address) {
  if ((ntohl(address) >> 24) == 127) return true;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* i = list; i != nullptr && !found; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    found = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr == address;
  }
  freeifaddrs(list);
  return found;
}

}  // namespace qk_srv
