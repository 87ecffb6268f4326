// Opening and saving application files in the test host: the dialogs'
// filter lists and starting paths, opening through the open dialog,
// saving with and without a backup (and a backup that cannot be made),
// Save As of a source and of a compiled application that the runtime host
// runs, the close questions, and the compiled and sibling kinds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dwx_encoder.h"
#include "golden_files.h"
#include "hello_output.h"
#include "ide_host.h"
#include "qke_main/main_ide.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_tool/file_paths.h"
#include "qke_com/com_ide.h"
#include "qke_com/file_services.h"
#include "qke_com/text_views.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vtest.h"
#include "utilkit/sysmsg.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/registry.h"

using namespace qke_com;

namespace file_services_tests {

namespace fs = std::filesystem;

std::string Dump(const vdlg::CMaskListElem* list) {
  std::string out;
  for (; list != nullptr; list = list->Next)
    out += std::string(list->Mask) + " | " + w32::Cp1250ToUtf8(list->Comment) + "\n";
  return out;
}

bool Logged(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// Keys typed into the window (the focused source view takes them).
void Type(ide_test::CIDEHost& host, const std::string& text) {
  for (char c : text) {
    const std::uint32_t vk = c == '\r' ? vcore::VK_RETURN : std::uint32_t(std::toupper(static_cast<unsigned char>(c)));
    vtest::KeyPress(host.IDE, vk, static_cast<std::uint8_t>(c));
    vtest::KeyRelease(host.IDE, vk, static_cast<std::uint8_t>(c));
  }
  host.Settle();
}

void CtrlKey(ide_test::CIDEHost& host, char key, std::uint32_t more = 0) {
  vtest::KeyPress(host.IDE, std::uint32_t(key), std::uint8_t(key - 'A' + 1), vcore::kcCtrl | more);
  vtest::KeyRelease(host.IDE, std::uint32_t(key), std::uint8_t(key - 'A' + 1), vcore::kcCtrl | more);
  host.Settle();
}

// A value of the machine's settings (where the examples root lives).
void SetMachineSetting(const char* name, const std::string& value) {
  w32::HKEY key = nullptr;
  ASSERT_EQ(w32::ERROR_SUCCESS, w32::RegCreateKeyExA(w32::HKEY_LOCAL_MACHINE, vcore::GetRegistryIniPath(1).c_str(), 0,
                                                     nullptr, 0, w32::KEY_WRITE, nullptr, &key, nullptr));
  w32::RegSetValueExA(key, name, 0, w32::REG_SZ, reinterpret_cast<const qk::BYTE*>(value.c_str()),
                      qk::DWORD(value.size() + 1));
  w32::RegCloseKey(key);
}

class FileServices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    files = ide->FileServices;
    ASSERT_NE(nullptr, files);
    ide->Options |= opDebugMessages;
  }
  // Opens a copy of the example through Ctrl+O and the dialog script.
  fs::path OpenHello() {
    const fs::path hello = host.CopyExample("hello/hello.qk");
    host.ScriptDialogs({hello.string()});
    CtrlKey(host, 'O');
    return hello;
  }
  ide_test::CIDEHost host;
  CcomIDE* ide = nullptr;
  CFileServices* files = nullptr;
};

TEST_F(FileServices, FilterListsOfTheDialogs) {
  vdlg::CMaskListElem* open = files->BuildOpenFilters();
  EXPECT_EQ(
      "*.qk;*.qkx;*.dw;*.dwx | Soubory s aplikacemi (.qk;.qkx;.dw;.dwx)\n"
      "*.qk | Aplikace systému Quorvik Lab ANSI (.qk)\n"
      "*.qkx | Runtime aplikace systému Quorvik Lab (.qkx)\n"
      "*.dw | Aplikace systému Dashwell (.dw)\n"
      "*.dwx | Runtime aplikace systému Dashwell (.dwx)\n"
      "*.TXT | ANSI textové soubory (.txt)\n"
      "*.* | Všechny soubory\n",
      Dump(open));
  CFileServices::FreeFilters(open);
  vdlg::CMaskListElem* save = files->BuildSaveFilters(0);
  EXPECT_EQ("*.qk | Aplikace systému Quorvik Lab ANSI (.qk)\n*.* | Všechny soubory\n*.TXT | ANSI textové soubory (.txt)\n",
            Dump(save));
  CFileServices::FreeFilters(save);
  vdlg::CMaskListElem* compiled = files->BuildSaveFilters(svCompiled);
  EXPECT_EQ("*.qkx | Runtime aplikace systému Quorvik Lab (.qkx)\n*.* | Všechny soubory\n", Dump(compiled));
  CFileServices::FreeFilters(compiled);

  // An id that is none of the kinds is left as it is.
  char id[32] = ".xyz", desc[80] = "kept";
  ide->SourceView->GetOpenId(31, id, 79, desc);
  EXPECT_STREQ(".xyz", id);
  EXPECT_STREQ("kept", desc);
  char mask[64] = {};
  MakeMaskList(".qk;.qkx", 63, mask);
  EXPECT_STREQ("*.qk;*.qkx", mask);
}

TEST_F(FileServices, InitialPathOfEachRule) {
  char path[260] = {};
  // Examples directory, created when missing.
  const fs::path examples = host.WorkDir / "ex" / "amples";
  SetMachineSetting("ExamplesRoot", examples.string());
  files->GetInitialPath(true, 259, path);
  EXPECT_EQ(examples.string() + "\\*.qk", path);
  EXPECT_TRUE(fs::is_directory(examples));
  // Without a file: the projects directory, created when missing.
  const fs::path projects = host.WorkDir / "projects/";
  ASSERT_TRUE(qk_tool::SetSysPath(qk_tool::kSysPathProjects, 259, projects.c_str()));
  files->GetInitialPath(false, 259, path);
  EXPECT_EQ(projects.string() + "*.qk", path);
  EXPECT_TRUE(fs::is_directory(projects));
  // With a file in text mode: "prog" of the run directory, else the run
  // directory itself.
  ide->SourceView->SetFileNames((host.WorkDir / "a.qk").c_str());
  files->GetInitialPath(false, 259, path);
  EXPECT_EQ(host.RunDir.string() + "/*.qk", path);
  fs::create_directories(host.RunDir / "prog");
  files->GetInitialPath(false, 259, path);
  EXPECT_EQ(host.RunDir.string() + "/prog\\*.qk", path);
  // The last opened path wins over all but the examples.
  std::strcpy(files->LastOpenedPath, (host.WorkDir / "apps" / "pump.qk").c_str());
  files->GetInitialPath(false, 259, path);
  EXPECT_EQ((host.WorkDir / "apps" / "*.qk").string(), path);
}

TEST_F(FileServices, CtrlOOpensTheFileNamedInTheDialog) {
  const fs::path hello = OpenHello();
  EXPECT_STREQ(hello.c_str(), ide->SourceView->FileName);
  ASSERT_GE(ide->RecentFileCount(), 1u);
  EXPECT_STREQ(hello.c_str(), ide->RecentFiles[0].Path);
  EXPECT_NE(std::string::npos, std::string(ide->WindowTitle).find("hello.qk")) << ide->WindowTitle;
  EXPECT_TRUE(Logged(host.DebugLines, "IDE - soubor " + hello.string() + " načten úspěšně."));
  EXPECT_TRUE(ide->State & stSourceSaved);
  ExpectGolden("open_hello", host.Picture(), 8, 0.01);
  // A file that is not there: the box with its name, the failed line.
  host.ScriptDialogs({(host.WorkDir / "missing.qk").string()});
  host.BeginCapture();
  CtrlKey(host, 'O');
  const std::string boxes = host.EndCapture();
  EXPECT_NE(std::string::npos, boxes.find("Soubor nelze otevřít:")) << boxes;
  EXPECT_TRUE(Logged(host.DebugLines, "IDE - soubor " + (host.WorkDir / "missing.qk").string() + " načten neúspěšně."));
}

TEST_F(FileServices, SavingKeepsTheBackupAndReplacesTheOlderOne) {
  const fs::path hello = OpenHello();
  const std::string original = ide_test::ReadFile(hello);
  ide->Options |= opBakFiles;
  Type(host, "ab\rcd\r");
  EXPECT_FALSE(ide->State & stSourceSaved);
  CtrlKey(host, 'S');
  const std::string first = ide_test::ReadFile(hello);
  // The example's line ends are LF: the typed lines take them.
  EXPECT_EQ("ab\ncd\n" + original, first);
  EXPECT_EQ(original, ide_test::ReadFile(host.WorkDir / "hello.BAK"));
  EXPECT_TRUE(ide->State & stSourceSaved);
  EXPECT_TRUE(Logged(host.DebugLines, "IDE - soubor " + hello.string() + " uložen úspěšně."));
  Type(host, "x");
  CtrlKey(host, 'S');
  EXPECT_EQ("ab\ncd\nx" + original, ide_test::ReadFile(hello));
  EXPECT_EQ(first, ide_test::ReadFile(host.WorkDir / "hello.BAK"));
  // No file is left beside them but the application's marks file and the
  // mark that the environment has the source open.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(host.WorkDir))
    if (e.is_regular_file() && e.path().extension() != ".txt") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{".hello.qk.lock", "hello.BAK", "hello.IDE", "hello.qk"}), names);
}

TEST_F(FileServices, TheAutoSaveTimerSavesTheNamedSourceWhileItIsOnAndNoRunIsUnderWay) {
  const fs::path hello = OpenHello();
  const std::string original = ide_test::ReadFile(hello);
  qke_main::CmainIDE* window = host.IDE;
  Type(host, "ab\r");
  auto tick = [&] {
    view::CEventHandler::Send(window, vcore::evTimer, 0);
    host.Settle();
  };
  // A tick while a run starts or another automatic save runs saves nothing.
  for (const qk::DWORD busy : {qk::DWORD(rsStarting), qk::DWORD(rsRunning), qk::DWORD(rsAutoSaving)}) {
    window->RunState |= busy;
    tick();
    window->RunState &= ~busy;
    EXPECT_EQ(original, ide_test::ReadFile(hello)) << busy;
  }
  // The settings' period starts the timer, whose tick saves.
  window->Settings.Files.AutoSave = true;
  window->Settings.Files.SavePeriod = 20;
  window->Notify(ncSettingsChanged, 0);
  ASSERT_TRUE(ide_test::RunLoopUntil([&] { return ide_test::ReadFile(hello) != original; }, 10000));
  EXPECT_EQ("ab\n" + original, ide_test::ReadFile(hello));
  EXPECT_TRUE(ide->State & stSourceSaved);
  EXPECT_EQ(0u, window->RunState & rsAutoSaving);
  // Switched off, the timer stops.
  window->Settings.Files.AutoSave = false;
  window->Notify(ncSettingsChanged, 0);
  Type(host, "x");
  EXPECT_FALSE(ide_test::RunLoopUntil([&] { return ide_test::ReadFile(hello) != "ab\n" + original; }, 300));
  // A source without a name is never saved by a tick.
  ide->SourceView->FileName[0] = '\0';
  host.ScriptDialogs({(host.WorkDir / "unnamed.qk").string()});
  tick();
  EXPECT_FALSE(fs::exists(host.WorkDir / "unnamed.qk"));
}

TEST_F(FileServices, ABackupThatCannotBeMadeFailsTheSaveAndKeepsTheFile) {
  const fs::path hello = OpenHello();
  const std::string original = ide_test::ReadFile(hello);
  fs::create_directories(host.WorkDir / "hello.BAK");
  ide->Options |= opBakFiles;
  Type(host, "zz");
  host.BeginCapture();
  EXPECT_FALSE(files->SaveCurrent(0, ide->SourceView->FileName, vmsg::_SaveAsTitle));
  const std::string boxes = host.EndCapture();
  EXPECT_NE(std::string::npos, boxes.find("Soubor nelze uložit:")) << boxes;
  EXPECT_EQ(original, ide_test::ReadFile(hello));
  EXPECT_TRUE(fs::is_directory(host.WorkDir / "hello.BAK"));
  EXPECT_FALSE(fs::exists(host.WorkDir / "hello.qk.qknew"));
  EXPECT_FALSE(ide->State & stSourceSaved);
  EXPECT_TRUE(Logged(host.DebugLines, "IDE - soubor " + hello.string() + " uložen neúspěšně."));
}

// A save the file system refuses names the system's reason in its box
// beside the file, not the box's own heading again; so does the line of
// a recovery file that the folder refuses.
TEST_F(FileServices, ARefusedSaveNamesTheSystemsReason) {
  const fs::path hello = OpenHello();
  // The new text's file cannot be made: a folder holds its name.
  fs::create_directories(host.WorkDir / "hello.qk.qknew");
  fs::create_directories(host.WorkDir / "hello.recovery.qk");
  Type(host, "zz");
  host.BeginCapture();
  EXPECT_FALSE(files->SaveCurrent(0, ide->SourceView->FileName, vmsg::_SaveAsTitle));
  const std::string boxes = host.EndCapture();
  const std::string heading = "Soubor nelze uložit:";
  const std::size_t first = boxes.find(heading);
  ASSERT_NE(std::string::npos, first) << boxes;
  EXPECT_EQ(std::string::npos, boxes.find(heading, first + 1)) << "the heading stands as the reason: " << boxes;
  char reason[256] = {};
  utilkit::GetSystemErrorText(w32::ERROR_ACCESS_DENIED, sizeof reason - 1, reason);  // "Přístup byl odepřen."
  ASSERT_NE('\0', reason[0]);
  EXPECT_NE(std::string::npos, boxes.find(w32::Cp1250ToUtf8(reason))) << boxes;
  std::string kept, error;
  EXPECT_TRUE(files->SaveRecovery(kept, error));
  EXPECT_NE(std::string::npos, error.find((host.WorkDir / "hello.recovery.qk").string() + ": " + w32::Cp1250ToUtf8(reason)))
      << error;
}

TEST_F(FileServices, SaveAsAddsTheExtensionOfItsKind) {
  const fs::path hello = OpenHello();
  const std::string original = ide_test::ReadFile(hello);
  host.ScriptDialogs({(host.WorkDir / "copy").string()});
  CtrlKey(host, 'S', vcore::kcShift);
  EXPECT_EQ(original, ide_test::ReadFile(host.WorkDir / "copy.qk"));
  EXPECT_STREQ((host.WorkDir / "copy.qk").c_str(), ide->SourceView->FileName);
  // The status bar names the new file.
  ASSERT_NE(nullptr, ide->SourceView->FriendStatusBar);
  EXPECT_STREQ((host.WorkDir / "copy.qk").c_str(), ide->SourceView->FriendStatusBar->FileName);

  // Saved under a new name in the visual editor, the source's redirection
  // file no longer counts: the compiler's own is used.
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  ASSERT_TRUE(ide->GraphicalMode());
  ide->State |= stRedirectionFile;
  host.ScriptDialogs({(host.WorkDir / "visual").string()});
  ASSERT_TRUE(files->SaveAs(0, vmsg::_SaveAsTitle));
  EXPECT_TRUE(fs::exists(host.WorkDir / "visual.qk"));
  EXPECT_FALSE(ide->State & stRedirectionFile);
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  ASSERT_FALSE(ide->GraphicalMode());

  // The compiled kind: a QKX that the runtime host runs.
  host.ScriptDialogs({(host.WorkDir / "app").string()});
  ASSERT_TRUE(files->SaveAs(svCompiled, vmsg::_SaveAsTitle));
  const fs::path app = host.WorkDir / "app.qkx";
  ASSERT_TRUE(fs::exists(app));
  EXPECT_TRUE(Logged(host.DebugLines, "IDE - soubor " + app.string() + " vygenerován úspěšně."));
  const std::string command = "cd '" + host.WorkDir.string() + "' && QK_HEADLESS=1 ASAN_OPTIONS=detect_leaks=0 '" QK5RUN_PROGRAM
                              "' --stop-after 3 '" + app.string() + "' 2>'" +
                              (host.WorkDir / "run.err").string() + "'";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    EXPECT_EQ(0, ::pclose(pipe)) << out << ide_test::ReadFile(host.WorkDir / "run.err");
  }
  const std::vector<double> counters = qk5run_test::Qk5runCounters(out);
  ASSERT_GE(counters.size(), 2u) << out;
  EXPECT_EQ(1.0, counters[0]);
  EXPECT_EQ(2.0, counters[1]);
}

// Writing a compiled application shows the busy pointer and gives the
// arrow back, also when the file cannot be written.
TEST_F(FileServices, WritingTheCompiledApplicationShowsTheBusyPointerAndGivesTheArrowBack) {
  OpenHello();
  for (const fs::path& path : {host.WorkDir / "busy.qkx", host.WorkDir / "missing" / "busy.qkx"}) {
    vgr::SetStockMouse(vgr::smColumnWidth);
    const std::uint64_t before = vgr::MouseChanges();
    char errorText[CFileServices::kErrorTextHigh + 1] = {};
    const DWORD status = files->SaveCompiled(path.c_str(), errorText);
    EXPECT_EQ(path.parent_path() == host.WorkDir, status == 0) << path << " " << status;
    EXPECT_EQ(path.parent_path() == host.WorkDir, fs::exists(path)) << path;
    EXPECT_EQ(before + 2, vgr::MouseChanges()) << path;
    EXPECT_EQ(vgr::smArrow, vgr::GetStockMouse()) << path;
  }
}

TEST_F(FileServices, ASiblingCompiledFileOpensAsSourceText) {
  dwx_test::TDwxFile dwx;
  dwx.pieces = {"var\r\n", "  a : real;\r\n", "end_var;\r\n"};
  dwx.sequence = {0, 1, 1, 2};
  const fs::path file = host.WorkDir / "old.dwx";
  ide_test::WriteFile(file, dwx_test::CDwxEncoder::Encode(dwx));
  ASSERT_EQ(0u, files->OpenFile(kDialogOpenFlags, ide, nullptr, nullptr, file.c_str()));
  char line[64] = {};
  ASSERT_EQ(4u, ide->SourceView->LineCount() - (ide->SourceView->GetLine(63, line, 4) && line[0] != '\0' ? 0 : 1));
  for (const auto& [at, text] : std::vector<std::pair<qk::DWORD, std::string>>{
           {0, "var"}, {1, "  a : real;"}, {2, "  a : real;"}, {3, "end_var;"}}) {
    ide->SourceView->GetLine(63, line, at);
    EXPECT_EQ(text, line);
  }
}

TEST_F(FileServices, TheRedirectionFileOfTheSourceSetsItsStateBit) {
  OpenHello();
  qk_comp::CCompiler compiler;
  // The answer is the migration's (FALSE only when it is cancelled).
  EXPECT_TRUE(ide->LoadSourceRedirection(&compiler, true));
  EXPECT_FALSE(ide->State & stRedirectionFile);
  ide_test::WriteFile(host.WorkDir / "hello.RED", "");
  // The redirection question answers "leave both" here.
  host.IDE->RedirectionQuestion = [](const char*, bool) { return qke_main::kRedirectionNothing; };
  EXPECT_TRUE(ide->LoadSourceRedirection(&compiler, true));
  EXPECT_TRUE(ide->State & stRedirectionFile);
  // The compiler's own redirection counts as not found.
  EXPECT_TRUE(files->LoadRedirection(&compiler, ide->SourceView->FileName, true, true, true));
  EXPECT_FALSE(ide->State & stRedirectionFile);
}

TEST_F(FileServices, QuerySaveAsksByKindAndTakesTheScriptsAnswer) {
  OpenHello();
  struct Case {
    qk::DWORD Kind;
    const char* Answer;
    qk::DWORD Result;
    const char* Text;
  } const cases[] = {
      {qsClosing, "yes", 6, "Dokument nebyl uložen:"},
      {qsRunning, "no", 7, "Aplikace nemůže být spuštěna bez uložení souboru."},
      {qsGenerating, "cancel", 5, "Aplikace nemůže být vygenerována bez uložení souboru."},
  };
  for (const Case& c : cases) {
    Type(host, "q");
    host.ScriptMessageBoxes({c.Answer});
    host.BeginCapture();
    qk::DWORD reply = 99;
    EXPECT_EQ(c.Result, files->QuerySave(c.Kind, reply)) << c.Text;
    EXPECT_EQ(c.Result, reply);
    const std::string boxes = host.EndCapture();
    EXPECT_NE(std::string::npos, boxes.find(c.Text)) << boxes;
    // Yes saved the file; no and cancel left it unsaved.
    EXPECT_EQ(c.Result == 6, (ide->State & stSourceSaved) != 0) << c.Text;
  }
  // Kind 3 never asks and never saves; CanClose follows the answers.
  const std::string before = ide_test::ReadFile(ide->SourceView->FileName);
  host.BeginCapture();
  qk::DWORD reply = 0;
  EXPECT_EQ(6u, files->QuerySave(qsSilent, reply));
  EXPECT_EQ(std::string::npos, host.EndCapture().find("QK message"));
  EXPECT_EQ(before, ide_test::ReadFile(ide->SourceView->FileName));
  EXPECT_FALSE(ide->State & stSourceSaved);
  host.ScriptMessageBoxes({"no"});
  EXPECT_TRUE(files->CanClose());
  host.ScriptMessageBoxes({"cancel"});
  EXPECT_FALSE(files->CanClose());
}

TEST_F(FileServices, CompiledAndSiblingKindsAndBuffers) {
  // A compiled application from a message entry is refused, whatever the
  // letter case of its extension; into a window with a run, too.
  const fs::path qkx = host.WorkDir / "APP.QKX";
  ide_test::WriteFile(qkx, "not a compiled application");
  EXPECT_EQ(qk_err::ecUnableToRunQKX_AppIsRunning,
            files->OpenFile(kMessageEntryOpenFlags, ide, nullptr, nullptr, qkx.c_str()));
  EXPECT_FALSE(qk_main::PProjectManager->IsRunning());
  // A damaged one gives its code and the box, not success.
  host.BeginCapture();
  const qk::DWORD damaged = files->OpenFile(kDialogOpenFlags, ide, nullptr, nullptr, qkx.c_str());
  const std::string boxes = host.EndCapture();
  EXPECT_NE(0u, damaged);
  EXPECT_NE(std::string::npos, boxes.find("Soubor nelze otevřít:")) << boxes;
  // A sibling compiled file into a buffer: refused.
  const fs::path dwx = host.WorkDir / "a.dwx";
  ide_test::WriteFile(dwx, "x");
  EXPECT_EQ(qk_err::ecUnableToRunDWX, files->OpenFile(ofIntoBuffer, ide, nullptr, nullptr, dwx.c_str()));
  // No buffer at all.
  EXPECT_EQ(kStatusNoBuffer, files->LoadSource(nullptr, "x.qk"));
  EXPECT_EQ(kStatusNoBuffer, files->LoadCompiled(nullptr, "x.qkx"));
  EXPECT_EQ(kStatusNoBuffer, files->LoadSiblingCompiled(nullptr, "x.dwx"));
}

}  // namespace file_services_tests
