// Text settings files: sections and keys, loaded whole into a list of
// lines, read and changed by typed operations, and written back in one
// piece.
//
// File format: lines end at LF or ^Z (CR is dropped); longer lines than 256
// characters are read in pieces of 256. Each line is trimmed of blanks and
// tabs; empty lines are skipped. "[name]" starts a section (text after the
// "]" is ignored; a "[" without "]" drops the line); any other line is a
// key: the trimmed texts before and after the first "=", or the whole line
// as name and value when there is no "=" (a key name keeps at most 80
// characters, cut and trimmed again). A line that holds a 0 character
// makes Init refuse the file. Save writes the normal form: "[name]" and
// "name = value" lines ended by CR LF, an empty line before every section
// but the first line; comments and spacing are not kept. A key line that
// would not fit the line length read is written "name=value", or, when it
// was read without "=", as it was read; an 8-bit file whose first line
// would begin with the bytes FF FE starts with an empty line instead, so
// that it is not taken for UTF-16. What Save writes reads back as it was:
// setters refuse (false; AddKeyStr adds nothing) a key name or value with
// a line break (CR, LF, ^Z), blanks or tabs at an end, a key name holding
// "=" or starting with "[", a key line longer than a line read, and a
// section name holding "]" or a line break (Create then starts without a
// section and answers false).
//
// CTextScanner keeps 8-bit text of code page 1250 and writes 8-bit files;
// CTextScannerW keeps UTF-16 and writes UTF-16 (with FF FE) when its
// saveUnicode flag is set. Both read 8-bit and UTF-16 files. Key names are
// compared exactly. A scanner has no lock.
//
// ReadTextFileLines reads a file by the same rules into lines of its own,
// for a file whose texts may be longer than a scanner's line keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"

namespace vscan {

using qk::DWORD;

// Where a scanner last left its cursor itself, with the list's first and
// last line and count at that moment. While they are unchanged the cursor
// is one of the lines and walking does not search the list for it; a
// caller that relinks lines itself changes count, first or last.
struct TWalkMark {
  const void* cursor = nullptr;
  const void* first = nullptr;
  const void* last = nullptr;
  DWORD count = 0;
};

// One line of a settings file.
class CTextScannerLine : public vlist::CListElem {
public:
  qk::BOOLEAN isSection = 0; // a section line (name only)
  char name[81] = {};        // section or key name, at most 80 characters
  char value[257] = {};      // the key's value, at most 256 characters
  CTextScannerLine();
};

class CTextScanner {
public:
  using Line = CTextScannerLine;
  using Char = char;

  Char fileName[261] = {};        // the file Save writes (260 characters)
  vlist::CList lines;             // the lines of the file in order
  Line* currentSection = nullptr; // the current section's line
  Line* cursor = nullptr;         // where GetNextKeyStr / GetNextKey go on
  qk::BOOLEAN modified = 0;       // the contents differ from the file
  TWalkMark walkMark;             // see TWalkMark

  CTextScanner();
  // Releases the lines (as Done).
  ~CTextScanner();
  CTextScanner(const CTextScanner&) = delete;
  CTextScanner& operator=(const CTextScanner&) = delete;

  // Loads a file; false only when it cannot be opened (or is too large).
  bool Init(DWORD nFile, const Char* file);
  // Starts an empty file in memory, with the section (when not empty) as
  // the current section. Nothing is written until Save.
  bool Create(DWORD nSection, const Char* section, DWORD nFile, const Char* file);
  void Done();

  bool SetSection(DWORD nSection, const Char* section);
  bool CreateSection(DWORD nSection, const Char* section);
  bool ClearSection(DWORD nSection, const Char* section);
  bool DeleteSection(DWORD nSection, const Char* section);

  bool GetKeyStr(DWORD nKey, const Char* key, DWORD nValue, Char* value);
  bool GetKeyBool(DWORD nKey, const Char* key, bool& flag);
  bool GetKeyInt(DWORD nKey, const Char* key, std::int32_t& value);
  bool GetKeyCard(DWORD nKey, const Char* key, DWORD& value);
  bool GetKeyReal(DWORD nKey, const Char* key, double& value);
  bool GetKeyRect(DWORD nKey, const Char* key, vcom::CRect& rect);
  // Keys that occur several times in a section, in order.
  bool GetFirstKeyStr(DWORD nKey, const Char* key, DWORD nValue, Char* value);
  bool GetNextKeyStr(DWORD nKey, const Char* key, DWORD nValue, Char* value);

  bool SetKeyStr(DWORD nKey, const Char* key, DWORD nValue, const Char* value);
  bool SetKeyBool(DWORD nKey, const Char* key, bool flag);
  bool SetKeyInt(DWORD nKey, const Char* key, std::int32_t value);
  bool SetKeyCard(DWORD nKey, const Char* key, DWORD value);
  bool SetKeyReal(DWORD nKey, const Char* key, double value);
  bool SetKeyRect(DWORD nKey, const Char* key, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height);

  // Every key line of the current section, in order.
  bool GetFirstKey(DWORD nName, Char* name, DWORD nValue, Char* value);
  bool GetNextKey(DWORD nName, Char* name, DWORD nValue, Char* value);
  // Adds a key line at the end of the current section, also when the key
  // exists already.
  void AddKeyStr(DWORD nKey, const Char* key, DWORD nValue, const Char* value);

  // Writes the file when something changed (else true without writing);
  // false when it cannot be written.
  bool Save();
};

// One line of a settings file.
class CTextScannerLineW : public vlist::CListElem {
public:
  char16_t name[81] = {};
  char16_t value[257] = {};
  qk::BOOLEAN isSection = 0;
  CTextScannerLineW();
};

class CTextScannerW {
public:
  using Line = CTextScannerLineW;
  using Char = char16_t;

  Char fileName[261] = {};        // the file Save writes (260 characters)
  vlist::CList lines;             // the lines of the file in order
  Line* currentSection = nullptr; // the current section's line
  Line* cursor = nullptr;         // where GetNextKeyStr / GetNextKey go on
  qk::BOOLEAN modified = 0;       // the contents differ from the file
  qk::BOOLEAN unicodeFile = 0;    // the last file read was UTF-16
  qk::BOOLEAN saveUnicode = 0;    // Save writes UTF-16 with a byte-order mark
  qk::BOOLEAN auxFlag = 0;        // kept for the owner
  TWalkMark walkMark;             // see TWalkMark

  CTextScannerW();
  // Releases the lines (as Done).
  ~CTextScannerW();
  CTextScannerW(const CTextScannerW&) = delete;
  CTextScannerW& operator=(const CTextScannerW&) = delete;

  // Loads a file; false only when it cannot be opened (or is too large).
  bool Init(DWORD nFile, const Char* file);
  // Starts an empty file in memory, with the section (when not empty) as
  // the current section. Nothing is written until Save.
  bool Create(DWORD nSection, const Char* section, DWORD nFile, const Char* file);
  void Done();

  bool SetSection(DWORD nSection, const Char* section);
  bool CreateSection(DWORD nSection, const Char* section);
  bool ClearSection(DWORD nSection, const Char* section);
  bool DeleteSection(DWORD nSection, const Char* section);

  bool GetKeyStr(DWORD nKey, const Char* key, DWORD nValue, Char* value);
  bool GetKeyBool(DWORD nKey, const Char* key, bool& flag);
  bool GetKeyInt(DWORD nKey, const Char* key, std::int32_t& value);
  bool GetKeyCard(DWORD nKey, const Char* key, DWORD& value);
  bool GetKeyReal(DWORD nKey, const Char* key, double& value);
  bool GetKeyRect(DWORD nKey, const Char* key, vcom::CRect& rect);
  // Keys that occur several times in a section, in order.
  bool GetFirstKeyStr(DWORD nKey, const Char* key, DWORD nValue, Char* value);
  bool GetNextKeyStr(DWORD nKey, const Char* key, DWORD nValue, Char* value);

  bool SetKeyStr(DWORD nKey, const Char* key, DWORD nValue, const Char* value);
  bool SetKeyBool(DWORD nKey, const Char* key, bool flag);
  bool SetKeyInt(DWORD nKey, const Char* key, std::int32_t value);
  bool SetKeyCard(DWORD nKey, const Char* key, DWORD value);
  bool SetKeyReal(DWORD nKey, const Char* key, double value);
  bool SetKeyRect(DWORD nKey, const Char* key, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height);

  // Every key line of the current section, in order.
  bool GetFirstKey(DWORD nName, Char* name, DWORD nValue, Char* value);
  bool GetNextKey(DWORD nName, Char* name, DWORD nValue, Char* value);
  // Adds a key line at the end of the current section, also when the key
  // exists already.
  void AddKeyStr(DWORD nKey, const Char* key, DWORD nValue, const Char* value);

  // Writes the file when something changed (else true without writing);
  // false when it cannot be written.
  bool Save();

  void SetSaveUnicode(bool flag);
  void SetAuxFlag(bool flag);
};

// How long the texts of a file read by ReadTextFileLines may be (each at
// least 1): a longer line is read in pieces of `line` characters, each a
// line of its own; names are cut at `name` characters (a key name is then
// trimmed again) and values at `value`. The defaults are a scanner's.
struct TTextFileLimits {
  std::size_t line = 256;
  std::size_t name = 80;
  std::size_t value = 256;
};

// One line of a file read by ReadTextFileLines, in code page 1250.
struct TTextFileLine {
  bool isSection = false;
  std::string name;  // section or key name
  std::string value; // the key's value (empty for a section line)
};

// Reads a settings file (8-bit or UTF-16) into its lines in order, as
// CTextScanner::Init loads it but within the limits given. False, with no
// lines, when the file cannot be opened or when Init would refuse it.
bool ReadTextFileLines(DWORD nFile, const char* file, const TTextFileLimits& limits,
                       std::vector<TTextFileLine>& lines);

} // namespace vscan
