// Readers of the items that received chunks carry: element descriptions
// and match results (element queries), instrument and procedure names and
// their match results, the records of history table chunks and the
// length-prefixed texts they point to in the BLOB.
//
// Items are read one at a time from offset 12 (chunks) up to the stream's
// length. Every read checks the bytes left first: a short or malformed
// item makes the read (and every later one) fail with nothing taken, so a
// peer's chunk is never read past its end. Texts come back in this
// computer's ANSI code page, converted from UTF-16 when the stream's text
// form is UTF-16.
//
// Threads: a reader is used by one thread; it reads the stream's bytes in
// place, so the stream must outlive it.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_net/adpdata.h"

namespace qk_clnt {

using qk::BYTE;
using qk::DWORD;

// An element description: type in the low byte of its word, flags in the
// rest (in place); an array element (flag bit 16) has its index range.
inline constexpr DWORD kElementTypeMask = 0xFF;
inline constexpr DWORD efArray = 1u << 16;
struct TElementDescription {
  DWORD type = 0;
  DWORD flags = 0;  // the word without its low byte
  std::string name;
  std::u16string wideName;  // UTF-16 form only: the name as it came
  DWORD lowIndex = 0, highIndex = 0;  // array elements only
};

// A match result: the number found, or kNotMatched with an error code.
inline constexpr DWORD kNotMatched = 0xFFFFFFFF;
struct TMatchResult {
  DWORD number = kNotMatched;
  DWORD error = 0;  // when not matched
};

// A procedure query: the instrument number when it differs from the
// previous item's (always for the first of a run), then the name.
struct TProcedureQuery {
  bool hasInstrument = false;
  DWORD instrument = 0;
  std::string name;
};

// A procedure match result: unknown, or up to four fields read from its
// text: a field ":" gives kNotMatched and takes no word; a field "." takes
// a word; any other field is a name up to the next ":" and takes a word.
inline constexpr DWORD kProcedureFieldsMax = 4;
inline constexpr DWORD kProcedureTextMax = 1023;
struct TProcedureField {
  std::string name;  // empty for ":" and "."
  DWORD word = kNotMatched;
};
struct TProcedureMatch {
  bool known = false;
  DWORD fieldCount = 0;
  TProcedureField fields[kProcedureFieldsMax];
};

class CChunkItemReader {
 public:
  // chunk: a received element, instrument or procedure chunk (header,
  // first-item number, items); form: the stream's text form.
  CChunkItemReader(const CCommonStream& chunk, const TTextForm& form);

  DWORD FirstItem() const { return first_; }
  bool AtEnd() const { return failed_ || at_ == end_; }
  bool Failed() const { return failed_; }

  bool ReadElementDescription(TElementDescription& out);
  // Element and instrument match results.
  bool ReadMatchResult(TMatchResult& out);
  // An instrument query: its name.
  bool ReadName(std::string& out);
  bool ReadProcedureQuery(TProcedureQuery& out);
  bool ReadProcedureMatch(TProcedureMatch& out);

 private:
  bool ReadU8(BYTE& v);
  bool ReadU32(DWORD& v);
  // Counted text: a u8 count and ANSI characters, or a u16 count and
  // UTF-16 characters.
  bool ReadText(std::string& out, DWORD maxChars);
  bool Fail();

  const std::uint8_t* bytes_;
  DWORD at_, end_, first_ = 0;
  TTextForm form_;
  bool failed_ = false;
};

// History table chunks: records of one size by the request's record kind
// (1, 2 or 3); 0 for another kind.
DWORD DatabaseRecordSize(DWORD recordKind);
class CDatabaseChunkReader {
 public:
  CDatabaseChunkReader(const CCommonStream& chunk, DWORD recordKind);
  // 0 when the chunk is not a whole number of records of the kind.
  DWORD GetNumberOfItems() const { return count_; }
  // The record's bytes (DatabaseRecordSize bytes), or null past the last.
  const std::uint8_t* GetItem(DWORD position) const;

 private:
  const std::uint8_t* bytes_;
  DWORD size_ = 0, count_ = 0;
};

// A length-prefixed text at offset in a BLOB (header included): u32 count,
// bit 31 set for UTF-16, then the characters. False, with out empty, when
// the offset is below 8 or the text does not lie within the BLOB.
inline constexpr DWORD kPrefixedUnicode = 0x80000000u;
bool ReadPrefixedText(const CCommonStream& blob, DWORD offset, DWORD codePage, std::string& out);

}  // namespace qk_clnt
