// Printing views into PDF files: the text comes out, a file that cannot be
// written is a failure, and units convert between points and device pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "qk/cp1250.h"
#include "views/vgr.h"
#include "views/vprint_image.h"
#include "views/view.h"
#include "views/vview.h"
#include "pdf_text.h"

using namespace qk::literals;

namespace print_tests {

// Two lines of text; records whether it was told it prints.
class TwoLines : public view::CView {
 public:
  void PaintView() override {
    sawPrinting = sawPrinting || (State & view::sfPrinting);
    vgr::OutTextXY(10, 10, 255, "Příliš žluťoučký kůň"_cz);
    vgr::OutTextXY(10, 40, 255, "úpěl ďábelské ódy"_cz);
  }
  bool sawPrinting = false;
};


class Printing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(vgr::Init_()); }
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) / "qk_print_test";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    unsetenv("QK_PRINT_FILE");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(Printing, DoPrintWritesBothLinesOfCzechTextIntoThePdf) {
  const std::string pdf = (dir_ / "job.pdf").string();
  setenv("QK_PRINT_FILE", pdf.c_str(), 1);
  TwoLines v;
  v.Init(vcore::TRect{0, 0, 300, 80});
  ASSERT_TRUE(v.DoPrint(nullptr));
  EXPECT_TRUE(v.sawPrinting);
  EXPECT_FALSE(v.State & view::sfPrinting);
  const std::string text = PdfText(pdf);
  EXPECT_NE(std::string::npos, text.find("Příliš žluťoučký kůň")) << text;
  EXPECT_NE(std::string::npos, text.find("úpěl ďábelské ódy")) << text;
}

TEST_F(Printing, AJobWithoutAFileOfItsOwnIsNumberedUnderTheUsersFolder) {
  setenv("QK_HOME", dir_.c_str(), 1);
  TwoLines v;
  v.Init(vcore::TRect{0, 0, 300, 80});
  vgr::TPrintParam p;
  ASSERT_TRUE(v.InitDefaultPrintParam(&p));
  p.Options |= vgr::poLandscape;
  ASSERT_TRUE(v.Print(&p));
  ASSERT_TRUE(v.Print(&p));
  unsetenv("QK_HOME");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "print" / "print-0001.pdf"));
  EXPECT_EQ((dir_ / "print" / "print-0002.pdf").string(), vgr::LastPrintFile());
  EXPECT_NE(std::string::npos, PdfText(vgr::LastPrintFile()).find("úpěl"));
}

TEST_F(Printing, APdfThatCannotBeWrittenIsAFailure) {
  TwoLines v;
  v.Init(vcore::TRect{0, 0, 300, 80});
  vgr::TPrintParam p;
  p.FileName = (dir_ / "no such folder" / "job.pdf").string();
  EXPECT_FALSE(v.Print(&p));
  EXPECT_FALSE(vgr::PrintJobRunning());
  // The next job still works.
  p.FileName = (dir_ / "ok.pdf").string();
  EXPECT_TRUE(v.Print(&p));
}

TEST_F(Printing, PointsAndDevicePixelsConvertOnlyWhileAJobRuns) {
  EXPECT_EQ(72, vgr::PtToPxH(72));
  EXPECT_EQ(10, vgr::PxToPtV(10));
  vgr::TPrintParam p;
  p.FileName = (dir_ / "units.pdf").string();
  ASSERT_TRUE(vgr::BeginPrintJob(p));
  EXPECT_EQ(vgr::kPrintResolution, vgr::PtToPxH(vgr::kPointsPerInch));
  EXPECT_EQ(vgr::kPrintResolution / 2, vgr::PtToPxV(vgr::kPointsPerInch / 2));
  EXPECT_EQ(vgr::kPointsPerInch, vgr::PxToPtH(vgr::kPrintResolution));
  EXPECT_FALSE(vgr::BeginPrintJob(p));  // one job at a time
  EXPECT_TRUE(vgr::EndPrintJob());
  EXPECT_EQ(36, vgr::PtToPxV(36));
}

// A job into an image draws display units at the image's resolution, and
// device pixels one to one.
TEST_F(Printing, AnImageJobDrawsAtItsOwnResolution) {
  QImage page(1300, 700, QImage::Format_RGB32);
  page.fill(Qt::white);
  ASSERT_TRUE(vgr::BeginImagePrintJob(&page, 600));
  EXPECT_EQ(600, vgr::PtToPxH(72));
  EXPECT_EQ(72, vgr::PxToPtV(600));
  std::int32_t w = 0, h = 0;
  ASSERT_TRUE(vgr::PrintPageArea(w, h));
  EXPECT_EQ(vgr::PxToPtH(1300), w);
  EXPECT_FALSE(vgr::NewPrintPage());  // one page
  vgr::TPrintParam p;
  p.FileName = (dir_ / "other.pdf").string();
  EXPECT_FALSE(vgr::BeginPrintJob(p));  // one job at a time
  vgr::SetGCPaperColor(vgr::MakeRGB(0, 0, 255));
  vgr::Rectangle(0, 0, 72, 36);  // an inch by half an inch
  vgr::SetDeviceUnits();
  vgr::SetGCPaperColor(vgr::MakeRGB(255, 0, 0));
  vgr::Rectangle(1000, 0, 10, 10);  // pixels of the page
  vgr::SetDisplayUnits();
  EXPECT_TRUE(vgr::EndPrintJob());
  EXPECT_EQ(72, vgr::PtToPxH(72));  // no job: one to one again
  EXPECT_EQ(0x0000FFu, page.pixel(599, 299) & 0xFFFFFF);
  EXPECT_EQ(0xFFFFFFu, page.pixel(601, 150) & 0xFFFFFF);
  EXPECT_EQ(0xFFFFFFu, page.pixel(300, 301) & 0xFFFFFF);
  EXPECT_EQ(0xFF0000u, page.pixel(1009, 9) & 0xFFFFFF);
  EXPECT_EQ(0xFFFFFFu, page.pixel(1010, 9) & 0xFFFFFF);
  QImage empty;
  EXPECT_FALSE(vgr::BeginImagePrintJob(&empty, 600));
  EXPECT_FALSE(vgr::BeginImagePrintJob(&page, 0));
}

// The area a job of the parameters would have is known before the job
// starts, upright and turned, with the margins of the record.
TEST_F(Printing, TheAreaOfAJobIsKnownBeforeItRuns) {
  for (const std::uint32_t options : {0u, std::uint32_t(vgr::poLandscape)}) {
    vgr::TPrintParam p;
    p.Options = options;
    p.Unit = 2;
    for (std::int32_t& m : p.Margin) m = 1500;
    p.FileName = (dir_ / "area.pdf").string();
    std::int32_t before = 0, beforeH = 0;
    ASSERT_TRUE(vgr::PrintParamArea(p, before, beforeH));
    ASSERT_TRUE(vgr::BeginPrintJob(p));
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(vgr::PrintPageArea(w, h));
    EXPECT_TRUE(vgr::EndPrintJob());
    EXPECT_EQ(w, before);
    EXPECT_EQ(h, beforeH);
    EXPECT_EQ(options != 0, before > beforeH);
  }
}

}  // namespace print_tests
