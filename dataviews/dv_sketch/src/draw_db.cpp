// The document dialogs' entry points and the runner behind them: the
// built-in one opens the dialog over the document's window.
#include "dv_sketch/draw_db.h"

#include "dv_sketch/draw_db_dialogs.h"

#include "dv_sketch/dv_sketch.h"
#include <algorithm>

#include "views/vcore.h"
#include "views/vview.h"

namespace draw_db {

namespace {

// The dialogs open at the document's top left corner (their own size).
constexpr vcore::TRect kAtTheDocument{0, 0, 0, 0};

// Runs a built dialog modally from the document and ends it.
std::uint32_t RunBuilt(dv_sketch::CPicture& d, CDocumentDialog& dialog, std::uint32_t mode) {
  // On OK the dialog's Exec reads its controls through Apply, so Done may end them only after the
  // modal run is over.
  const std::uint32_t answer = d.RunModal(&dialog, mode);
  dialog.Done();
  return answer;
}

// A case first checks the pointers it will read or hand on and breaks to the shared cmCancel when
// one is null, so an incomplete request opens nothing. The dialogs live on the stack and write
// through the request's pointers on OK, so the caller's variables must outlive the run.
std::uint32_t BuiltInRunner(TDialogRequest& r) {
  if (r.Document == nullptr) return vcore::cmCancel;
  dv_sketch::CPicture& d = *r.Document;
  const vcore::TRect& at = kAtTheDocument;
  switch (r.Which) {
    case TDialog::Scale: {
      if (r.Percent == nullptr) break;
      // The dialog edits an unsigned copy, and values below 1 are raised first: -5 becomes 1
      // rather than a huge unsigned number. The caller's percent is written only on cmOK, so a
      // 1500 that the dialog shows as 1000 is still 1500 after Cancel.
      std::uint32_t percent = static_cast<std::uint32_t>(std::max(*r.Percent, 1));
      CScaleDialog dialog;
      dialog.Init(at, &percent);
      const std::uint32_t answer = RunBuilt(d, dialog, view::rmAsIs);
      if (answer == vcore::cmOK) *r.Percent = static_cast<std::int32_t>(percent);
      return answer;
    }
    case TDialog::VertexCount: {
      if (r.Vertices == nullptr) break;
      CVertexCountDialog dialog;
      dialog.Init(at, r.Vertices);
      return RunBuilt(d, dialog, view::rmCenterScreen);
    }
    case TDialog::Units: {
      if (r.Unit == nullptr) break;
      CUnitsDialog dialog;
      dialog.Init(at, r.Unit);
      return RunBuilt(d, dialog, view::rmCenterScreen);
    }
    case TDialog::PrintOptions: {
      if (r.PrintFit == nullptr || r.PrintTile == nullptr || r.PrintOverlap == nullptr) break;
      CPrintDialog dialog;
      dialog.Init(at, r.PrintFit, r.PrintTile, r.PrintOverlap, &d);
      return RunBuilt(d, dialog, view::rmCenterScreen);
    }
    case TDialog::Grid: {
      if (r.Attributes == nullptr || r.GridKind == nullptr || r.GridSnap == nullptr || r.GridShown == nullptr ||
          r.Unit == nullptr || r.GridStep == nullptr)
        break;
      CGridDialog dialog;
      // The unit goes in by value, so this dialog cannot change it; the units and page setup
      // dialogs get the pointer instead.
      dialog.Init(at, r.Attributes, r.GridKind, r.GridSnap, r.GridShown, *r.Unit, r.GridStep);
      return RunBuilt(d, dialog, view::rmCenterScreen);
    }
    case TDialog::Coordinates: {
      if (r.OriginX == nullptr || r.OriginY == nullptr || r.XAxisRight == nullptr || r.YAxisDown == nullptr ||
          r.Paper == nullptr || r.Unit == nullptr)
        break;
      CCoordinatesDialog dialog;
      dialog.Init(at, r.OriginX, r.OriginY, r.XAxisRight, r.YAxisDown, r.Paper->Width, r.Paper->Height, *r.Unit);
      return RunBuilt(d, dialog, view::rmCenterScreen);
    }
    case TDialog::Colours: {
      if (r.Attributes == nullptr) break;
      CColorsDialog dialog;
      dialog.Init(at, r.Attributes);
      return RunBuilt(d, dialog, view::rmCenterScreen);
    }
    case TDialog::PageSetup: {
      if (r.Paper == nullptr || r.Unit == nullptr) break;
      CPageSetupDialog dialog;
      dialog.Init(at, r.Paper, r.Unit);
      return RunBuilt(d, dialog, view::rmCenterScreen);
    }
  }
  return vcore::cmCancel;
}

// A function-local static is set up on first use, so the runner is ready even for a call made
// during another file's static initialisation. The reference lets SetDialogRunner replace it in
// place.
TDialogRunner& Runner() {
  static TDialogRunner runner = BuiltInRunner;
  return runner;
}

// Which and Document are filled in here and the call goes through RunDialog, so a replaced runner
// gets the helpers' requests too.
std::uint32_t Run(TDialog which, dv_sketch::CPicture& d, TDialogRequest& r) {
  r.Which = which;
  r.Document = &d;
  return RunDialog(r);
}

}  // namespace

// The returned runner can be passed back later to restore it. Null brings back the built-in one,
// so the stored runner is never null.
TDialogRunner SetDialogRunner(TDialogRunner runner) {
  const TDialogRunner old = Runner();
  Runner() = runner != nullptr ? runner : BuiltInRunner;
  return old;
}

// A direct caller has to set Which and Document itself, since only Run does that.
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

std::uint32_t PageSetupDialog(dv_sketch::CPicture& d, dv_sketch::TPaperSetup& paper, std::uint8_t& unit) {
  TDialogRequest r;
  r.Paper = &paper;
  r.Unit = &unit;
  return Run(TDialog::PageSetup, d, r);
}

// The unit is a by-value parameter whose address stays good because the run ends before this
// function returns; a change made through it would reach only this copy.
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

// Paper and unit are the document's live members, passed by pointer; the built-in dialog gets only
// copies of the size and the unit.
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
