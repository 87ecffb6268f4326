// What the comment and procedure editors share before their text pane: the
// Edit menu item for item, the tool box queries of both editors, and the
// translation of the text view's Find commands to the environment's; the
// modules' initialisers registering their editors.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "qk_di/editor_makers.h"
#include "qk_di/editor_texts.h"
#include "qk_di/kinds.h"
#include "qk_di/modules_editor.h"
#include "qk_di/procedures_editor.h"
#include "qk_di/text_editors.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace text_editors_tests {

using qk::DWORD;

// Only two commands change number: 224 becomes 14001 and 226 becomes 14002, and back again. Other
// codes, such as 209 and 225 here, pass through unchanged in either direction.
TEST(TextEditors, FindCommandsTranslateBothWays) {
  EXPECT_EQ(14001u, qk_dicom::TextToEnvironmentCommand(224));
  EXPECT_EQ(14002u, qk_dicom::TextToEnvironmentCommand(226));
  EXPECT_EQ(209u, qk_dicom::TextToEnvironmentCommand(209));
  EXPECT_EQ(224u, qk_dicom::EnvironmentToTextCommand(14001));
  EXPECT_EQ(226u, qk_dicom::EnvironmentToTextCommand(14002));
  EXPECT_EQ(225u, qk_dicom::EnvironmentToTextCommand(225));
  // The accepted codes are in the environment's numbering: 14001 and 14002 pass, while the text
  // view's own 224 and 226 are refused. The refused 208, 213, 1008 and 1014 lie just outside the
  // ends of the accepted numbers.
  for (std::uint32_t c : {209u, 212u, 225u, 1009u, 1013u, 14001u, 14002u}) EXPECT_TRUE(qk_dicom::IsTextViewCommand(c)) << c;
  for (std::uint32_t c : {208u, 213u, 224u, 226u, 1008u, 1014u, 196u}) EXPECT_FALSE(qk_dicom::IsTextViewCommand(c)) << c;
}

TEST(TextEditors, ToolBoxQueriesAnswerTheirEditorOnly) {
  ASSERT_TRUE(view::Init_());
  qk_disys::CCommentToolBoxQuery comment;
  qk_diprc::CProcedureToolBoxQuery procedure;
  // Gaps at 0, 5 and 9; the tools' commands in item order.
  const std::vector<DWORD> commands = {0, 209, 210, 211, 212, 0, 14001, 225, 14002, 0, 1010, 1011, 1012, 1013};
  // Both queries are asked with the same index, so the two tool boxes must agree on their first 14
  // entries. A gap answers with the value 8 instead of a command, and a button must also bring an
  // icon.
  for (DWORD i = 0; i < commands.size(); ++i) {
    qke_di::TAnswer a, b;
    ASSERT_TRUE(comment.GetView(2, 2, 2, i, a)) << i;
    ASSERT_TRUE(procedure.GetView(2, 2, 23, i, b)) << i;
    EXPECT_EQ(commands[i] == 0 ? qke_di::akGap : qke_di::akButton, a.kind) << i;
    EXPECT_EQ(commands[i] == 0 ? 8u : commands[i], a.value) << i;
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_EQ(a.value, b.value) << i;
    if (commands[i] != 0) {
      EXPECT_NE(nullptr, a.icon) << i;
    }
  }
  // The comment editor's box ends at index 13. The procedure editor's goes on with a gap at 14 and
  // the compile button at 15, and ends there.
  qke_di::TAnswer a;
  EXPECT_FALSE(comment.GetView(2, 2, 2, 14, a));
  ASSERT_TRUE(procedure.GetView(2, 2, 23, 14, a));
  EXPECT_EQ(qke_di::akGap, a.kind);
  ASSERT_TRUE(procedure.GetView(2, 2, 23, 15, a));
  EXPECT_EQ(qk_diprc::cmCompileProcedure, a.value);
  EXPECT_STREQ(qk_di_::_CompileProcedure, a.text);
  EXPECT_FALSE(procedure.GetView(2, 2, 23, 16, a));
  // Entry 1 is a valid button for the right triple (2, 2, 2), so a refusal here can only come from
  // the one number changed in each triple.
  for (auto [g, i, k] : {std::tuple<DWORD, DWORD, DWORD>{1, 2, 2}, {2, 1, 2}, {2, 2, 23}, {2, 2, 3}})
    EXPECT_FALSE(comment.GetView(g, i, k, 1, a)) << g << i << k;
  EXPECT_FALSE(procedure.GetView(2, 2, 2, 1, a));
}

TEST(TextEditors, TheEditMenuHoldsItsItemsInOrder) {
  ASSERT_TRUE(view::Init_());
  view::CMenuBar* bar = qk_dicom::MakeTextEditMenu();
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ(1u, bar->Items().size());
  EXPECT_EQ(std::string(vmsg_::_Edit), bar->Items()[0].Text);
  auto* edit = bar->Items()[0].Sub.get();
  ASSERT_NE(nullptr, edit);
  // A command of 0 stands for a separator. The option is compared with the item's Mnemonic, and
  // icons means that both the normal and the grey icon are set.
  struct Item {
    std::uint32_t command;
    const char* shortcut;
    std::int32_t option;
    bool icons;
  } want[] = {
      {1010, "Ctrl+Z", 0, true},  {1011, "Ctrl+Y", 1, true},     {0, "", -1, false},
      {209, "Ctrl+X", 1, true},   {210, "Ctrl+C", 0, true},      {211, "Ctrl+V", 0, true},
      {0, "", -1, false},         {212, vmsg_::_Del, 0, true},   {0, "", -1, false},
      {1012, "Tab", 1, true},     {1013, "Shift+Tab", 1, true},  {0, "", -1, false},
      {1009, "Ctrl+A", 2, false}, {0, "", -1, false},            {14001, "Ctrl+F", 0, true},
      {225, "Ctrl+H", 1, true},   {14002, "F3", 2, true},
  };
  // Fatal on a mismatch, because the loop below indexes the menu's items by the size of the
  // expected table.
  ASSERT_EQ(std::size(want), edit->Items().size());
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const view::TMenuItemRec& got = edit->Items()[i];
    EXPECT_EQ(want[i].command, got.Command) << i;
    // The other columns of a separator, "" and -1, are fillers and are not compared.
    if (want[i].command == 0) continue;
    EXPECT_EQ(std::string(want[i].shortcut), got.Shortcut) << i;
    EXPECT_EQ(want[i].option, got.Mnemonic) << i;
    EXPECT_EQ(want[i].icons, got.Icon != nullptr && got.GreyIcon != nullptr) << i;
  }
  // The caller owns the bar: it is closed with Done and then deleted.
  bar->Done();
  delete bar;
}

}  // namespace text_editors_tests

namespace text_editors_tests {

TEST(EditorModules, InitialisersRegisterTheirMakers) {
  const qk::DWORD kinds[] = {qk_dicom::tikModules, qk_dicom::tikModule, qk_dicom::tikProcedures};
  // Registering an empty maker clears a kind, after which the lookup gives null. Clearing first
  // makes the later checks prove that the two initialisers registered these kinds, even if they
  // had already run in this process.
  for (qk::DWORD k : kinds) qk_di::RegisterDataEditor(k, {});
  for (qk::DWORD k : kinds) EXPECT_EQ(nullptr, qk_di::DataEditorMaker(k)) << k;
  qk_diimp::Init_();
  qk_diprc::Init_();
  for (qk::DWORD k : kinds) EXPECT_NE(nullptr, qk_di::DataEditorMaker(k)) << k;
}

}  // namespace text_editors_tests
