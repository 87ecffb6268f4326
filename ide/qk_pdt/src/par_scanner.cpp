// The parameter file scanner: the tape reader over a data block, sections
// found at Init, keys found on a section's first visit, raw key texts and
// parameters read again from the key's remembered position.
#include "qk_pdt/par_scanner.h"

#include <cstring>

#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vwin_module.h"

namespace par_scanner {

namespace {

// The tape reader's options for parameter files: line ends and blanks are
// tokens, and the end of the data is given only to a peek.
constexpr DWORD kReaderOptions = vtape::kLineTokens | vtape::kEndOnlyWhenPeeked;

// The stop kinds of one parameter.
constexpr TKindSet kParameterStops{vtape::tkComma, vtape::tkLineEnd, vtape::tkBlank};

// Lets Init_ do its work a single time.
bool started = false;

}  // namespace

// ---------------------------------------------------------------------------
// CTapeReader

CTapeReader::CTapeReader() { SetOptions(kReaderOptions); }

// Feeds the tape from the block. A peek gives the character but leaves the position; false means
// the block is used up or there is none.
bool CTapeReader::ReadCharacter(DWORD& /*status*/, char& ch, bool peek) {
  if (data_ == nullptr || position_ >= size_) return false;
  ch = data_[position_];
  if (!peek) ++position_;
  return true;
}

// The reader keeps the pointer and copies nothing, so the block must outlive its use here. Null
// data gives size 0, which ends reading at once. The offset goes back to 0, but line and column
// keep their values.
void CTapeReader::InitBuffer(const char* data, DWORD size) {
  data_ = data;
  size_ = data ? size : 0;
  TPosition p = GetPosition();
  p.position = 0;
  SetPosition(p);
}

TPosition CTapeReader::GetPosition() const {
  // The tape's own counters: a character the tape holds back (the "." of
  // "1..") is not yet taken although the block's position is past it.
  const vtape::TTapePosition t = GetTapePosition();
  return TPosition{t.Offset, t.Line, t.Column};
}

// Sets the block's position and the tape's counters together, so that both go on from the same
// character. An offset past the end is cut to the size, which is a valid position with nothing
// left to read.
void CTapeReader::SetPosition(const TPosition& p) {
  position_ = p.position < size_ ? p.position : size_;
  SetTapePosition(vtape::TTapePosition{position_, p.line, p.column});
}

// Both ends are included and no terminator is written: first 4 and last 6 copy three bytes. A
// range that does not lie within the block copies nothing.
void CTapeReader::Copy(char* destination, DWORD first, DWORD last) const {
  if (destination == nullptr || first > last || last >= size_) return;
  std::memcpy(destination, data_ + first, last - first + 1);
}

// ---------------------------------------------------------------------------
// CParScanner

CParScanner::CParScanner() = default;

CParScanner::~CParScanner() { CParScanner::Done(); }

// The keys go first, because index_ points at the sections that sections_ then disposes of. The
// reader is taken off the block before the block is freed. Init also calls this, so the scanner
// can be used again afterwards.
void CParScanner::Done() {
  for (CSection* s : index_) s->keys.DisposeList();
  sections_.DisposeList();
  index_.clear();
  section_ = nullptr;
  current_ = kNoSection;
  endOfPars_ = true;
  reader_.InitBuffer(nullptr, 0);
  if (data_) rtbase::StorageFree(data_);
}

// This default and the next one supply no data, so an Init that reaches them returns false.
DWORD CParScanner::GetDataSize() { return 0; }

bool CParScanner::ReadBlockData(char* /*block*/) { return false; }

bool CParScanner::Init(DWORD mode) {
  // The qualified call runs this class's own Done, not one of a derived class.
  CParScanner::Done();
  mode_ = mode;
  const DWORD size = GetDataSize();
  // At least one byte is allocated, so there is a block to pass on even for empty data; the reader
  // still gets the true size 0.
  rtbase::StorageAllocate(data_, size ? size : 1);
  if (!ReadBlockData(data_)) {
    rtbase::StorageFree(data_);
    return false;
  }
  reader_.InitBuffer(data_, size);
  // InitBuffer resets just the offset; this brings line and column to their start values too, so
  // that section and key lines count from there.
  reader_.SetPosition(TPosition{});
  FindSections();
  return true;
}

// A token with an error still counts as read if the reader moved on, so one bad character does not
// end the scan.
bool CParScanner::Next(TToken& token) {
  const DWORD before = reader_.GetPosition().position;
  DWORD error = 0;
  if (reader_.ReadToken(error, token, false)) return true;
  // The end of the data (taken without peek), or a comment it cut short.
  if (error == vtape::teEndOfText || error == vtape::teCommentNotEnded) return false;
  // A token that took nothing would be read again for ever.
  if (reader_.GetPosition().position == before) return false;
  return true;
}

// Reads up to and including the first token of kind a or b, and gives true for a. With the same
// kind twice it simply skips past that token, as for the rest of a line.
bool CParScanner::TapeFind(DWORD a, DWORD b) {
  TToken t;
  while (Next(t))
    if (t.Kind == a || t.Kind == b) return t.Kind == a;
  return false;
}

// Gives the raw text up to a stop token, which is read as well, and returns the kind of that stop.
// Leading blanks move start on and trailing ones do not move end, while inner blanks stay: "  ab c
// ," gives "ab c" when the comma is the stop. At the end of the data error is set and the text
// found so far is still given.
DWORD CParScanner::AppendStrUntilTokenEx(DWORD high, char* text, const TKindSet& stops, bool& error) {
  DWORD start = reader_.GetPosition().position;
  DWORD end = start;
  bool text_begun = false;
  DWORD stop = vtape::tkEnd;
  error = false;
  TToken t;
  for (;;) {
    if (!Next(t)) {
      error = true;
      break;
    }
    if (stops.Has(t.Kind)) {
      stop = t.Kind;
      break;
    }
    const DWORD after = reader_.GetPosition().position;
    if (t.Kind == vtape::tkBlank && !text_begun) {
      start = after;
    } else if (t.Kind != vtape::tkBlank) {
      text_begun = true;
      end = after;
    }
  }
  char collected[kCollectLimit + 1];
  DWORD n = end > start ? end - start : 0;
  if (n > kCollectLimit) n = kCollectLimit;
  if (n) reader_.Copy(collected, start, start + n - 1);
  collected[n] = 0;
  // With line ends of CR and LF the CR would otherwise stay at the end of the text.
  if (char* cr = static_cast<char*>(std::memchr(collected, '\r', n))) *cr = 0;
  rtbase::StrAssign(high, text, kCollectLimit, collected);
  return stop;
}

// Tells which of the two stops came. At the end of the data the stop is tkEnd, so the result is
// false for callers that wait for a real token.
bool CParScanner::AppendStrUntilToken(DWORD high, char* text, DWORD a, DWORD b, DWORD success, bool& error) {
  return AppendStrUntilTokenEx(high, text, TKindSet{a, b}, error) == success;
}

// A "[" opens a header just when it is the first token on its line other than blanks. A header
// without "]" on the same line is passed over.
void CParScanner::FindSections() {
  bool lineStart = true;
  TToken t;
  while (Next(t)) {
    if (t.Kind == vtape::tkLineEnd) {
      lineStart = true;
      continue;
    }
    if (t.Kind == vtape::tkBlank) continue;
    if (t.Kind != vtape::tkLBracket || !lineStart) {
      lineStart = false;
      continue;
    }
    char name[kNameHigh + 1];
    bool ended = false;
    const bool closed = AppendStrUntilToken(kNameHigh, name, vtape::tkRBracket, vtape::tkLineEnd, vtape::tkRBracket, ended);
    if (ended) break;
    if (closed) {
      auto* s = utilkit::StorageNew<CSection>();
      rtbase::StrAssign(kNameHigh, s->name, kNameHigh, name);
      // The line is taken before the line end is read, so it is the header's own. The body then
      // starts on the line after, and text behind the "]" is skipped.
      s->line = reader_.GetLine();
      TapeFind(vtape::tkLineEnd, vtape::tkLineEnd);
      s->body = reader_.GetPosition();
      sections_.Append(s);
      index_.push_back(s);
    }
    // Either way the header's line end has been read.
    lineStart = true;
  }
}

// Reads the key names of one section and remembers where each begins; the values are read from
// there on demand. The flag set here keeps EnterSection from appending the same keys again.
void CParScanner::LoadKeys(CSection* section) {
  section->keysLoaded = 1;
  reader_.SetPosition(section->body);
  for (;;) {
    const TPosition at = reader_.GetPosition();
    char name[kNameHigh + 1];
    bool ended = false;
    const bool lineEnd = AppendStrUntilToken(kNameHigh, name, vtape::tkEqual, vtape::tkLineEnd, vtape::tkLineEnd, ended);
    // A name that begins with "[" is the next section's header and ends this one.
    if (ended || name[0] == '[') break;
    // Blank lines give an empty name and are not kept. A line without "=" is kept as a key, for
    // which GetKeyPars and GetFirstPar return false.
    if (name[0] != 0) {
      auto* k = utilkit::StorageNew<CKey>();
      k->position = at;
      k->line = at.line;
      rtbase::StrAssign(kNameHigh, k->name, kNameHigh, name);
      section->keys.Append(k);
    }
    // When the name ended at the line end, that token is already read, and skipping once more
    // would lose the next line.
    if (!lineEnd) TapeFind(vtape::tkLineEnd, vtape::tkLineEnd);
  }
  // No key is current until GetFirstKey is called; until then GetNextKey and the parameter calls
  // return false.
  section->keys.current = nullptr;
}

// An index past the last section leaves kNoSection, which makes later GetNextSection calls fail
// until GetFirstSection starts again.
void CParScanner::EnterSection(DWORD index) {
  current_ = index;
  section_ = index < index_.size() ? index_[index] : nullptr;
  if (section_ == nullptr) {
    current_ = kNoSection;
    return;
  }
  if (!section_->keysLoaded) LoadKeys(section_);
}

bool CParScanner::GetFirstSection(DWORD high, char* name) {
  EnterSection(0);
  if (section_ == nullptr) return false;
  rtbase::StrAssign(high, name, kNameHigh, section_->name);
  return true;
}

bool CParScanner::GetNextSection(DWORD high, char* name) {
  if (current_ == kNoSection) return false;
  EnterSection(current_ + 1);
  if (section_ == nullptr) return false;
  rtbase::StrAssign(high, name, kNameHigh, section_->name);
  return true;
}

// Goes back to a section by its index. The current key is kept in each section's own list, so the
// key walk can go on where it stopped there.
void CParScanner::SetActSectionHandle(DWORD index) {
  if (index == kNoSection) return;
  current_ = index;
  section_ = index < index_.size() ? index_[index] : nullptr;
  if (section_) reader_.SetPosition(section_->body);
}

CKey* CParScanner::CurrentKey() const {
  return section_ ? static_cast<CKey*>(section_->keys.current) : nullptr;
}

bool CParScanner::GetFirstKey(DWORD high, char* name) {
  vlist::CListElem* e = nullptr;
  if (section_ == nullptr || !section_->keys.GetFirst(e)) return false;
  rtbase::StrAssign(high, name, kNameHigh, static_cast<CKey*>(e)->name);
  return true;
}

bool CParScanner::GetNextKey(DWORD high, char* name) {
  vlist::CListElem* e = nullptr;
  if (section_ == nullptr || section_->keys.current == nullptr || !section_->keys.GetNext(e)) return false;
  rtbase::StrAssign(high, name, kNameHigh, static_cast<CKey*>(e)->name);
  return true;
}

DWORD CParScanner::GetKeyLine() const {
  const CKey* k = CurrentKey();
  return k ? k->line : 0;
}

// The text is emptied first, so a failure leaves "". The key's line is read again from its start
// up to the "=", and the end of the data serves as a line end.
bool CParScanner::GetKeyPars(DWORD high, char* text) {
  rtbase::StrAssign(high, text, 0, "");
  const CKey* k = CurrentKey();
  if (k == nullptr) return false;
  reader_.SetPosition(k->position);
  if (!TapeFind(vtape::tkEqual, vtape::tkLineEnd)) return false;
  bool ended = false;
  AppendStrUntilToken(high, text, vtape::tkLineEnd, vtape::tkLineEnd, vtape::tkLineEnd, ended);
  return true;
}

bool CParScanner::ReadPar(DWORD high, char* text) {
  TToken t;
  TPosition at = reader_.GetPosition();
  while (Next(t) && t.Kind == vtape::tkBlank) at = reader_.GetPosition();
  // The loop has read one token too many, the parameter's first; going back to the last position
  // after a blank gives it to the call below.
  reader_.SetPosition(at);
  bool ended = false;
  lastStop_ = AppendStrUntilTokenEx(high, text, kParameterStops, ended);
  // This parameter is still good; the flag makes the next GetNextPar fail. A comma right before
  // the line end therefore gives one more, empty parameter.
  if (ended || lastStop_ == vtape::tkLineEnd) {
    endOfPars_ = true;
    return true;
  }
  if (lastStop_ == vtape::tkBlank) {
    // Blanks and commas between two parameters: one comma makes the
    // separator a comma.
    at = reader_.GetPosition();
    // For "a , b" the stop after "a" is a blank, and the comma found here turns the separator into
    // a comma; for "a  b" it stays a blank.
    while (Next(t) && (t.Kind == vtape::tkBlank || t.Kind == vtape::tkComma)) {
      if (t.Kind == vtape::tkComma) lastStop_ = vtape::tkComma;
      at = reader_.GetPosition();
    }
    reader_.SetPosition(at);
  }
  return true;
}

bool CParScanner::GetFirstPar(DWORD high, char* text) {
  rtbase::StrAssign(high, text, 0, "");
  // Set before the tests, so that after a failure GetNextPar returns false as well.
  endOfPars_ = true;
  const CKey* k = CurrentKey();
  if (k == nullptr) return false;
  reader_.SetPosition(k->position);
  if (!TapeFind(vtape::tkEqual, vtape::tkLineEnd)) return false;
  endOfPars_ = false;
  return ReadPar(high, text);
}

bool CParScanner::GetNextPar(DWORD high, char* text, DWORD& separator) {
  rtbase::StrAssign(high, text, 0, "");
  if (endOfPars_ || CurrentKey() == nullptr) return false;
  // Taken before ReadPar replaces it: the separator given is the one in front of the parameter
  // returned.
  separator = lastStop_;
  return ReadPar(high, text);
}

// ---------------------------------------------------------------------------

void TokenKindToString(DWORD kind, DWORD high, char* text) {
  const char* s = vtape::TokenKindToString(kind);
  rtbase::StrAssign(high, text, static_cast<DWORD>(std::strlen(s)), s);
}

void Init_() {
  if (started) return;
  // Set before the call, so that a call coming back here meanwhile returns at once.
  started = true;
  vwin::Init_();
}

}  // namespace par_scanner
