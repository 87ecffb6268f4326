// The section editor contract and the comment view: the base's answers,
// notifications reaching the inspector with both parameters whole, the
// comment view's layout with and without an icon, and its description
// centred when short and cut when long (goldens).
#include "golden_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_di/editor.h"
#include "qk_di/icons.h"
#include "qk_di/kinds.h"
#include "views/view.h"
#include "views/vview.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace editor_tests {

using qk::DWORD;
using qk_dicom::CAbstractDataEditor;
using qk_dicom::CCommentView;

class Editors : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, because the tests build views and windows and
  // measure fonts and icons.
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

// Records the notifications it gets: (code, p1, p2).
struct CInspectorStandIn : view::CEventHandler {
  // Events of other kinds are dropped, so seen holds notifications alone, in the order they
  // arrived.
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == qk_dicom::kNotificationKind)
      seen.push_back({e->Code, qk_dicom::NotificationP1(*e), qk_dicom::NotificationP2(*e)});
  }
  struct Seen {
    std::uint32_t code;
    std::uintptr_t p1, p2;
    // Lets a test compare whole vectors, which checks number, order and all three fields at once.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
};

TEST_F(Editors, TheBaseAnswersAndNotifiesTheInspectorDirectly) {
  CAbstractDataEditor e;
  EXPECT_EQ(qk_dicom::kNoEditorContext, e.GetEditorContext());
  EXPECT_EQ(nullptr, e.compiler);
  EXPECT_FALSE(e.active);
  CInspectorStandIn inspector;
  e.Init({0, 0, 100, 80}, nullptr, &inspector, nullptr);
  EXPECT_EQ(&inspector, e.eventHandler);
  // The old text shows that DataOK really empties the buffer; the length passed, 31, leaves room
  // for the terminating zero.
  char msg[32] = "old";
  e.Activate(qk_dicom::tikSection);
  EXPECT_TRUE(e.active);
  EXPECT_TRUE(e.DataOK(sizeof msg - 1, msg));
  EXPECT_STREQ("", msg);
  // Filled again because DataOK has just emptied it; otherwise the check after Deactivate would
  // pass even if the buffer were left alone.
  std::snprintf(msg, sizeof msg, "old");
  EXPECT_TRUE(e.Deactivate(sizeof msg - 1, msg, false));
  EXPECT_STREQ("", msg);
  EXPECT_FALSE(e.active);
  EXPECT_FALSE(e.DataModified());
  e.editorContext = 7;
  EXPECT_EQ(7u, e.GetEditorContext());

  // Objects are 64-bit addresses: both parameters arrive whole.
  int a = 0, b = 0;
  const auto pa = reinterpret_cast<std::uintptr_t>(&a), pb = reinterpret_cast<std::uintptr_t>(&b);
  e.Notify(13404, pa, 4);
  e.Notify(13091, pa, pb);
  // Nothing clears seen after Init, so this exact list also shows that Activate and Deactivate
  // sent no notification of their own.
  const std::vector<CInspectorStandIn::Seen> want = {{13404, pa, 4}, {13091, pa, pb}};
  EXPECT_EQ(want, inspector.seen);
  // The inspector is declared after e and destroyed before it, so Done is called while the event
  // handler still exists.
  e.Done();
}

// A comment view in a window of its own, 50 pixels high.
struct CommentWindow {
  view::CBackground bg;
  vwin::CWindow win;
  CCommentView view;
  CommentWindow(std::int32_t w, const char* title, const char* description, vgr::TIcon icon) {
    win.Init(vcore::TRect{0, 0, w + 4, qk_dicom::kCommentViewHeight + 4}, vwin::wsFrame, "");
    std::int32_t cw = 0, ch = 0;
    win.GetClientSize(cw, ch);
    // The view takes its width from the client area, so the window must be set up and measured
    // first; its height is the fixed constant, whatever ch holds.
    view.Init({0, 0, cw, qk_dicom::kCommentViewHeight}, DWORD(std::strlen(title)), title,
              DWORD(std::strlen(description)), description, icon);
    win.Register(&view);
    bg.Register(&win);
  }
  ~CommentWindow() { win.Done(); }
};

TEST_F(Editors, CommentViewLaysOutItsIconTitleAndDescription) {
  static const char* const title = "Konstanty"_cz;
  static const char* const shortText = "Krátký popis."_cz;
  static const char* const longText =
      "Dlouhý popis, který se do své plochy nevejde: řádek za řádkem pokračuje dál a dál, "
      "až jeho konec zůstane pod spodním okrajem pohledu, kde se ořízne, protože plocha popisu "
      "je jen tak vysoká, kolik celých řádků se vejde pod nadpis."_cz;
  {
    CommentWindow w(300, title, shortText, nullptr);
    EXPECT_EQ(5, w.view.titleX);
    EXPECT_EQ(2, w.view.titleY);
    EXPECT_EQ(5, w.view.descX);
    const std::int32_t line = vgr::GetTextD(vgr::DefaultFont());
    // The description area is a whole number of text lines high, so its bottom edge never cuts
    // through a line.
    EXPECT_EQ(0, w.view.descH % line);
    EXPECT_GT(w.view.DescriptionTop(), w.view.descY);  // centred
    ExpectGolden("comment_short", vtest::WindowImage(&w.win), 48, 0.03);
  }
  {
    CommentWindow w(300, title, longText, nullptr);
    EXPECT_EQ(w.view.descY, w.view.DescriptionTop());  // from the top, cut at the area
    ExpectGolden("comment_long", vtest::WindowImage(&w.win), 48, 0.03);
  }
  {
    // A null icon would give the layout without an icon, so the test stops here before measuring
    // anything.
    ASSERT_NE(nullptr, qk_di_::PiconModule40);
    CommentWindow w(300, title, shortText, qk_di_::PiconModule40);
    std::int32_t iw = 0, ih = 0;
    vgr::GetIconSize(qk_di_::PiconModule40, iw, ih);
    EXPECT_EQ(5, w.view.iconX);
    EXPECT_EQ((qk_dicom::kCommentViewHeight - ih) / 2, w.view.iconY);
    // The title moves right by the icon's width and a second margin: an icon 40 wide puts it at 5
    // + 40 + 5 = 50.
    EXPECT_EQ(5 + iw + 5, w.view.titleX);
    EXPECT_EQ(w.view.titleX, w.view.descX);
    ExpectGolden("comment_icon", vtest::WindowImage(&w.win), 48, 0.03);
  }
}

TEST_F(Editors, IconsAreLoadedWithTheLibraryAtTheirSizes) {
  std::size_t n = 0;
  const qk_di_::TIconRecord* r = qk_di_::IconRecords(n);
  // Fatal, since the loop below indexes the table up to n.
  ASSERT_EQ(34u, n);
  for (std::size_t k = 0; k < n; ++k) {
    SCOPED_TRACE(r[k].Name);
    // Ids follow the table order without gaps, so a record inserted in the middle shifts the ids
    // of those after it.
    EXPECT_EQ(qk_di_::kFirstIcon + k, r[k].Id);
    ASSERT_NE(nullptr, *r[k].Normal);
    ASSERT_NE(nullptr, *r[k].Grey);
    const std::string name = r[k].Name;
    // The expected size comes from the end of the name: 20, 40, or 16 for any other ending. Just
    // the normal icon is measured; the grey one need only exist.
    const std::int32_t want = name.ends_with("20") ? 20 : name.ends_with("40") ? 40 : 16;
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(*r[k].Normal, w, h);
    EXPECT_EQ(want, w);
    EXPECT_EQ(want, h);
  }
}

}  // namespace editor_tests
