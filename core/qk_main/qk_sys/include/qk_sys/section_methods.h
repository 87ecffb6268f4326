// The event procedures (numbers 44 to 80) and methods (81 to 105) of data
// sections: one fixed table with each entry's name, signature, parameter
// names, flags and the section kinds it is allowed in and excluded from.
// The scheduler reads it to identify event procedures, to resolve and
// dispatch section methods and to describe both.
//
// Threads: constant data. Errors: none.
#pragma once

#include "qk/types.h"

namespace qk_sys {

using qk::DWORD;

inline constexpr DWORD kFirstSectionEvent = 44;
inline constexpr DWORD kLastSectionEvent = 80;
inline constexpr DWORD kFirstSectionMethod = 81;
inline constexpr DWORD kLastSectionMethod = 105;
inline constexpr DWORD kSectionTableCount = kLastSectionMethod - kFirstSectionEvent + 1;
// Section methods below this number are the section's own (GetIdOfNativeName).
inline constexpr DWORD kNativeSectionMethods = 45;
// Event numbers by name.
inline constexpr DWORD snOnStartup = 50;
inline constexpr DWORD snOnTerminate = 51;
inline constexpr DWORD snOnDriverChannelConfigure = 79;
inline constexpr DWORD snOnHistoricalValueRead = 80;
// Method numbers.
enum TSectionMethod : DWORD {
  smBackup = 81,
  smBackupElement = 82,
  smConfigureChannels = 83,
  smConfigureChannel = 84,
  smConfigureChannelElement = 85,
  smSerializeToStream = 86,
  smSerializeToText = 87,
  smSerializeToTextSeparated = 88,
  smDeserializeFromStream = 89,
  smDeserializeFromText = 90,
  smDeserializeFromTextSeparated = 91,
  smSetAction = 92,
  smSetActionElement = 93,
  smArchive = 94,
  smArchiveElement = 95,
  smEvaluateAlarms = 96,
  smEvaluateAlarmsElement = 97,
  smGetFirstHistoricalValue = 98,
  smGetNextHistoricalValue = 99,
  smYieldActiveSynchronizeState = 100,
  smYieldActiveSynchronizeStateCode = 101,
  smConnectServer = 102,
  smConnectServerNamed = 103,
  smConnectServerLogin = 104,
  smDisconnectActiveServer = 105,
};

// Flags of an entry: the low word is the entry's kind.
inline constexpr DWORD spfKindMask = 0xFFFF;
inline constexpr DWORD spfEvent = 2;
inline constexpr DWORD spfMethod = 1;
inline constexpr DWORD spfSynchronized = 1u << 16;
inline constexpr DWORD spfLocal = 1u << 17;
inline constexpr DWORD spfRemote = 1u << 18;
inline constexpr DWORD spfNotDescribed = 1u << 19;

// Section kind bits of the entries.
inline constexpr DWORD sskConstants = 1u << 8;
inline constexpr DWORD sskVariables = 1u << 9;
inline constexpr DWORD sskChannels = 1u << 10;
inline constexpr DWORD sskExpressions = 1u << 11;
inline constexpr DWORD sskScheduled = 1u << 20;
inline constexpr DWORD sskArchived = 1u << 21;
inline constexpr DWORD sskAlarmed = 1u << 22;
inline constexpr DWORD sskImportedModule = 1u << 23;
inline constexpr DWORD kDataSectionKinds = 0xF00;

// Field sizes of an entry (characters with the terminator).
inline constexpr DWORD kEntryNameSize = 64;
inline constexpr DWORD kEntrySignatureSize = 64;
inline constexpr DWORD kEntryParameterNamesSize = 128;

struct TSectionProcedureEntry {
  char Name[kEntryNameSize];
  char Signature[kEntrySignatureSize];
  char ParameterNames[kEntryParameterNamesSize];
  DWORD Flags;
  DWORD Kinds;
  DWORD Excluded;
};

// The entry of a number (44 to 105), null for any other.
const TSectionProcedureEntry* SectionProcedureEntry(DWORD number);

}  // namespace qk_sys
