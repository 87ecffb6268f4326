// The binding of a driver library: component information, the exports
// bound by name, the driver's instance, the driver object handles that
// callbacks come through, and the forwarding operations without values.
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "qk/cp1250.h"
#include "qk_drv/driver.h"
#include "qk_drv/driver_abi.h"
#include "qk_err/codes.h"
#include "rtbase/str.h"
#include "w32/codepage.h"

namespace qk_drv {

namespace {

using TNarrow = TTextEntries<char>;
using TWide = TTextEntries<char16_t>;

// The names stand in the order of CDriver's ep constants, because Bind looks up kEntryNames[e] and
// stores the address in entries_[e]. Moving a name without its constant would put one routine's
// address into another's slot, to be called with the wrong signature. The names carry no W here;
// Bind adds it for wide drivers.
constexpr const char* kEntryNames[CDriver::epCount] = {
    "MakeDriver",        "DisposeDriver",  "Init",           "Init3",
    "ReadParameters",    "QueryErrorCode", "EnumerateChannels", "GetChannelDescription",
    "Run",               "Stop",           "Done",           "BufferInfo",
    "SetBufferAddr",     "InputRequestStart", "InputRequest", "InputRequestCompleted",
    "InputFinalized",    "InputOOBDataQuery", "GetInput",     "OutputRequest",
    "OutputRequestStart", "OutputRequestCompleted", "OutputFinalized", "DriverProc",
    "QueryProc",         "GetInput2",      "OutputRequest2", "GetInput3",
    "OutputRequest3",    "QueryProc3"};

// Exports without which Bind fails at once. Three needs are looser and are checked in Bind itself,
// since one export of a group is enough: Init or Init3, a GetInput variant, an OutputRequest
// variant. For the optional rest, the methods below test the slot before they call through it.
constexpr bool IsRequired(unsigned e) {
  switch (e) {
    case CDriver::epMakeDriver:
    case CDriver::epDisposeDriver:
    case CDriver::epDone:
    case CDriver::epInputRequest:
    case CDriver::epInputRequestCompleted:
    case CDriver::epInputFinalized:
    case CDriver::epOutputRequestCompleted:
    case CDriver::epOutputFinalized:
    case CDriver::epDriverProc:
      return true;
    default:
      return false;
  }
}

// Ends in a space because Initialize appends the driver's name when Bind fails: a narrow driver
// without Done gives "Done", this text and then the name.
const char* NotFound() { return " procedura nebyla nalezena v souboru "_cz; }
const char* NoInterface() { return "DLL ovladače nevyváží požadované rozhraní: "_cz; }

// The highest index of the texts a driver fills.
constexpr DWORD kDriverTextHigh = 255;

// The W comes after any digit, so Init3 becomes Init3W.
std::string Suffixed(const char* name, bool wide) { return wide ? std::string(name) + "W" : std::string(name); }

// high is the highest index of buf and not its size, so a buffer of 256 characters is passed as
// 255. A null buf means that the caller wants no text.
void SetText(DWORD high, char* buf, std::string_view text) {
  if (buf) rtbase::StrAssign(high, buf, DWORD(text.size()), text.data());
}

void AppendText(DWORD high, char* buf, std::string_view text) {
  if (buf) rtbase::StrAppend(high, buf, DWORD(text.size()), text.data());
}

// Narrow text in this binding is in code page 1250. The result is a separate string, which the
// caller must keep alive while a driver reads its c_str().
std::u16string Widen(DWORD high, const char* s) { return w32::Cp1250ToUtf16({s, rtbase::StrLength(high, s)}); }
std::string Narrow(DWORD high, const char16_t* s) { return w32::Utf16ToCp1250({s, rtbase::StrLengthW(high, s)}); }

// The driver objects given to drivers: 32-bit handles of live drivers. A
// callback holds its slot busy while it runs; releasing a handle waits for
// the callbacks under way, so none reaches a driver being destroyed.
class CDriverHandles {
 public:
  // Handles count upwards, and 0 is skipped because CDriver keeps it in handle_ for "not
  // registered": after 0xFFFFFFFF the increment gives 0 and the next number tried is 1. Numbers
  // still in the table are passed over. A released number comes back only when the counter has
  // gone all the way round, so until then a late callback finds no slot.
  DWORD Register(CDriver* driver) {
    std::lock_guard<std::mutex> lock(mutex_);
    do {
      if (++next_ == 0) next_ = 1;
    } while (slots_.count(next_) != 0);
    slots_[next_] = TSlot{driver, 0};
    return next_;
  }
  // Unknown handles are ignored. Must not be called from inside a callback on the same handle:
  // that callback is counted in Busy, so the wait would never end.
  void Release(DWORD handle) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = slots_.find(handle);
    if (it == slots_.end()) return;
    // Cleared before the wait, so that Call turns new callbacks away. Otherwise a steady stream of
    // them could keep Busy above zero.
    it->second.Driver = nullptr;
    // The wait gives up the mutex, and another thread may register a driver and rehash the map
    // meanwhile. The slot is therefore looked up by handle again, not through the iterator.
    idle_.wait(lock, [&] { return slots_.at(handle).Busy == 0; });
    slots_.erase(handle);
  }
  // Runs f outside the lock, so callbacks from several threads can overlap and f may itself come
  // back into this table. Busy is raised under the same lock that reads Driver, which leaves no
  // gap where Release could see zero and let the driver go. An unknown or released handle gets
  // kCallbackNotHandled and f is not run.
  template <class F>
  DWORD Call(DWORD handle, F&& f) {
    CDriver* driver = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = slots_.find(handle);
      if (it == slots_.end() || it->second.Driver == nullptr) return kCallbackNotHandled;
      driver = it->second.Driver;
      ++it->second.Busy;
    }
    const DWORD answer = f(*driver);
    std::lock_guard<std::mutex> lock(mutex_);
    // The slot still exists here, because Release erases it only when Busy is 0.
    --slots_.at(handle).Busy;
    // One condition variable serves the releases of all handles. Waking a single waiter could pick
    // a thread that waits for another handle, so all wake and check their own slot.
    idle_.notify_all();
    return answer;
  }

 private:
  struct TSlot {
    CDriver* Driver = nullptr;
    unsigned Busy = 0;
  };
  std::mutex mutex_;
  std::condition_variable idle_;
  std::unordered_map<DWORD, TSlot> slots_;
  DWORD next_ = 0;
};

// The local static is built on first use, and the language guarantees a single construction even
// when several threads arrive together.
CDriverHandles& Handles() {
  static CDriverHandles handles;
  return handles;
}

}  // namespace

// --- Component information ----------------------------------------------------

w32::FARPROC CDriverComponentDLLHelper::Proc(const char* name) const {
  // Without a module, every name counts as not exported.
  return Module ? w32::GetProcAddress(Module, name) : nullptr;
}

// The test for a name is passed in, so the rule itself needs no loaded module. In each group
// either spelling will do, and a library may mix them: GetDriverInfo with VersionW and Check
// passes. The first group with neither ends the check, and its third text names both spellings in
// the message.
bool CDriverComponentDLLHelper::HasComponentExports(DWORD errHigh, char* errBuf,
                                                    const std::function<bool(const char*)>& exported) {
  static constexpr const char* kGroups[][3] = {{"GetDriverInfo", "GetDriverInfoW", "GetDriverInfo, GetDriverInfoW"},
                                                {"Version", "VersionW", "Version, VersionW"},
                                                {"Check", "CheckW", "Check, CheckW"}};
  for (const auto& g : kGroups) {
    if (!exported(g[0]) && !exported(g[1])) {
      SetText(errHigh, errBuf, g[2]);
      AppendText(errHigh, errBuf, NotFound());
      return false;
    }
  }
  return true;
}

// State tells the queries below how far the library got: csLibrary while its exports are unproven,
// csReady once each group is covered. Module must be set before the check, because Proc resolves
// through it. After a failure State stays csLibrary, and Version, GetDriverDescription,
// AbleToRunInThisQK and IsUNICODE refuse.
bool CDriverComponentDLLHelper::Init(DWORD errHigh, char* errBuf, w32::HMODULE module) {
  State = csLibrary;
  Module = module;
  if (!HasComponentExports(errHigh, errBuf, [&](const char* name) { return Proc(name) != nullptr; })) return false;
  State = csReady;
  return true;
}

// csReady guarantees that one of the two exports exists, so f is not null when called. One
// function type serves both spellings, as the routine takes no text. On false, version is left as
// it was.
bool CDriverComponentDLLHelper::Version(DWORD& version) {
  if (State != csReady) return false;
  auto f = w32::ProcAs<TNarrow::TVersion>(Proc("VersionW"));
  if (f == nullptr) f = w32::ProcAs<TNarrow::TVersion>(Proc("Version"));
  version = f();
  return true;
}

// The wide export wins when both exist. The driver writes into a local buffer and is told the
// bound 255, whatever the caller's high is; the text is then carried over to buf in code page
// 1250.
bool CDriverComponentDLLHelper::GetDriverDescription(DWORD high, char* buf) {
  if (State != csReady) return false;
  if (auto w = w32::ProcAs<TWide::TGetDriverInfo>(Proc("GetDriverInfoW"))) {
    char16_t text[kDriverTextHigh + 1] = {};
    w(kDriverTextHigh, text);
    SetText(high, buf, Narrow(kDriverTextHigh, text));
  } else {
    char text[kDriverTextHigh + 1] = {};
    // The result of Proc needs no null test: csReady means that one of the pair exists, and the
    // wide one was just found to be absent.
    w32::ProcAs<TNarrow::TGetDriverInfo>(Proc("GetDriverInfo"))(kDriverTextHigh, text);
    SetText(high, buf, {text, rtbase::StrLength(kDriverTextHigh, text)});
  }
  return true;
}

// Asks the library whether it accepts the given QK version together with the interface version of
// this binding. A nonzero answer means yes and leaves errBuf untouched; otherwise the driver's own
// reason is copied there.
bool CDriverComponentDLLHelper::AbleToRunInThisQK(DWORD errHigh, char* errBuf, DWORD major, DWORD minor,
                                                  DWORD release) {
  if (State != csReady) {
    SetText(errHigh, errBuf, NoInterface());
    return false;
  }
  if (auto w = w32::ProcAs<TWide::TCheck>(Proc("CheckW"))) {
    char16_t text[kDriverTextHigh + 1] = {};
    if (w(kDriverTextHigh, text, major, minor, release, kDriverInterfaceMajor, kDriverInterfaceMinor)) return true;
    SetText(errHigh, errBuf, Narrow(kDriverTextHigh, text));
    return false;
  }
  char text[kDriverTextHigh + 1] = {};
  auto n = w32::ProcAs<TNarrow::TCheck>(Proc("Check"));
  if (n(kDriverTextHigh, text, major, minor, release, kDriverInterfaceMajor, kDriverInterfaceMinor)) return true;
  SetText(errHigh, errBuf, {text, rtbase::StrLength(kDriverTextHigh, text)});
  return false;
}

// A library counts as wide only when VersionW stands alone; one with both Version and VersionW is
// bound as narrow. The answer becomes wide_, which decides the suffix of the names in Bind and the
// character type of the calls that carry text.
bool CDriverComponentDLLHelper::IsUNICODE(bool& wide) {
  if (State != csReady) return false;
  wide = Proc("VersionW") != nullptr && Proc("Version") == nullptr;
  return true;
}

// Looks at the exports alone and not at State, so it can also answer for a library that failed
// Init. Either spelling counts here, while the CDriver method of the same name sees only the
// spelling chosen by wide_.
bool CDriverComponentDLLHelper::AbleToEnumerateChannels(bool needInit3) {
  if (Proc("EnumerateChannels") == nullptr && Proc("EnumerateChannelsW") == nullptr) return false;
  return !needInit3 || Proc("Init3") != nullptr || Proc("Init3W") != nullptr;
}

// --- Binding and life ------------------------------------------------------------

CDriver::~CDriver() { ReleaseHandle(); }

// The result and the text are dropped: if exports are lacking, ComponentInfo does not become
// csReady, and Initialize reports that through IsUNICODE.
void CDriver::Init(w32::HMODULE module) {
  Module = module;
  char ignored[kDriverTextHigh + 1] = "";
  ComponentInfo.Init(kDriverTextHigh, ignored, module);
}

// Repeated calls give the same handle, so a driver has at most one slot in the table.
DWORD CDriver::RegisterHandle() {
  if (handle_ == 0) handle_ = Handles().Register(this);
  return handle_;
}

// May block until callbacks under way have returned. handle_ is 0 afterwards, so a second call,
// such as the destructor's after Done, does nothing.
void CDriver::ReleaseHandle() {
  if (handle_ == 0) return;
  Handles().Release(handle_);
  handle_ = 0;
}

bool CDriver::Version(DWORD& version) {
  if (!ComponentInfo.Version(version)) return false;
  DriverVersion = version;
  return true;
}

bool CDriver::GetDriverInfo(DWORD high, char* buf) { return ComponentInfo.GetDriverDescription(high, buf); }

// Looks the exports up in the spelling given by wide_, which must be settled before. It stops at
// the first required export not found, and the slots after that one keep what they held, which is
// why Initialize clears the table on failure. Optional exports that are not found leave null.
bool CDriver::Bind(DWORD errHigh, char* errBuf) {
  for (unsigned e = 0; e < epCount; ++e) {
    entries_[e] = Module ? w32::GetProcAddress(Module, Suffixed(kEntryNames[e], wide_).c_str()) : nullptr;
    if (entries_[e] == nullptr && IsRequired(e)) {
      SetText(errHigh, errBuf, Suffixed(kEntryNames[e], wide_));
      AppendText(errHigh, errBuf, NotFound());
      return false;
    }
    // Tested at epInit3, the later of the two in the table, when both slots have been looked up.
    // Testing at epInit would reject a driver that exports only Init3.
    if (e == epInit3 && entries_[epInit] == nullptr && entries_[epInit3] == nullptr) {
      SetText(errHigh, errBuf, wide_ ? "InitW, Init3W" : "Init, Init3");
      AppendText(errHigh, errBuf, NotFound());
      return false;
    }
  }
  if (!entries_[epGetInput] && !entries_[epGetInput2] && !entries_[epGetInput3]) {
    SetText(errHigh, errBuf, wide_ ? "GetInputW, GetInput2W, GetInput3W" : "GetInput, GetInput2, GetInput3");
    AppendText(errHigh, errBuf, NotFound());
    return false;
  }
  if (!entries_[epOutputRequest] && !entries_[epOutputRequest2] && !entries_[epOutputRequest3]) {
    SetText(errHigh, errBuf,
            wide_ ? "OutputRequestW, OutputRequest2W, OutputRequest3W" : "OutputRequest, OutputRequest2, OutputRequest3");
    AppendText(errHigh, errBuf, NotFound());
    return false;
  }
  return true;
}

// The order matters: ComponentInfo settles wide_, Bind uses it for the names, and only then can
// MakeDriver be called. A driver with Init3 is initialized here; one with Init alone has to wait
// for ReadParameters, because Init takes the parameter file. CDriver::Init must come first, or
// IsUNICODE fails and NoInterface is reported.
bool CDriver::Initialize(DWORD errHigh, char* errBuf, DWORD mode, DWORD nameHigh, const char* name) {
  Mode = mode;
  rtbase::StrAssign(sizeof Name - 1, Name, rtbase::StrLength(nameHigh, name), name);
  const std::string_view driverName(Name, rtbase::StrLength(sizeof Name - 1, Name));
  bool ok = ComponentInfo.IsUNICODE(wide_);
  if (!ok) SetText(errHigh, errBuf, NoInterface());
  if (ok) ok = Bind(errHigh, errBuf);
  if (!ok) {
    // Empties the table, so that the null tests in the forwarding methods keep a half-bound driver
    // from being called.
    std::memset(entries_, 0, sizeof entries_);
    AppendText(errHigh, errBuf, driverName);
    return false;
  }
  Instance = Entry<TMakeDriver>(epMakeDriver)();
  if (Instance == 0) {
    SetText(errHigh, errBuf, driverName);
    AppendText(errHigh, errBuf, " : Nelze vytvořit ovladač."_cz);
    return false;
  }
  // The driver receives its handle in Init3 and may call back from there, so the handle must be
  // live before that call.
  RegisterHandle();
  if (entries_[epInit3]) {
    if (wide_) {
      const std::u16string w = Widen(sizeof Name - 1, Name);
      Entry<TWide::TInit3>(epInit3)(Instance, Mode, sizeof Name - 1, w.c_str(), handle_, &QKDriverCallbackW);
    } else {
      char copy[sizeof Name] = "";
      std::memcpy(copy, Name, sizeof Name);
      Entry<TNarrow::TInit3>(epInit3)(Instance, Mode, sizeof Name - 1, copy, handle_, &QKDriverCallback);
    }
  }
  // Only the buffer of the driver's own character type is allocated; Done frees both.
  if (wide_)
    wideScratch_.assign(kScratchChars, u'\0');
  else
    narrowScratch_.assign(kScratchChars, '\0');
  return true;
}

// Follows two protocols. With Init3 the driver is already initialized and its ReadParameters is
// optional: without that export there is nothing to do and the answer is true. Without Init3 this
// call runs the driver's Init, so it must come before the driver is used; line and column then
// stay 0 and detail stays empty, as Init has no arguments for them.
bool CDriver::ReadParameters(DWORD fileHigh, const char* file, DWORD errHigh, char* errBuf, DWORD& line,
                             DWORD& column, DWORD detailHigh, char* detail) {
  rtbase::StrAssign(sizeof ParameterFile - 1, ParameterFile, rtbase::StrLength(fileHigh, file), file);
  line = 0;
  column = 0;
  if (detail) detail[0] = '\0';
  if (entries_[epInit3]) {
    if (!entries_[epReadParameters]) return true;
    if (wide_) {
      const std::u16string f = Widen(sizeof ParameterFile - 1, ParameterFile);
      char16_t err[kDriverTextHigh + 1] = {}, det[kDriverTextHigh + 1] = {};
      if (Entry<TWide::TReadParameters>(epReadParameters)(Instance, sizeof ParameterFile - 1, f.c_str(),
                                                           kDriverTextHigh, err, &line, &column, kDriverTextHigh, det))
        return true;
      SetText(errHigh, errBuf, Narrow(kDriverTextHigh, err));
      SetText(detailHigh, detail, Narrow(kDriverTextHigh, det));
      return false;
    }
    char err[kDriverTextHigh + 1] = "", det[kDriverTextHigh + 1] = "";
    if (Entry<TNarrow::TReadParameters>(epReadParameters)(Instance, sizeof ParameterFile - 1, ParameterFile,
                                                           kDriverTextHigh, err, &line, &column, kDriverTextHigh, det))
      return true;
    SetText(errHigh, errBuf, {err, rtbase::StrLength(kDriverTextHigh, err)});
    SetText(detailHigh, detail, {det, rtbase::StrLength(kDriverTextHigh, det)});
    return false;
  }
  if (!entries_[epInit]) return false;
  const BOOL firstUse = Mode == dmApplication;
  if (wide_) {
    const std::u16string f = Widen(sizeof ParameterFile - 1, ParameterFile);
    char16_t err[kDriverTextHigh + 1] = {};
    const std::u16string n = Widen(sizeof Name - 1, Name);
    // The buffer works both ways: it carries the driver's name in and the error text out. If Init
    // fails without writing to it, the caller gets the name as the error text.
    rtbase::StrAssignW(kDriverTextHigh, err, DWORD(n.size()), n.c_str());
    if (Entry<TWide::TInit>(epInit)(Instance, sizeof ParameterFile - 1, f.c_str(), kDriverTextHigh, err, 0, firstUse,
                                    handle_, &QKDriverCallbackW))
      return true;
    SetText(errHigh, errBuf, Narrow(kDriverTextHigh, err));
    return false;
  }
  char err[kDriverTextHigh + 1] = "";
  rtbase::StrAssign(kDriverTextHigh, err, rtbase::StrLength(sizeof Name - 1, Name), Name);
  if (Entry<TNarrow::TInit>(epInit)(Instance, sizeof ParameterFile - 1, ParameterFile, kDriverTextHigh, err, 0,
                                    firstUse, handle_, &QKDriverCallback))
    return true;
  SetText(errHigh, errBuf, {err, rtbase::StrLength(kDriverTextHigh, err)});
  return false;
}

// False covers both a driver without this export and a driver that answers zero. buffer is written
// only on true.
bool CDriver::QueryErrorCode(DWORD code, DWORD high, char* buffer) {
  if (!entries_[epQueryErrorCode]) return false;
  if (wide_) {
    char16_t text[kDriverTextHigh + 1] = {};
    if (!Entry<TWide::TQueryErrorCode>(epQueryErrorCode)(Instance, code, kDriverTextHigh, text)) return false;
    SetText(high, buffer, Narrow(kDriverTextHigh, text));
    return true;
  }
  char text[kDriverTextHigh + 1] = "";
  if (!Entry<TNarrow::TQueryErrorCode>(epQueryErrorCode)(Instance, code, kDriverTextHigh, text)) return false;
  SetText(high, buffer, {text, rtbase::StrLength(kDriverTextHigh, text)});
  return true;
}

// Answers from the bound slots, so it has a meaning only after Initialize.
bool CDriver::AbleToEnumerateChannels(bool needInit3) {
  if (!entries_[epEnumerateChannels]) return false;
  return !needInit3 || entries_[epInit3] != nullptr;
}

// direction is set only on success, through dir. The other arguments go to the driver by address
// and may change even when it answers zero.
bool CDriver::EnumerateChannels(DWORD& position, DWORD& type, DWORD& direction, DWORD& first, DWORD& count,
                                DWORD& flag) {
  if (!entries_[epEnumerateChannels]) return false;
  DWORD dir = 0;
  if (!Entry<TEnumerateChannels>(epEnumerateChannels)(Instance, &position, &type, &dir, &first, &count, &flag))
    return false;
  direction = dir;
  return true;
}

// The driver writes into local buffers of 256 and 64 characters and is told their highest indexes,
// 255 and 63. The caller's buffers are written only on success.
bool CDriver::GetChannelDescription(DWORD channel, DWORD high, char* buf, DWORD nameHigh, char* name) {
  if (!entries_[epGetChannelDescription]) return false;
  constexpr DWORD kNameHigh = 63;
  if (wide_) {
    char16_t text[kDriverTextHigh + 1] = {}, n[kNameHigh + 1] = {};
    if (!Entry<TWide::TGetChannelDescription>(epGetChannelDescription)(Instance, channel, kDriverTextHigh, text,
                                                                        kNameHigh, n))
      return false;
    SetText(high, buf, Narrow(kDriverTextHigh, text));
    SetText(nameHigh, name, Narrow(kNameHigh, n));
    return true;
  }
  char text[kDriverTextHigh + 1] = "", n[kNameHigh + 1] = "";
  if (!Entry<TNarrow::TGetChannelDescription>(epGetChannelDescription)(Instance, channel, kDriverTextHigh, text,
                                                                        kNameHigh, n))
    return false;
  SetText(high, buf, {text, rtbase::StrLength(kDriverTextHigh, text)});
  SetText(nameHigh, name, {n, rtbase::StrLength(kNameHigh, n)});
  return true;
}

void CDriver::Run() {
  if (entries_[epRun]) Entry<TInstanceProc>(epRun)(Instance);
}

void CDriver::Stop() {
  if (entries_[epStop]) Entry<TInstanceProc>(epStop)(Instance);
}

// DisposeDriver comes after the driver's Done, which still needs the instance. Instance then
// becomes 0, so a second call reaches no driver routine. The library stays loaded as far as this
// method is concerned.
void CDriver::Done() {
  // Callbacks from the driver's threads reach nothing from here on.
  ReleaseHandle();
  if (Module && Instance != 0 && entries_[epDone]) Entry<TInstanceProc>(epDone)(Instance);
  if (Instance != 0 && entries_[epDisposeDriver]) Entry<TInstanceProc>(epDisposeDriver)(Instance);
  Instance = 0;
  // Swapping with an empty vector gives the memory back, while clear() would keep the capacity.
  std::vector<char>().swap(narrowScratch_);
  std::vector<char16_t>().swap(wideScratch_);
}

// --- The request cycle without values -----------------------------------------------

void CDriver::InputRequestStart() {
  if (entries_[epInputRequestStart]) Entry<TInstanceProc>(epInputRequestStart)(Instance);
}

void CDriver::InputRequest(DWORD channel) {
  if (entries_[epInputRequest]) Entry<TChannelProc>(epInputRequest)(Instance, channel);
}

void CDriver::InputRequestCompleted() {
  if (entries_[epInputRequestCompleted]) Entry<TInstanceProc>(epInputRequestCompleted)(Instance);
}

// When the routine exists, status is the driver's to fill. Without it, status gets an error code,
// so false alone does not tell an absent routine from the driver's own zero answer.
bool CDriver::InputFinalized(DWORD channel, DWORD& status) {
  if (!entries_[epInputFinalized]) {
    status = qk_err::ecDriverBadInputFinalizedRoutine;
    return false;
  }
  return Entry<TFinalized>(epInputFinalized)(Instance, channel, &status) != 0;
}

bool CDriver::InputOOBDataQuery(DWORD& position, DWORD& channel) {
  if (!entries_[epInputOOBDataQuery]) return false;
  return Entry<TOOBDataQuery>(epInputOOBDataQuery)(Instance, &position, &channel) != 0;
}

void CDriver::OutputRequestStart() {
  if (entries_[epOutputRequestStart]) Entry<TInstanceProc>(epOutputRequestStart)(Instance);
}

void CDriver::OutputRequestCompleted() {
  if (entries_[epOutputRequestCompleted]) Entry<TInstanceProc>(epOutputRequestCompleted)(Instance);
}

bool CDriver::OutputFinalized(DWORD channel, DWORD& status) {
  if (!entries_[epOutputFinalized]) {
    status = qk_err::ecDriverBadOutputFinalizedRoutine;
    return false;
  }
  return Entry<TFinalized>(epOutputFinalized)(Instance, channel, &status) != 0;
}

// bufferType reaches the driver as one byte, so only its low 8 bits count: 0x101 arrives as 1.
// error is set before the call and is not reset when the driver accepts, so read it only when
// false is returned.
bool CDriver::BufferInfo(DWORD& error, DWORD channel, DWORD bufferType, DWORD length) {
  if (!entries_[epBufferInfo]) {
    error = qk_err::ecDriverMissingBufferInfo;
    return false;
  }
  error = qk_err::ecDriverBufferInfoFailure;
  return Entry<TBufferInfo>(epBufferInfo)(Instance, channel, qk::BYTE(bufferType), length) != 0;
}

// The driver's routine gives no answer, so true says only that it was called.
bool CDriver::SetBufferAddr(DWORD& error, DWORD channel, void* address) {
  if (!entries_[epSetBufferAddr]) {
    error = qk_err::ecDriverMissingSetBufferAddr;
    return false;
  }
  Entry<TSetBufferAddr>(epSetBufferAddr)(Instance, channel, address);
  return true;
}

void CDriver::DriverProc(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e) {
  if (entries_[epDriverProc]) Entry<TDriverProc>(epDriverProc)(Instance, a, b, c, d, e);
}

DWORD CDriver::DriverCallBackA(DWORD, void*) { return kCallbackNotHandled; }
DWORD CDriver::DriverCallBackW(DWORD, void*) { return kCallbackNotHandled; }

// Gives code such as QKDriver2Callback access to the driver behind a handle, under the same busy
// count as the callbacks below.
DWORD CallDriverObject(DWORD driverObject, const std::function<DWORD(CDriver&)>& call) {
  return Handles().Call(driverObject, call);
}

// The address handed to narrow drivers in Init and Init3. A call that arrives after ReleaseHandle
// finds no slot and gets kCallbackNotHandled, without touching the driver object.
extern "C" __attribute__((visibility("default"))) DWORD QKDriverCallback(DWORD driverObject, DWORD code,
                                                                        void* pointer) {
  return Handles().Call(driverObject, [&](CDriver& d) { return d.DriverCallBackA(code, pointer); });
}

extern "C" __attribute__((visibility("default"))) DWORD QKDriverCallbackW(DWORD driverObject, DWORD code,
                                                                         void* pointer) {
  return Handles().Call(driverObject, [&](CDriver& d) { return d.DriverCallBackW(code, pointer); });
}

}  // namespace qk_drv
