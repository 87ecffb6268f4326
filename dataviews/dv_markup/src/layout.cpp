// Paragraph layout: display fonts scaled by the font step, document fonts
// from face lists, reading escape sequences, the sizes of embedded
// objects, breaking paragraphs into lines around floating objects,
// stacking paragraphs and the document's logical size.
//
// Document positions are computed in 64-bit arithmetic and kept within
// kMaxDocumentPos; object sizes, spaces and borders are clamped to
// kScreenClamp pixels before use.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dv_markup/viewer.h"
#include "utilkit/storage_new.h"
#include "rtbase/storage.h"
#include "views/vfontenum.h"
#include "views/vgdi.h"
#include "views/view.h"

namespace dv_markup {

using namespace dv_markupb;

namespace {

// Turns paragraphs of marked text into positioned lines and gives the scrolled view its logical
// size. FormatActualParagraph takes the paragraph after ReformatFrom, sets its place and width,
// has ParseParagraphIntoLines fill its line list and carries the running totals FormattedHeight
// and FormattedWidth, which FitLogDim later turns into scroll units. Within a paragraph,
// TLineBuilder holds the pen, the line's height and the side bounds, while ReadESC and the size
// methods supply the advances. The viewer's Floats list outlives a paragraph, so that text further
// down still flows around an object met earlier.
constexpr std::int32_t kPointsPerInch = 72;
constexpr std::int64_t kPercent = 100;
// Logical units: heights below this many pixels scroll in units of 8
// pixels; above, the unit is a multiple of 16.
constexpr std::uint32_t kLogHeightStep = 32768;
constexpr std::int32_t kSmallUnit = 8;
constexpr std::int32_t kUnitStep = 16;
// Float heights: an object met before any word, and one met after.
constexpr std::int32_t kFloatMarginTop = 2;
constexpr std::int32_t kFloatMarginBelow = 4;
// The band repainted around a paragraph formatted again.
constexpr std::int32_t kRepaintBand = 5;
// Nested paragraphs whose parents are formatted first, at most.
constexpr std::uint32_t kMaxParentDepth = 64;

// Takes a 64-bit value, so a caller can do its sum wide and narrow only the result.
std::int32_t ClampScreen(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kScreenClamp, kScreenClamp)); }
std::int32_t ClampDoc(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kMaxDocumentPos, kMaxDocumentPos));
}

// p per cent of a whole, truncated toward zero.
std::int64_t Percent(std::int32_t p, std::int32_t whole) {
  // The product is formed in double, so two large 32-bit factors cannot overflow before the
  // division.
  return static_cast<std::int64_t>(static_cast<double>(p) * whole / kPercent);
}

// Index of a point size in kFontSizes. A size that is not in the table counts as the normal one,
// so stepping always starts from a valid index.
int SizeIndex(std::int32_t points) {
  for (std::size_t i = 0; i < kFontSizes.size(); ++i)
    if (kFontSizes[i] == points) return static_cast<int>(i);
  return kNormalSizeIndex;
}

// Enumeration callback: the first family reported is proof enough, so it sets the caller's flag
// and returns 0 to stop the enumeration.
int FoundFamily(const vgr::TFontInfoEx*, const void*, std::uint32_t, std::intptr_t data) {
  *reinterpret_cast<bool*>(data) = true;
  return 0;
}

}  // namespace

// --- Fonts ---------------------------------------------------------------------------------------

namespace {
// The font of size index i of a description, the height's sign kept.
vgr::TFontInfoEx WithSize(vgr::TFontInfoEx info, int index, std::int32_t ppi) {
  const std::int32_t px = vgr::MulDiv(kFontSizes[static_cast<std::size_t>(index)], ppi, kPointsPerInch);
  info.Height = info.Height > 0 ? px : -px;
  return info;
}
}  // namespace

// Maps a document font number to the font shown on screen. The pixel height is turned back into
// points (at 96 pixels per inch a height of -16 is 16 * 72 / 96 = 12 points), its table index is
// moved by FontStep, and the result is registered in Fonts like any other font. A font whose
// description cannot be read shows as the caption font. Only with select does the drawing font
// change; layout passes false.
vgr::HFONT CHTMLViewer::SetGCFont(std::uint32_t font, w32::HDC, bool select) {
  vgr::TFontInfoEx info;
  vgr::HFONT out = vgr::CaptionFont();
  if (vgr::GetFontInfoEx(FontOf(font), info)) {
    const std::int32_t ppi = PixelsPerInch > 0 ? PixelsPerInch : vgr::GetResolution();
    const int i = SizeIndex(std::abs(vgr::MulDiv(info.Height, kPointsPerInch, ppi)));
    // The step is held at the ends of the table, since WithSize uses the index unchecked.
    const int scaled = std::clamp(i + FontStep, 0, static_cast<int>(kFontSizes.size()) - 1);
    out = FontOf(Fonts.Number(WithSize(info, scaled, ppi)));
  }
  if (select) vgr::SetGCFont(out);
  return out;
}

// The way back from SetGCFont: it subtracts FontStep, so that NewLine can store a document font
// number in each line and not the scaled one.
std::uint32_t CHTMLViewer::GetGCFont(vgr::HFONT font, w32::HDC) {
  vgr::TFontInfoEx info;
  if (!vgr::GetFontInfoEx(font, info)) return Fonts.NumberOf(vgr::CaptionFont());
  const std::int32_t ppi = PixelsPerInch > 0 ? PixelsPerInch : vgr::GetResolution();
  const int i = SizeIndex(std::abs(vgr::MulDiv(info.Height, kPointsPerInch, ppi)));
  const int document = std::clamp(i - FontStep, 0, static_cast<int>(kFontSizes.size()) - 1);
  return Fonts.Number(WithSize(info, document, ppi));
}

// Picks the first installed face of the list and keeps the other properties of the description. If
// none is installed, or there is no list, the face already in the description stays.
std::uint32_t CHTMLViewer::GetDocumentFont(const vgr::TFontInfoEx& in, const TFaceList* faces) {
  vgr::TFontInfoEx info = in;
  if (faces) {
    w32::HDC dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    for (const auto& face : *faces) {
      // An empty name ends the list early.
      if (face[0] == 0) break;
      vgr::TFontInfoEx lf;
      lf.CharSet = vgr::DefaultCharSet();
      std::memcpy(lf.FaceName, face.data(), vgr::kFaceNameSize);
      lf.FaceName[vgr::kFaceNameSize - 1] = 0;
      bool found = false;
      vgr::EnumFontFamiliesExA(dc, &lf, FoundFamily, reinterpret_cast<std::intptr_t>(&found), 0);
      if (found) {
        std::memcpy(info.FaceName, lf.FaceName, vgr::kFaceNameSize);
        break;
      }
    }
    if (dc) w32::DeleteDC(dc);
  }
  return Fonts.Number(info);
}

// --- Escape sequences --------------------------------------------------------------------------------

std::int32_t CHTMLViewer::ReadESC(CParagraphTreeElem* paragraph, std::int32_t x, const std::uint8_t* p,
                                  std::uint8_t& code, std::uint32_t& font, std::uint32_t& color,
                                  CDataViewTreeElem*& object, std::int32_t& extra) {
  // p points at the code byte behind the escape character, so operands start at p + 1. The return
  // value is the pen's advance. Apart from color, which is reset on each call, the out parameters
  // are written only by the codes that concern them; callers must set them beforehand.
  code = p[0];
  color = kNoColor;
  switch (code) {
    case escFont: {
      font = ReadU32(p + 1);
      vgr::TFontParams params;
      vgr::GetFontParams(FontOf(font), params);
      extra = params.Extra;
      return 0;
    }
    case escListMark:
      ListMarkX = x;
      return 0;
    // Moves the pen to a column measured from the last list mark, whatever the mark's own width.
    // With the mark at 100, a column of 40 and the pen at 115 the advance is 40 - 15 = 25, which
    // puts the pen at 140. It is negative when the mark is wider than the column.
    case escListColumn: {
      const std::int64_t w = ClampScreen(static_cast<std::int32_t>(ReadU32(p + 1)));
      return ClampDoc(w - (static_cast<std::int64_t>(x) - ListMarkX));
    }
    case escObject: {
      // The operand packs both halves of the object's key: 0x00020005 looks for KeyLow 5 and
      // KeyHigh 2 among the paragraph's own objects.
      const std::uint32_t key = ReadU32(p + 1);
      CDataViewTreeElem probe;
      probe.KeyLow = key & 0xFFFF;
      probe.KeyHigh = key >> 16;
      vtree::CAVLTreeElem* found = nullptr;
      object = paragraph && paragraph->Objects.Find(&probe, found) ? static_cast<CDataViewTreeElem*>(found) : nullptr;
      // A float takes no room on the text line, so it advances the pen by nothing, but the object
      // is still handed back for the caller to place.
      if (!object || (object->ObjAlign & (oaFloatLeft | oaFloatRight))) return 0;
      return GetDataViewWidth(object);
    }
    // Only the width of a blank is returned. Because this is an escape and not a blank byte,
    // ParseParagraphIntoLines records no break position here.
    case escNoBreakSpace:
      return vgr::GetCharW(SetGCFont(font, nullptr, false), kBlank);
    case escColor:
      color = ReadU32(p + 1);
      return 0;
    default:
      return 0;
  }
}

// --- Object sizes ------------------------------------------------------------------------------------

std::int32_t CHTMLViewer::GetDataViewX(CDataViewTreeElem* e) {
  // A negative value is a percentage of the view: -10 in a view 500 wide gives 50. Clamping before
  // the sign is turned keeps the negation from overflowing.
  return ClampScreen(e->HSpace < 0 ? Percent(-ClampScreen(e->HSpace), Rect.w) : e->HSpace);
}

std::int32_t CHTMLViewer::GetDataViewY(CDataViewTreeElem* e) {
  return ClampScreen(e->VSpace < 0 ? Percent(-ClampScreen(e->VSpace), Rect.h) : e->VSpace);
}

// Width without space and border: negative is a percentage of the view, positive is pixels, and 0
// asks the embedded view for its original size, or takes the box when there is no view yet.
std::int32_t CHTMLViewer::GetDataViewW(CDataViewTreeElem* e) {
  if (e->ObjWidth < 0) return ClampScreen(Percent(-ClampScreen(e->ObjWidth), Rect.w));
  if (e->ObjWidth > 0) return ClampScreen(e->ObjWidth);
  std::int32_t w = e->Box.width, h = 0;
  if (e->View) e->View->GetOriginalSize(w, h);
  return ClampScreen(w);
}

std::int32_t CHTMLViewer::GetDataViewD(CDataViewTreeElem* e) {
  if (e->ObjHeight < 0) return ClampScreen(Percent(-ClampScreen(e->ObjHeight), Rect.h));
  if (e->ObjHeight > 0) return ClampScreen(e->ObjHeight);
  std::int32_t w = 0, h = e->Box.height;
  if (e->View) e->View->GetOriginalSize(w, h);
  return ClampScreen(h);
}

// The room the object takes on a line, with space and border on both sides: 100 wide, space 5 and
// border 2 give 114. With no width given, an existing view counts at its current size, not its
// original one.
std::int32_t CHTMLViewer::GetDataViewWidth(CDataViewTreeElem* e) {
  const std::int32_t w = e->ObjWidth == 0 && e->View ? ClampScreen(e->View->Rect.w) : GetDataViewW(e);
  return w + 2 * GetDataViewX(e) + 2 * ClampScreen(e->Border);
}

std::int32_t CHTMLViewer::GetDataViewDepth(CDataViewTreeElem* e) {
  const std::int32_t d = e->ObjHeight == 0 && e->View ? ClampScreen(e->View->Rect.h) : GetDataViewD(e);
  return d + 2 * GetDataViewY(e) + 2 * ClampScreen(e->Border);
}

// --- Breaking a paragraph into lines ----------------------------------------------------------------------

// The state of one pass over a paragraph.
struct TLineBuilder {
  // With measure set, finished lines go to privateLines and the paragraph keeps its own. The
  // viewer's float list is used in both cases.
  TLineBuilder(CHTMLViewer& viewer, CParagraphTreeElem* paragraph, bool measure)
      : v(viewer), P(paragraph), measureOnly(measure) {}

  CHTMLViewer& v;
  CParagraphTreeElem* P;
  bool measureOnly;
  w32::HDC dc = nullptr;
  std::uint32_t font = kDefaultFontNumber;  // document font number
  vgr::HFONT display = nullptr;             // its display font
  std::int32_t fontAscent = 0, fontDescent = 0, extra = 0;
  // These start from the font and grow with taller items. baseY is the baseline in the document
  // and lineBaseline the same baseline counted from paraTop, so baseY == paraTop + lineBaseline
  // holds throughout; MoveBaseline exists to change both together.
  std::int64_t ascent = 0, descent = 0, height = 0;  // of the line
  // left0 is the paragraph's left edge and never moves during the pass. leftBound and rightBound
  // close in as floats are placed; origLeft and origRight keep the unnarrowed edges that the
  // floats' box positions are measured from.
  std::int64_t left0 = 0, paraTop = 0, leftBound = 0, rightBound = 0, origLeft = 0, origRight = 0;
  std::int64_t x = 0, baseY = 0;
  std::uint32_t offset = 0;
  std::int64_t lastBreak = 0;  // -1: none
  std::int64_t xAtBreak = 0;
  // The line's metrics at the last blank. Going back to that blank must also undo the height added
  // by items behind it.
  struct {
    bool valid = false;
    std::int64_t baseY = 0, ascent = 0, descent = 0, height = 0;
  } saved;
  // wordMeasured is set by the first word and stays set for the rest of the paragraph. recompute
  // asks the main loop to run UpdateFloats before it reads on.
  bool wordMeasured = false, inLink = false, recompute = false;
  CLineListElem* line = nullptr;
  std::int64_t lineBaseline = 0;  // the line's Baseline, kept wide until it is finished
  vlist::CList privateLines;
  std::int64_t right = 0;

  void ReadFont() {
    vgr::TFontParams params;
    vgr::GetFontParams(display, params);
    fontAscent = params.Ascent;
    fontDescent = params.Descent;
    extra = params.Extra;
  }
  void Save() { saved = {true, baseY, ascent, descent, height}; }
  void MoveBaseline(std::int64_t d) {
    baseY += d;
    lineBaseline += d;
  }
  // A taller item pushes the baseline down and leaves the line's top where it was. An ascent that
  // grows from 12 to 20 moves the baseline by 8.
  void TakeAscent(std::int64_t a) {
    if (a > ascent) {
      MoveBaseline(a - ascent);
      ascent = a;
    }
  }
  std::int64_t Avail() const { return rightBound - leftBound; }

  void NewLine(std::uint32_t start, std::int64_t x0, std::int64_t baseline) {
    line = utilkit::StorageNew<CLineListElem>();
    line->Font = v.GetGCFont(display, dc);
    line->Start = start;
    line->X = ClampDoc(x0);
    lineBaseline = baseline;
  }

  // Closes the current line at endX, excluding endOffset itself, applies the alignment and hands
  // the line to its list. The width counts from left0 and so includes the indent.
  void FinishLine(std::int64_t endX, std::uint32_t endOffset) {
    const std::int64_t width = endX - left0;
    std::int64_t lx = line->X;
    // Text is measured from left0 even beside a float; the room taken on the left is added only
    // here.
    const std::int64_t shift = v.FloatsActive ? leftBound - left0 : 0;
    if (P->Align & alLeft) {
      lx += shift;
    } else if (P->Align & alRight) {
      lx = Avail() - width - lx + shift;
    } else if (P->Align & alCenter) {
      lx += (Avail() - width) / 2 + shift;
      if (lx < 0) lx = 0;
    }
    line->X = ClampDoc(lx);
    line->LineWidth = ClampDoc(width);
    line->Ascent = ClampDoc(ascent);
    line->Descent = ClampDoc(descent);
    line->Baseline = ClampDoc(lineBaseline);
    line->End = endOffset;
    (measureOnly ? privateLines : P->Lines).Append(line);
    right = std::max(right, width + leftBound);
    // Only now is the line's final baseline known, so floats met on this line get their real top
    // here. Until this point Bottom holds just the float's height: a height of 52 on a line whose
    // top is at 100 becomes a bottom of 152.
    for (vlist::CBListElem* f = v.Floats.first; f; f = f->next) {
      auto* fl = static_cast<CFlowListElem*>(f);
      if (fl->Offset < line->Start || fl->Offset >= endOffset) continue;
      const std::int64_t top = fl->AtLineTop ? lineBaseline - ascent + paraTop : lineBaseline + descent + paraTop;
      const std::int64_t floatHeight = fl->Bottom;
      fl->Top = ClampDoc(top);
      fl->Bottom = ClampDoc(top + floatHeight);
    }
    line = nullptr;
  }

  // Frees the list entry only, not the object it points to. Locate makes the entry the list's
  // current one, which Remove then takes out.
  void RemoveFloat(CFlowListElem* f) {
    if (!v.Floats.Locate(f)) return;
    v.Floats.Remove();
    void* p = f;
    rtbase::StorageFree(p);
  }

  // Adjusts the side bounds to the line about to be filled, first widening them for floats that
  // have ended, then narrowing them for floats now reached.
  void UpdateFloats() {
    const std::int64_t lineTop = baseY - ascent;
    // Floats that end above this line give their room back.
    bool again = true;
    while (again) {
      again = false;
      for (vlist::CBListElem* e = v.Floats.last; e; e = e->prev) {
        auto* f = static_cast<CFlowListElem*>(e);
        // A float that is neither placed nor carried over has not taken any room yet, so it cannot
        // end.
        if (!f->Placed && !f->CarriedOver) continue;
        bool ends = false;
        if (f->Bottom < lineTop) {
          const std::int64_t boxX = f->Element ? f->Element->Box.x : 0;
          // Only the innermost float on a side may end. With two left floats 100 wide, leftBound
          // is 200 past the edge: the outer one reaches only 100 and must wait, the inner one
          // reaches 200 and gives its room back. The scan then starts over, because the outer one
          // may now be free to end too.
          if (!(f->FloatAlign & oaFloatLeft)) {
            ends = origRight - (boxX + f->FloatWidth) <= rightBound;
            // A carried-over float took its room from an earlier paragraph's bounds, not from
            // these, so nothing is given back.
            if (ends && !f->CarriedOver) rightBound += f->FloatWidth;
          } else {
            ends = leftBound <= origLeft + boxX + f->FloatWidth;
            if (ends && !f->CarriedOver) leftBound -= f->FloatWidth;
          }
        }
        if (ends) {
          RemoveFloat(f);
          again = true;
          break;
        }
        f->CarriedOver = 0;
      }
    }
    if (v.Floats.IsEmpty()) v.FloatsActive = 0;
    // Floats whose top this line has reached narrow the text.
    for (vlist::CBListElem* e = v.Floats.first; e; e = e->next) {
      auto* f = static_cast<CFlowListElem*>(e);
      if (f->Placed || f->Top > lineTop) continue;
      f->Placed = 1;
      std::int64_t boxX;
      if (f->FloatAlign & oaFloatLeft) {
        boxX = leftBound - origLeft;
        leftBound += f->FloatWidth;
      } else {
        // For a right float the box position is its distance from the right edge, not from the
        // left one.
        boxX = origRight - rightBound;
        rightBound -= f->FloatWidth;
      }
      if (f->Element) {
        f->Element->Box.x = ClampDoc(boxX);
        f->Element->Box.y = kFloatMarginTop;
      }
    }
  }

  // An embedded object met on the line.
  void Object(CDataViewTreeElem* e) {
    // The alignment decides how the object's depth is split around the baseline, and the line then
    // grows to hold both parts.
    if (inLink && e->Border < kLinkBorder) {
      // The advance was measured with the old border: the line takes the
      // new one too, so that the text after the object does not overlap it.
      const std::int32_t grow = 2 * (kLinkBorder - ClampScreen(e->Border));
      e->Border = kLinkBorder;
      if (!(e->ObjAlign & (oaFloatLeft | oaFloatRight))) x += grow;
    }
    const std::int64_t W = v.GetDataViewWidth(e), D = v.GetDataViewDepth(e);
    std::int64_t oa, od;
    // Top: the object hangs from the line's present top, so only the descent can grow.
    if (e->ObjAlign & oaTop) {
      oa = ascent;
      od = D - ascent;
    } else if (e->ObjAlign & oaBaselineMiddle) {
      oa = (D + 1) / 2;
      od = D / 2;
    } else if (e->ObjAlign & oaMiddle) {
      // Middle: centred on the line's middle, not on the baseline. With ascent 12 and descent 4, m
      // is 12 - 17 / 2 = 4, so an object 20 deep gets 14 above the baseline and 6 below.
      const std::int64_t m = ascent - (ascent + descent + 1) / 2;
      oa = m + (D + 1) / 2;
      od = D / 2 - m;
    } else if (e->ObjAlign & oaBottom) {
      oa = D;
      od = 0;
    } else {
      if (e->ObjAlign & (oaFloatLeft | oaFloatRight)) Float(e, W, D);
      return;
    }
    TakeAscent(oa);
    descent = std::max(descent, od);
    height = ascent + descent;
  }

  void Float(CDataViewTreeElem* e, std::int64_t W, std::int64_t D) {
    v.FloatsActive = 1;
    // An object already in the list is not added a second time when its escape sequence is read
    // again.
    for (vlist::CBListElem* f = v.Floats.first; f; f = f->next)
      if (static_cast<CFlowListElem*>(f)->Element == e) return;
    auto* f = utilkit::StorageNew<CFlowListElem>();
    f->Offset = offset;
    f->FloatWidth = ClampDoc(W + kFloatMarginW);
    f->FloatAlign = e->ObjAlign;
    f->Element = e;
    // Behind a word the float starts below the current line and leaves that line's width alone.
    // Before any word it starts at the line's top, so the bounds must be narrowed at once, hence
    // recompute. Bottom holds only the height until FinishLine adds the top.
    if (wordMeasured) {
      f->AtLineTop = 0;
      f->Top = ClampDoc(baseY + descent);
      f->Bottom = ClampDoc(D + kFloatMarginBelow);
    } else {
      f->AtLineTop = 1;
      f->Top = ClampDoc(baseY - ascent);
      f->Bottom = ClampDoc(D + kFloatMarginTop);
      recompute = true;
    }
    v.Floats.Append(f);
  }
};

void CHTMLViewer::ParseParagraphIntoLines(bool measureOnly, CParagraphTreeElem* P, std::int32_t& rightOut,
                                          std::int32_t& heightOut) {
  // Both results are set first, so that the early returns below leave defined values. They also
  // come before the device context is created, which leaves nothing to release.
  rightOut = heightOut = 0;
  TLineBuilder b(*this, P, measureOnly);
  if (FloatsActive) {
    b.recompute = true;
    if (Floats.IsEmpty())
      P->Flags &= ~pfBesideFloats;
    else
      P->Flags |= pfBesideFloats;
    for (vlist::CBListElem* f = Floats.first; f; f = f->next) {
      // The bounds start afresh in each paragraph, so a float from above must be placed again
      // before it narrows them. CarriedOver tells UpdateFloats that it has taken no room here yet.
      static_cast<CFlowListElem*>(f)->Placed = 0;
      static_cast<CFlowListElem*>(f)->CarriedOver = 1;
    }
  }
  if (P->End > TextLength || !Text) return;
  if (P->End <= P->Start) {
    heightOut = kSpaceAbove;
    return;
  }
  b.dc = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  const bool pre = (P->Flags & pfPreformatted) != 0;
  b.font = P->Font;
  b.display = SetGCFont(P->Font, b.dc, false);
  b.ReadFont();
  b.ascent = b.fontAscent;
  b.descent = b.fontDescent;
  b.height = b.ascent + b.descent;
  if (!measureOnly) P->Lines.DisposeList();

  const std::int32_t indent = ClampScreen(P->Indent);
  // A hanging paragraph starts its first line at the edge and indents only the lines after it.
  b.NewLine(P->Start, (P->Flags & pfHanging) ? 0 : indent, (P->Flags & pfSpaceAbove) ? kSpaceAbove : 0);
  b.left0 = P->X;
  b.origLeft = b.leftBound = b.left0;
  b.origRight = b.rightBound = b.left0 + P->Width - MarginX;
  b.x = b.left0 + b.line->X;
  b.paraTop = P->Y;
  b.lastBreak = P->Start;
  b.lineBaseline += b.ascent;
  b.baseY = b.paraTop + b.lineBaseline;
  b.offset = P->Start;

  // The order in each round matters: bounds first, because they decide whether the line is full;
  // then the break; then the end of the text; and only then the next item.
  for (;;) {
    if (b.recompute) {
      b.recompute = false;
      b.UpdateFloats();
    }
    bool brk;
    if (pre) {
      // Preformatted text breaks only at a line end, however wide the line becomes.
      brk = b.offset < P->End && Text[b.offset] == kLineEnd;
    } else {
      // The test runs after an item was added, so the line goes back to its last blank. Without a
      // usable blank there is no break: a word wider than the line stays whole and sticks out.
      // lastBreak equal to P->Start also counts as none, being the initial value.
      brk = b.x > b.left0 + b.Avail() && b.lastBreak != -1 && b.lastBreak != P->Start;
      if (brk) b.recompute = true;
    }
    if (brk) {
      if (b.saved.valid) {
        b.MoveBaseline(b.saved.baseY - b.baseY);
        b.ascent = b.saved.ascent;
        b.descent = b.saved.descent;
        b.height = b.saved.height;
      }
      if (pre) {
        b.FinishLine(b.x, b.offset);
        // The new line starts at the line end itself. It is read below in this same round; going
        // back to the top of the loop first would find it again and break forever.
        b.lastBreak = static_cast<std::int64_t>(b.offset) - 1;
      } else {
        // The line ends before the blank and the next one starts behind it, so the blank belongs
        // to neither.
        b.FinishLine(b.xAtBreak, static_cast<std::uint32_t>(b.lastBreak));
        // Floats behind the break are met again on the next line.
        for (vlist::CBListElem* f = Floats.last; f;) {
          vlist::CBListElem* prev = f->prev;
          if (static_cast<CFlowListElem*>(f)->Offset > b.lastBreak) b.RemoveFloat(static_cast<CFlowListElem*>(f));
          f = prev;
        }
      }
      const std::uint32_t start = static_cast<std::uint32_t>(b.lastBreak + 1);
      // The new line starts at the old one's bottom, so the old descent must be used before the
      // font's replaces it. With ascent 12 and descent 4, baselines fall at 12 and then at 12 + 4
      // + 12 = 28.
      b.NewLine(start, indent, b.baseY - b.paraTop + b.descent);
      b.baseY += b.descent;
      b.x = b.left0 + indent;
      b.ReadFont();
      b.ascent = b.fontAscent;
      b.descent = b.fontDescent;
      b.height = b.ascent + b.descent;
      b.MoveBaseline(b.ascent);
      b.offset = start;
      b.lastBreak = -1;
      b.Save();
    }
    // This is tested after the break because an overflowing last word has already brought offset
    // to the end; the break sets it back so that the word is read again on the new line.
    if (b.offset >= P->End) {
      b.FinishLine(b.x, P->End);
      break;
    }
    const std::uint8_t byte = Text[b.offset];
    if (byte == kESC) {
      const TTextItem item = WalkItem(Text, TextLength, b.offset, P->End);
      if (item.Kind != tiEscape) {
        // A sequence cut off or of an unknown code ends the paragraph here.
        b.FinishLine(b.x, b.offset);
        break;
      }
      std::uint8_t code = 0;
      std::uint32_t color = 0;
      CDataViewTreeElem* object = nullptr;
      std::int32_t extra = b.extra;
      // An escape that only changes state returns 0 here. extra goes through a local because
      // ReadESC writes it only for a font change.
      b.x += ReadESC(P, ClampDoc(b.x), Text + b.offset + 1, code, b.font, color, object, extra);
      b.extra = extra;
      switch (code) {
        case escFont: {
          b.display = SetGCFont(b.font, b.dc, false);
          b.ReadFont();
          // A larger font raises the line; a smaller one leaves the height the line already has.
          b.TakeAscent(b.fontAscent);
          b.descent = std::max<std::int64_t>(b.descent, b.fontDescent);
          b.height = std::max(b.height, b.ascent + b.descent);
          break;
        }
        case escLinkStart:
          b.inLink = true;
          break;
        case escLinkEnd:
          b.inLink = false;
          break;
        case escObject:
          if (object) b.Object(object);
          break;
        // A rule makes the line exactly its own height: the baseline goes back to the line's top,
        // with all the depth below it. The pen goes to the right edge so that the line counts as
        // filled.
        case escRule: {
          const std::int64_t h = ReadU16(Text + b.offset + 2);
          b.MoveBaseline(-b.ascent);
          b.ascent = 0;
          b.descent = h;
          b.height = h;
          b.x = std::min<std::int64_t>(b.left0 + b.Avail(), Rect.w);
          break;
        }
        default:
          break;
      }
      b.offset += item.Length - 1;
    } else if (byte == kBlank) {
      const std::int32_t blank = vgr::GetCharW(b.display, kBlank);
      if (!pre) {
        // The break is noted before the blank's width is added, so a line broken here does not
        // count its trailing blank.
        b.lastBreak = b.offset;
        b.xAtBreak = b.x;
        b.Save();
        if (vgr::GetGCFont() == vgr::CaptionFont()) b.x += b.extra;
      }
      b.x += blank;
    } else {
      b.wordMeasured = true;
      const std::uint8_t* last = ScanWord(Text + b.offset, P->End - b.offset);
      // ScanWord returns the word's last byte, not the one behind it, hence the + 1.
      const auto n = static_cast<std::uint32_t>(last - (Text + b.offset)) + 1;
      b.x += vgr::GetTextW2(b.display, n, reinterpret_cast<const char*>(Text + b.offset));
      b.offset += n - 1;
    }
    ++b.offset;
  }
  // Bottom of the last line counted from the paragraph's top. Baselines at 12 and 28 with a
  // descent of 4 give 32.
  heightOut = ClampDoc(b.baseY - b.paraTop + b.descent);
  rightOut = ClampDoc(b.right);
  b.privateLines.DisposeList();
  if (b.dc) w32::DeleteDC(b.dc);
}

// Measures the paragraph at a trial width without touching its lines: X of the result is the right
// edge reached and W the height. Width and flags are put back, which also undoes the change the
// measuring pass makes to pfBesideFloats.
TPlace CHTMLViewer::GetParagraphMaximalDimensions(bool keepSpaceAbove, CParagraphTreeElem* p, std::int32_t width) {
  const std::int32_t oldWidth = p->Width;
  const std::uint32_t oldFlags = p->Flags;
  p->Width = width;
  if (!keepSpaceAbove) p->Flags &= ~pfSpaceAbove;
  TPlace place;
  ParseParagraphIntoLines(true, p, place.X, place.W);
  p->Width = oldWidth;
  p->Flags = oldFlags;
  return place;
}

std::int32_t CHTMLViewer::GetParagraphY(CParagraphTreeElem* p) {
  // From a document position to one in the window: y 1000 scrolled by 50 units of 8 pixels gives
  // 600.
  return ClampScreen(static_cast<std::int64_t>(p->Y) - static_cast<std::int64_t>(LogPos.y) * UnitY);
}

// The paragraph's depth up to the bottom of its last line. One without lines has just its space
// above.
std::int32_t CHTMLViewer::GetParagraphD(CParagraphTreeElem* p) {
  if (p->Lines.last) {
    const auto* l = static_cast<CLineListElem*>(p->Lines.last);
    return ClampDoc(static_cast<std::int64_t>(l->Baseline) + l->Descent);
  }
  return (p->Flags & pfSpaceAbove) ? kSpaceAbove : 0;
}

// --- Stacking paragraphs ----------------------------------------------------------------------------------

bool CHTMLViewer::FormatActualParagraph(std::int32_t width) {
  // Formats one paragraph, the one after ReformatFrom, and makes it the new ReformatFrom, so
  // repeated calls walk the document. With ReformatFrom null the walk starts at the top and the
  // totals are reset. Returns false when no paragraph is left.
  vtree::CAVLTreeElem* e = nullptr;
  if (!ReformatFrom) {
    FormattedHeight = MarginY;
    FormattedWidth = 0;
    Paragraphs.GetFirst(e);
  } else {
    Paragraphs.GetNext(ReformatFrom, e);
  }
  if (!e) return false;
  auto* P = static_cast<CParagraphTreeElem*>(e);
  ReformatFrom = P;
  // A nested paragraph that has no parent, is its own parent or lies too deep is placed in the
  // normal flow, which keeps the recursion finite.
  const bool nested = (P->Flags & pfNested) && P->Parent && P->Parent != P && parentDepth_ < kMaxParentDepth;
  std::int64_t x, y;
  if (!nested) {
    x = MarginX;
    y = FormattedHeight;
  } else {
    // Formatting the parent moves ReformatFrom and FormattedHeight, so both are kept and restored;
    // otherwise the walk would go on from the parent. The raised parentDepth_ also stops the inner
    // call from formatting on past the floats.
    CParagraphTreeElem* keepFrom = ReformatFrom;
    const std::int32_t keepHeight = FormattedHeight;
    ++parentDepth_;
    FormatParagraph(P->Parent, false, false);
    --parentDepth_;
    ReformatFrom = keepFrom;
    FormattedHeight = keepHeight;
    x = static_cast<std::int64_t>(P->OffsetX) + P->Parent->X;
    y = static_cast<std::int64_t>(P->OffsetY) + P->Parent->Y;
  }
  x += static_cast<std::int64_t>(ClampScreen(P->Level)) * kLevelIndent;
  if (P->Flags & pfBreak) {
    // The paragraph starts below the floats on the sides it clears. Those leave the list at once,
    // so they no longer narrow any text.
    if (P->Clear & (clLeft | clRight)) {
      std::int64_t bottom = -1;
      bool any = false;
      for (vlist::CBListElem* f = Floats.last; f;) {
        vlist::CBListElem* prev = f->prev;
        auto* fl = static_cast<CFlowListElem*>(f);
        const bool left = (fl->FloatAlign & oaFloatLeft) != 0;
        if ((left && (P->Clear & clLeft)) || (!left && (P->Clear & clRight))) {
          bottom = any ? std::max<std::int64_t>(bottom, fl->Bottom) : fl->Bottom;
          any = true;
          Floats.Locate(f);
          Floats.Remove();
          void* p = fl;
          rtbase::StorageFree(p);
        }
        f = prev;
      }
      if (any && bottom > y) y = bottom + 1;
    } else {
      y += vgr::PtToPxV(ClampScreen(P->SpacePoints));
    }
  }
  P->X = ClampDoc(x);
  P->Y = ClampDoc(y);
  // P->X already includes margin and level, so the right edge stays put as the indent grows. Text
  // that does not wrap gets a fixed width.
  std::int64_t w = (P->Flags & pfWraps) ? static_cast<std::int64_t>(width) - P->X : kNoWrapWidth;
  if (P->Flags & pfNarrowed) w -= kLevelIndent;
  P->Width = ClampDoc(w);
  if (!(P->Flags & pfBlock)) {
    std::int32_t right = 0, height = 0;
    ParseParagraphIntoLines(false, P, right, height);
    FormattedWidth = std::max(FormattedWidth, ClampDoc(static_cast<std::int64_t>(right) + MarginX));
    if (!nested) {
      // A paragraph in normal flow adds its height to the total. One moved away from it, by space
      // or a clear, counts by its own bottom, and the total never shrinks.
      if (P->Y == FormattedHeight)
        FormattedHeight = ClampDoc(static_cast<std::int64_t>(FormattedHeight) + height);
      else
        FormattedHeight = std::max(FormattedHeight, ClampDoc(static_cast<std::int64_t>(P->Y) + height));
    }
  } else if (!nested) {
    // A block paragraph has no lines; OffsetY is the height it takes up.
    FormattedHeight = ClampDoc(static_cast<std::int64_t>(FormattedHeight) + P->OffsetY);
  }
  return true;
}

// Formats one paragraph again in place. ReformatFrom is set to its predecessor so that
// FormatActualParagraph picks P, and the running height is rebuilt from that predecessor's bottom.
// Paragraphs below are only moved, not broken into lines again, unless floats remain.
void CHTMLViewer::FormatParagraph(CParagraphTreeElem* P, bool adjustPosition, bool repaint) {
  vtree::CAVLTreeElem* prev = nullptr;
  Paragraphs.GetPrev(P, prev);
  ReformatFrom = static_cast<CParagraphTreeElem*>(prev);
  const bool nested = (P->Flags & pfNested) != 0;
  if (ReformatFrom && !nested)
    FormattedHeight = ClampDoc(static_cast<std::int64_t>(ReformatFrom->Y) + GetParagraphD(ReformatFrom));
  if (!FormatActualParagraph(Rect.w)) return;
  // Later paragraphs move down below it.
  vtree::CAVLTreeElem* e = nullptr;
  std::int64_t delta = 0;
  for (bool ok = Paragraphs.GetNext(P, e); ok && e; ok = Paragraphs.GetNext(e, e)) {
    auto* q = static_cast<CParagraphTreeElem*>(e);
    if (q->Flags & pfNested) continue;
    if (delta == 0) {
      // The first paragraph in the flow below decides. If it already starts low enough nothing
      // moves, so gaps are not closed. With FormattedHeight 300 and that one at 260, it and all
      // later ones in the flow go down by 40.
      if (q->Y >= FormattedHeight) break;
      delta = static_cast<std::int64_t>(FormattedHeight) - q->Y;
    }
    q->Y = ClampDoc(q->Y + delta);
  }
  // Text after floats flows around them.
  if (parentDepth_ == 0)
    while (!Floats.IsEmpty() && FormatActualParagraph(Rect.w)) {
    }
  if (!repaint) return;
  (void)adjustPosition;  // the framework has no scroll-adjust setting
  FitLogDim(FormattedWidth, FormattedHeight);
  InvalidateRectEx({0, GetParagraphY(P) - kRepaintBand, Rect.w, GetParagraphD(P) + 2 * kRepaintBand},
                   view::ivChildren | view::ivNow);
  // A position asked for while the page loads is shown once its paragraph
  // stands.
  if (!LoadDataViews && DelayedPending && DelayedOffset <= P->End) AccessDelayedURL();
}

// Formats from first to the end of the document, for changes that a mere shift of the later
// paragraphs cannot cover.
void CHTMLViewer::FormatParagraphsFrom(CParagraphTreeElem* first) {
  vtree::CAVLTreeElem* prev = nullptr;
  Paragraphs.GetPrev(first, prev);
  ReformatFrom = static_cast<CParagraphTreeElem*>(prev);
  if (ReformatFrom && !(first->Flags & pfNested))
    FormattedHeight = ClampDoc(static_cast<std::int64_t>(ReformatFrom->Y) + GetParagraphD(ReformatFrom));
  while (FormatActualParagraph(Rect.w)) {
  }
  FitLogDim(FormattedWidth, FormattedHeight);
  InvalidateRectEx({0, GetParagraphY(first) - kRepaintBand, Rect.w, Rect.h + 2 * kRepaintBand},
                   view::ivChildren | view::ivNow);
}

void CHTMLViewer::FormatDocument(bool immediate, std::int32_t width) {
  // Only prepares the work: the old paint list and floats go, and the formatting state is set with
  // its width. A state other than idle or formatting is kept in ResumeState; a second request
  // while formatting leaves the kept one as it is.
  if (!immediate) {
    HideDocument = 1;
    DeallocateDVPaintList();
    Floats.DisposeList();
    FloatsActive = 0;
    if (State != stIdle && State != stFormatting) {
      view::ForgetException(this);
      ResumeState = State;
    }
    FormatPhase = 1;
    FormatWidth = width;
    State = stFormatting;
    return;
  }
  vgr::SetStockMouse(vgr::smBusy);
  DeallocateDVPaintList();
  ResetBackList();
  Floats.DisposeList();
  FloatsActive = 0;
  // A null ReformatFrom makes the first call below start at the top and reset the totals.
  ReformatFrom = nullptr;
  while (FormatActualParagraph(width)) {
  }
  FitLogDim(FormattedWidth, FormattedHeight);
  vgr::SetStockMouse(vgr::smArrow);
}

bool CHTMLViewer::FitLogDim(std::int32_t width, std::int32_t height) {
  const std::uint32_t q = static_cast<std::uint32_t>(std::max(0, height)) / kLogHeightStep;
  // A height of 20000 scrolls in units of 8. For 600000, q is 18, and (18 + 15) / 16 * 16 gives
  // units of 32.
  const std::int32_t unitY = q == 0 ? kSmallUnit : static_cast<std::int32_t>((q + kUnitStep - 1) / kUnitStep * kUnitStep);
  std::int32_t unitX = 1;
  if (width > Rect.w)
    unitX = kSmallUnit;
  else
    width = Rect.w;
  auto rescale = [](std::int32_t& v, std::int32_t from, std::int32_t to) {
    // Keeps the same pixel position under the new unit: 100 units of 8 become 50 of 16. The
    // product is formed in 64 bits.
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * static_cast<std::uint64_t>(from) / static_cast<std::uint32_t>(to));
  };
  if (unitY != UnitY) {
    rescale(LogPos.y, UnitY, unitY);
    rescale(LogSize.y, UnitY, unitY);
    UnitY = unitY;
  }
  if (unitX != UnitX) {
    rescale(LogPos.x, UnitX, unitX);
    rescale(LogSize.x, UnitX, unitX);
    UnitX = unitX;
  }
  // Taken after the rescaling, so that only a move made by NewLogDim counts as a change and leads
  // to a repaint.
  const vdata::TLogCoord before = LogPos;
  // Rounded up so that the last partial unit can still be reached: 1001 pixels in units of 8 are
  // 126.
  NewLogDim({static_cast<std::int32_t>((static_cast<std::int64_t>(std::max(0, width)) + UnitX - 1) / UnitX),
             static_cast<std::int32_t>((static_cast<std::int64_t>(std::max(0, height)) + UnitY - 1) / UnitY)});
  if (DocPrinting || (view::CView::State & view::sfPrinting)) return true;
  if (LogPos == before) return false;
  InvalidateView();
  Paint();
  return true;
}

void CHTMLViewer::DeallocateDVPaintList() {
  // The views are reached through the list, so they must be disabled before it is emptied.
  for (vlist::CListElem* e = DVPaintList.first; e; e = e->next) {
    CDataViewTreeElem* el = static_cast<CObjectListElem*>(e)->Element;
    if (el && el->View) el->View->SetDisable(true);
  }
  DVPaintList.DisposeList();
}

}  // namespace dv_markup
