// Registered classes, their in-process servers and type libraries of
// modules (com/classes.h).
#include "com/classes.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

#include "com/typelib_text.h"
#include "com/typeinfo.h"
#include "w32/codepage.h"
#include "w32/module.h"
#include "w32/registry.h"
#include "w32/resource.h"

namespace w32 {

namespace {

using GetClassObjectFn = HRESULT (*)(const CLSID&, const IID&, void**);

constexpr DWORD kMaxRegText = 1024;  // characters of a class key's default value read

int Hex(OLECHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The default value of HKEY_CLASSES_ROOT\path as text; false when the key
// or a REG_SZ default is missing.
bool ReadDefault(const std::u16string& path, std::u16string& out) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  WCHAR buf[kMaxRegText + 1] = {};
  // The size is in bytes and holds back the last, zeroed character, so the buffer stays terminated
  // even when the value fills the rest.
  DWORD size = sizeof buf - sizeof(WCHAR), type = 0;
  LONG e = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (e != ERROR_SUCCESS || type != REG_SZ) return false;
  // The size comes back in bytes and may include stored terminators, which are stripped so they
  // don't end up inside the path or class text.
  out.assign(buf, size / sizeof(WCHAR));
  while (!out.empty() && out.back() == 0) out.pop_back();
  return true;
}

std::u16string ClassKey(REFCLSID clsid) {
  // 38 characters and a terminator need 39 places; a smaller buffer would make StringFromGUID2
  // return 0 and leave the text unset.
  OLECHAR text[40];
  StringFromGUID2(clsid, text, 40);
  return std::u16string(u"CLSID\\") + text;
}

std::mutex g_serversMutex;
// The cached functions stay valid because a module is never freed once its entry is made; freeing
// one would leave a dangling pointer here.
std::map<std::string, GetClassObjectFn> g_servers;  // by file; the libraries stay loaded

// The class object function of the class's in-process server.
HRESULT ServerOf(REFCLSID clsid, GetClassObjectFn& fn) {
  std::u16string path;
  if (!ReadDefault(ClassKey(clsid) + u"\\InProcServer32", path)) return REGDB_E_CLASSNOTREG;
  std::string file = Utf16ToUtf8(path);
  struct stat st;
  // Only an absolute path to an existing regular file passes. The test comes before the cache
  // lookup, so it applies to servers already loaded too.
  if (file.empty() || file[0] != '/' || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return CO_E_DLLNOTFOUND;
  std::lock_guard<std::mutex> lock(g_serversMutex);
  if (auto it = g_servers.find(file); it != g_servers.end()) {
    fn = it->second;
    return S_OK;
  }
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return CO_E_DLLNOTFOUND;
  auto proc = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  if (!proc) {
    // Nothing is cached on this path, so a later request loads the file and looks for the export
    // again.
    FreeLibrary(module);
    return CO_E_ERRORINDLL;
  }
  g_servers[file] = proc;
  fn = proc;
  return S_OK;
}

}  // namespace

HRESULT CLSIDFromString(const OLECHAR* text, CLSID* out) {
  if (!text || !out) return E_INVALIDARG;
  std::size_t n = 0;
  while (n < 40 && text[n]) ++n;
  // The length is tested first, so the fixed positions after it are read only in a text of exactly
  // 38 characters.
  if (n != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' || text[19] != u'-' ||
      text[24] != u'-')
    return CO_E_CLASSSTRING;
  // Reads a run of hexadecimal digits, highest first: "1A" gives 1, then 1 * 16 + 10 = 26. A
  // non-digit fails the whole parse.
  auto group = [&](int pos, int digits, std::uint64_t& v) {
    v = 0;
    for (int i = 0; i < digits; ++i) {
      int d = Hex(text[pos + i]);
      if (d < 0) return false;
      v = (v << 4) | std::uint64_t(d);
    }
    return true;
  };
  // Filled locally, so the caller's CLSID is unchanged when a later group fails.
  CLSID g{};
  std::uint64_t v;
  if (!group(1, 8, v)) return CO_E_CLASSSTRING;
  g.Data1 = DWORD(v);
  if (!group(10, 4, v)) return CO_E_CLASSSTRING;
  g.Data2 = WORD(v);
  if (!group(15, 4, v)) return CO_E_CLASSSTRING;
  g.Data3 = WORD(v);
  // Text positions of the eight Data4 bytes; the step from 22 to 25 skips the dash at 24.
  static constexpr int kPairs[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!group(kPairs[i], 2, v)) return CO_E_CLASSSTRING;
    g.Data4[i] = BYTE(v);
  }
  *out = g;
  return S_OK;
}

int StringFromGUID2(REFGUID id, OLECHAR* out, int size) {
  if (!out || size < 39) return 0;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::u16string s = u"{";
  auto put = [&](std::uint64_t v, int digits) {
    // Shifts from the highest digit down, which keeps leading zeros: 0x1A in four digits is
    // written as 001A.
    for (int i = digits - 1; i >= 0; --i) s += char16_t(kDigits[(v >> (4 * i)) & 0xF]);
  };
  put(id.Data1, 8);
  s += u'-';
  put(id.Data2, 4);
  s += u'-';
  put(id.Data3, 4);
  s += u'-';
  put(id.Data4[0], 2);
  put(id.Data4[1], 2);
  s += u'-';
  for (int i = 2; i < 8; ++i) put(id.Data4[i], 2);
  s += u'}';
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = s[i];
  out[s.size()] = 0;
  // The count includes the terminator, so success returns 39 and 0 is left to mean a buffer that
  // is too small.
  return int(s.size()) + 1;
}

HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* out) {
  if (!progId || !out || !*progId) return E_INVALIDARG;
  std::u16string text;
  if (!ReadDefault(std::u16string(progId) + u"\\CLSID", text)) return REGDB_E_CLASSNOTREG;
  return CLSIDFromString(text.c_str(), out);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The count is the calling thread's own, so initialising another thread doesn't help;
  // OleInitialize satisfies it as well.
  if (CoInitializeCount() == 0) return CO_E_NOTINITIALIZED;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  GetClassObjectFn fn = nullptr;
  if (HRESULT hr = ServerOf(clsid, fn); FAILED(hr)) return hr;
  HRESULT hr = fn(clsid, iid, out);
  // A failing server may have written to the pointer; callers get null with every failure.
  if (FAILED(hr)) *out = nullptr;
  return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  if (!factory) return E_UNEXPECTED;
  hr = factory->CreateInstance(nullptr, iid, out);
  // The factory is needed only for this one call and is released whether or not it made an object.
  factory->Release();
  if (FAILED(hr)) *out = nullptr;
  else if (!*out) hr = E_NOINTERFACE;
  return hr;
}

HRESULT LoadTypeLibEx(const OLECHAR* file, REGKIND, ITypeLib** out) {
  if (!file || !out) return E_INVALIDARG;
  *out = nullptr;
  // Records whether this call loaded the module, since a handle from GetModuleHandleW carries no
  // reference to give back.
  bool loaded = false;
  HMODULE module = GetModuleHandleW(file);
  if (!module) {
    module = LoadLibraryW(file);
    loaded = module != nullptr;
  }
  if (!module) return TYPE_E_CANTLOADLIBRARY;
  HRESULT hr = LoadTypeLibOfModule(module, out);
  // The module can go now because the description was parsed into its own strings and
  // CreateTypeLib copies it.
  if (loaded) FreeLibrary(module);
  return hr;
}

HRESULT LoadTypeLibOfModule(HMODULE module, ITypeLib** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(1), u"TYPELIB");
  HGLOBAL data = res ? LoadResource(module, res) : nullptr;
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return TYPE_E_CANTLOADLIBRARY;
  LibraryDescription desc;
  std::string error;
  // The length comes from the resource itself, as its text need not end in a terminator.
  std::string_view text(static_cast<const char*>(bytes), SizeofResource(module, res));
  // The parser's message is dropped; the caller sees only TYPE_E_INVDATAREAD.
  return ParseTypeLibText(text, desc, &error) ? CreateTypeLib(desc, out) : TYPE_E_INVDATAREAD;
}

}  // namespace w32
