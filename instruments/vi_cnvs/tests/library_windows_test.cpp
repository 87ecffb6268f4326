// The library windows without an application: the verdict on a
// procedure's access summary (reasons in their order, joined, cut), the
// new-library dialog's names and titles and its refusal to cut an existing
// file, the thumbnail view's refusal to rename in a library read in part,
// the replace dialog's loading, reload and double click, and the library
// browser window: its settings under a private QK_HOME (written on
// closing, read back, bounded and checked), its zoom tools, the reload of
// the same file under another letter case, the save after a rename or a
// delete, and the close command to its owner.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawlib/add_window.h"
#include "drawlib/browser.h"
#include "drawlib/dialogs.h"
#include "drawlib/storability.h"
#include "golden_files.h"
#include "library_writer.h"
#include "test_draw.h"
#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "utilkit/regscan.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "views/vview.h"
#include "w32/codepage.h"
#include "w32/resource.h"

namespace {

namespace fs = std::filesystem;
using drawlib::CLibrary;
using qk::DWORD;
using qk::INT;
using vcore::TRect;

std::string Utf8(const char* cp1250) { return w32::Cp1250ToUtf8(cp1250); }

// A library's items read again from the file may take the freed list's
// address: a mark on the first item, made in memory only, tells the lists
// apart (the file's list never has it).
constexpr char kInMemoryMark[] = "in memory";
void MarkInMemory(vlist::CList* items) {
  static_cast<drawlib::CLibraryItem*>(items->first)->SetName(sizeof kInMemoryMark - 1, kInMemoryMark);
}
bool MarkedInMemory(const vlist::CList* items) {
  return items != nullptr && items->first != nullptr &&
         std::string(static_cast<const drawlib::CLibraryItem*>(items->first)->Name) == kInMemoryMark;
}

// A text against its golden file in the test data (written anew with
// QK_UPDATE_GOLDEN=1).
void ExpectGoldenText(const std::string& name, const std::string& text) {
  const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/" + name;
  if (UpdateGoldens()) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden " << path;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(text, want.str());
}

// --- The verdict ------------------------------------------------------------------------------

TEST(ProcedureVerdict, ReasonsFollowTheTableOrderJoinedOnceEach) {
  const struct {
    DWORD summary;
    const char* reasons;  // UTF-8; empty: storable
  } cases[] = {
      {0x0, ""},
      // Own constants and variables, own calls, sends to itself, constant
      // expressions: none of them is a reason.
      {0x1 | 0x4 | 0x800 | 0x2000 | 0x4000 | 0x10000 | 0x40000 | 0x200000 | 0x400000, ""},
      // A channel and a remote call, whatever bits tell them.
      {0x800000 | 0x40, "přístup ke kanálu, volání vzdálené procedury"},
      {0x8000 | 0x20, "přístup ke kanálu, volání vzdálené procedury"},
      // A foreign call in an expression and as a statement: one reason.
      {0x1000 | 0x100000, "volání cizí procedury"},
      {0x8 | 0x20000, "přístup ke globální proměnné, použit 'send' pro jiný přístroj"},
      {0x2 | 0x10 | 0x400 | 0x80000,
       "přístup ke globální konstantě, přístup k externímu kanálu, přístup ke globální sekci, použit externí 'send'"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.summary);
    char text[drawlib::kVerdictHigh + 1] = "";
    drawlib::ProcedureVerdict(k.summary, drawlib::kVerdictHigh, text);
    EXPECT_EQ(drawlib::ProcedureStorable(k.summary), std::string(k.reasons).empty());
    if (std::string(k.reasons).empty())
      EXPECT_EQ(Utf8(text), "Procedura smí být uložena.");
    else
      EXPECT_EQ(Utf8(text), std::string("Nelze uložit proceduru.\r\nDůvod: ") + k.reasons);
  }
}

TEST(ProcedureVerdict, AllNineReasonsAreCutAtTheTextsCapacity) {
  char text[drawlib::kVerdictHigh + 1] = "";
  drawlib::ProcedureVerdict(drawlib::kUnstorableProcedureMask, drawlib::kVerdictHigh, text);
  const std::string s(text);
  EXPECT_EQ(s.size(), drawlib::kVerdictHigh);
  EXPECT_EQ(Utf8(text).rfind("Nelze uložit proceduru.\r\nDůvod: přístup ke globální konstantě, ", 0), 0u);
  // AppendReason itself stops at the capacity.
  char reasons[8] = "abc";
  drawlib::AppendReason(7, reasons, "defgh");
  EXPECT_STREQ(reasons, "abc, de");
}

// --- The fixture of the windows ------------------------------------------------------------------

// Message boxes of the headless framework write their caption and lines
// to the log; a script answers them.
class LibraryWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    view::Init_();
    dir_ = fs::temp_directory_path() /
           ("qk_library_windows_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "home");
    ::setenv("QK_HOME", (dir_ / "home").c_str(), 1);
    ::unsetenv("QK_MSGBOX_ANSWERS");
    qk_main::PBackground = &background_;
    qk_main::PDummyCompiler = &compiler_;
  }
  void TearDown() override {
    qk_main::PBackground = nullptr;
    qk_main::PDummyCompiler = nullptr;
    ::unsetenv("QK_MSGBOX_ANSWERS");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A library file of version with named empty items.
  std::string PutLibrary(const std::string& file, const std::string& title, std::vector<std::string> items,
                         DWORD version = drawlib::kLibraryVersion) {
    drawlib_test::TWriter w = drawlib_test::Header(version, drawlib_test::AnsiZ(title));
    std::uint8_t id = 1;
    for (const std::string& name : items) {
      drawlib_test::Bytes texts = drawlib_test::AnsiZ(name);
      texts.push_back(0);
      drawlib_test::Item(w, version, texts, drawlib_test::EmptyDrawing(), id);
      id = std::uint8_t(id + 16);
    }
    const std::string path = (dir_ / file).string();
    EXPECT_TRUE(vi_cnvs_test::PutFile(path, w.b));
    return path;
  }
  static std::string Captured(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
  }
  // Forward slashes, as the test names its files.
  static fs::path Slashed(std::string p) {
    for (char& c : p)
      if (c == '\\') c = '/';
    return p;
  }
  view::CBackground background_;
  vi_cnvs_test::CDrawCompiler compiler_;
  fs::path dir_;
  static inline int counter_ = 0;
};

// --- The new-library dialog ------------------------------------------------------------------

TEST_F(LibraryWindows, ANewLibraryGetsItsExtensionAFullPathAndATitleCutAtTheFirstDot) {
  const fs::path was = fs::current_path();
  fs::current_path(dir_);
  const struct {
    const char* typed;
    const char* file;   // below the current directory
    const char* title;  // with an empty title
  } cases[] = {
      {"pumps", "pumps.ldr", "pumps"},
      {"tanks.ldr", "tanks.ldr", "tanks"},
      {"plant.v2.ldr", "plant.v2.ldr", "plant"},
      {"sub/valves", "sub/valves.ldr", "valves"},
  };
  fs::create_directories(dir_ / "sub");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    char path[drawlib::kPathHigh + 1] = "";
    drawlib::CNewLibraryDialog::LibraryPath(k.typed, drawlib::kPathHigh, path);
    EXPECT_EQ(Slashed(path), dir_ / k.file);
    char title[drawlib::kTitleHigh + 1] = "";
    drawlib::CNewLibraryDialog::DefaultTitle(path, drawlib::kTitleHigh, title);
    EXPECT_STREQ(title, k.title);
    // Created with an empty title: a library of no items with that title.
    drawlib::CNewLibraryDialog dialog;
    dialog.Init(TRect{10, 10, 0, 0}, nullptr);
    dialog.FileEdit.SetText(k.typed);
    dialog.TitleEdit.SetText("");
    EXPECT_TRUE(dialog.CreateLibrary());
    char made[drawlib::kPathHigh + 1] = "";
    dialog.GetPath(drawlib::kPathHigh, made);
    EXPECT_EQ(Slashed(made), dir_ / k.file);
    dialog.Done();
    CLibrary back;
    back.SetPath(drawlib::kPathHigh, made);
    ASSERT_TRUE(back.Load());
    EXPECT_STREQ(back.Title, k.title);
    EXPECT_TRUE(!back.Items || back.Items->IsEmpty());
  }
  fs::current_path(was);
}

// The name the dialog proposes through the application's redirection is
// the full path of the unnamed library in the application's folder (the
// redirection's default directory), written with Linux separators.
TEST_F(LibraryWindows, TheProposedNameIsAFullPathWithLinuxSeparators) {
  const fs::path app = dir_ / "app";
  fs::create_directories(app);
  FIOR::CRed2A redirection;
  redirection.InitTable();
  std::snprintf(redirection.defaultDir, sizeof redirection.defaultDir, "%s", app.c_str());
  drawlib::CNewLibraryDialog dialog;
  dialog.Init(TRect{10, 10, 0, 0}, &redirection);
  const std::string proposed = dialog.FileEdit.Text();
  EXPECT_EQ(std::string::npos, proposed.find('\\')) << proposed;
  EXPECT_EQ(fs::path(proposed), app / (std::string(drawlib::kUnnamedText) + ".ldr")) << proposed;
  dialog.Done();
}

TEST_F(LibraryWindows, CreatingOverAnExistingFileShowsTheSystemTextAndLeavesTheFile) {
  const std::string path = PutLibrary("pumps.ldr", "Pumps", {"one", "two"});
  const vi_cnvs_test::Bytes before = vi_cnvs_test::FileBytes(path);
  drawlib::CNewLibraryDialog dialog;
  dialog.Init(TRect{10, 10, 0, 0}, nullptr);
  dialog.FileEdit.SetText(path.c_str());
  bool ended = true;
  const std::string log = Captured([&] { ended = dialog.CreateLibrary(); });
  EXPECT_FALSE(ended);  // the dialog stays open
  EXPECT_NE(log.find("Nastala chyba při zápisu souboru knihovny."), std::string::npos) << log;
  EXPECT_NE(log.find("exist"), std::string::npos) << log;  // the system's text of the error
  char made[drawlib::kPathHigh + 1] = "x";
  dialog.GetPath(drawlib::kPathHigh, made);
  EXPECT_STREQ(made, "");
  dialog.Done();
  EXPECT_EQ(vi_cnvs_test::FileBytes(path), before);
  // An empty name creates nothing and still ends the dialog.
  drawlib::CNewLibraryDialog empty;
  empty.Init(TRect{10, 10, 0, 0}, nullptr);
  empty.FileEdit.SetText("");
  EXPECT_TRUE(empty.CreateLibrary());
  empty.GetPath(drawlib::kPathHigh, made);
  EXPECT_STREQ(made, "");
  empty.Done();
}

// --- The thumbnail view and the replace dialog -----------------------------------------------

TEST_F(LibraryWindows, ALibraryReadInPartRefusesRenameAndDeleteAndKeepsItsFile) {
  std::string path = PutLibrary("broken.ldr", "Broken", {"kept", "second"});
  // The second item's length runs past the file: it is dropped.
  vi_cnvs_test::Bytes b = vi_cnvs_test::FileBytes(path);
  b.resize(b.size() - 3);
  ASSERT_TRUE(vi_cnvs_test::PutFile(path, b));
  CLibrary library;
  library.SetPath(drawlib::kPathHigh, path.c_str());
  library.Load();
  ASSERT_TRUE(library.Partial);
  ASSERT_NE(library.Items, nullptr);
  drawlib::CLibraryContainer page;
  page.Init(0, 0, 200, 150);
  page.SetContent(library.Items, &library);
  drawlib::CLibraryThumbnailView* view = page.Thumbnails();
  ASSERT_NE(view, nullptr);
  view->SetSelIndex(0);
  ::setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  const std::string log = Captured([&] {
    view->RenameSelected();
    view->DeleteSelected();
  });
  // Both refused with the same text, before anything was asked.
  std::size_t refusals = 0;
  for (std::size_t at = 0; (at = log.find("Neplatný nebo poškozený soubor knihovny.", at)) != std::string::npos; ++at)
    ++refusals;
  EXPECT_EQ(refusals, 2u) << log;
  EXPECT_EQ(log.find("Opravdu"), std::string::npos) << log;
  EXPECT_EQ(library.Items->count, 1u);
  EXPECT_STREQ(static_cast<drawlib::CLibraryItem*>(library.Items->first)->Name, "kept");
  EXPECT_EQ(vi_cnvs_test::FileBytes(path), b);
  page.SetContent(nullptr, nullptr);
  page.Done();
}

TEST_F(LibraryWindows, TheReplaceDialogLoadsReloadsAndDropsItsOwnLibrary) {
  const std::string path = PutLibrary("pumps.ldr", "Pumps", {"one", "two", "three"});
  CLibrary library;
  library.SetPath(drawlib::kPathHigh, path.c_str());
  ASSERT_TRUE(library.LoadHeader());
  ASSERT_EQ(library.Items, nullptr);
  {
    drawlib::CReplaceItemDialog dialog;
    dialog.Init(TRect{20, 20, 400, 400}, &library, 1);
    EXPECT_EQ(dialog.OwnLibrary, &library);
    ASSERT_NE(library.Items, nullptr);
    INT at = -1;
    EXPECT_TRUE(dialog.GetSelectedIndex(at));
    EXPECT_EQ(at, 1);
    // Saved elsewhere under another letter case: reloaded, the selection
    // not restored.
    std::string upper = path;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    MarkInMemory(library.Items);
    vcore::TEvent saved;
    saved.Kind = drawlib::kLibrarySavedKind;
    saved.Code = drawlib::kLibrarySavedEvent;
    saved.Data = upper.data();
    dialog.ReceiveEvent(&saved);
    EXPECT_NE(saved.Kind, 0u);  // not stopped: the windows beside it get it too
    ASSERT_NE(library.Items, nullptr);
    EXPECT_FALSE(MarkedInMemory(library.Items)) << "read again";
    EXPECT_TRUE(dialog.GetSelectedIndex(at));
    EXPECT_EQ(at, 0);
    // A double click ends it as OK with that position.
    std::uint32_t answer = 0;
    vtest::RunWithSteps([&] { answer = background_.RunModal(&dialog, view::rmAsIs); },
                        {[&] {
                           dialog.Thumbnails->SetSelIndex(2);
                           dialog.Thumbnails->View()->MakeEvent(vcore::evCommand, drawlib::cmItemOpened, 0, 0,
                                                                dialog.Thumbnails->View());
                         }});
    EXPECT_EQ(answer, vcore::cmOK);
    EXPECT_TRUE(dialog.GetSelectedIndex(at));
    EXPECT_EQ(at, 2);
    dialog.Done();
  }
  EXPECT_EQ(library.Items, nullptr);  // dropped again
  // Loaded by someone else: left loaded.
  ASSERT_TRUE(library.Load());
  {
    drawlib::CReplaceItemDialog dialog;
    dialog.Init(TRect{20, 20, 400, 400}, &library, -1);
    EXPECT_EQ(dialog.OwnLibrary, nullptr);
    dialog.Done();
  }
  EXPECT_NE(library.Items, nullptr);
}

// --- The browser window -----------------------------------------------------------------------

// The owner of a palette window: counts the close commands.
class COwner : public view::CEventHandler {
 public:
  int Closed = 0;
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event && event->Kind == drawlib::kCommandKind && event->Code == drawlib::cmPaletteClosed) ++Closed;
  }
};

class LibraryBrowser : public LibraryWindows {
 protected:
  // A window on the fixture's libraries, shown, its scan complete.
  drawlib::CLibraryPaletteWindow* Open(COwner& owner) {
    auto* w = drawlib::OpenLibraryPalette(&owner, nullptr);
    if (!w) return nullptr;
    background_.Register(w);
    w->Show();
    vtest::RunUntil([&] { return (w->Browser.State & drawlib::bsScanComplete) != 0; });
    return w;
  }
  void WritePaths(const std::string& paths) {
    vscan::CRegScannerA reg;
    const std::string key = vcore::GetRegistryIniPath() + drawlib::kSettingsKey;
    ASSERT_TRUE(reg.Create(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.CreateSection(7, "Palette"));
    reg.SetKeyStr(5, "Paths", DWORD(paths.size()), paths.c_str());
    reg.Done();
  }
  std::vector<std::string> ComboTitles(drawlib::CLibraryPaletteWindow* w) {
    std::vector<std::string> t;
    for (INT i = 1; i <= w->Browser.Combo.Count(); ++i) t.push_back(w->Browser.Combo.GetString(i));
    return t;
  }
};

TEST_F(LibraryBrowser, TheScanListsTheLibrariesAndClosingTellsTheOwnerOnce) {
  fs::create_directories(dir_ / "libs");
  PutLibrary("libs/pumps.ldr", "Pumps", {"one", "two"});
  PutLibrary("libs/tanks.ldr", "Tanks", {"big"});
  WritePaths((dir_ / "libs").string());
  // The icons as the plug-in loads them, from this program's copy.
  vi_cnvsi::LoadModuleIcons(w32::ModuleOfAddress(&vi_cnvsi::ModuleIcons));
  struct TFree {
    ~TFree() { vi_cnvsi::FreeModuleIcons(); }
  } freeIcons;
  COwner owner;
  drawlib::CLibraryPaletteWindow* w = Open(owner);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->WinTitle(), "Paleta obrázků"_cz);
  // The reference tool shows the module's drawing picture in both states.
  const vtool::CToolButton* reference = w->Browser.Tools->FindTool(drawlib::cmReferenceMode);
  ASSERT_NE(reference, nullptr);
  ASSERT_NE(vi_cnvsi::ModuleIcon(vi_cnvsi::kIconDrawing), nullptr);
  EXPECT_EQ(reference->Icon, vi_cnvsi::ModuleIcon(vi_cnvsi::kIconDrawing));
  EXPECT_EQ(reference->GreyIcon, reference->Icon);
  EXPECT_EQ(reference->Text, "");
  EXPECT_EQ(ComboTitles(w), (std::vector<std::string>{"Pumps", "Tanks"}));
  ASSERT_NE(w->Browser.Current, nullptr);
  EXPECT_EQ(w->Browser.Thumbnails->Thumbnails()->GetElemCount(), 2u);
  EXPECT_STREQ(w->Browser.Status->Text, (dir_ / "libs" / "pumps.ldr").c_str());
  // The window's thumbnails are not dragged onto panels.
  EXPECT_TRUE(w->Browser.Thumbnails->Thumbnails()->DragDisabled);
  EXPECT_TRUE(w->Browser.Thumbnails->Thumbnails()->DragEnabled);
  // Zoom: 64 at the start; 100 disables "larger", 20 "smaller".
  INT tw = 0, th = 0;
  w->Browser.Thumbnails->GetThumbnailSize(tw, th);
  EXPECT_EQ(tw, 64);
  w->Browser.Zoom(true);
  EXPECT_FALSE(w->Browser.Tools->IsEnabled(drawlib::cmZoomIn));
  EXPECT_TRUE(w->Browser.Tools->IsEnabled(drawlib::cmZoomOut));
  for (int i = 0; i < 3; ++i) w->Browser.Zoom(false);
  w->Browser.Thumbnails->GetThumbnailSize(tw, th);
  EXPECT_EQ(tw, 20);
  EXPECT_FALSE(w->Browser.Tools->IsEnabled(drawlib::cmZoomOut));
  EXPECT_TRUE(w->Browser.Tools->IsEnabled(drawlib::cmZoomIn));
  // Closing: 12000 once, also when the close request comes twice.
  vcore::TEvent close;
  close.Kind = vcore::evCommand;
  close.Code = vcore::cmClose;
  w->ReceiveEvent(&close);
  vcore::TEvent again = vcore::TEvent{};
  again.Kind = vcore::evCommand;
  again.Code = vcore::cmClose;
  w->ReceiveEvent(&again);
  EXPECT_EQ(owner.Closed, 1);
  drawlib::CloseLibraryPalette(w);
  EXPECT_EQ(owner.Closed, 1);
}

TEST_F(LibraryBrowser, SavingOneFileReloadsEveryBrowserOfItInAnyCaseAndNoOther) {
  fs::create_directories(dir_ / "libs");
  const std::string pumps = PutLibrary("libs/pumps.ldr", "Pumps", {"one", "two"});
  PutLibrary("libs/tanks.ldr", "Tanks", {"big"});
  WritePaths((dir_ / "libs").string());
  COwner owner;
  drawlib::CLibraryPaletteWindow* first = Open(owner);
  drawlib::CLibraryPaletteWindow* second = Open(owner);
  drawlib::CLibraryPaletteWindow* third = Open(owner);
  ASSERT_TRUE(first && second && third);
  third->Browser.Combo.SetSelIndex(2);
  third->Browser.SelectComboLibrary();
  ASSERT_STREQ(third->Browser.Current->Title, "Tanks");
  MarkInMemory(second->Browser.Current->Items);
  vlist::CList* thirdItems = third->Browser.Current->Items;
  // A rename in the first browser saves the file: the second reloads.
  first->Browser.Thumbnails->SetSelIndex(1);
  auto* item = static_cast<drawlib::CLibraryItem*>(first->Browser.Current->Items->first->next);
  item->SetName(7, "renamed");
  first->Browser.SaveCurrent();
  EXPECT_FALSE(MarkedInMemory(second->Browser.Current->Items)) << "the second browser read the file again";
  ASSERT_NE(second->Browser.Current->Items, nullptr);
  EXPECT_STREQ(static_cast<drawlib::CLibraryItem*>(second->Browser.Current->Items->first->next)->Name, "renamed");
  EXPECT_EQ(third->Browser.Current->Items, thirdItems);
  // The same path in other letters reloads as well.
  std::string upper = pumps;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  MarkInMemory(second->Browser.Current->Items);
  vcore::TEvent saved;
  saved.Kind = drawlib::kLibrarySavedKind;
  saved.Code = drawlib::kLibrarySavedEvent;
  saved.Data = upper.data();
  background_.ReceiveEvent(&saved);
  EXPECT_FALSE(MarkedInMemory(second->Browser.Current->Items)) << "read again for the path in other letters";
  EXPECT_EQ(third->Browser.Current->Items, thirdItems);
  // A delete through the view asks and saves: one item left in the file.
  ::setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  first->Browser.Thumbnails->SetSelIndex(0);
  first->Browser.Thumbnails->Thumbnails()->DeleteSelected();
  vtest::RunUntil([&] {
    CLibrary back;
    back.SetPath(drawlib::kPathHigh, pumps.c_str());
    return back.Load() && back.Items && back.Items->count == 1;
  });
  CLibrary back;
  back.SetPath(drawlib::kPathHigh, pumps.c_str());
  ASSERT_TRUE(back.Load());
  EXPECT_EQ(back.Items->count, 1u);
  for (auto* w : {first, second, third}) drawlib::CloseLibraryPalette(w);
}

TEST_F(LibraryBrowser, ARenameTypedInTheDialogSavesTheLibrary) {
  fs::create_directories(dir_ / "libs");
  const std::string pumps = PutLibrary("libs/pumps.ldr", "Pumps", {"one", "two"});
  WritePaths((dir_ / "libs").string());
  COwner owner;
  drawlib::CLibraryPaletteWindow* w = Open(owner);
  ASSERT_NE(w, nullptr);
  drawlib::CLibraryThumbnailView* view = w->Browser.Thumbnails->Thumbnails();
  view->SetSelIndex(1);
  const std::size_t steps = vtest::RunWithSteps<drawlib::CRenameItemDialog>(
      [&] { view->RenameSelected(); },
      {[&](drawlib::CRenameItemDialog& d) {
         EXPECT_EQ(d.NameEdit.Text(), "two");
         d.NameEdit.SetText("Kotel");
         d.NoteEdit.SetText("velký"_cz);
         vtest::KeyPress(&d, vcore::VK_RETURN, '\r');
       }});
  EXPECT_EQ(steps, 1u);
  ASSERT_TRUE(vtest::RunUntil([&] {
    CLibrary back;
    back.SetPath(drawlib::kPathHigh, pumps.c_str());
    return back.Load() && back.Items && back.Items->count == 2 &&
           std::string(static_cast<drawlib::CLibraryItem*>(back.Items->first->next)->Name) == "Kotel";
  }));
  CLibrary back;
  back.SetPath(drawlib::kPathHigh, pumps.c_str());
  ASSERT_TRUE(back.Load());
  EXPECT_STREQ(static_cast<drawlib::CLibraryItem*>(back.Items->first->next)->Note, "velký"_cz);
  drawlib::CloseLibraryPalette(w);
}

TEST_F(LibraryBrowser, AnOlderLibraryAsksBeforeSavingAndNoLeavesItsFile) {
  fs::create_directories(dir_ / "libs");
  const std::string old = PutLibrary("libs/old.ldr", "Old", {"one", "two"}, 0x30000);
  WritePaths((dir_ / "libs").string());
  COwner owner;
  drawlib::CLibraryPaletteWindow* w = Open(owner);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->Browser.Current, nullptr);
  const vi_cnvs_test::Bytes before = vi_cnvs_test::FileBytes(old);
  ::setenv("QK_MSGBOX_ANSWERS", "no", 1);
  const std::string log = Captured([&] { w->Browser.SaveCurrent(); });
  EXPECT_NE(log.find("Načtená knihovna má označení jiné verze."), std::string::npos) << log;
  EXPECT_EQ(log.find("Nastala chyba"), std::string::npos) << log;
  EXPECT_EQ(vi_cnvs_test::FileBytes(old), before);
  ::setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  const std::string converted = Captured([&] { w->Browser.SaveCurrent(); });
  EXPECT_EQ(converted.find("Nastala chyba"), std::string::npos) << converted;
  CLibrary back;
  back.SetPath(drawlib::kPathHigh, old.c_str());
  ASSERT_TRUE(back.LoadHeader());
  EXPECT_EQ(back.Version, drawlib::kLibraryVersion);
  drawlib::CloseLibraryPalette(w);
}

TEST_F(LibraryBrowser, SettingsAreWrittenOnClosingAndReadBackBoundedAndChecked) {
  fs::create_directories(dir_ / "libs");
  PutLibrary("libs/pumps.ldr", "Pumps", {"one"});
  WritePaths((dir_ / "libs").string());
  COwner owner;
  {
    drawlib::CLibraryPaletteWindow* w = Open(owner);
    ASSERT_NE(w, nullptr);
    w->NewRect(TRect{200, 150, 300, 240});
    w->Browser.Outer.Ratio = 0.25;
    w->Browser.Outer.NewRect(w->Browser.Outer.Rect);
    w->Browser.Inner.Ratio = 0.5;
    w->Browser.Inner.NewRect(w->Browser.Inner.Rect);
    w->Browser.Tools->Check(drawlib::cmReferenceMode);
    drawlib::CloseLibraryPalette(w);
  }
  // The hive's text (the run's own folder names made neutral).
  const fs::path hive = dir_ / "home" / "registry";
  std::string text;
  for (const auto& f : fs::directory_iterator(hive)) {
    std::ifstream in(f.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text += s.str();
  }
  auto neutral = [&](std::string from, const char* to) {
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t at; !from.empty() && (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
      for (char& c : from) c = char(std::tolower(static_cast<unsigned char>(c)));
    }
  };
  neutral(dir_.string(), "@DIR@");
  std::string run = vcore::RunPath();
  while (!run.empty() && (run.back() == '/' || run.back() == '\\')) run.pop_back();
  neutral(run, "@RUN@");
  // The store's check line sums the text with the run's folder names.
  if (const std::size_t check = text.rfind("; check "); check != std::string::npos) text.replace(check + 8, 8, "@CHECK@");
  ExpectGoldenText("library_palette_hive.txt", text);
  {
    drawlib::CLibraryPaletteWindow* w = Open(owner);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Rect.x, 200);
    EXPECT_EQ(w->Rect.y, 150);
    EXPECT_EQ(w->Rect.w, 300);
    EXPECT_NEAR(w->Browser.Outer.Ratio, 0.25, 1e-5);
    EXPECT_NEAR(w->Browser.Inner.Ratio, 0.5, 1e-5);
    EXPECT_TRUE(w->Browser.Tools->IsChecked(drawlib::cmReferenceMode));
    EXPECT_TRUE(w->Browser.Thumbnails->Thumbnails()->ReferenceMode);
    drawlib::CloseLibraryPalette(w);
  }
  // Stored values out of bounds.
  const struct {
    TRect position;
    const char* horz;
    const char* vert;
    TRect want;
    double horzWant, vertWant;
  } cases[] = {
      {{1200, 900, 300, 240}, "0.05", "1.5", {100, 100, 250, 190}, 0.1, 1.0},
      {{-5, 10, 300, 240}, "0.95", "-1", {100, 100, 250, 190}, 0.9, 0.0},
      {{10, 20, 300, 240}, "wide", "tall", {10, 20, 300, 240}, 0.5, -1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.horz);
    {
      vscan::CRegScannerA reg;
      const std::string key = vcore::GetRegistryIniPath() + drawlib::kSettingsKey;
      ASSERT_TRUE(reg.Create(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER));
      ASSERT_TRUE(reg.CreateSection(7, "Palette"));
      reg.SetKeyRect(8, "Position", k.position.x, k.position.y, k.position.w, k.position.h);
      reg.SetKeyStr(9, "HorzRatio", DWORD(std::strlen(k.horz)), k.horz);
      reg.SetKeyStr(9, "VertRatio", DWORD(std::strlen(k.vert)), k.vert);
      reg.Done();
    }
    drawlib::CLibraryPaletteWindow* w = Open(owner);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Rect.x, k.want.x);
    EXPECT_EQ(w->Rect.y, k.want.y);
    EXPECT_EQ(w->Rect.w, k.want.w);
    EXPECT_NEAR(w->Browser.Outer.Ratio, k.horzWant, 1e-5);
    if (k.vertWant >= 0) {
      EXPECT_NEAR(w->Browser.Inner.Ratio, k.vertWant, 1e-5);
    }
    drawlib::CloseLibraryPalette(w);
  }
  // A 3,000-character "Paths": cut at 2047, and only directories that
  // exist are searched.
  std::string paths = (dir_ / "libs").string() + ";" + (dir_ / "missing").string() + ";";
  while (paths.size() < 3000) paths += "x";
  WritePaths(paths);
  drawlib::CLibraryPaletteWindow* w = Open(owner);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::strlen(w->Browser.Paths), drawlib::kPathsHigh);
  char searched[drawlib::kPathsHigh + 1] = "";
  w->Browser.Manager->GetPathsText(drawlib::kPathsHigh, searched);
  EXPECT_NE(std::string(searched).find((dir_ / "libs").string()), std::string::npos) << searched;
  EXPECT_EQ(std::string(searched).find("missing"), std::string::npos) << searched;
  EXPECT_EQ(std::string(searched).find("xxx"), std::string::npos) << searched;
  EXPECT_EQ(ComboTitles(w), (std::vector<std::string>{"Pumps"}));
  drawlib::CloseLibraryPalette(w);
}

// --- The add-to-library window without an instrument ----------------------------------------

TEST_F(LibraryBrowser, WithoutAnInstrumentTheWindowStoresTheDrawingAndRemembersOpenedFolders) {
  fs::create_directories(dir_ / "libs");
  fs::create_directories(dir_ / "elsewhere");
  WritePaths((dir_ / "libs").string());
  const std::string other = PutLibrary("elsewhere/tanks.ldr", "Tanks", {"big"});
  auto* drawing = new vi_cnvso::CDrawingView;
  drawing->Width = 30;
  drawing->Height = 20;
  {
    drawlib::CAddToLibraryWindow window;
    window.Init(TRect{40, 40, 0, 0}, drawing, nullptr, nullptr);
    background_.Register(&window);
    EXPECT_EQ(window.DataCheck, nullptr);  // no data part
    EXPECT_EQ(window.Tabs, nullptr);
    ASSERT_TRUE(vtest::RunUntil([&] { return !window.OkButton.IsDisabled(); }));
    EXPECT_EQ(window.LibraryCombo.Count(), 0);
    // OK without a library: told, and the window stays.
    const std::string none = Captured([&] { EXPECT_FALSE(window.Store()); });
    EXPECT_NE(none.find("Není k dispozici žádná knihovna. Nelze uložit objekt."), std::string::npos) << none;
    // A library file opened from another folder.
    const fs::path script = dir_ / "answers.txt";
    std::ofstream(script) << other << "\n";
    ::setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
    window.OpenLibrary();
    ::unsetenv("QK_DIALOG_ANSWERS");
    ASSERT_EQ(window.LibraryCombo.Count(), 1);
    EXPECT_EQ(window.LibraryCombo.GetString(1), "Tanks");
    window.NameEdit.SetText("Pump");
    window.NoteEdit.SetText("small");
    // A library read only in part asks whether to go on; No stores nothing.
    const vi_cnvs_test::Bytes whole = vi_cnvs_test::FileBytes(other);
    vi_cnvs_test::Bytes cut = whole;
    cut.resize(cut.size() - 3);
    ASSERT_TRUE(vi_cnvs_test::PutFile(other, cut));
    ::setenv("QK_MSGBOX_ANSWERS", "no", 1);
    const std::string refused = Captured([&] { EXPECT_TRUE(window.Store()); });
    ::unsetenv("QK_MSGBOX_ANSWERS");
    EXPECT_NE(refused.find("Přejete si přesto pokračovat?"), std::string::npos) << refused;
    EXPECT_EQ(vi_cnvs_test::FileBytes(other), cut);
    EXPECT_NE(window.Drawing, nullptr);  // still the window's
    ASSERT_TRUE(vi_cnvs_test::PutFile(other, whole));
    CLibrary* chosen = nullptr;
    ASSERT_TRUE(window.Manager->GetSelectedLibrary(&window.LibraryCombo, chosen));
    chosen->Clear();
    EXPECT_TRUE(window.Store());
    EXPECT_EQ(window.Drawing, nullptr);  // the library took it
    background_.Forget(&window);
    window.Done();
  }
  CLibrary back;
  back.SetPath(drawlib::kPathHigh, other.c_str());
  ASSERT_TRUE(back.Load());
  ASSERT_EQ(back.Items->count, 2u);
  auto* item = static_cast<drawlib::CLibraryItem*>(back.Items->last);
  EXPECT_STREQ(item->Name, "Pump");
  EXPECT_STREQ(item->Note, "small");
  EXPECT_TRUE(item->LocalData.empty());
  EXPECT_TRUE(item->Tables.empty());
  EXPECT_TRUE(item->Procedures.IsEmpty());
  // "Paths" now holds the other folder too, as the browsers read it.
  char paths[drawlib::kPathsHigh + 1] = "";
  drawlib::ReadSharedPaths(paths);
  EXPECT_NE(std::string(paths).find((dir_ / "libs").string()), std::string::npos) << paths;
  EXPECT_NE(std::string(paths).find((dir_ / "elsewhere").string()), std::string::npos) << paths;
}

}  // namespace
