// Typing into the environment's source view: 1,000 characters into a
// 20,000-line source whose message view holds 2,000 located entries of
// that file, against the same typing with an empty message view. The
// entries after the cursor follow every typed character (their offsets).
// A new line also rewrites the message lines of the moved entries, one
// pass over the list each time; that is not what this measures.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "qke_com/com_ide.h"
#include "qke_com/text_views.h"
#include "ratio.h"
#include "views/view.h"
#include "scene.h"

namespace source_typing_bench {

using qk::DWORD;

constexpr DWORD kSourceLines = 20000;
constexpr DWORD kEntries = 2000;
constexpr int kTyped = 1000;
constexpr char kFile[] = "/apps/bench.qk";

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchSourceTypingSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 1);
});

// A window holding the two views (not set up: only what typing reaches),
// its source loaded once; each round types on where the last one ended.
struct TWindow {
  qke_com::CcomIDE ide;
  std::string text;
  explicit TWindow(bool withMessages) {
    view::Init_();
    for (DWORD i = 0; i < kSourceLines; ++i) text += "  counter_" + std::to_string(i) + " = counter + 1;\r\n";
    ide.SourceView = new qke_com::CSourceTextView;
    ide.SourceView->Init(&ide, true);
    ide.MessageView = new qke_com::CMessageTextView;
    ide.MessageView->Init(&ide, false);
    Reset(withMessages);
  }
  ~TWindow() {
    ide.MessageView->Done();
    delete ide.MessageView;
    ide.SourceView->Done();
    delete ide.SourceView;
    ide.MessageView = nullptr;
    ide.SourceView = nullptr;
  }
  // The source (and, with messages, the entries), the cursor a quarter in.
  void Reset(bool withMessages) {
    ide.MessageView->Clear();
    ide.SourceView->Clear();
    ide.SourceView->InsertText(text.data(), DWORD(text.size()));
    ide.SourceView->SetFileNames(kFile);
    if (withMessages)
      for (DWORD i = 0; i < kEntries; ++i) {
        const DWORD line = i * (kSourceLines / kEntries);
        const std::string message = "  bench(" + std::to_string(line + 1) + "), chyba: neznámý identifikátor";
        ide.MessageView->AddMessage(kFile, line * 30, line + 1, message.c_str(), true, true);
      }
    ide.SourceView->SetLineIndex(kSourceLines / 4, 0);
  }
  void Type() {
    for (int i = 1; i <= kTyped; ++i) ide.SourceView->InsertChar(char('a' + i % 26));
  }
};

TWindow& WithEntries() {
  static TWindow w(true);
  return w;
}
TWindow& WithoutEntries() {
  static TWindow w(false);
  return w;
}

void WithMessages() {
  WithEntries().Type();
  qkbench::Keep(WithEntries().ide.MessageView->Entries().back().SourceOffset);
}

void Plain() {
  WithoutEntries().Type();
  qkbench::Keep(WithoutEntries().ide.SourceView->Line);
}

QK_RATIO("source_typing_with_messages_vs_plain", WithMessages, Plain);

}  // namespace source_typing_bench
