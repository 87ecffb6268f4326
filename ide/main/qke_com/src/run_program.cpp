// Starting an outside program of the run directory.
#include "qke_com/run_program.h"

#include <string>

#include "views/vcore.h"
#include "w32/handle.h"
#include "w32/process.h"

namespace qke_com {

namespace {
constexpr qk::DWORD kRunProgramFlags = w32::DETACHED_PROCESS | w32::CREATE_NEW_PROCESS_GROUP |
                                       w32::NORMAL_PRIORITY_CLASS;
}  // namespace

void RunProgram(const char* name) {
  if (name == nullptr || *name == '\0') return;
  // The whole path is the program; quoted so that a run directory with
  // blanks stays one word.
  std::string line = "\"" + vcore::RunPath() + name + "\"";
  w32::STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  w32::PROCESS_INFORMATION info{};
  if (w32::CreateProcessA(nullptr, line.data(), nullptr, nullptr, false, kRunProgramFlags, nullptr, nullptr,
                          &startup, &info)) {
    w32::CloseHandle(info.hProcess);
    w32::CloseHandle(info.hThread);
  }
}

}  // namespace qke_com
