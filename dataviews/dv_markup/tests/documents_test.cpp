// The library's entry points through the DataView registry, documents
// (files, the embedded record, copies), navigation over local files, the
// pages a page embeds (not itself, not too deep), and the painted page
// compared with its golden.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "page_window_fixture.h"
#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "dv_note/textview.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vstream.h"
#include "views/vtest.h"

namespace dv_markup::testing {
namespace {

namespace fs = std::filesystem;

// An 8 x 8 picture in the X bitmap format: a frame.
const char kXbm[] =
    "#define f_width 8\n#define f_height 8\nstatic char f_bits[] = {\n"
    "0xff, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xff};\n";

class Documents : public PageWindowTest {
 protected:
  CHTMLViewer* Viewer() {
    if (!v_) v_ = dynamic_cast<CHTMLViewer*>(vdata::DataViewBase->InitDataView(".HTM"));
    return v_;
  }
  bool OpenFile(CHTMLViewer* v, const std::string& path) {
    char err[128] = {};
    return v->Open(static_cast<std::uint32_t>(path.size()), path.c_str(), 127, err);
  }
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }

};

TEST_F(Documents, TheRegistryListsTheViewerAndMakesIt) {
  const vdata::CDVListElem* e = vdata::DataViewBase->Find(HTMLId);
  ASSERT_NE(nullptr, e) << "the registry skipped dv_markup.so";
  std::string ids;
  for (const vdata::TStr3_& id : e->OpenIds) ids += vdata::IdText(id) + " ";
  // The registry's walk has room for longer ids, so .HTML and .JPEG come
  // back cut to four characters (.jpeg files find a DataView by them),
  // each id listed once.
  EXPECT_EQ(".HTM .JPG .JPE .GIF .XBM ", ids);
  // A four-character buffer skips the ids that do not fit.
  std::string four;
  char small[4] = {};
  for (int i = 0; i < 8; ++i) {
    ScanOpenId(3, small);
    if (!small[0]) break;
    four += std::string(small, 4) + " ";
  }
  EXPECT_EQ(".HTM .JPG .GIF .XBM ", four);
  EXPECT_EQ("HTML Viewer", e->Name);
  EXPECT_NE(nullptr, e->Icon);
  CHTMLViewer* v = Viewer();
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(400, v->Rect.w);
  EXPECT_EQ(300, v->Rect.h);
  // The name cut at the caller's capacity; an unknown id ends the walk.
  char name[6];
  vgr::TIcon icon = nullptr;
  GetDataViewInfo(4, name, icon);
  EXPECT_STREQ("HTML", name);
  char id[8] = ".TXT";
  ScanOpenId(7, id);
  EXPECT_EQ(0, id[0]);
  // A larger buffer gets all six ids.
  std::string six;
  char wide[8] = {};
  for (int i = 0; i < 8; ++i) {
    ScanOpenId(7, wide);
    if (!wide[0]) break;
    six += std::string(wide) + " ";
  }
  EXPECT_EQ(".HTM .HTML .JPG .JPEG .GIF .XBM ", six);
  Init_();
  const std::uint32_t runs = InitRuns();
  Init_();
  EXPECT_EQ(runs, InitRuns());
  EXPECT_EQ(1u, runs);
}

TEST_F(Documents, PicturesOpenedByFileGoToTheImageDataView) {
  const std::string xbm = Write("icon.xbm", kXbm);
  const std::string htm = Write("page.htm", "<P>Text");
  vdata::CDataView* picture = vdata::DataViewBase->InitDataViewFile(259, xbm.c_str());
  ASSERT_NE(nullptr, picture);
  EXPECT_TRUE(vdata::SameId(vdata::kImageId, picture->GetDataId()));
  vdata::DoneDataView(picture);
  vdata::CDataView* page = vdata::DataViewBase->InitDataViewFile(259, htm.c_str());
  ASSERT_NE(nullptr, page);
  EXPECT_TRUE(vdata::SameId(HTMLId, page->GetDataId()));
  vdata::DoneDataView(page);
}

TEST_F(Documents, OpenFindsPagesAndPicturesAndKeepsTheDocumentOnFailure) {
  Write("page.htm", "<TITLE>Page</TITLE><P>First page");
  Write("photo.xbm", kXbm);
  Write("photo.jpeg", "<P>Text in a file named like a picture");
  CHTMLViewer* v = Viewer();
  ASSERT_TRUE(OpenFile(v, (dir_ / "page").string()));
  EXPECT_EQ(Upper((dir_ / "page.HTM").string()).substr(Upper((dir_ / "page.HTM").string()).size() - 8),
            std::string(v->FileName).substr(std::strlen(v->FileName) - 8));
  Settle(v);
  EXPECT_STREQ("Page", v->Title.data());
  EXPECT_EQ("HTML Viewer - Page", v->WinTitle);
  // A missing file: false, and the shown document stays.
  EXPECT_FALSE(OpenFile(v, (dir_ / "missing.htm").string()));
  EXPECT_STREQ("Page", v->Title.data());
  // A picture: image mode at its size plus the margins.
  ASSERT_TRUE(OpenFile(v, (dir_ / "photo.xbm").string()));
  EXPECT_EQ(1, v->ImageMode);
  ASSERT_NE(nullptr, v->ImageView);
  const vcore::TRect r = v->ImageView->Rect;
  EXPECT_EQ(v->MarginX, r.x);
  EXPECT_EQ(v->MarginY, r.y);
  EXPECT_EQ(8, r.w);
  EXPECT_EQ(8, r.h);
  // An extension of four characters is no picture.
  ASSERT_TRUE(OpenFile(v, (dir_ / "photo.jpeg").string()));
  EXPECT_EQ(0, v->ImageMode);
  Settle(v);
  EXPECT_GT(v->TextLength, 0u);
  // Saved whatever is asked; the open masks.
  v->SetSaved(false);
  EXPECT_TRUE(v->Saved);
  EXPECT_TRUE(v->DataSaved());
  char mask[32] = {}, desc[64] = {};
  std::string walk;
  for (int i = 0; i < 6; ++i) {
    v->GetOpenId(31, mask, 63, desc);
    if (!mask[0]) break;
    walk += std::string(mask) + "|" + desc + "\n";
  }
  EXPECT_EQ("", std::string(desc));
  EXPECT_EQ(
      ".HTM;.HTML|HTML Viewer (.htm;.html)\n.JPG;.JPEG|JPEG image format (.jpg;.jpeg)\n"
      ".GIF|Compuserve image format (.gif)\n.XBM|X-bitmap icon (.xbm)\n",
      walk);
}

TEST_F(Documents, TheEmbeddedRecordRoundTripsAndAShortOneIsRefused) {
  std::string body;
  for (int i = 0; i < 80; ++i) body += "<P>Paragraph " + std::to_string(i) + "\n";
  Write("long.htm", body);
  CHTMLViewer* v = Viewer();
  ASSERT_TRUE(OpenFile(v, (dir_ / "long.htm").string()));
  Settle(v);
  v->SetNewLogPos({0, 40});
  const vdata::TLogCoord scrolled = v->LogPos;
  ASSERT_GT(scrolled.y, 0);
  vstream::CMemoryStream s;
  s.Init(nullptr, 0);
  ASSERT_TRUE(v->SaveDoc(&s));
  EXPECT_EQ(v->DocSize(), s.Size());
  std::vector<std::uint8_t> record(s.Size());
  s.Seek(0);
  s.RdBin(static_cast<std::uint32_t>(record.size()), record.data(), static_cast<std::uint32_t>(record.size()));
  EXPECT_EQ(0, std::memcmp(record.data(), ".HTM", 4));
  EXPECT_EQ(kDocVersion, dv_markupb::ReadU32(record.data() + 4));

  auto* other = dynamic_cast<CHTMLViewer*>(vdata::DataViewBase->InitDataView(".HTM"));
  ASSERT_NE(nullptr, other);
  s.Seek(0);
  ASSERT_TRUE(other->OpenDoc(&s));
  Settle(other);
  EXPECT_EQ(scrolled.y, other->LogPos.y);
  // Cut inside each field: refused.
  for (std::size_t cut : {std::size_t{2}, std::size_t{6}, std::size_t{300}, std::size_t{577}, std::size_t{581}}) {
    vstream::CMemoryStream c;
    c.Init(record.data(), static_cast<std::uint32_t>(cut));
    EXPECT_FALSE(other->OpenDoc(&c)) << cut;
  }
  vdata::CDataView* o = other;
  vdata::DoneDataView(o);
}

TEST_F(Documents, ACopyIsAnIndependentViewerOfTheSameText) {
  Write("copy.htm", "<P>Copied text");
  CHTMLViewer* v = Viewer();
  ASSERT_TRUE(OpenFile(v, (dir_ / "copy.htm").string()));
  Settle(v);
  CHTMLViewer* copy = v->Copy();
  ASSERT_NE(nullptr, copy);
  Settle(copy);
  ASSERT_EQ(v->TextLength, copy->TextLength);
  EXPECT_EQ(0, std::memcmp(v->Text, copy->Text, v->TextLength));
  EXPECT_NE(v->Text, copy->Text);
  EXPECT_STREQ(v->FileName, copy->FileName);
  copy->Done();
  delete copy;
}

TEST_F(Documents, LinksFollowLocalFilesOnlyWithABackList) {
  Write("a.htm", "<TITLE>A</TITLE><P><A HREF=\"b.htm\">to b</A> <A HREF=\"b.htm\">again</A> <A NAME=\"x\">here</A>");
  Write("b.htm", "<TITLE>B</TITLE><P>Page b");
  CHTMLViewer* v = Viewer();
  ASSERT_TRUE(OpenFile(v, (dir_ / "a.htm").string()));
  Settle(v);
  // Two links, one record for their URL (and the base URL's own).
  EXPECT_EQ(2u, v->LinkLabels.count);
  const std::string docURL = v->DocumentURL.data();
  EXPECT_EQ(0u, docURL.find("FILE:///"));
  // An HTTP link beeps and changes only LastURL.
  bool failed = false;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(v->AccessURL(255, "http://example.com/x.htm", true, failed));
  const std::string beep = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, beep.find("QK beep: 0"));
  EXPECT_FALSE(failed);
  EXPECT_STREQ("HTTP://EXAMPLE.COM/X.HTM", v->LastURL.data());
  EXPECT_EQ(docURL, v->DocumentURL.data());
  EXPECT_TRUE(v->BackList.IsEmpty());
  // Another file: the back entry holds the previous document.
  EXPECT_FALSE(v->AccessURL(5, "b.htm", true, failed));
  EXPECT_FALSE(failed);
  Settle(v);
  EXPECT_STREQ("B", v->Title.data());
  ASSERT_EQ(1u, v->BackList.count);
  auto* back = static_cast<dv_markupb::CBackListElem*>(v->BackList.first);
  EXPECT_EQ(docURL, back->EntryURL.data());
  EXPECT_STREQ("A", back->EntryTitle.data());
  EXPECT_EQ(0u, back->TopOffset);
  EXPECT_TRUE(v->CommandEnabling & ceBack);
  // A failed load removes its entry again.
  EXPECT_FALSE(v->AccessURL(9, "none.htm", true, failed));
  EXPECT_TRUE(failed);
  EXPECT_EQ(1u, v->BackList.count);
  EXPECT_STREQ("B", v->Title.data());
  EXPECT_TRUE(v->CommandEnabling & ceReload);
}

// The pages a page shows in its objects, each once it has loaded; the
// depth of the stack of pages below v, v counted.
std::vector<CHTMLViewer*> ShownPages(CHTMLViewer* v) {
  std::vector<CHTMLViewer*> pages;
  for (view::CView* child : v->Children())
    if (auto* page = dynamic_cast<CHTMLViewer*>(child)) pages.push_back(page);
  return pages;
}

// A page shows the pages it embeds, but not itself (directly or through
// another page) and none deeper than the nesting allows.
TEST_F(Documents, APageShowsThePagesItEmbedsButNotItselfAndNotTooDeep) {
  Write("b.htm", "<P>b <IMG SRC=\"self.htm\" WIDTH=60 HEIGHT=40>");
  const std::string self = Write("self.htm", "<P>self <IMG SRC=\"self.htm\" WIDTH=60 HEIGHT=40> "
                                             "<IMG SRC=\"b.htm\" WIDTH=60 HEIGHT=40>");
  const std::uint32_t chain = kMaxPageNesting + 2;
  for (std::uint32_t k = 1; k < chain; ++k)
    Write("n" + std::to_string(k) + ".htm",
          "<P>n <IMG SRC=\"n" + std::to_string(k + 1) + ".htm\" WIDTH=60 HEIGHT=40>");
  Write("n" + std::to_string(chain) + ".htm", "<P>end");
  auto open = [&](const std::string& path) {
    char err[128] = {};
    v_ = dynamic_cast<CHTMLViewer*>(vdata::DataViewBase->InitDataViewFile(259, path.c_str(), 127, err));
    ASSERT_NE(nullptr, v_) << err;
    win_ = vdata::GetDataWindow(v_, {0, 0, 400, 300});
    bg_.RegisterFirst(win_);
    win_->Show();
  };
  // Settles a page and the pages it shows; the depth of the stack.
  std::function<std::uint32_t(CHTMLViewer*)> depth = [&](CHTMLViewer* v) -> std::uint32_t {
    Settle(v);
    vtest::WindowImage(win_);
    Settle(v);
    std::uint32_t deepest = 0;
    for (CHTMLViewer* page : ShownPages(v)) deepest = std::max(deepest, depth(page));
    return deepest + 1;
  };

  ASSERT_NO_FATAL_FAILURE(open(self));
  EXPECT_EQ(depth(v_), 2u) << "b is shown, self is not, and b does not show self again";
  const std::vector<CHTMLViewer*> pages = ShownPages(v_);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Upper(pages[0]->FileName).ends_with("B.HTM")) << pages[0]->FileName;
  EXPECT_TRUE(ShownPages(pages[0]).empty());
  win_->Done();
  delete win_;
  win_ = nullptr;

  ASSERT_NO_FATAL_FAILURE(open((dir_ / "n1.htm").string()));
  EXPECT_EQ(depth(v_), kMaxPageNesting);
}

TEST_F(Documents, APageInADataWindowPaintsAsItsGolden) {
  Write("shown.htm",
        "<BODY BGCOLOR=#FFFFFF TEXT=#000000><H1>Heading</H1><P>Plain <B>bold</B> <I>italic</I> text."
        "<HR SIZE=2><P><A HREF=\"other.htm\">A link</A> and <IMG SRC=\"missing.gif\" WIDTH=40 HEIGHT=20>"
        "<UL><LI>One<LI>Two</UL><PRE>pre  formatted</PRE></BODY>");
  char err[128] = {};
  const std::string path = (dir_ / "shown.htm").string();
  vdata::CDataView* made = vdata::DataViewBase->InitDataViewFile(259, path.c_str(), 127, err);
  v_ = dynamic_cast<CHTMLViewer*>(made);
  ASSERT_NE(nullptr, v_) << err;
  win_ = vdata::GetDataWindow(v_, {0, 0, 640, 480});
  bg_.RegisterFirst(win_);
  win_->Show();
  Settle(v_);
  vtest::WindowImage(win_);  // the paint that ends a hidden formatting pass
  Settle(v_);
  const QImage all = vtest::WindowImage(win_);
  std::int32_t x = 0, y = 0;
  v_->ConvertToAbs(x, y);
  const QImage page = all.copy(x - win_->Rect.x, y - win_->Rect.y, v_->Rect.w, v_->Rect.h);
  ExpectGolden("page", page, 40, 0.01);
  // The missing picture was placed at its declared size.
  ASSERT_FALSE(v_->DVPaintList.IsEmpty());
  auto* e = static_cast<CObjectListElem*>(v_->DVPaintList.first)->Element;
  EXPECT_EQ(40, e->Placement.width);
  EXPECT_EQ(20, e->Placement.height);
  EXPECT_EQ(nullptr, e->View);
}

}  // namespace
}  // namespace dv_markup::testing
