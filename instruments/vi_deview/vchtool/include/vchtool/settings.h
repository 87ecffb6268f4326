// The viewers' settings files (".qks" beside the application): one
// section per instrument, its values in key lines and its nested blocks in
// block lines, with the typed writers and readers of the values.
//
// File form: lines end in CR LF; 8-bit in code page 1250, or UTF-16 with
// the byte-order mark FF FE (read also without the mark when the second
// byte is 0). "[name]" starts a section; an empty line stands before every
// section line but the first line of the file. A key line is indentation
// blanks, the key, " = " and the value; a block line (a block's name, or
// "end_" and its name) is indentation and the key alone. Writers indent a
// section's first level by 2 blanks and every further level by 2 more;
// readers take a section's key lines in order (the scanner's GetFirstKey /
// GetNextKey) and know blocks by their keys, so a block line read back
// carries its key as its value as well.
//
// Reading takes each line whole: the key is cut at 79 and the value at 255
// characters; a section line without "]" and a line holding nothing but
// blanks and tabs are dropped, and so is a zero character within a line. Save writes only when something changed, to
// a temporary file beside the target ("NAME.$$$") that then replaces it,
// so a failed write leaves the old file as it was; the lines stay in
// memory either way.
//
// Ownership: the object owns its lines (freed by Load, Done and the
// destructor). Threads: one at a time. Errors: Load and Save answer false;
// a write while no section is current does nothing.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/textscan.h"
#include "views/vgr.h"

namespace vchtool {

using qk::DWORD;
using qk::INT;

// Capacities of a line's key and value (characters).
inline constexpr DWORD kSettingsKeyChars = 79;
inline constexpr DWORD kSettingsValueChars = 255;
// Indentation written in blanks by the 8-bit file (a deeper line is
// written without).
inline constexpr DWORD kSettingsMaxIndent = 16;
// Sets hold at most this many names.
inline constexpr DWORD kSettingsSetNames = 32;

class CSettingsLine : public vscan::CTextScannerLine {
 public:
  DWORD indentation = 0;
  std::uint8_t valuePresent = 1;  // 0: a block line (no " = value")
  CSettingsLine();
};

class CSettingsLineW : public vscan::CTextScannerLineW {
 public:
  DWORD indentation = 0;
  std::uint8_t valuePresent = 1;
  CSettingsLineW();
};

class CSettingsFile : public vscan::CTextScanner {
 public:
  CSettingsFile() = default;

  // Reads the file; TRUE when a line was read or the file is empty, FALSE
  // (no lines) when it cannot be opened or holds no line.
  bool Load(const char* path);
  // A line at the end of the current section.
  void WriteItem(const char* key, const char* value, DWORD indentation);
  void WriteBlock(const char* key, DWORD indentation);
  // TRUE when nothing changed or the file was written.
  bool Save();

  void WriteBool(const char* key, bool value, DWORD indentation);
  void WriteCard(const char* key, DWORD value, DWORD indentation);
  // 15 significant digits.
  void WriteReal(const char* key, double value, DWORD indentation);
  // "#" and upper-case hexadecimal digits without leading zeros.
  void WriteColor(const char* key, DWORD color, DWORD indentation);
  // No line for a font the framework does not know.
  void WriteFont(const char* key, vgr::HFONT font, DWORD indentation);
  // The duration's text (empty below one second).
  void WriteDuration(const char* key, double seconds, DWORD indentation);
  // The names of the members joined by ","; no line for none.
  void WriteSet(const char* key, DWORD set, const char* names, DWORD indentation);
  // The name at the index, or the first name; no line for an empty list.
  void WriteEnum(const char* key, DWORD index, const char* names, DWORD indentation);

  // Name lists are names separated by ";" (empty names skipped).
  static bool SetToText(DWORD set, const char* names, DWORD high, char* text);
  static bool EnumToText(DWORD index, const char* names, DWORD high, char* text);
};

// The UTF-16 twin: a file it writes to is saved as UTF-16, key lines with
// their full indentation and always with " = " and the value; an 8-bit
// file it only read is saved 8-bit.
class CSettingsFileW : public vscan::CTextScannerW {
 public:
  CSettingsFileW() = default;

  bool Load(const char16_t* path);
  void WriteItem(const char16_t* key, const char16_t* value, DWORD indentation);
  void WriteBlock(const char16_t* key, DWORD indentation);
  bool Save();
};

// Readers of values. TextToBool stores whether the text is "true" (case
// counts); the number readers store only a valid number; TextToColor
// takes a leading "#" off the caller's text and reads the rest as
// hexadecimal, else decimal, and gives 0xFFFFFFFF for an invalid text;
// TextToDuration gives the default unless the text's duration is above 0;
// TextToEnum gives the index of the first name (trimmed) equal to the text
// and leaves the index as it was when none is.
void TextToBool(const char* text, bool& flag);
void TextToCard(const char* text, DWORD& value);
void TextToInt(const char* text, INT& value);
void TextToReal(const char* text, double& value);
void TextToColor(char* text, DWORD& color);
void TextToDuration(const char* text, double defaultSeconds, double& seconds);
void TextToEnum(DWORD& index, const char* text, const char* names);

}  // namespace vchtool
