/*
 * Numbers, strings and arrays are turned into bytes and back here, numbers with the least
 * significant byte first whatever the host's order. The typed calls come down to RdBin and WrBin,
 * which the memory stream serves from a vector and the file stream from a descriptor; both keep a
 * 32-bit position that moves by the bytes really transferred. A failure shows as a short count and
 * in the stream's error, which later successful reads and writes leave standing; Seek, Init and a
 * successful Open clear it.
 */
#include "views/vstream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "w32/errors.h"

namespace vstream {

namespace {

// Callers pass errno at once, before another call can change it. The fallback names the operation
// that failed when the code has no entry here.
qk::DWORD FromErrno(int e, qk::DWORD fallback) {
  switch (e) {
    case ENOENT: return w32::ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return w32::ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return w32::ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return w32::ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC: return w32::ERROR_DISK_FULL;
    case EISDIR: return w32::ERROR_ACCESS_DENIED;
    case ENAMETOOLONG: return w32::ERROR_FILENAME_EXCED_RANGE;
    default: return fallback;
  }
}

// Shifts rather than a memory copy make the result independent of the host: the 16-bit value
// 0x1234 is stored as 34 12.
template <typename T>
void PutLE(std::uint8_t* p, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
}
template <typename T>
T GetLE(const std::uint8_t* p) {
  // Each byte is widened to 64 bits before its shift, since the last one of an 8-byte value moves
  // by 56.
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return static_cast<T>(v);
}

}  // namespace

CStream::~CStream() = default;

// After a short read the whole buffer is zeroed, even the bytes that did arrive, so no typed read
// returns half a value. With 3 bytes left RdCard32 gives 0 and the position stands at the end;
// only the error tells this from a stored 0.
bool CStream::ReadExact(void* buf, std::uint32_t n) {
  if (RdBin(n, buf, n) == n) return true;
  std::memset(buf, 0, n);
  return false;
}

char CStream::RdChar() { char c; ReadExact(&c, 1); return c; }
bool CStream::RdBool() { std::uint8_t b; ReadExact(&b, 1); return b != 0; }
std::int8_t CStream::RdInt8() { return static_cast<std::int8_t>(RdCard8()); }
std::int16_t CStream::RdInt16() { return static_cast<std::int16_t>(RdCard16()); }
std::int32_t CStream::RdInt32() { return static_cast<std::int32_t>(RdCard32()); }
std::uint8_t CStream::RdCard8() { std::uint8_t b; ReadExact(&b, 1); return b; }
std::uint16_t CStream::RdCard16() { std::uint8_t b[2]; ReadExact(b, 2); return GetLE<std::uint16_t>(b); }
std::uint32_t CStream::RdCard32() { std::uint8_t b[4]; ReadExact(b, 4); return GetLE<std::uint32_t>(b); }
float CStream::RdReal() {
  const std::uint32_t u = RdCard32();
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
double CStream::RdLngReal() {
  std::uint8_t b[8];
  ReadExact(b, 8);
  const std::uint64_t u = GetLE<std::uint64_t>(b);
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

// high is the last index of text, which therefore needs high + 1 bytes. A longer line is read to
// its end and the excess dropped: with high 4, "abcdef" gives "abcd". The line ends at the
// carriage return and the byte after it is consumed too. An empty line and the end of the data
// both give "", but the latter sets the error.
void CStream::RdStr(std::uint32_t high, char* text) {
  std::uint32_t n = 0;
  char c = 0;
  while (RdBin(1, &c, 1) == 1) {
    if (c == '\r') {
      RdBin(1, &c, 1);
      break;
    }
    if (n < high) text[n++] = c;
  }
  text[n] = 0;
}

void CStream::WrChar(char c) { WrBin(1, &c, 1); }
void CStream::WrBool(bool b) { WrCard8(b ? 1 : 0); }
void CStream::WrInt8(std::int8_t v) { WrCard8(static_cast<std::uint8_t>(v)); }
void CStream::WrInt16(std::int16_t v) { WrCard16(static_cast<std::uint16_t>(v)); }
void CStream::WrInt32(std::int32_t v) { WrCard32(static_cast<std::uint32_t>(v)); }
void CStream::WrCard8(std::uint8_t v) { WrBin(1, &v, 1); }
void CStream::WrCard16(std::uint16_t v) { std::uint8_t b[2]; PutLE(b, v); WrBin(2, b, 2); }
void CStream::WrCard32(std::uint32_t v) { std::uint8_t b[4]; PutLE(b, v); WrBin(4, b, 4); }
void CStream::WrReal(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  WrCard32(u);
}
void CStream::WrLngReal(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  std::uint8_t b[8];
  PutLE(b, u);
  WrBin(8, b, 8);
}
// Takes up to high + 1 characters, as a full array need not hold a terminator. Neither the
// terminator nor a line end is written; RdStr needs a WrLn after the text to find its end.
void CStream::WrStr(std::uint32_t high, const char* text) {
  if (!text) return;
  std::uint32_t n = 0;
  while (n <= high && text[n] != 0) ++n;
  WrBin(n, text, n);
}
void CStream::WrLn() { WrBin(2, "\r\n", 2); }
void CStream::WrCharRep(char c, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) WrChar(c);
}

// count and the result are in units of kind, not bytes. Bytes and ids are copied as they are;
// words, double words and pairs are converted to the host's order, a pair as two separate 32-bit
// halves.
std::uint32_t CStream::Read(std::uint32_t kind, void* buf, std::uint32_t count) {
  auto* out = static_cast<std::uint8_t*>(buf);
  switch (kind) {
    case ekBytes:
    case ekId: {
      const std::uint32_t unit = kind == ekId ? 4 : 1;
      // Keeps the byte count from wrapping: 0x40000000 ids of 4 bytes would come out as 0.
      if (count > UINT32_MAX / unit) return 0;
      // The division drops an incomplete last id from the count: 10 bytes read are 2 ids, though
      // the position has moved by 10.
      return RdBin(count * unit, out, count * unit) / unit;
    }
    case ekWords:
    case ekDWords:
    case ekPairs: {
      const std::uint32_t unit = kind == ekWords ? 2 : kind == ekDWords ? 4 : 8;
      std::uint32_t done = 0;
      std::uint8_t b[8];
      for (; done < count; ++done) {
        // An incomplete unit stays in b and never reaches the caller's buffer.
        if (RdBin(unit, b, unit) != unit) break;
        if (unit == 2) {
          const std::uint16_t v = GetLE<std::uint16_t>(b);
          // memcpy, because the caller's buffer need not be aligned for the type.
          std::memcpy(out + done * 2, &v, 2);
        } else {
          for (std::uint32_t h = 0; h < unit; h += 4) {
            const std::uint32_t v = GetLE<std::uint32_t>(b + h);
            std::memcpy(out + done * unit + h, &v, 4);
          }
        }
      }
      return done;
    }
    default:
      SetError(w32::ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// The mirror of Read: the result counts the units written whole, so a unit cut short by an error
// is left out.
std::uint32_t CStream::Write(std::uint32_t kind, const void* buf, std::uint32_t count) {
  const auto* in = static_cast<const std::uint8_t*>(buf);
  switch (kind) {
    case ekBytes:
    case ekId: {
      const std::uint32_t unit = kind == ekId ? 4 : 1;
      if (count > UINT32_MAX / unit) return 0;
      return WrBin(count * unit, in, count * unit) / unit;
    }
    case ekWords:
    case ekDWords:
    case ekPairs: {
      const std::uint32_t unit = kind == ekWords ? 2 : kind == ekDWords ? 4 : 8;
      std::uint32_t done = 0;
      std::uint8_t b[8];
      for (; done < count; ++done) {
        if (unit == 2) {
          std::uint16_t v;
          std::memcpy(&v, in + done * 2, 2);
          PutLE(b, v);
        } else {
          for (std::uint32_t h = 0; h < unit; h += 4) {
            std::uint32_t v;
            std::memcpy(&v, in + done * unit + h, 4);
            PutLE(b + h, v);
          }
        }
        if (WrBin(unit, b, unit) != unit) break;
      }
      return done;
    }
    default:
      SetError(w32::ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// --- memory ----------------------------------------------------------------

namespace {
constexpr std::size_t kFirstRoom = 256;  // the room of a stream's first write
}  // namespace

void CMemoryStream::Init(const void* data, std::uint32_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  // A null data gives an empty stream whatever size says.
  data_.assign(p, p + (p ? size : 0));
  size_ = static_cast<std::uint32_t>(data_.size());
  pos_ = 0;
  ClearError();
}

void CMemoryStream::Done() {
  data_.clear();
  data_.shrink_to_fit();
  size_ = 0;
  pos_ = 0;
}

std::uint32_t CMemoryStream::RdBin(std::uint32_t, void* buf, std::uint32_t count) {
  // Seek may have put the position past the end; nothing is available there, and the subtraction
  // must not wrap.
  const std::uint32_t avail = pos_ < size_ ? size_ - pos_ : 0;
  const std::uint32_t n = count < avail ? count : avail;
  if (n) std::memcpy(buf, data_.data() + pos_, n);
  pos_ += n;
  if (n < count) SetError(w32::ERROR_HANDLE_EOF);
  return n;
}

std::uint32_t CMemoryStream::WrBin(std::uint32_t, const void* buf, std::uint32_t count) {
  if (count > UINT32_MAX - pos_) {
    SetError(w32::ERROR_DISK_FULL);
    return 0;
  }
  const std::uint32_t end = pos_ + count;
  if (end > data_.size()) {
    // Doubling keeps many small writes from copying the data each time: the first 10 bytes make
    // room for 256, the 257th byte for 512. data_.size() is thus the room, and size_ the stream's
    // real end.
    const std::size_t doubled = std::min<std::size_t>(data_.size() * 2, UINT32_MAX);
    try {
      data_.resize(std::max<std::size_t>({end, doubled, kFirstRoom}));
    } catch (const std::bad_alloc&) {
      SetError(w32::ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
  }
  // Past the end: the gap reads as zeros, whatever a truncated tail left.
  if (pos_ > size_) std::memset(data_.data() + size_, 0, pos_ - size_);
  if (count) std::memcpy(data_.data() + pos_, buf, count);
  pos_ = end;
  // Overwriting inside the stream keeps its size. Even a write of 0 bytes past the end moves the
  // end up to the position.
  if (end > size_) size_ = end;
  return count;
}

void CMemoryStream::Seek(std::uint32_t pos) {
  pos_ = pos;
  ClearError();
}

// Only shortens; the room and the bytes beyond the new end stay in data_.
void CMemoryStream::Truncate() {
  if (pos_ < size_) size_ = pos_;
}

// Reserves memory for later growth; the stream's size and position do not change.
bool CMemoryStream::Resize(std::uint32_t bytes) {
  try {
    data_.reserve(bytes);
  } catch (const std::exception&) {
    SetError(w32::ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

// --- file ------------------------------------------------------------------

CFileStream::~CFileStream() { Done(); }

// The earlier file is closed first, so a failed Open leaves the stream closed. omRead and
// omReadWrite need an existing file; omWrite and omCreate make one or empty it.
bool CFileStream::Open(const std::string& path, std::uint32_t mode) {
  Done();
  int flags = O_CLOEXEC;
  switch (mode) {
    case omRead: flags |= O_RDONLY; break;
    case omWrite: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case omReadWrite: flags |= O_RDWR; break;
    case omCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    default: SetError(w32::ERROR_INVALID_PARAMETER); return false;
  }
  fd_ = ::open(path.c_str(), flags, 0666);
  pos_ = 0;
  if (fd_ < 0) {
    SetError(FromErrno(errno, w32::ERROR_OPEN_FAILED));
    return false;
  }
  struct stat st;
  // A directory can be opened for reading, and only the reads would fail; it is refused here with
  // the error that EISDIR gives for the writing modes.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    SetError(w32::ERROR_ACCESS_DENIED);
    return false;
  }
  ClearError();
  return true;
}

void CFileStream::Done() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pos_ = 0;
}

std::uint32_t CFileStream::RdBin(std::uint32_t, void* buf, std::uint32_t count) {
  if (fd_ < 0) {
    SetError(w32::ERROR_INVALID_HANDLE);
    return 0;
  }
  std::uint32_t done = 0;
  while (done < count) {
    // Reads at pos_ and leaves the descriptor's own offset alone. The call may return less than
    // asked, hence the loop; a signal in between only repeats it.
    const ssize_t r = ::pread(fd_, static_cast<char*>(buf) + done, count - done, static_cast<off_t>(pos_) + done);
    if (r < 0) {
      if (errno == EINTR) continue;
      SetError(FromErrno(errno, w32::ERROR_READ_FAULT));
      break;
    }
    if (r == 0) {
      SetError(w32::ERROR_HANDLE_EOF);
      break;
    }
    done += static_cast<std::uint32_t>(r);
  }
  pos_ += done;
  return done;
}

std::uint32_t CFileStream::WrBin(std::uint32_t, const void* buf, std::uint32_t count) {
  if (fd_ < 0) {
    SetError(w32::ERROR_INVALID_HANDLE);
    return 0;
  }
  if (count > UINT32_MAX - pos_) {
    SetError(w32::ERROR_DISK_FULL);
    return 0;
  }
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t r = ::pwrite(fd_, static_cast<const char*>(buf) + done, count - done, static_cast<off_t>(pos_) + done);
    if (r < 0) {
      if (errno == EINTR) continue;
      SetError(FromErrno(errno, w32::ERROR_WRITE_FAULT));
      break;
    }
    done += static_cast<std::uint32_t>(r);
  }
  pos_ += done;
  return done;
}

// Asked of the system at each call; 0 also stands for a closed file, and larger files are reported
// as UINT32_MAX.
std::uint32_t CFileStream::Size() {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return st.st_size > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(st.st_size);
}

void CFileStream::Seek(std::uint32_t pos) {
  pos_ = pos;
  ClearError();
}

// Unlike the memory stream's, this also lengthens the file, with zeros, when the position is past
// its end.
void CFileStream::Truncate() {
  if (fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(pos_)) != 0) SetError(FromErrno(errno, w32::ERROR_WRITE_FAULT));
}

}  // namespace vstream
