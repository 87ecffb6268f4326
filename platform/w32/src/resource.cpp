// Resource tables registered by the modules that hold them.
#include "w32/resource.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/module.h"
#include "module_internal.h"

namespace w32 {

namespace {

// A file by device and inode, so that different spellings of a path (links,
// relative names) name the same module.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator<(const FileId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
  bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
};

struct Table {
  FileId file;
  const ResourceEntry* entries;
  std::size_t count;
};

struct Registry {
  std::mutex mutex;
  std::map<std::uint64_t, Table> tables; // by cookie; cookies are never reused
  std::uint64_t nextCookie = 1;
};

// Never destroyed: tables of other modules may unregister during exit.
Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

constexpr std::size_t kMaxEntries = 0xFFFF;

bool IdOfPath(const std::string& utf8Path, FileId& id) {
  struct stat st;
  if (utf8Path.empty() || ::stat(utf8Path.c_str(), &st) != 0) return false;
  id = FileId{st.st_dev, st.st_ino};
  return true;
}

// The file of the object holding an address: empty for the program itself.
bool ObjectOfAddress(const void* address, std::string& path, bool& isProgram) {
  Dl_info info;
  link_map* map = nullptr;
  if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
    return false;
  isProgram = !map->l_name || !map->l_name[0];
  path = isProgram ? std::string("/proc/self/exe") : std::string(map->l_name);
  return true;
}

bool IdOfModule(HMODULE module, FileId& id) {
  std::u16string buf(4096, u'\0');
  DWORD n = GetModuleFileNameW(module, buf.data(), DWORD(buf.size()));
  if (n == 0 || n >= buf.size()) return false;
  buf.resize(n);
  return IdOfPath(Utf16ToUtf8(buf), id);
}

// Types and names: integers match integers, texts match texts without
// regard to case.
bool SameText(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (ToUpperW(*a) != ToUpperW(*b)) return false;
  return *a == *b;
}

bool Matches(WORD wantId, const WCHAR* wantText, WORD id, const WCHAR* text) {
  if (wantText) return id == 0 && SameText(wantText, text);
  return id != 0 && id == wantId;
}

HRSRC MakeHandle(std::uint64_t cookie, std::size_t index) {
  return reinterpret_cast<HRSRC>(static_cast<std::uintptr_t>((cookie << 16) | (index + 1)));
}

// The entry of a handle value, or null.
const ResourceEntry* EntryOf(const void* handle) {
  auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
  std::uint64_t cookie = v >> 16;
  std::size_t index = std::size_t(v & 0xFFFF);
  if (index == 0) return nullptr;
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.tables.find(cookie);
  if (it == r.tables.end() || index > it->second.count) return nullptr;
  return &it->second.entries[index - 1];
}

HRSRC Find(HMODULE module, WORD nameId, const WCHAR* nameText, WORD typeId, const WCHAR* typeText) {
  FileId file;
  if (!IdOfModule(module, file)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  bool typeSeen = false;
  for (auto& [cookie, t] : r.tables) {
    if (!(t.file == file)) continue;
    for (std::size_t i = 0; i < t.count; ++i) {
      const ResourceEntry& e = t.entries[i];
      if (!Matches(typeId, typeText, e.typeId, e.typeName)) continue;
      typeSeen = true;
      if (Matches(nameId, nameText, e.id, e.name)) return MakeHandle(cookie, i);
    }
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

// An integer identifier, or a text converted to UTF-16.
template <class C>
bool Split(const C* p, WORD& id, std::u16string& text,
           std::u16string (*convert)(std::string_view)) {
  if (!p) return false;
  if (IS_INTRESOURCE(p)) {
    id = WORD(reinterpret_cast<std::uintptr_t>(p));
    return id != 0;
  }
  id = 0;
  if constexpr (sizeof(C) == 1) {
    text = convert(std::string_view(p));
  } else {
    text = std::u16string(p);
  }
  // "#123" names the integer 123.
  if (text.size() >= 2 && text.size() <= 6 && text[0] == u'#') {
    std::uint32_t v = 0;
    for (std::size_t i = 1; i < text.size() && v <= 0xFFFF; ++i) {
      if (text[i] < u'0' || text[i] > u'9') return true;
      v = v * 10 + std::uint32_t(text[i] - u'0');
    }
    if (v >= 1 && v <= 0xFFFF) id = WORD(v);
  }
  return true;
}

} // namespace

ResourceTable::ResourceTable(const ResourceEntry* entries, std::size_t count) : cookie_(0) {
  std::string path;
  bool isProgram = false;
  FileId file;
  if (!entries || !ObjectOfAddress(entries, path, isProgram) || !IdOfPath(path, file)) return;
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  cookie_ = r.nextCookie++;
  r.tables[cookie_] = Table{file, entries, count < kMaxEntries ? count : kMaxEntries};
}

ResourceTable::~ResourceTable() {
  if (!cookie_) return;
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.tables.erase(cookie_);
}

HMODULE ModuleOfAddress(const void* address) {
  std::string path;
  bool isProgram = false;
  if (!address || !ObjectOfAddress(address, path, isProgram)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (isProgram) return GetModuleHandleW(nullptr);
  std::u16string wide = Utf8ToUtf16(path);
  if (HMODULE m = GetModuleHandleW(wide.c_str())) return m;
  // Linked with the program, or a library whose start-up code runs inside
  // LoadLibrary (its handle is not known yet): registered with the module
  // layer without a reference, so that the library's one FreeLibrary still
  // unloads it.
  return detail::RegisterLoadedObject(path);
}

HRSRC FindResourceW(HMODULE module, const WCHAR* name, const WCHAR* type) {
  WORD nameId = 0, typeId = 0;
  std::u16string nameText, typeText;
  if (!Split(name, nameId, nameText, nullptr) || !Split(type, typeId, typeText, nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Find(module, nameId, nameId ? nullptr : nameText.c_str(), typeId,
              typeId ? nullptr : typeText.c_str());
}

HRSRC FindResourceA(HMODULE module, const char* name, const char* type) {
  WORD nameId = 0, typeId = 0;
  std::u16string nameText, typeText;
  if (!Split(name, nameId, nameText, Cp1250ToUtf16) ||
      !Split(type, typeId, typeText, Cp1250ToUtf16)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Find(module, nameId, nameId ? nullptr : nameText.c_str(), typeId,
              typeId ? nullptr : typeText.c_str());
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!EntryOf(resource)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HGLOBAL>(resource);
}

const void* LockResource(HGLOBAL loaded) {
  const ResourceEntry* e = EntryOf(loaded);
  if (!e) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return e->data;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  const ResourceEntry* e = EntryOf(resource);
  if (!e) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  return e->size;
}

BOOL FreeResource(HGLOBAL) {
  return 0;
}

} // namespace w32
