// Texts that do not fit their controls: what a dialog's test looks for so
// that no label of a dialog, property sheet or wizard page is cut off. A
// one-line label (static text, check box, radio button, push button) needs
// its text's width in the font its control paints with (with the square
// and gap of a check box or radio button, the frame of a button); a
// paragraph needs the height of its text wrapped to its width, and no
// other shown control of its owner over those lines (one that frames the
// whole text, a group box or a picture behind the page, does not count;
// Have is then how far down the text is free). Only shown
// controls count (a hidden one and what lies inside it is left out);
// controls without text and icon buttons need nothing.
//
// Threads: the GUI thread. Errors: none; a view that is no control is
// only walked through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/vview.h"

namespace vcont {

struct TCutText {
  std::string Text;      // the control's text (CP1250)
  bool Down = false;     // a paragraph too low (else a label too narrow)
  std::int32_t Need = 0;  // the width (height) the text needs
  std::int32_t Have = 0;  // the control's width (height)
};

// The shown controls of root and of every view below it whose text is cut.
std::vector<TCutText> CutTexts(view::CView* root);
// A cut text as a test reports it: the text in UTF-8, what it needs and has.
std::string Describe(const TCutText& cut);

}  // namespace vcont
