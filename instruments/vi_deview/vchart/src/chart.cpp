// The chart model: construction, defaults and copies, the activation and
// storing of data groups, the binding of series to Y axes, the live run
// and the chart's measures of the time axis.
#include "vchart/chart.h"

#include <algorithm>

#include "vchart/defaults.h"
#include "vchtool/chtool.h"
#include "views/vview.h"

namespace vchart {

namespace {

// 31.12.2000 00:00, a date of wide digits for measuring time labels.
constexpr double kWideLabelDate = 2451909.5;
// The highest index of a label text, not its size: TimeAxisWidth declares 256 characters for it.
constexpr DWORD kLabelTextHigh = 255;

// Takes over the whole entry but its name. The name is the key ActivateGroup looks a series up by,
// and it is set once, when the series is made.
void TakeEntry(CSeries& s, const CGroupItem& item) {
  s.Visible = item.Visible;
  vchtool::SetText(s.AxisName, item.AxisName);
  s.LineWidth = item.LineWidth;
  s.Color = item.Color;
  s.ArrayIndex = item.ArrayIndex;
  vchtool::SetText(s.Description, item.Description);
  vchtool::SetText(s.Mask, item.Mask);
}

}  // namespace

// The flags are tested in order, so the height wins when both are set. In the two flagged cases
// high and text are ignored, which is why a caller may pass 0 and an empty text.
INT TextExtent(vgr::HFONT font, DWORD high, const char* text, DWORD flags) {
  if (flags & kExtentHeight) return vgr::GetTextD(font);
  if (flags & kExtentWideChar) return vgr::GetTextW(font, 0, "W");
  return vgr::GetTextW(font, high, text);
}

// Makes the main axis but no lists; Series, Groups and Axes come with Init. Init does not make a
// main axis, so after Done it stays null until SetMainAxis, and the other methods test for that.
CChart::CChart() {
  CChart::SetDefaults();
  FurtherWord = 0;
  ViewFlags = 0;
  MainAxis = new CAxis;
  ActiveGroup = 0;
  BufferSize = kDefaultBufferSize;
  BlinkState = 0;
  AuxWindow = nullptr;
}

// done_ keeps the release from running a second time when the owner has already called Done.
CChart::~CChart() {
  if (!done_) CChart::Done();
}

// May be called again on a chart in use: the old lists are replaced. InitDefaults has to come
// before SetDefaults, which reads ToolContent from the table it fills.
void CChart::Init() {
  InitDefaults();
  SetDefaults();
  // Done while Axes still exists, because clearing the series also resets the axes' FirstSeries.
  if (Series != nullptr) ClearSeries();
  delete Series;
  delete Groups;
  delete Axes;
  Series = new CSeriesList;
  Groups = new CGroupList;
  Axes = new CAxisList;
  Axes->SetStyle(&AxisStyle);
  done_ = false;
}

// Each pointer is set to null after its delete, so later calls that test for null do nothing and a
// second Done deletes null, which has no effect.
void CChart::Done() {
  delete Series;
  Series = nullptr;
  delete Axes;
  Axes = nullptr;
  delete Groups;
  Groups = nullptr;
  delete MainAxis;
  MainAxis = nullptr;
  TimeAxis.FreeCells();
  done_ = true;
}

// Resets settings only. The lists, the main axis, BufferSize and ViewFlags keep their values, so a
// chart in use keeps its series.
void CChart::SetDefaults() {
  Options.SetDefaults();
  Title.SetDefaults();
  Legend.SetDefaults();
  AxisStyle.SetDefaults();
  TimeAxis.SetDefaults();
  Grid.SetDefaults();
  ValuesWindow.SetDefaults();
  Running = 0;
  Content = kDefaultContent;
  ToolContent = Defaults.ToolContent;
  AxesRatio = kDefaultAxesRatio;
  TimeZone = 0;
  ActiveGroupName[0] = 0;
  ActiveGroup = 0;
  BrowseMode = 0;
  FurtherWord2 = 0;
  LastBrowseCommand = kNoBrowseCommand;
}

// Looks at five fields only. Changed fonts, titles, grid or axis styles do not make the answer
// false.
bool CChart::IsDefault() const {
  return Content == kDefaultContent && ToolContent == 15 && AxesRatio == kDefaultAxesRatio && TimeZone == 0 &&
         ActiveGroupName[0] == 0;
}

// Copies the settings, not the contents: the target keeps its own series, groups, axes and
// BufferSize. The active group is copied as name and number, and the number then counts in the
// target's own group list.
void CChart::CopyTo(CChart& o) const {
  if (&o == this) return;
  o.Running = Running;
  o.FurtherWord = FurtherWord;
  o.Content = Content;
  o.ToolContent = ToolContent;
  o.AxesRatio = AxesRatio;
  o.TimeZone = TimeZone;
  Options.CopyTo(o.Options);
  Title.CopyTo(o.Title);
  Legend.CopyTo(o.Legend);
  AxisStyle.CopyTo(o.AxisStyle);
  TimeAxis.CopyTo(o.TimeAxis);
  Grid.CopyTo(o.Grid);
  ValuesWindow.CopyTo(o.ValuesWindow);
  vchtool::SetText(o.ActiveGroupName, ActiveGroupName);
  o.ActiveGroup = ActiveGroup;
  o.ViewFlags = ViewFlags;
  o.BrowseMode = BrowseMode;
  o.Browse = Browse;
}

void CChart::ClearSeries() {
  if (Series == nullptr) return;
  // The axes point into the series through FirstSeries, so these pointers must go before the
  // series are freed.
  UnbindSeries();
  FreeListItems(*Series);
}

// Turns the active group's entries into series. With keep, series already there take the new
// settings and those the group does not name stay; without it the list is built afresh. The axes
// are not bound here, so BindSeriesToAxes must follow, as in ReloadGroup and MergeGroup.
void CChart::ActivateGroup(bool keep) {
  if (Groups == nullptr || Series == nullptr) return;
  // Group numbers start at 1. With three groups, 0 or 4 becomes 1, and the corrected number stays
  // in ActiveGroup for later calls such as StoreGroup.
  if (ActiveGroup == 0 || ActiveGroup > Groups->count) ActiveGroup = 1;
  CDataGroup* group = Groups->GroupAt(ActiveGroup);
  if (group == nullptr || group->Items == nullptr) return;
  // Cleared only once the group is known to exist and to have a list; otherwise the present series
  // stay.
  if (!keep) ClearSeries();
  for (vlist::CListElem* e = group->Items->first; e != nullptr; e = e->next) {
    const CGroupItem& item = *ItemOf(e);
    // Name and array index together are the key. The search is needed even after clearing: an
    // entry repeated in the group finds the series just made, and the later entry's settings win.
    CSeries* s = Series->FindSeries(item.Name, item.ArrayIndex);
    if (s == nullptr) {
      s = new CSeries;
      vchtool::SetText(s->Name, item.Name);
      Series->Append(s);
    }
    TakeEntry(*s, item);
  }
}

void CChart::ReloadGroup() {
  ActivateGroup(false);
  BindSeriesToAxes();
}

// Binding again is needed even when no series is new, since an entry may have moved its series to
// another axis name.
void CChart::MergeGroup() {
  ActivateGroup(true);
  BindSeriesToAxes();
}

// The reverse of ActivateGroup: the group's entries are replaced by the present series in list
// order. Without a series list the group ends up empty. An ActiveGroup out of range is not
// corrected here; the call then does nothing.
void CChart::StoreGroup() {
  if (Groups == nullptr) return;
  CDataGroup* group = Groups->GroupAt(ActiveGroup);
  if (group == nullptr) return;
  CGroupItemList& items = group->EnsureItems();
  items.Clear();
  for (vlist::CListElem* e = Series != nullptr ? Series->first : nullptr; e != nullptr; e = e->next) {
    const CSeries& s = *SeriesOf(e);
    auto* item = new CGroupItem;
    vchtool::SetText(item->Name, s.Name);
    vchtool::SetText(item->AxisName, s.AxisName);
    item->Visible = s.Visible;
    item->Color = s.Color;
    item->LineWidth = s.LineWidth;
    item->ArrayIndex = s.ArrayIndex;
    vchtool::SetText(item->Mask, s.Mask);
    vchtool::SetText(item->Description, s.Description);
    items.Append(item);
  }
}

// Resets only the heads of the chains. The series' own YAxis and AxisSuccessor stay as they were
// until BindSeriesToAxes clears them.
void CChart::UnbindSeries() {
  if (Axes == nullptr || Axes->count == 0) {
    if (MainAxis != nullptr) MainAxis->FirstSeries = nullptr;
    return;
  }
  for (vlist::CListElem* e = Axes->first; e != nullptr; e = e->next) AxisOf(e)->FirstSeries = nullptr;
}

// Builds a chain for each axis, from FirstSeries through AxisSuccessor, in list order; a series is
// in one chain at most. With axes A and B and the series s1 for B, s2 with no axis name and s3 for
// A, A gets s2, s3 and B gets s1. A series naming an unknown axis stays in no chain, with YAxis
// null.
void CChart::BindSeriesToAxes() {
  if (Axes == nullptr) return;
  UnbindSeries();
  if (Series == nullptr || Series->count == 0) return;
  for (vlist::CListElem* e = Series->first; e != nullptr; e = e->next) {
    // Must be cleared for the whole list first: below, a YAxis that is not null means already
    // bound, and a leftover one would keep the series out of its chain.
    SeriesOf(e)->YAxis = nullptr;
    SeriesOf(e)->AxisSuccessor = nullptr;
    SeriesOf(e)->TimeAxis = &TimeAxis;
  }
  if (Axes->count == 0) {
    if (MainAxis == nullptr) return;
    MainAxis->FirstSeries = SeriesOf(Series->first);
    for (vlist::CListElem* e = Series->first; e != nullptr; e = e->next) {
      SeriesOf(e)->YAxis = MainAxis;
      // The chain follows the list. At the last element SeriesOf is handed null and has to give
      // null back, or the chain would not end.
      SeriesOf(e)->AxisSuccessor = SeriesOf(e->next);
    }
    return;
  }
  for (vlist::CListElem* a = Axes->first; a != nullptr; a = a->next) {
    CAxis* axis = AxisOf(a);
    axis->FirstSeries = nullptr;
    CSeries* tail = nullptr;
    for (vlist::CListElem* e = Series->first; e != nullptr; e = e->next) {
      CSeries* s = SeriesOf(e);
      // A series already bound (two axes of one name) stays with the first.
      if (s->YAxis != nullptr) continue;
      // A series with no axis name belongs to the first axis of the list.
      const bool mine = vchtool::TextEqual(s->AxisName, axis->Name) || (a == Axes->first && s->AxisName[0] == 0);
      if (!mine) continue;
      s->YAxis = axis;
      if (tail == nullptr) {
        axis->FirstSeries = s;
      } else {
        tail->AxisSuccessor = s;
      }
      tail = s;
    }
  }
}

// Goes before CollectAutoRanges, which gathers the data's range for a time span; ApplyAutoRanges
// then scales the axes by what was gathered.
void CChart::ResetAutoRanges() {
  if (MainAxis != nullptr) MainAxis->ResetDataRange();
  if (Axes != nullptr) Axes->ResetAutoRanges();
}

bool CChart::CollectAutoRanges(double from, double to) {
  return Series != nullptr && Series->CollectAxisRanges(from, to);
}

// Starts the run at the present time. End is set before AlignEnd, which works on it, and Running
// is raised last, when the series are loaded and bound.
void CChart::Start() {
  TimeAxis.End.JulianDate = qk_def::GetCurrentJD();
  // ReloadGroup leaves the series in place when there is no group to load, so their old values
  // have to be dropped here.
  if (Series != nullptr) Series->ClearBuffers();
  TimeAxis.AlignEnd();
  ReloadGroup();
  Running = 1;
}

void CChart::Stop() {
  Running = 0;
  if (Axes != nullptr) Axes->ReleaseViews();
}

// MergeGroup comes first because it may correct ActiveGroup, and the name and title below are
// looked up by that number. Both texts are emptied beforehand, so a group not found leaves no
// former name behind.
void CChart::ApplyActiveGroup() {
  MergeGroup();
  // The size does not change; the call gives buffers to the series the merge has just added.
  SetBufferSize(BufferSize);
  if (Groups == nullptr) return;
  ActiveGroupName[0] = 0;
  Title.GroupText[0] = 0;
  CDataGroup* group = Groups->GroupAt(ActiveGroup);
  if (group == nullptr) return;
  vchtool::SetText(ActiveGroupName, group->Name);
  vchtool::SetText(Title.GroupText, group->Title);
}

bool CChart::AppendValue(const char* name, double date, double value) {
  return Series != nullptr && Series->AppendByName(name, date, value);
}

bool CChart::PrependValue(const char* name, double date, double value) {
  return Series != nullptr && Series->PrependByName(name, date, value);
}

void CChart::ShowAxisViews() {
  if (MainAxis != nullptr && MainAxis->Visible != 0 && MainAxis->View != nullptr) {
    MainAxis->View->State &= ~view::sfDisabled;
    MainAxis->View->Show();
  }
  if (Axes != nullptr) Axes->RepaintViews();
}

// Takes ownership: the former axis is deleted here, the new one by Done. Series bound to the
// former axis still point to it, so BindSeriesToAxes has to follow.
void CChart::SetMainAxis(CAxis* axis) {
  if (axis == MainAxis) return;
  delete MainAxis;
  MainAxis = axis;
}

void CChart::SetBufferSize(INT n) {
  BufferSize = n;
  if (Series != nullptr) Series->AllocateAll(n);
}

// Unlike SetBufferSize it resizes the buffers and then seeks the series to the start of the time
// axis again.
void CChart::ResizeBuffers(INT n) {
  BufferSize = n;
  if (Series == nullptr) return;
  Series->ResizeAll(n);
  Series->SeekAll(TimeAxis.Start.JulianDate);
}

void CChart::LayoutAxes(INT length, bool invert) {
  if (MainAxis != nullptr) MainAxis->Layout(length, invert);
  if (Axes != nullptr) Axes->LayoutAll(length, invert);
}

void CChart::ApplyAutoRanges(DWORD flags, INT length, bool invert) {
  // An axis with no gathered data has no usable minimum and maximum, so its scale stays as it was.
  if (MainAxis != nullptr && MainAxis->HasDataRange()) {
    MainAxis->AutoRange(MainAxis->DataMinimum, MainAxis->DataMaximum, flags, length, invert);
  }
  if (Axes != nullptr) Axes->ApplyAutoRanges(flags, length, invert);
}

// Date and pixel are set together, because UpdateCursorValues compares samples with both.
void CChart::SetCursor(double date) {
  Browse.CursorDate = date;
  Browse.CursorPixel = TimeAxis.TimeToPos(date);
}

// Positions grow away from the axis offset, upwards in value by adding for kVertical and by
// subtracting otherwise: offset 400 and position 150 give 550 or 250. The sum is made in 64 bits
// and clamped, so extreme positions stop at the limits of INT instead of wrapping.
INT CChart::OffsetPos(INT offset, INT position) const {
  const std::int64_t p = Options.Orientation == kVertical ? std::int64_t(offset) + position
                                                          : std::int64_t(offset) - position;
  return INT(std::clamp<std::int64_t>(p, INT32_MIN, INT32_MAX));
}

double CChart::ZoneBias(double jd) const { return vchtool::GetZoneBias(TimeZone, jd); }

INT CChart::TimeLabelLines() const {
  INT lines = 0;
  if (TimeAxis.Content & kTimeContentTime) ++lines;
  if (TimeAxis.Content & kTimeContentDate) ++lines;
  if (TimeAxis.Label[0] != 0) ++lines;
  return lines;
}

// The label is counted as a line but has its own font. With time, date and label, a value font 12
// high and a label font 14 high this gives 6 + 2 * 12 + 8 + 14 = 52; without the label 4 + 24 + 8
// = 36.
INT CChart::TimeAxisHeight() const {
  const INT lines = TimeLabelLines();
  const bool label = TimeAxis.Label[0] != 0;
  INT h = 2 * lines + (label ? lines - 1 : lines) * vgr::GetTextD(AxisStyle.ValueFont) + 8;
  if (label) h += vgr::GetTextD(AxisStyle.LabelFont);
  return h;
}

// Time and date stand on separate lines, so the wider one counts, not their sum. Widths 60 and 80
// give 80 + 10 = 90, and a label whose font is 14 high makes it 106. A mask that cannot be
// formatted adds nothing.
INT CChart::TimeAxisWidth() const {
  char text[kLabelTextHigh + 1] = {};
  INT w = 0;
  if (TimeAxis.Content & kTimeContentTime) {
    char mask[sizeof TimeAxis.TimeMask + 1] = {};
    vchtool::SetText(mask, TimeAxis.TimeMask);
    if (vchtool::FormatDateTime(mask, kWideLabelDate, 0, 1, kLabelTextHigh, text)) {
      w = std::max(w, TextExtent(AxisStyle.ValueFont, kLabelTextHigh, text, 0));
    }
  }
  if (TimeAxis.Content & kTimeContentDate) {
    char mask[sizeof TimeAxis.DateMask + 1] = {};
    vchtool::SetText(mask, TimeAxis.DateMask);
    if (vchtool::FormatDateTime(mask, kWideLabelDate, 1, 0, kLabelTextHigh, text)) {
      w = std::max(w, TextExtent(AxisStyle.ValueFont, kLabelTextHigh, text, 0));
    }
  }
  w += 10;
  if (TimeAxis.Label[0] != 0) w += TextExtent(AxisStyle.LabelFont, 0, "", kExtentHeight) + 2;
  return w;
}

}  // namespace vchart
