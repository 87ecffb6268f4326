// The base of the source buffers.
#include "qk_expr/source_buffer.h"

#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"

namespace qk_expr {

CSourceTextBuffer::CSourceTextBuffer() = default;
CSourceTextBuffer::~CSourceTextBuffer() = default;

void CSourceTextBuffer::StartReading(bool keepPosition) {
  SetSourceOfCode(GetTypeOfSourceCode());
  Seek(keepPosition ? position_ : 0);
}

bool CSourceTextBuffer::ReadCharacter(std::uint32_t& error, char& ch, bool peek) {
  if (!GetChar(ch)) {
    error = vtape::teEndOfText;
    return false;
  }
  if (!peek) SeekAbout(1);
  return true;
}

bool CSourceTextBuffer::ReadChar(char& ch) {
  if (!GetChar(ch)) return false;
  SeekAbout(1);
  return true;
}

void CSourceTextBuffer::Seek(DWORD offset) {
  SeekTo(offset);
  readOutPos_ = position_;
  vtape::TTapePosition at;
  at.Offset = position_;
  SetTapePosition(at);
}

DWORD CSourceTextBuffer::StoreEOL() { return StoreTextBlock(qk_err_::CRLF, qk_err::High(qk_err_::CRLF)); }

void CSourceTextBuffer::Done() {
  dataSize_ = 0;
  position_ = 0;
  readOutPos_ = 0;
}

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
