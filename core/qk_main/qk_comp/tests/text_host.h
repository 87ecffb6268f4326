// A headless host for a text engine in the compiler's tests: fixed-pitch
// measuring (8 pixels a character, 16 a line, an 80 x 10 view), the
// logical position and size kept as the engine sets them, and the saved
// flag recorded; painting, caret, status bar and commands do nothing.
#pragma once

#include <string>

#include "dv_note/textengine.h"

namespace qk_comp_test {

using dv_note::INT;
using dv_note::TLogCoord;

class TextHost : public dv_note::ITextHost {
 public:
  static constexpr INT kCharWidth = 8;
  static constexpr INT kLineHeight = 16;

  TLogCoord pos, dim{dv_note::kInitialLogWidth, 1};
  const void* font = nullptr;
  bool saved = true;

  INT PosTextWidth(const char*, qk::DWORD count) override { return INT(count) * kCharWidth; }
  INT CharWidth(char) override { return kCharWidth; }
  INT TextHeight() override { return kLineHeight; }
  const void* CurrentFont() override { return font; }
  void InstallFont(const void* f) override { font = f; }
  INT ViewWidth() override { return 80 * kCharWidth; }
  INT ViewHeight() override { return 10 * kLineHeight; }
  TLogCoord LogPos() override { return pos; }
  TLogCoord LogPage() override { return TLogCoord{80, 10}; }
  TLogCoord LogDim() override { return dim; }
  void SetLogPos(TLogCoord p) override { pos = p; }
  void NewLogDim(TLogCoord d) override { dim = d; }
  void ShiftView(INT, INT) override {}
  bool IsSelected() override { return true; }
  bool IsPrinting() override { return false; }
  bool IsEditable() override { return true; }
  void InvalidateRect(const vcom::CRect&) override {}
  void InvalidateView() override {}
  void PaintRectNow(const vcom::CRect&, INT& open, INT& closers) override { open = closers = 0; }
  void DrawCaret(INT, INT, INT) override {}
  void ShowCursorPosition(qk::DWORD, qk::DWORD) override {}
  void ShowMode(qk::DWORD) override {}
  void SetSaved(bool s) override { saved = s; }
  void EnableCommand(dv_note::TCommandPlace, qk::DWORD, bool) override {}
  void MessageBoxInfo(const char*) override {}
};

// The engine's whole text, before and after the gap.
inline std::string EngineText(const dv_note::CTextEngine& e) {
  if (!e.Buffer) return {};
  return std::string(e.Buffer, e.GapStart) + std::string(e.Buffer + e.GapEnd + 1, e.BufferSize - 1 - e.GapEnd);
}

// An engine of type Engine on a headless host, cleared and holding text.
template <class Engine = dv_note::CTextEngine>
struct HostedText {
  TextHost host;
  Engine engine{&host};
  explicit HostedText(const std::string& text = "") {
    engine.LineHeight = TextHost::kLineHeight;
    engine.Clear();
    if (!text.empty()) engine.InsertText(text.data(), qk::DWORD(text.size()));
    engine.SetLineIndex(0, 0);
  }
  std::string Text() const { return EngineText(engine); }
};

}  // namespace qk_comp_test
