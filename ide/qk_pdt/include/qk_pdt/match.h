// Matching a value text against the item sequence of a value pattern.
//
// A match state follows one way of splitting the text among the items: it
// holds the current item, the position reached and a group of clones of
// the items matched so far with their values. Wherever the current item
// could end, a further state is started for the next item, so all splits
// are explored at once; the first state to reach the end of the text at the
// end of the pattern wins and hands over its group.
//
// The state list may grow while it is walked (Append leaves the current
// element alone). FindWinner walks it pass after pass; two states that
// stand on the same item, begun at the same position, at the same position
// now, have the same future, so the later one is dropped at once and a
// match holds at most items x positions^2 states. kMatchStateCap bounds the
// states of one match beyond that; past it the text counts as unmatched.
//
// Ownership: a state owns its result group until TakeResult; the list owns
// its states (DisposeStates ends them). Items and tags are not owned. The
// scopes of the state's nodes are linked only inside Start and Advance.
// Threads: the window thread only. Errors: by results; nothing is shown.
#pragma once
#include <set>
#include <tuple>

#include "qk_pdt/value.h"
#include "utilkit/list.h"

namespace qk_pdt {

class CDefNode;
class CItemGroup;
class CValueItem;
class CMatchStateList;

// The most states one match may create before the text counts as
// unmatched.
inline constexpr DWORD kMatchStateCap = 2000000;

class CMatchState : public vlist::CListElem {
 public:
  DWORD position = 0;
  CValueItem* item = nullptr;
  const char* text = nullptr;
  DWORD end = 0;
  void* tag = nullptr;
  BYTE complete = 0;
  CMatchStateList* stateList = nullptr;
  CItemGroup* resultGroup = nullptr;
  CValueItem* clone = nullptr;
  CDefNode* nodeA = nullptr;
  CDefNode* nodeB = nullptr;
  // Where the current item began; with item and position it names the
  // state's future.
  DWORD itemStart = 0;

  CMatchState() = default;
  virtual ~CMatchState() { DisposeResult(); }

  bool Start(CItemGroup* parent, CMatchStateList* list, const char* text, DWORD position, DWORD end,
             CValueItem* item, void* tag, CDefNode* a, CDefNode* b);
  // true: the whole text matched the whole pattern. dead: the state can
  // go no further. branch: a new state for the next item, or null.
  bool Advance(CMatchState*& branch, bool& dead);
  CItemGroup* TakeResult();
  void DisposeResult();
  void EnterScopes();
  void LeaveScopes();
};

// An item may match nothing: its step at position 0 reports it
// repeatable.
bool CanBeEmpty(CValueItem* item);

class CMatchStateList : public vlist::CList {
 public:
  // States appended to this list since it was made.
  DWORD appended = 0;

  CMatchStateList() = default;
  virtual ~CMatchStateList() { DisposeStates(); }
  // Links state at the end without changing the current element.
  void Append(CMatchState* state);
  // Advances the states pass after pass in list order. The first to
  // finish is taken out of the list and returned; null when none is left
  // or the cap was passed. The remaining states stay in the list.
  CMatchState* FindWinner();
  void DisposeStates();

 private:
  std::set<std::tuple<CValueItem*, DWORD, DWORD, BYTE>> seen_;
  // Unlinks e (whose predecessor is prev, or null for the first).
  void Unlink(CMatchState* prev, CMatchState* e);
};

}  // namespace qk_pdt
