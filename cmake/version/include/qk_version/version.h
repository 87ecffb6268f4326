// The version and commit of the build (written at each build, see
// cmake/QuorvikVersion.cmake), and the line the programs print for
// --version. Threads: any. Errors: none.
#pragma once

#include <cstdio>
#include <cstring>

namespace qk_version {

inline constexpr char kVersionOption[] = "--version";

extern const char kVersion[];  // "5.0"
extern const char kCommit[];   // the clone's commit ("+changes" after it), or "unknown"

// Prints "PROGRAM (Quorvik Lab VERSION, commit HASH)" when the only
// argument is --version, and answers whether it did (the program then ends
// with status 0).
inline bool PrintIfAsked(int argc, char** argv, const char* program) {
  if (argc != 2 || std::strcmp(argv[1], kVersionOption) != 0) return false;
  std::printf("%s (Quorvik Lab %s, commit %s)\n", program, kVersion, kCommit);
  return true;
}

}  // namespace qk_version
