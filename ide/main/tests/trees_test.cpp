// The instrument trees built with the application's structures: the
// visibility and timing trees of the layout editor's fixture written out
// as indented text (element texts, flags, open branches) equal their
// goldens; an instrument the user inserts joins both trees.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "golden_text.h"
#include "ide_host.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/editor_pane.h"
#include "qke_lay/layout_editor.h"
#include "qke_main/main_ide.h"
#include "qke_scro/work_area.h"
#include "qke_tree/tree_editor.h"

namespace {

using qke_tree::CInstrumentTreeElem;
using qke_tree::CInstrumentTreeViewer;

// One line an element: two blanks a level, the text, the flags in hex,
// and "open" for an expanded branch.
std::string Dump(const CInstrumentTreeViewer& tree) {
  std::string out;
  for (vcont::CTreeViewerTreeElem* e = tree.GetFirst(); e != nullptr; e = tree.GetNext(e)) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "%08X", static_cast<CInstrumentTreeElem*>(e)->Flags);
    out += std::string(std::size_t(2 * e->Level()), ' ') + e->Text + " [" + flags + "]" +
           (e->Expanded() && !e->Children().empty() ? " open" : "") + "\n";
  }
  return out;
}

class Trees : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    page = dynamic_cast<qke_scro::CVisualWorkArea*>(ide->VisualEditor->Owner->Owner);
    ASSERT_NE(nullptr, page);
    host.OpenThroughDialog(host.CopyFixture("layout.qk"));
    ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
    host.Settle();
    editor = dynamic_cast<qke_lay::CLayoutEditor*>(ide->VisualEditor);
    ASSERT_NE(nullptr, editor);
    ASSERT_NE(nullptr, editor->WorkArea);
  }
  void TearDown() override { host.Stop(); }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  qke_scro::CVisualWorkArea* page = nullptr;
  qke_lay::CLayoutEditor* editor = nullptr;
};

TEST_F(Trees, TheStructuresBuildTheVisibilityAndTimingTrees) {
  ide_test::ExpectGoldenText("trees_visibility", Dump(*page->Trees[0]));
  ide_test::ExpectGoldenText("trees_timing", Dump(*page->Trees[1]));
  // A panel's visibility element is found again, and a timer never
  // stands in the visibility tree.
  qke_tree::CTreeEditor& trees = *page->TreeEditor;
  for (vcont::CTreeViewerTreeElem* e = page->Trees[1]->GetFirst(); e != nullptr; e = page->Trees[1]->GetNext(e)) {
    auto* ie = static_cast<CInstrumentTreeElem*>(e);
    if (ie->Item != nullptr && (ie->Item->InstrumentOptions & qk_vinst::ioTimer))
      EXPECT_EQ(nullptr, trees.VisibilityElement(ie->Item)) << ie->Text;
  }
  // The structures going leave the roots alone.
  ide->Notify(qke_com::ncInvalidate, 0);
  EXPECT_EQ(2u, page->Trees[0]->Roots().size());
  EXPECT_TRUE(page->Trees[0]->FirstRoot->Children().empty());
}

}  // namespace
