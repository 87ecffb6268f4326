// Small helpers of the table dialogs (module sw_dlg): the bounded stack of
// list elements (the go-to history and others), the real-number count box
// that always shows a fixed number of decimals, and the count boxes that
// show a table position by its name: a column ("A" to "IV"), a cell ("A1")
// and a layer (its name in the table's layer list). The boxes tell their
// owner (ncTextChanged, ncStepUp, ncStepDown) after Enter or an arrow, not
// for each typed character.
//
// Bounds: rows 1 to 8192, columns 0 to 256, where 256 lies one past the
// last column IV and shows as an empty name.
//
// Ownership: the stack owns its elements, blocks of the storage service
// (utilkit::StorageNew) that it releases with rtbase::StorageFree without
// running a destructor; the caller makes an element that way and pushes
// it. A count box edits the caller's numbers through the pointers it was
// given, which must outlive it; the layer box reads the layer list, never
// changes it. Threads: GUI thread only. Errors: none; typed texts that
// name no column, cell or layer keep the last value and show it again.
#pragma once

#include <cstdint>

#include "dv_grid/layers.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "views/vcont.h"

namespace sw_dlg {

// The largest row and column a count box takes.
inline constexpr std::int32_t kCountRows = 8192;
inline constexpr std::int32_t kCountColumns = 256;
// The field of the count boxes holds up to 80 characters; a layer name 32.
inline constexpr std::uint32_t kCountTextHigh = 80;
inline constexpr std::uint32_t kLayerTextHigh = 32;
// The maximum of a stack without a limit.
inline constexpr std::int32_t kUnbounded = -1;

// A stack of list elements, newest on top, at most a maximum of them when
// one is set: a push beyond it frees the oldest.
class CStack {
 public:
  CStack() = default;
  ~CStack() { ClearStack(); }
  CStack(const CStack&) = delete;
  CStack& operator=(const CStack&) = delete;
  // Forgets the elements (without freeing them); the maximum stays.
  void Init();
  void SetMaxItems(std::int32_t maximum) { maximum_ = maximum; }
  void Push(vlist::CListElem* element);
  // Frees the top element (nothing when empty).
  void Pop();
  bool Empty() const { return top_ == nullptr; }
  // Moves the element at a position (1 is the top) to the top.
  void MoveToTop(std::uint32_t position);
  void ClearStack();
  // The top element (it becomes the cursor); FALSE when empty.
  bool GetFirst(vlist::CListElem** element);
  // The element after the cursor; FALSE, the cursor null and the out
  // argument as it was past the last one.
  bool GetNext(vlist::CListElem** element);
  std::int32_t Count() const { return count_; }

 private:
  vlist::CListElem* top_ = nullptr;
  vlist::CListElem* cursor_ = nullptr;
  std::int32_t count_ = 0;
  std::int32_t maximum_ = kUnbounded;
};

// A real-number count box written with a fixed number of decimals
// (1.5 with 2 decimals shows "1.50"). Read and set its value through this
// class's GetValue and SetValue.
class CRealCountBox2 : public vcont::CRealCountBox {
 public:
  void Init(const vcore::TRect& rect, double value, double min, double max, double step, std::uint32_t decimals);
  void StepUp() override;
  void StepDown() override;
  void UpdateText() override;
  double GetValue();
  void SetValue(double value);
  // The value in fixed-point form with the box's decimals becomes its text.
  void RealToText(double value, bool& ok);
  std::uint32_t Places() const { return places_; }

 private:
  std::uint32_t places_ = 0;
  double shown_ = 0;
};

// A column shown by its name. The arrows count it within 0 to 256; Enter
// (or the text command 70) reads the typed name, case-blind and cut to
// the bounds. Commands 70, 71 and 72 of kind 0x1000 sent to the box do
// the same as Enter, the upper and the lower arrow.
class CColumnCountBox : public vcont::CCountBox {
 public:
  // The third argument is the callers' 256; the bounds are fixed.
  void Init(const vcore::TRect& rect, std::int32_t* column, std::int32_t maximum = kCountColumns);
  void ReceiveEvent(vcore::TEvent* event) override;
  void StepUp() override;
  void StepDown() override;
  void SetColumn(std::int32_t column);
  // Reads the field into *column (and the box's column) and shows the
  // name of what was read.
  void GetColumn(std::int32_t* column);
  std::int32_t Column() const { return *column_; }

 protected:
  void EnterPressed() override;

 private:
  std::int32_t* column_ = nullptr;
  std::int32_t own_ = 0;
};

// A cell shown as column name and row ("A1"). The arrows move the column
// fastest, carrying over into the row; Enter reads the typed reference.
class CItemCountBox : public vcont::CCountBox {
 public:
  // Callers pass 8192 and 256; the bounds are fixed. spare is kept, unread.
  void Init(const vcore::TRect& rect, std::int32_t* row, std::int32_t* column, std::int32_t rowLimit = kCountRows,
            std::int32_t columnLimit = kCountColumns, std::int32_t spare = 0);
  void ReceiveEvent(vcore::TEvent* event) override;
  void StepUp() override;
  void StepDown() override;
  void SetItem(std::int32_t row, std::int32_t column);
  // Parses the field: stores row and column when the row digits are a
  // number, then shows the stored reference in every case.
  void GetItem(std::int32_t* row, std::int32_t* column);
  std::int32_t Row() const { return *row_; }
  std::int32_t Column() const { return *column_; }

 protected:
  void EnterPressed() override;

 private:
  std::int32_t* row_ = nullptr;
  std::int32_t* column_ = nullptr;
  std::int32_t own_[2] = {1, 0};
  std::int32_t spare_ = 0;
};

// A layer shown by its name in the table's layer list, within lowest to
// highest (layers count from 1); a typed name is looked up case-blind.
class CLayerCountBox : public vcont::CCountBox {
 public:
  void Init(const vcore::TRect& rect, std::int32_t value, std::int32_t lowest, std::int32_t highest,
            sw_dta::CLayerList* layers);
  void ReceiveEvent(vcore::TEvent* event) override;
  void StepUp() override;
  void StepDown() override;
  void SetValue(std::int32_t value, std::int32_t lowest, std::int32_t highest);
  void SetItem(std::int32_t index);
  // Looks the typed name up: its index when a layer has it, *index as it
  // was otherwise.
  void GetItem(std::int32_t* index);
  std::int32_t Value() const { return value_; }

 protected:
  void EnterPressed() override;

 private:
  std::int32_t value_ = 1, lowest_ = 1, highest_ = 1;
  sw_dta::CLayerList* layers_ = nullptr;
};

}  // namespace sw_dlg
