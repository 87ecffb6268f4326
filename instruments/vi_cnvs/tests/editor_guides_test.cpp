// The drawing editor's guidelines, pointer feedback, attribute picker and
// right press, driven by real mouse events on the offscreen platform:
// guidelines pulled from the edge strips, caught within less than three
// pixels, moved, dropped outside (gone) or on the last row inside (kept),
// the exclusive-or line leaving no trace; the cursor and status position a
// move shows; the picker reading and giving attributes, into groups with
// Ctrl; the right press selecting and opening the parameter window.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

using vcore::kcCtrl;
using vcore::kcShift;
using vi_cnvs_test::EditorFixture;
using vi_cnvsi::CGuideline;

// The attribute panel as the editor sees it: one record, counted refreshes.
class CTestAttributePanel : public vi_cnvsi::CAttributeControl {
 public:
  vi_cnvso::CObjectCommon Record;
  int Refreshes = 0;
  void SetInstrument(vi_cnvs::CDrawHost*) override {}
  void ForgetView() override {}
  vi_cnvso::CObjectCommon* CurrentAttributes() override { return &Record; }
  void Refresh() override { ++Refreshes; }
};

class EditorGuides : public EditorFixture {
 protected:
  // "V40 H90 ", the guidelines in list order.
  std::string Lines() {
    std::string out;
    for (vlist::CListElem* e = editor->Guidelines.first; e; e = e->next) {
      auto* g = static_cast<CGuideline*>(e);
      out += (g->Vertical ? "V" : "H") + std::to_string(g->Position) + " ";
    }
    return out;
  }
  // A move without a button held.
  void Hover(INT x, INT y) {
    INT wx = x, wy = y;
    At(wx, wy);
    vtest::MouseMove(&host->win, wx, wy, 0);
    vtest::PumpOnce();
  }
  QImage Editor() {
    std::int32_t x = 0, y = 0;
    editor->PosInTop(x, y);
    return vtest::WindowImage(&host->win).copy(x, y, 200, 200);
  }
  static DWORD Paper(CDrawObject* o) {
    DWORD c = 0;
    o->Attributes->GetColor(vi_cnvso::kKindSolidPaper, c);
    return c;
  }
};

TEST_F(EditorGuides, GuidelinesArePulledFromTheStripsMovedAndDroppedOutside) {
  editor->ViewOptions |= vi_cnvsi::kOptGuides;
  const vcore::TRect v = editor->VisibleArea();
  ASSERT_GT(v.h, 200);  // the visible area reaches past the drawing

  // A vertical one from the left strip; the status shows where it goes.
  std::string during;
  Press(1, 50, 0, {Move(20, 50), Move(40, 52), [&] { during = status->PositionText; }, Release(40, 52)});
  EXPECT_EQ("(40,52)", during);
  EXPECT_EQ("V40 ", Lines());
  EXPECT_EQ(vi_cnvsi::csIdle, editor->CursorState);
  // A horizontal one from the top strip, at zoom 2 in drawing units.
  editor->SetZoom(2.0f);
  Press(100, 2, 0, {Move(100, 30), Move(100, 61), Release(100, 61)});
  EXPECT_EQ("V40 H30 ", Lines());
  editor->SetZoom(1.0f);

  // A click on a strip, or a move of three pixels, lays nothing.
  ClickAt(1, 120);
  Press(80, 1, 0, {Move(83, 4), Release(83, 4)});
  EXPECT_EQ("V40 H30 ", Lines());

  // Three pixels off the line misses it (the press is an empty band);
  // two pixels catches it.
  Press(43, 150, 0, {Move(60, 150), Move(70, 150), Release(70, 150)});
  EXPECT_EQ("V40 H30 ", Lines());
  Press(38, 150, 0, {Move(60, 150), Move(70, 150), Release(70, 150)});
  EXPECT_EQ("V70 H30 ", Lines());
  EXPECT_EQ(0, editor->Modified);  // guidelines are no part of the drawing

  // Dropped on the last row inside it stays; one row further it goes.
  Press(120, 31, 0, {Move(120, 60), Move(120, v.y + v.h - 1), Release(120, v.y + v.h - 1)});
  EXPECT_EQ("V70 H" + std::to_string(v.y + v.h - 1) + " ", Lines());
  Press(120, v.y + v.h - 1, 0, {Move(120, 100), Move(120, v.y + v.h), Release(120, v.y + v.h)});
  EXPECT_EQ("V70 ", Lines());

  // Hidden guidelines take no press: the strip gives a band, the line is
  // left where it is.
  editor->ViewOptions &= ~vi_cnvsi::kOptGuides;
  Press(1, 50, 0, {Move(20, 50), Release(20, 50)});
  Press(70, 150, 0, {Move(100, 150), Release(100, 150)});
  EXPECT_EQ("V70 ", Lines());
}

TEST_F(EditorGuides, TheDraggedLineIsDrawnByExclusiveOrAndLeavesNoTrace) {
  Scene();
  editor->ViewOptions |= vi_cnvsi::kOptGuides;
  editor->Select();
  const QImage before = Editor();
  QImage during;
  // Laid from the strip over the boxes and dropped outside again.
  Press(1, 50, 0,
        {Move(30, 50), Move(50, 50), [&] { during = vtest::WindowImage(&host->win); }, Move(30, 50),
         Move(-10, 50), Release(-10, 50)});
  EXPECT_EQ("", Lines());
  std::int32_t x = 0, y = 0;
  editor->PosInTop(x, y);
  during = during.copy(x, y, 200, 200);
  // While it moved, only its column changed, every other pixel of it.
  int changed = 0, column = 0;
  for (int j = 0; j < 200; ++j)
    for (int i = 0; i < 200; ++i)
      if (during.pixel(i, j) != before.pixel(i, j)) {
        ++changed;
        column += i == 50;
      }
  EXPECT_EQ(changed, column);
  EXPECT_GT(column, 50);  // dotted across the drawing's 200 rows
  EXPECT_TRUE(vtest::SameImage(before, Editor()));
}

TEST_F(EditorGuides, AMoveShowsTheCursorOfWhatAPressWouldDo) {
  Scene();
  editor->ViewOptions |= vi_cnvsi::kOptGuides;
  editor->AddGuideline(100, true);
  editor->AddGuideline(170, false);
  editor->SetSelection(a);  // a's handles at its corners (20, 20) ... (59, 59)
  const struct {
    INT x, y;
    DWORD tool;
    DWORD want;
    const char* position;
  } cases[] = {
      {1, 80, vi_cnvsi::kToolSelect, vi_cnvsi::csVerticalGuide, "(1,80)"},       // the left strip
      {150, 1, vi_cnvsi::kToolSelect, vi_cnvsi::csHorizontalGuide, "(150,1)"},   // the top strip
      {102, 80, vi_cnvsi::kToolSelect, vi_cnvsi::csVerticalGuide, "(102,80)"},   // near a guideline
      {150, 168, vi_cnvsi::kToolSelect, vi_cnvsi::csHorizontalGuide, "(150,168)"},
      {20, 20, vi_cnvsi::kToolSelect, vi_cnvsi::csCross, "(20,20)"},             // a handle
      {59, 59, 5, vi_cnvsi::csCross, "(59,59)"},                                 // also with a drawing tool
      {103, 80, vi_cnvsi::kToolSelect, vi_cnvsi::csIdle, "(103,80)"},            // three pixels off
      {102, 80, 5, vi_cnvsi::csIdle, "(102,80)"},                                // guidelines: selection tool only
      {90, 90, vi_cnvsi::kToolPicker, vi_cnvsi::csPipette, "(90,90)"},
  };
  for (const auto& c : cases) {
    editor->Tool = INT(c.tool);
    Hover(c.x, c.y);
    EXPECT_EQ(c.want, editor->CursorState) << c.x << "," << c.y;
    EXPECT_STREQ(c.position, status->PositionText) << c.x << "," << c.y;
  }
  // The handle test only looks: the selection keeps no grabbed handle.
  EXPECT_EQ(vi_cnvso::kNoHandle, a->GrabbedHandle);
  // Zoom mode: the magnifier, the position in drawing units.
  editor->Tool = vi_cnvsi::kToolSelect;
  editor->SetZoom(2.0f);
  editor->ZoomMode = 1;
  Hover(101, 61);
  EXPECT_EQ(vi_cnvsi::csMagnifier, editor->CursorState);
  EXPECT_STREQ("(50,30)", status->PositionText);
  editor->ZoomMode = 0;
  Hover(151, 151);
  EXPECT_EQ(vi_cnvsi::csIdle, editor->CursorState);
  EXPECT_STREQ("(75,75)", status->PositionText);
}

TEST_F(EditorGuides, ThePickerReadsAndGivesAttributesAndCtrlReachesIntoGroups) {
  Scene();
  CTestAttributePanel panel;
  editor->AttributePanel = &panel;
  editor->Tool = vi_cnvsi::kToolPicker;
  // A plain press reads b's attributes into the panel and changes nothing.
  ClickAt(90, 30);
  EXPECT_EQ(0x80FF80u, Paper(b));
  DWORD c = 0;
  ASSERT_NE(nullptr, panel.Record.Colors[vi_cnvso::kKindSolidPaper]);
  panel.Record.GetColor(vi_cnvso::kKindSolidPaper, c);
  EXPECT_EQ(0x80FF80u, c);
  EXPECT_EQ(1, panel.Refreshes);
  EXPECT_EQ(0, editor->Modified);
  EXPECT_EQ(nullptr, editor->Selection);
  // Shift gives them to a.
  ClickAt(30, 30, kcShift);
  EXPECT_EQ(0x80FF80u, Paper(a));
  EXPECT_EQ(1, editor->Modified);
  // Without Ctrl the group is hit, which has no attributes: nothing.
  ClickAt(150, 140, kcShift);
  EXPECT_EQ(0x808080u, Paper(g2));
  // With Ctrl the member inside: read g2's, give them to g1.
  ClickAt(150, 140, kcCtrl);
  panel.Record.GetColor(vi_cnvso::kKindSolidPaper, c);
  EXPECT_EQ(0x808080u, c);
  ClickAt(110, 110, kcShift | kcCtrl);
  EXPECT_EQ(0x808080u, Paper(g1));
  // A press on the paper does nothing.
  ClickAt(190, 10, kcShift);
  EXPECT_EQ(2, panel.Refreshes);
  // The shadows are never given: a frame keeps its own, takes the paper.
  CDrawObject* frame = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectFrame, &draw);
  frame->Look = vi_cnvso::kLookBorder;
  frame->Attributes->EnsureAttributes(vi_cnvso::kAllKinds & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
  frame->Attributes->SetColor(vi_cnvso::kKindTopShadow, 0x111111);
  frame->DragCreate({199, 99}, {160, 60});
  frame->SetZoom(1.0f, 1.0f);
  frame->CalcScreenCoords();
  editor->Objects.Append(frame);
  ASSERT_TRUE(frame->GetStyleMask() & vi_cnvso::KindBit(vi_cnvso::kKindTopShadow));
  CDrawObject* hit = nullptr;
  ASSERT_TRUE(editor->HitTest(180, 80, false, hit));
  ASSERT_EQ(frame, hit);
  panel.Record.EnsureAttributes(vi_cnvso::kAllKinds & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
  panel.Record.SetColor(vi_cnvso::kKindTopShadow, 0x222222);
  panel.Record.SetColor(vi_cnvso::kKindSolidPaper, 0x333333);
  ClickAt(180, 80, kcShift);
  DWORD shadow = 0;
  frame->Attributes->GetColor(vi_cnvso::kKindTopShadow, shadow);
  EXPECT_EQ(0x111111u, shadow);
  EXPECT_EQ(0x333333u, Paper(frame));
  editor->AttributePanel = nullptr;
  panel.Record.FreeAttributes(&draw);
}

// The parameter window's stand-in: it keeps the objects it was opened on
// and checks what it was given.
std::vector<CDrawObject*> gDialogObjects;
vi_cnvsi::CDrawingEditor* gDialogEditor = nullptr;
void RecordDialog(vi_cnvsi::CObjectEditNotifier& notifier, vlist::CBList& objects, CDrawObject* object) {
  EXPECT_EQ(gDialogEditor, notifier.Editor);
  EXPECT_EQ(object, notifier.Object);
  EXPECT_EQ(&gDialogEditor->Objects, &objects);
  gDialogObjects.push_back(object);
}

TEST_F(EditorGuides, ARightPressSelectsAndOpensTheParameterWindow) {
  Scene();
  gDialogObjects.clear();
  gDialogEditor = editor;
  const vi_cnvsi::TObjectDialogRunner runner = vi_cnvsi::ObjectDialogRunner;
  vi_cnvsi::ObjectDialogRunner = RecordDialog;
  const auto right = [&](INT x, INT y) {
    INT wx = x, wy = y;
    At(wx, wy);
    vtest::Click(&host->win, wx, wy, vcore::mbRight);
    vtest::PumpOnce();
  };
  right(190, 10);  // the paper: nothing
  EXPECT_EQ(nullptr, editor->Selection);
  EXPECT_TRUE(gDialogObjects.empty());
  right(30, 30);  // an unselected box: selected, its window opened
  EXPECT_EQ(a, editor->Selection);
  ASSERT_EQ(1u, gDialogObjects.size());
  EXPECT_EQ(a, gDialogObjects[0]);
  // A nested selection stays itself; a press on its group elsewhere takes
  // the group.
  ClickAt(150, 140, kcCtrl);
  ASSERT_EQ(g2, editor->Selection);
  right(150, 140);
  EXPECT_EQ(g2, editor->Selection);
  EXPECT_EQ(g2, gDialogObjects.back());
  right(110, 110);
  EXPECT_EQ(g, editor->Selection);
  EXPECT_EQ(g, gDialogObjects.back());
  // Command 6226 opens the selection's window and marks the drawing changed.
  editor->SetSelection(c);
  editor->Modified = 0;
  view::CEventHandler::Send(editor, vcore::evCommand, vi_cnvsi::kCmdProperties);
  EXPECT_EQ(c, gDialogObjects.back());
  EXPECT_EQ(1, editor->Modified);
  vi_cnvsi::ObjectDialogRunner = runner;
}

}  // namespace
