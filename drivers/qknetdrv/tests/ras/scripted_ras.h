// A dial-up library that the network driver's tests script: built as
// rasapi32.so beside the test programs, whose folder is their run
// directory, so the driver of a test program loads it by its usual name.
// The test takes the script through ScriptedRas (load the library by the
// same name and ask for the function) and sets the phone book, the
// connections that exist, the answer of the dial, the events the library
// posts to the driver's window, the projection's addresses and the status
// answers while the driver waits after a hang-up. The library records what
// it was asked.
//
// Threads: the test and the driver share the test thread; nothing here
// locks.
#pragma once

#include <string>
#include <vector>

#include "ras/ras.h"
#include "w32/message.h"

namespace scripted_ras {

using qk::DWORD;

struct TEvent {
  DWORD State;
  DWORD Error;
};
struct TStatus {
  DWORD Answer;
  DWORD State;
};

struct TScript {
  // --- Set by the test -------------------------------------------------------------------------
  std::vector<std::string> PhoneBook;
  std::vector<ras::RASCONNA> Connections;  // connections made outside the driver
  DWORD DialAnswer = 0;
  // The handle the dial gives (also when it refuses: null for none).
  ras::HRASCONN DialHandle = reinterpret_cast<ras::HRASCONN>(0x5150);
  // Posted to the caller's window at a dial that the library accepts.
  std::vector<TEvent> DialEvents;
  // The IP projection of every handle; refused when not given.
  bool ProjectionGiven = true;
  std::string LocalIp = "10.0.0.2", ServerIp = "10.0.0.1";
  // The answers of the status queries, in order; after them the query
  // fails with ERROR_INVALID_HANDLE, or, with KeepConnected, reports the
  // connection connected forever.
  std::vector<TStatus> StatusAnswers;
  bool KeepConnected = false;

  // --- Recorded by the library -----------------------------------------------------------------
  int Dials = 0;
  ras::RASDIALPARAMSA LastDial{};
  DWORD NotifierType = 0;
  w32::HWND Window = nullptr;
  int HangUps = 0;
  std::vector<ras::HRASCONN> HungUp;
  int StatusQueries = 0;

  // Back to an empty machine.
  void Reset() { *this = TScript{}; }
};

// The library's exports beside the seven functions.
using TScriptedRas = TScript* (*)();
inline constexpr char kScriptedRas[] = "ScriptedRas";
// Posts a dial event to the window of the last dial; false without one.
using TPostDialEvent = qk::BOOL (*)(DWORD state, DWORD error);
inline constexpr char kPostDialEvent[] = "PostDialEvent";

}  // namespace scripted_ras
