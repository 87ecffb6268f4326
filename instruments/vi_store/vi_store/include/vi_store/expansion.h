// The expansion of templates that the alarm and the journal share: the
// searches of the compiler's name masks, the substitution of an element's
// name, identifier and comment into an item's text, and the expansion
// listing file ("alarm NAME.log", "journal NAME.log") with its lines.
//
// Ownership: a listing's handle belongs to the caller, who closes it. A
// search borrows the instrument and its mask. Threads: the GUI thread, at
// the end of a reading. Errors: a listing that cannot be created leaves
// its handle invalid, and its lines are then dropped.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "qk/types.h"
#include "qk_expr/element.h"
#include "qk_vinst/instrument.h"
#include "rtbase/file.h"

namespace vi_store {

using qk::DWORD;

// The expansion listing: title + ".log" made through the instrument's
// redirection (readable by others), its first line the title, and the
// resolved path + " byl vytvořen" in the debug log.
void CreateListing(qk_vinst::CInstrument& instrument, const std::string& title, rtbase::HFILE& file);
// One line (CR LF); nothing without a file.
void ListingLine(rtbase::HFILE file, const std::string& line);
void CloseListing(rtbase::HFILE& file);
// A template's own entry in the listing: four blanks, keyword = 'text';
std::string QuotedEntry(const char* keyword, const char* text);
// An element's name as the listing gives it (at most 128 characters).
std::string ElementName(qk_expr::CDataElement* element);

// Every occurrence of "\$", then of "\#", then of "\@" replaced by name,
// id and comment; the text cut to its capacity. A pass does not search
// what it inserted itself, a later pass does.
void SubstituteNames(char* text, DWORD high, const std::string& name, const std::string& id,
                     const std::string& comment);

// The matches of one name mask: a first search asks for the first
// channel, then variable, then array; a next one for the next element
// after the cursor. Every element found is registered with the instrument
// (read); those fits refuses are passed over. The cursor is the search's
// own, or one that several searches share.
class CMaskSearch {
 public:
  using TFits = std::function<bool(const qk_expr::CDataElement& element)>;
  CMaskSearch(qk_vinst::CInstrument& instrument, const char* mask, TFits fits,
              qk_expr::TDEParseData* sharedCursor = nullptr);
  bool Given() const { return mask_[0] != 0; }
  bool Find(bool first, qk_expr::CDataElement*& found);

 private:
  qk_vinst::CInstrument& instrument_;
  const char* mask_;
  TFits fits_;
  qk_expr::TDEParseData own_{};
  qk_expr::TDEParseData* cursor_;
};

}  // namespace vi_store
