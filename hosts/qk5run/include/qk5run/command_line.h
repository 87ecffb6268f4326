// The runtime host's command line:
//
//   qk5run [/id:<instance id>] [--stop-after <seconds>] [--snapshot <file.png>]
//          <application file>
//
// "/id:" and the 16 hexadecimal digits of an instance id (high word, then
// low word) is how the administration service's launcher names the
// instance it starts; without it the host draws a random id. --stop-after
// is a time limit counted from the start of the run (scripts and tests).
// --snapshot names a PNG file that takes the picture of the application's
// top window when the run stops.
//
// Threads: any. Errors: ParseCommandLine answers false with a one-line
// reason in TCommandLine::Error; kUsage is the line printed beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk_ipc/records.h"

namespace qk5run {

inline constexpr char kUsage[] =
    "usage: qk5run [/id:<instance id>] [--stop-after <seconds>] [--snapshot <file.png>] <application file>";
inline constexpr char kStopAfterOption[] = "--stop-after";
inline constexpr char kSnapshotOption[] = "--snapshot";
// The longest time limit taken (a day); it keeps the millisecond count of
// the framework's timer in range.
inline constexpr std::uint32_t kMaxStopAfterSeconds = 86400;

// The options both host programs take.
struct THostOptions {
  qk_ipc::TUniqueId InstanceId = qk_ipc::undefUniqueId;  // undefined: draw a new one
  bool StopAfterGiven = false;
  std::uint32_t StopAfterSeconds = 0;
  std::string Snapshot;  // the picture's file; empty: none
};

struct TCommandLine : THostOptions {
  std::string File;  // as given (a path of this platform or with a drive letter)
  std::string Error;
};

// args: the arguments after the program name.
bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& out);

// Reads the host option that args[at] begins ("/id:", --stop-after,
// --snapshot) into out, moving at past a value it takes.
enum class TOptionRead { NotAnOption, Taken, Wrong };
TOptionRead ReadHostOption(const std::vector<std::string>& args, std::size_t& at, THostOptions& out,
                           std::string& error);
// An argument that is no host option: the application file (taken into
// file as given), or false with the reason (an unknown "-" option, a
// second file, an empty one).
bool TakeFileArgument(const std::string& arg, std::string& file, std::string& error);

}  // namespace qk5run
