// What the plant example costs beside the hello example: both run by the
// runtime host for ten seconds, headless, from copies of their folders;
// the figure is hello's CPU seconds divided by the plant's (getrusage of
// each child), so that the generator's background events show as the
// share of the machine the plant takes above an application that only
// waits for its steps.
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../../hosts/qk5run/tests/child_program.h"
#include "ratio.h"
#include "testkit/example_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunSeconds = 10;

// CPU seconds of one run of an example (its folder and its file).
double ExampleCpu(const char* example) {
  const fs::path folder = fs::temp_directory_path() / ("bench_simdrv_" + std::to_string(::getpid()) + "_" + example);
  fs::remove_all(folder);
  fs::create_directories(folder);
  testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / example, folder / example);
  rusage before{}, after{};
  ::getrusage(RUSAGE_CHILDREN, &before);
  {
    qk5run_test::CHostChild child(
        folder, {"--stop-after", std::to_string(kRunSeconds), (folder / example / (std::string(example) + ".qk")).string()});
    child.Wait();
  }
  ::getrusage(RUSAGE_CHILDREN, &after);
  std::error_code ec;
  fs::remove_all(folder, ec);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
}

QK_COST_RATIO("plant_cpu_vs_hello_cpu", [] { return ExampleCpu("plant"); }, [] { return ExampleCpu("hello"); }, 1);

}  // namespace
