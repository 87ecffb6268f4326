// The DDE client driver's channel record: one a channel and one a block of
// channels (the block record), in one table sorted by number that the
// driver owns. The monitor library reads and sets some of these fields
// through pointers, so this is the one declaration both libraries use.
//
// Ownership: the driver's channel model owns the table, each record's item
// text and the dynamic strings of its string values; the records live from
// a successful reading of the parameter file until the driver's Done.
//
// Threads: the kernel's thread sets the request bytes and takes the done
// bytes; the DDE client thread runs the traffic and clears them. Every byte
// that both threads change, and the status word, is atomic. The values are
// read and written under the driver's lock (CDDEDriver::Lock), on both
// threads; the monitor takes that lock through its callback (monitor.h).
// The counters and times are the client thread's; other threads read them
// for display only.
#pragma once

#include <atomic>
#include <cstdint>

#include "qk/types.h"

namespace ddeclient {

using qk::BYTE;
using qk::DWORD;

// --- Definition flags: what the parameter file declared ---------------------------
inline constexpr DWORD dfInput = 1u << 0;
inline constexpr DWORD dfOutput = 1u << 1;
inline constexpr DWORD dfAdvise = 1u << 8;         // advise, advisedata, advisedatanoread
inline constexpr DWORD dfAdviseData = 1u << 9;     // the link carries data
inline constexpr DWORD dfItemKeyword = 1u << 10;   // an output string that needs no item
inline constexpr DWORD dfNoRead = 1u << 11;        // advisedatanoread: values only by the link
inline constexpr DWORD dfBlock = 1u << 24;         // a block record
inline constexpr DWORD dfInBlockSection = 1u << 25;

// --- Status flags: the run-time state ------------------------------------------
inline constexpr DWORD stReadFailed = 1u << 0;
inline constexpr DWORD stWriteFailed = 1u << 1;
inline constexpr DWORD stReadTimedOut = 1u << 2;
inline constexpr DWORD stWriteTimedOut = 1u << 4;
inline constexpr DWORD stAdviseEstablished = 1u << 5;
inline constexpr DWORD stAdviseFailed = 1u << 6;
inline constexpr DWORD stChanged = 1u << 7;        // changed by the server
inline constexpr DWORD stEntered = 1u << 8;        // entered in the item tree (while it is built)
inline constexpr DWORD stMayReadSingly = 1u << 9;
inline constexpr DWORD stMayWriteSingly = 1u << 10;
inline constexpr DWORD stReadInProgress = 1u << 24;
inline constexpr DWORD stWriteInProgress = 1u << 25;
inline constexpr DWORD stAdviseInProgress = 1u << 26;
// Cleared on every channel when a connect completes.
inline constexpr DWORD stClearedOnConnect =
    stAdviseEstablished | stAdviseFailed | stChanged | stReadInProgress | stWriteInProgress | stAdviseInProgress |
    (1u << 27);

// Value type codes a channel can have.
inline constexpr DWORD vtNone = 0;  // a block record
inline constexpr DWORD vtBoolean = 2;
inline constexpr DWORD vtCard8 = 3;
inline constexpr DWORD vtCard16 = 4;
inline constexpr DWORD vtCard32 = 5;
inline constexpr DWORD vtInt8 = 6;
inline constexpr DWORD vtInt16 = 7;
inline constexpr DWORD vtInt32 = 8;
inline constexpr DWORD vtReal32 = 9;
inline constexpr DWORD vtReal64 = 10;
inline constexpr DWORD vtString = 14;
inline constexpr DWORD vtDriverString = 15;  // how strings cross to the kernel

// Item texts: 63 characters and a terminator.
inline constexpr DWORD kItemHigh = 63;

// A value in the layout of its type; type 14 holds the dynamic string.
union TChannelValue {
  BYTE Bytes[8];
  std::uint8_t Card8;
  std::uint16_t Card16;
  std::uint32_t Card32;
  std::int8_t Int8;
  std::int16_t Int16;
  std::int32_t Int32;
  float Real;
  double LongReal;
  void* String;  // utilkit dynamic string (vdstr::TDStringA*), null = empty
};
static_assert(sizeof(TChannelValue) == 8);

struct TChannel {
  DWORD Number = 0;      // channel number; a block record's block id
  DWORD Type = vtNone;
  DWORD Definition = 0;  // df* flags
  char* Item = nullptr;  // kItemHigh + 1 characters; null: no item
  TChannelValue Input{};
  TChannelValue Output{};
  DWORD ReadRetries = 0, WriteRetries = 0;
  std::atomic<DWORD> LastRead{0}, LastWrite{0};  // millisecond of the day of the last success
  // Accumulated ms of the successful operations; the counters below and
  // these are the client thread's, and the window and the monitor read them
  // while it counts, so they are atomic.
  std::atomic<DWORD> ReadTime{0}, WriteTime{0};
  DWORD ReadStart = 0, WriteStart = 0;  // millisecond of the day
  DWORD Timeout = 0;                    // ms; 0: the client's default
  std::atomic<DWORD> Status{0};         // st* flags
  std::atomic<DWORD> Reads{0}, ReadsDone{0}, Writes{0}, WritesDone{0};
  std::atomic<DWORD> Advised{0};
  std::atomic<BYTE> ReadRequested{0};
  std::atomic<BYTE> WriteRequested{0};
  std::atomic<BYTE> WriteDue{0};
  std::atomic<BYTE> ReadWanted{0};
  std::atomic<BYTE> WriteWanted{0};
  std::atomic<BYTE> ReadDone{0};
  std::atomic<BYTE> WriteDone{0};

  bool IsInput() const { return (Definition & dfInput) != 0; }
  bool IsOutput() const { return (Definition & dfOutput) != 0; }
  bool IsBlockRecord() const { return (Definition & dfBlock) != 0; }
  bool InBlock() const { return (Definition & dfInBlockSection) != 0; }
  bool HasItem() const { return Item != nullptr && Item[0] != 0; }
};

}  // namespace ddeclient
