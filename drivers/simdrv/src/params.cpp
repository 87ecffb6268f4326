// The signal generator's parameter file: a text of items. Everything ahead
// of the first item "BEGIN" is the user's own (the reader skips it, the
// writer keeps it); then entries "KEYWORD value" in any order, the start
// date as the rest of its line, and "END.". The file is found and created
// through the application's path redirection (the compiler's directories
// block), or by its path as given when the driver runs without a compiler.
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/file.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "rtbase/textfile.h"
#include "simdrv/signal_generator.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vstock.h"

namespace simdrv {

namespace {

// The keywords of the 14 parameters, in their order, and the others.
constexpr const char* kKeywords[kParameterCount] = {
    "SINE_MIN",  "SINE_MAX",   "SINE_PERIOD", "TRIANGLE_MIN", "TRIANGLE_MAX", "TRIANGLE_PERIOD", "NOISE_MIN",
    "NOISE_MAX", "SAW_MIN",    "SAW_MAX",     "SAW_PERIOD",   "SQUARE_MIN",   "SQUARE_MAX",      "SQUARE_PERIOD"};
constexpr char kBegin[] = "BEGIN";
constexpr char kStartDateKeyword[] = "START_DATE";
constexpr char kEnd[] = "END.";
constexpr char kIndent[] = "  ";

// An item is at most 64 characters; a number is written in at most 32.
constexpr DWORD kItemHigh = 63;
constexpr DWORD kNumberHigh = 31;
// The messages with an item are cut to this before the item is added.
constexpr DWORD kMessageHeadHigh = 64;
// Share mode of the file while it is read or written.
constexpr DWORD kShareRead = rtbase::FILE_SHARE_READ_;

const char* NotFoundText() { return ": Nenalezen soubor parametrů"_cz; }
const char* NoBeginText() { return ": Nenalezen první BEGIN v souboru parametrů"_cz; }
const char* BadValueText() { return ": Špatná hodnota "_cz; }
const char* UnknownWordText() { return ": Neznámé slovo - "_cz; }
const char* CannotWriteText() { return "Nelze zapsat do souboru"; }

// The redirection without rules, for a driver without a compiler: every
// name is used as given.
FIOR::CRed2A& PlainRedirection() {
  static FIOR::CRed2A plain;
  return plain;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Reads items until "BEGIN" (compared upper-cased); false when the file is
// at its end first (also when "BEGIN" is its last item).
bool FindBegin(rtbase::HFILE f) {
  char item[kItemHigh + 2] = "";
  for (;;) {
    rtbase::RdItem(f, kItemHigh, item);
    if (rtbase::FileAtEnd(f)) return false;
    rtbase::StrUpper(kItemHigh, item);
    if (std::strcmp(item, kBegin) == 0) return true;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The rest of the line after a keyword: blanks and tabs ahead skipped, at
// most 11 characters, the line end not included, blanks and tabs behind
// dropped.
std::string RestOfLine(rtbase::HFILE f) {
  std::string text;
  char c = rtbase::RdChar(f);
  while (IsBlank(c)) c = rtbase::RdChar(f);
  while (c != 0 && !IsLineEnd(c)) {
    text += c;
    if (text.size() > kStartDateHigh) break;
    c = rtbase::RdChar(f);
  }
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

// The driver's name and a text, cut at the message's capacity; with an
// item, the name and the text are cut first.
void SetMessage(char* message, const char* name, const char* text, const char* item = nullptr) {
  char head[kMessageHigh + 2] = "";
  const DWORD headHigh = item != nullptr ? kMessageHeadHigh : kMessageHigh;
  rtbase::StrConcat(headHigh, head, kNameHigh, name, DWORD(std::strlen(text)), text);
  rtbase::StrAssign(kMessageHigh, message, headHigh, head);
  if (item != nullptr) rtbase::StrAppend(kMessageHigh, message, DWORD(std::strlen(item)), item);
}

FIOR::CRed2A& Redirection(qk_comp::CCompiler* compiler) {
  return compiler != nullptr ? static_cast<FIOR::CRed2A&>(compiler->Redirection) : PlainRedirection();
}

}  // namespace

bool CSignalGenerator::ReadParameters() {
  rtbase::HFILE f = Redirection(Compiler).OpenReadLocated(kFileHigh, ParameterFile, kShareRead);
  if (f == rtbase::INVALID_FILE) {
    SetMessage(Message, Name, NotFoundText());
    return false;
  }
  if (!FindBegin(f)) {
    SetMessage(Message, Name, NoBeginText());
    rtbase::FileClose(f);
    return false;
  }
  bool ok = true;
  char item[kItemHigh + 2] = "";
  for (;;) {
    rtbase::RdItem(f, kItemHigh, item);
    // Separators after the last entry end the file as the entry would.
    if (item[0] == 0 && rtbase::FileAtEnd(f)) break;
    rtbase::StrUpper(kItemHigh, item);
    if (std::strcmp(item, kEnd) == 0) break;
    if (std::strcmp(item, kStartDateKeyword) == 0) {
      const std::string date = RestOfLine(f);
      std::int32_t day = 0, month = 0, year = 0;
      const char* kept = vdate::DateStringToDMY(date.c_str(), day, month, year) ? date.c_str() : kDefaultStartDate;
      rtbase::StrAssign(kStartDateHigh, StartDate, kStartDateHigh, kept);
    } else {
      DWORD k = 0;
      while (k < kParameterCount && std::strcmp(item, kKeywords[k]) != 0) ++k;
      if (k == kParameterCount) {
        SetMessage(Message, Name, UnknownWordText(), item);
        ok = false;
        break;
      }
      char value[kItemHigh + 2] = "";
      rtbase::RdItem(f, kItemHigh, value);
      bool converted = false;
      // A keyword that ends the file has no value.
      const double x = value[0] != 0 ? rtbase::StrToReal(kItemHigh, value, converted) : 0.0;
      if (!converted) {
        SetMessage(Message, Name, BadValueText(), kKeywords[k]);
        ok = false;
        break;
      }
      Parameters[k] = x;
    }
    if (rtbase::FileAtEnd(f)) break;
  }
  rtbase::FileClose(f);
  return ok;
}

bool CSignalGenerator::WriteParameters() {
  vgr::SetStockMouse(vgr::smBusy);
  FIOR::CRed2A& red = Redirection(Compiler);
  bool ok = true;
  rtbase::HFILE f = red.OpenLocated(kFileHigh, ParameterFile, kShareRead);
  if (f == rtbase::INVALID_FILE) {
    f = red.Create(kFileHigh, ParameterFile, kShareRead);
    if (f != rtbase::INVALID_FILE) ok = rtbase::WrStr(f, sizeof kBegin - 1, kBegin) && rtbase::WrLn(f);
  } else if (!FindBegin(f)) {
    // A file of the user's own without BEGIN keeps its text, and BEGIN
    // follows it on a line of its own, so that the file reads back.
    const DWORD size = rtbase::FileSize(f);
    char last = '\n';
    if (size != 0 && size != rtbase::kFileSizeFailed) {
      rtbase::FileSeek(f, size - 1);
      rtbase::FileRead(f, 0, &last, 1);
    }
    rtbase::FileSeek(f, size);
    if (!IsLineEnd(last)) ok = rtbase::WrLn(f);
    ok = ok && rtbase::WrStr(f, sizeof kBegin - 1, kBegin) && rtbase::WrLn(f);
  }
  if (f == rtbase::INVALID_FILE) {
    vdlg::DoMessageBox2(this, kErrorTitle, kIndent, CannotWriteText(), ParameterFile, vdlg::mbOK, vstock::iconEMark);
    vgr::SetStockMouse(vgr::smArrow);
    return false;
  }
  for (DWORD k = 0; k < kParameterCount && ok; ++k) {
    char number[kNumberHigh + 2] = "";
    bool converted = false;
    rtbase::LngRealToStr(kSignificantDigits, false, Parameters[k], kNumberHigh, number, converted);
    const std::string line = std::string(kIndent) + kKeywords[k] + kIndent + number;
    ok = rtbase::WrStr(f, DWORD(line.size()), line.c_str()) && rtbase::WrLn(f);
  }
  const std::string dateLine = std::string(kIndent) + kStartDateKeyword + kIndent + StartDate;
  ok = ok && rtbase::WrStr(f, DWORD(dateLine.size()), dateLine.c_str()) && rtbase::WrLn(f);
  ok = ok && rtbase::WrStr(f, sizeof kEnd - 1, kEnd) && rtbase::WrLn(f);
  ok = ok && rtbase::FileTruncate(f);
  rtbase::FileClose(f);
  if (!ok)
    vdlg::DoMessageBox2(this, kErrorTitle, kIndent, CannotWriteText(), ParameterFile, vdlg::mbOK, vstock::iconEMark);
  vgr::SetStockMouse(vgr::smArrow);
  return ok;
}

}  // namespace simdrv
