// The base of the source buffers: a tape reader that takes its characters
// from a buffer of source text, and the operations every buffer answers.
//
// The compiler, the development environment and the compiled-application
// format read and write application source through classes derived from
// CSourceTextBuffer (qk_comp/buffers.h); the tape reader's lexer pulls the
// characters through ReadCharacter, which reads the character at the
// position and moves on.
//
// Positions, sizes and offsets are byte offsets in the buffer's data
// (32-bit: a buffer never holds more than 4 GiB). Results of the preparing
// and storing operations are status codes: 0, a platform error code or a
// code of qk_err/codes.h. A buffer belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "views/vtape.h"

namespace qk_expr {

using qk::DWORD;

// What GetBufferId answers.
inline constexpr DWORD kBaseBufferId = 0;
inline constexpr DWORD kLinkBufferId = 1;
inline constexpr DWORD kBlockBufferId = 2;
inline constexpr DWORD kTextBufferId = 3;
inline constexpr DWORD kFileBufferId = 6;
inline constexpr DWORD kReadWriteBufferId = 7;

// What GetTypeOfSourceCode answers: the tape reader's source modes.
inline constexpr DWORD kSourceTypeText = vtape::smText;
inline constexpr DWORD kSourceTypeTokens = vtape::smTokenStream;

class CSourceTextBuffer : public vtape::CTapeReader {
 public:
  CSourceTextBuffer();
  ~CSourceTextBuffer() override;

  // Starts the tape reader on this buffer: its source mode becomes the
  // buffer's source type, its look-ahead is forgotten, and the position is
  // kept (keepPosition; the read-out position moves to it) or moved to 0.
  // The character count and the progress counter restart; the progress
  // display hears of every progressStep + 1 characters read. (Named apart
  // from the derived buffers' Init operations, which take their text,
  // blocks or memory.)
  void StartReading(bool keepPosition, DWORD progressStep = 0);

  // The character source of the tape reader: the character at the position
  // (GetChar); unless peeking the position moves on by one (ReadChar) and
  // the character is counted for the progress display. FALSE with
  // vtape::teEndOfText at the end of the data.
  bool ReadCharacter(std::uint32_t& error, char& ch, bool peek) override;
  // The next token; unless peeking, the read-out position moves to where
  // the reader goes on after it (the reader's offset, which lies before a
  // character it holds back). A token error gives FALSE with its text in
  // msg.
  bool ReadToken(DWORD high, char* msg, vtape::TToken& token, bool peek);
  using vtape::CTapeReader::ReadToken;
  // The line of the position, 0 when the buffer cannot tell.
  DWORD GetLine();
  DWORD GetCharactersRead() const { return charactersRead_; }
  // GetChar, then SeekAbout (1); FALSE at the end.
  bool ReadChar(char& ch);
  // Moves the reading position (SeekTo); the read-out position follows and
  // the tape reader forgets what it had read ahead (its line and column
  // count on from 1 at the new place).
  void Seek(DWORD offset);

  DWORD GetPos() const { return position_; }
  DWORD GetPosition() const { return position_; }
  DWORD GetReadOutPos() const { return readOutPos_; }
  // Compile errors found in this text (the compiler counts them; reset by
  // StartReading).
  void CountError() { ++compilerWord_; }
  DWORD GetErrorCount() const { return compilerWord_; }
  DWORD GetDataSize() const { return dataSize_; }
  DWORD Size() const { return dataSize_; }
  // Whether the buffer is on a compiler's source stack: the compiler marks
  // it when it pushes the buffer and clears the mark when it pops it.
  bool InUse() const { return inUse_; }
  void SetInUse(bool inUse) { inUse_ = inUse; }

  // Stores a carriage return and a line feed (StoreTextBlock).
  DWORD StoreEOL();

  // --- The operations every buffer answers; the defaults are the base
  // buffer's: no data, nothing to prepare, and no storage.
  virtual DWORD GetBufferId() { return kBaseBufferId; }
  virtual DWORD GetTypeOfSourceCode() { return kSourceTypeText; }
  // Ends the buffer's use: reading and writing are finished
  // (ReadFinished, then WrittingFinished), positions and size 0. A derived
  // buffer runs this before it lets go of the storage these operations
  // use.
  virtual void Done();
  virtual DWORD PrepareRead() { return 0; }
  virtual DWORD ReadFinished() { return 0; }
  // Copies count bytes from offset to destination; FALSE without a text.
  virtual bool GetSourceText(DWORD offset, DWORD count, char* destination);
  virtual void SeekTo(DWORD offset);
  virtual void SeekAbout(std::int32_t delta);
  // The character at the position (the position does not move); FALSE at
  // or beyond the data size.
  virtual bool GetChar(char& ch);
  // The line (from 1) holding an offset; FALSE when the buffer keeps no
  // line information.
  virtual bool Position2Line(DWORD offset, DWORD& line);
  virtual DWORD PrepareWrite(bool reset);
  virtual DWORD WrittingFinished() { return 0; }
  virtual DWORD GetCurrentStoreOffset() { return 0; }
  // One blank (StoreBinaryBlock): the separator a compact text puts
  // before a line; a buffer that keeps the text as a person reads it
  // stores its indentation instead.
  virtual void StoreIndentation();
  // Stores text; the default stores it as bytes (StoreBinaryBlock).
  virtual DWORD StoreTextBlock(const char* text, DWORD length);
  // The base buffer has no storage: qk_err::ecSourceTextBufferIsReadOnly.
  virtual DWORD StoreBinaryBlock(const void* data, DWORD length);
  virtual DWORD GetCurrentStoreLine() { return 0; }
  virtual void SetStoreLine(DWORD) {}
  virtual DWORD GetCurrentIndentation() { return 0; }
  virtual void SetIndentation(DWORD) {}
  virtual void SetSaved(bool) {}
  virtual bool HumanReadable() { return false; }

 protected:
  // Counts one consumed character for the progress display; a derived
  // ReadCharacter that consumes characters itself calls it for each.
  void CharacterConsumed();

  DWORD dataSize_ = 0;
  DWORD position_ = 0;    // offset of the next character
  DWORD readOutPos_ = 0;  // offset after the last consumed token
  DWORD compilerWord_ = 0;  // the compiler's error count, reset by StartReading
  DWORD charactersRead_ = 0;
  DWORD progressStep_ = 0;
  DWORD progressCounter_ = 0;
  bool inUse_ = false;  // on a compiler's source stack
};

// A properties enumerator whose output is a source text buffer (the
// describing objects write into it when generating source). The buffer
// belongs to the caller.
class CSourceTextPropertiesEnumerator : public qk_desc::CPropertiesEnumerator {
 public:
  CSourceTextBuffer* Output = nullptr;
  void SetOutput(CSourceTextBuffer* buffer) { Output = buffer; }
};

// The text of a tape reader error code (vtape::te...), cut at the buffer's
// capacity.
void ErrorCodeToErrorString(DWORD code, DWORD high, char* msg);

}  // namespace qk_expr
