// The recipe instrument of the archiving library in the environment, on
// recipe.qk: the layout editor shows its form (labels and controls that
// take no input); the inspector shows its page with the item and colour
// blocks and their hints (the picture); an item's length changed in the
// inspector is saved into the source, which compiles again with it.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "golden_files.h"
#include "ide_host.h"
#include "inspect.h"
#include "inspector_cells.h"
#include "qk_comp/instrument_sections.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/inspector_host.h"
#include "qke_lay/layout_editor.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace recipe_inspector_tests {

namespace fs = std::filesystem;
using qk::INT;
using qk_vinst::CInstrument;

class RecipeInTheEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_vi_store.ini";
    host.TestPlugins = {"vi_store.so", "libqk_odbc.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    file = host.OpenThroughDialog(host.CopyFixture("recipe.qk"));
    ToPage(qke_com::pgVisual);
  }
  void TearDown() override { host.Stop(); }

  void ToPage(qk::DWORD page) {
    ide->Tabs.ActivateTab(std::int32_t(page - 1), false);
    host.Settle();
  }
  CInstrument* Named(const char* name) {
    auto* editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
    return editor != nullptr && editor->WorkArea != nullptr ? ide_test::FindBelow(editor->WorkArea, name) : nullptr;
  }
  void CloseInspector(qk_sdi::CInstrumentInspector* i) {
    view::CEventHandler::Send(i, vcore::evCommand, vcore::cmClose);
    host.Settle();
  }
  static QImage Pages(qk_sdi::CInstrumentInspector* i) {
    INT tx = 0, ty = 0;
    i->Tabs->PosInTop(tx, ty);
    return vtest::WindowImage(i).copy(tx, ty, i->Tabs->Rect.w, i->Tabs->Rect.h);
  }
  // Every description of the cells of the tree, in UTF-8.
  static void Descriptions(vlist::CBList* list, std::set<std::string>& into) {
    for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(list); c; c = qk_sdi::NextCell(c)) {
      if (!c->Description.empty()) into.insert(w32::Cp1250ToUtf8(c->Description));
      if (c->Children) Descriptions(c->Children, into);
    }
  }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  fs::path file;
};

// The form in the layout editor: the three labels and the controls of the
// items under the instrument, none of them selectable, so that a click on
// the form selects the instrument instead of editing a value.
TEST_F(RecipeInTheEnvironment, TheLayoutEditorShowsTheFormWhichTakesNoInput) {
  CInstrument* recipe = Named("rc");
  ASSERT_NE(nullptr, recipe);
  std::set<std::string> labels;
  int edits = 0, views = 0;
  std::function<void(view::CView*)> walk = [&](view::CView* v) {
    ++views;
    const bool leaf = dynamic_cast<view::CNodeView*>(v) == nullptr;
    if (leaf) {
      EXPECT_EQ(0u, v->Options & view::ofSelectable) << typeid(*v).name();
    }
    if (auto* text = dynamic_cast<vcont::CStaticText*>(v)) labels.insert(text->Text());
    if (dynamic_cast<vcont::CEditBox*>(v) != nullptr) ++edits;
    if (auto* node = dynamic_cast<view::CNodeView*>(v))
      for (view::CView* c : node->Children()) walk(c);
  };
  walk(recipe);
  EXPECT_EQ((std::set<std::string>{"Nazev", "Mnozstvi", "Hotovo"}), labels);
  EXPECT_EQ(2, edits) << "the text and the number";
  EXPECT_GT(views, 6);
  INT x = 0, y = 0;
  recipe->PosInTop(x, y);
  ExpectGolden("recipe_layout_editor", vtest::WindowImage(recipe).copy(x, y, recipe->Rect.w, recipe->Rect.h), 8,
               0.01);
}

// The page: the recipe's keywords, the item blocks and the colour block
// with their hints, the item's templates among them.
TEST_F(RecipeInTheEnvironment, TheInspectorShowsTheItemAndColourBlocksWithTheirHints) {
  CInstrument* recipe = Named("rc");
  ASSERT_NE(nullptr, recipe);
  qk_sdi::CInstrumentInspector* i = ide_test::InspectInstrument(host, recipe);
  ASSERT_NE(nullptr, i);
  EXPECT_EQ("recipe", i->ClassName);
  // Tall enough for the item blocks and the colour block after them.
  i->NewRect(vcore::TRect{i->Rect.x, 10, 520, 1000});
  host.Settle();
  std::set<std::string> hints;
  Descriptions(i->CellTree, hints);
  for (const char* hint : {"Databázový soubor receptury", "Definice položek receptury", "Jméno položky",
                           "Typ položky", "Počet desetinných míst", "Needitovatelná položka", "Nastavení barev",
                           "Barva inkoustu", "Barva papíru vybrané položky"})
    EXPECT_EQ(1u, hints.count(hint)) << hint;
  ExpectGolden("recipe_inspector", Pages(i), 8, 0.01);
  CloseInspector(i);
}

// The first item's length changed in the inspector, applied and saved:
// the source holds the new length in the item's own line, the rest of the
// recipe as it was written, and opens again with it.
TEST_F(RecipeInTheEnvironment, AnItemsLengthIsSavedAndCompilesBack) {
  CInstrument* recipe = Named("rc");
  ASSERT_NE(nullptr, recipe);
  qk_sdi::CInstrumentInspector* i = ide_test::InspectInstrument(host, recipe);
  ASSERT_NE(nullptr, i);
  qk_sdi::CSyntaxListElem* length = ide_test::ValueCell(i->CellTree, "length");
  ASSERT_NE(nullptr, length);
  EXPECT_EQ("10", length->Text);
  ide_test::EditCell(length, "24");
  vcore::TEvent apply{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0, 0)};
  i->ReceiveEvent(&apply);
  host.Settle();
  CloseInspector(i);

  ToPage(qke_com::pgText);
  vtest::KeyPress(ide, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  vtest::KeyRelease(ide, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  host.Settle();
  const std::string saved = ide_test::ReadFile(file);
  std::string want = ide_test::ReadFile(ide_test::FixturePath("recipe.qk"));
  want.replace(want.find("length = 10;"), 12, "length = 24;");
  EXPECT_EQ(want, saved);

  const fs::path again = host.WorkDir / "recipe_saved.qk";
  fs::copy_file(file, again, fs::copy_options::overwrite_existing);
  host.OpenThroughDialog(again);
  ToPage(qke_com::pgVisual);
  CInstrument* reopened = Named("rc");
  ASSERT_NE(nullptr, reopened) << "the saved source compiles";
  i = ide_test::InspectInstrument(host, reopened);
  ASSERT_NE(nullptr, i);
  length = ide_test::ValueCell(i->CellTree, "length");
  ASSERT_NE(nullptr, length);
  EXPECT_EQ("24", length->Text);
  CloseInspector(i);
}

}  // namespace recipe_inspector_tests
