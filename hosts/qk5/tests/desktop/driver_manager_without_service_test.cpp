// The driver manager of the environment with the real mouse, on both
// kinds of display, while the administration service does not run: the
// environment is given a loopback port of the service where nothing
// listens. "Nástroje" and its "Konfigurace ovladačů..." open the manager
// ("Správce ovladačů - konfigurace", its "Použít" disabled). A click on
// "Prohledat" searches the run directory and shows the box that says the
// list cannot be written without the service (its picture compared with
// its golden); while the box is open the environment repaints the part of
// the manager that the box uncovers when it is moved aside; a click on the
// box's OK answers it, and "Použít" is enabled. A click on "Zakázat" for
// the selected simulation driver and one on "Použít" give the same box,
// and "Použít" stays enabled; nothing has reached the machine store. Then
// the service (qksvc9x) starts on that port, beside the environment over
// the same machine store: a click on "Použít" saves the list there, the
// simulation driver of the run directory disabled (read back from the
// store's file), and disables "Použít".
//
// Where things are (points of the environment's window, which fills the
// screen): "Nástroje" in the visual page's menu bar and its driver item;
// (points of the manager's window) its "Zakázat", "Prohledat", "Použít"
// and "Zavřít".
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../../../../platform/views/tests/golden_files.h"
#include "registry_files.h"
#include "screen.h"

namespace driver_manager_desktop {

namespace fs = std::filesystem;
namespace dt = desktop_test;

constexpr int kToolsMenuX = 316, kMenuBarY = 30, kDriversItemX = 370, kDriversItemY = 98;
constexpr int kDisableX = 317, kDisableY = 258, kSearchX = 313, kSearchY = 426;
constexpr int kApplyX = 222, kApplyY = 477, kCloseX = 304, kCloseY = kApplyY;
// The rows and the half width of "Použít"'s text: dark when the button is
// enabled, grey when it is disabled.
constexpr int kApplyTextHalfHeight = 6, kApplyTextHalfWidth = 20;

// Fewer than one point in kRepaintedShare differs from the manager's
// first picture where the box lay, once it is painted again.
constexpr int kRepaintedShare = 20;

constexpr char kManagerName[] = "^Správce ovladačů - konfigurace$";
// The title of the box that tells why the found list is not kept (the
// busy window of the search bears it too).
constexpr char kBoxName[] = "^Správce ovladačů zařízení$";
// The manager's list in the machine store: its key, its values' names (a
// driver's path and its state, of the same number), their types as the
// store's file writes them, and the state's bit of a disabled driver.
constexpr char kDriverListKey[] = "Drivers";
constexpr char kDriverPrefix[] = "Drv_", kStatePrefix[] = "Sta_";
constexpr char kStringData[] = "sz:\"", kNumberData[] = "dword:";
constexpr unsigned long kDisabledState = 0x1;

// The administration service of the run directory, started as the
// harness starts the hosts.
std::string ServiceProgram() { return (fs::path(QK_DESKTOP_QK5).parent_path() / "qksvc9x").string(); }

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

class DriverManagerWithoutService : public dt::CPlantTest {
 protected:
  void SetUp() override {
    dt::CPlantTest::SetUp();
    if (HasFatalFailure()) return;
    Port = desktop::ClaimedLoopbackPort();
    ASSERT_NE(0, Port) << "no loopback port free";
    fs::create_directories(Folder / "machine");
    // The environment and the service share the machine store, the port
    // and the address of the loopback.
    Shared = {{"QK_MACHINE_HOME", (Folder / "machine").string()},
              {"QK_ADMIN_PORT", std::to_string(Port)},
              {"QK_ADMIN_ADDRESS", "127.0.0.1"}};
  }

  // The values of the driver list that the machine store's file holds.
  std::map<std::string, std::string> StoredList() const {
    return dt::KeyValues(dt::MachineHive(Folder / "machine"), kDriverListKey);
  }
  // Whether the stored list holds the driver of that path with the
  // disabled state.
  static bool ListsDisabled(const std::map<std::string, std::string>& list, const std::string& path) {
    for (const auto& [name, data] : list) {
      if (name.rfind(kDriverPrefix, 0) != 0 || data != kStringData + path + "\"") continue;
      const auto state = list.find(kStatePrefix + name.substr(std::strlen(kDriverPrefix)));
      return state != list.end() && state->second.rfind(kNumberData, 0) == 0 &&
             (std::stoul(state->second.substr(std::strlen(kNumberData)), nullptr, 16) & kDisabledState) != 0;
    }
    return false;
  }

  // Whether "Použít" shows enabled in the manager's picture.
  static bool ApplyEnabled(const QImage& manager) {
    if (manager.isNull()) return false;
    for (int y = kApplyY - kApplyTextHalfHeight; y <= kApplyY + kApplyTextHalfHeight; ++y)
      if (dt::TextOnRow(manager, y, kApplyX - kApplyTextHalfWidth, kApplyX + kApplyTextHalfWidth)) return true;
    return false;
  }
  // Waits until the manager's settled picture shows "Použít" enabled (or
  // disabled); the last picture in manager.png.
  bool WaitApply(bool enabled) {
    return desktop::WaitUntil(
        [&] { return ApplyEnabled(dt::SettledWindow(X, Manager, Folder / "manager.png")) == enabled; });
  }
  bool ClickManager(int x, int y) { return X.Click(ManagerAt.X + x, ManagerAt.Y + y); }

  // Nástroje → "Konfigurace ovladačů...", and the manager's window once
  // its picture has settled (Manager, ManagerAt).
  void OpenManager() {
    X.Activate(Main);
    const std::vector<desktop::TWindow> shown = X.FindWindows("", Qk5->Pid());
    ASSERT_TRUE(X.Click(At.X + kToolsMenuX, At.Y + kMenuBarY));
    ASSERT_NE(0u, X.WaitNewWindow(shown, Qk5->Pid())) << "the menu did not open";
    ASSERT_TRUE(X.Click(At.X + kDriversItemX, At.Y + kDriversItemY));
    Manager = X.WaitWindow(kManagerName, Qk5->Pid());
    ASSERT_NE(0u, Manager) << "the driver manager did not open\n" << Qk5->Err();
    ASSERT_TRUE(X.WaitSteady(Manager));
    const auto g = X.Geometry(Manager);
    ASSERT_TRUE(g);
    ManagerAt = *g;
  }

  // The toolkit's box of that title: a dialog window, which neither the
  // manager nor the search's busy window is; 0 when none came in time.
  desktop::TWindow WaitBox(const std::string& name) {
    desktop::TWindow box = 0;
    desktop::WaitUntil([&] {
      for (const desktop::TWindow w : X.FindWindows(name, Qk5->Pid())) {
        std::string type;
        if (X.IsViewable(w) && X.Run({"xprop", "-id", std::to_string(w), "_NET_WM_WINDOW_TYPE"}, &type) == 0 &&
            type.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos)
          box = w;
      }
      return box != 0;
    });
    return box;
  }
  // The box that tells the list was not written: its picture is the
  // golden's (the text, the information icon, OK; on bare X also its
  // title above the text, which names the window it came from: after).
  void ExpectUnsavedBox(desktop::TWindow box, const std::string& after) {
    const QImage told = dt::SettledWindow(X, box, Folder / ("box_" + after + ".png"));
    ASSERT_FALSE(told.isNull());
    ExpectGolden(WithWindowManager() ? "driver_list_unsaved_box" : "driver_list_unsaved_box_bare_" + after, told, 8,
                 0.002);
  }
  void AnswerBox(desktop::TWindow box) {
    ASSERT_TRUE(dt::ClickBoxButton(X, box, dt::kOkFromRight));
    ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); })) << "the click on OK did not answer";
  }

  int Port = 0;
  std::vector<std::pair<std::string, std::string>> Shared;
  desktop::TWindow Manager = 0;
  desktop::TRect ManagerAt;
};

TEST_P(DriverManagerWithoutService, TheListItCouldNotSaveIsSavedByApplyOnceTheServiceRuns) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant(Shared));
  ASSERT_NO_FATAL_FAILURE(OpenManager());
  const QImage opened = dt::SettledWindow(X, Manager, Folder / "manager.png");
  ASSERT_FALSE(ApplyEnabled(opened)) << "\"Použít\" enabled before any change (manager.png)";

  ASSERT_TRUE(ClickManager(kSearchX, kSearchY));
  desktop::TWindow box = WaitBox(kBoxName);
  ASSERT_NE(0u, box) << "no box after the search\n" << Qk5->Err();
  ASSERT_NO_FATAL_FAILURE(ExpectUnsavedBox(box, "search"));
  // The box moved off the manager: the part it covered is the manager's
  // picture again, painted while the box waits for its answer (but for
  // the focus frame that the list gave to "Prohledat"; the box's own
  // picture left there would differ nearly everywhere).
  const auto boxAt = X.Geometry(box);
  ASSERT_TRUE(boxAt);
  const int left = std::max(boxAt->X, ManagerAt.X) - ManagerAt.X;
  const int top = std::max(boxAt->Y, ManagerAt.Y) - ManagerAt.Y;
  const int right = std::min(boxAt->X + boxAt->Width, ManagerAt.X + ManagerAt.Width) - ManagerAt.X;
  const int bottom = std::min(boxAt->Y + boxAt->Height, ManagerAt.Y + ManagerAt.Height) - ManagerAt.Y;
  ASSERT_TRUE(right > left && bottom > top) << "the box does not cover the manager";
  const int belowY = ManagerAt.Y + ManagerAt.Height + 2 * dt::kTitleHeight;
  ASSERT_TRUE(X.MoveWindow(box, 0, belowY));
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const auto g = X.Geometry(box);
    return g && g->Y >= belowY;
  }));
  EXPECT_TRUE(desktop::WaitUntil([&] {
    const QImage now = dt::SettledWindow(X, Manager, Folder / "uncovered.png");
    const int area = (right - left) * (bottom - top);
    return dt::DifferingPoints(now, opened, left, top, right - left, bottom - top) * kRepaintedShare < area;
  })) << "the manager was not painted under the box (uncovered.png)";
  ASSERT_NO_FATAL_FAILURE(AnswerBox(box));
  EXPECT_TRUE(WaitApply(true)) << "\"Použít\" not enabled after the search (manager.png)";

  // The search selects the last driver it lists, the run directory's
  // simulation driver.
  ASSERT_TRUE(ClickManager(kDisableX, kDisableY));
  ASSERT_TRUE(ClickManager(kApplyX, kApplyY));
  box = WaitBox(kManagerName);
  ASSERT_NE(0u, box) << "no box after \"Použít\"\n" << Qk5->Err();
  ASSERT_NO_FATAL_FAILURE(ExpectUnsavedBox(box, "apply"));
  ASSERT_NO_FATAL_FAILURE(AnswerBox(box));
  EXPECT_TRUE(WaitApply(true)) << "\"Použít\" not enabled after a save that failed (manager.png)";
  EXPECT_TRUE(StoredList().empty());

  desktop::CProgram& service = Start(ServiceProgram(), {"-q"}, Shared, "service");
  ASSERT_TRUE(desktop::WaitUntil([&] { return desktop::LoopbackListening(Port); })) << service.Err();
  ASSERT_TRUE(ClickManager(kApplyX, kApplyY));
  const std::string simulation = Lower((desktop::RunDirectory() / "simdrv.so").string());
  std::map<std::string, std::string> stored;
  EXPECT_TRUE(desktop::WaitUntil([&] {
    stored = StoredList();
    return ListsDisabled(stored, simulation);
  })) << "the machine store does not list " << simulation << " disabled (" << stored.size() << " values)\n"
      << service.Err() << Qk5->Err();
  EXPECT_TRUE(WaitApply(false)) << "\"Použít\" still enabled after the save (manager.png)";

  ASSERT_TRUE(ClickManager(kCloseX, kCloseY));
  EXPECT_TRUE(X.WaitNoWindow(kManagerName, Qk5->Pid()));
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

QK_DESKTOP_CASES(DriverManagerWithoutService);

}  // namespace driver_manager_desktop
