// Raw print jobs on this platform: the printer's spooler is CUPS, reached
// through its commands `lpstat` and `lp`, started from argument vectors
// (never through a shell), so printer and document names from applications
// are always single arguments.
//
// A job on a CUPS printer collects its bytes in a spool file of its own and
// hands them to `lp -d PRINTER -t DOCUMENT -o raw` on its standard input
// when it ends. A machine without a printer (no CUPS commands, or CUPS knows
// none) prints into files instead: one file per document in the print
// folder (the setting QK_PRINT_DIR, default $QK_HOME/print), named from the
// document name with every character but letters, digits, "-", "_" and "."
// replaced by "_", then "-" and the job number, so that a name never becomes
// a path; the log names the file once per job.
//
// Ownership: the caller owns the job it opened and ends it with End (the
// destructor ends a job still open). Threads: one job is used by one thread
// at a time; the functions keep no state of their own. Errors: OpenPrintJob
// answers null for a printer CUPS does not know and for a job that cannot
// be started; a write that fails answers false.
#pragma once

#include <memory>
#include <string>

#include "qk/types.h"

namespace qk_prn {

using qk::DWORD;

// Environment settings.
inline constexpr char kPrintDirSetting[] = "QK_PRINT_DIR";
inline constexpr char kHomeSetting[] = "QK_HOME";
// The spooler's commands (looked up on PATH).
inline constexpr char kLpCommand[] = "lp";
inline constexpr char kLpstatCommand[] = "lpstat";
// How long a spooler command may run before it is ended.
inline constexpr DWORD kCommandTimeoutMs = 30000;

class CPrintJob {
 public:
  virtual ~CPrintJob() = default;
  // Appends bytes to the job; false when they could not be kept.
  virtual bool Write(const void* data, DWORD size) = 0;
  // Ends the job: the spooler receives it. False when it refused.
  virtual bool End() = 0;
  // Where the job goes: the printer's name, or the file of a file job.
  virtual std::string Destination() const = 0;
};

// The default printer's name as CUPS reports it (`lpstat -d`); false with
// an empty name without CUPS or without a default printer.
bool GetDefaultPrinter(std::string& name);

// True when CUPS is present and knows at least one printer.
bool SpoolerHasPrinters();

// Starts a raw job of document on printer (texts of code page 1250); the
// job number names the file of a file job. Null when CUPS knows printers
// but not this one, or the job cannot be started.
std::unique_ptr<CPrintJob> OpenPrintJob(const std::string& printer, const std::string& document, DWORD jobNumber);

// The file name a file job takes for a document (without the folder).
std::string PrintFileName(const std::string& document, DWORD jobNumber);
// The print folder (QK_PRINT_DIR, else $QK_HOME/print, else
// ~/.config/quorvik/print).
std::string PrintFolder();

}  // namespace qk_prn
