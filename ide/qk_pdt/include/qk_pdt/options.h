// The options value item: one entry of a fixed list of options.
//
// Each option has the value text the parameter file holds and the label
// the sheet shows. The item reads the longest option that stands in a
// value text, writes its value text back in the option's own case, shows
// its label and offers a combo box of all labels (the undefined text first
// for an optional item).
//
// Ownership: the item owns its option entries (StorageNew'd list elements)
// and frees them in Done; currentOption always points into its own list.
// Threads: the window thread only. Errors: by results; text that matches no
// option makes the step fail.
#pragma once
#include "qk_pdt/valueitem.h"

namespace qk_pdt {

class COptionsItem : public CValueItem {
 public:
  char label[kTextHigh + 1] = {};
  char bubble[kTextHigh + 1] = {};
  vlist::CList options;  // CTextPairEntry: first = value text, second = label
  CTextPairEntry* currentOption = nullptr;
  DWORD currentIndex = 0;
  char pendingLabel[kTextHigh + 1] = {};

  COptionsItem();
  void ApplyDefault() override;
  void GetValue(TParValue& value) override;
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
  void Done() override;

  // The option whose value text stands in text at position: the longest,
  // and of equally long ones the later in the list.
  virtual bool FindEntry(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable,
                         CTextPairEntry*& option, DWORD& index);

 private:
  CTextPairEntry* EntryAt(DWORD index);
  void StoreOption(bool isUndefined, const CTextPairEntry* option, bool& accepted);
};

}  // namespace qk_pdt
