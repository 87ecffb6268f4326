// The registry's file store: parsing, writing and the key handles.
#include "w32/registry.h"

#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "file_internal.h"
#include "registry_text.h"
#include "w32/codepage.h"
#include "w32/path.h"

namespace w32 {

namespace {

using regtext::Bytes;
using regtext::Fold;
using regtext::Key;
using regtext::kMaxKeyDepth;
using regtext::kMaxKeyNameLen;
using regtext::kMaxValueNameLen;
using regtext::Value;

constexpr std::size_t kMaxStoreBytes = 64u << 20;  // a larger store file is refused
constexpr int kMaxRereads = 3;  // a damaged store file replaced while it was being set aside

// ---- Hives ---------------------------------------------------------------------

// The user's and the machine's stores, and the hives that applications
// load from files of their own (RegLoadAppKey).
enum class HiveId { kUser, kMachine, kApp };

struct StoreFiles {
  std::string dir, file, lock;
  const char* name;
  bool machine = false;
  // A file that does not read whole is moved aside and the hive starts
  // empty (the user's own settings), rather than refused (ERROR_BADDB).
  bool setAside = false;
};

// appFile: the absolute hive file of an application's hive (kApp).
StoreFiles FilesOf(HiveId id, const std::string& appFile = {}) {
  StoreFiles f;
  if (id == HiveId::kApp) {
    const std::size_t slash = appFile.find_last_of('/');
    f.dir = slash == 0 || slash == std::string::npos ? "/" : appFile.substr(0, slash);
    f.file = appFile;
    f.lock = appFile + ".lock";
    f.name = "of an application";
    return f;
  }
  std::string base;
  if (id == HiveId::kUser) {
    base = UserSettingsFolder();
    f.name = "HKEY_CURRENT_USER";
    f.setAside = true;
  } else {
    const char* home = std::getenv("QK_MACHINE_HOME");
    base = home && *home ? home : "/var/lib/quorvik";
    f.name = "HKEY_LOCAL_MACHINE";
    f.machine = true;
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

std::mutex g_cacheMutex;  // guards everything below
std::map<std::string, Cache> g_caches;  // by store file

bool SameIdentity(const Cache& c, const struct stat* st) {
  if (!st) return c.missing;
  return !c.missing && c.dev == st->st_dev && c.ino == st->st_ino && c.mtime.tv_sec == st->st_mtim.tv_sec &&
         c.mtime.tv_nsec == st->st_mtim.tv_nsec && c.size == st->st_size;
}

// ---- Secrets of the machine store ---------------------------------------------

constexpr const char* kMachineGroupSetting = "QK_MACHINE_GROUP";
constexpr const char* kDefaultMachineGroup = "quorvik";
constexpr const char* kMachineKeyFile = "machine.key";
constexpr unsigned kOwnerOnlyMode = 0600;

// The group's id, when the group exists.
std::optional<gid_t> MachineGroupId() {
  const std::string name = MachineStoreGroup();
  if (name.empty()) return std::nullopt;
  std::vector<char> buffer(16384);
  struct group entry {};
  struct group* found = nullptr;
  if (::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return std::nullopt;
  return found->gr_gid;
}

// Gives a file of the machine store the store's group and the mode that
// goes with it: the owner's and the group's where the group was given,
// the owner's alone where it was not (no such group, or the writer is no
// member of it). False when the mode could not be set.
bool CloseToTheStore(int fd) {
  return ::fchmod(fd, GiveMachineStoreGroup(fd) ? kMachineStoreMode : kOwnerOnlyMode) == 0;
}

// Whether a file of the machine store is more open than the store allows
// anyone: any bit beyond rw-r----- (a group's read bit is the store's
// group's, which a process with other settings cannot judge).
bool MoreOpenThanTheStore(const struct stat& st) { return (st.st_mode & 07777 & ~kMachineStoreMode) != 0; }

// Closes a file of the machine store that this process owns; true when it
// is (now) no more open than the store.
bool Tighten(const std::string& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  bool closed = ::fstat(fd, &st) == 0 && !MoreOpenThanTheStore(st);
  if (!closed && st.st_uid == ::geteuid()) closed = CloseToTheStore(fd);
  ::close(fd);
  return closed;
}

int OpenLock(const StoreFiles& f, LONG& err);

// The name a damaged store file is kept under: beside it, with the time it
// was set aside (and a number when that name is taken).
std::string AsideName(const std::string& file, int attempt) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return file + ".damaged-" + stamp + (attempt > 0 ? "-" + std::to_string(attempt) : std::string());
}

enum class TAside { kSetAside, kReplaced, kFailed };

// Moves a store file that does not read whole aside, under the hive's lock
// (taken here unless the caller holds it), when it is still the file that
// was read (identity read); says so on standard error. kReplaced: another
// writer replaced the file meanwhile (read it again); kFailed: it stays
// where it is (the folder refuses).
TAside SetAside(const StoreFiles& f, const struct stat& read, bool locked) {
  LONG err = ERROR_SUCCESS;
  const int lockFd = locked ? -1 : OpenLock(f, err);
  if (!locked && lockFd < 0) return TAside::kFailed;
  if (lockFd >= 0)
    while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
  TAside result = TAside::kFailed;
  struct stat now {};
  if (::stat(f.file.c_str(), &now) != 0 || now.st_dev != read.st_dev || now.st_ino != read.st_ino ||
      now.st_size != read.st_size || now.st_mtim.tv_sec != read.st_mtim.tv_sec ||
      now.st_mtim.tv_nsec != read.st_mtim.tv_nsec) {
    result = TAside::kReplaced;
  } else {
    // A link under a name nobody has, then the store's name let go: an
    // earlier file set aside is never replaced.
    for (int attempt = 0; attempt < 100 && result == TAside::kFailed; ++attempt) {
      const std::string aside = AsideName(f.file, attempt);
      if (::link(f.file.c_str(), aside.c_str()) != 0) {
        if (errno == EEXIST) continue;
        break;
      }
      if (::unlink(f.file.c_str()) != 0) {
        ::unlink(aside.c_str());
        break;
      }
      std::fprintf(stderr,
                   "registry: the settings file %s does not read whole; it is kept as %s, and the settings start "
                   "from their defaults\n",
                   f.file.c_str(), aside.c_str());
      result = TAside::kSetAside;
    }
  }
  if (lockFd >= 0) {
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
  }
  return result;
}

// The current tree of a hive, read anew when the file changed. locked:
// the caller holds the hive's lock.
LONG Load(const StoreFiles& f, Key*& root, FILETIME* written = nullptr, bool locked = false) {
  Cache& c = g_caches[f.file];
  struct stat st;
  bool exists = ::stat(f.file.c_str(), &st) == 0;
  if (!exists && errno != ENOENT && errno != ENOTDIR) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
  // A machine store left more open (by an older version) is closed by the
  // first process of its owner that reads it.
  if (exists && f.machine && st.st_uid == ::geteuid() && MoreOpenThanTheStore(st)) Tighten(f.file);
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
      if (done != text.size() || !regtext::Whole(text) || !regtext::Parse(text, fresh)) {
        c.valid = false;
        if (!f.setAside) return ERROR_BADDB;
        switch (SetAside(f, got, locked)) {
          case TAside::kFailed: return ERROR_BADDB;
          case TAside::kReplaced: {
            // Read what replaced it; a writer that keeps replacing it with
            // damaged files gets the error after a few rounds.
            static thread_local int rereads = 0;
            if (rereads >= kMaxRereads) return ERROR_BADDB;
            ++rereads;
            const LONG again = Load(f, root, written, locked);
            --rereads;
            return again;
          }
          case TAside::kSetAside: break;
        }
        // The hive starts empty, as a hive without a file does.
        fresh = Key{};
        exists = false;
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

LONG CheckWritable(const StoreFiles& f) {
  LONG err;
  int fd = OpenLock(f, err);
  if (fd >= 0) ::close(fd);
  return err;
}

// Takes the identity of the file just written as the cache's: the cache's
// tree is what the file now holds, so the next use reads it again only
// when another writer replaced the file since.
void KeepWritten(Cache& c, const struct stat& written) {
  c.valid = true;
  c.missing = false;
  c.dev = written.st_dev;
  c.ino = written.st_ino;
  c.mtime = written.st_mtim;
  c.size = written.st_size;
  c.written = UnixNsToFileTime(qk::LONGLONG(written.st_mtim.tv_sec) * 1000000000LL + written.st_mtim.tv_nsec);
}

// ---- Syncing the written stores -----------------------------------------------

// How long a store file written by this process may wait for its sync.
constexpr std::chrono::milliseconds kSyncDelay{500};

// The store files renamed into place whose data and folder entry have not
// been synced to the disk yet, and the thread that syncs them kSyncDelay
// after the first of them was written (a whole change set at once) and at
// exit. Never destroyed: the thread and the exit's sync may outlive the
// static objects.
struct Unsynced {
  std::mutex mutex;  // guards everything below
  std::condition_variable wake;  // a file to sync, or a sync ended
  std::set<std::string> files;
  bool syncing = false;  // the thread syncs files it took out of the set
  std::chrono::steady_clock::time_point due;
  pid_t syncer = 0;  // the process whose thread syncs (a forked child starts its own)
};

Unsynced& TheUnsynced() {
  static Unsynced* u = new Unsynced;
  return *u;
}

void SyncPath(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;  // replaced or removed since: its writer syncs it
  ::fsync(fd);
  ::close(fd);
}

// Syncs the files taken out of the set, then their folders (the renames).
void SyncFiles(const std::set<std::string>& files) {
  std::set<std::string> dirs;
  for (const std::string& file : files) {
    SyncPath(file);
    dirs.insert(file.substr(0, file.find_last_of('/')));
  }
  for (const std::string& dir : dirs) SyncPath(dir);
}

void SyncAllNow() {
  Unsynced& u = TheUnsynced();
  std::set<std::string> files;
  {
    // The files the thread is syncing are done before the process ends.
    std::unique_lock<std::mutex> lock(u.mutex);
    u.wake.wait(lock, [&u] { return !u.syncing; });
    files.swap(u.files);
  }
  SyncFiles(files);
}

// A child forked while another thread held the mutex would never get it;
// nor has it the parent's thread, whose sync under way is not its own.
void LockForFork() { TheUnsynced().mutex.lock(); }
void UnlockInParent() { TheUnsynced().mutex.unlock(); }
void UnlockInChild() {
  TheUnsynced().syncing = false;
  TheUnsynced().mutex.unlock();
}

void SyncLoop(Unsynced* u) {
  std::unique_lock<std::mutex> lock(u->mutex);
  for (;;) {
    u->wake.wait(lock, [u] { return !u->files.empty(); });
    u->wake.wait_until(lock, u->due);
    if (std::chrono::steady_clock::now() < u->due || u->files.empty()) continue;
    std::set<std::string> files;
    files.swap(u->files);
    u->syncing = true;
    lock.unlock();
    SyncFiles(files);
    lock.lock();
    u->syncing = false;
    u->wake.notify_all();
  }
}

// A store file was renamed into place: it is synced within kSyncDelay.
void SyncSoon(const std::string& file) {
  Unsynced& u = TheUnsynced();
  std::lock_guard<std::mutex> lock(u.mutex);
  if (u.files.empty()) u.due = std::chrono::steady_clock::now() + kSyncDelay;
  u.files.insert(file);
  if (u.syncer != ::getpid()) {
    if (u.syncer == 0) {
      std::atexit(SyncAllNow);
      ::pthread_atfork(LockForFork, UnlockInParent, UnlockInChild);
    }
    u.syncer = ::getpid();
    std::thread(SyncLoop, &u).detach();
  }
  u.wake.notify_all();
}

// Writes a whole hive aside and renames it over the store. root is the
// cache's tree of the store (Load's), which stays valid for the file
// written.
LONG Store(const StoreFiles& f, HiveId id, const Key& root) {
  std::string text = regtext::Serialize(root, f.name);
  std::string tmp = f.file + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return ErrnoToRegError(errno);
  if (id == HiveId::kMachine) {
    CloseToTheStore(fd);
  } else {
    ::fchmod(fd, id == HiveId::kApp ? kAppHiveMode : kOwnerOnlyMode);
  }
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
  struct stat written {};
  const bool known = ok && ::fstat(fd, &written) == 0;
  if (::close(fd) != 0) ok = false;
  Cache& c = g_caches[f.file];
  if (!ok || ::rename(tmp.c_str(), f.file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    c.valid = false;
    return ERROR_CANTWRITE;
  }
  SyncSoon(f.file);
  // The rename keeps the file's inode, size and modification time.
  if (known && &c.root == &root) KeepWritten(c, written);
  else c.valid = false;  // read the file again on the next use
  return ERROR_SUCCESS;
}

// Runs change(root) on the current tree under the hive's lock and stores
// the result when change answers ERROR_SUCCESS and reports a modification.
template <class F>
LONG Modify(const StoreFiles& f, HiveId id, F&& change) {
  LONG err;
  int lockFd = OpenLock(f, err);
  if (lockFd < 0) return err;
  while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
  }
  Key* root = nullptr;
  err = Load(f, root, nullptr, true);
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
  // A key of HKEY_CLASSES_ROOT: path lies under Software\Classes of the
  // user's hive, read through to the machine's where the user has no key.
  bool classes = false;
  // The hive file of an application's hive.
  std::string appFile{};
};

StoreFiles FilesOf(const OpenKey& k) { return FilesOf(k.hive, k.appFile); }

std::unordered_map<std::uintptr_t, OpenKey> g_keys;
std::uintptr_t g_nextKey = 0x1000;

// The keys HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE stand for where
// RegOverridePredefKey mapped them (by HiveId: user, machine).
std::optional<OpenKey> g_overrides[2];

std::optional<OpenKey>& OverrideOf(HiveId id) { return g_overrides[id == HiveId::kUser ? 0 : 1]; }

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
    out = OverrideOf(id) ? *OverrideOf(id) : OpenKey{id, {}, KEY_ALL_ACCESS};
  } else if (key == HKEY_CLASSES_ROOT) {
    out = OpenKey{HiveId::kUser, {u"Software", u"Classes"}, KEY_ALL_ACCESS, true};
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

// The key a handle and path name in the current trees: for a key of
// HKEY_CLASSES_ROOT the user's, else the machine's. `written` receives the
// time of the hive it came from.
LONG FindKey(const OpenKey& k, Key*& node, FILETIME* written = nullptr) {
  Key* root;
  if (LONG e = Load(FilesOf(k), root, written)) return e;
  node = Walk(root, k.path);
  if (node || !k.classes) return ERROR_SUCCESS;
  Key* machine;
  if (LONG e = Load(FilesOf(HiveId::kMachine), machine, written)) return e;
  node = Walk(machine, k.path);
  return ERROR_SUCCESS;
}

// The subkeys of a key by folded name: for a key of HKEY_CLASSES_ROOT the
// user's and the machine's together (the user's name where both have one).
std::map<std::u16string, const Key*> SubkeysOf(const OpenKey& k, const Key* node) {
  std::map<std::u16string, const Key*> out;
  if (k.classes) {
    Key* machine;
    if (Load(FilesOf(HiveId::kMachine), machine) == ERROR_SUCCESS)
      if (const Key* m = Walk(machine, k.path))
        for (const auto& [f, sub] : m->subkeys) out[f] = sub.get();
    Key* user;
    if (Load(FilesOf(HiveId::kUser), user) == ERROR_SUCCESS)
      if (const Key* u = Walk(user, k.path))
        for (const auto& [f, sub] : u->subkeys) out[f] = sub.get();
    return out;
  }
  for (const auto& [f, sub] : node->subkeys) out[f] = sub.get();
  return out;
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
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  OpenKey k;
  if (LONG e = Resolve(key, sub, k)) return e;
  Key* found;
  if (LONG e = FindKey(k, found)) return e;
  if (!found && !(k.classes && k.path.size() == 2))
    return k.path.empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  if (access & kWriteAccess)
    if (LONG e = CheckWritable(FilesOf(k))) return e;
  k.access = access;
  *result = NewHandle(k);
  return ERROR_SUCCESS;
}

LONG CreateKeyImpl(HKEY key, std::u16string_view sub, REGSAM access, PHKEY result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  OpenKey k;
  if (LONG e = Resolve(key, sub, k)) return e;
  Key* root;
  if (LONG e = Load(FilesOf(k), root)) return e;
  bool existed = Walk(root, k.path) != nullptr;
  if (!existed && k.classes) {
    // A class the machine has and the user has not: that key is opened,
    // not shadowed by an empty one of the user's.
    Key* machine;
    if (Load(FilesOf(HiveId::kMachine), machine) == ERROR_SUCCESS && Walk(machine, k.path)) {
      k.hive = HiveId::kMachine;
      k.classes = false;
      root = machine;
      existed = true;
    }
  }
  if (!existed) {
    LONG e = Modify(FilesOf(k), k.hive, [&](Key& r, bool& modified) -> LONG {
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
    if (LONG e = CheckWritable(FilesOf(k))) return e;
  }
  k.access = access;
  *result = NewHandle(k);
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

// The key behind a handle in the current tree (re-read when changed).
LONG CurrentKey(HKEY key, OpenKey& k, Key*& node, FILETIME* written = nullptr) {
  if (LONG e = Resolve(key, u"", k)) return e;
  if (LONG e = FindKey(k, node, written)) return e;
  if (!node && k.classes && k.path.size() == 2) {  // the root of classes, still empty
    static Key empty;
    node = &empty;
  }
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
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  OpenKey k;
  Key* node;
  if (LONG e = CurrentKey(key, k, node)) return e;
  Value* v = node->FindValue(name);
  if (!v) return ERROR_FILE_NOT_FOUND;
  return PutData(narrow ? NarrowData(*v) : v->data, type, v->type, data, size);
}

LONG SetValueImpl(HKEY key, std::u16string_view name, DWORD type, std::vector<BYTE> bytes) {
  if (name.size() > kMaxValueNameLen) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  OpenKey k;
  if (LONG e = Resolve(key, u"", k)) return e;
  if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return Modify(FilesOf(k), k.hive, [&](Key& root, bool& modified) -> LONG {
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
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  OpenKey k;
  if (LONG e = Resolve(key, u"", k)) return e;
  if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  return Modify(FilesOf(k), k.hive, [&](Key& root, bool& modified) -> LONG {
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
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  OpenKey k;
  if (LONG e = Resolve(key, sub, k)) return e;
  if (k.path.empty()) return ERROR_ACCESS_DENIED;  // a hive root is not deleted
  return Modify(FilesOf(k), k.hive, [&](Key& root, bool& modified) -> LONG {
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
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  OpenKey k;
  Key* node;
  FILETIME ft;
  if (LONG e = CurrentKey(key, k, node, &ft)) return e;
  const auto subkeys = SubkeysOf(k, node);
  if (index >= subkeys.size()) return ERROR_NO_MORE_ITEMS;
  auto it = subkeys.begin();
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
  std::lock_guard<std::mutex> lock(g_cacheMutex);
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
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  OpenKey k;
  Key* node;
  FILETIME ft;
  if (LONG e = CurrentKey(key, k, node, &ft)) return e;
  DWORD maxKey = 0, maxName = 0, maxData = 0;
  const auto subkeyMap = SubkeysOf(k, node);
  for (const auto& [f, s] : subkeyMap) maxKey = std::max<DWORD>(maxKey, DWORD(s->name.size()));
  for (const auto& v : node->values) {
    maxName = std::max<DWORD>(maxName, DWORD(v.name.size()));
    maxData = std::max<DWORD>(maxData, DWORD(v.data.size()));
  }
  if (clsSize) *clsSize = 0;
  if (subKeys) *subKeys = DWORD(subkeyMap.size());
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

// Opens the root of an application's hive (a native path); its file is
// read as the stores' are, and a missing one is an empty hive.
LONG LoadAppKeyImpl(const std::string& path, PHKEY result, REGSAM access) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  OpenKey k{HiveId::kApp, {}, access, false, absolute.lexically_normal().string()};
  Key* root;
  if (LONG e = Load(FilesOf(k), root)) return e;
  if (access & kWriteAccess)
    if (LONG e = CheckWritable(FilesOf(k))) return e;
  *result = NewHandle(k);
  return ERROR_SUCCESS;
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
  if (Predefined(key, id) || key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(g_cacheMutex);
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

LSTATUS RegLoadAppKeyW(const WCHAR* file, PHKEY result, REGSAM access, DWORD, DWORD) {
  if (!file) return ERROR_INVALID_PARAMETER;
  return LoadAppKeyImpl(MapPathW(W(file)), result, access);
}
LSTATUS RegLoadAppKeyA(const char* file, PHKEY result, REGSAM access, DWORD, DWORD) {
  if (!file) return ERROR_INVALID_PARAMETER;
  return LoadAppKeyImpl(MapPathA(file), result, access);
}

LSTATUS RegOverridePredefKey(HKEY key, HKEY newKey) {
  HiveId id;
  if (!Predefined(key, id)) return ERROR_INVALID_HANDLE;
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  if (newKey == nullptr) {
    OverrideOf(id).reset();
    return ERROR_SUCCESS;
  }
  auto it = g_keys.find(reinterpret_cast<std::uintptr_t>(newKey));
  if (it == g_keys.end()) return ERROR_INVALID_HANDLE;
  OverrideOf(id) = it->second;
  return ERROR_SUCCESS;
}

bool GiveMachineStoreGroup(int fd) {
  const std::optional<gid_t> gid = MachineGroupId();
  return gid && ::fchown(fd, static_cast<uid_t>(-1), *gid) == 0;
}

std::string MachineStoreGroup() {
  const char* v = std::getenv(kMachineGroupSetting);
  return v != nullptr ? std::string(v) : std::string(kDefaultMachineGroup);
}

bool TightenMachineStore() {
  const StoreFiles f = FilesOf(HiveId::kMachine);
  const bool hive = Tighten(f.file);
  const bool key = Tighten(f.dir + "/" + kMachineKeyFile);
  return hive && key;
}

bool CloseMachineStoreKey() {
  const StoreFiles f = FilesOf(HiveId::kMachine);
  const std::string file = f.dir + "/" + kMachineKeyFile;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  bool closed = ::fstat(fd, &st) == 0 && (st.st_mode & 0077) == 0;
  if (!closed && st.st_uid == ::geteuid()) closed = ::fchmod(fd, kMachineKeyMode) == 0;
  ::close(fd);
  return closed;
}

bool MachineStoreKey(std::string& key) {
  key.clear();
  const StoreFiles f = FilesOf(HiveId::kMachine);
  const std::string file = f.dir + "/" + kMachineKeyFile;
  auto read = [&]() {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char buffer[kMachineKeyBytes + 1];
    ssize_t n;
    do n = ::read(fd, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n != ssize_t(kMachineKeyBytes)) return false;  // a damaged key is no key
    key.assign(buffer, kMachineKeyBytes);
    return true;
  };
  if (read()) return true;
  if (errno != ENOENT) return false;
  // Made aside and linked into place, so that two processes making it at
  // once both end with the one that was linked first.
  if (!MakeDirs(f.dir)) return false;
  std::string tmp = file + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  ::fchmod(fd, kMachineKeyMode);
  char bytes[kMachineKeyBytes];
  bool ok = false;
  if (int r = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC); r >= 0) {
    ok = ::read(r, bytes, sizeof bytes) == ssize_t(sizeof bytes);
    ::close(r);
  }
  ok = ok && ::write(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes) && ::fsync(fd) == 0;
  std::memset(bytes, 0, sizeof bytes);
  ::close(fd);
  if (ok && ::link(tmp.c_str(), file.c_str()) != 0 && errno != EEXIST) ok = false;
  ::unlink(tmp.c_str());
  return ok && read();
}

std::string UserSettingsFolder() {
  if (const char* home = std::getenv("QK_HOME"); home && *home) return home;
  const char* h = std::getenv("HOME");
  return std::string(h && *h ? h : "/tmp") + "/.config/quorvik";
}

}  // namespace w32
