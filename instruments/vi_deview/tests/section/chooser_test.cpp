// The choosing side over a compiled application (data/section/chooser.qk):
// the chooser's tree for each user right against its golden, the index
// items of an array, the names the picker answers, the marks stored into
// the active group; the series dialog driven from inside its modal loop
// (marks kept across a group switch, OK and Cancel, the screen edge); the
// settings pane's rows, index items and mask box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../page_steps.h"
#include "../../../../platform/views/tests/golden_files.h"
#include "qk/cp1250.h"
#include "vi_cdeview/chooser.h"
#include "views/vgr.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "viewer_host.h"

using namespace qk::literals;

namespace {

using vi_basic_test::CSectionCompiler;
using vi_cdeview::CElementChooser;
using vi_cdeview::CGroupEditPane;
using vi_cdeview::CSeriesDialog;

// Pictures with text: a few pixels of a font build may differ.
constexpr int kTolerance = 48;
constexpr double kShare = 0.004;

// The tree as indented lines: text, "+" for a check mark.
void Dump(COutlineItemList* list, int level, std::string& out) {
  // A null list stands for an item without children, so the recursion ends there and an empty tree
  // leaves the text as it was.
  for (vlist::CListElem* e = list != nullptr ? list->first : nullptr; e != nullptr; e = e->next) {
    auto* item = SeriesItemOf(e);
    // The indent is two spaces a level: "[2]" under "levels[]" under "--NONAME--" is at level 3
    // and starts after six spaces.
    out += std::string(2 * level, ' ') + item->Text + (item->Checked() ? " +" : "") + "\n";
    Dump(item->Children, level + 1, out);
  }
}

// Searches depth first and answers the first match, a parent before its children, or null. The
// text is the item's own label, not a full name, so "T1" finds the leaf under Boiler1. The item
// still belongs to the tree.
CSeriesTreeItem* Find(COutlineItemList* list, const std::string& text) {
  for (vlist::CListElem* e = list != nullptr ? list->first : nullptr; e != nullptr; e = e->next) {
    auto* item = SeriesItemOf(e);
    if (item->Text == text) return item;
    if (CSeriesTreeItem* found = Find(item->Children, text)) return found;
  }
  return nullptr;
}

// Keeps one chooser in one window over the compiled application's chart. A non-null win means that
// the window, and in this fixture the chooser too, has been initialised and needs finishing; tests
// that open a dialog of their own leave it null.
class Chooser : public vi_deview_test::CChooserAppSuite {
 protected:
  void SetUp() override {
    CChooserAppSuite::SetUp();
    // A fatal failure inside the base SetUp returns from that function alone, so it has to be
    // asked for here before the chart is used.
    if (HasFatalFailure()) return;
    chart().ActivateGroup(false);
  }
  void TearDown() override {
    // Without a call of Show the chooser was never initialised, so it must not be finished either.
    // When it was, the chooser goes before the window it was placed in.
    if (win != nullptr) {
      chooser.Done();
      win->Done();
      delete win;
    }
  }
  // A chooser of both kinds with check boxes and swatches in a window.
  void Show(bool restricted) {
    win = new vwin::CWindow;
    win->Init(view::TRect{0, 0, 300, 330}, vwin::wsTitle | vwin::wsFrame, "Výběr"_cz);
    std::int32_t w = 0, h = 0;
    // The chooser fills the inside of the window, whose size is known after Init because the title
    // and the frame take their part of the 300 x 330.
    win->GetClientSize(w, h);
    chooser.Init(win, 0, 0, w, h, restricted, true, &chart(), &c, vi_cdeview::kGroupEditKinds | kSeriesSwatch);
    bg.Register(win);
  }
  std::string Tree() {
    std::string out;
    Dump(chooser.RootList, 0, out);
    return out;
  }
  // Answers the chart's own list, not a copy, so changes made by the chooser show in it. The group
  // must exist, as the result of GroupAt is used unchecked.
  vchart::CGroupItemList* Entries(DWORD group) { return chart().Groups->GroupAt(group)->Items; }

  view::CBackground bg;
  vwin::CWindow* win = nullptr;
  CElementChooser chooser;
};

TEST_F(Chooser, EachUserRightOffersItsElements) {
  // The rights are put into the chart before Show, and the tree is compared as text first, then
  // the window as a picture. The text pins down the items and their marks, the picture their
  // drawing.
  struct TCase {
    DWORD rights;
    bool masks;
    const char* golden;
    std::string tree;
  } cases[] = {
      {kRightsMask, true, "chooser_rights_mask",
       "Nearchivované\n  Boiler1\n    T1 +\n    T2\n  --NONAME--\n    flow\n    levels[] +\n      [2] +\n      [5] +\n"
       "Archivované\n  history\n    flow_history\n"_cz},
      {kRightsAll, true, "chooser_rights_all",
       "Nearchivované\n  Boiler1\n    T1 +\n    T2\n    note\n  --NONAME--\n    flow\n    levels[] +\n      [2] +\n"
       "      [5] +\n    pump_on\nArchivované\n  history\n    flow_history\n    t1_history\n"_cz},
      {kRightsNone, false, "chooser_rights_none", "Nearchivované\nArchivované\n"_cz},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.golden);
    chart().UserRights = k.rights;
    // Nothing puts the masks back, so a case that needs them cannot follow one that clears them;
    // the case without rights therefore stands last.
    if (!k.masks) chart().Masks.Clear();
    Show(true);
    EXPECT_EQ(Tree(), k.tree);
    ExpectGolden(k.golden, vtest::WindowImage(win), kTolerance, kShare);
    chooser.Done();
    win->Done();
    delete win;
    // Null tells TearDown that this round's window and chooser are already finished; otherwise
    // both would be finished a second time.
    win = nullptr;
    // The chooser is a member of the fixture, so a new one for the next round is built in the same
    // place. The last one built is destroyed with the fixture as usual.
    chooser.~CElementChooser();
    new (&chooser) CElementChooser;
  }
}

TEST_F(Chooser, ArrayIndexesPickerNamesAndStoring) {
  chart().UserRights = kRightsAll;
  Show(true);
  // An array is one item with empty brackets, and its shown elements are children labelled with
  // the bracketed index alone.
  CSeriesTreeItem* levels = Find(chooser.RootList, "levels[]");
  ASSERT_NE(levels, nullptr);
  ASSERT_NE(levels->Children, nullptr);
  ASSERT_EQ(levels->Children->count, 2u) << "only the indexes the chart shows";
  EXPECT_EQ(SeriesItemOf(levels->Children->first)->Text, "[2]");
  EXPECT_EQ(SeriesItemOf(levels->Children->last)->Text, "[5]");
  EXPECT_TRUE(SeriesItemOf(levels->Children->first)->Checked() && SeriesItemOf(levels->Children->last)->Checked());
  EXPECT_TRUE(levels->IsExpanded()) << "opened at the marked items";
  CSeriesTreeItem* t1 = Find(chooser.RootList, "T1");
  // Width, colour and axis come from the group's entry for Boiler1.T1, not from defaults: a newly
  // marked element would get width 2.
  EXPECT_EQ(t1->LineWidth, 3);
  EXPECT_EQ(t1->Colour, 0x00FF00);
  EXPECT_EQ(t1->AxisIndex, 0);
  EXPECT_EQ(SeriesItemOf(levels->Children->first)->AxisIndex, 1);
  EXPECT_EQ(chooser.TreeView()->CurrentItem, t1) << "the first marked item is selected";

  // The names the picker answers.
  char name[130] = {};
  chooser.TreeView()->SelectItem(Find(chooser.RootList, "Boiler1"));
  // The size passed is the highest index of the buffer, 129 for 130 characters, not its length.
  // The other text outputs in these tests follow the same rule.
  ASSERT_TRUE(chooser.GetChosenName(sizeof name - 1, name));
  EXPECT_STREQ(name, "Boiler1.*");
  // Selecting takes the name with its section, here the label of the unnamed one. The answer
  // leaves that label out, so "--NONAME--.flow" goes in and "flow" comes out.
  chooser.SelectByName(128, "--NONAME--.flow");
  ASSERT_EQ(chooser.TreeView()->CurrentItem, Find(chooser.RootList, "flow"));
  ASSERT_TRUE(chooser.GetChosenName(sizeof name - 1, name));
  EXPECT_STREQ(name, "flow");
  chooser.SelectByName(128, "Boiler1.T2");
  ASSERT_TRUE(chooser.GetChosenName(sizeof name - 1, name));
  EXPECT_STREQ(name, "Boiler1.T2");
  // The name is put together from the array item and its child: "levels[]" and "[5]" give
  // "levels[5]".
  chooser.TreeView()->SelectItem(SeriesItemOf(levels->Children->last));
  ASSERT_TRUE(chooser.GetChosenName(sizeof name - 1, name));
  EXPECT_STREQ(name, "levels[5]");
  chooser.TreeView()->SelectItem(SeriesItemOf(chooser.RootList->first));
  EXPECT_FALSE(chooser.GetChosenName(sizeof name - 1, name)) << "a kind root makes no name";

  // Unmarking removes the entry, marking adds one: the element's colour
  // or automatic, width 2.
  t1->SetChecked(false);
  Find(chooser.RootList, "flow")->SetChecked(true);
  Find(chooser.RootList, "T2")->SetChecked(true);
  // The marks go into the chart's active group, which is group 1 here, so its list is the one read
  // back.
  ASSERT_TRUE(chooser.StoreIntoGroup());
  vchart::CGroupItemList* entries = Entries(1);
  EXPECT_EQ(entries->Find("Boiler1.T1", 0), nullptr);
  const vchart::CGroupItem* t2 = entries->Find("Boiler1.T2", 0);
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(t2->Color, -1);
  EXPECT_EQ(t2->LineWidth, 2);
  const vchart::CGroupItem* flow = entries->Find("flow", 0);
  ASSERT_NE(flow, nullptr);
  // Blue is in the high byte of the colour and red in the low one, so 0xFF0000 is blue here.
  EXPECT_EQ(flow->Color, 0xFF0000) << "the element's colour attribute (blue)";
  EXPECT_EQ(flow->LineWidth, 2);
  // An entry whose mark was left alone keeps its settings through the storing, here its axis.
  EXPECT_NE(entries->Find("levels", 2), nullptr);
  EXPECT_STREQ(entries->Find("levels", 2)->AxisName, "Tlak");
  chart().ActiveGroup = 7;
  EXPECT_FALSE(chooser.StoreIntoGroup()) << "no group of that number";
}

// --- The picker -------------------------------------------------------------------------------

// The picker's window (a window of the test's background holding a chooser).
view::CNodeView* gPickerOwner = nullptr;
// Looks for a window among the owner's children that directly holds a chooser. Null means that no
// picker is open, which is used both to wait for the picker before a step and to see that it has
// closed. gPickerOwner must be set first.
vwin::CWindow* PickerWindow() {
  for (view::CView* v : gPickerOwner->Children())
    if (auto* w = dynamic_cast<vwin::CWindow*>(v))
      for (view::CView* c : w->Children())
        if (dynamic_cast<CElementChooser*>(c) != nullptr) return w;
  return nullptr;
}

// For use inside steps, while the picker is open: the window is taken without a null check. A
// reference cannot say "not found", so a failed search aborts the test program.
CElementChooser& PickerChooser() {
  for (view::CView* c : PickerWindow()->Children())
    if (auto* chooser = dynamic_cast<CElementChooser*>(c)) return *chooser;
  std::abort();
}

// Finds the button by its command code, which does not depend on the caption, and aborts when the
// picker has no such button.
vcont::CButton& PickerButton(std::uint32_t command) {
  for (view::CView* c : PickerWindow()->Children())
    if (auto* b = dynamic_cast<vcont::CButton*>(c); b != nullptr && b->Command == command) return *b;
  std::abort();
}

class Picker : public Chooser {
 protected:
  // Runs the modal picker with the steps played from inside its loop, and answers true when it
  // ended with a chosen name. The text is both input and output: it gives the name to select first
  // and needs room for 129 characters, as 128 is its highest index.
  bool Pick(char* text, std::vector<std::function<void()>> steps) {
    bool ok = false;
    // Set before the run, because the waiting condition at the end of the call searches this owner
    // from the start.
    gPickerOwner = &bg;
    vtest::RunWithSteps([&] { ok = vi_cdeview::ExecElementPicker(&bg, false, 100, 100, 80, 20, false, &chart(), -1,
                                                                 128, text); },
                        std::move(steps), [] { return PickerWindow() != nullptr; });
    return ok;
  }
  static void Press(std::uint32_t command) { ASSERT_TRUE(vtest::ClickOn(*PickerWindow(), PickerButton(command))); }
};

TEST_F(Picker, AnswersTheChosenNameOrNothing) {
  // One buffer serves the whole test: "flow" becomes "Boiler1.*" in the first run, and each later
  // run that ends without a choice must leave that in place.
  char text[130] = "flow";
  // The name given is selected; a section item answers section.*.
  ASSERT_TRUE(Pick(text, {[] {
                          CElementChooser& c = PickerChooser();
                          ASSERT_NE(c.TreeView()->CurrentItem, nullptr);
                          EXPECT_EQ(c.TreeView()->CurrentItem->Text, "flow") << "a bare name is of the unnamed section";
                          EXPECT_FALSE(c.TreeView()->CurrentItem->State & kSeriesCheckBox) << "no check boxes";
                          c.SelectByName(128, "Boiler1.T2");
                          COutlineItem* parent = nullptr;
                          // The section item is reached as the parent of its leaf T2, and
                          // selecting it turns the answer from one element into the mask of the
                          // section.
                          ASSERT_TRUE(c.TreeView()->GetParentItem(c.TreeView()->CurrentItem, parent));
                          c.TreeView()->SelectItem(parent);
                        },
                        [] { Press(vcore::cmOK); }}));
  EXPECT_STREQ(text, "Boiler1.*");
  // A kind root makes no name: the question, answered Yes, ends as Cancel.
  ASSERT_EQ(0, ::setenv("QK_MSGBOX_ANSWERS", "yes", 1));
  EXPECT_FALSE(Pick(text, {[] {
                          CElementChooser& c = PickerChooser();
                          c.TreeView()->SelectItem(OutlineItemOf(c.RootList->first));
                        },
                        [] { Press(vcore::cmOK); }}));
  ::unsetenv("QK_MSGBOX_ANSWERS");
  EXPECT_STREQ(text, "Boiler1.*") << "the text stays";
  EXPECT_FALSE(Pick(text, {[] { Press(vcore::cmCancel); }}));
  EXPECT_STREQ(text, "Boiler1.*");
  // The picker holds the mouse: a press over another window cancels it.
  vwin::CWindow other;
  // Placed well away from the picker, which opens near 100, 100, so that the click lands outside
  // it.
  other.Init(view::TRect{600, 400, 120, 80}, vwin::wsTitle | vwin::wsFrame, "Jiné"_cz);
  bg.Register(&other);
  // T2 is selected first so that a press wrongly taken as OK would show: the text would become
  // "Boiler1.T2".
  EXPECT_FALSE(Pick(text, {[] { PickerChooser().SelectByName(128, "Boiler1.T2"); },
                           [&other] { vtest::Click(&other, 30, 40); }}));
  EXPECT_STREQ(text, "Boiler1.*");
  EXPECT_EQ(PickerWindow(), nullptr);
  other.Done();
}

// The inspector's element name editor: the name shown in quotes, written
// as it stands or as a literal for a mask; its button opens the picker
// under the cell and takes the chosen name; the box's own edits mark it
// modified.
TEST_F(Picker, TheElementNameEditorOfTheInspector) {
  // The value goes into Init, shown is what the box then displays, and written is what
  // GetCellString gives back.
  struct TCellCase {
    const char* value;
    const char* shown;
    const char* written;
  };
  // Blanks around a name are dropped, so " temp\t" is shown as 'temp' and written as temp. A mask
  // such as sec*.val keeps its quotes when written, and quotes already given are not doubled. An
  // empty value shows as two quotes and writes nothing.
  for (const TCellCase& k : {TCellCase{" temp\t", "'temp'", "temp"}, TCellCase{"sec*.val", "'sec*.val'", "'sec*.val'"},
                             TCellCase{"'flow'", "'flow'", "flow"}, TCellCase{"", "''", "kept"}}) {
    vi_cdeview::CElementCellEdit edit;
    edit.Init(&chart(), 8, "variable", 128, k.value);
    EXPECT_EQ(edit.EditBox.Text(), k.shown) << k.value;
    EXPECT_EQ(edit.IsDefined() != 0, k.value[0] != 0) << k.value;
    // The buffer starts with a known word, so the empty value can be seen to leave the output
    // untouched.
    char cell[64] = "kept";
    edit.GetCellString(sizeof cell - 1, cell);
    EXPECT_STREQ(cell, k.written) << k.value;
    EXPECT_FALSE(edit.IsModified());
    edit.Done();
  }
  auto* edit = new vi_cdeview::CElementCellEdit;
  edit->Init(&chart(), 8, "variable", 128, "flow");
  bg.Register(edit);
  qk_sdi::CEditPane* clone = nullptr;
  // The clone belongs to the caller, who finishes and deletes it below. It must be of the derived
  // type and carry the chart as its context.
  edit->CreateClone(clone);
  ASSERT_NE(dynamic_cast<vi_cdeview::CElementCellEdit*>(clone), nullptr) << "the clone is an element editor too";
  EXPECT_EQ(static_cast<vi_cdeview::CElementCellEdit*>(clone)->Context, &chart());
  clone->Done();
  delete clone;
  // The picker is opened by the editor itself here, not through Pick, so the owner for the search
  // has to be set by hand.
  gPickerOwner = &bg;
  // The browse button: the picker opens at the name, the choice replaces it.
  vtest::RunWithSteps([&] { view::CEventHandler::Send(edit, vcore::evCommand, vi_dlg::kBrowseCommand); },
                      {[] {
                         CElementChooser& c = PickerChooser();
                         ASSERT_NE(c.TreeView()->CurrentItem, nullptr);
                         EXPECT_EQ(c.TreeView()->CurrentItem->Text, "flow");
                         c.SelectByName(128, "Boiler1.T2");
                       },
                       [] { Press(vcore::cmOK); }},
                      [] { return PickerWindow() != nullptr; });
  // The chosen name replaces the text without quotes, unlike a value given to Init, and reads back
  // the same.
  EXPECT_EQ(edit->EditBox.Text(), "Boiler1.T2");
  EXPECT_TRUE(edit->IsModified());
  char cell[64] = {};
  edit->GetCellString(sizeof cell - 1, cell);
  EXPECT_STREQ(cell, "Boiler1.T2");
  // Cancel changes nothing.
  edit->Modified = false;
  // The flag was cleared just before, so what it says after Cancel comes from this run and not
  // from the earlier choice.
  vtest::RunWithSteps([&] { view::CEventHandler::Send(edit, vcore::evCommand, vi_dlg::kBrowseCommand); },
                      {[] { Press(vcore::cmCancel); }}, [] { return PickerWindow() != nullptr; });
  EXPECT_EQ(edit->EditBox.Text(), "Boiler1.T2");
  EXPECT_FALSE(edit->IsModified());
  // Typing into the box marks the editor modified and takes the text.
  edit->EditBox.SetText("'levels[2]'");
  // The test sends the box's change notice itself; it is this notice that the editor answers by
  // marking itself modified.
  view::CEventHandler::Send(edit, vcore::evCommand, vcont::ncTextChanged);
  EXPECT_TRUE(edit->IsModified());
  // Leaving the editor copies the box's text into Value as typed, quotes included. The quotes go
  // when the cell string is made, since levels[2] is a plain name and not a mask.
  edit->Deactivate(0, nullptr);
  EXPECT_STREQ(edit->Value, "'levels[2]'");
  edit->GetCellString(sizeof cell - 1, cell);
  EXPECT_STREQ(cell, "levels[2]");
  // The background outlives the editor, so it has to let go of it before the editor is finished
  // and deleted.
  bg.Forget(edit);
  edit->Done();
  delete edit;
}

// --- The series dialog ------------------------------------------------------------------------

class SeriesDialog : public Chooser {
 protected:
  // Runs the dialog on the copy with steps from inside its loop.
  bool Run(CDataViewerChart& copy, INT x, std::vector<std::function<void(CSeriesDialog&)>> steps) {
    // The answer is true for OK. The copy is edited in place and stays the caller's to finish and
    // delete.
    bool answer = false;
    const std::size_t ran = vtest::RunWithSteps<CSeriesDialog>(
        [&] { answer = vi_cdeview::ExecSeriesDialog(&bg, false, x, 40, true, &copy, &c); }, std::move(steps), &bg);
    // Guards against a dialog that never opened: the expectations inside the steps would then be
    // skipped without a failure.
    EXPECT_GT(ran, 0u);
    return answer;
  }
  // Searches the tree anew on each call, so a step need not hold an item pointer across a group
  // switch. The result is null for an unknown label, and the callers use it unchecked.
  static CSeriesTreeItem* Item(CSeriesDialog& d, const char* text) { return Find(d.Pane.Chooser.RootList, text); }
  // Does what a user's choice in the group box does: sets the row, then delivers the confirming
  // event with the box as its sender. The row number equals the group number here.
  static void SwitchGroup(CSeriesDialog& d, INT number) {
    d.Pane.GroupBox.SetSelIndex(number);
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = vcont::ncSelectionConfirmed;
    ev.Data = &d.Pane.GroupBox;
    d.Pane.ReceiveEvent(&ev);
  }
  static void Press(CSeriesDialog& d, view::CView& button) { ASSERT_TRUE(vtest::ClickOn(d, button)); }
};

TEST_F(SeriesDialog, MarksSurviveAGroupSwitchAndOKStoresThem) {
  chart().UserRights = kRightsAll;
  // The dialog works on a clone, so the test can tell what reached the copy from what reached the
  // viewer's chart.
  CDataViewerChart* copy = chart().Clone();
  const bool ok = Run(*copy, 100,
                      {[](CSeriesDialog& d) {
                         ASSERT_TRUE(Item(d, "T1")->Checked());
                         // Space on the selected leaf toggles it off; T2 on.
                         d.Pane.Chooser.TreeView()->Select();
                         // The key goes to the window and acts on the tree's current item, which
                         // is T1 as the first marked one; the tree was selected just before to
                         // receive it.
                         vtest::KeyPress(&d, vcore::VK_SPACE, ' ');
                         EXPECT_FALSE(Item(d, "T1")->Checked());
                         Item(d, "T2")->SetChecked(true);
                         SwitchGroup(d, 2);
                         EXPECT_FALSE(Item(d, "T2")->Checked()) << "group 2 shows flow only";
                         EXPECT_TRUE(Item(d, "flow")->Checked());
                         SwitchGroup(d, 1);
                         EXPECT_TRUE(Item(d, "T2")->Checked()) << "the marks of group 1 came back";
                         EXPECT_FALSE(Item(d, "T1")->Checked());
                         // Marked after the last group switch, so no switch can have stored it and
                         // its entry below must come from OK.
                         Item(d, "pump_on")->SetChecked(true);
                       },
                       [](CSeriesDialog& d) { Press(d, d.OK); }});
  EXPECT_TRUE(ok);
  vchart::CGroupItemList* entries = copy->Groups->GroupAt(1)->Items;
  EXPECT_EQ(entries->Find("Boiler1.T1", 0), nullptr);
  EXPECT_NE(entries->Find("Boiler1.T2", 0), nullptr);
  EXPECT_NE(entries->Find("pump_on", 0), nullptr) << "OK stored the marks of the active group";
  EXPECT_EQ(copy->ActiveGroup, 1u);
  EXPECT_NE(chart().Groups->GroupAt(1)->Items->Find("Boiler1.T1", 0), nullptr) << "the viewer's own chart untouched";
  copy->Done();
  delete copy;
}

TEST_F(SeriesDialog, CancelLeavesTheGroupsAndTheDialogStaysOnTheScreen) {
  chart().UserRights = kRightsAll;
  CDataViewerChart* copy = chart().Clone();
  const INT screen = vgr::GetWidth();
  // Asks for a left edge 24 pixels before the end of the screen, less than the dialog needs, so it
  // has to be moved to fit.
  const bool ok = Run(*copy, screen - 24,
                      {[screen](CSeriesDialog& d) {
                         EXPECT_EQ(d.Rect.x + d.Rect.w, screen) << "moved left to end at the edge";
                         EXPECT_EQ(d.WinTitle(), "Skupiny");
                         // One mark is added and one taken away, so Cancel is checked against both
                         // a new entry and a lost one.
                         Item(d, "T2")->SetChecked(true);
                         Item(d, "T1")->SetChecked(false);
                       },
                       [](CSeriesDialog& d) { Press(d, d.Cancel); }});
  EXPECT_FALSE(ok);
  vchart::CGroupItemList* entries = copy->Groups->GroupAt(1)->Items;
  EXPECT_NE(entries->Find("Boiler1.T1", 0), nullptr);
  EXPECT_EQ(entries->Find("Boiler1.T2", 0), nullptr);
  // The three are Boiler1.T1, levels[2] and levels[5], as before the dialog.
  EXPECT_EQ(entries->count, 3u);
  copy->Done();
  delete copy;
}

// --- The settings pane in the group editing pane ----------------------------------------------

class SettingsPane : public Chooser {
 protected:
  // Builds the group editing pane in the fixture's window in place of the plain chooser. Changes
  // to the rights, the view mode or the tool content belong before it, because the pane is laid
  // out from them.
  void ShowPane() {
    chart().UserRights = kRightsAll;
    win = new vwin::CWindow;
    win->Init(view::TRect{0, 0, 460, 330}, vwin::wsTitle | vwin::wsFrame, "Skupiny");
    pane.Init(view::TRect{0, 0, 440, 300}, false, true, &chart(), &c, true);
    win->Register(&pane);
    bg.Register(win);
  }
  void TearDown() override {
    if (win != nullptr) {
      pane.Done();
      win->Done();
      delete win;
      // The null pointer makes the base TearDown skip its own chooser, which these tests never
      // initialise, and keeps the window from being deleted twice.
      win = nullptr;
    }
    Chooser::TearDown();
  }
  CSeriesTreeItem* Item(const char* text) { return Find(pane.Chooser.RootList, text); }
  void Select(const char* text) { pane.Chooser.TreeView()->SelectItem(Item(text)); }
  CSeriesSettingsPane& S() { return pane.SeriesPane; }
  // The labels are taken in the order the pane keeps them, so a comparison checks their order as
  // well as which ones exist.
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    for (vcont::CStaticText* l : S().Labels) out.push_back(l->Text());
    return out;
  }
  CGroupEditPane pane;
};

TEST_F(SettingsPane, ChartModeRowsIndexItemsAndTheMaskBox) {
  ShowPane();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Osa:", "Tloušťka čáry:"_cz, "Barva:", "Index pole:", "Maska:",
                                               "Popis:"}));
  EXPECT_FALSE(pane.GroupBox.IsDisabled()) << "the tool content has change_group";
  EXPECT_EQ(pane.GroupLabel.HotPos, 0) << "the group label's access key, its first letter";
  EXPECT_EQ(pane.GroupBox.GetString(2), "--NONAME--");
  // A checked numeric leaf enables its controls; text and flag keep the mask off.
  Select("T1");
  EXPECT_FALSE(S().MaskBox->IsDisabled());
  EXPECT_FALSE(S().WidthBox->IsDisabled());
  EXPECT_EQ(S().WidthBox->GetValue(), 3);
  // Row 1 of the box stands for axis index 0, the one T1 has: the rows are one ahead of the axis
  // indexes.
  EXPECT_EQ(S().AxisBox->GetSelIndex(), 1);
  for (const char* text : {"note", "pump_on"}) {
    // Neither element is in the group, so it is marked before it is selected. The state of the
    // boxes then comes from the kind of the element and not from a missing mark.
    Item(text)->SetChecked(true);
    Select(text);
    EXPECT_TRUE(S().MaskBox->IsDisabled()) << text;
    EXPECT_FALSE(S().DescriptionBox->IsDisabled()) << text;
  }
  Select("Boiler1");
  for (view::CView* control : {static_cast<view::CView*>(S().AxisBox), static_cast<view::CView*>(S().WidthBox),
                               static_cast<view::CView*>(S().MaskBox), static_cast<view::CView*>(S().DescriptionBox)})
    EXPECT_TRUE(control->IsDisabled()) << "a section item";
  // Indexes 5, 2 and 9 of levels[] (shown: 2 and 5) give [2], [5], [9];
  // one out of range or present already adds nothing.
  Select("levels[]");
  ASSERT_FALSE(S().IndexBox->IsDisabled());
  ASSERT_FALSE(S().AddButton->IsDisabled());
  CSeriesTreeItem* levels = Item("levels[]");
  // Emptied after the selection, so the array stays the current item while its list starts without
  // the shown [2] and [5]. With them in place the first two additions would be refused as
  // duplicates.
  levels->Children->Clear();
  struct {
    INT index;
    bool added;
  } steps[] = {{5, true}, {2, true}, {9, true}, {2, false}, {11, false}, {0, false}};
  // The additions come as 5, 2, 9 to show that the items are sorted by index. The second 2 is a
  // duplicate, and 11 and 0 lie just outside the array's bounds of 1 to 10.
  for (const auto& k : steps) {
    S().IndexBox->SetValue(k.index);
    if (S().IndexBox->GetValue() != k.index) {
      // The box keeps its range: an index outside it cannot be typed.
      EXPECT_FALSE(k.added);
      // The range of the box is widened by force so that the bad index reaches AddIndexItem and
      // its own check is tried too. The wider range stays for the steps after it.
      S().IndexBox->Min = 0;
      S().IndexBox->Max = 20;
      S().IndexBox->SetValue(k.index);
    }
    EXPECT_EQ(S().AddIndexItem(), k.added) << k.index;
  }
  std::string order;
  for (vlist::CListElem* e = levels->Children->first; e != nullptr; e = e->next) {
    auto* item = SeriesItemOf(e);
    order += item->Text;
    // An added item is marked at once and gets the same parts as a shown element, with the default
    // width of 2.
    EXPECT_TRUE(item->Checked() && item->Has(kSeriesSwatch) && item->Has(kSeriesCheckBox) && item->Has(kSeriesIndex));
    EXPECT_EQ(item->LineWidth, 2);
  }
  EXPECT_EQ(order, "[2][5][9]");
  ExpectGolden("group_edit_pane", vtest::WindowImage(win), kTolerance, kShare);
  // The group label's access key selects the group box.
  pane.Chooser.TreeView()->Select();
  ASSERT_FALSE(pane.GroupBox.IsSelected());
  vtest::KeyPress(win, 'S', 0, vcore::kcAlt);
  EXPECT_TRUE(pane.GroupBox.IsSelected()) << "Alt+S selects the group box";
}

// The index box names the index in the current item's label only in the
// picker's reduced form, on each change and on the picker's 1237; the
// full form adds index items instead and leaves the label.
TEST_F(SettingsPane, OnlyTheReducedFormWritesTheIndexIntoTheLabel) {
  ShowPane();
  CSeriesSettingsPane reduced;
  reduced.Init(view::TRect{0, 0, 110, 160}, &chart(), false);
  // Both panes work on the same tree and the same current item, so the one label shows which of
  // the two forms writes the index.
  reduced.Tree = pane.Chooser.TreeView();
  EXPECT_EQ(reduced.AddButton, nullptr);
  EXPECT_EQ(reduced.MaskBox, nullptr);
  Select("levels[]");
  CSeriesTreeItem* levels = Item("levels[]");
  ASSERT_NE(levels, nullptr);
  S().IndexBox->SetValue(3);
  // Setting the value is followed by a notice sent by hand, so the pane's reaction to a change is
  // tried separately from the box.
  chart_test::Notify(S(), *S().IndexBox, vcont::ncTextChanged);
  EXPECT_EQ(levels->Text, "levels[]") << "the full form";
  vcore::TEvent picker;
  picker.Kind = vcore::evBroadcast;
  picker.Code = kSeriesPickerIndex;
  S().ReceiveEvent(&picker);
  EXPECT_EQ(levels->Text, "levels[]") << "the full form ignores the picker's report";
  reduced.IndexBox->SetValue(3);
  chart_test::Notify(reduced, *reduced.IndexBox, vcont::ncTextChanged);
  EXPECT_EQ(levels->Text, "levels[3]");
  // No change notice follows this value, so the new label must come from the picker's report
  // alone. The index replaces the earlier one: "levels[3]" becomes "levels[4]".
  reduced.IndexBox->SetValue(4);
  // Kind and code are set again so that this delivery does not depend on what the full form left
  // in the event.
  picker.Kind = vcore::evBroadcast;
  picker.Code = kSeriesPickerIndex;
  reduced.ReceiveEvent(&picker);
  EXPECT_EQ(levels->Text, "levels[4]") << "the picker's report";
  reduced.Done();
}

TEST_F(SettingsPane, TableModeShowsTheIndexAndTheMaskOnly) {
  // View mode 1 is the table, and the lowest bit of the tool content is change_group. Both are set
  // before the pane is built.
  chart().ViewMode = 1;
  chart().ToolContent &= ~1u;
  ShowPane();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Index pole:", "Maska:"}));
  // The controls left out in table mode are null pointers, not disabled boxes, so code that uses
  // them has to check first.
  EXPECT_EQ(S().AxisBox, nullptr);
  EXPECT_EQ(S().WidthBox, nullptr);
  EXPECT_EQ(S().DescriptionBox, nullptr);
  // The button separates this from the picker's reduced form, which has neither the button nor the
  // mask box.
  ASSERT_NE(S().AddButton, nullptr);
  EXPECT_TRUE(pane.GroupBox.IsDisabled()) << "no change_group in the tool content";
  EXPECT_FALSE(Item("T1")->Has(kSeriesSwatch)) << "no swatches in table mode";
}

}  // namespace
