// Text positions on a laid-out page in a data window: offsets to logical
// positions and points to offsets at the edges the conversions have
// rules for (space above, left of a line, a broken line's blank, the last
// half page, the left edge).
#include <gtest/gtest.h>

#include <string>

#include "page_window_fixture.h"

namespace dv_markup::testing {
namespace {

using dv_markupb::CLineListElem;
using dv_markupb::CParagraphTreeElem;

// Lays out one page with a wrapped first paragraph, a second one and a long tail, then compares
// the viewer's conversions with values worked out from the paragraph and line records. The
// expected numbers are computed from those records and not written down, so the test does not
// depend on font sizes. The blocks share one layout, and each declares its own results. Baselines,
// ascents and paragraph positions are in pixels, logical positions in units of UnitY pixels.
class Positions : public PageWindowTest {
 protected:
  std::uint32_t OffsetOf(const char* text) {
    const std::string all(reinterpret_cast<const char*>(v_->Text), v_->TextLength);
    const std::size_t at = all.find(text);
    // A missing text fails here, but the function still returns, with 0xFFFFFFFF as the offset.
    EXPECT_NE(std::string::npos, at) << text;
    return static_cast<std::uint32_t>(at);
  }
  CParagraphTreeElem* ParagraphOf(std::uint32_t offset) {
    // Starts as null so that a failed lookup can be caught by the caller's ASSERT_NE.
    CParagraphTreeElem* p = nullptr;
    EXPECT_TRUE(v_->GetTextOffset2Paragraph(offset, p));
    return p;
  }
  // Counts from 0 and gives null when the paragraph has fewer lines, which is how the test notices
  // that nothing wrapped.
  static CLineListElem* Line(CParagraphTreeElem* p, int index) {
    vlist::CListElem* e = p->Lines.first;
    for (int i = 0; e && i < index; ++i) e = e->next;
    return static_cast<CLineListElem*>(e);
  }
};

TEST_F(Positions, TheConversionsKeepTheirRulesAtTheEdges) {
  std::string html = "<HTML><BODY><P>";
  for (int i = 0; i < 30; ++i) html += "word" + std::to_string(i) + " ";
  html += "<P>Second paragraph";
  for (int i = 0; i < 60; ++i) html += "<P>Filler " + std::to_string(i);
  html += "<P>Last words</BODY></HTML>";
  ShowInWindow(html, {0, 0, 400, 300});
  ASSERT_NE(nullptr, v_);
  CParagraphTreeElem* wrapped = ParagraphOf(OffsetOf("word0"));
  ASSERT_NE(nullptr, wrapped);
  CLineListElem* first = Line(wrapped, 0);
  CLineListElem* second = Line(wrapped, 1);
  ASSERT_NE(nullptr, second) << "the first paragraph must wrap";
  CParagraphTreeElem* next = ParagraphOf(OffsetOf("Second"));
  ASSERT_NE(nullptr, next);
  const std::int32_t unitY = v_->UnitY;

  {
    SCOPED_TRACE("the blank a line was broken at gives the paragraph's bottom and the last line's left edge");
    // For a broken line, End is the offset of the blank itself, which belongs to neither line.
    const std::uint32_t blank = first->End;
    ASSERT_LT(blank, second->Start);
    vdata::TLogCoord pos;
    ASSERT_TRUE(v_->GetTextOffset2LogPos(blank, 0, pos));
    auto* last = static_cast<CLineListElem*>(wrapped->Lines.last);
    // Baselines count from the paragraph's top, so baseline plus descent of the last line is the
    // bottom of its text.
    EXPECT_EQ((wrapped->Y + last->Baseline + last->Descent) / unitY, pos.y);
    EXPECT_EQ(0, pos.x);
  }
  {
    SCOPED_TRACE("a line's own character puts that line at the top");
    vdata::TLogCoord pos;
    ASSERT_TRUE(v_->GetTextOffset2LogPos(second->Start, 0, pos));
    // Baseline less ascent is the top edge of the line.
    EXPECT_EQ((wrapped->Y + second->Baseline - second->Ascent) / unitY, pos.y);
    // A distance moves the top up by that many pixels.
    vdata::TLogCoord moved;
    // The distance is given in pixels and the result in units, so 3 * unitY moves it by 3.
    ASSERT_TRUE(v_->GetTextOffset2LogPos(second->Start, 3 * unitY, moved));
    EXPECT_EQ(pos.y - 3, moved.y);
  }
  {
    SCOPED_TRACE("a target in the last half page scrolls to the document's end");
    vdata::TLogCoord pos;
    ASSERT_TRUE(v_->GetTextOffset2LogPos(OffsetOf("Last words"), 0, pos));
    // The last position that still fills the page: with a height of 100 and a page of 20 it is 81.
    EXPECT_EQ(v_->LogDim.y - v_->LogSize.y + 1, pos.y);
  }
  {
    SCOPED_TRACE("a point in the space above a paragraph gives its first line's start (not inclusive)");
    const std::int32_t y = next->Y + 1;  // above the first line's top
    auto* line = Line(next, 0);
    ASSERT_LT(y, next->Y + line->Baseline - line->Ascent);
    // The 9 is neither 0 nor 1, so the call must really have written the flag.
    std::uint32_t offset = 0, beyond = 9;
    std::int32_t delta = 0;
    EXPECT_FALSE(v_->GetPosY2TextOffset(false, y, 0x7FFFFFFF, 100, offset, delta, beyond));
    EXPECT_EQ(line->Start, offset);
    EXPECT_EQ(0u, beyond);
    // The delta runs from the point to the paragraph's top; one pixel below that top it is -1.
    EXPECT_EQ(next->Y - y, delta);
    // Inclusive: the offset before the paragraph.
    EXPECT_FALSE(v_->GetPosY2TextOffset(true, y, 0x7FFFFFFF, 100, offset, delta, beyond));
    // The inclusive flag moves the answer from the start of what follows the point to the offset
    // just before it.
    EXPECT_EQ(next->Start - 1, offset);
  }
  {
    SCOPED_TRACE("a point left of a line's first character");
    // Two pixels above the baseline lies inside the line's height, so only x decides here.
    const std::int32_t y = wrapped->Y + second->Baseline - 2;
    std::uint32_t offset = 0, beyond = 9;
    std::int32_t delta = 0;
    EXPECT_FALSE(v_->GetPosY2TextOffset(true, y, 0x7FFFFFFF, 2, offset, delta, beyond));
    EXPECT_EQ(second->Start - 1, offset);
    EXPECT_EQ(0u, beyond);
    EXPECT_FALSE(v_->GetPosY2TextOffset(false, y, 0x7FFFFFFF, 2, offset, delta, beyond));
    EXPECT_EQ(second->Start, offset);
  }
  {
    SCOPED_TRACE("a point on a character gives it, right of the line's end nothing");
    const std::int32_t y = wrapped->Y + first->Baseline - 2;
    std::uint32_t offset = 0, beyond = 9;
    std::int32_t delta = 0;
    // The line's X counts from the paragraph's, hence the sum; one pixel more lands on the first
    // character. Only such a hit returns true.
    EXPECT_TRUE(v_->GetPosY2TextOffset(true, y, 0x7FFFFFFF, wrapped->X + first->X + 1, offset, delta, beyond));
    EXPECT_EQ(first->Start, offset);
    EXPECT_FALSE(v_->GetPosY2TextOffset(true, y, 0x7FFFFFFF, 100000, offset, delta, beyond));
    // Tells a point behind the line's end from one before its start, since both return false.
    EXPECT_EQ(1u, beyond);
    EXPECT_EQ(first->End, offset);
    // A line lower than the limit is not looked at.
    EXPECT_FALSE(v_->GetPosY2TextOffset(true, y, y, 100, offset, delta, beyond));
  }
  {
    SCOPED_TRACE("an offset near the left edge gives x 0");
    v_->SetNewLogPos({0, 0});
    vdata::TLogCoord pos;
    ASSERT_TRUE(v_->GetTextOffset2LogPos(first->Start + 1, 0, pos));
    // The second character is a little to the right of the edge, yet the answer is not its own
    // place.
    EXPECT_EQ(0, pos.x);
  }
}

}  // namespace
}  // namespace dv_markup::testing
