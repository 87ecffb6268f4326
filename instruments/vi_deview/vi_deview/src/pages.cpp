// The grid, title and legend pages and their dialogs (vi_deview/pages.h).
#include "vi_deview/pages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "utilkit/rect.h"
#include "vchtool/chtool.h"
#include "vchtool/font.h"
#include "vi_dlg/duration.h"
#include "vi_dlg/texts.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vstock.h"

namespace vi_deview {

namespace {

// Builds the grid, title and legend pages from texts, controls and a chart that each page points
// to but does not own, and carries the user's choices back into that chart. Init fills the
// controls from the chart and Done ends them, children first. ReceiveEvent writes some choices to
// the chart at once and repaints a preview or sample. The other title and legend choices wait in
// their controls until Apply, while the grid page writes all of its choices directly. The dialog
// classes and Exec functions at the end only pick sizes, titles and types for shared templates.
constexpr char kPagesSection[] = "data_viewer";
constexpr INT kPageMargin = 5;
constexpr INT kPageRow = 20;
constexpr INT kPageLabelDrop = 2;
constexpr INT kPageLabelGap = 10;
// The grid page.
constexpr INT kGroupWidth = 125;
constexpr INT kMajorGroupHeight = 50;
// Holds two stacked rows: the first starts at 15 and ends at 35, the second runs from 40 to 60. A
// third row would need a taller group.
constexpr INT kMinorGroupHeight = 80;
constexpr INT kGroupGap = 10;
constexpr INT kStyleBoxWidth = 115;
constexpr INT kGridColorsWidth = 256;
constexpr INT kGridColorsHeight = 36;
// The groups end at 5 + 125 = 130, which leaves a margin of 5 before the preview.
constexpr INT kPreviewX = 135;
constexpr INT kPreviewWidth = 135;
// The title and legend pages.
constexpr INT kPositionWidth = 120;
constexpr INT kTitleRight = 267;
constexpr INT kFontBoxRight = 241;
// 241 + 26 = 267, so the font buttons end flush with the text boxes at kTitleRight. Change the
// three values together.
constexpr INT kFontButtonWidth = 26;
// Measured from the bottom of the last check box, not from the edit box: with the gap of 5 the
// label sits 3 below the top of its line.
constexpr INT kLine1LabelDrop = 8;
constexpr INT kColorsWidth = 262;
constexpr INT kColorsHeight = 150;
constexpr INT kPageButtonHeight = 24;
constexpr INT kCheckRow = 16;
constexpr INT kTitleRow = 18;

using vi_dlg::ScaledRect;
using TText = vi_dlg::TRunText;

TText PageText(const char* key, const char* fallback) { return vi_dlg::RunText(kPagesSection, key, fallback); }

// The width is measured in the default font, so callers use it as it is and scale only the gap
// they add to it.
INT PageTextWidth(const std::string& text) {
  return vgr::GetTextW2(vgr::DefaultFont(), DWORD(text.size()), text.c_str());
}

// A negative HotPos means the text brought no hot position. Zero is a real position, the first
// character, so the test must be >= 0.
std::int32_t HotOr(const TText& t, std::int32_t fallback) { return t.HotPos >= 0 ? t.HotPos : fallback; }

// Tells only which control sent the command; callers still have to test the code. Data is compared
// as an address and is never dereferenced here.
bool FromControl(const vcore::TEvent* event, const view::CView& control) {
  return (event->Kind & vcore::evAnyCommand) != 0 && event->Data == &control;
}

// The legend's and the title's position boxes.
void FillPositions(vcont::CComboBox& box, std::initializer_list<TText> texts, DWORD position) {
  for (const TText& t : texts) box.AddString(t.Text.c_str());
  box.ListUpdated();
  // The box counts its entries from 1 and the chart counts positions from 0, so position 2 selects
  // entry 3. The Apply methods subtract the 1 again, and the order of the texts must follow the
  // chart's position values.
  box.SetSelIndex(INT(position) + 1);
}

}  // namespace

// --- The grid page -------------------------------------------------------------------------------

void CGridPane::Init(const view::TRect& rect, CDataViewerChart* chart) {
  view::CView::Init(rect);
  Chart = chart;
  const vchart::TChartGrid& g = chart->Grid;
  const TText onTop = PageText("_GridOnTop", "Čáry mřížky na povrchu"_cz);
  const view::TRect check = ScaledRect(kPageMargin, kPageMargin, kPreviewX + kPreviewWidth - kPageMargin, kPageRow);
  OnTop.Init(check, onTop.Text.c_str(), g.GridOnTop != 0);
  // Position 5, counted from 0, is the "m" of the built-in Czech text, so it has to change
  // whenever that text does.
  OnTop.SetHotPos(HotOr(onTop, 5));
  OnTop.Receiver = this;
  INT gap = kPageMargin, groupGap = kGroupGap;
  utilkit::ScaleToDisplay(gap, groupGap);
  const view::TRect major = ScaledRect(kPageMargin, 0, kGroupWidth, kMajorGroupHeight);
  const TText majorTitle = PageText("_MajorGridTitle", "Hlavní mřížka"_cz);
  // Each block is placed from the rectangle of the one above. Unscaled, the check box ends at 25,
  // this group spans 30 to 80, the minor group 90 to 170, and the colours start at 175.
  MajorGroup.Init(view::TRect{major.x, check.y + check.h + gap, major.w, major.h}, majorTitle.Text.c_str());
  MajorGroup.SetHotPos(HotOr(majorTitle, 0));
  // Relative to the group, not the page, which lets both groups use it for their first row. The y
  // of 5 + 20 / 2 = 15 keeps the row clear of the group's title.
  const view::TRect inner = ScaledRect(kPageMargin, kPageMargin + kPageRow / 2, kStyleBoxWidth, kPageRow);
  MajorStyle.Init(&MajorGroup, inner, g.MajorLineStyle);
  MajorStyle.Receiver = this;
  const TText minorTitle = PageText("_MinorGridTitle", "Vedlejší mřížka"_cz);
  const view::TRect minor = ScaledRect(kPageMargin, 0, kGroupWidth, kMinorGroupHeight);
  MinorGroup.Init(view::TRect{minor.x, MajorGroup.Rect.y + MajorGroup.Rect.h + groupGap, minor.w, minor.h},
                  minorTitle.Text.c_str());
  MinorGroup.SetHotPos(HotOr(minorTitle, 0));
  MinorVisible.Init(inner, PageText("_GridVisible", "Zobrazovat").Text.c_str(), g.MinorGrid != 0);
  MinorVisible.Receiver = this;
  // The check box gets no parent in its Init, so it is registered by hand; the two style boxes are
  // handed their group as they are initialised.
  MinorGroup.Register(&MinorVisible);
  MinorStyle.Init(&MinorGroup, view::TRect{inner.x, inner.y + inner.h + gap, inner.w, inner.h}, g.MinorLineStyle);
  MinorStyle.Receiver = this;
  const view::TRect colors = ScaledRect(0, 0, kGridColorsWidth, kGridColorsHeight);
  Colors.Init(view::TRect{MinorGroup.Rect.x, MinorGroup.Rect.y + MinorGroup.Rect.h + gap, colors.w, colors.h}, 1);
  Colors.SetColorSelect(g.GridColor);
  Colors.Receiver = this;
  const view::TRect preview = ScaledRect(kPreviewX, 0, kPreviewWidth, 0);
  Preview.Kind = vi_deviewdl::pkGridAll;
  // Only x and width come from the scaled rectangle. The height runs from the top of the major
  // group to the bottom of the minor one, 170 - 30 = 140 unscaled.
  Preview.Init(nullptr,
               view::TRect{preview.x, MajorGroup.Rect.y, preview.w,
                           MinorGroup.Rect.y + MinorGroup.Rect.h - MajorGroup.Rect.y},
               chart);
  // Only the outer views belong to the page itself; the style boxes and the visibility check box
  // sit inside their groups.
  for (view::CView* v : {static_cast<view::CView*>(&OnTop), static_cast<view::CView*>(&MajorGroup),
                         static_cast<view::CView*>(&MinorGroup), static_cast<view::CView*>(&Colors),
                         static_cast<view::CView*>(&Preview)})
    Register(v);
}

void CGridPane::Done() {
  // The exact reverse of the order in Init, so a control inside a group ends before its group and
  // the page's own base ends last. A control added to Init needs its place here too.
  for (view::CView* v : {static_cast<view::CView*>(&Preview), static_cast<view::CView*>(&Colors),
                         static_cast<view::CView*>(&MinorStyle), static_cast<view::CView*>(&MinorVisible),
                         static_cast<view::CView*>(&MinorGroup), static_cast<view::CView*>(&MajorStyle),
                         static_cast<view::CView*>(&MajorGroup), static_cast<view::CView*>(&OnTop)})
    v->Done();
  view::CDBNodeView::Done();
}

// Each accepted change goes straight into the chart's grid, after which the preview is repainted
// and the event stopped. The check boxes and colours answer to one code each, while the style
// boxes take any command but ncCheckChanged and simply read their style again. A choice of
// kNoColor leaves the grid colour alone and passes to the base like any unhandled event.
void CGridPane::ReceiveEvent(vcore::TEvent* event) {
  vchart::TChartGrid& g = Chart->Grid;
  bool changed = true;
  if (FromControl(event, MinorVisible) && event->Code == vcont::ncCheckChanged) g.MinorGrid = MinorVisible.Checked();
  else if (FromControl(event, OnTop) && event->Code == vcont::ncCheckChanged) g.GridOnTop = OnTop.Checked();
  else if (FromControl(event, MajorStyle) && event->Code != vcont::ncCheckChanged) g.MajorLineStyle = MajorStyle.GetStyle();
  else if (FromControl(event, MinorStyle) && event->Code != vcont::ncCheckChanged) g.MinorLineStyle = MinorStyle.GetStyle();
  else if (FromControl(event, Colors) && event->Code == vcont::ncColorChosen &&
           Colors.GetSelColor() != vcolor::CColorBoxWin::kNoColor)
    g.GridColor = Colors.GetSelColor();
  else changed = false;
  if (changed) {
    Preview.InvalidateView();
    StopEvent(event);
    return;
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// --- The title page ------------------------------------------------------------------------------

void CTitlePane::Init(const view::TRect& rect, CDataViewerChart* chart) {
  view::CView::Init(rect);
  Chart = chart;
  const vchart::TChartTitle& t = chart->Title;
  const view::TRect start = ScaledRect(kPageMargin, kPageMargin, kPositionWidth, kPageRow);
  INT gap = kPageMargin, labelGap = kPageLabelGap;
  utilkit::ScaleToDisplay(gap, labelGap);
  INT drop = kPageLabelDrop, line1Drop = kLine1LabelDrop;
  utilkit::ScaleToDisplay(drop, line1Drop);
  // The position box and its label.
  const TText posLabel = PageText("_TitlePosition", "Umístění titulku: "_cz);
  // The label starts at the page margin of 5 but the gap added is 10, so 5 remain between the text
  // and the box. A text 80 wide puts the box at 90.
  const INT posX = PageTextWidth(posLabel.Text) + labelGap;
  Position.Init(view::TRect{posX, start.y, start.w, start.h}, vcont::CComboBox::kListOnly | 1);
  FillPositions(Position,
                {PageText("_tpLeft", "Vlevo"), PageText("_tpRight", "Vpravo"), PageText("_tpCenter", "Uprostřed"_cz)},
                t.Position);
  Position.Receiver = this;
  labels_[0].Init(view::TRect{start.x, start.y + drop, posX - start.x, start.h}, posLabel.Text.c_str(), &Position);
  labels_[0].SetHotPos(HotOr(posLabel, 0));
  // The three check boxes.
  const TText checks[3] = {PageText("_TransparentTitle", "Průhledný titulek"_cz),
                           PageText("_TitleFrame", "Orámovat titulek"_cz),
                           PageText("_TitleRefresh", "Obnovovat titulek")};
  // Used when a text brings no position of its own. Counted from 0 in the built-in texts they give
  // "P", "m" and "b", which keeps the three apart.
  static const std::int32_t checkHot[3] = {0, 3, 1};
  vcont::CCheckBox* boxes[3] = {&Transparent, &Frame, &Refresh};
  const bool states[3] = {t.Transparent != 0, t.Frame != 0, t.RefreshTitle != 0};
  INT y = start.y + start.h + gap;
  const view::TRect checkRow = ScaledRect(0, 0, kTitleRight, kCheckRow);
  for (INT i = 0; i < 3; ++i) {
    boxes[i]->Init(view::TRect{start.x, y, checkRow.w - start.x, checkRow.h}, checks[i].Text.c_str(), states[i]);
    boxes[i]->SetHotPos(HotOr(checks[i], checkHot[i]));
    boxes[i]->Receiver = this;
    // Unscaled, the boxes start at 30, 51 and 72, each 16 high with a gap of 5.
    y += boxes[i]->Rect.h + gap;
  }
  // The text column.
  const INT row = ScaledRect(0, 0, 0, kTitleRow).h;
  const TText texts[5] = {PageText("_Text1", "1. řádek"_cz), PageText("_Text2", "2. řádek"_cz),
                          PageText("_TitleFont", "Font 1. řádku: "_cz), PageText("_TitleFont2", "Font 2. řádku: "_cz),
                          PageText("_GroupFont", "Font grupy: ")};
  INT column = 0;
  // The widest of the five labels sets the column, so the edit boxes and font samples all start at
  // the same x whatever the language.
  for (const TText& x : texts) column = std::max(column, PageTextWidth(x.Text));
  const INT tx = column + labelGap;
  const INT right = ScaledRect(kTitleRight, 0, 0, 0).x;
  const INT refreshBottom = Refresh.Rect.y + Refresh.Rect.h;
  // One buffer serves both lines, so Line1 must be initialised before the second SetText
  // overwrites it. The extra byte is for the terminating zero.
  char text[kTitleLineHigh + 1] = {};
  vchtool::SetText(text, t.Text);
  Line1.Init(view::TRect{tx, refreshBottom + gap, right - tx, row}, kTitleLineHigh, text);
  labels_[1].Init(view::TRect{start.x, refreshBottom + line1Drop, tx - start.x, row}, texts[0].Text.c_str(), &Line1);
  labels_[1].SetHotPos(HotOr(texts[0], 0));
  vchtool::SetText(text, t.Text2);
  Line2.Init(view::TRect{tx, Line1.Rect.y + Line1.Rect.h + gap, right - tx, row}, kTitleLineHigh, text);
  labels_[2].Init(view::TRect{start.x, Line2.Rect.y + drop, tx - start.x, row}, texts[1].Text.c_str(), &Line2);
  labels_[2].SetHotPos(HotOr(texts[1], 0));
  Line1.Receiver = Line2.Receiver = this;
  // The three font rows.
  const vgr::HFONT fonts[3] = {t.Font, t.Font2, t.GroupFont};
  const vgr::TColor colours[3] = {t.TextColor, t.TextColor2, t.GroupTextColor};
  // Row 0 is the first line, 1 the second and 2 the group. The fonts, colours and commands here
  // and the tables in ChooseFont and ReceiveEvent must keep this order, or a button would change
  // another row's font.
  static const DWORD commands[3] = {cmFontLine1, cmFontLine2, cmFontGroup};
  const INT fontRight = ScaledRect(kFontBoxRight, 0, 0, 0).x;
  const INT buttonW = ScaledRect(0, 0, kFontButtonWidth, 0).w;
  y = Line2.Rect.y + Line2.Rect.h + gap;
  for (INT i = 0; i < 3; ++i) {
    Fonts[i].Init(nullptr, view::TRect{tx, y, fontRight - tx, row}, fonts[i], colours[i]);
    FontButtons[i].Init(view::TRect{fontRight, y, buttonW, row}, vstock::siconFontSelect, vstock::siconGFontSelect, "",
                        commands[i]);
    // The six labels are numbered 0 for the position, 1 and 2 for the text lines, 3 to 5 for the
    // font rows. The texts array lacks the position label, hence the offset of 2 there.
    labels_[3 + i].Init(view::TRect{start.x, y + drop, tx - start.x, row}, texts[2 + i].Text.c_str(),
                        &FontButtons[i]);
    labels_[3 + i].SetHotPos(HotOr(texts[2 + i], 5));
    y += row + gap;
  }
  for (INT i = 0; i < 6; ++i) Register(&labels_[i]);
  for (view::CView* v : {static_cast<view::CView*>(&Position), static_cast<view::CView*>(&Transparent),
                         static_cast<view::CView*>(&Frame), static_cast<view::CView*>(&Refresh),
                         static_cast<view::CView*>(&Line1), static_cast<view::CView*>(&Line2)})
    Register(v);
  for (INT i = 0; i < 3; ++i) {
    Register(&Fonts[i]);
    Register(&FontButtons[i]);
  }
  const view::TRect colors = ScaledRect(kPageMargin, 0, kColorsWidth, kColorsHeight);
  // Takes the page as its first argument and is not registered here as the other controls are. Its
  // y is where the loop over the font rows stopped.
  Colors.Init(this, view::TRect{colors.x, y, colors.w, colors.h}, chart, vi_deviewdl::pkTitle);
}

void CTitlePane::Done() {
  Colors.Done();
  // Runs backwards through the rows, as Init built them forwards.
  for (INT i = 2; i >= 0; --i) {
    FontButtons[i].Done();
    Fonts[i].Done();
  }
  for (view::CView* v : {static_cast<view::CView*>(&Line2), static_cast<view::CView*>(&Line1),
                         static_cast<view::CView*>(&Refresh), static_cast<view::CView*>(&Frame),
                         static_cast<view::CView*>(&Transparent), static_cast<view::CView*>(&Position)})
    v->Done();
  for (INT i = 5; i >= 0; --i) labels_[i].Done();
  view::CDBNodeView::Done();
}

// Lets the user pick a font and colour for one row and returns true only when the chart was
// changed. The row must be 0 to 2, as it indexes the tables unchecked.
bool CTitlePane::ChooseFont(INT row) {
  vchart::TChartTitle& t = Chart->Title;
  vgr::HFONT* fields[3] = {&t.Font, &t.Font2, &t.GroupFont};
  vgr::TColor* colours[3] = {&t.TextColor, &t.TextColor2, &t.GroupTextColor};
  vgr::HFONT chosen = nullptr;
  vgr::TColor colour = *colours[row];
  if (!Fonts[row].ChooseAnother(this, *colours[row], chosen, colour)) return false;
  // The font goes through the chart's font list and not by plain assignment as the colour does, so
  // keep this call when changing how fonts are stored.
  Chart->Fonts.Take(*fields[row], chosen);
  *colours[row] = colour;
  // The row's own sample is updated here; the caller repaints the larger one in Colors.
  Fonts[row].SetFont(chosen, colour);
  return true;
}

// Keeps the sample in step while the user edits. The frame and the two texts are copied to the
// chart at once; Transparent, Refresh and the position reach it only in Apply. Check and text
// events still go on to the base, but font commands are stopped.
void CTitlePane::ReceiveEvent(vcore::TEvent* event) {
  vchart::TChartTitle& t = Chart->Title;
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    if (event->Code == vcont::ncCheckChanged) {
      if (event->Data == &Frame) t.Frame = Frame.Checked() ? 1 : 0;
      Colors.Sample.InvalidateView();
    } else if (event->Code == vcont::ncTextChanged && (event->Data == &Line1 || event->Data == &Line2)) {
      char* field = event->Data == &Line1 ? t.Text : t.Text2;
      // The field is a pointer here, so sizeof would give the size of the pointer and the length
      // has to be spelled out. Both text fields must hold at least kTitleLineHigh + 1 bytes.
      std::memset(field, 0, kTitleLineHigh + 1);
      std::strncpy(field, static_cast<vcont::CEditBox*>(event->Data)->Text().c_str(), kTitleLineHigh);
      Colors.Sample.InvalidateView();
    } else {
      static const DWORD commands[3] = {cmFontLine1, cmFontLine2, cmFontGroup};
      for (INT row = 0; row < 3; ++row) {
        if (event->Code != commands[row]) continue;
        // Stopped before the choice is made, so the command counts as handled even if the user
        // cancels.
        StopEvent(event);
        if (ChooseFont(row)) Colors.Sample.InvalidateView();
        return;
      }
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

void CTitlePane::Apply() {
  vchart::TChartTitle& t = Chart->Title;
  // An index of 0 or less means nothing is selected, and the old position stays. Without the test,
  // 0 - 1 would wrap to a huge DWORD.
  if (Position.GetSelIndex() > 0) t.Position = DWORD(Position.GetSelIndex() - 1);
  t.Transparent = Transparent.Checked() ? 1 : 0;
  t.Frame = Frame.Checked() ? 1 : 0;
  t.RefreshTitle = Refresh.Checked() ? 1 : 0;
  // strncpy writes no terminator when the line has kTitleLineHigh characters or more; the cleared
  // byte after them ends the string.
  std::memset(t.Text, 0, sizeof t.Text);
  std::strncpy(t.Text, Line1.Text().c_str(), kTitleLineHigh);
  std::memset(t.Text2, 0, sizeof t.Text2);
  std::strncpy(t.Text2, Line2.Text().c_str(), kTitleLineHigh);
}

// --- The legend page -----------------------------------------------------------------------------

void CLegendPane::Init(const view::TRect& rect, CDataViewerChart* chart) {
  view::CView::Init(rect);
  Chart = chart;
  const TText label = PageText("_LegendPosition", "Pozice legendy: ");
  const INT x = PageTextWidth(label.Text) + kPageLabelGap;
  Position.Init(view::TRect{x, kPageMargin, kPositionWidth, kPageRow}, vcont::CComboBox::kListOnly | 1);
  // Four entries, not the title's three: the first two are the same, but position 2 means up here
  // and centre there.
  FillPositions(Position,
                {PageText("_tpLeft", "Vlevo"), PageText("_tpRight", "Vpravo"), PageText("_lpUp", "Nahoře"_cz),
                 PageText("_lpDown", "Dole")},
                chart->Legend.Position);
  label_.Init(view::TRect{kPageMargin, kPageMargin + kPageLabelDrop, x - kPageMargin, kPageRow}, label.Text.c_str(),
              &Position);
  label_.SetHotPos(HotOr(label, 0));
  const TText font = PageText("_Font", "Font");
  Font.Init(view::TRect{kPageMargin, kPageMargin + kPageRow + kPageMargin, kColorsWidth, kPageButtonHeight},
            font.Text.c_str(), cmLegendFont);
  Font.SetHotPos(HotOr(font, 0));
  Register(&label_);
  Register(&Position);
  Register(&Font);
  // The button runs from 30 to 54, so the colours start at 59.
  Colors.Init(this, view::TRect{kPageMargin, Font.Rect.y + Font.Rect.h + kPageMargin, kColorsWidth, kColorsHeight},
              chart, vi_deviewdl::pkLegend);
}

void CLegendPane::Done() {
  Colors.Done();
  Font.Done();
  Position.Done();
  label_.Done();
  view::CDBNodeView::Done();
}

// Handles only the font button; the position is read in Apply. The command is consumed whether or
// not a font is chosen.
void CLegendPane::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == cmLegendFont) {
    StopEvent(event);
    vchart::TChartLegend& l = Chart->Legend;
    vgr::HFONT chosen = nullptr;
    vgr::TColor colour = l.TextColor;
    // Both conditions must hold before the chart changes: a confirmed dialog and a font actually
    // returned. Otherwise the old font and colour stay, as the results are in local variables.
    if (vdlg::GetFont(this, 0, l.Font, l.TextColor, true, true, true, this, chosen, colour) == vcore::cmOK &&
        chosen != nullptr) {
      Chart->Fonts.Take(l.Font, chosen);
      l.TextColor = colour;
      Colors.Sample.InvalidateView();
    }
    return;
  }
  view::CDBNodeView::ReceiveEvent(event);
}

void CLegendPane::Apply() {
  // Entry 1 is stored as position 0, undoing the 1 added when the box was filled; with no
  // selection the position is kept.
  if (Position.GetSelIndex() > 0) Chart->Legend.Position = DWORD(Position.GetSelIndex() - 1);
}

// --- The dialogs ---------------------------------------------------------------------------------

void CGridDialog::Init(const view::TRect& rect, CDataViewerChart* chart) {
  (void)rect;
  // The rectangle passed in is ignored: the dialog's size is fixed by its constants, as in the two
  // dialogs below.
  Build(chart, kGridDialogWidth, kGridDialogHeight, "_Grid", "Mřížka"_cz);
}

void CTitleDialog::Init(const view::TRect& rect, CDataViewerChart* chart) {
  (void)rect;
  Build(chart, kTitleDialogWidth, kTitleDialogHeight, "_Title", "Titulek");
}

void CLegendDialog::Init(const view::TRect& rect, CDataViewerChart* chart) {
  (void)rect;
  Build(chart, kLegendDialogWidth, kLegendDialogHeight, "_Legend", "Legenda");
}

// The three Exec functions differ only in the dialog class; owner, chart and anchor are passed on
// and the result is returned unchanged.
bool ExecGridDialog(view::CNodeView* owner, CDataViewerChart* chart, const view::TRect& anchor) {
  return ExecPageDialog<CGridDialog>(owner, chart, anchor);
}

bool ExecTitleDialog(view::CNodeView* owner, CDataViewerChart* chart, const view::TRect& anchor) {
  return ExecPageDialog<CTitleDialog>(owner, chart, anchor);
}

bool ExecLegendDialog(view::CNodeView* owner, CDataViewerChart* chart, const view::TRect& anchor) {
  return ExecPageDialog<CLegendDialog>(owner, chart, anchor);
}

}  // namespace vi_deview
