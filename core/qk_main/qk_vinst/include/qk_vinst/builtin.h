// The instruments the core itself provides on the instrument base: the
// node instrument (the base of every instrument that owns subordinate
// instruments visually: panels, containers, scenes) and the timers that
// activate their subordinates in time: the sequencer (one after another,
// in the order of its ring), the iterator (the same sequence repeated until
// its `exit` condition holds) and the selector (subordinates split into
// cases chosen by conditions). The instrument window is in
// instrument_window.h.
//
// Ownership: a node instrument does not own its subordinates' memory; its
// base destruction ends them. A sequencer's ring links its subordinates
// through their PTNext fields; when it ends it destroys the timers among
// them and forgets the others. A selector owns its cases and their
// conditions. Threads: GUI thread only. Errors: ReadSelf answers false with
// the message in the caller's buffer.
#pragma once

#include "qk_net/lwarray.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "utilkit/list.h"

namespace qk_vinst {

// The node instrument: its subordinates in registration order.
class CNodeInstrument : public CInstrument {
 public:
  CNodeInstrument() = default;
  ~CNodeInstrument() override;
  qk_def::CLWArray Subordinates;

  // The subordinate is added (unless this node owns it already), then the
  // base makes this node its visual owner. Forgetting one that is not
  // registered here is a programming error.
  void IRegister(CInstrument* subordinate) override;
  void IRegisterFirst(CInstrument* subordinate) override;
  void IRegisterBefore(CInstrument* subordinate, CInstrument* before) override;
  void IForget(CInstrument* subordinate) override;
  // Subordinates[cursor]; cursor 0 starts.
  bool IEnumerate(DWORD& cursor, CInstrument*& instrument) override;
  void SetPropagateISetRect(bool on);
  bool GetPropagateISetRect() const;
  // The plain view's NewRect (Position is not recomputed); with
  // ioPropagateSetRect the subordinates follow the change of size.
  void NewRect(const view::TRect& rect) override;
  void Done() override;

 private:
  void ReleaseSubordinates();
};

// The sequencer: a circular ring of subordinates activated in ring order.
class CSequencer : public CInstrument, public ITimerOwner {
 public:
  CSequencer();
  // The last subordinate of the ring (its successor is the first); null
  // when the ring is empty.
  CInstrument* PTLast = nullptr;

  void IRegister(CInstrument* subordinate) override;
  void IRegisterFirst(CInstrument* subordinate) override;
  void IRegisterBefore(CInstrument* subordinate, CInstrument* before) override;
  // Before the first subordinate whose timer offset is greater (equal
  // offsets keep the order of registration).
  void IRegisterSort(CInstrument* subordinate) override;
  // Takes the subordinate out of the ring; one that is not in it is ignored.
  void IForget(CInstrument* subordinate) override;
  // Cursor 0 starts at the first subordinate, -1 is past the last.
  bool IEnumerate(DWORD& cursor, CInstrument*& instrument) override;
  // The subordinates in ring order (the cursor counts them).
  bool ITimedEnumerate(DWORD& cursor, CInstrument*& subordinate) override;
  // Prepares every subordinate, then itself.
  void Prepare(DWORD reasons) override;
  // Activates the prepared subordinates in ring order; one that stays
  // prepared (a suspended procedure) or sfStop stops the walk until the
  // next action.
  void Action(DWORD reasons) override;
  // The base keywords, then timer, rem, driver_exception, procedure,
  // const, var, static (and what a subclass adds, ReadOwnKeyword).
  bool ReadSelf(DWORD high, char* err) override;
  void Done() override;

 protected:
  // A keyword of a subclass: true when it was one (ok tells whether it
  // was read).
  virtual bool ReadOwnKeyword(DWORD high, char* err, const char* word, bool& ok);
  // The first subordinate of the ring (null when empty).
  CInstrument* First() const { return PTLast ? PTLast->PTNext : nullptr; }
  // Activates the prepared subordinates of the ring from its first; false
  // when the walk stopped before its end.
  bool ActivateRing(DWORD reasons);
  void PrepareRing(DWORD reasons);
  // Empties the ring as the sequencer's end does.
  void EmptyRing();
  // Links x after prev (prev may be null only for an empty ring).
  void LinkAfter(CInstrument* prev, CInstrument* x);
  // The ring member whose successor is x (null when x is not in the ring).
  CInstrument* PredecessorOf(CInstrument* x) const;
};

// The iterator: its subordinates' sequence repeats until `exit` holds.
class CIterator : public CSequencer {
 public:
  qk_expr::TExprTreeRecord* ExitExpr = nullptr;
  // Group 16: the `exit` entry.
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void Prepare(DWORD reasons) override;
  void Action(DWORD reasons) override;
  void Done() override;

 protected:
  bool ReadOwnKeyword(DWORD high, char* err, const char* word, bool& ok) override;
};

// The compiler's mode bit under which selector cases carry their number
// ("{" n "}") in the source: set while an instrument is updated.
inline constexpr DWORD kModeCaseNumbers = 1u << 29;

// The selector: cases of subordinates, each chosen by its condition.
// Registration goes into the ring of the selected case.
class CSelector : public CSequencer, public ISelector {
 public:
  vlist::CList Cases;  // CLastListElem; Cases.current is the selected case
  // Gives back the cases when the selector ends without Done.
  ~CSelector() override;

  void IRegister(CInstrument* subordinate) override;
  void IRegisterFirst(CInstrument* subordinate) override;
  void IRegisterBefore(CInstrument* subordinate, CInstrument* before) override;
  void IRegisterSort(CInstrument* subordinate) override;
  // A subordinate that is not in the selected case's ring is looked for in
  // the other cases, so that no case keeps an instrument that ended.
  void IForget(CInstrument* subordinate) override;
  void Prepare(DWORD reasons) override;
  void Action(DWORD reasons) override;
  void Done() override;
  // Group 16: the `case` section (defined when there are cases); group 17:
  // its entries, name = condition, one empty entry without cases.
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  // The subordinates case by case, each case's in ring order (the cursor
  // counts them); the selection stays as it was.
  bool ITimedEnumerate(DWORD& cursor, CInstrument*& subordinate) override;

  // Case selection. The lookups walk the cases from the first; when none
  // matches they answer false and leave no case selected.
  void AppendLastListElem(DWORD nameHigh, const char* name, qk_expr::TExprTreeRecord* condition, DWORD id);
  bool SetCase(CLastListElem* caseElem) override;
  bool SetCaseIndex(DWORD index);
  bool SetCaseName(DWORD high, const char* name) override;
  bool SetCaseId(DWORD id);
  CLastListElem* GetCurrentCase() override;
  bool GetCurrentCase(CLastListElem*& caseElem);
  bool GetIndexName(DWORD index, DWORD high, char* buf);
  bool GetNameIndex(DWORD high, const char* name, DWORD& index);

 protected:
  bool ReadOwnKeyword(DWORD high, char* err, const char* word, bool& ok) override;

 private:
  CLastListElem* Selected() const { return static_cast<CLastListElem*>(Cases.current); }
  // The selected case keeps the ring the registration left.
  void StoreRing();
  // No case selected: no ring either.
  void SelectNoCase();
  bool ReadCases(DWORD high, char* err);
};

}  // namespace qk_vinst
