// Help and the documentation of components in the test host, with help
// folders the tests make in the run directory: the Help menu's commands
// and keys, the fallbacks without a class or driver, an instrument class's
// own help file and page, the help finder's answers, the driver
// references, the controls made once, and a shown page's window.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>

#include "golden_wait.h"
#include "ide_host.h"
#include "machine_settings.h"
#include "qk_serv/driver_manager.h"
#include "qk_serv/instrument_manager.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/help_services.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vhelp.h"
#include "views/vtest.h"
#include "w32/path.h"

using namespace qke_com;

namespace help_tests {

namespace fs = std::filesystem;

// ms: how long a shown page may take to be read and laid out.
constexpr int kPageShownMs = 10000;

// The answer the test's help finder gives for "Instruments".
std::string g_finderAnswer;
qk::DWORD TestFinder(qk::DWORD, const char*, qk::DWORD fileHigh, char* file) {
  if (g_finderAnswer.size() > fileHigh) return vhelp::kHelpNotFound;
  g_finderAnswer.copy(file, g_finderAnswer.size());
  file[g_finderAnswer.size()] = '\0';
  return vhelp::kHelpFound;
}

class Help : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    help = ide->Help;
    ASSERT_NE(nullptr, help);
    helpDir = host.RunDir / vhelp::kHelpFolder;
    fs::create_directories(helpDir / "Main" / "core");
    ide_test::WriteFile(helpDir / "Main" / "index.htm", "<html><body>Obsah</body></html>");
  }
  void TearDown() override {
    help->Finder = vhelp::FindHelp;
    for (const std::string& name : components) ide_test::DeleteMachineKey(Component(name));
  }
  // The window's own handling of a command (the dispatcher's last step).
  void Command(qk::DWORD command) {
    ide->PostCommand(command, 0);
    host.Settle();
  }
  void Key(std::uint32_t modifiers = 0) {
    ide->Select();
    vtest::KeyPress(ide, vcore::VK_F1, 0, modifiers);
    vtest::KeyRelease(ide, vcore::VK_F1, 0, modifiers);
    host.Settle();
  }
  const vhelp::TRequest& Last(qk::DWORD kind) {
    static const vhelp::TRequest none;
    return help->Controls[kind] != nullptr ? help->Controls[kind]->LastRequest() : none;
  }
  static std::string Component(const std::string& name) {
    return vcore::GetRegistryIniPath(qk_serv::kRegInstallation) + "\\Components\\" + name;
  }
  void SetDoc(const std::string& name, const std::string& doc) {
    components.push_back(name);
    ide_test::SetMachineText(Component(name), "Doc", doc);
  }
  static qk::DWORD ClassOf(const char* name) {
    return qk_main::PInstrumentManager->GetClassHandle(qk::DWORD(std::strlen(name)), name);
  }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  CHelpServices* help = nullptr;
  fs::path helpDir;
  std::vector<std::string> components;
};

TEST_F(Help, TheHelpMenusCommandsShowTheMainHelp) {
  Key();
  EXPECT_EQ(vhelp::rqContents, Last(hcMain).Kind);
  EXPECT_EQ("Main", Last(hcMain).Help);
  EXPECT_EQ(kMainContentsCode, Last(hcMain).Code);
  // The contents show the help's index page.
  EXPECT_TRUE(fs::equivalent(helpDir / "Main" / "index.htm", Last(hcMain).Resolved)) << Last(hcMain).Resolved;
  const struct {
    qk::DWORD Command;
    vhelp::TRequestKind Kind;
    const char* Page;
  } cases[] = {
      {cmHelpIndex, vhelp::rqIndex, ""},
      {cmHelpSearch, vhelp::rqSearch, ""},
      {cmHelpIDE, vhelp::rqTopic, "core/c5-02.htm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command);
    Command(c.Command);
    EXPECT_EQ(c.Kind, Last(hcMain).Kind);
    EXPECT_EQ("Main", Last(hcMain).Help);
    EXPECT_EQ(c.Page, Last(hcMain).Page);
  }
  // A page that is not there shows no window.
  EXPECT_EQ(nullptr, help->Controls[hcMain]->Window());
  EXPECT_EQ(nullptr, help->Controls[hcComponents]);
}

TEST_F(Help, WithoutAClassOrADriverTheOverviewPagesOfMainShow) {
  Key(vcore::kcCtrl);
  EXPECT_EQ(vhelp::rqTopic, Last(hcMain).Kind);
  EXPECT_EQ("core/c3-05.htm", Last(hcMain).Page);
  Command(cmHelpDrivers);
  EXPECT_EQ("driver/c4-00.htm", Last(hcMain).Page);
  EXPECT_EQ(nullptr, help->Controls[hcComponents]);
}

TEST_F(Help, AnInstrumentClassHasItsOwnHelpFileBesideTheInstrumentsHelp) {
  const qk::DWORD meter = ClassOf("meter");
  fs::create_directories(helpDir / "Instruments");
  // Without the class's file: the overview.
  ide->DoReferenceHelp(true, meter, 0, 0, "", false);
  EXPECT_EQ("core/c3-05.htm", Last(hcMain).Page);
  EXPECT_EQ(nullptr, help->Controls[hcComponents]);
  // With the folder that stands for meter.chm.
  fs::create_directories(helpDir / "Instruments" / "meter" / "instr");
  ide_test::WriteFile(helpDir / "Instruments" / "meter" / "instr" / "meter.htm", "<html><body>meter</body></html>");
  ide->DoReferenceHelp(true, meter, 0, 0, "", false);
  vhelp::CLegacyDocControl* control = help->Controls[hcComponents];
  ASSERT_NE(nullptr, control);
  EXPECT_EQ(1u, control->Contents());
  EXPECT_EQ(vhelp::rqFile, Last(hcComponents).Kind);
  EXPECT_EQ((helpDir / "Instruments").string() + "\\meter.chm", Last(hcComponents).File);
  EXPECT_EQ("instr/meter.htm", Last(hcComponents).Page);
  EXPECT_TRUE(fs::equivalent(helpDir / "Instruments" / "meter" / "instr" / "meter.htm", Last(hcComponents).Resolved));
  // The procedures part, and the same control again.
  help->ShowReferenceHelp(true, meter, "", true);
  EXPECT_EQ(control, help->Controls[hcComponents]);
  EXPECT_EQ("instr/meter.htm#procNative", Last(hcComponents).Page);
  EXPECT_TRUE(fs::equivalent(helpDir / "Instruments" / "meter" / "instr" / "meter.htm", Last(hcComponents).Resolved));
}

TEST_F(Help, TheFindersAnswerGetsOneSeparator) {
  const fs::path doc = host.WorkDir / "doc";
  fs::create_directories(doc / "meter");
  help->Finder = TestFinder;
  const std::string d = doc.string();
  const struct {
    std::string Answer, File;
  } cases[] = {
      {d + "\\", d + "\\meter.chm"},
      {d + "/", d + "/meter.chm"},
      {d, d + "\\meter.chm"},
      {d + "\\*", d + "\\meter.chm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    g_finderAnswer = c.Answer;
    help->ShowReferenceHelp(true, ClassOf("meter"), "", false);
    EXPECT_EQ(c.File, Last(hcComponents).File);
    EXPECT_EQ("instr/meter.htm", Last(hcComponents).Page);
  }
}

TEST_F(Help, ADriversReferenceNamesItsFileAndPage) {
  const std::string file = (host.WorkDir / "drivers.chm").string();
  SetDoc("netstand", "STANDALONE:" + file);
  SetDoc("netsys", "SYSTEM:drivers.chm");
  SetDoc("netplain", file);
  const struct {
    const char* Driver;
    std::string File, Page;
  } cases[] = {
      {"netstand", file, "components/netstand.htm"},
      {"netsys", "drivers.chm", "driver/netsys.htm"},
      {"netplain", file, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Driver);
    ide->DoReferenceHelp(false, kNoClassIndex, 0, qk::DWORD(std::strlen(c.Driver)), c.Driver, false);
    EXPECT_EQ(vhelp::rqFile, Last(hcComponents).Kind);
    EXPECT_EQ(c.File, Last(hcComponents).File);
    EXPECT_EQ(c.Page, Last(hcComponents).Page);
  }
}

TEST_F(Help, AShownPageIsAWindowOfItsOwn) {
  // The HTML viewer among the run directory's DataViews.
  vdata::Init_();
  // The folder the registry listed before, scanned again at the end.
  std::string listed = (host.WorkDir / "none").string();
  if (!vdata::DataViewBase->Elements().empty())
    listed = fs::path(vdata::DataViewBase->Elements().front()->Path).parent_path().string();
  for (const char* f : {"dv_markup.so", "dv_note.so", "dv_pict.so", "dv_leaf.so"})
    fs::create_symlink(fs::path(QK_RUN_DIR) / f, host.RunDir / f);
  vdata::DataViewBase->Scan(host.RunDir.string());
  ide_test::WriteFile(helpDir / "Main" / "core" / "c5-02.htm",
                      "<html><head><title>Prostredi</title></head><body><h1>Vyvojove prostredi</h1>"
                      "<p>Stranka napovedy.</p></body></html>");
  Command(cmHelpIDE);
  vwin::CWindow* window = help->Controls[hcMain] != nullptr ? help->Controls[hcMain]->Window() : nullptr;
  ASSERT_NE(nullptr, window);
  host.Settle();
  // The page once the viewer has read and laid it out in its idle-time
  // steps, above its status line (which names the folder the test made).
  ExpectGoldenOnceShown(
      "help_page",
      [](const std::function<bool()>& shown) { return ide_test::RunLoopUntil(shown, testkit::ScaledMs(kPageShownMs)); },
      [window] {
        const QImage whole = vtest::WindowImage(window);
        return whole.copy(0, 0, whole.width(), whole.height() - 24);
      },
      8, 0.02);
  // Another page replaces it; Done ends it.
  Command(cmHelpContents);
  ASSERT_NE(nullptr, help->Controls[hcMain]->Window());
  help->Done();
  EXPECT_EQ(nullptr, help->Controls[hcMain]);
  vdata::DataViewBase->Scan(listed);
}

}  // namespace help_tests
