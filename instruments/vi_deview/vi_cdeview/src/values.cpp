// The value window's pane and the dialog "Hodnoty" (vi_cdeview/values.h).
#include "vi_cdeview/values.h"

#include <string>

#include "qk/cp1250.h"
#include "utilkit/rect.h"
#include "vi_dlg/duration.h"
#include "vi_dlg/texts.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace vi_cdeview {

namespace {

// Edits the look of the chart's value window: decimal places, font and colours. The number of
// decimals waits in its box until OK makes the dialog's Exec call Apply, whereas a chosen font and
// its colour go into the chart at once through ChooseFont. ExecValuesDialog builds the dialog,
// places it, runs it modally and closes it.
constexpr char kValuesSection[] = "data_viewer";
constexpr INT kValuesMargin = 5;
constexpr INT kValuesLabelGap = 10;
// A right edge, not a width: the margin 5 plus the width 262, so the decimals box ends level with
// the button and the colours below it.
constexpr INT kValuesRight = 267;
constexpr INT kValuesWidth = 262;
constexpr INT kValuesRowHeight = 20;
constexpr INT kValuesButtonHeight = 24;
constexpr INT kValuesColorsHeight = 150;
constexpr INT kValuesLabelDrop = 2;

}  // namespace

void CValuesPane::Init(const view::TRect& rect, CDataViewerChart* chart) {
  view::CView::Init(rect);
  Chart = chart;
  const vi_dlg::TRunText label = vi_dlg::RunText(kValuesSection, "_DecPlaces", "Počet desetinných míst:"_cz);
  const INT labelW = vgr::GetTextW2(vgr::DefaultFont(), DWORD(label.Text.size()), label.Text.c_str());
  const view::TRect row = vi_dlg::ScaledRect(kValuesMargin, kValuesMargin, kValuesRight, kValuesRowHeight);
  INT gap = kValuesLabelGap, drop = kValuesLabelDrop;
  utilkit::ScaleToDisplay(gap, drop);
  // The box takes what the caption leaves. Unscaled, a caption 100 wide puts it at 110 with a
  // width of 267 - 110 = 157.
  const INT boxX = labelW + gap;
  Decimals.Init(view::TRect{boxX, row.y, row.w - boxX, row.h}, chart->ValuesWindow.Decimals, 0, kMaxDecimals);
  DecimalsLabel.Init(view::TRect{row.x, row.y + drop, labelW, row.h}, label.Text.c_str());
  DecimalsLabel.SetHotPos(label.HotPos >= 0 ? label.HotPos : 4);
  Register(&DecimalsLabel);
  Register(&Decimals);
  const vi_dlg::TRunText font = vi_dlg::RunText(kValuesSection, "_Font", "Font");
  const view::TRect button = vi_dlg::ScaledRect(kValuesMargin, 0, kValuesWidth, kValuesButtonHeight);
  // row.x serves as the vertical gap too. Unscaled, the button starts at 5 + 20 + 5 = 30 and the
  // colours at 30 + 24 + 5 = 59.
  const INT fontY = row.y + row.h + row.x;
  Font.Init(view::TRect{button.x, fontY, button.w, button.h}, font.Text.c_str(), cmValuesFont);
  Font.SetHotPos(font.HotPos >= 0 ? font.HotPos : 0);
  Register(&Font);
  const view::TRect colors = vi_dlg::ScaledRect(kValuesMargin, 0, kValuesWidth, kValuesColorsHeight);
  Colors.Init(this, view::TRect{colors.x, fontY + button.h + row.x, colors.w, colors.h}, chart,
              vi_deviewdl::pkValues);
}

void CValuesPane::Done() {
  Colors.Done();
  Font.Done();
  Decimals.Done();
  DecimalsLabel.Done();
  view::CDBNodeView::Done();
}

// Returns false and changes nothing when the font dialog is cancelled or yields no font.
bool CValuesPane::ChooseFont() {
  vchart::TValuesWindow& values = Chart->ValuesWindow;
  vgr::HFONT chosen = nullptr;
  vgr::TColor colour = values.TextColor;
  if (vdlg::GetFont(this, 0, values.Font, values.TextColor, true, true, true, this, chosen, colour) != vcore::cmOK ||
      chosen == nullptr)
    return false;
  // The new font goes through the chart's Fonts, which gets both the old handle's variable and the
  // new handle; the sample is then redrawn to show font and colour.
  Chart->Fonts.Take(values.Font, chosen);
  values.TextColor = colour;
  Colors.Sample.InvalidateView();
  return true;
}

void CValuesPane::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) != 0 && event->Code == cmValuesFont) {
    // The command is consumed before the dialog opens, so it goes no further even when no font is
    // chosen.
    StopEvent(event);
    ChooseFont();
    return;
  }
  view::CDBNodeView::ReceiveEvent(event);
}

void CValuesPane::Apply() {
  Chart->ValuesWindow.Decimals = Decimals.GetValue();
}

// The size comes from constants rather than from the captions, so the window can be created before
// the pane.
void CValuesDialog::Init(CDataViewerChart* chart) {
  const view::TRect size = vi_dlg::ScaledRect(0, 0, kValuesDialogWidth, kValuesDialogHeight);
  INT w = size.w, h = size.h;
  vcore::AdjustWindowSize(w, h, true, false, false);
  const vi_dlg::TRunText title = vi_dlg::RunText(kValuesSection, "_Values", "Hodnoty");
  vwin::CWindow::Init(view::TRect{0, 0, w, h}, kValuesStyle, title.Text.c_str());
  vi_dlg::FitClientSize(*this, size.w, size.h);
  Pane.Init(size, chart);
  Register(&Pane);
  vi_dlg::InitAnswerButtons(OK, Cancel, Pane.Rect.w);
  Pane.Register(&OK);
  Pane.Register(&Cancel);
}

// Buttons first, since the pane holds them, then the pane and the window.
void CValuesDialog::Done() {
  OK.Done();
  Cancel.Done();
  Pane.Done();
  vwin::CWindow::Done();
}

// The pane is selected before the box inside it, so that typing starts in the decimals.
void CValuesDialog::BeforeExec() {
  SetWinTitle(std::string(WinTitle()).c_str());
  Pane.Select();
  Pane.Decimals.Select();
}

std::uint32_t CValuesDialog::Exec() {
  const std::uint32_t answer = vi_dlg::CAnswerWindow::Exec();
  if (answer == vcore::cmOK) Pane.Apply();
  return answer;
}

// True means the dialog ended with OK. A font change made before Cancel still answers false.
bool ExecValuesDialog(view::CNodeView* owner, CDataViewerChart* chart, INT x, INT y, INT width, INT height) {
  (void)height;
  if (owner == nullptr) owner = view::PBackground;
  if (owner == nullptr || chart == nullptr) return false;
  CValuesDialog dialog;
  dialog.Init(chart);
  view::TRect at;
  // Placing needs the dialog's real size, so it follows Init.
  vi_dlg::PlaceRectOnScreen(at, x, y, width, dialog.Rect.w, dialog.Rect.h);
  dialog.MoveView(at.x, at.y);
  const bool ok = owner->RunModal(&dialog, view::rmAsIs) == vcore::cmOK;
  dialog.Done();
  return ok;
}

}  // namespace vi_cdeview
