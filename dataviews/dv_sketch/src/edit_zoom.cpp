// Zoom, units and the coordinate system: the zoom pop-up and its commands
// (the page fitted into the window, zooming out, zooming in by a rectangle
// drawn with the magnifier, a scale entered in percent), the unit of
// measure with the grid step kept, the origin placed by a press or by
// dialog, and the directions of the axes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "dv_sketch/draw_db.h"
#include "dv_sketch/draw_fv.h"
#include "dv_sketch/draw_pro.h"
#include "edit.h"
#include "qk/cp1250.h"
#include "views/vtool.h"

using namespace qk::literals;

namespace dv_sketch {

namespace {

const char* const _FitPage = "Zobraz celou stránku"_cz;
const char* const _ZoomOut = "Zmenšení měřitka"_cz;
const char* const _ZoomIn = "Zvětšení měřitka"_cz;
const char* const _ScaleEntry = "Zadání měřítka"_cz;

constexpr vcore::TRect kZoomPopUpRect{0, 0, 106, 28};
// Where the zoom pop-up opens in the horizontal tool box.
constexpr std::int32_t kZoomPopUpX = 290;
// Zooming out without a zoom to undo goes down by this much.
constexpr float kZoomStep = 0.2f;
constexpr double kPercent = 100.0;

// Adding 0.5 and truncating toward zero.
std::int32_t RoundHalf(double v) {
  const double r = std::trunc(v + 0.5);
  if (!(r > -2147483648.0)) return std::numeric_limits<std::int32_t>::min();
  if (!(r < 2147483647.0)) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

vdata::TLogCoord ScaledPos(const CPicture& d, float s) {
  return {RoundHalf(d.LogPos.x * static_cast<double>(s) / d.ScaleX),
          RoundHalf(d.LogPos.y * static_cast<double>(s) / d.ScaleY)};
}

// The rectangle of a zoom in: the magnifier waits for a left press (every
// other event is dropped), then the rubber band runs from it. FALSE when
// the wait ended without a press.
bool ZoomRectangle(TEditContext& c, vcore::TRect& r) {
  CPicture& d = *c.Document;
  const std::uint8_t snap = d.GridSnap;
  d.GridSnap = 0;
  SetMagnifierCursor(d);
  bool pressed = false;
  {
    CCapture capture(d);
    while (NextEvent(c)) {
      if (c.Event->Kind == vcore::evMouseDown && (c.Event->Button() & vcore::mbLeft)) {
        pressed = true;
        break;
      }
    }
    if (pressed) {
      GetDocPoint(c);
      draw_obj::CDrawingObject* kept = d.Selected;
      d.Selected = nullptr;
      pressed = RubberBand(c, r);
      d.Selected = kept;
    }
  }
  SetToolCursor(d);
  d.GridSnap = snap;
  return pressed;
}

}  // namespace

void ZoomMenu(TEditContext& c) {
  CPicture& d = *c.Document;
  vtool::CToolBox* box = NewPopUpToolBox();
  box->Init(kZoomPopUpRect);
  box->AddTool(LibraryIcon(kFitPageIcon), LibraryIcon(kFitPageIcon), cmFitPage, _FitPage);
  box->AddTool(LibraryIcon(kZoomOutIcon), LibraryIcon(kZoomOutIcon), cmZoomOut, _ZoomOut);
  box->AddTool(LibraryIcon(kZoomInIcon), LibraryIcon(kZoomInIcon), cmZoomIn, _ZoomIn);
  box->AddTool(LibraryIcon(kScaleEntryIcon), LibraryIcon(kScaleEntryIcon), cmScaleDialog, _ScaleEntry);
  box->NewRect(kZoomPopUpRect);
  std::int32_t x = 0, y = 0;
  if (d.FriendToolBox != nullptr) {
    x = kZoomPopUpX;
    y = d.FriendToolBox->Rect.h;
    d.FriendToolBox->ConvertToAbs(x, y);
  }
  PopUpToolBox(c, box, x, y);
}

void ZoomCommand(TEditContext& c, std::uint32_t command) {
  CPicture& d = *c.Document;
  if (d.Container == nullptr) return;
  float s = 1.0f;
  vdata::TLogCoord pos;
  switch (command) {
    case cmFitPage:
      if (d.Paper.Width <= 0 || d.Paper.Height <= 0) return;
      s = std::min(static_cast<float>(d.LogSize.x) / static_cast<float>(d.Paper.Width),
                   static_cast<float>(d.LogSize.y) / static_cast<float>(d.Paper.Height));
      break;
    case cmZoomOut:
      if (d.ZoomBackScale < d.ScaleX) {
        s = d.ZoomBackScale;
        pos = d.ZoomBackPos;
      } else {
        s = d.ScaleX - kZoomStep;
        pos = ScaledPos(d, s);
      }
      break;
    case cmZoomIn: {
      vcore::TRect r{};
      if (!ZoomRectangle(c, r)) return;
      // A side of 0 gives an infinite quotient, which is never the smaller;
      // a click gives two, which SetScale refuses.
      s = std::min(static_cast<float>(d.LogSize.x * static_cast<double>(d.ScaleX) / r.w),
                   static_cast<float>(d.LogSize.y * static_cast<double>(d.ScaleY) / r.h));
      pos = {RoundHalf((static_cast<double>(r.x) + d.OriginX) * s / d.ScaleX),
             RoundHalf((static_cast<double>(r.y) + d.OriginY) * s / d.ScaleY)};
      break;
    }
    case cmScaleDialog:
      s = AskScale(c);
      pos = ScaledPos(d, s);
      break;
    default: return;
  }
  d.ZoomBackScale = d.ScaleX;
  d.ZoomBackPos = d.LogPos;
  d.SetScale(pos, s, s, false);
  if (d.Owner != nullptr) d.Owner->InvalidateView();
  else d.InvalidateView();
}

float AskScale(TEditContext& c) {
  CPicture& d = *c.Document;
  std::int32_t percent = RoundHalf(d.ScaleX * kPercent);
  if (draw_db::ScaleDialog(d, percent) != vcore::cmOK) return 0.0f;
  return static_cast<float>(percent / kPercent);
}

void ChangeUnits(TEditContext& c) {
  CPicture& d = *c.Document;
  std::uint8_t unit = d.Unit;
  if (draw_db::UnitsDialog(d, unit) != vcore::cmOK || unit == d.Unit || unit > unInches) return;
  if (d.RulersShown) {
    if (d.HorizontalRuler != nullptr) d.HorizontalRuler->SetUnit(unit);
    if (d.VerticalRuler != nullptr) d.VerticalRuler->SetUnit(unit);
  }
  if (d.FriendStatusBar != nullptr) d.FriendStatusBar->SetDecimals(unit == unPoints ? 0 : 2);
  d.GridStep = d.GridStep * UnitFactor(d.Unit) / UnitFactor(unit);
  d.Unit = unit;
}

void PickOrigin(TEditContext& c) {
  CPicture& d = *c.Document;
  SetCrosshairCursor(d);
  bool pressed = false;
  {
    CCapture capture(d);
    while (NextEvent(c)) {
      if (!(c.Event->Kind & vcore::evMouse)) continue;
      GetDocPoint(c);
      if (!PointInsideView(c)) AutoScroll(c);
      d.SelectionPainted = 1;
      UpdatePointerReadout(c);
      if (c.Event->Kind == vcore::evMouseDown && (c.Event->Button() & vcore::mbLeft)) {
        pressed = true;
        break;
      }
    }
  }
  if (pressed) {
    SetStockCursor(d, kBusyCursor);
    d.SetCentre(c.Event->X() + d.LogPos.x, c.Event->Y + d.LogPos.y, d.XAxisRight, d.YAxisDown);
    d.InvalidateView();
  }
  SetStockCursor(d, kArrowCursor);
}

void FlipAxis(TEditContext& c, bool horizontal) {
  CPicture& d = *c.Document;
  std::uint8_t& axis = horizontal ? d.XAxisRight : d.YAxisDown;
  axis = axis ? 0 : 1;
}

void CoordinateSetup(TEditContext& c) {
  CPicture& d = *c.Document;
  std::int32_t ox = RoundHalf(d.OriginX / static_cast<double>(d.ScaleX));
  std::int32_t oy = RoundHalf(d.OriginY / static_cast<double>(d.ScaleY));
  std::uint8_t right = d.XAxisRight, down = d.YAxisDown;
  if (draw_db::CoordinatesDialog(d, ox, oy, right, down) == vcore::cmOK) {
    d.SetCentre(RoundHalf(ox * static_cast<double>(d.ScaleX)), RoundHalf(oy * static_cast<double>(d.ScaleY)),
                right ? 1 : 0, down ? 1 : 0);
    d.InvalidateView();
  }
  view::CEventHandler::StopEvent(c.Event);
}

}  // namespace dv_sketch
