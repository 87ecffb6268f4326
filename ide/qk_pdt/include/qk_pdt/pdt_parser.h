// The parameter definition (PDT) reader: the definition language's
// keywords and tokens, and the reader that turns one PDT text into the
// document's section definitions, keyword list and fixed channels.
//
// Tokens come from the system's tape reader with its default options.
// An identifier equal to one of the 70 keywords (case counts) becomes the
// token 100 + the keyword's index. Reading stops at the first error; only
// its message is kept, with the line and position of the token where the
// error was found. A lexical fault of the tape (an unterminated string or
// comment, an over-long token) is an error of its own, never the end of
// the text.
//
// Every clause list is read in a loop, so the reader's stack does not
// grow with the text's length; expressions nest by recursion up to
// kMaxExpressionDepth and give an error beyond it.
//
// Ownership: the reader owns none of the objects it creates: each is
// linked into the model (the section list, sections, keys, patterns and
// items) or owned by the object that receives it. The document, scope,
// section list, channel table and keyword list are the caller's. A reader
// serves one text: Init, Parse once, Done. Threads: the window thread
// only. Errors: by Parse's result and message.
#pragma once
#include <string_view>

#include "qk_pdt/ide_callback.h"
#include "qk_pdt/value.h"
#include "utilkit/list.h"
#include "views/vtape.h"

namespace qk_pdt {

class CChannelGroupItem;
class CChannelTable;
class CDefNode;
class CExpression;
class CKeyDef;
class CParDef;
class CParDocument;
class CSectionDef;
class CValueItem;
class CValuePattern;
class CVarScope;
class CVariable;

inline constexpr DWORD kKeywordCount = 70;
inline constexpr DWORD kKeywordBase = 100;
inline constexpr DWORD kKeywordSize = 80;
// The keyword table in code order (code = kKeywordBase + index).
extern const char PdtKeywords[kKeywordCount][kKeywordSize];

// The text of a keyword code, or null for a code outside the table.
const char* KeywordText(DWORD code);
// The code of a keyword text (exact), or kNoNumber.
DWORD KeywordCode(DWORD high, const char* text);

// Token kinds of the reader besides the tape's (vtape::tk*) and keywords.
inline constexpr DWORD tkPdtEnd = vtape::tkEnd;

// Further keyword codes of the language.
inline constexpr DWORD kwDefSection = 100;
inline constexpr DWORD kwEndSection = 101;
inline constexpr DWORD kwRequired = 103;
inline constexpr DWORD kwDefKey = 104;
inline constexpr DWORD kwEndKey = 105;
inline constexpr DWORD kwMultiple = 106;
inline constexpr DWORD kwDependOn = 107;
inline constexpr DWORD kwPar = 119;
inline constexpr DWORD kwProcedure = 120;
inline constexpr DWORD kwDll = 121;
inline constexpr DWORD kwLoadPdt = 122;
inline constexpr DWORD kwOptions = 127;
inline constexpr DWORD kwBegin = 142;
inline constexpr DWORD kwNoChannels = 148;
inline constexpr DWORD kwVerFrom = 150;
inline constexpr DWORD kwKeywords = 152;
inline constexpr DWORD kwChannelsGroup = 155;
inline constexpr DWORD kwMod = 158;
inline constexpr DWORD kwOr = 160;
inline constexpr DWORD kwAnd = 161;
inline constexpr DWORD kwNot = 162;
inline constexpr DWORD kwChannelRange = 163;
inline constexpr DWORD kwType = 164;
inline constexpr DWORD kwDirection = 165;
inline constexpr DWORD kwTrue = 166;
inline constexpr DWORD kwFalse = 167;
inline constexpr DWORD kwFloating = 168;

// The highest reader version a PDT may ask for with "ver_from".
inline constexpr DWORD kReaderVersion = 50040;
// Nesting of an expression (parentheses, "not", "-", operator chains)
// beyond which reading stops.
inline constexpr DWORD kMaxExpressionDepth = 200;

// Language indices of tagged strings ("CZ", "EN", "GE", "JP").
inline constexpr DWORD kLanguageCount = 4;

// Appends one blank and the text form of a token kind.
void AppendTokenKindText(DWORD high, char* text, DWORD kind);

class CPdtParser : public vtape::CStringTapeReader {
 public:
  vtape::TToken token;  // the current token
  BYTE error = 0;
  char message[kTextHigh + 1] = {};
  CChannelTable* channelTable = nullptr;
  CParDocument* document = nullptr;
  CVarScope* documentScope = nullptr;
  vlist::CList* sections = nullptr;
  vlist::CList* keywords = nullptr;
  BYTE multiple = 0;
  BYTE noChannels = 0;
  CSectionDef* currentSection = nullptr;
  CKeyDef* currentKey = nullptr;
  CParDef* currentPar = nullptr;
  CValuePattern* currentPattern = nullptr;
  CValueItem* currentItem = nullptr;
  CExpression* currentExpression = nullptr;
  CChannelGroupItem* currentGroup = nullptr;
  CVariable* currentVariable = nullptr;
  char stringBuffer[kTextHigh + 1] = {};
  vpdt::CAbstractPdtIdeCallBack* callBack = nullptr;  // not owned; none: no tagged string matches

  CPdtParser();
  void Init(CParDocument* doc, std::string_view text, CVarScope* scope, vlist::CList* sectionList);
  bool Parse(CChannelTable* table, vlist::CList* keywordList, DWORD high, char* msg, DWORD& line,
             DWORD& position, bool& multipleOut, bool& noChannelsOut);
  void NextToken();
  bool Expect(DWORD kind);

 private:
  void Fail(const char* fixedWords, std::initializer_list<DWORD> kinds);
  void FailEmpty();
  void FailWith(const char* text);
  bool Is(DWORD kind) const { return token.Kind == kind; }
  DWORD TokenHigh() const;

  void ReadTopLevel();
  void ReadSection();
  void ReadKey();
  void ReadFixedChannels();
  void ReadKeywords();
  void ReadVersion();
  void ReadNamePattern(CDefNode* node);
  void ReadValuePattern(CValuePattern* pattern);
  void ReadAttributes();
  bool ReadAttribute();
  bool ReadVariableAttribute(DWORD keyword);
  void ReadVariables(CDefNode* node);
  void ReadChannelsGroup(CDefNode* node);
  void ReadDependOn();
  bool ReadStringValue();
  bool ReadPercentName(char* name);
  CExpression* ReadExpressionWithScopes();
  CExpression* ReadExpression();
  void ReadLevel(DWORD level, DWORD depth);
  void ReadOperand(DWORD depth);
  CValueItem* LookupReference(const char* name, bool mark);
  void LockScopes();
  void UnlockScopes();
  bool NeedPattern();
  bool ChannelsAllowed();
  void NumberAttribute(DWORD keyword);
};

}  // namespace qk_pdt
