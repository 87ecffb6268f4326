// Named events shared by the processes of one user: the object folder, the
// state file of a name, and the watcher that carries another process's
// changes to this process's waiters.
#include "shared_event.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "w32/codepage.h"
#include "w32/thread.h"
#include "w32/user_objects.h"

namespace w32::detail {
namespace {

// The state file: four 32-bit words.
constexpr std::size_t kMagicOffset = 0;
constexpr std::size_t kManualOffset = 4;
constexpr std::size_t kSignaledOffset = 8;
constexpr std::size_t kSequenceOffset = 12;
constexpr std::size_t kStateSize = 16;
constexpr std::uint32_t kMagic = 0x56454B51;  // "QKEV"
constexpr std::size_t kMaxFileName = NAME_MAX;
constexpr mode_t kPrivateFile = 0600;
constexpr char kFilePrefix[] = "event.";
constexpr char kGuardName[] = ".guard";
// The name an anonymous event's memory carries (as /proc shows it).
constexpr char kAnonymousEventName[] = "w32-event";

std::string ObjectFolder() { return UserObjectFolder(); }

// The file of a name: letters, digits, '_', '-' and '.' stand for
// themselves, every other byte of the UTF-8 name is written as %XX.
std::string FileName(std::u16string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = kFilePrefix;
  for (unsigned char c : Utf16ToUtf8(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The folder's guard, held exclusively while a name is created, opened or
// let go.
class Guard {
 public:
  explicit Guard(const std::string& dir)
      : fd_(::open((dir + "/" + kGuardName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                   kPrivateFile)) {
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~Guard() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

long Futex(std::uint32_t* word, int op, std::uint32_t value) {
  return ::syscall(SYS_futex, word, op, value, nullptr, nullptr, 0);
}

enum class Mode { kCreate, kOpen };

std::shared_ptr<SharedEventObject> Attach(std::u16string_view name, Mode mode, bool manual,
                                          bool initial, bool& existed) {
  existed = false;
  const std::string dir = ObjectFolder();
  if (dir.empty()) return nullptr;
  const std::string file = FileName(name);
  if (file.size() > kMaxFileName) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  const std::string path = dir + "/" + file;
  Guard guard(dir);
  if (!guard.Held()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (mode == Mode::kCreate ? O_CREAT : 0);
  const int fd = ::open(path.c_str(), flags, kPrivateFile);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Nobody else holds the name when the exclusive lock is free: the file
  // is a leftover (or new) and its state starts afresh.
  const bool fresh = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fresh && mode == Mode::kOpen) {
    ::unlink(path.c_str());
    ::close(fd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && fresh) ok = ::ftruncate(fd, 0) == 0 && ::ftruncate(fd, kStateSize) == 0;
  if (ok && !fresh) ok = st.st_size >= static_cast<off_t>(kStateSize);
  void* map = ok ? ::mmap(nullptr, kStateSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (map == MAP_FAILED) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto* words = static_cast<std::uint32_t*>(map);
  if (fresh) {
    words[kManualOffset / 4] = manual ? 1 : 0;
    words[kSignaledOffset / 4] = initial ? 1 : 0;
    words[kSequenceOffset / 4] = 0;
    std::atomic_ref<std::uint32_t>(words[kMagicOffset / 4]).store(kMagic);
  } else if (std::atomic_ref<std::uint32_t>(words[kMagicOffset / 4]).load() != kMagic) {
    ::munmap(map, kStateSize);
    ::close(fd);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The shared lock marks this process as a holder (a conversion from the
  // exclusive lock is not atomic, but the guard keeps others out meanwhile).
  ::flock(fd, LOCK_SH);
  existed = !fresh;
  SetLastError(ERROR_SUCCESS);
  return std::make_shared<SharedEventObject>(fd, map, path);
}

}  // namespace

SharedEventObject::SharedEventObject(int fd, void* map, std::string path)
    : fd_(fd), map_(map), path_(std::move(path)) {
  // The sequence is read before the watcher starts: a set by another process
  // between now and the watcher's first wait still wakes this process.
  const std::uint32_t seen = Word(kSequenceOffset).load();
  watcher_ = std::thread([this, seen] { Watch(seen); });
}

SharedEventObject::~SharedEventObject() {
  stop_.store(true);
  Word(kSequenceOffset).fetch_add(1);
  Futex(static_cast<std::uint32_t*>(map_) + kSequenceOffset / 4, FUTEX_WAKE, INT_MAX);
  watcher_.join();
  ::munmap(map_, kStateSize);
  if (path_.empty()) {
    ::close(fd_);
    return;
  }
  // The last holder takes the file away.
  const std::string dir = path_.substr(0, path_.rfind('/'));
  Guard guard(dir);
  if (guard.Held() && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) ::unlink(path_.c_str());
  ::close(fd_);
}

std::atomic_ref<std::uint32_t> SharedEventObject::Word(std::size_t offset) const {
  return std::atomic_ref<std::uint32_t>(static_cast<std::uint32_t*>(map_)[offset / 4]);
}

bool SharedEventObject::IsSignaledLocked(DWORD) const { return Word(kSignaledOffset).load() != 0; }

bool SharedEventObject::AcquireLocked(DWORD) {
  if (Word(kManualOffset).load() == 0) Word(kSignaledOffset).store(0);
  return false;
}

bool SharedEventObject::TryAcquireLocked(DWORD, bool& abandoned) {
  abandoned = false;
  if (Word(kManualOffset).load() != 0) return Word(kSignaledOffset).load() != 0;
  std::uint32_t expected = 1;
  return Word(kSignaledOffset).compare_exchange_strong(expected, 0);
}

void SharedEventObject::Set(bool on) {
  ChangeState([&] {
    Word(kSignaledOffset).store(on ? 1 : 0);
    Word(kSequenceOffset).fetch_add(1);
  });
  Futex(static_cast<std::uint32_t*>(map_) + kSequenceOffset / 4, FUTEX_WAKE, INT_MAX);
}

void SharedEventObject::Watch(std::uint32_t seen) {
  NameHelperThread("events");
  auto* sequence = static_cast<std::uint32_t*>(map_) + kSequenceOffset / 4;
  while (!stop_.load()) {
    Futex(sequence, FUTEX_WAIT, seen);
    const std::uint32_t now = Word(kSequenceOffset).load();
    if (now == seen || stop_.load()) continue;
    seen = now;
    std::lock_guard<std::mutex> lock(WaitLock());
    WakeWaitersLocked();
  }
}

std::shared_ptr<SharedEventObject> SharedEventObject::Create(std::u16string_view name, bool manual,
                                                             bool initial, bool& existed) {
  return Attach(name, Mode::kCreate, manual, initial, existed);
}

std::shared_ptr<SharedEventObject> SharedEventObject::CreateAnonymous(bool manual, bool initial) {
  const int fd = ::memfd_create(kAnonymousEventName, MFD_CLOEXEC);
  void* map = fd >= 0 && ::ftruncate(fd, kStateSize) == 0
                  ? ::mmap(nullptr, kStateSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                  : MAP_FAILED;
  if (map == MAP_FAILED) {
    if (fd >= 0) ::close(fd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* words = static_cast<std::uint32_t*>(map);
  words[kManualOffset / 4] = manual ? 1 : 0;
  words[kSignaledOffset / 4] = initial ? 1 : 0;
  words[kSequenceOffset / 4] = 0;
  std::atomic_ref<std::uint32_t>(words[kMagicOffset / 4]).store(kMagic);
  return std::make_shared<SharedEventObject>(fd, map, std::string());
}

std::shared_ptr<SharedEventObject> SharedEventObject::Adopt(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kStateSize)) return nullptr;
  void* map = ::mmap(nullptr, kStateSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return nullptr;
  if (std::atomic_ref<std::uint32_t>(static_cast<std::uint32_t*>(map)[kMagicOffset / 4]).load() != kMagic) {
    ::munmap(map, kStateSize);
    return nullptr;
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return std::make_shared<SharedEventObject>(fd, map, std::string());
}

std::shared_ptr<SharedEventObject> SharedEventObject::Open(std::u16string_view name) {
  bool existed = false;
  return Attach(name, Mode::kOpen, false, false, existed);
}

}  // namespace w32::detail

namespace w32 {

std::string UserObjectFolder() {
  constexpr mode_t kOthersAccess = 077;
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  const std::string dir = run && *run ? std::string(run) + "/quorvik-objects"
                                      : "/tmp/quorvik-objects-" + std::to_string(::getuid());
  constexpr mode_t kPrivateFolder = 0700;
  ::mkdir(dir.c_str(), kPrivateFolder);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & kOthersAccess) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return {};
  }
  return dir;
}

}  // namespace w32
