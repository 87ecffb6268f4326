// A view for the text engine's benchmarks: it measures with a fixed pitch,
// shows 37 lines and ignores everything else.
#pragma once

#include "dv_note/textengine.h"

namespace dv_note_bench {

using dv_note::DWORD;
using dv_note::INT;
using dv_note::TLogCoord;

// The engine under test gets fixed answers from this host, so its measured time holds no font or
// painting work. The page size follows from the other answers: 600 / 16 gives 37 whole lines and
// 800 / 8 gives 100 columns, so a change to one of them has to be carried to the rest.
inline constexpr INT kPageLines = 37;

class QuietView : public dv_note::ITextHost {
 public:
  // The only state: what the engine stores through SetLogPos and NewLogDim is what it reads back
  // through LogPos and LogDim.
  TLogCoord pos, dim{dv_note::kInitialLogWidth, 1};
  INT PosTextWidth(const char*, DWORD count) override { return INT(count) * 8; }
  INT CharWidth(char) override { return 8; }
  INT TextHeight() override { return 16; }
  const void* CurrentFont() override { return nullptr; }
  void InstallFont(const void*) override {}
  INT ViewWidth() override { return 800; }
  INT ViewHeight() override { return 600; }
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
  // Both references keep the values the caller gave them.
  void PaintRectNow(const vcom::CRect&, INT&, INT&) override {}
  void DrawCaret(INT, INT, INT) override {}
  void ShowCursorPosition(DWORD, DWORD) override {}
  void ShowMode(DWORD) override {}
  void SetSaved(bool) override {}
  void EnableCommand(dv_note::TCommandPlace, DWORD, bool) override {}
  void MessageBoxInfo(const char*) override {}
};

}  // namespace dv_note_bench
