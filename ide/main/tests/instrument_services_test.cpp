// The environment's instrument services on the real instrument manager
// (with vi_basic) and the real compiler: the class table, naming, the
// placement rules, the defaults of "def_inst.ini", copying and pasting
// instruments of panel.qk as source text through the clipboard, deleting
// with the questions, and the editors' tool-box query.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "golden_text.h"
#include "ide_host.h"
#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/textbuffer.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/icons.h"
#include "qke_com/instrument_services.h"
#include "qke_com/texts.h"
#include "qke_com/toolbox_query.h"
#include "utilkit/clipboard.h"
#include "views/vdata.h"
#include "views/vtool.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using qk_vinst::CInstrument;

std::string Utf8(const char* cp1250) { return w32::Cp1250ToUtf8(cp1250 != nullptr ? cp1250 : ""); }

dv_note::CTextView* NewView() { return dynamic_cast<dv_note::CTextView*>(dv_note::InitDataView()); }
void EndView(dv_note::CTextView* v) {
  vdata::CDataView* d = v;
  vdata::DoneDataView(d);
}
std::string TextOf(dv_note::CTextView* v) {
  const char* t = nullptr;
  DWORD n = 0;
  v->GetTextBlock(t, n);
  return t != nullptr ? std::string(t, n) : std::string();
}
std::string Clipboard() { return ide_test::ClipboardText(); }

class InstrumentServices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    services = host.IDE->InstrumentServices;
    ASSERT_NE(nullptr, services);
    compiler = host.IDE->Compiler;
    utilkit::SetClipboardText("", 0);
  }
  // The compiler ends the background with its compiled data.
  void TearDown() override {
    if (root != nullptr && compiler != nullptr) compiler->Clear();
    root = nullptr;
  }
  // A compile outside the project manager's run goes on while its
  // continue event is set (as during the manager's own compiles).
  bool CompileText(qk_comp::CLinkBuffer& buffer, qk_vinst::TErrorRecord& error) {
    w32::HANDLE go = qk_main::PProjectManager->ContinueEvent;
    if (go != nullptr) w32::SetEvent(go);
    const bool ok = compiler->CompileData(error, qk_comp::kModeFullEdit, &buffer, root) && compiler->CompileCode(error);
    if (go != nullptr) w32::ResetEvent(go);
    return ok;
  }

  DWORD ClassOf(const char* name) { return qk_main::PInstrumentManager->GetClassHandle(DWORD(std::strlen(name)), name); }

  // The application compiled for editing into the window's compiler under
  // a background panel of its own.
  void Compile(const std::string& text) {
    source_ = text;
    DWORD flags = 0;
    root = qk_main::PInstrumentManager->MakeInstrument(ClassOf("panel"), compiler, flags);
    ASSERT_NE(nullptr, root);
    qk_comp::CLinkBuffer buffer;
    buffer.Init(source_.data(), DWORD(source_.size()));
    qk_vinst::TErrorRecord error;
    ASSERT_TRUE(CompileText(buffer, error)) << Utf8(error.Message);
    ASSERT_EQ(0u, compiler->GetErrorCount());
  }
  void CompilePanel() { Compile(ide_test::ReadFile(ide_test::FixturePath("panel.qk"))); }

  CInstrument* Find(const char* name) {
    CInstrument* i = nullptr;
    for (qk_comp::CInstrumentsIdTree* t : {&compiler->TimerTree, &compiler->PanelTree, &compiler->GroupTree})
      if (t->SearchIdInstrument(63, name, i) && i != nullptr) return i;
    return FindIn(root, name);
  }
  static CInstrument* FindIn(CInstrument* panel, const char* name) {
    if (panel == nullptr) return nullptr;
    DWORD cursor = 0;
    CInstrument* sub = nullptr;
    while (panel->IEnumerate(cursor, sub)) {
      if (sub == nullptr) continue;
      if (std::string_view(sub->Name.Text) == name) return sub;
      if (CInstrument* inner = FindIn(sub, name)) return inner;
    }
    return nullptr;
  }
  // The application's source as the compiler generates it now.
  std::string Generated() {
    dv_note::CTextView* v = NewView();
    qk_expr::CSourceTextBuffer* b = nullptr;
    EXPECT_TRUE(compiler->GetSourceBuffer(qk_expr::kTextBufferId, b));
    static_cast<qk_comp::CTextBuffer*>(b)->Init(v);
    char err[qk_vinst::kErrorTextHigh + 1] = {};
    constexpr DWORD kDataAndVisual = 448;
    EXPECT_TRUE(compiler->Generate(sizeof err - 1, err, kDataAndVisual, b)) << Utf8(err);
    std::string text = TextOf(v);
    static_cast<qk_comp::CTextBuffer*>(b)->Init(nullptr);
    EndView(v);
    return text;
  }
  // Compiles a text in a fresh compile; the number of its errors.
  DWORD ErrorsOf(const std::string& text) {
    if (root != nullptr) {
      compiler->Clear();
      root = nullptr;
    }
    source_ = text;
    DWORD flags = 0;
    root = qk_main::PInstrumentManager->MakeInstrument(ClassOf("panel"), compiler, flags);
    qk_comp::CLinkBuffer buffer;
    buffer.Init(source_.data(), DWORD(source_.size()));
    qk_vinst::TErrorRecord error;
    if (!CompileText(buffer, error)) {
      ADD_FAILURE() << Utf8(error.Message) << " at " << error.SourcePosition << " " << Utf8(error.Name);
      for (const std::string& l : host.MessageLines) ADD_FAILURE() << l;
      return 1000;
    }
    return compiler->GetErrorCount();
  }

  ide_test::CIDEHost host;
  qke_com::CInstrumentServices* services = nullptr;
  qk_comp::CCompiler* compiler = nullptr;
  CInstrument* root = nullptr;

 private:
  std::string source_;
};

// --- The class table ------------------------------------------------------------------------

TEST_F(InstrumentServices, TheClassTableHoldsTheBuiltInAndLibraryClassesWithZeroEntriesBetween) {
  ASSERT_GT(services->ClassCount, 12u);
  std::string dump;
  const auto groupName = [](vgr::TIcon icon) -> std::string {
    const std::pair<vgr::TIcon, const char*> names[] = {
        {qke_bmp::piPC, "PC"}, {qke_bmp::piMM, "MM"}, {qke_bmp::piD, "D"}, {qke_bmp::piO, "O"},
        {qke_bmp::piW, "W"},   {qke_bmp::piMK, "MK"}, {qke_bmp::piRC, "RC"}};
    for (const auto& [i, n] : names)
      if (icon != nullptr && icon == i) return n;
    return icon == nullptr ? "-" : "?";
  };
  for (DWORD i = 0; i < services->ClassCount; ++i) {
    const qke_com::TInstrumentClassEntry& e = services->ClassTable[i];
    char flags[16];
    std::snprintf(flags, sizeof flags, "%08X", e.ClassFlags);
    dump += std::to_string(i) + " | " + e.Name + " | " + flags + " | " + (e.SmallIcon ? "s" : "-") +
            (e.Icon ? "l" : "-") + " | " + groupName(e.GroupIcon) + " | " + Utf8(e.Description) + " | " +
            (e.Library != nullptr ? e.Library->Name : "core") + "\n";
    if (e.Name[0] == '\0') {
      EXPECT_EQ(nullptr, e.SmallIcon) << i;
      EXPECT_EQ(nullptr, e.Library) << i;
      EXPECT_EQ(0u, e.ClassFlags) << i;
    }
  }
  ide_test::ExpectGoldenText("class_table", dump);
  // Rebuilt when the libraries are ready again, with the same count.
  const DWORD count = services->ClassCount;
  host.IDE->ReleaseComponents();
  EXPECT_EQ(0u, services->ClassCount);
  host.IDE->ComponentsPrepared();
  EXPECT_EQ(count, services->ClassCount);
}

// --- Naming -----------------------------------------------------------------------------------

TEST_F(InstrumentServices, NewInstrumentsTakeTheSharedCounterAndSkipTakenContainerAndTimerNames) {
  Compile("timer\n  sequencer sequencer_4;\n    timer = 1;\n  end_sequencer;\nend_timer;\n"
          "instrument\n  label x;\n    owner = background;\n    text = 'a';\n  end_label;\nend_instrument;\n");
  struct TCase {
    const char* Class;
    bool Template;
    const char* Name;
    DWORD CounterAfter;
  };
  const TCase cases[] = {
      {"meter", false, "meter_1", 2},          // the first instrument is numbered 1
      {"sequencer", false, "sequencer_2", 3},  //
      {"sequencer", false, "sequencer_3", 4},  //
      {"sequencer", false, "sequencer_5", 6},  // sequencer_4 is the application's
      {"panel", false, "panel_6", 7},          // after the sequencers
      {"label", false, "label_7", 8},          // no instrument bears label_7
      {"panel", true, "default_panel_8", 9},   // a template
  };
  for (const TCase& c : cases) {
    CInstrument* i = services->CreateInstrument(ClassOf(c.Class), false, c.Template);
    ASSERT_NE(nullptr, i) << c.Class;
    EXPECT_STREQ(c.Name, i->Name.Text);
    EXPECT_EQ(c.CounterAfter, services->NameCounter) << c.Name;
    EXPECT_NE(0u, i->OptionFlags & qke_com::ofMadeByIDE);
    EXPECT_EQ(c.Template, (i->OptionFlags & qke_com::ofTemplateInstance) != 0);
    qk_vinst::DestroyInstrument(i);
  }
  // An ordinary instrument named like one of the application still takes
  // the counter name; without force and the naming bits it keeps its own.
  DWORD flags = 0;
  CInstrument* label = qk_main::PInstrumentManager->MakeInstrument(ClassOf("label"), compiler, flags);
  std::strcpy(label->Name.Text, "x");
  char name[64] = {};
  services->MakeInstrumentName(label, false, false, 63, name);
  EXPECT_STREQ("x", name);
  services->MakeInstrumentName(label, true, false, 63, name);
  EXPECT_STREQ("label_9", name);
  qk_vinst::DestroyInstrument(label);
}

// --- Placement -----------------------------------------------------------------------------------

TEST_F(InstrumentServices, CheckPlacementGivesTheRulesOfEachClass) {
  CompilePanel();
  char buffer[128];
  const auto check = [&](DWORD cls, const char* timer, const char* owner, bool checkTimer, bool checkOwner) {
    std::strcpy(buffer, "untouched");
    return services->CheckPlacement(sizeof buffer - 1, buffer, nullptr, cls, 63, timer, 63, owner, checkTimer,
                                    checkOwner);
  };
  // A class index without a class cannot be probed.
  DWORD empty = 0;
  while (empty < services->ClassCount && services->ClassTable[empty].Name[0] != '\0') ++empty;
  if (empty < services->ClassCount) {
    EXPECT_FALSE(check(empty, "", "main", true, true));
    EXPECT_STREQ("untouched", buffer);
  }
  EXPECT_FALSE(check(services->ClassCount + 5, "", "main", true, true));
  EXPECT_STREQ("untouched", buffer);
  // A timer needs a timer name.
  EXPECT_FALSE(check(ClassOf("sequencer"), "", "", true, true));
  EXPECT_EQ(Utf8(qke_msg_::sInstrumentMustBeTimed), Utf8(buffer));
  EXPECT_TRUE(check(ClassOf("sequencer"), "clock", "", true, true));
  // A timer may not be placed under a visual owner.
  EXPECT_FALSE(check(ClassOf("sequencer"), "clock", "main", true, true));
  EXPECT_EQ(Utf8(qke_msg_::sInstrumentMustBeInvisible), Utf8(buffer));
  // A container without an owner fails even without owner checking.
  EXPECT_FALSE(check(ClassOf("panel"), "", "", false, false));
  EXPECT_EQ(Utf8(qke_msg_::sInstrumentMustBeVisible), Utf8(buffer));
  EXPECT_TRUE(check(ClassOf("panel"), "", "main", true, true));
  EXPECT_TRUE(check(ClassOf("meter"), "clock", "main", true, true));
  // In a data-driven application a class that may not be timed there
  // gives its message (the probe is made again after a rebuild).
  services->BuildClassTable();
  compiler->Flags |= 1u << 1;
  // (a meter may be timed there, a control may not).
  const bool meterOk = check(ClassOf("meter"), "clock", "main", true, true);
  const bool controlOk = check(ClassOf("control"), "clock", "main", true, true);
  compiler->Flags &= ~(1u << 1);
  EXPECT_TRUE(meterOk);
  EXPECT_FALSE(controlOk);
  EXPECT_EQ(Utf8(qke_msg_::sInstrumentMustNotBeTimed), Utf8(buffer));
  EXPECT_TRUE(check(ClassOf("control"), "", "main", true, true));
  // The probed bits stay until the table is rebuilt.
  EXPECT_FALSE(check(ClassOf("control"), "clock", "main", true, true));
  services->BuildClassTable();
  EXPECT_TRUE(check(ClassOf("control"), "clock", "main", true, true));
}

// --- def_inst.ini --------------------------------------------------------------------------------

TEST_F(InstrumentServices, DefaultTextsAreSavedFirstInTheirFileAndRead) {
  CompilePanel();
  const fs::path file = host.RunDir / "def_inst.ini";
  const DWORD panel = ClassOf("panel");
  // No file: the instance comes from the library.
  CInstrument* i = nullptr;
  EXPECT_FALSE(services->ReadDefaultInstrument(panel, i));
  // Saved twice, with another block behind it: one block, first.
  ide_test::WriteFile(file, "## label\r\n\r\nlabel l;\r\n  text = 'x';\r\nend_label;\r\n## end_label\r\n");
  CInstrument* main = Find("main");
  ASSERT_NE(nullptr, main);
  services->SaveDefaultInstrument(main);
  services->SaveDefaultInstrument(main);
  ide_test::ExpectGoldenText("def_inst_saved", ide_test::ReadFile(file));
  // "## PANEL" matches panel, "## panelx" does not.
  ide_test::WriteFile(file, "## panelx\r\npanel p;\r\nend_panel;\r\n## end_panelx\r\n");
  EXPECT_FALSE(services->ReadDefaultInstrument(panel, i));
  ide_test::WriteFile(file, "## PANEL\r\n\r\npanel p;\r\n  position = 1, 2, 33, 44;\r\nend_panel;\r\n## END_PANEL\r\n");
  ASSERT_TRUE(services->ReadDefaultInstrument(panel, i));
  ASSERT_NE(nullptr, i);
  EXPECT_EQ(33, qk_tool::GetViewFromInstr(i)->Rect.w);
  qk_vinst::DestroyInstrument(i);
  // An end marker before its start counts as missing, for reading and
  // for saving (nothing is deleted).
  const std::string reversed = "## end_panel\r\npanel p;\r\nend_panel;\r\n## panel\r\n";
  ide_test::WriteFile(file, reversed);
  EXPECT_FALSE(services->ReadDefaultInstrument(panel, i));
  CInstrument* made = services->CreateInstrument(panel, true, false);
  ASSERT_NE(nullptr, made);
  qk_vinst::DestroyInstrument(made);
  services->SaveDefaultInstrument(main);
  const std::string after = ide_test::ReadFile(file);
  EXPECT_EQ(0u, after.find("## panel\r\n\r\n  panel main;")) << after;
  EXPECT_NE(std::string::npos, after.find(reversed));
}

TEST_F(InstrumentServices, AMeterCreatedWithDefaultsHasTheSavedColour) {
  Compile("instrument\n  panel p;\n    owner = background;\n  end_panel;\n  meter m;\n    owner = p;\n"
          "    position = 1, 1, 50, 100;\n    colors; value = red; end_colors;\n  end_meter;\nend_instrument;\n");
  CInstrument* m = Find("m");
  ASSERT_NE(nullptr, m);
  services->SaveDefaultInstrument(m);
  const std::string file = ide_test::ReadFile(host.RunDir / "def_inst.ini");
  EXPECT_NE(std::string::npos, file.find("red")) << file;
  CInstrument* made = services->CreateInstrument(ClassOf("meter"), true, false);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(50, qk_tool::GetViewFromInstr(made)->Rect.w);
  // Written back, the new meter has the colour of the default.
  dv_note::CTextView* v = NewView();
  char err[512] = {};
  ASSERT_TRUE(compiler->WriteInstrumentToText(sizeof err - 1, err, v, true, made, 1)) << err;
  EXPECT_NE(std::string::npos, TextOf(v).find("red")) << TextOf(v);
  EndView(v);
  qk_vinst::DestroyInstrument(made);
  CInstrument* plain = services->CreateInstrument(ClassOf("meter"), false, false);
  ASSERT_NE(nullptr, plain);
  EXPECT_NE(50, qk_tool::GetViewFromInstr(plain)->Rect.w);
  qk_vinst::DestroyInstrument(plain);
}

// --- Cut list ---------------------------------------------------------------------------------

TEST_F(InstrumentServices, CollectingAContainerTakesItsSubtreeWithOnlyItMarkedTop) {
  CompilePanel();
  services->CollectForCut(Find("main"), true);
  std::vector<std::string> names;
  std::string tops;
  for (vlist::CListElem* l = services->CutList.first; l != nullptr; l = l->next) {
    auto* e = static_cast<qke_com::CCutListElem*>(l);
    names.push_back(e->Instrument->Name.Text);
    tops += e->Top ? "T" : "-";
  }
  EXPECT_EQ((std::vector<std::string>{"main", "detail", "pump_switch", "level_meter", "title"}), names);
  EXPECT_EQ("T----", tops);
  // A timer by its timing ring.
  services->CollectForCut(Find("clock"), true);
  names.clear();
  for (vlist::CListElem* l = services->CutList.first; l != nullptr; l = l->next)
    names.push_back(static_cast<qke_com::CCutListElem*>(l)->Instrument->Name.Text);
  EXPECT_EQ((std::vector<std::string>{"clock", "rate", "level_meter"}), names);
  EXPECT_TRUE(services->OwnCutInstrument(Find("rate")));
  EXPECT_FALSE(services->OwnCutInstrument(Find("title")));
  // rate stays the compiler's.
  for (vlist::CListElem* l = services->CutList.first; l != nullptr; l = l->next)
    static_cast<qke_com::CCutListElem*>(l)->Owning = 0;
}

TEST_F(InstrumentServices, SelectLinesTakesWholeLinesAndDeletesThemWithoutKeep) {
  dv_note::CTextView* v = NewView();
  const std::string text = "l0\r\nl1\r\nl2\r\nl3\r\nl4\r\n";
  v->InsertText(text.data(), DWORD(text.size()));
  const char* block = nullptr;
  DWORD n = 0;
  services->SelectLines(v, 3, 3, true, block, n);
  EXPECT_EQ("l3\r\n", std::string(block, n));
  EXPECT_EQ(text, TextOf(v));
  services->SelectLines(v, 1, 2, false, block, n);
  EXPECT_EQ(nullptr, block);
  EXPECT_EQ("l0\r\nl3\r\nl4\r\n", TextOf(v));
  EndView(v);
}

// --- Copy and paste -------------------------------------------------------------------------------

TEST_F(InstrumentServices, ACopiedPanelWithItsTimerIsWrittenUnderFreshNames) {
  CompilePanel();
  // Copy the timer clock (with rate and the meter it times) and main
  // (with its children): timers first, as they are read before what they
  // time.
  services->CollectForCut(Find("clock"), true);
  services->CollectForCut(Find("main"), false);
  services->CopyToClipboard(false, true);
  const std::string copied = Clipboard();
  ide_test::ExpectGoldenText("copied_panel", w32::Cp1250ToUtf8(copied.c_str()));
  // The copied instruments keep their names.
  EXPECT_NE(nullptr, Find("main"));
  EXPECT_NE(nullptr, Find("clock"));
  EXPECT_STREQ("rate.fast", [&] {
    static char t[64];
    Find("level_meter")->TimerInfo.GetTimerName(63, t);
    return t;
  }());
  // Not pasted in graphical mode without a cut list, pasted with one.
  EXPECT_FALSE(services->IsPasteEmpty(true));
  EXPECT_FALSE(services->IsPasteEmpty(false));
  const std::string before = Generated();
  // Pasted twice into the background: two sets of new names.
  host.IDE->State |= qke_com::stModeGraphical;
  services->PasteFromClipboard(true, true, nullptr, -1, root, false, true);
  const std::string second = Clipboard();
  services->PasteFromClipboard(true, true, nullptr, -1, root, false, true);
  host.IDE->State &= ~qke_com::stModeGraphical;
  EXPECT_NE(copied, second);
  const std::string after = Generated();
  EXPECT_NE(before, after);
  ide_test::ExpectGoldenText("pasted_source", w32::Cp1250ToUtf8(after.c_str()));
  EXPECT_EQ(0u, ErrorsOf(after)) << after;
}

// An ordinary instrument copied and pasted beside its original takes a
// counter name no instrument bears, each paste another; a cut one, whose
// name is free again, keeps it.
TEST_F(InstrumentServices, APastedInstrumentTakesANameOfItsOwnAndACutOneKeepsItsName) {
  CompilePanel();
  const auto count = [&](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  host.IDE->State |= qke_com::stModeGraphical;
  services->CollectForCut(Find("pump_switch"), true);
  services->CopyToClipboard(false, true);
  for (int k = 0; k < 2; ++k) {
    services->PasteFromClipboard(true, true, nullptr, -1, Find("main"), false, true);
    services->CollectForCut(Find("pump_switch"), true);
    services->CopyToClipboard(false, true);
  }
  std::vector<std::string> names;
  DWORD cursor = 0;
  for (CInstrument* sub = nullptr; Find("main")->IEnumerate(cursor, sub);)
    if (sub != nullptr && DWORD(sub->ClassHandle) == ClassOf("switch")) names.push_back(sub->Name.Text);
  ASSERT_EQ(2u, names.size());
  EXPECT_NE(names[0], names[1]);
  for (const std::string& n : names) {
    EXPECT_EQ(0u, n.find("switch_")) << n;
    EXPECT_EQ(1u, compiler->Administrator.GetNumberOfInstrumentsOfName(63, n.c_str())) << n;
  }
  const std::string generated = Generated();
  EXPECT_EQ(1u, count(generated, "switch pump_switch;")) << generated;
  for (const std::string& n : names) EXPECT_EQ(1u, count(generated, "switch " + n + ";")) << generated;

  // Cut and pasted into main: the name is the instrument's again.
  CInstrument* cut = Find("pump_switch");
  services->CollectForCut(cut, true);
  services->CopyToClipboard(false, true);
  EXPECT_EQ(qke_com::riDone, services->RemoveInstrument(cut, true));
  services->PasteFromClipboard(false, true, nullptr, -1, Find("main"), false, true);
  host.IDE->State &= ~qke_com::stModeGraphical;
  CInstrument* back = Find("pump_switch");
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(Find("main"), back->PVOwner);
  EXPECT_EQ(0u, ErrorsOf(Generated()));
}

TEST_F(InstrumentServices, ForeignTextPastesOnlyInTextModeAndBadTextReportsWithThePrefix) {
  CompilePanel();
  const std::string label = "label pasted;\r\n  owner = main;\r\n  text = 'p';\r\nend_label;\r\n";
  utilkit::SetClipboardText(label.data(), DWORD(label.size()));
  EXPECT_TRUE(services->IsPasteEmpty(false));
  EXPECT_FALSE(services->IsPasteEmpty(true));
  host.IDE->State |= qke_com::stModeGraphical;
  EXPECT_EQ(nullptr, services->ReadClipboard());
  host.IDE->State &= ~qke_com::stModeGraphical;
  dv_note::CTextView* v = services->ReadClipboard();
  ASSERT_NE(nullptr, v);
  CInstrument* out = nullptr;
  qk_vinst::TErrorRecord error;
  EXPECT_TRUE(services->PasteInstruments(v, qke_com::kPasteTrees, false, nullptr, -1, nullptr, 0, 0, false, false,
                                         false, true, out, error))
      << Utf8(error.Message);
  ASSERT_NE(nullptr, out);
  EXPECT_EQ(out, Find("pasted"));
  EndView(v);
  // An incomplete definition: the compiler's message with the prefix.
  const std::string broken = "label cut;\r\n  owner = main;\r\n  text = 'p';\r\n";
  v = NewView();
  v->InsertText(broken.data(), DWORD(broken.size()));
  host.BeginCapture();
  EXPECT_FALSE(services->PasteInstruments(v, qke_com::kPasteTrees, false, nullptr, -1, nullptr, 0, 0, false, false,
                                          false, false, out, error));
  const std::string shown = host.EndCapture();
  EXPECT_EQ(0u, Utf8(error.Message).find("Schránka: ")) << Utf8(error.Message);
  EXPECT_NE(std::string::npos, shown.find("Schránka: ")) << shown;
  EndView(v);

  // A copy of pump_switch placed under the selector rate (cases fast and
  // slow): the second case takes it; a third case the selector does not
  // have is refused with the compiler's message and leaves no instrument.
  const auto pasteUnderRate = [&](INT caseIndex, CInstrument*& made, qk_vinst::TErrorRecord& e) {
    services->CollectForCut(Find("pump_switch"), true);
    dv_note::CTextView* t = NewView();
    EXPECT_TRUE(services->WriteCutListText(t, false, false));
    const bool pasted = services->PasteInstruments(t, qke_com::kPasteTrees, false, Find("rate"), caseIndex, nullptr,
                                                   0, 0, true, false, false, false, made, e);
    EndView(t);
    return pasted;
  };
  CInstrument* made = nullptr;
  qk_vinst::TErrorRecord e;
  ASSERT_TRUE(pasteUnderRate(1, made, e)) << Utf8(e.Message);
  ASSERT_NE(nullptr, made);
  char timed[64] = {};
  made->TimerInfo.GetTimerName(63, timed);
  EXPECT_STREQ("rate.slow", timed);
  const auto registered = compiler->Administrator.Items();
  host.BeginCapture();
  EXPECT_FALSE(pasteUnderRate(2, made, e));
  const std::string refused = host.EndCapture();
  EXPECT_EQ(0u, Utf8(e.Message).find("Schránka: ")) << Utf8(e.Message);
  EXPECT_NE(std::string::npos, refused.find(Utf8(e.Message))) << refused;
  EXPECT_EQ(nullptr, made);
  EXPECT_EQ(registered, compiler->Administrator.Items());
}

TEST_F(InstrumentServices, DuplicateAndCutKeepTheCutListRules) {
  CompilePanel();
  CInstrument* detail = Find("detail");
  ASSERT_NE(nullptr, detail);
  services->DuplicateInstruments(&detail, 1);
  EXPECT_EQ(nullptr, services->CutList.first);
  const std::string generated = Generated();
  EXPECT_NE(std::string::npos, generated.find("panel panel_")) << generated;
  // Cut: the instrument leaves the application and lives on in the cut
  // list until the list is cleared.
  CInstrument* title = Find("title");
  services->CollectForCut(title, true);
  EXPECT_EQ(qke_com::riDone, services->RemoveInstrument(title, true));
  EXPECT_EQ(nullptr, FindIn(root, "title"));
  EXPECT_STREQ("title", static_cast<qke_com::CCutListElem*>(services->CutList.first)->Instrument->Name.Text);
  EXPECT_EQ(1, static_cast<qke_com::CCutListElem*>(services->CutList.first)->Owning);
  services->ClearCutList();
  EXPECT_EQ(nullptr, services->CutList.first);
}

// --- Delete -----------------------------------------------------------------------------------

TEST_F(InstrumentServices, DeletingTimersAndPanelsTakesTheirSubtreesAfterOneQuestion) {
  Compile("timer\n  sequencer t;\n    timer = 1;\n  end_sequencer;\nend_timer;\n"
          "instrument\n  panel a;\n    owner = background;\n  end_panel;\n"
          "  panel b;\n    owner = background;\n  end_panel;\n"
          "  panel inner;\n    owner = a;\n  end_panel;\n"
          "  label la;\n    owner = inner;\n    text = 'x';\n  end_label;\n"
          "  label lb;\n    owner = b;\n    text = 'y';\n  end_label;\n"
          "  meter m1;\n    owner = b;\n    timer = t;\n  end_meter;\n"
          "  meter m2;\n    owner = b;\n    timer = t;\n  end_meter;\n"
          "  meter m3;\n    owner = a;\n    timer = t;\n  end_meter;\nend_instrument;\n");
  // Cancel keeps everything.
  host.ScriptMessageBoxes({"cancel"});
  EXPECT_EQ(qke_com::riCancelled, services->RemoveInstrument(Find("t"), false));
  EXPECT_NE(nullptr, Find("t"));
  // The timer with its three timed instruments.
  host.ScriptMessageBoxes({"yes"});
  EXPECT_EQ(qke_com::riDone, services->RemoveInstrument(Find("t"), false));
  std::string text = Generated();
  for (const char* gone : {"sequencer t;", "meter m1;", "meter m2;", "meter m3;"})
    EXPECT_EQ(std::string::npos, text.find(gone)) << gone;
  // "no" for b keeps it; a goes with its nested panel without a second
  // question.
  host.ScriptMessageBoxes({"no", "yes"});
  EXPECT_EQ(qke_com::riSkipped, services->RemoveInstrument(Find("b"), false));
  EXPECT_EQ(qke_com::riDone, services->RemoveInstrument(Find("a"), false));
  text = Generated();
  EXPECT_NE(std::string::npos, text.find("panel b;"));
  EXPECT_NE(std::string::npos, text.find("label lb;"));
  for (const char* gone : {"panel a;", "panel inner;", "label la;"})
    EXPECT_EQ(std::string::npos, text.find(gone)) << gone;
}

// --- Procedure lists ----------------------------------------------------------------------------

// The procedure list of a class, as the procedure browser shows it.
std::vector<std::string> ClassProcedureTexts(qke_com::CInstrumentServices* services, DWORD classIndex) {
  services->DescribeClassProcedures(classIndex);
  std::vector<std::string> texts;
  qke_com::TInstrumentClassEntry* e = services->Entry(classIndex);
  if (e == nullptr || e->Procedures == nullptr) return texts;
  vlist::CListElem* elem = nullptr;
  for (bool more = e->Procedures->GetFirst(elem); more; more = e->Procedures->GetNext(elem))
    if (auto* p = dynamic_cast<qke_com::CProcedureListElem*>(elem); p != nullptr && p->Text != nullptr)
      texts.emplace_back(p->Text->Chars(), p->Text->length);
  return texts;
}

TEST_F(InstrumentServices, EveryPartOfTheSystemInstrumentListsItsOwnProcedures) {
  // Each part is described by an instance of `system` told which part it
  // stands for; the lists differ from part to part.
  std::vector<std::vector<std::string>> lists;
  for (const char* part : {"system", "core", "files", "printer", "date"}) {
    SCOPED_TRACE(part);
    lists.push_back(ClassProcedureTexts(services, ClassOf(part)));
    EXPECT_FALSE(lists.back().empty());
  }
  for (std::size_t i = 1; i < lists.size(); ++i) {
    if (!lists[i].empty() && !lists[0].empty()) {
      EXPECT_NE(lists[i].front(), lists[0].front()) << i;
    }
  }
  // A library's class is described by an instance of its own.
  EXPECT_FALSE(ClassProcedureTexts(services, ClassOf("meter")).empty());
}

// --- Tool boxes ---------------------------------------------------------------------------------

TEST_F(InstrumentServices, TheToolBoxQueryAnswersItsTable) {
  qke_com::CIDEToolBoxQuery& q = *host.IDE->ToolBoxQuery;
  std::string dump;
  const DWORD combos[][2] = {{2, 1}, {2, 3}, {2, 5}, {3, 1}, {3, 7}};
  for (const auto& c : combos) {
    dump += "part " + std::to_string(c[0]) + ", kind " + std::to_string(c[1]) + "\n";
    qke_di::TAnswer a;
    for (DWORD i = 0; q.GetView(c[0], c[1], 0, i, a); ++i)
      dump += "  " + std::to_string(i) + ": " + std::to_string(a.kind) + " " + std::to_string(a.value) + " " +
              (a.icon ? "i" : "-") + (a.disabledIcon ? "g" : "-") + " " + Utf8(a.text) + "\n";
  }
  ide_test::ExpectGoldenText("toolbox_items", dump);
  qke_di::TAnswer a;
  EXPECT_FALSE(q.GetView(2, 7, 0, 0, a));
  EXPECT_FALSE(q.GetView(3, 5, 0, 0, a));
  EXPECT_FALSE(q.GetView(2, 1, 0, 14, a));
  EXPECT_TRUE(q.GetView(2, 1, 0, 13, a));
}

TEST_F(InstrumentServices, AdjustingFollowsRunStateWinCEAndTheSourceSelection) {
  qke_com::CIDEToolBoxQuery& q = *host.IDE->ToolBoxQuery;
  auto disabled = [&](DWORD command) {
    const qke_com::TCommandState* s = host.IDE->CommandState(command);
    return s != nullptr && s->Disabled;
  };
  // The main tool box carries the WinCE button here; every kind's check
  // reaches it.
  host.IDE->MainToolBox->AddTool(qke_bmp::piWinCE, qke_bmp::giWinCE, qke_com::cmDevelopWinCE, "");
  auto checked = [&](DWORD kind, DWORD command) {
    (void)kind;
    const bool on = host.IDE->MainToolBox->IsChecked(command);
    host.IDE->MainToolBox->Uncheck(command);
    return on;
  };
  host.IDE->Options |= qke_com::opDevelopWinCE;
  for (DWORD kind : {1u, 2u, 3u, 5u}) {
    q.AdjustDisabledAndCheckedItems(kind, 0, nullptr, nullptr);
    EXPECT_TRUE(checked(kind, qke_com::cmDevelopWinCE)) << kind;
  }
  host.IDE->Options &= ~qke_com::opDevelopWinCE;
  q.AdjustDisabledAndCheckedItems(1, 0, nullptr, nullptr);
  EXPECT_FALSE(checked(1, qke_com::cmDevelopWinCE));
  // While an application runs Compile stays disabled in either mode.
  host.IDE->RunState |= qke_com::rsRunning;
  for (bool graphical : {false, true}) {
    if (graphical) host.IDE->State |= qke_com::stModeGraphical;
    q.AdjustDisabledAndCheckedItems(3, 0, nullptr, nullptr);
    EXPECT_TRUE(disabled(qke_com::cmCompile)) << graphical;
    host.IDE->State &= ~qke_com::stModeGraphical;
  }
  host.IDE->RunState &= ~qke_com::rsRunning;
  q.AdjustDisabledAndCheckedItems(3, 0, nullptr, nullptr);
  EXPECT_FALSE(disabled(qke_com::cmCompile));
  // A selection in the source view.
  qke_com::CSourceTextView* source = host.IDE->SourceView;
  const std::string text = "abc\r\ndef\r\n";
  source->InsertText(text.data(), DWORD(text.size()));
  q.AdjustDisabledAndCheckedItems(1, 0, nullptr, nullptr);
  for (DWORD c : {209u, 210u, 212u, 1012u, 1013u}) EXPECT_TRUE(disabled(c)) << c;
  source->SetLineIndex(0, 0);
  source->SelLine = 1;
  source->SelColumn = 0;
  source->SetSelectActive(true);
  q.AdjustDisabledAndCheckedItems(1, 0, nullptr, nullptr);
  for (DWORD c : {209u, 210u, 212u, 1012u, 1013u}) EXPECT_FALSE(disabled(c)) << c;
  for (DWORD c : {1010u, 1011u}) EXPECT_TRUE(disabled(c)) << c;
}

}  // namespace

namespace {

TEST_F(InstrumentServices, EditCommandsFollowThePanesSelectionInGraphicalModeOnly) {
  CompilePanel();
  auto disabled = [&](DWORD command) {
    const qke_com::TCommandState* s = host.IDE->CommandState(command);
    return s != nullptr && s->Disabled;
  };
  qke_com::TEditState answer;
  services->QueryEditState = [&](view::CView*, qke_com::TEditState& state) {
    state = answer;
    return true;
  };
  // Text mode: only the status instrument is reset.
  services->StatusInstrument = Find("title");
  host.IDE->Disable(qke_com::edVisual, 0, qke_com::cmDuplicate);
  services->UpdateEditCommands(nullptr, 0);
  EXPECT_TRUE(disabled(qke_com::cmDuplicate));
  EXPECT_EQ(nullptr, services->StatusInstrument);
  // A container selected in the visual editor, with a paste possible.
  host.IDE->State |= qke_com::stModeGraphical;
  services->CollectForCut(Find("title"), true);
  utilkit::SetClipboardText("x", 1);
  answer.Edit = true;
  answer.Container = true;
  answer.Instrument = Find("main");
  services->UpdateEditCommands(nullptr, 0);
  for (DWORD c : {3063u, 212u, 209u, 210u, 3078u, 3072u, 3073u, 3075u, 3074u, 3070u, 3071u, 3081u, 3076u, 3079u, 211u,
                  224u})
    EXPECT_FALSE(disabled(c)) << c;
  EXPECT_TRUE(host.IDE->State & qke_com::stPastePossible);
  EXPECT_TRUE(host.IDE->State & qke_com::stSelectedContainer);
  EXPECT_EQ(Find("main"), services->StatusInstrument);
  // In the root instrument Select owner is off; nothing edited: all off.
  answer.Root = true;
  services->UpdateEditCommands(nullptr, 0);
  EXPECT_TRUE(disabled(3079));
  EXPECT_TRUE(host.IDE->State & qke_com::stSelectedInRoot);
  answer = qke_com::TEditState{};
  services->UpdateEditCommands(nullptr, 0);
  for (DWORD c : {3063u, 212u, 209u, 3079u, 211u}) EXPECT_TRUE(disabled(c)) << c;
  // Paste follows the clipboard.
  host.IDE->State |= qke_com::stPastePossible;
  services->UpdatePasteCommand();
  EXPECT_FALSE(disabled(211));
  utilkit::SetClipboardText("", 0);
  services->UpdatePasteCommand();
  EXPECT_TRUE(disabled(211));
  EXPECT_FALSE(host.IDE->State & qke_com::stPastePossible);
  host.IDE->State &= ~qke_com::stModeGraphical;
  services->ClearCutList();
}

}  // namespace
