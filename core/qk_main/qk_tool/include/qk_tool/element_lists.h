// The fillers that put the names of data elements into the list and combo
// boxes of the property editors: the elements of the module's global
// identifiers and of a stack frame's local ones whose type is in a type
// set, whose qualified name matches a case-sensitive wildcard pattern and
// whose kind flags pass three masks (any bit of any, no bit of none,
// every bit of all).
//
// Threads: the GUI thread. Errors: none; nothing happens without a box.
#pragma once

#include "qk/types.h"

namespace vcont {
class CListBox;
class CComboBox;
}  // namespace vcont
namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CStackFrame;
}

namespace qk_tool {

using qk::DWORD;

// Kind flags of identifiers the fillers select by.
inline constexpr DWORD kElementConstant = 256;
inline constexpr DWORD kElementVariable = 512;
inline constexpr DWORD kElementChannel = 0x400;
inline constexpr DWORD kElement16Bit = 0x10000;
inline constexpr DWORD kElementInputChannel = 0x20000;
inline constexpr DWORD kElementOutputChannel = 0x40000;
inline constexpr DWORD kElementFlagged = 0x2000000;
// The numeric types 3 to 10, as the property editors pass them.
inline constexpr DWORD kNumericTypeSet = 2040;
// Bits of the variable and channel fillers' flags.
inline constexpr DWORD kFlag16BitAllowed = 1u << 16;
inline constexpr DWORD kFlagInputs = 1u << 17;
inline constexpr DWORD kFlagOutputs = 1u << 18;

void AddDataElementsToListBox(vcont::CListBox* listBox, qk_comp::CCompiler* module, qk_expr::CStackFrame* stackFrame,
                              DWORD patternHigh, const char* pattern, DWORD typeSet, DWORD any, DWORD none,
                              DWORD all);
void AddConstToListBox(vcont::CListBox* listBox, DWORD typeSet, DWORD patternHigh, const char* pattern,
                       bool includeFlagged, qk_comp::CCompiler* module, qk_expr::CStackFrame* stackFrame);
void AddVarToListBox(vcont::CListBox* listBox, DWORD typeSet, DWORD flags, DWORD patternHigh, const char* pattern,
                     bool only16, bool includeFlagged, qk_comp::CCompiler* module, qk_expr::CStackFrame* stackFrame);
void AddChannelToListBox(vcont::CListBox* listBox, DWORD typeSet, DWORD flags, DWORD patternHigh,
                         const char* pattern, bool only16, qk_comp::CCompiler* module);

void AddDataElementsToComboBox(vcont::CComboBox* comboBox, qk_comp::CCompiler* module,
                               qk_expr::CStackFrame* stackFrame, DWORD patternHigh, const char* pattern,
                               DWORD typeSet, DWORD any, DWORD none, DWORD all);
void AddConstToComboBox(vcont::CComboBox* comboBox, DWORD typeSet, DWORD patternHigh, const char* pattern,
                        bool includeFlagged, qk_comp::CCompiler* module, qk_expr::CStackFrame* stackFrame);
void AddVarToComboBox(vcont::CComboBox* comboBox, DWORD typeSet, DWORD flags, DWORD patternHigh,
                      const char* pattern, bool only16, bool includeFlagged, qk_comp::CCompiler* module,
                      qk_expr::CStackFrame* stackFrame);
void AddChannelToComboBox(vcont::CComboBox* comboBox, DWORD typeSet, DWORD flags, DWORD patternHigh,
                          const char* pattern, bool only16, qk_comp::CCompiler* module);

}  // namespace qk_tool
