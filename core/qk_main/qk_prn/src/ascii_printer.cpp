// The text printer: settings, the raw job, formatting of texts and numbers,
// printer command strings and the four printer character sets.
#include "qk_prn/ascii_printer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "rtbase/convert.h"
#include "rtbase/file.h"
#include "rtbase/items.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "w32/errors.h"

namespace qk_main {
// Turns texts, numbers and command lists into bytes and delivers them to an open print job, a copy
// file, or both. A number is first converted to text, PrintStrAdj pads that text to its width,
// PrintStr translates it to the chosen character set, and Emit delivers the bytes. Emit is the
// single exit, so the disable and copy options are tested there alone. The settings, the job and
// its number live in the object and are shared by its methods. Without an open job the job side of
// Emit is skipped, so an open call must succeed before bytes can reach a printer.
qk_prn::CASCIIPrinter& ASCIIPrinter = *new qk_prn::CASCIIPrinter;
}  // namespace qk_main

namespace qk_prn {

namespace {

constexpr char kTrueText[] = "TRUE";
constexpr char kFalseText[] = "FALSE";
// A decimal number as text, not the byte itself: PrintCommandStr parses it and sends the single
// byte 12, the ASCII form feed.
constexpr char kFormFeedCommand[] = "12";
constexpr char kAsterisk = '*';
constexpr char kCrLf[] = "\r\n";
// Items of a command list are separated by commas and blanks.
constexpr char kCommandSeparators[] = ", ";
// Serves two purposes: it ends the name in a default printer entry and separates the numbers of a
// command list.
constexpr char kListMark = ',';
// The most significant digits a real is written with; a larger digit
// count (the procedures' 0xFFFFFFFF) asks for all of them.
constexpr DWORD kMaxRealDigits = 17;
// Leaves ample room for 32-bit values: the longest decimal text, -2147483648, has 11 characters.
constexpr DWORD kIntHigh = 31;
constexpr DWORD kDecimal = 10;
constexpr DWORD kHex = 16;
constexpr BYTE kFirstTranslated = 0x80;

// The bytes sent for the codes 0x80 to 0xFF in sets 1 to 4.
const BYTE kCharSets[csLast][128] = {
    {
        0x20, 0x20, 0x2C, 0x20, 0x22, 0x20, 0x20, 0x20, 0x20, 0x20, 0x9B, 0x3C, 0x53, 0x86, 0x92, 0x5A,
        0x7C, 0x27, 0x27, 0x22, 0x22, 0xF9, 0x2D, 0xC4, 0x20, 0x20, 0xA8, 0x3E, 0x73, 0x9F, 0x91, 0x7A,
        0x20, 0x20, 0x20, 0x4C, 0x20, 0x41, 0x7C, 0x20, 0x20, 0x20, 0x53, 0x20, 0x20, 0x2D, 0x20, 0x5A,
        0xF8, 0xF1, 0x20, 0x6C, 0x27, 0xE6, 0xE3, 0xFA, 0x20, 0x61, 0x73, 0x20, 0x9C, 0x22, 0x8D, 0x7A,
        0xAB, 0x8F, 0x41, 0x41, 0x8E, 0x8A, 0x43, 0x43, 0x80, 0x90, 0x45, 0x45, 0x89, 0x8B, 0x49, 0x85,
        0x44, 0x4E, 0xA5, 0x95, 0xA7, 0x99, 0x99, 0x20, 0x9E, 0xA6, 0x97, 0x9A, 0x9A, 0x9D, 0x54, 0xE1,
        0xAA, 0xA0, 0x61, 0x61, 0x84, 0x8D, 0x63, 0x63, 0x87, 0x82, 0x65, 0x65, 0x88, 0xA1, 0x69, 0x83,
        0x64, 0x6E, 0xA4, 0xA2, 0x6F, 0x94, 0x94, 0xF6, 0xA9, 0x96, 0xA3, 0x81, 0x81, 0x98, 0x74, 0xFA,
    },
    {
        0x20, 0x20, 0x2C, 0x20, 0x22, 0x20, 0x20, 0x20, 0x20, 0x20, 0xE6, 0x3C, 0x97, 0x9B, 0xA6, 0x8D,
        0x7C, 0xEF, 0xEF, 0x22, 0x22, 0xFA, 0xF0, 0xC4, 0x20, 0x20, 0xE7, 0x3E, 0x98, 0x9C, 0xA7, 0xAB,
        0x20, 0xF3, 0xF4, 0x9D, 0xCF, 0xA4, 0x7C, 0xF5, 0xF9, 0x20, 0xB8, 0xAE, 0x20, 0x2D, 0x20, 0xBD,
        0xF8, 0x20, 0x20, 0x88, 0xEF, 0x20, 0x20, 0xFA, 0x20, 0xA5, 0xAD, 0xAF, 0x95, 0x22, 0x96, 0xBE,
        0xE8, 0xB5, 0xB6, 0xC6, 0x8E, 0x91, 0x8F, 0x80, 0xAC, 0x90, 0xA8, 0xD3, 0xB7, 0xD6, 0xD7, 0xD2,
        0xD1, 0xE3, 0xD5, 0xE0, 0xE2, 0x8A, 0x99, 0x9E, 0xFC, 0xDE, 0xE9, 0xEB, 0x9A, 0xED, 0xDD, 0xE1,
        0xEA, 0xA0, 0x83, 0xC7, 0x84, 0x92, 0x86, 0x87, 0x9F, 0x82, 0xA9, 0x89, 0xD8, 0xA1, 0x8C, 0xD4,
        0xD0, 0xE4, 0xE5, 0xA2, 0x93, 0x8B, 0x94, 0xF6, 0xFD, 0x85, 0xA3, 0xFB, 0x81, 0xEC, 0xEE, 0xFA,
    },
    {
        0x20, 0x20, 0x2C, 0xFE, 0x22, 0x20, 0x20, 0x20, 0x20, 0x20, 0xF3, 0x3C, 0x53, 0xF4, 0xFA, 0x5A,
        0x7C, 0x27, 0x27, 0x22, 0x22, 0xFE, 0x2D, 0x5F, 0x20, 0x20, 0xD3, 0x3E, 0x73, 0xD4, 0xDA, 0x7A,
        0x20, 0xDC, 0x20, 0x4C, 0x20, 0x41, 0x7C, 0x20, 0x20, 0x20, 0x53, 0x20, 0x20, 0x2D, 0x20, 0x5A,
        0x20, 0x20, 0x20, 0x6C, 0x27, 0x20, 0x20, 0x2E, 0x20, 0x61, 0x73, 0x20, 0xEC, 0x22, 0xCC, 0x7A,
        0xE6, 0xE1, 0x41, 0x41, 0xF1, 0xEB, 0x43, 0x43, 0xE3, 0xF7, 0x45, 0x45, 0xE5, 0xE9, 0x49, 0xE4,
        0x44, 0x4E, 0xEE, 0xEF, 0x4F, 0xED, 0xED, 0x20, 0xF2, 0xEA, 0xF5, 0xE8, 0xE8, 0xF9, 0x54, 0x20,
        0xC6, 0xC1, 0x61, 0x61, 0xD1, 0xCB, 0x63, 0x63, 0xC3, 0xD7, 0x65, 0x65, 0xC5, 0xC9, 0x69, 0xC4,
        0x64, 0x6E, 0xCE, 0xCF, 0xD0, 0xCD, 0xCD, 0x20, 0xD2, 0xCA, 0xD5, 0xC8, 0xC8, 0xD9, 0x74, 0x20,
    },
    {
        0x20, 0x20, 0x2C, 0x20, 0x22, 0x20, 0x20, 0x20, 0x20, 0x20, 0x53, 0x3C, 0x53, 0x54, 0x5A, 0x5A,
        0x7C, 0x27, 0x27, 0x22, 0x22, 0x20, 0x2D, 0x20, 0x20, 0x20, 0x73, 0x3E, 0x73, 0x74, 0x7A, 0x7A,
        0x20, 0x20, 0x20, 0x4C, 0x20, 0x41, 0x7C, 0x20, 0x20, 0x20, 0x53, 0x20, 0x20, 0x2D, 0x20, 0x5A,
        0xF8, 0xF1, 0x20, 0x6C, 0x27, 0xE6, 0xE3, 0xFA, 0x20, 0x61, 0x73, 0x20, 0x4C, 0x22, 0x6C, 0x7A,
        0x52, 0x41, 0x41, 0x41, 0x41, 0x43, 0x43, 0x43, 0x43, 0x45, 0x45, 0x45, 0x45, 0x49, 0x49, 0x44,
        0x44, 0x4E, 0x4E, 0x4F, 0x4F, 0x4F, 0x4F, 0x20, 0x52, 0x55, 0x55, 0x55, 0x55, 0x59, 0x54, 0xE1,
        0x72, 0x61, 0x61, 0x61, 0x61, 0x6C, 0x63, 0x63, 0x63, 0x65, 0x65, 0x65, 0x65, 0x69, 0x69, 0x64,
        0x64, 0x6E, 0x6E, 0x6F, 0x6F, 0x6F, 0x6F, 0xF6, 0x72, 0x75, 0x75, 0x75, 0x75, 0x79, 0x74, 0x20,
    },
};

// Lets callers pass a null text, which counts as empty and never reaches StrLength.
DWORD Length(DWORD high, const char* text) { return text == nullptr ? 0 : rtbase::StrLength(high, text); }

}  // namespace

// SetCodePage stores any number unchecked, so the range test here is what keeps the table index
// valid; an unknown set leaves the code as it is. Sets count from 1 and rows from 0: set 2 with
// code 0xE1 reads row 1, column 0x61.
BYTE TranslateChar(DWORD set, BYTE code) {
  if (set == csNone || set > csLast || code < kFirstTranslated) return code;
  return kCharSets[set - 1][code - kFirstTranslated];
}

// Does not look up the default printer, so constructing the process-wide object during static
// initialization runs no spooler query. The printer name stays empty until Init, Clear or
// SetPrinterName fills it.
CASCIIPrinter::CASCIIPrinter() { ResetSettings(); }

// The process-wide printer is never deleted, so its job has to be ended by ClosePrinter, Clear,
// Done or the next open, not by this destructor.
CASCIIPrinter::~CASCIIPrinter() { ClosePrinter(); }

// Leaves the job, the job counter and the printer name alone. Assigning poDefault also drops the
// disable and copy bits, so printing is enabled again.
void CASCIIPrinter::ResetSettings() {
  chopOff_ = 0;
  engNotation_ = 0;
  prefix_ = ' ';
  suffix_ = ' ';
  rtbase::StrAssign(kBoolTextHigh, trueText_, sizeof kTrueText - 1, kTrueText);
  rtbase::StrAssign(kBoolTextHigh, falseText_, sizeof kFalseText - 1, kFalseText);
  charSet_ = csNone;
  rtbase::StrAssign(kCommandHigh, formFeed_, sizeof kFormFeedCommand - 1, kFormFeedCommand);
  condensedOn_[0] = '\0';
  condensedOff_[0] = '\0';
  options_ = poDefault;
}

// Calling it again is a full reset: a job in progress is ended and the caller's settings are lost.
void CASCIIPrinter::Init() { Clear(); }

void CASCIIPrinter::Clear() {
  ClosePrinter();
  ResetSettings();
  GetDefaultPrinterName(kPrinterNameHigh, printerName_);
}

void CASCIIPrinter::SetTrueStr(DWORD high, const char* text) {
  rtbase::StrAssign(kBoolTextHigh - 1, trueText_, high, text == nullptr ? "" : text);
}

void CASCIIPrinter::SetFalseStr(DWORD high, const char* text) {
  rtbase::StrAssign(kBoolTextHigh - 1, falseText_, high, text == nullptr ? "" : text);
}

// Changes only a bit that Emit reads for each piece, so output can be switched off and on within
// one job. The job stays open and the copy file still receives its text.
void CASCIIPrinter::SetDisablePrint(bool flag) {
  if (flag)
    options_ |= poDisabled;
  else
    options_ &= ~poDisabled;
}

// Nothing is opened here; the file is first touched by the next output. An empty name with the
// option on copies nothing, because Emit tests both.
void CASCIIPrinter::SetPrintToFile(bool flag, DWORD high, const char* name) {
  if (flag) {
    rtbase::StrAssign(kFileNameHigh - 1, outputFile_, high, name == nullptr ? "" : name);
    options_ |= poCopyToFile;
  } else {
    outputFile_[0] = '\0';
    options_ &= ~poCopyToFile;
  }
}

// Without a default printer the buffer receives an empty text and the answer is false. The buffer
// may be null when only the answer is wanted.
bool CASCIIPrinter::GetDefaultPrinterName(DWORD high, char* buffer) {
  std::string name;
  GetDefaultPrinter(name);
  // The name is the first item of the entry, before a comma.
  name = name.substr(0, name.find(kListMark));
  if (buffer != nullptr) rtbase::StrAssign(high, buffer, DWORD(name.size()), name.c_str());
  return !name.empty();
}

void CASCIIPrinter::GetPrinterName(DWORD high, char* buffer) const {
  if (buffer != nullptr) rtbase::StrAssign(high, buffer, kPrinterNameHigh, printerName_);
}

void CASCIIPrinter::SetPrinterName(DWORD high, const char* name) {
  if (Length(high, name) != 0)
    rtbase::StrAssign(kPrinterNameHigh - 1, printerName_, high, name);
  else
    GetDefaultPrinterName(kPrinterNameHigh, printerName_);
}

// The closing comes first, so a failed open still ends the previous job and leaves the printer
// closed with job number 0.
bool CASCIIPrinter::OpenPrinterName(DWORD printerHigh, const char* printer, DWORD documentHigh,
                                    const char* document) {
  // One job at a time: an open one is ended before the next starts.
  ClosePrinter();
  // The explicit length bounds the copy, so a text that fills its array without a terminator is
  // not read past its end.
  const std::string name(printer == nullptr ? "" : printer, Length(printerHigh, printer));
  const std::string doc(document == nullptr ? "" : document, Length(documentHigh, document));
  // Counted before the attempt, so a failed open uses up its number: if job 1 fails, the next one
  // is 2. Clear does not restart the count, which keeps the file names of file jobs apart.
  const DWORD number = ++jobCounter_;
  job_ = OpenPrintJob(name, doc, number);
  if (job_ == nullptr) return false;
  jobId_ = number;
  return true;
}

// Asks for the default printer on each call and leaves the stored printer name untouched, whereas
// OpenPrinterA uses the stored name.
bool CASCIIPrinter::OpenDefaultPrinter(DWORD documentHigh, const char* document) {
  char name[kPrinterNameHigh + 1] = {};
  GetDefaultPrinterName(kPrinterNameHigh, name);
  return OpenPrinterName(kPrinterNameHigh, name, documentHigh, document);
}

bool CASCIIPrinter::OpenPrinterA(DWORD documentHigh, const char* document) {
  char name[kPrinterNameHigh + 1] = {};
  rtbase::StrAssign(kPrinterNameHigh, name, kPrinterNameHigh, printerName_);
  return OpenPrinterName(kPrinterNameHigh, name, documentHigh, document);
}

// Does nothing when no job is open, so Clear, Done, the destructor and the open calls can call it
// without testing first. The job number is nonzero only while a job is open.
void CASCIIPrinter::ClosePrinter() {
  if (job_ == nullptr) return;
  job_->End();
  job_.reset();
  jobId_ = 0;
}

std::string CASCIIPrinter::JobDestination() const { return job_ == nullptr ? std::string() : job_->Destination(); }

// The job is ended before the base class shuts down its own part.
void CASCIIPrinter::Done() {
  ClosePrinter();
  view::CEventHandler::Done();
}

void CASCIIPrinter::ReceiveEvent(vcore::TEvent* event) { view::CEventHandler::ReceiveEvent(event); }

// --- Output ---------------------------------------------------------------------------

void CASCIIPrinter::AppendToFile(FIOR::CRed2A* red, const char* bytes, DWORD count) {
  auto open = [&] {
    return red != nullptr ? red->OpenLocated(kFileNameHigh, outputFile_, kCopyShareMode)
                          : rtbase::FileOpen(kFileNameHigh, outputFile_, kCopyShareMode);
  };
  // The file is opened and closed for each piece, so no handle is held between output calls.
  rtbase::HFILE h = open();
  // Only a missing copy is made: a copy that is busy or that another
  // program made in the meantime is never emptied.
  if (h == rtbase::INVALID_FILE && rtbase::FileLastError() == w32::ERROR_FILE_NOT_FOUND) {
    h = red != nullptr ? red->CreateNew(kFileNameHigh, outputFile_, kCopyShareMode)
                       : rtbase::FileCreateNew(kFileNameHigh, outputFile_, kCopyShareMode);
    // Another program may create the file between the failed open and the creation; the second
    // open then appends to that file.
    if (h == rtbase::INVALID_FILE && rtbase::FileLastError() == w32::ERROR_FILE_EXISTS) h = open();
  }
  if (h == rtbase::INVALID_FILE) return;
  // Writing starts at the current size: with 100 bytes already there, the new bytes begin at
  // offset 100.
  const DWORD size = rtbase::FileSize(h);
  if (size != rtbase::kFileSizeFailed) rtbase::FileSeek(h, size);
  rtbase::FileWrite(h, count, bytes, count);
  rtbase::FileClose(h);
}

// The two targets are independent: a copy is written even with no job open or with printing
// disabled. Both receive the same bytes, already translated to the character set.
void CASCIIPrinter::Emit(FIOR::CRed2A* red, const char* bytes, DWORD count) {
  if (job_ != nullptr && !(options_ & poDisabled)) job_->Write(bytes, count);
  if ((options_ & poCopyToFile) && outputFile_[0] != '\0') AppendToFile(red, bytes, count);
}

// Sends at most the first 256 characters; longer output has to be split by the caller, as
// PrintCharRep does. An empty text still goes to Emit with count 0, so the copy file is opened,
// and created if missing.
void CASCIIPrinter::PrintStr(FIOR::CRed2A* red, DWORD high, const char* text) {
  char piece[kPieceChars];
  const DWORD length = std::min(Length(high, text), kPieceChars);
  for (DWORD i = 0; i < length; ++i)
    piece[i] = static_cast<char>(TranslateChar(charSet_, static_cast<BYTE>(text[i])));
  Emit(red, piece, length);
}

void CASCIIPrinter::PrintChar(FIOR::CRed2A* red, char c) {
  const char text[2] = {c, '\0'};
  PrintStr(red, 1, text);
}

void CASCIIPrinter::PrintStrAdj(FIOR::CRed2A* red, DWORD high, const char* text, INT width) {
  // Widened to 64 bits before the sign is changed, because the lowest 32-bit width has no positive
  // counterpart.
  const std::int64_t w = width < 0 ? -std::int64_t(width) : std::int64_t(width);
  std::int64_t pad = w - std::int64_t(Length(high, text));
  std::string stars;
  // With chopping on, a text too long for its field is replaced by asterisks as wide as the field:
  // "12345" in width 3 prints "***". With chopping off it is printed unshortened by the width.
  if (pad < 0 && chopOff_) {
    stars.assign(static_cast<std::size_t>(std::min<std::int64_t>(w, kPieceChars)), kAsterisk);
    text = stars.c_str();
    high = DWORD(stars.size());
    pad = 0;
  }
  // Padding goes on one side only. "abc" in width 8 sends five prefix characters and then the
  // text; in width -8 it sends the text and then five suffix characters.
  if (width > 0 && pad > 0) PrintCharRep(red, prefix_, DWORD(pad));
  PrintStr(red, high, text);
  if (width < 0 && pad > 0) PrintCharRep(red, suffix_, DWORD(pad));
}

void CASCIIPrinter::PrintBool(FIOR::CRed2A* red, bool flag, INT width) {
  PrintStrAdj(red, kBoolTextHigh, flag ? trueText_ : falseText_, width);
}

void CASCIIPrinter::PrintInt32(FIOR::CRed2A* red, std::int32_t value, INT width) {
  char text[kIntHigh + 1] = {};
  bool ok = true;
  rtbase::IntToStr(value, kIntHigh, text, kDecimal, ok);
  if (ok) PrintStrAdj(red, kIntHigh, text, width);
}

void CASCIIPrinter::PrintCard32(FIOR::CRed2A* red, std::uint32_t value, INT width) {
  char text[kIntHigh + 1] = {};
  bool ok = true;
  rtbase::CardToStr(value, kIntHigh, text, kDecimal, ok);
  if (ok) PrintStrAdj(red, kIntHigh, text, width);
}

void CASCIIPrinter::PrintHex32(FIOR::CRed2A* red, std::uint32_t value, INT width) {
  char text[kIntHigh + 1] = {};
  bool ok = true;
  rtbase::CardToStr(value, kIntHigh, text, kHex, ok);
  if (ok) PrintStrAdj(red, kIntHigh, text, width);
}

void CASCIIPrinter::PrintLngReal(FIOR::CRed2A* red, double value, DWORD digits, INT width) {
  char text[kNumberHigh + 1] = {};
  bool ok = true;
  // The limit is applied before the conversion to a signed number; 0xFFFFFFFF would otherwise turn
  // into -1 instead of 17.
  rtbase::LngRealToExpStr(INT(std::min(digits, kMaxRealDigits)), engNotation_ != 0, value, kNumberHigh, text, ok);
  if (ok) PrintStrAdj(red, kNumberHigh, text, width);
}

// Engineering notation has no effect here; only PrintLngReal passes that setting on.
void CASCIIPrinter::PrintFixLngReal(FIOR::CRed2A* red, double value, INT places, INT width) {
  char text[kNumberHigh + 1] = {};
  bool ok = true;
  rtbase::FixLngRealToStr(places, value, kNumberHigh, text, ok);
  if (ok) PrintStrAdj(red, kNumberHigh, text, width);
}

// Splits the run into pieces that fit PrintStr: a count of 600 goes out as 254, 254 and 92. The
// piece has no terminator, so the highest index n - 1 is what bounds it; n is at least 1 inside
// the loop, so this never wraps below zero.
void CASCIIPrinter::PrintCharRep(FIOR::CRed2A* red, char c, DWORD count) {
  char piece[kRepeatPiece];
  std::memset(piece, c, sizeof piece);
  while (count > 0) {
    const DWORD n = std::min(count, kRepeatPiece);
    // A piece of zero characters (the character 0) sends nothing, as text.
    PrintStr(red, n - 1, piece);
    count -= n;
  }
}

// The array size counts the terminator, so 3 - 2 gives 1, the index of the last character to send.
void CASCIIPrinter::PrintLn(FIOR::CRed2A* red) { PrintStr(red, sizeof kCrLf - 2, kCrLf); }

// Sends one byte per listed decimal number: "27,15" has one comma, so items 0 and 1 are read and
// the bytes 27 and 15 go out. An empty or null command sends nothing.
void CASCIIPrinter::PrintCommandStr(FIOR::CRed2A* red, DWORD high, const char* command) {
  const DWORD length = Length(high, command);
  if (length == 0) return;
  DWORD lastItem = 0;
  for (DWORD i = 0; i < length; ++i)
    if (command[i] == kListMark) ++lastItem;
  for (DWORD index = 0; index <= lastItem; ++index) {
    char item[kCommandHigh + 1] = {};
    if (lastItem == 0)
      rtbase::StrAssign(kCommandHigh, item, high, command);
    else
      rtbase::StrItem(kCommandHigh, item, high, command, sizeof kCommandSeparators - 2, kCommandSeparators, index);
    bool ok = true;
    const DWORD number = rtbase::StrToCard(kCommandHigh, item, kDecimal, ok);
    // Only the low eight bits are kept, so 268 sends 12. An item that is not a number still sends
    // one byte, a zero.
    const char byte = static_cast<char>(ok ? number & 0xFF : 0);
    if (byte != '\0') {
      PrintChar(red, byte);
    } else {
      // The zero byte would end a text: it is written directly.
      Emit(red, &byte, 1);
    }
  }
}

void CASCIIPrinter::FormFeed(FIOR::CRed2A* red) { PrintCommandStr(red, kCommandHigh, formFeed_); }

void CASCIIPrinter::SetCondensedPrint(FIOR::CRed2A* red, bool flag) {
  PrintCommandStr(red, kCommandHigh, flag ? condensedOn_ : condensedOff_);
}

// Later calls return at once, and a call made on another thread during the first one waits until
// it has finished.
void Init_() {
  static std::once_flag once;
  std::call_once(once, [] { view::Init_(); });
}

}  // namespace qk_prn
