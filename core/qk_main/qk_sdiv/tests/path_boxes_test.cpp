// The path and resource boxes in a window of the editors' test host, on
// the compiled fixture's compiler: refused characters, trimming getters,
// browsing through the dialog script with and without the path check, the
// extensions added, playing through the core's wave player, and the ODBC
// administrator started (or missing).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "box_steps.h"
#include "qk_comp/compiler.h"
#include "qk_sdiv/module.h"
#include "qk_sdiv/path_boxes.h"
#include "qk_serv/wave_player.h"
#include "qk_tool/file_paths.h"
#include "qk_tool/set_path_window.h"
#include "rtbase/str.h"
#include "testkit/own_process.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;
using qk_box_steps::CBoxesSuite;
using vcore::TRect;

// Records what the sound box asks of the wave player.
class CRecordingPlayer : public qk_serv::CDWWavePlayer {
 public:
  using qk_serv::CDWWavePlayer::PlayWaveFile;
  bool PlayWaveFile(qk::DWORD nameHigh, const char* name, qk_comp::CQKRed* redirection) override {
    Played.emplace_back(name, rtbase::StrLength(nameHigh, name));
    Redirection = redirection;
    return true;
  }
  void StopWave() override { ++Stops; }
  std::vector<std::string> Played;
  qk_comp::CQKRed* Redirection = nullptr;
  int Stops = 0;
};

// One box of each kind behind a common face.
struct TBox {
  std::string Kind;
  std::unique_ptr<qk_sdiv::CPathBox> Box;
  std::function<void(const char*)> Set;
  std::function<std::string()> Get;
};

std::vector<TBox> EveryBox(qk_comp::CCompiler* compiler, bool init) {
  std::vector<TBox> boxes;
  const TRect r{10, 10, 300, 0};
  {
    auto* b = new qk_sdiv::CDirNameBox;
    if (init) b->Init(r, 259, "");
    boxes.push_back({"dir", std::unique_ptr<qk_sdiv::CPathBox>(b), [b](const char* t) { b->SetDirName(259, t); },
                     [b] { char s[260] = {}; b->GetDirName(259, s); return std::string(s); }});
  }
  {
    auto* b = new qk_sdiv::CFilePathBox;
    if (init) b->Init(r, 259, "", 259, "*.bmp", compiler);
    boxes.push_back({"file", std::unique_ptr<qk_sdiv::CPathBox>(b), [b](const char* t) { b->SetFilePath(259, t); },
                     [b] { char s[260] = {}; b->GetFilePath(259, s); return std::string(s); }});
  }
  {
    auto* b = new qk_sdiv::CSoundBox;
    if (init) b->Init(r, 259, "", compiler);
    boxes.push_back({"sound", std::unique_ptr<qk_sdiv::CPathBox>(b), [b](const char* t) { b->SetSoundPath(259, t); },
                     [b] { char s[260] = {}; b->GetSoundPath(259, s); return std::string(s); }});
  }
  {
    auto* b = new qk_sdiv::CIconBox;
    if (init) b->Init(r, 259, "", compiler);
    boxes.push_back({"icon", std::unique_ptr<qk_sdiv::CPathBox>(b), [b](const char* t) { b->SetIconPath(259, t); },
                     [b] { char s[260] = {}; b->GetIconPath(259, s); return std::string(s); }});
  }
  {
    auto* b = new qk_sdiv::CDataSourceNameBox;
    if (init) b->Init(r, 259, "", compiler);
    boxes.push_back({"dsn", std::unique_ptr<qk_sdiv::CPathBox>(b), [b](const char* t) { b->SetDSNPath(259, t); },
                     [b] { char s[260] = {}; b->GetDSNPath(259, s); return std::string(s); }});
  }
  return boxes;
}

class PathBoxes : public CBoxesSuite {
 protected:
  void SetUp() override {
    CBoxesSuite::SetUp();
    dir = fs::temp_directory_path() / ("qk_path_boxes_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    host->Compiler()->Redirection.BeginChanges();
    flags = host->Compiler()->Flags;
  }
  void TearDown() override {
    host->Compiler()->Redirection.RollbackChanges();
    host->Compiler()->Flags = flags;
    fs::remove_all(dir);
    CBoxesSuite::TearDown();
  }
  // A file in the test's folder; its path.
  std::string File(const std::string& name, const std::string& content = "x") {
    std::ofstream(dir / name) << content;
    return (dir / name).string();
  }
  // Puts the test's folder on the compiler's search paths.
  void OnSearchPath(const std::string& file) {
    qk_tool::CSetPathWindow::AddDirectoryToRedirection(host->Compiler()->Redirection, file.c_str());
  }
  fs::path dir;
  qk::DWORD flags = 0;
};

TEST_F(PathBoxes, EveryBoxRefusesTheReservedCharactersAndItsGetterTrims) {
  for (TBox& b : EveryBox(host->Compiler(), true)) {
    SCOPED_TRACE(b.Kind);
    body.Register(b.Box.get());
    TypeTo(*b.Box->Edit, "a*b?c\"<>|/d");
    EXPECT_EQ("abcd", b.Box->Edit->Text());
    b.Set("  name.ext \t");
    EXPECT_EQ("  name.ext \t", b.Box->Edit->Text());
    EXPECT_EQ("name.ext", b.Get());
    EXPECT_EQ(b.Box->Edit->Rect.h, b.Box->Rect.h);
    body.Forget(b.Box.get());
  }
  for (TBox& b : EveryBox(host->Compiler(), false)) {
    SCOPED_TRACE(b.Kind + " before Init");
    EXPECT_EQ("", b.Get());
  }
}

TEST_F(PathBoxes, TheLayoutPutsTheButtonsRightOfTheEditBoxInOrder) {
  qk_sdiv::CSoundBox box;
  box.Init(TRect{10, 10, 300, 0}, 255, "ignored", host->Compiler());
  EXPECT_EQ("", box.Edit->Text());  // Init shows no text
  ASSERT_EQ(3u, box.Buttons.size());
  EXPECT_EQ(300 - 3 * qk_sdiv::kPathButtonWidth, box.Edit->Rect.w);
  const std::uint32_t commands[] = {qk_sdiv::cmBrowseFile, qk_sdiv::cmPlaySound, qk_sdiv::cmStopSound};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(commands[i], box.Buttons[i]->Command);
    EXPECT_EQ(box.Edit->Rect.w + i * qk_sdiv::kPathButtonWidth, box.Buttons[i]->Rect.x);
  }
  box.SetHeight(30);
  EXPECT_EQ(30, box.Rect.h);
  EXPECT_EQ(30, box.Buttons[2]->Rect.h);
}

TEST_F(PathBoxes, AWaveFileOnASearchPathIsStoredByNameAndAFileWithoutCompilerWhole) {
  const std::string wave = File("ding.wav");
  OnSearchPath(wave);
  qk_sdiv::CSoundBox sound;
  sound.Init(TRect{10, 10, 300, 0}, 255, "", host->Compiler());
  body.Register(&sound);
  // The file is on the search paths: its name alone is kept.
  Answers({"  " + wave + " "});
  CommandTo(sound, qk_sdiv::cmBrowseFile);
  EXPECT_EQ("ding.wav", sound.Edit->Text());
  // The same with a compiler that keeps full paths.
  host->Compiler()->Flags |= qk_comp::kModeFullPaths;
  Answers({wave});
  CommandTo(sound, qk_sdiv::cmBrowseFile);
  EXPECT_EQ(wave, sound.Edit->Text());
  host->Compiler()->Flags = flags;
  body.Forget(&sound);

  qk_sdiv::CFilePathBox file;
  qk_edit_host::CCommandRecorder receiver;
  file.Init(TRect{10, 10, 300, 0}, 259, "", 259, "*.bmp", nullptr);
  file.Receiver = &receiver;
  body.Register(&file);
  Answers({"/nowhere/at/all.bmp", "cancel"});
  CommandTo(file, qk_sdiv::cmBrowseFile);
  EXPECT_EQ("/nowhere/at/all.bmp", file.Edit->Text());
  ASSERT_EQ(1u, receiver.Commands.size());
  EXPECT_EQ(qk_sdiv::ncValueChanged, receiver.Commands[0].Code);
  EXPECT_EQ(&file, receiver.Commands[0].Data);
  CommandTo(file, qk_sdiv::cmBrowseFile);  // cancelled: nothing changes
  EXPECT_EQ("/nowhere/at/all.bmp", file.Edit->Text());
  EXPECT_EQ(1u, receiver.Commands.size());
  body.Forget(&file);
}

TEST_F(PathBoxes, WithoutACompilerABrowsedNameIsKeptWholeWithItsBoxsExtension) {
  struct TCase {
    std::size_t box;  // in the order of EveryBox
    const char* chosen;
    const char* stored;
    std::size_t reports;
  };
  const TCase cases[] = {
      {1, "/x/plan", "/x/plan", 1},             // the file path box adds nothing
      {2, "/x/ding", "/x/ding.wav", 0},         // the sound box reports nothing
      {2, "/x/ding.mp3", "/x/ding.mp3", 0},
      {3, "/x/gauge", "/x/gauge.ico", 1},
      {4, "/x/archive", "/x/archive.DSN", 1},
      {4, "/x/archive.dsn", "/x/archive.dsn", 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.chosen);
    std::vector<TBox> boxes = EveryBox(nullptr, true);
    qk_sdiv::CPathBox& box = *boxes[c.box].Box;
    qk_edit_host::CCommandRecorder receiver;
    box.Receiver = &receiver;
    body.Register(&box);
    Answers({c.chosen});
    CommandTo(box, qk_sdiv::cmBrowseFile);
    EXPECT_EQ(c.stored, box.Edit->Text());
    EXPECT_EQ(c.reports, receiver.Commands.size());
    body.Forget(&box);
  }
}

TEST_F(PathBoxes, APathThatFailsTheCheckIsNotStored) {
  qk_sdiv::CFilePathBox file;
  qk_edit_host::CCommandRecorder receiver;
  file.Init(TRect{10, 10, 300, 0}, 259, "", 259, "*.bmp", host->Compiler());
  file.Receiver = &receiver;
  body.Register(&file);
  file.SetFilePath(259, "kept.bmp");
  // A file that exists nowhere: the path setting dialog reports it and
  // the box keeps its text.
  Answers({(dir / "missing.bmp").string()});
  CommandTo(file, qk_sdiv::cmBrowseFile);
  EXPECT_EQ("kept.bmp", file.Edit->Text());
  // A typed name confirmed with Enter goes through the same check.
  file.Edit->SetText("other.bmp");
  KeyTo(*file.Edit, vcore::VK_RETURN, '\r');
  EXPECT_EQ("other.bmp", file.Edit->Text());
  EXPECT_TRUE(receiver.Commands.empty());
  body.Forget(&file);
}

// A typed path that passes the check is stored as a chosen one is: by its
// name alone where the compiler keeps no full paths, with one report. The
// sound box takes typing as it comes.
TEST_F(PathBoxes, ATypedPathOnASearchPathIsStoredByNameAndTheSoundBoxTakesTypingAsItIs) {
  const std::string picture = File("typed.bmp");
  OnSearchPath(picture);
  host->Compiler()->Flags &= ~qk_comp::kModeFullPaths;
  qk_sdiv::CFilePathBox file;
  qk_edit_host::CCommandRecorder receiver;
  file.Init(TRect{10, 10, 300, 0}, 259, "", 259, "*.bmp", host->Compiler());
  file.Receiver = &receiver;
  body.Register(&file);
  file.Edit->SetText(picture.c_str());
  KeyTo(*file.Edit, vcore::VK_RETURN, '\r');
  EXPECT_EQ("typed.bmp", file.Edit->Text());
  ASSERT_EQ(1u, receiver.Commands.size());
  EXPECT_EQ(&file, receiver.Commands[0].Data);
  body.Forget(&file);

  qk_sdiv::CSoundBox sound;
  qk_edit_host::CCommandRecorder quiet;
  sound.Init(TRect{10, 40, 300, 0}, 259, "", host->Compiler());
  sound.Receiver = &quiet;
  body.Register(&sound);
  TypeTo(*sound.Edit, "ding");
  KeyTo(*sound.Edit, vcore::VK_RETURN, '\r');
  EXPECT_EQ("ding", sound.Edit->Text()) << "no extension, no check";
  for (const auto& c : quiet.Commands) EXPECT_NE(&sound, c.Data) << "the sound box reports nothing";
  body.Forget(&sound);
}

TEST_F(PathBoxes, AFileOffTheSearchPathsIsStoredOnceThePathDialogAddsItsFolder) {
  const std::string picture = File("plan.bmp");
  qk_sdiv::CFilePathBox file;
  qk_edit_host::CCommandRecorder receiver;
  file.Init(TRect{10, 10, 300, 0}, 259, "", 259, "*.bmp", host->Compiler());
  file.Receiver = &receiver;
  body.Register(&file);
  Answers({picture});
  bool offered = false;
  ASSERT_TRUE(Run([&] { CommandTo(file, qk_sdiv::cmBrowseFile); },
                  {[&] {
                     for (view::CView* w : view::PBackground->Children())
                       if (auto* dialog = dynamic_cast<qk_tool::CSetPathWindow*>(w)) {
                         offered = true;
                         EXPECT_TRUE(dialog->AddPath.Checked());
                         dialog->MakeEvent(vcore::evBroadcast, vcore::cmOK);
                       }
                   }}));
  EXPECT_TRUE(offered);
  EXPECT_EQ("plan.bmp", file.Edit->Text());
  ASSERT_EQ(1u, receiver.Commands.size());
  // The folder is on the search paths now: the next choice passes at once.
  EXPECT_TRUE(qk_tool::FileOnPath(host->Compiler(), qk::DWORD(picture.size()), picture.c_str()));
  body.Forget(&file);
}

TEST_F(PathBoxes, TheDirectoryBoxReportsEverySetAndEveryChange) {
  qk_sdiv::CDirNameBox box;
  qk_edit_host::CCommandRecorder receiver;
  box.Init(TRect{10, 10, 300, 0}, 259, "/srv");
  box.Receiver = &receiver;
  body.Register(&box);
  EXPECT_TRUE(receiver.Commands.empty());
  box.SetDirName(259, "/srv/data");
  TypeTo(*box.Edit, "x");
  EXPECT_EQ("/srv/datax", box.Edit->Text());
  Answers({"/home/plans", "cancel"});
  CommandTo(box, qk_sdiv::cmBrowseDirectory);
  EXPECT_EQ("/home/plans", box.Edit->Text());
  CommandTo(box, qk_sdiv::cmBrowseDirectory);
  EXPECT_EQ("/home/plans", box.Edit->Text());
  ASSERT_EQ(3u, receiver.Commands.size());
  for (const auto& c : receiver.Commands) {
    EXPECT_EQ(qk_sdiv::ncValueChanged, c.Code);
    EXPECT_EQ(&box, c.Data);
  }
  body.Forget(&box);
}

TEST_F(PathBoxes, AnIconChosenWithoutExtensionIsStoredWithIcoAndThePaletteStartsInTheIconsFolder) {
  qk_sdiv::InitModule();
  const std::string icon = File("gauge.ico");
  OnSearchPath(icon);
  qk_sdiv::CIconBox box;
  qk_edit_host::CCommandRecorder receiver;
  box.Init(TRect{10, 10, 300, 0}, 259, "gauge.ico", host->Compiler());
  box.Receiver = &receiver;
  body.Register(&box);
  EXPECT_EQ("gauge.ico", box.Edit->Text());
  Answers({(dir / "gauge").string()});
  CommandTo(box, qk_sdiv::cmBrowseFile);
  EXPECT_EQ("gauge.ico", box.Edit->Text());
  ASSERT_EQ(1u, receiver.Commands.size());
  EXPECT_EQ(qk_sdiv::ncValueChanged, receiver.Commands[0].Code);
  // The folder of the icon becomes the palette's starting folder.
  EXPECT_EQ(dir.string(), std::string(qk_sdiv::IconDirectory));
  // Without a compiler the whole chosen path is kept.
  qk_sdiv::CIconBox plain;
  plain.Init(TRect{10, 40, 300, 0}, 259, "", nullptr);
  body.Register(&plain);
  Answers({"/some/where/needle"});
  CommandTo(plain, qk_sdiv::cmBrowseFile);
  EXPECT_EQ("/some/where/needle.ico", plain.Edit->Text());
  // Typed text gets the extension too.
  plain.Edit->SetText("dial");
  KeyTo(*plain.Edit, vcore::VK_RETURN, '\r');
  EXPECT_EQ("dial.ico", plain.Edit->Text());
  body.Forget(&plain);
  body.Forget(&box);
}

TEST_F(PathBoxes, PlayAndStopReachTheWavePlayerWithTheCompilersRedirection) {
  CRecordingPlayer player;
  qk_serv::CDWWavePlayer* saved = qk_main::WavePlayer;
  qk_main::WavePlayer = &player;
  qk_sdiv::CSoundBox box;
  box.Init(TRect{10, 10, 300, 0}, 255, "", host->Compiler());
  body.Register(&box);
  box.SetSoundPath(255, "  alarm.wav ");
  CommandTo(box, qk_sdiv::cmPlaySound);
  CommandTo(box, qk_sdiv::cmStopSound);
  ASSERT_EQ(std::vector<std::string>{"alarm.wav"}, player.Played);
  EXPECT_EQ(&host->Compiler()->Redirection, player.Redirection);
  EXPECT_EQ(1, player.Stops);
  // Without a compiler nothing plays.
  qk_sdiv::CSoundBox plain;
  plain.Init(TRect{10, 40, 300, 0}, 255, "", nullptr);
  plain.SetSoundPath(255, "alarm.wav");
  CommandTo(plain, qk_sdiv::cmPlaySound);
  EXPECT_EQ(1u, player.Played.size());
  qk_main::WavePlayer = saved;
  body.Forget(&box);
}

// In a process of its own that starts with the setting, which names a
// script, and then a program that is missing once the script is removed.
TEST_F(PathBoxes, TheAdministratorIsStartedByItsSettingAndAMissingOneChangesNothing) {
  const std::string script = ::testing::TempDir() + "qk_sdiv_administrator.sh";
  if (!testkit::RunInOwnProcess({{qk_sdiv::kDataSourceAdministratorSetting, script}})) return;
  const fs::path marker = dir / "started";
  std::ofstream(script) << "#!/bin/sh\ntouch '" + marker.string() + "'\n";
  ::chmod(script.c_str(), 0755);
  qk_sdiv::CDataSourceNameBox box;
  qk_edit_host::CCommandRecorder receiver;
  box.Init(TRect{10, 10, 300, 0}, 259, "archive.dsn", host->Compiler());
  box.Receiver = &receiver;
  body.Register(&box);
  CommandTo(box, qk_sdiv::cmDataSourceAdministrator);
  EXPECT_TRUE(vtest::PumpUntil([&] { return fs::exists(marker); }, 5000));
  fs::remove(script);
  CommandTo(box, qk_sdiv::cmDataSourceAdministrator);
  EXPECT_EQ("archive.dsn", box.Edit->Text());
  EXPECT_TRUE(receiver.Commands.empty());
  body.Forget(&box);
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
