// The inspector's tree viewer on items of its own: creation with the
// item fields, sorted insertion, leading keywords in widths and paths,
// selection paths saved and restored, the Insert and Delete keys as
// notifications, and dragging without a compiler.
#include "control_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_di/editor.h"
#include "qk_di/texts.h"
#include "qk_di/tree_viewer.h"
#include "qk_err/record.h"
#include "views/view.h"

using namespace qk::literals;

namespace tree_viewer_tests {

using qk::DWORD;
using qk_dicom::CDITreeViewer;
using qk_dicom::CDITreeViewerItem;
constexpr vgr::TColor kDefault = vcont::CTreeViewerTreeElem::kDefaultTextColor;

class DITree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

DWORD Len(const char* s) { return DWORD(std::strlen(s)); }

// Datové elementy > var Globals > Skalární, Pole; const Limity > Datové elementy.
struct Tree {
  CDITreeViewer v;
  CDITreeViewerItem *all, *globals, *scalars, *arrays, *limits, *limitList;
  Tree() {
    v.Init({10, 10, 260, 200}, nullptr);
    all = Add(qk_dicom::tikDataElements, 1, nullptr, qk_di_::_DataElements);
    globals = Add(qk_dicom::tikSection, 3, all, "Globals");
    scalars = Add(qk_dicom::tikScalarDataElements, 3, globals, qk_di_::_ScalarList);
    arrays = Add(qk_dicom::tikArrayDataElements, 3, globals, qk_di_::_ArrayList);
    limits = Add(qk_dicom::tikSection, 2, all, "Limity");
    limitList = Add(qk_dicom::tikSectionDataElements, 2, limits, qk_di_::_DataElements);
    v.TreeUpdated();
  }
  ~Tree() { v.Done(); }
  CDITreeViewerItem* Add(DWORD kind, DWORD dek, CDITreeViewerItem* parent, const char* text) {
    return v.AddTreeItem(kind, dek, parent, Len(text), text, nullptr, nullptr, nullptr, kDefault, false, false);
  }
  std::string Path() {
    char buf[260];
    v.GetSelPath(sizeof buf - 1, buf);
    return buf;
  }
};

TEST_F(DITree, ItemsCarryTheirFieldsAndSectionsTheirKeyword) {
  Tree t;
  EXPECT_EQ(qk_dicom::tikSection, t.globals->kind);
  EXPECT_EQ(3u, t.globals->dataElementKind);
  EXPECT_EQ(t.all, t.globals->parentItem);
  EXPECT_EQ(nullptr, t.all->parentItem);
  EXPECT_NE(0u, t.scalars->Flags & vcont::tfOwnItem);
  EXPECT_EQ(0x800u, vcont::tfOwnItem);
  char lead[16];
  EXPECT_TRUE(t.globals->GetLeadingText(sizeof lead - 1, lead));
  EXPECT_STREQ("var ", lead);
  EXPECT_TRUE(t.limits->GetLeadingText(sizeof lead - 1, lead));
  EXPECT_STREQ("const ", lead);
  EXPECT_FALSE(t.scalars->GetLeadingText(sizeof lead - 1, lead));
  EXPECT_STREQ("", lead);
  // Every section keyword, with one blank after it.
  const char* const keywords[] = {"const ", "var ", "channel ", "expression ", "schedule ", "archive ", "alarm ",
                                  "alarm_and_archive "};
  for (DWORD dek = 2; dek <= 9; ++dek) {
    CDITreeViewerItem* s = t.Add(qk_dicom::tikSection, dek, t.all, "S");
    EXPECT_EQ(keywords[dek - 2], s->LeadingText());
  }
  // The leading keyword widens the item by its width in the caption font.
  CDITreeViewerItem* plain = t.Add(qk_dicom::tikSectionDataElements, 3, t.all, "Globals");
  EXPECT_EQ(plain->Width + vgr::GetTextW2(vgr::CaptionFont(), 4, "var "), t.globals->Width);

  // Sorted insertion among the siblings, and insertion before an item.
  CDITreeViewerItem* parent = t.Add(qk_dicom::tikDrivers, 0, nullptr, "P");
  for (const char* name : {"m", "c", "x", "a"})
    t.v.AddTreeItem(qk_dicom::tikDriver, 0, parent, 1, name, nullptr, nullptr, nullptr, kDefault, true, false);
  CDITreeViewerItem* last = t.Add(qk_dicom::tikAddDriver, 0, parent, "<");
  t.v.InsertTreeItem(qk_dicom::tikDriver, 0, parent, last, 1, "b", nullptr, nullptr, nullptr, kDefault, true, true);
  std::string order;
  for (const auto& c : parent->Children()) order += c->Text;
  EXPECT_EQ("acmxb<", order);
}

TEST_F(DITree, SelectionPathsNameLeadingTextsAndStopAtTheDeepestMatch) {
  Tree t;
  t.v.SelectItem(t.scalars);
  EXPECT_EQ("Datové elementy\\var Globals\\Skalární"_cz, t.Path());
  const std::string saved = t.Path();
  t.v.Collapse(t.all, true, true);
  t.v.SelectItem(t.all);
  t.v.SetSelPath(DWORD(saved.size()), saved.c_str());
  EXPECT_EQ(t.scalars, t.v.GetSelectedItem());
  EXPECT_TRUE(t.globals->Expanded());

  // A section is named with its keyword: "const Limity" is found, the bare
  // name is not, and the selection stays at the deepest match.
  const std::string limits = "Datové elementy\\const Limity"_cz;
  t.v.SetSelPath(DWORD(limits.size()), limits.c_str());
  EXPECT_EQ(t.limits, t.v.GetSelectedItem());
  const std::string bare = "Datové elementy\\Limity"_cz;
  t.v.SelectItem(t.scalars);
  t.v.SetSelPath(DWORD(bare.size()), bare.c_str());
  EXPECT_EQ(t.all, t.v.GetSelectedItem());
  // A path that runs out below its last match, and one that names nothing.
  const std::string longer = "Datové elementy\\var Globals\\Pole\\x\\y"_cz;
  t.v.SetSelPath(DWORD(longer.size()), longer.c_str());
  EXPECT_EQ(t.arrays, t.v.GetSelectedItem());
  t.v.SetSelPath(7, "nothing");
  EXPECT_EQ(t.arrays, t.v.GetSelectedItem());
  t.v.SetSelPath(0, "");
  EXPECT_EQ(t.arrays, t.v.GetSelectedItem());
}

// Records the notifications of the viewer.
struct CInspectorStandIn : view::CEventHandler {
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == qk_dicom::kNotificationKind) codes.push_back(e->Code);
  }
  std::vector<std::uint32_t> codes;
};

TEST_F(DITree, InsertAndDeleteKeysNotifyTheInspector) {
  control_fixtures::Host h(320, 260);
  Tree t;
  CInspectorStandIn inspector;
  t.v.Receiver = &inspector;
  h.body.Register(&t.v);
  t.v.SelectItem(t.globals);
  t.v.Select();
  h.Key(vcore::VK_INSERT);
  h.Key(vcore::VK_DELETE);
  h.Key(vcore::VK_DELETE, 0, vcore::kcCtrl);  // not the inspector's
  EXPECT_EQ(std::vector<std::uint32_t>({qk_dicom::kNotifyInsert, qk_dicom::kNotifyDelete}), inspector.codes);
  h.body.Forget(&t.v);
}

TEST_F(DITree, DraggingWithoutACompilerChangesNothing) {
  control_fixtures::Host h(320, 260);
  Tree t;
  CDITreeViewerItem* x = t.Add(qk_dicom::tikElement, 3, t.scalars, "x");
  x->Flags |= vcont::tfDraggable;
  t.v.SelectItem(t.limitList);
  t.v.SelectItem(x);
  h.body.Register(&t.v);
  vcore::TRect from, to;
  ASSERT_TRUE(t.v.GetItemRect(x, vcont::CTreeViewerPane::erLabel, from));
  ASSERT_TRUE(t.v.GetItemRect(t.limitList, vcont::CTreeViewerPane::erLabel, to));
  std::int32_t fx = from.x + 4, fy = from.y + 2, tx = to.x + 4, ty = to.y + 2;
  h.At(t.v, fx, fy);
  h.At(t.v, tx, ty);
  vtest::MousePress(&h.win, fx, fy);
  vtest::MouseMove(&h.win, tx, ty, vcore::mbLeft);
  EXPECT_FALSE(t.v.targetsMarked);
  vtest::MouseRelease(&h.win, tx, ty);
  EXPECT_EQ(t.scalars, x->Parent());
  EXPECT_EQ(1u, t.scalars->Children().size());
  EXPECT_EQ(0u, t.limitList->Children().size());
  h.body.Forget(&t.v);
}

}  // namespace tree_viewer_tests
