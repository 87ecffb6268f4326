// A device driver library for the tests of the driver binding, built in
// several variants from this one source (see CMakeLists.txt beside it):
//   TD_WIDE            the "W" entry points with UTF-16 text
//   TD_BOTH_VERSIONS   exports VersionW beside Version
//   TD_FORMS           3: the long forms; 12: GetInput (form 1) and
//                      OutputRequest2 with QueryProc (form 1); 2: GetInput2
//                      only (no output form); 21: GetInput2 and OutputRequest
//   TD_INIT3           Init3, ReadParameters and EnumerateChannels (one range
//                      of either direction) in place of Init
//   TD_NO_DRIVERPROC, TD_MAKE_FAILS, TD_REPLACES (moves the core's string
//   and buffer addresses), TD_ASKS_LESS (refuses text asking for 100
//   characters)
//   TD_VERSION         the version word (default 0x40002)
//   TD_CHECK_REFUSES   Check refuses every core
//
// The driver serves numbered channels: a number channel answers
// channel * 1000 + the number of the input request cycle, a string channel
// the text last written to it, or a text of "textlength" characters. It
// completes each cycle from a thread of its own after "delay"
// milliseconds, through the core's callback. Its parameter file holds
// pairs of a name and a number: textlength, delay. Every variant carries a
// version block with the file version "5.2.0.7".
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "../../../../platform/w32/tests/version_block.h"
#include "qk_drv/driver_abi.h"
#include "views/vtape.h"
#include "w32/path.h"
#include "w32/resource.h"

using qk::BOOL;
using qk::DWORD;
using qk_def::TUTCStamp;
using qk_def::TValue;

#ifdef TD_WIDE
using TChar = char16_t;
#define TD_NAME(n) n##W
#else
using TChar = char;
#define TD_NAME(n) n
#endif

#define TD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr DWORD kTextRoom = 1023;
constexpr DWORD kMaxInstances = 16;
constexpr DWORD kAskedLess = 100;
// The largest buffer the driver takes (bytes), and its out-of-band channels.
constexpr DWORD kMaxBufferBytes = 4096;
constexpr DWORD kOutOfBandChannels[] = {3, 7};

// The version block: Czech, code page 1250.
const w32test::TBlock kVersionBlock = w32test::MakeVersionBlock(0x0405, 1250, {{u"FileVersion", u"5.2.0.7"}});
const w32::ResourceEntry kResources[] = {
    {w32::RT_VERSION, 1, nullptr, kVersionBlock.data(), DWORD(kVersionBlock.size())}};
const w32::ResourceTable kResourceTable(kResources);

struct TInstance {
  bool Used = false;
  DWORD Object = 0;
  qk_drv::TDriverCallback Callback = nullptr;
  DWORD FirstUse = 0xFFFFFFFF;
  DWORD TextLength = 10;
  DWORD DelayMs = 0;
  DWORD Cycle = 0;
  std::atomic<bool> InputDone{false};
  std::atomic<bool> OutputDone{false};
  std::thread Completer;
  std::mutex Lock;
  std::map<DWORD, std::u16string> Texts;  // written texts by channel
  DWORD Calls = 0;                         // driver calls of the last input transfer
  DWORD Offered = 0;                       // room offered at the last call
  DWORD LastOutputLength = 0;
  std::atomic<DWORD> LastAnswer{0};        // the core's answer to the last callback (any thread)
  double LastNumber = 0;
  // The buffer announced last and the address given for it.
  DWORD BufferChannel = 0, BufferType = 0, BufferSize = 0;
  void* BufferAddress = nullptr;
  // The codes of the DriverProc calls as decimal digits in call order, and
  // the first argument of the last login call (code 6).
  double ProcCodes = 0;
  DWORD LoginArgument = 0;

  // A cycle's thread that nobody waited for ends before the library goes.
  ~TInstance() {
    if (Completer.joinable()) Completer.join();
  }
};

TInstance g_instances[kMaxInstances + 1];

TInstance* Get(DWORD instance) {
  return instance >= 1 && instance <= kMaxInstances && g_instances[instance].Used ? &g_instances[instance] : nullptr;
}

#if TD_FORMS != 2  // the forms with outputs
std::u16string ToU16(const TChar* s, std::size_t n) { return std::u16string(s, s + n); }
#endif

template <class C>
std::size_t Len(const C* s, std::size_t max) {
  std::size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

template <class C>
void Put(DWORD high, C* dst, const char* ascii) {
  DWORD i = 0;
  for (; ascii[i] && i < high; ++i) dst[i] = C(static_cast<unsigned char>(ascii[i]));
  dst[i] = 0;
}

// Reads "name number" pairs with the tape reader; false on a bad file.
bool ReadParameterFile(TInstance& d, const TChar* file) {
  std::string name;
  for (std::size_t i = 0; file[i]; ++i) name += char(file[i]);
  if (name.empty()) return true;
  // The core hands over names in the system's form (a full path with
  // backslashes once the redirection resolved it), as a real driver gets them.
  FILE* f = std::fopen(w32::MapPathA(name).c_str(), "rb");
  if (f == nullptr) return false;
  std::string text;
  char chunk[512];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  std::fclose(f);
  vtape::CStringTapeReader tape(text);
  vtape::TToken t;
  std::uint32_t error = 0;
  while (tape.ReadToken(error, t, false) && t.Kind == vtape::tkIdentifier) {
    const std::string key(t.Text, t.Length);
    if (!tape.ReadToken(error, t, false) || t.Kind != vtape::tkNumber) return false;
    const DWORD value = DWORD(std::strtoul(t.Text, nullptr, 10));
    if (key == "textlength")
      d.TextLength = value;
    else if (key == "delay")
      d.DelayMs = value;
    else
      return false;
  }
  return t.Kind == vtape::tkEnd;
}

void Complete(TInstance& d, DWORD code, std::atomic<bool>& done) {
  if (d.Completer.joinable()) d.Completer.join();
  done = false;
  d.Completer = std::thread([&d, code, &done] {
    std::this_thread::sleep_for(std::chrono::milliseconds(d.DelayMs));
    done = true;
    if (d.Callback) d.LastAnswer = d.Callback(d.Object, code, nullptr);
  });
}

std::u16string TextFor(TInstance& d, DWORD channel) {
  std::lock_guard<std::mutex> lock(d.Lock);
  auto it = d.Texts.find(channel);
  if (it != d.Texts.end()) return it->second;
  std::u16string s;
  for (DWORD i = 0; i < d.TextLength; ++i) s += char16_t(u'a' + i % 26);
  return s;
}

#if TD_FORMS != 2  // the forms with outputs
void StoreText(TInstance& d, DWORD channel, const TChar* s, std::size_t n) {
  std::lock_guard<std::mutex> lock(d.Lock);
  d.Texts[channel] = ToU16(s, n);
  d.LastOutputLength = DWORD(n);
}
#endif

void FillNumber(TInstance& d, DWORD channel, TValue* v) {
  const double x = channel * 1000.0 + d.Cycle;
  switch (v->Type) {
    case qk_def::vtBoolean: v->Boolean = d.Cycle & 1; break;
    case qk_def::vtInt32: v->Int32 = std::int32_t(x); break;
    case qk_def::vtCard32: v->Card32 = std::uint32_t(x); break;
    case qk_def::vtReal: v->Real = float(x); break;
    default: v->Type = qk_def::vtLongReal; v->LongReal = x; break;
  }
}

#ifdef TD_REPLACES
TChar g_foreign[kTextRoom + 1];
char g_foreignBlock[64];
#endif

// The pointer protocol: a terminated text at the address given.
void FillText11(TInstance& d, DWORD channel, TValue* v) {
#ifdef TD_REPLACES
  v->DrvBuffer = reinterpret_cast<char*>(g_foreign);
  return;
#endif
  const std::u16string s = TextFor(d, channel);
  TChar* out = reinterpret_cast<TChar*>(v->DrvBuffer);
  std::size_t n = 0;
  for (; n < s.size() && n < kTextRoom; ++n) out[n] = TChar(s[n]);
  out[n] = 0;
}

// The length protocol: the text into the room offered, or a request for more.
void FillText15(TInstance& d, DWORD channel, TValue* v) {
  ++d.Calls;
  d.Offered = v->DrvCount;
#ifdef TD_REPLACES
  v->DrvChars = g_foreign;
  return;
#endif
#ifdef TD_ASKS_LESS
  v->DrvChars = nullptr;
  v->DrvCount = kAskedLess;
  return;
#endif
  const std::u16string s = TextFor(d, channel);
  if (s.size() > v->DrvCount) {
    v->DrvChars = nullptr;
    v->DrvCount = DWORD(s.size());
    return;
  }
  TChar* out = static_cast<TChar*>(v->DrvChars);
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = TChar(s[i]);
  v->DrvCount = DWORD(s.size());
}

void FillInput(TInstance& d, DWORD channel, TValue* v) {
  if (v->Type == qk_def::vtDrvBuffer) return FillText11(d, channel, v);
  if (v->Type == qk_def::vtDrvString) return FillText15(d, channel, v);
  if (v->Type == qk_def::vtBuffer) {
#ifdef TD_REPLACES
    v->BufBlock = g_foreignBlock;
#endif
    return;
  }
  FillNumber(d, channel, v);
}

#if TD_FORMS != 2  // the forms with outputs
void TakeOutput(TInstance& d, DWORD channel, const TValue& v) {
  if (v.Type == qk_def::vtDrvBuffer) {
    const TChar* s = reinterpret_cast<const TChar*>(v.DrvBuffer);
    StoreText(d, channel, s, Len(s, kTextRoom));
  } else if (v.Type == qk_def::vtDrvString) {
    StoreText(d, channel, static_cast<const TChar*>(v.DrvChars), v.DrvCount);
  } else if (v.Type == qk_def::vtLongReal) {
    d.LastNumber = v.LongReal;
  } else if (v.Type == qk_def::vtInt32) {
    d.LastNumber = v.Int32;
  }
}
#endif

}  // namespace

// --- Component information ----------------------------------------------------------

TD_EXPORT void TD_NAME(GetDriverInfo)(DWORD high, TChar* buffer) { Put(high, buffer, "Test driver"); }
#ifndef TD_VERSION
#define TD_VERSION 0x40002
#endif
TD_EXPORT DWORD TD_NAME(Version)() { return TD_VERSION; }
#ifdef TD_BOTH_VERSIONS
TD_EXPORT DWORD VersionW() { return 0x40002; }
#endif
TD_EXPORT BOOL TD_NAME(Check)(DWORD high, TChar* error, DWORD, DWORD, DWORD, DWORD ifMajor, DWORD ifMinor) {
#ifdef TD_CHECK_REFUSES
  (void)ifMajor, (void)ifMinor;
  Put(high, error, "built for another core");
  return 0;
#else
  if (ifMajor == qk_drv::kDriverInterfaceMajor && ifMinor >= qk_drv::kDriverInterfaceMinor) return 1;
  Put(high, error, "interface");
  return 0;
#endif
}

// --- Life ---------------------------------------------------------------------------

TD_EXPORT DWORD TD_NAME(MakeDriver)() {
#ifdef TD_MAKE_FAILS
  return 0;
#endif
  for (DWORD i = 1; i <= kMaxInstances; ++i) {
    if (!g_instances[i].Used) {
      TInstance& d = g_instances[i];
      d.Used = true;
      d.Object = 0;
      d.Callback = nullptr;
      d.FirstUse = 0xFFFFFFFF;
      d.TextLength = 10;
      d.DelayMs = 0;
      d.Cycle = 0;
      d.Texts.clear();
      d.Calls = d.Offered = d.LastOutputLength = d.LastAnswer = 0;
      d.ProcCodes = 0;
      d.LoginArgument = 0;
      return i;
    }
  }
  return 0;
}

TD_EXPORT void TD_NAME(DisposeDriver)(DWORD instance) {
  if (TInstance* d = Get(instance)) d->Used = false;
}

#ifdef TD_INIT3
TD_EXPORT void TD_NAME(Init3)(DWORD instance, DWORD mode, DWORD, const TChar*, DWORD object,
                              qk_drv::TDriverCallback callback) {
  if (TInstance* d = Get(instance)) {
    d->Object = object;
    d->Callback = callback;
    d->FirstUse = mode;
  }
}

TD_EXPORT BOOL TD_NAME(ReadParameters)(DWORD instance, DWORD, const TChar* file, DWORD errHigh, TChar* error,
                                       DWORD* line, DWORD* column, DWORD detailHigh, TChar* detail) {
  TInstance* d = Get(instance);
  if (d && ReadParameterFile(*d, file)) return 1;
  Put(errHigh, error, "parameters");
  Put(detailHigh, detail, "line");
  *line = 1;
  *column = 1;
  return 0;
}

TD_EXPORT BOOL TD_NAME(EnumerateChannels)(DWORD, DWORD* position, DWORD* type, DWORD* direction, DWORD* first,
                                          DWORD* count, DWORD* flag) {
  // 1 - 8 numbers of either direction, 20 a string output.
  if (*position == 0) {
    *type = qk_def::vtLongReal, *direction = 4, *first = 1, *count = 8, *flag = 0;
  } else if (*position == 1) {
    *type = qk_def::vtString, *direction = 2, *first = 20, *count = 1, *flag = 0;
  } else {
    return 0;
  }
  ++*position;
  return 1;
}
#else
TD_EXPORT BOOL TD_NAME(Init)(DWORD instance, DWORD, const TChar* file, DWORD errHigh, TChar* error, DWORD,
                             BOOL firstUse, DWORD object, qk_drv::TDriverCallback callback) {
  TInstance* d = Get(instance);
  if (d == nullptr) return 0;
  d->Object = object;
  d->Callback = callback;
  d->FirstUse = DWORD(firstUse);
  if (ReadParameterFile(*d, file)) return 1;
  // The error buffer came holding the driver's name.
  const std::size_t n = Len(error, errHigh);
  const char* text = ": bad parameters";
  std::size_t i = 0;
  for (; text[i] && n + i < errHigh; ++i) error[n + i] = TChar(text[i]);
  error[n + i] = 0;
  return 0;
}
#endif

TD_EXPORT BOOL TD_NAME(QueryErrorCode)(DWORD, DWORD code, DWORD high, TChar* text) {
  if (code == 0) return 0;
  Put(high, text, ("error " + std::to_string(code)).c_str());
  return 1;
}

TD_EXPORT void TD_NAME(Run)(DWORD) {}
TD_EXPORT void TD_NAME(Stop)(DWORD) {}

TD_EXPORT void TD_NAME(Done)(DWORD instance) {
  if (TInstance* d = Get(instance)) {
    if (d->Completer.joinable()) d->Completer.join();
  }
}

// --- Request cycle --------------------------------------------------------------------

TD_EXPORT void TD_NAME(InputRequestStart)(DWORD instance) {
  if (TInstance* d = Get(instance)) ++d->Cycle;
}
TD_EXPORT void TD_NAME(InputRequest)(DWORD, DWORD) {}
TD_EXPORT void TD_NAME(InputRequestCompleted)(DWORD instance) {
  if (TInstance* d = Get(instance)) Complete(*d, qk_drv::cbInputFinalized, d->InputDone);
}
TD_EXPORT BOOL TD_NAME(InputFinalized)(DWORD instance, DWORD, DWORD* status) {
  TInstance* d = Get(instance);
  *status = 0;
  return d && d->InputDone;
}
TD_EXPORT void TD_NAME(OutputRequestStart)(DWORD) {}
TD_EXPORT void TD_NAME(OutputRequestCompleted)(DWORD instance) {
  if (TInstance* d = Get(instance)) Complete(*d, qk_drv::cbOutputFinalized, d->OutputDone);
}
TD_EXPORT BOOL TD_NAME(OutputFinalized)(DWORD instance, DWORD, DWORD* status) {
  TInstance* d = Get(instance);
  *status = 0;
  return d && d->OutputDone;
}

#ifndef TD_NO_DRIVERPROC
// DriverProc(1): a driver exception through the callback. Every call's
// code is recorded (codes 0 to 9), code 6 with its level.
TD_EXPORT void TD_NAME(DriverProc)(DWORD instance, DWORD a, DWORD b, DWORD, DWORD, DWORD) {
  TInstance* d = Get(instance);
  if (d == nullptr) return;
  if (a < 10) d->ProcCodes = d->ProcCodes * 10 + a;
  if (a == 6) d->LoginArgument = b;
  if (a == 1 && d->Callback) d->LastAnswer = d->Callback(d->Object, qk_drv::cbDriverException, nullptr);
}
#endif

#if TD_FORMS == 3
TD_EXPORT DWORD TD_NAME(GetInput3)(DWORD instance, DWORD channel, TValue* value, DWORD* aux, TUTCStamp*,
                                   DWORD* status) {
  TInstance* d = Get(instance);
  if (d == nullptr) return *status = 1;
  FillInput(*d, channel, value);
  *aux = channel;
  return *status = 0;
}
TD_EXPORT void TD_NAME(OutputRequest3)(DWORD instance, DWORD channel, TValue value, DWORD, const TUTCStamp*) {
  if (TInstance* d = Get(instance)) TakeOutput(*d, channel, value);
}
TD_EXPORT void TD_NAME(QueryProc3)(DWORD instance, TValue input, TValue output, TValue* outputAddress) {
  TInstance* d = Get(instance);
  if (d == nullptr) return;
  // Echoes the input text (or number) into the output.
  if (outputAddress->Type == qk_def::vtDrvString && input.Type == qk_def::vtDrvString) {
    StoreText(*d, 0, static_cast<const TChar*>(input.DrvChars), input.DrvCount);
    FillText15(*d, 0, outputAddress);
  } else if (output.Type == qk_def::vtLongReal && input.Type == qk_def::vtLongReal) {
    outputAddress->LongReal = input.LongReal * 2;
  }
}
#elif TD_FORMS == 12
TD_EXPORT void TD_NAME(GetInput)(DWORD instance, DWORD channel, TValue* value) {
  if (TInstance* d = Get(instance)) FillInput(*d, channel, value);
}
TD_EXPORT void TD_NAME(OutputRequest2)(DWORD instance, DWORD channel, TValue value, DWORD, const TUTCStamp*) {
  if (TInstance* d = Get(instance)) TakeOutput(*d, channel, value);
}
TD_EXPORT void TD_NAME(QueryProc)(DWORD instance, TValue input, TValue* output) {
  TInstance* d = Get(instance);
  if (d == nullptr) return;
  if (output->Type == qk_def::vtDrvBuffer && input.Type == qk_def::vtDrvBuffer) {
    const TChar* s = reinterpret_cast<const TChar*>(input.DrvBuffer);
    StoreText(*d, 0, s, Len(s, kTextRoom));
    FillText11(*d, 0, output);
  } else if (output->Type == qk_def::vtLongReal && input.Type == qk_def::vtLongReal) {
    output->LongReal = input.LongReal * 2;
  }
}
#elif TD_FORMS == 2 || TD_FORMS == 21
TD_EXPORT void TD_NAME(GetInput2)(DWORD instance, DWORD channel, TValue* value, DWORD* aux, TUTCStamp*) {
  TInstance* d = Get(instance);
  if (d == nullptr) return;
  FillInput(*d, channel, value);
  *aux = channel;
}
#if TD_FORMS == 21
TD_EXPORT void TD_NAME(OutputRequest)(DWORD instance, DWORD channel, TValue value) {
  if (TInstance* d = Get(instance)) TakeOutput(*d, channel, value);
}
#endif
#endif

// --- Channel descriptions, out-of-band input, buffers -------------------------------------

TD_EXPORT BOOL TD_NAME(GetChannelDescription)(DWORD instance, DWORD channel, DWORD high, TChar* text, DWORD nameHigh,
                                              TChar* name) {
  if (Get(instance) == nullptr || channel == 0) return 0;
  Put(high, text, ("Channel " + std::to_string(channel)).c_str());
  Put(nameHigh, name, ("ch" + std::to_string(channel)).c_str());
  return 1;
}

TD_EXPORT BOOL TD_NAME(InputOOBDataQuery)(DWORD instance, DWORD* position, DWORD* channel) {
  if (Get(instance) == nullptr || *position >= sizeof kOutOfBandChannels / sizeof kOutOfBandChannels[0]) return 0;
  *channel = kOutOfBandChannels[(*position)++];
  return 1;
}

TD_EXPORT BOOL TD_NAME(BufferInfo)(DWORD instance, DWORD channel, qk::BYTE type, DWORD size) {
  TInstance* d = Get(instance);
  if (d == nullptr) return 0;
  d->BufferChannel = channel;
  d->BufferType = type;
  d->BufferSize = size;
  return size <= kMaxBufferBytes;
}

TD_EXPORT void TD_NAME(SetBufferAddr)(DWORD instance, DWORD channel, void* address) {
  if (TInstance* d = Get(instance)) {
    d->BufferChannel = channel;
    d->BufferAddress = address;
  }
}

// The address SetBufferAddr gave last.
TD_EXPORT void* TestDriverBufferAddress(DWORD instance) {
  TInstance* d = Get(instance);
  return d ? d->BufferAddress : nullptr;
}

// --- What the tests look at ---------------------------------------------------------------

// 0: firstUse (or the mode of Init3); 1: calls of the last long-text
// transfer; 2: room offered at the last; 3: characters of the last text
// written; 4: the core's answer to the last callback; 5: the last number
// written; 6: request cycles; 7, 8, 9: channel, element type and size of
// the last buffer announced; 10: the DriverProc codes in call order as
// decimal digits; 11: the level of the last code 6.
TD_EXPORT double TestDriverProbe(DWORD instance, DWORD what) {
  TInstance* d = Get(instance);
  if (d == nullptr) return -1;
  switch (what) {
    case 0: return d->FirstUse;
    case 1: { const double n = d->Calls; d->Calls = 0; return n; }
    case 2: return d->Offered;
    case 3: return d->LastOutputLength;
    case 4: return d->LastAnswer;
    case 5: return d->LastNumber;
    case 6: return d->Cycle;
    case 7: return d->BufferChannel;
    case 8: return d->BufferType;
    case 9: return d->BufferSize;
    case 10: return d->ProcCodes;
    case 11: return d->LoginArgument;
    default: return -1;
  }
}
