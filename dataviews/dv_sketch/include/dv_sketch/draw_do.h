// The object property dialogs: the numbers of one drawing object (its
// position, sizes and specific values) in the document's display unit,
// its outline and fill switches and its colours. An object's Properties
// builds the dialog of its kind, runs it over the document and, on OK,
// takes the values back.
//
// A coordinate is shown as its signed distance from the stored zero, with
// the opposite sign on an axis that grows the other way; a length is
// always shown positive. Both are read back through the unit count box,
// whose bounds are the only limits. The dialog keeps a copy of the
// object's attribute record for "Barvy..."; only OK writes it back.
//
// Ownership: a dialog owns its controls and ends them in Done; the
// pointers it is handed belong to the caller (the object or Properties'
// locals) and must outlive the run. Threads: the GUI thread only.
// Errors: none; every number is bounded by its box.
#pragma once

#include <cstdint>

#include "dv_sketch/draw_db_dialogs.h"
#include "dv_sketch/sk_cnst.h"

namespace draw_do {

// The commands of the object dialogs besides OK and Cancel.
inline constexpr std::uint32_t cmObjectColours = 1204;

// What every object dialog shares: the display parameters, the record's
// copy with its "Barvy..." button, and the group "Obrys a výplň" where the
// object has fill and outline switches. Switching the fill box enables the
// outline box or disables it.
class CObjectDialog : public draw_db::CDocumentDialog {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  sk_cnst::TAttributes Record;  // the copy "Barvy..." edits
  vcont::CCheckBox* Fill = nullptr;     // none without the group
  vcont::CCheckBox* Outline = nullptr;  // none without the group
  vcont::CButton* Colours = nullptr;

 protected:
  // Keeps the display parameters and the record's copy; fillOn and
  // outlineOn may be null (no group).
  void Keep(std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown, sk_cnst::TAttributes* attributes,
            std::uint8_t* fillOn, std::uint8_t* outlineOn);
  // A number box at (at.x, at.y), at.w wide, labelled at labelX on its
  // line, showing a stored coordinate of the x axis (vertical false) or
  // the y axis, or a length.
  draw_db::CUnitCountBox* CoordinateBox(const vcore::TRect& at, std::int32_t labelX, const char* label,
                                        std::int32_t hot, std::uint32_t coordinate, bool vertical);
  draw_db::CUnitCountBox* LengthBox(const vcore::TRect& at, std::int32_t labelX, const char* label, std::int32_t hot,
                                    std::int32_t length);
  std::uint32_t ReadCoordinate(draw_db::CUnitCountBox* box, bool vertical);
  std::int32_t ReadLength(draw_db::CUnitCountBox* box);
  // The group "Obrys a výplň" at (x, y), 95 wide: the fill box starts with
  // the object's fill, the outline box with its outline when filled and
  // disabled (as it was) when not.
  void OutlineGroup(std::int32_t x, std::int32_t y);
  void ColoursButton(std::int32_t x, std::int32_t y, std::int32_t w);
  // The switches and the record, on OK.
  void ApplyShared();
  std::uint8_t unit_ = draw_db::kUnitPoints;
  std::uint8_t xAxisRight_ = 1;
  std::uint8_t yAxisDown_ = 1;

 private:
  sk_cnst::TAttributes* attributes_ = nullptr;
  std::uint8_t* fillOn_ = nullptr;
  std::uint8_t* outlineOn_ = nullptr;
};

// The square and circle, rectangle and ellipse, shadowed frame and rounded
// rectangle: the corner or the centre, the width or the radius, the height
// or the second radius, and the frame's thickness or the corner radius
// (extra). A rectangle or an ellipse is made a square or a circle by
// "podle šířky " or "podle výšky "; the new kind goes through kind at once
// and counts only on OK.
class CShapeDialog : public CObjectDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint32_t* x, std::uint32_t* y, std::uint32_t* width,
            std::uint32_t* height, std::uint8_t* kind, std::uint8_t unit, std::uint8_t xAxisRight,
            std::uint8_t yAxisDown, std::uint8_t* fillOn, std::uint8_t* outlineOn, sk_cnst::TAttributes* attributes,
            std::uint32_t* extra);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The boxes in the order shown: x, y, width or radius, height or second
  // radius, thickness or corner radius (null where the kind has none).
  draw_db::CUnitCountBox* Boxes[5] = {};
  vcont::CCheckBox* ByWidth = nullptr;   // rectangle and ellipse only
  vcont::CCheckBox* ByHeight = nullptr;  // rectangle and ellipse only

 protected:
  void Apply() override;

 private:
  std::uint32_t* x_ = nullptr;
  std::uint32_t* y_ = nullptr;
  std::uint32_t* width_ = nullptr;
  std::uint32_t* height_ = nullptr;
  std::uint8_t* kind_ = nullptr;
  std::uint32_t* extra_ = nullptr;
  std::uint8_t opened_ = 0;  // the kind the dialog was built for
};

// "Čára": the start and the end point of a line.
class CLineDialog : public CObjectDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint32_t* x1, std::uint32_t* y1, std::uint32_t* x2, std::uint32_t* y2,
            std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown, sk_cnst::TAttributes* attributes);
  // Start x, start y, end x, end y.
  draw_db::CUnitCountBox* Boxes[4] = {};

 protected:
  void Apply() override;

 private:
  std::uint32_t* points_[4] = {};
};

}  // namespace draw_do
