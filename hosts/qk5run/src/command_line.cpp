// Reading the runtime host's command line (qk5run/command_line.h).
#include "qk5run/command_line.h"

#include <cstring>

#include "qk_ipc/module.h"

namespace qk5run {

namespace {

// Whole seconds, 1 to kMaxStopAfterSeconds, digits only.
bool ReadSeconds(const std::string& text, std::uint32_t& seconds) {
  // Six characters are enough for the largest limit and keep the value at or below 999999, so the
  // multiplication below cannot overflow. Leading zeros count towards the length: "000090" gives
  // 90, "0000090" is refused.
  if (text.empty() || text.size() > 6) return false;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + std::uint32_t(c - '0');
  }
  if (value == 0 || value > kMaxStopAfterSeconds) return false;
  seconds = value;
  return true;
}

}  // namespace

// On Taken, at stays on the last argument used, so the caller's own increment moves on to the next
// one. On NotAnOption, at, out and error are unchanged.
TOptionRead ReadHostOption(const std::vector<std::string>& args, std::size_t& at, THostOptions& out,
                           std::string& error) {
  const std::string& a = args[at];
  const std::size_t prefixLength = std::strlen(qk_ipc::paramUniqueIdPrefix);
  if (a.compare(0, prefixLength, qk_ipc::paramUniqueIdPrefix) == 0) {
    const std::string digits = a.substr(prefixLength);
    // The id doubles as its own "already given" mark, which is why a text that reads as the
    // undefined id is refused below.
    if (qk_ipc::IsDefined(out.InstanceId)) {
      error = "the instance id is given twice";
      return TOptionRead::Wrong;
    }
    if (!qk_ipc::TextToUniqueId(digits.c_str(), qk::DWORD(digits.size()), out.InstanceId) ||
        !qk_ipc::IsDefined(out.InstanceId)) {
      out.InstanceId = qk_ipc::undefUniqueId;
      error = "not an instance id: " + a;
      return TOptionRead::Wrong;
    }
    return TOptionRead::Taken;
  }
  if (a == kStopAfterOption) {
    if (out.StopAfterGiven) {
      error = "the time limit is given twice";
      return TOptionRead::Wrong;
    }
    // The bounds test must come first, since the option may be the last argument. ReadSeconds
    // stores a value only on success.
    if (at + 1 >= args.size() || !ReadSeconds(args[at + 1], out.StopAfterSeconds)) {
      error = std::string(kStopAfterOption) + " needs whole seconds from 1 to " + std::to_string(kMaxStopAfterSeconds);
      return TOptionRead::Wrong;
    }
    out.StopAfterGiven = true;
    ++at;
    return TOptionRead::Taken;
  }
  if (a == kSnapshotOption) {
    if (!out.Snapshot.empty()) {
      error = "the snapshot file is given twice";
      return TOptionRead::Wrong;
    }
    if (at + 1 >= args.size() || args[at + 1].empty()) {
      error = std::string(kSnapshotOption) + " needs a file";
      return TOptionRead::Wrong;
    }
    // The name is taken as it stands, even when it begins with "-".
    out.Snapshot = args[++at];
    return TOptionRead::Taken;
  }
  return TOptionRead::NotAnOption;
}

bool TakeFileArgument(const std::string& arg, std::string& file, std::string& error) {
  // A lone "-" passes as a file name.
  if (arg.size() > 1 && arg[0] == '-') {
    error = "unknown option: " + arg;
    return false;
  }
  if (!file.empty()) {
    error = "more than one application file";
    return false;
  }
  if (arg.empty()) {
    error = "the application file is empty";
    return false;
  }
  file = arg;
  return true;
}

// Options and the file may come in any order. With "--stop-after", "90", "app", the first pass
// moves i to 1, and the next one reads "app" at 2.
bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& out) {
  out = TCommandLine{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const TOptionRead read = ReadHostOption(args, i, out, out.Error);
    if (read == TOptionRead::Wrong) return false;
    if (read == TOptionRead::Taken) continue;
    if (!TakeFileArgument(a, out.File, out.Error)) return false;
  }
  if (out.File.empty()) {
    out.Error = "no application file";
    return false;
  }
  return true;
}

}  // namespace qk5run
