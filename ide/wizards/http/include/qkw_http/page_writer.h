// The page writer: one HTML file of the generated web application (the
// main page, the tool page, the frameset index). It opens the file in the
// target folder under a name that clashes with no other file of that name
// on the application's search paths, writes lines indented in units of
// two blanks, fills line templates whose "@" mark the places of values,
// writes the fixed page head, body end and frameset document, and counts
// the instruments written through it (the converters' numbers).
//
// Lines end in CR LF and are written as given: whoever places an
// application's text escapes it first (texts.h); the head and the frameset
// escape their titles themselves. Templates and their results are cut at
// kLineChars characters.
//
// Ownership: the owner opens and closes the file; the writer never closes
// it by itself. The locator (the application's directories) is borrowed.
// Threads: the GUI thread. Errors: Open answers FALSE when the file cannot
// be created; the writes then reach nothing and Close answers FALSE.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "qk/types.h"
#include "rtbase/file.h"
#include "rtbase/redir.h"
#include "views/vgr.h"

namespace qkw_http {

using qk::BOOLEAN;
using qk::DWORD;

// Capacities (highest index) of the writer's texts.
inline constexpr DWORD kPageNameHigh = 31;
inline constexpr DWORD kPagePathHigh = 259;
// Longest template line and longest value of a template list.
inline constexpr DWORD kLineChars = 255;
inline constexpr DWORD kLineHigh = kLineChars - 1;
inline constexpr DWORD kTemplateValues = 10;

// Where the frameset puts the tool bar.
enum TToolbarPosition : DWORD {
  tpLeft = 1,
  tpRight = 2,
  tpTop = 3,
  tpBottom = 4,
};

// The template with its "@" replaced by the values in turn, from left to
// right (a missing value counts as empty); inserted text is never scanned.
// Cut at kLineChars characters.
std::string FillTemplateList(DWORD high, const char* templ, const char* const* values, DWORD count);

class CPageWriter {
 public:
  char Name[kPageNameHigh + 1] = {};
  char Directory[kPagePathHigh + 1] = {};  // the target folder, as given to Open
  char Path[kPagePathHigh + 1] = {};
  rtbase::HFILE File = rtbase::INVALID_FILE;
  DWORD Indentation = 0;
  DWORD InstrumentCount = 0;

  // locator: the application's directories, which decide whether a page
  // name clashes with another file; null: no name clashes.
  explicit CPageWriter(FIOR::CRed2A* locator = nullptr) : Locator(locator) {}
  CPageWriter(const CPageWriter&) = delete;
  CPageWriter& operator=(const CPageWriter&) = delete;

  // Name := name, Path := directory joined with it; with rename, the name
  // becomes the base name, k and ".htm" (k = 0, 1, ...) while the locator
  // finds another file of the name. Creates (truncates) the file.
  BOOLEAN Open(DWORD nameHigh, const char* name, const char* directory, BOOLEAN rename);
  void GetName(DWORD high, char* name) const;
  BOOLEAN Close();

  void Indent() { Indentation += 2; }
  void Unindent() { Indentation = Indentation >= 2 ? Indentation - 2 : 0; }
  void NextInstrument() { ++InstrumentCount; }

  void WriteLine(DWORD high, const char* text);
  // Every "@" takes the value; a value holding "@" ends the replacing.
  void WriteTemplate(DWORD high, const char* templ, DWORD valueHigh, const char* value);
  // The "@" take the values in turn (a missing value counts as empty);
  // inserted text is never scanned.
  void WriteTemplateList(DWORD high, const char* templ, const char* const* values, DWORD count);
  // The same with the values as texts, and one value for every "@".
  void WriteValues(const char* templ, std::initializer_list<std::string> values);
  void WriteValue(const char* templ, const std::string& value);
  void WriteHead(DWORD titleHigh, const char* title, vgr::TColor background, BOOLEAN transparent);
  void WriteBodyEnd();
  void WriteFrameset(DWORD titleHigh, const char* title, DWORD position, DWORD percent);

  // The application's directories (null: none).
  FIOR::CRed2A* GetLocator() const { return Locator; }

  // Six upper-case hexadecimal digits, red first.
  static void ColorToHex(vgr::TColor color, DWORD high, char* text);

 private:
  FIOR::CRed2A* Locator;
  void WriteRaw(const char* text, DWORD count);
};

}  // namespace qkw_http
