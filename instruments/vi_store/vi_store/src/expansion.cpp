// The template expansion the alarm and the journal share
// (vi_store/expansion.h): the listing file, the name substitution and the
// mask searches.
#include "vi_store/expansion.h"

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_odbc/descriptor.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"

using namespace qk::literals;

namespace vi_store {

namespace {

using vi_frame::TextHigh;

// The share mode of a listing: others may read it.
constexpr DWORD kShareRead = 1;
// The highest index of an element's name in the listing.
constexpr DWORD kElementNameHigh = 128;
QK_RECORD(_Created, " byl vytvořen");

// Every occurrence of the marker replaced; the inserted text is not
// searched again for this marker.
void ReplaceOne(char* field, DWORD high, std::string_view marker, const std::string& by) {
  std::string s(field), out;
  // Only the copy in s is searched, while the result grows in out. With field "a\$b\$", marker
  // "\$" and by "X", the first hit at 1 adds "aX" and moves at to 3, the hit at 4 adds "bX", and
  // the search from 6 finds nothing, so the empty rest ends the loop with "aXbX".
  for (std::size_t at = 0;;) {
    const std::size_t found = s.find(marker, at);
    if (found == std::string::npos) {
      out += s.substr(at);
      break;
    }
    out += s.substr(at, found - at) + by;
    at = found + marker.size();
  }
  rtbase::StrAssign(high, field, TextHigh(out.c_str()), out.c_str());
}

}  // namespace

// --- The listing -------------------------------------------------------------------------------

void CreateListing(qk_vinst::CInstrument& instrument, const std::string& title, rtbase::HFILE& file) {
  // A listing left open from an earlier run is closed first, so file must hold either an open
  // handle or INVALID_FILE on entry.
  CloseListing(file);
  const std::string name = title + ".log";
  // Lengths are passed as the highest index, so "a.log" gives 4. The suffix keeps the name from
  // being empty, so the subtraction cannot wrap.
  const DWORD n = DWORD(name.size() - 1);
  FIOR::CRed2A* red = instrument.PRed;
  file = red != nullptr ? red->Create(n, name.c_str(), kShareRead) : rtbase::RedCreate(n, name.c_str(), kShareRead);
  ListingLine(file, title);
  char path[qk_odbc::kPathHigh + 1] = "";
  // The message shows the resolved path. Without a PRed, or when Resolve fails, the bare file name
  // stands in for it.
  if (red == nullptr || !red->Resolve(n, name.c_str(), qk_odbc::kPathHigh, path))
    rtbase::StrAssign(qk_odbc::kPathHigh, path, n, name.c_str());
  const std::string message = std::string(path) + _Created;
  instrument.AddLogMessage(qk_vinst::lkDebug, false, TextHigh(message.c_str()), message.c_str());
}

void CloseListing(rtbase::HFILE& file) {
  if (file != rtbase::INVALID_FILE) rtbase::FileClose(file);
  // Resetting the handle makes a second close harmless and turns later ListingLine calls into
  // no-ops.
  file = rtbase::INVALID_FILE;
}

void ListingLine(rtbase::HFILE file, const std::string& line) {
  if (file == rtbase::INVALID_FILE) return;
  const std::string text = line + "\r\n";
  rtbase::FileWrite(file, DWORD(text.size() - 1), text.data(), DWORD(text.size()));
}

// Keyword "file" with text "x" gives "    file = 'x';", indented by four blanks.
std::string QuotedEntry(const char* keyword, const char* text) {
  return std::string("    ") + keyword + " = '" + text + "';";
}

std::string ElementName(qk_expr::CDataElement* element) {
  char name[kElementNameHigh + 1] = "";
  if (element != nullptr) element->GetName(kElementNameHigh, name, false);
  return name;
}

// --- Substitution ------------------------------------------------------------------------------

void SubstituteNames(char* text, DWORD high, const std::string& name, const std::string& id,
                     const std::string& comment) {
  // The three passes run one after another on the same buffer, so a marker brought in by an
  // earlier value is expanded by a later pass. With name "A\#" and id "7", the text "\$" becomes
  // "A\#" and then "A7". Changing the order changes such results.
  ReplaceOne(text, high, "\\$", name);
  ReplaceOne(text, high, "\\#", id);
  ReplaceOne(text, high, "\\@", comment);
}

// --- Mask searches -----------------------------------------------------------------------------

CMaskSearch::CMaskSearch(qk_vinst::CInstrument& instrument, const char* mask, TFits fits,
                         qk_expr::TDEParseData* sharedCursor)
    : instrument_(instrument), mask_(mask), fits_(std::move(fits)), cursor_(sharedCursor ? sharedCursor : &own_) {}

// Pass first as true to start a search and false to go on from the position kept in the cursor.
// The found reference is set only when the result is true.
bool CMaskSearch::Find(bool first, qk_expr::CDataElement*& found) {
  qk_comp::CCompiler* c = instrument_.PCompiler;
  if (c == nullptr) return false;
  const DWORD high = TextHigh(mask_);
  qk_expr::TDEParseData& pd = *cursor_;
  for (;;) {
    qk_expr::CIdTreeElem* e = nullptr;
    bool ok = false;
    if (first) {
      qk_expr::CDataElement* channel = nullptr;
      // Channels are tried first, then variables, then arrays, and the first kind that matches
      // supplies the starting element.
      ok = c->GetFirstMaskChannel(pd, high, mask_, channel);
      e = channel;
      if (!ok) ok = c->GetFirstMaskVariable(pd, high, mask_, e);
      if (!ok) ok = c->GetFirstMaskArray(pd, high, mask_, e);
      // Without this, an element skipped below would restart the search and be met again without
      // end.
      first = false;
    } else {
      ok = c->GetNextMaskElement(pd, high, mask_, e);
    }
    if (!ok || e == nullptr) return false;
    // The downcast below is valid only for data elements, so other tree elements are passed over.
    if (!(e->GetIdKind() & qk_expr::ikDataElement)) continue;
    auto* d = static_cast<qk_expr::CDataElement*>(e);
    // This runs before the filter, so elements that fits_ turns down are entered in the list for
    // reading too.
    instrument_.AddToDataElementList(qk_vinst::deRead, d, 0, nullptr);
    if (fits_ && !fits_(*d)) continue;
    found = d;
    return true;
  }
}

}  // namespace vi_store
