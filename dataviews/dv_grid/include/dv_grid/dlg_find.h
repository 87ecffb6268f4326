// The find and replace box of the table (module sw_dlg): "Nalezení" asks
// for the text to find, "Nahrazení" also for the replacement, both with
// the options word and offering earlier texts from history lists.
//
// The options word, one bit per choice in the order the box adds them:
// bits 0 to 4 the check boxes ("Ignorovat velikost", "Data", "Vzorce",
// and in the replace form only "S dotazem", "Nahradit vše"), bits 5 to 7
// the range, bits 8 and 9 the direction; the others are written 0, so the
// find form clears bits 3 and 4. The histories (newest first, at most 16)
// take a confirmed text at the front unless it is empty or already there
// (it then keeps its place). Cancel and the close box (5) change nothing.
//
// Ownership: the texts, the word and the lists are the caller's; the box
// adds elements of the storage service to the lists and frees the oldest
// it drops. Threads and errors: sw_dlg.h.
#pragma once

#include <cstdint>

#include "dv_grid/dlg_bodybox.h"
#include "utilkit/list.h"

namespace sw_dlg {

// One text of a history list (259 characters and the terminator).
class CTextListElem : public vlist::CBListElem {
 public:
  char text[260] = {};
};

inline constexpr std::uint32_t kFindTextHigh = 255;
inline constexpr std::uint32_t kHistoryMax = 16;
// The fields of the options word.
enum : std::uint32_t {
  foIgnoreCase = 1u << 0,
  foData = 1u << 1,
  foFormulas = 1u << 2,
  foAsk = 1u << 3,
  foReplaceAll = 1u << 4,
  foFromCursor = 1u << 5,
  foMarked = 1u << 6,
  foWhole = 1u << 7,
  foForward = 1u << 8,
  foBackward = 1u << 9,
};
// The window kind of the find box.
inline constexpr std::uint32_t kFindKind = 0xB02;

// Puts a text at the front of a history of at most kHistoryMax texts: an
// empty text, or one the list holds already, changes nothing.
void AddToHistory(vlist::CBList& list, const char* text);

class CFindDialog : public CBodyBox {
 public:
  // The two highest indices only bound the texts shown; the texts the
  // box writes are at most 255 characters (buffers of 256 bytes).
  void Init(const vcom::CRect& rect, std::uint32_t findHigh, char* findText, std::uint32_t replaceHigh,
            char* replaceText, std::uint32_t* options, vlist::CBList* findHistory, vlist::CBList* replaceHistory,
            bool replaceForm);
  vcont::CComboBox* Find = nullptr;
  vcont::CComboBox* ReplaceWith = nullptr;  // null in the find form
  vcont::CButtonGroup* Options = nullptr;
  vcont::CButtonGroup* Scope = nullptr;
  vcont::CButtonGroup* Direction = nullptr;

 protected:
  bool Accept() override;

 private:
  char* findText_ = nullptr;
  char* replaceText_ = nullptr;
  std::uint32_t* options_ = nullptr;
  vlist::CBList* findHistory_ = nullptr;
  vlist::CBList* replaceHistory_ = nullptr;
  bool replace_ = false;
};

bool DoFindDialog(view::CNodeView* owner, char* findText, char* replaceText, std::uint32_t* options,
                  vlist::CBList* findHistory, vlist::CBList* replaceHistory, bool replaceForm);

}  // namespace sw_dlg
