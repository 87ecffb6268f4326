// The arc and sector dialog: the ellipse by centre and radii, the ends by
// position or by angle, the ellipse arithmetic that keeps them together,
// and the arc's Properties.
#include "dv_sketch/draw_do.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "qk/cp1250.h"
#include "utilkit/storage_new.h"
#include "views/vview.h"

namespace draw_do {

namespace {

const char* const _ArcTitle = "Oblouk";
const char* const _SectorTitle = "Výseč"_cz;
const char* const _ArcFrame = "Velikost a umístění"_cz;
const char* const _ArcCentreX = "Střed x"_cz;
const char* const _ArcCentreY = "Střed y"_cz;
const char* const _ArcRadiusX = "Poloměr x"_cz;
const char* const _ArcRadiusY = "Poloměr y"_cz;
const char* const _ArcByAngle = "Úhel"_cz;
const char* const _ArcByPosition = "Pozice";
const char* const _ArcStartAt = "Počáteční pozice"_cz;
const char* const _ArcEndAt = "Konečná pozice"_cz;
const char* const _ArcStartAngle = "Počáteční úhel"_cz;
const char* const _ArcEndAngle = "Koncový úhel"_cz;
const char* const _ArcX = "x:";
const char* const _ArcY = "y:";

// Degrees in one radian: an angle in degrees divided by this is in radians.
constexpr double kArcDegrees = 180.0 / 3.141592653589793;
// How far the controls under the ends move when the mode changes.
constexpr std::int32_t kModeShift = 15;
constexpr std::int32_t kArcButtonWidth = 60;

// The integer part of v + 0.5 (truncated toward zero).
std::int32_t HalfUp(double v) { return static_cast<std::int32_t>(std::trunc(v + 0.5)); }

// Stored coordinates are unsigned; the ellipse arithmetic needs them signed, as a centre less a
// radius may fall below zero.
std::int32_t ArcSigned(std::uint32_t stored) { return draw_pro::RelCoord(stored, 0); }

}  // namespace

// Cuts the ellipse with a ray from the centre. With t as the slope, the horizontal distance is d =
// sqrt(rx²·ry² / (ry² + t²·rx²)) and the vertical one t·d. For radii of 100 and 45 degrees, t is 1
// and d is 70.7, so the point lies 71 right of and 71 above or below the centre, by the direction
// of y.
void PointOnEllipse(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, double angle,
                    std::int32_t* x, std::int32_t* y) {
  const double t = std::tan(angle / kArcDegrees);
  // Squared as doubles, since the product of two large radii would not fit 32 bits.
  const double rx2 = static_cast<double>(rx) * rx, ry2 = static_cast<double>(ry) * ry;
  const double den = ry2 + t * t * rx2;
  // A zero radius makes d zero, so the result is the centre. The test keeps out the division 0 /
  // 0, which arises for a zero ry at angle 0.
  const double d = den > 0 ? std::sqrt(rx2 * ry2 / den) : 0.0;
  const double e = t * d;
  // The tangent repeats after 180 degrees, so 45 and -135 give the same d and e. The size of the
  // angle picks the side: up to 90 they are added, beyond it subtracted.
  if (std::fabs(angle) <= 90.0) {
    *x = cx + HalfUp(d);
    *y = cy + HalfUp(e);
  } else {
    *x = cx - HalfUp(d);
    *y = cy - HalfUp(e);
  }
}

// Finds the second coordinate of a point on the ellipse from the first. The c and r belong to the
// axis of v, c2 and r2 to the other axis. With centres 0, radii 100 and v = 60, s is sqrt(10000 ·
// 0.64) = 80. The point stays on its side of the centre: an old value of -5 becomes -80, one of 5
// becomes 80.
void FitToEllipse(std::int32_t v, std::int32_t c, std::int32_t c2, std::int32_t r, std::int32_t r2,
                  std::int32_t* other) {
  // Prevents a division by zero below; the other coordinate stays as it was.
  if (r == 0) return;
  // Widened to 64 bits before subtracting, so that neither the difference nor its square overflows
  // 32 bits.
  const std::int64_t dv = static_cast<std::int64_t>(v) - c;
  const double s = std::sqrt(static_cast<double>(static_cast<std::int64_t>(r2) * r2) *
                             (1.0 - static_cast<double>(dv * dv) / static_cast<double>(static_cast<std::int64_t>(r) * r)));
  // Not a number (outside the extent) fails the test as well.
  if (!(s >= 1.0)) return;
  *other = *other < c2 ? c2 - HalfUp(s) : c2 + HalfUp(s);
}

// The element only points to the control, so one control can be in a list and in the dialog at
// once. The elements belong to the list until Done disposes of it.
void CArcDialog::Append(vlist::CList& list, view::CView* control) {
  list.Append(utilkit::StorageNew<CControlListElem>(control));
}

// Builds the controls of both modes at once and then disables those of the angle mode, as the
// dialog opens by position. The caller's variables are read here and written only in Apply, so
// they must outlive the dialog's run.
void CArcDialog::Init(const vcore::TRect& rect, std::uint32_t* x, std::uint32_t* y, std::uint32_t* width,
                      std::uint32_t* height, TVertex* start, TVertex* end, std::uint8_t unit, std::uint8_t xAxisRight,
                      std::uint8_t yAxisDown, bool sector, std::uint8_t* fillOn, std::uint8_t* outlineOn,
                      sk_cnst::TAttributes* attributes) {
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  start_ = start;
  end_ = end;
  // An arc passes null switches, so ApplyShared leaves the caller's fill and outline values alone.
  Keep(unit, xAxisRight, yAxisDown, attributes, sector ? fillOn : nullptr, sector ? outlineOn : nullptr);
  Open(rect, 335, sector ? 280 : 210, sector ? _SectorTitle : _ArcTitle, draw_db::kObjectIcon);
  SizeFrame = Frame(10, 10, 315, 170, _ArcFrame);
  // Halving drops an odd unit: a width of 101 gives a radius of 50, and Apply writes 100.
  const std::int32_t rx = static_cast<std::int32_t>(*width / 2), ry = static_cast<std::int32_t>(*height / 2);
  // The centre is measured from the corner with the halved size, so Apply gets the same corner
  // back by subtracting the radius.
  const std::int32_t cx = ArcSigned(*x) + rx, cy = ArcSigned(*y) + ry;
  auto at = [](std::int32_t column, std::int32_t top) {
    return vcore::TRect{column == 0 ? 112 : 262, top, 52, 0};
  };
  Boxes[bCentreX] = CoordinateBox(at(0, 25), 20, _ArcCentreX, 6, draw_pro::AbsCoord(cx, 0), false);
  Boxes[bRadiusX] = LengthBox(at(1, 25), 177, _ArcRadiusX, 0, rx);
  Boxes[bCentreY] = CoordinateBox(at(0, 50), 20, _ArcCentreY, 6, draw_pro::AbsCoord(cy, 0), true);
  Boxes[bRadiusY] = LengthBox(at(1, 50), 177, _ArcRadiusY, 1, ry);
  // The angle controls, each box with its label.
  Boxes[bStartAngle] = AngleBox(at(0, 75), 20, _ArcStartAngle, -1, PointAngle(cx, cy, ArcSigned(start->x), ArcSigned(start->y)));
  // LastLabel has to be collected before the next box is made, which replaces it.
  Append(angleControls_, LastLabel);
  Append(angleControls_, Boxes[bStartAngle]);
  Boxes[bEndAngle] = AngleBox(at(1, 75), 177, _ArcEndAngle, -1, PointAngle(cx, cy, ArcSigned(end->x), ArcSigned(end->y)));
  Append(angleControls_, LastLabel);
  Append(angleControls_, Boxes[bEndAngle]);
  // The position controls: a caption over each end's x and y boxes.
  const struct {
    const char* caption;
    std::int32_t left;
    TVertex* point;
    int bx, by;
  } ends[] = {{_ArcStartAt, 20, start, bStartX, bStartY}, {_ArcEndAt, 170, end, bEndX, bEndY}};
  for (const auto& e : ends) {
    auto* caption = Make<vcont::CSelectableText>();
    caption->Init(draw_db::Natural(e.left, 100, 0, 0, e.caption, 0), e.caption, nullptr);
    Body.Register(caption);
    Append(positionControls_, caption);
    Boxes[e.bx] = CoordinateBox(vcore::TRect{e.left + 25, 117, 60, 0}, e.left + 5, _ArcX, -1, e.point->x, false);
    Append(positionControls_, LastLabel);
    Append(positionControls_, Boxes[e.bx]);
    Boxes[e.by] = CoordinateBox(vcore::TRect{e.left + 25, 142, 60, 0}, e.left + 5, _ArcY, -1, e.point->y, true);
    Append(positionControls_, LastLabel);
    Append(positionControls_, Boxes[e.by]);
    // Set only now because the x box did not exist yet when the caption was initialised.
    caption->Control = Boxes[e.bx];
  }
  // Under the frame: the outline group of the sector, then the modes and
  // the buttons in one row.
  std::int32_t row = 188;
  if (sector) {
    OutlineGroup(15, 185);
    // The owner of the fill box is its group, so moving this one element moves the two check boxes
    // with it.
    Append(movingControls_, Fill->Owner);
    row = 250;
  }
  ByAngle = Toggle<vcont::CRadioButton>(15, row + 4, _ArcByAngle, false, 0);
  ByPosition = Toggle<vcont::CRadioButton>(70, row + 4, _ArcByPosition, true, 0);
  Append(movingControls_, ByAngle);
  Append(movingControls_, ByPosition);
  ColoursButton(130, row, kArcButtonWidth);
  Buttons(195, row, 260, row);
  // Buttons gives its own width; three buttons fit the row only when narrowed, so both are set
  // again with their height kept.
  OK->NewRect(vcore::TRect{195, row, kArcButtonWidth, OK->Rect.h});
  Cancel->NewRect(vcore::TRect{260, row, kArcButtonWidth, Cancel->Rect.h});
  Append(movingControls_, Colours);
  Append(movingControls_, OK);
  Append(movingControls_, Cancel);
  // Has to follow the filling of the list, and matches the ByPosition button being on.
  Enable(angleControls_, false);
  Boxes[bCentreX]->Select();
}

// The lists go before the base class finishes the dialog, so that no element outlasts the control
// it points to.
void CArcDialog::Done() {
  angleControls_.DisposeList();
  positionControls_.DisposeList();
  movingControls_.DisposeList();
  CObjectDialog::Done();
}

void CArcDialog::Enable(vlist::CList& list, bool on) {
  vlist::CListElem* e = nullptr;
  for (bool ok = list.GetFirst(e); ok; ok = list.GetNext(e)) {
    view::CView* v = static_cast<CControlListElem*>(e)->Control;
    v->SetDisable(!on);
    // The count boxes have an Enable and Disable of their own, called besides the general switch;
    // labels and captions get only the latter.
    if (auto* box = dynamic_cast<draw_db::CUnitCountBox*>(v)) {
      if (on) box->Enable();
      else box->Disable();
    }
  }
}

// Moves the controls below the frame by dy and changes the height of the frame, the body and the
// dialog by the same amount, so the margins stay as they were. A negative dy moves up and shrinks.
void CArcDialog::Shift(std::int32_t dy) {
  vlist::CListElem* e = nullptr;
  for (bool ok = movingControls_.GetFirst(e); ok; ok = movingControls_.GetNext(e)) {
    view::CView* v = static_cast<CControlListElem*>(e)->Control;
    vcore::TRect r = v->Rect;
    r.y += dy;
    v->NewRect(r);
  }
  vcore::TRect f = SizeFrame->Rect;
  f.h += dy;
  SizeFrame->NewRect(f);
  vcore::TRect b = Body.Rect;
  b.h += dy;
  Body.NewRect(b);
  const vcore::TRect old = Rect;
  vcore::TRect w = Rect;
  w.h += dy;
  NewRect(w);
  InvalidateView();
  // The owner repaints the taller of the two areas. Shrinking from 210 to 195 would otherwise
  // leave the lowest strip of 15 with the old picture.
  if (Owner != nullptr) Owner->InvalidateRect(vcore::TRect{old.x, old.y, old.w, std::max(old.h, w.h)});
}

// Keeps the angle boxes current even while they are disabled. Both a change to angle mode and a
// later change of the ellipse start from these angles.
void CArcDialog::AnglesFromPositions() {
  const std::int32_t cx = PeekValue(Boxes[bCentreX], xAxisRight_), cy = PeekValue(Boxes[bCentreY], yAxisDown_);
  Boxes[bStartAngle]->SetValue(
      PointAngle(cx, cy, PeekValue(Boxes[bStartX], xAxisRight_), PeekValue(Boxes[bStartY], yAxisDown_)));
  Boxes[bEndAngle]->SetValue(
      PointAngle(cx, cy, PeekValue(Boxes[bEndX], xAxisRight_), PeekValue(Boxes[bEndY], yAxisDown_)));
}

// Keeps the ends on the ellipse after a change in one box. A changed end coordinate is the given
// one: its partner is fitted and the angles follow. For any other box the angles are the given
// ones and both ends are computed anew.
void CArcDialog::Couple(view::CView* changed) {
  const std::int32_t cx = PeekValue(Boxes[bCentreX], xAxisRight_), cy = PeekValue(Boxes[bCentreY], yAxisDown_);
  const std::int32_t rx = PeekValue(Boxes[bRadiusX], 1), ry = PeekValue(Boxes[bRadiusY], 1);
  // A typed end coordinate moves the other one onto the ellipse.
  for (const auto& [bx, by] : {std::pair{bStartX, bStartY}, std::pair{bEndX, bEndY}}) {
    if (changed == Boxes[bx]) {
      std::int32_t other = PeekValue(Boxes[by], yAxisDown_);
      FitToEllipse(PeekValue(Boxes[bx], xAxisRight_), cx, cy, rx, ry, &other);
      // The bounds follow the current ellipse: with cy = 100 and ry = 40 the box accepts 60 to
      // 140.
      ShowBounded(Boxes[by], other, cy - ry, cy + ry, yAxisDown_);
      AnglesFromPositions();
      return;
    }
    if (changed == Boxes[by]) {
      std::int32_t other = PeekValue(Boxes[bx], xAxisRight_);
      // The same fit with the axes exchanged: y is now known, so its centre and radius come first.
      FitToEllipse(PeekValue(Boxes[by], yAxisDown_), cy, cx, ry, rx, &other);
      ShowBounded(Boxes[bx], other, cx - rx, cx + rx, xAxisRight_);
      AnglesFromPositions();
      return;
    }
  }
  // The ellipse or an angle: the ends keep their angles.
  for (const auto& [ba, bx, by] : {std::tuple{bStartAngle, bStartX, bStartY}, std::tuple{bEndAngle, bEndX, bEndY}}) {
    std::int32_t px = 0, py = 0;
    // In position mode this relies on the angles that AnglesFromPositions left behind; moving the
    // centre therefore carries both ends along with it.
    PointOnEllipse(cx, cy, rx, ry, Boxes[ba]->TypedValue(), &px, &py);
    ShowBounded(Boxes[bx], px, cx - rx, cx + rx, xAxisRight_);
    ShowBounded(Boxes[by], py, cy - ry, cy + ry, yAxisDown_);
  }
}

void CArcDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand)) {
    const std::uint32_t code = event->Code;
    if (code == vcont::ncRadioChanged && (event->Data == ByAngle || event->Data == ByPosition)) {
      StopEvent(event);
      // Reported by the button that turned on.
      if (!static_cast<vcont::CRadioButton*>(event->Data)->Checked()) return;
      const bool byAngle = event->Data == ByAngle;
      Enable(angleControls_, byAngle);
      Enable(positionControls_, !byAngle);
      // The shift is relative to the present place, so it must happen once for each change of
      // mode: -15 for angles and +15 for positions bring the dialog back to where it was.
      Shift(byAngle ? -kModeShift : kModeShift);
      return;
    }
    if (code == vcont::ncTextChanged || code == vcont::ncStepUp || code == vcont::ncStepDown) {
      for (draw_db::CUnitCountBox* box : Boxes) {
        if (event->Data != box) continue;
        StopEvent(event);
        // Runs for both typing and the step buttons, so the boxes agree after every change.
        Couple(box);
        return;
      }
    }
  }
  CObjectDialog::ReceiveEvent(event);
}

// Writes the ellipse back as corner and size, then the ends by the mode that is on. A centre of
// 100 with a radius of 50 gives a corner of 50 and a size of 100.
void CArcDialog::Apply() {
  ApplyShared();
  // Read signed and without AbsCoord, because the radius still has to be subtracted before the
  // value is stored.
  const std::int32_t cx = draw_db::GetUnitValue(unit_, xAxisRight_, Boxes[bCentreX]);
  const std::int32_t cy = draw_db::GetUnitValue(unit_, yAxisDown_, Boxes[bCentreY]);
  const std::int32_t rx = ReadLength(Boxes[bRadiusX]), ry = ReadLength(Boxes[bRadiusY]);
  *width_ = 2 * static_cast<std::uint32_t>(rx);
  *height_ = 2 * static_cast<std::uint32_t>(ry);
  *x_ = draw_pro::AbsCoord(cx - rx, 0);
  *y_ = draw_pro::AbsCoord(cy - ry, 0);
  // By angle the ends are computed from the angles and the ellipse just read, not taken from the
  // disabled position boxes.
  if (!ByPosition->Checked()) {
    std::int32_t px = 0, py = 0;
    PointOnEllipse(cx, cy, rx, ry, Boxes[bStartAngle]->TypedValue(), &px, &py);
    *start_ = {draw_pro::AbsCoord(px, 0), draw_pro::AbsCoord(py, 0)};
    PointOnEllipse(cx, cy, rx, ry, Boxes[bEndAngle]->TypedValue(), &px, &py);
    *end_ = {draw_pro::AbsCoord(px, 0), draw_pro::AbsCoord(py, 0)};
    return;
  }
  *start_ = {ReadCoordinate(Boxes[bStartX], false), ReadCoordinate(Boxes[bStartY], true)};
  *end_ = {ReadCoordinate(Boxes[bEndX], false), ReadCoordinate(Boxes[bEndY], true)};
}

}  // namespace draw_do

namespace draw_obj {

// Runs the dialog over the object's own fields; Apply writes them through the pointers given to
// Init. Without an owner there is nothing to run the dialog in, so the answer is cancel.
std::uint32_t CArcObject::Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight,
                                     std::uint8_t yAxisDown, std::uint32_t w, std::uint32_t h) {
  if (owner == nullptr) return vcore::cmCancel;
  // The dialog takes each end as one vertex while the object keeps four separate fields, so copies
  // go in and come back only after OK.
  draw_do::TVertex start{StartX, StartY}, end{EndX, EndY};
  draw_do::CArcDialog dialog;
  dialog.Init(vcore::TRect{owner->Rect.x, owner->Rect.y, 0, 0}, &X, &Y, &Width, &Height, &start, &end, unit,
              xAxisRight, yAxisDown, Kind == kSector, &FillOn, &OutlineOn, &Attributes);
  const std::uint32_t answer = owner->RunModal(&dialog, view::rmAsIs);
  if (answer == vcore::cmOK) {
    StartX = start.x;
    StartY = start.y;
    EndX = end.x;
    EndY = end.y;
    // Comes after the ends are stored, so that it works with the new shape.
    UpdateRelative(w, h);
  }
  // Needed after every answer, as it also frees the dialog's control lists.
  dialog.Done();
  return answer;
}

}  // namespace draw_obj
