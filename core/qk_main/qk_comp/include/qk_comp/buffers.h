// The compiler's source buffers: the text handed to the tape reader from
// memory the caller holds (CLinkBuffer), from blocks (CBlockBuffer), from a
// file mapped into memory or read block by block (CFileBuffer, which the
// compiled-application format derives its buffer from), and from growable
// memory that is written and then read back (CRWBuffer). None of them
// converts text: bytes are handed over as characters.
//
// Ownership: a link buffer reads the caller's text and never frees it; the
// other buffers own their block memory, views and mappings, and a file buffer
// closes its file when it opened it (or was told to own it). Every buffer
// ends its use in Done, which its destructor also runs.
//
// Errors: the preparing and storing operations answer 0, a platform error
// code or a status code of qk_err/codes.h. A block that cannot be loaded
// while reading (the file shrank, a read or a view failed) ends the text for
// the reader; the error is kept for the caller (GetLoadError) until the next
// PrepareRead or PrepareWrite.
//
// Threads: a buffer belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_expr/source_buffer.h"
#include "w32/handle.h"

namespace qk_comp {

using qk::DWORD;

// Block sizes: the default block, used for a block size of 0 or -1.
inline constexpr DWORD kDefaultBlockSize = 0x40000;
inline constexpr DWORD kNoBlockSize = 0xFFFFFFFF;

// Flag bits of a file buffer.
inline constexpr DWORD fbWritable = 1u << 1;
inline constexpr DWORD fbMapped = 1u << 16;       // the file is mapped into memory
inline constexpr DWORD fbReadBlocks = 1u << 17;   // the file is read block by block
inline constexpr DWORD fbOwnsFile = 1u << 31;     // the buffer closes the file

inline constexpr DWORD kMaxPathHigh = 259;         // a file path of 260 characters

// A text block in memory that the caller keeps.
class CLinkBuffer : public qk_expr::CSourceTextBuffer {
 public:
  // Reads length bytes of text (not copied); the position is 0.
  void Init(const char* text, DWORD length);

  bool ReadCharacter(std::uint32_t& error, char& ch, bool peek) override;
  DWORD GetBufferId() override { return qk_expr::kLinkBufferId; }
  DWORD PrepareRead() override;
  bool GetSourceText(DWORD offset, DWORD count, char* destination) override;
  // Position := offset, clamped to 0 and the data size.
  void SeekTo(DWORD offset) override;
  void SeekAbout(std::int32_t delta) override;
  bool GetChar(char& ch) override;
  // A link buffer cannot be written: qk_err::ecSourceTextBufferIsReadOnly.
  DWORD PrepareWrite(bool reset) override;

 protected:
  const char* text_ = nullptr;
  const char* current_ = nullptr;
};

// Data made of blocks: one block is in memory at a time; LoadBlock brings
// the block that holds an offset and SaveBlock empties a written block.
// The base keeps its data in the block memory its derived class provides.
class CBlockBuffer : public qk_expr::CSourceTextBuffer {
 public:
  CBlockBuffer();
  ~CBlockBuffer() override;
  // Block size := blockSize rounded up to whole memory pages, or
  // kDefaultBlockSize for 0 and kNoBlockSize; the data starts at
  // startOffset; data size and position 0.
  void Init(DWORD startOffset, DWORD blockSize);

  bool ReadCharacter(std::uint32_t& error, char& ch, bool peek) override;
  DWORD GetBufferId() override { return qk_expr::kBlockBufferId; }
  void Done() override;
  // Seeks to the data start; 0.
  DWORD PrepareRead() override;
  // Position 0; 0.
  DWORD ReadFinished() override;
  // Copies across blocks, moving the position; FALSE without block memory,
  // when the data ends first or a block cannot be loaded.
  bool GetSourceText(DWORD offset, DWORD count, char* destination) override;
  // An offset at or beyond the data size moves to the data size and loads
  // nothing; one before the data start is taken as the data start; the
  // block that holds it is loaded when it is not in memory.
  void SeekTo(DWORD offset) override;
  void SeekAbout(std::int32_t delta) override;
  bool GetChar(char& ch) override;
  // With reset the data is emptied for writing; without, writing appends.
  DWORD PrepareWrite(bool reset) override;
  // Saves the last block.
  DWORD WrittingFinished() override;
  DWORD GetCurrentStoreOffset() override { return position_; }
  // Appends bytes, saving each block that fills (SaveBlock); the first
  // failing save ends the store with its code.
  DWORD StoreBinaryBlock(const void* data, DWORD length) override;

  // The block that holds offset: blockStart := offset, blockLength := what
  // is left of the data, at most a block (the memory holds the data).
  virtual DWORD LoadBlock(DWORD offset, DWORD& blockStart, DWORD& blockLength);
  // The next block starts at the position, empty.
  virtual DWORD SaveBlock(DWORD start, DWORD length);

  DWORD GetBlockSize() const { return blockSize_; }
  DWORD GetBlockStart() const { return blockStart_; }
  DWORD GetBlockLength() const { return blockLength_; }
  DWORD GetDataStart() const { return dataStart_; }
  // The error of the block load that ended reading, 0 when none did.
  DWORD GetLoadError() const { return loadError_; }

 protected:
  // Whether offset lies in the block in memory.
  bool InBlock(DWORD offset) const {
    return loaded_ && offset >= blockStart_ && offset - blockStart_ < blockLength_;
  }
  // Starts reading afresh: no block in memory, no load error.
  void ForgetBlock();

  DWORD dataStart_ = 0;
  char* block_ = nullptr;     // block memory
  DWORD blockSize_ = 0;
  DWORD blockStart_ = 0;      // offset of the block's first byte
  DWORD blockLength_ = 0;     // valid bytes in the block
  char* current_ = nullptr;   // the position's byte in the block
  bool loaded_ = false;
  DWORD loadError_ = 0;
};

// A file read block by block into memory (fbReadBlocks) or mapped into
// memory a block at a time (fbMapped); written block by block.
class CFileBuffer : public CBlockBuffer {
 public:
  CFileBuffer();
  ~CFileBuffer() override;

  // Takes an open file (the caller keeps it unless flags has fbOwnsFile set
  // later by InitPath). The same handle again: 0 at once. Otherwise the
  // buffer is ended first; -1: data size 0 and 87. A file of 4 GiB or more
  // is refused with the platform's "file too large" error. With fbMapped
  // the whole file is mapped (read-write with fbWritable).
  DWORD InitFile(w32::HANDLE file, DWORD flags, DWORD blockSize);
  // Opens the file of a path (fbWritable: created anew, not shared; else
  // read-only with shared reading) and takes it as InitFile does; the
  // buffer owns it. The path it already holds open is rewound instead.
  DWORD InitPath(DWORD high, const char* path, DWORD flags, DWORD blockSize);

  DWORD GetBufferId() override { return qk_expr::kFileBufferId; }
  void Done() override;
  // No file: 2.
  DWORD PrepareRead() override;
  // Closes the file; position 0.
  DWORD ReadFinished() override;
  bool GetChar(char& ch) override;
  // Only writing from empty (reset) is possible: no file 2, not writable 5,
  // no reset 87.
  DWORD PrepareWrite(bool reset) override;
  // Saves the last block and closes the file.
  DWORD WrittingFinished() override;
  DWORD LoadBlock(DWORD offset, DWORD& blockStart, DWORD& blockLength) override;
  DWORD SaveBlock(DWORD start, DWORD length) override;

  // Frees the block memory when the data is smaller than size, then makes
  // block memory of size bytes (writable) or of the smaller of size and the
  // data size; block size := size.
  void AllocateBuffer(DWORD size);
  // Flushes and unmaps the current view, if any.
  void UnmapViewOfFile();
  // Ends the file: views, mapping and block memory released, the file
  // flushed, closed when owned, the path emptied; 0.
  DWORD FlushAndCloseFile();

  w32::HANDLE GetFileHandle() const { return file_; }
  DWORD GetFlags() const { return flags_; }
  const char* GetPath() const { return path_; }

 private:
  void FreeBlockMemory();

  DWORD flags_ = 0;
  w32::HANDLE file_;
  w32::HANDLE mapping_ = nullptr;
  char* view_ = nullptr;      // the mapped view of the block in memory
  bool ownsBlock_ = false;    // block_ was allocated here
  bool writing_ = false;
  char path_[kMaxPathHigh + 1] = {};
};

// Growable memory: reserved address space, committed a page at a time as it
// is written; read back once after writing.
class CRWBuffer : public CBlockBuffer {
 public:
  CRWBuffer();
  ~CRWBuffer() override;

  // Reservation step := reserve rounded down to whole pages plus one page,
  // or 64 pages for 0 and kNoBlockSize; blocks of one page.
  void Init(DWORD reserve);

  DWORD GetBufferId() override { return qk_expr::kReadWriteBufferId; }
  // Releases all memory.
  void Done() override;
  // Keeps one page; position 0 (the content must be written again).
  DWORD ReadFinished() override;
  DWORD PrepareWrite(bool reset) override;
  // The whole data is one block.
  DWORD LoadBlock(DWORD offset, DWORD& blockStart, DWORD& blockLength) override;
  // Grows the committed memory past the block and writes on in place; the
  // platform's error when the memory cannot grow.
  DWORD SaveBlock(DWORD start, DWORD length) override;

  // Commits at least size bytes (whole pages), moving the data to a larger
  // reservation when needed; FALSE when no memory could be reserved.
  bool EnlargeBuffer(DWORD size);
  // Decommits the pages beyond size.
  void ShrinkBuffer(DWORD size);
  // Keeps exactly one page committed.
  void Reset();

  DWORD GetCommittedSize() const { return committed_; }
  DWORD GetReservedSize() const { return reserved_; }
  DWORD GetPageSize() const { return pageSize_; }

 private:
  void Release();
  // Points the block memory at the block start in the (possibly moved) memory.
  void Rebase();

  char* base_ = nullptr;
  DWORD committed_ = 0;
  DWORD pageSize_ = 0;
  DWORD reserveStep_ = 0;
  DWORD reserved_ = 0;
};

}  // namespace qk_comp
