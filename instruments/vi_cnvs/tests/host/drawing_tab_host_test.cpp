// The drawing tab on a compiled application's draw instrument in the test
// host: the pane's own copy made by the real compiler, the drawing edited
// through the editor's commands and keys (group, duplicate, mirror, the
// grid and a guideline kept for the instrument), the "drawing" section the
// pane writes against its golden text, and that section compiled again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw_host_suite.h"
#include "golden_files.h"
#include "qk_sdi/syntax_cells.h"
#include "section_compiler.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvsi/color_pane.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/expr_pane.h"
#include "vi_cnvsi/tab_pane.h"
#include "vi_cnvso/group.h"
#include "views/vtest.h"
#include "w32/codepage.h"

namespace {

using qk::DWORD;

const char kTabBoxes[] =
    "    drawing\n"
    "      box_fill 20, 20, 60, 40;\n"
    "      ellipse_border 130, 60, 30, 20;\n"
    "    end;\n";

std::string TabApp(const std::string& drawBody) {
  return "instrument\n  panel scene;\n    owner = background;\n    position = 0, 0, 320, 240;\n"
         "    colors; color = white; end_colors;\n  end_panel;\n"
         "  draw d;\n    owner = scene;\n    position = 10, 10, 300, 200;\n" +
         drawBody + "  end_draw;\nend_instrument;\n";
}

// A text against its golden file of the test data (written anew with
// QK_UPDATE_GOLDEN=1).
void ExpectTabGoldenText(const std::string& name, const std::string& text) {
  const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/" + name;
  if (UpdateGoldens()) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden " << path;
  const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(want, text) << path;
}

class DrawingTabHost : public vi_cnvs_test::CDrawHostSuite {
 protected:
  static void SetUpTestSuite() { StartHost({"vi_cnvs.so"}); }
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() / ("qk_tab_host_" + std::to_string(::getpid()));
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
    setenv("QK_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QK_HOME");
    std::filesystem::remove_all(home_);
  }
  std::filesystem::path home_;
};

TEST_F(DrawingTabHost, EditedDrawingIsWrittenAndCompilesAgain) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(TabApp(kTabBoxes), true)) << c.FirstMessage();
  ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
  auto* d = dynamic_cast<vi_cnvs::CDraw*>(c.Instrument("d"));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->Objects.count, 2u);

  vi_cnvsi::CDrawingEditPane* pane = vi_cnvsi::MakeDrawingPane(d);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->Rect.w, vi_cnvsi::kDrawingPaneSize);
  ASSERT_NE(pane->Instrument, nullptr);
  EXPECT_NE(pane->Instrument, d);  // a copy of its own
  // Activation: the inspector's copy is copied again and its objects go
  // into the editor; the application's instrument keeps its own.
  ASSERT_TRUE(pane->Activate(d, 0, nullptr));
  ASSERT_TRUE(pane->ObjectsInEditor);
  vi_cnvsi::CDrawingEditor& e = *pane->Editor;
  EXPECT_EQ(e.Objects.count, 2u);
  EXPECT_EQ(d->Objects.count, 2u);
  EXPECT_FALSE(pane->IsModified());

  // Ctrl+A and Ctrl+G, Ctrl+D, mirrored, the copy one step down; the grid
  // and a guideline kept for the instrument.
  const auto key = [&](DWORD code) {
    vcore::TEvent ev;
    ev.Kind = vcore::evKeyDown;
    ev.Code = code;
    pane->ReceiveEvent(&ev);
  };
  key(0x24101);
  key(0x24707);
  ASSERT_EQ(e.Objects.count, 1u);
  key(0x24404);
  ASSERT_EQ(e.Objects.count, 2u);
  view::CEventHandler::Send(pane, vcore::evCommand, vi_cnvsi::kCmdMirrorH);
  view::CEventHandler::Send(pane, vcore::evCommand, vi_cnvsi::kCmdShowGrid);
  ASSERT_TRUE(e.ViewOptions & vi_cnvsi::kOptKeepSettings);  // kept per instrument by default
  e.AddGuideline(50, true);
  EXPECT_TRUE(pane->IsModified());
  EXPECT_TRUE(pane->IsDefined());

  qk_test::CStringOutput out;
  c.PSourceText = &out;
  pane->Indentation = 4;
  pane->WriteSelf(nullptr);
  c.PSourceText = nullptr;
  EXPECT_FALSE(pane->ObjectsInEditor);
  EXPECT_TRUE(e.Objects.IsEmpty());
  EXPECT_EQ(pane->Instrument->Objects.count, 2u);
  const std::string written = w32::Cp1250ToUtf8(out.Text);
  ExpectTabGoldenText("drawing_tab_section.txt", written);

  // The written section compiles into the same two groups.
  vi_basic_test::CSectionCompiler again;
  ASSERT_TRUE(again.Compile(TabApp(written), true)) << again.FirstMessage() << "\n" << written;
  ASSERT_TRUE(again.Errors.empty()) << again.FirstMessage() << "\n" << written;
  auto* d2 = dynamic_cast<vi_cnvs::CDraw*>(again.Instrument("d"));
  ASSERT_NE(d2, nullptr);
  ASSERT_EQ(d2->Objects.count, 2u);
  EXPECT_EQ(static_cast<vi_cnvso::CDrawObject*>(d2->Objects.first)->Kind, vi_cnvso::kObjectGroup);
  EXPECT_EQ(static_cast<vi_cnvso::CDrawObject*>(d2->Objects.last)->Kind, vi_cnvso::kObjectGroup);
  EXPECT_STREQ(d2->InspectorSettings, "G1,10,5,10,5V50");

  pane->Done();
  delete pane;
}

// The inspector's description: the three pane statements stand at the top
// of the tree, each on its own (a pane holding the later rules as its parts
// would keep the writer from reaching them): the expressions and colours
// in their sheet panes, the drawing's with the tab.
TEST_F(DrawingTabHost, ThePaneStatementsStandAloneInTheInspectorsTree) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(TabApp(kTabBoxes), true)) << c.FirstMessage();
  auto* d = dynamic_cast<vi_cnvs::CDraw*>(c.Instrument("d"));
  ASSERT_NE(d, nullptr);
  qk_sdi::CSyntaxTreeBuilder builder;
  vlist::CBList* tree = builder.Collect(d);
  std::vector<std::string> panes;
  for (qk_sdi::CSyntaxListElem* cell = qk_sdi::FirstCell(tree); cell; cell = qk_sdi::NextCell(cell)) {
    if (cell->Token != qk_desc::stTabPane && cell->Token != qk_desc::stSheetPane) continue;
    panes.push_back(cell->Text);
    EXPECT_TRUE(cell->Children == nullptr || cell->Children->IsEmpty()) << cell->Text;
    const bool tab = cell->Token == qk_desc::stTabPane;
    EXPECT_EQ(tab, cell->Text == "drawing") << cell->Text;
    if (cell->Text == "drawing") {
      EXPECT_NE(dynamic_cast<vi_cnvsi::CDrawingEditPane*>(cell->EditPane), nullptr);
    }
    if (cell->Text == "expressions") {
      EXPECT_NE(dynamic_cast<vi_cnvsi::CExpressionsEditPane*>(cell->EditPane), nullptr);
    }
    if (cell->Text == "colors") {
      EXPECT_NE(dynamic_cast<vi_cnvsi::CColorsEditPane*>(cell->EditPane), nullptr);
    }
  }
  EXPECT_EQ(panes, (std::vector<std::string>{"expressions", "colors", "drawing"}));
  qk_sdi::DisposeTree(tree);
}

// Without objects nothing is written, settings or not.
TEST_F(DrawingTabHost, AnEmptyDrawingWritesNothing) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(TabApp(""), true)) << c.FirstMessage();
  auto* d = dynamic_cast<vi_cnvs::CDraw*>(c.Instrument("d"));
  ASSERT_NE(d, nullptr);
  // A drawing from a library component gets no tab.
  d->ContentFlags |= vi_cnvs::kContentEmbedded;
  EXPECT_EQ(vi_cnvsi::MakeDrawingPane(d), nullptr);
  d->ContentFlags &= ~vi_cnvs::kContentEmbedded;
  auto* pane = new vi_cnvsi::CDrawingEditPane;
  pane->Init(vcore::TRect{0, 0, 500, 400});
  pane->Layout();
  ASSERT_TRUE(pane->Activate(d, 0, nullptr));
  EXPECT_FALSE(pane->IsDefined());
  view::CEventHandler::Send(pane, vcore::evCommand, vi_cnvsi::kCmdShowGrid);
  qk_test::CStringOutput out;
  c.PSourceText = &out;
  pane->WriteSelf(nullptr);
  c.PSourceText = nullptr;
  EXPECT_EQ(out.Text, "");
  EXPECT_NE(std::string(pane->Instrument->InspectorSettings), "");
  pane->Done();
  delete pane;
}

}  // namespace
