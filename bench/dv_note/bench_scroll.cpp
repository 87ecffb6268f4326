// Paging through a 100,000-line commented text: the engine's NewLogPos,
// which carries the comment depth at the top line from page to page,
// against recounting the depth from the text's start for every page shown
// (what the painter would need without the carried depth). Both show the
// same pages: every 50th page of 37 lines, top to bottom.
#include <benchmark/benchmark.h>

#include <string>

#include "dv_note/textengine.h"
#include "quiet_view.h"
#include "ratio.h"

namespace scroll_bench {

using dv_note::DWORD;
using dv_note::INT;
using dv_note::TLogCoord;

using dv_note_bench::kPageLines;
constexpr INT kPagesPerStop = 50;
constexpr int kLines = 100000;

// Source lines with nested comments opened and closed across lines and
// strings holding comment brackets.
struct Text {
  dv_note_bench::QuietView view;
  dv_note::CTextEngine engine{&view};
  Text() {
    static const char* lines[] = {
        "x := 12; (* a comment", "  (* nested *) still inside", "end of it *) y := 'a (* b';",
        "value := value + 1.5e-3;", "if counter > 10 then counter := 0;"};
    std::string text;
    for (int i = 0; i < kLines; ++i) {
      text += lines[i % 5];
      if (i + 1 < kLines) text += "\r\n";
    }
    engine.LineHeight = 16;
    engine.CommentColor = 0x008000;
    engine.Clear();
    engine.InsertText(text.data(), DWORD(text.size()));
    engine.SetLineIndex(0, 0);
  }
};

Text& T() {
  static Text t;
  return t;
}

void OursPaging() {
  Text& t = T();
  t.engine.NewLogPos({0, 0});
  INT depth = 0;
  for (INT top = 0; top < kLines; top += kPageLines * kPagesPerStop) {
    t.engine.NewLogPos({0, top});
    depth += t.engine.CommentDepthAtTop;
  }
  qkbench::Keep(depth);
}

void TheirsPaging() {
  Text& t = T();
  const dv_note::CTextEngine& e = t.engine;
  // The cursor stands at the text's start: the text lies after the gap.
  const char* text = e.Buffer + e.GapEnd + 1;
  INT depth = 0;
  for (INT top = 0; top < kLines; top += kPageLines * kPagesPerStop) {
    const DWORD offset = e.CountDownOffset(e.GapEnd + 1, DWORD(top));
    depth += dv_note::CTextEngine::CommentBalance(text, offset);
  }
  qkbench::Keep(depth);
}

QK_RATIO("scroll_page", OursPaging, TheirsPaging);

}  // namespace scroll_bench
