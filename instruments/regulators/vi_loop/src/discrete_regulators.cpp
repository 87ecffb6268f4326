// The boolean and step regulators (vi_loop/discrete_regulators.h): the
// common section, step, procedures and description, and each class's
// decision, outputs and entries.
#include "vi_loop/discrete_regulators.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_vinst/description.h"
#include "qk_vinst/error_record.h"
#include "rtbase/str.h"
#include "vi_basic_/strings.h"
#include "vi_indic/lines.h"
#include "vi_loop/words.h"
#include "views/vtape.h"

namespace vi_loop {

using namespace qk::literals;
using vi_indic::Refuse;
using vi_indic::TextHigh;
using vi_loop0::scOutput;

namespace {

// The words inactive_hit, output_plus and output_minus are accepted by the step regulator's
// ReadOwnEntry; in a boolean section they come back with known false.
constexpr char kwDIVERGENCE_PLUS[] = "divergence_plus";
constexpr char kwDIVERGENCE_MINUS[] = "divergence_minus";
constexpr char kwINACTIVE_HIT[] = "inactive_hit";
constexpr char kwOUTPUT_PLUS[] = "output_plus";
constexpr char kwOUTPUT_MINUS[] = "output_minus";

const char* const kHintOutputMinus = "Odečítací akční zásah"_cz;
const char* const kHintOutputPlus = "Přičítací akční zásah"_cz;
const char* const kHintDivergenceMinus = "Záporná divergence"_cz;
const char* const kHintDivergencePlus = "Kladná divergence"_cz;
const char* const kHintInactiveHit = "Aktivní zásah"_cz;

struct TProcedure {
  const char* Signature;
  const char* Parameters;
};
// The position in this table is the procedure's id: GetIdOfName returns the index and Invoke
// switches on it, so the order must stay that of the pr constants. The boolean regulator uses only
// the first kBooleanProcedureCount entries, so procedures for the step regulator alone belong at
// the end.
const TProcedure kProcedures[kStepProcedureCount] = {
    {"SetDivergenceMinus#R", "DivMinus"}, {"GetDivergenceMinus#&R", "DivMinus"},
    {"SetDivergencePlus#R", "DivPlus"},   {"GetDivergencePlus#&R", "DivPlus"},
    {"SetInactiveHit#R", "InactiveHit"},  {"GetInactiveHit#&R", "InactiveHit"},
};
// The number of arguments in these signatures must agree with CallOutputEvent, which prepares one
// boolean for the boolean regulator and two for the step regulator.
constexpr char kBooleanOnOutput[] = "OnOutput#l";
constexpr char kBooleanOnOutputChange[] = "OnOutputChange#l";
constexpr char kBooleanEventParameters[] = "&Active";
constexpr char kStepOnOutput[] = "OnOutput#ll";
constexpr char kStepOnOutputChange[] = "OnOutputChange#ll";
constexpr char kStepEventParameters[] = "&PlusActive &MinusActive";


// Writes one on/off state to an output element. An output that was not configured is skipped, so
// Deliver can call this without checking first.
void WriteBoolean(qk_vinst::CInstrument& i, const qk_expr::TDELongHandle& element, qk_expr::TExprTreeRecord* index,
                  bool on) {
  if (element == qk_expr::kEmptyReference) return;
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, on ? 1 : 0);
  i.SetDataElement(element, index, v);
  qk_def::DoneValue(&v);
}

}  // namespace

// The flag step_ stands for the derived class wherever the shared code differs: scale, event
// signatures, procedure count and the casts to CStepRegulator. Only that class may pass true, or
// those casts become invalid.
CDiscreteRegulator::CDiscreteRegulator(bool step) : step_(step) {
  InstrumentOptions |= qk_vinst::ioSequencer | qk_vinst::ioWritesOutputs;
  SystemMethods = 0x00001E85;
  SystemEvents = 0x0007F8F1;
  OutputScale = step ? kStepScale : kBooleanScale;
}

CDiscreteRegulator::~CDiscreteRegulator() { Clear(); }

// Frees what both regulators own in common: three expressions and the receivers list.
// InitInstrument, Done and the destructor all come here, so it has to cope with an object that
// holds nothing; null expressions are skipped.
void CDiscreteRegulator::Clear() {
  for (qk_expr::TExprTreeRecord** e : {&WishExpression, &ValueExpression, &Condition})
    if (*e != nullptr) FreeExpression(*e);
  Receivers.DisposeList();
}

void CDiscreteRegulator::InitInstrument() {
  CRegulator::InitInstrument();
  Clear();
  DivergencePlus = DivergenceMinus = 0.0;
  DivergencePlusConst = DivergenceMinusConst = qk_vinst::kLiteralConst;
  Inverse = 0;
  // -1 means that the application has no such event procedure. The real ids are looked up in
  // RebuildDisplay, once the section has been read.
  OnOutputId = OnOutputChangeId = -1;
  // The first activation is compared with 0, so a regulator whose first output is 0 reports no
  // change: OnOutputChange is not called, and the receivers stay idle unless sfSendSameData is
  // set.
  LastOutput = 0.0;
  ForceOutputScale();
}

void CDiscreteRegulator::Done() {
  Clear();
  CRegulator::Done();
}

// Overwrites the range and limits of the output meter with the constants chosen in the
// constructor. The meter can still be null when InitInstrument calls this; nothing is done then.
void CDiscreteRegulator::ForceOutputScale() {
  vi_meter::CMeter* out = Meters[scOutput];
  if (out == nullptr) return;
  out->RangeFrom = OutputScale.RangeFrom;
  out->RangeTo = OutputScale.RangeTo;
  out->LowLimit = OutputScale.LowLimit;
  out->HighLimit = OutputScale.HighLimit;
}

void CDiscreteRegulator::RebuildDisplay(const view::TRect& rect) {
  // The fixed scale holds whatever the section block said, before the
  // meters are built and after.
  ForceOutputScale();
  CRegulator::RebuildDisplay(rect);
  ForceOutputScale();
  // The ids are cached here because Action tests them at each activation and NeedsTiming also
  // depends on them. The signature must be the one for the class, as the two differ in their
  // argument count.
  OnOutputId = vi_indic::EventId(*this, step_ ? kStepOnOutput : kBooleanOnOutput);
  OnOutputChangeId = vi_indic::EventId(*this, step_ ? kStepOnOutputChange : kBooleanOnOutputChange);
}

// Reads the section in three stages: the base instrument's part, then the entries through the
// lambda, then the display built for the rectangle in place. Any failure returns false before
// RebuildDisplay, so the event ids are not looked up for a section in error.
bool CDiscreteRegulator::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  if (!RefuseWithoutMeters(high, err)) return false;
  view::TRect place = Rect;
  const bool read = ReadSectionTokens(high, err, place, [&](std::string_view w, bool& known) {
    // Assumes that the word is known; only ReadOwnEntry, reached when no shared word matches, may
    // take this back.
    known = true;
    if (w == vi_basic_::kwBLINK) return ReadEquExpression(high, err, BlinkExpression, qk_def::vtBoolean);
    if (w == vi_basic_::kwBLINK_RATE) return ReadEquBlinkRate(high, err, BlinkRate);
    if (w == vi_basic_::kwEXPRESSION) return ReadExpressionEntry(high, err, ValueExpression, qk_def::vtLongReal);
    if (w == kwWISH_VALUE) return ReadExpressionEntry(high, err, WishExpression, qk_def::vtLongReal);
    if (w == qk_keyw::kwCONDITION) return ReadExpressionEntry(high, err, Condition, qk_def::vtBoolean);
    // Both entries share one reader; plus selects the value together with its constant reference,
    // and the two must be switched as a pair.
    if (w == kwDIVERGENCE_PLUS || w == kwDIVERGENCE_MINUS) {
      const bool plus = w == kwDIVERGENCE_PLUS;
      return ReadEqu(high, err) &&
             ReadReal(high, err, true, plus ? DivergencePlus : DivergenceMinus,
                      plus ? DivergencePlusConst : DivergenceMinusConst) &&
             ReadSemicolon(high, err);
    }
    if (w == kwINVERSE || w == kwSHOW_DESCRIPTION) {
      // The reader needs somewhere to put a constant reference, but for these two flags it is
      // dropped: only the resulting value is kept.
      DWORD ref = qk_vinst::kLiteralConst;
      return ReadFlagOrEquBoolean(high, err, false, w == kwINVERSE ? Inverse : ShowDescription, ref);
    }
    if (w == qk_keyw::kwRECEIVERS) {
      // Emptied first, so that a repeated receivers entry starts from an empty list instead of
      // adding to the earlier one.
      Receivers.DisposeList();
      return ReadEquReceivers(high, err, Receivers);
    }
    // ReadOwnEntry takes a terminated string, while string_view::copy writes no terminator. The
    // initialiser fills the whole array with zeros, and at most kWordHigh characters are copied,
    // so the last byte stays 0.
    char word[vi_indic::kWordHigh + 1] = "";
    w.copy(word, std::min<std::size_t>(w.size(), vi_indic::kWordHigh));
    return ReadOwnEntry(high, err, word, known);
  });
  if (!read) return false;
  RebuildDisplay(place);
  return true;
}

// Timing is worth having only when both inputs exist and something consumes the result: an output
// element or an event procedure. Receivers or the meters alone do not count.
bool CDiscreteRegulator::NeedsTiming() {
  return ValueExpression != nullptr && WishExpression != nullptr &&
         (HasOutputElement() || OnOutputId != -1 || OnOutputChangeId != -1);
}

// Passes the output to an event procedure as booleans and builds the output again from what the
// procedure left in them, so the application can override the decision. The returned value
// replaces o in Action and is what the meter, the elements and the receivers then see.
double CDiscreteRegulator::CallOutputEvent(INT id, double o) {
  const DWORD count = step_ ? 2 : 1;
  qk_def::TValue arguments[2] = {};
  if (step_) {
    qk_def::SetValueBoolean(&arguments[0], o == -1.0 ? 1 : 0);
    qk_def::SetValueBoolean(&arguments[1], o == 1.0 ? 1 : 0);
  } else {
    qk_def::SetValueBoolean(&arguments[0], o == 1.0 ? 1 : 0);
  }
  qk_def::TValue result{};
  char text[vi_indic::kEventErrorHigh + 1] = "";
  if (!Invoke(DWORD(id), arguments, result, sizeof text - 1, text)) RuntimeFailure(sizeof text - 1, text);
  // An argument counts as on only if it is still a boolean after the call; a value of another type
  // reads as off.
  const auto on = [&](DWORD i) { return arguments[i].Type == qk_def::vtBoolean && arguments[i].Boolean != 0; };
  // For the step regulator two arguments that are both on cancel out: -1 + 1 = 0, no hit in either
  // direction.
  const double after = step_ ? (on(0) ? -1.0 : 0.0) + (on(1) ? 1.0 : 0.0) : (on(0) ? 1.0 : 0.0);
  for (DWORD i = 0; i < count; ++i) qk_def::DoneValue(&arguments[i]);
  qk_def::DoneValue(&result);
  return after;
}

// One regulation step: read the inputs, decide, let the event procedures change the result, show
// it, write it to the elements and activate the receivers. LastOutput is stored last because both
// the change event and the receivers are judged against the previous step's value.
void CDiscreteRegulator::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  // The step regulator's Decide counts its calls down to the next permitted hit, so an activation
  // that only blinks must not reach it, or the pause would get shorter. Reasons of 0 also stop
  // here.
  if (step_ && (reasons & ~kBlinkOnlyReason) == 0) return;
  if (!HasMeters()) return;
  BlinkStep();
  double w = 0.0, y = 0.0;
  // When an input or the condition cannot be evaluated, the step ends with nothing written: the
  // elements, LastOutput and the state inside Decide stay as they were.
  if (!ReadInputs(WishExpression, ValueExpression, w, y)) return;
  bool regulating = true;
  if (Condition != nullptr && !EvaluateBoolean(Condition, regulating)) return;
  double o = Decide(regulating, w, y);
  if (OnOutputId != -1) o = CallOutputEvent(OnOutputId, o);
  // Compares the value after OnOutput, not the decided one. With LastOutput 0 and a decision of 1
  // that OnOutput turns back to 0, no change event follows.
  if (OnOutputChangeId != -1 && o != LastOutput) o = CallOutputEvent(OnOutputChangeId, o);
  Meters[scOutput]->SetValue(o, false, false, false);
  // The elements are written at each completed step, changed or not; only the receivers depend on
  // a change or on sfSendSameData.
  Deliver(o);
  if (o != LastOutput || (StateFlags & qk_vinst::sfSendSameData)) MultipleInstrumentsException(Receivers, 0);
  LastOutput = o;
}

// The base instrument's names take precedence; the own table is searched only when the base finds
// none. On a match the declared signature is copied out if the caller gave a buffer.
DWORD CDiscreteRegulator::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                      char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  const DWORD count = step_ ? kStepProcedureCount : kBooleanProcedureCount;
  for (DWORD p = 0; p < count; ++p) {
    const char* own = kProcedures[p].Signature;
    if (!qk_expr::Match2(TextHigh(own), own, nameHigh, signature, strict)) continue;
    if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, TextHigh(own), own);
    return p;
  }
  return qk_vinst::kNoMethod;
}

bool CDiscreteRegulator::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                                char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  // The low word selects the procedure, as in the other instruments.
  const DWORD id = methodId & 0xFFFF;
  // The limit depends on the class because the InactiveHit cases below cast to CStepRegulator.
  // Their ids must stay outside kBooleanProcedureCount.
  if (id >= (step_ ? kStepProcedureCount : kBooleanProcedureCount) || arguments == nullptr) return false;
  switch (id) {
    case prSetDivergenceMinus:
      DivergenceMinus = qk_expr::ValueToLongReal(arguments[0]);
      return true;
    case prGetDivergenceMinus:
      qk_expr::AssignValueLongRealEx(&arguments[0], DivergenceMinus, this);
      return true;
    case prSetDivergencePlus:
      DivergencePlus = qk_expr::ValueToLongReal(arguments[0]);
      return true;
    case prGetDivergencePlus:
      qk_expr::AssignValueLongRealEx(&arguments[0], DivergencePlus, this);
      return true;
    case prSetInactiveHit: {
      // Truncated toward zero, and kept within the 32-bit count.
      const double v = qk_expr::ValueToLongReal(arguments[0]);
      // NaN is caught first, since clamp would pass it on and its conversion to an integer is
      // undefined. Examples: 2.9 gives 2, -2.9 gives -2, 1e12 gives 2147483647. A pause already
      // being counted down is not altered; the new length applies from the next reload of Counter.
      static_cast<CStepRegulator*>(this)->InactiveHit =
          std::isnan(v) ? 0 : INT(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
      return true;
    }
    case prGetInactiveHit:
      qk_expr::AssignValueLongRealEx(&arguments[0], double(static_cast<CStepRegulator*>(this)->InactiveHit), this);
      return true;
    default:
      return false;
  }
}

void CDiscreteRegulator::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  const char* parameters = step_ ? kStepEventParameters : kBooleanEventParameters;
  vi_indic::DescribeEvent(e, flags, OnOutputId, step_ ? kStepOnOutput : kBooleanOnOutput, parameters);
  vi_indic::DescribeEvent(e, flags, OnOutputChangeId, step_ ? kStepOnOutputChange : kBooleanOnOutputChange,
                          parameters);
  // The events above are offered whatever the flags, which are handed on to DescribeEvent; the own
  // methods are listed only when dpMethods is asked for.
  if (!(flags & qk_vinst::dpMethods)) return;
  const DWORD count = step_ ? kStepProcedureCount : kBooleanProcedureCount;
  for (DWORD p = 0; p < count; ++p)
    e->Signature(true, qk_desc::pekMethod, TextHigh(kProcedures[p].Signature), kProcedures[p].Signature,
                 TextHigh(kProcedures[p].Parameters), kProcedures[p].Parameters);
}

void CDiscreteRegulator::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part != vi_indic::kMainPart) {
    DescribeDisplayPart(part, e);
    return;
  }
  DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwBLINK), vi_basic_::kwBLINK, TextHigh(kHintBlink), kHintBlink,
                               BlinkExpression);
  DescribeBlinkRate(e, TextHigh(kHintBlinkRate), kHintBlinkRate, BlinkRate);
  DescribeKeywordEquExpression(e, TextHigh(qk_keyw::kwCONDITION), qk_keyw::kwCONDITION, TextHigh(kHintCondition),
                               kHintCondition, Condition);
  DescribeKeywordEquExpression(e, TextHigh(kwWISH_VALUE), kwWISH_VALUE, TextHigh(kHintWish), kHintWish,
                               WishExpression);
  DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwEXPRESSION), vi_basic_::kwEXPRESSION,
                               TextHigh(kHintExpression), kHintExpression, ValueExpression);
  DescribeOutputs(e);
  DescribeFlag(e, TextHigh(kwINVERSE), kwINVERSE, TextHigh(kHintInverse), kHintInverse, Inverse != 0);
  DescribeKeywordEquReceivers(e, TextHigh(qk_keyw::kwRECEIVERS), qk_keyw::kwRECEIVERS, TextHigh(kHintReceivers),
                              kHintReceivers, &Receivers);
  // The comparison passed before the value tells whether it differs from what InitInstrument sets:
  // 0 for both divergences, kDefaultInactiveHit for the pause further down. A changed default has
  // to be changed in both places.
  DescribeKeywordEquReal(e, TextHigh(kwDIVERGENCE_MINUS), kwDIVERGENCE_MINUS, TextHigh(kHintDivergenceMinus),
                         kHintDivergenceMinus, DivergenceMinus != 0.0, DivergenceMinus, DivergenceMinusConst);
  DescribeKeywordEquReal(e, TextHigh(kwDIVERGENCE_PLUS), kwDIVERGENCE_PLUS, TextHigh(kHintDivergencePlus),
                         kHintDivergencePlus, DivergencePlus != 0.0, DivergencePlus, DivergencePlusConst);
  if (step_) {
    const auto* s = static_cast<const CStepRegulator*>(this);
    DescribeKeywordEquCardinal(e, TextHigh(kwINACTIVE_HIT), kwINACTIVE_HIT, TextHigh(kHintInactiveHit),
                               kHintInactiveHit, s->InactiveHit != kDefaultInactiveHit, DWORD(s->InactiveHit),
                               s->InactiveHitConst);
  }
  DescribeFlag(e, TextHigh(kwSHOW_DESCRIPTION), kwSHOW_DESCRIPTION, TextHigh(kHintShowDescription),
               kHintShowDescription, ShowDescription != 0);
  DescribeDisplayRules(e);
}

// --- The boolean regulator ---------------------------------------------------------------------

CBooleanRegulator::CBooleanRegulator() : CDiscreteRegulator(false) {}

void CBooleanRegulator::InitInstrument() {
  CDiscreteRegulator::InitInstrument();
  if (OutputIndex != nullptr) FreeExpression(OutputIndex);
  Output = qk_expr::kEmptyReference;
  // Starts as if the value had been above the band, so a first value inside it gives 0, or 1 with
  // Inverse.
  Above = 1;
}

// Two-state control with a dead band from w - DivergenceMinus to w + DivergencePlus. With w = 50,
// DivergencePlus = 2 and DivergenceMinus = 3, y = 53 gives 0, y = 46 gives 1, and any y from 47 to
// 52 keeps the previous state. Without regulation the result is the off state, and Above is left
// alone, so the band resumes with its old side.
double CBooleanRegulator::Decide(bool regulating, double w, double y) {
  if (!regulating) return Inverse ? 1.0 : 0.0;
  double o = 0.0;
  if (w + DivergencePlus < y) {
    o = 0.0;
    Above = 1;
  } else if (w - DivergenceMinus > y) {
    o = 1.0;
    Above = 0;
  } else {
    // Above remembers the side last left, before Inverse is applied and before any event procedure
    // changes the output, so neither disturbs the hysteresis.
    o = Above ? 0.0 : 1.0;
  }
  return Inverse ? 1.0 - o : o;
}

void CBooleanRegulator::Deliver(double o) { WriteBoolean(*this, Output, OutputIndex, o == 1.0); }

bool CBooleanRegulator::ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) {
  known = std::strcmp(word, qk_keyw::kwOUTPUT) == 0;
  if (!known) return true;
  return ReadEquDataElement(high, err, Output, OutputIndex, qk_def::vtBoolean, qk_vinst::kAccessWrite);
}

void CBooleanRegulator::DescribeOutputs(qk_desc::CPropertiesEnumerator* e) {
  DescribeKeywordEquDataElement(e, TextHigh(qk_keyw::kwOUTPUT), qk_keyw::kwOUTPUT, TextHigh(kHintOutput), kHintOutput,
                                Output, OutputIndex, kOutputEntryAttributes);
}

bool CBooleanRegulator::HasOutputElement() const { return Output != qk_expr::kEmptyReference; }

// --- The step regulator ------------------------------------------------------------------------

CStepRegulator::CStepRegulator() : CDiscreteRegulator(true) {}

void CStepRegulator::InitInstrument() {
  CDiscreteRegulator::InitInstrument();
  for (qk_expr::TExprTreeRecord** e : {&OutputPlusIndex, &OutputMinusIndex})
    if (*e != nullptr) FreeExpression(*e);
  OutputPlus = OutputMinus = qk_expr::kEmptyReference;
  InactiveHit = kDefaultInactiveHit;
  InactiveHitConst = qk_vinst::kLiteralConst;
  Counter = 0;
}

// Gives a hit of -1 or 1 only when Counter is 0, then waits InactiveHit steps. With InactiveHit =
// 2, Counter runs 0, 2, 1, 0: one step that may hit, then two silent ones. The count goes on
// inside the dead band too, so a deviation that appears during the pause waits for its end.
double CStepRegulator::Decide(bool regulating, double w, double y) {
  if (!regulating) {
    // Holding 1 makes the first step after regulation returns a silent one; it brings Counter to 0
    // and the second step may hit.
    Counter = 1;
    return 0.0;
  }
  double o = 0.0;
  if (w + DivergencePlus < y)
    o = Counter == 0 ? -1.0 : 0.0;
  else if (w - DivergenceMinus > y)
    o = Counter == 0 ? 1.0 : 0.0;
  if (--Counter < 0) Counter = InactiveHit;
  // Negating 0.0 gives -0.0, which compares equal to 0.0, so an inverted idle step is not taken
  // for a change in Action.
  return Inverse ? -o : o;
}

// Both elements are written each time, so the one that was on is switched off when the hit ends.
// At most one is true, as o has a single value.
void CStepRegulator::Deliver(double o) {
  WriteBoolean(*this, OutputPlus, OutputPlusIndex, o == 1.0);
  WriteBoolean(*this, OutputMinus, OutputMinusIndex, o == -1.0);
}

// The return value reports only reading errors. A word that is not the regulator's own gives true
// with known false, which leaves the unknown word to the caller.
bool CStepRegulator::ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) {
  const std::string_view w(word);
  known = true;
  if (w == kwOUTPUT_PLUS)
    return ReadEquDataElement(high, err, OutputPlus, OutputPlusIndex, qk_def::vtBoolean, qk_vinst::kAccessWrite);
  if (w == kwOUTPUT_MINUS)
    return ReadEquDataElement(high, err, OutputMinus, OutputMinusIndex, qk_def::vtBoolean, qk_vinst::kAccessWrite);
  if (w == kwINACTIVE_HIT)
    return ReadEqu(high, err) && ReadInteger(high, err, true, InactiveHit, InactiveHitConst) && ReadSemicolon(high, err);
  known = false;
  return true;
}

void CStepRegulator::DescribeOutputs(qk_desc::CPropertiesEnumerator* e) {
  DescribeKeywordEquDataElement(e, TextHigh(kwOUTPUT_MINUS), kwOUTPUT_MINUS, TextHigh(kHintOutputMinus),
                                kHintOutputMinus, OutputMinus, OutputMinusIndex, kOutputEntryAttributes);
  DescribeKeywordEquDataElement(e, TextHigh(kwOUTPUT_PLUS), kwOUTPUT_PLUS, TextHigh(kHintOutputPlus), kHintOutputPlus,
                                OutputPlus, OutputPlusIndex, kOutputEntryAttributes);
}

// Either direction alone is enough; WriteBoolean skips the one that is not configured.
bool CStepRegulator::HasOutputElement() const {
  return OutputPlus != qk_expr::kEmptyReference || OutputMinus != qk_expr::kEmptyReference;
}

// The makers are named in the class table of frame.cpp. The object comes from a plain new, so the
// caller takes over its ownership.
qk_vinst::CInstrument* MakeBooleanRegulator() { return new CBooleanRegulator; }
qk_vinst::CInstrument* MakeStepRegulator() { return new CStepRegulator; }

}  // namespace vi_loop
