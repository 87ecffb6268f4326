// The window's composition of compile messages (positions, names, codes,
// collected errors), its generation buffer by mode, and the saved states
// with the title's unsaved mark, in the test host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ide_host.h"
#include "qk_comp/compiler.h"
#include "qk_comp/textbuffer.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_main/core.h"
#include "qke_com/com_ide.h"
#include "qke_com/text_views.h"
#include "qke_main/main_ide.h"

using namespace qke_com;

namespace display_tests {

// A source buffer that cannot tell the line of an offset.
class CNoLineBuffer : public qk_expr::CSourceTextBuffer {};

class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    ide->SourceView->SetFileNames("/apps/app.qk");
  }
  std::string LastLine() {
    char text[1024] = {};
    const qk::DWORD n = ide->MessageView->LineCount();
    for (qk::DWORD i = n; i-- > 0;) {
      text[0] = '\0';
      ide->MessageView->GetLine(sizeof text - 1, text, i);
      if (text[0] != '\0') return w32::Cp1250ToUtf8(text);
    }
    return std::string();
  }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
};

TEST_F(Display, ComposedLinesOfTheCoresMessages) {
  // A text the compiler reads, whose line the buffer gives.
  ide->SourceView->InsertText("a\nb\nc\n", 6);
  qk_comp::CTextBuffer lines;
  lines.Init(ide->SourceView);
  lines.PrepareRead();
  CNoLineBuffer noLines;
  char coreText[256] = {};
  ASSERT_TRUE(qk_err::GetErrorMessage(qk_err::ecGenericCompileError, 255, coreText));
  struct Case {
    const char* what;
    qk_expr::CSourceTextBuffer* buffer;
    bool error;
    qk::DWORD code;
    qk::INT position;
    const char* name;
    const char* detail;
    const char* file;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"no position", &lines, true, 0, -1, "x", "bad", "/apps/app.qk", "  app, objekt: x, chyba: bad"},
      {"a line", &lines, true, 0, 4, "", "bad", "/apps/app.qk", "  app(3), chyba: bad"},
      {"no line", &noLines, false, 0, 17, "", "w", "/apps/app.qk", "  app(#17), upozornění: w"},
      {"code without text", &lines, true, 0x12345, -1, "", "", "/apps/app.qk",
       "  app, chyba: <unknown application error> (74565)"},
      {"code with the core's text", &lines, true, qk_err::ecGenericCompileError, -1, "", "", "/apps/app.qk",
       std::string("  app, chyba: ") + w32::Cp1250ToUtf8(coreText)},
      {"no module", &lines, true, 0, -1, "", "e", "", "  <unknown module>, chyba: e"},
  };
  ide->RunState |= rsCompiling;
  qk_expr::CSourceTextBuffer* const saved = ide->Compiler->PRootSource;
  for (const Case& c : cases) {
    ide->Compiler->PRootSource = c.buffer;
    ide->SourceView->SetFileNames(c.file);
    ide->AddCompileWarningInternal(c.error, c.code, nullptr, c.position, 0, qk_main::kCompileObjectSeparator, 255,
                                   c.name, c.error ? qk_main::kCompileErrorSeparator : qk_main::kCompileWarningSeparator,
                                   255, c.detail);
    EXPECT_EQ(c.line, LastLine()) << c.what;
  }
  ide->Compiler->PRootSource = saved;
  // The two with a position lead back into the source.
  const auto& entries = ide->MessageView->Entries();
  ASSERT_EQ(2u, entries.size());
  EXPECT_TRUE(entries[0].IsError);
  EXPECT_EQ(4u, entries[0].SourceOffset);
  EXPECT_FALSE(entries[1].IsError);
  // Without a compile a message is dropped.
  ide->RunState &= ~rsCompiling;
  const std::string last = LastLine();
  ide->AddCompileWarningInternal(true, 0, nullptr, 2, 0, "", 0, "", qk_main::kCompileErrorSeparator, 255, "late");
  EXPECT_EQ(last, LastLine());
  EXPECT_EQ(2u, ide->MessageView->Entries().size());
  lines.Done();
}

TEST_F(Display, CollectedErrorsAreKeptNotShownAndWarningsDropped) {
  ide->RunState |= rsCompiling;
  ide->State |= stCollectErrors;
  const qk::DWORD before = ide->MessageView->LineCount();
  ide->AddCompileWarningInternal(false, 0, nullptr, 3, 0, "", 255, "pump", qk_main::kCompileWarningSeparator, 255, "w");
  ide->AddCompileWarningInternal(true, 0, nullptr, 3, 0, "", 255, "pump", qk_main::kCompileErrorSeparator, 255,
                                 std::string(300, 'x').c_str());
  ASSERT_EQ(1u, ide->CollectedErrors.size());
  EXPECT_EQ(255u, ide->CollectedErrors[0].size());
  EXPECT_EQ(0u, ide->CollectedErrors[0].find("pump: xxx"));
  EXPECT_EQ(before, ide->MessageView->LineCount());
  // An error shown while collecting is kept in the record instead.
  qk_vinst::TErrorRecord record;
  std::strcpy(record.Message, "kept");
  host.BeginCapture();
  ide->DisplayError(record, false);
  EXPECT_EQ(std::string::npos, host.EndCapture().find("QK message"));
  EXPECT_STREQ("kept", ide->PendingError.Message);
  ide->State &= ~stCollectErrors;
  ide->RunState &= ~rsCompiling;
}

// With "go to the first error" on, a listed compile error leads to the
// list's first located error, passing warnings by; with it off the list
// stays where it was.
TEST_F(Display, ACompileErrorGoesToTheFirstErrorWhenTheOptionAsks) {
  ide->SourceView->InsertText("a\nb\nc\nd\n", 8);
  ide->RunState |= rsCompiling;
  qk_main::QuietOnRunError = 1;
  ide->AddCompileWarningInternal(false, 0, nullptr, 2, 0, "", 0, "", qk_main::kCompileWarningSeparator, 255, "w");
  qk_vinst::TErrorRecord record;
  record.SourcePosition = 4;
  std::strcpy(record.Message, "first");
  for (const bool option : {false, true}) {
    ide->MessageView->SelectLine(kNoLine);
    if (option) ide->Options |= opFirstError;
    else ide->Options &= ~opFirstError;
    ide->CompileError(nullptr, record, true, false, true);
    const auto& entries = ide->MessageView->Entries();
    ASSERT_LE(2u, entries.size());
    ASSERT_TRUE(entries[1].IsError);
    EXPECT_EQ(option ? entries[1].MessageLine : kNoLine, ide->MessageView->CurrentLine) << option;
  }
  ide->Options &= ~opFirstError;
  qk_main::QuietOnRunError = 0;
  ide->RunState &= ~rsCompiling;
}

TEST_F(Display, TheGenerationBufferFollowsTheMode) {
  qk_expr::CSourceTextBuffer* b = nullptr;
  ASSERT_TRUE(ide->GetSystemSourceBuffer(kGenerationBufferId, b));
  auto* text = dynamic_cast<qk_comp::CTextBuffer*>(b);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(static_cast<void*>(dynamic_cast<dv_note::CTextEngine*>(ide->ScratchView)), static_cast<void*>(text->GetView()));
  ide->State |= stModeGraphical;
  ASSERT_TRUE(ide->GetSystemSourceBuffer(kGenerationBufferId, b));
  EXPECT_EQ(static_cast<dv_note::CTextEngine*>(ide->SourceView), text->GetView());
  ide->State &= ~stModeGraphical;
}

TEST_F(Display, SavedStatesAndTheTitlesMark) {
  const qk::DWORD source = stSourceSaved, structures = stStructuresSaved;
  ide->SetSaved(edSource, true);
  ide->SetSaved(edStructures, true);
  // Kind 2 is the structures' (bit 3), never bit 2.
  ide->SetSaved(edStructuresB, false);
  EXPECT_FALSE(ide->State & structures);
  EXPECT_FALSE(ide->State & (1u << 2));
  EXPECT_TRUE(ide->State & source);
  // Text mode: the mark is the source's.
  EXPECT_EQ(std::string::npos, std::string(ide->WindowTitle).find(" *")) << ide->WindowTitle;
  ide->SetSaved(edSource, false);
  EXPECT_NE(std::string::npos, std::string(ide->WindowTitle).find(" *")) << ide->WindowTitle;
  // Graphical mode: the structures'.
  ide->State |= stModeGraphical | stModeVisual;
  ide->SetSaved(edStructures, true);
  EXPECT_TRUE(ide->AllSaved());
  EXPECT_EQ(std::string::npos, std::string(ide->WindowTitle).find(" *")) << ide->WindowTitle;
  ide->SetSaved(edStructures, false);
  EXPECT_FALSE(ide->AllSaved());
  // After a build the structures are as saved as the source was.
  ide->SavedAfter(saAfterBuild);
  EXPECT_FALSE(ide->State & structures);
  EXPECT_TRUE(ide->State & source);
  ide->State &= ~(stModeGraphical | stModeVisual);
}

}  // namespace display_tests
