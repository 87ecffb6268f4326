// The text view's documents: text files (ANSI, or UTF-16 little-endian
// with or without its mark), the ".TXT" record inside container documents,
// copying, clearing and the saved state with the window title.
//
// A UTF-16 document is shown in code page 1250. Characters the code page
// cannot hold are shown as their replacement byte; the view keeps each
// original with its place in the text (moved along by every insertion and
// deletion), and a UTF-16 save writes the original back wherever its
// replacement byte still stands.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "utilkit/sysmsg.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vwin.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/module.h"

namespace dv_note {

namespace {

// The text with every CR that comes before an LF left out.
template <class TText>
TText WithoutCrBeforeLf(const TText& text) {
  TText out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

const char* const kModuleName = "dv_note.dll";
constexpr std::uint32_t kMouseArrow = 0;
constexpr std::uint32_t kMouseBusy = 10;
constexpr std::uint16_t kByteOrderMark = 0xFEFF;
constexpr std::uint32_t kTitleHigh = 127;
// What a 32-bit stream answers for a file it cannot measure (4 GiB or more).
constexpr std::uint32_t kUnmeasurable = 0xFFFFFFFFu;

void CopyText(std::uint32_t high, char* dst, const char* src) {
  if (!dst) return;
  std::size_t n = std::strlen(src);
  if (n > high) n = high;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

vdata::TStr3_ CTextView::GetDataId() { return kTextId; }

// The library by its own name, which the loader looks up as dv_note.so in
// the run directory.
void CTextView::LoadModule() {
  if (!Module) Module = w32::LoadLibraryA(kModuleName);
}

bool CTextView::AbleOpen(std::uint32_t, const char*) { return true; }
bool CTextView::AbleSave(std::uint32_t, const char*) { return false; }

bool CTextView::DataEmpty() { return !Buffer || TextLength == 0; }

void CTextView::Clear() {
  originals_.clear();
  // A text written anew takes the engine's line ends.
  Flags &= ~(tfNotifyUpdates | tfLfLineEnds);
  CTextEngine::Clear();
  SetFileNames("");
  SetWinTitle(dv_note_::_Title);
  if (FriendStatusBar) {
    FriendStatusBar->FileName[0] = '\0';
    FriendStatusBar->RepaintPane(3);
  }
  SetSaved(true);
}

void CTextView::SetSaved(bool saved) {
  const bool changed = !savedKnown_ || saved != Saved;
  savedKnown_ = true;
  vdata::CDataView::SetSaved(saved);
  if (changed) {
    const std::string title = vwin::CreateTitleString(Caption.c_str(), FileName, !saved, kTitleHigh);
    SetWinTitle(title.c_str());
    if (FriendStatusBar) {
      FriendStatusBar->Modified = !saved;
      FriendStatusBar->RepaintPane(1);
    }
  }
  LineCacheLine = LineCacheOffset = 0;
}

// --- Reading -------------------------------------------------------------------------------------

bool CTextView::IsUnicodeStream(vstream::CStream* stream, std::uint32_t& size, void*) {
  const std::uint32_t pos = stream->GetPos();
  std::uint8_t head[2] = {};
  if (stream->RdBin(sizeof head, head, 2) < 2) {
    stream->Seek(pos);
    return false;
  }
  if (head[0] == (kByteOrderMark & 0xFF) && head[1] == (kByteOrderMark >> 8)) {
    size -= 2;
    return true;
  }
  stream->Seek(pos);
  return head[1] == 0;
}

bool CTextView::ReadFailed(DWORD error, std::uint32_t errHigh, char* err) {
  SetSaved(true);
  Clear();
  if (err) utilkit::GetSystemErrorText(error, errHigh, err);
  vgr::SetStockMouse(kMouseArrow);
  return false;
}

void CTextView::FinishRead() {
  if (TextLength > 0) {
    char& last = TextLength > GapStart ? Buffer[BufferSize - 1] : Buffer[GapStart - 1];
    if (last == kEndOfFile) {
      last = kSpace;
      originals_.erase(TextLength - 1);
    }
  }
  // Lines that end in LF alone, none in CR LF: the file's own line ends.
  {
    const std::string_view read(Buffer + GapEnd + 1, AfterGap());
    if (read.find(kLF) != std::string_view::npos && read.find(std::string_view("\r\n")) == std::string_view::npos)
      Flags |= tfLfLineEnds;
  }
  // The text was placed after the gap: the cursor stands at its start.
  Line = Column = LogColumn = 0;
  CursorX = WantedX = 0;
  const char* after = Buffer + GapEnd + 1;
  LineLength = CalcLineLen(after, AfterGap());
  const DWORD lines = CountLines(after, AfterGap());
  const INT width = (PosTextWidth(after, LineLength) + kLogUnit) / kLogUnit;
  NewLogDim(TLogCoord{std::max(width, kInitialLogWidth), INT(lines)});
  vdata::CDataView::NewLogPos({0, 0});
  if (!originals_.empty()) Flags |= tfNotifyUpdates;
}

bool CTextView::ReadAnsi(vstream::CStream* stream, DWORD size, std::uint32_t errHigh, char* err) {
  Flags &= ~tfReadAsUnicode;
  if (!InsertTextInternal(nullptr, size)) return ReadFailed(w32::ERROR_NOT_ENOUGH_MEMORY, errHigh, err);
  GapEnd = BufferSize - size - 1;
  vgr::SetStockMouse(kMouseBusy);
  if (stream->RdBin(size, Buffer + GapEnd + 1, size) != size) {
    const DWORD e = stream->IOresult();
    return ReadFailed(e ? e : w32::ERROR_HANDLE_EOF, errHigh, err);
  }
  return true;
}

bool CTextView::ReadUnicode(vstream::CStream* stream, DWORD size, std::uint32_t errHigh, char* err) {
  Flags |= tfReadAsUnicode;
  // An odd last byte is no character and is left in the stream.
  const DWORD units = size / 2;
  std::vector<char16_t> wide(units);
  if (units && stream->RdBin(units * 2, wide.data(), units * 2) != units * 2) {
    const DWORD e = stream->IOresult();
    return ReadFailed(e ? e : w32::ERROR_HANDLE_EOF, errHigh, err);
  }
  // Only the mark: an empty UTF-16 document. It opens (as empty), not as
  // the conversion's refusal of an empty text: a UTF-16 document emptied
  // and saved is written as exactly this mark, and must open again.
  if (units == 0) return true;
  vgr::SetStockMouse(kMouseBusy);
  const int n = w32::WideCharToMultiByte(w32::CP_ACP, 0, reinterpret_cast<const w32::WCHAR*>(wide.data()),
                                         int(units), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return ReadFailed(w32::GetLastError(), errHigh, err);
  if (!InsertTextInternal(nullptr, DWORD(n))) return ReadFailed(w32::ERROR_NOT_ENOUGH_MEMORY, errHigh, err);
  GapEnd = BufferSize - DWORD(n) - 1;
  char* out = Buffer + GapEnd + 1;
  if (w32::WideCharToMultiByte(w32::CP_ACP, 0, reinterpret_cast<const w32::WCHAR*>(wide.data()), int(units), out,
                               n, nullptr, nullptr) != n)
    return ReadFailed(w32::GetLastError(), errHigh, err);
  // Remember what the code page could not hold. Each character (a unit or
  // a surrogate pair) gives one byte; otherwise the places are unknown and
  // nothing is kept.
  DWORD place = 0;
  std::map<DWORD, TOriginal> found;
  for (DWORD i = 0; i < units; ++place) {
    const DWORD len = (IsHighSurrogate(wide[i]) && i + 1 < units && IsLowSurrogate(wide[i + 1])) ? 2 : 1;
    if (place >= DWORD(n)) {
      found.clear();
      break;
    }
    const auto byte = static_cast<unsigned char>(out[place]);
    if (len == 2 || qk::Cp1250ToUnicode(byte) != wide[i])
      found[place] = TOriginal{out[place], std::u16string(wide.data() + i, len)};
    i += len;
  }
  if (place == DWORD(n)) originals_ = std::move(found);
  return true;
}

bool CTextView::OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) {
  CopyText(errHigh, err, "");
  Clear();
  std::uint32_t size = stream->Size();
  if (size == 0) {
    SetSaved(true);
    vgr::SetStockMouse(kMouseArrow);
    return true;
  }
  if (size == kUnmeasurable) return ReadFailed(w32::ERROR_NOT_ENOUGH_MEMORY, errHigh, err);
  const bool ok = IsUnicodeStream(stream, size, nullptr) ? ReadUnicode(stream, size, errHigh, err)
                                                          : ReadAnsi(stream, size, errHigh, err);
  if (!ok) return false;
  FinishRead();
  SetSaved(true);
  vgr::SetStockMouse(kMouseArrow);
  return true;
}

// --- Writing -------------------------------------------------------------------------------------

bool CTextView::WriteUnicodePart(vstream::CStream* stream, DWORD textStart, const char* chars, DWORD count,
                                 bool lfOnly) {
  if (count == 0) return true;
  std::u16string wide = w32::Cp1250ToUtf16(std::string_view(chars, count));
  if (!originals_.empty()) {
    // Put the originals back where their replacement still stands.
    std::u16string merged;
    merged.reserve(wide.size());
    auto it = originals_.lower_bound(textStart);
    for (DWORD i = 0; i < count; ++i) {
      if (it != originals_.end() && it->first == textStart + i) {
        if (it->second.shown == chars[i]) {
          merged += it->second.original;
        } else {
          merged += wide[i];
        }
        ++it;
      } else {
        merged += wide[i];
      }
    }
    wide = std::move(merged);
  }
  if (lfOnly) wide = WithoutCrBeforeLf(wide);
  const auto bytes = DWORD(wide.size() * 2);
  std::vector<std::uint8_t> out(bytes);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    out[2 * i] = static_cast<std::uint8_t>(wide[i] & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>(wide[i] >> 8);
  }
  return stream->WrBin(bytes, out.data(), bytes) == bytes && stream->IOresult() == 0;
}

bool CTextView::SaveStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) {
  CopyText(errHigh, err, "");
  vgr::SetStockMouse(kMouseBusy);
  const char* before = Buffer;
  DWORD beforeCount = Buffer ? GapStart : 0;
  const char* after = Buffer ? Buffer + GapEnd + 1 : nullptr;
  DWORD afterCount = Buffer ? AfterGap() : 0;
  // A file of LF line ends: the text whole, so that a CR LF across the gap
  // is found too, its line ends LF.
  const bool lfOnly = (Flags & tfLfLineEnds) != 0;
  std::string whole;
  if (lfOnly) {
    whole.assign(before != nullptr ? before : "", beforeCount);
    whole.append(after != nullptr ? after : "", afterCount);
    before = whole.data();
    beforeCount = DWORD(whole.size());
    after = nullptr;
    afterCount = 0;
  }
  auto fail = [&] {
    if (err) utilkit::GetSystemErrorText(stream->IOresult() ? stream->IOresult() : w32::ERROR_WRITE_FAULT, errHigh, err);
    vgr::SetStockMouse(kMouseArrow);
    return false;
  };
  if (Flags & tfReadAsUnicode) {
    const std::uint8_t mark[2] = {kByteOrderMark & 0xFF, kByteOrderMark >> 8};
    if (stream->WrBin(2, mark, 2) != 2) return fail();
    if (!WriteUnicodePart(stream, 0, before, beforeCount, lfOnly)) return fail();
    if (!WriteUnicodePart(stream, beforeCount, after, afterCount)) return fail();
  } else {
    if (lfOnly) {
      whole = WithoutCrBeforeLf(whole);
      beforeCount = DWORD(whole.size());
      before = whole.data();
    }
    if (beforeCount && stream->WrBin(beforeCount, before, beforeCount) != beforeCount) return fail();
    if (stream->IOresult()) return fail();
    if (afterCount && stream->WrBin(afterCount, after, afterCount) != afterCount) return fail();
    if (stream->IOresult()) return fail();
  }
  vgr::SetStockMouse(kMouseArrow);
  SetSaved(true);
  return true;
}

// --- Places of the kept originals ---------------------------------------------------------------

void CTextView::NotifyBufferUpdate(DWORD offset, DWORD count, bool inserted) {
  CTextEngine::NotifyBufferUpdate(offset, count, inserted);
  if (originals_.empty() || count == 0) return;
  std::map<DWORD, TOriginal> moved;
  if (inserted) {
    // The inserted characters end at offset.
    const DWORD first = offset >= count ? offset - count : 0;
    for (auto& [place, original] : originals_)
      moved.emplace(place >= first ? place + count : place, std::move(original));
  } else {
    // The deleted characters start at offset.
    for (auto& [place, original] : originals_) {
      if (place < offset)
        moved.emplace(place, std::move(original));
      else if (place >= offset + count)
        moved.emplace(place - count, std::move(original));
    }
  }
  originals_ = std::move(moved);
}

// --- The record inside container documents ------------------------------------------------------

std::uint32_t CTextView::DocSize() { return TextLength + kDocHeaderSize; }

bool CTextView::SaveDoc(vstream::CStream* stream) {
  stream->WrBin(4, kTextId.data(), 4);
  stream->WrInt32(vdata::CDataView::LogPos.x);
  stream->WrInt32(vdata::CDataView::LogPos.y);
  stream->WrCard32(TextLength);
  auto fail = [] {
    vgr::SetStockMouse(kMouseArrow);
    return false;
  };
  if (stream->IOresult()) return fail();
  if (Buffer && GapStart) stream->WrBin(GapStart, Buffer, GapStart);
  if (stream->IOresult()) return fail();
  if (Buffer && AfterGap()) stream->WrBin(AfterGap(), Buffer + GapEnd + 1, AfterGap());
  if (stream->IOresult()) return fail();
  ShowFileName();
  SetSaved(true);
  return true;
}

bool CTextView::OpenDoc(vstream::CStream* stream) {
  std::uint8_t header[kDocHeaderSize];
  if (stream->RdBin(sizeof header, header, kDocHeaderSize) != kDocHeaderSize) return false;
  if (std::memcmp(header, kTextId.data(), 4) != 0) return false;
  auto le32 = [&](int at) {
    return std::uint32_t(header[at]) | std::uint32_t(header[at + 1]) << 8 | std::uint32_t(header[at + 2]) << 16 |
           std::uint32_t(header[at + 3]) << 24;
  };
  const vdata::TLogCoord pos{std::int32_t(le32(4)), std::int32_t(le32(8))};
  const DWORD length = le32(12);
  // The length must be there before room is made for it.
  const std::uint32_t here = stream->GetPos();
  const std::uint32_t size = stream->Size();
  if (length > 0 && (here > size || size - here < length)) return false;
  Clear();
  if (length == 0) return true;
  auto fail = [&] {
    vgr::SetStockMouse(kMouseArrow);
    SetSaved(true);
    Clear();
    ShowCursorPosition(Line + 1, LogColumn + 1);
    return false;
  };
  if (!InsertTextInternal(nullptr, length)) return fail();
  GapEnd = BufferSize - length - 1;
  vgr::SetStockMouse(kMouseBusy);
  if (stream->RdBin(length, Buffer + GapEnd + 1, length) != length) return fail();
  FinishRead();
  NewLogPos(pos);
  ShowFileName();
  ShowCursorPosition(Line + 1, LogColumn + 1);
  SetSaved(true);
  vgr::SetStockMouse(kMouseArrow);
  return true;
}

// --- Named files, copies --------------------------------------------------------------------------

bool CTextView::Open(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  if (!vdata::CDataView::Open(high, name, errHigh, err)) {
    ShowCursorPosition(Line + 1, LogColumn + 1);
    return false;
  }
  SetWinTitle(vwin::CreateTitleString(Caption.c_str(), FileName, !Saved, kTitleHigh).c_str());
  ShowFileName();
  ShowCursorPosition(Line + 1, LogColumn + 1);
  AddRecentFile(FileName);
  return true;
}

bool CTextView::Save(std::uint32_t high, const char* name, std::uint32_t errHigh, char* err) {
  if (!vdata::CDataView::Save(high, name, errHigh, err)) return false;
  SetWinTitle(vwin::CreateTitleString(Caption.c_str(), FileName, !Saved, kTitleHigh).c_str());
  ShowFileName();
  return true;
}

void CTextView::CopyData(vdata::CDataView* source) {
  if (!source || !source->DataCompatible(kTextId)) return;
  auto* text = dynamic_cast<CTextView*>(source);
  if (!text) return;
  Clear();
  if (text->Buffer) {
    InsertText(text->Buffer, text->GapStart);
    InsertText(text->Buffer + text->GapEnd + 1, text->AfterGap());
  }
  if (text->PGContext) SetFont(text->CurrentFont());
  NewLogPos(text->vdata::CDataView::LogPos);
}

vdata::CDataView* CTextView::Copy() {
  auto* view = new CTextView;
  view->Init(Rect);
  view->CopyData(this);
  return view;
}

}  // namespace dv_note
