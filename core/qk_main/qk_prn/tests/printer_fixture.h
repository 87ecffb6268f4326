// Test set-up of the text printer: a temporary folder with the print
// folder, a copy file and recording stand-ins of the spooler's commands
// (`lpstat` answers from QKT_PRINTERS and QKT_DEFAULT_PRINTER; both record
// their argument vectors into one log, `lp` also the job's bytes), placed
// first on PATH. The environment is restored afterwards.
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

namespace qk_prn_test {

namespace fs = std::filesystem;

inline constexpr char kFakeLpstat[] = R"SH(#!/bin/sh
for a in lpstat "$@"; do printf '%s\n' "$a"; done >> "$QKT_SPOOL_LOG"
echo -- >> "$QKT_SPOOL_LOG"
case "$1" in
  -d)
    if [ -n "$QKT_DEFAULT_PRINTER" ]; then echo "system default destination: $QKT_DEFAULT_PRINTER"
    else echo "no system default destination"; fi
    exit 0 ;;
  -p*)
    name="${1#-p}"
    if [ -z "$name" ]; then
      if [ $# -lt 2 ]; then
        for p in $QKT_PRINTERS; do echo "printer $p is idle."; done
        exit 0
      fi
      name="$2"
    fi
    for p in $QKT_PRINTERS; do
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
cat >> "$QKT_JOB_FILE"
echo "request id is fake-1 (1 file(s))"
)SH";

inline std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PrinterEnvironment : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path bin;       // the stand-in commands
  fs::path emptyBin;  // a PATH without any spooler
  fs::path copyFile;
  fs::path printDir;

  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("qk_prn_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    bin = dir / "bin";
    emptyBin = dir / "nobin";
    printDir = dir / "print";
    copyFile = dir / "copy.txt";
    fs::create_directories(bin);
    fs::create_directories(emptyBin);
    Write(bin / "lpstat", kFakeLpstat);
    Write(bin / "lp", kFakeLp);
    ::chmod((bin / "lpstat").c_str(), 0755);
    ::chmod((bin / "lp").c_str(), 0755);
    for (const char* name : {"PATH", "QK_PRINT_DIR", "QKT_SPOOL_LOG", "QKT_JOB_FILE", "QKT_PRINTERS",
                             "QKT_DEFAULT_PRINTER"}) {
      const char* v = std::getenv(name);
      saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    setenv("QK_PRINT_DIR", printDir.c_str(), 1);
    setenv("QKT_SPOOL_LOG", (dir / "spool.log").c_str(), 1);
    setenv("QKT_JOB_FILE", (dir / "job.bin").c_str(), 1);
    WithoutSpooler();
  }

  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    fs::remove_all(dir);
  }

  static void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
  }

  // CUPS with the printers named (blank-separated) and a default printer.
  void WithSpooler(const char* printers, const char* defaultPrinter) {
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    setenv("QKT_PRINTERS", printers, 1);
    setenv("QKT_DEFAULT_PRINTER", defaultPrinter, 1);
  }
  void WithoutSpooler() { setenv("PATH", emptyBin.c_str(), 1); }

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

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace qk_prn_test
