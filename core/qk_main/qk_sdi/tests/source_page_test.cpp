// The inspector's source text page on the compiled fixture of the editors'
// test host: the text written on entering (golden), leaving without a
// change, a name changed alone, a value typed into the text reaching the
// properties page and the applied module, a text that does not compile,
// the expression editor's text at the cursor, and the tool box without the
// text view's file commands.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "golden_files.h"
#include "inspector_suite.h"
#include "qk_iex/editor.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/source_page.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/vi_editor.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "w32/codepage.h"

namespace {

using qk::DWORD;
using qk_edit_host::ValueCell;
using qk_sdi::CInstrumentInspector;
using qk_sdi::CSourceEditor;

// Binary mode keeps the line ends as stored, so the comparison with the golden file is exact to
// the byte. A file that can't be opened reads as an empty string, which shows up as a failed
// comparison and not as an error here.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The string is built from the returned length, not from a terminating zero, and a null text gives
// an empty string.
std::string EditorText(CSourceEditor* page) {
  const char* text = nullptr;
  DWORD length = 0;
  page->Editor->GetTextBlock(text, length);
  return std::string(text ? text : "", length);
}

// Replaces the editor's text as typing would, marking it changed.
void Type(CSourceEditor* page, const std::string& text) {
  // A failed assertion here leaves only this helper: the calling test runs on, with the modified
  // mark not set.
  ASSERT_TRUE(page->Editor->InsertText(text.data(), DWORD(text.size())));
  page->Editor->SetModified(true);
}

// Only the first occurrence is replaced. When it is missing, the test is marked failed with the
// sought text as its message and the text comes back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class SourcePage : public qk_edit_host::CInspectorSuite {
 protected:
  // Returns null when the inspector did not open, when it refuses the page, or when the current
  // editor is of another type, so one null check in each test covers all three.
  CSourceEditor* Enter(CInstrumentInspector* i) {
    if (!i || !i->ShowEditor(qk_sdi::ekSource)) return nullptr;
    return dynamic_cast<CSourceEditor*>(i->CurrentEditor);
  }
};

TEST_F(SourcePage, EnteringShowsTheWrittenTextAndLeavingUnchangedCompilesNothing) {
  CInstrumentInspector* i = Open({"first"});
  CSourceEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ("first", page->NameBox->Text());
  EXPECT_FALSE(page->IsEditorModified());
  ASSERT_NE(nullptr, page->Editor->TextView);
  EXPECT_TRUE(page->Editor->TextView->Options & qk_sdi::kEditorTextOption);
  // The editor holds code page 1250 bytes while the golden file is UTF-8, so the text is converted
  // before it is written or compared.
  const std::string text = w32::Cp1250ToUtf8(EditorText(page));
  const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/editors/source_page_first.txt";
  if (UpdateGoldens())
    std::ofstream(path, std::ios::binary) << text;
  else
    EXPECT_EQ(ReadText(path), text);
  // Leaving without a change keeps the inspector's data as it was.
  vlist::CBList* tree = i->CellTree;
  // Cleared first, so that the bit found set afterwards could only come from leaving the page.
  i->InspectorState &= ~qk_sdi::isModified;
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  // The pointers are compared, not the contents: the same address means the cell tree was not
  // replaced by a newly built one.
  EXPECT_EQ(tree, i->CellTree);
  EXPECT_FALSE(i->InspectorState & qk_sdi::isModified);
}

TEST_F(SourcePage, AChangedNameAloneGoesIntoTheNameCellWithoutACompile) {
  CInstrumentInspector* i = Open({"second"});
  CSourceEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  // Kept to show after leaving that the new name went into the existing tree.
  vlist::CBList* tree = i->CellTree;
  page->NameBox->SetText("renamed");
  EXPECT_TRUE(page->IsEditorModified());
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  EXPECT_EQ(tree, i->CellTree);
  EXPECT_EQ("renamed", i->GetInstrumentName(i->CellTree));
  EXPECT_TRUE(i->InspectorState & qk_sdi::isModified);
  // The modified mark is expected on the last child of the tree's first cell, which is where the
  // name sits.
  qk_sdi::CSyntaxListElem* keyword = qk_sdi::FirstCell(i->CellTree);
  ASSERT_TRUE(keyword && keyword->Children);
  EXPECT_TRUE(static_cast<qk_sdi::CSyntaxListElem*>(keyword->Children->last)->IsModified());
  // Entered again, the page shows the new name.
  page = Enter(i);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ("renamed", page->NameBox->Text());
}

TEST_F(SourcePage, ATextThatDoesNotCompileKeepsThePageWithItsErrorsAndTheText) {
  CInstrumentInspector* i = Open({"first"});
  CSourceEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  const std::string broken = Replace(EditorText(page), "count = 3;", "count = ;");
  Type(page, broken);
  // A refused switch returns false and must leave the same page current, with the faulty text
  // still in it for mending.
  EXPECT_FALSE(i->ShowEditor(qk_sdi::ekProperties));
  EXPECT_EQ(page, i->CurrentEditor);
  ASSERT_NE(nullptr, i->ErrorList);
  EXPECT_GT(i->ErrorList->Count(), 0);
  EXPECT_EQ(broken, EditorText(page));
  EXPECT_TRUE(page->IsEditorModified());
  // Mended, the page is left.
  Type(page, Replace(broken, "count = ;", "count = 3;"));
  EXPECT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
}

TEST_F(SourcePage, AValueTypedInTheTextReachesThePropertiesAndTheAppliedModule) {
  CInstrumentInspector* i = Open({"third"});
  CSourceEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  Type(page, Replace(EditorText(page), "count = 3;", "count = 8;"));
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  ASSERT_NE(nullptr, ValueCell(i->CellTree, "count"));
  // Cells hold their values as text, hence "8" and not a number.
  EXPECT_EQ("8", ValueCell(i->CellTree, "count")->Text);
  bool autoAccept = false;
  // The inspector has to report a change before F12 is sent, as that key is what applies it to the
  // module read back below.
  EXPECT_TRUE(i->Modified(autoAccept));
  vcore::TEvent f12{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0)};
  i->ReceiveEvent(&f12);
  std::string section, why;
  std::vector<qk_edit_host::TMessage> messages;
  ASSERT_TRUE(qk_edit_host::WrittenBackSection(*host, "third", section, messages, why)) << why;
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(std::string::npos, section.find("count = 8;")) << section;
}

TEST_F(SourcePage, TheExpressionEditorsTextGoesInAtTheCursorAndACancelInsertsNothing) {
  CInstrumentInspector* i = Open({"first"});
  CSourceEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  const std::string before = EditorText(page);
  // With the cursor at offset 0 the expected result is simply the expression followed by the old
  // text.
  page->Editor->GoToOffset(0);
  using Window = qk_iex::CExpressionEditorWindow;
  // InsertExpression opens a modal window, so the steps are handed over beforehand to run while it
  // is open. The expected 1 matches the single step in the list.
  EXPECT_EQ(1u, vtest::RunWithSteps<Window>([&] { page->InsertExpression(); },
                                            {[](Window& w) { w.EndModal(vcore::cmCancel); }}));
  EXPECT_EQ(before, EditorText(page));
  EXPECT_FALSE(page->Editor->DataModified());
  EXPECT_EQ(1u, vtest::RunWithSteps<Window>([&] { page->InsertExpression(); },
                                            {[](Window& w) {
                                              // The text has to be set before EndModal, which ends
                                              // the dialog with the OK result.
                                              w.Edit->SetText("level * 3");
                                              w.EndModal(vcore::cmOK);
                                            }}));
  // Nothing is added between the two: an old text starting with "abc" would now start with "level
  // * 3abc".
  EXPECT_EQ("level * 3" + before, EditorText(page));
  EXPECT_TRUE(page->IsEditorModified());
  // Puts the old text back; the mark is cleared last, so that the insertion can't leave it set.
  page->Editor->InsertText(before.data(), DWORD(before.size()));
  page->Editor->SetModified(false);
}

TEST_F(SourcePage, TheToolBoxLeavesOutTheTextViewsFileCommands) {
  // A text view's tool box with the file commands among its own.
  vtool::CToolBox own;
  own.Init(vcore::TRect{0, 0, 0, qk_sdi::kToolButtonSize});
  // The commands to be dropped, 192, 193 and 195, lie between ones to be kept, 191, 194 and 196,
  // so leaving out a whole range would fail the checks.
  for (std::uint32_t command : {191u, 192u, 193u, 194u, 195u, 196u})
    own.AddTool(qk_sdi_::PiconSource, qk_sdi_::GiconSource, command, "tool");
  // The result is a separate box that this test owns and deletes at its end.
  vtool::CToolBox* box = qk_sdi::MakeTextPageToolBox(&own);
  for (std::uint32_t command : {192u, 193u, 195u}) EXPECT_EQ(nullptr, box->FindTool(command)) << command;
  // The last three commands were never added to the source box, so finding them shows that the
  // page's box brings its own.
  for (std::uint32_t command : {191u, 194u, 196u, std::uint32_t(qk_sdi::cmExpressionEditor),
                                std::uint32_t(qk_sdi::cmAccept), std::uint32_t(qk_sdi::cmReferenceHelp)})
    EXPECT_NE(nullptr, box->FindTool(command)) << command;
  // The page's own box, from the editor's text view, as the inspector shows it.
  CInstrumentInspector* i = Open({"first"});
  CSourceEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  vtool::CToolBox* shown = page->GetEditorToolBox();
  ASSERT_NE(nullptr, shown);
  for (std::uint32_t command : {192u, 193u, 195u}) EXPECT_EQ(nullptr, shown->FindTool(command)) << command;
  vwin::CWindow* window = host->Window(400, 60);
  // The box gets the window's full width but keeps the height it was made with.
  box->NewRect(vcore::TRect{0, 0, 400, box->Rect.h});
  window->Register(box);
  box->Layout();
  window->InvalidateView();
  ExpectGolden("editors/source_page_tools", vtest::WindowImage(window), 0, 0.02);
  // The window must let go of the box before it is deleted, or it would keep a pointer to freed
  // memory.
  window->Forget(box);
  box->Done();
  delete box;
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
