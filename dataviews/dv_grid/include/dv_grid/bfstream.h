// The table file stream: a vstream::CStream over a file that moves whole
// buffers (128,000 bytes unless resized), enciphers each buffer on its own
// after a plain file header when the document is protected, refuses every
// write while status bit 0 is set, checksums the stored file, and reads
// ANSI, UTF-16 and mixed text lines. CBMemoryStream is its memory twin
// (clipboard data), with the same line readers and a Flush that does
// nothing.
//
// Ownership: the stream owns its buffer; the cipher header (gr_dta) and the
// file handle stay the caller's: Done neither flushes nor closes the file.
// Threads: one thread at a time. Errors: never raised; IOresult gives the
// Win32 error of the last operation (a short read gives 38, end of file),
// and chunk writers stop as soon as it is not 0.
#pragma once

#include <cstdint>
#include <vector>

#include "dv_grid/gr_dta.h"
#include "rtbase/file.h"
#include "views/vstream.h"

namespace sw_dlg {

inline constexpr std::uint32_t kStreamCapacity = 128000;
inline constexpr std::uint32_t kStreamCapacityStep = 256;
// Status bit 0: the stream must not write.
inline constexpr std::uint32_t kStatusReadOnly = 0x1;
// A wide line is read into at most this many units.
inline constexpr std::uint32_t kWideLineUnits = 512;
// Code page of narrow text.
inline constexpr std::uint32_t kAnsiCodePage = 1250;

class CBMemoryStream : public vstream::CMemoryStream {
 public:
  CBMemoryStream() = default;
  void SetCphHeader(gr_dta::TCphHeader* header) { cph_ = header; }
  gr_dta::TCphHeader* CphHeader() const { return cph_; }
  std::uint32_t PlainLength() const { return plainLength_; }

  virtual std::uint32_t Flush() { return 0; }
  // The bytes from the position up to end (a chunk's end); 0 once past it,
  // so that a count checked against it is never checked against a wrapped
  // difference.
  std::uint32_t BytesBefore(std::uint32_t end) {
    const std::uint32_t pos = GetPos();
    return pos < end ? end - pos : 0;
  }

  // Not wide: count bytes, of which at most high land in dest; wide: count
  // UTF-16 units (at most 512 kept) converted to CP1250 into dest (at most
  // high characters). dest is terminated. The bytes or units read; a wide
  // read that comes back short gives 0 and leaves dest as it was.
  std::uint32_t RdBinToStr(std::uint32_t high, char* dest, std::uint32_t count, bool wide);
  // Bytes up to a carriage return (the byte after it is consumed too), at
  // most high kept; a failed read ends the line.
  void RdStrA(std::uint32_t high, char* dest);
  // The same on UTF-16 units; a unit 26 ends the line as well.
  void RdStrW(std::uint32_t high, char16_t* dest);
  // A line of either kind into narrow text (the I/O result is cleared first).
  void RdStrT(std::uint32_t high, char* dest, bool wide);

 protected:
  std::uint32_t plainLength_ = 0;
  gr_dta::TCphHeader* cph_ = nullptr;
};

class CBFileStream : public CBMemoryStream {
 public:
  CBFileStream();
  ~CBFileStream() override;

  // Takes an open file (not owned) and allocates the buffer; the size is
  // the file's.
  void Init(rtbase::HFILE file);
  void SetStatus(std::uint32_t status) { status_ = status; }
  std::uint32_t Status() const { return status_; }
  std::uint32_t Capacity() const { return capacity_; }

  void Done() override;
  std::uint32_t RdBin(std::uint32_t bufSize, void* buf, std::uint32_t count) override;
  std::uint32_t WrBin(std::uint32_t bufSize, const void* buf, std::uint32_t count) override;
  std::uint32_t Size() override { return size_; }
  std::uint32_t GetPos() override { return bufStart_ + pos_; }
  void Seek(std::uint32_t pos) override;
  // Cuts the logical size at the position.
  void Truncate() override;
  // 0: nothing; else the capacity becomes bytes rounded up to 256 and the
  // buffer is made anew (its contents are lost).
  bool Resize(std::uint32_t bytes) override;
  // Writes the buffer (unless read-only); the bytes it held.
  std::uint32_t Flush() override;
  // Reads the buffer at the buffer start.
  void Load();
  // The plain header's length; the buffer is loaded from the start and the
  // header's last chaining-length bytes become both seeds.
  void SetOfs(std::uint32_t plainLength);
  // The checksum of the stored bytes after the plain header and the length
  // of the whole file; the position stays.
  bool CalcCRC(std::uint32_t kind, std::uint32_t& sum, std::uint32_t& length);

 private:
  bool Ciphering() const;
  // Enciphers or deciphers len bytes in place, chaining from the seed.
  bool Crypt(bool encrypt, std::uint8_t* data, std::uint32_t len);
  void Allocate();

  rtbase::HFILE file_ = rtbase::INVALID_FILE;
  std::uint32_t status_ = 0;
  std::uint32_t bufStart_ = 0;
  std::uint32_t size_ = 0;
  std::uint32_t valid_ = 0;
  std::uint32_t capacity_ = kStreamCapacity;
  std::uint32_t pos_ = 0;
  bool loaded_ = false;  // the buffer holds the file's bytes at the buffer start
  std::vector<std::uint8_t> buffer_;
  std::vector<std::uint8_t> scratch_;  // a buffer with one chaining block in front
};

}  // namespace sw_dlg
