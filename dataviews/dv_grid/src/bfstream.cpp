// The buffered table file stream and its memory twin: buffered file I/O,
// the per-buffer cipher after the plain header, the checksum of the stored
// file and the text line readers.
#include "dv_grid/bfstream.h"

#include <algorithm>
#include <cstring>

#include "utilkit/checksum.h"
#include "w32/errors.h"

namespace sw_dlg {

namespace {

constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kEndOfText = 26;
// The largest chaining block of a cipher kind.
constexpr std::uint32_t kMaxChain = 16;

}  // namespace

// --- Line readers (both streams) ----------------------------------------------------------------

std::uint32_t CBMemoryStream::RdBinToStr(std::uint32_t high, char* dest, std::uint32_t count, bool wide) {
  if (!wide) {
    const std::uint32_t keep = std::min(count, high);
    std::uint32_t got = RdBin(keep, dest, keep);
    dest[got] = 0;
    if (got < keep) return got;
    // The rest of the field is read and dropped.
    char skip[256];
    while (got < count) {
      const std::uint32_t step = std::min<std::uint32_t>(count - got, sizeof skip);
      const std::uint32_t n = RdBin(step, skip, step);
      got += n;
      if (n < step) break;
    }
    return got;
  }
  char16_t units[kWideLineUnits];
  std::uint32_t got = 0;
  while (got < count) {
    std::uint8_t b[2];
    if (RdBin(2, b, 2) != 2) return 0;
    if (got < kWideLineUnits) units[got] = static_cast<char16_t>(b[0] | b[1] << 8);
    ++got;
  }
  std::uint32_t length = high;
  gr_dta::U2AP(kAnsiCodePage, units, std::min(count, kWideLineUnits), dest, length);
  dest[std::min(length, high)] = 0;
  return got;
}

void CBMemoryStream::RdStrA(std::uint32_t high, char* dest) { RdStr(high, dest); }

void CBMemoryStream::RdStrW(std::uint32_t high, char16_t* dest) {
  std::uint32_t n = 0;
  std::uint8_t b[2];
  while (RdBin(2, b, 2) == 2) {
    const char16_t u = static_cast<char16_t>(b[0] | b[1] << 8);
    if (u == kCarriageReturn) {
      RdBin(2, b, 2);
      break;
    }
    if (u == kEndOfText) break;
    if (n < high) dest[n++] = u;
  }
  dest[n] = 0;
}

void CBMemoryStream::RdStrT(std::uint32_t high, char* dest, bool wide) {
  ClearError();
  dest[0] = 0;
  if (!wide) {
    RdStr(high, dest);
    return;
  }
  char16_t units[kWideLineUnits + 1];
  RdStrW(kWideLineUnits, units);
  std::uint32_t n = 0;
  while (units[n]) ++n;
  if (n == 0) return;
  std::uint32_t length = high;
  gr_dta::U2AP(kAnsiCodePage, units, n, dest, length);
  dest[std::min(length, high)] = 0;
}

// --- CBFileStream ---------------------------------------------------------------------------------

CBFileStream::CBFileStream() = default;
CBFileStream::~CBFileStream() = default;

void CBFileStream::Allocate() {
  buffer_.assign(capacity_, 0);
  scratch_.assign(capacity_ + kMaxChain, 0);
}

void CBFileStream::Init(rtbase::HFILE file) {
  Allocate();
  file_ = file;
  const std::uint32_t size = rtbase::FileSize(file);
  size_ = size == rtbase::kFileSizeFailed ? 0 : size;
  bufStart_ = pos_ = valid_ = 0;
  loaded_ = false;
}

void CBFileStream::Done() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  scratch_.clear();
  scratch_.shrink_to_fit();
  cph_ = nullptr;
}

bool CBFileStream::Resize(std::uint32_t bytes) {
  if (bytes == 0) return true;
  const std::uint64_t rounded = (std::uint64_t(bytes) + kStreamCapacityStep - 1) / kStreamCapacityStep * kStreamCapacityStep;
  capacity_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(rounded, 0xFFFFFF00u));
  Allocate();
  pos_ = valid_ = 0;
  loaded_ = false;
  return true;
}

bool CBFileStream::Ciphering() const { return cph_ && cph_->enciphered != 0; }

bool CBFileStream::Crypt(bool encrypt, std::uint8_t* data, std::uint32_t len) {
  if (len == 0) return true;
  // Every buffer chains from the seed on its own. The cipher's chaining
  // block is not reachable from outside the cipher library, so each buffer
  // runs through a fresh context with one block in front of it that brings
  // the chaining to the seed: deciphering, the seed itself; enciphering,
  // the block that enciphers to the seed.
  const std::uint32_t chain = cph_->chainLength;
  const std::uint32_t l = std::min(chain, kMaxChain);
  const std::uint32_t keyLength = static_cast<std::uint32_t>(strnlen(cph_->openPassword, sizeof cph_->openPassword));
  const std::uint8_t* seed = encrypt ? cph_->encryptSeed : cph_->decryptSeed;
  std::memcpy(scratch_.data(), seed, l);
  const std::uint32_t kind = cph_->cipherKind;
  if (encrypt) {
    utilkit::TCipherContext* lead = utilkit::CipherOpen(false, kind, keyLength, cph_->openPassword, 0, nullptr);
    if (!lead) return false;
    utilkit::CipherDecryptWith(scratch_.data(), l, lead);
    utilkit::CipherClose(lead);
  }
  utilkit::TCipherContext* ctx = utilkit::CipherOpen(encrypt, kind, keyLength, cph_->openPassword, 0, nullptr);
  if (!ctx) return false;
  std::memcpy(scratch_.data() + l, data, len);
  if (encrypt)
    utilkit::CipherEncryptWith(scratch_.data(), l + len, ctx);
  else
    utilkit::CipherDecryptWith(scratch_.data(), l + len, ctx);
  utilkit::CipherClose(ctx);
  std::memcpy(data, scratch_.data() + l, len);
  std::memset(scratch_.data(), 0, l + len);
  return true;
}

void CBFileStream::Load() {
  pos_ = 0;
  valid_ = 0;
  loaded_ = !buffer_.empty();
  if (buffer_.empty()) return;
  rtbase::FileSeek(file_, bufStart_);
  valid_ = rtbase::FileRead(file_, capacity_ - 1, buffer_.data(), capacity_);
  SetError(rtbase::FileLastError());
  if (Ciphering() && plainLength_ != 0) {
    const std::uint32_t from = bufStart_ == 0 ? std::min(plainLength_, valid_) : 0;
    if (!Crypt(false, buffer_.data() + from, valid_ - from)) SetError(w32::ERROR_INVALID_PARAMETER);
  }
}

std::uint32_t CBFileStream::Flush() {
  const std::uint32_t n = std::max(pos_, valid_);
  if (n == 0) return 0;
  if (!(status_ & kStatusReadOnly) && !buffer_.empty()) {
    rtbase::FileSeek(file_, bufStart_);
    bool ok = true;
    if (Ciphering()) {
      const std::uint32_t from = bufStart_ == 0 ? std::min(plainLength_, n) : 0;
      ok = Crypt(true, buffer_.data() + from, n - from);
    }
    if (ok) {
      rtbase::FileWrite(file_, capacity_ - 1, buffer_.data(), n);
      SetError(rtbase::FileLastError());
    } else {
      // Plain text is never written where a cipher was asked for.
      SetError(w32::ERROR_INVALID_PARAMETER);
    }
    bufStart_ += n;
    // The buffer no longer holds the file's bytes at the new start.
    valid_ = 0;
    loaded_ = false;
  }
  pos_ = 0;
  return n;
}

std::uint32_t CBFileStream::RdBin(std::uint32_t, void* buf, std::uint32_t count) {
  auto* out = static_cast<std::uint8_t*>(buf);
  std::uint32_t done = 0;
  if (buffer_.empty() || bufStart_ >= size_) {
    if (count > 0) SetError(w32::ERROR_HANDLE_EOF);
    return 0;
  }
  if (!loaded_) {
    // Positioned but never loaded here (a seek right after Init).
    const std::uint32_t at = pos_;
    Load();
    pos_ = at;
  } else if (pos_ == 0) {
    Load();
  }
  while (done < count) {
    if (pos_ >= capacity_) {
      bufStart_ += capacity_;
      pos_ = 0;
      if (bufStart_ >= size_) break;
      Load();
    }
    // Only what the last load read is handed out.
    const std::uint32_t avail = valid_ > pos_ ? valid_ - pos_ : 0;
    if (avail == 0) break;
    const std::uint32_t k = std::min(count - done, avail);
    std::memcpy(out + done, buffer_.data() + pos_, k);
    pos_ += k;
    done += k;
  }
  if (pos_ >= capacity_) {
    bufStart_ += capacity_;
    pos_ = 0;
  }
  if (done < count)
    SetError(w32::ERROR_HANDLE_EOF);
  else
    ClearError();
  return done;
}

std::uint32_t CBFileStream::WrBin(std::uint32_t, const void* buf, std::uint32_t count) {
  if ((status_ & kStatusReadOnly) || buffer_.empty()) return 0;
  const std::uint64_t end = std::uint64_t(GetPos()) + count;
  if (end > 0xFFFFFFFFu) {
    SetError(w32::ERROR_DISK_FULL);
    return 0;
  }
  if (end > size_) size_ = static_cast<std::uint32_t>(end);
  ClearError();
  const auto* in = static_cast<const std::uint8_t*>(buf);
  std::uint32_t done = 0;
  while (done < count) {
    if (pos_ >= capacity_) {
      Flush();
      if (IOresult() != 0) return done;
    }
    const std::uint32_t k = std::min(count - done, capacity_ - pos_);
    std::memcpy(buffer_.data() + pos_, in + done, k);
    pos_ += k;
    done += k;
  }
  if (pos_ == capacity_) Flush();
  return done;
}

void CBFileStream::Seek(std::uint32_t p) {
  if (p < bufStart_ || p - bufStart_ > capacity_) {
    Flush();
    bufStart_ = p / capacity_ * capacity_;
    Load();
  }
  pos_ = p - bufStart_;
}

void CBFileStream::Truncate() { size_ = GetPos(); }

void CBFileStream::SetOfs(std::uint32_t h) {
  plainLength_ = h;
  bufStart_ = 0;
  // Loaded as stored first: the seeds come from the plain header, and the
  // rest of the buffer is deciphered with them.
  const std::uint32_t keep = plainLength_;
  plainLength_ = 0;
  Load();
  plainLength_ = keep;
  if (!cph_) return;
  const std::uint32_t chain = cph_->chainLength;
  const std::uint32_t l = std::min(chain, kMaxChain);
  if (h >= l && h <= valid_) {
    std::memcpy(cph_->decryptSeed, buffer_.data() + h - l, l);
    std::memcpy(cph_->encryptSeed, buffer_.data() + h - l, l);
  }
  if (Ciphering() && h != 0 && h < valid_ && !Crypt(false, buffer_.data() + h, valid_ - h))
    SetError(w32::ERROR_INVALID_PARAMETER);
}

bool CBFileStream::CalcCRC(std::uint32_t kind, std::uint32_t& sum, std::uint32_t& length) {
  const std::uint32_t at = GetPos();
  Flush();
  sum = 0;
  length = 0;
  std::vector<std::uint8_t> block(capacity_);
  rtbase::FileSeek(file_, 0);
  for (;;) {
    const std::uint32_t n = rtbase::FileRead(file_, capacity_ - 1, block.data(), capacity_);
    const std::uint64_t blockStart = length;
    length += n;
    if (length > plainLength_) {
      const std::uint32_t from = blockStart >= plainLength_ ? 0 : static_cast<std::uint32_t>(plainLength_ - blockStart);
      sum = utilkit::ChecksumUpdate(kind, block.data() + from, n - from, sum);
    }
    if (n < capacity_) break;
  }
  bufStart_ = at / capacity_ * capacity_;
  Load();
  pos_ = at - bufStart_;
  return true;
}

}  // namespace sw_dlg
