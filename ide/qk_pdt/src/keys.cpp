// Keys and sections: instances, sheet rows, layout facts, channel
// attributes and writing them as parameter text.
#include "qk_pdt/keys.h"

#include "qk_pdt/containers.h"
#include "qk_pdt/document.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/variables.h"
#include "qk_pdt/writer.h"
#include "owned.h"
#include "rtbase/str.h"

#include <cstdint>

namespace qk_pdt {

namespace {

void DisposePattern(CValuePattern*& pattern) {
  if (pattern == nullptr) return;
  pattern->Done();
  delete pattern;
  pattern = nullptr;
}

DWORD Width(CPtrArray* widths, DWORD column) {
  return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(widths->Get(column)));
}

void RaiseWidth(CPtrArray* widths, DWORD column, DWORD length) {
  if (length > Width(widths, column)) widths->Put(column, reinterpret_cast<void*>(std::uintptr_t{length}));
}

// Blanks appended until text is count characters long, cut at the end of
// the line's text.
void PadTo(char* text, DWORD count) {
  DWORD n = rtbase::StrLength(kTextHigh, text);
  while (n < count && n < kTextHigh) text[n++] = ' ';
  text[n] = 0;
}

DWORD Length(const char* text) { return rtbase::StrLength(kTextHigh, text); }
}  // namespace

// --- Key ---------------------------------------------------------------------------------------

void CKeyDef::AppendPar(CParDef* par) {
  par->SetOwnerKey(this);
  pars.Append(par);
}

void CKeyDef::GetChannelAttribute(DWORD keyword, DWORD& number) {
  Lock();
  number = kNoNumber;
  if (section && (section->flags & nfChannels) != 0) section->GetNameChannelAttribute(keyword, number);
  if (namePattern) CDefNode::GetChannelAttribute(keyword, number);
  for (vlist::CListElem* e = pars.first; e && number == kNoNumber; e = e->next) {
    auto* p = static_cast<CParDef*>(e);
    if (p->pattern == nullptr || !p->pattern->group.GetChannelAttribute(keyword, number, 0, nullptr, false))
      number = kNoNumber;
  }
  Unlock();
}

void CKeyDef::SetChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed) {
  Lock();
  if (section && (section->flags & nfChannels) != 0)
    section->SetNameChannelAttribute(keyword, number, high, text, changed);
  CDefNode::SetChannelAttribute(keyword, number, high, text, changed);
  for (vlist::CListElem* e = pars.first; e; e = e->next) {
    auto* p = static_cast<CParDef*>(e);
    if (p->pattern && p->pattern->group.SetChannelAttribute(keyword, number, high, text, changed)) break;
  }
  Unlock();
}

void CKeyDef::VariableChanged(CVariable* variable, const TParValue& value) {
  Lock();
  CDefNode::VariableChanged(variable, value);
  if (namePattern) namePattern->VariableChanged(variable, value);
  EachNode<CParDef>(pars, [&](CParDef* p) { p->VariableChanged(variable, value); });
  Unlock();
}

void CKeyDef::Done() {
  CDefNode::Done();
  Lock();
  DisposePattern(namePattern);
  DisposeNodes<CParDef>(pars);
  Unlock();
  ReleaseScope();
}

void CKeyDef::Clone(CKeyDef*& copy, bool withPars, CItemGroup* nameGroup) {
  copy = new CKeyDef;
  CopyChannelGroups(copy);
  copy->flags = flags;
  copy->definition = this;
  rtbase::StrAssign(kTextHigh, copy->label, kTextHigh, label);
  if (namePattern) {
    if (nameGroup)
      namePattern->CloneWithGroup(copy->namePattern, nameGroup);
    else
      namePattern->Clone(copy->namePattern);
  }
  if (withPars) {
    EachNode<CParDef>(pars, [&](CParDef* p) {
      CParDef* c = nullptr;
      p->Clone(c);
      copy->AppendPar(c);
    });
  }
}

void CKeyDef::ApplyDefaults() {
  Lock();
  if (namePattern) {
    namePattern->group.SetOwner(nullptr, this);
    namePattern->ApplyDefaults();
  }
  EachNode<CParDef>(pars, [&](CParDef* p) { p->ApplyDefaults(); });
  Unlock();
}

DWORD CKeyDef::GetRowCount() {
  if (rowCount == kNoNumber) {
    rowCount = 1 + (namePattern ? namePattern->GetValueCount() : 0);
    EachNode<CParDef>(pars, [&](CParDef* p) { rowCount += p->GetValueCount(); });
  }
  return rowCount;
}

bool CKeyDef::FindParByRow(DWORD row, DWORD& rowInPar, CParDef*& par) {
  par = nullptr;
  rowInPar = 0;
  DWORD counter = 1;
  for (vlist::CListElem* e = pars.first; e; e = e->next) {
    auto* p = static_cast<CParDef*>(e);
    const DWORD n = p->GetValueCount();
    if (row < counter + n) {
      if (p->pattern == nullptr) return false;
      par = p;
      rowInPar = row - counter + 1;
      return true;
    }
    counter += n;
  }
  return false;
}

template <class Serve>
void CKeyDef::ServeValueRow(DWORD row, Serve&& serve) {
  // The name's values first, then the parameters'. A key without a name
  // pattern gives its value rows to its parameters, so that their values
  // show and can be edited.
  const DWORD names = namePattern ? namePattern->GetValueCount() : 0;
  if (namePattern && row <= names) {
    serve(namePattern, row);
    return;
  }
  DWORD rowInPar = 0;
  CParDef* par = nullptr;
  if (FindParByRow(row - names, rowInPar, par)) serve(par->pattern, rowInPar);
}

void CKeyDef::GetCellTextOfColumn(DWORD row, DWORD high, char* text, DWORD column, bool& disabled) {
  Lock();
  ServeValueRow(row, [&](CValuePattern* pattern, DWORD index) {
    pattern->GetCellTextOfColumn(index, high, text, column, disabled);
  });
  Unlock();
}

void CKeyDef::GetCellText(DWORD row, DWORD high, char* text, bool& disabled) {
  disabled = false;
  if (row == 1) {
    rtbase::StrAssign(high, text, kTextHigh, label);
    return;
  }
  Lock();
  text[0] = 0;
  ServeValueRow(row - 1, [&](CValuePattern* pattern, DWORD index) { pattern->GetCellText(index, high, text, disabled); });
  Unlock();
}

void CKeyDef::CreateCellEditor(DWORD row, CCellEditContext*& context, view::CView*& editor) {
  if (row <= 1) return;
  Lock();
  ServeValueRow(row - 1,
                [&](CValuePattern* pattern, DWORD index) { pattern->CreateCellEditor(index, context, editor); });
  Unlock();
}

void CKeyDef::ShowChannels() {
  Lock();
  if ((flags & nfChannels) != 0 && document) {
    DWORD first = kNoNumber;
    GetChannelAttribute(kwChFrom, first);
    if (first == kNoNumber) GetChannelAttribute(kwChNumber, first);
    if (first != kNoNumber) document->SelectChannel(first);
  }
  Unlock();
}

void CKeyDef::MeasureColumns(CPtrArray* widths) {
  if ((flags & nfUnrecognised) != 0) return;
  Lock();
  char text[kTextHigh + 1] = {};
  if (namePattern) namePattern->AppendValueText(kTextHigh, text);
  RaiseWidth(widths, 0, Length(text));
  DWORD column = 1;
  EachNode<CParDef>(pars, [&](CParDef* p) {
    char value[kTextHigh + 1] = {};
    if (p->AppendValueText(kTextHigh, value)) RaiseWidth(widths, column, Length(value));
    column++;
  });
  Unlock();
}

void CKeyDef::WritePar(CTextViewWriter* writer, CPtrArray* widths) {
  Lock();
  bool started = false;
  bool asRead = (flags & nfUnrecognised) != 0;
  DWORD column = 1;
  char pending[kTextHigh + 1] = {};
  EachNode<CParDef>(pars, [&](CParDef* p) {
    char value[kTextHigh + 1] = {};
    bool has = p->AppendValueText(kTextHigh, value);
    if (has && !started) {
      started = true;
      char name[kTextHigh + 1] = {};
      if (namePattern) {
        namePattern->AppendValueText(kTextHigh, name);
        if (!asRead) PadTo(name, Width(widths, 0) + 1);
      }
      writer->WriteKeyStart(kTextHigh, name);
    } else if (has) {
      writer->WriteText(kSeparatorHigh, p->separator);
      if (!asRead) writer->WriteText(kTextHigh, pending);
    }
    if (has) {
      writer->WriteText(kTextHigh, value);
      pending[0] = 0;
      if (!asRead) {
        DWORD fill = Width(widths, column) + 1;
        DWORD n = Length(value);
        PadTo(pending, fill > n ? fill - n : 0);
      }
    }
    column++;
  });
  if (started) {
    writer->NewLine();
  } else if (namePattern && pars.first == nullptr) {
    char name[kTextHigh + 1] = {};
    if (namePattern->AppendValueText(kTextHigh, name)) {
      writer->WriteText(kTextHigh, name);
      writer->NewLine();
    }
  }
  Unlock();
}

// --- Section -----------------------------------------------------------------------------------

void CSectionDef::AppendKey(CKeyDef* key) {
  key->section = this;
  keys.Append(key);
}

bool CSectionDef::AllocateChannels() {
  Lock();
  bool ok = true;
  EachNode<CKeyDef>(keys, [&](CKeyDef* k) { ok = k->AllocateChannels() && ok; });
  ok = CDefNode::AllocateChannels() && ok;
  Unlock();
  return ok;
}

void CSectionDef::UpdateCapturedValue(const TParValue& value, CVariable* variable) {
  Lock();
  if (namePattern) namePattern->UpdateCapturedValue(value, variable);
  EachNode<CKeyDef>(keys, [&](CKeyDef* k) { k->UpdateCapturedValue(value, variable); });
  if (document) {
    bool accepted = true;
    document->VariableChanged(nullptr, value, accepted);
  }
  Unlock();
}

void CSectionDef::CaptureVariable(CVariable* variable) {
  Lock();
  if (namePattern) namePattern->CaptureVariable(variable);
  EachNode<CKeyDef>(keys, [&](CKeyDef* k) { k->CaptureVariable(variable); });
  Unlock();
}

void CSectionDef::GetChannelAttribute(DWORD keyword, DWORD& number) {
  Lock();
  number = kNoNumber;
  CDefNode::GetChannelAttribute(keyword, number);
  for (vlist::CListElem* e = keys.first; e && number == kNoNumber; e = e->next)
    static_cast<CKeyDef*>(e)->GetChannelAttribute(keyword, number);
  Unlock();
}

void CSectionDef::SetChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed) {
  Lock();
  CDefNode::SetChannelAttribute(keyword, number, high, text, changed);
  EachNode<CKeyDef>(keys, [&](CKeyDef* k) {
    if ((k->flags & nfChannels) == 0) k->SetChannelAttribute(keyword, number, high, text, changed);
  });
  Unlock();
}

void CSectionDef::RegisterChannels() {
  Lock();
  CheckChannelGroups();
  if ((flags & nfChannels) != 0)
    CDefNode::RegisterChannels();
  else
    EachNode<CKeyDef>(keys, [&](CKeyDef* k) { k->RegisterChannels(); });
  Unlock();
}

void CSectionDef::VariableChanged(CVariable* variable, const TParValue& value) {
  Lock();
  CDefNode::VariableChanged(variable, value);
  if (namePattern) namePattern->VariableChanged(variable, value);
  EachNode<CKeyDef>(keys, [&](CKeyDef* k) { k->VariableChanged(variable, value); });
  Unlock();
}

void CSectionDef::Done() {
  CDefNode::Done();
  Lock();
  DisposeNodes<CKeyDef>(keys);
  Unlock();
  CValueItem* d = dependency;
  DisposeItem(d);
  dependency = nullptr;
  DisposePattern(namePattern);
  ReleaseScope();
}

void CSectionDef::GetNameChannelAttribute(DWORD keyword, DWORD& number) {
  Lock();
  CDefNode::GetChannelAttribute(keyword, number);
  Unlock();
}

void CSectionDef::SetNameChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text,
                                          bool& changed) {
  Lock();
  CDefNode::SetChannelAttribute(keyword, number, high, text, changed);
  Unlock();
}

void CSectionDef::RegisterOwnChannels() {
  Lock();
  CheckChannelGroups();
  if ((flags & nfChannels) != 0) CDefNode::RegisterChannels();
  Unlock();
}

void CSectionDef::Clone(CSectionDef*& copy, bool withKeys) {
  copy = new CSectionDef;
  CopyChannelGroups(copy);
  copy->definition = this;
  copy->flags = flags;
  if (namePattern) namePattern->Clone(copy->namePattern);
  if (withKeys) {
    EachNode<CKeyDef>(keys, [&](CKeyDef* k) {
      if ((k->flags & nfMultiple) != 0) {
        keysAddable = 1;
        copy->keysAddable = 1;
        return;
      }
      CKeyDef* c = nullptr;
      k->Clone(c, true, nullptr);
      copy->AppendKey(c);
    });
  }
  copy->ComputeLayout();
}

void CSectionDef::ComputeLayout() {
  if (definition == nullptr) return;
  keyRowCount = keys.first ? static_cast<CKeyDef*>(keys.first)->GetRowCount() : 0;
  tabular = 1;
  EachNode<CKeyDef>(keys, [&](CKeyDef* k) {
    if (k->GetRowCount() != keyRowCount) tabular = 0;
  });
  if (keyRowCount > 1 && namePattern && namePattern->GetValueCount() > 0) tabular = 0;
}

DWORD CSectionDef::GetKeyRowCount() {
  if (keyRowCount == kNoNumber) ComputeLayout();
  return keyRowCount;
}

void CSectionDef::ApplyDefaults() {
  Lock();
  if (namePattern) {
    namePattern->group.SetOwner(nullptr, this);
    namePattern->ApplyDefaults();
  }
  EachNode<CKeyDef>(keys, [&](CKeyDef* k) { k->ApplyDefaults(); });
  Unlock();
}

bool CSectionDef::DependsOn(CVariable* variable) {
  return dependency && variable && dependency->FindVariable() == variable;
}

void CSectionDef::WritePar(CTextViewWriter* writer) {
  Lock();
  CPtrArray widths;
  EachNode<CKeyDef>(keys, [&](CKeyDef* k) { k->MeasureColumns(&widths); });
  if (namePattern) {
    char name[kTextHigh + 1] = {};
    namePattern->AppendValueText(kTextHigh, name);
    writer->WriteSectionLine(kTextHigh, name);
  }
  EachNode<CKeyDef>(keys, [&](CKeyDef* k) { k->WritePar(writer, &widths); });
  writer->NewLine();
  Unlock();
}

}  // namespace qk_pdt
