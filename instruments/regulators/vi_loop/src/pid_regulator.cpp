// The PID regulator (vi_loop/pid_regulator.h): reset, reading of its
// section, the activation step, its procedures, the parameter file and its
// description.
#include "vi_loop/pid_regulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_main/log.h"
#include "qk_vinst/description.h"
#include "qk_vinst/error_record.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "vi_basic_/strings.h"
#include "vi_indic/lines.h"
#include "vi_loop/words.h"
#include "views/vcore.h"
#include "views/vtape.h"

namespace vi_loop {

using namespace qk::literals;
using vi_indic::Refuse;
using vi_indic::TextHigh;
using vi_loop0::scOutput;
using vi_loop0::scValue;
using vi_loop0::scWish;

// The position in this table is the method id: GetIdOfName returns it and Invoke switches on it,
// so rows must keep the order of the pr constants. SetParameters and GetParameters appear twice
// and are told apart by their argument count.
const TPidProcedure PidProcedures[kPidProcedureCount] = {
    {"Reset#", ""},
    {"SetRegulatorType#c", "RegType"},
    {"GetRegulatorType#&R", "RegType"},
    {"SetAdaptive#l", "IsAdaptive"},
    {"GetAdaptive#&l", "IsAdaptive"},
    {"SetParameters#RR", "ksi omega"},
    {"SetParameters#RRR", "r0 tI tD"},
    {"GetParameters#&R&R", "ksi omega"},
    {"GetParameters#&R&R&R", "r0 tI tD"},
    {"SetDerivationDelay#R", "Delay"},
    {"GetDerivationDelay#&R", "Delay"},
    {"RunIdentification#", ""},
    {"StopIdentification#", ""},
    {"SetIdentification#c", "IdentificationType"},
    {"GetIdentification#&R", "IdentificationType"},
    {"IsIdentificationRunning#&l", "IsRunning"},
    {"SetLastOutputValue#R", "LastOutputValue"},
    {"SetOutputTrimming#l", "OutputTrimming"},
    {"SetOutputRange#RR", "RangeFrom RangeTo"},
    {"SetForgetCoefficient#R", "fc"},
    {"GetForgetCoefficient#&R", "fc"},
    {"Debug#&R&R&R&R", ""},
};

namespace {

constexpr char kOnOutput[] = "OnOutput#R";
constexpr char kOnOutputChange[] = "OnOutputChange#R";
constexpr char kEventParameters[] = "&U";

// The section's words.
constexpr char kwMANUAL[] = "manual";
constexpr char kwPARAMETERS[] = "parameters";
constexpr char kwEND_PARAMETERS[] = "end_parameters";
constexpr char kwREGULATOR_TYPE[] = "regulator_type";
constexpr char kwADAPTIVE[] = "adaptive";
constexpr char kwREFIL[] = "refil";
constexpr char kwFILE_NAME[] = "file_name";
const char* const kwPARAMS[3] = {"param_1", "param_2", "param_3"};
// ReadParametersBlock stores a name's position in this list as RegulatorType, so the order must
// match the rt constants.
QK_RECORD(kRegulatorTypes, "classical;classicalDelay;takahashi;takahashiDelay;variable");

// Messages.
const char* const kVariableNotAdaptive = "Regulátor typu \"variable\" musí být autoadaptivní"_cz;
const char* const kUnknownType = "Neznámý typ regulátoru"_cz;
const char* const kNotAdaptive = "Nelze zapnout identifikaci u neadaptivního regulátoru"_cz;
const char* const kUnknownIdentification = "Neznámý typ identifikace"_cz;

// Hints.
const char* const kHintManual = "Ruční regulace"_cz;
const char* const kHintParameters = "parameters";
const char* const kHintType = "Typ regulátoru"_cz;
const char* const kHintAdaptive = "Automatická identifikace regulované soustavy"_cz;
const char* const kHintRefil = "Identifikace pomocí odmocninového filtru Refil"_cz;
const char* const kHintParams[3] = {"Ksí nebo zesílení"_cz, "Omega nebo integrační konst."_cz,
                                    "Derivační konstanta"_cz};
const char* const kHintFileName = "Název souboru s parametry"_cz;
constexpr char kFileFilter[] = "*.par";

constexpr DWORD kParametersPart = 19;

// The signatures GetIdOfName knows by regulator type: always, with the
// variable type, with the others.
constexpr DWORD kAlways[] = {prReset, prSetRegulatorType, prGetRegulatorType, prSetIdentification, prDebug};
// prSetAdaptive is absent because the variable type has to be adaptive; a lookup under that type
// does not find it here.
constexpr DWORD kVariableOnly[] = {prSetParameters2, prGetParameters2, prGetIdentification,
                                   prIsIdentificationRunning};
constexpr DWORD kOthers[] = {prSetParameters3,    prGetParameters3,          prSetDerivationDelay,
                             prGetDerivationDelay, prRunIdentification,      prStopIdentification,
                             prGetIdentification,  prIsIdentificationRunning, prSetAdaptive,
                             prGetAdaptive,        prSetForgetCoefficient,   prGetForgetCoefficient,
                             prSetLastOutputValue, prSetOutputTrimming,      prSetOutputRange};

DWORD Len(const char* s) { return DWORD(std::strlen(s)); }

}  // namespace

CPidRegulator::CPidRegulator() {
  InstrumentOptions |= qk_vinst::ioSequencer | qk_vinst::ioWritesOutputs;
  SystemMethods = 0x00001E85;
  SystemEvents = 0x0007F8F1;
}

CPidRegulator::~CPidRegulator() { Clear(); }

// Runs from InitInstrument, Done and the destructor, so it has to bear being called again when
// nothing is left to free.
void CPidRegulator::Clear() {
  for (qk_expr::TExprTreeRecord** e : {&WishExpression, &ValueExpression, &ManualExpression, &Condition, &OutputIndex})
    if (*e != nullptr) FreeExpression(*e);
  Receivers.DisposeList();
}

// Sets the state that a section's entries then override. DescribeProperties compares against these
// same defaults to decide which entries count as defined, so a default changed here must be
// changed there as well.
void CPidRegulator::InitInstrument() {
  CRegulator::InitInstrument();
  Clear();
  Output = qk_expr::kEmptyReference;
  Inverse = 0;
  RegulatorType = rtClassical;
  Adaptive = Refil = 0;
  AdaptiveConst = RefilConst = qk_vinst::kLiteralConst;
  for (DWORD i = 0; i < 3; ++i) {
    Params[i] = 1.0;
    ParamConsts[i] = qk_vinst::kLiteralConst;
  }
  FileName[0] = '\0';
  FileNameConst = qk_vinst::kLiteralConst;
  OutputTrimming = 1;
  Model = TPidModel{};
  Model.ClearHistories();
  Active = 1;
  LastOutput = 0.0;
  // -1 stands for an event without a handler; RebuildDisplay looks up the real ids.
  OnOutputId = OnOutputChangeId = -1;
}

void CPidRegulator::Done() {
  Clear();
  CRegulator::Done();
}

// Restarting the clock keeps the time before the reset out of the next T. The identified model and
// the tuning survive; only the samples go, so the laws continue from an output of 0.
void CPidRegulator::Reset() {
  LastTick = rtbase::TickCount();
  Model.ClearHistories();
}

// --- Reading -----------------------------------------------------------------------------------

bool CPidRegulator::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  if (!RefuseWithoutMeters(high, err)) return false;
  view::TRect place = Rect;
  // The callback handles one word at a time. Returning true with known = false reports a word that
  // is not handled here, which differs from false, a failed read.
  const bool read = ReadSectionTokens(high, err, place, [&](std::string_view w, bool& known) {
    known = true;
    if (w == vi_basic_::kwBLINK) return ReadEquExpression(high, err, BlinkExpression, qk_def::vtBoolean);
    if (w == vi_basic_::kwBLINK_RATE) return ReadEquBlinkRate(high, err, BlinkRate);
    if (w == vi_basic_::kwEXPRESSION) return ReadExpressionEntry(high, err, ValueExpression, qk_def::vtLongReal);
    if (w == kwWISH_VALUE) return ReadExpressionEntry(high, err, WishExpression, qk_def::vtLongReal);
    if (w == kwMANUAL) return ReadExpressionEntry(high, err, ManualExpression, qk_def::vtLongReal);
    if (w == qk_keyw::kwCONDITION) return ReadExpressionEntry(high, err, Condition, qk_def::vtBoolean);
    if (w == qk_keyw::kwOUTPUT)
      return ReadEquDataElement(high, err, Output, OutputIndex, qk_def::vtLongReal, qk_vinst::kAccessWrite);
    if (w == kwINVERSE || w == kwSHOW_DESCRIPTION) {
      DWORD ref = qk_vinst::kLiteralConst;
      return ReadFlagOrEquBoolean(high, err, false, w == kwINVERSE ? Inverse : ShowDescription, ref);
    }
    if (w == qk_keyw::kwRECEIVERS) {
      // Emptied first, so a repeated entry replaces the receivers instead of adding to them.
      Receivers.DisposeList();
      return ReadEquReceivers(high, err, Receivers);
    }
    if (w == kwPARAMETERS) return ReadParametersBlock(high, err);
    known = false;
    return true;
  });
  if (!read) return false;
  // Checked only after the whole section is read, because the type and the adaptive flag may come
  // in either order.
  if (RegulatorType == rtVariable && !Adaptive) return Refuse(high, err, TextHigh(kVariableNotAdaptive), kVariableNotAdaptive);
  LastTick = rtbase::TickCount();
  // The same three parameters mean different things by type: the variable one takes the first two
  // as Ksi and Omega, the others take r0, TI and TD. An adaptive regulator of another type uses
  // none of them, as Tune computes its own.
  if (RegulatorType == rtVariable) {
    Model.Ksi = Params[0];
    Model.Omega = Params[1];
  } else if (!Adaptive) {
    Model.r0 = Params[0];
    Model.TI = Params[1];
    Model.TD = Params[2];
  }
  // Must follow the reading of the type, which the file has to match. The result is ignored on
  // purpose of the flow: without a usable file the regulator runs on with the model it has.
  LoadParameters();
  RebuildDisplay(place);
  return true;
}

// Entries may come in any order and may repeat, the later one winning. The loop ends at
// end_parameters with its semicolon, or at the first error.
bool CPidRegulator::ReadParametersBlock(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier)
      return Refuse(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
    char word[vi_indic::kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, vi_indic::kWordHigh, word)) return false;
    const std::string_view w(word);
    bool ok = true;
    if (w == kwEND_PARAMETERS) return ReadSemicolon(high, err);
    bool param = false;
    // A match sets param even if reading the value failed; ok carries the failure to the end of
    // the loop body.
    for (DWORD i = 0; i < 3 && !param; ++i) {
      if (w != kwPARAMS[i]) continue;
      param = true;
      ok = ReadEqu(high, err) && ReadReal(high, err, true, Params[i], ParamConsts[i]) && ReadSemicolon(high, err);
    }
    if (param) {
    } else if (w == kwADAPTIVE || w == kwREFIL) {
      const bool adaptive = w == kwADAPTIVE;
      ok = ReadEqu(high, err) &&
           ReadBoolean(high, err, true, adaptive ? Adaptive : Refil, adaptive ? AdaptiveConst : RefilConst) &&
           ReadSemicolon(high, err);
    } else if (w == kwFILE_NAME) {
      ok = ReadEqu(high, err) && ReadString(high, err, true, kFileNameHigh, FileName, FileNameConst) &&
           ReadSemicolon(high, err);
      // Ends the text at the last place of the buffer, since the other methods take its length
      // with strlen.
      FileName[kFileNameHigh] = '\0';
    } else if (w == kwREGULATOR_TYPE) {
      if (!ReadEqu(high, err)) return false;
      vtape::TToken v;
      if (!ReadToken(high, err, v, true)) return false;
      if (v.Kind != vtape::tkIdentifier)
        return Refuse(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
      char type[vi_indic::kWordHigh + 1] = "";
      if (!ReadIdentifier(high, err, vi_indic::kWordHigh, type)) return false;
      DWORD index = 0;
      bool found = false;
      // Walks the names between semicolons and compares whole pieces, so "classical" does not
      // match "classicalDelay". The break skips the increment, leaving index on the match:
      // "takahashi" gives 2.
      for (const char* p = kRegulatorTypes; !found && *p != '\0'; ++index) {
        const char* end = std::strchr(p, ';');
        const std::size_t n = end != nullptr ? std::size_t(end - p) : std::strlen(p);
        found = std::string_view(p, n) == type;
        if (found) break;
        p = end != nullptr ? end + 1 : p + n;
      }
      if (!found) return Refuse(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
      RegulatorType = index;
      ok = ReadSemicolon(high, err);
    } else {
      return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
    }
    if (!ok) return false;
  }
}

// The event ids are looked up again after each rebuild. NeedsTiming and Action depend on them.
void CPidRegulator::RebuildDisplay(const view::TRect& rect) {
  CRegulator::RebuildDisplay(rect);
  OnOutputId = vi_indic::EventId(*this, kOnOutput);
  OnOutputChangeId = vi_indic::EventId(*this, kOnOutputChange);
}

// --- The parameter file ------------------------------------------------------------------------

bool CPidRegulator::SaveParameters() {
  // Without a file name or a redirection there is nowhere to save, and the answer is false.
  if (FileName[0] == '\0' || PRed == nullptr) return false;
  char path[kFileNameHigh + 1] = "";
  PRed->Resolve(Len(FileName), FileName, kFileNameHigh, path);
  char dir[kFileNameHigh + 1] = "", name[kFileNameHigh + 1] = "";
  PRed->SplitName(Len(path), path, kFileNameHigh, dir, kFileNameHigh, name);
  // Trailing slashes are cut before the directory is tested, but a lone "/" is kept: "/data/par/"
  // becomes "/data/par".
  DWORD dirLength = Len(dir);
  while (dirLength > 1 && dir[dirLength - 1] == '/') dir[--dirLength] = '\0';
  // A failure to make the directory is not tested here; it shows when the file cannot be created.
  if (dirLength != 0 && !rtbase::DirExists(dirLength, dir)) rtbase::MakeDir(dirLength, dir);
  const rtbase::HFILE file = PRed->Create(Len(FileName), FileName, 0);
  if (file == rtbase::INVALID_FILE) return false;
  BYTE data[kParameterFileSize] = {};
  WriteParameters(Model, RegulatorType, data);
  // The result is kept in a local so that the file is closed whether or not the write succeeded.
  const bool written = rtbase::FileWrite(file, sizeof data, data, sizeof data) != 0;
  rtbase::FileClose(file);
  return written;
}

// Any failure returns false with the model untouched, since the bytes go to a local buffer and
// ReadParameters stores only after its own checks.
bool CPidRegulator::LoadParameters() {
  if (FileName[0] == '\0' || PRed == nullptr) return false;
  char path[kFileNameHigh + 1] = "";
  if (!PRed->Find(Len(FileName), FileName, kFileNameHigh, path) || !rtbase::FileExists(Len(path), path)) return false;
  const rtbase::HFILE file = rtbase::FileOpenRead(Len(path), path, 0);
  if (file == rtbase::INVALID_FILE) return false;
  BYTE data[kParameterFileSize] = {};
  const DWORD got = rtbase::FileRead(file, sizeof data, data, sizeof data);
  rtbase::FileClose(file);
  // A short read is refused even though the rest of the buffer is zeroed, because those zeros
  // would pass as finite values.
  return got == sizeof data && ReadParameters(data, got, RegulatorType, Model);
}

// The base class sees the event first. Both save commands write the parameter file, and a failed
// write is not reported from here.
void CPidRegulator::ReceiveEvent(vcore::TEvent* event) {
  CRegulator::ReceiveEvent(event);
  if (event == nullptr || event->Kind != kCommandEvent) return;
  if (event->Code == cmSave || event->Code == cmSaveAll) SaveParameters();
}

// --- Running -----------------------------------------------------------------------------------

bool CPidRegulator::NeedsTiming() {
  // Steps make sense only with both inputs and at least one way out: a data element or one of the
  // two events.
  return ValueExpression != nullptr && WishExpression != nullptr &&
         (Output != qk_expr::kEmptyReference || OnOutputId != -1 || OnOutputChangeId != -1);
}

void CPidRegulator::Blink(bool on) {
  CInstrument::Blink(on);
  if (on)
    InstrumentHide();
  else
    InstrumentShow();
}

// Reflects a value within the output's range: in 0 to 10, 3 becomes 7. Applying it twice returns
// the original, which Action relies on to go between the regulator's direction and the actuator's.
// Swapped range ends give the same result.
double CPidRegulator::Mirror(double v) const {
  const vi_meter::CMeter* out = Meters[scOutput];
  return out->RangeTo + out->RangeFrom - v;
}

// v goes in and comes back, so a handler can change the output through its argument. It is read
// back after a failed call too, once the error has been reported. The new value may be unusable,
// so Action tests it after each call.
void CPidRegulator::CallOutputEvent(INT id, double& v) {
  qk_def::TValue argument{}, result{};
  qk_def::SetValueLongReal(&argument, v);
  char text[vi_indic::kEventErrorHigh + 1] = "";
  if (!Invoke(DWORD(id), &argument, result, sizeof text - 1, text))
    qk_main::RuntimeError(PCompiler, rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text,
                          rtbase::StrLength(sizeof text - 1, text), text);
  v = qk_expr::ValueToLongReal(argument);
  qk_def::DoneValue(&result);
  qk_def::DoneValue(&argument);
}

// One regulation step. The inputs go into slot 0 of the histories, the law or the manual value
// fills u[0], the result is mirrored and limited, the histories shift, and then the events, the
// output meter, the data element and the receivers get the value in that order.
void CPidRegulator::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if ((reasons & ~kBlinkOnlyReason) == 0 || !HasMeters()) return;
  BlinkStep();
  if (Condition != nullptr) {
    bool on = false;
    if (!EvaluateBoolean(Condition, on)) return;
    // Only the change from off to on resets, so the time spent off does not enter T. As Reset has
    // just restarted the clock, the first computed step usually falls to a later call.
    if (on && !Active) Reset();
    Active = on ? 1 : 0;
  } else {
    Active = 1;
  }
  TPidModel& m = Model;
  if (!ReadInputs(WishExpression, ValueExpression, m.w[0], m.y[0])) return;
  vi_meter::CMeter* out = Meters[scOutput];
  if (Active) {
    const DWORD now = rtbase::TickCount();
    // Unsigned milliseconds: the difference is right across the counter's
    // wrap.
    const DWORD elapsed = now - LastTick;
    // A zero T would be a divisor in the laws. LastTick stays as it was, so the time is not lost
    // but counted in the next step.
    if (elapsed == 0) return;
    m.T = double(elapsed) / kMsPerSecond;
    LastTick = now;
    if (Adaptive) {
      // Has to be taken before identification changes b2, as Tune falls back on it.
      m.PreviousB2 = m.b2;
      const vi_meter::CMeter* wish = Meters[scWish];
      // The absolute value allows for a wish meter whose range runs downwards.
      if (IdentificationPhase(m, std::fabs(wish->RangeTo - wish->RangeFrom))) {
        if (Refil)
          DifferenceStep(m);
        else
          LdStep(m);
      }
      // Runs in each adaptive step, also when no identification is under way, because the tuning
      // depends on T and T varies from step to step.
      Tune(m);
    }
    m.u[0] = Law(m, RegulatorType);
  } else if (ManualExpression != nullptr) {
    double v = 0.0;
    if (!EvaluateReal(ManualExpression, v)) return;
    // The manual value is given in the actuator's direction, while u is kept in the regulator's.
    // The mirroring further down undoes this one, so the output gets the manual value itself.
    m.u[0] = Inverse ? Mirror(v) : v;
  } else {
    // With no manual value the last output is held.
    m.u[0] = m.u[1];
  }
  double v = Inverse ? Mirror(m.u[0]) : m.u[0];
  // Nothing that is not a number reaches the actuator: the step writes
  // the last output again, and the history keeps it.
  if (!std::isfinite(v)) {
    v = LastOutput;
    m.u[0] = Inverse ? Mirror(v) : v;
  }
  // std::clamp requires its lower bound first, so a range that runs downwards is limited by hand:
  // from 100 to 0, 120 becomes 100 and -5 becomes 0. Equal ends pin the output to that single
  // value.
  if (out->RangeTo > out->RangeFrom) {
    v = std::clamp(v, out->RangeFrom, out->RangeTo);
  } else {
    if (v > out->RangeFrom) v = out->RangeFrom;
    if (v < out->RangeTo) v = out->RangeTo;
  }
  // Goes from the oldest slot down, or the newest sample would be copied into all of them. Outputs
  // move on in manual steps too, while w and y keep the samples from active steps.
  for (DWORD i = kHistoryLength - 1; i >= 1; --i) {
    m.u[i] = m.u[i - 1];
    if (Active) {
      m.w[i] = m.w[i - 1];
      m.y[i] = m.y[i - 1];
    }
  }
  // Slot 0 belongs to the coming step. Until the law runs again u[0] is therefore 0, and that is
  // what LdStep sees in its regressor.
  m.u[0] = m.w[0] = m.y[0] = 0.0;
  // The laws add to u[1], so storing the limited value prevents wind-up. With a limit of 100 and a
  // computed 130, a following change of -5 gives 95 at once instead of 125.
  if (OutputTrimming) m.u[1] = Inverse ? Mirror(v) : v;
  // What a handler changes from here on reaches the output and LastOutput, but not the history of
  // u.
  if (OnOutputId != -1) CallOutputEvent(OnOutputId, v);
  if (!std::isfinite(v)) v = LastOutput;
  // The comparison uses the value as the first handler left it, so that handler can cause or
  // suppress the change event.
  if (v != LastOutput && OnOutputChangeId != -1) CallOutputEvent(OnOutputChangeId, v);
  if (!std::isfinite(v)) v = LastOutput;
  out->SetValue(v, false, false, false);
  if (Output != qk_expr::kEmptyReference) {
    qk_def::TValue written{};
    // The data element gets what the meter holds after SetValue, not v itself.
    qk_def::SetValueLongReal(&written, out->Value);
    SetDataElement(Output, OutputIndex, written);
    qk_def::DoneValue(&written);
  }
  // Must come before LastOutput is updated, or no change would be seen.
  if (v != LastOutput || (StateFlags & qk_vinst::sfSendSameData)) MultipleInstrumentsException(Receivers, 0);
  LastOutput = v;
}

// --- Procedures --------------------------------------------------------------------------------

DWORD CPidRegulator::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  // On a match the declared signature is copied out for the caller, if it asked for one.
  const auto match = [&](DWORD p) {
    const char* own = PidProcedures[p].Signature;
    if (!qk_expr::Match2(TextHigh(own), own, nameHigh, signature, strict)) return false;
    if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, TextHigh(own), own);
    return true;
  };
  for (const DWORD p : kAlways)
    if (match(p)) return p;
  // The lookup depends on the type at the time of the call, so the same signature may be found
  // under one type and not under another: SetParameters with two arguments belongs to the variable
  // type, with three to the others.
  if (RegulatorType == rtVariable) {
    for (const DWORD p : kVariableOnly)
      if (match(p)) return p;
  } else {
    for (const DWORD p : kOthers)
      if (match(p)) return p;
  }
  return qk_vinst::kNoMethod;
}

bool CPidRegulator::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                           char* errText) {
  // Ids from the base value up go to the base class; below it, ids past the table are refused.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kPidProcedureCount) return false;
  const auto real = [&](DWORD i) { return qk_expr::ValueToLongReal(arguments[i]); };
  const auto give = [&](DWORD i, double v) { qk_expr::AssignValueLongRealEx(&arguments[i], v, this); };
  // Only these three work without arguments. For the rest a null array is refused here, before any
  // case reads it.
  const bool takesNone = methodId == prReset || methodId == prRunIdentification || methodId == prStopIdentification;
  if (!takesNone && arguments == nullptr) return false;
  switch (methodId) {
    case prReset:
      Reset();
      return true;
    case prSetRegulatorType: {
      const DWORD code = qk_expr::ValueToCard32(arguments[0]);
      // Codes count from 1 while kTypeCodes counts from 0. Testing for less than 1 also keeps code
      // - 1 from wrapping around.
      if (code < 1 || code > kRegulatorTypeCount) {
        RuntimeFailure(TextHigh(kUnknownType), kUnknownType);
        return false;
      }
      RegulatorType = kTypeCodes[code - 1];
      return true;
    }
    case prGetRegulatorType:
      give(0, double(RegulatorType));
      return true;
    case prSetAdaptive:
      Adaptive = arguments[0].Boolean != 0 ? 1 : 0;
      return true;
    case prGetAdaptive:
      qk_expr::AssignValueBooleanEx(&arguments[0], Adaptive, this);
      return true;
    case prSetParameters2:
      // Goes straight to the model; the section's Params keep what was read, so the description
      // does not change.
      Model.Ksi = real(0);
      Model.Omega = real(1);
      return true;
    case prSetParameters3:
      // In adaptive mode these hold only until the next successful Tune, which computes all three
      // anew.
      Model.r0 = real(0);
      Model.TI = real(1);
      Model.TD = real(2);
      return true;
    case prGetParameters2:
      give(0, Model.Ksi);
      give(1, Model.Omega);
      return true;
    case prGetParameters3:
      give(0, Model.r0);
      give(1, Model.TI);
      give(2, Model.TD);
      return true;
    case prSetDerivationDelay:
      // Used by the two Takahashi laws, where it is multiplied by TD.
      Model.Alpha = real(0);
      return true;
    case prGetDerivationDelay:
      give(0, Model.Alpha);
      return true;
    case prRunIdentification:
    case prStopIdentification:
      if (!Adaptive) {
        RuntimeFailure(TextHigh(kNotAdaptive), kNotAdaptive);
        return false;
      }
      // A phase started here does not wait for an error to arise, but it still passes the warm-up,
      // as the counter starts at 0. Stopping leaves the model as identified so far.
      Model.Running = methodId == prRunIdentification;
      if (Model.Running) Model.Counter = 0;
      return true;
    case prSetIdentification: {
      const DWORD kind = qk_expr::ValueToCard32(arguments[0]);
      if (kind != idLdFilter && kind != idDifferenceFilter) {
        RuntimeFailure(TextHigh(kUnknownIdentification), kUnknownIdentification);
        return false;
      }
      Refil = kind == idDifferenceFilter ? 1 : 0;
      return true;
    }
    case prGetIdentification:
      give(0, Refil ? double(idDifferenceFilter) : double(idLdFilter));
      return true;
    case prIsIdentificationRunning:
      // Running can remain set after adaptation is switched off, so both are needed for a true
      // answer.
      qk_expr::AssignValueBooleanEx(&arguments[0], Adaptive && Model.Running, this);
      return true;
    case prSetLastOutputValue: {
      // Reset clears the histories, so it has to come before the store into u[1]. The next law
      // then continues from this value, which is mirrored first because u is kept in the
      // regulator's direction.
      Reset();
      const double v = real(0);
      Model.u[1] = Inverse ? Mirror(v) : v;
      return true;
    }
    case prSetOutputTrimming:
      OutputTrimming = arguments[0].Boolean != 0 ? 1 : 0;
      return true;
    case prSetOutputRange:
      // The range belongs to the output meter, so the call and its arguments are passed on to it;
      // without a meter the call fails.
      return Meters[scOutput] != nullptr &&
             Meters[scOutput]->Invoke(vi_meter::prSetRange, arguments, result, errHigh, errText);
    case prSetForgetCoefficient:
      // DifferenceStep uses this as its weight and leaves it alone, whereas LdStep replaces it
      // with its own value at each step.
      Model.Lambda = real(0);
      return true;
    case prGetForgetCoefficient:
      give(0, Model.Lambda);
      return true;
    case prDebug:
      // The signs and the order are those of the estimates L[2] to L[5], so the four values can be
      // compared with them directly.
      give(0, -Model.a1);
      give(1, Model.b1);
      give(2, -Model.a2);
      give(3, Model.b2);
      return true;
    default:
      return false;
  }
}

bool CPidRegulator::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  if (kind != kInfoFiles || index != kInfoParameterFile) return false;
  (void)capacity;
  // out is the first byte of a text buffer. The name is given as written in the section, not
  // resolved to a path.
  rtbase::StrAssign(kInfoCapacity - 1, reinterpret_cast<char*>(&out), Len(FileName), FileName);
  return true;
}

// --- Description -------------------------------------------------------------------------------

void CPidRegulator::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  // The two events are described before the flag test, so they are offered even when methods are
  // not asked for.
  vi_indic::DescribeEvent(e, flags, OnOutputId, kOnOutput, kEventParameters);
  vi_indic::DescribeEvent(e, flags, OnOutputChangeId, kOnOutputChange, kEventParameters);
  if (!(flags & qk_vinst::dpMethods)) return;
  // Only the first kListedPidProcedures rows are listed, so a row's place in the table also
  // decides whether it is shown.
  for (DWORD i = 0; i < kListedPidProcedures; ++i)
    e->Signature(true, qk_desc::pekMethod, TextHigh(PidProcedures[i].Signature), PidProcedures[i].Signature,
                 TextHigh(PidProcedures[i].Parameters), PidProcedures[i].Parameters);
}

// Each call describes one part: the main entries, the parameters block, or a part of the display,
// which is passed on.
void CPidRegulator::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == vi_indic::kMainPart) {
    DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwBLINK), vi_basic_::kwBLINK, TextHigh(kHintBlink), kHintBlink,
                                 BlinkExpression);
    DescribeBlinkRate(e, TextHigh(kHintBlinkRate), kHintBlinkRate, BlinkRate);
    DescribeKeywordEquExpression(e, TextHigh(qk_keyw::kwCONDITION), qk_keyw::kwCONDITION, TextHigh(kHintCondition),
                                 kHintCondition, Condition);
    DescribeKeywordEquExpression(e, TextHigh(kwWISH_VALUE), kwWISH_VALUE, TextHigh(kHintWish), kHintWish,
                                 WishExpression);
    DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwEXPRESSION), vi_basic_::kwEXPRESSION,
                                 TextHigh(kHintExpression), kHintExpression, ValueExpression);
    DescribeKeywordEquDataElement(e, TextHigh(qk_keyw::kwOUTPUT), qk_keyw::kwOUTPUT, TextHigh(kHintOutput),
                                  kHintOutput, Output, OutputIndex, kOutputEntryAttributes);
    DescribeFlag(e, TextHigh(kwINVERSE), kwINVERSE, TextHigh(kHintInverse), kHintInverse, Inverse != 0);
    DescribeKeywordEquReceivers(e, TextHigh(qk_keyw::kwRECEIVERS), qk_keyw::kwRECEIVERS, TextHigh(kHintReceivers),
                                kHintReceivers, &Receivers);
    DescribeKeywordEquExpression(e, TextHigh(kwMANUAL), kwMANUAL, TextHigh(kHintManual), kHintManual,
                                 ManualExpression);
    // The block counts as defined once anything in it differs from the defaults of InitInstrument.
    const bool parameters = RegulatorType != rtClassical || Adaptive || Refil || Params[0] != 1.0 ||
                            Params[1] != 1.0 || Params[2] != 1.0 || FileName[0] != '\0';
    Rule(qk_desc::stBlock, kParametersPart, TextHigh(kwPARAMETERS), kwPARAMETERS, TextHigh(kHintParameters),
         kHintParameters, parameters ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
    DescribeFlag(e, TextHigh(kwSHOW_DESCRIPTION), kwSHOW_DESCRIPTION, TextHigh(kHintShowDescription),
                 kHintShowDescription, ShowDescription != 0);
    DescribeDisplayRules(e);
    return;
  }
  if (part == kParametersPart) {
    // The type's number serves as the index into the list of names, the reverse of the search in
    // ReadParametersBlock.
    DescribeKeywordEquIdentifier(e, TextHigh(kwREGULATOR_TYPE), kwREGULATOR_TYPE, TextHigh(kHintType), kHintType,
                                 RegulatorType != rtClassical, RegulatorType, qk_err::High(kRegulatorTypes),
                                 kRegulatorTypes);
    DescribeKeywordEquBoolean(e, TextHigh(kwADAPTIVE), kwADAPTIVE, TextHigh(kHintAdaptive), kHintAdaptive,
                              Adaptive != 0, Adaptive != 0, AdaptiveConst);
    DescribeKeywordEquBoolean(e, TextHigh(kwREFIL), kwREFIL, TextHigh(kHintRefil), kHintRefil, Refil != 0, Refil != 0,
                              RefilConst);
    for (DWORD i = 0; i < 3; ++i)
      DescribeKeywordEquReal(e, TextHigh(kwPARAMS[i]), kwPARAMS[i], TextHigh(kHintParams[i]), kHintParams[i],
                             Params[i] != 1.0, Params[i], ParamConsts[i]);
    DescribeKeywordEquFile(e, TextHigh(kwFILE_NAME), kwFILE_NAME, TextHigh(kHintFileName), kHintFileName,
                           kFileNameHigh, FileName, TextHigh(kFileFilter), kFileFilter, FileNameConst);
    return;
  }
  DescribeDisplayPart(part, e);
}

qk_vinst::CInstrument* MakePidRegulator() { return new CPidRegulator; }

}  // namespace vi_loop
