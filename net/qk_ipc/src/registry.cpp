// The registry through the administration service, the raw registry
// functions of the service, the installation settings and the counted
// text conversions.

#include "qk_ipc/registry.h"

#include <string>

#include "ipclink/dbgout.h"
#include "ipclink/regroot.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/module.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "w32/codepage.h"

namespace qk_ipc {

namespace {

constexpr char kSeparator = '\\';
constexpr DWORD kSubkeyNameRoom = 64;   // names of subkeys emptied: 63 characters
constexpr DWORD kValueNameRoom = 256;
constexpr int kMaxClearDepth = 512;     // levels of subkeys emptied
// Stream class of the scanner's own connection.
constexpr vnet::TStreamClass kScannerStreamClass = 4;
// The bounds passed around here are the index of the last place in a buffer, so an array of
// kRootHigh + 1 holds 255 characters and the zero.
constexpr DWORD kRootHigh = 255;

// A null pointer becomes the empty string, which the functions below take as an absent name or
// path.
std::string Text(DWORD n, const char* s) {
  return s != nullptr ? std::string(s, rtbase::StrLength(n, s)) : std::string();
}

// For "abc" this is 3, the index of the terminating zero in c_str(), which is the form of bound
// the counted calls take.
DWORD High(const std::string& s) { return static_cast<DWORD>(s.size()); }

// path\name; just path when name is empty.
std::string Join(const std::string& path, const std::string& name) {
  // The empty case keeps a request for the key itself from carrying a trailing separator: "A"
  // stays "A", while "A" and "B" give "A\B".
  return name.empty() ? path : path + kSeparator + name;
}

void Assign(DWORD high, char* dst, const std::string& s) {
  rtbase::StrAssign(high, dst, High(s), s.c_str());
}

// Only writes a debug line, and not even that in standalone mode, where no service exists to do
// the work instead. The callers carry on with the operation either way.
void ReportMisuse(const char* function) {
  if (StandaloneFlag.load()) return;
  const std::string line =
      std::string("qk_ipc: programming error: ") + function + " is meant for the service";
  vwthread::DbgOutSA(High(line), line.c_str());
}

// A temporary scanner of the local store, without the warning box.
struct TLocalScanner : vscan::CRegScannerA {
  TLocalScanner() { hklmWarning = 255; }
  // Done in the destructor closes the scanner on each early return, so the helpers below can chain
  // their steps with && and leave at the first failure.
  ~TLocalScanner() { Done(); }
  // Writers pass create as true. Reading and deleting functions pass false, so they fail on a
  // missing path.
  bool Open(w32::HKEY root, const std::string& path, bool create) {
    return create ? Create(0, "", High(path), path.c_str(), root)
                  : Init(0, "", High(path), path.c_str(), root);
  }
};

// Folds every cause into one code: a caller cannot tell a missing key from a denied one by the
// status.
DWORD Status(bool ok) { return ok ? stAdminSuccess : stRegistryFailed; }

// With an empty name the path alone is tested; otherwise the named subkey must exist below it too.
bool RawExists(w32::HKEY root, const std::string& path, const std::string& name) {
  TLocalScanner s;
  return s.Open(root, path, false) && (name.empty() || s.SetSection(High(name), name.c_str()));
}

bool RawSet(w32::HKEY root, const std::string& path, const std::string& name, DWORD type,
            const void* data, DWORD size) {
  TLocalScanner s;
  return s.Open(root, path, true) && s.SetKeyData(High(name), name.c_str(), data, size, type);
}

// If the path cannot be opened, type, data and size keep what the caller put there.
bool RawGet(w32::HKEY root, const std::string& path, const std::string& name, DWORD& type,
            void* data, DWORD& size) {
  TLocalScanner s;
  return s.Open(root, path, false) && s.GetKeyData(High(name), name.c_str(), data, size, type);
}

std::string SectionOrService(DWORD n, const char* section) {
  std::string s = Text(n, section);
  return s.empty() ? std::string(sectionService) : s;
}

// Returns nothing, so a caller that must know whether the value arrived has to read it back. The
// type behind value follows kind: one byte for rdkBoolean, a DWORD for the cardinals, a character
// string for rdkString.
void SetRdk(w32::HKEY root, bool user, DWORD nSection, const char* section, DWORD nName,
            const char* name, DWORD kind, const void* value) {
  if (value == nullptr) return;
  char path[kRootHigh + 1];
  GetRdkRoot(user, kRootHigh, path);
  const std::string sec = SectionOrService(nSection, section);
  TLocalScanner s;
  if (!s.Open(root, Text(kRootHigh, path), true) || !s.CreateSection(High(sec), sec.c_str()))
    return;
  switch (kind) {
    case rdkBoolean:
      s.SetKeyBool(nName, name, *static_cast<const qk::BYTE*>(value) != 0);
      break;
    case rdkCardinal:
    case rdkCardinal3:
    case rdkCardinal4:
      s.SetKeyCard(nName, name, *static_cast<const DWORD*>(value));
      break;
    case rdkString:
      s.SetKeyStr(nName, name, kRdkWriteHigh, static_cast<const char*>(value));
      break;
    default:
      break;
  }
}

// Takes the same path and section as SetRdk, so a value written there is found here as long as
// root and the mode flags are the same. False covers a null target, a missing key and an unknown
// kind.
bool GetRdk(w32::HKEY root, bool user, DWORD nSection, const char* section, DWORD nName,
            const char* name, DWORD kind, void* value) {
  if (value == nullptr) return false;
  char path[kRootHigh + 1];
  GetRdkRoot(user, kRootHigh, path);
  const std::string sec = SectionOrService(nSection, section);
  TLocalScanner s;
  if (!s.Open(root, Text(kRootHigh, path), false) || !s.SetSection(High(sec), sec.c_str()))
    return false;
  switch (kind) {
    case rdkBoolean: {
      // Read into a local first: the caller's variable is one byte wide, not a bool, and it stays
      // as it was when the value is missing.
      bool flag = false;
      if (!s.GetKeyBool(nName, name, flag)) return false;
      *static_cast<qk::BYTE*>(value) = flag ? 1 : 0;
      return true;
    }
    case rdkCardinal:
    case rdkCardinal3:
    case rdkCardinal4:
      return s.GetKeyCard(nName, name, *static_cast<DWORD*>(value));
    case rdkString:
      // No buffer size comes with the call, so the caller's buffer must have room for kRdkReadHigh
      // characters and the zero.
      return s.GetKeyStr(nName, name, kRdkReadHigh, static_cast<char*>(value));
    default:
      return false;
  }
}

}  // namespace

// --- Scanner --------------------------------------------------------------------------------------

void CIPCRegScanner::ReleaseConnection() {
  // Only a connection made by Prepare is ended and freed. One lent by the caller is just
  // forgotten, since the caller still owns it. Clearing both fields lets this run again without
  // effect.
  if (ownsConnection && connection != nullptr) {
    connection->Done();
    vwthread::ReleaseStorage(connection);
  }
  connection = nullptr;
  ownsConnection = 0;
}

bool CIPCRegScanner::Prepare(CClientConnection* client) {
  // A scanner may be initialised more than once; without this the connection of the previous round
  // would leak.
  ReleaseConnection();
  if (client != nullptr) {
    connection = client;
    return true;
  }
  // Without a service the connection stays closed: its operations then
  // answer stNoConnection.
  auto* own = utilkit::StorageNew<CClientConnection>();
  own->Init(false, undefUniqueId, kScannerStreamClass, nullptr, true, true);
  connection = own;
  ownsConnection = 1;
  return true;
}

bool CIPCRegScanner::Init(CClientConnection* client, DWORD nMachine, const char* machine,
                          DWORD nPath, const char* path, w32::HKEY root) {
  // The connection has to be in place before the base call, because the service route of vfCreate
  // and of the later operations uses it.
  Prepare(client);
  return vscan::CRegScannerA::Init(nMachine, machine, nPath, path, root);
}

bool CIPCRegScanner::Create(CClientConnection* client, DWORD nMachine, const char* machine,
                            DWORD nPath, const char* path, w32::HKEY root) {
  Prepare(client);
  return vscan::CRegScannerA::Create(nMachine, machine, nPath, path, root);
}

bool CIPCRegScanner::Decide(DWORD nMachine, const char* machine, DWORD nPath, const char* path,
                            w32::HKEY root) {
  // Chooses the route for the whole life of the opened scanner. Only HKEY_LOCAL_MACHINE can go
  // through the service, and only when that is forced or the process lacks administrative rights;
  // a scanner on HKEY_CURRENT_USER stays direct even with forceService set.
  rootKey = root;
  throughService = root == w32::HKEY_LOCAL_MACHINE &&
                   (forceService || !AdministrativePriviledgesAvailable());
  if (throughService) {
    // On the service route no key is held open, so the names are kept and every later operation
    // builds its full path from them.
    Assign(kMachineHigh, machineName, Text(nMachine, machine));
    Assign(kPathHigh, keyPath, Text(nPath, path));
    sectionName[0] = 0;
  } else {
    hklmWarning = 255;
  }
  return throughService;
}

bool CIPCRegScanner::vfInit(DWORD nMachine, const char* machine, DWORD nPath, const char* path,
                            w32::HKEY root) {
  if (!Decide(nMachine, machine, nPath, path, root))
    return vscan::CRegScannerA::vfInit(nMachine, machine, nPath, path, root);
  // Reading needs no service: the test looks into the local store directly, and the base scanner
  // stays unopened. ClearSection and EnumKey open it when they need it.
  return TestIfExistsLMRawRegistryKey(kPathHigh, keyPath, 0, "") == stAdminSuccess;
}

bool CIPCRegScanner::vfCreate(DWORD nMachine, const char* machine, DWORD nPath, const char* path,
                              w32::HKEY root) {
  if (!Decide(nMachine, machine, nPath, path, root))
    return vscan::CRegScannerA::vfCreate(nMachine, machine, nPath, path, root);
  // The empty name asks for the key path alone to be created.
  return connection != nullptr &&
         connection->CreateLMRegistryKey(kPathHigh, keyPath, 0, "") == stAdminSuccess;
}

void CIPCRegScanner::vfDone() {
  // Besides the connection this drops the chosen route and forceService, so a caller that wants
  // the service again must set the flag before the next Init or Create.
  ReleaseConnection();
  machineName[0] = 0;
  keyPath[0] = 0;
  sectionName[0] = 0;
  rootKey = nullptr;
  throughService = 0;
  forceService = 0;
  vscan::CRegScannerA::vfDone();
}

bool CIPCRegScanner::SetRootSection() {
  if (!throughService) return vscan::CRegScannerA::SetRootSection();
  // An empty section name stands for the key path itself.
  sectionName[0] = 0;
  return true;
}

bool CIPCRegScanner::SetSection(DWORD nName, const char* name) {
  if (!throughService) return vscan::CRegScannerA::SetSection(nName, name);
  // The name is stored before the test and stays the current section even when the answer is
  // false.
  Assign(kSectionHigh, sectionName, Text(nName, name));
  return TestIfExistsLMRawRegistryKey(kPathHigh, keyPath, kSectionHigh, sectionName) ==
         stAdminSuccess;
}

bool CIPCRegScanner::CreateSection(DWORD nName, const char* name) {
  if (!throughService) return vscan::CRegScannerA::CreateSection(nName, name);
  Assign(kSectionHigh, sectionName, Text(nName, name));
  return connection != nullptr && connection->CreateLMRegistryKey(kPathHigh, keyPath, kSectionHigh,
                                                                  sectionName) == stAdminSuccess;
}

// Enumerates the open key locally and has every deletion done by the service, which is why the
// handles need only KEY_READ. Subkeys go first, each emptied by recursion, then the values. The
// first refused deletion ends it with false and leaves the rest in place.
bool CIPCRegScanner::ClearKey(DWORD nHolder, const char* holder, w32::HKEY key, int depth) {
  if (depth > kMaxClearDepth) return false;
  const std::string holderPath = Text(nHolder, holder);
  std::string last;
  for (;;) {
    char name[kSubkeyNameRoom];
    DWORD size = kSubkeyNameRoom;
    // The index stays 0 because each deletion moves the next subkey into first place; counting up
    // would skip every second one. The size is set anew each round since the call overwrites it
    // with the length found.
    if (w32::RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        w32::ERROR_SUCCESS)
      break;
    // A deletion the store does not show would bring the same name back.
    if (name == last) return false;
    last = name;
    w32::HKEY sub = nullptr;
    if (w32::RegOpenKeyExA(key, name, 0, w32::KEY_READ, &sub) != w32::ERROR_SUCCESS) return false;
    const std::string subPath = Join(holderPath, name);
    const bool cleared = ClearKey(High(subPath), subPath.c_str(), sub, depth + 1);
    // Closed before the deletion is requested, and also when clearing failed, so no handle is lost
    // on the return below.
    w32::RegCloseKey(sub);
    if (!cleared || connection->DeleteLMRegistryKey(High(holderPath), holderPath.c_str(),
                                                    High(name), name) != stAdminSuccess)
      return false;
  }
  // The first value may bear the name of the last deleted subkey and would otherwise be taken for
  // a deletion that did not work.
  last.clear();
  for (;;) {
    char name[kValueNameRoom];
    DWORD size = kValueNameRoom;
    if (w32::RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        w32::ERROR_SUCCESS)
      return true;
    if (name == last) return false;
    last = name;
    if (connection->DeleteLMRegistryData(High(holderPath), holderPath.c_str(), High(name), name) !=
        stAdminSuccess)
      return false;
  }
}

bool CIPCRegScanner::ClearSection(DWORD nName, const char* name) {
  if (!throughService) return vscan::CRegScannerA::ClearSection(nName, name);
  if (connection == nullptr) return false;
  Assign(kSectionHigh, sectionName, Text(nName, name));
  hklmWarning = 255;
  // The deletions go through the service but the enumeration is local, so the base scanner is
  // opened here just to get a root handle for reading.
  if (!vscan::CRegScannerA::vfInit(kMachineHigh, machineName, kPathHigh, keyPath, rootKey))
    return false;
  const std::string section = Text(kSectionHigh, sectionName);
  w32::HKEY key = nullptr;
  bool ok = w32::RegOpenKeyExA(root, section.c_str(), 0, w32::KEY_READ, &key) == w32::ERROR_SUCCESS;
  if (ok) {
    // With key path "A\B" and section "S" the holder is "A\B\S". A value "v" in its subkey "X" is
    // then deleted as "A\B\S\X" and "v", and after that "X" itself in "A\B\S".
    const std::string holder = Join(Text(kPathHigh, keyPath), section);
    ok = ClearKey(High(holder), holder.c_str(), key, 0);
    w32::RegCloseKey(key);
  }
  // The qualified call closes only the local reading side. The scanner's own vfDone would also
  // release the connection, which DeleteSection uses right after this returns.
  vscan::CRegScannerA::vfDone();
  return ok;
}

bool CIPCRegScanner::DeleteSection(DWORD nName, const char* name) {
  if (!throughService) return vscan::CRegScannerA::DeleteSection(nName, name);
  // The key is emptied before it is deleted. ClearSection also fails on a null connection, so the
  // next line can use it without a test of its own.
  if (!ClearSection(nName, name)) return false;
  return connection->DeleteLMRegistryKey(kPathHigh, keyPath, nName, name) == stAdminSuccess;
}

// What the scanner calls a key is a named value inside the current section, hence the call for
// registry data and not for a registry key.
bool CIPCRegScanner::DeleteKey(DWORD nName, const char* name) {
  if (!throughService) return vscan::CRegScannerA::DeleteKey(nName, name);
  if (connection == nullptr) return false;
  const std::string path = Text(kPathHigh, keyPath) + kSeparator + Text(kSectionHigh, sectionName);
  return connection->DeleteLMRegistryData(High(path), path.c_str(), nName, name) == stAdminSuccess;
}

bool CIPCRegScanner::TryBackupKey(DWORD nName, const char* name) {
  if (!throughService) return vscan::CRegScannerA::TryBackupKey(nName, name);
  // On the service route nothing is backed up, and the caller learns it from the false.
  return false;
}

bool CIPCRegScanner::TryRecoverKey(DWORD nName, const char* name) {
  if (!throughService) return vscan::CRegScannerA::TryRecoverKey(nName, name);
  return false;
}

bool CIPCRegScanner::GetKeyData(DWORD nName, const char* name, void* data, DWORD& size,
                                DWORD& type) {
  if (!throughService) return vscan::CRegScannerA::GetKeyData(nName, name, data, size, type);
  if (connection == nullptr) return false;
  const std::string path = Text(kPathHigh, keyPath) + kSeparator + Text(kSectionHigh, sectionName);
  // The connection takes the type before the data and the size, unlike this method's own parameter
  // order.
  return connection->GetLMRegistryData(High(path), path.c_str(), nName, name, type, data, size) ==
         stAdminSuccess;
}

bool CIPCRegScanner::SetKeyData(DWORD nName, const char* name, const void* data, DWORD size,
                                DWORD type) {
  if (!throughService) return vscan::CRegScannerA::SetKeyData(nName, name, data, size, type);
  if (connection == nullptr) return false;
  const std::string path = Text(kPathHigh, keyPath) + kSeparator + Text(kSectionHigh, sectionName);
  return connection->SetLMRegistryData(High(path), path.c_str(), nName, name, type, data, size) ==
         stAdminSuccess;
}

bool CIPCRegScanner::EnumKey(DWORD nName, char* name, bool subkeys, std::int32_t index) {
  if (!throughService) return vscan::CRegScannerA::EnumKey(nName, name, subkeys, index);
  // On the service route the first call opens the base scanner locally, and it stays open from
  // index to index. The section is selected only at this opening, so an enumeration belongs to the
  // section that was current at its first call.
  if (root == nullptr) {
    hklmWarning = 255;
    if (!vscan::CRegScannerA::vfInit(kMachineHigh, machineName, kPathHigh, keyPath, rootKey))
      return false;
    if (sectionName[0] != 0 && !vscan::CRegScannerA::SetSection(kSectionHigh, sectionName)) {
      vscan::CRegScannerA::vfDone();
      return false;
    }
  }
  const bool found = vscan::CRegScannerA::EnumKey(nName, name, subkeys, index);
  // The first index without an entry ends the enumeration and closes the local reading side, while
  // connection and names remain for further operations.
  if (!found) vscan::CRegScannerA::vfDone();
  return found;
}

// --- Raw functions --------------------------------------------------------------------------------

DWORD TestIfExistsLMRawRegistryKey(DWORD nPath, const char* path, DWORD nName, const char* name) {
  // The testing and reading functions do not call ReportMisuse; the raw functions that change the
  // store do.
  return Status(RawExists(w32::HKEY_LOCAL_MACHINE, Text(nPath, path), Text(nName, name)));
}

DWORD CreateLMRawRegistryKey(DWORD nPath, const char* path, DWORD nName, const char* name) {
  ReportMisuse("CreateLMRawRegistryKey");
  const std::string sub = Text(nName, name);
  TLocalScanner s;
  // Opening with create already makes the path, so an empty name counts as success once the path
  // is there.
  return Status(s.Open(w32::HKEY_LOCAL_MACHINE, Text(nPath, path), true) &&
                (sub.empty() || s.CreateSection(High(sub), sub.c_str())));
}

DWORD DeleteLMRawRegistryKey(DWORD nPath, const char* path, DWORD nName, const char* name) {
  ReportMisuse("DeleteLMRawRegistryKey");
  const std::string sub = Text(nName, name);
  TLocalScanner s;
  // A name is required, so a call with an empty one fails before the path is even opened.
  return Status(!sub.empty() && s.Open(w32::HKEY_LOCAL_MACHINE, Text(nPath, path), false) &&
                s.DeleteSection(High(sub), sub.c_str()));
}

DWORD SetLMRawRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name,
                           DWORD type, const void* data, DWORD size) {
  ReportMisuse("SetLMRawRegistryData");
  return Status(
      RawSet(w32::HKEY_LOCAL_MACHINE, Text(nPath, path), Text(nName, name), type, data, size));
}

DWORD GetLMRawRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name,
                           DWORD& type, void* data, DWORD& size) {
  return Status(
      RawGet(w32::HKEY_LOCAL_MACHINE, Text(nPath, path), Text(nName, name), type, data, size));
}

DWORD DeleteLMRawRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name) {
  ReportMisuse("DeleteLMRawRegistryData");
  const std::string value = Text(nName, name);
  TLocalScanner s;
  return Status(s.Open(w32::HKEY_LOCAL_MACHINE, Text(nPath, path), false) &&
                s.DeleteKey(High(value), value.c_str()));
}

void SetCURawRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name,
                          DWORD type, const void* data, DWORD size) {
  ReportMisuse("SetCURawRegistryData");
  RawSet(w32::HKEY_CURRENT_USER, Text(nPath, path), Text(nName, name), type, data, size);
}

bool GetCURawRegistryData(DWORD nPath, const char* path, DWORD nName, const char* name,
                          DWORD& type, void* data, DWORD& size) {
  return RawGet(w32::HKEY_CURRENT_USER, Text(nPath, path), Text(nName, name), type, data, size);
}

// --- Installation settings -----------------------------------------------------------------------

void GetRdkRoot(bool, DWORD high, char* path) {
  // The first parameter is ignored: user and machine settings share one path and differ only in
  // the root key they are opened under.
  const bool standalone = StandaloneFlag.load() != 0;
  const bool runtime = RuntimeFlag.load() != 0;
  // Standalone wins over runtime, and development is what remains when neither flag is set. With
  // both flags set, the first two arguments below are therefore false.
  const bool development = !standalone && !runtime;
  ipclink::GetRegistryRootA(development, !standalone && runtime, true, false, high, path);
}

void SetLMRdkRegistryData(DWORD nSection, const char* section, DWORD nName, const char* name,
                          DWORD kind, const void* value) {
  ReportMisuse("SetLMRdkRegistryData");
  SetRdk(w32::HKEY_LOCAL_MACHINE, false, nSection, section, nName, name, kind, value);
}

bool GetLMRdkRegistryData(DWORD nSection, const char* section, DWORD nName, const char* name,
                          DWORD kind, void* value) {
  return GetRdk(w32::HKEY_LOCAL_MACHINE, false, nSection, section, nName, name, kind, value);
}

void SetCURdkRegistryData(DWORD nSection, const char* section, DWORD nName, const char* name,
                          DWORD kind, const void* value) {
  // A standalone program keeps user settings with the machine's. GetCURdkRegistryData has to make
  // the same choice, or it would look where nothing was written.
  if (StandaloneFlag.load()) {
    SetLMRdkRegistryData(nSection, section, nName, name, kind, value);
    return;
  }
  SetRdk(w32::HKEY_CURRENT_USER, true, nSection, section, nName, name, kind, value);
}

bool GetCURdkRegistryData(DWORD nSection, const char* section, DWORD nName, const char* name,
                          DWORD kind, void* value) {
  if (StandaloneFlag.load())
    return GetLMRdkRegistryData(nSection, section, nName, name, kind, value);
  return GetRdk(w32::HKEY_CURRENT_USER, true, nSection, section, nName, name, kind, value);
}

// --- Counted conversions ---------------------------------------------------------------------------

void A2UP(DWORD codePage, const char* source, DWORD sourceBytes, char16_t*& buffer, DWORD& count) {
  // Empty input sets the count to 0 and leaves the buffer alone: a null one stays null and an
  // existing one gets no terminator.
  if (sourceBytes == 0 || source == nullptr) {
    count = 0;
    return;
  }
  // Windows rejects the composition flag for UTF-7 and UTF-8, and the conversion would fail.
  const DWORD flagsOf = codePage == w32::CP_UTF7 || codePage == w32::CP_UTF8 ? 0 : w32::MB_PRECOMPOSED;
  const int length = static_cast<int>(sourceBytes);
  const bool made = buffer == nullptr;  // then it has room for a terminator
  // With a null buffer the needed length is asked for first, and the caller becomes the owner of
  // the new storage. Otherwise count is the room in the caller's buffer and keeps that value.
  if (made) {
    const int needed = w32::MultiByteToWideChar(codePage, flagsOf, source, length, nullptr, 0);
    count = needed > 0 ? static_cast<DWORD>(needed) : 0;
    // Two bytes for each unit and two for the terminator: 5 units take 12 bytes.
    rtbase::StorageAllocate(buffer, std::size_t{count} * 2 + 2);
  }
  const int converted = w32::MultiByteToWideChar(codePage, flagsOf, source, length, buffer,
                                                 static_cast<int>(count));
  const DWORD n = converted > 0 ? static_cast<DWORD>(converted) : 0;
  // A caller's buffer that the text fills exactly gets no terminator: 8 units in a room of 8 end
  // without a zero.
  if (n < count || made) buffer[n] = 0;
}

void U2AP(DWORD codePage, const char16_t* source, DWORD sourceChars, char*& buffer, DWORD& count) {
  if (sourceChars == 0 || source == nullptr) {
    count = 0;
    return;
  }
  // As in A2UP, these two code pages accept no composition flag.
  const DWORD flagsOf = codePage == w32::CP_UTF7 || codePage == w32::CP_UTF8 ? 0 : w32::WC_COMPOSITECHECK;
  const int length = static_cast<int>(sourceChars);
  const bool made = buffer == nullptr;
  if (made) {
    const int needed = w32::WideCharToMultiByte(codePage, flagsOf, source, length, nullptr, 0,
                                                nullptr, nullptr);
    count = needed > 0 ? static_cast<DWORD>(needed) : 0;
    // Count is in bytes here, so the terminator needs just one more.
    rtbase::StorageAllocate(buffer, std::size_t{count} + 1);
  }
  const int converted = w32::WideCharToMultiByte(codePage, flagsOf, source, length, buffer,
                                                 static_cast<int>(count), nullptr, nullptr);
  // A caller's buffer that is too small makes the conversion return 0, so it ends up as an empty
  // string and not as a cut one.
  const DWORD n = converted > 0 ? static_cast<DWORD>(converted) : 0;
  if (n < count || made) buffer[n] = 0;
}

}  // namespace qk_ipc
