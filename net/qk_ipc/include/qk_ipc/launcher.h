// The launcher of the host programs: finds the development host and the
// runtime-only host of this installation and starts one of them detached,
// with one parameter.
//
// Threads: Init and RunQKProcess may run on any thread; one object is not
// shared between threads while Init runs.
// Errors: RunQKProcess gives 0 or a Windows error code (2 when the host is
// not known). The parameter is a bounded string (highest index, pointer).
// The program is started from an argument vector: the parameter reaches it
// as one argument whatever it holds.
#pragma once

#include <string>

#include "qk/types.h"
#include "w32/process.h"

namespace qk_ipc {

using qk::DWORD;

// Host programs on this platform.
inline constexpr char kDevHostName[] = "qk5";
inline constexpr char kRunHostName[] = "qk5run";
// The installation directory value below the registry root.
inline constexpr char kInstallDirValue[] = "InstallDir";

// RunQKProcess flags.
inline constexpr DWORD rpInteractiveDesktop = 0x4;
inline constexpr DWORD rpCallerStartup = 0x8;
inline constexpr DWORD rpDevelopmentHost = 0x100;
inline constexpr DWORD rpRuntimeHost = 0x200;

class CRunQKProcess {
 public:
  std::string devPath;  // empty when not found
  std::string runPath;

  // Looks in the run directory, then in the "InstallDir" of the runtime
  // and of the development installation.
  void Init();
  DWORD RunQKProcess(DWORD flags, DWORD capacity, const char* parameter, bool waitIdle,
                     DWORD waitMs, w32::PROCESS_INFORMATION& info);
};

}  // namespace qk_ipc
