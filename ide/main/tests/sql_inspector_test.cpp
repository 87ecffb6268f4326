// A secret in the environment's inspector: the sql instrument's password
// (described as masked text) shows one star a character in its cell, its
// editor is a password box that holds the real text, and what the box
// leaves goes back into the cell unchanged; the literal forms of the mask.
#include <gtest/gtest.h>

#include <string>

#include "ide_host.h"
#include "inspect.h"
#include "inspector_cells.h"
#include "qk_comp/instrument_sections.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/properties_sheet.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/inspector_host.h"
#include "views/vcont.h"

namespace sql_inspector_tests {

TEST(MaskedText, OneStarACharacterOfALiteralOnly) {
  const struct {
    const char* shown;
    const char* masked;
  } cases[] = {{"'tajne'", "*****"}, {"'ta'jne'", "******"}, {"''", ""}, {"'a'", "*"},
               {"heslo_konstanta", "heslo_konstanta"}, {"", ""}, {"'", "'"}};
  for (const auto& c : cases) EXPECT_EQ(c.masked, qk_sdi::MaskedText(c.shown)) << c.shown;
}

TEST(SqlInspector, ThePasswordShowsAsStarsAndIsEditedInAPasswordBox) {
  ide_test::CIDEHost host;
  host.ClassMapFixture = "instr_vi_query.ini";
  host.TestPlugins = {"vi_query.so"};
  ASSERT_TRUE(host.Start("/I /T")) << host.Error;
  host.OpenThroughDialog(host.CopyFixture("sql_login.qk"));
  qk_vinst::CInstrument* sql = ide_test::VisualInstrument(host, "q");
  ASSERT_NE(nullptr, sql);
  qk_sdi::CInstrumentInspector* i = ide_test::InspectInstrument(host, sql);
  ASSERT_NE(nullptr, i);
  qk_sdi::CInspectorEditor* pageEditor = nullptr;
  auto* page = i->GetIndexPEditor(1, pageEditor) ? dynamic_cast<qk_sdi::CPropertiesEditor*>(pageEditor) : nullptr;
  ASSERT_NE(nullptr, page);
  const auto cellText = [&](qk_sdi::CSyntaxListElem* value) {
    char text[256] = "";
    vgr::TIcon icon = nullptr;
    vgr::HFONT font = nullptr;
    vgr::TColor ink = 0, paper = 0;
    page->Sheet.DS_ReadCellData(value->SheetTable, value->SheetRow, 2, sizeof text - 1, text, icon, font, ink, paper);
    return std::string(text);
  };

  qk_sdi::CSyntaxListElem* password = ide_test::ValueCell(i->CellTree, "password");
  qk_sdi::CSyntaxListElem* user = ide_test::ValueCell(i->CellTree, "user_name");
  ASSERT_NE(nullptr, password);
  ASSERT_NE(nullptr, user);
  EXPECT_EQ("'ta'jne'", password->Text);
  EXPECT_EQ("******", cellText(password));
  EXPECT_EQ("'operator'", cellText(user));  // a user name is no secret

  page->Sheet.ShowCellEditor(password->SheetTable, password->SheetRow, 2);
  host.Settle();
  vcont::CEditBox* box = dynamic_cast<vcont::CEditBox*>(password->PView);
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(box->Options() & vcont::eoPassword);
  EXPECT_EQ("ta'jne", box->Text());
  box->SetText("nove");
  page->Sheet.HideCellEditor(false);
  host.Settle();
  EXPECT_EQ("'nove'", password->Text);
  EXPECT_EQ("****", cellText(password));
  view::CEventHandler::Send(i, vcore::evCommand, vcore::cmClose);
  host.Settle();
  host.Stop();
}

}  // namespace sql_inspector_tests
