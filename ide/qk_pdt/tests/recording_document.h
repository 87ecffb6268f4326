// A stand-in for the configuration document: it records what the model
// asks of it (allocations, announcements) and refuses a value on request.
#pragma once

#include "qk_pdt/document.h"
#include "qk_pdt/variables.h"

namespace qk_pdt {

// A document that records what the model asks of it and refuses values on
// request.
class CRecordingDocument : public CParDocument {
 public:
  int allocations = 0;
  int announcements = 0;
  bool refuse = false;
  DWORD nextChannel = 10;
  CVarScope* root = nullptr;
  DWORD AllocateChannel(DWORD, DWORD count) override {
    allocations++;
    DWORD first = nextChannel;
    nextChannel += count;
    return first;
  }
  CDefNode* VariableChanged(CVariable*, const TParValue&, bool& accepted) override {
    announcements++;
    if (refuse) {
      accepted = false;
      refuse = false;
    }
    return nullptr;
  }
  bool ChangeChannelBlock(DWORD, DWORD, const TParValue&, const TParValue&) override { return true; }
  void LinkScope(CVarScope* s) override { root->Link(s); }
  void UnlinkScope() override { root->UnlinkFirst(); }
  bool ReserveBlock(DWORD, DWORD, DWORD, DWORD) override { return true; }
  void ReportBadChannelNumber() override {}
  void LoadLibraryPdt(CLoadedSectionList*, DWORD, const char*) override {}
  void ReleaseBlock(DWORD) override {}
  void AppendSingleChannel(DWORD, DWORD, DWORD& first, DWORD& last, bool) override { first = last = nextChannel++; }
  void AddError(DWORD, const char*, DWORD, const char*, DWORD) override {}
};

}  // namespace qk_pdt
