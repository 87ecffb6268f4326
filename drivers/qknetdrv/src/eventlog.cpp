// The network event log: one destination for every driver object of the
// process (the core's debug log unless a parameter file asks for the
// operating system's debug output), the lines themselves, the text of a
// socket address, and the address the listening socket binds.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "qk_main/log.h"
#include "qknetdrv/net_driver.h"
#include "w32/thread.h"

namespace qknetdrv {

namespace {

std::atomic<TLogDestination> gDestination{TLogDestination::SystemDebugLog};

// The setting that names the listening address.
constexpr char kAddressSetting[] = "QK_NETDRV_ADDRESS";

}  // namespace

void SetLogDestination(TLogDestination destination) { gDestination.store(destination); }

TLogDestination LogDestination() { return gDestination.load(); }

void WriteLogLine(const char* text) {
  if (text == nullptr) text = "";
  if (LogDestination() == TLogDestination::DebugOutput) {
    dbgcon::WriteStr(text);
    dbgcon::WriteLn();
    return;
  }
  // The zero-length sleeps give the log's writer a turn on either side.
  w32::Sleep(0);
  qk_main::AddLogDebug(0, DWORD(std::strlen(text)), text);
  w32::Sleep(0);
}

std::string AddressText(const w32::sockaddr_in& address) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&address.sin_addr.s_addr);
  std::string text = "Port: " + std::to_string(w32::ntohs(address.sin_port)) + " IP:";
  for (int i = 0; i < 4; ++i) text += (i ? "." : "") + std::to_string(b[i]);
  return text;
}

w32::u_long ListenAddress() {
  static const w32::u_long address = [] {
    const char* text = std::getenv(kAddressSetting);
    return text != nullptr && text[0] != 0 ? w32::inet_addr(text) : w32::htonl(w32::INADDR_ANY);
  }();
  return address;
}

void CNetDriver::Log(DWORD threshold, const char* text) const {
  if (LogLevel > threshold) WriteLogLine(text);
}

void CNetDriver::LogAlways(const char* text) { WriteLogLine(text); }

}  // namespace qknetdrv
