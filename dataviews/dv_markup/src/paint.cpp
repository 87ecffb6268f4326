// Painting the document: the background (paper or the tiled background
// picture), the walk over the visible paragraphs and lines with text runs
// between escape sequences, link underlines, the selection highlight,
// rules, embedded pictures and their placeholders, and the page header and
// footer while printing.
#include <algorithm>
#include <cstring>
#include <string>

#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "dv_pict/imageview.h"
#include "views/vcore.h"
#include "views/vfontenum.h"
#include "views/vgdi.h"
#include "utilkit/storage_new.h"
#include "views/view.h"

namespace dv_markup {

using namespace dv_markupb;

namespace {
// The paper colour painted as a pattern over itself.
constexpr vgr::TColor kPatternPaper = 0xBFBFBF;
constexpr vgr::TColor kRuleGrey = 0x7F7F7F;
constexpr vgr::TColor kWhite = 0xFFFFFF;
constexpr vgr::TColor kBlack = 0;
constexpr std::uint32_t kPaintJustify = 0x140;
constexpr std::int32_t kLinkFrame = 2;
// Pixels from the lower edge of the printable area down to the time stamp.
constexpr std::int32_t kFooterGap = 10;
// The element of the view state that marks a window-less paint into an
// ancestor (the background picture is then not tiled).
constexpr std::uint32_t kNoWallpaperState = view::sfPrinting;
}  // namespace

// The state of one PaintView call, handed by reference through the paragraph, run, rule and object
// routines. Two positions move along a line: x runs ahead as words are measured, while runStart
// and runX mark where the text not yet drawn begins. OutputRun draws that stretch in one go.
// Setting stop ends the line, the paragraph and the walk over the paragraphs.
struct CHTMLViewer::TPaint {
  vgr::TColor colors[kColorCount];
  bool printing = false;
  std::int32_t top = 0, bottom = 0;  // the vertical range in view pixels
  std::int64_t docTop = 0;
  std::int32_t px = 0, py = 0;       // the paragraph's view position
  std::int32_t x = 0, baseline = 0;
  std::uint32_t runStart = 0;
  std::int32_t runX = 0;
  bool inLink = false, visited = false, textBefore = false;
  CAnchorTreeElem* link = nullptr;
  vgr::TColor savedColor = 0;
  std::uint32_t font = 0;
  vgr::HFONT display = nullptr;
  bool stop = false;
};

// Derives the paper mode from the colour alone, so a caller that restores the paper keeps just the
// colour and passes it back here. For colours other than kPatternPaper the pattern and the paper's
// foreground colour are left alone; code that changed them must put them back itself.
void CHTMLViewer::SetPaper(vgr::TColor color) {
  vgr::SetGCPaperColor(color);
  if (color == kPatternPaper) {
    vgr::SetGCSolidPaper(false);
    vgr::SetGCPaperFColor(color);
    vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spSolid));
  } else {
    vgr::SetGCSolidPaper(true);
  }
}

// Copies the background picture side by side over the clip range, shifted so that it scrolls with
// the document. Without a bitmap it clears HasWallpaper, which PaintBackground tests again
// afterwards.
void CHTMLViewer::TileWallpaper() {
  auto* image = dynamic_cast<dv_pict::CImageView*>(WallpaperView);
  const w32::HDC dc = w32::CreateCurrentDeviceDC();
  const w32::HBITMAP bitmap = image ? image->GetBitmapHandle(dc) : nullptr;
  if (!bitmap) {
    HasWallpaper = 0;
    w32::DeleteDC(dc);
    return;
  }
  const std::int32_t w = WallpaperView->Rect.w, h = WallpaperView->Rect.h;
  // A picture without size is not tiled (the offsets are taken modulo it).
  if (w > 0 && h > 0) {
    const w32::HDC memory = w32::CreateCompatibleDC(dc);
    w32::SetMapMode(memory, w32::GetMapMode(dc));
    const w32::HGDIOBJ old = w32::SelectObject(memory, bitmap);
    // The scroll offset inside one tile: with LogPos.x 13, UnitX 10 and a width of 100 it is 130 %
    // 100 = 30. The product is taken in 64 bits so that a long document does not overflow it.
    const std::int64_t ox = (static_cast<std::int64_t>(LogPos.x) * UnitX) % w;
    const std::int64_t oy = (static_cast<std::int64_t>(LogPos.y) * UnitY) % h;
    const std::int32_t left = vgr::GetMinX(), topClip = vgr::GetMinY();
    const std::int32_t right = vgr::GetMaxX(), bottom = vgr::GetMaxY();
    // Steps back to the tile that covers the clip edge. With left 250, ox 30 and w 100 this gives
    // 280 / 100 * 100 - 30 = 170, so the first tile covers 170 to 269.
    const std::int64_t x0 = ((left + ox) / w) * w - ox, y0 = ((topClip + oy) / h) * h - oy;
    for (std::int64_t y = y0; y <= bottom; y += h)
      for (std::int64_t x = x0; x <= right; x += w)
        w32::BitBlt(dc, static_cast<int>(x), static_cast<int>(y), w, h, memory, 0, 0, w32::SRCCOPY);
    // GDI wants the bitmap out of the memory DC before that DC is deleted. The bitmap itself is
    // not deleted here.
    w32::SelectObject(memory, old);
    w32::DeleteDC(memory);
  }
  w32::DeleteDC(dc);
}

void CHTMLViewer::PaintBackground(const vgr::TColor* colors) {
  if (HasWallpaper && !ImageMode && !(view::CView::State & kNoWallpaperState)) {
    TileWallpaper();
    // A failed tiling has just cleared the flag, and the paper below is then painted instead.
    if (HasWallpaper) return;
  }
  SetPaper(colors[ciPaper]);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
}

void CHTMLViewer::PaintHeaderFooter() {
  const vgr::HFONT previous = vgr::GetGCFont();
  const std::uint32_t justify = vgr::GetGCTextJustify();
  vgr::SetGCFont(PrintFont ? PrintFont : vgr::MenuFont());
  vgr::SetGCTextJustify(vgr::tjLeft | vgr::tjTop);
  const char* left = Title[0] ? Title.data() : DocumentURL.data();
  vgr::OutTextXY(MarginX, 0, kTitleHigh, left);
  // The printable height, at least 1 so that the division below is defined. The page count rounds
  // up: with a height of 1000 and margins of 50 a page holds 900 pixels, and a document of 1900
  // pixels gives (1900 + 899) / 900 = 3 pages.
  const std::int64_t page = std::max<std::int64_t>(1, static_cast<std::int64_t>(Rect.h) - 2 * MarginY);
  const std::int64_t pages = (static_cast<std::int64_t>(LogDim.y) * UnitY + page - 1) / page;
  const std::string counter =
      std::string(dv_markup_::sPageSp) + std::to_string(PrintPage) + dv_markup_::sSpOfSp + std::to_string(pages);
  vgr::SetGCTextJustify(vgr::tjRight | vgr::tjTop);
  vgr::OutTextXY(Rect.w - MarginX, 0, 0xFFFF, counter.c_str());
  std::int32_t year = 0, month = 1, day = 1, weekday = 0, hh = 0, mm = 0, ss = 0, ms = 0;
  vcore::GetDate(year, month, day, weekday);
  vcore::GetTime(hh, mm, ss, ms);
  // Minutes are padded with a zero and hours with a blank, so 7 and 5 give " 7:05". The double
  // modulo below keeps the table indexes in range even for negative input: a month of 0 gives
  // index 11, a weekday of -1 gives 6.
  const char minutes[3] = {static_cast<char>('0' + mm / 10), static_cast<char>('0' + mm % 10), 0};
  const std::string hour = std::string(hh < 10 ? " " : "") + std::to_string(hh);
  const std::string stamp = std::string(dv_markup_::sDays[((weekday % 7) + 7) % 7]) + " " + std::to_string(day) + "." +
                            dv_markup_::sMonths[((month - 1) % 12 + 12) % 12] + std::to_string(year) + ",  " + hour +
                            ":" + minutes;
  vgr::OutTextXY(Rect.w - MarginX, Rect.h - MarginY + kFooterGap, 0xFFFF, stamp.c_str());
  vgr::SetGCFont(previous);
  vgr::SetGCTextJustify(justify);
}

void CHTMLViewer::PaintView() {
  const bool printing = (view::CView::State & view::sfPrinting) != 0;
  TPaint t;
  const auto& set = Settings.UseDefaultColors ? Settings.Colors : Settings.DocColors;
  std::copy(set.begin(), set.end(), t.colors);
  t.printing = printing;
  // While the document is being printed, a screen paint shows only empty paper. Going on would
  // reset NextPrintY, which belongs to the page being printed.
  if (DocPrinting && !printing) {
    SetPaper(t.colors[ciPaper]);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    return;
  }
  if (EraseBackground || ImageMode) PaintBackground(t.colors);
  if (printing) PaintHeaderFooter();
  if (HideDocument || ImageMode) {
    if (HideDocument && State == stFormatting) view::RegisterException(this);
    return;
  }
  // PaintParagraph replaces this value when a line does not fit on the page, so after a printing
  // paint kNoPrintPage means that the walk met no page break.
  NextPrintY = kNoPrintPage;
  vgr::SetGCTextColor(t.colors[ciText]);
  if (printing) {
    t.top = MarginY;
    t.bottom = Rect.h - MarginY;
  } else {
    t.top = std::max(0, vgr::GetMinY());
    // GetMaxY is the last row of the clip range, so 1 is added to get the row after it.
    t.bottom = std::min(Rect.h, vgr::GetMaxY() + 1);
  }
  t.docTop = static_cast<std::int64_t>(LogPos.y) * UnitY + t.top;
  CParagraphTreeElem* P = nullptr;
  if (!GetFirstPaintedParagraph(static_cast<std::int32_t>(std::min<std::int64_t>(t.docTop, kMaxDocumentPos)), false, P))
    return;
  const vgr::HFONT keepFont = vgr::GetGCFont();
  const std::uint32_t keepJustify = vgr::GetGCTextJustify();
  for (vtree::CAVLTreeElem* e = P; e && !t.stop;) {
    auto* para = static_cast<CParagraphTreeElem*>(e);
    if (para->End > TextLength) break;
    // The next paragraph that stands on its own.
    vtree::CAVLTreeElem* n = e;
    CParagraphTreeElem* next = nullptr;
    while (Paragraphs.GetNext(n, n) && n) {
      auto* c = static_cast<CParagraphTreeElem*>(n);
      if (!(c->Flags & (pfNested | pfBesideFloats))) {
        next = c;
        break;
      }
    }
    // A paragraph is left out when it is empty or when the next independent one already starts
    // above the range. With docTop 500, a next Y of 480 skips this paragraph and a next Y of 500
    // paints it.
    if (para->End > para->Start && (!next || next->Y >= t.docTop)) PaintParagraph(t, para);
    vtree::CAVLTreeElem* following = nullptr;
    if (!Paragraphs.GetNext(e, following)) break;
    e = following;
  }
  vgr::SetGCFont(keepFont);
  vgr::SetGCTextJustify(keepJustify);
}

// Words are only measured here; an escape sequence first flushes the pending run and then changes
// the drawing state. Returns false once stop is set.
bool CHTMLViewer::PaintParagraph(TPaint& t, CParagraphTreeElem* P) {
  t.font = P->Font;
  t.display = SetGCFont(t.font, nullptr, true);
  // A paragraph the page gave no colour takes the text colour in force,
  // so that the settings' text colour shows where the page sets none.
  if (!Settings.UseDefaultColors) vgr::SetGCTextColor(P->Color == kNoColor ? t.colors[ciText] : P->Color);
  vgr::SetGCTextJustify(kPaintJustify);
  t.px = static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(P->X) - static_cast<std::int64_t>(LogPos.x) * UnitX,
                                                            -kMaxDocumentPos, kMaxDocumentPos));
  t.py = GetParagraphY(P);
  t.textBefore = false;
  const bool nested = (P->Flags & pfNested) != 0;
  for (vlist::CListElem* l = P->Lines.first; l; l = l->next) {
    auto* line = static_cast<CLineListElem*>(l);
    t.x = t.px + line->X;
    t.baseline = t.py + line->Baseline;
    t.runStart = line->Start;
    t.runX = t.x;
    bool lineStopped = false;
    // A line taller than the printable page, standing at the page's top
    // (pages start at whole logical units), is printed on its own page,
    // cut at its bottom; the next page starts after it.
    bool overPage = false;
    for (std::uint32_t off = line->Start; off < line->End && off < TextLength;) {
      // The line against the bottom of the range.
      if (!t.printing && t.baseline - line->Ascent > t.bottom) {
        lineStopped = true;
        // A line below the range ends the whole paint, but in a nested paragraph it ends only that
        // line, and the walk goes on.
        if (!nested) t.stop = true;
        break;
      }
      // A normal page break rounds the line's top down to a whole logical unit, so the first line
      // of a page can stand up to UnitY - 1 pixels below the top. The test therefore allows one
      // unit. Without this case such a line would name its own position as the next page, and
      // printing would not advance.
      if (t.printing && !overPage && t.baseline + line->Descent > t.bottom &&
          t.baseline - line->Ascent < t.top + std::max(1, UnitY)) {
        overPage = true;
        NextPrintY = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>((static_cast<std::int64_t>(t.baseline) + line->Descent - MarginY +
                                      static_cast<std::int64_t>(LogPos.y) * UnitY) /
                                         std::max(1, UnitY),
                                     0, kMaxDocumentPos));
      }
      if (t.printing && !overPage && t.baseline + line->Descent > t.bottom) {
        // The next page starts at this line's top, in logical units of the document. With the line
        // top at 930, MarginY 50, LogPos.y 100 and UnitY 10 this is (880 + 1000) / 10 = 188.
        NextPrintY = static_cast<std::uint32_t>((static_cast<std::int64_t>(t.baseline) - line->Ascent - MarginY +
                                                 static_cast<std::int64_t>(LogPos.y) * UnitY) /
                                                std::max(1, UnitY));
        lineStopped = true;
        if (!nested) t.stop = true;
        break;
      }
      if (Text[off] == kESC) {
        // The text before the sequence still belongs to the old font and colour, so it is drawn
        // before either can change.
        OutputRun(t, line, off, t.x);
        const TTextItem item = WalkItem(Text, TextLength, off, P->End);
        if (item.Kind != tiEscape) {
          // The run was flushed but runStart has not moved, so without this flag the OutputRun
          // after the loop would draw the same text again.
          lineStopped = true;
          break;
        }
        std::uint8_t code = 0;
        std::uint32_t color = 0;
        CDataViewTreeElem* object = nullptr;
        std::int32_t extra = 0;
        const std::int32_t advance = ReadESC(P, t.x, Text + off + 1, code, t.font, color, object, extra);
        switch (code) {
          case escFont:
            t.display = SetGCFont(t.font, nullptr, true);
            break;
          case escLinkStart: {
            t.inLink = true;
            t.savedColor = vgr::GetGCTextColor();
            CAnchorTreeElem key;
            // An anchor is looked up by the offset of the first byte after its start sequence: a
            // sequence of 6 bytes at 120 gives the key 126.
            key.From = off + item.Length;
            vtree::CAVLTreeElem* found = nullptr;
            t.link = Anchors.Find(&key, found) && found ? static_cast<CAnchorTreeElem*>(found) : nullptr;
            t.visited = t.link && t.link->Target && t.link->Target->Visited;
            vgr::SetGCTextColor(t.visited ? t.colors[ciVisitedLink] : t.colors[ciLink]);
            break;
          }
          case escLinkEnd:
            t.inLink = false;
            t.link = nullptr;
            vgr::SetGCTextColor(t.savedColor);
            break;
          case escObject:
            if (object) PaintObject(t, line, object);
            break;
          case escRule:
            // The byte at off is kESC and the one after it the code, so the operands begin at off
            // + 2.
            PaintRule(t, line, Text + off + 2);
            break;
          case escColor: {
            vgr::TColor c = color;
            if (color == kNoColor || Settings.UseDefaultColors)
              c = t.inLink ? (t.visited ? t.colors[ciVisitedLink] : t.colors[ciLink]) : t.colors[ciText];
            vgr::SetGCTextColor(c);
            t.savedColor = c;
            break;
          }
          default:
            break;
        }
        // The next run starts after the sequence, moved on by its width: with off 40, length 4, x
        // 100 and advance 12 it starts at offset 44 and x 112.
        off += item.Length;
        t.x += advance;
        t.runStart = off;
        t.runX = t.x;
        continue;
      }
      t.textBefore = true;
      // ScanWord returns the word's last byte, not the one after it, hence the 1 added to the
      // count.
      const std::uint8_t* last = ScanWord(Text + off, line->End - off);
      const auto count = static_cast<std::uint32_t>(last - (Text + off)) + 1;
      t.x += vgr::GetTextW2(t.display, count, reinterpret_cast<const char*>(Text + off));
      off += count;
    }
    if (!lineStopped) OutputRun(t, line, std::min(line->End, TextLength), t.x);
    if (overPage && !nested) t.stop = true;
    if (t.stop) break;
  }
  return !t.stop;
}

// Draws the pending text up to end, with underline and selection. During XORPainting only the
// selection is drawn, since the text is already on the screen. The caller moves runStart and runX
// on.
void CHTMLViewer::OutputRun(TPaint& t, CLineListElem* line, std::uint32_t end, std::int32_t xEnd) {
  if (end <= t.runStart) return;
  const char* run = reinterpret_cast<const char*>(Text + t.runStart);
  std::uint32_t count = end - t.runStart;
  const std::int32_t lineTop = t.baseline - line->Ascent, lineBottom = t.baseline + line->Descent;
  if (!XORPainting) {
    // On paper a line is drawn only if its top lies on the page; on the screen it is enough that
    // its bottom reaches into the range.
    const bool inRange = t.printing ? lineTop >= t.top : lineBottom >= t.top;
    if (inRange) {
      // A line-end byte at the start of the run is stepped over: a run of 8 bytes draws 7, from
      // the same x.
      if (*run == kLineEnd) vgr::OutTextXY2(t.runX, t.baseline, count - 1, run + 1);
      else vgr::OutTextXY2(t.runX, t.baseline, count, run);
    }
    if (t.inLink && Settings.UnderlinedLinks) {
      vgr::TFontParams fp;
      vgr::GetFontParams(t.display, fp);
      const std::int32_t d = fp.Descent;
      const std::int32_t thick = std::max(1, (d + 2) / 5);
      const vgr::TColor keepPaper = vgr::GetGCPaperColor();
      SetPaper(t.visited ? t.colors[ciVisitedLink] : t.colors[ciLink]);
      vgr::Rectangle(t.runX, t.baseline + (d + 1) / 2, xEnd - t.runX, thick);
      SetPaper(keepPaper);
    }
  }
  // SelEnd is the last selected byte, so it counts as inside. For a run of bytes 100 to 109 and a
  // selection of 103 to 106, the highlight goes from the width of 3 bytes to the width of 7.
  if (HasSelection && SelEnd >= t.runStart && SelStart < end) {
    std::int32_t from = t.runX;
    if (SelStart > t.runStart) from += vgr::GetTextW2(t.display, SelStart - t.runStart, run);
    std::int32_t to = xEnd;
    if (SelEnd + 1 < end) to = t.runX + vgr::GetTextW2(t.display, SelEnd + 1 - t.runStart, run);
    // The context in force may be the view's own: its write mode and
    // paper are kept before the highlight changes them.
    const std::uint32_t mode = vgr::GetGCWriteMode();
    const vgr::TColor paper = vgr::GetGCPaperColor();
    // XOR with white inverts the pixels, so drawing the same highlight a second time removes it.
    vgr::SetGCWriteMode(vgr::wmXor);
    vgr::SetGCSolidPaper(true);
    vgr::SetGCPaperColor(kWhite);
    vgr::Rectangle(from, lineTop, to - from, line->Ascent + line->Descent);
    vgr::SetGCWriteMode(mode);
    SetPaper(paper);
  }
  (void)count;
}

void CHTMLViewer::PaintRule(TPaint& t, CLineListElem* line, const std::uint8_t* operands) {
  std::int32_t s = ReadU16(operands);
  std::int64_t w = ReadU16(operands + 2);
  const std::uint8_t f = operands[4];
  const std::int64_t L = line->LineWidth;
  // Without rfPixels the width is a percentage of the line: 50 on a line of 600 gives 300, and
  // centred it starts 150 to the right of base.
  if (!(f & rfPixels)) w = L * w / 100;
  const std::int64_t base = static_cast<std::int64_t>(t.px) + line->X;
  std::int64_t x;
  if (f & rfLeft) x = base;
  else if (f & rfCenter) x = base + (L - w) / 2;
  else x = base + L - w;
  const auto X = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, -kScreenClamp, kScreenClamp));
  const auto W = static_cast<std::int32_t>(std::clamp<std::int64_t>(w, 0, kScreenClamp));
  const vgr::TColor keepPaper = vgr::GetGCPaperColor();
  if (f & rfShaded) {
    vgr::ShadedFrameFill(X, t.baseline, W, s, 1);
  } else {
    // An odd height gives the round ends a middle row: a height of 4 becomes 5, with radius 2
    // around row 2.
    if (s % 2 == 0) ++s;
    vgr::SetGCSolidPaper(false);
    vgr::SetGCPaperColor(kRuleGrey);
    vgr::SetGCPaperFColor(kRuleGrey);
    vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spSolid));
    vgr::Rectangle(X + s, t.baseline, W - 2 * s, s);
    vgr::CircleFill(X + s, t.baseline + s / 2, s / 2, false);
    vgr::CircleFill(X + W - s, t.baseline + s / 2, s / 2, false);
  }
  vgr::TGContext* gc = GetPGContext(GCKind);
  // SetPaper below restores the colour and mode but not always the pattern and foreground colour,
  // so these come from the stored context first.
  if (gc) {
    vgr::SetGCPaperPattern(gc->Pattern);
    vgr::SetGCPaperFColor(gc->PaperFColor);
  }
  SetPaper(keepPaper);
}

void CHTMLViewer::PaintObject(TPaint& t, CLineListElem* line, CDataViewTreeElem* e) {
  const std::int32_t W = GetDataViewW(e), D = GetDataViewD(e), h = GetDataViewX(e), v = GetDataViewY(e);
  const std::int32_t b = std::clamp(e->Border, -kScreenClamp, kScreenClamp);
  const std::int32_t lineTop = t.baseline - line->Ascent;
  std::int32_t top = t.baseline - D;
  std::int32_t x = t.x;
  const std::uint32_t a = e->ObjAlign;
  if (a & oaTop) top = lineTop;
  else if (a & oaBottom) top = t.baseline - D;
  else if (a & oaBaselineMiddle) top = t.baseline - D / 2;
  else if (a & oaMiddle) top = lineTop + (line->Ascent + line->Descent + 1) / 2 - D / 2;
  else if (a & (oaFloatLeft | oaFloatRight)) {
    // A float that follows text in its paragraph goes below the current line; otherwise it starts
    // level with the line's top.
    top = t.textBefore ? t.baseline + line->Descent + e->Box.y : lineTop;
    if (a & oaFloatLeft) x = MarginX - LogPos.x * UnitX + e->Box.x;
    else x = Rect.w - MarginX - W - e->Box.x - 2 * b - 2 * h;
  }
  // From here x and y are the corner of the content, inside border and spacing. A right float with
  // Rect.w 800, MarginX 10, W 200, border 1 and spacing 4 starts at 580, and its content at 585.
  x += h + b;
  const std::int32_t y = top + v + b;
  if (!XORPainting) {
    e->Placement.Init(x, y, W, D);
    // An element can be painted many times but is entered in DVPaintList once.
    bool listed = false;
    for (vlist::CListElem* l = DVPaintList.first; l && !listed; l = l->next)
      listed = static_cast<CObjectListElem*>(l)->Element == e;
    if (!listed) {
      auto* item = utilkit::StorageNew<CObjectListElem>();
      item->Element = e;
      DVPaintList.Append(item);
    }
  }
  if (t.inLink) {
    e->LinkAnchor = t.link;
    const vgr::TColor keepInk = vgr::GetGCInkColor();
    vgr::SetGCInkColor(t.visited ? t.colors[ciVisitedLink] : t.colors[ciLink]);
    vgr::Frame(x - kLinkFrame, y - kLinkFrame, W + 2 * kLinkFrame, D + 2 * kLinkFrame, kLinkFrame);
    vgr::SetGCInkColor(keepInk);
  }
  // Without a view a hatched box with a frame holds the place. Pattern and paper mode are saved
  // from the context itself, so that they come back exactly as they were.
  if (!e->View) {
    const vgr::TColor keepText = vgr::GetGCTextColor(), keepPaper = vgr::GetGCPaperColor();
    const vgr::TColor keepFore = vgr::GetGCPaperFColor();
    vgr::TGContext* gc = vgr::GetPGraphicsContext();
    const vgr::TPattern keepPattern = gc->Pattern;
    const std::uint32_t keepMode = gc->PaperMode;
    vgr::SetGCTextColor(kBlack);
    vgr::SetGCPaperColor(kWhite);
    vgr::SetGCPaperFColor(kPatternPaper);
    vgr::SetGCSolidPaper(false);
    vgr::SetGCPaperPattern(vgr::GetStockPattern(vgr::spHatch));
    vgr::FrameFill(x, y, W, D, 1);
    vgr::SetGCPaperPattern(keepPattern);
    gc->PaperMode = keepMode;
    vgr::SetGCPaperFColor(keepFore);
    vgr::SetGCPaperColor(keepPaper);
    vgr::SetGCTextColor(keepText);
    return;
  }
  e->View->NewRect({x, y, W, D});
  e->View->SetDisable(false);
  if (!e->View->IsVisible()) e->View->Show();
}

}  // namespace dv_markup
