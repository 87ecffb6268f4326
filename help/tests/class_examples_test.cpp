// The examples of the class pages, run by the runtime host with the real
// instrument classes of the run directory: every instrument block of the
// pages together, after the instruments' preamble, in one application that
// must compile and start without a message. A class page with a
// hand-written paragraph holds an example, or says why it has none (its
// instrument needs something outside the application).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "child_program.h"
#include "hello_output.h"
#include "testkit/time_scale.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHelp = QK_HELP_DIR;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Unescape(std::string text) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                 {"&amp;", "&"}})
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

constexpr char kInstrumentBlock[] = "instrument\n";
constexpr char kNoExample[] = "<!-- no example: ";
constexpr char kInstrumentEnd[] = "end_instrument;\n";
// The start of every instrument of the examples, the 3D ones drawn by the
// software rasteriser, takes some 10 s in the sanitizer build on a quiet
// machine; it is waited for by the test's clock with the bound of a child
// run under the sanitizers (its seconds, followed by the load the wait
// meets: on a loaded machine the host's loading alone took minutes). The
// host's own time limit is only a backstop: the test stops the application
// once it runs, since a limit handed to the host is scaled once, at its
// start, and does not follow a load that comes later.
constexpr int kStartSeconds = qk5run_test::kChildWaitMs / 1000;
// How long the started examples run before the test stops them.
constexpr int kRunMs = 5000;

TEST(ClassExamples, EveryClassExampleRunsWithTheRealClasses) {
  const std::string overview = Read(kHelp / "Main" / "core" / "c3-05.htm");
  std::smatch preamble;
  ASSERT_TRUE(std::regex_search(overview, preamble, std::regex("name=\"preamble\"></a>[\\s\\S]*?<pre class=\"qk\">\\n([\\s\\S]*?)</pre>")));
  std::string application = Unescape(preamble[1]) + kInstrumentBlock;
  std::size_t examples = 0;
  const std::regex example("<pre class=\"qk-app\">\\n([\\s\\S]*?)</pre>");
  for (const auto& e : fs::directory_iterator(fs::path(QK_HELP_SOURCE_DIR) / "instr")) {
    const std::string name = e.path().stem().string();
    SCOPED_TRACE(name);
    const std::string page = Read(kHelp / "Instruments" / name / "instr" / (name + ".htm"));
    std::smatch m;
    // A class whose instrument needs things outside the application says so.
    if (page.find(kNoExample) != std::string::npos) continue;
    ASSERT_TRUE(std::regex_search(page, m, example)) << "a paragraph without an example";
    // An instrument block, whose instruments join those of the others.
    const std::string block = Unescape(m[1]);
    ASSERT_EQ(0u, block.rfind(kInstrumentBlock, 0));
    ASSERT_GE(block.size(), sizeof kInstrumentBlock + sizeof kInstrumentEnd);
    ASSERT_EQ(block.size() - (sizeof kInstrumentEnd - 1), block.rfind(kInstrumentEnd));
    application += block.substr(sizeof kInstrumentBlock - 1,
                                block.size() - (sizeof kInstrumentBlock - 1) - (sizeof kInstrumentEnd - 1));
    ++examples;
  }
  ASSERT_GT(examples, 10u);
  application += kInstrumentEnd;

  const fs::path folder = fs::temp_directory_path() / ("qk_help_class_examples_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "app");
  const fs::path file = folder / "app" / "examples.qk";
  std::ofstream(file, std::ios::binary) << application;
  const std::string backstop = std::to_string(testkit::BackstopSeconds(kStartSeconds));
  qk5run_test::CHostChild host(folder, {"--stop-after", backstop, file.string()}, QK5RUN_PROGRAM, {}, folder / "app");
  const auto startEnded = [&] {
    const std::string out = host.Out();
    return out.find(qk5run_test::kRunning) != std::string::npos ||
           out.find(qk5run_test::kStartFailed) != std::string::npos || !host.Running();
  };
  EXPECT_TRUE(testkit::WaitFor("the examples' application to start", startEnded, kStartSeconds * 1000,
                               [&] { return host.Out() + host.Err(); }));
  EXPECT_NE(std::string::npos, host.Out().find(qk5run_test::kRunning)) << host.Out() << host.Err();
  // The examples run their first steps before they are stopped, so that an
  // error of a running instrument reaches the output: the host ending by
  // itself in that time is one too.
  EXPECT_FALSE(testkit::PollUntil([&] { return !host.Running(); }, testkit::ScaledMs(kRunMs))) << host.Err();
  host.Signal(SIGTERM);
  EXPECT_EQ(0, host.Wait()) << host.Err();
  EXPECT_EQ(std::string::npos, host.Err().find(": error:")) << host.Err();
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace
