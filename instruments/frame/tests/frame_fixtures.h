// Fixtures of the frame libraries' tests on the test host: the host
// started with libraries of the frame joined to its run directory,
// applications made from the fixtures of the calling test's tests/data
// (UTF-8) with the test's folder put in place of @DIR@, runs that end with
// the debug line "end", and text goldens (tests/data/golden/NAME, written
// anew with QK_UPDATE_GOLDEN=1).
//
// Threads: the GUI thread (the test's). Errors: false with the reason.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qk_err/record.h"
#include "frame_host.h"
#include "golden_files.h"
#include "section_compiler.h"
#include "test_host.h"
#include "w32/codepage.h"

namespace vi_frame_test {

namespace fs = std::filesystem;

// The host started with the libraries beside vi_basic.
inline bool StartWithLibraries(vi_basic_test::CTestHost& host, const std::vector<std::string>& libraries,
                               std::string& error) {
  if (!host.Start()) {
    error = host.Error;
    return false;
  }
  return AddLibraries(host, libraries, error);
}

// The fixture (UTF-8) with every @DIR@ replaced by folder, written into
// folder in code page 1250.
inline std::string PlaceFixture(const std::string& name, const fs::path& folder) {
  std::string text = vi_basic_test::ReadFile(vi_basic_test::FixturePath(name));
  const std::string dir = folder.string();
  for (std::size_t at = text.find("@DIR@"); at != std::string::npos; at = text.find("@DIR@", at + dir.size()))
    text.replace(at, 5, dir);
  const fs::path out = folder / name;
  std::ofstream(out, std::ios::binary) << w32::Utf8ToCp1250(text);
  return out.string();
}

// Runs the application until it writes the line "end" (or stops).
inline bool RunUntilEnd(vi_basic_test::CTestHost& host, const std::string& path, std::string& error) {
  if (!host.Run(path)) {
    // The compiler's own words on a text that did not compile.
    vi_basic_test::CSectionCompiler check;
    check.Compile(w32::Cp1250ToUtf8(vi_basic_test::ReadFile(path)));
    error = host.Error + ":";
    for (const std::string& message : check.Errors) error += " [" + message + "]";
    return false;
  }
  const bool ended = vi_basic_test::PumpUntil([&] {
    return !host.DebugLines.empty() && host.DebugLines.back() == "end";
  });
  if (!ended) {
    error = "the application did not reach its end; its lines:";
    for (const std::string& line : host.DebugLines) error += "\n  " + line;
  }
  return ended;
}

// Compares lines with a golden text of one line each (or writes it anew).
inline void ExpectGoldenLines(const std::string& name, const std::vector<std::string>& lines) {
  const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/" + name;
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  if (UpdateGoldens()) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(text, vi_basic_test::ReadFile(path)) << path;
}

}  // namespace vi_frame_test
