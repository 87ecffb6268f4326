// Debug output lines of the chart and viewer modules.
#include "vchtool/debug.h"

#include <cstdio>
#include <string>

#include "dbgcon/dbgcon.h"
#include "vchtool/chtool.h"

namespace vchtool {

namespace {

// Turns labels and values into single lines of text for the debug console. The public functions
// format their arguments as text and pass label and text to DebugLine, which joins them, limits
// the length and writes the result. Nothing is kept between calls. Null labels and null texts
// count as empty, so a caller can trace a pointer without checking it first.
constexpr std::size_t kLineChars = 256;
constexpr std::size_t kValueChars = 80;
constexpr char kLineEnd[] = "\r\n";
constexpr char kDatePicture[] = "dd.MM.yyyy";
constexpr char kTimePicture[] = "HH:mm:ss";

std::string CutDebug(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

void DebugLine(const char* label, const std::string& values) {
  std::string line = label != nullptr ? label : "";
  if (!values.empty()) line += ' ' + values;
  // Label and values share 256 - 2 = 254 characters, and a long label crowds out the values behind
  // it. The line end is added after the cut so that it is not lost.
  line = CutDebug(line, kLineChars - (sizeof kLineEnd - 1)) + kLineEnd;
  // The first argument is the index of the last character; the line end keeps the size at 2 or
  // more, so the subtraction cannot wrap.
  dbgcon::WriteStrN(DWORD(line.size() - 1), line.c_str());
  dbgcon::WriteLn();
}

std::string Int(std::int32_t v) { return std::to_string(v); }

std::string Hex(DWORD v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", unsigned(v));
  return b;
}

std::string Real(double v) {
  char b[kValueChars + 1];
  // A huge value can need over 300 digits; snprintf stops after 80 characters and still terminates
  // the text.
  std::snprintf(b, sizeof b, "%.8f", v);
  return b;
}

std::string Date(double jd) {
  char date[kValueChars] = {};
  char time[kValueChars] = {};
  FormatDate(kDatePicture, jd, sizeof date - 1, date);
  FormatTime(kTimePicture, jd, sizeof time - 1, time);
  return CutDebug(std::string(date) + ' ' + time, kValueChars);
}

std::string DateCount(double jd, DWORD count) {
  char b[16];
  // Five digits are a minimum: 42 gives "/00042", and a ten-digit count still fits the buffer.
  std::snprintf(b, sizeof b, "/%05u", unsigned(count));
  return Date(jd) + b;
}

}  // namespace

void DebugMsg(const char* label) { DebugLine(label, {}); }
void DebugMsgStr(const char* label, const char* text) { DebugLine(label, CutDebug(text != nullptr ? text : "", kValueChars)); }
void DebugMsgStr2(const char* label, const char* first, const char* second) {
  // Each text is cut on its own, so a long first one cannot push out the second.
  DebugLine(label, CutDebug(first != nullptr ? first : "", kValueChars) + ' ' + CutDebug(second != nullptr ? second : "", kValueChars));
}
void DebugMsgInt(const char* label, std::int32_t a) { DebugLine(label, Int(a)); }
void DebugMsgInt2(const char* label, std::int32_t a, std::int32_t b) { DebugLine(label, Int(a) + ", " + Int(b)); }
void DebugMsgInt3(const char* label, std::int32_t a, std::int32_t b, std::int32_t c) {
  DebugLine(label, Int(a) + ", " + Int(b) + ", " + Int(c));
}
void DebugMsgInt4(const char* label, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  DebugLine(label, Int(a) + ", " + Int(b) + ", " + Int(c) + ", " + Int(d));
}
void DebugMsgHex(const char* label, DWORD a) { DebugLine(label, Hex(a)); }
void DebugMsgHex2(const char* label, DWORD a, DWORD b) { DebugLine(label, Hex(a) + ", " + Hex(b)); }
void DebugMsgReal(const char* label, double a) { DebugLine(label, Real(a)); }
void DebugMsgReal2(const char* label, double a, double b) { DebugLine(label, Real(a) + ' ' + Real(b)); }
void DebugMsgJD(const char* label, double jd) { DebugLine(label, Date(jd)); }
void DebugMsgJDRange(const char* label, double from, double to) { DebugLine(label, Date(from) + " - " + Date(to)); }
void DebugMsgJDCount(const char* label, double jd, DWORD count) { DebugLine(label, DateCount(jd, count)); }
void DebugMsgJDCountRange(const char* label, double from, DWORD fromCount, double to, DWORD toCount) {
  DebugLine(label, DateCount(from, fromCount) + " - " + DateCount(to, toCount));
}
void DebugMsgBytes(const char* label, const void* data, DWORD size) {
  std::string out;
  const auto* b = static_cast<const unsigned char*>(data);
  // A byte takes three characters, so the loop ends after at most 86 bytes (258 characters),
  // however large the block is; DebugLine makes the final cut. Null data leaves the label alone.
  for (DWORD i = 0; b != nullptr && i < size && out.size() < kLineChars; ++i) {
    char two[4];
    std::snprintf(two, sizeof two, "%02X ", unsigned(b[i]));
    out += two;
  }
  DebugLine(label, out);
}

}  // namespace vchtool
