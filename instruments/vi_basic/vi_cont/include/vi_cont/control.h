// The control: the operator's input of one analog value (a long real)
// within a scale range. The operator sets the value with a knob, a bitmap
// knob ("turn"), a horizontal or vertical slider, a numeric line with
// arrows, an edit line, or a dialog opened by a double click on an icon
// ("change_box"); the control then hands the value to its event
// procedures, writes it to its output data element and activates its
// receivers. With auto_update it follows its output element instead.
// Sliders and the knob get a numeric line beside them at the richer
// contents (med and max).
//
// The value dialog (CValueDialog) is the small modal window of change_box
// mode: an icon, the current value, an edit line for the new one, OK and
// Cancel.
//
// Ownership: the control owns its expressions, receivers list, change
// icon (when it loaded one of its own: the compiler's icon cache keeps
// those), its children (value bar, numeric line, edit line, icon view,
// the disabled overlay) and the graphics contexts it gives them. The
// dialog owns its controls. Threads: the GUI thread. Errors: reading
// gives the compiler's messages; a failing event procedure is a runtime
// error titled by the control's name; a typed value that is empty, does
// not parse or lies outside the range changes nothing: it beeps, puts the
// old text back and tells the operator why in a box ("Hodnota není
// číslo", "Hodnota mimo rozsah" with the range); a typed character that no
// number has (a letter, a comma) is not taken, and says so the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qk/types.h"
#include "qk_cont/controls.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"
#include "utilkit/list.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vwin.h"

namespace vi_basic {
class CDisabledView;
}

namespace vi_cont {

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

// --- Modes and contents ----------------------------------------------------------------------
inline constexpr DWORD mdKnob = 0;
inline constexpr DWORD mdTurn = 1;
inline constexpr DWORD mdHorizontalSlider = 2;
inline constexpr DWORD mdVerticalSlider = 3;
inline constexpr DWORD mdCountBox = 4;
inline constexpr DWORD mdEditBox = 5;
inline constexpr DWORD mdChangeBox = 6;
inline constexpr DWORD kModeCount = 7;

inline constexpr DWORD ctMin = 0;
inline constexpr DWORD ctMed = 1;
inline constexpr DWORD ctMax = 2;
inline constexpr DWORD kContentCount = 3;

extern const char (&ModeString)[74];
extern const char (&ContentString)[12];

// --- Colours ------------------------------------------------------------------------------
// Twelve colour words (0x00BBGGRR) in the order of their keywords.
struct TControlColors {
  vgr::TColor BorderInk;
  vgr::TColor BorderPaper;
  vgr::TColor TopShadow;
  vgr::TColor BottomShadow;
  vgr::TColor Ink;
  vgr::TColor Paper;
  vgr::TColor Mark;
  vgr::TColor Select;
  vgr::TColor SelectedTextInk;
  vgr::TColor SelectedTextPaper;
  vgr::TColor TextInk;
  vgr::TColor TextPaper;
};
inline constexpr DWORD kColorCount = 12;
inline constexpr DWORD kUnknownColor = 0xFFFFFFFF;
extern const char* const ColorNames[kColorCount];
vgr::TColor& ColorEntry(TControlColors& colors, DWORD i);
vgr::TColor ColorEntry(const TControlColors& colors, DWORD i);
// The defaults, from the runtime's stock contexts 18 and 27 (their fixed
// fallbacks before the framework made them); the blink block swaps ink
// and paper.
TControlColors DefaultColors(bool blink);

// --- Limits, sizes and wire values -----------------------------------------------------------
inline constexpr DWORD kIconFileHigh = 259;
inline constexpr DWORD kRangeTextHigh = 31;
inline constexpr DWORD kValueTextHigh = 63;
// decPlaces from this on: the general format with 15 significant digits.
inline constexpr DWORD kGeneralFormatPlaces = 15;
inline constexpr INT kGeneralDigits = 15;
inline constexpr INT kRangeTextDigits = 8;
inline constexpr INT kDefaultSize = 80;
// A slider of every position a 32-bit word holds.
inline constexpr INT kAllPositions = 0x7FFFFFFF;
// The event code that passes while input is disabled.
inline constexpr DWORD kPassingCode = vcore::cmEndSession;
// Events of the value road, in the order of their ids.
enum : DWORD { evOnOutput, evOnOutputChanged };
inline constexpr DWORD kEventCount = 2;
inline constexpr INT kNoEvent = -1;
// Procedures, ids 0 to 4.
enum : DWORD { prSetRange, prGetRange, prSetDecPlaces, prDisableInput, prEnableInput };
inline constexpr DWORD kProcedureCount = 5;
struct TControlProcedure {
  const char* Signature;
  const char* Parameters;
};
extern const TControlProcedure ControlProcedures[kProcedureCount];
extern const char* const ControlEventSignatures[kEventCount];
extern const char* const ControlEventParameters[kEventCount];

// What a line of the control knows of the entry being typed: whether a
// key or a paste brought a character the line never takes (which it
// dropped), so that the entry is refused as a whole when it is confirmed.
// The mark lasts until the line's text is set anew (Restart).
class CEntryMark {
 public:
  bool Spoilt() const { return spoilt_; }
  void Restart() { spoilt_ = false; }

 protected:
  bool spoilt_ = false;
};

// A line whose confirmation (Enter) can be told apart from the other
// changes of its text: the framework's lines report every change with the
// code of a confirmed text. Accepts takes what the mask takes and, when
// Allowed is set, only its characters; a character the line never takes
// (a letter in a number, not a digit past the mask's length) is dropped
// and spoils the entry (CEntryMark).
template <class TLine>
class TConfirmedLine : public TLine, public CEntryMark {
 public:
  bool Confirming() const { return confirming_; }
  // The mask ('#' a digit, sign, point or blank; see vcont::CCountBox);
  // with Allowed set, the mask bounds only the length and Allowed gives
  // the characters taken.
  std::string LineMask;
  std::string Allowed;

 protected:
  void EnterPressed() override {
    confirming_ = true;
    TLine::EnterPressed();
    confirming_ = false;
  }
  bool Accepts(char c, std::uint32_t at) override {
    const bool within = LineMask.empty() || at < LineMask.size();
    const bool taken = Allowed.empty() ? vcont::MaskAccepts(LineMask, c, at)
                                       : within && Allowed.find(c) != std::string::npos;
    if (!taken && within) spoilt_ = true;
    return taken;
  }

 private:
  bool confirming_ = false;
};
using CNumericLine = TConfirmedLine<qk_cont::CQKCountBox>;
using CEditLine = TConfirmedLine<qk_cont::CQKEditBox>;
using CDialogLine = TConfirmedLine<vcont::CEditBox>;

// The knob's layout (points of the control's own coordinates).
struct TKnobGeometry {
  INT Cx = 0;
  INT Cy = 0;
  INT R = 0;  // radius of the cap; the body is R + R / 2
  INT G = 0;  // gap between the body and the scale
  INT L = 0;  // tick length
  INT OuterX = 0, OuterY = 0;
  INT InnerX = 0, InnerY = 0;
};

class CAnalogControl : public qk_vinst::CInstrument {
 public:
  CAnalogControl();
  ~CAnalogControl() override;

  // --- Fields ------------------------------------------------------------------------------
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* IndexExpression = nullptr;
  qk_expr::TExprTreeRecord* BlinkExpression = nullptr;
  BYTE AutoUpdate = 0;
  double RangeFrom = 0.0;
  DWORD RangeFromConst = qk_vinst::kLiteralConst;
  double RangeTo = 100.0;
  DWORD RangeToConst = qk_vinst::kLiteralConst;
  double RealStep = 1.0;
  DWORD RealStepConst = qk_vinst::kLiteralConst;
  double Value = 0.0;
  DWORD ValueConst = qk_vinst::kLiteralConst;
  double PreviousValue = 0.0;
  DWORD Mode = mdKnob;
  DWORD Content = ctMin;
  DWORD DecPlaces = 2;
  DWORD DecPlacesConst = qk_vinst::kLiteralConst;
  char ChangeIconFile[kIconFileHigh + 1] = {};
  DWORD ChangeIconConst = qk_vinst::kLiteralConst;
  vgr::TIcon ChangeIcon = nullptr;  // the compiler's cache's; not owned
  vlist::CList Receivers;
  vgr::TFontInfoEx FontInfo{};
  vgr::HFONT Font = nullptr;
  BYTE Transparent = 0;
  TControlColors* CurrentColors = nullptr;
  TControlColors NormalColors{};
  TControlColors BlinkColors{};
  DWORD BlinkRate = qk_vinst::kBlinkNormal;
  BYTE Disabled = 0;
  BYTE InputDisabled = 0;
  qk_cont::CQKValueBar* Bar = nullptr;
  CNumericLine* NumericLine = nullptr;
  CEditLine* EditLine = nullptr;
  vcont::CIconView* IconView = nullptr;
  vi_basic::CDisabledView* Overlay = nullptr;
  INT EventIds[kEventCount] = {kNoEvent, kNoEvent};
  char RangeFromText[kRangeTextHigh + 1] = {};
  char RangeToText[kRangeTextHigh + 1] = {};
  INT FirstStep = 0;
  INT LastStep = 0;
  TKnobGeometry Knob;
  // The contexts the children paint with (ApplyColors).
  enum : std::size_t { gcSelectedText, gcPlainText, gcRaised, gcSunken, gcTrack, gcSlider, kContexts };
  vgr::TGContext Contexts[kContexts]{};

  // --- The base's operations the control overrides -----------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void PaintViewSelect() override;
  void InstrumentEnable() override;
  void InstrumentDisable() override;
  bool InstrumentIsEnabled() override;
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callProcedures) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  void InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  // Kind 0, index 0: the change icon's file name into the buffer that
  // starts at out (high + 1 bytes).
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD high, BYTE& out) override;

  // --- Operations the control adds, in their order -------------------------------------------
  virtual void ApplyColors();
  virtual void UpdateFace();
  virtual void RealizeOutput(double value, bool writeOutput, bool callReceivers, bool callProcedures);
  virtual double FetchOutput();
  virtual void CalcMark(double v);
  virtual void PaintMark(bool on);
  virtual void BuildFace(const view::TRect& rect);

  // --- Non-virtual ---------------------------------------------------------------------------
  void InitData();
  // The value as the lines show it.
  std::string ValueText(double v) const;
  // The slider position of the current value.
  INT SliderPosition() const;
  // The knob's hit test and the value of a point (knob and turn).
  bool InsideKnob(INT x, INT y) const;
  double ValueAtPoint(INT x, INT y) const;
  // The angle of a value on the knob's scale (radians).
  double AngleOf(double v) const;

 private:
  bool ReadOwnEntry(DWORD high, char* err, const char* word);
  bool ReadWordValue(DWORD high, char* err, DWORD namesHigh, const char* names, DWORD count, DWORD& value);
  bool ReadColorBlock(DWORD high, char* err, TControlColors& colors, const char* endWord);
  void FreeChildren();
  void CallEvent(DWORD event, double& value);
  void SetRange(double from, double to);
  void SetLastStep();
  void MakeRangeTexts();
  void SetLineText(vcont::CEditBox* line, double v);
  // A notification of a child (kind 0x1000): changed when the value is
  // to be realised.
  void ChildNotified(vcore::TEvent* event, bool& changed);
  // A confirmed text refused: the line shows the value again, and
  // TellRefused says why.
  void RefuseTyped(vcont::CEditBox* line, bool isNumber);
  // The beep, and a box that says why an entry is refused: no number (a
  // character a number has not, typed, or a text that reads as none), or
  // outside the range, which it gives.
  void TellRefused(bool isNumber);
  void RunValueDialog(bool& changed);
  void PaintKnob();
};

// Allocates and constructs a control (the class table's maker).
qk_vinst::CInstrument* MakeControl();

// The palette: what a control dropped from element i (0 to 9) of the
// control's palette page is set to, before it is built at its position
// with the element's size; false for another index.
inline constexpr DWORD kPaletteElements = 10;
bool ConfigurePaletteElement(DWORD i, CAnalogControl* control, bool thumbnail);

// --- The value dialog ----------------------------------------------------------------------
inline constexpr DWORD kLabelHigh = 255;
inline constexpr INT kDialogWidth = 330;
inline constexpr INT kDialogHeight = 100;
inline constexpr std::uint32_t kDialogStyle = 0xB02;

class CValueDialog : public vwin::CWindow {
 public:
  CValueDialog();
  ~CValueDialog() override;

  double* Result = nullptr;
  double OldValue = 0.0;
  double NewValue = 0.0;
  BYTE Valid = 1;
  CDialogLine* Edit = nullptr;
  char Label[kLabelHigh + 1] = {};

  // Builds the window at the rectangle's x and y.
  void Init(const view::TRect& rect, vgr::TIcon icon, double value, double* result);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The window's loop until OK or Cancel; 4 only when the last confirmed
  // text was a number; *Result the new value on 4, the old one on 5.
  std::uint32_t Exec() override;
  void Done() override;

 private:
  vcont::CIconView* icon_ = nullptr;
  vcont::CStaticText* label_ = nullptr;
  vcont::CButton* ok_ = nullptr;
  vcont::CButton* cancel_ = nullptr;
  vcont::CSelectableText* newLabel_ = nullptr;
};

}  // namespace vi_cont
