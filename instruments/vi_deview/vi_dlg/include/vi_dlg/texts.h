// What the viewers' dialogs share: their texts from the runtime message
// texts (a section, a key and the built-in default; the hot-key position
// under the key followed by "P"), rectangles of the 96-dots-per-inch
// design scaled to the display, and the parts of an item label
// ("name[index]"), and a window sized by its client area.
//
// Threads: GUI thread (the message scanner's). Errors: a missing text
// gives the default, a missing hot-key position -1.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "views/vcont.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace vi_dlg {

struct TRunText {
  std::string Text;
  std::int32_t HotPos = -1;
};

TRunText RunText(const char* section, const char* key, const char* fallback);
view::TRect ScaledRect(qk::INT x, qk::INT y, qk::INT w, qk::INT h);
// The OK (default) and Cancel buttons of a dialog with the texts of the
// "common" section: 70 wide, at 75 in from the right edge (paneWidth,
// already scaled) and at y 10 and 40 (96 dots per inch), hot keys at the
// first letter unless the texts say otherwise. The caller registers them.
inline constexpr INT kAnswerButtonsFromRight = 75;
inline constexpr INT kAnswerButtonWidth = 70;
inline constexpr INT kAnswerButtonHeight = 24;
inline constexpr INT kAnswerOKY = 10;
inline constexpr INT kAnswerCancelY = 40;
void InitAnswerButtons(vcont::CButton& ok, vcont::CButton& cancel, INT paneWidth);
// Sizes a window (after its Init) so that its client area is w x h.
void FitClientSize(vwin::CWindow& window, qk::INT w, qk::INT h);
// The label before its first "[", and the index in its brackets (FALSE
// when it has none).
std::string LabelName(const std::string& label);
bool LabelIndex(const std::string& label, qk::INT& index);

}  // namespace vi_dlg
