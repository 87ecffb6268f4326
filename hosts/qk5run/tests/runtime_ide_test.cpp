// The runtime host's environment: loading a module's source, compile
// messages in qkcheck's form with line and column, and the stop report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk5run/runtime_ide.h"
#include "qk_expr/source_buffer.h"
#include "qk_main/automaton.h"
#include "qk_main/project.h"
#include "rtbase/str.h"
#include "views/view.h"
#include "w32/errors.h"

namespace {

namespace fs = std::filesystem;
using namespace qk::literals;
using qk::DWORD;
using qk::INT;

// Stands in for a project's module: the environment asks it for its file path and gets Path, which
// stays empty in the test of a module without a name.
class CIdeTestModule : public qk_main::CProjectElement {
 public:
  std::string Path;
  void GetFilePath(DWORD high, char* buf) override { rtbase::StrAssign(high, buf, DWORD(Path.size()), Path.c_str()); }
};

// Reads until end of file, which a pipe reports only once its write end is closed; a caller that
// still holds that end open would block here for good.
std::string Qk5runDrain(int fd) {
  std::string got;
  char buf[512];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, std::size_t(n));
  return got;
}

class Qk5runRuntimeIDE : public ::testing::Test {
 protected:
  fs::path folder;
  std::unique_ptr<qk5run::CRuntimeIDE> environment;
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    environment = std::make_unique<qk5run::CRuntimeIDE>();
    // The process id keeps test programs running side by side out of each other's folder, and the
    // removal below clears what an earlier run with the same id left.
    folder = fs::temp_directory_path() / ("qk5run_ide_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    environment->Done();
    environment.reset();
    // With an error code remove_all does not throw, so a failed clean-up does not fail the test.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

TEST_F(Qk5runRuntimeIDE, LoadsTheModulesFileAndAnswersTwoForAMissingOne) {
  const std::string text = "settings end_settings;\n";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // LoadModule reads it.
  std::ofstream(folder / "plant.qk", std::ios::binary) << text;
  CIdeTestModule module;
  module.Path = (folder / "plant.qk").string();
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  ASSERT_EQ(0u, environment->LoadModule(nullptr, &module, buffer));
  ASSERT_NE(nullptr, buffer);
  EXPECT_EQ(text.size(), buffer->GetDataSize());
  std::string back(text.size(), '\0');
  ASSERT_TRUE(buffer->GetSourceText(0, DWORD(text.size()), back.data()));
  EXPECT_EQ(text, back);

  CIdeTestModule missing;
  missing.Path = (folder / "nosuch.qk").string();
  qk_expr::CSourceTextBuffer* none = nullptr;
  EXPECT_EQ(w32::ERROR_FILE_NOT_FOUND, environment->LoadModule(nullptr, &missing, none));
  EXPECT_EQ(nullptr, none);
  CIdeTestModule unnamed;
  EXPECT_EQ(w32::ERROR_FILE_NOT_FOUND, environment->LoadModule(nullptr, &unnamed, none));
}

TEST_F(Qk5runRuntimeIDE, CompileMessagesNameThePathLineAndColumnInUtf8) {
  // Offsets in this text: a is 0, bb starts at 2 and ccc at 5. So offset 5 is reported as 3:1 and
  // offset 3, the second b, as 2:2.
  std::ofstream(folder / "m.qk", std::ios::binary) << "a\nbb\nccc";
  CIdeTestModule module;
  module.Path = (folder / "m.qk").string();
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  ASSERT_EQ(0u, environment->LoadModule(nullptr, &module, buffer));
  int fds[2];
  ASSERT_EQ(0, ::pipe(fds));
  environment->MessageFd = fds[1];
  const char* detail = "chybí středník"_cz;
  // The number before each text is its length or an upper bound: 511 exceeds the detail, which
  // still ends at its terminator. An empty object name drops its part of the line, and offset -1
  // drops line and column.
  environment->AddCompileWarningInternal(true, 0, &module, 5, 0, ", objekt: ", 5, "gauge", ", chyba: ", 511, detail);
  environment->AddCompileWarningInternal(false, 0, &module, 3, 0, ", objekt: ", 0, "", ", chyba: ", 3, "odd");
  environment->AddCompileWarningInternal(true, 0, &module, -1, 0, ", objekt: ", 0, "", ", chyba: ", 511, "whole");
  ::close(fds[1]);
  const std::string out = Qk5runDrain(fds[0]);
  ::close(fds[0]);
  const std::string path = module.Path;
  EXPECT_EQ(path + ":3:1: error: gauge: chybí středník\n" + path + ":2:2: warning: odd\n" + path +
                ": error: whole\n",
            out);
}

TEST_F(Qk5runRuntimeIDE, OnlyAFullStopEndsTheRunAndSaysWhetherAnErrorCausedIt) {
  std::vector<bool> stops;
  environment->OnStopped = [&](bool afterError) { stops.push_back(afterError); };
  environment->NotifyEvent(qk5run::kNotifyStopped, qk_main::skPartial, 0, 0);
  environment->NotifyEvent(qk5run::kNotifyStopped, qk_main::skPartialAfterError, 0, 0);
  EXPECT_TRUE(stops.empty());
  environment->NotifyEvent(qk5run::kNotifyStopped, qk_main::skFull, 0, qk_main::smNormal);
  environment->NotifyEvent(qk5run::kNotifyStopped, qk_main::skFullAfterError, 0, qk_main::smNormal);
  environment->NotifyEvent(qk5run::kNotifyCompileStart, 0, qk_main::cfRunAfterCompile, 0);  // no manager: nothing
  // Two entries from five events: skFull gives false, then skFullAfterError gives true.
  EXPECT_EQ((std::vector<bool>{false, true}), stops);
}

TEST(Qk5runSourceLineColumn, CountsLinesAndColumnsFromOne) {
  const std::string text = "ab\ncd\n\ne";
  // The text has 8 characters, with line ends at 2, 5 and 6. A line end belongs to the line it
  // closes (offset 2 is 1:3), offset 7 is the e at 4:1, and 8 is just past it. Offsets outside are
  // clamped: -1 to the start, 100 to the end at 4:2.
  const struct {
    INT Offset, Line, Column;
  } cases[] = {{-1, 1, 1}, {0, 1, 1}, {2, 1, 3}, {3, 2, 1}, {7, 4, 1}, {8, 4, 2}, {100, 4, 2}};
  for (const auto& c : cases) {
    INT line = 0, column = 0;
    qk5run::SourceLineColumn(text, c.Offset, line, column);
    EXPECT_EQ(c.Line, line) << c.Offset;
    EXPECT_EQ(c.Column, column) << c.Offset;
  }
}

}  // namespace
