// The generation wizard in the environment's test host: the compile for a
// generation and the copy of the source with rewritten blocks, then whole
// runs through command 3044 and 3046 on the fixture tests/data/generate
// (two drivers whose files lie in the folder its directories section
// names, a panel with a background picture, two instruments naming one
// picture in two cases) with scripted answers:
// the destination's listing against its golden, every copied file equal
// to its source, the generated source, the summary and done pages against
// their golden pictures, compile errors, a changed platform, cancelling,
// and the library form.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "golden_files.h"
#include "texts_whole.h"
#include "generated_run.h"
#include "golden_text.h"
#include "ide_host.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "rtbase/redir.h"
#include "qk_tool/ide_settings.h"
#include "qke_com/com_ide.h"
#include "qke_com/qkx.h"
#include "qke_com/text_views.h"
#include "qke_com/wizards.h"
#include "qke_gen/generate_wizard.h"
#include "qk_di/directories_editor.h"
#include "qke_main/main_ide.h"
#include "views/vicon_format.h"
#include "views/vtest.h"

using namespace qk::literals;

namespace generate_wizard_tests {

namespace fs = std::filesystem;
using qke_gen::CGenerateWizard;
using qke_gen::GenMask;

std::string TextOf(dv_note::CTextEngine* view) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  view->GetTextBlock(chars, length);
  return std::string(chars != nullptr ? chars : "", length);
}
void SetText(dv_note::CTextEngine* view, const std::string& text) {
  view->Clear();
  view->InsertText(text.data(), qk::DWORD(text.size()));
}

// --- The compile and the rewritten copy ----------------------------------------------------------

class GenerationServices : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.Start("/I /T")) << host.Error; }
  ide_test::CIDEHost host;
};

TEST_F(GenerationServices, TheCopyGetsTheGeneratedBlocksInPlaceOfTheMasksBlocks) {
  qke_main::CmainIDE* ide = host.IDE;
  const std::string source =
      "comment\r\n  Nahoře.\r\nend_comment;\r\n"
      "directories\r\n  '*.dat' = 'data';\r\nend_directories;\r\n"
      "settings\r\n  messages_logging\r\n    log_window_enabled = true;\r\n  end_messages_logging;\r\n"
      "end_settings;\r\n"
      "var\r\n  level : real {init_value = 1};\r\nend_var;\r\n"
      "instrument\r\n  panel main;\r\n    owner = background;\r\n    position = 0, 0, 100, 100;\r\n"
      "  end_panel;\r\nend_instrument;\r\n"_cz;
  const std::string generated = "directories\r\nend_directories;\r\n";
  struct Case {
    qk::DWORD mask;
    bool keepsSettings;
  } cases[] = {{qke_gen::kApplicationBlockMask, true}, {qke_gen::kLibraryBlockMask, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    const fs::path file = host.WorkDir / "services.qk";
    ide_test::WriteFile(file, source);
    SetText(ide->SourceView, source);
    ide->SourceView->SetFileNames(file.c_str());
    qk_comp::CCompiler compiler;
    ASSERT_TRUE(ide->CompileForGeneration(1, false, 0, &compiler, ide->SourceView)) << ide->PendingError.Message;
    // The window's own structures and mode stay.
    EXPECT_TRUE(ide->TextMode());
    EXPECT_EQ(source, TextOf(ide->SourceView));
    auto* scratch = dynamic_cast<dv_note::CTextView*>(ide->ScratchView);
    ASSERT_NE(nullptr, scratch);
    SetText(scratch, generated);
    qke_com::CSourceTextView target;
    target.Init(nullptr, false);
    SetText(&target, "vyměněno"_cz);
    ASSERT_TRUE(ide->CopySourceAndRewriteBlocks(c.mask, &compiler, &target, ide->SourceView));
    const std::string text = TextOf(&target);
    EXPECT_EQ(0u, text.find(generated)) << text;
    EXPECT_EQ(std::string::npos, text.find("'*.dat'")) << text;
    EXPECT_EQ(c.keepsSettings, text.find("end_settings;") != std::string::npos) << text;
    EXPECT_NE(std::string::npos, text.find("end_comment;")) << text;
    EXPECT_NE(std::string::npos, text.find("end_instrument;")) << text;
    EXPECT_EQ(std::string::npos, text.find("vyměněno"_cz));
    EXPECT_TRUE(TextOf(scratch).empty());
    // The copy compiles.
    ide_test::WriteFile(host.WorkDir / "copy.qk", text);
    SetText(ide->SourceView, text);
    qk_comp::CCompiler again;
    EXPECT_TRUE(ide->CompileForGeneration(1, false, 0, &again, ide->SourceView)) << ide->PendingError.Message;
    again.Clear();
    compiler.Clear();
    target.Done();
  }
}

TEST_F(GenerationServices, ACompileErrorIsCollectedAndTheWindowStaysAsItWas) {
  qke_main::CmainIDE* ide = host.IDE;
  const std::string source = "instrument\r\n  meter m;\r\n    owner = nowhere;\r\n  end_meter;\r\nend_instrument;\r\n";
  SetText(ide->SourceView, source);
  qk_comp::CCompiler compiler;
  const qk::DWORD state = ide->State;
  EXPECT_FALSE(ide->CompileForGeneration(1, true, qke_gen::kLibraryCompileValue, &compiler, ide->SourceView));
  EXPECT_FALSE(ide->CollectedErrors.empty());
  EXPECT_EQ(state & ~qke_com::stCollectErrors, ide->State & ~qke_com::stCollectErrors);
  EXPECT_FALSE(ide->State & qke_com::stCollectErrors);
  EXPECT_FALSE(ide->Options & qke_com::opDevelopWinCE);
  EXPECT_EQ(source, TextOf(ide->SourceView));
  compiler.Clear();
}

// --- Whole runs ----------------------------------------------------------------------------------

// Relative path and size of every file under the folder, sorted; files of
// the build (the driver library) are named without their size.
std::string Listing(const fs::path& folder) {
  std::vector<std::string> rows;
  if (fs::exists(folder))
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file()) {
        const std::string name = fs::relative(e.path(), folder).string();
        rows.push_back(name + (e.path().extension() == ".so" ? " (library)" : " " + std::to_string(e.file_size())));
      }
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (const auto& r : rows) out += r + "\n";
  return out;
}

class GenerateRun : public ::testing::Test {
 protected:
  static constexpr char kTestDriver[] = "qkt_drv_narrow.so";
  void SetUp() override {
    // The fixture's second driver, found in the run directory like the
    // signal generator.
    host.TestPlugins.push_back(kTestDriver);
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    app = host.WorkDir / "app";
    fs::create_directories(app / "params");
    for (const char* f : {"generate.qk", "back.png", "params/gen.par", "params/gen.dmf", "params/io.par",
                          "params/io.dmf"})
      fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "generate" / f, app / f);
    // The picture both instruments name: a 16 x 16 icon.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(200, 0, 0));
    const std::vector<std::uint8_t> icon = icf::EncodeIcon(red);
    std::ofstream(app / "pump.ico", std::ios::binary)
        .write(reinterpret_cast<const char*>(icon.data()), std::streamsize(icon.size()));
    destination = host.WorkDir / "out";
    saved = fs::current_path();
    fs::current_path(app);
  }
  void TearDown() override { fs::current_path(saved); }

  void Open(const fs::path& file) {
    host.OpenThroughDialog(file);
    ASSERT_EQ(file.string(), std::string(ide->SourceView->FileName));
  }
  static CGenerateWizard& W() { return *qke_gen::RunningWizard(); }
  static void Press(std::uint32_t command) { view::CEventHandler::Send(&W(), vcore::evBroadcast, command); }
  static void Next() { Press(qke_view::kCmNextPage); }
  static void Notify(view::CView* control, std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    e.Data = control;
    W().ReceiveEvent(&e);
  }
  static void Check(vcont::CToggleButton* box, bool on, std::uint32_t code) {
    box->SetChecked(on);
    Notify(box, code);
  }
  void TypeDestination() {
    W().DestinationEdit->SetText(destination.c_str());
    Notify(W().DestinationEdit, vcont::ncTextChanged);
  }
  // Runs command 3044 (or 3046) with the steps; each runs when the wizard
  // is up, no step of its own is under way and nothing is queued. Gives the pages the steps saw.
  std::vector<qk::DWORD> Run(qk::DWORD command, std::vector<std::function<void()>> steps) {
    std::vector<qk::DWORD> pages;
    std::vector<std::function<void()>> recorded;
    for (auto& s : steps)
      recorded.push_back([&pages, s = std::move(s)] {
        pages.push_back(qk::DWORD(W().currentPage));
        s();
      });
    const std::size_t ran = vtest::RunWithSteps(
        [&] { view::CEventHandler::Send(ide, vcore::evCommand, command); }, std::move(recorded),
        [] {
          // The directories window's own loop leaves the wizard's events
          // queued until it closes.
          return qke_gen::RunningWizard() != nullptr && W().PendingSteps == 0 &&
                 (!vcore::EventPresent() || vtest::OpenWindow<qke_gen::CDirectoriesWindow>(W().Owner) != nullptr);
        });
    EXPECT_EQ(steps.size(), ran);
    EXPECT_EQ(nullptr, qke_gen::RunningWizard());
    EXPECT_EQ(nullptr, ide->GenerateRecord.Compiler);
    return pages;
  }
  qk::DWORD StoredMode() {
    qk_tool::CIDERegistryScanner store;
    EXPECT_TRUE(store.Init());
    qke_gen::TGenerateRecord r;
    qke_gen::ReadGenerateSettings(store, r);
    store.Done();
    return r.Mode;
  }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  fs::path app, destination, saved;
};

TEST_F(GenerateRun, AnApplicationAsTextWithItsDataFilesLandsInTheDestination) {
  Open(app / "generate.qk");
  const std::string original = ide_test::ReadFile(app / "generate.qk");
  QImage platform, target, compiled, directories, options, summary, copy, done;
  const auto pages = Run(qke_com::cmGenerateApplication, {
      [&] {
        platform = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
        Next();
      },
      [&] {
        // The edit box shows the run's temporary folder: left out of the
        // picture.
        TypeDestination();
        W().DestinationEdit->Hide();
        target = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
        W().DestinationEdit->Show();
        Next();
      },
      [&] {
        ASSERT_FALSE(W().CompileFailed) << W().ErrorList->GetString(1);
        EXPECT_EQ("Přeloženo"_cz, std::string(W().Progress.Bar(2).Label));
        EXPECT_EQ("Dokončeno"_cz, std::string(W().Progress.Bar(1).Label));
        compiled = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
        Next();
      },
      [&] {
        directories = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
        Next();
      },
      [&] {
        Check(W().CopyApplicationBox, true, vcont::ncCheckChanged);
        Check(W().TextRadio, true, vcont::ncRadioChanged);
        W().CompiledRadio->SetChecked(false);
        Check(W().CopyDataBox, true, vcont::ncCheckChanged);
        options = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
        Next();
      },
      [&] {
        // The rows that show the temporary folders are left out of the
        // picture and checked as text.
        std::vector<std::string> rows;
        for (int i = 1; i <= W().CopiedList[0]->Count(); ++i) rows.push_back(W().CopiedList[0]->GetString(i));
        const std::string lower = [&] {
          std::string s = (app / "").string();
          std::replace(s.begin(), s.end(), '/', '\\');
          std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
          return s;
        }();
        std::string shown;
        for (std::string r : rows) shown += (r.rfind(lower, 0) == 0 ? r.substr(lower.size()) : r.substr(r.rfind('\\') + 1)) + "\n";
        EXPECT_EQ("qkt_drv_narrow.so\nsimdrv.so\nback.png\ngenerate.qk\nparams\\gen.dmf\nparams\\gen.par\n"
                  "params\\io.dmf\nparams\\io.par\npump.ico\n",
                  shown);
        EXPECT_EQ(destination.string(), W().TargetValue[0]->Text());
        W().TargetValue[0]->Hide();
        W().CopiedList[0]->Hide();
        summary = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
        W().TargetValue[0]->Show();
        W().CopiedList[0]->Show();
        Next();
        // The copy page, before its step has run.
        EXPECT_EQ(qke_gen::pgCopy, qk::DWORD(W().currentPage));
        copy = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
      },
      [&] {
        done = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
        EXPECT_TRUE(W().cancelButton.IsDisabled());
        Press(qke_view::kCmWizardFinish);
      },
  });
  EXPECT_EQ((std::vector<qk::DWORD>{1, 2, 3, 5, 6, 8, 13}), pages);
  ide_test::ExpectGoldenText("generate_listing", Listing(destination));
  for (const char* f : {"gen.par", "gen.dmf", "io.par", "io.dmf", "back.png", "pump.ico"}) {
    SCOPED_TRACE(f);
    const fs::path from = fs::exists(app / f) ? app / f : app / "params" / f;
    EXPECT_TRUE(ide_test::ReadFile(from) == ide_test::ReadFile(destination / f));
  }
  for (const char* f : {ide_test::kSignalDriver, kTestDriver}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(ide_test::ReadFile(host.RunDir / f) == ide_test::ReadFile(destination / f));
  }
  // The source: an empty directories section of its own, the rest as the
  // engineer wrote it; the engineer's file and view are untouched.
  ide_test::ExpectGoldenText("generate_source", w32::Cp1250ToUtf8(ide_test::ReadFile(destination / "generate.qk")));
  EXPECT_EQ(original, ide_test::ReadFile(app / "generate.qk"));
  EXPECT_EQ(original, TextOf(ide->SourceView));
  // The suite's share for pictures with text; after some earlier tests the
  // window's dotted focus frame paints grey instead of black.
  ExpectGolden("generate_platform", platform, 8, 0.01);
  ExpectGolden("generate_destination", target, 8, 0.01);
  ExpectGolden("generate_compiled", compiled, 8, 0.01);
  ExpectGolden("generate_directories", directories, 8, 0.01);
  ExpectGolden("generate_options", options, 8, 0.01);
  ExpectGolden("generate_summary", summary, 8, 0.01);
  ExpectGolden("generate_copy", copy, 8, 0.01);
  ExpectGolden("generate_done", done, 8, 0.01);
  EXPECT_EQ(destination.string(), std::string(ide->GenerateRecord.Destination));
  // The runtime host runs the generated application from its folder.
  std::string messages;
  EXPECT_EQ(0, ide_test::RunGeneratedApplication(destination / "generate.qk", messages)) << messages;
  EXPECT_EQ(std::string::npos, messages.find(": error: ")) << messages;
  EXPECT_EQ(GenMask(qke_gen::gmSaveText) | GenMask(qke_gen::gmCopyApplication) | GenMask(qke_gen::gmCopyDataFiles),
            StoredMode());
}

TEST_F(GenerateRun, ANeverSavedApplicationTakesItsFileNameOnPageTwo) {
  // The fixture's text in a window that never saved it (its data files
  // are found from the working folder).
  const std::string text = ide_test::ReadFile(app / "generate.qk");
  SetText(ide->SourceView, text);
  ide->SourceView->SetFileNames("");
  const fs::path chosen = destination / "fresh.qk";
  Run(qke_com::cmGenerateApplication, {
      [] { Next(); },
      [&] {
        EXPECT_EQ("Vyberte jméno aplikačního souboru a adresář, do kterého si přejete aplikaci a její soubory "
                  "kopírovat:"_cz,
                  W().DestinationPrompt->Text());
        EXPECT_TRUE(W().nextButton.IsDisabled());
        host.ScriptDialogs({chosen.string()});
        // The tool button's command, as it fires it (to the window, not
        // broadcast to its views).
        view::CEventHandler::Send(&W(), vcore::evCommand, qke_gen::cmBrowseDestination);
        // The chosen file's folder is the destination.
        EXPECT_EQ(destination.string(), W().DestinationEdit->Text());
        EXPECT_EQ(chosen.string(), std::string(W().AppPath));
        EXPECT_FALSE(W().nextButton.IsDisabled());
        Next();
      },
      [] {
        ASSERT_FALSE(W().CompileFailed);
        Next();
      },
      [] { Next(); },
      [] {
        Check(W().CopyApplicationBox, true, vcont::ncCheckChanged);
        Check(W().TextRadio, true, vcont::ncRadioChanged);
        W().CompiledRadio->SetChecked(false);
        Check(W().CopyDataBox, true, vcont::ncCheckChanged);
        Next();
      },
      [] { Next(); },
      [] { Press(qke_view::kCmWizardFinish); },
  });
  EXPECT_EQ(destination.string(), std::string(ide->GenerateRecord.Destination));
  // The same files as for the saved application, the application under
  // the chosen name.
  std::vector<std::string> rows;
  std::istringstream golden(ide_test::ReadFile(fs::path(QK_TEST_DATA_DIR) / "golden" / "generate_listing.txt"));
  for (std::string row; std::getline(golden, row);)
    rows.push_back(row.rfind("generate.qk ", 0) == 0 ? "fresh.qk" + row.substr(11) : row);
  std::sort(rows.begin(), rows.end());
  std::string expected;
  for (const std::string& r : rows) expected += r + "\n";
  EXPECT_EQ(expected, Listing(destination));
  for (const char* f : {"gen.par", "gen.dmf", "io.par", "io.dmf"})
    EXPECT_TRUE(ide_test::ReadFile(app / "params" / f) == ide_test::ReadFile(destination / f)) << f;
  EXPECT_TRUE(ide_test::ReadFile(app / "back.png") == ide_test::ReadFile(destination / "back.png"));
  // The window still holds its unsaved text.
  EXPECT_EQ(std::string(), std::string(ide->SourceView->FileName));
  std::string messages;
  EXPECT_EQ(0, ide_test::RunGeneratedApplication(chosen, messages)) << messages;
}

TEST_F(GenerateRun, TheCompiledFormatWritesAQkxBesideTheDataFiles) {
  Open(app / "generate.qk");
  Run(qke_com::cmGenerateApplication, {
      [] { Next(); },
      [this] {
        TypeDestination();
        Next();
      },
      [] { Next(); },
      [] { Next(); },
      [] {
        Check(W().CopyApplicationBox, true, vcont::ncCheckChanged);
        W().TextRadio->SetChecked(false);
        Check(W().CompiledRadio, true, vcont::ncRadioChanged);
        Check(W().CopyDataBox, true, vcont::ncCheckChanged);
        Next();
      },
      [] {
        EXPECT_EQ("QKX (binární vhodný pro Quorvik Lab Runtime)"_cz, W().FormatValue->Text());
        EXPECT_EQ("aplikační soubor, datové soubory"_cz, W().CopiedValue->Text());
        Next();
      },
      [] { Press(qke_view::kCmWizardFinish); },
  });
  EXPECT_TRUE(fs::exists(destination / "generate.qkx"));
  EXPECT_FALSE(fs::exists(destination / "generate.qk"));
  EXPECT_TRUE(fs::exists(destination / "gen.dmf"));
  std::string messages;
  EXPECT_EQ(0, ide_test::RunGeneratedApplication(destination / "generate.qkx", messages)) << messages;
}

TEST_F(GenerateRun, CompileErrorsShowPageFourWithOnlyCancel) {
  const fs::path broken = app / "broken.qk";
  ide_test::WriteFile(broken, "instrument\r\n  meter m;\r\n    owner = nowhere;\r\n  end_meter;\r\nend_instrument;\r\n");
  Open(broken);
  QImage errors;
  const auto pages = Run(qke_com::cmGenerateApplication, {
      [] { Next(); },
      [this] {
        TypeDestination();
        Next();
      },
      [&] {
        EXPECT_TRUE(W().CompileFailed);
        EXPECT_GT(W().ErrorList->Count(), 0);
        EXPECT_TRUE(W().prevButton.IsDisabled());
        EXPECT_TRUE(W().nextButton.IsDisabled());
        EXPECT_EQ("Chyba překladu"_cz, std::string(W().Progress.Bar(2).Label));
        errors = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
        Press(qke_view::kCmWizardCancel);
      },
  });
  EXPECT_EQ((std::vector<qk::DWORD>{1, 2, 4}), pages);
  ExpectGolden("generate_errors", errors, 8, 0.01);
  EXPECT_FALSE(fs::exists(destination));
  // Cancel stores the destination and the mode too.
  EXPECT_EQ(destination.string(), std::string(ide->GenerateRecord.Destination));
}

TEST_F(GenerateRun, AFailedCopyShowsPageTwelveWithTheFolderAndTheMessage) {
  Open(app / "generate.qk");
  // A folder under a plain file cannot be made.
  destination = app / "generate.qk" / "out";
  QImage failed;
  const auto pages = Run(qke_com::cmGenerateApplication, {
      [] { Next(); },
      [this] {
        TypeDestination();
        Next();
      },
      [] { Next(); },
      [] { Next(); },
      [] {
        Check(W().CopyApplicationBox, true, vcont::ncCheckChanged);
        Check(W().CopyDataBox, true, vcont::ncCheckChanged);
        Next();
      },
      [] { Next(); },
      [&] {
        EXPECT_TRUE(W().CopyFailed);
        EXPECT_TRUE(W().prevButton.IsDisabled());
        EXPECT_TRUE(W().nextButton.IsDisabled());
        EXPECT_FALSE(W().cancelButton.IsDisabled());
        EXPECT_FALSE(std::string(W().Failure).empty());
        EXPECT_EQ(std::string(W().Failure), W().FailureText->Text());
        // Both texts name the run's temporary folder: left out of the picture.
        W().FailedFileText->Hide();
        W().FailureText->Hide();
        failed = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
        W().FailedFileText->Show();
        W().FailureText->Show();
        Press(qke_view::kCmWizardCancel);
      },
  });
  EXPECT_EQ((std::vector<qk::DWORD>{1, 2, 3, 5, 6, 8, 12}), pages);
  ExpectGolden("generate_copy_error", failed, 8, 0.01);
  EXPECT_TRUE(fs::is_regular_file(app / "generate.qk"));
}

TEST_F(GenerateRun, ChangingThePlatformCompilesAgainAndGoingBackDoesNot) {
  Open(app / "generate.qk");
  int compiles = 0;
  Run(qke_com::cmGenerateApplication, {
      [] { Next(); },
      [this] {
        TypeDestination();
        Next();
      },
      [] {
        EXPECT_TRUE(W().CompileStarted);
        Press(qke_view::kCmPrevPage);
      },
      [] { Press(qke_view::kCmPrevPage); },
      [&] {
        // Back and forth without a change: no second compile.
        W().Progress.SetLabel(2, "");
        Next();
      },
      [] { Next(); },
      [&] {
        compiles += std::string(W().Progress.Bar(2).Label).empty() ? 0 : 1;
        Press(qke_view::kCmPrevPage);
      },
      [] { Press(qke_view::kCmPrevPage); },
      [] {
        Check(W().WindowsCERadio, true, vcont::ncRadioChanged);
        W().DesktopRadio->SetChecked(false);
        EXPECT_FALSE(W().CompileStarted);
        Next();
      },
      [&] {
        // Windows CE skips page 2 and compiles again (the fixture's
        // instruments cannot work there: page 4 lists them).
        EXPECT_TRUE(W().CompileStarted);
        EXPECT_EQ(qke_gen::pgCompileErrors, qk::DWORD(W().currentPage));
        compiles += std::string(W().Progress.Bar(2).Label) == "Chyba překladu"_cz ? 1 : 0;
        EXPECT_NE(std::string::npos, W().ErrorList->GetString(1).find("WinCE"));
        Press(qke_view::kCmWizardCancel);
      },
  });
  EXPECT_EQ(1, compiles);
  EXPECT_EQ(GenMask(qke_gen::gmWindowsCE), StoredMode() & GenMask(qke_gen::gmWindowsCE));
}

TEST_F(GenerateRun, ALibraryIsWrittenWithoutItsNotAllowedSections) {
  const fs::path library = app / "library.qk";
  std::string text = ide_test::ReadFile(app / "generate.qk");
  const std::string settings =
      "settings\r\n  messages_logging\r\n    log_window_enabled = true;\r\n  end_messages_logging;\r\nend_settings;\r\n";
  text.insert(text.find("driver"), settings);
  ide_test::WriteFile(library, text);
  Open(library);
  QImage notAllowed, summary;
  const auto pages = Run(qke_com::cmGenerateApplicationB, {
      [] { Next(); },
      [this] {
        TypeDestination();
        Next();
      },
      [] {
        EXPECT_EQ("settings", std::string(W().NotAllowedList));
        Next();
      },
      [&] {
        EXPECT_EQ("settings", W().NotAllowedText->Text());
        notAllowed = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
        Next();
      },
      [&] {
        EXPECT_GT(W().CopiedList[1]->Count(), 0);
        // The target and the list show the run's temporary folders.
        W().TargetValue[1]->Hide();
        W().CopiedList[1]->Hide();
        summary = vtest::WindowImage(&W());
        ide_test::ExpectTextsWhole(&W(), "generation wizard, page " + std::to_string(W().currentPage));
        W().TargetValue[1]->Show();
        W().CopiedList[1]->Show();
        Next();
      },
      [] { Press(qke_view::kCmWizardFinish); },
  });
  EXPECT_EQ((std::vector<qk::DWORD>{1, 2, 3, 9, 10, 13}), pages);
  ide_test::ExpectGoldenText("generate_library_listing", Listing(destination));
  ExpectGolden("generate_not_allowed", notAllowed, 8, 0.01);
  ExpectGolden("generate_library_summary", summary, 8, 0.01);
  const std::string written = ide_test::ReadFile(destination / "library.qki");
  EXPECT_EQ(std::string::npos, written.find("settings")) << written;
  EXPECT_NE(std::string::npos, written.find("end_instrument;")) << written;
  // The library member is never stored.
  EXPECT_FALSE(StoredMode() & GenMask(qke_gen::gmLibrary));
}

// Every control of every page, in both forms, lies inside its page: the
// long texts of pages 5 and 9 once ran past the bottom.
TEST_F(GenerateRun, EveryPageHoldsItsControls) {
  Open(app / "generate.qk");
  for (qk::DWORD command : {qke_com::cmGenerateApplication, qke_com::cmGenerateApplicationB}) {
    SCOPED_TRACE(command);
    Run(command, {[] {
      for (qk::DWORD index = 1; index <= qke_gen::kPageCount; ++index) {
        view::CDBNodeView *page = nullptr, *unused = nullptr;
        W().GetNodeViews(index, index, page, unused);
        ASSERT_NE(nullptr, page) << index;
        for (const view::CView* c : page->Children()) {
          const vcore::TRect& r = c->Rect;
          EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= page->Rect.w && r.y + r.h <= page->Rect.h)
              << "page " << index << " (" << page->Rect.w << " x " << page->Rect.h << "): " << r.x << ", " << r.y << ", " << r.w << " x " << r.h;
        }
      }
      Press(qke_view::kCmWizardCancel);
    }});
  }
}

// The directories window over the generation compiler's rules: it shows
// the rules, its tool commands change them, and OK keeps the change for
// the generated directories section while Cancel gives the rules back.
TEST_F(GenerateRun, TheDirectoriesWindowKeepsItsChangesOnlyOnOK) {
  Open(app / "generate.qk");
  struct Case {
    bool ok;
    bool ruleKept;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ok ? "OK" : "Cancel");
    fs::remove_all(destination);
    std::size_t rulesAfter = 99;
    auto ruleCount = [this] {
      std::size_t n = 0;
      for (FIOR::TRedRule* r = ide->GenerateRecord.Compiler->Redirection.rules; r != nullptr; r = r->next) ++n;
      return n;
    };
    const auto pages = Run(qke_com::cmGenerateApplication, {
        [] { Next(); },
        [this] {
          TypeDestination();
          Next();
        },
        [] { Next(); },
        [&] {
          // The collection emptied the rules; one added earlier in the
          // window stands in for the engineer's own.
          ASSERT_EQ(0u, ruleCount());
          qk_comp::CQKRed& red = ide->GenerateRecord.Compiler->Redirection;
          red.AppendDirectory(red.AppendRule(5, "*.log"), 4, "logs");
          // Posted: the window's modal run starts from the loop, where
          // the script's ticks reach it.
          W().MakeEvent(vcore::evBroadcast, qke_gen::cmEditDirectories);
        },
        [&] {
          auto* window = vtest::OpenWindow<qke_gen::CDirectoriesWindow>(W().Owner);
          ASSERT_NE(nullptr, window);
          EXPECT_EQ("Úprava sekce \"directories\""_cz, window->WinTitle());
          ide_test::ExpectTextsWhole(window, "directories window");
          qk_dired::CDirectoriesSheet& sheet = window->Editor->sheet;
          ASSERT_EQ(1u, sheet.RuleCount());
          char text[qk_dired::kPathEditHigh + 1] = {};
          qk::DWORD colour = 0;
          ASSERT_TRUE(sheet.DS_ReadDataString(qk_dired::kDirectoriesTable, 1, qk_dired::dcMask, qk_dired::kPathEditHigh,
                                              text, colour));
          EXPECT_EQ("*.log", std::string(text));
          ASSERT_TRUE(sheet.DS_ReadDataString(qk_dired::kDirectoriesTable, 1, qk_dired::dcDirectories,
                                              qk_dired::kPathEditHigh, text, colour));
          EXPECT_EQ("logs", std::string(text));
          // The tool box's delete reaches the editor through the window.
          view::CEventHandler::Send(window, vcore::evBroadcast, qk_dired::cmDeleteRule);
          EXPECT_EQ(0u, sheet.RuleCount());
          // The button pressed with the mouse ends the window's run.
          EXPECT_TRUE(vtest::ClickOn(*window, c.ok ? window->OK : window->Cancel));
        },
        [&] {
          EXPECT_EQ(nullptr, vtest::OpenWindow<qke_gen::CDirectoriesWindow>(W().Owner));
          rulesAfter = ruleCount();
          Next();
        },
        [] {
          Check(W().CopyApplicationBox, true, vcont::ncCheckChanged);
          Check(W().TextRadio, true, vcont::ncRadioChanged);
          W().CompiledRadio->SetChecked(false);
          Check(W().CopyDataBox, false, vcont::ncCheckChanged);
          Next();
        },
        [] { Next(); },
        [] { Press(qke_view::kCmWizardFinish); },
    });
    EXPECT_EQ((std::vector<qk::DWORD>{1, 2, 3, 5, 5, 5, 6, 8, 13}), pages);
    EXPECT_EQ(c.ruleKept ? 1u : 0u, rulesAfter);
    // The generated directories section holds what the window left.
    const std::string written = ide_test::ReadFile(destination / "generate.qk");
    const std::string section = written.substr(0, written.find("end_directories;"));
    EXPECT_EQ(c.ruleKept, section.find("'*.log'") != std::string::npos) << written;
  }
}


// The Windows CE hand-off through the export wizard's stand-in (built by
// the tests, flags 0x20000): its request for the document is answered
// with the collected description, its save writes a compiled application
// that reads back, a refused save answers 4501 with the message, and the
// generation wizard closes itself. The application's instruments are the
// panel and two classes of one test library fit for small devices.
class GenerateExport : public GenerateRun {
 protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_small.ini";
    host.TestPlugins.push_back("ide_test_plugins/qkt_small.so");
    GenerateRun::SetUp();
    fs::copy_file(fs::path(QK_RUN_DIR) / "wiz_test_plugins" / "qkw_test_export.so", host.RunDir / "qkw_test_export.so");
    ide->Wizards->ScanWizards();
    log = host.WorkDir / "export.log";
    ::setenv("QK_TEST_EXPORT_LOG", log.c_str(), 1);
    std::string text = ide_test::ReadFile(app / "generate.qk");
    text.erase(text.find("instrument\r\n"));
    text += "instrument\r\n  panel main;\r\n    owner = background;\r\n    position = 0, 0, 300, 200;\r\n"
            "    dv_file = 'back.png';\r\n  end_panel;\r\n"
            "  small_lamp lamp;\r\n    owner = main;\r\n    position = 10, 10, 20, 20;\r\n  end_small_lamp;\r\n"
            "  small_tag tag;\r\n    owner = main;\r\n    position = 40, 10, 20, 20;\r\n  end_small_tag;\r\n"
            "end_instrument;\r\n";
    ide_test::WriteFile(app / "ce.qk", text);
  }
  void TearDown() override {
    ::unsetenv("QK_TEST_EXPORT_LOG");
    ::unsetenv("QK_TEST_EXPORT_TARGET");
    GenerateRun::TearDown();
  }
  std::vector<qk::DWORD> RunToTheHandOff() {
    return Run(qke_com::cmGenerateApplication, {
        [] {
          Check(W().WindowsCERadio, true, vcont::ncRadioChanged);
          W().DesktopRadio->SetChecked(false);
          Next();
        },
        [] {
          ASSERT_FALSE(W().CompileFailed) << W().ErrorList->GetString(1);
          Next();
        },
        [] {
          EXPECT_EQ(std::string("Windows CE"), W().TargetValue[0]->Text());
          EXPECT_NE(std::string::npos, static_cast<qke_gen::CGeneratePage*>(W().CopiedList[0]->Owner)->heading->Text().find("Windows CE"));
          Next();
        },
    });
  }
  fs::path log;
};

TEST_F(GenerateExport, TheExportWizardGetsTheDocumentAndAQkxAndTheWizardCloses) {
  Open(app / "ce.qk");
  const fs::path target = host.WorkDir / "device" / "ce.bin";
  fs::create_directories(target.parent_path());
  ::setenv("QK_TEST_EXPORT_TARGET", target.c_str(), 1);
  const auto pages = RunToTheHandOff();
  EXPECT_EQ((std::vector<qk::DWORD>{1, 3, 8}), pages);
  std::string text = ide_test::ReadFile(log);
  // The folders of the run as names.
  auto replaceAll = [&](std::string from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  auto backslashed = [](std::string p) {
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
  };
  replaceAll(backslashed(app.string()), "<app>");
  replaceAll(backslashed(host.RunDir.string()), "<run>");
  ide_test::ExpectGoldenText("generate_export_log", text);
  qke_QKX::CQKXFileBuffer buffer;
  const fs::path qkx = host.WorkDir / "device" / "ce.qkx";
  ASSERT_TRUE(fs::exists(qkx));
  const std::string p = qkx.string();
  qk::DWORD code = buffer.InitPath(qk::DWORD(p.size()), p.c_str(), qke_QKX::kReadFlags, qke_QKX::kBlockSize);
  if (code == 0) code = qke_QKX::Load(buffer);
  EXPECT_EQ(0u, code);
  buffer.Done();
  // Nothing was copied: the export wizard has the list.
  EXPECT_FALSE(fs::exists(destination));
  EXPECT_TRUE(StoredMode() & GenMask(qke_gen::gmWindowsCE));
}

TEST_F(GenerateExport, ARefusedSaveAnswers4501WithTheMessage) {
  Open(app / "ce.qk");
  // A folder under a plain file cannot hold the application.
  ::setenv("QK_TEST_EXPORT_TARGET", (app / "ce.qk" / "ce.bin").c_str(), 1);
  RunToTheHandOff();
  const std::string text = ide_test::ReadFile(log);
  const std::size_t at = text.find("save ");
  ASSERT_NE(std::string::npos, at) << text;
  EXPECT_EQ(0u, text.compare(at, 10, "save 4501 ")) << text;
  EXPECT_GT(text.size(), at + 11) << "the message is given";
}

TEST_F(GenerateExport, WithoutAnExportWizardTheWizardStillCloses) {
  fs::remove(host.RunDir / "qkw_test_export.so");
  ide->Wizards->ScanWizards();
  Open(app / "ce.qk");
  EXPECT_EQ((std::vector<qk::DWORD>{1, 3, 8}), RunToTheHandOff());
  EXPECT_FALSE(fs::exists(log));
}

}  // namespace generate_wizard_tests

