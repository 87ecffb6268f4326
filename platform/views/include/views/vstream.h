// Positioned byte streams: a file stream and a memory stream behind one
// interface. Every value is read and written field by field, little-endian.
// Positions and sizes are 32-bit. IOresult gives the Win32 error number of
// the last failed operation (0 while none failed since the stream was opened
// or last positioned with Seek).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"

namespace vstream {

// Element kinds of Read/Write: the size of one element and how it is laid
// out in the stream.
enum : std::uint32_t {
  ekBytes = 0,   // bytes as they are
  ekWords = 2,   // 16-bit units
  ekDWords = 4,  // 32-bit values (reading a 4-character id reads it as bytes: use ekId)
  ekId = 5,      // 4-character ids, bytes as they are
  ekPairs = 8,   // two 32-bit values each
};

class CStream {
 public:
  virtual ~CStream();
  virtual void Done() {}

  // Reads up to count bytes; gives the number read (a short read sets
  // ERROR_HANDLE_EOF).
  virtual std::uint32_t RdBin(std::uint32_t bufSize, void* buf, std::uint32_t count) = 0;
  char RdChar();
  bool RdBool();
  std::int8_t RdInt8();
  std::int16_t RdInt16();
  std::int32_t RdInt32();
  std::uint8_t RdCard8();
  std::uint16_t RdCard16();
  std::uint32_t RdCard32();
  float RdReal();
  double RdLngReal();
  // One text line: single bytes up to a carriage return, which ends the
  // line; the byte after it (the line feed) is consumed too. At most high
  // characters are kept and text (high + 1 bytes of room) is always
  // terminated; the rest of a longer line is read and dropped. A failed read
  // ends the line (IOresult tells).
  void RdStr(std::uint32_t high, char* text);

  // Writes count bytes; gives the number written.
  virtual std::uint32_t WrBin(std::uint32_t bufSize, const void* buf, std::uint32_t count) = 0;
  void WrChar(char c);
  void WrBool(bool b);
  void WrInt8(std::int8_t v);
  void WrInt16(std::int16_t v);
  void WrInt32(std::int32_t v);
  void WrCard8(std::uint8_t v);
  void WrCard16(std::uint16_t v);
  void WrCard32(std::uint32_t v);
  void WrReal(float v);
  void WrLngReal(double v);
  // The characters of text up to its terminator or to index high,
  // without a terminator.
  void WrStr(std::uint32_t high, const char* text);
  // Carriage return and line feed.
  void WrLn();
  void WrCharRep(char c, std::uint32_t count);

  // count elements of the kind; gives the number of whole elements moved.
  std::uint32_t Read(std::uint32_t kind, void* buf, std::uint32_t count);
  std::uint32_t Write(std::uint32_t kind, const void* buf, std::uint32_t count);

  virtual std::uint32_t Size() = 0;
  virtual std::uint32_t GetPos() = 0;
  virtual void Seek(std::uint32_t pos) = 0;
  // Cuts the stream at the position.
  virtual void Truncate() = 0;
  virtual qk::DWORD IOresult() { return error_; }
  virtual bool Resize(std::uint32_t bytes) { (void)bytes; return true; }

 protected:
  void SetError(qk::DWORD e) { error_ = e; }
  void ClearError() { error_ = 0; }

 private:
  bool ReadExact(void* buf, std::uint32_t n);
  qk::DWORD error_ = 0;
};

// A stream in memory that grows as it is written.
class CMemoryStream : public CStream {
 public:
  CMemoryStream() = default;
  // A stream holding a copy of the data, positioned at 0.
  void Init(const void* data, std::uint32_t size);
  void Done() override;
  std::uint32_t RdBin(std::uint32_t bufSize, void* buf, std::uint32_t count) override;
  std::uint32_t WrBin(std::uint32_t bufSize, const void* buf, std::uint32_t count) override;
  std::uint32_t Size() override { return size_; }
  std::uint32_t GetPos() override { return pos_; }
  void Seek(std::uint32_t pos) override;
  void Truncate() override;
  // Reserves room for bytes.
  bool Resize(std::uint32_t bytes) override;
  const std::uint8_t* Data() const { return data_.data(); }

 private:
  // The first size_ bytes of data_ are the stream; data_ grows by doubling
  // ahead of the writes, so that a field written at the end is one copy.
  std::vector<std::uint8_t> data_;
  std::uint32_t size_ = 0;
  std::uint32_t pos_ = 0;
};

// A stream on a file. The name is a path of this system (as given, no
// drive mapping here).
class CFileStream : public CStream {
 public:
  enum : std::uint32_t { omRead = 0, omWrite = 1, omReadWrite = 2, omCreate = 3 };
  CFileStream() = default;
  ~CFileStream() override;
  // omRead and omReadWrite open an existing file, omCreate creates or
  // empties it for reading and writing, omWrite creates or empties it for
  // writing. FALSE with IOresult set when it cannot be opened.
  bool Open(const std::string& path, std::uint32_t mode);
  // Closes the file.
  void Done() override;
  bool IsOpen() const { return fd_ >= 0; }
  std::uint32_t RdBin(std::uint32_t bufSize, void* buf, std::uint32_t count) override;
  std::uint32_t WrBin(std::uint32_t bufSize, const void* buf, std::uint32_t count) override;
  std::uint32_t Size() override;
  std::uint32_t GetPos() override { return pos_; }
  void Seek(std::uint32_t pos) override;
  void Truncate() override;

 private:
  int fd_ = -1;
  std::uint32_t pos_ = 0;
};

}  // namespace vstream
