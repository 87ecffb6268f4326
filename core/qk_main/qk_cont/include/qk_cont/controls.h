// Panel controls: the framework's controls as instruments show them. Each
// class adds slots for graphic contexts that the instrument sets, so that
// the control draws with the panel's colours and fonts, and answers the
// framework's GetPGContext (kind) from them: for a kind of its table the
// slot's context when it is set, otherwise (and for every other kind) the
// framework's answer. A control whose slots are all null draws exactly as
// the framework's control.
//
// Ownership: the contexts are not owned by the controls; the instrument
// that creates a control sets them and keeps them alive as long as the
// control. A list box owns the pane it makes, a combo box its list box.
// Threads: GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "views/vcont.h"
#include "views/vtool.h"

namespace qk_cont {

// The commands an icon button sends to its owner view (kind 0x2000).
inline constexpr std::uint32_t cmIconButtonPressed = 22681;
inline constexpr std::uint32_t cmIconButtonReleased = 22682;
// Longest text of a count box that is read as a number.
inline constexpr std::uint32_t kCountBoxTextHigh = 31;

// One row of a class's table: a context kind and the slot that serves it.
struct TKindSlot {
  std::uint32_t Kind;
  std::size_t Slot;
};

// The slot's context for a kind of the table, null when the kind is not in
// it or its slot is not set.
vgr::TGContext* SlotContext(const TKindSlot* table, std::size_t rows, vgr::TGContext* const* slots,
                            std::uint32_t kind);

class CQKValueBar : public vcont::CValueBar {
 public:
  enum : std::size_t { slBar, slThumb, slPressed, slRaised, kSlots };  // kinds 33; 34; 32; 31
  vgr::TGContext* Contexts[kSlots] = {};
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
};

class CQKCountBox : public vcont::CCountBox {
 public:
  enum : std::size_t { slField, slSelected, slFrame, slPressed, kSlots };  // 26; 27; 31 and 34; 32
  vgr::TGContext* Contexts[kSlots] = {};
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  // The text (up to 31 characters) must read as a real number.
  bool ValidateText() override;
};

class CQKIconButton : public vtool::CToolButton {
 public:
  enum : std::size_t { slUp, slPressed, kSlots };  // 24; 25
  // Selectable, as a push button (the tool button's Init is not).
  CQKIconButton();
  void Init(const vcore::TRect& rect, vgr::TIcon icon, vgr::TIcon greyIcon, std::uint32_t command, const char* help);
  vgr::TGContext* Contexts[kSlots] = {};
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  // The selection is drawn as on a push button.
  void PaintViewSelect() override;
  // The tool button's press (release), then the owner view gets the
  // command cmIconButtonPressed (cmIconButtonReleased).
  void Press() override;
  void Release() override;
  // A click sends the button's command to its owner view (kind 0x2000),
  // not into the window as a tool box's button does.
  void Fire() override;
};

class CQKRadioButton : public vcont::CRadioButton {
 public:
  enum : std::size_t { slUp, slPressed, kSlots };  // 20; 21
  vgr::TGContext* Contexts[kSlots] = {};
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
};

class CQKCheckBox : public vcont::CCheckBox {
 public:
  enum : std::size_t { slUp, slPressed, kSlots };  // 22; 23
  vgr::TGContext* Contexts[kSlots] = {};
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
};

class CQKListPane : public vcont::CListPane {
 public:
  enum : std::size_t { slItems, slSelected, kSlots };  // 13 and 26; 27
  vgr::TGContext* Contexts[kSlots] = {};
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
};

class CQKListBox : public vcont::CListBox {
 public:
  enum : std::size_t { slItems, slSelected, kSlots };  // 13; 26 and 27
  vgr::TGContext* Contexts[kSlots] = {};
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  // Makes its pane a CQKListPane with the box's contexts.
  void CreateListBox() override;
};

class CQKComboBox : public vcont::CComboBox {
 public:
  enum : std::size_t { slItems, slSelected, slDropFrame, slPressed, kSlots };  // 13; 26 and 27; 15 and 31; 32 and 34
  vgr::TGContext* Contexts[kSlots] = {};
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  // Makes its drop-down list a CQKListBox with the combo's contexts.
  void CreateComboBox() override;
  // The list's pane takes the combo's kind-26/27 context as its own.
  void ListUpdated() override;
};

class CQKToolButton : public vtool::CToolButton {
 public:
  enum : std::size_t { slUp, slPressed, kSlots };  // 24; 25
  vgr::TGContext* Contexts[kSlots] = {};
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
};

class CQKEditBox : public vcont::CEditBox {
 public:
  enum : std::size_t { slField, slSelected, kSlots };  // 26; 27
  vgr::TGContext* Contexts[kSlots] = {};
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
};

// Sets up the framework modules the controls use (once; later calls do
// nothing). GUI thread.
void Init_();

}  // namespace qk_cont
