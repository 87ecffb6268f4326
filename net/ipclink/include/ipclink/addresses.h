// IPv4 addresses of the network layer (network order, as in an in_addr):
// whether one is the address of one of this computer's interfaces, as the
// system lists them now (127.0.0.1 among them; the rest of the loopback
// network is not an interface's). Kept apart from the platform's socket
// names, which must not meet the C library's.
//
// Threads: any. Errors: none; where the system cannot list its
// interfaces, no address is one of them.
#pragma once

#include <cstdint>

namespace vnet {

bool IsInterfaceAddress(std::uint32_t address);

}  // namespace vnet
