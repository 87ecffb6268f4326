// The data viewer's properties by path (vi_deview/viewer.h): the dotted,
// case-insensitive names of the chart's parts that the application's
// procedures read and change (visibility, fonts, texts, the Y axes' values
// and pairs, the time axis), each change brought to the view of the mode
// at once, or queued behind a read under way and applied when it ends.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "qk_tool/sourcetext.h"
#include "rtbase/str.h"
#include "vchart/axis.h"
#include "vchart/window.h"
#include "vi_cdeview/arguments.h"
#include "vi_deview/table.h"
#include "vi_deview/viewer.h"
#include "vi_dlg/names.h"
#include "vi_dlg/print.h"

namespace vi_deview {

namespace {

// Highest index of an element name buffer, not its size: the buffers are declared with one more,
// 256 characters, and the bound handed to ParseElementName is this 255.
constexpr DWORD kElementNameHigh = 255;

// Path parts are lowered here once, so the comparisons further down can be exact matches against
// lower-case literals. The cast to unsigned char is needed because tolower has no defined result
// for a negative char.
std::string LowerPart(const char* part) {
  std::string s(part);
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A null out is ignored, so the text getters can pass on their caller's pointer unchecked. The
// bound high goes to StrAssign along with the length of the text.
void CopyText(DWORD high, char* out, const char* text) {
  if (out == nullptr) return;
  rtbase::StrAssign(high, out, DWORD(std::strlen(text)), text);
}

// Stores a text into a field of fieldSize characters; true when it changed.
bool StoreText(char* field, std::size_t fieldSize, const char* text) {
  // The field keeps its terminator: a longer text is cut.
  const std::string cut(text, std::min(std::strlen(text), fieldSize - 1));
  // The comparison uses the cut text, so storing the same overlong text twice reports a change
  // only once. With a field of 4 characters, "abcdef" becomes "abc"; a second "abcdef" is cut to
  // "abc" again and returns false.
  if (cut == field) return false;
  // The extra byte is the terminator; cut has at most fieldSize - 1 characters, so both fit.
  std::memcpy(field, cut.c_str(), cut.size() + 1);
  return true;
}

// The content bit a visibility path names alone (0: none).
DWORD ContentBitOf(const std::string& first, const std::string& second) {
  // Most names decide on the first part alone. Title and grid also look at the second, because
  // "title.frame" and "grid.minor" are kept in fields of their own outside chart.Content; for them
  // the result is 0 and the callers go on to test those names.
  if (first == "legend") return vchart::kContentLegend;
  if (first == "title" && second.empty()) return vchart::kContentTitle;
  if (first == "tool_bar") return vchart::kContentToolBar;
  if (first == "scroll_bar") return vchart::kContentScrollBar;
  if (first == "x_axis") return vchart::kContentXAxis;
  if (first == "y_axis") return vchart::kContentYAxis;
  if (first == "grid" && (second.empty() || second == "major")) return vchart::kContentGrid;
  if (first == "limits") return vchart::kContentLimits;
  return 0;
}

}  // namespace

// Splits a path into up to three lower-case parts: "Grid.Minor" gives "grid", "minor" and an empty
// third. The result is cleared first, so a false return leaves all three parts empty.
bool SplitPropertyPath(const char* path, TPropertyPath& out) {
  out = TPropertyPath{};
  // The empty path has to be turned away before the split: the call below passes the length minus
  // one, which would wrap around to the largest DWORD for a length of 0.
  if (path == nullptr || path[0] == 0) return false;
  qk_tool::TNamePart a{}, b{}, c{};
  if (qk_tool::SplitByDotAndCopy(DWORD(std::strlen(path)) - 1, path, a, b, c) != 0) return false;
  out.First = LowerPart(a);
  out.Second = LowerPart(b);
  out.Third = LowerPart(c);
  return true;
}

// --- Apply now or queue -----------------------------------------------------------------------

bool CViewer::Idle() const { return chart.RunState == kCommandIdle; }

// Runs exactly one of the two callbacks, or neither when a read is under way and there is no
// queue. Both are called before this returns, if at all, which is why callers may capture their
// locals by reference.
void CViewer::ApplyOrQueue(const std::function<void()>& post, const std::function<void()>& apply) {
  // Being idle is not enough: a change made directly while older requests still wait would
  // overtake them, and the older value would then win.
  if (Idle() && (requestQueue == nullptr || requestQueue->IsEmpty())) {
    apply();
    return;
  }
  // Past this line the queue exists, so a post callback may use requestQueue without a test of its
  // own.
  if (requestQueue == nullptr) return;
  post();
  // Reached idle only when the queue already held requests: the new one has gone in behind them
  // and the queue is worked off now.
  if (Idle()) ProcessRequests();
}

// --- Look-ups ---------------------------------------------------------------------------------

vchart::CAxis* CViewer::FindYAxis(const char* name, DWORD& position) const {
  position = 0;
  if (chart.Axes == nullptr || name == nullptr) return nullptr;
  const INT i = chart.Axes->IndexOfAxis(name);
  if (i < 0) return nullptr;
  vlist::CListElem* e = nullptr;
  if (!vchart::GetListItem(*chart.Axes, DWORD(i), e)) return nullptr;
  position = DWORD(i);
  return vchart::AxisOf(e);
}

// Both conditions count: an axis may still hold a view while the Y axes as a whole are switched
// off in the chart's content.
bool CViewer::AxisHasView(const vchart::CAxis& axis) const {
  return (chart.Content & vchart::kContentYAxis) != 0 && axis.View != nullptr;
}

// View mode 0 is the chart; in other modes the title belongs to the table pane. A window that does
// not exist yet is skipped.
void CViewer::RepaintTitle() {
  if (chart.ViewMode == 0) {
    if (chartWindow != nullptr) chartWindow->InvalidateTitle();
  } else if (tablePane != nullptr && tablePane->TitleView != nullptr) {
    tablePane->TitleView->InvalidateView();
  }
}

// --- Visibility -------------------------------------------------------------------------------

bool CViewer::GetPartVisible(const char* path) {
  TPropertyPath p;
  if (!SplitPropertyPath(path, p)) return false;
  // Content bits come first; the names that follow are the ones ContentBitOf answers with 0. An
  // unknown path gives false, the same answer as a hidden part.
  if (const DWORD bit = ContentBitOf(p.First, p.Second)) return (chart.Content & bit) != 0;
  if (p.First == "title" && p.Second == "frame") return chart.Title.Frame != 0;
  if (p.First == "grid" && p.Second == "minor") return chart.Grid.MinorGrid != 0;
  if (p.First == "time_stamp") return (chart.TimeAxis.Content & vchart::kTimeContentStamp) != 0;
  if ((p.First == "print" && p.Second == "header") || p.First == "header") return chart.PrintSetup.Header.Visible != 0;
  if ((p.First == "print" && p.Second == "footer") || p.First == "footer") return chart.PrintSetup.Footer.Visible != 0;
  return false;
}

// While the chart window is not on show, most parts are only recorded in chart. With the window
// shown, the change goes through the window or is followed by the repaint that part needs.
void CViewer::SetPartVisible(const char* path, bool on) {
  TPropertyPath p;
  if (!SplitPropertyPath(path, p)) return;
  const bool chartShown = chart.ViewMode == 0 && chartWindow != nullptr;
  auto setBit = [&](DWORD bit) {
    if (on) chart.Content |= bit;
    else chart.Content &= ~bit;
  };
  const DWORD bit = ContentBitOf(p.First, p.Second);
  // Meaningful for parts with a content bit only; for the others bit is 0 and was stays false, so
  // those branches compare with their own field.
  const bool was = bit != 0 && (chart.Content & bit) != 0;
  if (bit == vchart::kContentLegend) {
    if (was == on) return;
    // With the window shown the bit is not set here; the legend is left to ShowLegend, and setBit
    // serves the case without a shown window.
    if (chartShown) chartWindow->ShowLegend(on);
    else setBit(bit);
  } else if (bit == vchart::kContentTitle) {
    ShowTitle(on);
  } else if (bit == vchart::kContentToolBar) {
    if (was != on) SetToolBarVisible(on);
  } else if (bit == vchart::kContentScrollBar || bit == vchart::kContentXAxis || bit == vchart::kContentYAxis) {
    // The request queue and ShowWindowPart use part codes, not content bits, so the bit is
    // translated once for both.
    const DWORD part = bit == vchart::kContentScrollBar ? kPartScrollBar
                       : bit == vchart::kContentXAxis   ? kPartTimeAxis
                                                        : kPartYAxes;
    if (!chartShown) {
      setBit(bit);
    } else if ((chart.FlagWord & csBusy) != 0 && requestQueue != nullptr) {
      // The part code is the key of the request, and on travels as 1 or 0. The test above is the
      // csBusy flag, not the run state that Idle() looks at.
      requestQueue->PostKeyedBool(rqShowPart, part, on ? 1 : 0, true);
    } else {
      ShowWindowPart(part, on);
    }
  } else if (bit == vchart::kContentGrid) {
    if (was == on) return;
    setBit(bit);
    if (chartShown) chartWindow->InvalidatePlotArea();
  } else if (bit == vchart::kContentLimits) {
    if (was == on) return;
    setBit(bit);
    // Limits need a full update of the appearance, while the grid above gets by with a repaint of
    // the plot area.
    if (chartShown) chartWindow->UpdateAppearance();
  } else if (p.First == "title" && p.Second == "frame") {
    chart.Title.Frame = on ? 1 : 0;
    RepaintTitle();
  } else if (p.First == "grid" && p.Second == "minor") {
    if ((chart.Grid.MinorGrid != 0) == on) return;
    chart.Grid.MinorGrid = on ? 1 : 0;
    if (chartShown) chartWindow->InvalidatePlotArea();
  } else if (p.First == "time_stamp") {
    const bool had = (chart.TimeAxis.Content & vchart::kTimeContentStamp) != 0;
    if (had == on) return;
    if (on) chart.TimeAxis.Content |= vchart::kTimeContentStamp;
    else chart.TimeAxis.Content &= ~vchart::kTimeContentStamp;
    if (chartShown) chartWindow->InvalidateTimeAxis();
  } else if ((p.First == "print" && p.Second == "header") || p.First == "header") {
    // Header and footer belong to the print setup, so storing the flag is enough and nothing on
    // screen is repainted.
    chart.PrintSetup.Header.Visible = on ? 1 : 0;
  } else if ((p.First == "print" && p.Second == "footer") || p.First == "footer") {
    chart.PrintSetup.Footer.Visible = on ? 1 : 0;
  }
}

// The order of the tests matters: a busy chart queues the change before anything is touched;
// without a chart window in chart mode only the content bit is kept; otherwise, table mode
// included, ShowWindowPart does the work.
void CViewer::SetToolBarVisible(bool on) {
  if ((chart.FlagWord & csBusy) != 0 && requestQueue != nullptr) {
    requestQueue->PostKeyedBool(rqShowPart, kPartToolBox, on ? 1 : 0, true);
    return;
  }
  if (chart.ViewMode == 0 && chartWindow == nullptr) {
    if (on) chart.Content |= vchart::kContentToolBar;
    else chart.Content &= ~vchart::kContentToolBar;
    return;
  }
  ShowWindowPart(kPartToolBox, on);
}

// The item is an axis name under "y_axis" and an element name under "series". An axis answers with
// its own Visible flag, whatever the content bit of the Y axes says; a series counts as visible
// when chart.Series contains it.
bool CViewer::GetItemVisible(const char* path, const char* item) {
  TPropertyPath p;
  if (!SplitPropertyPath(path, p) || item == nullptr) return false;
  if (p.First == "y_axis") {
    DWORD position = 0;
    const vchart::CAxis* axis = FindYAxis(item, position);
    return axis != nullptr && axis->Visible != 0;
  }
  if (p.First == "series") {
    char element[kElementNameHigh + 1] = {};
    INT index = 0;
    if (!vi_cdeview::ParseElementName(chart.Engine, DWORD(std::strlen(item)), item, kElementNameHigh, element, index))
      return false;
    return chart.Series != nullptr && chart.Series->ContainsSeries(element, index);
  }
  return false;
}

// An axis is shown or hidden by its own flag. A series has no such flag here: it is added to or
// taken out of the active group, and the group is then selected again so that the shown series
// follow.
void CViewer::SetItemVisible(const char* path, const char* item, bool on) {
  TPropertyPath p;
  if (!SplitPropertyPath(path, p) || item == nullptr) return;
  if (p.First == "y_axis") {
    DWORD position = 0;
    vchart::CAxis* axis = FindYAxis(item, position);
    if (axis == nullptr) return;
    if (chart.ViewMode == 0 && chartWindow != nullptr) chartWindow->SetAxisVisible(axis, on);
    else axis->Visible = on ? 1 : 0;
    return;
  }
  if (p.First != "series") return;
  // An active group of 0 is taken as group 1, since SetGroupItem refuses 0.
  const DWORD active = chart.ActiveGroup == 0 ? 1 : chart.ActiveGroup;
  // A false result ends the call here, so the group is not rebuilt.
  if (!SetGroupItem(active, item, on)) return;
  // The shown group changed: rebuilt now, or after the read under way.
  if (Idle()) {
    SelectGroup(active, false);
  } else if (requestQueue != nullptr) {
    requestQueue->PostCardPair(rqSelectGroup, active, 0, true);
  }
}

// The element text is parsed into a name and an index, and both are used to look it up in the
// group. Text that does not parse counts as not in the group.
bool CViewer::IsInGroup(DWORD group, const char* element) {
  char name[kElementNameHigh + 1] = {};
  INT index = 0;
  if (element == nullptr || chart.Groups == nullptr ||
      !vi_cdeview::ParseElementName(chart.Engine, DWORD(std::strlen(element)), element, kElementNameHigh, name, index))
    return false;
  vchart::CGroupItem* entry = nullptr;
  return chart.Groups->FindItem(group, name, index, entry);
}

bool CViewer::SetGroupItem(DWORD group, const char* element, bool on) {
  char name[kElementNameHigh + 1] = {};
  INT index = 0;
  // Groups are numbered from 1: with three groups, 1 to 3 pass and 0 and 4 are refused. The null
  // tests stand first because the later operands use element and chart.Groups.
  if (element == nullptr || chart.Groups == nullptr || group == 0 || group > chart.Groups->count ||
      !vi_cdeview::ParseElementName(chart.Engine, DWORD(std::strlen(element)), element, kElementNameHigh, name, index))
    return false;
  return vi_cdeview::SetItemInGroup(&chart, group, name, index, on, 0, nullptr);
}

// --- Fonts ------------------------------------------------------------------------------------

vgr::HFONT* CViewer::FontField(const TPropertyPath& p) {
  // The address of the field is returned, not the font, so GetPartFont and SetPartFont share one
  // table of names. A null result means the path names no font.
  if (p.First == "legend") return &chart.Legend.Font;
  if (p.First == "title") {
    if (p.Second == "1") return &chart.Title.Font;
    if (p.Second == "2") return &chart.Title.Font2;
    if (p.Second == "3") return &chart.Title.GroupFont;
    return nullptr;
  }
  // These three names share the same two fonts, so a change made through "x_axis" also changes the
  // Y axes. Anything but "label" as second part, also none, means the value font.
  if (p.First == "chart" || p.First == "x_axis" || p.First == "y_axis")
    return p.Second == "label" ? &chart.AxisStyle.LabelFont : &chart.AxisStyle.ValueFont;
  if (p.First == "table") return &chart.Table.Font;
  if (p.First == "values") return &chart.ValuesWindow.Font;
  return nullptr;
}

// Falls back to the default font both for an unknown path and for a known part whose font is not
// set.
vgr::HFONT CViewer::GetPartFont(const char* path) {
  TPropertyPath p;
  vgr::HFONT* field = SplitPropertyPath(path, p) ? FontField(p) : nullptr;
  return field != nullptr && *field != nullptr ? *field : vgr::DefaultFont();
}

// Takes over the font handle in either case: it goes to chart.Fonts for a known path and is
// released for an unknown one. The caller must not release it after the call.
void CViewer::SetPartFont(const char* path, vgr::HFONT font) {
  TPropertyPath p;
  vgr::HFONT* field = SplitPropertyPath(path, p) ? FontField(p) : nullptr;
  if (field == nullptr) {
    vgr::ReleaseFont(font);
    return;
  }
  chart.Fonts.Take(*field, font);
  const bool chartShown = chart.ViewMode == 0 && chartWindow != nullptr;
  if (p.First == "legend") {
    if (chartShown) chartWindow->InvalidateLegend();
  } else if (p.First == "title") {
    RepaintTitle();
  } else if (p.First == "table") {
    // In chart mode the table is not shown, so the font is only stored.
    if (chart.ViewMode != 0) RefreshWindow();
  } else if (p.First == "values") {
    // The values window of history mode paints with the new font.
    if (chartShown && chart.BrowseMode != 0 && chart.AuxWindow != nullptr) chart.AuxWindow->InvalidateView();
  } else if (chartShown &&
             (chart.Content & (p.First == "x_axis" ? vchart::kContentXAxis : vchart::kContentYAxis)) != 0) {
    // Reached for "x_axis", "y_axis" and "chart"; the last is tested with the Y axis bit, like
    // "y_axis". With the tested axis part hidden there is nothing to update.
    chartWindow->UpdateAppearance();
  }
}

// --- Texts ------------------------------------------------------------------------------------

void CViewer::GetPartText(const char* path, DWORD high, char* text) {
  // The result is emptied first, so an unknown path or part gives an empty text and not what the
  // caller's buffer held before.
  CopyText(high, text, "");
  TPropertyPath p;
  if (!SplitPropertyPath(path, p)) return;
  if (p.First == "title") {
    if (p.Second == "1") CopyText(high, text, chart.Title.Text);
    else if (p.Second == "2") CopyText(high, text, chart.Title.Text2);
    else if (p.Second == "3") CopyText(high, text, chart.Title.GroupText);
    return;
  }
  if (p.First == "x_axis") {
    if (p.Second == "label") CopyText(high, text, chart.TimeAxis.Label);
    else if (p.Second == "units") CopyText(high, text, chart.TimeAxis.Units);
    return;
  }
  // Paths other than the title and the X axis are tried as print texts; the buffer is emptied
  // again when the name is not accepted.
  if (!vi_dlg::GetPrintText(chart.PrintSetup, p.First.c_str(), p.Second.c_str(), p.Third.c_str(), high, text))
    CopyText(high, text, "");
}

void CViewer::SetPartText(const char* path, const char* text) {
  TPropertyPath p;
  if (!SplitPropertyPath(path, p) || text == nullptr) return;
  if (p.First == "title") {
    // Only the first two title lines can be set. Part "3", the group text, can be read through
    // GetPartText but is ignored here.
    char* field = p.Second == "1" ? chart.Title.Text : p.Second == "2" ? chart.Title.Text2 : nullptr;
    if (field != nullptr && StoreText(field, sizeof chart.Title.Text, text)) RepaintTitle();
    return;
  }
  if (p.First == "x_axis") {
    bool changed = false;
    if (p.Second == "label") changed = StoreText(chart.TimeAxis.Label, sizeof chart.TimeAxis.Label, text);
    else if (p.Second == "units") changed = StoreText(chart.TimeAxis.Units, sizeof chart.TimeAxis.Units, text);
    if (changed && chart.ViewMode == 0 && chartWindow != nullptr) chartWindow->InvalidateTimeAxis();
    return;
  }
  vi_dlg::SetPrintText(chart.PrintSetup, p.First.c_str(), p.Second.c_str(), p.Third.c_str(), text);
}

// The text is emptied before the look-ups, so an unknown axis, path or part leaves it empty.
void CViewer::GetAxisText(const char* path, const char* axisName, DWORD high, char* text) {
  CopyText(high, text, "");
  TPropertyPath p;
  DWORD position = 0;
  const vchart::CAxis* axis = FindYAxis(axisName, position);
  if (!SplitPropertyPath(path, p) || p.First != "y_axis" || axis == nullptr) return;
  if (p.Second == "label") CopyText(high, text, axis->Label);
  else if (p.Second == "units") CopyText(high, text, axis->Units);
}

void CViewer::SetAxisText(const char* path, const char* axisName, const char* text) {
  TPropertyPath p;
  DWORD position = 0;
  vchart::CAxis* axis = FindYAxis(axisName, position);
  if (!SplitPropertyPath(path, p) || p.First != "y_axis" || axis == nullptr || text == nullptr) return;
  bool changed = false;
  if (p.Second == "label") changed = StoreText(axis->Label, sizeof axis->Label, text);
  else if (p.Second == "units") changed = StoreText(axis->Units, sizeof axis->Units, text);
  // The text is stored in any mode, but a repaint is asked for only if it changed and the axis has
  // a view on the shown chart.
  if (changed && chart.ViewMode == 0 && chartWindow != nullptr && AxisHasView(*axis)) chartWindow->InvalidateYAxes();
}

// --- Values -----------------------------------------------------------------------------------

double CViewer::GetTimeAxisValue(const char* path) {
  TPropertyPath p;
  if (!SplitPropertyPath(path, p) || p.First != "x_axis") return 0;
  if (p.Second == "time_interval") return chart.TimeAxis.Interval;
  if (p.Second == "step_number") return double(chart.TimeAxis.GridCount);
  return 0;
}

// An unknown axis or name gives 0, which a caller cannot tell from a stored 0.
double CViewer::GetAxisValue(const char* path, const char* axisName) {
  TPropertyPath p;
  DWORD position = 0;
  const vchart::CAxis* axis = FindYAxis(axisName, position);
  if (!SplitPropertyPath(path, p) || p.First != "y_axis" || axis == nullptr) return 0;
  if (p.Second == "range_from") return axis->RangeFrom;
  if (p.Second == "range_to") return axis->RangeTo;
  if (p.Second == "low_limit") return axis->LowLimit;
  if (p.Second == "high_limit") return axis->HighLimit;
  if (p.Second == "major_incr") return axis->MajorIncrement;
  if (p.Second == "minor_incr") return axis->MinorIncrement;
  return 0;
}

// The Y axes are laid out again only if this axis has a view, but the chart is repainted in either
// case. In table mode nothing is done.
void CViewer::RedrawAxisChange(const vchart::CAxis& axis) {
  if (chart.ViewMode != 0 || chartWindow == nullptr) return;
  if (AxisHasView(axis)) chartWindow->RelayoutYAxes();
  chartWindow->InvalidateView();
}

void CViewer::SetAxisValue(const char* path, const char* axisName, double value) {
  TPropertyPath p;
  DWORD position = 0;
  vchart::CAxis* axis = FindYAxis(axisName, position);
  if (!SplitPropertyPath(path, p) || p.First != "y_axis" || axis == nullptr) return;
  if (p.Second == "range_from" || p.Second == "range_to") {
    const bool from = p.Second == "range_from";
    // The request carries the axis position and the value, not the axis pointer, so the axis is
    // looked up by position if the change is applied later.
    ApplyOrQueue([&] { requestQueue->PostKeyedReal(from ? rqAxisLow : rqAxisHigh, position, value, false); },
                 [&] {
                   // The other end is read at the moment of applying, and SetAxisRange puts the
                   // two in order. With a range of 0 to 100, setting range_from to 150 passes 150
                   // and 100, and the axis ends up with 100 to 150.
                   if (from) SetAxisRange(position, *axis, value, axis->RangeTo);
                   else SetAxisRange(position, *axis, axis->RangeFrom, value);
                 });
    return;
  }
  // Limits and increments are written directly, without the queue; only the two range values go
  // through ApplyOrQueue.
  double* field = p.Second == "low_limit"    ? &axis->LowLimit
                  : p.Second == "high_limit" ? &axis->HighLimit
                  : p.Second == "major_incr" ? &axis->MajorIncrement
                  : p.Second == "minor_incr" ? &axis->MinorIncrement
                                             : nullptr;
  if (field == nullptr) return;
  // The sign of an increment is dropped before the comparison, so -5 on an increment of 5 changes
  // nothing.
  if (p.Second == "major_incr" || p.Second == "minor_incr") value = std::fabs(value);
  if (*field == value) return;
  *field = value;
  RedrawAxisChange(*axis);
}

void CViewer::GetAxisPair(const char* path, const char* axisName, double& first, double& second) {
  first = 0;
  second = 0;
  TPropertyPath p;
  DWORD position = 0;
  const vchart::CAxis* axis = FindYAxis(axisName, position);
  if (!SplitPropertyPath(path, p) || p.First != "y_axis" || axis == nullptr) return;
  if (p.Second == "range") {
    first = axis->RangeFrom;
    second = axis->RangeTo;
  } else if (p.Second == "limits") {
    first = axis->LowLimit;
    second = axis->HighLimit;
  } else if (p.Second == "incr") {
    // The minor increment comes first and the major second; SetAxisPair takes them in the same
    // order.
    first = axis->MinorIncrement;
    second = axis->MajorIncrement;
  }
}

void CViewer::SetAxisPair(const char* path, const char* axisName, double first, double second) {
  TPropertyPath p;
  DWORD position = 0;
  vchart::CAxis* axis = FindYAxis(axisName, position);
  if (!SplitPropertyPath(path, p) || p.First != "y_axis" || axis == nullptr) return;
  if (p.Second == "range") {
    // The ends may come in either order; they are sorted before the choice between applying and
    // queuing, so a queued request already carries the lower one first.
    const double lower = std::min(first, second), upper = std::max(first, second);
    ApplyOrQueue([&] { requestQueue->PostKeyedRealPair(rqAxisRange, position, lower, upper, false); },
                 [&] { SetAxisRange(position, *axis, lower, upper); });
  } else if (p.Second == "limits") {
    const double lower = std::min(first, second), upper = std::max(first, second);
    // Compared after sorting: limits of 20 and 80 set again as 80 and 20 cause no redraw.
    if (lower == axis->LowLimit && upper == axis->HighLimit) return;
    axis->LowLimit = lower;
    axis->HighLimit = upper;
    RedrawAxisChange(*axis);
  } else if (p.Second == "incr") {
    if (first == axis->MinorIncrement && second == axis->MajorIncrement) return;
    axis->MinorIncrement = first;
    axis->MajorIncrement = second;
    RedrawAxisChange(*axis);
  }
}

// Common frame for changes to an axis's range or scale type: store writes the new values, then the
// axes are laid out and the chart is brought up to date. Without a chart window only the values
// are stored.
void CViewer::ApplyAxisChange(DWORD position, vchart::CAxis& axis, const std::function<void()>& store) {
  // The earlier state is remembered so that a call made while csSuspended is already set leaves it
  // set at the end; only the call that set the flag clears it.
  const bool suspended = (chart.FlagWord & csSuspended) != 0;
  chart.FlagWord |= csSuspended;
  // Must come before the window calls, which work from the new values.
  store();
  if (chartWindow != nullptr) {
    UpdateAxisView(position, axis);
    // In history mode the time window is reset and the browse step finished; otherwise an update
    // of the appearance is enough.
    if (chart.BrowseMode != 0) {
      chartWindow->ResetTimeWindow();
      BrowseReason = 0;
      FinishBrowse();
    } else {
      chartWindow->UpdateAppearance();
    }
  }
  if (!suspended) chart.FlagWord &= ~csSuspended;
}

void CViewer::SetAxisRange(DWORD position, vchart::CAxis& axis, double lower, double upper) {
  if (lower > upper) std::swap(lower, upper);
  // Tested after the swap, so the current range given in reverse order is also recognised as no
  // change.
  if (lower == axis.RangeFrom && upper == axis.RangeTo) return;
  ApplyAxisChange(position, axis, [&] {
    axis.RangeFrom = lower;
    axis.RangeTo = upper;
  });
}

// Takes the position in the axis list, not a name. A position without an axis is ignored, and so
// is a scale type the axis already has.
void CViewer::SetAxisLogScale(DWORD position, bool on) {
  vlist::CListElem* e = nullptr;
  if (chart.Axes == nullptr || !vchart::GetListItem(*chart.Axes, position, e)) return;
  vchart::CAxis& axis = *vchart::AxisOf(e);
  const INT scale = on ? vchart::kScaleLog : vchart::kScaleLinear;
  if (axis.ScaleType == scale) return;
  ApplyAxisChange(position, axis, [&] { axis.ScaleType = scale; });
}

// The parameters are unnamed because the layout covers the axes together, whichever of them
// changed.
void CViewer::UpdateAxisView(DWORD, vchart::CAxis&) {
  if (chartWindow == nullptr) return;
  // The scales follow the length of the axes' views on the panel, which
  // then lays itself out again.
  chartWindow->LayoutAxes();
  chartWindow->RelayoutYAxes();
}

// Sets the length of the time axis in seconds and its number of sections. Going from 60 s with 6
// sections to 60 s with 10 changes the grid only; a new length also drops the buffered values and
// asks for new data.
void CViewer::SetTimeAxis(double seconds, INT sections) {
  vchart::CTimeAxis& axis = chart.TimeAxis;
  if (seconds == axis.Interval && sections == axis.GridCount) return;
  // Has to be worked out before the new interval is stored below, or the two values would compare
  // equal.
  const bool lengthChanged = seconds != axis.Interval;
  const bool suspended = (chart.FlagWord & csSuspended) != 0;
  chart.FlagWord |= csSuspended;
  if (chartWindow != nullptr) {
    if (lengthChanged && chart.Series != nullptr) {
      // Values buffered for the old length are dropped before the window takes the new interval.
      chart.Series->ClearLastValues();
      chart.Series->ClearBuffers();
    }
    chartWindow->SetTimeInterval(seconds, sections);
  } else {
    axis.Interval = seconds;
    axis.GridCount = sections;
    // Without a window the steps are recalculated here, after both values they may depend on are
    // stored.
    axis.CalcSteps();
  }
  if (!suspended) chart.FlagWord &= ~csSuspended;
  // Posted with or without a chart window, and after the suspended flag is restored. History mode
  // asks for its window to be read again; otherwise new data is requested.
  if (lengthChanged) PostCommand(this, vcore::evCommand, chart.BrowseMode != 0 ? cmRereadWindow : cmNewData);
}

}  // namespace vi_deview
