// The viewers' source value readers, the data-element reference and the
// entry block of a data group, the closing keyword and the keyword tables.
#include "vi_dlg/readers.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "qk_net/value.h"
#include "qk_net/valuetext.h"
#include "rtbase/convert.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "vi_cdeview/form.h"
#include "vi_dlg/names.h"
#include "views/vtape.h"

namespace vi_dlg {

namespace {

// Reads viewer descriptions from a CInstrument's token stream and turns words, numbers and values
// into viewer settings. The ReadEqu functions take one "= value ;" tail per call; ReadItemBlock
// loops over keywords, calls them for the values and builds one group item, with ReadEquElementRef
// for its element name. Strings travel as a char buffer with its highest index, not its size, so
// 256 bytes go with 255. A false result stops the calling reader, and err is the buffer handed
// down for the message. The rest maps words to numbers by their place in semicolon lists and
// formats sample values as text.
constexpr char kEndPrefix[] = "end_";
// The identifier and token texts the readers copy.
constexpr DWORD kWordHigh = 255;
constexpr DWORD kElementNameHigh = 255;

const char* ExpectedLBracket() { return "Očekávána ["_cz; }
const char* ExpectedRBracket() { return "Očekávána ]"_cz; }
const char* IndexOutOfRange() { return "Index do pole mimo definovamý rozsah:"_cz; }

void Put(DWORD high, char* err, const char* text) { rtbase::StrAssign(high, err, kWordHigh, text); }

// The words of the keyword tables, each at its number.
constexpr char kChartTypes[] = "line;marker;line_marker;stairs";
// A word's number is its place counted from 0, so "dash_dot" is 3. Inserting a word anywhere but
// at the end would renumber those after it.
constexpr char kLineStyles[] = "full;dash;dot;dash_dot;dash_dot_dot";
constexpr char kUserRights[] = "none;mask;all";
constexpr char kZoomings[] = "proportion;maximize";
constexpr char kIntervalTypes[] = "default;fixed;user";
constexpr char kTimeZones[] = "locale;utc";

// value is filled on a miss too, with the fallback, so callers that ignore the result still get a
// usable number.
bool Lookup(const char* names, DWORD high, const char* word, DWORD fallback, DWORD& value) {
  const INT i = ListIndex(names, high, word);
  value = i >= 0 ? DWORD(i) : fallback;
  return i >= 0;
}

}  // namespace

// Cuts words off the front of the list until the wanted one leads it: number 1 in "full;dash;dot"
// drops "full;" and then copies "dash". A number past the last word gives an empty word and false.
bool ListWord(const char* names, DWORD number, DWORD high, char* word) {
  std::string_view list(names);
  for (DWORD k = 0;; ++k) {
    const std::size_t end = list.find(';');
    if (k == number) {
      const std::string_view w = list.substr(0, end);
      // The view has no terminating zero at the word's end, so the source limit, size minus one,
      // is what stops the copy. An empty word would make that limit wrap around, hence the 0 and
      // the explicit clearing on the next line.
      rtbase::StrAssign(high, word, DWORD(w.size() - (w.empty() ? 0 : 1)), w.data());
      if (w.empty()) word[0] = 0;
      return !w.empty();
    }
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  word[0] = 0;
  return false;
}

// Compares whole words with case, so "dash" finds 1 and does not stop at "dash_dot", while "Dash"
// gives -1. The last word has no semicolon after it; it is compared before the loop gives up.
INT ListIndex(const char* names, DWORD high, const char* word) {
  const std::string_view w(word, rtbase::StrLength(high, word));
  std::string_view list(names);
  for (INT k = 0;; ++k) {
    const std::size_t end = list.find(';');
    if (list.substr(0, end) == w) return k;
    if (end == std::string_view::npos) return -1;
    list.remove_prefix(end + 1);
  }
}

// --- keyword = value ; -------------------------------------------------------------------

bool ReadEquInteger(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, INT& value,
                    DWORD& constElem) {
  // The chain stops at the first step that fails. If just the semicolon is missing, value has
  // already been written, so a caller may use it on a true result only.
  return in->ReadEqu(errHigh, err) && in->ReadInteger(errHigh, err, constAllowed, value, constElem) &&
         in->ReadSemicolon(errHigh, err);
}

bool ReadEquCardinal(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, DWORD& value,
                     DWORD& constElem) {
  return in->ReadEqu(errHigh, err) && in->ReadCardinal(errHigh, err, constAllowed, value, constElem) &&
         in->ReadSemicolon(errHigh, err);
}

bool ReadEquReal(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, double& value,
                 DWORD& constElem) {
  return in->ReadEqu(errHigh, err) && in->ReadReal(errHigh, err, constAllowed, value, constElem) &&
         in->ReadSemicolon(errHigh, err);
}

// textHigh is the highest index of text, which is why callers pass sizeof minus one. ReadItemBlock
// reads straight into the item's fields this way and drops the whole item on a fault.
bool ReadEquString(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, DWORD textHigh,
                   char* text, DWORD& constElem) {
  return in->ReadEqu(errHigh, err) && in->ReadString(errHigh, err, constAllowed, textHigh, text, constElem) &&
         in->ReadSemicolon(errHigh, err);
}

// There is no constant form of an identifier here, hence no constAllowed or constElem.
bool ReadEquIdentifier(qk_vinst::CInstrument* in, DWORD errHigh, char* err, DWORD nameHigh, char* name) {
  return in->ReadEqu(errHigh, err) && in->ReadIdentifier(errHigh, err, nameHigh, name) &&
         in->ReadSemicolon(errHigh, err);
}

bool ReadEquBoolean(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, BYTE& flag,
                    DWORD& constElem) {
  return in->ReadEqu(errHigh, err) && in->ReadBoolean(errHigh, err, constAllowed, flag, constElem) &&
         in->ReadSemicolon(errHigh, err);
}

// Looks at the next token without taking it (last argument true) and takes it only if the kind
// fits. On a mismatch the token stays on the tape, where error recovery still sees it.
bool ExpectToken(qk_vinst::CInstrument* in, DWORD errHigh, char* err, DWORD kind, DWORD msgHigh, const char* msg) {
  vtape::TToken t;
  if (!in->ReadToken(errHigh, err, t, true)) return false;
  if (t.Kind != kind) {
    rtbase::StrAssign(errHigh, err, msgHigh, msg);
    return false;
  }
  return in->ReadToken(errHigh, err, t, false);
}

// --- The data-element reference ------------------------------------------------------------

namespace {

// The value of the entry after "=": FALSE at a fault, with its message.
bool ReadElementValue(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, DWORD nameHigh,
                      char* name, INT& index, DWORD& constElem) {
  vtape::TToken t;
  if (!in->ReadToken(errHigh, err, t, true)) return false;
  // An empty value, "= ;", is valid and leaves the name as the caller cleared it. The semicolon
  // was only looked at and stays unread; ReadItemBlock's loop then passes over it like an unknown
  // word.
  if (t.Kind == vtape::tkSemicolon) {
    constElem = kNoConstant;
    return true;
  }
  if (t.Kind == vtape::tkString) {
    if (!in->ReadString(errHigh, err, constAllowed, nameHigh, name, constElem)) return false;
    // A quoted name may carry its array index ("pole[2]"), as the
    // description writes an array's entry.
    std::string quoted(name);
    // The split writes into name, so it needs the copy in quoted as its source: "pole[2]" gives
    // the name "pole" and index 2. Without a valid index part the full text is put back and index
    // keeps its value.
    INT quotedIndex = 0;
    if (SplitIndexedName(quoted.c_str(), nameHigh, name, quotedIndex)) index = quotedIndex;
    else rtbase::StrAssign(nameHigh, name, DWORD(quoted.size()), quoted.c_str());
    return in->ReadSemicolon(errHigh, err);
  }
  if (t.Kind != vtape::tkIdentifier) {
    Put(errHigh, err, qk_err_::_Expected_identifier);
    return false;
  }
  // The identifier is copied out before the token is taken, because the next ReadToken overwrites
  // t.
  char first[kWordHigh + 1] = {};
  rtbase::StrExtract(kWordHigh, first, t.Length, t.Text, 0, kWordHigh);
  if (!in->ReadToken(errHigh, err, t, false)) return false;
  qk_expr::TDELongHandle reference = qk_expr::kEmptyReference;
  DWORD type = 0;
  if (!in->ReadDataElementName(errHigh, err, kWordHigh, first, kElementAccess, reference, type)) return false;
  // The name handed back is the text made from the resolved reference, not the word as it was
  // typed. The lookup below uses that same text.
  qk_expr::LongHandleToStringIExpr(reference, nullptr, nameHigh, name);
  DWORD found = 0;
  // Without a compiler no element can be identified, and the reference counts as a fault.
  qk_expr::CDataElement* element =
      in->PCompiler != nullptr ? in->PCompiler->IdentifyDataElement(errHigh, err, nameHigh, name, found) : nullptr;
  if (element == nullptr) return false;
  // An array element must be followed by an index in brackets, and the index is checked against
  // the element's range here. A plain element goes straight on to the semicolon.
  if (element->IsArray()) {
    if (!ExpectToken(in, errHigh, err, vtape::tkLBracket, kWordHigh, ExpectedLBracket())) return false;
    qk_expr::TExprTreeRecord* tree = nullptr;
    const bool read = in->ReadInteger2(errHigh, err, index, tree);
    // The expression tree is given back before the result is tested, so a failed read does not
    // leak it.
    in->FreeExpression(tree);
    if (!read) return false;
    if (!element->IsValidIndex(index)) {
      Put(errHigh, err, IndexOutOfRange());
      return false;
    }
    if (!ExpectToken(in, errHigh, err, vtape::tkRBracket, kWordHigh, ExpectedRBracket())) return false;
  }
  return in->ReadSemicolon(errHigh, err);
}

}  // namespace

bool ReadEquElementRef(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, DWORD nameHigh,
                       char* name, INT& index, DWORD& constElem) {
  // Both outputs are cleared first, since an empty value returns success without touching them.
  name[0] = 0;
  index = 0;
  // A failure at the equals sign and one in the value take the same way out: recovery up to the
  // semicolon.
  if (in->ReadEqu(errHigh, err) &&
      ReadElementValue(in, errHigh, err, constAllowed, nameHigh, name, index, constElem))
    return true;
  // The fault costs the entry only: no name, so the entry is dropped.
  name[0] = 0;
  index = 0;
  // The result is that of the recovery, so a bad reference usually comes back as true with an
  // empty name. Callers must test the name as well as the result.
  return in->RecoverToSemicolon(errHigh, err);
}

// --- One group entry ---------------------------------------------------------------------

bool ReadItemBlock(qk_vinst::CInstrument* in, DWORD endHigh, const char* endKeyword, vchart::CGroupItemList& list,
                   DWORD errHigh, char* err) {
  // The item belongs to this function until Append hands it to the list; each return before that
  // has to dispose of it.
  auto* item = new vchart::CGroupItem;
  const std::string_view end(endKeyword, rtbase::StrLength(endHigh, endKeyword));
  auto fail = [&] {
    DisposeIf(item, true);
    return false;
  };
  for (;;) {
    vtape::TToken t;
    // If no further token can be read, the unfinished item is dropped and the result is still
    // true. False is kept for a fault inside an entry or after the closing keyword.
    if (!in->ReadToken(errHigh, err, t, false)) {
      DisposeIf(item, true);
      return true;
    }
    const std::string_view w(t.Text, t.Length);
    DWORD constElem = kNoConstant;
    bool ok = true;
    if (w == end) {
      if (!in->ReadSemicolon(errHigh, err)) return fail();
      // A block that named no data element, or whose reference was faulty, ends here without an
      // item in the list. Otherwise the list takes the item over.
      if (!DisposeIf(item, item->Name[0] == 0)) list.Append(item);
      return true;
    }
    if (w == "data_element") {
      char name[kElementNameHigh + 1] = {};
      INT index = 0;
      // The limit passed is that of item->Name, so the local buffer must be at least as large as
      // that field. Reading into a local keeps an earlier name when this entry turns out empty.
      ok = ReadEquElementRef(in, errHigh, err, true, sizeof item->Name - 1, name, index, constElem);
      // The offset is taken after the entry has been read, so it marks the tape position behind
      // it, also when the reference was dropped.
      item->NamePosition = INT(in->GetCurrentTapeReaderOffset());
      if (ok && name[0] != 0) {
        vchtool::SetText(item->Name, static_cast<const char*>(name));
        item->ArrayIndex = index;
      }
    } else if (w == "axis_name" && vi_cdeview::ViewerForm().Form != vi_cdeview::TViewerFormKind::k3D) {
      // The 3D viewer binds no series to axes by name: there the entry is
      // passed over token by token like any other word.
      ok = ReadEquString(in, errHigh, err, true, sizeof item->AxisName - 1, item->AxisName, constElem);
      item->AxisNamePosition = INT(in->GetCurrentTapeReaderOffset());
    } else if (w == "line_width") {
      DWORD width = 0;
      ok = ReadEquCardinal(in, errHigh, err, true, width, constElem);
      // The width goes through an unsigned local and is stored with its constant only after the
      // semicolon was found.
      if (ok) {
        item->LineWidth = INT(width);
        item->LineWidthConstant = INT(constElem);
      }
    } else if (w == "color") {
      DWORD colour = 0;
      ok = in->ReadEquColor(errHigh, err, colour);
      if (ok) item->Color = std::int32_t(colour);
    } else if (w == "description") {
      ok = ReadEquString(in, errHigh, err, true, sizeof item->Description - 1, item->Description, constElem);
      if (ok) item->DescriptionConstant = INT(constElem);
    } else if (w == "mask") {
      ok = ReadEquString(in, errHigh, err, true, sizeof item->Mask - 1, item->Mask, constElem);
      if (ok) item->MaskConstant = INT(constElem);
    }
    // Words that match no branch leave ok true, so an unknown entry is skipped token by token: the
    // word, its equals sign, its value and its semicolon each take one round of the loop.
    if (!ok) return fail();
  }
}

void MakeEndKeyword(DWORD nameHigh, const char* name, DWORD outHigh, char* out) {
  // kEndPrefix takes 5 bytes with its zero, so minus 2 gives 3, the index of the underscore. The
  // name "group" becomes "end_group", the form ReadItemBlock expects as its closing keyword.
  rtbase::StrConcat(outHigh, out, DWORD(sizeof kEndPrefix - 2), kEndPrefix, nameHigh, name);
}

// --- Keyword tables ----------------------------------------------------------------------

bool TextToChartType(DWORD high, const char* word, INT& type) {
  // An unknown word leaves -1 in type, unlike the readers below, which put a fallback number
  // there.
  type = ListIndex(kChartTypes, high, word);
  return type >= 0;
}

bool ChartTypeToText(DWORD type, DWORD high, char* word) {
  // A number outside the table still yields a word, the first one: type 9 gives "line" and false.
  if (ListWord(kChartTypes, type, high, word)) return true;
  ListWord(kChartTypes, 0, high, word);
  return false;
}

bool TextToLineStyle(DWORD high, const char* word, DWORD& style) { return Lookup(kLineStyles, high, word, 0, style); }

bool LineStyleToText(DWORD style, DWORD high, char* word) {
  if (ListWord(kLineStyles, style, high, word)) return true;
  ListWord(kLineStyles, 0, high, word);
  return false;
}

bool TextToUserRights(DWORD high, const char* word, DWORD& rights) {
  return Lookup(kUserRights, high, word, 0, rights);
}

bool TextToZooming(DWORD high, const char* word, DWORD& zooming) {
  // An unknown word counts as number 1, "maximize", and is accepted, as the result is true either
  // way.
  Lookup(kZoomings, high, word, 1, zooming);
  return true;
}

bool TextToIntervalType(DWORD high, const char* word, DWORD& type) {
  Lookup(kIntervalTypes, high, word, 0, type);
  return true;
}

bool TextToTimeZone(DWORD high, const char* word, DWORD& zone) {
  // Unknown words fall back to 0, "locale". ValueToTimeZone below decides the other way: a text
  // other than "locale" gives 1.
  Lookup(kTimeZones, high, word, 0, zone);
  return true;
}

// Texts are trimmed of blanks and tabs and lowered before the comparison, so " Locale " gives 0,
// while "utc" and an empty text give 1. A null driver buffer gives 0. Other values are taken as a
// number, where nonzero means 1.
DWORD ValueToTimeZone(const qk_def::TValue& value) {
  constexpr DWORD kTextHigh = 255;
  if (value.Type == qk_def::vtString || value.Type == qk_def::vtDrvBuffer) {
    if (value.Type == qk_def::vtDrvBuffer && value.DrvBuffer == nullptr) return 0;
    char text[kTextHigh + 1] = {};
    if (value.Type == qk_def::vtDrvBuffer)
      rtbase::StrAssign(kTextHigh, text, kTextHigh, value.DrvBuffer);
    else
      qk_expr::ValueToString(value, kTextHigh, text);
    std::string_view t(text, ::strnlen(text, kTextHigh + 1));
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    std::string lower(t);
    // The cast matters: tolower is undefined for negative values, which a signed char above 127
    // would give.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower == "locale" ? 0 : 1;
  }
  return qk_expr::ValueToCard32(value) != 0 ? 1 : 0;
}

// text must hold at least kSampleTextHigh + 1 bytes. For numbers the mask comes first, then the
// display format, then plain rounding to decimals; an empty mask or format counts as none.
void FormatSampleCell(DWORD maskHigh, const char* mask, vdstr::TDStringA*& displayFormat, const qk_def::TValue& value,
                      INT decimals, std::uint8_t& filled, DWORD& kind, char* text) {
  filled = 1;
  text[0] = '\0';
  if (qk_def::IsNumericValue(value)) {
    kind = kSampleNumber;
    if (mask != nullptr && mask[0] != '\0') {
      qk_def::ValueToStringFormat(value, maskHigh, mask, kSampleTextHigh, text);
    } else if (displayFormat != nullptr && displayFormat->length > 0) {
      qk_def::ValueToStringDFormat(value, displayFormat, kSampleTextHigh, text);
    } else {
      bool ok = true;
      rtbase::FixLngRealToStr(decimals, qk_expr::ValueToLongReal(value), kSampleTextHigh, text, ok);
    }
  } else if (value.Type == qk_def::vtBoolean) {
    kind = kSampleBoolean;
    std::strcpy(text, qk_expr::ValueToBoolean(value) ? "TRUE" : "FALSE");
  } else if (value.Type == qk_def::vtString) {
    kind = kSampleString;
    qk_expr::ValueToString(value, kSampleTextHigh, text);
  } else {
    // A value of another type shows as an unfilled cell with the empty text set at the top.
    filled = 0;
    kind = 0;
  }
}

}  // namespace vi_dlg
