// The HTTP wizard's window on compiled fixture applications, headless: the
// page graph and its checks (target folder, port, the skipped pages), the
// defaults kept between runs, Cancel leaving the application as it was,
// the two tables, the instrument tree with its collection and numbering,
// page 5's control lists, Finish with a support file missing and Finish
// writing the pages, the converted pictures and the httpd text, the pages
// served by the system's server class to a browser's requests, and
// pictures of the pages against their goldens. Message boxes answer from
// QK_MSGBOX_ANSWERS; their texts are read from the log (stderr).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <string>
#include <vector>

#include "client.h"
#include "frame_fixtures.h"
#include "httpd_fixtures.h"
#include "golden_files.h"
#include "http_fixtures.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/ide_settings.h"
#include "qk_vinst/instrument.h"
#include "dv_note/textview.h"
#include "dv_pict/registry.h"
#include "qk_wiz/requests.h"
#include "qk_wiz/texts.h"
#include "qkw_http/wizard.h"
#include "test_host.h"
#include "views/vcont.h"
#include "views/view.h"
#include "views/vstream.h"
#include "views/vtest.h"
#include "views/vtextfit.h"
#include "w32/codepage.h"
#include "w32/module.h"
#include "w32/path.h"

using namespace qk::literals;
using namespace qkw_http;

namespace wizard_tests {

namespace fs = std::filesystem;

// Answers the wizard's requests: the current compiler, whether an
// instrument of a class can be made (the class is known), and deletions
// (recorded, not carried out).
class CWizardIDE : public qk_main::CIDE {
 public:
  bool ProcessWizardRequest(qk_main::TWizardRequestData* r) override {
    switch (r->Code) {
      case qk_main::wrGetCurrentCompiler:
        r->Data.CurrentCompiler.Compiler = Compiler;
        return Compiler != nullptr;
      case qk_main::wrCheckCreateInstrument: {
        const char* name = r->Data.CheckCreate.Names.ClassName;
        r->Data.CheckCreate.Result =
            qk_main::PInstrumentManager != nullptr &&
                    qk::INT(qk_main::PInstrumentManager->GetClassHandle(qk::DWORD(std::strlen(name)), name)) >= 0
                ? 1
                : 0;
        return true;
      }
      case qk_main::wrCreateInstrumentFromText:
        Inserted.push_back(http_test::ViewText(*static_cast<dv_note::CTextView*>(
            static_cast<view::CView*>(r->Data.FromText.Text))));
        return true;
      case qk_main::wrDeleteInstrument:
        Deleted.push_back(r->Data.Instrument.Instrument);
        r->Data.Instrument.Result = 0;
        return true;
      default: return false;
    }
  }
  qk_comp::CCompiler* Compiler = nullptr;
  std::vector<qk_vinst::CInstrument*> Deleted;
  std::vector<std::string> Inserted;  // the texts of the instruments to insert
};

void Command(CHttpWizard& w, qk::DWORD command) { view::CEventHandler::Send(&w, vcore::evBroadcast, command); }
void Next(CHttpWizard& w) { Command(w, qk_wiz::kCmNextPage); }
void Back(CHttpWizard& w) { Command(w, qk_wiz::kCmPrevPage); }

std::string Utf8(const std::string& cp1250) { return w32::Cp1250ToUtf8(cp1250); }

class Wizard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    Init_();
    plugin_ = w32::LoadLibraryA((std::string(QK_RUN_DIR) + "/qkw_http.so").c_str());
    ASSERT_NE(nullptr, plugin_);
    HThisDLLInstance = plugin_;
    InitIcons(plugin_);
  }
  static void TearDownTestSuite() {
    DoneIcons();
    HThisDLLInstance = nullptr;
    w32::FreeLibrary(plugin_);
  }
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("qkw_http_wizard_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    ::unsetenv("QK_MSGBOX_ANSWERS");
    // No folder remembered from another test.
    qk_tool::CIDERegistryScanner settings;
    if (settings.Init()) {
      settings.DeleteSection(qk::DWORD(std::strlen(kSettingsSection)), kSettingsSection);
      settings.Done();
    }
  }
  void TearDown() override {
    Close();
    qk_main::PIDE = previous_;
    host_.Stop();
    std::error_code ec;
    fs::remove_all(work_, ec);
    ::unsetenv("QK_MSGBOX_ANSWERS");
  }
  // Runs the fixture with the test's httpd class beside the basic
  // instruments.
  void Run(const char* fixture) {
    ASSERT_TRUE(host_.Start()) << host_.Error;
    ASSERT_TRUE(host_.Run(std::string(QK_TEST_DATA_DIR) + "/" + fixture)) << host_.Error;
    qk_vinst::CInstrument* main = host_.TopInstrument("main");
    ASSERT_NE(nullptr, main);
    ide_.Compiler = main->PCompiler;
    previous_ = qk_main::PIDE;
    qk_main::PIDE = &ide_;
  }
  // A wizard as DoWizard makes it, on the application's compiler.
  void Open() {
    Close();
    CurrentCompiler = ide_.Compiler;
    TargetDirectory[0] = '\0';
    w_ = new CHttpWizard;
    RunningWizard = w_;
    w_->InitPages(vcore::TRect{0, 0, 0, 0});
    bg_.Register(w_);
  }
  void Close() {
    if (w_ == nullptr) return;
    bg_.Forget(w_);
    w_->Done();
    delete w_;
    w_ = nullptr;
    RunningWizard = nullptr;
    CurrentCompiler = nullptr;
  }
  CHttpWizard& W() { return *w_; }
  void Target(const std::string& dir) {
    W().directoryBox->SetText(dir.c_str());
  }
  // The message boxes shown while f runs, answered in turn.
  template <typename F>
  std::string Boxes(const char* answers, F f) {
    if (answers != nullptr) ::setenv("QK_MSGBOX_ANSWERS", answers, 1);
    testing::internal::CaptureStderr();
    f();
    const std::string shown = testing::internal::GetCapturedStderr();
    ::unsetenv("QK_MSGBOX_ANSWERS");
    return shown;  // the log writes UTF-8
  }
  // The tree element of an instrument (null: not listed).
  CPanelTreeElem* Element(const std::string& name) {
    for (vcont::CTreeViewerTreeElem* e = W().tree->GetFirst(); e != nullptr; e = W().tree->GetNext(e)) {
      auto* p = static_cast<CPanelTreeElem*>(e);
      if (p->Document->Panel != nullptr && name == p->Document->Panel->Name.Text) return p;
    }
    return nullptr;
  }
  std::vector<std::string> Chosen() {
    std::vector<std::string> out;
    for (vlist::CListElem* e = W().chosenPanels.first; e != nullptr; e = e->next) {
      CPageDocument* d = static_cast<CPageDocumentElem*>(e)->Document;
      out.push_back(std::string(d->Panel->Name.Text) + " " + std::to_string(d->PageNumber) + " " +
                    std::to_string(d->Depth) + " " + std::to_string(d->FirstAmongSiblings) +
                    std::to_string(d->HasChosenDescendants));
    }
    return out;
  }
  // A wizard over the installation's support files (each holding its
  // name) whose target is the folder "site" of the test's work folder.
  fs::path OpenOnSite() {
    const fs::path support = host_.RunDir / kSupportFolder;
    fs::create_directories(support);
    for (const char* f : SupportFiles)
      std::ofstream(support / f) << f;
    Open();
    const fs::path target = work_ / "site";
    fs::create_directories(target);
    Target(target.string());
    return target;
  }
  // On page 5 (unless the application has nothing to operate, which skips
  // it): every controllable instrument chosen; then Finish, which hands
  // one httpd text to the environment.
  void ChooseAllAndFinish(bool controls = true) {
    if (controls) {
      ASSERT_EQ(pgControls, W().page);
      Command(W(), kCmAllInApplication);
      Next(W());
    }
    ASSERT_EQ(pgFinish, W().page);
    Next(W());
    ASSERT_NE(pgErrors, W().page);
    ASSERT_EQ(1u, ide_.Inserted.size());
  }
  // The httpd text and the three pages against the goldens of the prefix.
  void ExpectSiteGoldens(const std::string& prefix, const fs::path& target) {
    http_test::ExpectTextGolden(prefix + "httpd.txt", ide_.Inserted[0]);
    for (const char* page : {"index.htm", "main.htm", "tool.htm"})
      http_test::ExpectTextGolden(prefix + page, http_test::ReadFile(target / page));
  }
  // No text of the wizard's page is cut.
  void ExpectTextsWhole() {
    for (const vcont::TCutText& t : vcont::CutTexts(w_))
      ADD_FAILURE() << "page " << W().page << ": " << vcont::Describe(t);
  }
  // From page 1 (an empty target) to page 3.
  void ToTree() {
    Target("");
    Next(W());
    ASSERT_EQ(pgAppearance, W().page);
    Next(W());
    ASSERT_EQ(pgTree, W().page);
  }
  void Mark(const std::string& name) {
    CPanelTreeElem* e = Element(name);
    ASSERT_NE(nullptr, e) << name;
    e->Flags |= kTreeMarked;
  }
  std::string CellText(sheetlib::CSheetView& sheet, qk::DWORD table, qk::DWORD row, qk::DWORD column) {
    char text[sheetlib::kCellTextSize] = {};
    vgr::TIcon icon = nullptr;
    vgr::HFONT font = nullptr;
    vgr::TColor ink = 0, paper = 0;
    if (!sheet.DS_ReadCellData(table, row, column, sheetlib::kCellTextHigh, text, icon, font, ink, paper))
      return "<none>";
    return Utf8(text);
  }

  static w32::HMODULE plugin_;
  http_test::CHttpTestHost host_;
  CWizardIDE ide_;
  qk_main::CIDE* previous_ = nullptr;
  view::CBackground bg_;
  CHttpWizard* w_ = nullptr;
  fs::path work_;
};

w32::HMODULE Wizard::plugin_ = nullptr;

// --- The page graph ------------------------------------------------------------------------------

TEST_F(Wizard, WithoutHttpdInstrumentsTheSkippedPagesAndTheNextTextComeBack) {
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  Open();
  EXPECT_EQ(pgTarget, W().page);
  EXPECT_TRUE(W().backButton->IsDisabled());
  // An empty folder asks nothing; no httpd instrument: straight to page 2.
  const std::string asked = Boxes(nullptr, [&] {
    Target("");
    Next(W());
  });
  EXPECT_EQ(std::string::npos, asked.find("Cílový adresář")) << asked;
  EXPECT_EQ(pgAppearance, W().page);
  EXPECT_EQ(kDefaultPort, W().ipPort);
  Back(W());
  EXPECT_EQ(pgTarget, W().page);
  Next(W());
  Next(W());
  ASSERT_EQ(pgTree, W().page);
  // Nothing chosen: page 9, and back to 3 with Next's own text again.
  Next(W());
  EXPECT_EQ(pgFinish, W().page);
  EXPECT_EQ(qk_wiz_::_Finish, W().nextButton->Text());
  Back(W());
  EXPECT_EQ(pgTree, W().page);
  EXPECT_EQ(qk_wiz_::_Next, W().nextButton->Text());
  // A chosen panel without controllable instruments: 4 goes on to 9, and
  // Back from 9 returns to 4.
  Mark("plain");
  Next(W());
  EXPECT_EQ(pgParameters, W().page);
  Next(W());
  EXPECT_EQ(pgFinish, W().page);
  Back(W());
  EXPECT_EQ(pgParameters, W().page);
  EXPECT_EQ(qk_wiz_::_Next, W().nextButton->Text());
}

TEST_F(Wizard, TheTargetFolderIsMadeWithItsParentsOnYesAndPageFilesAreNotOverwrittenUnasked) {
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  Open();
  const fs::path missing = work_ / "a" / "b" / "c";
  // No: the page stays and nothing is made.
  std::string asked = Boxes("no,end1", [&] {
    Target(missing.string());
    Next(W());
  });
  EXPECT_NE(std::string::npos, asked.find("Vybraný adresář neexistuje")) << asked;
  EXPECT_EQ(pgTarget, W().page);
  EXPECT_FALSE(fs::exists(work_ / "a"));
  // Yes: made with its parents.
  Boxes("yes,end2", [&] { Next(W()); });
  EXPECT_EQ(pgAppearance, W().page);
  EXPECT_TRUE(fs::is_directory(missing));
  EXPECT_EQ(missing.string(), TargetDirectory);
  Back(W());
  // A folder below a file cannot be made.
  std::ofstream(work_ / "file") << "x";
  asked = Boxes("yes,end3", [&] {
    Target((work_ / "file" / "sub").string());
    Next(W());
  });
  EXPECT_NE(std::string::npos, asked.find("Zadaný adresář nelze vytvořit.")) << asked;
  EXPECT_EQ(pgTarget, W().page);
  // A page file there: asked, and No keeps page 1.
  std::ofstream(missing / "main.htm") << "x";
  asked = Boxes("no,end4", [&] {
    Target(missing.string());
    Next(W());
  });
  EXPECT_NE(std::string::npos, asked.find("Přepsat")) << asked;
  EXPECT_EQ(pgTarget, W().page);
  Boxes("yes,end5", [&] { Next(W()); });
  EXPECT_EQ(pgAppearance, W().page);
}

TEST_F(Wizard, ASecondRunOffersTheFolderUsedLastAndAnotherApplicationItsOwn) {
  const auto strip = [](std::string p) {
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    return p;
  };
  const auto indexFolder = [&](qk_comp::CCompiler& c) {
    char path[kPathHigh + 1] = {};
    c.Redirection.Resolve(9, "index.htm", kPathHigh, path);
    std::string p = path;
    // As the system spells it: '/' between names.
    return strip(w32::Utf8ToCp1250(
        w32::MapPathA(p.substr(0, p.find_last_of("\\/") == std::string::npos ? 0 : p.find_last_of("\\/")))));
  };
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  Open();
  // The first run offers where the application would put "index.htm", a
  // path of the system's own.
  EXPECT_EQ(indexFolder(*ide_.Compiler), strip(W().directoryBox->Text()));
  EXPECT_EQ(std::string::npos, W().directoryBox->Text().find('\\')) << W().directoryBox->Text();
  EXPECT_EQ(0u, W().directoryBox->Text().find('/')) << W().directoryBox->Text();
  const fs::path used = work_ / "used";
  fs::create_directories(used);
  Target(used.string());
  Next(W());
  ASSERT_EQ(pgAppearance, W().page);
  Close();
  Open();
  EXPECT_EQ(used.string(), W().directoryBox->Text());
  Close();
  // Another application: where it would put its own "index.htm".
  qk_main::PIDE = previous_;
  host_.Stop();
  ASSERT_NO_FATAL_FAILURE(Run("httpd.qk"));
  Open();
  EXPECT_EQ(indexFolder(*ide_.Compiler), strip(W().directoryBox->Text()));
  EXPECT_NE(used.string(), W().directoryBox->Text());
}

TEST_F(Wizard, ThePortPageRefusesUsedAndReservedPortsAndCancelLeavesTheApplication) {
  ASSERT_NO_FATAL_FAILURE(Run("httpd.qk"));
  Open();
  Target("");
  Next(W());
  // "web" names no port, so it serves 80: page 11.
  ASSERT_EQ(pgPort, W().page);
  ASSERT_NE(nullptr, W().messageList);
  ASSERT_EQ(2, W().messageList->Count());
  // In the order the application's instrument administrator keeps them
  // (by name).
  EXPECT_EQ("web (Port: 80)", W().messageList->GetString(1));
  EXPECT_EQ("web8080 (Port: 8080)", W().messageList->GetString(2));
  const struct {
    int port;
    bool passes;
  } cases[] = {{1023, true}, {1024, false}, {5120, false}, {5121, true}, {16383, true}, {80, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    W().portBox->SetValue(c.port);
    const std::string asked = Boxes("ok,end1", [&] { Next(W()); });
    if (c.passes) {
      EXPECT_EQ(pgAppearance, W().page);
      EXPECT_EQ(qk::DWORD(c.port), W().ipPort);
      // Back from 2 returns to 11 once it was shown.
      Back(W());
      EXPECT_EQ(pgPort, W().page);
    } else {
      EXPECT_EQ(pgPort, W().page);
      EXPECT_NE(std::string::npos,
                asked.find(c.port == 80 ? "Zvolte jiné číslo IP portu" : "Neplatné číslo IP portu.")) << asked;
    }
  }
  // 16384 and above are refused (the box itself stops at 16383).
  EXPECT_FALSE(PortAllowed(16384));
  EXPECT_FALSE(PortAllowed(65535));
  // 8080 is used, until its instrument is marked for deletion.
  W().portBox->SetValue(8080);
  std::string asked = Boxes("ok,end2", [&] { Next(W()); });
  EXPECT_NE(std::string::npos, asked.find("Shodné číslo IP portu")) << asked;
  W().messageList->SetSelIndex(2);
  Command(W(), kCmDeleteHttpd);
  EXPECT_TRUE(W().messageList->Item(1)->Disabled);
  EXPECT_FALSE(W().messageList->Item(0)->Disabled);
  Next(W());
  EXPECT_EQ(pgAppearance, W().page);
  EXPECT_EQ(8080u, W().ipPort);
  // Cancel after the marks: nothing deleted.
  Command(W(), qk_wiz::kCmCancelWizard);
  Close();
  EXPECT_TRUE(ide_.Deleted.empty());
}

// --- The tables ----------------------------------------------------------------------------------

TEST_F(Wizard, TheAppearanceTableShowsItsDefaultsAndTakesItsEditors) {
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  Open();
  Target("");
  Next(W());
  ASSERT_NE(nullptr, W().appearance);
  CAppearanceTable& t = *W().appearance;
  EXPECT_EQ(5u, t.DS_ReadRowsCount(kAppearanceTable));
  const std::vector<std::string> values = {"Ano", "Vlevo", "20 %", "Default", "Default"};
  for (qk::DWORD row = 1; row <= 5; ++row)
    EXPECT_EQ(values[row - 1], CellText(t, kAppearanceTable, row, 2)) << row;
  EXPECT_EQ("Barva podkladu hlavní stránky", CellText(t, kAppearanceTable, 4, 1));
  // The editors take their values back.
  view::CView* editor = nullptr;
  ASSERT_TRUE(t.DS_CreateCellEditor(kAppearanceTable, 2, 2, editor));
  static_cast<vcont::CComboBox*>(editor)->SetSelIndex(3);
  t.DS_DoneCellEditor(kAppearanceTable, 2, 2, editor, 0);
  EXPECT_EQ(nullptr, editor);
  EXPECT_EQ("Nahoře", CellText(t, kAppearanceTable, 2, 2));
  ASSERT_TRUE(t.DS_CreateCellEditor(kAppearanceTable, 1, 2, editor));
  static_cast<vcont::CComboBox*>(editor)->SetSelIndex(2);
  t.DS_DoneCellEditor(kAppearanceTable, 1, 2, editor, 0);
  EXPECT_EQ("Ne", CellText(t, kAppearanceTable, 1, 2));
  ASSERT_TRUE(t.DS_CreateCellEditor(kAppearanceTable, 3, 2, editor));
  static_cast<vcont::CIntegerCountBox*>(editor)->SetValue(35);
  t.DS_DoneCellEditor(kAppearanceTable, 3, 2, editor, 0);
  EXPECT_EQ("35 %", CellText(t, kAppearanceTable, 3, 2));
}

TEST_F(Wizard, APickedColourClearsDefaultAndCancelChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  Open();
  Target("");
  Next(W());
  CAppearanceTable& t = *W().appearance;
  // A colour picked, then Cancel: nothing changes.
  vtest::RunWithSteps([&] { t.EditColor(arMainColor); },
                      {[&] {
                         ASSERT_NE(nullptr, t.RunningPopUp);
                         CColorPopUp& p = *t.RunningPopUp;
                         EXPECT_TRUE(p.IsDefault());
                         p.ColorBox->SetColorSelect(p.ColorBox->GetColorCell(5, 1));
                         vcont::SendNotification(&p, p.ColorBox, vcont::ncColorChosen);
                         view::CEventHandler::Send(&p, vcore::evCommand, CColorPopUp::kCmCancel);
                       }});
  EXPECT_TRUE(t.MainColorDefault);
  EXPECT_EQ(kDefaultBackground, t.MainColor);
  // A colour picked in the grid clears "Default"; OK stores it.
  vtest::RunWithSteps([&] { t.EditColor(arMainColor); },
                      {[&] {
                         CColorPopUp& p = *t.RunningPopUp;
                         // A click on the grid's first cell, then on OK.
                         // The pop-up runs on the screen, under the cell.
                         EXPECT_EQ(&bg_, p.Owner);
                         ASSERT_TRUE(vtest::ClickOn(p, *p.ColorBox));
                         EXPECT_FALSE(p.IsDefault());
                         ASSERT_TRUE(vtest::ClickOn(p, *p.OKButton));
                       }});
  EXPECT_FALSE(t.MainColorDefault);
  EXPECT_EQ(vcolor::CColorBoxWin().GetColorCell(0, 0), t.MainColor);
  EXPECT_EQ("<none>", CellText(t, kAppearanceTable, 4, 2));
  EXPECT_EQ("Default", CellText(t, kAppearanceTable, 5, 2));
  W().InvalidateView();
  const QImage page = vtest::WindowImage(w_);
  vcom::CRect cell;
  t.GetTableCellRect(kAppearanceTable, arMainColor, 2, cell);
  // Points of the window's picture: its client area begins at the client
  // offset, below the title bar.
  std::int32_t x = cell.x + w_->ClientX, y = cell.y + w_->ClientY;
  for (view::CView* v = &t; v != nullptr && v != w_; v = v->Owner) {
    x += v->Rect.x;
    y += v->Rect.y;
  }
  ExpectGolden("colour_cell", page.copy(x, y, cell.width, cell.height), 48, 0.03);
}

TEST(ShortenText, DropsCharactersUntilTheRestWithTheDotsFits) {
  ASSERT_TRUE(view::Init_());
  const vgr::HFONT f = vgr::DefaultFont();
  const auto w = [&](const std::string& s) { return vgr::GetTextW2(f, std::uint32_t(s.size()), s.data()); };
  const std::string name = "Tmavě modrá"_cz;
  const struct {
    std::string text;
    std::int32_t width;
    std::string expected;
  } cases[] = {
      {"", 100, ""},
      {name, 0, ""},
      {name, -5, ""},
      {name, w(name), name},
      {name, w(name) - 1, name.substr(0, name.size() - 3) + "..."},  // the dots are wider than a letter
      {name, w("Tma..."), "Tma..."},
      {name, w("T...") - 1, "..."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, ShortenText(f, c.text, c.width)) << c.text << " " << c.width;
}

TEST_F(Wizard, APanelRowShowsItsDefaultsAndItsEditedPeriod) {
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  Open();
  ToTree();
  Mark("main");
  Next(W());
  ASSERT_EQ(pgParameters, W().page);
  CPanelParameterTable& t = *W().parameters;
  EXPECT_EQ(1u, t.DS_ReadRowsCount(kPanelTable));
  EXPECT_EQ("main", CellText(t, kPanelTable, 1, 1));
  EXPECT_EQ("Neobnovovat", CellText(t, kPanelTable, 1, 2));
  EXPECT_EQ("Ano", CellText(t, kPanelTable, 1, 3));
  EXPECT_EQ("Dle aplikace", CellText(t, kPanelTable, 1, 4));
  view::CView* editor = nullptr;
  ASSERT_TRUE(t.DS_CreateCellEditor(kPanelTable, 1, 2, editor));
  static_cast<vcont::CIntegerCountBox*>(editor)->SetValue(5);
  t.DS_DoneCellEditor(kPanelTable, 1, 2, editor, 0);
  ASSERT_TRUE(t.DS_CreateCellEditor(kPanelTable, 1, 4, editor));
  static_cast<vcont::CComboBox*>(editor)->SetSelIndex(2);
  t.DS_DoneCellEditor(kPanelTable, 1, 4, editor, 0);
  EXPECT_EQ("5", CellText(t, kPanelTable, 1, 2));
  EXPECT_EQ("Skrýt", CellText(t, kPanelTable, 1, 4));
  // The setting stays with the panel's page document.
  Back(W());
  Next(W());
  EXPECT_EQ("5", CellText(t, kPanelTable, 1, 2));
}

// --- The tree ------------------------------------------------------------------------------------

TEST_F(Wizard, TheTreeListsTopLevelInstrumentsAndOnlyPanelsAndWindowsBelow) {
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  Open();
  ToTree();
  ASSERT_NE(nullptr, W().tree);
  std::vector<std::string> roots;
  for (const auto& r : W().tree->Roots())
    roots.push_back(r->Text);
  EXPECT_EQ((std::vector<std::string>{"top_sw", "main", "plain", "win \"Okno\""}), roots);
  EXPECT_NE(nullptr, Element("inner"));
  EXPECT_NE(nullptr, Element("deepest"));
  EXPECT_EQ(nullptr, Element("sw1"));  // a plain instrument inside a panel
  EXPECT_EQ(nullptr, Element("sw2"));
  EXPECT_NE(nullptr, Element("empty"));  // it owns an instrument
  EXPECT_EQ(nullptr, Element("in_empty"));
  // Page positions: a nested panel in its owner's coordinates, a window's
  // instrument where its window stands (its frame and title bar before
  // the instrument's corner).
  const auto at = [&](const char* name) {
    const auto& r = Element(name)->Document->Rect;
    return std::vector<int>{r.x, r.y, r.width, r.height};
  };
  EXPECT_EQ((std::vector<int>{0, 0, 400, 300}), at("main"));
  EXPECT_EQ((std::vector<int>{200, 150, 150, 100}), at("inner"));
  qk_vinst::CInstrument* win = Element("win")->Document->Panel;
  ASSERT_NE(nullptr, win->Owner);
  std::int32_t cx = 0, cy = 0;
  win->Owner->GetClientOffset(cx, cy);
  ASSERT_TRUE(cx > 0 && cy > 0);
  const vcore::TRect frame = win->Owner->Rect;
  ASSERT_TRUE(frame.x != 0 || frame.y != 0);
  EXPECT_EQ((std::vector<int>{frame.x, frame.y, win->Rect.w, win->Rect.h}), at("win"));
}

TEST_F(Wizard, TheChosenPanelsAreNumberedInPreOrderWithTheirDepthAndFlags) {
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  Open();
  ToTree();
  // A nested panel alone: number 1 at depth 2.
  Mark("inner");
  Next(W());
  EXPECT_EQ((std::vector<std::string>{"inner 1 2 10"}), Chosen());
  Back(W());
  // The outer and the inner: 1 and 2, the outer knows of a chosen child;
  // the second leaving renumbers.
  Mark("main");
  Mark("deepest");
  Mark("win");
  Next(W());
  EXPECT_EQ((std::vector<std::string>{"main 1 1 11", "inner 2 2 11", "deepest 3 3 10", "win 4 1 00"}), Chosen());
  Back(W());
  Element("main")->Flags &= ~kTreeMarked;
  Next(W());
  EXPECT_EQ((std::vector<std::string>{"inner 1 2 11", "deepest 2 3 10", "win 3 1 10"}), Chosen());
  // Unchosen, main still has chosen panels below it.
  EXPECT_TRUE(Element("main")->Document->HasChosenDescendants);
}

TEST_F(Wizard, ARedefinedNameIsDarkRedWithoutACheckMarkAndNeverChosen) {
  ASSERT_NO_FATAL_FAILURE(Run("twice.qk"));
  Open();
  Target("");
  Next(W());
  std::string asked = Boxes("ok,end1", [&] { Next(W()); });
  ASSERT_EQ(pgTree, W().page);
  EXPECT_NE(std::string::npos, asked.find("Jména přístrojů")) << asked;
  EXPECT_NE(std::string::npos, asked.find("Některé přístroje mají shodné jméno")) << asked;
  CPanelTreeElem* dup = nullptr;
  for (const auto& r : W().tree->Roots())
    if (static_cast<CPanelTreeElem*>(r.get())->NameRedefined) dup = static_cast<CPanelTreeElem*>(r.get());
  ASSERT_NE(nullptr, dup);
  EXPECT_EQ("dup ( Jméno redefinováno ! )", Utf8(dup->Text));
  EXPECT_EQ(kRedefinedColor, dup->TextColor);
  EXPECT_FALSE(dup->ShowsCheckMark());
  Command(W(), kCmMarkAll);
  EXPECT_TRUE(dup->Marked());
  for (const auto& r : W().tree->Roots())
    W().tree->Expand(r.get(), true, true);
  const QImage page = vtest::WindowImage(w_);
  const vcore::TRect& r = W().tree->Rect;
  ExpectGolden("tree_redefined", page.copy(r.x + w_->ClientX, r.y + w_->ClientY, r.w, r.h), 48, 0.03);
  Next(W());
  EXPECT_EQ((std::vector<std::string>{"main 1 1 10"}), Chosen());
  // Page 5 lists the switch of the same name disabled.
  asked = Boxes("ok,end2", [&] { Next(W()); });
  ASSERT_EQ(pgControls, W().page);
  EXPECT_NE(std::string::npos, asked.find("Jména přístrojů")) << asked;
  ASSERT_NE(nullptr, W().controlList);
  ASSERT_EQ(2, W().controlList->GetLastIndex());
  EXPECT_EQ("ok_sw", W().controlList->GetString(1));
  EXPECT_EQ("dup ( Jméno redefinováno ! )", Utf8(W().controlList->GetString(2)));
  EXPECT_TRUE(W().controlList->Item(1)->Disabled);
  // "All in the application" leaves the redefined one out.
  Command(W(), kCmAllInApplication);
  CPageDocument* d = static_cast<CPageDocumentElem*>(W().chosenPanels.first)->Document;
  EXPECT_TRUE(d->Converter(1)->Chosen);
  EXPECT_FALSE(d->Converter(2)->Chosen);
}

TEST_F(Wizard, AnotherPanelInTheComboKeepsTheMarksMadeForThePrevious) {
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  Open();
  ToTree();
  Mark("main");
  Mark("inner");
  Next(W());
  Next(W());
  ASSERT_EQ(pgControls, W().page);
  ExpectTextsWhole();
  ASSERT_EQ(2, W().panelCombo->Count());
  EXPECT_EQ("main", W().panelCombo->GetString(1));
  EXPECT_EQ("inner", W().panelCombo->GetString(2));
  // The converters stand in the reverse order of the panel's children.
  ASSERT_EQ(2, W().controlList->GetLastIndex());
  EXPECT_EQ("ctl1", W().controlList->GetString(1));
  EXPECT_EQ("sw1", W().controlList->GetString(2));
  W().controlList->SetSelectionStatus(2, true);
  W().panelCombo->SetSelIndex(2);
  vcont::SendNotification(w_, W().panelCombo, kComboChanged[0]);
  ASSERT_EQ(1, W().controlList->GetLastIndex());
  EXPECT_EQ("sw2", W().controlList->GetString(1));
  EXPECT_FALSE(W().controlList->GetSelectionStatus(1));
  W().panelCombo->SetSelIndex(1);
  vcont::SendNotification(w_, W().panelCombo, kComboChanged[1]);
  EXPECT_FALSE(W().controlList->GetSelectionStatus(1));
  EXPECT_TRUE(W().controlList->GetSelectionStatus(2));
  // "All in the panel" checks every line.
  Command(W(), kCmAllInPanel);
  EXPECT_TRUE(W().controlList->GetSelectionStatus(1));
  EXPECT_EQ(nullptr, W().FindPageDocument("nothing"));
  EXPECT_EQ(static_cast<CPageDocumentElem*>(W().chosenPanels.last)->Document, W().FindPageDocument("inner"));
}

// --- Finish --------------------------------------------------------------------------------------

TEST_F(Wizard, FinishWithASupportFileMissingEndsOnPage10AndKeepsTheMarkedInstruments) {
  ASSERT_NO_FATAL_FAILURE(Run("httpd.qk"));
  Open();
  const fs::path target = work_ / "site";
  fs::create_directories(target);
  Target(target.string());
  Next(W());
  ASSERT_EQ(pgPort, W().page);
  W().messageList->SetSelIndex(2);
  Command(W(), kCmDeleteHttpd);
  W().portBox->SetValue(81);
  Next(W());
  Next(W());
  Next(W());  // nothing chosen: page 9
  ASSERT_EQ(pgFinish, W().page);
  Next(W());
  ASSERT_EQ(pgErrors, W().page);
  ExpectTextsWhole();
  ASSERT_EQ(2, W().messageList->Count());
  EXPECT_EQ("Nenalezen soubor sw_off.gif", Utf8(W().messageList->GetString(1)));
  EXPECT_EQ("Quorvik Lab není korektně nainstalován.", Utf8(W().messageList->GetString(2)));
  EXPECT_EQ(IconRecord(irError), W().messageList->Item(0)->Icon);
  EXPECT_EQ(IconRecord(irInstallationError), W().messageList->Item(1)->Icon);
  EXPECT_NE(nullptr, IconRecord(irError));
  EXPECT_TRUE(W().backButton->IsDisabled());
  EXPECT_TRUE(W().nextButton->IsDisabled());
  EXPECT_TRUE(ide_.Deleted.empty());
  EXPECT_FALSE(fs::exists(target / "sw_off.gif"));
}

TEST_F(Wizard, FinishWritesThePagesAndTheHttpdTextAndOnlyThenDeletesTheMarkedInstruments) {
  ASSERT_NO_FATAL_FAILURE(Run("httpd.qk"));
  // The support files of the installation (the run directory's folder).
  const fs::path support = host_.RunDir / kSupportFolder;
  fs::create_directories(support);
  for (const char* f : SupportFiles)
    std::ofstream(support / f) << "support " << f << "\n";
  Open();
  const fs::path target = work_ / "site";
  fs::create_directories(target);
  Target(target.string());
  Next(W());
  ASSERT_EQ(pgPort, W().page);
  W().messageList->SetSelIndex(2);  // web8080
  Command(W(), kCmDeleteHttpd);
  W().portBox->SetValue(8080);
  Next(W());
  ASSERT_EQ(pgAppearance, W().page);
  Next(W());
  Mark("main");
  Next(W());
  Next(W());  // no controllable instruments: page 9
  ASSERT_EQ(pgFinish, W().page);
  EXPECT_TRUE(ide_.Deleted.empty());
  Next(W());
  // Finished: the run ends with the finished command, the pages are there.
  EXPECT_NE(pgErrors, W().page);
  for (const char* f : SupportFiles)
    EXPECT_EQ(std::string("support ") + f + "\n", http_test::ReadFile(target / f)) << f;
  ASSERT_EQ(1u, ide_.Deleted.size());
  EXPECT_STREQ("web8080", ide_.Deleted[0]->Name.Text);
  ASSERT_EQ(1u, ide_.Inserted.size());
  const std::string text = ide_.Inserted[0];
  EXPECT_EQ(text, http_test::ReadFile(target / "qkw_http.log"));
  http_test::ExpectTextGolden("finish_httpd.txt", text);
  for (const char* page : {"index.htm", "main.htm", "tool.htm"})
    http_test::ExpectTextGolden(std::string("finish_") + page, http_test::ReadFile(target / page));
}

TEST_F(Wizard, FinishWritesNestedPanelsAWindowTheChosenControlsAndTheToolTree) {
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  const fs::path target = OpenOnSite();
  W().nameBox->SetText("A&B <\"web\">");
  Next(W());
  ASSERT_EQ(pgAppearance, W().page);
  CAppearanceTable& look = *W().appearance;
  look.Position = tpTop;
  look.Size = 30;
  look.ToolColorDefault = 0;
  look.ToolColor = 0x00C0FFEE;
  Next(W());
  for (const char* p : {"main", "inner", "deepest", "win"})
    Mark(p);
  Next(W());
  ASSERT_EQ(pgParameters, W().page);
  // inner refreshes every 5 s, deepest not after events, win is shown.
  CPageDocument* inner = Element("inner")->Document.get();
  inner->RefreshPeriod = 5;
  Element("deepest")->Document->RefreshAfterEvents = 0;
  Element("win")->Document->ShowMode = smShow;
  Next(W());
  ASSERT_NO_FATAL_FAILURE(ChooseAllAndFinish());
  ExpectSiteGoldens("nested_", target);
  // The application's texts appear only escaped.
  const std::string main = http_test::ReadFile(target / "main.htm");
  EXPECT_EQ(std::string::npos, main.find("<\"web\">"));
  EXPECT_NE(std::string::npos, main.find("A&amp;B"));
}

// The switches' own pictures (icon files the application's directories
// find in a folder of their own) become GIF files of the target folder
// under their file names, and the page names them; each GIF equals its
// golden and reads back as a picture of the icon's size.
TEST_F(Wizard, FinishConvertsTheSwitchPicturesIntoGifsOfTheTargetFolder) {
  ASSERT_NO_FATAL_FAILURE(Run("pictures.qk"));
  const fs::path target = OpenOnSite();
  Next(W());
  ASSERT_EQ(pgAppearance, W().page);
  Next(W());
  Mark("main");
  Next(W());
  ASSERT_EQ(pgParameters, W().page);
  Next(W());
  ASSERT_NO_FATAL_FAILURE(ChooseAllAndFinish());
  EXPECT_EQ(ide_.Inserted[0], http_test::ReadFile(target / "qkw_http.log"));
  ExpectSiteGoldens("pictures_", target);
  const std::string main = http_test::ReadFile(target / "main.htm");
  EXPECT_FALSE(fs::exists(target / "icons"));
  for (const char* gif : {"lamp_on.gif", "lamp_off.gif", "change.gif"}) {
    SCOPED_TRACE(gif);
    EXPECT_NE(std::string::npos, main.find(std::string("SRC=\"") + gif + "\""));
    const std::string bytes = http_test::ReadFile(target / gif);
    http_test::ExpectTextGolden(std::string("pictures_") + gif, bytes);
    vstream::CFileStream in;
    ASSERT_TRUE(in.Open((target / gif).string(), vstream::CFileStream::omRead));
    char message[80] = {};
    img_dlg::TOBitmap* picture = img_dlg::ReadImage(&in, sizeof message - 1, message);
    in.Done();
    ASSERT_NE(nullptr, picture) << message;
    EXPECT_EQ(16u, img_dlg::GetWidth(picture->first.bitmap));
    EXPECT_EQ(16u, img_dlg::GetDepth(picture->first.bitmap));
    img_dlg::DoneBitmap(picture);
  }
}

// Target folders of fixtures of every converter, each with every panel and
// every controllable instrument chosen, under the looks the appearance
// page offers (the tool panel left, on top and off; a main-page colour)
// and with login on and off: the httpd text (also in the log), "index.htm",
// "main.htm" and, with a tool panel, "tool.htm" equal their goldens.
struct TFolderCase {
  const char* Fixture;
  const char* Golden;
  BYTE ToolPanel;
  INT Position;
  bool MainColour;
  bool Login;
};

class WizardFolder : public Wizard, public ::testing::WithParamInterface<TFolderCase> {};

TEST_P(WizardFolder, EqualsItsGoldens) {
  const TFolderCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Run(c.Fixture));
  if (c.Login) ide_.Compiler->SettingsRecord.LoginFlags |= qk_comp::kLoginEnabled;
  const fs::path target = OpenOnSite();
  Next(W());
  ASSERT_EQ(pgAppearance, W().page);
  CAppearanceTable& look = *W().appearance;
  look.ToolPanel = c.ToolPanel;
  look.Position = c.Position;
  if (c.MainColour) {
    look.MainColorDefault = 0;
    look.MainColor = 0x00336699;
  }
  Next(W());
  Command(W(), kCmMarkAll);
  Next(W());
  ASSERT_EQ(pgParameters, W().page);
  Next(W());
  ASSERT_NO_FATAL_FAILURE(ChooseAllAndFinish(W().page == pgControls));
  EXPECT_EQ(ide_.Inserted[0], http_test::ReadFile(target / "qkw_http.log"));
  http_test::ExpectTextGolden(std::string(c.Golden) + "httpd.txt", ide_.Inserted[0]);
  http_test::ExpectTextGolden(std::string(c.Golden) + "index.htm", http_test::ReadFile(target / "index.htm"));
  if (c.ToolPanel != 0)
    for (const char* page : {"main.htm", "tool.htm"})
      http_test::ExpectTextGolden(c.Golden + std::string(page), http_test::ReadFile(target / page));
  EXPECT_EQ(c.ToolPanel != 0, fs::exists(target / "tool.htm"));
}

INSTANTIATE_TEST_SUITE_P(
    Looks, WizardFolder,
    ::testing::Values(TFolderCase{"switches.qk", "folder_switches_", 1, tpLeft, false, true},
                      TFolderCase{"controls.qk", "folder_controls_", 1, tpTop, false, false},
                      TFolderCase{"strings.qk", "folder_strings_", 0, tpLeft, true, false},
                      TFolderCase{"tabs.qk", "folder_tabs_", 1, tpLeft, false, false},
                      TFolderCase{"alarms.qk", "folder_alarms_", 1, tpTop, true, true}),
    [](const ::testing::TestParamInfo<TFolderCase>& info) {
      std::string name = info.param.Fixture;
      return name.substr(0, name.find('.'));
    });

// --- Served to a browser --------------------------------------------------------------------------

// The request to the server on the loopback port, answered while the GUI
// thread (which the server's requests wait for) goes on pumping.
httptest::TResponse Request(int port, const std::string& request) {
  auto answer = std::async(std::launch::async, [port, request] {
    httptest::TResponse r;
    const int fd = httptest::Connect(std::uint16_t(port));
    if (fd < 0) return r;
    if (httptest::SendAll(fd, request)) r = httptest::ReadResponse(fd);
    httptest::Close(fd);
    return r;
  });
  vi_basic_test::PumpUntil(
      [&] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
  return answer.get();
}

// The generated pages and server, end to end: the application runs with
// the wizard's httpd text (on a loopback port, its root the target folder)
// under the system's server class; a browser's requests get the main page
// with the switch's value in place of its name, the panel's picture, and a
// posted form of the switch sets the application's variable.
TEST_F(Wizard, ABrowserGetsThePagesAndThePanelPictureAndAPostedFormSetsTheSwitch) {
  ASSERT_NO_FATAL_FAILURE(Run("browse.qk"));
  const fs::path target = OpenOnSite();
  Next(W());
  Next(W());
  Mark("main");
  Next(W());
  Next(W());
  ASSERT_NO_FATAL_FAILURE(ChooseAllAndFinish());
  const std::string generated = ide_.Inserted[0];
  Close();
  qk_main::PIDE = previous_;
  host_.Stop();

  // The application with the server the wizard made, listening on the
  // loopback only.
  const int port = vi_websrv_test::FreeServerPort();
  ASSERT_NE(0, port);
  std::string server = generated;
  const std::string portLine = "ip_port = 80;\r\n";
  const std::size_t at = server.find(portLine);
  ASSERT_NE(std::string::npos, at) << server;
  server.replace(at, portLine.size(),
                 "ip_address = '127.0.0.1';\r\nip_port = " + std::to_string(port) + ";\r\nroot_dir = '" +
                     target.string() + "';\r\n");
  std::string app = http_test::ReadFile(std::string(QK_TEST_DATA_DIR) + "/browse.qk");
  app.insert(app.find("end_instrument;"), server);
  const fs::path appFile = work_ / "app" / "browse.qk";
  fs::create_directories(appFile.parent_path());
  std::ofstream(appFile, std::ios::binary) << app;
  vi_basic_test::CTestHost web;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(web, {"vi_websrv.so"}, error)) << error;
  ASSERT_TRUE(web.Run(appFile.string())) << web.Error;

  const httptest::TResponse page = Request(port, "GET /main.htm HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(page.ok);
  EXPECT_EQ("HTTP/1.0 200 OK", page.StatusLine());
  http_test::ExpectTextGolden("browse_served_main.htm", page.body);
  // The server put the values in place of the generated names.
  EXPECT_NE(std::string::npos, page.body.find("tswitchLoad( 1, 0, 'FALSE', 'TRUE' );")) << page.body;
  EXPECT_NE(std::string::npos, page.body.find("visibility: inherit\">")) << page.body;
  const httptest::TResponse picture = Request(port, "GET /panel_image_1_ HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ("HTTP/1.0 200 OK", picture.StatusLine());
  QImage shown;
  ASSERT_TRUE(shown.loadFromData(reinterpret_cast<const uchar*>(picture.body.data()), int(picture.body.size())))
      << picture.head;
  EXPECT_EQ(QSize(200, 120), shown.size());
  ExpectGolden("browse_panel", shown.convertToFormat(QImage::Format_RGB32), 8, 0.01);
  const std::string form = "call_qk=formcall1_true";
  const httptest::TResponse posted =
      Request(port, "POST /nocontent HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                    "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form);
  ASSERT_TRUE(posted.ok);
  // The switch shows its new value on the next page.
  std::string after;
  vi_basic_test::PumpUntil([&] {
    after = Request(port, "GET /main.htm HTTP/1.0\r\n\r\n").body;
    return after != page.body;
  });
  http_test::ExpectTextGolden("browse_served_main_after.htm", after);
  EXPECT_NE(std::string::npos, after.find("tswitchLoad( 1, 1, 'FALSE', 'TRUE' );")) << after;
  web.Stop();
  EXPECT_FALSE(web.StoppedAfterError());
}

TEST_F(Wizard, WithoutTheToolPanelTheIndexIsTheMainPageAndNoOtherPageIsWritten) {
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  const fs::path target = OpenOnSite();
  Next(W());
  W().appearance->ToolPanel = 0;
  Next(W());
  Mark("inner");
  Next(W());
  Element("inner")->Document->RefreshPeriod = 5;
  Next(W());
  Next(W());
  ASSERT_EQ(pgFinish, W().page);
  Next(W());
  ASSERT_NE(pgErrors, W().page);
  EXPECT_FALSE(fs::exists(target / "main.htm"));
  EXPECT_FALSE(fs::exists(target / "tool.htm"));
  const std::string index = http_test::ReadFile(target / "index.htm");
  EXPECT_NE(std::string::npos, index.find("function RefreshAll()")) << index;
  // Panel 1 refreshes every five seconds.
  EXPECT_NE(std::string::npos, index.find("  window.setInterval(\"fceRefresh_1();\", 5000 );")) << index;
  ASSERT_EQ(1u, ide_.Inserted.size());
  EXPECT_NE(std::string::npos, ide_.Inserted[0].find("index_file = 'index.htm';"));
}

TEST_F(Wizard, ATabOfAChosenPanelSelectsItsPageAndAnotherNone) {
  ASSERT_NO_FATAL_FAILURE(Run("reader.qk"));
  const fs::path target = OpenOnSite();
  Next(W());
  Next(W());
  // "red" is the first tab's panel, "blue" the second's; only red chosen.
  Mark("main");
  Mark("red");
  Next(W());
  Next(W());
  ASSERT_EQ(pgControls, W().page);
  Command(W(), kCmAllInApplication);
  Next(W());
  Next(W());
  ASSERT_NE(pgErrors, W().page);
  const std::string main = http_test::ReadFile(target / "main.htm");
  const std::string red = std::to_string(Element("red")->Document->PageNumber);
  EXPECT_NE(std::string::npos, main.find("setTabSwitch( " + red + ", this )\" >&nbsp;First")) << main;
  EXPECT_NE(std::string::npos, main.find("setTabSwitch( null, this )\" >&nbsp;Second")) << main;
}

// --- Pictures ------------------------------------------------------------------------------------

// Every page's labels as wide and paragraphs as high as their texts: pages
// 1, 11, 2 and 3 against their goldens, then 4 and 9 with everything chosen
// (page 5 where an application has controls to choose).
TEST_F(Wizard, PagesOneTwoThreeAndElevenEqualTheirGoldensAndEveryPagesTextsAreWhole) {
  ASSERT_NO_FATAL_FAILURE(Run("httpd.qk"));
  Open();
  Target("C:\\web");
  ExpectGolden("page_1", vtest::WindowImage(w_), 48, 0.03);
  ExpectTextsWhole();
  Target("");
  Next(W());
  ASSERT_EQ(pgPort, W().page);
  ExpectGolden("page_11", vtest::WindowImage(w_), 48, 0.03);
  ExpectTextsWhole();
  W().portBox->SetValue(81);
  Next(W());
  ExpectGolden("page_2", vtest::WindowImage(w_), 48, 0.03);
  ExpectTextsWhole();
  Next(W());
  ASSERT_EQ(1u, W().tree->Roots().size());
  ExpectGolden("page_3", vtest::WindowImage(w_), 48, 0.03);
  ExpectTextsWhole();
  Command(W(), kCmMarkAll);
  Next(W());
  ASSERT_EQ(pgParameters, W().page);
  ExpectTextsWhole();
  Next(W());
  ASSERT_EQ(pgFinish, W().page);
  ExpectTextsWhole();
}

// --- The plug-in's entry -------------------------------------------------------------------------

TEST_F(Wizard, WithoutTheHttpdClassTheBoxSaysSoAndWithoutACompilerNothingShows) {
  ASSERT_NO_FATAL_FAILURE(Run("wizard.qk"));
  // No compiler: FALSE without a box.
  qk_comp::CCompiler* compiler = ide_.Compiler;
  ide_.Compiler = nullptr;
  std::string asked = Boxes(nullptr, [&] { EXPECT_FALSE(RunHttpWizard(&bg_)); });
  EXPECT_EQ(std::string::npos, asked.find("HTTPD")) << asked;
  ide_.Compiler = compiler;
  // The test's library is there, so the check passes; a class the
  // manager does not know is what the box is for.
  EXPECT_GE(qk::INT(qk_main::PInstrumentManager->GetClassHandle(5, "httpd")), 0);
  class CRefusingIDE : public CWizardIDE {
   public:
    bool ProcessWizardRequest(qk_main::TWizardRequestData* r) override {
      if (r->Code == qk_main::wrCheckCreateInstrument) {
        r->Data.CheckCreate.Result = 0;
        return true;
      }
      return CWizardIDE::ProcessWizardRequest(r);
    }
  } refuse;
  refuse.Compiler = compiler;
  qk_main::PIDE = &refuse;
  asked = Boxes("ok,end1", [&] { EXPECT_FALSE(RunHttpWizard(&bg_)); });
  qk_main::PIDE = &ide_;
  EXPECT_NE(std::string::npos, asked.find("Přístroj HTTPD není korektně nainstalován.")) << asked;
}

}  // namespace wizard_tests
