// Reading the runtime host's command line (qk5run/command_line.h).
#include "qk5run/command_line.h"

#include <cstring>

#include "qk_ipc/module.h"

namespace qk5run {

namespace {

// Whole seconds, 1 to kMaxStopAfterSeconds, digits only.
bool ReadSeconds(const std::string& text, std::uint32_t& seconds) {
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

bool ParseCommandLine(const std::vector<std::string>& args, TCommandLine& out) {
  out = TCommandLine{};
  const std::size_t prefixLength = std::strlen(qk_ipc::paramUniqueIdPrefix);
  bool idGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.compare(0, prefixLength, qk_ipc::paramUniqueIdPrefix) == 0) {
      const std::string digits = a.substr(prefixLength);
      if (idGiven) {
        out.Error = "the instance id is given twice";
        return false;
      }
      if (!qk_ipc::TextToUniqueId(digits.c_str(), qk::DWORD(digits.size()), out.InstanceId) ||
          !qk_ipc::IsDefined(out.InstanceId)) {
        out.InstanceId = qk_ipc::undefUniqueId;
        out.Error = "not an instance id: " + a;
        return false;
      }
      idGiven = true;
    } else if (a == kStopAfterOption) {
      if (out.StopAfterGiven) {
        out.Error = "the time limit is given twice";
        return false;
      }
      if (i + 1 >= args.size() || !ReadSeconds(args[i + 1], out.StopAfterSeconds)) {
        out.Error = std::string(kStopAfterOption) + " needs whole seconds from 1 to " +
                    std::to_string(kMaxStopAfterSeconds);
        return false;
      }
      out.StopAfterGiven = true;
      ++i;
    } else if (a == kSnapshotOption) {
      if (!out.Snapshot.empty()) {
        out.Error = "the snapshot file is given twice";
        return false;
      }
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        out.Error = std::string(kSnapshotOption) + " needs a file";
        return false;
      }
      out.Snapshot = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      out.Error = "unknown option: " + a;
      return false;
    } else if (!out.File.empty()) {
      out.Error = "more than one application file";
      return false;
    } else if (a.empty()) {
      out.Error = "the application file is empty";
      return false;
    } else {
      out.File = a;
    }
  }
  if (out.File.empty()) {
    out.Error = "no application file";
    return false;
  }
  return true;
}

}  // namespace qk5run
