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

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dv_sketch/draw_db_dialogs.h"
#include "dv_sketch/sk_cnst.h"
#include "utilkit/list.h"

namespace draw_do {

// The commands of the object dialogs besides OK and Cancel.
inline constexpr std::uint32_t cmObjectColours = 1204;
inline constexpr std::uint32_t cmChooseIcon = 1000;
inline constexpr std::uint32_t cmAddVertex = 1001, cmInsertVertex = 1002, cmDeleteVertex = 1003;
inline constexpr std::uint32_t cmTextFont = 1004;

// A vertex of a point list as the dialogs hand it (two stored coordinates).
struct TVertex {
  std::uint32_t x, y;
};

// Angles in degrees, from growing x towards growing y in stored
// coordinates, of signed document coordinates (stored minus the bias).
// The angle of (x, y) about (cx, cy), -180 .. 180 (0 for the centre).
double PointAngle(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y);
// The angle of a point of the circle from one of its coordinates: from x
// 0 .. 180, from y 0 .. 90, negated where y lies above the centre (0 for a
// radius of 0).
double AngleFromCoordinate(std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t x, std::int32_t y,
                           bool fromX);
// The point of the circle at the angle; only the coordinates asked for are
// written. Halves round upward, as the stored units do.
void PointOnCircle(std::int32_t cx, std::int32_t cy, std::int32_t r, double angle, std::int32_t* x, std::int32_t* y,
                   bool setX, bool setY);
// The point of the ellipse in the direction of the angle.
void PointOnEllipse(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, double angle,
                    std::int32_t* x, std::int32_t* y);
// Keeps a typed coordinate v (centre c, radius r) on the ellipse by moving
// the other one (centre c2, radius r2) to the same side of its centre;
// other stays when v lies at or outside the ellipse's extent.
void FitToEllipse(std::int32_t v, std::int32_t c, std::int32_t c2, std::int32_t r, std::int32_t r2,
                  std::int32_t* other);

// The bytes of an icon file chosen for an icon object: read no further
// than an icon file can be long and kept only when they make an icon;
// empty for a file that cannot be read, is longer or holds no icon.
std::vector<std::uint8_t> ReadIconBlock(const char* path);
// True when the bytes make an icon (the check ReadIconBlock applies).
bool IsIconBlock(const std::uint8_t* data, std::size_t size);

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
  // The signed stored value a box holds as typed, its text left alone
  // (the boxes follow one another while the user types).
  std::int32_t PeekValue(draw_db::CUnitCountBox* box, std::uint8_t growth) const;
  // Shows a stored value in a box with bounds.
  void ShowBounded(draw_db::CUnitCountBox* box, std::int32_t value, std::int32_t low, std::int32_t high,
                   std::uint8_t growth);
  // An angle box: whole degrees -180 .. 180 wrapping round, in no unit.
  draw_db::CUnitCountBox* AngleBox(const vcore::TRect& at, std::int32_t labelX, const char* label, std::int32_t hot,
                                   double angle);
  // The group "Obrys a výplň" at (x, y), 95 wide: the fill box starts with
  // the object's fill, the outline box with its outline when filled and
  // disabled (as it was) when not.
  void OutlineGroup(std::int32_t x, std::int32_t y);
  void ColoursButton(std::int32_t x, std::int32_t y, std::int32_t w);
  // The switches and the record, on OK.
  void ApplyShared();
  // The label the last coordinate, length or angle box was given.
  view::CView* LastLabel = nullptr;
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

// "Lomená čára" and "Nepravidelný n-úhelník": a polyline's or a polygon's
// vertices as two parallel lists of numbers in the unit, with the boxes
// of the selected vertex, adding, inserting and deleting vertices. The
// lists are the only record while it runs; OK writes them into the
// vertices (a changed count gives a new array of that count).
class CPolylineDialog : public CObjectDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown,
            std::uint8_t* fillOn, std::uint8_t* outlineOn, sk_cnst::TAttributes* attributes,
            std::vector<TVertex>* vertices, std::uint8_t* count, bool closed);
  void ReceiveEvent(vcore::TEvent* event) override;
  draw_db::CUnitCountBox* XBox = nullptr;
  draw_db::CUnitCountBox* YBox = nullptr;
  vcont::CListBox* XList = nullptr;
  vcont::CListBox* YList = nullptr;
  vcont::CStaticText* CountLabel = nullptr;
  vcont::CButton* Add = nullptr;
  vcont::CButton* Insert = nullptr;
  vcont::CButton* Delete = nullptr;
  std::uint8_t Count = 0;  // the working count

 protected:
  void Apply() override;

 private:
  // The text of a value with the x box's decimals; false when it needs
  // more than a list entry holds.
  bool Format(double value, char* text) const;
  void ShowCount();
  // Both boxes from the selected entries.
  void LoadBoxes();
  void AddVertex(bool insert);
  void DeleteVertex();
  std::vector<TVertex>* vertices_ = nullptr;
  std::uint8_t* count_ = nullptr;
  char countText_[13] = {};
};

// "Pravidelný n-úhelník": a regular n-gon's centre, radius, first vertex
// and the rotation of that vertex about the centre, kept on the circle
// while the user types; the vertex count 3 .. 20.
class CRegularPolygonDialog : public CObjectDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint32_t* x, std::uint32_t* y, std::uint32_t* width,
            std::uint32_t* height, TVertex* firstVertex, std::uint8_t unit, std::uint8_t xAxisRight,
            std::uint8_t yAxisDown, std::uint8_t* count, std::uint8_t* fillOn, std::uint8_t* outlineOn,
            sk_cnst::TAttributes* attributes);
  void ReceiveEvent(vcore::TEvent* event) override;
  draw_db::CUnitCountBox* CentreX = nullptr;
  draw_db::CUnitCountBox* CentreY = nullptr;
  draw_db::CUnitCountBox* Radius = nullptr;
  draw_db::CUnitCountBox* VertexX = nullptr;
  draw_db::CUnitCountBox* VertexY = nullptr;
  draw_db::CUnitCountBox* Rotation = nullptr;
  vcont::CIntegerCountBox* Vertices = nullptr;

 protected:
  void Apply() override;

 private:
  void Couple(view::CView* changed);
  std::uint32_t* x_ = nullptr;
  std::uint32_t* y_ = nullptr;
  std::uint32_t* width_ = nullptr;
  std::uint32_t* height_ = nullptr;
  TVertex* first_ = nullptr;
  std::uint8_t* count_ = nullptr;
};

// One control of a list of the arc dialog's controls (the control belongs
// to the window).
class CControlListElem : public vlist::CListElem {
 public:
  explicit CControlListElem(view::CView* control) : Control(control) {}
  view::CView* Control;
};

// "Oblouk" and "Výseč": the ellipse by centre and radii, the ends by
// position or by angle ("Pozice" / "Úhel"); both forms follow each other
// while it runs, only the chosen one can be edited, and OK stores the
// ends of the chosen form.
class CArcDialog : public CObjectDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint32_t* x, std::uint32_t* y, std::uint32_t* width,
            std::uint32_t* height, TVertex* start, TVertex* end, std::uint8_t unit, std::uint8_t xAxisRight,
            std::uint8_t yAxisDown, bool sector, std::uint8_t* fillOn, std::uint8_t* outlineOn,
            sk_cnst::TAttributes* attributes);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Centre x, centre y, radius x, radius y, start x, start y, end x, end y,
  // start angle, end angle.
  enum { bCentreX, bCentreY, bRadiusX, bRadiusY, bStartX, bStartY, bEndX, bEndY, bStartAngle, bEndAngle, bCount };
  draw_db::CUnitCountBox* Boxes[bCount] = {};
  vcont::CRadioButton* ByAngle = nullptr;
  vcont::CRadioButton* ByPosition = nullptr;
  vcont::CButtonGroup* SizeFrame = nullptr;

 protected:
  void Apply() override;

 private:
  void Append(vlist::CList& list, view::CView* control);
  void Enable(vlist::CList& list, bool on);
  void Shift(std::int32_t dy);
  void Couple(view::CView* changed);
  void AnglesFromPositions();
  vlist::CList angleControls_, positionControls_, movingControls_;
  std::uint32_t* x_ = nullptr;
  std::uint32_t* y_ = nullptr;
  std::uint32_t* width_ = nullptr;
  std::uint32_t* height_ = nullptr;
  TVertex* start_ = nullptr;
  TVertex* end_ = nullptr;
};

// "Text": a text object's line, its alignment, its anchor and its font.
// The dialog shows the anchor, so a new alignment keeps the anchor and
// moves the box about it. A font chosen with "Fonty..." is the dialog's
// until OK hands it to the caller (ChosenFont; Done releases it).
class CTextDialog : public CObjectDialog {
 public:
  void Init(const vcore::TRect& rect, TVertex* anchor, std::uint8_t unit, std::uint8_t xAxisRight,
            std::uint8_t yAxisDown, std::uint32_t textHigh, char* text, std::uint8_t* fillOn, std::uint8_t* outlineOn,
            sk_cnst::TAttributes* attributes);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  vcont::CEditBox* TextBox = nullptr;
  vcont::CButtonGroup* Horizontal = nullptr;  // "vlevo", "vpravo", "na střed"
  vcont::CButtonGroup* Vertical = nullptr;    // "nahoru", "dolů", "na linku"
  vcont::CRadioButton* HorizontalButtons[3] = {};
  vcont::CRadioButton* VerticalButtons[3] = {};
  draw_db::CUnitCountBox* AnchorX = nullptr;
  draw_db::CUnitCountBox* AnchorY = nullptr;
  vcont::CButton* Fonts = nullptr;
  vgr::HFONT ChosenFont = nullptr;  // the font "Fonty..." chose; null: none

 protected:
  void Apply() override;

 private:
  TVertex* anchor_ = nullptr;
  char* text_ = nullptr;
  std::uint32_t textHigh_ = 0;
};

// "Ikona": an icon object's position and its picture, which "Výběr
// ikony..." replaces by another icon file. A newly read block is the
// dialog's (newData) until OK; Cancel drops it.
class CIconDialog : public CObjectDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint32_t* x, std::uint32_t* y, std::uint8_t unit, std::uint8_t xAxisRight,
            std::uint8_t yAxisDown, const std::vector<std::uint8_t>* iconData, std::vector<std::uint8_t>* newData);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  draw_db::CUnitCountBox* XBox = nullptr;
  draw_db::CUnitCountBox* YBox = nullptr;
  vcont::CIconView* Preview = nullptr;
  vcont::CButton* Choose = nullptr;

 protected:
  void Apply() override;

 private:
  void ChooseIcon();
  std::uint32_t* x_ = nullptr;
  std::uint32_t* y_ = nullptr;
  std::vector<std::uint8_t>* newData_ = nullptr;
  vgr::TIcon preview_ = nullptr;
};

}  // namespace draw_do
