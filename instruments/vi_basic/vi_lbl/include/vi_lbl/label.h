// The label, class "label" of vi_basic: static or procedure-built text,
// a block of lines each in its own font (or an icon when it has none),
// inside an optional raised or sunken frame, justified left, right or
// centred and written in one of four directions; it blinks in a second
// colour block. The application's procedures clear it, add lines, set
// the ink, refit its size and ask for its position.
//
// The size is never read from the source: it follows the content, the
// frame and the direction. A change of the lines from a procedure keeps
// the edge the justification holds.
//
// The frame and the lines are painted by PaintTextFrame and
// PaintTextLines, which the multi_label shares.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. It owns its blink expression and its lines; the icon
// belongs to the compiler's icon cache or to the library, fonts to the
// framework. Threads: the GUI thread. Errors: ReadSelf answers false with
// the message in the caller's buffer; Invoke answers false for an unknown
// procedure.
#pragma once

#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_indic/lines.h"
#include "views/vgr.h"

namespace vi_lbl {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The four colour entries of a block, in their order.
enum : DWORD { lcPaper = 0, lcInk, lcTopShadow, lcBottomShadow, kLabelColors };
extern const DWORD LabelColors[kLabelColors];
extern const DWORD LabelBlinkColors[kLabelColors];
extern const char* const LabelColorNames[kLabelColors];
// The block of the library's table with the window colours: paper the
// face colour, top shadow the dark and bottom shadow the light frame
// colour.
void FillLabelColors(DWORD* block, const DWORD* table);
// The inspector's default of an entry of the block.
DWORD DefaultLabelColor(DWORD entry, const DWORD* table);

// The inspector's groups of the normal and blink colours (in the main
// group), each set when an entry of its block differs from its default or
// a colour the class keeps beside the block changed (ownChanged,
// ownBlinkChanged); and the entries of one block.
void DescribeLabelColorGroups(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* enumerator,
                              const DWORD* colors, const DWORD* blinkColors, bool ownChanged = false,
                              bool ownBlinkChanged = false);
void DescribeLabelColorBlock(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* enumerator,
                             const DWORD* block, const DWORD* table);
// The inspector's groups of the text list and of one line.
inline constexpr DWORD kTextListPart = 20;
inline constexpr DWORD kLinePart = 21;

// Justification and text direction, and their words.
enum : DWORD { jsLeft = 0, jsRight = 1, jsCenter = 2, kJustifyWords };
enum : DWORD { tdNormal = 0, tdVerticalUp = 1, tdVerticalDown = 2, tdUpsideDown = 3, kDirectionWords };
extern const char* const JustifyWords[kJustifyWords];
extern const char* const DirectionWords[kDirectionWords];
// The choice lists the inspector offers.
extern const char* const kJustifyChoices;
extern const char* const kDirectionChoices;
inline bool IsVertical(DWORD direction) { return direction == tdVerticalUp || direction == tdVerticalDown; }
// Escapements of the turned directions (tenths of a degree).
inline constexpr std::int32_t kEscapementUp = 900;
inline constexpr std::int32_t kEscapementDown = 2700;
inline constexpr std::int32_t kEscapementUpsideDown = 1800;

// Settings of the base.
inline constexpr DWORD kLabelInstrumentOptions = qk_vinst::ioFixedSize | qk_vinst::ioNoTabSelect | qk_vinst::ioNoAccess;
inline constexpr DWORD kLabelSystemEvents = 0xFFFF1;
inline constexpr DWORD kLabelSystemMethods = 0x2B85;
// The width added to the widest line, the gap between a line and the
// frame along the text, the size the rectangle starts from when reading
// ends.
inline constexpr INT kLabelLinesMargin = 4;
inline constexpr INT kLineGap = 2;
inline constexpr INT kLabelStartSize = 10;

// The procedures, by id.
enum : DWORD {
  prClearText = 0,
  prAddTextFont = 1,
  prAddText = 2,
  prSetDimension = 3,
  prSetTextColor = 4,
  prGetPosition = 5,
  prGetRectangle = 6,
  kLabelProcedures
};

// The frame of a text instrument with the colours given: a positive width
// raised, a negative one sunken (the shadows exchanged), 0 none (then an
// opaque instrument fills its rectangle with the paper).
void PaintTextFrame(INT frame, DWORD paper, DWORD topShadow, DWORD bottomShadow, bool opaque, INT width,
                    INT height);
// The lines in their fonts and the current text colour: along the text
// from the justified position (plus alongOffset), across from
// acrossStart; the turned directions write with a turned copy of each
// line's font.
void PaintTextLines(vlist::CList& lines, DWORD justify, DWORD direction, INT frameWidth, INT acrossStart,
                    INT alongOffset, INT width, INT height);

class CLabel : public qk_vinst::CInstrument {
 public:
  CLabel();
  ~CLabel() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_expr::TExprTreeRecord* BlinkExpr = nullptr;
  char IconFile[vi_indic::kIconFileHigh + 1] = {};
  INT IconConst = -1;
  vgr::TIcon Icon = nullptr;
  vlist::CList Lines;  // vi_basic::CTextListElem
  INT Frame = 0;
  INT FrameConst = -1;
  BYTE Transparent = 0;
  DWORD Justify = jsLeft;
  DWORD Direction = tdNormal;
  DWORD* CurrentColors = Colors;
  DWORD Colors[kLabelColors] = {};
  DWORD BlinkColors[kLabelColors] = {};
  DWORD BlinkRate = 0;

  // --- The base's operations it overrides, in slot order --------------------------------
  void Done() override;
  void PaintView() override;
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
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

  // Fits the rectangle to the content, the frame and the direction,
  // keeping the justified edge when keepEdge.
  void FitSize(bool keepEdge);

 private:
  void Reset();
  bool ReadEntry(DWORD high, char* err, const char* word, vgr::HFONT& font);
  // A change of the lines from a procedure: the size fitted with the
  // fitting option of the view set meanwhile.
  void FitAfterChange();
  void RunProcedure(DWORD id, qk_def::TValue* arguments);
  vi_indic::CLineFonts fonts_;
  vlist::CListElem* describedLine_ = nullptr;
};

qk_vinst::CInstrument* MakeLabel();
void Init_();

}  // namespace vi_lbl
