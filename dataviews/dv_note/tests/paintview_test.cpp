// Pictures of the text view in its own window on the offscreen platform,
// compared with golden images: syntax colours with a nested comment opened
// above the top line (also after paging down and back), a selection, a mark
// band, the status bar in its three modes; and printing to PDF.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "../../../platform/views/tests/pdf_text.h"
#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "utilkit/clipboard.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace dv_note::paint_test {

namespace fs = std::filesystem;

constexpr vgr::TColor kComment = vgr::MakeRGB(0, 128, 0);
constexpr vgr::TColor kString = vgr::MakeRGB(160, 0, 160);
constexpr vgr::TColor kNumber = vgr::MakeRGB(0, 0, 255);
constexpr vgr::TColor kWord = vgr::MakeRGB(200, 0, 0);
constexpr vgr::TColor kPlain = vgr::MakeRGB(128, 128, 128);
// Text pictures: a few pixels of antialiasing may differ.
constexpr int kTolerance = 48;
constexpr double kShare = 0.0005;

const char* const kSource =
    "leading plain line 12\r\n"
    "second plain 'line'\r\n"
    "x := 12; y := x12 + 12ab + 1.5e-3;\r\n"
    "if x then s := 'a (* b' end\r\n"
    "(* comment (* nested *) still open\r\n"
    "begin 'no string' 42\r\n";

class PaintView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path home = fs::path(::testing::TempDir()) / ("qk_dv_note_paint_" + std::to_string(::getpid()));
    fs::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(view::Init_());
  }
  void SetUp() override {
    v_ = new CTextView;
    v_->Init(vcore::TRect{0, 0, 120, 100});
    std::string text = kSource;
    for (int i = 0; i < 30; ++i) text += "begin " + std::to_string(i) + " end\r\n";
    text += "closed *) then 7";
    v_->CommentColor = kComment;
    v_->StringColor = kString;
    v_->NumberColor = kNumber;
    v_->PlainTextColor = kPlain;
    v_->FirstColoredLine = 2;
    for (const char* w : {"begin", "end", "if", "then"}) v_->AddColoredId(15, w, kWord);
    v_->InsertText(text.data(), DWORD(text.size()));
    v_->SetLineIndex(0, 0);
    v_->NewLogPos({0, 0});
    v_->SetSaved(true);
    // The tool box shows paste enabled whatever earlier tests left.
    utilkit::SetClipboardText("x", 1);
    win_ = vdata::GetDataWindow(v_, vcore::TRect{20, 20, 460, 330});
    bg_.RegisterFirst(win_);
    win_->Show();
    // No blinking caret in the pictures.
    view::ForgetTimer(v_);
    if (v_->CursorShown) v_->PaintCursor();
  }
  void TearDown() override {
    // The window owns the view.
    win_->Done();
    delete win_;
  }
  QImage Picture() {
    view::ForgetTimer(v_);
    if (v_->CursorShown) v_->PaintCursor();
    return vtest::WindowImage(win_);
  }
  // The view's part of the window picture.
  QImage ViewPicture() {
    std::int32_t x = 0, y = 0;
    v_->ConvertToAbs(x, y);
    return Picture().copy(x - win_->Rect.x, y - win_->Rect.y, v_->Rect.w, v_->Rect.h);
  }
  // Whether a colour (within the tolerance) appears in the rows of the
  // view's lines [first, last] (view lines, 0 the top).
  bool ColorInRows(const QImage& img, vgr::TColor c, int first, int last) {
    std::int32_t x = 0, y = 0;
    v_->ConvertToAbs(x, y);
    x -= win_->Rect.x;
    y -= win_->Rect.y;
    const QColor want(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c));
    for (int py = y + first * v_->LineHeight; py < y + (last + 1) * v_->LineHeight; ++py)
      for (int px = x; px < x + v_->Rect.w; ++px) {
        const QColor got = img.pixelColor(px, py);
        if (std::abs(got.red() - want.red()) < 24 && std::abs(got.green() - want.green()) < 24 &&
            std::abs(got.blue() - want.blue()) < 24)
          return true;
      }
    return false;
  }
  view::CBackground bg_;
  CTextView* v_ = nullptr;
  vwin::CWindow* win_ = nullptr;
};

TEST_F(PaintView, ColouredSourceWithACommentOpenedAboveTheTop) {
  const QImage top = Picture();
  ExpectGolden("dv_note_source", top, kTolerance, kShare);
  EXPECT_TRUE(ColorInRows(top, kPlain, 0, 1));
  EXPECT_FALSE(ColorInRows(top, kNumber, 0, 1));  // leading plain lines: no colours
  EXPECT_FALSE(ColorInRows(top, kString, 0, 1));
  EXPECT_TRUE(ColorInRows(top, kNumber, 2, 2));
  EXPECT_TRUE(ColorInRows(top, kString, 3, 3));
  EXPECT_TRUE(ColorInRows(top, kWord, 3, 3));
  EXPECT_FALSE(ColorInRows(top, kComment, 3, 3));  // the opener inside a string
  EXPECT_TRUE(ColorInRows(top, kComment, 4, 5));
  EXPECT_FALSE(ColorInRows(top, kString, 5, 5));  // apostrophes inside the comment
  EXPECT_FALSE(ColorInRows(top, kWord, 5, 5));

  // Scrolled so that the comment's opener is above the top line.
  v_->NewLogPos({0, 6});
  const QImage inside = Picture();
  const QImage insideView = ViewPicture();
  ExpectGolden("dv_note_inside_comment", insideView, kTolerance, kShare);
  EXPECT_FALSE(ColorInRows(inside, kWord, 0, 3));
  // A page down and back again paint the same.
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = cmPageDown;
  v_->ReceiveEvent(&ev);
  ev.Kind = vcore::evCommand;
  ev.Code = cmPageUp;
  v_->ReceiveEvent(&ev);
  EXPECT_NE(6, v_->vdata::CDataView::LogPos.y);
  v_->NewLogPos({0, 6});
  // The text paints as before (the status bar shows the moved cursor).
  ExpectGolden("dv_note_inside_comment", ViewPicture(), kTolerance, kShare);
}

TEST_F(PaintView, SelectionMarkBandAndStatusBarModes) {
  const vgr::TColor mark = vgr::MakeRGB(255, 0, 0);
  v_->MarkColor = mark;
  v_->SetLineIndex(6, 0);
  v_->ToggleMark(v_->MarkColor);
  // From the start of line 1 to column 4 of line 3.
  v_->SetLineIndex(1, 0);
  v_->SelLine = 3;
  v_->SelColumn = 4;
  v_->SetSelectActive(true);
  v_->SetSaved(false);
  const QImage selected = Picture();
  ExpectGolden("dv_note_selection_mark", selected, kTolerance, kShare);
  EXPECT_TRUE(ColorInRows(selected, vcore::WindowsColor[13], 1, 3));
  EXPECT_FALSE(ColorInRows(selected, vcore::WindowsColor[13], 4, 5));
  EXPECT_TRUE(ColorInRows(selected, mark, 6, 6));
  EXPECT_FALSE(ColorInRows(selected, mark, 0, 5));

  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = cmInsertMode;
  v_->ReceiveEvent(&ev);
  ExpectGolden("dv_note_status_overwrite", Picture(), kTolerance, kShare);
  ev.Kind = vcore::evCommand;
  ev.Code = cmReadOnly;
  v_->ReceiveEvent(&ev);
  ExpectGolden("dv_note_status_readonly", Picture(), kTolerance, kShare);
}

TEST_F(PaintView, PrintingGivesWholeLinesAndRestoresTheFont) {
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "row " + std::to_string(i) + (i < 150 ? "\r\n" : "");
  v_->Clear();
  v_->InsertText(text.data(), DWORD(text.size()));
  v_->SetLineIndex(70, 2);
  v_->ToggleMark(v_->MarkColor);
  v_->NewLogPos({0, 60});
  const std::int32_t lineHeight = v_->LineHeight;
  const vgr::HFONT font = v_->PGContext->Font;
  const fs::path pdf = fs::path(::testing::TempDir()) / ("dv_note_print_" + std::to_string(::getpid()) + ".pdf");
  vgr::TPrintParam* param = v_->InitDefaultPrintPageParam();
  ASSERT_NE(nullptr, param);
  param->FileName = pdf.string();
  ASSERT_TRUE(v_->Print(param));
  const std::string out = PdfText(pdf.string());
  // Every line once: none cut at a page's foot and repeated on the next.
  for (int i = 1; i <= 150; ++i) {
    const std::string line = "row " + std::to_string(i) + "\n";
    const std::size_t at = out.find(line);
    ASSERT_NE(std::string::npos, at) << line << out;
    EXPECT_EQ(std::string::npos, out.find(line, at + 1)) << line;
  }
  EXPECT_GE(std::count(out.begin(), out.end(), '\f'), 2);
  EXPECT_EQ(lineHeight, v_->LineHeight);
  EXPECT_EQ(font, v_->PGContext->Font);
  EXPECT_FALSE(v_->OwnPrintFont);
  fs::remove(pdf);
}

// Keys that come while the button pressed in the text is still held, or
// before a slow program has taken the release, are typed in their order
// once the button is up: the selection's tracking loses neither the key
// before the release nor the one after it.
TEST_F(PaintView, AKeyThatComesBeforeTheReleaseIsTypedAfterIt) {
  std::int32_t x = 0, y = 0;
  v_->ConvertToAbs(x, y);
  // At the start of the first line.
  const std::int32_t px = x - win_->Rect.x + 1, py = y - win_->Rect.y + v_->LineHeight / 2;
  // Given while the press is being handled: a key before the release and
  // one after it.
  QTimer::singleShot(0, [&] {
    vtest::KeyPress(win_, 'Q', 'q');
    vtest::KeyRelease(win_, 'Q', 'q');
    vtest::MouseRelease(win_, px, py);
    vtest::KeyPress(win_, 'W', 'w');
    vtest::KeyRelease(win_, 'W', 'w');
  });
  vtest::MousePress(win_, px, py);
  const fs::path saved = fs::path(::testing::TempDir()) / ("qk_dv_note_typed_" + std::to_string(::getpid()) + ".txt");
  const auto text = [&] {
    char err[256] = {};
    if (!v_->Save(std::uint32_t(saved.string().size()), saved.string().c_str(), 255, err)) return std::string(err);
    std::ifstream in(saved, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string now;
  EXPECT_TRUE(vtest::PumpUntil([&] { return (now = text()).rfind("qwleading plain", 0) == 0; })) << now.substr(0, 40);
  fs::remove(saved);
}

// Lines wider than the page go on across the pages to their right: every
// character of every line is printed once, in its order, the print font's
// longest line included, and nothing is left of the widened paging
// afterwards. (The lines have no blanks: each page holds one word of each.)
TEST_F(PaintView, PrintingContinuesLongLinesOnThePagesToTheRight) {
  std::string wide, wider;
  for (int i = 1; i <= 40; ++i) wide += "[" + std::to_string(1000 + i) + "]";
  for (int i = 1; i <= 150; ++i) wider += "(" + std::to_string(1000 + i) + ")";
  const std::vector<std::string> lines = {"short", wider, "end", wide};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  v_->Clear();
  v_->InsertText(text.data(), DWORD(text.size()));
  const vdata::TLogCoord dim = v_->vdata::CDataView::LogDim;
  const fs::path pdf = fs::path(::testing::TempDir()) / ("dv_note_wide_" + std::to_string(::getpid()) + ".pdf");
  vgr::TPrintParam* param = v_->InitDefaultPrintPageParam();
  ASSERT_NE(nullptr, param);
  param->FileName = pdf.string();
  ASSERT_TRUE(v_->Print(param));
  // Each line's pieces, page after page: the rows by their height on the
  // page.
  const TPdfWords printed = PdfWords(pdf.string());
  std::map<int, std::string> rows;
  for (const TPdfWord& w : printed.Words) rows[int(w.YMin + 0.5)] += w.Text;
  ASSERT_EQ(lines.size(), rows.size()) << "rows of the pages";
  std::size_t k = 0;
  for (const auto& row : rows) EXPECT_EQ(lines[k++], row.second);
  EXPECT_GE(printed.Words.back().Page, 3) << "the longest line needs pages across";
  EXPECT_EQ(dim.x, v_->vdata::CDataView::LogDim.x);
  fs::remove(pdf);
}

// A page to the right of the first ones is printed only where a character
// of its lines starts on it: a source of short lines prints down its
// first pages alone, and every page of the plant's source holds words.
TEST_F(PaintView, PrintingLeavesOutThePagesToTheRightThatHoldNoCharacter) {
  const auto print = [&](const std::string& name) {
    const fs::path pdf = fs::path(::testing::TempDir()) / ("dv_note_" + name + "_" + std::to_string(::getpid()) + ".pdf");
    vgr::TPrintParam* param = v_->InitDefaultPrintPageParam();
    EXPECT_NE(nullptr, param);
    if (param == nullptr) return std::pair<int, std::set<int>>{};
    param->FileName = pdf.string();
    EXPECT_TRUE(v_->Print(param));
    const std::string text = PdfText(pdf.string());
    std::set<int> withWords;
    for (const TPdfWord& w : PdfWords(pdf.string()).Words) withWords.insert(w.Page);
    fs::remove(pdf);
    return std::pair<int, std::set<int>>{int(std::count(text.begin(), text.end(), '\f')), withWords};
  };
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(100 + i) + std::string(51, '.') + "\r\n";
  v_->Clear();
  v_->InsertText(text.data(), DWORD(text.size()));
  const auto [shortPages, shortWords] = print("short");
  EXPECT_EQ(1, shortPages) << "40 lines of 60 characters";
  EXPECT_EQ(std::set<int>{1}, shortWords);

  v_->Clear();
  char err[256] = {};
  const std::string plant = std::string(QK_EXAMPLES_DIR) + "/plant/plant.qk";
  ASSERT_TRUE(v_->Open(std::uint32_t(plant.size()) - 1, plant.c_str(), 255, err)) << err;
  const auto [pages, words] = print("plant");
  ASSERT_GT(pages, 1);
  EXPECT_EQ(std::size_t(pages), words.size()) << "pages without a word among the " << pages;
  EXPECT_EQ(pages, *words.rbegin());
}

}  // namespace dv_note::paint_test
