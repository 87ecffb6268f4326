// The instrument parameter reader: the keyword table, the states of a
// keyword, its "=" and its value, nested blocks asked of the instrument,
// and the test of an output's data element.
#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_expr/idtree.h"
#include "qk_expr/section.h"
#include "qk_vinst/instrument.h"
#include "qkw_http/parameter_reader.h"
#include "qkw_http/texts.h"
#include "rtbase/str.h"

namespace qkw_http {

namespace {

// Gathers the parameters that an instrument describes about itself. Rule receives syntax tokens
// one at a time, follows keyword, equal sign and value through State, and hands a completed value
// to Store, which finds its destination in the keyword table. A nested block is asked of the
// instrument with this same reader as receiver, so its parameters land in the same fields. A
// repeated single value overwrites the earlier one, while panels and titles pile up in lists that
// the reader owns until Done or the destructor frees them.
constexpr char kQuote = '\'';

// Where a keyword's value goes.
enum TTarget {
  tgSlot,
  tgOutput,
  tgMode,
  tgPanel,
  tgTitle,
};

// Two words may share a slot: ip_port and true_icon do, so the one that arrives last is kept.
struct TKeyword {
  const char* Word;
  TTarget Target;
  // Counts from one, as Store subtracts one to index Slots. The 0 of the other targets must not
  // reach that subtraction.
  DWORD Slot;  // for tgSlot
};

// Every value that arrives as a quoted string loses its quotes, whatever
// the keyword (texts and pictures, and the panel names a tab switch gives
// as strings); other values stay whole.
constexpr TKeyword kKeywords[] = {
    {"ip_port", tgSlot, psIpPortOrTrueIcon},
    {"output", tgOutput, 0},
    {"mode", tgMode, 0},
    {"true_icon", tgSlot, psIpPortOrTrueIcon},
    {"false_icon", tgSlot, psFalseIcon},
    {"true_text", tgSlot, psTrueText},
    {"false_text", tgSlot, psFalseText},
    {"logic", tgSlot, psLogic},
    {"content", tgSlot, psContent},
    {"panel", tgPanel, 0},
    {"title", tgTitle, 0},
};

// A data element of a global data section.
constexpr DWORD kGlobalDataSection = qk_expr::skHasAttributes | qk_expr::skGlobal;

// Tells which tokens can be a value. Another token met after the equal sign leaves rsEqual
// standing, so a later value still completes the pair.
bool KeptKind(qk_desc::TSyntaxToken token) {
  return token == qk_desc::stChoice || token == qk_desc::stDataElement || token == qk_desc::stNumber ||
         token == qk_desc::stString;
}

void AppendText(vlist::CList*& list, DWORD high, const char* text) {
  if (list == nullptr) list = new vlist::CList;
  auto* e = new CTextElem;
  rtbase::StrAssign(kListTextHigh, e->Text, high, text);
  list->Append(e);
}

// Resets the pointer to null, so Done followed by the destructor does not free a list twice.
void DisposeList(vlist::CList*& list) {
  if (list == nullptr) return;
  DeleteElements<CTextElem>(*list);
  delete list;
  list = nullptr;
}

}  // namespace

CParameterReader::~CParameterReader() { DisposeLists(); }

void CParameterReader::DisposeLists() {
  DisposeList(PanelList);
  DisposeList(TitleList);
}

void CParameterReader::Done() {
  DisposeLists();
  qk_desc::CPropertiesEnumerator::Done();
}

void CParameterReader::Rule(qk_desc::TSyntaxToken token, DWORD block, DWORD textHigh, const char* text, DWORD,
                            const char*, std::uint64_t, qk_desc::TExclusiveAttributes, DWORD, const char*,
                            view::CView*) {
  const char* t = text != nullptr ? text : "";
  if (token == qk_desc::stBlock) {
    if (Instrument != nullptr) Instrument->DescribeProperties(block, this);
  } else if (token == qk_desc::stKeyword) {
    State = rsKeyword;
    rtbase::StrAssign(kKeywordHigh, Keyword, textHigh, t);
  } else if (token == qk_desc::stEqual) {
    // An equal sign without a keyword before it is ignored, so the value after it cannot overwrite
    // the previous parameter.
    if (State == rsKeyword) State = rsEqual;
  } else if (KeptKind(token) && State == rsEqual) {
    Store(token, textHigh, t);
    // One value per equal sign: in title = 'A' 'B' the second string finds rsIdle and is dropped.
    State = rsIdle;
  }
}

void CParameterReader::Store(qk_desc::TSyntaxToken token, DWORD high, const char* text) {
  for (const TKeyword& k : kKeywords) {
    // The match is exact, case included. A keyword missing from the table runs through the loop
    // and its value is dropped.
    if (std::strcmp(k.Word, Keyword) != 0) continue;
    // Quotes come off a quoted string only: a bare value stays whole.
    const DWORD length = rtbase::StrLength(high, text);
    // The length test keeps a lone quote from counting as both opening and closing: ' stays as it
    // is, 'ab' becomes ab.
    const bool quoted =
        token == qk_desc::stString && length >= 2 && text[0] == kQuote && text[length - 1] == kQuote;
    char unquoted[kSlotHigh + 1] = {};
    if (quoted) CopyUnquoted(kSlotHigh, unquoted, high, text);
    const std::string value = quoted ? std::string(unquoted) : std::string(text, length);
    const DWORD vh = DWORD(value.size());
    switch (k.Target) {
      case tgSlot: rtbase::StrAssign(kSlotHigh, Slots[k.Slot - 1], vh, value.c_str()); break;
      case tgOutput:
        rtbase::StrAssign(kOutputHigh, Output, vh, value.c_str());
        // An output that fails the test is cleared, so converters need only look for an empty
        // Output.
        if (OutputUnusable(kOutputHigh, Output, Instrument)) Output[0] = '\0';
        break;
      case tgMode: rtbase::StrAssign(kModeHigh, Mode, vh, value.c_str()); break;
      case tgPanel: AppendText(PanelList, vh, value.c_str()); break;
      case tgTitle: AppendText(TitleList, vh, value.c_str()); break;
    }
    return;
  }
}

// Answers 1 unless the name is found in the instrument's scope and its section carries both bits
// of kGlobalDataSection.
BOOLEAN OutputUnusable(DWORD high, const char* name, qk_vinst::CInstrument* instrument) {
  const DWORD length = name != nullptr ? rtbase::StrLength(high, name) : 0;
  if (instrument == nullptr || instrument->PCompiler == nullptr || length == 0) return 1;
  // The lookup and the reading of the section run inside this frame. Keep returns out of the
  // stretch up to PopStackFrame, or the frame stays pushed.
  instrument->PushStackFrame(false);
  qk_expr::CIdTreeElem* element = nullptr;
  // High arguments are the last index, not the length. The test for zero length above keeps this
  // from wrapping round.
  const bool found = instrument->PCompiler->SearchId(length - 1, name, element) &&
                     element != nullptr;
  bool usable = false;
  if (found && element->Section != nullptr) {
    auto* section = element->Section;
    usable = (section->SectionKind & kGlobalDataSection) == kGlobalDataSection;
  }
  instrument->PopStackFrame();
  return usable ? 0 : 1;
}

// Drops the first and last character without looking at them, so the caller must have checked for
// quotes.
void CopyUnquoted(DWORD targetHigh, char* target, DWORD sourceHigh, const char* source) {
  const DWORD length = rtbase::StrLength(sourceHigh, source);
  // Also keeps length - 2 from wrapping round for texts of zero or one character.
  if (length <= 2) {
    target[0] = '\0';
    return;
  }
  const std::string inner(source + 1, length - 2);
  rtbase::StrAssign(targetHigh, target, DWORD(inner.size()), inner.c_str());
}

}  // namespace qkw_http
