// The coordinate system dialog: the origin at a corner of the page or at
// a typed position, and the directions in which the axes grow.
#include "dv_sketch/draw_db_dialogs.h"

#include "qk/cp1250.h"

namespace draw_db {

namespace {

// Turns a page origin and two axis directions into radio buttons and two unit boxes, and back
// again on OK. Init compares the origin with the page's corners to choose the button and fills the
// boxes with the origin in the current unit, signed by the axis directions. Apply takes a checked
// corner straight from the page size and reads the boxes only for a typed position, then stores
// the directions. The caller's variables are untouched until then.
constexpr std::uint32_t kCoordsTextHigh = 31;
const char* const _CoordsTitle = "Souřadný systém"_cz;
const char* const _CoordsPlace = "Umístění středu"_cz;
const char* const _CoordsTopLeft = "vlevo nahoře"_cz;
const char* const _CoordsTopRight = "vpravo nahoře"_cz;
const char* const _CoordsBottomLeft = "vlevo dole";
const char* const _CoordsBottomRight = "vpravo dole";
const char* const _CoordsAt = "na pozici";
const char* const _CoordsX = "x:";
const char* const _CoordsY = "y:";
const char* const _CoordsXAxis = "Růst osy x"_cz;
const char* const _CoordsLeft = "nalevo";
const char* const _CoordsRight = "napravo";
const char* const _CoordsYAxis = "Růst osy y"_cz;
const char* const _CoordsUp = "vzhůru"_cz;
const char* const _CoordsDown = "dolů"_cz;

}  // namespace

// The four pointers are kept for Apply and must stay valid until the run ends; size and unit are
// kept by value.
void CCoordinatesDialog::Init(const vcore::TRect& rect, std::int32_t* x, std::int32_t* y, std::uint8_t* xAxisRight,
                              std::uint8_t* yAxisDown, std::int32_t width, std::int32_t height, std::uint8_t unit) {
  x_ = x;
  y_ = y;
  xAxisRight_ = xAxisRight;
  yAxisDown_ = yAxisDown;
  width_ = width;
  height_ = height;
  unit_ = unit;
  Open(rect, 445, 145, _CoordsTitle, kCoordIcon);
  Frame(10, 10, 240, 125, _CoordsPlace);
  // The five are the body's only radio buttons: one choice.
  const bool left = *x == 0, right = *x == width, top = *y == 0, bottom = *y == height;
  // At most one corner holds, top left first, so a page of zero width, where 0 is both left and
  // right, still gives one choice. On a page 800 by 600 an origin of 800, 0 is top right, while
  // 800, 300 is no corner and selects the typed position.
  const bool topLeft = left && top;
  const bool topRight = !topLeft && right && top;
  const bool bottomLeft = !topLeft && !topRight && left && bottom;
  const bool bottomRight = !topLeft && !topRight && !bottomLeft && right && bottom;
  TopLeft = Toggle<vcont::CRadioButton>(20, 30, _CoordsTopLeft, topLeft, 0);
  TopRight = Toggle<vcont::CRadioButton>(130, 30, _CoordsTopRight, topRight, 0);
  BottomLeft = Toggle<vcont::CRadioButton>(20, 55, _CoordsBottomLeft, bottomLeft, 0);
  BottomRight = Toggle<vcont::CRadioButton>(130, 55, _CoordsBottomRight, bottomRight, 0);
  AtPosition = Toggle<vcont::CRadioButton>(20, 80, _CoordsAt, !(topLeft || topRight || bottomLeft || bottomRight), 0);
  X = UnitBox(45, 105, 70);
  // With the x axis growing to the left the box shows the origin negated, between minus the width
  // and 0.
  SetUnitValues(*x, 0, width, unit, *xAxisRight, X);
  Label(25, 108, 0, 0, _CoordsX, X);
  Body.Register(X);
  Y = UnitBox(155, 105, 70);
  SetUnitValues(*y, 0, height, unit, *yAxisDown, Y);
  Label(135, 108, 0, 0, _CoordsY, Y);
  Body.Register(Y);
  // An axis: a titled pair of radio buttons, the second on when it grows that way.
  auto axis = [this](std::int32_t top, const char* title, const char* first, const char* second, bool grows,
                     std::int32_t hot, vcont::CRadioButton*& one, vcont::CRadioButton*& other) {
    auto* group = Make<vcont::CButtonGroup>();
    group->Init(vcore::TRect{260, top, 95, 60}, title);
    one = group->AddRadioButton(kCoordsTextHigh, first, grows ? 0 : 1);
    one->SetHotPos(hot);
    other = group->AddRadioButton(kCoordsTextHigh, second, grows ? 1 : 0);
    other->SetHotPos(hot);
    Body.Register(group);
  };
  axis(10, _CoordsXAxis, _CoordsLeft, _CoordsRight, *xAxisRight != 0, 2, Leftwards, Rightwards);
  axis(75, _CoordsYAxis, _CoordsUp, _CoordsDown, *yAxisDown != 0, 0, Upwards, Downwards);
  Buttons(360, 15, 360, 50);
  (topLeft ? TopLeft : topRight ? TopRight : bottomLeft ? BottomLeft : bottomRight ? BottomRight : AtPosition)->Select();
}

// Edits in the boxes count only when no corner is checked. The direction flags are stored last
// because reading the boxes needs the old ones: an origin shown as -6.35 has to be converted with
// the sign it was shown with.
void CCoordinatesDialog::Apply() {
  if (TopLeft->Checked()) {
    *x_ = 0;
    *y_ = 0;
  } else if (BottomLeft->Checked()) {
    *x_ = 0;
    *y_ = height_;
  } else if (TopRight->Checked()) {
    *x_ = width_;
    *y_ = 0;
  } else if (BottomRight->Checked()) {
    *x_ = width_;
    *y_ = height_;
  } else {
    // Read with the directions the boxes were filled with.
    *x_ = GetUnitValue(unit_, *xAxisRight_, X);
    *y_ = GetUnitValue(unit_, *yAxisDown_, Y);
  }
  *xAxisRight_ = Rightwards->Checked() ? 1 : 0;
  *yAxisDown_ = Downwards->Checked() ? 1 : 0;
}

}  // namespace draw_db
