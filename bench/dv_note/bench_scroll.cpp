// Paging through a 100,000-line commented text: the engine's NewLogPos,
// which carries the comment depth at the top line from page to page,
// against recounting the depth from the text's start for every page shown
// (what the painter would need without the carried depth). Both show the
// same pages: every 50th page of 37 lines, top to bottom.
#include <benchmark/benchmark.h>

#include <string>

#include "dv_note/textengine.h"
#include "ratio.h"

namespace scroll_bench {

using dv_note::DWORD;
using dv_note::INT;
using dv_note::TLogCoord;

constexpr INT kPageLines = 37;
constexpr INT kPagesPerStop = 50;
constexpr int kLines = 100000;

// A view of 37 lines that measures with a fixed pitch and ignores the rest.
class PageView : public dv_note::ITextHost {
 public:
  TLogCoord pos, dim{dv_note::kInitialLogWidth, 1};
  INT PosTextWidth(const char*, DWORD count) override { return INT(count) * 8; }
  INT CharWidth(char) override { return 8; }
  INT TextHeight() override { return 16; }
  const void* CurrentFont() override { return nullptr; }
  void InstallFont(const void*) override {}
  INT ViewWidth() override { return 800; }
  INT ViewHeight() override { return kPageLines * 16; }
  TLogCoord LogPos() override { return pos; }
  TLogCoord LogPage() override { return TLogCoord{100, kPageLines}; }
  TLogCoord LogDim() override { return dim; }
  void SetLogPos(TLogCoord p) override { pos = p; }
  void NewLogDim(TLogCoord d) override { dim = d; }
  void ShiftView(INT, INT) override {}
  bool IsSelected() override { return false; }
  bool IsPrinting() override { return false; }
  bool IsEditable() override { return true; }
  void InvalidateRect(const vcom::CRect&) override {}
  void InvalidateView() override {}
  void PaintRectNow(const vcom::CRect&, INT&, INT&) override {}
  void DrawCaret(INT, INT, INT) override {}
  void ShowCursorPosition(DWORD, DWORD) override {}
  void ShowMode(DWORD) override {}
  void SetSaved(bool) override {}
  void EnableCommand(dv_note::TCommandPlace, DWORD, bool) override {}
  void MessageBoxInfo(const char*) override {}
};

// Source lines with nested comments opened and closed across lines and
// strings holding comment brackets.
struct Text {
  PageView view;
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
