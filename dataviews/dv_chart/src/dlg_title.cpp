// The title and legend settings: the title page (shown, text, frame,
// transparency, colours, font and, for the vertical-axis title, the
// orientation, with a live sample) and its dialog; the legend page (shown,
// text, frame and background colours and the entries' font) and its
// dialog "Legenda".
#include <cstring>

#include "dv_chart/dv_chart_.h"
#include "dv_chart/gr_dialogs.h"
#include "dv_grid/fonts.h"
#include "dv_grid/icons.h"
#include "qk/cp1250.h"

namespace gr_dlg {

namespace {

const char* const kTitleLabel = "Titulek";
const char* const kFramed = "Orámovat titulek"_cz;
const char* const kTransparent = "Průhledný titulek"_cz;
const char* const kTargetText = "Text";
const char* const kTargetFrame = "Rámeček"_cz;
const char* const kTargetPattern = "Vzor";
const char* const kTargetBackground = "Pozadí"_cz;
const char* const kCaptionX = "Titulek osy nezávisle proměnné"_cz;
const char* const kCaptionY = "Titulek osy závisle proměnné"_cz;
const char* const kCaptionChart = "Název grafu"_cz;
const char* const kCaptionLegend = "Titulek legendy";
const char* const kLegendCaption = "Legenda";

// These values index target and names on the title page, so Init has to create the radio buttons
// in this order. The legend page numbers its own three targets differently: the background is 2
// there and 3 here.
enum : std::uint32_t { tgText = 0, tgFrame = 1, tgPattern = 2, tgBackground = 3 };
constexpr std::int32_t kTitleW = 535, kTitleH = 210, kLegendTitleW = 515, kLegendTitleH = 128;
constexpr std::int32_t kLegendW = 470, kLegendH = 160;

// Copies a text into a record's bounded field.
template <std::size_t N>
void PutText(char (&field)[N], const std::string& text) {
  // Zeroing the field first supplies the terminator, since at most N - 1 bytes are copied after
  // it, and it wipes the rest of a longer former text. With N = 10, a text of 12 characters keeps
  // its first 9.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

void LoadPaper(sw_dlg::CSampleColor& s, const gr_dta::TPaper& paper) { s.Paper = sw_dlg::ToViewPaper(paper); }

}  // namespace

// --- Title page ------------------------------------------------------------------------------------

TTitle& CTitlePage::TitleOf(TGraph& g, std::uint32_t kinds) {
  // The first matching bit decides, so tkLegend wins over tkChart and that over tkAxisY. With none
  // of the three set the result is the horizontal axis's title; tkAxisX itself is not tested. The
  // reference points into g and is valid no longer than g is.
  if (kinds & tkLegend) return g.legend.title;
  if (kinds & tkChart) return g.title;
  if (kinds & tkAxisY) return g.axisY.title;
  return g.axisX.title;
}

// The page edits its own copy of the graph, and *graph is written back in SaveChanges. Both
// pointers are kept, so the graph and the font list must outlive the page; g is read at once and
// must not be null, while f may be. For a legend title the frame, transparency, pattern and
// colour-target controls are not created, so code that touches them has to test Legend() or the
// pointer first.
void CTitlePage::Init(const vcore::TRect& rect, std::uint32_t k, TGraph* g, gr_dta::CFontList* f,
                      TPalette p) {
  copy = *g;
  graph = g;
  kinds = k;
  fonts = f;
  palette = p;
  view::CDBNodeView::Init(rect);
  const TTitle& t = Title();
  shown = Add<vcont::CCheckBox>();
  shown->Init(DesignRect(5, 5, 0, 0), dv_chart_::_Show, t.shown != 0);
  Register(shown);
  text = Add<vcont::CEditBox>();
  text->Init(DesignRect(70, 30, 360, 22), kTitleTextHigh, t.text);
  auto* label = Add<vcont::CSelectableText>();
  label->Init(DesignRect(5, 32, 60, 18), kTitleLabel, text);
  Register(label);
  Register(text);
  const bool legend = Legend();
  if (!legend) {
    framed = Add<vcont::CCheckBox>();
    framed->Init(DesignRect(5, 58, 0, 0), kFramed, t.framed != 0);
    Register(framed);
  }
  font = Add<vcont::CButton>();
  font->Init(DesignRect(200, 56, 80, 24), dv_chart_::_Font, cmFont);
  // Without a font list there is nothing to choose from, so the button stays visible but disabled.
  font->SetDisable(fonts == nullptr);
  Register(font);
  auto* group = Add<vcont::CButtonGroup>();
  group->Init(DesignRect(5, 85, 345, legend ? 40 : 80), dv_chart_::_Color);
  Register(group);
  MakeColorBox(DesignRect(8, 16, 0, 0));
  // The colour box is taken off the page before the group registers it, so that it belongs to the
  // group alone.
  Forget(colorBox);
  group->Register(colorBox);
  if (!legend) {
    const char* names[4] = {kTargetText, kTargetFrame, kTargetPattern, kTargetBackground};
    for (std::uint32_t i = 0; i < 4; ++i) {
      target[i] = Add<vcont::CRadioButton>();
      // i / 2 picks the column and i % 2 the row: the text is at (205, 16), the frame at (205,
      // 36), the pattern at (285, 16) and the background at (285, 36).
      target[i]->Init(DesignRect(205 + 80 * static_cast<std::int32_t>(i / 2), 16 + 20 * static_cast<std::int32_t>(i % 2),
                                 0, 0),
                      names[i], i == tgText);
      group->Register(target[i]);
    }
    // A frame colour can be picked only while the title is framed; ReceiveEvent keeps this in step
    // when the check box is switched.
    target[tgFrame]->SetDisable(!t.framed);
    transparent = Add<vcont::CCheckBox>();
    transparent->Init(DesignRect(8, 56, 0, 0), kTransparent, t.transparent != 0);
    group->Register(transparent);
    auto* patterns = Add<vcont::CButtonGroup>();
    patterns->Init(DesignRect(5, 167, 345, 40), dv_chart_::_Pattern);
    Register(patterns);
    MakePatternBox(patterns, DesignRect(8, 14, 0, 0));
    // This local pattern hides the member shown, the check box, until the end of the block.
    vgr::TPattern shown;
    std::memcpy(shown.Rows, t.paper.pattern, sizeof shown.Rows);
    patternBox->SetPatternSelect(shown);
  }
  sample = Add<sw_dlg::CSampleColor>();
  sample->Init(DesignRect(355, 90, 90, 70));
  Register(sample);
  if (legend) {
    sample->TextColor = t.textColor;
    // The sample for a legend title is painted on the legend's own paper, taken from copy.legend
    // rather than from the title record.
    LoadPaper(*sample, copy.legend.paper);
  } else {
    if (fonts != nullptr) sample->Font = fonts->GetPackFont(t.font, 0);
    sample->TextColor = t.textColor;
    LoadPaper(*sample, t.paper);
    if (t.framed) {
      SetSampleFrame(*sample, true, t.frameColor);
    }
  }
  if (kinds & tkAxisY) {
    // The flags are added to whatever Placement the sample already has, and a later turn replaces
    // just the kTurnFlags bits.
    sample->Placement |= FlagsOfOrientation(t.orientation);
    for (std::uint32_t i = 0; i < 4; ++i) {
      auto* b = Add<vcont::CIconButton>();
      // Each button sends cmTextHorizontal + i, so ReceiveEvent gets the orientation number back
      // by subtracting cmTextHorizontal. The four commands therefore have to be consecutive.
      b->Init(DesignRect(455, 90 + 18 * static_cast<std::int32_t>(i), 40, 18), OrientationIcon(i, false), OrientationIcon(i, true), nullptr,
              cmTextHorizontal + i);
      turn[i] = b;
      Register(b);
    }
  }
}

// SaveChanges writes the whole graph record back, so the copy is renewed here first; otherwise
// saving this page would undo what other pages stored in the meantime. The controls are not
// reloaded.
void CTitlePage::ReInit() {
  LoadUserColors();
  copy = *graph;
}

// Handled events are stopped and then still passed to the base class. Some choices go into the
// copy at once, while the frame, its colour, the pattern and the orientation wait in the sample
// until SaveChanges collects them.
void CTitlePage::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & (vcore::evCommand | vcore::evBroadcast))) {
    const std::uint32_t code = event->Code;
    TTitle& t = Title();
    std::uint32_t color = 0;
    if (code == sw_dlg::cmPageLeave || code == sw_dlg::cmPageShow) {
      // In a tab container: saved when left, brought up to date when shown.
      code == sw_dlg::cmPageLeave ? static_cast<void>(SaveChanges()) : ReInit();
      StopEvent(event);
    } else if (code == ncCheckSwitched && event->Kind == vcore::evCommand) {
      // The same notice comes from the other check boxes too, so the sender is compared. Those
      // others need no action here, as SaveChanges reads their state.
      if (framed != nullptr && event->Data == static_cast<view::CView*>(framed)) {
        SetSampleFrame(*sample, framed->Checked(), SampleFrameColor(*sample));
        target[tgFrame]->SetDisable(!framed->Checked());
        target[tgFrame]->InvalidateView();
        sample->InvalidateView();
      }
      StopEvent(event);
    } else if (code >= cmTextHorizontal && code <= cmText270 && (kinds & tkAxisY)) {
      // The old turn bits are cleared first, or two orientations would be combined; the remaining
      // placement bits are kept.
      sample->Placement = (sample->Placement & ~kTurnFlags) | FlagsOfOrientation(code - cmTextHorizontal);
      sample->InvalidateView();
      StopEvent(event);
    } else if (code == ncPatternChosen && ChosenPattern(event, sample->Paper.Pattern.Rows)) {
      sample->InvalidateView();
      StopEvent(event);
    } else if (code == ncColorChosen && ChosenColor(event, color)) {
      // Legend() has to be tested first: a legend title has no radio buttons, and its colour box
      // sets the text colour alone.
      if (Legend() || target[tgText]->Checked()) {
        t.textColor = color;
        sample->TextColor = color;
      } else if (target[tgPattern]->Checked()) {
        // The record and the sample name these colours differently: patternColor is the sample's
        // FColor and paperColor its Color.
        t.paper.patternColor = color;
        sample->Paper.FColor = color;
      } else if (target[tgBackground]->Checked()) {
        t.paper.paperColor = color;
        sample->Paper.Color = color;
      } else if (target[tgFrame]->Checked()) {
        // Passing the present ShowBorder on changes the frame's colour without switching the frame
        // on or off.
        SetSampleFrame(*sample, sample->ShowBorder != 0, color);
      }
      sample->InvalidateView();
      colorBox->InvalidateView();
      StopEvent(event);
    } else if (code == cmFont && event->Kind == vcore::evBroadcast) {
      std::uint32_t c = sample->TextColor;
      // SetFont works on local values, so a false result leaves the record's font entry as it was.
      std::uint32_t entry = t.font;
      if (fontUses.SetFont(this, fonts, c, sample->Paper, entry)) {
        t.font = entry;
        sample->TextColor = c;
      }
      sample->InvalidateView();
      StopEvent(event);
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// The values still held by the controls and the sample are gathered into the copy, and then the
// whole record is assigned to *graph. For a legend title just the text and the shown mark are
// gathered, because the other controls do not exist.
bool CTitlePage::SaveChanges() {
  StoreUserColors();
  TTitle& t = Title();
  PutText(t.text, text->Text());
  t.shown = shown->Checked() ? 1 : 0;
  if (!Legend()) {
    t.transparent = transparent->Checked() ? 1 : 0;
    std::memcpy(t.paper.pattern, sample->Paper.Pattern.Rows, sizeof t.paper.pattern);
    t.framed = framed->Checked() ? 1 : 0;
    t.orientation = OrientationOfFlags(sample->Placement);
    // An unframed title keeps the frame colour it had in the record, so it is still there when the
    // frame is switched on again.
    if (t.framed) t.frameColor = SampleFrameColor(*sample);
  }
  *graph = copy;
  return true;
}

// With tkExchanged the two axis captions change places: tkAxisX then gives kCaptionY. The record
// that TitleOf picks is not affected by that bit.
const char* CTitleDialog::Caption(std::uint32_t kinds) {
  const bool exchanged = (kinds & tkExchanged) != 0;
  if (kinds & tkLegend) return kCaptionLegend;
  if (kinds & tkChart) return kCaptionChart;
  if (kinds & tkAxisX) return exchanged ? kCaptionY : kCaptionX;
  return exchanged ? kCaptionX : kCaptionY;
}

void CTitleDialog::Init(const vcore::TRect& rect, std::uint32_t kinds, TGraph* graph, gr_dta::CFontList* fonts,
                        TPalette palette) {
  const bool legend = (kinds & tkLegend) != 0;
    const std::int32_t w = legend ? kLegendTitleW : kTitleW, h = legend ? kLegendTitleH : kTitleH;
  auto* p = Frame<CTitlePage>(rect, w, h, Caption(kinds));
  p->Init({0, 0, clientW_, clientH_}, kinds, graph, fonts, palette);
  // The two buttons stand one above the other at the right edge: for the width of 535 at x = 450,
  // with y = 5 and y = 34.
  Place(w - 85, 5, w - 85, 34);
}

// --- Legend page ------------------------------------------------------------------------------------

void CLegendPage::Init(const vcore::TRect& rect, TLegend* l, gr_dta::CFontList* f, TPalette p) {
  // As on the title page, edits go to a copy, here of the legend record alone, and l must stay
  // valid until the last SaveChanges.
  copy = *l;
  legend = l;
  fonts = f;
  palette = p;
  view::CDBNodeView::Init(rect);
  shown = Add<vcont::CCheckBox>();
  shown->Init(DesignRect(5, 5, 0, 0), dv_chart_::_Show, copy.shown != 0);
  Register(shown);
  auto* group = Add<vcont::CButtonGroup>();
  group->Init(DesignRect(5, 30, 330, 80), dv_chart_::_Color);
  Register(group);
  MakeColorBox(DesignRect(8, 16, 0, 0));
  Forget(colorBox);
  group->Register(colorBox);
  // The order here fixes the indexes that ReceiveEvent tests: 0 text, 1 frame, 2 background.
  const char* names[3] = {kTargetText, kTargetFrame, kTargetBackground};
  for (std::uint32_t i = 0; i < 3; ++i) {
    target[i] = Add<vcont::CRadioButton>();
    target[i]->Init(DesignRect(8 + 75 * static_cast<std::int32_t>(i), 56, 0, 0), names[i], i == 0);
    group->Register(target[i]);
  }
  sample = Add<sw_dlg::CSampleColor>();
  sample->Init(DesignRect(345, 35, 110, 70));
  Register(sample);
  sample->TextColor = copy.textColor;
  LoadPaper(*sample, copy.paper);
  // The page offers no switch for the frame itself; copy.frame is shown as it is and goes back
  // unchanged.
  if (copy.frame) {
    SetSampleFrame(*sample, true, copy.frameColor);
  }
  font = Add<vcont::CButton>();
  font->Init(DesignRect(200, 5, 80, 24), dv_chart_::_Font, cmFont);
  Register(font);
}

// Colours are kept in the sample until SaveChanges, whereas a chosen font entry goes into the copy
// at once.
void CLegendPage::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & (vcore::evCommand | vcore::evBroadcast))) {
    std::uint32_t color = 0;
    if (event->Code == ncColorChosen && ChosenColor(event, color)) {
      if (target[0]->Checked()) sample->TextColor = color;
      else if (target[2]->Checked()) sample->Paper.Color = color;
      else if (target[1]->Checked()) SetSampleFrame(*sample, sample->ShowBorder != 0, color);
      sample->InvalidateView();
      colorBox->InvalidateView();
      StopEvent(event);
    } else if (event->Code == cmFont && event->Kind == vcore::evBroadcast) {
      std::uint32_t c = sample->TextColor;
      std::uint32_t entry = copy.font;
      if (fontUses.SetFont(this, fonts, c, sample->Paper, entry)) {
        copy.font = entry;
        sample->TextColor = c;
      }
      sample->InvalidateView();
      StopEvent(event);
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

void CLegendPage::ReInit() {
  LoadUserColors();
  // Only the title is taken over again, since this page does not edit it but SaveChanges writes
  // the whole legend back. Without this line a title changed elsewhere would be overwritten by the
  // old one.
  copy.title = legend->title;
}

bool CLegendPage::SaveChanges() {
  StoreUserColors();
  copy.shown = shown->Checked() ? 1 : 0;
  copy.textColor = sample->TextColor;
  // The paper's pattern and pattern colour have no control on this page and keep the values read
  // in Init.
  copy.paper.paperColor = sample->Paper.Color;
  copy.frameColor = SampleFrameColor(*sample);
  *legend = copy;
  return true;
}

void CLegendDialog::Init(const vcore::TRect& rect, TLegend* legend, gr_dta::CFontList* fonts, TPalette palette) {
  auto* p = Frame<CLegendPage>(rect, kLegendW, kLegendH, kLegendCaption);
  p->Init({0, 0, clientW_, clientH_}, legend, fonts, palette);
  // The buttons stand side by side around the middle: x = 145 and x = 245, both at y = 125.
  Place(kLegendW / 2 - 90, kLegendH - 35, kLegendW / 2 + 10, kLegendH - 35);
}

}  // namespace gr_dlg
