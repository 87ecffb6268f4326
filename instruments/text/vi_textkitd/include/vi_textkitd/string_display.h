// The string display, class "string_display" of vi_textkit: on every
// activation it evaluates a string expression and shows the result in a
// framed box (raised, sunken or a plain rectangle), justified left, right
// or centred, shifted vertically by text_shift; the text may also be
// written to a data element, and OnOutput and OnOutputChanged see every
// new value. It paints with two contexts of its own, copies of the
// runtime's shared context 16: the normal one and the blink one (paper
// and ink exchanged); the view's context points at the one in force.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release; it owns its expressions and the font its section made.
// Threads: the GUI thread. Errors: ReadSelf answers false with the
// message; a failing event procedure is a run-time error of the
// application.
#pragma once

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "vi_textkit/text_kit.h"
#include "views/vgr.h"

namespace vi_textkitd {

using qk::DWORD;
using qk::INT;

// Justifications, their words, and the shared context the colours start from.
enum : DWORD { jsLeft = 0, jsRight = 1, jsCenter = 2 };
inline constexpr char kJustifyChoices[] = "left;right;center";
inline constexpr std::uint32_t kDisplayContext = 16;
// Settings of the base and the defaults.
inline constexpr DWORD kDisplaySystemEvents = 0xFFFF1;
inline constexpr DWORD kDisplaySystemMethods = 0x2BA5;
inline constexpr INT kDefaultWidth = 200;
inline constexpr INT kDefaultHeight = 18;
inline constexpr INT kDefaultX = 10;
inline constexpr INT kDefaultY = 10;
inline constexpr INT kDefaultFrame = 2;
inline constexpr DWORD kDefaultBlinkRate = 2;
// BorderFrame styles of a raised and a sunken frame.
inline constexpr std::uint32_t kRaisedFrameStyle = 5;
inline constexpr std::uint32_t kSunkenFrameStyle = 12;
// The text keeps this far from the frame.
inline constexpr INT kTextGap = 2;

// The procedures, by id.
enum : DWORD { prSetTextColor = 0, prSetPaperColor, prSetTopShadowColor, prSetBottomShadowColor, kDisplayProcedures };

class CStringDisplay : public qk_vinst::CInstrument {
 public:
  CStringDisplay();
  ~CStringDisplay() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_expr::TExprTreeRecord* Expression = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  DWORD BlinkRate = kDefaultBlinkRate;
  char Text[vi_textkit::kTextHigh + 1] = {};
  DWORD TextConst = qk_vinst::kLiteralConst;
  INT Frame = kDefaultFrame;
  DWORD FrameConst = qk_vinst::kLiteralConst;
  INT TextShift = 0;
  DWORD TextShiftConst = qk_vinst::kLiteralConst;
  DWORD Justify = jsRight;
  vgr::TGContext NormalContext;
  vgr::TGContext BlinkContext;
  vi_textkit::TTextEvents Events;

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
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // --- Its own, after the base's ------------------------------------------------------------
  // Hands a value on (a value that is no string is ignored): the
  // procedures and the output element, then the text shown when it differs.
  virtual void SetTextValue(qk_def::TValue& value, bool setOutput, bool ignored, bool callProcedures);

  // The four colours of a context, in the order of the colour names.
  static void ContextColors(const vgr::TGContext& gc, DWORD (&colors)[vi_textkit::kDisplayColors]);

 private:
  void Reset();
  bool ReadEntry(DWORD high, char* err, const char* word, bool& rectRead);
  void SetContextColor(vgr::TGContext& gc, DWORD index, DWORD color);
  vgr::TGContext& ActiveContext() { return PGContext == &BlinkContext ? BlinkContext : NormalContext; }
  vgr::HFONT ownedFont_ = nullptr;
  view::TRect readRect_{};
};

qk_vinst::CInstrument* MakeStringDisplay();

}  // namespace vi_textkitd
