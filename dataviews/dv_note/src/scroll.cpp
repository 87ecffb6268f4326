// Scrolling: the top line's buffer offset and the comment depth at the top
// follow every change of the logical position; the pixel distance between
// two positions decides between shifting and repainting the view.
#include <cstdlib>
#include <cstring>

#include "dv_note/textengine.h"
#include "rtbase/storage.h"

namespace dv_note {

namespace {

constexpr char kQuote = '\'';

struct TCommentCount {
  INT openers = 0;
  INT closers = 0;
  bool inString = false;
};

void CountComments(TCommentCount& c, const char* p, DWORD length) {
  for (DWORD i = 0; i < length; ++i) {
    const char ch = p[i];
    if (ch == kQuote) {
      if (c.inString)
        c.inString = false;
      else if (c.closers >= c.openers)
        c.inString = true;
    } else if (!c.inString && i + 1 < length) {
      if (ch == '(' && p[i + 1] == '*') {
        ++c.openers;
        ++i;
      } else if (ch == '*' && p[i + 1] == ')') {
        ++c.closers;
        ++i;
      }
    }
  }
}

}  // namespace

INT CTextEngine::CommentBalance(const char* p, DWORD length) {
  TCommentCount c;
  CountComments(c, p, length);
  return c.openers - c.closers;
}

bool CTextEngine::CalcPtDiff(TLogCoord from, TLogCoord to, INT& dx, INT& dy) {
  const std::int64_t x = std::int64_t(from.x) - to.x;
  const std::int64_t y = std::int64_t(from.y) - to.y;
  if (std::llabs(x) * kLogUnit > host_->ViewWidth() || std::llabs(y) * LineHeight > host_->ViewHeight())
    return false;
  dx = INT(x * kLogUnit);
  dy = INT(y * LineHeight);
  return true;
}

void CTextEngine::NewLogPos(TLogCoord pos) {
  const TLogCoord old = host_->LogPos();
  if (pos.x == old.x && pos.y == old.y) return;
  if (pos.x < 0) pos.x = 0;
  if (pos.x > kMaxLogX) pos.x = kMaxLogX;
  if (!Buffer || TextLength == 0) {
    TopOffset = 0;
    host_->SetLogPos(pos);
    return;
  }
  const INT lines = INT(LineCount());
  const INT page = host_->LogPage().y;
  if (pos.y < 0 || page >= lines) {
    pos.y = 0;
  } else if (!host_->IsPrinting()) {
    if (pos.y > lines - page) pos.y = lines - page;
  } else if (pos.y > lines - 1) {
    pos.y = lines - 1;
  }
  const bool comments = CommentColor != kNoColor;
  const DWORD newTop = DWORD(pos.y), oldTop = DWORD(old.y);
  if (newTop < oldTop) {
    if (!(Line >= newTop && Line < oldTop)) {
      // Counted back from the old top, on its side of the gap.
      const DWORD back = CountUpOffset(TopOffset, oldTop - newTop);
      if (comments) CommentDepthAtTop -= CommentBalance(Buffer + TopOffset - back, back);
      TopOffset -= back;
    } else {
      TopOffset = Line == newTop ? GapStart - Column : GapStart - CountUpOffset(GapStart, Line - newTop);
      if (comments) CommentDepthAtTop = CommentBalance(Buffer, TopOffset);
    }
  } else if (newTop > oldTop) {
    if (!(Line >= oldTop && Line < newTop)) {
      // Counted forward from the old top, on its side of the gap.
      const DWORD from = TopOffset == GapStart ? GapEnd + 1 : TopOffset;
      const DWORD high = from < GapStart ? GapStart : BufferSize;
      DWORD to = from + CountDownOffset(from, newTop - oldTop);
      if (to + 1 == high && Buffer[to] == kLF) ++to;
      if (comments) CommentDepthAtTop += CommentBalance(Buffer + from, to - from);
      TopOffset = to;
    } else {
      DWORD to = GapEnd + 1 + CountDownOffset(GapEnd + 1, newTop - Line);
      if (to + 1 == BufferSize && Buffer[to] == kLF) ++to;
      if (comments) {
        // The text from the old top to the gap and on to the new top, as one
        // text (an opener split by the gap counts once). A top line that
        // starts at the gap has its offset after it: nothing lies before.
        const DWORD before = TopOffset <= GapStart ? GapStart - TopOffset : 0, after = to - (GapEnd + 1);
        char* text = nullptr;
        rtbase::StorageAllocate(text, before + after);
        if (before + after) {
          std::memcpy(text, Buffer + TopOffset, before);
          std::memcpy(text + before, Buffer + GapEnd + 1, after);
        }
        CommentDepthAtTop += CommentBalance(text, before + after);
        if (text) rtbase::StorageFree(text);
      }
      TopOffset = to;
    }
  }
  host_->SetLogPos(pos);
}

}  // namespace dv_note
