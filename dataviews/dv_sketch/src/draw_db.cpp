// The document dialogs' entry points and the runner behind them (the
// built-in one answers Cancel until the dialogs are built).
#include "dv_sketch/draw_db.h"

#include "dv_sketch/dv_sketch.h"
#include "views/vcore.h"

namespace draw_db {

namespace {

std::uint32_t CancelRunner(TDialogRequest&) { return vcore::cmCancel; }

TDialogRunner& Runner() {
  static TDialogRunner runner = CancelRunner;
  return runner;
}

std::uint32_t Run(TDialog which, dv_sketch::CPicture& d, TDialogRequest& r) {
  r.Which = which;
  r.Document = &d;
  return RunDialog(r);
}

}  // namespace

TDialogRunner SetDialogRunner(TDialogRunner runner) {
  const TDialogRunner old = Runner();
  Runner() = runner != nullptr ? runner : CancelRunner;
  return old;
}

std::uint32_t RunDialog(TDialogRequest& request) { return Runner()(request); }

std::uint32_t ScaleDialog(dv_sketch::CPicture& d, std::int32_t& percent) {
  TDialogRequest r;
  r.Percent = &percent;
  return Run(TDialog::Scale, d, r);
}

std::uint32_t UnitsDialog(dv_sketch::CPicture& d, std::uint8_t& unit) {
  TDialogRequest r;
  r.Unit = &unit;
  return Run(TDialog::Units, d, r);
}

std::uint32_t VertexCountDialog(dv_sketch::CPicture& d, std::uint8_t& vertices) {
  TDialogRequest r;
  r.Vertices = &vertices;
  return Run(TDialog::VertexCount, d, r);
}

std::uint32_t PrintOptionsDialog(dv_sketch::CPicture& d, std::uint8_t& fit, std::uint8_t& tile,
                                 std::uint32_t& overlap) {
  TDialogRequest r;
  r.PrintFit = &fit;
  r.PrintTile = &tile;
  r.PrintOverlap = &overlap;
  return Run(TDialog::PrintOptions, d, r);
}

std::uint32_t ColoursDialog(dv_sketch::CPicture& d, sk_cnst::TAttributes& attributes) {
  TDialogRequest r;
  r.Attributes = &attributes;
  return Run(TDialog::Colours, d, r);
}

std::uint32_t PageSetupDialog(dv_sketch::CPicture& d, dv_sketch::TPaperSetup& paper, std::uint8_t unit) {
  TDialogRequest r;
  r.Paper = &paper;
  r.Unit = &unit;
  return Run(TDialog::PageSetup, d, r);
}

std::uint32_t GridDialog(dv_sketch::CPicture& d, sk_cnst::TAttributes& attributes, std::uint8_t& kind,
                         std::uint8_t& snap, std::uint8_t& shown, std::uint8_t unit, double& step) {
  TDialogRequest r;
  r.Attributes = &attributes;
  r.GridKind = &kind;
  r.GridSnap = &snap;
  r.GridShown = &shown;
  r.Unit = &unit;
  r.GridStep = &step;
  return Run(TDialog::Grid, d, r);
}

std::uint32_t CoordinatesDialog(dv_sketch::CPicture& d, std::int32_t& originX, std::int32_t& originY,
                                std::uint8_t& xAxisRight, std::uint8_t& yAxisDown) {
  TDialogRequest r;
  r.OriginX = &originX;
  r.OriginY = &originY;
  r.XAxisRight = &xAxisRight;
  r.YAxisDown = &yAxisDown;
  r.Paper = &d.Paper;
  r.Unit = &d.Unit;
  return Run(TDialog::Coordinates, d, r);
}

}  // namespace draw_db
