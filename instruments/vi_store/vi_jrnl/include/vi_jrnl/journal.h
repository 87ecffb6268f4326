// The journal, class "journal" of vi_store: the application's operating
// log. It watches values (item blocks with their expressions, and
// mask_item and array_item templates that a compile for running expands
// into items, listing the expansion in the file "journal NAME.log") and,
// whenever one changes beyond its hysteresis, writes one record (text, old
// value, new value, operator, in the order of record_structure) into its
// archive through the archive data engine. Logins, logouts and failed
// logins (with register_login) and the procedure Notify# write records as
// well; every record calls the application's event procedure OnChange.
// Initialize# (and a TRUE initialize expression) makes the next pass
// start from the values then current. On screen it is the archive strip
// (vi_store/strip.h).
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. It owns its items, templates and their expressions, the
// items' last values, and through the strip its descriptor, contexts,
// button and engine. Threads: the GUI thread only (reading, activation,
// procedures, events, painting); nothing is locked. Errors: ReadSelf and
// Initialize answer false with the message in the caller's buffer; a
// failed evaluation of the journal's condition or initialize ends the
// pass, a failed item condition counts as TRUE and a failed hysteresis as
// 0; a failing OnChange is a runtime error. Login records come from the
// core's notifications of kind 0x4000 (codes 829 to 831) that reach the
// journal's ReceiveEvent.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "rtbase/file.h"
#include "utilkit/list.h"
#include "vi_store/strip.h"

namespace vi_jrnl {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

inline constexpr DWORD kTextHigh = 63;
inline constexpr DWORD kStateTextHigh = 19;
inline constexpr DWORD kLoginTextHigh = 79;
inline constexpr DWORD kNameHigh = 128;
inline constexpr DWORD kNoConst = 0xFFFFFFFF;
// The highest index of an entry's text as the section gives it.
inline constexpr DWORD kEntryHigh = 255;

// The keywords items and templates share.
extern const char (&kwTEXT)[5];
extern const char (&kwEXPRESSION)[11];
extern const char (&kwCONDITION)[10];
extern const char (&kwPLUS_HYSTERESIS)[16];
extern const char (&kwMINUS_HYSTERESIS)[17];
extern const char (&kwTEXT_FOR_TRUE)[14];
extern const char (&kwTEXT_FOR_FALSE)[15];
extern const char (&kwINDEX_RANGE)[12];

// The column kinds of recordStructure and the four slots.
enum : DWORD { ckNone, ckText, ckOldValue, ckNewValue, ckOperator, kColumnKinds };
inline constexpr DWORD kColumnSlots = 4;
// The name and width of each column kind's column (kind 0 has none).
struct TColumn {
  const char* Name;
  DWORD Width;
};
extern const TColumn Columns[kColumnKinds];

// Where an item's values come from.
enum : DWORD { ikDefined, ikMask, ikArray };
// The procedures, by id.
enum : DWORD { prInitialize, prNotify, kJournalProcedures };
// The tool button's command.
inline constexpr DWORD cmFileBox = 1000;

// One watched value.
class CJournalItem : public vlist::CListElem {
 public:
  char text[kTextHigh + 1] = {};
  DWORD textConst = kNoConst;
  qk_expr::TExprTreeRecord* expression = nullptr;
  qk_expr::TExprTreeRecord* condition = nullptr;
  qk_expr::TExprTreeRecord* plusHysteresis = nullptr;
  qk_expr::TExprTreeRecord* minusHysteresis = nullptr;
  char textForTrue[kStateTextHigh + 1] = {};
  DWORD textForTrueConst = kNoConst;
  char textForFalse[kStateTextHigh + 1] = {};
  DWORD textForFalseConst = kNoConst;
  DWORD itemKind = ikDefined;
  DWORD expressionType = 0;
  qk_def::TValue lastValue{};
  INT arrayIndex = 0;
  qk_expr::TDELongHandle expressionRef = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle conditionRef = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle plusRef = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle minusRef = qk_expr::kEmptyReference;
};

// A mask_item or array_item template.
class CJournalItemTemplate : public vlist::CListElem {
 public:
  INT firstIndex = 0;
  DWORD firstIndexConst = kNoConst;
  INT lastIndex = 0;
  DWORD lastIndexConst = kNoConst;
  char text[kTextHigh + 1] = {};
  DWORD textConst = kNoConst;
  char expressionName[kNameHigh + 1] = {};
  DWORD expressionNameConst = kNoConst;
  char conditionName[kNameHigh + 1] = {};
  DWORD conditionNameConst = kNoConst;
  char plusName[kNameHigh + 1] = {};
  DWORD plusNameConst = kNoConst;
  char minusName[kNameHigh + 1] = {};
  DWORD minusNameConst = kNoConst;
  char textForTrue[kStateTextHigh + 1] = {};
  DWORD textForTrueConst = kNoConst;
  char textForFalse[kStateTextHigh + 1] = {};
  DWORD textForFalseConst = kNoConst;
  qk_expr::TDELongHandle expressionArray = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle conditionArray = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle plusArray = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle minusArray = qk_expr::kEmptyReference;
  // Whether index_range was read (the arrays need it).
  bool rangeGiven = false;
};

class CJournal : public vi_store::CArchiveStrip {
 public:
  CJournal();
  ~CJournal() override;

  DWORD recordStructure[kColumnSlots] = {ckText, ckOldValue, ckNewValue, ckOperator};
  qk_expr::TExprTreeRecord* condition = nullptr;
  qk_expr::TExprTreeRecord* initialize = nullptr;
  BYTE registerLogin = 0;
  DWORD registerLoginConst = kNoConst;
  vlist::CList itemList;
  vlist::CList maskItemList;
  vlist::CList arrayItemList;
  rtbase::HFILE listingFile = rtbase::INVALID_FILE;
  BYTE initializePending = 1;
  char loginText[kLoginTextHigh + 1] = {};
  char logoutText[kLoginTextHigh + 1] = {};
  char invalidLoginText[kLoginTextHigh + 1] = {};
  DWORD onChangeId = 0xFFFFFFFF;

  // --- Instrument operations -------------------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintViewSelect() override;
  void Prepare(DWORD reasons) override;
  void Action(DWORD reasons) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  virtual void RequestInitialize(DWORD unused);

  // --- Change detection and records (changes.cpp) ----------------------------------------
  bool EvaluateItemValue(CJournalItem& item, qk_def::TValue& value);
  bool EvaluateItemCondition(CJournalItem& item, qk_def::TValue& value);
  bool EvaluatePlusHysteresis(CJournalItem& item, qk_def::TValue& value);
  bool EvaluateMinusHysteresis(CJournalItem& item, qk_def::TValue& value);
  // The change test: numbers beyond their hysteresis (minus bounds a
  // rise, plus a fall, both strictly), other types by content.
  static bool ValueChanged(const qk_def::TValue& oldValue, const qk_def::TValue& newValue, double plus, double minus);
  // The columns of the next record and the OnChange call (nothing without
  // an engine); the caller then has the engine write it.
  void WriteJournalRecord(DWORD textHigh, const char* text, const qk_def::TValue& oldValue,
                          const qk_def::TValue& newValue, DWORD trueHigh, const char* trueText, DWORD falseHigh,
                          const char* falseText);
  // The procedure Notify#s**nnl: one record unless the text is empty or,
  // with OnlyIfDifferent, the value did not change; the journal's
  // condition and items are not consulted.
  void Notify(qk_def::TValue* arguments);
  // The procedure Initialize#.
  void InitializeValues();

  // --- Templates (templates.cpp) ---------------------------------------------------------
  bool ReadMaskItem(DWORD high, char* err);
  bool ReadArrayItem(DWORD high, char* err);
  void ExpandMaskItems();
  void ExpandArrayItems();

  // Whether the instrument is compiled for a running application.
  bool CompiledForRun() const { return (StateFlags & qk_vinst::sfReady) != 0; }

 private:
  // Back to the defaults (items, templates, expressions, engine too).
  void ResetDefinition();
  void DisposeItems();
  bool ReadItem(DWORD high, char* err);
  // A text entry "= 'text' ;" cut to the field; named constants refused.
  bool ReadText(DWORD high, char* err, DWORD textHigh, char* text);
  // The engine writes the record the columns were given to.
  void WriteRecord();
  void WriteTemplateListing(const CJournalItemTemplate& t, bool array);
  void ListItem(const CJournalItem& item, const CJournalItemTemplate& t, const char* const names[4]);
};

// The library's maker of the class.
qk_vinst::CInstrument* MakeJournal();
// Run once: the modules the journal builds on.
void Init_();

}  // namespace vi_jrnl
