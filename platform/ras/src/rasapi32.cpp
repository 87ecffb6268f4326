// The dial-up library of this machine: a Linux system has no remote access
// service and no dial-up device, so the library answers as a machine
// without any does. Its phone book is empty, no connection exists, a dial
// is refused (no such phone-book entry, or no device to dial a number
// with), and a connection handle is never valid. The arguments are
// checked as the published interface checks them, so a caller that passes
// a wrong record learns it here as it would there.
#include "ras/ras.h"

#define RASAPI32_EXPORT extern "C" __attribute__((visibility("default")))

using qk::BOOL;
using qk::DWORD;

namespace {

// This machine's phone book and connections: none.
const std::vector<ras::RASENTRYNAMEA> kNoEntries;
const std::vector<ras::RASCONNA> kNoConnections;

}  // namespace

RASAPI32_EXPORT DWORD RasEnumEntriesA(const char*, const char*, ras::RASENTRYNAMEA* entries, DWORD* size,
                                      DWORD* count) {
  return ras::AnswerList(kNoEntries, entries, size, count);
}

RASAPI32_EXPORT DWORD RasEnumConnectionsA(ras::RASCONNA* connections, DWORD* size, DWORD* count) {
  return ras::AnswerList(kNoConnections, connections, size, count);
}

RASAPI32_EXPORT DWORD RasGetEntryDialParamsA(const char*, ras::RASDIALPARAMSA* params, BOOL* password) {
  if (params == nullptr || password == nullptr) return ras::ERROR_INVALID_PARAMETER;
  if (!ras::SizeIs(params)) return ras::ERROR_INVALID_SIZE;
  return ras::ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
}

// A named entry is not in the empty phone book; a number has no device.
RASAPI32_EXPORT DWORD RasDialA(ras::RASDIALEXTENSIONS*, const char*, ras::RASDIALPARAMSA* params, DWORD, void*,
                               ras::HRASCONN* connection) {
  if (params == nullptr || connection == nullptr) return ras::ERROR_INVALID_PARAMETER;
  *connection = nullptr;
  if (!ras::SizeIs(params)) return ras::ERROR_INVALID_SIZE;
  return params->szEntryName[0] != 0 ? ras::ERROR_CANNOT_FIND_PHONEBOOK_ENTRY : ras::ERROR_DEVICE_DOES_NOT_EXIST;
}

RASAPI32_EXPORT DWORD RasHangUpA(ras::HRASCONN) { return ras::ERROR_INVALID_HANDLE; }

RASAPI32_EXPORT DWORD RasGetConnectStatusA(ras::HRASCONN, ras::RASCONNSTATUSA* status) {
  if (status == nullptr) return ras::ERROR_BUFFER_INVALID;
  if (!ras::SizeIs(status)) return ras::ERROR_INVALID_SIZE;
  return ras::ERROR_INVALID_HANDLE;
}

RASAPI32_EXPORT DWORD RasGetProjectionInfoA(ras::HRASCONN, DWORD, void* buffer, DWORD* size) {
  if (buffer == nullptr || size == nullptr) return ras::ERROR_BUFFER_INVALID;
  return ras::ERROR_INVALID_HANDLE;
}
