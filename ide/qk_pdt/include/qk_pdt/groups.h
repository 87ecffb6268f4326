// Item groups, value patterns, parameter entries and conditions.
//
// A group is the ordered list of items of one value pattern, with the
// all/any rule for writing ("write_if_all": every item must write, else one
// is enough) and the owner references through which an item finds its key
// or section. A pattern adds the variable that receives the whole value;
// a parameter entry ties a pattern to its key and to the separator written
// before its value. A condition holds an "enable_if" expression and is
// true only for a boolean true.
//
// Ownership: a group owns its items, a pattern its variable reference, an
// entry its pattern, a condition its expression; each releases them in
// Done. Counts are cached on first use, so a pattern's items must not
// change afterwards. Threads: the window thread only. Errors: by results.
#pragma once
#include "qk_pdt/valueitem.h"
#include "utilkit/list.h"

namespace qk_pdt {

class CDefNode;
class CExpression;
class CKeyDef;
class CParDef;
class CVarRefItem;
class CVarScope;
class CVariable;

class CItemGroup {
 public:
  BYTE allMode = 0;
  DWORD valueCount = kNoNumber;
  BYTE noValues = 1;
  vlist::CList items;
  CParDef* ownerPar = nullptr;
  CDefNode* ownerNode = nullptr;

  CItemGroup() = default;
  CItemGroup(const CItemGroup&) = delete;
  CItemGroup& operator=(const CItemGroup&) = delete;
  virtual ~CItemGroup() = default;

  virtual void SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope);
  virtual bool GetChannelAttribute(DWORD keyword, DWORD& number, DWORD high, char* text, bool flag);
  virtual bool SetChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed);
  virtual void CaptureVariable(CVariable* variable);
  virtual void UpdateCapturedValue(const TParValue& value, CVariable* variable);

  void SetOwner(CParDef* par, CDefNode* node);
  // The key of ownerPar when it has one, else ownerNode.
  CDefNode* OwnerNode();
  bool AppendValueText(DWORD high, char* text);
  void ApplyDefaults();
  bool AllOptional();
  void CloneItemsTo(CItemGroup* target);
  void CopyValuesFrom(CItemGroup* source);
  void AppendItem(CValueItem* item);
  void GetCellText(DWORD& index, DWORD high, char* text, bool& disabled);
  void GetCellTextOfColumn(DWORD& index, DWORD high, char* text, DWORD column, bool& disabled);
  DWORD GetValueCount();
  void CreateCellEditor(DWORD& index, CCellEditContext*& context, view::CView*& editor);
  void VariableChanged(CVariable* variable, const TParValue& value);
  void Done();
  bool AnyEnabled();
  bool LastItemReadsAll();
  // Pours a token into the last item: the text form of its kind (the
  // caller's tokenText, e.g. "," for a comma), then its text.
  void AppendTokenToLast(DWORD high, const char* tokenText, DWORD textHigh, const char* text);
  bool ChangeChannelBlock(DWORD first, DWORD keyword, const TParValue& oldValue, const TParValue& newValue);
  CValueItem* LastItem() const { return static_cast<CValueItem*>(items.last); }
};

class CValuePattern {
 public:
  CItemGroup group;
  DWORD valueCount = kNoNumber;
  CVarRefItem* variable = nullptr;

  CValuePattern() = default;
  CValuePattern(const CValuePattern&) = delete;
  CValuePattern& operator=(const CValuePattern&) = delete;
  virtual ~CValuePattern() = default;
  virtual void CaptureVariable(CVariable* v);
  virtual void UpdateCapturedValue(const TParValue& value, CVariable* v);

  void ApplyDefaults() { group.ApplyDefaults(); }
  bool AppendValueText(DWORD high, char* text) { return group.AppendValueText(high, text); }
  bool AllOptional() { return group.AllOptional(); }
  void VariableChanged(CVariable* v, const TParValue& value) { group.VariableChanged(v, value); }
  bool AnyEnabled() { return group.AnyEnabled(); }
  void GetCellTextOfColumn(DWORD& index, DWORD high, char* text, DWORD column, bool& disabled) {
    group.GetCellTextOfColumn(index, high, text, column, disabled);
  }
  void CreateCellEditor(DWORD& index, CCellEditContext*& context, view::CView*& editor) {
    group.CreateCellEditor(index, context, editor);
  }
  void GetCellText(DWORD& index, DWORD high, char* text, bool& disabled);
  DWORD GetValueCount();
  void Clone(CValuePattern*& copy);
  void CloneWithGroup(CValuePattern*& copy, CItemGroup* source);
  void Done();
};

// The separator written before a parameter that follows another one.
inline constexpr DWORD kSeparatorHigh = 31;

class CParDef final : public vlist::CListElem {
 public:
  CValuePattern* pattern = nullptr;
  DWORD valueCount = kNoNumber;
  CKeyDef* ownerKey = nullptr;
  char separator[kSeparatorHigh + 1] = ",";

  void SetOwnerKey(CKeyDef* key) { ownerKey = key; }
  void SetSeparator(DWORD high, const char* text);
  void ApplyDefaults();
  bool AppendValueText(DWORD high, char* text);
  void Clone(CParDef*& copy);
  DWORD GetValueCount();
  bool AllOptional();
  bool AnyEnabled();
  void VariableChanged(CVariable* v, const TParValue& value);
  void Done();
};

class CCondition {
 public:
  CExpression* expression = nullptr;

  bool IsTrue();
  bool RefersTo(CVariable* variable);
  void Clone(CCondition*& copy);
  void Done();
};

}  // namespace qk_pdt
