// The inspector's procedures page on the compiled fixture of the editors'
// test host: the tree of the probe's event and user procedures, headings
// read back when the user moves on (the further forms of OnActivate, the
// refusals), emptied procedures, adding (an existing signature, a
// cancelled "<nová procedura>"), removing, sorting, a compile error that
// leads into the procedure, and an added procedure that reaches the
// applied module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "inspector_suite.h"
#include "qk_iprc/param_editor.h"
#include "qk_iprc/proc_entries.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/procedures_page.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/vi_editor.h"
#include "testkit/own_process.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vsplit.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "views/vtreeview.h"
#include "w32/codepage.h"

namespace {

using qk::DWORD;
using qk_iprc::CEditorProcListElem;
using qk_iprc::CNewProcedureWindow;
using qk_sdi::CInstrumentInspector;
using qk_sdi::CProceduresEditor;

// Copies exactly the number of bytes the editor reports, so text is not cut at a terminator. A
// null block becomes an empty string, which relies on the length being 0 in that case.
std::string EditorText(CProceduresEditor* page) {
  const char* text = nullptr;
  DWORD length = 0;
  page->Editor->GetTextBlock(text, length);
  return std::string(text ? text : "", length);
}

// Replaces the editor's text as typing would.
void Type(CProceduresEditor* page, const std::string& text) {
  // Empty text goes through Clear, anything else through InsertText. If the insertion fails, the
  // assertion leaves this helper only, before the modified flag is set, and the calling test
  // carries on.
  if (text.empty()) page->Editor->Clear();
  else ASSERT_TRUE(page->Editor->InsertText(text.data(), DWORD(text.size())));
  // Set by hand, so that the text counts as edited whichever branch was taken.
  page->Editor->SetModified(true);
}

// The refusal texts are held in code page 1250, while the captured output is searched as UTF-8. A
// text with accented letters would not be found without this conversion.
std::string Utf8(const char* cp1250) { return w32::Cp1250ToUtf8(cp1250); }

// The entry of a signature's name in the page's list.
CEditorProcListElem* Entry(CProceduresEditor* page, const std::string& name) {
  // The name is the part of the stored signature before the first '#'; without a '#' the whole
  // string is compared. An entry stored as "Reset#x" matches "Reset" but not "Res", and the first
  // match wins.
  for (CEditorProcListElem* e = qk_iprc::FirstEntry(page->Procedures); e; e = qk_iprc::NextEntry(e))
    if (std::string(e->Name).substr(0, std::string(e->Name).find('#')) == name) return e;
  // Null is an expected answer too: the tests of emptied and removed procedures check for it.
  return nullptr;
}

// Selects a tree item as a click does (the page hears 73).
void Pick(CProceduresEditor* page, std::uint32_t id) {
  // A failed assertion ends only this helper, so the test goes on with the old selection; the
  // number streamed here tells which item was not found.
  vcont::CTreeViewerTreeElem* item = page->Tree->GetElementOfId(id);
  ASSERT_NE(nullptr, item) << id;
  page->Tree->SelectItem(item, true);
}

void PickEntry(CProceduresEditor* page, const std::string& name) {
  CEditorProcListElem* e = Entry(page, name);
  ASSERT_NE(nullptr, e) << name;
  // The entry's TreeId is what ties the page's list to its tree: the same number finds the item
  // there.
  Pick(page, std::uint32_t(e->TreeId));
}

// Returns copies of the texts in tree order. An unknown heading gives an empty list, the same as a
// heading without children.
std::vector<std::string> ChildTexts(CProceduresEditor* page, std::uint32_t heading) {
  std::vector<std::string> texts;
  if (vcont::CTreeViewerTreeElem* h = page->Tree->GetElementOfId(heading))
    for (const auto& c : h->Children()) texts.push_back(c->Text);
  return texts;
}

// What the message boxes of a step said (the headless boxes write to
// standard error).
template <class F>
std::string Said(F&& step) {
  // GoogleTest allows one capture of standard error at a time, so a step must not call Said
  // itself.
  testing::internal::CaptureStderr();
  step();
  return testing::internal::GetCapturedStderr();
}

class ProceduresPage : public qk_edit_host::CInspectorSuite {
 protected:
  // Gives null when there is no inspector, when the page cannot be shown, or when the current
  // editor is of another type. Tests therefore assert on the page alone before they use the
  // inspector.
  CProceduresEditor* Enter(CInstrumentInspector* i) {
    if (!i || !i->ShowEditor(qk_sdi::ekProcedures)) return nullptr;
    return dynamic_cast<CProceduresEditor*>(i->CurrentEditor);
  }
  // Fills the parameter editor with a name and confirms it.
  static std::function<void(CNewProcedureWindow&)> Named(const std::string& name) {
    // The name is captured by value, because the returned step runs later, when the caller's
    // temporary string is gone.
    return [name](CNewProcedureWindow& w) {
      w.NameEdit->SetText(name.c_str());
      ASSERT_TRUE(vtest::ClickOn(w, *w.OK));
    };
  }
  static void Cancel(CNewProcedureWindow& w) { ASSERT_TRUE(vtest::ClickOn(w, *w.Cancel)); }
};

TEST_F(ProceduresPage, TheTreeListsEventAndUserProceduresAndOpensTheFirst) {
  CInstrumentInspector* i = Open({"first"});
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  CEditorProcListElem* reset = Entry(page, "Reset");
  CEditorProcListElem* activate = Entry(page, "OnActivate");
  ASSERT_TRUE(reset && activate);
  EXPECT_EQ(qk_desc::pekPrivate, reset->Kind);
  EXPECT_EQ(qk_desc::pekEvent, activate->Kind);
  // One user procedure makes two children, since the item for a new procedure always stands last
  // under the heading in this fixture.
  const std::vector<std::string> users = ChildTexts(page, qk_sdi::kUserHeadingId);
  ASSERT_EQ(2u, users.size());
  EXPECT_EQ(reset->Header, users[0]);
  EXPECT_EQ(qk_sdi_::_NewProcedureTree, users[1]);
  EXPECT_EQ(1, qk_iprc::FirstEntry(page->Procedures)->TreeId);
  // The procedure of identifier 1 is open in the editor.
  EXPECT_EQ(1, page->Current);
  EXPECT_EQ(page->Editor, page->Splitter->Second());
  // A heading shows its information pane.
  Pick(page, qk_sdi::kUserHeadingId);
  EXPECT_EQ(qk_sdi::kNoProcedure, page->Current);
  EXPECT_EQ(static_cast<view::CView*>(page->UserInfo), page->Splitter->Second());
  PickEntry(page, "OnActivate");
  // Coming back from a heading puts the procedure's text into the editor again, here recognised by
  // a statement of its body.
  EXPECT_NE(std::string::npos, EditorText(page).find("local_sum = local_sum + step"));
}

TEST_F(ProceduresPage, OnActivatesFurtherFormsAreTakenAndOtherEventHeadingsRefused) {
  CInstrumentInspector* i = Open({"first"});
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  const std::string body = "\r\nbegin\r\n  local_sum = 1\r\nend_procedure;";
  struct TCase {
    const char* Heading;
    const char* Refusal;  // null: taken
  };
  // The list of parameters decides, not only the name: four booleans are taken and two are
  // refused, one longcard is taken and one string is refused. All cases share the same valid body,
  // so only the heading can cause a refusal.
  const TCase cases[] = {
      {"procedure OnActivate(mode : longcard);", nullptr},
      {"procedure OnActivate(a, b, c, d : boolean);", nullptr},
      {"procedure OnActivate();", nullptr},
      {"procedure OnActivated();", qk_sdi_::_CantChangeNameOfSystemProcedure},
      {"procedure OnActivate(a : string);", qk_sdi_::_CantChangeParametersOfSystemProcedure},
      {"procedure OnActivate(a, b : boolean);", qk_sdi_::_CantChangeParametersOfSystemProcedure},
      {"function OnActivate();", qk_sdi_::_Expected_identifier_procedure},
      {"procedure 12();", qk_sdi_::_Expected_procedure_name},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Heading);
    PickEntry(page, "OnActivate");
    CEditorProcListElem* activate = Entry(page, "OnActivate");
    ASSERT_NE(nullptr, activate);
    // Copied before typing, to show that the stored signature stays as it was even when a further
    // form of the heading is taken.
    const std::string signature = activate->Name;
    Type(page, c.Heading + body);
    // Moving to the heading is what makes the page read the typed text back, so a refusal is
    // reported inside this step.
    const std::string said = Said([&] { Pick(page, qk_sdi::kEventHeadingId); });
    if (c.Refusal) {
      EXPECT_NE(std::string::npos, said.find(Utf8(c.Refusal))) << said;
      // The user stays on the procedure with the text as typed.
      EXPECT_EQ(activate->TreeId, page->Current);
      // The click had already asked for the heading, so a refusal must also bring the tree's
      // selection back to the procedure.
      EXPECT_EQ(std::uint32_t(activate->TreeId), page->Tree->GetSelectedItem()->Id);
      EXPECT_EQ(c.Heading + body, EditorText(page));
      EXPECT_EQ(signature, activate->Name);
      // The old heading back, the user moves on.
      Type(page, "procedure OnActivate();" + body);
      // Without a valid heading the page would stay on this procedure, and the next case would
      // start from a refused text.
      Pick(page, qk_sdi::kEventHeadingId);
    } else {
      EXPECT_EQ(qk_sdi::kNoProcedure, page->Current) << said;
      EXPECT_EQ(signature, activate->Name);
      // The stored text is compared by its length, with the heading exactly as typed.
      EXPECT_EQ(c.Heading + body, std::string(activate->Text, activate->TextLength));
    }
    EXPECT_EQ(qk_sdi::kNoProcedure, page->Current);
  }
}

TEST_F(ProceduresPage, AnEmptiedUserProcedureGoesAndAnEmptiedEventProcedureGetsItsTemplate) {
  CInstrumentInspector* i = Open({"first"});
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  PickEntry(page, "Reset");
  // Emptying the editor removes nothing yet; the entry goes when the selection moves on in the
  // next step.
  Type(page, "");
  Pick(page, qk_sdi::kEventHeadingId);
  EXPECT_EQ(nullptr, Entry(page, "Reset"));
  // What is left is the item for a new procedure.
  EXPECT_EQ(1u, ChildTexts(page, qk_sdi::kUserHeadingId).size());
  PickEntry(page, "OnActivate");
  // Blanks and a line break alone count as empty, just as no text does.
  Type(page, "  \r\n");
  Pick(page, qk_sdi::kEventHeadingId);
  CEditorProcListElem* activate = Entry(page, "OnActivate");
  ASSERT_NE(nullptr, activate);
  const std::string text(activate->Text, activate->TextLength);
  EXPECT_EQ(0u, text.find("procedure OnActivate")) << text;
  EXPECT_EQ(std::string::npos, text.find("local_sum"));
  // Masking with both flags checks two things at once: the entry is defined and it is not marked
  // as modified.
  EXPECT_EQ(qk_iprc::pfDefined, activate->Flags & (qk_iprc::pfDefined | qk_iprc::pfModified));
  EXPECT_TRUE(i->InspectorState & qk_sdi::isModified);
}

TEST_F(ProceduresPage, AddingAnExistingSignatureOpensTheEditorAgainWithTheEnteredData) {
  CInstrumentInspector* i = Open({"first"});
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  std::string seen;
  std::string said;
  // Each window that opens is answered by the next step in the list. "Reset" collides with the
  // existing procedure, so a second window opens, and "Again" is accepted there.
  const std::size_t steps = vtest::RunWithSteps<CNewProcedureWindow>(
      [&] { said = Said([&] { page->AppendProcedure(true); }); },
      {Named("Reset"),
       [&](CNewProcedureWindow& w) {
         seen = w.NameEdit->Text();
         Named("Again")(w);
       }},
      &host->Background());
  EXPECT_EQ(2u, steps);
  // Read from the second window before it is overwritten, this shows that the refused name was
  // kept for correction.
  EXPECT_EQ("Reset", seen);
  EXPECT_NE(std::string::npos, said.find(Utf8(qk_sdi_::_ProcedureAlreadyExists))) << said;
  CEditorProcListElem* again = Entry(page, "Again");
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(again->TreeId, page->Current);
  const std::vector<std::string> users = ChildTexts(page, qk_sdi::kUserHeadingId);
  // Reset, Again and the item for a new procedure, which must stay last after an addition.
  ASSERT_EQ(3u, users.size());
  EXPECT_EQ(qk_sdi_::_NewProcedureTree, users.back());
  EXPECT_TRUE(i->InspectorState & qk_sdi::isModified);
}

TEST_F(ProceduresPage, ACancelledNewProcedureSelectsTheUserHeading) {
  CInstrumentInspector* i = Open({"first"});
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  // Selecting the item itself opens the window, so the selection has to run inside RunWithSteps,
  // where Cancel answers it.
  EXPECT_EQ(1u, vtest::RunWithSteps<CNewProcedureWindow>([&] { Pick(page, qk_sdi::kNewProcedureId); }, {Cancel},
                                                          &host->Background()));
  EXPECT_EQ(qk_sdi::kUserHeadingId, page->Tree->GetSelectedItem()->Id);
  EXPECT_EQ(static_cast<view::CView*>(page->UserInfo), page->Splitter->Second());
  EXPECT_EQ(2u, ChildTexts(page, qk_sdi::kUserHeadingId).size());
}

// In a process of its own that starts with the three removals' answers.
TEST_F(ProceduresPage, RemovingAsksAndTakesAUserProcedureAndEmptiesAnEventOne) {
  // The call returns false in the process that only starts the other one, and the body is skipped
  // there. The answers are used up one for each removal, so the order of the RemoveProcedure calls
  // below must match "no,yes,yes".
  if (!testkit::RunInOwnProcess({{"QK_MSGBOX_ANSWERS", "no,yes,yes"}})) return;
  CInstrumentInspector* i = Open({"first"});
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  PickEntry(page, "Reset");
  page->RemoveProcedure();
  EXPECT_NE(nullptr, Entry(page, "Reset"));
  // No new selection is needed, as the refused removal left Reset selected.
  page->RemoveProcedure();
  EXPECT_EQ(nullptr, Entry(page, "Reset"));
  PickEntry(page, "OnActivate");
  page->RemoveProcedure();
  CEditorProcListElem* activate = Entry(page, "OnActivate");
  ASSERT_NE(nullptr, activate);
  // An event procedure keeps its entry and stays open; only its body is gone.
  EXPECT_EQ(activate->TreeId, page->Current);
  EXPECT_EQ(std::string::npos, EditorText(page).find("local_sum"));
}

TEST_F(ProceduresPage, SortingKeepsTheProcedureAndTheCursor) {
  CInstrumentInspector* i = Open({"first"});
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  PickEntry(page, "OnActivate");
  page->Editor->TextView->SetLineIndex(2, 3);
  ASSERT_EQ(2u, page->Editor->TextView->Line);
  // The test checks that the order is switched, not which order the page starts with.
  const bool sorted = page->SortByName;
  vcore::TEvent sort{vcore::evBroadcast, qk_sdi::cmSortProcedures};
  page->ReceiveEvent(&sort);
  EXPECT_NE(sorted, page->SortByName);
  // Looked up again after sorting, so that the identifier compared is the one the entry has now.
  CEditorProcListElem* activate = Entry(page, "OnActivate");
  ASSERT_NE(nullptr, activate);
  EXPECT_EQ(activate->TreeId, page->Current);
  EXPECT_EQ(std::uint32_t(activate->TreeId), page->Tree->GetSelectedItem()->Id);
  EXPECT_EQ(2u, page->Editor->TextView->Line);
  EXPECT_EQ(3u, page->Editor->TextView->Column);
}

TEST_F(ProceduresPage, AnErrorInAProcedureOpensItAtThePlace) {
  CInstrumentInspector* i = Open({"first"});
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  PickEntry(page, "Reset");
  // The unknown name is on the third line, which is index 2 counted from 0, where the cursor is
  // expected at the end.
  Type(page, "procedure Reset();\r\nbegin\r\n  local_sum = unknown_name\r\nend_procedure;");
  // Leaves the procedure before compiling, so the error has to open it again rather than find it
  // open.
  Pick(page, qk_sdi::kEventHeadingId);
  vcore::TEvent f12{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0)};
  i->ReceiveEvent(&f12);
  ASSERT_NE(nullptr, i->ErrorList);
  ASSERT_GT(i->ErrorList->Count(), 0);
  const std::string line = i->ErrorList->GetString(1);
  EXPECT_NE(std::string::npos, line.find(": procedure Reset")) << line;
  EXPECT_EQ(static_cast<qk_sdi::CInspectorEditor*>(page), i->CurrentEditor);
  CEditorProcListElem* reset = Entry(page, "Reset");
  ASSERT_NE(nullptr, reset);
  EXPECT_EQ(reset->TreeId, page->Current);
  // The cursor is on the line of the unknown name.
  EXPECT_EQ(2u, page->Editor->TextView->Line);
}

TEST_F(ProceduresPage, AnAddedProcedureReachesTheAppliedModule) {
  CInstrumentInspector* i = Open({"first"});
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(1u, vtest::RunWithSteps<CNewProcedureWindow>([&] { page->AppendProcedure(true); }, {Named("Added")},
                                                          &host->Background()));
  CEditorProcListElem* added = Entry(page, "Added");
  ASSERT_NE(nullptr, added);
  // The added procedure is already the open one, so the text goes to it without a selection.
  Type(page, "procedure Added();\r\nbegin\r\n  local_sum = 7\r\nend_procedure;");
  vcore::TEvent f12{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0)};
  // F12 comes while the typed text is still only in the editor; finding "local_sum = 7" in the
  // written source proves that the apply reads it back first.
  i->ReceiveEvent(&f12);
  std::string section, why;
  std::vector<qk_edit_host::TMessage> messages;
  ASSERT_TRUE(qk_edit_host::WrittenBackSection(*host, "first", section, messages, why)) << why;
  EXPECT_TRUE(messages.empty());
  EXPECT_NE(std::string::npos, section.find("procedure Added")) << section;
  EXPECT_NE(std::string::npos, section.find("local_sum = 7")) << section;
  // The addition must not displace the procedure that was there.
  EXPECT_NE(std::string::npos, section.find("procedure Reset")) << section;
}

TEST_F(ProceduresPage, TheToolBoxCarriesTheProcedureCommandsAndAHeadingDisablesThem) {
  CInstrumentInspector* i = Open({"first"});
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  vtool::CToolBox* box = page->GetEditorToolBox();
  ASSERT_NE(nullptr, box);
  // These commands must be missing from this page's box.
  for (std::uint32_t command : {192u, 193u, 195u}) EXPECT_EQ(nullptr, box->FindTool(command)) << command;
  // The casts give all elements one type, which the braced list needs for its type to be deduced.
  for (std::uint32_t command : {qk_sdi::cmAppendProcedure, qk_sdi::cmRemoveProcedure, qk_sdi::cmSortProcedures,
                                std::uint32_t(qk_sdi::cmExpressionEditor), std::uint32_t(qk_sdi::cmAccept)})
    EXPECT_NE(nullptr, box->FindTool(command)) << command;
  EXPECT_EQ(page->SortByName, box->IsChecked(qk_sdi::cmSortProcedures));
  Pick(page, qk_sdi::kEventHeadingId);
  // With a heading selected there is no procedure to remove or edit, while appending needs none
  // and stays enabled.
  EXPECT_FALSE(box->IsEnabled(qk_sdi::cmRemoveProcedure));
  EXPECT_FALSE(box->IsEnabled(qk_sdi::cmExpressionEditor));
  EXPECT_TRUE(box->IsEnabled(qk_sdi::cmAppendProcedure));
  PickEntry(page, "Reset");
  EXPECT_TRUE(box->IsEnabled(qk_sdi::cmRemoveProcedure));
  EXPECT_TRUE(box->IsEnabled(qk_sdi::cmExpressionEditor));
}

TEST_F(ProceduresPage, TabInTheTreeGoesToTheEditor) {
  CInstrumentInspector* i = Open({"first"});
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  PickEntry(page, "Reset");
  // The focus is put on the tree explicitly, since the key is meant to be handled from there.
  page->Tree->Select();
  ASSERT_TRUE(page->Tree->IsSelected());
  vcore::TEvent tab{vcore::evKeyDown, qk_sdi::kTabKeyCode};
  page->ReceiveEvent(&tab);
  // A kind of 0 means the page consumed the key, so nothing else handles it a second time.
  EXPECT_EQ(0u, tab.Kind);
  EXPECT_TRUE(page->Editor->IsSelected());
  EXPECT_FALSE(page->Tree->IsSelected());
}

TEST_F(ProceduresPage, TheOrderAndTheSelectedProcedureComeBackOnTheNextEntry) {
  // Both openings use the per-class option, so the page's state is kept and read back under the
  // same settings.
  CInstrumentInspector* i = Open({"first"}, qk_sdi::kInitialInspectorOptions | qk_sdi::ioPerClass);
  CProceduresEditor* page = Enter(i);
  ASSERT_NE(nullptr, page);
  PickEntry(page, "Reset");
  const bool sorted = page->SortByName;
  vcore::TEvent sort{vcore::evBroadcast, qk_sdi::cmSortProcedures};
  page->ReceiveEvent(&sort);
  ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
  // Another instrument's data in between: the page starts from its first procedure.
  i = Open({"first"}, qk_sdi::kInitialInspectorOptions | qk_sdi::ioPerClass);
  // The page is fetched again after the second opening; the earlier pointer is not used past it.
  page = Enter(i);
  ASSERT_NE(nullptr, page);
  EXPECT_NE(sorted, page->SortByName);
  CEditorProcListElem* reset = Entry(page, "Reset");
  ASSERT_NE(nullptr, reset);
  EXPECT_EQ(reset->TreeId, page->Current);
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The result becomes the exit code, which is nonzero when a test failed.
  return RUN_ALL_TESTS();
}
