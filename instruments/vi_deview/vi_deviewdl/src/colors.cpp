// The colours page, the preview, the font box and the line style box
// (vi_deviewdl/colors.h).
#include "vi_deviewdl/colors.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "vchart/axis.h"
#include "vchtool/font.h"
#include "vi_cdeview/form.h"
#include "vi_dlg/texts.h"
#include "views/vdlg.h"
#include "views/vgr.h"

namespace vi_deviewdl {

namespace {

// The section passed to RunText for the texts of the page and of the samples.
constexpr char kColorsSection[] = "data_viewer";
// The page's layout. In a page 260 wide and 200 high the list takes x 5 to 85 and y 15 to 150, the
// sample starts at x 90 and is 160 wide, and the colour box starts at y 161 and ends 3 above the
// bottom edge.
constexpr INT kListX = 5;
constexpr INT kListY = 15;
constexpr INT kListWidth = 80;
constexpr INT kListShorter = 65;
constexpr INT kSampleGap = 5;
constexpr INT kSampleRightMargin = 10;
constexpr INT kColorBoxX = 3;
constexpr INT kColorBoxFromBottom = 39;
constexpr INT kColorBoxHeight = 36;
constexpr DWORD kJustifyLeft = 34;
constexpr DWORD kJustifyCentre = 36;
constexpr DWORD kJustifyRight = 40;
constexpr vgr::TColor kSampleWhite = 0xFFFFFF;
constexpr vgr::TColor kSampleBlack = 0;
constexpr vgr::TColor kHeaderPaper = 0xBFBFBF;
constexpr vgr::TColor kTableLines = 0x7F7F7F;

// What a line of the page colours.
enum EColorField {
  cfBackground,
  cfSheet,
  cfAxisScale,
  cfAxisName,
  cfTitlePaper,
  cfTitleFrame,
  cfTitleText1,
  cfTitleText2,
  cfTitleGroup,
  cfLegendPaper,
  cfLegendText,
  cfStatisticsPaper,
  cfStatisticsText,
  cfTableText,
  cfValuesPaper,
  cfValuesFrame,
  cfValuesText,
};

// One line of the list box: key and text go together to RunText for the caption, and field tells
// which of the chart's colours the line edits.
struct TColorLine {
  const char* key;
  const char* text;
  EColorField field;
};

// The count must equal the number of lines filled in: a larger one would pass null keys and texts
// on, a smaller one would hide lines. A kind with more than five lines needs a longer array.
struct TKindLines {
  DWORD kind;
  INT count;
  TColorLine lines[5];
};

// The order within a kind is the order in the list box, and the selected index leads back to the
// same entry. One field can have several captions: cfTitleGroup is the third row for pkTitle and
// the group's name for pkTitleGroup.
const TKindLines kKindLines[] = {
    {pkChart, 4,
     {{"_Background", "Pozadí"_cz, cfBackground},
      {"_SheetColor", "Kreslicí plocha"_cz, cfSheet},
      {"_DescColor", "Popis os"_cz, cfAxisScale},
      {"_LabelColor", "Titulek os"_cz, cfAxisName}}},
    {pkTitle, 5,
     {{"_Background", "Pozadí"_cz, cfTitlePaper},
      {"_FrameColor", "Rámeček"_cz, cfTitleFrame},
      {"_TextColor1stRow", "Text 1. řádku"_cz, cfTitleText1},
      {"_TextColor2ndRow", "Text 2. řádku"_cz, cfTitleText2},
      {"_TextColor3rdRow", "Text 3. řádku"_cz, cfTitleGroup}}},
    {pkLegend, 2, {{"_Background", "Pozadí"_cz, cfLegendPaper}, {"_TextColor", "Text"_cz, cfLegendText}}},
    {pkStatistics, 2, {{"_Background", "Pozadí"_cz, cfStatisticsPaper}, {"_TextColor", "Text"_cz, cfStatisticsText}}},
    {pkTable, 3,
     {{"_Background", "Pozadí"_cz, cfBackground},
      {"_SheetColor", "Kreslicí plocha"_cz, cfSheet},
      {"_TextColor", "Text"_cz, cfTableText}}},
    {pkValues, 3,
     {{"_Background", "Pozadí"_cz, cfValuesPaper},
      {"_FrameColor", "Rámeček"_cz, cfValuesFrame},
      {"_TextColor", "Text"_cz, cfValuesText}}},
    {pkTitleGroup, 2, {{"_TextColor1stRow", "Text 1. řádku"_cz, cfTitleText1}, {"_GroupTextColor", "Název grupy"_cz, cfTitleGroup}}},
    {pkAxes, 2, {{"_Background", "Pozadí"_cz, cfBackground}, {"_DescColor", "Popis os"_cz, cfAxisScale}}},
};

// Gives null for a kind without colour lines, such as pkLine or pkGrid. The page then has an empty
// list and a colour box without a colour.
const TKindLines* LinesOf(DWORD kind) {
  for (const TKindLines& k : kKindLines)
    if (k.kind == kind) return &k;
  return nullptr;
}

// View mode 0 is the chart with its time window; any other mode counts as a table.
bool TableMode(const CDataViewerChart& chart) { return chart.ViewMode != 0; }

// A field is a meaning rather than a fixed member: cfSheet and cfTableText lead to the table's
// colours in table mode and to the chart's paper and axis text otherwise. A field without a case
// gives kNoColor.
vgr::TColor FieldColor(const CDataViewerChart& c, EColorField f) {
  switch (f) {
    case cfBackground: return c.Options.BackgroundColor;
    case cfSheet: return TableMode(c) ? c.Table.PaperColor : c.Options.PaperColor;
    case cfAxisScale: return c.AxisStyle.TextColor;
    case cfAxisName: return c.AxisStyle.LabelColor;
    case cfTitlePaper: return c.Title.PaperColor;
    case cfTitleFrame: return c.Title.FrameColor;
    case cfTitleText1: return c.Title.TextColor;
    case cfTitleText2: return c.Title.TextColor2;
    case cfTitleGroup: return c.Title.GroupTextColor;
    case cfLegendPaper: return c.Legend.PaperColor;
    case cfLegendText: return c.Legend.TextColor;
    case cfStatisticsPaper: return c.Statistics.PaperColor;
    case cfStatisticsText: return c.Statistics.TextColor;
    case cfTableText: return TableMode(c) ? c.Table.TextColor : c.AxisStyle.TextColor;
    case cfValuesPaper: return c.ValuesWindow.PaperColor;
    case cfValuesFrame: return c.ValuesWindow.FrameColor;
    case cfValuesText: return c.ValuesWindow.TextColor;
  }
  return vcolor::CColorBoxWin::kNoColor;
}

// Has to stay the counterpart of FieldColor, or the page would show another colour than the one
// just chosen. The axis colours are written twice because the time axis has fields of its own;
// FieldColor reads back the axis style's.
void SetFieldColor(CDataViewerChart& c, EColorField f, vgr::TColor color) {
  switch (f) {
    case cfBackground: c.Options.BackgroundColor = color; break;
    // The condition picks the member itself, not its value, so the assignment changes the chart.
    case cfSheet: (TableMode(c) ? c.Table.PaperColor : c.Options.PaperColor) = color; break;
    case cfAxisScale:
      c.AxisStyle.TextColor = color;
      c.TimeAxis.TextColor = color;
      break;
    case cfAxisName:
      c.AxisStyle.LabelColor = color;
      c.TimeAxis.LabelColor = color;
      break;
    case cfTitlePaper: c.Title.PaperColor = color; break;
    case cfTitleFrame: c.Title.FrameColor = color; break;
    case cfTitleText1: c.Title.TextColor = color; break;
    case cfTitleText2: c.Title.TextColor2 = color; break;
    case cfTitleGroup: c.Title.GroupTextColor = color; break;
    case cfLegendPaper: c.Legend.PaperColor = color; break;
    case cfLegendText: c.Legend.TextColor = color; break;
    case cfStatisticsPaper: c.Statistics.PaperColor = color; break;
    case cfStatisticsText: c.Statistics.TextColor = color; break;
    case cfTableText:
      // In table mode the axes keep their colours. Otherwise this writes the same two members as
      // cfAxisScale, so the two lines edit one colour.
      if (TableMode(c)) {
        c.Table.TextColor = color;
      } else {
        c.AxisStyle.TextColor = color;
        c.TimeAxis.TextColor = color;
      }
      break;
    case cfValuesPaper: c.ValuesWindow.PaperColor = color; break;
    case cfValuesFrame: c.ValuesWindow.FrameColor = color; break;
    case cfValuesText: c.ValuesWindow.TextColor = color; break;
  }
}

// Indexed by the sample's kind, with null for the built-in drawing. One table serves all sample
// views, so a painter set once replaces that kind everywhere.
TSamplePainter gPainters[pkGridAll + 1] = {};

// Painting helpers on the current context.
void Fill(INT x, INT y, INT w, INT h, vgr::TColor paper) {
  // The colours and styles set by these helpers stay on the context after the call, so a drawing
  // step must set what it needs instead of counting on a default.
  vgr::SetGCPaperColor(paper);
  vgr::Rectangle(x, y, w, h);
}

void Lines(vgr::TColor ink, DWORD style) {
  vgr::SetGCInkColor(ink);
  vgr::SetGCInkStyle(style);
}

void TextIn(INT x, INT y, INT w, INT h, vgr::HFONT font, vgr::TColor color, DWORD justify, const char* text) {
  // A null font stands for the default font. FontHeight makes the same choice, so the measured
  // height belongs to the font that is drawn.
  vgr::SetGCFont(font != nullptr ? font : vgr::DefaultFont());
  vgr::SetGCTextColor(color);
  vgr::SetGCTextJustify(justify);
  vgr::OutTextXYWD(x, y, w, h, DWORD(std::strlen(text)), text);
}

// The ink style of the preview's grid lines: the 3D viewer's grid has no
// line styles, its lines are solid.
DWORD GridInkStyle(DWORD style) { return vi_cdeview::Is3DViewerForm() ? 0 : style; }
// Nor has it a colour of its own for the minor lines: they take the grid's.
vgr::TColor MinorGridInk(const CDataViewerChart& c) {
  return vi_cdeview::Is3DViewerForm() ? c.Grid.GridColor : c.Grid.MinorGridColor;
}

INT FontHeight(vgr::HFONT font) { return vgr::GetTextD(font != nullptr ? font : vgr::DefaultFont()); }

// The chart and axes samples: a box of grid lines with scale and names.
void PaintAxesSample(const CDataViewerChart& c, INT w, INT h, bool chart) {
  Fill(0, 0, w, h, c.Options.BackgroundColor);
  // Both heights are whole multiples of the grid step of 15, so the inner lines end evenly at the
  // frame. The axes sample is lower and has no sheet of its own colour.
  const INT boxH = chart ? 90 : 60;
  if (chart) Fill(40, 15, 120, 90, c.Options.PaperColor);
  Lines(c.Grid.GridColor, 0);
  vgr::Frame(40, 15, 120, boxH, 1);
  // The frame is solid; the chosen line style applies to the inner lines and is set back to 0 for
  // the ticks below.
  Lines(c.Grid.GridColor, GridInkStyle(c.Grid.MajorLineStyle));
  // The lines on the box's edges are left to the frame: in a box 90 high the inner ones lie at y
  // 30, 45, 60, 75 and 90.
  for (INT y = 15 + 15; y < 15 + boxH; y += 15) vgr::Line(40, y, 159, y);
  for (INT x = 40 + 30; x < 160; x += 30) vgr::Line(x, 15, x, 15 + boxH - 1);
  Lines(c.Grid.GridColor, 0);
  // The ticks include both ends of the axis, so a box 90 high has seven of them, from y 15 to y
  // 105.
  for (INT y = 15; y <= 15 + boxH; y += 15) vgr::Line(37, y, 39, y);
  for (INT x = 40; x <= 160; x += 30) vgr::Line(x, 15 + boxH, x, 15 + boxH + 2);
  const INT fh = FontHeight(c.AxisStyle.ValueFont);
  const char* ys[4] = {"1", "3", "5", "7"};
  const INT labels = chart ? 4 : 3;
  for (INT i = 0; i < labels; ++i) {
    // Labels run upwards from the bottom edge, 30 apart in both samples: 90 / 3 gives y 105, 75,
    // 45 and 15, and 60 / 2 gives 75, 45 and 15. Half the text height is taken off so that the
    // middle of the text meets its grid line.
    const INT y = 15 + boxH - i * (boxH / (labels - 1)) - fh / 2;
    TextIn(0, y, 35, fh, c.AxisStyle.ValueFont, c.AxisStyle.TextColor, kJustifyRight, ys[i]);
  }
  // Leaves 3 for the ticks and 5 of space below the box, which gives y 113 in the chart sample.
  // The three labels share the box's width of 120; the outer ones are justified outwards, so they
  // meet its corners.
  const INT ly = 15 + boxH + 3 + 5;
  TextIn(40, ly, 40, fh, c.AxisStyle.ValueFont, c.AxisStyle.TextColor, kJustifyLeft, "1");
  TextIn(80, ly, 40, fh, c.AxisStyle.ValueFont, c.AxisStyle.TextColor, kJustifyCentre, "3");
  TextIn(120, ly, 40, fh, c.AxisStyle.ValueFont, c.AxisStyle.TextColor, kJustifyRight, "5");
  const INT nh = FontHeight(c.AxisStyle.LabelFont);
  TextIn(5, 25, 30, nh, c.AxisStyle.LabelFont, c.AxisStyle.LabelColor, kJustifyLeft, "Y");
  TextIn(80, ly + fh, 40, nh, c.AxisStyle.LabelFont, c.AxisStyle.LabelColor, kJustifyCentre, "X");
}

void PaintTitleSample(const CDataViewerChart& c, INT w, INT h) {
  const vchart::TChartTitle& t = c.Title;
  Fill(0, 0, w, h, t.PaperColor);
  if (t.Frame != 0) {
    Lines(t.FrameColor, 0);
    vgr::Frame(0, 0, w, h, 2);
  }
  const INT h1 = FontHeight(t.Font);
  // The second and third heights include the gap above their row, 6 and 3, and 0 marks a row
  // without text, which is then neither counted nor drawn.
  const INT h2 = t.Text2[0] != 0 ? FontHeight(t.Font2) + 6 : 0;
  const INT h3 = t.GroupText[0] != 0 ? FontHeight(t.GroupFont) + 3 : 0;
  // Centres the rows as one block, but not above 3. With h 80 and text heights 16, 14 and 12 the
  // block is 16 + 20 + 15 = 51 high, so the rows start at 14, 36 and 53.
  INT y = std::max(3, (h - h1 - h2 - h3) / 2);
  // Keeps a long title off the frame. The clip has to be popped again before returning, or it
  // would cut later drawing.
  vgr::PushClipRect(5, 5, w - 10, h - 10);
  TextIn(5, y, w - 10, h1, t.Font, t.TextColor, kJustifyCentre, t.Text);
  y += h1;
  if (h2 != 0) {
    TextIn(5, y + 6, w - 10, h2 - 6, t.Font2, t.TextColor2, kJustifyCentre, t.Text2);
    y += h2;
  }
  if (h3 != 0) TextIn(5, y + 3, w - 10, h3 - 3, t.GroupFont, t.GroupTextColor, kJustifyCentre, t.GroupText);
  vgr::PopClipRect();
}

// Three rows of markers and texts, as many as fit.
void PaintRowsSample(INT w, INT h, vgr::TColor paper, vgr::HFONT font, vgr::TColor text, const char* const* keys,
                     const char* const* texts, bool frame, vgr::TColor frameColor) {
  Fill(0, 0, w, h, paper);
  if (frame) {
    Lines(frameColor, 0);
    vgr::Frame(0, 0, w, h, 2);
  }
  static const vgr::TColor markers[3] = {0x0000FF, 0xFF0000, 0x00FF00};
  const INT fh = FontHeight(font);
  INT y = 5;
  // A row is drawn when it fits whole, 2 above the lower edge. With a text height of 14 the rows
  // would start at 5, 24 and 43; in a sample 50 high the third would end at 57, so two are drawn.
  for (INT i = 0; i < 3 && y + fh <= h - 2; ++i) {
    vgr::SetGCPaperColor(markers[i]);
    // Centres the marker of 7 on its text row: with a text height of 15 it starts 4 below the
    // row's top.
    vgr::Rectangle(5, y + (fh - 7) / 2, 7, 7);
    const std::string row = vi_dlg::RunText(kColorsSection, keys[i], texts[i]).Text;
    TextIn(20, y, w - 20, fh, font, text, kJustifyLeft, row.c_str());
    y += fh + 5;
  }
}

// A table of three columns and rows: a shaded header, two body rows.
void PaintTableSample(INT ox, INT oy, INT cw, INT rh, vgr::TColor body, vgr::TColor lines, vgr::HFONT font,
                      vgr::TColor text) {
  static const char* heads[3] = {"A", "B", "C"};
  static const char* cells[3] = {"1", "2", "3"};
  Fill(ox, oy, 3 * cw, rh, kHeaderPaper);
  Fill(ox, oy + rh, 3 * cw, 2 * rh, body);
  Lines(lines, 0);
  // Three columns and rows need four lines each way, so the loop includes 3.
  for (INT i = 0; i <= 3; ++i) {
    vgr::Line(ox + i * cw, oy, ox + i * cw, oy + 3 * rh);
    vgr::Line(ox, oy + i * rh, ox + 3 * cw, oy + i * rh);
  }
  for (INT i = 0; i < 3; ++i) {
    TextIn(ox + i * cw, oy, cw, rh, font, kSampleBlack, kJustifyCentre, heads[i]);
    // The numbers go into the first body row; the second stays empty and shows just the paper and
    // the lines.
    TextIn(ox + i * cw, oy + rh, cw, rh, font, text, kJustifyCentre, cells[i]);
  }
}

void PaintGridSample(const CDataViewerChart& c, INT w, INT h, bool major) {
  Fill(0, 0, w, h, c.Options.PaperColor);
  // The division drops the remainder, so the frame below is sized by four cells and not by the
  // view. A view 175 wide gives cells of 38 and a frame of 152, whose right edge meets the last
  // cell.
  const INT cw = (w - 20) / 4, rh = (h - 20) / 4;
  Lines(c.Grid.GridColor, 0);
  vgr::Frame(10, 10, 4 * cw, 4 * rh, 1);
  if (major) {
    Lines(c.Grid.GridColor, GridInkStyle(c.Grid.MajorLineStyle));
    for (INT i = 1; i < 4; ++i) {
      vgr::Line(10 + i * cw, 10, 10 + i * cw, 10 + 4 * rh - 1);
      vgr::Line(10, 10 + i * rh, 10 + 4 * cw - 1, 10 + i * rh);
    }
  }
  // Minor lines halve the cells: with cells 38 wide they lie at x 29, 67, 105 and 143. They depend
  // on the grid's own switch, not on major, so they can appear alone.
  if (c.Grid.MinorGrid != 0) {
    Lines(MinorGridInk(c), GridInkStyle(c.Grid.MinorLineStyle));
    for (INT i = 0; i < 4; ++i) {
      vgr::Line(10 + i * cw + cw / 2, 10, 10 + i * cw + cw / 2, 10 + 4 * rh - 1);
      vgr::Line(10, 10 + i * rh + rh / 2, 10 + 4 * cw - 1, 10 + i * rh + rh / 2);
    }
  }
  vgr::SetGCInkStyle(0);
}

}  // namespace

// A kind past the end of the table is ignored. A null painter brings the built-in drawing back.
void SetSamplePainter(DWORD kind, TSamplePainter painter) {
  if (kind <= pkGridAll) gPainters[kind] = painter;
}

// The chart is kept as a pointer and read at each painting, so it has to outlive the view. Kind is
// not set here: the owner does that, as CColorsPane::Init shows.
void CSampleView::Init(view::CNodeView* parent, const view::TRect& rect, CDataViewerChart* chart) {
  view::CView::Init(rect);
  Chart = chart;
  if (parent != nullptr) parent->Register(this);
}

void CSampleView::PaintView() {
  // The kind is checked before it is used as an index into the painter table.
  if (Chart == nullptr || Kind > pkGridAll) return;
  // A painter set for the kind replaces the built-in drawing completely. It runs before the
  // context below is prepared, so it has to prepare its own.
  if (gPainters[Kind] != nullptr) {
    gPainters[Kind](*this);
    return;
  }
  // The sample is drawn with a local copy of the default context, so its colours, fonts and styles
  // do not reach other views. The current context points to that local until the end of the
  // method, so a case must leave by break; a return would skip putting the saved one back.
  vgr::TGContext look = *GetPGContext(view::gckDefault);
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::SetGContext(&look);
  const CDataViewerChart& c = *Chart;
  const INT w = Rect.w, h = Rect.h;
  switch (Kind) {
    case pkChart: PaintAxesSample(c, w, h, true); break;
    case pkAxes: PaintAxesSample(c, w, h, false); break;
    case pkTitle: PaintTitleSample(c, w, h); break;
    case pkLegend: {
      static const char* keys[3] = {"_Legend1stRow", "_Legend2ndRow", "_Legend3rdRow"};
      static const char* texts[3] = {"1. řádek"_cz, "2. řádek"_cz, "3. řádek"_cz};
      PaintRowsSample(w, h, c.Legend.PaperColor, c.Legend.Font, c.Legend.TextColor, keys, texts, false, 0);
      break;
    }
    case pkValues: {
      static const char* keys[3] = {"_Values1stRow", "_Values2ndRow", "_Values3rdRow"};
      static const char* texts[3] = {"1. průběh: 14.3270"_cz, "2. průběh:  6.0012"_cz, "3. průběh: 75.1047"_cz};
      const vchart::TValuesWindow& v = c.ValuesWindow;
      PaintRowsSample(w, h, v.PaperColor, v.Font, v.TextColor, keys, texts, true, v.FrameColor);
      break;
    }
    case pkStatistics:
      Fill(0, 0, w, h, kSampleWhite);
      PaintTableSample(10, 5, (w - 20) / 3, (h - 10) / 3, c.Statistics.PaperColor, kTableLines, c.Statistics.Font,
                       c.Statistics.TextColor);
      break;
    case pkTable:
      Fill(0, 0, w, h, c.Options.BackgroundColor);
      PaintTableSample(15, 10, (w - 30) / 3, (h - 20) / 3, c.Table.PaperColor, c.Grid.GridColor, c.Table.Font,
                       c.Table.TextColor);
      break;
    case pkLine:
      Fill(0, 0, w, h, kSampleWhite);
      // This colour belongs to the view and not to the chart, so whoever shows a line sample has
      // to set it.
      Lines(LineColor, 0);
      vgr::Line(5, h / 2, w - 5, h / 2);
      break;
    case pkTitleGroup: {
      Fill(0, 0, w, h, kSampleWhite);
      const vchart::TChartTitle& t = c.Title;
      const INT h1 = FontHeight(t.Font);
      // The height includes the gap of 10 above the group's name. With h 100 and text heights 16
      // and 14 the title starts at (100 - 16 - 24) / 2 = 30 and the name at 56.
      const INT h3 = t.GroupText[0] != 0 ? FontHeight(t.GroupFont) + 10 : 0;
      const INT y = std::max(5, (h - h1 - h3) / 2);
      TextIn(0, y, w, h1, t.Font, t.TextColor, kJustifyCentre, t.Text);
      if (h3 != 0) TextIn(0, y + h1 + 10, w, h3 - 10, t.GroupFont, t.GroupTextColor, kJustifyCentre, t.GroupText);
      break;
    }
    // This kind follows the chart's switch for the major grid; pkGridAll falls to the default
    // below and shows the major lines whatever the switch says.
    case pkGrid: PaintGridSample(c, w, h, (c.Options.FurtherWord & kMajorGridFlag) != 0); break;
    default: PaintGridSample(c, w, h, true); break;
  }
  vgr::SetGContext(saved);
}

void CColorsPane::Init(view::CNodeView* parent, const view::TRect& rect, CDataViewerChart* chart, DWORD kind) {
  view::CView::Init(rect);
  Chart = chart;
  Kind = kind;
  const vi_dlg::TRunText title = vi_dlg::RunText(kColorsSection, "_ColorsTitle", "Barvy");
  Title.Init(view::TRect{0, 0, rect.w, rect.h}, title.Text.c_str());
  Title.SetHotPos(title.HotPos);
  List.Init(view::TRect{kListX, kListY, kListWidth, rect.h - kListShorter});
  lines_ = 0;
  if (const TKindLines* k = LinesOf(kind)) {
    for (INT i = 0; i < k->count; ++i) {
      const std::string text = vi_dlg::RunText(kColorsSection, k->lines[i].key, k->lines[i].text).Text;
      List.AddString(text.c_str());
    }
    lines_ = k->count;
  }
  // The first line is selected before the receiver is set, so no notice can come through it while
  // the colour box is not yet set up. Indexes in this list count from 0.
  if (lines_ > 0) List.SetSel(0);
  List.Receiver = this;
  Register(&List);
  const INT sx = kListX + kListWidth + kSampleGap;
  Sample.Kind = kind;
  // In a narrow page the space left for the sample could turn negative, so it is held at 0.
  Sample.Init(this, view::TRect{sx, kListY, std::max(0, rect.w - kSampleRightMargin - sx), rect.h - kListShorter},
              chart);
  ColorBox.Init(view::TRect{kColorBoxX, rect.h - kColorBoxFromBottom, rect.w - 2 * kColorBoxX, kColorBoxHeight}, 1);
  ColorBox.SetColorSelect(lines_ > 0 ? Stored(0) : vcolor::CColorBoxWin::kNoColor);
  ColorBox.Receiver = this;
  Register(&ColorBox);
  // The frame behind the page's controls.
  Register(&Title);
  if (parent != nullptr) parent->Register(this);
}

// The child views are ended before the base class they are registered with.
void CColorsPane::Done() {
  ColorBox.Done();
  Sample.Done();
  List.Done();
  Title.Done();
  view::CDBNodeView::Done();
}

// A negative index, one past the last line, a kind without lines or a missing chart gives
// kNoColor. SelectedColor can therefore pass on the list's selection unchecked.
vgr::TColor CColorsPane::Stored(INT line) const {
  const TKindLines* k = LinesOf(Kind);
  if (k == nullptr || line < 0 || line >= k->count || Chart == nullptr) return vcolor::CColorBoxWin::kNoColor;
  return FieldColor(*Chart, k->lines[line].field);
}

// Applies the same limits as Stored and writes nothing when one is broken, so a colour chosen
// without a selected line is dropped.
void CColorsPane::Store(INT line, vgr::TColor color) {
  const TKindLines* k = LinesOf(Kind);
  if (k == nullptr || line < 0 || line >= k->count || Chart == nullptr) return;
  SetFieldColor(*Chart, k->lines[line].field, color);
}

vgr::TColor CColorsPane::SelectedColor() const { return Stored(List.GetSel()); }

// Ties the three controls together. A move in the list shows that line's colour in the colour box;
// a choice in the colour box goes into the chart under the selected line. Both events are stopped
// here, and others go on to the base class.
void CColorsPane::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind == vcore::evCommand && event->Data == &List &&
      (event->Code == vcont::ncSelectionMoved || event->Code == vcont::ncSelectionConfirmed)) {
    ColorBox.SetColorSelect(SelectedColor());
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evCommand && event->Data == &ColorBox && event->Code == vcont::ncColorChosen) {
    const vgr::TColor chosen = ColorBox.GetSelColor();
    // kNoColor is a marker and not a colour, so it must not get into the chart.
    if (chosen != vcolor::CColorBoxWin::kNoColor) {
      Store(List.GetSel(), chosen);
      // The sample reads the chart when it paints, so asking for a repaint is enough to show the
      // new colour.
      Sample.InvalidateView();
    }
    StopEvent(event);
    return;
  }
  view::CDBNodeView::ReceiveEvent(event);
}

void CFontEditBox::Init(view::CNodeView* parent, const view::TRect& rect, vgr::HFONT font, vgr::TColor color) {
  vcont::CEditBox::Init(rect, 255, "");
  // Cleared after the base class's Init, so that Init cannot set it again. The box is there to
  // show a font, which is changed through ChooseAnother.
  view::CView::Options &= ~view::ofSelectable;
  if (parent != nullptr) parent->Register(this);
  SetFont(font, color);
}

void CFontEditBox::SetFont(vgr::HFONT font, vgr::TColor color) {
  Font = font;
  Color = color;
  // Emptied first, so that no part of the previous font's text can remain.
  Description[0] = 0;
  vchtool::FontToText(font, kFontTextHigh, Description);
  vcont::CEditBox::SetText(Description);
  InvalidateView();
}

// Returns true when the user confirmed a font that differs from the box's in text or colour. The
// caller then holds the chosen font and has to release it. The box itself is not changed; that
// takes a call of SetFont.
bool CFontEditBox::ChooseAnother(view::CEventHandler* owner, vgr::TColor color, vgr::HFONT& chosen,
                                 vgr::TColor& chosenColor) const {
  chosen = nullptr;
  chosenColor = color;
  if (vdlg::GetFont(owner, 0, Font, color, true, true, true, owner, chosen, chosenColor) != vcore::cmOK ||
      chosen == nullptr)
    return false;
  char was[kFontTextHigh + 1] = {}, now[kFontTextHigh + 1] = {};
  vchtool::FontToText(Font, kFontTextHigh, was);
  vchtool::FontToText(chosen, kFontTextHigh, now);
  // The fonts are compared by their text, since two handles can stand for the same font. An
  // unchanged choice is released here, because the caller gets null and could not do it.
  if (std::strcmp(was, now) == 0 && chosenColor == Color) {
    vgr::ReleaseFont(chosen);
    chosen = nullptr;
    return false;
  }
  return true;
}

namespace {
// The style each line stands for.
constexpr DWORD kLineStyles[5] = {0, 2, 1, 3, 4};
}  // namespace

void CLineStyleBox::Init(view::CNodeView* parent, const view::TRect& rect, DWORD style) {
  vcont::CComboBox::Init(rect, vcont::CComboBox::kListOnly | 1);
  // The lines have no text, as PaintView draws the style itself, but they must exist before
  // SetStyle can select one.
  for (INT i = 0; i < 5; ++i) AddString("");
  ListUpdated();
  if (parent != nullptr) parent->Register(this);
  SetStyle(style);
}

void CLineStyleBox::SetStyle(DWORD style) {
  INT line = 1;
  for (INT i = 0; i < 5; ++i)
    if (kLineStyles[i] == style) line = i + 1;
  SetSelIndex(line);
}

DWORD CLineStyleBox::GetStyle() const {
  const INT line = GetSelIndex();
  return line >= 1 && line <= 5 ? kLineStyles[line - 1] : 0;
}

// The base class paints the box first, then the line goes over it. As in CSampleView, a local copy
// of the context takes the ink changes, and the saved one must be put back before returning.
void CLineStyleBox::PaintView() {
  vcont::CComboBox::PaintView();
  vgr::TGContext look = *GetPGContext(view::gckDefault);
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::SetGContext(&look);
  vgr::SetGCInkColor(kSampleBlack);
  vgr::SetGCInkStyle(GetStyle());
  // The line stops 6 short of the button: a box 120 wide with a button of 18 has its line from x 5
  // to x 96.
  const INT end = Rect.w - (ButtonWidth() > 0 ? ButtonWidth() : 0) - 6;
  vgr::Line(5, Rect.h / 2, end, Rect.h / 2);
  vgr::SetGCInkStyle(0);
  vgr::SetGContext(saved);
}

}  // namespace vi_deviewdl
