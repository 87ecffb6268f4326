// The buffer summator and convertor (vi_queue/buffer_operations.h):
// reading, the summing and converting steps, the convertor's procedure and
// the descriptions.
#include "vi_queue/buffer_operations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_main/log.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vi_queue/buffer_block.h"
#include "vi_queue/words.h"
#include "views/vtape.h"

namespace vi_queue {

using namespace qk::literals;

namespace {

constexpr DWORD kInputPart = 20, kItemPart = 19, kMainPart = 16;
constexpr std::uint64_t kFirstItem = 6, kFurtherItem = 10, kNoItem = 4;

const char* const kOtherType = "Vstupní buffer má jiný typ dat"_cz;
const char* const kNoInputBuffer = "Vstupní buffer nedefinován"_cz;
const char* const kNotArrayOrBuffer = "Očekáváno pole nebo datový element typu buffer"_cz;
const char* const kOutputToInput = "Výstup na vstupní kanál"_cz;
const char* const kNoInput = "Vstup nedefinován"_cz;
const char* const kNoInputFrom = "Nedefinován první index vstupního datového elementu"_cz;
const char* const kNoInputTo = "Nedefinován poslední index vstupního datového elementu"_cz;
const char* const kNoOutput = "Výstup nedefinován"_cz;
const char* const kNoOutputFrom = "Nedefinován první index výstupního datového elementu"_cz;
const char* const kNoOutputTo = "Nedefinován poslední index výstupního datového elementu"_cz;
const char* const kBadInputIndexes = "Nesprávné vstupní indexy"_cz;
const char* const kBadOutputIndexes = "Nesprávné výstupní indexy"_cz;
const char* const kBadType = "nesprávný typ"_cz;
const char* const kNoSuchItem = "Pokus o konverzi neexistující položky"_cz;
constexpr char kConvert[] = "Convert#C";
constexpr char kConvertParameters[] = "ItemIndex";



bool Refuse(DWORD high, char* err, const char* text) {
  rtbase::StrAssign(high, err, TextHigh(text), text);
  return false;
}

void Fail(qk_vinst::CInstrument& i, const char* text) {
  qk_main::RuntimeError(i.PCompiler, rtbase::StrLength(sizeof i.Name.Text - 1, i.Name.Text), i.Name.Text, TextHigh(text),
                        text);
}

// A real as a 32-bit count or index: truncated toward zero, saturated, 0
// for a value that is not a number.
DWORD ToCount(double v) {
  if (std::isnan(v)) return 0;
  return DWORD(std::clamp(std::trunc(v), 0.0, double(std::numeric_limits<DWORD>::max())));
}
INT ToIndex(double v) {
  if (std::isnan(v)) return 0;
  return INT(std::clamp(std::trunc(v), double(std::numeric_limits<INT>::min()), double(std::numeric_limits<INT>::max())));
}

bool Real(qk_vinst::CInstrument& i, qk_expr::TExprTreeRecord* tree, double& out) {
  if (tree == nullptr) return false;
  qk_def::TValue v{};
  i.EvaluateExpression(tree, qk_def::vtLongReal, v);
  const bool ok = v.Type == qk_def::vtLongReal;
  if (ok) out = v.LongReal;
  qk_def::DoneValue(&v);
  return ok;
}

bool Holds(qk_vinst::CInstrument& i, qk_expr::TExprTreeRecord* tree) {
  if (tree == nullptr) return false;
  qk_def::TValue v{};
  i.EvaluateExpression(tree, qk_def::vtBoolean, v);
  const bool on = v.Type == qk_def::vtBoolean && v.Boolean != 0;
  qk_def::DoneValue(&v);
  return on;
}

// A buffer element's value shares the element's block: read, not released.
CBufferBlock ReadBuffer(qk_vinst::CInstrument& i, const qk_expr::TDELongHandle& element, bool& isBuffer) {
  qk_def::TValue v{};
  i.GetDataElement(element, nullptr, &v);
  isBuffer = v.Type == qk_def::vtBuffer;
  if (!isBuffer) {
    qk_def::DoneValue(&v);
    return CBufferBlock(nullptr);
  }
  return CBufferBlock(v.BufBlock);
}

void FreeTrees(qk_vinst::CInstrument& owner, std::initializer_list<qk_expr::TExprTreeRecord**> trees) {
  for (qk_expr::TExprTreeRecord** e : trees)
    if (*e != nullptr) owner.FreeExpression(*e);
}

// The section's tokens up to its end: tokens that are no identifiers are
// passed over, the system keywords read by the base, every other word
// through entry, which answers false for a faulty entry and leaves known
// false for a word it does not know ("Očekáván identifikátor").
template <class F>
bool ReadSectionWords(qk_vinst::CInstrument& i, DWORD high, char* err, F entry) {
  for (;;) {
    vtape::TToken t;
    if (!i.ReadToken(high, err, t, true)) return i.PCompiler != nullptr && i.PCompiler->ProtectedEndReached;
    if (t.Kind != vtape::tkIdentifier) {
      if (!i.ReadToken(high, err, t, false)) return false;
      continue;
    }
    char word[kWordHigh + 1] = "";
    if (!i.ReadIdentifier(high, err, kWordHigh, word)) return false;
    DWORD id = 0;
    if (i.IsSystemKeyword(kWordHigh, word, id)) {
      if (!i.ReadSystemKeyword(high, err, id)) return false;
      continue;
    }
    bool known = false;
    const bool ok = entry(std::string_view(word), known);
    if (!known) return Refuse(high, err, qk_err_::_Expected_identifier);
    if (!ok) return false;
  }
}

template <class Item, class F>
void FreeList(vlist::CList& list, F freeItem) {
  vlist::CListElem* e = list.first;
  const DWORD count = list.count;
  list.Reset();
  for (DWORD i = 0; i < count && e != nullptr; ++i) {
    vlist::CListElem* next = e->next;
    freeItem(static_cast<Item*>(e));
    e = next;
  }
}

}  // namespace

// --- The summator ------------------------------------------------------------------------------

CBufferSummator::CBufferSummator() {
  InstrumentOptions |= kOperationOptions;
  SystemEvents = kOperationEvents;
}

CBufferSummator::~CBufferSummator() { FreeItems(); }

void CBufferSummator::FreeItems() {
  FreeList<CSummandItem>(Summands, [this](CSummandItem* s) {
    FreeTrees(*this, {&s->Condition, &s->Coefficient, &s->AddAllBuffer, &s->FirstSample, &s->LastSample, &s->NameIndex});
    delete s;
  });
  if (outputIndex_ != nullptr) FreeExpression(outputIndex_);
}

void CBufferSummator::InitInstrument() {
  Output = qk_expr::kEmptyReference;
  FreeItems();
}

void CBufferSummator::Done() {
  InitInstrument();
  CInstrument::Done();
}

bool CBufferSummator::NeedsTiming() { return !Summands.IsEmpty() && Output != qk_expr::kEmptyReference; }

bool CBufferSummator::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  (void)kind, (void)index, (void)capacity, (void)out;
  return false;
}

void CBufferSummator::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (Output == qk_expr::kEmptyReference || Summands.IsEmpty()) return;
  bool isBuffer = false;
  CBufferBlock out = ReadBuffer(*this, Output, isBuffer);
  if (!isBuffer) return Fail(*this, kNotBuffer);
  if (!out.Exists()) return;
  const DWORD count = out.Count(), type = out.ElemType(), size = ElementSize(type);
  out.MarkWriting(type);
  std::memset(out.Samples(), 0, std::size_t(count) * size);
  for (vlist::CListElem* e = Summands.first; e != nullptr; e = e->next) {
    auto* s = static_cast<CSummandItem*>(e);
    if (!Holds(*this, s->Condition)) continue;
    DWORD first = 0, last = kAllSamples;
    if (s->AddAllBuffer != nullptr) {
      qk_def::TValue all{};
      EvaluateExpression(s->AddAllBuffer, qk_def::vtBoolean, all);
      const bool partial = all.Type == qk_def::vtBoolean && all.Boolean == 0;
      qk_def::DoneValue(&all);
      double x = 0.0;
      if (partial && Real(*this, s->FirstSample, x)) first = ToCount(x);
      if (partial && Real(*this, s->LastSample, x)) last = ToCount(x);
    }
    bool inBuffer = false;
    const CBufferBlock in = ReadBuffer(*this, s->Name, inBuffer);
    if (!inBuffer) return Fail(*this, kNotBuffer);
    if (!in.Exists()) continue;
    if (in.ElemType() != type) return Fail(*this, kOtherType);
    double c = 1.0;
    if (s->Coefficient != nullptr && !Real(*this, s->Coefficient, c)) c = 1.0;
    last = std::min({last, in.Count(), count});
    // A partial range lands from output sample 0.
    AddScaled(out, in, c, first, last);
  }
  out.MarkWritten(type);
}

bool CBufferSummator::ReadSummand(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* s = new CSummandItem;
  const auto fail = [&](const char* text) {
    FreeTrees(*this, {&s->Condition, &s->Coefficient, &s->AddAllBuffer, &s->FirstSample, &s->LastSample, &s->NameIndex});
    delete s;
    return text != nullptr ? Refuse(high, err, text) : false;
  };
  const auto expression = [&](qk_expr::TExprTreeRecord*& tree, DWORD type) {
    if (tree != nullptr) return false;
    return ReadEquExpression(high, err, tree, type);
  };
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return fail(nullptr);
    if (t.Kind != vtape::tkIdentifier) return fail(qk_err_::_Expected_identifier);
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return fail(nullptr);
    const std::string_view w(word);
    qk_expr::TExprTreeRecord** tree = nullptr;
    DWORD type = qk_def::vtLongReal;
    if (w == "end_input") {
      if (!ReadSemicolon(high, err)) return fail(nullptr);
      if (s->Name == qk_expr::kEmptyReference) return fail(kNoInputBuffer);
      if (s->AddAllBuffer != nullptr && s->FirstSample == nullptr && s->LastSample != nullptr) return fail(kMissingFirst);
      if (s->AddAllBuffer != nullptr && s->FirstSample != nullptr && s->LastSample == nullptr) return fail(kMissingLast);
      Summands.Append(s);
      return true;
    }
    if (w == "name") {
      if (!ReadEquDataElement(high, err, s->Name, s->NameIndex, qk_def::vtBuffer, kAccessRead)) return fail(nullptr);
      continue;
    }
    if (w == "condition") {
      tree = &s->Condition;
      type = qk_def::vtBoolean;
    } else if (w == "coefficient") {
      tree = &s->Coefficient;
    } else if (w == "add_all_buffer") {
      tree = &s->AddAllBuffer;
      type = qk_def::vtBoolean;
    } else if (w == "first_sample") {
      tree = &s->FirstSample;
    } else if (w == "last_sample") {
      tree = &s->LastSample;
    } else {
      return fail(qk_err_::_Unknown_identifier);
    }
    if (*tree != nullptr) return fail(qk_err_::_Expression_redefined);
    if (!expression(*tree, type)) return fail(nullptr);
  }
}

bool CBufferSummator::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  return ReadSectionWords(*this, high, err, [&](std::string_view w, bool& known) {
    known = w == "input" || w == "output";
    if (w == "input") return ReadSummand(high, err);
    if (w == "output") return ReadEquDataElement(high, err, Output, outputIndex_, qk_def::vtBuffer, qk_vinst::kAccessWrite);
    return true;
  });
}

void CBufferSummator::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == kMainPart) {
    const char* hint = "Vstupní buffer"_cz;
    if (Summands.IsEmpty()) {
      described_ = nullptr;
      Rule(qk_desc::TSyntaxToken(0), kInputPart, TextHigh("input"), "input", TextHigh(hint), hint, kNoItem, qk_desc::eaNone,
           0, "", nullptr, e);
    }
    for (vlist::CListElem* i = Summands.first; i != nullptr; i = i->next) {
      described_ = static_cast<CSummandItem*>(i);
      Rule(qk_desc::TSyntaxToken(0), kInputPart, TextHigh("input"), "input", TextHigh(hint), hint,
           i == Summands.first ? kFirstItem : kFurtherItem, qk_desc::eaNone, 0, "", nullptr, e);
    }
    DescribeKeywordEquDataElement(e, TextHigh("output"), "output", TextHigh("Výstupní buffer"_cz), "Výstupní buffer"_cz, Output,
                                  outputIndex_, 0x114000);
    return;
  }
  if (part != kInputPart) return;
  CSummandItem* s = described_;
  const auto tree = [&](qk_expr::TExprTreeRecord* CSummandItem::*field) { return s != nullptr ? s->*field : nullptr; };
  DescribeKeywordEquExpression(e, TextHigh("condition"), "condition", TextHigh("Podmínka pro přičítání této položky"_cz),
                               "Podmínka pro přičítání této položky"_cz, tree(&CSummandItem::Condition));
  DescribeKeywordEquDataElement(e, TextHigh("name"), "name", TextHigh("Vstupní buffer"_cz), "Vstupní buffer"_cz,
                                s != nullptr ? s->Name : qk_expr::kEmptyReference, tree(&CSummandItem::NameIndex),
                                0xC000);
  DescribeKeywordEquExpression(e, TextHigh("coefficient"), "coefficient",
                               TextHigh("Koeficient, kterým budou vynásobeny všechny vzorky bufferu"_cz),
                               "Koeficient, kterým budou vynásobeny všechny vzorky bufferu"_cz,
                               tree(&CSummandItem::Coefficient));
  DescribeKeywordEquExpression(e, TextHigh("add_all_buffer"), "add_all_buffer", TextHigh("Přičíst celý buffer"_cz),
                               "Přičíst celý buffer"_cz, tree(&CSummandItem::AddAllBuffer));
  DescribeKeywordEquExpression(e, TextHigh("first_sample"), "first_sample", TextHigh("Přičítat buffer od vzorku"_cz),
                               "Přičítat buffer od vzorku"_cz, tree(&CSummandItem::FirstSample));
  DescribeKeywordEquExpression(e, TextHigh("last_sample"), "last_sample", TextHigh("Přičítat buffer do vzorku"_cz),
                               "Přičítat buffer do vzorku"_cz, tree(&CSummandItem::LastSample));
}

// --- The convertor -----------------------------------------------------------------------------

CBufferConvertor::CBufferConvertor() {
  InstrumentOptions |= kOperationOptions;
  SystemEvents = kOperationEvents;
}

CBufferConvertor::~CBufferConvertor() { FreeItems(); }

void CBufferConvertor::FreeItems() {
  FreeList<CConversionItem>(Conversions, [this](CConversionItem* c) {
    c->Input = c->Output = qk_expr::kEmptyReference;
    FreeTrees(*this, {&c->Condition, &c->InputIndexFrom, &c->InputIndexTo, &c->OutputIndexFrom, &c->OutputIndexTo});
    delete c;
  });
}

void CBufferConvertor::InitInstrument() { FreeItems(); }

void CBufferConvertor::Done() {
  InitInstrument();
  CInstrument::Done();
}

bool CBufferConvertor::NeedsTiming() { return !Conversions.IsEmpty(); }

void CBufferConvertor::Prepare(DWORD reasons) {
  CInstrument::Prepare(reasons);
  for (vlist::CListElem* e = Conversions.first; e != nullptr; e = e->next) {
    auto* c = static_cast<CConversionItem*>(e);
    if (c->InputIsArray && (qk_expr::GetDEKind(c->Input) & kFetchedKindBit) && Holds(*this, c->Condition))
      MarkRange(c->Input, c->InputIndexFrom, c->InputIndexTo);
  }
  StateFlags |= qk_vinst::sfPrepared;
}

bool CBufferConvertor::Convert(CConversionItem* c, const char*& message) {
  message = "";
  double a = 0, b = 0, x = 0, y = 0;
  if (!Real(*this, c->InputIndexFrom, a) || !Real(*this, c->InputIndexTo, b) || !Real(*this, c->OutputIndexFrom, x) ||
      !Real(*this, c->OutputIndexTo, y))
    return false;
  INT inFrom = ToIndex(a), inTo = ToIndex(b), outFrom = ToIndex(x), outTo = ToIndex(y);
  if (inTo < inFrom) return message = kBadInputIndexes, false;
  if (outTo < outFrom) return message = kBadOutputIndexes, false;
  CBufferBlock in(nullptr), out(nullptr);
  const auto clip = [](const CBufferBlock& block, INT& from, INT& to) {
    if (from < 1) from = 1;
    if (block.Count() < DWORD(from)) return false;
    if (DWORD(to) > block.Count()) to = INT(block.Count());
    return true;
  };
  if (!c->InputIsArray) {
    bool isBuffer = false;
    in = ReadBuffer(*this, c->Input, isBuffer);
    if (!in.Exists() || !clip(in, inFrom, inTo)) return true;
  }
  if (!c->OutputIsArray) {
    bool isBuffer = false;
    out = ReadBuffer(*this, c->Output, isBuffer);
    if (!out.Exists() || !clip(out, outFrom, outTo)) return true;
  }
  const std::int64_t n = std::min(std::int64_t(inTo) - inFrom + 1, std::int64_t(outTo) - outFrom + 1);
  if (n <= 0) return true;
  const DWORD outType = out.Exists() ? out.ElemType() : 0;
  if (out.Exists()) out.MarkWriting(outType);
  for (std::int64_t k = 0; k < n; ++k) {
    const INT i = INT(inFrom + k), j = INT(outFrom + k);
    double v = 0.0;
    if (c->InputIsArray) {
      qk_def::TValue e{};
      GetDataElementIndex(c->Input, i, &e);
      const bool numeric = e.Type >= qk_def::vtCard8 && e.Type <= qk_def::vtLongReal;
      if (numeric) v = qk_expr::ValueToLongReal(e);
      qk_def::DoneValue(&e);
      if (!numeric) return message = kBadType, false;
    } else {
      v = in.Real(DWORD(i - 1));
    }
    if (c->OutputIsArray) {
      qk_def::TValue e{};
      qk_def::SetValueLongReal(&e, v);
      SetDataElementIndex(c->Output, j, e);
      qk_def::DoneValue(&e);
    } else {
      out.SetReal(DWORD(j - 1), v);
    }
  }
  if (out.Exists()) out.MarkWritten(outType);
  return true;
}

void CBufferConvertor::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  for (vlist::CListElem* e = Conversions.first; e != nullptr; e = e->next) {
    auto* c = static_cast<CConversionItem*>(e);
    if (!Holds(*this, c->Condition)) continue;
    const char* message = "";
    if (!Convert(c, message)) {
      if (message[0] != '\0') Fail(*this, message);
      return;
    }
  }
}

DWORD CBufferConvertor::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                    char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  if (!qk_expr::Match2(TextHigh(kConvert), kConvert, nameHigh, signature, strict)) return qk_vinst::kNoMethod;
  if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, TextHigh(kConvert), kConvert);
  return prConvert;
}

bool CBufferConvertor::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                              char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if ((methodId & 0xFFFF) != prConvert || arguments == nullptr) return false;
  const DWORD index = qk_expr::ValueToCard32(arguments[0]);
  if (index == 0) {
    Action(1);
    return true;
  }
  vlist::CListElem* e = Conversions.first;
  for (DWORD i = 1; i < index && e != nullptr; ++i) e = e->next;
  if (e == nullptr) {
    Fail(*this, kNoSuchItem);
    return false;
  }
  const char* message = "";
  if (Convert(static_cast<CConversionItem*>(e), message)) return true;
  if (message[0] != '\0') Fail(*this, message);
  return false;
}

bool CBufferConvertor::ReadElementEntry(DWORD high, char* err, DWORD access, qk_expr::TDELongHandle& reference,
                                        BYTE& isArray, bool output) {
  if (!ReadEqu(high, err)) return false;
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return false;
  if (t.Kind != vtape::tkIdentifier) return Refuse(high, err, qk_err_::_Expected_identifier);
  char name[kWordHigh + 1] = "";
  if (!ReadIdentifier(high, err, kWordHigh, name)) return false;
  DWORD type = 0;
  if (!ReadDataElementName(high, err, TextHigh(name), name, access, reference, type)) return false;
  isArray = (qk_expr::GetDEKind(reference) & kArrayKindBit) != 0 ? 1 : 0;
  if (type != qk_def::vtBuffer && !isArray) return Refuse(high, err, kNotArrayOrBuffer);
  if (output && qk_expr::GetDEKind(reference) == kInputChannelKind) return Refuse(high, err, kOutputToInput);
  return ReadSemicolon(high, err);
}

bool CBufferConvertor::ReadConversion(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* c = new CConversionItem;
  const auto fail = [&](const char* text) {
    FreeTrees(*this, {&c->Condition, &c->InputIndexFrom, &c->InputIndexTo, &c->OutputIndexFrom, &c->OutputIndexTo});
    delete c;
    return text != nullptr ? Refuse(high, err, text) : false;
  };
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return fail(nullptr);
    if (t.Kind != vtape::tkIdentifier) return fail(qk_err_::_Expected_identifier);
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return fail(nullptr);
    const std::string_view w(word);
    if (w == "end_item") {
      if (!ReadSemicolon(high, err)) return fail(nullptr);
      if (c->Input == qk_expr::kEmptyReference) return fail(kNoInput);
      if (c->InputIndexFrom == nullptr) return fail(kNoInputFrom);
      if (c->InputIndexTo == nullptr) return fail(kNoInputTo);
      if (c->Output == qk_expr::kEmptyReference) return fail(kNoOutput);
      if (c->OutputIndexFrom == nullptr) return fail(kNoOutputFrom);
      if (c->OutputIndexTo == nullptr) return fail(kNoOutputTo);
      Conversions.Append(c);
      return true;
    }
    if (w == "input_element" || w == "output_element") {
      const bool output = w == "output_element";
      if (!ReadElementEntry(high, err, output ? qk_vinst::kAccessWrite : kAccessRead, output ? c->Output : c->Input,
                            output ? c->OutputIsArray : c->InputIsArray, output))
        return fail(nullptr);
      continue;
    }
    qk_expr::TExprTreeRecord** tree = nullptr;
    DWORD type = qk_def::vtLongReal;
    if (w == "condition") {
      tree = &c->Condition;
      type = qk_def::vtBoolean;
    } else if (w == "input_index_from") {
      tree = &c->InputIndexFrom;
    } else if (w == "input_index_to") {
      tree = &c->InputIndexTo;
    } else if (w == "output_index_from") {
      tree = &c->OutputIndexFrom;
    } else if (w == "output_index_to") {
      tree = &c->OutputIndexTo;
    } else {
      return fail(qk_err_::_Unknown_identifier);
    }
    if (*tree != nullptr) return fail(qk_err_::_Expression_redefined);
    if (!ReadEquExpression(high, err, *tree, type)) return fail(nullptr);
  }
}

bool CBufferConvertor::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  return ReadSectionWords(*this, high, err, [&](std::string_view w, bool& known) {
    known = w == "item";
    return !known || ReadConversion(high, err);
  });
}

void CBufferConvertor::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  if (flags & qk_vinst::dpMethods)
    e->Signature(true, qk_desc::pekMethod, TextHigh(kConvert), kConvert, TextHigh(kConvertParameters), kConvertParameters);
}

void CBufferConvertor::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == kMainPart) {
    const char* hint = "Položka, která se má konvertovat"_cz;
    if (Conversions.IsEmpty()) {
      described_ = nullptr;
      Rule(qk_desc::stBlock, kItemPart, TextHigh("item"), "item", TextHigh(hint), hint, kNoItem, qk_desc::eaNone, 0, "",
           nullptr, e);
    }
    for (vlist::CListElem* i = Conversions.first; i != nullptr; i = i->next) {
      described_ = static_cast<CConversionItem*>(i);
      Rule(qk_desc::stBlock, kItemPart, TextHigh("item"), "item", TextHigh(hint), hint,
           i == Conversions.first ? kFirstItem : kFurtherItem, qk_desc::eaNone, 0, "", nullptr, e);
    }
    return;
  }
  if (part != kItemPart) return;
  CConversionItem* c = described_;
  const auto tree = [&](qk_expr::TExprTreeRecord* CConversionItem::*field) {
    return c != nullptr ? c->*field : nullptr;
  };
  DescribeKeywordEquExpression(e, TextHigh("condition"), "condition", TextHigh("Podmínka konverze"_cz), "Podmínka konverze"_cz,
                               tree(&CConversionItem::Condition));
  DescribeKeywordEquDataElement(e, TextHigh("input_element"), "input_element", TextHigh("Jméno vstupního datového elementu"_cz),
                                "Jméno vstupního datového elementu"_cz,
                                c != nullptr ? c->Input : qk_expr::kEmptyReference, nullptr, 0x14DFE0);
  DescribeKeywordEquExpression(e, TextHigh("input_index_from"), "input_index_from",
                               TextHigh("První index vstupního datového elementu"_cz),
                               "První index vstupního datového elementu"_cz, tree(&CConversionItem::InputIndexFrom));
  DescribeKeywordEquExpression(e, TextHigh("input_index_to"), "input_index_to",
                               TextHigh("Poslední index vstupního datového elementu"_cz),
                               "Poslední index vstupního datového elementu"_cz, tree(&CConversionItem::InputIndexTo));
  DescribeKeywordEquDataElement(e, TextHigh("output_element"), "output_element",
                                TextHigh("Jméno výstupního datového elementu"_cz), "Jméno výstupního datového elementu"_cz,
                                c != nullptr ? c->Output : qk_expr::kEmptyReference, nullptr, 0x155FE0);
  DescribeKeywordEquExpression(e, TextHigh("output_index_from"), "output_index_from",
                               TextHigh("První index výstupního datového elementu"_cz),
                               "První index výstupního datového elementu"_cz, tree(&CConversionItem::OutputIndexFrom));
  DescribeKeywordEquExpression(e, TextHigh("output_index_to"), "output_index_to",
                               TextHigh("Poslední index výstupního datového elementu"_cz),
                               "Poslední index výstupního datového elementu"_cz, tree(&CConversionItem::OutputIndexTo));
}

qk_vinst::CInstrument* MakeBufferSummator() { return new CBufferSummator; }
qk_vinst::CInstrument* MakeBufferConvertor() { return new CBufferConvertor; }

}  // namespace vi_queue
