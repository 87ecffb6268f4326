// Printing the viewer's document into a PDF through the framework's print
// path: page headers and footers, every line on exactly one page, and the
// screen as it was afterwards.
#include <gtest/gtest.h>

#include <QImage>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "../../../platform/views/tests/pdf_text.h"
#include "page_window_fixture.h"
#include "views/vtest.h"

namespace dv_markup::testing {
namespace {

class Printing : public PageWindowTest {
 protected:
  void TearDown() override {
    unsetenv("QK_PRINT_FILE");
    PageWindowTest::TearDown();
  }
  void Show(const std::string& html) { ShowInWindow(html, {0, 0, 500, 360}); }
  // Prints and gives the text of each page.
  std::vector<std::string> Print() {
    const std::string pdf = (dir_ / "job.pdf").string();
    setenv("QK_PRINT_FILE", pdf.c_str(), 1);
    EXPECT_TRUE(v_->Print(nullptr));
    std::vector<std::string> pages;
    std::stringstream all(PdfText(pdf));
    std::string page;
    while (std::getline(all, page, '\f'))
      if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
    return pages;
  }
};

std::string Lines(int count, const char* title) {
  std::string html = "<HTML><HEAD>";
  if (title) html += std::string("<TITLE>") + title + "</TITLE>";
  html += "</HEAD><BODY>";
  for (int i = 0; i < count; ++i) html += "<P>Line" + std::to_string(1000 + i) + " of the document";
  return html + "</BODY></HTML>";
}

TEST_F(Printing, PagesCarryTheirHeadersAndEveryLineOnce) {
  vtest::CFixedClock clock;
  clock.At(2005, 1, 17, 9, 5);
  const int count = 60;
  Show(Lines(count, "Printed title"));
  const QImage before = vtest::WindowImage(win_);
  const std::vector<std::string> pages = Print();
  ASSERT_EQ(3u, pages.size()) << (pages.empty() ? "" : pages.back());
  int next = 1000;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string& p = pages[i];
    SCOPED_TRACE(p);
    EXPECT_NE(std::string::npos, p.find("Printed title"));
    EXPECT_NE(std::string::npos, p.find("Strana " + std::to_string(i + 1) + " z 3"));
    // The text extraction gives the blanks between the date and the time
    // as one.
    EXPECT_TRUE(std::regex_search(p, std::regex("Po 17\\.ledna 2005, +9:05")));
    // The page goes on with the line after the previous page's last.
    std::size_t at = 0;
    int first = -1;
    while ((at = p.find("Line", at)) != std::string::npos) {
      const int n = std::atoi(p.c_str() + at + 4);
      if (first < 0) first = n;
      EXPECT_EQ(next, n);
      next = n + 1;
      at += 4;
    }
    EXPECT_GE(first, 0);
  }
  EXPECT_EQ(1000 + count, next);
  // The first page as a picture.
  const std::string png = (dir_ / "page1").string();
  ASSERT_EQ(0, std::system(("pdftoppm -png -r 40 -f 1 -l 1 -singlefile '" + (dir_ / "job.pdf").string() + "' '" + png +
                            "' 2>/dev/null").c_str()));
  const QImage first = vtest::LoadPng(png + ".png");
  ASSERT_FALSE(first.isNull());
  ExpectGolden("print_page1", first, 40, 0.02);
  // The screen shows what it showed before.
  Settle(v_);
  vtest::WindowImage(win_);
  Settle(v_);
  const QImage after = vtest::WindowImage(win_);
  EXPECT_TRUE(vtest::SameImage(before, after, 0, 0.0));
}

TEST_F(Printing, APictureTallerThanThePageIsCutOnItsOwnPage) {
  vtest::CFixedClock clock;
  clock.At(2005, 1, 17, 9, 5);
  // A missing picture keeps its declared size: 3000 pixels, taller than
  // the printable page.
  std::string html = "<HTML><HEAD><TITLE>Tall</TITLE></HEAD><BODY>";
  for (int i = 0; i < 3; ++i) html += "<P>Before" + std::to_string(i);
  html += "<P><IMG SRC=\"missing.gif\" WIDTH=80 HEIGHT=3000>";
  for (int i = 0; i < 12; ++i) html += "<P>After" + std::to_string(i);
  Show(html + "</BODY></HTML>");
  const std::vector<std::string> pages = Print();
  // The lines before, the picture alone, then the lines after it.
  ASSERT_EQ(3u, pages.size()) << (pages.empty() ? "" : pages.back());
  EXPECT_NE(std::string::npos, pages[0].find("Before2"));
  EXPECT_EQ(std::string::npos, pages[0].find("After"));
  EXPECT_EQ(std::string::npos, pages[1].find("Before"));
  EXPECT_EQ(std::string::npos, pages[1].find("After"));
  const std::string& rest = pages[2];
  for (int i = 0; i < 12; ++i) {
    const std::string line = "After" + std::to_string(i);
    const std::size_t at = rest.find(line + "\n");
    EXPECT_NE(std::string::npos, at) << line;
    if (at != std::string::npos) {
      EXPECT_EQ(std::string::npos, rest.find(line + "\n", at + 1)) << line;
    }
  }
  for (std::size_t i = 0; i < pages.size(); ++i)
    EXPECT_NE(std::string::npos, pages[i].find("Strana " + std::to_string(i + 1) + " z ")) << pages[i];
}

TEST_F(Printing, AShortDocumentIsOnePageNamedByItsUrl) {
  vtest::CFixedClock clock;
  clock.At(2005, 1, 17, 9, 5);
  Show(Lines(3, nullptr));
  const std::vector<std::string> pages = Print();
  ASSERT_EQ(1u, pages.size());
  EXPECT_NE(std::string::npos, pages[0].find("Strana 1 z 1")) << pages[0];
  std::string upper = pages[0];
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_NE(std::string::npos, upper.find("PAGE.HTM")) << pages[0];
}

}  // namespace
}  // namespace dv_markup::testing
