// The keyboard (vi_system/keyboard.h): the named keys, the normalisation
// of key codes, matching, its section with the items, the hook and its
// description.
#include "vi_system/keyboard.h"

#include <cstring>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/convert.h"
#include "qk_main/log.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_frame/reading.h"
#include "views/vcore.h"
#include "views/vview.h"

namespace vi_system {

using namespace qk::literals;
using vi_frame::TextHigh;

// Turns key events into evaluated expressions, written outputs and activated receivers. ReadSelf
// builds the list of items from the section, Initialize joins their event kinds into HookMask and
// registers the hook, and from then on ReceiveEvent hands hooked events to HandleEvent, which asks
// each item whether it matches. Matching compares the modifiers of the raw code and then the key
// as NormalizeKey gives it. HookMask, hooked_ and Enabled together decide whether events arrive,
// and Reset returns them and the lists to their starting state. The describing methods walk the
// same items to show the section again.
const char kKeyNames[] =
    "f1;f2;f3;f4;f5;f6;f7;f8;f9;f10;f11;f12;esc;enter;up;down;left;right;pageup;pagedown;home;end;tab;delete;"
    "insert;backspace;space";
// Pairs with kKeyNames by position: "esc" is the thirteenth name and 0x1B1B the thirteenth code.
// Each code must be one that NormalizeKey can produce, or the named key would never match.
const DWORD NamedKeyCodes[kNamedKeys] = {
    0x7000, 0x7100, 0x7200, 0x7300, 0x7400, 0x7500, 0x7600, 0x7700, 0x7800, 0x7900, 0x7A00, 0x7B00, 0x1B1B, 0x0D0D,
    0x2600, 0x2800, 0x2500, 0x2700, 0x2100, 0x2200, 0x2400, 0x2300, 0x0909, 0x2E00, 0x2D00, 0x0808, 0x42000,
};

DWORD NamedKeyCode(const char* text) {
  const char* name = kKeyNames;
  for (DWORD i = 0; i < kNamedKeys; ++i) {
    const char* end = std::strchr(name, ';');
    const std::size_t n = end != nullptr ? std::size_t(end - name) : std::strlen(name);
    // Lengths are compared first, so "f1" is not taken for the start of "f10". An empty text
    // equals no name and ends as 0.
    if (std::strlen(text) == n && std::strncmp(text, name, n) == 0) return NamedKeyCodes[i];
    // After the last name this points past the terminator; the count in the loop stops it from
    // being read.
    name += n + 1;
  }
  return 0;
}

namespace {

constexpr DWORD kShift = 0x10000, kCtrl = 0x20000, kAlt = 0x40000, kRightShift = 0x80000;
constexpr DWORD kBackspace = 0x0808, kTab = 0x0909, kEnter = 0x0D0D, kEsc = 0x1B1B;
// The virtual-key byte runs from 0x21 to 0x28 here, which takes in page up, page down, end, home
// and the four arrows.
constexpr DWORD kFirstMoveKey = 0x2100, kLastMoveKey = 0x2800;
constexpr DWORD kInsert = 0x2D00, kDelete = 0x2E00;
constexpr DWORD kF1 = 0x7000, kF12 = 0x7B00;
// Carries the Alt bit and yet is the canonical code of the space key with or without Alt; it has
// to equal the "space" entry of NamedKeyCodes.
constexpr DWORD kAltSpace = 0x42000;
constexpr DWORD kSpaceChar = 0x20;
constexpr DWORD kAltDigit0 = 0x43000, kAltDigit9 = 0x43900;
constexpr DWORD kAltLetterA = 0x44100, kAltLetterZ = 0x45A00;
constexpr DWORD kAltMinus = 0x46D00;
constexpr DWORD kKeyStep = 0x100;

// The code without modifiers when they are among those allowed.
bool PlainWith(DWORD code, DWORD first, DWORD last, std::initializer_list<DWORD> modifiers, DWORD& out) {
  const DWORD base = code & ~kModifierMask, mods = code & kModifierMask;
  // A non-zero low byte means that the event carries a character: 0x2541 lies within the range of
  // the movement keys but is no arrow.
  if (base < first || base > last || (base & 0xFF) != 0) return false;
  // The whole set of modifiers must equal one of those listed. With 0 and Ctrl allowed,
  // Ctrl+Alt+Left (0x62500) is refused.
  for (DWORD m : modifiers)
    if (mods == m) {
      out = base;
      return true;
    }
  return false;
}

}  // namespace

// Tries the exact codes first, then the ranges of keys without a character, the space, the Alt
// combinations, and last the plain character. The result holds either a non-zero Code or a
// Character, and Matches relies on Code being 0 to know that it must compare characters.
TNormalKey NormalizeKey(DWORD rawCode) {
  TNormalKey k;
  // The combinations name Shift as bit 16; the right Shift (bit 19) counts
  // the same.
  const DWORD code = (rawCode & kRightShift) ? (rawCode & ~kRightShift) | kShift : rawCode;
  switch (code) {
    // Only the combinations listed in these cases get the named code. Ctrl+Enter needs its own
    // value, because its character byte is 0x0A and not 0x0D.
    case 0x0808: case 0x20808: k.Code = kBackspace; return k;
    case 0x0909: case 0x10909: case 0x40909: case 0x50909: k.Code = kTab; return k;
    case 0x0D0D: case 0x20D0A: case 0x40D0D: k.Code = kEnter; return k;
    case 0x1B1B: case 0x41B1B: k.Code = kEsc; return k;
    default: break;
  }
  DWORD plain = 0;
  // Each group has its own permitted modifiers: Ctrl+Up (0x22600) becomes 0x2600 and Shift+F1
  // (0x17000) becomes 0x7000. With the right Shift, F1 arrives as 0x87000, has already been folded
  // to 0x17000 and ends the same.
  if (PlainWith(code, kFirstMoveKey, kLastMoveKey, {0, kCtrl}, plain) ||
      PlainWith(code, kInsert, kDelete, {0, kShift, kCtrl}, plain) ||
      PlainWith(code, kF1, kF12, {0, kShift, kCtrl, kAlt}, plain)) {
    k.Code = plain;
    return k;
  }
  // Alt+Space has no character byte and is tested by its full code; other spaces are known by the
  // character, so 0x2020 also becomes 0x42000.
  if (code == kAltSpace || (code & 0xFF) == kSpaceChar) {
    k.Code = kAltSpace;
    return k;
  }
  // With Alt the character byte is zero, so the digit is worked out from the virtual key: 0x43500
  // is five steps above 0x43000 and gives '5'.
  if (code >= kAltDigit0 && code <= kAltDigit9 && (code & 0xFF) == 0) {
    k.Character = char('0' + (code - kAltDigit0) / kKeyStep);
    return k;
  }
  // The same for letters: 0x45100 is 16 steps above 0x44100 and gives 'Q'.
  if (code >= kAltLetterA && code <= kAltLetterZ && (code & 0xFF) == 0) {
    k.Character = char('A' + (code - kAltLetterA) / kKeyStep);
    return k;
  }
  // The virtual key 0x6D is not the character code of the minus sign, so it is mapped by hand.
  if (code == kAltMinus) {
    k.Character = '-';
    return k;
  }
  // Ctrl turns the character byte into a control character, so the virtual key is used instead:
  // Ctrl+C is 0x24303 and gives 0x43, 'C'. Without Ctrl, 0x4161 gives 'a'.
  k.Character = char((code & kCtrl) ? (code >> 8) & 0xFF : code & 0xFF);
  return k;
}

bool CKeyItem::Matches(DWORD kind, DWORD code) const {
  if ((kind & Events) == 0) return false;
  // The raw modifiers must equal Flags exactly, so an extra one prevents the match. The two Shifts
  // stay distinct here, unlike in NormalizeKey: 0x87000 gives 8, the right Shift, and 0x17000
  // gives 1, the left.
  if (((code & kModifierMask) >> kModifierShift) != Flags) return false;
  // An item without a key matches on its modifiers alone, provided that its events include state.
  if (Key[0] == '\0') return (Events & ekState) != 0;
  const TNormalKey k = NormalizeKey(code);
  // A canonical code is decided by KeyCode alone; an item that names a single character has
  // KeyCode 0 and cannot match it.
  if (k.Code != 0) return KeyCode == k.Code;
  // The length test keeps a named key such as "f1" from matching the letter f. Case is ignored, so
  // 'A' in the section takes a typed 'a'.
  return Key[1] == '\0' && rtbase::CharLower(Key[0]) == rtbase::CharLower(k.Character);
}

namespace {

constexpr char kwCondition[] = "condition";
constexpr char kwOutput[] = "output";
constexpr char kwReceivers[] = "receivers";
constexpr char kwItem[] = "item";
constexpr char kwEndItem[] = "end_item";
constexpr char kwEvent[] = "event";
constexpr char kwFlags[] = "flags";
constexpr char kwKey[] = "key";
constexpr char kwExpression[] = "expression";
constexpr char kwLogic[] = "logic";
// The position of a name is its bit number: "repeat" has index 2 and sets 1 << 2, ekRepeat. The
// order must follow the ek constants, and that of kFlagNames the mk constants.
constexpr char kEventNames[] = "press;release;repeat;state";
constexpr char kFlagNames[] = "lshift;ctrl;alt;rshift";
constexpr char kBitsetLabels[] = "checkb;checkb;checkb;checkb";
// The index of the name is stored as Logic itself, so the order must follow lgSetTrue and
// lgSetFalse.
constexpr char kLogicNames[] = "set_true;set_false";
constexpr char kOnOutput[] = "OnOutput#R";
constexpr char kOnOutputNames[] = "Value";
// Limits named High are the highest index of a buffer; the arrays are declared one larger, here
// 256 characters.
constexpr DWORD kEventErrorHigh = 255;
constexpr DWORD kSignatureHigh = 63;

const char* const kNoEvent = "Událost nebyla nadefinována"_cz;
const char* const kHintCondition = "Podmínka pro aktivitu přístroje"_cz;
const char* const kHintOutput = "Datový element, který bude nastaven při vzniku události"_cz;
const char* const kHintReceivers = "Seznam objektů, reagujicích na událost"_cz;
const char* const kHintItem = "Definice událostí od klávesnice"_cz;
const char* const kHintEvent = "Události od klávesnice, na které se má reagovat"_cz;
const char* const kHintFlags = "Přepínací klávesy"_cz;
const char* const kHintKey = "Klávesa, na kterou se má reagovat"_cz;
const char* const kHintExpression = "Výraz, který je vyhodnocován při události"_cz;
const char* const kHintItemOutput =
    "Datový element, který bude nastaven na při vzniku události na hodnotu podle parametru logic"_cz;
const char* const kHintLogic = "Logika nastavování výstupu"_cz;
constexpr std::uint64_t kOutputAttributes = 0x171FE0;
constexpr std::uint64_t kItemOutputAttributes = 0x170010;
constexpr std::uint64_t kKeyValueAttributes = 0x80001;
// Links the two levels of the description: the item block is announced under this part number, and
// DescribeProperties describes an item's contents when asked for it.
constexpr DWORD kItemPart = 17;
constexpr qk_desc::TExclusiveAttributes kKeyChoiceClass = qk_desc::eaIdentifier;
// The first item of the list, the items after it, and the single blank item shown for an empty
// list each get their own attributes.
constexpr std::uint64_t kFirstItem = (1u << 1) | (1u << 2);
constexpr std::uint64_t kFurtherItem = (1u << 1) | (1u << 3);
constexpr std::uint64_t kOnlyItem = 1u << 2;

// The index of a word in a ";"-separated list, or -1.
INT WordIndex(const char* names, const char* word) {
  INT i = 0;
  for (const char* name = names;; ++i) {
    const char* end = std::strchr(name, ';');
    const std::size_t n = end != nullptr ? std::size_t(end - name) : std::strlen(name);
    if (std::strlen(word) == n && std::strncmp(word, name, n) == 0) return i;
    // The test comes after the comparison, so the last name, which has no semicolon behind it, is
    // still compared.
    if (end == nullptr) return -1;
    name = end + 1;
  }
}

}  // namespace

CKeyboard::CKeyboard() {
  InstrumentOptions |= kKeyboardInstrumentOptions;
  SystemEvents = 0;
  SystemMethods = kKeyboardSystemMethods;
  // The keyboard takes no selection of its own.
  Options &= ~view::ofSelectable;
  Enabled = true;
  // Works on a fresh object because null expressions are skipped and hooked_ is still false.
  Reset();
}

CKeyboard::~CKeyboard() {
  // Covers an instrument destroyed without Done. After Done hooked_ is false and this does
  // nothing.
  Unhook();
  FreeItems();
  Receivers.DisposeList();
}

void CKeyboard::Hook() {
  // No item names an event, so there is nothing to register and hooked_ stays false.
  if (HookMask == 0) return;
  view::RegisterEventHook(this, HookMask);
  hooked_ = true;
}

void CKeyboard::Unhook() {
  // The flag makes repeated calls harmless, and the callers count on that.
  if (!hooked_) return;
  view::ForgetEventHook(this);
  hooked_ = false;
}

void CKeyboard::FreeItems() {
  // The expressions and the inner receivers are reachable only through the items, so they are
  // released before the list itself is disposed of.
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CKeyItem*>(e);
    if (item->Expression != nullptr) FreeExpression(item->Expression);
    if (item->OutputIndex != nullptr) FreeExpression(item->OutputIndex);
    item->Receivers.DisposeList();
  }
  Items.DisposeList();
  // It may point to an item that has just been freed.
  describedItem_ = nullptr;
}

void CKeyboard::Reset() {
  // The hook never outlives what it would call.
  Unhook();
  // With a zero mask InstrumentEnable registers nothing until Initialize has built the mask again.
  HookMask = 0;
  if (Condition != nullptr) FreeExpression(Condition);
  if (OutputIndex != nullptr) FreeExpression(OutputIndex);
  Output = qk_expr::kEmptyReference;
  Receivers.DisposeList();
  FreeItems();
  OnOutputId = -1;
  Enabled = true;
}

void CKeyboard::Done() {
  Reset();
  CInstrument::Done();
}

// --- Reading ------------------------------------------------------------------------------------

bool CKeyboard::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // A repeated reading starts from the defaults instead of adding its items to those of the
  // previous one.
  Reset();
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    const vi_frame::TNextWord next = vi_frame::ReadNextWord(*this, high, err, word);
    if (next == vi_frame::TNextWord::Failed) return false;
    if (next == vi_frame::TNextWord::End) break;
    DWORD id = 0;
    // The system keywords are tried first; only the remaining words reach ReadEntry.
    if (IsSystemKeyword(vi_frame::kWordHigh, word, id)) {
      if (!ReadSystemKeyword(high, err, id)) return false;
      continue;
    }
    if (!ReadEntry(high, err, word)) return false;
  }
  char declared[kSignatureHigh + 1] = "";
  const DWORD id = GetIdOfName(DWORD(std::strlen(kOnOutput)), kOnOutput, true, kSignatureHigh, declared);
  // HandleEvent and DescribeProcedures both take -1 to mean that the section has no OnOutput.
  OnOutputId = id == qk_vinst::kNoMethod ? -1 : INT(id);
  return true;
}

bool CKeyboard::ReadEntry(DWORD high, char* err, const char* word) {
  if (std::strcmp(word, kwCondition) == 0) {
    // Refused before reading, so the expression already held is not overwritten.
    if (Condition != nullptr) return vi_frame::RefuseRedefined(high, err);
    return ReadEquExpression(high, err, Condition, qk_def::vtBoolean);
  }
  if (std::strcmp(word, kwOutput) == 0)
    return ReadEquDataElement(high, err, Output, OutputIndex, qk_def::vtLongReal, qk_vinst::kAccessWrite);
  if (std::strcmp(word, kwReceivers) == 0) return ReadEquReceivers(high, err, Receivers);
  if (std::strcmp(word, kwItem) == 0) return ReadItem(high, err);
  return vi_frame::RefuseUnknownIdentifier(high, err);
}

bool CKeyboard::ReadList(DWORD high, char* err, const char* names, DWORD& bits) {
  if (!ReadEqu(high, err)) return false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const INT i = WordIndex(names, word);
    if (i < 0) return vi_frame::RefuseUnknownIdentifier(high, err);
    // Bits are added to those present: "press, release" gives 1 | 2 = 3, and a name given twice
    // changes nothing.
    bits |= 1u << i;
    vtape::TToken t;
    if (!ReadToken(high, err, t, false)) return false;
    // The semicolon is consumed here, so ReadItemEntry returns the answer directly without calling
    // ReadSemicolon. After a comma the loop demands another word.
    if (t.Kind == vtape::tkSemicolon) return true;
    if (t.Kind != vtape::tkComma)
      return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Expected_comma_or_semicolon),
                              qk_err_::_Expected_comma_or_semicolon);
  }
}

bool CKeyboard::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  // The item belongs to the list as soon as it is begun.
  auto* item = utilkit::StorageNew<CKeyItem>();
  Items.Append(item);
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    if (std::strcmp(word, kwEndItem) == 0) {
      // Checked at the end because the entries may come in any order. An item with no event kinds
      // could never match, as Matches tests them first.
      if (item->Events == 0) return vi_frame::Refuse(high, err, rtbase::StrLength(0xFFFF, kNoEvent), kNoEvent);
      return ReadSemicolon(high, err);
    }
    if (!ReadItemEntry(high, err, *item, word)) return false;
  }
}

bool CKeyboard::ReadItemEntry(DWORD high, char* err, CKeyItem& item, const char* word) {
  if (std::strcmp(word, kwEvent) == 0) return ReadList(high, err, kEventNames, item.Events);
  if (std::strcmp(word, kwFlags) == 0) return ReadList(high, err, kFlagNames, item.Flags);
  if (std::strcmp(word, kwKey) == 0) {
    DWORD ref = qk_vinst::kLiteralConst;
    if (!ReadEqu(high, err) || !ReadString(high, err, false, kKeyHigh - 1, item.Key, ref)) return false;
    item.KeyCode = NamedKeyCode(item.Key);
    // A text that is no named key must be a single character. 'f1' gives 0x7000 and 'a' is kept as
    // a character, while 'ff' and 'F1' are refused; an empty key is accepted and leaves the item
    // without one.
    if (item.KeyCode == 0 && std::strlen(item.Key) > 1) return vi_frame::RefuseUnknownIdentifier(high, err);
    return ReadSemicolon(high, err);
  }
  if (std::strcmp(word, kwExpression) == 0) {
    if (item.Expression != nullptr) return vi_frame::RefuseRedefined(high, err);
    return ReadEquExpression(high, err, item.Expression, qk_def::vtLongReal);
  }
  if (std::strcmp(word, kwOutput) == 0)
    return ReadEquDataElement(high, err, item.Output, item.OutputIndex, qk_def::vtBoolean, qk_vinst::kAccessWrite);
  if (std::strcmp(word, kwLogic) == 0) {
    if (!ReadEqu(high, err)) return false;
    char choice[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, choice)) return false;
    const INT i = WordIndex(kLogicNames, choice);
    if (i < 0) return vi_frame::RefuseUnknownIdentifier(high, err);
    item.Logic = DWORD(i);
    return ReadSemicolon(high, err);
  }
  if (std::strcmp(word, kwReceivers) == 0) return ReadEquReceivers(high, err, item.Receivers);
  return vi_frame::RefuseUnknownIdentifier(high, err);
}

// --- Running -----------------------------------------------------------------------------------

bool CKeyboard::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  (void)CInstrument::Initialize(state, errHigh, errBuf);
  HookMask = 0;
  // The hook asks for the union of the kinds: one item with press and another with state give 1 |
  // 8 = 9. Matches then separates the items again.
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) HookMask |= static_cast<CKeyItem*>(e)->Events;
  // Drops an earlier registration, so that initialising again neither hooks twice nor keeps the
  // old mask.
  Unhook();
  if (Enabled) Hook();
  return true;
}

void CKeyboard::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // Events that did not come through the hook belong to the base's ordinary handling.
  if (!view::HookedEvent() || Items.first == nullptr) {
    CInstrument::ReceiveEvent(event);
    return;
  }
  // A hooked event is neither passed to the base nor stopped: it goes on
  // to its own target.
  HandleEvent(event->Kind, event->Code);
}

void CKeyboard::HandleEvent(DWORD kind, DWORD code) {
  // Each way out of this method must pop this frame, the early returns included.
  PushStackFrame(false);
  bool matched = false;
  for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CKeyItem*>(e);
    if (!item->Matches(kind, code)) continue;
    // The condition is evaluated at the first match only, so keys that concern no item cost no
    // evaluation. Its result holds for the rest of the event, even if an item then changes the
    // data it reads.
    if (!matched) {
      matched = true;
      if (Condition != nullptr) {
        qk_def::TValue v{};
        EvaluateExpression(Condition, qk_def::vtBoolean, v);
        // A result of another type counts as false. The answer is taken before DoneValue releases
        // the value.
        const bool on = v.Type == qk_def::vtBoolean && v.Boolean != 0;
        qk_def::DoneValue(&v);
        if (!on) {
          PopStackFrame();
          return;
        }
      }
    }
    if (item->Expression != nullptr) {
      qk_def::TValue v{};
      EvaluateExpression(item->Expression, qk_def::vtLongReal, v);
      // A result that is not a real number ends the whole event: later items and the instrument's
      // receivers are skipped as well.
      if (v.Type != qk_def::vtLongReal) {
        qk_def::DoneValue(&v);
        PopStackFrame();
        return;
      }
      if (OnOutputId != -1) {
        qk_def::TValue argument{}, result{};
        // OnOutput works on a copy. Its change is taken over only when the call succeeds; after a
        // failure v still holds the evaluated result.
        qk_def::CopyValue(&argument, v);
        char text[kEventErrorHigh + 1] = "";
        if (Invoke(DWORD(OnOutputId), &argument, result, kEventErrorHigh, text))
          qk_def::CopyValue(&v, argument);
        else
          qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kEventErrorHigh, text),
                                text);
        qk_def::DoneValue(&argument);
        qk_def::DoneValue(&result);
      }
      // All items with an expression write to this one output, so when several match, the last in
      // the list determines the value that remains.
      if (Output != qk_expr::kEmptyReference) SetDataElement(Output, OutputIndex, v);
      qk_def::DoneValue(&v);
    }
    // Both outputs are written before the receivers are activated, so these already find the new
    // values.
    if (item->Output != qk_expr::kEmptyReference) {
      qk_def::TValue v{};
      qk_def::SetValueBoolean(&v, item->Logic == lgSetTrue);
      SetDataElement(item->Output, item->OutputIndex, v);
      qk_def::DoneValue(&v);
    }
    if (item->Receivers.first != nullptr) MultipleInstrumentsException(item->Receivers, 0);
  }
  // Runs once per event however many items matched, and not at all when none did.
  if (matched) MultipleInstrumentsException(Receivers, 0);
  PopStackFrame();
}

void CKeyboard::InstrumentDisable() {
  // HookMask is kept, so InstrumentEnable can register again without going through the items.
  Unhook();
  Enabled = false;
}

void CKeyboard::InstrumentEnable() {
  if (HookMask == 0) return;
  // Enabling an instrument that is already enabled must not leave two registrations.
  Unhook();
  Hook();
  Enabled = true;
}

bool CKeyboard::InstrumentIsEnabled() { return Enabled; }

// --- Description ------------------------------------------------------------------------------

void CKeyboard::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  if (e == nullptr || !(flags & qk_vinst::dpEvents)) return;
  const bool defined = OnOutputId != -1;
  // An undefined OnOutput is reported only to a caller that asks for unimplemented events too.
  if (defined || (flags & qk_vinst::dpUnimplementedEvents))
    e->Signature(defined, qk_desc::pekEvent, TextHigh(kOnOutput), kOnOutput, TextHigh(kOnOutputNames),
                 kOnOutputNames);
}

void CKeyboard::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == qk_vinst::kFirstClassPart) {
    DescribeKeywordEquExpression(e, TextHigh(kwCondition), kwCondition, TextHigh(kHintCondition), kHintCondition,
                                 Condition);
    DescribeKeywordEquDataElement(e, TextHigh(kwOutput), kwOutput, TextHigh(kHintOutput), kHintOutput, Output,
                                  OutputIndex, kOutputAttributes);
    DescribeKeywordEquReceivers(e, TextHigh(kwReceivers), kwReceivers, TextHigh(kHintReceivers), kHintReceivers,
                                &Receivers);
    // An empty list still shows one item block; describedItem_ is null then, and the item part
    // falls back to empty values.
    if (Items.first == nullptr)
      Rule(qk_desc::stBlock, kItemPart, TextHigh(kwItem), kwItem, TextHigh(kHintItem), kHintItem, kOnlyItem,
           qk_desc::eaNone, 0, "", nullptr, e);
    for (vlist::CListElem* i = Items.first; i != nullptr; i = i->next) {
      // Set before Rule, because the item part has no other way of knowing which item it
      // describes.
      describedItem_ = static_cast<CKeyItem*>(i);
      Rule(qk_desc::stBlock, kItemPart, TextHigh(kwItem), kwItem, TextHigh(kHintItem), kHintItem,
           i == Items.first ? kFirstItem : kFurtherItem, qk_desc::eaNone, 0, "", nullptr, e);
    }
    describedItem_ = nullptr;
    return;
  }
  if (part != kItemPart) return;
  CKeyItem* item = describedItem_;
  const DWORD events = item != nullptr ? item->Events : 0, flags = item != nullptr ? item->Flags : 0;
  DescribeKeywordEquBitset(e, TextHigh(kwEvent), kwEvent, TextHigh(kHintEvent), kHintEvent, events != 0, events,
                           TextHigh(kEventNames), kEventNames, TextHigh(kBitsetLabels), kBitsetLabels);
  DescribeKeywordEquBitset(e, TextHigh(kwFlags), kwFlags, TextHigh(kHintFlags), kHintFlags, flags != 0, flags,
                           TextHigh(kFlagNames), kFlagNames, TextHigh(kBitsetLabels), kBitsetLabels);
  const char* key = item != nullptr ? item->Key : "";
  // Room for 63 characters, two apostrophes and the terminator: 66 bytes.
  char quoted[kKeyHigh + 3] = "";
  if (key[0] != '\0') {
    quoted[0] = '\'';
    rtbase::StrAppend(sizeof quoted - 1, quoted, kKeyHigh, key);
    rtbase::StrAppend(sizeof quoted - 1, quoted, 0, "'");
  }
  Rule(qk_desc::stKeyword, part, TextHigh(kwKey), kwKey, TextHigh(kHintKey), kHintKey,
       key[0] != '\0' ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
  Rule(qk_desc::stEqual, part, TextHigh(vi_frame::kEqualSign), vi_frame::kEqualSign, 0, "", 0, qk_desc::eaNone,
       0, "", nullptr, e);
  // The list of key names goes along as the choices offered for the value.
  Rule(qk_desc::stString, part, TextHigh(quoted), quoted, 0, "", kKeyValueAttributes, kKeyChoiceClass,
       TextHigh(kKeyNames), kKeyNames, nullptr, e);
  DescribeKeywordEquExpression(e, TextHigh(kwExpression), kwExpression, TextHigh(kHintExpression), kHintExpression,
                               item != nullptr ? item->Expression : nullptr);
  DescribeKeywordEquDataElement(e, TextHigh(kwOutput), kwOutput, TextHigh(kHintItemOutput), kHintItemOutput,
                                item != nullptr ? item->Output : qk_expr::kEmptyReference,
                                item != nullptr ? item->OutputIndex : nullptr, kItemOutputAttributes);
  // Logic counts as given only for set_false, since set_true is the default.
  DescribeKeywordEquIdentifier(e, TextHigh(kwLogic), kwLogic, TextHigh(kHintLogic), kHintLogic,
                               item != nullptr && item->Logic == lgSetFalse, item != nullptr ? item->Logic : 0,
                               TextHigh(kLogicNames), kLogicNames);
  // Stands in for the receivers when there is no item to describe.
  vlist::CList none;
  DescribeKeywordEquReceivers(e, TextHigh(kwReceivers), kwReceivers, TextHigh(kHintReceivers), kHintReceivers,
                              item != nullptr ? &item->Receivers : &none);
}

qk_vinst::CInstrument* MakeKeyboard() { return new CKeyboard; }

}  // namespace vi_system
