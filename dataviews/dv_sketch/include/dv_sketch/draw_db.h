// The document dialogs the editor's commands open: the scale, the units,
// the vertex count of new regular polygons, the print options, the colours
// and line of a record, the page setup, the grid and the coordinate system.
// Each kind has one entry point here, and every command reaches its dialog
// only through it.
//
// A request names the document and the values the dialog edits; a dialog
// that answers OK (vcore::cmOK) has written them, any other answer leaves
// them as they were. The built-in runner opens the dialogs of
// draw_db_dialogs.h over the document; a request it cannot serve (a value
// missing) answers Cancel, vcore::cmCancel. A host or test may put a
// runner of its own in its place (SetDialogRunner; null: the built-in one
// again).
//
// Ownership: the request points at the caller's values for the time of
// the call. Threads: the GUI thread only. Errors: none; a runner's answer
// is passed on as it is.
#pragma once

#include <cstdint>

#include "dv_sketch/sk_cnst.h"

namespace dv_sketch {
class CPicture;
struct TPaperSetup;
}  // namespace dv_sketch

namespace draw_db {

enum class TDialog : std::uint32_t {
  Scale,         // "Zadání měřítka": Percent
  Units,         // the unit of measure: Unit
  VertexCount,   // vertices of new regular polygons: Vertices (3 .. 20)
  PrintOptions,  // fitted or tiled, and the tiles' overlap: PrintFit, PrintTile, PrintOverlap
  Colours,       // colours and line of a record: Attributes
  PageSetup,     // the paper and the unit: Paper, Unit
  Grid,          // the grid: Attributes, GridKind, GridSnap, GridShown, GridStep, Unit shown
  Coordinates,   // origin (at zoom 1) and axes: OriginX, OriginY, XAxisRight, YAxisDown; Paper, Unit shown
};

struct TDialogRequest {
  TDialog Which = TDialog::Scale;
  dv_sketch::CPicture* Document = nullptr;
  std::int32_t* Percent = nullptr;
  std::uint8_t* Unit = nullptr;
  std::uint8_t* Vertices = nullptr;
  std::uint8_t* PrintFit = nullptr;
  std::uint8_t* PrintTile = nullptr;
  std::uint32_t* PrintOverlap = nullptr;
  sk_cnst::TAttributes* Attributes = nullptr;
  dv_sketch::TPaperSetup* Paper = nullptr;
  std::uint8_t* GridKind = nullptr;
  std::uint8_t* GridSnap = nullptr;
  std::uint8_t* GridShown = nullptr;
  double* GridStep = nullptr;
  std::int32_t* OriginX = nullptr;
  std::int32_t* OriginY = nullptr;
  std::uint8_t* XAxisRight = nullptr;
  std::uint8_t* YAxisDown = nullptr;
};

using TDialogRunner = std::uint32_t (*)(TDialogRequest& request);
TDialogRunner SetDialogRunner(TDialogRunner runner);
std::uint32_t RunDialog(TDialogRequest& request);

// The entry points, one a kind.
std::uint32_t ScaleDialog(dv_sketch::CPicture& d, std::int32_t& percent);
std::uint32_t UnitsDialog(dv_sketch::CPicture& d, std::uint8_t& unit);
std::uint32_t VertexCountDialog(dv_sketch::CPicture& d, std::uint8_t& vertices);
std::uint32_t PrintOptionsDialog(dv_sketch::CPicture& d, std::uint8_t& fit, std::uint8_t& tile,
                                 std::uint32_t& overlap);
std::uint32_t ColoursDialog(dv_sketch::CPicture& d, sk_cnst::TAttributes& attributes);
std::uint32_t PageSetupDialog(dv_sketch::CPicture& d, dv_sketch::TPaperSetup& paper, std::uint8_t& unit);
std::uint32_t GridDialog(dv_sketch::CPicture& d, sk_cnst::TAttributes& attributes, std::uint8_t& kind,
                         std::uint8_t& snap, std::uint8_t& shown, std::uint8_t unit, double& step);
std::uint32_t CoordinatesDialog(dv_sketch::CPicture& d, std::int32_t& originX, std::int32_t& originY,
                                std::uint8_t& xAxisRight, std::uint8_t& yAxisDown);

}  // namespace draw_db
