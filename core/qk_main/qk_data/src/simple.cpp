// Constants, system variables and remote-call parameter stubs (see
// qk_data/simple.h).
#include "qk_data/simple.h"

#include <atomic>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_data/icons.h"
#include "qk_data/reading.h"
#include "qk_data/value.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/factory.h"
#include "utilkit/storage_new.h"

namespace qk_data {

using qk_def::TValue;
using namespace qk_expr;

namespace {

// Attributes a constant does not have.
constexpr DWORD kConstantRefused[] = {18, 19, 29, 30, 31, 37};

// Releases what dest holds before copying, so dest must be a valid value, if only an empty one,
// and must not be src itself, whose contents would be gone before the copy.
void Replace(TValue& dest, const TValue& src) {
  qk_def::DoneValue(&dest);
  dest = TValue{};
  qk_def::CopyValue(&dest, src);
}

}  // namespace

// --- CConstant -------------------------------------------------------------------------------

CConstant::CConstant() {
  // The type stays unknown until ReadScalarHead takes it from the declared value.
  Type = qk_def::vtUnknown;
  Kind = kConstantKind;
}

bool CConstant::IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) {
  if (attribute == vaInitValue) return true;
  for (DWORD a : kConstantRefused)
    if (a == attribute) {
      SetMessage(high, msg, " není pro konstanty definován"_cz);
      return false;
    }
  // The base class writes its refusal into a scratch buffer, so the user gets the wording for
  // constants whichever check refuses the attribute.
  char scratch[kMessageHigh + 1] = "";
  if (CDataElement::IsValidAttribute(kMessageHigh, scratch, attribute, type)) return true;
  SetMessage(high, msg, " není pro konstanty definován"_cz);
  return false;
}

// A constant has no separate current value: reads return InitValue, and the index is ignored.
bool CConstant::GetValueErrorString(DWORD, char*, TValue& value, INT) {
  Replace(value, InitValue);
  return true;
}

// The types must be equal, as nothing is converted here. smAssign stores unconditionally and
// smCompare only when the value differs; with smDetectChanges or smOutputChanged alone the value
// is compared and reported but not stored.
bool CConstant::StoreValueErrorString(DWORD high, char* msg, const TValue& value, INT, DWORD mode, bool* changed,
                                      bool lock) {
  if (value.Type != InitValue.Type) {
    SetMessage(high, msg, qk_err_::_Type_mismatch);
    return false;
  }
  EnterDataArea(lock);
  // Stays true when no comparing mode is set, so a plain assignment is reported as a change even
  // if the value is the same.
  bool differs = true;
  if (mode & (smDetectChanges | smCompare | smOutputChanged)) CompareValuesUsingDeadBand(value, InitValue, differs);
  if ((mode & smAssign) || ((mode & smCompare) && differs))
    qk_def::AssignValue(&InitValue, (RTFlags & rtfModulo) ? 0 : 1, value);
  LeaveDataArea(lock);
  if (changed) *changed = differs;
  return true;
}

double CConstant::GetReal(DWORD&) {
  return qk_def::IsNumericType(InitValue.Type) ? ValueToLongReal(InitValue) : 0.0;
}

bool CConstant::GetBoolean(DWORD&) { return InitValue.Type == qk_def::vtBoolean && InitValue.Boolean != 0; }

// For a constant that is not a string, str is left as the caller passed it.
void CConstant::GetString(vdstr::TDStringA*& str, DWORD&) {
  if (InitValue.Type == qk_def::vtString) utilkit::DStrAssign(str, InitValue.String);
}

// hfNoHead wins over hfValueHead, and without hfValueHead nothing is read and the call still
// succeeds.
bool CConstant::ReadScalarHead(DWORD high, char* msg, DWORD flags) {
  if (flags & hfNoHead) return true;
  if (!(flags & hfValueHead)) return true;
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return false;
  qk_expr::TExprTreeRecord* tree = nullptr;
  TValue v{};
  if (!c->ReadConstantExpressionToValue(high, msg, tree, v)) return false;
  KeepTree(c, &EditData()->Expressions[0], tree);
  qk_def::DoneValue(&InitValue);
  InitValue = v;
  // The constant takes its type from the expression, so there is no compatibility check or
  // conversion as in ReadInitialValue.
  Type = v.Type;
  EditData()->GivenAttributes[vaInitValue / 32] |= 1u << (vaInitValue % 32);
  return true;
}

bool CConstant::ReadSelfPositional(DWORD high, char* msg) { return ReadOptionalComment(this, high, msg); }

void CConstant::DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) {
  // Neither the string form nor the section level lists the initial value.
  if (flags & (dseToString | dseSectionLevel)) return;
  DescribeAttribute(vaInitValue, flags | eiNotInPlace, enumerator);
}

vgr::TIcon CConstant::GetIconOfKind() { return PlacedIcon(kConstantIcons, this, false); }

vgr::TIcon CConstant::GetIcon() { return PlacedIcon(kConstantIcons, this, true); }

// --- CSystemVariable ------------------------------------------------------------------------

CSystemVariable::CSystemVariable() { Kind = kSystemVariableKind; }

// Without an engine or a manager the value is left untouched and the result is still true, so
// callers should pass an initialised value.
bool CSystemVariable::GetValueErrorString(DWORD, char*, TValue& value, INT) {
  if (qk_serv::CSysVarManager* m = PExpressionEngine ? PExpressionEngine->PSysVarManager : nullptr)
    m->GetSysVar(this, value);
  return true;
}

bool CSystemVariable::SetValueErrorString(DWORD, char*, const TValue& value, INT, DWORD, bool* changed) {
  if (qk_serv::CSysVarManager* m = PExpressionEngine ? PExpressionEngine->PSysVarManager : nullptr)
    m->SetSysVar(this, value);
  // A write reports no change, whatever the manager did with the value.
  if (changed) *changed = false;
  return true;
}

namespace {
// The whole value through the front read (which comes back to slot 49).
TValue WholeValue(CDataElement* e) {
  // Starts empty because the read may leave it so; the caller owns the result and must release it
  // with DoneValue.
  TValue v{};
  e->GetValueErrorString(kMessageHigh, nullptr, v, kWholeElement);
  return v;
}
}  // namespace

double CSystemVariable::GetReal(DWORD&) {
  // The declared type is checked first, which spares a read through the manager for a variable
  // that is not numeric.
  if (!qk_def::IsNumericType(Type)) return 0.0;
  TValue v = WholeValue(this);
  const double x = ValueToLongReal(v);
  qk_def::DoneValue(&v);
  return x;
}

bool CSystemVariable::GetBoolean(DWORD&) {
  if (Type != qk_def::vtBoolean) return false;
  TValue v = WholeValue(this);
  // The value's own type is checked as well as the declared one, since the read can come back
  // empty.
  const bool b = v.Type == qk_def::vtBoolean && v.Boolean != 0;
  qk_def::DoneValue(&v);
  return b;
}

void CSystemVariable::GetString(vdstr::TDStringA*& str, DWORD&) {
  if (Type != qk_def::vtString) return;
  TValue v = WholeValue(this);
  // The string must be assigned before v is released, because v.String goes with it.
  if (v.Type == qk_def::vtString) utilkit::DStrAssign(str, v.String);
  qk_def::DoneValue(&v);
}

// --- CRPCParameterStub ----------------------------------------------------------------------

CRPCParameterStub::CRPCParameterStub() { Kind = kRPCStubKind; }

vgr::TIcon CSystemVariable::GetIconOfKind() { return IconOfKind(kVarSys, false); }

vgr::TIcon CSystemVariable::GetIcon() { return IconOfType(kVarSys, Type, false); }

void CRPCParameterStub::Done() {
  qk_def::DoneValue(&Value);
  // Left empty after the release, so a later Init or a second Done does not release the same
  // contents again.
  Value = TValue{};
  CDataElement::Done();
}

void CRPCParameterStub::Init(const TValue& value) {
  // Only the low byte is the type; higher bits are dropped, so 0x105 becomes 5.
  Type = value.Type & 0xFF;
  qk_def::DoneValue(&Value);
  Value = TValue{};
  // A shallow copy, made only to carry the reduced type into CopyValue. Its contents still belong
  // to the caller's value, so it is not released.
  TValue plain = value;
  plain.Type = Type;
  qk_def::CopyValue(&Value, plain);
}

bool CRPCParameterStub::GetValueErrorString(DWORD high, char* msg, TValue& value, INT) {
  SetMessage(high, msg, "");
  Replace(value, Value);
  return true;
}

// The changed flag is not written, so a caller must not rely on it after a write to a stub.
bool CRPCParameterStub::SetValueErrorString(DWORD high, char* msg, const TValue& value, INT, DWORD, bool*) {
  SetMessage(high, msg, "");
  AssignValue(&Value, value);
  return true;
}

// The three readers convert whatever Value holds, where constants and system variables first check
// the type and fall back to 0.0, false or an untouched string.
double CRPCParameterStub::GetReal(DWORD&) { return ValueToLongReal(Value); }
bool CRPCParameterStub::GetBoolean(DWORD&) { return ValueToBoolean(Value) != 0; }
void CRPCParameterStub::GetString(vdstr::TDStringA*& str, DWORD&) { ValueToDString(Value, str); }

namespace {
CDataElement* NewConstant() { return utilkit::StorageNew<CConstant>(); }
CDataElement* NewSystemVariable() { return utilkit::StorageNew<CSystemVariable>(); }
}  // namespace

// Called from Init_ as the library loads. Stubs get no creator here; a stub takes its type and
// value from its own Init.
void RegisterSimpleElementCreators() {
  SetElementCreator(dcConstant, &NewConstant);
  SetElementCreator(dcSystemVariable, &NewSystemVariable);
}

}  // namespace qk_data
