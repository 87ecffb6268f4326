// The library value item: a parameter that names a library, chosen from
// the libraries that export every procedure the definition lists.
//
// The definition holds the procedure names; each clone made from it
// searches the environment's run directory and the drivers it knows for
// qualifying libraries (their exports are read from the files, so no
// library is loaded and none of its code runs) and holds their file names;
// without the environment's callback the program's own run directory is
// searched, and no drivers.
// A parameter file may name a library with or without its extension, in
// any case; a name ending in ".DLL" also selects the same name ending in
// ".SO", as the platform maps library names. The chosen library's own
// definition is brought into the document through LoadLibraryPdt.
//
// Ownership: the item owns its entries and the elements of its loaded
// list (not the sections they point to); the document is not owned.
// Threads: the window thread only. Errors: none shown; libraries that
// cannot be read are left out.
#pragma once
#include "qk_pdt/valueitem.h"

namespace qk_pdt {

class CParDocument;
class CSectionDef;
class CTextEntry;

class CLoadedSection : public vlist::CListElem {
 public:
  CSectionDef* section = nullptr;  // not owned
};

class CLoadedSectionList : public vlist::CList {};

class CDllItem : public CValueItem {
 public:
  CLoadedSectionList loadedSections;
  vlist::CList entries;  // CTextEntry: procedures (definition) or libraries (clone)
  CTextEntry* currentLibrary = nullptr;
  char label[kTextHigh + 1] = {};
  char bubble[kTextHigh + 1] = {};
  BYTE searched = 0;
  CParDocument* document = nullptr;  // not owned

  CDllItem() { kind = ikDll; }
  void SetDocument(CParDocument* d) { document = d; }
  void ApplyDefault() override;
  DWORD GetValueCount() override { return 1; }
  bool AppendValueText(DWORD high, char* text) override;
  void GetCellText(DWORD& index, DWORD high, char* text, DWORD column, bool& disabled) override;
  void Clone(CValueItem*& copy) override;
  void CopyValue(CValueItem*& source) override;
  void CreateCellEditor(DWORD& index, CCellEditContext*& context, view::CView*& editor) override;
  void AcceptCellEditor(CCellEditContext*& context, bool enabled) override;
  void SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) override;
  bool MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable) override;
  bool SetValueFromText(const char* text, DWORD from, DWORD to) override;
  void VariableChanged(CVariable* variable, const TParValue& value, bool& ok) override;
  void Done() override;
  virtual bool FindEntry(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable,
                         CTextEntry*& entry, DWORD& index);

  void Refresh();

 private:
  void Search(CDllItem* copy);
  bool Qualifies(const char* path);
  bool Disabled();
};

}  // namespace qk_pdt
