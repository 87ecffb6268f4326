// The property views of the attribute sheets (namespace qk_desc): the
// editor a sheet places in a cell for one attribute of a data element or
// section (CreateView), and the reading of the edited value back from it
// (ReadDataFromView).
//
// This is their smallest form: every attribute gets a one-line edit box
// holding its text, and reading back gives the box's text whole. The
// editors by syntax token and exclusive class (combo boxes, count boxes,
// the pop-up boxes of server lists, client access and history periods)
// are still to come; the sheets call these two and nothing else.
//
// Ownership: the view belongs to the caller (the sheet registers it and
// ends it: Done, then delete). Threads: the GUI thread. Errors: FALSE with
// a message in the error buffer; a view that is not one of these reads
// back as FALSE.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "rtbase/str.h"
#include "views/vcont.h"

namespace qk_expr {
class CExpressionEngine;
}

namespace qk_desc {

// The longest attribute text a view takes.
inline constexpr DWORD kPropertyTextHigh = 8191;

// The view of an attribute over rect, holding the text (textHigh: its
// highest index); flag: the sheet's option bit 1 (kept for the editors to
// come).
inline view::CView* CreateView(const vcore::TRect& rect, qk_expr::CExpressionEngine*, DWORD textHigh,
                               const char* text, TSyntaxToken, std::uint64_t, TExclusiveAttributes, DWORD,
                               const char*, bool, DWORD, char*) {
  auto* box = new vcont::CEditBox;
  const std::string initial = text != nullptr ? std::string(text, rtbase::StrLength(textHigh, text)) : std::string();
  box->Init(rect, kPropertyTextHigh, initial.c_str());
  return box;
}

// The text the view holds, whole.
inline bool ReadDataFromView(view::CView* view, qk_expr::CExpressionEngine*, TSyntaxToken, std::uint64_t,
                             TExclusiveAttributes, DWORD, const char*, std::string& result, DWORD errHigh,
                             char* err) {
  auto* box = dynamic_cast<vcont::CEditBox*>(view);
  if (box == nullptr) {
    if (err != nullptr && errHigh > 0) err[0] = 0;
    return false;
  }
  result = box->Text();
  return true;
}

}  // namespace qk_desc
