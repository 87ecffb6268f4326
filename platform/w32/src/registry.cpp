// The registry's file store: parsing, writing and the key handles.
#include "w32/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "w32/codepage.h"

namespace w32 {

namespace {

constexpr std::size_t kMaxStoreBytes = 64u << 20;  // a larger store file is refused
constexpr std::size_t kMaxKeyNameLen = 255;
constexpr std::size_t kMaxValueNameLen = 16383;
constexpr std::size_t kMaxKeyDepth = 512;  // levels below a hive root

std::u16string Fold(std::u16string_view s) {
  std::u16string f(s);
  for (auto& c : f) c = ToUpperW(c);
  return f;
}

struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::u16string name;
  std::map<std::u16string, std::unique_ptr<Key>> subkeys;  // by folded name
  std::vector<Value> values;

  Key* Find(std::u16string_view n) {
    auto it = subkeys.find(Fold(n));
    return it == subkeys.end() ? nullptr : it->second.get();
  }
  Key* Add(std::u16string_view n) {
    auto& slot = subkeys[Fold(n)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = std::u16string(n);
    }
    return slot.get();
  }
  Value* FindValue(std::u16string_view n) {
    std::u16string f = Fold(n);
    for (auto& v : values)
      if (Fold(v.name) == f) return &v;
    return nullptr;
  }
};

// ---- Text form of the store --------------------------------------------------

void AppendHex(std::string& out, unsigned v, int digits) {
  static const char hex[] = "0123456789abcdef";
  for (int i = digits - 1; i >= 0; --i) out += hex[(v >> (4 * i)) & 0xF];
}

// Quoted string: \\ \" \n \r \t, \uHHHH for other control characters and
// unpaired surrogates; everything else as UTF-8.
void AppendQuoted(std::string& out, std::u16string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
    if (c == u'\\') out += "\\\\";
    else if (c == u'"') out += "\\\"";
    else if (c == u'\n') out += "\\n";
    else if (c == u'\r') out += "\\r";
    else if (c == u'\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF && !pair)) {
      out += "\\u";
      AppendHex(out, c, 4);
    } else if (pair) {
      out += Utf16ToUtf8(s.substr(i, 2));
      ++i;
    } else {
      out += Utf16ToUtf8(s.substr(i, 1));
    }
  }
  out += '"';
}

// Key path in a section header: '%' doubled, control characters and
// unpaired surrogates as %uHHHH. A backslash is the separator: key names
// never hold one (the reader refuses the escaped form).
void AppendKeyPath(std::string& out, std::u16string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
    if (c == u'%') out += "%%";
    else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF && !pair)) {
      out += "%u";
      AppendHex(out, c, 4);
    } else if (pair) {
      out += Utf16ToUtf8(s.substr(i, 2));
      ++i;
    } else {
      out += Utf16ToUtf8(s.substr(i, 1));
    }
  }
}

// The UTF-16 units of string data, or nothing when the byte count is odd.
std::optional<std::u16string> Units(const std::vector<BYTE>& d) {
  if (d.size() % 2) return std::nullopt;
  std::u16string u(d.size() / 2, u'\0');
  for (std::size_t i = 0; i < u.size(); ++i) u[i] = char16_t(d[2 * i] | (d[2 * i + 1] << 8));
  return u;
}

std::vector<BYTE> Bytes(std::u16string_view u) {
  std::vector<BYTE> d(u.size() * 2);
  for (std::size_t i = 0; i < u.size(); ++i) {
    d[2 * i] = BYTE(u[i] & 0xFF);
    d[2 * i + 1] = BYTE(u[i] >> 8);
  }
  return d;
}

void AppendValue(std::string& out, const Value& v) {
  if (v.name.empty()) out += '@';
  else AppendQuoted(out, v.name);
  out += '=';
  auto units = Units(v.data);
  // Strings are written as text when they are one terminated string
  // (lists: terminated strings and a final terminator); anything else keeps
  // its exact bytes.
  if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && units && !units->empty() && units->back() == 0 &&
      units->find(u'\0') == units->size() - 1) {
    out += v.type == REG_SZ ? "sz:" : "expand_sz:";
    AppendQuoted(out, std::u16string_view(*units).substr(0, units->size() - 1));
  } else if (v.type == REG_MULTI_SZ && units && units->size() >= 2 && units->back() == 0 &&
             (*units)[units->size() - 2] == 0 && (units->size() == 2 || units->find(u"\0\0", 0, 2) == units->size() - 2)) {
    out += "multi_sz:";
    std::u16string_view rest(*units);
    rest.remove_suffix(1);
    bool first = true;
    while (!rest.empty()) {
      std::size_t end = rest.find(u'\0');
      if (!first) out += ',';
      first = false;
      AppendQuoted(out, rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    out += "dword:";
    AppendHex(out, unsigned(v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (unsigned(v.data[3]) << 24)), 8);
  } else {
    if (v.type == REG_BINARY) out += "hex:";
    else {
      out += "hex(";
      char buf[16];
      std::snprintf(buf, sizeof buf, "%x", unsigned(v.type));
      out += buf;
      out += "):";
    }
    for (std::size_t i = 0; i < v.data.size(); ++i) {
      if (i) out += ',';
      AppendHex(out, v.data[i], 2);
    }
  }
  out += '\n';
}

void AppendKey(std::string& out, const Key& k, const std::u16string& path, bool isRoot) {
  if (!isRoot || !k.values.empty()) {
    out += "\n[";
    AppendKeyPath(out, path);
    out += "]\n";
    for (const auto& v : k.values) AppendValue(out, v);
  }
  for (const auto& [folded, sub] : k.subkeys)
    AppendKey(out, *sub, path.empty() ? sub->name : path + u"\\" + sub->name, false);
}

std::string Serialize(const Key& root, const char* hiveName) {
  std::string out = "; Registry hive ";
  out += hiveName;
  out += " (UTF-8 text; one [key] section a key; \"name\"=type:data)\n";
  AppendKey(out, root, u"", true);
  return out;
}

// ---- Parsing ------------------------------------------------------------------

struct Parser {
  std::string_view s;
  std::size_t i = 0;
  bool AtEnd() const { return i >= s.size(); }
  bool Eat(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  bool Hex(std::size_t digits, unsigned& v) {
    v = 0;
    if (i + digits > s.size()) return false;
    for (std::size_t k = 0; k < digits; ++k) {
      int d = HexDigit(s[i + k]);
      if (d < 0) return false;
      v = v * 16 + unsigned(d);
    }
    i += digits;
    return true;
  }
  // Reads a run of UTF-8 text up to a byte in `stops`.
  bool Utf8Run(std::u16string& out, const char* stops) {
    std::size_t start = i;
    while (i < s.size() && !std::strchr(stops, s[i])) ++i;
    std::string_view run = s.substr(start, i - start);
    if (!IsValidUtf8(run)) return false;
    out += Utf8ToUtf16(run);
    return true;
  }
  bool Quoted(std::u16string& out) {
    if (!Eat('"')) return false;
    for (;;) {
      if (!Utf8Run(out, "\"\\")) return false;
      if (AtEnd()) return false;
      if (Eat('"')) return true;
      ++i;  // the backslash
      if (AtEnd()) return false;
      char e = s[i++];
      unsigned v;
      switch (e) {
        case '\\': out += u'\\'; break;
        case '"': out += u'"'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u':
          if (!Hex(4, v)) return false;
          out += char16_t(v);
          break;
        default: return false;
      }
    }
  }
};

bool ParseKeyPath(std::string_view text, std::vector<std::u16string>& parts) {
  Parser p{text};
  std::u16string cur;
  while (!p.AtEnd()) {
    if (!p.Utf8Run(cur, "%\\")) return false;
    if (p.AtEnd()) break;
    if (p.Eat('\\')) {
      if (cur.empty() || cur.size() > kMaxKeyNameLen || parts.size() >= kMaxKeyDepth) return false;
      parts.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    ++p.i;  // '%'
    if (p.Eat('%')) {
      cur += u'%';
    } else if (p.Eat('u')) {
      unsigned v;
      if (!p.Hex(4, v)) return false;
      // A key name never holds the path separator: written back, it would
      // split the key in two (or leave an empty name that no reader
      // accepts), so such a hive is damaged.
      if (v == u'\\') return false;
      cur += char16_t(v);
    } else {
      return false;
    }
  }
  if (cur.empty()) return parts.empty();  // a trailing separator is refused
  if (cur.size() > kMaxKeyNameLen || parts.size() >= kMaxKeyDepth) return false;
  parts.push_back(std::move(cur));
  return true;
}

bool ParseValueLine(std::string_view line, Value& v) {
  Parser p{line};
  if (p.Eat('@')) {
    v.name.clear();
  } else if (!p.Quoted(v.name) || v.name.size() > kMaxValueNameLen) {
    return false;
  }
  if (!p.Eat('=')) return false;
  std::size_t colon = line.find(':', p.i);
  if (colon == std::string_view::npos) return false;
  std::string_view type = line.substr(p.i, colon - p.i);
  p.i = colon + 1;
  if (type == "sz" || type == "expand_sz") {
    v.type = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
    std::u16string text;
    if (!p.Quoted(text)) return false;
    text += u'\0';
    v.data = Bytes(text);
  } else if (type == "multi_sz") {
    v.type = REG_MULTI_SZ;
    std::u16string all;
    if (!p.AtEnd()) {
      do {
        std::u16string one;
        if (!p.Quoted(one) || one.find(u'\0') != std::u16string::npos) return false;
        all += one;
        all += u'\0';
      } while (p.Eat(','));
    } else {
      all += u'\0';
    }
    all += u'\0';
    v.data = Bytes(all);
  } else if (type == "dword") {
    unsigned x;
    if (!p.Hex(8, x)) return false;
    v.type = REG_DWORD;
    v.data = {BYTE(x), BYTE(x >> 8), BYTE(x >> 16), BYTE(x >> 24)};
  } else if (type == "hex" || (type.size() > 5 && type.substr(0, 4) == "hex(" && type.back() == ')')) {
    if (type == "hex") {
      v.type = REG_BINARY;
    } else {
      std::string_view num = type.substr(4, type.size() - 5);
      if (num.empty() || num.size() > 8) return false;
      unsigned t = 0;
      for (char c : num) {
        int d = Parser::HexDigit(c);
        if (d < 0) return false;
        t = t * 16 + unsigned(d);
      }
      v.type = t;
    }
    v.data.clear();
    while (!p.AtEnd()) {
      unsigned b;
      if (!p.Hex(2, b)) return false;
      v.data.push_back(BYTE(b));
      if (!p.AtEnd() && !p.Eat(',')) return false;
    }
  } else {
    return false;
  }
  return p.AtEnd();
}

bool Parse(std::string_view text, Key& root) {
  Key* cur = nullptr;
  // Value positions by folded name for each key seen, so that a store with
  // many values reads in linear time.
  std::unordered_map<Key*, std::unordered_map<std::u16string, std::size_t>> seen;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return false;
      std::vector<std::u16string> parts;
      if (!ParseKeyPath(line.substr(1, line.size() - 2), parts)) return false;
      cur = &root;
      for (const auto& part : parts) cur = cur->Add(part);
      continue;
    }
    if (!cur) return false;
    Value v;
    if (!ParseValueLine(line, v)) return false;
    auto& names = seen[cur];  // every value of a key read here went through this index
    auto [it, added] = names.emplace(Fold(v.name), cur->values.size());
    if (added) cur->values.push_back(std::move(v));
    else cur->values[it->second] = std::move(v);
  }
  return true;
}

// ---- Hives ---------------------------------------------------------------------

enum class HiveId { kUser, kMachine };

struct StoreFiles {
  std::string dir, file, lock;
  const char* name;
};

StoreFiles FilesOf(HiveId id) {
  StoreFiles f;
  std::string base;
  if (id == HiveId::kUser) {
    const char* home = std::getenv("QK_HOME");
    if (home && *home) base = home;
    else {
      const char* h = std::getenv("HOME");
      base = std::string(h && *h ? h : "/tmp") + "/.config/quorvik";
    }
    f.name = "HKEY_CURRENT_USER";
  } else {
    const char* home = std::getenv("QK_MACHINE_HOME");
    base = home && *home ? home : "/var/lib/quorvik";
    f.name = "HKEY_LOCAL_MACHINE";
  }
  f.dir = base + "/registry";
  f.file = f.dir + "/" + f.name + ".reg";
  f.lock = f.dir + "/" + f.name + ".lock";
  return f;
}

struct Cache {
  bool valid = false;
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  off_t size = -1;
  bool missing = false;
  Key root;
  FILETIME written;
};

std::mutex g_mutex;  // guards everything below
std::map<std::string, Cache> g_caches;  // by store file

bool SameIdentity(const Cache& c, const struct stat* st) {
  if (!st) return c.missing;
  return !c.missing && c.dev == st->st_dev && c.ino == st->st_ino && c.mtime.tv_sec == st->st_mtim.tv_sec &&
         c.mtime.tv_nsec == st->st_mtim.tv_nsec && c.size == st->st_size;
}

// The current tree of a hive, read anew when the file changed.
LONG Load(const StoreFiles& f, Key*& root, FILETIME* written = nullptr) {
  Cache& c = g_caches[f.file];
  struct stat st;
  bool exists = ::stat(f.file.c_str(), &st) == 0;
  if (!exists && errno != ENOENT && errno != ENOTDIR) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
  if (!c.valid || !SameIdentity(c, exists ? &st : nullptr)) {
    Key fresh;
    struct stat got {};
    if (exists) {
      int fd = ::open(f.file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
      if (::fstat(fd, &got) != 0 || !S_ISREG(got.st_mode) || std::size_t(got.st_size) > kMaxStoreBytes) {
        ::close(fd);
        return ERROR_BADDB;
      }
      std::string text(std::size_t(got.st_size), '\0');
      std::size_t done = 0;
      while (done < text.size()) {
        ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
      }
      ::close(fd);
      if (done != text.size() || !Parse(text, fresh)) {
        c.valid = false;
        return ERROR_BADDB;
      }
    }
    c.root = std::move(fresh);
    c.valid = true;
    c.missing = !exists;
    if (exists) {
      c.dev = got.st_dev;
      c.ino = got.st_ino;
      c.mtime = got.st_mtim;
      c.size = got.st_size;
      c.written = UnixNsToFileTime(qk::LONGLONG(got.st_mtim.tv_sec) * 1000000000LL + got.st_mtim.tv_nsec);
    } else {
      c.written = FILETIME{};
    }
  }
  root = &c.root;
  if (written) *written = c.written;
  return ERROR_SUCCESS;
}

LONG ErrnoToRegError(int e) {
  return e == EACCES || e == EPERM || e == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
}

bool MakeDirs(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
  std::size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
  return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// Opens the hive's lock file for writing; -1 and an error when the store
// may not be written.
int OpenLock(const StoreFiles& f, LONG& err) {
  if (!MakeDirs(f.dir)) {
    err = ErrnoToRegError(errno);
    return -1;
  }
  int fd = ::open(f.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = ErrnoToRegError(errno);
    return -1;
  }
  if (::access(f.dir.c_str(), W_OK) != 0) {
    err = ErrnoToRegError(errno);
    ::close(fd);
    return -1;
  }
  err = ERROR_SUCCESS;
  return fd;
}

LONG CheckWritable(HiveId id) {
  LONG err;
  int fd = OpenLock(FilesOf(id), err);
  if (fd >= 0) ::close(fd);
  return err;
}

// Writes a whole hive aside and renames it over the store.
LONG Store(const StoreFiles& f, HiveId id, const Key& root) {
  std::string text = Serialize(root, f.name);
  std::string tmp = f.file + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return ErrnoToRegError(errno);
  ::fchmod(fd, id == HiveId::kMachine ? 0644 : 0600);
  std::size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += std::size_t(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), f.file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    g_caches[f.file].valid = false;
    return ERROR_CANTWRITE;
  }
  g_caches[f.file].valid = false;  // re-read the identity on the next use
  return ERROR_SUCCESS;
}

// Runs change(root) on the current tree under the hive's lock and stores
// the result when change answers ERROR_SUCCESS and reports a modification.
template <class F>
LONG Modify(HiveId id, F&& change) {
  StoreFiles f = FilesOf(id);
  LONG err;
  int lockFd = OpenLock(f, err);
  if (lockFd < 0) return err;
  while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
  }
  Key* root = nullptr;
  err = Load(f, root);
  bool modified = false;
  if (err == ERROR_SUCCESS) err = change(*root, modified);
  if (err == ERROR_SUCCESS && modified) err = Store(f, id, *root);
  else if (err != ERROR_SUCCESS) g_caches[f.file].valid = false;  // drop a partly changed tree
  ::flock(lockFd, LOCK_UN);
  ::close(lockFd);
  return err;
}

// ---- Key handles -------------------------------------------------------------------

struct OpenKey {
  HiveId hive;
  std::vector<std::u16string> path;
  REGSAM access;
};

std::unordered_map<std::uintptr_t, OpenKey> g_keys;
std::uintptr_t g_nextKey = 0x1000;

bool Predefined(HKEY k, HiveId& id) {
  if (k == HKEY_CURRENT_USER) id = HiveId::kUser;
  else if (k == HKEY_LOCAL_MACHINE) id = HiveId::kMachine;
  else return false;
  return true;
}

// The hive and path of a key handle plus a subkey path.
LONG Resolve(HKEY key, std::u16string_view sub, OpenKey& out) {
  HiveId id;
  if (Predefined(key, id)) {
    out = OpenKey{id, {}, KEY_ALL_ACCESS};
  } else {
    auto it = g_keys.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == g_keys.end()) return ERROR_INVALID_HANDLE;
    out = it->second;
  }
  std::u16string cur;
  for (char16_t c : sub) {
    if (c == u'\\') {
      if (!cur.empty()) out.path.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.path.push_back(std::move(cur));
  if (out.path.size() > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
  for (const auto& p : out.path)
    if (p.size() > kMaxKeyNameLen) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

Key* Walk(Key* root, const std::vector<std::u16string>& path) {
  Key* k = root;
  for (const auto& p : path) {
    if (!k) return nullptr;
    k = k->Find(p);
  }
  return k;
}

HKEY NewHandle(const OpenKey& k) {
  std::uintptr_t v;
  do {
    v = g_nextKey;
    g_nextKey = g_nextKey >= 0x7FFFFFF0 ? 0x1000 : g_nextKey + 4;
  } while (g_keys.count(v));
  g_keys[v] = k;
  return reinterpret_cast<HKEY>(v);
}

constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;

LONG OpenKeyImpl(HKEY key, std::u16string_view sub, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey k;
  if (LONG e = Resolve(key, sub, k)) return e;
  Key* root;
  if (LONG e = Load(FilesOf(k.hive), root)) return e;
  if (!Walk(root, k.path)) return k.path.empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  if (access & kWriteAccess)
    if (LONG e = CheckWritable(k.hive)) return e;
  k.access = access;
  *result = NewHandle(k);
  return ERROR_SUCCESS;
}

LONG CreateKeyImpl(HKEY key, std::u16string_view sub, REGSAM access, PHKEY result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey k;
  if (LONG e = Resolve(key, sub, k)) return e;
  Key* root;
  if (LONG e = Load(FilesOf(k.hive), root)) return e;
  bool existed = Walk(root, k.path) != nullptr;
  if (!existed) {
    LONG e = Modify(k.hive, [&](Key& r, bool& modified) -> LONG {
      Key* cur = &r;
      for (const auto& p : k.path) {
        if (Key* next = cur->Find(p)) {
          cur = next;
        } else {
          cur = cur->Add(p);
          modified = true;
        }
      }
      return ERROR_SUCCESS;
    });
    if (e) return e;
  } else if (access & kWriteAccess) {
    if (LONG e = CheckWritable(k.hive)) return e;
  }
  k.access = access;
  *result = NewHandle(k);
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

// The key behind a handle in the current tree (re-read when changed).
LONG CurrentKey(HKEY key, OpenKey& k, Key*& node, FILETIME* written = nullptr) {
  if (LONG e = Resolve(key, u"", k)) return e;
  Key* root;
  if (LONG e = Load(FilesOf(k.hive), root, written)) return e;
  node = Walk(root, k.path);
  return node ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Data as a narrow caller sees it: string types in CP1250.
std::vector<BYTE> NarrowData(const Value& v) {
  if (!IsString(v.type)) return v.data;
  std::u16string u;
  for (std::size_t i = 0; i + 1 < v.data.size(); i += 2) u += char16_t(v.data[i] | (v.data[i + 1] << 8));
  std::string a = Utf16ToCp1250(u);
  return std::vector<BYTE>(a.begin(), a.end());
}

LONG PutData(const std::vector<BYTE>& d, DWORD* type, DWORD t, BYTE* data, DWORD* size) {
  if (type) *type = t;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (!size) return ERROR_SUCCESS;
  if (d.size() > 0xFFFFFFFFu) return ERROR_MORE_DATA;
  DWORD need = DWORD(d.size());
  if (data) {
    if (*size < need) {
      *size = need;
      return ERROR_MORE_DATA;
    }
    if (need) std::memcpy(data, d.data(), need);
  }
  *size = need;
  return ERROR_SUCCESS;
}

LONG QueryValueImpl(HKEY key, std::u16string_view name, DWORD* type, BYTE* data, DWORD* size, bool narrow) {
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey k;
  Key* node;
  if (LONG e = CurrentKey(key, k, node)) return e;
  Value* v = node->FindValue(name);
  if (!v) return ERROR_FILE_NOT_FOUND;
  return PutData(narrow ? NarrowData(*v) : v->data, type, v->type, data, size);
}

LONG SetValueImpl(HKEY key, std::u16string_view name, DWORD type, std::vector<BYTE> bytes) {
  if (name.size() > kMaxValueNameLen) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey k;
  if (LONG e = Resolve(key, u"", k)) return e;
  if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return Modify(k.hive, [&](Key& root, bool& modified) -> LONG {
    Key* node = Walk(&root, k.path);
    if (!node) return ERROR_KEY_DELETED;
    if (Value* v = node->FindValue(name)) {
      v->type = type;
      v->data = std::move(bytes);
    } else {
      node->values.push_back(Value{std::u16string(name), type, std::move(bytes)});
    }
    modified = true;
    return ERROR_SUCCESS;
  });
}

LONG DeleteValueImpl(HKEY key, std::u16string_view name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey k;
  if (LONG e = Resolve(key, u"", k)) return e;
  if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return Modify(k.hive, [&](Key& root, bool& modified) -> LONG {
    Key* node = Walk(&root, k.path);
    if (!node) return ERROR_KEY_DELETED;
    std::u16string f = Fold(name);
    for (auto it = node->values.begin(); it != node->values.end(); ++it) {
      if (Fold(it->name) == f) {
        node->values.erase(it);
        modified = true;
        return ERROR_SUCCESS;
      }
    }
    return ERROR_FILE_NOT_FOUND;
  });
}

LONG DeleteKeyImpl(HKEY key, std::u16string_view sub) {
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey k;
  if (LONG e = Resolve(key, sub, k)) return e;
  if (k.path.empty()) return ERROR_ACCESS_DENIED;  // a hive root is not deleted
  return Modify(k.hive, [&](Key& root, bool& modified) -> LONG {
    std::vector<std::u16string> parentPath(k.path.begin(), k.path.end() - 1);
    Key* parent = Walk(&root, parentPath);
    Key* node = parent ? parent->Find(k.path.back()) : nullptr;
    if (!node) return ERROR_FILE_NOT_FOUND;
    if (!node->subkeys.empty()) return ERROR_ACCESS_DENIED;
    parent->subkeys.erase(Fold(k.path.back()));
    modified = true;
    return ERROR_SUCCESS;
  });
}

// Copies a name with the registry's size rules (sizes in characters).
template <class C>
LONG PutName(const std::basic_string<C>& n, C* buf, DWORD* size) {
  if (!buf || !size) return ERROR_INVALID_PARAMETER;
  if (*size < n.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(buf, n.c_str(), (n.size() + 1) * sizeof(C));
  *size = DWORD(n.size());
  return ERROR_SUCCESS;
}

template <class C>
LONG EnumKeyImpl(HKEY key, DWORD index, C* name, DWORD* nameSize, C* cls, DWORD* clsSize, FILETIME* written,
                 std::basic_string<C> (*convert)(std::u16string_view)) {
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey k;
  Key* node;
  FILETIME ft;
  if (LONG e = CurrentKey(key, k, node, &ft)) return e;
  if (index >= node->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  auto it = node->subkeys.begin();
  std::advance(it, index);
  if (LONG e = PutName(convert(it->second->name), name, nameSize)) return e;
  if (cls && clsSize && *clsSize) cls[0] = 0;
  if (clsSize) *clsSize = 0;
  if (written) *written = ft;
  return ERROR_SUCCESS;
}

template <class C>
LONG EnumValueImpl(HKEY key, DWORD index, C* name, DWORD* nameSize, DWORD* type, BYTE* data, DWORD* dataSize,
                   std::basic_string<C> (*convert)(std::u16string_view), bool narrow) {
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey k;
  Key* node;
  if (LONG e = CurrentKey(key, k, node)) return e;
  if (index >= node->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = node->values[index];
  if (LONG e = PutName(convert(v.name), name, nameSize)) return e;
  return PutData(narrow ? NarrowData(v) : v.data, type, v.type, data, dataSize);
}

LONG QueryInfoImpl(HKEY key, DWORD* clsSize, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* maxClassLen,
                   DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen, DWORD* secDesc, FILETIME* written) {
  std::lock_guard<std::mutex> lock(g_mutex);
  OpenKey k;
  Key* node;
  FILETIME ft;
  if (LONG e = CurrentKey(key, k, node, &ft)) return e;
  DWORD maxKey = 0, maxName = 0, maxData = 0;
  for (const auto& [f, s] : node->subkeys) maxKey = std::max<DWORD>(maxKey, DWORD(s->name.size()));
  for (const auto& v : node->values) {
    maxName = std::max<DWORD>(maxName, DWORD(v.name.size()));
    maxData = std::max<DWORD>(maxData, DWORD(v.data.size()));
  }
  if (clsSize) *clsSize = 0;
  if (subKeys) *subKeys = DWORD(node->subkeys.size());
  if (maxSubKeyLen) *maxSubKeyLen = maxKey;
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = DWORD(node->values.size());
  if (maxValueNameLen) *maxValueNameLen = maxName;
  if (maxValueLen) *maxValueLen = maxData;
  if (secDesc) *secDesc = 0;
  if (written) *written = ft;
  return ERROR_SUCCESS;
}

std::u16string W(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }
std::u16string A(const char* s) { return s ? Cp1250ToUtf16(s) : std::u16string(); }
std::u16string Same(std::u16string_view s) { return std::u16string(s); }
std::string ToA(std::u16string_view s) { return Utf16ToCp1250(s); }

// The stored (UTF-16) form of data a narrow caller passes.
std::vector<BYTE> WidenData(DWORD type, const BYTE* data, DWORD size) {
  if (!IsString(type)) return std::vector<BYTE>(data, data + size);
  return Bytes(Cp1250ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
}

bool IsLocalMachine(std::u16string_view name) {
  while (!name.empty() && name[0] == u'\\') name.remove_prefix(1);
  if (name.empty()) return true;
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  return Fold(name) == Fold(Utf8ToUtf16(host)) || Fold(name) == u"LOCALHOST";
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY key, const WCHAR* sub, DWORD, REGSAM access, PHKEY result) {
  return OpenKeyImpl(key, W(sub), access, result);
}
LSTATUS RegOpenKeyExA(HKEY key, const char* sub, DWORD, REGSAM access, PHKEY result) {
  return OpenKeyImpl(key, A(sub), access, result);
}
LSTATUS RegCreateKeyExW(HKEY key, const WCHAR* sub, DWORD, WCHAR*, DWORD, REGSAM access, void*, PHKEY result,
                        DWORD* disposition) {
  if (!sub) return ERROR_INVALID_PARAMETER;
  return CreateKeyImpl(key, W(sub), access, result, disposition);
}
LSTATUS RegCreateKeyExA(HKEY key, const char* sub, DWORD, char*, DWORD, REGSAM access, void*, PHKEY result,
                        DWORD* disposition) {
  if (!sub) return ERROR_INVALID_PARAMETER;
  return CreateKeyImpl(key, A(sub), access, result, disposition);
}

LSTATUS RegCloseKey(HKEY key) {
  HiveId id;
  if (Predefined(key, id)) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_keys.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExW(HKEY key, const WCHAR* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  return QueryValueImpl(key, W(name), type, data, size, false);
}
LSTATUS RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  return QueryValueImpl(key, A(name), type, data, size, true);
}
LSTATUS RegSetValueExW(HKEY key, const WCHAR* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  return SetValueImpl(key, W(name), type, std::vector<BYTE>(data, data + (data ? size : 0)));
}
LSTATUS RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  return SetValueImpl(key, A(name), type, WidenData(type, data, data ? size : 0));
}
LSTATUS RegDeleteValueW(HKEY key, const WCHAR* name) { return DeleteValueImpl(key, W(name)); }
LSTATUS RegDeleteValueA(HKEY key, const char* name) { return DeleteValueImpl(key, A(name)); }
LSTATUS RegDeleteKeyW(HKEY key, const WCHAR* sub) { return sub ? DeleteKeyImpl(key, W(sub)) : ERROR_INVALID_PARAMETER; }
LSTATUS RegDeleteKeyA(HKEY key, const char* sub) { return sub ? DeleteKeyImpl(key, A(sub)) : ERROR_INVALID_PARAMETER; }

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* nameSize, DWORD*, WCHAR* cls, DWORD* clsSize,
                      FILETIME* written) {
  return EnumKeyImpl<WCHAR>(key, index, name, nameSize, cls, clsSize, written, &Same);
}
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* cls, DWORD* clsSize,
                      FILETIME* written) {
  return EnumKeyImpl<char>(key, index, name, nameSize, cls, clsSize, written, &ToA);
}
LSTATUS RegEnumValueW(HKEY key, DWORD index, WCHAR* name, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
  return EnumValueImpl<WCHAR>(key, index, name, nameSize, type, data, dataSize, &Same, false);
}
LSTATUS RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
  return EnumValueImpl<char>(key, index, name, nameSize, type, data, dataSize, &ToA, true);
}

LSTATUS RegQueryInfoKeyW(HKEY key, WCHAR* cls, DWORD* clsSize, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLen,
                         DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                         DWORD* secDesc, FILETIME* written) {
  if (cls && clsSize && *clsSize) cls[0] = 0;
  return QueryInfoImpl(key, clsSize, subKeys, maxSubKeyLen, maxClassLen, values, maxValueNameLen, maxValueLen,
                       secDesc, written);
}
LSTATUS RegQueryInfoKeyA(HKEY key, char* cls, DWORD* clsSize, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLen,
                         DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                         DWORD* secDesc, FILETIME* written) {
  if (cls && clsSize && *clsSize) cls[0] = 0;
  return QueryInfoImpl(key, clsSize, subKeys, maxSubKeyLen, maxClassLen, values, maxValueNameLen, maxValueLen,
                       secDesc, written);
}

LSTATUS RegConnectRegistryW(const WCHAR* machine, HKEY key, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  HiveId id;
  if (!Predefined(key, id)) return ERROR_INVALID_HANDLE;
  if (!IsLocalMachine(W(machine))) return ERROR_BAD_NETPATH;
  *result = key;
  return ERROR_SUCCESS;
}
LSTATUS RegConnectRegistryA(const char* machine, HKEY key, PHKEY result) {
  std::u16string m = A(machine);
  return RegConnectRegistryW(m.c_str(), key, result);
}

}  // namespace w32
