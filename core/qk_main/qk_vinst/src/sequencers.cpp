// The timers of the core: the sequencer's ring of subordinates (their
// registration in order and their activation one after another), the
// iterator that repeats the ring until its exit condition holds, and the
// selector whose subordinates are split into cases chosen by conditions;
// the three read the same section entries (the iterator adds `exit`, the
// selector `case`).
#include <cstdint>
#include <cstring>
#include <string_view>

#include "qk/cp1250.h"

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_vinst/builtin.h"
#include "qk_vinst/description.h"
#include "qk_vinst/messages.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_vinst {

namespace {

// The sequencer's class: a timer, activated in sequence, invisible.
constexpr DWORD kSequencerOptions = ioTimer | ioSequencer | ioInvisible;
// Only the always-offered event procedures.
constexpr DWORD kSequencerEvents = 1;
// Longest keyword of a section entry.
constexpr DWORD kSequencerWordHigh = 63;

// The section entries every sequencer takes (clipboard_root: the mark of
// the top instrument of a copy that the environment pastes).
constexpr const char* kSequencerKeywords[] = {"timer", "rem", "driver_exception", "procedure", "const", "var", "static",
                                               "clipboard_root"};
constexpr char kExitWord[] = "exit";
constexpr char kCaseWord[] = "case";
// Either this word or kEndCaseWord closes the list of cases, so neither can be the name of a case.
constexpr char kEndWord[] = "end";
constexpr char kEndCaseWord[] = "end_case";
constexpr char kCaseEqualSign[] = " = ";
// The description's hints.
const char* const kHintIteratorExit = "Podmínka ukončení cyklu"_cz;
const char* const kHintSelectorCases = "Seznam podmínek"_cz;
const char* const kHintSelectorCaseName = "Jméno"_cz;
const char* const kHintSelectorCondition = "Výraz"_cz;
// The selector's description part that lists its cases.
constexpr DWORD kSelectorCasesPart = kFirstClassPart + 1;
// Rule flags of a case name whose case has subordinates.
constexpr std::uint64_t rfCaseHasSubordinates = (std::uint64_t(1) << 27) | (std::uint64_t(1) << 28);
// Longest source text of a case's condition.
constexpr DWORD kConditionTextHigh = 1023;

// Gives the index of the last character, as the rules expect: "exit" gives 3. An empty text gives
// 0 instead of wrapping.
DWORD SequencerTextHigh(const char* text) {
  const DWORD n = DWORD(std::strlen(text));
  return n ? n - 1 : 0;
}

// N is deduced from the array and includes the terminator, so the length of the message needs no
// counting. The result is always false, which lets a reader store the message and fail in one
// return statement.
template <std::size_t N>
bool SequencerRefuse(DWORD high, char* err, const char (&text)[N]) {
  rtbase::StrAssign(high, err, N - 1, text);
  return false;
}

// A result that is not a boolean counts as false, so an expression that yields no truth value
// never makes a condition hold. The answer is taken out before DoneValue ends the value.
bool ConditionHolds(CInstrument* instrument, qk_expr::TExprTreeRecord* tree) {
  qk_def::TValue v{};
  instrument->EvaluateExpression(tree, qk_def::vtBoolean, v);
  const bool on = v.Type == qk_def::vtBoolean && v.Boolean != 0;
  qk_def::DoneValue(&v);
  return on;
}

// The member of the ring ending in last at the position, counted from the
// first; null past the end. position is lowered by the ring's length when
// the ring is shorter, so that a walk over several rings can go on.
CInstrument* RingMember(CInstrument* last, DWORD& position) {
  // The ring is known by its last member, whose PTNext is the first. In a ring of three, position
  // 2 gives the third member; position 4 gives null and leaves 1, the place to look for in the
  // next ring.
  if (!last) return nullptr;
  CInstrument* s = last->PTNext;
  for (;;) {
    if (position == 0) return s;
    --position;
    if (s == last) return nullptr;
    s = s->PTNext;
  }
}

}  // namespace

// --- Sequencer: the ring ----------------------------------------------------------------------------

CSequencer::CSequencer() {
  // Added to the options the base class has set, which an assignment would wipe out.
  InstrumentOptions |= kSequencerOptions;
  // Bits of SystemEvents are consulted only from number 4 on, so this value adds no event to the
  // first four.
  SystemEvents = kSequencerEvents;
}

// Without a predecessor it starts a new ring of one member pointing to itself. With one, PTLast
// stays where it was, so a member linked behind the last becomes the first until the caller moves
// PTLast.
void CSequencer::LinkAfter(CInstrument* prev, CInstrument* x) {
  if (!prev) {
    x->PTNext = x;
    PTLast = x;
    return;
  }
  x->PTNext = prev->PTNext;
  prev->PTNext = x;
}

// The search starts at PTLast, so the first member is found at once. A sole member is its own
// predecessor, and null means that x is not in this ring, which the callers use as a membership
// test.
CInstrument* CSequencer::PredecessorOf(CInstrument* x) const {
  if (!PTLast || !x) return nullptr;
  CInstrument* p = PTLast;
  do {
    if (p->PTNext == x) return p;
    p = p->PTNext;
  } while (p != PTLast);
  return nullptr;
}

// Appends at the end by linking behind PTLast and then moving PTLast. A subordinate that already
// has this owner is left where it is, since linking it twice would break the ring.
void CSequencer::IRegister(CInstrument* subordinate) {
  if (!PTLast) {
    LinkAfter(nullptr, subordinate);
  } else {
    if (subordinate->PTOwner == this) return;
    LinkAfter(PTLast, subordinate);
    PTLast = subordinate;
  }
  subordinate->ISetTOwner(this);
}

void CSequencer::IRegisterFirst(CInstrument* subordinate) {
  if (!PTLast) {
    LinkAfter(nullptr, subordinate);
  } else {
    if (subordinate->PTOwner == this) return;
    // The same link as in IRegister, but PTLast is not moved, and that alone makes the new member
    // the first.
    LinkAfter(PTLast, subordinate);
  }
  subordinate->ISetTOwner(this);
}

// Falls back to appending when the ring is empty or `before` is not in it.
void CSequencer::IRegisterBefore(CInstrument* subordinate, CInstrument* before) {
  if (!PTLast) {
    // The class is named so that CSelector's version is not entered from here; that class stores
    // the ring itself once this method returns.
    CSequencer::IRegister(subordinate);
    return;
  }
  if (subordinate->PTOwner == this) return;
  CInstrument* prev = PredecessorOf(before);
  if (!prev) {
    CSequencer::IRegister(subordinate);
    return;
  }
  LinkAfter(prev, subordinate);
  subordinate->ISetTOwner(this);
}

// Keeps the ring in ascending order of timer offset, with equal offsets in order of registration.
// Adding 20 to 10, 20, 30 puts it behind the existing 20, since only a strictly greater offset
// stops the walk.
void CSequencer::IRegisterSort(CInstrument* subordinate) {
  if (!PTLast) {
    CSequencer::IRegister(subordinate);
    return;
  }
  if (subordinate->PTOwner == this) return;
  const INT offset = subordinate->TimerInfo.Offset;
  // Starting from the last member makes the first one the first to be compared. If that is already
  // greater, the new member is linked behind the last without moving PTLast and so becomes the
  // first.
  CInstrument* prev = PTLast;
  do {
    if (prev->PTNext->TimerInfo.Offset > offset) {
      LinkAfter(prev, subordinate);
      subordinate->ISetTOwner(this);
      return;
    }
    prev = prev->PTNext;
  } while (prev != PTLast);
  CSequencer::IRegister(subordinate);
}

// Does nothing for an instrument outside the ring. The owner is cleared last, after the links no
// longer lead to the instrument.
void CSequencer::IForget(CInstrument* subordinate) {
  CInstrument* prev = PredecessorOf(subordinate);
  if (!prev) return;
  if (prev == subordinate) {
    PTLast = nullptr;  // it was the only one
  } else {
    prev->PTNext = subordinate->PTNext;
    // Removing the last member makes its predecessor the last; otherwise PTLast would point
    // outside the ring.
    if (subordinate == PTLast) PTLast = prev;
  }
  subordinate->PTNext = nullptr;
  subordinate->ISetTOwner(nullptr);
}

// Start with a cursor of 0. In a ring of two the calls leave it at 1 and then at kEnumerationEnd,
// after which the result is false. Each call walks from the first member again, so no pointer is
// kept between calls.
bool CSequencer::IEnumerate(DWORD& cursor, CInstrument*& instrument) {
  if (!PTLast || cursor == kEnumerationEnd) return false;
  // The cursor is the position in ring order.
  CInstrument* s = First();
  for (DWORD i = 0; i < cursor; ++i) {
    if (s == PTLast) return false;
    s = s->PTNext;
  }
  instrument = s;
  cursor = s == PTLast ? kEnumerationEnd : cursor + 1;
  return true;
}

bool CSequencer::ITimedEnumerate(DWORD& cursor, CInstrument*& subordinate) {
  // RingMember lowers the position it is given, so it works on a copy and the caller's cursor
  // advances only on success.
  DWORD position = cursor;
  subordinate = RingMember(PTLast, position);
  if (!subordinate) return false;
  ++cursor;
  return true;
}

// Destroys the timers in the ring and merely releases the other subordinates. Each pass takes out
// the current last member.
void CSequencer::EmptyRing() {
  while (PTLast) {
    CInstrument* last = PTLast;
    if (last->InstrumentOptions & ioTimer)
      DestroyInstrument(last);  // leaves the ring through its own end
    else
      IForget(last);
    if (PTLast == last) IForget(last);  // a timer that stayed: forgotten so that the loop ends
  }
}

void CSequencer::Done() {
  // The ring is emptied while the instrument is still whole; the base class is ended afterwards.
  EmptyRing();
  CInstrument::Done();
}

// --- Sequencer: the activation ---------------------------------------------------------------------

void CSequencer::PrepareRing(DWORD reasons) {
  CInstrument* s = First();
  if (!s) return;
  for (;;) {
    // The successor and the end test are read before the call, so the walk does not rely on what
    // the subordinate does to its own link.
    CInstrument* next = s->PTNext;
    const bool last = s == PTLast;
    s->PrepareActivate(reasons);
    if (last) break;
    s = next;
  }
}

// Activates the members one after another and returns true when the walk is complete, also for an
// empty ring. If B in A, B, C is still prepared after its activation, the walk stops with false;
// the next call skips A, whose flag is gone, and resumes at B. A sfStop on the sequencer itself
// also stops the walk.
bool CSequencer::ActivateRing(DWORD reasons) {
  CInstrument* s = First();
  if (!s) return true;
  for (;;) {
    const bool last = s == PTLast;
    CInstrument* next = s->PTNext;
    if (s->StateFlags & sfPrepared) {
      s->Activate(reasons);
      if ((s->StateFlags & sfPrepared) || (StateFlags & sfStop)) return false;
    }
    if (last) return true;
    s = next;
  }
}

void CSequencer::Prepare(DWORD reasons) {
  PrepareRing(reasons);
  CInstrument::Prepare(reasons);
  // Set last, after the subordinates and the base are prepared; Action does nothing without it.
  StateFlags |= sfPrepared;
}

void CSequencer::Action(DWORD reasons) {
  if (!(StateFlags & sfPrepared)) return;
  // The flag stays set while the ring is unfinished, so the next action continues the same pass.
  if (ActivateRing(reasons)) StateFlags &= ~sfPrepared;
}

// --- Sequencer: the section ---------------------------------------------------------------------------

bool CSequencer::ReadOwnKeyword(DWORD high, char* err, const char* word, bool& ok) {
  (void)high, (void)err, (void)word;
  // The return value says whether the word was recognised, and ok whether its entry was read. The
  // plain sequencer has no words of its own.
  ok = false;
  return false;
}

bool CSequencer::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    // When no further token can be read, the section counts as complete only if the compiler
    // reports that its protected end was reached.
    if (!ReadToken(high, err, t, true)) return PCompiler && PCompiler->ProtectedEndReached;
    if (t.Kind != vtape::tkIdentifier) return SequencerRefuse(high, err, qk_err_::_Expected_identifier);
    char word[kSequencerWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kSequencerWordHigh, word)) return false;
    const std::string_view w(word);
    bool ok = false;
    bool common = false;
    // A system keyword outside this list is not read as one here; it goes to ReadOwnKeyword and,
    // if that does not know it either, is refused.
    for (const char* k : kSequencerKeywords) common = common || w == k;
    DWORD id = 0;
    if (common && IsSystemKeyword(kSequencerWordHigh, word, id)) {
      ok = ReadSystemKeyword(high, err, id);
    } else if (!ReadOwnKeyword(high, err, word, ok)) {
      return SequencerRefuse(high, err, qk_err_::_Unknown_keyword);
    }
    if (!ok) return false;
  }
}

// --- Iterator -----------------------------------------------------------------------------------------------

void CIterator::Prepare(DWORD reasons) {
  // Calls the base class and not CSequencer::Prepare, because the ring may be prepared only after
  // the exit condition has been tested.
  CInstrument::Prepare(reasons);
  StateFlags &= ~sfSubordinatesPrepared;
  StateFlags |= sfPrepared;
}

// Alternates between two kinds of action: one tests the condition and prepares the ring, the
// following ones activate it. If the exit holds after two rounds that each finish in one action,
// the fifth action ends the loop.
void CIterator::Action(DWORD reasons) {
  if (!(StateFlags & sfPrepared)) return;
  if (!(StateFlags & sfSubordinatesPrepared)) {
    // The condition is tested before each round, so the ring may never run at all. A missing exit
    // expression ends the loop at once, while one that yields no boolean lets it go on.
    if (ExitExpr && !ConditionHolds(this, ExitExpr)) {
      PrepareRing(reasons);
      StateFlags |= sfSubordinatesPrepared;
    } else {
      StateFlags &= ~sfPrepared;  // the loop ends
    }
    return;
  }
  // A complete walk starts the next round: the next action tests the
  // exit condition again.
  if (ActivateRing(reasons)) CIterator::Prepare(reasons);
}

bool CIterator::ReadOwnKeyword(DWORD high, char* err, const char* word, bool& ok) {
  if (std::strcmp(word, kExitWord) != 0) return false;
  // A repeated exit entry replaces the earlier one, whose tree has to be freed first. After a
  // failed read the member is set to null, so Done finds nothing to free.
  FreeExpression(ExitExpr);
  ok = ReadEquExpression(high, err, ExitExpr, qk_def::vtBoolean);
  if (!ok) ExitExpr = nullptr;
  return true;
}

void CIterator::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) {
  if (part != kFirstClassPart || !enumerator) return;
  DescribeKeywordEquExpression(enumerator, SequencerTextHigh(kExitWord), kExitWord, SequencerTextHigh(kHintIteratorExit), kHintIteratorExit, ExitExpr);
}

void CIterator::Done() {
  FreeExpression(ExitExpr);
  CSequencer::Done();
}

// --- Selector: cases ----------------------------------------------------------------------------------------

void CSelector::SelectNoCase() {
  // The selection and PTLast change together; a PTLast left behind would belong to a case that is
  // no longer selected.
  Cases.current = nullptr;
  PTLast = nullptr;
}

// PTLast is the working copy of the selected case's ring, so that the sequencer's methods can be
// used unchanged. Each change to the ring must be stored back, or the next change of selection
// loses it.
void CSelector::StoreRing() {
  if (CLastListElem* c = Selected()) c->PTLast = PTLast;
}

// The list takes over the condition tree, which Done frees together with the case.
void CSelector::AppendLastListElem(DWORD nameHigh, const char* name, qk_expr::TExprTreeRecord* condition,
                                   DWORD id) {
  auto* c = utilkit::StorageNew<CLastListElem>();
  rtbase::StrAssign(kCaseNameHigh, c->Name, nameHigh, name);
  c->Condition = condition;
  c->Id = id;
  vlist::CListElem* selected = Cases.current;
  Cases.Append(c);
  Cases.current = selected;  // appending selects nothing
}

// Loads the ring of the case into PTLast. The previous ring needs no saving here, since the
// registering methods store it after every change. A case not in the list leaves nothing selected.
bool CSelector::SetCase(CLastListElem* caseElem) {
  if (!caseElem || !Cases.Locate(caseElem)) {
    SelectNoCase();
    return false;
  }
  PTLast = caseElem->PTLast;
  return true;
}

// Counts from 0; an index past the end clears the selection, as a failed search by name or number
// does.
bool CSelector::SetCaseIndex(DWORD index) {
  vlist::CListElem* e = Cases.first;
  for (DWORD i = 0; e && i < index; ++i) e = e->next;
  if (!e) {
    SelectNoCase();
    return false;
  }
  return SetCase(static_cast<CLastListElem*>(e));
}

bool CSelector::SetCaseName(DWORD high, const char* name) {
  const std::string_view n(name, rtbase::StrLength(high, name));
  // With duplicate names the first case in the list is taken.
  for (vlist::CListElem* e = Cases.first; e; e = e->next)
    if (n == static_cast<CLastListElem*>(e)->Name) return SetCase(static_cast<CLastListElem*>(e));
  SelectNoCase();
  return false;
}

// Cases read without a number have the id 0, so searching for 0 finds the first of those.
bool CSelector::SetCaseId(DWORD id) {
  for (vlist::CListElem* e = Cases.first; e; e = e->next)
    if (static_cast<CLastListElem*>(e)->Id == id) return SetCase(static_cast<CLastListElem*>(e));
  SelectNoCase();
  return false;
}

CLastListElem* CSelector::GetCurrentCase() { return Selected(); }

bool CSelector::GetCurrentCase(CLastListElem*& caseElem) {
  caseElem = Selected();
  return caseElem != nullptr;
}

bool CSelector::GetIndexName(DWORD index, DWORD high, char* buf) {
  // The lookup goes through the selection, so asking for a name also selects that case, or none if
  // the index is out of range.
  if (!SetCaseIndex(index)) return false;
  rtbase::StrAssign(high, buf, kCaseNameHigh, Selected()->Name);
  return true;
}

bool CSelector::GetNameIndex(DWORD high, const char* name, DWORD& index) {
  if (!SetCaseName(high, name)) return false;
  index = 0;
  // SetCaseName has made the found case current, so counting up to it gives the index; this too
  // leaves the selection changed.
  for (vlist::CListElem* e = Cases.first; e != Cases.current; e = e->next) ++index;
  return true;
}

// --- Selector: registration in the selected case ------------------------------------------------

void CSelector::IRegister(CInstrument* subordinate) {
  CSequencer::IRegister(subordinate);
  StoreRing();
}

void CSelector::IRegisterFirst(CInstrument* subordinate) {
  CSequencer::IRegisterFirst(subordinate);
  StoreRing();
}

void CSelector::IRegisterBefore(CInstrument* subordinate, CInstrument* before) {
  CSequencer::IRegisterBefore(subordinate, before);
  StoreRing();
}

void CSelector::IRegisterSort(CInstrument* subordinate) {
  CSequencer::IRegisterSort(subordinate);
  StoreRing();
}

void CSelector::IForget(CInstrument* subordinate) {
  // The selected ring is tried first, and on success only its own case has to be stored.
  if (PredecessorOf(subordinate)) {
    CSequencer::IForget(subordinate);
    StoreRing();
    return;
  }
  // Registered in another case: forgotten there, the selection kept.
  CLastListElem* selected = Selected();
  for (vlist::CListElem* e = Cases.first; e; e = e->next) {
    auto* c = static_cast<CLastListElem*>(e);
    if (c == selected) continue;
    // Each other ring is put into PTLast in turn, because the sequencer's methods work on that
    // member alone.
    PTLast = c->PTLast;
    if (PredecessorOf(subordinate)) {
      CSequencer::IForget(subordinate);
      c->PTLast = PTLast;
      break;
    }
  }
  Cases.current = selected;
  PTLast = selected ? selected->PTLast : nullptr;
}

// --- Selector: the activation ------------------------------------------------------------------------

void CSelector::Prepare(DWORD reasons) {
  CInstrument::Prepare(reasons);
  StateFlags &= ~sfSubordinatesPrepared;
  StateFlags |= sfPrepared;
}

void CSelector::Action(DWORD reasons) {
  if (!(StateFlags & sfPrepared)) return;
  // PTLast is borrowed for each ring below, and subordinates run in between, so both the selection
  // and the ring are put back at the end.
  CLastListElem* selected = Selected();
  CInstrument* ring = PTLast;
  if (!(StateFlags & sfSubordinatesPrepared)) {
    for (vlist::CListElem* e = Cases.first; e; e = e->next) {
      auto* c = static_cast<CLastListElem*>(e);
      // Conditions are evaluated once per preparation and remembered in Active, so a change during
      // the run does not switch cases. Several cases may be active together, and one without a
      // condition never is.
      c->Active = c->Condition && ConditionHolds(this, c->Condition);
      if (!c->Active) continue;
      PTLast = c->PTLast;
      PrepareRing(reasons);
    }
    StateFlags |= sfSubordinatesPrepared;
  } else {
    bool finished = true;
    for (vlist::CListElem* e = Cases.first; e; e = e->next) {
      auto* c = static_cast<CLastListElem*>(e);
      if (!c->Active || !c->PTLast) continue;
      PTLast = c->PTLast;
      // The loop goes on after an unfinished case, so active cases advance side by side. A case
      // that has finished returns true again, as its members are no longer prepared.
      if (!ActivateRing(reasons)) finished = false;
    }
    // Both flags go together, so that the next Prepare begins with the conditions again.
    if (finished) StateFlags &= ~(sfPrepared | sfSubordinatesPrepared);
  }
  Cases.current = selected;
  PTLast = ring;
}

// Numbers the subordinates of all cases in one sequence. With rings of two and three members,
// cursor 3 passes the first ring, which lowers the position to 1, and gives the second member of
// the second ring.
bool CSelector::ITimedEnumerate(DWORD& cursor, CInstrument*& subordinate) {
  DWORD position = cursor;
  subordinate = nullptr;
  for (vlist::CListElem* e = Cases.first; e && !subordinate; e = e->next) {
    // The selected case's ring may have changed since it was stored.
    CInstrument* last = e == Cases.current ? PTLast : static_cast<CLastListElem*>(e)->PTLast;
    subordinate = RingMember(last, position);
  }
  if (!subordinate) return false;
  ++cursor;
  return true;
}

void CSelector::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) {
  if (!enumerator) return;
  if (part == kFirstClassPart) {
    // The block refers to the part with the cases, which the enumerator then asks for. The source
    // writer closes it with "end_case;", one of the two endings ReadCases accepts.
    Rule(qk_desc::stBlock, kSelectorCasesPart, SequencerTextHigh(kCaseWord), kCaseWord, SequencerTextHigh(kHintSelectorCases), kHintSelectorCases,
         Cases.first ? rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, enumerator);
    return;
  }
  if (part != kSelectorCasesPart) return;
  auto entry = [&](const char* name, std::uint64_t nameFlags, const char* condition) {
    Rule(qk_desc::stChoice, 0, kCaseNameHigh, name, SequencerTextHigh(kHintSelectorCaseName), kHintSelectorCaseName, nameFlags, qk_desc::eaNone,
         0, "", nullptr, enumerator);
    Rule(qk_desc::stEqual, 0, SequencerTextHigh(kCaseEqualSign), kCaseEqualSign, 0, "", 0, qk_desc::eaNone, 0, "", nullptr, enumerator);
    Rule(qk_desc::stExpression, 0, kConditionTextHigh, condition, SequencerTextHigh(kHintSelectorCondition), kHintSelectorCondition,
         rfEndOfStatement, qk_desc::eaNone, 0, "", nullptr, enumerator);
  };
  if (!Cases.first) {
    // A blank entry without rfDefined: an enumerator that shows undefined entries gets an empty
    // row, while the others can skip it.
    entry("", 0, "");
    return;
  }
  for (vlist::CListElem* e = Cases.first; e; e = e->next) {
    auto* c = static_cast<CLastListElem*>(e);
    char condition[kConditionTextHigh + 1] = "";
    if (c->Condition) RebuildExpression(c->Condition, kConditionTextHigh, condition);
    // A case without both a number and a condition is sent as undefined.
    std::uint64_t flags = (c->Id != 0 || c->Condition) ? rfDefined : 0;
    // The selected case's ring is the sequencer's own.
    if (e == Cases.current ? PTLast != nullptr : c->PTLast != nullptr) flags |= rfCaseHasSubordinates;
    entry(c->Name, flags, condition);
  }
}

CSelector::~CSelector() { Cases.DisposeList(); }

void CSelector::Done() {
  while (Cases.first) {
    // Each case is selected before its ring is emptied, because the sequencer's methods work on
    // PTLast and IForget stores the result into the selected case.
    auto* c = static_cast<CLastListElem*>(Cases.first);
    FreeExpression(c->Condition);
    Cases.current = c;
    PTLast = c->PTLast;
    EmptyRing();
    // Destroying subordinates may have moved the selection, and Remove takes out the current
    // element, so the case is located again first.
    Cases.Locate(c);
    Cases.Remove();
    rtbase::StorageFree(c);
  }
  Cases.current = nullptr;
  // Leaves the base class an empty ring, as all cases have already been emptied.
  PTLast = nullptr;
  CSequencer::Done();
}

// --- Selector: the `case` entry -------------------------------------------------------------------------

bool CSelector::ReadOwnKeyword(DWORD high, char* err, const char* word, bool& ok) {
  if (std::strcmp(word, kCaseWord) != 0) return false;
  // The word is recognised even if reading the cases fails; the failure is reported through ok
  // alone.
  ok = ReadCases(high, err);
  return true;
}

// Reads entries of the form name = condition; until one of the end words. Cases appended before an
// error stay in the list and are released by Done.
bool CSelector::ReadCases(DWORD high, char* err) {
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, false)) return false;
    if (t.Kind != vtape::tkIdentifier) return SequencerRefuse(high, err, qk_vinst_::_Expected_identifier_end);
    const std::string_view w(t.Text, t.Length);
    if (w == kEndWord || w == kEndCaseWord) return ReadSemicolon(high, err);
    char name[kCaseNameHigh + 1] = "";
    // Copied at once, because t is used again for the tokens of the case number.
    rtbase::StrAssign(kCaseNameHigh, name, t.Length, t.Text);
    DWORD id = 0;
    // Only in this mode may a number in braces follow the name, as in "A {3} = ...". It is
    // optional, and without it the id stays 0.
    if (PCompiler && (PCompiler->Flags & kModeCaseNumbers)) {
      if (!ReadToken(high, err, t, true)) return false;
      if (t.Kind == vtape::tkLBrace) {
        DWORD ref = 0;
        if (!ReadToken(high, err, t, false) || !ReadCardinal(high, err, false, id, ref)) return false;
        if (!ReadToken(high, err, t, false)) return false;
        if (t.Kind != vtape::tkRBrace) return SequencerRefuse(high, err, qk_err_::_Expected_RCurlyBracket);
      }
    }
    qk_expr::TExprTreeRecord* condition = nullptr;
    if (!ReadEquExpression(high, err, condition, qk_def::vtBoolean)) return false;
    AppendLastListElem(kCaseNameHigh, name, condition, id);
  }
}

}  // namespace qk_vinst
