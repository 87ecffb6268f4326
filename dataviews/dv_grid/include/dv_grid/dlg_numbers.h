// The number format pane of the table dialogs (module sw_dlg) and its box
// "Formát čísla": the format groups, the group's formats by their positive
// pattern, the three patterns of the chosen one, and the user's own
// formats overwritten, added and deleted.
//
// The pane edits a working copy of the caller's gr_dta::CNumberList (it
// owns the copy; Done frees it) and writes the whole copy back, with the
// chosen group and slot, only in SaveChanges, so Cancel discards every
// change. Lists count their entries from 1; empty slots are not listed. A
// duplicate or a format the group has no room for is not added, without a
// message. With the mixed flag nothing is chosen first, and OK without a
// choice gives group and slot kNoChoice.
// Ownership, threads and errors: sw_dlg.h.
#pragma once

#include <cstdint>
#include <memory>

#include "dv_grid/numbers.h"
#include "dv_grid/sw_dlg.h"

namespace sw_dlg {

enum : std::uint32_t { cmFormatRewrite = 2340, cmFormatAppend = 2341, cmFormatDelete = 2342 };
inline constexpr std::uint32_t kNoChoice = 0xFFFFFFFF;

class CFormatNumberPane : public COptionPane {
 public:
  CFormatNumberPane();
  ~CFormatNumberPane() override;
  void Init(const vcom::CRect& rect, std::uint32_t* group, std::uint32_t* slot, gr_dta::CNumberList* list,
            bool mixed);
  void ReceiveEvent(vcore::TEvent* event) override;
  bool SaveChanges() override;
  void Done() override;
  // The top of the three buttons (96 dpi); the box sets it before Init.
  std::int32_t ButtonTop = 30;
  vcont::CListBox* Groups = nullptr;
  vcont::CListBox* Formats = nullptr;
  vcont::CEditBox* Patterns[3] = {};  // positive, negative, zero
  vcont::CButton *Rewrite = nullptr, *Append = nullptr, *Delete = nullptr;
  std::uint32_t CurrentGroup() const { return group_; }
  std::uint32_t CurrentSlot() const { return slot_; }
  const gr_dta::CNumberList* WorkingCopy() const { return copy_.get(); }

 private:
  void FillFormats();
  void ShowFormat();
  void EnableEdit(bool user);
  // The slot of list entry n (from 1), kNoChoice when none; the entry of a slot.
  std::uint32_t SlotOfEntry(std::int32_t entry) const;
  std::int32_t EntryOfSlot(std::uint32_t slot) const;
  bool IsUserSlot(std::uint32_t slot) const;
  // The current group of the copy; null while none is chosen.
  const gr_dta::TNumberGroup* CurGroup() const { return group_ < gr_dta::kGroups ? copy_->Group(group_) : nullptr; }
  std::uint32_t* callerGroup_ = nullptr;
  std::uint32_t* callerSlot_ = nullptr;
  gr_dta::CNumberList* list_ = nullptr;
  std::unique_ptr<gr_dta::CNumberList> copy_;
  std::uint32_t group_ = 0;
  std::uint32_t slot_ = 0;
};

class CFormatNumber : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* group, std::uint32_t* slot, gr_dta::CNumberList* list,
            bool mixed);
};
bool DoFormatNumber(view::CNodeView* owner, std::uint32_t* group, std::uint32_t* slot, gr_dta::CNumberList* list,
                    bool mixed);

}  // namespace sw_dlg
