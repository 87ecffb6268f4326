// Reading the development environment's command line (qk5/command_line.h).
#include "qk5/command_line.h"

#include <strings.h>

#include <filesystem>

#include "w32/codepage.h"

namespace qk5 {

namespace {

bool IsWindowOption(const std::string& a) {
  return strcasecmp(a.c_str(), kTextEditorOption) == 0 || strcasecmp(a.c_str(), kNoSettingsOption) == 0;
}

// A name in the system's form that starts with a drive ("C:\plant\plant.qk",
// "d:plant.qk") names its folder through the drive, which the layer's path
// mapping places (QK_DRIVE_C, ...) for every file name of the system.
bool StartsWithDrive(const std::string& name) {
  const char letter = name.empty() ? '\0' : name[0];
  return name.size() >= 2 && name[1] == ':' && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
}

void AddToLine(std::string& line, const std::string& part) {
  if (part.empty()) return;
  if (!line.empty()) line += ' ';
  line += part;
}

}  // namespace

bool ParseEnvironmentCommandLine(const std::vector<std::string>& args, TEnvironmentCommandLine& out) {
  out = TEnvironmentCommandLine{};
  std::string options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const qk5run::TOptionRead read = qk5run::ReadHostOption(args, i, out, out.Error);
    if (read == qk5run::TOptionRead::Wrong) return false;
    if (read == qk5run::TOptionRead::Taken) continue;
    if (IsWindowOption(a)) {
      AddToLine(options, a);
    } else if (!qk5run::TakeFileArgument(a, out.File, out.Error)) {
      return false;
    }
  }
  // A name with a drive is the window's as given; any other is made full
  // against the current folder.
  if (!out.File.empty() && !StartsWithDrive(out.File)) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(out.File, ec).lexically_normal();
    if (!ec) out.File = full.string();
  }
  std::string line;
  if (!out.File.empty()) {
    const std::string cp1250 = w32::Utf8ToCp1250(out.File);
    if (w32::Cp1250ToUtf8(cp1250) != out.File) {
      out.Error = out.File + ": the file name cannot be written in code page 1250";
      out.NameOutsideCodePage = true;
      return false;
    }
    if (cp1250.find('"') != std::string::npos) {
      out.Error = out.File + ": the file name holds a quote";
      return false;
    }
    line = std::string(kFileOption) + "\"" + cp1250 + "\"";
  }
  AddToLine(line, options);
  out.WindowLine = line;
  return true;
}

}  // namespace qk5
