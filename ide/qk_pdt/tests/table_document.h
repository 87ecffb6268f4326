// A stand-in for the configuration document over a real channel table:
// blocks are reserved, changed, appended and released in the table, the
// nodes' scopes are linked into a root scope, and messages and the bad
// channel number box are recorded.
#pragma once

#include <string>
#include <vector>

#include "qk_pdt/channels.h"
#include "qk_pdt/document.h"
#include "qk_pdt/variables.h"

namespace qk_pdt {

class CTableDocument : public CParDocument {
 public:
  CChannelTable table;
  CVarScope* root = nullptr;  // none: scopes are not linked
  std::vector<std::string> errors;
  int badNumbers = 0;
  int changes = 0;

  DWORD AllocateChannel(DWORD configured, DWORD count) override {
    DWORD first = 0, last = 0;
    return table.AppendBlock(kNoNumber, kNoNumber, first, last, configured != 0, count) ? first : kNoNumber;
  }
  CDefNode* VariableChanged(CVariable*, const TParValue&, bool&) override { return nullptr; }
  bool ChangeChannelBlock(DWORD first, DWORD keyword, const TParValue& old, const TParValue& now) override {
    changes++;
    return table.ChangeBlock(first, keyword, old, now);
  }
  void LinkScope(CVarScope* s) override {
    if (root) root->Link(s);
  }
  void UnlinkScope() override {
    if (root) root->UnlinkFirst();
  }
  bool ReserveBlock(DWORD first, DWORD last, DWORD type, DWORD direction) override {
    return table.AddChannelDefinitionNoText(first, last, type, direction);
  }
  void ReportBadChannelNumber() override { badNumbers++; }
  // The libraries asked for, in order ("" for a removal).
  std::vector<std::string> libraryLoads;
  void LoadLibraryPdt(CLoadedSectionList*, DWORD, const char* library) override { libraryLoads.emplace_back(library); }
  void ReleaseBlock(DWORD first) override { table.DeleteBlock(first); }
  void AppendSingleChannel(DWORD type, DWORD direction, DWORD& first, DWORD& last, bool configured) override {
    table.AppendSingleChannel(type, direction, first, last, configured);
  }
  void AddError(DWORD high, const char* text, DWORD, const char*, DWORD) override { errors.emplace_back(text, high + 1); }
};

}  // namespace qk_pdt
