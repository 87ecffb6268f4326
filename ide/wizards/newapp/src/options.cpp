// The new-application wizard's options with their defaults, the switching
// methods, and the panel list of page 5 with its key names.
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qkw_newa/wizard.h"
#include "views/vscreen.h"

using namespace qk::literals;

namespace qkw_newa {

const char* const kWizardName = "Průvodce novou aplikací"_cz;

namespace {

constexpr const char* kDefaultFileName = "nová aplikace.qk"_cz;
constexpr char kPanelPrefix[] = "panel_";
constexpr INT kPositionMargin = 20;

// Needs room for high + 1 bytes: strncpy leaves no terminator when the text is high characters or
// longer, so one is written at to[high].
void Copy(char* to, std::size_t high, const char* from) {
  std::strncpy(to, from, high);
  to[high] = '\0';
}

}  // namespace

// The order matters: DefaultPanel gives panel n the entry n - 1, so panel 1 gets f1.
const char* const KeyNames[kKeyNames] = {
    "f1",       "f2",   "f3",  "f4",  "f5",     "f6",     "f7",        "f8",   "f9",   "f10",   "f11",
    "f12",      "0",    "1",   "2",   "3",      "4",      "5",         "6",    "7",    "8",     "9",
    "a",        "b",    "c",   "d",   "e",      "f",      "g",         "h",    "i",    "j",     "k",
    "l",        "m",    "n",   "o",   "p",      "q",      "r",         "s",    "t",    "u",     "v",
    "w",        "x",    "y",   "z",   "esc",    "enter",  "up",        "down", "left", "right", "pageup",
    "pagedown", "home", "end", "tab", "delete", "insert", "backspace", "space"};
const char* const EventWords[kEventWords] = {"press", "release", "repeat", "state"};
const char* const FlagWords[kFlagWords] = {"", "lshift", "rshift", "ctrl", "alt"};

// Methods come in pairs, with and without hot keys, that share one element. Keys alone, or an
// unknown number, give seNone.
TSwitchElement SwitchElementOf(INT method) {
  switch (method) {
    case smTabsAndKeys:
    case smTabs:
      return seTabs;
    case smMenuAndKeys:
    case smMenu:
      return seMenu;
    case smToggleAndKeys:
    case smToggle:
      return seToggle;
    case smButtonsAndKeys:
    case smButtons:
      return seButtons;
    case smAreasAndKeys:
    case smAreas:
      return seAreas;
    default:
      return seNone;
  }
}

// Relies on the methods with hot keys being numbered without a gap from smTabsAndKeys to
// smKeysOnly.
bool HasHotKeys(INT method) { return method >= smTabsAndKeys && method <= smKeysOnly; }

TApplicationOptions::TApplicationOptions() {
  Copy(FileName, kNameHigh, kDefaultFileName);
  MainPanelX = vcore::HeightOfFrame + vcore::ZoomFrameWidth + kPositionMargin;
  MainPanelY = vcore::HeightOfFrame + vcore::ZoomFrameWidth + vcore::WinTitleSize + kPositionMargin;
}

TApplicationOptions::~TApplicationOptions() { FreePanels(Panels); }

// Panel 1 becomes panel_1 with press and f1. Past kPanelsWithKeys, the event and key stay empty.
void DefaultPanel(CPanelListElem& panel, INT index) {
  Copy(panel.Name, kNameHigh, (kPanelPrefix + std::to_string(index)).c_str());
  panel.Flags[0] = '\0';
  if (index >= 1 && index <= kPanelsWithKeys) {
    Copy(panel.Event, kWordHigh, EventWords[0]);
    Copy(panel.Key, kWordHigh, KeyNames[index - 1]);
  } else {
    panel.Event[0] = '\0';
    panel.Key[0] = '\0';
  }
}

// Trims or extends at the end, so the panels that stay keep their edited names and keys. Going
// from 3 panels to 5 adds panel_4 and panel_5. A negative count empties the list.
void FitPanels(vlist::CBList& panels, INT count) {
  if (count < 0) count = 0;
  while (INT(panels.count) > count) {
    vlist::CBListElem* last = panels.last;
    // The element is located first because Remove takes no argument, and it is deleted only after
    // it is unlinked.
    panels.Locate(last);
    panels.Remove();
    delete static_cast<CPanelListElem*>(last);
  }
  for (INT i = INT(panels.count) + 1; i <= count; ++i) {
    auto* p = new CPanelListElem;
    DefaultPanel(*p, i);
    panels.Append(p);
  }
}

void FreePanels(vlist::CBList& panels) { FitPanels(panels, 0); }

}  // namespace qkw_newa
