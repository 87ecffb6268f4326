// The object parameter inspector's property tree without windows: every
// object kind collected, expanded, converted and applied back unchanged;
// vertex lists with their captions and placeholders, a fixed list, text
// literals, the appearance rows by mask, fill mode and fill kind, bound
// and unbound conditional colours, gradients, the list edits (midpoint
// vertices, mean gradient colours, refused deletes), the checks of typed
// cells, expand states, and a tree with an error leaving the object as it
// was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "shape_fixture.h"
#include "vi_cnvsi/property_tree.h"
#include "qk_tool/fonts.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/group.h"
#include "vi_cnvso/polyline.h"
#include "vi_cnvso/text.h"
#include "views/view.h"
#include "views/vstream.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvsi::CPropertyRow;
using vi_cnvsi::CPropertyTable;
using vi_cnvso::CDrawObject;
using Bytes = std::vector<std::uint8_t>;

// Tests here follow one path: Make leaves an object in `object`, Tree describes it as rows, a test
// changes rows found by id, and ApplyAll writes them back. Snapshots taken before and after then
// tell whether the object changed. Rows are mostly edited by setting their fields directly, which
// skips the checks StoreCellText makes and the visibility update.
class PropertyTree : public vi_cnvs_test::ShapeFixture<CDrawObject> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }

  // Expressions in the statements name `level` and `label`, so both must be known before a test
  // calls Make or Compile. The numbers expected later rest on level being 2: `level * 3`, for one,
  // adds 6 to a relative coordinate.
  void SetUp() override {
    ShapeFixture::SetUp();
    compiler.AddReal("level", 2.0);
    compiler.AddString("label", "lvl");
    vgr::TFontInfoEx info;
    info.Height = -12;
    // The size passed leaves out the last byte of FaceName, kept for the terminator; 5 is the
    // length of "Arial".
    rtbase::StrAssign(sizeof info.FaceName - 1, info.FaceName, 5, "Arial");
    char text[256] = "";
    // If the font cannot be written out, the assertion ends SetUp here and `font` is not set, so
    // no statement is built from a half-made text.
    ASSERT_TRUE(qk_tool::CreateFontStringInfo(info, vgr::GetResolution(), false, true, sizeof text - 1, text));
    font = text;
  }
  std::string font;  // the written form of a 12-pixel Arial
  // The statement with the font's text for "%F".
  std::string WithFont(std::string text) const {
    // Replaces the first "%F" alone, 2 being the length of the mark. A text without it comes back
    // unchanged, so the test can pass any statement of kObjects through here. The argument is a
    // copy, which leaves the caller's text as it was.
    const size_t at = text.find("%F");
    if (at != std::string::npos) text.replace(at, 2, font);
    return text;
  }
  // The object's records as the drawing file and the source keep them.
  struct TSnapshot {
    Bytes Stream;
    std::vector<std::string> Source;
    bool operator==(const TSnapshot&) const = default;
  };
  // The two snapshots equal, the source shown line by line when not.
  static void ExpectSame(const TSnapshot& now, const TSnapshot& before, const std::string& what) {
    // The source is compared as a list of strings, so a failure prints the lines. The bytes go
    // through a plain truth check instead, with the place of the first difference as the message.
    EXPECT_EQ(now.Source, before.Source) << what;
    // Both lengths bound the search, so when one record is the beginning of the other, `at` ends
    // at the shorter length: 40 equal bytes against 44 give 40.
    size_t at = 0;
    while (at < now.Stream.size() && at < before.Stream.size() && now.Stream[at] == before.Stream[at]) ++at;
    EXPECT_TRUE(now.Stream == before.Stream) << what << ": the stream record differs at byte " << at << " of "
                                             << before.Stream.size() << " (now " << now.Stream.size() << ")";
  }
  // Writes the object twice, as a stream record and as source lines. It changes shared state:
  // expression binding is switched off on the object and draw.Lines is overwritten. Both snapshots
  // of a comparison go through the same steps, so these effects are alike on both sides. The check
  // inside is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  TSnapshot Snapshot(CDrawObject* o) {
    TSnapshot s;
    vstream::CMemoryStream m;
    o->SetBindExpressions(false);
    EXPECT_TRUE(o->WriteStream(m));
    s.Stream.assign(m.Data(), m.Data() + m.Size());
    // WriteSource adds its lines to the drawing's list; without the clearing, a second snapshot
    // would still hold the lines of the first and could not equal it.
    draw.Lines.clear();
    // One character more than the limit passed to WriteSource, for the terminator.
    char line[vi_cnvs_test::kHigh + 1] = "";
    o->WriteSource(vi_cnvs_test::kHigh, line, running.get());
    s.Source = draw.Lines;
    return s;
  }
  // Colours with a conditional colour, a pattern and a gradient of two
  // stops in the object's record.
  void Dress(CDrawObject* o) {
    vi_cnvso::CObjectCommon* a = o->Attributes;
    // A Style of zero is read as no restriction and stands for all kinds. The bitmap kind is taken
    // out in either case, so the tests never ask for a bitmap record.
    const DWORD kinds = o->Style ? o->Style : vi_cnvso::kAllKinds;
    a->EnsureAttributes(kinds & ~vi_cnvso::KindBit(vi_cnvso::kKindBitmap), false);
    a->SetColor(vi_cnvso::kKindInk, 0x7F0000);
    // With level at 2 this condition holds, yet the colour row is expected to show the design
    // colour 0x7F0000 set above, not the conditional one.
    a->AddColorChange(vi_cnvso::kKindInk, Compile("level > 1"), 0x0000FF);
    a->SetColor(vi_cnvso::kKindSolidPaper, 0x00C0FF);
    // Pen width and style are set only for a kind that has the ink bit. The width gets both a
    // literal, 3, and an expression, so a test can tell that the row keeps the two apart.
    if (kinds & vi_cnvso::KindBit(vi_cnvso::kKindInk)) {
      a->SetPenWidth(3);
      a->SetPenWidthExpression(Compile("level * 2"));
      a->SetPenStyle(2);
    }
    // Not each kind has a gradient record after EnsureAttributes. The two stops must be added
    // before SetStop can reach them by index.
    if (a->Gradient) {
      a->Gradient->AddColor();
      a->Gradient->AddColor();
      SetStop(a->Gradient, 0, 0x0000FF);
      SetStop(a->Gradient, 1, 0xFF0000);
    }
    // Solid is the fill kind left chosen, though the gradient may hold stops as well. Tests about
    // gradients therefore change the fill kind row themselves.
    if (a->Colors[vi_cnvso::kKindSolidPaper]) a->SetPaperType(vi_cnvso::kPaperSolid);
  }
  // Counts n from 0 along the linked list. The list must hold more than n stops, since the element
  // found is used at once; Dress adds two and then sets 0 and 1.
  static void SetStop(vi_cnvso::CGradient* g, int n, DWORD color) {
    vlist::CBListElem* e = g->Stops.first;
    for (int i = 0; i < n && e; ++i) e = e->next;
    static_cast<vi_cnvso::CGradientColor*>(e)->Color.SetColorValue(color);
  }
  vi_cnvse::TExprEntry* Compile(const std::string& text) { return vi_cnvsi::CompileExpressionText(&draw, text); }
  // The tree belongs to the caller, and its look row points at the attribute record of the object.
  // After a new Make the tree has to be built again, and rows found in the old one must be looked
  // up anew.
  std::unique_ptr<CPropertyTable> Tree(CDrawObject* o) { return vi_cnvsi::BuildPropertyTree(&draw, o); }
  // The first row of the id at any depth.
  static CPropertyRow* Find(const CPropertyTable& t, DWORD id) {
    // ForEach goes on to the end of the tree, so the test on `found` is what keeps the first
    // match. That matters for ids that repeat, such as the conditional colour rows. The result is
    // null when no row has the id; the cast lets tests edit the row that ForEach hands out as
    // const.
    CPropertyRow* found = nullptr;
    t.ForEach([&](const CPropertyRow& r) {
      if (!found && r.Id == id) found = const_cast<CPropertyRow*>(&r);
    });
    return found;
  }
  // Lists the rows of this table alone, without descending into sub-tables; hidden rows and
  // placeholders are included.
  static std::vector<std::string> Captions(const CPropertyTable& t) {
    std::vector<std::string> c;
    for (const auto& r : t.Rows) c.push_back(r->Caption);
    return c;
  }
  // With visibleOnly false the list also holds hidden rows, which separates a row that was not
  // created from one that is merely hidden. Sub-tables are not entered.
  static std::vector<DWORD> Ids(const CPropertyTable& t, bool visibleOnly) {
    std::vector<DWORD> ids;
    for (const auto& r : t.Rows)
      if (!visibleOnly || !(r->State & vi_cnvsi::kRowHidden)) ids.push_back(r->Id);
    return ids;
  }
};

// The look stands before the text here, while Make takes the text first. The statements mix named
// and unnamed objects, a name outside ASCII, a relative coordinate, expressions on coordinates, a
// doubled quote and a text with a live expression. In the polyline and the polygon the first
// number is the vertex count.
const struct {
  INT kind;
  INT look;
  const char* text;
} kObjects[] = {
    {vi_cnvso::kObjectLine, 1, "Pipe {selectable; mouse_shape = finger} 10, 20, 110 relative {level * 2}, 20;"},
    {vi_cnvso::kObjectPolyline, 1, "Path 3, 10, 10, 50, 10 {level}, 50, 40;"},
    {vi_cnvso::kObjectPolygon, 3, "Roof 3, 0, 0, 10, 0, 10, 10;"},
    {vi_cnvso::kObjectBox, 2, "Tank 10, 20, 100, 50 {level * 10};"},
    {vi_cnvso::kObjectFrame, 3, "0, 0, 200, 120, 4;"},
    {vi_cnvso::kObjectRoundBox, 1, "Čerpadlo 10, 20, 100, 50, 8;"_cz},
    {vi_cnvso::kObjectRing, 2, "60, 40, 50, 20, 25, 10 {level};"},
    {vi_cnvso::kObjectEllipse, 3, "Lamp 60, 40, 50, 20;"},
    {vi_cnvso::kObjectArc, 1, "50, 30, 50, 30, 85, 9, 85, 51;"},
    {vi_cnvso::kObjectPie, 2, "50, 30, 50 {level * 20}, 30, 85, 9, 85, 51;"},
    {vi_cnvso::kObjectText, 1, "T 10, 20, 'Hladina ' + 'A' {label}, font = %F;"},
    {vi_cnvso::kObjectText, 2, "Label 5, 6, 'It''s', font = %F;"},
};

TEST_F(PropertyTree, EveryKindComesBackFromTheTreeUnchanged) {
  for (const auto& k : kObjects) {
    ASSERT_TRUE(Make(k.kind, WithFont(k.text), k.look)) << k.text << ": " << err;
    Dress(object);
    auto tree = Tree(object);
    ASSERT_FALSE(tree->Rows.empty()) << k.text;
    // The tree exists already but nothing in it is edited, so whatever differs after ApplyAll
    // comes from converting rows to data and back.
    const TSnapshot before = Snapshot(object);
    EXPECT_TRUE(tree->ApplyAll(&draw, object)) << k.text;
    ExpectSame(Snapshot(object), before, k.text);
    // Expressions must also survive the trip without a compile error, which the snapshots alone
    // would not show.
    EXPECT_TRUE(compiler.Errors.empty()) << k.text;
  }
  // A group: its name and origin.
  vi_cnvso::DisposeDrawObject(object);
  // The group is made directly, not from a statement. `object` is about to point at it, so the
  // last object of the loop is disposed first; otherwise its only pointer here would be lost.
  auto* g = static_cast<vi_cnvso::CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup, &draw));
  object = g;
  g->SetName(79, "Skupina");
  g->SetOrigin({7, -3});
  auto tree = Tree(g);
  // A group has just these two top rows, with no appearance row among them.
  EXPECT_EQ(Captions(*tree), (std::vector<std::string>{"Jméno objektu"_cz, "Pozice a rozměry"_cz}));
  ASSERT_NE(tree->Rows[1]->SubTable, nullptr);
  EXPECT_EQ(tree->Rows[1]->SubTable->ColumnCount, 3u);
  EXPECT_EQ(tree->Rows[1]->SubTable->Columns[2].Title, "Výraz"_cz);
  const TSnapshot before = Snapshot(g);
  EXPECT_TRUE(tree->ApplyAll(&draw, g));
  ExpectSame(Snapshot(g), before, "group");
}

TEST_F(PropertyTree, EditedRowsReachTheObject) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "Tank 10, 20, 100, 50;", 2)) << err;
  auto tree = Tree(object);
  CPropertyRow* name = Find(*tree, vi_cnvso::kRowName);
  CPropertyRow* x = Find(*tree, vi_cnvso::kRowX);
  ASSERT_TRUE(name && x);
  // Cells are numbered from 1: column 2 is the value and column 3 the expression. Blanks around
  // the name are dropped, as the name read back after applying shows.
  EXPECT_TRUE(name->StoreCellText(&draw, 2, "  Nádrž  "_cz));
  // Set straight into the row; together with Relative below, this literal becomes the base to
  // which the expression is added.
  x->Number = 15;
  EXPECT_TRUE(x->StoreCellText(&draw, 3, "level * 3"));
  x->Relative = true;
  CPropertyRow* ink = Find(*tree, vi_cnvsi::kIdOutlineColor);
  ASSERT_NE(ink, nullptr);
  ink->Color = 0x00FF00;
  ASSERT_TRUE(tree->ApplyAll(&draw, object));
  EXPECT_EQ(std::string(object->GetName()), "Nádrž"_cz);
  DWORD color = 0;
  object->Attributes->GetColor(vi_cnvso::kKindInk, color);
  EXPECT_EQ(color, 0x00FF00u);
  // A relative coordinate keeps its literal as the base of the expression:
  // 15 + 2 * 3.
  ASSERT_TRUE(object->Evaluate(true));
  EXPECT_EQ(static_cast<vi_cnvso::CDrawBox*>(object)->Rect[0].Value, 21);
  // The same tree applied again: its appearance row follows the record
  // the object took over (the one it had is gone).
  EXPECT_EQ(Find(*tree, vi_cnvso::kRowLook)->Attributes, object->Attributes);
  // The row pointer found before the first ApplyAll is still good, because applying replaces the
  // object's record but not the tree's rows.
  ink->Color = 0x0000FF;
  ASSERT_TRUE(tree->ApplyAll(&draw, object));
  object->Attributes->GetColor(vi_cnvso::kKindInk, color);
  EXPECT_EQ(color, 0x0000FFu);
}

TEST_F(PropertyTree, AnErrorAnywhereLeavesTheObjectAsItWas) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "Tank 10, 20, 100, 50 {level};", 3)) << err;
  Dress(object);
  auto tree = Tree(object);
  const TSnapshot before = Snapshot(object);
  // The first rows change, a later one and a conditional colour inside
  // the appearance are wrong.
  Find(*tree, vi_cnvso::kRowName)->StoreCellText(&draw, 2, "Renamed");
  // A valid change, like the name before it. Neither may reach the object while another row is
  // wrong.
  Find(*tree, vi_cnvso::kRowX)->Number = 99;
  CPropertyRow* height = Find(*tree, vi_cnvso::kRowHeight);
  // True says that the cell took the text, not that the text is right. The verdict is in Errors,
  // which is indexed from 0, so column 3 answers in Errors[2], and in Valid.
  EXPECT_TRUE(height->StoreCellText(&draw, 3, "level +"));
  EXPECT_FALSE(height->Errors[2].empty());
  EXPECT_FALSE(height->Valid);
  EXPECT_FALSE(tree->ApplyAll(&draw, object));
  ExpectSame(Snapshot(object), before, "error");

  // Storing a good text clears the error of that cell, which leaves the conditional colour below
  // as the one wrong row.
  height->StoreCellText(&draw, 3, "level");
  EXPECT_TRUE(height->Errors[2].empty());
  CPropertyRow* change = Find(*tree, vi_cnvsi::kIdOutlineColorChange);
  ASSERT_NE(change, nullptr);
  EXPECT_TRUE(change->StoreCellText(&draw, 2, ""));  // a colour row without condition
  EXPECT_EQ(change->Errors[1], qk_err_::_Expression_expected);
  CPropertyRow* first = nullptr;
  // The search has to go down two levels: the appearance table, then the conditional colours of
  // the outline colour.
  ASSERT_TRUE(tree->FirstErrorRow(first));
  EXPECT_EQ(first, change);
  EXPECT_FALSE(tree->ApplyAll(&draw, object));
  ExpectSame(Snapshot(object), before, "error");

  // A hidden row's error does not count.
  CPropertyRow* look = Find(*tree, vi_cnvso::kRowLook);
  look->FillMode = vi_cnvsi::kFillModeFill;
  // Setting FillMode alone hides nothing; this call marks the rows. The wrong row lies in the
  // sub-table of the outline colour, so hiding the outline rows takes it out of the check as well.
  look->UpdateVisibility();
  EXPECT_FALSE(tree->HasErrors());
  EXPECT_TRUE(tree->ApplyAll(&draw, object));
  // The rename was stored at the start and refused twice together with the rest; the row kept it,
  // so it arrives now.
  EXPECT_EQ(std::string(object->GetName()), "Renamed");
}

TEST_F(PropertyTree, TypedCellsAreChecked) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "Tank 10, 20, 100, 50;", 2)) << err;
  auto tree = Tree(object);
  CPropertyRow* name = Find(*tree, vi_cnvso::kRowName);
  const struct {
    const char* typed;
    bool valid;
    const char* stored;
  } names[] = {{"1abc", false, "1abc"}, {"a b", false, "a b"}, {"x;", false, "x;"},
               {"_ok2", true, "_ok2"},  {"Čerpadlo"_cz, true, "Čerpadlo"_cz}, {"   ", true, ""}};
  // An invalid name stays in the row as typed, so it can be corrected, while the message goes to
  // Errors[1]. A blank inside the name is an error, but blanks alone are trimmed to an empty,
  // valid name. The order counts: the last entry leaves the row valid and empty, which the
  // ApplyAll below relies on.
  for (const auto& n : names) {
    name->StoreCellText(&draw, 2, n.typed);
    EXPECT_EQ(name->Valid, n.valid) << n.typed;
    EXPECT_EQ(name->Text, n.stored) << n.typed;
    EXPECT_EQ(name->Errors[1], n.valid ? "" : qk_err_::_Expected_identifier) << n.typed;
  }
  // An empty name is valid and removes the name.
  object->SetName(79, "Old");
  // "Old" was given to the object after the tree was built, so an empty name afterwards can only
  // come from the row.
  ASSERT_TRUE(tree->ApplyAll(&draw, object));
  EXPECT_STREQ(object->GetName(), "");
}

TEST_F(PropertyTree, VertexListsTheirCaptionsPlaceholdersAndEdits) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectPolyline, "3, 10, 0, 21, -5 {level}, 40, 7;")) << err;
  auto tree = Tree(object);
  CPropertyRow* list = Find(*tree, vi_cnvso::kRowVertices);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->SubTable, nullptr);
  // A reference into the tree, used to the end of the test. Vertex v has its x at index 2 * (v -
  // 1) and its y right after it; three vertices and the placeholder pair make 8 rows.
  CPropertyTable& t = *list->SubTable;
  EXPECT_TRUE(t.EditableList);
  EXPECT_EQ(t.ColumnCount, 3u);
  EXPECT_EQ(Captions(t), (std::vector<std::string>{"Vrchol x (1)", "Vrchol y (1)", "Vrchol x (2)", "Vrchol y (2)",
                                                   "Vrchol x (3)", "Vrchol y (3)", "Vrchol x (další)"_cz,
                                                   "Vrchol y (další)"_cz}));
  EXPECT_EQ(t.Rows[3]->Text, "level");
  // What the placeholders hold is not a vertex.
  t.Rows[6]->Number = 500;
  DWORD id = 0;
  vi_cnvsi::TPropertyData data;
  // Converts the list row as applying would. The 500 typed into the placeholder is left out, since
  // the pair was not committed. The data is released by hand after the count is read.
  ASSERT_TRUE(list->ElemToPropertyData(&draw, id, data));
  EXPECT_EQ(data.VertexCount, 3u);
  vi_cnvsi::ReleasePropertyData(&draw, data);

  // Before vertex 2 (rows 3 and 4 name it): the midpoint (15, -3); before
  // vertex 1: (0, 0).
  for (size_t row : {size_t(3), size_t(4)}) {
    // Inserting changes the rows, so each pass starts from a fresh tree.
    auto again = Tree(object);
    CPropertyRow* l = Find(*again, vi_cnvso::kRowVertices);
    // Row numbers start at 1, so 3 and 4 are the x and y of vertex 2 and either one inserts a
    // whole pair before it, at index 2.
    CPropertyRow* made = l->SubTable->InsertRowNumber(&draw, l, row);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(l->SubTable->IndexOf(made), 2u);
    // Between (10, 0) and (21, -5) the halves are 15.5 and -2.5, and both are rounded down: 15 and
    // -3. Rounding toward zero would give -2.
    EXPECT_EQ(l->SubTable->Rows[2]->Number, 15);
    EXPECT_EQ(l->SubTable->Rows[3]->Number, -3);
    EXPECT_EQ(l->SubTable->Rows[4]->Caption, "Vrchol x (3)");
  }
  // Vertex 1 has no vertex before it to take a midpoint with, so the new pair is zero and the old
  // first vertex moves to index 2.
  CPropertyRow* made = t.InsertRowNumber(&draw, list, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(t.Rows[0]->Number, 0);
  EXPECT_EQ(t.Rows[1]->Number, 0);
  EXPECT_EQ(t.Rows[2]->Number, 10);
  // Deleting vertex 1 again; a placeholder is refused.
  EXPECT_TRUE(t.DeleteRowNumber(list, 2));
  // Row 2 was the y of the inserted vertex; naming one half removed both, so 10 is first again and
  // the placeholders are back at index 6.
  EXPECT_EQ(t.Rows[0]->Number, 10);
  EXPECT_FALSE(t.DeleteRowNumber(list, 7));
  EXPECT_EQ(t.Rows.size(), 8u);
  // A filled placeholder pair becomes vertex 4 and the list asks for more.
  t.Rows[6]->Number = 1;
  // Committing the x row turns its y row into a real one too. It leaves the list without
  // placeholders, so AppendRow has to follow to add the next pair.
  EXPECT_TRUE(t.CommitPlaceholder(&draw, list, t.Rows[6].get()));
  EXPECT_FALSE(t.Rows[7]->Placeholder());
  EXPECT_TRUE(t.AppendRow(list));
  EXPECT_EQ(t.Rows.back()->Caption, "Vrchol y (další)"_cz);
  EXPECT_EQ(t.Rows[7]->Caption, "Vrchol y (4)");
  ASSERT_TRUE(tree->ApplyAll(&draw, object));
  EXPECT_EQ(static_cast<vi_cnvso::CDrawPolyline*>(object)->Count, 4u);
}

// An object whose vertex list has a fixed length.
class CFixedVertices : public vi_cnvso::CDrawPolyline {
 public:
  // Offers a single row, at the top level alone, so the list is the tree's first row. The
  // kPropFixedLength flag is what sets it apart as a list that cannot grow or shrink.
  void DescribeProperties(DWORD level, vi_cnvso::CPropertyRowSink* sink) override {
    if (level != vi_cnvso::kLevelTop) return;
    vi_cnvso::TPropertyValue value;
    value.Kind = vi_cnvsi::pkVertexList;
    value.Vertices = Vertices;
    value.VertexCount = Count;
    sink->AddRow(vi_cnvso::kRowVertices, vi_cnvsi::pkVertexList, &value, vi_cnvsi::kPropFixedLength, 1, "V", 1, "V");
  }
};

TEST_F(PropertyTree, AFixedListHasNoPlaceholdersAndRefusesEdits) {
  // Lives on the stack, outside `object`, so the test calls Init and Done itself and sets the
  // owner by hand.
  CFixedVertices fixed;
  fixed.Init();
  fixed.Owner = &draw;
  fixed.AppendPoint(1, 2);
  fixed.AppendPoint(3, 4);
  auto tree = Tree(&fixed);
  CPropertyRow* list = tree->Rows[0].get();
  ASSERT_NE(list->SubTable, nullptr);
  // Two rows for each vertex and no placeholder pair: 4 rows for the two points. An editable list
  // would have 6.
  EXPECT_EQ(list->SubTable->Rows.size(), 2 * size_t(fixed.Count));
  EXPECT_EQ(list->SubTable->ColumnCount, 2u);
  EXPECT_FALSE(list->SubTable->EditableList);
  // A refused insertion answers with null, the other two edits with false.
  EXPECT_EQ(list->SubTable->InsertRowNumber(&draw, list, 1), nullptr);
  EXPECT_FALSE(list->SubTable->DeleteRowNumber(list, 1));
  EXPECT_FALSE(list->SubTable->AppendRow(list));
  fixed.Done();
}

TEST_F(PropertyTree, TextRowsQuoteTheirLiteralAndGiveItBack) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectText, WithFont("T 10, 20, 'It''s', font = %F;"))) << err;
  auto tree = Tree(object);
  CPropertyRow* text = Find(*tree, vi_cnvso::kRowText);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Type, vi_cnvsi::pvtTextHeader);
  EXPECT_TRUE(text->Text.empty());  // the child holds the texts
  ASSERT_NE(text->SubTable, nullptr);
  CPropertyRow& child = *text->SubTable->Rows[0];
  EXPECT_EQ(child.Type, vi_cnvsi::pvtTextExpressions);
  // The row shows the literal as the source writes it, with its quotes and the inner quote
  // doubled, so the text can be compiled again.
  EXPECT_EQ(child.Text, "'It''s'");
  EXPECT_EQ(text->SubTable->Columns[1].Title, "Text");
  CPropertyRow* font = Find(*tree, vi_cnvso::kRowFont);
  ASSERT_NE(font, nullptr);
  EXPECT_NE(font->Text.find("Arial"), std::string::npos) << font->Text;
  EXPECT_TRUE(font->Errors[1].empty());

  // An expression of constants is accepted in this column; applying works it out, so the object
  // holds the joined text "Tank B".
  EXPECT_TRUE(child.StoreCellText(&draw, 2, "'Tank ' + 'B'"));
  EXPECT_TRUE(child.Valid);
  EXPECT_FALSE(child.StoreCellText(&draw, 3, ""));
  ASSERT_TRUE(tree->ApplyAll(&draw, object));
  DWORD n = 0;
  // GetText gives the length through n, and the string is built from that length instead of
  // looking for a terminator.
  const char* chars = static_cast<vi_cnvso::CDrawText*>(object)->GetText(n);
  EXPECT_EQ(std::string(chars, n), "Tank B");
  // A live expression that is no constant is refused for the first column.
  child.StoreCellText(&draw, 2, "level");
  EXPECT_FALSE(child.Valid);
  EXPECT_FALSE(child.Errors[1].empty());
}

TEST_F(PropertyTree, AppearanceRowsFollowTheMaskFillModeAndFillKind) {
  using namespace vi_cnvsi;
  // A line uses only the outline.
  ASSERT_TRUE(Make(vi_cnvso::kObjectLine, "0, 0, 10, 10;")) << err;
  auto tree = Tree(object);
  CPropertyRow* look = Find(*tree, vi_cnvso::kRowLook);
  ASSERT_TRUE(look && look->SubTable);
  // Hidden rows are asked for too, which proves that the fill rows of a line were never made, not
  // just hidden.
  EXPECT_EQ(Ids(*look->SubTable, false),
            (std::vector<DWORD>{kIdOutlineTitle, kIdOutlineColor, kIdLineWidth, kIdLineStyle}));
  EXPECT_TRUE(look->SubTable->Rows[0]->State & kRowTitle);

  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "0, 0, 10, 10;", 1)) << err;
  Dress(object);
  // The first tree is freed here and its rows with it, so `look` is found again before it is used.
  tree = Tree(object);
  look = Find(*tree, vi_cnvso::kRowLook);
  EXPECT_EQ(Ids(*look->SubTable, false),
            (std::vector<DWORD>{kIdOutlineTitle, kIdOutlineColor, kIdLineWidth, kIdLineStyle, kIdFillTitle, kIdFillKind,
                                kIdFillColor, kIdPattern, kIdPatternBack, kIdPatternFore, kIdGradientStyle,
                                kIdGradientDirection, kIdGradientColors}));
  // The row holds the expression as Text beside the literal as Number, both given by Dress.
  EXPECT_EQ(Find(*tree, kIdLineWidth)->Text, "level * 2");
  EXPECT_EQ(Find(*tree, kIdLineWidth)->Number, 3);
  EXPECT_EQ(Find(*tree, kIdLineStyle)->Value, 2u);
  // Outline only: every fill row hidden whatever the kind.
  EXPECT_EQ(Ids(*look->SubTable, true),
            (std::vector<DWORD>{kIdOutlineTitle, kIdOutlineColor, kIdLineWidth, kIdLineStyle}));
  // The fill title and fill kind rows stay whenever the fill is shown; the kind decides which rows
  // follow them.
  const struct {
    INT mode;
    DWORD kind;
    std::vector<DWORD> visible;
  } cases[] = {
      {kFillModeFill, vi_cnvso::kPaperPattern, {kIdFillTitle, kIdFillKind, kIdPattern, kIdPatternBack, kIdPatternFore}},
      {kFillModeFill, vi_cnvso::kPaperSolid, {kIdFillTitle, kIdFillKind, kIdFillColor}},
      {kFillModeBoth,
       vi_cnvso::kPaperGradient,
       {kIdOutlineTitle, kIdOutlineColor, kIdLineWidth, kIdLineStyle, kIdFillTitle, kIdFillKind, kIdGradientStyle,
        kIdGradientDirection, kIdGradientColors}},
  };
  for (const auto& c : cases) {
    look->FillMode = c.mode;
    Find(*tree, kIdFillKind)->Value = c.kind;
    // Both values above were written directly into the rows, so visibility has to be worked out
    // again before the ids are read.
    look->UpdateVisibility();
    EXPECT_EQ(Ids(*look->SubTable, true), c.visible) << c.mode << " " << c.kind;
  }
  // Hidden rows are written too: the outline colour with mode 2.
  look->FillMode = kFillModeFill;
  Find(*tree, kIdFillKind)->Value = vi_cnvso::kPaperGradient;
  look->UpdateVisibility();
  Find(*tree, kIdOutlineColor)->Color = 0x123456;
  ASSERT_TRUE(tree->ApplyAll(&draw, object));
  DWORD ink = 0;
  object->Attributes->GetColor(vi_cnvso::kKindInk, ink);
  EXPECT_EQ(ink, 0x123456u);
  EXPECT_EQ(object->Look, kFillModeFill);
  EXPECT_EQ(object->Attributes->GetPaperType(), vi_cnvso::kPaperGradient);
}

TEST_F(PropertyTree, ConditionalAndGradientColours) {
  using namespace vi_cnvsi;
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "0, 0, 10, 10;", 3)) << err;
  Dress(object);
  // Added after the change Dress made, so the table holds two changes and, as its third row, the
  // white placeholder.
  object->Attributes->AddColorChange(vi_cnvso::kKindInk, Compile("level > 5"), 0x00FF00);
  auto tree = Tree(object);
  CPropertyRow* ink = Find(*tree, kIdOutlineColor);
  ASSERT_TRUE(ink && ink->SubTable);
  EXPECT_EQ(ink->Color, 0x7F0000u);
  EXPECT_EQ(Captions(*ink->SubTable), (std::vector<std::string>{"Barva (1)", "Barva (2)", "(další)"_cz}));
  EXPECT_EQ(ink->SubTable->Rows[1]->Text, "level > 5");
  EXPECT_EQ(ink->SubTable->Rows[2]->Color, kWhite);
  EXPECT_EQ(ink->SubTable->Columns[2].Title, "Barva");

  CPropertyRow* gradient = Find(*tree, kIdGradientColors);
  ASSERT_TRUE(gradient && gradient->SubTable);
  EXPECT_TRUE(gradient->State & kRowNoSwatch);
  EXPECT_EQ(Captions(*gradient->SubTable), (std::vector<std::string>{"Barva (1)", "Barva (2)", "(další)"_cz}));
  // Between 0x0000FF and 0xFF0000: 0x7F007F with only its placeholder.
  CPropertyRow* mid = gradient->SubTable->InsertRowNumber(&draw, gradient, 2);
  ASSERT_NE(mid, nullptr);
  // The mean is taken byte by byte: 0xFF and 0x00 give 0x7F, and the middle byte stays 0.
  EXPECT_EQ(mid->Color, 0x7F007Fu);
  ASSERT_NE(mid->SubTable, nullptr);
  EXPECT_EQ(mid->SubTable->Rows.size(), 1u);
  EXPECT_EQ(gradient->SubTable->Rows[0]->Color, 0x0000FFu);
  // No stop comes before the first, so there is nothing to average and the new one is white. The
  // list now has four stops, which makes row 5 the placeholder.
  EXPECT_EQ(gradient->SubTable->InsertRowNumber(&draw, gradient, 1)->Color, kWhite);
  EXPECT_FALSE(gradient->SubTable->DeleteRowNumber(gradient, 5));  // the placeholder
  // Removes the white stop again, leaving the two of Dress with the mean between them.
  EXPECT_TRUE(gradient->SubTable->DeleteRowNumber(gradient, 1));
  // A new conditional colour waits for its condition.
  CPropertyRow* change = ink->SubTable->InsertRowNumber(&draw, ink, 1);
  ASSERT_NE(change, nullptr);
  // The new row counts as an error until it has a condition; left like this, it would make
  // ApplyAll refuse the whole tree.
  EXPECT_EQ(change->Errors[1], qk_err_::_Expression_expected);
  EXPECT_TRUE(change->StoreCellText(&draw, 2, "level < 0"));
  change->Color = 0x111111;
  EXPECT_EQ(Captions(*ink->SubTable), (std::vector<std::string>{"Barva (1)", "Barva (2)", "Barva (3)", "(další)"_cz}));

  Find(*tree, kIdFillKind)->Value = vi_cnvso::kPaperGradient;
  ASSERT_TRUE(tree->ApplyAll(&draw, object));
  vi_cnvso::CGradient* g = object->Attributes->Gradient;
  ASSERT_NE(g, nullptr);
  std::vector<DWORD> stops;
  for (vlist::CBListElem* e = g->Stops.first; e; e = e->next)
    stops.push_back(static_cast<vi_cnvso::CGradientColor*>(e)->Color.Design);
  EXPECT_EQ(stops, (std::vector<DWORD>{0x0000FF, 0x7F007F, 0xFF0000}));
  vi_cnvse::TExprEntry* condition = nullptr;
  DWORD color = 0;
  // The change inserted as row 1 is also the first in the record: the order of the rows is kept.
  ASSERT_TRUE(object->Attributes->GetFirstColorChange(vi_cnvso::kKindInk, condition, color));
  EXPECT_EQ(color, 0x111111u);
  EXPECT_EQ(vi_cnvsi::ExpressionSourceText(&draw, condition), "level < 0");
}

TEST_F(PropertyTree, AColourOfTheTableShowsItsChangesReadOnlyAndIsCopiedFromIt) {
  using namespace vi_cnvsi;
  vi_cnvs::CDrawColorEntry* alarm = draw.AddColorEntry(79, "alarm");
  alarm->Record.SetColorValue(0x0000FF);
  alarm->Record.AddChange(Compile("level > 1"), 0x00FFFF);
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "0, 0, 10, 10;", 3)) << err;
  Dress(object);
  // Done after Dress, because the copy replaces the ink record's colour and changes. That is why
  // the table below has 2 rows, the entry's change and the placeholder, and not 3.
  alarm->Record.CopyTo(&draw, object->Attributes->Colors[vi_cnvso::kKindInk]);
  auto tree = Tree(object);
  CPropertyRow* ink = Find(*tree, kIdOutlineColor);
  ASSERT_TRUE(ink && ink->SubTable);
  EXPECT_EQ(ink->Entry, alarm);
  EXPECT_TRUE(ink->SubTable->Bound);
  ASSERT_EQ(ink->SubTable->Rows.size(), 2u);
  for (const auto& r : ink->SubTable->Rows) EXPECT_TRUE(r->State & kRowReadOnly);
  EXPECT_FALSE(ink->SubTable->AppendRow(ink));
  EXPECT_FALSE(ink->SubTable->DeleteRowNumber(ink, 1));
  // The entry changes after the tree was built: the object gets the entry.
  alarm->Record.SetColorValue(0x000080);
  // Written past the read-only mark on purpose: while the colour is bound, the row's value is not
  // used, and the object still gets the entry's 0x00FFFF.
  ink->SubTable->Rows[0]->Color = 0x222222;
  ASSERT_TRUE(tree->ApplyAll(&draw, object));
  vi_cnvso::CColorRecord* r = object->Attributes->Colors[vi_cnvso::kKindInk];
  EXPECT_EQ(r->TableEntry, alarm);
  // The row was read when the entry had 0x0000FF; the object ends with 0x000080, so applying
  // copies from the entry as it is now.
  EXPECT_EQ(r->Design, 0x000080u);
  vi_cnvse::TExprEntry* condition = nullptr;
  DWORD color = 0;
  ASSERT_TRUE(r->GetFirstChange(condition, color));
  EXPECT_EQ(color, 0x00FFFFu);
  // Unbinding makes the copies editable.
  ink->SubTable->SetBoundToTable(false);
  EXPECT_FALSE(ink->SubTable->Rows[0]->State & kRowReadOnly);
}

TEST_F(PropertyTree, ExpandStatesBySubTableOwner) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectPolyline, "2, 0, 0, 5, 5;")) << err;
  auto tree = Tree(object);
  vi_cnvsi::TExpandStates states;
  // States are kept by the id of the row that owns the sub-table, so they can be loaded into
  // another tree with the same rows.
  tree->SaveExpandStates(states);
  EXPECT_EQ(states.count(vi_cnvso::kRowVertices), 1u);
  EXPECT_EQ(states.count(vi_cnvso::kRowLook), 1u);
  EXPECT_EQ(states.count(vi_cnvsi::kIdOutlineColor), 1u);
  for (auto& [id, expanded] : states) expanded = id == vi_cnvso::kRowVertices;
  // With its element gone, the look table is opened by hand below, to show that loading changes
  // just the tables named in the map.
  states.erase(vi_cnvso::kRowLook);
  Find(*tree, vi_cnvso::kRowLook)->SubTable->Expanded = true;
  tree->LoadExpandStates(states);
  EXPECT_TRUE(Find(*tree, vi_cnvso::kRowVertices)->SubTable->Expanded);
  EXPECT_TRUE(Find(*tree, vi_cnvso::kRowLook)->SubTable->Expanded);  // no element: left as it was
  EXPECT_FALSE(Find(*tree, vi_cnvsi::kIdOutlineColor)->SubTable->Expanded);
  CPropertyRow* parent = nullptr;
  ASSERT_TRUE(tree->FindRowParent(Find(*tree, vi_cnvsi::kIdOutlineColorChange), parent));
  EXPECT_EQ(parent->Id, vi_cnvsi::kIdOutlineColor);
  // A top row has no parent. The call also clears `parent`, which still held the outline colour
  // row from the search before.
  EXPECT_FALSE(tree->FindRowParent(tree->Rows[0].get(), parent));
  EXPECT_EQ(parent, nullptr);
}

}  // namespace
