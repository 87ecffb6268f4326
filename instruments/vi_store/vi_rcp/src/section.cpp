// The recipe's section (vi_rcp/recipe.h): its own entries, the item
// blocks with their checks and normalisation, the item name rules, the
// colours block, the two events, and the inspector's description of the
// same entries (the instrument's block, one item's, the colours').
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_arcom/arcom.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_keyw/keywords.h"
#include "qk_net/value.h"
#include "qk_odbc/descriptor.h"
#include "qk_vinst/description.h"
#include "rtbase/case.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_frame/reading.h"
#include "vi_rcp/recipe.h"
#include "vi_store/archiver.h"
#include "vi_store/frame.h"
#include "views/vgr.h"

namespace vi_rcp {

namespace {

using vi_frame::Refuse;
using vi_frame::TextHigh;

// The reader compares words against these exact strings and DescribeProperties passes the same
// constants on, so one change here alters both what is accepted and what the inspector shows.
QK_RECORD(kwICON, "icon");
QK_RECORD(kwDATA_FILE, "data_file");
QK_RECORD(kwPANE_FILE, "pane_file");
QK_RECORD(kwDV_ID, "dv_id");
QK_RECORD(kwFONT, "font");
QK_RECORD(kwRECORD_NUMBER, "record_number");
QK_RECORD(kwCREATE_RECORD, "create_record");
QK_RECORD(kwDELETE_RECORD, "delete_record");
QK_RECORD(kwRECORD_SET, "record_set");
QK_RECORD(kwRECORDS_COUNT, "records_count");
QK_RECORD(kwDATA_UPDATE, "data_update");
QK_RECORD(kwDATA_UPDATED, "data_updated");
QK_RECORD(kwFILE_UPDATE, "file_update");
QK_RECORD(kwFILE_UPDATED, "file_updated");
QK_RECORD(kwINPUT_MODE, "input_mode");
QK_RECORD(kwITEM, "item");
QK_RECORD(kwEND_ITEM, "end_item");
QK_RECORD(kwNAME, "name");
QK_RECORD(kwTYPE, "type");
QK_RECORD(kwLENGTH, "length");
QK_RECORD(kwDEC_PLACES, "dec_places");
QK_RECORD(kwRANGE_FROM, "range_from");
QK_RECORD(kwRANGE_TO, "range_to");
QK_RECORD(kwLABEL_POS, "label_pos");
QK_RECORD(kwLABEL_TEXT, "label_text");
QK_RECORD(kwINPUT, "input");
QK_RECORD(kwOUTPUT, "output");
QK_RECORD(kwPROTECT, "protect");

// Refusal texts for the reader. They reach the user through RefuseMessage, except for
// _ParameterIgnored, which goes to the icon entry's own reader.
QK_RECORD(_ParameterIgnored, "Parameter ignorován");
QK_RECORD(_NameUsed, "Jméno položky je již použito");
QK_RECORD(_LengthRedefined, "Délka položky redefinována");
QK_RECORD(_TypeUndefined, "Není definovanán typ položky");
QK_RECORD(_LengthUndefined, "Není definována délka položky");
QK_RECORD(_TooManyDecimals, "Příliš mnoho desetinných míst");
QK_RECORD(_DateInputType, "Pro datumovou položku není povolen tento typ výrazu");
QK_RECORD(_NameUndefined, "Není definováno jméno položky");
QK_RECORD(_NameTooLong, "Příliš dlouhé jméno položky. (max.10 znaků)");
QK_RECORD(_NameStartsWithDigit, "Jméno položky nesmí začínat číslicí");
QK_RECORD(_NameBadCharacter, "Nepřípustný znak v názvu položky");

// Hints that DescribeProperties pairs with the keywords. Those ending in _TEMPLATE replace the
// plain hint when the block described belongs to no existing item.
QK_RECORD(htDATA_FILE, "Databázový soubor receptury");
QK_RECORD(htPANE_FILE, "Soubor pro podklad panelu");
QK_RECORD(htDV_ID, "DataView, pro zobrazování podkladu panelu");
QK_RECORD(htFONT, "Písmo");
QK_RECORD(htRECORD_NUMBER, "Numerický výraz pro číslo záznamu");
QK_RECORD(htCONDITION, "Logický výraz pro podmínku");
QK_RECORD(htOUTPUT_ELEMENT, "Výstupní datový element");
QK_RECORD(htINPUT_MODE, "Logický výraz pro řízení směru toku dat");
QK_RECORD(htRECEIVERS, "Seznam objektů přijímajících zprávy");
QK_RECORD(htITEM, "Definice položek receptury");
QK_RECORD(htCOLORS, "Nastavení barev");
QK_RECORD(htNAME, "Jméno položky");
QK_RECORD(htNAME_TEMPLATE, "Jméno databázové položky");
QK_RECORD(htTYPE, "Typ položky");
QK_RECORD(htLENGTH, "Délku položky");
QK_RECORD(htLENGTH_TEMPLATE, "Délka položky včetně desetinné čárky");
QK_RECORD(htDEC_PLACES, "Počet desetinných míst");
QK_RECORD(htDEC_PLACES_TEMPLATE, "Počet desetinných míst numerické položky");
QK_RECORD(htRANGE_FROM, "Rozsah od");
QK_RECORD(htRANGE_TO, "Rozsah do");
QK_RECORD(htPOSITION, "Pozice a rozměry");
QK_RECORD(htLABEL_POS, "Pozice textu");
QK_RECORD(htLABEL_TEXT, "Text");
QK_RECORD(htINPUT, "Vstupní výraz");
QK_RECORD(htPROTECT, "Needitovatelná položka");

// The colour hints are reached by index through kColorHints, so a new colour needs its hint at the
// same position as its name in ColorNames.
QK_RECORD(htTEXT_COLOR, "Barva textu");
QK_RECORD(htBACKGROUND_COLOR, "Barva pozadí");
QK_RECORD(htINK_COLOR, "Barva inkoustu");
QK_RECORD(htPAPER_COLOR, "Barva papíru");
QK_RECORD(htSELECTED_INK_COLOR, "Barva inkoustu vybrané položky");
QK_RECORD(htSELECTED_PAPER_COLOR, "Barva papíru vybrané položky");
QK_RECORD(htTOP_SHADOW_COLOR, "Barva horního stínu");
QK_RECORD(htBOTTOM_SHADOW_COLOR, "Barva dolního stínu");
// The hints of the colours, in the order of ColorNames.
const char* const kColorHints[kRecipeColors] = {htTEXT_COLOR,        htBACKGROUND_COLOR,     htINK_COLOR,
                                                htPAPER_COLOR,       htSELECTED_INK_COLOR,   htSELECTED_PAPER_COLOR,
                                                htTOP_SHADOW_COLOR,  htBOTTOM_SHADOW_COLOR};

// Description parts of the class.
constexpr DWORD kTopPart = qk_vinst::kFirstClassPart;  // 16
// Numbers of the nested blocks. The top part hands them to Rule, and DescribeProperties switches
// on the same values to list what is inside the block.
constexpr DWORD kItemPart = 17;
constexpr DWORD kColorsPart = 18;
// Flags of the item block's rule: 6 for the first existing item, 10 for each one after it, 4 for
// the single rule given when the list is empty.
constexpr std::uint64_t kFirstItemFlags = 6, kFurtherItemFlags = 10, kNoItemFlags = 4;
constexpr std::uint64_t kColorsFlags = 0x80000000, kColorsChangedFlags = 0x80000002;
// Masks handed over with the output elements: the first for the two record counts, the second for
// the two updated flags, the third for an item's output, whose type depends on the item.
constexpr std::uint64_t kCountAttributes = 0x171FE0, kFlagAttributes = 0x170010, kItemOutputAttributes = 0x173FF0;

// The names are looked up once, at the end of ReadSelf, and from then on the events are known by
// the ids kept in eventIds.
const char kOnGetRecipe[] = "OnGetRecipe#R";
const char kOnSetRecipe[] = "OnSetRecipe#R";

// Gives back Refuse's result, so a check can report its message and leave the reader in one return
// statement.
bool RefuseMessage(DWORD high, char* err, const char* text) { return Refuse(high, err, TextHigh(text), text); }

// A string literal (no named constant) cut to textHigh characters, always
// terminated: the compiler's reader fills its whole room without a zero.
constexpr DWORD kLiteralHigh = 255;
// Needs room for textHigh + 1 characters in text, because the closing zero is written at
// text[textHigh]. The literal is first read whole into a zeroed buffer and then cut, so an
// overlong one is shortened silently; a caller that must notice excess length has to ask for one
// character more than it accepts.
bool ReadLiteral(qk_vinst::CInstrument& self, DWORD high, char* err, DWORD textHigh, char* text) {
  char buffer[kLiteralHigh + 2] = {};
  DWORD ref = kNoConst;
  if (!self.ReadString(high, err, false, kLiteralHigh, buffer, ref)) return false;
  rtbase::StrAssign(textHigh, text, kLiteralHigh, buffer);
  text[textHigh] = '\0';
  return true;
}

// The element of an output entry: any type, written by the recipe.
bool ReadOutput(qk_vinst::CInstrument& self, DWORD high, char* err, TOutput& out, DWORD type) {
  // The old reference and index expression are dropped before reading, so a repeated output entry
  // replaces the earlier one instead of leaking its index. Expression entries differ: there a
  // second one is refused.
  out.reference = qk_expr::kEmptyReference;
  self.FreeExpression(out.index);
  return self.ReadEquDataElement(high, err, out.reference, out.index, type, qk_vinst::kAccessWrite);
}

}  // namespace

// --- Reading -----------------------------------------------------------------------------------

bool CRecipe::ReadSelf(DWORD high, char* err) {
  // The base class reads first, then the defaults are set, and only then the entries. Setting the
  // defaults any later would wipe out values just read from the section.
  if (!CInstrument::ReadSelf(high, err)) return false;
  SetDefaults();
  // A tree that is already there means the keyword came before in this section, so the second
  // entry is refused and the first tree is not overwritten.
  const auto expression = [&](qk_expr::TExprTreeRecord*& tree, DWORD type) {
    if (tree != nullptr) return vi_frame::RefuseRedefined(high, err);
    return ReadEquExpression(high, err, tree, type);
  };
  // The element is read with any type and checked afterwards, because several numeric types are
  // acceptable and the reader takes just one type as its demand. An empty reference has no type to
  // ask for and passes.
  const auto numericOutput = [&](TOutput& out) {
    if (!ReadOutput(*this, high, err, out, qk_vinst::kAnyType)) return false;
    if (out.reference != qk_expr::kEmptyReference && !qk_arcom::IsNumericValueType(GetDataElementType(out.reference)))
      return RefuseMessage(high, err, qk_err_::_Type_mismatch);
    return true;
  };
  // The callback handles one keyword at a time, and its false result means the entry was refused.
  // The entries may come in any order, since no branch here depends on another having run.
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    const std::string_view w(word);
    if (w == kwICON) return vi_frame::ReadIgnoredIcon(*this, high, err, vi_store::kwRECIPE, _ParameterIgnored);
    if (w == kwDATA_FILE) {
      // Helpers named ReadEqu with a value kind are used without a separate ReadSemicolon, whereas
      // entries assembled from ReadEqu and a plain value reader must read the semicolon
      // themselves.
      if (!ReadEquFile(high, err, kFileHigh, dataFileSpec, dataFileConst)) return false;
      dataFileSpec[kFileHigh] = '\0';
      // Two copies are kept: dataFileSpec holds the text as read and is the one described to the
      // inspector, while dataFile starts out equal to it.
      rtbase::StrAssign(kFileHigh, dataFile, kFileHigh, dataFileSpec);
      return true;
    }
    if (w == kwPANE_FILE) {
      if (!ReadEquFile(high, err, kFileHigh, paneFile, paneFileConst)) return false;
      paneFile[kFileHigh] = '\0';
      // The full path serves just to prove that the file can be found. It is thrown away, and
      // paneFile keeps the name as written. Without a PRed object the file counts as not found.
      char path[kFileHigh + 1] = "";
      if (PRed == nullptr || !PRed->GetFullPath(TextHigh(paneFile), paneFile, kFileHigh, path))
        return RefuseMessage(high, err, qk_err_::_File_not_found);
      return true;
    }
    if (w == kwDV_ID) {
      // The buffer has one byte more than the longest id, which ReadLiteral uses for its closing
      // zero.
      char id[kDataViewIdHigh + 2] = {};
      if (!ReadEqu(high, err) || !ReadLiteral(*this, high, err, kDataViewIdHigh + 1, id) ||
          !ReadSemicolon(high, err))
        return false;
      // Shorter ids are padded with zeros, but an id of kDataViewIdHigh + 1 characters is copied
      // without a terminator. Code that reads dataViewId must therefore limit the length itself,
      // as the description does with its own buffer.
      std::memset(dataViewId, 0, sizeof dataViewId);
      std::memcpy(dataViewId, id, std::min<std::size_t>(std::strlen(id), kDataViewIdHigh + 1));
      return true;
    }
    if (w == kwFONT) {
      vgr::TFontInfoEx info{};
      void* font = nullptr;
      if (!ReadEquFont(high, err, info, font)) return false;
      // One font serves all three graphic contexts, which is why the description can look at
      // formGC alone.
      formGC.Font = editGC.Font = selectGC.Font = static_cast<vgr::HFONT>(font);
      return true;
    }
    if (w == kwRECORD_NUMBER) return expression(recordNumberExpr, qk_def::vtLongReal);
    if (w == kwCREATE_RECORD) return expression(createRecordExpr, qk_def::vtBoolean);
    if (w == kwDELETE_RECORD) return expression(deleteRecordExpr, qk_def::vtBoolean);
    if (w == kwDATA_UPDATE) return expression(dataUpdateExpr, qk_def::vtBoolean);
    if (w == kwFILE_UPDATE) return expression(fileUpdateExpr, qk_def::vtBoolean);
    if (w == kwINPUT_MODE) return expression(inputModeExpr, qk_def::vtBoolean);
    // The two counts accept any numeric element, while the two updated flags below demand a
    // Boolean one directly from the reader.
    if (w == kwRECORD_SET) return numericOutput(recordSetOut);
    if (w == kwRECORDS_COUNT) return numericOutput(recordsCountOut);
    if (w == kwDATA_UPDATED) return ReadOutput(*this, high, err, dataUpdatedOut, qk_def::vtBoolean);
    if (w == kwFILE_UPDATED) return ReadOutput(*this, high, err, fileUpdatedOut, qk_def::vtBoolean);
    if (w == qk_keyw::kwRECEIVERS) return ReadEquReceivers(high, err, receivers);
    if (w == kwITEM) return ReadItem(high, err);
    if (w == qk_keyw::kwCOLORS) return ReadColors(high, err);
    return vi_frame::RefuseUnknownIdentifier(high, err);
  });
  // Events are looked up and reading is finished only after every entry was accepted; a refused
  // section leaves here with its message already in err.
  if (!read) return false;
  // Receives the declared spelling of the event name, which is not used further. The length passed
  // is one less than the array, leaving a place for the terminator.
  char declared[qk_vinst::kCaseNameHigh + 1] = "";
  eventIds[evOnGetRecipe] = GetIdOfName(TextHigh(kOnGetRecipe), kOnGetRecipe, true, sizeof declared - 1, declared);
  eventIds[evOnSetRecipe] = GetIdOfName(TextHigh(kOnSetRecipe), kOnSetRecipe, true, sizeof declared - 1, declared);
  return ReadFinished(high, err);
}

// Expects a name already in upper case, since small letters fail the character test. The order of
// the tests decides the message: "2A-B" is refused for its leading digit before the hyphen is
// looked at, while "#A_1" passes. Letters with diacritics are refused too, as only A to Z count.
bool CRecipe::CheckItemName(DWORD high, char* err, const char* name) {
  const std::size_t n = std::strlen(name);
  if (n == 0) return RefuseMessage(high, err, _NameUndefined);
  if (n > kItemNameHigh) return RefuseMessage(high, err, _NameTooLong);
  if (name[0] >= '0' && name[0] <= '9') return RefuseMessage(high, err, _NameStartsWithDigit);
  for (std::size_t i = 0; i < n; ++i) {
    const char c = name[i];
    if (!(c == '#' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
      return RefuseMessage(high, err, _NameBadCharacter);
  }
  return true;
}

bool CRecipe::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = utilkit::StorageNew<CRecipeItem>();
  // The item joins the list before its entries are read, so it is there even if the block is
  // refused halfway, and the search for duplicate names has to skip it.
  items.Append(item);
  // These remember that the entry was written, apart from its value, so the checks at the end of
  // the block need not guess from a zero length or an empty name.
  bool nameSeen = false, lengthSeen = false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    const std::string_view w(word);
    DWORD ref = kNoConst;
    // Completeness can be judged only here, because entries may be left out. A name and a type are
    // always required, a length just for character and numeric items.
    if (w == kwEND_ITEM) {
      if (!ReadSemicolon(high, err)) return false;
      if (!nameSeen) return RefuseMessage(high, err, _NameUndefined);
      if (item->type == itNone) return RefuseMessage(high, err, _TypeUndefined);
      if ((item->type == itCharacter || item->type == itNumeric) && !lengthSeen)
        return RefuseMessage(high, err, _LengthUndefined);
      // Fields that the type fixes are overwritten whatever the block said: a date item written
      // with length 20 ends with length 8 and no decimals. A numeric item keeps both values as
      // read.
      switch (item->type) {
        case itCharacter: item->decPlaces = 0; break;
        case itLogical: item->length = 1, item->decPlaces = 0; break;
        case itDate: item->length = 8, item->decPlaces = 0; break;
        default: break;
      }
      return true;
    }
    if (w == kwNAME) {
      if (!ReadEqu(high, err)) return false;
      // The kind of the coming token chooses the reader, so the name may be written either as a
      // bare identifier or as a string literal.
      vtape::TToken t;
      if (!ReadToken(high, err, t, true)) return false;
      // One character more than a name holds, so that a longer one is
      // told apart from one that fits.
      char name[kItemNameHigh + 2] = {};
      const bool ok = t.Kind == vtape::tkIdentifier ? ReadIdentifier(high, err, kItemNameHigh + 1, name)
                                                    : ReadLiteral(*this, high, err, kItemNameHigh + 1, name);
      if (!ok) return false;
      // Upper case comes before the check and the comparison, so "Price" is stored as PRICE and a
      // later "price" in another item is refused as used.
      rtbase::StrUpper(DWORD(std::strlen(name)), name);
      if (!CheckItemName(high, err, name)) return false;
      // The item itself is skipped, so a second name entry within one block is compared with the
      // other items and then replaces the first name.
      for (vlist::CListElem* e = items.first; e != nullptr; e = e->next)
        if (e != item && std::strcmp(static_cast<CRecipeItem*>(e)->name, name) == 0)
          return RefuseMessage(high, err, _NameUsed);
      rtbase::StrAssign(kItemNameHigh, item->name, kItemNameHigh, name);
      if (!ReadSemicolon(high, err)) return false;
      nameSeen = true;
    } else if (w == kwTYPE) {
      DWORD type = 0;
      // The text is matched against the item type list and its number stored. The description uses
      // the same list to turn the number back into a word.
      if (!ReadEquIdentifierToCardinal(high, err, type, TextHigh(qk_odbc::isItemType), qk_odbc::isItemType))
        return false;
      item->type = INT(type);
    } else if (w == kwLENGTH) {
      if (lengthSeen) return RefuseMessage(high, err, _LengthRedefined);
      // The type must stand before the length in the block; the input and output entries below
      // make the same demand.
      if (item->type == itNone) return RefuseMessage(high, err, _TypeUndefined);
      if (!ReadEqu(high, err) || !ReadCardinal(high, err, false, item->length, ref) || !ReadSemicolon(high, err))
        return false;
      lengthSeen = true;
    } else if (w == kwDEC_PLACES) {
      if (!ReadEqu(high, err) || !ReadCardinal(high, err, false, item->decPlaces, ref) || !ReadSemicolon(high, err))
        return false;
      // Decimals other than zero need the length first, because the next check compares the two.
      // Zero decimals are accepted at any place in the block.
      if (item->decPlaces != 0 && !lengthSeen) return RefuseMessage(high, err, _LengthUndefined);
      // The length counts the decimal separator and must leave at least one place before it. With
      // 2 decimals, length 3 is refused (3 <= 3) and length 4 passes, as in 9.99.
      if (item->decPlaces != 0 && item->length <= item->decPlaces + 1)
        return RefuseMessage(high, err, _TooManyDecimals);
    } else if (w == kwRANGE_FROM || w == kwRANGE_TO) {
      // Both bounds share one branch; the flag picks the value together with its matching
      // constant, so the two cannot be mixed up. The bounds are not compared with each other here.
      const bool from = w == kwRANGE_FROM;
      if (!ReadEqu(high, err) ||
          !ReadReal(high, err, true, from ? item->rangeFrom : item->rangeTo,
                    from ? item->rangeFromConst : item->rangeToConst) ||
          !ReadSemicolon(high, err))
        return false;
    } else if (w == qk_keyw::kwPOSITION) {
      if (!ReadEquRectangle(high, err, item->position.x, item->position.y, item->position.w, item->position.h))
        return false;
    } else if (w == kwLABEL_POS) {
      if (!ReadEquXY(high, err, item->labelPos.x, item->labelPos.y)) return false;
    } else if (w == kwLABEL_TEXT) {
      // labelText must hold kLabelHigh + 1 characters, as ReadLiteral writes its zero at index
      // kLabelHigh. A longer label is cut without a message.
      if (!ReadEqu(high, err) || !ReadLiteral(*this, high, err, kLabelHigh, item->labelText) ||
          !ReadSemicolon(high, err))
        return false;
    } else if (w == kwINPUT) {
      if (item->inputExpr != nullptr) return vi_frame::RefuseRedefined(high, err);
      // The item's type sets the type demanded of the expression, so it has to be known by now. A
      // date may come from two types, hence it is read with vtUnknown and examined afterwards.
      switch (item->type) {
        case itCharacter: item->inputType = qk_def::vtString; break;
        case itNumeric: item->inputType = qk_def::vtLongReal; break;
        case itLogical: item->inputType = qk_def::vtBoolean; break;
        case itDate: item->inputType = qk_def::vtUnknown; break;
        default: return RefuseMessage(high, err, _TypeUndefined);
      }
      if (!ReadEquExpression(high, err, item->inputExpr, item->inputType)) return false;
      // For a date the compiler is asked what the expression really yields. Long real and string
      // are accepted, and the one found replaces vtUnknown in inputType. Without a compiler object
      // the check is skipped and vtUnknown stays.
      if (item->type == itDate && item->inputExpr != nullptr && PCompiler != nullptr) {
        const DWORD type = PCompiler->GetExpressionType(item->inputExpr);
        if (type != qk_def::vtLongReal && type != qk_def::vtString) return RefuseMessage(high, err, _DateInputType);
        item->inputType = type;
      }
    } else if (w == kwOUTPUT) {
      if (item->type == itNone) return RefuseMessage(high, err, _TypeUndefined);
      if (!ReadOutput(*this, high, err, item->output, qk_vinst::kAnyType)) return false;
      if (item->output.reference != qk_expr::kEmptyReference) {
        const DWORD type = GetDataElementType(item->output.reference);
        // A character item needs a string element, a numeric one any numeric type, a logical one a
        // Boolean. A date takes a string or a long real, the same pair as its input.
        const bool fits = item->type == itCharacter ? type == qk_def::vtString
                          : item->type == itNumeric ? qk_arcom::IsNumericValueType(type)
                          : item->type == itLogical ? type == qk_def::vtBoolean
                                                    : type == qk_def::vtString || type == qk_def::vtLongReal;
        if (!fits) return RefuseMessage(high, err, qk_err_::_Type_mismatch);
      }
    } else if (w == kwPROTECT) {
      // The reader fills a BYTE, so the value goes through a local and is turned into the item's
      // bool afterwards.
      BYTE flag = 0;
      if (!ReadFlagOrEquBoolean(high, err, true, flag, item->protectConst)) return false;
      item->protect = flag != 0;
    } else {
      return vi_frame::RefuseUnknownIdentifier(high, err);
    }
  }
}

bool CRecipe::ReadColors(DWORD high, char* err) {
  // The shared block reader does the parsing; this class supplies two callbacks, one from word to
  // colour index, with -1 for a word not in ColorNames, and one that stores the colour.
  return vi_store::ReadColorsBlock(
      *this, high, err,
      [](const char* word) {
        for (DWORD i = 0; i < kRecipeColors; ++i)
          if (std::strcmp(word, ColorNames[i]) == 0) return INT(i);
        return INT(-1);
      },
      [&](DWORD index, DWORD color) {
        // Three colours live in two fields each and must be set together, or the contexts would
        // show different values. The others have a single field, found through ColorSlot, which
        // the description also uses to read a colour back.
        switch (index) {
          case clTopShadow: selectGC.TShadow = editGC.TShadow = color; break;
          case clBottomShadow: selectGC.BShadow = editGC.BShadow = color; break;
          case clText: formGC.InkColor = formGC.TextColor = color; break;
          default: *ColorSlot(index) = color; break;
        }
      });
}

// --- Description -------------------------------------------------------------------------------

void CRecipe::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  // Called with one part at a time. The top part lists the section's own entries and announces the
  // nested blocks, and the other two parts list what those blocks contain.
  if (e == nullptr) return;
  const auto expression = [&](const char* kw, const char* hint, qk_expr::TExprTreeRecord* tree) {
    DescribeKeywordEquExpression(e, TextHigh(kw), kw, TextHigh(hint), hint, tree);
  };
  const auto element = [&](const char* kw, const char* hint, const TOutput& out, std::uint64_t mask) {
    DescribeKeywordEquDataElement(e, TextHigh(kw), kw, TextHigh(hint), hint, out.reference, out.index, mask);
  };
  // A value that came from no named constant is reported to the inspector as a literal; otherwise
  // the constant's own number is passed on.
  const auto constOf = [](DWORD c) { return c == kNoConst ? qk_vinst::kLiteralConst : c; };
  switch (part) {
    case kTopPart: {
      DescribeKeywordEquFileIAttr(e, TextHigh(kwDATA_FILE), kwDATA_FILE, TextHigh(htDATA_FILE), htDATA_FILE,
                                  dataFileSpec[0] != '\0', kFileHigh, dataFileSpec, TextHigh("*.dbf"), "*.dbf",
                                  constOf(dataFileConst));
      // Unlike the data file, the pane file is offered without a file mask, hence the zero length
      // and empty text.
      DescribeKeywordEquFileIAttr(e, TextHigh(kwPANE_FILE), kwPANE_FILE, TextHigh(htPANE_FILE), htPANE_FILE,
                                  paneFile[0] != '\0', kFileHigh, paneFile, 0, "", constOf(paneFileConst));
      // dataViewId may be full with no terminator, so it is copied into a zeroed array one byte
      // longer, whose last byte stays zero.
      char id[kDataViewIdHigh + 2] = "";
      std::memcpy(id, dataViewId, kDataViewIdHigh + 1);
      DescribeKeywordEquDataViewId(e, TextHigh(kwDV_ID), kwDV_ID, TextHigh(htDV_ID), htDV_ID, id[0] != '\0',
                                   TextHigh(id), id);
      // The font counts as set only when it exists and differs from the default one.
      DescribeKeywordEquFont(e, TextHigh(kwFONT), kwFONT, TextHigh(htFONT), htFONT,
                             formGC.Font != nullptr && formGC.Font != vgr::DefaultFont(), formGC.Font, false, true);
      expression(kwRECORD_NUMBER, htRECORD_NUMBER, recordNumberExpr);
      expression(kwCREATE_RECORD, htCONDITION, createRecordExpr);
      expression(kwDELETE_RECORD, htCONDITION, deleteRecordExpr);
      element(kwRECORD_SET, htOUTPUT_ELEMENT, recordSetOut, kCountAttributes);
      element(kwRECORDS_COUNT, htOUTPUT_ELEMENT, recordsCountOut, kCountAttributes);
      expression(kwDATA_UPDATE, htCONDITION, dataUpdateExpr);
      element(kwDATA_UPDATED, htOUTPUT_ELEMENT, dataUpdatedOut, kFlagAttributes);
      expression(kwFILE_UPDATE, htCONDITION, fileUpdateExpr);
      element(kwFILE_UPDATED, htOUTPUT_ELEMENT, fileUpdatedOut, kFlagAttributes);
      expression(kwINPUT_MODE, htINPUT_MODE, inputModeExpr);
      DescribeKeywordEquReceivers(e, TextHigh(qk_keyw::kwRECEIVERS), qk_keyw::kwRECEIVERS, TextHigh(htRECEIVERS),
                                  htRECEIVERS, &receivers);
      // With no items a single item block is still announced, so that the inspector has an item
      // block to show; its contents then come from the blank item in the item part.
      if (items.IsEmpty()) {
        Rule(qk_desc::stBlock, kItemPart, TextHigh(kwITEM), kwITEM, TextHigh(htITEM), htITEM, kNoItemFlags,
             qk_desc::eaNone, 0, "", nullptr, e);
      } else {
        std::uint64_t flags = kFirstItemFlags;
        vlist::CListElem* element = nullptr;
        for (bool more = items.GetFirst(element); more; more = items.GetNext(element)) {
          // Locate makes this element the current one before its rule is issued. The item part
          // finds its item through GetCurrent, so without this step, or with it after Rule, the
          // block would describe another item.
          items.Locate(element);
          Rule(qk_desc::stBlock, kItemPart, TextHigh(kwITEM), kwITEM, TextHigh(htITEM), htITEM, flags,
               qk_desc::eaNone, 0, "", nullptr, e);
          flags = kFurtherItemFlags;
        }
      }
      // One differing colour is enough to mark the whole block as changed; if all equal their
      // defaults the plain flags are used.
      bool standard = true;
      for (DWORD i = 0; i < kRecipeColors; ++i) standard = standard && *ColorSlot(i) == DefaultColor(i);
      Rule(qk_desc::stBlock, kColorsPart, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS, TextHigh(htCOLORS),
           htCOLORS, standard ? kColorsFlags : kColorsChangedFlags, qk_desc::eaNone, 0, "", nullptr, e);
      break;
    }
    case kItemPart: {
      vlist::CListElem* current = nullptr;
      const CRecipeItem blank;
      // Falls back to a default item when the list has no current element. Both branches are
      // lvalues, so the reference binds to the object itself and not to a copy, which the address
      // comparison on the next line depends on.
      const CRecipeItem& item = items.GetCurrent(current) ? *static_cast<CRecipeItem*>(current) : blank;
      const bool isTemplate = &item == &blank;
      DescribeKeywordEquString(e, TextHigh(kwNAME), kwNAME, TextHigh(isTemplate ? htNAME_TEMPLATE : htNAME),
                               isTemplate ? htNAME_TEMPLATE : htNAME, item.name[0] != '\0', kItemNameHigh, item.name,
                               constOf(item.nameConst));
      // An item with no type yet is passed as index 0 and marked as not set, so the value itnNone
      // stands for never reaches the list lookup.
      DescribeKeywordEquIdentifier(e, TextHigh(kwTYPE), kwTYPE, TextHigh(htTYPE), htTYPE, item.type != itNone,
                                   item.type == itNone ? 0 : DWORD(item.type), TextHigh(qk_odbc::isItemType),
                                   qk_odbc::isItemType);
      const char* lengthHint = isTemplate ? htLENGTH_TEMPLATE : htLENGTH;
      DescribeKeywordEquCardinal(e, TextHigh(kwLENGTH), kwLENGTH, TextHigh(lengthHint), lengthHint, item.length != 0,
                                 item.length, constOf(item.lengthConst));
      const char* decHint = isTemplate ? htDEC_PLACES_TEMPLATE : htDEC_PLACES;
      DescribeKeywordEquCardinal(e, TextHigh(kwDEC_PLACES), kwDEC_PLACES, TextHigh(decHint), decHint,
                                 item.decPlaces != 0, item.decPlaces, constOf(item.decPlacesConst));
      DescribeKeywordEquReal(e, TextHigh(kwRANGE_FROM), kwRANGE_FROM, TextHigh(htRANGE_FROM), htRANGE_FROM,
                             item.rangeFrom != 0.0, item.rangeFrom, constOf(item.rangeFromConst));
      // Whether a bound counts as set is judged by its value: 0 and 100 are taken as the defaults,
      // so an item with range_to written as 100 is described like one without the entry.
      DescribeKeywordEquReal(e, TextHigh(kwRANGE_TO), kwRANGE_TO, TextHigh(htRANGE_TO), htRANGE_TO,
                             item.rangeTo != 100.0, item.rangeTo, constOf(item.rangeToConst));
      const view::TRect& p = item.position;
      // The position is unset only at the origin with an empty width or height: 0, 0, 0, 0 is
      // unset, while 0, 0, 50, 20 and 5, 0, 0, 0 both count as set.
      DescribeKeywordEquRect(e, TextHigh(qk_keyw::kwPOSITION), qk_keyw::kwPOSITION, TextHigh(htPOSITION), htPOSITION,
                             !(p.x == 0 && p.y == 0 && (p.w <= 0 || p.h <= 0)), p);
      DescribeKeywordEquPoint(e, TextHigh(kwLABEL_POS), kwLABEL_POS, TextHigh(htLABEL_POS), htLABEL_POS,
                              item.labelPos.x != 0 || item.labelPos.y != 0, TextHigh("x :"), "x :",
                              TextHigh("y :"), "y :", item.labelPos);
      DescribeKeywordEquString(e, TextHigh(kwLABEL_TEXT), kwLABEL_TEXT, TextHigh(htLABEL_TEXT), htLABEL_TEXT,
                               item.labelText[0] != '\0', kLabelHigh, item.labelText, constOf(item.labelTextConst));
      expression(kwINPUT, htINPUT, item.inputExpr);
      element(kwOUTPUT, htOUTPUT_ELEMENT, item.output, kItemOutputAttributes);
      DescribeKeywordEquBoolean(e, TextHigh(kwPROTECT), kwPROTECT, TextHigh(htPROTECT), htPROTECT, item.protect,
                                item.protect, constOf(item.protectConst));
      break;
    }
    case kColorsPart:
      // Names, hints, slots and defaults all run on the same index, so their orders must agree.
      // The current colour and the default are both handed over.
      for (DWORD i = 0; i < kRecipeColors; ++i)
        DescribeKeywordEquColor(e, TextHigh(ColorNames[i]), ColorNames[i], TextHigh(kColorHints[i]), kColorHints[i],
                                *ColorSlot(i), DefaultColor(i));
      break;
    default: break;
  }
}

}  // namespace vi_rcp
