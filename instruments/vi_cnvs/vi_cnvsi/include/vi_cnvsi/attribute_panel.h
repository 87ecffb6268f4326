// The two attribute controls of the drawing tab: the attribute panel under
// the tool palette and the colour strip along the tab's bottom.
//
// The panel holds the attributes the editor gives to new objects and to
// the selection: three buttons choose the fill kind (plain, pattern,
// gradient), five sample bars and a number box the pen width, two
// overlapping swatches show and set the pen and fill colours. The strip is
// a scrollable row of 256 palette colours: a left press sends a colour for
// the pen (6006), a right press one for the fill (6007); a double click
// first edits that palette entry in the colour dialog. Both report to a
// receiver, the editor view, with command events whose Info holds the
// value (6015 pen width, 6016 colour kind, 6017 fill kind; 6006 and 6007
// the colour); the editor passes the strip's colours on to the panel.
//
// Ownership: the panel owns its attribute record (whose colour records may
// link into the attached instrument's colour table; they are released when
// the instrument is detached), its buttons and its box; the strip owns its
// buttons. The receiver and the instrument are borrowed. Threads: the GUI
// thread; the strip's press runs a short tracking loop. Errors: none (a
// width above 1024 is cut to 1024).
#pragma once

#include "qk/types.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvso/attributes.h"
#include "views/vtool.h"
#include "views/vviewctl.h"

namespace vcont {
class CIntegerCountBox;
}

namespace vi_cnvsi {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The panel's own commands (its fill-kind buttons) and the strip's.
inline constexpr DWORD kCmdFillPlainButton = 1000;
inline constexpr DWORD kCmdFillPatternButton = 1001;
inline constexpr DWORD kCmdFillGradientButton = 1002;
inline constexpr DWORD kCmdStripPageLeft = 6008;
inline constexpr DWORD kCmdStripPageRight = 6009;
inline constexpr DWORD kCmdStripOneLeft = 6010;
inline constexpr DWORD kCmdStripOneRight = 6011;

inline constexpr DWORD kMaxPenWidth = 1024;
// The colour kinds the panel sets: the pen, the plain fill, the pattern
// colour and the second pen-coloured kind (the text).
inline constexpr DWORD kPanelPen = vi_cnvso::kKindInk;
inline constexpr DWORD kPanelPlain = vi_cnvso::kKindSolidPaper;
inline constexpr DWORD kPanelPattern = vi_cnvso::kKindPatternBack;
inline constexpr DWORD kPanelPenTwin = vi_cnvso::kKindText;
// Every attribute of a record.
inline constexpr DWORD kPanelAllAttributes = 1023;

// A button of the panel or the strip: it reports its command to the view
// that holds it.
class CPanelButton : public vtool::CToolButton {
 public:
  void Fire() override;
};

class CAttributePanel : public vcont::CNodeViewControl, public CAttributeControl {
 public:
  vi_cnvs::CDrawHost* Instrument = nullptr;
  vcont::CIntegerCountBox* WidthBox = nullptr;
  vi_cnvso::CObjectCommon Attributes;
  CPanelButton* PlainButton = nullptr;
  CPanelButton* PatternButton = nullptr;
  CPanelButton* GradientButton = nullptr;
  vcore::TRect WidthArea, ColourArea, PenSwatch, FillSwatch, GradientBox;

  // The panel at (x, y), width wide; its height follows from the layout.
  void Init(INT x, INT y, INT width, view::CEventHandler* receiver, vi_cnvs::CDrawHost* instrument);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;

  void AttachInstrument(vi_cnvs::CDrawHost* instrument);
  vi_cnvso::CObjectCommon* GetAttributes() { return &Attributes; }
  // The selection's record becomes the panel's (every attribute, the fill
  // kind kept).
  void TakeFrom(vi_cnvso::CObjectCommon* source);
  // The masked attributes of a record come into the panel's; with bit 4
  // of the mask the pen takes the text colour.
  void ApplyTo(vi_cnvso::CObjectCommon* source, DWORD mask);
  void SetPenWidth(DWORD width);
  // Sets colour kind 0, 1, 2 or 4 to a plain colour and tells the receiver
  // (6016 with the kind).
  void SetColour(DWORD kind, vgr::TColor colour);

  // The editor's side.
  void SetInstrument(vi_cnvs::CDrawHost* instrument) override { AttachInstrument(instrument); }
  void ForgetView() override { Receiver = nullptr; }
  vi_cnvso::CObjectCommon* CurrentAttributes() override { return &Attributes; }
  void Refresh() override;
  bool InputHasFocus() override;

 private:
  // A control event (a command whose Info is the value) to the receiver.
  void Tell(DWORD command, DWORD value);
  void SetFillKind(DWORD kind);
  vgr::TColor ColourOf(DWORD kind);
  void RunSwatchPopUp(bool pen);
};

inline constexpr INT kStripCell = 17;
inline constexpr INT kStripColours = 256;

// The framework's 256-colour palette of a VGA display.
extern const vgr::TColor* const RGB_VGA256C;

class CColorStrip : public view::CNodeView {
 public:
  view::CEventHandler* Receiver = nullptr;
  vtool::CToolButton* Buttons[4] = {};
  vgr::TColor Colors[kStripColours];
  INT First = 0;
  INT Frame = 0;

  CColorStrip();
  void Init(INT x, INT y, INT width, view::CEventHandler* receiver);
  void NewRect(const vcore::TRect& rect) override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // The cells shown, the last one counted when only partly shown.
  INT VisibleCells() const;
  // The cells shown whole.
  INT WholeCells() const;
  // The palette index under a point of the strip, -1 when none.
  INT IndexAt(INT x) const;
  static INT StripHeight();

 private:
  void Scroll(DWORD command);
  void TrackPress(const vcore::TEvent& press);
  void PlaceButtons();
};

}  // namespace vi_cnvsi
