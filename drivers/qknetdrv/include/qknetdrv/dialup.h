// The dial-up library as the network driver holds it: the library loaded
// by name at start-up when some remote server dials up, and the seven
// functions taken from it. A call through a function that is not loaded
// answers ERROR_INVALID_DLL without calling anything.
//
// Ownership: the driver owns one object from Init to Done; Release (also
// at destruction) frees the library. Threads: the driver's thread only.
// Errors: Load answers false with the name of the library or function that
// is missing; the calls answer the library's error numbers.
#pragma once

#include <string>

#include "qk/types.h"
#include "ras/ras.h"
#include "w32/message.h"
#include "w32/module.h"

namespace qknetdrv {

class CRasLibrary {
 public:
  CRasLibrary() = default;
  CRasLibrary(const CRasLibrary&) = delete;
  CRasLibrary& operator=(const CRasLibrary&) = delete;
  ~CRasLibrary() { Release(); }

  // Loads the library and takes its functions in the published order;
  // false with `missing` set to the library's or the first missing
  // function's name.
  bool Load(std::string& missing);
  // Frees the library when it was loaded.
  void Release();
  bool Loaded() const { return loaded_; }

  qk::DWORD GetProjectionInfo(ras::HRASCONN connection, qk::DWORD projection, void* buffer, qk::DWORD* size) const;
  qk::DWORD EnumEntries(ras::RASENTRYNAMEA* entries, qk::DWORD* size, qk::DWORD* count) const;
  qk::DWORD EnumConnections(ras::RASCONNA* connections, qk::DWORD* size, qk::DWORD* count) const;
  qk::DWORD GetEntryDialParams(ras::RASDIALPARAMSA* params, qk::BOOL* password) const;
  // Dials with no extensions and the default phone book; the events go to
  // the window.
  qk::DWORD Dial(ras::RASDIALPARAMSA* params, w32::HWND window, ras::HRASCONN* connection) const;
  qk::DWORD HangUp(ras::HRASCONN connection) const;
  qk::DWORD GetConnectStatus(ras::HRASCONN connection, ras::RASCONNSTATUSA* status) const;

 private:
  w32::HMODULE module_ = nullptr;
  ras::TRasGetProjectionInfoA getProjectionInfo_ = nullptr;
  ras::TRasEnumEntriesA enumEntries_ = nullptr;
  ras::TRasEnumConnectionsA enumConnections_ = nullptr;
  ras::TRasGetEntryDialParamsA getEntryDialParams_ = nullptr;
  ras::TRasDialA dial_ = nullptr;
  ras::TRasHangUpA hangUp_ = nullptr;
  ras::TRasGetConnectStatusA getConnectStatus_ = nullptr;
  bool loaded_ = false;
};

// The text of a connection state in the dial event's exception; "???"
// for a state the library does not publish.
const char* DialStateText(qk::DWORD state);

// How long the hang-up waits at most for the library to report the
// connection gone, milliseconds.
inline constexpr qk::DWORD kHangUpWaitMs = 3000;

}  // namespace qknetdrv
