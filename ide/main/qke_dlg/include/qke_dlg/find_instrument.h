// The instrument search (namespace qke_dlg): a modal dialog in which the
// engineer describes the instruments sought by name, timer and owner
// patterns, by kind and by class; the search walks the application's
// instruments in the instrument administrator's order and shows each
// match in a small modal window, from which the instrument can be marked
// in the layout editor or one of the two trees (notification 103 through
// the environment's hub) or the search goes on. The criteria are kept in
// the environment's find settings when a search ends; Cancel keeps them.
//
// Patterns: a pattern holding "?" or "*" is a wildcard pattern that must
// match the whole text without regard to case ("*" matches every text,
// also the empty one); any other pattern must occur in the text with the
// same letter case (the empty pattern occurs in every text but the empty
// one).
//
// Ownership: FindInstrument makes and ends its windows; the instruments
// are the compiler's. Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "qke_dlg/find_settings.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
}

namespace qke_dlg {

// The dialog's commands and the match window's.
enum : std::uint32_t {
  kCmClassLists = 3050,
  kCmAddClass = 3060,
  kCmRemoveClass = 3061,
  kCmMarkLayout = 1000,
  kCmMarkVisibility = 1001,
  kCmMarkTiming = 1002,
  kCmFindNext = 226,
};
// The mark flags of notification 103 for the three areas.
inline constexpr std::uint32_t kMarkLayout = 0x40000;
inline constexpr std::uint32_t kMarkVisibilityTree = 0x610000;
inline constexpr std::uint32_t kMarkTimingTree = 0x620000;

// The tests of one search step: the class set and which patterns are
// wildcard patterns.
struct TInstrumentFilter {
  std::bitset<kClassSetSize> Classes;
  bool NameWildcard = false, TimerWildcard = false, OwnerWildcard = false;
};
// Whether a pattern is a wildcard pattern; whether a text matches it.
bool IsWildcardPattern(const char* pattern);
bool PatternMatches(const char* text, const char* pattern, bool wildcard);

class CFindInstrumentDialog;

// The window that shows one match.
class CFoundInstrumentWindow : public vwin::CWindow {
 public:
  CFoundInstrumentWindow(qk_vinst::CInstrument* instrument, const char* className, vgr::TIcon icon,
                         const char* timer, const char* owner);
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until "Zavřít", "Vyhledat další" or the close request.
  std::uint32_t Exec() override;
  qk_vinst::CInstrument* Instrument = nullptr;
  std::string ClassName, Name, Timer, Owner;
  vcont::CButton MarkLayout, MarkVisibility, MarkTiming, Close, Next;
  vcont::CIconView ClassIcon;
  vcont::CStaticText Labels[4], Values[4], Hint;
  vcont::CShadedLine Line;
};

class CFindInstrumentDialog : public vwin::CWindow {
 public:
  // The dialog over the criteria and the compiler whose instruments it
  // searches (null: none is found).
  CFindInstrumentDialog(TFindSettings& settings, qk_comp::CCompiler* compiler);
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs the framework's Exec until the dialog ends (5).
  std::uint32_t Exec() override;
  // The search (command 4).
  void Search();
  // Whether an instrument matches the controls' criteria under the filter.
  bool Matches(qk_vinst::CInstrument* instrument, const TInstrumentFilter& filter) const;
  TInstrumentFilter PrepareFilter() const;

  TFindSettings& Settings;
  qk_comp::CCompiler* Compiler = nullptr;
  vcont::CEditBox NameBox, TimerBox, OwnerBox;
  vcont::CSelectableText NameLabel, TimerLabel, OwnerLabel;
  vcont::CButtonGroup KindsGroup;
  vcont::CCheckBox *Timers = nullptr, *Untimed = nullptr, *Panels = nullptr, *Invisible = nullptr,
                   *Others = nullptr;
  vcont::CButton SearchButton, CancelButton, ClassesButton, AddButton, RemoveButton;
  vcont::CListBox Available, Chosen;
  // Where the previous match window was left (-1 while none was shown in
  // this run) and how it was closed.
  std::int32_t MatchX = -1, MatchY = -1;
  std::uint32_t MatchCode = 0;
  // The texts of the message boxes shown (for the environment's log).
  std::string LastMessage;

 private:
  void AddChosen();
  void RemoveChosen();
  std::uint32_t ShowMatch(qk_vinst::CInstrument* instrument);
  void Store(qk_vinst::CInstrument* current);
};

// Runs the search dialog over the environment's criteria and compiler,
// centred on the owner; searchNow: the search starts at once with the
// stored criteria (find next).
void FindInstrument(view::CNodeView* owner, bool searchNow = false);

}  // namespace qke_dlg
