// The inspector's cell of a duration, the print setup's time_interval: the
// viewers' duration combo box over the whole cell (typed as "1d, 2h, 3m,
// 4s", or set in its drop-down pane of days, hours, minutes and seconds).
// The cell keeps the duration text and its default; it is written to the
// source as a string literal, a bare whole number getting "s" (seconds).
// A text that comes out empty falls back to the default when the cell is
// left.
//
// Ownership: the inspector owns the cell (and each clone); the cell owns
// its combo box, registered in it. Threads: GUI thread only. Errors: none;
// a text the duration parser refuses counts as empty, texts are cut to
// their fields.
#pragma once

#include "qk/types.h"
#include "qk_sdi/edit_panes.h"
#include "vi_dlg/duration.h"

namespace vi_aldlg {

using qk::BOOLEAN;
using qk::DWORD;

inline constexpr DWORD kIntervalTextHigh = 255;
inline constexpr int kIntervalCellWidth = 120;
inline constexpr int kIntervalComboHeight = 10;

class CIntervalCellEdit : public qk_sdi::CCellEditPane {
 public:
  CIntervalCellEdit();
  ~CIntervalCellEdit() override;
  // The key, the hint (the drop-down pane's caption), the duration text
  // and the text of the default duration.
  void Init(DWORD keyHigh, const char* key, DWORD hintHigh, const char* hint, DWORD valueHigh, const char* value,
            DWORD defaultHigh, const char* defaultText);
  void Done() override;

  BOOLEAN IsDefined() override { return Value[0] != 0; }
  // The box's duration differs from the kept one (compared as days,
  // hours, minutes and seconds); the answer is kept.
  BOOLEAN IsModified() override;
  void CreateClone(qk_sdi::CEditPane*& pane) override;
  BOOLEAN Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) override;
  BOOLEAN Deactivate(DWORD high, char* message) override;
  void WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) override;
  void SetHeight(int height) override;
  void GetSourceText(DWORD high, char* text) override { GetCellString(high, text); }
  void GetCellString(DWORD high, char* text) override;

  vi_dlg::CDurationCombo* Combo = nullptr;
  char Value[kIntervalTextHigh + 1] = {};
  char DefaultText[kIntervalTextHigh + 1] = {};
  char Key[kIntervalTextHigh + 1] = {};
  char Hint[kIntervalTextHigh + 1] = {};
  int Height = -1;
  bool Modified = false;
};

// Two duration texts stand for the same duration.
bool SameDuration(const char* a, const char* b);

}  // namespace vi_aldlg
