// The cell style dialogs of the table (module sw_dlg): "Nastavení stylu",
// the style pane (built on the font pane) with its box, which edits the
// styles' contents, content flags and hot keys, and the style list editor,
// which adds, renames and removes styles by name.
//
// Records: the table's sw_dta::CStyleList with its ten hot keys (entries
// 1 to 9 for F1 to F9, entry 10 the empty choice; kNoStyle unbound), the
// font list, the number-format list, the caller's style index, a
// list-changed byte and the user colours. A style's font reaches the list
// as soon as it changes and again before another style is chosen; its
// content flags, justification, colours, paper, border and number format
// reach it only on OK (SaveChanges); the hot keys on OK. The list editor
// changes the list at once and sets the list-changed byte.
//
// Ownership, threads and errors: sw_dlg.h. A name already in the list is
// refused with "Jméno stylu již existuje!" (the list-changed byte is set
// all the same).
#pragma once

#include <cstdint>

#include "dv_grid/dlg_colors.h"
#include "dv_grid/dlg_fonts.h"
#include "dv_grid/numbers.h"
#include "dv_grid/styles.h"

namespace sw_dlg {

// The content flags of a style (bits 0 to 6 of its mask), in the order of
// the check boxes' table.
enum : std::uint32_t {
  scFont = 1u << 0,
  scJustify = 1u << 1,
  scBorder = 1u << 2,
  scPattern = 1u << 3,
  scPaperColor = 1u << 4,
  scTextColor = 1u << 5,
  scNumberFormat = 1u << 6,
};
inline constexpr std::uint32_t kContentFlags = 7;
// The buttons of the style pane and of the list editor.
enum : std::uint32_t {
  cmStyleList = 2321,
  cmStyleBorder = 2322,
  cmStylePaper = 2323,
  cmStyleNumber = 2324,
  cmStyleAppend = 2325,
  cmStyleRename = 2326,
  cmStyleRemove = 13,
};
// The window kind of the list editor.
inline constexpr std::uint32_t kEditStyleKind = 2819;
// The hot-key combo's entries: F1 to F9 and the empty choice.
inline constexpr std::uint32_t kHotKeyEntries = sw_dta::kHotKeys;

class CStylePane : public CFontPane {
 public:
  void Init(const vcom::CRect& rect, sw_dta::CStyleList* styles, gr_dta::CFontList* fonts, gr_dta::CNumberList* numbers,
            std::uint32_t* styleIndex, std::uint8_t* listChanged, TUserColors* colours);
  // Selects the hot-key entry bound to the current style (the empty one when none is).
  void SetHotKey();
  void ReceiveEvent(vcore::TEvent* event) override;
  bool SaveChanges() override;
  const std::uint32_t* HotKeys() const { return hotKeys_; }
  const sw_dta::TStyle& Working() const { return working_; }
  vcont::CComboBox *StyleCombo = nullptr, *KeyCombo = nullptr;
  vcont::CCheckBox* Contents[kContentFlags] = {};  // in the order of the bits
  vcont::CCheckBox *HorizontalHeader = nullptr, *VerticalHeader = nullptr;
  vcont::CCheckBox* HorizontalItems[4] = {};  // left, right, centre, several lines
  vcont::CCheckBox* VerticalItems[3] = {};    // top, bottom, middle
  vcolor::CColorBoxWin* Colors = nullptr;

 private:
  // The current style of the list into the pane (Init's steps 1, 4, 7, 8, 10).
  void Load();
  void StoreFont();
  void EnableItems(vcont::CCheckBox* const* items, std::size_t n, bool on);
  std::uint32_t HorizontalGroup() const;
  std::uint32_t VerticalGroup() const;
  void RunStyleList();
  sw_dta::CStyleList* styles_ = nullptr;
  gr_dta::CNumberList* numbers_ = nullptr;
  std::uint32_t* styleIndex_ = nullptr;
  std::uint8_t* listChanged_ = nullptr;
  TUserColors* colours_ = nullptr;
  std::uint32_t current_ = 0;
  sw_dta::TStyle working_{};
  vgr::TPaper paper_;
  TBorder2 border_{};
  std::uint32_t numberFormat_ = 0;
  std::uint32_t hotKeys_[sw_dta::kHotKeys] = {};
};

class CStyleBox : public CPaneBox {
 public:
  void Init(const vcom::CRect& rect, sw_dta::CStyleList* styles, gr_dta::CFontList* fonts, gr_dta::CNumberList* numbers,
            std::uint32_t* styleIndex, std::uint8_t* listChanged, TUserColors* colours);
};

class CEditStyleBox : public CDialogBox {
 public:
  void Init(const vcom::CRect& rect, sw_dta::CStyleList* styles, std::uint8_t* listChanged);
  void ReceiveEvent(vcore::TEvent* event) override;
  vcont::CEditBox* Name = nullptr;
  vcont::CListBox* Names = nullptr;
  vcont::CButton *Append = nullptr, *Rename = nullptr, *Remove = nullptr;

 private:
  void SelectEntry(std::int32_t index);
  bool Taken(const std::string& name);
  sw_dta::CStyleList* styles_ = nullptr;
  std::uint8_t* listChanged_ = nullptr;
};

}  // namespace sw_dlg
