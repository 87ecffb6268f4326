// The channel group item: the block of a "channels_group" clause, reserved
// in the channel table, moved as its variables change and released with
// its instance.
#include <tuple>

#include "qk/cp1250.h"
#include "qk_pdt/channels.h"
#include "qk_pdt/defnode.h"
#include "qk_pdt/document.h"
#include "qk_pdt/expression.h"
#include "qk_pdt/pdt_parser.h"
#include "rtbase/str.h"

namespace qk_pdt {

namespace {

const char* ReversedBlock() { return "Horní index bloku kanálů je větší než dolní index."_cz; }

// The pointer comes in by reference and ends as nullptr, so a list that was never created, or was
// already released, passes through without effect.
void DisposeOptions(CConditionalList*& list) {
  if (list == nullptr) return;
  list->Dispose();
  delete list;
  list = nullptr;
}

}  // namespace

// The document is given the index of the last character, not a count: a text of 5 characters goes
// out as 4. An empty text goes out as 0, since 0 - 1 would wrap in the unsigned DWORD.
void CChannelGroupItem::Error(const char* text) {
  if (document == nullptr) return;
  const DWORD n = rtbase::StrLength(kTextHigh, text);
  document->AddError(n == 0 ? 0 : n - 1, text, 0, "", kNoLine);
}

void CChannelGroupItem::Clone(CValueItem*& copy) {
  auto* g = new CChannelGroupItem;
  g->document = document;
  if (fromExpr) fromExpr->Copy(g->fromExpr);
  if (toExpr) toExpr->Copy(g->toExpr);
  if (typeOptions) typeOptions->Copy(g->typeOptions);
  if (directionOptions) directionOptions->Copy(g->directionOptions);
  // The base class takes a reference to a CValueItem pointer, which g cannot bind to directly,
  // hence the extra variable.
  CValueItem* base = g;
  CValueItem::Clone(base);
  copy = g;
}

void CChannelGroupItem::SetAttributeObject(DWORD keyword, DWORD valueKeyword, void* object) {
  if (keyword != kwType && keyword != kwDirection) return CValueItem::SetAttributeObject(keyword, valueKeyword, object);
  CConditionalList*& list = keyword == kwType ? typeOptions : directionOptions;
  if (list == nullptr) list = new CConditionalList;
  // Add comes first because the condition arrives without a keyword and belongs to the option just
  // added. The object must be a CExpression; the cast does not check it.
  list->Add(valueKeyword);
  list->SetCondition(static_cast<CExpression*>(object));
}

// The first option whose condition holds (0 when none does), else the
// item's own channel attribute, else kNoNumber.
DWORD CChannelGroupItem::CurrentType(CConditionalList* options, DWORD keyword) {
  if (options) return options->FirstTrueValue();
  DWORD n = kNoNumber;
  char text[kTextHigh + 1] = {};
  if (!GetChannelAttribute(keyword, n, kTextHigh, text, false)) n = kNoNumber;
  return n;
}

// An undefined bound is no failure: ok stays true, allocated stays 0, and VariableChanged tries
// again at the next change.
void CChannelGroupItem::AllocateBlock(bool& ok) {
  ok = true;
  if (allocated) return;
  TParValue v;
  if (fromExpr) fromExpr->Evaluate(v);
  if (v.type == ptUndefined) return;
  if (v.type != ptNumber) {
    ok = false;
    return;
  }
  fromValue = v;
  // Starting from a fresh value keeps a missing toExpr from passing the lower bound off as the
  // upper one.
  v = TParValue();
  if (toExpr) toExpr->Evaluate(v);
  if (v.type == ptUndefined) return;
  if (v.type != ptNumber) {
    ok = false;
    return;
  }
  toValue = v;
  // Equal bounds pass, so 5 to 5 is a block of one channel, while 7 to 5 is reported and refused.
  if (toValue.Number() < fromValue.Number()) {
    Error(ReversedBlock());
    ok = false;
    return;
  }
  type = CurrentType(typeOptions, kwChType);
  direction = CurrentType(directionOptions, kwChDirection);
  // 0 is what an option list without a true condition yields. kNoNumber, for an attribute that is
  // not given, goes on to ReserveBlock.
  if (type == 0 || direction == 0) {
    ok = false;
    return;
  }
  ok = document != nullptr && document->ReserveBlock(fromValue.Number(), toValue.Number(), type, direction);
  allocated = ok ? 1 : 0;
}

void CChannelGroupItem::VariableChanged(CVariable* variable, const TParValue&, bool& ok) {
  if (document == nullptr) return;
  if (!allocated) {
    AllocateBlock(ok);
    if (!ok) document->ReportBadChannelNumber();
    return;
  }
  // Type and direction follow their conditions.
  for (auto [keyword, options, held] : {std::tuple{kwChType, typeOptions, &type},
                                        std::tuple{kwChDirection, directionOptions, &direction}}) {
    const DWORD now = CurrentType(options, keyword);
    if (now == *held) continue;
    // The block is addressed by the first channel it holds now, so this runs before the bounds
    // move. The new value is remembered after the document has accepted it.
    if (!document->ChangeChannelBlock(fromValue.Number(), keyword, NumberValue(*held), NumberValue(now))) {
      ok = false;
      return;
    }
    *held = now;
  }
  const TParValue oldFrom = fromValue, oldTo = toValue;
  const bool fromRefers = fromExpr && fromExpr->RefersTo(variable);
  const bool toRefers = toExpr && toExpr->RefersTo(variable);
  TParValue from, to;
  if (fromExpr) fromExpr->Evaluate(from);
  if (toExpr) toExpr->Evaluate(to);
  // A bound that is undefined for the moment leaves the reservation where it is and counts as
  // success.
  if (from.type == ptUndefined || to.type == ptUndefined) {
    ok = true;
    return;
  }
  if (from.type != ptNumber || to.type != ptNumber || to.Number() < from.Number()) {
    ok = false;
    document->ReportBadChannelNumber();
    return;
  }
  ok = true;
  bool accepted = true;
  // For a block 10 to 19, moving both bounds by 10 passes 10, kwAll, 20, 29. Moving the lower one
  // to 12 passes kNoNumber, kwChFrom, 10, 12, and the upper one to 25 passes 10, kwChTo, 19, 25.
  if (fromRefers && toRefers) {
    accepted = document->ChangeChannelBlock(oldFrom.Number(), kwAll, from, to);
  } else if (fromRefers) {
    accepted = document->ChangeChannelBlock(kNoNumber, kwChFrom, oldFrom, from);
  } else if (toRefers) {
    accepted = document->ChangeChannelBlock(oldFrom.Number(), kwChTo, oldTo, to);
  }
  if (!accepted) {
    ok = false;
    return;
  }
  // Stored after acceptance, because the next change names the block by these numbers.
  if (fromRefers) fromValue = from;
  if (toRefers) toValue = to;
}

void CChannelGroupItem::Done() {
  if (allocated && document) {
    TParValue v;
    if (fromExpr) fromExpr->Evaluate(v);
    if (v.type == ptNumber) document->ReleaseBlock(v.Number());
    allocated = 0;
  }
  CValueItem::Done();
  DisposeExpression(fromExpr);
  DisposeExpression(toExpr);
  DisposeOptions(typeOptions);
  DisposeOptions(directionOptions);
}

}  // namespace qk_pdt
