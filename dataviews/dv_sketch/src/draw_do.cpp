// What the object property dialogs share: the display parameters, the
// coordinate and length boxes, the group "Obrys a výplň" and "Barvy...".
#include "dv_sketch/draw_do.h"

#include "dv_sketch/draw_pro.h"
#include "qk/cp1250.h"

namespace draw_do {

namespace {

const char* const _ObjectOutlineGroup = "Obrys a výplň"_cz;
const char* const _ObjectFill = "Kresli výplň"_cz;
const char* const _ObjectOutline = "Kresli obrys";
const char* const _ObjectColours = "Barvy...";
constexpr std::int32_t kObjectColumnWidth = 95;

}  // namespace

// Must run before any box or group is made: they read the unit, the axis directions and the
// switches kept here. The attributes must not be null, as they are copied at once; either switch
// may be null when the object does not have it.
void CObjectDialog::Keep(std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown,
                         sk_cnst::TAttributes* attributes, std::uint8_t* fillOn, std::uint8_t* outlineOn) {
  unit_ = unit;
  xAxisRight_ = xAxisRight;
  yAxisDown_ = yAxisDown;
  attributes_ = attributes;
  Record = *attributes;
  fillOn_ = fillOn;
  outlineOn_ = outlineOn;
}

// Turns the stored unsigned coordinate into a signed one and shows it along the direction of its
// axis. ReadCoordinate is the way back. The label is left in LastLabel for a caller that has to
// handle it together with the box; the next box made overwrites it.
draw_db::CUnitCountBox* CObjectDialog::CoordinateBox(const vcore::TRect& at, std::int32_t labelX, const char* label,
                                                     std::int32_t hot, std::uint32_t coordinate, bool vertical) {
  draw_db::CUnitCountBox* box = UnitBox(at.x, at.y, at.w);
  draw_db::SetUnitValues(draw_pro::RelCoord(coordinate, 0), 0, draw_db::kNoBounds, unit_,
                         vertical ? yAxisDown_ : xAxisRight_, box);
  LastLabel = Label(labelX, at.y + 3, 0, 0, label, box, hot);
  Body.Register(box);
  return box;
}

// A length has no axis, so its growth is always 1 and the axis directions play no part.
draw_db::CUnitCountBox* CObjectDialog::LengthBox(const vcore::TRect& at, std::int32_t labelX, const char* label,
                                                 std::int32_t hot, std::int32_t length) {
  draw_db::CUnitCountBox* box = UnitBox(at.x, at.y, at.w);
  draw_db::SetUnitValues(length, 0, draw_db::kNoBounds, unit_, 1, box);
  LastLabel = Label(labelX, at.y + 3, 0, 0, label, box, hot);
  Body.Register(box);
  return box;
}

// The vertical flag must be the one given to CoordinateBox, otherwise the number is read with the
// direction of the other axis.
std::uint32_t CObjectDialog::ReadCoordinate(draw_db::CUnitCountBox* box, bool vertical) {
  return draw_pro::AbsCoord(draw_db::GetUnitValue(unit_, vertical ? yAxisDown_ : xAxisRight_, box), 0);
}

std::int32_t CObjectDialog::ReadLength(draw_db::CUnitCountBox* box) { return draw_db::GetUnitValue(unit_, 1, box); }

// Works from the typed value, for use while the user is still editing. The growth must match the
// one the box was filled with: the axis flag for a coordinate, 1 for a length.
std::int32_t CObjectDialog::PeekValue(draw_db::CUnitCountBox* box, std::uint8_t growth) const {
  return draw_db::StoredUnitValue(unit_, growth, box->TypedValue());
}

// The value and both bounds are in stored units; the box gets them converted together.
void CObjectDialog::ShowBounded(draw_db::CUnitCountBox* box, std::int32_t value, std::int32_t low, std::int32_t high,
                                std::uint8_t growth) {
  draw_db::SetUnitValues(value, low, high, unit_, growth, box);
}

draw_db::CUnitCountBox* CObjectDialog::AngleBox(const vcore::TRect& at, std::int32_t labelX, const char* label,
                                                std::int32_t hot, double angle) {
  draw_db::CUnitCountBox* box = UnitBox(at.x, at.y, at.w);
  // Whole degrees from -180 to 180, in steps of 1.
  box->SetValues(angle, 1.0, -180.0, 180.0, 1);
  box->SetDecimals(0);
  LastLabel = Label(labelX, at.y + 3, 0, 0, label, box, hot);
  Body.Register(box);
  return box;
}

void CObjectDialog::OutlineGroup(std::int32_t x, std::int32_t y) {
  auto* group = Make<vcont::CButtonGroup>();
  group->Init(vcore::TRect{x, y, kObjectColumnWidth, 0}, _ObjectOutlineGroup);
  // An object without a fill switch counts as not filled.
  const bool filled = fillOn_ != nullptr && *fillOn_ != 0;
  Fill = group->AddCheckBox(31, _ObjectFill, filled ? 1 : 0);
  Fill->SetHotPos(7);
  // Without fill the outline is always drawn: the box keeps the stored
  // switch, greyed.
  Outline = group->AddCheckBox(31, _ObjectOutline, outlineOn_ != nullptr && *outlineOn_ != 0 && filled ? 1 : 0);
  Outline->SetHotPos(7);
  if (!filled) Outline->SetDisable(true);
  Body.Register(group);
}

void CObjectDialog::ColoursButton(std::int32_t x, std::int32_t y, std::int32_t w) {
  Colours = Make<vcont::CButton>();
  Colours->Init(vcore::TRect{x, y, w, 24}, _ObjectColours, cmObjectColours);
  Colours->SetHotPos(0);
  Body.Register(Colours);
}

void CObjectDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand)) {
    // Fill is tested for null first because a dialog without the outline group has none, and an
    // event with null data would otherwise match it.
    if (event->Code == vcont::ncCheckChanged && Fill != nullptr && event->Data == Fill) {
      // Only the greying follows the fill; the tick of the outline is not touched.
      Outline->SetDisable(!Fill->Checked());
      StopEvent(event);
      return;
    }
    if (event->Code == cmObjectColours) {
      StopEvent(event);
      draw_db::RunColorsDialog(&Record, this, 0, 0, 0);
      return;
    }
  }
  draw_db::CDocumentDialog::ReceiveEvent(event);
}

// To be called from the Apply of each dialog built on this class, as the arc's does. The null
// tests leave out the switches of a dialog without the outline group, while the attributes are
// written in every case.
void CObjectDialog::ApplyShared() {
  if (Fill != nullptr && fillOn_ != nullptr) *fillOn_ = Fill->Checked() ? 1 : 0;
  if (Outline != nullptr && outlineOn_ != nullptr) *outlineOn_ = Outline->Checked() ? 1 : 0;
  *attributes_ = Record;
}

}  // namespace draw_do
