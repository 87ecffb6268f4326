// The panels of the trend: the value panel's controls (a lamp that shows
// or hides an item's series, a select button with the item's label that
// chooses the left ruler's scale), the tools panel along the bottom (file
// box, graph parameters, lock, grid, four cursor buttons and the cursor's
// time) and the graph parameters dialog.
//
// Commands reach the trend as events: the lamps notify 69 (kind 0x1000),
// the select buttons the radio buttons' 68, the tools panel's buttons and
// keys send 1001 to 1008 (kind 0x1000) to the trend.
//
// Ownership: the trend makes the panels, their owners (the tools panel,
// the value panel's node view) hold the controls, and the trend ends them
// when it rebuilds the panel or ends. The controls never own the
// contexts they paint with (the trend's). Threads: the GUI thread.
// Errors: none.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_arcom/arcom.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace vi_trace {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CTrend;

// Button state bits of the tools panel: a set bit disables the button.
enum : DWORD {
  bsPageLeft = 1u << 1,
  bsLeft = 1u << 2,
  bsRight = 1u << 3,
  bsPageRight = 1u << 4,
  kAllDisabled = bsPageLeft | bsLeft | bsRight | bsPageRight,  // 30
  kLeftDisabled = bsPageLeft | bsLeft,                          // 6
  kRightDisabled = bsRight | bsPageRight,                       // 24
};

// A series lamp: a toggle that shows (on) or hides its item's series.
class CSerieLamp : public vcont::CControl {
 public:
  void Init(const vcore::TRect& rect, DWORD color, bool on, vgr::TGContext* up, vgr::TGContext* down);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void PaintViewSelect() override;
  BYTE On = 1;
  DWORD Color = 0;
  DWORD Command = 69;
  vgr::TGContext* Released = nullptr;
  vgr::TGContext* Pressed = nullptr;
  INT ButtonHeight = -1;

 private:
  void Toggle();
  // The look while the mouse holds it: on, or its state before the press.
  BYTE shown_ = 1;
  bool tracking_ = false;
};

// An item's value text, in the trend's value context.
class CValueView : public vcont::CStaticText {
 public:
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  vgr::TGContext* Context = nullptr;
};

// An item's select button, in the trend's button contexts.
class CSerieButton : public vcont::CRadioButton {
 public:
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  vgr::TGContext* Released = nullptr;
  vgr::TGContext* Pressed = nullptr;
};

// A tool button of the panel: its command goes to the panel.
class CPanelButton : public qk_arcom::CToolButton {
 public:
  void Fire() override;
};
class CPanelCheckBox : public qk_arcom::CToolCheckBox {
 public:
  void Fire() override;
};

class CToolsPanel : public view::CNodeView {
 public:
  ~CToolsPanel() override;
  // The buttons and boxes, in the trend's button contexts.
  void Init(const vcore::TRect& rect, CTrend* trend, vgr::TGContext* up, vgr::TGContext* down);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void NewRect(const vcore::TRect& rect) override;
  // The cursor's time (date 0: none) and the buttons' state.
  void SetCursorTime(DWORD date, DWORD time);
  void SetCursorButtons(DWORD bits);
  char CursorTime[32] = {};
  DWORD ButtonState = kAllDisabled;
  CPanelButton FileBox, Parameters, PageLeft, Left, Right, PageRight;
  CPanelCheckBox LockBox, GridBox;
  vcont::CShadedLine TopLine, BottomLine;
  CTrend* Trend = nullptr;

 private:
  void Place();
  CPanelButton* ButtonOfKey(std::uint32_t key, DWORD& command, DWORD& bit);
  CPanelButton* held_ = nullptr;
};

// The graph parameters dialog: length and its units, the two grid counts.
class CGraphParamsDialog : public vwin::CWindow {
 public:
  void Init(DWORD* length, DWORD* units, INT* hGrid, INT* vGrid, bool timeUnits);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  DWORD* Length = nullptr;
  DWORD* Units = nullptr;
  INT* HGrid = nullptr;
  INT* VGrid = nullptr;
  vcont::CTextBox GraphFrame, GridFrame;
  vcont::CStaticText LengthText, UnitsText, HorizontalText, VerticalText;
  vcont::CIntegerCountBox LengthBox, HGridBox, VGridBox;
  vcont::CComboBox UnitsBox;
  vcont::CButton OK, Cancel;
};

}  // namespace vi_trace
