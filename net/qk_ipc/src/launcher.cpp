// The launcher of the host programs: where the hosts are, and starting one.
#include "qk_ipc/launcher.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ipclink/regroot.h"
#include "qk_ipc/records.h"
#include "qk_ipc/registry.h"
#include "rtbase/str.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/module.h"

namespace qk_ipc {

namespace {

constexpr DWORD kErrorFileNotFound = 2;
constexpr DWORD kRootCapacity = 260;
constexpr DWORD kLanguageCapacity = 32;
constexpr DWORD kInstallDirCapacity = 260;
constexpr DWORD kRegString = 1;

// The host name in the installation folder of one registry variant, or
// empty when the variant has no "InstallDir".
std::string FromInstallDir(bool development, const char* host) {
  char root[kRootCapacity] = {};
  ipclink::GetRegistryRootA(development, !development, true, false, kRootCapacity - 1, root);
  char16_t language[kLanguageCapacity] = {};
  ipclink::GetCompileLanguageString(kLanguageCapacity - 1, language);
  std::string key = root;
  if (key.empty() || key.back() != '\\') key += '\\';
  key += w32::Utf16ToCp1250(language);
  char dir[kInstallDirCapacity] = {};
  DWORD type = 0;
  DWORD size = kInstallDirCapacity - 1;
  if (GetLMRawRegistryData(static_cast<DWORD>(key.size()), key.c_str(),
                           sizeof kInstallDirValue - 1, kInstallDirValue, type, dir,
                           size) != stAdminSuccess ||
      type != kRegString)
    return {};
  std::string path(dir, std::min<DWORD>(size, kInstallDirCapacity - 1));
  path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
  if (path.empty()) return {};
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  return path + host;
}

}  // namespace

void CRunQKProcess::Init() {
  devPath.clear();
  runPath.clear();
  const std::string dir = w32::RunDirectory();
  if (!dir.empty()) {
    const std::string run = dir + "/" + kRunHostName;
    const std::string dev = dir + "/" + kDevHostName;
    std::error_code ec;
    if (std::filesystem::is_regular_file(run, ec)) runPath = run;
    if (std::filesystem::is_regular_file(dev, ec)) devPath = dev;
  }
  // The folder of an installation is trusted as it is written: the file is
  // not looked for. Each installation names its own host, so that asking
  // for the development host never starts the runtime-only one.
  if (runPath.empty()) runPath = FromInstallDir(false, kRunHostName);
  if (devPath.empty()) devPath = FromInstallDir(true, kDevHostName);
}

DWORD CRunQKProcess::RunQKProcess(DWORD flags, DWORD capacity, const char* parameter,
                                  bool waitIdle, DWORD waitMs, w32::PROCESS_INFORMATION& info) {
  info = {};
  std::string program;
  if (flags & rpRuntimeHost) {
    if (runPath.empty()) return kErrorFileNotFound;
    program = runPath;
  } else if ((flags & rpDevelopmentHost) && !devPath.empty()) {
    program = devPath;
  } else {
    return kErrorFileNotFound;
  }
  std::vector<std::string> argv{program};
  if (parameter != nullptr) {
    // A bounded string: read up to its terminator or its highest index.
    std::string p(parameter, rtbase::StrLength(capacity, parameter));
    if (!p.empty()) argv.push_back(w32::Cp1250ToUtf8(p));
  }
  // A process of its own: no handles are inherited and there is no
  // console; the desktop flags have no meaning here.
  if (!w32::CreateProcessArgv(argv, nullptr, nullptr, nullptr, &info))
    return w32::GetLastError();
  if (waitIdle) w32::WaitForInputIdle(info.hProcess, waitMs);
  return 0;
}

}  // namespace qk_ipc
