// The layout editor's settings: the record's initial values, its guide
// lines, and the reading and writing of the sections "layout editor" and
// "guide lines".
#include "qke_lay/settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qk_tool/ide_settings.h"
#include "qke_dlg/options.h"
#include "views/vscreen.h"

namespace qke_lay {

using qk::DWORD;
using qke_dlg::WordExcl;
using qke_dlg::WordIncl;
using qke_dlg::WordTest;

namespace {

int initCalls = 0;

// The section and key names are part of the stored format: after renaming one, the values already
// stored under the old name are no longer read.
constexpr char kSection[] = "layout editor";
constexpr char kGuideSection[] = "guide lines";
constexpr char kShow[] = "show";
constexpr char kSnapTo[] = "snap to";
constexpr char kGridStep[] = "grid step";
constexpr char kGridOffset[] = "grid offset";
constexpr char kPlaceDuplicate[] = "place duplicate";
constexpr char kSnapInterior[] = "snap instrument interior";
constexpr char kGridUp[] = "show grid up";
constexpr char kCornerOutside[] = "zoom corner outside";
constexpr char kUseMoveBox[] = "use move box";
constexpr char kCornerWidth[] = "zoom corner width";
constexpr char kLineWidth[] = "zoom line width";
constexpr char kBackground[] = "background color";
constexpr char kScreenWidth[] = "screen width";
constexpr char kScreenDepth[] = "screen depth";
constexpr char kGridColor[] = "grid color";
constexpr char kGuideColor[] = "guide color";
constexpr char kSensitivity[] = "guide line sensitivity";
constexpr char kPaneSelection[] = "visual pane selection";
constexpr char kAlignTo[] = "align to";
constexpr char kAlignMode[] = "align mode";
constexpr char kAlignWidth[] = "align width";
constexpr char kAlignDepth[] = "align depth";
// Both directions use the names that are written (stored settings hold
// them).
constexpr char kAlignHDistance[] = "align h-distances";
constexpr char kAlignVDistance[] = "align v-distances";
constexpr char kAlignX[] = "align x";
constexpr char kAlignY[] = "align y";
constexpr char kAlignStayOnTop[] = "align stay on top";
constexpr char kCount[] = "count";
// The guide lines' keys are this prefix and a number from 0: line_0, line_1 and so on.
constexpr char kLinePrefix[] = "line_";
// The words of "show" and "snap to", and of a guide line.
constexpr char kGridWord[] = "grid";
constexpr char kGuidesWord[] = "guide_lines";
constexpr char kHorizontalWord[] = "horizontal";
constexpr char kVerticalWord[] = "vertical";
// Reading accepts any run of these characters between items. Both characters of kPairSeparator are
// among them, so a written pair splits again into its two items.
constexpr char kSeparators[] = " ,;";
constexpr char kPairSeparator[] = ", ";

// The length without the terminating zero, as the store's calls here take a name's length before
// the name.
DWORD N(const char* s) { return DWORD(std::strlen(s)); }

// Leaves out untouched when the key cannot be read, so callers keep what they had. The buffer has
// one zeroed character beyond kIDETextHigh, which leaves room for the terminator.
bool GetText(qk_tool::CIDERegistryScanner& s, const char* key, std::string& out) {
  char text[qk_tool::kIDETextHigh + 1] = {};
  if (!s.IGetKeyStr(N(key), key, qk_tool::kIDETextHigh, text)) return false;
  out = text;
  return true;
}

bool PutText(qk_tool::CIDERegistryScanner& s, const char* key, const std::string& text) {
  return s.ISetKeyStr(N(key), key, DWORD(text.size()), text.c_str());
}

// The items of a text split at blanks, commas and semicolons.
std::vector<std::string> Items(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // For "8, 16" the first round takes "8" and stops at the comma; the second skips the comma and
  // the blank and takes "16". A run of separators therefore never yields an empty item.
  while (i < text.size()) {
    const std::size_t from = text.find_first_not_of(kSeparators, i);
    // Only separators are left, as in "8, ": no further item is added.
    if (from == std::string::npos) break;
    const std::size_t to = text.find_first_of(kSeparators, from);
    out.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (to == std::string::npos) break;
    // i rests on a separator, which the next find_first_not_of skips, so each round moves forward.
    i = to;
  }
  return out;
}

// A whole item as a decimal signed 32-bit integer.
bool ToInt(const std::string& item, std::int32_t& value) {
  if (item.empty()) return false;
  // strtoll sets errno on overflow but never clears it, so an older error would otherwise refuse a
  // good number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(item.c_str(), &end, 10);
  // The range is checked on the wide value before it is narrowed: 3000000000 is refused instead of
  // wrapping to a negative number. The test of *end refuses trailing text such as "12px". On
  // refusal value keeps its content.
  if (errno != 0 || end == item.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  value = std::int32_t(v);
  return true;
}

// Item 0 into x and item 1 into y, each when it converts and passes.
void ReadPair(qk_tool::CIDERegistryScanner& s, const char* key, std::int32_t& x, std::int32_t& y,
              bool positiveOnly) {
  std::string text;
  if (!GetText(s, key, text)) return;
  const std::vector<std::string> items = Items(text);
  std::int32_t v = 0;
  // The two items stand alone: with positiveOnly, "0, 16" leaves x as it was and sets y to 16, and
  // a text with one item leaves y as it was.
  if (items.size() > 0 && ToInt(items[0], v) && (!positiveOnly || v > 0)) x = v;
  if (items.size() > 1 && ToInt(items[1], v) && (!positiveOnly || v > 0)) y = v;
}

void WritePair(qk_tool::CIDERegistryScanner& s, const char* key, std::int32_t x, std::int32_t y) {
  PutText(s, key, std::to_string(x) + kPairSeparator + std::to_string(y));
}

// "show" and "snap to": the grid's bit and the guide lines' bit by their
// words anywhere in the text.
void ReadWords(qk_tool::CIDERegistryScanner& s, const char* key, std::uint32_t& flags, std::uint32_t gridBit,
               std::uint32_t guideBit) {
  std::string text;
  // Without the key both bits keep their state. Once a text is read, a word that is missing from
  // it clears its bit.
  if (!GetText(s, key, text)) return;
  // A plain search is enough, as "grid" does not occur inside "guide_lines".
  if (text.find(kGridWord) != std::string::npos) WordIncl(flags, gridBit);
  else WordExcl(flags, gridBit);
  if (text.find(kGuidesWord) != std::string::npos) WordIncl(flags, guideBit);
  else WordExcl(flags, guideBit);
}

void WriteWords(qk_tool::CIDERegistryScanner& s, const char* key, std::uint32_t flags, std::uint32_t gridBit,
                std::uint32_t guideBit) {
  std::string text;
  if (WordTest(gridBit, flags)) text = kGridWord;
  // With both bits the text is "grid, guide_lines"; the separator is left out when the guide lines
  // stand alone. With neither bit the key is still written, with an empty text.
  if (WordTest(guideBit, flags)) text += text.empty() ? kGuidesWord : std::string(kPairSeparator) + kGuidesWord;
  PutText(s, key, text);
}

void ReadBit(qk_tool::CIDERegistryScanner& s, const char* key, std::uint32_t bit, std::uint32_t& flags) {
  s.IGetKeyBoolToBitset(N(key), key, bit, flags);
}

void ReadInt(qk_tool::CIDERegistryScanner& s, const char* key, std::int32_t& value) { s.IGetKeyInt(N(key), key, value); }

void ReadGuideLines(qk_tool::CIDERegistryScanner& s, TLayoutSettings& settings) {
  // This changes the store's current section, so keys of the main section must be read before this
  // function is called.
  if (!s.SetSection(N(kGuideSection), kGuideSection)) return;
  std::uint32_t count = 0;
  s.IGetKeyCard(N(kCount), kCount, count);
  // The lines read are appended behind those the record holds.
  for (std::uint32_t i = 0; i != count; ++i) {
    const std::string key = kLinePrefix + std::to_string(i);
    std::string text;
    // The first line that cannot be read ends the loop, even when count promises more. The stored
    // numbers must therefore run without a gap.
    if (!GetText(s, key.c_str(), text)) break;
    const std::vector<std::string> items = Items(text);
    std::int32_t position = kDefaultGuidePosition;
    // A line whose position is missing or malformed is still made, at kDefaultGuidePosition.
    if (items.empty() || !ToInt(items[0], position)) position = kDefaultGuidePosition;
    // Any text without the word "horizontal" gives a vertical line. The record owns the new line
    // and deletes it in RemoveLines.
    settings.AddLine(new CGuideLine(true, text.find(kHorizontalWord) != std::string::npos, position));
  }
}

}  // namespace

void Init_() { ++initCalls; }

vgr::TColor InitialBackground(vgr::TColor windowsColor) {
  // Channels 0 and 1 come out unchanged (1 * 5 / 4 is 1 in integers); higher ones drop to three
  // quarters, so 240 becomes 180. The product is computed as int, so 255 * 3 does not wrap before
  // the division.
  auto scale = [](std::uint8_t c) { return std::uint8_t(c <= 1 ? c * 5 / 4 : c * 3 / 4); };
  return vgr::MakeRGB(scale(vgr::GetRed(windowsColor)), scale(vgr::GetGreen(windowsColor)),
                      scale(vgr::GetBlue(windowsColor)));
}

// A new record starts with two template lines, one horizontal and one vertical. They are not
// enabled, which keeps them out of WriteSettings and lets them survive RemoveLines(true).
TLayoutSettings::TLayoutSettings() : Background(InitialBackground(vcore::WindowsColor[1])) {
  AddLine(new CGuideLine(false, true, kTemplatePosition));
  AddLine(new CGuideLine(false, false, kTemplatePosition));
}

// False removes the templates too, as the record owns every line in its list.
TLayoutSettings::~TLayoutSettings() { RemoveLines(false); }

// A snapshot in list order. The pointers stay the record's property and become invalid once
// RemoveLines deletes their lines. The cast relies on the list holding nothing but CGuideLine
// elements.
std::vector<CGuideLine*> TLayoutSettings::Lines() const {
  std::vector<CGuideLine*> out;
  for (vlist::CListElem* e = GuideLines.first; e != nullptr; e = e->next) out.push_back(static_cast<CGuideLine*>(e));
  return out;
}

// Takes ownership: the line must come from new, as RemoveLines ends it with delete.
void TLayoutSettings::AddLine(CGuideLine* line) { GuideLines.Append(line); }

void TLayoutSettings::RemoveLines(bool enabledOnly) {
  // The snapshot must be taken before the list is reset, as afterwards the lines can no longer be
  // reached through it.
  const std::vector<CGuideLine*> lines = Lines();
  GuideLines.first = GuideLines.last = GuideLines.current = nullptr;
  GuideLines.count = 0;
  for (CGuideLine* line : lines) {
    // A kept line still points to its old successor, which may be deleted in this loop, so the
    // link is cut before the line is appended again. Kept lines stay in their old order.
    line->next = nullptr;
    if (enabledOnly && !line->Enabled) GuideLines.Append(line);
    else delete line;
  }
}

// Without a store or the main section both records stay as they are. Stored guide lines are added
// to those present, so a second read into the same record doubles them unless RemoveLines(true)
// runs in between.
void ReadSettings(qk_tool::CIDERegistryScanner* store, TLayoutSettings& r, qke_dlg::TAlignSettings& align) {
  if (store == nullptr) return;
  qk_tool::CIDERegistryScanner& s = *store;
  if (!s.SetSection(N(kSection), kSection)) return;
  ReadWords(s, kShow, r.Flags, lfShowGrid, lfShowGuides);
  ReadWords(s, kSnapTo, r.Flags, lfSnapToGrid, lfSnapToGuides);
  // A grid step of 0 or less would stop the snapping and the painting of
  // the grid: it is kept out like a malformed one.
  ReadPair(s, kGridStep, r.GridStepX, r.GridStepY, true);
  // Offsets and the duplicate's distances may be zero or negative, so the test for positive values
  // is off for these pairs.
  ReadPair(s, kGridOffset, r.GridOffsetX, r.GridOffsetY, false);
  ReadPair(s, kPlaceDuplicate, r.DuplicateX, r.DuplicateY, false);
  ReadBit(s, kSnapInterior, lfSnapInterior, r.Flags);
  ReadBit(s, kGridUp, lfGridUp, r.Flags);
  ReadBit(s, kCornerOutside, lfCornerOutside, r.Flags);
  ReadBit(s, kUseMoveBox, lfUseMoveBox, r.Flags);
  std::int32_t corner = 0;
  if (s.IGetKeyInt(N(kCornerWidth), kCornerWidth, corner)) {
    // The minimum is applied first and the width made odd afterwards, so the result is odd
    // whichever minimum is set: an accepted 8 becomes 9. The largest 32-bit integer is odd, so the
    // increment cannot overflow.
    if (corner < kMinimumCornerWidth) corner = kMinimumCornerWidth;
    if (corner % 2 == 0) ++corner;
    r.CornerWidth = corner;
  }
  ReadInt(s, kLineWidth, r.LineWidth);
  // The limit depends on the final corner width, so this must follow the corner's correction. It
  // also applies when no corner width was stored, against the width the record already has.
  if (r.LineWidth > r.CornerWidth - kLineWidthMargin) r.LineWidth = r.CornerWidth - kLineWidthMargin;
  s.IGetKeyCard(N(kBackground), kBackground, r.Background);
  ReadInt(s, kScreenWidth, r.ScreenWidth);
  ReadInt(s, kScreenDepth, r.ScreenDepth);
  s.IGetKeyCard(N(kGridColor), kGridColor, r.GridColor);
  s.IGetKeyCard(N(kGuideColor), kGuideColor, r.GuideColor);
  ReadInt(s, kSensitivity, r.GuideSensitivity);
  s.IGetKeyBSet(N(kPaneSelection), kPaneSelection, r.PaneSelection);
  s.IGetKeyBSet(N(kAlignTo), kAlignTo, align.AlignTo);
  s.IGetKeyBSet(N(kAlignMode), kAlignMode, align.AlignMode);
  ReadInt(s, kAlignWidth, align.Width);
  ReadInt(s, kAlignDepth, align.Depth);
  ReadInt(s, kAlignHDistance, align.HDistance);
  ReadInt(s, kAlignVDistance, align.VDistance);
  ReadInt(s, kAlignX, align.X);
  ReadInt(s, kAlignY, align.Y);
  bool onTop = false;
  if (s.IGetKeyBool(N(kAlignStayOnTop), kAlignStayOnTop, onTop)) align.StayOnTop = onTop ? 1 : 0;
  // Comes last because it leaves the main section.
  ReadGuideLines(s, r);
}

// The results of the single key writes are not looked at, so one that fails does not hold back the
// others.
void WriteSettings(qk_tool::CIDERegistryScanner* store, const TLayoutSettings& r,
                   const qke_dlg::TAlignSettings& align) {
  if (store == nullptr) return;
  qk_tool::CIDERegistryScanner& s = *store;
  if (!s.ISetSection(N(kSection), kSection)) return;
  WriteWords(s, kShow, r.Flags, lfShowGrid, lfShowGuides);
  WriteWords(s, kSnapTo, r.Flags, lfSnapToGrid, lfSnapToGuides);
  WritePair(s, kGridStep, r.GridStepX, r.GridStepY);
  WritePair(s, kGridOffset, r.GridOffsetX, r.GridOffsetY);
  WritePair(s, kPlaceDuplicate, r.DuplicateX, r.DuplicateY);
  s.ISetKeyBoolFromBitset(N(kSnapInterior), kSnapInterior, lfSnapInterior, r.Flags);
  s.ISetKeyBoolFromBitset(N(kGridUp), kGridUp, lfGridUp, r.Flags);
  s.ISetKeyBoolFromBitset(N(kCornerOutside), kCornerOutside, lfCornerOutside, r.Flags);
  s.ISetKeyBoolFromBitset(N(kUseMoveBox), kUseMoveBox, lfUseMoveBox, r.Flags);
  s.ISetKeyCard(N(kBackground), kBackground, r.Background);
  s.ISetKeyInt(N(kScreenWidth), kScreenWidth, r.ScreenWidth);
  s.ISetKeyInt(N(kScreenDepth), kScreenDepth, r.ScreenDepth);
  s.ISetKeyCard(N(kGridColor), kGridColor, r.GridColor);
  s.ISetKeyCard(N(kGuideColor), kGuideColor, r.GuideColor);
  s.ISetKeyInt(N(kSensitivity), kSensitivity, r.GuideSensitivity);
  // The order of writing does not matter here: ReadSettings finds keys by name and takes the
  // corner width before the line width itself.
  s.ISetKeyInt(N(kCornerWidth), kCornerWidth, r.CornerWidth);
  s.ISetKeyInt(N(kLineWidth), kLineWidth, r.LineWidth);
  s.ISetKeyBSet(N(kPaneSelection), kPaneSelection, r.PaneSelection);
  s.ISetKeyBSet(N(kAlignTo), kAlignTo, align.AlignTo);
  s.ISetKeyBSet(N(kAlignMode), kAlignMode, align.AlignMode);
  s.ISetKeyInt(N(kAlignWidth), kAlignWidth, align.Width);
  s.ISetKeyInt(N(kAlignDepth), kAlignDepth, align.Depth);
  s.ISetKeyInt(N(kAlignHDistance), kAlignHDistance, align.HDistance);
  s.ISetKeyInt(N(kAlignVDistance), kAlignVDistance, align.VDistance);
  s.ISetKeyInt(N(kAlignX), kAlignX, align.X);
  s.ISetKeyInt(N(kAlignY), kAlignY, align.Y);
  s.ISetKeyBool(N(kAlignStayOnTop), kAlignStayOnTop, align.StayOnTop != 0);
  // The guide lines: the section emptied first, templates left out,
  // "count" last.
  if (!s.ISetSection(N(kGuideSection), kGuideSection)) return;
  // Without this, a shorter list would leave old keys behind: two lines written over five would
  // keep line_2 to line_4.
  s.ClearSection(N(kGuideSection), kGuideSection);
  s.ISetSection(N(kGuideSection), kGuideSection);
  // Counts the enabled lines only, so the keys have no gaps: two templates followed by two enabled
  // lines give line_0, line_1 and a count of 2.
  std::uint32_t written = 0;
  for (const CGuideLine* line : r.Lines()) {
    if (!line->Enabled) continue;
    const std::string key = kLinePrefix + std::to_string(written);
    // A line reads like "120, horizontal": ReadGuideLines takes the position from the first item
    // and searches the whole text for the orientation.
    PutText(s, key.c_str(),
            std::to_string(line->Position) + kPairSeparator + (line->Horizontal ? kHorizontalWord : kVerticalWord));
    ++written;
  }
  s.ISetKeyCard(N(kCount), kCount, written);
}

}  // namespace qke_lay
