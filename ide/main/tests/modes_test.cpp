// The notification hub with recording panes in the real window, the new
// instrument's selection, the pane base's activation and pop-up command,
// the editor modes on panel.qk (building, generating and merging through
// the real compiler), the merge and replacement of blocks, and the move of
// an application's redirection file into its source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "ide_host.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/textbuffer.h"
#include "qk_main/run_window.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/editor_pane.h"
#include "qke_com/text_views.h"
#include "qke_main/main_ide.h"
#include "views/vdata.h"
#include "views/vtest.h"

using namespace qke_com;

namespace modes_tests {

namespace fs = std::filesystem;

// A pane that writes every call of the hub into a shared journal; one may
// answer the OR-combined codes TRUE or call the hub from inside code 4.
class CRecordingPane : public CEditorPane {
 public:
  CRecordingPane(std::string name, std::vector<std::string>& journal) : Name(std::move(name)), Journal(journal) {}
  void Note(qk::DWORD code, std::uintptr_t a = 0, std::uintptr_t b = 0) {
    Journal.push_back(Name + ":" + std::to_string(code) + ":" + std::to_string(a) + ":" + std::to_string(b));
  }
  void OnNotify1(std::uintptr_t d) override { Note(1, d); }
  void OnNotify2(std::uintptr_t d) override { Note(2, d); }
  void OnNotify3(std::uintptr_t a, std::uintptr_t b) override { Note(3, a, b); }
  bool OnNotify4(std::uintptr_t a, std::uintptr_t b, qk::DWORD high, char* text) override {
    Note(4, a, b);
    if (high != kNotifyTextHigh || text == nullptr) Note(9999);
    if (ReenterOn4) {
      TNotifyPair select{a, 7};
      Environment->Notify(ncSelect, reinterpret_cast<std::uintptr_t>(&select));
    }
    return true;
  }
  bool OnNotify5(std::uintptr_t a, std::uintptr_t b, qk::DWORD, char*) override { return Note(5, a, b), true; }
  void OnNotify6() override { Note(6); }
  void OnNotify7() override { Note(7); }
  void OnNotify8() override { Note(8); }
  void OnNotify9() override { Note(9); }
  void OnNotify10(std::uintptr_t d) override { Note(10, d); }
  void OnNotify11(std::uintptr_t d) override { Note(11, d); }
  void OnNotify12() override { Note(12); }
  void OnNotify100(bool shown, std::uintptr_t d) override { Note(shown ? 101 : 100, d); }
  bool OnNotify102(std::uintptr_t d) override { return Note(102, d), Answer; }
  void OnNotify103(std::uintptr_t a, std::uintptr_t b) override { Note(103, a, b); }
  void OnNotify104(std::uintptr_t d) override { Note(104, d); }
  bool OnNotify105(std::uintptr_t a, std::uintptr_t b) override { return Note(105, a, b), Answer; }
  bool OnNotify106(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) override {
    return Note(106, a, b + c), Answer;
  }
  void OnNotify107(std::uintptr_t a, std::uintptr_t b) override { Note(107, a, b); }
  void OnNotify108(bool second, std::uintptr_t a, std::uintptr_t b) override { Note(second ? 109 : 108, a, b); }
  void OnNotify110(qk_vinst::CInstrument* i, qk::BYTE f, qk::BYTE s) override {
    Note(110, reinterpret_cast<std::uintptr_t>(i), f * 256 + s);
  }
  std::string Name;
  std::vector<std::string>& Journal;
  bool Answer = false;
  bool ReenterOn4 = false;
};

// A progress bar manager that writes what it is asked.
class CRecordingBar : public qk_main::CAbstractBarGraphManager {
 public:
  void SetBarMode(qk::DWORD) override {}
  void BarInit(qk::DWORD, const char* title, qk::DWORD, const char* text, qk::DWORD, const char*,
               qk::DWORD total) override {
    Calls.push_back("init " + w32::Cp1250ToUtf8(title) + " | " + w32::Cp1250ToUtf8(text) + " | " +
                    std::to_string(total));
  }
  void BarUpdate(qk::DWORD) override {}
  void BarDone() override { Calls.push_back("done"); }
  std::vector<std::string> Calls;
};

using ide_test::Logged;
std::size_t Count(const std::vector<std::string>& lines, const std::string& text) {
  std::size_t n = 0;
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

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

class Modes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    ide->Options |= opDebugMessages;
    host.ScriptMessageBoxes({"ok", "ok", "ok", "ok"});
    for (const char* name : {"A", "B", "C"}) {
      panes.push_back(std::make_unique<CRecordingPane>(name, journal));
      panes.back()->Init(vcore::TRect{0, 0, 10, 10}, ide);
    }
  }
  void TearDown() override {
    host.Stop();
    for (auto& p : panes) p->Done();
  }
  fs::path Open(const fs::path& file) { return host.OpenThroughDialog(file); }
  // The tab of the page chosen as a user chooses it (the tabs ask the
  // window first).
  void ClickTab(qk::DWORD page) {
    ide->Tabs.ActivateTab(std::int32_t(page - 1), false);
    host.Settle();
  }
  std::vector<std::string> CodesSeen() {
    std::vector<std::string> out;
    for (const std::string& j : journal) out.push_back(j.substr(0, j.find(':', 2)));
    return out;
  }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  std::vector<std::string> journal;
  std::vector<std::unique_ptr<CRecordingPane>> panes;
};

TEST_F(Modes, EachCodeReachesEveryPaneOnceInRegistrationOrder) {
  const TNotifyPair pair{11, 22};
  const TNotifyTriple triple{1, 2, 3};
  const TNotifyInspectorRecord record{nullptr, nullptr, 1, 2};
  struct Case {
    qk::DWORD code;
    std::uintptr_t data;
    std::string seen;  // what pane A records
  };
  // The window's own panes read the data of codes 1, 2, 10 and 11 (an
  // application path, a settings scanner): an empty path and no scanner
  // are what they pass over.
  static const char kNoPath[] = "";
  const std::uintptr_t path = reinterpret_cast<std::uintptr_t>(kNoPath);
  const std::vector<Case> cases = {
      {1, path, "A:1:" + std::to_string(path) + ":0"},
      {2, path, "A:2:" + std::to_string(path) + ":0"},
      {4, reinterpret_cast<std::uintptr_t>(&pair), "A:4:11:22"},
      {5, reinterpret_cast<std::uintptr_t>(&pair), "A:5:11:22"},
      {6, 0, "A:6:0:0"},
      {7, 0, "A:7:0:0"},
      {8, 0, "A:8:0:0"},
      {9, 0, "A:9:0:0"},
      {10, 0, "A:10:0:0"},
      {11, 0, "A:11:0:0"},
      {12, 0, "A:12:0:0"},
      {100, 3, "A:100:3:0"},
      {101, 3, "A:101:3:0"},
      {102, 4, "A:102:4:0"},
      {103, reinterpret_cast<std::uintptr_t>(&pair), "A:103:11:22"},
      {104, 0, "A:104:0:0"},
      {105, reinterpret_cast<std::uintptr_t>(&pair), "A:105:11:22"},
      {106, reinterpret_cast<std::uintptr_t>(&triple), "A:106:1:5"},
      {107, reinterpret_cast<std::uintptr_t>(&pair), "A:107:11:22"},
      {108, reinterpret_cast<std::uintptr_t>(&pair), "A:108:11:22"},
      {109, reinterpret_cast<std::uintptr_t>(&pair), "A:109:11:22"},
      {110, reinterpret_cast<std::uintptr_t>(&record), "A:110:0:258"},
      {3, reinterpret_cast<std::uintptr_t>(&pair), "A:3:11:22"},
  };
  for (const Case& c : cases) {
    journal.clear();
    ide->Notify(c.code, c.data);
    ASSERT_EQ(3u, journal.size()) << c.code;
    EXPECT_EQ(c.seen, journal[0]) << c.code;
    EXPECT_EQ("B" + c.seen.substr(1), journal[1]) << c.code;
    EXPECT_EQ("C" + c.seen.substr(1), journal[2]) << c.code;
  }
  // A code no table names calls nobody and changes nothing.
  journal.clear();
  const qk::DWORD state = ide->State, run = ide->RunState;
  ide->Notify(55, 1);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(state, ide->State);
  EXPECT_EQ(run, ide->RunState);
  // Code 12 lets Generate QKX follow "develop WinCE".
  ide->Options |= opDevelopWinCE;
  ide->Notify(ncSettingsChanged, 0);
  ASSERT_NE(nullptr, ide->CommandState(cmGenerateQKX));
  EXPECT_TRUE(ide->CommandState(cmGenerateQKX)->Disabled);
  ide->Options &= ~opDevelopWinCE;
  ide->Notify(ncSettingsChanged, 0);
  EXPECT_FALSE(ide->CommandState(cmGenerateQKX)->Disabled);
  // A pane registered again is not added twice (the window's own tree
  // editor, in-place edit pane and layout editor are registered first).
  ide->RegisterPane(panes[0].get());
  EXPECT_EQ(3u + 3u, ide->Panes.count);
}

TEST_F(Modes, CombinedAnswersRenamingAndReentry) {
  for (qk::DWORD code : {102u, 105u, 106u}) {
    const TNotifyTriple data{1, 2, 3};
    // No pane takes it: the saved state stays.
    ide->SetSaved(edStructures, true);
    journal.clear();
    ide->Notify(code, reinterpret_cast<std::uintptr_t>(&data));
    EXPECT_EQ(3u, journal.size()) << code;
    EXPECT_TRUE(ide->State & stStructuresSaved) << code;
    // The first pane takes it: the others are still called.
    panes[0]->Answer = true;
    journal.clear();
    ide->Notify(code, reinterpret_cast<std::uintptr_t>(&data));
    EXPECT_EQ(3u, journal.size()) << code;
    EXPECT_FALSE(ide->State & stStructuresSaved) << code;
    panes[0]->Answer = false;
  }
  // A rename while the structures change calls no pane, but marks them.
  ide->SetSaved(edStructures, true);
  ide->RunState |= rsStructuresChanged;
  journal.clear();
  const TNotifyPair pair{1, 0};
  ide->Notify(ncRenamed, reinterpret_cast<std::uintptr_t>(&pair));
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(ide->State & stStructuresSaved);
  ide->Notify(ncBuildStarts, 0);
  EXPECT_FALSE(ide->RunState & rsStructuresChanged);
  // The build ends before the next insertion, which stands for the user's
  // (the window's own trees place the instruments a build reports).
  ide->Notify(ncBuildEnds, 0);
  // A pane calling the hub from inside code 4 is served in the middle.
  panes[0]->ReenterOn4 = true;
  journal.clear();
  const TNotifyPair added{5, 0};
  ide->Notify(ncInstrumentAdded, reinterpret_cast<std::uintptr_t>(&added));
  EXPECT_EQ((std::vector<std::string>{"A:4", "A:103", "B:103", "C:103", "B:4", "C:4"}), CodesSeen());
  panes[0]->ReenterOn4 = false;
  // Code 6 with nothing that refuses keeps the caller's byte.
  qk::BYTE goOn = 1;
  ide->Notify(ncInvalidate, reinterpret_cast<std::uintptr_t>(&goOn));
  EXPECT_EQ(1, goOn);
  EXPECT_TRUE(ide->RunState & rsStructuresChanged);
}

TEST_F(Modes, ANewInstrumentIsSelectedByItsFlags) {
  struct Case {
    qk::DWORD flags;
    qk::DWORD options;
    std::string selected;  // pane A's code 103, empty: none
    bool unsaved;
  };
  // A real instrument: the window's own trees place a new one and its
  // in-place edit pane asks it whether it offers a helper.
  qk_vinst::CInstrument added;
  const std::string at = "A:103:" + std::to_string(reinterpret_cast<std::uintptr_t>(&added)) + ":";
  const std::vector<Case> cases = {
      {0x81 | (1u << 12), eoSelectNew, at + std::to_string(kSelectNewC), true},
      {0x81 | (1u << 11), eoSelectNew, at + std::to_string(kSelectNewAB), true},
      {0x81 | (1u << 10), eoSelectNew, at + std::to_string(kSelectNewAB), true},
      {0x81, eoSelectNew, at + "0", true},
      {0x81, eoSelectNew | eoOpenWithNew, "", true},
      {0x81, 0, "", true},
      {0x83, eoSelectNew, "", true},                  // not the new-instrument pattern
      {0x81 | kAddedKeepSaved, 0, "", false},
  };
  for (const Case& c : cases) {
    ide->EditorOptions = (ide->EditorOptions & ~(eoSelectNew | eoOpenWithNew)) | c.options;
    ide->SetSaved(edStructures, true);
    journal.clear();
    const TNotifyPair pair{reinterpret_cast<std::uintptr_t>(&added), c.flags};
    ide->Notify(ncInstrumentAdded, reinterpret_cast<std::uintptr_t>(&pair));
    std::string selected;
    for (const std::string& j : journal)
      if (j.rfind("A:103", 0) == 0) selected = j;
    EXPECT_EQ(c.selected, selected) << c.flags << " " << c.options;
    EXPECT_EQ(c.unsaved, !(ide->State & stStructuresSaved)) << c.flags;
  }
}

TEST_F(Modes, ThePaneBaseActivatesAndPostsAndTheWindowAnswers1292) {
  CRecordingPane& pane = *panes[0];
  vcore::TEvent ev;
  ev.Code = 10;
  ev.Y = 10;
  // No instrument and the second flag: 227, which posts 3111 with the
  // subject kind.
  pane.ObjectCommand(false, true, false, nullptr, 11, 0, 42, nullptr, &ev);
  ASSERT_EQ(1u, ide->QueuedCommands.size());
  EXPECT_EQ(kCmSubjectPage, ide->QueuedCommands[0].first);
  EXPECT_EQ(42u, ide->QueuedCommands[0].second);
  ide->QueuedCommands.clear();
  // Forced activation of an instrument without in-place editing: nothing.
  qk_vinst::CInstrument label;
  EXPECT_FALSE(label.GetInPlaceEditInfo(nullptr));
  pane.ActivateInstrument(kCmActivate, &label, 11, 6, nullptr, true, nullptr);
  EXPECT_TRUE(ide->QueuedCommands.empty());
  // The default of the combined codes is no.
  CEditorPane plain;
  EXPECT_FALSE(plain.OnNotify102(0));
  EXPECT_FALSE(plain.OnNotify105(0, 0));
  EXPECT_FALSE(plain.OnNotify106(0, 0, 0));
  EXPECT_TRUE(plain.OnNotify4(0, 0, 0, nullptr));
  vlist::CList* list = nullptr;
  EXPECT_FALSE(plain.GetSelection(list));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(0u, list->count);
  delete list;
  CGraphicsPane graphics;
  graphics.Init(vcore::TRect{}, ide);
  EXPECT_TRUE(graphics.GraphicsFirst);
  EXPECT_FALSE(graphics.GraphicsSecond);
  EXPECT_EQ(3u + 4u, ide->Panes.count);  // with the window's tree editor, in-place edit pane and layout editor
  // Message 1292: 0, taken by the window.
  qk::LRESULT result = 77;
  EXPECT_TRUE(ide->ReceiveMsg(qke_main::kMsgNoFrameworkAnswer, 1, 2, result));
  EXPECT_EQ(0, result);
  // Registered panes stay for the window's life.
  host.Stop();
  graphics.Done();
}

TEST_F(Modes, PagesBuildGenerateAndMergeThroughTheCompiler) {
  const fs::path panel = Open(host.CopyFixture("panel.qk"));
  const std::string original = TextOf(ide->SourceView);
  auto* bar = new CRecordingBar;
  delete ide->BarGraphManager;
  ide->BarGraphManager = bar;
  // Page 3 builds the visual structures.
  journal.clear();
  ClickTab(pgVisual);
  EXPECT_EQ(qk::DWORD(pgVisual), ide->ActivePage());
  EXPECT_TRUE(ide->State & stModeGraphical);
  EXPECT_TRUE(ide->State & stModeVisual);
  EXPECT_EQ(1u, Count(host.DebugLines, "IDE (panel) výstavba (překlopení) skončila úspěšně."));
  // The environment's own bar among the compiler's.
  std::size_t own = bar->Calls.size();
  for (std::size_t i = 0; i < bar->Calls.size(); ++i)
    if (bar->Calls[i].find("init Činnost IDE - panel | Vytvářejí se editační struktury") == 0) own = i;
  ASSERT_LT(own + 1, bar->Calls.size()) << ::testing::PrintToString(bar->Calls);
  EXPECT_EQ("done", bar->Calls[own + 1]);
  // Notifications 7, 4 for each instrument read, in reading order, 8 (the
  // edit-state records, 110, that the layout editor's selection sends
  // left out).
  std::vector<std::string> seenByA;
  for (const std::string& j : journal)
    if (j[0] == 'A' && j.rfind("A:110:", 0) != 0) seenByA.push_back(j.substr(0, j.find(':', 2)));
  ASSERT_GE(seenByA.size(), 4u);
  // The compile's code 6 first (the old structures go).
  EXPECT_EQ("A:6", seenByA.front());
  seenByA.erase(seenByA.begin());
  EXPECT_EQ("A:7", seenByA.front());
  EXPECT_EQ("A:8", seenByA.back());
  EXPECT_EQ(seenByA.size() - 2, std::size_t(std::count(seenByA.begin(), seenByA.end(), "A:4")));
  EXPECT_GE(seenByA.size() - 2, 5u);  // two panels, a meter, a switch and a label at least

  // The landed generator's text of these structures.
  auto* expected = static_cast<dv_note::CTextView*>(dv_note::InitDataView());
  {
    qk_comp::CTextBuffer out;
    out.Init(expected);
    char message[256] = {};
    ASSERT_TRUE(ide->Compiler->Generate(255, message, qke_main::kGenerationAll, &out)) << message;
    out.Done();
  }
  const std::string generated = TextOf(expected);
  auto* data = static_cast<vdata::CDataView*>(expected);
  vdata::DoneDataView(data);

  // Back to page 1 with the structures marked changed: generated, and
  // every section whose generated text is what the source stood for
  // keeps the source's own text, here all of them.
  ide->SetSaved(edStructures, false);
  ClickTab(pgText);
  EXPECT_EQ(qk::DWORD(pgText), ide->ActivePage());
  EXPECT_TRUE(ide->TextMode());
  EXPECT_TRUE(Logged(host.DebugLines, "IDE (panel) generování (překlopení) skončilo úspěšně."));
  EXPECT_EQ(generated, ide->GeneratedBaseline);
  EXPECT_EQ(original, TextOf(ide->SourceView));

  // The rest starts from the fixture again (TheGeneratedTextBuildsAgain
  // builds the generated text).
  ide->SourceView->SetSaved(true);
  Open(host.CopyFixture("panel.qk"));
  ASSERT_EQ(original, TextOf(ide->SourceView));
  // Page 2 builds the data structures; leaving it with saved structures
  // writes nothing.
  const std::string text = TextOf(ide->SourceView);
  ide->SetSaved(edSource, true);
  ClickTab(pgData);
  EXPECT_EQ(qk::DWORD(pgData), ide->ActivePage());
  EXPECT_TRUE(ide->State & stModeGraphical);
  EXPECT_FALSE(ide->State & stModeVisual);
  EXPECT_EQ(2u, Count(host.DebugLines, "IDE (panel) výstavba (překlopení) skončila úspěšně."));
  ClickTab(pgText);
  EXPECT_EQ(text, TextOf(ide->SourceView));
  EXPECT_TRUE(ide->TextMode());

  // Page 3 again, then page 2 over the visual structures: nothing more is
  // built.
  ClickTab(pgVisual);
  EXPECT_EQ(qk::DWORD(pgVisual), ide->ActivePage());
  EXPECT_EQ(3u, Count(host.DebugLines, "IDE (panel) výstavba (překlopení) skončila úspěšně."));
  ClickTab(pgData);
  EXPECT_EQ(qk::DWORD(pgData), ide->ActivePage());
  EXPECT_EQ(3u, Count(host.DebugLines, "výstavba (překlopení) skončila úspěšně."));
  // A plain switch never converts.
  ide->SwitchEditor(pgText, true);
  EXPECT_TRUE(ide->TextMode());
  ide->SwitchEditor(pgVisual, true);
  EXPECT_EQ(qk::DWORD(pgVisual), ide->ActivePage());
  EXPECT_EQ(3u, Count(host.DebugLines, "výstavba (překlopení) skončila úspěšně."));
  ide->SwitchEditor(pgText, true);
  (void)panel;
}

// Page 3 and back without a change: the source stays as it stands, byte
// for byte.
TEST_F(Modes, TheVisualPageLeftWithoutAChangeKeepsTheSource) {
  Open(host.CopyFixture("panel.qk"));
  const std::string original = TextOf(ide->SourceView);
  ClickTab(pgVisual);
  ASSERT_EQ(qk::DWORD(pgVisual), ide->ActivePage());
  ClickTab(pgText);
  EXPECT_EQ(qk::DWORD(pgText), ide->ActivePage());
  EXPECT_EQ(original, TextOf(ide->SourceView));
}

// The generated text of panel.qk builds again, and page 2 to page 3 builds
// a second time (once refused with "Neočekávaný konec zdrojového textu").
TEST_F(Modes, TheGeneratedTextBuildsAgain) {
  Open(host.CopyFixture("panel.qk"));
  ClickTab(pgVisual);
  ClickTab(pgText);
  const std::string generated = TextOf(ide->SourceView);
  for (qk::DWORD page : {pgVisual, pgData, pgVisual}) {
    SCOPED_TRACE(page);
    ClickTab(page);
    EXPECT_EQ(page, ide->ActivePage()) << w32::Cp1250ToUtf8(ide->PendingError.Message);
  }
  // Page 2 over the visual structures builds nothing; 2 to 3 builds.
  EXPECT_EQ(3u, Count(host.DebugLines, "IDE (panel) výstavba (překlopení) skončila úspěšně."));
  EXPECT_EQ(0u, Count(host.DebugLines, "skončila neúspěšně."));
  ClickTab(pgText);
  EXPECT_EQ(generated, TextOf(ide->SourceView));
}

TEST_F(Modes, ASourceWithErrorsStaysOnTheTextPage) {
  Open(host.CopyFixture("errors.qk"));
  const std::string before = TextOf(ide->SourceView);
  host.BeginCapture();
  ClickTab(pgVisual);
  const std::string boxes = host.EndCapture();
  EXPECT_EQ(qk::DWORD(pgText), ide->ActivePage());
  EXPECT_TRUE(ide->TextMode());
  EXPECT_EQ(before, TextOf(ide->SourceView));
  EXPECT_TRUE(Logged(host.DebugLines, "IDE (errors) výstavba (překlopení) skončila neúspěšně."));
  std::string listed;
  char line[512] = {};
  for (qk::DWORD i = 0; i < ide->MessageView->LineCount(); ++i) {
    line[0] = '\0';
    ide->MessageView->GetLine(sizeof line - 1, line, i);
    listed += w32::Cp1250ToUtf8(line) + "\n";
  }
  EXPECT_NE(std::string::npos, listed.find("  errors(13)")) << listed;
  EXPECT_NE(std::string::npos, listed.find("  errors(16)")) << listed;
}

TEST_F(Modes, MergingAndReplacingBlocks) {
  auto* source = static_cast<dv_note::CTextView*>(ide->SourceView);
  auto* scratch = dynamic_cast<dv_note::CTextView*>(ide->ScratchView);
  ASSERT_NE(nullptr, scratch);
  qk_comp::TBlockRecord* blocks = ide->Compiler->Blocks;
  auto reset = [&] {
    for (qk::DWORD i = 0; i < qk_comp::kBlockKinds; ++i) blocks[i] = qk_comp::TBlockRecord{};
  };
  const std::string var = "var\n  a : real;\nend_var;\n";
  const std::string timer = "timer\nend_timer;\n";
  const std::string gen = "var\n  b : real;\nend_var;\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<qk::DWORD, qk::INT>> starts;  // block, start (its end: the next start - 1)
    std::string merged;
    qk::INT timerAfter;  // the timer block's start after the merge (-1: absent)
  };
  const std::vector<Case> cases = {
      {"data before a timer", var + timer, {{qk_comp::bkVar, 0}, {qk_comp::bkTimer, qk::INT(var.size())}}, gen + timer,
       qk::INT(gen.size())},
      {"no timer, no instruments", var, {{qk_comp::bkVar, 0}}, gen, -1},
      {"an application block before the timer", var + "application\nend_application;\n" + timer,
       {{qk_comp::bkVar, 0}, {qk_comp::bkApplication, qk::INT(var.size())}, {qk_comp::bkTimer, qk::INT(var.size() + 29)}},
       gen + timer, qk::INT(gen.size())},
  };
  for (const Case& c : cases) {
    reset();
    SetText(source, c.text);
    for (const auto& [block, start] : c.starts) blocks[block].Start = start;
    SetText(scratch, gen);
    ide->MergeGenerated(source, source);
    EXPECT_EQ(c.merged, TextOf(source)) << c.what;
    EXPECT_EQ(c.timerAfter, blocks[qk_comp::bkTimer].Start) << c.what;
    EXPECT_EQ("", TextOf(scratch)) << c.what;
  }
  // Replacing: the var block goes, the source's text comes first, the
  // timer block moves.
  reset();
  SetText(source, var + timer);
  blocks[qk_comp::bkVar].Start = 0;
  blocks[qk_comp::bkTimer].Start = qk::INT(var.size());
  auto* with = static_cast<dv_note::CTextView*>(dv_note::InitDataView());
  SetText(with, gen);
  EXPECT_TRUE(ide->ReplaceBlocks(1u << qk_comp::bkVar, ide->Compiler, source, with));
  EXPECT_EQ(gen + timer, TextOf(source));
  EXPECT_EQ(qk::INT(gen.size()), blocks[qk_comp::bkTimer].Start);
  auto* data = static_cast<vdata::CDataView*>(with);
  vdata::DoneDataView(data);
  reset();
}

TEST_F(Modes, AGenerationForASiblingSourceMarksItsFormat) {
  auto* scratch = dynamic_cast<dv_note::CTextView*>(ide->ScratchView);
  ASSERT_NE(nullptr, scratch);
  qk_comp::CCompiler compiler;
  for (const char* name : {"/apps/old.qk", "/apps/old.dw", "/apps/OLD.DWX"}) {
    ide->State &= ~stDashwellSource;
    std::strcpy(scratch->FileName, name);
    char message[256] = {};
    ide->Generate(qke_main::kGenerateDataOnlyFlags, &compiler, scratch, 255, message);
    EXPECT_EQ(std::string(name) != "/apps/old.qk", (ide->State & stDashwellSource) != 0) << name;
    EXPECT_STREQ(name, scratch->FileName);
  }
  compiler.Clear();
  scratch->Clear();
}

TEST_F(Modes, TheRedirectionFileMovesIntoTheSourceOnce) {
  struct Case {
    const char* what;
    qk::DWORD answer;
    std::string text;
    bool keptFile;
  };
  const std::string body = ide_test::ReadFile(ide_test::FixturePath("panel.qk"));
  const std::string settings = "settings\nend_settings;\n";
  const std::string oldBlock = "directories\n  'x.dat' = '/old';\nend_directories;\n\n";
  const std::vector<Case> cases = {
      {"copy and delete", qke_main::kRedirectionCopyAndDelete, body, false},
      {"copy and keep", qke_main::kRedirectionCopy, settings + oldBlock + body, true},
      {"leave it", qke_main::kRedirectionNothing, body, true},
  };
  for (const Case& c : cases) {
    // Each case an application of its own: the one before, changed by its
    // move, is saved into its own file when the next is opened.
    const std::string name = "red" + std::to_string(&c - cases.data());
    const fs::path app = host.WorkDir / (name + ".qk");
    ide_test::WriteFile(app, c.text);
    const fs::path red = host.WorkDir / (name + ".RED");
    ide_test::WriteFile(red, "*.dat = " + (host.WorkDir / "data").string() + "\n");
    Open(app);
    int asked = 0;
    ide->RedirectionQuestion = [&](const char*, bool) {
      ++asked;
      return c.answer;
    };
    ClickTab(pgVisual);
    EXPECT_EQ(1, asked) << c.what;
    ClickTab(pgText);
    // Asked once per opened application.
    ClickTab(pgVisual);
    ClickTab(pgText);
    EXPECT_EQ(1, asked) << c.what;
    EXPECT_EQ(c.keptFile, fs::exists(red)) << c.what;
    const std::string now = TextOf(ide->SourceView);
    if (c.answer != qke_main::kRedirectionNothing) {
      // The moved block stands first behind the application's comment,
      // which is kept as it was (its text the source's own).
      EXPECT_EQ(0u, now.find("comment")) << c.what << "\n" << now;
      EXPECT_NE(std::string::npos, now.find("edit, copy, paste and inspect.\nend_comment;")) << c.what;
      const std::size_t directories = now.find("directories");
      EXPECT_EQ(now.find_first_not_of("\r\n", now.find("end_comment;") + 12), directories) << c.what << "\n" << now;
      EXPECT_EQ(std::string::npos, now.find("'/old'")) << c.what << "\n" << now;
      if (c.text.find("settings") != std::string::npos) {
        EXPECT_NE(std::string::npos, now.find("settings")) << c.what << "\n" << now;
      }
    }
    ide->RedirectionQuestion = nullptr;
    fs::remove(red);
  }
}

}  // namespace modes_tests
