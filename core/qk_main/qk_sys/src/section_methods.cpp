// The table of event procedures and methods of data sections.
#include "qk_sys/section_methods.h"

namespace qk_sys {

namespace {

// Describes the event procedures and methods that data sections can have in one constant table and
// hands out its rows by number. A row joins a name with a parameter signature, parameter names for
// display, flags and two masks of section kinds, one that admits and one that excludes. The number
// is not stored in the row: it is the position plus the first event number, so the order of rows
// is a contract with the code that uses the numbers. Events come first and methods follow, which
// lets callers walk either group as a range. Overloads such as the two Backup rows have separate
// numbers.
constexpr DWORD kEv = spfEvent;
// This value and the one above are or-ed into the flags column next to the other bits of the row.
// A row whose flags and masks are 0 still occupies its number, so taking it out would shift the
// rows after it down by one.
constexpr DWORD kMe = spfMethod;

// Numbers 44 to 105 in order.
constexpr TSectionProcedureEntry kEntries[kSectionTableCount] = {
    {"OnScalarNumericalActivate", "#&nC", "DataElement ActivateMode", 0x70000 | kEv, 0x100000, 0x800000},
    {"OnScalarLogicalActivate", "#&lC", "DataElement ActivateMode", 0x70000 | kEv, 0x100000, 0x800000},
    {"OnScalarStringActivate", "#&sC", "DataElement ActivateMode", 0x70000 | kEv, 0x100000, 0x800000},
    {"OnArrayNumericalActivate", "#[nC", "DataElement ActivateMode", 0x70000 | kEv, 0x100000, 0x800000},
    {"OnArrayLogicalActivate", "#[lC", "DataElement ActivateMode", 0x70000 | kEv, 0x100000, 0x800000},
    {"OnArrayStringActivate", "#[sC", "DataElement ActivateMode", 0x70000 | kEv, 0x100000, 0x800000},
    {"OnStartup", "#", "", 0x70000 | kEv, 0xF00, 0},
    {"OnTerminate", "#l", "TerminatedDueToFailure", 0x70000 | kEv, 0xF00, 0},
    {"OnSynchronizeStateChange", "#ss", "PreviousState NewState", 0x10000 | kEv, 0x800000, 0},
    {"OnServerDisconnect", "#CllC", "ServerItem ClosedByServer ClosedDueToError ErrorCode", 0x50000 | kEv,
     0x800000, 0},
    {"OnServerConnect", "#C", "ServerItem", 0x50000 | kEv, 0x800000, 0},
    {"OnScalarNumericalDataChange", "#&n", "DataElement", 0x70000 | kEv, 0xE00, 0},
    {"OnScalarLogicalDataChange", "#&l", "DataElement", 0x70000 | kEv, 0xE00, 0},
    {"OnScalarStringDataChange", "#&s", "DataElement", 0x70000 | kEv, 0xE00, 0},
    {"OnScalarNumericalDataTimeout", "#&n", "DataElement", 0x70000 | kEv, 0x800400, 0},
    {"OnScalarLogicalDataTimeout", "#&l", "DataElement", 0x70000 | kEv, 0x800400, 0},
    {"OnScalarStringDataTimeout", "#&s", "DataElement", 0x70000 | kEv, 0x800400, 0},
    {"OnScalarNumericalWriteRequest", "#&n", "DataElement", 0x70000 | kEv, 0xE00, 0},
    {"OnScalarLogicalWriteRequest", "#&l", "DataElement", 0x70000 | kEv, 0xE00, 0},
    {"OnScalarStringWriteRequest", "#&s", "DataElement", 0x70000 | kEv, 0xE00, 0},
    {"OnScalarNumericalDataCommunicated", "#&nC", "DataElement CommunicationErrorCode", 0x70000 | kEv, 0x800400, 0},
    {"OnScalarLogicalDataCommunicated", "#&lC", "DataElement CommunicationErrorCode", 0x70000 | kEv, 0x800400, 0},
    {"OnScalarStringDataCommunicated", "#&sC", "DataElement CommunicationErrorCode", 0x70000 | kEv, 0x800400, 0},
    {"OnArrayNumericalDataChange", "#[nI", "DataElement ArrayIndex", 0x70000 | kEv, 0x600, 0},
    {"OnArrayLogicalDataChange", "#[lI", "DataElement ArrayIndex", 0x70000 | kEv, 0x600, 0},
    {"OnArrayStringDataChange", "#[sI", "DataElement ArrayIndex", 0x70000 | kEv, 0x600, 0},
    {"OnArrayNumericalDataTimeout", "#[nI", "DataElement ArrayIndex", 0x70000 | kEv, 0x800400, 0x800},
    {"OnArrayLogicalDataTimeout", "#[lI", "DataElement ArrayIndex", 0x70000 | kEv, 0x800400, 0x800},
    {"OnArrayStringDataTimeout", "#[sI", "DataElement ArrayIndex", 0x70000 | kEv, 0x800400, 0x800},
    {"OnArrayNumericalWriteRequest", "#[nI", "DataElement ArrayIndex", 0x70000 | kEv, 0xE00, 0},
    {"OnArrayLogicalWriteRequest", "#[lI", "DataElement ArrayIndex", 0x70000 | kEv, 0xE00, 0},
    {"OnArrayStringWriteRequest", "#[sI", "DataElement ArrayIndex", 0x70000 | kEv, 0xE00, 0},
    {"OnArrayNumericalDataCommunicated", "#[nIC", "DataElement ArrayIndex CommunicationErrorCode", 0x70000 | kEv,
     0x800400, 0x800},
    {"OnArrayLogicalDataCommunicated", "#[lIC", "DataElement ArrayIndex CommunicationErrorCode", 0x70000 | kEv,
     0x800400, 0x800},
    {"OnArrayStringDataCommunicated", "#[sIC", "DataElement ArrayIndex CommunicationErrorCode", 0x70000 | kEv,
     0x800400, 0x800},
    {"OnDriverChannelConfigure", "#Cs&s", "DriverIndex ParameterName ParameterData", 0xF0000 | kEv, 0x400,
     0x800000},
    {"OnHistoricalValueRead", "#C", "Result", 0xF0000 | kEv, 0x200000, 0},
    {"Backup", "##l", "", 0x30000 | kMe, 0xE00, 0},
    {"Backup", "#&*I#l", "DataElement ArrayIndex", 0x30000 | kMe, 0xE00, 0},
    {"ConfigureChannels", "#s", "DriverName", 0xF0000 | kMe, 0x400, 0x800000},
    {"ConfigureChannel", "#sC", "DriverName DriverIndex", 0xF0000 | kMe, 0x400, 0x800000},
    {"ConfigureChannel", "#&*", "DataElement", 0xF0000 | kMe, 0x400, 0x800000},
    {"SerializeToStream", "#&s#l", "BinaryStream", 0xF0000 | kMe, 0xE00, 0},
    {"SerializeToText", "#&s#l", "Text", 0xF0000 | kMe, 0xE00, 0},
    {"SerializeToText", "#&ss#l", "Text SeparatorCharacter", 0xF0000 | kMe, 0xE00, 0},
    {"DeserializeFromStream", "#s#l", "BinaryStream", 0xF0000 | kMe, 0xE00, 0},
    {"DeserializeFromText", "#s#l", "Text", 0xF0000 | kMe, 0xE00, 0},
    {"DeserializeFromText", "#ss#l", "Text SeparatorCharacter", 0xF0000 | kMe, 0xE00, 0},
    {"SetAction", "#C", "Action", 0x30000 | kMe, 0x100000, 0},
    {"SetAction", "#&*C", "DataElement Action", 0x30000 | kMe, 0x100000, 0},
    {"Archive", "##l", "", 0x30000 | kMe, 0x200000, 0},
    {"Archive", "#&*#l", "DataElement", 0x30000 | kMe, 0x200000, 0},
    {"EvaluateAlarms", "##l", "", 0x30000 | kMe, 0x400000, 0},
    {"EvaluateAlarms", "#&*#l", "DataElement", 0x30000 | kMe, 0x400000, 0},
    {"GetFirstHistoricalValue", "#&RR&R#C", "DataElement JD Value", 0x70000 | kMe, 0x200000, 0},
    {"GetNextHistoricalValue", "#&R#C", "Value", 0x70000 | kMe, 0x200000, 0},
    {"YieldActiveSynchronizeState", "#", "", 0x10000 | kMe, 0x800000, 0},
    {"YieldActiveSynchronizeState", "#C", "ErrorCode", 0x10000 | kMe, 0x800000, 0},
    {"ConnectServer", "#C", "ServerListItem", 0x50000 | kMe, 0x800000, 0},
    {"ConnectServer", "#sss", "ServerName ModuleId SectionId", 0, 0, 0},
    {"ConnectServer", "#sssss", "ServerName ModuleId SectionId UserName Password", 0, 0, 0},
    {"DisconnectActiveServer", "#", "", 0x50000 | kMe, 0x800000, 0},
};

}  // namespace

// Finds the row by plain offset, without a search: number 44 gives row 0 and number 55 gives row
// 11, OnScalarNumericalDataChange. The row lies in static constant storage, so the pointer stays
// valid for the life of the program and the caller has nothing to release.
const TSectionProcedureEntry* SectionProcedureEntry(DWORD number) {
  // Both ends belong to the range. The lower test is needed because the numbers are unsigned: 43 -
  // 44 would wrap to a huge index instead of becoming negative. IsProcedureAllowed relies on the
  // null answer to refuse numbers that this table does not cover.
  if (number < kFirstSectionEvent || number > kLastSectionMethod) return nullptr;
  // This holds while the table has last minus first plus one rows, here 105 - 44 + 1 = 62. Too few
  // initialisers would still compile and leave empty rows at the end. A row inserted in the middle
  // renumbers those behind it, and the scheduler's slot computation has the starting numbers 55
  // and 67 written as literals.
  return &kEntries[number - kFirstSectionEvent];
}

}  // namespace qk_sys
