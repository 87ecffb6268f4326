// The function list of the formula edit line, "Funkce" (module sw_dlg2):
// the groups of the help file (dv_grid.hlp of the run directory), the
// table's constants and macros on the left, the items of the chosen group
// on the right, three help lines of the chosen item in a status bar at
// the foot. Each change of the chosen item sends its text to the owner
// (command 2106, kind 0x1000, Data the text): a function's name with "(",
// a constant's or a macro's name. Also SetTypeValue, the text of a
// formula value as the list and the constants editor show it.
//
// Groups: 0 every function, 1 to G the file's groups, G + 1 the
// constants, G + 2 the macros.
//
// Ownership: DoFunctionList makes the window, runs it and frees it; the
// window owns its lists, the status bar and the loaded help, and only
// points at the owner and the engine. Threads: the GUI thread. Errors: a
// missing or broken help file leaves the function groups empty and shows
// "!!! Nenalezen soubor DV_GRID.HLP !!!" in the status bar; constants and
// macros are still listed.
#pragma once

#include <cstdint>
#include <string>

#include "dv_grid/helpfile.h"
#include "dv_grid/sw_dlg.h"
#include "dv_grid/sw_expr.h"
#include "views/vcont.h"

namespace sw_expr {
class CTableExprEngine;
}

namespace sw_dlg2 {

// The command that carries the chosen item's text to the owner.
inline constexpr std::uint32_t cmFunctionText = 2106;

// The value's text into text (highest index textHigh): TRUE; FALSE with
// the reason in err ("Špatný formát řetězce.", "Nedefinovaný datový typ.",
// "Špatný formát čísla.").
bool SetTypeValue(std::uint32_t errHigh, char* err, std::uint32_t textHigh, char* text, const sw_expr::TValue& value);

// The three help lines, in the status bars' context (15) with the
// framework's default font.
class CExprStatusBar : public view::CView {
 public:
  // rect's position and width; the height is three text lines and four
  // frame heights.
  void Init(const vcore::TRect& rect);
  void PaintView() override;
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  std::string Lines[kHelpLines];

 private:
  vgr::TGContext gc_{};
};

class CFuncView : public sw_dlg::CDialogBox {
 public:
  // owner: the view told of each chosen item (may be null).
  void Init(const vcom::CRect& rect, view::CNodeView* owner, sw_expr::CTableExprEngine* engine);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The help file of the run directory into the groups and the items.
  void LoadFunc();
  // The index in the file of the index-th function of the chosen group.
  std::size_t SetIndex(std::size_t index) const;
  // The status bar's lines from the help of a function of the file.
  void SetString(std::size_t function);
  const THelpFile& Help() const { return help_; }
  std::uint32_t Group() const { return group_; }
  // The text last sent to the owner.
  const std::string& Text() const { return text_; }

  vcont::CListBox* Groups = nullptr;
  vcont::CListBox* Items = nullptr;
  CExprStatusBar* Status = nullptr;
  vcont::CButton* Close = nullptr;

 private:
  std::uint32_t GroupCount() const { return std::uint32_t(help_.Groups().size()); }
  void FillItems();
  void ItemChosen();
  void SendText();
  view::CNodeView* owner_ = nullptr;
  sw_expr::CTableExprEngine* engine_ = nullptr;
  THelpFile help_;
  std::uint32_t group_ = 0;
  std::string text_;
};

// Runs the function list modally on the host at rect's position; 4 or 5.
std::uint32_t DoFunctionList(view::CNodeView* host, const vcom::CRect& rect, view::CNodeView* owner,
                             sw_expr::CTableExprEngine* engine);

}  // namespace sw_dlg2
