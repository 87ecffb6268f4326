// What the example application hello.qk writes on the host's standard
// output: the project manager's lines and the counter of its debug lines.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace qk5run_test {

// The texts of the project manager's lines on the host's standard output
// (UTF-8; the log window may put a time stamp before them).
inline constexpr char kCompileStart[] = "Správa modulů - spuštění projektu";
inline constexpr char kRunning[] = "Správa modulů - projekt je úspěšně spuštěn";
inline constexpr char kStartFailed[] = "Správa modulů - chyba během spouštění projektu";
inline constexpr char kStopStart[] = "Správa modulů - zastavení projektu";
// The head of a network report of an element (its identifier follows), and
// the end of the line that tells a server reached again after its loss.
inline constexpr char kNetworkReport[] = "Správa modulů - ";
inline constexpr char kServerBack[] = ": server je opět dostupný";

// The counter the example writes on each of its debug lines, in order.
inline constexpr char kCounterLine[] = "hello: čítač = ";
inline std::vector<double> Qk5runCounters(const std::string& out) {
  std::vector<double> counters;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(kCounterLine);
    if (line.compare(0, 2, "D ") != 0 || at == std::string::npos) continue;
    counters.push_back(std::strtod(line.c_str() + at + sizeof kCounterLine - 1, nullptr));
  }
  return counters;
}

}  // namespace qk5run_test
