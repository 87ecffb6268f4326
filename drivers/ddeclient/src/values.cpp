// The DDE client driver's values: the input and output operations of the
// driver contract, the text forms of values that travel as CF_TEXT (with
// the file's decimal_char, true_text and false_text), the text of a block
// (its channels' values joined by data_sep), the data the server sends by
// itself (DataAdvised) and the driver's procedures (QueryProc3).
//
// Every text from the server is read within the length the bus delivered;
// numbers from their first 32 bytes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "ddeclient/driver.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "views/vcore.h"

namespace ddeclient {

namespace {

using vdstr::TDStringA;

const char* TypeMismatchText() { return "Nesouhlasí typ"_cz; }
const char* BadRequestText() { return "Neplatný požadavek"_cz; }
const char* BadDirectionText() { return "Nesouhlasí směr"_cz; }
constexpr char kNullInputAddress[] = "GetInput: ValDriverStringAddress = NIL! ";
constexpr char kNullOutputAddress[] = "OutputRequest: ValDriverStringCharLength <> 0 && ValDriverStringAddress = NIL! ";
// The text of a number that cannot be written, with its terminator.
constexpr char kUnwritable[] = "??";
// Procedure texts: at most this many characters, names at most 31.
constexpr DWORD kProcedureTextMax = 256;
constexpr std::size_t kProcedureNameMax = 31;
constexpr std::size_t kProcedureWordMax = 31;
// The numeric answer of a procedure until it succeeds.
constexpr DWORD kProcFailed = 1;
constexpr DWORD kProcDone = 0;

bool IsWhole(DWORD type) { return type >= vtCard8 && type <= vtInt32; }
bool IsSigned(DWORD type) { return type >= vtInt8 && type <= vtInt32; }
bool IsReal(DWORD type) { return type == vtReal32 || type == vtReal64; }
bool IsNumeric(DWORD type) { return IsWhole(type) || IsReal(type); }

// Bytes of a value in the layout of its type.
std::size_t WidthOf(DWORD type) {
  switch (type) {
    case vtBoolean: case vtCard8: case vtInt8: return 1;
    case vtCard16: case vtInt16: return 2;
    case vtReal64: return 8;
    default: return 4;
  }
}

TDStringA*& StringOf(TChannelValue& v) { return reinterpret_cast<TDStringA*&>(v.String); }

// The kernel's value type fits the channel's.
bool TypeFits(DWORD valueType, DWORD channelType) {
  return valueType == channelType || (channelType == vtString && valueType == vtDriverString);
}

// A whole value of its type as a 64-bit number.
std::int64_t WholeOf(DWORD type, const void* bytes) {
  TChannelValue v{};
  std::memcpy(v.Bytes, bytes, WidthOf(type));
  switch (type) {
    case vtCard8: return v.Card8;
    case vtCard16: return v.Card16;
    case vtCard32: return v.Card32;
    case vtInt8: return v.Int8;
    case vtInt16: return v.Int16;
    case vtInt32: return v.Int32;
    default: return 0;
  }
}

// Stores the low bytes of a whole number by the width of the type.
void StoreWhole(DWORD type, std::int64_t n, void* bytes) {
  auto* b = static_cast<BYTE*>(bytes);
  switch (type) {
    case vtCard8: case vtInt8: { const std::uint8_t x = std::uint8_t(n); std::memcpy(b, &x, 1); break; }
    case vtCard16: case vtInt16: { const std::uint16_t x = std::uint16_t(n); std::memcpy(b, &x, 2); break; }
    case vtCard32: case vtInt32: { const std::uint32_t x = std::uint32_t(n); std::memcpy(b, &x, 4); break; }
    default: break;
  }
}

// The range of a whole type.
void RangeOf(DWORD type, double& lo, double& hi) {
  switch (type) {
    case vtCard8: lo = 0; hi = 255; break;
    case vtCard16: lo = 0; hi = 65535; break;
    case vtCard32: lo = 0; hi = 4294967295.0; break;
    case vtInt8: lo = -128; hi = 127; break;
    case vtInt16: lo = -32768; hi = 32767; break;
    default: lo = -2147483648.0; hi = 2147483647.0; break;
  }
}

// A real truncated toward zero and held in the range of a whole type (not
// a number gives 0).
std::int64_t Saturated(double x, DWORD type) {
  double lo = 0, hi = 0;
  RangeOf(type, lo, hi);
  if (std::isnan(x)) return 0;
  x = std::trunc(x);
  return std::int64_t(std::clamp(x, lo, hi));
}

// The length of a text within its delivered length: up to its first 0.
DWORD TextLength(const char* text, DWORD length) {
  const void* nul = std::memchr(text, 0, length);
  return nul != nullptr ? DWORD(static_cast<const char*>(nul) - text) : length;
}

// A number's text: its first 32 bytes, up to a 0, trimmed of codes up to 32.
std::string NumberText(const char* text, DWORD length) {
  const DWORD n = TextLength(text, std::min(length, kNumberTextMax));
  std::string s(text, n);
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t lead = 0;
  while (lead < s.size() && blank(s[lead])) ++lead;
  return s.substr(lead);
}

}  // namespace

// --- Numbers between types ----------------------------------------------------------------

// Converts a numeric value of one type into another (types 3 to 10): whole
// into whole keeps the low bytes, whole into real by its signedness, real
// into whole truncated and saturated, real into real to the width.
void ConvertNumber(DWORD srcType, const void* src, DWORD dstType, void* dst) {
  if (IsWhole(srcType)) {
    const std::int64_t n = WholeOf(srcType, src);
    if (IsWhole(dstType)) StoreWhole(dstType, n, dst);
    else if (dstType == vtReal32) { const float f = float(n); std::memcpy(dst, &f, 4); }
    else if (dstType == vtReal64) { const double d = double(n); std::memcpy(dst, &d, 8); }
    return;
  }
  double x = 0;
  if (srcType == vtReal32) { float f; std::memcpy(&f, src, 4); x = f; }
  else if (srcType == vtReal64) std::memcpy(&x, src, 8);
  else return;
  if (IsWhole(dstType)) StoreWhole(dstType, Saturated(x, dstType), dst);
  else if (dstType == vtReal32) { const float f = float(x); std::memcpy(dst, &f, 4); }
  else if (dstType == vtReal64) std::memcpy(dst, &x, 8);
}

// --- Text and values -------------------------------------------------------------------------

BOOL CDDEDriver::TextToValue(const char* text, DWORD length, TChannel& c) {
  if (text == nullptr || length == 0) {
    if (c.Type != vtString) return 0;
    std::lock_guard<std::mutex> hold(Lock);
    if (StringOf(c.Input) != nullptr) StringOf(c.Input)->length = 0;
    return 1;
  }
  if (c.Type == vtString) {
    DWORD n = TextLength(text, length);
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) < ' ') --n;
    std::lock_guard<std::mutex> hold(Lock);
    if (n == 0) {
      if (StringOf(c.Input) != nullptr) StringOf(c.Input)->length = 0;
    } else {
      utilkit::DStrAssignChars(StringOf(c.Input), text, n);
    }
    return 1;
  }
  std::string s = NumberText(text, length);
  if (s.empty()) return 0;
  if (c.Type == vtBoolean) {
    BYTE b = 0;
    if (s == Settings.TrueText) b = 1;
    else if (s != Settings.FalseText) return 0;
    std::lock_guard<std::mutex> hold(Lock);
    c.Input.Card8 = b;
    return 1;
  }
  if (IsWhole(c.Type)) {
    const std::string whole = s.substr(0, s.find(Settings.DecimalChar));
    bool ok = false;
    std::int64_t n = IsSigned(c.Type) ? std::int64_t(rtbase::StrToInt(DWORD(whole.size()), whole.c_str(), 10, ok))
                                      : std::int64_t(rtbase::StrToCard(DWORD(whole.size()), whole.c_str(), 10, ok));
    if (!ok || whole.empty()) {
      const double x = rtbase::StrToReal(DWORD(s.size()), s.c_str(), ok);
      if (!ok || !std::isfinite(x)) return 0;
      n = std::int64_t(std::clamp(std::trunc(x), -9.0e18, 9.0e18));
    }
    std::lock_guard<std::mutex> hold(Lock);
    StoreWhole(c.Type, n, c.Input.Bytes);
    return 1;
  }
  if (IsReal(c.Type)) {
    if (Settings.DecimalChar != '.') {
      const std::size_t at = s.find(Settings.DecimalChar);
      if (at != std::string::npos) s[at] = '.';
    }
    bool ok = false;
    const double x = rtbase::StrToReal(DWORD(s.size()), s.c_str(), ok);
    if (!ok) return 0;
    std::lock_guard<std::mutex> hold(Lock);
    if (c.Type == vtReal32) c.Input.Real = float(x);
    else c.Input.LongReal = x;
    return 1;
  }
  return 0;
}

namespace {

// The text of a non-string output value, without a terminator; false when
// a number cannot be written (the text is then "??").
bool OutputText(const TSettings& s, DWORD type, const TChannelValue& v, std::string& text) {
  char buffer[kNumberTextMax + 1] = {};
  bool ok = true;
  if (type == vtBoolean) {
    text = v.Card8 != 0 ? s.TrueText : s.FalseText;
    return true;
  }
  if (IsWhole(type)) {
    const std::int64_t n = WholeOf(type, v.Bytes);
    if (IsSigned(type)) rtbase::IntToStr(qk::LONG(n), kNumberTextMax - 1, buffer, 10, ok);
    else rtbase::CardToStr(DWORD(n), kNumberTextMax - 1, buffer, 10, ok);
  } else if (IsReal(type)) {
    const double x = type == vtReal32 ? double(v.Real) : v.LongReal;
    ok = std::isfinite(x);
    if (ok) rtbase::LngRealToStr(type == vtReal32 ? kReal32Digits : kReal64Digits, false, x, kNumberTextMax - 1, buffer, ok);
    if (ok) {
      if (char* point = std::strchr(buffer, '.')) *point = s.DecimalChar;
    }
  } else {
    ok = false;
  }
  if (!ok) {
    text = kUnwritable;
    return false;
  }
  text = buffer;
  return true;
}

}  // namespace

BOOL CDDEDriver::ValueToText(TChannel& c, char* buffer, DWORD& length) {
  if (buffer == nullptr || length < kMinTextBuffer) return 0;
  const DWORD capacity = length;
  if (c.Type == vtString) {
    std::lock_guard<std::mutex> hold(Lock);
    const TDStringA* str = StringOf(c.Output);
    const DWORD n = str != nullptr ? std::min(str->length, capacity) : 0;
    if (n != 0) std::memcpy(buffer, str->Chars(), n);
    if (n < capacity) buffer[n] = 0;
    length = n;
    return 1;
  }
  std::string text;
  {
    std::lock_guard<std::mutex> hold(Lock);
    OutputText(Settings, c.Type, c.Output, text);
  }
  const DWORD n = std::min<DWORD>(DWORD(text.size()), capacity - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  length = n + 1;
  return 1;
}

BOOL CDDEDriver::BlockTextToChannels(const char* text, DWORD length, CBlockElem& block, DWORD mode) {
  if (text == nullptr) length = 0;
  const DWORD started = vcore::GetTimeMS();
  const DWORD end = length != 0 ? TextLength(text, length) : 0;
  DWORD pos = 0;
  while (pos < end && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
  const char* sep = reinterpret_cast<const char*>(Settings.DataSep);
  const DWORD sepLength = Settings.DataSepLength;
  const auto sepAt = [&](DWORD at) { return sepLength != 0 && end - at >= sepLength && std::memcmp(text + at, sep, sepLength) == 0; };
  if (sepAt(pos)) pos += sepLength;
  for (TChannel* c = RangeBegin(block); c != nullptr && c != RangeEnd(block); ++c) {
    if (pos >= end) return 0;
    DWORD partEnd = end;
    if (sepLength != 0) {
      for (DWORD i = pos; i + sepLength <= end; ++i)
        if (sepAt(i)) { partEnd = i; break; }
    }
    if (TextToValue(text + pos, partEnd - pos, *c)) {
      if (mode == smRead) {
        ++c->ReadsDone;
      } else {
        ++c->Advised;
        c->Status |= stChanged;
        c->Status &= ~(stReadFailed | stReadTimedOut);
      }
      c->LastRead = started;
    }
    pos = partEnd == end ? end : partEnd + sepLength;
  }
  return 1;
}

BOOL CDDEDriver::BlockChannelsToText(CBlockElem& block, char* buffer, DWORD& length) {
  if (buffer == nullptr) return 0;
  const DWORD capacity = length;
  DWORD used = 0;
  const auto put = [&](const char* text, DWORD n) {
    if (used + n >= capacity) return false;
    std::memcpy(buffer + used, text, n);
    used += n;
    return true;
  };
  for (TChannel* c = RangeBegin(block); c != nullptr && c != RangeEnd(block); ++c) {
    if (c != RangeBegin(block) && !put(reinterpret_cast<const char*>(Settings.DataSep), Settings.DataSepLength))
      return 0;
    std::string text;
    {
      std::lock_guard<std::mutex> hold(Lock);
      if (c->Type == vtString) {
        const TDStringA* str = StringOf(c->Output);
        if (str != nullptr) text.assign(str->Chars(), str->length);
      } else {
        OutputText(Settings, c->Type, c->Output, text);
      }
    }
    if (!put(text.data(), DWORD(text.size()))) return 0;
  }
  if (used >= capacity) return 0;
  buffer[used] = 0;
  length = used + 1;
  return 1;
}

// --- Input ----------------------------------------------------------------------------------

DWORD CDDEDriver::ChannelError(DWORD status, DWORD failed, DWORD timedOut) const {
  if (!Settings.DriverCrash || (status & (failed | timedOut)) == 0) return erNone;
  return (status & timedOut) != 0 ? erTimedOut : erFailed;
}

void CDDEDriver::InputRequest(DWORD channel) {
  if (State == dsDisabled) return;
  TChannel* c = FindChannel(channel);
  if (c == nullptr || !c->IsInput() || (c->Definition & dfNoRead) || !c->HasItem()) return;
  c->ReadRequested = 1;
  InputPending = 1;
}

void CDDEDriver::InputRequestCompleted() {
  if (InputPending && Client != nullptr) Client->WakeUpClient();
}

BOOL CDDEDriver::InputFinalized(DWORD channel, DWORD* error) {
  DWORD dummy = 0;
  DWORD& e = error != nullptr ? *error : dummy;
  e = erNone;
  TChannel* c = FindChannel(channel);
  if (c == nullptr) {
    e = erNoChannel;
    return 1;
  }
  const bool done = c->ReadDone.exchange(0) != 0 || !c->ReadRequested;
  if (done) c->ReadRequested = 0;
  const bool finished = done || (c->Definition & dfNoRead) != 0;
  if (!finished && State == dsDisabled) return 1;
  // A finished read in error is reported too: that is how the kernel
  // learns of it.
  e = ChannelError(c->Status, stReadFailed, stReadTimedOut);
  if (!finished) InputUnfinished = 1;
  return finished ? 1 : 0;
}

void CDDEDriver::GetInput3(DWORD channel, qk_def::TValue* value, DWORD* status, qk_def::TUTCStamp* stamp,
                           DWORD* error) {
  TChannel* c = FindChannel(channel);
  const char* fault = nullptr;
  if (c == nullptr) fault = BadRequestText();
  else if (!c->IsInput()) fault = BadDirectionText();
  else if (value == nullptr || !TypeFits(value->Type, c->Type)) fault = TypeMismatchText();
  if (fault != nullptr) {
    LogChannel(fault, channel);
    if (status != nullptr) *status = kBadInputStatus;
    if (stamp != nullptr) stamp->Milliseconds = vcore::GetTimeMS();
    if (error != nullptr) *error = erNoChannel;
    return;
  }
  if (value->Type == vtDriverString) {
    std::lock_guard<std::mutex> hold(Lock);
    const TDStringA* str = StringOf(c->Input);
    const DWORD n = str != nullptr ? str->length : 0;
    if (n == 0) {
      value->DrvCount = 0;
    } else if (n > value->DrvCount) {
      value->DrvCount = n;
      value->DrvChars = nullptr;
    } else if (value->DrvChars != nullptr) {
      std::memcpy(value->DrvChars, str->Chars(), n);
      value->DrvCount = n;
    } else {
      LogChannel(kNullInputAddress, channel);
    }
  } else if (value->Type != vtString) {
    std::lock_guard<std::mutex> hold(Lock);
    std::memcpy(value->Bytes, c->Input.Bytes, WidthOf(c->Type));
  }
  if (status != nullptr) *status = kInputStatus;
  if (stamp != nullptr) stamp->Milliseconds = c->LastRead;
  if (error != nullptr) *error = erNone;
}

// --- Output ---------------------------------------------------------------------------------

void CDDEDriver::OutputRequest3(DWORD channel, qk_def::TValue value) {
  if (State == dsDisabled) return;
  TChannel* c = FindChannel(channel);
  const char* fault = nullptr;
  if (c == nullptr) fault = BadRequestText();
  else if (!c->IsOutput()) fault = BadDirectionText();
  else if (!TypeFits(value.Type, c->Type)) fault = TypeMismatchText();
  if (fault != nullptr) {
    LogChannel(fault, channel);
    return;
  }
  if (value.Type == vtDriverString) {
    if (value.DrvCount != 0 && value.DrvChars == nullptr) {
      LogChannel(kNullOutputAddress, channel);
    } else {
      std::lock_guard<std::mutex> hold(Lock);
      if (value.DrvCount == 0) {
        if (StringOf(c->Output) != nullptr) StringOf(c->Output)->length = 0;
      } else {
        utilkit::DStrAssignChars(StringOf(c->Output), static_cast<const char*>(value.DrvChars), value.DrvCount);
      }
    }
  } else if (value.Type != vtString) {
    std::lock_guard<std::mutex> hold(Lock);
    std::memcpy(c->Output.Bytes, value.Bytes, WidthOf(c->Type));
  }
  if (c->HasItem()) {
    c->WriteRequested = 1;
    OutputPending = 1;
  }
}

void CDDEDriver::OutputRequestCompleted() {
  if (OutputPending && Client != nullptr) Client->WakeUpClient();
}

BOOL CDDEDriver::OutputFinalized(DWORD channel, DWORD* error) {
  DWORD dummy = 0;
  DWORD& e = error != nullptr ? *error : dummy;
  e = erNone;
  TChannel* c = FindChannel(channel);
  if (c == nullptr) {
    e = erNoChannel;
    return 1;
  }
  const bool done = c->WriteDone.exchange(0) != 0 || (!c->WriteDue && !c->WriteRequested);
  if (done) {
    c->WriteDue = 0;
    if (c->WriteRequested) c->WriteWanted = 1;
  } else if (State == dsDisabled) {
    return 1;
  }
  e = ChannelError(c->Status, stWriteFailed, stWriteTimedOut);
  if (!done) OutputUnfinished = 1;
  return done ? 1 : 0;
}

// --- Advised data -----------------------------------------------------------------------------

BOOL CDDEDriver::DataAdvised(DWORD nameHigh, const char* name, const void* data, DWORD length, WORD format,
                             DWORD) {
  ++Registered;
  const std::string item = name != nullptr ? std::string(name, ::strnlen(name, std::size_t(nameHigh) + 1)) : "";
  BOOL result = 0;
  if (const CItemElem* found = item.empty() ? nullptr : FindItem(item)) {
    if (found->Kind == ikChannel && found->Record != nullptr) {
      TChannel& c = *found->Record;
      if (data != nullptr && format == kCfText) {
        result = TextToValue(static_cast<const char*>(data), length, c);
        if (result) {
          ++c.Advised;
          c.LastRead = vcore::GetTimeMS();
          if (c.Definition & dfAdvise) c.Status &= ~(stReadFailed | stReadTimedOut);
        }
      } else {
        result = data == nullptr;
      }
      c.Status |= stChanged;
    } else if (found->Block != nullptr) {
      CBlockElem& b = *found->Block;
      if (data != nullptr && format == kCfText) {
        result = BlockTextToChannels(static_cast<const char*>(data), length, b, smAdvise);
      } else {
        for (TChannel* c = RangeBegin(b); c != nullptr && c != RangeEnd(b); ++c) c->Status |= stChanged;
        result = data == nullptr;
      }
    }
    ExceptionPending = 1;
  }
  if (result) ++DoneCount;
  else ++Errors;
  return result;
}

// --- Procedures ---------------------------------------------------------------------------------

namespace {

// The answer of a procedure into the result, by the result's type.
void PutAnswer(qk_def::TValue* result, DWORD answer) {
  if (result == nullptr) return;
  if (result->Type == vtBoolean) {
    result->Boolean = answer == kProcDone;
  } else if (IsNumeric(result->Type)) {
    ConvertNumber(vtCard32, &answer, result->Type, result->Bytes);
  }
}

}  // namespace

BOOL CDDEDriver::RunProcedure(const char* chars, DWORD count, qk_def::TValue* result) {
  std::string text(chars, std::min(count, kProcedureTextMax));
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t lead = 0;
  while (lead < text.size() && blank(text[lead])) ++lead;
  text.erase(0, lead);
  const std::size_t nameEnd = text.find(' ');
  std::string name = text.substr(0, std::min(nameEnd, kProcedureNameMax));
  for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  std::string word;
  if (nameEnd != std::string::npos) {
    std::size_t from = nameEnd;
    while (from < text.size() && text[from] == ' ') ++from;
    word = text.substr(from, text.find(' ', from) - from);
    while (!word.empty() && blank(word.back())) word.pop_back();
  }
  const DWORD state = State;
  DWORD n = kProcFailed;
  const auto numberWord = [&](DWORD& value) {
    bool ok = false;
    value = rtbase::StrToCard(DWORD(word.size()), word.c_str(), 10, ok);
    return ok && value * kTenthsToMs != 0;
  };
  const auto setName = [&](char* target) {
    if (state == dsReady || state == dsDisabled || word.empty() || Client == nullptr) return;
    rtbase::StrAssign(kServerNameHigh, target, DWORD(std::min(word.size(), kProcedureWordMax)), word.c_str());
    if (Client->InitClient(this, Settings.RequestLimit)) n = kProcDone;
  };
  if (name == "connect") {
    if (state != dsReady && state != dsDisabled) {
      ManualDisconnect = 0;
      if (Connect()) n = kProcDone;
    }
  } else if (name == "disconnect") {
    if (state != dsDisconnected && state != dsDisabled) {
      ManualDisconnect = 1;
      if (Disconnect()) n = kProcDone;
    }
  } else if (name == "connected?") {
    if (result != nullptr) {
      if (result->Type == vtBoolean) result->Boolean = state == dsReady;
      else PutAnswer(result, state == dsReady ? 1 : 0);
    }
    return 1;
  } else if (name == "execute") {
    if (!ExecuteRequested && Client != nullptr) {
      rtbase::StrAssign(kCommandHigh, ExecuteCommand, DWORD(word.size()), word.c_str());
      ExecuteRequested = 1;
      Client->WakeUpClient();
    }
    n = kProcDone;
  } else if (name == "crash_enable" || name == "crash_disable") {
    Settings.DriverCrash = name == "crash_enable";
    n = kProcDone;
  } else if (name == "run_service") {
    if (state != dsReady && state != dsDisabled && Client != nullptr && Client->RunService()) n = kProcDone;
  } else if (name == "topic") {
    setName(Settings.Topic);
  } else if (name == "service") {
    setName(Settings.Name);
  } else if (name == "reconnect_enable" || name == "reconnect_disable") {
    ReconnectEnabled = name == "reconnect_enable";
    n = kProcDone;
  } else if (name == "timeout") {
    DWORD value = 0;
    if (numberWord(value) && Client != nullptr) {
      Client->SetDefaultOprTimeout(value * kTenthsToMs);
      n = kProcDone;
    }
  } else if (name == "execute_timeout") {
    DWORD value = 0;
    if (numberWord(value)) {
      ExecuteTimeout = value * kTenthsToMs;
      n = kProcDone;
    }
  } else if (name == "exception_channel") {
    n = 0;
    for (DWORD i = 0; i < ChannelCount; ++i) {
      if (Channels[i].Status.fetch_and(~stChanged) & stChanged) {
        n = Channels[i].Number;
        break;
      }
    }
  } else if (name == "error_count") {
    n = DWORD(Errors.load());
  } else if (name == "driver_disable") {
    DWORD expected = dsDisconnected;
    if (State.compare_exchange_strong(expected, dsDisabled)) n = kProcDone;
  } else if (name == "driver_enable") {
    DWORD expected = dsDisabled;
    if (State.compare_exchange_strong(expected, dsDisconnected)) n = kProcDone;
  }
  PutAnswer(result, n);
  return 1;
}

void CDDEDriver::QueryProc3(qk_def::TValue argument, qk_def::TValue, qk_def::TValue* result) {
  if (argument.Type == vtDriverString) {
    if (argument.DrvChars != nullptr && argument.DrvCount != 0)
      RunProcedure(static_cast<const char*>(argument.DrvChars), argument.DrvCount, result);
    return;
  }
  if (!IsNumeric(argument.Type) || result == nullptr) return;
  DWORD number = 0;
  ConvertNumber(argument.Type, argument.Bytes, vtCard32, &number);
  if (ChannelCount == 0) {
    if (result->Type == vtBoolean) result->Boolean = 0;
    else if (result->Type == vtReal64) result->LongReal = 0;
    else if (result->Type == vtString) result->String = nullptr;
    return;
  }
  TChannel* c = FindChannel(number);
  if (c == nullptr || c->IsBlockRecord()) return;
  std::lock_guard<std::mutex> hold(Lock);
  TChannelValue& v = c->IsInput() ? c->Input : c->Output;
  if (result->Type == vtBoolean && c->Type == vtBoolean) {
    result->Boolean = v.Card8;
  } else if (IsNumeric(result->Type) && IsNumeric(c->Type)) {
    ConvertNumber(c->Type, v.Bytes, result->Type, result->Bytes);
  } else if (result->Type == vtDriverString && c->Type == vtString && result->DrvChars != nullptr &&
             result->DrvCount != 0) {
    const TDStringA* str = StringOf(v);
    const DWORD n = str != nullptr ? std::min(str->length, result->DrvCount) : 0;
    if (n != 0) std::memcpy(result->DrvChars, str->Chars(), n);
    result->DrvCount = n;
  }
}

}  // namespace ddeclient
