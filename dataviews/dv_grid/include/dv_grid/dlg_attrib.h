// The table's small word boxes (module sw_dlg): the cell attributes pane
// and box ("Atributy": write protection and hiding, three-state over a
// selection of several cells), the frame properties box ("Vlastnosti
// rámce": how an object frame follows its cells) and the title locking box
// ("Zamknout titulky").
//
// Records: each edits one 32-bit word of the caller, written only on OK:
// the attribute word (bit 6 hidden, bit 7 locked; bits 16 and 17 mark them
// undetermined, the caller then keeps each cell's own), the frame movement
// word (bit 0 moves with the cells, bit 1 also sizes with them) and the
// title word (bit 0 columns, bit 1 rows locked).
//
// Ownership, threads and errors: sw_dlg.h; nothing is refused.
#pragma once

#include <cstdint>

#include "dv_grid/sw_dlg.h"
#include "views/vcont.h"

namespace sw_dlg {

enum : std::uint32_t {
  abHidden = 1u << 6,
  abLocked = 1u << 7,
  abHiddenUndetermined = 1u << 16,
  abLockedUndetermined = 1u << 17,
};
enum : std::uint32_t { fmMoves = 1u << 0, fmSizes = 1u << 1 };
enum : std::uint32_t { tlColumns = 1u << 0, tlRows = 1u << 1 };

class CAttribPane : public COptionPane {
 public:
  // mixed: the selection holds more than one cell; the toggles start undetermined.
  void Init(const vcom::CRect& rect, std::uint32_t* attributes, bool mixed);
  bool SaveChanges() override;
  vcont::CCheckBox *Lock = nullptr, *Hide = nullptr;

 private:
  std::uint32_t* word_ = nullptr;
};

class CAttribBox : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* attributes, bool mixed);
};

// The frame properties: the first button for bit 1, the second for bit 0
// alone, the third for neither; OK writes 3, 1 or 0.
class CPropertiesBox : public CDialogBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* frameWord);
  vcont::CButtonGroup* Group = nullptr;

 protected:
  bool Accept() override;

 private:
  std::uint32_t* word_ = nullptr;
};

// The title locking: the group's data is the title word.
class CLockTitleBox : public CDialogBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* titleWord);
  vcont::CButtonGroup* Group = nullptr;

 protected:
  bool Accept() override;

 private:
  std::uint32_t* word_ = nullptr;
};

}  // namespace sw_dlg
