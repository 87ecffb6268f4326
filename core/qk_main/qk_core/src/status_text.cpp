// The status text of a communicated value: the element, the code's text,
// where the code comes from and its number.
#include <cstdio>
#include <string>

#include "qk/cp1250.h"
#include "qk_core/communicator.h"
#include "qk_core/host.h"
#include "qk_err/status.h"
#include "rtbase/str.h"

namespace qk_core {

namespace {

// Codes up to this one are the system's own.
constexpr DWORD kLastSystemCode = 6;
// Codes whose high word is this one are the driver's, numbered by the low word.
constexpr DWORD kDriverCodeHigh = 1;
// The bits that tell the system's own status codes (bit 29 and the
// facility) from a driver's numbers.
constexpr DWORD kOwnCodeMask = 0x3FFF0000;
constexpr DWORD kOwnCodeBits = qk_err::kOwnCodeBit | (qk_err::kFacility << qk_err::kFacilityShift);
constexpr DWORD kOwnTextHigh = 255;

// A code of the system itself (0x2120xxxx, 0x6120xxxx, 0xE120xxxx): what
// a server or the kernel answered, never a driver's own number.
bool IsOwnCode(DWORD code) { return (code & kOwnCodeMask) == kOwnCodeBits; }

const char* SystemCodeText(DWORD code) {
  switch (code) {
    case 1: return "timeout";
    case 2: return "chyba při zpracování hodnoty"_cz;
    case 3: return "neznámý element"_cz;
    case 4: return "chybný směr"_cz;
    case 5: return "hodnota ořezána"_cz;
    case 6: return "nekompatibilní typy"_cz;
    case 7: return "zařízení odstaveno"_cz;
    default: return nullptr;
  }
}

}  // namespace

// text holds the driver's own text of the code on entry when haveText.
void FormatElementStatus(bool withName, qk_expr::CDataElement* element, INT index, DWORD code, bool haveText,
                         bool decimal, DWORD high, char* text) {
  std::string out;
  if (withName) {
    out = "element: ";
    char name[256] = {};
    if (CElementServices* s = ElementServices()) s->DisplayName(element, index, sizeof name - 1, name);
    out += name;
    out += ", kód: "_cz;
  }
  if (code == 0) {
    out += "element OK (0)";
  } else {
    // A system code without a driver's text of its own reads as the
    // system's error with its message.
    const bool own = IsOwnCode(code) && !haveText;
    if (const char* t = SystemCodeText(code)) {
      out += t;
    } else if (haveText) {
      out += std::string(text, rtbase::StrLength(high, text));
    } else if (own) {
      char message[kOwnTextHigh + 1] = {};
      qk_err::GetErrorMessage(code, kOwnTextHigh, message);
      out += std::string(message, rtbase::StrLength(kOwnTextHigh, message));
    } else {
      out += "uživatelská chyba"_cz;
    }
    DWORD number = code;
    const char* origin = "ovladač"_cz;
    if ((code >> 16) == kDriverCodeHigh) number = code & 0xFFFF;
    else if (code <= kLastSystemCode || own) origin = "systém"_cz;
    char digits[16];
    std::snprintf(digits, sizeof digits, decimal ? " %u" : " 0x%X", number);
    out += " (";
    out += origin;
    out += digits;
    out += ")";
  }
  if (out.size() > high) out.resize(high);  // always terminated
  rtbase::StrAssign(high, text, static_cast<DWORD>(out.size()), out.c_str());
}

}  // namespace qk_core
