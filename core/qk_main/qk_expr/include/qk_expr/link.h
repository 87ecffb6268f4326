// Links: the by-reference ("var") parameters of procedures. While a
// procedure runs, its link stands for the caller's data element, or for one
// element of the caller's array, and forwards every read and write to it;
// the link has no value of its own.
//
// Ownership: the target is not owned; whoever binds a link keeps the target
// alive while the link is bound. Threads: the engine's (GUI) thread, as the
// target's operations. Errors: a link without a target refuses the
// forwarding operations (false, no value, error code eeAttributeRead); a
// write to a target that may not be written is logged and answered as done.
#pragma once

#include "qk_expr/element.h"

namespace qk_expr {

// What a link takes over from its target: kind bits 8-11, 15-22 and 26,
// run-time bits 1-7, 10, 12, 13, 21 and 27.
inline constexpr DWORD kLinkKindMask = 0x047F8F00;
inline constexpr DWORD kLinkRTFlagsMask = 0x082034FE;

class CLink : public CDataElement {
 public:
  CDataElement* Target = nullptr;
  INT FixedIndex = 0;
  qk::BYTE Fixed = 0;  // every index is replaced by FixedIndex

  // Takes the target's kind and run-time bits of the masks above (keeping
  // the link's others), then binds the target.
  void SetLinkTarget(CDataElement* target, bool fixed, INT index);

  DWORD GetIdKind() override;
  bool GetSelf(CIdTreeElem*& elem) override;
  CIdTreeElem* GetSelf2() override;
  void GetArrayRange(INT& low, INT& high) override;
  bool IsValidIndex(INT index) override;
  // Without a target (a parameter of a procedure being compiled) value and
  // write_value give the link's type, the warning and alarm limits are
  // refused (their type is not known yet) and everything else is accepted.
  bool IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) override;
  bool MarkErrorString(DWORD high, char* msg, INT index, DWORD mark, qk::BYTE& flag) override;
  bool MarkArrayErrorString(DWORD high, char* msg, INT from, INT to, DWORD mark, qk::BYTE& flag) override;
  bool GetValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index) override;
  // Forwarded only to a target that may be written (an output); otherwise
  // the refusal is logged with both display names and the write counts as
  // done.
  bool SetValueErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index, DWORD mode,
                           bool* changed) override;
  DWORD GetAttributeErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  DWORD SetAttributeErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  // Of an array target: the element at the stored index.
  double GetReal(DWORD& error) override;
  bool GetBoolean(DWORD& error) override;
  void GetString(vdstr::TDStringA*& str, DWORD& error) override;
  double GetArrayIndexReal(INT index, DWORD& error) override;
  bool GetArrayIndexBoolean(INT index, DWORD& error) override;
  void GetArrayIndexString(INT index, vdstr::TDStringA*& str, DWORD& error) override;

 private:
  INT Forwarded(INT index) const { return Fixed ? FixedIndex : index; }
};

}  // namespace qk_expr
