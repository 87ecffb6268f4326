// PDT variables, their scopes, and the value item that refers to a
// variable by name.
//
// A scope keeps its own variables in an AVL tree ordered by name
// (character codes, case counts) and a stack of linked scopes, the most
// recently linked first. A search visits the linked scopes' own variables
// in that order, then the scope's own. A variable whose initial value is a
// new channel block allocates it through the scope's document the first
// time its value is asked for.
//
// Ownership: a scope owns its variables and its links, not the linked
// scopes. A reference owns nothing; every lookup that returns a reference
// makes a new one, which the caller owns (end it with Done, then delete).
// Threads: the window thread only. Errors: a refused value is reported
// through accepted := false with the old value back in place; a missing
// variable gives null.
#pragma once
#include "qk_pdt/valueitem.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"

namespace qk_pdt {

class CDefNode;
class CParDocument;
class CVarScope;

// Flag bit of a variable whose value is a channel block still to be made.
inline constexpr DWORD vfNewChannel = 1u << 8;

class CVariable : public vtree::CAVLTreeElem {
 public:
  char name[kTextHigh + 1] = {};
  BYTE used = 0;
  CVarScope* scope = nullptr;
  TParValue value;
  DWORD flags = 0;
  DWORD channelCount = 1;

  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override {}
  virtual void SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text);

  void SetName(DWORD high, const char* n, CVarScope* s);
  void GetValue(TParValue& out);
  CDefNode* SetValue(const TParValue& v, bool& accepted);
  void Clone(CVariable*& copy);
};

// Equal types, and for texts equal texts, for numbers equal numbers; other
// types are never equal.
bool ValuesEqual(const TParValue& a, const TParValue& b);

class CScopeLink : public vlist::CListElem {
 public:
  CVarScope* scope = nullptr;
};

class CVarRefItem;

class CVarScope final : public vlist::CListElem {
 public:
  DWORD linkCount = 0;
  CParDocument* owner = nullptr;
  vtree::CAVLTree variables;
  vlist::CList links;

  CVarScope() = default;
  ~CVarScope();
  void SetOwner(CParDocument* o) { owner = o; }
  void Link(CVarScope* scope);
  void UnlinkFirst();
  CVariable* FindVariable(DWORD high, const char* name);
  void GetVariableValue(DWORD high, const char* name, TParValue& value);
  CDefNode* SetVariableValue(DWORD high, const char* name, const TParValue& value, bool& accepted);
  CVarRefItem* LookupRef(DWORD high, const char* name, bool mark);
  CVarRefItem* Resolve(DWORD high, const char* name, bool declare);
  DWORD AllocateChannels(DWORD count);
  CDefNode* NotifyChange(CVariable* variable, const TParValue& value, bool& accepted);
  void Clone(CVarScope*& copy);
  void Clear();

 private:
  CVariable* FindOwn(DWORD high, const char* name);
  CVarRefItem* LookupRefIn(CVarScope* in, DWORD high, const char* name, bool mark);
  CVarRefItem* Declare(CVarScope* target, DWORD high, const char* name);
  CVarRefItem* NewRef(DWORD high, const char* name);
};

class CVarRefItem : public CValueItem {
 public:
  CDefNode* changeHandle = nullptr;
  CVarScope* scope = nullptr;
  BYTE captured = 0;
  TParValue capturedValue;
  char variableName[kTextHigh + 1] = {};

  void GetValue(TParValue& value) override;
  bool AppendValueText(DWORD high, char* text) override;
  void GetFixedText(DWORD high, char* text, bool& flag) override;
  void Clone(CValueItem*& copy) override;
  void CaptureVariable(CVariable* variable) override;
  void UpdateCapturedValue(const TParValue& value, CVariable* variable) override;
  bool MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable) override;
  void Done() override {}
  virtual void SetCapturedValue(const TParValue& value);

  void SetVariable(DWORD high, const char* name, CVarScope* s);
  CVariable* FindVariable();
  void StoreValue(const TParValue& value, bool& accepted);

 private:
  // capturedValue when captured, else the variable's value.
  bool SourceValue(TParValue& value);
};

// Ends a reference (or any item) made by a lookup: Done, then delete.
void DisposeItem(CValueItem*& item);

}  // namespace qk_pdt
