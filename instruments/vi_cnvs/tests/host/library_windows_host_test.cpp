// The library windows on applications compiled by the real compiler: the
// storability of small procedures and of the expressions of a drawing and
// its instrument, storing a drawing with the add-to-library window
// (checked and unchecked entries, a procedure that may not go along, the
// instrument's flags and written source unchanged), and a component
// dragged from the draw palette page onto a panel as a copy and as a
// reference, whose written source compiles and paints as the copy does.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../library_writer.h"
#include "draw_host_suite.h"
#include "frame_fixtures.h"
#include "drawlib/add_window.h"
#include "drawlib/browser.h"
#include "drawlib/library.h"
#include "drawlib/storability.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "qk_comp/compiler.h"
#include "qk_pal/thumbnail_view.h"
#include "rtbase/str.h"
#include "qk_proc/parameters.h"
#include "qk_serv/instrument_manager.h"
#include "section_compiler.h"
#include "utilkit/regscan.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvsi/tab_pane.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "w32/resource.h"
#include "vi_cnvso/group.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using qk::INT;

constexpr char kPanelPart[] =
    "  panel scene;\n    owner = background;\n    position = 0, 0, 240, 110;\n"
    "    colors; color = white; end_colors;\n  end_panel;\n";

// The application of the storability cases: an instrument with
// procedures of every kind of use, and another instrument they reach.
const std::string kProcedureApp = std::string("var\n  level : integer {init_value = 0};\nend_var;\n\ninstrument\n") +
    kPanelPart +
    "  draw other;\n    owner = scene;\n    position = 150, 10, 40, 40;\n"
    "    procedure Work();\n    begin\n    end_procedure;\n"
    "    procedure Count() : integer;\n    begin\n      return 1\n    end_procedure;\n"
    "  end_draw;\n"
    "  draw src;\n    owner = scene;\n    position = 10, 10, 100, 80;\n"
    "    var\n      hits : integer {init_value = 0};\n    end_var;\n"
    "    expressions\n      tall = 40;\n      wide = hits * 2;\n      spare = 3;\n    end_expressions;\n"
    "    colors\n      calm = green;\n    end_colors;\n"
    "    drawing\n      solid_paper 0, 128, 255;\n      box_fill Tank 10, 10, 40, 50 {tall};\n    end;\n"
    "    procedure Own(p : integer);\n    begin\n      hits = hits + p;\n      Helper();\n      send self\n"
    "    end_procedure;\n"
    "    procedure Helper();\n    begin\n      hits = hits + 1\n    end_procedure;\n"
    "    procedure Sender();\n    begin\n      hits = hits + 1;\n      send other\n    end_procedure;\n"
    "    procedure Foreign();\n    begin\n      other.Work();\n      hits = other.Count()\n    end_procedure;\n"
    "    procedure Global();\n    begin\n      level = level + 1\n    end_procedure;\n"
    "  end_draw;\nend_instrument;\n";

class LibraryWindowsHost : public vi_cnvs_test::CDrawHostSuite {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    StartHost({"vi_cnvs.so"});
    dir_ = vi_basic_test::NewTempFolder("library_windows");
    ::unsetenv("QK_MSGBOX_ANSWERS");
  }
  void TearDown() override {
    ::unsetenv("QK_MSGBOX_ANSWERS");
    TearDownTestSuite();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static vi_cnvs::CDraw* Draw(vi_basic_test::CSectionCompiler& c, const char* name) {
    return dynamic_cast<vi_cnvs::CDraw*>(c.Instrument(name));
  }
  static qk_proc::CProcedureListElem* Procedure(vi_cnvs::CDraw* d, const char* name) {
    const std::string prefix = std::string(name) + "#";
    for (vlist::CListElem* e = d->Procedures.first; e; e = e->next) {
      auto* p = static_cast<qk_proc::CProcedureListElem*>(e);
      if (std::strncmp(p->Decoration, prefix.c_str(), prefix.size()) == 0 || std::strcmp(p->Decoration, name) == 0)
        return p;
    }
    return nullptr;
  }
  // A drawing view with clones of the instrument's objects.
  static vi_cnvso::CDrawingView* DrawingOf(vi_cnvs::CDraw* d) {
    auto* view = new vi_cnvso::CDrawingView;
    view->Width = d->DrawWidth;
    view->Height = d->DrawHeight;
    view->Paper = d->Background;
    for (vlist::CBListElem* e = d->Objects.first; e; e = e->next)
      view->Objects.Append(static_cast<vi_cnvso::CDrawObject*>(e)->Clone());
    return view;
  }
  // The browsers' search paths in the registry.
  static void WritePaths(const std::string& paths) {
    vscan::CRegScannerA reg;
    const std::string key = vcore::GetRegistryIniPath() + drawlib::kSettingsKey;
    ASSERT_TRUE(reg.Create(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.CreateSection(7, "Palette"));
    reg.SetKeyStr(5, "Paths", DWORD(paths.size()), paths.c_str());
    reg.Done();
  }
  // An empty library file.
  std::string EmptyLibrary(const std::string& file, const char* title) {
    drawlib::CLibrary library;
    const std::string path = (dir_ / file).string();
    library.SetPath(DWORD(path.size()), path.c_str());
    library.SetTitle(DWORD(std::strlen(title)), title);
    char message[512] = "";
    EXPECT_TRUE(library.Save(sizeof message - 1, message)) << message;
    return path;
  }
  fs::path dir_;
};

TEST_F(LibraryWindowsHost, CompiledProceduresGetTheirVerdicts) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(kProcedureApp, true) && c.Errors.empty()) << c.FirstMessage();
  vi_cnvs::CDraw* src = Draw(c, "src");
  ASSERT_NE(src, nullptr);
  const struct {
    const char* procedure;
    const char* verdict;  // UTF-8
  } cases[] = {
      {"Own", "Procedura smí být uložena."},
      {"Helper", "Procedura smí být uložena."},
      {"Sender", "Nelze uložit proceduru.\r\nDůvod: použit 'send' pro jiný přístroj"},
      {"Foreign", "Nelze uložit proceduru.\r\nDůvod: volání cizí procedury"},
      {"Global", "Nelze uložit proceduru.\r\nDůvod: přístup ke globální proměnné"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.procedure);
    qk_proc::CProcedureListElem* p = Procedure(src, k.procedure);
    ASSERT_NE(p, nullptr);
    char text[drawlib::kVerdictHigh + 1] = "";
    drawlib::ProcedureVerdict(drawlib::ProcedureSummary(p, src), drawlib::kVerdictHigh, text);
    EXPECT_EQ(w32::Cp1250ToUtf8(text), k.verdict);
  }
  EXPECT_EQ(drawlib::ListedProcedures(src).size(), 5u);
}

// Outside data: another instrument's procedure called by an expression,
// and the application's global variable read by one.
TEST_F(LibraryWindowsHost, ExpressionsOfOutsideDataFailTheDrawingCheck) {
  const struct {
    const char* body;
    bool passes;
  } cases[] = {
      {"    expressions\n      shown = hits * 2;\n    end_expressions;\n"
       "    drawing\n      box_fill 1, 2, 30, 40 {shown};\n    end;\n",
       true},
      {"    expressions\n      far = other.Count() * 2;\n    end_expressions;\n"
       "    drawing\n      box_fill 1, 2, 30, 40 {far};\n    end;\n",
       false},
      {"    expressions\n      high = level * 2;\n    end_expressions;\n"
       "    drawing\n      box_fill 1, 2, 30, 40 {high};\n    end;\n",
       false},
      // The drawing is clean; the colour table reads the other instrument.
      {"    colors\n      alarm = red\n        change_color\n          other.Count() > 1, blue;\n        end;\n"
       "    end_colors;\n"
       "    expressions\n      shown = hits * 2;\n    end_expressions;\n"
       "    drawing\n      box_fill 1, 2, 30, 40 {shown};\n    end;\n",
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.body);
    const std::string app = std::string("var\n  level : integer {init_value = 0};\nend_var;\n\ninstrument\n") +
                            kPanelPart + "  draw other;\n    owner = scene;\n    position = 150, 10, 40, 40;\n"
                            "    procedure Count() : integer;\n    begin\n      return 1\n    end_procedure;\n"
                            "  end_draw;\n"
                            "  draw d;\n    owner = scene;\n    position = 10, 10, 100, 80;\n"
                            "    var\n      hits : integer {init_value = 0};\n    end_var;\n" +
                            k.body + "  end_draw;\nend_instrument;\n";
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(app, true) && c.Errors.empty()) << c.FirstMessage();
    vi_cnvs::CDraw* d = Draw(c, "d");
    ASSERT_NE(d, nullptr);
    vi_cnvso::CDrawingView* view = DrawingOf(d);
    EXPECT_EQ(drawlib::CheckExpressionDependencies(view, d), k.passes);
    view->Done();
    delete view;
  }
}

TEST_F(LibraryWindowsHost, StoringKeepsTheInstrumentsFlagsAndHidesTheUncheckedEntry) {
  const std::string path = EmptyLibrary("pumps.ldr", "Pumps");
  WritePaths(dir_.string());
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(kProcedureApp, true) && c.Errors.empty()) << c.FirstMessage();
  vi_cnvs::CDraw* src = Draw(c, "src");
  ASSERT_NE(src, nullptr);
  ASSERT_NE(src->ExpressionEntries, nullptr);
  ASSERT_EQ(src->ExpressionEntries->count, 3u);
  // "spare" came hidden from a component: not listed, and hidden it stays.
  auto* spare = static_cast<vi_cnvs::CDrawExpressionEntry*>(src->ExpressionEntries->last);
  spare->Flags |= drawlib::kHiddenEntry;
  std::vector<DWORD> flagsBefore;
  for (vlist::CListElem* e = src->ExpressionEntries->first; e; e = e->next)
    flagsBefore.push_back(static_cast<vi_cnvs::CDrawExpressionEntry*>(e)->Flags);
  std::string sourceBefore;
  ASSERT_TRUE(c.Write(sourceBefore));

  drawlib::CAddToLibraryWindow window;
  window.Init(vcore::TRect{40, 40, 0, 0}, DrawingOf(src), nullptr, src);
  qk_main::PBackground->Register(&window);
  ASSERT_TRUE(vtest::RunUntil([&] { return !window.OkButton.IsDisabled(); }));
  EXPECT_EQ(window.LibraryCombo.GetString(1), "Pumps");
  ASSERT_NE(window.ExpressionList, nullptr);
  ASSERT_EQ(window.ExpressionList->Rows(), 2);  // tall and wide; spare is hidden
  EXPECT_EQ(window.ExpressionList->GetString(1), "tall");
  EXPECT_EQ(window.ColourList->Rows(), 1);
  // The procedures: the two that may go along are offered, the others
  // have no check box; selecting one shows its reasons.
  ASSERT_EQ(window.ProcedureList->Rows(), 5);
  std::vector<std::string> rows;
  for (INT r = 1; r <= 5; ++r) rows.push_back(window.ProcedureList->GetString(r));
  EXPECT_EQ(rows[0], "Own( p : integer )") << testing::PrintToString(rows);
  EXPECT_TRUE(window.ProcedureList->IsCheckable(1));
  EXPECT_TRUE(window.ProcedureList->IsCheckable(2));
  EXPECT_FALSE(window.ProcedureList->IsCheckable(3));
  EXPECT_FALSE(window.ProcedureList->IsCheckable(4));
  EXPECT_FALSE(window.ProcedureList->IsCheckable(5));
  // The data part: on after the expression check.
  window.DataCheck->SetChecked(true);
  window.DataCheckChanged();
  EXPECT_TRUE(window.ExpressionsChecked);
  ASSERT_TRUE(window.ExpressionsAllowed);
  // "Všechny" on the procedures' page checks what may be checked.
  window.Tabs->SelectTab(2);
  window.CheckAll(true);
  EXPECT_TRUE(window.ProcedureList->IsChecked(1));
  EXPECT_FALSE(window.ProcedureList->IsChecked(3));
  window.ProcedureList->SetSel(2);
  window.ShowProcedureInfo();
  EXPECT_EQ(w32::Cp1250ToUtf8(window.InfoTextBuffer),
            "Nelze uložit proceduru.\r\nDůvod: použit 'send' pro jiný přístroj");
  window.ProcedureList->SetSelectionStatus(2, false);  // Helper stays home
  // "wide" unchecked.
  window.ExpressionList->SetSelectionStatus(2, false);
  window.NameEdit.SetText("Tank");
  ASSERT_TRUE(window.Store());
  qk_main::PBackground->Forget(&window);
  window.Done();

  // The item: the drawing, the procedure Own only, and "wide" and "spare"
  // with bit 0 in the tables.
  drawlib::CLibrary back;
  back.SetPath(DWORD(path.size()), path.c_str());
  ASSERT_TRUE(back.Load());
  ASSERT_EQ(back.Items->count, 1u);
  auto* item = static_cast<drawlib::CLibraryItem*>(back.Items->first);
  EXPECT_STREQ(item->Name, "Tank");
  ASSERT_EQ(item->Procedures.count, 1u);
  EXPECT_EQ(std::string(static_cast<drawlib::CItemProcedure*>(item->Procedures.first)->Name).rfind("Own#", 0), 0u);
  vi_basic_test::CSectionCompiler target;
  ASSERT_TRUE(target.Compile(std::string("instrument\n") + kPanelPart +
                                 "  draw d;\n    owner = scene;\n    position = 10, 10, 100, 80;\n  end_draw;\n"
                                 "end_instrument;\n",
                             true) &&
              target.Errors.empty())
      << target.FirstMessage();
  vi_cnvs::CDraw* d = Draw(target, "d");
  ASSERT_NE(d, nullptr);
  // As a reference, which keeps the entries' words as stored (a copy
  // makes every entry a user parameter).
  d->ContentFlags |= vi_cnvs::kContentEmbedded;
  d->EnsureObjectConstants();
  item->MergeDataInto(d, nullptr, false);
  ASSERT_NE(d->ExpressionEntries, nullptr);
  std::vector<DWORD> stored;
  for (vlist::CListElem* e = d->ExpressionEntries->first; e; e = e->next)
    stored.push_back(static_cast<vi_cnvs::CDrawExpressionEntry*>(e)->Flags & drawlib::kHiddenEntry);
  EXPECT_EQ(stored, (std::vector<DWORD>{0, 1, 1}));
  // The instrument: every entry has its own word back, its source is
  // written as before.
  std::vector<DWORD> flagsAfter;
  for (vlist::CListElem* e = src->ExpressionEntries->first; e; e = e->next)
    flagsAfter.push_back(static_cast<vi_cnvs::CDrawExpressionEntry*>(e)->Flags);
  EXPECT_EQ(flagsAfter, flagsBefore);
  std::string sourceAfter;
  ASSERT_TRUE(c.Write(sourceAfter));
  EXPECT_EQ(sourceAfter, sourceBefore);
}

TEST_F(LibraryWindowsHost, TheDataPartsTabsAndTheProceduresThatStayHomeShowTheModulesIcons) {
  EmptyLibrary("pumps.ldr", "Pumps");
  WritePaths(dir_.string());
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(kProcedureApp, true) && c.Errors.empty()) << c.FirstMessage();
  vi_cnvs::CDraw* src = Draw(c, "src");
  ASSERT_NE(src, nullptr);
  // The icons as the plug-in loads them, from this program's copy.
  vi_cnvsi::LoadModuleIcons(w32::ModuleOfAddress(&vi_cnvsi::ModuleIcons));
  struct TFree {
    ~TFree() { vi_cnvsi::FreeModuleIcons(); }
  } freeIcons;
  drawlib::CAddToLibraryWindow window;
  window.Init(vcore::TRect{40, 40, 0, 0}, DrawingOf(src), nullptr, src);
  ASSERT_NE(window.Tabs, nullptr);
  ASSERT_EQ(window.Tabs->TabCount(), 3);
  // Each tab is wider than the same title without an icon by the icon.
  vtab::CTab plain;
  plain.Init(window.Tabs->Rect, 0);
  for (int i = 0; i < 3; ++i) plain.AddTab(window.Tabs->Title(i), nullptr, nullptr);
  plain.Layout();
  const DWORD ids[3] = {809, 640, 808};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(ids[i]);
    const vgr::TIcon icon = vi_cnvsi::ModuleIcon(ids[i]);
    ASSERT_NE(icon, nullptr);
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(icon, w, h);
    EXPECT_GE(window.Tabs->TabRect(i).w - plain.TabRect(i).w, w);
  }
  // The procedures that may not be stored have icon 807 in place of a box.
  ASSERT_EQ(window.ProcedureList->Rows(), 5);
  const vgr::TIcon stayHome = vi_cnvsi::ModuleIcon(807);
  ASSERT_NE(stayHome, nullptr);
  for (INT r = 1; r <= 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(window.ProcedureList->Item(r - 1)->Icon == stayHome, !window.ProcedureList->IsCheckable(r));
  }
  plain.Done();
  window.Done();
}

TEST_F(LibraryWindowsHost, ALibraryThatCannotBeReadAsksWhetherToGoOnAndIsNeverWrittenOver) {
  // "Tanks": one component, then bytes that are no component.
  drawlib_test::TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("Tanks"));
  drawlib_test::Bytes texts = drawlib_test::AnsiZ("tank");
  texts.push_back(0);
  drawlib_test::Item(w, drawlib::kLibraryVersion, texts, drawlib_test::EmptyDrawing(40, 30, 0x0080FF), 1);
  for (char c : std::string(64, 'x')) w.U8(std::uint8_t(c));
  const std::string path = (dir_ / "tanks.ldr").string();
  ASSERT_TRUE(vi_cnvs_test::PutFile(path, w.b));
  const vi_cnvs_test::Bytes before = vi_cnvs_test::FileBytes(path);
  WritePaths(dir_.string());
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(kProcedureApp, true) && c.Errors.empty()) << c.FirstMessage();
  vi_cnvs::CDraw* src = Draw(c, "src");
  ASSERT_NE(src, nullptr);
  const struct {
    const char* answer;
    std::size_t items;  // in the library in memory afterwards
  } cases[] = {{"no", 1}, {"yes", 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.answer);
    drawlib::CAddToLibraryWindow window;
    window.Init(vcore::TRect{40, 40, 0, 0}, DrawingOf(src), nullptr, nullptr);
    qk_main::PBackground->Register(&window);
    ASSERT_TRUE(vtest::RunUntil([&] { return !window.OkButton.IsDisabled(); }));
    ASSERT_EQ(window.LibraryCombo.GetString(1), "Tanks");
    ::setenv("QK_MSGBOX_ANSWERS", k.answer, 1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(window.Store()) << "the window closes either way";
    const std::string log = testing::internal::GetCapturedStderr();
    ::unsetenv("QK_MSGBOX_ANSWERS");
    EXPECT_NE(log.find("Nastala chyba při čtení souboru knihovny."), std::string::npos) << log;
    EXPECT_NE(log.find("Přejete si přesto pokračovat?"), std::string::npos) << log;
    // Going on stores the component in what was read and says why the
    // file is not written.
    EXPECT_EQ(log.find("Nastala chyba při zápisu souboru knihovny.") != std::string::npos, k.answer[0] == 'y')
        << log;
    drawlib::CLibrary* library = nullptr;
    window.Manager->GetSelectedLibrary(&window.LibraryCombo, library);
    ASSERT_NE(library, nullptr);
    ASSERT_NE(library->Items, nullptr);
    EXPECT_EQ(library->Items->count, k.items);
    EXPECT_EQ(vi_cnvs_test::FileBytes(path), before) << "the file keeps what could not be read";
    qk_main::PBackground->Forget(&window);
    window.Done();
  }
}

// --- Drops from the draw palette page ----------------------------------------------------------

// A drop target of the palette's drags: accepts every query and handles
// the drop.
class CPaletteDropTarget : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind != qk_pal::kDragEventKind || e->Info != qk_pal::kDragEventInfo || !e->Data) return;
    const auto& d = *static_cast<const qk_pal::TPaletteDragData*>(e->Data);
    if (d.SourceKind != qk_pal::kPaletteDragSource) return;
    if (d.Phase == qk_pal::dpQuery) StopEvent(e);
    if (d.Phase == qk_pal::dpDrop) Drop(d);
  }
  virtual void Drop(const qk_pal::TPaletteDragData& d) = 0;
};

// The environment's drop target: on the drop it makes a draw instrument in
// the panel "scene" with the core's own operations and has the page fill
// it in.
class CPanelDropTarget : public CPaletteDropTarget {
 public:
  void Drop(const qk_pal::TPaletteDragData& d) override {
    DWORD flags = 0;
    qk_vinst::CInstrument* made = qk_main::PInstrumentManager->MakeInstrument(d.ClassHandle, Compiler, flags);
    if (!made) {
      Failure = "no instrument made";
      return;
    }
    rtbase::StrAssign(sizeof made->Name.Text - 1, made->Name.Text, DWORD(Name.size() - 1), Name.c_str());
    rtbase::StrAssign(sizeof made->OwnerName - 1, made->OwnerName, 4, "scene");
    made->Position.x = 10;
    made->Position.y = 10;
    made->NewRect(vcore::TRect{10, 10, 100, 80});
    qk_vinst::TErrorRecord error;
    qk_vinst::CInstrument* updated = nullptr;
    if (!Compiler->UpdateInstrument(error, 1u << 16, made, nullptr, updated, 0xFFFFFFFF)) {
      Failure = std::string("not inserted: ") + error.Message;
      return;
    }
    char message[256] = {};
    if (!d.PaletteNode || !d.PaletteNode->FillInstrumentWithSelectedData(sizeof message - 1, message, made))
      Failure = std::string("not filled in: ") + message;
    Made = made;
  }
  qk_comp::CCompiler* Compiler = nullptr;
  std::string Name;
  qk_vinst::CInstrument* Made = nullptr;
  std::string Failure;
};

// The draw class's page of the instrument palette, made by the real
// instrument manager, shown in a window of its own; ended with it.
struct TPageWindow {
  qk_serv::CInstrumentManager* Manager = qk_main::PInstrumentManager;
  DWORD Handle = qk_serv::kNoClassHandle;
  qk_pal::CAbstractPaletteNode* Node = nullptr;
  drawlib::CDrawPaletteNode* Page = nullptr;
  vwin::CWindow Window;
  bool Make() {
    Handle = Manager->GetClassHandle(3, "draw");
    if (Handle == qk_serv::kNoClassHandle) return false;
    Node = Manager->MakeInstrumentPalette(Handle, vcore::TRect{0, 0, 360, 250});
    Page = dynamic_cast<drawlib::CDrawPaletteNode*>(Node);
    if (!Page) return false;
    Window.Init(vcore::TRect{20, 20, 380, 290}, vwin::wsTitle | vwin::wsFrame, "Paleta");
    Window.Register(Page);
    qk_main::PBackground->Register(&Window);
    Window.Show();
    return true;
  }
  ~TPageWindow() {
    if (Node) {
      Window.Forget(Page);
      Manager->DoneInstrumentPalette(Handle, Node);
      qk_main::PBackground->Forget(&Window);
    }
    Window.Done();
  }
};

class LibraryDrops : public LibraryWindowsHost {
 protected:
  // pumps.ldr from the draw fixture's instrument "src" (drawing, data,
  // the procedure Bump); the item's identifier text.
  std::string MakePumps() {
    vi_basic_test::CSectionCompiler c;
    const std::string source = vi_basic_test::ReadFile(vi_basic_test::FixturePath("draw_library_source.qk"));
    if (!c.Compile(source, true) || !c.Errors.empty()) {
      ADD_FAILURE() << c.FirstMessage();
      return "";
    }
    vi_cnvs::CDraw* src = Draw(c, "src");
    if (!src) return "";
    std::vector<qk_proc::CProcedureListElem*> selected = drawlib::ListedProcedures(src);
    drawlib::CLibrary library;
    const std::string path = (dir_ / "pumps.ldr").string();
    library.SetPath(DWORD(path.size()), path.c_str());
    library.SetTitle(5, "Pumps");
    library.StoreItem(DrawingOf(src), src, -1, &selected, true, 4, "Pump", 6, "A pump");
    char message[512] = "";
    EXPECT_TRUE(library.Save(sizeof message - 1, message)) << message;
    if (!library.Items || library.Items->IsEmpty()) return "";
    char text[drawlib::kUuidTextHigh + 1] = "";
    drawlib::CLibrary::UuidToText(static_cast<drawlib::CLibraryItem*>(library.Items->first)->Identifier,
                                  drawlib::kUuidTextHigh, text);
    return text;
  }
  // Waits until the browser has scanned its folders and prepared the
  // current library's thumbnails.
  static bool ThumbnailsReady(drawlib::CLibraryBrowser& b) {
    return vtest::RunUntil([&] {
      return (b.State & drawlib::bsScanComplete) && b.Thumbnails->View() &&
             (b.Thumbnails->View()->PrepareState() & qk_pal::psPrepared);
    });
  }
  // Presses element 0 of the view, drags it away and lets it go over the
  // point (x, y) of the view onto (without one: beside the element), with
  // the keys held from the last move on.
  static void DragFirst(vwin::CWindow* window, qk_pal::CThumbnailView* v, view::CView* onto = nullptr, INT x = 0,
                        INT y = 0, std::uint32_t keys = 0) {
    vcore::TRect r;
    ASSERT_TRUE(v->GetRectOfElem(0, r));
    INT sx = r.x + r.w / 2, sy = r.y + r.h / 2;
    v->ConvertToAbs(sx, sy);
    sx -= window->Rect.x;
    sy -= window->Rect.y;
    INT tx = sx + 40, ty = sy + 20;
    if (onto != nullptr) {
      tx = x;
      ty = y;
      onto->ConvertToAbs(tx, ty);
      tx -= window->Rect.x;
      ty -= window->Rect.y;
    }
    vtest::MousePress(window, sx, sy);
    vtest::MouseMove(window, sx + 10, sy, vcore::mbLeft);
    ASSERT_TRUE(v->Dragging());
    vtest::MouseMove(window, tx, ty, vcore::mbLeft, keys);
    vtest::MouseRelease(window, tx, ty, vcore::mbLeft, keys);
  }
};

TEST_F(LibraryDrops, AComponentDroppedAsACopyAndAsAReferenceBecomesTheSameDrawing) {
  const std::string uuid = MakePumps();
  ASSERT_EQ(uuid.size(), 36u);
  EmptyLibrary("tanks.ldr", "Tanks");
  WritePaths(dir_.string());
  const std::string empty = std::string("instrument\n") + kPanelPart + "end_instrument;\n";
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(empty, true) && c.Errors.empty()) << c.FirstMessage();

  // The class's page of the instrument palette, in a window.
  TPageWindow shown;
  ASSERT_TRUE(shown.Make());
  vwin::CWindow& window = shown.Window;
  drawlib::CLibraryBrowser& b = shown.Page->Browser;
  ASSERT_TRUE(ThumbnailsReady(b));
  ASSERT_EQ(b.Combo.Count(), 2);
  EXPECT_EQ(b.Combo.GetString(1), "Pumps");
  EXPECT_EQ(b.Combo.GetString(2), "Tanks");
  EXPECT_STREQ(b.Info.Name, "Pump");
  EXPECT_EQ(b.Info.Flags, drawlib::kItemHasProcedures | drawlib::kItemHasLocalData);
  ExpectGolden("library_page", vtest::WindowImage(&window), 64, 0.02);

  CPanelDropTarget target;
  target.Compiler = &c;
  view::RegisterEventHook(&target, qk_pal::kDragEventKind);
  // A copy: the drawing, the data and the procedure.
  target.Name = "copied";
  DragFirst(&window, b.Thumbnails->View());
  EXPECT_EQ(target.Failure, "");
  auto* copied = dynamic_cast<vi_cnvs::CDraw*>(target.Made);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Objects.count, 3u);
  ASSERT_NE(copied->ExpressionEntries, nullptr);
  EXPECT_EQ(copied->ExpressionEntries->count, 1u);
  EXPECT_NE(Procedure(copied, "Bump"), nullptr);
  EXPECT_EQ(copied->ContentFlags & vi_cnvs::kContentEmbedded, 0u);
  // A reference, the library found where the application looks for its
  // files (its default directory).
  rtbase::StrAssign(sizeof c.Redirection.defaultDir - 1, c.Redirection.defaultDir, DWORD(dir_.string().size()),
                    dir_.c_str());
  b.Tools->Check(drawlib::cmReferenceMode);
  b.ReferenceModeChanged();
  target.Name = "linked";
  target.Made = nullptr;
  DragFirst(&window, b.Thumbnails->View());
  view::ForgetEventHook(&target);
  EXPECT_EQ(target.Failure, "");
  auto* linked = dynamic_cast<vi_cnvs::CDraw*>(target.Made);
  ASSERT_NE(linked, nullptr);
  EXPECT_NE(linked->ContentFlags & vi_cnvs::kContentEmbedded, 0u);
  EXPECT_STREQ(linked->EmbeddedFile, "pumps.ldr");
  EXPECT_EQ(std::string(linked->EmbeddedItem), uuid);
  std::string written;
  ASSERT_TRUE(c.Write(written));
  EXPECT_NE(written.find("embedded_content = 'pumps.ldr', '" + uuid + "';"), std::string::npos) << written;

  // The written application beside the library, the reference moved to
  // the right of the copy: both paint the same picture.
  std::string app = written;
  const std::size_t block = app.find("draw linked;");
  ASSERT_NE(block, std::string::npos) << written;
  const std::size_t place = app.find("position = 10, 10, 100, 80;", block);
  ASSERT_NE(place, std::string::npos) << written;
  app.replace(place, 27, "position = 125, 10, 100, 80;");
  app += "\ntimer\n  sequencer steps;\n    timer = 0.05;\n    procedure OnActivate();\n    begin\n"
         "      core.DebugOutput('end')\n    end_procedure;\n  end_sequencer;\nend_timer;\n";
  const fs::path file = dir_ / "dropped.qk";
  std::ofstream(file, std::ios::binary) << w32::Utf8ToCp1250(app);
  std::string error;
  ASSERT_TRUE(vi_frame_test::RunUntilEnd(*Host(), file.string(), error)) << error << Host()->Error << app;
  qk_vinst::CInstrument* scene = Host()->TopInstrument("scene");
  ASSERT_NE(scene, nullptr);
  // The run has ended its start-up; the picture paints what is pending.
  const QImage picture = vtest::WindowImage(scene);
  ExpectGolden("library_drop", picture);
  EXPECT_TRUE(vtest::SameImage(picture.copy(10, 10, 100, 80), picture.copy(125, 10, 100, 80)));
}

// A panel's drop hands the new instrument the drop first without the
// drawing: an instrument that enters itself and leaves the drop unhandled
// is told again with the drawing (to copy it itself); one that does not
// enter itself is told once and filled with nothing.
class CDropRecorder : public qk_vinst::CInstrument {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vi_cnvso::kDropEventKind && e->Info == vi_cnvso::kDropCommand && e->Data != nullptr) {
      auto* d = static_cast<vi_cnvso::TDrawingDrop*>(e->Data);
      WithDrawing.push_back(d->Source != nullptr);
      if (EntersItself) d->Receiver = this;
      StopEvent(e);
      return;
    }
    qk_vinst::CInstrument::ReceiveEvent(e);
  }
  bool EntersItself = false;
  std::vector<bool> WithDrawing;
};

// The drop hands the recorder to the page.
class CRecorderDropTarget : public CPaletteDropTarget {
 public:
  void Drop(const qk_pal::TPaletteDragData& d) override {
    char message[256] = {};
    if (d.PaletteNode != nullptr) d.PaletteNode->FillInstrumentWithSelectedData(sizeof message - 1, message, Target);
  }
  CDropRecorder* Target = nullptr;
};

TEST_F(LibraryDrops, AnInstrumentThatTakesTheDropUnhandledIsToldAgainWithTheDrawing) {
  ASSERT_EQ(MakePumps().size(), 36u);
  WritePaths(dir_.string());
  TPageWindow shown;
  ASSERT_TRUE(shown.Make());
  drawlib::CLibraryBrowser& b = shown.Page->Browser;
  ASSERT_TRUE(ThumbnailsReady(b));
  const struct {
    bool entersItself;
    std::vector<bool> told;
  } cases[] = {{true, {false, true}}, {false, {false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entersItself ? "enters itself" : "does not enter itself");
    CDropRecorder recorder;
    recorder.EntersItself = c.entersItself;
    CRecorderDropTarget target;
    target.Target = &recorder;
    view::RegisterEventHook(&target, qk_pal::kDragEventKind);
    DragFirst(&shown.Window, b.Thumbnails->View());
    view::ForgetEventHook(&target);
    EXPECT_EQ(recorder.WithDrawing, c.told);
  }
}

// The drawing tab of the environment in a window of its own beside the
// palette's, its editor showing the draw instrument "d" of an application
// compiled here; ended with it.
struct TDrawingTab {
  vi_basic_test::CSectionCompiler Compiler;
  vwin::CWindow Tab;
  vi_cnvsi::CDrawingEditPane* Pane = nullptr;
  bool Make() {
    if (!Compiler.Compile(std::string("instrument\n") + kPanelPart +
                              "  draw d;\n    owner = scene;\n    position = 10, 10, 200, 150;\n  end_draw;\n"
                              "end_instrument;\n",
                          true) ||
        !Compiler.Errors.empty())
      return false;
    Tab.Init(vcore::TRect{640, 20, 520, 460}, vwin::wsTitle | vwin::wsFrame, "Kresba");
    std::int32_t cw = 0, ch = 0;
    Tab.GetClientSize(cw, ch);
    Pane = new vi_cnvsi::CDrawingEditPane;
    Pane->Init(vcore::TRect{0, 0, cw, ch});
    Pane->Layout();
    Tab.Register(Pane);
    qk_main::PBackground->Register(&Tab);
    Tab.Show();
    return Pane->Activate(dynamic_cast<vi_cnvs::CDraw*>(Compiler.Instrument("d")), 0, nullptr);
  }
  ~TDrawingTab() {
    if (Pane == nullptr) return;
    Tab.Forget(Pane);
    Pane->Done();
    delete Pane;
    qk_main::PBackground->Forget(&Tab);
    Tab.Done();
  }
};

// A component dragged from the draw page onto the drawing tab's editor is
// inserted where it was let go, as a group of the component's objects; the
// tab's own palette window (6050) reports its closing to the tab.
TEST_F(LibraryDrops, AComponentDraggedOntoTheDrawingTabIsInserted) {
  ASSERT_EQ(MakePumps().size(), 36u);
  WritePaths(dir_.string());
  TDrawingTab drawing;
  ASSERT_TRUE(drawing.Make()) << drawing.Compiler.FirstMessage();
  vwin::CWindow& tab = drawing.Tab;
  vi_cnvsi::CDrawingEditPane* pane = drawing.Pane;
  // The class's page of the instrument palette beside the tab.
  TPageWindow shown;
  ASSERT_TRUE(shown.Make());
  vwin::CWindow* w = &shown.Window;
  drawlib::CLibraryBrowser& b = shown.Page->Browser;
  ASSERT_TRUE(ThumbnailsReady(b));
  ASSERT_LT(w->Rect.x + w->Rect.w, tab.Rect.x);
  // Pressed on the first thumbnail, let go over the editor's (60, 50).
  qk_pal::CThumbnailView* v = b.Thumbnails->View();
  DragFirst(w, v, pane->Editor, 60, 50);
  vi_cnvsi::CDrawingEditor& e = *pane->Editor;
  ASSERT_EQ(e.Objects.count, 1u);
  auto* group = static_cast<vi_cnvso::CDrawObject*>(e.Objects.first);
  EXPECT_EQ(group->Kind, vi_cnvso::kObjectGroup);
  vi_cnvso::TDrawPoint at;
  group->GetOrigin(at);
  EXPECT_EQ(at.x, 60);
  EXPECT_EQ(at.y, 50);
  EXPECT_EQ(group->Owner, pane->Instrument);
  // Let go with Shift held: the component's objects each on their own.
  const std::size_t parts = static_cast<vi_cnvso::CDrawGroup*>(group)->Members.count;
  ASSERT_GT(parts, 1u);
  DragFirst(w, v, pane->Editor, 200, 120, vcore::kcShift);
  ASSERT_EQ(e.Objects.count, 1u + parts);
  for (auto* o = static_cast<vi_cnvso::CDrawObject*>(e.Objects.first->next); o != nullptr;
       o = static_cast<vi_cnvso::CDrawObject*>(o->next))
    EXPECT_NE(o->Kind, vi_cnvso::kObjectGroup);
  // The tab's own palette window: owned by the tab, whose closing it
  // reports.
  view::CEventHandler::Send(pane, vcore::evCommand, vi_cnvsi::kCmdPaletteWindow);
  drawlib::CLibraryPaletteWindow* own = pane->PaletteWindow;
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->OwnerHandler, pane);
  EXPECT_EQ(own->Owner, qk_main::PBackground);
  view::CEventHandler::Send(own, vcore::evCommand, vcore::cmClose);
  EXPECT_EQ(pane->PaletteWindow, nullptr);
  drawlib::CloseLibraryPalette(own);
}

// The palette window does not drop onto panels: a drag from it goes on,
// its release asks no panel, and the drawing under it takes the component.
TEST_F(LibraryDrops, ThePaletteWindowsDragGoesToTheDrawingAndNotToPanels) {
  ASSERT_EQ(MakePumps().size(), 36u);
  WritePaths(dir_.string());
  TDrawingTab drawing;
  ASSERT_TRUE(drawing.Make()) << drawing.Compiler.FirstMessage();
  vwin::CWindow& tab = drawing.Tab;
  vi_cnvsi::CDrawingEditPane* pane = drawing.Pane;
  view::CEventHandler owner;
  drawlib::CLibraryPaletteWindow* w = drawlib::OpenLibraryPalette(&owner, nullptr);
  ASSERT_NE(w, nullptr);
  qk_main::PBackground->Register(w);
  w->MoveView(20, 20);
  w->Show();
  drawlib::CLibraryBrowser& b = w->Browser;
  ASSERT_TRUE(ThumbnailsReady(b));
  ASSERT_LT(w->Rect.x + w->Rect.w, tab.Rect.x);
  // A panel target that takes every drop it is asked for.
  CPanelDropTarget target;
  target.Compiler = &drawing.Compiler;
  target.Name = "dropped";
  view::RegisterEventHook(&target, qk_pal::kDragEventKind);
  DragFirst(w, b.Thumbnails->View(), pane->Editor, 60, 50);
  view::ForgetEventHook(&target);
  EXPECT_EQ(target.Made, nullptr);
  EXPECT_EQ(target.Failure, "");
  EXPECT_EQ(pane->Editor->Objects.count, 1u);
  drawlib::CloseLibraryPalette(w);
}

// The palette window on the library: the scan's libraries in the combo
// box, the first one shown with its path in the status line, the item's
// preview and texts.
TEST_F(LibraryDrops, ThePaletteWindowShowsTheFirstLibrary) {
  ASSERT_EQ(MakePumps().size(), 36u);
  EmptyLibrary("tanks.ldr", "Tanks");
  WritePaths(dir_.string());
  view::CEventHandler owner;
  drawlib::CLibraryPaletteWindow* w = drawlib::OpenLibraryPalette(&owner, nullptr);
  ASSERT_NE(w, nullptr);
  qk_main::PBackground->Register(w);
  w->Show();
  drawlib::CLibraryBrowser& b = w->Browser;
  ASSERT_TRUE(ThumbnailsReady(b));
  EXPECT_EQ(b.Combo.Count(), 2);
  EXPECT_EQ(fs::path(b.Status->Text), dir_ / "pumps.ldr");
  EXPECT_STREQ(b.Info.Note, "A pump");
  // The status line shows the run's own folder: the picture is taken of
  // the window with a fixed text there.
  b.Status->SetText(drawlib::kPathHigh, "pumps.ldr");
  ExpectGolden("library_palette_window", vtest::WindowImage(w), 64, 0.02);
  drawlib::CloseLibraryPalette(w);
}

// A reference to a component of an older library: the question first;
// Yes converts and rewrites the file before the reference is stored, No
// makes a copy and leaves the file.
TEST_F(LibraryDrops, AReferenceToAnOlderLibraryAsksToConvertIt) {
  for (const char* name : {"Old", "Older"}) {
    drawlib_test::TWriter w = drawlib_test::Header(0x30000, drawlib_test::AnsiZ(name));
    drawlib_test::Bytes texts = drawlib_test::AnsiZ("tank");
    texts.push_back(0);
    drawlib_test::Item(w, 0x30000, texts, drawlib_test::EmptyDrawing(40, 30, 0x0080FF));
    ASSERT_TRUE(vi_cnvs_test::PutFile((dir_ / (std::string(name) + ".ldr")).string(), w.b));
  }
  WritePaths(dir_.string());
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(std::string("instrument\n") + kPanelPart + "end_instrument;\n", true) && c.Errors.empty())
      << c.FirstMessage();
  rtbase::StrAssign(sizeof c.Redirection.defaultDir - 1, c.Redirection.defaultDir, DWORD(dir_.string().size()),
                    dir_.c_str());
  TPageWindow pageWindow;
  ASSERT_TRUE(pageWindow.Make());
  vwin::CWindow& window = pageWindow.Window;
  drawlib::CLibraryBrowser& b = pageWindow.Page->Browser;
  auto shown = [&] {
    return vtest::RunUntil([&] {
      return (b.State & drawlib::bsScanComplete) && b.Current && b.Thumbnails->View() &&
             (b.Thumbnails->View()->PrepareState() & qk_pal::psPrepared) && b.Thumbnails->View()->GetElemCount() == 1;
    });
  };
  ASSERT_TRUE(shown());
  ASSERT_EQ(b.Combo.Count(), 2);
  b.Tools->Check(drawlib::cmReferenceMode);
  b.ReferenceModeChanged();
  CPanelDropTarget target;
  target.Compiler = &c;
  view::RegisterEventHook(&target, qk_pal::kDragEventKind);
  const struct {
    INT entry;
    const char* answer;
    const char* file;
    bool reference;
  } cases[] = {{1, "yes", "Old.ldr", true}, {2, "no", "Older.ldr", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.file);
    b.Combo.SetSelIndex(k.entry);
    b.SelectComboLibrary();
    ASSERT_TRUE(shown());
    const vi_cnvs_test::Bytes before = vi_cnvs_test::FileBytes((dir_ / k.file).string());
    ::setenv("QK_MSGBOX_ANSWERS", k.answer, 1);
    target.Name = std::string("d") + k.answer;
    target.Made = nullptr;
    testing::internal::CaptureStderr();
    DragFirst(&window, b.Thumbnails->View());
    const std::string log = testing::internal::GetCapturedStderr();
    ::unsetenv("QK_MSGBOX_ANSWERS");
    EXPECT_EQ(target.Failure, "");
    EXPECT_NE(log.find("Aby bylo možné se odkazovat na data knihovny, musí být uložena v novějším formátu."),
              std::string::npos)
        << log;
    auto* made = dynamic_cast<vi_cnvs::CDraw*>(target.Made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ((made->ContentFlags & vi_cnvs::kContentEmbedded) != 0, k.reference);
    drawlib::CLibrary back;
    const std::string path = (dir_ / k.file).string();
    back.SetPath(DWORD(path.size()), path.c_str());
    ASSERT_TRUE(back.LoadHeader());
    if (k.reference) {
      EXPECT_EQ(back.Version, drawlib::kLibraryVersion);
      EXPECT_EQ(std::string(made->EmbeddedFile), k.file);
      EXPECT_EQ(std::strlen(made->EmbeddedItem), 36u);
    } else {
      EXPECT_EQ(vi_cnvs_test::FileBytes(path), before);
      EXPECT_STREQ(made->EmbeddedFile, "");
    }
  }
  view::ForgetEventHook(&target);
}

}  // namespace
