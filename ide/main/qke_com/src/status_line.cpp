// The visual editor's status line: its layout, painting, the coordinate
// text and the guide-line display, and the count boxes' commands.
#include "qke_com/status_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qke_com/commands.h"
#include "views/vcore.h"
#include "views/vscreen.h"

namespace qke_com {

namespace {

const char* const kHelpLabel = "Nápověda: "_cz;
const char* const kRemarkLabel = "Poznámka: "_cz;
const char* const kNoText = "<není zadána>"_cz;
constexpr char kXLabel[] = "DataView x:";
constexpr char kYLabel[] = "y:";
constexpr std::int32_t kLabelExtra = 6;
constexpr std::int32_t kFirstColumn = 200;
constexpr std::int32_t kSecondColumn = 300;
constexpr std::int32_t kIconSide = 20;
constexpr std::int32_t kBoxWidth = 55;

vgr::HFONT StatusFont(view::CView& v) {
  vgr::TGContext* gc = v.GetPGContext(view::gckStatus);
  return gc != nullptr && gc->Font != nullptr ? gc->Font : vgr::DefaultFont();
}

bool Empty(const vcom::CRect& r) { return r.width <= 0 || r.height <= 0; }

// How many characters of the text fit into the width: a text is cut at
// the border of its column, never wrapped.
DWORD Fitting(vgr::HFONT font, const char* text, DWORD length, std::int32_t width) {
  DWORD n = length;
  while (n > 0 && vgr::GetTextW2(font, n, text) > width) --n;
  return n;
}

}  // namespace

void FormatCoordinates(const TEditorStatus& s, bool countGiven, char* text) {
  text[0] = '\0';
  if ((countGiven && s.Count == 0) || Empty(s.First)) return;
  const bool second = !Empty(s.Second);
  std::string out = '(' + std::to_string(s.Count) + ") ";
  const auto part = [&](const char* name, std::int32_t a, std::int32_t b, bool first) {
    if (!first) out += ", ";
    out += name;
    out += '=';
    out += std::to_string(a);
    if (second) out += ':' + std::to_string(b);
  };
  part("x", s.First.x, s.Second.x, true);
  part("y", s.First.y, s.Second.y, false);
  part("w", s.First.width, s.Second.width, false);
  part("d", s.First.height, s.Second.height, false);
  const std::size_t n = std::min<std::size_t>(out.size(), kCoordinatesHigh);
  std::memcpy(text, out.data(), n);
  text[n] = '\0';
}

CEditorStatusView::CEditorStatusView() {
  GCKind = view::gckStatus;
  const vgr::HFONT font = StatusFont(*this);
  LabelWidth = std::max(vgr::GetTextW2(font, DWORD(std::strlen(kHelpLabel)), kHelpLabel),
                        vgr::GetTextW2(font, DWORD(std::strlen(kRemarkLabel)), kRemarkLabel)) +
               kLabelExtra;
}

std::int32_t CEditorStatusView::FontHeight() const {
  return vgr::GetTextD(StatusFont(*const_cast<CEditorStatusView*>(this)));
}
std::int32_t CEditorStatusView::RowHeight() const { return std::max(FontHeight(), kIconSide) + Gap; }
std::int32_t CEditorStatusView::ComputedHeight() const {
  std::int32_t h = Gap;
  if (ShowsLine(kStatusHelpLine)) h += FontHeight() + Gap;
  if (ShowsLine(kStatusRemarkLine)) h += FontHeight() + Gap;
  return h + RowHeight();
}

void CEditorStatusView::Init(const vcore::TRect& rect, TEditorStatus* status) {
  Pending = 0;
  Status = status;
  std::int32_t a = kFirstColumn, b = kSecondColumn;
  utilkit::ScaleToDisplay(a, b);
  FirstWidth = a;
  SecondWidth = b;
  Gap = 2;
  view::CNodeView::Init(vcore::TRect{rect.x, rect.y, rect.w, ComputedHeight()});
  const std::int32_t boxH = RowHeight() - 2 * Gap;
  for (int k = 0; k < 2; ++k) {
    auto* box = new vcont::CIntegerCountBox;
    box->Init(vcore::TRect{0, 0, kBoxWidth, boxH}, 1, 1, 1, 1);
    // Its notifications come here (not to the window at the top), to be
    // turned into the visual editor's commands.
    box->Receiver = this;
    Register(box);
    box->SetDisable(true);
    auto* label = new vcont::CSelectableText;
    label->Init(vcore::TRect{Rect.x, Rect.y, 0, 0}, k == 0 ? kXLabel : kYLabel, box);
    Register(label);
    label->SetDisable(true);
    (k == 0 ? XBox : YBox) = box;
    (k == 0 ? XLabel : YLabel) = label;
  }
  NewRect(Rect);
}

void CEditorStatusView::NewRect(const vcore::TRect& rect) {
  // The computed height whatever is asked, with the bottom edge where it
  // was asked: a window placing its status bar by the height it had
  // before the optional lines changed gets it inside its frame.
  vcore::TRect r = rect;
  r.h = ComputedHeight();
  r.y = rect.y + rect.h - r.h;
  view::CNodeView::NewRect(r);
  const std::int32_t rowH = RowHeight();
  const std::int32_t rowTop = Rect.h - rowH;
  TextX = FirstWidth + 4;
  TextY = rowTop + (rowH - FontHeight()) / 2;
  if (XBox == nullptr) return;
  const vgr::HFONT font = StatusFont(*this);
  const auto place = [&](view::CView* v, std::int32_t x, std::int32_t w, std::int32_t h) {
    v->NewRect(vcore::TRect{x, rowTop + (rowH - h) / 2, w, h});
  };
  std::int32_t x = FirstWidth + SecondWidth + 4 * Gap;
  const std::int32_t xw = vgr::GetTextW2(font, DWORD(std::strlen(kXLabel)), kXLabel);
  place(XLabel, x, xw, FontHeight());
  x += xw + Gap;
  place(XBox, x, kBoxWidth, XBox->Rect.h);
  x += kBoxWidth + 2 * Gap;
  const std::int32_t yw = vgr::GetTextW2(font, DWORD(std::strlen(kYLabel)), kYLabel);
  place(YLabel, x, yw, FontHeight());
  x += yw + Gap;
  place(YBox, x, kBoxWidth, YBox->Rect.h);
}

void CEditorStatusView::PaintView() {
  const vgr::HFONT font = StatusFont(*this);
  const std::int32_t fh = FontHeight();
  const std::int32_t frame = vcore::HeightOfFrame;
  std::int32_t y = 0;
  vgr::Rectangle(0, 0, Rect.w, Gap);
  y += Gap;
  const auto textLine = [&](const char* label, DWORD length, const char* text) {
    vgr::Rectangle(0, y, Rect.w, fh + Gap);
    vgr::OutTextXY2(2 * Gap, y, DWORD(std::strlen(label)), label);
    const char* shown = length > 0 && text != nullptr ? text : kNoText;
    const DWORD n = length > 0 && text != nullptr ? length : DWORD(std::strlen(kNoText));
    vgr::OutTextXY2(LabelWidth, y, Fitting(font, shown, n, Rect.w - LabelWidth - 2 * Gap), shown);
    y += fh + Gap;
  };
  if (ShowsLine(kStatusHelpLine)) textLine(kHelpLabel, Status->HelpLength, Status->Help);
  if (ShowsLine(kStatusRemarkLine)) textLine(kRemarkLabel, Status->RemarkLength, Status->Remark);
  const std::int32_t rowH = Rect.h - y;
  // The name column.
  vgr::ShadedFrameFill(0, y, FirstWidth - Gap, rowH, frame);
  std::int32_t x = 2 * Gap;
  if (Status != nullptr && Status->ClassIcon != nullptr) {
    vgr::PutIcon(Gap, y + 1, Status->ClassIcon);
    x = Gap + kIconSide + 2 * Gap;
  }
  if (Status != nullptr && Status->Name != nullptr) {
    vgr::OutTextXY2(x, y + (rowH - fh) / 2,
                    Fitting(font, Status->Name, DWORD(std::strlen(Status->Name)), FirstWidth - Gap - x), Status->Name);
  }
  // The separator, the coordinate column, the separator, the rest.
  vgr::Rectangle(FirstWidth - Gap, y, Gap, rowH);
  vgr::ShadedFrameFill(FirstWidth, y, SecondWidth - Gap, rowH, frame);
  if (Status != nullptr && Status->Coordinates[0] != '\0')
    vgr::OutTextXY2(FirstWidth + 2 * Gap, y + (rowH - fh) / 2, DWORD(std::strlen(Status->Coordinates)),
                    Status->Coordinates);
  vgr::Rectangle(FirstWidth + SecondWidth - Gap, y, Gap, rowH);
  vgr::ShadedFrameFill(FirstWidth + SecondWidth, y, std::max(0, Rect.w - FirstWidth - SecondWidth), rowH, frame);
}

void CEditorStatusView::ReceiveEvent(vcore::TEvent* event) {
  view::CNodeView::ReceiveEvent(event);
  if (event->Kind != vcore::evCommand) return;
  if (event->Code != vcont::ncTextChanged && event->Code != vcont::ncStepUp && event->Code != vcont::ncStepDown)
    return;
  DWORD command = 0;
  if (event->Data == XBox) command = cmDataViewX;
  else if (event->Data == YBox) command = cmDataViewY;
  if (command == 0 || Editor == nullptr) return;
  vcore::TEvent forwarded;
  forwarded.Kind = ekPageCommand;
  forwarded.Code = command;
  Editor->ReceiveEvent(&forwarded);
}

void CEditorStatusView::RepaintCoordinates() {
  InvalidateRect(vcore::TRect{FirstWidth, Rect.h - RowHeight(), SecondWidth, RowHeight()});
}

void CEditorStatusView::ShowRects(const vcom::CRect* first, const vcom::CRect* second, const DWORD* count,
                                  bool immediate) {
  if (Status == nullptr) return;
  if (count != nullptr) Status->Count = *count;
  if (first != nullptr) {
    Status->First = *first;
    Status->Second = second != nullptr ? *second : vcom::CRect();
  }
  FormatCoordinates(*Status, count != nullptr, Status->Coordinates);
  RepaintCoordinates();
  (void)immediate;  // the framework paints invalidated areas at once here
}

void CEditorStatusView::ShowGuideLine(std::int32_t coordinate, bool vertical) {
  if (Status == nullptr) return;
  Pending = 1;
  const std::string text = std::string(vertical ? "y = [" : "x = [") + std::to_string(coordinate) + "]";
  std::snprintf(Status->Coordinates, sizeof Status->Coordinates, "%s", text.c_str());
  RepaintCoordinates();
}

void CEditorStatusView::RestoreRects() {
  if (!Pending || Status == nullptr) return;
  Pending = 0;
  const vcom::CRect first = Status->First, second = Status->Second;
  const DWORD count = Status->Count;
  ShowRects(&first, &second, &count, true);
}

void CEditorStatusView::InvalidateNameArea() {
  InvalidateRect(vcore::TRect{1, Rect.h - RowHeight(), FirstWidth, RowHeight()});
}

void CEditorStatusView::InvalidateTextLines(bool help, bool remark) {
  std::int32_t y = Gap;
  const std::int32_t fh = FontHeight();
  if (ShowsLine(kStatusHelpLine)) {
    if (help) InvalidateRect(vcore::TRect{LabelWidth, y, Rect.w - LabelWidth, fh});
    y += fh + Gap;
  }
  if (ShowsLine(kStatusRemarkLine) && remark) InvalidateRect(vcore::TRect{LabelWidth, y, Rect.w - LabelWidth, fh});
}

}  // namespace qke_com
