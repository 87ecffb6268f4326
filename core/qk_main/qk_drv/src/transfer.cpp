// Values between the core and a driver library: the input, output and
// procedure forms, the string protocols over the driver's scratch string,
// and the guards against a driver that replaces the core's memory.
#include <algorithm>
#include <cstring>
#include <string>

#include "qk_drv/driver.h"
#include "qk_drv/driver_abi.h"
#include "qk_err/codes.h"
#include "w32/codepage.h"

namespace qk_drv {

using qk_def::TValue;

namespace {

// The aux word a driver without one reports.
constexpr DWORD kDefaultAux = 500;
// Room of text arrays handed over by address (characters, with the NUL).
constexpr DWORD kShortTextChars = CDriver::kShortTextHigh + 1;
// Scratch strings grow in steps of this many characters.
constexpr DWORD kScratchStep = 32;

void ClearValue(TValue& v) {
  qk_def::DoneValue(&v);
  std::memset(static_cast<void*>(&v), 0, sizeof v);
}

std::string_view TextOf(const TValue& v) {
  const char* chars = nullptr;
  DWORD length = 0;
  if (v.Type == qk_def::vtString) utilkit::DStrGet(v.String, chars, length);
  return chars ? std::string_view(chars, length) : std::string_view();
}

void SetText(TValue& v, std::string_view text) {
  if (v.Type != qk_def::vtString) {
    qk_def::DoneValue(&v);
    v.Type = qk_def::vtString;
    v.String = nullptr;
  }
  utilkit::DStrAssignChars(v.String, text.data(), DWORD(text.size()));
}

TValue DrvString(DWORD count, void* chars) {
  TValue t{};
  t.Type = qk_def::vtDrvString;
  t.DrvCount = count;
  t.DrvChars = chars;
  return t;
}

TValue DrvText(void* chars) {
  TValue t{};
  t.Type = qk_def::vtDrvBuffer;
  t.DrvBuffer = static_cast<char*>(chars);
  return t;
}

// A text for a driver in its character type, cut to at most `limit`
// characters, NUL-terminated.
template <class C>
std::basic_string<C> ForDriver(std::string_view text, std::size_t limit);
template <>
std::string ForDriver<char>(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, limit));
}
template <>
std::u16string ForDriver<char16_t>(std::string_view text, std::size_t limit) {
  std::u16string w = w32::Cp1250ToUtf16(text);
  if (w.size() > limit) w.resize(limit);
  return w;
}

}  // namespace

void CDriver::TakeScratchText(TValue& value, DWORD length) {
  if (wide_)
    SetText(value, w32::Utf16ToCp1250({wideScratch_.data(), std::min<std::size_t>(length, wideScratch_.size())}));
  else
    SetText(value, {narrowScratch_.data(), std::min<std::size_t>(length, narrowScratch_.size())});
}

// Offers the scratch string as a type-15 value to `call`, which answers
// the driver's status. A driver that clears the address asks for more
// room: it gets one more call with the room rounded up, unless it asked
// for no more than it had or for more than the most we give.
template <class Call>
bool CDriver::ExchangeLong(DWORD& status, Call&& call) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD room = DWORD(wide_ ? wideScratch_.size() : narrowScratch_.size());
    void* chars = wide_ ? static_cast<void*>(wideScratch_.data()) : static_cast<void*>(narrowScratch_.data());
    TValue t = DrvString(room, chars);
    status = call(t);
    if (status != 0) return false;
    if (t.DrvChars == nullptr) {
      if (attempt == 1 || t.DrvCount > kMaxScratchChars) {
        status = qk_err::ecDriverSecondRequestForAllocation;
        return false;
      }
      if (t.DrvCount <= room) {
        status = qk_err::ecDriverRequestForLessMemory;
        return false;
      }
      const DWORD grown = (t.DrvCount + kScratchStep - 1) / kScratchStep * kScratchStep;
      if (wide_)
        wideScratch_.assign(grown, u'\0');
      else
        narrowScratch_.assign(grown, '\0');
      continue;
    }
    if (t.DrvChars != chars) {
      status = qk_err::ecDriverOverwrittenString;
      return false;
    }
    // Never more than the room the driver was given.
    lastLength_ = std::min(t.DrvCount, room);
    return true;
  }
  return false;
}

bool CDriver::GetInputText(DWORD& status, DWORD channel, TValue& value, DWORD& aux, qk_def::TUTCStamp& stamp) {
  if (entries_[epGetInput3]) {
    const bool ok = ExchangeLong(status, [&](TValue& t) {
      DWORD s = 0;
      return Entry<TGetInput3>(epGetInput3)(Instance, channel, &t, &aux, &stamp, &s);
    });
    if (!ok) return false;
    TakeScratchText(value, lastLength_);
    return true;
  }
  // The pointer protocol: a terminated text in the scratch string.
  void* chars = nullptr;
  if (wide_) {
    if (wideScratch_.size() < kScratchChars) wideScratch_.assign(kScratchChars, u'\0');
    wideScratch_[0] = u'\0';
    wideScratch_[kScratchChars - 1] = u'\0';
    chars = wideScratch_.data();
  } else {
    if (narrowScratch_.size() < kScratchChars) narrowScratch_.assign(kScratchChars, '\0');
    narrowScratch_[0] = '\0';
    narrowScratch_[kScratchChars - 1] = '\0';
    chars = narrowScratch_.data();
  }
  TValue t = DrvText(chars);
  if (entries_[epGetInput2]) {
    Entry<TGetInput2>(epGetInput2)(Instance, channel, &t, &aux, &stamp);
  } else {
    aux = kDefaultAux;
    Entry<TGetInput>(epGetInput)(Instance, channel, &t);
  }
  if (t.DrvBuffer != chars) {
    status = qk_err::ecDriverOverwrittenString;
    return false;
  }
  // At most the scratch string's room less its terminator.
  DWORD length = 0;
  if (wide_)
    while (length < kScratchChars - 1 && wideScratch_[length] != u'\0') ++length;
  else
    while (length < kScratchChars - 1 && narrowScratch_[length] != '\0') ++length;
  TakeScratchText(value, length);
  return true;
}

bool CDriver::GetInput(DWORD& status, DWORD channel, TValue& value, DWORD& aux, qk_def::TUTCStamp& stamp) {
  status = 0;
  if (!entries_[epGetInput3] && !entries_[epGetInput2] && !entries_[epGetInput]) {
    status = qk_err::ecDriverBadInputRoutine;
    ClearValue(value);
    return false;
  }
  if (value.Type == qk_def::vtString) {
    if (GetInputText(status, channel, value, aux, stamp)) return true;
    ClearValue(value);
    return false;
  }
  void* const block = value.Type == qk_def::vtBuffer ? value.BufBlock : nullptr;
  if (entries_[epGetInput3]) {
    DWORD s = 0;
    status = Entry<TGetInput3>(epGetInput3)(Instance, channel, &value, &aux, &stamp, &s);
  } else if (entries_[epGetInput2]) {
    Entry<TGetInput2>(epGetInput2)(Instance, channel, &value, &aux, &stamp);
  } else {
    aux = kDefaultAux;
    Entry<TGetInput>(epGetInput)(Instance, channel, &value);
  }
  if (block != nullptr && (value.Type != qk_def::vtBuffer || value.BufBlock != block)) {
    // The core's block goes with the cleared value, not the driver's.
    value.Type = qk_def::vtBuffer;
    value.BufBlock = block;
    ClearValue(value);
    status = qk_err::ecDriverOverwrittenBuffer;
    return false;
  }
  return status == 0;
}

bool CDriver::OutputRequest(DWORD& status, DWORD channel, const TValue& value, DWORD aux,
                            const qk_def::TUTCStamp& stamp) {
  status = 0;
  const bool f3 = entries_[epOutputRequest3] != nullptr, f2 = entries_[epOutputRequest2] != nullptr;
  if (!f3 && !f2 && !entries_[epOutputRequest]) {
    status = qk_err::ecDriverBadOutputRoutine;
    return false;
  }
  auto send = [&](const TValue& v) {
    if (f3 || f2)
      Entry<TOutputRequest3>(f3 ? epOutputRequest3 : epOutputRequest2)(Instance, channel, v, aux, &stamp);
    else
      Entry<TOutputRequest>(epOutputRequest)(Instance, channel, v);
  };
  if (value.Type != qk_def::vtString) {
    send(value);
    return true;
  }
  // The record crosses by value, so the driver sees copies of the core's
  // text and cannot move the core's memory.
  const std::string_view text = TextOf(value);
  if (f3) {
    if (wide_) {
      std::u16string w = ForDriver<char16_t>(text, std::u16string::npos);
      send(DrvString(DWORD(w.size()), w.data()));
    } else {
      std::string n(text);
      send(DrvString(DWORD(n.size()), n.data()));
    }
    return true;
  }
  if (wide_) {
    char16_t local[kShortTextChars] = {};
    const std::u16string w = ForDriver<char16_t>(text, kShortTextHigh);
    std::copy(w.begin(), w.end(), local);
    send(DrvText(local));
  } else {
    char local[kShortTextChars] = {};
    const std::string n = ForDriver<char>(text, kShortTextHigh);
    std::copy(n.begin(), n.end(), local);
    send(DrvText(local));
  }
  return true;
}

bool CDriver::QueryProcText(DWORD& status, const TValue& input, TValue& output) {
  const bool inText = input.Type == qk_def::vtString, outText = output.Type == qk_def::vtString;
  if (entries_[epQueryProc3]) {
    std::string inN(TextOf(input)), outN(TextOf(output));
    std::u16string inW, outW;
    TValue in = input, outByValue = output;
    if (inText) in = wide_ ? DrvString(DWORD((inW = w32::Cp1250ToUtf16(inN)).size()), inW.data())
                           : DrvString(DWORD(inN.size()), inN.data());
    if (outText)
      outByValue = wide_ ? DrvString(DWORD((outW = w32::Cp1250ToUtf16(outN)).size()), outW.data())
                         : DrvString(DWORD(outN.size()), outN.data());
    if (!outText) {
      Entry<TQueryProc3>(epQueryProc3)(Instance, in, outByValue, &output);
      return true;
    }
    if (!ExchangeLong(status, [&](TValue& t) {
          Entry<TQueryProc3>(epQueryProc3)(Instance, in, outByValue, &t);
          return DWORD(0);
        }))
      return false;
    TakeScratchText(output, lastLength_);
    return true;
  }
  // Arrays of 256 characters by address.
  char inN[kShortTextChars] = {}, outN[kShortTextChars] = {};
  char16_t inW[kShortTextChars] = {}, outW[kShortTextChars] = {};
  void* inChars = wide_ ? static_cast<void*>(inW) : static_cast<void*>(inN);
  void* outChars = wide_ ? static_cast<void*>(outW) : static_cast<void*>(outN);
  auto fill = [&](const TValue& v, char* n, char16_t* w) {
    if (wide_) {
      const std::u16string s = ForDriver<char16_t>(TextOf(v), kShortTextHigh);
      std::copy(s.begin(), s.end(), w);
    } else {
      const std::string s = ForDriver<char>(TextOf(v), kShortTextHigh);
      std::copy(s.begin(), s.end(), n);
    }
  };
  TValue in = input;
  if (inText) {
    fill(input, inN, inW);
    in = DrvText(inChars);
  }
  TValue out = outText ? DrvText(outChars) : output;
  if (outText) fill(output, outN, outW);
  Entry<TQueryProc>(epQueryProc)(Instance, in, &out);
  if (outText) {
    if (out.Type != qk_def::vtDrvBuffer || out.DrvBuffer != outChars) {
      status = qk_err::ecDriverOverwrittenString;
      return false;
    }
    outN[kShortTextHigh] = '\0';
    outW[kShortTextHigh] = u'\0';
    if (wide_)
      SetText(output, w32::Utf16ToCp1250(outW));
    else
      SetText(output, outN);
  } else {
    output = out;
  }
  return true;
}

bool CDriver::QueryProc(DWORD& status, const TValue& input, TValue& output) {
  status = 0;
  const bool f3 = entries_[epQueryProc3] != nullptr;
  if (!f3 && !entries_[epQueryProc]) {
    status = qk_err::ecDriverMissingQueryProc;
    return false;
  }
  if (input.Type == qk_def::vtString || output.Type == qk_def::vtString)
    return QueryProcText(status, input, output) && status == 0;
  if (f3)
    Entry<TQueryProc3>(epQueryProc3)(Instance, input, output, &output);
  else
    Entry<TQueryProc>(epQueryProc)(Instance, input, &output);
  return true;
}

}  // namespace qk_drv
