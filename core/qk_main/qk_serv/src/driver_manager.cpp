// The driver manager: the driver tree and its elements, the driver list in
// the registry, the scan, the look-up of an application's driver, driver
// objects and their library references, and the component sections that
// give a driver's configurator and documentation.
#include "qk_serv/driver_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_drv/driver.h"
#include "qk_drv_impl/core_driver.h"
#include "qk_ipc/registry.h"
#include "qk_main/core.h"
#include "qk_serv/busy.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/sourcetext.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/file.h"
#include "w32/module.h"
#include "w32/registry.h"
#include "w32/version.h"

namespace qk_serv {

namespace {

const char* const kErrMakeDriver = "Nelze vytvořit ovladač zařízení"_cz;
const char* const kErrDrvNotLoadable = "Nelze zavést DLL"_cz;
const char* const kErrDrvSave =
    "Nelze zapsat konfiguraci do systémového registru. Ověřte, zda běží služba Quorvik Lab Service. Pokud problém "
    "přetrvá, přihlaste se jako uživatel s administrativním oprávněním a dokončete konfiguraci."_cz;
const char* const kDrvTesting = "Testován "_cz;
const char* const kDrvDoneCaption = "DriverManager.Done: Error - reference count <> 0";

// Registry names.
constexpr char kDriverPrefix[] = "drv_";
constexpr char kStatePrefix[] = "sta_";
constexpr char kDriverValueFormat[] = "Drv_%04X";
constexpr char kStateValueFormat[] = "Sta_%04X";
constexpr char kComponentsKey[] = "\\Components";
constexpr char kConfigValue[] = "Config";
constexpr char kConfigPdtValue[] = "ConfigPDT";
constexpr char kDocValue[] = "Doc";
constexpr char kPdtMark[] = "#pdt";
constexpr char kPdtExtension[] = "pdt";
// Libraries a folder offers.
constexpr char kDrvLibraryPattern[] = "*.so";
constexpr char kDrvLibraryExtension[] = ".so";
constexpr char kDrvForeignExtension[] = ".dll";
// The longest registry text read (characters).
constexpr DWORD kDrvRegTextRoom = 1024;
// The separator a split path is joined with when its directory has none.
constexpr char kDrvNativeSeparator = '/';

// Texts of a driver library and buffers.
constexpr DWORD kDrvMessageHigh = 255;

void PutDrvText(DWORD high, char* buffer, const std::string& text) {
  if (buffer != nullptr) rtbase::StrAssign(high, buffer, DWORD(text.size()), text.c_str());
}

// A null text becomes an empty string; otherwise at most high characters are taken.
std::string BoundedDrvText(DWORD high, const char* text) {
  return text == nullptr ? std::string() : std::string(text, rtbase::StrLength(high, text));
}

std::string LowerDrvText(std::string s) {
  for (char& c : s) c = w32::ToLower1250(c);
  return s;
}

bool StartsWithDrvPrefix(const std::string& s, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  // Only the text is folded to lower case, so the prefix must be given in lower case: "DRV_0001"
  // starts with "drv_".
  return s.size() >= n && LowerDrvText(s.substr(0, n)) == prefix;
}

std::size_t LastPathSeparator(const std::string& path) { return path.find_last_of("\\/"); }

std::string DrvFileNameOf(const std::string& path) {
  const std::size_t cut = LastPathSeparator(path);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string DrvWithoutExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // Cuts at the last dot only: "a.b.so" becomes "a.b".
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A library name written with the Windows extension ("x.dll") names the
// platform's library ("x.so").
std::string PlatformLibraryName(std::string path) {
  // The extension is compared without regard to case and the rest of the path is kept:
  // "C:\X\DRV.DLL" becomes "C:\X\DRV.so". A path shorter than the extension is left alone.
  const std::size_t n = sizeof kDrvForeignExtension - 1;
  if (path.size() >= n && LowerDrvText(path.substr(path.size() - n)) == kDrvForeignExtension)
    path.replace(path.size() - n, n, kDrvLibraryExtension);
  return path;
}

bool DrvFileExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD a = w32::GetFileAttributesA(path.c_str());
  // A directory of that name does not count as a file.
  return a != w32::INVALID_FILE_ATTRIBUTES && (a & w32::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DrvDirectoryExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD a = w32::GetFileAttributesA(path.c_str());
  return a != w32::INVALID_FILE_ATTRIBUTES && (a & w32::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether the library file a name stands for exists (looked up as the
// loader looks it up).
bool DrvLibraryExists(const std::string& path) {
  return !path.empty() && DrvFileExists(w32::Utf8ToCp1250(w32::LibraryPathFor(w32::Cp1250ToUtf8(path))));
}

bool DrvHasDirectory(const std::string& path) { return LastPathSeparator(path) != std::string::npos; }

// --- The machine store, read directly ------------------------------------------------

class CDrvRegKey {
 public:
  CDrvRegKey(w32::HKEY parent, const std::string& path) {
    // A failed open leaves a null key. The object then tests false and its reads yield nothing, so
    // callers may read from it without testing first.
    if (w32::RegOpenKeyExA(parent, path.c_str(), 0, w32::KEY_READ, &key_) != w32::ERROR_SUCCESS) key_ = nullptr;
  }
  ~CDrvRegKey() {
    if (key_ != nullptr) w32::RegCloseKey(key_);
  }
  // The destructor closes the handle, so a copy would close it twice.
  CDrvRegKey(const CDrvRegKey&) = delete;
  CDrvRegKey& operator=(const CDrvRegKey&) = delete;
  explicit operator bool() const { return key_ != nullptr; }
  w32::HKEY Get() const { return key_; }

  // A text value (null name: the default value); false when it is missing,
  // not a text or too long.
  bool Text(const char* name, std::string& text) const {
    // The buffer is zeroed and one character longer than the size offered, so the text ends
    // properly even when the value was stored without a terminator.
    char data[kDrvRegTextRoom + 1] = {};
    DWORD type = 0, size = kDrvRegTextRoom;
    if (key_ == nullptr ||
        w32::RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<qk::BYTE*>(data), &size) !=
            w32::ERROR_SUCCESS ||
        type != w32::REG_SZ)
      return false;
    text.assign(data, rtbase::StrLength(std::min(size, kDrvRegTextRoom), data));
    return true;
  }
  // Every value: name, type, data (values too long are passed over).
  template <class F>
  void ForEachValue(F&& f) const {
    for (DWORD i = 0; key_ != nullptr; ++i) {
      char name[kDrvRegTextRoom + 1] = {};
      qk::BYTE data[kDrvRegTextRoom + 1] = {};
      DWORD nameSize = kDrvRegTextRoom, type = 0, size = kDrvRegTextRoom;
      const auto status = w32::RegEnumValueA(key_, i, name, &nameSize, nullptr, &type, data, &size);
      // An entry too long for the buffers is skipped and the walk goes on with the next index; any
      // other failure, including the end of the list, stops it.
      if (status == w32::ERROR_MORE_DATA) continue;
      if (status != w32::ERROR_SUCCESS) break;
      f(std::string(name, std::min(nameSize, kDrvRegTextRoom)), type, data, std::min(size, kDrvRegTextRoom));
    }
  }
  std::vector<std::string> Subkeys() const {
    std::vector<std::string> names;
    for (DWORD i = 0; key_ != nullptr; ++i) {
      char name[kDrvRegTextRoom + 1] = {};
      DWORD size = kDrvRegTextRoom;
      const auto status = w32::RegEnumKeyExA(key_, i, name, &size, nullptr, nullptr, nullptr, nullptr);
      // As with the values, a name that is too long does not end the enumeration.
      if (status == w32::ERROR_MORE_DATA) continue;
      if (status != w32::ERROR_SUCCESS) break;
      names.emplace_back(name, std::min(size, kDrvRegTextRoom));
    }
    return names;
  }

 private:
  w32::HKEY key_ = nullptr;
};

// The text of a string value's data.
std::string DrvStringData(DWORD type, const qk::BYTE* data, DWORD size) {
  // Data of another type is read as an empty text, which callers treat as no path.
  if (type != w32::REG_SZ) return {};
  const char* text = reinterpret_cast<const char*>(data);
  return std::string(text, rtbase::StrLength(size, text));
}

// The index of a "drv_"/"sta_" value name after its prefix: hexadecimal,
// fitting 32 bits.
bool ParseDrvIndex(const std::string& digits, DWORD& index) {
  // Eight digits are the most that fit 32 bits, so the sum below cannot overflow. "001F" gives 1 *
  // 16 + 15 = 31.
  if (digits.empty() || digits.size() > 8) return false;
  index = 0;
  for (char c : digits) {
    DWORD d = 0;
    if (c >= '0' && c <= '9')
      d = DWORD(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = DWORD(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = DWORD(c - 'A' + 10);
    else
      return false;
    index = index * 16 + d;
  }
  return true;
}

std::string DrvValueName(const char* format, DWORD index) {
  char name[16] = {};
  // At least four hexadecimal digits are written: index 26 gives "Drv_001A". Eight digits still
  // fit the 16 bytes.
  std::snprintf(name, sizeof name, format, index);
  return name;
}

// --- Component sections -------------------------------------------------------------------

std::vector<std::string> ComponentRoots() {
  // The order is the order of search: a section of the installation is found before one of the
  // shared root.
  return {vcore::GetRegistryIniPath(kRegInstallation) + kComponentsKey,
          vcore::GetRegistryIniPath(kRegShared) + kComponentsKey};
}

// The hives that hold component sections, in the order they are read: the
// run directory's own registration (kTreeComponentsFile), then the machine
// store.
class CComponentHives {
 public:
  CComponentHives() {
    // The file is loaded as a hive of its own and its root handle is kept. If that fails, the
    // machine store is the only hive searched.
    const std::u16string file = w32::Utf8ToUtf16(vcore::RunPath() + kTreeComponentsFile);
    if (w32::RegLoadAppKeyW(file.c_str(), &tree_, w32::KEY_READ, 0, 0) != w32::ERROR_SUCCESS) tree_ = nullptr;
  }
  ~CComponentHives() {
    if (tree_ != nullptr) w32::RegCloseKey(tree_);
  }
  CComponentHives(const CComponentHives&) = delete;
  CComponentHives& operator=(const CComponentHives&) = delete;
  std::vector<w32::HKEY> Hives() const {
    // The handles are lent: the tree's hive is closed with this object, so it must outlive every
    // use of them and of a TComponentSection found through them.
    if (tree_ == nullptr) return {w32::HKEY_LOCAL_MACHINE};
    return {tree_, w32::HKEY_LOCAL_MACHINE};
  }

 private:
  w32::HKEY tree_ = nullptr;
};

// A component section: its hive and its path there.
struct TComponentSection {
  // Borrowed from CComponentHives, never closed through this struct.
  w32::HKEY Hive = nullptr;
  std::string Path;
};

bool ComponentMatches(const std::string& candidate, const std::string& component) {
  if (candidate.empty()) return false;
  // Only the candidate is folded, so component must already be in lower case, as ComponentSection
  // passes it. The last test ignores extensions, so a section "drv.dll" serves the library
  // "drv.so".
  const std::string c = LowerDrvText(candidate);
  const std::string file = DrvFileNameOf(c);
  const std::string wanted = DrvFileNameOf(component);
  return c == component || file == wanted || DrvWithoutExtension(file) == DrvWithoutExtension(wanted);
}

// A file's component section (a null hive when there is none): looked up
// in each hive in turn, by its name and then among every section.
TComponentSection ComponentSection(const CComponentHives& hives, const std::string& path) {
  // The key is the bare file name in lower case, cut to a bounded length; the directory of the
  // given path plays no part.
  const std::string component = LowerDrvText(DrvFileNameOf(path)).substr(0, kDriverFileNameHigh + 1);
  if (component.empty()) return {};
  const std::vector<std::string> roots = ComponentRoots();
  for (w32::HKEY hive : hives.Hives()) {
    // The direct look-up under both roots comes first, as it needs no enumeration.
    for (const std::string& root : roots) {
      const std::string section = root + "\\" + component;
      if (CDrvRegKey(hive, section)) return {hive, section};
    }
    // The slower pass also accepts a section whose default value is the path of the file. Both
    // passes finish in one hive before the next is tried, so a loose match in the first hive wins
    // over an exact one in the second.
    for (const std::string& root : roots) {
      CDrvRegKey key(hive, root);
      for (const std::string& name : key.Subkeys()) {
        const std::string section = root + "\\" + name;
        std::string defaultPath;
        CDrvRegKey(hive, section).Text(nullptr, defaultPath);
        if (ComponentMatches(name, component) || ComponentMatches(defaultPath, component)) return {hive, section};
      }
    }
  }
  return {};
}

// --- Live managers: driver objects give their references back through them ----------

// An element that never entered a tree.
void FreeDrvElement(CDriverTreeElem* e) {
  // For elements made with StorageNew that no tree has taken over; it does not unload a library,
  // so a reference must be released before.
  e->Done();
  rtbase::StorageFree(e);
}

// Managers are found by serial number instead of by pointer, so a driver object that outlives its
// manager can tell that it has gone. Serial numbers keep counting, whereas a new manager could get
// the address of an old one.
std::map<DWORD, CDriverManager*>& LiveDriverManagers() {
  static std::map<DWORD, CDriverManager*> live;
  return live;
}
DWORD gNextManagerSerial = 0;

}  // namespace

// --- Elements --------------------------------------------------------------------------

qk::INT CDriverTreeElem::Compare1(vtree::CAVLTreeElem2* other) {
  auto* o = static_cast<CDriverTreeElem*>(other);
  // The first order is by file name, then by directory, which puts all drivers of one file name
  // next to each other; SearchName relies on that.
  const int byName = std::strcmp(FileName, o->FileName);
  if (byName != 0) return byName < 0 ? -1 : 1;
  // Lets a search key without a directory equal any element of its name.
  if (Directory[0] == 0 && AnyDirectory) return 0;
  const int byDirectory = std::strcmp(Directory, o->Directory);
  return byDirectory < 0 ? -1 : byDirectory > 0 ? 1 : 0;
}

qk::INT CDriverTreeElem::Compare2(vtree::CAVLTreeElem2* other) {
  const DWORD h = static_cast<CDriverTreeElem*>(other)->Handle;
  // Compared and not subtracted, because the difference of two unsigned handles would wrap.
  return Handle < h ? -1 : Handle > h ? 1 : 0;
}

void CDriverTreeElem::Done() {
  // A library still referenced stays loaded: its driver objects still run
  // its code.
  Module = nullptr;
}

bool CDriverTreeElem::SetPath(DWORD high, const char* path) {
  // Every stored path is in lower case and has the platform's extension, so the tree can compare
  // bytes: "C:\Drv\A.DLL" is split into "c:\drv" and "a.so".
  const std::string p = LowerDrvText(PlatformLibraryName(BoundedDrvText(high, path)));
  const std::size_t cut = LastPathSeparator(p);
  const std::string directory = cut == std::string::npos ? std::string() : p.substr(0, cut);
  const std::string file = cut == std::string::npos ? p : p.substr(cut + 1);
  // All checks come before the first write, so a refused path leaves the element unchanged. An
  // empty file name, as in a path ending with a separator, is refused too.
  if (file.empty() || file.size() > kDriverFileNameHigh || directory.size() > kDriverDirectoryHigh) return false;
  // A root directory keeps its separator.
  const std::string dir = cut == 0 ? p.substr(0, 1) : directory;
  PutDrvText(kDriverFileNameHigh, FileName, file);
  PutDrvText(kDriverDirectoryHigh, Directory, dir);
  return true;
}

std::string CDriverTreeElem::GetPath() const {
  const std::string directory = Directory;
  // The inverse of SetPath. An empty directory gives the bare name, and a directory that already
  // ends in a separator gets no second one.
  if (directory.empty()) return FileName;
  const char last = directory.back();
  if (last == '\\' || last == '/') return directory + FileName;
  // A path written purely with backslashes is joined with one, "c:\drv" giving "c:\drv\a.so";
  // every other directory gets the native separator.
  const bool backslashes = directory.find('\\') != std::string::npos && directory.find('/') == std::string::npos;
  return directory + (backslashes ? '\\' : kDrvNativeSeparator) + FileName;
}

bool CDriverTreeElem::CheckDllAndApi() const {
  const std::string path = GetPath();
  std::vector<std::string> names;
  // The export names are read from the file, and a library lacking those of a driver is turned
  // away here before AddRef would load it.
  if (FileName[0] == 0 || !w32::ReadLibraryExports(path.c_str(), names)) return false;
  char ignored[kDrvMessageHigh + 1] = "";
  return qk_drv::CDriverComponentDLLHelper::HasComponentExports(
      kDrvMessageHigh, ignored, [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); });
}

bool CDriverTreeElem::AddRef(DWORD errHigh, char* err) {
  // Only the first reference loads the library; later ones just count. The count is raised after a
  // successful load, so a failed call must not be paired with Release.
  if (RefCount == 0) {
    char message[kDrvMessageHigh + 1] = "", detail[kDrvMessageHigh + 1] = "";
    const std::string path = GetPath();
    Module = LoadComponentLibrary(kDrvMessageHigh, message, kDrvMessageHigh, detail, DWORD(path.size()), path.c_str());
    if (Module == nullptr) {
      qk_tool::MakeFileNameErrorString(errHigh, err, kDriverFileNameHigh, FileName, kDrvMessageHigh, message);
      return false;
    }
  }
  ++RefCount;
  return true;
}

void CDriverTreeElem::Release() {
  // The last reference unloads the library. Module is cleared with it, as the handle means nothing
  // afterwards, and the count never drops below zero.
  if (RefCount == 1 && Module != nullptr) {
    w32::FreeLibrary(Module);
    Module = nullptr;
  }
  if (RefCount > 0) --RefCount;
}

bool CDriverTreeElem::CheckLibrary(DWORD errHigh, char* err, DWORD detailHigh, char* detail) {
  // Works on Module, so the caller must hold a reference from AddRef around the call.
  return CheckComponentLibrary(errHigh, err, detailHigh, detail, Version, kDriverFileNameHigh, FileName, Module,
                               kComponentDrivers);
}

bool CDriverTreeElem::GetVersionInfo() {
  // Cleared first, so each early return below leaves an empty version and not an old one.
  FileVersion[0] = 0;
  const std::string path = GetPath();
  DWORD handle = 0;
  const DWORD size = w32::GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return false;
  std::vector<unsigned char> block(size);
  if (!w32::GetFileVersionInfoA(path.c_str(), handle, size, block.data())) return false;
  void* value = nullptr;
  qk::UINT length = 0;
  // The entry must hold at least one pair of 16-bit numbers; only the first pair is used.
  if (!w32::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return false;
  const auto* pair = static_cast<const unsigned char*>(value);
  // The pair is stored low byte first. The bytes 09 04 E4 04 give language 0409 and code page
  // 04E4, hence the query "\StringFileInfo\040904E4\FileVersion".
  const unsigned language = pair[0] | (pair[1] << 8), codePage = pair[2] | (pair[3] << 8);
  char query[64] = {};
  std::snprintf(query, sizeof query, "\\StringFileInfo\\%04X%04X\\FileVersion", language, codePage);
  if (!w32::VerQueryValueA(block.data(), query, &value, &length)) return false;
  // The value points into block, so it is copied into the element before block goes away.
  PutDrvText(kDriverFileVersionHigh, FileVersion, BoundedDrvText(length, static_cast<const char*>(value)));
  return true;
}

bool CDriverTreeElem::LoadInfo(DWORD errHigh, char* err, DWORD detailHigh, char* detail) {
  if (!DrvLibraryExists(GetPath())) return false;
  // A library that does not offer a driver's exports is not loaded at all.
  if (!CheckDllAndApi()) return false;
  // The result is ignored on purpose of the flow: a library without version information is still
  // read, with FileVersion empty.
  GetVersionInfo();
  if (!AddRef(errHigh, err)) return false;
  bool read = false;
  if (CheckLibrary(errHigh, err, detailHigh, detail)) {
    qk_drv::CDriverComponentDLLHelper helper;
    char ignored[kDrvMessageHigh + 1] = "";
    read = helper.Init(kDrvMessageHigh, ignored, Module) &&
           helper.GetDriverDescription(kDriverDescriptionHigh, Description);
  }
  // Balances the AddRef above on success and failure alike. The library is unloaded here unless a
  // caller or a driver object holds another reference.
  Release();
  return read;
}

void CDriverTreeElem::AdjustPathName() {
  // Replaces the path with the one the loader reports, so the library must be loaded. The path is
  // a sort key of the tree, so this must happen before the element is inserted, as GetDriverHandle
  // does.
  if (Module == nullptr) return;
  char path[kDriverPathHigh + kDriverFileNameHigh + 2] = "";
  const DWORD n = w32::GetModuleFileNameA(Module, path, sizeof path);
  // A result that fills the buffer may be cut short, so the old path is kept.
  if (n == 0 || n >= sizeof path) return;
  CDriverTreeElem adjusted;
  // The path is split in a temporary element, so name and directory change together or not at all.
  if (adjusted.SetPath(n, path)) {
    std::memcpy(FileName, adjusted.FileName, sizeof FileName);
    std::memcpy(Directory, adjusted.Directory, sizeof Directory);
  }
}

// --- The tree ----------------------------------------------------------------------------

void CDriverTree::AddElement(CDriverTreeElem* element) {
  // The handle must be set before Insert, since the second order of the tree sorts by it.
  element->Handle = NextHandle++;
  Insert(element);
}

CDriverTreeElem* CDriverTree::AddDriver(DWORD high, const char* path) {
  auto* e = utilkit::StorageNew<CDriverTreeElem>();
  // An unusable path and a path already in the tree both give null, and the new element is freed
  // because no tree has taken it. On success the tree keeps the element and the caller only
  // borrows it.
  if (!e->SetPath(high, path) || SearchPathName(e->FileName, e->Directory) != nullptr) {
    FreeDrvElement(e);
    return nullptr;
  }
  AddElement(e);
  return e;
}

CDriverTreeElem* CDriverTree::SearchHandle(DWORD handle) {
  CDriverTreeElem key;
  key.Handle = handle;
  vtree::CAVLTreeElem2* found = nullptr;
  return Find2(&key, found) ? static_cast<CDriverTreeElem*>(found) : nullptr;
}

CDriverTreeElem* CDriverTree::SearchPathName(const char* fileName, const char* directory) {
  // Compare1 compares bytes, so both parts must have the form SetPath gives them: lower case and
  // the platform's extension.
  CDriverTreeElem key;
  PutDrvText(kDriverFileNameHigh, key.FileName, BoundedDrvText(kDriverFileNameHigh, fileName));
  PutDrvText(kDriverDirectoryHigh, key.Directory, BoundedDrvText(kDriverDirectoryHigh, directory));
  vtree::CAVLTreeElem2* found = nullptr;
  return Find1(&key, found) ? static_cast<CDriverTreeElem*>(found) : nullptr;
}

CDriverTreeElem* CDriverTree::SearchName(const char* fileName) {
  CDriverTreeElem key;
  key.AnyDirectory = true;
  PutDrvText(kDriverFileNameHigh, key.FileName, BoundedDrvText(kDriverFileNameHigh, fileName));
  vtree::CAVLTreeElem2* found = nullptr;
  if (!Find1(&key, found)) return nullptr;
  // With several drivers of this name, the search may land on any of them. If that one is not
  // usable, its neighbours are tried.
  auto* first = static_cast<CDriverTreeElem*>(found);
  if (first->Usable()) return first;
  auto sameName = [&](vtree::CAVLTreeElem2* e) {
    return std::strcmp(static_cast<CDriverTreeElem*>(e)->FileName, key.FileName) == 0;
  };
  vtree::CAVLTreeElem2* e = first;
  // Equal names are adjacent in the first order, so walking back and then forward until the name
  // changes visits each of them. With a disabled a.so in "/x" and a usable one in "/y", a hit on
  // the first still finds the second.
  while (GetPrev1(e, e) && e != nullptr && sameName(e))
    if (static_cast<CDriverTreeElem*>(e)->Usable()) return static_cast<CDriverTreeElem*>(e);
  e = first;
  while (GetNext1(e, e) && e != nullptr && sameName(e))
    if (static_cast<CDriverTreeElem*>(e)->Usable()) return static_cast<CDriverTreeElem*>(e);
  return nullptr;
}

bool CDriverTree::DriverExists(DWORD high, const char* path) {
  CDriverTreeElem key;
  return key.SetPath(high, path) && SearchPathName(key.FileName, key.Directory) != nullptr;
}

bool CDriverTree::DeleteHandle(DWORD handle) {
  CDriverTreeElem key;
  key.Handle = handle;
  vtree::CAVLTreeElem2* found = nullptr;
  // An unknown handle is reported and changes nothing.
  if (!Find2(&key, found)) return false;
  Delete2(&key);
  return true;
}

DWORD CDriverTree::GetHandle(DWORD high, const char* path) {
  CDriverTreeElem key;
  if (!key.SetPath(high, path)) return kNoDriver;
  // A path with a directory must match exactly, and its driver is returned whether or not it is
  // usable. A bare file name matches in any directory, but only a usable driver.
  const CDriverTreeElem* e =
      DrvHasDirectory(BoundedDrvText(high, path)) ? SearchPathName(key.FileName, key.Directory) : SearchName(key.FileName);
  return e != nullptr ? e->Handle : kNoDriver;
}

void CDriverTree::DisposeTree() {
  vtree::CLockedAVLTree2::DisposeTree();
  // Handles start again from 0, so an old handle could now name another driver. The new generation
  // lets driver objects made before notice this.
  NextHandle = 0;
  ++Generation;
}

// --- The manager -------------------------------------------------------------------------

CDriverManager::CDriverManager() : serial_(++gNextManagerSerial) { LiveDriverManagers()[serial_] = this; }

CDriverManager::~CDriverManager() {
  // The manager leaves the list before its tree goes, so a driver object destroyed later no longer
  // finds it.
  LiveDriverManagers().erase(serial_);
  Tree.DisposeTree();
}

void CDriverManager::LoadRegistryEntries() {
  CDrvRegKey key(w32::HKEY_LOCAL_MACHINE, vcore::GetRegistryIniPath(kRegDriverList));
  if (!key) return;
  struct TEntry {
    std::string Path;
    DWORD Flags = 0;
  };
  // The path and the state of a driver are two values that may be enumerated in either order, so
  // they are gathered by index before any driver is added.
  std::map<DWORD, TEntry> entries;
  key.ForEachValue([&](const std::string& name, DWORD type, const qk::BYTE* data, DWORD size) {
    DWORD index = 0;
    if (StartsWithDrvPrefix(name, kDriverPrefix)) {
      if (!ParseDrvIndex(name.substr(sizeof kDriverPrefix - 1), index)) return;
      TEntry& e = entries[index];
      e.Path = DrvStringData(type, data, size);
      // A state read before its path has set this flag as a mark that the path is still to come;
      // the path has now arrived.
      e.Flags &= ~dsOnDemand;
    } else if (StartsWithDrvPrefix(name, kStatePrefix)) {
      if (!ParseDrvIndex(name.substr(sizeof kStatePrefix - 1), index) || type != w32::REG_DWORD || size != 4) return;
      // The four bytes are joined low byte first: 02 01 00 00 gives 0x102, that is 258.
      const DWORD flags = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
      auto it = entries.find(index);
      if (it == entries.end())
        entries[index].Flags = flags | dsOnDemand;  // no path yet
      else
        it->second.Flags = flags;
    }
  });
  // The map runs in ascending index, so the handles follow the numbering of the stored list.
  for (const auto& [index, entry] : entries) {
    // An entry that still carries the mark had a state but no path, and is dropped, as is one with
    // an empty path.
    if ((entry.Flags & dsOnDemand) || entry.Path.empty()) continue;
    if (CDriverTreeElem* e = Tree.AddDriver(DWORD(entry.Path.size()), entry.Path.c_str())) e->StateFlags = entry.Flags;
  }
}

bool CDriverManager::SaveRegistryEntries(DWORD errHigh, char* err) {
  const std::string path = vcore::GetRegistryIniPath(kRegDriverList);
  // The last part of the path is the section to create and the rest is its parent, which the
  // scanner is opened on.
  const std::size_t cut = path.rfind('\\');
  const std::string parent = cut == std::string::npos ? std::string() : path.substr(0, cut);
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  qk_ipc::CIPCRegScanner scanner;
  bool ok = scanner.Create(qk_main::PQK_IPC_Client, 0, "", DWORD(parent.size()), parent.c_str(),
                           w32::HKEY_LOCAL_MACHINE) &&
            scanner.CreateSection(DWORD(name.size()), name.c_str());
  if (ok) {
    // The values of the previous list.
    std::vector<std::string> old;
    // The names are collected first and deleted afterwards, since deleting during the enumeration
    // would shift the indexes it counts by. Values with other prefixes are left in place.
    CDrvRegKey(w32::HKEY_LOCAL_MACHINE, path).ForEachValue([&](const std::string& value, DWORD, const qk::BYTE*, DWORD) {
      if (StartsWithDrvPrefix(value, kDriverPrefix) || StartsWithDrvPrefix(value, kStatePrefix)) old.push_back(value);
    });
    for (const std::string& value : old)
      if (ok) ok = scanner.DeleteKey(DWORD(value.size()), value.c_str());
  }
  DWORD index = 0;
  Tree.ForEach([&](CDriverTreeElem& e) {
    ++index;  // a driver left out still uses up its number
    // ForEach runs on to the end, so after the first failure every remaining element is passed
    // over here. With three drivers and the second not to be saved, the values are Drv_0001 and
    // Drv_0003.
    if (!ok || (e.StateFlags & kUnsavedStates) != 0) return;
    const std::string drv = DrvValueName(kDriverValueFormat, index), file = e.GetPath();
    ok = scanner.SetKeyStr(DWORD(drv.size()), drv.c_str(), DWORD(file.size()), file.c_str());
    // A state of 0 is not written; LoadRegistryEntries takes 0 when there is no state value.
    if (ok && e.StateFlags != 0) {
      const std::string sta = DrvValueName(kStateValueFormat, index);
      ok = scanner.SetKeyCard(DWORD(sta.size()), sta.c_str(), e.StateFlags);
    }
  });
  // The scanner is closed after a failure too, and only then is the one general error text given
  // out.
  scanner.Done();
  if (!ok) PutDrvText(errHigh, err, kErrDrvSave);
  return ok;
}

bool CDriverManager::LoadDrvInfo(DWORD errHigh, char* err, DWORD detailHigh, char* detail, bool remove) {
  std::vector<DWORD> handles;
  // The handles are collected first because the loop may delete elements, which must not happen
  // while ForEach walks the tree.
  Tree.ForEach([&](CDriverTreeElem& e) { handles.push_back(e.Handle); });
  for (DWORD h : handles) {
    CDriverTreeElem* e = Tree.SearchHandle(h);
    if (e == nullptr || e->LoadInfo(errHigh, err, detailHigh, detail)) continue;
    // A driver that cannot be read is marked, and with remove also taken out of the tree. The
    // method returns true even then: the outcome shows in the tree, not in the result.
    e->StateFlags |= dsInvalid;
    if (remove) Tree.DeleteHandle(h);
  }
  return true;
}

bool CDriverManager::Init(DWORD errHigh, char* err, bool& changed) {
  changed = false;
  Tree.DisposeTree();
  LoadRegistryEntries();
  CDrvRegKey installed(w32::HKEY_LOCAL_MACHINE, vcore::GetRegistryIniPath(kRegInstalledDrivers));
  installed.ForEachValue([&](const std::string&, DWORD type, const qk::BYTE* data, DWORD size) {
    const std::string path = DrvStringData(type, data, size);
    // Set when an installed driver exists on disk but is not in the stored list. The comparison
    // runs before LoadDrvInfo removes unreadable drivers, so a driver removed there does not count
    // as a change. Once set, further files are not looked at.
    if (!changed && DrvLibraryExists(path) && !Tree.DriverExists(DWORD(path.size()), path.c_str())) changed = true;
  });
  char detail[kDrvMessageHigh + 1] = "";
  return LoadDrvInfo(errHigh, err, kDrvMessageHigh, detail, true);
}

void CDriverManager::AddFolder(const std::string& folder, DWORD stateFlags) {
  std::string base = folder;
  // An empty folder stays empty and gets no separator, which would turn it into the root
  // directory.
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += kDrvNativeSeparator;
  std::vector<std::string> files;
  w32::WIN32_FIND_DATAA found{};
  const std::string pattern = base + kDrvLibraryPattern;
  w32::HANDLE find = w32::FindFirstFileA(pattern.c_str(), &found);
  if (find == w32::INVALID_HANDLE_VALUE) return;
  do {
    // The names are gathered and the search is closed before any library is loaded.
    if ((found.dwFileAttributes & w32::FILE_ATTRIBUTE_DIRECTORY) == 0) files.push_back(base + found.cFileName);
  } while (w32::FindNextFileA(find, &found));
  w32::FindClose(find);
  // Sorted, so the order of adding, and with it the handles, does not depend on the order in which
  // the directory lists its files.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) AddDriver(DWORD(file.size()), file.c_str(), stateFlags);
}

bool CDriverManager::ScanDrivers(DWORD errHigh, char* err) {
  // The scan starts from the stored list, so drivers that are still valid keep their flags; then
  // come the installed list, the shared folder and the run directory. AddDriver skips what is
  // already in the tree, so the flags of the first place a path was found in stay.
  Tree.DisposeTree();
  LoadRegistryEntries();
  // The listed drivers that are still drivers.
  char message[kDrvMessageHigh + 1] = "", detail[kDrvMessageHigh + 1] = "";
  std::vector<DWORD> handles;
  Tree.ForEach([&](CDriverTreeElem& e) { handles.push_back(e.Handle); });
  for (DWORD h : handles) {
    CDriverTreeElem* e = Tree.SearchHandle(h);
    if (e == nullptr) continue;
    bool valid = DrvLibraryExists(e->GetPath());
    if (valid) {
      UpdateNewTextBusyInfo((std::string(kDrvTesting) + e->FileName).c_str());
      // The exports are tested before loading, and Release below is reached only when AddRef has
      // succeeded.
      valid = e->CheckDllAndApi() && e->AddRef(kDrvMessageHigh, message);
      if (valid) {
        valid = e->CheckLibrary(kDrvMessageHigh, message, kDrvMessageHigh, detail);
        e->Release();
      }
    }
    if (!valid) Tree.DeleteHandle(h);
  }
  // The installed-drivers list: a name without a rooted directory is taken
  // from the run directory (no search path).
  CDrvRegKey installed(w32::HKEY_LOCAL_MACHINE, vcore::GetRegistryIniPath(kRegInstalledDrivers));
  installed.ForEachValue([&](const std::string&, DWORD type, const qk::BYTE* data, DWORD size) {
    std::string path = DrvStringData(type, data, size);
    // "sub\a.so" has neither a drive nor a leading separator, so only its file name is used, in
    // the run directory. "C:\d\a.so" is taken as it stands.
    if (!path.empty() && path.find(':') == std::string::npos && path[0] != '\\' && path[0] != '/')
      path = vcore::RunPath() + DrvFileNameOf(path);
    if (DrvLibraryExists(path)) AddDriver(DWORD(path.size()), path.c_str(), dsOutside);
    UpdateBusyInfo();
  });
  std::string folder;
  CDrvRegKey(w32::HKEY_LOCAL_MACHINE, vcore::GetRegistryIniPath(kRegShared)).Text(vcore::nameDriversFolder, folder);
  if (DrvDirectoryExists(folder)) AddFolder(folder, dsOutside);
  // The run directory comes last with no flags; a driver there that the installed list has already
  // added keeps dsOutside.
  AddFolder(vcore::RunPath(), 0);
  UpdateNewTextBusyInfo("");
  // Drivers from the stored list have only been tested so far; their description and file version
  // are read here, and those that fail are removed before the list is saved.
  LoadDrvInfo(kDrvMessageHigh, message, kDrvMessageHigh, detail, true);
  return SaveRegistryEntries(errHigh, err);
}

bool CDriverManager::AddDriver(DWORD pathHigh, const char* path, DWORD stateFlags) {
  // The library is tested through an element outside the tree, so nothing enters the tree until it
  // has passed.
  CDriverTreeElem probe;
  if (!probe.SetPath(pathHigh, path)) return false;
  UpdateNewTextBusyInfo((std::string(kDrvTesting) + probe.FileName).c_str());
  // A path already listed gives false as well, so the result means that a driver was added, not
  // that the driver is valid.
  if (Tree.SearchPathName(probe.FileName, probe.Directory) != nullptr || !probe.CheckDllAndApi()) return false;
  char message[kDrvMessageHigh + 1] = "", detail[kDrvMessageHigh + 1] = "";
  if (!probe.AddRef(kDrvMessageHigh, message)) return false;
  const bool valid = probe.CheckLibrary(kDrvMessageHigh, message, kDrvMessageHigh, detail);
  // The probe's reference ends before the tree's own element loads the library again through
  // LoadInfo.
  probe.Release();
  if (!valid) return false;
  const std::string p = probe.GetPath();
  CDriverTreeElem* e = Tree.AddDriver(DWORD(p.size()), p.c_str());
  if (e == nullptr) return false;
  e->StateFlags = stateFlags;
  e->LoadInfo(kDrvMessageHigh, message, kDrvMessageHigh, detail);  // a failure leaves the driver listed
  return true;
}

bool CDriverManager::RemoveDriver(DWORD handle) { return Tree.DeleteHandle(handle); }

void CDriverManager::SetDriverDisabled(DWORD handle, bool disabled) {
  // An unknown handle is ignored. Only the flag in the tree changes; it reaches the registry when
  // SaveRegistryEntries runs.
  if (CDriverTreeElem* e = Tree.SearchHandle(handle)) {
    if (disabled)
      e->StateFlags |= dsDisabled;
    else
      e->StateFlags &= ~dsDisabled;
  }
}

bool CDriverManager::CheckDriverValid(DWORD pathHigh, const char* path, DWORD errHigh, char* err,
                                      DWORD fileVersionHigh, char* fileVersion, DWORD& version,
                                      DWORD descriptionHigh, char* description) {
  // The element is local, so the check neither needs the driver to be listed nor changes the tree.
  CDriverTreeElem e;
  if (!e.SetPath(pathHigh, path) || !e.CheckDllAndApi()) {
    PutDrvText(errHigh, err, kErrDrvNotLoadable);
    return false;
  }
  char detail[kDrvMessageHigh + 1] = "";
  if (!e.AddRef(errHigh, err)) return false;
  // LoadInfo takes and releases a second reference inside this one, so the library stays loaded
  // between the two checks and is unloaded by the Release below.
  bool ok = e.CheckLibrary(errHigh, err, kDrvMessageHigh, detail) && e.LoadInfo(errHigh, err, kDrvMessageHigh, detail);
  e.Release();
  if (!ok) return false;
  // The results are filled in only after every check has passed; on failure they keep their old
  // contents.
  PutDrvText(fileVersionHigh, fileVersion, e.FileVersion);
  version = e.Version;
  PutDrvText(descriptionHigh, description, e.Description);
  return true;
}

DWORD CDriverManager::GetDriverHandle(DWORD pathHigh, const char* path, qk_comp::CCompiler* compiler) {
  // Brought into the form the tree stores, so a name given as "DRV.DLL" is looked up as "drv.so".
  const std::string given = LowerDrvText(PlatformLibraryName(BoundedDrvText(pathHigh, path)));
  const DWORD known = Tree.GetHandle(DWORD(given.size()), given.c_str());
  // Without a compiler there is no redirection to search with, so an unknown driver stays unknown.
  if (known != kNoDriver || compiler == nullptr) return known;
  // The file: as given, in the run directory, beside the application
  // through the compiler's redirection, or where the redirection finds it.
  const std::string file = DrvFileNameOf(given);
  std::string resolved;
  // The given path is used only when it names a directory; a bare name goes on to the run
  // directory first, even if a file of that name can be found otherwise.
  if (DrvLibraryExists(given) && DrvHasDirectory(given)) {
    resolved = given;
  } else if (DrvLibraryExists(vcore::RunPath() + file)) {
    resolved = vcore::RunPath() + file;
  } else {
    char joined[qk_comp::kPathHigh + 1] = "", located[qk_comp::kPathHigh + 1] = "";
    compiler->Redirection.JoinPath(qk_comp::kPathHigh, joined, qk_comp::kPathHigh, compiler->Redirection.baseDir,
                                   DWORD(file.size()), file.c_str());
    if (DrvLibraryExists(joined))
      resolved = joined;
    else if (compiler->Redirection.GetFullPath(DWORD(file.size()), file.c_str(), qk_comp::kPathHigh, located))
      resolved = located;
  }
  if (resolved.empty()) return kNoDriver;
  auto* e = utilkit::StorageNew<CDriverTreeElem>();
  char message[kDrvMessageHigh + 1] = "", detail[kDrvMessageHigh + 1] = "";
  // The element stays outside the tree until the library has been loaded and checked, so each
  // failure up to there just frees it and gives kNoDriver.
  if (!e->SetPath(DWORD(resolved.size()), resolved.c_str()) || !e->AddRef(kDrvMessageHigh, message)) {
    FreeDrvElement(e);
    return kNoDriver;
  }
  if (!e->CheckLibrary(kDrvMessageHigh, message, kDrvMessageHigh, detail)) {
    e->Release();
    FreeDrvElement(e);
    return kNoDriver;
  }
  // Must stand before Release, because it asks the loaded module for its path.
  e->AdjustPathName();
  e->Release();
  // The real path may belong to a driver already listed under it, although the given name did not
  // match. The existing handle is then returned and the new element dropped.
  if (const CDriverTreeElem* existing = Tree.SearchPathName(e->FileName, e->Directory)) {
    FreeDrvElement(e);
    return existing->Handle;
  }
  // Marks a driver that an application asked for, as opposed to one from the list or a scan.
  e->StateFlags |= dsOnDemand;
  Tree.AddElement(e);
  // A driver whose description cannot be read stays in the tree marked invalid, and its handle is
  // still returned.
  if (!e->LoadInfo(kDrvMessageHigh, message, kDrvMessageHigh, detail)) e->StateFlags |= dsInvalid;
  return e->Handle;
}

bool CDriverManager::GetDriverDLLVersion(DWORD handle, DWORD& version) {
  const CDriverTreeElem* e = Tree.SearchHandle(handle);
  if (e == nullptr) return false;
  version = e->Version;
  return true;
}

// Holds one library reference for every driver object it makes. The reference is taken first,
// undone if the library check fails, and otherwise handed to the object, whose ReleaseLibrary
// gives it back.
qk_drv_impl::CCoreDriver* CDriverManager::MakeDriver(DWORD errHigh, char* err, DWORD handle) {
  CDriverTreeElem* e = Tree.SearchHandle(handle);
  if (e == nullptr || !e->Usable()) {
    PutDrvText(errHigh, err, kErrMakeDriver);
    return nullptr;
  }
  if (!e->AddRef(errHigh, err)) return nullptr;
  // The count is 1 only when this call has just loaded the library, so the check runs once per
  // load; further objects share the module already checked.
  if (e->RefCount == 1) {
    char message[kDrvMessageHigh + 1] = "", detail[kDrvMessageHigh + 1] = "";
    if (!e->CheckLibrary(kDrvMessageHigh, message, kDrvMessageHigh, detail)) {
      qk_tool::MakeFileNameErrorString(errHigh, err, kDriverFileNameHigh, e->FileName, kDrvMessageHigh, message);
      e->Release();
      return nullptr;
    }
  }
  auto* driver = new qk_drv_impl::CCoreDriver;
  driver->Module = e->Module;
  driver->DriverVersion = e->Version;
  driver->ManagerIndex = qk::INT(handle);
  PutDrvText(kDriverDescriptionHigh, driver->Description, e->Description);
  // The object gives its reference back when it is destroyed, to this
  // manager and this tree only: a tree built anew restarts the handles.
  const DWORD serial = serial_, generation = Tree.Generation;
  driver->ReleaseLibrary = [serial, generation, handle] {
    auto it = LiveDriverManagers().find(serial);
    if (it != LiveDriverManagers().end() && it->second->Tree.Generation == generation) it->second->DoneDriver(handle);
  };
  return driver;
}

void CDriverManager::DoneDriver(DWORD handle) {
  // A handle deleted in the meantime is not found, and nothing is released.
  if (CDriverTreeElem* e = Tree.SearchHandle(handle)) e->Release();
}

void CDriverManager::GetDrvInfo(CExportDrvInfo* callback) {
  if (callback == nullptr || Tree.count == 0) return;
  Tree.ForEach([&](CDriverTreeElem& e) {
    // Unusable drivers are left out here; GetDrvInfo2 reports every driver and passes its state
    // along.
    if (!e.Usable()) return;
    const std::string path = e.GetPath();
    callback->AddDrvInfo(kDriverPathHigh, path.c_str(), kDriverDescriptionHigh, e.Description);
  });
}

void CDriverManager::GetDrvInfo2(CExportDrvInfo* callback) {
  if (callback == nullptr) return;
  Tree.ForEach([&](CDriverTreeElem& e) {
    const std::string path = e.GetPath();
    callback->AddDrvInfo2(e.Handle, kDriverPathHigh, path.c_str(), kDriverFileVersionHigh, e.FileVersion, e.Version,
                          kDriverDescriptionHigh, e.Description, BYTE((e.StateFlags & dsDisabled) != 0),
                          BYTE((e.StateFlags & dsInvalid) != 0), BYTE((e.StateFlags & dsOnDemand) != 0));
  });
}

void CDriverManager::Done() {
  Tree.ForEach([&](CDriverTreeElem& e) {
    // Each driver still referenced is reported by its path before the tree goes.
    if (e.RefCount == 0) return;
    const std::string path = e.GetPath();
    vdlg::DoMessageBox(nullptr, kDrvDoneCaption, path.c_str(), nullptr, nullptr, vdlg::mbOK, vdlg::miStop);
  });
  // Raises the generation, so driver objects that still exist no longer reach this manager when
  // they are destroyed.
  Tree.DisposeTree();
  view::CEventHandler::Done();
}

// Null when there is no manager or when the link is of another class.
CDriverManager* GetDriverManager() { return dynamic_cast<CDriverManager*>(qk_main::PDriverManager); }

qk_main::CDriverManagerLink* MakeDriverManager() { return new CDriverManager; }

// --- Configurators and documentation ------------------------------------------------------

bool GetDriverConfigurator(DWORD pathHigh, const char* path, DWORD& type, DWORD configHigh, char* config) {
  // Set before any search, so the caller gets dctNone whenever the result is false.
  type = dctNone;
  const std::string driver = BoundedDrvText(pathHigh, path);
  const CComponentHives hives;
  const TComponentSection section = ComponentSection(hives, driver);
  std::string found;
  if (section.Hive != nullptr) {
    CDrvRegKey key(section.Hive, section.Path);
    std::string program, pdt;
    // A program comes first, but only if the value does not start with the mark and the file
    // exists. Otherwise the parameter file is tried, so a section with a vanished program can
    // still give its ConfigPDT.
    if (key.Text(kConfigValue, program) && !StartsWithDrvPrefix(program, kPdtMark) && DrvFileExists(program)) {
      type = dctProgram;
      found = program;
    } else if (key.Text(kConfigPdtValue, pdt) && DrvFileExists(pdt)) {
      type = dctParameterFile;
      found = pdt;
    }
  } else if (DrvFileNameOf(driver).find('.') != std::string::npos && DrvLibraryExists(driver)) {
    // Tried only when no component section was found. The file name was seen to contain a dot, so
    // the last dot belongs to it and not to a directory: "c:\d\a.so" leads to "c:\d\a.pdt".
    const std::size_t dot = driver.rfind('.');
    const std::string pdt = driver.substr(0, dot + 1) + kPdtExtension;
    if (DrvFileExists(pdt)) {
      type = dctParameterFile;
      found = pdt;
    }
  }
  if (type == dctNone) return false;
  PutDrvText(configHigh, config, found);
  return true;
}

bool GetComponentDocumentation(DWORD pathHigh, const char* path, DWORD docHigh, char* doc) {
  // Kept in a variable of its own because section.Hive is valid only while it lives.
  const CComponentHives hives;
  const TComponentSection section = ComponentSection(hives, BoundedDrvText(pathHigh, path));
  std::string text;
  // The tests run in this order, so the key is opened only for a section that was found. A value
  // that is absent, not a text or empty gives false and leaves doc untouched.
  if (section.Hive == nullptr || !CDrvRegKey(section.Hive, section.Path).Text(kDocValue, text) || text.empty())
    return false;
  PutDrvText(docHigh, doc, text);
  return true;
}

}  // namespace qk_serv
