// The insert, delete, clear and paste-special boxes of the table (module
// sw_dlg).
//
// Insert and delete ("Vložení sloupce", "Smazání řádku" ...): the flag byte
// tells insert (not 0) from delete (0) on the way in and, after OK, whether
// the second choice (shifting the cells of the current row or column
// instead of whole columns or rows) was taken (1) or not (0); the position
// and the count, the count cut so that it stays within the sheet (256
// columns, 8192 rows). Clear (" Smazat") and its paste form ("Vložit"): a
// choice word, bit 0 "Všechno", bit 1 "Pouze hodnotu", bit 2 "Velikost
// buněk" in the paste form only. Paste special ("Vložit"): bit 0 values,
// bit 1 attributes, bit 2 cell sizes, any combination. Nothing is written
// before OK. Ownership, threads and errors: sw_dlg.h.
#pragma once

#include <cstdint>

#include "dv_grid/dlg_bodybox.h"
#include "dv_grid/dlg_counts.h"

namespace sw_dlg {

// The clear box's forms.
enum : std::uint32_t { cfDelete = 1u << 0, cfPaste = 1u << 1 };
// The choice words' bits.
enum : std::uint32_t { ccAll = 1u << 0, ccValue = 1u << 1, ccSizes = 1u << 2 };
enum : std::uint32_t { pcValues = 1u << 0, pcAttributes = 1u << 1, pcSizes = 1u << 2 };

// What the column and row boxes share.
class CInsertBox : public CBodyBox {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  vcont::CButtonGroup* Choice = nullptr;
  CColumnCountBox* Column = nullptr;           // the column box's position
  vcont::CIntegerCountBox* Row = nullptr;      // the row box's position
  vcont::CIntegerCountBox* Count = nullptr;

 protected:
  void Build(const vcom::CRect& rect, std::uint8_t* flag, std::int32_t* position, std::int32_t* count,
             std::int32_t lowest, bool columns);
  bool Accept() override;

 private:
  // The count cut to what fits after the position.
  std::int32_t Room() const;
  void CutCount();
  std::uint8_t* flag_ = nullptr;
  std::int32_t* position_ = nullptr;
  std::int32_t* count_ = nullptr;
  std::int32_t lowest_ = 0;
  std::int32_t column_ = 0;
  bool columns_ = true;
};

class CInsertColumn : public CInsertBox {
 public:
  // spare is not read.
  void Init(const vcom::CRect& rect, std::uint8_t* flag, std::int32_t* column, std::int32_t* count,
            std::int32_t lowest = 0, std::int32_t spare = 0);
};

class CInsertLine : public CInsertBox {
 public:
  // The row counted from 1; spare is not read.
  void Init(const vcom::CRect& rect, std::uint8_t* flag, std::int32_t* row, std::int32_t* count,
            std::int32_t lowest = 1, std::int32_t spare = 0);
};

class CClearBox : public CBodyBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* choice, std::uint32_t form);
  vcont::CButtonGroup* Choice = nullptr;

 protected:
  bool Accept() override;

 private:
  std::uint32_t* choice_ = nullptr;
};

class CCopyBox : public CBodyBox {
 public:
  void Init(const vcom::CRect& rect, std::uint32_t* paste);
  vcont::CButtonGroup* Choice = nullptr;

 protected:
  bool Accept() override;

 private:
  std::uint32_t* paste_ = nullptr;
};

}  // namespace sw_dlg
