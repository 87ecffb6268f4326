// The viewers' browse cell editor of the instrument inspector: a text
// shown in single quotes in an edit box with a browse button beside it.
// The button hands the text (without its quotes) to Browse, which a
// subclass gives its meaning (the data-element picker is one); the base
// changes nothing. The cell writes the text as it stands, or as a string
// literal when it holds the wildcards of a mask.
//
// Ownership: the inspector owns the editor (and each clone); the editor
// holds its edit box and button, registered in it. The context object and
// the button's icons are the creator's. Threads: GUI thread only. Errors:
// none; texts are cut to their fields.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_sdi/edit_panes.h"
#include "views/vcont.h"
#include "views/vtool.h"

namespace vi_dlg {

using qk::BOOLEAN;
using qk::DWORD;
using qk::INT;

// The browse button's command.
inline constexpr DWORD kBrowseCommand = 1127;
inline constexpr DWORD kBrowseValueHigh = 128;
inline constexpr DWORD kBrowseKeyHigh = 255;
inline constexpr INT kBrowseButtonWidth = 26;
inline constexpr INT kBrowsePaneWidth = 120;
inline constexpr INT kBrowseEditHeight = 20;

class CBrowseCellEdit : public qk_sdi::CCellEditPane {
 public:
  CBrowseCellEdit();

  void Init(void* context, DWORD keyHigh, const char* key, DWORD valueHigh, const char* value);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  void Clear() override;
  BOOLEAN IsDefined() override { return Value[0] != 0; }
  BOOLEAN IsModified() override { return Modified; }
  void CreateClone(qk_sdi::CEditPane*& pane) override;
  BOOLEAN Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) override;
  BOOLEAN Deactivate(DWORD high, char* message) override;
  void SetHeight(int height) override;
  void GetSourceText(DWORD high, char* text) override { GetCellString(high, text); }
  void GetCellString(DWORD high, char* text) override;

  // The text without its quotes in and the new text out (high + 1
  // characters); TRUE when it was changed. The base answers FALSE.
  virtual BOOLEAN Browse(DWORD high, char* text);

  void* Context = nullptr;
  // Made by Init.
  vcont::CEditBox EditBox;
  vtool::CToolButton Button;
  // The button's pictures; the creator's, set before Init.
  vgr::TIcon BrowseIcon = nullptr;
  vgr::TIcon BrowseGreyIcon = nullptr;
  char Value[kBrowseValueHigh + 1] = {};
  char Key[kBrowseKeyHigh + 1] = {};
  int Height = -1;
  bool Modified = false;
  bool Built = false;

 protected:
  // A new editor of the same class for CreateClone (subclasses make theirs).
  virtual CBrowseCellEdit* NewClone() const { return new CBrowseCellEdit; }

 private:
  void TakeEditText();
  // The value as the box shows it: in single quotes.
  void ShowValue();
};

// The text trimmed of blanks and tabs, with one leading and one trailing
// "'" removed.
void StripQuotes(DWORD high, char* text);

}  // namespace vi_dlg
