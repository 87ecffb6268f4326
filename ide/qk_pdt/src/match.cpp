// Match states and the state list: exploring the splits of a value text
// among the items of a pattern.
#include "qk_pdt/match.h"

#include "qk_pdt/defnode.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/valueitem.h"
#include "qk_pdt/variables.h"

namespace qk_pdt {

namespace {
CValueItem* Next(CValueItem* item) { return static_cast<CValueItem*>(item->next); }
}  // namespace

bool CanBeEmpty(CValueItem* item) {
  DWORD next = 0;
  bool complete = false, repeatable = false;
  item->MatchStep("", 0, next, complete, repeatable);
  return repeatable;
}

// --- Match state -------------------------------------------------------------------------------

bool CMatchState::Start(CItemGroup* parent, CMatchStateList* list, const char* t, DWORD from, DWORD e,
                        CValueItem* first, void* g, CDefNode* a, CDefNode* b) {
  nodeA = a;
  nodeB = b;
  EnterScopes();
  DisposeResult();
  resultGroup = new CItemGroup;
  if (parent) parent->CloneItemsTo(resultGroup);
  stateList = list;
  if (t == nullptr || first == nullptr || from > e) {
    LeaveScopes();
    return false;
  }
  for (CValueItem* it = first; it; it = Next(it)) {
    DWORD next = from;
    bool done = false, repeatable = false;
    if (it->MatchStep(t, from, next, done, repeatable) && next <= e) {
      position = next;
      end = e;
      item = it;
      text = t;
      tag = g;
      complete = done ? 1 : 0;
      itemStart = from;
      CValueItem* c = nullptr;
      it->Clone(c);
      // A state only tries a split of the text: its clones hand nothing to
      // the items' variables, so a match that fails later changes none.
      if (c->idBinding) {
        CValueItem* binding = c->idBinding;
        DisposeItem(binding);
        c->idBinding = nullptr;
      }
      resultGroup->AppendItem(c);
      clone = c;
      if (repeatable && it->next && list) {
        auto* s = new CMatchState;
        if (s->Start(resultGroup, list, t, from, e, Next(it), g, a, b))
          list->Append(s);
        else
          delete s;
      }
      if (next > from) clone->SetValueFromText(t, from, next - 1);
      LeaveScopes();
      return true;
    }
    if (!repeatable) break;
  }
  LeaveScopes();
  return false;
}

bool CMatchState::Advance(CMatchState*& branch, bool& dead) {
  branch = nullptr;
  dead = false;
  if (item == nullptr || tag == nullptr || stateList == nullptr || clone == nullptr || text == nullptr) {
    dead = true;
    return false;
  }
  if (position == end && item->next == nullptr) return true;
  EnterScopes();
  if (position == end) {
    CValueItem* s = Next(item);
    while (s && CanBeEmpty(s)) s = Next(s);
    if (s == nullptr) {
      LeaveScopes();
      return true;
    }
  }
  if (item->next) {
    auto* s = new CMatchState;
    if (s->Start(resultGroup, stateList, text, position, end, Next(item), tag, nodeA, nodeB))
      branch = s;
    else
      delete s;
  }
  if (complete || position >= end) {
    dead = true;
    LeaveScopes();
    return false;
  }
  DWORD from = position;
  bool done = false, scratch = false;
  DWORD next = position;
  dead = !item->MatchStep(text, position, next, done, scratch) || next > end;
  if (!dead) {
    position = next;
    complete = done ? 1 : 0;
    if (next > from) clone->SetValueFromText(text, from, next - 1);
  }
  LeaveScopes();
  return false;
}

CItemGroup* CMatchState::TakeResult() {
  CItemGroup* g = resultGroup;
  resultGroup = nullptr;
  clone = nullptr;
  return g;
}

void CMatchState::DisposeResult() {
  if (resultGroup == nullptr) return;
  resultGroup->Done();
  delete resultGroup;
  resultGroup = nullptr;
  clone = nullptr;
}

void CMatchState::EnterScopes() {
  if (nodeA) nodeA->Lock();
  if (nodeB) nodeB->Lock();
}

void CMatchState::LeaveScopes() {
  if (nodeB) nodeB->Unlock();
  if (nodeA) nodeA->Unlock();
}

// --- State list --------------------------------------------------------------------------------

void CMatchStateList::Append(CMatchState* state) {
  state->next = nullptr;
  if (last)
    last->next = state;
  else
    first = state;
  last = state;
  count++;
  appended++;
}

void CMatchStateList::Unlink(CMatchState* prev, CMatchState* e) {
  if (prev)
    prev->next = e->next;
  else
    first = e->next;
  if (last == e) last = prev;
  if (current == e) current = nullptr;
  e->next = nullptr;
  count--;
}

CMatchState* CMatchStateList::FindWinner() {
  while (first && appended <= kMatchStateCap) {
    CMatchState* prev = nullptr;
    auto* e = static_cast<CMatchState*>(first);
    // The states appended during this pass are walked in this pass too,
    // as the list grows behind the walk.
    while (e && appended <= kMatchStateCap) {
      auto* following = static_cast<CMatchState*>(e->next);
      auto key = std::make_tuple(e->item, e->itemStart, e->position, e->complete);
      if (!seen_.insert(key).second) {
        Unlink(prev, e);
        delete e;
        e = following;
        continue;
      }
      CMatchState* branch = nullptr;
      bool dead = false;
      if (e->Advance(branch, dead)) {
        Unlink(prev, e);
        return e;
      }
      if (branch) Append(branch);
      following = static_cast<CMatchState*>(e->next);
      if (dead) {
        Unlink(prev, e);
        delete e;
      } else {
        prev = e;
      }
      e = following;
    }
  }
  return nullptr;
}

void CMatchStateList::DisposeStates() {
  vlist::CListElem* e = first;
  first = last = current = nullptr;
  count = 0;
  while (e) {
    vlist::CListElem* next = e->next;
    delete static_cast<CMatchState*>(e);
    e = next;
  }
  seen_.clear();
}

}  // namespace qk_pdt
