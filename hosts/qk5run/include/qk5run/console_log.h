// The log on standard output: every line the message log takes is also
// written to the host's standard output, as "<list> <text>" with the list's
// letter (E errors, I informative messages, S system messages, D debug
// messages) and the text turned from code page 1250 into UTF-8 (the log
// files keep 1250). A text of several lines gives one output line each,
// every one with the letter.
//
// ConsoleOutputHook is the log window's output hook (qk_log/output_hook.h)
// that the host sets; CConsoleLog is the log window of a run without one
// (its settings disable it): it writes what the project manager logs, the
// same way.
//
// Threads: the GUI thread (where the project manager writes its log).
// Errors: a failed write to standard output is ignored (the run goes on).
#pragma once

#include <string>

#include "qk/types.h"
#include "qk_main/log.h"

namespace qk5run {

// The letter of a log list (qk_main::TLogKind, letters of qk_log's hook);
// '?' for an unknown one.
char LogListLetter(qk::DWORD kind);
// The output lines of one entry of a list (its letter, CP1250 text), each
// ending in "\n".
std::string FormatLogLines(char list, const char* cp1250);
// Writes them to the file descriptor (standard output by default).
void WriteLogLines(char list, const char* cp1250, int fd = 1);
// The hook: every line the log window takes, to standard output.
void ConsoleOutputHook(char list, const char* text);

class CConsoleLog : public qk_main::CLogWindowLink {
 public:
  explicit CConsoleLog(int fd = 1) : fd_(fd) {}
  void AddEntry(qk::DWORD kind, bool withTime, const char* text) override;
  void ShowAfterRun() override {}

 private:
  int fd_;
};

}  // namespace qk5run
