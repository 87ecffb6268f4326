// The unit count box, the conversions between stored lengths and the
// display unit, and the document dialogs: the scale, the vertex count of
// new regular polygons, the unit of measure, the print options, the grid,
// the coordinate system, the colours and line of an attribute record,
// with the sample the last two paint, and the page setup.
//
// A length is stored in hundredths of an inch ("Body", points) and shown
// in the document's unit: 0 points, 1 centimetres, 2 inches. A unit count
// box shows a real number with bounds, a step for its arrows, a number of
// decimals and an optional wrap-around; SetUnitValues fills it from stored
// values and GetUnitValue reads it back.
//
// The dialogs are modal windows built in code. Each shows copies of the
// values it is handed; Exec runs until OK (vcore::cmOK) or Cancel
// (vcore::cmCancel; also the close request) and on OK alone writes the
// controls back through the pointers. The document's commands reach them
// through the entry points of draw_db.h, whose built-in runner opens them.
//
// Ownership: a dialog owns its controls and ends them in Done; the
// pointers it is handed belong to the caller and must outlive the run.
// Threads: the GUI thread only. Errors: none; every field is bounded, so a
// value read on OK is in range.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dv_sketch/sk_cnst.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace dv_sketch {
class CPicture;
struct TPaperSetup;
}  // namespace dv_sketch

namespace draw_db {

// The dialogs' window icons in the library's resources.
inline constexpr std::uint32_t kColorsIcon = 654, kPageIcon = 655, kScaleIcon = 656, kPeaksIcon = 657,
                               kUnitIcon = 658, kGridIcon = 659, kCoordIcon = 660, kPrintIcon = 661,
                               kObjectIcon = 662, kPaletteIcon = 663, kToolWindowIcon = 664;

// The units of measure and their text.
inline constexpr std::uint8_t kUnitPoints = 0, kUnitCentimetres = 1, kUnitInches = 2;
inline constexpr std::uint32_t kMostDecimals = 17;
// A maximum of SetUnitValues that gives the box the unit's own limits.
inline constexpr std::int32_t kNoBounds = -2147483647 - 1;

// What a unit shows: display units a stored unit (Factor) and back, the
// arrows' step, the decimals and the largest length (1652 points).
struct TUnitRow {
  double Factor;
  double Back;
  double Step;
  std::uint32_t Decimals;
  double Limit;
};
// The row of a unit; points for an unknown one.
const TUnitRow& UnitRow(std::uint8_t unit);
// The unit's name as its radio buttons show it ("Body", "Centimetry",
// "Palce"); points for an unknown one.
const char* UnitName(std::uint8_t unit);

// A rectangle whose sizes of 0 are the text's: its width and a line's
// height (height, when not 0, for that line).
vcore::TRect Natural(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* text,
                     std::int32_t height);

class CUnitCountBox : public vcont::CCountBox {
 public:
  double value = 0;
  double step = 1;
  double minimum = 0;
  double maximum = 0;
  std::uint8_t wrap = 0;
  std::uint32_t decimals = 2;
  std::uint8_t enabled = 1;

  void Init(const vcore::TRect& rect, std::uint32_t decimals);
  // The value clamped to the bounds, shown.
  void SetValues(double value, double step, double minimum, double maximum, std::uint8_t wrap);
  void SetValue(double value);
  // 0 .. 17; anything else gives 17. The value is shown anew.
  void SetDecimals(std::int32_t n);
  // Takes the typed text: a number is clamped and becomes the value;
  // anything else gives way to the value, shown again.
  void UpdateText() override;
  // What UpdateText would take, leaving the text as it is typed.
  double TypedValue() const;
  // One step up or down (the typed text taken first); past a bound it wraps
  // when wrap is set, else nothing changes.
  void CountUp();
  void CountDown();
  void Enable() { enabled = 1; }
  void Disable() { enabled = 0; }
  // A disabled box takes no typing and no arrows; it keeps and shows its
  // value.
  void ReceiveEvent(vcore::TEvent* event) override;
  bool ValidateText() override;
  void StepUp() override { CountUp(); }
  void StepDown() override { CountDown(); }

 private:
  void Show() override;
};

// Fills a box from stored values in a unit. growth 0 shows a coordinate
// of an axis that grows the other way with the opposite sign. A maximum of
// kNoBounds gives the bounds of the unit's limit (1652 points), else the
// bounds are minimum and maximum converted.
void SetUnitValues(std::int32_t value, std::int32_t minimum, std::int32_t maximum, std::uint8_t unit,
                   std::uint8_t growth, CUnitCountBox* box);
// The stored value of a box (the typed text taken first): value times the
// unit's back factor plus 0.5, truncated toward zero.
std::int32_t GetUnitValue(std::uint8_t unit, std::uint8_t growth, CUnitCountBox* box);
// The same for a shown value.
std::int32_t StoredUnitValue(std::uint8_t unit, std::uint8_t growth, double shown);

// What the dialogs share: the window, its body (Tab, Enter as OK, Escape
// as Cancel), OK and Cancel, the close request as Cancel and the modal
// loop; the controls made with Make are ended in Done.
class CDocumentDialog : public vwin::CWindow {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  void Done() override;

  view::CDBNodeView Body;
  vcont::CButton* OK = nullptr;
  vcont::CButton* Cancel = nullptr;

 protected:
  // The window at (x, y) of rect with a client area of the size, titled,
  // with the library's icon (small and large) when it has one of that
  // number (0: none).
  void Open(const vcore::TRect& rect, std::int32_t width, std::int32_t height, const char* title,
            std::uint32_t icon = 0);
  // OK and Cancel, 80 wide; the frames go behind the controls.
  void Buttons(std::int32_t okX, std::int32_t okY, std::int32_t cancelX, std::int32_t cancelY);
  template <class V>
  V* Make() {
    made_.push_back(std::make_unique<V>());
    return static_cast<V*>(made_.back().get());
  }
  // A titled frame of the body, behind the controls (registered by Buttons,
  // which comes last).
  vcont::CButtonGroup* Frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* title);
  // A label of a control: a press on it (or Alt with the letter at hot,
  // -1 for none) selects the control. Gives the label.
  vcont::CSelectableText* Label(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* text, view::CView* control,
             std::int32_t hot = -1);
  // A radio button or check box of its natural size at (x, y) in owner
  // (the body when null), its letter at hot underlined.
  template <class B>
  B* Toggle(std::int32_t x, std::int32_t y, const char* text, bool on, std::int32_t hot,
            view::CNodeView* owner = nullptr) {
    B* b = Make<B>();
    b->Init(vcore::TRect{x, y, 0, 0}, text, on);
    b->SetHotPos(hot);
    (owner != nullptr ? *owner : Body).Register(b);
    return b;
  }
  // A unit count box of the field's height with 0 decimals.
  CUnitCountBox* UnitBox(std::int32_t x, std::int32_t y, std::int32_t w);
  // Writes the controls back; called once on OK.
  virtual void Apply() = 0;

 private:
  std::vector<std::unique_ptr<view::CView>> made_;
  std::vector<vcont::CButtonGroup*> frames_;
  vgr::TIcon smallIcon_ = nullptr;
  vgr::TIcon largeIcon_ = nullptr;
};

// "Nastavení měřítka": the zoom in percent, 1 .. 1000.
class CScaleDialog : public CDocumentDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint32_t* percent);
  vcont::CIntegerCountBox* Percent = nullptr;

 protected:
  void Apply() override;

 private:
  std::uint32_t* percent_ = nullptr;
};

// "Pravidelný n-úhelník": the vertex count of new regular polygons, 3 .. 20.
class CVertexCountDialog : public CDocumentDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint8_t* vertices);
  vcont::CIntegerCountBox* Count = nullptr;

 protected:
  void Apply() override;

 private:
  std::uint8_t* vertices_ = nullptr;
};

// "Výběr jednotek": points, centimetres or inches.
class CUnitsDialog : public CDocumentDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint8_t* unit);
  vcont::CButtonGroup* Units = nullptr;

 protected:
  void Apply() override;

 private:
  std::uint8_t* unit_ = nullptr;
};

// "Tisk": fitted to the page or tiled with an overlap of 0 .. 50 points;
// its printer and page setup buttons (198, 199) hide it while the document
// runs them.
class CPrintDialog : public CDocumentDialog {
 public:
  void Init(const vcore::TRect& rect, std::uint8_t* fit, std::uint8_t* tile, std::uint32_t* overlap,
            dv_sketch::CPicture* document);
  void ReceiveEvent(vcore::TEvent* event) override;
  vcont::CCheckBox* Fit = nullptr;
  vcont::CCheckBox* Tile = nullptr;
  vcont::CIntegerCountBox* Overlap = nullptr;

 protected:
  void Apply() override;

 private:
  std::uint8_t* fit_ = nullptr;
  std::uint8_t* tile_ = nullptr;
  std::uint32_t* overlap_ = nullptr;
  dv_sketch::CPicture* document_ = nullptr;
};

// The line kinds as the list boxes offer them, by entry: solid, dotted,
// dashed, dash-dot, dash-dot-dot (each a picture of the line).
inline constexpr std::uint32_t kLineKindEntries[] = {0, 2, 1, 3, 4};
inline constexpr std::uint32_t kFirstLineKindIcon = 647;
// Fills a list with the line kinds and selects the entry of kind.
void FillLineKinds(vcont::CListBox* list, std::uint32_t kind);
// The kind of the list's selected entry; kind when none is selected.
std::uint32_t SelectedLineKind(const vcont::CListBox* list, std::uint32_t kind);

// The small picture of an attribute record: in grid mode dots or lines
// every 10 pixels on white; in paper mode the page with its shadow and
// frame; otherwise the record's fill, shaded border, the word "Text" in
// the sample's own font and a square of the ink colour.
class CSampleView : public view::CView {
 public:
  sk_cnst::TAttributes Attributes;
  std::uint8_t GridMode = 0;
  std::uint8_t GridPoints = 0;
  std::uint8_t PaperMode = 0;
  std::uint8_t FrameOn = 0;
  std::uint8_t ShadowOn = 0;

  void Init(const vcore::TRect& rect);
  // Takes the record but keeps its own font; text options 20. Repaints.
  void SetAttributes(sk_cnst::TAttributes record);
  // In grid mode only: dots (not 0) or lines. Repaints.
  void SetGridPoints(std::uint8_t points);
  void PaintView() override;
};

// "Nastavení mřížky": whether the grid is shown, drawn as dots or lines,
// snapped to, its step in the display unit and its colour and line kind.
// A step of 0 neither shows nor snaps.
class CGridDialog : public CDocumentDialog {
 public:
  void Init(const vcore::TRect& rect, sk_cnst::TAttributes* attributes, std::uint8_t* kind, std::uint8_t* snap,
            std::uint8_t* shown, std::uint8_t unit, double* step);
  void ReceiveEvent(vcore::TEvent* event) override;
  sk_cnst::TAttributes Record;  // the copy the controls edit
  vcont::CRadioButton* Lines = nullptr;
  vcont::CRadioButton* Points = nullptr;
  vcont::CCheckBox* Snap = nullptr;
  vcont::CCheckBox* Shown = nullptr;
  vcont::CListBox* LineKinds = nullptr;
  CUnitCountBox* Step = nullptr;
  CSampleView* Sample = nullptr;
  vcolor::CColorBoxWin* Colours = nullptr;

 protected:
  void Apply() override;

 private:
  sk_cnst::TAttributes* attributes_ = nullptr;
  std::uint8_t* kind_ = nullptr;
  std::uint8_t* snap_ = nullptr;
  std::uint8_t* shown_ = nullptr;
  double* step_ = nullptr;
};

// "Souřadný systém": the origin in stored units from the page's top left
// corner, at a corner or typed in, and the axes' directions. The typed
// position is read with the directions it was shown with; the new
// directions are stored after it.
class CCoordinatesDialog : public CDocumentDialog {
 public:
  void Init(const vcore::TRect& rect, std::int32_t* x, std::int32_t* y, std::uint8_t* xAxisRight,
            std::uint8_t* yAxisDown, std::int32_t width, std::int32_t height, std::uint8_t unit);
  // The corners and the typed position, in the order shown.
  vcont::CRadioButton* TopLeft = nullptr;
  vcont::CRadioButton* TopRight = nullptr;
  vcont::CRadioButton* BottomLeft = nullptr;
  vcont::CRadioButton* BottomRight = nullptr;
  vcont::CRadioButton* AtPosition = nullptr;
  CUnitCountBox* X = nullptr;
  CUnitCountBox* Y = nullptr;
  vcont::CRadioButton* Leftwards = nullptr;
  vcont::CRadioButton* Rightwards = nullptr;
  vcont::CRadioButton* Upwards = nullptr;
  vcont::CRadioButton* Downwards = nullptr;

 protected:
  void Apply() override;

 private:
  std::int32_t* x_ = nullptr;
  std::int32_t* y_ = nullptr;
  std::uint8_t* xAxisRight_ = nullptr;
  std::uint8_t* yAxisDown_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::uint8_t unit_ = kUnitPoints;
};

// "Nastavení barev": the colours, raster and line of an attribute record.
// The colour targets' bits (the group's value) name the field a chosen
// colour goes to. In paper mode the record is a page's: the first target
// is its frame, there is no text colour and no line; the frame and the
// shadows can be chosen only where the page has them.
class CColorsDialog : public CDocumentDialog {
 public:
  enum : std::uint32_t { tgInk = 1, tgPaper = 2, tgRaster = 4, tgRasterPaper = 8, tgText = 16,
                         tgUpperShadow = 32, tgLowerShadow = 64 };
  void Init(const vcore::TRect& rect, sk_cnst::TAttributes* record);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint8_t PaperMode = 0;
  std::uint8_t FrameOn = 0;
  std::uint8_t ShadowOn = 0;
  sk_cnst::TAttributes Record;  // the copy the controls edit
  vcont::CButtonGroup* Targets = nullptr;
  vcont::CRadioButton* Target[7] = {};  // in the order of the bits
  vcont::CIntegerCountBox* Width = nullptr;   // none in paper mode
  vcont::CListBox* LineKinds = nullptr;       // none in paper mode
  CSampleView* Sample = nullptr;
  vcolor::CColorBoxWin* Colours = nullptr;
  vcolor::CPatternBox* Patterns = nullptr;

 protected:
  void Apply() override;

 private:
  sk_cnst::TAttributes* record_ = nullptr;
};

// Runs the colours dialog on a record over another view (a dialog that
// edits its own copy); the record changes only on OK.
void RunColorsDialog(sk_cnst::TAttributes* record, view::CNodeView* owner, std::uint8_t paperMode, std::uint8_t frameOn,
                     std::uint8_t shadowOn);

// "Nastavení stránky": the paper's size (six standard sizes or one of the
// user's own), its orientation, the unit lengths are shown in, the shadow
// and the frame with their thickness, and the page's colours. Every change
// stays in the dialog until OK; the orientation follows the width and the
// height as they are typed.
class CPageSetupDialog : public CDocumentDialog {
 public:
  // The size codes: one bit a size, the chosen size 128, plus 1 lying.
  enum : std::uint8_t { scA3 = 2, scA4 = 4, scA5 = 8, scB4 = 16, scB5 = 32, scB6 = 64, scChosen = 128,
                        scLandscape = 1 };
  static constexpr std::uint32_t cmPageColours = 1204;
  static constexpr std::uint32_t kPortraitIcon = 652, kLandscapeIcon = 653;
  void Init(const vcore::TRect& rect, dv_sketch::TPaperSetup* paper, std::uint8_t* unit);
  void ReceiveEvent(vcore::TEvent* event) override;
  // Fills the width and height boxes with a standard size in the chosen
  // orientation and disables them.
  void SetStandardSize(std::int32_t shortSide, std::int32_t longSide);
  sk_cnst::TAttributes Record;  // the copy the colours dialog edits
  std::uint8_t Unit = kUnitPoints;  // the unit the boxes show
  // "A3", "A4", "A5", "B4", "B5", "B6" and "Zvolená", in that order.
  vcont::CRadioButton* Sizes[7] = {};
  vcont::CRadioButton* Portrait = nullptr;
  vcont::CRadioButton* Landscape = nullptr;
  vcont::CIconView* Orientation = nullptr;
  vcont::CRadioButton* Units[3] = {};  // by unit
  CUnitCountBox* Width = nullptr;
  CUnitCountBox* Height = nullptr;
  CUnitCountBox* ShadowWidth = nullptr;
  CUnitCountBox* FrameWidth = nullptr;
  vcont::CCheckBox* Shadow = nullptr;
  vcont::CCheckBox* FrameOn = nullptr;
  vcont::CButton* Colours = nullptr;

 protected:
  void Apply() override;

 private:
  // Shows the orientation of the typed width and height.
  void FollowSize();
  void ShowOrientation(bool landscape);
  dv_sketch::TPaperSetup* paper_ = nullptr;
  std::uint8_t* unit_ = nullptr;
};

}  // namespace draw_db
