// The journal's templates (vi_jrnl/journal.h): the mask_item and
// array_item blocks, their expansion into watched items in a compile for
// running, and the lines of the expansion listing.
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_arcom/arcom.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_frame/reading.h"
#include "vi_jrnl/journal.h"
#include "vi_store/expansion.h"
#include "vi_store/reading.h"

using namespace qk::literals;

namespace vi_jrnl {

namespace {

using vi_frame::Refuse;
using vi_frame::TextHigh;

// The readers compare each block word with these two, while WriteTemplateListing writes its
// closing lines from literals of its own. A changed keyword has to be changed in both places.
QK_RECORD(kwEND_MASK_ITEM, "end_mask_item");
QK_RECORD(kwEND_ARRAY_ITEM, "end_array_item");

QK_RECORD(_IndexRangeUndefined, "Parametr index_range nebyl nadefinován");
QK_RECORD(_BadIndexRange, "Chybný rozsah indexů");
// This text and the next do double duty: ReadArrayItem shows them as messages and also compares
// their addresses to know which type check an entry needs.
QK_RECORD(_BooleanArrayExpected, "Očekáváno pole typu boolean");
QK_RECORD(_NumericArrayExpected, "Očekáváno numerické pole");
QK_RECORD(_ExpandedInto, "rozvinuto do");

// Access of a data element the section only names.
constexpr DWORD kAccessName = 8;
// A High constant is the last index of a text's buffer, so buffers are declared one longer: 32
// characters for an id, 256 for a comment.
constexpr DWORD kIdHigh = 31;
constexpr DWORD kCommentHigh = 255;
// The four watched fields of a template, in the listing's order.
constexpr DWORD kFields = 4;
// The order is shared with FieldNames and with the searches and refs arrays of ExpandMaskItems.
// Index 2 means the plus hysteresis in all of them, so a field moved here must move there too.
const char* const kFieldKeywords[kFields] = {kwEXPRESSION, kwCONDITION, kwPLUS_HYSTERESIS, kwMINUS_HYSTERESIS};

// Fills names with pointers into the template, not copies, so they hold only as long as the
// template does. A field that was not given yields an empty text, never null.
const char* const* FieldNames(const CJournalItemTemplate& t, const char* (&names)[kFields]) {
  names[0] = t.expressionName, names[1] = t.conditionName, names[2] = t.plusName, names[3] = t.minusName;
  return names;
}

// The template's texts an item takes over.
void CopyTexts(CJournalItem& item, const CJournalItemTemplate& t) {
  // Copies the template's text as written, so it has to run before SubstituteNames, which then
  // works on the item's own copy. The template stays unchanged for the next item.
  rtbase::StrAssign(kTextHigh, item.text, kTextHigh, t.text);
  rtbase::StrAssign(kStateTextHigh, item.textForTrue, kStateTextHigh, t.textForTrue);
  rtbase::StrAssign(kStateTextHigh, item.textForFalse, kStateTextHigh, t.textForFalse);
}

}  // namespace

// --- Reading -----------------------------------------------------------------------------------

bool CJournal::ReadMaskItem(DWORD high, char* err) {
  // The element names are only stored here as text. No element is looked up until ExpandMaskItems,
  // so a wrong or unmatched mask does not fail the reading.
  if (!ReadBlockStart(high, err)) return false;
  auto* t = utilkit::StorageNew<CJournalItemTemplate>();
  // The template joins the list before its entries are read. After a refusal the half-filled
  // template is therefore still in the list.
  maskItemList.Append(t);
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    // The end word is the one way out with success, and only when its semicolon follows. Entries
    // may come in any order, and a repeated one is read into the same buffer.
    if (w == kwEND_MASK_ITEM) return ReadSemicolon(high, err);
    bool ok = false;
    if (w == kwTEXT) ok = ReadText(high, err, kTextHigh, t->text);
    else if (w == kwEXPRESSION) ok = ReadText(high, err, kNameHigh, t->expressionName);
    else if (w == kwCONDITION) ok = ReadText(high, err, kNameHigh, t->conditionName);
    else if (w == kwPLUS_HYSTERESIS) ok = ReadText(high, err, kNameHigh, t->plusName);
    else if (w == kwMINUS_HYSTERESIS) ok = ReadText(high, err, kNameHigh, t->minusName);
    else if (w == kwTEXT_FOR_TRUE) ok = ReadText(high, err, kStateTextHigh, t->textForTrue);
    else if (w == kwTEXT_FOR_FALSE) ok = ReadText(high, err, kStateTextHigh, t->textForFalse);
    else return vi_frame::RefuseUnknownIdentifier(high, err);
    if (!ok) return false;
  }
}

// Unlike a mask item, this block resolves its arrays while reading, against the index range. So
// index_range has to stand before the four element entries; the three texts may come before it.
bool CJournal::ReadArrayItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* t = utilkit::StorageNew<CJournalItemTemplate>();
  arrayItemList.Append(t);
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    if (w == kwEND_ARRAY_ITEM) return ReadSemicolon(high, err);
    // Both bounds are included: 3, 7 stands for five items, 4, 4 for one, and 7, 3 is refused.
    // ExpandArrayItems leaves its loop only on reaching lastIndex, so it relies on this order of
    // the bounds.
    if (w == kwINDEX_RANGE) {
      if (!ReadEqu(high, err) || !ReadInteger(high, err, false, t->firstIndex, t->firstIndexConst) ||
          !ReadComma(high, err) || !ReadInteger(high, err, false, t->lastIndex, t->lastIndexConst) ||
          !ReadSemicolon(high, err))
        return false;
      if (t->lastIndex < t->firstIndex) return Refuse(high, err, TextHigh(_BadIndexRange), _BadIndexRange);
      // A flag is needed because the bounds themselves cannot tell whether they were read: 0, 0 is
      // a valid range.
      t->rangeGiven = true;
      continue;
    }
    // For a word that is none of the three texts ok stays true, so the failure test passes it on.
    // The test after that sends a text just read back for the next word and leaves the rest to the
    // element entries.
    bool ok = true;
    if (w == kwTEXT) ok = ReadText(high, err, kTextHigh, t->text);
    else if (w == kwTEXT_FOR_TRUE) ok = ReadText(high, err, kStateTextHigh, t->textForTrue);
    else if (w == kwTEXT_FOR_FALSE) ok = ReadText(high, err, kStateTextHigh, t->textForFalse);
    if (!ok) return false;
    if (w == kwTEXT || w == kwTEXT_FOR_TRUE || w == kwTEXT_FOR_FALSE) continue;
    // Each branch below picks the template's name buffer, its reference and the type check. The
    // expression leaves refusal null and so accepts an array of any type.
    char* name = nullptr;
    qk_expr::TDELongHandle* ref = nullptr;
    const char* refusal = nullptr;
    if (w == kwEXPRESSION) name = t->expressionName, ref = &t->expressionArray;
    else if (w == kwCONDITION) name = t->conditionName, ref = &t->conditionArray, refusal = _BooleanArrayExpected;
    else if (w == kwPLUS_HYSTERESIS) name = t->plusName, ref = &t->plusArray, refusal = _NumericArrayExpected;
    else if (w == kwMINUS_HYSTERESIS) name = t->minusName, ref = &t->minusArray, refusal = _NumericArrayExpected;
    else return vi_frame::RefuseUnknownIdentifier(high, err);
    if (!t->rangeGiven) return Refuse(high, err, TextHigh(_IndexRangeUndefined), _IndexRangeUndefined);
    // The lambda judges the element by the entry being read: it answers null to accept it, or the
    // message to refuse it with. For example, a numeric array named as the condition gets
    // _BooleanArrayExpected.
    if (!vi_store::ReadArrayName(*this, high, err, kAccessName, t->firstIndex, t->lastIndex, kNameHigh, name, *ref,
                                 [&](const qk_expr::CDataElement& a) -> const char* {
                                   // These compare pointers, not characters, which works because
                                   // refusal was set from the same constants.
                                   if (refusal == _BooleanArrayExpected && a.Type != qk_def::vtBoolean) return refusal;
                                   if (refusal == _NumericArrayExpected && !qk_arcom::IsNumericValueType(a.Type))
                                     return refusal;
                                   return nullptr;
                                 }))
      return false;
  }
}

// --- The listing -------------------------------------------------------------------------------

void CJournal::WriteTemplateListing(const CJournalItemTemplate& t, bool array) {
  // Writes the template back in the form of the section, leaving out the entries not given, and
  // ends with the heading under which ListItem adds the items made from it. It therefore has to
  // run before the template's first ListItem, and a template without items still shows its
  // heading.
  vi_store::ListingLine(listingFile, "");
  vi_store::ListingLine(listingFile, "");
  vi_store::ListingLine(listingFile, array ? "  array_item" : "  mask_item");
  if (array)
    vi_store::ListingLine(listingFile, "    index_range = " + std::to_string(t.firstIndex) + ", " +
                                           std::to_string(t.lastIndex) + ";");
  const char* names[kFields];
  FieldNames(t, names);
  if (t.text[0] != 0) vi_store::ListingLine(listingFile, vi_store::QuotedEntry(kwTEXT, t.text));
  for (DWORD i = 0; i < kFields; ++i)
    if (names[i][0] != 0) vi_store::ListingLine(listingFile, vi_store::QuotedEntry(kFieldKeywords[i], names[i]));
  vi_store::ListingLine(listingFile, array ? "  end_array_item;" : "  end_mask_item;");
  vi_store::ListingLine(listingFile, "");
  vi_store::ListingLine(listingFile, _ExpandedInto);
  vi_store::ListingLine(listingFile, "");
}

// names: the matched elements' names of a mask item, null for an array
// item.
void CJournal::ListItem(const CJournalItem& item, const CJournalItemTemplate& t, const char* const names[4]) {
  vi_store::ListingLine(listingFile, "  item");
  if (item.text[0] != 0) vi_store::ListingLine(listingFile, vi_store::QuotedEntry(kwTEXT, item.text));
  const char* own[kFields];
  FieldNames(t, own);
  for (DWORD i = 0; i < kFields; ++i) {
    // The template's own name decides whether a field is listed, for mask items too, so a field
    // the template left out gets no line.
    if (own[i][0] == 0) continue;
    // A mask item shows the matched element's name. An array item shows the array's name with the
    // index, so array Temp at index 4 gives "Temp[ 4 ]".
    const std::string value =
        names != nullptr ? std::string(names[i]) : std::string(own[i]) + "[ " + std::to_string(item.arrayIndex) + " ]";
    vi_store::ListingLine(listingFile, std::string("    ") + kFieldKeywords[i] + " = " + value + ";");
  }
  vi_store::ListingLine(listingFile, "  end_item;");
}

// --- Expansion ---------------------------------------------------------------------------------

void CJournal::ExpandMaskItems() {
  // Makes one item for each round in which every given mask finds an element. The four searches
  // share one cursor, zeroed for each template, and first is true in a template's opening round
  // only.
  for (vlist::CListElem* e = maskItemList.first; e != nullptr; e = e->next) {
    const auto& t = *static_cast<CJournalItemTemplate*>(e);
    WriteTemplateListing(t, false);
    // The expression's element supplies the item's type, name, id and comment, and found[0] is
    // used below without a null test. A template without an expression is therefore listed but not
    // expanded.
    if (t.expressionName[0] == 0) continue;
    qk_expr::TDEParseData cursor{};
    // The condition must match a boolean element and both hystereses numeric ones, the same types
    // ReadArrayItem asks for. The expression's search has no filter.
    const auto boolean = [](const qk_expr::CDataElement& d) { return d.Type == qk_def::vtBoolean; };
    const auto numeric = [](const qk_expr::CDataElement& d) { return qk_arcom::IsNumericValueType(d.Type); };
    vi_store::CMaskSearch searches[kFields] = {{*this, t.expressionName, nullptr, &cursor},
                                               {*this, t.conditionName, boolean, &cursor},
                                               {*this, t.plusName, numeric, &cursor},
                                               {*this, t.minusName, numeric, &cursor}};
    for (bool first = true;; first = false) {
      // Cleared in every round, so a field without a mask stays null and gets the empty reference
      // below.
      qk_expr::CDataElement* found[kFields] = {};
      bool complete = true;
      for (DWORD i = 0; i < kFields && complete; ++i)
        if (searches[i].Given()) complete = searches[i].Find(first, found[i]);
      // The first given search that finds nothing ends the whole template, and no partial item is
      // made. If the condition's search gives out after two rounds, the template yields two items
      // even where the expression's could go on.
      if (!complete) break;
      auto* item = utilkit::StorageNew<CJournalItem>();
      itemList.Append(item);
      item->itemKind = ikMask;
      item->expressionType = found[0]->Type;
      qk_expr::TDELongHandle* refs[kFields] = {&item->expressionRef, &item->conditionRef, &item->plusRef,
                                               &item->minusRef};
      std::string names[kFields];
      for (DWORD i = 0; i < kFields; ++i) {
        *refs[i] = found[i] != nullptr ? qk_expr::DEToLongHandle(found[i]) : qk_expr::kEmptyReference;
        names[i] = vi_store::ElementName(found[i]);
      }
      CopyTexts(*item, t);
      // The name, id and comment put into the text come from the expression's element alone, not
      // from those of the condition or the hystereses.
      char name[kTextHigh + 1] = "", id[kIdHigh + 1] = "", comment[kCommentHigh + 1] = "";
      found[0]->GetName(kTextHigh, name, false);
      found[0]->GetId(kIdHigh, id);
      found[0]->GetComment(kCommentHigh, comment);
      vi_store::SubstituteNames(item->text, kTextHigh, name, id, comment);
      // These point into the strings of names, which have to stay alive and unchanged until
      // ListItem returns.
      const char* listed[kFields] = {names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str()};
      ListItem(*item, t, listed);
    }
  }
}

// No search is needed, since ReadArrayItem has already stored the references. All items of a
// template share the same four and differ in arrayIndex and in the text made from it.
void CJournal::ExpandArrayItems() {
  for (vlist::CListElem* e = arrayItemList.first; e != nullptr; e = e->next) {
    const auto& t = *static_cast<CJournalItemTemplate*>(e);
    WriteTemplateListing(t, true);
    char comment[kCommentHigh + 1] = "";
    // The result may be null, for instance when the template gave no expression. The items are
    // still made, with an empty comment and their expressionType left as it was.
    qk_expr::CDataElement* array = qk_expr::GetDEElem(t.expressionArray);
    if (array != nullptr) array->GetComment(kCommentHigh, comment);
    // A range of 2 to 4 makes items 2, 3 and 4. The end test stands after the body because a
    // condition i <= lastIndex would have to step i past lastIndex, which overflows when that is
    // the greatest INT.
    for (INT i = t.firstIndex;; ++i) {
      auto* item = utilkit::StorageNew<CJournalItem>();
      itemList.Append(item);
      item->itemKind = ikArray;
      item->arrayIndex = i;
      item->expressionRef = t.expressionArray;
      item->conditionRef = t.conditionArray;
      item->plusRef = t.plusArray;
      item->minusRef = t.minusArray;
      if (array != nullptr) item->expressionType = array->Type;
      CopyTexts(*item, t);
      // The array's name as the template wrote it takes the place of the element name, and the
      // index takes the place a mask item gives to the element's id.
      vi_store::SubstituteNames(item->text, kTextHigh, t.expressionName, std::to_string(i), comment);
      ListItem(*item, t, nullptr);
      if (i == t.lastIndex) break;  // the last index of the type
    }
  }
}

}  // namespace vi_jrnl
