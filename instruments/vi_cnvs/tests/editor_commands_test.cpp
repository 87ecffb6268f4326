// The drawing editor's commands on a drawing of five objects: stacking
// order, group and ungroup, duplicate, delete (command and the Del key),
// select all, mirror and turn, the tool and fill-mode changes of the
// palette, the view toggles and the new drawing. Selections are made by
// real clicks; the commands arrive as the tab sends them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "vi_cnvsi/param_window.h"
#include "vi_cnvso/group.h"

namespace {

using vcore::kcShift;
using vi_cnvs_test::EditorFixture;
using vi_cnvs_test::RectText;

// An attribute panel whose input field may hold the focus.
class CFocusPanel : public vi_cnvsi::CAttributeControl {
 public:
  bool Focus = false;
  vi_cnvso::CObjectCommon* Record = nullptr;
  void SetInstrument(vi_cnvs::CDrawHost*) override {}
  void ForgetView() override {}
  vi_cnvso::CObjectCommon* CurrentAttributes() override { return Record; }
  void Refresh() override {}
  bool InputHasFocus() override { return Focus; }
};

class EditorCommands : public EditorFixture {
 protected:
  CDrawObject* d = nullptr;
  CFocusPanel panel;

  void SetUp() override {
    EditorFixture::SetUp();
    // The palette's tool buttons after the mode buttons: radio i is tool i.
    for (int i = 0; i < vi_cnvsi::kPaletteToolButtons; ++i) palette.AddRadio(nullptr, nullptr, 7000 + i, "");
    Scene();
    d = Box(150, 20, 30, 30, 0x4040FF);
    editor->Objects.Append(d);
  }
  void TearDown() override {
    if (editor) editor->AttributePanel = nullptr;
    EditorFixture::TearDown();
  }

  std::string Name(CDrawObject* o) {
    const std::map<CDrawObject*, std::string> names = {{a, "a"}, {b, "b"}, {c, "c"}, {d, "d"}, {static_cast<CDrawObject*>(g), "g"}};
    const auto it = names.find(o);
    return it == names.end() ? "?" : it->second;
  }
  // The drawing's top-level objects, bottom first.
  std::string Order() {
    std::string out;
    for (vlist::CBListElem* e = editor->Objects.first; e; e = e->next)
      out += (out.empty() ? "" : " ") + Name(static_cast<CDrawObject*>(e));
    return out;
  }
  std::string Selected() {
    if (!editor->Selection) return "-";
    if (!editor->Container()) return Name(editor->Selection);
    std::string out;
    for (CDrawObject* o : Members()) out += (out.empty() ? "" : "+") + Name(o);
    return out;
  }
  // A point inside each object.
  void Pick(const std::string& names) {
    const std::map<char, std::pair<INT, INT>> at = {
        {'a', {30, 30}}, {'b', {90, 30}}, {'c', {30, 110}}, {'g', {110, 110}}, {'d', {160, 30}}};
    bool first = true;
    for (char n : names) {
      ClickAt(at.at(n).first, at.at(n).second, first ? 0 : DWORD(kcShift));
      first = false;
    }
  }
  void Command(DWORD cmd) { view::CView::Send(editor, vcore::evBroadcast, cmd); }
  // Whether the command beeped.
  bool Beeps(DWORD cmd) {
    testing::internal::CaptureStderr();
    Command(cmd);
    return testing::internal::GetCapturedStderr().find("QK beep") != std::string::npos;
  }
};

TEST_F(EditorCommands, StackingOrderMovesOnlyAroundNonMembers) {
  const struct {
    const char* pick;
    DWORD command;
    const char* order;
  } cases[] = {
      {"ac", 6208, "b g d a c"},  // to the front, keeping their own order
      {"dc", 6209, "c d a b g"},  // to the back, likewise
      {"a", 6210, "b a c g d"},   // one object changes place with the next
      {"cgd", 6210, "a b c g d"}, // already adjacent at the top: no change
      {"ac", 6210, "b a g c d"},
      {"d", 6211, "a b c d g"},
      {"bg", 6211, "b a g c d"},
      {"a", 6211, "a b c g d"},   // at the bottom already
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.pick) + " " + std::to_string(k.command));
    Pick(k.pick);
    const std::string before = Selected();
    editor->Modified = 0;
    Command(k.command);
    EXPECT_EQ(k.order, Order());
    EXPECT_EQ(before, Selected());
    EXPECT_EQ(1, editor->Modified);
    // Back to the scene's order for the next case.
    for (CDrawObject* o : {a, b, c, static_cast<CDrawObject*>(g), d}) {
      editor->Objects.Locate(o);
      editor->Objects.Remove();
      editor->Objects.Append(o);
    }
  }
  editor->ClearSelection();
  editor->Modified = 0;
  for (DWORD cmd : {6208u, 6209u, 6210u, 6211u, 6212u, 6213u, 6206u, 6207u}) EXPECT_TRUE(Beeps(cmd)) << cmd;
  EXPECT_EQ(0, editor->Modified);
  EXPECT_EQ("a b c g d", Order());
}

TEST_F(EditorCommands, GroupLandsOnTopAndUngroupLeavesTheChildrenUnselected) {
  Pick("ca");  // member order is the stacking order: a, c
  ASSERT_EQ("a+c", Selected());
  editor->Modified = 0;
  Command(6206);
  ASSERT_EQ("b g d ?", Order());
  auto* group = static_cast<vi_cnvso::CDrawGroup*>(editor->Objects.last);
  EXPECT_EQ(vi_cnvso::kObjectGroup, group->Kind);
  EXPECT_EQ(editor->Selection, group);
  EXPECT_EQ(&draw, group->Owner);
  EXPECT_TRUE(group->Flags & vi_cnvso::kObjectShown);
  EXPECT_EQ(1, editor->Modified);
  // The group's origin is the members' smallest x and y; the members lie
  // relative to it in their former order.
  vi_cnvso::TDrawPoint origin{};
  group->GetOrigin(origin);
  EXPECT_EQ(20, origin.x);
  EXPECT_EQ(20, origin.y);
  ASSERT_EQ(2u, group->Members.count);
  EXPECT_EQ(a, group->Members.first);
  EXPECT_EQ(c, group->Members.last);
  EXPECT_EQ("(0,80,40,40)", DrawingRect(c));
  // A press on a former member now takes the group.
  editor->ClearSelection();
  ClickAt(30, 110);
  EXPECT_EQ(group, editor->Selection);

  // Ungrouping a box beeps; the group's children go on top, unselected, at
  // their drawing places.
  editor->SetSelection(b);
  EXPECT_TRUE(Beeps(6207));
  editor->SetSelection(group);
  Command(6207);
  EXPECT_EQ("b g d a c", Order());
  EXPECT_EQ("-", Selected());
  EXPECT_EQ(nullptr, a->Parent);
  EXPECT_EQ("(20,20,40,40)", DrawingRect(a));
  EXPECT_EQ("(20,100,40,40)", DrawingRect(c));
  // A single selection cannot be grouped; a nested group is not ungrouped.
  editor->SetSelection(a);
  EXPECT_TRUE(Beeps(6206));
  EXPECT_EQ("b g d a c", Order());
  auto* inner = static_cast<vi_cnvso::CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup, &draw));
  g->AddMember(inner);
  editor->SetSelection(inner);
  Command(6207);
  EXPECT_EQ(g, inner->Parent);
  EXPECT_EQ(inner, editor->Selection);
}

TEST_F(EditorCommands, DuplicateSelectsTheCopiesTenUnitsFurther) {
  Pick("ab");
  Command(6212);
  ASSERT_EQ(7u, editor->Objects.count);
  const std::vector<CDrawObject*> copies = Members();
  ASSERT_EQ(2u, copies.size());
  EXPECT_EQ("(30,30,40,40)", DrawingRect(copies[0]));
  EXPECT_EQ("(90,30,40,40)", DrawingRect(copies[1]));
  EXPECT_EQ(copies[0], editor->Objects.last->prev);
  EXPECT_EQ(copies[1], editor->Objects.last);
  EXPECT_EQ("(20,20,40,40)", DrawingRect(a));
  EXPECT_EQ(1, editor->Modified);
  // A single object: its copy alone is selected and takes a press.
  Pick("d");
  Command(6212);
  ASSERT_NE(d, editor->Selection);
  EXPECT_EQ("(160,30,30,30)", DrawingRect(editor->Selection));
  CDrawObject* copy = editor->Selection;
  editor->ClearSelection();
  ClickAt(185, 55);
  EXPECT_EQ(copy, editor->Selection);
}

TEST_F(EditorCommands, DeleteAndTheDelKey) {
  Pick("ag");
  Command(6213);
  EXPECT_EQ("b c d", Order());
  EXPECT_EQ("-", Selected());
  a = g = nullptr;
  // Del without a selection marks the drawing changed all the same.
  editor->Modified = 0;
  Key(vcore::VK_DELETE)();
  vtest::PumpOnce();
  EXPECT_EQ(1, editor->Modified);
  EXPECT_EQ("b c d", Order());
  // Del while the panel's field has the focus is the field's.
  editor->AttributePanel = &panel;
  panel.Focus = true;
  Pick("b");
  Key(vcore::VK_DELETE)();
  vtest::PumpOnce();
  EXPECT_EQ("b c d", Order());
  panel.Focus = false;
  Key(vcore::VK_DELETE)();
  vtest::PumpOnce();
  EXPECT_EQ("c d", Order());
  // Properties mark the drawing changed whatever the window does.
  editor->Modified = 0;
  editor->SetSelection(c);
  EXPECT_EQ(1u, vtest::RunWithSteps<vi_cnvsi::CParameterWindow>(
                    [&] { Command(6226); }, {[](vi_cnvsi::CParameterWindow& w) {
                      vcore::TEvent close;
                      close.Kind = vcore::evCommand;
                      close.Code = vi_cnvsi::kCmdClose;
                      w.ReceiveEvent(&close);
                    }}));
  EXPECT_EQ(1, editor->Modified);
}

TEST_F(EditorCommands, NestedMembersOfAMultiSelectionStayInTheirGroup) {
  // (Such a selection comes from Shift and Ctrl clicks into a group.)
  const auto select = [&](std::vector<CDrawObject*> members) {
    auto* s = static_cast<vi_cnvso::CDrawSelection*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectSelection));
    s->SetZoom(1.0f, 1.0f);
    for (CDrawObject* o : members) s->AddMember(o);
    s->CalcBounds();
    editor->SetSelection(s);
  };
  // Nested members alone make no group.
  select({g1, g2});
  EXPECT_TRUE(Beeps(6206));
  EXPECT_EQ("a b c g d", Order());
  EXPECT_EQ(g, g1->Parent);
  // Deleted, only the top-level member goes.
  select({a, g1});
  Command(6213);
  EXPECT_EQ("b c g d", Order());
  EXPECT_EQ(2u, g->Members.count);
  EXPECT_EQ(g, g1->Parent);
  EXPECT_EQ("-", Selected());
}

TEST_F(EditorCommands, SelectAllTakesTheTopLevelObjectsBottomFirst) {
  Command(6217);
  EXPECT_EQ("a+b+c+g+d", Selected());
  Command(6213);
  EXPECT_EQ("", Order());
  editor->Objects.Append(Box(10, 10, 10, 10));
  Command(6217);
  EXPECT_EQ(editor->Objects.first, editor->Selection);
  EXPECT_EQ(nullptr, editor->Container());
}

TEST_F(EditorCommands, MirrorAndTurnKeepTheCentreOfTheBounds) {
  CDrawObject* wide = Box(20, 150, 60, 20);
  editor->Objects.Append(wide);
  editor->SetSelection(wide);
  Command(6214);
  // Mirrored about the pixel column 50 (x + w / 2): columns 20 to 79 become
  // 21 to 80.
  EXPECT_EQ("(21,150,60,20)", DrawingRect(wide));
  EXPECT_EQ(1, editor->Modified);
  Command(6216);
  // A quarter turn about (50, 160): 20 wide and 60 high about the same centre.
  const std::string turned = DrawingRect(wide);
  auto* box = static_cast<vi_cnvso::CDrawBox*>(wide);
  EXPECT_EQ(20, box->Rect[2].Value) << turned;
  EXPECT_EQ(60, box->Rect[3].Value) << turned;
  EXPECT_NEAR(50, box->Rect[0].Value + box->Rect[2].Value / 2, 1) << turned;
  EXPECT_NEAR(160, box->Rect[1].Value + box->Rect[3].Value / 2, 1) << turned;
  // An object selected inside a group turns about its own centre, in the
  // group's units, and the group stays where it was.
  editor->SetSelection(g2);
  const std::string before = DrawingRect(g2);
  Command(6216);
  EXPECT_EQ(before, DrawingRect(g2));  // a square turns onto itself
  vi_cnvso::TDrawPoint origin{};
  g->GetOrigin(origin);
  EXPECT_EQ(100, origin.x);
  // Nothing without a selection.
  editor->ClearSelection();
  editor->Modified = 0;
  Command(6215);
  EXPECT_EQ(0, editor->Modified);
}

TEST_F(EditorCommands, ToolChangeSetsTheFillModeTheToolAsks) {
  const struct {
    DWORD mode;
    int tool;
    bool selected;
    DWORD want;
  } cases[] = {
      {3, 2, false, 1},  // text: outline only
      {3, 4, false, 1},  // a line is never filled
      {1, 7, false, 2},  // a frame fills without a border
      {1, 6, false, 1},  // a box keeps its mode
      {3, 0, true, 3},   // the selection tool with a selection leaves it
      {3, 0, false, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.tool);
    if (k.selected)
      editor->SetSelection(a);
    else
      editor->ClearSelection();
    editor->FillMode = k.mode;
    palette.SetData(std::uint64_t(1) << k.tool);
    Command(6000);
    EXPECT_EQ(k.tool, editor->Tool);
    EXPECT_EQ(k.want, editor->FillMode);
    if (!k.selected) {
      const DWORD pressed = k.want == 3 ? 6002 : k.want == 2 ? 6003 : 6001;
      EXPECT_TRUE(palette.IsChecked(pressed) || !palette.IsEnabled(pressed));
    }
  }
  // The buttons past the palette's tools are not looked at.
  palette.SetData(std::uint64_t(1) << 13);
  Command(6000);
  EXPECT_EQ(0, editor->Tool);
}

TEST_F(EditorCommands, FillModeButtonsChangeTheSelection) {
  editor->SetSelection(a);
  editor->Modified = 0;
  const struct {
    DWORD command;
    INT look;
  } cases[] = {{6001, 1}, {6003, 2}, {6002, 3}};
  for (const auto& k : cases) {
    Command(k.command);
    EXPECT_EQ(k.look, a->Look) << k.command;
    EXPECT_EQ(DWORD(k.look), editor->FillMode);
    EXPECT_TRUE(palette.IsChecked(k.command));
    for (DWORD other : {6001u, 6002u, 6003u})
      if (other != k.command) {
        EXPECT_FALSE(palette.IsChecked(other)) << other;
      }
  }
  EXPECT_EQ(1, editor->Modified);
  // Without a selection only the view's mode changes.
  editor->ClearSelection();
  editor->Modified = 0;
  Command(6003);
  EXPECT_EQ(2u, editor->FillMode);
  EXPECT_EQ(0, editor->Modified);
}

TEST_F(EditorCommands, AttributeChangesReachTheSelectionThatHasThem) {
  vi_cnvso::CObjectCommon record;
  record.EnsureAttributes(vi_cnvso::kAllKinds, false);
  record.SetColor(vi_cnvso::kKindSolidPaper, 0x123456);
  const auto send = [&](DWORD cmd, DWORD info) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = cmd;
    e.Info = info;
    editor->ReceiveEvent(&e);
  };
  const auto paper = [](CDrawObject* o) {
    DWORD color = 0;
    o->Attributes->GetColor(vi_cnvso::kKindSolidPaper, color);
    return color;
  };
  // A multi-selection needs the panel's record.
  Pick("ab");
  send(6015, 5);
  EXPECT_EQ(0u, a->Attributes->PenWidth);
  EXPECT_EQ(0, editor->Modified);
  editor->AttributePanel = &panel;
  panel.Record = &record;
  send(6015, 5);
  EXPECT_EQ(5u, a->Attributes->PenWidth);
  EXPECT_EQ(5u, b->Attributes->PenWidth);
  EXPECT_EQ(1, editor->Modified);
  send(6016, vi_cnvso::kKindSolidPaper);
  EXPECT_EQ(0x123456u, paper(a));
  EXPECT_EQ(0x123456u, paper(b));
  send(6017, vi_cnvso::kPaperPattern);
  EXPECT_EQ(vi_cnvso::kPaperPattern, a->Attributes->GetPaperType());
  // A single selection: only c changes.
  Pick("c");
  editor->Modified = 0;
  send(6015, 3);
  EXPECT_EQ(3u, c->Attributes->PenWidth);
  EXPECT_EQ(5u, a->Attributes->PenWidth);
  EXPECT_EQ(1, editor->Modified);
  // Without a record no colour is given.
  panel.Record = nullptr;
  editor->Modified = 0;
  send(6016, vi_cnvso::kKindSolidPaper);
  EXPECT_EQ(0xFF8080u, paper(c));
  EXPECT_EQ(0, editor->Modified);
  record.FreeAttributes(&draw);
}

TEST_F(EditorCommands, ViewTogglesCheckTheirButtonsAndNewDrawingEmpties) {
  const struct {
    DWORD command, bit;
  } cases[] = {{6219, vi_cnvsi::kOptGrid},
               {6220, vi_cnvsi::kOptSnapGrid},
               {6221, vi_cnvsi::kOptGuides},
               {6222, vi_cnvsi::kOptSnapGuides}};
  for (const auto& k : cases) {
    const DWORD before = editor->ViewOptions;
    Command(k.command);
    EXPECT_EQ(before ^ k.bit, editor->ViewOptions) << k.command;
    EXPECT_TRUE(toolBar.IsChecked(k.command)) << k.command;
    Command(k.command);
    EXPECT_EQ(before, editor->ViewOptions) << k.command;
    EXPECT_FALSE(toolBar.IsChecked(k.command)) << k.command;
  }
  std::snprintf(editor->FileName, sizeof editor->FileName, "%s", "old.vdr");
  Pick("a");
  Command(6201);
  EXPECT_TRUE(editor->Objects.IsEmpty());
  EXPECT_EQ(nullptr, editor->Selection);
  EXPECT_STREQ("", editor->FileName);
  a = b = c = d = nullptr;
  g = nullptr;
}

}  // namespace
