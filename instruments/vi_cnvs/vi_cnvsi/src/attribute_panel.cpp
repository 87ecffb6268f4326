// The drawing tab's attribute panel (fill kind, pen width, pen and fill
// swatches) and its colour strip of 256 palette colours.
#include "vi_cnvsi/attribute_panel.h"

#include <algorithm>

#include "qk/cp1250.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvsi/tool_palette.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vscreen.h"

namespace vi_cnvsi {

using vcore::TRect;

namespace {

// The panel's and the strip's context (the pane's graphics context 15).
constexpr std::uint32_t kPanelContext = 15;
constexpr std::uint32_t kWidthFrameStyle = 5;
// The height holds the kBarCount rows at kBarPitch with a little to spare: five rows of 10 take 50
// of the 55 pixels. PaintView and the click handling both work from the pitch, so a bar and the
// place that selects it move together.
constexpr INT kWidthAreaHeight = 55;
constexpr INT kBarPitch = 10;
constexpr INT kBarCount = 5;
constexpr INT kGradientOutline = 3;
constexpr INT kStripButtonsLeft = 2 * kStripCell;   // the two left buttons
constexpr INT kStripButtonsRight = 2 * kStripCell;  // the two right buttons
// A cell's index is tracked while the strip holds the mouse at most this
// long without an event (a lost release ends it).
constexpr std::uint32_t kStripTrackWaitMs = 60000;

// A level of the VGA palette's colour ramps, in six bits.
vgr::TColor Vga(INT r, INT g, INT b) {
  // Shifting left by two and filling the low bits from the top two spreads 0 to 63 over the full 0
  // to 255: 63 gives 252 | 3 = 255, 42 gives 168 | 2 = 170, and 21 gives 84 | 1 = 85. A plain
  // shift would stop at 252. Red ends up in the lowest byte.
  const auto c = [](INT v) { return vgr::TColor((v << 2) | (v >> 4)); };
  return c(r) | (c(g) << 8) | (c(b) << 16);
}

// Builds the table in index order: 16 EGA colours, 16 greys, then nine ramps of 24, which makes 16
// + 16 + 216 = 248 entries. The closing loop sets the rest to black. The strip shows the colours
// in this order, so reordering the loops reorders its cells.
struct TVgaPalette {
  vgr::TColor Colors[kStripColours];
  TVgaPalette() {
    static const INT ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                   {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                   {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    static const INT greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // The nine ramps: three brightnesses, each in three saturations, given
    // by their five levels from the darkest component to the brightest.
    static const INT ramps[9][5] = {{0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    INT n = 0;
    for (const auto& e : ega) Colors[n++] = Vga(e[0], e[1], e[2]);
    for (INT g : greys) Colors[n++] = Vga(g, g, g);
    for (const auto& l : ramps) {
      // Blue, over magenta, red, yellow, green and cyan back to blue.
      const INT lo = l[0], hi = l[4];
      // Six legs go round the colour circle with one component moving in each. A leg takes four of
      // the five levels and leaves its end point to the next leg, so no corner appears twice. In
      // the first ramp this leg gives red 0, 16, 31, 47 over full blue, and the next one starts
      // with red 63, which is magenta.
      for (INT i = 0; i < 4; ++i) Colors[n++] = Vga(l[i], lo, hi);
      for (INT i = 0; i < 4; ++i) Colors[n++] = Vga(hi, lo, l[4 - i]);
      for (INT i = 0; i < 4; ++i) Colors[n++] = Vga(hi, l[i], lo);
      for (INT i = 0; i < 4; ++i) Colors[n++] = Vga(l[4 - i], hi, lo);
      for (INT i = 0; i < 4; ++i) Colors[n++] = Vga(lo, hi, l[i]);
      for (INT i = 0; i < 4; ++i) Colors[n++] = Vga(lo, l[4 - i], hi);
    }
    while (n < kStripColours) Colors[n++] = 0;
  }
};

// The constructor fills the table during static initialisation. Code that copies the colours, such
// as the CColorStrip constructor, has to run after that.
const TVgaPalette kVga;

// The right and bottom edges are excluded, so a rectangle 20 wide at x = 5 covers 5 to 24 and two
// rectangles that touch do not both claim a point.
bool Inside(const TRect& r, INT x, INT y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

}  // namespace

// Points straight into kVga, so the colours are shared and constant. A user that wants to change
// one needs its own copy.
const vgr::TColor* const RGB_VGA256C = kVga.Colors;

// --- The owner's buttons -------------------------------------------------------------------------

void CPanelButton::Fire() { SendButtonCommand(this, Owner); }

// --- Attribute panel -----------------------------------------------------------------------------

void CAttributePanel::Init(INT x, INT y, INT width, view::CEventHandler* receiver, vi_cnvs::CDrawHost* instrument) {
  // Attaching ends in a Refresh, and at the first Init neither the buttons nor the width box exist
  // yet. This is why Refresh tests each of those pointers.
  Receiver = receiver;
  AttachInstrument(instrument);
  vcont::CNodeViewControl::Init(TRect{x, y, width, 0});
  // The three buttons are squares of a third of the width. A remainder of two is split, one pixel
  // on either side: a width of 101 gives b = 33 and c = 1, so the buttons run from 1 to 99. With a
  // remainder of one the spare pixel stays on the right.
  const INT b = width / 3, c = width % 3 == 2 ? 1 : 0;
  const struct {
    // A reference to the member pointer, so that the loop below can both test the member and store
    // the new button in it.
    CPanelButton*& Button;
    DWORD Command;
    const char* Hint;
    DWORD Icon;
  } buttons[] = {{PlainButton, kCmdFillPlainButton, "Běžný"_cz, kIconFillPlain},
                 {PatternButton, kCmdFillPatternButton, "Vzorek", kIconFillPattern},
                 {GradientButton, kCmdFillGradientButton, "Přechod"_cz, kIconFillGradient}};
  INT bx = c;
  for (const auto& d : buttons) {
    // A button is made and registered once. A further Init finds the pointer set and leaves that
    // button as it is.
    if (!d.Button) {
      d.Button = new CPanelButton;
      d.Button->Init(TRect{bx, 0, b, b}, EditorIcon(d.Icon), EditorIcon(d.Icon), d.Command, d.Hint);
      Register(d.Button);
    }
    bx += b;
  }
  // The buttons end at row b - 1, so starting at b + 1 leaves one free row between them and the
  // width area.
  WidthArea = TRect{0, b + 1, width, kWidthAreaHeight};
  if (!WidthBox) {
    WidthBox = new vcont::CIntegerCountBox;
    WidthBox->Init(TRect{0, WidthArea.y + WidthArea.h, width, vcore::HeightOfButton - 3}, INT(Attributes.PenWidth), 0,
                   INT(kMaxPenWidth), 1);
    // The box reports text changes and steps to the panel, where ReceiveEvent turns them into a
    // new pen width. Without this line typing in the box would not reach the attributes.
    WidthBox->Receiver = this;
    Register(WidthBox);
  }
  const INT frame = vcore::HeightOfFrame;
  ColourArea = TRect{0, WidthBox->Rect.y + WidthBox->Rect.h, width, 2 * frame + 30};
  // The swatches are shifted by 10 across and 5 down, so they share a square of 10 by 10. Together
  // they span 30 by 20 pixels centred on width / 2, and that joint rectangle becomes GradientBox
  // below.
  PenSwatch = TRect{width / 2 - 15, ColourArea.y + 5, 20, 15};
  FillSwatch = TRect{width / 2 - 5, ColourArea.y + 10, 20, 15};
  const INT gx = std::min(PenSwatch.x, FillSwatch.x), gy = std::min(PenSwatch.y, FillSwatch.y);
  GradientBox = TRect{gx, gy, std::max(PenSwatch.x + PenSwatch.w, FillSwatch.x + FillSwatch.w) - gx,
                      std::max(PenSwatch.y + PenSwatch.h, FillSwatch.y + FillSwatch.h) - gy};
  // The height comes out of the stacked areas, so the panel starts with height 0 above and gets
  // its real rectangle here, once ColourArea is known.
  NewRect(TRect{x, y, width, ColourArea.y + ColourArea.h});
  Refresh();
}

// Detaching comes first because the attributes are freed through the instrument, before the base
// class closes the view.
void CAttributePanel::Done() {
  AttachInstrument(nullptr);
  vcont::CNodeViewControl::Done();
}

// Serves both directions. An instrument gives the panel its full attribute set with a solid fill,
// and null releases that set and forgets the instrument.
void CAttributePanel::AttachInstrument(vi_cnvs::CDrawHost* instrument) {
  if (instrument) {
    Instrument = instrument;
    Attributes.EnsureAttributes(kPanelAllAttributes, true);
    Attributes.SetPaperType(vi_cnvso::kPaperSolid);
    Refresh();
  } else {
    // FreeAttributes needs the instrument the attributes were used with, so the pointer is cleared
    // after this call.
    Attributes.FreeAttributes(Instrument);
    Instrument = nullptr;
  }
}

// Replaces the panel's whole attribute set with that of source. The old set is released first, and
// with a null source the newly made attributes stay as EnsureAttributes left them. The receiver is
// not told, since nothing was chosen by the user here.
void CAttributePanel::TakeFrom(vi_cnvso::CObjectCommon* source) {
  Attributes.FreeAttributes(Instrument);
  Attributes.EnsureAttributes(kPanelAllAttributes, false);
  if (source) source->CopyMaskedTo(Instrument, &Attributes, kPanelAllAttributes, true);
  Refresh();
}

// Copies from source into the panel's own set, as TakeFrom does, but just the attributes in mask,
// and the others keep their values. A null source skips the copy, though the pen colour is still
// brought into line when the mask asks for it.
void CAttributePanel::ApplyTo(vi_cnvso::CObjectCommon* source, DWORD mask) {
  if (source) source->CopyMaskedTo(Instrument, &Attributes, mask, false);
  // The panel holds the pen colour under two kinds that are meant to be equal. When the twin may
  // have changed, its colour is carried over to kPanelPen, the one PaintView shows.
  if (mask & (1u << kPanelPenTwin)) {
    DWORD c = 0;
    Attributes.GetColor(kPanelPenTwin, c);
    Attributes.SetColor(kPanelPen, c);
  }
  Refresh();
}

// Clamps before storing, so callers may pass any width. It does not notify the receiver;
// ReceiveEvent does that afterwards with the clamped Attributes.PenWidth.
void CAttributePanel::SetPenWidth(DWORD width) {
  width = std::min(width, kMaxPenWidth);
  Attributes.SetPenWidth(width);
  if (WidthBox) WidthBox->SetValue(INT(width));
}

void CAttributePanel::SetColour(DWORD kind, vgr::TColor colour) {
  // A plain colour: the attribute no longer follows a table colour.
  Attributes.DetachColorName(kind);
  // The fill kind is read before the colour is stored and set again after it, so choosing a colour
  // cannot switch the panel to another kind of fill.
  const DWORD paper = Attributes.GetPaperType();
  Attributes.SetColor(kind, colour);
  Attributes.SetPaperType(paper);
  Refresh();
  // Sent last, so a receiver that reads the panel during the call finds the new colour. The event
  // carries the kind, not the colour itself.
  Tell(kCmdColor, kind);
}

vgr::TColor CAttributePanel::ColourOf(DWORD kind) {
  // This start value is what the caller gets, black, if GetColor leaves it untouched.
  DWORD c = 0;
  Attributes.GetColor(kind, c);
  return c;
}

// Brings the controls into line with Attributes. The three buttons act as a group, since each is
// checked against the same kind and at most one can match.
void CAttributePanel::Refresh() {
  const DWORD kind = Attributes.GetPaperType();
  if (PlainButton) PlainButton->SetChecked(kind == vi_cnvso::kPaperSolid);
  if (PatternButton) PatternButton->SetChecked(kind == vi_cnvso::kPaperPattern);
  if (GradientButton) GradientButton->SetChecked(kind == vi_cnvso::kPaperGradient);
  InvalidateRect(ColourArea);
  // An attribute set copied from an object may hold a wider pen than the panel offers. This line
  // clamps the shown number and leaves Attributes.PenWidth alone.
  if (WidthBox) WidthBox->SetValue(INT(std::min(Attributes.PenWidth, kMaxPenWidth)));
}

bool CAttributePanel::InputHasFocus() { return WidthBox && WidthBox->IsSelected(); }

// Calls the receiver directly, so its reaction is complete when Tell returns. The event lives on
// the stack and must not be kept. Data names the panel, which lets the receiver read the
// attributes from it.
void CAttributePanel::Tell(DWORD command, DWORD value) {
  if (!Receiver) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = command;
  ev.Info = value;
  ev.Data = this;
  ev.Target = Receiver;
  Receiver->ReceiveEvent(&ev);
}

// Leaves the button checks alone; ReceiveEvent calls Refresh after this and sets them there.
void CAttributePanel::SetFillKind(DWORD kind) {
  Attributes.SetPaperType(kind);
  InvalidateRect(ColourArea);
  Tell(kCmdFillKind, kind);
}

void CAttributePanel::RunSwatchPopUp(bool pen) {
  const TRect& s = pen ? PenSwatch : FillSwatch;
  // Under the swatch, on the screen.
  INT x = 0, y = 0;
  if (PosInTop(x, y))
    if (view::CView* top = GetTop()) {
      x += top->Rect.x;
      y += top->Rect.y;
    }
  x += s.x;
  y += s.y + s.h;
  // The fill swatch stands for the pattern colour under a pattern fill and for the plain colour
  // otherwise. A gradient has no swatch to click, so ReceiveEvent does not come here with that
  // kind.
  const DWORD kind = pen ? kPanelPen : Attributes.GetPaperType() == vi_cnvso::kPaperPattern ? kPanelPattern : kPanelPlain;
  vgr::TColor colour = ColourOf(kind);
  // Closing the box with anything but OK leaves the attributes as they were, including a link to a
  // named colour.
  if (vcolor::DoColorBoxPopUp(x, y, colour) != vcore::cmOK) return;
  const DWORD paper = Attributes.GetPaperType();
  Attributes.DetachColorName(kind);
  Attributes.SetColor(kind, colour);
  // Both pen kinds lose their named colour and take the same value, which keeps them equal.
  if (pen) {
    Attributes.DetachColorName(kPanelPenTwin);
    Attributes.SetColor(kPanelPenTwin, colour);
  }
  Attributes.SetPaperType(paper);
  Refresh();
}

void CAttributePanel::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) && !ChildAt(event->X(), event->Y)) {
    // The position is copied because the event is stopped before the click is acted on, and a
    // pop-up may then run for a while.
    const INT x = event->X(), y = event->Y;
    StopEvent(event);
    if (Inside(WidthArea, x, y)) {
      // The row under the pointer gives the width: 0 to 9 pixels below the top gives 1, 20 to 29
      // gives 3. SetPenWidth clamps the result, which is why the clamped attribute is sent on.
      const DWORD w = DWORD((y - WidthArea.y) / kBarPitch + 1);
      SetPenWidth(w);
      Tell(kCmdPenWidth, Attributes.PenWidth);
    } else if (Attributes.GetPaperType() != vi_cnvso::kPaperGradient) {
      // The pen swatch is tested first because it is painted on top, so it wins a click in the
      // shared square. Under a gradient fill the click is consumed without effect.
      if (Inside(PenSwatch, x, y))
        RunSwatchPopUp(true);
      else if (Inside(FillSwatch, x, y))
        RunSwatchPopUp(false);
    }
    return;
  }
  if (event->Kind & vcore::evAnyCommand) {
    bool handled = true;
    switch (event->Code) {
      case kCmdFillPlainButton: SetFillKind(vi_cnvso::kPaperSolid); break;
      case kCmdFillPatternButton: SetFillKind(vi_cnvso::kPaperPattern); break;
      case kCmdFillGradientButton: SetFillKind(vi_cnvso::kPaperGradient); break;
      case vcont::ncTextChanged:
      case vcont::ncStepUp:
      case vcont::ncStepDown:
        // These codes can come from other controls too. Unless the sender is the panel's own box,
        // the event goes on to the base class.
        if (!WidthBox || event->Data != WidthBox) {
          handled = false;
          break;
        }
        // Negative input becomes 0 before the cast. As a DWORD, -1 would be huge and SetPenWidth
        // would turn it into the greatest width.
        SetPenWidth(DWORD(std::max(0, WidthBox->GetValue())));
        Tell(kCmdPenWidth, Attributes.PenWidth);
        break;
      // Both pen kinds change, and each SetColour tells the receiver, so it gets two kCmdColor
      // events, one for each kind.
      case kCmdStripPen:
        SetColour(kPanelPen, event->Info);
        SetColour(kPanelPenTwin, event->Info);
        break;
      case kCmdStripFill: {
        // The colour goes to the kind the fill uses at the moment. Under a gradient it is dropped,
        // yet the event still counts as handled.
        const DWORD kind = Attributes.GetPaperType();
        if (kind == vi_cnvso::kPaperPattern)
          SetColour(kPanelPattern, event->Info);
        else if (kind == vi_cnvso::kPaperSolid)
          SetColour(kPanelPlain, event->Info);
        break;
      }
      default: handled = false; break;
    }
    if (handled) {
      Refresh();
      StopEvent(event);
      return;
    }
  }
  vcont::CNodeViewControl::ReceiveEvent(event);
}

void CAttributePanel::PaintView() {
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // Both colours are saved before the first change to the context, since the painting below
  // overwrites them.
  const vgr::TColor ink = gc ? gc->InkColor : 0;
  const vgr::TColor back = gc ? gc->PaperColor : 0xFFFFFF;
  const INT frame = vcore::HeightOfFrame;
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(back);
  vgr::BorderFrame(WidthArea.x, WidthArea.y, WidthArea.w, WidthArea.h, frame, kWidthFrameStyle);
  // The five widths, centred on their lines.
  vgr::SetGCSolidPaper(true);
  // Rectangle fills with the paper colour, so the bars are drawn by making the ink colour the
  // paper.
  vgr::SetGCPaperColor(ink);
  const INT inset = frame + 5;
  for (INT i = 0; i < kBarCount; ++i) {
    // Half the thickness goes above the line: the bar of 5 covers line - 2 to line + 2, the bar of
    // 4 covers line - 2 to line + 1. The lines start at frame + 5, so each stays within its own
    // click row while the frame is thinner than 5.
    const INT h = i + 1;
    const INT line = WidthArea.y + inset + i * kBarPitch;
    vgr::Rectangle(WidthArea.x + inset, line - h / 2, WidthArea.w - 2 * inset, h);
  }
  vgr::SetGCPaperColor(back);
  vgr::BorderFrame(ColourArea.x, ColourArea.y, ColourArea.w, ColourArea.h, frame, kWidthFrameStyle);
  const vgr::TColor pen = ColourOf(kPanelPen);
  switch (Attributes.GetPaperType()) {
    case vi_cnvso::kPaperGradient:
      // A gradient shows one framed preview in place of the two swatches, and the return keeps
      // them from being painted over it.
      vgr::SetGCInkColor(pen);
      vgr::SetGCInkStyle(vgr::isSolid);
      vgr::Frame(GradientBox.x, GradientBox.y, GradientBox.w, GradientBox.h, kGradientOutline);
      Attributes.PaintFill(TRect{GradientBox.x + 2, GradientBox.y + 2, GradientBox.w - 4, GradientBox.h - 4}, false);
      return;
    case vi_cnvso::kPaperPattern: {
      vgr::TPattern pattern;
      Attributes.GetPattern(pattern);
      vgr::SetGCSolidPaper(false);
      vgr::SetGCPaperPattern(pattern);
      vgr::SetGCPaperColor(ColourOf(vi_cnvso::kKindPatternBack));
      vgr::SetGCPaperFColor(ColourOf(vi_cnvso::kKindPatternFore));
      break;
    }
    default:
      vgr::SetGCSolidPaper(true);
      vgr::SetGCPaperColor(ColourOf(kPanelPlain));
      break;
  }
  // The fill swatch goes first so that the pen swatch covers the shared corner. Solid paper is set
  // again in between, as a pattern fill has switched it off.
  vgr::Rectangle(FillSwatch.x, FillSwatch.y, FillSwatch.w, FillSwatch.h);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(pen);
  vgr::Rectangle(PenSwatch.x, PenSwatch.y, PenSwatch.w, PenSwatch.h);
}

// --- Colour strip --------------------------------------------------------------------------------

CColorStrip::CColorStrip() {
  // The strip works on its own copy, so a cell changed by a double click affects this strip and
  // not the shared palette.
  std::copy(RGB_VGA256C, RGB_VGA256C + kStripColours, Colors);
  Frame = vcore::HeightOfFrame;
}

INT CColorStrip::StripHeight() { return 2 * vcore::HeightOfFrame + kStripCell; }

void CColorStrip::Init(INT x, INT y, INT width, view::CEventHandler* receiver) {
  Receiver = receiver;
  CView::Init(TRect{x, y, width, StripHeight()});
  static const struct {
    DWORD Command;
    DWORD Icon;
  } kButtons[4] = {{kCmdStripPageLeft, kIconStripPageLeft},
                   {kCmdStripOneLeft, kIconStripOneLeft},
                   {kCmdStripOneRight, kIconStripOneRight},
                   {kCmdStripPageRight, kIconStripPageRight}};
  for (int i = 0; i < 4; ++i) {
    if (Buttons[i]) continue;
    auto* b = new CPanelButton;
    // The x of 0 is provisional; PlaceButtons gives the buttons their places once all four exist.
    b->Init(TRect{0, Frame, kStripCell, kStripCell}, EditorIcon(kButtons[i].Icon), EditorGreyIcon(kButtons[i].Icon),
            kButtons[i].Command, "");
    Buttons[i] = b;
    Register(b);
  }
  PlaceButtons();
}

void CColorStrip::PlaceButtons() {
  // The right pair is measured from the right edge and so follows the width. With a frame of 2,
  // cells of 16 and a width of 200, the buttons stand at 2, 18, 166 and 182.
  const INT at[4] = {Frame, Frame + kStripCell, Rect.w - Frame - 2 * kStripCell, Rect.w - Frame - kStripCell};
  for (int i = 0; i < 4; ++i)
    if (Buttons[i]) Buttons[i]->NewRect(TRect{at[i], Frame, kStripCell, kStripCell});
}

// Rounds up, so a cell cut off at the right edge counts. With a span of 132 and cells of 16 this
// gives 9, where WholeCells gives 8.
INT CColorStrip::VisibleCells() const {
  const INT span = Rect.w - 2 * Frame - kStripButtonsLeft - kStripButtonsRight;
  if (span <= 0) return 0;
  return std::min(kStripColours, (span + kStripCell - 1) / kStripCell);
}

INT CColorStrip::WholeCells() const {
  const INT span = Rect.w - 2 * Frame - kStripButtonsLeft - kStripButtonsRight;
  return span <= 0 ? 0 : std::min(kStripColours, span / kStripCell);
}

void CColorStrip::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  PlaceButtons();
  const INT n = VisibleCells();
  // A wider strip shows more cells, so First may have to move back to keep the row full: with 9
  // visible cells and First at 250 it becomes 247, which puts colour 255 last.
  if (n > 0 && First + n > kStripColours) First = kStripColours - n;
}

// Turns a horizontal position into a palette index, or -1 over the frame and the buttons. The
// height is not checked, so a drag that slips above or below the strip still picks colours.
INT CColorStrip::IndexAt(INT x) const {
  const INT left = Frame + kStripButtonsLeft;
  if (x < left || x >= Rect.w - Frame - kStripButtonsRight) return -1;
  const INT i = (x - left) / kStripCell + First;
  return i >= 0 && i < kStripColours ? i : -1;
}

void CColorStrip::Scroll(DWORD command) {
  // Paging moves by whole cells, so a colour that was cut off at the right comes first on the next
  // page. The limit at the right end uses the visible count instead.
  const INT v = WholeCells(), n = VisibleCells();
  const INT old = First;
  switch (command) {
    case kCmdStripPageLeft:
      if (v > 0 && First > 0) First -= std::min(v, First);
      break;
    case kCmdStripOneLeft:
      if (First > 0) --First;
      break;
    case kCmdStripOneRight:
      if (v > 0 && First + n <= kStripColours - 1) ++First;
      break;
    case kCmdStripPageRight:
      // With 8 whole and 9 visible cells, a page from 244 would reach 252 and is held at 247.
      if (v >= 1 && v <= kStripColours - 1) First = std::min(First + v, kStripColours - n);
      break;
    default: break;
  }
  if (First != old) InvalidateRect(TRect{Frame + kStripButtonsLeft, Frame, Rect.w - 2 * Frame - kStripButtonsLeft - kStripButtonsRight, kStripCell});
}

// Runs its own event loop from the press to the release and reports the colours the pointer
// crosses. When both buttons are down, the left one decides.
void CColorStrip::TrackPress(const vcore::TEvent& press) {
  const bool left = (press.Button() & vcore::mbLeft) != 0;
  const std::uint8_t button = left ? vcore::mbLeft : vcore::mbRight;
  const auto give = [&](INT index, bool doubleClick) {
    // The dialog edits the cell itself. The colour is sent on even if the dialog is cancelled, in
    // which case it is the old one.
    if (left && doubleClick) {
      vgr::TColor c = Colors[index];
      if (vcolor::DoColors(c) == vcore::cmOK) {
        Colors[index] = c;
        InvalidateView();
      }
    }
    if (!Receiver) return;
    vcore::TEvent ev;
    ev.Kind = vcore::evBroadcast;
    ev.Code = left ? kCmdStripPen : kCmdStripFill;
    ev.Info = Colors[index];
    ev.Data = this;
    ev.Target = Receiver;
    Receiver->ReceiveEvent(&ev);
  };
  // A press outside the cells gives -1 and reports nothing, but the drag still begins and the
  // first cell reached is then reported.
  INT last = IndexAt(press.X());
  if (last >= 0) give(last, press.DoubleClick());
  BeginCaptureMouse();
  for (;;) {
    vcore::TEvent e;
    if (!WaitForEvent(e, kStripTrackWaitMs)) break;
    if (e.Target != this) continue;
    // Keys have to be handed back before the test for mouse moves below, which would drop them.
    if (e.Kind & vcore::evKeyboard) {
      view::GiveBackKey(e);
      continue;
    }
    if (e.Kind == vcore::evMouseUp && (e.Button() & button)) break;
    if (e.Kind != vcore::evMouseMove) continue;
    const INT i = IndexAt(e.X());
    // A cell is reported when the pointer enters it, not at each move within it. Positions outside
    // the cells leave last unchanged.
    if (i >= 0 && i != last) {
      last = i;
      give(i, false);
    }
  }
  EndCaptureMouse();
}

void CColorStrip::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  // The range test needs the scroll commands numbered together, page left lowest and one right
  // highest.
  if ((event->Kind & vcore::evAnyCommand) && event->Code >= kCmdStripPageLeft && event->Code <= kCmdStripOneRight) {
    Scroll(event->Code);
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseDown && (event->Button() & (vcore::mbLeft | vcore::mbRight)) &&
      !ChildAt(event->X(), event->Y)) {
    // Copied before StopEvent, because TrackPress still needs the button, the position and the
    // double-click state.
    const vcore::TEvent press = *event;
    StopEvent(event);
    TrackPress(press);
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

void CColorStrip::PaintView() {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::ShadedFrame(0, 0, Rect.w, Rect.h, Frame);
  const INT right = Rect.w - Frame - kStripButtonsRight;
  INT x = Frame + kStripButtonsLeft;
  vgr::SetGCSolidPaper(true);
  // The last cell is narrowed to the space left, so it does not run under the right buttons.
  for (INT i = First; i < kStripColours && x < right; ++i, x += kStripCell) {
    vgr::SetGCPaperColor(Colors[i]);
    vgr::Rectangle(x, Frame, std::min(kStripCell, right - x), kStripCell);
  }
  if (x < right) {
    vgr::TGContext* gc = vgr::GetPGraphicsContext();
    vgr::SetGCPaperColor(gc ? gc->PaperColor : 0xC0C0C0);
    vgr::Rectangle(x, Frame, right - x, kStripCell);
  }
}

}  // namespace vi_cnvsi
