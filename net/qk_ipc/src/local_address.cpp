// Whether an address belongs to this computer: the loopback network or the
// address of one of its interfaces.
#include <cstdint>

#include "ipclink/addresses.h"
#include "qk_ipc/server.h"

namespace qk_srv {

bool IsThisComputerAddress(std::uint32_t address) {
  // An address in network order lies in memory with its first byte first.
  if (reinterpret_cast<const unsigned char*>(&address)[0] == 127) return true;
  return vnet::IsInterfaceAddress(address);
}

}  // namespace qk_srv
