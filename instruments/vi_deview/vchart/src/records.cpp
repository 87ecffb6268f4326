// The description records of a chart: defaults, default tests, copies and
// the title's measure.
#include "vchart/records.h"

#include <algorithm>
#include <cstring>

#include "vchart/defaults.h"
#include "vchtool/chtool.h"

namespace vchart {

namespace {
constexpr const char* kValuesTimeMask = "HH:mm:ss,fff";
constexpr INT kTitleGap = 5;     // above and below every line
constexpr INT kTitleMargin = 10; // beside the widest line
constexpr INT kTitleFrame = 4;   // a framed opaque title
}  // namespace

// Colours come from Defaults at the time of the call and are stored here, so a later change to
// Defaults does not reach a record already set up.
void TChartOptions::SetDefaults() {
  ChartType = 0;
  FurtherWord = 0;
  Orientation = 0;
  ClusteredValues = 1;
  GapStyle = 1;
  GapMarkStyle = 1;
  GapLine = 1;
  BackgroundColor = Defaults.WindowColor;
  BlinkColor = Defaults.HighlightColor;
  PaperColor = Defaults.PaperColor;
  FurtherColor = Defaults.WindowColor;
}

// The colours are compared with what Defaults holds now, not with what it held when SetDefaults
// ran. If Defaults has changed in between, an untouched record no longer passes. A default value
// changed in SetDefaults has to be changed here as well, or fresh records fail the test; the same
// pairing holds for the other records below.
bool TChartOptions::IsDefault() const {
  return ChartType == 0 && Orientation == 0 && ClusteredValues == 1 && BackgroundColor == Defaults.WindowColor &&
         BlinkColor == Defaults.HighlightColor && PaperColor == Defaults.PaperColor &&
         FurtherColor == Defaults.WindowColor;
}

void TChartTitle::SetDefaults() {
  Position = 2;
  Transparent = 1;
  RefreshTitle = 1;
  TextColor = TextColor2 = GroupTextColor = Defaults.TextColor;
  PaperColor = Defaults.PaperColor;
  Frame = 0;
  FrameColor = Defaults.LineColor;
  Text[0] = Text2[0] = GroupText[0] = 0;
  Font = Font2 = GroupFont = Defaults.Font;
}

bool TChartTitle::IsDefault() const {
  const vgr::TColor t = Defaults.TextColor;
  const vgr::HFONT f = Defaults.Font;
  return Position == 2 && Transparent == 1 && Frame == 0 && Text[0] == 0 && Text2[0] == 0 && TextColor == t &&
         TextColor2 == t && GroupTextColor == t && PaperColor == Defaults.PaperColor &&
         FrameColor == Defaults.LineColor && Font == f && Font2 == f && GroupFont == f;
}

bool TChartTitle::HasText() const { return Text[0] != 0 || Text2[0] != 0 || GroupText[0] != 0; }

// Sums the heights of the non-empty lines and takes the widest one. With two lines of heights 12
// and 10 and widths 80 and 60, the height is 5 + 17 + 15 = 37 and the width 80 + 10 = 90; a framed
// opaque title grows to 94 by 41. A title without text measures 0 by 0, without even the gap.
void TChartTitle::GetExtent(INT& width, INT& height) const {
  width = 0;
  height = 0;
  if (!HasText()) return;
  height = kTitleGap;
  INT widest = 0;
  // Taking the text as a reference to an array of 128 keeps its size known. With a plain pointer,
  // sizeof text below would yield the size of the pointer.
  auto line = [&](const char (&text)[128], vgr::HFONT font) {
    // An empty line adds neither height nor gap, so the lines after it move up.
    if (text[0] == 0) return;
    height += vgr::GetTextD(font) + kTitleGap;
    widest = std::max(widest, vgr::GetTextW(font, sizeof text - 1, text));
  };
  line(Text, Font);
  line(Text2, Font2);
  line(GroupText, GroupFont);
  width = widest + kTitleMargin;
  // The frame takes room only when the title is also opaque; a transparent title keeps its size
  // whatever Frame says.
  if (Frame != 0 && Transparent == 0) {
    width += kTitleFrame;
    height += kTitleFrame;
  }
}

void TChartLegend::SetDefaults() {
  Position = 1;
  Style = 7;
  Font = Defaults.Font;
  TextColor = Defaults.TextColor;
  PaperColor = Defaults.PaperColor;
  FurtherWords[0] = FurtherWords[1] = -1;
}

bool TChartLegend::IsDefault() const {
  return Position == 1 && Style == 7 && Font == Defaults.Font && TextColor == Defaults.TextColor &&
         PaperColor == Defaults.PaperColor;
}

// FurtherWords of the target keep their values; the five fields copied are the same ones IsDefault
// compares.
void TChartLegend::CopyTo(TChartLegend& o) const {
  o.Position = Position;
  o.Style = Style;
  o.Font = Font;
  o.TextColor = TextColor;
  o.PaperColor = PaperColor;
}

void TAxisStyle::SetDefaults() {
  TickStyle = 13;
  AreaFlags = 1;
  Position = 0;
  Arrange = 0;
  ValueFont = LabelFont = Defaults.Font;
  TextColor = LabelColor = Defaults.TextColor;
  PaperColor = Defaults.PaperColor;
}

bool TAxisStyle::IsDefault() const {
  return TickStyle == 13 && AreaFlags == 1 && Position == 0 && Arrange == 0 && ValueFont == Defaults.Font &&
         LabelFont == Defaults.Font && TextColor == Defaults.TextColor && LabelColor == Defaults.TextColor &&
         PaperColor == Defaults.PaperColor;
}

void TChartGrid::SetDefaults() {
  GridOnTop = 0;
  GridColor = Defaults.LineColor;
  MajorLineStyle = 0;
  MinorGrid = 0;
  MinorGridColor = Defaults.LineColor;
  MinorLineStyle = 2;
  LowLimitColor = Defaults.LowLimitColor;
  HighLimitColor = Defaults.HighLimitColor;
}

bool TChartGrid::IsDefault() const {
  return GridOnTop == 0 && GridColor == Defaults.LineColor && MajorLineStyle == 0 && MinorGrid == 0 &&
         MinorGridColor == Defaults.LineColor && MinorLineStyle == 2 && LowLimitColor == Defaults.LowLimitColor &&
         HighLimitColor == Defaults.HighLimitColor;
}

void TValuesWindow::SetDefaults() {
  Shown = 1;
  Font = Defaults.Font;
  TextColor = Defaults.TextColor;
  PaperColor = Defaults.PaperColor;
  FrameColor = Defaults.LineColor;
  DateMask[0] = 0;
  // IsDefault compares the text with this same constant, so the two stay in step when the mask
  // changes.
  vchtool::SetText(TimeMask, kValuesTimeMask);
  Decimals = 4;
}

bool TValuesWindow::IsDefault() const {
  return Shown == 1 && Font == Defaults.Font && TextColor == Defaults.TextColor &&
         PaperColor == Defaults.PaperColor && FrameColor == Defaults.LineColor && DateMask[0] == 0 &&
         vchtool::TextEqual(TimeMask, kValuesTimeMask) && Decimals == 4;
}

// Times of -1.0 and the pixel kNoCursorPixel stand for "no cursor" and "no data". The sequence
// numbers start at opposite ends, 0 for the first data and kNoSequence for the last.
void TBrowseState::Clear() {
  Text[0] = 0;
  ValuesRect = vcom::CRect();
  CursorFlags = 0;
  CursorDate = -1.0;
  std::memset(FurtherField, 0, sizeof FurtherField);
  CursorPixel = kNoCursorPixel;
  FirstData.JulianDate = -1.0;
  FirstData.Sequence = 0;
  LastData.JulianDate = -1.0;
  LastData.Sequence = qk_def::kNoSequence;
}

// Positions 0 and 1 are the side ones, and 1 and 3 the far ones. So 1 is both side and far, 2 is
// neither, and 3 is far only.
bool IsSidePosition(DWORD position) { return position < 2; }
bool IsFarPosition(DWORD position) { return position == 1 || position == 3; }

}  // namespace vchart
