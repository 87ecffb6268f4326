// The parameter window's settings and the remembered expand states of its
// property tables in the registry.
#include "vi_cnvsi/inspector_settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "utilkit/regscan.h"
#include "vi_cnvsi/editor.h"
#include "views/vcore.h"

namespace vi_cnvsi {

namespace {

constexpr char kTablesSection[] = "Inspector\\PropertyTables";
constexpr char kStatePrefix[] = "PropId_";
constexpr char kRegRect[] = "ParamDlgRect";
constexpr char kRegViewMode[] = "VMode";
constexpr char kRegSwapped[] = "RTLPanes";
constexpr char kRegVertical[] = "VertPanes";
constexpr char kRegAutoAccept[] = "AutoAccept";
constexpr char kRegPropRatio[] = "PropRatio";
constexpr char kRegTreeRatio[] = "TreeRatio";
constexpr DWORD kRectBytes = 16;
constexpr DWORD kNameBuffer = 64;
constexpr DWORD kRatioText = 31;

// The registry scanner takes the index of a text's last character, not its length. N counts the
// closing zero too, so "VMode" has N = 6 and gives 4. An empty literal would wrap around and must
// not be passed.
template <size_t N>
constexpr DWORD High(const char (&)[N]) {
  return DWORD(N - 2);
}

// Opens the key and then the section below it; with create set, the calls that make them are used
// instead. The result is false as soon as one step fails, and the callers run Done in either case.
bool OpenSettings(vscan::CRegScannerA& reg, const char* section, DWORD high, bool create) {
  const std::string path = vcore::GetRegistryIniPath(0) + kRegistryKey;
  if (create)
    return reg.Create(0, "", DWORD(path.size() - 1), path.c_str(), w32::HKEY_CURRENT_USER) &&
           reg.CreateSection(high, section);
  return reg.Init(0, "", DWORD(path.size() - 1), path.c_str(), w32::HKEY_CURRENT_USER) &&
         reg.SetSection(high, section);
}

// A ratio text: a decimal that parses whole and lies in 0 to 1.
bool ParseRatio(const char* text, double& ratio) {
  // An empty text has to be refused here: strtod would return 0 with end at the closing zero,
  // which the test below would accept as a ratio of 0.
  if (!text[0]) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // Refuses trailing characters, as in "0.25x". The range test is written negated so that a NaN,
  // which fails both comparisons, is refused too.
  if (!end || *end || !(v >= 0.0 && v <= 1.0)) return false;
  ratio = v;
  return true;
}

// A missing or malformed value leaves ratio as the caller set it, so defaults survive.
void ReadRatio(vscan::CRegScannerA& reg, const char* name, DWORD high, double& ratio) {
  char text[kRatioText + 1] = "";
  if (reg.GetKeyStr(high, name, kRatioText, text)) ParseRatio(text, ratio);
}

void WriteRatio(vscan::CRegScannerA& reg, const char* name, DWORD high, double ratio) {
  char text[kRatioText + 1];
  const int n = std::snprintf(text, sizeof text, "%.7f", ratio);
  // Nothing is stored when formatting fails or the text would be cut off.
  if (n > 0 && n < int(sizeof text)) reg.SetKeyStr(high, name, DWORD(n), text);
}

// Stores the number lowest byte first whatever the machine's byte order; -2 becomes FE FF FF FF.
// GetInt is the inverse, and both must change together or stored rectangles are misread.
void PutInt(std::uint8_t* at, INT v) {
  for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}
INT GetInt(const std::uint8_t* at) {
  return INT(std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
             std::uint32_t(at[3]) << 24);
}

}  // namespace

// The number has at least four hexadecimal digits and grows when needed: 0x12 gives PropId_0012
// and 0x12345 gives PropId_12345. ReadExpandStates parses the same form.
std::string ExpandStateName(DWORD id) {
  char name[kNameBuffer];
  std::snprintf(name, sizeof name, "%s%04X", kStatePrefix, unsigned(id));
  return name;
}

void ReadExpandStates(TExpandStates& states) {
  vscan::CRegScannerA reg;
  if (OpenSettings(reg, kTablesSection, High(kTablesSection), false)) {
    char name[kNameBuffer];
    for (std::int32_t i = 0; reg.EnumKey(kNameBuffer, name, false, i); ++i) {
      const size_t prefix = std::strlen(kStatePrefix);
      // Skips foreign names and also the bare prefix, which strtoul would otherwise turn into id
      // 0.
      if (std::strncmp(name, kStatePrefix, prefix) != 0 || !name[prefix]) continue;
      char* end = nullptr;
      const unsigned long id = std::strtoul(name + prefix, &end, 16);
      // Where unsigned long has 64 bits, a longer number would lose its upper half in the cast to
      // DWORD and land on another table's id.
      if (!end || *end || id > 0xFFFFFFFFul) continue;
      bool expanded = false;
      // Only expanded tables are entered. The map is not cleared first, and a stored false neither
      // adds an entry nor resets one that is already there.
      if (reg.GetKeyBool(DWORD(std::strlen(name) - 1), name, expanded) && expanded) states[DWORD(id)] = true;
    }
  }
  reg.Done();
}

// Collapsed tables are written as well, so that a false replaces a true stored earlier. Names in
// the registry that the map lacks stay as they are.
void WriteExpandStates(const TExpandStates& states) {
  vscan::CRegScannerA reg;
  if (OpenSettings(reg, kTablesSection, High(kTablesSection), true))
    for (const auto& [id, expanded] : states) {
      const std::string name = ExpandStateName(id);
      reg.SetKeyBool(DWORD(name.size() - 1), name.c_str(), expanded);
    }
  reg.Done();
}

// Every value is read on its own, and one that is missing or out of range leaves the caller's
// field unchanged. The caller therefore fills the layout with defaults first.
void ReadParameterLayout(TParameterLayout& layout) {
  vscan::CRegScannerA reg;
  if (OpenSettings(reg, kRegistrySection, sizeof kRegistrySection - 2, false)) {
    DWORD v = 0;
    bool b = false;
    if (reg.GetKeyCard(High(kRegViewMode), kRegViewMode, v) && v <= kViewParametersOnly) layout.ViewMode = v;
    if (reg.GetKeyBool(High(kRegSwapped), kRegSwapped, b)) layout.Swapped = b;
    if (reg.GetKeyBool(High(kRegVertical), kRegVertical, b)) layout.Vertical = b;
    if (reg.GetKeyBool(High(kRegAutoAccept), kRegAutoAccept, b)) layout.AutoAccept = b;
    ReadRatio(reg, kRegPropRatio, High(kRegPropRatio), layout.PropRatio);
    ReadRatio(reg, kRegTreeRatio, High(kRegTreeRatio), layout.TreeRatio);
    std::uint8_t rect[kRectBytes] = {};
    DWORD size = kRectBytes;
    // The size goes in as the buffer's capacity and is compared afterwards, so a shorter value is
    // not taken for a whole rectangle.
    if (reg.GetKeyBinary(High(kRegRect), kRegRect, rect, size) && size == kRectBytes) {
      layout.Rect = vcore::TRect{GetInt(rect), GetInt(rect + 4), GetInt(rect + 8), GetInt(rect + 12)};
      // A rectangle without a positive width and height still lands in Rect, so readers must look
      // at HasRect first.
      layout.HasRect = layout.Rect.w > 0 && layout.Rect.h > 0;
    }
  }
  reg.Done();
}

void WriteParameterLayout(const TParameterLayout& layout) {
  vscan::CRegScannerA reg;
  if (OpenSettings(reg, kRegistrySection, sizeof kRegistrySection - 2, true)) {
    reg.SetKeyCard(High(kRegViewMode), kRegViewMode, layout.ViewMode);
    reg.SetKeyBool(High(kRegSwapped), kRegSwapped, layout.Swapped);
    reg.SetKeyBool(High(kRegVertical), kRegVertical, layout.Vertical);
    reg.SetKeyBool(High(kRegAutoAccept), kRegAutoAccept, layout.AutoAccept);
    WriteRatio(reg, kRegPropRatio, High(kRegPropRatio), layout.PropRatio);
    WriteRatio(reg, kRegTreeRatio, High(kRegTreeRatio), layout.TreeRatio);
    // Without a rectangle the one stored earlier stays in the registry.
    if (layout.HasRect) {
      std::uint8_t rect[kRectBytes];
      PutInt(rect, layout.Rect.x);
      PutInt(rect + 4, layout.Rect.y);
      PutInt(rect + 8, layout.Rect.w);
      PutInt(rect + 12, layout.Rect.h);
      reg.SetKeyBinary(High(kRegRect), kRegRect, rect, kRectBytes);
    }
  }
  reg.Done();
}

// With the panes swapped the splitter measures the other pane, so 0.3 is stored as 0.7. Applying
// the function to the result gives the splitter's ratio back.
double StoredPropRatio(double splitterRatio, bool swapped) { return swapped ? 1.0 - splitterRatio : splitterRatio; }

vcore::TRect FitWindowRect(const vcore::TRect& saved, INT screenWidth, INT screenHeight, INT minWidth,
                           INT minHeight) {
  vcore::TRect r = saved;
  auto fit = [](INT& pos, INT& size, INT screen, INT minimum) {
    if (pos < 0) pos = 0;
    // The window is shortened first and moved only if it would get too small. On a screen of 1000
    // with a minimum of 200, position 600 and size 500 give size 400 in place, while 900 and 300
    // leave only 100 and so become position 800 and size 200. The sum is formed in 64 bits because
    // stored numbers can be large.
    if (std::int64_t(pos) + size > screen) {
      size = screen - pos;
      if (size < minimum) {
        size = minimum;
        pos = screen - minimum;
      }
    }
  };
  fit(r.x, r.w, screenWidth, minWidth);
  fit(r.y, r.h, screenHeight, minHeight);
  return r;
}

}  // namespace vi_cnvsi
