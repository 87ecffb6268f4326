// The instrument search: the patterns, the dialog with its kinds and class
// lists, the walk through the administrator's instruments, and the match
// window that marks an instrument through the environment's hub.
#include "qke_dlg/find_instrument.h"

#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/editor_pane.h"
#include "qke_com/instrument_services.h"
#include "qke_com/small_services.h"
#include "qke_dlg/dialog_codes.h"
#include "qke_main/main_ide.h"
#include "rtbase/str.h"
#include "rtbase/wildcard.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"

using namespace qk::literals;

namespace qke_dlg {

namespace {

// Finds instruments by patterns for name, timer and owner, by kind and by class, and shows the
// matches one by one. Search hides the dialog, turns the class list and patterns into a filter,
// and steps through the compiler's administrator until Matches accepts an instrument. ShowMatch
// then runs a second modal window, whose end code decides whether the walk goes on. That window
// can ask the environment to mark the instrument while it stays open. At the end Store writes the
// patterns, kinds and last match to the settings, from which the next search continues.
constexpr const char* kFindTitle = "Vyhledávání přístrojů"_cz;
constexpr const char* kNotFound = "Popsaný přístroj nebyl nalezen"_cz;
constexpr const char* kNoMore = "Žádný další přístroj nebyl nalezen"_cz;
constexpr const char* kFoundTitle = "Nalezený přístroj"_cz;
constexpr const char* kRowLabels[4] = {"Třída:"_cz, "Jméno:"_cz, "Časovač:"_cz, "Vlastník:"_cz};
// The first entry of the environment's class table that the class list
// shows (the entries before are the core's own).
constexpr std::uint32_t kFirstListedClass = 12;
// The core's timers and panel, listed first with their system icons.
constexpr const char* kCoreClasses[4] = {"iterator", "panel", "selector", "sequencer"};

// Design units (1/96 inch).
constexpr std::int32_t kFindW = 350, kFindH = 160, kFindEditX = 76, kFindEditW = 157, kFindEditH = 19;
constexpr std::int32_t kFindButtonX = 250, kFindButtonW = 90, kFindButtonH = 23;
// The class lists start at 165, below the dialog's height of 160, so they exist from the start but
// stay out of sight until the dialog is made taller.
constexpr std::int32_t kFindGroupY = 68, kFindGroupH = 88, kFindListY = 165, kFindListW = 130, kFindListH = 200;
constexpr std::int32_t kFoundW = 355, kFoundH = 150, kFoundValueX = 60, kFoundIconNameX = 88;
// Room a row needs besides its text: the value's start, the right margin of 6 and 4 to spare. That
// gives 88 + 6 + 4 = 98 for the class row, which has the icon in front, and 60 + 6 + 4 = 70 for
// the others.
constexpr std::int32_t kFoundClassExtra = 98, kFoundTextExtra = 70, kFoundAreaButtonW = 110;
constexpr const char* kFoundHint = "Nalezený přístroj může být označen v následujících plochách:"_cz;
// The height in units once the class lists are shown, before the frame is added. The lists end at
// 165 + 200 = 365, so 22 units remain below them.
constexpr std::int32_t kFoundLowerH = 387;
constexpr std::uint32_t kFindStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;

std::int32_t TextW(const std::string& s) {
  return vgr::GetTextW2(vgr::DefaultFont(), std::uint32_t(s.size()), s.c_str());
}

std::string Bounded(const char* s) { return s != nullptr ? std::string(s, strnlen(s, kFindPatternHigh)) : ""; }

// The instrument's class name and small icon from the environment's class
// table.
void ClassOf(const qk_vinst::CInstrument* i, std::string& name, vgr::TIcon& icon) {
  name.clear();
  icon = nullptr;
  qke_com::CcomIDE* ide = qke_com::TheIDE;
  if (ide == nullptr || ide->InstrumentServices == nullptr || i->ClassHandle < 0) return;
  const qke_com::CInstrumentServices& s = *ide->InstrumentServices;
  if (qk::DWORD(i->ClassHandle) >= s.ClassCount || s.ClassTable == nullptr) return;
  name = s.ClassTable[i->ClassHandle].Name;
  icon = s.ClassTable[i->ClassHandle].SmallIcon;
}

std::string TimerText(const qk_vinst::CInstrument* i) {
  char text[kFindPatternHigh + 1] = {};
  i->TimerInfo.ToString(kFindPatternHigh, text, i->PCompiler, false);
  return text;
}

}  // namespace

bool IsWildcardPattern(const char* pattern) {
  return pattern != nullptr && (std::strchr(pattern, '?') != nullptr || std::strchr(pattern, '*') != nullptr);
}

// With a wildcard the pattern goes to StrMatch; without one it may occur anywhere in the text, and
// position 0 is a hit too, hence >= 0. Both strings are cut to kFindPatternHigh characters, so
// anything beyond that does not count.
bool PatternMatches(const char* text, const char* pattern, bool wildcard) {
  const std::string t = Bounded(text), p = Bounded(pattern);
  if (wildcard) return rtbase::StrMatch(qk::DWORD(t.size()), t.c_str(), qk::DWORD(p.size()), p.c_str());
  return rtbase::StrFind(qk::DWORD(t.size()), t.c_str(), qk::DWORD(p.size()), p.c_str()) >= 0;
}

// --- The match window ----------------------------------------------------------------------------

CFoundInstrumentWindow::CFoundInstrumentWindow(qk_vinst::CInstrument* instrument, const char* className,
                                               vgr::TIcon icon, const char* timer, const char* owner)
    : Instrument(instrument), ClassName(className), Name(instrument->Name.Text), Timer(timer), Owner(owner) {
  // The width starts from the design and grows for the longest row or the hint, so long names are
  // not cut off.
  std::int32_t w = DesignUnits(kFoundW);
  w = std::max(w, TextW(ClassName) + DesignUnits(kFoundClassExtra));
  for (const std::string* s : {&Name, &Owner, &Timer}) w = std::max(w, TextW(*s) + DesignUnits(kFoundTextExtra));
  const std::int32_t line = vgr::GetTextD(vgr::DefaultFont()) + 2, x0 = DesignUnits(6), vx = DesignUnits(kFoundValueX);
  w = std::max(w, TextW(kFoundHint) + 2 * x0);
  const std::int32_t bh = DesignUnits(kFindButtonH);
  // 150 units high, or as high as the rows and both button rows need in
  // the display's font.
  const std::int32_t areaY = DesignUnits(6) + 4 * line + DesignUnits(12) + line + DesignUnits(2);
  // With a text line of 18 and one pixel to the unit, areaY is 6 + 72 + 12 + 18 + 2 = 110 and the
  // height 110 + 46 + 14 = 170. Up to a line of 14 the 150 units are enough.
  const std::int32_t h = std::max(DesignUnits(kFoundH), areaY + 2 * bh + DesignUnits(14));
  Init(vcore::TRect{0, 0, w, h}, kFindStyle, kFoundTitle);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  NewRect(vcore::TRect{0, 0, w + (Rect.w - cw), h + (Rect.h - ch)});
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::DefaultIconHandle), static_cast<vgr::TIcon>(qk_main::DefaultIconHandleBig));
  const std::string* values[4] = {&ClassName, &Name, &Timer, &Owner};
  for (int r = 0; r < 4; ++r) {
    const std::int32_t y = DesignUnits(6) + r * line;
    Labels[r].Init(vcore::TRect{x0, y, vx - x0, line}, kRowLabels[r]);
    // The class name starts further right because the class icon, 20 units wide, sits at the
    // normal value position.
    const std::int32_t x = r == 0 ? DesignUnits(kFoundIconNameX) : vx;
    Values[r].Init(vcore::TRect{x, y, w - x - x0, line}, values[r]->c_str());
    Register(&Labels[r]);
    Register(&Values[r]);
  }
  ClassIcon.Init(vcore::TRect{vx, DesignUnits(6), DesignUnits(20), line}, icon);
  Register(&ClassIcon);
  std::int32_t y = DesignUnits(6) + 4 * line + DesignUnits(4);
  Line.Init(vcore::TRect{0, y, w, DesignUnits(2)});
  Register(&Line);
  y += DesignUnits(6);
  Hint.Init(vcore::TRect{x0, y, w - 2 * x0, line}, kFoundHint);
  Register(&Hint);
  y += line + DesignUnits(2);
  // Three buttons of 110 with gaps of 4 and margins of 6 take 350 units and so fit the least width
  // of 355. Wider buttons would need a wider window.
  const std::int32_t bw = DesignUnits(kFoundAreaButtonW);
  MarkLayout.Init(vcore::TRect{x0, y, bw, bh}, "Grafický editor"_cz, kCmMarkLayout);
  MarkVisibility.Init(vcore::TRect{x0 + bw + DesignUnits(4), y, bw, bh}, "Strom viditelnosti", kCmMarkVisibility);
  MarkTiming.Init(vcore::TRect{x0 + 2 * (bw + DesignUnits(4)), y, bw, bh}, "Strom časování"_cz, kCmMarkTiming);
  const std::int32_t by = h - bh - DesignUnits(6), nw = DesignUnits(kFindButtonW);
  Next.Init(vcore::TRect{w - x0 - nw, by, nw, bh}, "Vyhledat další"_cz, kCmFindNext, true);
  Close.Init(vcore::TRect{w - x0 - 2 * nw - DesignUnits(6), by, nw, bh}, "Zavřít"_cz, kCmCancel);
  for (view::CView* v : std::initializer_list<view::CView*>{&MarkLayout, &MarkVisibility, &MarkTiming, &Close, &Next})
    Register(v);
}

void CFoundInstrumentWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == vcore::cmClose) event->Code = kCmCancel;
    // A non-zero value marks one of the three area commands; other commands pass on to the code
    // below.
    std::uint32_t flags = 0;
    if (event->Code == kCmMarkLayout) flags = kMarkLayout;
    if (event->Code == kCmMarkVisibility) flags = kMarkVisibilityTree;
    if (event->Code == kCmMarkTiming) flags = kMarkTimingTree;
    if (flags != 0) {
      StopEvent(event);
      // The window stays open; the editors mark the instrument.
      if (qke_com::TheIDE != nullptr) {
        // The pair lives on the stack and is passed by address, so a receiver of the notice must
        // read it during the call and not keep the pointer.
        qke_com::TNotifyPair pair{reinterpret_cast<std::uintptr_t>(Instrument), flags};
        qke_com::TheIDE->Notify(qke_com::ncSelect, reinterpret_cast<std::uintptr_t>(&pair));
      }
      return;
    }
    if (event->Code == kCmFindNext) {
      StopEvent(event);
      // Ends the modal run with a code of its own, by which Search tells "next" from closing.
      EndModal(kCmFindNext);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Codes other than Cancel and Find Next start the run again, so Search has just these two outcomes
// to tell apart.
std::uint32_t CFoundInstrumentWindow::Exec() {
  std::uint32_t code = 0;
  do {
    code = vwin::CWindow::Exec();
  } while (code != kCmCancel && code != kCmFindNext);
  return code;
}

// --- The dialog ----------------------------------------------------------------------------------

CFindInstrumentDialog::CFindInstrumentDialog(TFindSettings& settings, qk_comp::CCompiler* compiler)
    : Settings(settings), Compiler(compiler) {
  const vcore::TRect size = DesignRect(0, 0, kFindW, kFindH);
  Init(vcore::TRect{0, 0, size.w, size.h}, kFindStyle, kFindTitle);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  NewRect(vcore::TRect{0, 0, size.w + (Rect.w - cw), size.h + (Rect.h - ch)});
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::DefaultIconHandle), static_cast<vgr::TIcon>(qk_main::DefaultIconHandleBig));
  struct TRow {
    vcont::CEditBox* Box;
    vcont::CSelectableText* Label;
    const char* Text;
    const char* Value;
    std::int32_t Y;
  } rows[3] = {{&NameBox, &NameLabel, "Jméno:"_cz, settings.NamePattern, 5},
               {&TimerBox, &TimerLabel, "Časovač:"_cz, settings.TimerPattern, 25},
               {&OwnerBox, &OwnerLabel, "Vlastník:"_cz, settings.OwnerPattern, 45}};
  for (TRow& r : rows) {
    // The stored pattern is bounded before it becomes the field's text, and the field itself takes
    // the same limit, so what is typed fits the settings again in Store.
    r.Box->Init(DesignRect(kFindEditX, r.Y, kFindEditW, kFindEditH), kFindPatternHigh, Bounded(r.Value).c_str());
    // Return in a field goes on to the dialog: "Vyhledat", the default
    // button, searches.
    vcont::PassEnterToOwners(r.Box);
    r.Label->Init(DesignRect(6, r.Y, kFindEditX - 8, kFindEditH), r.Text, r.Box);
    Register(r.Label);
    Register(r.Box);
  }
  KindsGroup.Init(DesignRect(6, kFindGroupY, kFindEditX + kFindEditW - 6, kFindGroupH), "Jaké přístroje vyhledávat"_cz);
  const std::uint32_t k = settings.Kinds;
  Timers = KindsGroup.AddCheckBox(31, "Časovače"_cz, WordTest(fkTimers, k));
  Untimed = KindsGroup.AddCheckBox(31, "Nečasované"_cz, WordTest(fkUntimed, k));
  Panels = KindsGroup.AddCheckBox(31, "Panely", WordTest(fkPanels, k));
  Invisible = KindsGroup.AddCheckBox(31, "Neviditelné"_cz, WordTest(fkInvisible, k));
  Others = KindsGroup.AddCheckBox(31, "Ostatní"_cz, WordTest(fkOthers, k));
  Register(&KindsGroup);
  SearchButton.Init(DesignRect(kFindButtonX, 5, kFindButtonW, kFindButtonH), "Vyhledat", kCmOK, true);
  CancelButton.Init(DesignRect(kFindButtonX, 33, kFindButtonW, kFindButtonH), vmsg_::_Cancel, kCmCancel);
  ClassesButton.Init(DesignRect(kFindButtonX, 61, kFindButtonW, kFindButtonH), "Třídy přístrojů"_cz, kCmClassLists);
  Register(&SearchButton);
  Register(&CancelButton);
  Register(&ClassesButton);
  // The class lists below the visible area.
  Available.Init(DesignRect(6, kFindListY, kFindListW, kFindListH));
  Chosen.Init(DesignRect(kFindW - 6 - kFindListW, kFindListY, kFindListW, kFindListH));
  Available.Receiver = this;
  Chosen.Receiver = this;
  // Fills the gap between the lists: the left one ends at 136, the button runs from 142 to 208,
  // and the right one starts at 214.
  AddButton.Init(DesignRect(kFindListW + 12, kFindListY + 40, kFindW - 2 * kFindListW - 24, kFindButtonH),
                 "» Přidat »"_cz, kCmAddClass);
  RemoveButton.Init(DesignRect(kFindListW + 12, kFindListY + 70, kFindW - 2 * kFindListW - 24, kFindButtonH),
                    "Odstranit", kCmRemoveClass);
  for (view::CView* v : std::initializer_list<view::CView*>{&Available, &Chosen, &AddButton, &RemoveButton}) Register(v);
  // Must stay in the order of kCoreClasses, as the loop pairs names and icons by index.
  const vgr::TIcon coreIcons[4] = {qk_bmp::sicIterator, qk_bmp::sicPanel, qk_bmp::sicSelector, qk_bmp::sicSequencer};
  for (int i = 0; i < 4; ++i) Available.AddString(kCoreClasses[i], coreIcons[i]);
  qke_com::CcomIDE* ide = qke_com::TheIDE;
  if (ide != nullptr && ide->InstrumentServices != nullptr && ide->InstrumentServices->ClassTable != nullptr) {
    const qke_com::CInstrumentServices& s = *ide->InstrumentServices;
    // Table entries with an empty name are skipped; they would give blank lines.
    for (qk::DWORD c = kFirstListedClass; c < s.ClassCount; ++c)
      if (s.ClassTable[c].Name[0] != '\0') Available.AddString(s.ClassTable[c].Name, s.ClassTable[c].SmallIcon);
  }
  // The last search's name is proposed selected: a typed name replaces it.
  NameBox.Select();
  NameBox.SelectText(0, std::uint32_t(NameBox.Text().size()));
}

// A class already chosen is left alone, compared by its text. The line stays in the available
// list, so the two lists are not exclusive.
void CFindInstrumentDialog::AddChosen() {
  const vcont::TListItem* item = Available.Item(Available.GetSel());
  if (item == nullptr) return;
  for (std::int32_t i = 0; i < Chosen.Count(); ++i)
    if (Chosen.Item(i)->Text == item->Text) return;
  const std::int32_t at = Chosen.AddString(item->Text.c_str(), item->Icon);
  Chosen.SetSel(at);
  Chosen.InvalidateView();
}

void CFindInstrumentDialog::RemoveChosen() {
  const std::int32_t at = Chosen.GetSel();
  if (at < 0) return;
  Chosen.DeleteIndex(at + 1);
  // The next line moves up into the selection; after removing the last line, the new last one is
  // selected.
  if (Chosen.Count() > 0) Chosen.SetSel(std::min(at, Chosen.Count() - 1));
  Chosen.InvalidateView();
}

// An empty choice means every class. Otherwise names are resolved to handles, and a handle that
// does not fit the set is dropped; if none fits, the set stays empty and nothing will match.
TInstrumentFilter CFindInstrumentDialog::PrepareFilter() const {
  TInstrumentFilter f;
  if (Chosen.Count() == 0) {
    f.Classes.set();
  } else {
    for (std::int32_t i = 0; i < Chosen.Count(); ++i) {
      const std::string& name = Chosen.Item(i)->Text;
      const qk::DWORD h = qk_main::PInstrumentManager != nullptr
                              ? qk_main::PInstrumentManager->GetClassHandle(qk::DWORD(name.size()), name.c_str())
                              : qk_serv::kNoClassHandle;
      if (h < kClassSetSize) f.Classes.set(h);
    }
  }
  f.NameWildcard = IsWildcardPattern(NameBox.Text().c_str());
  f.TimerWildcard = IsWildcardPattern(TimerBox.Text().c_str());
  f.OwnerWildcard = IsWildcardPattern(OwnerBox.Text().c_str());
  return f;
}

// The three patterns and the class must fit first. Invisible and Untimed then act as extra
// permissions, while exactly one of Timers, Panels and Others has the last word. An untimed,
// invisible panel therefore needs Invisible, Untimed and Panels ticked; a visible, timed one needs
// just Panels. An instrument with both the timer and the panel option is judged as a timer.
bool CFindInstrumentDialog::Matches(qk_vinst::CInstrument* i, const TInstrumentFilter& f) const {
  if (!PatternMatches(i->Name.Text, NameBox.Text().c_str(), f.NameWildcard)) return false;
  if (!PatternMatches(TimerText(i).c_str(), TimerBox.Text().c_str(), f.TimerWildcard)) return false;
  if (!PatternMatches(i->OwnerName, OwnerBox.Text().c_str(), f.OwnerWildcard)) return false;
  // The handle is checked against both ends before test(), which throws on an index outside the
  // set.
  if (i->ClassHandle < 0 || std::size_t(i->ClassHandle) >= kClassSetSize || !f.Classes.test(std::size_t(i->ClassHandle)))
    return false;
  // Visible: the view that shows it (its window when it has one of its
  // own) has an owner.
  const view::CView* shown = qk_tool::GetViewFromInstr(i);
  if ((shown == nullptr || shown->Owner == nullptr) && !Invisible->Checked()) return false;
  if (!qke_com::IsInstrumentTimed(i) && !Untimed->Checked()) return false;
  if (i->InstrumentOptions & qk_vinst::ioTimer) return Timers->Checked();
  if (i->InstrumentOptions & qk_vinst::ioPanel) return Panels->Checked();
  return Others->Checked();
}

std::uint32_t CFindInstrumentDialog::ShowMatch(qk_vinst::CInstrument* instrument) {
  std::string className;
  vgr::TIcon icon = nullptr;
  ClassOf(instrument, className, icon);
  CFoundInstrumentWindow window(instrument, className.c_str(), icon, TimerText(instrument).c_str(),
                                instrument->OwnerName);
  // Stays Cancel if there is no view to run the window from, which ends the search instead of
  // looping on unseen matches.
  std::uint32_t code = kCmCancel;
  view::CNodeView* runner = Owner != nullptr ? Owner : view::PBackground;
  if (runner != nullptr) {
    // A negative MatchX means there is no position to reuse, so the window is centred. Later
    // matches open where the user left the previous one.
    if (MatchX < 0) {
      code = runner->RunModal(&window, view::rmCenterOwner);
    } else {
      window.NewRect(vcore::TRect{MatchX, MatchY, window.Rect.w, window.Rect.h});
      code = runner->RunModal(&window, view::rmAsIs);
    }
  }
  // Read before Done, while the window still has its place.
  MatchX = window.Rect.x;
  MatchY = window.Rect.y;
  MatchCode = code;
  window.Done();
  return code;
}

void CFindInstrumentDialog::Store(qk_vinst::CInstrument* current) {
  std::uint32_t kinds = 0;
  if (Timers->Checked()) WordIncl(kinds, fkTimers);
  if (Untimed->Checked()) WordIncl(kinds, fkUntimed);
  if (Panels->Checked()) WordIncl(kinds, fkPanels);
  if (Invisible->Checked()) WordIncl(kinds, fkInvisible);
  if (Others->Checked()) WordIncl(kinds, fkOthers);
  Settings.Kinds = kinds;
  auto copy = [](char* to, const std::string& from) {
    const std::size_t n = std::min<std::size_t>(from.size(), kFindPatternHigh);
    // At most kFindPatternHigh characters are copied and the terminator follows them, so the
    // target arrays need kFindPatternHigh + 1 bytes.
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
  };
  copy(Settings.NamePattern, NameBox.Text());
  copy(Settings.TimerPattern, TimerBox.Text());
  copy(Settings.OwnerPattern, OwnerBox.Text());
  Settings.Classes = PrepareFilter().Classes;
  // A search without a match keeps the earlier starting point.
  if (current != nullptr) Settings.LastVisited = current;
}

// Runs to its end inside the OK command: each round finds one instrument and waits in ShowMatch
// for the user's answer.
void CFindInstrumentDialog::Search() {
  Hide();
  qk_vinst::CInstrument* current = nullptr;
  bool shown = false;
  for (;;) {
    const TInstrumentFilter filter = PrepareFilter();
    qk_vinst::CInstrument* i = nullptr;
    bool have = false;
    if (Compiler != nullptr) {
      qk_comp::CInstrumentAdministrator& a = Compiler->Administrator;
      if (current != nullptr) {
        // Find confirms that the instrument is still in the administrator before GetNext steps on
        // from it. GetNext moves i itself forward, so the start is not matched a second time.
        i = current;
        have = a.Find(i) && a.GetNext(i);
      } else if (Settings.LastVisited != nullptr && a.Find(Settings.LastVisited)) {
        i = Settings.LastVisited;
        have = a.Find(i) && a.GetNext(i);
      } else {
        have = a.GetFirst(i);
      }
      while (have && i != nullptr && !Matches(i, filter)) have = a.GetNext(i);
    }
    if (!have || i == nullptr) {
      // The wording depends on whether this search has already shown a match.
      LastMessage = shown ? kNoMore : kNotFound;
      vdlg::DoMessageBox(this, kFindTitle, LastMessage.c_str(), nullptr, nullptr, vdlg::mbOK, vdlg::miStop);
      break;
    }
    current = i;
    shown = true;
    if (ShowMatch(i) != kCmFindNext) break;
  }
  // Store reads the fields and check boxes, so it must run before the dialog ends. Cancel is the
  // code that Exec lets through.
  Store(current);
  EndModal(kCmCancel);
}

void CFindInstrumentDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == vcore::cmClose) event->Code = kCmCancel;
    // The pointer is just compared with the list's address and not followed, because other
    // commands may carry something else in Data.
    auto* sender = static_cast<view::CView*>(event->Data);
    // Confirming a line of the available list does the same as the add button.
    if (sender == &Available && event->Code == vcont::ncSelectionConfirmed) event->Code = kCmAddClass;
    switch (event->Code) {
      case kCmOK:
        StopEvent(event);
        Search();
        return;
      case kCmClassLists: {
        StopEvent(event);
        // The enlargement is meant to happen once; the button stays disabled from here on.
        ClassesButton.SetDisable(true);
        std::int32_t fx = 0, fy = 0;
        GetFrameOffsets(fx, fy);
        // Six frame heights, two zoom-frame widths, the title and the lists.
        NewRect(vcore::TRect{Rect.x, Rect.y, Rect.w, 6 * fx + 2 * fx + (fy - fx) + DesignUnits(kFoundLowerH)});
        InvalidateView();
        return;
      }
      case kCmAddClass:
        StopEvent(event);
        AddChosen();
        return;
      case kCmRemoveClass:
        StopEvent(event);
        RemoveChosen();
        return;
      default:
        break;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CFindInstrumentDialog::Exec() {
  std::uint32_t code = 0;
  do {
    code = vwin::CWindow::Exec();
  } while (code != kCmCancel);
  return code;
}

void FindInstrument(view::CNodeView* owner, bool searchNow) {
  // Gives null both when there is no environment and when it is of another type; either way no
  // dialog opens.
  auto* ide = dynamic_cast<qke_main::CmainIDE*>(qke_com::TheIDE);
  if (ide == nullptr) return;
  CFindInstrumentDialog dialog(ide->FindSettings, ide->Compiler);
  // The command is made before the modal run and takes the same path as the search button, so the
  // search uses the stored patterns without waiting for input.
  if (searchNow) dialog.MakeEvent(vcore::evBroadcast, kCmOK);
  RunDialog(owner != nullptr ? owner : ide, &dialog);
  dialog.Done();
}

}  // namespace qke_dlg
