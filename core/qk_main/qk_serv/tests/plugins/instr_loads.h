// The count of loads of the test instrument libraries in a process: each
// load appends a line to a file of the process (it outlives the library),
// in the temporary folder and named after the process. The libraries write
// it, the tests read it; the environment is not used, as a load happens
// beside the threads of the system.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace instrloads {

inline std::string File() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qk_instr_loads_" +
         std::to_string(::getpid());
}

// The loads so far (0: none, or no file).
inline int Count() {
  std::ifstream in(File());
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

inline void Note() { std::ofstream(File(), std::ios::app) << "loaded\n"; }

// Removes the file: no load yet.
inline void Forget() { std::remove(File().c_str()); }

}  // namespace instrloads
