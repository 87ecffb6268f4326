// The compiler's source buffers: link, block, file and read-write buffers.
#include "qk_comp/buffers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "qk_err/codes.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "w32/errors.h"
#include "w32/file.h"
#include "w32/memory.h"

namespace qk_comp {

namespace {

// The platform's error for a file too large for the 32-bit data size.
constexpr DWORD kErrorFileTooLarge = 223;
// The read-write buffer's reservation step without a reserve: 64 pages.
constexpr DWORD kDefaultReservePages = 64;

DWORD PageSize() {
  w32::SYSTEM_INFO info;
  w32::GetSystemInfo(&info);
  return info.dwPageSize;
}

// value rounded up to a multiple of unit; 0 when that does not fit 32 bits.
DWORD RoundUp(DWORD value, DWORD unit) {
  const std::uint64_t r = (std::uint64_t(value) + unit - 1) / unit * unit;
  return r > 0xFFFFFFFFu ? 0 : DWORD(r);
}

// The last error of a failed platform call, never 0.
DWORD LastErrorOr(DWORD error, DWORD fallback) { return error != 0 ? error : fallback; }

}  // namespace

// --- CLinkBuffer -------------------------------------------------------------

void CLinkBuffer::Init(const char* text, DWORD length) {
  text_ = text;
  dataSize_ = text ? length : 0;
  position_ = 0;
  readOutPos_ = 0;
  current_ = text_;
}

bool CLinkBuffer::ReadCharacter(std::uint32_t& error, char& ch, bool peek) {
  if (position_ >= dataSize_ || !text_) {
    error = vtape::teEndOfText;
    return false;
  }
  ch = text_[position_];
  if (!peek) {
    ++position_;
    CharacterConsumed();
  }
  return true;
}

DWORD CLinkBuffer::PrepareRead() {
  position_ = 0;
  current_ = text_;
  return 0;
}

bool CLinkBuffer::GetSourceText(DWORD offset, DWORD count, char* destination) {
  if (!text_) return false;
  if (offset >= dataSize_) return true;
  std::memcpy(destination, text_ + offset, std::min(count, dataSize_ - offset));
  return true;
}

void CLinkBuffer::SeekTo(DWORD offset) {
  position_ = std::min(offset, dataSize_);
  current_ = text_ ? text_ + position_ : nullptr;
}

void CLinkBuffer::SeekAbout(std::int32_t delta) {
  const std::int64_t target = std::clamp<std::int64_t>(std::int64_t(position_) + delta, 0, dataSize_);
  position_ = DWORD(target);
  current_ = text_ ? text_ + position_ : nullptr;
}

bool CLinkBuffer::GetChar(char& ch) {
  if (position_ >= dataSize_ || !text_) return false;
  ch = text_[position_];
  return true;
}

DWORD CLinkBuffer::PrepareWrite(bool) { return qk_err::ecSourceTextBufferIsReadOnly; }

// --- CBlockBuffer ------------------------------------------------------------

CBlockBuffer::CBlockBuffer() = default;
CBlockBuffer::~CBlockBuffer() = default;

void CBlockBuffer::Init(DWORD startOffset, DWORD blockSize) {
  if (blockSize == 0 || blockSize == kNoBlockSize) {
    blockSize_ = kDefaultBlockSize;
  } else {
    blockSize_ = RoundUp(blockSize, PageSize());
    if (blockSize_ == 0) blockSize_ = kDefaultBlockSize;
  }
  dataStart_ = startOffset;
  dataSize_ = 0;
  position_ = 0;
  readOutPos_ = 0;
  ForgetBlock();
}

void CBlockBuffer::ForgetBlock() {
  loaded_ = false;
  blockStart_ = 0;
  blockLength_ = 0;
  current_ = block_;
  loadError_ = 0;
}

bool CBlockBuffer::ReadCharacter(std::uint32_t& error, char& ch, bool peek) {
  // Within the block in memory the character is taken directly; at its end
  // the next block is loaded through the virtual operations.
  if (InBlock(position_) && position_ < dataSize_) {
    ch = *current_;
    if (!peek) {
      ++position_;
      ++current_;
      CharacterConsumed();
    }
    return true;
  }
  return CSourceTextBuffer::ReadCharacter(error, ch, peek);
}

void CBlockBuffer::Done() {
  ForgetBlock();
  CSourceTextBuffer::Done();
}

DWORD CBlockBuffer::PrepareRead() {
  ForgetBlock();
  SeekTo(dataStart_);
  return 0;
}

DWORD CBlockBuffer::ReadFinished() {
  position_ = 0;
  return 0;
}

bool CBlockBuffer::GetSourceText(DWORD offset, DWORD count, char* destination) {
  if (!block_ && !loaded_) return false;
  DWORD copied = 0;
  while (copied < count) {
    SeekTo(offset + copied);
    if (position_ >= dataSize_ || !InBlock(position_)) return false;
    const DWORD available = blockLength_ - (position_ - blockStart_);
    const DWORD n = std::min(count - copied, available);
    std::memcpy(destination + copied, current_, n);
    copied += n;
  }
  SeekTo(offset + copied);
  return true;
}

void CBlockBuffer::SeekTo(DWORD offset) {
  if (offset >= dataSize_) {
    position_ = dataSize_;
    return;
  }
  if (offset < dataStart_) offset = dataStart_;
  if (!InBlock(offset)) {
    if (loadError_ != 0) {
      // Reading has ended at a block that could not be loaded.
      position_ = offset;
      return;
    }
    DWORD start = 0, length = 0;
    const DWORD code = LoadBlock(offset, start, length);
    if (code != 0 || offset < start || offset - start >= length) {
      loadError_ = code != 0 ? code : DWORD(w32::ERROR_HANDLE_EOF);
      loaded_ = false;
      position_ = offset;
      return;
    }
    blockStart_ = start;
    blockLength_ = length;
    loaded_ = true;
  }
  position_ = offset;
  current_ = block_ + (offset - blockStart_);
}

void CBlockBuffer::SeekAbout(std::int32_t delta) {
  const std::int64_t target = std::clamp<std::int64_t>(std::int64_t(position_) + delta, 0, 0xFFFFFFFF);
  SeekTo(DWORD(target));
}

bool CBlockBuffer::GetChar(char& ch) {
  if (position_ >= dataSize_ || loadError_ != 0) return false;
  if (!InBlock(position_)) {
    SeekTo(position_);
    if (!InBlock(position_)) return false;
  }
  ch = *current_;
  return true;
}

DWORD CBlockBuffer::PrepareWrite(bool reset) {
  loadError_ = 0;
  if (reset) {
    dataSize_ = 0;
    position_ = 0;
    blockStart_ = 0;
    blockLength_ = 0;
    current_ = block_;
    loaded_ = true;
  }
  return 0;
}

DWORD CBlockBuffer::WrittingFinished() { return SaveBlock(blockStart_, blockLength_); }

DWORD CBlockBuffer::StoreBinaryBlock(const void* data, DWORD length) {
  const char* from = static_cast<const char*>(data);
  while (length > 0) {
    if (!block_) return w32::ERROR_NOT_ENOUGH_MEMORY;
    const DWORD room = blockSize_ - blockLength_;
    const DWORD n = std::min(room, length);
    std::memcpy(block_ + blockLength_, from, n);
    blockLength_ += n;
    dataSize_ += n;
    position_ += n;
    current_ = block_ + blockLength_;
    from += n;
    length -= n;
    if (length > 0) {
      const DWORD code = SaveBlock(blockStart_, blockLength_);
      if (code != 0) return code;
    }
  }
  return 0;
}

DWORD CBlockBuffer::LoadBlock(DWORD offset, DWORD& blockStart, DWORD& blockLength) {
  blockStart = offset;
  blockLength = offset < dataSize_ ? std::min(dataSize_ - offset, blockSize_) : 0;
  return 0;
}

DWORD CBlockBuffer::SaveBlock(DWORD, DWORD) {
  blockStart_ = position_;
  blockLength_ = 0;
  current_ = block_;
  return 0;
}

// --- CFileBuffer -------------------------------------------------------------

CFileBuffer::CFileBuffer() : file_(w32::INVALID_HANDLE_VALUE) {}

CFileBuffer::~CFileBuffer() { FlushAndCloseFile(); }

void CFileBuffer::Done() {
  if (writing_) {
    WrittingFinished();
  } else {
    FlushAndCloseFile();
  }
  CBlockBuffer::Done();
}

DWORD CFileBuffer::InitFile(w32::HANDLE file, DWORD flags, DWORD blockSize) {
  if (file == file_ && file != w32::INVALID_HANDLE_VALUE) return 0;
  Done();
  if (file == w32::INVALID_HANDLE_VALUE) {
    dataSize_ = 0;
    return w32::ERROR_INVALID_PARAMETER;
  }
  file_ = file;
  flags_ = flags & ~fbOwnsFile;
  CBlockBuffer::Init(0, blockSize);
  DWORD sizeHigh = 0;
  w32::SetLastError(0);
  const DWORD size = w32::GetFileSize(file, &sizeHigh);
  if (size == 0xFFFFFFFF && w32::GetLastError() != 0) return w32::GetLastError();
  if (sizeHigh != 0) return kErrorFileTooLarge;  // never cut to 32 bits
  dataSize_ = size;
  if (flags_ & fbMapped) {
    const bool writable = (flags_ & fbWritable) != 0;
    mapping_ = w32::CreateFileMappingA(file, nullptr, writable ? w32::PAGE_READWRITE : w32::PAGE_READONLY, 0, 0,
                                       nullptr);
    if (!mapping_) return LastErrorOr(w32::GetLastError(), w32::ERROR_INVALID_HANDLE);
  }
  return 0;
}

DWORD CFileBuffer::InitPath(DWORD high, const char* path, DWORD flags, DWORD blockSize) {
  const DWORD length = rtbase::StrLength(high, path);
  if (file_ != w32::INVALID_HANDLE_VALUE && rtbase::StrCompare(kMaxPathHigh, path_, high, path) == 0 &&
      length <= kMaxPathHigh) {
    rtbase::FileSeek(file_, 0);
    flags_ |= fbOwnsFile;
    return 0;
  }
  FlushAndCloseFile();
  const w32::HANDLE file = (flags & fbWritable) ? rtbase::FileCreate(high, path, 0)
                                                : rtbase::FileOpenRead(high, path, rtbase::FILE_SHARE_READ_);
  if (file == rtbase::INVALID_FILE) {
    dataSize_ = 0;
    return LastErrorOr(rtbase::FileLastError(), w32::ERROR_OPEN_FAILED);
  }
  const DWORD result = InitFile(file, flags, blockSize);
  rtbase::StrAssign(kMaxPathHigh, path_, high, path);
  flags_ |= fbOwnsFile;
  return result;
}

DWORD CFileBuffer::PrepareRead() {
  if (file_ == w32::INVALID_HANDLE_VALUE) return w32::ERROR_FILE_NOT_FOUND;
  return CBlockBuffer::PrepareRead();
}

DWORD CFileBuffer::ReadFinished() {
  if (file_ == w32::INVALID_HANDLE_VALUE) return 0;
  FlushAndCloseFile();
  position_ = 0;
  return 0;
}

bool CFileBuffer::GetChar(char& ch) {
  if (file_ == w32::INVALID_HANDLE_VALUE) return false;
  return CBlockBuffer::GetChar(ch);
}

DWORD CFileBuffer::PrepareWrite(bool reset) {
  if (file_ == w32::INVALID_HANDLE_VALUE) return w32::ERROR_FILE_NOT_FOUND;
  if (!(flags_ & fbWritable)) return w32::ERROR_ACCESS_DENIED;
  // Only writing from empty is possible; appending is refused, not asserted.
  if (!reset) return w32::ERROR_INVALID_PARAMETER;
  UnmapViewOfFile();
  if (!block_ || !ownsBlock_) {
    block_ = static_cast<char*>(std::malloc(blockSize_));
    if (!block_) return w32::ERROR_NOT_ENOUGH_MEMORY;
    ownsBlock_ = true;
  }
  writing_ = true;
  return CBlockBuffer::PrepareWrite(true);
}

DWORD CFileBuffer::WrittingFinished() {
  if (file_ == w32::INVALID_HANDLE_VALUE) return 0;
  const DWORD code = writing_ ? SaveBlock(blockStart_, blockLength_) : 0;
  writing_ = false;
  FlushAndCloseFile();
  return code;
}

DWORD CFileBuffer::LoadBlock(DWORD offset, DWORD& blockStart, DWORD& blockLength) {
  if (file_ == w32::INVALID_HANDLE_VALUE) return w32::ERROR_INVALID_HANDLE;
  // The file may have shrunk since it was taken: a block past its end is
  // refused instead of being read or mapped.
  DWORD sizeHigh = 0;
  const DWORD fileSize = w32::GetFileSize(file_, &sizeHigh);
  if (flags_ & fbMapped) {
    if (!mapping_) return w32::ERROR_INVALID_HANDLE;
    CBlockBuffer::LoadBlock(offset / blockSize_ * blockSize_, blockStart, blockLength);
    if (sizeHigh == 0 && std::uint64_t(blockStart) + blockLength > fileSize) return w32::ERROR_HANDLE_EOF;
    UnmapViewOfFile();
    const bool writable = (flags_ & fbWritable) != 0;
    void* view = w32::MapViewOfFile(mapping_, writable ? w32::FILE_MAP_WRITE : w32::FILE_MAP_READ, 0, blockStart,
                                    blockLength);
    if (!view) return LastErrorOr(w32::GetLastError(), w32::ERROR_NOT_ENOUGH_MEMORY);
    view_ = static_cast<char*>(view);
    block_ = view_;
    return 0;
  }
  CBlockBuffer::LoadBlock(offset, blockStart, blockLength);
  if (sizeHigh == 0 && std::uint64_t(blockStart) + blockLength > fileSize) return w32::ERROR_HANDLE_EOF;
  if (!block_ || !ownsBlock_) {
    block_ = static_cast<char*>(std::malloc(blockSize_));
    if (!block_) return w32::ERROR_NOT_ENOUGH_MEMORY;
    ownsBlock_ = true;
  }
  if (rtbase::FileSeek(file_, blockStart) != blockStart)
    return LastErrorOr(rtbase::FileLastError(), w32::ERROR_NEGATIVE_SEEK);
  const DWORD read = rtbase::FileRead(file_, blockSize_ - 1, block_, blockLength);
  if (read != blockLength) return LastErrorOr(rtbase::FileLastError(), w32::ERROR_HANDLE_EOF);
  return 0;
}

DWORD CFileBuffer::SaveBlock(DWORD start, DWORD length) {
  if (length > 0 && !rtbase::FileWrite(file_, length - 1, block_, length))
    return LastErrorOr(rtbase::FileLastError(), w32::ERROR_WRITE_FAULT);
  return CBlockBuffer::SaveBlock(start, length);
}

void CFileBuffer::AllocateBuffer(DWORD size) {
  if (dataSize_ < size) FreeBlockMemory();
  if (!block_) {
    const DWORD bytes = (flags_ & fbWritable) ? size : std::min(size, dataSize_);
    block_ = static_cast<char*>(std::malloc(bytes ? bytes : 1));
    ownsBlock_ = block_ != nullptr;
  }
  blockSize_ = size;
}

void CFileBuffer::UnmapViewOfFile() {
  if (!view_) return;
  w32::FlushViewOfFile(view_, 0);
  w32::UnmapViewOfFile(view_);
  if (block_ == view_) block_ = nullptr;
  view_ = nullptr;
  loaded_ = false;
  current_ = nullptr;
}

void CFileBuffer::FreeBlockMemory() {
  if (ownsBlock_) std::free(block_);
  if (ownsBlock_ || block_ == view_) block_ = nullptr;
  ownsBlock_ = false;
  loaded_ = false;
  current_ = nullptr;
}

DWORD CFileBuffer::FlushAndCloseFile() {
  UnmapViewOfFile();
  if (mapping_) {
    w32::CloseHandle(mapping_);
    mapping_ = nullptr;
  }
  FreeBlockMemory();
  if (file_ != w32::INVALID_HANDLE_VALUE) {
    if (flags_ & fbWritable) rtbase::FileFlush(file_);
    if (flags_ & fbOwnsFile) rtbase::FileClose(file_);
    file_ = w32::INVALID_HANDLE_VALUE;
  }
  path_[0] = 0;
  flags_ &= ~fbOwnsFile;
  writing_ = false;
  return 0;
}

// --- CRWBuffer ---------------------------------------------------------------

CRWBuffer::CRWBuffer() = default;

CRWBuffer::~CRWBuffer() { Release(); }

void CRWBuffer::Init(DWORD reserve) {
  Release();
  pageSize_ = PageSize();
  reserveStep_ = (reserve == 0 || reserve == kNoBlockSize) ? kDefaultReservePages * pageSize_
                                                           : reserve / pageSize_ * pageSize_ + pageSize_;
  committed_ = 0;
  CBlockBuffer::Init(0, pageSize_);
}

void CRWBuffer::Release() {
  if (base_) w32::VirtualFree(base_, 0, w32::MEM_RELEASE);
  base_ = nullptr;
  block_ = nullptr;
  current_ = nullptr;
  loaded_ = false;
  committed_ = 0;
  reserved_ = 0;
}

void CRWBuffer::Done() {
  // Reading and writing finish in the memory before it is given back.
  CBlockBuffer::Done();
  Release();
}

void CRWBuffer::Rebase() {
  block_ = base_ ? base_ + blockStart_ : nullptr;
  current_ = block_ ? block_ + (position_ >= blockStart_ ? position_ - blockStart_ : 0) : nullptr;
}

bool CRWBuffer::EnlargeBuffer(DWORD size) {
  if (committed_ >= size && base_) return true;
  if (pageSize_ == 0) Init(0);
  const DWORD wanted = RoundUp(size ? size : 1, pageSize_);
  if (wanted == 0) return false;
  if (!base_ || reserved_ < wanted) {
    std::uint64_t newReserved = reserved_;
    while (newReserved < wanted) newReserved += reserveStep_;
    if (newReserved > 0xFFFFFFFFu) newReserved = wanted;
    char* fresh = static_cast<char*>(w32::VirtualAlloc(nullptr, std::size_t(newReserved), w32::MEM_RESERVE,
                                                       w32::PAGE_READWRITE));
    if (!fresh || !w32::VirtualAlloc(fresh, wanted, w32::MEM_COMMIT, w32::PAGE_READWRITE)) {
      if (fresh) w32::VirtualFree(fresh, 0, w32::MEM_RELEASE);
      reserved_ = 0;
      return false;
    }
    if (base_) {
      std::memcpy(fresh, base_, std::min(dataSize_, committed_));
      w32::VirtualFree(base_, 0, w32::MEM_RELEASE);
    }
    base_ = fresh;
    reserved_ = DWORD(newReserved);
  } else if (!w32::VirtualAlloc(base_ + committed_, wanted - committed_, w32::MEM_COMMIT, w32::PAGE_READWRITE)) {
    return false;
  }
  committed_ = wanted;
  Rebase();
  return true;
}

void CRWBuffer::ShrinkBuffer(DWORD size) {
  if (!base_) return;
  const DWORD keep = RoundUp(size, pageSize_);
  if (keep >= committed_) return;
  w32::VirtualFree(base_ + keep, committed_ - keep, w32::MEM_DECOMMIT);
  committed_ = keep;
}

void CRWBuffer::Reset() {
  if (EnlargeBuffer(pageSize_ ? pageSize_ : PageSize())) ShrinkBuffer(pageSize_);
}

DWORD CRWBuffer::ReadFinished() {
  Reset();
  position_ = 0;
  loaded_ = false;
  return 0;
}

DWORD CRWBuffer::PrepareWrite(bool reset) {
  if (reset) Reset();
  if (!base_) return LastErrorOr(w32::GetLastError(), w32::ERROR_NOT_ENOUGH_MEMORY);
  if (reset) {
    block_ = base_;
    return CBlockBuffer::PrepareWrite(true);
  }
  // Appending: the block goes on from the end of the data.
  blockStart_ = position_ = dataSize_;
  blockLength_ = 0;
  if (!EnlargeBuffer(dataSize_ + pageSize_)) return LastErrorOr(w32::GetLastError(), w32::ERROR_NOT_ENOUGH_MEMORY);
  Rebase();
  loaded_ = true;
  return CBlockBuffer::PrepareWrite(false);
}

DWORD CRWBuffer::LoadBlock(DWORD offset, DWORD& blockStart, DWORD& blockLength) {
  if (offset > dataSize_) {
    blockStart = dataSize_;
    blockLength = 0;
  } else {
    blockStart = 0;
    blockLength = dataSize_;
  }
  block_ = base_ ? base_ + blockStart : nullptr;
  return base_ || dataSize_ == 0 ? 0 : DWORD(w32::ERROR_INVALID_ADDRESS);
}

DWORD CRWBuffer::SaveBlock(DWORD start, DWORD length) {
  const std::uint64_t needed = std::uint64_t(start) + length + pageSize_;
  if (needed > 0xFFFFFFFFu || !EnlargeBuffer(DWORD(needed)))
    return LastErrorOr(w32::GetLastError(), w32::ERROR_NOT_ENOUGH_MEMORY);
  block_ = base_ + position_;
  blockStart_ = position_;
  blockLength_ = 0;
  current_ = block_;
  return 0;
}

}  // namespace qk_comp
