// Documents, jumps and idle work of the viewer: pictures routed to the
// image DataView, a fragment of the opened name (also of a help page the
// documentation control shows), the saved record against
// its golden file, labels waited for while compiling and compiled again
// after a stop, the background that is missing, and the loading and
// formatting states (one iteration a paragraph, an unreadable picture, a
// resize while loading and while at rest).
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dv_markup/statusline.h"
#include "page_window_fixture.h"
#include "views/vhelp.h"
#include "views/vstream.h"
#include "views/vtest.h"

namespace dv_markup::testing {
namespace {

namespace fs = std::filesystem;

// Drives the viewer by idle events and commands and checks its state, compiled text, scroll
// position and objects between the steps. A test writes its pages into the per-test folder, opens
// them with OpenFile or ShowInWindow, then either hands out a counted number of events with Idle,
// to stop in the middle of the work, or lets Settle run until the viewer rests. Expected scroll
// positions come from the viewer's own offset conversion through LabelTop. All of them share the
// fixture's v_, which TearDown ends, so the helpers that read v_ directly need a page opened
// before.
class Navigation : public PageWindowTest {
 protected:
  // Made on first use and kept in v_, so a step size set before OpenFile reaches the viewer that
  // opens the page, and later opens reuse it.
  CHTMLViewer* Viewer() {
    if (!v_) v_ = dynamic_cast<CHTMLViewer*>(vdata::DataViewBase->InitDataView(".HTM"));
    return v_;
  }
  bool OpenFile(const std::string& path) {
    char err[128] = {};
    // The limit of 127 leaves the last byte of the zeroed buffer as terminator.
    return Viewer()->Open(static_cast<std::uint32_t>(path.size()), path.c_str(), 127, err);
  }
  void CopyPicture(const char* name) {
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "pictures" / name, dir_ / name, fs::copy_options::overwrite_existing);
  }
  std::uint32_t OffsetOf(const char* text) {
    // Searches the raw compiled bytes, sequences included, so the text looked for must not be
    // split by a sequence or a line end. The first occurrence counts. If there is none, the
    // expectation fails and the cast returns 0xFFFFFFFF.
    const std::string all(reinterpret_cast<const char*>(v_->Text), v_->TextLength);
    const std::size_t at = all.find(text);
    EXPECT_NE(std::string::npos, at) << text;
    return static_cast<std::uint32_t>(at);
  }
  // The logical y that shows the label's line at the top.
  std::int32_t LabelTop(const char* text) {
    vdata::TLogCoord want;
    // Asks for the byte just before the label's text, not for its first letter. The text must
    // therefore not stand at offset 0, where the subtraction would wrap.
    EXPECT_TRUE(v_->GetTextOffset2LogPos(OffsetOf(text) - 1, 0, want));
    return want.y;
  }
  // A page in its window with two pictures, more paragraphs than one idle
  // event's batch apart: the first loads in the first event, the second in
  // a later one. Ends with the first loaded and the loading going on.
  void LoadTheFirstOfTwoPictures() {
    for (const char* name : {"photo.gif", "photo.png"}) CopyPicture(name);
    // The small page only provides the window. The page with the pictures is opened into the same
    // viewer afterwards, because ShowInWindow settles and would load both pictures.
    ShowInWindow("<HTML><BODY><P>Text</BODY></HTML>", {0, 0, 400, 300});
    ASSERT_NE(nullptr, v_);
    std::string html = "<HTML><BODY><P><IMG SRC=\"photo.gif\">";
    for (int i = 0; i < 400; ++i) html += "<P>p" + std::to_string(i);
    Write("two.htm", html + "<P><IMG SRC=\"photo.png\"></BODY></HTML>");
    ASSERT_TRUE(OpenFile((dir_ / "two.htm").string()));
    // One event at a time, so that the loop ends on the very event that finishes compiling and no
    // loading event is spent unnoticed. The bound keeps a stuck compile from hanging the test.
    for (int i = 0; i < 1000 && v_->State == stCompiling; ++i) Idle(v_, 1);
    ASSERT_EQ(stLoading, v_->State);
    Idle(v_, 1);
    // A failed ASSERT leaves only this helper, which is why its callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(stLoading, v_->State);
  }
  // Sends exactly the given number of events, whatever state the viewer reaches. Each round has a
  // fresh event, so nothing written into one is seen by the next.
  static void Idle(CHTMLViewer* v, int times) {
    for (int i = 0; i < times; ++i) {
      vcore::TEvent e;
      e.Kind = vcore::evException;
      v->ReceiveEvent(&e);
    }
  }
  static std::string LongPage(const char* label) {
    std::string html = "<HTML><BODY><P>Top";
    // The label comes after 81 paragraphs and has 40 more behind it, so it is neither in view at
    // the start nor at the document's end.
    for (int i = 0; i < 80; ++i) html += "<P>Filler line " + std::to_string(i);
    html += std::string("<P><A NAME=\"") + label + "\">Target</A> here";
    for (int i = 0; i < 40; ++i) html += "<P>More " + std::to_string(i);
    return html + "</BODY></HTML>";
  }
};

TEST_F(Navigation, PicturesOfEveryListedFormatOpenedByFileGoToTheImageDataView) {
  for (const char* name : {"photo.jpg", "photo.gif"}) {
    CopyPicture(name);
    vdata::CDataView* picture = vdata::DataViewBase->InitDataViewFile(259, (dir_ / name).string().c_str());
    ASSERT_NE(nullptr, picture) << name;
    EXPECT_TRUE(vdata::SameId(vdata::kImageId, picture->GetDataId())) << name;
    // These views are not held in v_, so TearDown would not end them.
    vdata::DoneDataView(picture);
  }
  // The viewer itself shows a JPEG in image mode at its size, at the margins.
  ASSERT_TRUE(OpenFile((dir_ / "photo.jpg").string()));
  EXPECT_EQ(1, v_->ImageMode);
  ASSERT_NE(nullptr, v_->ImageView);
  const vcore::TRect r = v_->ImageView->Rect;
  EXPECT_EQ(v_->MarginX, r.x);
  EXPECT_EQ(v_->MarginY, r.y);
  EXPECT_EQ(60, r.w);
  EXPECT_EQ(40, r.h);
}

TEST_F(Navigation, AFragmentOfTheOpenedNameIsShownOnceCompiled) {
  Write("index.htm", LongPage("part"));
  ASSERT_TRUE(OpenFile((dir_ / "index.htm#part").string()));
  Settle(v_);
  // Guards the comparison below: with no jump at all, two zeros would also be equal.
  EXPECT_GT(v_->LogPos.y, 0);
  EXPECT_EQ(LabelTop("Target"), v_->LogPos.y);
}

// The viewer in a window a documentation control shows: its container's
// DataView.
CHTMLViewer* ShownViewer(view::CNodeView* v) {
  // A container answers for itself: if its DataView is not a CHTMLViewer the result is null, and
  // its children are not searched.
  if (auto* c = dynamic_cast<vdata::CDataContainer*>(v)) return dynamic_cast<CHTMLViewer*>(c->DataView());
  // Depth first in child order; the first viewer found wins and children that are no CNodeView are
  // passed over.
  for (view::CView* view : v->Children()) {
    auto* child = dynamic_cast<view::CNodeView*>(view);
    if (CHTMLViewer* found = child != nullptr ? ShownViewer(child) : nullptr) return found;
  }
  return nullptr;
}

TEST_F(Navigation, AHelpPageAskedForWithAnAnchorOpensAtItsLine) {
  fs::create_directories(dir_ / "help" / "Main" / "instr");
  std::ofstream(dir_ / "help" / "Main" / "instr" / "meter.htm") << LongPage("procNative");
  // The run path is global to the process, so the old one is put back at the end for the tests
  // that follow.
  const std::string saved = vcore::RunPath();
  vcore::SetRunPath(dir_.string() + "/");
  vhelp::CDocControl help;
  // One control shows the same page twice, first plain and then with the anchor. The second round
  // therefore also checks that a jump works in a control already in use.
  for (const auto& [page, atAnchor] : {std::pair<const char*, bool>{"instr/meter.htm", false},
                                       {"instr/meter.htm#procNative", true}}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(help.ShowTopic("Main", page));
    v_ = ShownViewer(help.Window());
    ASSERT_NE(nullptr, v_);
    Settle(v_);
    vtest::WindowImage(help.Window());
    Settle(v_);
    EXPECT_EQ(atAnchor ? LabelTop("Target") : 0, v_->LogPos.y);
  }
  // Still the viewer of the second round; a target at y 0 would make the anchor case pass without
  // a jump.
  EXPECT_GT(v_->LogPos.y, 0);
  // The viewer belongs to the control's window. Left in v_, it would be ended once more by
  // TearDown.
  v_ = nullptr;
  help.Done();
  vcore::SetRunPath(saved);
}

TEST_F(Navigation, AFragmentExpandsAgainstTheDocumentsOwnUrl) {
  CHTMLViewer* v = Viewer();
  std::strcpy(v->FileName, "C:\\DIR\\A.HTM");
  v->MakeBaseURL(0, nullptr);
  EXPECT_STREQ("FILE:///C:/DIR/A.HTM", v->DocumentURL.data());
  dv_markupb::CAnchorLabelTreeElem* link = v->AppendLabelElem(1, "#x", false);
  ASSERT_NE(nullptr, link);
  // The fragment is stored in capitals, so x becomes X.
  EXPECT_STREQ("FILE:///C:/DIR/A.HTM#X", link->URL.data());
}

TEST_F(Navigation, TheSavedRecordOfAScrolledPageEqualsItsGoldenFile) {
  std::string body;
  for (int i = 0; i < 80; ++i) body += "<P>Paragraph " + std::to_string(i) + "\n";
  Write("long.htm", body);
  ASSERT_TRUE(OpenFile((dir_ / "long.htm").string()));
  Settle(v_);
  // The settings of the record are the fixed defaults, not this desktop's.
  v_->Settings = DefaultSettings();
  // Must follow the assignment of the defaults, which would overwrite both entries. Both colour
  // tables need it.
  for (auto* colors : {&v_->Settings.Colors, &v_->Settings.DocColors}) {
    (*colors)[ciPaper] = 0xFFFFFF;
    (*colors)[ciText] = 0;
  }
  // A position other than the origin, so that the record shows whether scrolling is saved.
  v_->SetNewLogPos({0, 40});
  vstream::CMemoryStream s;
  s.Init(nullptr, 0);
  ASSERT_TRUE(v_->SaveDoc(&s));
  std::vector<char> record(s.Size());
  // Saving leaves the stream at its end; without going back, the read below would find nothing.
  s.Seek(0);
  s.RdBin(static_cast<std::uint32_t>(record.size()), record.data(), static_cast<std::uint32_t>(record.size()));
  // DocSize has to agree to the byte with what SaveDoc writes.
  EXPECT_EQ(v_->DocSize(), record.size());
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / "saved_page.rec";
  const char* update = std::getenv("QK_UPDATE_GOLDEN");
  // Only the value 1 rewrites the golden file, and the test then returns without comparing.
  if (update && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary).write(record.data(), static_cast<std::streamsize>(record.size()));
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in.good()) << golden;
  const std::vector<char> want{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(want, record);
}

TEST_F(Navigation, ALabelIsWaitedForWhileTheCompileRunsAtStepSizeOne) {
  Write("long.htm", LongPage("far"));
  // The smallest step, so that five idle events leave most of the page uncompiled and the label
  // unknown.
  Viewer()->SetCharsToRead(1);
  ASSERT_TRUE(OpenFile((dir_ / "long.htm").string()));
  Idle(v_, 5);
  ASSERT_EQ(stCompiling, v_->State);
  bool failed = false;
  // False with failed unset means not shown yet: the label is remembered in DelayedURLPending
  // instead of being given up.
  EXPECT_FALSE(v_->AccessURL(4, "#far", false, failed));
  EXPECT_FALSE(failed);
  EXPECT_TRUE(v_->DelayedURLPending);
  // No second AccessURL is made; the jump has to come from the idle work itself.
  Settle(v_);
  EXPECT_FALSE(v_->DelayedURLPending);
  EXPECT_EQ(LabelTop("Target"), v_->LogPos.y);
}

TEST_F(Navigation, AStoppedCompileIsCompiledAgainForALabelItDidNotReach) {
  Write("long.htm", LongPage("far"));
  Viewer()->SetCharsToRead(1);
  ASSERT_TRUE(OpenFile((dir_ / "long.htm").string()));
  Idle(v_, 5);
  view::CEventHandler::Send(v_, vcore::evCommand, cmStop);
  ASSERT_EQ(stIdle, v_->State);
  // The text is incomplete, so a label missing from it may still exist further on. This flag
  // records that.
  EXPECT_TRUE(v_->RecompileOnLabel);
  const std::uint32_t stoppedAt = v_->TextLength;
  bool failed = false;
  EXPECT_FALSE(v_->AccessURL(4, "#far", false, failed));
  // Asking for the label restarts the compile at once, although the viewer was at rest.
  EXPECT_EQ(stCompiling, v_->State);
  v_->SetCharsToRead(0);
  Settle(v_);
  // More text than at the stop shows that the second compile went past the point where the first
  // one ended.
  EXPECT_GT(v_->TextLength, stoppedAt);
  EXPECT_EQ(LabelTop("Target"), v_->LogPos.y);
  // A label the page does not have only beeps.
  EXPECT_FALSE(v_->AccessURL(7, "#absent", false, failed));
  // The page is complete now, so an unknown label starts no further compile as it did above.
  EXPECT_EQ(stIdle, v_->State);
}

TEST_F(Navigation, OpeningAnotherFileWhileOneCompilesStartsAfresh) {
  Write("long.htm", LongPage("far"));
  Write("short.htm", "<HTML><HEAD><TITLE>Short</TITLE></HEAD><BODY><P>Short page</BODY></HTML>");
  Viewer()->SetCharsToRead(1);
  ASSERT_TRUE(OpenFile((dir_ / "long.htm").string()));
  Idle(v_, 40);
  ASSERT_EQ(stCompiling, v_->State);
  ASSERT_TRUE(OpenFile((dir_ / "short.htm").string()));
  v_->SetCharsToRead(0);
  Settle(v_);
  EXPECT_STREQ("Short", v_->Title.data());
  const std::string text(reinterpret_cast<const char*>(v_->Text), v_->TextLength);
  EXPECT_NE(std::string::npos, text.find("Short page"));
  // Any Filler left here would be text of the first page carried over into the second.
  EXPECT_EQ(std::string::npos, text.find("Filler"));
}

TEST_F(Navigation, AMissingBackgroundLoadsNothingAndCountsNoObject) {
  CopyPicture("tile.gif");
  Write("missing.htm", "<HTML><BODY BACKGROUND=\"none.gif\"><P>Text</BODY></HTML>");
  Write("present.htm", "<HTML><BODY BACKGROUND=\"tile.gif\"><P>Text</BODY></HTML>");
  ASSERT_TRUE(OpenFile((dir_ / "missing.htm").string()));
  Settle(v_);
  EXPECT_EQ(0u, v_->DataViewCount);
  EXPECT_FALSE(v_->HasWallpaper);
  ASSERT_TRUE(OpenFile((dir_ / "present.htm").string()));
  Settle(v_);
  // Exactly 1 after two opens in the same viewer: the failed background of the first page left
  // nothing in the count.
  EXPECT_EQ(1u, v_->DataViewCount);
  EXPECT_TRUE(v_->HasWallpaper);
}

// --- Idle work ----------------------------------------------------------------------------------------

TEST_F(Navigation, APageWithoutPicturesEndsLoadingAfterOneIterationAParagraph) {
  std::string html = "<HTML><BODY>";
  for (int i = 0; i < 20; ++i) html += "<P>Paragraph " + std::to_string(i);
  Write("plain.htm", html + "</BODY></HTML>");
  ASSERT_TRUE(OpenFile((dir_ / "plain.htm").string()));
  for (int i = 0; i < 1000 && v_->State == stCompiling; ++i) Idle(v_, 1);
  ASSERT_EQ(stLoading, v_->State);
  // One event is enough because it handles a batch of paragraphs, and this page fits into a single
  // batch.
  Idle(v_, 1);
  EXPECT_EQ(stIdle, v_->State);
  // Every paragraph once, and the iteration that finds none left.
  EXPECT_EQ(v_->Paragraphs.count + 1, v_->ParagraphCount);
}

TEST_F(Navigation, AnUnreadablePictureKeepsItsPlaceholder) {
  // Starts with a GIF signature, so the name and the first bytes look right and only the reading
  // of the content fails.
  Write("bad.gif", "GIF89a but nothing a picture holds");
  ShowInWindow("<HTML><BODY><P><IMG SRC=\"bad.gif\" WIDTH=40 HEIGHT=30> after</BODY></HTML>", {0, 0, 400, 300});
  ASSERT_NE(nullptr, v_);
  ASSERT_NE(nullptr, v_->DVPaintList.first);
  auto* e = static_cast<CObjectListElem*>(v_->DVPaintList.first)->Element;
  // The object stays in the paint list without a view, and its place comes from the WIDTH and
  // HEIGHT attributes alone.
  EXPECT_EQ(nullptr, e->View);
  EXPECT_EQ(40, e->Placement.width);
  EXPECT_EQ(30, e->Placement.height);
}

TEST_F(Navigation, AResizeWhileLoadingFormatsAndThenLoadsOnWithTheNextPicture) {
  ASSERT_NO_FATAL_FAILURE(LoadTheFirstOfTwoPictures());
  const auto* paragraph = v_->LoadParagraph;
  ASSERT_NE(nullptr, paragraph);
  // A narrower rectangle needs new line breaks. The interrupted state is kept in ResumeState while
  // the formatting runs.
  v_->NewRect({v_->Rect.x, v_->Rect.y, v_->Rect.w - 60, v_->Rect.h});
  EXPECT_EQ(stFormatting, v_->State);
  EXPECT_EQ(stLoading, v_->ResumeState);
  EXPECT_TRUE(v_->HideDocument);
  for (int i = 0; i < 100 && v_->State == stFormatting; ++i) Idle(v_, 1);
  // The loading goes on where it was.
  EXPECT_EQ(stLoading, v_->State);
  // Compares pointers: formatting must keep the paragraph records, or the place where loading
  // stopped would be lost.
  EXPECT_EQ(paragraph, v_->LoadParagraph);
  Settle(v_);
  std::uint32_t loaded = 0;
  vtree::CAVLTreeElem* p = nullptr;
  // Counts the objects that have a view over all paragraphs. Two means the first picture survived
  // the formatting and the second was loaded after it.
  for (bool ok = v_->Paragraphs.GetFirst(p); ok && p; ok = v_->Paragraphs.GetNext(p, p)) {
    vtree::CAVLTreeElem* o = nullptr;
    auto* para = static_cast<dv_markupb::CParagraphTreeElem*>(p);
    for (bool more = para->Objects.GetFirst(o); more && o; more = para->Objects.GetNext(o, o))
      if (static_cast<dv_markupb::CDataViewTreeElem*>(o)->View) ++loaded;
  }
  EXPECT_EQ(2u, loaded);
}

TEST_F(Navigation, StopWhileLoadingRestsWithTheMeterBackAtZero) {
  ASSERT_NO_FATAL_FAILURE(LoadTheFirstOfTwoPictures());
  ASSERT_NE(nullptr, v_->StatusBar);
  vcont::CBarMeter* meter = v_->StatusBar->Meter();
  ASSERT_NE(nullptr, meter);
  // The first picture stepped the meter; stopping leaves it at rest.
  EXPECT_GT(meter->Value(), 0u);
  view::CEventHandler::Send(v_, vcore::evCommand, cmStop);
  EXPECT_EQ(stIdle, v_->State);
  EXPECT_EQ(0u, meter->Value());
  // Each command is one bit. At rest there is nothing to stop, while reload and source are
  // available.
  EXPECT_EQ(0u, v_->CommandEnabling & ceStop);
  EXPECT_NE(0u, v_->CommandEnabling & ceReload);
  EXPECT_NE(0u, v_->CommandEnabling & ceSource);
}

TEST_F(Navigation, AResizeAtRestHidesTheTextUntilTheFormattingIsDone) {
  // Fixed black on white, so that the grey threshold of 128 separates text from paper whatever
  // colours the desktop has.
  ShowInWindow("<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000><P>Some words on the page</BODY></HTML>",
               {0, 0, 400, 300});
  ASSERT_NE(nullptr, v_);
  v_->NewRect({v_->Rect.x, v_->Rect.y, v_->Rect.w - 50, v_->Rect.h});
  EXPECT_EQ(stFormatting, v_->State);
  EXPECT_TRUE(v_->HideDocument);
  // Painted meanwhile the view shows its paper alone: no dark pixel of
  // text inside it, until the formatting is done.
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(v_->PosInTop(x, y));
  const auto darkPixels = [&] {
    // Cuts the view out of the window's image, 4 pixels in from each side, so that its edges are
    // not counted as text.
    const QImage view = vtest::WindowImage(win_).copy(x + 4, y + 4, v_->Rect.w - 8, v_->Rect.h - 8);
    int dark = 0;
    for (int py = 0; py < view.height(); ++py)
      for (int px = 0; px < view.width(); ++px) dark += qGray(view.pixel(px, py)) < 128;
    return dark;
  };
  EXPECT_EQ(0, darkPixels());
  Settle(v_);
  EXPECT_FALSE(v_->HideDocument);
  EXPECT_EQ(stIdle, v_->State);
  // Shows that the count does see text, without which the zero above would prove nothing.
  EXPECT_GT(darkPixels(), 0);
}

}  // namespace
}  // namespace dv_markup::testing
