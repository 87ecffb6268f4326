// What the tests of lost records share: an application of the test
// written into a folder of its own and run by the built runtime host as a
// child (the real compiler and kernel), the application's own handshake
// with the test (it archives its first records, says so on the debug list
// and goes on once the file "go" exists in its folder), and the entries of
// the child's error list read from its standard output: a time-stamped
// "E [...] " line and the "E   * " lines under it.
//
// Threads: the test's. Errors: test failures; a child that does not say
// what the test waits for fails the wait with its output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"

namespace vi_store_losses {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;

// One entry of the error list: its text after the time stamp, and the
// texts of its detail lines after "  * ".
struct TEntry {
  std::string Head;
  std::vector<std::string> Details;
  bool operator==(const TEntry&) const = default;
};

inline void PrintTo(const TEntry& e, std::ostream* os) {
  *os << e.Head;
  for (const std::string& d : e.Details) *os << " | " << d;
}

inline std::vector<TEntry> ErrorEntries(const std::string& out) {
  std::vector<TEntry> entries;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("E   * ", 0) == 0) {
      if (!entries.empty()) entries.back().Details.push_back(line.substr(6));
    } else if (line.rfind("E [", 0) == 0) {
      const std::size_t end = line.find("] ");
      entries.push_back({end == std::string::npos ? line : line.substr(end + 2), {}});
    }
  }
  return entries;
}

// The entries whose head begins with the text.
inline std::vector<TEntry> EntriesOf(const std::string& out, const std::string& head) {
  std::vector<TEntry> found;
  for (const TEntry& e : ErrorEntries(out))
    if (e.Head.rfind(head, 0) == 0) found.push_back(e);
  return found;
}

// The sequencer of the handshake: a record a tick through the archiver
// arch (and through the procedure that the caller's line names), n counting
// them; after `first` records it says "first" and waits for the file go in
// the folder, then goes on to `last` and says "done". period: the tick (s).
inline std::string Sequencer(const fs::path& folder, int first, int last, const std::string& alsoEachRecord = "",
                             const std::string& period = "0.05") {
  const std::string f = std::to_string(first), l = std::to_string(last);
  return "var\n  n : real {init_value = 0};\n  go : boolean {init_value = false};\n"
         "  ok : boolean {init_value = false};\n  code : longcard {init_value = 0};\nend_var;\n"
         "timer\n  sequencer tick;\n    timer = " + period + ";\n    procedure OnActivate();\n    begin\n"
         "      if (n = " + f + ") and not go then files.FileExists('" + (folder / "go").string() +
         "', &go, &ok, &code) end;\n"
         "      if ((n < " + f + ") or go) and (n < " + l + ") then\n"
         "        n = n + 1;\n        arch.DoArchive();\n" + alsoEachRecord +
         "        if n = " + f + " then core.DebugOutput('first') end;\n"
         "        if n = " + l + " then core.DebugOutput('done') end\n"
         "      end\n    end_procedure;\n  end_sequencer;\nend_timer;\n";
}

// A folder of the test's own (removed when the test passed) with the
// application's folder app in it.
class CLossFolder {
 public:
  CLossFolder() {
    Path = fs::temp_directory_path() / ("vi_store_losses_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Path);
    fs::create_directories(Path / "app");
  }
  ~CLossFolder() {
    std::error_code ec;
    if (!::testing::Test::HasFailure()) fs::remove_all(Path, ec);
  }
  CLossFolder(const CLossFolder&) = delete;
  CLossFolder& operator=(const CLossFolder&) = delete;
  fs::path App() const { return Path / "app"; }
  // The application's text into app/name.
  fs::path Write(const std::string& name, const std::string& text) const {
    std::ofstream(App() / name, std::ios::binary) << text;
    return App() / name;
  }
  fs::path Path;
};

// The texts of one field of a dBase file's records, read field by field
// by the header's counts (a reader of the test's own, not the engine's).
inline std::vector<std::string> DbfFieldTexts(const fs::path& file, const std::string& field) {
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> texts;
  if (b.size() < 32) return texts;
  const auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(b[at])) | std::size_t(std::uint8_t(b[at + 1])) << 8; };
  const std::size_t records = u16(4) | u16(6) << 16, header = u16(8), length = u16(10);
  std::size_t offset = 1, width = 0;
  for (std::size_t at = 32; at + 32 <= header && b[at] != '\r'; at += 32) {
    const std::size_t w = std::uint8_t(b[at + 16]);
    if (std::string(b.c_str() + at) == field) {
      width = w;
      break;
    }
    offset += w;
  }
  for (std::size_t r = 0; r < records && width > 0 && header + (r + 1) * length <= b.size(); ++r) {
    std::string t = b.substr(header + r * length + offset, width);
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    texts.push_back(t);
  }
  return texts;
}

// Waits until the child's output holds the debug line.
inline ::testing::AssertionResult SaysOnItsDebugList(CHostChild& child, const std::string& text) {
  if (qk5run_test::WaitUntil([&] {
        return child.Out().find("] " + text + "\n") != std::string::npos || !child.Running();
      }) &&
      child.Out().find("] " + text + "\n") != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no line \"" << text << "\"\n" << child.Out() << child.Err();
}

// Lets the application go on past its first records.
inline void Go(const CLossFolder& folder) { std::ofstream(folder.App() / "go") << "go"; }

}  // namespace vi_store_losses
