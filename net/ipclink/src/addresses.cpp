// The addresses of this computer's interfaces and the texts of addresses
// (see ipclink/addresses.h).
#include "ipclink/addresses.h"

#include <arpa/inet.h>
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

std::string DottedAddress(std::uint32_t address) {
  const std::uint32_t h = ntohl(address);
  return std::to_string(h >> 24) + "." + std::to_string((h >> 16) & 0xFF) + "." + std::to_string((h >> 8) & 0xFF) +
         "." + std::to_string(h & 0xFF);
}

std::string DottedEndpoint(std::uint32_t address, std::uint16_t port) {
  return DottedAddress(address) + ":" + std::to_string(ntohs(port));
}

}  // namespace vnet
