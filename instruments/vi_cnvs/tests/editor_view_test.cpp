// The drawing editor view driven by real mouse and key events on the
// offscreen platform: clicks, Shift and Ctrl clicks, the rubber band, move
// and handle drags with and without snapping, objects created by a click
// and by vertices, arrow keys during a move, and the enabled commands of
// the tool bar after each.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "vi_cnvso/polyline.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvs_test::EditorFixture;
using vi_cnvs_test::RectText;
using vi_cnvso::CDrawObject;
using vcore::kcAlt;
using vcore::kcCtrl;
using vcore::kcShift;

// The commands of a selection (group only for the multi-selection,
// ungroup only for a group).
const std::string kSingle = "6208 6209 6210 6211 6212 6213 6214 6215 6216 6217 6219 6220 6221 6222 6225 6226 ";
const std::string kMulti = "6206 " + kSingle;
const std::string kGroup = "6207 " + kSingle;
const std::string kNone = "6217 6219 6220 6221 6222 6225 ";

class EditorView : public EditorFixture {};

TEST_F(EditorView, ClicksSelectAndShiftClicksKeepTheStackingOrder) {
  Scene();
  ClickAt(30, 30);
  EXPECT_EQ(a, editor->Selection);
  EXPECT_EQ(kSingle, Enabled());
  EXPECT_EQ(0, editor->Modified);  // a click without moving changes nothing
  EXPECT_EQ("(20,20,40,40)", DrawingRect(a));

  // B selected first, A added: the members follow the drawing, not the clicks.
  ClickAt(90, 30);
  ClickAt(30, 30, kcShift);
  ASSERT_EQ(2u, Members().size());
  EXPECT_EQ(a, Members()[0]);
  EXPECT_EQ(b, Members()[1]);
  EXPECT_EQ(kMulti, Enabled());
  EXPECT_EQ(std::string("Počet vybraných objektů: 2"_cz), status->MessageText);
  // The container is never in the drawing.
  EXPECT_EQ(4u, editor->Objects.count);

  // Shift-click of a member leaves the other one alone.
  ClickAt(30, 30, kcShift);
  EXPECT_EQ(b, editor->Selection);
  EXPECT_EQ(kSingle, Enabled());
  // Shift-click of the only selected object empties the selection.
  ClickAt(90, 30, kcShift);
  EXPECT_EQ(nullptr, editor->Selection);
  EXPECT_EQ(kNone, Enabled());
  EXPECT_STREQ("", status->MessageText);

  // A plain click selects the group; with Ctrl the box inside it (a press
  // on the selected group itself would move the group).
  ClickAt(110, 110);
  EXPECT_EQ(g, editor->Selection);
  EXPECT_EQ(kGroup, Enabled());
  ClickAt(30, 30);
  ClickAt(150, 140, kcCtrl);
  EXPECT_EQ(g2, editor->Selection);
  EXPECT_EQ(kSingle, Enabled());
  // Ctrl where no member lies inside the group's bounds: the group.
  ClickAt(150, 110, kcCtrl);
  EXPECT_EQ(g, editor->Selection);
}

// The palette's fill-mode buttons follow the selection's kind and look.
TEST_F(EditorView, FillModeButtonsFollowTheSelection) {
  Scene();
  const auto modes = [&] {
    std::string out;
    for (DWORD cmd : {6001u, 6002u, 6003u})
      out += std::string(palette.IsEnabled(cmd) ? "E" : "-") + (palette.IsChecked(cmd) ? "x" : ".");
    return out;
  };
  CDrawObject* frame = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectFrame, &draw);
  CDrawObject* line = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectLine, &draw);
  CDrawObject* text = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectText, &draw);
  frame->Look = vi_cnvso::kLookFill;
  text->Look = vi_cnvso::kLookBorder;
  const struct {
    CDrawObject* object;
    const char* want;
  } cases[] = {
      {a, "E.ExE."},      // a filled box with a border
      {frame, "-.E.Ex"},  // a frame never shows only its border
      {line, "Ex-.-."},   // a line is never filled
      {text, "E.-.E."},   // a text has no filled border
      {g, "-.-.-."},      // a group has none
  };
  for (const auto& c : cases) {
    editor->SetSelection(c.object);
    EXPECT_EQ(c.want, modes()) << c.object->Kind;
  }
  ClickAt(90, 30, kcShift);  // the multi-selection of the group and b
  ASSERT_EQ(2u, Members().size());
  EXPECT_EQ("-.-.-.", modes());
  // Without a selection the tool's kind decides: the ellipse tool.
  editor->ClearSelection();
  editor->Tool = 10;
  editor->SelectionChanged();
  // (Only which are enabled: the pressed button stays as it was.)
  const auto enabled = [&] {
    const std::string m = modes();
    return std::string() + m[0] + m[2] + m[4];
  };
  EXPECT_EQ("EEE", enabled());
  editor->Tool = 4;  // the line tool
  editor->SelectionChanged();
  EXPECT_EQ("E--", enabled());
  for (CDrawObject* o : {frame, line, text}) vi_cnvso::DisposeDrawObject(o);
}

TEST_F(EditorView, TheRubberBandTakesTopLevelObjectsWhollyInside) {
  Scene();
  std::string during;
  // A band round A and B; C lies partly inside, the group's member g1 wholly.
  Press(5, 5, 0,
        {Move(50, 50), Move(130, 125), [&] { during = status->MessageText; }, Release(130, 125)});
  EXPECT_EQ(std::string("Vybírací rámeček: x=5 y=5 w=126 d=121 "_cz), during);
  // The band's text gives way to the count of the objects it took.
  EXPECT_EQ(std::string("Počet vybraných objektů: 2"_cz), status->MessageText);
  ASSERT_EQ(2u, Members().size());
  EXPECT_EQ(a, Members()[0]);
  EXPECT_EQ(b, Members()[1]);
  EXPECT_EQ(kMulti, Enabled());

  // A band of 3 pixels selects nothing and empties the selection.
  Press(200, 5, 0, {Move(203, 8), Release(203, 8)});
  EXPECT_EQ(nullptr, editor->Selection);

  // Alt starts a band even on an object; with Shift it adds to the selection.
  ClickAt(30, 110);
  EXPECT_EQ(c, editor->Selection);
  Press(75, 15, kcAlt | kcShift, {Move(80, 20), Move(125, 65), Release(125, 65, kcAlt | kcShift)});
  ASSERT_EQ(2u, Members().size());
  EXPECT_EQ(b, Members()[0]);
  EXPECT_EQ(c, Members()[1]);
}

TEST_F(EditorView, BandCornersCountBothPixelsAtZoomOne) {
  Scene();
  std::string during;
  Press(180, 180, 0, {Move(180, 176), [&] { during = status->MessageText; }, Key(vcore::VK_RIGHT),
                      Key(vcore::VK_RIGHT), [&] { during = status->MessageText; }, Release(182, 176)});
  EXPECT_EQ(std::string("Vybírací rámeček: x=180 y=176 w=3 d=5 "_cz), during);
}

TEST_F(EditorView, MoveDragsWithTheThresholdSnappingAndArrowKeys) {
  Scene();
  ClickAt(30, 30);
  // Under 3 pixels: nothing changes.
  Press(30, 30, 0, {Move(32, 33), Release(32, 33)});
  EXPECT_EQ("(20,20,40,40)", DrawingRect(a));
  EXPECT_EQ(0, editor->Modified);

  // A move by (10, 10), then one unit right by the arrow key; the system
  // pointer follows the key.
  std::int32_t px = 0, py = 0;
  Press(30, 30, 0, {Move(40, 40), Key(vcore::VK_RIGHT), [&] { vcore::GetMouseXY(px, py); }, Release(41, 40)});
  EXPECT_EQ("(31,30,40,40)", DrawingRect(a));
  INT wantX = 41, wantY = 40;
  editor->ConvertToAbs(wantX, wantY);
  EXPECT_EQ(wantX, px);
  EXPECT_EQ(wantY, py);
  EXPECT_EQ(1, editor->Modified);
  EXPECT_EQ(a, editor->Selection);

  // With snapping to the grid (spacing 10, offset 5) the pointer snaps:
  // from the press at (40, 40), (57, 48) gives (55, 45), a move by (15, 5);
  // the arrow key then steps by a grid spacing.
  editor->ViewOptions |= vi_cnvsi::kOptSnapGrid;
  Press(40, 40, 0, {Move(57, 48), Key(vcore::VK_DOWN), Release(57, 48)});
  EXPECT_EQ("(46,45,40,40)", DrawingRect(a));

  // A move of the whole multi-selection by a plain click on a member.
  editor->ViewOptions &= ~vi_cnvsi::kOptSnapGrid;
  ClickAt(90, 30, kcShift);
  Press(90, 30, 0, {Move(95, 40), Release(95, 40)});
  EXPECT_EQ("(51,55,40,40)", DrawingRect(a));
  EXPECT_EQ("(85,30,40,40)", DrawingRect(b));
  EXPECT_EQ(2u, Members().size());
}

// A point beyond the visible area scrolls by one line step only when it
// went further out than before; the point is held at the area's edge and
// the status line shows it in drawing units.
TEST_F(EditorView, APointOutsideScrollsOnlyWhenItGoesFurtherOut) {
  editor->SetZoom(4.0f);
  scroller->ScrollTo(0, 0);
  const vcore::TRect v = editor->VisibleArea();
  ASSERT_GT(editor->Rect.w, v.w + 64);  // room to scroll
  const INT right = v.x + v.w;
  const INT y = v.y + 20;
  editor->LastScrollX = right - 10;  // as a drag starting inside leaves it
  editor->LastScrollY = y;
  const struct {
    INT x;
    INT scrolled;  // the scroll position after the call
  } steps[] = {{right + 40, 16}, {right + 40, 16}, {right + 38, 16}, {right + 45, 32}};
  for (const auto& s : steps) {
    INT x = s.x, py = y;
    bool inside = true;
    editor->TrackPoint(x, py, inside, false, true);
    EXPECT_EQ(scroller->ScrollX(), s.scrolled) << s.x;
    EXPECT_FALSE(inside) << s.x;
    const vcore::TRect now = editor->VisibleArea();
    EXPECT_EQ(x, now.x + now.w) << s.x;
    EXPECT_EQ(py, y);
    EXPECT_EQ(std::string(status->PositionText), "(" + std::to_string(x / 4) + "," + std::to_string(y / 4) + ")") << s.x;
  }
  // Back inside nothing scrolls and the point stays.
  INT x = editor->VisibleArea().x + 8, py = y;
  const INT back = x;
  bool inside = false;
  editor->TrackPoint(x, py, inside, false, true);
  EXPECT_TRUE(inside);
  EXPECT_EQ(x, back);
  EXPECT_EQ(scroller->ScrollX(), 32);
}

TEST_F(EditorView, AHandleDragResizesAndGroupsMoveTheirMembers) {
  Scene();
  ClickAt(30, 30);
  // The bottom-right corner (59, 59) to (79, 69).
  Press(59, 59, 0, {Move(70, 65), Move(79, 69), Release(79, 69)});
  EXPECT_EQ("(20,20,60,50)", DrawingRect(a));
  EXPECT_EQ(a, editor->Selection);
  // A member dragged inside its group stays relative to the group.
  ClickAt(150, 140, kcCtrl);
  ASSERT_EQ(g2, editor->Selection);
  Press(150, 140, 0, {Move(160, 145), Release(160, 145)});
  EXPECT_EQ("(50,35,30,30)", DrawingRect(g2));
}

TEST_F(EditorView, ABareClickCreatesABoxOfThreePixels) {
  Scene();
  editor->Tool = 6;
  ClickAt(150, 20);
  ASSERT_EQ(5u, editor->Objects.count);
  CDrawObject* made = static_cast<CDrawObject*>(editor->Objects.last);
  EXPECT_EQ(vi_cnvso::kObjectBox, made->Kind);
  EXPECT_EQ(made, editor->Selection);
  EXPECT_EQ("(150,20,4,4)", DrawingRect(made));
  EXPECT_EQ(0u, made->Flags & vi_cnvso::kObjectCreating);
  // With snapping the press point snaps first; the far corner stays 3
  // pixels from the press: (152, 63) gives (155, 65) to (155, 66).
  editor->ViewOptions |= vi_cnvsi::kOptSnapGrid;
  ClickAt(152, 63);
  EXPECT_EQ("(155,65,1,2)", DrawingRect(static_cast<CDrawObject*>(editor->Objects.last)));
}

TEST_F(EditorView, APolygonNeedsThreeVerticesBeforeADoubleClick) {
  Scene();
  editor->Tool = 5;
  testing::internal::CaptureStderr();
  Press(150, 150, 0,
        {Release(150, 150), Move(190, 150), DoubleClick(190, 150),  // two vertices: refused with a beep
         Move(192, 152), Click(192, 152),                           // within 3 pixels of the last: no vertex
         Move(170, 190), DoubleClick(170, 190)});                   // three: finished
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(5u, editor->Objects.count);
  auto* p = static_cast<vi_cnvso::CDrawPolyline*>(editor->Objects.last);
  ASSERT_EQ(vi_cnvso::kObjectPolygon, p->Kind);
  ASSERT_EQ(3u, p->Count);
  EXPECT_EQ(150, p->Vertices[0].XY[0].Value);
  EXPECT_EQ(190, p->Vertices[1].XY[0].Value);
  EXPECT_EQ(170, p->Vertices[2].XY[0].Value);
  EXPECT_EQ(190, p->Vertices[2].XY[1].Value);
  EXPECT_NE(std::string::npos, err.find("QK beep")) << err;
  EXPECT_EQ(p, editor->Selection);
  // A polyline is done after two.
  editor->Tool = 3;
  Press(20, 170, 0, {Release(20, 170), Move(60, 180), DoubleClick(60, 180)});
  ASSERT_EQ(6u, editor->Objects.count);
  auto* l = static_cast<vi_cnvso::CDrawPolyline*>(editor->Objects.last);
  EXPECT_EQ(vi_cnvso::kObjectPolyline, l->Kind);
  EXPECT_EQ(2u, l->Count);
}

}  // namespace
