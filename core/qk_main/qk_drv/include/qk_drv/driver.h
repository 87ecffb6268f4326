// What the data elements use of the driver binding: the channel map of a
// driver entry (which channels a driver offers, with their value type and
// direction) and the bound driver object (the buffer hand-over of buffer
// channels, and its release).
//
// The map's questions (Check, Get) are answered here from its entries; the
// reading of a channel map file belongs to the kernel's driver binding,
// which overrides LoadFromFile. A map that was never loaded is empty, and an
// empty map refuses every channel.
//
// Ownership: a driver entry owns its map and its driver. Threads: the GUI
// thread (compiler and start of the application). Errors: operations that
// can fail answer false with one Czech message (highest index, characters)
// or a driver error code.
#pragma once

#include <map>

#include "qk/types.h"
#include "qk_err/codes.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"

namespace qk_drv {

using qk::DWORD;

// Directions of a channel in a map.
inline constexpr DWORD cdInput = 1;
inline constexpr DWORD cdOutput = 2;
inline constexpr DWORD cdBidirectional = 3;
inline constexpr DWORD cdEither = 4;

// The value type of buffer channels, which the map does not check.
inline constexpr DWORD kBufferChannelType = 12;

class CChannelMap {
 public:
  struct TEntry {
    DWORD Type = 0;
    DWORD Direction = 0;
  };

  CChannelMap() = default;
  virtual ~CChannelMap() = default;
  CChannelMap(const CChannelMap&) = delete;
  CChannelMap& operator=(const CChannelMap&) = delete;

  // Empties the map.
  virtual void Done() { entries_.clear(); }
  // Parses a channel map file into the map; false with the reader's message.
  // The binding's reader overrides it; this map has no file reader and
  // refuses with "Nesprávné číslo kanálu", leaving the map empty.
  virtual bool LoadFromFile(DWORD high, char* msg, DWORD nameHigh, const char* name);
  // True for buffers (type 12); otherwise every channel from first to
  // first + count - 1 exists, has the direction or the direction either,
  // and exactly the type.
  virtual bool Check(DWORD high, char* msg, DWORD first, DWORD count, DWORD type, DWORD direction);
  // The channel's type and direction (either is reported as bidirectional).
  virtual bool Get(DWORD high, char* msg, DWORD channel, DWORD& type, DWORD& direction);

  // Enters one channel (the file reader's step).
  void Add(DWORD channel, DWORD type, DWORD direction) { entries_[channel] = {type, direction}; }
  bool Empty() const { return entries_.empty(); }

 private:
  std::map<DWORD, TEntry> entries_;
};

// The bound driver library. The request cycle's operations answer as a
// driver that exports none of their entry points: nothing is done, and the
// finalisations, the input and the output fail with the status of the
// missing routine. The binding overrides what the library exports.
class CDriver {
 public:
  virtual ~CDriver() = default;
  // The driver's text for an error code (at most 255 characters); false
  // when it has none.
  virtual bool QueryErrorCode(DWORD code, DWORD high, char* buffer) {
    (void)code, (void)high, (void)buffer;
    return false;
  }
  virtual void InputRequestStart() {}
  virtual void InputRequest(DWORD channel) { (void)channel; }
  virtual void InputRequestCompleted() {}
  // True when the driver has finished with the channel; status: how.
  virtual bool InputFinalized(DWORD channel, DWORD& status) {
    (void)channel;
    status = qk_err::ecDriverBadInputFinalizedRoutine;
    return false;
  }
  // One channel with out-of-band input a call while true; position starts
  // at 0 and is the driver's.
  virtual bool InputOOBDataQuery(DWORD& position, DWORD& channel) {
    (void)position, (void)channel;
    return false;
  }
  // The channel's value, its status word (aux) and its time stamp; aux and
  // stamp come in with the defaults of the time step.
  virtual bool GetInput(DWORD& status, DWORD channel, qk_def::TValue& value, DWORD& aux,
                        qk_def::TUTCStamp& stamp) {
    (void)channel, (void)value, (void)aux, (void)stamp;
    status = qk_err::ecDriverBadInputRoutine;
    return false;
  }
  virtual void OutputRequestStart() {}
  virtual bool OutputRequest(DWORD& status, DWORD channel, const qk_def::TValue& value, DWORD aux,
                             const qk_def::TUTCStamp& stamp) {
    (void)channel, (void)value, (void)aux, (void)stamp;
    status = qk_err::ecDriverBadOutputRoutine;
    return false;
  }
  virtual void OutputRequestCompleted() {}
  virtual bool OutputFinalized(DWORD channel, DWORD& status) {
    (void)channel;
    status = qk_err::ecDriverBadOutputFinalizedRoutine;
    return false;
  }
  // Checks the buffer that a buffer channel is about to hand over.
  virtual bool BufferInfo(DWORD& error, DWORD channel, DWORD bufferType, DWORD length) = 0;
  // Takes the buffer's address.
  virtual bool SetBufferAddr(DWORD& error, DWORD channel, void* address) = 0;
  // Releases the driver.
  virtual void Done() {}
};

}  // namespace qk_drv
