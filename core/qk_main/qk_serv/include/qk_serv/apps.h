// The application manager: the external programs a module's `application`
// block names. In a module built to run it starts each program at once
// (through the platform's process start, with an argument vector, never a
// shell) and asks the programs it started to quit when the module's data
// are disposed; in a module compiled for editing it only records them.
// The development environment's data inspector edits the records.
//
// A program is started as argv[0] whole (a name with blanks stays one
// name), with ".EXE" added to a name without an extension (the platform's
// start drops it again when no file of that name exists); its parameters
// are split into words by the platform's quoting rules. Window position,
// size and the minimised state are recorded; a Linux program has no use
// for them, so they are not applied.
//
// Ownership: the compiler that asked for a manager owns it and deletes it
// with its compiled data; the destructor ends the records
// (DoneApplications). The manager owns the process handles of its records.
// Threads: GUI thread. Errors: MakeApplication answers false with
// "Nelze spustit aplikační program" in the caller's buffer and makes no
// record; the other operations answer false and change nothing.
#pragma once

#include <string>
#include <vector>

#include "qk/types.h"
#include "w32/handle.h"

namespace w32 {
struct PROCESS_INFORMATION;
}

namespace qk_serv {

// Where a program's window goes (pixels).
struct TAppRect {
  qk::INT X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TAppRect&) const = default;
};

// One entry as the block names it.
struct TAppInfo {
  std::string File;    // the program, CP1250
  std::string Params;  // "" for none
  TAppRect Rect;
  bool Minimized = false;
  bool operator==(const TAppInfo&) const = default;
};

// One record: the entry and, for a started program, its process.
struct TAppRecord {
  w32::HANDLE Process = nullptr;
  w32::HANDLE Thread = nullptr;
  qk::DWORD ProcessId = 0;  // 0: not started
  qk::DWORD ThreadId = 0;
  TAppInfo Info;
};

// The highest index of a record's program and parameter texts, and of
// the program name the command line takes.
inline constexpr qk::DWORD kAppTextHigh = 259;
inline constexpr qk::DWORD kAppProgramHigh = 254;  // 255 characters

class CAppManager {
 public:
  CAppManager() = default;
  CAppManager(const CAppManager&) = delete;
  CAppManager& operator=(const CAppManager&) = delete;
  virtual ~CAppManager();

  // The records in the order they were made: the first one (the cursor
  // starts there), then the next after the cursor. At the end false, with
  // info emptied.
  virtual bool GetFirstApp(qk::DWORD& cursor, TAppInfo& info) {
    cursor = 0;
    return GetNextApp(cursor, info);
  }
  virtual bool GetNextApp(qk::DWORD& cursor, TAppInfo& info);
  // One entry: the program file, its parameters ("" for none), its window,
  // minimised or not; run: the module is built to run and the program
  // starts now. The record keeps the program with its added extension.
  virtual bool MakeApplication(qk::DWORD fileHigh, const char* file, qk::DWORD paramsHigh, const char* params,
                               const TAppRect& rect, bool minimized, bool run, qk::DWORD high, char* errorText);
  // Removes the first record equal to app (texts compared exactly); with
  // quit its program is first asked to end. False when none is equal.
  bool RemoveApp(const TAppInfo& app, bool quit);
  // Gives the record at the 1-based index the entry; false when locked or
  // when there is no such record.
  bool UpdateApp(qk::DWORD index, const TAppInfo& app, bool locked);
  // Asks every program this manager started and that still runs to end
  // (without waiting for it) and frees all records.
  void DoneApplications();

  qk::DWORD Count() const { return qk::DWORD(records_.size()); }
  // The record at the 1-based index; null past the end.
  const TAppRecord* Record(qk::DWORD index) const;

 protected:
  // Starts program with the words of params; false (the platform's error
  // code set) when it cannot be started.
  virtual bool StartProgram(const std::string& program, const std::string& params, w32::PROCESS_INFORMATION& info);

 private:
  std::vector<TAppRecord> records_;
  static void EndRecord(TAppRecord& record, bool quit);
};

// The program name with ".EXE" added when it has no extension (cut at
// kAppProgramHigh characters first).
std::string ProgramWithExtension(qk::DWORD high, const char* program);
// The argument vector of a program and its parameter text (CP1250): the
// program whole, then the parameters split by the platform's quoting rules,
// all as UTF-8.
std::vector<std::string> ProgramArguments(const std::string& program, const std::string& params);

}  // namespace qk_serv
