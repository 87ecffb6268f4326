// The tree viewer: its elements, the pane that paints the open rows and
// takes the mouse and the keys, and the viewer that holds both.
#include "views/vtreeview.h"

#include <algorithm>
#include <cstdlib>

#include "views/vgr.h"
#include "views/view.h"

namespace vcont {

namespace {

constexpr std::int32_t kRowSpacing = 2;  // added to the font's line height
constexpr std::int32_t kLeftInset = 3;   // the first level's box from the pane's left edge
constexpr std::int32_t kWheelNotch = 120;
constexpr std::int32_t kWheelRows = 3;
constexpr std::uint32_t kEditTimerId = 1;  // the pane's timer of an edit request
// The stock parameters.
constexpr std::uint32_t kStockIndent = 16;
constexpr std::uint32_t kStockButtonSize = 9;
constexpr std::uint32_t kStockTextGap = 3;
constexpr vgr::TColor kStockLineColour = 0x808080;

// tpoOwnLineColours is not among the options, so PaintRow draws lines and boxes in the context's
// ink; the two colours set here take effect once a caller adds that option.
TTreeParameters StockParameters() {
  TTreeParameters p;
  p.Words[tpOptions] = tpoLines | tpoButtons;
  p.Words[tpIndent] = kStockIndent;
  p.Words[tpButtonSize] = kStockButtonSize;
  p.Words[tpTextGap] = kStockTextGap;
  p.Words[tpLineColour] = kStockLineColour;
  p.Words[tpButtonColour] = kStockLineColour;
  return p;
}

// The x of a level's box centre.
std::int32_t BoxCentre(const TTreeParameters& p, std::int32_t level) {
  // With the stock parameters level 0 gives 3 + 0 + 4 = 7 and level 2 gives 3 + 32 + 4 = 39.
  return kLeftInset + level * std::int32_t(p.Words[tpIndent]) + std::int32_t(p.Words[tpButtonSize]) / 2;
}

// Where an element's icons begin, from the row's left edge.
std::int32_t LabelX(const TTreeParameters& p, std::int32_t level) {
  // With the stock parameters level 0 gives 3 + 0 + 9 + 3 = 15 and level 2 gives 47. Painting,
  // measuring and the mouse all take the label's place from here, so they have to change together.
  return kLeftInset + level * std::int32_t(p.Words[tpIndent]) + std::int32_t(p.Words[tpButtonSize]) +
         std::int32_t(p.Words[tpTextGap]);
}

// The second icon shows while the element is open; an element without one keeps its first icon in
// both states.
vgr::TIcon ShownIcon(const CTreeViewerTreeElem* e) {
  return e->Expanded() && e->SecondIcon != nullptr ? e->SecondIcon : e->Icon;
}

// Every other pixel of a line, in the current ink.
void DottedHorizontal(std::int32_t x1, std::int32_t x2, std::int32_t y) {
  for (std::int32_t x = x1; x <= x2; x += 2) vgr::Plot(x, y);
}
void DottedVertical(std::int32_t x, std::int32_t y1, std::int32_t y2) {
  for (std::int32_t y = y1; y <= y2; y += 2) vgr::Plot(x, y);
}

// Next in depth-first order, open or not; with shownOnly the children of
// closed branches are passed over.
CTreeViewerTreeElem* NextOf(CTreeViewerTreeElem* e, bool shownOnly,
                            const std::vector<std::unique_ptr<CTreeViewerTreeElem>>& roots) {
  if (e == nullptr) return nullptr;
  // Down to the first child if there is one to visit.
  if (!e->Children().empty() && (!shownOnly || e->Expanded())) return e->Children().front().get();
  // Otherwise the next sibling of the element, or of the nearest ancestor that has one. With A
  // holding A1 and A2, followed by B, the order is A, A1, A2, B; with shownOnly and A closed it is
  // A, B. Null after the last element.
  for (CTreeViewerTreeElem* at = e; at != nullptr; at = at->Parent()) {
    // Elements of the first level have no parent; their siblings are the viewer's roots.
    const auto& siblings = at->Parent() != nullptr ? at->Parent()->Children() : roots;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == at; });
    if (it != siblings.end() && ++it != siblings.end()) return it->get();
  }
  return nullptr;
}

}  // namespace

// --- Elements ------------------------------------------------------------------------------------

CTreeViewerTreeElem::~CTreeViewerTreeElem() = default;

std::int32_t CTreeViewerTreeElem::Level() const {
  std::int32_t level = 0;
  for (const CTreeViewerTreeElem* p = parent_; p != nullptr; p = p->parent_) ++level;
  return level;
}

// Stores the size for later use by the mouse and by GetElementRect. Width runs from the row's left
// edge, indent included: at level 1 with the stock parameters, no icon and a text 40 wide, it is
// 31 + 40 = 71. It goes stale when the level, icon, font, text or parameters change, until this
// runs again.
void CTreeViewerTreeElem::CountDimension() {
  if (viewer_ == nullptr) return;
  TTreeParameters p;
  viewer_->FillParameters(p);
  const std::int32_t w = LabelX(p, Level()) + IconWidth();
  vgr::HFONT font = Font;
  // The same choice of font as in PaintTexts: the element's own, then the context's, then the
  // default. If the two differed, the measured width would not fit the painted text.
  if (font == nullptr) {
    vgr::TGContext* gc = viewer_->GetPGContext(gckList);
    font = gc->Font != nullptr ? gc->Font : vgr::DefaultFont();
  }
  Width = w + vgr::GetTextW2(font, std::uint32_t(Text.size()), Text.data());
  Height = viewer_->ItemHeight();
}

void CTreeViewerTreeElem::PaintContent(const TItemPaint& at) {
  const TTextPiece piece{&Text, Font};
  PaintTexts(at, &piece, 1);
}

// Paints the pieces side by side on one line, each in its own font or the base one. The colours
// are shared by the whole line.
void CTreeViewerTreeElem::PaintTexts(const TItemPaint& at, const TTextPiece* pieces, std::size_t count) {
  if (viewer_ == nullptr || viewer_->Pane == nullptr) return;
  CTreeViewerPane* pane = viewer_->Pane;
  // A copy, because the colours and the font are changed below and the pane's context serves the
  // other rows too.
  vgr::TGContext text = *pane->GetPGContext(at.Selected ? gckSelected : gckList);
  text.Flags &= std::uint8_t(~vgr::gcOwned);
  // The system highlight colours are used only with the stock selection context. A selected
  // element under a context of the viewer's own goes on to the next tests, so a disabled or
  // coloured element keeps its text colour there.
  if (at.Selected && pane->GetPGContext(gckSelected) == vcore::GCArray(gckSelected)) {
    text.PaperColor = vcore::WindowsColor[vcore::wcHighlight];
    text.TextColor = vcore::WindowsColor[vcore::wcHighlightText];
  } else if ((Flags & tfDisabled) != 0) {
    text.TextColor = vcore::WindowsColor[vcore::wcGrayText];
  } else if (TextColor != kDefaultTextColor) {
    text.TextColor = TextColor;
  }
  text.TextJustify = vgr::tjLeft | vgr::tjTop;
  const vgr::HFONT base = text.Font != nullptr ? text.Font : vgr::DefaultFont();
  const auto fontOf = [&](const TTextPiece& p) { return p.Font != nullptr ? p.Font : base; };
  // The full width is needed before the first piece is drawn, since the selection's background
  // goes beneath all of them.
  std::int32_t tw = 0;
  for (std::size_t k = 0; k < count; ++k)
    tw += vgr::GetTextW2(fontOf(pieces[k]), std::uint32_t(pieces[k].Text->size()), pieces[k].Text->data());
  vgr::SetGContext(&text);
  // One pixel wider than the text on each side: a text 40 wide at x 50 fills 49 to 90, and the
  // focus frame below runs along those same columns.
  if (at.Selected) vgr::Rectangle(at.X - 1, at.Y, tw + 2, at.H);
  std::int32_t x = at.X;
  for (std::size_t k = 0; k < count; ++k) {
    const vgr::HFONT font = fontOf(pieces[k]);
    text.Font = font;
    vgr::SetGContext(&text);
    const std::string& t = *pieces[k].Text;
    // Each piece is centred by its own font's height, so in a row of 20 a font 14 high starts 3
    // down.
    vgr::OutTextXY2(x, at.Y + (at.H - vgr::GetTextD(font)) / 2, std::uint32_t(t.size()), t.data());
    x += vgr::GetTextW2(font, std::uint32_t(t.size()), t.data());
  }
  if (at.Focused) {
    // The focus: a dotted frame around the selected text.
    vgr::SetGCInkColor(text.TextColor);
    DottedHorizontal(at.X - 1, at.X + tw, at.Y);
    DottedHorizontal(at.X - 1, at.X + tw, at.Y + at.H - 1);
    DottedVertical(at.X - 1, at.Y, at.Y + at.H - 1);
    DottedVertical(at.X + tw, at.Y, at.Y + at.H - 1);
  }
}

// The icon's width plus the gap after it, or 0 without an icon. It follows the icon being shown,
// so opening or closing an element may change its Width; TreeUpdated measures it again.
std::int32_t CTreeViewerTreeElem::IconWidth() const {
  vgr::TIcon icon = ShownIcon(this);
  if (icon == nullptr || viewer_ == nullptr) return 0;
  TTreeParameters p;
  viewer_->FillParameters(p);
  std::int32_t iw = 0, ih = 0;
  vgr::GetIconSize(icon, iw, ih);
  return iw + std::int32_t(p.Words[tpTextGap]);
}

// --- Pane ----------------------------------------------------------------------------------------

CTreeViewerPane::~CTreeViewerPane() { view::ForgetTimerId(this, kEditTimerId); }

void CTreeViewerPane::Init(const TRect& rect, CTreeViewer* viewer) {
  CControl::Init(rect);
  Viewer = viewer;
}

vgr::TGContext* CTreeViewerPane::GetPGContext(std::uint32_t kind) {
  // The pane paints with the contexts its viewer answers.
  return Viewer != nullptr ? Viewer->GetPGContext(kind) : CControl::GetPGContext(kind);
}

// Counts the elements that are not inside a closed branch. The rows are not stored: this, RowOf
// and ElementAt each walk the tree from the first root.
std::int32_t CTreeViewerPane::RowCount() const {
  std::int32_t n = 0;
  if (Viewer == nullptr) return 0;
  for (CTreeViewerTreeElem* e = Viewer->Roots().empty() ? nullptr : Viewer->Roots().front().get(); e != nullptr;
       e = NextOf(e, true, Viewer->Roots()))
    ++n;
  return n;
}

// Gives -1 for an element inside a closed branch, as it has no row.
std::int32_t CTreeViewerPane::RowOf(CTreeViewerTreeElem* elem) const {
  if (Viewer == nullptr || elem == nullptr) return -1;
  std::int32_t row = 0;
  for (CTreeViewerTreeElem* e = Viewer->Roots().empty() ? nullptr : Viewer->Roots().front().get(); e != nullptr;
       e = NextOf(e, true, Viewer->Roots()), ++row)
    if (e == elem) return row;
  return -1;
}

// The reverse of RowOf; null for a row past the last one.
CTreeViewerTreeElem* CTreeViewerPane::ElementAt(std::int32_t row) const {
  if (Viewer == nullptr || row < 0) return nullptr;
  CTreeViewerTreeElem* e = Viewer->Roots().empty() ? nullptr : Viewer->Roots().front().get();
  for (; e != nullptr && row > 0; --row) e = NextOf(e, true, Viewer->Roots());
  return e;
}

// Keeps the last page full where it can: with 25 rows and room for 10, top_ is at most 15. A row
// cut off at the bottom does not count as room, and with fewer rows than room top_ is 0.
void CTreeViewerPane::ClampTop() {
  const std::int32_t rows = std::max(1, Rect.h / std::max(1, Viewer ? Viewer->ItemHeight() : 1));
  top_ = std::clamp(top_, 0, std::max(0, RowCount() - rows));
}

// Scrolls by the least that brings the row into view: from top_ 0 with 10 rows visible, row 12
// gives top_ 3. It does not repaint, so the callers invalidate the pane afterwards. A row of -1 is
// ignored.
void CTreeViewerPane::ShowRow(std::int32_t row) {
  if (row < 0 || Viewer == nullptr) return;
  const std::int32_t rows = std::max(1, Rect.h / std::max(1, Viewer->ItemHeight()));
  if (row < top_) top_ = row;
  else if (row >= top_ + rows) top_ = row - rows + 1;
}

// The rectangle is in the viewer's coordinates, as the pane's own place is added. It fails with an
// empty rect for an element without a row, but a row scrolled out of view still gets one, which
// may lie outside the pane.
qk::BOOL CTreeViewerPane::GetElementRect(CTreeViewerTreeElem* elem, std::uint32_t flag, TRect& rect) {
  rect = {};
  const std::int32_t row = RowOf(elem);
  if (row < 0 || Viewer == nullptr) return 0;
  const std::int32_t h = Viewer->ItemHeight();
  rect = {Rect.x, Rect.y + (row - top_) * h, Rect.w, h};
  // The label begins at the icon and ends with the text. Width is counted from the row's left
  // edge, so the label's x is taken off it.
  if (flag == erLabel) {
    TTreeParameters p;
    Viewer->FillParameters(p);
    const std::int32_t x = LabelX(p, elem->Level());
    rect.x += x;
    rect.w = std::max(0, elem->Width - x);
  }
  return 1;
}

// Draws one row from the back to the front: lines, box, icon, text. The y is relative to the pane.
// A local context is still set on return, so the next row and the end of PaintView set their own.
void CTreeViewerPane::PaintRow(CTreeViewerTreeElem* e, std::int32_t y, std::int32_t h) {
  TTreeParameters p;
  Viewer->FillParameters(p);
  const bool selected = e == Viewer->GetSelectedItem();
  const std::int32_t level = e->Level();
  const std::int32_t labelX = LabelX(p, level);
  const std::int32_t mid = y + h / 2;
  const bool own = (p.Words[tpOptions] & tpoOwnLineColours) != 0;
  vgr::TGContext rowLook = *GetPGContext(gckList);
  rowLook.Flags &= std::uint8_t(~vgr::gcOwned);
  vgr::SetGContext(&rowLook);
  if ((p.Words[tpOptions] & tpoLines) != 0) {
    // The lines of this row: up to the parent's line, and down along the
    // level while a sibling follows; the lines of the ancestors that have
    // siblings below.
    vgr::SetGCInkColor(own ? p.Words[tpLineColour] : rowLook.InkColor);
    const std::int32_t cx = BoxCentre(p, level);
    // True when another sibling comes after the element, which means its level's line has to go on
    // below this row.
    const auto hasNext = [&](CTreeViewerTreeElem* x) {
      const auto& sib = x->Parent() != nullptr ? x->Parent()->Children() : Viewer->Roots();
      return !sib.empty() && sib.back().get() != x;
    };
    DottedHorizontal(cx, labelX - 2, mid);
    const bool first = level == 0 && !Viewer->Roots().empty() && Viewer->Roots().front().get() == e;
    // The first root has nothing above it, so its line starts at the middle; a last sibling's line
    // ends there.
    DottedVertical(cx, first ? mid : y, hasNext(e) ? y + h - 1 : mid);
    // Here l is the level of ancestor a: for an element at level 2 the parent's line is tested at
    // level 1 and the grandparent's at level 0.
    std::int32_t l = level - 1;
    for (CTreeViewerTreeElem* a = e->Parent(); a != nullptr; a = a->Parent(), --l)
      if (hasNext(a)) DottedVertical(BoxCentre(p, l), y, y + h - 1);
  }
  if ((p.Words[tpOptions] & tpoButtons) != 0 && !e->Children().empty()) {
    const std::int32_t s = std::int32_t(p.Words[tpButtonSize]);
    // SetParameters keeps the side odd, so the box has a true middle. With a side of 9 it starts 4
    // before the centre, and the bar runs from bx + 2 to bx + 6.
    const std::int32_t bx = BoxCentre(p, level) - s / 2, by = mid - s / 2;
    vgr::TGContext box = rowLook;
    box.InkColor = own ? p.Words[tpButtonColour] : rowLook.InkColor;
    vgr::SetGContext(&box);
    vgr::Box(bx, by, s, s);
    vgr::SetGCInkColor(rowLook.TextColor);
    vgr::Line(bx + 2, mid, bx + s - 3, mid);
    // The upright bar turns the minus of an open branch into the plus of a closed one.
    if (!e->Expanded()) vgr::Line(bx + s / 2, by + 2, bx + s / 2, by + s - 3);
    // The box context ends with this block, so the row's own is set again before anything else is
    // drawn.
    vgr::SetGContext(&rowLook);
  }
  std::int32_t x = labelX;
  if (vgr::TIcon icon = ShownIcon(e)) {
    std::int32_t iw = 0, ih = 0;
    vgr::GetIconSize(icon, iw, ih);
    vgr::PutIcon(x, y + (h - ih) / 2, icon);
    x += iw + std::int32_t(p.Words[tpTextGap]);
  }
  TItemPaint at;
  at.X = x;
  at.Y = y;
  at.H = h;
  at.Selected = selected;
  // The frame shows only while the pane itself is selected; the selected background stays without
  // it.
  at.Focused = e == Viewer->GetFocusedItem() && IsSelected();
  e->PaintContent(at);
}

void CTreeViewerPane::PaintView() {
  UseContext(gckList);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (Viewer == nullptr) return;
  const std::int32_t h = std::max(1, Viewer->ItemHeight());
  std::int32_t y = 0;
  // Starts at the top row and goes on while a row begins inside the pane, so the last one may be
  // cut off. Going from element to element spares a walk from the root for each row.
  for (CTreeViewerTreeElem* e = ElementAt(top_); e != nullptr && y < Rect.h; e = NextOf(e, true, Viewer->Roots()))
    PaintRow(e, y, h), y += h;
  // The rows leave local contexts of their own set, which no longer exist by now; this puts a
  // lasting one in their place.
  UseContext(gckList);
}

void CTreeViewerPane::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0 || Viewer == nullptr) return;
  const std::int32_t h = std::max(1, Viewer->ItemHeight());
  CTreeViewerTreeElem* focus = Viewer->GetFocusedItem();
  if (event->Kind == vcore::evTimerId && event->Code == kEditTimerId) {
    // The timer is dropped at its first tick, which makes it a single delay; ArmEditRequest
    // registers it anew for the next request.
    view::ForgetTimerId(this, kEditTimerId);
    Viewer->TellEditRequest();
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseDown) {
    // Each press drops an edit request that is still waiting, so the second press of a double
    // click does not end in an edit.
    Viewer->CancelEditRequest();
    if ((Options & view::ofSelectable) != 0) Select();
    StopEvent(event);
    // Integer division rounds towards zero, so without the test a y of -5 would give 0 and hit the
    // top row.
    CTreeViewerTreeElem* e = event->Y >= 0 ? ElementAt(top_ + event->Y / h) : nullptr;
    if (e == nullptr) return;
    TTreeParameters p;
    Viewer->FillParameters(p);
    const std::int32_t bx = BoxCentre(p, e->Level()) - std::int32_t(p.Words[tpButtonSize]) / 2;
    // Only x is compared with the box, so the strip above and below it in the same row works as
    // the button too.
    const bool onBox = !e->Children().empty() && (p.Words[tpOptions] & tpoButtons) != 0 && event->X() >= bx &&
                       event->X() < bx + std::int32_t(p.Words[tpButtonSize]);
    // A press on the button returns before UserReached, so it sends no selection report. Collapse
    // may still move the selection to the branch it closes.
    if ((event->Button() & vcore::mbLeft) != 0 && onBox) {
      if (e->Expanded()) Viewer->Collapse(e, false, true);
      else Viewer->Expand(e, false, true);
      return;
    }
    // Read before UserReached makes the element current. Read after it, the first click on an
    // element would already ask for an edit.
    const bool wasCurrent = e == Viewer->GetSelectedItem() && e == Viewer->GetFocusedItem();
    Viewer->UserReached(e);
    // The second press of a double click starts no drag.
    if ((event->Button() & vcore::mbLeft) != 0 && (event->Info & (vcore::mbLeft << 8)) == 0 &&
        (e->Flags & tfDraggable) != 0) {
      // The drag works in the viewer's coordinates, the ones ElementAtPoint takes, so the pane's
      // place is added.
      Viewer->DragPressed(e, event->X() + Rect.x, event->Y + Rect.y);
      // Moves and the release have to arrive here even when the mouse leaves the pane.
      BeginCaptureMouse();
    }
    if ((event->Button() & vcore::mbRight) != 0) {
      // Comes after UserReached, so the receiver finds the clicked element selected.
      Viewer->Report(tcContextClick);
    } else if ((event->Info & (vcore::mbLeft << 8)) != 0) {
      // A double click opens or closes a branch and confirms the element.
      if (!e->Children().empty()) {
        if (e->Expanded()) Viewer->Collapse(e, false, true);
        else Viewer->Expand(e, false, true);
      }
      // The element under the mouse is confirmed, wherever the receiver
      // moved the selection when it was pressed.
      Viewer->Confirm(e);
    } else if ((event->Button() & vcore::mbLeft) != 0 && wasCurrent) {
      // A press on the current element's text asks to edit it, unless a
      // second press makes it a double click.
      const std::int32_t textX = LabelX(p, e->Level()) + e->IconWidth();
      // The text reaches from after the icon to Width, both counted from the row's left edge; a
      // press on the icon or to the right of the text asks for nothing.
      if (event->X() >= textX && event->X() < e->Width) Viewer->ArmEditRequest(e);
    }
    return;
  }
  if (event->Kind == vcore::evMouseUp) {
    // True when the press began on a draggable element. Other presses took no capture, so there is
    // none to end.
    if (Viewer->pressed_ != nullptr || Viewer->dragged_ != nullptr) {
      EndCaptureMouse();
      Viewer->DragReleased(event->X() + Rect.x, event->Y + Rect.y, (event->Modifiers() & vcore::kcCtrl) != 0);
    }
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseMove && Viewer->pressed_ != nullptr) {
    if ((event->Button() & vcore::mbLeft) == 0) {
      // The button was released elsewhere: no drag.
      EndCaptureMouse();
      Viewer->DragReleased(event->X() + Rect.x, event->Y + Rect.y, false);
    } else {
      Viewer->DragMoved(event->X() + Rect.x, event->Y + Rect.y, (event->Modifiers() & vcore::kcCtrl) != 0);
    }
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseWheel) {
    // An Info of 120 scrolls up by 3 rows and -240 down by 6. The division comes first, so a turn
    // of less than 120 moves nothing.
    top_ -= std::int32_t(event->Info) / kWheelNotch * kWheelRows;
    ClampTop();
    InvalidateView();
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) {
    Viewer->CancelEditRequest();
    // Keys held with Ctrl or Alt go on to the base handling and do not move the selection.
    if ((event->Code & (vcore::kcCtrl | vcore::kcAlt)) != 0) {
      view::CView::ReceiveEvent(event);
      return;
    }
    // One row less than fits, so a page move keeps one row in sight: with room for 10 rows it goes
    // 9. At least 1, so that the keys still move in a very low pane.
    const std::int32_t page = std::max(1, Rect.h / h - 1);
    // Without a focus the row is -1, and Down then goes to row 0.
    const std::int32_t row = RowOf(focus), count = RowCount();
    const auto moveTo = [&](std::int32_t r) {
      if (count == 0) return;
      // Clamping lets the page keys overshoot and land on the first or last row. When that is the
      // focus already, nothing is reported.
      CTreeViewerTreeElem* e = ElementAt(std::clamp(r, 0, count - 1));
      if (e != focus) Viewer->UserReached(e);
    };
    switch (vcore::KeyVirtual(event->Code)) {
      case vcore::VK_UP: moveTo(row < 0 ? 0 : row - 1); break;
      case vcore::VK_DOWN: moveTo(row + 1); break;
      case vcore::VK_HOME: moveTo(0); break;
      case vcore::VK_END: moveTo(count - 1); break;
      case vcore::VK_PRIOR: moveTo(row - page); break;
      case vcore::VK_NEXT: moveTo(row + page); break;
      case vcore::VK_LEFT:
        // Closes an open branch, else goes to the parent.
        if (focus != nullptr && focus->Expanded() && !focus->Children().empty()) Viewer->Collapse(focus, false, true);
        else if (focus != nullptr && focus->Parent() != nullptr) Viewer->UserReached(focus->Parent());
        break;
      case vcore::VK_RIGHT:
        // Opens a closed branch, else goes to its first child.
        if (focus != nullptr && !focus->Children().empty()) {
          if (!focus->Expanded()) Viewer->Expand(focus, false, true);
          else Viewer->UserReached(focus->Children().front().get());
        }
        break;
      case vcore::VK_RETURN:
        // With no element to confirm, the key is passed on unhandled.
        if (focus == nullptr) {
          view::CView::ReceiveEvent(event);
          return;
        }
        Viewer->Confirm(focus);
        break;
      default: view::CView::ReceiveEvent(event); return;
    }
    StopEvent(event);
    return;
  }
  view::CView::ReceiveEvent(event);
}

// --- Viewer --------------------------------------------------------------------------------------

CTreeViewer::CTreeViewer() : params_(StockParameters()) {}

CTreeViewer::~CTreeViewer() {
  if (Pane != nullptr) {
    // The pane was made by CreatePane with new and belongs to the viewer, which takes it out of
    // its children before deleting it.
    Forget(Pane);
    delete Pane;
    Pane = nullptr;
  }
}

void CTreeViewer::Init(const TRect& rect) {
  CView::Init(rect);
  CreatePane();
}

void CTreeViewer::Done() {
  // The roots own the whole tree. The pointers cleared next only refer into it and would dangle if
  // they outlived it.
  roots_.clear();
  selected_ = focused_ = confirmed_ = editPending_ = editRequested_ = nullptr;
  pressed_ = dragged_ = nullptr;
  if (Pane != nullptr) view::ForgetTimerId(Pane, kEditTimerId);
  CNodeView::Done();
}

// Makes the pane the first time; a later call only ties it to this viewer again and fits it inside
// the frame. A viewer smaller than its frame gives the pane a size of 0, not a negative one.
void CTreeViewer::CreatePane() {
  if (Pane == nullptr) {
    Pane = new CTreeViewerPane;
    Pane->Init(TRect{}, this);
    RegisterFirst(Pane);
  }
  Pane->Viewer = this;
  Pane->NewRect(TRect{kFrame, kFrame, std::max(0, Rect.w - 2 * kFrame), std::max(0, Rect.h - 2 * kFrame)});
}

void CTreeViewer::NewRect(const TRect& rect) {
  CNodeView::NewRect(rect);
  if (Pane != nullptr) {
    Pane->NewRect(TRect{kFrame, kFrame, std::max(0, rect.w - 2 * kFrame), std::max(0, rect.h - 2 * kFrame)});
    // Comes after the pane has its new height: a taller pane shows more rows, and top_ may then
    // lie too far down.
    Pane->ClampTop();
  }
}

void CTreeViewer::PaintView() {
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  vgr::TGContext look = *GetPGContext(gckList);
  look.Flags &= std::uint8_t(~vgr::gcOwned);
  vgr::SetGContext(&look);
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, -kFrame, vgr::bfFill);
  vgr::SetGContext(gc);
}

void CTreeViewer::Select() {
  CNodeView::Select();
  // The pane handles the keys and draws the focus frame, so a selected viewer passes the selection
  // on to it.
  if (Pane != nullptr && Current != Pane) Pane->Select();
}

// A height set by SetHeight wins; otherwise it is the list font's height plus 2, so 13 gives 15.
// All rows share it, whatever font an element has.
std::int32_t CTreeViewer::ItemHeight() {
  if (height_ > 0) return height_;
  vgr::TGContext* gc = GetPGContext(gckList);
  return vgr::GetTextD(gc->Font != nullptr ? gc->Font : vgr::DefaultFont()) + kRowSpacing;
}

void CTreeViewer::SetHeight(std::int32_t height) {
  // A height of 0 goes back to the font's height, and a negative one counts as 0.
  height_ = std::max(0, height);
  TreeUpdated();
}

void CTreeViewer::SetParameters(const TTreeParameters& params) {
  params_ = params;
  // A box of an even side has no middle line: one pixel more.
  if (params_.Words[tpButtonSize] % 2 == 0) ++params_.Words[tpButtonSize];
  // The indent, box and gap are all part of each element's Width, so the whole tree is measured
  // again.
  TreeUpdated();
}

std::unique_ptr<CTreeViewerTreeElem> CTreeViewer::NewElement() { return std::make_unique<CTreeViewerTreeElem>(); }

// The common part of Append and Insert. With update false many elements can be added cheaply, one
// TreeUpdated at the end bringing the scroll position and the picture up to date.
CTreeViewerTreeElem* CTreeViewer::Adopt(CTreeViewerTreeElem* parent, std::size_t at, const char* text,
                                        vgr::TIcon icon, vgr::TIcon secondIcon, vgr::HFONT font,
                                        vgr::TColor textColor, bool expanded, bool update) {
  std::unique_ptr<CTreeViewerTreeElem> e = NewElement();
  CTreeViewerTreeElem* raw = e.get();
  raw->viewer_ = this;
  raw->parent_ = parent;
  raw->Text = text != nullptr ? text : "";
  raw->Icon = icon;
  raw->SecondIcon = secondIcon;
  raw->Font = font;
  raw->TextColor = textColor;
  raw->expanded_ = expanded;
  auto& list = parent != nullptr ? parent->children_ : roots_;
  // The parent's list, or roots_, owns the element from here on; the raw pointer handed back is
  // valid until the element is deleted. A place past the end means the end.
  list.insert(list.begin() + std::ptrdiff_t(std::min(at, list.size())), std::move(e));
  // Needs viewer_ and parent_ set above, since the width depends on the parameters and on the
  // level.
  raw->CountDimension();
  if (update) TreeUpdated();
  return raw;
}

CTreeViewerTreeElem* CTreeViewer::Append(CTreeViewerTreeElem* parent, const char* text, vgr::TIcon icon,
                                         vgr::TIcon secondIcon, vgr::HFONT font, vgr::TColor textColor,
                                         bool expanded, bool update) {
  // A parent that belongs to another viewer is refused with null, and nothing is created.
  if (parent != nullptr && parent->viewer_ != this) return nullptr;
  const auto& list = parent != nullptr ? parent->children_ : roots_;
  return Adopt(parent, list.size(), text, icon, secondIcon, font, textColor, expanded, update);
}

CTreeViewerTreeElem* CTreeViewer::Insert(CTreeViewerTreeElem* parent, CTreeViewerTreeElem* before, const char* text,
                                         vgr::TIcon icon, vgr::TIcon secondIcon, vgr::HFONT font,
                                         vgr::TColor textColor, bool update) {
  if (parent != nullptr && parent->viewer_ != this) return nullptr;
  const auto& list = parent != nullptr ? parent->children_ : roots_;
  // A null before, or one that is not a child of this parent, finds nothing; the element then goes
  // to the end.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == before; });
  return Adopt(parent, std::size_t(it - list.begin()), text, icon, secondIcon, font, textColor, false, update);
}

// Removes the element with everything below it. Each pointer into that branch is redirected or
// cleared first, and no report is sent about a changed selection.
void CTreeViewer::Delete(CTreeViewerTreeElem* elem, bool selectNeighbour, bool update) {
  if (elem == nullptr || elem->viewer_ != this) return;
  auto& list = elem->parent_ != nullptr ? elem->parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == elem; });
  if (it == list.end()) return;
  bool inside = false;
  // Climbs from the selection to see whether it lies in the branch being removed, the element
  // itself included.
  for (CTreeViewerTreeElem* s = selected_; s != nullptr; s = s->parent_) inside = inside || s == elem;
  if (inside) {
    CTreeViewerTreeElem* next = nullptr;
    if (selectNeighbour) {
      // The next sibling, else the previous one, else the parent, which is null for the last
      // remaining root. Without selectNeighbour the selection becomes empty.
      if (it + 1 != list.end()) next = (it + 1)->get();
      else if (it != list.begin()) next = (it - 1)->get();
      else next = elem->parent_;
    }
    selected_ = next;
  }
  // A focus inside the branch goes where the selection is now, so selected_ must have been settled
  // before this.
  for (CTreeViewerTreeElem* d = focused_; d != nullptr; d = d->parent_)
    if (d == elem) focused_ = selected_;
  for (CTreeViewerTreeElem* d = confirmed_; d != nullptr; d = d->parent_)
    if (d == elem) confirmed_ = nullptr;
  for (CTreeViewerTreeElem* d = editPending_; d != nullptr; d = d->parent_)
    if (d == elem) editPending_ = nullptr;
  for (CTreeViewerTreeElem* d = editRequested_; d != nullptr; d = d->parent_)
    if (d == elem) editRequested_ = nullptr;
  for (CTreeViewerTreeElem* d = pressed_; d != nullptr; d = d->parent_)
    if (d == elem) pressed_ = nullptr;
  for (CTreeViewerTreeElem* d = dragged_; d != nullptr; d = d->parent_)
    if (d == elem) dragged_ = nullptr;
  // This destroys the element and its children, so it has to follow the loops above, which still
  // climb through them.
  list.erase(it);
  if (update) TreeUpdated();
}

bool CTreeViewer::Move(CTreeViewerTreeElem* elem, CTreeViewerTreeElem* parent, CTreeViewerTreeElem* before,
                       bool update) {
  if (elem == nullptr || elem->viewer_ != this || (parent != nullptr && parent->viewer_ != this)) return false;
  // An element cannot go under itself or one of its own descendants: the branch would own itself
  // and be cut off from the roots.
  for (CTreeViewerTreeElem* p = parent; p != nullptr; p = p->parent_)
    if (p == elem) return false;
  auto& from = elem->parent_ != nullptr ? elem->parent_->children_ : roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == elem; });
  if (it == from.end()) return false;
  // Only the ownership moves. The element keeps its address, so the selection, the focus and
  // callers' pointers stay valid.
  std::unique_ptr<CTreeViewerTreeElem> held = std::move(*it);
  from.erase(it);
  auto& to = parent != nullptr ? parent->children_ : roots_;
  // Searched after the erase, because both lists may be the same vector and the erase would have
  // made an earlier iterator invalid.
  auto at = std::find_if(to.begin(), to.end(), [&](const auto& p) { return p.get() == before; });
  elem->parent_ = parent;
  to.insert(before != nullptr ? at : to.end(), std::move(held));
  if (update) TreeUpdated();
  return true;
}

void CTreeViewer::DeleteTree(bool update) {
  roots_.clear();
  selected_ = focused_ = confirmed_ = editPending_ = editRequested_ = nullptr;
  pressed_ = dragged_ = nullptr;
  if (update) TreeUpdated();
}

// Sets the flag on elements without children too, so they count as open if children are added
// later. The callers do the measuring and repainting.
void CTreeViewer::SetOpen(CTreeViewerTreeElem* elem, bool open, bool wholeTree) {
  elem->expanded_ = open;
  if (wholeTree)
    for (auto& c : elem->children_) SetOpen(c.get(), open, true);
}

// Opens the element itself, or its whole branch with wholeTree. Closed ancestors stay closed;
// SelectItem is what opens those.
void CTreeViewer::Expand(CTreeViewerTreeElem* elem, bool wholeTree, bool update) {
  if (elem == nullptr || elem->viewer_ != this) return;
  SetOpen(elem, true, wholeTree);
  if (update) TreeUpdated();
}

// The focus is handled like the selection below, so neither is left on an element without a row.
// No selection report is sent.
void CTreeViewer::Collapse(CTreeViewerTreeElem* elem, bool wholeTree, bool update) {
  if (elem == nullptr || elem->viewer_ != this) return;
  SetOpen(elem, false, wholeTree);
  // A selection inside the closed branch goes to the branch.
  for (CTreeViewerTreeElem* s = selected_ != nullptr ? selected_->parent_ : nullptr; s != nullptr; s = s->parent_)
    if (s == elem) selected_ = elem;
  for (CTreeViewerTreeElem* f = focused_ != nullptr ? focused_->parent_ : nullptr; f != nullptr; f = f->parent_)
    if (f == elem) focused_ = elem;
  if (update) TreeUpdated();
}

// Enough for a change inside one row; what adds, removes or hides rows needs TreeUpdated.
void CTreeViewer::Changed(CTreeViewerTreeElem* elem) {
  elem->CountDimension();
  PaintElement(elem);
}

void CTreeViewer::SetText(CTreeViewerTreeElem* elem, const char* text) {
  if (elem == nullptr || elem->viewer_ != this) return;
  elem->Text = text != nullptr ? text : "";
}

void CTreeViewer::SetTextColor(CTreeViewerTreeElem* elem, vgr::TColor color) {
  if (elem != nullptr && elem->viewer_ == this) elem->TextColor = color;
}

void CTreeViewer::SetFont(CTreeViewerTreeElem* elem, vgr::HFONT font) {
  if (elem != nullptr && elem->viewer_ == this) elem->Font = font;
}

void CTreeViewer::SetIcons(CTreeViewerTreeElem* elem, vgr::TIcon icon, vgr::TIcon secondIcon) {
  if (elem == nullptr || elem->viewer_ != this) return;
  elem->Icon = icon;
  elem->SecondIcon = secondIcon;
  Changed(elem);
}

void CTreeViewer::PaintElement(CTreeViewerTreeElem* elem) {
  TRect r;
  if (Pane == nullptr || !Pane->GetElementRect(elem, CTreeViewerPane::erRow, r)) return;
  // GetElementRect answers in the viewer's coordinates, and the pane wants its own, so its y is
  // taken off again. The full row width is repainted, since the text may have become shorter.
  Pane->InvalidateRect(TRect{0, r.y - Pane->Rect.y, Pane->Rect.w, r.h});
}

void CTreeViewer::TreeUpdated() {
  // Elements in closed branches are measured too, so their widths are right when the branch opens.
  for (CTreeViewerTreeElem* e = GetFirst(); e != nullptr; e = GetNext(e)) e->CountDimension();
  if (Pane != nullptr) {
    Pane->ClampTop();
    Pane->InvalidateView();
  }
}

CTreeViewerTreeElem* CTreeViewer::GetElementOfId(std::uint32_t id) {
  // The first match in depth-first order, closed branches included; elements that share an Id hide
  // each other.
  for (CTreeViewerTreeElem* e = GetFirst(); e != nullptr; e = GetNext(e))
    if (e->Id == id) return e;
  return nullptr;
}

// A null element clears the selection. With notify the receiver is told after the selection and
// the focus are both in place, so it can read them.
void CTreeViewer::SelectItem(CTreeViewerTreeElem* elem, bool notify) {
  if (elem != nullptr && elem->viewer_ != this) return;
  if (elem != nullptr) {
    // The ancestors are opened before the row is looked up; inside a closed branch RowOf would
    // give -1 and ShowRow would do nothing.
    for (CTreeViewerTreeElem* p = elem->parent_; p != nullptr; p = p->parent_) p->expanded_ = true;
    if (Pane != nullptr) Pane->ShowRow(Pane->RowOf(elem));
  }
  selected_ = elem;
  // While the receiver is told of the user's move, its own selection
  // leaves the focus with the user.
  if (!tellingMove_ || notify) focused_ = elem;
  if (Pane != nullptr) Pane->InvalidateView();
  if (notify) {
    // The earlier value is put back and not simply false, because the receiver may itself cause
    // another reported move during the call.
    const bool outer = tellingMove_;
    tellingMove_ = true;
    Report(tcSelectionMoved);
    tellingMove_ = outer;
  }
}

// What the mouse and the keys call. Reaching the element that is already selected brings the focus
// back to it and sends no report.
void CTreeViewer::UserReached(CTreeViewerTreeElem* elem) {
  if (elem == nullptr || elem->viewer_ != this) return;
  if (elem != selected_) {
    SelectItem(elem, true);
    return;
  }
  focused_ = elem;
  if (Pane != nullptr) {
    Pane->ShowRow(Pane->RowOf(elem));
    Pane->InvalidateView();
  }
}

void CTreeViewer::ArmEditRequest(CTreeViewerTreeElem* elem) {
  if (elem == nullptr || elem->viewer_ != this || Pane == nullptr) return;
  // Remembered until the pane's timer ticks; the pane then calls TellEditRequest.
  editPending_ = elem;
  view::RegisterTimerId(Pane, kEditRequestDelay, kEditTimerId);
}

void CTreeViewer::TellEditRequest() {
  // Cleared before the report, so one press leads to one request at most. It is null when the
  // element was deleted or a drag began in the meantime.
  CTreeViewerTreeElem* elem = editPending_;
  editPending_ = nullptr;
  // Only the current element: the selection or the focus may have moved
  // since the press.
  if (elem == nullptr || elem != selected_ || elem != GetFocusedItem() || dragged_ != nullptr) return;
  CTreeViewerTreeElem* outer = editRequested_;
  // Set only while the receiver is being told. The outer value is put back afterwards, so a
  // request nested in the call does not lose it.
  editRequested_ = elem;
  Report(tcEditRequest);
  editRequested_ = outer;
}

// confirmed_ holds the element during the report, which matters when the receiver has moved the
// selection since: the confirmed element may differ from the selected one.
void CTreeViewer::Confirm(CTreeViewerTreeElem* elem) {
  if (elem == nullptr || elem->viewer_ != this) return;
  CTreeViewerTreeElem* outer = confirmed_;
  confirmed_ = elem;
  Report(tcSelectionConfirmed);
  confirmed_ = outer;
}

CTreeViewerTreeElem* CTreeViewer::GetFirst() const { return roots_.empty() ? nullptr : roots_.front().get(); }

// Passes through closed branches too, unlike the walk over rows in the pane.
CTreeViewerTreeElem* CTreeViewer::GetNext(CTreeViewerTreeElem* elem) const { return NextOf(elem, false, roots_); }

void CTreeViewer::Report(std::uint32_t command) { SendNotification(ReportTarget(this, Receiver), this, command); }

// Takes viewer coordinates; a point outside the pane, such as on the frame, gives null. With the
// pane at y 2, rows of 18 and the top row 3, y 60 is (60 - 2) / 18 = 3 rows down, so row 6.
CTreeViewerTreeElem* CTreeViewer::ElementAtPoint(std::int32_t x, std::int32_t y) {
  if (Pane == nullptr || x < Pane->Rect.x || x >= Pane->Rect.x + Pane->Rect.w || y < Pane->Rect.y ||
      y >= Pane->Rect.y + Pane->Rect.h)
    return nullptr;
  return Pane->ElementAt(Pane->Top() + (y - Pane->Rect.y) / std::max(1, ItemHeight()));
}

bool CTreeViewer::GetItemRect(CTreeViewerTreeElem* elem, std::uint32_t flag, TRect& rect) {
  rect = {};
  return Pane != nullptr && elem != nullptr && elem->viewer_ == this && Pane->GetElementRect(elem, flag, rect);
}

void CTreeViewer::SetExpanded(CTreeViewerTreeElem* elem, bool expanded, bool update) {
  if (expanded) Expand(elem, false, update);
  else Collapse(elem, false, update);
}

void CTreeViewer::SetDragMouseCursor(bool copy) { vgr::SetStockMouse(copy ? kDragCopyCursor : kDragMoveCursor); }

// Does nothing here. DragMoved calls it with false at each step of a drag, and DragReleased once
// with true for the drop.
void CTreeViewer::DistributeDragAndDrop(std::int32_t, std::int32_t, bool) {}

bool CTreeViewer::ReactToDragAndDrop(vcore::TEvent*) { return false; }

void CTreeViewer::ReceiveEvent(vcore::TEvent* event) {
  // A tree item's drop ends here whether or not it was taken: it is stopped when
  // ReactToDragAndDrop accepts it, and not handed to the base in either case.
  if (event != nullptr && event->Kind == vcore::evDragDrop && event->Info == ddTreeItem) {
    if (ReactToDragAndDrop(event)) StopEvent(event);
    return;
  }
  CNodeView::ReceiveEvent(event);
}

// Only notes where the press was. It becomes a drag when DragMoved sees enough movement, so a
// plain click stays a click.
void CTreeViewer::DragPressed(CTreeViewerTreeElem* elem, std::int32_t x, std::int32_t y) {
  pressed_ = elem;
  dragged_ = nullptr;
  pressX_ = x;
  pressY_ = y;
}

bool CTreeViewer::DragMoved(std::int32_t x, std::int32_t y, bool ctrl) {
  if (dragged_ == nullptr) {
    // The larger of the two distances counts: a move by 3 across and 5 up is 5. Once the drag has
    // begun this test is skipped, so coming back to the starting point does not end it.
    if (pressed_ == nullptr || std::max(std::abs(x - pressX_), std::abs(y - pressY_)) < kDragStart) return false;
    dragged_ = pressed_;
    // A drag on the current element must not end in an edit request.
    editPending_ = nullptr;
  }
  dragCopy_ = ctrl;
  SetDragMouseCursor(ctrl);
  DistributeDragAndDrop(x, y, false);
  return true;
}

bool CTreeViewer::DragReleased(std::int32_t x, std::int32_t y, bool ctrl) {
  const bool dragging = dragged_ != nullptr;
  // Cleared first, so a move that arrives during the drop finds no press. dragged_ stays until the
  // drop has been handed out, so that the dragged element can still be read there.
  pressed_ = nullptr;
  // A press that never became a drag hands out no drop and leaves the cursor alone.
  if (!dragging) return false;
  dragCopy_ = ctrl;
  DistributeDragAndDrop(x, y, true);
  dragged_ = nullptr;
  vgr::SetStockMouse(vgr::smArrow);
  return true;
}

}  // namespace vcont
