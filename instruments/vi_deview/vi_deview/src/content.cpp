// The content page and its dialog (vi_deview/content.h).
#include "vi_deview/content.h"

#include <algorithm>
#include <string>

#include "qk/cp1250.h"
#include "utilkit/rect.h"
#include "vi_deview_/icons.h"
#include "vi_dlg/texts.h"
#include "views/vgr.h"
#include "views/vstock.h"

namespace vi_deview {

namespace {

constexpr char kContentSection[] = "data_viewer";
constexpr INT kContentMargin = 5;
constexpr INT kPartsWidth = 125;
constexpr INT kPartsChartHeight = 220;
constexpr INT kPartsTableHeight = 65;
constexpr INT kContentColorsWidth = 262;
constexpr INT kContentColorsHeight = 220;
constexpr INT kContentFontButton = 26;
constexpr INT kContentRow = 20;
constexpr INT kContentLabelDrop = 2;
constexpr DWORD kPartHigh = 63;

using TText = vi_dlg::TRunText;

TText ContentText(const char* key, const char* fallback) { return vi_dlg::RunText(kContentSection, key, fallback); }

struct TPartBox {
  const char* key;
  const char* text;
  DWORD member;
};
// In the page's order; the first two in both kinds.
const TPartBox kPartBoxes[9] = {
    {"_coTitle", "Titulek", vchart::kContentTitle},        {"_coTools", "Nástroje"_cz, vchart::kContentToolBar},
    {"_coLegend", "Legenda", vchart::kContentLegend},      {"_coXAxis", "X-ová osa"_cz, vchart::kContentXAxis},
    {"_coYAxis", "Y-ová osa"_cz, vchart::kContentYAxis},   {"_coScrollBar", "Posouvací lišta"_cz, vchart::kContentScrollBar},
    {"_coValues", "Hodnoty", vchart::kContentValues},      {"_coGrid", "Mřížka"_cz, vchart::kContentGrid},
    {"_coLimits", "Limity", vchart::kContentLimits},
};
constexpr INT kTableParts = 2;

struct TComboLine {
  const char* key;
  const char* text;
};

void FillCombo(vcont::CComboBox& box, std::initializer_list<TComboLine> lines, INT selected,
               const DWORD* icons = nullptr) {
  INT i = 0;
  for (const TComboLine& l : lines) {
    vgr::TIcon icon = icons != nullptr ? vi_deview_::ToolIcon(icons[i]) : nullptr;
    box.AddString(ContentText(l.key, l.text).Text.c_str(), icon);
    ++i;
  }
  box.ListUpdated();
  box.SetSelIndex(selected);
}

}  // namespace

void CContentPane::Init(const view::TRect& rect, CDataViewerChart* chart, DWORD kind) {
  view::CView::Init(rect);
  Chart = chart;
  Kind = kind;
  const bool table = kind == kContentTable;
  const view::TRect group =
      vi_dlg::ScaledRect(kContentMargin, kContentMargin, kPartsWidth, table ? kPartsTableHeight : kPartsChartHeight);
  const TText title = ContentText("_ContentTitle", "Vzhled");
  Parts.Init(group, title.Text.c_str());
  Parts.SetHotPos(title.HotPos >= 0 ? title.HotPos : 0);
  parts_ = table ? kTableParts : 9;
  for (INT i = 0; i < parts_; ++i)
    Parts.AddCheckBox(kPartHigh, ContentText(kPartBoxes[i].key, kPartBoxes[i].text).Text.c_str(),
                      (chart->Content & kPartBoxes[i].member) != 0 ? 1 : 0);
  // The group keeps its height whatever its boxes take.
  Parts.NewRect(group);
  Register(&Parts);
  const INT cx = group.x + group.w + kContentMargin;
  Colors.Init(this, view::TRect{cx, group.y, kContentColorsWidth, kContentColorsHeight}, chart, kind);
  // The font rows below the colours pane.
  const INT boxW = kContentColorsWidth - kContentFontButton;
  INT y = group.y + kContentColorsHeight + kContentMargin;
  const vchart::TAxisStyle& a = chart->AxisStyle;
  const INT rows = table ? 1 : 2;
  const TText fontLabels[2] = {table ? ContentText("_TableFont", "Font: ") : ContentText("_LabelFont", "Font titulku os: "),
                               ContentText("_DescriptFont", "Font popisu os: ")};
  static const DWORD commands[2] = {cmAxisNameFont, cmAxisScaleFont};
  for (INT r = 0; r < rows; ++r) {
    const INT slot = table ? 1 : r;
    const vgr::HFONT font = table ? chart->Table.Font : (r == 0 ? a.LabelFont : a.ValueFont);
    const vgr::TColor color = table ? chart->Table.TextColor : (r == 0 ? a.LabelColor : a.TextColor);
    Fonts[slot].Init(this, view::TRect{cx, y, boxW, kContentRow}, font, color);
    FontButtons[slot].Init(view::TRect{cx + boxW, y, kContentFontButton, kContentRow}, vstock::siconFontSelect,
                           vstock::siconGFontSelect, "", commands[slot]);
    Register(&FontButtons[slot]);
    const TText& l = fontLabels[r];
    labels_[r].Init(view::TRect{group.x, y + kContentLabelDrop, cx - group.x, kContentRow}, l.Text.c_str(),
                    &FontButtons[slot]);
    labels_[r].SetHotPos(l.HotPos >= 0 ? l.HotPos : (table ? 1 : 5));
    Register(&labels_[r]);
    y += kContentRow + kContentMargin;
  }
  if (table) return;
  // The four combo boxes and the share of the axes.
  const vchart::TChartOptions& o = chart->Options;
  struct TComboRow {
    vcont::CComboBox* box;
    const char* key;
    const char* text;
    std::int32_t hot;
  };
  const TComboRow combos[4] = {{&ChartType, "_GraphType", "Typ grafu:", 4},
                               {&Orientation, "_ChartOrientation", "Orientace grafu:", 2},
                               {&Clustered, "_ClusteredValues", "Kreslení shluku hodnot: "_cz, 0},
                               {&Arrange, "_ArrangeAxis", "Organizace os:", 1}};
  for (INT i = 0; i < 4; ++i) {
    combos[i].box->Init(view::TRect{cx, y, kContentColorsWidth, kContentRow}, vcont::CComboBox::kListOnly | 1);
    combos[i].box->Receiver = this;
    const TText l = ContentText(combos[i].key, combos[i].text);
    labels_[2 + i].Init(view::TRect{group.x, y + kContentLabelDrop, cx - group.x, kContentRow}, l.Text.c_str(),
                        combos[i].box);
    labels_[2 + i].SetHotPos(l.HotPos >= 0 ? l.HotPos : combos[i].hot);
    Register(&labels_[2 + i]);
    Register(combos[i].box);
    y += kContentRow + kContentMargin;
  }
  FillCombo(ChartType,
            {{"_ChartType1", "Spojnicový graf"_cz}, {"_ChartType2", "Bodový graf"_cz},
             {"_ChartType3", "Spojnicový graf s vyznačením bodů"_cz}, {"_ChartType4", "Schodový graf"_cz}},
            INT(o.ChartType) + 1, kChartTypeIcons);
  FillCombo(Orientation, {{"_choHorizontal", "Vodorovně"_cz}, {"_choVertical", "Svisle"}}, INT(o.Orientation) + 1);
  FillCombo(Clustered,
            {{"_ExtAvg", "Kreslit extrémy, spojovat průměry"_cz},
             {"_ExtMid", "Kreslit extrémy, spojovat střední hodnoty"_cz},
             {"_Avg", "Kreslit aritmetické průměry"_cz},
             {"_Mid", "Kreslit střední hodnoty"_cz}},
            INT(o.ClusteredValues) + 1);
  FillCombo(Arrange, {{"_Horizontal", "Vedle sebe"}, {"_Vertical", "Nad sebou"}}, a.Arrange != 0 ? 2 : 1);
  const TText pct = ContentText("_AxisPercent", "%");
  const INT pctW = vgr::GetTextW2(vgr::DefaultFont(), DWORD(pct.Text.size()), pct.Text.c_str());
  const INT ratioW = kContentColorsWidth - pctW - kContentMargin;
  AxesRatio.Init(view::TRect{cx, y, ratioW, kContentRow}, INT(chart->AxesRatio), kMinAxesRatio, kMaxAxesRatio);
  percent_.Init(view::TRect{cx + ratioW + kContentMargin, y + kContentLabelDrop, pctW, kContentRow}, pct.Text.c_str());
  const TText ratio = ContentText("_AxesRatio", "Plocha os:");
  labels_[6].Init(view::TRect{group.x, y + kContentLabelDrop, cx - group.x, kContentRow}, ratio.Text.c_str(),
                  &AxesRatio);
  labels_[6].SetHotPos(ratio.HotPos >= 0 ? ratio.HotPos : 1);
  Register(&labels_[6]);
  Register(&AxesRatio);
  Register(&percent_);
}

void CContentPane::Done() {
  for (view::CView* v : {static_cast<view::CView*>(&percent_), static_cast<view::CView*>(&AxesRatio),
                         static_cast<view::CView*>(&Arrange), static_cast<view::CView*>(&Clustered),
                         static_cast<view::CView*>(&Orientation), static_cast<view::CView*>(&ChartType)})
    v->Done();
  for (INT i = 1; i >= 0; --i) {
    FontButtons[i].Done();
    Fonts[i].Done();
  }
  for (vcont::CSelectableText& l : labels_) l.Done();
  Colors.Done();
  Parts.Done();
  view::CDBNodeView::Done();
}

bool CContentPane::ChooseFont(INT row) {
  vi_deviewdl::CFontEditBox& box = Fonts[row];
  vgr::HFONT chosen = nullptr;
  vgr::TColor colour = box.Color;
  if (!box.ChooseAnother(this, box.Color, chosen, colour)) return false;
  vchart::TAxisStyle& a = Chart->AxisStyle;
  vchart::CTimeAxis& t = Chart->TimeAxis;
  if (row == 0) {
    Chart->Fonts.Take(a.LabelFont, chosen);
    t.LabelFont = a.LabelFont;
    a.LabelColor = t.LabelColor = colour;
  } else if (Chart->ViewMode == 0) {
    Chart->Fonts.Take(a.ValueFont, chosen);
    t.ValueFont = a.ValueFont;
    a.TextColor = t.TextColor = colour;
  } else {
    Chart->Fonts.Take(Chart->Table.Font, chosen);
    Chart->Table.TextColor = colour;
  }
  box.SetFont(chosen, colour);
  return true;
}

void CContentPane::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    const std::uint32_t code = event->Code;
    const bool selection = code >= vcont::ncTextChanged && code <= vcont::ncSelectionConfirmed;
    vchart::TChartOptions& o = Chart->Options;
    if (selection && event->Data == &ChartType) o.ChartType = DWORD(std::max(1, ChartType.GetSelIndex()) - 1);
    else if (selection && event->Data == &Orientation) o.Orientation = DWORD(std::max(1, Orientation.GetSelIndex()) - 1);
    else if (selection && event->Data == &Clustered) o.ClusteredValues = DWORD(std::max(1, Clustered.GetSelIndex()) - 1);
    else if (selection && event->Data == &Arrange) Chart->AxisStyle.Arrange = Arrange.GetSelIndex() == 2 ? 1 : 0;
    else if (code == cmAxisNameFont || code == cmAxisScaleFont) {
      StopEvent(event);
      if (ChooseFont(code == cmAxisNameFont ? 0 : 1)) Colors.Sample.InvalidateView();
      return;
    } else {
      view::CDBNodeView::ReceiveEvent(event);
      return;
    }
    StopEvent(event);
    return;
  }
  view::CDBNodeView::ReceiveEvent(event);
}

void CContentPane::Apply() {
  const DWORD checked = Parts.GetValue();
  const INT count = Chart->ViewMode != 0 ? std::min(parts_, kTableParts) : parts_;
  for (INT i = 0; i < count; ++i) {
    if ((checked & (1u << i)) != 0) Chart->Content |= kPartBoxes[i].member;
    else Chart->Content &= ~kPartBoxes[i].member;
  }
  if (Chart->ViewMode == 0 && Kind == kContentChart) Chart->AxesRatio = DWORD(AxesRatio.GetValue());
}

void CContentDialog::Init(const view::TRect& rect, CDataViewerChart* chart) {
  (void)rect;
  Build(chart, kContentDialogWidth, chart->ViewMode != 0 ? kContentTableDialogHeight : kContentDialogHeight,
        "_Content", "Vzhled přístroje"_cz);
}

bool ExecContentDialog(view::CNodeView* owner, CDataViewerChart* chart, const view::TRect& anchor) {
  return ExecPageDialog<CContentDialog>(owner, chart, anchor);
}

}  // namespace vi_deview
