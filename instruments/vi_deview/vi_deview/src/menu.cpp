// The viewer's run-time pop-up menu: its entries by the offered commands
// (tool_content) and the mode, in the menu's order, with separators
// between the groups of entries and the texts of the run-time message
// file (section data_viewer) over their defaults.
#include <cstring>

#include "qk/cp1250.h"
#include "qk_serv/run_messages.h"
#include "vi_deview/chartwindow.h"
#include "vi_deview/viewer.h"
#include "views/vmenu.h"

namespace vi_deview {

namespace {

// The offered commands that make a menu at all, and the editing entries,
// in chart and in table mode.
constexpr DWORD kChartMenuBits = 0x7FDF;
constexpr DWORD kTableMenuBits = 0x4A57;
// Both edit masks lie wholly inside the menu masks above, so any offered edit bit is enough to
// make a menu. The chart mask covers bits 6 to 14, the table mask bits 6, 9, 11 and 14. Bit 9 has
// no row in the entry table of FillContextMenu.
constexpr DWORD kChartEditBits = 0x7FC0;
constexpr DWORD kTableEditBits = 0x4A40;

// Text and Hot are defaults, used as the fallback arguments when the message file is asked for
// Key.
struct TMenuEntry {
  DWORD Bit;  // the tool_content bit
  const char* Key;
  const char* Text;
  INT Hot;
  DWORD Command;
};

}  // namespace

// Returns false before adding an entry when the mode has no offered command; RunContextMenu then
// shows nothing and reports command 0.
bool CViewer::FillContextMenu(view::CAbstractMenu& menu) {
  const bool table = chart.ViewMode != 0;
  const DWORD offered = chart.ToolContent;
  if ((offered & (table ? kTableMenuBits : kChartMenuBits)) == 0) return false;
  // The section must be chosen before the first add, because the lookups in add pass only the key.
  qk_main::RunMsgScanner.Scanner.SetSection(sizeof kMessageSection - 2, kMessageSection);
  // A separator that is owed but not yet drawn. It is drawn only when a later entry asks to be
  // separated, so the menu can neither start nor end with a line, nor show two in a row.
  bool line = false;
  const auto add = [&](const char* key, const char* text, INT hot, const char* shortcut, DWORD command,
                       bool separate, bool mark) {
    if (separate && line) {
      menu.AddLine();
      line = false;
    }
    // The hot key position has its own key, the text's key with a P added: "_mPrint" gives
    // "_mPrintP".
    const std::string hotKey = std::string(key) + "P";
    const DWORD pos = qk_main::RunMsgScanner.GetKeyHotPos(DWORD(hotKey.size() - 1), hotKey.c_str(), DWORD(hot));
    const char* shown =
        qk_main::RunMsgScanner.GetKeyPMsg(DWORD(std::strlen(key) - 1), key, DWORD(std::strlen(text) - 1), text);
    menu.AddItem(shown, shortcut, std::int32_t(pos), nullptr, nullptr, command);
    if (mark) line = true;
  };
  const bool history = chart.BrowseMode != 0;
  if ((offered & tcChangeMode) != 0)
    add(table ? "_mSetModeChart" : "_mSetModeTable",
        table ? "Přepnout do módu \"Graf\""_cz : "Přepnout do módu \"Tabulka\""_cz, 0, "Alt + M", 2022, false, true);
  if ((offered & tcBrowse) != 0) {
    if (table)
      add(history ? "_mPreviewOff" : "_mPreviewOn", history ? "Vypnout prohlížení"_cz : "Zapnout prohlížení"_cz, 2,
          "Alt + B", 2024, true, false);
    else
      add(history ? "_mTimeCursorOff" : "_mTimeCursorOn",
          history ? "Vypnout časový kurzor"_cz : "Zapnout časový kurzor"_cz, history ? 0 : 1, "Alt + B", 2024, true,
          false);
    // Not separated, so it stays in one group with the browse entry; the owed line is set after
    // both.
    if (history) add("_mStartTime", "Nastavit čas"_cz, 0, "Alt + D", 2023, false, false);
    line = true;
  }
  INT axes = 0;
  if (chart.Axes != nullptr)
    for (vlist::CListElem* a = chart.Axes->first; a != nullptr; a = a->next) ++axes;
  // Arranging needs at least two axes; a missing axis list counts as 0 and drops the entry.
  if (!table && (offered & tcAxesArrange) != 0 && axes > 1)
    add("_mArrange", "Změnit organizaci os"_cz, 1, "Alt + C", 2025, true, true);
  // The right to edit groups wins over the right to change them: one entry appears, and only its
  // command differs.
  if ((offered & tcEditGroups) != 0) add("_mDoSeries", "Skupiny...", 1, "", 1176, true, false);
  else if ((offered & tcChangeGroup) != 0) add("_mDoSeries", "Skupiny...", 1, "", 1175, true, false);
  const TMenuEntry chartEdits[] = {
      {6, "_mDoContent", "Vzhled přístroje..."_cz, 0, 1172}, {7, "_mDoTimeAxis", "Časová osa..."_cz, 1, 1173},
      {8, "_mDoYAxes", "Osy...", 0, 1174},                   {10, "_mDoGrid", "Mřížka..."_cz, 0, 1178},
      {11, "_mDoTabTitle", "Titulek...", 0, 1179},           {12, "_mDoTabLegend", "Legenda...", 0, 1180},
      {13, "_mDoTabValues", "Okno hodnot...", 5, 1182},      {14, "_mDoTabPrint", "Tisková strana..."_cz, 8, 1181},
  };
  const DWORD edits = table ? kTableEditBits : kChartEditBits;
  // An entry needs its bit in the mode's mask and in the offered set. In table mode bit 7 (0x80)
  // is not in 0x4A40, so the time axis entry is left out even when offered. Each entry asks for
  // separation, but the first one uses up the owed line, so the edits stay together, along with
  // the groups entry before them.
  for (const TMenuEntry& e : chartEdits)
    if ((edits & (1u << e.Bit)) != 0 && (offered & (1u << e.Bit)) != 0)
      add(e.Key, e.Text, e.Hot, "", e.Command, true, false);
  if ((offered & edits) != 0) line = true;
  if ((offered & tcPrint) != 0) add("_mPrint", "Tisknout", 1, "Ctrl + P", 2026, true, true);
  if ((offered & tcSettings) != 0) {
    add("_mSaveSettings", "Uložit nastavení"_cz, 0, "", 1235, true, false);
    add("_mLoadSettings", "Načíst nastavení"_cz, 0, "", 1236, false, false);
  }
  menu.InitItems();
  // The start time entry is added only in history mode, hence the test of history before the flag.
  if (history && (readFlags & (1u << 27)) != 0) menu.Disable(2023);
  // Printing is greyed out as long as the viewer has a print copy.
  if (printCopy != nullptr) menu.Disable(2026);
  return true;
}

}  // namespace vi_deview
