// The shape dialog of squares and circles, rectangles and ellipses,
// shadowed frames and rounded rectangles, and their Properties.
#include "dv_sketch/draw_do.h"

#include "dv_sketch/draw_obj.h"
#include "qk/cp1250.h"
#include "views/vview.h"

namespace draw_do {

namespace {

const char* const _ShapeSquare = "Čtverec"_cz;
const char* const _ShapeCircle = "Kružnice"_cz;
const char* const _ShapeRectangle = "Obdélník"_cz;
const char* const _ShapeEllipse = "Elipsa";
const char* const _ShapeShadowFrame = "Stínovaný rámeček"_cz;
const char* const _ShapeRoundRect = "Obdélník s kulatými rohy"_cz;
const char* const _ShapeGroup = "Velikost a umístění"_cz;
const char* const _ShapePosX = "Pozice x";
const char* const _ShapePosY = "Pozice y";
const char* const _ShapeCentreX = "Střed x"_cz;
const char* const _ShapeCentreY = "Střed y"_cz;
const char* const _ShapeWidth = "Šířka"_cz;
const char* const _ShapeHeight = "Výška"_cz;
const char* const _ShapeRadius = "Poloměr"_cz;
const char* const _ShapeRadiusX = "Poloměr x"_cz;
const char* const _ShapeRadiusY = "Poloměr y"_cz;
const char* const _ShapeThickness = "Tloušťka"_cz;
const char* const _ShapeByWidth = "podle šířky "_cz;
const char* const _ShapeByHeight = "podle výšky "_cz;

constexpr std::int32_t kShapeRowPitch = 25;

// The kinds shown by centre and radii; the others are shown by corner and size. Init and Apply
// must both ask this, or the values would be read back by another rule than they were shown.
bool Centred(std::uint8_t kind) { return kind == draw_obj::kCircle || kind == draw_obj::kEllipse; }

// What a kind shows: title, window size and the boxes' labels with their
// hot keys (null: no such box).
struct TShapeLayout {
  std::uint8_t Kind;
  const char* Title;
  std::int32_t Width, Height;
  const char* Labels[5];
  std::int32_t Hot[5];
};
// The first three labels are set in every row, and Init makes those boxes without a test; just the
// fourth and fifth may be null.
const TShapeLayout kShapeLayouts[] = {
    {draw_obj::kSquare, _ShapeSquare, 390, 120, {_ShapePosX, _ShapePosY, _ShapeWidth, nullptr, nullptr}, {7, 7, 1, -1, -1}},
    {draw_obj::kCircle, _ShapeCircle, 390, 120, {_ShapeCentreX, _ShapeCentreY, _ShapeRadius, nullptr, nullptr},
     {6, 6, 0, -1, -1}},
    {draw_obj::kRectangle, _ShapeRectangle, 390, 145, {_ShapePosX, _ShapePosY, _ShapeWidth, _ShapeHeight, nullptr},
     {7, 7, 1, 1, -1}},
    {draw_obj::kEllipse, _ShapeEllipse, 400, 145, {_ShapeCentreX, _ShapeCentreY, _ShapeRadiusX, _ShapeRadiusY, nullptr},
     {6, 6, 0, 1, -1}},
    {draw_obj::kShadowFrame, _ShapeShadowFrame, 300, 190,
     {_ShapePosX, _ShapePosY, _ShapeWidth, _ShapeHeight, _ShapeThickness}, {7, 7, 1, 1, 0}},
    {draw_obj::kRoundRect, _ShapeRoundRect, 300, 190, {_ShapePosX, _ShapePosY, _ShapeWidth, _ShapeHeight, _ShapeRadius},
     {7, 7, 1, 1, 0}},
};

// A kind without a row gets the rectangle's layout by its index, so the rectangle must stay third
// in the table.
const TShapeLayout& LayoutOf(std::uint8_t kind) {
  for (const TShapeLayout& l : kShapeLayouts)
    if (l.Kind == kind) return l;
  return kShapeLayouts[2];  // a rectangle
}

// Runs the shape dialog on an object; extra is the frame's thickness or
// the corner radius, or null.
std::uint32_t RunShapeDialog(draw_obj::CDrawingObject& o, std::uint32_t* extra, view::CNodeView* owner,
                             std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown, std::uint32_t w,
                             std::uint32_t h) {
  if (owner == nullptr) return vcore::cmCancel;
  // A copy, because the dialog changes the kind as soon as a conversion switch is clicked. The
  // object takes it after cmOK, so a cancelled conversion leaves its kind alone.
  std::uint8_t kind = o.Kind;
  CShapeDialog dialog;
  dialog.Init(vcore::TRect{owner->Rect.x, owner->Rect.y, 0, 0}, &o.X, &o.Y, &o.Width, &o.Height, &kind, unit,
              xAxisRight, yAxisDown, &o.FillOn, &o.OutlineOn, &o.Attributes, extra);
  const std::uint32_t answer = owner->RunModal(&dialog, view::rmAsIs);
  if (answer == vcore::cmOK) {
    o.Kind = kind;
    o.UpdateRelative(w, h);
  }
  dialog.Done();
  return answer;
}

}  // namespace

void CShapeDialog::Init(const vcore::TRect& rect, std::uint32_t* x, std::uint32_t* y, std::uint32_t* width,
                        std::uint32_t* height, std::uint8_t* kind, std::uint8_t unit, std::uint8_t xAxisRight,
                        std::uint8_t yAxisDown, std::uint8_t* fillOn, std::uint8_t* outlineOn,
                        sk_cnst::TAttributes* attributes, std::uint32_t* extra) {
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  kind_ = kind;
  extra_ = extra;
  // The kind at opening is kept apart from *kind_, which a conversion overwrites. ReceiveEvent
  // needs it at a second click, when *kind_ already says square and no longer rectangle.
  opened_ = *kind;
  Keep(unit, xAxisRight, yAxisDown, attributes, fillOn, outlineOn);
  const TShapeLayout& l = LayoutOf(*kind);
  Open(rect, l.Width, l.Height, l.Title, draw_db::kObjectIcon);
  std::int32_t rows = 0;
  // The frame grows with the number of labels: three rows make it 95 high, four 120, five 145.
  for (const char* label : l.Labels) rows += label != nullptr ? 1 : 0;
  Frame(10, 10, 190, 20 + rows * kShapeRowPitch, _ShapeGroup);
  const bool centred = Centred(*kind);
  const std::uint32_t w = *width, h = *height;
  auto row = [](std::int32_t i) { return vcore::TRect{105, 28 + i * kShapeRowPitch, 80, 0}; };
  // A centred kind shows its corner plus half its size: x 100 and width 80 give centre 140 and, in
  // the third box, radius 40. The other kinds show the corner as it is and the width less one, so
  // a stored 51 reads 50. Apply reverses both.
  Boxes[0] = CoordinateBox(row(0), 20, l.Labels[0], l.Hot[0], centred ? *x + w / 2 : *x, false);
  Boxes[1] = CoordinateBox(row(1), 20, l.Labels[1], l.Hot[1], centred ? *y + h / 2 : *y, true);
  Boxes[2] = LengthBox(row(2), 20, l.Labels[2], l.Hot[2], static_cast<std::int32_t>(centred ? w / 2 : w - 1));
  if (l.Labels[3] != nullptr)
    Boxes[3] = LengthBox(row(3), 20, l.Labels[3], l.Hot[3], static_cast<std::int32_t>(centred ? h / 2 : h - 1));
  // The fifth box needs both a label and a place to store its value; Apply tests for it again
  // before reading.
  if (l.Labels[4] != nullptr && extra != nullptr)
    Boxes[4] = LengthBox(row(4), 20, l.Labels[4], l.Hot[4], static_cast<std::int32_t>(*extra));
  // The right column: the switches, the conversion and "Barvy...", with OK
  // and Cancel beside them in a wide window, above them in a narrow one.
  const bool wide = l.Width > 300;
  const std::int32_t column = wide ? 205 : 200, buttons = wide ? l.Width - 85 : 210;
  OutlineGroup(column, wide ? 10 : 80);
  // Just these two kinds can be converted. For the rest ByWidth stays unset, which the button
  // layout below and ReceiveEvent use as their test.
  if (*kind == draw_obj::kRectangle || *kind == draw_obj::kEllipse) {
    auto* group = Make<vcont::CButtonGroup>();
    group->Init(vcore::TRect{column, 75, 95, 0}, *kind == draw_obj::kRectangle ? _ShapeSquare : _ShapeCircle);
    ByWidth = group->AddCheckBox(31, _ShapeByWidth, 0);
    ByWidth->SetHotPos(7);
    ByHeight = group->AddCheckBox(31, _ShapeByHeight, 0);
    ByHeight->SetHotPos(7);
    Body.Register(group);
  }
  Buttons(buttons, 15, buttons, 45);
  if (ByWidth != nullptr) ColoursButton(buttons, 85, 80);
  else if (wide) ColoursButton(column, 80, 95);
  else ColoursButton(column, 150, 95);
  Boxes[0]->Select();
}

// A click on a conversion switch makes the kind a square or circle and copies one length to the
// other: a rectangle 60 by 40 becomes 60 by 60 by its width, 40 by 40 by its height. Clearing the
// switch does the same and does not bring the old shape back.
void CShapeDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && event->Code == vcont::ncCheckChanged &&
      ByWidth != nullptr && (event->Data == ByWidth || event->Data == ByHeight)) {
    // Either switch makes the shape even, whichever way it turns.
    *kind_ = opened_ == draw_obj::kRectangle ? draw_obj::kSquare : draw_obj::kCircle;
    draw_db::CUnitCountBox* from = event->Data == ByWidth ? Boxes[2] : Boxes[3];
    draw_db::CUnitCountBox* to = event->Data == ByWidth ? Boxes[3] : Boxes[2];
    // The source box takes in its typed text before its value is copied; otherwise a length typed
    // just before the click would be missed.
    from->UpdateText();
    to->SetValue(from->value);
    StopEvent(event);
    return;
  }
  CObjectDialog::ReceiveEvent(event);
}

void CShapeDialog::Apply() {
  ApplyShared();
  std::uint32_t x = ReadCoordinate(Boxes[0], false);
  std::uint32_t y = ReadCoordinate(Boxes[1], true);
  // Adds back the one that Init took off the width. For a centred kind this is the radius plus one
  // for now, which the last step allows for.
  std::uint32_t w = static_cast<std::uint32_t>(ReadLength(Boxes[2])) + 1;
  std::uint32_t h = w;
  // In the square's family the height simply equals the width and Boxes[3] is not read, since a
  // square's dialog has no such box. After a conversion this also means that the width box
  // decides.
  if (draw_obj::KindFamily(*kind_) != draw_obj::KindFamily(draw_obj::kSquare)) {
    h = static_cast<std::uint32_t>(ReadLength(Boxes[3])) + 1;
    if (Boxes[4] != nullptr && extra_ != nullptr) *extra_ = static_cast<std::uint32_t>(ReadLength(Boxes[4]));
  }
  // Centre 140 and radius 40 arrive as x 140 and w 41: x becomes 100 and w 80, the values Init
  // started from. An ellipse turned into a circle passes here too, as both kinds are centred.
  if (Centred(*kind_)) {
    // A centre and radii: the corner lies a radius left of and above it.
    x -= w - 1;
    // The corner must be worked out before w and h are doubled, because it needs the radius.
    y -= h - 1;
    w = 2 * w - 2;
    h = 2 * h - 2;
  }
  *x_ = x;
  *y_ = y;
  *width_ = w;
  *height_ = h;
}

}  // namespace draw_do

namespace draw_obj {

// Passes no extra value, so no fifth box is made.
std::uint32_t CRectObject::Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight,
                                      std::uint8_t yAxisDown, std::uint32_t w, std::uint32_t h) {
  return draw_do::RunShapeDialog(*this, nullptr, owner, unit, xAxisRight, yAxisDown, w, h);
}

// Passes the address of Extra, so the dialog's Apply writes the fifth box straight into the
// object.
std::uint32_t CShadowFrameObject::Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight,
                                             std::uint8_t yAxisDown, std::uint32_t w, std::uint32_t h) {
  return draw_do::RunShapeDialog(*this, &Extra, owner, unit, xAxisRight, yAxisDown, w, h);
}

}  // namespace draw_obj
