// The indicator, class "indicator" of vi_basic: a boolean value shown in
// one of two looks (TRUE and FALSE), each an icon or a block of text
// lines in colours of its own, blinking in a second colour block. The
// value comes from an expression; the element form also writes it to a
// boolean data element, and the application's "OnOutput#l" and
// "OnOutputChanged#l" hear of it.
//
// The rectangle always has the size of the look shown: both sizes are
// fixed when reading ends. Looks of one size are repainted in place; a
// change between sizes hides the view, resizes it and shows it again.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. It owns its expressions and its line lists; icons
// belong to the compiler's icon cache or to the library, fonts to the
// framework. Threads: the GUI thread. Errors: ReadSelf answers false with
// the message in the caller's buffer; a failing event procedure is a
// run-time error of the application (qk_main::RuntimeError).
#pragma once

#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_indic/lines.h"
#include "views/vgr.h"

namespace vi_indic {

// The eight colour entries of a block, in their order.
enum : DWORD {
  icTruePaper = 0,
  icTrueInk,
  icTrueTShadow,
  icTrueBShadow,
  icFalsePaper,
  icFalseInk,
  icFalseTShadow,
  icFalseBShadow,
  kIndicatorColors
};
// The entries of one look: the TRUE look's from 0, the FALSE look's from 4.
inline constexpr DWORD kLookColors = 4;
inline constexpr DWORD icPaper = 0;
inline constexpr DWORD icInk = 1;
inline constexpr DWORD icTShadow = 2;
inline constexpr DWORD icBShadow = 3;

// The library's colour tables (the window colours replace some entries).
extern const DWORD IndicatorColors[kIndicatorColors];
extern const DWORD IndicatorBlinkColors[kIndicatorColors];
// The colour keywords, in the order of the entries.
extern const char* const IndicatorColorNames[kIndicatorColors];

// Settings of the base: class flags, events and method groups.
inline constexpr DWORD kIndicatorInstrumentOptions =
    qk_vinst::ioWritesOutputs | qk_vinst::ioFixedSize | qk_vinst::ioNoTabSelect;
inline constexpr DWORD kIndicatorSystemEvents = 0xFFFF1;
inline constexpr DWORD kIndicatorSystemMethods = 0x2B95;
// The margins of a look of lines: around the widest line, below and
// above the lines, and where the first line starts.
inline constexpr INT kLookLinesWidthMargin = 8;
inline constexpr INT kLookLinesHeightMargin = 4;
inline constexpr INT kLookLineX = 4;
inline constexpr INT kLookLineY = 2;
// The frame of a look of lines: its width.
inline constexpr INT kLookFrameWidth = 1;
// The indexes of GetInstrumentInfo's files.
inline constexpr DWORD kInfoTrueIcon = 0;
inline constexpr DWORD kInfoFalseIcon = 1;

class CIndicator : public qk_vinst::CInstrument {
 public:
  CIndicator();
  ~CIndicator() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_expr::TExprTreeRecord* ValueExpr = nullptr;
  qk_expr::TExprTreeRecord* IndexExpr = nullptr;
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  char TrueIconFile[kIconFileHigh + 1] = {};
  INT TrueIconConst = -1;
  char FalseIconFile[kIconFileHigh + 1] = {};
  INT FalseIconConst = -1;
  vlist::CList TrueTexts;   // vi_basic::CTextListElem
  vlist::CList FalseTexts;  // vi_basic::CTextListElem
  BYTE Transparent = 0;
  DWORD* CurrentColors = Colors;
  DWORD Colors[kIndicatorColors] = {};
  DWORD BlinkColors[kIndicatorColors] = {};
  DWORD BlinkRate = 0;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  BYTE State = 0;
  BYTE PreviousState = 0;
  vgr::TIcon TrueIcon = nullptr;
  vgr::TIcon FalseIcon = nullptr;
  BYTE SameSize = 0;
  qk_vinst::TPoint TrueSize;
  qk_vinst::TPoint FalseSize;
  INT OnOutputId = -1;
  INT OnOutputChangedId = -1;

  // --- The base's operations it overrides, in slot order --------------------------------
  void Done() override;
  void PaintView() override;
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callProcedures) override;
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
  // Kind 0: the file of icon 0 (TRUE) or 1 (FALSE) into the buffer whose
  // first byte is out, of capacity bytes.
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

  // --- Its own operation ------------------------------------------------------------------
  // Shows a new boolean value (another type is ignored): the event
  // procedures when callProcedures, the output element when setOutput,
  // then the look. callReceivers is not used.
  virtual void RealizeOutput(const qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures);

 private:
  void Reset();
  bool ReadEntry(DWORD high, char* err, const char* word, vgr::HFONT& font);
  bool ReadElementForm(DWORD high, char* err, const char* word);
  void ShowLook();
  qk_vinst::TPoint LookSize(vlist::CList& lines, vgr::TIcon icon);
  CLineFonts fonts_;
  // The part of the inspector's description the current text list shows.
  vlist::CList* describedLines_ = nullptr;
  vlist::CListElem* describedLine_ = nullptr;
};

qk_vinst::CInstrument* MakeIndicator();
// Run once: the modules the indicator builds on.
void Init_();

}  // namespace vi_indic
