// The service operations over a systemd unit and systemctl.
#include "svcutil/svcutil.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/process.h"
#include "w32/sync.h"

namespace svcutil {

namespace {

constexpr char kDefaultUnitDir[] = "/etc/systemd/system";
constexpr char kUnitSuffix[] = ".service";
constexpr char kSystemctl[] = "systemctl";
constexpr char kServiceUserSetting[] = "QK_SERVICE_USER";
constexpr char kMachineHomeSetting[] = "QK_MACHINE_HOME";
constexpr std::size_t kUserNameHigh = 32;
constexpr DWORD kWaitTimeout = 258;  // WAIT_TIMEOUT
constexpr DWORD kQuickMs = 15000;    // queries and reloads

std::string UnitName() { return std::string(svcutil_def::defaultIPCSvcNameA) + kUnitSuffix; }

std::u16string Bounded(DWORD n, const char16_t* s) {
  std::u16string out;
  for (DWORD i = 0; s != nullptr && i <= n && s[i] != 0; ++i) out += s[i];
  return out;
}

bool UnitExists() {
  std::error_code ec;
  return std::filesystem::exists(UnitPath(), ec);
}

// Runs systemctl with the arguments; its exit code, or a Win32 code (with
// failed true) when it could not be run or did not end in time.
DWORD Systemctl(const std::vector<std::string>& arguments, DWORD timeoutMs, bool& failed) {
  failed = true;
  std::vector<std::string> argv{kSystemctl};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  w32::PROCESS_INFORMATION info{};
  if (!w32::CreateProcessArgv(argv, nullptr, nullptr, nullptr, &info)) return w32::GetLastError();
  DWORD result = 0;
  if (w32::WaitForSingleObject(info.hProcess, timeoutMs) == kWaitTimeout) {
    w32::TerminateProcess(info.hProcess, 1);
    result = w32::ERROR_SERVICE_REQUEST_TIMEOUT;
  } else {
    DWORD code = 0;
    w32::GetExitCodeProcess(info.hProcess, &code);
    result = code;
    failed = false;
  }
  w32::CloseHandle(info.hProcess);
  w32::CloseHandle(info.hThread);
  return result;
}

// 0 when systemctl ran and succeeded, else the code of the failure.
DWORD Run(const std::vector<std::string>& arguments, DWORD timeoutMs) {
  bool failed = false;
  const DWORD r = Systemctl(arguments, timeoutMs, failed);
  if (failed) return r;
  return r == 0 ? 0 : w32::ERROR_GEN_FAILURE;
}

// True when the unit is active (is-active answers 0).
bool IsActive(DWORD& error) {
  bool failed = false;
  const DWORD r = Systemctl({"is-active", "--quiet", UnitName()}, kQuickMs, failed);
  error = failed ? r : 0;
  return !failed && r == 0;
}

// Text for a value of the unit: '%' is systemd's specifier sign; line ends
// would start a new setting.
std::string UnitValue(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n' || c == '\r') {
      out += ' ';
    } else if (c == '%') {
      out += "%%";
    } else {
      out += c;
    }
  }
  return out;
}

// A path as one quoted word: of ExecStart (command: '$' would name a
// variable there) or of a path list (ReadWritePaths=).
std::string QuotedPath(const std::string& s, bool command) {
  std::string out = "\"";
  for (char c : UnitValue(s)) {
    if (c == '"' || c == '\\') out += '\\';
    if (command && c == '$') out += '$';
    out += c;
  }
  return out + "\"";
}

// The user the service runs as: QK_SERVICE_USER, else the default.
std::string ServiceUser() {
  const char* user = std::getenv(kServiceUserSetting);
  return user != nullptr && *user != 0 ? user : svcutil_def::defaultServiceUser;
}

// A name the unit may give as its user (no blank, line end or sign that
// systemd would read otherwise).
bool IsUserName(const std::string& name) {
  if (name.empty() || name.size() > kUserNameHigh) return false;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '-') return false;
  return true;
}

}  // namespace

std::string UnitPath() {
  const char* dir = std::getenv("QK_SYSTEMD_UNIT_DIR");
  std::string d = dir != nullptr && *dir != 0 ? dir : kDefaultUnitDir;
  return d + "/" + UnitName();
}

std::string MachineStoreFolder() {
  const char* home = std::getenv(kMachineHomeSetting);
  return home != nullptr && *home != 0 ? home : svcutil_def::defaultMachineHome;
}

// The service is confined to what it does: it serves on its ports and
// writes only the machine store's folder (its user's home, where its own
// settings and early logs lie too); the rest of the file system is
// read-only to it, its /tmp is its own, it gains no privilege, its files
// are not readable by others, and systemd starts it again when it fails.
std::string UnitText(const std::u16string& path, const std::u16string& description, const std::string& user) {
  return "[Unit]\nDescription=" + UnitValue(w32::Utf16ToUtf8(description)) +
         "\nAfter=network.target\n\n[Service]\nType=simple\nUser=" + user +
         "\nEnvironmentFile=" + svcutil_def::serviceEnvironmentFile + "\nExecStart=" +
         QuotedPath(w32::Utf16ToUtf8(path), true) +
         "\nRestart=on-failure\nUMask=0027\nNoNewPrivileges=yes\nPrivateTmp=yes\nProtectSystem=strict"
         "\nReadWritePaths=" +
         QuotedPath(MachineStoreFolder(), false) + "\n\n[Install]\nWantedBy=multi-user.target\n";
}

DWORD CreateDefaultService(DWORD nPath, const char16_t* path, DWORD nDescription,
                           const char16_t* description) {
  if (UnitExists()) return w32::ERROR_SERVICE_EXISTS;
  const std::string user = ServiceUser();
  if (!IsUserName(user)) return w32::ERROR_INVALID_PARAMETER;
  const std::string unit = UnitPath();
  {
    std::ofstream out(unit, std::ios::binary);
    if (!out) return errno == EACCES || errno == EPERM || errno == EROFS
                         ? w32::ERROR_ACCESS_DENIED
                         : w32::ErrnoToWin32(errno);
    out << UnitText(Bounded(nPath, path), Bounded(nDescription, description), user);
    if (!out.flush()) return w32::ERROR_ACCESS_DENIED;
  }
  if (DWORD r = Run({"daemon-reload"}, kQuickMs); r != 0) return r;
  return Run({"enable", UnitName()}, kQuickMs);
}

DWORD CreateAndStartDefaultService(DWORD nPath, const char16_t* path, DWORD nDescription,
                                   const char16_t* description, DWORD timeoutMs) {
  if (DWORD r = CreateDefaultService(nPath, path, nDescription, description); r != 0) return r;
  return StartDefaultService(timeoutMs);
}

DWORD StartDefaultService(DWORD timeoutMs) {
  if (!UnitExists()) return w32::ERROR_SERVICE_DOES_NOT_EXIST;
  DWORD error = 0;
  if (IsActive(error)) return w32::ERROR_SERVICE_ALREADY_RUNNING;
  if (error != 0) return error;
  return Run({"start", UnitName()}, timeoutMs);
}

DWORD StopDefaultService(DWORD timeoutMs) {
  if (!UnitExists()) return w32::ERROR_SERVICE_DOES_NOT_EXIST;
  DWORD error = 0;
  if (!IsActive(error)) return error != 0 ? error : w32::ERROR_SERVICE_NOT_ACTIVE;
  return Run({"stop", UnitName()}, timeoutMs);
}

DWORD StopAndDeleteDefaultService(DWORD timeoutMs) {
  if (!UnitExists()) return w32::ERROR_SERVICE_DOES_NOT_EXIST;
  const DWORD stopped = StopDefaultService(timeoutMs);
  if (stopped != 0 && stopped != w32::ERROR_SERVICE_NOT_ACTIVE) return stopped;
  // A unit that systemctl could not disable is removed all the same (the
  // service is to go); the failure is still the answer.
  const DWORD disabled = Run({"disable", UnitName()}, kQuickMs);
  std::error_code ec;
  std::filesystem::remove(UnitPath(), ec);
  if (ec) return ec.value() == EACCES || ec.value() == EPERM ? w32::ERROR_ACCESS_DENIED
                                                              : w32::ErrnoToWin32(ec.value());
  const DWORD reloaded = Run({"daemon-reload"}, kQuickMs);
  return disabled != 0 ? disabled : reloaded;
}

}  // namespace svcutil
