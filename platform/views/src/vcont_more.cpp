// Controls: multi-line text boxes, bound labels, paragraphs, icon views
// and link icons, bar meters, value bars, count boxes, shaded lines and
// icon buttons.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "views/vcont.h"
#include "views/vgr.h"

namespace vcont {

namespace {

constexpr std::int32_t kTextInset = 4;      // the text inside a field's frame
constexpr std::int32_t kThumbSize = 10;     // a value bar's thumb along the track
constexpr std::int32_t kTrackWidth = 4;     // a value bar's track across
constexpr std::int32_t kIconTextGap = 4;
constexpr std::size_t kNumberTextHigh = 31;  // longest text a count box reads as a number
// Characters of a count box's edit mask.
constexpr char kMaskDigit = '#';
constexpr char kMaskLetter = '$';
constexpr char kMaskAny = '!';

std::int32_t FontHeight() { return vgr::GetTextD(vgr::GetGCFont()); }

void TextAt(std::int32_t x, std::int32_t y, const std::string& text) {
  vgr::OutTextXY2(x, y, static_cast<std::uint32_t>(text.size()), text.data());
}

std::int32_t TextWidth(const std::string& text) {
  return vgr::GetTextW2(vgr::GetGCFont(), static_cast<std::uint32_t>(text.size()), text.data());
}

// Reads a whole text (up to kNumberTextHigh characters) as a number.
bool ReadLong(const std::string& text, long& out) {
  if (text.empty() || text.size() > kNumberTextHigh) return false;
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return end && *end == 0;
}

bool ReadDouble(const std::string& text, double& out) {
  if (text.empty() || text.size() > kNumberTextHigh) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end && *end == 0 && std::isfinite(out);
}

}  // namespace

// --- CTextBox ------------------------------------------------------------------------------------

void CTextBox::Init(const TRect& rect, std::uint32_t high, const char* text) { CEditBox::Init(rect, high, text); }

void CTextBox::EnterPressed() {
  if (InsertChar('\n')) {
    InvalidateView();
    Notify(ncTextChanged);
  }
}

void CTextBox::PaintView() {
  vgr::TGContext* gc = UseContext(FieldKind);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::SetGCInkColor(gc->TextColor);
  vgr::Frame(0, 0, Rect.w, Rect.h, 1);
  vgr::OutParagraph(kTextInset, 2, Rect.w - 2 * kTextInset, Rect.h - 4, static_cast<std::uint32_t>(text_.size()),
                    text_.c_str());
}

// --- CSelectableText and CParagraphText ----------------------------------------------------------

void CSelectableText::Init(const TRect& rect, const char* text, view::CView* control) {
  CStaticText::Init(rect, text);
  Control = control;
}

void CSelectableText::Pressed() {
  if (Control && !Control->IsDisabled()) Control->Select();
}

view::CView* CSelectableText::NamedField() {
  if (Control == nullptr) return CStaticText::NamedField();
  const bool usable = Control->IsVisible() && !Control->IsDisabled() && (Control->Options & view::ofSelectable);
  return usable ? Control : nullptr;
}

void CParagraphText::PaintView() {
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::OutParagraph(0, 0, Rect.w, Rect.h, static_cast<std::uint32_t>(text_.size()), text_.c_str());
}

// --- CIconView -----------------------------------------------------------------------------------

void CIconView::Init(const TRect& rect, vgr::TIcon icon) {
  CView::Init(rect);
  icon_ = icon;
  Options &= ~view::ofSelectable;
}

void CIconView::SetIcon(vgr::TIcon icon) {
  icon_ = icon;
  InvalidateView();
}

void CIconView::PaintView() {
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (!icon_) return;
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(icon_, w, h);
  vgr::PutIcon((Rect.w - w) / 2, (Rect.h - h) / 2, icon_);
}

// --- CLinkIconView -------------------------------------------------------------------------------

void CLinkIconView::Init(const TRect& rect, vgr::TIcon icon, std::uint32_t command) {
  TRect r = rect;
  if (r.w == 0 && r.h == 0 && icon) vgr::GetIconSize(icon, r.w, r.h);
  CIconView::Init(r, icon);
  Command = command;
}

void CLinkIconView::Pressed() { SendCommand(Command); }

// --- CBarMeter -----------------------------------------------------------------------------------

void CBarMeter::Init(const TRect& rect, std::uint32_t maximum) {
  CView::Init(rect);
  max_ = maximum;
  Options &= ~view::ofSelectable;
}

void CBarMeter::SetValue(std::uint32_t value) {
  value = std::min(value, max_);
  if (value == value_) return;
  value_ = value;
  InvalidateView();
}

void CBarMeter::SetMax(std::uint32_t maximum) {
  max_ = maximum;
  value_ = std::min(value_, max_);
  InvalidateView();
}

std::int32_t CBarMeter::FilledWidth() const {
  const std::int32_t inside = std::max(0, Rect.w - 4);
  if (max_ == 0) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint64_t>(inside) * value_ / max_);
}

void CBarMeter::PaintView() {
  UseContext(gckDefault);
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, -1, vgr::bfFill);
  const std::int32_t filled = FilledWidth();
  const bool stock = StockContext(gckBar);
  vgr::TGContext* bar = UseContext(gckBar);
  // The stock bar is the system's highlight; an overriding context gives
  // its own paper.
  if (stock) bar->PaperColor = vcore::WindowsColor[vcore::wcHighlight];
  vgr::Rectangle(2, 2, filled, Rect.h - 4);
  if (stock) bar->TextColor = vcore::WindowsColor[vcore::wcWindowText];
  TextAt((Rect.w - TextWidth(text_)) / 2, (Rect.h - FontHeight()) / 2, text_);
}

// --- CValueBar -----------------------------------------------------------------------------------

void CValueBar::Init(const TRect& rect, std::int32_t first, std::int32_t last, bool vertical) {
  CView::Init(rect);
  vertical_ = vertical;
  first_ = first;
  last_ = last;
  value_ = first;
}

void CValueBar::SetRange(std::int32_t first, std::int32_t last) {
  first_ = first;
  last_ = last;
  SetValue(value_);
}

void CValueBar::SetValue(std::int32_t value) {
  value = std::clamp(value, std::min(first_, last_), std::max(first_, last_));
  if (value == value_) return;
  value_ = value;
  InvalidateView();
}

TRect CValueBar::ThumbRect() const {
  const std::int32_t length = (vertical_ ? Rect.h : Rect.w) - kThumbSize;
  const std::int64_t span = static_cast<std::int64_t>(last_) - first_;
  const std::int32_t at =
      span == 0 ? 0 : static_cast<std::int32_t>((static_cast<std::int64_t>(value_) - first_) * length / span);
  if (vertical_) return TRect{0, length - at, Rect.w, kThumbSize};
  return TRect{at, 0, kThumbSize, Rect.h};
}

std::int32_t CValueBar::ValueAt(std::int32_t x, std::int32_t y) const {
  const std::int32_t length = std::max(1, (vertical_ ? Rect.h : Rect.w) - kThumbSize);
  std::int32_t at = vertical_ ? length - (y - kThumbSize / 2) : x - kThumbSize / 2;
  at = std::clamp(at, 0, length);
  const std::int64_t span = static_cast<std::int64_t>(last_) - first_;
  return static_cast<std::int32_t>(first_ + (span * at + (span >= 0 ? length / 2 : -length / 2)) / length);
}

void CValueBar::MoveTo(std::int32_t value) {
  const std::int32_t old = value_;
  SetValue(value);
  if (value_ == old) return;
  if (vertical_) Notify(dragging_ ? ncVBarTracked : ncVBarMoved);
  else Notify(dragging_ ? ncHBarTracked : ncHBarMoved);
}

void CValueBar::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    if (Options & view::ofSelectable) Select();
    MoveTo(ValueAt(event->X(), event->Y));
    dragging_ = true;
    BeginCaptureMouse();
    StopEvent(event);
    return;
  }
  if ((event->Kind == vcore::evMouseMove || event->Kind == vcore::evMouseAuto) && dragging_) {
    MoveTo(ValueAt(event->X(), event->Y));
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseUp && dragging_) {
    dragging_ = false;
    EndCaptureMouse();
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) {
    const std::int32_t dir = last_ >= first_ ? 1 : -1;
    switch (vcore::KeyVirtual(event->Code)) {
      case vcore::VK_RIGHT:
      case vcore::VK_UP: MoveTo(value_ + dir * Step); StopEvent(event); return;
      case vcore::VK_LEFT:
      case vcore::VK_DOWN: MoveTo(value_ - dir * Step); StopEvent(event); return;
      case vcore::VK_HOME: MoveTo(first_); StopEvent(event); return;
      case vcore::VK_END: MoveTo(last_); StopEvent(event); return;
      default: break;
    }
  }
  view::CView::ReceiveEvent(event);
}

void CValueBar::PaintView() {
  UseContext(gckDefault);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  UseContext(gckRaised);
  if (vertical_) vgr::BorderFrame((Rect.w - kTrackWidth) / 2, kThumbSize / 2, kTrackWidth, Rect.h - kThumbSize, -1, vgr::bfFill);
  else vgr::BorderFrame(kThumbSize / 2, (Rect.h - kTrackWidth) / 2, Rect.w - kThumbSize, kTrackWidth, -1, vgr::bfFill);
  // The part up to the value in the bar's context.
  const TRect thumb = ThumbRect();
  UseContext(gckBar);
  if (vertical_) vgr::Rectangle((Rect.w - kTrackWidth) / 2 + 1, thumb.y, kTrackWidth - 2, Rect.h - kThumbSize / 2 - thumb.y - 1);
  else vgr::Rectangle(kThumbSize / 2 + 1, (Rect.h - kTrackWidth) / 2 + 1, thumb.x, kTrackWidth - 2);
  UseContext(dragging_ ? gckRaisedPressed : gckThumb);
  vgr::BorderFrame(thumb.x, thumb.y, thumb.w, thumb.h, 1, vgr::bfFill);
}

// --- CCountBox -----------------------------------------------------------------------------------

void CCountBox::Init(const TRect& rect, std::uint32_t high, const char* text) {
  CEditBox::Init(rect, high, text);
  FieldKind = gckField;
}

bool CCountBox::ValidateText() { return true; }

void CCountBox::SetMask(const char* mask) {
  if (mask_.empty()) unmaskedHigh_ = high_;
  mask_ = mask ? mask : "";
  high_ = mask_.empty() ? unmaskedHigh_ : std::min<std::uint32_t>(unmaskedHigh_, static_cast<std::uint32_t>(mask_.size()));
}

bool MaskAccepts(const std::string& mask, char c, std::uint32_t at) {
  if (mask.empty()) return true;
  if (at >= mask.size()) return false;
  const auto u = static_cast<unsigned char>(c);
  switch (mask[at]) {
    case kMaskDigit: return std::isdigit(u) || c == '-' || c == '+' || c == '.' || c == ' ';
    case kMaskLetter: return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    case kMaskAny: return true;
    default: return c == mask[at];
  }
}

bool CCountBox::Accepts(char c, std::uint32_t at) { return MaskAccepts(mask_, c, at); }

bool CCountBox::UpDownPressed(bool up) {
  if (up) StepUp();
  else StepDown();
  InvalidateView();
  Notify(up ? ncStepUp : ncStepDown);
  return true;
}

void CCountBox::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) &&
      event->X() >= Rect.w - kArrowWidth) {
    Select();
    StopEvent(event);
    UpDownPressed(event->Y < Rect.h / 2);
    return;
  }
  CEditBox::ReceiveEvent(event);
}

void CCountBox::PaintView() {
  UseContext(IsSelected() ? gckSelected : FieldKind);
  vgr::Rectangle(0, 0, Rect.w - kArrowWidth, Rect.h);
  PaintText(kTextX, (Rect.h - FontHeight()) / 2, FontHeight());
  // The arrows: two raised buttons in the right column.
  vgr::TGContext* arrows = UseContext(gckRaised);
  const std::int32_t half = Rect.h / 2, ax = Rect.w - kArrowWidth;
  vgr::BorderFrame(ax, 0, kArrowWidth, half, 1, vgr::bfFill);
  vgr::BorderFrame(ax, half, kArrowWidth, Rect.h - half, 1, vgr::bfFill);
  vgr::SetGCInkColor(arrows->TextColor);
  const std::int32_t cx = ax + kArrowWidth / 2;
  for (std::int32_t i = 0; i < 3; ++i) {
    vgr::Line(cx - i, half / 2 - 1 + i, cx + i, half / 2 - 1 + i);
    vgr::Line(cx - i, half + (Rect.h - half) / 2 + 1 - i, cx + i, half + (Rect.h - half) / 2 + 1 - i);
  }
  vgr::TGContext* frame = UseContext(gckThumb);
  vgr::SetGCInkColor(frame->BShadow);
  vgr::Frame(0, 0, Rect.w, Rect.h, 1);
}

// --- CIntegerCountBox ----------------------------------------------------------------------------

void CIntegerCountBox::Init(const TRect& rect, std::int32_t value, std::int32_t min, std::int32_t max,
                            std::int32_t step) {
  CCountBox::Init(rect, static_cast<std::uint32_t>(kNumberTextHigh), "");
  Min = std::min(min, max);
  Max = std::max(min, max);
  Step = step;
  value_ = std::clamp(value, Min, Max);
  UpdateText();
}

bool CIntegerCountBox::ValidateText() {
  long v = 0;
  return ReadLong(text_, v) && v >= Min && v <= Max;
}

std::int32_t CIntegerCountBox::GetValue() {
  long v = 0;
  if (ReadLong(text_, v) && v >= Min && v <= Max) value_ = static_cast<std::int32_t>(v);
  return value_;
}

void CIntegerCountBox::SetValue(std::int32_t value) {
  value_ = std::clamp(value, Min, Max);
  UpdateText();
}

void CIntegerCountBox::StepUp() {
  const std::int64_t v = static_cast<std::int64_t>(GetValue()) + Step;
  SetValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(v, Min, Max)));
}

void CIntegerCountBox::StepDown() {
  const std::int64_t v = static_cast<std::int64_t>(GetValue()) - Step;
  SetValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(v, Min, Max)));
}

void CIntegerCountBox::UpdateText() { CEditBox::SetText(std::to_string(value_).c_str()); }

// --- CRealCountBox -------------------------------------------------------------------------------

void CRealCountBox::Init(const TRect& rect, double value, double min, double max, double step,
                         std::uint32_t decimals) {
  CCountBox::Init(rect, static_cast<std::uint32_t>(kNumberTextHigh), "");
  Min = std::min(min, max);
  Max = std::max(min, max);
  Step = step;
  Decimals = std::min<std::uint32_t>(decimals, 15);
  value_ = std::clamp(value, Min, Max);
  UpdateText();
}

bool CRealCountBox::ValidateText() {
  double v = 0;
  return ReadDouble(text_, v) && v >= Min && v <= Max;
}

double CRealCountBox::GetValue() {
  double v = 0;
  if (ReadDouble(text_, v) && v >= Min && v <= Max) value_ = v;
  return value_;
}

void CRealCountBox::SetValue(double value) {
  value_ = std::clamp(value, Min, Max);
  UpdateText();
}

void CRealCountBox::StepUp() { SetValue(GetValue() + Step); }
void CRealCountBox::StepDown() { SetValue(GetValue() - Step); }

void CRealCountBox::UpdateText() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(Decimals), value_);
  CEditBox::SetText(buf);
}

// --- CShadedLine ---------------------------------------------------------------------------------

void CShadedLine::Init(const TRect& rect) {
  CView::Init(rect);
  Options &= ~view::ofSelectable;
}

void CShadedLine::PaintView() {
  vgr::TGContext* gc = UseContext(gckDefault);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (Rect.w >= Rect.h) {
    const std::int32_t y = Rect.h / 2 - 1;
    vgr::SetGCInkColor(gc->BShadow);
    vgr::Line(0, y, Rect.w - 1, y);
    vgr::SetGCInkColor(gc->TShadow);
    vgr::Line(0, y + 1, Rect.w - 1, y + 1);
  } else {
    const std::int32_t x = Rect.w / 2 - 1;
    vgr::SetGCInkColor(gc->BShadow);
    vgr::Line(x, 0, x, Rect.h - 1);
    vgr::SetGCInkColor(gc->TShadow);
    vgr::Line(x + 1, 0, x + 1, Rect.h - 1);
  }
}

// --- CIconButton ---------------------------------------------------------------------------------

void CIconButton::Init(const TRect& rect, vgr::TIcon icon, vgr::TIcon greyIcon, const char* text,
                       std::uint32_t command) {
  CButton::Init(rect, text, command);
  Icon = icon;
  GreyIcon = greyIcon;
}

void CIconButton::PaintView() {
  const bool down = Held();
  UseContext(down ? gckToolButtonPressed : gckToolButton);
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, down ? -1 : 1, vgr::bfFill);
  const vgr::TIcon icon = IsDisabled() && GreyIcon ? GreyIcon : Icon;
  std::int32_t iw = 0, ih = 0;
  if (icon) vgr::GetIconSize(icon, iw, ih);
  const std::int32_t tw = text_.empty() ? 0 : TextWidth(text_);
  const std::int32_t gap = icon && tw ? kIconTextGap : 0;
  const std::int32_t shift = down ? 1 : 0;
  std::int32_t x = (Rect.w - iw - gap - tw) / 2 + shift;
  if (icon) vgr::PutIcon(x, (Rect.h - ih) / 2 + shift, icon);
  x += iw + gap;
  if (tw) TextAt(x, (Rect.h - FontHeight()) / 2 + shift, text_);
}

}  // namespace vcont
