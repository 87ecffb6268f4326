// Raw print jobs through CUPS's commands, and print files where the machine
// has no printer.
#include "qk_prn/spooler.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qk_main/log.h"
#include "rtbase/file.h"
#include "w32/codepage.h"
#include "w32/file.h"
#include "w32/handle.h"
#include "w32/process.h"
#include "w32/sync.h"

// Opens print jobs and ends them, choosing between a CUPS printer and a plain file. `OpenPrintJob`
// asks `lpstat` first: with no printers to be had the job writes straight into a file of the print
// folder, otherwise the named printer must be known and the bytes gather in a temporary file.
// Ending such a job hands that file to `lp` as its standard input. Every command goes through
// `RunCommand`, which waits for the process and returns its exit code and output. Printer and
// document names are converted from code page 1250 to UTF-8 on their way to a command.
extern char** environ;

namespace qk_prn {

namespace {

namespace fs = std::filesystem;

constexpr char kPrintSubfolder[] = "print";
constexpr char kDefaultHome[] = "/.config/quorvik";
constexpr char kPrintFileExtension[] = ".prn";
constexpr char kEmptyDocumentName[] = "print";
// Found inside a longer line such as "system default destination: laser"; the colon keeps "no
// system default destination" from matching.
constexpr char kDefaultLine[] = "default destination:";
// The spooler's commands answer in their untranslated texts.
constexpr char kPlainLocale[] = "LC_ALL=C";
// The most output of a spooler command that is read.
constexpr std::uintmax_t kMaxCommandOutput = 1 << 20;
constexpr char kPrintFileLogText[] = "Tisk do souboru: ";

// Where a command's output goes: a temporary file, removed afterwards.
std::string TempFileName(const char* stem) {
  // The process number keeps running processes apart, the counter the calls within one process,
  // also from several threads.
  static std::atomic<unsigned> serial{0};
  const fs::path dir = fs::temp_directory_path();
  return (dir / (std::string("qk_") + stem + "_" + std::to_string(::getpid()) + "_" +
                 std::to_string(serial.fetch_add(1)) + ".tmp"))
      .string();
}

rtbase::HFILE CreateNative(const std::string& path) {
  const std::u16string wide = w32::Utf8ToUtf16(path);
  return rtbase::FileCreateW(DWORD(wide.size()), wide.c_str(), rtbase::FILE_SHARE_READ_);
}

// ExitCode is 0 even when nothing ran, so callers test Started before they trust it.
struct TCommandResult {
  bool Started = false;
  DWORD ExitCode = 0;
  std::string Output;  // standard output
};

// Runs a spooler command with LC_ALL=C, input from the given file (or
// none), and collects its standard output. A command that runs longer
// than the timeout is ended and counts as failed.
TCommandResult RunCommand(const std::vector<std::string>& argv, rtbase::HFILE input) {
  TCommandResult result;
  const std::string outName = TempFileName("spool_out");
  // Output goes to a file, so the command can write any amount while this process only waits and
  // reads nothing until the end.
  rtbase::HFILE out = CreateNative(outName);
  if (out == rtbase::INVALID_FILE) return result;
  std::vector<std::string> environment;
  // An inherited LC_ALL is left out, so that the one added below is the only entry of that name.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (std::string(*e).rfind("LC_ALL=", 0) != 0) environment.emplace_back(*e);
  environment.emplace_back(kPlainLocale);
  w32::STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = w32::STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = out;
  w32::PROCESS_INFORMATION info{};
  if (w32::CreateProcessArgv(argv, nullptr, &environment, &startup, &info)) {
    result.Started = true;
    if (w32::WaitForSingleObject(info.hProcess, kCommandTimeoutMs) == w32::WAIT_TIMEOUT) {
      // The ended command gets exit code 1, which callers see as a failure. The second wait is
      // bounded too, so a call may take up to twice the timeout.
      w32::TerminateProcess(info.hProcess, 1);
      w32::WaitForSingleObject(info.hProcess, kCommandTimeoutMs);
    }
    // Failure is assumed until a real exit code is read; a process still active after both waits
    // also counts as 1.
    DWORD code = 1;
    if (!w32::GetExitCodeProcess(info.hProcess, &code) || code == w32::STILL_ACTIVE) code = 1;
    result.ExitCode = code;
    w32::CloseHandle(info.hThread);
    w32::CloseHandle(info.hProcess);
    const DWORD size = rtbase::FileSize(out);
    // Output over the limit is dropped whole: Output stays empty while Started and ExitCode still
    // hold.
    if (size != rtbase::kFileSizeFailed && size <= kMaxCommandOutput) {
      result.Output.resize(size);
      // Reading begins at the start, wherever the command's writing left the position.
      rtbase::FileSeek(out, 0);
      const DWORD read = rtbase::FileRead(out, size, result.Output.data(), size);
      result.Output.resize(read);
    }
  }
  rtbase::FileClose(out);
  // With an error code `remove` reports instead of throwing, and a file left behind does not
  // change the result.
  std::error_code ec;
  fs::remove(outName, ec);
  return result;
}

// An option's value as one argument: a value that starts like an option is
// attached to its option letter, so the command never reads it as one.
void AddOption(std::vector<std::string>& argv, const char* option, const std::string& value) {
  // "-p" with "laser" gives two arguments, "-p" and "laser"; with "-h" it gives the single
  // argument "-p-h". An empty value still goes as an argument of its own.
  if (!value.empty() && value[0] == '-') {
    argv.push_back(option + value);
  } else {
    argv.emplace_back(option);
    argv.push_back(value);
  }
}

// Only the exit code of `lpstat -p` with the name decides; the output is not looked at.
bool PrinterKnown(const std::string& printer) {
  std::vector<std::string> argv{kLpstatCommand};
  AddOption(argv, "-p", w32::Cp1250ToUtf8(printer));
  const TCommandResult r = RunCommand(argv, nullptr);
  return r.Started && r.ExitCode == 0;
}

// A job on a CUPS printer: its bytes wait in a spool file until the job
// ends and `lp` reads them.
class CSpoolerJob : public CPrintJob {
 public:
  // The job takes over the open handle and the temporary file: End closes the one and removes the
  // other.
  CSpoolerJob(std::string printer, std::string document, std::string spool, rtbase::HFILE file)
      : printer_(std::move(printer)), document_(std::move(document)), spool_(std::move(spool)), file_(file) {}
  // A job dropped without End is still sent to the printer here; after an End this call does
  // nothing.
  ~CSpoolerJob() override { End(); }

  bool Write(const void* data, DWORD size) override {
    return file_ != rtbase::INVALID_FILE && rtbase::FileWrite(file_, size, data, size);
  }

  bool End() override {
    if (file_ == rtbase::INVALID_FILE) return false;
    // Writing left the position at the end of the file, where `lp` would find nothing to read.
    rtbase::FileSeek(file_, 0);
    std::vector<std::string> argv{kLpCommand};
    AddOption(argv, "-d", w32::Cp1250ToUtf8(printer_));
    AddOption(argv, "-t", w32::Cp1250ToUtf8(document_));
    argv.emplace_back("-o");
    argv.emplace_back("raw");
    const TCommandResult r = RunCommand(argv, file_);
    rtbase::FileClose(file_);
    // Marks the job as ended: later calls of Write and End answer false, and nothing is sent
    // twice.
    file_ = rtbase::INVALID_FILE;
    std::error_code ec;
    fs::remove(spool_, ec);
    return r.Started && r.ExitCode == 0;
  }

  std::string Destination() const override { return printer_; }

 private:
  std::string printer_;
  std::string document_;
  std::string spool_;
  rtbase::HFILE file_;
};

// A job into a file of the print folder.
class CFileJob : public CPrintJob {
 public:
  CFileJob(std::string path, rtbase::HFILE file) : path_(std::move(path)), file_(file) {}
  // Closes the file if End was not called; what was written stays in the folder.
  ~CFileJob() override { End(); }

  bool Write(const void* data, DWORD size) override {
    return file_ != rtbase::INVALID_FILE && rtbase::FileWrite(file_, size, data, size);
  }

  bool End() override {
    if (file_ == rtbase::INVALID_FILE) return false;
    rtbase::FileClose(file_);
    file_ = rtbase::INVALID_FILE;
    return true;
  }

  std::string Destination() const override { return path_; }

 private:
  std::string path_;
  rtbase::HFILE file_;
};

std::unique_ptr<CPrintJob> OpenFileJob(const std::string& document, DWORD jobNumber) {
  const fs::path folder = PrintFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A taken name gets a counter at its end: "a-7.prn", then "a-7.prn.1", then "a-7.prn.2".
  fs::path path = folder / PrintFileName(document, jobNumber);
  // A file of an earlier run is never overwritten.
  for (DWORD again = 1; fs::exists(path, ec); ++again)
    path = folder / (PrintFileName(document, jobNumber) + "." + std::to_string(again));
  const rtbase::HFILE file = CreateNative(path.string());
  if (file == rtbase::INVALID_FILE) return nullptr;
  const std::string line = kPrintFileLogText + w32::Utf8ToCp1250(path.string());
  qk_main::AddLogMessage(0, DWORD(line.size()), line.c_str());
  return std::make_unique<CFileJob>(path.string(), file);
}

}  // namespace

std::string PrintFolder() {
  // The first setting that is not empty wins: the print folder itself, then the home setting, then
  // HOME, then "/tmp". Only the last two get kDefaultHome added, and all but the first end in
  // "print".
  if (const char* dir = std::getenv(kPrintDirSetting); dir != nullptr && *dir != '\0') return dir;
  std::string home;
  if (const char* h = std::getenv(kHomeSetting); h != nullptr && *h != '\0') {
    home = h;
  } else {
    const char* user = std::getenv("HOME");
    home = std::string(user != nullptr && *user != '\0' ? user : "/tmp") + kDefaultHome;
  }
  return (fs::path(home) / kPrintSubfolder).string();
}

std::string PrintFileName(const std::string& document, DWORD jobNumber) {
  std::string name = document.empty() ? kEmptyDocumentName : document;
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Slashes become "_", so a document name cannot lead out of the folder: "../x" as job 7 gives
    // ".._x-7.prn". Bytes from 0x80 up are replaced whatever the locale says of them.
    const bool kept = (u < 0x80 && std::isalnum(u)) || c == '-' || c == '_' || c == '.';
    if (!kept) c = '_';
  }
  return name + "-" + std::to_string(jobNumber) + kPrintFileExtension;
}

// Cuts the name out of the line: "system default destination: laser" gives "laser". The name is
// cleared first, so it is empty after a failed command or when there is no default.
bool GetDefaultPrinter(std::string& name) {
  name.clear();
  const TCommandResult r = RunCommand({kLpstatCommand, "-d"}, nullptr);
  if (!r.Started || r.ExitCode != 0) return false;
  const auto at = r.Output.find(kDefaultLine);
  if (at == std::string::npos) return false;
  // `sizeof` counts the closing zero of the text as well, hence the 1 taken off.
  std::string rest = r.Output.substr(at + sizeof kDefaultLine - 1);
  rest = rest.substr(0, rest.find('\n'));
  const auto first = rest.find_first_not_of(" \t");
  const auto last = rest.find_last_not_of(" \t\r");
  if (first == std::string::npos) return false;
  name = w32::Utf8ToCp1250(rest.substr(first, last - first + 1));
  return !name.empty();
}

// A command that fails, times out or lists nothing counts as no printers, which sends jobs to
// files.
bool SpoolerHasPrinters() {
  const TCommandResult r = RunCommand({kLpstatCommand, "-p"}, nullptr);
  return r.Started && r.ExitCode == 0 && r.Output.find_first_not_of(" \t\r\n") != std::string::npos;
}

// The printer name matters only when the spooler has printers; then an empty or unknown one gives
// nullptr, not a file.
std::unique_ptr<CPrintJob> OpenPrintJob(const std::string& printer, const std::string& document, DWORD jobNumber) {
  if (!SpoolerHasPrinters()) return OpenFileJob(document, jobNumber);
  if (printer.empty() || !PrinterKnown(printer)) return nullptr;
  const std::string spool = TempFileName("spool_job");
  const rtbase::HFILE file = CreateNative(spool);
  if (file == rtbase::INVALID_FILE) return nullptr;
  return std::make_unique<CSpoolerJob>(printer, document, spool, file);
}

}  // namespace qk_prn
