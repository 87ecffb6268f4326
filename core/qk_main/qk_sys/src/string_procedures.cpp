// The string, checksum and name look-up procedures of the `system`
// instrument: checksums of strings, conversion between the Czech and
// Cyrillic code pages and between any Windows code pages, string buffers of
// a chosen size, and host names and IPv4 addresses looked up through the
// network library's shared resolver, waiting (bounded) or answered later
// through the instrument's peer window.
#include "qk_sys/string_procedures.h"

#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "ipclink/resolve.h"
#include "qk_core/communicator.h"
#include "qk_data/value.h"
#include "qk_expr/element.h"
#include "qk_sys/procedure_args.h"
#include "utilkit/checksum.h"
#include "utilkit/codepages.h"
#include "utilkit/dstring.h"
#include "utilkit/sysmsg.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/winsock.h"

namespace qk_sys {

namespace {

enum : DWORD {
  idGetCRCOfStringOld = 27,
  idGetCRCOfString = 28,
  idGetNameOfAddressText = 35,
  idGetNameOfAddressTextWait,
  idGetNameOfAddressNumber,
  idGetNameOfAddressNumberWait,
  idGetAddressOfNameText,
  idGetAddressOfNameTextWait,
  idGetAddressOfNameNumber,
  idGetAddressOfNameNumberWait,
  idConvertStringCodePage = 48,
  idReallocateString,
  idGetStringAddress,
  idConvertStringOld,
  idConvertString,
};

constexpr DWORD kStrErrorTextHigh = 255;
constexpr DWORD kStrFailedCode = 0xFFFFFFFF;
constexpr DWORD kStrNoAddress = 0xFFFFFFFF;
constexpr DWORD kStrLookupWaitMs = 5000;
constexpr DWORD kStrLongNameHigh = 1023;  // read this far to tell a name that is too long

const char* const kUnknownCRCKind = "Neznámý typ CRC"_cz;
const char* const kBadEncoding = "Chybné vstupní nebo výstupní kódování"_cz;

// --- Code numbers of ConvertString ---------------------------------------------------
constexpr DWORD kCodeWin1251 = 5;
constexpr DWORD kCodeDos866 = 6;
constexpr DWORD kLastCode = 6;
// The number the Czech code-page conversion uses for codes 0 to 4 (0: none).
constexpr DWORD kUtilkitCode[kLastCode + 1] = {utilkit::cpWin1250, utilkit::cpKamenicky, utilkit::cpDos852,
                                               utilkit::cpKoi8Cs,  utilkit::cpAscii,     0, 0};

// Windows-1251 to code page 866, bytes 0x80 to 0xFF (a blank where 866 has
// no such letter).
std::uint8_t Win1251To866(std::uint8_t b) {
  if (b >= 0xC0 && b <= 0xDF) return std::uint8_t(b - 0xC0 + 0x80);
  if (b >= 0xE0 && b <= 0xEF) return std::uint8_t(b - 0xE0 + 0xA0);
  if (b >= 0xF0) return std::uint8_t(b - 0xF0 + 0xE0);
  switch (b) {
    case 0xA8: return 0xF0;
    case 0xB8: return 0xF1;
    case 0xAA: return 0xF2;
    case 0xBA: return 0xF3;
    case 0xAF: return 0xF4;
    case 0xBF: return 0xF5;
    case 0xA1: return 0xF6;
    case 0xA2: return 0xF7;
    case 0xB9: return 0xFC;
    default: return 0x20;
  }
}

// The bytes of a string argument, all of them.
std::string ArgBytes(const TSystemCall& call, DWORD i) {
  const char* chars = nullptr;
  DWORD length = 0;
  qk_def::GetValueStringAdrLen(call.Params[i], chars, length);
  return chars != nullptr ? std::string(chars, length) : std::string();
}

std::string SystemErrorText(DWORD code) {
  char text[kStrErrorTextHigh + 1] = "";
  utilkit::GetSystemErrorText(code, kStrErrorTextHigh, text);
  return text;
}

// The newer forms' ErrorCode and ErrorText outputs.
void OutError(TSystemCall& call, DWORD codeArg, DWORD code, const std::string& text) {
  OutCard(call, codeArg, code);
  OutText(call, codeArg + 1, text);
}

bool ConvertStringProcedure(TSystemCall& call) {
  const DWORD from = ArgCard(call, 0), to = ArgCard(call, 1);
  const bool newer = call.Id == idConvertString;
  const bool valid = from <= kLastCode && to <= kLastCode && (from == kCodeWin1251) == (to == kCodeDos866);
  if (!valid) {
    if (newer) {
      OutError(call, 4, kStrFailedCode, kBadEncoding);
      ResultBool(call, false);
    }
    return true;
  }
  std::string text = ArgBytes(call, 2);
  if (from == kCodeWin1251) {
    for (char& c : text)
      if (std::uint8_t(c) >= 0x80) c = char(Win1251To866(std::uint8_t(c)));
  } else if (!text.empty()) {
    utilkit::ConvertCodePage(text.data(), DWORD(text.size()), kUtilkitCode[from], kUtilkitCode[to]);
  }
  OutText(call, 3, text);
  if (newer) {
    OutError(call, 4, 0, "");
    ResultBool(call, true);
  }
  return true;
}

// UTF-7 and UTF-8 take no precomposition or composite-check flags.
bool TakesNoFlags(qk::INT codePage) {
  return qk::UINT(codePage) == w32::CP_UTF7 || qk::UINT(codePage) == w32::CP_UTF8;
}
DWORD MultiByteFlags(qk::INT codePage) { return TakesNoFlags(codePage) ? 0 : w32::MB_PRECOMPOSED; }
DWORD WideFlags(qk::INT codePage) { return TakesNoFlags(codePage) ? 0 : w32::WC_COMPOSITECHECK; }

constexpr qk::INT kStrUtf16 = -1;

bool ConvertStringCodePageProcedure(TSystemCall& call) {
  const qk::INT inCP = ArgInt(call, 0), outCP = ArgInt(call, 1);
  const std::string input = ArgBytes(call, 2);
  DWORD code = 0;
  std::u16string wide;
  if (inCP == kStrUtf16) {
    wide.resize(input.size() / 2);
    for (std::size_t i = 0; i < wide.size(); ++i)
      wide[i] = char16_t(std::uint8_t(input[2 * i]) | std::uint8_t(input[2 * i + 1]) << 8);
  } else if (!input.empty()) {
    wide.resize(input.size());
    const int n = w32::MultiByteToWideChar(qk::UINT(inCP), MultiByteFlags(inCP), input.data(), int(input.size()),
                                           reinterpret_cast<w32::WCHAR*>(wide.data()), int(wide.size()));
    if (n == 0) {
      code = w32::GetLastError();
      wide.clear();
    } else {
      wide.resize(std::size_t(n));
    }
  }
  std::string output;
  if (code == 0 && outCP == kStrUtf16) {
    for (char16_t u : wide) {
      output += char(u & 0xFF);
      output += char(u >> 8);
    }
  } else if (code == 0 && !wide.empty()) {
    const auto* src = reinterpret_cast<const w32::WCHAR*>(wide.data());
    const int size = w32::WideCharToMultiByte(qk::UINT(outCP), WideFlags(outCP), src, int(wide.size()), nullptr, 0,
                                              nullptr, nullptr);
    if (size > 0) {
      output.resize(std::size_t(size));
      if (w32::WideCharToMultiByte(qk::UINT(outCP), WideFlags(outCP), src, int(wide.size()), output.data(), size,
                                   nullptr, nullptr) == 0)
        output.clear();
    }
    if (output.empty()) code = w32::GetLastError();
  }
  OutText(call, 3, output);
  OutError(call, 4, code, code == 0 ? std::string() : SystemErrorText(code));
  ResultBool(call, code == 0);
  return true;
}

// The value of the string variable (or string array item) an argument
// names; null when it names none (an index outside the array's bounds
// names nothing).
qk_def::TValue* StringVariableValue(const TSystemCall& call, DWORD i) {
  qk_expr::CDataElement* element = nullptr;
  qk::INT index = 0;
  if (!qk_expr::GetValueDataElement(call.Params[i], element, index) || element == nullptr) return nullptr;
  auto* holder = dynamic_cast<qk_data::CValueElement*>(element);
  if (holder == nullptr) return nullptr;
  if (holder->IsArray()) {
    qk::INT low = 0, high = -1;
    holder->GetArrayRange(low, high);
    // The data area has no slot outside the bounds.
    if (index < low || index > high) return nullptr;
    index -= low;
  }
  void* slot = nullptr;
  if (!holder->GetRDataArea(slot, index) || slot == nullptr) return nullptr;
  qk_def::TValue* value = holder->IsCommunicated() ? &static_cast<qk_core::CCommunicatedValue*>(slot)->Value
                                                   : static_cast<qk_def::TValue*>(slot);
  return value->Type == qk_def::vtString ? value : nullptr;
}

bool StringBufferProcedure(TSystemCall& call) {
  qk_def::TValue* value = StringVariableValue(call, 0);
  if (value == nullptr) return true;
  if (call.Id == idGetStringAddress) {
    // A 64-bit address does not fit the 32-bit result: 0 says so.
    ResultCard(call, 0);
    return true;
  }
  const DWORD size = ArgCard(call, 1);
  if (size == 0) return true;
  const DWORD old = value->String != nullptr ? value->String->length : 0;
  char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrReserve(value->String, size, chars, length);
  if (value->String == nullptr) return true;
  // The characters added are zeros, never what lay in memory.
  if (size > old) std::memset(value->String->Chars() + old, 0, size - old);
  value->String->length = size;
  return true;
}

bool ChecksumProcedure(TSystemCall& call) {
  const DWORD kind = ArgCard(call, 0);
  const bool valid = kind >= kCrcFirstKind && kind <= kCrcLastKind;
  if (valid) {
    const std::string bytes = ArgBytes(call, 1);
    OutCard(call, 2, utilkit::ChecksumUpdate(ChecksumKindOf(kind), bytes.data(), std::uint32_t(bytes.size()), kCrcStart));
  }
  if (call.Id == idGetCRCOfString) {
    // ErrorString is taken by value: the caller sees no text.
    OutCard(call, 3, valid ? 0 : kStrFailedCode);
    ResultBool(call, valid);
  }
  return true;
}

// --- Look-ups --------------------------------------------------------------------------

bool NameOfAddressProcedure(TSystemCall& call) {
  const bool numeric = call.Id == idGetNameOfAddressNumber || call.Id == idGetNameOfAddressNumberWait;
  const bool wait = (call.Id == idGetNameOfAddressTextWait || call.Id == idGetNameOfAddressNumberWait) && ArgBool(call, 2);
  DWORD address = kStrNoAddress;
  if (numeric) {
    address = w32::htonl(ArgCard(call, 0));
  } else {
    const std::string text = ArgText(call, 0);
    address = DWORD(w32::inet_addr(text.c_str()));
  }
  qk_expr::CDataElement* target = nullptr;
  qk::INT index = 0;
  qk_expr::GetValueDataElement(call.Params[1], target, index);
  TLookupRecord* record = call.Self->NewLookup(target, index);
  record->Address = address;
  bool ok = true;
  if (address == kStrNoAddress) {
    WriteNameAnswer(*record, call.Self);
    CSystem::FreeLookup(record);
  } else if (wait) {
    ok = vnet::GetNameOfAddressSyncA(w32::in_addr{address}, &record->HostName, kStrLookupWaitMs) == 0;
    WriteNameAnswer(*record, call.Self);
    CSystem::FreeLookup(record);
  } else {
    const DWORD serial = call.Self->AddPendingLookup(record);
    vnet::GetNameOfAddressAsyncA(w32::in_addr{address}, call.Self, nullptr, call.Self->GetHWnd(), kMsgNameLookupDone,
                                 qk::LPARAM(serial), &record->HostName);
  }
  if (call.Id == idGetNameOfAddressTextWait || call.Id == idGetNameOfAddressNumberWait) ResultBool(call, ok);
  return true;
}

bool AddressOfNameProcedure(TSystemCall& call) {
  const bool withWait = call.Id == idGetAddressOfNameTextWait || call.Id == idGetAddressOfNameNumberWait;
  const bool wait = withWait && ArgBool(call, 2);
  const std::string name = ArgText(call, 0, kStrLongNameHigh);
  qk_expr::CDataElement* target = nullptr;
  qk::INT index = 0;
  qk_expr::GetValueDataElement(call.Params[1], target, index);
  TLookupRecord* record = call.Self->NewLookup(target, index);
  bool ok = true;
  if (name.size() > kArgTextHigh) {
    // A name longer than 255 characters is not looked up: the fallback answer.
    ok = false;
    WriteAddressAnswer(*record, call.Self);
    CSystem::FreeLookup(record);
  } else if (wait) {
    w32::in_addr found{kStrNoAddress};
    ok = vnet::GetAddressOfNameSyncA(DWORD(name.size()), name.c_str(), &found, kStrLookupWaitMs) == 0;
    record->Address = ok ? DWORD(found.s_addr) : kStrNoAddress;
    WriteAddressAnswer(*record, call.Self);
    CSystem::FreeLookup(record);
  } else {
    const DWORD serial = call.Self->AddPendingLookup(record);
    vnet::GetAddressOfNameAsyncA(DWORD(name.size()), name.c_str(), call.Self, nullptr, call.Self->GetHWnd(),
                                 kMsgAddressLookupDone, qk::LPARAM(serial),
                                 reinterpret_cast<w32::in_addr*>(&record->Address));
  }
  if (withWait) ResultBool(call, ok);
  return true;
}

bool StringProcedure(TSystemCall& call) {
  switch (call.Id) {
    case idGetCRCOfStringOld:
    case idGetCRCOfString: return ChecksumProcedure(call);
    case idConvertStringCodePage: return ConvertStringCodePageProcedure(call);
    case idReallocateString:
    case idGetStringAddress: return StringBufferProcedure(call);
    case idConvertStringOld:
    case idConvertString: return ConvertStringProcedure(call);
    default:
      if (call.Id >= idGetNameOfAddressText && call.Id <= idGetNameOfAddressNumberWait)
        return NameOfAddressProcedure(call);
      return AddressOfNameProcedure(call);
  }
}

}  // namespace

void RegisterStringProcedures() {
  RegisterProcedureBody(idGetCRCOfStringOld, idGetCRCOfString, StringProcedure);
  RegisterProcedureBody(idGetNameOfAddressText, idGetAddressOfNameNumberWait, StringProcedure);
  RegisterProcedureBody(idConvertStringCodePage, idConvertString, StringProcedure);
}

}  // namespace qk_sys
