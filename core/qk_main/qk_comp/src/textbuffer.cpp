// The source buffer over a text view's text.
#include "qk_comp/textbuffer.h"

#include <algorithm>
#include <cstring>

#include "dv_note/textengine.h"
#include "w32/errors.h"

namespace qk_comp {

namespace {

// Line feeds in length bytes (the engine counts lines as line feeds + 1).
DWORD TextLineFeeds(const char* p, DWORD length) {
  // An empty range is answered here, so the subtraction rests on a count of at least one line.
  return length == 0 ? 0 : dv_note::CTextEngine::CountLines(p, length) - 1;
}

}  // namespace

CTextBuffer::CTextBuffer() = default;
CTextBuffer::~CTextBuffer() { Done(); }

// Passing null or another view first drops the text and line index of the old one. Passing the
// same view again keeps them.
void CTextBuffer::Init(dv_note::CTextEngine* view) {
  if (!view || view != view_) Done();
  view_ = view;
}

void CTextBuffer::Done() {
  lineIndex_.clear();
  lineIndex_.shrink_to_fit();
  countedLimit_ = 0;
  view_ = nullptr;
  text_ = nullptr;
  current_ = nullptr;
  CLinkBuffer::Done();
}

// Drops the text pointer and the counts but keeps the index storage for the next reading.
// PrepareWrite and StoreTextBlock call it before they change the view, because both the pointer
// and the line numbers describe the text before the change.
void CTextBuffer::ForgetText() {
  CLinkBuffer::Init(nullptr, 0);
  std::fill(lineIndex_.begin(), lineIndex_.end(), 0);
  countedLimit_ = 0;
}

DWORD CTextBuffer::PrepareRead() {
  if (!view_) return w32::ERROR_INVALID_HANDLE;
  const char* chars = nullptr;
  DWORD length = 0;
  view_->GetTextBlock(chars, length);
  ForgetText();
  CLinkBuffer::Init(chars, length);
  return CLinkBuffer::PrepareRead();
}

void CTextBuffer::SeekTo(DWORD offset) {
  CLinkBuffer::SeekTo(offset);
  // Uses position_ as the base class left it, not the offset asked for.
  StoreLineOfOffset(position_);
}

// Entry p of lineIndex_ holds the line number, from 1, at the start of page p, and 0 means not yet
// counted. With three line feeds in page 0 and two in page 1 the entries run 1, 4, 6. Offsets
// below countedLimit_ need no work.
void CTextBuffer::StoreLineOfOffset(DWORD offset) {
  offset = std::min(offset, dataSize_);
  if (!text_ || offset < countedLimit_) return;
  const DWORD page = offset / kLineIndexPage;
  if (page >= lineIndex_.size()) {
    lineIndex_.resize(std::size_t(offset / kLineIndexGrowth + 1) * (kLineIndexGrowth / kLineIndexPage), 0);
  }
  // Counted pages run without a gap from the text's start: count on from
  // the last of them to the offset's page.
  lineIndex_[0] = 1;
  // The walk back stops at entry 0 at the latest, which was just set to 1.
  DWORD from = page;
  while (lineIndex_[from] == 0) --from;
  // Pages before the offset's page are full, since the offset is at most dataSize_, so whole pages
  // can be counted without reading past the text.
  for (DWORD p = from; p < page; ++p) {
    lineIndex_[p + 1] = lineIndex_[p] + TextLineFeeds(text_ + std::size_t(p) * kLineIndexPage, kLineIndexPage);
  }
  // Computed in 64 bits because the end of the last page can lie beyond the DWORD range.
  const std::uint64_t limit = (std::uint64_t(page) + 1) * kLineIndexPage;
  countedLimit_ = DWORD(std::min<std::uint64_t>(limit, 0xFFFFFFFFu));
}

bool CTextBuffer::Position2Line(DWORD offset, DWORD& line) {
  offset = std::min(offset, dataSize_);
  if (!text_) {
    line = 1;
    return true;
  }
  StoreLineOfOffset(offset);
  const DWORD pageStart = offset / kLineIndexPage * kLineIndexPage;
  line = lineIndex_[offset / kLineIndexPage] + TextLineFeeds(text_ + pageStart, offset - pageStart);
  return true;
}

DWORD CTextBuffer::PrepareWrite(bool reset) {
  if (!view_) return w32::ERROR_INVALID_HANDLE;
  ForgetText();
  if (reset) {
    view_->Clear();
    storingLine_ = kStoreAtEnd;
    storingColumn_ = 0;
  }
  return 0;
}

DWORD CTextBuffer::GetCurrentStoreOffset() { return view_ ? view_->GapStart : 0; }

void CTextBuffer::StoreIndentation() {
  if (indentation_ != 0) StoreTextBlock(indentText_, indentation_);
}

DWORD CTextBuffer::StoreTextBlock(const char* text, DWORD length) {
  if (!view_) return w32::ERROR_INVALID_HANDLE;
  if (!text || length == 0 || text[0] == 0) return 0;
  ForgetText();
  const bool append = storingLine_ == kStoreAtEnd || storingLine_ >= view_->LineCount();
  if (append) {
    view_->SetLineIndex(kStoreAtEnd, kStoreAtEnd);
  } else {
    view_->SetLineIndex(storingLine_, storingColumn_);
  }
  if (!view_->InsertText(text, length)) return w32::ERROR_NOT_ENOUGH_MEMORY;
  // A fixed store line moves on to where the insertion ended, so consecutive blocks follow each
  // other. In append mode the marker stays, and the next block goes to the end again.
  if (storingLine_ != kStoreAtEnd) {
    storingLine_ = view_->Line;
    storingColumn_ = view_->Column;
  }
  return 0;
}

void CTextBuffer::SetStoreLine(DWORD line) {
  storingLine_ = line;
  storingColumn_ = 0;
}

// indentText_ must hold kMaxIndentation characters and the closing zero.
void CTextBuffer::SetIndentation(DWORD n) {
  indentation_ = std::min(n, kMaxIndentation);
  std::memset(indentText_, ' ', indentation_);
  indentText_[indentation_] = 0;
}

void CTextBuffer::SetSaved(bool saved) {
  if (view_) view_->host()->SetSaved(saved);
}

}  // namespace qk_comp
