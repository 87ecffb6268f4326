// A window that records the messages, notifications and row selections
// the channel table and the document send it.
#pragma once

#include <string>
#include <vector>

#include "qk_pdt/window.h"

namespace qk_pdt {

class CRecordingWindow : public CConfigWindowBase {
 public:
  struct TMessage {
    bool error;
    std::string title, detail;
    DWORD line;
  };
  std::vector<TMessage> messages;
  int changes = 0;
  std::vector<DWORD> selected;

  void AddWarning(DWORD, const char* text, DWORD, const char* detail, DWORD line) override {
    messages.push_back({false, text, detail, line});
  }
  void AddError(DWORD, const char* text, DWORD, const char* detail, DWORD line) override {
    messages.push_back({true, text, detail, line});
  }
  void SelectChannelRow(DWORD row) override { selected.push_back(row); }
  void ChannelsChanged() override { changes++; }
};

}  // namespace qk_pdt
