// The sql instrument's section (vi_query/sql_instrument.h): its keywords,
// the command, recordset and colors blocks, the event procedures resolved
// at the end; and its description for the inspector (rules 16 and 18 to
// 20), from which the environment writes the section back.
#include <cstring>
#include <string>
#include <string_view>

#include "dv_leaf/sheet.h"
#include "qk/cp1250.h"
#include "qk_comp/redirection.h"
#include "qk_desc/enumerators.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/convert.h"
#include "qk_keyw/keywords.h"
#include "qk_net/value.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"
#include "vi_query/sql_instrument.h"
#include "vi_query_/texts.h"
#include "views/vscreen.h"

namespace vi_query {

namespace {

using vi_frame::Refuse;
using vi_frame::TextHigh;

constexpr DWORD kIdentifierHigh = 79;
constexpr DWORD kExpressionTextHigh = 16383;
constexpr std::uint32_t kStringType = qk_def::vtString;
// A word's place in the list is its bit number, in reading and in the description alike: tree_view
// is bit 0, number_view bit 1, column_view bit 2. Reordering or inserting a word changes what
// every stored Look value means.
constexpr char kLookWords[] = "tree_view;number_view;column_view";
constexpr char kOptionWords[] = "show_table;show_view;expand_tree;rbutton_menu;row_select;column_select;cell_select";
constexpr char kEffectWords[] = "flat;raised;sunken";
// One entry for each word of kLookWords, and kCheckBoxes7 likewise for kOptionWords, so a word
// added to either list needs another entry here.
constexpr char kCheckBoxes3[] = "checkb;checkb;checkb";
constexpr char kCheckBoxes7[] = "checkb;checkb;checkb;checkb;checkb;checkb;checkb";
constexpr char kSettingsExtension[] = "ini";
// The rules of the blocks.
constexpr DWORD kCommandRule = 18, kRecordsetRule = 19, kColorsRule = 20;
// The start value already contains kRowFirst (0x4), so the first row of a block is marked as first
// without a further step.
constexpr std::uint64_t kRowFlagsStart = 0x80004;
constexpr std::uint64_t kRowNamed = 1u << 1, kRowFirst = 1u << 2, kRowFollowing = 1u << 3;
// The changed value is the default one with bit 1 added, the same bit that kBlockListed sets for a
// command or recordset block that has entries.
constexpr std::uint64_t kColorsAllDefault = 0x80000000u, kColorsChanged = 0x80000002u;
constexpr std::uint64_t kBlockListed = 2;

QK_RECORD(htDsn, "Zdroj dat");
QK_RECORD(htUserName, "Přihlašovací jméno uživatele");
QK_RECORD(htPassword, "Heslo");
QK_RECORD(htFont, "Písmo použité v tabulce");
QK_RECORD(htLook, "Definice vzhledu");
QK_RECORD(htCellEffect, "Nastavení efektu buněk");
QK_RECORD(htOptions, "Nastavení možností");
QK_RECORD(htSettingsFile, "Soubor, ve kterém bude uchováváno nastavení vzhledu tabulek");
QK_RECORD(htCommands,
          "Seznam předdefinovaných SQL příkazů. Na levé straně je název příkazu a na pravé SQL příkaz, který může "
          "obsahovat i makro '\\?' na místě parametrů.");
QK_RECORD(htRecordsets,
          "Seznam předdefinovaných sad záznamů. Na levé straně je název sady záznamů a na pravé SQL příkaz, který "
          "může obsahovat i makro '\\?' na místě parametrů.");
QK_RECORD(htColors, "Nastavení barev");
QK_RECORD(htName, "Název");
QK_RECORD(htSqlCommand, "SQL příkaz");
QK_RECORD(htText, "Barva textu");
QK_RECORD(htBackground, "Barva pozadí");
QK_RECORD(htTopShadow, "Barva horního stínu buňky");
QK_RECORD(htBottomShadow, "Barva spodního stínu buňky");
QK_RECORD(htLine, "Barva čar");

// The position of a word in a ";" list (exact), or -1.
int WordPosition(std::string_view list, std::string_view word) {
  int position = 0;
  for (std::size_t start = 0;; ++position) {
    // The last word has no ";" after it: end is then npos, and substr clamps the huge length to
    // the end of the list, so the word is still compared before -1 is returned. For "sunken" in
    // kEffectWords, start goes 0, 5, 12 and the result is 2.
    const std::size_t end = list.find(';', start);
    if (list.substr(start, end - start) == word) return position;
    if (end == std::string_view::npos) return -1;
    start = end + 1;
  }
}

// Null until the stock contexts are ready, so each use in DescribeProperties has to test the
// pointer before comparing colours with it.
const vgr::TGContext* SharedColors() {
  return vcore::StockContextsReady() ? qk_tool::GetPQKGContext(kColorContextKind) : nullptr;
}

// The colour record's colours in the colours block's order.
struct TNamedColour {
  const char* Name;
  const char* Hint;
  // A pointer to member, so that ReadColorsBlock can write and DescribeProperties can read the
  // same field of any colour record through one table.
  vgr::TColor vgr::TGContext::*Field;
};
// One new row here is enough for a colour to be both read and described. The names don't follow
// the fields: "line" sets InkColor, while "text" sets TextColor.
const TNamedColour kNamedColours[] = {
    {"text", htText, &vgr::TGContext::TextColor},
    {"background", htBackground, &vgr::TGContext::PaperColor},
    {"top_shadow", htTopShadow, &vgr::TGContext::TShadow},
    {"bottom_shadow", htBottomShadow, &vgr::TGContext::BShadow},
    {"line", htLine, &vgr::TGContext::InkColor},
};

}  // namespace

// --- Reading -----------------------------------------------------------------------------------

bool CSQLInstrument::ReadSelf(DWORD high, char* err) {
  // The defaults go in before any entry is read, so a keyword left out of the section keeps its
  // default. Set later, they would wipe out what the section says.
  if (!CInstrument::ReadSelf(high, err)) return false;
  SetDefaults();
  // Reads the rest of a text entry: equals sign, string, semicolon. The chain stops at the first
  // part that fails, leaving that part's message in err.
  const auto text = [&](DWORD textHigh, char* to, DWORD& ref) {
    return ReadEqu(high, err) && ReadString(high, err, true, textHigh, to, ref) && ReadSemicolon(high, err);
  };
  // Reads a comma-separated list of words up to the semicolon and sums their bits;
  // "show_table,row_select;" gives 1 + 16 = 17. The bits are cleared first, so a repeated entry
  // replaces the earlier one. At least one word is required, and a comma must be followed by
  // another.
  const auto wordSet = [&](const char* words, bool options, DWORD& bits) {
    bits = 0;
    if (!ReadEqu(high, err)) return false;
    for (;;) {
      vtape::TToken t;
      // With true the token is only looked at and stays for ReadIdentifier to take; the call with
      // false further down consumes the separator.
      if (!ReadToken(high, err, t, true)) return false;
      if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
      char word[kIdentifierHigh + 1] = {};
      if (!ReadIdentifier(high, err, kIdentifierHigh, word)) return false;
      int position = WordPosition(words, word);
      // show_query is a second spelling of show_view and sets the same bit. The description knows
      // only the words of kOptionWords, so the option is described as show_view however it was
      // written.
      if (options && std::string_view(word) == "show_query") position = 1;
      if (position < 0) return vi_frame::RefuseUnknownIdentifier(high, err);
      bits |= 1u << position;
      if (!ReadToken(high, err, t, false)) return false;
      if (t.Kind == vtape::tkSemicolon) return true;
      if (t.Kind != vtape::tkComma)
        return Refuse(high, err, TextHigh(qk_err_::_Expected_comma_or_semicolon), qk_err_::_Expected_comma_or_semicolon);
    }
  };
  // Called with the word that opens an entry; each branch reads the rest of that entry. A false
  // result means err is already filled, and it ends the whole reading.
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    const std::string_view w(word);
    if (w == "dsn") {
      if (!ReadEquFile(high, err, kPathHigh, DataSourceFile, DataSourceConst)) return false;
      // The full path serves only to check that the file can be resolved; DataSourceFile keeps the
      // text as it was written. Without PRed there is nothing to resolve against, and the file
      // counts as not found.
      char path[kPathHigh + 1] = {};
      if (PRed == nullptr || !PRed->GetFullPath(rtbase::StrLength(kPathHigh, DataSourceFile), DataSourceFile, kPathHigh,
                                                 path))
        return Refuse(high, err, TextHigh(qk_err_::_File_not_found), qk_err_::_File_not_found);
      return true;
    }
    if (w == "user_name") return text(kLoginHigh, UserName, UserNameConst);
    if (w == "password") return text(kLoginHigh, Password, PasswordConst);
    if (w == "font") {
      vgr::TFontInfoEx info;
      void* made = nullptr;
      if (!ReadEquFont(high, err, info, made)) return false;
      // When no font was made, the one from SetDefaults stays in place.
      if (made != nullptr) Colors.Font = static_cast<vgr::HFONT>(made);
      return true;
    }
    if (w == "look") return wordSet(kLookWords, false, Look);
    if (w == "options") return wordSet(kOptionWords, true, QueryOptions);
    if (w == "cell_effect") {
      char effect[kIdentifierHigh + 1] = {};
      if (!(ReadEqu(high, err) && ReadIdentifier(high, err, kIdentifierHigh, effect))) return false;
      const int position = WordPosition(kEffectWords, effect);
      if (position < 0) return vi_frame::RefuseUnknownIdentifier(high, err);
      // The effect is stored as a single bit, not as a position: flat is 1, raised 2, sunken 4.
      // DescribeProperties turns it back into a position.
      CellEffect = 1 << position;
      return ReadSemicolon(high, err);
    }
    if (w == "settings_file") {
      if (!ReadEquFile(high, err, kPathHigh, SettingsFile, SettingsFileConst)) return false;
      rtbase::StrTrim(kPathHigh, SettingsFile);
      // Only the part after the last slash or backslash is searched for a dot, so a dot in a
      // folder name doesn't count as an extension: "data.v1/tables" becomes "data.v1/tables.ini".
      // An empty path is left empty.
      const char* name = SettingsFile;
      for (const char* c = SettingsFile; *c != 0; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
      if (SettingsFile[0] != 0 && std::strchr(name, '.') == nullptr) {
        const std::string withExtension = std::string(SettingsFile) + "." + kSettingsExtension;
        rtbase::StrAssign(kPathHigh, SettingsFile, DWORD(withExtension.size()), withExtension.c_str());
      }
      return true;
    }
    if (w == "command") return ReadCommandBlock(high, err, false);
    if (w == "recordset") return ReadCommandBlock(high, err, true);
    if (w == qk_keyw::kwCOLORS) return ReadColorsBlock(high, err);
    return vi_frame::RefuseUnknownIdentifier(high, err);
  });
  if (!read) return false;
  // Each event signature is looked up among the declared procedures. One that isn't declared gets
  // kNoEvent, which is not an error; the declared text is only a scratch buffer here.
  for (int i = 0; i < kEventCount; ++i) {
    char declared[kDeclaredHigh + 1] = {};
    const DWORD id = GetIdOfName(TextHigh(kEventRecords[i].Signature), kEventRecords[i].Signature, true,
                                 kDeclaredHigh, declared);
    EventIds[i] = id == qk_vinst::kNoMethod ? kNoEvent : std::int32_t(id);
  }
  // The sheet comes last because CSQLSheet::Setup turns Look and QueryOptions into sheet options,
  // and both must have their final values by then.
  return CreateSheet(Rect, high, err);
}

// Reads rows of a quoted name, an equals sign and a constant string expression until the closing
// word. The flag picks that word, the class of the entries and the list they join. A block without
// rows is accepted; the closing word of the other block is refused.
bool CSQLInstrument::ReadCommandBlock(DWORD high, char* err, bool recordsets) {
  const char* end = recordsets ? "end_recordset" : "end_command";
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind == vtape::tkIdentifier) {
      char word[kIdentifierHigh + 1] = {};
      if (!ReadIdentifier(high, err, kIdentifierHigh, word)) return false;
      if (std::strcmp(word, end) != 0) return vi_frame::RefuseUnknownIdentifier(high, err);
      return ReadSemicolon(high, err);
    }
    if (t.Kind != vtape::tkString)
      return Refuse(high, err, TextHigh(vi_query_::_ExpectedIdentifierOrString), vi_query_::_ExpectedIdentifierOrString);
    char name[vi_odbc::kNameHigh + 1] = {};
    DWORD ref = qk_vinst::kLiteralConst;
    if (!ReadString(high, err, false, vi_odbc::kNameHigh, name, ref)) return false;
    // Both lists are searched whichever block is being read, so a name is unique across commands
    // and recordsets together.
    if (FindCommand(vi_odbc::kNameHigh, name) != nullptr || FindRecordsetDefinition(vi_odbc::kNameHigh, name) != nullptr)
      return Refuse(high, err, TextHigh(vi_query_::_CommandExists), vi_query_::_CommandExists);
    qk_expr::TExprTreeRecord* tree = nullptr;
    if (!(ReadEqu(high, err) && ReadConstantExpression(high, err, tree, kStringType) && ReadSemicolon(high, err))) {
      // A tree may already exist when the semicolon turns out to be missing. No entry holds it
      // yet, so it has to be freed here.
      if (tree != nullptr) FreeExpression(tree);
      return false;
    }
    // From here on the row can't fail: the entry joins its list at once and holds the tree, so a
    // refusal in a later row leaves complete entries behind.
    vi_odbc::CCommand* entry = recordsets ? new vi_odbc::CRecordset : new vi_odbc::CCommand;
    (recordsets ? RecordsetDefinitions : Commands).Append(entry);
    rtbase::StrAssign(vi_odbc::kNameHigh, entry->Name, vi_odbc::kNameHigh, name);
    entry->Owner = this;
    entry->Expression = tree;
    qk_def::TValue value{};
    EvaluateExpression(tree, kStringType, value);
    // The SQL text is worked out once, while reading; a result that isn't a string starts the
    // command with no text. The value is released only after InitCommand has used its string. The
    // tree is kept because the description rebuilds the source text from it.
    entry->InitCommand(value.Type == kStringType ? value.String : nullptr);
    qk_def::DoneValue(&value);
  }
}

// Reads colour entries until the closing keyword. Colours that aren't mentioned keep the values
// from SetDefaults, and a name outside kNamedColours is refused.
bool CSQLInstrument::ReadColorsBlock(DWORD high, char* err) {
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
    char word[kIdentifierHigh + 1] = {};
    if (!ReadIdentifier(high, err, kIdentifierHigh, word)) return false;
    if (std::strcmp(word, qk_keyw::kwEND_COLORS) == 0) return ReadSemicolon(high, err);
    bool known = false;
    for (const TNamedColour& c : kNamedColours)
      if (std::strcmp(word, c.Name) == 0) {
        DWORD colour = 0;
        if (!ReadEquColor(high, err, colour)) return false;
        Colors.*c.Field = colour;
        known = true;
      }
    if (!known) return vi_frame::RefuseUnknownKeyword(high, err);
  }
}

// Returns the first command with this name, or null. The list keeps ownership, so the caller must
// not free the result.
vi_odbc::CCommand* CSQLInstrument::FindCommand(DWORD high, const char* name) {
  for (vlist::CBListElem* e = Commands.first; e != nullptr; e = e->next) {
    auto* c = static_cast<vi_odbc::CCommand*>(e);
    if (rtbase::StrCompare(vi_odbc::kNameHigh, c->Name, high, name) == 0) return c;
  }
  return nullptr;
}

// Searches the recordsets declared in the section. Those that are open at run time are held by the
// sheet and found with CSQLSheet::FindRecordset.
vi_odbc::CRecordset* CSQLInstrument::FindRecordsetDefinition(DWORD high, const char* name) {
  for (vlist::CBListElem* e = RecordsetDefinitions.first; e != nullptr; e = e->next) {
    auto* r = static_cast<vi_odbc::CRecordset*>(e);
    if (rtbase::StrCompare(vi_odbc::kNameHigh, r->Name, high, name) == 0) return r;
  }
  return nullptr;
}

// --- Description -------------------------------------------------------------------------------

void CSQLInstrument::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  // The part number chooses what is described. The first class part lists the keywords and
  // announces three blocks by rule number; the rows of a block are described when its number (18,
  // 19 or 20) comes in as the part. Other numbers describe nothing.
  if (e == nullptr) return;
  const vgr::TGContext* shared = SharedColors();
  switch (part) {
    case qk_vinst::kFirstClassPart: {
      DescribeKeywordEquDSN(e, TextHigh("dsn"), "dsn", qk_err::High(htDsn), htDsn, TextHigh(DataSourceFile),
                            DataSourceFile, DataSourceConst);
      DescribeKeywordEquString(e, TextHigh("user_name"), "user_name", qk_err::High(htUserName), htUserName,
                               UserName[0] != 0, TextHigh(UserName), UserName, UserNameConst);
      DescribeKeywordEquStringIAttr(e, TextHigh("password"), "password", qk_err::High(htPassword), htPassword,
                                    Password[0] != 0, TextHigh(Password), Password, PasswordConst,
                                    qk_vinst::rfMaskedText);
      // The font counts as set only if it differs from the shared font. While the stock contexts
      // aren't ready there is nothing to compare with, and it is reported as not set.
      const vgr::TGContext* fontContext =
          vcore::StockContextsReady() ? qk_tool::GetPQKGContext(kFontContextKind) : nullptr;
      DescribeKeywordEquFont(e, TextHigh("font"), "font", qk_err::High(htFont), htFont,
                             fontContext != nullptr && Colors.Font != fontContext->Font, Colors.Font, false, true);
      DescribeKeywordEquBitset(e, TextHigh("look"), "look", qk_err::High(htLook), htLook, Look != 0, Look,
                               TextHigh(kLookWords), kLookWords, TextHigh(kCheckBoxes3), kCheckBoxes3);
      // Turns the effect bit back into its place in kEffectWords: 1 gives 0, 2 gives 1, 4 gives 2.
      // The limit of 2 keeps the index inside the list, and also ends the loop for a value of 0.
      DWORD effect = 0;
      while (effect < 2 && (CellEffect >> effect) != 1) ++effect;
      DescribeKeywordEquIdentifier(e, TextHigh("cell_effect"), "cell_effect", qk_err::High(htCellEffect), htCellEffect,
                                   CellEffect != dv_leaf::ceFlat, effect, TextHigh(kEffectWords), kEffectWords);
      DescribeKeywordEquBitset(e, TextHigh("options"), "options", qk_err::High(htOptions), htOptions,
                               QueryOptions != 0, QueryOptions, TextHigh(kOptionWords), kOptionWords,
                               TextHigh(kCheckBoxes7), kCheckBoxes7);
      DescribeKeywordEquFile(e, TextHigh("settings_file"), "settings_file", qk_err::High(htSettingsFile),
                             htSettingsFile, TextHigh(SettingsFile), SettingsFile, 0, "", SettingsFileConst);
      Rule(qk_desc::stBlock, kCommandRule, TextHigh("command"), "command", qk_err::High(htCommands), htCommands,
           Commands.IsEmpty() ? 0 : kBlockListed, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stBlock, kRecordsetRule, TextHigh("recordset"), "recordset", qk_err::High(htRecordsets),
           htRecordsets, RecordsetDefinitions.IsEmpty() ? 0 : kBlockListed, qk_desc::eaNone, 0, "", nullptr, e);
      // Without a shared context the colours can't be shown to be default, so the block is marked
      // as changed; otherwise one differing colour is enough.
      bool allDefault = shared != nullptr;
      for (const TNamedColour& c : kNamedColours)
        if (shared != nullptr && Colors.*c.Field != shared->*c.Field) allDefault = false;
      Rule(qk_desc::stBlock, kColorsRule, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS, qk_err::High(htColors),
           htColors, allDefault ? kColorsAllDefault : kColorsChanged, qk_desc::eaNone, 0, "", nullptr, e);
      break;
    }
    case kCommandRule:
    case kRecordsetRule: {
      const vlist::CBList& list = part == kCommandRule ? Commands : RecordsetDefinitions;
      // Describes one row as three rules: name, equals sign, expression. Only the last carries
      // rfEndOfStatement, so the order must stay as it is.
      const auto row = [&](const std::string& name, const std::string& sql, std::uint64_t flags) {
        Rule(qk_desc::stString, 0, TextHigh(name.c_str()), name.c_str(), qk_err::High(htName), htName, flags,
             qk_desc::eaNone, 0, "", nullptr, e);
        Rule(qk_desc::stEqual, 0, TextHigh(vi_frame::kEqualSign), vi_frame::kEqualSign, 0, "", 0, qk_desc::eaNone, 0,
             "", nullptr, e);
        Rule(qk_desc::stExpression, 0, TextHigh(sql.c_str()), sql.c_str(), qk_err::High(htSqlCommand), htSqlCommand,
             qk_vinst::rfEndOfStatement, qk_desc::eaNone, 0, "", nullptr, e);
      };
      if (list.IsEmpty()) {
        // An empty list still gets one blank row, marked as first but not as named.
        row("", "", kRowFlagsStart);
        break;
      }
      std::uint64_t flags = kRowFlagsStart;
      for (vlist::CBListElem* el = list.first; el != nullptr; el = el->next) {
        auto* c = static_cast<vi_odbc::CCommand*>(el);
        // The named bit is decided anew for each row because flags is carried over from the row
        // before.
        if (c->Name[0] != 0 || c->Expression != nullptr) flags |= kRowNamed;
        else flags &= ~kRowNamed;
        std::string sql;
        if (c->Expression != nullptr) {
          // The buffer has one character more than the limit, for the closing zero; assigning
          // through c_str then drops the unused rest.
          std::string text(kExpressionTextHigh + 1, '\0');
          RebuildExpression(c->Expression, kExpressionTextHigh, text.data());
          sql.assign(text.c_str());
        }
        row(std::string("'") + c->Name + "'", sql, flags);
        // From the second row on, the first mark is swapped for the following mark. Named rows
        // thus get 0x80006 and then 0x8000A.
        flags = (flags & ~kRowFirst) | kRowFollowing;
      }
      break;
    }
    case kColorsRule:
      // With no shared context each colour is passed as its own default, so none of them differs
      // from it.
      for (const TNamedColour& c : kNamedColours)
        DescribeKeywordEquColor(e, TextHigh(c.Name), c.Name, TextHigh(c.Hint), c.Hint, Colors.*c.Field,
                                shared != nullptr ? shared->*c.Field : Colors.*c.Field);
      break;
    default:
      break;
  }
}

}  // namespace vi_query
