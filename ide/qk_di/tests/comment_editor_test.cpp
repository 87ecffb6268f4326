// The comment editor in the inspectors' host over the compiled fixture: a
// comment typed (with an apostrophe and a closing parenthesis) and left is
// in the written source; emptied and left it leaves no block; left
// unchanged it stores and reports nothing; the Find commands travel
// between the environment's numbers and the text view's both ways.
#include "di_host.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_di/comment.h"
#include "qk_di/comment_editor.h"
#include "qke_com/editor_ide.h"
#include "views/vkeys.h"
#include "views/vtest.h"

using namespace qk::literals;

namespace comment_editor_tests {

using qk::DWORD;

class CommentEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_comment_editor_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    di = host->inspector;
    Show("Komentář"_cz);
    editor = dynamic_cast<qk_disys::CCommentEditor*>(di->currentEditor);
    ASSERT_NE(nullptr, editor);
    ASSERT_NE(nullptr, editor->textEditor);
    view = editor->textEditor->TextView;
    ASSERT_NE(nullptr, view);
  }
  void TearDown() override {
    host.reset();
    home_.reset();
  }
  void Show(const std::string& path) {
    qk_dicom::CDITreeViewerItem* item = host->ItemOf(path);
    ASSERT_NE(nullptr, item) << path;
    di->tree->SelectItem(item, true);
  }
  // A command as the environment's menu or tool box sends it.
  void Command(std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    editor->ReceiveEvent(&e);
  }
  void Type(const std::string& text) {
    for (char c : text) vtest::KeyPress(&host->win, 0, std::uint8_t(c));
  }
  std::string PaneText() {
    const char* text = nullptr;
    DWORD length = 0;
    editor->textEditor->GetTextBlock(text, length);
    return std::string(text != nullptr ? text : "", length);
  }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  qk_di::CDataInspector* di = nullptr;
  qk_disys::CCommentEditor* editor = nullptr;
  dv_note::CTextView* view = nullptr;
};

TEST_F(CommentEditor, ATypedCommentIsWrittenBackAfterLeaving) {
  // Shown: the fixture's comment, not modified.
  EXPECT_EQ(qk_disys::CommentText(host->compiler), PaneText());
  EXPECT_FALSE(editor->DataModified());
  view->Select();  // the focus, as a click into the text gives it
  Command(1009);  // select all, from the Edit menu
  const std::string typed = "Verze 2: it's done (final)";
  Type(typed);
  EXPECT_EQ(typed, PaneText());
  EXPECT_TRUE(editor->DataModified());
  host->ide.calls.clear();
  Show("Moduly");

  EXPECT_EQ(typed, qk_disys::CommentText(host->compiler));
  EXPECT_TRUE(qk_disys::CommentMark(host->compiler));
  EXPECT_FALSE(editor->DataModified());
  const auto saved = host->ide.CallsOf("SetSaved");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ((di_host::CRecordingIDE::Call{"SetSaved", 2, 0}), saved[0]);
  // The apostrophe and the closing parenthesis survive two compiles.
  const std::string source = host->WrittenBack();
  EXPECT_EQ(0u, source.find("comment " + typed + " end_comment;")) << di_tests::Utf8(source.substr(0, 80));

  // Shown again, the pane holds the stored text.
  Show("Komentář"_cz);
  EXPECT_EQ(typed, PaneText());
  EXPECT_FALSE(editor->DataModified());
}

TEST_F(CommentEditor, AnEmptiedCommentLeavesNoBlockAndUnchangedStoresNothing) {
  // Unchanged: the same block, nothing reported.
  const char* block = host->compiler->PComment;
  host->ide.calls.clear();
  Show("Moduly");
  EXPECT_EQ(block, host->compiler->PComment);
  EXPECT_TRUE(host->ide.CallsOf("SetSaved").empty());
  EXPECT_TRUE(qk_disys::CommentMark(host->compiler));

  // A mark that no longer follows the length is set from it on leaving.
  Show("Komentář"_cz);
  host->compiler->Blocks[qk_comp::bkComment].Flag1 = 0;
  Show("Moduly");
  EXPECT_TRUE(qk_disys::CommentMark(host->compiler));

  Show("Komentář"_cz);
  Command(1009);
  Command(212);  // delete, from the Edit menu
  EXPECT_EQ("", PaneText());
  Show("Moduly");
  EXPECT_EQ(0u, host->compiler->CommentLength);
  EXPECT_EQ(nullptr, host->compiler->PComment);
  EXPECT_FALSE(qk_disys::CommentMark(host->compiler));
  EXPECT_EQ(std::string::npos, host->WrittenBack().find("end_comment"));
}

TEST_F(CommentEditor, TheToolBoxAnswersItsFourteenItemsOnlyToItsOwnRegistration) {
  // Item: 0 a gap of 8 pixels, else the command of the button.
  const std::uint32_t commands[] = {0, 209, 210, 211, 212, 0, 14001, 225, 14002, 0, 1010, 1011, 1012, 1013};
  for (DWORD i = 0; i < std::size(commands); ++i) {
    SCOPED_TRACE(i);
    qke_di::TAnswer a;
    ASSERT_TRUE(editor->toolBoxQuery.GetView(2, 2, 2, i, a));
    if (commands[i] == 0) {
      EXPECT_EQ(qke_di::akGap, a.kind);
      EXPECT_EQ(8u, a.value);
    } else {
      EXPECT_EQ(qke_di::akButton, a.kind);
      EXPECT_EQ(commands[i], a.value);
      EXPECT_NE(nullptr, a.text);
    }
  }
  qke_di::TAnswer a;
  EXPECT_FALSE(editor->toolBoxQuery.GetView(2, 2, 2, 14, a));
  // Another group, id or key (23 is the procedure editor's).
  const DWORD others[][3] = {{1, 2, 2}, {2, 1, 2}, {2, 2, 23}};
  for (const auto& o : others) EXPECT_FALSE(editor->toolBoxQuery.GetView(o[0], o[1], o[2], 1, a));
}

TEST_F(CommentEditor, FindCommandsTravelBetweenTheEnvironmentAndTheTextView) {
  // 14001 opens the text view's own Find window (its 224).
  const std::size_t steps = vtest::RunWithSteps<dv_note::CFindWindow>(
      [&] { Command(qk_dicom::cmEnvironmentFind); },
      {[](dv_note::CFindWindow& d) {
        std::int32_t x = 4, y = 4;
        d.Cancel.ConvertToAbs(x, y);
        vtest::Click(&d, x - d.Rect.x, y - d.Rect.y);
      }},
      &host->edit.Background());
  EXPECT_EQ(1u, steps);

  // 14002 is its 226: find again moves to the next match.
  std::strcpy(view->FindText, "aplikace");
  view->FindOptions = dv_note::foForward;
  editor->textEditor->GoToOffset(0);
  Command(qk_dicom::cmEnvironmentFindAgain);
  // The view finds through a command it posts to itself.
  EXPECT_TRUE(vtest::PumpUntil([&] { return view->SelectActive; }, 2000));
  char line[1024] = "";
  ASSERT_TRUE(editor->textEditor->GetLine(view->Line, sizeof line - 1, line));
  EXPECT_EQ("aplikace", std::string(line).substr(std::min<std::size_t>(view->SelColumn, view->Column), 8));

  // The text view's enabling of its 226 reaches the environment as 14002
  // of the comment editor (2, 2): its menu shows it.
  host->ide.calls.clear();
  view->FriendToolBox->Disable(dv_note::cmFindAgain);
  view->FriendToolBox->Enable(dv_note::cmFindAgain);
  EXPECT_EQ((std::vector<di_host::CRecordingIDE::Call>{{"Disable", 2, 14002}, {"Enable", 2, 14002}}),
            host->ide.calls);
  qke_di::TEditorControlRecord* record = nullptr;
  ASSERT_TRUE(host->ide.LookupEditor(2, qk_disys::kCommentContext, record));
  ASSERT_NE(nullptr, record->menuBar);
  EXPECT_TRUE(record->menuBar->IsEnabled(qk_dicom::cmEnvironmentFindAgain));
}

}  // namespace comment_editor_tests
