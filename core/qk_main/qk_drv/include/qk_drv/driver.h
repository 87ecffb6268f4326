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

// The bound driver library.
class CDriver {
 public:
  virtual ~CDriver() = default;
  // Checks the buffer that a buffer channel is about to hand over.
  virtual bool BufferInfo(DWORD& error, DWORD channel, DWORD bufferType, DWORD length) = 0;
  // Takes the buffer's address.
  virtual bool SetBufferAddr(DWORD& error, DWORD channel, void* address) = 0;
  // Releases the driver.
  virtual void Done() {}
};

}  // namespace qk_drv
