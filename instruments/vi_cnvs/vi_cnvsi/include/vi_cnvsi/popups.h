// The pop-up value editors of the property sheet: a pattern chosen from
// the stock patterns, and a font chosen in the font view, each in a small
// frame under the cell (moved left at the screen's right edge, above the
// cell near its bottom) that runs modally. The pattern pop-up ends with a
// pattern chosen or Enter (taken), Esc or a press outside (cancelled); the
// font pop-up ends with a press outside (taken) or Esc (cancelled).
// A command pop-up menu hands the command chosen in it to its owner as a
// command event.
//
// Ownership: the caller's values; each pop-up lives for one run.
// Threads: the GUI thread. Errors: none; a cancelled run changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vwin.h"

namespace vcolor {
class CPatternBox;
}
namespace qk_sdiv {
class CFontView;
}

namespace vi_cnvsi {

using qk::DWORD;
using qk::INT;

class CPatternPopUp : public vwin::CWindow {
 public:
  vcolor::CPatternBox* Box = nullptr;
  vgr::TPattern Pattern;
  void Init(const vcore::TRect& at, const vgr::TPattern& pattern);
  void ReceiveEvent(vcore::TEvent* event) override;
};

class CFontPopUp : public vwin::CWindow {
 public:
  qk_sdiv::CFontView* View = nullptr;
  void Init(const vcore::TRect& at, const std::string& fontText);
  // The font text shown by the font view, and the one it holds now.
  virtual void SetFontText(const std::string& text);
  virtual std::string GetFontText() const;
  void ReceiveEvent(vcore::TEvent* event) override;
};

class CCommandPopUpMenu : public view::CPopUpMenu {
 public:
  // Shows the menu at a screen position; the command chosen (0: none) is
  // sent to the owner as a command event (kind 0x1000) and given back.
  std::uint32_t Run(view::CView* owner, INT x, INT y);
};

// Run for a cell given in screen coordinates; true when a different value
// was taken (the value then holds it).
bool RunPatternPopUp(const vcore::TRect& cell, vgr::TPattern& pattern);
bool RunFontPopUp(const vcore::TRect& cell, std::string& fontText);

}  // namespace vi_cnvsi
