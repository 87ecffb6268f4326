// The constants and macros editor of a table (module sw_dlg2): the
// entries of one tree of the formula engine as list lines "NAME = value",
// changed ("Opravit", only the value), added ("Přidat"), inserted
// ("Vložit") and deleted ("Smazat") in the list; OK hands every line to
// the owner as a message event (kind 0x2000, command 2505, Data the list
// box that sends it), which rebuilds its constants or macros from the
// list's lines (AtomLines).
//
// A string constant is written between apostrophes, an apostrophe inside
// it doubled ('it''s'), so that the line reads back as the same text. A
// macro is shown with its references made absolute for the editor's cell.
//
// Ownership: DoAtomsEditor makes the window, runs it and frees it; the
// window only points at the tree, the engine and the owner. Threads: the
// GUI thread. Errors: a refused entry is told in a message box
// ("Upozornění") and the fields keep what was typed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv_grid/sw_dlg.h"

namespace sw_expr {
class CTableExprEngine;
struct TValue;
}
namespace vtree {
class CAVLTree;
}

namespace sw_dlg2 {

// The editor's modes and commands.
enum : std::uint32_t { amConstants = 1, amMacros = 2 };
enum : std::uint32_t { cmAtomModify = 2501, cmAtomAdd = 2502, cmAtomInsert = 2503, cmAtomDelete = 2504 };
inline constexpr std::uint32_t cmAtomsApply = 2505;
// The name field's room and the value field's.
inline constexpr std::uint32_t kAtomNameField = 64;
inline constexpr std::uint32_t kAtomValueField = 255;

// A string between apostrophes with its apostrophes doubled, and back
// (FALSE when the text is no such string).
std::string QuoteAtomString(const std::string& text);
bool UnquoteAtomString(const std::string& text, std::string& out);

// The lines of an editor's list box, in order: what the owner of command
// 2505 reads from the event's list box.
std::vector<std::string> AtomLines(const vcont::CListBox& list);

class CAtomsEditor : public sw_dlg::CDialogBox {
 public:
  void Init(const vcom::CRect& rect, view::CEventHandler* owner, vtree::CAVLTree* tree,
            sw_expr::CTableExprEngine* engine, std::uint32_t mode, std::int32_t layer, std::int32_t col1,
            std::int32_t row1, std::int32_t col2, std::int32_t row2);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The list's lines.
  std::vector<std::string> Lines() const;

  vcont::CEditBox* Name = nullptr;
  vcont::CEditBox* Value = nullptr;
  vcont::CListBox* List = nullptr;
  vcont::CButton* Modify = nullptr;
  vcont::CButton* Add = nullptr;
  vcont::CButton* Insert = nullptr;
  vcont::CButton* Delete = nullptr;

 private:
  bool Constants() const { return (mode_ & amConstants) != 0; }
  bool NameOK(bool modifying);
  bool CreateString(std::string& line);
  void SetDialogData();
  void SetListButtons();
  void DeleteLines();
  void Refuse(const char* line1, const char* line2);
  void Apply();
  view::CEventHandler* owner_ = nullptr;
  sw_expr::CTableExprEngine* engine_ = nullptr;
  std::uint32_t mode_ = amConstants;
  std::int32_t layer_ = 1, col1_ = 0, row1_ = 0;
  std::int32_t shown_ = 0;
};

// Runs the editor modally on the host; 4 after OK, 5 otherwise.
std::uint32_t DoAtomsEditor(view::CNodeView* host, view::CEventHandler* owner, vtree::CAVLTree* tree,
                            sw_expr::CTableExprEngine* engine, std::uint32_t mode, std::int32_t layer,
                            std::int32_t col1, std::int32_t row1, std::int32_t col2, std::int32_t row2);

}  // namespace sw_dlg2
