// The environment's settings: the defaults, the eight sections of the
// main window read at start-up (Load) and written on command 3112 and at
// the window's end (Unload), the font texts, and QueryIDESettings.
#include "qke_main/settings.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "qk/cp1250.h"
#include "qk_main/ide.h"
#include "qk_tool/fonts.h"
#include "qk_tool/ide_settings.h"
#include "qke_com/file_services.h"
#include "qke_com/inspector_host.h"
#include "qke_main/main_ide.h"
#include "qke_pal/palette_settings.h"
#include "qke_pal/palette_state.h"
#include "qke_scro/work_area.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vtab.h"
#include "views/vwin.h"
#include "w32/path.h"
#include "views/view.h"

namespace qke_main {

using namespace qke_com;

namespace {

using TStore = qk_tool::CIDERegistryScanner;

// Section names, each passed to ISetSection by both ReadSettings and WriteSettings. Renaming one
// cuts the program off from the values already stored under the old name.
constexpr char kMain[] = "main";
constexpr char kCommon[] = "common";
constexpr char kFiles[] = "files";
constexpr char kTextEditor[] = "text editor";
constexpr char kVisualEditor[] = "visual editor";
constexpr char kPalette[] = "instruments palette";
constexpr char kInspector[] = "inspector";
constexpr char kDialogs[] = "dialog boxes";

// Key names inside the sections. Some serve two sections: "rect", "maximized" and the bar keys
// stand in both "main" and "inspector", and the section selected last decides which value is
// meant.
constexpr char kRect[] = "rect";
constexpr char kMaximized[] = "maximized";
constexpr char kMinimized[] = "minimized";
constexpr char kMenuBar[] = "menu bar";
constexpr char kToolBar[] = "tool bar";
constexpr char kVToolBar[] = "vtool bar";
constexpr char kStatusLine[] = "status line";
constexpr char kTreeOnRight[] = "tree on right";
constexpr char kTabsUp[] = "tabs up";
constexpr char kActiveTab[] = "active tab";
constexpr char kActiveContext[] = "active context";
constexpr char kSaveSettings[] = "save settings";
constexpr char kFileName[] = "file name";
constexpr char kProjectOpened[] = "project opened";
constexpr char kProjectPath[] = "project path";
constexpr char kSavePeriod[] = "save period";
constexpr char kAutoSave[] = "auto save";
constexpr char kRecentName[] = "file name ";
constexpr char kRecentColumn[] = "file column ";
constexpr char kRecentLine[] = "file line ";
constexpr char kColumn[] = "column";
constexpr char kLineKey[] = "line";
constexpr char kTextFont[] = "text font";
constexpr char kWarningFont[] = "warning font";
constexpr char kRatio[] = "ratio";
// Indexed by the tc colour constants, in parallel with kColorDefaults and TTextSettings::Colors. A
// new colour needs its place in all of them at the same index.
constexpr const char* kColorKeys[kTextColorCount] = {
    "text color",  "paper color", "string color",          "number color",           "comment color",
    "mark color",  "error color", "lock color",            "system keyword color",   "procedure keyword color",
    "instrument keyword color",   "function keyword color"};
// The tcText and tcPaper entries here are overwritten by StandardTextColors with the system's
// colours; the others are used as they stand.
constexpr DWORD kColorDefaults[kTextColorCount] = {0,        0,        0x7F,     0x7F007F, 0x7F00,   0xFF0000,
                                                   0xFF,     0xBFBFBF, 0xFF0000, 0xFF0000, 0x7F7F00, 0x7F7F00};
constexpr char kTreesRatio[] = "trees ratio";
constexpr char kVisualTreeRatio[] = "visual tree ratio";
constexpr char kTimingTreeRatio[] = "timing tree ratio";
constexpr char kStayOnTop[] = "stay on top";
constexpr char kSortProcedures[] = "sort procedure names";
constexpr char kStatusBar[] = "status bar";
constexpr char kOptions[] = "options";
constexpr char kFormatChange[] = "format change";
constexpr char kDirectoriesMerge[] = "directories merge";
constexpr char kCrossReference[] = "cross reference";

// The bit keys of "common" and "visual editor": key, word, bit.
struct TBitKey {
  // A null key marks the place of "save settings", which has no bit of its own: ReadBits passes
  // over it, WriteBits writes a plain true there.
  const char* Key;
  bool Editor;  // EditorOptions, else Options
  // A bit number, not a mask: 12 means the value 1 << 12. TBarKey::Bit below is a mask.
  DWORD Bit;
};
// The order of the table is the order in which the keys are written.
constexpr TBitKey kCommonKeys[] = {
    {"develop WinCE", false, 12},       {"stop on quit", false, 1},        {nullptr, false, 0},  // "save settings"
    {"debug messages", false, 13},      {"show bubble", true, 7},          {"show remark", true, 8},
    {"generate redirection", false, 10}, {"create BAK files", false, 3},   {"full path", false, 11},
    {"switch mode after stop", false, 7}};
// "sort procedure names" stands here with bit 10 and again in the palette's section with bit 9.
// The two are separate flags that share a key text, kept apart by their sections.
constexpr TBitKey kVisualKeys[] = {{"open with new instrument", true, 0},
                                   {"select new instrument", true, 3},
                                   {"open object menu above visual editor", true, 2},
                                   {"prefer in-place editing", true, 5},
                                   {"open object menu above trees", true, 1},
                                   {"open inspector with left click", true, 4},
                                   {"drop into panel", true, 6},
                                   {"sort procedure names", true, 10}};
// The window's flag (EditorOptions) of sorted procedure lists.
constexpr DWORD kPaletteSortBit = 9;

// The bars of "main": key, Options bit, the toggle command.
struct TBarKey {
  const char* Key;
  // A mask, tested with & against Options, unlike the bit numbers of TBitKey.
  DWORD Bit;
  DWORD Command;
};
constexpr DWORD kToggleVToolBar = 58;
constexpr TBarKey kBarKeys[] = {{kMenuBar, opMenuBar, cmToggleMenuBar},
                                {kToolBar, opToolBar, cmToggleToolBar},
                                {kVToolBar, opVToolBar, kToggleVToolBar},
                                {kStatusLine, opStatusLine, cmToggleStatusLine}};

// Face, script and text limits of the font texts and the store's texts.
constexpr std::size_t kFaceHigh = 79;
// Longer faces and scripts are cut to these lengths by ParseFontText, not refused.
constexpr std::size_t kScriptHigh = 31;
constexpr DWORD kFontTextHigh = 255;
constexpr char kItalicWord[] = "italic";

// The store takes each text as a length and a pointer; the length leaves out the closing zero.
DWORD N(const char* s) { return DWORD(std::strlen(s)); }

// Gives a reference, so that the store's bitset calls change the window's own word and not a copy.
DWORD& WordOf(CmainIDE& ide, bool editor) { return editor ? ide.EditorOptions : ide.Options; }

// On failure out keeps what it held, so callers can pass a variable that already has its default.
// The buffer has one character more than the limit given to the store and starts zeroed, which
// leaves room for the closing zero.
bool ReadText(TStore& s, const char* key, std::string& out) {
  char text[qk_tool::kIDETextHigh + 1] = {};
  if (!s.IGetKeyStr(N(key), key, qk_tool::kIDETextHigh, text)) return false;
  out = text;
  return true;
}
void WriteText(TStore& s, const char* key, const char* text) { s.ISetKeyStr(N(key), key, N(text), text); }

// A ratio within 0 to 1; anything else counts as missing.
void ReadRatio(TStore& s, const char* key, double& value) {
  // Read into a local first, so a refused number leaves the caller's value alone: with a default
  // of 0.5, a stored 1.5 or a NaN still gives 0.5, while 0 and 1 themselves are accepted.
  double v = 0;
  if (s.IGetKeyReal(N(key), key, v) && std::isfinite(v) && v >= 0.0 && v <= 1.0) value = v;
}
// A rectangle with a positive width and height.
bool ReadRect(TStore& s, const char* key, vcom::CRect& value) {
  // The same pattern as ReadRatio: value changes only once the whole rectangle has passed, so a
  // zero-sized one can't replace a usable default.
  vcom::CRect r;
  if (!s.IGetKeyRect(N(key), key, r) || r.width <= 0 || r.height <= 0) return false;
  value = r;
  return true;
}

// The mask clears the top byte, where the colour settings keep their "follows the system" marks.
// Without it the comparisons in WriteTextEditor could fail on that byte.
std::uint32_t SystemTextColor() { return vcore::WindowsColor[vcore::wcWindowText] & kColorLowBytes; }
std::uint32_t SystemPaperColor() { return vcore::WindowsColor[vcore::wcWindow] & kColorLowBytes; }

vcom::CRect ToRect(const vcore::TRect& r) {
  vcom::CRect out;
  out.Init(r.x, r.y, r.w, r.h);
  return out;
}

// --- main ------------------------------------------------------------------------------------------

bool ReadMain(CmainIDE& ide, TStore& s) {
  // Tells Load whether the window must be laid out again. It becomes true for an accepted
  // rectangle or for tabs at the top; the other keys of the section don't need it.
  bool layout = false;
  if (ReadRect(s, kRect, ide.Settings.WindowRect)) layout = true;
  s.IGetKeyBoolToBitset(N(kMaximized), kMaximized, 15, ide.State);
  s.IGetKeyBoolToBitset(N(kMinimized), kMinimized, 14, ide.State);
  // The commands are toggles, hence the test of the Options bit as well as the stored value: sent
  // for a bar that is already hidden, the command would show it again.
  for (const TBarKey& bar : kBarKeys) {
    bool on = true;
    // A bar read as hidden is toggled off through the window's command;
    // shown changes nothing.
    if (s.IGetKeyBool(N(bar.Key), bar.Key, on) && !on && (ide.Options & bar.Bit))
      view::CEventHandler::Send(&ide, ekWindowCommand, bar.Command);
  }
  s.IGetKeyBoolToBitset(N(kTreeOnRight), kTreeOnRight, 6, ide.Options);
  // Only a stored true acts. A stored false leaves opTabsUp as it was and asks for no new layout.
  bool tabsUp = false;
  if (s.IGetKeyBool(N(kTabsUp), kTabsUp, tabsUp) && tabsUp) {
    ide.Options |= opTabsUp;
    layout = true;
  }
  DWORD page = 0;
  // A page outside pgText to pgVisual is ignored and SettingsPage keeps its value, so a damaged
  // number can't reach FirstEditorSelection through Load.
  if (s.IGetKeyCard(N(kActiveTab), kActiveTab, page) && page >= pgText && page <= pgVisual) ide.SettingsPage = page;
  s.IGetKeyCard(N(kActiveContext), kActiveContext, ide.Settings.ActiveContext);
  return layout;
}

void WriteMain(CmainIDE& ide, TStore& s) {
  // While the window is marked to start minimized or maximized, its present rectangle isn't the
  // one to come back to, so the rectangle held in the settings is stored again.
  s.ISetKeyRect(N(kRect), kRect, (ide.State & (stMinimizeFirst | stMaximizeFirst)) ? ide.Settings.WindowRect
                                                                                  : ToRect(ide.Rect));
  s.ISetKeyBoolFromBitset(N(kMaximized), kMaximized, 15, ide.State);
  s.ISetKeyBoolFromBitset(N(kMinimized), kMinimized, 14, ide.State);
  for (const TBarKey& bar : kBarKeys) s.ISetKeyBool(N(bar.Key), bar.Key, (ide.Options & bar.Bit) != 0);
  s.ISetKeyBoolFromBitset(N(kTreeOnRight), kTreeOnRight, 6, ide.Options);
  s.ISetKeyBoolFromBitset(N(kTabsUp), kTabsUp, 5, ide.Options);
  // 0 means that no page is active. The page last known from the settings is then stored, with
  // context 0. The test of page comes first in the condition below, and record is read only after
  // LookupEditor has succeeded.
  const DWORD page = ide.ActivePage();
  s.ISetKeyCard(N(kActiveTab), kActiveTab, page != 0 ? page : ide.SettingsPage);
  qke_di::TEditorControlRecord* record = nullptr;
  const DWORD context = page != 0 && ide.LookupEditor(page, 0, record) ? record->currentKey : 0;
  s.ISetKeyCard(N(kActiveContext), kActiveContext, context);
}

// --- common, visual editor ------------------------------------------------------------------------

template <std::size_t K>
void ReadBits(CmainIDE& ide, TStore& s, const TBitKey (&keys)[K]) {
  for (const TBitKey& k : keys)
    if (k.Key != nullptr) s.IGetKeyBoolToBitset(N(k.Key), k.Key, k.Bit, WordOf(ide, k.Editor));
}
template <std::size_t K>
void WriteBits(CmainIDE& ide, TStore& s, const TBitKey (&keys)[K]) {
  for (const TBitKey& k : keys) {
    // The null entry. Its value comes from no bit, and ReadBits doesn't read it back.
    if (k.Key == nullptr) s.ISetKeyBool(N(kSaveSettings), kSaveSettings, true);
    else s.ISetKeyBoolFromBitset(N(k.Key), k.Key, k.Bit, WordOf(ide, k.Editor));
  }
}

void ReadVisual(CmainIDE& ide, TStore& s) {
  // TreesRatio is taken as stored, the share of the trees on the left. Load turns it round
  // afterwards if the trees stand on the right; doing it here too would undo that.
  ReadRatio(s, kTreesRatio, ide.Settings.Visual.TreesRatio);
  ReadRatio(s, kVisualTreeRatio, ide.Settings.Visual.VisualTreeRatio);
  ReadRatio(s, kTimingTreeRatio, ide.Settings.Visual.TimingTreeRatio);
  ReadBits(ide, s, kVisualKeys);
}

void WriteVisual(CmainIDE& ide, TStore& s) {
  // The open page's split is newer than the settings, so it is fetched first. Without a visual
  // page the value from the settings is written.
  if (const qke_scro::CVisualWorkArea* page = ide.VisualPage()) ide.Settings.Visual.TreesRatio = page->Ratio;
  const TVisualSettings& v = ide.Settings.Visual;
  // The reverse of the step in Load. With the trees on the right, a page split of 0.3 is stored as
  // 0.7, and Load makes 1 - 0.7 = 0.3 of it again. Settings keep the page's own share throughout.
  s.ISetKeyReal(N(kTreesRatio), kTreesRatio, (ide.Options & opTreeOnRight) ? 1.0 - v.TreesRatio : v.TreesRatio);
  s.ISetKeyReal(N(kVisualTreeRatio), kVisualTreeRatio, v.VisualTreeRatio);
  s.ISetKeyReal(N(kTimingTreeRatio), kTimingTreeRatio, v.TimingTreeRatio);
  WriteBits(ide, s, kVisualKeys);
}

// --- files ---------------------------------------------------------------------------------------

void ReadFiles(CmainIDE& ide, TStore& s) {
  s.IGetKeyBoolToBitset(N(kProjectOpened), kProjectOpened, 6, ide.RunState);
  std::string project;
  if (ReadText(s, kProjectPath, project)) {
    // strncpy writes no closing zero when the path fills the whole limit, so the next line sets
    // it. The same holds for the recent entries below.
    std::strncpy(ide.ProjectPath, project.c_str(), kPathHigh);
    ide.ProjectPath[kPathHigh] = '\0';
  }
  s.IGetKeyCard(N(kSavePeriod), kSavePeriod, ide.Settings.Files.SavePeriod);
  s.IGetKeyBool(N(kAutoSave), kAutoSave, ide.Settings.Files.AutoSave);
  // The entries must be numbered without gaps: the first missing or empty path ends the reading,
  // so with "file name 0" and "file name 2" stored, only the first is taken. The array's size
  // bounds the count.
  for (std::size_t n = 0; n < ide.RecentFiles.size(); ++n) {
    const std::string number = std::to_string(n);
    std::string path;
    if (!ReadText(s, (kRecentName + number).c_str(), path) || path.empty()) break;
    TRecentFile& entry = ide.RecentFiles[n];
    std::strncpy(entry.Path, path.c_str(), kRecentPathHigh);
    entry.Path[kRecentPathHigh] = '\0';
    DWORD column = 0, line = 0;
    s.IGetKeyCard(N((kRecentColumn + number).c_str()), (kRecentColumn + number).c_str(), column);
    s.IGetKeyCard(N((kRecentLine + number).c_str()), (kRecentLine + number).c_str(), line);
    // The store holds unsigned numbers and the entry signed ones. WriteFiles casts the other way,
    // so -1 goes out as 0xFFFFFFFF and comes back as -1.
    entry.Column = INT(column);
    entry.Line = INT(line);
    ide.RecentFilesAdded = true;
  }
  std::string last;
  if (!ReadText(s, kFileName, last) || last.empty()) return;
  // After the loop, since the loop fills the slots by index and would write over an entry added
  // earlier. The file is added even when the tests below keep it from being opened.
  ide.AddRecentFile(last.c_str());
  // extension() includes the dot, hence the length 4 and the letters at 1 to 3. The | 0x20 turns a
  // capital ASCII letter into its small one ('Q' 0x51 becomes 'q' 0x71), so ".QKX" and ".qkx" both
  // count as compiled and aren't opened as a source.
  const std::string extension = std::filesystem::path(last).extension().string();
  const bool compiled = extension.size() == 4 && (extension[1] | 0x20) == 'q' && (extension[2] | 0x20) == 'k' &&
                        (extension[3] | 0x20) == 'x';
  // With an error code, exists() reports a failed lookup as false and doesn't throw for it; a file
  // on a drive that is gone is then simply not opened.
  std::error_code ec;
  if ((ide.Options & opFileGiven) || compiled || ide.FileServices == nullptr ||
      !std::filesystem::exists(w32::MapPathA(last.c_str()), ec))
    return;
  // The opening may tell of a failure in a box, which the busy pointer of
  // the reading would stand over: the arrow first.
  vgr::SetStockMouse(vgr::smArrow);
  ide.FileServices->OpenFile(ofReportFailure | ofNoCloseQuestion, &ide, ide.Compiler, nullptr, last.c_str());
}

void WriteFiles(CmainIDE& ide, TStore& s) {
  WriteText(s, kFileName, ide.SourceView != nullptr ? ide.SourceView->FileName : "");
  s.ISetKeyBoolFromBitset(N(kProjectOpened), kProjectOpened, 6, ide.RunState);
  WriteText(s, kProjectPath, ide.ProjectPath);
  s.ISetKeyCard(N(kSavePeriod), kSavePeriod, ide.Settings.Files.SavePeriod);
  s.ISetKeyBool(N(kAutoSave), kAutoSave, ide.Settings.Files.AutoSave);
  // Stops at the first empty path, which gives the unbroken numbering that ReadFiles expects.
  for (std::size_t n = 0; n < ide.RecentFiles.size() && ide.RecentFiles[n].Path[0] != '\0'; ++n) {
    const std::string number = std::to_string(n);
    const TRecentFile& entry = ide.RecentFiles[n];
    WriteText(s, (kRecentName + number).c_str(), entry.Path);
    s.ISetKeyCard(N((kRecentColumn + number).c_str()), (kRecentColumn + number).c_str(), DWORD(entry.Column));
    s.ISetKeyCard(N((kRecentLine + number).c_str()), (kRecentLine + number).c_str(), DWORD(entry.Line));
  }
}

// --- text editor -------------------------------------------------------------------------------------

// A font text made into a font; the font replaces the old one only when
// the core could make it.
void ReadFont(TStore& s, const char* key, std::string& text, vgr::HFONT& font) {
  // The text and the handle change together or not at all. A missing key, a text that doesn't
  // parse or a font that can't be made leaves the earlier pair in use.
  std::string read;
  TFontText parsed;
  if (!ReadText(s, key, read) || !ParseFontText(read, parsed)) return;
  vgr::HFONT made = nullptr;
  if (!qk_tool::CreateFontA(DWORD(parsed.Face.size()), parsed.Face.c_str(), parsed.Size, 0,
                            DWORD(parsed.Script.size()), parsed.Script.c_str(), parsed.Italic, made) ||
      made == nullptr)
    return;
  // From here nothing can refuse the new font. The old handle is released before it is
  // overwritten, as the settings own it and no other reference to it is kept in them; the new one
  // is later given back by ReleaseSettingsFonts.
  text = read;
  if (font != nullptr) vgr::ReleaseFont(font);
  font = made;
}

void WriteFont(TStore& s, const char* key, vgr::HFONT font) {
  // The text is made anew from the handle, not from the text kept by ReadFont. If there is no font
  // or the conversion fails, the key isn't written at all.
  char text[kFontTextHigh + 1] = {};
  if (font != nullptr && qk_tool::CreateFontStringHandle(font, false, kFontTextHigh, text)) WriteText(s, key, text);
}

void ReadTextEditor(CmainIDE& ide, TStore& s) {
  TTextSettings& t = ide.Settings.Text;
  s.IGetKeyCard(N(kColumn), kColumn, t.Column);
  s.IGetKeyCard(N(kLineKey), kLineKey, t.Line);
  ReadFont(s, kTextFont, t.TextFont, t.TextFontHandle);
  ReadFont(s, kWarningFont, t.WarningFont, t.WarningFontHandle);
  ReadRatio(s, kRatio, t.Ratio);
  // Each colour stands alone: a missing key skips that colour and leaves the others to be read.
  for (DWORD c = 0; c < kTextColorCount; ++c) {
    DWORD value = 0;
    if (!s.IGetKeyCard(N(kColorKeys[c]), kColorKeys[c], value)) continue;
    // A colour that follows the system's stays the default.
    if (c == tcText && (value & kColorTopByte) == kFollowTextColor) continue;
    if (c == tcPaper && (value & kColorTopByte) == kFollowPaperColor) continue;
    // The value is kept with its top byte. BuildTextData masks that byte off before anything is
    // painted.
    t.Colors[c] = value;
  }
}

void WriteTextEditor(CmainIDE& ide, TStore& s) {
  TTextSettings& t = ide.Settings.Text;
  DWORD column = t.Column, line = t.Line;
  // The view counts lines and columns from 0 and the store from 1, so the first character is
  // stored as 1, 1. Without a source view the numbers in the settings are written back unchanged.
  if (ide.SourceView != nullptr) {
    column = ide.SourceView->Column + 1;
    line = ide.SourceView->Line + 1;
  }
  s.ISetKeyCard(N(kColumn), kColumn, column);
  s.ISetKeyCard(N(kLineKey), kLineKey, line);
  WriteFont(s, kTextFont, t.TextFontHandle);
  WriteFont(s, kWarningFont, t.WarningFontHandle);
  // While the list is open because of an error, the current ratio isn't stored; 1.0 takes its
  // place.
  s.ISetKeyReal(N(kRatio), kRatio, (ide.State & stListOpenedByError) ? 1.0 : t.Ratio);
  for (DWORD c = 0; c < kTextColorCount; ++c) {
    // Works on a copy, so the marks set here go to the store and not into the settings in use.
    DWORD value = t.Colors[c];
    // A text colour equal to the system's is marked as following it. ReadTextEditor then skips the
    // stored number and keeps the system colour of that later start, so a change of the system's
    // colours shows. The comparison is by value: a colour picked by hand that happens to match is
    // marked too. One that doesn't match keeps the top byte it had.
    if (c == tcText && (value & kColorLowBytes) == SystemTextColor()) value = (value & kColorLowBytes) | kFollowTextColor;
    if (c == tcPaper && (value & kColorLowBytes) == SystemPaperColor())
      value = (value & kColorLowBytes) | kFollowPaperColor;
    s.ISetKeyCard(N(kColorKeys[c]), kColorKeys[c], value);
  }
}

// --- instruments palette, inspector, dialog boxes --------------------------------------------------------

// The palette's keys are read and written by the palette's own reader and
// writer; the sort flag of the procedure lists is the window's.
void ReadPalette(CmainIDE& ide, TStore& s) {
  TPaletteSettings& p = ide.Settings.Palette;
  // The state starts from the present settings before the reader fills it, and is then copied back
  // as a whole.
  qke_pal::TPaletteState state = qke_pal::PaletteStateOf(p);
  qke_pal::ReadPaletteState(&s, state);
  qke_pal::PaletteSettingsOf(state, p);
  s.IGetKeyBoolToBitset(N(kSortProcedures), kSortProcedures, kPaletteSortBit, ide.EditorOptions);
}

// Writes from the record in the settings, not from the open palette. Unload therefore calls
// CollectPaletteSettings before WriteSettings.
void WritePalette(CmainIDE& ide, TStore& s) {
  qke_pal::WritePaletteState(&s, qke_pal::PaletteStateOf(ide.Settings.Palette));
  s.ISetKeyBoolFromBitset(N(kSortProcedures), kSortProcedures, kPaletteSortBit, ide.EditorOptions);
}

void ReadInspector(CmainIDE& ide, TStore& s) {
  TInspectorSettings& i = ide.Settings.Inspector;
  s.IGetKeyBool(N(kMenuBar), kMenuBar, i.MenuBar);
  s.IGetKeyBool(N(kToolBar), kToolBar, i.ToolBar);
  s.IGetKeyBool(N(kVToolBar), kVToolBar, i.VToolBar);
  s.IGetKeyBool(N(kStatusBar), kStatusBar, i.StatusBar);
  s.IGetKeyBool(N(kMaximized), kMaximized, i.Maximized);
  s.IGetKeyBool(N(kStayOnTop), kStayOnTop, i.StayOnTop);
  // The result isn't needed: a refused rectangle leaves the one already in the settings, and that
  // one goes to the host below.
  ReadRect(s, kRect, i.Rect);
  s.IGetKeyBSet(N(kOptions), kOptions, i.Options);
  // The settings are filled even without a host; with one, it gets the same values at once.
  if (CInspectorHost* host = ide.InspectorHost) {
    host->SavedRect = i.Rect;
    host->Mode = i.Options;
    host->Maximized = i.Maximized;
    host->WindowFlag = i.StayOnTop;
    // The order tool bar, vtool bar, menu bar, status bar is the host's pane index. WriteInspector
    // uses the same order, and the two must change together, or the panes would swap their
    // visibility at the next start.
    const bool panes[kInspectorPanes] = {i.ToolBar, i.VToolBar, i.MenuBar, i.StatusBar};
    for (DWORD n = 0; n < kInspectorPanes; ++n) host->PaneVisible[n] = panes[n];
  }
}

void WriteInspector(CmainIDE& ide, TStore& s) {
  TInspectorSettings& i = ide.Settings.Inspector;
  // The host's values are taken only once it has remembered some. Before that the settings as read
  // or defaulted are written back, so an inspector that was not used doesn't lose its stored
  // place.
  if (const CInspectorHost* host = ide.InspectorHost; host != nullptr && host->Remembered) {
    i.Rect = host->SavedRect;
    i.Options = host->Mode;
    i.Maximized = host->Maximized != 0;
    i.StayOnTop = host->WindowFlag != 0;
    // Pointers to the four fields, so the loop can copy the host's panes back by index.
    bool* panes[kInspectorPanes] = {&i.ToolBar, &i.VToolBar, &i.MenuBar, &i.StatusBar};
    for (DWORD n = 0; n < kInspectorPanes; ++n) *panes[n] = host->PaneVisible[n] != 0;
  }
  s.ISetKeyRect(N(kRect), kRect, i.Rect);
  s.ISetKeyBool(N(kMaximized), kMaximized, i.Maximized);
  s.ISetKeyBool(N(kStayOnTop), kStayOnTop, i.StayOnTop);
  s.ISetKeyBool(N(kToolBar), kToolBar, i.ToolBar);
  s.ISetKeyBool(N(kVToolBar), kVToolBar, i.VToolBar);
  s.ISetKeyBool(N(kMenuBar), kMenuBar, i.MenuBar);
  s.ISetKeyBool(N(kStatusBar), kStatusBar, i.StatusBar);
  s.ISetKeyBSet(N(kOptions), kOptions, i.Options);
}

void ReadDialogs(CmainIDE& ide, TStore& s) {
  TDialogAnswers& d = ide.Settings.Dialogs;
  s.IGetKeyCard(N(kFormatChange), kFormatChange, d.FormatChange);
  s.IGetKeyCard(N(kDirectoriesMerge), kDirectoriesMerge, d.DirectoriesMerge);
  s.IGetKeyBSet(N(kCrossReference), kCrossReference, d.CrossReference);
}

void WriteDialogs(CmainIDE& ide, TStore& s) {
  const TDialogAnswers& d = ide.Settings.Dialogs;
  s.ISetKeyCard(N(kFormatChange), kFormatChange, d.FormatChange);
  s.ISetKeyCard(N(kDirectoriesMerge), kDirectoriesMerge, d.DirectoriesMerge);
  s.ISetKeyBSet(N(kCrossReference), kCrossReference, d.CrossReference);
}

}  // namespace

// Items are taken in the order face, size, script, italic: "Arial, 12, EASTEUROPE, italic" gives
// the face Arial, size 12, script EASTEUROPE and Italic true. Only an unclosed apostrophe or an
// empty face makes the result false; later items that are missing become 0, an empty text and not
// italic.
bool ParseFontText(const std::string& text, TFontText& font) {
  // Cleared first, so nothing from an earlier use of the record shows through.
  font = TFontText{};
  // The face ends at an apostrophe, comma or semicolon; the other items at
  // a comma or semicolon. A face in apostrophes (as the store's fonts are
  // written: "'Courier (EASTEUROPE)', 10, normal") runs to the closing one,
  // and the separator after it is skipped.
  std::string rest;
  const std::size_t first = text.find_first_not_of(' ');
  if (first != std::string::npos && text[first] == '\'') {
    // Without the closing apostrophe the text counts as missing.
    const std::size_t close = text.find('\'', first + 1);
    if (close == std::string::npos) return false;
    // Commas and semicolons between the apostrophes belong to the face. It is trimmed before it is
    // cut, so outer spaces don't use up its length.
    font.Face = Trimmed(text.substr(first + 1, close - first - 1)).substr(0, kFaceHigh);
    rest = text.substr(close + 1);
    const std::size_t next = rest.find_first_not_of(' ');
    // Anything but a separator after the closing apostrophe drops the whole remainder: "'Arial'
    // 10" gives the face Arial and size 0.
    rest = next != std::string::npos && (rest[next] == ',' || rest[next] == ';') ? rest.substr(next + 1) : std::string();
  } else {
    const std::size_t cut = text.find_first_of("',;");
    font.Face = Trimmed(text.substr(0, cut)).substr(0, kFaceHigh);
    rest = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  }
  // Each call takes one item off the front of rest, so the order of the calls below is the order
  // of the items. Once rest is used up, it returns empty texts.
  const auto nextItem = [&rest]() {
    const std::size_t end = rest.find_first_of(",;");
    std::string part = Trimmed(rest.substr(0, end));
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    return part;
  };
  const std::string size = nextItem();
  font.Size = 0;
  // Reads leading digits and stops at the first other character: "12pt" gives 12, "-5" gives 0.
  // The limit is tested before each step, so the size can reach at most 100000 * 10 + 9 = 1000009,
  // far from overflowing a DWORD.
  for (char c : size) {
    if (c < '0' || c > '9' || font.Size > 100000) break;
    font.Size = font.Size * 10 + DWORD(c - '0');
  }
  font.Script = nextItem().substr(0, kScriptHigh);
  // The comparison is exact, including case: "Italic" doesn't count.
  font.Italic = nextItem() == kItalicWord;
  return !font.Face.empty();
}

void ReleaseSettingsFonts(CmainIDE& ide) {
  // The handles are set to null after the release, so a second call finds nothing to release.
  // Copies that BuildTextData put into a text data record are not cleared and must be built again
  // before use.
  for (vgr::HFONT* f : {&ide.Settings.Text.TextFontHandle, &ide.Settings.Text.WarningFontHandle}) {
    if (*f != nullptr) vgr::ReleaseFont(*f);
    *f = nullptr;
  }
}

void BuildTextData(const TTextSettings& settings, qk_main::TTextData& data) {
  // The coloured identifier classes in the text data's order.
  constexpr DWORD kClassColors[qk_main::kTextDataColors] = {tcInstrumentKeyword, tcProcedureKeyword,
                                                            tcSystemKeyword, tcFunctionKeyword};
  // Strips the top byte, so the follow marks don't reach the painting.
  const auto shown = [&](DWORD c) { return settings.Colors[c] & kColorLowBytes; };
  // The handles are passed on, not duplicated. The settings remain their owner, and the text data
  // may use them only until the settings release or replace them.
  data.FirstFont = settings.TextFontHandle;
  data.SecondFont = settings.WarningFontHandle;
  for (DWORD i = 0; i < qk_main::kTextDataColors; ++i) data.Colors[i] = shown(kClassColors[i]);
  // The highlights have a fixed order of their own, comment, number, string, which differs from
  // the order of the colour keys.
  data.Highlights[0] = shown(tcComment);
  data.Highlights[1] = shown(tcNumber);
  data.Highlights[2] = shown(tcString);
  data.SelectionMark = shown(tcMark);
  data.ErrorMark = shown(tcError);
  data.TextColor = shown(tcText);
  data.PaperColor = shown(tcPaper);
}

void StandardTextColors(DWORD (&colors)[kTextColorCount]) {
  // The whole table first, then the two system colours over it; in the other order the marks would
  // be lost.
  for (DWORD c = 0; c < kTextColorCount; ++c) colors[c] = kColorDefaults[c];
  colors[tcText] = SystemTextColor() | kFollowTextColor;
  colors[tcPaper] = SystemPaperColor() | kFollowPaperColor;
}

void SetDefaultSettings(CmainIDE& ide) {
  // Must come before the record is reset below: the fresh record has no handles, and the old fonts
  // could then no longer be released.
  ReleaseSettingsFonts(ide);
  TIDESettings& s = ide.Settings;
  s = TIDESettings{};
  vcore::TRect work{};
  vgr::GetWorkArea(work.x, work.y, work.w, work.h);
  s.WindowRect = ToRect(work);
  // A square in the lower right corner of the work area. With an area of 1920 by 1040 at 0, 0 and
  // a side of, say, 200, it would stand at 1720, 840. Adding work.x and work.y keeps it right when
  // the area doesn't start at 0, 0.
  s.Palette.Rect.Init(work.x + work.w - kPaletteSide, work.y + work.h - kPaletteSide, kPaletteSide, kPaletteSide);
  StandardTextColors(s.Text.Colors);
  s.VisualColor = SystemPaperColor();
  // The new handles belong to the settings and are released by the next ReleaseSettingsFonts or
  // replaced by ReadFont.
  qk_tool::CreateDefaultTextFonts(s.Text.TextFontHandle, s.Text.WarningFontHandle);
}

// The readers work on whichever section was selected last, so each runs only after its own
// ISetSection has succeeded; a section that can't be selected leaves its settings as they are.
// "files" comes before "text editor", so the last file is opened before the stored fonts and
// colours are known. Load passes those on later, with the first selection.
bool ReadSettings(CmainIDE& ide, TStore& s) {
  bool layout = false;
  if (s.ISetSection(N(kMain), kMain)) layout = ReadMain(ide, s);
  if (s.ISetSection(N(kCommon), kCommon)) ReadBits(ide, s, kCommonKeys);
  if (s.ISetSection(N(kFiles), kFiles)) ReadFiles(ide, s);
  if (s.ISetSection(N(kTextEditor), kTextEditor)) ReadTextEditor(ide, s);
  if (s.ISetSection(N(kVisualEditor), kVisualEditor)) ReadVisual(ide, s);
  if (s.ISetSection(N(kPalette), kPalette)) ReadPalette(ide, s);
  if (s.ISetSection(N(kInspector), kInspector)) ReadInspector(ide, s);
  if (s.ISetSection(N(kDialogs), kDialogs)) ReadDialogs(ide, s);
  return layout;
}

// Takes the same sections as ReadSettings. Several writers first refresh the settings from the
// open views, so the views must still exist when this runs.
void WriteSettings(CmainIDE& ide, TStore& s) {
  if (s.ISetSection(N(kMain), kMain)) WriteMain(ide, s);
  if (s.ISetSection(N(kCommon), kCommon)) WriteBits(ide, s, kCommonKeys);
  if (s.ISetSection(N(kFiles), kFiles)) WriteFiles(ide, s);
  if (s.ISetSection(N(kTextEditor), kTextEditor)) WriteTextEditor(ide, s);
  if (s.ISetSection(N(kVisualEditor), kVisualEditor)) WriteVisual(ide, s);
  if (s.ISetSection(N(kPalette), kPalette)) WritePalette(ide, s);
  if (s.ISetSection(N(kInspector), kInspector)) WriteInspector(ide, s);
  if (s.ISetSection(N(kDialogs), kDialogs)) WriteDialogs(ide, s);
}

// --- The window's operations ----------------------------------------------------------------------

void CmainIDE::Load() {
  // These two hold when no store is read: the default page is selected and the visual page keeps
  // the split it has.
  DWORD page = kDefaultPage;
  bool ratioRead = false;
  vgr::SetStockMouse(vgr::smBusy);
  if (!(Options & opNoSettings)) {
    qk_tool::CIDERegistryScanner store;
    if (store.Init()) {
      LogIDEAction(laPlain, nullptr, "používá se INI soubor."_cz, false, true);
      if (ReadSettings(*this, store)) {
        // Only the tabs' placement flags change here; their rectangle is passed back as it is.
        if (Options & opTabsUp) Tabs.Init(Tabs.Rect, vtab::tfTop | vtab::tfLeft);
        // A place kept from a larger screen, or dragged partly off it, is
        // brought inside the screen there is now.
        const vcom::CRect& r = Settings.WindowRect;
        // Only the window gets the corrected place. Settings.WindowRect keeps the rectangle as
        // read.
        NewRect(vwin::WithinWorkArea(vcore::TRect{r.x, r.y, r.width, r.height}));
      }
      // The receivers get the address of a local store, so they may use it only during the call.
      // It has to come before Done, while the store is still open.
      Notify(kNotifyReadSettings, reinterpret_cast<std::uintptr_t>(&store));
      // "trees ratio" is stored as the share of the trees on the left; with
      // the trees on the right the page's split is the other share.
      if (Options & opTreeOnRight) Settings.Visual.TreesRatio = 1.0 - Settings.Visual.TreesRatio;
      // ReadMain has put the stored page here if it was in range.
      page = SettingsPage;
      ratioRead = true;
      store.Done();
    } else {
      LogIDEAction(laPlain, nullptr, "INI soubor nenalezen."_cz, false, true);
    }
  }
  // The source views paint with the text editor's record: they take it
  // with notification 12 of the first selection.
  BuildTextData(Settings.Text, TextData);
  // Runs with or without a store, and after BuildTextData, so the views take up finished fonts and
  // colours.
  FirstEditorSelection(page, Settings.ActiveContext);
  // The panes stand as "tree on right" says only now (notification 12).
  if (qke_scro::CVisualWorkArea* visual = VisualPage(); visual != nullptr && ratioRead)
    visual->SetRatio(Settings.Visual.TreesRatio);
  vgr::SetStockMouse(vgr::smArrow);
}

void CmainIDE::Unload() {
  // Without this option nothing is written, and the store is not even opened.
  if (!(Options & opSaveSettings)) return;
  vgr::SetStockMouse(vgr::smBusy);
  LogIDEAction(laPlain, nullptr, "uložení INI souboru."_cz, false, true);
  qk_tool::CIDERegistryScanner store;
  if (store.Init()) {
    // The open palette's state into its record first.
    qke_pal::CollectPaletteSettings(this, Settings.Palette);
    // The order matters: the palette's state is collected before the sections are written, and the
    // others are notified while the store is still open. If Init fails, all of this is skipped but
    // the pointer is still set back below.
    WriteSettings(*this, store);
    Notify(kNotifyWriteSettings, reinterpret_cast<std::uintptr_t>(&store));
    store.Done();
  }
  vgr::SetStockMouse(vgr::smArrow);
}

bool CmainIDE::QueryIDESettings(DWORD kind, void* data, DWORD& length) {
  if (kind != kQueryVisualColor) return false;
  // The caller asks in two steps: with length 0 it learns the size needed, and data isn't looked
  // at; then it calls again with a buffer of at least that size.
  if (length == 0) {
    length = kQueryValueSize;
    return true;
  }
  // A larger buffer is accepted, but just kQueryValueSize bytes are filled and length stays as the
  // caller gave it.
  if (data == nullptr || length < kQueryValueSize) return false;
  std::memcpy(data, &Settings.VisualColor, kQueryValueSize);
  return true;
}

}  // namespace qke_main
