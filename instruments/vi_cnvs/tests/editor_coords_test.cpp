// The coordinate editor: the properties it finds for a handle (a corner's
// two coordinates, an edge's one, a polygon's vertex), and the pop-up a
// right press on a handle of the selection opens with its blinking marker,
// driven by real keys and clicks: a value and an expression typed for x
// move the handle and land in the object's record; a wrong expression keeps
// the pop-up open; an emptied expression box removes the expression; Esc
// and a click outside.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor_fixture.h"
#include "golden_files.h"
#include "vi_cnvsi/coord_editor.h"
#include "vi_cnvsi/expression_toggle.h"
#include "views/vtool.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/polyline.h"

namespace {

using vi_cnvs_test::EditorFixture;
using vi_cnvsi::CCoordinateEditor;
using vi_cnvsi::CCoordinatePropertyCollector;

class EditorCoords : public EditorFixture {
 protected:
  vi_cnvso::CDrawBox* Boxed() { return static_cast<vi_cnvso::CDrawBox*>(a); }
  std::string ExpressionOf(const vi_cnvso::TCoordParam& p) {
    char text[vi_cnvse::kExpressionTextHigh + 1] = "";
    if (p.Expression) table.GetExpressionText(p.Expression, vi_cnvse::kExpressionTextHigh, text);
    return text;
  }
  // A right press at an editor point, the steps run inside the pop-up.
  std::size_t RightPress(INT x, INT y, std::vector<std::function<void()>> steps) {
    INT wx = x, wy = y;
    At(wx, wy);
    return vtest::RunWithSteps(
        [&] {
          vtest::MousePress(&host->win, wx, wy, vcore::mbRight);
          vtest::MouseRelease(&host->win, wx, wy, vcore::mbRight);
        },
        steps, [] { return vtest::OpenWindow<CCoordinateEditor>() != nullptr; });
  }
  static CCoordinateEditor& Pop() { return *vtest::OpenWindow<CCoordinateEditor>(); }
  // Types into a box of the pop-up: selected, emptied, then the keys.
  static void TypeInto(view::CView* box, const std::string& text) {
    box->Select();
    if (auto* edit = dynamic_cast<vcont::CControl*>(box)) edit->SetText("");
    for (char ch : text) vtest::KeyPress(&Pop(), 'A', static_cast<std::uint8_t>(ch));
  }
  static void Key(std::uint32_t vk) { vtest::KeyPress(&Pop(), vk, 0); }
};

TEST_F(EditorCoords, TheCollectorFindsTheHandlesCoordinates) {
  Scene();
  auto* polygon = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectPolygon, &draw);
  for (auto [x, y] : {std::pair{10, 10}, std::pair{60, 10}, std::pair{40, 50}}) polygon->AppendPoint(x, y);
  const auto collect = [](CDrawObject* o, INT xId, INT yId) {
    auto k = std::make_unique<CCoordinatePropertyCollector>();
    k->XId = xId;
    k->YId = yId;
    k->Attach(o);
    return k;
  };
  // A corner: both coordinates, each with its row's caption.
  auto k = collect(a, INT(vi_cnvso::kRowX), INT(vi_cnvso::kRowY));
  ASSERT_TRUE(k->X.Found && k->Y.Found);
  EXPECT_EQ(20, k->X.Value);
  EXPECT_EQ(20, k->Y.Value);
  EXPECT_TRUE(k->X.AllowsExpression);
  EXPECT_STRNE("", k->X.Name);
  EXPECT_STRNE(k->X.Name, k->Y.Name);
  // An edge: one coordinate.
  k = collect(a, INT(vi_cnvso::kRowHeight), -1);
  EXPECT_TRUE(k->X.Found);
  EXPECT_FALSE(k->Y.Found);
  EXPECT_EQ(40, k->X.Value);
  // A vertex: both halves of it, named by its number.
  k = collect(polygon, INT(vi_cnvso::VertexRow(3)), INT(vi_cnvso::VertexRow(3)));
  EXPECT_STREQ("Vrchol x (3)", k->X.Name);
  EXPECT_STREQ("Vrchol y (3)", k->Y.Name);
  EXPECT_EQ(40, k->X.Value);
  EXPECT_EQ(50, k->Y.Value);
  EXPECT_EQ(std::string("Souřadnice vrcholu"_cz), k->Y.Help);
  // Past the last vertex nothing.
  k = collect(polygon, INT(vi_cnvso::VertexRow(4)), INT(vi_cnvso::VertexRow(4)));
  EXPECT_FALSE(k->X.Found || k->Y.Found);
  vi_cnvso::DisposeDrawObject(polygon);
}

TEST_F(EditorCoords, ARightPressOnAHandleEditsItsPointWithAnExpression) {
  Scene();
  editor->SetSelection(a);
  editor->Modified = 0;
  bool marked = false;
  std::string caption;
  bool hasExpressionBox = false;
  // The top-left corner: x typed with an expression, y left.
  const std::size_t ran = RightPress(20, 20, {[&] {
                                                caption = Pop().Caption;
                                                hasExpressionBox = Pop().XExpression && Pop().YExpression;
                                                for (view::CView* v : view::PBackground->Children())
                                                  if (auto* m = dynamic_cast<vi_cnvsi::CPointMarker*>(v))
                                                    marked = m->Blinking != 0;
                                                TypeInto(Pop().XBox, "35");
                                                TypeInto(Pop().XExpression->Edit, "x*2");
                                              },
                                              [&] { Key(vcore::VK_RETURN); }});
  EXPECT_EQ(2u, ran);
  EXPECT_EQ(std::string("Levý horní roh obdélníku"_cz), caption);
  EXPECT_TRUE(marked);
  EXPECT_TRUE(hasExpressionBox);
  EXPECT_EQ(nullptr, vtest::OpenWindow<CCoordinateEditor>());
  EXPECT_EQ(nullptr, vtest::OpenWindow<vi_cnvsi::CPointMarker>());
  EXPECT_EQ(35, Boxed()->Rect[0].Value);
  EXPECT_EQ(20, Boxed()->Rect[1].Value);
  EXPECT_EQ("x * 2", ExpressionOf(Boxed()->Rect[0]));
  EXPECT_EQ("", ExpressionOf(Boxed()->Rect[1]));
  EXPECT_EQ(1, editor->Modified);
  EXPECT_EQ(a, editor->Selection);

  // Relative and emptied: the expression goes, the flag stays.
  RightPress(35, 20, {[&] {
                        EXPECT_EQ("x * 2", Pop().XExpression->Text());
                        Pop().XExpression->Toggle->SetChecked(true);
                        TypeInto(Pop().XExpression->Edit, "");
                      },
                      [&] { Key(vcore::VK_RETURN); }});
  EXPECT_EQ("", ExpressionOf(Boxed()->Rect[0]));
  EXPECT_EQ(1u, Boxed()->Rect[0].Flags & 1u);
}

TEST_F(EditorCoords, AWrongExpressionKeepsThePopUpAndEscapeCancels) {
  Scene();
  editor->SetSelection(a);
  editor->Modified = 0;
  bool stillOpen = false;
  // A click outside changes nothing; a wrong expression is refused (the
  // message box answers OK headless) and the pop-up stays; Esc ends it.
  const std::size_t ran = RightPress(59, 59, {[&] {
                                                INT wx = 190, wy = 190;
                                                At(wx, wy);
                                                vtest::Click(&host->win, wx, wy);
                                              },
                                              [&] {
                                                TypeInto(Pop().XBox, "70");
                                                TypeInto(Pop().XExpression->Edit, "x +");
                                              },
                                              [&] { Key(vcore::VK_RETURN); },
                                              [&] { stillOpen = vtest::OpenWindow<CCoordinateEditor>() != nullptr; },
                                              [&] { Key(vcore::VK_ESCAPE); }});
  EXPECT_EQ(5u, ran);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(40, Boxed()->Rect[2].Value);  // the width as it was
  EXPECT_EQ(nullptr, Boxed()->Rect[2].Expression);
  EXPECT_EQ(0, editor->Modified);
  EXPECT_EQ(a, editor->Selection);
}

// The pop-up of a polygon's vertex: its caption, the two labels with their
// number and expression boxes, the two buttons at the top right.
TEST_F(EditorCoords, TheVertexPopUpAgainstItsGolden) {
  auto* polygon = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectPolygon, &draw);
  polygon->Look = vi_cnvso::kLookOutline;
  for (auto [x, y] : {std::pair{30, 30}, std::pair{150, 40}, std::pair{90, 150}}) polygon->AppendPoint(x, y);
  polygon->SetZoom(1.0f, 1.0f);
  polygon->CalcScreenCoords();
  editor->Objects.Append(polygon);
  editor->SetSelection(polygon);
  QImage shown;
  std::string labels;
  RightPress(150, 40, {[&] {
                         shown = vtest::WindowImage(&Pop());
                         labels = std::string(Pop().X.Name) + "|" + Pop().Y.Name;
                       },
                       [&] { Key(vcore::VK_ESCAPE); }});
  EXPECT_EQ("Vrchol x (2)|Vrchol y (2)", labels);
  ASSERT_FALSE(shown.isNull());
  // The focused box's caret blinks: a few pixels may differ.
  ExpectGolden("coord_editor_vertex", shown, 0, 0.001);
}

}  // namespace
