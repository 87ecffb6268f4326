// The colour choice: Qt's colour dialog, or the dialog script headless.
#include "views/vcolor.h"

#include <QColor>
#include <QColorDialog>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "app_internal.h"
#include "views/vdlg.h"
#include "views/vscreen.h"
#include "views/view.h"

namespace vcolor {

// Parses "#RRGGBB" text and runs the colour choice. DoColors asks at mid-screen through
// DoColorBoxPopUp, which takes a scripted answer when headless and otherwise opens Qt's dialog.
// The caller's colour is both the starting value and the result, and it changes only when cmOK is
// returned.
void Init_() { view::Init_(); }

namespace {

constexpr std::size_t kColorTextLength = 7;  // "#RRGGBB"
constexpr int kHexBase = 16;

}  // namespace

bool ParseColorText(const char* text, vgr::TColor& color) {
  if (!text || std::strlen(text) != kColorTextLength || text[0] != '#') return false;
  std::uint32_t rgb = 0;
  const char* end = text + kColorTextLength;
  const auto [stop, ec] = std::from_chars(text + 1, end, rgb, kHexBase);
  // The digits must reach the end of the text: "#12G456" stops at G and is refused. "#FF8000"
  // gives 255, 128, 0.
  if (ec != std::errc() || stop != end) return false;
  color = vgr::MakeRGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return true;
}

std::uint32_t DoColorBoxPopUp(std::int32_t x, std::int32_t y, vgr::TColor& color) {
  if (view::IsHeadless()) {
    char question[96];
    std::snprintf(question, sizeof question, "colour at %d,%d on #%02X%02X%02X", x, y, vgr::GetRed(color),
                  vgr::GetGreen(color), vgr::GetBlue(color));
    std::string answer;
    vgr::TColor chosen = 0;
    // An answer that is no colour counts as a cancel, and the caller's colour stays as it was.
    if (!vdlg::ScriptedAnswer(question, answer) || !ParseColorText(answer.c_str(), chosen)) return vdlg::cmCancel;
    color = chosen;
    return vdlg::cmOK;
  }
  const QColor start(vgr::GetRed(color), vgr::GetGreen(color), vgr::GetBlue(color));
  const view::CQtLoop loop;  // a stop meanwhile waits for the top level
  if (view::NestedLoopsEnding()) return vdlg::cmCancel;
  const QColor chosen = QColorDialog::getColor(start);
  if (!chosen.isValid()) return vdlg::cmCancel;
  color = vgr::MakeRGB(chosen.red(), chosen.green(), chosen.blue());
  return vdlg::cmOK;
}

std::uint32_t DoColors(vgr::TColor& color) {
  return DoColorBoxPopUp(vcore::ScreenWidth / 2, vcore::ScreenDepth / 2, color);
}

}  // namespace vcolor
