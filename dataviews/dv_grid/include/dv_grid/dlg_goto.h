// The go-to and mark-block boxes of the table (module sw_dlg): "Jdi na"
// asks for one target cell, typed or picked from the view's history of
// earlier targets; "Označit blok" for the two corners of a block and
// whether it is added to the selection.
//
// The caller gives rows counted from 1 and gets them back after OK counted
// from 0; columns count from 0 both ways. The go-to box updates the
// history on OK only: a target picked from it and confirmed unchanged, or
// typed equal to an entry, moves that entry to the top; any other target
// is pushed as a new text element (utilkit::CText80ListElem, 80
// characters). Ownership: the history is the caller's; the box pushes
// elements of the storage service into it. Threads and errors: sw_dlg.h.
#pragma once

#include <cstdint>
#include <string>

#include "dv_grid/dlg_bodybox.h"
#include "dv_grid/dlg_counts.h"

namespace sw_dlg {

inline constexpr std::uint32_t kGoToTextHigh = 79;

class CGoToBox : public CBodyBox {
 public:
  // spare1 and spare2 are not read.
  void Init(const vcom::CRect& rect, CStack* history, std::int32_t* row, std::int32_t* column,
            std::int32_t spare1 = 0, std::int32_t spare2 = 0);
  void ReceiveEvent(vcore::TEvent* event) override;
  CItemCountBox* Item = nullptr;
  vcont::CListBox* List = nullptr;
  // The history entry chosen (from 1), 0 for a typed target.
  std::uint32_t Chosen() const { return chosen_; }

 protected:
  bool Accept() override;

 private:
  void TextSeen();
  CStack* history_ = nullptr;
  std::int32_t* callerRow_ = nullptr;
  std::int32_t* callerColumn_ = nullptr;
  std::int32_t row_ = 1, column_ = 0;
  std::string lastSeen_;
  std::uint32_t chosen_ = 0;
};

class CMarkBlockBox : public CBodyBox {
 public:
  void Init(const vcom::CRect& rect, std::int32_t spare1, std::int32_t spare2, std::uint8_t* addBlock,
            std::int32_t* column1, std::int32_t* row1, std::int32_t* column2, std::int32_t* row2);
  void ReceiveEvent(vcore::TEvent* event) override;
  CItemCountBox* First = nullptr;
  CItemCountBox* Second = nullptr;
  vcont::CCheckBox* AddBlock = nullptr;

 protected:
  bool Accept() override;

 private:
  std::uint8_t* addBlock_ = nullptr;
  std::int32_t* callerColumn_[2] = {};
  std::int32_t* callerRow_[2] = {};
  std::int32_t row_[2] = {1, 1}, column_[2] = {0, 0};
};

// The go-to box on the owner: TRUE after OK, with row (from 0) and column.
bool DoGoToBox(view::CNodeView* owner, CStack* history, std::int32_t* row, std::int32_t* column);
// The mark-block box on the owner: TRUE after OK, the rows from 0.
bool DoMarkBlockBox(view::CNodeView* owner, std::uint8_t* addBlock, std::int32_t* column1, std::int32_t* row1,
                    std::int32_t* column2, std::int32_t* row2);

}  // namespace sw_dlg
