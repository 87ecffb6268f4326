// The areas of the trend and their painting (vi_trace/trend.h): the
// build (engine, sizes, panel, buffers), the positions of the title, the
// rulers, the x ruler, the panels and the graph, and the frame with its
// rulers and time stamps.
#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_ardt/ardt.h"
#include "qk_err/record.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vi_trace/panels.h"
#include "vi_trace/trend.h"
#include "views/vcont.h"
#include "views/vscroll.h"

using namespace qk::literals;

namespace vi_trace {

namespace {

QK_RECORD(_Placeholder, "Nadpis");
constexpr char kHundred[] = "100";
constexpr char kZero[] = "0";
constexpr char kPercent[] = "[%]";
constexpr std::uint32_t jLeft = vgr::tjLeft | vgr::tjTop;
constexpr std::uint32_t jCenter = vgr::tjCenter | vgr::tjTop;
constexpr std::uint32_t jRight = vgr::tjRight | vgr::tjTop;
constexpr std::uint32_t jCenterBaseline = vgr::tjCenter | vgr::tjBottom;
// The upward text's escapement (tenths of a degree).
constexpr std::int32_t kUpward = 900;
constexpr DWORD kNumberHigh = 31;
constexpr DWORD kStampHigh = 31;

// Formats a value with a fixed number of decimals. The buffer has one place more than kNumberHigh
// because lengths here are passed as the highest index, and it starts as an empty string.
std::string Fixed(double value, DWORD decimals) {
  char text[kNumberHigh + 1] = "";
  bool ok = false;
  rtbase::FixLngRealToStr(INT(decimals), value, kNumberHigh, text, ok);
  return text;
}

// Widths take the index of the last character, not the count. An empty text would turn size() - 1
// into a huge unsigned number, so it is answered with 0 here.
INT TextW(vgr::HFONT font, const std::string& text) {
  return text.empty() ? 0 : vgr::GetTextW(font, DWORD(text.size() - 1), text.c_str());
}

// Draws with the font, justification and colour currently set in the context. Empty text is
// skipped for the same reason as in TextW.
void Out(INT x, INT y, const std::string& text) {
  if (!text.empty()) vgr::OutTextXY(x, y, DWORD(text.size() - 1), text.c_str());
}

void Fill(const view::TRect& r) { vgr::Rectangle(r.x, r.y, r.w, r.h); }

std::string Lower(std::string text) {
  // The cast matters: std::tolower is undefined for negative values, which a signed char gives for
  // characters above 127.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// --- The build -------------------------------------------------------------------------------

bool CTrend::BuildTrend(const view::TRect& rect, DWORD high, char* err) {
  // A repeated build must not keep the engine of the previous one. If no engine can be created,
  // the rest still runs and the trend is laid out without a data source.
  DropEngine();
  Engine = qk_odbc::CreateDataEngine(Descriptor.EngineKind);
  if (Engine != nullptr) {
    bool ok = Engine->Init(&Descriptor, this);
    vlist::CListElem* e;
    // ok is part of the loop condition, so the first item the engine refuses ends the loop and its
    // error is the one reported below.
    for (bool more = ok && Items.GetFirst(e); more && ok; more = Items.GetNext(e)) {
      const auto* item = static_cast<CTrendItem*>(e);
      ok = Engine->AddItem(kItemNameHigh, item->Name, qk_odbc::ikNumeric, item->Length, item->DecPlaces);
    }
    // Leaves before any size or panel is touched. The engine stays set, as it is the one that
    // knows the error text.
    if (!ok) {
      Engine->GetLastError(high, err);
      return false;
    }
  }
  view::TRect r = rect;
  // An empty rectangle means "keep the present size"; only a rectangle passed in is limited to
  // kMinSize..kMaxSize.
  if (r.w <= 0 || r.h <= 0) {
    r = Rect;
  } else {
    r.w = std::clamp(r.w, kMinSize, kMaxSize);
    r.h = std::clamp(r.h, kMinSize, kMaxSize);
  }
  vgr::HFONT font = MainContext.Font;
  const INT d = vgr::GetTextD(font);
  const INT f = Frame;
  TitleHeight = 3 * d;
  // Room for two text lines, time above date, plus both frame widths and 10 pixels. With f = 2 and
  // d = 16 that is 4 + 32 + 10 = 46.
  XRulerHeight = 2 * f + 2 * d + 10;
  // The size has to be stored before BuildValuePanel, which places its scroller from Rect.w and
  // Rect.h. The position follows with NewRect below.
  Rect.w = r.w;
  Rect.h = r.h;
  BuildValuePanel();
  LeftWidth = RightWidth = 0;
  if (Has(cnLeftRuler)) {
    INT widest = 0, widestChar = 0;
    vlist::CListElem* e;
    for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
      const auto* item = static_cast<CTrendItem*>(e);
      // Both ends of the display range are measured with the item's own decimals, since either may
      // be the longer text, as with -100.0 and 5.0. Every item counts, so a change of selection
      // needs no new layout.
      widest = std::max({widest, TextW(font, Fixed(item->DisplayFrom, item->DecPlaces)),
                         TextW(font, Fixed(item->DisplayTo, item->DecPlaces))});
      for (const char* c = item->Units; *c != 0; ++c)
        widestChar = std::max(widestChar, vgr::GetCharW(font, std::uint8_t(*c)));
    }
    // The units are written upward, so they add the width of one character and not of the whole
    // text. With 40 for the numbers, 12 for the character and f = 2 the ruler is 40 + 12 + 4 + 16
    // = 72 wide.
    LeftWidth = widest + widestChar + 2 * f + 16;
  }
  // The 2 extra pixels beside a vertical panel hold the two separating lines that PaintFrame draws
  // just left of it.
  if (Has(cnRightRuler))
    RightWidth = TextW(font, kHundred) + TextW(font, kPercent) + 2 * f + 10 + (Has(cnVPanel) ? 2 : 0);
  // Comes after all ruler and panel sizes are set, because the layout it starts reads them.
  NewRect(r);
  // The buffers of the length read (a length in time units counts its
  // step once the application runs, in Initialize).
  CalcGraphSamples();
  AllocateBuffers(false);
  // The build's new lamps and buttons hold the state now; these two calls carry it to the graph's
  // series and the items' status bits.
  SyncSerieVisibility(false);
  SyncSerieSelection();
  return true;
}

// --- Positions -------------------------------------------------------------------------------

void CTrend::NewRect(const view::TRect& rect) {
  // CalcLayout works from Rect, so the base class has to take the new rectangle first.
  CInstrument::NewRect(rect);
  CalcLayout();
}

void CTrend::CalcLayout() {
  // Coordinates are relative to the instrument's own corner. A part that is switched off gets size
  // 0 below, so the same sums hold for every combination of parts.
  const INT w = Rect.w, h = Rect.h, f = Frame;
  const bool vertical = Has(cnVPanel), horizontal = Has(cnHPanel);
  // 1. The value panel follows its scroll bar: one that appeared since
  // the last layout widens it, one that disappeared narrows it.
  if (const view::CScrollBar* bar = PanelBar(); bar != nullptr && PanelSize > 0 && bar->IsVisible() != PanelBarShown) {
    // The new state is remembered together with the size change; otherwise every further layout
    // would add or subtract the bar's width again.
    PanelBarShown = bar->IsVisible();
    PanelSize += PanelBarShown ? vcore::ScrollBarSize : -vcore::ScrollBarSize;
  }
  const INT p = vertical || horizontal ? PanelSize : 0;
  const INT pv = vertical ? p : 0, ph = horizontal ? p : 0;
  const INT x = Has(cnXRuler) ? XRulerHeight : 0;
  const INT t = Has(cnTitle) ? TitleHeight : 0;
  const INT l = Has(cnLeftRuler) ? LeftWidth : 0;
  const INT r = Has(cnRightRuler) ? RightWidth : 0;
  const INT tools = Has(cnTools) ? kToolsHeight : 0;
  // Clears areas left from an earlier layout, so a part now switched off does not keep its old
  // rectangle.
  for (view::TRect& a : Areas) a = view::TRect{};
  if (vertical) Areas[arPanel] = {w - p, 0, p, h};
  else if (horizontal) Areas[arPanel] = {0, h - p, w, p};
  if (PanelScroller != nullptr && p > 0) {
    if (vertical) PanelScroller->NewRect(view::TRect{w - p + f, f, p - 2 * f, h - 2 * f});
    else PanelScroller->NewRect(view::TRect{f, h - p + f, w - 2 * f, p - 2 * f});
  }
  // 2. The tools panel.
  if (ToolsPanel != nullptr) {
    // The tools lie along the bottom edge. They end 2 pixels before a vertical panel, or move up
    // by the height of a horizontal one.
    view::TRect tr{0, h - kToolsHeight, w, kToolsHeight};
    if (vertical) tr.w -= p + 2;
    if (horizontal) tr.y -= p;
    ToolsPanel->NewRect(tr);
  }
  // 3, 4. The rulers and their corners.
  const INT rulerH = h - t - x - ph - tools;
  // Title and x ruler give the corners their heights and the ruler takes what is left. With h =
  // 400, t = 48, x = 46 and neither tools nor horizontal panel, the ruler is 306 high.
  Areas[arLeftTop] = {0, 0, l, t};
  Areas[arLeftRuler] = {0, t, l, rulerH};
  Areas[arLeftBottom] = {0, t + rulerH, l, x};
  const INT rx = w - r - pv;
  Areas[arRightTop] = {rx, 0, r, t};
  Areas[arRightRuler] = {rx, t, r, rulerH};
  Areas[arRightBottom] = {rx, t + rulerH, r, x};
  // 5, 6, 7. The x ruler, the title and the graph's frame.
  const INT inner = w - l - r - pv;
  Areas[arXRuler] = {l, h - tools - x - ph, inner, x};
  Areas[arTitle] = {l, 0, inner, t};
  // The frame is never smaller than its own two borders. If inner falls to -10 with f = 2, the
  // width becomes 4 and the graph inside gets width 0 instead of a negative one.
  Areas[arGraphFrame] = {l, t, std::max(inner, 2 * f), std::max(h - t - tools - ph - x, 2 * f)};
  // 8. The graph inside the frame.
  const view::TRect& g = Areas[arGraphFrame];
  Graph.NewRect(view::TRect{g.x + f, g.y + f, g.w - 2 * f, g.h - 2 * f});
  // 9. Grid rows at least a text height apart.
  const INT d = vgr::GetTextD(MainContext.Font);
  // One text height is held back before dividing: a graph 200 high with d = 16 has room for (200 -
  // 16) / 16 = 11 rows. A font height of 0 gives 0 and avoids the division.
  const INT fit = d > 0 ? (Graph.Rect.h - d) / d : 0;
  // Only the graph's copy is reduced. HGrid keeps the requested number, so the lines return when
  // the instrument grows again.
  Graph.HGrid = INT(std::min(DWORD(HGrid), DWORD(fit)));
}

// --- The frame -------------------------------------------------------------------------------

void CTrend::PaintView() { PaintFrame(); }

void CTrend::PaintFrame() {
  const INT t = TitleHeight;
  // The instrument's font (the current context is the main one, whose
  // settings the paint may change until it ends).
  const vgr::HFONT font = MainContext.Font;
  vgr::SetGCSolidPaper(true);
  vgr::SetGCWriteMode(vgr::wmPaint);
  if (Has(cnTitle)) {
    if (Has(cnLeftRuler)) Fill(Areas[arLeftTop]);
    const view::TRect& a = Areas[arTitle];
    Fill(a);
    vgr::SetGCFont(TitleFont);
    vgr::SetGCTextJustify(jCenterBaseline);
    // The text is placed by its bottom edge, so half its height is added to the middle of the
    // title. With t = 48 and a font height of 20 the text's bottom is at 24 + 10 = 34.
    const INT y = a.y + t / 2 + vgr::GetTextD(TitleFont) / 2;
    if (Title[0] != 0) Out(a.x + a.w / 2, y, Title);
    else if (!Running()) Out(a.x + a.w / 2, y, _Placeholder);
    // The rulers painted next measure and write with the instrument's font, so the title font must
    // not stay set.
    vgr::SetGCFont(font);
    if (Has(cnRightRuler)) Fill(Areas[arRightTop]);
  }
  if (Has(cnLeftRuler)) PaintLeftRuler();
  if (Has(cnRightRuler)) PaintRightRuler();
  if (Has(cnXRuler)) {
    // PaintXRuler returns early without stamps and clears the whole area only with cnTimeStamp, so
    // a full paint fills it here first.
    Fill(Areas[arXRuler]);
    PaintXRuler();
  }
  if (HasPanel()) Fill(Areas[arPanel]);
  const view::TRect& g = Areas[arGraphFrame];
  vgr::BorderFrame(g.x, g.y, g.w, g.h, Frame, vgr::bfSunken);
  if (Has(cnRightRuler) && Has(cnVPanel)) {
    const view::TRect& p = Areas[arPanel];
    // Two one-pixel lines, one in each shadow colour, fill the gap reserved in RightWidth.
    vgr::SetGCInkColor(MainContext.TShadow);
    vgr::Line(p.x - 2, p.y, p.x - 2, p.y + p.h - 1);
    vgr::SetGCInkColor(MainContext.BShadow);
    vgr::Line(p.x - 1, p.y, p.x - 1, p.y + p.h - 1);
  }
}

void CTrend::PaintLeftRuler() {
  Fill(Areas[arLeftBottom]);
  const view::TRect& a = Areas[arLeftRuler];
  Fill(a);
  CTrendItem* selected = nullptr;
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more && selected == nullptr; more = Items.GetNext(e))
    if ((static_cast<CTrendItem*>(e)->Status >> isSelect) & 1u) selected = static_cast<CTrendItem*>(e);
  // The scale belongs to the selected item. Without one the ruler stays an empty filled area.
  if (selected == nullptr) return;
  vgr::HFONT font = MainContext.Font;
  const INT d = vgr::GetTextD(font), x = LeftWidth - 4, h = Graph.HGrid;
  const double from = selected->DisplayFrom, to = selected->DisplayTo;
  vgr::SetGCTextJustify(jRight);
  vgr::SetGCTextColor(MainContext.TextColor);
  // With a title above, the top label is centred on the ruler's edge and reaches half a line into
  // the corner. Without it that half would be cut off, so the text starts at the edge. The bottom
  // label depends on the x ruler in the same way.
  Out(x, Has(cnTitle) ? a.y - d / 2 : a.y, Fixed(to, selected->DecPlaces));
  Out(x, a.y + a.h - (Has(cnXRuler) ? d / 2 : d), Fixed(from, selected->DecPlaces));
  // Labels between the ends need room for at least three lines. They divide the ruler into h + 1
  // parts: with h = 3, a.h = 199 and a range of 0 to 100, k = 2 gives the offset 200 / 4 = 50 and
  // the value 75.
  if (a.h >= 3 * d)
    for (INT k = 2; k <= h + 1; ++k)
      Out(x, (k - 1) * (a.h + 1) / (h + 1) + a.y - d / 2, Fixed(to - (k - 1) * (to - from) / (h + 1), selected->DecPlaces));
  const std::string units = std::string("[") + selected->Units + "]";
  vgr::TFontInfoEx info;
  // Without the font's data no turned copy can be made, and the units are simply left out.
  if (!vgr::GetFontInfoEx(font, info)) return;
  info.Escapement = info.Orientation = kUpward;
  vgr::HFONT upward = vgr::GetFontEx(info);
  vgr::SetGCFont(upward);
  vgr::SetGCTextJustify(jLeft);
  // Upward text begins at its lower end, so half its length is added to the middle. The length is
  // measured with the upright font.
  Out(4, a.y + a.h / 2 + TextW(font, units) / 2, units);
  // The normal font goes back into the context before the turned one is released, so the context
  // never refers to a released font.
  vgr::SetGCFont(font);
  vgr::ReleaseFont(upward);
}

void CTrend::PaintRightRuler() {
  Fill(Areas[arRightBottom]);
  const view::TRect& a = Areas[arRightRuler];
  Fill(a);
  vgr::HFONT font = MainContext.Font;
  const INT d = vgr::GetTextD(font), x = a.x + 4, h = Graph.HGrid;
  vgr::SetGCTextJustify(jLeft);
  vgr::SetGCTextColor(MainContext.TextColor);
  Out(x, Has(cnTitle) ? a.y - d / 2 : a.y, kHundred);
  Out(x, a.y + a.h - (Has(cnXRuler) ? d / 2 : d), kZero);
  // The same division as on the left ruler, but always from 100 to 0, whatever item is selected:
  // three grid lines give 75, 50 and 25.
  if (a.h >= 3 * d)
    for (INT k = 2; k <= h + 1; ++k)
      Out(x, (k - 1) * (a.h + 1) / (h + 1) + a.y - d / 2, Fixed(100.0 - (k - 1) * 100.0 / (h + 1), 0));
  Out(a.x + a.w - TextW(font, kPercent) - 4, a.y + a.h / 2 - d / 2, kPercent);
}

void CTrend::PaintXRuler() {
  // A locked trend shows its held stamps while Stamps can go on changing. Both are read from index
  // 1 to Samples.
  const TTimeStamp* stamps = Locked ? LockedStamps : Stamps;
  if (stamps == nullptr) return;
  const view::TRect& a = Areas[arXRuler];
  vgr::HFONT font = MainContext.Font;
  const INT d = vgr::GetTextD(font), f = Frame, y = a.y + f + 5;
  const DWORD n = Samples;
  const bool full = Has(cnTimeStamp);
  // Set again although PaintFrame has done so, because RefreshXRuler comes here directly.
  vgr::SetGCSolidPaper(true);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCTextColor(MainContext.TextColor);
  if (full) Fill(a);
  const auto texts = [&](const TTimeStamp& s, bool lower, std::string& time, std::string& date) {
    // The conversions write the result over the format in the same buffer, so each stamp starts
    // from a fresh copy of both formats.
    char tb[kStampHigh + 1], db[kStampHigh + 1];
    rtbase::StrAssign(kStampHigh, tb, kStampHigh, TimeFormat);
    rtbase::StrAssign(kStampHigh, db, kStampHigh, DateFormat);
    qk_ardt::TimeToTimeString(kStampHigh, tb, qk_ardt::TTime(s.Time));
    qk_ardt::DateToDateString(kStampHigh, db, qk_ardt::TDate(s.Date));
    time = lower ? Lower(tb) : tb;
    date = lower ? Lower(db) : db;
  };
  // A line that is switched off counts as width 0, so it neither clears background nor blocks a
  // neighbour.
  const auto widest = [&](const std::string& time, const std::string& date) {
    return std::max(ShowTime ? TextW(font, time) : 0, ShowDate ? TextW(font, date) : 0);
  };
  const auto write = [&](INT x, const std::string& time, const std::string& date) {
    if (ShowTime) Out(x, y, time);
    if (ShowDate) Out(x, y + d, date);
  };
  // left and right bound the space still free for stamps; each text written narrows it.
  INT left = a.x, right = a.x + a.w;
  std::string time, date;
  // A zero date marks a slot without a sample, so nothing is written for it.
  if (stamps[1].Date != 0) {
    texts(stamps[1], false, time, date);
    const INT x = a.x + f + 1, wide = widest(time, date);
    // Without cnTimeStamp the area was not cleared above, so only the patch under this text is.
    // Two text heights cover both time and date.
    if (!full) Fill(view::TRect{x, y, wide, 2 * d});
    vgr::SetGCTextJustify(jLeft);
    write(x, time, date);
    left = x + wide;
  }
  if (stamps[n].Date != 0) {
    texts(stamps[n], true, time, date);
    const INT x = a.x + a.w - f - 1, wide = widest(time, date);
    if (!full) Fill(view::TRect{x - wide, y, wide, 2 * d});
    vgr::SetGCTextJustify(jRight);
    write(x, time, date);
    right = x - wide;
  }
  // The stamps between the ends need cnTimeStamp and at least two samples, since n - 1 is a
  // divisor below.
  if (!full || n < 2) return;
  vgr::SetGCTextJustify(jCenter);
  // One part more than there are vertical grid lines, but at most n - 1. With n = 100 and VGrid =
  // 4, m is 5 and step 20, so s runs over 20, 40, 60 and 80.
  const DWORD m = std::min<DWORD>(n - 1, DWORD(std::max(Graph.VGrid, -1) + 1));
  if (m < 1) return;
  const DWORD step = n / m;
  if (step < 1) return;
  for (DWORD s = step; s < n; s += step) {
    if (stamps[s + 1].Date == 0) continue;
    // s counts from 0 and the stamps from 1, hence s + 1. The product is formed in 64 bits so that
    // long graphs don't overflow. With n = 100 and a.w = 298, s = 20 lies 20 * 297 / 99 = 60
    // pixels from the left.
    const INT x = INT(std::int64_t(s) * (a.w - 1) / std::int64_t(n - 1)) + a.x;
    texts(stamps[s + 1], false, time, date);
    const INT r = widest(time, date);
    // A stamp that would touch the last one written or the newest one at the right is left out;
    // the next may fit again.
    if (left < x - r / 2 && x + r / 2 < right) {
      write(x, time, date);
      left = x + r / 2;
    }
  }
}

void CTrend::RefreshXRuler() {
  // Paints at once if a drawing context for the area is available; DoneGC belongs only to that
  // case. Otherwise the whole view is marked for a later paint.
  if (InitGCRect(Areas[arXRuler])) {
    PaintXRuler();
    DoneGC();
  } else {
    InvalidateView();
  }
}

}  // namespace vi_trace
