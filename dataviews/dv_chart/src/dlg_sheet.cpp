// The plot-area and series settings: the plot-area page (the fills of the
// plot area and of its frame, with a sample drawing both grids) and its
// dialog "Kreslicí plocha"; the series page (name, shown, line style, the
// two colours, with a sample of the selected series; line mode for the
// line charts) and its dialog "Série".
#include <cstring>
#include <string>

#include "dv_chart/dv_chart_.h"
#include "dv_chart/gr_dialogs.h"
#include "dv_grid/icons.h"
#include "qk/cp1250.h"
#include "views/vgr.h"

namespace gr_dlg {

namespace {

const char* const kSheetCaption = "Kreslicí plocha"_cz;
const char* const kSeriesCaption = "Série"_cz;
const char* const kPlotPattern = "Vzor";
const char* const kPlotBackground = "Pozadí"_cz;
const char* const kFramePattern = "Vzor rámečku"_cz;
const char* const kFrameBackground = "Pozadí rámečku"_cz;
const char* const kFramePatternTarget = "Rámeček"_cz;
const char* const kSeriesName = "Jméno série"_cz;
const char* const kRepair = "Opravit";
const char* const kSeriesList = "Série"_cz;
const char* const kUnnamed = ". průběh"_cz;

constexpr std::int32_t kSheetW = 530, kSheetH = 180;
constexpr std::int32_t kSeriesW = 530, kSeriesH = 250;
// Used directly in view units by PaintView, without the scaling that DesignRect gives to the other
// measures.
constexpr std::int32_t kSampleInset = 10;
// The plot-area sample's frame (1/96 inch) and the sample's inset in it.
constexpr std::int32_t kSampleFrameX = 392, kSampleFrameY = 77, kSampleFrameW = 133, kSampleFrameH = 65;
constexpr std::int32_t kSampleFrameInset = 5;
constexpr std::uint32_t kLineStyles = 5;
// The line style each button stores, top down.
constexpr std::uint32_t kButtonStyle[kLineStyles] = {lsSolid, lsDotted, lsDashed, lsDashDot, lsDashDotDot};

// Sets the pattern and both paper colours in the graphics context and leaves them set, so whatever
// is drawn next must choose its own.
void Fill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t color, std::uint32_t fcolor,
          const std::uint8_t (&pattern)[8]) {
  vgr::TPattern p;
  std::memcpy(p.Rows, pattern, sizeof p.Rows);
  vgr::SetGCPaperPattern(p);
  vgr::SetGCPaperColor(color);
  vgr::SetGCPaperFColor(fcolor);
  vgr::Rectangle(x, y, w, h);
}

// Does not look at the shown flag. The caller tests it before drawing.
void Ink(const TGridLines& g) {
  vgr::SetGCInkColor(g.color);
  vgr::SetGCInkStyle(g.style);
}

// The name a series is listed by.
std::string ListName(const TSerie& s, std::uint32_t n) {
  const std::string name(s.name, strnlen(s.name, kSerieNameBytes - 1));
  // An unnamed series is listed by its number, so the third one reads "3. průběh".
  return name.empty() ? std::to_string(n) + kUnnamed : name;
}

}  // namespace

// The values are given by position, so their order must follow the fields of TGridLines: colour,
// style, shown.
TGridLines MainLines(const TAxis& a) { return {a.lineColor, a.lineStyle, a.lineShown}; }

// --- Plot area ------------------------------------------------------------------------------------

void CSheetSample::PaintView() {
  const std::int32_t w = Rect.w, h = Rect.h;
  vgr::SetGCWriteMode(vgr::wmPaint);
  // Painted from back to front: the frame over the whole view, then the plot area inside it, then
  // the grids. Another order would cover what was drawn before.
  Fill(0, 0, w, h, frameColor, frameFColor, framePattern);
  const std::int32_t left = kSampleInset, top = kSampleInset, iw = w - 2 * kSampleInset, ih = h - 2 * kSampleInset;
  Fill(left, top, iw, ih, plotColor, plotFColor, plotPattern);
  if (first.shown) {
    Ink(first);
    vgr::Line(left, top + ih / 3, left + iw, top + ih / 3);
    // The third is rounded once and then doubled, which keeps the two gaps equal. In a view 60
    // high, ih is 40 and its third 13, so the lines lie at 23 and 36.
    vgr::Line(left, top + 2 * (ih / 3), left + iw, top + 2 * (ih / 3));
  }
  if (second.shown) {
    Ink(second);
    vgr::Line(left + iw / 3, top, left + iw / 3, top + ih);
    vgr::Line(left + 2 * (iw / 3), top, left + 2 * (iw / 3), top + ih);
  }
}

void CSheetSample::ReceiveEvent(vcore::TEvent* event) {
  sw_dlg::SelectOwnerOnPress(this, event);
  view::CView::ReceiveEvent(event);
}

// The plot and frame settings must not be null, since LoadSample reads them at once. From then on
// the sample holds the edited values, and only SaveChanges writes them back.
void CSheetPage::Init(const vcore::TRect& rect, TSheetPar* p, TBorderPar* f, const TGridLines& g1,
                      const TGridLines& g2, TPalette pal) {
  plot = p;
  frame = f;
  palette = pal;
  view::CDBNodeView::Init(rect);
  auto* group = Add<vcont::CButtonGroup>();
  group->Init(DesignRect(5, 7, 520, 65), dv_chart_::_Color);
  Register(group);
  MakeColorBox(DesignRect(8, 18, 0, 0));
  // MakeColorBox has registered the box with the page. It is taken out again so that the group can
  // hold it, and its position then counts from the group.
  Forget(colorBox);
  group->Register(colorBox);
  // The order is tied to the targets array in ReceiveEvent, which picks a colour by the same
  // index.
  const char* names[4] = {kPlotPattern, kPlotBackground, kFramePattern, kFrameBackground};
  for (std::uint32_t i = 0; i < 4; ++i) {
    target[i] = Add<vcont::CRadioButton>();
    // Fills two columns of two, downwards first. Button 3 lands at x 275 + 100 = 375 and y 16 + 22
    // = 38.
    target[i]->Init(DesignRect(275 + 100 * static_cast<std::int32_t>(i / 2), 16 + 22 * static_cast<std::int32_t>(i % 2),
                               0, 0),
                    names[i], i == 0);
    group->Register(target[i]);
  }
  auto* patterns = Add<vcont::CButtonGroup>();
  patterns->Init(DesignRect(5, 77, 385, 65), dv_chart_::_Pattern);
  Register(patterns);
  MakePatternBox(patterns, DesignRect(8, 18, 0, 0));
  const char* patternNames[2] = {kSheetCaption, kFramePatternTarget};
  for (std::uint32_t i = 0; i < 2; ++i) {
    patternTarget[i] = Add<vcont::CRadioButton>();
    patternTarget[i]->Init(DesignRect(275, 16 + 22 * static_cast<std::int32_t>(i), 0, 0), patternNames[i], i == 0);
    patterns->Register(patternTarget[i]);
  }
  // The sample in a frame without caption, inset by 5 and at the top by
  // half a caption's height more.
  auto* sampleFrame = Add<vcont::CButtonGroup>();
  const vcore::TRect frameRect = DesignRect(kSampleFrameX, kSampleFrameY, kSampleFrameW, kSampleFrameH);
  sampleFrame->Init(frameRect, "");
  Register(sampleFrame);
  // Only the width of the scaled rectangle is wanted: this is a short way to scale a single
  // measure.
  const std::int32_t inset = DesignRect(0, 0, kSampleFrameInset, 0).w;
  const std::int32_t halfCaption = vgr::GetTextD(vgr::GetGCFont()) / 2;
  sample = Add<CSheetSample>();
  // The extra half caption is added at the top and taken off the height, so the lower margin stays
  // equal to the inset. Unscaled and with a half caption of 7, a frame of 133 by 65 leaves a
  // sample of 123 by 48.
  sample->Init({frameRect.x + inset, frameRect.y + inset + halfCaption, frameRect.w - 2 * inset,
                frameRect.h - 2 * inset - halfCaption});
  Register(sample);
  sample->first = g1;
  sample->second = g2;
  LoadSample();
}

// Overwrites the sample with the stored settings, so colours and patterns chosen but not saved are
// lost. The grids are not touched.
void CSheetPage::LoadSample() {
  sample->plotColor = plot->color;
  sample->plotFColor = plot->fcolor;
  std::memcpy(sample->plotPattern, plot->pattern, sizeof plot->pattern);
  sample->frameColor = frame->color;
  sample->frameFColor = frame->fcolor;
  std::memcpy(sample->framePattern, frame->pattern, sizeof frame->pattern);
  sample->InvalidateView();
}

// Keeps the grids the sample already has. The overload below is for callers whose axis lines have
// changed.
void CSheetPage::ReInit() {
  LoadUserColors();
  LoadSample();
}

void CSheetPage::ReInit(const TGridLines& g1, const TGridLines& g2) {
  sample->first = g1;
  sample->second = g2;
  ReInit();
}

void CSheetPage::ReceiveEvent(vcore::TEvent* event) {
  // A local buffer, because which of the two patterns is meant is known only after the buttons
  // have been read.
  std::uint8_t pattern[8];
  if (event != nullptr && (event->Kind & (vcore::evCommand | vcore::evBroadcast)) && event->Code == ncPatternChosen &&
      ChosenPattern(event, pattern)) {
    if (patternTarget[0]->Checked()) std::memcpy(sample->plotPattern, pattern, sizeof pattern);
    else if (patternTarget[1]->Checked()) std::memcpy(sample->framePattern, pattern, sizeof pattern);
    sample->InvalidateView();
    StopEvent(event);
  }
  std::uint32_t color = 0;
  if (event != nullptr && (event->Kind & (vcore::evCommand | vcore::evBroadcast)) && event->Code == ncColorChosen &&
      ChosenColor(event, color)) {
    // Index for index with the radio buttons: the pattern choices set the foreground colour and
    // the background choices the paper colour. The loop stops at the first checked button.
    std::uint32_t* targets[4] = {&sample->plotFColor, &sample->plotColor, &sample->frameFColor, &sample->frameColor};
    for (std::uint32_t i = 0; i < 4; ++i)
      if (target[i]->Checked()) {
        *targets[i] = color;
        break;
      }
    sample->InvalidateView();
    colorBox->InvalidateView();
    StopEvent(event);
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// The only place in this page that writes to the plot and frame settings, so a cancelled dialog
// leaves both as they were. The user colours are stored at the same moment.
bool CSheetPage::SaveChanges() {
  StoreUserColors();
  plot->color = sample->plotColor;
  plot->fcolor = sample->plotFColor;
  std::memcpy(plot->pattern, sample->plotPattern, sizeof plot->pattern);
  frame->color = sample->frameColor;
  frame->fcolor = sample->frameFColor;
  std::memcpy(frame->pattern, sample->framePattern, sizeof frame->pattern);
  return true;
}

void CSheetDialog::Init(const vcore::TRect& rect, TSheetPar* plot, TBorderPar* frame, const TGridLines& first,
                        const TGridLines& second, TPalette palette) {
  auto* p = Frame<CSheetPage>(rect, kSheetW, kSheetH, kSheetCaption);
  p->Init({0, 0, clientW_, clientH_}, plot, frame, first, second, palette);
  Place(150, 150, 300, 150);
}

// --- Series -----------------------------------------------------------------------------------------

void CSeriesSample::PaintView() {
  const std::int32_t w = Rect.w, h = Rect.h;
  vgr::SetGCWriteMode(vgr::wmPaint);
  if (lineMode) {
    constexpr std::uint8_t kEmpty[8] = {};
    // Both colours are white, so the ground comes out plain white whatever the pattern.
    Fill(0, 0, w, h, 0xFFFFFF, 0xFFFFFF, kEmpty);
    // In line mode the fill colour is the colour of the line. ReceiveEvent stores the chosen
    // colour there for the same reason.
    vgr::SetGCInkColor(fillColor);
    vgr::SetGCInkStyle(lineStyle);
    vgr::Line(3, h / 2, w - 6, h / 2);
    // A second line one unit lower makes the stroke thicker, so its style is easier to see.
    vgr::Line(3, h / 2 + 1, w - 6, h / 2 + 1);
  } else {
    // The fill colour is the paper and the other colour draws the pattern on it.
    Fill(0, 0, w, h, fillColor, color, pattern);
  }
}

// A number past the last button gives a solid line instead of reading outside the table.
std::uint32_t CSeriesPage::LineStyleOfButton(std::uint32_t k) { return k < kLineStyles ? kButtonStyle[k] : lsSolid; }

void CSeriesPage::Init(const vcore::TRect& rect, TGraph* g, TSeriesTable* t, TPalette p) {
  graph = g;
  table = t;
  palette = p;
  lineMode = IsLineGraph(static_cast<std::int32_t>(g->chartType)) ? 1 : 0;
  // Editing works on this copy. The caller's table changes only in SaveChanges, which writes the
  // whole copy back.
  copy = *t;
  // Keeps the list loop below inside the series array. The lowered count is also what SaveChanges
  // stores.
  if (copy.count > kMaxSeries) copy.count = kMaxSeries;
  view::CDBNodeView::Init(rect);
  name = Add<vcont::CEditBox>();
  name->Init(DesignRect(5, 25, 180, 22), kSerieNameBytes - 1, "");
  auto* nameLabel = Add<vcont::CSelectableText>();
  nameLabel->Init(DesignRect(5, 5, 120, 18), kSeriesName, name);
  Register(nameLabel);
  Register(name);
  auto* repair = Add<vcont::CButton>();
  repair->Init(DesignRect(195, 23, 80, 24), kRepair, cmRepairName);
  Register(repair);
  shown = Add<vcont::CCheckBox>();
  shown->Init(DesignRect(5, 52, 0, 0), dv_chart_::_Show, false);
  Register(shown);
  list = Add<vcont::CListBox>();
  list->Init(DesignRect(5, 95, 180, 150));
  list->Receiver = this;
  // Series are numbered from 1 here and list rows from 0, so row 0 stands for series 1.
  for (std::uint32_t n = 1; n <= copy.count; ++n) list->AddString(ListName(copy.series[n - 1], n).c_str());
  auto* listLabel = Add<vcont::CSelectableText>();
  listLabel->Init(DesignRect(5, 75, 120, 18), kSeriesList, list);
  Register(listLabel);
  Register(list);
  if (copy.count > 0) {
    // With no series the list stays without a selection and the name field stays empty.
    list->SetSel(0);
    name->SetText(list->Item(0)->Text.c_str());
  }
  // Row k belongs to the button that sends cmLineStyle0 + k, so the rows must stay in the order of
  // kButtonStyle.
  const vgr::TIcon icons[kLineStyles][2] = {{dv_grid_::iconBorder2, dv_grid_::iconGBorder2},
                                            {dv_grid_::iconBorder13, dv_grid_::iconGBorder13},
                                            {dv_grid_::iconBorder5, dv_grid_::iconGBorder5},
                                            {dv_grid_::iconBorder14, dv_grid_::iconGBorder14},
                                            {dv_grid_::iconBorder15, dv_grid_::iconGBorder15}};
  for (std::uint32_t k = 0; k < kLineStyles; ++k) {
    auto* b = Add<vcont::CIconButton>();
    b->Init(DesignRect(200, 95 + 25 * static_cast<std::int32_t>(k), 40, 22), icons[k][0], icons[k][1], nullptr,
            cmLineStyle0 + k);
    style[k] = b;
    Register(b);
  }
  auto* colors = Add<vcont::CButtonGroup>();
  colors->Init(DesignRect(255, 90, 270, 72));
  Register(colors);
  target[0] = Add<vcont::CRadioButton>();
  target[0]->Init(DesignRect(10, 4, 0, 0), kPlotPattern, true);
  target[1] = Add<vcont::CRadioButton>();
  target[1]->Init(DesignRect(140, 4, 0, 0), kPlotBackground, false);
  colors->Register(target[0]);
  colors->Register(target[1]);
  MakeColorBox(DesignRect(5, 30, 0, 0));
  Forget(colorBox);
  colors->Register(colorBox);
  patternGroup = Add<vcont::CButtonGroup>();
  patternGroup->Init(DesignRect(255, 185, 270, 55));
  Register(patternGroup);
  MakePatternBox(patternGroup, DesignRect(5, 15, 0, 0));
  patternCover = Add<sw_dlg::CDisableView>();
  // Has the same rectangle as the pattern box and is registered first in its group. ApplyLineMode
  // shows it only for line charts, where patterns have no use.
  patternCover->Init(patternBox->Rect);
  patternGroup->RegisterFirst(patternCover);
  sample = Add<CSeriesSample>();
  sample->Init(DesignRect(290, 10, 110, 75));
  Register(sample);
  // Must be set before LoadCurrent, which reads the current series. ApplyLineMode comes last
  // because it touches the style buttons, both targets, the pattern group, its cover and the
  // sample.
  current = 1;
  LoadCurrent();
  ApplyLineMode();
}

// Brings the sample, the check box and the pattern box in step with the current series. The name
// field is left out, so whoever changes the current series sets it as well.
void CSeriesPage::LoadCurrent() {
  const TSerie& s = Current();
  sample->color = s.color;
  sample->fillColor = s.fillColor;
  std::memcpy(sample->pattern, s.pattern, sizeof s.pattern);
  sample->lineStyle = s.lineStyle;
  sample->lineMode = lineMode;
  shown->SetChecked(s.shown != 0);
  vgr::TPattern p;
  std::memcpy(p.Rows, s.pattern, sizeof p.Rows);
  patternBox->SetPatternSelect(p);
  sample->InvalidateView();
}

// The two modes exclude each other: line charts enable only the style buttons, other charts only
// the colour targets and the patterns.
void CSeriesPage::ApplyLineMode() {
  for (vcont::CButton* b : style) b->SetDisable(!lineMode);
  target[0]->SetDisable(lineMode);
  target[1]->SetDisable(lineMode);
  patternGroup->SetDisable(lineMode);
  lineMode ? patternCover->Show() : patternCover->Hide();
  sample->lineMode = lineMode;
  sample->InvalidateView();
}

// Reads the chart type again, since it may have changed while the page was kept. The copy of the
// table is not reloaded, so edits in it survive.
void CSeriesPage::ReInit() {
  lineMode = IsLineGraph(static_cast<std::int32_t>(graph->chartType)) ? 1 : 0;
  ApplyLineMode();
  LoadUserColors();
}

void CSeriesPage::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & (vcore::evCommand | vcore::evBroadcast))) {
    const std::uint32_t code = event->Code;
    std::uint32_t color = 0;
    // Bound to the series that is current before the event. The list branch changes the current
    // series, so this reference must not be used after that.
    TSerie& s = Current();
    if (code == ncListSelection && event->Data == static_cast<view::CView*>(list)) {
      const std::int32_t sel = list->GetSel();
      // Selecting the same row again does nothing, which keeps a name that is being typed. Moving
      // to another row replaces it, because typed text is stored only by the cmRepairName button.
      if (sel >= 0 && static_cast<std::uint32_t>(sel) + 1 != current) {
        name->SetText(list->Item(sel)->Text.c_str());
        name->InvalidateView();
        current = static_cast<std::uint32_t>(sel) + 1;
        LoadCurrent();
      }
      StopEvent(event);
    } else if (code == ncCheckSwitched && event->Data == static_cast<view::CView*>(shown)) {
      s.shown = shown->Checked() ? 1 : 0;
      StopEvent(event);
    } else if (code == ncColorChosen && ChosenColor(event, color)) {
      // In line mode both targets are disabled and the choice always goes to the fill colour,
      // whichever button was checked earlier.
      if (lineMode || !target[0]->Checked()) {
        s.fillColor = color;
        sample->fillColor = color;
      } else {
        s.color = color;
        sample->color = color;
      }
      sample->InvalidateView();
      colorBox->InvalidateView();
      StopEvent(event);
    } else if (code == ncPatternChosen && ChosenPattern(event, s.pattern)) {
      std::memcpy(sample->pattern, s.pattern, sizeof s.pattern);
      sample->InvalidateView();
      StopEvent(event);
    } else if (code >= cmLineStyle0 && code < cmLineStyle0 + kLineStyles && event->Kind == vcore::evBroadcast) {
      s.lineStyle = LineStyleOfButton(code - cmLineStyle0);
      sample->lineStyle = s.lineStyle;
      sample->InvalidateView();
      StopEvent(event);
    } else if (code == cmRepairName && event->Kind == vcore::evBroadcast) {
      // Cut to one byte less than the field. Together with the clearing below, this keeps a
      // terminating zero and leaves no tail of a longer old name.
      const std::string text = name->Text().substr(0, kSerieNameBytes - 1);
      std::memset(s.name, 0, sizeof s.name);
      std::memcpy(s.name, text.data(), text.size());
      const std::int32_t sel = list->GetSel();
      // The list row is updated as well, because the name field is filled from it when the series
      // is selected again.
      if (sel >= 0) list->Pane->SetItemText(sel, text.c_str());
      list->InvalidateView();
      StopEvent(event);
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// The table is replaced as a whole, including the count limited in Init. Without this call all
// edits stay in the copy and are lost.
bool CSeriesPage::SaveChanges() {
  *table = copy;
  StoreUserColors();
  return true;
}

void CSeriesDialog::Init(const vcore::TRect& rect, TGraph* graph, TSeriesTable* table, TPalette palette) {
  auto* p = Frame<CSeriesPage>(rect, kSeriesW, kSeriesH, kSeriesCaption);
  // The graph supplies the chart type that decides the line mode, while the edits go to the series
  // table.
  p->Init({0, 0, clientW_, clientH_}, graph, table, palette);
  Place(440, 10, 440, 40);
}

}  // namespace gr_dlg
