// The coordinate editor: the properties it finds for a handle (a corner's
// two coordinates, an edge's one, a polygon's vertex), and the pop-up a
// right press on a handle of the selection opens with its blinking marker,
// driven by real keys and clicks: a value and an expression typed for x
// move the handle and land in the object's record; a wrong expression keeps
// the pop-up open; an emptied expression box removes the expression; Esc
// and a click outside; the help texts its labels and boxes show in a tip.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "editor_fixture.h"
#include "golden_files.h"
#include "vi_cnvsi/coord_editor.h"
#include "vi_cnvsi/expression_toggle.h"
#include "views/vcont.h"
#include "views/vtest.h"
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
  // An outlined polygon of the points in the editor's objects.
  CDrawObject* Polygon(std::initializer_list<std::pair<INT, INT>> points) {
    auto* polygon = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectPolygon, &draw);
    polygon->Look = vi_cnvso::kLookOutline;
    for (auto [x, y] : points) polygon->AppendPoint(x, y);
    polygon->SetZoom(1.0f, 1.0f);
    polygon->CalcScreenCoords();
    editor->Objects.Append(polygon);
    return polygon;
  }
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

// The pointer resting on the pop-up's controls shows their help texts: a
// label and its number box the coordinate's description, every part of an
// expression box (its line, its toggle, its editor's button) "Výraz"; the
// caption and the two buttons none. For a polygon's vertex and for a
// rectangle's corner, whose descriptions are its rows' hints.
TEST_F(EditorCoords, ThePopUpsLabelsAndBoxesShowTheirHelpTexts) {
  Scene();
  CDrawObject* polygon = Polygon({{130, 30}, {180, 40}, {150, 90}});
  const std::string expression = "Výraz"_cz;
  // The tip shown over the middle of a view of the pop-up.
  const auto tip = [](view::CView* v) {
    std::int32_t x = 0, y = 0;
    if (!v || !v->PosInTop(x, y)) return std::string("(no view)");
    return vtest::RestPointer(&Pop(), x + v->Rect.w / 2, y + v->Rect.h / 2);
  };
  for (auto [object, x, y] : {std::tuple{polygon, 180, 40}, std::tuple{a, 20, 20}}) {
    editor->SetSelection(object);
    std::vector<std::pair<std::string, std::string>> seen, wanted;
    RightPress(x, y, {[&] {
                        CCoordinateEditor& p = Pop();
                        // Each control of the pop-up with the text its tip is to show.
                        std::vector<std::tuple<std::string, view::CView*, std::string>> controls;
                        for (view::CView* v : p.Children()) {
                          if (auto* label = dynamic_cast<vcont::CStaticText*>(v)) {
                            const bool caption = label->Text() == p.Caption;
                            const char* help = label->Text() == p.X.Name ? p.X.Help : p.Y.Help;
                            controls.push_back({caption ? "caption" : label->Text(), label, caption ? "" : help});
                          }
                          if (auto* b = dynamic_cast<vtool::CToolButton*>(v)) controls.push_back({"button", b, ""});
                        }
                        for (auto [f, number, box] :
                             {std::tuple{&p.X, p.XBox, p.XExpression}, std::tuple{&p.Y, p.YBox, p.YExpression}}) {
                          ASSERT_TRUE(number && box);
                          controls.push_back({"number", number, f->Help});
                          for (auto [part, v] : {std::pair<const char*, view::CView*>{"line", box->Edit},
                                                 {"toggle", box->Toggle}, {"editor", box->EditorButton}})
                            controls.push_back({part, v, expression});
                        }
                        for (const auto& [name, v, text] : controls) {
                          wanted.push_back({name, text});
                          seen.push_back({name, tip(v)});
                        }
                        // The caption, two labels, two buttons, and per coordinate a
                        // number box and the expression box's three parts.
                        EXPECT_EQ(13u, controls.size());
                        EXPECT_STRNE("", p.X.Help);
                        EXPECT_STRNE("", p.Y.Help);
                      },
                      [&] { Key(vcore::VK_ESCAPE); }});
    EXPECT_EQ(wanted, seen);
  }
}

// The pop-up of a polygon's vertex: its caption, the two labels with their
// number and expression boxes, the two buttons at the top right.
TEST_F(EditorCoords, TheVertexPopUpAgainstItsGolden) {
  CDrawObject* polygon = Polygon({{30, 30}, {150, 40}, {90, 150}});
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
