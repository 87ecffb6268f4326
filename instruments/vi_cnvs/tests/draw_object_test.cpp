// The drawing object base and factory, groups and selection sets: the
// kinds with and without class, handles while the application runs, the
// common inspector rows, the statement parts through an object, zoom and
// truncation, the stale mark, repaint through the groups, transforms,
// members made relative and absolute, clones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_host_fixture.h"
#include "qk/cp1250.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/group.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvs_test::kHigh;
using vi_cnvso::CDrawGroup;
using vi_cnvso::CDrawObject;
using vi_cnvso::CDrawSelection;
using vi_cnvso::TDrawPoint;

// Each test builds drawing objects through the factory against one test draw instrument and
// compares fields, flags and text with values worked out by hand. Top-level objects stand in a
// list that teardown disposes. An object taken over by a group leaves that list, and one taken out
// of a group has to be put back on it, so that each object is disposed once. Group origins serve
// as the usual test geometry, because a group without members has bounds of a single point.
class DrawObjects : public vi_cnvs_test::DrawFixture {
 protected:
  std::vector<CDrawObject*> made;
  void TearDown() override {
    // The objects go before the base teardown clears the expression table, since their parameters
    // may still hold expressions of it.
    for (CDrawObject* o : made) vi_cnvso::DisposeDrawObject(o);
    DrawFixture::TearDown();
  }
  // An object the test disposes at the end (top level).
  template <class T>
  T* Make(INT kind, CDrawGroup* group = nullptr) {
    // The cast is unchecked, so T has to be the class the factory makes for this kind. A group
    // given here becomes the object's Parent only; it does not list the object among its members.
    auto* o = static_cast<T*>(vi_cnvso::CreateDrawObject(kind, &draw, group));
    EXPECT_NE(o, nullptr);
    made.push_back(o);
    return o;
  }
  CDrawGroup* Group(INT x, INT y) {
    auto* g = Make<CDrawGroup>(vi_cnvso::kObjectGroup);
    g->SetOrigin({x, y});
    // The screen coordinates are derived from the origin and many tests read them, so they are
    // computed here at once.
    g->CalcScreenCoords();
    return g;
  }
  // Adds a group made by Group to another (the owner takes it over).
  void Adopt(CDrawGroup* owner, CDrawObject* member) {
    // The owner disposes its members, so the object leaves the list first; otherwise teardown
    // would dispose it a second time.
    std::erase(made, member);
    owner->AddMember(member);
  }
  // For a member of a group this is the position relative to that group, not the place in the
  // drawing.
  static TDrawPoint Origin(CDrawObject* o) {
    TDrawPoint p;
    o->GetOrigin(p);
    return p;
  }
};

TEST_F(DrawObjects, TheFactoryMakesOnlyTheKindsWithClassAndHandlesWhileRunning) {
  // These calls bypass Make, which expects an object and would put the null pointer on the
  // disposal list.
  for (INT kind : {-1, 1, 13, 16, 18, 255}) EXPECT_EQ(vi_cnvso::CreateDrawObject(kind), nullptr) << kind;

  auto* sel = Make<CDrawSelection>(vi_cnvso::kObjectSelection);
  EXPECT_EQ(sel->Kind, vi_cnvso::kObjectSelection);
  EXPECT_EQ(sel->Owner, &draw);
  EXPECT_NE(sel->Attributes, nullptr);
  EXPECT_EQ(sel->Flags, vi_cnvso::kObjectShown | vi_cnvso::kObjectBoundsStale);
  EXPECT_EQ(sel->Handle, vi_cnvso::kNoObjectHandle);  // design time: no handle
  EXPECT_EQ(sel->Tag, 2);
  EXPECT_EQ(sel->Look, vi_cnvso::kLookOutline);

  // Handles are given out at creation and only in the running state, so the set made above has
  // none and the next two objects get 1 and 2.
  draw.StateFlags |= qk_vinst::sfRunning;
  CDrawGroup* g = Group(0, 0);
  auto* a = Make<CDrawSelection>(vi_cnvso::kObjectSelection, g);
  EXPECT_EQ(g->Handle, 1u);
  EXPECT_EQ(a->Handle, 2u);
  EXPECT_EQ(a->Parent, g);
  EXPECT_EQ(draw.GetObjectByHandle(2), a);
  EXPECT_EQ(draw.HandleTable.size(), vi_cnvs::kHandleSlots);

  // Ending a selected object frees its slot and forgets the selection.
  a->Parent = nullptr;  // the group does not hold it
  // The selection is set by hand on both sides, in the instrument and in the object's flags,
  // because releasing the handle has to clear both.
  draw.SelectedObject = a;
  a->Flags |= vi_cnvso::kObjectSelected;
  draw.ReleaseObjectHandle(a);
  EXPECT_EQ(a->Handle, vi_cnvso::kReleasedHandle);
  EXPECT_EQ(draw.SelectedObject, nullptr);
  EXPECT_EQ(a->Flags & vi_cnvso::kObjectSelected, 0u);
  EXPECT_EQ(draw.GetObjectByHandle(2), nullptr);
  EXPECT_EQ(draw.AllocateHandle(), 2u);  // the first empty slot again
}

TEST_F(DrawObjects, TheHandleTableGrowsBySixtyFourSlots) {
  // Handles count from 1, so a table of 64 slots serves handles 1 to 64, and 0 can stand for no
  // object.
  for (DWORD h = 1; h <= vi_cnvs::kHandleSlots; ++h) {
    ASSERT_EQ(draw.AllocateHandle(), h);
    // Filling the slot makes the next call move on, since AllocateHandle returns the first empty
    // one. The pointer is only a marker and must not be used as a drawing object.
    draw.SetHandleObject(h, reinterpret_cast<CDrawObject*>(&draw));  // any non-null slot
  }
  // With all 64 slots taken the table grows to 128 and the answer is 65.
  EXPECT_EQ(draw.AllocateHandle(), vi_cnvs::kHandleSlots + 1);
  EXPECT_EQ(draw.HandleTable.size(), 2 * vi_cnvs::kHandleSlots);
  for (DWORD h : {0u, 2 * vi_cnvs::kHandleSlots + 1}) {
    draw.SetHandleObject(h, nullptr);  // outside the table: nothing
    EXPECT_EQ(draw.GetObjectByHandle(h), nullptr);
  }
  // The markers are removed before teardown, so that nothing running later can take them for
  // drawing objects.
  draw.HandleTable.clear();
}

// Keeps the rows an object describes.
class CRowRecorder : public vi_cnvso::CPropertyRowSink {
 public:
  struct TRow {
    DWORD Id, Kind;
    vi_cnvso::TPropertyValue Value;
    std::string Caption, Hint;
  };
  std::vector<TRow> Rows;
  void AddRow(DWORD rowId, DWORD valueKind, void* value, DWORD, DWORD captionLength, const char* caption,
              DWORD hintLength, const char* hint) override {
    // The row is copied at once, the texts by their given lengths, so a test can look at it after
    // DescribeProperties has returned. Pointers inside the value, such as Attributes, still lead
    // to the object's own data.
    Rows.push_back({rowId, valueKind, *static_cast<vi_cnvso::TPropertyValue*>(value),
                    std::string(caption, captionLength), std::string(hint, hintLength)});
  }
};

TEST_F(DrawObjects, TheCommonInspectorRows) {
  auto* sel = Make<CDrawSelection>(vi_cnvso::kObjectSelection);
  sel->SetName(kHigh, "lamp");
  sel->MouseShape = 4;
  sel->Flags |= vi_cnvso::kObjectSelectable;
  CRowRecorder rows;
  // A selection set has no geometry rows of its own. The recorder appends, so checking that it is
  // still empty here means the four rows below all come from the top level.
  sel->DescribeProperties(vi_cnvso::kLevelGeometry, &rows);
  EXPECT_TRUE(rows.Rows.empty());
  sel->DescribeProperties(vi_cnvso::kLevelTop, &rows);
  const struct {
    DWORD id, kind;
    const char* caption;
    const char* hint;
  } expected[] = {
      {1, 1, "Jméno objektu"_cz, "Jméno objektu pro ovládání prostřednictvím nativních procedur"_cz},
      {2, 2, "Vzhled"_cz, "Vzhled objektu"_cz},
      {3, 7, "Lze vybrat"_cz, "Objekt lze v kresbě vybrat resp. označit kurzorem myši"_cz},
      {4, 9, "Kurzor"_cz, "Tvar kurzoru myši"_cz},
  };
  // This has to stop the test on failure, because the loop below indexes four rows.
  ASSERT_EQ(rows.Rows.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rows.Rows[i].Id, expected[i].id);
    EXPECT_EQ(rows.Rows[i].Kind, expected[i].kind);
    EXPECT_EQ(rows.Rows[i].Value.Kind, expected[i].kind);
    EXPECT_EQ(rows.Rows[i].Caption, expected[i].caption);
    EXPECT_EQ(rows.Rows[i].Hint, expected[i].hint);
  }
  EXPECT_STREQ(rows.Rows[0].Value.Text, "lamp");
  EXPECT_EQ(rows.Rows[1].Value.Attributes, sel->Attributes);
  EXPECT_EQ(rows.Rows[1].Value.AttributeSet, vi_cnvso::kDefaultAttributeSet);
  EXPECT_TRUE(rows.Rows[2].Value.Flag);
  EXPECT_EQ(rows.Rows[3].Value.Code, 4u);

  // A group: its name and the geometry header, then its origin rows.
  CDrawGroup* g = Group(7, 8);
  CRowRecorder groupRows;
  g->DescribeProperties(vi_cnvso::kLevelTop, &groupRows);
  ASSERT_EQ(groupRows.Rows.size(), 2u);
  EXPECT_EQ(groupRows.Rows[0].Id, vi_cnvso::kRowName);
  EXPECT_EQ(groupRows.Rows[1].Id, vi_cnvso::kRowGeometry);
  // Here the kind passed with the row and the kind inside the value differ, unlike in the common
  // rows above: the row is announced as a parameter while its value is a column header.
  EXPECT_EQ(groupRows.Rows[1].Kind, vi_cnvso::kValueParam);
  EXPECT_EQ(groupRows.Rows[1].Value.Kind, vi_cnvso::kValueHeader);
  EXPECT_STREQ(groupRows.Rows[1].Value.Columns[2], "Výraz"_cz);
  EXPECT_EQ(groupRows.Rows[1].Caption, "Pozice a rozměry"_cz);
  groupRows.Rows.clear();
  g->DescribeProperties(vi_cnvso::kLevelGeometry, &groupRows);
  ASSERT_EQ(groupRows.Rows.size(), 2u);
  EXPECT_EQ(groupRows.Rows[1].Id, vi_cnvso::kRowY);
  EXPECT_EQ(groupRows.Rows[1].Caption, "Počátek y"_cz);
  EXPECT_EQ(groupRows.Rows[1].Value.Param.Value, 8);

  // An origin row stores the edited parameter, its reference included.
  Source("x * 2");
  // A described row serves as the edited value, as an inspector would use it: the copy gets a new
  // number and an expression, then goes back through SetProperty.
  vi_cnvso::TPropertyValue v = groupRows.Rows[0].Value;
  v.Param.Value = 40;
  ASSERT_TRUE(table.ReadExpression(sizeof err - 1, err, v.Param.Expression, qk_def::vtLongReal));
  EXPECT_TRUE(g->SetProperty(vi_cnvso::kRowX, &v));
  // The group has taken the expression over and cleared the caller's pointer, so the caller must
  // not release it as well.
  EXPECT_EQ(v.Param.Expression, nullptr);
  EXPECT_EQ(g->Origin[0].Screen, 40);
  // With x = 1.5 the expression x * 2 gives 3, which replaces the typed 40.
  EXPECT_TRUE(g->Evaluate(false));
  EXPECT_EQ(g->Origin[0].Value, 3);
  // A group has an origin but no size of its own, so it refuses the width row.
  EXPECT_FALSE(g->SetProperty(vi_cnvso::kRowWidth, &v));
}

TEST_F(DrawObjects, SetPropertyStoresTheCommonRows) {
  auto* sel = Make<CDrawSelection>(vi_cnvso::kObjectSelection);
  // The zoom is set in advance so that the attribute record handed over at the end has a factor
  // other than 1 to take on.
  sel->SetZoom(2.0f, 2.0f);
  vi_cnvso::TPropertyValue v;
  v.Kind = vi_cnvso::kValueText;
  rtbase::StrAssign(vi_cnvso::kObjectNameHigh, v.Text, 5, "valve");
  EXPECT_TRUE(sel->SetProperty(vi_cnvso::kRowName, &v));
  EXPECT_STREQ(sel->GetName(), "valve");
  // An empty text removes the name altogether: the pointer becomes null and does not lead to an
  // empty string.
  v.Text[0] = '\0';
  EXPECT_TRUE(sel->SetProperty(vi_cnvso::kRowName, &v));
  EXPECT_EQ(sel->Name, nullptr);

  v = {};
  v.Kind = vi_cnvso::kValueBoolean;
  v.Flag = true;
  EXPECT_TRUE(sel->SetProperty(vi_cnvso::kRowSelectable, &v));
  EXPECT_NE(sel->Flags & vi_cnvso::kObjectSelectable, 0u);
  v.Kind = vi_cnvso::kValueMouseShape;  // another kind: accepted, nothing changes
  // The false flag would clear the selectable bit if the kind were ignored, so the bit still being
  // set below proves that the kind is checked. The code 9 is for the mouse shape row that follows.
  v.Flag = false;
  v.Code = 9;
  EXPECT_TRUE(sel->SetProperty(vi_cnvso::kRowSelectable, &v));
  EXPECT_NE(sel->Flags & vi_cnvso::kObjectSelectable, 0u);
  EXPECT_TRUE(sel->SetProperty(vi_cnvso::kRowMouseShape, &v));
  EXPECT_EQ(sel->MouseShape, 9u);
  // False means the row is unknown to this object, while a known row with a value of the wrong
  // kind still returns true.
  EXPECT_FALSE(sel->SetProperty(vi_cnvso::kRowGeometry, &v));
  EXPECT_FALSE(sel->SetProperty(0, &v));

  // The look row hands over a new record, which takes the object's zoom.
  auto* record = utilkit::StorageNew<vi_cnvso::CObjectCommon>();
  record->SetPenWidth(3);
  v = {};
  v.Kind = vi_cnvso::kValueLook;
  v.Attributes = record;
  v.Look = vi_cnvso::kLookBorder;
  // The object keeps the record itself, not a copy, and applies its zoom: a pen of 3 at zoom 2
  // becomes 6.
  EXPECT_TRUE(sel->SetProperty(vi_cnvso::kRowLook, &v));
  EXPECT_EQ(sel->Attributes, record);
  EXPECT_EQ(sel->Look, vi_cnvso::kLookBorder);
  EXPECT_EQ(record->ZoomedPenWidth, 6u);
  // When the same record comes back, freeing the old one before storing the new would destroy the
  // record being stored.
  EXPECT_TRUE(sel->SetProperty(vi_cnvso::kRowLook, &v));  // its own record again: kept
  EXPECT_EQ(sel->Attributes, record);
}

TEST_F(DrawObjects, TheStatementPartsWorkOnTheObjectsOwnFields) {
  auto* sel = Make<CDrawSelection>(vi_cnvso::kObjectSelection);
  // The readers below consume this text from left to right, each starting where the one before
  // stopped, so their order must follow the text.
  Source("lamp {selectable; mouse_shape = finger} 10 relative {x * 2};");
  ASSERT_TRUE(sel->ReadNameBlock(sizeof err - 1, err)) << err;
  EXPECT_STREQ(sel->GetName(), "lamp");
  EXPECT_NE(sel->Flags & vi_cnvso::kObjectSelectable, 0u);
  EXPECT_EQ(sel->MouseShape, 4u);
  char line[kHigh + 1] = "";
  sel->WriteNameBlock(kHigh, line);
  EXPECT_STREQ(line, "lamp {selectable; mouse_shape = finger} ");

  vi_cnvso::TCoordParam p, q;
  ASSERT_TRUE(sel->ReadCoordParam(sizeof err - 1, err, p));
  EXPECT_TRUE(sel->EvaluateCoordParam(p, &table, false));
  // A relative parameter adds the expression to its constant: 10 + 1.5 * 2 = 13.
  EXPECT_EQ(p.Value, 13);
  sel->CopyCoordParam(q, p);
  EXPECT_NE(q.Expression, nullptr);
  EXPECT_EQ(q.Constant, p.Constant);
  line[0] = '\0';
  sel->WriteCoordParam(kHigh, line, q);
  // The writer puts out the current value 13, not the constant 10 that was read.
  EXPECT_STREQ(line, "13 relative {x * 2}");
  // Both parameters are locals that no object owns, so the test releases them. The table is empty
  // only when the copy's reference is given back too.
  sel->ReleaseCoordParam(p);
  sel->ReleaseCoordParam(q);
  EXPECT_EQ(table.count, 0u);
  EXPECT_FALSE(sel->ReadParamComma(sizeof err - 1, err));  // ";" stands there

  // A group may not be marked selectable.
  CDrawGroup* g = Group(0, 0);
  Source("{selectable}");
  // Reading succeeds although the word is refused: the error goes to the compiler's list and the
  // flag stays clear, so the return value alone does not show it.
  ASSERT_TRUE(g->ReadNameBlock(sizeof err - 1, err));
  ASSERT_FALSE(compiler.Errors.empty());
  EXPECT_EQ(compiler.Errors.back().Text, std::string("Objekt nemůže být označován"_cz));
  EXPECT_EQ(g->Flags & vi_cnvso::kObjectSelectable, 0u);
}

TEST_F(DrawObjects, GeometryHelpers) {
  // Each pair is a width and the growth per side, which is half the width rounded up. For 3 the
  // growth is 2, so x goes from 10 to 8 and w from 30 to 34.
  for (const auto& c : {std::pair{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}) {
    vcore::TRect r{10, 20, 30, 40};
    vi_cnvso::InflateRect(r, c.first);
    EXPECT_EQ(r.x, 10 - c.second) << c.first;
    EXPECT_EQ(r.y, 20 - c.second) << c.first;
    EXPECT_EQ(r.w, 30 + 2 * c.second) << c.first;
    EXPECT_EQ(r.h, 40 + 2 * c.second) << c.first;
  }
  // The ends may come in either order and the tolerance is 3, so 0 to 10 accepts -3 to 13.
  EXPECT_TRUE(vi_cnvso::InRangeTol(10, 0, -3));
  EXPECT_FALSE(vi_cnvso::InRangeTol(10, 0, 14));
  // With ends at the limits of the type, adding the tolerance in 32 bits would overflow, so the
  // check has to avoid that.
  EXPECT_TRUE(vi_cnvso::InRangeTol(INT32_MAX, INT32_MIN, 0));
  // Points up to 3 away hit. On the diagonal, (52, 48) is about 2.8 away and hits, while (55, 45)
  // is about 7.1 away. A segment of zero length is tested per axis, so (8, 2) hits (5, 5) although
  // it is about 4.2 away.
  const struct {
    INT x1, y1, x2, y2, px, py;
    bool hit;
  } hits[] = {
      {0, 0, 100, 0, 50, 3, true},    {0, 0, 100, 0, 50, 4, false},   {0, 0, 100, 0, 104, 0, false},
      {0, 0, 100, 100, 52, 48, true}, {0, 0, 100, 100, 55, 45, false}, {5, 5, 5, 5, 8, 2, true},
      {5, 5, 5, 5, 9, 5, false},
  };
  for (const auto& h : hits)
    EXPECT_EQ(vi_cnvso::PointToSegmentHit(h.x1, h.y1, h.x2, h.y2, h.px, h.py), h.hit) << h.px << "," << h.py;

  // All transforms are about the point (10, 10). With offsets dx, dy from it, kind 0 negates dy,
  // kind 1 negates dx, and kind 2 is a quarter turn to (dy, -dx): (20, 10) has the offset (10, 0),
  // which becomes (0, -10), the point (10, 0).
  const struct {
    DWORD kind;
    INT x, y, tx, ty;
  } turns[] = {{2, 20, 10, 10, 0}, {0, 20, 15, 20, 5},   {1, 20, 15, 0, 15},
               {2, 10, 0, 0, 10},  {0, 20, 30, 20, -10}, {1, 30, 15, -10, 15}};
  for (const auto& t : turns) {
    const vi_cnvso::TAffineMatrix m = vi_cnvso::TransformMatrix(t.kind, 10, 10);
    INT x = t.x, y = t.y;
    vi_cnvso::TransformPoint(m, x, y);
    EXPECT_EQ(x, t.tx) << t.kind;
    EXPECT_EQ(y, t.ty) << t.kind;
  }
}

TEST_F(DrawObjects, StyleMaskAndZoom) {
  auto* sel = Make<CDrawSelection>(vi_cnvso::kObjectSelection);
  sel->Style = vi_cnvso::kStyleShape;
  // The style stays the same throughout; the look alone decides which mask comes back.
  for (const auto& c : {std::pair{1, 1u}, {2, 399u}, {3, 399u}}) {
    sel->Look = c.first;
    EXPECT_EQ(sel->GetStyleMask(), c.second) << c.first;
  }
  // Zoomed values are cut toward zero: -1.5 becomes -1, not -2, and 4.5 becomes 4.
  EXPECT_EQ(CDrawObject::ZoomValue(-3, 0.5f), -1);
  EXPECT_EQ(CDrawObject::ZoomValue(3, 1.5f), 4);

  CDrawGroup* g = Group(-3, 5);
  g->SetZoom(0.5f, 2.0f);
  EXPECT_EQ(g->Origin[0].Screen, -1);
  EXPECT_EQ(g->Origin[1].Screen, 10);
  // The 99 is a marker: recomputing would turn it back into -1, so finding it afterwards shows
  // that the call returned early. Code that changes an origin therefore cannot rely on SetZoom
  // with unchanged factors to refresh the screen values.
  g->Origin[0].Screen = 99;
  g->SetZoom(0.5f, 2.0f);  // the same factors: nothing is recomputed
  EXPECT_EQ(g->Origin[0].Screen, 99);
  // Resetting copies the unzoomed value, hence -3 and not -1.
  g->ResetScreenCoords();
  EXPECT_EQ(g->Origin[0].Screen, -3);
}

TEST_F(DrawObjects, MembersAreRelativeToTheirGroup) {
  CDrawGroup* outer = Group(100, 50);
  CDrawGroup* inner = Group(120, 70);
  Adopt(outer, inner);
  EXPECT_EQ(inner->Parent, outer);
  EXPECT_EQ(Origin(inner).x, 20);
  EXPECT_EQ(Origin(inner).y, 20);
  vcore::TRect b;
  outer->GetBounds(b);  // the origin point and the member's bounds
  EXPECT_EQ(b.x, 100);
  EXPECT_EQ(b.y, 50);
  EXPECT_EQ(b.w, 20);
  EXPECT_EQ(b.h, 20);

  CDrawGroup* leaf = Group(1, 2);
  // Adopting takes off only the direct group's own origin, here 20, and not its absolute 120. The
  // leaf's (1, 2) is therefore read in the same frame as inner's origin and becomes (-19, -18).
  Adopt(inner, leaf);
  TDrawPoint p{5, 6};
  // The point is read as lying in the frame the leaf itself stands in, so the leaf's own origin is
  // not added.
  leaf->ToAbsolute(p);
  EXPECT_EQ(Origin(leaf).x, 1 - 20);
  EXPECT_EQ(p.x, 5 + 20 + 100);  // the origins of both enclosing groups
  EXPECT_EQ(p.y, 6 + 20 + 50);
  TDrawPoint s{0, 0};
  leaf->ToAbsoluteScreen(s);
  EXPECT_EQ(s.x, 120);
  EXPECT_EQ(s.y, 70);
  p = {0, 0};
  leaf->ToRelative(p);
  EXPECT_EQ(p.x, -120);
  EXPECT_EQ(p.y, -70);

  // HasMember looks at direct members only, while Contains also goes down through nested groups.
  EXPECT_TRUE(outer->HasMember(inner));
  EXPECT_FALSE(outer->HasMember(leaf));
  EXPECT_TRUE(outer->Contains(leaf));
  EXPECT_FALSE(inner->Contains(outer));
  EXPECT_FALSE(outer->Contains(nullptr));

  // Leaving the group adds its origin back, 20 + 100 and 20 + 50, so the object stays where it was
  // in the drawing.
  outer->RemoveMember(inner);
  EXPECT_EQ(inner->Parent, nullptr);
  EXPECT_EQ(Origin(inner).x, 120);
  EXPECT_EQ(Origin(inner).y, 70);
  // No group owns inner any longer, so it returns to the list; leaf is still its member and ends
  // with it.
  made.push_back(inner);
}

TEST_F(DrawObjects, TheStaleMarkClimbsUntilAStaleGroup) {
  CDrawGroup* top = Group(0, 0);
  CDrawGroup* mid = Group(0, 0);
  CDrawGroup* leaf = Group(0, 0);
  Adopt(top, mid);
  Adopt(mid, leaf);
  vcore::TRect r;
  // Asking for the bounds recomputes them and clears the stale mark, which gives the test a fresh
  // start.
  top->GetBounds(r);
  mid->GetBounds(r);
  ASSERT_EQ(top->Flags & vi_cnvso::kObjectBoundsStale, 0u);
  // Setting the mark directly makes a state that InvalidateBounds would not leave: a stale group
  // under a fresh one. The climb stops at a stale group on the assumption that everything above it
  // is marked already, so top learns nothing here.
  mid->Flags |= vi_cnvso::kObjectBoundsStale;
  leaf->InvalidateBounds();
  EXPECT_EQ(top->Flags & vi_cnvso::kObjectBoundsStale, 0u);  // stopped at the stale group
  mid->GetBounds(r);
  leaf->InvalidateBounds();
  EXPECT_NE(top->Flags & vi_cnvso::kObjectBoundsStale, 0u);
}

TEST_F(DrawObjects, RepaintReachesTheInstrumentThroughTheGroups) {
  CDrawGroup* outer = Group(100, 50);
  CDrawGroup* inner = Group(130, 60);
  Adopt(outer, inner);
  outer->SetZoom(2.0f, 2.0f);  // outer's screen origin (200, 100), inner's (60, 20)
  // Building and zooming the groups may have asked for repaints too, so the record is emptied to
  // count those of Redraw alone.
  draw.Invalidated.clear();
  draw.RepaintNeeded = false;
  inner->Redraw();
  ASSERT_EQ(draw.Invalidated.size(), 1u);
  EXPECT_EQ(draw.Invalidated[0].x, 200 + 60);
  EXPECT_EQ(draw.Invalidated[0].y, 100 + 20);
  EXPECT_TRUE(draw.RepaintNeeded);

  // The owner is cleared before the removal, so the unchanged count below covers RemoveMember as
  // well as Redraw.
  inner->Owner = nullptr;
  outer->RemoveMember(inner);
  made.push_back(inner);
  inner->Redraw();  // without owner: nothing
  EXPECT_EQ(draw.Invalidated.size(), 1u);
}

TEST_F(DrawObjects, TheOriginHandleMovesTheOriginButNotTheMembers) {
  CDrawGroup* g = Group(100, 50);
  CDrawGroup* m = Group(120, 70);
  Adopt(g, m);
  char text[kHigh + 1];
  g->GetStatusText(kHigh, text);
  EXPECT_STREQ(text, "x=100 y=50");

  EXPECT_FALSE(g->HitHandle(104, 50));
  // A hit also grabs the handle, and the calls below depend on that. The reach is 3 on each axis:
  // (103, 47) is inside, (104, 50) is not.
  ASSERT_TRUE(g->HitHandle(103, 47));
  EXPECT_EQ(g->GrabbedHandle, vi_cnvso::kHandleStart);
  INT idX = 0, idY = 0;
  char caption[kHigh + 1];
  ASSERT_TRUE(g->GetHandleProperties(idX, idY, kHigh, caption));
  EXPECT_EQ(idX, 200);
  EXPECT_EQ(idY, 201);
  EXPECT_STREQ(caption, "Pozice skupiny objektů"_cz);
  // The saved position is the base for the dx and dy of the status text, so it has to be stored
  // before the first move.
  g->SaveDragStart();
  g->MoveHandle({110, 50});
  EXPECT_EQ(Origin(g).x, 110);
  // The origin went 10 to the right, so the member's relative x falls from 20 to 10 and its place
  // stays 120.
  EXPECT_EQ(Origin(m).x, 10);  // the member keeps its place in the drawing
  g->GetStatusText(kHigh, text);
  EXPECT_STREQ(text, "x=110 y=50 ( dx=10 dy=0 )");
  TDrawPoint hp;
  g->GetHandlePoint(hp);
  EXPECT_EQ(hp.x, 110);
  g->ReleaseHandle();
  g->GetHandlePoint(hp);
  EXPECT_EQ(hp.x, 0);

  g->MoveBy(5, -5);  // the whole group moves
  EXPECT_EQ(Origin(g).x, 115);
  EXPECT_EQ(Origin(g).y, 45);
  // Unlike a drag of the handle, MoveBy leaves the relative position alone, so the member travels
  // along from 120 to 125.
  EXPECT_EQ(Origin(m).x, 10);
  g->CalcScreenCoords();
  // The bounds run from (115, 45) with size 10 x 20. Grown by 2 they start at (113, 43) and end
  // before (127, 67), so 126 hits and 127 misses.
  EXPECT_TRUE(g->HitTest(115 + 10 + 1, 45 + 20 + 1));  // the bounds grown by 2
  EXPECT_FALSE(g->HitTest(115 + 10 + 2, 45));
  EXPECT_TRUE(g->HitTest(113, 43));
  EXPECT_FALSE(g->HitTest(112, 43));
}

TEST_F(DrawObjects, AGroupEvaluatesItsOriginAndClonesWithItsMembers) {
  // The running state is needed for the handle checks on the clone below.
  draw.StateFlags |= qk_vinst::sfRunning;
  CDrawGroup* g = Group(0, 0);
  Source("10 {x * 2}, 4 relative {x * 2};");
  ASSERT_TRUE(g->ReadCoordParam(sizeof err - 1, err, g->Origin[0]));
  ASSERT_TRUE(g->ReadParamComma(sizeof err - 1, err));
  ASSERT_TRUE(g->ReadCoordParam(sizeof err - 1, err, g->Origin[1]));
  Adopt(g, Group(0, 0));
  EXPECT_TRUE(g->Evaluate(false));
  // Without "relative" the expression replaces the constant, so x is 3 and not 13; y is 4 + 3 = 7.
  EXPECT_EQ(Origin(g).x, 3);
  EXPECT_EQ(Origin(g).y, 7);
  EXPECT_EQ(g->Origin[1].Screen, 7);
  // The result tells whether anything changed, and x has not been touched since the last call.
  EXPECT_FALSE(g->Evaluate(false));
  Set(2.0);
  EXPECT_TRUE(g->Evaluate(false));
  EXPECT_EQ(Origin(g).y, 8);
  EXPECT_TRUE(g->CheckExpressions(0x9AFFFF));

  // The mark is set so that the test can see the clone come out unselected.
  g->Flags |= vi_cnvso::kObjectSelected;
  g->SetName(kHigh, "pump");
  auto* clone = static_cast<CDrawGroup*>(g->Clone());
  ASSERT_NE(clone, nullptr);
  made.push_back(clone);
  EXPECT_EQ(clone->Flags & vi_cnvso::kObjectSelected, 0u);
  EXPECT_NE(clone->Handle, g->Handle);
  EXPECT_EQ(draw.GetObjectByHandle(clone->Handle), clone);
  EXPECT_STREQ(clone->GetName(), "pump");
  EXPECT_NE(clone->Name, g->Name);
  EXPECT_EQ(clone->Members.count, 1u);
  EXPECT_NE(clone->Origin[1].Expression, nullptr);
  EXPECT_EQ(Origin(clone).y, 8);
  // With x = 3 both groups must reach 4 + 6 = 10. A clone that had taken the current value 8 as
  // its constant would give 14.
  Set(3.0);
  EXPECT_TRUE(clone->Evaluate(false));
  EXPECT_TRUE(g->Evaluate(false));
  EXPECT_EQ(Origin(g).y, 10);
  EXPECT_EQ(Origin(clone).y, Origin(g).y);  // the clone keeps the constant of its relative parameter
}

TEST_F(DrawObjects, ASelectionSetHoldsReferencesOnly) {
  CDrawGroup* a = Group(1, 1);
  CDrawGroup* b = Group(2, 2);
  // The test disposes this set itself further down, so it must not come from Make, which would
  // have it disposed again at teardown.
  auto* sel = static_cast<CDrawSelection*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectSelection, &draw));
  sel->AddMember(a);
  sel->AddMember(a);
  sel->AddMember(b);
  sel->AddMember(nullptr);
  // Of the four calls only two count: the repeated object and the null are ignored.
  EXPECT_EQ(sel->References.count, 2u);
  EXPECT_TRUE(sel->HasMember(b));
  sel->SetMemberFlag(true, vi_cnvso::kObjectEdited);
  EXPECT_NE(a->Flags & vi_cnvso::kObjectEdited, 0u);
  EXPECT_NE(b->Flags & vi_cnvso::kObjectEdited, 0u);
  // Inserted before the current reference, appended without one; a member
  // or null only once.
  CDrawGroup* c = Group(3, 3);
  CDrawGroup* d = Group(4, 4);
  // The list holds elements of its own that refer to the objects, so the position is taken from
  // the list and not from b. This element refers to b, and c therefore lands between a and b.
  vlist::CBListElem* second = sel->References.first->next;
  sel->References.Locate(second);
  sel->InsertMember(c);
  sel->InsertMember(b);
  sel->InsertMember(nullptr);
  // Without a current element there is no place to insert before, so d goes to the end.
  sel->References.Locate(nullptr);
  sel->InsertMember(d);
  std::vector<CDrawObject*> order;
  CDrawObject* o = nullptr;
  for (bool ok = sel->GetFirstMember(o); ok; ok = sel->GetNextMember(o)) order.push_back(o);
  EXPECT_EQ(order, (std::vector<CDrawObject*>{a, c, b, d}));
  sel->RemoveMember(c);
  sel->RemoveMember(d);
  sel->RemoveMember(a);
  EXPECT_FALSE(sel->HasMember(a));
  vi_cnvso::CObjectCommon running;
  char line[kHigh + 1] = "";
  sel->WriteSource(kHigh, line, &running);
  EXPECT_STREQ(line, "");
  EXPECT_TRUE(draw.Lines.empty());
  vi_cnvso::DisposeDrawObject(sel);  // the objects stay; TearDown ends them
  EXPECT_EQ(Origin(b).x, 2);
  // The record is a local that no object owns, so its attributes are freed by hand while the
  // instrument still exists.
  running.FreeAttributes(&draw);
}

TEST_F(DrawObjects, AnEndingMemberLeavesItsGroup) {
  CDrawGroup* g = Group(10, 10);
  CDrawGroup* m = Group(15, 15);
  Adopt(g, m);
  Adopt(g, Group(30, 30));
  ASSERT_EQ(g->Members.count, 2u);
  // The object takes itself out of its group while ending, so g is not left with a link to it.
  // Adopt has already removed it from the test's list.
  vi_cnvso::DisposeDrawObject(m);
  EXPECT_EQ(g->Members.count, 1u);
  vcore::TRect r;
  g->GetBounds(r);
  EXPECT_EQ(r.w, 20);  // only the remaining member at (20, 20)
}

TEST_F(DrawObjects, ASelectionSetForwardsToItsMembers) {
  CDrawGroup* a = Group(10, 10);
  CDrawGroup* b = Group(40, 20);
  auto* sel = Make<CDrawSelection>(vi_cnvso::kObjectSelection);
  vcore::TRect r;
  sel->CalcBounds();
  sel->GetBounds(r);
  EXPECT_EQ(r.w, 0);
  sel->AddMember(a);
  sel->AddMember(b);
  // The set's bounds follow from its members' screen coordinates, so they are computed before
  // being read.
  sel->CalcScreenCoords();
  sel->GetBounds(r);  // both origin points, grown by 2 on each side
  EXPECT_EQ(r.x, 8);
  EXPECT_EQ(r.y, 8);
  EXPECT_EQ(r.w, 34);
  EXPECT_EQ(r.h, 14);
  EXPECT_TRUE(sel->HitTest(40, 20));
  EXPECT_FALSE(sel->HitTest(30, 30));
  sel->MoveBy(1, 2);
  EXPECT_EQ(Origin(a).x, 11);
  EXPECT_EQ(Origin(b).y, 22);
  sel->SetZoom(2.0f, 2.0f);
  // The move made b's x 41, and zoom 2 doubles it; the set passes both calls on to its members.
  EXPECT_EQ(b->Origin[0].Screen, 82);

  std::vector<CDrawObject*> order;
  CDrawObject* o = nullptr;
  for (bool ok = sel->GetLastMember(o); ok; ok = sel->GetPrevMember(o)) order.push_back(o);
  EXPECT_EQ(order, (std::vector<CDrawObject*>{b, a}));

  // Cloning a set clones the referenced objects as well, and the copy refers to the new ones.
  auto* copy = static_cast<CDrawSelection*>(sel->Clone());
  ASSERT_NE(copy, nullptr);
  made.push_back(copy);
  ASSERT_EQ(copy->References.count, 2u);
  vlist::CBList placed;
  // The set does not own the cloned objects, so they are gathered into a list through which the
  // test can take them over.
  copy->CollectMembers(placed);
  copy->CollectMembers(placed);  // each once
  ASSERT_EQ(placed.count, 2u);
  for (bool ok = copy->GetFirstMember(o); ok; ok = copy->GetNextMember(o)) {
    EXPECT_NE(o, a);
    EXPECT_NE(o, b);
    EXPECT_EQ(o->ZoomX, 2.0f);
  }
  EXPECT_EQ(Origin(static_cast<CDrawObject*>(placed.last)).x, 41);
  while (placed.first) {
    CDrawObject* m = static_cast<CDrawObject*>(placed.first);
    // Drawing objects are list elements themselves, so each one is unlinked from placed before it
    // moves to the disposal list; otherwise the list would still link to objects that have ended.
    placed.Locate(m);
    placed.Remove();
    made.push_back(m);
  }
}

}  // namespace
