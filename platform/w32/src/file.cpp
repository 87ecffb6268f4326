// File handles, attributes, searches and folder operations.
#include "w32/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <tuple>
#include <vector>

#include "device_internal.h"
#include "file_internal.h"
#include "w32/codepage.h"
#include "w32/path.h"
#include "fail.h"

namespace w32 {

DWORD LastErrnoAsWin32() {
  int e = errno;
  switch (e) {
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY: case ETXTBSY: return ERROR_SHARING_VIOLATION;
    default: return ErrnoToWin32(e);
  }
}

namespace {

// ---- Share modes as open-file-description locks on bytes far past any data.
// A handle holding access X takes a shared lock on kAcc+X; a handle denying
// X takes one on kDeny+X. An open conflicts when a byte it needs free is
// held by another open file (of this or another process).
constexpr off_t kLockBase = off_t(0x7FFFFFFF00000000LL);
enum : int { kRead = 0, kWrite = 1, kDelete = 2 };
constexpr off_t kAcc = kLockBase, kDeny = kLockBase + 3;

bool LockHeldByOthers(int fd, off_t byte) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;  // no locks on this file system
  return fl.l_type != F_UNLCK;
}

void TakeShared(int fd, off_t byte) {
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  (void)::fcntl(fd, F_OFD_SETLK, &fl);
}

struct AccessBits {
  bool read, write, del;
};

AccessBits BitsOf(DWORD access) {
  bool all = access & GENERIC_ALL;
  return {all || (access & (GENERIC_READ | FILE_READ_DATA | GENERIC_EXECUTE)) != 0,
          all || (access & (GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0,
          all || (access & DELETE) != 0};
}

// True when an open with `want` access and `share` mode conflicts with the
// opens already holding locks on the file behind fd.
bool ShareConflict(int fd, AccessBits want, DWORD share) {
  if ((want.read && LockHeldByOthers(fd, kDeny + kRead)) || (want.write && LockHeldByOthers(fd, kDeny + kWrite)) ||
      (want.del && LockHeldByOthers(fd, kDeny + kDelete)))
    return true;
  if ((!(share & FILE_SHARE_READ) && LockHeldByOthers(fd, kAcc + kRead)) ||
      (!(share & FILE_SHARE_WRITE) && LockHeldByOthers(fd, kAcc + kWrite)) ||
      (!(share & FILE_SHARE_DELETE) && LockHeldByOthers(fd, kAcc + kDelete)))
    return true;
  return false;
}

void TakeShareLocks(int fd, AccessBits want, DWORD share) {
  if (want.read) TakeShared(fd, kAcc + kRead);
  if (want.write) TakeShared(fd, kAcc + kWrite);
  if (want.del) TakeShared(fd, kAcc + kDelete);
  if (!(share & FILE_SHARE_READ)) TakeShared(fd, kDeny + kRead);
  if (!(share & FILE_SHARE_WRITE)) TakeShared(fd, kDeny + kWrite);
  if (!(share & FILE_SHARE_DELETE)) TakeShared(fd, kDeny + kDelete);
}

// True when some open handle refuses to share deletion (renaming or
// deleting the file must then fail).
bool DeleteDenied(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  bool denied = LockHeldByOthers(fd, kDeny + kDelete);
  ::close(fd);
  return denied;
}

// ---- Attributes kept in memory (archive, system, hidden, temporary).
std::mutex g_attrMutex;
// Keyed by device, inode and birth time (where the file system keeps one),
// so that a new file that reuses an inode does not inherit the bits.
using FileKey = std::tuple<dev_t, ino_t, std::int64_t>;
std::map<FileKey, DWORD> g_attrs;

std::int64_t BirthNs(int dirfd, const char* path) {
  struct statx sx;
  if (::statx(dirfd, path, AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
    return std::int64_t(sx.stx_btime.tv_sec) * 1000000000LL + sx.stx_btime.tv_nsec;
  return 0;
}

FileKey KeyOf(const struct stat& st, int dirfd, const char* path) {
  return FileKey{st.st_dev, st.st_ino, BirthNs(dirfd, path)};
}
constexpr DWORD kMemoryAttrs =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;

bool IsReadOnly(const struct stat& st) { return (st.st_mode & 0222) == 0 && !S_ISDIR(st.st_mode); }

DWORD AttributesOf(const struct stat& st, std::string_view name, const FileKey& key) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (IsReadOnly(st)) a |= FILE_ATTRIBUTE_READONLY;
  std::size_t slash = name.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (base.size() > 1 && base[0] == '.' && base != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  {
    std::lock_guard<std::mutex> lock(g_attrMutex);
    auto it = g_attrs.find(key);
    if (it != g_attrs.end()) a |= it->second;
    else if (S_ISREG(st.st_mode)) a |= FILE_ATTRIBUTE_ARCHIVE;
  }
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

FILETIME ToFileTime(const timespec& ts) {
  return UnixNsToFileTime(qk::LONGLONG(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}

FILETIME CreationTime(int dirfd, const char* path, const struct stat& st) {
  struct statx sx;
  if (::statx(dirfd, path, AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    timespec ts{sx.stx_btime.tv_sec, long(sx.stx_btime.tv_nsec)};
    return ToFileTime(ts);
  }
  return ToFileTime(st.st_mtim.tv_sec < st.st_ctim.tv_sec ? st.st_mtim : st.st_ctim);
}

std::string Narrow(const char* s) { return Cp1250ToUtf8(s ? s : ""); }
std::string Wide(const WCHAR* s) { return Utf16ToUtf8(s ? std::u16string_view(s) : std::u16string_view()); }

// ERROR_PATH_NOT_FOUND when the folder of a missing name is missing too.
DWORD NotFoundError(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat st;
  if (::stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

// Who may read the files an open makes: everyone the process's umask
// lets, or the private modes of CreatePrivateFileA.
enum class TCreateMode { kUsual, kOwner, kOwnerAndStoreGroup };
constexpr mode_t kOwnerMode = 0600;
constexpr mode_t kOwnerAndGroupMode = 0640;

// Closes a private file of this process's user to its mode.
void MakePrivate(int fd, TCreateMode readers) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
  mode_t want = kOwnerMode;
  if (readers == TCreateMode::kOwnerAndStoreGroup && GiveMachineStoreGroup(fd)) want = kOwnerAndGroupMode;
  if ((st.st_mode & 07777) != want) ::fchmod(fd, want);
}

HANDLE OpenFileUtf8(const std::string& name, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                    TCreateMode readers = TCreateMode::kUsual) {
  if (name.empty() || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING || (flags & FILE_FLAG_OVERLAPPED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  AccessBits bits = BitsOf(access);
  if (disposition == TRUNCATE_EXISTING && !bits.write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = MapPathUtf8(name);
  struct stat st;
  bool existed = ::stat(path.c_str(), &st) == 0;
  if (existed) {
    if (S_ISDIR(st.st_mode)) {
      if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || bits.write || disposition == CREATE_ALWAYS ||
          disposition == TRUNCATE_EXISTING) {
        SetLastError(disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
    } else if (disposition == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    } else if (IsReadOnly(st) &&
               (bits.write || bits.del || disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
    SetLastError(NotFoundError(path));
    return INVALID_HANDLE_VALUE;
  }

  bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  bool wantWrite = bits.write || (truncate && existed);
  int oflags = O_CLOEXEC | (bits.read && wantWrite ? O_RDWR : wantWrite ? O_WRONLY : O_RDONLY);
  if (disposition == CREATE_NEW) oflags |= O_CREAT | O_EXCL;
  // A file this call creates is made exclusively, so that a refused open
  // removes only what it made itself.
  if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) oflags |= existed ? O_CREAT : O_CREAT | O_EXCL;
  if (existed && S_ISDIR(st.st_mode)) oflags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  if (readers != TCreateMode::kUsual) mode = kOwnerMode;
  int fd = ::open(path.c_str(), oflags, mode);
  if (fd < 0 && errno == EEXIST && disposition != CREATE_NEW) {
    // Another process made the file meanwhile: open it as an existing one.
    existed = true;
    if (truncate && !(oflags & (O_WRONLY | O_RDWR))) oflags = (oflags & ~O_ACCMODE) | O_RDWR;
    fd = ::open(path.c_str(), oflags & ~O_EXCL, mode);
  }
  if (fd < 0 && errno == EACCES && !bits.read && !wantWrite) fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) {
    DWORD err = errno == EEXIST ? ERROR_FILE_EXISTS : errno == ENOENT ? NotFoundError(path) : LastErrnoAsWin32();
    SetLastError(err);
    return INVALID_HANDLE_VALUE;
  }
  auto obj = std::make_shared<FileObject>();
  obj->fd = fd;
  obj->access = access;
  obj->canRead = bits.read;
  obj->canWrite = bits.write;
  obj->writeThrough = flags & FILE_FLAG_WRITE_THROUGH;
  obj->path = path;
  // Locks of the shared kind need a descriptor open for reading.
  int lockFd = fd;
  if ((oflags & O_ACCMODE) == O_WRONLY || (oflags & O_PATH)) {
    obj->lockFd = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    lockFd = obj->lockFd;
  }
  if (lockFd >= 0) {
    // The check and the taking of the locks are one step for all opens of
    // the file (in any process): an exclusive flock of this open's own
    // description serialises them.
    int gate;
    while ((gate = ::flock(lockFd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    const bool conflict = ShareConflict(lockFd, bits, share);
    if (!conflict) TakeShareLocks(lockFd, bits, share);
    if (gate == 0) ::flock(lockFd, LOCK_UN);
    if (conflict) {
      bool created = !existed;
      obj.reset();  // closes the descriptors
      if (created) ::unlink(path.c_str());
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  }
  if (truncate && existed && ::ftruncate(fd, 0) != 0) {
    SetLastError(LastErrnoAsWin32());
    return INVALID_HANDLE_VALUE;
  }
  if (!existed && (flags & kMemoryAttrs)) {
    struct stat nst;
    if (::fstat(fd, &nst) == 0) {
      std::lock_guard<std::mutex> lock(g_attrMutex);
      g_attrs[KeyOf(nst, fd, "")] = flags & kMemoryAttrs;
    }
  }
  if (readers != TCreateMode::kUsual) MakePrivate(fd, readers);
  obj->deleteOnClose = flags & FILE_FLAG_DELETE_ON_CLOSE;  // only once the open has succeeded
  HANDLE h = AllocHandle(std::move(obj));
  if (!h) return INVALID_HANDLE_VALUE;
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                      : ERROR_SUCCESS);
  return h;
}

}  // namespace

FileObject::~FileObject() {
  if (deleteOnClose && !path.empty()) ::unlink(path.c_str());
  if (lockFd >= 0) ::close(lockFd);
  if (fd >= 0) ::close(fd);
}

std::shared_ptr<FileObject> ReferenceFile(HANDLE h) { return ReferenceHandleAs<FileObject>(h); }

HANDLE CreateFileW(const WCHAR* name, DWORD access, DWORD share, void*, DWORD disposition, DWORD flags, HANDLE) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string n = Wide(name);
  if (IsDeviceName(n)) return OpenDevice(n, access);
  return OpenFileUtf8(n, access, share, disposition, flags);
}

HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void*, DWORD disposition, DWORD flags, HANDLE) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string n = Narrow(name);
  if (IsDeviceName(n)) return OpenDevice(n, access);
  return OpenFileUtf8(n, access, share, disposition, flags);
}

HANDLE CreatePrivateFileA(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                          TFileReaders readers) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return OpenFileUtf8(Narrow(name), access, share, disposition, flags,
                      readers == TFileReaders::kOwner ? TCreateMode::kOwner : TCreateMode::kOwnerAndStoreGroup);
}

namespace {

// A write to a pipe without readers fails with EPIPE; the SIGPIPE it raises
// is blocked for this thread and taken back, so that it ends nothing.
ssize_t WritePipe(int fd, const void* buffer, std::size_t n) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t pendingBefore;
  sigpending(&pendingBefore);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const ssize_t r = ::write(fd, buffer, n);
  const int err = errno;
  if (r < 0 && err == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
    const timespec none{};
    while (::sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = err;
  return r;
}

}  // namespace

BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, void*, DWORD) {
  if (!readPipe || !writePipe) return Fail(ERROR_INVALID_PARAMETER);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Fail(LastErrnoAsWin32());
  auto reader = std::make_shared<FileObject>();
  reader->fd = fds[0];
  reader->canRead = true;
  reader->pipe = true;
  auto writer = std::make_shared<FileObject>();
  writer->fd = fds[1];
  writer->canWrite = true;
  writer->pipe = true;
  HANDLE r = AllocHandle(reader);
  HANDLE w = r ? AllocHandle(writer) : nullptr;
  if (!r || !w) {
    if (r) CloseHandle(r);
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  *readPipe = r;
  *writePipe = w;
  SetLastError(ERROR_SUCCESS);
  return 1;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped) {
  if (read) *read = 0;
  if (overlapped || (!buffer && toRead)) return Fail(ERROR_INVALID_PARAMETER);
  auto f = ReferenceFile(file);
  if (!f) return 0;
  if (!f->canRead) return Fail(ERROR_ACCESS_DENIED);
  DWORD done = 0;
  while (done < toRead) {
    ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, toRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (read) *read = done;
      return Fail(errno == EISDIR ? ERROR_INVALID_FUNCTION : LastErrnoAsWin32());
    }
    if (n == 0) break;  // end of file: success with what was read
    done += DWORD(n);
    if (f->pipe) break;  // a pipe answers with what has arrived
  }
  if (read) *read = done;
  SetLastError(ERROR_SUCCESS);
  return 1;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped) {
  if (written) *written = 0;
  if (overlapped || (!buffer && toWrite)) return Fail(ERROR_INVALID_PARAMETER);
  auto f = ReferenceFile(file);
  if (!f) return 0;
  if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED);
  if ((f->access & FILE_APPEND_DATA) && !(f->access & (GENERIC_WRITE | FILE_WRITE_DATA | GENERIC_ALL)))
    ::lseek(f->fd, 0, SEEK_END);
  DWORD done = 0;
  while (done < toWrite) {
    const char* from = static_cast<const char*>(buffer) + done;
    ssize_t n = f->pipe ? WritePipe(f->fd, from, toWrite - done) : ::write(f->fd, from, toWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = done;
      return Fail(LastErrnoAsWin32());
    }
    done += DWORD(n);
  }
  if (f->writeThrough) ::fdatasync(f->fd);
  if (written) *written = done;
  SetLastError(ERROR_SUCCESS);
  return 1;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  auto f = ReferenceFile(file);
  if (!f) return INVALID_SET_FILE_POINTER;
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  std::int64_t move = distanceHigh ? std::int64_t((std::uint64_t(std::uint32_t(*distanceHigh)) << 32) |
                                                  std::uint32_t(distance))
                                   : std::int64_t(distance);
  std::int64_t base = 0;
  if (method == FILE_CURRENT) base = ::lseek(f->fd, 0, SEEK_CUR);
  if (method == FILE_END) {
    struct stat st;
    base = ::fstat(f->fd, &st) == 0 ? st.st_size : -1;
  }
  if (base < 0) {
    SetLastError(LastErrnoAsWin32());
    return INVALID_SET_FILE_POINTER;
  }
  std::int64_t pos;
  if (__builtin_add_overflow(base, move, &pos) || pos < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  if (!distanceHigh && pos > 0xFFFFFFFELL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (::lseek(f->fd, off_t(pos), SEEK_SET) < 0) {
    SetLastError(LastErrnoAsWin32());
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = LONG(std::uint64_t(pos) >> 32);
  SetLastError(ERROR_SUCCESS);
  return DWORD(std::uint64_t(pos) & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE file) {
  auto f = ReferenceFile(file);
  if (!f) return 0;
  if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED);
  off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(f->fd, pos) != 0) return Fail(LastErrnoAsWin32());
  return 1;
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
  auto f = ReferenceFile(file);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    SetLastError(LastErrnoAsWin32());
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh) *sizeHigh = DWORD(std::uint64_t(st.st_size) >> 32);
  SetLastError(ERROR_SUCCESS);
  return DWORD(std::uint64_t(st.st_size) & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = ReferenceFile(file);
  if (!f) return 0;
  if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED);
  if (::fsync(f->fd) != 0 && errno != EINVAL) return Fail(LastErrnoAsWin32());
  return 1;
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  auto f = ReferenceFile(file);
  if (!f) return 0;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return Fail(LastErrnoAsWin32());
  if (creation) *creation = CreationTime(f->fd, "", st);
  if (lastAccess) *lastAccess = ToFileTime(st.st_atim);
  if (lastWrite) *lastWrite = ToFileTime(st.st_mtim);
  return 1;
}

BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  auto f = ReferenceFile(file);
  if (!f) return 0;
  if (!f->canWrite && !(f->access & FILE_WRITE_ATTRIBUTES)) return Fail(ERROR_ACCESS_DENIED);
  auto toSpec = [](const FILETIME* ft) {
    timespec ts{0, UTIME_OMIT};
    qk::ULONGLONG v = ft ? FileTimeToU64(*ft) : 0;
    if (ft && v != 0 && v != ~qk::ULONGLONG{0}) {
      qk::LONGLONG ns = FileTimeToUnixNs(*ft);
      ts.tv_sec = time_t(ns >= 0 ? ns / 1000000000LL : -((-ns + 999999999LL) / 1000000000LL));
      ts.tv_nsec = long(ns - qk::LONGLONG(ts.tv_sec) * 1000000000LL);
    }
    return ts;
  };
  timespec times[2] = {toSpec(lastAccess), toSpec(lastWrite)};
  if (::futimens(f->fd, times) != 0) return Fail(LastErrnoAsWin32());
  return 1;
}

namespace {

DWORD GetAttributesUtf8(const std::string& name) {
  std::string path = MapPathUtf8(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? NotFoundError(path) : LastErrnoAsWin32());
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st, path, KeyOf(st, AT_FDCWD, path.c_str()));
}

BOOL SetAttributesUtf8(const std::string& name, DWORD attrs) {
  std::string path = MapPathUtf8(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Fail(errno == ENOENT ? NotFoundError(path) : LastErrnoAsWin32());
  if (!S_ISDIR(st.st_mode)) {
    mode_t mode = st.st_mode & 07777;
    if (attrs & FILE_ATTRIBUTE_READONLY) mode &= ~mode_t(0222);
    else if (IsReadOnly(st)) mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && ::chmod(path.c_str(), mode) != 0) return Fail(LastErrnoAsWin32());
  }
  std::lock_guard<std::mutex> lock(g_attrMutex);
  g_attrs[KeyOf(st, AT_FDCWD, path.c_str())] = attrs & kMemoryAttrs;
  return 1;
}

}  // namespace

DWORD GetFileAttributesW(const WCHAR* name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetAttributesUtf8(Wide(name));
}
DWORD GetFileAttributesA(const char* name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetAttributesUtf8(Narrow(name));
}
BOOL SetFileAttributesW(const WCHAR* name, DWORD attrs) {
  return name ? SetAttributesUtf8(Wide(name), attrs) : Fail(ERROR_INVALID_PARAMETER);
}
BOOL SetFileAttributesA(const char* name, DWORD attrs) {
  return name ? SetAttributesUtf8(Narrow(name), attrs) : Fail(ERROR_INVALID_PARAMETER);
}

// ---- Searches -------------------------------------------------------------

bool MatchWildcard(std::u16string_view pat, std::u16string_view name) {
  if (pat == u"*.*") pat = u"*";
  std::size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == u'?' || ToUpperW(pat[p]) == ToUpperW(name[n]))) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == u'*') ++p;
  return p == pat.size();
}

namespace {

struct FoundEntry {
  std::u16string name;
  DWORD attrs;
  FILETIME created, accessed, written;
  std::uint64_t size;
};

class FindObject : public KernelObject {
 public:
  std::vector<FoundEntry> entries;
  std::size_t next = 0;
};

HANDLE FindFirstUtf8(const std::string& pattern, FoundEntry& first) {
  std::size_t sep = pattern.find_last_of("/\\");
  std::string dirPart = sep == std::string::npos ? "" : pattern.substr(0, sep + 1);
  std::string namePart = sep == std::string::npos ? pattern : pattern.substr(sep + 1);
  if (dirPart.empty() && namePart.size() == 2 && namePart[1] == ':') {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (dirPart.size() == 2 && dirPart[1] == ':') dirPart += '/';  // "C:name" searches the drive root
  if (namePart.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string dir = dirPart.empty() ? "." : MapPathUtf8(dirPart);
  auto obj = std::make_shared<FindObject>();
  std::u16string pat = Utf8ToUtf16(namePart);
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : LastErrnoAsWin32());
    return INVALID_HANDLE_VALUE;
  }
  bool wild = pat.find_first_of(u"*?") != std::u16string::npos;
  bool atRoot = dir == "/";
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (atRoot && (n == "." || n == "..")) continue;
    std::u16string wn = Utf8ToUtf16(n);
    if (wn.size() >= MAX_PATH) continue;
    bool match = wild ? MatchWildcard(pat, wn) : SameNameIgnoringCase(namePart, n);
    if (!match) continue;
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, 0) != 0) continue;  // dangling link or gone
    std::string full = dir + "/" + std::string(n);
    FoundEntry fe;
    fe.name = std::move(wn);
    fe.attrs = AttributesOf(st, n, KeyOf(st, ::dirfd(d), e->d_name));
    fe.created = CreationTime(::dirfd(d), e->d_name, st);
    fe.accessed = ToFileTime(st.st_atim);
    fe.written = ToFileTime(st.st_mtim);
    fe.size = S_ISDIR(st.st_mode) ? 0 : std::uint64_t(st.st_size);
    // An exact spelling wins over other spellings of the same name.
    if (!wild && n == namePart) obj->entries.insert(obj->entries.begin(), std::move(fe));
    else obj->entries.push_back(std::move(fe));
    if (!wild && n == namePart) break;
  }
  ::closedir(d);
  if (!wild && obj->entries.size() > 1) obj->entries.resize(1);
  if (obj->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  first = obj->entries[0];
  obj->next = 1;
  HANDLE h = AllocHandle(std::move(obj));
  return h ? h : INVALID_HANDLE_VALUE;
}

bool FindNextEntry(HANDLE find, FoundEntry& out) {
  auto f = ReferenceHandleAs<FindObject>(find);
  if (!f) return false;
  if (f->next >= f->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
  }
  out = f->entries[f->next++];
  return true;
}

template <class Data>
void FillCommon(const FoundEntry& e, Data* d) {
  d->dwFileAttributes = e.attrs;
  d->ftCreationTime = e.created;
  d->ftLastAccessTime = e.accessed;
  d->ftLastWriteTime = e.written;
  d->nFileSizeHigh = DWORD(e.size >> 32);
  d->nFileSizeLow = DWORD(e.size & 0xFFFFFFFFu);
  d->dwReserved0 = d->dwReserved1 = 0;
}

void Fill(const FoundEntry& e, WIN32_FIND_DATAW* d) {
  FillCommon(e, d);
  std::memset(d->cFileName, 0, sizeof d->cFileName);
  std::memset(d->cAlternateFileName, 0, sizeof d->cAlternateFileName);
  std::memcpy(d->cFileName, e.name.data(), e.name.size() * sizeof(WCHAR));
}

void Fill(const FoundEntry& e, WIN32_FIND_DATAA* d) {
  FillCommon(e, d);
  std::memset(d->cFileName, 0, sizeof d->cFileName);
  std::memset(d->cAlternateFileName, 0, sizeof d->cAlternateFileName);
  std::string n = Utf16ToCp1250(e.name);
  std::memcpy(d->cFileName, n.data(), std::min<std::size_t>(n.size(), MAX_PATH - 1));
}

}  // namespace

HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  FoundEntry e;
  HANDLE h = FindFirstUtf8(Wide(pattern), e);
  if (h != INVALID_HANDLE_VALUE) Fill(e, data);
  return h;
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  FoundEntry e;
  HANDLE h = FindFirstUtf8(Narrow(pattern), e);
  if (h != INVALID_HANDLE_VALUE) Fill(e, data);
  return h;
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
  if (!data) return Fail(ERROR_INVALID_PARAMETER);
  FoundEntry e;
  if (!FindNextEntry(find, e)) return 0;
  Fill(e, data);
  return 1;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
  if (!data) return Fail(ERROR_INVALID_PARAMETER);
  FoundEntry e;
  if (!FindNextEntry(find, e)) return 0;
  Fill(e, data);
  return 1;
}

BOOL FindClose(HANDLE find) {
  if (!ReferenceHandleAs<FindObject>(find)) return 0;
  return CloseHandle(find);
}

// ---- Names -----------------------------------------------------------------

namespace {

BOOL CopyUtf8(const std::string& from, const std::string& to, bool failIfExists) {
  HANDLE src = OpenFileUtf8(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
  if (src == INVALID_HANDLE_VALUE) return 0;
  auto s = ReferenceFile(src);
  struct stat st;
  if (::fstat(s->fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    CloseHandle(src);
    return Fail(ERROR_ACCESS_DENIED);
  }
  HANDLE dst = OpenFileUtf8(to, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS, 0);
  if (dst == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    CloseHandle(src);
    return Fail(err);
  }
  auto d = ReferenceFile(dst);
  std::vector<char> buf(1 << 16);
  BOOL ok = 1;
  DWORD err = 0;
  for (;;) {
    ssize_t n = ::read(s->fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) { ok = 0; err = LastErrnoAsWin32(); break; }
    if (n == 0) break;
    for (ssize_t off = 0; off < n;) {
      ssize_t w = ::write(d->fd, buf.data() + off, std::size_t(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) { ok = 0; err = LastErrnoAsWin32(); break; }
      off += w;
    }
    if (!ok) break;
  }
  if (ok) {
    timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(d->fd, times);
    ::fchmod(d->fd, st.st_mode & 07777);
  }
  std::string target = d->path;
  s.reset();
  d.reset();
  CloseHandle(src);
  CloseHandle(dst);
  if (!ok) {
    ::unlink(target.c_str());
    return Fail(err);
  }
  SetLastError(ERROR_SUCCESS);
  return 1;
}

BOOL MoveUtf8(const std::string& from, const std::string& to, DWORD flags) {
  std::string src = MapPathUtf8(from), dst = MapPathUtf8(to);
  struct stat st, dt;
  if (::lstat(src.c_str(), &st) != 0) return Fail(errno == ENOENT ? NotFoundError(src) : LastErrnoAsWin32());
  if (DeleteDenied(src)) return Fail(ERROR_SHARING_VIOLATION);
  bool dstExists = ::lstat(dst.c_str(), &dt) == 0;
  bool sameFile = dstExists && st.st_dev == dt.st_dev && st.st_ino == dt.st_ino;
  if (sameFile) {
    // A change of case only: the target takes the new spelling of the name.
    std::size_t cut = to.find_last_of("/\\");
    std::string spelled = cut == std::string::npos ? to : to.substr(cut + 1);
    std::size_t slash = dst.find_last_of('/');
    dst = (slash == std::string::npos ? std::string() : dst.substr(0, slash + 1)) + spelled;
    if (dst == src) return 1;
  }
  if (dstExists && !sameFile) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(dt.st_mode) || IsReadOnly(dt)) return Fail(ERROR_ACCESS_DENIED);
    if (DeleteDenied(dst)) return Fail(ERROR_SHARING_VIOLATION);
  }
  int r = dstExists && !sameFile ? ::rename(src.c_str(), dst.c_str())
                                 : ::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), sameFile ? 0 : RENAME_NOREPLACE);
  if (r == 0) return 1;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(st.st_mode)) {
    if (!CopyUtf8(src, dst, !(flags & MOVEFILE_REPLACE_EXISTING))) return 0;
    ::unlink(src.c_str());
    return 1;
  }
  return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : LastErrnoAsWin32());
}

BOOL DeleteUtf8(const std::string& name) {
  std::string path = MapPathUtf8(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return Fail(errno == ENOENT ? NotFoundError(path) : LastErrnoAsWin32());
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && IsReadOnly(st))) return Fail(ERROR_ACCESS_DENIED);
  if (DeleteDenied(path)) return Fail(ERROR_SHARING_VIOLATION);
  FileKey key = KeyOf(st, AT_FDCWD, path.c_str());
  if (::unlink(path.c_str()) != 0) return Fail(LastErrnoAsWin32());
  std::lock_guard<std::mutex> lock(g_attrMutex);
  g_attrs.erase(key);
  return 1;
}

BOOL CreateDirUtf8(const std::string& name) {
  std::string path = MapPathUtf8(name);
  if (::mkdir(path.c_str(), 0777) != 0)
    return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND : LastErrnoAsWin32());
  return 1;
}

BOOL RemoveDirUtf8(const std::string& name) {
  std::string path = MapPathUtf8(name);
  if (::rmdir(path.c_str()) != 0)
    return Fail(errno == ENOTDIR ? ERROR_DIRECTORY : errno == ENOENT ? NotFoundError(path) : LastErrnoAsWin32());
  return 1;
}

// Copies a result in the caller's form with the Win32 size rules.
template <class C>
DWORD PutString(const std::basic_string<C>& s, DWORD size, C* buffer) {
  if (!buffer || size < s.size() + 1) return DWORD(s.size() + 1);
  std::memcpy(buffer, s.c_str(), (s.size() + 1) * sizeof(C));
  return DWORD(s.size());
}

// The current directory in UTF-8, as the system gives it now (a chdir made
// past SetCurrentDirectory counts too); empty when it cannot be read, errno
// telling why. A usual name is read into the stack without an allocation.
std::string CurrentDir() {
  char first[4096];
  if (::getcwd(first, sizeof first)) return first;
  std::vector<char> buf(sizeof first);
  while (errno == ERANGE && buf.size() <= (1u << 20)) {
    buf.resize(buf.size() * 2);
    if (::getcwd(buf.data(), buf.size())) return buf.data();
  }
  return {};
}

std::string TempPath() {
  const char* t = std::getenv("TMPDIR");
  std::string p = t && *t ? t : "/tmp";
  if (p.back() != '/') p += '/';
  return p;
}

// Resolves "." and ".." in an absolute name with '/' separators; `keep` is
// a prefix that is never removed ("/" or "C:/").
std::string Normalize(const std::string& keep, std::string_view rest) {
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&] {
    if (cur == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!cur.empty() && cur != ".") {
      parts.push_back(cur);
    }
    cur.clear();
  };
  for (char c : rest) {
    if (c == '/' || c == '\\') flush();
    else cur += c;
  }
  bool trailing = !rest.empty() && (rest.back() == '/' || rest.back() == '\\');
  flush();
  std::string out = keep;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  if (trailing && !parts.empty()) out += '/';
  return out;
}

std::string FullPath(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    return Normalize(name.substr(0, 2) + "/", std::string_view(name).substr(2));
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return Normalize("/", name);
  return Normalize("/", CurrentDir() + "/" + name);
}

UINT TempFileName(const std::string& path, const std::string& prefix, UINT unique, std::string& out) {
  std::string base = path;
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  std::string pre = prefix.substr(0, 3);
  auto compose = [&](UINT n) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
    return base + pre + hex + ".TMP";
  };
  if (unique) {
    out = compose(unique);
    return unique & 0xFFFF;
  }
  std::mt19937 rng(std::random_device{}());
  UINT start = UINT(rng() & 0xFFFF);
  for (UINT i = 0; i < 0x10000; ++i) {
    UINT n = ((start + i) & 0xFFFF);
    if (n == 0) continue;
    std::string name = compose(n);
    HANDLE h = OpenFileUtf8(name, GENERIC_WRITE, 0, CREATE_NEW, 0);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      out = name;
      return n;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

BOOL DiskFree(const std::string& folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
              ULARGE_INTEGER* totalFree) {
  std::string path = folder.empty() ? "." : MapPathUtf8(folder);
  struct statvfs sv;
  if (::statvfs(path.c_str(), &sv) != 0) return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : LastErrnoAsWin32());
  if (freeToCaller) freeToCaller->QuadPart = qk::ULONGLONG(sv.f_bavail) * sv.f_frsize;
  if (total) total->QuadPart = qk::ULONGLONG(sv.f_blocks) * sv.f_frsize;
  if (totalFree) totalFree->QuadPart = qk::ULONGLONG(sv.f_bfree) * sv.f_frsize;
  return 1;
}

}  // namespace

BOOL MoveFileExW(const WCHAR* from, const WCHAR* to, DWORD flags) {
  return from && to ? MoveUtf8(Wide(from), Wide(to), flags) : Fail(ERROR_INVALID_PARAMETER);
}
BOOL MoveFileExA(const char* from, const char* to, DWORD flags) {
  return from && to ? MoveUtf8(Narrow(from), Narrow(to), flags) : Fail(ERROR_INVALID_PARAMETER);
}
BOOL MoveFileW(const WCHAR* from, const WCHAR* to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }
BOOL MoveFileA(const char* from, const char* to) { return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED); }
BOOL CopyFileW(const WCHAR* from, const WCHAR* to, BOOL failIfExists) {
  return from && to ? CopyUtf8(Wide(from), Wide(to), failIfExists) : Fail(ERROR_INVALID_PARAMETER);
}
BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists) {
  return from && to ? CopyUtf8(Narrow(from), Narrow(to), failIfExists) : Fail(ERROR_INVALID_PARAMETER);
}
BOOL DeleteFileW(const WCHAR* name) { return name ? DeleteUtf8(Wide(name)) : Fail(ERROR_INVALID_PARAMETER); }
BOOL DeleteFileA(const char* name) { return name ? DeleteUtf8(Narrow(name)) : Fail(ERROR_INVALID_PARAMETER); }
BOOL CreateDirectoryW(const WCHAR* name, void*) { return name ? CreateDirUtf8(Wide(name)) : Fail(ERROR_INVALID_PARAMETER); }
BOOL CreateDirectoryA(const char* name, void*) { return name ? CreateDirUtf8(Narrow(name)) : Fail(ERROR_INVALID_PARAMETER); }
BOOL RemoveDirectoryW(const WCHAR* name) { return name ? RemoveDirUtf8(Wide(name)) : Fail(ERROR_INVALID_PARAMETER); }
BOOL RemoveDirectoryA(const char* name) { return name ? RemoveDirUtf8(Narrow(name)) : Fail(ERROR_INVALID_PARAMETER); }

DWORD GetCurrentDirectoryW(DWORD size, WCHAR* buffer) {
  std::string cwd = CurrentDir();
  if (cwd.empty()) return Fail(LastErrnoAsWin32());
  return PutString(Utf8ToUtf16(cwd), size, buffer);
}
DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
  std::string cwd = CurrentDir();
  if (cwd.empty()) return Fail(LastErrnoAsWin32());
  return PutString(Utf8ToCp1250(cwd), size, buffer);
}
BOOL SetCurrentDirectoryW(const WCHAR* name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  std::string p = MapPathUtf8(Wide(name));
  if (::chdir(p.c_str()) != 0) return Fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : errno == ENOTDIR ? ERROR_DIRECTORY : LastErrnoAsWin32());
  return 1;
}
BOOL SetCurrentDirectoryA(const char* name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string w = Cp1250ToUtf16(name);
  return SetCurrentDirectoryW(w.c_str());
}

DWORD GetTempPathW(DWORD size, WCHAR* buffer) { return PutString(Utf8ToUtf16(TempPath()), size, buffer); }
DWORD GetTempPathA(DWORD size, char* buffer) { return PutString(Utf8ToCp1250(TempPath()), size, buffer); }

namespace {
constexpr char kWindowsDirectory[] = "C:\\WINDOWS";
constexpr char kSystemDirectory[] = "C:\\WINDOWS\\SYSTEM32";
}  // namespace

DWORD GetWindowsDirectoryA(char* buffer, UINT size) { return PutString(std::string(kWindowsDirectory), size, buffer); }
DWORD GetSystemDirectoryA(char* buffer, UINT size) { return PutString(std::string(kSystemDirectory), size, buffer); }

UINT GetTempFileNameW(const WCHAR* path, const WCHAR* prefix, UINT unique, WCHAR* name) {
  if (!path || !name) return Fail(ERROR_INVALID_PARAMETER);
  std::string out;
  UINT n = TempFileName(Wide(path), Wide(prefix), unique, out);
  if (!n) return 0;
  std::u16string w = Utf8ToUtf16(out);
  if (w.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
  std::memcpy(name, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
  return n;
}

UINT GetTempFileNameA(const char* path, const char* prefix, UINT unique, char* name) {
  if (!path || !name) return Fail(ERROR_INVALID_PARAMETER);
  std::string out;
  UINT n = TempFileName(Narrow(path), Narrow(prefix), unique, out);
  if (!n) return 0;
  std::string a = Utf8ToCp1250(out);
  if (a.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
  std::memcpy(name, a.c_str(), a.size() + 1);
  return n;
}

DWORD GetFullPathNameW(const WCHAR* name, DWORD size, WCHAR* buffer, WCHAR** filePart) {
  if (!name || !*name) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string full = Utf8ToUtf16(FullPath(Wide(name)));
  DWORD r = PutString(full, size, buffer);
  if (filePart && buffer && r < size) {
    std::size_t slash = full.find_last_of(u'/');
    *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
  }
  return r;
}

DWORD GetFullPathNameA(const char* name, DWORD size, char* buffer, char** filePart) {
  if (!name || !*name) return Fail(ERROR_INVALID_PARAMETER);
  std::string full = Utf8ToCp1250(FullPath(Narrow(name)));
  DWORD r = PutString(full, size, buffer);
  if (filePart && buffer && r < size) {
    std::size_t slash = full.find_last_of('/');
    *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
  }
  return r;
}

BOOL GetDiskFreeSpaceExW(const WCHAR* folder, ULARGE_INTEGER* a, ULARGE_INTEGER* b, ULARGE_INTEGER* c) {
  return DiskFree(folder ? Wide(folder) : std::string(), a, b, c);
}
BOOL GetDiskFreeSpaceExA(const char* folder, ULARGE_INTEGER* a, ULARGE_INTEGER* b, ULARGE_INTEGER* c) {
  return DiskFree(folder ? Narrow(folder) : std::string(), a, b, c);
}

}  // namespace w32
