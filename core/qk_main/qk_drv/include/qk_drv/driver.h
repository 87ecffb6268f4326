// The driver binding: the channel map of a driver entry (which channels a
// driver offers, with their value type and direction), the component
// information of a driver library, and the bound driver object that binds
// the library's exports by name and forwards the request cycle and the
// values to them (the exports themselves: driver_abi.h).
//
// The map reads channel map files and a driver's enumeration into ranges
// and answers the channel elements' questions (Check, Get) from them. A
// map that was never loaded is empty, and an empty map refuses every
// channel.
//
// Ownership: a driver entry owns its map and its driver. Threads: the GUI
// thread reads maps and binds drivers; see CDriver for the request cycle
// and the callbacks. Errors: operations that
// can fail answer false with one Czech message (highest index, characters)
// or a driver error code.
#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "qk/types.h"
#include "qk_err/codes.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "w32/module.h"

namespace qk_drv {

using qk::DWORD;

// Directions of a channel in a map.
inline constexpr DWORD cdInput = 1;
inline constexpr DWORD cdOutput = 2;
inline constexpr DWORD cdBidirectional = 3;
inline constexpr DWORD cdEither = 4;

// The value type of buffer channels, which the map does not check.
inline constexpr DWORD kBufferChannelType = 12;

// The DriverProc code that gives a driver the login level (first argument;
// 0xFFFFFFFF: nobody logged in). Its second argument would be the user's
// name, which a 32-bit argument cannot carry and which drivers do not read:
// it goes as 0.
inline constexpr DWORD kDriverProcLoginLevel = 6;

class CDriver;

class CChannelMap {
 public:
  // A range of channels with one type and direction.
  struct TChannelRange {
    DWORD First = 0;
    DWORD Count = 1;
    DWORD Type = 0;
    DWORD Direction = 0;
  };

  CChannelMap() = default;
  virtual ~CChannelMap() = default;
  CChannelMap(const CChannelMap&) = delete;
  CChannelMap& operator=(const CChannelMap&) = delete;

  // Empties the map.
  virtual void Done() { ranges_.clear(); }
  // Parses a channel map text ("begin", lines of "first [- last] type
  // direction", "end") and adds its ranges; false with the reader's
  // message. Ranges read before an error stay.
  bool LoadFromDString(DWORD high, char* msg, std::string_view text);
  // Reads a channel map file (CP1250, or UTF-16 with or without its
  // byte-order mark) and parses it.
  virtual bool LoadFromFile(DWORD high, char* msg, DWORD nameHigh, const char* name);
  // Adds the ranges a driver enumerates; false when it cannot enumerate or
  // repeats a channel.
  bool LoadFromDriver(DWORD high, char* msg, CDriver& driver);
  // True for buffers (type 12); otherwise every channel from first to
  // first + count - 1 exists, has the direction or the direction either,
  // and exactly the type.
  virtual bool Check(DWORD high, char* msg, DWORD first, DWORD count, DWORD type, DWORD direction);
  // The channel's type and direction (either is reported as bidirectional).
  virtual bool Get(DWORD high, char* msg, DWORD channel, DWORD& type, DWORD& direction);

  // Enters one channel.
  void Add(DWORD channel, DWORD type, DWORD direction) { AddRange({channel, 1, type, direction}); }
  bool Empty() const { return ranges_.empty(); }

 private:
  // The range holding the channel, or null.
  const TChannelRange* Find(DWORD channel) const;
  // Inserts the channels of the range that no range holds yet: a range
  // that reaches into earlier ones keeps those channels where they were,
  // so every lookup of a channel has one answer.
  void AddRange(const TChannelRange& range);

  // Disjoint ranges by their first channel.
  std::map<DWORD, TChannelRange> ranges_;
};

// The component information of a driver library: its description, version
// and whether it runs with this core. No lock; the GUI thread.
class CDriverComponentDLLHelper {
 public:
  // State: no library, library given, component exports found.
  static constexpr DWORD csNoLibrary = 0;
  static constexpr DWORD csLibrary = 1;
  static constexpr DWORD csReady = 2;

  DWORD State = csNoLibrary;
  w32::HMODULE Module = nullptr;

  // Needs GetDriverInfo[W], Version[W] and Check[W]; false names the first
  // group missing.
  bool Init(DWORD errHigh, char* errBuf, w32::HMODULE module);
  // The same check over any list of names: exported(name) says whether the
  // library exports it (a library read from its file, not loaded).
  static bool HasComponentExports(DWORD errHigh, char* errBuf, const std::function<bool(const char*)>& exported);
  bool Version(DWORD& version);
  bool GetDriverDescription(DWORD high, char* buf);
  bool AbleToRunInThisQK(DWORD errHigh, char* errBuf, DWORD major, DWORD minor, DWORD release);
  // Wide: VersionW is exported and Version is not.
  bool IsUNICODE(bool& wide);
  bool AbleToEnumerateChannels(bool needInit3);

 private:
  w32::FARPROC Proc(const char* name) const;
};

// The bound driver library. Each operation calls the driver's export (the
// wide one for a wide driver) with the driver's instance first; an
// operation whose export is missing does nothing, or answers false with
// the status of the missing routine. Test doubles override the operations.
//
// Ownership: the driver entry owns its driver; the library itself is
// loaded and released by the driver's owner (Init takes the module, Done
// leaves it loaded). Threads: the GUI thread binds, initialises and ends
// the driver; the communicator's thread runs the request cycle; no lock of
// its own.
class CDriver {
 public:
  // Initialisation modes.
  static constexpr DWORD dmApplication = 0;
  static constexpr DWORD dmEnumerate = 2;
  // Room of the scratch strings for text out of the driver, in characters.
  static constexpr DWORD kScratchChars = 1024;
  // The most room a driver may ask for one text (characters).
  static constexpr DWORD kMaxScratchChars = 1u << 20;
  // Text handed over by address: at most this many characters.
  static constexpr DWORD kShortTextHigh = 255;

  w32::HMODULE Module = nullptr;
  qk::INT ManagerIndex = -1;
  DWORD DriverVersion = 0x30000;
  void* TreeElement = nullptr;
  char Description[256] = "";
  char Name[64] = "";
  DWORD Mode = dmApplication;
  CDriverComponentDLLHelper ComponentInfo;
  char ParameterFile[260] = "";
  DWORD Instance = 0;

  CDriver() = default;
  virtual ~CDriver();
  CDriver(const CDriver&) = delete;
  CDriver& operator=(const CDriver&) = delete;

  // Takes the library.
  void Init(w32::HMODULE module);
  // The 32-bit handle that the driver gets as its driver object (callbacks
  // through it reach this object until Done).
  DWORD DriverObject() const { return handle_; }
  bool IsWide() const { return wide_; }

  virtual bool Version(DWORD& version);
  virtual bool GetDriverInfo(DWORD high, char* buf);
  // Binds the exports and creates the driver's instance; false with the
  // message followed by the driver's name.
  virtual bool Initialize(DWORD errHigh, char* errBuf, DWORD mode, DWORD nameHigh, const char* name);
  virtual bool ReadParameters(DWORD fileHigh, const char* file, DWORD errHigh, char* errBuf, DWORD& line,
                              DWORD& column, DWORD detailHigh, char* detail);
  // The driver's text for an error code (at most 255 characters); false
  // when it has none.
  virtual bool QueryErrorCode(DWORD code, DWORD high, char* buffer);
  virtual bool AbleToEnumerateChannels(bool needInit3);
  // One range a call while true; position starts at 0 and is the driver's.
  virtual bool EnumerateChannels(DWORD& position, DWORD& type, DWORD& direction, DWORD& first, DWORD& count,
                                 DWORD& flag);
  virtual bool GetChannelDescription(DWORD channel, DWORD high, char* buf, DWORD nameHigh, char* name);
  virtual void Run();
  virtual void Stop();
  // Ends the driver's instance (its Done, then DisposeDriver) and stops
  // its callbacks; the library stays loaded.
  virtual void Done();
  virtual void InputRequestStart();
  virtual void InputRequest(DWORD channel);
  virtual void InputRequestCompleted();
  // True when the driver has finished with the channel; status: how.
  virtual bool InputFinalized(DWORD channel, DWORD& status);
  // One channel with out-of-band input a call while true; position starts
  // at 0 and is the driver's.
  virtual bool InputOOBDataQuery(DWORD& position, DWORD& channel);
  // The channel's value, its status word (aux) and its time stamp; aux and
  // stamp come in with the defaults of the time step. A failed string or
  // buffer transfer leaves the value empty.
  virtual bool GetInput(DWORD& status, DWORD channel, qk_def::TValue& value, DWORD& aux, qk_def::TUTCStamp& stamp);
  virtual void OutputRequestStart();
  virtual bool OutputRequest(DWORD& status, DWORD channel, const qk_def::TValue& value, DWORD aux,
                             const qk_def::TUTCStamp& stamp);
  virtual void OutputRequestCompleted();
  virtual bool OutputFinalized(DWORD channel, DWORD& status);
  // Checks the buffer that a buffer channel is about to hand over.
  virtual bool BufferInfo(DWORD& error, DWORD channel, DWORD bufferType, DWORD length);
  // Takes the buffer's address.
  virtual bool SetBufferAddr(DWORD& error, DWORD channel, void* address);
  // Code kDriverProcLoginLevel gives the login level as the first argument.
  virtual void DriverProc(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e);
  // One value in, one value out; the output's type on entry says what is
  // expected.
  virtual bool QueryProc(DWORD& status, const qk_def::TValue& input, qk_def::TValue& output);
  // Calls of the driver through the callback; the base handles none.
  virtual DWORD DriverCallBackA(DWORD code, void* pointer);
  virtual DWORD DriverCallBackW(DWORD code, void* pointer);

  // The entry points, in binding order.
  enum TEntry : unsigned {
    epMakeDriver, epDisposeDriver, epInit, epInit3, epReadParameters, epQueryErrorCode, epEnumerateChannels,
    epGetChannelDescription, epRun, epStop, epDone, epBufferInfo, epSetBufferAddr, epInputRequestStart,
    epInputRequest, epInputRequestCompleted, epInputFinalized, epInputOOBDataQuery, epGetInput,
    epOutputRequest, epOutputRequestStart, epOutputRequestCompleted, epOutputFinalized, epDriverProc,
    epQueryProc, epGetInput2, epOutputRequest2, epGetInput3, epOutputRequest3, epQueryProc3, epCount
  };

 protected:
  // Gives the object its driver-object handle (once); the handle.
  DWORD RegisterHandle();
  // Releases the driver object's handle, waiting for callbacks under way.
  void ReleaseHandle();

 private:
  template <class F>
  F Entry(TEntry e) const {
    return w32::ProcAs<F>(entries_[e]);
  }
  bool Bind(DWORD errHigh, char* errBuf);
  // Text out of the driver into the scratch string: the value's text.
  void TakeScratchText(qk_def::TValue& value, DWORD length);
  // The form-3 string exchange with one regrowth; false with status set.
  template <class Call>
  bool ExchangeLong(DWORD& status, Call&& call);
  bool GetInputText(DWORD& status, DWORD channel, qk_def::TValue& value, DWORD& aux, qk_def::TUTCStamp& stamp);
  bool QueryProcText(DWORD& status, const qk_def::TValue& input, qk_def::TValue& output);

  w32::FARPROC entries_[epCount] = {};
  bool wide_ = false;
  DWORD handle_ = 0;
  // The length of the text of the last long-text exchange.
  DWORD lastLength_ = 0;
  // Text out of the driver, with room for kScratchChars characters at
  // least (one of the two, by the driver's kind).
  std::vector<char> narrowScratch_;
  std::vector<char16_t> wideScratch_;
};

// Runs call with the live driver object of a driver-object handle, which
// stays alive until call returns (its Done waits); kCallbackNotHandled for
// an unknown or released handle.
DWORD CallDriverObject(DWORD driverObject, const std::function<DWORD(CDriver&)>& call);

// The callbacks of driver libraries (plain exported functions).
extern "C" DWORD QKDriverCallback(DWORD driverObject, DWORD code, void* pointer);
extern "C" DWORD QKDriverCallbackW(DWORD driverObject, DWORD code, void* pointer);

}  // namespace qk_drv
