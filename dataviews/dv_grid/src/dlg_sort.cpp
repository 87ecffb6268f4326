// The sort box: the orientation, the three key fields with their order,
// the keys checked against the block on OK, and Enter in a key field
// moving on.
#include <string>

#include "dv_grid/areas.h"
#include "dv_grid/dlg_sort.h"
#include "dv_grid/dlg_struct_texts.h"
#include "dv_grid/texts.h"
#include "views/vdlg.h"

namespace sw_dlg {

namespace {

// Sizes are in the units that Scaled and InitBody take. The key groups are 110 wide and 115 apart,
// so the third ends at 235 + 110 = 345, inside the 352 of the box.
constexpr std::int32_t kSortBoxW = 352, kSortBoxH = 180;
constexpr std::int32_t kSortKeyX[kSortKeys] = {5, 120, 235};
constexpr std::int32_t kSortKeyY = 80;
// Marks a key that was not given. Accept starts all three keys with it and an empty field leaves
// it in place.
constexpr std::int32_t kSortNoKey = -1;

}  // namespace

// Opens with fixed defaults rather than with values from params, which Accept fills on success.
// The block limits are kept because the keys are checked against them.
void CSortBox::Init(const vcom::CRect& rect, sw_dta::CLayerList*, std::int32_t firstRow, std::int32_t firstColumn,
                    std::int32_t lastRow, std::int32_t lastColumn, TParamsRec* params) {
  params_ = params;
  firstRow_ = firstRow, firstColumn_ = firstColumn, lastRow_ = lastRow, lastColumn_ = lastColumn;
  validating_ = true;
  InitBody(rect, kSortBoxW, kSortBoxH, dv_grid_::_SortTitle);
  Orientation = Make<vcont::CButtonGroup>();
  Orientation->Init(Scaled(5, 5, 110, 68), dv_grid_::_Sorting);
  AddButton(Orientation, true, 8, 6, 95, dv_grid_::_Rows);
  AddButton(Orientation, true, 8, 26, 95, dv_grid_::_Cols);
  // Rows is added first, so it is the button preset here and the one whose bit Accept tests.
  // Swapping the two AddButton calls would swap rows and columns in the result.
  Orientation->SetValue(kFirstButton);
  Body->Register(Orientation);
  const char* const titles[kSortKeys] = {dv_grid_::_FirstKey, dv_grid_::_SecondKey, dv_grid_::_ThirdKey};
  char first[13] = {};
  // Cell names count rows from one while the block counts from zero: firstRow 4 is written as row
  // 5, and Accept takes the one off again.
  GetItemName2(firstRow + 1, firstColumn, false, false, first);
  for (std::uint32_t k = 0; k < kSortKeys; ++k) {
    Key[k] = Make<vcont::CEditBox>();
    Key[k]->Init(Scaled(kSortKeyX[k] + 8, kSortKeyY + kGroupTop + 6, 95, 0, kComboHeight), kKeyTextHigh,
                 k == 0 ? first : "");
    // The option and the receiver belong together, as ReceiveEvent waits for the notice this field
    // sends on Enter.
    Key[k]->SetOptions(vcont::eoNotifyOnEnter);
    Key[k]->Receiver = this;
    Body->Register(Key[k]);
    Order[k] = Make<vcont::CButtonGroup>();
    Order[k]->Init(Scaled(kSortKeyX[k], kSortKeyY, 110, 92), titles[k]);
    AddButton(Order[k], true, 8, 30, 95, dv_grid_::_Ascending);
    AddButton(Order[k], true, 8, 50, 95, dv_grid_::_Descending);
    Order[k]->SetValue(kFirstButton);
    Body->Register(Order[k]);
  }
  AddButtons(Body, 263, 5, 42, 80);
}

void CSortBox::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evCommand && event->Code == vcont::ncTextChanged)
    for (vcont::CEditBox* k : Key)
      if (event->Data == k) {
        // Enter in a key field goes on to the next control.
        k->NextView();
        StopEvent(event);
        return;
      }
  CDialogBox::ReceiveEvent(event);
}

// Everything is read into local arrays first, so a refused key leaves the caller's record
// untouched.
bool CSortBox::Accept() {
  const bool rows = (Orientation->GetValue() & kFirstButton) != 0;
  std::int32_t keys[kSortKeys] = {kSortNoKey, kSortNoKey, kSortNoKey};
  std::uint8_t ascending[kSortKeys] = {1, 1, 1};
  for (std::uint32_t k = 0; k < kSortKeys; ++k) {
    const std::string text = Key[k]->Text().substr(0, kKeyTextHigh);
    ascending[k] = (Order[k]->GetValue() & kFirstButton) ? 1 : 0;
    // An empty field is skipped without closing the gap, so key 3 may be set while key 2 stays at
    // kSortNoKey.
    if (text.empty()) continue;
    std::int32_t row = 0, column = 0;
    bool rowAbsolute = false, columnAbsolute = false;
    bool valid = IsTableItem2(kKeyTextHigh, text.c_str(), row, column, rowAbsolute, columnAbsolute);
    // Sorting rows needs a column as key, so the row typed with it is not checked.
    if (valid && rows) {
      valid = column >= firstColumn_ && column <= lastColumn_;
      keys[k] = column;
    } else if (valid) {
      // A block of rows 4 to 9 accepts typed rows 5 to 10.
      valid = row - 1 >= firstRow_ && row - 1 <= lastRow_;
      keys[k] = row - 1;
    }
    if (!valid) {
      const std::string line2 = text + "=";
      vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_KeyError, line2.c_str(), nullptr, vdlg::mbOK,
                         vdlg::miExclamation);
      Key[k]->Select();
      return false;
    }
  }
  // Without a record the keys are still checked, but there is nowhere to store them.
  if (!params_) return true;
  params_->byRows = rows ? 1 : 0;
  params_->key1 = keys[0], params_->ascending1 = ascending[0];
  params_->key2 = keys[1], params_->ascending2 = ascending[1];
  params_->key3 = keys[2], params_->ascending3 = ascending[2];
  return true;
}

bool DoSortBox(view::CNodeView* owner, sw_dta::CLayerList* layers, std::int32_t firstRow, std::int32_t firstColumn,
               std::int32_t lastRow, std::int32_t lastColumn, TParamsRec* params) {
  return RunBox<CSortBox>(owner, layers, firstRow, firstColumn, lastRow, lastColumn, params) == vcore::cmOK;
}

}  // namespace sw_dlg
