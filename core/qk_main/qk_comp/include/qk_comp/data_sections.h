// Data sections of an application source as the compiler reads and writes
// them (CCompiler::ReadDataSection and WriteDataSections, data_sections.cpp):
// the section kind words, the reading flags that callers pass, and the
// block names under which errors of a section are filed.
//
// A data section is a run of data element declarations of one kind between
// its start keyword and its end word; it stands in a module's `data` block,
// as a stand-alone `const`, `var` or `channel` block, or as a local section
// of an instrument. The compiler reads the frame of the section (which
// section of the identifier tree receives the elements, the common
// attribute head, each element's name and head form, the end word and the
// recovery); each element reads the rest of its declaration itself.
//
// Threads: the compiler's (GUI) thread. Errors: see ReadDataSection.
#pragma once

#include "qk/types.h"

namespace qk_comp {

// Section kind words (the kind word of the identifier tree's section and of
// the elements in it).
inline constexpr qk::DWORD kSectionConst = 0x100;
inline constexpr qk::DWORD kSectionVar = 0x80200;
inline constexpr qk::DWORD kSectionStatic = 0x200;
inline constexpr qk::DWORD kSectionChannel = 0x400;
inline constexpr qk::DWORD kSectionExpression = 0x800;
inline constexpr qk::DWORD kSectionSchedule = 0x100800;
inline constexpr qk::DWORD kSectionArchive = 0x300800;
inline constexpr qk::DWORD kSectionAlarm = 0x500800;
inline constexpr qk::DWORD kSectionAlarmArchive = 0x700800;
// The bits of a kind word that tell the section kinds apart.
inline constexpr qk::DWORD kSectionKindMask = 0x780F00;

// Reading flags of ReadDataSection.
inline constexpr qk::DWORD rdDataBlock = 1u << 0;       // a section of a module's `data` block
inline constexpr qk::DWORD rdEndWordFlag = 1u << 1;     // handed on to the end-word test
inline constexpr qk::DWORD rdHeadOnly = 1u << 2;        // the section and its common head only
inline constexpr qk::DWORD rdPositional = 1u << 3;      // handed on to each element's ReadSelf
inline constexpr qk::DWORD rdCommonHead = 1u << 4;      // a common head follows (its "{" read)
inline constexpr qk::DWORD rdCommonHeadMay = 1u << 5;   // a common head may follow
inline constexpr qk::DWORD rdHeadTyped = 1u << 6;       // the element head: ":" or "="
inline constexpr qk::DWORD rdHeadBraced = 1u << 7;      //                   "{"
inline constexpr qk::DWORD rdHeadColon = 1u << 8;       //                   ":"
inline constexpr qk::DWORD rdHeadEquals = 1u << 9;      //                   "="
inline constexpr qk::DWORD rdHeadForms = rdHeadTyped | rdHeadBraced | rdHeadColon | rdHeadEquals;
inline constexpr qk::DWORD rdNewSection = 1u << 27;     // a new unnamed section each call
inline constexpr qk::DWORD rdReuseSection = 1u << 28;   // the frame's section of the kind
inline constexpr qk::DWORD rdConsumeEnd = 1u << 29;     // the end word is consumed
inline constexpr qk::DWORD rdSectionWordsEnd = 1u << 30;  // another section's word ends the section
inline constexpr qk::DWORD rdReportEnd = 1u << 31;      // a wrong end is reported

// What the callers of this system pass: the stand-alone `const`, `var` and
// `channel` blocks, and an instrument's local `const`, `var` and `static`
// sections.
inline constexpr qk::DWORD kReadStandaloneBlock = rdDataBlock | rdPositional | rdNewSection | rdConsumeEnd;
inline constexpr qk::DWORD kReadLocalSection = rdPositional | rdCommonHeadMay | rdReuseSection | rdConsumeEnd;

// Block names of the sections (the second form is that of a section read
// outside a `data` block).
extern const char (&kwConstSection)[14];
extern const char (&kwConstBlock)[15];
extern const char (&kwVariableSection)[17];
extern const char (&kwVariableBlock)[15];
extern const char (&kwStaticBlock)[13];
extern const char (&kwChannelSection)[16];
extern const char (&kwExpressionSection)[19];
extern const char (&kwScheduleSection)[17];
extern const char (&kwArchiveSection)[16];
extern const char (&kwAlarmSection)[14];
extern const char (&kwArchiveAlarmSection)[26];

}  // namespace qk_comp
