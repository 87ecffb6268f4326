// The column content of the alarm tables as the engineer edits it: the
// names lists of the two organisations, a column layout turned into its
// text and back, and the inspector's cell of list_content and
// aggregate_content (an editable combo box whose drop-down opens a pane
// with the available names and the chosen ones, add, remove and four move
// buttons).
//
// A layout holds the 0-based positions of names in a ";"-separated names
// list; it ends at its first -1 or after kLayoutSize entries.
//
// Ownership: the cell owns its combo box; a pane lives for one modal run
// of the combo's drop-down and is disposed of by it. Threads: GUI thread.
// Errors: none; names that are not in the list, repeated names and what
// follows an empty item are dropped when a text is parsed.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdiv/property_pane.h"
#include "vi_aldlg/model.h"
#include "views/vcont.h"

namespace vi_aldlg {

using qk::BOOLEAN;
using qk::DWORD;
using qk::INT;

inline constexpr DWORD kNamesHigh = 511;
inline constexpr DWORD kContentTitleHigh = 127;
inline constexpr DWORD kContentKeyHigh = 127;
// The names lists given to the editor, and their entry limits.
inline constexpr char kListNames[] =
    "icon;name;alarm_kind;event_kind;alarm_state;text;alarm_id;priority;operator;date;time;value";
inline constexpr char kAggregateNames[] =
    "icon;name;alarm_kind;event_kind;alarm_state;text;alarm_id;priority;rise_operator;rise_date;rise_time;"
    "rise_value;finish_operator;finish_date;finish_time;finish_value;confirm_operator;confirm_date;confirm_time;"
    "confirm_value;";
inline constexpr DWORD kListLimit = 12;
inline constexpr DWORD kAggregateLimit = 19;
// The aggregate organisation never offers event_kind.
inline constexpr DWORD kAggregateExcluded = 1u << kColEventKind;

using TLayout = INT[kLayoutSize];

// The position of a name in the list (items trimmed; an empty item ends
// the search).
bool FindNameIndex(const char* names, const char* name, DWORD& position);
// The names of the layout's entries up to its first -1 and at most limit
// of them, joined by ", " (cut at high).
void IndexesToNames(const char* names, const TLayout& layout, DWORD limit, DWORD high, char* text);
// The layout of a text of names separated by ",": unknown and repeated
// names are skipped, the first empty item ends the parse.
void NamesToIndexes(const char* names, const char* text, TLayout& layout);

// The commands of the content pane's buttons and the framework's codes it
// answers.
inline constexpr DWORD kCmdContentAdd = 1130;
inline constexpr DWORD kCmdContentRemove = 1131;
inline constexpr DWORD kCmdContentUp = 1212;
inline constexpr DWORD kCmdContentDown = 1213;
inline constexpr DWORD kCmdContentTop = 2012;
inline constexpr DWORD kCmdContentBottom = 2013;
// The icons of the buttons: add, remove, up, down, top, bottom.
inline constexpr DWORD kContentIcons[6] = {1079, 1080, 1081, 1082, 1083, 1084};

// The pane of the names: "Dostupné prvky" (the names not chosen, those
// chosen disabled) and "Obsah seznamu" (the chosen names in order).
class CContentEditPane : public qk_sdiv::CPropertyPane {
 public:
  void Init(const vcore::TRect& rect, DWORD titleHigh, const char* title, DWORD namesHigh, const char* names,
            DWORD excluded, bool tall, DWORD limit, const TLayout& layout);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The chosen names as a layout.
  void ReadLayout(TLayout& layout) const;
  void UpdateButtons();
  void AddSelected();
  void RemoveSelected();
  void UnmarkAll();

  vcont::CListBox Available;
  vcont::CListBox Content;
  vcont::CSelectableText AvailableCaption;
  vcont::CSelectableText ContentCaption;
  DWORD Limit = kListLimit;
  char Names[kNamesHigh + 1] = {};
  bool Tall = false;
  char Title[kContentTitleHigh + 1] = {};
  // Add, remove, up, down, top, bottom.
  vcont::CIconButton Buttons[6];
  bool Built = false;

 private:
  void Move(DWORD command);
};

// The cell's combo box: the layout shown as its text, parsed back from
// what was typed; its drop-down runs the content pane.
class CContentComboBox : public vcont::CComboBox {
 public:
  void Init(const vcore::TRect& rect, DWORD titleHigh, const char* title, DWORD namesHigh, const char* names,
            DWORD excluded, bool tall, DWORD limit, const TLayout& layout);
  void ReceiveEvent(vcore::TEvent* event) override;
  void DoListBox() override;
  void ShowLayout();
  void ReadText(TLayout& layout);

  TLayout Layout = {};
  char Names[kNamesHigh + 1] = {};
  char Title[kContentTitleHigh + 1] = {};
  DWORD Limit = kListLimit;
  bool Tall = false;
  DWORD Excluded = 0;
};

class CContentCellEdit : public qk_sdi::CCellEditPane {
 public:
  CContentCellEdit();
  ~CContentCellEdit() override;
  void Init(DWORD keyHigh, const char* key, DWORD hintHigh, const char* hint, DWORD namesHigh, const char* names,
            DWORD excluded, bool tall, DWORD limit, const TLayout& layout);
  void Done() override;

  BOOLEAN IsDefined() override { return Layout[0] != kNoColumn; }
  BOOLEAN IsModified() override;
  void CreateClone(qk_sdi::CEditPane*& pane) override;
  BOOLEAN Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) override;
  BOOLEAN Deactivate(DWORD high, char* message) override;
  void WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) override;
  void SetHeight(int height) override;
  void GetSourceText(DWORD high, char* text) override { GetCellString(high, text); }
  void GetCellString(DWORD high, char* text) override;

  CContentComboBox* Combo = nullptr;
  TLayout Layout = {};
  char Names[kNamesHigh + 1] = {};
  char Hint[kContentTitleHigh + 1] = {};
  char Key[kContentKeyHigh + 1] = {};
  DWORD Limit = kListLimit;
  bool Tall = false;
  DWORD Excluded = 0;
  bool Modified = false;
  int ComboHeight = -1;
};

// What the inspector's combo cells share: the cell's source text written
// when it is defined or the enumerator asks for undefined entries, the
// combo box given the cell's height (-1: none set), and its end.
void WriteComboCell(qk_sdi::CCellEditPane& cell, DWORD high, qk_desc::CPropertiesEnumerator* enumerator);
void SetComboCellHeight(vcont::CComboBox* combo, int height);
// Ends the combo box registered in a cell and forgets it.
template <class TCombo>
void DisposeCellCombo(qk_sdi::CCellEditPane& cell, TCombo*& combo) {
  if (combo == nullptr) return;
  combo->Done();
  cell.Forget(combo);
  delete combo;
  combo = nullptr;
}

// The pane's place on the screen under (or, near the screen's bottom,
// above) a combo box whose bottom-left corner is at (x, bottom) and whose
// height is comboHeight: its top, and whether it opens above.
INT ContentPaneTop(INT bottom, INT comboHeight, INT paneHeight, INT screenDepth, bool& above);

}  // namespace vi_aldlg
