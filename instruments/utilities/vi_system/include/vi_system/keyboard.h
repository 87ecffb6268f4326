// The keyboard, class "keyboard" of vi_system: an application's reaction
// to keys pressed anywhere in its windows. It has no view of its own: it
// hooks the framework's key events (the kinds its items name) and compares
// each with its items (event kinds, modifier keys, a key). Every matching
// item evaluates its expression (OnOutput may change the result, which is
// written to the instrument's output), sets its boolean output and
// activates its receivers; after them the instrument's receivers. A
// condition switches the whole instrument off. Hooked events go on to
// their targets.
//
// Key codes (the framework's): the character in bits 0 to 7, the virtual
// key in bits 8 to 15, the left Shift, Ctrl, Alt and the right Shift in
// bits 16 to 19. Before an item's key is compared the code is normalised
// (NormalizeKey); its lists of combinations name Shift, and either Shift
// counts for it.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release; it owns its expressions, items and receivers lists. Its
// event hook is forgotten in the reset and in Done, so it never outlives
// the instrument. Threads: the GUI thread. Errors: ReadSelf answers false
// with the message; a failing OnOutput is a run-time error.
#pragma once

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"

namespace vi_system {

using qk::DWORD;
using qk::INT;

// Event kinds of the items (the framework's key event kinds).
enum : DWORD { ekPress = 1u << 0, ekRelease = 1u << 1, ekRepeat = 1u << 2, ekState = 1u << 3 };
// Modifier keys of the items, and where key codes carry them.
enum : DWORD { mkLeftShift = 1u << 0, mkCtrl = 1u << 1, mkAlt = 1u << 2, mkRightShift = 1u << 3 };
inline constexpr DWORD kModifierShift = 16;
inline constexpr DWORD kModifierMask = 0xF0000;
inline constexpr DWORD kKeyHigh = 63;
// Logic of an item's output.
enum : DWORD { lgSetTrue = 0, lgSetFalse = 1 };

// The named keys: their names, in order, and their codes.
inline constexpr DWORD kNamedKeys = 27;
extern const char kKeyNames[];  // "f1;f2;...;space"
extern const DWORD NamedKeyCodes[kNamedKeys];
// The code of a named key (exact, case-sensitive), or 0.
DWORD NamedKeyCode(const char* text);

// A key event's code normalised: a canonical key code (the modifiers off
// where they only alter it), or no key code (0) with the character it
// stands for.
struct TNormalKey {
  DWORD Code = 0;
  char Character = 0;
};
TNormalKey NormalizeKey(DWORD code);

class CKeyItem : public vlist::CListElem {
 public:
  DWORD Events = 0;
  DWORD Flags = 0;
  char Key[kKeyHigh + 1] = {};
  qk_expr::TExprTreeRecord* Expression = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  DWORD Logic = lgSetTrue;
  vlist::CList Receivers;
  DWORD KeyCode = 0;

  // Whether the item matches a key event of the kind with the code.
  bool Matches(DWORD kind, DWORD code) const;
};

inline constexpr DWORD kKeyboardInstrumentOptions =
    qk_vinst::ioInvisible | qk_vinst::ioNoTabSelect | qk_vinst::ioNoAccess;
// Method group 1 only: Enable, Disable, IsEnabled.
inline constexpr DWORD kKeyboardSystemMethods = 1u << 1;

class CKeyboard : public qk_vinst::CInstrument {
 public:
  CKeyboard();
  ~CKeyboard() override;

  // --- Fields, in their order ----------------------------------------------------------
  qk_expr::TExprTreeRecord* Condition = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  vlist::CList Receivers;
  vlist::CList Items;  // CKeyItem
  INT OnOutputId = -1;
  DWORD HookMask = 0;
  bool Enabled = true;

  // --- The base's operations it overrides, in slot order --------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InstrumentEnable() override;
  void InstrumentDisable() override;
  bool InstrumentIsEnabled() override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;

 private:
  void Reset();
  void FreeItems();
  void Hook();
  void Unhook();
  bool ReadEntry(DWORD high, char* err, const char* word);
  bool ReadItem(DWORD high, char* err);
  bool ReadItemEntry(DWORD high, char* err, CKeyItem& item, const char* word);
  bool ReadList(DWORD high, char* err, const char* names, DWORD& bits);
  // Runs the matching items for a hooked event.
  void HandleEvent(DWORD kind, DWORD code);
  bool hooked_ = false;
  CKeyItem* describedItem_ = nullptr;
};

qk_vinst::CInstrument* MakeKeyboard();

}  // namespace vi_system
