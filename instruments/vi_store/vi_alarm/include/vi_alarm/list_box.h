// The alarm instrument's list box and its tool bar's controls.
//
// CAlarmListBox is the framework's list box whose pane (CAlarmListPane)
// paints with the instrument's graphics contexts: its own context for the
// lines and the instrument's list context for the selection and the
// fields (kinds 26 and 27). The pane reads the instrument's contexts
// at every paint, so a colour the instrument changes shows at the next
// repaint. CAlarmToolButton and CAlarmToolCheckBox are the archive tool
// bar's controls that send their command (kind 0x2000) to their receiver,
// the instrument or the window that holds them, wherever the focus is.
//
// Ownership: the list box owns its pane; the owner (not owned) outlives
// both. The controls are owned by whoever made them. Threads: the GUI
// thread only. Errors: none.
#pragma once

#include "qk_arcom/arcom.h"
#include "views/vcont.h"

namespace vi_alarm {

class CAlarm;

class CAlarmListPane : public vcont::CListPane {
 public:
  // Kinds 26 and 27 give the owner's list context once Init set the owner;
  // the other kinds the owner's own context with the list context's
  // background (read from both at every call); without an owner the
  // framework's.
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  CAlarm* owner = nullptr;

 private:
  vgr::TGContext lines_{};
};

class CAlarmListBox : public vcont::CListBox {
 public:
  // The framework's list box on rect with a horizontal scroll bar, its
  // pane painting with the owner's contexts.
  void Init(const vcore::TRect& rect, CAlarm* owner);
  // Replaces the framework's pane by a CAlarmListPane on its rectangle.
  void CreateListBox() override;
  CAlarmListPane* AlarmPane() const;
};

// A tool button whose press sends its command to Receiver (kind 0x2000),
// with a help text.
class CAlarmToolButton : public qk_arcom::CToolButton {
 public:
  void Fire() override;
  view::CEventHandler* Receiver = nullptr;
};

class CAlarmToolCheckBox : public qk_arcom::CToolCheckBox {
 public:
  void Fire() override;
  view::CEventHandler* Receiver = nullptr;
};

}  // namespace vi_alarm
