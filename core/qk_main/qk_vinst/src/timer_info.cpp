// The timer record and the group list of an instrument, with their text forms.
#include "qk_vinst/timer_info.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/reference.h"
#include "qk_tool/sourcetext.h"
#include "qk_vinst/instrument.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vtape.h"

namespace qk_vinst {

namespace {

// Turns a timer setting and a list of instrument groups into text and back. A timer record is
// either a time step or a named timer with an optional offset, and its flags tell which form
// applies. Steps are held in milliseconds but written in seconds. Parsing clears the record first,
// settles the form from the text before the first comma, and lets that choice decide how the rest
// is read. A constant named as a step is resolved through the expression engine and remembered, so
// that writing gives back its name. Group lists hold plain instrument pointers, looked up by name
// in the compiler's group tree.
constexpr char kInfinite[] = "infinite";
constexpr char kUndefined[] = "undefined";
constexpr char kListSeparator[] = ", ";
// Significant digits of a step written in seconds.
constexpr int kStepDigits = 8;

// The caller owns the result and must release it with delete[]. The text needs no terminator
// within the given length, as one is added here.
char* Duplicate(const char* text, size_t length) {
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// Frees the old string before reading the new one, so text must not point into var. Null text
// leaves var null, which is distinct from an empty string.
void Assign(char*& var, DWORD high, const char* text) {
  delete[] var;
  var = text ? Duplicate(text, rtbase::StrLength(high, text)) : nullptr;
}

// Null text is written as an empty string, so getters work on fields that were never set.
void Copy(DWORD high, char* buf, const char* text) {
  rtbase::StrAssign(high, buf, text ? rtbase::StrLength(0xFFFFFFFF, text) : 0, text ? text : "");
}

// Callers that don't want the message may pass a null err.
void SetError(DWORD high, char* err, DWORD textHigh, const char* text) {
  if (err) rtbase::StrAssign(high, err, textHigh, text);
}

std::string Trimmed(std::string s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Seconds to milliseconds, rounded half up.
DWORD ToMs(double seconds) { return DWORD(seconds * 1000.0 + 0.5); }

// A real number filling the whole text.
bool ParseReal(const std::string& text, double& value) {
  if (text.empty()) return false;
  bool ok = false;
  value = rtbase::StrToReal(DWORD(text.size()), text.c_str(), ok);
  // The finite check keeps infinities and NaN away from the later conversion to an integer.
  return ok && std::isfinite(value);
}

// A named constant holding a long real: its value in milliseconds.
bool ConstantStep(qk_expr::CDataElement* e, DWORD& ms) {
  // Returns false, with ms untouched, for anything but a constant whose value is a long real.
  if (!(e->Kind & qk_expr::dekConst)) return false;
  qk_def::TValue v{};
  const bool ok = e->GetValueIndex(v, qk_expr::kWholeElement, 0, nullptr) && v.Type == qk_def::vtLongReal;
  // Negative values become 0, because converting a negative double to an unsigned integer is
  // undefined.
  if (ok) ms = v.LongReal < 0 ? 0 : ToMs(v.LongReal);
  // Runs whatever the outcome, since a value of the wrong type has to be released too.
  qk_def::DoneValue(&v);
  return ok;
}

// The engine's error text is dropped: a null result just tells the parser to try another meaning
// for the name.
qk_expr::CDataElement* Lookup(qk_expr::CExpressionEngine* engine, const std::string& name) {
  if (!engine || name.empty()) return nullptr;
  char err[qk_expr::kSearchNameHigh + 1] = "";
  DWORD found = 0;
  return engine->IdentifyDataElement(sizeof err - 1, err, DWORD(name.size()), name.c_str(), found);
}

// A named constant takes precedence over the number. Without one, a step of 1500 is written as
// "1.5".
void AppendStep(std::string& out, DWORD step, qk_expr::CDataElement* element, bool longNames) {
  if (element) {
    char name[qk_expr::kSearchNameHigh * 2 + 2] = "";
    if (longNames)
      element->GetLongName(sizeof name - 1, name, false);
    else
      element->GetDisplayName(sizeof name - 1, name);
    out += name;
  } else if (step == kInfiniteStep) {
    out += kInfinite;
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", kStepDigits, step / 1000.0);
    out += buf;
  }
}

}  // namespace

// Condition is not released here because freeing it takes the engine; call Clear with the engine
// before the record goes away.
CTimerInfo::~CTimerInfo() {
  delete[] TimerId;
  delete[] SelectorCase;
}

void CTimerInfo::Clear(qk_expr::CExpressionEngine* engine) {
  delete[] TimerId;
  TimerId = nullptr;
  delete[] SelectorCase;
  SelectorCase = nullptr;
  // With a null engine the pointer is kept instead of dropped, so the expression can still be
  // freed by a later call.
  if (engine && Condition) {
    engine->FreeExpression(Condition);
    Condition = nullptr;
  }
  Offset = kNoTimerOffset;
  Step = kInfiniteStep;
  Step2 = kNoSecondStep;
  PStepElement = nullptr;
  PStep2Element = nullptr;
  Flags = 0;
}

// Both steps are in milliseconds. Clear has to come first, as it resets the very fields set here;
// it also drops the step elements, so the text form shows numbers.
void CTimerInfo::SetTimerStep(DWORD step, DWORD step2, qk_expr::CExpressionEngine* engine) {
  Clear(engine);
  Step = step;
  Step2 = step2;
  Flags = tfPresent | tfTimeStep;
}

// The two strings are duplicated, while PCase and the step elements are shared pointers. Condition
// is not copied: the target keeps its own.
void CTimerInfo::CopyFrom(const CTimerInfo& other) {
  // Copying onto itself would make Assign free the strings it is about to read.
  if (&other == this) return;
  Flags = other.Flags;
  Assign(TimerId, 0xFFFFFFFF, other.TimerId);
  Assign(SelectorCase, 0xFFFFFFFF, other.SelectorCase);
  PCase = other.PCase;
  Offset = other.Offset;
  Step = other.Step;
  Step2 = other.Step2;
  PStepElement = other.PStepElement;
  PStep2Element = other.PStep2Element;
}

void CTimerInfo::GetTimerId(DWORD high, char* buf) const { Copy(high, buf, TimerId); }
void CTimerInfo::GetSelectorCase(DWORD high, char* buf) const { Copy(high, buf, SelectorCase); }
void CTimerInfo::SetTimerId(DWORD high, const char* text) { Assign(TimerId, high, text); }
void CTimerInfo::SetSelectorCase(DWORD high, const char* text) { Assign(SelectorCase, high, text); }

void CTimerInfo::GetTimerName(DWORD high, char* buf) const {
  Copy(high, buf, TimerId);
  // Tests for null, not for empty text, so an empty selector case would leave a trailing dot.
  if (SelectorCase) {
    rtbase::StrAppend(high, buf, 1, ".");
    rtbase::StrAppend(high, buf, rtbase::StrLength(0xFFFFFFFF, SelectorCase), SelectorCase);
  }
}

void CTimerInfo::SetTimerName(DWORD high, const char* text) {
  qk_tool::TNamePart id = "", selectorCase = "", rest = "";
  if (qk_tool::SplitByDotAndCopy(high, text, id, selectorCase, rest) != 0) {
    // Too many parts or a part too long: the whole text up to the first
    // dot stays the timer's name so that the unknown name is reported.
    const DWORD n = rtbase::StrLength(high, text);
    const int dot = rtbase::StrFindChar(high, text, '.');
    rtbase::StrExtract(qk_tool::kNamePartHigh, id, n, text, 0, dot < 0 ? n : DWORD(dot));
  }
  SetTimerId(qk_tool::kNamePartHigh, id);
  // An empty case is stored as null so that GetTimerName adds no dot.
  if (selectorCase[0])
    SetSelectorCase(qk_tool::kNamePartHigh, selectorCase);
  else
    SetSelectorCase(0, nullptr);
}

// Gives an empty string when no timer is present. A step of 500 with a second step of 2000 gives
// "0.5, 2".
void CTimerInfo::ToString(DWORD high, char* buf, qk_expr::CExpressionEngine* engine, bool longNames) const {
  std::string out;
  if (Flags & tfPresent) {
    if (!(Flags & tfTimeStep)) {
      // Room for two name parts of kNamePartHigh characters, the dot between them and the
      // terminator.
      char name[2 * (qk_tool::kNamePartHigh + 1)] = "";
      GetTimerName(sizeof name - 1, name);
      out = name;
      if (Offset != kNoTimerOffset) out += kListSeparator + std::to_string(Offset);
    } else {
      AppendStep(out, Step, PStepElement, longNames);
      if (Step2 != kNoSecondStep) {
        out += kListSeparator;
        AppendStep(out, Step2, PStep2Element, longNames);
      } else if (Condition) {
        // Holds the place of the missing second step, so that the condition stays the third item.
        out += kListSeparator;
        out += kUndefined;
      }
    }
    if (Condition && engine) {
      char text[1024] = "";
      engine->RebuildExpression(Condition, sizeof text - 1, text);
      out += kListSeparator;
      out += text;
    }
  }
  rtbase::StrAssign(high, buf, DWORD(out.size()), out.c_str());
}

// Blank text is valid and means no timer. The old content is cleared up front and not restored on
// failure, so a false result leaves a partly filled record.
bool CTimerInfo::FromString(DWORD errHigh, char* errBuf, const char* text, qk_expr::CExpressionEngine* engine) {
  Clear(engine);
  const std::string all = text ? text : "";
  if (Trimmed(all).empty()) return true;
  Flags |= tfPresent;
  const size_t comma = all.find(',');
  const std::string first = Trimmed(all.substr(0, comma));
  // A leading digit or plus sign commits the text to being a number; anything else is tried as a
  // name. The cast matters because isdigit is undefined for negative char values.
  if (!first.empty() && (std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '+')) {
    double seconds = 0;
    if (!ParseReal(first, seconds)) {
      SetError(errHigh, errBuf, qk_err::High(qk_err_::_Expected_number), qk_err_::_Expected_number);
      return false;
    }
    Flags |= tfTimeStep;
    // For example, "2.5" is stored as 2500.
    Step = ToMs(seconds);
  } else if (qk_expr::CDataElement* e = Lookup(engine, first)) {
    if (e->Kind & qk_expr::dekConst) {
      DWORD ms = 0;
      if (!ConstantStep(e, ms)) {
        SetError(errHigh, errBuf, qk_err::High(qk_err_::_Expected_real_type), qk_err_::_Expected_real_type);
        return false;
      }
      Flags |= tfTimeStep;
      Step = ms;
      // Remembered next to the value so that ToString writes the constant's name.
      PStepElement = e;
    }
  } else if (first == kInfinite) {
    // Reached only when the engine knows no element of this name, so a data element called
    // "infinite" would win over the keyword.
    Flags |= tfTimeStep;
    Step = kInfiniteStep;
  } else {
    SetTimerName(DWORD(first.size()), first.c_str());
  }
  if (comma == std::string::npos) return true;

  const std::string second = Trimmed(all.substr(comma + 1, kTimerItemHigh + 1));
  // After a timer name the second item is an offset, made of digits alone: a sign, a fraction or a
  // blank item is rejected.
  if (!(Flags & tfTimeStep)) {
    if (second.empty() || second.find_first_not_of("0123456789") != std::string::npos) {
      SetError(errHigh, errBuf, qk_err::High(qk_err_::_Expected_number), qk_err_::_Expected_number);
      return false;
    }
    Offset = INT(std::strtoul(second.c_str(), nullptr, 10));
    return true;
  }
  // After a time step, a known name must be a real constant; other elements are an error here.
  if (qk_expr::CDataElement* e = Lookup(engine, second)) {
    DWORD ms = 0;
    if (!ConstantStep(e, ms)) {
      SetError(errHigh, errBuf, qk_err::High(qk_err_::_Expected_real_type), qk_err_::_Expected_real_type);
      return false;
    }
    PStep2Element = e;
    Step2 = ms;
    return true;
  }
  if (second == kInfinite) {
    Step2 = kInfiniteStep;
    return true;
  }
  // What is left must be a number. Text such as "5," also ends here, since its empty second item
  // fails to parse.
  double seconds = 0;
  if (!ParseReal(second, seconds)) {
    SetError(errHigh, errBuf, qk_err::High(qk_err_::_Expected_number), qk_err_::_Expected_number);
    return false;
  }
  Step2 = ToMs(seconds);
  return true;
}

// --- Group list -----------------------------------------------------------------------------

void CGroupInfo::ToString(DWORD high, char* buf) const {
  std::string out;
  for (const CInstrument* g : Groups) {
    if (!out.empty()) out += kListSeparator;
    out += g->Name.Text;
  }
  rtbase::StrAssign(high, buf, DWORD(out.size()), out.c_str());
}

// Needs at least one name, so empty text fails. Names are appended to Groups without clearing it,
// and those found before an error stay in the list.
bool CGroupInfo::FromString(DWORD errHigh, char* errBuf, DWORD textHigh, const char* text,
                            qk_comp::CCompiler* engine) {
  vtape::CStringTapeReader reader(std::string_view(text, rtbase::StrLength(textHigh, text)));
  for (;;) {
    vtape::TToken t;
    std::uint32_t error = 0;
    if (!reader.ReadToken(error, t, false) || t.Kind != vtape::tkIdentifier) {
      SetError(errHigh, errBuf, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
      return false;
    }
    CInstrument* group = nullptr;
    // A missing compiler is reported in the same way as an unknown group.
    if (!engine || !engine->GroupTree.SearchIdInstrument(t.Length, t.Text, group)) {
      SetError(errHigh, errBuf, qk_err::High(qk_err_::_Expected_group_id), qk_err_::_Expected_group_id);
      return false;
    }
    Groups.push_back(group);
    if (!reader.ReadToken(error, t, false) || t.Kind == vtape::tkEnd || t.Kind == vtape::tkSemicolon)
      return true;
    if (t.Kind != vtape::tkComma) {
      SetError(errHigh, errBuf, qk_err::High(qk_err_::_Expected_comma_or_semicolon),
           qk_err_::_Expected_comma_or_semicolon);
      return false;
    }
  }
}

// Reads the list from the instrument's own token stream, so instrument must not be null. Like
// FromString, it appends to what Groups already holds.
bool CGroupInfo::FromTokens(DWORD errHigh, char* errBuf, CInstrument* instrument) {
  qk_comp::CCompiler* compiler = instrument->PCompiler;
  for (;;) {
    char name[qk_expr::kSearchNameHigh + 1] = "";
    if (!instrument->ReadIdentifier(errHigh, errBuf, sizeof name - 1, name)) return false;
    CInstrument* group = nullptr;
    // An unknown group is recorded as a compile error and reading goes on, so one pass can report
    // several bad names.
    if (compiler && compiler->GroupTree.SearchIdInstrument(sizeof name - 1, name, group))
      Groups.push_back(group);
    else
      instrument->AddCompileError(-1, qk_err::High(qk_err_::_Expected_group_id), qk_err_::_Expected_group_id);
    // The ";" that ends the list is left for the entry's reader.
    vtape::TToken t;
    if (!instrument->ReadToken(errHigh, errBuf, t, true)) return false;
    if (t.Kind == vtape::tkSemicolon) return true;
    if (t.Kind != vtape::tkComma) {
      SetError(errHigh, errBuf, qk_err::High(qk_err_::_Expected_comma_or_semicolon),
           qk_err_::_Expected_comma_or_semicolon);
      return false;
    }
    // The comma was only looked at above; it is consumed here so that the next turn starts at an
    // identifier.
    instrument->ReadToken(errHigh, errBuf, t, false);
  }
}

// Leaves out unchanged when the index is past the end.
bool CGroupInfo::GetGroup(DWORD index, CInstrument*& out) const {
  if (index >= Groups.size()) return false;
  out = Groups[index];
  return true;
}

// Replaces every occurrence and keeps the order. The replacement must not be null, because
// ToString reads the name of each entry.
void CGroupInfo::ChangeGroup(CInstrument* old, CInstrument* replacement) {
  for (CInstrument*& g : Groups)
    if (g == old) g = replacement;
}

}  // namespace qk_vinst
