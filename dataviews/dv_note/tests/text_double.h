// A fixed-pitch view for the text engine's tests: every character is 8
// pixels wide, a TAB reaches the next multiple of 64 pixels, a line is 16
// pixels high, and the view shows 80 units by 10 lines. It records what the
// engine asks of it: repaints (as row ranges), caret draws, status bar,
// saved flag, command states and message boxes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dv_note/textengine.h"

namespace dv_note::test {

inline constexpr INT kCharW = 8;
inline constexpr INT kTabW = 64;
inline constexpr INT kLineH = 16;
inline constexpr INT kViewW = 640;
inline constexpr INT kViewH = 160;

class TextDouble : public ITextHost {
 public:
  TLogCoord pos, dim{kInitialLogWidth, 1};
  const void* font = nullptr;
  bool selected = true, printing = false, editable = true;
  std::vector<std::string> repaints;  // "rows a-b", "now a-b", "view"
  int carets = 0;
  DWORD statusLine = 0, statusColumn = 0, mode = 99;
  bool saved = true;
  std::map<std::pair<TCommandPlace, DWORD>, bool> commands;
  std::vector<std::string> messages;
  // The painter's comment state after a paint at once (scripted by tests).
  INT paintOpen = 0, paintClosers = 0;

  INT PosTextWidth(const char* chars, DWORD count) override {
    INT x = 0;
    for (DWORD i = 0; i < count; ++i) x = chars[i] == kTab ? (x / kTabW + 1) * kTabW : x + kCharW;
    return x;
  }
  INT CharWidth(char) override { return kCharW; }
  INT TextHeight() override { return kLineH; }
  const void* CurrentFont() override { return font; }
  void InstallFont(const void* f) override { font = f; }
  INT ViewWidth() override { return kViewW; }
  INT ViewHeight() override { return kViewH; }
  TLogCoord LogPos() override { return pos; }
  TLogCoord LogPage() override { return TLogCoord{kViewW / 8, kViewH / kLineH}; }
  TLogCoord LogDim() override { return dim; }
  void SetLogPos(TLogCoord p) override { pos = p; }
  void NewLogDim(TLogCoord d) override { dim = d; }
  void ShiftView(INT dx, INT dy) override { repaints.push_back("shift " + std::to_string(dx) + "," + std::to_string(dy)); }
  bool IsSelected() override { return selected; }
  bool IsPrinting() override { return printing; }
  bool IsEditable() override { return editable; }
  void InvalidateRect(const vcom::CRect& r) override { repaints.push_back("rows " + Rows(r)); }
  void InvalidateView() override { repaints.push_back("view"); }
  void PaintRectNow(const vcom::CRect& r, INT& open, INT& closers) override {
    repaints.push_back("now " + Rows(r));
    open = paintOpen;
    closers = paintClosers;
  }
  void DrawCaret(INT, INT, INT) override { ++carets; }
  void ShowCursorPosition(DWORD line, DWORD column) override {
    statusLine = line;
    statusColumn = column;
  }
  void ShowMode(DWORD m) override { mode = m; }
  void SetSaved(bool s) override { saved = s; }
  void EnableCommand(TCommandPlace place, DWORD id, bool enable) override { commands[{place, id}] = enable; }
  void MessageBoxInfo(const char* text) override { messages.push_back(text); }

  bool Enabled(TCommandPlace place, DWORD id) const {
    auto it = commands.find({place, id});
    return it != commands.end() && it->second;
  }
  // Row range of a rectangle, in lines of the window ("2-4"); a one-pixel
  // rectangle on a row's last pixel reads "2.bottom".
  static std::string Rows(const vcom::CRect& r) {
    if (r.height == 1) return std::to_string((r.y + 1) / kLineH - 1) + ".bottom";
    const INT first = r.y / kLineH;
    const INT last = (r.y + r.height - 1) / kLineH;
    return std::to_string(first) + "-" + std::to_string(last);
  }
};

// The whole text, before and after the gap.
inline std::string TextOf(const CTextEngine& e) {
  if (!e.Buffer) return {};
  return std::string(e.Buffer, e.GapStart) + std::string(e.Buffer + e.GapEnd + 1, e.BufferSize - 1 - e.GapEnd);
}

// The line model must agree with the text after every operation.
inline void ExpectConsistent(CTextEngine& e, TextDouble& host) {
  const std::string t = TextOf(e);
  ASSERT_EQ(e.TextLength, t.size());
  ASSERT_EQ(e.BufferSize % e.BufferUnit, 0u);
  ASSERT_EQ(e.BufferSize / e.BufferUnit, e.TextLength / e.BufferUnit + 1);
  DWORD lfs = 0;
  for (char c : t) lfs += c == kLF;
  EXPECT_EQ(DWORD(host.dim.y), lfs + 1) << "line count";
  DWORD before = 0;
  for (DWORD i = 0; i < e.GapStart; ++i) before += t[i] == kLF;
  EXPECT_EQ(e.Line, before) << "cursor line";
  const std::size_t start = t.rfind(kLF, e.GapStart ? e.GapStart - 1 : std::string::npos);
  const DWORD lineStart = e.GapStart == 0 || start == std::string::npos ? 0 : DWORD(start + 1);
  EXPECT_EQ(e.Column, e.GapStart - lineStart) << "column";
  std::size_t end = t.find(kLF, e.GapStart);
  DWORD lineEnd = end == std::string::npos ? DWORD(t.size()) : DWORD(end);
  if (end != std::string::npos && lineEnd > lineStart && t[lineEnd - 1] == kCR && lineEnd - 1 >= e.GapStart) --lineEnd;
  EXPECT_EQ(e.LineLength, lineEnd - lineStart) << "line length";
  EXPECT_GE(e.LogColumn, e.Column);
  if (e.LogColumn > e.Column) {
    EXPECT_EQ(e.Column, e.LineLength);
  }
}

// An engine on a double, loaded with a text and the cursor at (line, column).
struct Fixture {
  TextDouble host;
  CTextEngine engine{&host};
  explicit Fixture(const std::string& text = "", DWORD line = 0, DWORD column = 0) {
    engine.LineHeight = kLineH;
    engine.Clear();
    if (!text.empty()) engine.InsertText(text.data(), DWORD(text.size()));
    engine.SetLineIndex(line, column);
    host.repaints.clear();
    host.saved = true;
  }
  std::string Text() const { return TextOf(engine); }
};

}  // namespace dv_note::test
