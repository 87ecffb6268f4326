// Pages opened through the registry in a data window of 640 x 480 and
// painted, compared with their golden pictures: every page of the corpus
// (one for each tag family), pictures of the three formats at natural and
// requested sizes, inline and floating, links and their visited colour, a
// tiled background scrolled by an odd distance, the settings' own colours,
// an object of another DataView type (a text) made by its library,
// and a page painted while it still compiles.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_note/textview.h"
#include "page_window_fixture.h"
#include "views/vtest.h"

namespace dv_markup::testing {
namespace {

namespace fs = std::filesystem;

constexpr vcore::TRect kWindow{0, 0, 640, 480};

class Rendering : public PageWindowTest {
 protected:
  // The pictures of the tests beside the pages.
  void CopyPictures() {
    for (const auto& e : fs::directory_iterator(fs::path(QK_TEST_DATA_DIR) / "pictures"))
      fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  // Opens a file of the folder in a window and lets it rest.
  void ShowFile(const fs::path& path) {
    char err[128] = {};
    v_ = dynamic_cast<CHTMLViewer*>(vdata::DataViewBase->InitDataViewFile(259, path.string().c_str(), 127, err));
    ASSERT_NE(nullptr, v_) << err;
    win_ = vdata::GetDataWindow(v_, kWindow);
    bg_.RegisterFirst(win_);
    win_->Show();
    Settle(v_);
    vtest::WindowImage(win_);
    Settle(v_);
  }
  void EndWindow() {
    win_->Done();
    delete win_;
    win_ = nullptr;
    v_ = nullptr;
  }
  QImage Picture() {
    vtest::WindowImage(win_);
    Settle(v_);
    return vtest::WindowImage(win_);
  }
};

TEST_F(Rendering, EveryPageOfTheCorpusPaintsAsItsGolden) {
  std::vector<fs::path> pages;
  for (const auto& e : fs::directory_iterator(fs::path(QK_TEST_DATA_DIR) / "html"))
    if (e.path().extension() == ".htm") pages.push_back(e.path());
  std::sort(pages.begin(), pages.end());
  ASSERT_GE(pages.size(), 9u);
  for (const fs::path& page : pages) {
    SCOPED_TRACE(page.filename().string());
    // The page is copied, so that its pictures are missing wherever the
    // corpus lies: each shows its placeholder at its declared size.
    const fs::path copy = dir_ / page.filename();
    fs::copy_file(page, copy, fs::copy_options::overwrite_existing);
    ShowFile(copy);
    if (!v_) continue;
    ExpectGolden("corpus_" + page.stem().string(), Picture(), 40, 0.01);
    EndWindow();
  }
}

TEST_F(Rendering, PicturesOfEveryFormatAtTheirSizesInlineAndFloating) {
  CopyPictures();
  const fs::path page = dir_ / "pictures.htm";
  std::ofstream(page) << "<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000>"
                         "<P>Natural: <IMG SRC=\"photo.png\"> <IMG SRC=\"photo.gif\"> <IMG SRC=\"photo.jpg\"> and "
                         "requested: <IMG SRC=\"photo.png\" WIDTH=30 HEIGHT=20> <IMG SRC=\"photo.jpg\" WIDTH=90 "
                         "HEIGHT=60>"
                         "<P><IMG SRC=\"photo.gif\" ALIGN=left HSPACE=4>Text flows beside the picture on the left "
                         "and goes on under it once it has passed its lower edge, line after line after line."
                         "<BR CLEAR=all><IMG SRC=\"photo.jpg\" ALIGN=right>Text flows beside the picture on the "
                         "right as well, and stays left of it."
                         "<P><A HREF=\"elsewhere.htm\"><IMG SRC=\"photo.png\"></A> a picture inside a link, and "
                         "<IMG SRC=\"absent.gif\" WIDTH=50 HEIGHT=30> a missing one.</BODY></HTML>";
  ShowFile(page);
  ASSERT_NE(nullptr, v_);
  // Every picture that exists was loaded into its DataView.
  std::uint32_t loaded = 0, objects = 0;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = v_->Paragraphs.GetFirst(e); ok && e; ok = v_->Paragraphs.GetNext(e, e)) {
    vtree::CAVLTreeElem* o = nullptr;
    auto* p = static_cast<dv_markupb::CParagraphTreeElem*>(e);
    for (bool more = p->Objects.GetFirst(o); more && o; more = p->Objects.GetNext(o, o)) {
      ++objects;
      if (static_cast<dv_markupb::CDataViewTreeElem*>(o)->View) ++loaded;
    }
  }
  EXPECT_EQ(9u, objects);
  EXPECT_EQ(8u, loaded);
  ExpectGolden("pictures", Picture(), 40, 0.01);
}

TEST_F(Rendering, AnObjectOfAnotherDataViewTypeIsMadeByItsLibraryAndShown) {
  std::ofstream(dir_ / "note.txt", std::ios::binary) << "Hello from the note\r\nsecond line";
  std::ofstream(dir_ / "inner.htm") << "<HTML><BODY><P>Inner page</BODY></HTML>";
  const fs::path page = dir_ / "objects.htm";
  std::ofstream(page) << "<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000>"
                         "<P>A note: <IMG SRC=\"note.txt\" WIDTH=240 HEIGHT=60 BORDER=1>"
                         "<P>A page in the page: <IMG SRC=\"inner.htm\" WIDTH=120 HEIGHT=40>"
                         "</BODY></HTML>";
  ShowFile(page);
  ASSERT_NE(nullptr, v_);
  std::vector<dv_markupb::CDataViewTreeElem*> objects;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = v_->Paragraphs.GetFirst(e); ok && e; ok = v_->Paragraphs.GetNext(e, e)) {
    vtree::CAVLTreeElem* o = nullptr;
    auto* p = static_cast<dv_markupb::CParagraphTreeElem*>(e);
    for (bool more = p->Objects.GetFirst(o); more && o; more = p->Objects.GetNext(o, o))
      objects.push_back(static_cast<dv_markupb::CDataViewTreeElem*>(o));
  }
  ASSERT_EQ(2u, objects.size());
  vdata::CDataView* note = objects[0]->View;
  ASSERT_NE(nullptr, note) << "the text DataView was not made";
  EXPECT_TRUE(vdata::SameId(note->GetDataId(), dv_note::kTextId));
  EXPECT_FALSE(note->DataEmpty());
  ASSERT_NE(nullptr, objects[1]->View) << "the page was not made";
  EXPECT_TRUE(vdata::SameId(objects[1]->View->GetDataId(), HTMLId));
  // The note's text shows inside its frame: dark points on the paper.
  const QImage picture = Picture();
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(note->PosInTop(x, y));
  int dark = 0;
  for (int py = y; py < y + note->Rect.h; ++py)
    for (int px = x; px < x + note->Rect.w; ++px) dark += qGray(picture.pixel(px, py)) < 96;
  EXPECT_GT(dark, 40);
  ExpectGolden("object_note", picture, 40, 0.01);
}

TEST_F(Rendering, LinksTakeTheVisitedColourOnceAccessed) {
  const fs::path page = dir_ / "links.htm";
  std::ofstream(dir_ / "other.htm") << "<HTML><BODY><P>Other</BODY></HTML>";
  std::ofstream(page) << "<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000 LINK=#0000FF VLINK=#800080>"
                         "<P>Go to <A HREF=\"other.htm\">the other page</A> or stay <A HREF=\"links.htm\">here</A>."
                         "</BODY></HTML>";
  ShowFile(page);
  ASSERT_NE(nullptr, v_);
  ExpectGolden("links_unvisited", Picture(), 40, 0.01);
  bool failed = false;
  v_->AccessURL(9, "other.htm", true, failed);
  Settle(v_);
  view::CEventHandler::Send(v_, vcore::evCommand, cmBack);
  Settle(v_);
  ExpectGolden("links_visited", Picture(), 40, 0.01);
}

TEST_F(Rendering, ATiledBackgroundFollowsAScrollThatIsNoMultipleOfItsSize) {
  CopyPictures();
  std::string html = "<HTML><BODY BACKGROUND=\"tile.gif\" TEXT=#000000>";
  for (int i = 0; i < 80; ++i) html += "<P>Line " + std::to_string(i) + " over the tiles";
  const fs::path page = dir_ / "tiled.htm";
  std::ofstream(page) << html << "</BODY></HTML>";
  ShowFile(page);
  ASSERT_NE(nullptr, v_);
  ASSERT_TRUE(v_->HasWallpaper);
  // One logical unit down: not a multiple of the tile's 24 pixels.
  vdata::TLogCoord pos = v_->LogPos;
  pos.y += 1;
  ASSERT_NE(0, (pos.y * v_->UnitY) % 24);
  v_->SetNewLogPos(pos);
  ExpectGolden("background_scrolled", Picture(), 40, 0.01);
}

TEST_F(Rendering, DefaultColoursIgnoreThePagesOwn) {
  const fs::path page = dir_ / "coloured.htm";
  std::ofstream(page) << "<HTML><BODY BGCOLOR=#000080 TEXT=#FFFF00 LINK=#00FF00>"
                         "<P>Yellow on navy, <A HREF=\"x.htm\">a green link</A>.</BODY></HTML>";
  ShowFile(page);
  ASSERT_NE(nullptr, v_);
  ExpectGolden("colours_page", Picture(), 40, 0.01);
  v_->Settings.UseDefaultColors = 1;
  v_->InvalidateView();
  ExpectGolden("colours_default", Picture(), 40, 0.01);
  v_->Settings.UseDefaultColors = 0;
}

TEST_F(Rendering, APageStillCompilingShowsOnlyItsCompletedParagraphs) {
  std::string html = "<HTML><BODY BGCOLOR=#FFFFFF TEXT=#000000>";
  for (int i = 0; i < 8; ++i) html += "<P>Paragraph number " + std::to_string(i) + " of the page";
  const fs::path page = dir_ / "slow.htm";
  std::ofstream(page) << html << "</BODY></HTML>";
  ShowFile(page);
  ASSERT_NE(nullptr, v_);
  v_->SetCharsToRead(1);
  view::CEventHandler::Send(v_, vcore::evCommand, cmReload);
  vcore::TEvent idle;
  // Steps until the compiled text ends inside the third paragraph.
  const auto text = [this] { return std::string(reinterpret_cast<const char*>(v_->Text), v_->TextLength); };
  for (int i = 0; i < 2000 && v_->State == stCompiling && text().find("number 2 of") == std::string::npos; ++i) {
    idle.Kind = vcore::evException;
    v_->ReceiveEvent(&idle);
  }
  ASSERT_EQ(stCompiling, v_->State);
  ASSERT_EQ(std::string::npos, text().find("number 2 of the page")) << text();
  // The view alone: the status line names the page's folder.
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(v_->PosInTop(x, y));
  ExpectGolden("compiling", vtest::WindowImage(win_).copy(x, y, v_->Rect.w, v_->Rect.h), 40, 0.01);
  Settle(v_);
}

}  // namespace
}  // namespace dv_markup::testing
