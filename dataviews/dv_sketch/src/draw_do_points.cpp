// The point list dialogs: the vertex lists of polylines and polygons, the
// regular n-gon with its rotation, the circle arithmetic they share, and
// the point list's Properties.
#include "dv_sketch/draw_do.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "views/vview.h"

namespace draw_do {

namespace {

const char* const _PolylineTitle = "Lomená čára"_cz;
const char* const _PolygonTitle = "Nepravidelný n-úhelník"_cz;
const char* const _VerticesFrame = "Vrcholy";
const char* const _VertexCoordX = "Souřadnice x"_cz;
const char* const _VertexCoordY = "Souřadnice y"_cz;
const char* const _VerticesSuffix = " vrcholů"_cz;
const char* const _VertexAdd = "Přidej"_cz;
const char* const _VertexInsert = "Vlož"_cz;
const char* const _VertexDelete = "Smaž"_cz;
const char* const _NgonTitle = "Pravidelný n-úhelník"_cz;
const char* const _NgonFrame = "Velikost a umístění"_cz;
const char* const _NgonCentreX = "Střed x"_cz;
const char* const _NgonCentreY = "Střed y"_cz;
const char* const _NgonRadius = "Poloměr"_cz;
const char* const _NgonVertexX = "Vrchol x";
const char* const _NgonVertexY = "Vrchol y";
const char* const _NgonRotation = "Otočení"_cz;
const char* const _NgonCount = "Počet vrcholů"_cz;

// A list entry holds at most this many characters.
constexpr std::uint32_t kEntryHigh = 8;
// Fewer vertices are never deleted, more never added.
constexpr std::uint8_t kFewestKept = 3;
// Degrees in one radian: multiplying turns radians into degrees, dividing turns them back.
constexpr double kDegrees = 180.0 / 3.141592653589793;

std::int32_t CircleRounded(double v) {
  const std::int32_t n = static_cast<std::int32_t>(std::trunc(v + 0.5));
  return n < 0 ? n - 1 : n;
}

// Turns a stored unsigned coordinate into a signed one, so that the circle arithmetic can go below
// zero; AbsCoord with the same 0 makes it a stored one again.
std::int32_t VertexSigned(std::uint32_t stored) { return draw_pro::RelCoord(stored, 0); }

// The number of an entry's text; false when it is none.
bool EntryValue(const std::string& text, double& value) {
  bool ok = false;
  value = rtbase::StrToReal(kEntryHigh, text.c_str(), ok);
  // An empty text, a failed conversion and an infinite or undefined number are all refused; value
  // has been overwritten by then, so callers use it just after a true.
  return ok && !text.empty() && std::isfinite(value);
}

}  // namespace

// The angle in degrees of the ray from the centre to the point, above -180 and up to 180, negative
// where y is less than cy. The centre itself gives 0.
double PointAngle(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y) {
  const double dx = static_cast<double>(x) - cx, dy = static_cast<double>(y) - cy;
  if (dx == 0 && dy == 0) return 0;
  // With dx 0 the quotient is infinite and atan gives 90 or -90. The arctangent covers just the
  // half where dx is positive, so the next line turns the other half round: dx -1 and dy 1 give
  // -45, then 135; dx -1 and dy -1 give 45, then -135.
  double a = std::atan(dy / dx) * kDegrees;
  if (dx < 0) a = dy < 0 ? a - 180.0 : a + 180.0;
  return a;
}

// Finds the angle from one typed coordinate. From x, the arccosine gives 0 to 180 and y merely
// picks the sign: centre 0, radius 100, x 50 give 60, or -60 when y is below cy. From y, the
// result stays within -90 to 90, so the point lands in the half right of the centre, and x is not
// used.
double AngleFromCoordinate(std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t x, std::int32_t y,
                           bool fromX) {
  if (r == 0) return 0;
  // The clamp keeps a coordinate typed outside the circle from giving an undefined angle; such a
  // value counts as the nearest end of the diameter. A zero radius has already returned, so the
  // division is defined.
  double a = fromX ? std::acos(std::clamp((static_cast<double>(x) - cx) / r, -1.0, 1.0)) * kDegrees
                   : std::fabs(std::asin(std::clamp((static_cast<double>(y) - cy) / r, -1.0, 1.0))) * kDegrees;
  if (y < cy) a = -a;
  return a;
}

// Writes a coordinate just when its flag is set and its pointer is not null, so Couple can keep
// the one being typed and have the other worked out.
void PointOnCircle(std::int32_t cx, std::int32_t cy, std::int32_t r, double angle, std::int32_t* x, std::int32_t* y,
                   bool setX, bool setY) {
  const double t = angle / kDegrees;
  if (setX && x != nullptr) *x = cx + CircleRounded(r * std::cos(t));
  if (setY && y != nullptr) *y = cy + CircleRounded(r * std::sin(t));
}

// --- Vertex lists ------------------------------------------------------------------------------

void CPolylineDialog::Init(const vcore::TRect& rect, std::uint8_t unit, std::uint8_t xAxisRight,
                           std::uint8_t yAxisDown, std::uint8_t* fillOn, std::uint8_t* outlineOn,
                           sk_cnst::TAttributes* attributes, std::vector<TVertex>* vertices, std::uint8_t* count,
                           bool closed) {
  vertices_ = vertices;
  count_ = count;
  // Count is the dialog's working number and follows the lists; the caller's count and vertices
  // stay as they are until Apply.
  Count = *count;
  // An open polyline passes null for both switches, and its OutlineGroup is not made further down.
  Keep(unit, xAxisRight, yAxisDown, attributes, closed ? fillOn : nullptr, closed ? outlineOn : nullptr);
  const std::int32_t listHeight = closed ? 95 : 90;
  Open(rect, closed ? 405 : 365, closed ? 180 : 175, closed ? _PolygonTitle : _PolylineTitle,
       draw_db::kObjectIcon);
  Frame(10, 10, 255, listHeight + 70, _VerticesFrame);
  // With no vertex to show, the boxes start at the stored form of zero, since element 0 must not
  // be read from an empty vector.
  const TVertex first = vertices->empty() || Count == 0 ? TVertex{draw_pro::AbsCoord(0, 0), draw_pro::AbsCoord(0, 0)}
                                                        : (*vertices)[0];
  // The boxes come before the lists are filled because Format takes its decimals from XBox;
  // without it the entries would be made with none.
  XBox = CoordinateBox(vcore::TRect{100, 25, 70, 0}, 20, _VertexCoordX, 11, first.x, false);
  YBox = CoordinateBox(vcore::TRect{100, 50, 70, 0}, 20, _VertexCoordY, 11, first.y, true);
  CountLabel = Make<vcont::CStaticText>();
  CountLabel->Init(vcore::TRect{180, 28, 0, 0}, "");
  Body.Register(CountLabel);
  ShowCount();
  XList = Make<vcont::CListBox>();
  XList->Init(vcore::TRect{20, 75, 80, listHeight});
  YList = Make<vcont::CListBox>();
  YList->Init(vcore::TRect{105, 75, 80, listHeight});
  // The lists show the vertices in the unit alone: the axes' directions
  // are the boxes' business.
  const std::size_t shown = std::min<std::size_t>(Count, vertices->size());
  for (std::size_t i = 0; i < shown; ++i) {
    char x[kEntryHigh + 1] = {}, y[kEntryHigh + 1] = {};
    if (Format(draw_pro::CoordToUnit((*vertices)[i].x, unit), x)) XList->AddString(x);
    if (Format(draw_pro::CoordToUnit((*vertices)[i].y, unit), y)) YList->AddString(y);
  }
  // List positions count from 1 here, and 0 or less means that nothing is selected; AddVertex,
  // DeleteVertex and Apply depend on this.
  XList->SetSelIndex(1);
  YList->SetSelIndex(1);
  Body.Register(XList);
  Body.Register(YList);
  // Each row holds the address of the member that receives its button, so one loop sets Add,
  // Insert and Delete, at heights 75, 105 and 135.
  const struct {
    vcont::CButton** button;
    const char* text;
    std::uint32_t command;
  } buttons[] = {{&Add, _VertexAdd, cmAddVertex}, {&Insert, _VertexInsert, cmInsertVertex},
                 {&Delete, _VertexDelete, cmDeleteVertex}};
  std::int32_t y = 75;
  for (const auto& b : buttons) {
    *b.button = Make<vcont::CButton>();
    (*b.button)->Init(vcore::TRect{192, y, 65, 24}, b.text, b.command);
    (*b.button)->SetHotPos(0);
    Body.Register(*b.button);
    y += 30;
  }
  const std::int32_t column = closed ? 290 : 275;
  if (closed) OutlineGroup(column, 110);
  Buttons(column, 15, column, 45);
  ColoursButton(column, 80, 80);
  XBox->Select();
}

// The caller's buffer must hold kEntryHigh + 1 characters, the last for the terminator. XBox's
// decimals serve the y entries too, so both lists are written alike. A false result tells the
// caller to leave the entry out.
bool CPolylineDialog::Format(double value, char* text) const {
  bool ok = false;
  rtbase::FixLngRealToStr(static_cast<qk::INT>(XBox != nullptr ? XBox->decimals : 0), value, kEntryHigh, text, ok);
  return ok;
}

void CPolylineDialog::ShowCount() {
  std::snprintf(countText_, sizeof countText_, "%u%s", static_cast<unsigned>(Count), _VerticesSuffix);
  CountLabel->SetText(countText_);
  // The label is measured again since the text grows and shrinks with the number, as from 9 to 10.
  CountLabel->NewRect(draw_db::Natural(CountLabel->Rect.x, CountLabel->Rect.y, 0, 0, countText_, 0));
  CountLabel->InvalidateView();
}

// Copies the selected entries into the boxes, each from its own list, so both lists must already
// stand at the same position. An entry that is no number leaves its box as it was.
void CPolylineDialog::LoadBoxes() {
  double v = 0;
  if (EntryValue(XList->GetString(XList->GetSelIndex()), v)) XBox->SetValue(v);
  if (EntryValue(YList->GetString(YList->GetSelIndex()), v)) YBox->SetValue(v);
}

// Adds the typed point to both lists, or inserts it at the selection; an insert with nothing
// selected appends. Entry k of XList and entry k of YList are one vertex, so the two lists must
// change together, and Count with them. At kMaxPoints nothing happens.
void CPolylineDialog::AddVertex(bool insert) {
  if (Count >= draw_obj::kMaxPoints) return;
  char x[kEntryHigh + 1] = {}, y[kEntryHigh + 1] = {};
  if (!Format(XBox->TypedValue(), x)) return;
  // Taken once, before XList's selection moves to the new entry, so that both lists insert at the
  // same position.
  const std::int32_t at = insert ? XList->GetSelIndex() : 0;
  // AddString's result is one less than the list position, hence the + 1; InsertString's is used
  // as it comes.
  const std::int32_t xi = insert && at > 0 ? XList->InsertString(at, x) : XList->AddString(x) + 1;
  XList->SetSelIndex(xi);
  XList->DisplayUpdate();
  // If y cannot be written, the x entry just made is taken out again; otherwise XList would be one
  // longer and each later pair would mix two vertices.
  if (!Format(YBox->TypedValue(), y)) {
    XList->DeleteIndex(xi);
    XList->DisplayUpdate();
    return;
  }
  const std::int32_t yi = insert && at > 0 ? YList->InsertString(at, y) : YList->AddString(y) + 1;
  YList->SetSelIndex(yi);
  YList->DisplayUpdate();
  ++Count;
  ShowCount();
}

void CPolylineDialog::DeleteVertex() {
  // With three vertices left the command does nothing, for an open polyline as well as for a
  // polygon.
  if (Count <= kFewestKept) return;
  // One position serves both lists, as their selections move together.
  const std::int32_t at = XList->GetSelIndex();
  if (at <= 0) return;
  XList->DeleteIndex(at);
  YList->DeleteIndex(at);
  // The entry that followed takes the place; after the last, the new last.
  const std::int32_t next = std::min(at, XList->GetLastIndex());
  XList->SetSelIndex(next);
  YList->SetSelIndex(next);
  XList->DisplayUpdate();
  YList->DisplayUpdate();
  // The boxes must show the newly selected vertex, because the next typing in them is written to
  // that entry.
  LoadBoxes();
  --Count;
  ShowCount();
}

// Handles three kinds of command: typing in a coordinate box, a moved selection in either list,
// and the three vertex buttons. Data tells which control sent the first two. What is handled is
// stopped here, the rest goes to the base class.
void CPolylineDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand)) {
    const std::uint32_t code = event->Code;
    if (code == vcont::ncTextChanged && (event->Data == XBox || event->Data == YBox)) {
      // Typing in a box edits the selected vertex at once.
      const bool x = event->Data == XBox;
      char text[kEntryHigh + 1] = {};
      // While the typed value cannot be formatted, the list keeps its old entry; the event is
      // stopped all the same.
      if (Format((x ? XBox : YBox)->TypedValue(), text)) {
        vcont::CListBox* list = x ? XList : YList;
        list->SetSelString(kEntryHigh, text);
        list->DisplayUpdate();
      }
      StopEvent(event);
      return;
    }
    if (code == vcont::ncSelectionMoved && (event->Data == XList || event->Data == YList)) {
      vcont::CListBox* from = event->Data == XList ? XList : YList;
      vcont::CListBox* to = from == XList ? YList : XList;
      // The other list follows before LoadBoxes reads both; the other way round the boxes would
      // pair the new x with the old y.
      to->SetSelIndex(from->GetSelIndex());
      to->DisplayUpdate();
      LoadBoxes();
      StopEvent(event);
      return;
    }
    if (code == cmAddVertex || code == cmInsertVertex || code == cmDeleteVertex) {
      StopEvent(event);
      if (code == cmDeleteVertex) DeleteVertex();
      else AddVertex(code == cmInsertVertex);
      return;
    }
  }
  CObjectDialog::ReceiveEvent(event);
}

void CPolylineDialog::Apply() {
  // With an unchanged count the vertices are overwritten in place. A new count first resizes the
  // caller's vector, because the loop below fills existing elements and adds none.
  if (Count != *count_) {
    vertices_->assign(Count, TVertex{0, 0});
    *count_ = Count;
  }
  ApplyShared();
  // Stored by the unit alone, as the lists show them.
  const double back = draw_db::UnitRow(unit_).Back;
  // The clamp comes before the cast because converting a double outside the 32-bit range is
  // undefined in C++.
  auto stored = [back](double v) {
    return draw_pro::AbsCoord(static_cast<std::int32_t>(std::clamp(std::trunc(v * back + 0.5), -2147483648.0,
                                                                   2147483647.0)),
                              0);
  };
  std::size_t j = 0;
  const std::int32_t last = XList->GetLastIndex();
  // k walks the list positions from 1, j the vertices from 0. j moves on just after both numbers
  // were read, so an unreadable entry takes up no vertex, and the test on size() keeps the writes
  // inside the vector.
  for (std::int32_t k = 1; k <= last && j < vertices_->size(); ++k) {
    double x = 0, y = 0;
    if (!EntryValue(XList->GetString(k), x)) continue;
    (*vertices_)[j].x = stored(x);
    if (!EntryValue(YList->GetString(k), y)) continue;
    (*vertices_)[j].y = stored(y);
    ++j;
  }
}

// --- Regular n-gon -----------------------------------------------------------------------------

void CRegularPolygonDialog::Init(const vcore::TRect& rect, std::uint32_t* x, std::uint32_t* y, std::uint32_t* width,
                                 std::uint32_t* height, TVertex* firstVertex, std::uint8_t unit,
                                 std::uint8_t xAxisRight, std::uint8_t yAxisDown, std::uint8_t* count,
                                 std::uint8_t* fillOn, std::uint8_t* outlineOn, sk_cnst::TAttributes* attributes) {
  // These pointers are written in Apply, so their targets must live until the dialog has ended.
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  first_ = firstVertex;
  count_ = count;
  Keep(unit, xAxisRight, yAxisDown, attributes, fillOn, outlineOn);
  Open(rect, 410, 185, _NgonTitle, draw_db::kObjectIcon);
  Frame(10, 10, 390, 95, _NgonFrame);
  // The object stores a corner and a width, the dialog shows a centre and a radius: corner 100 and
  // width 80 give radius 40 and centre 140. Apply goes the other way. The height is not read, as
  // the circle's box is square.
  const std::int32_t r = static_cast<std::int32_t>(*width / 2);
  const std::int32_t cx = VertexSigned(*x) + r, cy = VertexSigned(*y) + r;
  auto left = [](std::int32_t row) { return vcore::TRect{95, 28 + row * 25, 80, 0}; };
  auto right = [](std::int32_t row) { return vcore::TRect{290, 28 + row * 25, 80, 0}; };
  CentreX = CoordinateBox(left(0), 20, _NgonCentreX, 6, draw_pro::AbsCoord(cx, 0), false);
  CentreY = CoordinateBox(left(1), 20, _NgonCentreY, 6, draw_pro::AbsCoord(cy, 0), true);
  Radius = LengthBox(left(2), 20, _NgonRadius, 0, r);
  VertexX = UnitBox(right(0).x, right(0).y, right(0).w);
  // The vertex boxes are limited to the centre plus or minus the radius, the span of the circle on
  // that axis. Couple sets the limits again when the centre or radius changes.
  ShowBounded(VertexX, VertexSigned(firstVertex->x), cx - r, cx + r, xAxisRight);
  Label(205, right(0).y + 3, 0, 0, _NgonVertexX, VertexX, 0);
  Body.Register(VertexX);
  VertexY = UnitBox(right(1).x, right(1).y, right(1).w);
  ShowBounded(VertexY, VertexSigned(firstVertex->y), cy - r, cy + r, yAxisDown);
  Label(205, right(1).y + 3, 0, 0, _NgonVertexY, VertexY, 1);
  Body.Register(VertexY);
  // The rotation is not among the values passed in; it is worked out from the first vertex and the
  // centre.
  Rotation = AngleBox(right(2), 205, _NgonRotation, 0,
                      PointAngle(cx, cy, VertexSigned(firstVertex->x), VertexSigned(firstVertex->y)));
  OutlineGroup(10, 112);
  Vertices = Make<vcont::CIntegerCountBox>();
  Vertices->Init(vcore::TRect{215, 115, 48, 20}, *count, static_cast<std::int32_t>(draw_obj::kMinNgonVertices),
                 static_cast<std::int32_t>(draw_obj::kMaxNgonVertices), 1);
  Label(120, 118, 0, 0, _NgonCount, Vertices, 2);
  Body.Register(Vertices);
  ColoursButton(120, 150, 80);
  Buttons(320, 115, 320, 150);
  CentreX->Select();
}

// Every box is read as typed: the one that changed has not taken its text
// yet.
void CRegularPolygonDialog::Couple(view::CView* changed) {
  const std::int32_t cx = PeekValue(CentreX, xAxisRight_), cy = PeekValue(CentreY, yAxisDown_);
  const std::int32_t r = PeekValue(Radius, 1);
  std::int32_t x = 0, y = 0;
  // A typed x fixes the angle, and the present y decides on which side of the centre the vertex
  // lies. With centre 0, radius 100 and x 50 the angle is 60 and y becomes 87, or -60 and -87 if y
  // was negative. The x box itself is not rewritten, so typing is not disturbed.
  if (changed == VertexX) {
    x = PeekValue(VertexX, xAxisRight_);
    y = PeekValue(VertexY, yAxisDown_);
    Rotation->SetValue(AngleFromCoordinate(cx, cy, r, x, y, true));
    PointOnCircle(cx, cy, r, Rotation->TypedValue(), &x, &y, false, true);
    ShowBounded(VertexY, y, cy - r, cy + r, yAxisDown_);
    return;
  }
  // A typed y fixes the angle within -90 to 90, so x comes out at or right of the centre: centre
  // 0, radius 100 and y 50 give 30 degrees and x 87. The 0 passed for x is not used.
  if (changed == VertexY) {
    y = PeekValue(VertexY, yAxisDown_);
    Rotation->SetValue(AngleFromCoordinate(cx, cy, r, 0, y, false));
    PointOnCircle(cx, cy, r, Rotation->TypedValue(), &x, &y, true, false);
    ShowBounded(VertexX, x, cx - r, cx + r, xAxisRight_);
    return;
  }
  // The centre, the radius or the rotation: the vertex follows on its ray.
  PointOnCircle(cx, cy, r, Rotation->TypedValue(), &x, &y, true, true);
  // Value and limits are set together, since the old limits belong to the old circle: with radius
  // 50 and rotation 0, moving the centre from 100 to 120 moves the vertex from 150 to 170 and the
  // range to 70 to 170.
  ShowBounded(VertexX, x, cx - r, cx + r, xAxisRight_);
  ShowBounded(VertexY, y, cy - r, cy + r, yAxisDown_);
}

void CRegularPolygonDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) &&
      (event->Code == vcont::ncTextChanged || event->Code == vcont::ncStepUp || event->Code == vcont::ncStepDown)) {
    // The boxes are of different classes, so they are listed as plain views and compared with the
    // sender. Vertices is not among them: its changes go to the base class and move nothing here.
    for (view::CView* box : {static_cast<view::CView*>(CentreX), static_cast<view::CView*>(CentreY),
                             static_cast<view::CView*>(Radius), static_cast<view::CView*>(VertexX),
                             static_cast<view::CView*>(VertexY), static_cast<view::CView*>(Rotation)}) {
      if (event->Data != box) continue;
      StopEvent(event);
      Couple(box);
      return;
    }
  }
  CObjectDialog::ReceiveEvent(event);
}

void CRegularPolygonDialog::Apply() {
  // The radius is read first, as the corner is the centre less the radius: centre 140 and radius
  // 40 store corner 100 and width and height 80. The centre is read as a signed number so that the
  // subtraction comes before the change to the stored form.
  const std::int32_t r = ReadLength(Radius);
  *x_ = draw_pro::AbsCoord(draw_db::GetUnitValue(unit_, xAxisRight_, CentreX) - r, 0);
  *y_ = draw_pro::AbsCoord(draw_db::GetUnitValue(unit_, yAxisDown_, CentreY) - r, 0);
  *width_ = 2 * static_cast<std::uint32_t>(r);
  *height_ = *width_;
  first_->x = ReadCoordinate(VertexX, false);
  first_->y = ReadCoordinate(VertexY, true);
  *count_ = static_cast<std::uint8_t>(Vertices->GetValue() & 0xFF);
  ApplyShared();
}

}  // namespace draw_do

namespace draw_obj {

// Kinds other than polyline, polygon and n-gon return 0 with no dialog. The dialogs work on copies
// of the vertices and the count, which reach the object after cmOK; the n-gon's X, Y, Width and
// Height are passed by address and written by Apply.
std::uint32_t CPointListObject::Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight,
                                           std::uint8_t yAxisDown, std::uint32_t w, std::uint32_t h) {
  if (Kind != kPolyline && Kind != kPolygon && Kind != kNgon) return 0;
  if (owner == nullptr) return vcore::cmCancel;
  const vcore::TRect at{owner->Rect.x, owner->Rect.y, 0, 0};
  std::uint8_t count = PointCount;
  if (Kind == kNgon) {
    draw_do::TVertex first = Points.empty() || PointCount == 0 ? draw_do::TVertex{0, 0}
                                                               : draw_do::TVertex{Points[0].x, Points[0].y};
    draw_do::CRegularPolygonDialog dialog;
    dialog.Init(at, &X, &Y, &Width, &Height, &first, unit, xAxisRight, yAxisDown, &count, &FillOn, &OutlineOn,
                &Attributes);
    const std::uint32_t answer = owner->RunModal(&dialog, view::rmAsIs);
    if (answer == vcore::cmOK) {
      // Must come before PointCount is replaced, as it compares with the old number. Points is
      // rebuilt at the new size, and RelPoints is dropped because it belongs to the old list. An
      // empty Points is rebuilt too, so that the first vertex has a place.
      if (count != PointCount || Points.empty()) {
        Points.assign(count, TPoint{0, 0});
        RelPoints.clear();
      }
      if (!Points.empty()) Points[0] = {first.x, first.y};
      Radius = Width / 2;
      PointCount = count;
      UpdateRelative(w, h);
    }
    dialog.Done();
    return answer;
  }
  std::vector<draw_do::TVertex> vertices;
  // The smaller of the two numbers is used, so a PointCount larger than the vector reads nothing
  // past its end.
  for (std::size_t i = 0; i < std::min<std::size_t>(PointCount, Points.size()); ++i)
    vertices.push_back({Points[i].x, Points[i].y});
  draw_do::CPolylineDialog dialog;
  dialog.Init(at, unit, xAxisRight, yAxisDown, &FillOn, &OutlineOn, &Attributes, &vertices, &count,
              Kind == kPolygon);
  const std::uint32_t answer = owner->RunModal(&dialog, view::rmAsIs);
  if (answer == vcore::cmOK) {
    if (count != PointCount) RelPoints.clear();
    Points.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) Points[i] = {vertices[i].x, vertices[i].y};
    PointCount = count;
    // This dialog is not given the box, so it has to be made from the new points, and before
    // UpdateRelative runs.
    BoxFromPoints();
    UpdateRelative(w, h);
  }
  dialog.Done();
  return answer;
}

}  // namespace draw_obj
