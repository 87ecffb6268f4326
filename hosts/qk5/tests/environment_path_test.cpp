// The development environment's program driven headless through a user's
// whole path on a copy of the plant example: qk5's own run (RunEnvironment)
// opens the file of its command line, and the test drives the window with
// synthetic input from the moment it has loaded: the source, the visual
// editor (a meter moved and the chart resized with the mouse), the meter's
// colour and limits changed in the instrument inspector (Alt+Enter), a
// variable added in the data inspector (page 2), F7, a run and its stop
// inside the environment, Ctrl+S with the backup beside the file, the QKX
// generated from the menu's command, both files opened again, and a wrong
// QKX password and a missing file with their messages, changing no file;
// and an application importing a section it does not require, run
// without the administration service and without its server.
//
// The copy's signal generator gives constant signals (plant_copy.h), so
// that the running panel is the same picture in every run and the runs
// from the source and from the QKX log the same values.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "golden_files.h"
#include "golden_text.h"
#include "ide_host.h"
#include "inspector_cells.h"
#include "qk/cp1250.h"
#include "qk5/command_line.h"
#include "qk5/environment.h"
#include "qk5run/console_log.h"
#include "qk_comp/compiler.h"
#include "qk_di/elements_editor.h"
#include "qk_di/inspector.h"
#include "qk_main/project_manager.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/file_services.h"
#include "qke_com/qkx.h"
#include "qke_lay/layout_editor.h"
#include "qke_main/main_ide.h"
#include "qke_tree/tree_editor.h"
#include "qke_zoom/selection_frame.h"
#include "plant_copy.h"
#include "service_fixture.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "w32/codepage.h"

using namespace qk::literals;

namespace qk5_path_tests {

namespace fs = std::filesystem;
using qk::DWORD;
using qk::INT;
using qk_vinst::CInstrument;

constexpr char kReportLine[] = "plant: teplota = ";
constexpr char kQkxPassword[] = "Spravne-heslo-7";

std::string Str(const view::TRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h);
}

// The core's log lines while the environment runs (any thread), passed on
// to the console as the program prints them.
std::mutex linesLock;
std::vector<std::string> lines;
void Collect(char list, const char* text) {
  {
    std::lock_guard<std::mutex> hold(linesLock);
    lines.push_back(std::string(1, list) + " " + w32::Cp1250ToUtf8(text));
  }
  qk5run::ConsoleOutputHook(list, text);
}
std::vector<std::string> Lines() {
  std::lock_guard<std::mutex> hold(linesLock);
  return lines;
}
// The values of the plant's temperature reports, in order.
std::vector<std::string> Reports() {
  std::vector<std::string> out;
  for (const std::string& l : Lines())
    if (const std::size_t at = l.find(kReportLine); at != std::string::npos) out.push_back(l.substr(at + sizeof kReportLine - 1));
  return out;
}

// Every file below a folder with its contents (but the log window's files,
// which every run, also a failed one, writes).
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() != ".log")
      out[fs::relative(e.path(), folder).string()] = ide_test::ReadFile(e.path());
  return out;
}

// The stores, runtime folder and administration ports are the service
// fixture's (the process's ports are set once, before the administration
// library first reads them); this process takes them itself, since qk5
// runs in it.
class EnvironmentPath : public admintest::CServiceTest {
 protected:
  void SetUp() override {
    MakeFolder("qk5_path");
    for (const auto& [name, value] : env)
      if (name != "QK_HEADLESS") ::setenv(name.c_str(), value.c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    clock.At(ide_test::kClockYear, ide_test::kClockMonth, ide_test::kClockDay, ide_test::kClockHour,
             ide_test::kClockMinute);
    app = folder / "app";
    plant = qk5_test::CopyPlant(app);
    // The run directory: the instrument library with its class map and
    // the signal generator.
    const fs::path runDir = folder / "run";
    fs::create_directories(runDir);
    for (const char* library : {ide_test::kInstrumentLibrary, ide_test::kSignalDriver})
      fs::create_symlink(fs::path(QK_RUN_DIR) / library, runDir / library);
    fs::copy_file(fs::path(IDE_TEST_DATA_DIR) / "instr_vi_basic.ini", runDir / ide_test::kClassMap);
    savedRunPath = vcore::RunPath();
    vcore::SetRunPath(runDir.string() + "/");
    std::lock_guard<std::mutex> hold(linesLock);
    lines.clear();
  }
  void TearDown() override {
    vcore::SetRunPath(savedRunPath);
    for (const char* name : {"QK_MSGBOX_ANSWERS", "QK_DIALOG_ANSWERS"}) ::unsetenv(name);
    CServiceTest::TearDown();
  }

  // qk5's run with the arguments; the steps run once the window has
  // loaded, then the window is closed (its questions answered "no").
  int RunQk5(const std::vector<std::string>& args, const std::function<void()>& steps) {
    qk5::TEnvironmentCommandLine line;
    EXPECT_TRUE(qk5::ParseEnvironmentCommandLine(args, line)) << line.Error;
    return qk5::RunEnvironment(line, [&](qke_main::CmainIDE& window) {
      ide = &window;
      const qk_log::TOutputHook console = qk_log::SetOutputHook(Collect);
      Settle();
      steps();
      if (ide->Running()) Key(vcore::VK_F5, vcore::kcShift);
      ide_test::PumpUntil([] { return !qk_main::PProjectManager->IsRunning(); });
      MessageBoxes({"no", "no"});
      view::CEventHandler::Send(ide, qke_main::kSettingsEventKind, qke_main::kCloseRequestCode);
      qk_log::SetOutputHook(console);
      ide = nullptr;
    });
  }

  bool Settle() {
    return ide_test::RunLoopUntil([this] { return ide->PendingActions == 0 && !vcore::EventPresent(); });
  }
  void Key(std::uint32_t vk, std::uint32_t mods = 0, std::uint8_t character = 0) {
    vtest::KeyPress(ide, vk, character, mods);
    vtest::KeyRelease(ide, vk, character, mods);
    Settle();
  }
  void CtrlKey(char letter, std::uint32_t mods = 0) { Key(std::uint32_t(letter), vcore::kcCtrl | mods, std::uint8_t(letter - 'A' + 1)); }
  void ToPage(DWORD page) {
    ide->Tabs.ActivateTab(std::int32_t(page - 1), false);
    Settle();
  }
  void MessageBoxes(const std::vector<std::string>& answers) {
    std::string list;
    for (const std::string& a : answers) list += a + ",";
    ::setenv("QK_MSGBOX_ANSWERS", (list + "end" + std::to_string(++scripts)).c_str(), 1);
  }
  void Dialogs(const std::vector<std::string>& answers) {
    const fs::path file = folder / ("dialogs_" + std::to_string(++scripts) + ".txt");
    std::string text;
    for (const std::string& a : answers) text += a + "\n";
    ide_test::WriteFile(file, text);
    ::setenv("QK_DIALOG_ANSWERS", file.c_str(), 1);
  }
  // Ctrl+O with the dialog's answers; what the boxes wrote.
  std::string OpenThroughDialog(const std::vector<std::string>& answers) {
    Dialogs(answers);
    testing::internal::CaptureStderr();
    CtrlKey('O');
    return testing::internal::GetCapturedStderr();
  }
  std::string SourceText() {
    const char* chars = nullptr;
    DWORD length = 0;
    ide->SourceView->GetTextBlock(chars, length);
    return std::string(chars != nullptr ? chars : "", length);
  }
  // The message pane's lines, one a line.
  std::string Messages() {
    std::string out;
    char text[1024] = {};
    for (DWORD i = 0; i < ide->MessageView->LineCount(); ++i) {
      text[0] = '\0';
      ide->MessageView->GetLine(sizeof text - 1, text, i);
      out += w32::Cp1250ToUtf8(text) + "\n";
    }
    return out;
  }
  std::string LastMessage() {
    char text[1024] = {};
    for (DWORD i = ide->MessageView->LineCount(); i-- > 0;) {
      text[0] = '\0';
      ide->MessageView->GetLine(sizeof text - 1, text, i);
      if (text[0] != '\0') return w32::Cp1250ToUtf8(text);
    }
    return "";
  }

  // The layout editor's mouse, in work-area coordinates.
  qke_lay::CLayoutEditor* Editor() { return dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor); }
  CInstrument* Named(const char* name) { return ide_test::FindBelow(Editor()->WorkArea, name); }
  view::TRect InArea(CInstrument* i) {
    view::TRect r{};
    EXPECT_TRUE(qke_lay::RectInWorkArea(Editor()->WorkArea, i, r)) << i->Name.Text;
    return r;
  }
  void At(INT x, INT y, INT& fx, INT& fy) {
    INT px = 0, py = 0;
    Editor()->WorkArea->PosInTop(px, py);
    fx = px + x;
    fy = py + y;
  }
  // A press whose tracking loop takes the moves and the release.
  void Drag(INT x, INT y, const std::vector<std::pair<INT, INT>>& path) {
    std::vector<std::function<void()>> steps;
    for (auto [px, py] : path)
      steps.push_back([=, this] {
        INT fx, fy;
        At(px, py, fx, fy);
        vtest::MouseMove(ide, fx, fy, vcore::mbLeft);
      });
    const auto [ex, ey] = path.back();
    steps.push_back([=, this] {
      INT fx, fy;
      At(ex, ey, fx, fy);
      vtest::MouseRelease(ide, fx, fy, vcore::mbLeft);
    });
    INT fx, fy;
    At(x, y, fx, fy);
    vtest::RunWithSteps([&] { vtest::MousePress(ide, fx, fy, vcore::mbLeft); }, steps);
    Settle();
  }
  void Select(CInstrument* i) {
    const view::TRect r = InArea(i);
    Drag(r.x + r.w / 2, r.y + r.h / 2, {{r.x + r.w / 2, r.y + r.h / 2}});
    CInstrument* got = Editor()->Frame->OnlySelected();
    ASSERT_EQ(i, got) << i->Name.Text << " / " << (got ? got->Name.Text : "none") << " " << r.x << "," << r.y << "," << r.w << "," << r.h;
  }

  // The running application's panel (the shown instrument on the
  // background).
  QImage RunningPanel() {
    for (view::CView* v : view::PBackground->Children()) {
      auto* top = dynamic_cast<CInstrument*>(v);
      if (top == nullptr || !top->IsShown() || top->Rect.w <= 0 || top->Rect.h <= 0) continue;
      QImage image(top->Rect.w, top->Rect.h, QImage::Format_RGB32);
      image.fill(Qt::white);
      top->Render(&image, 0, 0);
      return image;
    }
    return QImage();
  }
  // The panel with the inside of the chart's plot painted over: how far
  // its traces reach depends on how long the run took. The traces are
  // there: the temperature's red line at 70.
  static QImage ChartPlotHidden(QImage panel) {
    // The resized chart at 310, 64 of the panel (199 x 150), its plot
    // inside a frame of a few points.
    const QRect plot(314, 68, 191, 142);
    int red = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
      for (int x = plot.left(); x <= plot.right(); ++x)
        if (const QRgb p = panel.pixel(x, y); qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) ++red;
    EXPECT_GT(red, 20) << "the temperature's trace";
    for (int y = plot.top(); y <= plot.bottom(); ++y)
      for (int x = plot.left(); x <= plot.right(); ++x) panel.setPixel(x, y, qRgb(255, 255, 255));
    return panel;
  }

  // F5 (unless the run has started), the panel once the plant has
  // reported twice, Shift+F5.
  QImage RunAndStop(bool started = false) {
    const std::size_t before = Reports().size();
    if (!started) Key(vcore::VK_F5);
    EXPECT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); })) << LastMessage();
    EXPECT_TRUE(ide_test::PumpUntil([&] { return Reports().size() >= before + 2; }, 30000));
    const QImage panel = RunningPanel();
    Key(vcore::VK_F5, vcore::kcShift);
    EXPECT_TRUE(ide_test::PumpUntil([] { return !qk_main::PProjectManager->IsRunning(); }));
    EXPECT_FALSE(ide->Running());
    return panel;
  }

  vtest::CFixedClock clock;
  fs::path app, plant;
  std::string savedRunPath;
  qke_main::CmainIDE* ide = nullptr;
  int scripts = 0;
};

TEST_F(EnvironmentPath, ThePlantIsEditedCompiledRunSavedAndOpenedAgain) {
  const std::string original = ide_test::ReadFile(plant);
  const fs::path qkx = app / "plant" / "plant.qkx";
  std::vector<std::string> sourceRun, qkxRun;
  const int code = RunQk5({"/I", "/T", plant.string()}, [&] {
    // The source of the command line's file.
    ASSERT_STREQ(plant.c_str(), ide->SourceView->FileName);
    ASSERT_EQ(w32::Cp1250ToUtf8(original.c_str()), w32::Cp1250ToUtf8(SourceText().c_str()));
    ide->Options |= qke_com::opBakFiles;

    // The visual editor. Unchanged structures leave the source as it
    // stands, even when marked changed and written back by the page
    // change: every section keeps its own text.
    ToPage(qke_com::pgVisual);
    ASSERT_EQ(DWORD(qke_com::pgVisual), ide->ActivePage());
    ide->SetSaved(qke_com::edStructures, false);
    ToPage(qke_com::pgText);
    const std::string written = SourceText();
    EXPECT_EQ(original, written);
    ToPage(qke_com::pgVisual);
    ASSERT_NE(nullptr, Editor()->WorkArea);

    // The settings panel, which lies over the operation panel in the
    // editor (the tab switch shows one of them only in a run), hidden as
    // the instruments tree hides it (the title holds the folder's
    // temporary name).
    CInstrument* settings = Named("settings");
    ASSERT_NE(nullptr, settings);
    ide->Notify(qke_tree::kNotifyHidePanel, reinterpret_cast<std::uintptr_t>(settings));
    Settle();
    ExpectGolden("plant_visual_page", vtest::WindowImage(ide), 8, 0.01);

    // The level meter moved by its frame, the chart resized by its
    // bottom-right handle (the grid of 5 snaps both).
    CInstrument* meter = Named("level_meter");
    CInstrument* chart = Named("trend");
    ASSERT_TRUE(meter != nullptr && chart != nullptr);
    const view::TRect meterBefore = InArea(meter), chartBefore = InArea(chart);
    ASSERT_NO_FATAL_FAILURE(Select(meter));
    const view::TRect f = Editor()->Frame->Rect;
    const INT cx = f.x + f.w / 2, cy = f.y + f.h / 2;
    Drag(cx, cy, {{cx + 10, cy + 5}, {cx + 23, cy + 17}});
    // 23, 17 from (10, 40) of its panel, which lies at (0, 24) of the
    // work area: the left and top edges snap to 35 and 60 of the panel.
    EXPECT_EQ("35,84,110,180", Str(InArea(meter))) << "from " << Str(meterBefore);
    ASSERT_NO_FATAL_FAILURE(Select(chart));
    const view::TRect g = Editor()->Frame->Rect;
    const INT hx = g.x + g.w - 3, hy = g.y + g.h - 3;
    Drag(hx, hy, {{hx - 20, hy - 10}, {hx - 40, hy - 30}});
    // 40, 30 smaller, its corner on the grid of its panel (510, 190).
    EXPECT_EQ("310,64,200,150", Str(InArea(chart))) << "from " << Str(chartBefore);

    // Alt+Enter on the selected meter: its colour and limits in the
    // instrument inspector, applied with F12.
    meter = Named("level_meter");
    ASSERT_NO_FATAL_FAILURE(Select(meter));
    Key(vcore::VK_RETURN, vcore::kcAlt);
    auto* inspector = dynamic_cast<qk_sdi::CInstrumentInspector*>(ide->OpenInspector());
    ASSERT_NE(nullptr, inspector);
    ASSERT_TRUE(inspector->ShowEditor(qk_sdi::ekProperties));
    qk_sdi::CSyntaxListElem* low = ide_test::ValueCell(inspector->CellTree, "low_limit");
    qk_sdi::CSyntaxListElem* high = ide_test::ValueCell(inspector->CellTree, "high_limit");
    qk_sdi::CSyntaxListElem* colour = ide_test::ValueCell(inspector->CellTree, "value");
    ASSERT_TRUE(low != nullptr && high != nullptr && colour != nullptr);
    ide_test::EditCell(low, "30");
    ide_test::EditCell(high, "65");
    ide_test::EditCell(colour, "red");
    vcore::TEvent apply{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0, 0)};
    inspector->ReceiveEvent(&apply);
    Settle();
    view::CEventHandler::Send(inspector, vcore::evCommand, vcore::cmClose);
    Settle();

    // Page 2: a variable appended to the variables (it copies the last
    // one's type), named and given its initial value.
    ToPage(qke_com::pgData);
    ASSERT_EQ(DWORD(qke_com::pgData), ide->ActivePage());
    auto* data = dynamic_cast<qk_di::CDataInspector*>(ide->DataInspector);
    ASSERT_NE(nullptr, data);
    qk_dide::CDataElementsEditor* elements = [&]() -> qk_dide::CDataElementsEditor* {
      for (const auto& root : data->tree->Roots())
        for (const auto& section : root->Children())
          for (const auto& list : section->Children())
            if (root->Text == "Datové elementy"_cz && section->Text == "<bezejména>"_cz && list->Text == "Skalární"_cz) {
              data->tree->SelectItem(list.get(), true);
              return dynamic_cast<qk_dide::CDataElementsEditor*>(data->currentEditor);
            }
      return nullptr;
    }();
    ASSERT_NE(nullptr, elements);
    qk_dide::CDataElementsSheet& sheet = elements->sheet;
    vcore::TEvent append{vcore::evCommand, qk_dide::cmAppendItem};
    elements->ReceiveEvent(&append);
    Settle();
    const DWORD row = sheet.DS_ReadRowsCount(qk_dide::kElementsTable) - 1;
    DWORD initial = 0;
    for (DWORD c = 1; sheet.cells.PossibleAt(c) != nullptr; ++c)
      if (sheet.cells.PossibleAt(c)->attribute == qk_dide::atInitialValue) initial = c;
    ASSERT_NE(0u, initial);
    for (const auto& [column, text] : std::vector<std::pair<DWORD, std::string>>{{1, "flow_limit"}, {initial, "35"}}) {
      sheet.ShowCellEditor(row, column);
      auto* box = dynamic_cast<vcont::CEditBox*>(sheet.cellEditor);
      ASSERT_NE(nullptr, box) << row << "," << column;
      box->SetText(text.c_str());
      sheet.HideCellEditor(false);
    }

    // Back on page 1 the source is written from the structures; F7.
    ToPage(qke_com::pgText);
    ASSERT_EQ(DWORD(qke_com::pgText), ide->ActivePage());
    EXPECT_NE(std::string::npos, SourceText().find("flow_limit : real")) << SourceText();
    MessageBoxes({"ok", "ok"});
    Key(vcore::VK_F7);
    EXPECT_EQ("Úspěšně přeloženo.", LastMessage());

    // The run inside the environment shows the changed meter.
    const QImage panel = RunAndStop();
    ASSERT_FALSE(panel.isNull());
    ExpectGolden("plant_running", ChartPlotHidden(panel), 8, 0.01);
    sourceRun = Reports();
    EXPECT_EQ(original, ide_test::ReadFile(plant)) << "nothing written before the save";

    // Ctrl+S: the backup holds the original; the saved file differs from
    // it in the sections the path changed only (the variables, the meter
    // and the chart, each in the generated form).
    CtrlKey('S');
    EXPECT_EQ(original, ide_test::ReadFile(app / "plant" / "plant.BAK"));
    const std::string saved = ide_test::ReadFile(plant);
    ide_test::ExpectGoldenText("plant_edited", w32::Cp1250ToUtf8(ide_test::LineDiff(written, saved).c_str()));

    // The menu's "Generovat QKX soubor...".
    Dialogs({(app / "plant" / "plant").string()});
    view::CEventHandler::Send(ide, vcore::evCommand, qke_com::cmGenerateQKX);
    Settle();
    ASSERT_TRUE(fs::exists(qkx));

    // Both open again: the QKX (a compiled file opened into the
    // environment runs) logs the same lines, the source is as it was saved.
    const std::size_t reportsBefore = Reports().size();
    EXPECT_EQ(std::string::npos, OpenThroughDialog({qkx.string()}).find("QK message"));
    EXPECT_TRUE(ide->Running());
    // Its panel is the source's, the changed meter with it.
    ExpectGolden("plant_running", ChartPlotHidden(RunAndStop(true)), 8, 0.01);
    qkxRun = Reports();
    qkxRun.erase(qkxRun.begin(), qkxRun.begin() + std::ptrdiff_t(reportsBefore));
    EXPECT_EQ(std::string::npos, OpenThroughDialog({plant.string()}).find("QK message"));
    EXPECT_EQ(saved, SourceText());

    // A protected QKX with a wrong password, and a missing file: their
    // boxes, and no file changed.
    const fs::path locked = app / "locked.qkx";
    {
      qk_comp::CLinkBuffer source;
      source.Init(saved.data(), DWORD(saved.size()));
      qk_comp::CCompiler compiler;
      const std::string p = locked.string();
      ASSERT_EQ(0u, qke_QKX::Save(DWORD(p.size()), p.c_str(), &compiler, &source, true, DWORD(sizeof kQkxPassword - 1),
                                  kQkxPassword));
    }
    const std::map<std::string, std::string> files = Files(app);
    MessageBoxes({"ok", "ok"});
    const std::string wrong = OpenThroughDialog({locked.string(), "spatne-heslo"});
    // The failed run's error stays listed in the message pane.
    EXPECT_NE(std::string::npos, wrong.find("Soubor nelze otevřít:")) << wrong;
    EXPECT_NE(std::string::npos, Messages().find("chyba: Chybné heslo QKX souboru")) << Messages();
    EXPECT_EQ(std::string::npos, wrong.find("spatne-heslo")) << "the password is never shown";
    const std::string missing = OpenThroughDialog({(app / "plant" / "missing.qk").string()});
    EXPECT_NE(std::string::npos, missing.find("Soubor nelze otevřít:")) << missing;
    EXPECT_EQ(plant.string(), ide->SourceView->FileName);
    EXPECT_EQ(files, Files(app));
  });
  EXPECT_EQ(qk5::kExitClosed, code);
  ASSERT_GE(sourceRun.size(), 2u);
  // Level 70 and temperature 70 from the constant signals.
  EXPECT_EQ(70.0, std::stod(sourceRun.front())) << sourceRun.front();
  ASSERT_GE(qkxRun.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(sourceRun.begin(), sourceRun.begin() + 2),
            std::vector<std::string>(qkxRun.begin(), qkxRun.begin() + 2));
}

// The bad input on copies of the plant, each opened by qk5's
// command line: a source with an error (F7 lists it with its line, a
// double click on it leads there, F5 runs nothing), an application whose
// driver is missing (the failed run's message in the pane) and a compiled
// file that is not an application (the open's box). None writes a file.
TEST_F(EnvironmentPath, BadInputGivesTheEnvironmentsMessageAndChangesNoFile) {
  const std::string original = ide_test::ReadFile(plant);
  auto rewrite = [&](const std::string& from, const std::string& to) {
    std::string text = original;
    text.replace(text.find(from), from.size(), to);
    ide_test::WriteFile(plant, text);
  };

  // A compile error in the expression of line 39.
  rewrite("level = 50 + 4 * swing;", "level = 50 + 4 * ;");
  std::map<std::string, std::string> files = Files(app);
  RunQk5({"/I", "/T", plant.string()}, [&] {
    MessageBoxes({"ok", "ok", "ok"});
    Key(vcore::VK_F7);
    const std::string messages = Messages();
    EXPECT_NE(std::string::npos, messages.find("  plant(39), objekt: expression section, chyba: Syntaktická chyba ve výrazu")) << messages;
    // The error's entry (what a double click on its line of the pane
    // leads to) puts the source's cursor on the error.
    const auto& entries = ide->MessageView->Entries();
    ASSERT_FALSE(entries.empty()) << messages;
    EXPECT_TRUE(ide->MessagePaneShown());
    ide->SourceView->SetPosition(0, 0);
    ide->MessageView->GoToEntry(&entries[0]);
    EXPECT_EQ(38u, ide->SourceView->Line);
    MessageBoxes({"ok", "ok", "ok"});
    Key(vcore::VK_F5);
    ide_test::PumpUntil([&] { return !(ide->RunState & (qke_com::rsStarting | qke_com::rsCompiling)); });
    EXPECT_FALSE(ide->Running());
    EXPECT_EQ(DWORD(qke_com::pgText), ide->ActivePage());
  });
  EXPECT_EQ(files, Files(app));

  // The driver's library is not there.
  rewrite("'simdrv.dll'", "'nodrv.dll'");
  files = Files(app);
  RunQk5({"/I", "/T", plant.string()}, [&] {
    MessageBoxes({"ok", "ok", "ok"});
    Key(vcore::VK_F5);
    ide_test::PumpUntil([&] { return !(ide->RunState & (qke_com::rsStarting | qke_com::rsCompiling)); });
    EXPECT_FALSE(ide->Running());
    const std::string messages = Messages();
    EXPECT_NE(std::string::npos,
              messages.find("  plant(19), objekt: knihovna ovladače, chyba: Nesprávná cesta k souboru ovladače"))
        << messages;
  });
  EXPECT_EQ(files, Files(app));

  // A picture named as a compiled application file.
  ide_test::WriteFile(plant, original);
  const fs::path picture = app / "plant" / "picture.qkx";
  fs::copy_file(fs::path(QK_BASIC_PLANT_DIR) / "plant.png", picture);
  files = Files(app);
  RunQk5({"/I", "/T", plant.string()}, [&] {
    MessageBoxes({"ok", "ok", "ok"});
    const std::string boxes = OpenThroughDialog({picture.string()});
    EXPECT_NE(std::string::npos, boxes.find("Soubor nelze otevřít:")) << boxes;
    EXPECT_FALSE(ide->Running());
    EXPECT_STREQ(plant.c_str(), ide->SourceView->FileName);
  });
  EXPECT_EQ(files, Files(app));
}

// An application whose imported section is not required, opened and run
// in the environment with neither the administration service nor the
// section's server: F5 starts it at once (the server's dotted address needs
// no look-up, the browser finds nothing, the section counts as connected),
// and its timer reports until Shift+F5 stops it.
TEST_F(EnvironmentPath, AnImportNotRequiredRunsWithoutServiceAndServer) {
  const fs::path imports = app / "imports.qk";
  fs::copy_file(fs::path(QK5RUN_TEST_DATA_DIR) / "imports.qk", imports);
  RunQk5({"/I", "/T", imports.string()}, [&] {
    MessageBoxes({"ok", "ok", "ok"});
    Key(vcore::VK_F5);
    EXPECT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); }, 2000)) << LastMessage();
    const auto reports = [] {
      std::size_t n = 0;
      for (const std::string& l : Lines()) n += l.find("client level = ") != std::string::npos;
      return n;
    };
    EXPECT_TRUE(ide_test::PumpUntil([&] { return reports() >= 2; }, 10000));
    Key(vcore::VK_F5, vcore::kcShift);
    EXPECT_TRUE(ide_test::PumpUntil([] { return !qk_main::PProjectManager->IsRunning(); }));
  });
}

}  // namespace qk5_path_tests
