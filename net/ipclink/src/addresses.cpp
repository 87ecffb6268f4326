// The addresses of this computer's interfaces (see ipclink/addresses.h).
#include "ipclink/addresses.h"

#include <ifaddrs.h>
#include <netinet/in.h>

namespace vnet {

bool IsInterfaceAddress(std::uint32_t address) {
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

}  // namespace vnet
