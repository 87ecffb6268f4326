// Text positions: between a text offset of the compiled text, a document
// point in pixels and the logical scroll position, over the laid-out
// lines; and scrolling to a logical position.
#include <algorithm>

#include "dv_markup/viewer.h"
#include "views/vfontenum.h"
#include "rtbase/storage.h"
#include "views/vgdi.h"

namespace dv_markup {

using namespace dv_markupb;

namespace {
// The walk of a tree by a key: the element with the greatest key <= key,
// else the first element. key(e) gives an element's key.
template <class Key>
CParagraphTreeElem* FindFloor(vtree::CAVLTree& tree, std::int64_t key, Key keyOf, bool& fromFirst) {
  // The walk goes down one branch per step, so keyOf must not decrease in tree order. Among equal
  // keys it stops at the first one it meets, which need not be the first in order.
  fromFirst = false;
  vtree::CAVLTreeElem* e = tree.root;
  if (!e) return nullptr;
  for (;;) {
    const std::int64_t k = keyOf(static_cast<CParagraphTreeElem*>(e));
    if (k == key) return static_cast<CParagraphTreeElem*>(e);
    if (key > k) {
      // With no right child, the next element in order lies above the key, so this one is the
      // floor.
      if (!e->right) return static_cast<CParagraphTreeElem*>(e);
      e = e->right;
    } else {
      if (!e->left) {
        // Here e is the least element above the key, so its predecessor is the floor. With keys 0,
        // 10, 25, the root at 10 and the key 17, the walk goes right to 25, finds no left child
        // and steps back to 10.
        vtree::CAVLTreeElem* prev = nullptr;
        if (tree.GetPrev(e, prev) && prev) return static_cast<CParagraphTreeElem*>(prev);
        vtree::CAVLTreeElem* first = nullptr;
        tree.GetFirst(first);
        fromFirst = true;
        return static_cast<CParagraphTreeElem*>(first);
      }
      e = e->left;
    }
  }
}
}  // namespace

// An offset before the first Start still gives the first paragraph, and one past the end of the
// paragraph found is not refused. False means that the tree is empty.
bool CHTMLViewer::GetTextOffset2Paragraph(std::uint32_t offset, CParagraphTreeElem*& paragraph) {
  bool fromFirst = false;
  paragraph = FindFloor(Paragraphs, offset, [](CParagraphTreeElem* p) { return std::int64_t{p->Start}; }, fromFirst);
  return paragraph != nullptr;
}

// Takes y in document pixels and finds the paragraph by its top edge, so y may lie below that
// paragraph's last line. With exact, the floor itself is the answer; without it, the answer may be
// an earlier paragraph from which painting has to start.
bool CHTMLViewer::GetFirstPaintedParagraph(std::int32_t y, bool exact, CParagraphTreeElem*& paragraph) {
  bool fromFirst = false;
  paragraph = FindFloor(Paragraphs, y, [](CParagraphTreeElem* p) { return std::int64_t{p->Y}; }, fromFirst);
  if (!paragraph) return false;
  if (!exact && !fromFirst) {
    // Start where the parents and the floats beside it are drawn too.
    for (std::uint32_t flag : {pfNested, pfBesideFloats}) {
      // The second flag's pass goes on from where the first one stopped. The break leaves this
      // inner loop alone, when the first paragraph is reached.
      while (paragraph->Flags & flag) {
        vtree::CAVLTreeElem* prev = nullptr;
        if (!Paragraphs.GetPrev(paragraph, prev) || !prev) break;
        paragraph = static_cast<CParagraphTreeElem*>(prev);
      }
    }
  }
  return true;
}

// Walks the line once, adding up widths, in one of two directions. With byX, x is a view pixel and
// the answer is the offset of the character under it; on failure beyondEnd tells whether x was
// left of the line (0) or past its end (1). Without byX, offset is given and x comes back in
// document pixels, with the horizontal scroll added back.
bool CHTMLViewer::SearchLine(bool byX, bool inclusive, CParagraphTreeElem* P, CLineListElem* line, std::int32_t& x,
                             std::uint32_t& offset, std::uint32_t& beyondEnd) {
  w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  // The line records the font in force at its start; escapes met on the way change this local
  // copy.
  std::uint32_t font = line->Font;
  vgr::HFONT display = SetGCFont(font, dc, false);
  vgr::TFontParams params;
  vgr::GetFontParams(display, params);
  std::int32_t extra = params.Extra;
  std::int64_t run = static_cast<std::int64_t>(P->X) - static_cast<std::int64_t>(UnitX) * LogPos.x + line->X;
  bool result = false;
  for (std::uint32_t off = line->Start;; ++off) {
    if (!byX) {
      // This test comes before the end test below, so offset == End still gets an answer, the
      // right edge of the line. An offset inside an escape gets the position after it: for an
      // escape at 10 to 13, offset 12 is answered at 14.
      if (offset <= off) {
        x = static_cast<std::int32_t>(std::clamp<std::int64_t>(run + static_cast<std::int64_t>(UnitX) * LogPos.x,
                                                               -kMaxDocumentPos, kMaxDocumentPos));
        result = true;
        break;
      }
    } else if (x < run) {
      // run is the left edge of off, so the first edge right of x belongs to the character after
      // the wanted one. With characters 8 wide and offset 40 at pixel 100, x = 105 is passed at
      // offset 41 (108), and the answer is 40.
      const std::uint32_t answer = off > 0 ? off - 1 : 0;
      if (inclusive ? answer > line->End : answer >= line->End) {
        beyondEnd = 1;
      } else if (answer >= line->Start) {
        offset = answer;
        result = true;
      } else {
        beyondEnd = 0;
      }
      break;
    }
    if (off >= line->End || off >= TextLength) {
      beyondEnd = 1;
      break;
    }
    std::int32_t advance = 0;
    if (Text[off] == kESC) {
      const TTextItem item = WalkItem(Text, TextLength, off, P->End);
      if (item.Kind != tiEscape) {
        beyondEnd = 1;
        break;
      }
      std::uint8_t code = 0;
      std::uint32_t color = 0;
      CDataViewTreeElem* object = nullptr;
      // The item's width and a change of font matter to this walk; color and object are outputs it
      // leaves aside.
      advance = ReadESC(P, static_cast<std::int32_t>(run), Text + off + 1, code, font, color, object, extra);
      if (code == escFont) display = SetGCFont(font, dc, false);
      // The loop's own increment adds the last byte of the escape.
      off += item.Length - 1;
    } else {
      // Widths are sums of character widths: a character advances by its own.
      advance = vgr::GetCharW(display, Text[off]);
    }
    run += advance;
  }
  if (dc) w32::DeleteDC(dc);
  return result;
}

// delta is subtracted from the line's top, the counterpart of the delta from GetPosY2TextOffset. A
// line top at 480 seen from y = 500 gives delta -20; if the line later lies at 600, the position
// is worked out from 620, so the same part of the line is in view again.
bool CHTMLViewer::GetTextOffset2LogPos(std::uint32_t offset, std::int32_t delta, vdata::TLogCoord& pos) {
  // Starting from the current position keeps the old x when SearchLine finds none, and all of it
  // when there is no paragraph.
  pos = LogPos;
  CParagraphTreeElem* P = nullptr;
  if (!GetTextOffset2Paragraph(offset, P)) return false;
  CLineListElem* found = nullptr;
  for (vlist::CListElem* e = P->Lines.first; e; e = e->next) {
    auto* l = static_cast<CLineListElem*>(e);
    if (l->Start <= offset && offset < l->End) {
      found = l;
      break;
    }
  }
  std::int64_t y;
  auto* last = static_cast<CLineListElem*>(P->Lines.last);
  // An offset that no line holds goes to the bottom of the last line; a paragraph without lines
  // offers its own top.
  if (found) y = static_cast<std::int64_t>(P->Y) + found->Baseline - found->Ascent;
  else if (last) y = static_cast<std::int64_t>(P->Y) + last->Baseline + last->Descent;
  else y = P->Y;
  y = std::max<std::int64_t>(0, y - delta);
  const std::int64_t unitY = std::max(1, UnitY), unitX = std::max(1, UnitX);
  // With 100 rows in the document and 30 in the view, the last position is 71.
  const std::int64_t lastPos = std::max<std::int64_t>(0, static_cast<std::int64_t>(LogDim.y) - LogSize.y + 1);
  std::int64_t ly = std::min(y / unitY, lastPos);
  if (y / unitY > static_cast<std::int64_t>(LogDim.y) - LogSize.y / 2) ly = lastPos;
  pos.y = static_cast<std::int32_t>(ly);
  CLineListElem* line = found ? found : last;
  if (line) {
    std::int32_t x = 0;
    std::uint32_t wanted = offset, beyond = 0;
    if (SearchLine(false, false, P, line, x, wanted, beyond)) {
      std::int64_t lx = std::min<std::int64_t>(x / unitX, std::max<std::int64_t>(0, static_cast<std::int64_t>(LogDim.x) - LogSize.x));
      // A target within the first view width scrolls fully left: with 80 columns in view, column
      // 60 becomes 0, while column 120 is kept if the document is wide enough.
      if (lx < LogSize.x - 1) lx = 0;
      pos.x = static_cast<std::int32_t>(lx);
    }
  }
  return true;
}

// True means that a character lies at the point. On false, offset may still hold the nearest
// boundary, with beyondEnd 0 before it and 1 after it. When offset stays kNoOffset, because there
// is no paragraph or a line reaches below yLimit, beyondEnd has not been written, so offset has to
// be checked first.
bool CHTMLViewer::GetPosY2TextOffset(bool inclusive, std::int32_t y, std::int32_t yLimit, std::int32_t x,
                                     std::uint32_t& offset, std::int32_t& delta, std::uint32_t& beyondEnd) {
  offset = kNoOffset;
  delta = 0;
  CParagraphTreeElem* P = nullptr;
  if (!GetFirstPaintedParagraph(y, true, P)) return false;
  CLineListElem* taken = nullptr;
  for (vlist::CListElem* e = P->Lines.first; e; e = e->next) {
    auto* l = static_cast<CLineListElem*>(e);
    const std::int64_t top = static_cast<std::int64_t>(P->Y) + l->Baseline - l->Ascent;
    const std::int64_t bottom = static_cast<std::int64_t>(P->Y) + l->Baseline + l->Descent;
    if (bottom > yLimit) return false;
    if (top <= y && y < bottom) {
      taken = l;
      break;
    }
  }
  if (!taken) {
    auto* first = static_cast<CLineListElem*>(P->Lines.first);
    const std::int64_t firstBase = static_cast<std::int64_t>(P->Y) + (first ? first->Baseline : 0);
    // No line holds y, so the first baseline decides whether the point counts as below the
    // paragraph's text or above it.
    if (y > firstBase) {
      offset = P->End + 1;
      beyondEnd = 1;
      delta = static_cast<std::int32_t>(static_cast<std::int64_t>(P->Y) - y + GetParagraphD(P));
    } else {
      delta = static_cast<std::int32_t>(static_cast<std::int64_t>(P->Y) - y);
      beyondEnd = 0;
      // Offset 0 is handled first, since Start - 1 would wrap around in unsigned arithmetic.
      if (P->Start == 0) offset = 0;
      else if (!inclusive) offset = first ? first->Start : P->Start;
      else offset = P->Start - 1;
    }
    return false;
  }
  delta = static_cast<std::int32_t>(static_cast<std::int64_t>(P->Y) + taken->Baseline - taken->Ascent - y);
  std::int32_t px = x;
  std::uint32_t found = 0, beyond = 0;
  if (SearchLine(true, inclusive, P, taken, px, found, beyond)) {
    offset = found;
    beyondEnd = 0;
    return true;
  }
  beyondEnd = beyond;
  // Start is above 0 here: for a line that starts at 0, SearchLine answers offset 0 to an x left
  // of it, so the subtraction cannot wrap.
  if (beyond == 0) offset = inclusive ? taken->Start - 1 : taken->Start;
  else offset = taken->End;
  return false;
}

void CHTMLViewer::SetNewLogPos(vdata::TLogCoord pos) {
  std::int32_t dx = 0, dy = 0;
  // The difference is taken from the old LogPos, so it has to come before NewLogPos.
  const bool shifted = CalcPtDiff(LogPos, pos, dx, dy);
  NewLogPos(pos);
  if (shifted) ShiftView(dx, dy);
  else InvalidateView();
}

// --- The view's geometry ----------------------------------------------------------------------------

bool CHTMLViewer::CalcPtDiff(const vdata::TLogCoord& from, const vdata::TLogCoord& to, std::int32_t& dx,
                             std::int32_t& dy) {
  const bool ok = vdata::CDataView::CalcPtDiff(from, to, dx, dy);
  dx *= UnitX;
  dy *= UnitY;
  return ok;
}

void CHTMLViewer::CalcLogSize(std::int32_t width, std::int32_t height, vdata::TLogCoord& size) {
  // Margins take room from the page when printing. Units that fit in part are dropped: 100 pixels
  // at 16 per unit make 6.
  if (DocPrinting) {
    width -= MarginX;
    height -= MarginY;
  }
  size.x = width / std::max(1, UnitX);
  size.y = height / std::max(1, UnitY);
}

void CHTMLViewer::NewLogPos(vdata::TLogCoord pos) {
  if (LogSize.y < LogDim.y) {
    // On screen the last position still fills the view; in print a page may begin at any row. With
    // 100 rows and 30 in view, the limits are 70 and 99.
    const std::int32_t high = (view::CView::State & view::sfPrinting) ? LogDim.y - 1 : LogDim.y - LogSize.y;
    pos.y = std::min(pos.y, high);
  } else {
    pos.y = 0;
  }
  const std::int32_t dx = (LogPos.x - pos.x) * UnitX, dy = (LogPos.y - pos.y) * UnitY;
  if (ImageMode && ImageView) {
    ImageView->NewRect({ImageView->Rect.x + dx, ImageView->Rect.y + dy, ImageView->Rect.w, ImageView->Rect.h});
  } else if (dx != 0 || dy != 0) {
    for (vlist::CListElem* l = DVPaintList.first; l;) {
      // The successor is taken now because the node may be freed below.
      vlist::CListElem* next = l->next;
      CDataViewTreeElem* e = static_cast<CObjectListElem*>(l)->Element;
      const bool floating = (e->ObjAlign & (oaFloatLeft | oaFloatRight)) != 0;
      vcom::CRect& r = e->Placement;
      // A float keeps its x while the rest scrolls sideways, so its place is redrawn both before
      // and after the vertical move.
      if (floating && dx != 0) InvalidateRect({r.x, r.y, r.width, r.height});
      r.x += floating ? 0 : dx;
      r.y += dy;
      if (floating && dx != 0) InvalidateRect({r.x, r.y, r.width, r.height});
      if (e->View) e->View->NewRect({r.x, r.y, r.width, r.height});
      const bool outside = r.x + r.width < 0 || r.y + r.height < 0 || r.x > Rect.w || r.y > Rect.h;
      if (outside) {
        if (e->View) {
          e->View->SetDisable(true);
          e->View->Hide();
        }
        // Locate makes this node the list's current one for Remove; its memory is freed once it is
        // unlinked.
        DVPaintList.Locate(l);
        DVPaintList.Remove();
        void* p = l;
        rtbase::StorageFree(p);
      } else if (e->View) {
        if (e->View->IsDisabled()) e->View->SetDisable(false);
        if (!e->View->IsVisible()) e->View->Show();
      }
      l = next;
    }
  }
  // The base class comes last, as the shifts above are measured from the old LogPos.
  vdata::CDataView::NewLogPos(pos);
}

void CHTMLViewer::NewRect(const vcore::TRect& rect) {
  // Saved before the base class takes the new rectangle. A change of height alone needs no new
  // layout, as lines are broken by width.
  const std::int32_t oldWidth = Rect.w;
  vdata::CDataView::NewRect(rect);
  if (ImageMode) return;
  if (rect.w != oldWidth) {
    const bool printing = DocPrinting || (view::CView::State & view::sfPrinting);
    FormatDocument(printing, rect.w);
  }
  PlaceActivityView();
}

// --- Printing -------------------------------------------------------------------------------------

void CHTMLViewer::SetDocumentPrinting(bool printing) {
  vdata::CDataView::SetDocumentPrinting(printing);
  // A reference into the palette in use, so the paper colour is changed in place. UseDefaultColors
  // must be the same when printing ends, or SavedPaper would go into the other palette.
  vgr::TColor& paper = Settings.UseDefaultColors ? Settings.Colors[ciPaper] : Settings.DocColors[ciPaper];
  if (printing) {
    if (!PrintFont) {
      PrintFont = vgr::GetFont(vgr::TFontInfo{vgr::ffTimes, vgr::fsNormal, kPrintFontSize});
      if (!PrintFont) PrintFont = vgr::MenuFont();
    }
    SavedPaper = paper;
    paper = kPrintPaper;
    PrintMarginY = vgr::GetTextD(PrintFont) + kPrintHeaderGap;
    MarginX = PrintMarginX;
    MarginY = PrintMarginY;
    NextPrintY = 0;
    PrintPage = 1;
  } else {
    paper = SavedPaper;
    MarginX = ScreenMarginX;
    MarginY = ScreenMarginY;
    // A width of 1 makes the screen width a change: the layout comes back.
    const vcore::TRect rect = Rect;
    Rect.w = 1;
    NewRect(rect);
  }
  if (ImageMode && ImageView) {
    vcore::TRect r = ImageView->Rect;
    r.x = MarginX;
    r.y = MarginY;
    ImageView->NewRect(r);
  }
}

bool CHTMLViewer::NextPrintLogPos(vdata::TLogCoord& pos) {
  // The base class works on a copy, so pos stays as it was when there is no further page.
  vdata::TLogCoord probe = pos;
  if (!vdata::CDataView::NextPrintLogPos(probe) || NextPrintY == kNoPrintPage) return false;
  // A line taller than the page would start every page again: the next
  // page then follows this one.
  const std::int64_t next = NextPrintY > static_cast<std::uint32_t>(pos.y)
                                ? std::int64_t{NextPrintY}
                                : std::int64_t{pos.y} + std::max(1, LogSize.y);
  pos.y = static_cast<std::int32_t>(std::min<std::int64_t>(next, kMaxDocumentPos));
  return true;
}

}  // namespace dv_markup
