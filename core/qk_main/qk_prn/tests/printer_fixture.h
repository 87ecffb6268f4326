// Test set-up of the text printer: a temporary folder with the print
// folder, a copy file and recording stand-ins of the spooler's commands
// (`lpstat` answers from the files printers and default of the folder
// QKT_SPOOLER; both record their argument vectors into one log, `lp` also
// the job's bytes), in the folder that is the whole PATH: without a
// spooler the folder is empty. Each test runs in a process of its own,
// which makes the settings before the system starts a thread and keeps
// them to its end; a test changes files, not settings.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "qk_prn/spooler.h"
#include "testkit/own_process.h"
#include "testkit/settings.h"

namespace qk_prn_test {

namespace fs = std::filesystem;

inline constexpr char kFakeLpstat[] = R"SH(#!/bin/sh
for a in lpstat "$@"; do printf '%s\n' "$a"; done >> "$QKT_SPOOL_LOG"
echo -- >> "$QKT_SPOOL_LOG"
case "$1" in
  -d)
    default=$(/bin/cat "$QKT_SPOOLER/default")
    if [ -n "$default" ]; then echo "system default destination: $default"
    else echo "no system default destination"; fi
    exit 0 ;;
  -p*)
    name="${1#-p}"
    printers=$(/bin/cat "$QKT_SPOOLER/printers")
    if [ -z "$name" ]; then
      if [ $# -lt 2 ]; then
        for p in $printers; do echo "printer $p is idle."; done
        exit 0
      fi
      name="$2"
    fi
    for p in $printers; do
      if [ "$p" = "$name" ]; then echo "printer $p is idle."; exit 0; fi
    done
    echo "lpstat: Invalid destination name in list \"$name\"." >&2
    exit 1 ;;
esac
exit 1
)SH";

inline constexpr char kFakeLp[] = R"SH(#!/bin/sh
for a in lp "$@"; do printf '%s\n' "$a"; done >> "$QKT_SPOOL_LOG"
echo -- >> "$QKT_SPOOL_LOG"
/bin/cat >> "$QKT_JOB_FILE"
echo "request id is fake-1 (1 file(s))"
)SH";

inline std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrinterEnvironment : public testkit::TOwnProcessTest {
 protected:
  fs::path dir;
  fs::path bin;  // the stand-in commands, the whole PATH
  fs::path copyFile;
  fs::path printDir;

  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("qk_prn_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    bin = dir / "bin";
    printDir = dir / "print";
    copyFile = dir / "copy.txt";
    fs::create_directories(bin);
    Settings.Set("QK_PRINT_DIR", printDir.string());
    Settings.Set("QKT_SPOOL_LOG", (dir / "spool.log").string());
    Settings.Set("QKT_JOB_FILE", (dir / "job.bin").string());
    Settings.Set("QKT_SPOOLER", dir.string());
    Settings.Set("PATH", bin.string());
    OwnSettings();
  }

  // The settings of a fixture's own (Settings.Set), made with the others,
  // before anything of the test starts a thread.
  virtual void OwnSettings() {}

  void TearDown() override { fs::remove_all(dir); }

  static void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
  }

  // CUPS with the printers named (blank-separated) and a default printer
  // ("": none); before this the program finds no spooler.
  void WithSpooler(const char* printers, const char* defaultPrinter) {
    Write(dir / "printers", printers);
    Write(dir / "default", defaultPrinter);
    Write(bin / "lpstat", kFakeLpstat);
    Write(bin / "lp", kFakeLp);
    ::chmod((bin / "lpstat").c_str(), 0755);
    ::chmod((bin / "lp").c_str(), 0755);
  }

  // The recorded commands, each as its argument vector.
  std::vector<std::vector<std::string>> Commands() const {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(ReadWhole(dir / "spool.log"));
    std::vector<std::string> current;
    for (std::string line; std::getline(in, line);) {
      if (line == "--") {
        out.push_back(current);
        current.clear();
      } else {
        current.push_back(line);
      }
    }
    return out;
  }
  std::string JobBytes() const { return ReadWhole(dir / "job.bin"); }
  std::string CopyBytes() const { return ReadWhole(copyFile); }

};

}  // namespace qk_prn_test
