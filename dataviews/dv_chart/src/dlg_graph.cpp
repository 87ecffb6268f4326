// The chart settings: the chart page (type, name unique among the table's
// graphs, percent, series orientation, layer and data range, the roles of
// the first row and column, empty cells) and its dialog "Graf"; the count
// box of a column shown by its name.
#include <algorithm>
#include <cstring>
#include <string>

#include "dv_chart/dv_chart_.h"
#include "dv_chart/gr_dialogs.h"
#include "dv_grid/areas.h"
#include "dv_grid/frames.h"
#include "dv_grid/layers.h"
#include "qk/cp1250.h"

namespace gr_dlg {

namespace {

const char* const kGraphCaption = "Graf";
const char* const kTypeLabel = "Typ grafu:";
const char* const kNameLabel = "Název grafu:"_cz;
const char* const kPercent = "Procenta";
const char* const kSeries = "Série"_cz;
const char* const kInColumns = "Sloupec";
const char* const kInRows = "Řádek"_cz;
const char* const kData = "Data";
const char* const kLayer = "Vrstva: ";
const char* const kFrom = "Od: ";
const char* const kTo = "Do: ";
const char* const kEmptyCells = "Prázdné buňky"_cz;
const char* const kEmptyChoices[3] = {"nekreslit (nechat mezery)", "kreslit jako nuly", "interpolovat"};
const char* const kFirstRow = "První řádek"_cz;
const char* const kFirstColumn = "První sloupec"_cz;
const char* const kLegendContents = "Obsah legendy";
const char* const kAxisYLabels = "Popis Y osy";
const char* const kAxisXLabels = "Popis X osy";
const char* const kNamed = "Graf pojmenovaný"_cz;
const char* const kExists = "již existuje."_cz;

// The empty-cells group at 340 is 160 wide: the window is wide enough to
// show it whole.
constexpr std::int32_t kGraphW = 505, kGraphH = 255;
// The longest name in characters, one less than the field, so that a terminating zero fits.
constexpr std::uint32_t kNameHigh = kNameBytes - 1;
constexpr std::uint32_t kLookupHigh = 79;
constexpr std::uint32_t kLayerNameHigh = 127;
constexpr std::uint32_t kTypeTextHigh = 63;
constexpr std::uint32_t kEmptyChoiceCount = 3;

// The group's value is a bit mask with bit 0 for the first button: 1 means the first is chosen, 2
// the second, 4 the third.
bool Chosen(vcont::CButtonGroup* g) { return (g->GetValue() & 1u) != 0; }

// Works on copies, so the callers' strings keep their case. Folding goes byte by byte, and the
// result for bytes above 127 depends on the C locale. The cast to unsigned char is needed because
// toupper is undefined for negative values.
bool SameName(std::string a, std::string b) {
  auto up = [](std::string& s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  up(a);
  up(b);
  return a == b;
}

}  // namespace

// --- Chart page --------------------------------------------------------------------------------------

void CGraphPage::Init(const vcore::TRect& rect, TGraph* g, std::int32_t c, std::int32_t r,
                      sw_dta::CLayerList* l, gr_dta::CFrameList* f) {
  graph = g;
  // An unknown chart type is shown as type 0. The graph itself keeps its value until SaveChanges.
  chartType = g->chartType < kChartTypes ? g->chartType : 0;
  horizontal = IsHorizontalGraph(static_cast<std::int32_t>(chartType)) ? 1 : 0;
  columns = std::clamp(c, 1, kMaxColumns);
  // At least 1 even for an empty table: the row boxes below clamp to the range 1 to rows, and
  // std::clamp is undefined when the upper bound is below the lower.
  rows = std::clamp(r, 1, kMaxRows);
  layers = l;
  frames = f;
  view::CDBNodeView::Init(rect);
  const std::int32_t t = static_cast<std::int32_t>(chartType);

  type = Add<vcont::CComboBox>();
  type->Init(DesignRect(80, 5, 255, 22), vcont::CComboBox::kListOnly | 1);
  type->Receiver = this;
  for (std::uint32_t k = 0; k < kChartTypes; ++k) {
    std::string label(dv_chart_::_ChartTypeNames[k]);
    label.resize(std::min<std::size_t>(label.size(), kTypeTextHigh));
    // The icons of the chart types must follow one another from riChartType0 in the order of the
    // types, because the index is counted up from it.
    type->AddString(label.c_str(), dv_chart_::Picons[dv_chart_::riChartType0 - dv_chart_::riDataView + k]);
  }
  type->ListUpdated();
  // Combo box indexes start at 1 and types at 0, hence the shift. SaveChanges and ReceiveEvent
  // take the 1 off again and treat anything below 1 as no choice.
  type->SetSelIndex(t + 1);
  auto* typeLabel = Add<vcont::CSelectableText>();
  typeLabel->Init(DesignRect(5, 7, 70, 18), kTypeLabel, type);
  Register(typeLabel);
  Register(type);

  name = Add<vcont::CEditBox>();
  // The length is bounded by strnlen, so a stored name that fills its field without a terminating
  // zero is not read past the end.
  name->Init(DesignRect(80, 30, 255, 22), kNameHigh, std::string(g->name, strnlen(g->name, kNameHigh)).c_str());
  auto* nameLabel = Add<vcont::CSelectableText>();
  nameLabel->Init(DesignRect(5, 32, 70, 18), kNameLabel, name);
  Register(nameLabel);
  Register(name);

  percent = Add<vcont::CCheckBox>();
  percent->Init(DesignRect(5, 55, 0, 0), kPercent, g->percent != 0);
  percent->SetDisable(!IsPercentGraph(t));
  Register(percent);

  seriesGroup = Add<vcont::CButtonGroup>();
  seriesGroup->Init(DesignRect(5, 75, 120, 70), kSeries);
  Register(seriesGroup);
  inColumns = Add<vcont::CRadioButton>();
  inColumns->Init(DesignRect(7, 18, 0, 0), kInColumns, g->seriesInColumns == 1);
  inRows = Add<vcont::CRadioButton>();
  // Any stored value other than 1 counts as series in rows, so exactly one of the two buttons
  // starts checked.
  inRows->Init(DesignRect(7, 41, 0, 0), kInRows, g->seriesInColumns != 1);
  seriesGroup->Register(inColumns);
  seriesGroup->Register(inRows);

  auto* dataFrame = Add<vcont::CButtonGroup>();
  dataFrame->Init(DesignRect(135, 75, 200, 100), kData);
  Register(dataFrame);
  // The controls of the data frame are children of the page, not of the group. Their rectangles
  // are therefore in page coordinates, and they are registered ahead of the frame they lie in.
  auto front = [&](view::CView* v) { RegisterBefore(v, dataFrame); };
  layerLabel = Add<vcont::CStaticText>();
  layerLabel->Init(DesignRect(142, 95, 48, 18), kLayer);
  front(layerLabel);
  layer = Add<vcont::CComboBox>();
  layer->Init(DesignRect(192, 93, 130, 22), vcont::CComboBox::kListOnly | 1);
  layer->Receiver = this;
  // Without a layer list the count is 0, the loop adds nothing, and the box and its label are
  // disabled below.
  const std::int32_t last = layers != nullptr ? std::min<std::int32_t>(layers->GetLastIndex(), kMaxLayers) : 0;
  for (std::int32_t i = 1; i <= last; ++i) {
    char text[kLayerNameHigh + 1] = {};
    layers->GetUsrName(i, kLayerNameHigh, text);
    layer->AddString(text);
  }
  layer->ListUpdated();
  // Layer 0 (the table's current one) opens with no layer chosen.
  if (g->layer >= 1 && static_cast<std::int32_t>(g->layer) <= last) layer->SetSelIndex(static_cast<std::int32_t>(g->layer));
  if (last < 1) {
    layer->SetDisable(true);
    layerLabel->SetDisable(true);
  }
  front(layer);
  auto* fromLabel = Add<vcont::CStaticText>();
  fromLabel->Init(DesignRect(142, 125, 48, 18), kFrom);
  front(fromLabel);
  // Columns are shown as stored, 0 included, while rows are stored from 0 and shown from 1. The
  // box is given the address of this member, so the member has to live as long as the box.
  fromColumnValue_ = std::clamp<std::int32_t>(std::int32_t{g->dataRange[0]}, 0, kMaxColumns);
  fromColumn = Add<sw_dlg::CColumnCountBox>();
  fromColumn->Init(DesignRect(192, 123, 60, 22), &fromColumnValue_, kMaxColumns);
  fromColumn->Receiver = this;
  front(fromColumn);
  fromRow = Add<vcont::CIntegerCountBox>();
  // A stored row 4 is shown as 5. In a table of 20 rows a stored 30 becomes 31 and is clamped to
  // 20.
  fromRow->Init(DesignRect(263, 122, 60, 22), std::clamp(g->dataRange[1] + 1, 1, rows), 1, rows, 1);
  fromRow->SetMask("####");
  front(fromRow);
  auto* toLabel = Add<vcont::CStaticText>();
  toLabel->Init(DesignRect(142, 152, 48, 18), kTo);
  front(toLabel);
  toColumnValue_ = std::clamp<std::int32_t>(std::int32_t{g->dataRange[2]}, 0, kMaxColumns);
  toColumn = Add<sw_dlg::CColumnCountBox>();
  toColumn->Init(DesignRect(192, 150, 60, 22), &toColumnValue_, kMaxColumns);
  toColumn->Receiver = this;
  front(toColumn);
  toRow = Add<vcont::CIntegerCountBox>();
  toRow->Init(DesignRect(263, 150, 60, 22), std::clamp(g->dataRange[3] + 1, 1, rows), 1, rows, 1);
  toRow->SetMask("####");
  front(toRow);

  emptyGroup = Add<vcont::CButtonGroup>();
  emptyGroup->Init(DesignRect(340, 75, 160, 0), kEmptyCells);
  Register(emptyGroup);
  const std::uint32_t empty = g->emptyCells;
  for (std::uint32_t k = 0; k < kEmptyChoiceCount; ++k)
    emptyGroup->AddRadioButton(kNameHigh, kEmptyChoices[k], k == std::min<std::uint32_t>(empty, 2));
  // The choice applies to points and line charts only. TypeChosen repeats this test when the type
  // changes, so the two conditions must stay the same.
  emptyGroup->SetDisable(!(t == ctPoints || IsLineGraph(t)));

  firstRow = Add<vcont::CButtonGroup>();
  firstRow->Init(DesignRect(5, 180, 160, 70), kFirstRow);
  firstColumn = Add<vcont::CButtonGroup>();
  firstColumn->Init(DesignRect(175, 180, 160, 70), kFirstColumn);
  // The first button of each group gets no text here, because its meaning depends on the series
  // orientation and Captions sets it. The second one is plain data in both groups.
  for (std::uint32_t i = 0; i < 2; ++i) {
    vcont::CButtonGroup* group = i == 0 ? firstRow : firstColumn;
    auto* a = Add<vcont::CRadioButton>();
    firstButtons[i] = a;
    a->Init(DesignRect(10, 18, 140, 20), "", false);
    auto* b = Add<vcont::CRadioButton>();
    b->Init(DesignRect(10, 43, 140, 20), kData, false);
    group->Register(a);
    group->Register(b);
    Register(group);
  }
  Captions(g->seriesInColumns == 1);
  // With series in columns the first row holds their names and the first column the categories.
  // With series in rows the two swap, and so do the groups that receive the stored flags.
  vcont::CButtonGroup* legendGroup = g->seriesInColumns == 1 ? firstRow : firstColumn;
  vcont::CButtonGroup* axisGroup = g->seriesInColumns == 1 ? firstColumn : firstRow;
  legendGroup->SetValue(g->seriesNames ? 1 : 2);
  // The flag is negative: 0 means that categories are present, which selects the first button.
  axisGroup->SetValue(g->noCategories == 0 ? 1 : 2);
}

// Button 0 belongs to the first row and button 1 to the first column, and one always offers the
// legend while the other offers the axis. Both groups must exist before the call, and the caller
// redraws them.
void CGraphPage::Captions(bool seriesInColumns) {
  const char* axis = horizontal ? kAxisYLabels : kAxisXLabels;
  firstButtons[0]->SetText(seriesInColumns ? kLegendContents : axis);
  firstButtons[1]->SetText(seriesInColumns ? axis : kLegendContents);
}

void CGraphPage::ReInit() { horizontal = IsHorizontalGraph(static_cast<std::int32_t>(chartType)) ? 1 : 0; }

// Only updates the page. The graph gets the new type in SaveChanges. Disabling the percent box
// does not touch its check mark, so the mark is still there when a percent type is chosen again.
void CGraphPage::TypeChosen(std::uint32_t t) {
  chartType = t;
  const std::int32_t s = static_cast<std::int32_t>(t);
  percent->SetDisable(!IsPercentGraph(s));
  emptyGroup->SetDisable(!(s == ctPoints || IsLineGraph(s)));
  percent->InvalidateView();
  emptyGroup->InvalidateView();
}

void CGraphPage::ColumnRule(sw_dlg::CColumnCountBox* box, std::uint32_t) {
  // The box has taken its step already: the rule keeps the range in order.
  std::int32_t c = std::clamp(box->Column(), 0, columns);
  // The box that was moved gives way and the other stays put. With the end at 3, a start of 5 is
  // set back to 3; with the start at 4, an end of 2 is raised to 4.
  if (box == fromColumn) c = std::min(c, toColumn->Column());
  else c = std::max(c, fromColumn->Column());
  box->SetColumn(c);
}

void CGraphPage::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & (vcore::evCommand | vcore::evBroadcast))) {
    const std::uint32_t code = event->Code;
    const view::CView* from = static_cast<const view::CView*>(event->Data);
    if (code == ncRadioSwitched && (from == inColumns || from == inRows)) {
      // Both buttons of the group lead here, and the state of one is enough because the other is
      // its opposite.
      Captions(inColumns->Checked());
      firstRow->InvalidateView();
      firstColumn->InvalidateView();
      StopEvent(event);
    } else if (code == ncValueEntered || code == ncValueUp || code == ncValueDown) {
      if (from == fromColumn || from == toColumn) {
        ColumnRule(from == fromColumn ? fromColumn : toColumn, code);
      } else if (from == fromRow) {
        // The same rule as for columns: the row just changed is pulled back to the other one, so
        // the range cannot turn round.
        if (toRow->GetValue() < fromRow->GetValue()) fromRow->SetValue(toRow->GetValue());
      } else if (from == toRow) {
        if (toRow->GetValue() < fromRow->GetValue()) toRow->SetValue(fromRow->GetValue());
      }
      StopEvent(event);
    } else if (code == ncListSelection && from == type) {
      const std::int32_t chosen = type->GetSelIndex();
      // An index below 1 means that nothing is selected, and converting it would give a huge
      // unsigned type.
      if (chosen >= 1) TypeChosen(static_cast<std::uint32_t>(chosen - 1));
      StopEvent(event);
    }
  }
  // The base class is called for every event, also for those stopped above.
  view::CDBNodeView::ReceiveEvent(event);
}

// An empty name and the graph's own name pass without a lookup. Case is ignored, so changing "Graf
// 1" to "GRAF 1" is not refused because of the graph itself.
bool CGraphPage::NameTaken() const {
  if (frames == nullptr) return false;
  const std::string typed = name->Text().substr(0, kLookupHigh);
  const std::string own(graph->name, strnlen(graph->name, kNameHigh));
  if (typed.empty() || SameName(typed, own)) return false;
  return frames->CheckGraphName(kLookupHigh, typed.c_str(), nullptr);
}

void CGraphPage::RefuseName() {
  // Taken before the field is reset, so the message can show the refused name. The stored name is
  // put back afterwards and the field selected for another try.
  const std::string typed = name->Text();
  ErrorBox(this, kNamed, typed.c_str(), kExists);
  name->SetText(std::string(graph->name, strnlen(graph->name, kNameHigh)).c_str());
  name->InvalidateView();
  name->Select();
}

// Copies the controls into the graph and returns true, or returns false with the graph unchanged.
// Nothing else in this page writes to the graph, so leaving without this call keeps the old
// settings.
bool CGraphPage::SaveChanges() {
  // A taken name refuses before anything is written.
  if (NameTaken()) {
    RefuseName();
    return false;
  }
  TGraph& g = *graph;
  // A name typed but not confirmed counts as well.
  fromColumn->GetColumn(&fromColumnValue_);
  toColumn->GetColumn(&toColumnValue_);
  g.dataRange[0] = fromColumn->Column();
  g.dataRange[2] = toColumn->Column();
  // Back from the shown numbering to the stored one: row 5 is kept as 4.
  g.dataRange[1] = fromRow->GetValue() - 1;
  g.dataRange[3] = toRow->GetValue() - 1;
  const std::int32_t chosenLayer = layer->GetSelIndex();
  // A chosen layer is stored as it is. With none chosen, 0 stays 0 and goes on meaning the current
  // layer, but a number outside the list, such as 9 of 4, falls back to 1. An empty list also
  // gives 1.
  if (chosenLayer >= 1) g.layer = static_cast<std::uint32_t>(chosenLayer);
  else if (layer->Count() == 0) g.layer = 1;
  else if (g.layer != 0) g.layer = 1;
  const std::string text = name->Text().substr(0, kNameHigh);
  // Clearing the whole field first supplies the terminating zero and removes the rest of a longer
  // old name. The text is cut to kNameHigh characters, so it cannot overwrite the last byte.
  std::memset(g.name, 0, sizeof g.name);
  std::memcpy(g.name, text.data(), text.size());
  // Mirrors the end of Init: the group that supplies the categories and the one that supplies the
  // names depend on the orientation. A change in one place needs the same change in the other.
  if (Chosen(seriesGroup)) {
    g.seriesInColumns = 1;
    g.noCategories = Chosen(firstColumn) ? 0 : 1;
    g.seriesNames = Chosen(firstRow) ? 1 : 0;
  } else {
    g.seriesInColumns = 0;
    g.noCategories = Chosen(firstRow) ? 0 : 1;
    g.seriesNames = Chosen(firstColumn) ? 1 : 0;
  }
  const std::int32_t chosenType = type->GetSelIndex();
  if (chosenType >= 1) g.chartType = static_cast<std::uint32_t>(chosenType - 1);
  // Uses the type stored just above, so the order matters. For a type without percent the old flag
  // is left as it was.
  if (IsPercentGraph(static_cast<std::int32_t>(g.chartType))) g.percent = percent->Checked() ? 1 : 0;
  const std::uint32_t empty = emptyGroup->GetValue();
  // Turns the button mask into a number: mask 4 gives 2, mask 2 gives 1, and mask 1 or nothing
  // gives 0.
  g.emptyCells = empty & 4u ? 2 : empty & 2u ? 1 : 0;
  return true;
}

void CGraphDialog::Init(const vcore::TRect& rect, TGraph* graph, std::int32_t columns, std::int32_t rows,
                        sw_dta::CLayerList* layers, gr_dta::CFrameList* frames) {
  // Frame comes first because it creates the page and the client size used on the next line. Place
  // follows once the page has its controls.
  auto* p = Frame<CGraphPage>(rect, kGraphW, kGraphH, kGraphCaption);
  p->Init({0, 0, clientW_, clientH_}, graph, columns, rows, layers, frames);
  Place(340, 10, 340, 40);
}

}  // namespace gr_dlg
