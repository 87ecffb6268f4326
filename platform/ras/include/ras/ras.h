// The remote access (dial-up) interface: the structures, states, error
// numbers and function types of the dial-up library "rasapi32.dll" as its
// published interface defines them, for the calls the network driver makes.
// The library itself is a plug-in (rasapi32.so in the run directory, loaded
// by name); this header is what its callers and every implementation of it
// share, so the records are declared once.
//
// Layout: the records keep the published fields in order, packed to four
// bytes as the published interface packs them; a connection handle is
// pointer-sized. Every record begins with its size, which the caller sets
// to sizeof the record and the library checks (ERROR_INVALID_SIZE).
// Ownership: the caller owns every buffer it passes; the library writes
// only within the sizes it was given. Threads: the calls may be made from
// any thread; the dial events are posted to the window the caller names.
// Errors: every function answers 0 or a dial-up error number (below), or a
// system error number such as ERROR_INVALID_HANDLE.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "qk/types.h"

namespace ras {

using qk::BOOL;
using qk::CHAR;
using qk::DWORD;

// --- Names -----------------------------------------------------------------------------------
// The library as callers name it; looked up as rasapi32.so in the run directory.
inline constexpr char kLibraryName[] = "rasapi32.dll";
// The name under which the dial event message is registered.
inline constexpr char RASDIALEVENT[] = "RasDialEvent";
// The dial event message when its name cannot be registered.
inline constexpr qk::UINT WM_RASDIALEVENT = 0xCCCD;

// The exported functions, by name.
inline constexpr char kRasGetProjectionInfoA[] = "RasGetProjectionInfoA";
inline constexpr char kRasEnumEntriesA[] = "RasEnumEntriesA";
inline constexpr char kRasEnumConnectionsA[] = "RasEnumConnectionsA";
inline constexpr char kRasGetEntryDialParamsA[] = "RasGetEntryDialParamsA";
inline constexpr char kRasDialA[] = "RasDialA";
inline constexpr char kRasHangUpA[] = "RasHangUpA";
inline constexpr char kRasGetConnectStatusA[] = "RasGetConnectStatusA";

// --- Capacities (characters, without the terminator) ------------------------------------------
inline constexpr DWORD RAS_MaxEntryName = 256;
inline constexpr DWORD RAS_MaxPhoneNumber = 128;
inline constexpr DWORD RAS_MaxCallbackNumber = 128;
inline constexpr DWORD RAS_MaxDeviceType = 16;
inline constexpr DWORD RAS_MaxDeviceName = 128;
inline constexpr DWORD RAS_MaxIpAddress = 15;
inline constexpr DWORD UNLEN = 256;
inline constexpr DWORD PWLEN = 256;
inline constexpr DWORD DNLEN = 15;

// --- Error numbers -------------------------------------------------------------------------------
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_BUFFER_TOO_SMALL = 603;
inline constexpr DWORD ERROR_BUFFER_INVALID = 610;
inline constexpr DWORD ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623;
inline constexpr DWORD ERROR_INVALID_SIZE = 632;
inline constexpr DWORD ERROR_DEVICE_DOES_NOT_EXIST = 657;
inline constexpr DWORD ERROR_PROTOCOL_NOT_CONFIGURED = 731;
// What a caller answers for a function of the library it could not load.
inline constexpr DWORD ERROR_INVALID_DLL = 1154;

// --- Connection states ---------------------------------------------------------------------------
inline constexpr DWORD RASCS_PAUSED = 0x1000;
inline constexpr DWORD RASCS_DONE = 0x2000;
enum : DWORD {
  RASCS_OpenPort = 0,
  RASCS_PortOpened,
  RASCS_ConnectDevice,
  RASCS_DeviceConnected,
  RASCS_AllDevicesConnected,
  RASCS_Authenticate,
  RASCS_AuthNotify,
  RASCS_AuthRetry,
  RASCS_AuthCallback,
  RASCS_AuthChangePassword,
  RASCS_AuthProject,
  RASCS_AuthLinkSpeed,
  RASCS_AuthAck,
  RASCS_ReAuthenticate,
  RASCS_Authenticated,
  RASCS_PrepareForCallback,
  RASCS_WaitForModemReset,
  RASCS_WaitForCallback,
  RASCS_Projected,
  RASCS_StartAuthentication,
  RASCS_CallbackComplete,
  RASCS_LogonNetwork,
  RASCS_Interactive = RASCS_PAUSED,
  RASCS_RetryAuthentication,
  RASCS_CallbackSetByCaller,
  RASCS_PasswordExpired,
  RASCS_Connected = RASCS_DONE,
  RASCS_Disconnected,
};

// The projection of a connection's PPP IP control protocol.
inline constexpr DWORD RASP_PppIp = 0x8021;
// RasDialA's notifier type for a window: the events are posted to it as
// the dial event message with the state in wParam and the error in lParam.
inline constexpr DWORD kNotifierWindow = 0xFFFFFFFF;

// --- Records --------------------------------------------------------------------------------------
struct HRASCONN__;
using HRASCONN = HRASCONN__*;

#pragma pack(push, 4)
struct RASDIALPARAMSA {
  DWORD dwSize;
  CHAR szEntryName[RAS_MaxEntryName + 1];
  CHAR szPhoneNumber[RAS_MaxPhoneNumber + 1];
  CHAR szCallbackNumber[RAS_MaxCallbackNumber + 1];
  CHAR szUserName[UNLEN + 1];
  CHAR szPassword[PWLEN + 1];
  CHAR szDomain[DNLEN + 1];
};
struct RASCONNA {
  DWORD dwSize;
  HRASCONN hrasconn;
  CHAR szEntryName[RAS_MaxEntryName + 1];
  CHAR szDeviceType[RAS_MaxDeviceType + 1];
  CHAR szDeviceName[RAS_MaxDeviceName + 1];
};
struct RASENTRYNAMEA {
  DWORD dwSize;
  CHAR szEntryName[RAS_MaxEntryName + 1];
};
struct RASCONNSTATUSA {
  DWORD dwSize;
  DWORD rasconnstate;
  DWORD dwError;
  CHAR szDeviceType[RAS_MaxDeviceType + 1];
  CHAR szDeviceName[RAS_MaxDeviceName + 1];
};
struct RASPPPIPA {
  DWORD dwSize;
  DWORD dwError;
  CHAR szIpAddress[RAS_MaxIpAddress + 1];
  CHAR szServerIpAddress[RAS_MaxIpAddress + 1];
};
#pragma pack(pop)
static_assert(sizeof(RASDIALPARAMSA) == 1052 && sizeof(RASENTRYNAMEA) == 264 && sizeof(RASCONNSTATUSA) == 160 &&
              sizeof(RASPPPIPA) == 40, "the published sizes");
static_assert(sizeof(RASCONNA) == 412 - 4 + sizeof(HRASCONN), "412 bytes with a 32-bit handle");

// RasDialA's extensions; the driver passes none.
struct RASDIALEXTENSIONS;

// --- Functions -------------------------------------------------------------------------------------
using TRasGetProjectionInfoA = DWORD (*)(HRASCONN connection, DWORD projection, void* buffer, DWORD* size);
using TRasEnumEntriesA = DWORD (*)(const char* reserved, const char* phoneBook, RASENTRYNAMEA* entries, DWORD* size,
                                   DWORD* count);
using TRasEnumConnectionsA = DWORD (*)(RASCONNA* connections, DWORD* size, DWORD* count);
using TRasGetEntryDialParamsA = DWORD (*)(const char* phoneBook, RASDIALPARAMSA* params, BOOL* password);
using TRasDialA = DWORD (*)(RASDIALEXTENSIONS* extensions, const char* phoneBook, RASDIALPARAMSA* params,
                            DWORD notifierType, void* notifier, HRASCONN* connection);
using TRasHangUpA = DWORD (*)(HRASCONN connection);
using TRasGetConnectStatusA = DWORD (*)(HRASCONN connection, RASCONNSTATUSA* status);

// --- What every implementation checks and answers alike --------------------------------------------
// Whether a record the caller passed is there and carries its size.
template <class T>
bool SizeIs(const T* record) {
  return record != nullptr && record->dwSize == sizeof(T);
}

// The answer of a listing (RasEnumEntriesA, RasEnumConnectionsA): the
// caller's buffer of *size bytes, whose first record carries its size,
// receives the items, and *count their number. A buffer too small for them
// all gets nothing: *size becomes the bytes needed, *count the number, and
// the answer is ERROR_BUFFER_TOO_SMALL. A null buffer with a size of 0
// asks for the size only.
template <class T>
DWORD AnswerList(const std::vector<T>& items, T* buffer, DWORD* size, DWORD* count) {
  if (size == nullptr || count == nullptr) return ERROR_INVALID_PARAMETER;
  if (buffer == nullptr ? *size != 0 : !SizeIs(buffer)) return buffer == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_SIZE;
  const DWORD needed = DWORD(items.size() * sizeof(T));
  *count = DWORD(items.size());
  if (buffer == nullptr || *size < needed) {
    *size = needed;
    return needed == 0 ? 0 : ERROR_BUFFER_TOO_SMALL;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    buffer[i] = items[i];
    buffer[i].dwSize = sizeof(T);
  }
  *size = needed;
  return 0;
}

// Copies a text into a record's field of N characters with its
// terminator, cut at the field's capacity.
template <std::size_t N>
void PutText(CHAR (&field)[N], const char* text) {
  const std::size_t n = text != nullptr ? strnlen(text, N - 1) : 0;
  std::memcpy(field, text != nullptr ? text : "", n);
  field[n] = 0;
}

}  // namespace ras
