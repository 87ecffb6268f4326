// Data elements that keep their value without data areas: constants (the
// value is the initial value), system variables (the value belongs to the
// system-variable manager the compiler keeps) and the stubs that stand for the
// by-reference parameters of a remote procedure call.
//
// Ownership: a constant owns its initial value, a stub its Value; a system
// variable owns nothing (the manager keeps the value). Threads: the
// engine's (GUI) thread; a stub lives on the thread of the call it serves.
// Errors: a constant refuses a stored value of another type with
// "nesprávný typ"; the other operations do not fail.
#pragma once

#include "qk/types.h"
#include "qk_expr/element.h"
#include "qk_net/value.h"
#include "qk_serv/sysvars.h"

namespace qk_data {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kConstantKind = 0x44028100;
inline constexpr DWORD kSystemVariableKind = 0x2028200;
inline constexpr DWORD kRPCStubKind = 0x68200;

// Head flags of ReadScalarHead.
inline constexpr DWORD hfNoHead = 1u << 7;
inline constexpr DWORD hfValueHead = 1u << 6;

class CConstant : public qk_expr::CDataElement {
 public:
  CConstant();

  bool IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) override;
  bool GetValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index) override;
  bool StoreValueErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index, DWORD mode,
                             bool* changed, bool lock) override;
  double GetReal(DWORD& error) override;
  bool GetBoolean(DWORD& error) override;
  void GetString(vdstr::TDStringA*& str, DWORD& error) override;
  bool ReadScalarHead(DWORD high, char* msg, DWORD flags) override;
  bool ReadSelfPositional(DWORD high, char* msg) override;
  // The initial value, edited through the head (not in source text or a
  // section's list, where the head holds it).
  void DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) override;
  vgr::TIcon GetIconOfKind() override;
  vgr::TIcon GetIcon() override;
};

class CSystemVariable : public qk_expr::CDataElement {
 public:
  CSystemVariable();

  bool GetValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index) override;
  bool SetValueErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index, DWORD mode,
                           bool* changed) override;
  double GetReal(DWORD& error) override;
  bool GetBoolean(DWORD& error) override;
  void GetString(vdstr::TDStringA*& str, DWORD& error) override;
  vgr::TIcon GetIconOfKind() override;
  vgr::TIcon GetIcon() override;
};

class CRPCParameterStub : public qk_expr::CDataElement {
 public:
  qk_def::TValue Value{};

  CRPCParameterStub();

  void Done() override;
  // Type := the value's type without the by-reference marks; Value := a
  // copy of it with that type.
  void Init(const qk_def::TValue& value);
  bool GetValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index) override;
  bool SetValueErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index, DWORD mode,
                           bool* changed) override;
  double GetReal(DWORD& error) override;
  bool GetBoolean(DWORD& error) override;
  void GetString(vdstr::TDStringA*& str, DWORD& error) override;
};

void RegisterSimpleElementCreators();

}  // namespace qk_data
