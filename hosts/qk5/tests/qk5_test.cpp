// The development environment's program: its command line, and the built
// program run headless as a child process: it starts with and without an
// application, writes the picture of its window, closes at the time limit
// and on SIGTERM, and, started by its instance id beside the administration
// service (at test ports), registers as an instance the service lists; on
// a private X display, a click on the menu's Run starts the plant, whose
// panel the screen then shows.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plant_copy.h"
#include "qk5/command_line.h"
#include "qk_ipc/module.h"
#include "service_fixture.h"
#include "desktop.h"

namespace {

namespace fs = std::filesystem;
using admintest::ChildProgram;
using qk::DWORD;

constexpr char kInstanceText[] = "0123456789ABCDEF";
const qk_ipc::TUniqueId kTool{0x7001, 0x165};

TEST(Qk5CommandLine, TheFileGoesToTheWindowQuotedWithItsFullPathAndTheOptionsAsTheyStand) {
  const std::string cwd = fs::current_path().string();
  struct Case {
    std::vector<std::string> args;
    std::string windowLine;
    bool stopAfter;
  } cases[] = {
      {{}, "", false},
      {{"/T", "/i"}, "/T /i", false},
      {{"plant.qk", "/T"}, "/F=\"" + cwd + "/plant.qk\" /T", false},
      {{"--stop-after", "5", "/tmp/a/../b.qk", "/id:0123456789ABCDEF"}, "/F=\"/tmp/b.qk\"", true},
      // A name with a drive is the system's: the layer maps it, as given.
      {{"C:\\plant\\plant.qk"}, "/F=\"C:\\plant\\plant.qk\"", false},
      {{"/T", "d:plant.qk"}, "/F=\"d:plant.qk\" /T", false},
  };
  for (const Case& c : cases) {
    qk5::TEnvironmentCommandLine got;
    ASSERT_TRUE(qk5::ParseEnvironmentCommandLine(c.args, got)) << got.Error;
    EXPECT_EQ(c.windowLine, got.WindowLine);
    EXPECT_EQ(c.stopAfter, got.StopAfterGiven);
  }
  qk5::TEnvironmentCommandLine withId;
  ASSERT_TRUE(qk5::ParseEnvironmentCommandLine({"/id:0123456789ABCDEF"}, withId));
  EXPECT_TRUE(qk_ipc::IsDefined(withId.InstanceId));
  // The file name goes to the window in code page 1250.
  qk5::TEnvironmentCommandLine czech;
  ASSERT_TRUE(qk5::ParseEnvironmentCommandLine({"/tmp/čerpadla.qk"}, czech));
  EXPECT_EQ("/F=\"/tmp/\xE8" "erpadla.qk\"", czech.WindowLine);
}

TEST(Qk5CommandLine, RefusesWrongLines) {
  const std::vector<std::vector<std::string>> wrong = {
      {"-x"}, {"a.qk", "b.qk"}, {"--stop-after"}, {"--stop-after", "0"}, {"/id:xyz"}, {""},
      {"/tmp/a\"b.qk"}, {"/tmp/日本.qk"},
  };
  for (const auto& args : wrong) {
    qk5::TEnvironmentCommandLine got;
    EXPECT_FALSE(qk5::ParseEnvironmentCommandLine(args, got)) << (args.empty() ? "" : args[0]);
    EXPECT_FALSE(got.Error.empty());
  }
}

// Whether the process has a handler for the signal (its status's SigCgt).
bool CatchesSignal(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1u;
  return false;
}

class Qk5Program : public admintest::CServiceTest {
 protected:
  void SetUp() override { MakeFolder("qk5_program"); }
  ChildProgram Start(const std::vector<std::string>& args) {
    return ChildProgram(QK5_PROGRAM, args, folder / "qk5.err", env);
  }
  std::string Err() const {
    std::stringstream s;
    s << std::ifstream(folder / "qk5.err").rdbuf();
    return s.str();
  }

};

// The dark pixels of the picture's upper left quarter, where the text
// editor shows the first lines of a source (and its frame).
int DarkPixelsOfTheText(const QImage& image) {
  int dark = 0;
  for (int y = image.height() / 10; y < image.height() / 2; ++y)
    for (int x = 0; x < image.width() / 2; ++x)
      if (qGray(image.pixel(x, y)) < 100) ++dark;
  return dark;
}

TEST_F(Qk5Program, ClosesAtTheTimeLimitWithThePictureOfItsWindowShowingTheFileItOpened) {
  fs::copy(fs::path(QK_BASIC_PLANT_DIR), folder / "app" / "plant", fs::copy_options::recursive);
  const fs::path plant = folder / "app" / "plant" / "plant.qk";
  const std::string original = [&] {
    std::stringstream s;
    s << std::ifstream(plant, std::ios::binary).rdbuf();
    return s.str();
  }();
  // The drive C of the system's names is the test's folder.
  env.emplace_back("QK_DRIVE_C", folder.string());
  struct Case {
    const char* What;
    std::vector<std::string> Args;
  } cases[] = {
      {"empty", {"/T"}},
      {"with the plant", {"/T", plant.string()}},
      {"with the plant by its drive", {"/T", "C:\\app\\plant\\plant.qk"}},
  };
  std::vector<int> dark;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path picture = folder / (std::string(c.What) + ".png");
    std::vector<std::string> args = {"--stop-after", "2", "--snapshot", picture.string()};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    ChildProgram program = Start(args);
    EXPECT_EQ(0, program.Wait(60000)) << Err();
    const QImage image(QString::fromStdString(picture.string()));
    ASSERT_FALSE(image.isNull()) << Err();
    EXPECT_GT(image.width(), 100);
    EXPECT_GT(image.height(), 100);
    dark.push_back(DarkPixelsOfTheText(image));
  }
  // The plant's source fills the text editor, opened by either name; the
  // empty one shows only its frame lines there.
  EXPECT_GT(dark[1], dark[0] + 1000);
  EXPECT_GT(dark[2], dark[0] + 1000);
  // Nothing was written beside the application, and it is unchanged.
  EXPECT_FALSE(fs::exists(folder / "app" / "plant" / "plant.BAK"));
  std::stringstream after;
  after << std::ifstream(plant, std::ios::binary).rdbuf();
  EXPECT_EQ(original, after.str());
}

// A site key that a guesser could find is refused before the window
// opens, with a line that says what a key needs (and not the key).
TEST_F(Qk5Program, AWeakSiteKeyIsRefusedAtTheStartWithWhatAKeyNeeds) {
  env.emplace_back("QK_LINK_KEY", "MyPlantSiteKeyForTheStation");
  ChildProgram program = Start({"--stop-after", "2", "/T"});
  EXPECT_EQ(1, program.Wait(60000)) << Err();
  EXPECT_NE(std::string::npos, Err().find("qk5: the site key (QK_LINK_KEY) is too weak")) << Err();
  EXPECT_NE(std::string::npos, Err().find("openssl rand -base64 32")) << Err();
  EXPECT_EQ(std::string::npos, Err().find("MyPlantSiteKeyForTheStation")) << Err();
}

// A file of the command line that is not there: the window's box names
// it, the window stays open until the time limit, and nothing is written
// where the file would be.
TEST_F(Qk5Program, AMissingFileOfTheCommandLineGivesTheWindowsBoxAndWritesNothing) {
  const fs::path missing = folder / "app" / "missing.qk";
  ChildProgram program = Start({"--stop-after", "2", "/T", missing.string()});
  EXPECT_EQ(0, program.Wait(60000)) << Err();
  const std::string err = Err();
  EXPECT_NE(std::string::npos, err.find("Soubor nelze otevřít:\n" + missing.string())) << err;
  EXPECT_TRUE(fs::is_empty(folder / "app"));
}

TEST_F(Qk5Program, SIGTERMClosesTheWindowAndEndsTheProgram) {
  // The signal goes once the program catches it (a signal before the
  // window exists closes it as soon as it does).
  const fs::path out = folder / "qk5.out";
  ChildProgram program("/bin/sh", {"-c", "exec \"$0\" > \"" + out.string() + "\"", QK5_PROGRAM},
                       folder / "qk5.err", env);
  ASSERT_TRUE(admintest::WaitFor([&] { return CatchesSignal(program.Pid(), SIGTERM); })) << Err();
  program.Signal(SIGTERM);
  EXPECT_EQ(0, program.Wait(30000)) << Err();
}

// Three environments on one source: the second is told that the first
// has it open; when the first has ended, a third is told too, since the
// second still has it; the mark goes with the last of them.
TEST_F(Qk5Program, EveryEnvironmentOnASourceMarksItUntilTheLastEnds) {
  fs::create_directories(folder / "app");
  const fs::path hello = folder / "app" / "hello.qk";
  fs::copy_file(fs::path(QK_EXAMPLES_DIR) / "hello" / "hello.qk", hello);
  const fs::path mark = folder / "app" / ".hello.qk.lock";
  const std::string told = std::string("Aplikace je otevřena v jiném vývojovém prostředí:\n") + hello.string();
  const auto errOf = [&](const char* name) {
    std::stringstream t;
    t << std::ifstream(folder / name).rdbuf();
    return t.str();
  };
  ChildProgram first(QK5_PROGRAM, {"--stop-after", "120", "/T", hello.string()}, folder / "first.err", env);
  ASSERT_TRUE(admintest::WaitFor([&] { return fs::exists(mark); })) << errOf("first.err");
  ChildProgram second(QK5_PROGRAM, {"--stop-after", "120", "/T", hello.string()}, folder / "second.err", env);
  ASSERT_TRUE(admintest::WaitFor([&] { return errOf("second.err").find(told) != std::string::npos; }))
      << errOf("second.err");
  first.Signal(SIGTERM);
  EXPECT_EQ(0, first.Wait(30000)) << errOf("first.err");
  ChildProgram third(QK5_PROGRAM, {"--stop-after", "2", "/T", hello.string()}, folder / "third.err", env);
  EXPECT_EQ(0, third.Wait(60000)) << errOf("third.err");
  EXPECT_NE(std::string::npos, errOf("third.err").find(told)) << errOf("third.err");
  EXPECT_TRUE(fs::exists(mark));
  second.Signal(SIGTERM);
  EXPECT_EQ(0, second.Wait(30000)) << errOf("second.err");
  EXPECT_FALSE(fs::exists(mark));
}

TEST_F(Qk5Program, StartedByItsInstanceIdItIsKnownToTheService) {
  ASSERT_NO_FATAL_FAILURE(StartService(QKSVC9X_PATH, kTool));
  qk_ipc::TUniqueId instance = qk_ipc::undefUniqueId;
  ASSERT_TRUE(qk_ipc::TextToUniqueId(kInstanceText, sizeof kInstanceText - 1, instance));
  ChildProgram program = Start({std::string("/id:") + kInstanceText, "--stop-after", "60"});
  // The service relays the instance's first state record, under its id,
  // to the tools; it lists an instance in its table once an application
  // runs there with a data server.
  const bool registered = admintest::WaitFor([&] {
    for (const auto& r : tool->Records())
      if (qk_ipc::GetAdminId(r.data()) == qk_ipc::aiNotifyState1 && qk_ipc::GetSystemId(r.data()) == instance)
        return true;
    return false;
  });
  EXPECT_TRUE(registered) << Err();
  program.Signal(SIGTERM);
  EXPECT_EQ(0, program.Wait(30000)) << Err();
}

// The environment in a real window on a private X display, beside the
// administration service: a click of the X test extension on "Aplikace"
// and one on its "Spustit aplikaci" run the plant inside the environment
// (which makes itself small while it runs); the screen shows the plant's
// panel at the display's corner, with its values, and the service lists
// the instance with the running application.
TEST_F(Qk5Program, InARealWindowTheMenusRunStartsThePlant) {
  desktop::CDisplay x;
  // The whole window fits the screen.
  ASSERT_TRUE(x.Start(1280, 1024)) << x.Error;
  ASSERT_NO_FATAL_FAILURE(StartService(QKSVC9X_PATH, kTool));
  qk_ipc::TUniqueId instance = qk_ipc::undefUniqueId;
  ASSERT_TRUE(qk_ipc::TextToUniqueId(kInstanceText, sizeof kInstanceText - 1, instance));
  const fs::path plant = qk5_test::CopyPlant(folder / "app");
  const fs::path out = folder / "qk5.out";
  std::vector<std::pair<std::string, std::string>> onDisplay = env;
  onDisplay.insert(onDisplay.end(), {{"QK_HEADLESS", "0"}, {"DISPLAY", x.Name()}, {"QT_QPA_PLATFORM", "xcb"}});
  ChildProgram program("/bin/sh",
                       {"-c", "exec \"$0\" \"$@\" > \"" + out.string() + "\"", QK5_PROGRAM,
                        std::string("/id:") + kInstanceText, "--stop-after", "90", "/I", plant.string()},
                       folder / "qk5.err", onDisplay);
  auto output = [&] {
    std::stringstream s;
    s << std::ifstream(out).rdbuf();
    return s.str();
  };
  // The title names the file once the application is open.
  ASSERT_TRUE(admintest::WaitFor([&] { return !x.FindWindows("Quorvik Lab - .*plant.qk").empty(); })) << Err();
  // The window at the display's corner with the visual page's menu bar
  // (File, the visual editor's three menus, then "Aplikace"): "Aplikace",
  // then its second item.
  const fs::path before = folder / "before.png", running = folder / "running.png";
  ASSERT_TRUE(x.Screenshot(before));
  EXPECT_EQ(std::string::npos, output().find("plant: teplota = "));
  // The second click once the menu shows.
  const std::vector<desktop::TWindow> shown = x.FindWindows("", program.Pid());
  ASSERT_TRUE(x.Click(257, 30));
  ASSERT_NE(0u, x.WaitNewWindow(shown, program.Pid())) << "the menu " << Err();
  ASSERT_TRUE(x.Click(308, 73));
  ASSERT_TRUE(admintest::WaitFor([&] {
    const std::string text = output();
    const std::size_t first = text.find("plant: teplota =  70");
    return first != std::string::npos && text.find("plant: teplota =  70", first + 1) != std::string::npos;
  })) << output() << Err();
  // The signal generator's window stays in front of the panel: moved
  // aside, as a person would, it leaves the panel in sight.
  for (const desktop::TWindow w : x.FindWindows(".*", program.Pid())) {
    if (const auto g = x.Geometry(w); g && g->Width == 503) {
      ASSERT_TRUE(x.MoveWindow(w, 700, 600));
    }
  }
  ASSERT_TRUE(admintest::WaitFor([&] {
    for (const desktop::TWindow w : x.FindWindows(".*", program.Pid()))
      if (const auto g = x.Geometry(w); g && g->Width == 503 && g->X < 700) return false;
    return true;
  }));
  ASSERT_TRUE(x.Screenshot(running));
  const QImage a(QString::fromStdString(before.string())), b(QString::fromStdString(running.string()));
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  // The environment's window filled the corner before; now the panel's
  // light grey face lies above its chart, and its level meter's bar is
  // green up to 70 of 100 (the meter at 10, 40 of the operation panel, 24
  // below the panel's top, its bar 150 high above the value box).
  const QRgb face = b.pixel(450, 24 + 25);
  EXPECT_TRUE(std::abs(qRed(face) - 192) <= 2 && qGreen(face) == qRed(face) && qBlue(face) == qRed(face))
      << std::hex << face;
  EXPECT_NE(a.pixel(450, 24 + 25), face);
  auto green = [](QRgb p) { return qGreen(p) > 160 && qRed(p) < 100 && qBlue(p) < 100; };
  EXPECT_TRUE(green(b.pixel(95, 200))) << std::hex << b.pixel(95, 200) << " (the bar's lower part)";
  EXPECT_FALSE(green(b.pixel(95, 90))) << std::hex << b.pixel(95, 90) << " (above 70)";
  EXPECT_FALSE(green(a.pixel(95, 200)));
  // The service lists the instance, which now runs the plant.
  const admintest::TTableView table =
      admintest::EnumerateUntil(*tool, instance, [](const admintest::TTableView& t) { return !t.Instances.empty(); });
  EXPECT_EQ(1u, table.Instances.size()) << Err();
  program.Signal(SIGTERM);
  EXPECT_EQ(0, program.Wait(30000)) << Err();
}

}  // namespace
