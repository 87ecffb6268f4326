// The message view: entries follow the source while it is edited (only
// those of its own file, the number between the parentheses rewritten),
// navigation over errors, an entry of another file opening that file, a
// file name differing in letter case, and a double click.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ide_host.h"
#include "qke_com/com_ide.h"
#include "qke_com/file_services.h"
#include "qke_com/text_views.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vtest.h"

using namespace qke_com;

namespace messages_tests {

namespace fs = std::filesystem;

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    hello = host.CopyExample("hello/hello.qk");
    ASSERT_EQ(0u, ide->FileServices->OpenFile(kDialogOpenFlags, ide, nullptr, nullptr, hello.c_str()));
    messages = ide->MessageView;
  }
  std::string Line(qk::DWORD line) {
    char text[600] = {};
    messages->GetLine(sizeof text - 1, text, line);
    return text;
  }
  void Press(std::uint32_t vk, std::uint8_t ch) {
    vtest::KeyPress(ide, vk, ch);
    vtest::KeyRelease(ide, vk, ch);
    host.Settle();
  }
  ide_test::CIDEHost host;
  CcomIDE* ide = nullptr;
  CMessageTextView* messages = nullptr;
  fs::path hello;
};

TEST_F(Messages, TypedLinesMoveTheEntriesOfTheSourceFileOnly) {
  messages->AddMessage("", kNoOffset, 0, "head", false, false);
  messages->AddMessage(hello.c_str(), 300, 12, "  hello(12), chyba: a", true, true);
  messages->AddMessage((host.WorkDir / "other.qk").c_str(), 300, 12, "  other(12), chyba: b", true, true);
  messages->AddMessage(hello.c_str(), 400, 20, "  pump12(20), chyba: c", true, true);
  messages->AddMessage(hello.c_str(), 500, 25, "  no parentheses 25", true, false);
  EXPECT_TRUE(ide->SourceView->Flags & kMessagesReferToText);
  ide->SourceView->Select();
  Press(vcore::VK_RETURN, '\r');
  Press(vcore::VK_RETURN, '\r');
  EXPECT_EQ("  hello(14), chyba: a", Line(1));
  EXPECT_EQ("  other(12), chyba: b", Line(2));
  EXPECT_EQ("  pump12(22), chyba: c", Line(3));
  EXPECT_EQ("  no parentheses 25", Line(4));
  const auto& e = messages->Entries();
  ASSERT_EQ(4u, e.size());
  EXPECT_EQ(14u, e[0].SourceLine);
  EXPECT_EQ(12u, e[1].SourceLine);
  EXPECT_EQ(22u, e[2].SourceLine);
  EXPECT_EQ(27u, e[3].SourceLine);
  // Offsets follow the typed characters.
  EXPECT_EQ(304u, e[0].SourceOffset);  // each line end is CR LF
  EXPECT_EQ(300u, e[1].SourceOffset);
  EXPECT_EQ(504u, e[3].SourceOffset);
}

TEST_F(Messages, AnEntryOnTheEditedLineMovesOnlyAfterAnEarlierOne) {
  // Lines, and the offsets ten times them (rising and falling lists).
  struct Case {
    std::vector<qk::DWORD> Lines;
    std::vector<qk::DWORD> After;
    std::vector<qk::DWORD> OffsetsAfter;
  } const cases[] = {{{5, 7}, {5, 9}, {50, 72}}, {{6, 5}, {8, 7}, {62, 52}}, {{4, 5}, {4, 5}, {40, 50}}};
  for (const Case& c : cases) {
    messages->Clear();
    for (qk::DWORD l : c.Lines) messages->AddMessage(hello.c_str(), l * 10, l, "  hello(x)", true, true);
    messages->ShiftLines(5, 2, true);
    messages->ShiftOffsets(50, 2, true);
    for (std::size_t i = 0; i < c.Lines.size(); ++i) {
      EXPECT_EQ(c.After[i], messages->Entries()[i].SourceLine);
      EXPECT_EQ(c.OffsetsAfter[i], messages->Entries()[i].SourceOffset);
    }
  }
  EXPECT_EQ("  hello(x)", Line(0));  // an entry that did not move keeps its text
}

TEST_F(Messages, GoNextOverErrorsEndsWithABeepAndNoMark) {
  messages->AddMessage(hello.c_str(), 10, 1, "  hello(1), upozornění: w", true, false);
  messages->AddMessage("", kNoOffset, 0, "plain", false, false);
  messages->AddMessage(hello.c_str(), 120, 5, "  hello(5), chyba: a", true, true);
  messages->AddMessage(hello.c_str(), 240, 9, "  hello(9), chyba: b", true, true);
  host.BeginCapture();
  messages->GoNext(true);
  EXPECT_EQ(2u, messages->CurrentLine);
  EXPECT_NE(0u, ide->SourceView->Line + ide->SourceView->Column);
  messages->GoNext(true);
  EXPECT_EQ(3u, messages->CurrentLine);
  messages->GoNext(true);
  const std::string log = host.EndCapture();
  EXPECT_EQ(kNoLine, messages->CurrentLine);
  EXPECT_NE(std::string::npos, log.find("QK beep")) << log;
  // GoPrevious without a current element starts at the last.
  messages->AddMessage(hello.c_str(), 5, 1, "  hello(1), chyba: c", true, true);
  messages->GoPrevious(false);
  EXPECT_EQ(4u, messages->CurrentLine);
}

// F4 and Shift+F4 (3008 and 3009 with parameter 1) go over the errors,
// Ctrl+F4 (parameter 0) over every located message; none opens the align
// dialog.
TEST_F(Messages, TheNextAndPreviousMessageCommandsMoveInTheList) {
  messages->AddMessage(hello.c_str(), 10, 1, "  hello(1), upozornění: w", true, false);
  messages->AddMessage(hello.c_str(), 120, 5, "  hello(5), chyba: a", true, true);
  messages->AddMessage(hello.c_str(), 240, 9, "  hello(9), chyba: b", true, true);
  auto command = [&](qk::DWORD code, qk::DWORD parameter) {
    ide->PostCommand(code, parameter);
    host.Settle();
  };
  command(cmNextMessage, 1);
  EXPECT_EQ(1u, messages->CurrentLine);
  command(cmNextMessage, 1);
  EXPECT_EQ(2u, messages->CurrentLine);
  command(cmPreviousMessage, 0);
  EXPECT_EQ(1u, messages->CurrentLine);
  command(cmPreviousMessage, 0);
  EXPECT_EQ(0u, messages->CurrentLine);
  EXPECT_EQ(1u, ide->SourceView->Line);
}

TEST_F(Messages, AnotherFilesEntryOpensItAndACaseVariantDoesNot) {
  const fs::path other = host.CopyFixture("panel.qk");
  messages->AddMessage(other.c_str(), 30, 2, "  panel(2), chyba: a", true, true);
  ide->Options &= ~opOpenMessageFile;
  host.BeginCapture();
  messages->GoFirst(false);
  EXPECT_NE(std::string::npos, host.EndCapture().find("QK beep"));
  EXPECT_STREQ(hello.c_str(), ide->SourceView->FileName);

  ide->Options |= opOpenMessageFile;
  messages->GoFirst(false);
  EXPECT_STREQ(other.c_str(), ide->SourceView->FileName);
  const std::string text = ide_test::ReadFile(other);
  std::size_t offset = 0;
  for (qk::DWORD l = 0; l < ide->SourceView->Line; ++l) offset = text.find('\n', offset) + 1;
  EXPECT_EQ(30u, offset + ide->SourceView->Column);

  // An entry naming the open file in capitals leads into it without
  // reopening (the open would fail: no file has that name).
  std::string upper = other.string();
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  messages->AddMessage(upper.c_str(), 4, 1, "  PANEL(1), chyba: b", true, true);
  const std::size_t before = host.DebugLines.size();
  host.BeginCapture();
  messages->GoToEntry(&messages->Entries()[1]);
  EXPECT_EQ(std::string::npos, host.EndCapture().find("QK beep"));
  EXPECT_EQ(before, host.DebugLines.size());
  EXPECT_EQ(0u, ide->SourceView->Line);
  EXPECT_EQ(4u, ide->SourceView->Column);
}

TEST_F(Messages, ADoubleClickLeadsToTheLinesEntryOnly) {
  messages->AddMessage("", kNoOffset, 0, "plain", false, false);
  messages->AddMessage(hello.c_str(), 45, 2, "  hello(2), chyba: a", true, true);
  ide->SourceView->SetOffset(0);
  const auto doubleClick = [&](qk::DWORD line) {
    vcore::TEvent event;
    event.Kind = vcore::evMouseDown;
    event.Code = 8;
    event.Y = std::int32_t(line) * messages->LineHeight + 1;
    event.Info = vcore::mbLeft | (std::uint32_t(vcore::mbLeft) << 8);
    messages->ReceiveEvent(&event);
  };
  doubleClick(0);
  EXPECT_EQ(0u, ide->SourceView->Line);
  EXPECT_EQ(0u, ide->SourceView->Column);
  EXPECT_EQ(kNoLine, messages->CurrentLine);
  doubleClick(1);
  EXPECT_EQ(1u, messages->CurrentLine);
  EXPECT_NE(0u, ide->SourceView->Line + ide->SourceView->Column);
}

// Escape on the text page hides the message pane; once it is hidden, or
// on the visual page, Escape leaves the pane as it is.
TEST_F(Messages, EscapeHidesTheMessagePaneOnTheTextPageOnly) {
  ide->ShowMessagePane(true);
  ASSERT_TRUE(ide->MessagePaneShown());
  Press(vcore::VK_ESCAPE, 27);
  EXPECT_FALSE(ide->MessagePaneShown());
  Press(vcore::VK_ESCAPE, 27);
  EXPECT_FALSE(ide->MessagePaneShown());
  ide->ShowMessagePane(true);
  ide->Tabs.ActivateTab(pgVisual - 1, false);
  host.Settle();
  ASSERT_TRUE(ide->GraphicalMode());
  Press(vcore::VK_ESCAPE, 27);
  EXPECT_TRUE(ide->MessagePaneShown());
}

// The source view's own menu: the text view's Edit, Search and Options
// items, no File menu, built once (the window registered it as the text
// editor's menu; the table holds it).
TEST_F(Messages, TheSourceViewsMenuHasNoFileMenu) {
  qke_di::TEditorControlRecord* record = nullptr;
  ASSERT_TRUE(ide->LookupEditor(edText, 0, record));
  view::CMenuBar* bar = record->menuBar;
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(nullptr, ide->SourceView->InitFriendMenu());
  std::string dump;
  for (const view::TMenuItemRec& menu : bar->Items()) {
    dump += w32::Cp1250ToUtf8(menu.Text) + ":";
    if (menu.Sub != nullptr)
      for (const view::TMenuItemRec& item : menu.Sub->Items()) {
        if (item.Flags & view::misLine) {
          dump += " -";
          continue;
        }
        dump += " " + w32::Cp1250ToUtf8(item.Text) + "[" + w32::Cp1250ToUtf8(item.Shortcut) + "]" +
                std::to_string(item.Command) + ((item.Flags & view::misDisabled) ? "d" : "") +
                ((item.Flags & view::misChecked) ? "c" : "");
      }
    dump += "\n";
  }
  EXPECT_EQ(std::string::npos, dump.find(w32::Cp1250ToUtf8(vmsg_::_File) + ":")) << dump;
  for (const char* expected : {"Odvolat[Ctrl+Z]1010d", "Znovu[Ctrl+Y]1011d", "[Ctrl+X]209d", "[Ctrl+V]211",
                               "Zvětšit odsazení[Tab]1012d", "Zmenšit odsazení[Shift+Tab]1013d", "Vyber vše[Ctrl+A]1009",
                               "[Ctrl+F]224", "[Ctrl+H]225", "[F3]226", "Vkládání[", "Odsazování[]1002c",
                               "Pevné Tab.[]1003", "Pouze čtení[]1004", "Font...[]1005"})
    EXPECT_NE(std::string::npos, dump.find(expected)) << expected << "\n" << dump;
  EXPECT_EQ(3u, bar->Items().size()) << dump;
}

}  // namespace messages_tests
