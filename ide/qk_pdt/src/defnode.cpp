// Definition nodes: scope locking, variables, channel groups and the rules
// of a node's channel block; the module global of the configuration
// document.
#include "qk_pdt/defnode.h"

#include "qk/cp1250.h"
#include "qk_pdt/document.h"
#include "qk_pdt/expression.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/variables.h"
#include "rtbase/str.h"
#include "rtbase/trace.h"

namespace qk_pdt {

CParDocument* ConfigDocument = nullptr;

namespace {
constexpr char kGroupFailed[] = "qk_pdt: assertion failed: channel group block";
constexpr char kScopeLinked[] = "qk_pdt: assertion failed: released scope still linked";

void Assertion(const char* what) {
  rtbase::TraceStr(kTextHigh, what);
  rtbase::TraceLn();
}

// The link to the next element is read after f returns, so f must not dispose of or unlink the
// item it is given. Done walks the list by itself for that reason.
template <class F>
void EachGroup(vlist::CList& groups, F f) {
  for (vlist::CListElem* e = groups.first; e; e = e->next) f(static_cast<CChannelGroupItem*>(e));
}
}  // namespace

void CDefNode::AddChannelGroup(CChannelGroupItem* item) {
  if (item) channelGroups.Append(item);
}

// The scope is created on the first declaration. Resolve hands back a reference item that is
// needed just to reach the variable; it is disposed of here and the variable is returned, or null
// if the name could not be resolved.
CVariable* CDefNode::DeclareVariable(DWORD high, const char* name) {
  if (scope == nullptr) {
    scope = new CVarScope;
    scope->SetOwner(document);
  }
  CVarRefItem* ref = scope->Resolve(high, name, true);
  if (ref == nullptr) return nullptr;
  CVariable* v = ref->FindVariable();
  CValueItem* item = ref;
  DisposeItem(item);
  return v;
}

// With stopAtFailure the first failing group ends the walk and the later ones stay untouched.
// Without it each failure is traced and the walk goes on; the result is false if at least one
// group failed.
bool CDefNode::AllocateGroupBlocks(bool stopAtFailure) {
  bool all = true;
  for (vlist::CListElem* e = channelGroups.first; e; e = e->next) {
    bool ok = true;
    static_cast<CChannelGroupItem*>(e)->AllocateBlock(ok);
    if (!ok) {
      all = false;
      if (stopAtFailure) return false;
      Assertion(kGroupFailed);
    }
  }
  return all;
}

void CDefNode::Report(const char* message) {
  if (document == nullptr) return;
  // AddError takes the highest index, so a three-letter message passes 2. The test for zero keeps
  // an empty message from wrapping round to the largest DWORD.
  DWORD n = rtbase::StrLength(kTextHigh, message);
  document->AddError(n == 0 ? 0 : n - 1, message, 0, "", kNoLine);
}

// Gives the node new channels: first the blocks of its groups, then, if it has channels of its own
// and has not registered them yet, a channel appended by the document. The numbers obtained are
// written back into the node's attributes. False means that a group failed, and then the node's
// own block is not touched.
bool CDefNode::AllocateChannels() {
  Lock();
  if (!AllocateGroupBlocks(true)) {
    Unlock();
    return false;
  }
  if ((flags & nfChannels) != 0 && channelsRegistered == 0) {
    DWORD type = kNoNumber, direction = kNoNumber, first = kNoNumber, last = kNoNumber;
    GetChannelAttribute(kwChType, type);
    GetChannelAttribute(kwChDirection, direction);
    channelsRegistered = 1;
    if (document) document->AppendSingleChannel(type, direction, first, last, true);
    // Whether a start attribute exists decides the form of the block: from/to if it does,
    // number/count otherwise.
    DWORD from = kNoNumber;
    GetChannelAttribute(kwChFrom, from);
    bool changed = false;
    if (from != kNoNumber) {
      SetChannelAttribute(kwChFrom, first, 0, "", changed);
      SetChannelAttribute(kwChTo, last, 0, "", changed);
    } else {
      SetChannelAttribute(kwChNumber, first, 0, "", changed);
      SetChannelAttribute(kwChCount, 1, 0, "", changed);
      if (!changed && document) {
        // The count is fixed by the definition: widen the new channel to it.
        DWORD count = kNoNumber;
        GetChannelAttribute(kwChCount, count);
        // The last number is inclusive: first 20 with a count of 4 gives 23. Without a count the
        // block stays a single channel.
        DWORD widened = count == kNoNumber ? first : first + count - 1;
        document->ChangeChannelBlock(first, kwChTo, NumberValue(1), NumberValue(widened));
      }
    }
  }
  Unlock();
  return true;
}

void CDefNode::UpdateCapturedValue(const TParValue&, CVariable*) {}

void CDefNode::CaptureVariable(CVariable*) {}

// The number is written in every case. kNoNumber stands for both a missing pattern and a missing
// attribute, and the callers test for it.
void CDefNode::GetChannelAttribute(DWORD keyword, DWORD& number) {
  if (namePattern == nullptr || !namePattern->group.GetChannelAttribute(keyword, number, 0, nullptr, false))
    number = kNoNumber;
}

void CDefNode::SetChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed) {
  if (namePattern) namePattern->group.SetChannelAttribute(keyword, number, high, text, changed);
}

// Reserves in the document the numbers that the definition already states, unlike
// AllocateChannels, which asks for new ones. Both share channelsRegistered, so whichever runs
// first settles the node's own block. The groups are handled before that test and so are processed
// on every call. Each early return has to undo the Lock.
void CDefNode::RegisterChannels() {
  Lock();
  AllocateGroupBlocks(false);
  if ((flags & nfChannels) == 0 || channelsRegistered != 0) {
    Unlock();
    return;
  }
  // A node reports its block at most once, whatever the outcome.
  channelsRegistered = 1;
  DWORD first = kNoNumber, last = kNoNumber;
  GetChannelAttribute(kwChFrom, first);
  if (first == kNoNumber) {
    DWORD count = kNoNumber;
    GetChannelAttribute(kwChNumber, first);
    GetChannelAttribute(kwChCount, count);
    if (first == kNoNumber || count == kNoNumber) {
      Report(qk::Cp1250<"Chybí definice čísel kanálů v PDT.">::data());
      Unlock();
      return;
    }
    // A zero count is reported but does not end the registration, and neither does a reversed
    // range below; missing numbers do.
    if (count == 0) Report(qk::Cp1250<"Nulový počet kanálů.">::data());
    last = first + count - 1;
  } else {
    GetChannelAttribute(kwChTo, last);
    if (last == kNoNumber) {
      Report(qk::Cp1250<"Chybí definice parametru ch_to v PDT.">::data());
      Unlock();
      return;
    }
    if (last < first) Report(qk::Cp1250<"Horní index bloku kanálů je větší než dolní index.">::data());
  }
  DWORD type = kNoNumber, direction = kNoNumber;
  GetChannelAttribute(kwChType, type);
  GetChannelAttribute(kwChDirection, direction);
  if (document && first != kNoNumber && last != kNoNumber) document->ReserveBlock(first, last, type, direction);
  Unlock();
}

// Handles the groups alone; the node's own block and channelsRegistered stay as they are.
void CDefNode::CheckChannelGroups() {
  Lock();
  AllocateGroupBlocks(false);
  Unlock();
}

// Makes the node's variables visible to the document while its values are evaluated. Lock and
// Unlock test the same two fields, so neither scope nor document may be set or cleared between
// them, or the links no longer pair up.
void CDefNode::Lock() {
  if (scope && document) document->LinkScope(scope);
}

void CDefNode::Unlock() {
  if (scope && document) document->UnlinkScope();
}

// Appends clones to whatever groups the target already has, and gives it the same document and a
// clone of the scope. The target's channelsRegistered is not touched.
void CDefNode::CopyChannelGroups(CDefNode* target) {
  EachGroup(channelGroups, [&](CChannelGroupItem* g) {
    CValueItem* copy = nullptr;
    g->Clone(copy);
    target->AddChannelGroup(static_cast<CChannelGroupItem*>(copy));
  });
  target->document = document;
  if (scope) scope->Clone(target->scope);
}

void CDefNode::VariableChanged(CVariable* variable, const TParValue& value) {
  EachGroup(channelGroups, [&](CChannelGroupItem* g) {
    bool ok = true;
    g->VariableChanged(variable, value, ok);
  });
}

void CDefNode::Done() {
  Lock();
  vlist::CListElem* e = channelGroups.first;
  // The list is emptied before its items are disposed of, so the list never refers to a dead item;
  // the loop goes on from the saved first element and reads each link before disposal.
  channelGroups.Reset();
  while (e) {
    vlist::CListElem* next = e->next;
    CValueItem* g = static_cast<CChannelGroupItem*>(e);
    DisposeItem(g);
    e = next;
  }
  Unlock();
  // A node that never registered its channels has no block to give back. The block is identified
  // by its first number, taken from the from/to form or else from the number/count form.
  if ((flags & nfChannels) != 0 && document && channelsRegistered == 1) {
    DWORD first = kNoNumber;
    GetChannelAttribute(kwChFrom, first);
    if (first == kNoNumber) GetChannelAttribute(kwChNumber, first);
    document->ReleaseBlock(first);
  }
}

// A scope that is still linked is kept and the failure is traced, because the document would
// otherwise hold a pointer to freed memory. Each Lock must therefore be undone before this call.
void CDefNode::ReleaseScope() {
  if (scope == nullptr) return;
  if (scope->linkCount != 0) {
    Assertion(kScopeLinked);
    return;
  }
  scope->Clear();
  delete scope;
  scope = nullptr;
}

}  // namespace qk_pdt
