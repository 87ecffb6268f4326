// The colour sample: a text in a text colour on a background colour, each
// chosen by a click where it may be chosen (qk_sdiv/vi_editor.h).
#include <algorithm>
#include <cstring>

#include "qk_sdiv/vi_editor.h"
#include "rtbase/str.h"
#include "views/vcolor.h"
#include "views/vcore.h"
#include "views/vscreen.h"

namespace qk_sdiv {

namespace {

// The frame widths around the sample text, each way.
constexpr std::int32_t kSampleFrames = 4;
constexpr std::int32_t kTextInsetFrames = 2;
constexpr std::int32_t kFocusFrames = 2;

}  // namespace

CTextColorView::~CTextColorView() = default;

// Copies the sample's graphics context, stores the colours and choices, then measures the text.
// The font must be set before the measuring, and Text must be filled, because both enter the size
// of Sample.
void CTextColorView::Init(const vcore::TRect& rect, DWORD textHigh, const char* text, vgr::TColor textColor,
                          vgr::TColor backgroundColor, bool textChoosable, bool backgroundChoosable) {
  vcont::CViewControl::Init(rect);
  rtbase::StrAssign(kSampleTextHigh, Text, textHigh, text ? text : "");
  // The view works on its own copy, so the font and flags set here do not touch the shared
  // context. PGContext points into this object.
  context_ = *vcore::GCArray(kSampleContext);
  context_.Font = vcore::GCArray(kSampleFontContext)->Font;
  context_.Flags = 0;
  PGContext = &context_;
  FrameInk = context_.InkColor;
  TextColor = textColor;
  BackgroundColor = backgroundColor;
  TextChoosable = textChoosable;
  BackgroundChoosable = backgroundChoosable;
  const std::int32_t frame = vcore::HeightOfFrame;
  // Four frame widths go on each side: with a frame of 1 and a text 50 wide, w is 50 + 2 * 4 * 1 =
  // 58.
  const std::int32_t w = vgr::GetTextW(context_.Font, kSampleTextHigh, Text) + 2 * kSampleFrames * frame;
  const std::int32_t h = vgr::GetTextD(context_.Font) + 2 * kSampleFrames * frame;
  // Centred in the view: a view 200 wide and a sample 58 wide give x = 71. A sample larger than
  // the view gets a negative origin.
  Sample = vcore::TRect{(rect.w - w) / 2, (rect.h - h) / 2, w, h};
}

void CTextColorView::SetColors(vgr::TColor textColor, vgr::TColor backgroundColor) {
  TextColor = textColor;
  BackgroundColor = backgroundColor;
  InvalidateView();
}

void CTextColorView::GetColors(vgr::TColor& textColor, vgr::TColor& backgroundColor) const {
  textColor = TextColor;
  backgroundColor = BackgroundColor;
}

vgr::TGContext* CTextColorView::GetPGContext(std::uint32_t kind) { return PGContext ? PGContext : CView::GetPGContext(kind); }

// The right and bottom edges are exclusive: with x = 71 and w = 58, the columns 71 to 128 hit and
// 129 does not.
bool CTextColorView::OverSample(std::int32_t x, std::int32_t y) const {
  return x >= Sample.x && x < Sample.x + Sample.w && y >= Sample.y && y < Sample.y + Sample.h;
}

void CTextColorView::ReceiveEvent(vcore::TEvent* event) {
  if (!event || (event->Kind != vcore::evMouseMove && event->Kind != vcore::evMouseDown)) {
    vcont::CViewControl::ReceiveEvent(event);
    return;
  }
  const bool onSample = OverSample(event->X(), event->Y);
  // The place of the mouse decides which colour is meant: on the sample the text colour, elsewhere
  // the background. If that colour is fixed, the base class gets the event.
  const bool choosable = onSample ? TextChoosable : BackgroundChoosable;
  if (!choosable) {
    vcont::CViewControl::ReceiveEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseMove) {
    vgr::SetStockMouse(kChooseCursor);
    event->Kind = 0;
    return;
  }
  std::int32_t x = event->X(), y = event->Y;
  event->Kind = 0;
  ConvertToAbs(x, y);
  // A reference to the member, so a colour stored by the pop-up is the one the next paint uses.
  // The repaint is asked for only on cmOK.
  vgr::TColor& color = onSample ? TextColor : BackgroundColor;
  if (vcolor::DoColorBoxPopUp(x, y, color) == vcore::cmOK) InvalidateView();
}

void CTextColorView::PaintView() {
  const std::int32_t frame = vcore::HeightOfFrame;
  const bool focused = IsSelected();
  vgr::SetGCPaperColor(BackgroundColor);
  vgr::SetGCInkColor(FrameInk);
  vgr::FrameFill(0, 0, Rect.w, Rect.h, focused ? kFocusFrames * frame : frame);
  // The text inside the sample, then the box in the text colour around it.
  vgr::SetGCFont(context_.Font);
  vgr::SetGCTextColor(TextColor);
  // Solid paper is off while the text is drawn and goes back on before the method ends, as does
  // the frame ink.
  vgr::SetGCSolidPaper(false);
  const std::int32_t inset = kTextInsetFrames * frame;
  vgr::OutTextXYWD(Sample.x + inset, Sample.y + inset, Sample.w - 2 * inset, Sample.h - 2 * inset, kSampleTextHigh,
                   Text);
  vgr::SetGCInkColor(TextColor);
  vgr::Frame(Sample.x, Sample.y, Sample.w, Sample.h, 1);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCInkColor(FrameInk);
}

void CTextColorView::PaintViewSelect() {
  const std::int32_t frame = vcore::HeightOfFrame;
  vgr::SetGCInkColor(FrameInk);
  if (IsSelected()) {
    vgr::Frame(0, 0, Rect.w, Rect.h, kFocusFrames * frame);
    return;
  }
  // Losing the focus narrows the frame from two widths to one: the outer ring is redrawn in ink
  // and the inner ring is painted over with the background colour, without repainting the text.
  vgr::Frame(0, 0, Rect.w, Rect.h, frame);
  vgr::SetGCInkColor(BackgroundColor);
  vgr::Frame(frame, frame, Rect.w - 2 * frame, Rect.h - 2 * frame, frame);
  vgr::SetGCInkColor(FrameInk);
}

}  // namespace qk_sdiv
