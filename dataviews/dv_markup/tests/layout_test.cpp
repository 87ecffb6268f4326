// Paragraph layout over documents built through the model's classes: line
// breaks, preformatted lines, rules, indents and alignment, floats, space
// and levels, font scaling, the logical size, and reading sequences.
// Expected positions come from the fonts' own measures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dv_markup/records.h"
#include "dv_markup/viewer.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/vfontenum.h"
#include "views/view.h"

namespace dv_markup::layout_test {

using namespace dv_markupb;

// Builds a compiled document into a viewer: paragraphs in order, text,
// sequences and objects.
class Doc {
 public:
  explicit Doc(CHTMLViewer& v) : v_(v) {}
  // Opens a paragraph at the current end of the text, after closing the one before it. The start
  // offset is also the tree key, so an empty paragraph followed by another would share its key;
  // keep empty ones last. The caller may set further fields through the returned pointer before or
  // after Install.
  CParagraphTreeElem* Para(std::uint32_t flags, std::uint32_t font) {
    CloseLast();
    auto* p = utilkit::StorageNew<CParagraphTreeElem>();
    p->Flags = flags;
    p->Font = font;
    p->Start = p->KeyLow = Size();
    paras_.push_back(p);
    return p;
  }
  Doc& Text(const std::string& s) {
    text_ += s;
    return *this;
  }
  // escLen counts the ESC byte and the code, so escLen − 2 operand bytes follow, lowest first: a
  // four-byte operand 0x123456 is written as 56 34 12 00. For a code without operands the argument
  // is ignored.
  Doc& Esc(std::uint8_t code, std::uint32_t operand = 0) {
    text_ += char(kESC);
    text_ += char(code);
    for (std::uint32_t i = 2; i < escLen[code]; ++i) text_ += char((operand >> (8 * (i - 2))) & 0xFF);
    return *this;
  }
  // Separate from Esc because a rule carries five operand bytes, one more than a 32-bit operand
  // can hold.
  Doc& Rule(std::uint16_t height, std::uint16_t width, std::uint8_t flags) {
    text_ += char(kESC);
    text_ += char(escRule);
    text_ += char(height & 0xFF);
    text_ += char(height >> 8);
    text_ += char(width & 0xFF);
    text_ += char(width >> 8);
    text_ += char(flags);
    return *this;
  }
  // An object of the last paragraph, placed in its text.
  CDataViewTreeElem* Object(std::uint32_t align, std::int32_t w, std::int32_t h) {
    // Objects are numbered from 0 within their paragraph, and the sequence in the text refers to
    // that number. Para has to be called first, as the object is attached to the last paragraph.
    auto* o = utilkit::StorageNew<CDataViewTreeElem>();
    o->KeyLow = objects_++;
    o->ObjAlign = align;
    o->ObjWidth = w;
    o->ObjHeight = h;
    paras_.back()->Objects.Insert(o);
    Esc(escObject, o->KeyLow);
    return o;
  }
  // Hands text and paragraphs to the viewer.
  void Install() {
    // The last paragraph has no successor to close it, so its End is set here, before the viewer
    // sees it.
    CloseLast();
    void* block = nullptr;
    // One byte more than the text keeps the request above zero for an empty document; TextLength
    // does not count it.
    rtbase::StorageAllocate(block, text_.size() + 1);
    std::memcpy(block, text_.data(), text_.size());
    v_.Text = static_cast<std::uint8_t*>(block);
    v_.TextLength = v_.TextCapacity = Size();
    // The viewer's tree now links the very elements paras_ points to, so tests can go on reading
    // layout results through the pointers Para returned. Install is meant to run once per Doc.
    for (CParagraphTreeElem* p : paras_) v_.Paragraphs.Insert(p);
  }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(text_.size()); }

 private:
  // A paragraph ends exactly where the next one starts, leaving no gap between them. Resetting the
  // counter makes object numbers start at 0 again.
  void CloseLast() {
    if (!paras_.empty()) paras_.back()->End = Size();
    objects_ = 0;
  }
  CHTMLViewer& v_;
  std::string text_;
  std::vector<CParagraphTreeElem*> paras_;
  std::uint32_t objects_ = 0;
};

// A copy of a line's values, which stays valid when the paragraph is laid out again and its line
// list changes.
struct TLine {
  std::uint32_t start, end;
  std::int32_t x, baseline, ascent, descent, width;
};
std::vector<TLine> Lines(const CParagraphTreeElem* p) {
  std::vector<TLine> out;
  for (vlist::CListElem* e = p->Lines.first; e; e = e->next) {
    const auto* l = static_cast<CLineListElem*>(e);
    out.push_back({l->Start, l->End, l->X, l->Baseline, l->Ascent, l->Descent, l->LineWidth});
  }
  return out;
}

// The viewer is a plain member that is not passed through Init; SetUp fills in the view size,
// resolution and font the tests depend on. Every test gets a fresh fixture, so documents and float
// state do not carry over.
class Layout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Nothing here reads settings, but the framework gets a home of its own.
    const std::string home = ::testing::TempDir() + "qk_dv_markup_layout_" + std::to_string(::getpid());
    // Set before view::Init_, so that the framework already finds this home when it starts.
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(view::Init_());
  }
  void SetUp() override {
    v_.Rect = {0, 0, 400, 300};
    v_.PixelsPerInch = vgr::GetResolution();
    vgr::TFontInfoEx info;
    std::strcpy(info.FaceName, "Arial");
    // Converts 12 points to pixels and stores them negative: at 96 pixels per inch, 12 × 96 / 72 =
    // 16 gives −16.
    info.Height = -vgr::MulDiv(12, v_.PixelsPerInch, 72);
    font_ = v_.Fonts.Number(info);
    // The display font the layout itself would pick for font_, with FontStep still at its initial
    // value. W and Blank measure with it, so expected widths hold for whatever font the machine
    // supplies.
    display_ = v_.SetGCFont(font_, nullptr, false);
    vgr::GetFontParams(display_, fp_);
  }
  std::int32_t W(const std::string& s) { return vgr::GetTextW2(display_, std::uint32_t(s.size()), s.data()); }
  std::int32_t Blank() { return vgr::GetCharW(display_, ' '); }
  // Lays one paragraph out at x 0, y 0 with room for avail pixels.
  std::vector<TLine> Parse(CParagraphTreeElem* p, std::int32_t avail, std::int32_t* height = nullptr) {
    // Stands in for FormatDocument, which would otherwise place the paragraph. The margin is added
    // to Width because the layout keeps it free on the right, leaving avail pixels for text. Line
    // baselines count from the paragraph's top.
    p->X = 0;
    p->Y = 0;
    p->Width = avail + v_.MarginX;
    std::int32_t right = 0, h = 0;
    v_.ParseParagraphIntoLines(false, p, right, h);
    if (height) *height = h;
    return Lines(p);
  }
  CHTMLViewer v_;
  std::uint32_t font_ = 0;
  vgr::HFONT display_ = nullptr;
  vgr::TFontParams fp_;
};

TEST_F(Layout, LinesBreakOnlyAtBlanksAndAWordTooWideStays) {
  Doc d(v_);
  CParagraphTreeElem* p = d.Para(pfWraps, font_);
  d.Text("one two three");
  CParagraphTreeElem* q = d.Para(pfWraps, font_);
  d.Text("abcdefghij klm");
  d.Install();
  const std::int32_t lineH = fp_.Ascent + fp_.Descent;
  std::int32_t height = 0;
  // The room is exactly as wide as "one two", which shows that a line filling its room to the last
  // pixel is not broken.
  auto lines = Parse(p, W("one two"), &height);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].start, 0u);
  EXPECT_EQ(lines[0].end, 7u);  // the breaking blank belongs to no line
  EXPECT_EQ(lines[0].width, W("one two"));
  EXPECT_EQ(lines[0].baseline, fp_.Ascent);
  EXPECT_EQ(lines[1].start, 8u);
  EXPECT_EQ(lines[1].end, 13u);
  EXPECT_EQ(lines[1].width, W("three"));
  EXPECT_EQ(lines[1].baseline, fp_.Ascent + lineH);
  EXPECT_EQ(height, 2 * lineH);

  // Five pixels are less than the first word needs. It still gets a line to itself, from offset 13
  // to 23, and the break comes at the blank behind it.
  lines = Parse(q, 5);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].end, q->Start + 10);
  EXPECT_EQ(lines[0].width, W("abcdefghij"));
  EXPECT_EQ(lines[1].width, W("klm"));
}

TEST_F(Layout, PreformattedLinesStartAtTheirLineEnd) {
  Doc d(v_);
  CParagraphTreeElem* p = d.Para(pfPreformatted, font_);
  d.Text("a b\ncd  e\nf");
  d.Install();
  // With one pixel of room any wrapping would show; the three lines come from the two line ends
  // alone.
  const auto lines = Parse(p, 1);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].start, 0u);
  EXPECT_EQ(lines[0].end, 3u);
  EXPECT_EQ(lines[0].width, W("a b"));
  // The line end at offset 3 belongs to the line it opens and is measured with it, hence the "\n"
  // in the expected width below.
  EXPECT_EQ(lines[1].start, 3u);
  EXPECT_EQ(lines[1].end, 9u);
  EXPECT_EQ(lines[1].width, W("\ncd  e"));
  EXPECT_EQ(lines[2].start, 9u);
  EXPECT_EQ(lines[2].end, 11u);
}

TEST_F(Layout, ARuleHasNoAscentItsHeightAsDescentAndReachesTheRightBound) {
  Doc d(v_);
  CParagraphTreeElem* p = d.Para(pfWraps, font_);
  d.Rule(7, 100, rfShaded | rfCenter);
  d.Install();
  std::int32_t height = 0;
  // The rule's own width of 100 does not matter here: its line takes the whole 250 pixels of room.
  auto lines = Parse(p, 250, &height);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].ascent, 0);
  EXPECT_EQ(lines[0].descent, 7);
  EXPECT_EQ(lines[0].baseline, 0);
  EXPECT_EQ(lines[0].width, 250);
  EXPECT_EQ(height, 7);
  // Never past the view's width.
  lines = Parse(p, 1000);
  EXPECT_EQ(lines[0].width, v_.Rect.w);
}

TEST_F(Layout, HangingIndentAndAlignment) {
  Doc d(v_);
  CParagraphTreeElem* hanging = d.Para(pfWraps | pfHanging, font_);
  hanging->Indent = 30;
  d.Text("first second");
  CParagraphTreeElem* centre = d.Para(pfWraps, font_);
  centre->Align = alCenter;
  d.Text("mid");
  CParagraphTreeElem* right = d.Para(pfWraps, font_);
  right->Align = alRight;
  right->Indent = 4;
  d.Text("end");
  d.Install();
  // One spare pixel behind "first" can't hold "second", which moves to the next line and so shows
  // the hanging indent.
  auto lines = Parse(hanging, W("first") + 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].x, 0);
  EXPECT_EQ(lines[1].x, 30);
  lines = Parse(centre, 200);
  ASSERT_EQ(lines.size(), 1u);
  // The room left over is halved in whole pixels, so an odd remainder puts the spare pixel on the
  // right.
  EXPECT_EQ(lines[0].x, (200 - W("mid")) / 2);
  lines = Parse(right, 200);
  ASSERT_EQ(lines.size(), 1u);
  // The line's width counts from the paragraph's edge, indent included.
  EXPECT_EQ(lines[0].width, 4 + W("end"));
  // The indent enters twice, once inside the line's width and once as distance from the edge. If
  // "end" measured 20 pixels, the width would be 24 and x would be 200 − 24 − 4 = 172.
  EXPECT_EQ(lines[0].x, 200 - lines[0].width - 4);
}

TEST_F(Layout, TextFlowsBesideALeftFloatAndBelowIt) {
  Doc d(v_);
  CParagraphTreeElem* p = d.Para(pfWraps, font_);
  CDataViewTreeElem* pic = d.Object(oaFloatLeft, 50, 40);
  for (int i = 0; i < 12; ++i) d.Text("ab ");
  d.Text("ab");
  d.Install();
  // 54 is the picture's 50 pixels plus a gap of 4. What remains holds two words, so the 13 words
  // need enough lines to run past the picture's bottom.
  const auto lines = Parse(p, 54 + W("ab ab") + 1);
  const std::int32_t floatBottom = 40 + 2;  // met before any word: at the line's top, height + 2
  ASSERT_GE(lines.size(), 3u);
  bool below = false;
  for (const TLine& l : lines) {
    const std::int32_t top = l.baseline - l.ascent;
    // The comparison includes equality: a line whose top lies exactly at the float's bottom, 42,
    // is still set beside it.
    EXPECT_EQ(l.x, top <= floatBottom ? 54 : 0) << top;
    below |= top > floatBottom;
  }
  // Without this the loop could pass with every line beside the picture, and the return to x 0
  // would go untested.
  EXPECT_TRUE(below);
  EXPECT_EQ(pic->Box.x, 0);
  EXPECT_EQ(pic->Box.y, 2);
  EXPECT_EQ(v_.FloatsActive, 0);  // ended once the text passed it
}

TEST_F(Layout, TextBesideARightFloatIsNarrowedAndWidensBelowIt) {
  Doc d(v_);
  CParagraphTreeElem* p = d.Para(pfWraps, font_);
  // Takes 60 pixels plus a gap of 4 from the right, so lines beside it have 150 − 64 = 86 pixels.
  // Their left edge does not move.
  d.Object(oaFloatRight, 60, 45);
  for (int i = 0; i < 30; ++i) d.Text("ab ");
  d.Install();
  const std::int32_t avail = 150;
  const auto lines = Parse(p, avail);
  bool wide = false;
  for (const TLine& l : lines) {
    EXPECT_EQ(l.x, 0);
    const std::int32_t top = l.baseline - l.ascent;
    if (top <= 45 + 2) {
      EXPECT_LE(l.width, avail - 64) << top;
    } else {
      wide |= l.width > avail - 64;
    }
  }
  // At least one lower line must be wider than 86 pixels, which proves that the narrowing ends
  // with the float.
  EXPECT_TRUE(wide);
}

TEST_F(Layout, ABreakClearsTheFloatsOfItsSide) {
  struct Case {
    std::uint32_t clear;
    bool movedBelow;
  } cases[] = {{clLeft, true}, {clRight, false}, {clLeft | clRight, true}};
  for (const Case& c : cases) {
    // A viewer for each case, so that no floats or paragraphs are left from the one before. It has
    // its own font table, which is why the default font number is used here and not font_, a
    // number given out by v_.
    CHTMLViewer v;
    v.Rect = {0, 0, 400, 300};
    v.PixelsPerInch = vgr::GetResolution();
    Doc d(v);
    d.Para(pfWraps, kDefaultFontNumber);
    d.Object(oaFloatLeft, 30, 200);
    d.Text("x");
    CParagraphTreeElem* after = d.Para(pfWraps | pfBreak, kDefaultFontNumber);
    after->Clear = c.clear;
    d.Text("y");
    d.Install();
    v.FormatDocument(true, 400);
    // The picture is met before any text, at the top margin, and ends 2 pixels lower than its
    // height of 200 alone would give.
    const std::int32_t floatBottom = v.MarginY + 200 + 2;
    if (c.movedBelow) {
      // One pixel past the bottom, because a position equal to the bottom still counts as beside
      // the float.
      EXPECT_EQ(after->Y, floatBottom + 1);
    } else {
      EXPECT_LT(after->Y, floatBottom);
    }
  }
}

TEST_F(Layout, SpaceAboveLevelsAndNarrowing) {
  Doc d(v_);
  CParagraphTreeElem* p = d.Para(pfWraps | pfSpaceAbove | pfNarrowed, font_);
  p->Level = 2;
  d.Text("text");
  CParagraphTreeElem* q = d.Para(pfWraps, font_);
  d.Text("more");
  d.Install();
  v_.FormatDocument(true, 400);
  // Each level moves the left edge by kLevelIndent, here twice, while pfNarrowed takes a single
  // kLevelIndent off the right, as the expected Width shows.
  EXPECT_EQ(p->X, v_.MarginX + 2 * kLevelIndent);
  EXPECT_EQ(p->Y, v_.MarginY);
  EXPECT_EQ(p->Width, 400 - p->X - kLevelIndent);
  const auto lines = Lines(p);
  ASSERT_EQ(lines.size(), 1u);
  // The space above lies inside the paragraph: Y stays at the margin while the first baseline
  // moves down and the paragraph grows by kSpaceAbove.
  EXPECT_EQ(lines[0].baseline, kSpaceAbove + fp_.Ascent);
  EXPECT_EQ(q->Y, p->Y + kSpaceAbove + fp_.Ascent + fp_.Descent);
  EXPECT_EQ(q->X, v_.MarginX);
  EXPECT_EQ(v_.GetParagraphD(p), kSpaceAbove + fp_.Ascent + fp_.Descent);
}

TEST_F(Layout, FontsOutsideTheSizeTableShowAtTwelvePointsScaledByTheStep) {
  vgr::TFontInfoEx info;
  std::strcpy(info.FaceName, "Arial");
  // Eleven points is a size the table lacks, so scaling starts from twelve.
  info.Height = -vgr::MulDiv(11, v_.PixelsPerInch, 72);
  const std::uint32_t eleven = v_.Fonts.Number(info);
  struct Case {
    std::int32_t step, points;
  } cases[] = {{0, 12}, {1, 14}, {-1, 10}, {7, 36}, {-7, 9}};
  for (const Case& c : cases) {
    v_.FontStep = c.step;
    vgr::TFontInfoEx shown;
    ASSERT_TRUE(vgr::GetFontInfoEx(v_.SetGCFont(eleven, nullptr, false), shown));
    EXPECT_EQ(shown.Height, -vgr::MulDiv(c.points, v_.PixelsPerInch, 72)) << c.step;
  }
  // Back from a display font to the document's.
  v_.FontStep = 1;
  vgr::TFontInfoEx doc;
  // font_ is shown at 14 points under this step, yet mapping the display font back must give the
  // document's 12. Otherwise the enlargement would leak into the document's own fonts.
  ASSERT_TRUE(v_.GetDocumentFontInfoEx(v_.GetGCFont(v_.SetGCFont(font_, nullptr, false), nullptr), doc));
  EXPECT_EQ(doc.Height, -vgr::MulDiv(12, v_.PixelsPerInch, 72));
  v_.FontStep = 0;
}

TEST_F(Layout, TheLogicalUnitFollowsTheDocumentsHeight) {
  // The expected vertical units go with height / 32768 in whole numbers: 32767 gives 0 and a unit
  // of 8, 40000 gives 1 and a unit of 16, 16 × 32768 + 1 gives 16 and still 16, and 17 × 32768
  // gives 32.
  EXPECT_FALSE(v_.FitLogDim(300, 40000));
  EXPECT_EQ(v_.UnitY, 16);
  EXPECT_EQ(v_.UnitX, 1);
  EXPECT_EQ(v_.LogDim.y, 40000 / 16);
  // A document of 300 pixels is narrower than the view, so the logical width is the view's 400 and
  // the horizontal unit stays 1. At 900 pixels, below, the unit becomes 8.
  EXPECT_EQ(v_.LogDim.x, v_.Rect.w);
  v_.FitLogDim(900, 32767);
  EXPECT_EQ(v_.UnitY, 8);
  EXPECT_EQ(v_.UnitX, 8);
  // Rounded up, so that the last partial unit can still be reached: 32767 / 8 is 4095.9 and gives
  // 4096.
  EXPECT_EQ(v_.LogDim.y, (32767 + 7) / 8);
  v_.FitLogDim(10, 16 * 32768 + 1);
  EXPECT_EQ(v_.UnitY, 16);
  v_.FitLogDim(10, 17 * 32768);
  EXPECT_EQ(v_.UnitY, 32);
}

TEST_F(Layout, AnIncompleteParagraphGetsNoLinesAndAnEmptyOneItsSpace) {
  Doc d(v_);
  CParagraphTreeElem* p = d.Para(pfWraps, font_);
  d.Text("words");
  // Placed last on purpose: it starts at offset 5, and a paragraph after it would have the same
  // key.
  CParagraphTreeElem* empty = d.Para(pfWraps, font_);
  d.Install();
  // Changed after Install, which would have set it again. The text is 5 bytes long and the
  // paragraph now claims to end at 10, as when its text has not fully arrived.
  p->End = v_.TextLength + 5;
  std::int32_t height = -1;
  EXPECT_TRUE(Parse(p, 100, &height).empty());
  EXPECT_EQ(height, 0);
  EXPECT_TRUE(Parse(empty, 100, &height).empty());
  EXPECT_EQ(height, kSpaceAbove);
}

TEST_F(Layout, FormattingAParagraphAgainMovesTheLaterOnes) {
  Doc d(v_);
  CParagraphTreeElem* a = d.Para(pfWraps, font_);
  d.Text("first");
  CParagraphTreeElem* b = d.Para(pfWraps, font_);
  d.Text("second");
  CParagraphTreeElem* c = d.Para(pfWraps, font_);
  d.Text("third");
  d.Install();
  v_.FormatDocument(true, 400);
  // Kept from the first layout, since the second one overwrites them.
  const std::int32_t by = b->Y, cy = c->Y;
  a->Flags |= pfSpaceAbove;
  // Formats just this paragraph; the ones behind it have to be shifted by the change in its height
  // without being named.
  v_.FormatParagraph(a, false, false);
  EXPECT_EQ(b->Y, by + kSpaceAbove);
  EXPECT_EQ(c->Y, cy + kSpaceAbove);
}

// A position asked for while the page is still loading (a URL's
// fragment) is scrolled to once the paragraph holding it is formatted and
// repainted, and only while no embedded objects are being loaded.
TEST_F(Layout, APositionAskedForWhileLoadingIsScrolledToWhenItsParagraphIsFormatted) {
  Doc d(v_);
  std::vector<CParagraphTreeElem*> paras;
  // Sixty lines make the document taller than the 300-pixel view, so there is room to scroll to
  // the paragraph in the middle.
  for (int i = 0; i < 60; ++i) {
    paras.push_back(d.Para(pfWraps, font_));
    d.Text("line " + std::to_string(i));
  }
  d.Install();
  v_.FormatDocument(true, 400);
  CParagraphTreeElem* target = paras[30];
  const struct {
    const char* name;
    std::uint8_t loadDataViews;
    CParagraphTreeElem* formatted;
    bool scrolled;
  } cases[] = {
      {"its paragraph", 0, target, true},
      {"an earlier paragraph", 0, paras[10], false},
      {"objects still loading", 1, target, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Returns to the top, so that a scroll made by an earlier case can't be taken for one made by
    // this case.
    v_.NewLogPos({0, 0});
    v_.LoadDataViews = k.loadDataViews;
    v_.DelayedPending = 1;
    v_.DelayedIsPosition = 1;
    // The position is a text offset, and the paragraph whose range holds it is the one that
    // triggers the scroll. The target's own start is the simplest such offset.
    v_.DelayedOffset = target->Start;
    v_.DelayedDelta = 0;
    v_.FormatParagraph(k.formatted, false, true);
    // The request is used up by the scroll. In the other cases it has to stay pending, so that a
    // later formatting can still carry it out.
    EXPECT_EQ(v_.DelayedPending, k.scrolled ? 0 : 1);
    // LogPos counts in logical units, so it is multiplied by UnitY before it is compared with a
    // pixel position.
    if (k.scrolled)
      EXPECT_EQ(v_.LogPos.y * std::int32_t(v_.UnitY), target->Y);
    else
      EXPECT_EQ(v_.LogPos.y, 0);
  }
}

TEST_F(Layout, ObjectsRaiseTheirLineAndGetABorderInsideALink) {
  Doc d(v_);
  CParagraphTreeElem* p = d.Para(pfWraps, font_);
  d.Text("a ");
  // The layout writes the border into an object it meets between link start and link end. The
  // second object comes after the end and keeps 0.
  d.Esc(escLinkStart, 0);
  CDataViewTreeElem* linked = d.Object(oaBottom, 20, 60);
  d.Esc(escLinkEnd);
  CDataViewTreeElem* plain = d.Object(oaBaselineMiddle, 10, 9);
  d.Text(" b");
  d.Install();
  const auto lines = Parse(p, 300);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(linked->Border, kLinkBorder);  // kept after the link ends
  EXPECT_EQ(plain->Border, 0);
  // The border is added at the top and at the bottom. The object stands on the baseline, so all of
  // this becomes the line's ascent.
  const std::int32_t depth = 60 + 2 * kLinkBorder;
  EXPECT_EQ(lines[0].ascent, depth);  // its bottom on the baseline
  EXPECT_EQ(lines[0].baseline, depth);
  // The middle-aligned object hangs half its height below the baseline, 9 / 2 = 4, which matters
  // only if the font's descent is smaller.
  EXPECT_EQ(lines[0].descent, std::max(fp_.Descent, 9 / 2));
  EXPECT_EQ(lines[0].width, W("a ") + 20 + 2 * kLinkBorder + 10 + W(" b"));
}

TEST_F(Layout, MeasuringLeavesTheLinesAndTheParagraphAsTheyWere) {
  Doc d(v_);
  CParagraphTreeElem* p = d.Para(pfWraps | pfSpaceAbove, font_);
  d.Text("alpha beta gamma");
  d.Install();
  v_.FormatDocument(true, 400);
  const auto before = Lines(p);
  ASSERT_EQ(before.size(), 1u);
  // The width passed in covers both margins, so adding two of them leaves exactly the room "alpha
  // beta" needs and "gamma" goes to a second line.
  const TPlace narrow = v_.GetParagraphMaximalDimensions(false, p, W("alpha beta") + 2 * v_.MarginX);
  // In this result X is the right edge the text reaches, counted from the view's left, and W is
  // the height rather than a width.
  EXPECT_EQ(narrow.X, p->X + W("alpha beta"));
  EXPECT_EQ(narrow.W, 2 * (fp_.Ascent + fp_.Descent));  // no space above
  const TPlace kept = v_.GetParagraphMaximalDimensions(true, p, 400);
  EXPECT_EQ(kept.W, kSpaceAbove + fp_.Ascent + fp_.Descent);
  // The narrow measurement produced two lines. Finding one line, the old flags and the old width
  // proves that the paragraph was restored after measuring.
  EXPECT_EQ(Lines(p).size(), 1u);
  EXPECT_EQ(p->Flags, pfWraps | pfSpaceAbove);
  EXPECT_EQ(p->Width, 400 - p->X);
}

TEST_F(Layout, FormattingLaterHandsTheWorkToTheIdleState) {
  v_.State = stCompiling;
  // Pretends a compile is under way, so the test can see that formatting remembers the state it
  // interrupts and can hand control back to it.
  v_.FormatDocument(false, 321);
  EXPECT_EQ(v_.State, stFormatting);
  EXPECT_EQ(v_.ResumeState, stCompiling);
  EXPECT_EQ(v_.FormatPhase, 1u);
  // The width is stored because the layout itself has not run yet; the idle work picks it up from
  // here.
  EXPECT_EQ(v_.FormatWidth, 321);
  EXPECT_EQ(v_.HideDocument, 1);
}

TEST_F(Layout, TheFirstInstalledFaceOfTheListIsTaken) {
  vgr::TFontInfoEx info;
  std::strcpy(info.FaceName, "Times New Roman");
  info.Height = -16;
  // Zeroed, so the entries not filled in below are empty names.
  TFaceList faces{};
  std::strcpy(faces[0].data(), "Qzxv Nowhere Face");
  std::strcpy(faces[1].data(), "Arial");
  std::strcpy(faces[2].data(), "Courier New");
  vgr::TFontInfoEx got;
  // The list outranks the face in info: the unknown first name is skipped, Arial is taken, and
  // Courier New behind it is not considered.
  ASSERT_TRUE(v_.GetDocumentFontInfoEx(v_.GetDocumentFont(info, &faces), got));
  EXPECT_STREQ(got.FaceName, "Arial");
  TFaceList none{};
  std::strcpy(none[0].data(), "Qzxv Nowhere Face");
  // With no listed face installed, the face already in info is kept.
  ASSERT_TRUE(v_.GetDocumentFontInfoEx(v_.GetDocumentFont(info, &none), got));
  EXPECT_STREQ(got.FaceName, "Times New Roman");
}

TEST_F(Layout, ReadESCActsByCode) {
  Doc d(v_);
  CParagraphTreeElem* p = d.Para(pfWraps, font_);
  // Object 0 stands in the line and object 1 floats, so the same sequence can be tried with and
  // without an advance. No object has number 7.
  CDataViewTreeElem* inLine = d.Object(oaTop, 33, 20);
  inLine->Border = 1;
  inLine->HSpace = 2;
  d.Object(oaFloatLeft, 40, 20);
  d.Install();
  struct Case {
    std::string seq;
    std::int32_t x, markX;
    std::int32_t advance;
  };
  auto op = [](std::uint8_t code, std::uint32_t v) {
    // Builds the sequence without its ESC byte, because ReadESC is handed a pointer to the code
    // itself.
    std::string s(1, char(code));
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
    return s;
  };
  const std::uint32_t other = v_.Fonts.Number(vgr::TFontInfoEx{});
  const Case cases[] = {
      {std::string(1, char(escLineBreak)), 5, 0, 0},
      {op(escFont, other), 5, 0, 0},
      {std::string(1, char(escListMark)), 17, 0, 0},
      {op(escListColumn, 20), 30, 10, 0},     // 20 − (30 − 10)
      {op(escListColumn, 20), 50, 10, -20},   // a marker wider than its column
      {op(escLinkStart, 3), 5, 0, 0},
      {std::string(1, char(escLinkEnd)), 5, 0, 0},
      {op(escObject, 0), 5, 0, 33 + 2 * 2 + 2 * 1},
      {op(escObject, 1), 5, 0, 0},            // floats take no room on the line
      {op(escObject, 7), 5, 0, 0},            // not in the paragraph
      {std::string(1, char(escNoBreakSpace)), 5, 0, Blank()},
      {op(escColor, 0x123456), 5, 0, 0},
  };
  for (const Case& c : cases) {
    // ListMarkX is state of the viewer that one sequence leaves for another: a list mark stores
    // the current x there, and a list column advances to the mark plus its width. From a mark at
    // 10 with width 20, x 30 needs 0 and x 50 goes back 20.
    v_.ListMarkX = c.markX;
    // The results start with values a correct call has to replace, such as colour 0 where kNoColor
    // is expected, so an output that was not written is noticed.
    std::uint8_t code = 0xFF;
    std::uint32_t font = font_, color = 0;
    CDataViewTreeElem* object = inLine;
    std::int32_t extra = -1;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.seq.data());
    EXPECT_EQ(v_.ReadESC(p, c.x, bytes, code, font, color, object, extra), c.advance) << int(bytes[0]);
    EXPECT_EQ(code, bytes[0]);
    EXPECT_EQ(color, bytes[0] == escColor ? 0x123456u : kNoColor);
    if (bytes[0] == escFont) {
      EXPECT_EQ(font, other);
      EXPECT_EQ(extra, 0);
    }
    if (bytes[0] == escListMark) {
      EXPECT_EQ(v_.ListMarkX, 17);
    }
    if (bytes[0] == escObject) {
      // A number the paragraph does not have must give null, replacing the pointer preset above; 0
      // and 1 must give an object.
      EXPECT_EQ(object == nullptr, ReadU32(bytes + 1) == 7);
    }
  }
}

TEST_F(Layout, HugeObjectSizesAreClampedAndPercentagesDoNotOverflow) {
  CDataViewTreeElem e;
  e.ObjWidth = 2000000000;
  e.ObjHeight = -2000000000;
  e.HSpace = -50;
  e.Border = 2000000000;
  EXPECT_EQ(v_.GetDataViewW(&e), kScreenClamp);
  EXPECT_EQ(v_.GetDataViewD(&e), kScreenClamp);
  // A negative space is not taken as zero: −50 comes out as 200.
  EXPECT_EQ(v_.GetDataViewX(&e), 200);
  // Each part is limited before the sum is made. Twice the raw border of 2000000000 alone would
  // not fit in 32 bits.
  EXPECT_EQ(v_.GetDataViewWidth(&e), kScreenClamp + 2 * 200 + 2 * kScreenClamp);
  // An object without any size gets a default box of 80 by 25.
  CDataViewTreeElem box;
  EXPECT_EQ(v_.GetDataViewW(&box), 80);
  EXPECT_EQ(v_.GetDataViewD(&box), 25);
}

TEST_F(Layout, ManyTallBlocksKeepTheDocumentWithinItsBound) {
  Doc d(v_);
  for (int i = 0; i < 100; ++i) {
    CParagraphTreeElem* p = d.Para(pfBlock, font_);
    // A hundred of these add up to 3000000000, more than a signed 32-bit position can hold. The
    // height has to stop at kMaxDocumentPos while it is being summed, since a check after the
    // overflow would come too late.
    p->OffsetY = 30000000;
    d.Text("x");  // paragraphs start at different offsets
  }
  d.Install();
  v_.FormatDocument(true, 400);
  EXPECT_EQ(v_.FormattedHeight, kMaxDocumentPos);
}

}  // namespace dv_markup::layout_test
