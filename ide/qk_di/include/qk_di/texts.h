// The data inspectors' texts (namespace qk_di_): the navigation tree's
// items and placeholders, the messages of dragging data elements, and the
// lines of the error pane. Each is a constant record of code page 1250 as
// qk_err/record.h describes it (pass qk_err::High(name) as its highest
// index).
//
// Threads: constant data, readable from any thread.
#pragma once

#include <cstddef>

namespace qk_di_ {

extern const char (&_Settings)[19];
extern const char (&_Comment)[9];
extern const char (&_Directories)[9];
extern const char (&_Drivers)[9];
extern const char (&_DataElements)[16];
extern const char (&_Constants)[10];
extern const char (&_Variables)[9];
extern const char (&_Channels)[7];
extern const char (&_Expressions)[7];
extern const char (&_Scheduled)[10];
extern const char (&_Archived)[12];
extern const char (&_Alarmed)[10];
extern const char (&_ArchivedAndAlarmed)[24];
extern const char (&_Modules)[7];
extern const char (&_Programs)[19];
extern const char (&_AddDriver)[17];
extern const char (&_AddSection)[15];
extern const char (&_AddModule)[15];
extern const char (&_NoName)[12];
extern const char (&_ScalarList)[9];
extern const char (&_ArrayList)[5];
extern const char (&_BufferList)[7];
extern const char (&_AddElement)[17];
extern const char (&_EventProcedures)[20];
extern const char (&_UserProcedures)[22];
extern const char (&_AddProcedure)[19];
extern const char (&_CannotCopyToUnnamedSection)[55];
extern const char (&_SameElementNameInSection)[56];
extern const char (&_IncompleteDefinition)[21];
extern const char (&_InvalidData)[69];
extern const char (&_Driver)[8];
extern const char (&_Section)[6];
extern const char (&_IncompleteDataFound)[53];
extern const char (&_MessageOutOfPlace)[36];
extern const char (&_All)[4];
extern const char (&_ExpertAttributesHint)[32];
extern const char (&_NetworkAttributesHint)[27];
extern const char (&_TreeSelectorHint)[36];
extern const char (&_AddSectionTitle)[13];
extern const char (&_AddConstantTitle)[23];
extern const char (&_AddVariableTitle)[23];
extern const char (&_AddChannelTitle)[18];
extern const char (&_AddExpressionTitle)[18];
extern const char (&_AddScheduledTitle)[37];
extern const char (&_AddArchivedTitle)[39];
extern const char (&_AddAlarmedTitle)[37];
extern const char (&_AddArchivedAlarmedTitle)[51];
extern const char (&_AddDataElementTitle)[22];
extern const char (&_NameLabel)[6];
extern const char (&_SectionLabel)[6];
extern const char (&_SectionNameHint)[80];
extern const char (&_ElementNameHint)[94];
// The context menu of the tree.
extern const char (&_MenuInsert)[7];
extern const char (&_MenuDelete)[7];
extern const char (&_MenuRename)[12];
// The list editor of sections and elements: the kinds' headers, the new
// item's row, its menu and its warnings.
extern const char (&_ConstTitle)[19];
extern const char (&_ConstComment)[65];
extern const char (&_VarTitle)[18];
extern const char (&_VarComment)[76];
extern const char (&_ChannelTitle)[7];
extern const char (&_ChannelComment)[55];
extern const char (&_ExpressionTitle)[7];
extern const char (&_ExpressionComment)[140];
extern const char (&_ScheduledTitle)[26];
extern const char (&_ScheduledComment)[152];
extern const char (&_ArchivedTitle)[28];
extern const char (&_ArchivedComment)[101];
extern const char (&_AlarmedTitle)[26];
extern const char (&_AlarmedComment)[110];
extern const char (&_ArchivedAlarmedTitle)[40];
extern const char (&_ArchivedAlarmedComment)[124];
extern const char (&_AddRow)[9];
extern const char (&_MenuAppend)[7];
extern const char (&_CannotDeleteUsedSection)[58];
extern const char (&_CannotDeleteUsedElement)[38];

// Every text with its name, in the order above (for tests and tools).
struct TTextRecord {
  const char* Name;
  const char* Text;
};
const TTextRecord* TextRecords(std::size_t& count);

}  // namespace qk_di_
