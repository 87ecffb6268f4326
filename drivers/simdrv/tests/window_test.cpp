// The generator's window, headless: its picture, the edit boxes read back
// into the parameters, the access guard, Open, Save, Save As and the
// prompt before a close (message boxes and file dialogs answered by their
// scripts).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "generator_testutil.h"
#include "qk/cp1250.h"
#include "qk_drv/driver_abi.h"
#include "simdrv/signal_generator.h"
#include "views/vtest.h"
#include "views/view.h"

using qk::BOOL;
using qk::DWORD;
using namespace simdrv_test;

namespace {

namespace fs = std::filesystem;
using simdrv::CSignalGenerator;

// The keys of the minus sign and the point on the main keyboard.
constexpr std::uint32_t kVkMinus = 0xBD, kVkPeriod = 0xBE;

// The file each window test starts from. The tests count on its numbers (sine period 4, saw
// maximum 100, sine minimum 0) and on its comment line, and the golden picture shows them in the
// boxes, so a changed value here needs both brought into line.
const char kParameters[] =
    "; test signals\r\nBEGIN\r\n  SINE_MIN  0\r\n  SINE_MAX  10\r\n  SINE_PERIOD  4\r\n  TRIANGLE_MIN  -1\r\n"
    "  TRIANGLE_MAX  1\r\n  TRIANGLE_PERIOD  2.5\r\n  NOISE_MIN  0\r\n  NOISE_MAX  0.125\r\n  SAW_MIN  0\r\n"
    "  SAW_MAX  100\r\n  SAW_PERIOD  60\r\n  SQUARE_MIN  -5\r\n  SQUARE_MAX  5\r\n  SQUARE_PERIOD  0.5\r\n"
    "  START_DATE  01.12.2026\r\nEND.\r\n";


// Makes the driver through its exports, as a host would, then takes the window object from the
// instance table so that tests can send it events and look at its parameters directly.
class GeneratorWindow : public ::testing::Test {
 protected:
  vtest::CFixedClock clock;
  view::CBackground* own = nullptr;
  fs::path dir;
  std::string file;
  DWORD instance = 0;
  CSignalGenerator* gen = nullptr;
  // Numbers the scripts of message boxes and file dialogs alike, so that no two scripts of one
  // test are the same.
  int scripts = 0;

  void SetUp() override {
    view::Init_();
    clock.At(2026, 12, 18, 9, 30, 0, 0);
    // A background that already exists is used but not owned: own then stays null, and the delete
    // in TearDown does nothing.
    if (view::PBackground == nullptr) own = new view::CBackground;
    // Has to be set before Init, which is given the callback that hands this pointer out.
    Background = view::PBackground;
    dir = TestFolder("window");
    file = (dir / "gen.par").string();
    std::ofstream(file, std::ios::binary) << kParameters;
    instance = MakeDriver();
    // The buffer takes the driver's name in and is printed as the error text when Init fails.
    char message[kMessageHigh + 1] = "GEN";
    // A failed ASSERT here skips the test's body, but TearDown still runs.
    ASSERT_TRUE(Init(instance, kFileHigh, file.c_str(), kMessageHigh, message, 0, 1, kContext, &BackgroundCallback))
        << message;
    gen = simdrv::Instances().Find(instance);
    ASSERT_NE(nullptr, gen);
  }
  void TearDown() override {
    // The driver goes before the background it was given through the callback.
    Done(instance);
    DisposeDriver(instance);
    delete own;
    ::unsetenv("QK_MSGBOX_ANSWERS");
    ::unsetenv("QK_DIALOG_ANSWERS");
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The answers of the next message boxes (a script not used before).
  void BoxAnswers(const std::string& answers) {
    ::setenv("QK_MSGBOX_ANSWERS", (answers + ",," + std::to_string(++scripts) + "_" + dir.filename().string()).c_str(), 1);
  }
  // The answers of the next file dialogs.
  void DialogAnswers(const std::string& lines) {
    // The script lies in the test's folder and is removed along with it.
    const fs::path script = dir / ("dialogs" + std::to_string(++scripts) + ".txt");
    std::ofstream(script, std::ios::binary) << lines;
    ::setenv("QK_DIALOG_ANSWERS", script.string().c_str(), 1);
  }
  // Null for a parameter that has no edit box.
  vcont::CEditBox* Box(DWORD parameter) { return gen->Boxes[parameter]; }
  // A box's text confirmed (as Enter confirms it).
  void Confirm(DWORD parameter, const char* text) {
    Box(parameter)->SetText(text);
    // The notification is sent by hand, straight to the window, so no focus or key press is
    // needed.
    vcont::SendNotification(gen, Box(parameter), vcont::ncTextChanged);
  }
  // Clicks 5 pixels inside the box's corner, in the window's coordinates. The ASSERT leaves only
  // this helper: the test that called it goes on.
  void ClickBox(DWORD parameter) {
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(Box(parameter)->PosInTop(x, y));
    vtest::Click(gen, x + 5, y + 5);
  }
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) {
      // A digit's key code equals its character, but those of '-' and '.' do not: 0x2D and 0x2E
      // are the Insert and Delete keys. Lower-case letters would need a mapping of their own too.
      const std::uint32_t vk = *k == '-'    ? kVkMinus
                               : *k == '.'  ? kVkPeriod
                               : *k == '\b' ? vcore::VK_BACK
                               : *k == '\r' ? vcore::VK_RETURN
                                            : std::uint32_t(*k);
      vtest::KeyPress(gen, vk, std::uint8_t(*k));
      vtest::KeyRelease(gen, vk, std::uint8_t(*k));
    }
  }
  // Sends a close request; true when the window stopped it.
  bool CloseRequest(std::uint32_t kind = vcore::evSettings, std::uint32_t code = 33) {
    vcore::TEvent ev;
    ev.Kind = kind;
    ev.Code = code;
    gen->ReceiveEvent(&ev);
    // Kind 0 marks an event as used up, which here means that the close must not go on.
    return ev.Kind == 0;
  }
  // Goes to the window directly, past the menu bar.
  void Command(std::uint32_t command) {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;  // as the menu bar sends it
    ev.Code = command;
    gen->ReceiveEvent(&ev);
  }
  // Looks again one character behind each hit, so overlapping hits count as well: "aa" is found
  // twice in "aaa".
  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(GeneratorWindow, ItsPictureAfterInit) {
  EXPECT_EQ(60, gen->Rect.x);
  EXPECT_EQ(60, gen->Rect.y);
  EXPECT_EQ(503, gen->Rect.w);
  // Taller than 225 by what the title and the menu bar take, so that no
  // box is cut off at the bottom.
  EXPECT_GT(gen->Rect.h, 225);
  // The boxes' positions are relative to the inside of the window, so they are compared with its
  // size and not with its place.
  const vcore::TRect inside = gen->InteriorRect();
  for (DWORD k = 0; k < simdrv::kParameterCount; ++k) {
    const vcont::CEditBox* b = Box(k);
    if (b == nullptr) continue;
    SCOPED_TRACE(k);
    EXPECT_LE(b->Rect.y + b->Rect.h, inside.h);
    EXPECT_LE(b->Rect.x + b->Rect.w, inside.w);
  }
  EXPECT_EQ("4", Box(simdrv::prSinePeriod)->Text());
  EXPECT_EQ("0.125", Box(simdrv::prNoiseMax)->Text());
  EXPECT_EQ("-5", Box(simdrv::prSquareMin)->Text());
  const QImage image = vtest::WindowImage(gen);
  ASSERT_FALSE(image.isNull());
  const std::string golden = std::string(QK_TEST_DATA_DIR) + "/window.png";
  // With this variable set, the picture just drawn becomes the golden one and nothing is compared.
  if (std::getenv("QK_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(vtest::SavePng(image, golden));
    return;
  }
  const std::string actual = ::testing::TempDir() + "simdrv_window.png";
  // Saved before the comparison, so a failed test leaves its picture to look at.
  vtest::SavePng(image, actual);
  // The title names the test's own folder: the window is compared below
  // its title bar.
  const QImage want = vtest::LoadPng(golden);
  // A golden file that cannot be loaded gives an empty image of size 0 by 0 and fails here too.
  ASSERT_EQ(want.size(), image.size()) << "picture in " << actual;
  const QRect below(0, gen->ClientY, image.width(), image.height() - gen->ClientY);
  EXPECT_TRUE(vtest::SameImage(image.copy(below), want.copy(below))) << "picture in " << actual;
}

TEST_F(GeneratorWindow, TypedValuesBecomeParameters) {
  // -5 typed into a period box: the period is 0, the box shows 0 and the
  // signal reads 0.0.
  ClickBox(simdrv::prSinePeriod);
  // One backspace for the single character "4"; the "100" further down takes three.
  Type("\b-5");
  EXPECT_EQ(4.0, gen->Parameters[simdrv::prSinePeriod]) << "typing alone changes nothing";
  EXPECT_FALSE(gen->Modified);
  Type("\r");
  // A negative period is not stored: the -5 is raised to 0, and the box is rewritten to match.
  EXPECT_EQ(0.0, gen->Parameters[simdrv::prSinePeriod]);
  EXPECT_EQ("0", Box(simdrv::prSinePeriod)->Text());
  EXPECT_TRUE(gen->Modified);
  qk_def::TValue v{};
  v.Type = qk_def::vtLongReal;
  // Set to a value the signal must replace, so that the 0.0 is known to come from GetInput.
  v.LongReal = -1;
  gen->GetInput(simdrv::chSine, &v, nullptr, nullptr);
  EXPECT_EQ(0.0, v.LongReal);
  // A decimal number typed whole.
  ClickBox(simdrv::prSawMax);
  Type("\b\b\b12.75\r");
  EXPECT_EQ(12.75, gen->Parameters[simdrv::prSawMax]);
}

TEST_F(GeneratorWindow, EqualNumbersAndTextsThatAreNoNumbersChangeNothing) {
  // Numbers are compared, not texts: "100.0" equals the stored 100, so there is nothing to save.
  Confirm(simdrv::prSawMax, "100.0");
  EXPECT_FALSE(gen->Modified);
  EXPECT_EQ(100.0, gen->Parameters[simdrv::prSawMax]);
  for (const char* text : {"abc", "1,5", "1e"}) {
    SCOPED_TRACE(text);
    Confirm(simdrv::prSawMax, text);
    EXPECT_EQ(100.0, gen->Parameters[simdrv::prSawMax]);
    EXPECT_EQ("100", Box(simdrv::prSawMax)->Text()) << "the box shows the parameter again";
    EXPECT_FALSE(gen->Modified);
  }
  // An empty box is the number 0.
  Confirm(simdrv::prSawMax, "");
  EXPECT_EQ(0.0, gen->Parameters[simdrv::prSawMax]);
  EXPECT_EQ("0", Box(simdrv::prSawMax)->Text());
  EXPECT_TRUE(gen->Modified);
}

TEST_F(GeneratorWindow, TheAccessGuardSwallowsInput) {
  // The guard is driven by the login call: this value locks the boxes, and the 0 further down
  // opens them again.
  DriverProc(instance, simdrv::dpLogin, 0xFFFFFFFF, 0, 0, 0);
  // Put back to the arrow first, so that the refused shape can only come from the click and keys
  // that follow.
  vgr::SetStockMouse(vgr::smArrow);
  ClickBox(simdrv::prSawMin);
  Type("7\r");
  EXPECT_EQ(vgr::smRefused, vgr::GetStockMouse());
  EXPECT_EQ("0", Box(simdrv::prSawMin)->Text());
  EXPECT_EQ(0.0, gen->Parameters[simdrv::prSawMin]);
  // A key sent to the window itself, not by way of a box, must be used up as well.
  vcore::TEvent key;
  key.Kind = vcore::evKeyDown;
  key.Code = '7';
  gen->ReceiveEvent(&key);
  EXPECT_EQ(0u, key.Kind) << "stopped at the window too";

  DriverProc(instance, simdrv::dpLogin, 0, 0, 0, 0);
  vgr::SetStockMouse(vgr::smArrow);
  ClickBox(simdrv::prSawMin);
  // The backspace takes out the "0" that the locked box kept.
  Type("\b7\r");
  EXPECT_EQ(7.0, gen->Parameters[simdrv::prSawMin]);
  EXPECT_NE(vgr::smRefused, vgr::GetStockMouse());
}

TEST_F(GeneratorWindow, OpenCancelledOrOfABadFile) {
  const std::string title = gen->WinTitle();
  DialogAnswers("cancel\n");
  Command(simdrv::cmOpen);
  EXPECT_EQ(file, gen->ParameterFile);
  EXPECT_EQ(title, gen->WinTitle());
  EXPECT_EQ(10.0, gen->Parameters[simdrv::prSineMax]);

  const fs::path bad = dir / "bad.par";
  // The good entry stands before the bad one on purpose: the reader stores values as it goes, so
  // SINE_MAX is already 3 when SINE_MIN fails, while the box still shows 10.
  std::ofstream(bad, std::ios::binary) << "BEGIN\r\n  SINE_MAX 3\r\n  SINE_MIN 1,5\r\n";
  DialogAnswers(bad.string() + "\n");
  BoxAnswers("ok");
  ::testing::internal::CaptureStderr();
  Command(simdrv::cmOpen);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find(" Chyba !")) << log;
  EXPECT_NE(std::string::npos, log.find("GEN: Špatná hodnota SINE_MIN")) << log;
  EXPECT_EQ(title, gen->WinTitle()) << "the title stays";
  EXPECT_EQ(bad.string(), gen->ParameterFile) << "the chosen path stays";
  EXPECT_EQ(3.0, gen->Parameters[simdrv::prSineMax]) << "what was read before the fault stays";
  EXPECT_EQ("10", Box(simdrv::prSineMax)->Text()) << "the boxes stay";

  // A good file: title, boxes and flag follow it.
  const fs::path good = dir / "good.par";
  std::ofstream(good, std::ios::binary) << "BEGIN SINE_MAX 8 END.";
  // Cleared by hand, so that this Open starts without unsaved edits.
  gen->Modified = false;
  DialogAnswers(good.string() + "\n");
  Command(simdrv::cmOpen);
  // The expected title is built by the same function and with the same length limit, so a long
  // folder name is shortened alike on both sides.
  EXPECT_EQ(vwin::CreateTitleString(gen->Name, good.string().c_str(), false, simdrv::kTitleHigh), gen->WinTitle());
  EXPECT_EQ("8", Box(simdrv::prSineMax)->Text());
}

TEST_F(GeneratorWindow, ACloseWithUnsavedChangesAsksOnce) {
  // No answer is scripted here, as no box is expected.
  EXPECT_FALSE(CloseRequest()) << "nothing to save: no question";
  Confirm(simdrv::prSineMin, "2");
  ASSERT_TRUE(gen->Modified);
  BoxAnswers("cancel");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(CloseRequest());
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(1u, Count(log, "Uložit ?")) << log;
  EXPECT_TRUE(gen->Modified);
  EXPECT_EQ(gen, simdrv::Instances().Find(instance));
  EXPECT_TRUE(gen->IsVisible());
  // The framework's close box asks the same; No drops the edits.
  BoxAnswers("no");
  // The request passes, yet the window object lives on; the rest of the test uses it again.
  EXPECT_FALSE(CloseRequest(vcore::evBroadcast, 33));
  EXPECT_FALSE(gen->Modified);
  EXPECT_NE(std::string::npos, ReadAll(file).find("SINE_MIN  0")) << "nothing was written";
  // Yes writes the file.
  Confirm(simdrv::prSineMin, "3");
  BoxAnswers("yes");
  EXPECT_FALSE(CloseRequest(vcore::evSettings, 800));
  EXPECT_FALSE(gen->Modified);
  EXPECT_NE(std::string::npos, ReadAll(file).find("SINE_MIN  3"));
  EXPECT_NE(std::string::npos, ReadAll(file).find("; test signals\r\nBEGIN\r\n")) << "the header stays";
}

TEST_F(GeneratorWindow, SaveAsChangesTheTitle) {
  Confirm(simdrv::prSawMin, "-2");
  const fs::path other = dir / "other.par";
  DialogAnswers(other.string() + "\n");
  Command(simdrv::cmSaveAs);
  EXPECT_EQ(other.string(), gen->ParameterFile);
  EXPECT_EQ(vwin::CreateTitleString(gen->Name, other.string().c_str(), false, simdrv::kTitleHigh), gen->WinTitle());
  EXPECT_FALSE(gen->Modified);
  // Found at position 0: the new file starts with BEGIN, and the comment line of the old file is
  // not carried over.
  EXPECT_EQ(0u, ReadAll(other).find("BEGIN\r\n  SINE_MIN  0\r\n"));
  EXPECT_NE(std::string::npos, ReadAll(other).find("  SAW_MIN  -2\r\n"));
}

TEST_F(GeneratorWindow, ASaveThatCannotWriteKeepsTheEditsAndTheWindow) {
  Confirm(simdrv::prSawMin, "4");
  // Swapped behind the window's back, so that the next save meets a path it cannot open for
  // writing.
  std::strcpy(gen->ParameterFile, dir.string().c_str());  // a folder
  BoxAnswers("ok");
  Command(simdrv::cmSave);
  EXPECT_TRUE(gen->Modified);
  // Yes at the close prompt cannot write either: the close is stopped.
  BoxAnswers("yes,ok");
  // Letting the close through here would lose the edits, since they are in no file.
  EXPECT_TRUE(CloseRequest());
  EXPECT_TRUE(gen->Modified);
  EXPECT_TRUE(gen->IsVisible());
  EXPECT_EQ(gen, simdrv::Instances().Find(instance));
}

TEST_F(GeneratorWindow, AboutShowsTheDriversNameAndIcon) {
  // The About text is shown in a message box, whose contents the headless run writes to stderr;
  // that is where the test reads it.
  BoxAnswers("ok");
  ::testing::internal::CaptureStderr();
  Command(simdrv::cmAbout);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("Virtuální ovladač")) << log;
  EXPECT_NE(std::string::npos, log.find("Virtuální generátor v.5.1.0")) << log;
  EXPECT_NE(nullptr, simdrv::AboutIcon());
  EXPECT_NE(nullptr, simdrv::WindowIcon());
}

}  // namespace
