// The viewers' cell editors of the instrument inspector:
//  - CBrowseCellEdit: a text shown in single quotes in an edit box with a
//    browse button beside it. The button hands the text (without its
//    quotes) to Browse, which a subclass gives its meaning (the
//    data-element picker is one); the base changes nothing. The cell
//    writes the text as it stands, or as a string literal when it holds
//    the wildcards of a mask.
//  - CChoiceCellEdit: a duration chosen in the duration combo box, written
//    as a string literal ("90" typed is written '90s'); an emptied box
//    falls back to the default duration when the cell is left. It is
//    defined while it holds a duration, the default one as well, so that
//    the source written from the inspector states it.
//  - CListCellEdit: a text chosen from a list-only combo box whose items a
//    subclass fills (FillList), written as a string literal; it reports
//    itself modified always, so the inspector takes the choice back. It
//    is defined while it holds a text; an empty one takes the list's
//    first item when the list is shown, and is then written as well.
//
// Ownership: the inspector owns the editor (and each clone); the editor
// holds its boxes and button, registered in it. The context object and
// the button's icons are the creator's. The instrument handed to Activate
// is the inspector's (a clone it makes and disposes for a CListCellEdit,
// whose option poNeedsClone asks for one): an editor only reads it while
// it is activated and keeps no pointer to it. Threads: GUI thread only.
// Errors: none; texts are cut to their fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_sdi/edit_panes.h"
#include "views/vcont.h"
#include "views/vtool.h"
#include "vi_dlg/duration.h"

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
  CDialogToolButton Button;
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

inline constexpr DWORD kChoiceTextHigh = 255;
inline constexpr INT kChoicePaneWidth = 120;
inline constexpr INT kChoiceComboHeight = 10;

class CChoiceCellEdit : public qk_sdi::CCellEditPane {
 public:
  CChoiceCellEdit();

  // The key, the box's hint (the drop-down pane's caption), the duration
  // text and the default duration text.
  void Init(DWORD keyHigh, const char* key, DWORD hintHigh, const char* hint, DWORD valueHigh, const char* value,
            DWORD defaultHigh, const char* defaultText);
  void Done() override;

  // A duration is held (the default counts: it is written too).
  BOOLEAN IsDefined() override { return Value[0] != 0; }
  // The box's duration differs from the held one (compared as days,
  // hours, minutes and seconds); the answer is kept.
  BOOLEAN IsModified() override;
  void CreateClone(qk_sdi::CEditPane*& pane) override;
  BOOLEAN Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) override;
  // The box's duration becomes the value; an empty one the default.
  BOOLEAN Deactivate(DWORD high, char* message) override;
  void WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) override;
  void SetHeight(int height) override;
  void GetSourceText(DWORD high, char* text) override { GetCellString(high, text); }
  // The box's duration as a string literal; a bare whole number of
  // seconds gets its "s".
  void GetCellString(DWORD high, char* text) override;

  CDurationCombo Combo;
  char Value[kChoiceTextHigh + 1] = {};
  char DefaultText[kChoiceTextHigh + 1] = {};
  char Key[kChoiceTextHigh + 1] = {};
  char Hint[kChoiceTextHigh + 1] = {};
  int Height = -1;
  bool Modified = false;
  bool Built = false;
};

inline constexpr DWORD kListValueHigh = 63;
inline constexpr DWORD kListKeyHigh = 255;
inline constexpr INT kListPaneWidth = 380;
inline constexpr INT kListPaneHeight = 15;
// The list-only combo box's style.
inline constexpr std::uint32_t kListComboStyle = 0x40000;

class CListCellEdit : public qk_sdi::CCellEditPane {
 public:
  CListCellEdit();

  void Init(void* context, DWORD keyHigh, const char* key, DWORD valueHigh, const char* value);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  // The value emptied and undefined, the list's items removed.
  void Clear() override;
  BOOLEAN IsDefined() override { return Value[0] != 0; }
  BOOLEAN IsModified() override { return 1; }
  void CreateClone(qk_sdi::CEditPane*& pane) override;
  // The list filled from the instrument when one is given.
  BOOLEAN Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) override;
  // The selected item's text becomes the value.
  BOOLEAN Deactivate(DWORD high, char* message) override;
  void SetHeight(int height) override;
  void GetSourceText(DWORD high, char* text) override { GetCellString(high, text); }
  void GetCellString(DWORD high, char* text) override;

  // Fills the combo box from the context (Init) or the activated
  // instrument (Activate); the base adds nothing.
  virtual void FillList(void* context);

  void* Context = nullptr;
  vcont::CComboBox Combo;
  char Value[kListValueHigh + 1] = {};
  char Key[kListKeyHigh + 1] = {};
  int Height = -1;
  bool Modified = false;
  bool Built = false;

 protected:
  // A new editor of the same class for CreateClone (subclasses make theirs).
  virtual CListCellEdit* NewClone() const { return new CListCellEdit; }
  // The combo box's items replaced by the names in their order; the item
  // equal to the value selected, or the first one, whose text then becomes
  // the value when it was empty.
  void ShowNames(const std::vector<std::string>& names);
};

// The text trimmed of blanks and tabs, with one leading and one trailing
// "'" removed.
void StripQuotes(DWORD high, char* text);

}  // namespace vi_dlg
