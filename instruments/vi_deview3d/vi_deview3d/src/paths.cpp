// Property paths and colours of the 3D data viewer (vi_deview3d/paths.h):
// the dotted paths of the chart's parts and the colours the application
// reads and sets by name.
#include "vi_deview3d/paths.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "glview/glcolor.h"
#include "qk_tool/sourcetext.h"
#include "vchart/axis.h"
#include "vi_deview3d/procedures.h"
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

namespace {

// Holds the parts of a dotted path after Split, already lower-cased, so the comparisons below use
// lower-case literals only.
struct TPath {
  std::string first, second, third;
};

// The lambda takes unsigned char because std::tolower is undefined for negative char values. The
// argument must not be null; ColorItem substitutes an empty string before calling.
std::string Lower(const char* part) {
  std::string s = part;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

bool Split(const char* path, TPath& out) {
  // An empty path has to stop here: the splitter takes the highest index, and strlen - 1 of an
  // empty string would wrap to a huge DWORD. For "title" the index passed is 4. On failure out
  // keeps its old content.
  if (path == nullptr || path[0] == 0) return false;
  qk_tool::TNamePart a{}, b{}, c{};
  if (qk_tool::SplitByDotAndCopy(DWORD(std::strlen(path)) - 1, path, a, b, c) != 0) return false;
  out = TPath{Lower(a), Lower(b), Lower(c)};
  return true;
}

// The y axis of all paths here is the first entry of the chart's axis list. A chart without axes
// gives null, which callers must test.
vchart::CAxis* MainAxis(CViewer& v) {
  if (v.chart.Axes == nullptr || v.chart.Axes->first == nullptr) return nullptr;
  return vchart::AxisOf(v.chart.Axes->first);
}

// At most high characters and always the terminator (out holds high + 1).
void Copy(DWORD high, char* out, const char* text) {
  // With high 3, "title" gives n = min(5, 3) = 3, so out receives "tit" and the terminator lands
  // at out[3]. memmove allows text to overlap out, as when an item is set from its own buffer.
  const std::size_t n = std::min<std::size_t>(std::strlen(text), high);
  std::memmove(out, text, n);
  out[n] = 0;
}

void SetMember(DWORD& set, DWORD member, bool on) {
  if (on) set |= member;
  else set &= ~member;
}

}  // namespace

// Only the grid looks at the second part: "grid.minor" reads Grid.MinorGrid, any other "grid" path
// reads the Content bit. An unknown or malformed path reads as not visible.
bool IsPartVisible(CViewer& v, const char* path) {
  TPath p;
  if (!Split(path, p)) return false;
  const DWORD content = v.chart.Content;
  if (p.first == "title") return (content & kContentTitle) != 0;
  if (p.first == "x_axis") return (content & kContentXAxis) != 0;
  if (p.first == "y_axis") return (content & kContentYAxis) != 0;
  if (p.first == "grid") return p.second == "minor" ? v.chart.Grid.MinorGrid != 0 : (content & kContentGrid) != 0;
  return false;
}

void SetTitleShown(CViewer& v, bool shown) {
  if (((v.chart.Content & kContentTitle) != 0) != shown) SetMember(v.chart.Content, kContentTitle, shown);
}

void SetPartVisible(CViewer& v, const char* path, bool visible) {
  TPath p;
  if (!Split(path, p)) return;
  CDataViewerChart& c = v.chart;
  if (p.first == "title") {
    SetTitleShown(v, visible);
  } else if (p.first == "x_axis") {
    SetMember(c.Content, kContentXAxis, visible);
  } else if (p.first == "y_axis") {
    SetMember(c.Content, kContentYAxis, visible);
  } else if (p.first == "grid") {
    if (p.second == "minor") {
      // Frame lists are dropped only when the state really flips, so repeating a setting doesn't
      // force a rebuild. MinorGrid is compared as a truth value, since any non-zero number counts
      // as on.
      if ((c.Grid.MinorGrid != 0) != visible) {
        c.Grid.MinorGrid = visible ? 1 : 0;
        v.DeleteFrameLists();
      }
    } else if (((c.Content & kContentGrid) != 0) != visible) {
      SetMember(c.Content, kContentGrid, visible);
      v.DeleteFrameLists();
    }
    v.InvalidateView();
  }
}

// An unknown path yields the default font, never an error, so the result doesn't tell whether the
// path was recognised.
vgr::HFONT GetPartFont(CViewer& v, const char* path) {
  TPath p;
  if (Split(path, p)) {
    if (p.first == "title" && p.second == "1") return v.chart.Title.Font;
    if (p.first == "title" && p.second == "2") return v.chart.Title.Font2;
    if (p.first == "chart") return v.chart.AxisStyle.ValueFont;
  }
  return vgr::DefaultFont();
}

void SetPartFont(CViewer& v, const char* path, vgr::HFONT font) {
  TPath p;
  if (!Split(path, p)) return;
  // Field and index are chosen together and must stay paired: the index names the fontLists slot
  // belonging to that field.
  vgr::HFONT* field = nullptr;
  DWORD index = 0;
  if (p.first == "title" && p.second == "1") {
    field = &v.chart.Title.Font;
    index = kFontTitle1;
  } else if (p.first == "title" && p.second == "2") {
    field = &v.chart.Title.Font2;
    index = kFontTitle2;
  } else if (p.first == "chart") {
    field = &v.chart.AxisStyle.ValueFont;
    index = kFontChart;
  }
  if (field == nullptr) return;
  *field = font;
  // Lists made with the previous font are no longer valid for this slot. There is no equality
  // test, so setting the same font releases them too.
  v.ReleaseFontLists(v.fontLists[index], index);
}

namespace {

// The text item of a path and its capacity (highest index); null for none.
char* TextItem(CViewer& v, const TPath& p, DWORD& high) {
  CDataViewerChart& c = v.chart;
  if (p.first == "title") {
    high = sizeof c.Title.Text - 1;
    if (p.second == "1") return c.Title.Text;
    if (p.second == "2") return c.Title.Text2;
  } else if (p.first == "x_axis") {
    // Each item is a char array inside the chart or axis, so sizeof - 1 is its highest index and
    // leaves room for the terminator that Copy writes.
    if (p.second == "label") {
      high = sizeof c.TimeAxis.Label - 1;
      return c.TimeAxis.Label;
    }
    if (p.second == "units") {
      high = sizeof c.TimeAxis.Units - 1;
      return c.TimeAxis.Units;
    }
  } else if (p.first == "y_axis") {
    vchart::CAxis* a = MainAxis(v);
    if (a == nullptr) return nullptr;
    if (p.second == "label") {
      high = sizeof a->Label - 1;
      return a->Label;
    }
    if (p.second == "units") {
      high = sizeof a->Units - 1;
      return a->Units;
    }
  }
  return nullptr;
}

// Returns a pointer into the axis itself. Writes go through SetYAxisValue or SetYAxisPair instead,
// because a change also has to clamp or order values and drop display lists.
double* AxisItem(vchart::CAxis& a, const std::string& item) {
  if (item == "range_from") return &a.RangeFrom;
  if (item == "range_to") return &a.RangeTo;
  if (item == "low_limit") return &a.LowLimit;
  if (item == "high_limit") return &a.HighLimit;
  if (item == "major_incr") return &a.MajorIncrement;
  if (item == "minor_incr") return &a.MinorIncrement;
  return nullptr;
}

// A new range moves everything drawn against the axis, so the scales are recomputed and both the
// limit planes and the frame lose their lists.
void RangeChanged(CViewer& v) {
  v.UpdateScales();
  v.DeleteLimitPlaneLists();
  v.DeleteFrameLists();
}

}  // namespace

void GetPartText(CViewer& v, const char* path, DWORD outHigh, char* out) {
  if (out == nullptr) return;
  // Cleared before the path is examined, so a bad path or a missing axis leaves an empty string.
  // The buffer must hold outHigh + 1 characters.
  out[0] = 0;
  TPath p;
  DWORD high = 0;
  if (!Split(path, p)) return;
  if (const char* item = TextItem(v, p, high)) Copy(outHigh, out, item);
}

// Text longer than the item is cut to the item's own capacity. Null text changes nothing; an empty
// string clears the item.
void SetPartText(CViewer& v, const char* path, const char* text) {
  TPath p;
  DWORD high = 0;
  if (text == nullptr || !Split(path, p)) return;
  if (char* item = TextItem(v, p, high)) Copy(high, item, text);
}

// Zero also stands for an unknown path or a missing axis; GetYAxisPair reports that case
// separately through its result.
double GetAxisValue(CViewer& v, const char* path) {
  TPath p;
  if (!Split(path, p)) return 0;
  if (p.first == "x_axis") {
    if (p.second == "time_interval") return v.chart.TimeAxis.Interval;
    if (p.second == "step_number") return double(v.chart.TimeAxis.GridCount);
    return 0;
  }
  vchart::CAxis* a = p.first == "y_axis" ? MainAxis(v) : nullptr;
  const double* item = a != nullptr ? AxisItem(*a, p.second) : nullptr;
  return item != nullptr ? *item : 0;
}

void ApplyAxisRequest(CViewer& v, int request, double first, double second) {
  vchart::CAxis* a = MainAxis(v);
  if (a == nullptr) return;
  // Remembers whether the hold was already set, so that a hold placed by an outer caller survives
  // the clearing at the end.
  const DWORD held = v.chart.FlagWord & kFlagWindowHeld;
  v.chart.FlagWord |= kFlagWindowHeld;
  if (request == kRequestRangeFrom && first != a->RangeFrom) {
    // A single end can't cross the other one: with a range of 0 to 10, a request for 15 stores 10
    // and the range collapses to 10..10. The pair request below doesn't order its values;
    // SetYAxisPair does that beforehand.
    a->RangeFrom = std::min(first, a->RangeTo);
    RangeChanged(v);
  } else if (request == kRequestRangeTo && first != a->RangeTo) {
    a->RangeTo = std::max(first, a->RangeFrom);
    RangeChanged(v);
  } else if (request == kRequestRange && (first != a->RangeFrom || second != a->RangeTo)) {
    a->RangeFrom = first;
    a->RangeTo = second;
    RangeChanged(v);
  }
  if (held == 0) v.chart.FlagWord &= ~kFlagWindowHeld;
}

void SetYAxisValue(CViewer& v, const char* path, double value) {
  TPath p;
  if (!Split(path, p) || p.first != "y_axis") return;
  vchart::CAxis* a = MainAxis(v);
  if (a == nullptr) return;
  if (p.second == "range_from" || p.second == "range_to") {
    // Range ends go through ApplyOrQueue, unlike the limits and increments, which are written
    // directly. The value is posted as passed; on the direct route ApplyAxisRequest does the
    // clamping.
    const int request = p.second == "range_from" ? kRequestRangeFrom : kRequestRangeTo;
    ApplyOrQueue(
        v, [&] { v.requestQueue->PostReal(request, value, false); },
        [&] { ApplyAxisRequest(v, request, value, 0); });
  } else if (p.second == "low_limit") {
    // Clamped before the comparison: with limits 2..8, asking for 9 stores 8, and asking again
    // changes nothing. Only the low plane's list is dropped, as the high plane hasn't moved.
    const double x = std::min(value, a->HighLimit);
    if (x != a->LowLimit) {
      a->LowLimit = x;
      CViewer::DeleteDisplayList(v.lowLimitPlaneList);
      v.DeleteFrameLists();
    }
  } else if (p.second == "high_limit") {
    const double x = std::max(value, a->LowLimit);
    if (x != a->HighLimit) {
      a->HighLimit = x;
      CViewer::DeleteDisplayList(v.highLimitPlaneList);
      v.DeleteFrameLists();
    }
  } else if (p.second == "major_incr" || p.second == "minor_incr") {
    double& field = p.second == "major_incr" ? a->MajorIncrement : a->MinorIncrement;
    if (value != field) {
      field = value;
      v.DeleteFrameLists();
    }
  }
}

// On false, first and second keep the caller's values.
bool GetYAxisPair(CViewer& v, const char* path, double& first, double& second) {
  TPath p;
  vchart::CAxis* a = MainAxis(v);
  if (!Split(path, p) || p.first != "y_axis" || a == nullptr) return false;
  if (p.second == "range") {
    first = a->RangeFrom;
    second = a->RangeTo;
  } else if (p.second == "limits") {
    first = a->LowLimit;
    second = a->HighLimit;
  } else if (p.second == "incr") {
    first = a->MajorIncrement;
    second = a->MinorIncrement;
  } else {
    return false;
  }
  return true;
}

void SetYAxisPair(CViewer& v, const char* path, double first, double second) {
  TPath p;
  vchart::CAxis* a = MainAxis(v);
  if (!Split(path, p) || p.first != "y_axis" || a == nullptr) return;
  if (p.second == "range") {
    // Ordered before either lambda runs, since both capture the values by reference: 10 and 2 are
    // posted or applied as 2 and 10.
    if (first > second) std::swap(first, second);
    ApplyOrQueue(
        v, [&] { v.requestQueue->PostRealPair(kRequestRange, first, second, false); },
        [&] { ApplyAxisRequest(v, kRequestRange, first, second); });
  } else if (p.second == "limits") {
    // Both limits are replaced together, so they are swapped into order instead of being clamped
    // against the old ones.
    if (first > second) std::swap(first, second);
    if (first != a->LowLimit || second != a->HighLimit) {
      a->LowLimit = first;
      a->HighLimit = second;
      v.DeleteLimitPlaneLists();
      v.DeleteFrameLists();
    }
  } else if (p.second == "incr") {
    // No swap here: the position carries the meaning, major first and minor second.
    if (first != a->MajorIncrement || second != a->MinorIncrement) {
      a->MajorIncrement = first;
      a->MinorIncrement = second;
      v.DeleteFrameLists();
    }
  }
}

// --- Colours -------------------------------------------------------------------------------

namespace {

// Matches the whole lower-cased name, without Split. The background flag tells the setter that the
// colour must also be passed to SetBackground. A null name matches nothing.
vgr::TColor* ColorItem(CViewer& v, const char* name, bool blink, bool& background) {
  background = false;
  std::string n = Lower(name != nullptr ? name : "");
  CDataViewerChart& c = v.chart;
  if (blink) {
    background = n == "background_blink_color";
    return background ? &c.Options.BlinkColor : nullptr;
  }
  if (n == "background_color" || n == "chart.paper_color") {
    background = true;
    return &c.Options.BackgroundColor;
  }
  if (n == "title.text_color.1") return &c.Title.TextColor;
  if (n == "title.text_color.2") return &c.Title.TextColor2;
  if (n == "chart.text_color") return &c.AxisStyle.TextColor;
  if (n == "grid_color") return &c.Grid.GridColor;
  return nullptr;
}

}  // namespace

// An unknown name gives 0, the same value as black.
DWORD CViewer::InstrumentGetColor(DWORD, const char* colorName, bool blink) {
  bool background = false;
  const vgr::TColor* item = ColorItem(*this, colorName, blink, background);
  return item != nullptr ? DWORD(*item) : 0;
}

void CViewer::InstrumentSetColor(DWORD, const char* colorName, bool blink, DWORD color) {
  bool background = false;
  if (vgr::TColor* item = ColorItem(*this, colorName, blink, background)) {
    *item = vgr::TColor(color);
    if (background) SetBackground(*item);
    // Comparing addresses identifies the grid colour without matching the name again. The frame
    // lists are dropped so the grid is rebuilt in the new colour.
    if (item == &chart.Grid.GridColor) DeleteFrameLists();
  }
  InvalidateView();
}

}  // namespace vi_deview3d
