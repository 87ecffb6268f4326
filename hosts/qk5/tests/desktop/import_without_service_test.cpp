// The environment on a desktop with neither the administration service nor
// any server: it opens an application that imports a section it does not
// require, F5 from the keyboard runs it at once (the server's dotted
// address needs no look-up, the browser finds nothing, the section counts
// as connected and polls) and its timer reports while it runs. The
// fixture ends the environment.
#include <chrono>
#include <cstddef>
#include <string>

#include "desktop_fixture.h"

namespace {

// The environment's log line of a started project (the program writes its
// log in UTF-8).
constexpr char kRunning[] = "Správa modulů - projekt je úspěšně spuštěn";

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class ImportWithoutService : public desktop::CDesktopTest {};

TEST_P(ImportWithoutService, F5RunsTheApplicationAtOnce) {
  const desktop::fs::path app = Folder / "app" / "imports.qk";
  desktop::fs::create_directories(app.parent_path());
  desktop::fs::copy_file(desktop::fs::path(QK5RUN_TEST_DATA_DIR) / "imports.qk", app);
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "120", "/I", app.string()});
  const desktop::TWindow main = X.WaitWindow("Quorvik Lab - .*imports.qk", qk5.Pid());
  ASSERT_NE(0u, main) << qk5.Err();
  ASSERT_TRUE(X.Activate(main));
  const auto where = X.Geometry(main);
  ASSERT_TRUE(where);
  // The pointer over the window, so that a display without a window
  // manager gives it the keys too.
  ASSERT_TRUE(X.MoveMouse(where->X + where->Width / 2, where->Y + where->Height / 2));
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(X.Key("F5"));
  ASSERT_TRUE(qk5.WaitOutput(kRunning, 10000)) << qk5.Out() << qk5.Err();
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
  EXPECT_LT(took.count(), 2000) << "the start waited";
  EXPECT_TRUE(desktop::WaitUntil([&] { return Occurrences(qk5.Out(), "client level = ") >= 2; }, 10000))
      << qk5.Out();
  EXPECT_TRUE(qk5.Running()) << qk5.Err();
}

QK_DESKTOP_CASES(ImportWithoutService);

}  // namespace
