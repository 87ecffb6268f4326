// Whole files through the cipher kinds, in pieces of 20480 bytes (a multiple
// of both block sizes, so the chaining runs on as in one call), and the
// keyed code of a file.
#include "cipher_impl.h"
#include "rtbase/file.h"
#include "rtbase/storage.h"
#include "utilkit/filecipher.h"

namespace utilkit {

namespace {

constexpr std::uint32_t kFilePiece = 20480;
constexpr std::uint32_t kNoAttr = 0xFFFFFFFFu;

// A context in a storage block, released (wiped) when it goes.
struct TScopedContext {
  TCipherContext* ctx = nullptr;
  TScopedContext() { rtbase::StorageAllocate(ctx, sizeof(TCipherContext)); }
  ~TScopedContext() {
    CipherRelease(*ctx);
    rtbase::StorageFree(ctx);
  }
};

std::uint32_t CryptFile(bool encrypt, std::uint32_t kind, std::uint32_t key1Len, const void* key1,
                        std::uint32_t key2Len, const void* key2, std::uint32_t sourceHigh, const char* source,
                        std::uint32_t targetHigh, const char* target, bool inPlace) {
  using namespace rtbase;
  if (kind < kCipherKindFirst || kind > kCipherKindLast) return fcUnknownKind;
  if (!source || (!inPlace && !target)) return !source ? fcSourceNotOpened : fcTargetNotCreated;

  DWORD savedAttr = kNoAttr;
  INT year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  HFILE src;
  if (inPlace) {
    savedAttr = FileGetAttr(sourceHigh, source);
    if (savedAttr != kNoAttr) FileSetAttr(sourceHigh, source, FILE_ATTR_ARCHIVE);
    src = FileOpen(sourceHigh, source, 0);
    if (src != INVALID_FILE) FileGetDateTime(src, year, month, day, hour, minute, second, ms);
  } else {
    src = FileOpenRead(sourceHigh, source, 0);
  }
  auto restoreAttr = [&] {
    if (inPlace && savedAttr != kNoAttr) FileSetAttr(sourceHigh, source, savedAttr);
  };
  if (src == INVALID_FILE) {
    restoreAttr();
    return fcSourceNotOpened;
  }
  HFILE dst = INVALID_FILE;
  if (!inPlace) {
    dst = FileCreate(targetHigh, target, 0);
    if (dst == INVALID_FILE) {
      FileClose(src);
      return fcTargetNotCreated;
    }
  }

  std::uint32_t result = fcDone;
  {
    TScopedContext scoped;
    CipherPrepare(*scoped.ctx, encrypt, kind, key1Len, key1, key2Len, key2);
    std::uint8_t* buf = nullptr;
    StorageAllocate(buf, kFilePiece);
    std::uint32_t size = FileSize(src);
    if (size == 0xFFFFFFFFu) result = fcReadFailed;
    std::uint32_t pos = 0;
    if (result == fcDone) FileSeek(src, 0);
    while (result == fcDone && pos < size) {
      std::uint32_t n = size - pos > kFilePiece ? kFilePiece : size - pos;
      if (FileRead(src, kFilePiece - 1, buf, n) != n) {
        result = fcReadFailed;
        break;
      }
      CipherRun(*scoped.ctx, encrypt, buf, n);
      bool written;
      if (inPlace) {
        written = FileSeek(src, pos) == pos && FileWrite(src, kFilePiece - 1, buf, n);
      } else {
        written = FileWrite(dst, kFilePiece - 1, buf, n);
      }
      if (!written) {
        result = fcWriteFailed;
        break;
      }
      pos += n;
    }
    volatile std::uint8_t* wipe = buf;
    for (std::uint32_t i = 0; i < kFilePiece; ++i) wipe[i] = 0;
    StorageFree(buf);
  }

  if (inPlace) FileSetDateTime(src, year, month, day, hour, minute, second, ms);
  if (!inPlace) {
    FileClose(dst);
    if (result != fcDone) FileDelete(targetHigh, target);
  }
  FileClose(src);
  restoreAttr();
  return result;
}

}  // namespace

std::uint32_t CipherEncryptFile(std::uint32_t kind, std::uint32_t key1Len, const void* key1, std::uint32_t key2Len,
                                const void* key2, std::uint32_t sourceHigh, const char* source,
                                std::uint32_t targetHigh, const char* target, bool inPlace) {
  return CryptFile(true, kind, key1Len, key1, key2Len, key2, sourceHigh, source, targetHigh, target, inPlace);
}

std::uint32_t CipherDecryptFile(std::uint32_t kind, std::uint32_t key1Len, const void* key1, std::uint32_t key2Len,
                                const void* key2, std::uint32_t sourceHigh, const char* source,
                                std::uint32_t targetHigh, const char* target, bool inPlace) {
  return CryptFile(false, kind, key1Len, key1, key2Len, key2, sourceHigh, source, targetHigh, target, inPlace);
}

std::uint32_t CipherMacFile(std::uint32_t kind, std::uint32_t nameHigh, const char* name, std::uint32_t key1Len,
                            const void* key1, std::uint32_t /*key2Len*/, const void* /*key2*/, std::uint32_t& error) {
  using namespace rtbase;
  HFILE h = name ? FileOpenRead(nameHigh, name, FILE_SHARE_READ_) : INVALID_FILE;
  if (h == INVALID_FILE) {
    error = 5;
    return 0;
  }
  if (kind < kCipherKindFirst || kind > kCipherKindLast || kind == 3 || kind == 6 || kind == 8) {
    FileClose(h);
    error = 8;
    return 0;
  }
  TScopedContext scoped;
  CipherPrepare(*scoped.ctx, true, kind, key1Len, key1, 0, nullptr);
  // The code of no data is the start block's first four bytes.
  std::uint32_t code = CipherMacStep(*scoped.ctx, nullptr, 0);
  std::uint8_t* buf = nullptr;
  StorageAllocate(buf, kFilePiece);
  std::uint32_t size = FileSize(h);
  error = 0;
  if (size == 0xFFFFFFFFu) error = 3;
  std::uint32_t left = error ? 0 : size;
  FileSeek(h, 0);
  while (left > 0) {
    std::uint32_t n = left > kFilePiece ? kFilePiece : left;
    if (FileRead(h, kFilePiece - 1, buf, n) != n) {
      error = 3;
      break;
    }
    code = CipherMacStep(*scoped.ctx, buf, n);
    left -= n;
  }
  volatile std::uint8_t* wipe = buf;
  for (std::uint32_t i = 0; i < kFilePiece; ++i) wipe[i] = 0;
  StorageFree(buf);
  FileClose(h);
  return code;
}

}  // namespace utilkit
