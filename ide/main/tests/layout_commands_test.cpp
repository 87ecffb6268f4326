// The layout editor's commands on layout.qk through the environment's keys
// and menu commands: paste targets, duplicate with its offset, delete with
// its question, registering into another panel, switching into a window
// and back, the stacking order, cut and paste into another panel, hiding
// panels, selecting the owner, deselecting and locking, each checked in
// the regenerated source; and the align rule's table, then aligning from
// the align dialog.
#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <string>
#include <vector>

#include "golden_files.h"
#include "golden_text.h"
#include "layout_fixture.h"
#include "qk_comp/instrument_sections.h"
#include "qk_panel/panel.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument_window.h"
#include "qke_com/help_services.h"
#include "qke_com/commands.h"
#include "qke_com/editor_pane.h"
#include "qke_com/elements.h"
#include "qke_dlg/align_dialog.h"
#include "qke_dlg/delete_instrument.h"
#include "qke_lay/align.h"
#include "qke_tree/tree_editor.h"
#include "utilkit/clipboard.h"
#include "w32/codepage.h"

namespace layout_tests {

using namespace qke_dlg;
using qke_lay::ArrangeRects;
using qke_lay::TAlignGrid;
using qke_com::ekPageCommand;

std::vector<INT> Xs(const std::vector<TRect>& rects) {
  std::vector<INT> out;
  for (const TRect& r : rects) out.push_back(r.x);
  return out;
}

// --- The align rule -------------------------------------------------------------------------

TEST(AlignRule, SpreadingOverTheFrameWithGapsAndDistances) {
  const std::vector<TRect> three{{0, 0, 10, 10}, {50, 0, 20, 10}, {100, 0, 30, 10}};
  TAlignSettings s;
  s.AlignMode = 1u << amHorizontal;
  struct Case {
    const char* what;
    std::uint32_t to;
    INT frameW;
    std::vector<INT> want;
  } cases[] = {
      {"over 130: gap 35", 1u << alHByFrame, 130, {0, 45, 100}},
      {"over 131: the extra pixel to the first gap", 1u << alHByFrame, 131, {0, 46, 101}},
      {"equal gaps over 131", 1u << alHEqualSpacing, 131, {0, 45, 100}},
      {"given distance 5", 1u << alHGivenSpacing, 131, {0, 15, 40}},
      {"left edges", 1u << alLeft, 130, {0, 0, 0}},
      {"right edges", 1u << alRight, 130, {120, 110, 100}},
      {"centres", 1u << alHCenter, 130, {60, 55, 50}},
  };
  s.HDistance = 5;
  for (const Case& c : cases) {
    std::vector<TRect> r = three;
    s.AlignTo = c.to;
    ArrangeRects(r, TRect{0, 0, c.frameW, 10}, s, TAlignGrid{});
    EXPECT_EQ(c.want, Xs(r)) << c.what;
  }
  // A frame narrower than the widths: the missing pixels are taken from
  // the first gaps, so the last one still ends at the frame's edge.
  std::vector<TRect> wide{{0, 0, 50, 10}, {60, 0, 50, 10}, {120, 0, 50, 10}};
  s.AlignTo = 1u << alHByFrame;
  ArrangeRects(wide, TRect{0, 0, 149, 10}, s, TAlignGrid{});
  EXPECT_EQ((std::vector<INT>{0, 49, 99}), Xs(wide));
}

TEST(AlignRule, TheOrderOfSpreading) {
  TAlignSettings s;
  // Neither order bit, a frame 200 wide and 50 high: by x, also when the
  // heights are spread.
  std::vector<TRect> r{{100, 0, 10, 10}, {0, 30, 10, 10}, {50, 10, 10, 10}};
  s.AlignMode = 1u << amVertical;
  s.AlignTo = 1u << alVEqualSpacing;
  ArrangeRects(r, TRect{0, 0, 200, 50}, s, TAlignGrid{});
  EXPECT_EQ(40, r[0].y);
  EXPECT_EQ(0, r[1].y);
  EXPECT_EQ(20, r[2].y);
  // Top to bottom chosen: by y.
  std::vector<TRect> t{{100, 0, 10, 10}, {0, 30, 10, 10}, {50, 10, 10, 10}};
  s.AlignTo = (1u << alVEqualSpacing) | (1u << alTopToBottom);
  ArrangeRects(t, TRect{0, 0, 200, 50}, s, TAlignGrid{});
  EXPECT_EQ(0, t[0].y);
  EXPECT_EQ(40, t[1].y);
  EXPECT_EQ(20, t[2].y);
  // Equal x keep the selection order.
  std::vector<TRect> same{{10, 40, 10, 10}, {10, 0, 10, 10}, {60, 20, 10, 10}};
  s.AlignMode = 1u << amHorizontal;
  s.AlignTo = (1u << alHEqualSpacing) | (1u << alLeftToRight);
  ArrangeRects(same, TRect{10, 0, 60, 50}, s, TAlignGrid{});
  EXPECT_EQ((std::vector<INT>{10, 35, 60}), Xs(same));
}

TEST(AlignRule, SizesAndTheGrid) {
  TAlignSettings s;
  const TAlignGrid grid{5, 5, 0, 0};
  // A single instrument: the position rules leave it, bit 24 snaps it.
  std::vector<TRect> one{{13, 17, 10, 10}};
  s.AlignMode = 1u << amHorizontal;
  s.AlignTo = 1u << alRight;
  ArrangeRects(one, TRect{13, 17, 10, 10}, s, grid);
  EXPECT_TRUE(qke_zoom::SameRect(TRect{13, 17, 10, 10}, one[0]));
  s.AlignTo |= 1u << alPositionsToGrid;
  ArrangeRects(one, TRect{13, 17, 10, 10}, s, grid);
  EXPECT_TRUE(qke_zoom::SameRect(TRect{15, 20, 10, 10}, one[0]));
  // A given width with the heights of the highest; then the sizes snapped.
  std::vector<TRect> r{{0, 0, 10, 30}, {20, 0, 40, 12}};
  s.AlignMode = 1u << amSizes;
  s.AlignTo = (1u << alGivenWidth) | (1u << alHighest);
  s.Width = 25;
  ArrangeRects(r, TRect{0, 0, 60, 30}, s, grid);
  EXPECT_TRUE(qke_zoom::SameRect(TRect{0, 0, 25, 30}, r[0]));
  EXPECT_TRUE(qke_zoom::SameRect(TRect{20, 0, 25, 30}, r[1]));
  std::vector<TRect> n{{0, 0, 10, 30}, {20, 0, 12, 13}};
  s.AlignTo = (1u << alNarrowest) | (1u << alLowest) | (1u << alSizesToGrid);
  ArrangeRects(n, TRect{0, 0, 32, 30}, s, grid);
  EXPECT_EQ(10, n[0].w);
  EXPECT_EQ(15, n[0].h);  // 13 + 2 + 1 over 5
  EXPECT_EQ(15, n[1].h);
}

// --- The commands in the environment ------------------------------------------------------

// Records the lock notifications the editors hear.
class CLockRecorder : public qke_com::CEditorPane {
 public:
  void OnNotify108(bool restoring, std::uintptr_t first, std::uintptr_t second) override {
    if (!restoring) Locks.emplace_back(reinterpret_cast<CInstrument*>(first), qk::DWORD(second));
  }
  // The instruments told with exactly these flags, in order.
  std::vector<CInstrument*> Told(qk::DWORD flags) const {
    std::vector<CInstrument*> out;
    for (const auto& lock : Locks)
      if (lock.second == flags) out.push_back(lock.first);
    return out;
  }
  std::vector<std::pair<CInstrument*, qk::DWORD>> Locks;
};

class LayoutCommands : public LayoutEditor {
 protected:
  void Command(qk::DWORD command) { host.PageCommand(command); }
  void CtrlKey(std::uint32_t vk, std::uint8_t ch) {
    vtest::KeyPress(ide, vk, ch, vcore::kcCtrl);
    vtest::KeyRelease(ide, vk, ch, vcore::kcCtrl);
    host.Settle();
  }
  // Selects by clicks (the first alone, the others with Shift) after
  // "Zrušit vybrání", so that no click lands on the frame.
  void Select(std::initializer_list<const char*> names) {
    Command(qke_com::cmDeselect);
    ASSERT_EQ(0u, editor->Frame->Count());
    bool first = true;
    for (const char* name : names) {
      CInstrument* i = Named(name);
      ASSERT_NE(nullptr, i) << name;
      const TRect r = InArea(i);
      // Off the frame's handles and move box.
      Click(r.x + r.w / 4, r.y + r.h / 2, first ? 0 : DWORD(vcore::kcShift));
      first = false;
    }
    ASSERT_EQ(names.size(), editor->Frame->Count());
  }
  std::vector<std::string> ChildNames(CInstrument* owner) {
    std::vector<std::string> out;
    qk::DWORD cursor = 0;
    CInstrument* child = nullptr;
    while (owner->IEnumerate(cursor, child)) out.push_back(child->Name.Text);
    return out;
  }
  std::vector<std::string> Selected() {
    std::vector<std::string> out;
    for (CInstrument* i : editor->CollectSelection()) out.push_back(i->Name.Text);
    return out;
  }
  // The section of an instrument in the regenerated source.
  static std::string Section(const std::string& source, const std::string& head) {
    const std::size_t at = source.find(head + ";");
    if (at == std::string::npos) return std::string();
    return source.substr(at, source.find("end_", at) - at);
  }
  // Every section of that head (names of ordinary instruments may repeat).
  static std::vector<std::string> Sections(const std::string& source, const std::string& head) {
    std::vector<std::string> out;
    for (std::size_t at = source.find(head + ";"); at != std::string::npos; at = source.find(head + ";", at + 1))
      out.push_back(source.substr(at, source.find("end_", at) - at));
    return out;
  }
  std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The regenerated source, the visual editor shown again.
  std::string Source() {
    const std::string text = Regenerated();
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
    host.Settle();
    return text;
  }
  // Clicks a control of the align dialog.
  void Press(CAlignDialog& d, view::CView& v) {
    ide_test::ClickInWindow(d, v);
    host.Settle();
  }
  // A pane that hears the window's notifications (registered by the test
  // that needs it; the window forgets it when it ends).
  CLockRecorder recorder;
};

TEST_F(LayoutCommands, PasteGoesOnlyIntoOneSelectedPanelOrTheWorkArea) {
  CInstrument* main = Named("main");
  CInstrument* detail = Named("detail");
  const std::size_t inMain = ChildNames(main).size(), inDetail = ChildNames(detail).size();
  Select({"title"});
  CtrlKey('C', 3);
  // Two selected, or one instrument that is no panel: nothing.
  Select({"level_meter", "second_meter"});
  CtrlKey('V', 22);
  Select({"level_meter"});
  CtrlKey('V', 22);
  EXPECT_EQ(inMain, ChildNames(main).size());
  EXPECT_EQ(inDetail, ChildNames(detail).size());
  // One panel: into it, the pasted label selected.
  Select({"detail"});
  CtrlKey('V', 22);
  ASSERT_EQ(inDetail + 1, ChildNames(detail).size());
  EXPECT_EQ(inMain, ChildNames(main).size());
  ASSERT_EQ(1u, editor->Frame->Count());
  EXPECT_EQ(detail, editor->Frame->FirstSelected()->PVOwner);
  const std::string name = editor->Frame->FirstSelected()->Name.Text;
  const std::string source = Source();
  EXPECT_EQ(2u, Count(source, "text = 'Hladina")) << source;
  // The copy has a name of its own and keeps its position in its new owner.
  EXPECT_NE("title", name);
  EXPECT_EQ(1u, Sections(source, "label title").size()) << source;
  const std::vector<std::string> labels = Sections(source, "label " + name);
  ASSERT_EQ(1u, labels.size()) << source;
  const std::string& pasted = labels[0];
  EXPECT_TRUE(Holds(pasted, "owner = detail;")) << source;
  EXPECT_TRUE(Holds(pasted, "position = 10, 8;")) << pasted;
}

TEST_F(LayoutCommands, EveryPastedInstrumentEndsSelected) {
  // Three copied: the third insertion already finds two selected.
  Select({"title", "level_meter", "second_meter"});
  CtrlKey('C', 3);
  CInstrument* main = Named("main");
  std::set<CInstrument*> before;
  qk::DWORD cursor = 0;
  CInstrument* child = nullptr;
  while (main->IEnumerate(cursor, child)) before.insert(child);
  // A click on main where none of its instruments lies.
  Command(qke_com::cmDeselect);
  Click(100, 232);
  ASSERT_EQ(main, editor->Frame->OnlySelected());
  CtrlKey('V', 22);
  std::set<CInstrument*> pasted;
  cursor = 0;
  while (main->IEnumerate(cursor, child))
    if (!before.count(child)) pasted.insert(child);
  ASSERT_EQ(3u, pasted.size());
  const std::vector<CInstrument*> selected = editor->CollectSelection();
  EXPECT_EQ(pasted, std::set<CInstrument*>(selected.begin(), selected.end()));
  // The selection handed out in either list kind, in selection order (the
  // doubly linked list is passed as itself, a pointer of full width).
  vlist::CBList doubleList;
  ASSERT_TRUE(editor->FillSelection(true, nullptr, &doubleList));
  vlist::CList* list = nullptr;
  ASSERT_TRUE(editor->GetSelection(list));
  std::vector<CInstrument*> fromDouble, fromList;
  for (vlist::CBListElem* e = doubleList.first; e != nullptr; e = e->next)
    fromDouble.push_back(static_cast<qke_com::CInstrBListElem*>(e)->Instrument);
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next)
    fromList.push_back(static_cast<qk_comp::CInstrListElem*>(e)->Instrument);
  EXPECT_EQ(selected, fromDouble);
  EXPECT_EQ(selected, fromList);
  doubleList.DisposeList();
  list->DisposeList();
  delete list;
}

TEST_F(LayoutCommands, APanelPastedTwiceIsSavedUnderFreshNamesAndCompiles) {
  const std::string original = Source();
  // The panel with its switch, copied, pasted twice into the work area.
  Select({"detail"});
  CtrlKey('C', 3);
  for (int k = 0; k < 2; ++k) {
    Command(qke_com::cmDeselect);
    CtrlKey('V', 22);
  }
  // Page 1 and Ctrl+S: the file holds the original and the two copies.
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  CtrlKey('S', 19);
  const std::string saved = ide_test::ReadFile(file);
  ide_test::ExpectGoldenText("layout_panel_pasted_twice", w32::Cp1250ToUtf8(ide_test::LineDiff(original, saved).c_str()));
  // F7 compiles it without a message.
  vtest::KeyPress(ide, vcore::VK_F7, 0);
  vtest::KeyRelease(ide, vcore::VK_F7, 0);
  host.Settle();
  std::vector<std::string> lines;
  char text[1024] = {};
  for (qk::DWORD i = 0; i < ide->MessageView->LineCount(); ++i) {
    text[0] = '\0';
    ide->MessageView->GetLine(sizeof text - 1, text, i);
    if (text[0] != '\0') lines.push_back(w32::Cp1250ToUtf8(text));
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Úspěšně přeloženo.", lines.back()) << ::testing::PrintToString(lines);
}

TEST_F(LayoutCommands, AnotherProgramsTextIsPastedOnlyOnTheSourcePage) {
  const std::string label = "label pasted;\r\n  owner = main;\r\n  text = 'p';\r\nend_label;\r\n";
  utilkit::SetClipboardText(label.data(), qk::DWORD(label.size()));
  Command(qke_com::cmDeselect);
  CtrlKey('V', 22);
  EXPECT_EQ(nullptr, Named("pasted"));
  // With a copy of the environment's own made, the clipboard's text is
  // read on page 3: text that breaks off gives the compiler's message with
  // "Schránka: " and pastes nothing.
  Select({"title"});
  CtrlKey('C', 3);
  const std::string broken = "label cut;\r\n  owner = main;\r\n  text = 'p';\r\n";
  utilkit::SetClipboardText(broken.data(), qk::DWORD(broken.size()));
  Command(qke_com::cmDeselect);
  host.ScriptMessageBoxes({"ok", "ok"});
  host.BeginCapture();
  CtrlKey('V', 22);
  const std::string shown = host.EndCapture();
  EXPECT_NE(std::string::npos, shown.find("Schránka: ")) << shown;
  EXPECT_EQ(nullptr, Named("cut"));
  // The source view on page 1 pastes another program's text as text.
  utilkit::SetClipboardText(label.data(), qk::DWORD(label.size()));
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  CtrlKey('V', 22);
  const char* chars = nullptr;
  qk::DWORD length = 0;
  static_cast<dv_note::CTextView*>(ide->SourceView)->GetTextBlock(chars, length);
  EXPECT_NE(std::string::npos, std::string(chars, length).find("label pasted;"));
}

TEST_F(LayoutCommands, DuplicateAddsTheOffsetToTheCopyOnly) {
  ide->LayoutSettings.DuplicateX = ide->LayoutSettings.DuplicateY = 10;
  Select({"second_meter"});
  CInstrument* main = Named("main");
  const std::size_t children = ChildNames(main).size();
  CtrlKey('D', 4);
  ASSERT_EQ(children + 1, ChildNames(main).size());
  CInstrument* copy = editor->Frame->OnlySelected();
  ASSERT_NE(nullptr, copy);
  EXPECT_NE(Named("second_meter"), copy);
  EXPECT_EQ(main, copy->PVOwner);
  EXPECT_TRUE(qke_zoom::SameRect(TRect{140, 50, 60, 180}, InArea(copy)));
  EXPECT_TRUE(qke_zoom::SameRect(TRect{130, 40, 60, 180}, InArea(Named("second_meter"))));
  const std::string name = copy->Name.Text;
  const std::string source = Source();
  // The copy has a name of its own, in main.
  EXPECT_NE("second_meter", name);
  std::vector<std::string> meters = Sections(source, "meter second_meter");
  ASSERT_EQ(1u, meters.size()) << source;
  meters.push_back(Sections(source, "meter " + name).at(0));
  EXPECT_EQ(1u, Count(source, "position = 130, 40, 60, 180;")) << source;
  EXPECT_EQ(1u, Count(source, "position = 140, 50, 60, 180;")) << source;
  for (const std::string& m : meters) EXPECT_TRUE(Holds(m, "owner = main;")) << m;
}

TEST_F(LayoutCommands, DeleteAsksForEachAndKeepsTheOnesNotDeletedSelected) {
  Select({"level_meter", "second_meter", "title"});
  std::vector<std::string> asked;
  // no (next), yes, cancel: each step answers the question then open.
  auto answer = [&](qk::DWORD code) {
    return [&, code](qke_dlg::CDeleteInstrumentDialog& d) {
      asked.push_back(d.Text);
      EXPECT_FALSE(d.Next.IsDisabled());
      EXPECT_FALSE(d.YesForAll.IsDisabled());
      view::CEventHandler::Send(&d, vcore::evCommand, code);
    };
  };
  std::vector<std::function<void(qke_dlg::CDeleteInstrumentDialog&)>> steps{answer(daNext), answer(daYes),
                                                                             answer(daCancel)};
  const std::size_t ran = vtest::RunWithSteps<qke_dlg::CDeleteInstrumentDialog>(
      [&] { Key(vcore::VK_DELETE); }, std::move(steps));
  host.Settle();
  EXPECT_EQ(3u, ran);
  EXPECT_EQ((std::vector<std::string>{"level_meter?", "second_meter?", "title?"}), asked);
  EXPECT_EQ(nullptr, Named("second_meter"));
  EXPECT_NE(nullptr, Named("level_meter"));
  EXPECT_EQ((std::vector<std::string>{"level_meter", "title"}), Selected());
  const std::string source = Source();
  EXPECT_FALSE(Holds(source, "second_meter")) << source;
  EXPECT_TRUE(Holds(source, "meter level_meter;")) << source;
  EXPECT_TRUE(Holds(source, "label title;")) << source;
}

TEST_F(LayoutCommands, RegisteringIntoThePanelUnderTheCorner) {
  // Over its own owner: nothing changes.
  Select({"pump_switch"});
  const std::string before = Source();
  Key(vcore::VK_INSERT);
  EXPECT_EQ(before, Source());
  EXPECT_EQ(Named("detail"), Named("pump_switch")->PVOwner);
  // The second meter moved over "detail" (three Ctrl+Right of 25): into
  // it, its position converted into the panel's.
  Select({"second_meter"});
  for (int k = 0; k < 3; ++k) Key(vcore::VK_RIGHT, vcore::kcCtrl);
  ASSERT_EQ(205, InArea(Named("second_meter")).x);
  Key(vcore::VK_INSERT);
  CInstrument* meter = Named("second_meter");
  EXPECT_EQ(Named("detail"), meter->PVOwner);
  EXPECT_TRUE(qke_zoom::SameRect(TRect{205, 40, 60, 180}, InArea(meter)));
  EXPECT_EQ(meter, editor->Frame->OnlySelected());
  std::string source = Source();
  std::string section = Section(source, "meter second_meter");
  EXPECT_TRUE(Holds(section, "owner = detail;")) << section;
  EXPECT_TRUE(Holds(section, "position = 5, 30, 60, 180;")) << section;
  // Shift+Ins: into the work area.
  Select({"second_meter"});
  Key(vcore::VK_INSERT, vcore::kcShift);
  EXPECT_EQ(editor->WorkArea, Named("second_meter")->PVOwner);
  section = Section(Source(), "meter second_meter");
  EXPECT_TRUE(Holds(section, "owner = background;")) << section;
  EXPECT_TRUE(Holds(section, "position = 205, 40, 60, 180;")) << section;
}

TEST_F(LayoutCommands, ARefusedRegistrationShowsTheTargetsMessage) {
  // A window-less panel takes no window instruments.
  auto* detail = dynamic_cast<qk_panel::CPanel*>(Named("detail"));
  ASSERT_NE(nullptr, detail);
  detail->Mode = qk_panel::pmWindowLess;
  Select({"level_meter"});
  Command(qke_com::cmToggleWindow);
  CInstrument* meter = Named("level_meter");
  ASSERT_TRUE(meter->StateFlags & qk_vinst::sfInWindow);
  // Its window over "detail" (eight Ctrl+Right of 25).
  for (int k = 0; k < 8; ++k) Key(vcore::VK_RIGHT, vcore::kcCtrl);
  TRect window;
  ASSERT_TRUE(qke_lay::RectInWorkArea(editor->WorkArea, meter, window));
  ASSERT_GT(window.x, 200);
  host.ScriptMessageBoxes({"ok"});
  host.BeginCapture();
  Key(vcore::VK_INSERT);
  const std::string boxes = host.EndCapture();
  EXPECT_NE(std::string::npos, boxes.find("Vlastnící windowless panel nepovoluje registraci přístrojů s oknem"))
      << boxes;
  EXPECT_NE(std::string::npos, boxes.find("Quorvik Lab")) << boxes;
  EXPECT_EQ(Named("main"), meter->PVOwner);
  EXPECT_EQ(meter, editor->Frame->OnlySelected());
  detail->Mode = qk_panel::pmNormal;
}

TEST_F(LayoutCommands, AMeterIntoAWindowAndBackKeepsItsPlaceAndSize) {
  CInstrument* meter = Named("level_meter");
  const TRect before = InArea(meter);
  Select({"level_meter"});
  vtest::KeyPress(ide, 'W', 'w', vcore::kcAlt);
  vtest::KeyRelease(ide, 'W', 'w', vcore::kcAlt);
  host.Settle();
  ASSERT_TRUE(meter->StateFlags & qk_vinst::sfInWindow);
  auto* window = dynamic_cast<qk_vinst::CInstrumentWindow*>(qk_tool::GetViewFromInstr(meter));
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(Named("main"), meter->PVOwner);
  // The window's client area starts where the meter was.
  TRect client;
  ASSERT_TRUE(editor->Frame->InstrumentRect(meter, true, client));
  EXPECT_EQ(before.x, client.x) << Str(client);
  EXPECT_EQ(before.y, client.y) << Str(client);
  EXPECT_EQ(meter, editor->Frame->OnlySelected());
  // The window takes the meter's size, its frame and title bar inside it.
  EXPECT_LT(meter->Rect.w, before.w);
  EXPECT_LT(meter->Rect.h, before.h);
  EXPECT_FALSE(meter->StateFlags & qk_vinst::sfToolWindow);
  // Back: the meter where the client area was, with the window's size,
  // which was its own, at its place among main's children.
  Command(qke_com::cmToggleWindow);
  EXPECT_FALSE(meter->StateFlags & qk_vinst::sfInWindow);
  EXPECT_EQ(meter, qk_tool::GetViewFromInstr(meter));
  EXPECT_TRUE(qke_zoom::SameRect(before, InArea(meter))) << Str(InArea(meter));
  EXPECT_EQ((std::vector<std::string>{"detail", "level_meter", "second_meter", "title"}), ChildNames(Named("main")));
  // It is as it was: enabled, so that a click in its place finds it.
  EXPECT_FALSE(meter->IsDisabled());
  CInstrument* found = nullptr;
  EXPECT_TRUE(editor->WorkArea->IFindInstrumentAtPosition(
      qk_vinst::TPoint{before.x + before.w / 4, before.y + before.h / 2}, found));
  EXPECT_EQ(meter, found);
  std::string section = Section(Source(), "meter level_meter");
  EXPECT_FALSE(Holds(section, "window")) << section;
  EXPECT_TRUE(Holds(section, "position = 10, 40, " + std::to_string(before.w) + ", " + std::to_string(before.h) + ";"))
      << section;
  // Into a window once more: the source names it, and the application
  // built again from it holds a window instrument.
  Select({"level_meter"});
  Command(qke_com::cmToggleWindow);
  section = Section(Source(), "meter level_meter");
  EXPECT_TRUE(Holds(section, "window = ")) << section;
  EXPECT_TRUE(Named("level_meter")->StateFlags & qk_vinst::sfInWindow);
}

TEST_F(LayoutCommands, StackingCommandsReorderThePanel) {
  CInstrument* main = Named("main");
  // The second meter over the first (four Ctrl+Left of 25).
  Select({"second_meter"});
  for (int k = 0; k < 4; ++k) Key(vcore::VK_LEFT, vcore::kcCtrl);
  ASSERT_EQ(30, InArea(Named("second_meter")).x);
  Select({"level_meter"});
  Key(vcore::VK_PRIOR, vcore::kcCtrl);  // to the top
  EXPECT_EQ((std::vector<std::string>{"level_meter", "detail", "second_meter", "title"}), ChildNames(main));
  ExpectGolden("layout_stacked_top", AreaPicture());
  Key(vcore::VK_NEXT);  // one down
  EXPECT_EQ((std::vector<std::string>{"detail", "level_meter", "second_meter", "title"}), ChildNames(main));
  Key(vcore::VK_NEXT, vcore::kcCtrl);  // to the bottom
  EXPECT_EQ((std::vector<std::string>{"detail", "second_meter", "title", "level_meter"}), ChildNames(main));
  Key(vcore::VK_PRIOR);  // one up
  EXPECT_EQ((std::vector<std::string>{"detail", "second_meter", "level_meter", "title"}), ChildNames(main));
  const std::string source = Source();
  EXPECT_LT(source.find("meter second_meter;"), source.find("meter level_meter;")) << source;
  // With two selected the stacking commands do nothing.
  main = Named("main");
  Select({"level_meter", "title"});
  Key(vcore::VK_PRIOR, vcore::kcCtrl);
  EXPECT_EQ((std::vector<std::string>{"detail", "second_meter", "level_meter", "title"}), ChildNames(main));
}

TEST_F(LayoutCommands, CutThenPasteMovesTheMetersIntoTheSecondPanel) {
  Select({"level_meter", "second_meter"});
  CtrlKey('X', 24);
  EXPECT_EQ(nullptr, Named("level_meter"));
  EXPECT_EQ(nullptr, Named("second_meter"));
  EXPECT_EQ(0u, editor->Frame->Count());
  Select({"detail"});
  CtrlKey('V', 22);
  CInstrument* detail = Named("detail");
  ASSERT_NE(nullptr, Named("level_meter"));
  ASSERT_NE(nullptr, Named("second_meter"));
  EXPECT_EQ(detail, Named("level_meter")->PVOwner);
  EXPECT_EQ(detail, Named("second_meter")->PVOwner);
  EXPECT_EQ(2u, editor->Frame->Count());
  const std::string source = Source();
  EXPECT_EQ(1u, Count(source, "meter level_meter;")) << source;
  EXPECT_EQ(1u, Count(source, "meter second_meter;")) << source;
  for (const char* name : {"meter level_meter", "meter second_meter"})
    EXPECT_TRUE(Holds(Section(source, name), "owner = detail;")) << source;
  EXPECT_TRUE(Holds(Section(source, "meter level_meter"), "position = 10, 40, 110, 180;")) << source;
  EXPECT_TRUE(Holds(Section(source, "meter level_meter"), "timer = rate.fast;")) << source;
}

TEST_F(LayoutCommands, HideSelectOwnerDeselectAndLock) {
  // Select owner: the switch's panel.
  Select({"pump_switch"});
  vtest::KeyPress(ide, 'O', 'o', vcore::kcAlt);
  vtest::KeyRelease(ide, 'O', 'o', vcore::kcAlt);
  host.Settle();
  EXPECT_EQ((std::vector<std::string>{"detail"}), Selected());
  // Deselect.
  Command(qke_com::cmDeselect);
  EXPECT_EQ(0u, editor->Frame->Count());
  // Hide panel: the switch's owner goes, the selection with it.
  Select({"pump_switch"});
  vtest::KeyPress(ide, 'M', 'm', vcore::kcAlt);
  vtest::KeyRelease(ide, 'M', 'm', vcore::kcAlt);
  host.Settle();
  EXPECT_FALSE(qk_tool::GetViewFromInstr(Named("detail"))->IsVisible());
  EXPECT_EQ(0u, editor->Frame->Count());
  // Lock: the editors are told with flags 3 and the selection empties.
  // The trees answer each by turning the instrument's lock icon, which
  // tells every instrument of the name again with the plain lock (2).
  recorder.Init(vcore::TRect{0, 0, 1, 1}, ide);
  Select({"title", "level_meter"});
  vtest::KeyPress(ide, 'L', 'l', vcore::kcAlt);
  vtest::KeyRelease(ide, 'L', 'l', vcore::kcAlt);
  host.Settle();
  const std::vector<CInstrument*> locked = recorder.Told(qke_lay::kLockCommandFlags);
  ASSERT_EQ(2u, locked.size());
  for (CInstrument* i : locked) EXPECT_TRUE(i == Named("title") || i == Named("level_meter"));
  EXPECT_NE(locked[0], locked[1]);
  EXPECT_EQ(2u, recorder.Told(qke_tree::lfLock).size());
  EXPECT_EQ(recorder.Locks.size(), locked.size() + recorder.Told(qke_tree::lfLock).size());
  for (const char* name : {"title", "level_meter"}) EXPECT_TRUE(Named(name)->State & qke_tree::kOwnLock) << name;
  EXPECT_EQ(0u, editor->Frame->Count());
  // Unlocking the owner of the instrument given with the command: the
  // owner, never locked, stays unlocked (and its contents with it).
  recorder.Locks.clear();
  vcore::TEvent e;
  e.Kind = ekPageCommand;
  e.Code = qke_com::cmUnlockBoth;
  e.Data = Named("title");
  editor->ReceiveEvent(&e);
  EXPECT_EQ(0u, e.Kind);
  const std::vector<CInstrument*> unlocked = recorder.Told(qke_lay::kUnlockCommandFlags);
  ASSERT_EQ(2u, unlocked.size());
  EXPECT_EQ(Named("title"), unlocked[0]);
  EXPECT_EQ(Named("main"), unlocked[1]);
  EXPECT_FALSE(Named("title")->State & (qke_tree::kOwnLock | qke_tree::kInheritedLock));
  EXPECT_FALSE(Named("main")->State & (qke_tree::kOwnLock | qke_tree::kInheritedLock));
  EXPECT_TRUE(Named("level_meter")->State & qke_tree::kOwnLock);
}

// Counts the help lookups of the class's own help.
int g_helpLookups = 0;
qk::DWORD CountingFinder(qk::DWORD, const char*, qk::DWORD, char*) {
  ++g_helpLookups;
  return vhelp::kHelpNotFound;
}

TEST_F(LayoutCommands, CtrlF1OpensTheHelpOfTheSelectedClass) {
  ide->Help->Finder = CountingFinder;
  g_helpLookups = 0;
  // Nothing selected: the window's help on the instruments, no class.
  Key(vcore::VK_F1, vcore::kcCtrl);
  EXPECT_EQ(0, g_helpLookups);
  Select({"second_meter"});
  Key(vcore::VK_F1, vcore::kcCtrl);
  EXPECT_EQ(1, g_helpLookups);
  ide->Help->Finder = vhelp::FindHelp;
}

TEST_F(LayoutCommands, AligningFromTheAlignDialog) {
  // The sizes page with a given width and the heights of the highest.
  ide->AlignSettings.AlignMode = 1u << amSizes;
  ide->AlignSettings.AlignTo = (1u << alGivenWidth) | (1u << alHighest);
  ide->AlignSettings.Width = 50;
  Select({"level_meter", "second_meter"});
  vtest::KeyPress(ide, 'A', 'a', vcore::kcAlt);
  vtest::KeyRelease(ide, 'A', 'a', vcore::kcAlt);
  host.Settle();
  CAlignDialog* dialog = OpenAlignDialog();
  ASSERT_NE(nullptr, dialog);
  EXPECT_TRUE(dialog->Option(alHighest)->Button->Checked());
  Press(*dialog, dialog->AlignButton);
  EXPECT_TRUE(qke_zoom::SameRect(TRect{10, 40, 50, 180}, InArea(Named("level_meter"))));
  EXPECT_TRUE(qke_zoom::SameRect(TRect{130, 40, 50, 180}, InArea(Named("second_meter"))));
  // Then the right edges from the horizontal page: the frame runs from 10
  // to 180.
  Press(*dialog, dialog->Mode[apHorizontal]);
  Press(*dialog, *dialog->Option(alRight)->Button);
  Press(*dialog, dialog->AlignButton);
  EXPECT_EQ(130, InArea(Named("level_meter")).x);
  EXPECT_EQ(130, InArea(Named("second_meter")).x);
  ExpectGolden("layout_aligned", AreaPicture());
  view::CEventHandler::Send(dialog, vcore::evCommand, kCmClose);
  host.Settle();
  EXPECT_EQ(nullptr, OpenAlignDialog());
  const std::string source = Source();
  EXPECT_TRUE(Holds(Section(source, "meter level_meter"), "position = 130, 40, 50, 180;")) << source;
  EXPECT_TRUE(Holds(Section(source, "meter second_meter"), "position = 130, 40, 50, 180;")) << source;
}

}  // namespace layout_tests
