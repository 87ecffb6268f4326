// The golden sources compile through the real compiler and run two time
// steps in the runtime host (qk5run --stop-after 2), each in a folder of
// its own, and qkcheck, which checks a source as the development
// environment's compile does, passes every one without an error; a few
// at once (each takes free loopback ports for its
// administration service, so not too many are started together). The sets
// with hot keys use the keyboard instrument of the system instruments
// (vi_system.so of the run directory).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_program.h"

namespace run_tests {

namespace fs = std::filesystem;

const char* const kRunnable[] = {"single_panel",
                                 "config2_screen_taskbar1",
                                 "config2_screen_taskbar3_noresize",
                                 "config2_screen_taskbar3_resize",
                                 "areas",
                                 "areas_narrow",
                                 "tabs_top",
                                 "toggle_top",
                                 "buttons_left",
                                 "no_async_events",
                                 "selector_step",
                                 "screen_tabs_bottom_resize",
                                 "areas_keys",
                                 "buttons_bottom",
                                 "defaults",
                                 "menu_left",
                                 "panels_48",
                                 "toggle_right",
                                 "data_driven"};

TEST(GeneratedApplications, CompileAndRunTwoSteps) {
  const fs::path root = fs::temp_directory_path() / ("qkw_newa_run_" + std::to_string(::getpid()));
  fs::remove_all(root);
  constexpr std::size_t kAtOnce = 3;
  for (std::size_t first = 0; first < std::size(kRunnable); first += kAtOnce) {
    std::vector<std::unique_ptr<qk5run_test::CHostChild>> children;
    for (std::size_t k = first; k < std::min(first + kAtOnce, std::size(kRunnable)); ++k) {
      const char* name = kRunnable[k];
      const fs::path folder = root / name;
      fs::create_directories(folder);
      const fs::path app = folder / (std::string(name) + ".qk");
      fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "golden" / (std::string(name) + ".qk"), app);
      children.push_back(std::make_unique<qk5run_test::CHostChild>(
          folder, std::vector<std::string>{"--stop-after", "2", app.string()}, QK5RUN_PROGRAM,
          std::vector<std::pair<std::string, std::string>>{{"TZ", "UTC"}}));
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      SCOPED_TRACE(kRunnable[first + i]);
      EXPECT_EQ(0, children[i]->Wait()) << children[i]->Out() << children[i]->Err();
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

TEST(GeneratedApplications, CheckWithoutMessages) {
  const fs::path root = fs::temp_directory_path() / ("qkw_newa_check_" + std::to_string(::getpid()));
  fs::remove_all(root);
  // qkcheck lies beside the host.
  const std::string qkcheck = (fs::path(QK5RUN_PROGRAM).parent_path() / "qkcheck").string();
  constexpr std::size_t kAtOnce = 4;
  for (std::size_t first = 0; first < std::size(kRunnable); first += kAtOnce) {
    std::vector<std::unique_ptr<qk5run_test::CHostChild>> children;
    for (std::size_t k = first; k < std::min(first + kAtOnce, std::size(kRunnable)); ++k) {
      const char* name = kRunnable[k];
      const fs::path folder = root / name;
      fs::create_directories(folder);
      const fs::path app = folder / (std::string(name) + ".qk");
      fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "golden" / (std::string(name) + ".qk"), app);
      children.push_back(
          std::make_unique<qk5run_test::CHostChild>(folder, std::vector<std::string>{app.string()}, qkcheck));
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      SCOPED_TRACE(kRunnable[first + i]);
      EXPECT_EQ(0, children[i]->Wait()) << children[i]->Out() << children[i]->Err();
      EXPECT_EQ(std::string::npos, children[i]->Out().find(": error: ")) << children[i]->Out();
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace run_tests
