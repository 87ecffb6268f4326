// The registry through the administration service: the scanner that reads
// the machine store locally and sends its changes below
// HKEY_LOCAL_MACHINE to the service, the raw functions with which the
// service carries such changes out, the typed installation settings below
// the system's registry root, and two counted text conversions.
//
// Texts are ANSI (code page 1250) bounded strings (highest index,
// characters). Scanner operations through the service block their caller
// until the service answers (at most 5000 ms each) and are not called on
// the client connection's own thread. One thread at a time uses a scanner.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/regscan.h"
#include "w32/registry.h"

namespace qk_ipc {

using qk::DWORD;

class CClientConnection;

// Kinds of an installation setting.
inline constexpr DWORD rdkBoolean = 1;   // a byte, stored as a 32-bit 0 or 1
inline constexpr DWORD rdkCardinal = 2;  // 2, 3 and 4: a 32-bit number
inline constexpr DWORD rdkCardinal3 = 3;
inline constexpr DWORD rdkCardinal4 = 4;
inline constexpr DWORD rdkString = 5;    // at most 255 characters read, 511 written
inline constexpr DWORD kRdkReadHigh = 255;
inline constexpr DWORD kRdkWriteHigh = 511;

class CIPCRegScanner : public vscan::CRegScannerA {
 public:
  static constexpr DWORD kMachineHigh = 127;
  static constexpr DWORD kPathHigh = 255;
  static constexpr DWORD kSectionHigh = 255;

  CClientConnection* connection = nullptr;
  char machineName[kMachineHigh + 1] = {};
  char keyPath[kPathHigh + 1] = {};
  char sectionName[kSectionHigh + 1] = {};
  w32::HKEY rootKey = nullptr;
  qk::BYTE throughService = 0;
  qk::BYTE forceService = 0;
  qk::BYTE ownsConnection = 0;

  // With a connection it is used as it is; without one the scanner opens
  // its own to the local service and owns it. Then the base's Init /
  // Create (which run vfInit / vfCreate).
  bool Init(CClientConnection* client, DWORD nMachine, const char* machine, DWORD nPath,
            const char* path, w32::HKEY root);
  bool Create(CClientConnection* client, DWORD nMachine, const char* machine, DWORD nPath,
              const char* path, w32::HKEY root);

  bool vfInit(DWORD nMachine, const char* machine, DWORD nPath, const char* path,
              w32::HKEY root) override;
  bool vfCreate(DWORD nMachine, const char* machine, DWORD nPath, const char* path,
                w32::HKEY root) override;
  void vfDone() override;
  bool SetRootSection() override;
  bool SetSection(DWORD nName, const char* name) override;
  bool CreateSection(DWORD nName, const char* name) override;
  bool ClearSection(DWORD nName, const char* name) override;
  bool DeleteSection(DWORD nName, const char* name) override;
  bool DeleteKey(DWORD nName, const char* name) override;
  bool TryBackupKey(DWORD nName, const char* name) override;
  bool TryRecoverKey(DWORD nName, const char* name) override;
  bool GetKeyData(DWORD nName, const char* name, void* data, DWORD& size, DWORD& type) override;
  bool SetKeyData(DWORD nName, const char* name, const void* data, DWORD size,
                  DWORD type) override;
  bool EnumKey(DWORD nName, char* name, bool subkeys, std::int32_t index) override;

 private:
  bool Prepare(CClientConnection* client);
  void ReleaseConnection();
  bool Decide(DWORD nMachine, const char* machine, DWORD nPath, const char* path, w32::HKEY root);
  bool ClearKey(DWORD nHolder, const char* holder, w32::HKEY key, int depth);
};

// --- Raw functions (local HKEY_LOCAL_MACHINE; 0 or stRegistryFailed) -----------------------
// The writing ones are meant for the service: elsewhere they report a
// programming error on the debug channel and go ahead.
DWORD TestIfExistsLMRawRegistryKey(DWORD nPath, const char* path, DWORD nName, const char* name);
DWORD CreateLMRawRegistryKey(DWORD nPath, const char* path, DWORD nName, const char* name);
DWORD DeleteLMRawRegistryKey(DWORD nPath, const char* path, DWORD nName, const char* name);
DWORD SetLMRawRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name,
                           DWORD type, const void* data, DWORD size);
// size: in the capacity of data, out the bytes stored.
DWORD GetLMRawRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name,
                           DWORD& type, void* data, DWORD& size);
DWORD DeleteLMRawRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name);
// The same below HKEY_CURRENT_USER.
void SetCURawRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name,
                          DWORD type, const void* data, DWORD size);
bool GetCURawRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name,
                          DWORD& type, void* data, DWORD& size);

// --- Installation settings ---------------------------------------------------------------------
// value points to a byte (kind 1), a 32-bit number (2..4) or a string
// (5; 256 characters of room when read). An empty section is "Service".
void SetLMRdkRegistryData(DWORD nSection, const char* section, DWORD nName, const char* name,
                          DWORD kind, const void* value);
bool GetLMRdkRegistryData(DWORD nSection, const char* section, DWORD nName, const char* name,
                          DWORD kind, void* value);
void SetCURdkRegistryData(DWORD nSection, const char* section, DWORD nName, const char* name,
                          DWORD kind, const void* value);
bool GetCURdkRegistryData(DWORD nSection, const char* section, DWORD nName, const char* name,
                          DWORD kind, void* value);
// The root path of the machine (or user) settings for this process.
void GetRdkRoot(bool user, DWORD high, char* path);

// --- Counted conversions ---------------------------------------------------------------------------
// sourceBytes of multi-byte text to UTF-16. 0 bytes: count := 0, buffer
// untouched. A null buffer: a buffer of 2 × needed + 2 bytes is made from
// the storage service and count := needed; otherwise count is the
// buffer's capacity in characters. Terminated when shorter than count.
void A2UP(DWORD codePage, const char* source, DWORD sourceBytes, char16_t*& buffer, DWORD& count);
// The reverse: a made buffer has count + 1 bytes.
void U2AP(DWORD codePage, const char16_t* source, DWORD sourceChars, char*& buffer, DWORD& count);

}  // namespace qk_ipc
