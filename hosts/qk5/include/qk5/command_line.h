// The development environment's command line:
//
//   qk5 [/id:<instance id>] [--stop-after <seconds>] [--snapshot <file.png>]
//       [/T] [/I] [<application file>]
//
// "/id:", --stop-after and --snapshot are the host options the runtime host
// takes too (qk5run/command_line.h); --snapshot names a PNG file that takes
// the picture of the environment's window when it closes. "/T" opens the
// application in the text editor, "/I" starts without the saved settings;
// both go to the window as they stand. A file to open is handed to the
// window as "/F=" with the file's full path in quotes, in code page 1250: a
// name with a drive ("C:\plant\plant.qk") as given, for the layer's path
// mapping places the drive (QK_DRIVE_C), any other made full against the
// current folder.
// A missing file is the window's to report, not the command line's.
//
// Threads: any. Errors: ParseEnvironmentCommandLine answers false with a
// one-line reason in Error; kUsage is the line printed beside it.
#pragma once

#include <string>
#include <vector>

#include "qk5run/command_line.h"

namespace qk5 {

inline constexpr char kUsage[] =
    "usage: qk5 [/id:<instance id>] [--stop-after <seconds>] [--snapshot <file.png>] [/T] [/I] [<application file>]";
inline constexpr char kTextEditorOption[] = "/T";
inline constexpr char kNoSettingsOption[] = "/I";
inline constexpr char kFileOption[] = "/F=";

struct TEnvironmentCommandLine : qk5run::THostOptions {
  std::string File;        // the full path of the file to open (UTF-8); empty: none
  std::string WindowLine;  // what the window's InitApp reads (CP1250)
  std::string Error;
  // The refusal was the file's name: a letter of it has no character in
  // code page 1250 (the program says so in a box too).
  bool NameOutsideCodePage = false;
};

// args: the arguments after the program name.
bool ParseEnvironmentCommandLine(const std::vector<std::string>& args, TEnvironmentCommandLine& out);

}  // namespace qk5
