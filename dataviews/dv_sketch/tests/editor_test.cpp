// The editor driven by mouse and key input through its window: drawing
// each family of objects with its tool (a bare click making nothing, point
// lists segment by segment, n-gons, texts typed in place and an empty new
// text removed), selecting by click, by a rubber band and with Shift,
// moving with and without the grid and the centre modifier, resizing by a
// corner with the percentages shown, the drag threshold, scrolling while
// the pointer is held outside, deleting a selection group, the commands of
// a read-only drawing, the hover cursors, and the keys typed while the
// button is held.
#include "editor_fixture.h"

#include "../../../platform/views/tests/key_log.h"
#include "../../../platform/views/tests/golden_files.h"

#include <cstring>

#include "qk/cp1250.h"
#include "views/vgr.h"
#include "views/vmenu.h"

using namespace qk::literals;

namespace sketch_test {
namespace {

using draw_obj::CDrawingObject;

class Editor : public EditorTest {};

struct TBoxWant {
  std::uint8_t tool;
  std::uint32_t mods;
  TPoint from, to;
  std::uint32_t x, y, w, h;
};

TEST_F(Editor, EachBoxToolDrawsItsObjectAndABareClickDrawsNothing) {
  // Line, rectangle, square from its centre (Alt), ellipse.
  const TBoxWant cases[] = {
      {draw_obj::kLine, 0, {50, 60}, {120, 90}, B(50), B(60), 70, 30},
      {draw_obj::kRectangle, 0, {20, 30}, {80, 70}, B(20), B(30), 61, 41},
      {draw_obj::kSquare, vcore::kcAlt, {200, 100}, {230, 110}, B(170), B(70), 61, 61},
      {draw_obj::kEllipse, 0, {100, 150}, {160, 200}, B(100), B(150), 61, 51},
  };
  std::size_t count = 0;
  for (const TBoxWant& c : cases) {
    pic_->Tool = c.tool;
    Drag({c.from, {c.from.x + 10, c.from.y + 5}, c.to}, c.mods);
    const std::vector<CDrawingObject*> objects = Objects();
    ASSERT_EQ(objects.size(), ++count) << int(c.tool);
    const CDrawingObject* o = objects.back();
    EXPECT_EQ(o->Kind, c.tool);
    EXPECT_EQ(o->X, c.x) << int(c.tool);
    EXPECT_EQ(o->Y, c.y) << int(c.tool);
    EXPECT_EQ(o->Width, c.w) << int(c.tool);
    EXPECT_EQ(o->Height, c.h) << int(c.tool);
    EXPECT_EQ(pic_->Selected, o);
    EXPECT_EQ(o->State & draw_obj::stCentred, 0);  // only for the drag
  }
  EXPECT_FALSE(pic_->Saved);
  EXPECT_EQ(pic_->Empty, 0);
  // A press and release at one point makes no line, box or square.
  for (std::uint8_t tool : {draw_obj::kLine, draw_obj::kRectangle, draw_obj::kSquare}) {
    pic_->Tool = tool;
    Click({300, 250});
    EXPECT_EQ(Objects().size(), count) << int(tool);
    EXPECT_EQ(pic_->Selected, nullptr);
  }
}

TEST_F(Editor, APolylineGrowsSegmentBySegmentAndAFiveGonTakesTheVertexCount) {
  pic_->Tool = draw_obj::kPolyline;
  // The first segment by a drag; the second starts with a move of the
  // button up and ends with a click; the third likewise; a key then ends
  // the line.
  Script(Press({40, 40}), {Move({60, 50}), Move({100, 40}), Release({100, 40}),
                           Move({110, 80}, 0), Move({120, 100}, 0), Press({120, 100}), Release({120, 100}),
                           Move({160, 100}, 0), Move({170, 60}, 0), Press({170, 60}), Release({170, 60}),
                           Key(vcore::VK_ESCAPE, 0x1B)});
  ASSERT_EQ(Objects().size(), 1u);
  auto* line = static_cast<draw_obj::CPointListObject*>(Objects()[0]);
  ASSERT_EQ(line->PointCount, 4);
  const std::uint32_t want[4][2] = {{B(40), B(40)}, {B(100), B(40)}, {B(120), B(100)}, {B(170), B(60)}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(line->Points[i].x, want[i][0]) << i;
    EXPECT_EQ(line->Points[i].y, want[i][1]) << i;
  }
  EXPECT_EQ(line->X, B(40));
  EXPECT_EQ(line->Width, 130u);

  pic_->Tool = draw_obj::kNgon;
  pic_->NgonVertices = 5;
  Drag({{300, 200}, {300, 180}, {300, 150}});
  ASSERT_EQ(Objects().size(), 2u);
  auto* ngon = static_cast<draw_obj::CPointListObject*>(Objects()[1]);
  EXPECT_EQ(ngon->Kind, draw_obj::kNgon);
  EXPECT_EQ(ngon->PointCount, 5);
  EXPECT_EQ(ngon->Radius, 50u);
  EXPECT_EQ(ngon->X, B(250));
  EXPECT_EQ(ngon->Points[0].x, B(300));
  EXPECT_EQ(ngon->Points[0].y, B(150));
}

TEST_F(Editor, ATextIsTypedInPlaceAndAnEmptyNewTextIsRemoved) {
  pic_->Tool = draw_obj::kText;
  std::vector<std::function<void()>> keys = {Release({60, 80})};
  const std::string typed = "Čerpadlo"_cz;
  for (char ch : typed) keys.push_back(Key('A', static_cast<std::uint8_t>(ch)));
  // Tab, Enter and Escape do not end the typing; a Backspace and a
  // character again; the caret keys.
  keys.push_back(Key(vcore::VK_TAB, '\t'));
  keys.push_back(Key(vcore::VK_RETURN, '\r'));
  keys.push_back(Key(vcore::VK_ESCAPE, 0x1B));
  keys.push_back(Key(vcore::VK_BACK, 0x08));
  keys.push_back(Key('O', 'o'));
  keys.push_back(Key(vcore::VK_HOME, 0));
  keys.push_back(Key(vcore::VK_RIGHT, 0));
  keys.push_back([this] { pic_->Tool = dv_sketch::kPointerTool; });
  // A press ends it (and is then the pointer tool's, on empty paper).
  keys.push_back(Press({400, 300}));
  keys.push_back(Release({400, 300}));
  Script(Press({60, 80}), std::move(keys));
  ASSERT_EQ(Objects().size(), 1u);
  auto* text = static_cast<draw_obj::CTextObject*>(Objects()[0]);
  EXPECT_EQ(text->Kind, draw_obj::kText);
  EXPECT_STREQ(text->Text, typed.c_str());
  EXPECT_EQ(text->Caret, 1u);
  EXPECT_EQ(text->Height, static_cast<std::uint32_t>(vgr::GetTextD(text->Attributes.Font)));
  EXPECT_EQ(text->Width, static_cast<std::uint32_t>(vgr::GetTextW(text->Attributes.Font, 255, text->Text)));
  EXPECT_EQ(pic_->HandlesShown, 1);

  // A new text left empty is gone when typing ends; the press that ends it
  // on the existing text opens that one, which typed empty stays.
  pic_->Tool = draw_obj::kText;
  std::vector<std::function<void()>> more = {Release({300, 200}), Press({62, 82}), Release({62, 82})};
  for (std::size_t i = 0; i < typed.size() + 2; ++i) more.push_back(Key(vcore::VK_BACK, 0x08));
  for (std::size_t i = 0; i < typed.size(); ++i) more.push_back(Key(vcore::VK_DELETE, 0));
  more.push_back([this] { pic_->Tool = dv_sketch::kPointerTool; });
  more.push_back(Press({400, 300}));
  more.push_back(Release({400, 300}));
  Script(Press({300, 200}), std::move(more));
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_EQ(Objects()[0], text);
  EXPECT_EQ(text->Length(), 0u);
}

TEST_F(Editor, TypingStopsAtTheTextLimitAndTheCaretAtItsEnd) {
  pic_->Tool = draw_obj::kText;
  std::vector<std::function<void()>> keys = {Release({20, 40})};
  for (int i = 0; i < 260; ++i) keys.push_back(Key('X', 'x'));
  for (int i = 0; i < 3; ++i) keys.push_back(Key(vcore::VK_RIGHT, 0));
  keys.push_back([this] { pic_->Tool = dv_sketch::kPointerTool; });
  keys.push_back(Press({400, 300}));
  keys.push_back(Release({400, 300}));
  Script(Press({20, 40}), std::move(keys));
  ASSERT_EQ(Objects().size(), 1u);
  auto* text = static_cast<draw_obj::CTextObject*>(Objects()[0]);
  EXPECT_EQ(text->Length(), draw_obj::kTextHigh);
  EXPECT_EQ(text->Caret, draw_obj::kTextHigh);
}

TEST_F(Editor, ClicksSelectTheTopmostAndABandAroundTwoMakesAGroup) {
  CDrawingObject* low = AddBox(40, 40, 100, 80);
  CDrawingObject* high = AddBox(200, 60, 60, 60);
  CDrawingObject* far = AddBox(300, 250, 40, 30);
  Click({41, 60});
  EXPECT_EQ(pic_->Selected, low);
  Click({230, 61});
  EXPECT_EQ(pic_->Selected, high);
  // Empty paper: nothing selected; a band of 3 by 3 selects nothing.
  Click({180, 200});
  EXPECT_EQ(pic_->Selected, nullptr);
  Drag({{170, 200}, {172, 202}, {173, 203}});
  EXPECT_EQ(pic_->Selected, nullptr);
  // A band around the first two: a selection group of them.
  Drag({{30, 30}, {150, 100}, {280, 140}});
  ASSERT_NE(pic_->Selected, nullptr);
  EXPECT_EQ(pic_->Selected, pic_->TemporaryGroup());
  auto* group = static_cast<draw_obj::CGroupObject*>(pic_->Selected);
  EXPECT_EQ(group->MemberCount(), 2u);
  EXPECT_TRUE(group->HasMember(low));
  EXPECT_TRUE(group->HasMember(high));
  EXPECT_FALSE(group->HasMember(far));
  EXPECT_EQ(Objects().size(), 3u);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);
}

TEST_F(Editor, AClickBelowTheSelectionSelectsNothingWhileItRemains) {
  CDrawingObject* below = AddBox(40, 40, 200, 150);
  CDrawingObject* above = AddBox(100, 80, 40, 40);
  below->FillOn = above->FillOn = 1;
  Click({120, 100});
  EXPECT_EQ(pic_->Selected, above);
  // With the upper one selected, a press where both lie keeps it.
  Click({120, 100});
  EXPECT_EQ(pic_->Selected, above);
  // After empty paper, the lower one alone; then a press where both lie
  // goes through to the one above the selection.
  Click({400, 300});
  EXPECT_EQ(pic_->Selected, nullptr);
  Click({50, 50});
  EXPECT_EQ(pic_->Selected, below);
  Click({120, 100});
  EXPECT_EQ(pic_->Selected, above);
}

TEST_F(Editor, ShiftClicksAddToAndKeepTheSelectionGroup) {
  CDrawingObject* a = AddBox(40, 40, 60, 60);
  CDrawingObject* b = AddBox(200, 40, 60, 60);
  Click({41, 70});
  ASSERT_EQ(pic_->Selected, a);
  // Shift on the only selected object: a group of one.
  Click({41, 70}, vcore::kcShift);
  ASSERT_NE(pic_->TemporaryGroup(), nullptr);
  auto* group = static_cast<draw_obj::CGroupObject*>(pic_->Selected);
  EXPECT_EQ(group->MemberCount(), 1u);
  Click({201, 70}, vcore::kcCtrl);
  EXPECT_EQ(pic_->Selected, group);
  EXPECT_EQ(group->MemberCount(), 2u);
  EXPECT_TRUE(group->HasMember(b));
  // A member again: the group stays as it is; no drag began.
  Click({201, 70}, vcore::kcShift);
  EXPECT_EQ(group->MemberCount(), 2u);
  // Dropped by a click on empty paper: the members are back where they were.
  Click({400, 300});
  EXPECT_EQ(pic_->Selected, nullptr);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{a, b}));
  EXPECT_EQ(a->X, B(40));
  EXPECT_EQ(b->X, B(200));
  EXPECT_EQ(b->State & draw_obj::stGroupMember, 0);
}

TEST_F(Editor, MovesFollowThePointerTheGridAndTheCentreModifier) {
  CDrawingObject* box = AddBox(40, 40, 60, 60);
  draw_fv::CStatusBar& bar = AddStatusBar();
  // A press on an unselected object selects and moves it at once.
  Drag({{41, 50}, {60, 60}, {71, 70}});
  EXPECT_EQ(pic_->Selected, box);
  EXPECT_EQ(box->X, B(70));
  EXPECT_EQ(box->Y, B(60));
  EXPECT_STREQ(bar.DeltaXText, "dx: 30");
  EXPECT_STREQ(bar.DeltaYText, "dy: 20");
  EXPECT_EQ(bar.DeltaMode, 0);
  // The centre modifier: a move of (10, 10) goes along x only.
  Drag({{71, 80}, {76, 85}, {81, 90}}, vcore::kcAlt);
  EXPECT_EQ(box->X, B(80));
  EXPECT_EQ(box->Y, B(60));
  // Within 3 units of the press: no move.
  Drag({{81, 80}, {83, 82}, {84, 83}});
  EXPECT_EQ(box->X, B(80));
  EXPECT_EQ(box->Y, B(60));
  // Snapping: the object jumps onto the grid (80, 60 to 75, 50), then
  // follows the snapped pointer from the snapped press (75, 75).
  pic_->GridSnap = 1;
  pic_->GridStep = 25;
  Drag({{81, 80}, {90, 90}, {131, 111}});
  EXPECT_EQ(box->X, B(125));
  EXPECT_EQ(box->Y, B(75));
}

// Keys typed while the button is held, before the release and after it,
// reach the window in their order once the button is up: during a move,
// on the selection before the pointer moved (no move then), during a
// resize by a handle and during a rubber band.
TEST_F(Editor, KeysTypedDuringADragReachTheWindowAfterIt) {
  CDrawingObject* box = AddBox(40, 40, 60, 60);
  Click({41, 50});
  ASSERT_EQ(pic_->Selected, box);
  struct TCase {
    const char* what;
    std::vector<TPoint> path;  // the press, the moves, the release
    std::uint32_t x, width;    // the box's afterwards
  };
  const TCase cases[] = {
      {"a move", {{41, 50}, {51, 50}, {61, 50}}, B(60), 60},
      {"before the move starts", {{61, 50}}, B(60), 60},
      {"a resize", {{120, 100}, {140, 110}, {160, 120}}, B(60), 81},
      {"a rubber band", {{300, 300}, {320, 320}, {340, 340}}, B(60), 81},
  };
  views_test::CKeyLog log;
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    log.Keys.clear();
    std::vector<std::function<void()>> steps;
    for (std::size_t i = 1; i < k.path.size(); ++i) steps.push_back(Move(k.path[i]));
    steps.push_back([&] { views_test::TypeLetter(win_, 'Q'); });
    steps.push_back(Release(k.path.back()));
    steps.push_back([&] { views_test::TypeLetter(win_, 'W'); });
    Script(Press(k.path.front()), std::move(steps));
    EXPECT_EQ(view::MouseCapture(), nullptr);
    EXPECT_TRUE(vtest::PumpUntil([&] { return log.Keys.size() >= 2; })) << log.Keys;
    EXPECT_EQ(log.Keys, "qw");
    EXPECT_EQ(box->X, k.x);
    EXPECT_EQ(box->Width, k.width);
  }
}

TEST_F(Editor, ACornerHandleResizesAndTheBarShowsThePercentages) {
  CDrawingObject* box = AddBox(40, 40, 100, 50);
  draw_fv::CStatusBar& bar = AddStatusBar();
  Click({41, 60});
  ASSERT_EQ(pic_->Selected, box);
  Drag({{140, 90}, {160, 100}, {190, 115}});
  EXPECT_EQ(box->X, B(40));
  // The corner takes the pointer's pixel: 151 by 76.
  EXPECT_EQ(box->Width, 151u);
  EXPECT_EQ(box->Height, 76u);
  EXPECT_STREQ(bar.ScaleXText, "x: 151 %");
  EXPECT_STREQ(bar.ScaleYText, "y: 152 %");
  EXPECT_EQ(bar.ScaleMode, 0);
  EXPECT_STREQ(bar.DeltaXText, "dx: 0");  // untouched by a resize
}

TEST_F(Editor, HoldingThePointerOutsideScrollsBySteps) {
  AddBox(40, 40, 60, 60);
  const std::int32_t edge = pic_->LogDim.x - pic_->LogSize.x;
  ASSERT_GT(edge, 24);
  pic_->NewLogPos({edge - 20, 0});
  pic_->InvalidateView();
  std::vector<std::int32_t> seen;
  const auto sample = [&] {
    if (seen.empty() || seen.back() != pic_->LogPos.x) seen.push_back(pic_->LogPos.x);
    return true;
  };
  bool atEdge = false;
  const std::int64_t until = vtest::NowMs() + 8000;
  Script(Press({200, 200}),
         {Move({250, 220}), Move({pic_->Rect.w + 5, 220}),
          [&] { atEdge = true; }, Release({pic_->Rect.w + 5, 220})},
         [&] {
           sample();
           // Wait past the holding until the edge is reached.
           return !atEdge || pic_->LogPos.x == edge || vtest::NowMs() > until;
         });
  // Whole steps of 8 up to the edge, which is never passed.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), edge - 20);
  EXPECT_EQ(seen.back(), edge);
  for (std::size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i] % 8, 0) << seen[i];
  for (std::size_t i = 2; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i] - seen[i - 1], 8) << seen[i];
  EXPECT_LE(pic_->LogPos.x, edge);
}

TEST_F(Editor, DeleteOfAGroupOfThreeOutOfFiveKeepsTheOthersInOrder) {
  std::vector<CDrawingObject*> boxes;
  for (int i = 0; i < 5; ++i) boxes.push_back(AddBox(20 + 70 * i, 40, 50, 50));
  // Boxes 0, 2 and 4 into the group.
  Click({21, 60});
  Click({161, 60}, vcore::kcShift);
  Click({301, 60}, vcore::kcShift);
  ASSERT_NE(pic_->TemporaryGroup(), nullptr);
  Script(Key(vcore::VK_DELETE, 0), {});
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{boxes[1], boxes[3]}));
  EXPECT_EQ(pic_->Selected, nullptr);
  EXPECT_FALSE(pic_->Saved);
  EXPECT_FALSE(pic_->Menu->IsEnabled(dv_sketch::cmEditDelete));
  // A cut deletes what it copied; the last one by the delete command.
  Click({91, 60});
  Command(dv_sketch::cmEditCut);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{boxes[3]}));
  Click({231, 60});
  Command(dv_sketch::cmEditDelete);
  EXPECT_TRUE(Objects().empty());
  EXPECT_TRUE(pic_->DataEmpty());
}

TEST_F(Editor, AReadOnlyDrawingTakesOnlyFollowFrame) {
  CDrawingObject* box = AddBox(40, 40, 60, 60);
  pic_->SetEditable(false);
  pic_->Tool = draw_obj::kRectangle;
  Click({200, 200});
  pic_->Tool = dv_sketch::kPointerTool;
  Click({41, 50});
  Script(Key(vcore::VK_DELETE, 0), {});
  Command(dv_sketch::cmEditDelete);
  EXPECT_EQ(Objects(), (std::vector<CDrawingObject*>{box}));
  EXPECT_EQ(pic_->Selected, nullptr);
  EXPECT_TRUE(pic_->Saved);
  // "Sleduj rámeček" turns round and fits the paper at once.
  const std::uint8_t before = pic_->FollowFrame;
  Command(dv_sketch::cmFollowFrame);
  EXPECT_NE(pic_->FollowFrame, before);
  EXPECT_EQ(pic_->FollowFrameStored, pic_->FollowFrame);
}

TEST_F(Editor, FollowFrameInAnEditableDrawingOnlyTurnsTheOptionAndItsMark) {
  const std::uint8_t stored = pic_->FollowFrameStored;
  const float scale = pic_->ScaleX;
  Command(dv_sketch::cmFollowFrame);
  EXPECT_NE(pic_->FollowFrameStored, stored);
  EXPECT_EQ(pic_->Menu->IsChecked(dv_sketch::cmFollowFrame), pic_->FollowFrameStored != 0);
  EXPECT_EQ(pic_->ScaleX, scale);
  Command(dv_sketch::cmFollowFrame);
  EXPECT_EQ(pic_->FollowFrameStored, stored);
}

TEST_F(Editor, KeysOfTheTableConsumeOrPassTheEvent) {
  AddBox(40, 40, 60, 60);
  Click({41, 50});
  const auto send = [this](std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = code;
    pic_->ReceiveEvent(&e);
    return e.Kind;
  };
  EXPECT_NE(send(vcore::MakeKeyCode(vcore::VK_PRIOR, 0)), 0u);
  EXPECT_NE(send(vcore::MakeKeyCode(vcore::VK_NEXT, 0, vcore::kcCtrl)), 0u);
  EXPECT_EQ(send(vcore::MakeKeyCode('C', 0x03, vcore::kcCtrl)), 0u);
  EXPECT_EQ(send(vcore::MakeKeyCode('V', 0x16, vcore::kcCtrl)), 0u);
  EXPECT_EQ(Objects().size(), 2u);  // the copy pasted on top, selected
  EXPECT_EQ(send(vcore::MakeKeyCode('X', 0x18, vcore::kcCtrl)), 0u);
  EXPECT_EQ(Objects().size(), 1u);  // and cut again
  Click({41, 50});
  EXPECT_EQ(send(vcore::MakeKeyCode(vcore::VK_DELETE, 0)), 0u);
  EXPECT_TRUE(Objects().empty());
}

TEST_F(Editor, HoverSetsTheCrosshairOnceOverAHandleAndThePenForTools) {
  CDrawingObject* box = AddBox(40, 40, 60, 60);
  Click({41, 50});
  ASSERT_EQ(pic_->Selected, box);
  const TPoint corner = At({100, 100});
  vtest::MouseMove(win_, corner.x, corner.y, 0);
  const std::uint32_t cross = vgr::GetMouseHandle();
  EXPECT_EQ(pic_->CursorHandle, cross);
  std::int32_t hx = 0, hy = 0;
  const QImage img = vgr::OwnMouseImage(cross, &hx, &hy);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(hx, 7);
  EXPECT_EQ(hy, 7);
  EXPECT_EQ(img.pixel(7, 0), qRgba(0, 0, 0, 255));  // inverted: the arm
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
  const std::uint64_t changes = vgr::MouseChanges();
  for (int i = 1; i <= 3; ++i) vtest::MouseMove(win_, corner.x + i % 2, corner.y, 0);
  EXPECT_EQ(vgr::MouseChanges(), changes);
  // Off the handle: the arrow; a drawing tool: the pen, hot spot (0, 0).
  vtest::MouseMove(win_, corner.x + 40, corner.y + 40, 0);
  EXPECT_EQ(vgr::GetMouseHandle(), vgr::smArrow);
  pic_->Tool = draw_obj::kLine;
  vtest::MouseMove(win_, corner.x + 41, corner.y + 40, 0);
  const QImage pen = vgr::OwnMouseImage(vgr::GetMouseHandle(), &hx, &hy);
  ASSERT_FALSE(pen.isNull());
  EXPECT_EQ(hx, 0);
  EXPECT_EQ(hy, 0);
  EXPECT_NE(vgr::GetMouseHandle(), cross);
  // The pointer's position in the document's unit.
  EXPECT_FLOAT_EQ(pic_->PointerX, 141.0f);
  EXPECT_FLOAT_EQ(pic_->PointerY, 140.0f);
}

// The exclusive-or images that follow the pointer, taken in the middle of
// the drag, and the view after the release, which equals a full repaint.
TEST_F(Editor, FeedbackPicturesOfAMoveAndARubberBand) {
  CDrawingObject* box = AddBox(40, 40, 100, 60);
  CDrawingObject* ring = AddBox(220, 80, 80, 80, draw_obj::kEllipse);
  ring->FillOn = 1;
  ring->Attributes.PaperColor = 0x00C0FF;
  ring->Attributes.PaperMode = 1;
  ring->UpdateRelative(static_cast<std::uint32_t>(pic_->LogDim.x), static_cast<std::uint32_t>(pic_->LogDim.y));
  pic_->InvalidateView();
  Click({41, 60});
  ASSERT_EQ(pic_->Selected, box);
  QImage moving;
  std::uint8_t handlesMidDrag = 1;
  Script(Press({41, 60}), {Move({60, 80}), Move({181, 120}),
                           [&] {
                             moving = ViewPicture();
                             handlesMidDrag = pic_->HandlesShown;
                           },
                           Release({181, 120})});
  EXPECT_EQ(handlesMidDrag, 0);
  EXPECT_EQ(pic_->HandlesShown, 1);
  EXPECT_EQ(box->X, B(180));
  ExpectGolden("editor_move_xor", moving);
  // The outline crosses the ring in exclusive-or; the box itself is left out.
  EXPECT_EQ(moving.pixel(279, 130) & 0xFFFFFF, ~moving.pixel(260, 130) & 0xFFFFFF);
  EXPECT_EQ(moving.pixel(200, 130) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_TRUE(vtest::SameImage(ViewPicture(), Repainted()));

  QImage band;
  Script(Press({200, 70}), {Move({250, 100}), Move({310, 170}), [&] { band = ViewPicture(); }, Release({310, 170})});
  ExpectGolden("editor_rubber_band", band);
  ASSERT_EQ(pic_->Selected, pic_->TemporaryGroup());
  EXPECT_EQ(static_cast<draw_obj::CGroupObject*>(pic_->Selected)->MemberCount(), 1u);  // the ring only
  EXPECT_TRUE(vtest::SameImage(ViewPicture(), Repainted()));
}

}  // namespace
}  // namespace sketch_test
