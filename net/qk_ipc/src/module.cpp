// Module state of the administration library: start and stop, flags,
// debug topics, exported texts, and the settings of the service's ports
// and address.

#include "qk_ipc/module.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "ipclink/dbgout.h"
#include "ipclink/libserv.h"
#include "qk_ipc/registry.h"
#include "rtbase/random.h"
#include "rtbase/str.h"
#include "utilkit/modpath.h"

namespace qk_ipc {

// Holds the library's process-wide state and turns environment variables into service settings.
// Loading the library runs __INIT through a static object, which names the service program to
// ipclink and takes the debug mask from the registry. The settings come later: the first call of
// ServiceSettings parses the environment once, and the port, keep-alive and address getters read
// that one result. Init_ counts its calls and does its work on the first one only. Bad settings
// are reported to the debug output and never stop the start.
const char qkDevAppName[8] = "qk5.exe";
const char qkRunAppName[11] = "qk5run.exe";
const char paramUniqueIdPrefix[5] = "/id:";
const char sectionNetworking[11] = "Networking";
const char sectionService[8] = "Service";
const char valueDebugInfo[11] = "Debug Info";

std::atomic<BYTE> StandaloneFlag{0};
std::atomic<BYTE> RuntimeFlag{0};
std::atomic<DWORD> DebugInfo{0};

namespace {

constexpr DWORD kDebugSwitch = 0;  // bit that switches debug output on
constexpr DWORD kBitsInWord = 32;
constexpr char kServiceProgram[] = "qksvc.exe";
constexpr char kIpclinkModule[] = "libipclink.so";
// The highest index of a path buffer, not its size: arrays are declared with kPathHigh + 1
// characters.
constexpr DWORD kPathHigh = 259;
constexpr DWORD kLowestPort = 1;
constexpr DWORD kHighestPort = 65535;

std::atomic<DWORD> g_initCalls{0};
std::once_flag g_settingsOnce;
TServiceSettings g_settings;

void DebugLine(const std::string& line) {
  vwthread::DbgOutSA(static_cast<DWORD>(line.size()), line.c_str());
}

// A whole number setting in decimal between low and high; otherwise the
// default stays and the debug output says so.
void ReadNumber(const char* name, DWORD low, DWORD high, const char* what, DWORD& value) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == 0) return;
  char* end = nullptr;
  // strtoul sets errno only on failure, so an older error left in it would make a good value look
  // bad.
  errno = 0;
  const unsigned long n = std::strtoul(v, &end, 10);
  // Each test catches its own case: errno an overflow, end == v a text without digits, *end a tail
  // as in "80x". "-1" wraps to the largest unsigned long and fails the upper limit.
  if (errno != 0 || end == v || *end != 0 || n < low || n > high) {
    DebugLine(std::string("qk_ipc: setting ") + name + " is not " + what + "; default kept");
    return;
  }
  value = static_cast<DWORD>(n);
}

// A port setting: 1..65535.
void ReadPort(const char* name, DWORD& port) {
  ReadNumber(name, kLowestPort, kHighestPort, "a port", port);
}

// One dotted IPv4 address; false for anything else.
bool ReadAddress(const std::string& text, std::uint32_t& address) {
  const w32::u_long v = w32::inet_addr(text.c_str());
  if (v == w32::INADDR_NONE && text != "255.255.255.255") return false;
  address = static_cast<std::uint32_t>(v);
  return true;
}

// The relays of the pairs' peers: PEER=RELAY entries, separated by commas
// or blanks.
void ReadRelays(std::vector<TSyncRelay>& relays) {
  const char* v = std::getenv(kSyncRelaysSetting);
  if (v == nullptr) return;
  const std::string text = v;
  constexpr char kSeparators[] = ", \t";
  for (std::size_t at = text.find_first_not_of(kSeparators); at != std::string::npos;
       at = text.find_first_not_of(kSeparators, at)) {
    // The last entry has no separator after it: npos is cut down to the text's size, and the next
    // search from there ends the loop.
    const std::size_t end = std::min(text.find_first_of(kSeparators, at), text.size());
    const std::string entry = text.substr(at, end - at);
    at = end;
    const std::size_t is = entry.find('=');
    TSyncRelay r;
    // The test for '=' must come first: with npos, is + 1 would wrap to 0 and the whole entry
    // would be read as the relay.
    if (is == std::string::npos || !ReadAddress(entry.substr(0, is), r.peer) ||
        !ReadAddress(entry.substr(is + 1), r.from)) {
      DebugLine("qk_ipc: entry \"" + entry + "\" of setting " + kSyncRelaysSetting + " is not PEER=RELAY; ignored");
      continue;
    }
    relays.push_back(r);
  }
}

// Runs inside call_once, so it must use g_settings directly: calling ServiceSettings or a getter
// from here would enter the same once_flag again.
void ReadSettings() {
  ReadPort("QK_ADMIN_PORT", g_settings.adminPort);
  ReadPort("QK_SYNC_PORT", g_settings.syncPort);
  ReadPort("QK_SYNC_PEER_PORT", g_settings.syncPeerPort);
  ReadNumber("QK_ADMIN_KEEPALIVE_MS", kMinAdminKeepAlive, kMaxAdminKeepAlive,
             "a keep-alive time", g_settings.keepAlive);
  const char* a = std::getenv("QK_ADMIN_ADDRESS");
  if (a != nullptr && *a != 0) {
    std::uint32_t v = 0;
    if (!ReadAddress(a, v)) {
      DebugLine("qk_ipc: setting QK_ADMIN_ADDRESS is not an IPv4 address; ignored");
    } else {
      g_settings.address.s_addr = v;
      g_settings.addressSet = true;
    }
  }
  ReadRelays(g_settings.syncRelays);
}

// The path of the service program: beside the ipclink library.
void ConfigureService() {
  char path[kPathHigh + 1] = {};
  utilkit::GetModulePath(sizeof kIpclinkModule - 1, kIpclinkModule, kPathHigh, path);
  const DWORD length = rtbase::StrLength(kPathHigh, path);
  DWORD cut = 0;
  // Ends one past the last separator: "/opt/x/libipclink.so" gives 7 and leaves "/opt/x/". Without
  // a separator cut stays 0, and the path becomes the bare program name.
  for (DWORD i = 0; i < length && i <= kPathHigh; ++i)
    if (path[i] == '\\' || path[i] == '/') cut = i + 1;
  path[cut] = 0;
  rtbase::StrAppend(kPathHigh, path, sizeof kServiceProgram - 1, kServiceProgram);
  ipclink::ConfigureIPCServer(rtbase::StrLength(kPathHigh, path), path,
                              sizeof qk_ipc_::qkServiceDescription - 1,
                              qk_ipc_::qkServiceDescription);
}

// Its constructor runs during static initialization. The constants __INIT passes on,
// qkServiceDescription further down included, are constant-initialized and so ready by then.
struct TLibraryLoader {
  TLibraryLoader() { __INIT(true); }
} g_loader;

}  // namespace

// A topic counts only while the switch bit is on too: with the mask 5 (bits 0 and 2) topic 2 is
// enabled, with 4 none is. Bits from 32 up are turned away first, as such a shift is undefined.
bool IfDebugEnabled(DWORD bit) {
  if (bit >= kBitsInWord) return false;
  const DWORD v = DebugInfo.load();
  return (v & (DWORD{1} << kDebugSwitch)) != 0 && (v & (DWORD{1} << bit)) != 0;
}

// Later changes of the environment have no effect. g_settings is not written after the once-call,
// so callers read the reference without a lock.
const TServiceSettings& ServiceSettings() {
  std::call_once(g_settingsOnce, ReadSettings);
  return g_settings;
}

DWORD AdminPort() { return ServiceSettings().adminPort; }
DWORD SyncPort() { return ServiceSettings().syncPort; }
DWORD SyncPeerPort() {
  const TServiceSettings& s = ServiceSettings();
  // ReadPort rejects 0, so 0 here means that no peer port was set, and the peers are sought on
  // this service's own sync port.
  return s.syncPeerPort != 0 ? s.syncPeerPort : s.syncPort;
}
DWORD AdminKeepAlive() { return ServiceSettings().keepAlive; }

w32::sockaddr_in LocalServiceAddress() {
  const TServiceSettings& s = ServiceSettings();
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(static_cast<w32::u_short>(s.adminPort));
  // The configured address is already in network order from inet_addr; only the loopback constant
  // needs htonl.
  a.sin_addr.s_addr = s.addressSet ? s.address.s_addr : w32::htonl(w32::INADDR_LOOPBACK);
  return a;
}

void __INIT(bool standalone) {
  rtbase::Randomize();
  ConfigureService();
  StandaloneFlag.store(standalone ? 1 : 0);
  RuntimeFlag.store(0);
  DWORD debug = 0;
  if (!GetCURdkRegistryData(sizeof sectionNetworking - 1, sectionNetworking,
                            sizeof valueDebugInfo - 1, valueDebugInfo, rdkCardinal, &debug))
    debug = 0;
  DebugInfo.store(debug);
}

void __DONE() {}

void Init_() {
  // fetch_add returns the count before the call, so only the caller that sees 0 goes on; the later
  // ones just raise the count.
  if (g_initCalls.fetch_add(1) == 0) {
    ipclink::Init_();
    ServiceSettings();
    qk_ipc_::Init_();
  }
}

DWORD InitCallCount() { return g_initCalls.load(); }

}  // namespace qk_ipc

namespace qk_ipc_ {

// The bound is the 89 characters plus the terminator. ConfigureService takes the length from
// sizeof, so the bound must change with the text, or padding zeros would count as text.
const char qkServiceDescription[90] =
    "Allows application of Quorvik Lab to create distributed control and visualization systems";

namespace {
std::atomic<qk::DWORD> g_moduleInitCalls{0};
}

void Init_() { g_moduleInitCalls.fetch_add(1); }
qk::DWORD InitCallCount() { return g_moduleInitCalls.load(); }

}  // namespace qk_ipc_
