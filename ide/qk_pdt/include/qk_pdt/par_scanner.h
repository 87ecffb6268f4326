// The scanner of sectioned parameter files (PAR): sections opened by a line
// "[name]", key lines "name = parameters" or a name alone, parameters
// separated by commas or blanks.
//
// CTapeReader is the system's tape reader (vtape) over a block of
// characters, with line ends and blanks as tokens, the end of the data given
// only to a peek, and positions that can be saved and restored. CParScanner
// owns the data block: Init reads it through the two virtual operations a
// derived scanner supplies (GetDataSize, ReadBlockData), finds every section
// once, and each section's keys when the section is first visited; raw key
// texts and parameters are read again from remembered positions.
//
// Ownership: the scanner owns its data block, sections and keys (all from
// the storage service, freed by Done and by the destructor); the reader
// does not own the block it reads. Texts handed out are copied into the
// caller's buffer given as highest index and pointer (rtbase/str.h), never
// beyond it. Threads: one thread at a time per scanner. Errors: ReadToken
// reports vtape's error codes; a lexical error inside a key line counts as
// one more piece of raw text, so a broken value never hides the rest of the
// file; Init is false when the data cannot be read.
#pragma once

#include <initializer_list>
#include <vector>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vtape.h"

namespace par_scanner {

using qk::BYTE;
using qk::DWORD;

using TToken = vtape::TToken;

// The current section index when there is none.
inline constexpr DWORD kNoSection = 0xFFFFFFFF;
// Characters of a collected raw text at most.
inline constexpr DWORD kCollectLimit = 254;
// Highest index of a section or key name.
inline constexpr DWORD kNameHigh = 255;

// A place in the data: character position from 0, line and column from 1.
struct TPosition {
  DWORD position = 0;
  DWORD line = 1;
  DWORD column = 1;
};

// The tape reader over a block of characters (source mode 1 text, 2 token
// stream, set with the tape's SetSourceOfCode).
class CTapeReader : public vtape::CTapeReader {
 public:
  CTapeReader();
  // FALSE without data or at the end; the position advances unless peeking.
  bool ReadCharacter(DWORD& status, char& ch, bool peek) override;

  // The block to read (not owned); position 0, line and column unchanged.
  void InitBuffer(const char* data, DWORD size);
  DWORD GetLine() const { return GetTapePosition().Line; }
  DWORD GetLineIndex() const { return GetTapePosition().Column; }
  // Where the next character taken will be.
  TPosition GetPosition() const;
  // Moves back (or on) to a saved place; a peeked token is forgotten.
  void SetPosition(const TPosition& p);
  // The data characters first to last (inclusive) when first <= last and
  // both lie in the data; no terminator.
  void Copy(char* destination, DWORD first, DWORD last) const;
  DWORD DataSize() const { return size_; }

 private:
  DWORD size_ = 0;
  const char* data_ = nullptr;
  DWORD position_ = 0;
};

// A key of a section: where its line starts, its line and its name.
class CKey : public vlist::CListElem {
 public:
  TPosition position;
  DWORD line = 0;
  char name[kNameHigh + 1] = {};
};

class CSection : public vlist::CListElem {
 public:
  BYTE keysLoaded = 0;
  TPosition body;  // the start of the line after the header
  char name[kNameHigh + 1] = {};
  vlist::CList keys;
  DWORD line = 0;  // the header line
};

// A set of token kinds (indexed by kind) for AppendStrUntilTokenEx.
class TKindSet {
 public:
  constexpr TKindSet() = default;
  constexpr TKindSet(std::initializer_list<DWORD> kinds) {
    for (DWORD k : kinds) Add(k);
  }
  constexpr void Add(DWORD kind) {
    if (kind < 256) bits_[kind >> 3] |= static_cast<BYTE>(1u << (kind & 7));
  }
  constexpr bool Has(DWORD kind) const { return kind < 256 && ((bits_[kind >> 3] >> (kind & 7)) & 1); }

 private:
  BYTE bits_[32] = {};
};

class CParScanner {
 public:
  CParScanner();
  virtual ~CParScanner();
  CParScanner(const CParScanner&) = delete;
  CParScanner& operator=(const CParScanner&) = delete;

  // Frees every section's keys, every section and the data block.
  virtual void Done();
  // The size of the data a derived scanner supplies (default 0).
  virtual DWORD GetDataSize();
  // Fills the block (GetDataSize() characters); default FALSE.
  virtual bool ReadBlockData(char* block);

  // Reads the data and finds the sections; FALSE when it cannot be read.
  bool Init(DWORD mode);

  bool ReadToken(DWORD& error, TToken& token, bool peek) { return reader_.ReadToken(error, token, peek); }

  bool GetFirstSection(DWORD high, char* name);
  bool GetNextSection(DWORD high, char* name);
  DWORD GetSectionLine() const { return section_ ? section_->line : 0; }
  DWORD GetActSectionHandle() const { return current_; }
  void SetActSectionHandle(DWORD index);
  DWORD SectionCount() const { return static_cast<DWORD>(index_.size()); }

  bool GetFirstKey(DWORD high, char* name);
  bool GetNextKey(DWORD high, char* name);
  DWORD GetKeyLine() const;
  bool GetKeyPars(DWORD high, char* text);
  bool GetFirstPar(DWORD high, char* text);
  bool GetNextPar(DWORD high, char* text, DWORD& separator);
  DWORD GetActPos() const { return reader_.GetLineIndex(); }

  // Reads tokens up to one of kind a or b (or the end); TRUE when the last
  // token read is of kind a.
  bool TapeFind(DWORD a, DWORD b);
  // Raw text up to a token of kind a or b, leading and trailing blanks left
  // out, at most 254 characters, cut at its first carriage return; the stop
  // token is consumed. TRUE when it is of the success kind; error is set
  // when the data ended first.
  bool AppendStrUntilToken(DWORD high, char* text, DWORD a, DWORD b, DWORD success, bool& error);
  // As above with a set of stop kinds; gives the stop kind (38 at the end).
  DWORD AppendStrUntilTokenEx(DWORD high, char* text, const TKindSet& stops, bool& error);

  // Kept for the callers of the interface; they do nothing.
  void GoToBeginOfSource() {}
  void GoToBeginOfSection(const char* /*name*/) {}
  void PushPosition() {}
  void PopPosition() {}

  CTapeReader& Reader() { return reader_; }

 private:
  // The next token taken; false at the end of the data. A lexical error
  // gives the broken token as an ordinary one.
  bool Next(TToken& token);
  void FindSections();
  void LoadKeys(CSection* section);
  void EnterSection(DWORD index);
  CKey* CurrentKey() const;
  bool ReadPar(DWORD high, char* text);

  DWORD mode_ = 0;
  char* data_ = nullptr;
  vlist::CList sections_;
  CTapeReader reader_;
  bool endOfPars_ = true;
  DWORD lastStop_ = 0;
  DWORD current_ = kNoSection;
  CSection* section_ = nullptr;
  std::vector<CSection*> index_;  // the sections by index
};

// The text of a token kind: the operator, " " for a blank, empty for the
// others.
void TokenKindToString(DWORD kind, DWORD high, char* text);

// Run-once module initialiser.
void Init_();

}  // namespace par_scanner
