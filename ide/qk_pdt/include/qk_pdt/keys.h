// Keys and sections of a parameter definition and their instances.
//
// A key is one key line: a label, an optional name pattern (the text
// before "=") and its parameters. A section is a header "[" name "]" with
// its keys, an optional "depend_on" variable and the layout facts the
// sheet uses to show its keys as a table. Instances are made by Clone
// from the definitions; a section instance gets one instance of every key
// definition that is not "multiple".
//
// Writing: a section writes its header, its key lines aligned in columns
// and an empty line through a CTextViewWriter.
//
// Ownership: a section owns its keys and dependency, a key its
// parameters; both own their name patterns (CDefNode). Threads: the window
// thread only. Errors: none of their own; channel messages as CDefNode.
#pragma once
#include "qk_pdt/defnode.h"

namespace qk_pdt {

class CCellEditContext;
class CItemGroup;
class CParDef;
class CPtrArray;
class CSectionDef;
class CTextViewWriter;
class CVarRefItem;

class CKeyDef : public CDefNode {
 public:
  char label[kTextHigh + 1] = {};
  CSectionDef* section = nullptr;  // not owned
  vlist::CList pars;               // CParDef, owned
  DWORD tableHandle = 0;
  DWORD rowCount = kNoNumber;
  CKeyDef* definition = nullptr;  // not owned

  CKeyDef() { flags = nfKey; }

  void GetChannelAttribute(DWORD keyword, DWORD& number) override;
  void SetChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed) override;
  void VariableChanged(CVariable* variable, const TParValue& value) override;
  void Done() override;

  void AppendPar(CParDef* par);
  void Clone(CKeyDef*& copy, bool withPars, CItemGroup* nameGroup);
  void ApplyDefaults();
  DWORD GetRowCount();
  // The parameter that shows row row (from 1) of the parameters' rows,
  // and the row within it; false (par null, rowInPar 0) past the last
  // parameter or for a parameter without pattern.
  bool FindParByRow(DWORD row, DWORD& rowInPar, CParDef*& par);
  void GetCellText(DWORD row, DWORD high, char* text, bool& disabled);
  void GetCellTextOfColumn(DWORD row, DWORD high, char* text, DWORD column, bool& disabled);
  void CreateCellEditor(DWORD row, CCellEditContext*& context, view::CView*& editor);
  bool IsDisabled() { return false; }
  bool DependsOn(CVariable*) { return false; }
  void MeasureColumns(CPtrArray* widths);
  void WritePar(CTextViewWriter* writer, CPtrArray* widths);
  // A key of channels shows the block that starts at its first channel
  // ("ch_from", else "ch_number") in the document's channel table; the
  // document calls it when the key's row is selected.
  void ShowChannels();

 private:
  // Value row row (from 1, the label not counted) served by the name's
  // pattern or the parameter's that shows it, with the row within it.
  template <class Serve>
  void ServeValueRow(DWORD row, Serve&& serve);
};

class CSectionDef : public CDefNode {
 public:
  vlist::CList keys;                  // CKeyDef, owned
  CVarRefItem* dependency = nullptr;  // owned
  DWORD tableHandle = 0;
  BYTE tabular = 0;
  BYTE keysAddable = 0;
  DWORD keyRowCount = kNoNumber;
  CSectionDef* definition = nullptr;  // not owned

  CSectionDef() { flags = nfSection; }

  bool AllocateChannels() override;
  void UpdateCapturedValue(const TParValue& value, CVariable* variable) override;
  void CaptureVariable(CVariable* variable) override;
  void GetChannelAttribute(DWORD keyword, DWORD& number) override;
  void SetChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed) override;
  void RegisterChannels() override;
  void VariableChanged(CVariable* variable, const TParValue& value) override;
  void Done() override;
  virtual void GetNameChannelAttribute(DWORD keyword, DWORD& number);
  virtual void SetNameChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed);
  virtual void RegisterOwnChannels();

  void AppendKey(CKeyDef* key);
  void Clone(CSectionDef*& copy, bool withKeys);
  void ComputeLayout();
  DWORD GetKeyRowCount();
  void ApplyDefaults();
  bool DependsOn(CVariable* variable);
  void WritePar(CTextViewWriter* writer);
};

}  // namespace qk_pdt
