// The viewer's commands, keys and pointer in its data window: links
// followed by the mouse, text selected by dragging and copied (and the
// keys typed during the drag), back,
// the font steps, the scrolling keys, stop and reload; searching and the
// plain text of a range.
#include <gtest/gtest.h>

#include <QImage>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../platform/views/tests/key_log.h"
#include "../../../platform/views/tests/golden_files.h"
#include "dv_markup/statusline.h"
#include "dv_markup/texts.h"
#include "page_window_fixture.h"
#include "rtbase/storage.h"
#include "utilkit/clipboard.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/vtool.h"

namespace dv_markup::testing {
namespace {

// Catches the link notifications.
class CLinkCatcher : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Code == cmLinkFollowed) got.push_back(*event);
  }
  std::vector<vcore::TEvent> got;
};

class Events : public PageWindowTest {
 protected:
  void Show(const std::string& html, vcore::TRect rect = {0, 0, 640, 420}) {
    ShowInWindow(html, rect);
    if (v_) v_->Select();
  }
  // A viewer without a window showing a page.
  void Open(const std::string& html) {
    v_ = dynamic_cast<CHTMLViewer*>(vdata::DataViewBase->InitDataView(".HTM"));
    ASSERT_NE(nullptr, v_);
    const std::string path = Write("page.htm", html);
    char err[128] = {};
    ASSERT_TRUE(v_->Open(static_cast<std::uint32_t>(path.size()), path.c_str(), 127, err)) << err;
    Settle(v_);
  }
  void Command(std::uint32_t command) { view::CEventHandler::Send(v_, vcore::evCommand, command); }
  // A point of the view over the text offset (the middle of its line).
  bool PointOf(std::uint32_t want, std::int32_t& px, std::int32_t& py) {
    for (std::int32_t y = 0; y < v_->Rect.h; y += 2)
      for (std::int32_t x = 0; x < v_->Rect.w; x += 2) {
        std::uint32_t offset = 0, beyond = 0;
        std::int32_t delta = 0;
        const std::int32_t docY = v_->LogPos.y * v_->UnitY + y;
        if (v_->GetPosY2TextOffset(true, docY, docY + v_->Rect.h, x, offset, delta, beyond) && offset == want) {
          px = x;
          py = y + 2;
          return true;
        }
      }
    return false;
  }
  // The offset of a text of the page in the compiled text.
  std::uint32_t OffsetOf(const char* text) {
    const std::string all(reinterpret_cast<const char*>(v_->Text), v_->TextLength);
    const std::size_t at = all.find(text);
    EXPECT_NE(std::string::npos, at) << text;
    return static_cast<std::uint32_t>(at);
  }
  // Window coordinates of a view point.
  void ToWindow(std::int32_t& x, std::int32_t& y) {
    v_->ConvertToAbs(x, y);
    x -= win_->Rect.x;
    y -= win_->Rect.y;
  }
  void Click(std::int32_t x, std::int32_t y) {
    // The release waits in the queue for the viewer's own loop.
    v_->MakeEvent(vcore::evMouseUp, static_cast<std::uint32_t>(x), y, vcore::mbLeft);
    ToWindow(x, y);
    Press(x, y);
  }
  // A drag: the press at the first point, moves and the release at the
  // second.
  void Drag(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    v_->MakeEvent(vcore::evMouseMove, static_cast<std::uint32_t>(x0 + 5), y0 + 5);
    v_->MakeEvent(vcore::evMouseMove, static_cast<std::uint32_t>(x1), y1);
    v_->MakeEvent(vcore::evMouseUp, static_cast<std::uint32_t>(x1), y1, vcore::mbLeft);
    ToWindow(x0, y0);
    Press(x0, y0);
  }
  // A press in window coordinates; the host's release follows once the
  // viewer's loop has ended, so that no button stays down.
  void Press(std::int32_t x, std::int32_t y) {
    vtest::MousePress(win_, x, y);
    vtest::MouseRelease(win_, x, y);
  }
  // URLs are compared in upper case (file names keep no case).
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  std::string Url() { return Upper(v_->DocumentURL.data()); }
};

const char kLinks[] =
    "<HTML><HEAD><TITLE>Links</TITLE></HEAD><BODY BGCOLOR=#FFFFFF TEXT=#000000>"
    "<P>Some plain words here <A HREF=\"other.htm\">other page</A> and more.</BODY></HTML>";
const char kOther[] = "<HTML><HEAD><TITLE>Other</TITLE></HEAD><BODY><P>The other page.</BODY></HTML>";

TEST_F(Events, ThePointerOverALinkShowsTheHandAndItsUrl) {
  Write("other.htm", kOther);
  Show(kLinks);
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(PointOf(OffsetOf("other page") + 2, x, y));
  vgr::SetStockMouse(vgr::smArrow);
  vcore::TEvent move;
  move.Kind = vcore::evMouseMove;
  move.Code = static_cast<std::uint32_t>(x);
  move.Y = y;
  v_->ReceiveEvent(&move);
  EXPECT_EQ(vgr::smHand, vgr::GetStockMouse());
  EXPECT_NE(std::string::npos, Upper(v_->StatusBar->Text()).find("OTHER.HTM")) << v_->StatusBar->Text();
  // Off the link the status line says the page is done.
  ASSERT_TRUE(PointOf(OffsetOf("plain") + 1, x, y));
  move.Kind = vcore::evMouseMove;
  move.Code = static_cast<std::uint32_t>(x);
  move.Y = y;
  v_->ReceiveEvent(&move);
  EXPECT_EQ(dv_markup_::sDone_Dt, v_->StatusBar->Text());
}

TEST_F(Events, AClickFollowsALinkAndBackReturns) {
  Write("other.htm", kOther);
  Show(kLinks);
  CLinkCatcher catcher;
  v_->LinkHandler = &catcher;
  const std::string first = Url();
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(PointOf(OffsetOf("other page") + 2, x, y));
  // A release three pixels away is still a click.
  v_->MakeEvent(vcore::evMouseMove, static_cast<std::uint32_t>(x + 3), y + 3);
  Click(x, y);
  Settle(v_);
  EXPECT_NE(std::string::npos, Url().find("OTHER.HTM")) << Url();
  ASSERT_EQ(1u, catcher.got.size());
  EXPECT_EQ(vcore::evCommand, catcher.got[0].Kind);
  EXPECT_FALSE(v_->HasSelection);
  vtest::WindowImage(win_);
  Settle(v_);
  ExpectGolden("followed", vtest::WindowImage(win_), 40, 0.01);
  ASSERT_TRUE(v_->ToolBox->IsEnabled(cmBack));

  // Back: the first page at its top, the link visited, back disabled.
  view::CEventHandler::Send(v_, vcore::evCommand, cmBack);
  Settle(v_);
  EXPECT_EQ(first, Url());
  EXPECT_EQ(0, v_->LogPos.y);
  EXPECT_FALSE(v_->ToolBox->IsEnabled(cmBack));
  // The page was compiled anew, and its link shows visited.
  vtree::CAVLTreeElem* e = nullptr;
  ASSERT_TRUE(v_->Anchors.GetFirst(e) && e);
  auto* link = static_cast<dv_markupb::CAnchorTreeElem*>(e);
  ASSERT_NE(nullptr, link->Target);
  EXPECT_TRUE(link->Target->Visited);
  vtest::WindowImage(win_);
  Settle(v_);
  ExpectGolden("visited_on_return", vtest::WindowImage(win_), 40, 0.01);
  v_->LinkHandler = nullptr;
}

TEST_F(Events, AClickInAMapAreaFollowsItsHrefAndOutsideEveryAreaNothing) {
  std::filesystem::copy_file(std::filesystem::path(QK_TEST_DATA_DIR) / "pictures" / "map.gif", dir_ / "map.gif");
  Write("other.htm", kOther);
  Show("<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000><P><IMG SRC=\"map.gif\" USEMAP=\"#halves\" BORDER=0>"
       "<MAP NAME=\"halves\"><AREA COORDS=\"0,0,99,99\" HREF=\"other.htm\"></MAP></BODY></HTML>");
  ASSERT_NE(nullptr, v_->DVPaintList.first);
  const vcom::CRect r = static_cast<CObjectListElem*>(v_->DVPaintList.first)->Element->Placement;
  ASSERT_EQ(200, r.width);
  const std::string first = Url();
  // The right half lies in no area: the picture is hit, nothing follows.
  Click(r.x + 150, r.y + 50);
  Settle(v_);
  EXPECT_EQ(first, Url());
  EXPECT_FALSE(v_->HasSelection);
  // The pointer over the area shows its link.
  vcore::TEvent move;
  move.Kind = vcore::evMouseMove;
  move.Code = static_cast<std::uint32_t>(r.x + 20);
  move.Y = r.y + 20;
  v_->ReceiveEvent(&move);
  EXPECT_EQ(vgr::smHand, vgr::GetStockMouse());
  EXPECT_NE(std::string::npos, Upper(v_->StatusBar->Text()).find("OTHER.HTM"));
  Click(r.x + 20, r.y + 20);
  Settle(v_);
  EXPECT_NE(std::string::npos, Url().find("OTHER.HTM")) << Url();
}

TEST_F(Events, AClickOnAnHttpLinkOnlyBeeps) {
  Show("<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000><P>See <A HREF=\"http://example.com/page.htm\">the web</A>."
       "</BODY></HTML>");
  const std::string first = Url();
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(PointOf(OffsetOf("the web") + 2, x, y));
  ::testing::internal::CaptureStderr();
  Click(x, y);
  Settle(v_);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("QK beep: 0")) << log;
  EXPECT_EQ(first, Url());
  EXPECT_STREQ("HTTP://EXAMPLE.COM/PAGE.HTM", v_->LastURL.data());
  EXPECT_TRUE(v_->BackList.IsEmpty());
}

TEST_F(Events, ScrollingMovesInlinePicturesKeepsRightFloatsAndHidesWhatLeavesTheView) {
  for (const char* name : {"photo.gif", "photo.png"})
    std::filesystem::copy_file(std::filesystem::path(QK_TEST_DATA_DIR) / "pictures" / name, dir_ / name);
  std::string html = "<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000><P>Inline <IMG SRC=\"photo.png\"> picture"
                     "<P><IMG SRC=\"photo.gif\" ALIGN=right>Beside the right one<PRE>";
  html += std::string(200, 'w') + "</PRE>";
  for (int i = 0; i < 60; ++i) html += "<P>Line " + std::to_string(i);
  Show(html + "</BODY></HTML>", {0, 0, 400, 300});
  dv_markupb::CDataViewTreeElem *inl = nullptr, *right = nullptr;
  for (vlist::CListElem* l = v_->DVPaintList.first; l; l = l->next) {
    auto* e = static_cast<CObjectListElem*>(l)->Element;
    (e->ObjAlign & dv_markupb::oaFloatRight ? right : inl) = e;
  }
  ASSERT_NE(nullptr, inl);
  ASSERT_NE(nullptr, right);
  ASSERT_NE(nullptr, inl->View);
  ASSERT_NE(nullptr, right->View);
  const vcore::TRect inl0 = inl->View->Rect, right0 = right->View->Rect;
  // Across: the inline picture goes with the text, the right one stays.
  ASSERT_GT(v_->LogDim.x, v_->LogSize.x);
  v_->SetNewLogPos({3, 0});
  EXPECT_EQ(inl0.x - 3 * v_->UnitX, inl->View->Rect.x);
  EXPECT_EQ(right0.x, right->View->Rect.x);
  // Down by two lines: both go up with the text.
  v_->SetNewLogPos({0, 2});
  EXPECT_EQ(inl0.y - 2 * v_->UnitY, inl->View->Rect.y);
  EXPECT_EQ(right0.y - 2 * v_->UnitY, right->View->Rect.y);
  EXPECT_TRUE(inl->View->IsVisible());
  // Far down: the pictures are out of view and hidden; back up they show.
  v_->SetNewLogPos({0, (v_->LogDim.y - v_->LogSize.y)});
  vtest::WindowImage(win_);
  EXPECT_FALSE(inl->View->IsVisible());
  EXPECT_FALSE(right->View->IsVisible());
  v_->SetNewLogPos({0, 0});
  vtest::WindowImage(win_);
  EXPECT_TRUE(inl->View->IsVisible());
  EXPECT_TRUE(right->View->IsVisible());
  EXPECT_EQ(inl0.y, inl->View->Rect.y);
}

TEST_F(Events, AFragmentLinkPutsItsTargetAtTheTopAndShowsVisited) {
  std::string html = "<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000><P><A HREF=\"#far\">jump</A>";
  for (int i = 0; i < 60; ++i) html += "<P>filler " + std::to_string(i);
  html += "<P><A NAME=\"far\">Far</A> away";
  for (int i = 0; i < 60; ++i) html += "<P>more " + std::to_string(i);
  html += "</BODY></HTML>";
  Show(html, {0, 0, 400, 300});
  CLinkCatcher catcher;
  v_->LinkHandler = &catcher;
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(PointOf(OffsetOf("jump") + 1, x, y));
  Click(x, y);
  Settle(v_);
  // The target's line at the top, as its label gives it.
  std::uint32_t label = dv_markupb::kNoOffset;
  vtree::CAVLTreeElem* l = nullptr;
  for (bool ok = v_->Labels.GetFirst(l); ok && l; ok = v_->Labels.GetNext(l, l)) {
    auto* t = static_cast<dv_markupb::CAnchorLabelTreeElem*>(l);
    if (Upper(t->URL.data()).find("#FAR") != std::string::npos) label = t->LabelOffset;
  }
  ASSERT_NE(dv_markupb::kNoOffset, label);
  EXPECT_LE(label, OffsetOf("Far"));
  vdata::TLogCoord want;
  ASSERT_TRUE(v_->GetTextOffset2LogPos(label - 1, 0, want));
  EXPECT_GT(v_->LogPos.y, 0);
  EXPECT_EQ(want.y, v_->LogPos.y);
  vtree::CAVLTreeElem* e = nullptr;
  ASSERT_TRUE(v_->Anchors.GetFirst(e) && e);
  auto* link = static_cast<dv_markupb::CAnchorTreeElem*>(e);
  ASSERT_NE(nullptr, link->Target);
  EXPECT_TRUE(link->Target->Visited);
  // The handler hears of the line that was at the top: the first.
  ASSERT_EQ(1u, catcher.got.size());
  EXPECT_EQ(cmLinkFollowed, catcher.got[0].Code);
  EXPECT_EQ(0, catcher.got[0].Y);
  // Back returns to the top.
  Command(cmBack);
  Settle(v_);
  EXPECT_EQ(0, v_->LogPos.y);
  v_->LinkHandler = nullptr;
}

TEST_F(Events, DraggingSelectsAndCopiesWithLineEnds) {
  Show("<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000><P>First paragraph<P>Second one<PRE>pre one\npre two</PRE>"
       "<P>After <A HREF=\"other.htm\">link</A></BODY></HTML>");
  Write("other.htm", kOther);
  EXPECT_FALSE(v_->ToolBox->IsEnabled(vdata::cmEditCopy));
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(PointOf(OffsetOf("First"), x0, y0));
  ASSERT_TRUE(PointOf(OffsetOf("pre two") + 2, x1, y1));
  Drag(x0, y0, x1, y1);
  const std::string shown = Url();
  ASSERT_TRUE(v_->HasSelection);
  EXPECT_TRUE(v_->ToolBox->IsEnabled(vdata::cmEditCopy));
  EXPECT_TRUE(v_->MenuBar->IsEnabled(vdata::cmEditCopy));
  EXPECT_EQ(OffsetOf("First"), v_->SelStart);
  EXPECT_EQ(OffsetOf("pre two") + 2, v_->SelEnd);
  utilkit::SetClipboardTextStr(1, "-");
  // Ctrl+C gives the copy command.
  vcore::TEvent key;
  key.Kind = vcore::evKeyDown;
  key.Code = vcore::MakeKeyCode('C', 3, vcore::kcCtrl);
  v_->ReceiveEvent(&key);
  char text[256] = {};
  ASSERT_TRUE(utilkit::GetClipboardText(255, text));
  EXPECT_STREQ("First paragraph\r\nSecond one\r\npre one\r\npre", text);

  // A drag that ends on a link selects and follows it.
  ASSERT_TRUE(PointOf(OffsetOf("After"), x0, y0));
  ASSERT_TRUE(PointOf(OffsetOf("link") + 1, x1, y1));
  Drag(x0, y0, x1, y1);
  Settle(v_);
  EXPECT_NE(std::string::npos, Url().find("OTHER.HTM")) << Url();
}

// Keys typed while the text is dragged over, before the release and after
// it, reach the window in their order once the button is up, and the drag
// selects as without them. They come as the held mouse's input does, in
// the viewer's queue.
TEST_F(Events, KeysTypedDuringADragReachTheWindowAfterIt) {
  Show(kLinks);
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(PointOf(OffsetOf("plain"), x0, y0));
  ASSERT_TRUE(PointOf(OffsetOf("plain") + 3, x1, y1));
  const auto type = [&](char capital) {
    const std::uint32_t code = vcore::MakeKeyCode(std::uint32_t(capital), std::uint32_t(capital - 'A' + 'a'));
    v_->MakeEvent(vcore::evKeyDown, code);
    v_->MakeEvent(vcore::evKeyUp, code);
  };
  views_test::CKeyLog log;
  v_->MakeEvent(vcore::evMouseMove, static_cast<std::uint32_t>(x1), y1);
  type('Q');
  v_->MakeEvent(vcore::evMouseUp, static_cast<std::uint32_t>(x1), y1, vcore::mbLeft);
  type('W');
  ToWindow(x0, y0);
  Press(x0, y0);
  EXPECT_TRUE(vtest::PumpUntil([&] { return log.Keys.size() >= 2; })) << log.Keys;
  EXPECT_EQ(log.Keys, "qw");
  EXPECT_TRUE(v_->HasSelection);
  EXPECT_EQ(OffsetOf("plain"), v_->SelStart);
  EXPECT_EQ(OffsetOf("plain") + 3, v_->SelEnd);
}

TEST_F(Events, ADragFromALinkOntoTextOnlySelects) {
  Write("other.htm", kOther);
  Show(kLinks);
  const std::string shown = Url();
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(PointOf(OffsetOf("other page") + 1, x0, y0));
  ASSERT_TRUE(PointOf(OffsetOf("plain"), x1, y1));
  Drag(x0, y0, x1, y1);
  Settle(v_);
  EXPECT_EQ(shown, Url());
  EXPECT_TRUE(v_->HasSelection);
  EXPECT_EQ(OffsetOf("plain"), v_->SelStart);
  EXPECT_EQ(OffsetOf("other page") + 1, v_->SelEnd);
}

TEST_F(Events, ADragFromTextOntoALinkFollowsTheLink) {
  Write("other.htm", kOther);
  Show(kLinks);
  CLinkCatcher catcher;
  v_->LinkHandler = &catcher;
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(PointOf(OffsetOf("plain"), x0, y0));
  ASSERT_TRUE(PointOf(OffsetOf("other page") + 2, x1, y1));
  Drag(x0, y0, x1, y1);
  Settle(v_);
  EXPECT_NE(std::string::npos, Url().find("OTHER.HTM")) << Url();
  EXPECT_EQ(1u, catcher.got.size());
  v_->LinkHandler = nullptr;
}

TEST_F(Events, FontStepsStopAtSevenAndTheDefaultComesBack) {
  Show("<HTML><HEAD><TITLE>Page</TITLE></HEAD><BODY BGCOLOR=#FFFFFF TEXT=#000000><H1>Heading</H1>"
       "<P>Plain <B>bold</B> text and <A HREF=\"other.htm\">a link</A>.</BODY></HTML>");
  for (int i = 0; i < 7; ++i) Command(cmFontUp);
  EXPECT_EQ(7, v_->FontStep);
  EXPECT_TRUE(v_->ToolBox->IsEnabled(cmFontUp));
  Command(cmFontUp);
  EXPECT_EQ(7, v_->FontStep);
  EXPECT_FALSE(v_->ToolBox->IsEnabled(cmFontUp));
  // The menus do not follow the font steps.
  EXPECT_TRUE(v_->MenuBar->IsEnabled(cmFontUp));
  Command(cmFontNormal);
  EXPECT_EQ(0, v_->FontStep);
  EXPECT_TRUE(v_->ToolBox->IsEnabled(cmFontUp));
  EXPECT_TRUE(v_->ToolBox->IsEnabled(cmFontDown));
  Settle(v_);
  vtest::WindowImage(win_);
  Settle(v_);
  ExpectGolden("window_done", vtest::WindowImage(win_), 40, 0.01);
}

std::string LongPage() {
  std::string html = "<HTML><BODY><PRE>";
  for (int i = 0; i < 120; ++i)
    html += "line " + std::to_string(i) + " of a long preformatted page that is wider than the window is\n";
  return html + "</PRE></BODY></HTML>";
}

TEST_F(Events, ScrollingKeysMoveTheLogicalPosition) {
  Show(LongPage(), {0, 0, 400, 300});
  const std::int32_t w = v_->LogSize.x, h = v_->LogSize.y, dw = v_->LogDim.x, dh = v_->LogDim.y;
  ASSERT_GT(dh, 3 * h);
  ASSERT_GT(dw, w + 2);
  struct TCase {
    std::uint32_t vk, mods;
    vdata::TLogCoord from, to;
  };
  const vdata::TLogCoord mid{2, h + 5};
  const std::vector<TCase> cases = {
      {0x21, 0, mid, {2, 5}},
      {0x21, 0, {2, 3}, {2, 0}},
      {0x22, 0, mid, {2, 2 * h + 5}},
      {0x22, 0, {2, dh - h - 1}, {2, dh - h}},
      {0x23, 0, mid, {dw - w, h + 5}},
      {0x24, 0, mid, {0, h + 5}},
      {0x25, 0, mid, {1, h + 5}},
      {0x25, 0, {0, 4}, {0, 4}},
      {0x26, 0, mid, {2, h + 4}},
      {0x27, 0, mid, {3, h + 5}},
      {0x27, 0, {dw - w, 4}, {dw - w, 4}},
      {0x28, 0, mid, {2, h + 6}},
      {0x28, 0, {2, dh - h}, {2, dh - h}},
      {0x21, vcore::kcCtrl, mid, {2, 0}},
      {0x22, vcore::kcCtrl, mid, {2, dh - h}},
      {0x25, vcore::kcCtrl, mid, {0, h + 5}},
      {0x27, vcore::kcCtrl, mid, {std::min(2 + w, dw - w), h + 5}},
  };
  for (const TCase& c : cases) {
    v_->SetNewLogPos(c.from);
    vcore::TEvent key;
    key.Kind = vcore::evKeyDown;
    key.Code = vcore::MakeKeyCode(c.vk, 0, c.mods);
    v_->ReceiveEvent(&key);
    EXPECT_EQ(0u, key.Kind) << std::hex << key.Code;
    EXPECT_EQ(c.to.x, v_->LogPos.x) << std::hex << key.Code;
    EXPECT_EQ(c.to.y, v_->LogPos.y) << std::hex << key.Code;
  }
  // Five queued repeats of Page Down move once.
  v_->SetNewLogPos({0, 0});
  for (int i = 0; i < 5; ++i) v_->MakeEvent(vcore::evKeyRepeat, vcore::MakeKeyCode(0x22, 0));
  vcore::TEvent first;
  ASSERT_TRUE(vcore::PeekEventQueue(first));
  v_->ReceiveEvent(&first);
  EXPECT_EQ(h, v_->LogPos.y);
  vcore::TEvent left;
  EXPECT_FALSE(vcore::CheckEvent(win_, left));
}

TEST_F(Events, StopKeepsWhatWasCompiledAndReloadCompilesAgain) {
  Show(LongPage(), {0, 0, 400, 300});
  const std::uint32_t whole = v_->TextLength;
  v_->SetCharsToRead(1);
  Command(cmReload);
  ASSERT_EQ(stCompiling, v_->State);
  EXPECT_TRUE(v_->ToolBox->IsEnabled(cmStop) || v_->CommandEnabling & ceStop);
  for (int i = 0; i < 30; ++i) {
    vcore::TEvent idle;
    idle.Kind = vcore::evException;
    v_->ReceiveEvent(&idle);
  }
  Command(cmStop);
  const std::uint32_t kept = v_->TextLength;
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, whole);
  Settle(v_);
  EXPECT_EQ(stIdle, v_->State);
  EXPECT_EQ(kept, v_->TextLength);
  EXPECT_FALSE(v_->ToolBox->IsEnabled(cmStop));
  EXPECT_TRUE(v_->ToolBox->IsEnabled(cmReload));
  v_->SetCharsToRead(100000);
  Command(cmReload);
  Settle(v_);
  EXPECT_EQ(whole, v_->TextLength);
}

// --- Search and copy --------------------------------------------------------------------------

TEST_F(Events, FindNextHoldsTheCaseAndWholeWordRules) {
  struct TCase {
    const char* body;  // the page's body
    const char* pattern;
    std::uint32_t options;
    const char* at;  // the text the match starts at, null: not found
    std::uint32_t length;
  };
  const std::vector<TCase> cases = {
      {"xx AAB yy", "AB", 0, "AB yy", 2},
      {"xx AAAB yy", "AAB", 0, nullptr, 0},
      {"xx aab yy", "AB", 0, "ab yy", 2},
      {"xx aab yy", "AB", 1, nullptr, 0},
      {"xx \xC4\x8D yy", "\xC4\x8C", 0, nullptr, 0},  // only ASCII letters fold
      {"xAB AB", "AB", 2, "AB", 2},
      {"ABx AB", "AB", 2, nullptr, 0},
      {"zz A<B>B</B><I>C</I>D qq", "ABCD", 0, "A", 0},
      {"x_AB @AB AB", "AB", 2, "AB", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.body);
    Open(std::string("<HTML><BODY><P>") + c.body + "</BODY></HTML>");
    std::strncpy(v_->FindText.data(), c.pattern, v_->FindText.size() - 1);
    v_->FindOptions = c.options;
    v_->FindTo = v_->TextLength;
    std::uint32_t start = 0, length = 0;
    const bool found = v_->FindNext(0, start, length);
    EXPECT_EQ(c.at != nullptr, found);
    if (c.at && found) {
      const std::string all(reinterpret_cast<const char*>(v_->Text), v_->TextLength);
      // The last occurrence of the expected start text.
      const std::size_t want = all.rfind(c.at);
      EXPECT_EQ(want, start);
      if (c.length) EXPECT_EQ(c.length, length);
      else EXPECT_EQ(all.find('D', start), start + length - 1);  // across the sequences
    }
    vdata::CDataView* view = v_;
    vdata::DoneDataView(view);
    v_ = nullptr;
  }
}

TEST_F(Events, AnEscapeRunPastTheRangeEndsTheSearch) {
  Open("<HTML><BODY><P>ab<B>c</B></BODY></HTML>");
  std::strncpy(v_->FindText.data(), "c", 2);
  v_->FindOptions = 0;
  const std::uint32_t b = OffsetOf("ab") + 2;  // the first sequence after "ab"
  ASSERT_EQ(dv_markupb::kESC, v_->Text[b]);
  v_->FindTo = b + 1;  // inside the sequence
  std::uint32_t start = 0, length = 0;
  EXPECT_FALSE(v_->FindNext(0, start, length));
  v_->FindTo = v_->TextLength;
  EXPECT_TRUE(v_->FindNext(0, start, length));
}

TEST_F(Events, FindNextSelectsAndANewSearchThatFailsDisablesIt) {
  Show("<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000><P>one AAB two AAB three</BODY></HTML>");
  std::strncpy(v_->FindText.data(), "AB", 3);
  v_->FindOptions = 0;
  v_->FindFrom = 0;
  v_->FindTo = v_->TextLength;
  Command(cmFindNext);
  const std::uint32_t first = OffsetOf("AB two");
  EXPECT_EQ(first, v_->SelStart);
  EXPECT_EQ(first + 1, v_->SelEnd);
  EXPECT_TRUE(v_->HasSelection);
  EXPECT_TRUE(v_->ToolBox->IsEnabled(cmFindNext));
  ExpectGolden("found", vtest::WindowImage(win_), 40, 0.01);
  // Ctrl+G: the next match.
  vcore::TEvent key;
  key.Kind = vcore::evKeyDown;
  key.Code = vcore::MakeKeyCode('G', 7, vcore::kcCtrl);
  v_->ReceiveEvent(&key);
  EXPECT_EQ(OffsetOf("AB three"), v_->SelStart);
  // No further match: find next goes off, the selection with it.
  Command(cmFindNext);
  EXPECT_FALSE(v_->HasSelection);
  EXPECT_EQ(kNoSearch, v_->FindFrom);
  EXPECT_FALSE(v_->ToolBox->IsEnabled(cmFindNext));
  EXPECT_FALSE(v_->MenuBar->IsEnabled(cmFindNext));
}

// The peer a program registers (command 603, the handler in the event's
// pointer) is kept and the command goes no further.
TEST_F(Events, RegisteringAPeerKeepsItsHandler) {
  Open(kOther);
  CLinkCatcher peer;
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = cmRegisterPeer;
  e.Data = static_cast<view::CEventHandler*>(&peer);
  v_->ReceiveEvent(&e);
  EXPECT_EQ(static_cast<view::CEventHandler*>(&peer), v_->PeerHandler);
  EXPECT_EQ(0u, e.Kind);
  v_->PeerHandler = nullptr;
}

}  // namespace
}  // namespace dv_markup::testing
