// The journal's running side (vi_jrnl/journal.h): the pass that finds the
// watched values which changed beyond their hysteresis, the items'
// current values, the change test, one record's columns and its OnChange
// call, and the procedures Notify# and Initialize#.
#include <string>

#include "qk_arcom/arcom.h"
#include "qk_comp/compiler.h"
#include "qk_expr/convert.h"
#include "qk_main/log.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"
#include "vi_jrnl/journal.h"

namespace vi_jrnl {

namespace {

using qk_def::TValue;
using vi_frame::TextHigh;

// A failed evaluation gives a value of this type.
constexpr DWORD kFailed = qk_def::vtNotAValue;
// The value texts take no fixed number of decimals.
constexpr std::int32_t kFreeDecimals = -1;
// The constants ending in High are highest indices, not sizes, so a buffer takes High + 1
// characters: 255 here gives char[256] with room for the closing zero.
constexpr DWORD kValueTextHigh = 255;
constexpr DWORD kErrorTextHigh = 255;
constexpr DWORD kOnChangeArguments = 3;
// The arguments of Notify#s**nnl.
enum : DWORD { naText, naOldValue, naNewValue, naPlus, naMinus, naOnlyIfDifferent };
constexpr DWORD kNotifyTextHigh = 255;

TValue StringValue(const std::string& text) {
  TValue v{};
  qk_def::SetValueString(&v, TextHigh(text.c_str()), text.c_str());
  return v;
}

std::string ValueText(const TValue& value, DWORD trueHigh, const char* trueText, DWORD falseHigh,
                      const char* falseText) {
  char text[kValueTextHigh + 1] = "";
  qk_arcom::GetValueString(value, kFreeDecimals, trueHigh, trueText, falseHigh, falseText, kValueTextHigh, text);
  return text;
}

}  // namespace

// --- Current values ----------------------------------------------------------------------------

namespace {

// One of an item's values: its expression (kind 0), or its element, whole
// (kind 1) or at the item's index (kind 2); false when there is none or
// the evaluation failed.
bool ItemValue(CJournal& journal, const CJournalItem& item, qk_expr::TExprTreeRecord* tree,
               const qk_expr::TDELongHandle& ref, DWORD type, TValue& value) {
  // The old contents are overwritten without being released, so a caller that reuses a value calls
  // DoneValue on it first, as Action and InitializeValues do with lastValue.
  value = TValue{};
  if (item.itemKind == ikDefined) {
    if (tree == nullptr) return false;
    journal.EvaluateExpression(tree, type, value);
  } else {
    if (ref == qk_expr::kEmptyReference) return false;
    journal.GetDataElementIndex(ref, item.itemKind == ikArray ? item.arrayIndex : -1, &value);
  }
  return value.Type != kFailed;
}

// A hysteresis as a long real, 0 when absent or failed.
double Hysteresis(CJournal& journal, CJournalItem& item, bool plus) {
  TValue v{};
  const bool ok = plus ? journal.EvaluatePlusHysteresis(item, v) : journal.EvaluateMinusHysteresis(item, v);
  // An evaluated value that is not numeric counts as 0 too, so the item is then tested as if it
  // had no hysteresis.
  const double x = ok && qk_def::IsNumericValue(v) ? qk_expr::ValueToLongRealEx(v, &journal) : 0.0;
  qk_def::DoneValue(&v);
  return x;
}

}  // namespace

bool CJournal::EvaluateItemValue(CJournalItem& item, TValue& value) {
  return ItemValue(*this, item, item.expression, item.expressionRef, item.expressionType, value);
}

bool CJournal::EvaluateItemCondition(CJournalItem& item, TValue& value) {
  return ItemValue(*this, item, item.condition, item.conditionRef, qk_def::vtBoolean, value);
}

bool CJournal::EvaluatePlusHysteresis(CJournalItem& item, TValue& value) {
  return ItemValue(*this, item, item.plusHysteresis, item.plusRef, qk_def::vtLongReal, value);
}

bool CJournal::EvaluateMinusHysteresis(CJournalItem& item, TValue& value) {
  return ItemValue(*this, item, item.minusHysteresis, item.minusRef, qk_def::vtLongReal, value);
}

// --- The change test ---------------------------------------------------------------------------

bool CJournal::ValueChanged(const TValue& oldValue, const TValue& newValue, double plus, double minus) {
  // Values of different types are reported as unchanged. Action compares the types itself before
  // it calls, but Notify relies on this result, so with OnlyIfDifferent set a change of type
  // writes no record.
  if (oldValue.Type != newValue.Type) return false;
  if (qk_def::IsNumericValue(newValue)) {
    const double o = qk_expr::ValueToLongRealEx(oldValue, nullptr);
    const double n = qk_expr::ValueToLongRealEx(newValue, nullptr);
    // A rise is measured against minus and a fall against plus, and either must be exceeded, not
    // just reached. With old 10, minus 2 and plus 1, a new value of 12 is unchanged (12 - 2 = 10)
    // and 12.5 is a change; 9 is unchanged (9 + 1 = 10) and 8.5 is a change.
    return n - minus > o || n + plus < o;
  }
  return !qk_def::CompareValues(oldValue, newValue);
}

// --- The pass ----------------------------------------------------------------------------------

void CJournal::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (Engine == nullptr) return;
  Engine->DeletePermanentFile();
  if (itemList.IsEmpty()) return;
  // The return value tells whether the evaluation worked, and on holds its outcome; a failed
  // evaluation also leaves on false.
  const auto test = [&](qk_expr::TExprTreeRecord* tree, bool& on) {
    TValue v{};
    EvaluateExpression(tree, qk_def::vtBoolean, v);
    const bool ok = v.Type != kFailed;
    on = ok && qk_def::ValueToBoolean(v, 0) != 0;
    qk_def::DoneValue(&v);
    return ok;
  };
  bool on = true;
  // A failed or false condition ends the pass with lastValue and initializePending untouched. A
  // value that moved from 5 to 9 meanwhile is therefore compared with 5 in the next pass that gets
  // through.
  if (condition != nullptr && (!test(condition, on) || !on)) return;
  if (initialize != nullptr) {
    if (!test(initialize, on)) return;
    if (on) initializePending = 1;
  }
  bool written = false;
  for (vlist::CListElem* e = itemList.first; e != nullptr; e = e->next) {
    auto& item = *static_cast<CJournalItem*>(e);
    if (item.expression == nullptr && item.expressionRef == qk_expr::kEmptyReference) continue;
    TValue c{};
    const bool hasCondition = item.condition != nullptr || item.conditionRef != qk_expr::kEmptyReference;
    const bool evaluated = EvaluateItemCondition(item, c);
    // An item is left out only when its condition was evaluated and is false; a condition that
    // fails to evaluate leaves it watched, unlike the journal's own condition above.
    const bool watched = !hasCondition || !evaluated || qk_def::ValueToBoolean(c, 0) != 0;
    qk_def::DoneValue(&c);
    if (!watched) continue;
    if (initializePending) {
      qk_def::DoneValue(&item.lastValue);
      EvaluateItemValue(item, item.lastValue);
      continue;
    }
    const double plus = Hysteresis(*this, item, true), minus = Hysteresis(*this, item, false);
    TValue current{};
    EvaluateItemValue(item, current);
    if (current.Type == item.lastValue.Type && !ValueChanged(item.lastValue, current, plus, minus)) {
      qk_def::DoneValue(&current);
      continue;
    }
    if (current.Type == item.lastValue.Type) {
      // The record must be composed before lastValue is released, as it reads the old value. The
      // assignment below hands the new value over to the item, so current is not released on this
      // path.
      WriteJournalRecord(kTextHigh, item.text, item.lastValue, current, kStateTextHigh, item.textForTrue,
                         kStateTextHigh, item.textForFalse);
      qk_def::DoneValue(&item.lastValue);
      item.lastValue = current;
      WriteRecord();
      written = true;
    } else {
      // A change of type replaces the starting point without a record. A failed evaluation has its
      // own type, so going from 5 to failed and then to 7 records nothing.
      qk_def::DoneValue(&item.lastValue);
      item.lastValue = current;
    }
  }
  // An early return above skips this, so a request stays pending until a pass has gone through the
  // list.
  initializePending = 0;
  // The strip shows the file the records went to.
  if (written) InvalidateView();
}

// --- Records -----------------------------------------------------------------------------------

void CJournal::WriteJournalRecord(DWORD textHigh, const char* text, const TValue& oldValue, const TValue& newValue,
                                  DWORD trueHigh, const char* trueText, DWORD falseHigh, const char* falseText) {
  // This sets the columns in the engine and calls OnChange but does not store the record;
  // WriteRecord must follow.
  if (Engine == nullptr) return;
  const std::string title(text, rtbase::StrLength(textHigh, text));
  const std::string oldText = ValueText(oldValue, trueHigh, trueText, falseHigh, falseText);
  const std::string newText = ValueText(newValue, trueHigh, trueText, falseHigh, falseText);
  for (DWORD kind : recordStructure) {
    if (kind == ckNone) continue;
    std::string content;
    switch (kind) {
      case ckText: content = title; break;
      case ckOldValue: content = oldText; break;
      case ckNewValue: content = newText; break;
      default: {
        char name[vi_store::kColumnNameHigh + 1] = "";
        vi_store::OperatorName(vi_store::kColumnNameHigh, name);
        content = name;
        break;
      }
    }
    TValue v = StringValue(content);
    Engine->SetItemValue(vi_store::kColumnNameHigh, Columns[kind].Name, v);
    qk_def::DoneValue(&v);
  }
  if (onChangeId == qk_vinst::kNoMethod) return;
  // The order is text, new value, old value, as OnChange#sss declares it, and not the old-then-new
  // order of this method's own parameters.
  TValue args[kOnChangeArguments] = {StringValue(title), StringValue(newText), StringValue(oldText)};
  TValue result{};
  char err[kErrorTextHigh + 1] = "";
  if (!Invoke(onChangeId, args, result, kErrorTextHigh, err))
    qk_main::RuntimeError(PCompiler, rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text,
                          rtbase::StrLength(kErrorTextHigh, err), err);
  qk_def::DoneValue(&result);
  for (TValue& v : args) qk_def::DoneValue(&v);
}

void CJournal::WriteRecord() {
  if (Engine != nullptr && Engine->PrepareRecord()) (void)Engine->WriteRecord(false);
}

// --- Procedures --------------------------------------------------------------------------------

void CJournal::Notify(TValue* arguments) {
  const TValue& text = arguments[naText];
  if (text.Type != qk_def::vtString || text.String == nullptr || text.String->length == 0) return;
  if (qk_expr::ValueToBooleanEx(arguments[naOnlyIfDifferent], this) &&
      !ValueChanged(arguments[naOldValue], arguments[naNewValue], qk_expr::ValueToLongReal(arguments[naPlus]),
                    qk_expr::ValueToLongReal(arguments[naMinus])))
    return;
  char copy[kNotifyTextHigh + 1] = "";
  // StrAssign takes the highest index, so a text of 5 characters passes 4. The test for an empty
  // text above keeps this from going below zero.
  rtbase::StrAssign(kNotifyTextHigh, copy, text.String->length - 1, text.String->Chars());
  WriteJournalRecord(kNotifyTextHigh, copy, arguments[naOldValue], arguments[naNewValue], 0, "", 0, "");
  WriteRecord();
  InvalidateView();
}

void CJournal::InitializeValues() {
  for (vlist::CListElem* e = itemList.first; e != nullptr; e = e->next) {
    auto& item = *static_cast<CJournalItem*>(e);
    // Unlike a pending pass of Action, this takes each item's value at once and ignores the
    // conditions. Clearing the flag afterwards keeps the next pass from taking the values again
    // instead of comparing them.
    qk_def::DoneValue(&item.lastValue);
    EvaluateItemValue(item, item.lastValue);
  }
  initializePending = 0;
}

}  // namespace vi_jrnl
