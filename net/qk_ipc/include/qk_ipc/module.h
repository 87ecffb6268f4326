// The module state of the administration library: its start and stop, the
// flags that tell a service program from a runtime process, the debug
// topics, the exported texts, and the ports and address of the
// administration service.
//
// Ports and address are settings of the environment, read once, the first
// time the library starts (Init_) or one of them is asked for, whichever
// comes first; every user of the ports takes them from here:
//   QK_ADMIN_PORT     TCP and UDP port of the administration service (9037)
//   QK_SYNC_PORT      TCP port of the synchronisation of redundant servers (9036)
//   QK_ADMIN_ADDRESS  IPv4 address of the local service (none: the service
//                     binds every address and is reached on 127.0.0.1)
//   QK_SYNC_RELAYS    the relays or tunnels that hand this service the
//                     connections of a synchronised pair's peer: entries
//                     PEER=RELAY (dotted IPv4 addresses, separated by commas
//                     or blanks), the peer as the sections' server lists name
//                     it and the address the relay's connections come from
// A value that is not a port (1..65535) or a dotted IPv4 address is ignored
// with a debug line, and the default stands; so is each entry of the relays
// that is not two such addresses.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "w32/winsock.h"

namespace qk_ipc {

using qk::BYTE;
using qk::DWORD;

// --- Exported texts ----------------------------------------------------------------
extern const char qkDevAppName[8];          // "qk5.exe"
extern const char qkRunAppName[11];         // "qk5run.exe"
extern const char paramUniqueIdPrefix[5];   // "/id:"
extern const char sectionNetworking[11];    // "Networking"
extern const char sectionService[8];        // "Service"
// Registry value of section "Networking" that holds DebugInfo.
extern const char valueDebugInfo[11];       // "Debug Info"

// --- Module flags ----------------------------------------------------------------------
// True in the service programs, false in runtime processes.
extern std::atomic<BYTE> StandaloneFlag;
// Set by the hosts of a runtime-only installation.
extern std::atomic<BYTE> RuntimeFlag;
// Bit 0 switches debug output on; the other bits select topics.
extern std::atomic<DWORD> DebugInfo;

// Debug topics.
inline constexpr DWORD dbgDiscoveryPorts = 1;
inline constexpr DWORD dbgSharedStreams = 3;
inline constexpr DWORD dbgNetworkBrowser = 5;
inline constexpr DWORD dbgFoundAddresses = 9;

// True when bit 0 of DebugInfo and bit `bit` (0..31) are both set.
bool IfDebugEnabled(DWORD bit);

// --- Ports and address ---------------------------------------------------------------------
inline constexpr DWORD kDefaultAdminPort = 9037;
inline constexpr DWORD kDefaultSyncPort = 9036;
// The keep-alive time of the administration server's connections, in
// milliseconds: a probe goes out every such time, and a peer that stops
// answering is ended after two to four of them. The default is the
// connections' own.
inline constexpr DWORD kDefaultAdminKeepAlive = 30000;
inline constexpr DWORD kMinAdminKeepAlive = 10;
inline constexpr DWORD kMaxAdminKeepAlive = 86400000;  // a day

// A relay of a synchronised pair's peer: the peer's connections come from
// the relay's address, not from the peer's own.
struct TSyncRelay {
  std::uint32_t peer = 0;  // network order
  std::uint32_t from = 0;  // network order
};

// The name of the setting of the relays (the journal's refusal of a
// partner's connection from this computer names it).
inline constexpr char kSyncRelaysSetting[] = "QK_SYNC_RELAYS";

struct TServiceSettings {
  DWORD adminPort = kDefaultAdminPort;  // host order
  DWORD syncPort = kDefaultSyncPort;    // host order
  // The port the service opens on its peers' computers; 0: syncPort.
  DWORD syncPeerPort = 0;               // host order
  DWORD keepAlive = kDefaultAdminKeepAlive;  // milliseconds
  bool addressSet = false;
  w32::in_addr address{};               // network order; meaningful when addressSet
  std::vector<TSyncRelay> syncRelays;   // QK_SYNC_RELAYS
};
const TServiceSettings& ServiceSettings();
DWORD AdminPort();
DWORD SyncPort();
// QK_SYNC_PEER_PORT, else SyncPort().
DWORD SyncPeerPort();
// QK_ADMIN_KEEPALIVE_MS, else kDefaultAdminKeepAlive.
DWORD AdminKeepAlive();
// The address of the local service: QK_ADMIN_ADDRESS, else 127.0.0.1, with
// the administration port.
w32::sockaddr_in LocalServiceAddress();

// --- Start and stop ----------------------------------------------------------------------------
// Library start: seeds the random generator, configures the service of
// ipclink with "qksvc.exe" beside ipclink and the service description, sets
// StandaloneFlag := standalone and RuntimeFlag := false, and reads
// DebugInfo from the installation settings ("Networking", "Debug Info"; 0
// when missing). Run with true when the library loads; the remote-data
// library runs it again with false.
void __INIT(bool standalone);
void __DONE();
// Run-once initialiser: the first call runs ipclink::Init_ (and with it the
// connection and worker modules), reads the settings, then the module's
// own qk_ipc_::Init_; later calls only count.
void Init_();
DWORD InitCallCount();

}  // namespace qk_ipc

namespace qk_ipc_ {

// The description of the administration service (89 characters).
extern const char qkServiceDescription[90];

void Init_();
qk::DWORD InitCallCount();

}  // namespace qk_ipc_
