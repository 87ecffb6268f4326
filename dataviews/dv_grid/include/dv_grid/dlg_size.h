// The column width, row height and show/hide dialogs of the table (module
// sw_dlg): "Šířka sloupce" / "Skrýt sloupce" / "Zobrazit sloupce" by a mode,
// the same three for rows, and a second layout of the row height form.
//
// The boxes ask for a range ("from" and "to", kept in order while the user
// counts or types) and, in the size form, a length shown in the table's
// unit (pixels with 0 decimals, inches or centimetres with 3) and stored
// in whole pixels, halves rounded up. The hide and show forms store only
// the range. Nothing is written before OK.
// Ownership, threads and errors: sw_dlg.h.
#pragma once

#include <cstdint>

#include "dv_grid/dlg_bodybox.h"
#include "dv_grid/dlg_counts.h"

namespace sw_dlg {

// The modes of the column and row boxes.
enum : std::uint32_t { smSize = 0, smHide = 1, smShow = 2 };

// A length in a unit (unPixels, unInches, unCentimetres) as whole pixels of
// the display, halves rounded up (horizontal: columns).
std::int32_t LengthToPixels(double length, std::uint32_t unit, bool horizontal);

// What the three boxes share: the range controls, the length, the order
// rule and the reading on OK.
class CRangeSizeBox : public CBodyBox {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  // The controls (null when the form has none).
  CColumnCountBox* FromColumn = nullptr;
  CColumnCountBox* ToColumn = nullptr;
  vcont::CIntegerCountBox* FromRow = nullptr;
  vcont::CIntegerCountBox* ToRow = nullptr;
  CRealCountBox2* Length = nullptr;

 protected:
  void Keep(std::uint32_t mode, std::uint32_t unit, std::int32_t* size, std::int32_t* first, std::int32_t* last,
            std::int32_t lowest, bool columns);
  // The range controls at (75, y) and (75, y + 25) with their labels, in a
  // frame at (5, 5, 160, 75); the length control at (x, y) and its label
  // at (labelX, y), none when labelW is 0.
  void MakeRange(std::int32_t frameX, std::int32_t frameY);
  // The column or row box of a mode: window, range, length, buttons.
  void InitRange(const vcom::CRect& rect, std::uint32_t mode, std::uint32_t unit, std::int32_t* size,
                 std::int32_t* first, std::int32_t* last, std::int32_t lowest, bool columns);
  void MakeLength(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t labelX, std::int32_t labelW);
  bool Accept() override;

 private:
  void OrderColumns(CColumnCountBox* box, std::uint32_t code);
  std::uint32_t mode_ = smSize, unit_ = 0;
  std::int32_t* size_ = nullptr;
  std::int32_t* first_ = nullptr;
  std::int32_t* last_ = nullptr;
  std::int32_t lowest_ = 0;
  bool columns_ = true;
  std::int32_t from_ = 0, to_ = 0;
};

class CColBox : public CRangeSizeBox {
 public:
  // lowest: the smallest column "from" may take; spare is not read.
  void Init(const vcom::CRect& rect, std::uint32_t mode, std::uint32_t unit, std::int32_t* size, std::int32_t* first,
            std::int32_t* last, std::int32_t lowest = 0, std::int32_t spare = 0);
};

class CRowBox : public CRangeSizeBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t mode, std::uint32_t unit, std::int32_t* size, std::int32_t* first,
            std::int32_t* last, std::int32_t lowest = 0, std::int32_t spare = 0);
};

// The row height form with the height beside the range.
class CDepthBox : public CRangeSizeBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t unit, std::int32_t* size, std::int32_t* first, std::int32_t* last,
            std::int32_t lowest = 0, std::int32_t spare = 0);
};

}  // namespace sw_dlg
