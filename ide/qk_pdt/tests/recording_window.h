// A window that records the messages, notifications and row selections
// the channel table and the document send it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "qk_pdt/window.h"

namespace qk_pdt {

class CRecordingWindow : public CConfigWindowBase {
 public:
  struct TMessage {
    bool error;
    std::string title, detail;
    DWORD line;
    DWORD position = kNoPosition;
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
  void AddErrorAt(DWORD, const char* text, DWORD, const char* detail, DWORD line, DWORD position) override {
    messages.push_back({true, text, detail, line, position});
  }
  void SelectChannelRow(DWORD row) override { selected.push_back(row); }
  // The commands the document sent, with their info word.
  std::vector<std::pair<DWORD, DWORD>> commands;
  void PostCommand(DWORD command, DWORD info) override { commands.emplace_back(command, info); }
  // The last edit commands (insert, remove, add) the document enabled.
  bool insert = false, remove = false, add = false;
  int commandUpdates = 0;
  void UpdateEditCommands(bool i, bool r, bool a) override {
    insert = i;
    remove = r;
    add = a;
    commandUpdates++;
  }
  // The hint texts the sheet showed, in order.
  std::vector<std::string> hints;
  void SetHintText(DWORD, DWORD, const char* text) override { hints.emplace_back(text); }
  // The message list as lines "W|E title|detail|line|position" (-1 for
  // none).
  std::string MessageList() const {
    std::string out;
    for (const TMessage& m : messages) {
      auto number = [](DWORD n) { return n == 0xFFFFFFFF ? std::string("-1") : std::to_string(n); };
      out += std::string(m.error ? "E " : "W ") + m.title + "|" + m.detail + "|" + number(m.line) + "|" +
             number(m.position) + "\n";
    }
    return out;
  }
  void ChannelsChanged() override { changes++; }
};

}  // namespace qk_pdt
