// The inspector host on panel.qk's visual editor in the environment's test
// host: the meter's inspector opened by a double click, centred on the
// background (its picture), changes applied with F12 reaching the layout
// editor and the saved file, the state remembered when it closes, the
// re-use for the same instruments in the same order, the marks of the
// inspected subtrees, help for the class from F1 and Alt+F1, and a class's
// default instrument edited in the inspector; an inspector that refuses
// to be left keeping the visual page.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dv_note/textview.h"
#include "golden_files.h"
#include "golden_text.h"
#include "ide_host.h"
#include "inspector_cells.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_serv/instrument_manager.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/drag_record.h"
#include "qke_com/help_services.h"
#include "qke_com/inspector_host.h"
#include "qke_com/elements.h"
#include "qke_com/instrument_services.h"
#include "qke_dlg/delete_instrument.h"
#include "qke_lay/layout_editor.h"
#include "qke_zoom/selection_frame.h"
#include "qke_main/main_ide.h"
#include "utilkit/storage_new.h"
#include "views/vhelp.h"
#include "views/vscreen.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace inspector_host_tests {

namespace fs = std::filesystem;
using qk::INT;
using qk_vinst::CInstrument;

class InspectorHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    ide->Options |= qke_com::opDebugMessages;
    editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
    ASSERT_NE(nullptr, editor);
    inspectorHost = ide->InspectorHost;
    ASSERT_NE(nullptr, inspectorHost);
    file = host.OpenThroughDialog(host.CopyFixture("panel.qk"));
    ToPage(qke_com::pgVisual);
    ASSERT_NE(nullptr, editor->WorkArea);
  }
  void TearDown() override { host.Stop(); }

  void ToPage(qk::DWORD page) {
    ide->Tabs.ActivateTab(std::int32_t(page - 1), false);
    host.Settle();
  }
  CInstrument* Named(const char* name) { return ide_test::FindBelow(editor->WorkArea, name); }
  void DoubleClickOn(CInstrument* i) {
    view::TRect r;
    ASSERT_TRUE(qke_lay::RectInWorkArea(editor->WorkArea, i, r));
    INT px = 0, py = 0;
    editor->WorkArea->PosInTop(px, py);
    const INT fx = px + r.x + r.w / 2, fy = py + r.y + r.h / 2;
    // The first press drags the selection in the frame's loop until the
    // release; the second is the double click.
    vtest::RunWithSteps([&] { vtest::DoubleClick(ide, fx, fy); }, {[&] { vtest::MouseRelease(ide, fx, fy); }});
    host.Settle();
  }
  qk_sdi::CInstrumentInspector* Inspector() {
    return dynamic_cast<qk_sdi::CInstrumentInspector*>(ide->OpenInspector());
  }
  // The instruments the open inspector edits, by name.
  std::vector<std::string> Edited() {
    std::vector<std::string> names;
    qk_vinst::CInspector* i = ide->OpenInspector();
    for (vlist::CListElem* e = i != nullptr && i->PEdited ? i->PEdited->first : nullptr; e; e = e->next)
      names.push_back(static_cast<qk_vinst::CEditedElem*>(e)->Instrument->Name.Text);
    return names;
  }
  // The host opens the inspector for these instruments.
  bool Inspect(const std::vector<CInstrument*>& instruments) {
    vlist::CList list;
    for (CInstrument* i : instruments) {
      auto* e = utilkit::StorageNew<qk_comp::CInstrListElem>();
      e->Instrument = i;
      list.Append(e);
    }
    const bool ok = inspectorHost->OpenInspector(&list, false, true);
    list.DisposeList();
    host.Settle();
    return ok;
  }
  void Key(view::CView* to, std::uint32_t vk, std::uint32_t mods = 0) {
    vcore::TEvent e{vcore::evKeyDown, vcore::MakeKeyCode(vk, 0, mods)};
    to->ReceiveEvent(&e);
    host.Settle();
  }
  void CloseInspector() {
    view::CEventHandler::Send(Inspector(), vcore::evCommand, vcore::cmClose);
    host.Settle();
  }
  static bool Marked(CInstrument* i) { return (qke_com::EditorFlags(i) & qke_com::kInspectedMark) != 0; }
  std::string SourceText() {
    const char* chars = nullptr;
    qk::DWORD length = 0;
    static_cast<dv_note::CTextView*>(ide->SourceView)->GetTextBlock(chars, length);
    return std::string(chars != nullptr ? chars : "", length);
  }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  qke_lay::CLayoutEditor* editor = nullptr;
  qke_com::CInspectorHost* inspectorHost = nullptr;
  fs::path file;
};

TEST_F(InspectorHost, DoubleClickOpensTheMeterCentredOnTheBackground) {
  CInstrument* meter = Named("level_meter");
  ASSERT_NE(nullptr, meter);
  DoubleClickOn(meter);
  qk_sdi::CInstrumentInspector* i = Inspector();
  ASSERT_NE(nullptr, i);
  EXPECT_TRUE(i->IsVisible());
  EXPECT_EQ(std::vector<std::string>{"level_meter"}, Edited());
  EXPECT_EQ(static_cast<view::CEventHandler*>(inspectorHost), i->PReceiver);
  const view::TRect back = view::PBackground->Rect;
  EXPECT_EQ(back.x + (back.w - i->Rect.w) / 2, i->Rect.x);
  EXPECT_EQ(back.y + (back.h - i->Rect.h) / 2, i->Rect.y);
  EXPECT_EQ(view::PBackground, i->Owner);
  // The picture of its pages (the meter's parameters): the bars around them
  // carry the tools that pages of earlier windows of the process added.
  ASSERT_NE(nullptr, i->Tabs);
  INT tx = 0, ty = 0;
  i->Tabs->PosInTop(tx, ty);
  ExpectGolden("inspector_host_meter", vtest::WindowImage(i).copy(tx, ty, i->Tabs->Rect.w, i->Tabs->Rect.h), 8, 0.01);
}

// The pane base's activation of the selection (object kind 13): one
// inspector for every selected instrument; and an instrument the
// selection leaves out is not in it.
TEST_F(InspectorHost, TheSelectionsActivationInspectsEverySelectedInstrument) {
  CInstrument* meter = Named("level_meter");
  CInstrument* pump = Named("pump_switch");
  ASSERT_NE(nullptr, meter);
  ASSERT_NE(nullptr, pump);
  ASSERT_NE(nullptr, editor->Frame);
  editor->Frame->Append(meter);
  editor->Frame->Append(pump);
  editor->ActivateInstrument(qke_com::kCmActivate, nullptr, qke_com::okSelection, 0, nullptr, false, nullptr);
  host.Settle();
  std::vector<std::string> edited = Edited();
  std::sort(edited.begin(), edited.end());
  EXPECT_EQ((std::vector<std::string>{"level_meter", "pump_switch"}), edited);
}

// Alt+Enter asks for the properties of the selected instrument.
TEST_F(InspectorHost, AltEnterOpensTheSelectedInstrumentsInspector) {
  CInstrument* meter = Named("level_meter");
  ASSERT_NE(nullptr, meter);
  view::TRect r;
  ASSERT_TRUE(qke_lay::RectInWorkArea(editor->WorkArea, meter, r));
  INT px = 0, py = 0;
  editor->WorkArea->PosInTop(px, py);
  const INT fx = px + r.x + r.w / 2, fy = py + r.y + r.h / 2;
  vtest::RunWithSteps([&] { vtest::MousePress(ide, fx, fy, vcore::mbLeft); },
                      {[&] { vtest::MouseRelease(ide, fx, fy, vcore::mbLeft); }});
  host.Settle();
  ASSERT_EQ(nullptr, ide->OpenInspector());
  vtest::KeyPress(ide, vcore::VK_RETURN, 0, vcore::kcAlt);
  vtest::KeyRelease(ide, vcore::VK_RETURN, 0, vcore::kcAlt);
  host.Settle();
  qk_sdi::CInstrumentInspector* i = Inspector();
  ASSERT_NE(nullptr, i);
  EXPECT_TRUE(i->IsVisible());
  EXPECT_EQ(std::vector<std::string>{"level_meter"}, Edited());
}

TEST_F(InspectorHost, AppliedChangesReachTheEditorAndTheSavedFileOnly) {
  // The source as the environment writes it from the structures (marked
  // changed, so that the page change writes it).
  ide->SetSaved(qke_com::edStructures, false);
  ToPage(qke_com::pgText);
  const std::string original = SourceText();
  ToPage(qke_com::pgVisual);
  CInstrument* meter = Named("level_meter");
  ASSERT_NE(nullptr, meter);
  DoubleClickOn(meter);
  qk_sdi::CInstrumentInspector* i = Inspector();
  ASSERT_NE(nullptr, i);
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  qk_sdi::CSyntaxListElem* limit = ide_test::ValueCell(i->CellTree, "high_limit");
  qk_sdi::CSyntaxListElem* color = ide_test::ValueCell(i->CellTree, "value");
  ASSERT_NE(nullptr, limit);
  ASSERT_NE(nullptr, color);
  ide_test::EditCell(limit, "80");
  ide_test::EditCell(color, "red");
  Key(i, vcore::VK_F12);
  // The host passed 803 on as code 3: the layout editor shows the new meter.
  CInstrument* made = Named("level_meter");
  ASSERT_NE(nullptr, made);
  EXPECT_NE(meter, made);
  EXPECT_EQ(std::vector<std::string>{"level_meter"}, Edited());
  EXPECT_FALSE(ide->State & qke_com::stStructuresSaved);
  // Page 1 and Ctrl+S: the file differs from the source written before in
  // the two values only.
  ToPage(qke_com::pgText);
  vtest::KeyPress(ide, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  vtest::KeyRelease(ide, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  host.Settle();
  ide_test::ExpectGoldenText("inspector_host_applied",
                             w32::Cp1250ToUtf8(ide_test::LineDiff(original, ide_test::ReadFile(file)).c_str()));
}

// Leaving the visual page asks the open inspector first: while it holds an
// edit and its question is cancelled, the page and the structures stay;
// once the edit is dropped, the page changes and the inspector stays open.
TEST_F(InspectorHost, AnInspectorThatRefusesToBeLeftKeepsTheVisualPage) {
  CInstrument* meter = Named("level_meter");
  ASSERT_NE(nullptr, meter);
  ASSERT_TRUE(Inspect({meter}));
  qk_sdi::CInstrumentInspector* i = Inspector();
  ASSERT_NE(nullptr, i);
  i->Value &= ~qk_sdi::ioAutoAccept;
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  qk_sdi::CSyntaxListElem* limit = ide_test::ValueCell(i->CellTree, "high_limit");
  ASSERT_NE(nullptr, limit);
  ide_test::EditCell(limit, "80");
  host.ScriptMessageBoxes({"cancel"});
  ToPage(qke_com::pgText);
  EXPECT_EQ(qk::DWORD(qke_com::pgVisual), ide->ActivePage());
  EXPECT_TRUE(ide->State & qke_com::stModeVisual);
  EXPECT_TRUE(i->IsVisible());
  host.ScriptMessageBoxes({"no"});
  ToPage(qke_com::pgText);
  EXPECT_EQ(qk::DWORD(qke_com::pgText), ide->ActivePage());
  EXPECT_TRUE(ide->TextMode());
  EXPECT_TRUE(i->IsVisible());
}

TEST_F(InspectorHost, ClosingRemembersTheStateForTheNextInspector) {
  CInstrument* meter = Named("level_meter");
  CInstrument* pump = Named("pump_switch");
  ASSERT_NE(nullptr, meter);
  ASSERT_NE(nullptr, pump);
  ASSERT_TRUE(Inspect({meter}));
  qk_sdi::CInstrumentInspector* i = Inspector();
  ASSERT_NE(nullptr, i);
  const view::TRect placed{40, 30, i->Rect.w, i->Rect.h};
  i->NewRect(placed);
  CloseInspector();
  EXPECT_FALSE(i->IsVisible());
  EXPECT_TRUE(ide_test::Logged(host.DebugLines, "IDE - uzavřen inspektor."));
  EXPECT_EQ(40, inspectorHost->SavedRect.x);
  EXPECT_EQ(30, inspectorHost->SavedRect.y);
  EXPECT_EQ(0, inspectorHost->Maximized);
  // The next one opens there; maximized and closed, the one after opens
  // maximized.
  ASSERT_TRUE(Inspect({pump}));
  ASSERT_EQ(i, Inspector());
  EXPECT_TRUE(i->IsVisible());
  EXPECT_EQ(std::vector<std::string>{"pump_switch"}, Edited());
  EXPECT_EQ(40, i->Rect.x);
  EXPECT_EQ(30, i->Rect.y);
  i->Maximize();
  CloseInspector();
  EXPECT_EQ(1, inspectorHost->Maximized);
  EXPECT_EQ(40, inspectorHost->SavedRect.x);
  ASSERT_TRUE(Inspect({meter}));
  EXPECT_EQ(vwin::wstMaximized, i->WinState());
  EXPECT_EQ(40, i->NormalRect().x);
}

// The close box of the inspector's own title bar asks about unapplied
// changes as its close command does: cancelled, the inspector stays with
// them; refused, it closes and the meter is left as it was.
TEST_F(InspectorHost, TheTitleBarsCloseBoxAsksAboutUnappliedChanges) {
  CInstrument* meter = Named("level_meter");
  ASSERT_NE(nullptr, meter);
  ASSERT_TRUE(Inspect({meter}));
  qk_sdi::CInstrumentInspector* i = Inspector();
  ASSERT_NE(nullptr, i);
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  qk_sdi::CSyntaxListElem* limit = ide_test::ValueCell(i->CellTree, "high_limit");
  ASSERT_NE(nullptr, limit);
  ide_test::EditCell(limit, "80");
  auto clickCloseBox = [&] {
    std::int32_t fx = 0, fy = 0;
    i->GetFrameOffsets(fx, fy);
    vtest::Click(i, i->Rect.w - fx - vcore::HeightOfTitle / 2, fy + vcore::HeightOfTitle / 2);
    host.Settle();
  };
  host.ScriptMessageBoxes({"cancel"});
  clickCloseBox();
  EXPECT_TRUE(i->IsVisible());
  EXPECT_EQ(i, Inspector());
  EXPECT_EQ(meter, Named("level_meter"));
  host.ScriptMessageBoxes({"no"});
  clickCloseBox();
  EXPECT_FALSE(i->IsVisible());
  EXPECT_TRUE(ide_test::Logged(host.DebugLines, "IDE - uzavřen inspektor."));
  EXPECT_EQ(meter, Named("level_meter"));  // not replaced: the change was dropped
}

TEST_F(InspectorHost, TheSameInstrumentsInTheSameOrderReuseTheInspector) {
  CInstrument* meter = Named("level_meter");
  CInstrument* title = Named("title");
  ASSERT_TRUE(Inspect({meter, title}));
  qk_vinst::CInspector* i = ide->OpenInspector();
  ASSERT_NE(nullptr, i);
  vlist::CList* shown = i->PEdited;
  ASSERT_TRUE(Inspect({meter, title}));
  EXPECT_EQ(shown, i->PEdited) << "re-used: the list it shows stays";
  ASSERT_TRUE(Inspect({title, meter}));
  EXPECT_NE(shown, i->PEdited);
  EXPECT_EQ((std::vector<std::string>{"title", "level_meter"}), Edited());
}

TEST_F(InspectorHost, ContainersAndTimersMarkTheirSubtreesAndTheMarksMove) {
  CInstrument* main = Named("main");
  CInstrument* detail = Named("detail");
  CInstrument* pump = Named("pump_switch");
  CInstrument* meter = Named("level_meter");
  CInstrument* title = Named("title");
  ASSERT_TRUE(main && detail && pump && meter && title);
  CInstrument* rate = meter->PTOwner;
  ASSERT_NE(nullptr, rate);
  CInstrument* clock = rate->PTOwner;
  ASSERT_NE(nullptr, clock);
  struct Case {
    const char* what;
    std::vector<CInstrument*> inspected;
    std::vector<CInstrument*> marked;
  } cases[] = {
      {"a panel and a plain instrument", {detail, title}, {detail, pump}},
      {"the outer panel", {main}, {main, detail, pump, meter, title}},
      {"a plain instrument alone", {title}, {}},
      {"the sequencer and what it times", {clock}, {clock, rate, meter}},
  };
  const std::vector<CInstrument*> all{main, detail, pump, meter, title, rate, clock};
  for (const Case& c : cases) {
    ASSERT_TRUE(Inspect(c.inspected)) << c.what;
    for (CInstrument* i : all) {
      const bool want = std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end();
      EXPECT_EQ(want, Marked(i)) << c.what << ": " << i->Name.Text;
    }
  }
  // Marked again from the inspector's own instruments.
  ASSERT_TRUE(Inspect({detail}));
  inspectorHost->MarkVisualTree(nullptr);
  EXPECT_FALSE(Marked(detail));
  inspectorHost->RemarkFromInspector(false);
  EXPECT_TRUE(Marked(detail));
  EXPECT_TRUE(Marked(pump));
  // A marked instrument deleted leaves the marks with everything below it;
  // the next selection unmarks the others only.
  ASSERT_TRUE(Inspect({main}));
  const qk::DWORD before = inspectorHost->VisualMarks.count;
  EXPECT_EQ(qke_com::riDone, ide->InstrumentServices->RemoveInstrument(detail, true));
  host.Settle();
  EXPECT_EQ(before - 2, inspectorHost->VisualMarks.count);
  ASSERT_TRUE(Inspect({title}));
  EXPECT_FALSE(Marked(meter));
  EXPECT_EQ(0u, inspectorHost->VisualMarks.count);
  // The structures go: the lists are emptied.
  ide->Notify(qke_com::ncInvalidate, 0);
  EXPECT_EQ(0u, inspectorHost->VisualMarks.count);
  EXPECT_EQ(0u, inspectorHost->TimingMarks.count);
}

TEST_F(InspectorHost, DeletingAndCuttingInTheLayoutEditorLeaveTheMarksAndTheInspector) {
  auto del = [&] {
    return vtest::RunWithSteps<qke_dlg::CDeleteInstrumentDialog>(
        [&] {
          vtest::KeyPress(ide, vcore::VK_DELETE, 0);
          vtest::KeyRelease(ide, vcore::VK_DELETE, 0);
          host.Settle();
        },
        {[](qke_dlg::CDeleteInstrumentDialog& d) { view::CEventHandler::Send(&d, vcore::evCommand, qke_dlg::daYes); }});
  };
  auto hidden = [&] {
    qk_vinst::CInspector* open = ide->OpenInspector();
    return open == nullptr || !open->IsVisible();
  };
  ide->EditorOptions &= ~qke_com::eoInspectorLeftClick;
  CInstrument* main = Named("main");
  ASSERT_TRUE(Inspect({main}));
  const qk::DWORD before = inspectorHost->VisualMarks.count;
  // Del on the selected panel with its switch: the layout editor's
  // question, then the services' question for a panel with instruments,
  // both answered yes. The two leave the marks; the inspector of the
  // panel that holds them stays.
  editor->MarkInstrument(Named("detail"), qke_lay::mfLayout);
  host.ScriptMessageBoxes({"yes"});
  EXPECT_EQ(1u, del());
  EXPECT_EQ(nullptr, Named("detail"));
  EXPECT_EQ(nullptr, Named("pump_switch"));
  EXPECT_EQ(before - 2, inspectorHost->VisualMarks.count);
  EXPECT_EQ(std::vector<std::string>{"main"}, Edited());
  // Ctrl+X of the meter the inspector edits: the meter lives on in the cut
  // list out of the application, and its inspector closes.
  CInstrument* meter = Named("level_meter");
  editor->MarkInstrument(meter, qke_lay::mfLayout);
  ASSERT_TRUE(Inspect({meter}));
  vtest::KeyPress(ide, 'X', 'X' - 'A' + 1, vcore::kcCtrl);
  vtest::KeyRelease(ide, 'X', 'X' - 'A' + 1, vcore::kcCtrl);
  host.Settle();
  EXPECT_EQ(nullptr, Named("level_meter"));
  ASSERT_NE(nullptr, ide->InstrumentServices->CutList.first);
  EXPECT_EQ(meter, static_cast<qke_com::CCutListElem*>(ide->InstrumentServices->CutList.first)->Instrument);
  EXPECT_TRUE(hidden());
  EXPECT_FALSE(Marked(meter));
  ide->InstrumentServices->ClearCutList();
  // With "open inspector with left click" (the default) an open inspector
  // follows the selection to the instrument about to be deleted, and
  // closes with it.
  ide->EditorOptions |= qke_com::eoInspectorLeftClick;
  ASSERT_TRUE(Inspect({main}));
  editor->MarkInstrument(Named("title"), qke_lay::mfLayout);
  EXPECT_EQ(1u, del());
  EXPECT_EQ(nullptr, Named("title"));
  EXPECT_TRUE(hidden());
}

TEST_F(InspectorHost, MarkedViewsInsideAPanelTellTheLayoutEditor) {
  constexpr qk::DWORD kContentsChanged = 1u << 21;
  constexpr std::uint32_t kCountedView = 1u << 10;  // the views the marking counts
  CInstrument* main = Named("main");
  CInstrument* meter = Named("level_meter");
  // A top-level panel, or a view the marking does not count: nothing.
  editor->Options &= ~kContentsChanged;
  main->State |= kCountedView;
  ide->InstrumentServices->MarkInstrumentViews(main, true);
  EXPECT_FALSE(editor->Options & kContentsChanged);
  main->State &= ~kCountedView;
  ide->InstrumentServices->MarkInstrumentViews(meter, true);
  EXPECT_FALSE(editor->Options & kContentsChanged);
  // A counted view inside the panel: the layout editor hears MarksChanged.
  meter->State |= kCountedView;
  ide->InstrumentServices->MarkInstrumentViews(meter, true);
  meter->State &= ~kCountedView;
  EXPECT_TRUE(editor->Options & kContentsChanged);
}

TEST_F(InspectorHost, F1AndAltF1AskHelpForTheClassOfTheInspector) {
  const fs::path helpDir = host.RunDir / vhelp::kHelpFolder;
  fs::create_directories(helpDir / "Main");
  ide_test::WriteFile(helpDir / "Main" / "index.htm", "<html><body>Obsah</body></html>");
  fs::create_directories(helpDir / "Instruments" / "meter" / "instr");
  ide_test::WriteFile(helpDir / "Instruments" / "meter" / "instr" / "meter.htm", "<html><body>meter</body></html>");
  ASSERT_TRUE(Inspect({Named("level_meter")}));
  qk_sdi::CInstrumentInspector* i = Inspector();
  ASSERT_NE(nullptr, i);
  auto last = [&]() -> std::string {
    vhelp::CLegacyDocControl* c = ide->Help->Controls[qke_com::hcComponents];
    return c != nullptr ? c->LastRequest().Page : std::string("(none)");
  };
  Key(i, vcore::VK_F1);
  EXPECT_EQ("instr/meter.htm", last());
  Key(i, vcore::VK_F1, vcore::kcAlt);
  EXPECT_EQ("instr/meter.htm#procNative", last());
}

TEST_F(InspectorHost, TheDefaultInstrumentOfAClassIsEditedAndUsedForTheNextDrop) {
  qke_com::CInstrumentServices* services = ide->InstrumentServices;
  const qk::DWORD meterClass = qk_main::PInstrumentManager->GetClassHandle(5, "meter");
  inspectorHost->InspectNewInstrument(meterClass);
  host.Settle();
  qk_sdi::CInstrumentInspector* i = Inspector();
  ASSERT_NE(nullptr, i);
  ASSERT_EQ(1u, Edited().size());
  EXPECT_EQ(0u, Edited()[0].rfind("default_meter_", 0)) << Edited()[0];
  EXPECT_EQ(1, inspectorHost->DefaultMode);
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  qk_sdi::CSyntaxListElem* limit = ide_test::ValueCell(i->CellTree, "high_limit");
  ASSERT_NE(nullptr, limit);
  ide_test::EditCell(limit, "77");
  Key(i, vcore::VK_F12);
  const std::string saved = ide_test::ReadFile(host.RunDir / "def_inst.ini");
  EXPECT_NE(std::string::npos, saved.find("## meter")) << saved;
  EXPECT_NE(std::string::npos, saved.find("high_limit = 77")) << saved;
  // Closed: the default instrument waits for the idle time.
  view::CEventHandler::Send(i, vcore::evCommand, vcore::cmClose);
  EXPECT_EQ(1u, inspectorHost->Pending.count);
  // The next meter from the palette carries the change.
  qke_com::TDragRecord r;
  r.Kind = qke_com::dkClass;
  for (qk::DWORD n = 0; n < services->ClassCount; ++n)
    if (std::string(services->ClassTable[n].Name) == "meter") r.Item = &services->ClassTable[n];
  ASSERT_NE(nullptr, r.Item);
  CInstrument* dropped = ide->CreateDragInstrument(r);
  ASSERT_NE(nullptr, dropped);
  std::string text;
  char err[qk_vinst::kErrorTextHigh + 1] = {};
  auto* scratch = dynamic_cast<dv_note::CTextView*>(ide->ScratchView);
  ASSERT_NE(nullptr, scratch);
  ASSERT_TRUE(ide->Compiler->WriteInstrumentToText(sizeof err - 1, err, scratch, true, dropped, 0)) << err;
  const char* chars = nullptr;
  qk::DWORD length = 0;
  scratch->GetTextBlock(chars, length);
  text.assign(chars != nullptr ? chars : "", length);
  EXPECT_NE(std::string::npos, text.find("high_limit = 77")) << text;
  qk_vinst::DestroyInstrument(dropped);
  // The idle time drops the closed default instrument.
  host.Settle();
  EXPECT_EQ(0u, inspectorHost->Pending.count);
}

}  // namespace inspector_host_tests
