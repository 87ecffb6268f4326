// The meter: one real value (the result of an expression evaluated at
// every activation) shown in one of nine looks, the modes: a pointer
// instrument, a block-digit or dot-matrix digital display, a vertical or
// horizontal bar, a text display formatted by a mask, and three history
// graphs drawn by the buffer painter. It has a scale range, a low and a
// high limit with coloured marks and events, a richness ("content": a
// small value box, and at the richest two edit boxes for the limits), a
// blink condition with a second colour block, a window menu switching the
// mode, procedures for the application, and it can write every shown
// value to a data element.
//
// CMeter is the base of the chart: its fields are public and stay in this
// order, the chart appends its own after them. The chart reuses the layout,
// painting, value road, mode menu commands and limit editing unchanged.
//
// Ownership: the meter owns its three expressions, its history buffer and
// its two limit boxes (subordinate views); the painter owns nothing of the
// meter's. Threads: the GUI thread. Errors: reading gives the compiler's
// messages; a failing event procedure is a runtime error titled by the
// meter's name; a refused typed limit beeps and puts the old text back.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"
#include "vi_basic/buffer_painter.h"
#include "views/vcont.h"
#include "views/vgr.h"

namespace view {
class CMenuBar;
}

namespace vi_meter {

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

// --- Modes and contents ----------------------------------------------------------------------
inline constexpr DWORD mdPointer = 0;
inline constexpr DWORD mdDigital = 1;
inline constexpr DWORD mdDotDigital = 2;
inline constexpr DWORD mdVerticalBar = 3;
inline constexpr DWORD mdHorizontalBar = 4;
inline constexpr DWORD mdTextDisplay = 5;
inline constexpr DWORD mdFlowGraph = 6;
inline constexpr DWORD mdSweepGraph = 7;
inline constexpr DWORD mdLineFlowGraph = 8;
inline constexpr DWORD mdDoubleGraph = 9;  // the chart's only
inline constexpr DWORD kModeCount = 10;
inline constexpr DWORD kMeterModeCount = 9;

inline constexpr DWORD ctMin = 0;
inline constexpr DWORD ctMed = 1;
inline constexpr DWORD ctMax = 2;
inline constexpr DWORD kContentCount = 3;

inline constexpr DWORD kModeNameHigh = 31;
inline constexpr DWORD kContentNameHigh = 31;
extern const char ModeStringArray[kModeCount][kModeNameHigh + 1];
extern const DWORD ModeCardArray[kModeCount];
extern const char (&ModeString)[121];
extern const char (&ModeString_meter)[108];
extern const char ContentStringArray[kContentCount][kContentNameHigh + 1];
extern const DWORD ContentCardArray[kContentCount];
extern const char (&ContentString)[12];

// --- Colours ------------------------------------------------------------------------------
// Eleven colour words (0x00BBGGRR) in the order of their keywords.
struct TMeterColors {
  vgr::TColor BorderInk;
  vgr::TColor BorderPaper;
  vgr::TColor TopShadow;
  vgr::TColor BottomShadow;
  vgr::TColor Ink;
  vgr::TColor Paper;
  vgr::TColor Value;
  vgr::TColor LowLimit;
  vgr::TColor HighLimit;
  vgr::TColor VGrid;
  vgr::TColor HGrid;
};
inline constexpr DWORD kMeterColorCount = 11;
// What InstrumentGetColor answers for a name of no colour (-1).
inline constexpr DWORD kUnknownColor = 0xFFFFFFFF;
// The exported defaults (entries 2 to 4 are replaced by the window colours
// at reset).
extern const TMeterColors defNormalColors;
extern const TMeterColors defBlinkColors;
// The keywords of the entries, in the block's order.
extern const char* const MeterColorNames[kMeterColorCount];
// Entry i (0 first) of a block.
vgr::TColor& ColorEntry(TMeterColors& colors, DWORD i);
vgr::TColor ColorEntry(const TMeterColors& colors, DWORD i);

// --- Limits and sizes -------------------------------------------------------------------------
inline constexpr DWORD kMinHistory = 2;
inline constexpr DWORD kMaxHistory = 8190;
inline constexpr DWORD kMaxDecPlaces = 4;
inline constexpr DWORD kMaskHigh = 63;
inline constexpr DWORD kValueTextHigh = 63;
inline constexpr DWORD kRangeTextHigh = 31;
inline constexpr DWORD kDotColumns = 41;
// The digital displays show at most this many characters.
inline constexpr DWORD kDigitalChars = 7;
inline constexpr INT kDefaultWidth = 180;
inline constexpr INT kDefaultHeight = 120;
// Commands of the mode menu: 12001 + mode.
inline constexpr DWORD cmFirstMode = 12001;
// Limit boxes: identifiers, size and template.
inline constexpr INT kLowBoxId = 2;
inline constexpr INT kHighBoxId = 3;
inline constexpr INT kLimitBoxWidth = 75;
inline constexpr INT kLimitBoxDepth = 18;
// Events of the value road, in the order of their ids.
enum : DWORD { evOnOutput, evOnOutputChanged, evOnBelowLowLimit, evOnAboveHighLimit, evOnBelowRange, evOnAboveRange };
inline constexpr DWORD kEventCount = 6;
// An event without its procedure. Ids are method ids (procedures from
// 0x80000000), kept in 32-bit signed words.
inline constexpr INT kNoEvent = -1;
// Procedures, ids 0 to 10.
enum : DWORD {
  prSetLowLimit,
  prSetHighLimit,
  prSetRange,
  prSetDecPlaces,
  prGetLowLimit,
  prGetHighLimit,
  prGetRange,
  prGetDecPlaces,
  prSetMode,
  prSetNewValueColor,
  prSetGrid,
};
inline constexpr DWORD kProcedureCount = 11;
struct TMeterProcedure {
  const char* Signature;
  const char* Parameters;
};
extern const TMeterProcedure MeterProcedures[kProcedureCount];
// The events' signatures and parameter names, in the order of the ids.
extern const char* const MeterEventSignatures[kEventCount];
extern const char* const MeterEventParameters[kEventCount];

// A numeric edit box of the limits: it reports "confirmed", "up" and
// "down" to the meter and carries its identifier. The framework's edit box
// reports every change of its text with the code of a confirmed text; the
// box tells the confirmation (Enter) apart while it reports it.
class CLimitBox : public vcont::CCountBox {
 public:
  INT Id = 0;
  bool Confirming() const { return confirming_; }

 protected:
  void EnterPressed() override;

 private:
  bool confirming_ = false;
};

// The layout NewRect computes (points of the meter's own coordinates).
struct TMeterGeometry {
  view::TRect FrameRect{};
  view::TRect ScaleRect{};
  INT Cx = 0;
  INT Cy = 0;
  INT Radius = 0;
  INT ScaleX = 100;
  INT ScaleY = 100;
  INT TipX = 0;
  INT TipY = 0;
  INT BaseX = 0;
  INT BaseY = 0;
  INT Hub = 0;
};

class CMeter : public qk_vinst::CInstrument {
 public:
  CMeter();
  ~CMeter() override;

  // --- Fields, in their order -------------------------------------------------------------
  qk_expr::TExprTreeRecord* Expression = nullptr;
  qk_expr::TExprTreeRecord* IndexExpression = nullptr;
  qk_expr::TDELongHandle OutputElement = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* BlinkExpression = nullptr;
  DWORD Mode = mdPointer;
  DWORD Content = ctMin;
  double RangeFrom = 0.0;
  DWORD RangeFromConst = qk_vinst::kLiteralConst;
  double RangeTo = 100.0;
  DWORD RangeToConst = qk_vinst::kLiteralConst;
  double LowLimit = 25.0;
  DWORD LowLimitConst = qk_vinst::kLiteralConst;
  double HighLimit = 75.0;
  DWORD HighLimitConst = qk_vinst::kLiteralConst;
  DWORD HGridConst = qk_vinst::kLiteralConst;
  DWORD VGridConst = qk_vinst::kLiteralConst;
  DWORD History = kMinHistory;
  DWORD HistoryConst = qk_vinst::kLiteralConst;
  DWORD DecPlaces = 2;
  DWORD DecPlacesConst = qk_vinst::kLiteralConst;
  double RealStep = 1.0;
  DWORD RealStepConst = qk_vinst::kLiteralConst;
  INT Frame = 1;
  DWORD FrameConst = qk_vinst::kLiteralConst;
  vgr::TFontInfoEx FontInfo{};
  vgr::HFONT Font = nullptr;
  char Mask[kMaskHigh + 1] = {};
  DWORD MaskConst = qk_vinst::kLiteralConst;
  INT TextShift = 0;
  DWORD TextShiftConst = qk_vinst::kLiteralConst;
  BYTE Transparent = 0;
  TMeterColors* CurrentColors = nullptr;
  TMeterColors NormalColors{};
  TMeterColors BlinkColors{};
  DWORD BlinkRate = qk_vinst::kBlinkNormal;
  vi_basic::CBufferPainter Painter;
  double Value = 0.0;
  double PreviousValue = 0.0;
  char ValueText[kValueTextHigh + 1] = {};
  CLimitBox* LowBox = nullptr;
  CLimitBox* HighBox = nullptr;
  char RangeFromText[kRangeTextHigh + 1] = {};
  char RangeToText[kRangeTextHigh + 1] = {};
  vi_basic::XT1_* HistoryBuffer = nullptr;
  vgr::TColor PreviousColor = 0x00FF00;
  vgr::TColor BarColor = 0;
  vgr::TColor FacePaper = 0;
  vgr::TColor TextInk = 0;
  vgr::TColor TextPaper = 0;
  vgr::TColor TextTopShadow = 0;
  vgr::TColor TextBottomShadow = 0;
  BYTE ColorChanged = 0;
  BYTE DisableMenu = 0;
  TMeterGeometry Geometry;
  DWORD PreviousDots[kDotColumns] = {};
  DWORD CurrentDots[kDotColumns] = {};
  INT HScaleBand = 0;
  INT VScaleBand = 0;
  INT EventIds[kEventCount] = {kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent, kNoEvent};

  // --- The base's operations the meter overrides ------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callEvents) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  void* InitWinMenu() override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // --- Operations the meter adds, in their order --------------------------------------------
  virtual void CalcArm();
  virtual void PaintArm(bool draw);
  virtual void CalcDigital();
  virtual void PaintDigital(bool full);
  virtual void PaintHBar(bool full);
  virtual void PaintVBar(bool full);
  virtual void PaintGraph(bool full);
  virtual void PaintTextDisplay(bool full);
  // Moves the mark of a limit from its old value to its new one: drawn at
  // once into the current context (paintNow), or the old area repainted
  // and the new mark drawn in a context of its own.
  virtual void UpdateLimit(double oldValue, double newValue, vgr::TColor color, bool paintNow);
  virtual void ColorSettings();
  virtual void SetValue(double value, bool writeElement, bool callReceivers, bool callEvents);
  virtual void BuildSelf(const view::TRect& rect);

  // --- Non-virtual ---------------------------------------------------------------------------
  void InitData();
  // The value as text into ValueText; false when it cannot be formatted
  // (the text is then "Error").
  bool GetValueString(bool forText);
  void GetRangeStrings();
  void SmallDisplay(INT dy);
  void SetPreviousColor();
  // Whether the range can be drawn: range_from differs from range_to.
  bool RangeDrawable() const;
  // The frame's width, |frame| taken at most kMaxFrameWidth.
  INT FrameWidth() const;
  static constexpr INT kMaxFrameWidth = 0x7FFF;
  // The limit editing of a box's notification (codes 70, 71, 72).
  void LimitBoxNotified(CLimitBox* box, DWORD code);

 protected:
  // For the chart, which builds its own painter structure and limit
  // texts: the painter's colours from the block in use, its range from the
  // scale and the limits, and a limit box's text (none: nothing).
  void RenewPainterColors();
  void RenewPainterRange();
  void SetBoxText(CLimitBox* box, double limit);

 private:
  bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known);
  bool ReadEquModeName(DWORD high, char* err, DWORD namesHigh, const char* names, DWORD count, DWORD& value);
  bool ReadColorBlock(DWORD high, char* err, TMeterColors& colors, const char* endWord);
  bool ReadMask(DWORD high, char* err);
  bool ReadOutputEntry(DWORD high, char* err, const char* word);
  void FreeBoxes();
  // Calls an event procedure with the value; the argument as the procedure
  // left it is given back. A failure is a runtime error.
  void CallEvent(DWORD event, double& value);
  void SetLimit(double& limit, double newValue, vgr::TColor color, CLimitBox* box);
  void ChangeMode(DWORD mode);
  // Screen points of the pointer's scale.
  void ScalePoint(double angle, double distance, INT& x, INT& y) const;
  void PaintPointerScale();
  void PaintBarTicks(bool vertical);
  void PaintBar(bool full, bool vertical);
  // The end points of a limit's mark (false: the mode has none); drawn in
  // the colour when draw.
  bool LimitMark(double v, vgr::TColor color, view::TRect& area, bool draw);
  // SetRange's effect: nothing for equal ends.
  void ApplyRange(double from, double to);
  // The look updated after a new value, without repainting everything:
  // in a graphics context of its own, or (graphs) invalidated without one.
  void UpdateInPlace();
  // The mode's partial painting into the current context.
  void PaintPartial();
  bool maskWithoutPoint_ = false;
  view::CMenuBar* menuBar_ = nullptr;  // made by InitWinMenu, shown by the window
};

// Allocates and constructs a meter (the class table's maker).
qk_vinst::CInstrument* MakeMeter();

// The palette variants: what a meter dropped from element i (0 to 19) of
// the meter's palette page is configured to, before it is built at its
// position with the new size. False for another index.
inline constexpr DWORD kPaletteVariants = 20;
bool ConfigurePaletteVariant(DWORD i, CMeter* meter);

}  // namespace vi_meter
