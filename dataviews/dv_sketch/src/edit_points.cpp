// The point menu of polylines, polygons and Bezier curves: a small tool box
// at the double-clicked point offering to delete the point, insert a new
// one and, at an inner anchor of a curve, its symmetry and continuity; the
// modal pop-up tool box that the zoom pop-up shares; and the four point
// commands.
#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "edit.h"
#include "qk/cp1250.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vtool.h"

using namespace qk::literals;

namespace dv_sketch {

namespace {

const char* const _DeletePoint = "Smazat bod";
const char* const _InsertPoint = "Vložit nový bod"_cz;
const char* const _NotSymmetric = "Křivka nebude dle bodu symetrická"_cz;
const char* const _Symmetric = "Křivka bude dle bodu symetrická"_cz;
const char* const _Continuous = "Křivka bude v bodě spojitá"_cz;
const char* const _Broken = "Křivka bude v bodě zalomená"_cz;

// The menu's sizes: the two point tools, and all six.
constexpr vcore::TRect kPointMenuRect{0, 0, 54, 28};
constexpr std::int32_t kPointMenuWideW = 178;
// Anchors of a curve are the points whose number (from 1) is 1 modulo 3.
constexpr std::uint32_t kBezierStride = 3;

// A tool box run modally: the command of the tool chosen ends the run with
// that command; a press outside the box or Escape ends it with Cancel.
// Every press is seen first by the hook; whether it went to the box shows
// once it has been routed (the box previews the presses on its tools), so
// the hook queues an event that looks then.
class CPointPopUpBox : public vtool::CToolBox {
 public:
  void PreviewInput(vcore::TEvent* event) override {
    if (event != nullptr && event->Kind == vcore::evMouseDown) outside_ = false;
    vtool::CToolBox::PreviewInput(event);
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event == nullptr || event->Kind == 0) return;
    const bool escape = event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_ESCAPE;
    if (view::HookedEvent()) {
      if (escape) Cancel(event);
      if (event->Kind == vcore::evMouseDown) {
        outside_ = true;
        MakeEvent(vcore::evSettings, kPressCheck);
      }
      return;
    }
    if (escape) return Cancel(event);
    if (event->Kind == vcore::evSettings && event->Code == kPressCheck) {
      if (outside_) Cancel(event);
      StopEvent(event);
      return;
    }
    if (event->Kind == vcore::evMouseDown) outside_ = false;
    if ((event->Kind & vcore::evAnyCommand) && event->Code != 0) {
      const std::uint32_t command = event->Code;
      StopEvent(event);
      view::EndModalRun(this, command);
      return;
    }
    vtool::CToolBox::ReceiveEvent(event);
  }

 private:
  // The box's own event after a press (no command uses the code).
  static constexpr std::uint32_t kPressCheck = 0xFFFF0001;
  void Cancel(vcore::TEvent* event) {
    StopEvent(event);
    view::EndModalRun(this, vcore::cmCancel);
  }
  bool outside_ = false;
};

vgr::TIcon Own(std::uint32_t id) { return LibraryIcon(id); }

}  // namespace

void PopUpToolBox(TEditContext& c, vtool::CToolBox* toolBox, std::int32_t x, std::int32_t y) {
  CPicture& d = *c.Document;
  if (x + toolBox->Rect.w >= vcore::ScreenWidth) x = vcore::ScreenWidth - toolBox->Rect.w;
  if (y + toolBox->Rect.h >= vcore::ScreenDepth) y = vcore::ScreenDepth - toolBox->Rect.h;
  toolBox->NewRect({x, y, toolBox->Rect.w, toolBox->Rect.h});
  std::uint32_t command = vcore::cmCancel;
  if (auto* root = dynamic_cast<view::CNodeView*>(d.GetRoot())) {
    view::RegisterEventHook(toolBox, vcore::evMouseDown | vcore::evKeyDown);
    command = root->RunModal(toolBox, view::rmAsIs);
    view::ForgetEventHook(toolBox);
  }
  toolBox->Done();
  delete toolBox;
  // The choice goes through the whole dispatch as a command.
  c.Event->Kind = vcore::evBroadcast;
  c.Event->Code = command;
  d.ReceiveEvent(c.Event);
  view::CEventHandler::StopEvent(c.Event);
}

vtool::CToolBox* NewPopUpToolBox() { return new CPointPopUpBox; }

void PointMenu(TEditContext& c) {
  CPicture& d = *c.Document;
  auto* o = static_cast<draw_obj::CPointListObject*>(d.Selected);
  const bool curve = o->Kind == draw_obj::kBezier;
  if (curve && o->Handle % kBezierStride != 1) return;
  vstock::Init_();
  vtool::CToolBox* box = NewPopUpToolBox();
  vcore::TRect rect = kPointMenuRect;
  box->Init(rect);
  box->AddTool(vstock::siconDelete, vstock::siconDelete, cmPointDelete, _DeletePoint);
  box->AddTool(Own(kPointInsertIcon), Own(kPointInsertIcon), cmPointInsert, _InsertPoint);
  if (curve && o->Handle != 1 && o->Handle != o->PointCount) {
    auto* bezier = static_cast<draw_obj::CBezierObject*>(o);
    const bool symmetric = bezier->IsSymmetric(), continuous = bezier->IsContinuous();
    rect.w = kPointMenuWideW;
    box->AddSpace();
    box->AddCheck(Own(kPointAsymmetricIcon), Own(kPointAsymmetricIcon), cmPointSymmetric, _NotSymmetric, !symmetric);
    box->AddCheck(Own(kPointSymmetricIcon), Own(kPointSymmetricIcon), cmPointSymmetric, _Symmetric, symmetric);
    box->AddSpace();
    box->AddCheck(Own(kPointContinuousIcon), Own(kPointContinuousIcon), cmPointBroken, _Continuous, continuous);
    box->AddCheck(Own(kPointBrokenIcon), Own(kPointBrokenIcon), cmPointBroken, _Broken, !continuous);
  }
  box->NewRect(rect);
  const std::int32_t offX = c.OffX(), offY = c.OffY();
  std::int32_t x = draw_pro::RelCoord(c.PointX, offX), y = draw_pro::RelCoord(c.PointY, offY);
  d.ConvertToAbs(x, y);
  PopUpToolBox(c, box, x, y);
}

void PointCommand(TEditContext& c, std::uint32_t command) {
  CPicture& d = *c.Document;
  draw_obj::CDrawingObject* o = d.Selected;
  if (o == nullptr) return;
  if (command == cmPointInsert || command == cmPointDelete) {
    if (draw_obj::KindFamily(o->Kind) != draw_obj::KindFamily(draw_obj::kPolyline)) return;
    auto* list = static_cast<draw_obj::CPointListObject*>(o);
    const vcore::TRect before = d.GetObjectRect();
    if (command == cmPointInsert) list->InsertPoint();
    else if (list->Handle > 0) list->DeletePoint(list->Handle - 1u);
    list->ApplyRelative(c.DimW(), c.DimH());
    d.RepaintRect(UnionRect(before, d.GetObjectRect()));
    return;
  }
  if (o->Kind != draw_obj::kBezier) return;
  auto* curve = static_cast<draw_obj::CBezierObject*>(o);
  if (command == cmPointSymmetric) curve->ToggleSymmetric();
  else curve->ToggleBroken();
}

}  // namespace dv_sketch
