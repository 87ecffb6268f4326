// The parameter definition reader: keywords, token texts, and the
// definition language read clause by clause into the document's model.
#include "qk_pdt/pdt_parser.h"

#include <string>

#include "qk/cp1250.h"
#include "qk_pdt/channels.h"
#include "qk_pdt/containers.h"
#include "qk_pdt/defnode.h"
#include "qk_pdt/dllitem.h"
#include "qk_pdt/expression.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/items.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/options.h"
#include "qk_pdt/variables.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_pdt {

// A word's place plus kKeywordBase is its token code, so the order must match the kw constants.
// ReadFixedChannels also tests ranges: "boolean" to "real" and "input" to "bidirectional" must
// stay unbroken runs.
const char PdtKeywords[kKeywordCount][kKeywordSize] = {
    "def_section", "end_section", "name", "required", "def_key", "end_key", "multiple", "depend_on", "string",
    "number", "def_par", "label", "default", "range_from", "range_to", "id", "comment", "end_par", "bubble", "par",
    "procedure", "dll", "load_pdt", "optional", "nedef", "enable_if", "option", "options", "channels", "ch_type",
    "ch_from", "ch_to", "ch_number", "boolean", "shortcard", "cardinal", "longcard", "shortint", "integer",
    "longint", "shortreal", "real", "begin", "end", "input", "output", "bidirectional", "ch_direction",
    "no_channels", "ch_count", "ver_from", "read_all", "keywords", "write_if_all", "var", "channels_group",
    "init_value", "create_new_channel", "mod", "all", "or", "and", "not", "channel_range", "type", "direction",
    "true", "false", "floating", "no_case_sensitive"};

// Null for a code outside the table; AppendTokenKindText uses that to tell keywords from other
// kinds.
const char* KeywordText(DWORD code) {
  if (code < kKeywordBase || code >= kKeywordBase + kKeywordCount) return nullptr;
  return PdtKeywords[code - kKeywordBase];
}

// Turns a word into its token code, or gives kNoNumber when it is no keyword. This is the reverse
// of KeywordText.
DWORD KeywordCode(DWORD high, const char* text) {
  for (DWORD i = 0; i < kKeywordCount; i++)
    if (rtbase::StrEqual(high, text, kKeywordSize - 1, PdtKeywords[i])) return kKeywordBase + i;
  return kNoNumber;
}

namespace {

// The environment's language; none (no tagged string matches) when it
// gives none.
DWORD EnvironmentLanguage(vpdt::CAbstractPdtIdeCallBack* callBack) {
  DWORD language = kNoNumber;
  callBack->GetLanguage(language);
  return language;
}

const char* ExpectedOne() { return "Očekáván "_cz; }
const char* ExpectedAnyOf() { return "Očekáváno jedno z "_cz; }
const char* Undeclared() { return "Nedefinovaný identifikátor."_cz; }
const char* BadVersion() { return "Chybná verze qk_pdt.dll"_cz; }
const char* NoChannelsHere() { return "V tomto PARu nelze definovat kanály"_cz; }
constexpr char kTwoDependOn[] = "Vic jak jeden depend_on";
const char* BadGroup() { return "Chybná definice channels_group"_cz; }
const char* FunctionExpected() { return "Očekávána funkce"_cz; }
const char* LexicalFault() { return "Chybný lexikální prvek"_cz; }
const char* TooComplex() { return "Výraz je příliš složitý"_cz; }

constexpr char kNewChannel[] = "new_channel";
// A code's place here is compared with the number GetLanguage gives, so the order matters.
constexpr char kLanguageCodes[kLanguageCount][3] = {"CZ", "EN", "GE", "JP"};

}  // namespace

// Adds a blank and the form of one kind, so several calls make a list: kwInput and then kwOutput
// add " input output". A kind without a form adds just the blank.
void AppendTokenKindText(DWORD high, char* text, DWORD kind) {
  std::string form = " ";
  if (kind == vtape::tkIdentifier) {
    form += "identifikátor"_cz;
  } else if (kind == vtape::tkString) {
    form += "řetězec"_cz;
  } else if (kind == vtape::tkNumber) {
    form += "číslo"_cz;
  } else if (kind >= vtape::tkPlus && kind <= vtape::tkRange) {
    form += vtape::TokenKindToString(kind);
  } else if (const char* k = KeywordText(kind)) {
    form += k;
  }
  rtbase::StrAppend(high, text, static_cast<DWORD>(form.size()), form.c_str());
}

// Until the first NextToken the current token reads as the end of the text.
CPdtParser::CPdtParser() { token.Kind = tkPdtEnd; }

// Document, scope and section list are kept as pointers, so they must live until Parse is done.
// Init has to come before Parse, which starts reading at once.
void CPdtParser::Init(CParDocument* doc, std::string_view text, CVarScope* scope, vlist::CList* sectionList) {
  InitString(text);
  document = doc;
  documentScope = scope;
  sections = sectionList;
}

// Moves to the next token, unless an error is set. Standing still after an error keeps the token
// at fault current, and Parse takes the reported line and column from it.
void CPdtParser::NextToken() {
  if (error) return;
  std::uint32_t code = 0;
  if (!ReadToken(code, token, false)) {
    token.Kind = tkPdtEnd;
    token.Text = "";
    token.Length = 0;
    // A lexical fault is no end of the text: the rest would be lost
    // without a word.
    if (code != vtape::teEndOfText) FailWith(LexicalFault());
    return;
  }
  // Just bare identifiers can become keywords; a quoted "name" stays a string.
  if (token.Kind == vtape::tkIdentifier) {
    const DWORD code = KeywordCode(token.Length, token.Text);
    if (code != kNoNumber) token.Kind = code;
  }
}

// Checks the current token and steps over it. True means that the token was there; a fault in the
// one after it shows in error, which is why the loops test that flag too.
bool CPdtParser::Expect(DWORD kind) {
  if (error) return false;
  if (token.Kind != kind) {
    Fail(ExpectedOne(), {kind});
    return false;
  }
  NextToken();
  return true;
}

// The first error wins: later calls change nothing, so a caller may report its own fault without
// hiding the cause.
void CPdtParser::Fail(const char* fixedWords, std::initializer_list<DWORD> kinds) {
  if (error) return;
  error = 1;
  rtbase::StrAssign(kTextHigh, message, rtbase::StrLength(kTextHigh, fixedWords), fixedWords);
  for (DWORD k : kinds) AppendTokenKindText(kTextHigh, message, k);
}

// An error without words: Parse returns false with an empty message, and the position alone shows
// the place.
void CPdtParser::FailEmpty() {
  if (error) return;
  error = 1;
  message[0] = 0;
}

void CPdtParser::FailWith(const char* text) {
  if (error) return;
  error = 1;
  rtbase::StrAssign(kTextHigh, message, rtbase::StrLength(kTextHigh, text), text);
}

DWORD CPdtParser::TokenHigh() const { return token.Length; }

// Runs the whole reading. The message, position and flags are handed out after a failure too, so
// the caller must go by the result. Without a table nothing is read and the outputs stay
// untouched.
bool CPdtParser::Parse(CChannelTable* table, vlist::CList* keywordList, DWORD high, char* msg, DWORD& line,
                       DWORD& position, bool& multipleOut, bool& noChannelsOut) {
  if (table == nullptr) return false;
  channelTable = table;
  keywords = keywordList;
  noChannels = 0;
  error = 0;
  message[0] = 0;
  NextToken();
  ReadTopLevel();
  if (msg) rtbase::StrAssign(high, msg, kTextHigh, message);
  const vtape::TTapePosition at = GetTokenPosition();
  line = at.Line;
  position = at.Column;
  multipleOut = multiple != 0;
  noChannelsOut = noChannels != 0;
  return error == 0;
}

// --- Top level and bodies ----------------------------------------------------------------------

void CPdtParser::ReadTopLevel() {
  // Each clause reader either consumes its keyword or sets error, so the loop ends.
  while (!error && !Is(tkPdtEnd)) {
    switch (token.Kind) {
      case kwDefSection: ReadSection(); break;
      case kwKeywords: ReadKeywords(); break;
      case kwNoChannels:
        NextToken();
        // Takes effect from here on: ChannelsAllowed tests the flag as clauses are read, so
        // sections in front of this clause are not affected.
        noChannels = 1;
        Expect(vtape::tkSemicolon);
        break;
      case kwVerFrom: ReadVersion(); break;
      case kwChannels: ReadFixedChannels(); break;
      default: Fail(ExpectedOne(), {kwDefSection}); break;
    }
  }
}

// Reads strings parted by commas up to a semicolon. Without a list to fill they are still checked,
// but dropped.
void CPdtParser::ReadKeywords() {
  NextToken();
  if (!Expect(vtape::tkEqual)) return;
  for (;;) {
    if (!Is(vtape::tkString)) return Fail(ExpectedOne(), {vtape::tkString});
    if (keywords) keywords->Append(utilkit::StorageNew<CTextEntry>(TokenHigh(), token.Text));
    NextToken();
    if (!Is(vtape::tkComma)) break;
    NextToken();
  }
  Expect(vtape::tkSemicolon);
}

void CPdtParser::ReadVersion() {
  NextToken();
  if (!Expect(vtape::tkEqual)) return;
  if (!Is(vtape::tkNumber)) return Fail(ExpectedOne(), {vtape::tkNumber});
  bool ok = false;
  const DWORD version = TextToCard(TokenHigh(), token.Text, ok);
  // The clause names the lowest reader version that will do, so a higher number than
  // kReaderVersion is refused. The test stands before NextToken so that the error position is that
  // of the number.
  if (!ok || version > kReaderVersion) return FailWith(BadVersion());
  NextToken();
  Expect(vtape::tkSemicolon);
}

// Reads a clause such as channels = 1, 8, real, input, "text"; where the description may be left
// out. Nothing reaches the channel table until the whole clause, with its semicolon, has been
// read.
void CPdtParser::ReadFixedChannels() {
  NextToken();
  if (!Expect(vtape::tkEqual)) return;
  DWORD bounds[2] = {0, 0};
  for (DWORD& b : bounds) {
    if (!Is(vtape::tkNumber)) return Fail(ExpectedOne(), {vtape::tkNumber});
    bool ok = false;
    b = TextToCard(TokenHigh(), token.Text, ok);
    if (!ok) return Fail(ExpectedOne(), {vtape::tkNumber});
    NextToken();
    // A comma must follow the second bound as well, since the type comes next.
    if (!Expect(vtape::tkComma)) return;
  }
  const DWORD type = token.Kind;
  // The string type has its code outside the run from kwBoolean to kwReal and needs a test of its
  // own.
  if (type != kwString && (type < kwBoolean || type > kwReal)) return Fail(ExpectedOne(), {kwString, kwShortcard, kwBoolean});
  NextToken();
  if (!Expect(vtape::tkComma)) return;
  const DWORD direction = token.Kind;
  if (direction < kwInput || direction > kwBidirectional)
    return Fail(ExpectedOne(), {kwInput, kwOutput, kwBidirectional});
  NextToken();
  // The buffer may still hold a text from an earlier clause, which would pass as this one's
  // description.
  stringBuffer[0] = 0;
  if (Is(vtape::tkComma)) {
    NextToken();
    if (!ReadStringValue()) {
      // The description's own message gives way to the clause's.
      error = 0;
      // Fail keeps the first error, so the flag has to be down for this message to be taken.
      Fail(ExpectedOne(), {vtape::tkString});
      return;
    }
  }
  if (!Expect(vtape::tkSemicolon)) return;
  channelTable->AddChannelDefinition(bounds[0], bounds[1], type, direction, kTextHigh, stringBuffer);
}

bool CPdtParser::ChannelsAllowed() {
  if (noChannels) {
    FailWith(NoChannelsHere());
    return false;
  }
  return true;
}

// Reads up to end_section. The section joins the list before its body is read, so after an error
// the list holds it with the clauses read so far.
void CPdtParser::ReadSection() {
  NextToken();
  auto* section = new CSectionDef;
  section->SetDocument(document);
  if (sections) sections->Append(section);
  currentSection = section;
  // Without this, LockScopes could bring in a key of an earlier section.
  currentKey = nullptr;
  while (!error) {
    switch (token.Kind) {
      case kwName: ReadNamePattern(section); break;
      case kwDefKey: ReadKey(); break;
      case kwRequired:
        NextToken();
        section->flags |= nfRequired;
        Expect(vtape::tkSemicolon);
        break;
      case kwMultiple:
        NextToken();
        section->flags |= nfMultiple;
        // Kept for the whole document besides the section's own flag; Parse hands it out in
        // multipleOut.
        multiple = 1;
        Expect(vtape::tkSemicolon);
        break;
      case kwDependOn: ReadDependOn(); break;
      case kwChannels:
        if (!ChannelsAllowed()) return;
        NextToken();
        section->flags |= nfChannels;
        Expect(vtape::tkSemicolon);
        break;
      case kwVar: ReadVariables(section); break;
      case kwChannelsGroup: ReadChannelsGroup(section); break;
      case kwEndSection:
        NextToken();
        currentSection = nullptr;
        return;
      default:
        Fail(ExpectedAnyOf(), {kwName, kwDefKey, kwRequired, kwMultiple, kwDependOn, kwChannels, kwEndSection});
        return;
    }
  }
}

// Reads up to end_key. It needs currentSection, which ReadSection has set, and gives the key to
// that section before reading the body.
void CPdtParser::ReadKey() {
  NextToken();
  auto* key = new CKeyDef;
  key->SetDocument(document);
  currentSection->AppendKey(key);
  currentKey = key;
  while (!error) {
    switch (token.Kind) {
      case kwName: ReadNamePattern(key); break;
      case kwLabel:
        NextToken();
        if (!Expect(vtape::tkEqual) || !ReadStringValue()) return;
        rtbase::StrAssign(kTextHigh, key->label, kTextHigh, stringBuffer);
        Expect(vtape::tkSemicolon);
        break;
      case kwMultiple:
        NextToken();
        key->flags |= nfMultiple;
        Expect(vtape::tkSemicolon);
        break;
      case kwChannels:
        if (!ChannelsAllowed()) return;
        NextToken();
        key->flags |= nfChannels;
        Expect(vtape::tkSemicolon);
        break;
      case kwPar: {
        NextToken();
        if (!Expect(vtape::tkEqual)) return;
        auto* par = new CParDef;
        key->AppendPar(par);
        currentPar = par;
        // The pattern hangs on the parameter, and the parameter on the key, before any of its
        // items are read, so an error half way leaves nothing without an owner.
        par->pattern = new CValuePattern;
        par->pattern->group.SetOwner(nullptr, nullptr);
        currentPattern = par->pattern;
        ReadValuePattern(par->pattern);
        break;
      }
      case kwVar: ReadVariables(key); break;
      case kwChannelsGroup: ReadChannelsGroup(key); break;
      case kwEndKey:
        NextToken();
        // From here on a clause of the section no longer sees this key's variables.
        currentKey = nullptr;
        return;
      default:
        Fail(ExpectedAnyOf(), {kwName, kwLabel, kwMultiple, kwPar, kwEnableIf, kwEndKey, kwVar});
        return;
    }
  }
}

void CPdtParser::ReadNamePattern(CDefNode* node) {
  NextToken();
  // A node takes one name clause; a second one is an error with an empty message.
  if (node->namePattern != nullptr) return FailEmpty();
  if (!Expect(vtape::tkEqual)) return;
  auto* pattern = new CValuePattern;
  pattern->group.SetOwner(nullptr, node);
  node->namePattern = pattern;
  currentPattern = pattern;
  ReadValuePattern(pattern);
}

void CPdtParser::ReadDependOn() {
  NextToken();
  char name[kTextHigh + 1] = {};
  if (!Expect(vtape::tkEqual) || !ReadPercentName(name)) return;
  if (!Expect(vtape::tkSemicolon)) return;
  // Looked up without the section's own scope linked.
  CVarRefItem* ref = documentScope ? documentScope->LookupRef(kTextHigh, name, false) : nullptr;
  if (ref == nullptr) return FailWith(Undeclared());
  // The new reference belongs to this method until it is stored, so it must be disposed of before
  // the error return. The first dependency stays in place.
  if (currentSection->dependency != nullptr) {
    CValueItem* item = ref;
    DisposeItem(item);
    return FailWith(kTwoDependOn);
  }
  currentSection->dependency = ref;
}

// The group becomes the current item, so that the attributes in braces go to it, and the current
// group, where ch_from and ch_to put their expressions. Both the braces and the semicolon may be
// left out.
void CPdtParser::ReadChannelsGroup(CDefNode* node) {
  NextToken();
  auto* group = new CChannelGroupItem;
  group->SetDocument(document);
  node->AddChannelGroup(group);
  currentGroup = group;
  currentItem = group;
  if (Is(vtape::tkLBrace)) ReadAttributes();
  if (Is(vtape::tkSemicolon)) NextToken();
}

// Reads one or more names parted by commas, each with an optional block of start values, as in var
// %a%, %b% { init_value = 5; }; and declares them in the node given.
void CPdtParser::ReadVariables(CDefNode* node) {
  NextToken();
  for (;;) {
    char name[kTextHigh + 1] = {};
    if (!ReadPercentName(name)) return;
    CVariable* v = node->DeclareVariable(kTextHigh, name);
    currentVariable = v;
    if (Is(vtape::tkSemicolon)) {
      NextToken();
    } else if (Is(vtape::tkLBrace)) {
      NextToken();
      while (!error && !Is(vtape::tkRBrace)) {
        if (!Is(kwInitValue)) return Fail(ExpectedAnyOf(), {vtape::tkRBrace, kwInitValue});
        NextToken();
        if (!Expect(vtape::tkEqual)) return;
        // Strings and numbers are turned into value kinds. The word create_new_channel passes as
        // its own keyword code, and other kinds are refused below.
        const DWORD kind = token.Kind == vtape::tkString   ? vkString
                           : token.Kind == vtape::tkNumber ? vkNumber
                                                           : token.Kind;
        if (kind != vkString && kind != vkNumber && kind != kwCreateNewChannel)
          return Fail(ExpectedAnyOf(), {vtape::tkString, vtape::tkNumber, kwCreateNewChannel});
        // If the declaration gave no variable, the block is still read, so that the parser keeps
        // its place in the text.
        if (v) v->SetAttribute(kwInitValue, kind, TokenHigh(), token.Text);
        NextToken();
        if (!Expect(vtape::tkSemicolon)) return;
      }
      NextToken();
      if (Is(vtape::tkSemicolon)) NextToken();
    }
    if (error || !Is(vtape::tkComma)) return;
    NextToken();
  }
}

// "%" identifier "%"; a missing identifier is reported.
bool CPdtParser::ReadPercentName(char* name) {
  // The name must have room for kTextHigh + 1 characters. It is written once the identifier is
  // seen, so a caller must not use it after false.
  if (!Expect(vtape::tkPercent)) return false;
  if (!Is(vtape::tkIdentifier)) {
    Fail(ExpectedOne(), {vtape::tkIdentifier});
    return false;
  }
  rtbase::StrAssign(kTextHigh, name, TokenHigh(), token.Text);
  NextToken();
  return Expect(vtape::tkPercent);
}

// --- Value patterns, strings and attributes ----------------------------------------------------

void CPdtParser::LockScopes() {
  // Puts the variables of the section, then of the key, in scope; UnlockScopes undoes it in
  // reverse order. Pairs can nest: a name inside an expression is locked for by
  // ReadExpressionWithScopes and again by LookupReference. Between the two calls there must be no
  // return and no change of currentSection or currentKey.
  if (currentSection) currentSection->Lock();
  if (currentKey) currentKey->Lock();
}

void CPdtParser::UnlockScopes() {
  if (currentKey) currentKey->Unlock();
  if (currentSection) currentSection->Unlock();
}

// Finds a variable with the section's and key's own in scope. Null means that it is not declared
// or that there is no document scope; the callers turn it into an error. A reference found belongs
// to the caller.
CValueItem* CPdtParser::LookupReference(const char* name, bool mark) {
  if (documentScope == nullptr) return nullptr;
  LockScopes();
  CVarRefItem* ref = documentScope->LookupRef(kTextHigh, name, mark);
  UnlockScopes();
  return ref;
}

// Reads items joined by "+", each with optional attributes in braces, and then either a semicolon
// or a variable for the whole pattern, as in "X" + number = %n%; where the last part binds n.
void CPdtParser::ReadValuePattern(CValuePattern* pattern) {
  for (;;) {
    CValueItem* item = nullptr;
    switch (token.Kind) {
      case vtape::tkString:
      case vtape::tkLBracket: {
        if (!ReadStringValue()) return;
        auto* literal = new CLiteralItem;
        literal->SetText(kTextHigh, stringBuffer);
        item = literal;
        break;
      }
      case kwNumber:
        NextToken();
        item = new CNumberItem;
        break;
      case kwString:
        NextToken();
        item = new CStringItem;
        break;
      case kwOptions:
        NextToken();
        item = new COptionsItem;
        break;
      case kwDll: {
        NextToken();
        auto* dll = new CDllItem;
        dll->SetDocument(document);
        item = dll;
        break;
      }
      case vtape::tkPercent: {
        char name[kTextHigh + 1] = {};
        if (!ReadPercentName(name)) return;
        item = LookupReference(name, true);
        if (item == nullptr) return FailWith(Undeclared());
        break;
      }
      default:
        return Fail(ExpectedAnyOf(), {vtape::tkString, kwNumber, kwString, kwDll, vtape::tkPercent});
    }
    // Appended before its attributes are read, so the group already holds the item if one of them
    // fails.
    pattern->group.AppendItem(item);
    currentItem = item;
    if (Is(vtape::tkLBrace)) ReadAttributes();
    if (error) return;
    if (!Is(vtape::tkPlus)) break;
    NextToken();
  }
  // With neither a semicolon nor "=", the pattern ends here and the token is left to the caller's
  // loop.
  if (Is(vtape::tkSemicolon)) {
    NextToken();
  } else if (Is(vtape::tkEqual)) {
    NextToken();
    char name[kTextHigh + 1] = {};
    if (!ReadPercentName(name) || !Expect(vtape::tkSemicolon)) return;
    if (documentScope == nullptr) return;
    CVarRefItem* ref = documentScope->Resolve(kTextHigh, name, false);
    // The pattern holds one variable; a reference that is not stored has to be disposed of here.
    if (pattern->variable == nullptr) {
      pattern->variable = ref;
    } else {
      CValueItem* item = ref;
      DisposeItem(item);
    }
  }
}

// Reads alternatives parted by commas and leaves the chosen one in stringBuffer, which the next
// call overwrites. An untagged string fills the buffer just while it is empty; a tagged one
// replaces it if its language is the environment's. For "Axis", [CZ] "Osa" the result is "Osa"
// with language 0 and "Axis" with language 1. If nothing fits, the buffer stays empty and the
// result is still true.
bool CPdtParser::ReadStringValue() {
  stringBuffer[0] = 0;
  for (;;) {
    if (Is(vtape::tkString)) {
      if (stringBuffer[0] == 0) rtbase::StrAssign(kTextHigh, stringBuffer, TokenHigh(), token.Text);
      NextToken();
    } else if (Is(vtape::tkLBracket)) {
      NextToken();
      if (!Is(vtape::tkIdentifier)) {
        Fail(ExpectedOne(), {vtape::tkIdentifier});
        return false;
      }
      // kLanguageCount stands for a code not in the table; the string after it is read and
      // dropped.
      DWORD language = kLanguageCount;
      for (DWORD i = 0; i < kLanguageCount; i++)
        if (rtbase::StrEqual(TokenHigh(), token.Text, 2, kLanguageCodes[i])) language = i;
      NextToken();
      if (!Expect(vtape::tkRBracket)) return false;
      if (!Is(vtape::tkString)) {
        Fail(ExpectedOne(), {vtape::tkString});
        return false;
      }
      if (callBack != nullptr && language < kLanguageCount && EnvironmentLanguage(callBack) == language)
        rtbase::StrAssign(kTextHigh, stringBuffer, TokenHigh(), token.Text);
      NextToken();
    } else {
      Fail(ExpectedAnyOf(), {vtape::tkString, vtape::tkLBracket});
      return false;
    }
    if (error) return false;
    if (!Is(vtape::tkComma)) return true;
    NextToken();
  }
}

// Starts on the "{" and reads attributes up to the "}". The semicolon parts them, so the last one
// may go without it.
void CPdtParser::ReadAttributes() {
  NextToken();
  for (;;) {
    if (error) return;
    if (Is(vtape::tkRBrace)) return NextToken();
    if (!ReadAttribute()) return;
    if (Is(vtape::tkSemicolon)) {
      NextToken();
      continue;
    }
    if (Is(vtape::tkRBrace)) NextToken();
    return;
  }
}

// Guards the attributes that need a value pattern to have been begun; without one the error has an
// empty message.
bool CPdtParser::NeedPattern() {
  if (currentPattern == nullptr) FailEmpty();
  return currentPattern != nullptr;
}

void CPdtParser::NumberAttribute(DWORD keyword) {
  if (!Is(vtape::tkNumber)) return FailEmpty();
  currentItem->SetAttribute(keyword, vkNumber, TokenHigh(), token.Text, documentScope);
  NextToken();
}

// The scopes stay locked while the whole expression is read. ReadExpression gives an object even
// after an error, so the unlocking is reached and the caller has something to own in either case.
CExpression* CPdtParser::ReadExpressionWithScopes() {
  LockScopes();
  CExpression* e = ReadExpression();
  UnlockScopes();
  return e;
}

// "%" identifier "%" handed to the current item as the attribute's
// variable, with the section's and key's variables in scope; a missing
// identifier is an error with an empty message.
bool CPdtParser::ReadVariableAttribute(DWORD keyword) {
  if (!Expect(vtape::tkPercent)) return false;
  if (!Is(vtape::tkIdentifier)) {
    FailEmpty();
    return false;
  }
  char name[kTextHigh + 1] = {};
  rtbase::StrAssign(kTextHigh, name, TokenHigh(), token.Text);
  NextToken();
  if (!Expect(vtape::tkPercent)) return false;
  // The scopes are locked for this call because the item gets just the name and the scope to look
  // it up in.
  LockScopes();
  currentItem->SetAttribute(keyword, vkIdentifier, kTextHigh, name, documentScope);
  UnlockScopes();
  return true;
}

// Reads one attribute and passes it to the current item. The keyword itself serves as the
// attribute's code, and a switch without a value passes it as the value kind too. The semicolon or
// brace after it is left to ReadAttributes.
bool CPdtParser::ReadAttribute() {
  CValueItem* item = currentItem;
  const DWORD keyword = token.Kind;
  switch (keyword) {
    case kwDefault: {
      NextToken();
      if (!Expect(vtape::tkEqual)) return false;
      item->SetAttributeObject(kwDefault, 0, ReadExpressionWithScopes());
      break;
    }
    case kwType:
    case kwDirection: {
      NextToken();
      CExpression* e = ReadExpressionWithScopes();
      // The form is an expression, a comma and a keyword, as in type %t% = 2, real. Without the
      // comma the expression has not been handed to the item, so it is disposed of here.
      if (!Expect(vtape::tkComma)) {
        DisposeExpression(e);
        return false;
      }
      const DWORD code = token.Kind;
      NextToken();
      item->SetAttributeObject(keyword, code, e);
      break;
    }
    case kwChType:
    case kwChDirection: {
      NextToken();
      // A variable and a string may stand before the "=", in this order. Each goes to the item in
      // a call of its own, ahead of the call with the type or direction, so the item must hold
      // them until then.
      if (Is(vtape::tkPercent) && !ReadVariableAttribute(keyword)) return false;
      if (Is(vtape::tkString)) {
        item->SetAttribute(keyword, vkString, TokenHigh(), token.Text, documentScope);
        NextToken();
      }
      if (!Expect(vtape::tkEqual)) return false;
      if (token.Kind <= kwDefSection || token.Kind >= kKeywordBase + kKeywordCount) {
        Fail(ExpectedAnyOf(), {kwString});
        return false;
      }
      item->SetAttribute(keyword, token.Kind, TokenHigh(), token.Text, documentScope);
      NextToken();
      break;
    }
    case kwRangeFrom:
    case kwRangeTo:
      if (!NeedPattern()) return false;
      NextToken();
      if (!Expect(vtape::tkEqual)) return false;
      NumberAttribute(keyword);
      break;
    case kwChannelRange:
      NextToken();
      // A short form for range_from = 1 and range_to = 2147483647, the largest signed 32-bit
      // number. The numbers 0 and 9 are the index of the last digit of each text.
      item->SetAttribute(kwRangeFrom, vkNumber, 0, "1", documentScope);
      item->SetAttribute(kwRangeTo, vkNumber, 9, "2147483647", documentScope);
      break;
    case kwId: {
      if (!NeedPattern()) return false;
      NextToken();
      if (!Expect(vtape::tkEqual) || !ReadVariableAttribute(kwId)) return false;
      break;
    }
    case kwOption: {
      if (!NeedPattern()) return false;
      NextToken();
      if (!Expect(vtape::tkEqual) || !ReadStringValue()) return false;
      char option[kTextHigh + 1] = {};
      // Copied because reading the label below overwrites stringBuffer.
      rtbase::StrAssign(kTextHigh, option, kTextHigh, stringBuffer);
      if (Is(kwLabel)) {
        NextToken();
        if (!Expect(vtape::tkEqual) || !ReadStringValue()) return false;
        // The label must go first: COptionsItem makes the entry when the text arrives and takes
        // the label held by then.
        item->SetAttribute(kwOption, kwLabel, kTextHigh, stringBuffer, documentScope);
      }
      item->SetAttribute(kwOption, vkString, kTextHigh, option, documentScope);
      break;
    }
    case kwLabel:
    case kwComment:
    case kwBubble:
    case kwProcedure:
    case kwNedef:
      if (!NeedPattern()) return false;
      NextToken();
      if (!Expect(vtape::tkEqual) || !ReadStringValue()) return false;
      item->SetAttribute(keyword, vkString, kTextHigh, stringBuffer, documentScope);
      break;
    case kwWriteIfAll:
    case kwLoadPdt:
    case kwOptional:
    case kwChNumber:
    case kwReadAll:
    case kwFloating:
    case kwNoCaseSensitive:
      if (!NeedPattern()) return false;
      NextToken();
      // These attributes are plain switches, so a value after one is an error.
      if (Is(vtape::tkEqual)) {
        Fail(ExpectedAnyOf(), {vtape::tkEqual, vtape::tkSemicolon});
        return false;
      }
      item->SetAttribute(keyword, keyword, 0, "", documentScope);
      break;
    case kwChFrom:
    case kwChTo:
      NextToken();
      // The two words have two forms. With "=" they give a channel group its first or last channel
      // as an expression; without it they are a switch on the current item and need a pattern.
      if (Is(vtape::tkEqual)) {
        NextToken();
        if (currentGroup == nullptr) {
          FailWith(BadGroup());
          return false;
        }
        CExpression* e = ReadExpressionWithScopes();
        CExpression*& slot = keyword == kwChFrom ? currentGroup->fromExpr : currentGroup->toExpr;
        // The first expression stays; a repeated clause is read and its expression disposed of.
        if (slot == nullptr) {
          slot = e;
        } else {
          DisposeExpression(e);
        }
        break;
      }
      if (!NeedPattern()) return false;
      item->SetAttribute(keyword, keyword, 0, "", documentScope);
      break;
    case kwChCount:
      NextToken();
      // The bare form is a switch and does nothing when there is no pattern; the form with "="
      // carries a number and needs one.
      if (Is(vtape::tkSemicolon)) {
        if (currentPattern != nullptr) item->SetAttribute(kwChCount, kwChCount, 0, "", documentScope);
      } else if (Is(vtape::tkEqual)) {
        if (!NeedPattern()) return false;
        NextToken();
        NumberAttribute(kwChCount);
      } else {
        Fail(ExpectedAnyOf(), {vtape::tkSemicolon, vtape::tkEqual});
        return false;
      }
      break;
    case kwEnableIf: {
      NextToken();
      auto* condition = new CCondition;
      condition->expression = ReadExpressionWithScopes();
      // A later enable_if replaces an earlier one, which is ended before the pointer to it is
      // overwritten.
      if (item->condition) {
        item->condition->Done();
        delete item->condition;
      }
      item->condition = condition;
      break;
    }
    default:
      Fail(ExpectedAnyOf(), {kwDefault, kwRangeFrom, kwRangeTo, kwId, kwLabel, kwComment, kwBubble, kwProcedure,
                             kwLoadPdt, kwOptional, kwEnableIf, kwChNumber, kwChFrom, kwChTo, kwChType,
                             kwChDirection, kwWriteIfAll, kwFloating});
      return false;
  }
  // Some of the readers called above report a fault just through error, so the flag decides here.
  return !error;
}

// --- Expressions -------------------------------------------------------------------------------

namespace {

// Levels of the binary operators and the node kind of each operator.
constexpr DWORD kLevelOr = 1, kLevelAnd = 2, kLevelNot = 3, kLevelEqual = 4, kLevelCompare = 5, kLevelSum = 6,
                kLevelProduct = 7, kLevelNegate = 8;

// Gives the node kind for an operator of this level, or ekPass when the token is none. The two
// unary levels are not listed, since ReadLevel handles their signs itself.
DWORD OperatorKind(DWORD level, DWORD tokenKind) {
  switch (level) {
    case kLevelOr: return tokenKind == kwOr ? ekOr : ekPass;
    case kLevelAnd: return tokenKind == kwAnd ? ekAnd : ekPass;
    case kLevelEqual:
      return tokenKind == vtape::tkEqual ? ekEqual : (tokenKind == vtape::tkNotEqual ? ekNotEqual : ekPass);
    case kLevelCompare:
      switch (tokenKind) {
        case vtape::tkLess: return ekLess;
        case vtape::tkLessEqual: return ekLessEqual;
        case vtape::tkGreater: return ekGreater;
        case vtape::tkGreaterEqual: return ekGreaterEqual;
        default: return ekPass;
      }
    case kLevelSum:
      return tokenKind == vtape::tkPlus ? ekAdd : (tokenKind == vtape::tkMinus ? ekSubtract : ekPass);
    case kLevelProduct:
      switch (tokenKind) {
        case vtape::tkTimes: return ekMultiply;
        case vtape::tkSlash: return ekDivide;
        case kwMod: return ekRemainder;
        default: return ekPass;
      }
    default: return ekPass;
  }
}

}  // namespace

// Expressions can be read inside one another, so the outer one is put back at the end. The result
// is not null even when error is set; it then holds the part read so far.
CExpression* CPdtParser::ReadExpression() {
  auto* e = new CExpression;
  CExpression* outer = currentExpression;
  currentExpression = e;
  ReadLevel(kLevelOr, 0);
  currentExpression = outer;
  return e;
}

// One level of the operator table; depth counts the nesting so far
// (parentheses, unary operators, chained operators, function arguments).
void CPdtParser::ReadLevel(DWORD level, DWORD depth) {
  if (error) return;
  // Bounds the recursion on long or deeply nested input. Going down from level to level does not
  // count, but an operator in a chain does, so a chain without parentheses can reach the limit
  // too.
  if (depth > kMaxExpressionDepth) return FailWith(TooComplex());
  CExpression* e = currentExpression;
  // New nodes hang under e->current. Each level puts back the node it found, so that its caller's
  // next operand lands under the right parent.
  CExprNode* saved = e->current;
  if (level == kLevelNot || level == kLevelNegate) {
    const DWORD sign = level == kLevelNot ? kwNot : vtape::tkMinus;
    if (!Is(sign)) {
      // Without the sign these levels add no node. Level "not" goes on with the comparisons, and
      // level "negate" with the operand itself.
      if (level == kLevelNot) return ReadLevel(kLevelEqual, depth);
      return ReadOperand(depth);
    }
    NextToken();
    e->PushNode(new CExprNode(level == kLevelNot ? ekNot : ekNegate));
    // After "not" a whole comparison follows, so not %a% = 1 negates the comparison; a second
    // "not" needs parentheses. A minus may be followed by another minus.
    ReadLevel(level == kLevelNot ? kLevelEqual : kLevelNegate, depth + 1);
    e->current = saved;
    return;
  }
  // The node is made before it is known whether an operator follows. It starts as ekPass around
  // its left operand and gets the operator's kind below. In 1 + 2 * 3 the sum's node holds 1 on
  // the left, and the product, read at a deeper level, on the right.
  auto* node = new CExprNode(ekPass);
  e->PushNode(node);
  ReadLevel(level + 1, depth);
  // The level below may have left another node current; the right operand must hang next to the
  // left one, under this node.
  e->current = node;
  // After an error no operator is taken, which lets the levels above unwind without building
  // further.
  const DWORD kind = error ? ekPass : OperatorKind(level, token.Kind);
  if (kind != ekPass) {
    node->kind = kind;
    NextToken();
    // The rest of the chain is the operator's right operand.
    ReadLevel(level, depth + 1);
  }
  e->current = saved;
}

// Adds one leaf, parenthesis or call under the current node. Parentheses and calls start again at
// the lowest level, with the depth raised by one.
void CPdtParser::ReadOperand(DWORD depth) {
  CExpression* e = currentExpression;
  switch (token.Kind) {
    case vtape::tkNumber: {
      bool ok = false;
      const DWORD n = TextToCard(TokenHigh(), token.Text, ok);
      // A number beyond 32 bits is the invalid value.
      e->AddNode(new CValueNode(ok ? NumberValue(n) : TypedValue(ptInvalid)));
      NextToken();
      return;
    }
    case kwTrue:
    case kwFalse:
      e->AddNode(new CValueNode(BooleanValue(token.Kind == kwTrue)));
      NextToken();
      return;
    case kwNedef:
      e->AddNode(new CValueNode(TypedValue(ptUndefined)));
      NextToken();
      return;
    case vtape::tkString:
      e->AddNode(new CValueNode(TextValue(TokenHigh(), token.Text)));
      NextToken();
      return;
    case vtape::tkPercent: {
      NextToken();
      if (!Is(vtape::tkIdentifier)) return Fail(ExpectedAnyOf(), {vtape::tkIdentifier});
      char name[kTextHigh + 1] = {};
      rtbase::StrAssign(kTextHigh, name, TokenHigh(), token.Text);
      NextToken();
      if (!Expect(vtape::tkPercent)) return;
      // The scopes are normally locked already by ReadExpressionWithScopes; the lookup locks them
      // once more for itself.
      CValueItem* ref = LookupReference(name, false);
      if (ref == nullptr) return FailWith(Undeclared());
      e->AddNode(new CItemRefNode(ref));
      return;
    }
    case vtape::tkLParen: {
      NextToken();
      CExprNode* saved = e->current;
      // This node stands for the parentheses and gathers what is inside; afterwards the node
      // outside becomes current again, before the ")" is checked.
      e->PushNode(new CExprNode(ekPass));
      ReadLevel(kLevelOr, depth + 1);
      e->current = saved;
      Expect(vtape::tkRParen);
      return;
    }
    case vtape::tkIdentifier: {
      // new_channel is the one function known here; another identifier in an operand's place is an
      // error.
      if (!rtbase::StrEqual(TokenHigh(), token.Text, sizeof kNewChannel - 1, kNewChannel))
        return FailWith(FunctionExpected());
      NextToken();
      if (!Expect(vtape::tkLParen)) return;
      auto* call = new CFunctionNode;
      auto* argument = new CExpression;
      call->Set(document, fnNewChannel, argument);
      // The call, which already holds its argument, joins the tree before that argument is read,
      // so an error inside it leaves neither without an owner.
      e->AddNode(call);
      // The argument is an expression of its own. Its nodes must go there and not into e, so the
      // current expression is switched for the reading and put back right after.
      currentExpression = argument;
      ReadLevel(kLevelOr, depth + 1);
      currentExpression = e;
      Expect(vtape::tkRParen);
      return;
    }
    default:
      Fail(ExpectedAnyOf(),
           {vtape::tkNumber, vtape::tkString, vtape::tkPercent, vtape::tkLParen, kwTrue, kwFalse});
      return;
  }
}

}  // namespace qk_pdt
