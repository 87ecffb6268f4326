// The text printer: lines of plain text, numbers and printer command bytes
// sent as one raw job to a printer, copied into a text file, or both. Text
// goes unchanged (code page 1250) or converted byte by byte into one of
// four printer character sets. The core keeps one printer for the process
// (qk_main::ASCIIPrinter); the application's `printer` procedures drive it,
// so what one call sets holds for every later call until set again.
//
// Every output operation takes the caller's file-name redirection, through
// which the copy file is opened for each piece of text (null: the name as
// given). Widths are signed: a positive width right-aligns in a field
// filled with the prefix character, a negative one left-aligns and fills
// with the suffix character, 0 prints the text alone.
//
// Ownership: the printer owns its job; ClosePrinter, Clear and Done end
// it. Threads: the GUI thread only; the object has no lock. Errors: the
// open operations answer false; output operations report nothing (a failed
// number conversion prints nothing, a copy file that can be neither opened
// nor created is skipped for that piece).
#pragma once

#include <cstdint>
#include <memory>

#include "qk/types.h"
#include "qk_prn/spooler.h"
#include "views/view.h"

namespace FIOR {
class CRed2A;
}

namespace qk_prn {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// Highest indexes of the stored texts; each keeps its terminator, so it
// holds one character fewer.
inline constexpr DWORD kBoolTextHigh = 31;
inline constexpr DWORD kCommandHigh = 31;
inline constexpr DWORD kFileNameHigh = 259;
inline constexpr DWORD kPrinterNameHigh = 255;
// One piece of output: at most this many characters are sent at once.
inline constexpr DWORD kPieceChars = 256;
// Characters of one piece of PrintCharRep.
inline constexpr DWORD kRepeatPiece = 254;
// Text of a real number (highest index).
inline constexpr DWORD kNumberHigh = 79;

// Option bits.
inline constexpr DWORD poDefault = 1u << 0;
inline constexpr DWORD poDisabled = 1u << 1;
inline constexpr DWORD poCopyToFile = 1u << 2;

// Character sets: 0 sends code page 1250 unchanged.
inline constexpr DWORD csNone = 0;
inline constexpr DWORD csKamenicky = 1;
inline constexpr DWORD csCP852 = 2;
inline constexpr DWORD csKOI8CS = 3;
inline constexpr DWORD csAscii = 4;
inline constexpr DWORD csLast = csAscii;

// The byte a character set sends for a code of 0x80 or above (codes below
// 0x80 and set 0 unchanged).
BYTE TranslateChar(DWORD set, BYTE code);

// Share mode the copy file is opened with.
inline constexpr DWORD kCopyShareMode = 1;  // others may read

class CASCIIPrinter : public view::CEventHandler {
 public:
  CASCIIPrinter();
  ~CASCIIPrinter() override;

  // --- Set-up ---------------------------------------------------------------------
  void Init();
  // Closes the printer and restores every setting; the printer name becomes
  // the default printer's, the copy file's name stays (its option goes).
  void Clear();
  void SetChopOff(bool flag) { chopOff_ = flag; }
  void SetEngNotation(bool flag) { engNotation_ = flag; }
  void SetPrefixChar(char c) { prefix_ = c; }
  void SetSufixChar(char c) { suffix_ = c; }
  void SetCodePage(DWORD set) { charSet_ = set; }
  void SetTrueStr(DWORD high, const char* text);
  void SetFalseStr(DWORD high, const char* text);
  void SetDisablePrint(bool flag);
  void SetPrintToFile(bool flag, DWORD high, const char* name);
  // The default printer's name; TRUE when there is one.
  bool GetDefaultPrinterName(DWORD high, char* buffer);
  void GetPrinterName(DWORD high, char* buffer) const;
  // An empty name selects the default printer.
  void SetPrinterName(DWORD high, const char* name);

  // --- The job --------------------------------------------------------------------
  // An open job is ended first.
  bool OpenPrinterName(DWORD printerHigh, const char* printer, DWORD documentHigh, const char* document);
  bool OpenDefaultPrinter(DWORD documentHigh, const char* document);
  bool OpenPrinterA(DWORD documentHigh, const char* document);
  void ClosePrinter();
  // Pages need no bytes of their own in a raw job: both send nothing.
  void BeginPage() {}
  void EndPage() {}
  bool IsOpen() const { return job_ != nullptr; }
  DWORD JobId() const { return jobId_; }
  // Where the open job goes (empty when closed).
  std::string JobDestination() const;

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  // --- Output ---------------------------------------------------------------------
  void PrintStr(FIOR::CRed2A* red, DWORD high, const char* text);
  void PrintChar(FIOR::CRed2A* red, char c);
  void PrintStrAdj(FIOR::CRed2A* red, DWORD high, const char* text, INT width);
  void PrintBool(FIOR::CRed2A* red, bool flag, INT width);
  void PrintInt8(FIOR::CRed2A* red, std::int8_t value, INT width) { PrintInt32(red, value, width); }
  void PrintInt16(FIOR::CRed2A* red, std::int16_t value, INT width) { PrintInt32(red, value, width); }
  void PrintInt32(FIOR::CRed2A* red, std::int32_t value, INT width);
  void PrintCard8(FIOR::CRed2A* red, std::uint8_t value, INT width) { PrintCard32(red, value, width); }
  void PrintCard16(FIOR::CRed2A* red, std::uint16_t value, INT width) { PrintCard32(red, value, width); }
  void PrintCard32(FIOR::CRed2A* red, std::uint32_t value, INT width);
  void PrintHex8(FIOR::CRed2A* red, std::uint8_t value, INT width) { PrintHex32(red, value, width); }
  void PrintHex16(FIOR::CRed2A* red, std::uint16_t value, INT width) { PrintHex32(red, value, width); }
  void PrintHex32(FIOR::CRed2A* red, std::uint32_t value, INT width);
  void PrintReal(FIOR::CRed2A* red, float value, DWORD digits, INT width) {
    PrintLngReal(red, value, digits, width);
  }
  void PrintLngReal(FIOR::CRed2A* red, double value, DWORD digits, INT width);
  void PrintFixReal(FIOR::CRed2A* red, float value, INT places, INT width) {
    PrintFixLngReal(red, value, places, width);
  }
  void PrintFixLngReal(FIOR::CRed2A* red, double value, INT places, INT width);
  void PrintCharRep(FIOR::CRed2A* red, char c, DWORD count);
  void PrintLn(FIOR::CRed2A* red);
  void PrintCommandStr(FIOR::CRed2A* red, DWORD high, const char* command);
  void FormFeed(FIOR::CRed2A* red);
  void SetCondensedPrint(FIOR::CRed2A* red, bool flag);

  // --- Settings as they stand (for callers that show them) ------------------------
  bool ChopOff() const { return chopOff_; }
  bool EngNotation() const { return engNotation_; }
  char PrefixChar() const { return prefix_; }
  char SufixChar() const { return suffix_; }
  const char* TrueStr() const { return trueText_; }
  const char* FalseStr() const { return falseText_; }
  DWORD CodePage() const { return charSet_; }
  const char* OutputFile() const { return outputFile_; }
  const char* FormFeedCommand() const { return formFeed_; }
  DWORD Options() const { return options_; }

 private:
  // Sends bytes to the open job (unless printing is disabled) and appends
  // them to the copy file (when that option is on).
  void Emit(FIOR::CRed2A* red, const char* bytes, DWORD count);
  void AppendToFile(FIOR::CRed2A* red, const char* bytes, DWORD count);
  void ResetSettings();

  BYTE chopOff_ = 0;
  BYTE engNotation_ = 0;
  char prefix_ = ' ';
  char suffix_ = ' ';
  char trueText_[kBoolTextHigh + 1] = {};
  char falseText_[kBoolTextHigh + 1] = {};
  DWORD charSet_ = csNone;
  char outputFile_[kFileNameHigh + 1] = {};
  char formFeed_[kCommandHigh + 1] = {};
  char condensedOn_[kCommandHigh + 1] = {};
  char condensedOff_[kCommandHigh + 1] = {};
  char printerName_[kPrinterNameHigh + 1] = {};
  std::unique_ptr<CPrintJob> job_;
  DWORD options_ = poDefault;
  DWORD jobId_ = 0;
  DWORD jobCounter_ = 0;
};

// Runs the framework modules the printer needs (once).
void Init_();

}  // namespace qk_prn

namespace qk_main {
// The process's text printer (never destroyed: it outlives every caller).
extern qk_prn::CASCIIPrinter& ASCIIPrinter;
}  // namespace qk_main
