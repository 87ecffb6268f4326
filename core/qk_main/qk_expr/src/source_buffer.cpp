// The base of the source buffers.
#include "qk_expr/source_buffer.h"

#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/messages.h"
#include "qk_main/session.h"
#include "rtbase/str.h"

namespace qk_expr {

// Supplies the reading and writing frame of a source buffer, with no text of its own: GetChar
// finds nothing, seeking does nothing and every store ends in a read-only error. Reading starts
// with StartReading, which resets the counters and positions the buffer through Seek. Characters
// then pass through GetChar and ReadChar and are counted for the progress display, while tokens
// come from the tape reader and turn failures into messages.
CSourceTextBuffer::CSourceTextBuffer() = default;
CSourceTextBuffer::~CSourceTextBuffer() = default;

// The position is set last through Seek, which also aligns readOutPos_ and the tape with it.
void CSourceTextBuffer::StartReading(bool keepPosition, DWORD progressStep) {
  compilerWord_ = 0;
  charactersRead_ = 0;
  progressCounter_ = 0;
  progressStep_ = progressStep;
  SetSourceOfCode(GetTypeOfSourceCode());
  Seek(keepPosition ? position_ : 0);
}

// GetChar looks without moving, so a peek can return before anything is consumed or counted.
bool CSourceTextBuffer::ReadCharacter(std::uint32_t& error, char& ch, bool peek) {
  if (!GetChar(ch)) {
    error = vtape::teEndOfText;
    return false;
  }
  if (peek) return true;
  ReadChar(ch);
  CharacterConsumed();
  return true;
}

void CSourceTextBuffer::CharacterConsumed() {
  ++charactersRead_;
  // The counter must exceed the step: with a step of 100 the first update comes at character 101,
  // and a step of 0 updates on every character.
  if (++progressCounter_ > progressStep_) {
    progressCounter_ = 0;
    qk_main::ProgressBarUpdate(charactersRead_);
  }
}

bool CSourceTextBuffer::ReadToken(DWORD high, char* msg, vtape::TToken& token, bool peek) {
  std::uint32_t error = 0;
  const bool ok = vtape::CTapeReader::ReadToken(error, token, peek);
  // Taken over after a failed read as well, but not after a peek. msg is written only on failure.
  if (!peek) readOutPos_ = GetTapePosition().Offset;
  if (!ok) ErrorCodeToErrorString(error, high, msg);
  return ok;
}

DWORD CSourceTextBuffer::GetLine() {
  DWORD line = 0;
  return Position2Line(position_, line) ? line : 0;
}

void ErrorCodeToErrorString(DWORD code, DWORD high, char* msg) {
  qk_err::TRecordRef text;
  switch (code) {
    case vtape::teAbstractRead: text = qk_err::RecordRef(qk_expr_::_Internal_abstract_ReadChar); break;
    case vtape::teStringNotEnded: text = qk_err::RecordRef(qk_err_::_String_not_terminated); break;
    case vtape::teStringTooLong: text = qk_err::RecordRef(qk_err_::_String_too_long); break;
    case vtape::teBadNumber: text = qk_err::RecordRef(qk_err_::_Wrong_number); break;
    case vtape::teBadToken: text = qk_err::RecordRef(qk_err_::_Unrecognized_token); break;
    case vtape::teEndOfText: text = qk_err::RecordRef(qk_err_::_Unexpected_end_of_source); break;
    case vtape::teCommentNotEnded: text = qk_err::RecordRef(qk_err_::_Comment_not_terminated); break;
    // An unknown code still yields a message, so msg is set for every code.
    default: text = qk_err::RecordRef(qk_expr_::_Internal_ErrorCodeToErrorString); break;
  }
  rtbase::StrAssign(high, msg, text.High, text.Text);
}

bool CSourceTextBuffer::ReadChar(char& ch) {
  if (!GetChar(ch)) return false;
  SeekAbout(1);
  return true;
}

void CSourceTextBuffer::Seek(DWORD offset) {
  SeekTo(offset);
  // position_ is read back rather than offset, because SeekTo decides where the buffer really
  // stands.
  readOutPos_ = position_;
  vtape::TTapePosition at;
  at.Offset = position_;
  SetTapePosition(at);
}

DWORD CSourceTextBuffer::StoreEOL() { return StoreTextBlock(qk_err_::CRLF, qk_err::High(qk_err_::CRLF)); }

void CSourceTextBuffer::Done() {
  // Both finishing calls run before the size and positions are cleared.
  ReadFinished();
  WrittingFinished();
  dataSize_ = 0;
  position_ = 0;
  readOutPos_ = 0;
}

void CSourceTextBuffer::StoreIndentation() { StoreBinaryBlock(" ", 1); }

bool CSourceTextBuffer::GetSourceText(DWORD, DWORD, char*) { return false; }
void CSourceTextBuffer::SeekTo(DWORD) {}
void CSourceTextBuffer::SeekAbout(std::int32_t) {}
bool CSourceTextBuffer::GetChar(char&) { return false; }
bool CSourceTextBuffer::Position2Line(DWORD, DWORD&) { return false; }
DWORD CSourceTextBuffer::PrepareWrite(bool) { return 0; }

DWORD CSourceTextBuffer::StoreTextBlock(const char* text, DWORD length) {
  return StoreBinaryBlock(text, length);
}

DWORD CSourceTextBuffer::StoreBinaryBlock(const void*, DWORD) {
  return qk_err::ecSourceTextBufferIsReadOnly;
}

}  // namespace qk_expr
