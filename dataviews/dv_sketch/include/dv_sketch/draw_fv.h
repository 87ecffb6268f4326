// The drawing's friend views that the editor drives: the status bar (the
// pointer's position, a sample of the tool, the zoom or the distance of a
// drag, the modification mark and the file name), the rulers (ticks and
// numbers in the document's unit at its zoom, counted from the origin both
// ways, a marker at the pointer and the axis buttons), and the places of
// the tools: the floating tool window and the tool column's buttons.
//
// Ownership: the document makes these views and ends them with its friend
// views; a view keeps pointers into the document's fields, which outlive
// it. Threads: the GUI thread only. Errors: none; a number that does not
// fit its cell leaves the cell as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "dv_sketch/sk_cnst.h"
#include "views/view.h"
#include "views/vcont.h"
#include "views/vtool.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace dv_sketch {
class CPicture;
}

namespace draw_fv {

// Status bar cells: x and width in pixels from the bar's left edge.
inline constexpr std::int32_t kPosXCell = 0, kPosYCell = 50, kPosCellW = 50;
inline constexpr std::int32_t kToolCell = 100, kToolCellW = 36;
inline constexpr std::int32_t kModeXCell = 136, kModeYCell = 196, kModeCellW = 60;
inline constexpr std::int32_t kStateCell = 136, kStateCellW = 120;
inline constexpr std::int32_t kNameCell = 256;
// The status bar's texts: 11 characters and their terminator.
inline constexpr std::uint32_t kModeTextHigh = 11;
// Numbers of a status cell: at most 5 characters.
inline constexpr std::uint32_t kNumberHigh = 4;
// Library icons of the status bar (zoom and distance mode).
inline constexpr std::uint32_t kZoomIcon = 622;
inline constexpr std::uint32_t kDeltaIcon = 621;

class CStatusBar : public view::CView {
 public:
  const float* PointerXRef = nullptr;
  const float* PointerYRef = nullptr;
  std::int32_t Decimals = 0;
  const sk_cnst::TAttributes* AttributesRef = nullptr;
  std::uint8_t ScaleMode = 0;
  std::uint8_t DeltaMode = 0;
  std::uint8_t Modified = 0;
  const char* FileNameRef = nullptr;
  const std::uint8_t* ToolRef = nullptr;
  const std::uint8_t* FillOnRef = nullptr;
  const std::uint8_t* OutlineOnRef = nullptr;
  char ScaleXText[kModeTextHigh + 1] = {};
  char ScaleYText[kModeTextHigh + 1] = {};
  char DeltaXText[kModeTextHigh + 1] = {};
  char DeltaYText[kModeTextHigh + 1] = {};
  std::int32_t Inset = -1;
  // The drawing view the bar belongs to (set by the document).
  view::CView* DrawingView = nullptr;

  CStatusBar();
  // Keeps the pointers, takes the frame width and sets the bar's height
  // from its font (x, y and width from the rectangle).
  void Init(const vcore::TRect& rect, const float* pointerX, const float* pointerY,
            const sk_cnst::TAttributes* attributes, const char* fileName, const std::uint8_t* tool,
            const std::uint8_t* fillOn, const std::uint8_t* outlineOn);
  // A left press selects the drawing view.
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // Repaint one group of cells; the caller brackets them with InitGC and
  // DoneGC.
  void PaintPosition();
  void PaintToolSample();
  // The zoom texts ("x: 100 %") and the distance texts ("dx: 1.50"), each
  // repainted at once; a number that does not fit keeps its axis's text.
  void SetScale(std::int32_t x, std::int32_t y);
  void SetDelta(float dx, float dy);
  void SetDecimals(std::int32_t places);

 private:
  void PaintModeTexts(const char* x, const char* y);
  void PaintModeCells();
  std::int32_t TextY();
};

// Ruler colours and sizes.
inline constexpr vgr::TColor kNegativeColour = 0x00007F;
inline constexpr vgr::TColor kPositiveColour = 0;
inline constexpr std::int32_t kRulerBreadthH = 20;  // the horizontal ruler's height
inline constexpr std::int32_t kRulerBreadthV = 30;  // the vertical ruler's width
inline constexpr std::int32_t kAxisButtonSize = 16;
// Library icons of the rulers.
enum : std::uint32_t {
  kOriginIcon = 635,
  kHAxisIcon = 636,
  kHAxisReversedIcon = 637,
  kVAxisIcon = 638,
  kVAxisReversedIcon = 639,
};

// One step of a ruler: points per step unit, the step in those units, the
// label period and the middle-tick period in ticks (0: none).
struct TRulerStep {
  double U;
  double I;
  std::int32_t L;
  std::int32_t M;
};
TRulerStep RulerStep(std::uint8_t unit, double scale);
// The number written at a long tick n.
std::int32_t RulerLabel(std::uint8_t unit, double scale, std::int32_t n, std::int32_t labelPeriod);

class CRuler : public view::CNodeView {
 public:
  std::int32_t Scroll = 0;
  std::uint8_t Unit = 0;
  std::int32_t Inset = -1;
  std::int32_t Start = 0;
  std::int32_t EndMargin = 16;
  std::int32_t Origin = 0;
  std::uint8_t Horizontal = 1;
  std::uint8_t MarkerShown = 0;
  std::int32_t Marker = 0;
  double Scale = 1.0;
  vtool::CToolButton* AxisButton = nullptr;
  vtool::CToolButton* OriginButton = nullptr;
  std::uint8_t AxisPositive = 1;
  dv_sketch::CPicture* Document = nullptr;
  vgr::TColor NegativeColour = kNegativeColour;
  vgr::TColor PositiveColour = kPositiveColour;

  CRuler();
  ~CRuler() override;
  // horizontal: 1 above the drawing, 0 at its left; with its buttons.
  void Init(const vcore::TRect& rect, std::uint8_t horizontal, std::uint8_t unit);
  // A double click asks the document for the units dialog, a left press
  // selects the drawing view; the axis buttons turn round and tell the
  // document.
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void SetMarkerShown(std::uint8_t on);
  void SetMarker(std::int32_t position);
  void SetUnit(std::uint8_t unit);
  void SetScroll(std::int32_t scroll);
  void SetMargins(std::int32_t start, std::int32_t end);
  void SetOrigin(std::int32_t origin, std::uint8_t positive);
  void SetScale(double scale);

 private:
  void DrawMarker();
  void TurnAxis();
  vgr::TGContext* gc_ = nullptr;
};

// The tools: window and column positions, tooltips and icons.
inline constexpr std::uint32_t kToolCount = 15;
inline constexpr std::uint32_t kFillModeCount = 3;
struct TToolPlace {
  std::uint8_t Code;
  const char* Tip;
  std::uint32_t Icon;
  std::uint8_t WindowPos;
  std::uint8_t ColumnPos;
};
// In window order.
extern const TToolPlace kTools[kToolCount];
struct TFillModePlace {
  std::uint8_t FillOn;
  std::uint8_t OutlineOn;
  const char* Tip;
  std::uint32_t Icon;
  std::uint8_t WindowPos;
  std::uint8_t ColumnPos;
};
// In window order: area and outline, area only, outline only.
extern const TFillModePlace kFillModes[kFillModeCount];
// The tool window's title and size.
extern const char* const _ToolWindowTitle;
inline constexpr std::int32_t kToolWindowW = 91;
inline constexpr std::int32_t kToolWindowH = 186;
inline constexpr std::int32_t kToolButtonSide = 30;

// The tool box of the column's fill modes: it has no background of its own.
class CFillModeToolBox : public vtool::CToolBox {
 public:
  void PaintView() override;
};

// The tool column beside the drawing: a tool box of the height its window
// gives it (what does not fit is cut off at its bottom).
class CToolColumn : public vtool::CToolBox {
 public:
  void NewRect(const vcore::TRect& rect) override;
};

// The floating tool window "Nástroj": fifteen tool buttons in five rows of
// three and the three fill-mode buttons below them. Its commands go to
// the document; its close box asks the document to move the tools back
// into the column.
class CToolWindow : public vwin::CWindow {
 public:
  vtool::CToolBox* ToolBox = nullptr;
  vtool::CToolBox* FillModeBox = nullptr;
  dv_sketch::CPicture* Document = nullptr;

  ~CToolWindow() override;
  void Init();
  void ReceiveEvent(vcore::TEvent* event) override;
  // Presses the tool's button (none for a code without a tool).
  void SetTool(std::uint8_t tool);
  void SetFillMode(std::uint8_t fillOn, std::uint8_t outlineOn);
  // The code of the first pressed button; 0 when none is.
  std::uint8_t GetTool();
  std::uint8_t GetFillOn();
  std::uint8_t GetOutlineOn();

 private:
  vgr::TIcon smallIcon_ = nullptr;  // the window's icons, its own
  vgr::TIcon largeIcon_ = nullptr;
};

// The fill choice of command 1275: allocated by the sender with
// rtbase::StorageAllocate, freed by the document after use. Solid 1 fills
// with the colour as a solid paper, 0 with a raster of it.
struct TFillChoice {
  vgr::TColor Color = 0;
  std::uint8_t Solid = 0;
};

// Makes the colour the current context's paper: solid, or through the
// framework's stock raster 1 (a palette entry of flag 0, a fill choice
// that is not solid).
void PaperOf(vgr::TColor colour, bool solid);

// The colour band's commands (its scroll buttons) and layout.
enum : std::uint32_t {
  cmBandLeft = 1270,
  cmBandRight = 1271,
  cmBandPageLeft = 1272,
  cmBandPageRight = 1273,
};
inline constexpr std::int32_t kBandHeight = 20;
inline constexpr std::int32_t kSwatchW = 20;
inline constexpr std::int32_t kFirstSwatchX = 70;
// The band's library icons.
enum : std::uint32_t {
  kBandLeftIcon = 643,
  kBandPageLeftIcon = 644,
  kBandRightIcon = 645,
  kBandPageRightIcon = 646,
};

// The colour band under the drawing: the ink and paper of the document's
// attributes at its left, then the document's palette as swatches to pick
// from (left button: the ink, command 1274; right: the fill, 1275),
// scrolled by four buttons.
class CColorBand : public view::CNodeView {
 public:
  dv_sketch::CPicture* Document = nullptr;
  sk_cnst::TPaletteEntry* Palette = nullptr;  // the document's, edited in place
  std::int32_t First = 0;
  vgr::TColor InkColour = 0;
  vgr::TColor PaperColour = 0xFFFFFF;
  std::uint8_t PaperSolid = 1;
  std::int32_t Inset = -1;

  ~CColorBand() override;
  // The rectangle's height becomes 20; the four buttons are made.
  void Init(const vcore::TRect& rect, dv_sketch::CPicture* document, sk_cnst::TPaletteEntry* palette);
  // The scroll commands; a press on a swatch picks its entry (an index
  // past the palette picks nothing); a left double click opens the colour
  // dialog on the entry first, whatever it answers the entry is picked.
  void ReceiveEvent(vcore::TEvent* event) override;
  // First is kept where a full band still ends at the last entry.
  void NewRect(const vcore::TRect& rect) override;
  // The band stays along its owner's bottom edge, across its width.
  void CalcRect(std::int32_t oldOwnerW, std::int32_t oldOwnerH, std::int32_t newOwnerW,
                std::int32_t newOwnerH) override;
  void PaintView() override;
  // Swatches a band of the width shows.
  static std::int32_t Visible(std::int32_t width);

 private:
  void Pick(std::int32_t index, bool left);
  std::vector<vtool::CToolButton*> owned_;
  vgr::TGContext* gc_ = nullptr;  // the band's own: its papers change as it paints
};

// The colour field of the palette window: 64 hues by 32 steps of
// brightness and saturation in cells of 4 x 4, and two swatches of the
// colour under choice. A press picks, a held button follows the pointer,
// the release sends the choice to the document: the ink (1274) after a
// left press, a solid fill (1275) after a right one.
class CColorField : public view::CView {
 public:
  dv_sketch::CPicture* Document = nullptr;
  vgr::TColor Selected = 0;
  std::int32_t Inset = 1;
  std::uint8_t LeftButton = 1;

  // x and y from the rectangle; the size from the field.
  void Init(const vcore::TRect& rect, dv_sketch::CPicture* document);
  // The colour of the cell holding (x, y), x 0 .. 255, y 0 .. 127.
  static vgr::TColor ColorAt(std::int32_t x, std::int32_t y);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void PaintSwatches();
  void RepaintSwatches();
  // Sends the choice to the document as the release does.
  void SendChoice();

 private:
  bool Inside(std::int32_t x, std::int32_t y) const;
  vgr::TGContext* gc_ = nullptr;  // the field's own: its papers change as it paints
};

// The floating palette window "Paleta": the colour field and the button
// "Editace...", which opens the colour dialog on the colour under choice
// and sends it (taken or not) to the document. Its close box asks the
// document to hide it (1276).
class CPaletteWindow : public vwin::CWindow {
 public:
  CColorField* Field = nullptr;
  vcont::CButton* EditButton = nullptr;

  ~CPaletteWindow() override;
  void Init(dv_sketch::CPicture* document);
  void ReceiveEvent(vcore::TEvent* event) override;

 private:
  vgr::TIcon smallIcon_ = nullptr;  // the window's icons, its own
  vgr::TIcon largeIcon_ = nullptr;
};
// The document's palette window, made, set up and registered in its root.
CPaletteWindow* NewPaletteWindow(dv_sketch::CPicture& document);

// The tool column's tool boxes (null: nothing happens, 0 or FALSE comes
// back).
void SetColumnTool(std::uint8_t tool, vtool::CToolBox* box);
std::uint8_t GetColumnTool(vtool::CToolBox* box);
void SetColumnFillMode(std::uint8_t fillOn, std::uint8_t outlineOn, vtool::CToolBox* box);
std::uint8_t GetColumnFillOn(vtool::CToolBox* box);
std::uint8_t GetColumnOutlineOn(vtool::CToolBox* box);

}  // namespace draw_fv
