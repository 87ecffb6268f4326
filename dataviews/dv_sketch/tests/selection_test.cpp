// Selection housekeeping and the commands around it: the selection's
// rectangle with its line-width margin, the commands a selection enables
// in the menu bar, the tool box and the view's own menu, the fill mode
// passed to the selection, tools and fill modes chosen in the column,
// inserted objects and parameters whose dialog is cancelled, right
// presses, and double clicks on handles.
#include "editor_fixture.h"

#include <functional>

#include "dv_sketch/draw_db_dialogs.h"
#include "views/vmenu.h"
#include "views/vtool.h"

namespace sketch_test {
namespace {

using draw_obj::CDrawingObject;

// The tests put bars of their own in the friend views' places; the
// window's own come back before it ends.
class Selection : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    menuBar_ = pic_->FriendMenuBar;
    toolBox_ = pic_->FriendToolBox;
    column_ = pic_->ToolColumn;
    fillColumn_ = pic_->FillModeColumn;
  }
  void TearDown() override {
    pic_->FriendMenuBar = menuBar_;
    pic_->FriendToolBox = toolBox_;
    pic_->ToolColumn = column_;
    pic_->FillModeColumn = fillColumn_;
    EditorTest::TearDown();
  }
  view::CMenuBar* menuBar_ = nullptr;
  vtool::CToolBox* toolBox_ = nullptr;
  vtool::CToolBox* column_ = nullptr;
  vtool::CToolBox* fillColumn_ = nullptr;
  // A menu bar and a tool box with the selection's commands, as the
  // document's friend views hold them.
  void AddFriendBars() {
    for (std::uint32_t c : kSelectionCommands) menu_.AddItem("x", nullptr, -1, nullptr, nullptr, c);
    menu_.InitItems();
    tools_.Init({0, 0, 200, 0});
    for (std::uint32_t c : {dv_sketch::cmEditDelete, dv_sketch::cmEditCut, dv_sketch::cmEditCopy})
      tools_.AddTool(nullptr, nullptr, c, nullptr);
    pic_->FriendMenuBar = &menu_;
    pic_->FriendToolBox = &tools_;
  }
  static constexpr std::uint32_t kSelectionCommands[] = {
      dv_sketch::cmEditDelete, dv_sketch::cmEditCut, dv_sketch::cmEditCopy, dv_sketch::cmObjectParameters,
      dv_sketch::cmToFront,    dv_sketch::cmToBack,  dv_sketch::cmOneUp,    dv_sketch::cmOneDown,
      dv_sketch::cmGroup,      dv_sketch::cmSplitGroup};
  std::vector<std::uint32_t> EnabledInMenu() const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t c : kSelectionCommands)
      if (menu_.IsEnabled(c)) out.push_back(c);
    return out;
  }
  view::CMenuBar menu_;
  vtool::CToolBox tools_;
};

TEST_F(Selection, TheRectangleHasAMarginForTheLineWidth) {
  struct {
    std::uint8_t kind;
    std::uint32_t width;
    std::int32_t margin;
  } cases[] = {{draw_obj::kLine, 10, 8}, {draw_obj::kLine, 1, 1}, {draw_obj::kRectangle, 0, 1},
               {draw_obj::kRectangle, 3, 5}, {draw_obj::kText, 3, 4}, {draw_obj::kText, 9, 9}};
  const vcore::TRect none = pic_->GetObjectRect();
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
  EXPECT_EQ(none.w, 0);
  EXPECT_EQ(none.h, 0);
  for (const auto& c : cases) {
    CDrawingObject* o = AddBox(100, 50, 40, 20, c.kind);
    o->Attributes.LineWidth = c.width;
    pic_->Selected = o;
    const vcore::TRect r = pic_->GetObjectRect();
    EXPECT_EQ(r.x, 100 - c.margin - 2) << int(c.kind) << " " << c.width;
    EXPECT_EQ(r.y, 50 - c.margin - 2) << int(c.kind) << " " << c.width;
    EXPECT_EQ(r.w, 40 + 2 * c.margin + 5) << int(c.kind) << " " << c.width;
    EXPECT_EQ(r.h, 20 + 2 * c.margin + 5) << int(c.kind) << " " << c.width;
    pic_->Selected = nullptr;
  }
  // Width 10: 10 before the box and 11 beyond it.
  CDrawingObject* line = Objects()[0];
  pic_->Selected = line;
  const vcore::TRect r = pic_->GetObjectRect();
  EXPECT_EQ(r.x, 90);
  EXPECT_EQ(r.x + r.w, 100 + 40 + 11);
  // Scrolled and with an origin: view coordinates.
  pic_->OriginX = 30;
  pic_->NewLogPos({50, 0});
  EXPECT_EQ(pic_->GetObjectRect().x, 90 - 50 + 30);
  pic_->Selected = nullptr;
}

TEST_F(Selection, SelectionsAtTheEndsOfTheRangeRepaintAndShowTheirHandles) {
  // Grouping everything in a view scrolled by 20: the box at the left end
  // of the range lies, wrapped, at its right end; the repaint rectangle
  // keeps both its edges within the range and the repaint goes on.
  AddBox(-2147483644, 100, 60, 40);
  AddBox(100, 100, 60, 40);
  pic_->NewLogPos({20, 0});
  Command(dv_sketch::cmGroupAll);
  ASSERT_NE(pic_->Selected, nullptr);
  const vcore::TRect r = pic_->GetObjectRect();
  EXPECT_GE(r.w, 0);
  EXPECT_LE(std::int64_t{r.x} + r.w, std::int64_t{INT32_MAX});
  pic_->RepaintRect(r);
  pic_->DropSelection();
  // An ellipse of 2 units at the left end: its centre rounds to the end
  // of the range, and its handles are painted there.
  CDrawingObject* e = AddBox(-2147483647, 100, 2, 2, draw_obj::kEllipse);
  ASSERT_TRUE(pic_->InitGC());
  e->PaintHandles(0, 0, static_cast<std::uint32_t>(pic_->LogDim.x), static_cast<std::uint32_t>(pic_->LogDim.y));
  e->State |= draw_obj::stGroupMember;
  e->PaintHandles(0, 0, static_cast<std::uint32_t>(pic_->LogDim.x), static_cast<std::uint32_t>(pic_->LogDim.y));
  pic_->DoneGC();
  // Painting the whole view with both far ends in it goes through too.
  pic_->NewLogPos({0, 0});
  EXPECT_FALSE(Repainted().isNull());
}

TEST_F(Selection, CommandsFollowTheSelection) {
  AddFriendBars();
  pic_->DisableOpWithSelObj();
  EXPECT_TRUE(EnabledInMenu().empty());
  EXPECT_FALSE(tools_.IsEnabled(dv_sketch::cmEditCopy));
  EXPECT_FALSE(pic_->Menu->IsEnabled(dv_sketch::cmEditCopy));
  // Nothing selected: enabling changes nothing.
  pic_->EnableOpWithSelObj();
  EXPECT_TRUE(EnabledInMenu().empty());
  // One object: the edit commands, its parameters and the order.
  CDrawingObject* a = AddBox(40, 40, 60, 60);
  CDrawingObject* b = AddBox(200, 40, 60, 60);
  Click({41, 60});
  ASSERT_EQ(pic_->Selected, a);
  EXPECT_EQ(EnabledInMenu(), (std::vector<std::uint32_t>{dv_sketch::cmEditDelete, dv_sketch::cmEditCut,
                                                         dv_sketch::cmEditCopy, dv_sketch::cmObjectParameters,
                                                         dv_sketch::cmToFront, dv_sketch::cmToBack,
                                                         dv_sketch::cmOneUp, dv_sketch::cmOneDown}));
  EXPECT_TRUE(tools_.IsEnabled(dv_sketch::cmEditCut));
  EXPECT_TRUE(pic_->Menu->IsEnabled(dv_sketch::cmEditDelete));
  // A selection group: the edit commands and "Seskup", nothing for one
  // object.
  Click({201, 60}, vcore::kcShift);
  EXPECT_EQ(EnabledInMenu(), (std::vector<std::uint32_t>{dv_sketch::cmEditDelete, dv_sketch::cmEditCut,
                                                         dv_sketch::cmEditCopy, dv_sketch::cmGroup}));
  // Empty paper: all off again.
  Click({400, 300});
  EXPECT_TRUE(EnabledInMenu().empty());
  EXPECT_FALSE(pic_->Menu->IsEnabled(dv_sketch::cmEditCut));
  EXPECT_EQ(b->X, B(200));
}

TEST_F(Selection, ToolsAndFillModesComeFromTheColumn) {
  vtool::CToolBox column, fills;
  column.Init({0, 0, 40, 0}, true);
  fills.Init({0, 0, 40, 0}, true);
  for (std::uint32_t i = 0; i < draw_fv::kToolCount; ++i) column.AddRadio(nullptr, nullptr, dv_sketch::cmTool, nullptr);
  for (std::uint32_t i = 0; i < draw_fv::kFillModeCount; ++i)
    fills.AddRadio(nullptr, nullptr, dv_sketch::cmFillMode, nullptr);
  pic_->ToolColumn = &column;
  pic_->FillModeColumn = &fills;
  CDrawingObject* box = AddBox(40, 40, 60, 60);
  Click({41, 60});
  ASSERT_EQ(pic_->Selected, box);
  draw_fv::SetColumnTool(draw_obj::kSquare, &column);
  Command(dv_sketch::cmTool);
  EXPECT_EQ(pic_->Tool, draw_obj::kSquare);
  // Area and outline: the document's mode and the selection's.
  draw_fv::SetColumnFillMode(1, 1, &fills);
  Command(dv_sketch::cmFillMode);
  EXPECT_EQ(pic_->FillOn, 1);
  EXPECT_EQ(pic_->OutlineOn, 1);
  EXPECT_EQ(box->FillOn, 1);
  EXPECT_EQ(box->OutlineOn, 1);
  // A new square takes the mode.
  Drag({{200, 200}, {220, 210}, {240, 230}});
  ASSERT_EQ(Objects().size(), 2u);
  EXPECT_EQ(Objects()[1]->Kind, draw_obj::kSquare);
  EXPECT_EQ(Objects()[1]->FillOn, 1);
  EXPECT_EQ(Objects()[1]->OutlineOn, 1);
  column.Done();
  fills.Done();
}

// Runs what may open an object's dialog and answers it with Cancel.
std::size_t CancelTheDialogOf(const std::function<void()>& run) {
  return vtest::RunWithSteps<draw_db::CDocumentDialog>(
      run, {[](draw_db::CDocumentDialog& d) { ASSERT_TRUE(vtest::ClickOn(d, *d.Cancel)); }});
}

TEST_F(Selection, CancelledDialogsAddAndChangeNothing) {
  for (std::uint32_t c = dv_sketch::cmInsertFirst; c <= dv_sketch::cmInsertLast; ++c)
    CancelTheDialogOf([&] { Command(c); });
  EXPECT_TRUE(Objects().empty());
  EXPECT_TRUE(pic_->Saved);
  CDrawingObject* box = AddBox(40, 40, 60, 60);
  Click({41, 60});
  ASSERT_EQ(pic_->Selected, box);
  EXPECT_EQ(CancelTheDialogOf([&] { Command(dv_sketch::cmObjectParameters); }), 1u);
  EXPECT_EQ(box->X, B(40));
  EXPECT_EQ(box->Width, 60u);
  // A right press on the selection opens its parameters (cancelled); away
  // from it the view's own menu (answered with nothing).
  Click({41, 60});
  const TPoint on = At({41, 60});
  EXPECT_EQ(CancelTheDialogOf([&] {
              vtest::MousePress(win_, on.x, on.y, vcore::mbRight);
              vtest::MouseRelease(win_, on.x, on.y, vcore::mbRight);
            }),
            1u);
  const TPoint off = At({300, 300});
  vtest::MousePress(win_, off.x, off.y, vcore::mbRight);
  vtest::MouseRelease(win_, off.x, off.y, vcore::mbRight);
  EXPECT_EQ(pic_->Selected, box);
  EXPECT_EQ(box->Width, 60u);
  EXPECT_EQ(Objects().size(), 1u);
}

// An inserted object confirmed by OK: the selection group before it is
// dissolved, the new object joins the drawing as its last and only
// selected object with the document's fill and outline, the drawing is
// modified and the selection's commands follow it.
TEST_F(Selection, AnInsertedObjectConfirmedByOkJoinsTheDrawingSelected) {
  AddFriendBars();
  CDrawingObject* a = AddBox(40, 40, 60, 60);
  CDrawingObject* b = AddBox(200, 40, 60, 60);
  Click({41, 60});
  Click({201, 60}, vcore::kcShift);
  ASSERT_NE(pic_->Selected, nullptr);
  ASSERT_NE(pic_->Selected, a) << "a selection group";
  pic_->SetSaved(true);
  pic_->FillOn = 1;
  pic_->OutlineOn = 0;
  constexpr std::uint32_t kInsertRectangle = dv_sketch::cmInsertFirst + 2;
  EXPECT_EQ(1u, vtest::RunWithSteps<draw_db::CDocumentDialog>(
                    [&] { Command(kInsertRectangle); },
                    {[](draw_db::CDocumentDialog& d) { ASSERT_TRUE(vtest::ClickOn(d, *d.OK)); }}));
  ASSERT_EQ(Objects().size(), 3u);
  CDrawingObject* added = Objects()[2];
  EXPECT_EQ(Objects()[0], a);
  EXPECT_EQ(Objects()[1], b);
  EXPECT_EQ(added->Kind, draw_obj::kRectangle);
  EXPECT_EQ(added->FillOn, 1);
  EXPECT_EQ(added->OutlineOn, 0);
  EXPECT_EQ(pic_->Selected, added);
  EXPECT_EQ(a->State & draw_obj::stGroupMember, 0u) << "the group is dissolved";
  EXPECT_EQ(b->State & draw_obj::stGroupMember, 0u);
  EXPECT_FALSE(pic_->Saved);
  EXPECT_TRUE(menu_.IsEnabled(dv_sketch::cmObjectParameters));
  EXPECT_TRUE(tools_.IsEnabled(dv_sketch::cmEditDelete));
}

TEST_F(Selection, DoubleClicksOnHandles) {
  CDrawingObject* box = AddBox(40, 40, 60, 60);
  Click({41, 60});
  ASSERT_EQ(pic_->Selected, box);
  pic_->SetSaved(true);
  // On a box's corner: nothing.
  // The point menu runs inside the second press; Escape closes it.
  const auto doubleClick = [this](TPoint p) {
    const TPoint w = At(p);
    Click(p);
    Script([&] { vtest::DoubleClickPress(win_, w.x, w.y); },
           {[&] { vtest::MouseRelease(win_, w.x, w.y); },
            [&] {
              if (auto* menu = vtest::OpenWindow<vtool::CToolBox>(&bg_)) vtest::KeyPress(menu, vcore::VK_ESCAPE, 0x1B);
            }});
  };
  doubleClick({100, 100});
  EXPECT_EQ(box->Width, 60u);
  EXPECT_TRUE(pic_->Saved);
  // On a point of a polyline: the point menu, closed by Escape (the
  // drawing is modified).
  pic_->Tool = draw_obj::kPolyline;
  Script(Press({200, 200}), {Move({230, 210}), Release({250, 220}), Key(vcore::VK_ESCAPE, 0x1B)});
  ASSERT_EQ(Objects().size(), 2u);
  ASSERT_EQ(pic_->Selected, Objects()[1]);
  pic_->Tool = dv_sketch::kPointerTool;
  pic_->SetSaved(true);
  doubleClick({200, 200});
  EXPECT_FALSE(pic_->Saved);
  EXPECT_EQ(static_cast<draw_obj::CPointListObject*>(Objects()[1])->PointCount, 2);
}

}  // namespace
}  // namespace sketch_test
