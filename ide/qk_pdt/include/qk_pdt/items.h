// The literal, number and string value items.
//
// A literal is fixed text that must stand in the value; a number an
// unsigned decimal number with a range; a string free text. Their values
// come from the matched text, the default expression, another item or the
// sheet's cell editor, and every change is published to the item's "id"
// variable, except an accepted editor, which stores into the variable
// first and keeps the old value when the variable refuses.
//
// Ownership: a number or string owns its default expression. Threads: the
// window thread only. Errors: by results; text that does not convert
// leaves a number as it was.
#pragma once
#include "qk_pdt/valueitem.h"

namespace qk_pdt {

class CExpression;

class CLiteralItem : public CValueItem {
 public:
  char literal[kTextHigh + 1] = {};

  CLiteralItem();
  void SetText(DWORD high, const char* text);
  bool AppendValueText(DWORD high, char* text) override;
  void GetFixedText(DWORD high, char* text, bool& flag) override;
  void Clone(CValueItem*& copy) override;
  bool MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable) override;
};

class CNumberItem : public CValueItem {
 public:
  DWORD value = 0;
  DWORD rangeFrom = 0;
  DWORD rangeTo = 0;
  char label[kTextHigh + 1] = {};
  char bubble[kTextHigh + 1] = {};
  char digits[kTextHigh + 1] = {};
  BYTE valueSet = 0;
  CExpression* defaultExpr = nullptr;

  CNumberItem();
  void ApplyDefault() override;
  bool SetValue(const TParValue& v) override;
  void GetValue(TParValue& v) override;
  DWORD GetValueCount() override { return 1; }
  bool AppendValueText(DWORD high, char* text) override;
  void GetCellText(DWORD& index, DWORD high, char* text, DWORD column, bool& disabled) override;
  void Clone(CValueItem*& copy) override;
  void CopyValue(CValueItem*& source) override;
  void CreateCellEditor(DWORD& index, CCellEditContext*& context, view::CView*& editor) override;
  void AcceptCellEditor(CCellEditContext*& context, bool enabled) override;
  void SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) override;
  void SetAttributeObject(DWORD keyword, DWORD kind, void* object) override;
  bool MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable) override;
  bool SetValueFromText(const char* text, DWORD from, DWORD to) override;
  void VariableChanged(CVariable* variable, const TParValue& v, bool& ok) override;
  void Done() override;
};

class CStringItem : public CValueItem {
 public:
  char value[kTextHigh + 1] = {};
  char label[kTextHigh + 1] = {};
  char bubble[kTextHigh + 1] = {};
  BYTE valueSet = 0;
  CExpression* defaultExpr = nullptr;

  CStringItem();
  void ApplyDefault() override;
  DWORD GetValueCount() override { return 1; }
  bool AppendValueText(DWORD high, char* text) override;
  void GetCellText(DWORD& index, DWORD high, char* text, DWORD column, bool& disabled) override;
  void Clone(CValueItem*& copy) override;
  void CopyValue(CValueItem*& source) override;
  void CreateCellEditor(DWORD& index, CCellEditContext*& context, view::CView*& editor) override;
  void AcceptCellEditor(CCellEditContext*& context, bool enabled) override;
  void SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) override;
  void SetAttributeObject(DWORD keyword, DWORD kind, void* object) override;
  bool MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable) override;
  bool SetValueFromText(const char* text, DWORD from, DWORD to) override;
  void VariableChanged(CVariable* variable, const TParValue& v, bool& ok) override;
  void Done() override;
};

}  // namespace qk_pdt
