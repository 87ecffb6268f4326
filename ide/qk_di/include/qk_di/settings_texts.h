// The texts of the application settings sheet and its editor (namespace
// qk_di_): the rows' descriptions, the value labels, the editor's head and
// menu, and the questions and messages of the sheet and its boxes. Each is
// a constant record of code page 1250 as qk_err/record.h describes it
// (pass qk_err::High(name) as its highest index).
//
// Threads: constant data, readable from any thread.
#pragma once

#include <cstddef>

namespace qk_di_ {

// Each name is a reference to an array, not a pointer, so its length stays in the type: sizeof
// gives 13 here and the highest index is 12. A definition of another length does not match its
// declaration, so rewording a text to a new length means changing the bound here too. Counted from
// this line as row 1, the declarations down to _ReceiversList follow the sheet's row numbers.
extern const char (&_ApplicationModeTitle)[13];
extern const char (&_DrivenByData)[50];
extern const char (&_HardRealTime)[34];
extern const char (&_SuppressTaskSwitch)[35];
// Row 5, a title row. IsTitleRow knows titles by fixed numbers, so a row inserted above shifts
// this and later titles away from the numbers 5, 14, 19 and so on, and the named rows of
// settings_sheet.h with them.
extern const char (&_CoreTimingTitle)[9];
extern const char (&_ShowTimingInfo)[48];
extern const char (&_ProcessPriority)[27];
extern const char (&_KernelTimerResolution)[34];
extern const char (&_TimeErrorLimit)[35];
extern const char (&_PaintTimeLimit)[39];
extern const char (&_InputTimeout)[33];
extern const char (&_OutputTimeout)[34];
extern const char (&_IndependentProcExec)[29];
// Row 14 is a title row although its name lacks the suffix; rows 15 to 18 stand below it.
extern const char (&_StartApplication)[21];
extern const char (&_SkipInitOutputs)[42];
extern const char (&_OutputMode)[41];
extern const char (&_StartupOptions)[37];
extern const char (&_OutputAction)[55];
extern const char (&_BackupTitle)[15];
extern const char (&_BackupMethod)[22];
extern const char (&_BackupPeriod)[25];
extern const char (&_BackupFile)[17];
extern const char (&_DatabaseTitle)[9];
extern const char (&_SystemDSN)[21];
extern const char (&_SystemUserName)[19];
// Row 26, whose value ValueText gives as asterisks unless it is asked for the editor.
extern const char (&_SystemPassword)[31];
extern const char (&_CompactMDBOnStart)[47];
extern const char (&_ExprExceptionsTitle)[29];
extern const char (&_DivideByZero)[13];
extern const char (&_Overflow)[10];
extern const char (&_IndexOutOfRange)[29];
extern const char (&_StrToNumFailed)[35];
extern const char (&_InvalidOperation)[17];
extern const char (&_3DTitle)[52];
extern const char (&_Z_BufferDepth)[18];
extern const char (&_StencilBufferDepth)[24];
extern const char (&_Slices)[35];
extern const char (&_DetailSlices)[42];
extern const char (&_LineSmooth)[16];
extern const char (&_ViewAngle)[46];
extern const char (&_EyeDistanceFactor)[62];
extern const char (&_PrintBackgroundColor)[61];
extern const char (&_OriginalPrintBackgroundColor)[56];
extern const char (&_ShadowVolumeFrontCapPolygonOfs)[64];
extern const char (&_PlanarShadowPolygonOffset)[53];
extern const char (&_PrintMethod)[13];
extern const char (&_RemoteAccessTitle)[17];
extern const char (&_RAScope)[40];
extern const char (&_RAModuleScope)[13];
extern const char (&_RASectionScan)[36];
extern const char (&_RARecoverDelay)[43];
extern const char (&_RAPollingDelay)[37];
extern const char (&_RADefaultAccessPolicy)[47];
// Row 54. Its value may be longer than the 255 characters a cell paints, so the painted text must
// not be taken for the stored one.
extern const char (&_RAClientAccess)[55];
// Also a title, row 55, with the single row 56 below it.
extern const char (&_DataViewSettings)[19];
extern const char (&_DVReadOnly)[26];
extern const char (&_LogWindowTitle)[11];
extern const char (&_LogWindow)[30];
extern const char (&_LogWindowHistory)[29];
extern const char (&_LogWindowClear)[44];
extern const char (&_IgnoreSameMessage)[39];
extern const char (&_IgnoreTimeInterval)[43];
extern const char (&_LogFileSize)[36];
extern const char (&_LoginTitle)[6];
extern const char (&_UseLogin)[22];
extern const char (&_StopACL)[40];
extern const char (&_ShowLoginWindow)[27];
// Row 68, the last one, which ShowReceiversEditor opens by its number.
extern const char (&_ReceiversList)[15];
// The value labels start here, and counting lines no longer gives a row: the print method labels
// (row 46) come after the access policy ones (row 53).
extern const char (&_Priority_Idle)[14];
extern const char (&_Priority_Normal)[18];
extern const char (&_Priority_High)[14];
extern const char (&_KTR_Default)[8];
extern const char (&_KTR_Low)[9];
extern const char (&_KTR_Medium)[8];
extern const char (&_KTR_High)[7];
// The start-up box joins the labels of its ticked boxes with ", " and applies such a text back to
// the boxes, so a label containing that separator would make the joined text ambiguous.
extern const char (&_StartupOptions_CallProcedures)[16];
extern const char (&_StartupOptions_SendExceptions)[27];
extern const char (&_OutputAction_Compatible)[35];
extern const char (&_OutputAction_Default)[8];
extern const char (&_OutputAction_SetInit)[47];
extern const char (&_OutputAction_SetNone)[12];
extern const char (&_OutputAction_SetAll)[34];
extern const char (&_OutputAction_SetLocal)[38];
extern const char (&_OutputAction_SetRemote)[39];
extern const char (&_Backup_NoBackup)[12];
extern const char (&_Backup_Periodic)[11];
extern const char (&_Backup_OnDemand)[12];
extern const char (&_SectionScan_Default)[8];
extern const char (&_SectionScan_Always)[5];
extern const char (&_SectionScan_OnDemand)[12];
extern const char (&_SectionScan_Never)[6];
extern const char (&_AccessPolicy_Undefined)[13];
extern const char (&_AccessPolicy_Deny)[9];
extern const char (&_AccessPolicy_Allow)[9];
extern const char (&_pmScreenInPlace)[55];
extern const char (&_pmScreenOnTop)[48];
extern const char (&_pmBitmapKeepContext)[61];
extern const char (&_pmBitmapRemoveContext)[59];
extern const char (&_RAScope_Default)[8];
extern const char (&_RAScope_Private)[10];
extern const char (&_RAScope_SharedLocally)[32];
extern const char (&_RAScope_SharedRemotely)[29];
extern const char (&_Parameter)[9];
extern const char (&_Value)[8];
extern const char (&_Yes)[4];
extern const char (&_No)[3];
extern const char (&_Infinite)[10];
extern const char (&_Undefined)[12];
extern const char (&_OutputMode_Compatible)[35];
extern const char (&_InvalidAccessLevel)[43];
// SetDefaults asks before it copies the default record over the compiler's, which replaces the
// present settings.
extern const char (&_SetDefaultValuesQuestion)[41];
extern const char (&_SystemTitle)[32];
extern const char (&_SystemComment)[95];
extern const char (&_SystemMenu)[7];
extern const char (&_DefaultSettings)[16];
extern const char (&_NotCompiled1)[55];
extern const char (&_NotCompiled2)[48];
extern const char (&_NotCompiled3)[31];

// The descriptions of the settings sheet's rows 1 to 68, by row number
// (entry 0 is empty).
inline constexpr std::size_t kSettingsRows = 68;
// The extra entry lets a row number serve as the index unchanged: row 1 is entry 1, row 68 is
// entry 68, and 69 is out of range. The entries are plain pointers, so the lengths are lost here
// and sizeof of an entry gives a pointer's size. kSettingsRowCount in settings_sheet.h is a
// separate constant and must stay equal to kSettingsRows.
extern const char* const SettingsRowTexts[kSettingsRows + 1];

}  // namespace qk_di_
