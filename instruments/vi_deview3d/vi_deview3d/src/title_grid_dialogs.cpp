// The title and grid dialogs (vi_deview3d/title_grid_dialogs.h).
#include "vi_deview3d/title_grid_dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "vchtool/font.h"
#include "vi_dlg/texts.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vstock.h"

namespace vi_deview3d {

namespace {

// Builds two panes that edit a chart's title and its grid, and runs each in a page dialog. Both
// panes work on the chart handed to Init as copy: text, font, colour and minor grid changes are
// written into it while events arrive, and a preview is then invalidated to show them. The title's
// refresh flag is the exception and reaches the chart in Apply. Init has to come before any event,
// because the event handlers work through the chart pointer it stores.
constexpr char kTitleGridSection[] = "data_viewer";
constexpr INT kPaneMargin = 5;
constexpr INT kPaneRow = 20;
constexpr INT kTitleRight = 267;
constexpr INT kTitleCaptionGap = 10;
constexpr INT kTextCaptionDrop = 3;
constexpr INT kFontCaptionDrop = 2;
constexpr INT kFontButtonWidth = 26;
constexpr INT kTitleColorsWidth = 262;
constexpr INT kTitleColorsHeight = 150;
constexpr INT kCheckWidth = 125;
// The grid pane's colour box and preview.
constexpr view::TRect kGridColorBox{5, 135, 256, 36};
constexpr view::TRect kGridPreview{135, 5, 135, 120};

vi_dlg::TRunText PaneText(const char* key, const char* fallback) {
  return vi_dlg::RunText(kTitleGridSection, key, fallback);
}

INT TextWidth(const std::string& text) {
  return vgr::GetTextW2(vgr::DefaultFont(), DWORD(text.size()), text.c_str());
}

// Compares the sender kept in Data with the control's address, so equal codes sent by different
// controls can be told apart.
bool CommandFrom(const vcore::TEvent* event, const view::CView& control) {
  return (event->Kind & vcore::evAnyCommand) != 0 && event->Data == &control;
}

// The target must hold kTitleTextHigh + 1 bytes. Clearing it whole first leaves a terminating zero
// even when the text is cut at kTitleTextHigh, and leaves no tail of a longer earlier title
// behind.
void CopyTitleText(char* to, const std::string& from) {
  std::memset(to, 0, kTitleTextHigh + 1);
  std::memcpy(to, from.data(), std::min<std::size_t>(from.size(), kTitleTextHigh));
}

}  // namespace

// --- The title pane ------------------------------------------------------------------------------

void CTitlePane::Init(const view::TRect& rect, CDataViewerChart* copy) {
  view::CView::Init(rect);
  chart = copy;
  const vchart::TChartTitle& t = copy->Title;
  const vi_dlg::TRunText refresh = PaneText("_TitleRefresh", "Obnovovat titulek");
  // The width is 267 - 5 = 262, so before scaling the box ends at the same right edge, 267, as the
  // rows below.
  refreshCheck.Init(vi_dlg::ScaledRect(kPaneMargin, kPaneMargin, kTitleRight - kPaneMargin, kPaneRow),
                    refresh.Text.c_str(), t.RefreshTitle != 0);
  // A hot position of 0 or more found in the text wins; a negative one means it has none, and 1 is
  // used.
  refreshCheck.SetHotPos(refresh.HotPos >= 0 ? refresh.HotPos : 1);
  // The caption column.
  const vi_dlg::TRunText texts[3] = {PaneText("_Text1", "1. řádek"_cz), PaneText("_TitleFont", "Font 1. řádku: "_cz),
                                     PaneText("_GroupFont", "Font grupy: ")};
  // Hot positions for captions whose text brings none, in the order of texts.
  static const std::int32_t hots[3] = {0, 5, 5};
  INT w = 0;
  for (const vi_dlg::TRunText& x : texts) w = std::max(w, TextWidth(x.Text));
  // w is now the left edge of the input column. With a widest caption of 90 it is 100: the edit
  // box gets 267 - 100 = 167, each font box 167 - 26 = 141, and the font buttons run from 241 to
  // 267.
  w += kTitleCaptionGap;
  // The first line.
  char text[kTitleTextHigh + 1] = {};
  CopyTitleText(text, t.Text);
  textEdit.Init(view::TRect{w, refreshCheck.Rect.y + refreshCheck.Rect.h + kPaneMargin, kTitleRight - w, kPaneRow},
                kTitleTextHigh, text);
  // ReceiveEvent handles the text changes, so the edit box reports to this pane.
  textEdit.Receiver = this;
  // The two font rows.
  const INT boxW = kTitleRight - w - kFontButtonWidth;
  // Taken from the edit box's own Rect, so the font rows stay below it whatever height it has
  // after Init.
  INT y = textEdit.Rect.y + textEdit.Rect.h + kPaneMargin;
  lineFontBox.Init(nullptr, view::TRect{w, y, boxW, kPaneRow}, t.Font, t.TextColor);
  lineFontButton.Init(view::TRect{w + boxW, y, kFontButtonWidth, kPaneRow}, vstock::siconFontSelect,
                      vstock::siconGFontSelect, "", cmLineFont);
  y += kPaneRow + kPaneMargin;
  groupFontBox.Init(nullptr, view::TRect{w, y, boxW, kPaneRow}, t.GroupFont, t.GroupTextColor);
  groupFontButton.Init(view::TRect{w + boxW, y, kFontButtonWidth, kPaneRow}, vstock::siconFontSelect,
                       vstock::siconGFontSelect, "", cmGroupFont);
  // The captions: the first line's moves to its box, a font's to its button.
  captions_[0].Init(view::TRect{kPaneMargin, textEdit.Rect.y + kTextCaptionDrop, w - kPaneMargin, kPaneRow},
                    texts[0].Text.c_str(), &textEdit);
  captions_[1].Init(view::TRect{kPaneMargin, lineFontBox.Rect.y + kFontCaptionDrop, w - kPaneMargin, kPaneRow},
                    texts[1].Text.c_str(), &lineFontButton);
  captions_[2].Init(view::TRect{kPaneMargin, groupFontBox.Rect.y + kFontCaptionDrop, w - kPaneMargin, kPaneRow},
                    texts[2].Text.c_str(), &groupFontButton);
  for (INT i = 0; i < 3; ++i) {
    captions_[i].SetHotPos(texts[i].HotPos >= 0 ? texts[i].HotPos : hots[i]);
    Register(&captions_[i]);
  }
  for (view::CView* v : {static_cast<view::CView*>(&refreshCheck), static_cast<view::CView*>(&textEdit),
                         static_cast<view::CView*>(&lineFontBox), static_cast<view::CView*>(&lineFontButton),
                         static_cast<view::CView*>(&groupFontBox), static_cast<view::CView*>(&groupFontButton)})
    Register(v);
  // Placed under the group font row, so it can be set up only when groupFontBox has its Rect.
  colorsPane.Init(this,
                  view::TRect{kPaneMargin, groupFontBox.Rect.y + groupFontBox.Rect.h + kPaneMargin, kTitleColorsWidth,
                              kTitleColorsHeight},
                  copy, vi_deviewdl::pkTitleGroup);
}

// Ends the children before the base view they are registered with; the colours pane, set up last,
// goes first.
void CTitlePane::Done() {
  colorsPane.Done();
  for (view::CView* v : {static_cast<view::CView*>(&groupFontButton), static_cast<view::CView*>(&groupFontBox),
                         static_cast<view::CView*>(&lineFontButton), static_cast<view::CView*>(&lineFontBox),
                         static_cast<view::CView*>(&textEdit), static_cast<view::CView*>(&refreshCheck)})
    v->Done();
  for (vcont::CSelectableText& c : captions_) c.Done();
  view::CDBNodeView::Done();
}

// Lets the user pick a font and colour, starting from those in use. font and color refer to the
// title's own fields and change only when true is returned; false means the dialog was not
// accepted, gave no font, or gave the same choice again.
bool CTitlePane::ChooseFont(vi_deviewdl::CFontEditBox& box, vgr::HFONT& font, vgr::TColor& color) {
  vgr::HFONT chosen = nullptr;
  vgr::TColor chosenColor = color;
  if (vdlg::GetFont(this, 0, box.Font, color, true, true, true, this, chosen, chosenColor) != vcore::cmOK ||
      chosen == nullptr)
    return false;
  char now[vi_deviewdl::kFontTextHigh + 1] = {};
  vchtool::FontToText(chosen, vi_deviewdl::kFontTextHigh, now);
  // Fonts are compared by their description, since a new handle for the same font need not equal
  // the old one. An unchanged choice has no taker, so its handle is released here.
  if (std::strcmp(now, box.Description) == 0 && chosenColor == box.Color) {
    vgr::ReleaseFont(chosen);
    return false;
  }
  // The chosen handle passes to the chart's Fonts here, which is why only the unchanged path above
  // releases it.
  chart->Fonts.Take(font, chosen);
  color = chosenColor;
  box.SetFont(chosen, chosenColor);
  return true;
}

void CTitlePane::ReceiveEvent(vcore::TEvent* event) {
  vchart::TChartTitle& t = chart->Title;
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    // The sample is invalidated for any text change that arrives, but only one from textEdit
    // alters the title.
    if (event->Code == vcont::ncTextChanged) {
      if (event->Data == &textEdit) CopyTitleText(t.Text, textEdit.Text());
      colorsPane.Sample.InvalidateView();
    } else if (event->Code == cmLineFont || event->Code == cmGroupFont) {
      // Stopped before the font dialog opens; the base handler below still receives the event
      // afterwards.
      StopEvent(event);
      const bool changed = event->Code == cmLineFont ? ChooseFont(lineFontBox, t.Font, t.TextColor)
                                                     : ChooseFont(groupFontBox, t.GroupFont, t.GroupTextColor);
      if (changed) colorsPane.Sample.InvalidateView();
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// The check box is not followed through events, so its state is read here. Fonts and colours need
// nothing more, as ChooseFont has already stored them.
void CTitlePane::Apply() {
  CopyTitleText(chart->Title.Text, textEdit.Text());
  chart->Title.RefreshTitle = refreshCheck.Checked() ? 1 : 0;
}

// --- The grid pane -------------------------------------------------------------------------------

void CGridPane::Init(const view::TRect& rect, CDataViewerChart* copy) {
  view::CView::Init(rect);
  chart = copy;
  const vi_dlg::TRunText minor = PaneText("_MinorGridTitle", "Vedlejší mřížka"_cz);
  minorGridCheck.Init(vi_dlg::ScaledRect(kPaneMargin, kPaneMargin, kCheckWidth, kPaneRow), minor.Text.c_str(),
                      copy->Grid.MinorGrid != 0);
  minorGridCheck.SetHotPos(minor.HotPos >= 0 ? minor.HotPos : 0);
  minorGridCheck.Receiver = this;
  Register(&minorGridCheck);
  colorBox.Init(kGridColorBox, 1);
  // The box opens without a selected colour, and ReceiveEvent skips that value, so GridColor stays
  // as it was until a real colour is chosen.
  colorBox.SetColorSelect(vcolor::CColorBoxWin::kNoColor);
  colorBox.Receiver = this;
  Register(&colorBox);
  // Set ahead of Init, so the preview knows which part of the chart it shows when it is built.
  preview.Kind = vi_deviewdl::pkGridAll;
  preview.Init(this, vi_dlg::ScaledRect(kGridPreview.x, kGridPreview.y, kGridPreview.w, kGridPreview.h), copy);
}

void CGridPane::Done() {
  preview.Done();
  colorBox.Done();
  minorGridCheck.Done();
  view::CDBNodeView::Done();
}

void CGridPane::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    if (event->Code == vcont::ncCheckChanged) {
      if (event->Data == &minorGridCheck) chart->Grid.MinorGrid = minorGridCheck.Checked() ? 1 : 0;
      preview.InvalidateView();
    } else if (CommandFrom(event, colorBox) && event->Code == vcont::ncColorChosen &&
               colorBox.GetSelColor() != vcolor::CColorBoxWin::kNoColor) {
      // Reached only for a choice made in colorBox with a real colour; kNoColor must not get into
      // the chart.
      chart->Grid.GridColor = colorBox.GetSelColor();
      preview.InvalidateView();
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// --- The dialogs ---------------------------------------------------------------------------------

void CTitleDialog::Init(const view::TRect&, CDataViewerChart* copy) {
  // The rectangle passed in is not used: the size comes from the dialog's constants.
  Build(copy, kTitleDialogWidth, kTitleDialogHeight, "_Title", "Titulek");
}

void CGridDialog::Init(const view::TRect&, CDataViewerChart* copy) {
  Build(copy, kGridDialogWidth, kGridDialogHeight, "_Grid", "Mřížka"_cz);
}

bool RunTitleDialog(view::CView* root, CDataViewerChart* copy, const view::TRect& instrumentRect) {
  // The cast gives null when root is null or no CNodeView, and that null is passed on.
  return vi_dlg::ExecPageDialog<CTitleDialog>(dynamic_cast<view::CNodeView*>(root), copy, instrumentRect);
}

bool RunGridDialog(view::CView* root, CDataViewerChart* copy, const view::TRect& instrumentRect) {
  return vi_dlg::ExecPageDialog<CGridDialog>(dynamic_cast<view::CNodeView*>(root), copy, instrumentRect);
}

}  // namespace vi_deview3d
