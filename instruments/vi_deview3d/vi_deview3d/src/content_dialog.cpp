// The appearance dialog of the 3D data viewer and its command
// (vi_deview3d/content_dialog.h).
#include "vi_deview3d/content_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "qk/cp1250.h"
#include "vi_deview3d/buffers.h"
#include "vi_deview3d/reading.h"
#include "vi_deview3d/viewer.h"
#include "vi_deview_/icons.h"
#include "vi_dlg/texts.h"
#include "views/vgr.h"
#include "views/vstock.h"

namespace vi_deview3d {

namespace {

// Builds the pane that edits the look of a chart and carries the result into the viewer. The pane
// works on a copy of the chart, so the live one stays as it is until the dialog is accepted. Chart
// type and font enter the copy as they are chosen, while the check boxes and angles wait for
// Apply. OpenContentDialog starts the copy, runs the dialog and then applies at once or leaves the
// copy waiting. ApplyContentDialog fetches that copy, moves its fields and fonts into the live
// chart, releases it and drops the frame lists drawn with the old look.
constexpr char kLookSection[] = "data_viewer";
constexpr qk::INT kLookMargin = 5;
constexpr qk::INT kPartsWidth = 125;
constexpr qk::INT kPartsHeight = 200;
constexpr qk::INT kPartsStep = 20;
constexpr DWORD kPartTextHigh = 63;
// The turn frame, beside the parts and not scaled, with its switch on the
// top edge and the three angle rows.
constexpr qk::INT kTurnWidth = 160;
constexpr qk::INT kTurnHeight = 100;
constexpr qk::INT kTurnSwitchRaise = 3;
constexpr qk::INT kTurnSwitchExtra = 30;
constexpr qk::INT kAngleBoxLeft = 85;
constexpr qk::INT kAngleBoxWidth = 70;
constexpr qk::INT kAngleFirstTop = 15;
constexpr qk::INT kAngleLabelDrop = 3;
// A sign and four digits (a digit place also takes the sign).
constexpr char kAngleMask[] = "#####";
constexpr qk::INT kRowHeight = 20;
constexpr qk::INT kFontButtonWidth = 26;
constexpr qk::INT kCaptionDrop = 2;
constexpr qk::INT kCaptionGap = 3;
constexpr qk::INT kColorsWidth = 262;
constexpr qk::INT kColorsHeight = 170;
// The frame command that keeps the dialog over the other windows.
constexpr std::uint32_t cmKeepOnTop = vcore::cmStayOnTop;
// The box scales of the chart with and without the Y and the X axis.
constexpr float kBoxScaleXWithYAxis = 0.75f;
constexpr float kBoxScaleXAlone = 0.82f;
constexpr float kBoxScaleYWithXAxis = 0.72f;
constexpr float kBoxScaleYAlone = 0.76f;
constexpr char kBackgroundColor[] = "background_color";

using TText = vi_dlg::TRunText;

TText LookText(const char* key, const char* fallback) { return vi_dlg::RunText(kLookSection, key, fallback); }
// A negative HotPos means the text names no hot character, and the caller's own position is used
// instead.
std::int32_t HotOr(const TText& t, std::int32_t fallback) { return t.HotPos >= 0 ? t.HotPos : fallback; }
qk::INT TextWidth(const std::string& text) {
  return vgr::GetTextW2(vgr::DefaultFont(), DWORD(text.size()), text.c_str());
}
// ScaleToDisplay changes a pair of values in place; the second one is a dummy here, so v is scaled
// as the first of the pair.
qk::INT Scaled(qk::INT v) {
  qk::INT unused = 0;
  utilkit::ScaleToDisplay(v, unused);
  return v;
}

// An angle as its box shows it: whole, truncated toward zero, within the
// box's range (an angle read from a file may be anything, NaN included).
std::int32_t WholeAngle(float angle) {
  // NaN has to be caught first: clamp hands it back unchanged, and converting it to an integer is
  // undefined. An angle of -12.9 inside the limits comes out as -12.
  if (std::isnan(angle)) return 0;
  return std::int32_t(std::clamp(angle, float(-kRotationLimit), float(kRotationLimit)));
}

// A key into the look section of the texts with the wording used as its fallback. The angle rows
// and the chart types use the same pair.
struct TPartBox {
  const char* key;
  const char* text;
};
// Box i stands for content member i.
const TPartBox kPartBoxes[kContentParts] = {
    {"_coTitle", "Titulek"},          {"_coXAxis", "X-ová osa"_cz},        {"_coYAxis", "Y-ová osa"_cz},
    {"_coValues", "Hodnoty"},         {"_coGrid", "Mřížka"_cz},            {"_coLimits", "Limity"},
    {"_coBackSide", "Zadní strana"_cz}, {"_coLeftSide", "Levá strana"_cz}, {"_coBottomSide", "Spodní strana"_cz},
};

// Row r edits View3D.Eye[r], so the order of the rows must stay X, Y, Z.
const TPartBox kAngleRows[3] = {{"_rXAxis", "Osa X: "}, {"_rYAxis", "Osa Y: "}, {"_rZAxis", "Osa Z: "}};

// The index is the value kept in Options.ChartType and also the offset of the icon from
// kChartTypeIcon0. Reordering the entries would change the meaning of stored chart types.
const TPartBox kChartTypes[kChartTypeCount] = {
    {"_glChartType1", "Spojnicový graf"_cz},
    {"_glChartType2", "Spojnicový 3D graf"_cz},
    {"_glChartType3", "Sloupcový graf"_cz},
    {"_glChartType4", "Sloupcový graf válcový"_cz},
    {"_glChartType5", "Sloupcový graf krápníkový"_cz},
};

}  // namespace

void CContentPane::Init(const view::TRect& rect, CDataViewerChart* chartCopy, DWORD kind) {
  chart = chartCopy;
  colorsKind = kind;
  view::CView::Init(rect);

  // The parts shown: box i at (5, 5 + 20 i) under the group's title line.
  const view::TRect group = vi_dlg::ScaledRect(kLookMargin, kLookMargin, kPartsWidth, kPartsHeight);
  const TText title = LookText("_ContentTitle", "Vzhled");
  contentGroup.Init(group, title.Text.c_str());
  contentGroup.SetHotPos(HotOr(title, 0));
  RegisterFirst(&contentGroup);
  qk::INT firstTop = 0;
  for (qk::INT i = 0; i < kContentParts; ++i) {
    const TText t = LookText(kPartBoxes[i].key, kPartBoxes[i].text);
    // Bit i of Content gives the initial state of box i: a Content of 5 ticks boxes 0 and 2.
    vcont::CCheckBox* box = contentGroup.AddCheckBox(kPartTextHigh, t.Text.c_str(), (chart->Content >> i) & 1u);
    box->SetHotPos(t.HotPos);
    // The first box's own top, as the group placed it, is the base for all the rows, which keeps
    // them clear of the title.
    if (i == 0) firstTop = box->Rect.y;
    // The whole offset is scaled, not the single step, so rounding does not add up from row to
    // row. Box 3 lies 60 unscaled units below box 0.
    const view::TRect at = vi_dlg::ScaledRect(kLookMargin, kPartsStep * i, 0, 0);
    box->NewRect(view::TRect{at.x, firstTop + at.y, box->Rect.w, box->Rect.h});
  }
  // The group keeps its height whatever its boxes take.
  contentGroup.NewRect(group);

  // The turn: a frame with the switch on its top edge and the three angles.
  const view::TRect frame{group.x + group.w + kLookMargin, group.y, kTurnWidth, kTurnHeight};
  rotationFrame_.Init(frame, "");
  const TText turn = LookText("_Rotation", "Natočení"_cz);
  rotation_.Init(view::TRect{frame.x + kLookMargin, frame.y - kTurnSwitchRaise, 0, 0}, turn.Text.c_str(),
                 chart->slopingChart != 0);
  rotation_.NewRect(view::TRect{rotation_.Rect.x, rotation_.Rect.y, TextWidth("Natočení"_cz) + kTurnSwitchExtra,
                                rotation_.Rect.h});
  rotation_.SetHotPos(HotOr(turn, 0));
  Register(&rotation_);
  rotationCheck = &rotation_;
  // The rows start 15 below the frame's top and advance by the scaled row height plus the gap.
  // Without scaling they begin at 15, 40 and 65, and the last ends at 85 of the frame's 100.
  qk::INT top = frame.y + kAngleFirstTop;
  const qk::INT rowH = Scaled(kRowHeight), gap = Scaled(kLookMargin);
  for (qk::INT r = 0; r < 3; ++r) {
    vcont::CIntegerCountBox& box = rotationBoxes_[r];
    box.Init(view::TRect{frame.x + kAngleBoxLeft, top, kAngleBoxWidth, rowH}, WholeAngle(chart->View3D.Eye[r]),
             -kRotationLimit, kRotationLimit, 1);
    box.SetMask(kAngleMask);
    const TText t = LookText(kAngleRows[r].key, kAngleRows[r].text);
    rotationLabels_[r].Init(
        view::TRect{frame.x + kLookMargin, top + kAngleLabelDrop, kAngleBoxLeft - kLookMargin, rowH},
        t.Text.c_str(), &box);
    rotationLabels_[r].SetHotPos(t.HotPos);
    Register(&rotationLabels_[r]);
    Register(&box);
    top += rowH + gap;
  }
  // Behind the switch and the rows it frames.
  Register(&rotationFrame_);
  // Apply reads the angles through these pointers and skips them when one is null; Done clears
  // them.
  rotationXBox = &rotationBoxes_[0];
  rotationYBox = &rotationBoxes_[1];
  rotationZBox = &rotationBoxes_[2];

  // The caption column, then the font row with its button at the frame's
  // right edge and the chart type under it.
  const TText typeText = LookText("_GraphType", "Typ grafu:");
  const TText fontText = LookText("_DescriptFont", "Font popisu os: ");
  // The wider caption sets the column, so the font row and the type row start at the same x.
  const qk::INT column = std::max(TextWidth(typeText.Text), TextWidth(fontText.Text));
  const qk::INT fontX = column + kLookMargin;
  const qk::INT fontY = group.h + kLookMargin;
  // What remains between the caption column and the button. With fontX 100 and the frame ending at
  // 295, the box is 169 wide, the button covers 269 to 295, and the type combo below takes both
  // widths, 195.
  const qk::INT fontW = frame.x + frame.w - kFontButtonWidth - fontX;
  const vchart::TAxisStyle& axis = chart->AxisStyle;
  fontBox.Init(this, view::TRect{fontX, fontY, fontW, rowH}, axis.ValueFont, axis.TextColor);
  fontButton.Init(view::TRect{fontX + fontW, fontY, kFontButtonWidth, rowH}, vstock::siconFontSelect,
                  vstock::siconGFontSelect, "", cmChooseChartFont);
  Register(&fontButton);
  fontLabel_.Init(view::TRect{0, fontY + kCaptionDrop, fontX - kCaptionGap, rowH}, fontText.Text.c_str(),
                  &fontButton);
  fontLabel_.SetHotPos(HotOr(fontText, 5));
  Register(&fontLabel_);

  const qk::INT typeY = fontY + rowH + kLookMargin;
  typeCombo.Init(view::TRect{fontX, typeY, fontW + kFontButtonWidth, rowH}, vcont::CComboBox::kListOnly | 1);
  typeCombo.Receiver = this;
  for (qk::INT i = 0; i < kChartTypeCount; ++i)
    typeCombo.AddString(LookText(kChartTypes[i].key, kChartTypes[i].text).Text.c_str(),
                        vi_deview_::ToolIcon(kChartTypeIcon0 + DWORD(i)));
  typeCombo.ListUpdated();
  typeCombo.SetSelIndex(std::int32_t(chart->Options.ChartType) + 1);
  typeLabel_.Init(view::TRect{0, typeY + kCaptionDrop, fontX - kCaptionGap, rowH}, typeText.Text.c_str(),
                  &typeCombo);
  typeLabel_.SetHotPos(HotOr(typeText, 4));
  Register(&typeLabel_);
  Register(&typeCombo);

  // The background and axis-description colours.
  colors_.Init(this, view::TRect{kLookMargin, typeY + rowH + kLookMargin, kColorsWidth, kColorsHeight}, chart, kind);
  colorsPane = &colors_;
}

// Takes the controls down roughly in the reverse order of Init and before the base class. The
// pointers are cleared because ReceiveEvent and Apply test them before use.
void CContentPane::Done() {
  if (colorsPane != nullptr) colorsPane->Done();
  typeCombo.Done();
  typeLabel_.Done();
  fontButton.Done();
  fontLabel_.Done();
  fontBox.Done();
  for (qk::INT r = 2; r >= 0; --r) {
    rotationBoxes_[r].Done();
    rotationLabels_[r].Done();
  }
  rotation_.Done();
  rotationFrame_.Done();
  contentGroup.Done();
  colorsPane = nullptr;
  rotationCheck = nullptr;
  rotationXBox = rotationYBox = rotationZBox = nullptr;
  view::CDBNodeView::Done();
}

// Copies the box's font and colour into the chart copy. An unchanged or null font leaves the font
// field alone, and so does a failed font query, but the colour is taken in every case.
void CContentPane::TakeFontOfBox() {
  vchart::TAxisStyle& axis = chart->AxisStyle;
  if (fontBox.Font != axis.ValueFont && fontBox.Font != nullptr) {
    vgr::TFontInfoEx info;
    // The copy holds a reference of its own to the font it names.
    if (vgr::GetFontInfoEx(fontBox.Font, info)) chart->Fonts.Take(axis.ValueFont, vgr::GetFontEx(info));
  }
  axis.TextColor = fontBox.Color;
}

// Returns false without touching the chart copy when no other font is chosen. Otherwise the chosen
// font goes to the copy's font store for the axis field, and the box is set to the same font and
// colour.
bool CContentPane::ChooseFont() {
  vgr::HFONT chosen = nullptr;
  vgr::TColor colour = fontBox.Color;
  if (!fontBox.ChooseAnother(this, fontBox.Color, chosen, colour)) return false;
  vchart::TAxisStyle& axis = chart->AxisStyle;
  chart->Fonts.Take(axis.ValueFont, chosen);
  axis.TextColor = colour;
  fontBox.SetFont(chosen, colour);
  return true;
}

void CContentPane::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0 && chart != nullptr) {
    const std::uint32_t code = event->Code;
    // This is a range test on the notification codes, so it catches each code between the two
    // names.
    if (code >= vcont::ncTextChanged && code <= vcont::ncSelectionConfirmed) {
      // The chart type takes the box's line at once.
      if (event->Data == &typeCombo && typeCombo.GetSelIndex() >= 1)
        chart->Options.ChartType = DWORD(typeCombo.GetSelIndex() - 1);
      // Stopped for the other controls' notices too; the base class still gets the event at the
      // end of the method.
      StopEvent(event);
    } else if (code == cmChooseChartFont) {
      StopEvent(event);
      // The colour pane's sample is repainted so that it shows the new font; a cancelled choice
      // leaves it as it is.
      if (ChooseFont() && colorsPane != nullptr) colorsPane->Sample.InvalidateView();
    } else if (code == ncChartFontChanged) {
      if (event->Data == &fontBox) TakeFontOfBox();
      if (colorsPane != nullptr) colorsPane->Sample.InvalidateView();
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// Moves the check boxes, the turn switch and the angles into the chart copy. The chart type and
// the font are not read here, as ReceiveEvent has stored them already.
void CContentPane::Apply() {
  if (chart == nullptr) return;
  const DWORD checked = contentGroup.GetValue();
  for (qk::INT i = 0; i < kContentParts; ++i) {
    const DWORD member = 1u << i;
    // Bits are set or cleared one at a time, so bits of Content above the last part keep their
    // values.
    if ((checked & member) != 0) chart->Content |= member;
    else chart->Content &= ~member;
  }
  if (rotationCheck != nullptr) chart->slopingChart = rotationCheck->Checked() ? 1 : 0;
  if (rotationXBox != nullptr && rotationYBox != nullptr && rotationZBox != nullptr) {
    // The boxes hold whole degrees, so applying replaces an angle of 12.7 with 12 even if the user
    // did not touch it.
    chart->View3D.Eye[0] = float(rotationXBox->GetValue());
    chart->View3D.Eye[1] = float(rotationYBox->GetValue());
    chart->View3D.Eye[2] = float(rotationZBox->GetValue());
  }
}

// The rectangle passed in is ignored; the size comes from the dialog's constants. The keep-on-top
// command is sent after Build, when the dialog has been set up.
void CContentDialog::Init(const view::TRect&, CDataViewerChart* chartCopy) {
  Build(chartCopy, kContentDialogWidth, kContentDialogHeight, "_Content", "Vzhled přístroje"_cz);
  view::CEventHandler::Send(this, kCommandEvent, cmKeepOnTop);
}

bool RunContentDialog(view::CNodeView* root, CDataViewerChart* chartCopy, const view::TRect& instrumentRect) {
  return vi_dlg::ExecPageDialog<CContentDialog>(root, chartCopy, instrumentRect);
}

// Does nothing unless the look tool is enabled for this chart and access is allowed. After a
// refused or cancelled dialog the copy is released here; after an accepted one that becomes the
// task of ApplyContentDialog, now or when the deferred command arrives.
void OpenContentDialog(CViewer& viewer) {
  if ((viewer.chart.ToolContent & kToolEditLook) == 0 || !viewer.AccessAllowed()) return;
  const view::TRect at = viewer.BeginDialogChart();
  auto* root = dynamic_cast<view::CNodeView*>(viewer.GetRoot());
  if (!RunContentDialog(root, viewer.dialogChart, at)) {
    viewer.ReleaseDialogChart();
    return;
  }
  if (viewer.ApplyNowOrDefer(cmApplyContentDialog)) ApplyContentDialog(viewer);
}

// Returns at once if no copy is waiting for this command. Only the fields this dialog edits are
// carried over, so other changes made to the live chart while the dialog was open survive.
void ApplyContentDialog(CViewer& viewer) {
  CDataViewerChart* copy = viewer.WaitingDialogChart(cmApplyContentDialog);
  if (copy == nullptr) return;
  CDataViewerChart& c = viewer.chart;
  TWindowSnapshot snapshot;
  viewer.TakeWindowSnapshot(snapshot);
  c.FlagWord |= kFlagWindowHeld;
  copy->FlagWord |= kFlagWindowHeld;
  bool fontChanged = false;
  {
    const CSeriesChangeLock change;
    // Must run before Options.ChartType is overwritten below, or the change of type would go
    // unnoticed and lists drawn for the old type would stay.
    if (copy->Options.ChartType != c.Options.ChartType && viewer.seriesBuffers != nullptr)
      viewer.seriesBuffers->DeleteAllLists();
    c.Content = copy->Content;
    std::copy(std::begin(copy->View3D.Eye), std::end(copy->View3D.Eye), std::begin(c.View3D.Eye));
    c.slopingChart = copy->slopingChart;
    vchart::TAxisStyle& axis = c.AxisStyle;
    // Compared before the assignment and kept in a local, because the copy is gone by the time the
    // font lists are dealt with.
    fontChanged = axis.ValueFont != copy->AxisStyle.ValueFont;
    axis.ValueFont = copy->AxisStyle.ValueFont;
    axis.TextColor = copy->AxisStyle.TextColor;
    c.Options.ChartType = copy->Options.ChartType;
    c.Options.BackgroundColor = copy->Options.BackgroundColor;
    // The font the copy chose lives on with the field that names it now.
    copy->Fonts.MoveInto(c.Fonts);
  }
  // The copy may go only after its fonts have been moved; everything below reads the live chart.
  viewer.ReleaseDialogChart();
  viewer.InstrumentSetColor(sizeof kBackgroundColor - 2, kBackgroundColor, false, c.Options.BackgroundColor);
  {
    const CSeriesChangeLock change;
    if (viewer.seriesBuffers != nullptr) viewer.seriesBuffers->RefreshAxes();
    viewer.DeleteFrameLists();
    // A change of colour alone keeps the font lists; they are released just for a new font.
    if (fontChanged) viewer.ReleaseFontLists(viewer.fontLists[kFontChart], kFontChart);
    // Uses the Content stored above. Showing the Y axis narrows the box from 0.82 to 0.75, and
    // showing the X axis lowers it from 0.76 to 0.72. Both are set before UpdateScales runs.
    c.View3D.Scale[0] = (c.Content & kContentYAxis) != 0 ? kBoxScaleXWithYAxis : kBoxScaleXAlone;
    c.View3D.Scale[1] = (c.Content & kContentXAxis) != 0 ? kBoxScaleYWithXAxis : kBoxScaleYAlone;
    viewer.UpdateScales();
  }
  viewer.EndDialogApply(snapshot);
}

}  // namespace vi_deview3d
