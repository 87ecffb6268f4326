// The system instrument's procedure table: 212 records in the groups of
// `system`, `core`, `files`, `printer`, `date` and the withdrawn group, the
// group descriptors and the process-wide table of procedure bodies that
// the procedure groups register.
#include <array>
#include <cstring>

#include "qk_sys/system.h"
#include "rtbase/str.h"

namespace qk_sys {

namespace {

// Holds the procedures as constant records and answers lookups by id, by group and by instrument
// name, beside a separate array of callable bodies. A record has no id field: its position is its
// id. SystemProcedure indexes the records with it, GroupOfId compares it with the ranges in
// kGroups, and GetProcedureBody uses the same number in g_bodies. Inserting, removing or moving a
// record therefore shifts the ids behind it, and the group ranges and registrations must move
// along. Bodies have to be registered before they are asked for, since an id without one gives
// null.
const TSystemProcedure kProcedures[kProcedureCount] = {
    // system: ids from 0
    {0, "SetNewUser#Cs", "LoginLevel LoginName"},
    {0, "SetNewUser#ss#l", "LoginName Password"},
    {0, "GetActualUser#&C&s&s", "Level LoginName FullName"},
    {0, "GetUserLevel#ss#C", "LoginName Password"},
    {0, "ShowLoginWindow#", ""},
    {0, "HideLoginWindow#", ""},
    {0, "DisableLogin#", ""},
    {0, "EnableLogin#", ""},
    {0, "SetMouseXY#II", "x y"},
    {0, "GetMouseXY#&I&I", "x y"},
    {0, "RunProgram#&l&CssIIIIl", "ok ThreadIdentifier ProgramName Parameters x y w d Minimized"},
    {0, "RunProgram#&CssIIIIl#l", "ThreadIdentifier ProgramName Parameters x y w d Minimized"},
    {0, "StopProgram#&lC", "ok ThreadIdentifier"},
    {0, "StopProgram#C#l", "ThreadIdentifier"},
    {0, "ExecuteProgram#ss&C#l", "Path Parameters ErrorCode"},
    {0, "ExecuteProgram#sss&s&C#l", "Path Parameters StdInput StdOutput ErrorCode"},
    {pfHidden, "SystemMenuEnable#l", "SystemMenuEnable"},
    {pfHidden, "ShowBubble#l", "ShowBubble"},
    {0, "MakeBusyInfo#ss", "Title Text"},
    {0, "MakeAutoUpdatingBusyInfo#ssR", "Title Text TimerPeriod"},
    {0, "UpdateBusyInfo#", ""},
    {0, "UpdateNewTextBusyInfo#s", "Text"},
    {0, "SetText2BusyInfo#s", "Text"},
    {0, "DoneBusyInfo#", ""},
    {0, "Randomize#", ""},
    {0, "Rand#&R", "RandomNumber"},
    {0, "Rand##R", ""},
    {0, "GetCRCOfString#bs&C", "CRCKind InputString CRC"},
    {0, "GetCRCOfString#bs&C&Cs#l", "CRCKind InputString CRC ErrorCode ErrorString"},
    {0, "ColorRGBToColor#bbb#C", "Red Green Blue"},
    {0, "ColorColorToRGB#C&b&b&b", "Color Red Green Blue"},
    {0, "ColorRGBToName#bbb#s", "Red Green Blue"},
    {0, "ColorNameToRGB#s&b&b&b", "ColorName Red Green Blue"},
    {0, "ColorColorToName#C#s", "Color"},
    {0, "ColorNameToColor#s#C", "ColorName"},
    {0, "GetNameOfAddress#s&s", "Address FQDN"},
    {0, "GetNameOfAddress#s&sl#l", "Address FQDN WaitForCompletion"},
    {0, "GetNameOfAddress#C&s", "Address FQDN"},
    {0, "GetNameOfAddress#C&sl#l", "Address FQDN WaitForCompletion"},
    {0, "GetAddressOfName#s&s", "FQDN Address"},
    {0, "GetAddressOfName#s&sl#l", "FQDN Address WaitForCompletion"},
    {0, "GetAddressOfName#s&C", "FQDN Address"},
    {0, "GetAddressOfName#s&Cl#l", "FQDN Address WaitForCompletion"},
    {0, "ShowLogWindow#", ""},
    {0, "HideLogWindow#", ""},
    {0, "Beep#CR", "Frequency Duration"},
    {0, "Items#ssss&C#C", "ParentType ParentName ObjectType ObjectSelector Items"},
    {0, "Item#ssssC&s#C", "ParentType ParentName ObjectType ObjectSelector Item Result"},
    {0, "ConvertStringCodePage#iis&s&C&s#l", "InCP OutCP InputString OutputString ErrorCode ErrorString"},
    {0, "ReallocateString#&sC", "StringVariable Size"},
    {0, "GetStringAddress#&s#C", "StringVariable"},
    {0, "ConvertString#bbs&s", "CodeFrom CodeTo InputString OutputString"},
    {0, "ConvertString#bbs&s&C&s#l", "CodeFrom CodeTo InputString OutputString ErrorCode ErrorString"},
    // core: ids from 53
    {0, "StopApplication#", ""},
    {0, "RefreshAll#", ""},
    {0, "AllTimeSteps#l", "AllTimeSteps"},
    {0, "DriverQueryProc#s*&*", "DriverName DrvParam1 DrvParam2"},
    {0, "DebugOutput#s", "Text"},
    {0, "DebugOutput#s*", "Text Value"},
    {0, "DebugOutputNumBase#sCc", "Text Value Base"},
    {0, "DebugOutputNumPlaces#sRi", "Text Value DecPlaces"},
    {0, "DebugOutputNumFormat#sRs", "Text Value Format"},
    {0, "DebugOutputCharacters#ssllll", "Text String CtrlNumbers CtrlNames OthersAsNumbers DisplayIndexes"},
    {0, "DebugClear#", ""},
    {0, "ClusterNotifyFailure#", ""},
    {0, "SetValue#s*#C", "ElementName Value"},
    {0, "GetValue#s&R#C", "ElementName NumericalValue"},
    {0, "GetValue#s&l#C", "ElementName LogicalValue"},
    {0, "GetValue#s&s#C", "ElementName StringValue"},
    {0, "Activate#s#C", "ObjectName"},
    {0, "ActivateScheduler#", ""},
    {0, "DebugInvoke#ss&*#C", "InstrumentName EncodedProcedureName ReturnValue"},
    {0, "DebugInvoke#ss&*&*#C", "InstrumentName EncodedProcedureName ReturnValue Argument1"},
    {0, "DebugInvoke#ss&*&*&*#C", "InstrumentName EncodedProcedureName ReturnValue Argument1 Argument2"},
    {0, "DebugInvoke#ss&*&*&*&*#C", "InstrumentName EncodedProcedureName ReturnValue Argument1 Argument2 Argument3"},
    {0, "DebugInvoke#ss&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue "
     "Argument1 Argument2 Argument3 Argument4"},
    {0, "DebugInvoke#ss&*&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue Argument1 "
     "Argument2 Argument3 Argument4 Argument5"},
    {0, "DebugInvoke#ss&*&*&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue Argument1 "
     "Argument2 Argument3 Argument4 Argument5 Argument6"},
    {0, "DebugInvoke#ss&*&*&*&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue Argument1 Argument2 "
     "Argument3 Argument4 Argument5 Argument6 Argument7"},
    {0, "DebugInvoke#ss&*&*&*&*&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue Argument1 Argument2 "
     "Argument3 Argument4 Argument5 Argument6 Argument7 Argument8"},
    {0, "DebugInvoke#ss&*&*&*&*&*&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue Argument1 Argument2 Argument3 "
     "Argument4 Argument5 Argument6 Argument7 Argument8 Argument9"},
    {0, "DebugInvoke#ss&*&*&*&*&*&*&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue Argument1 Argument2 Argument3 "
     "Argument4 Argument5 Argument6 Argument7 Argument8 Argument9 Argument10"},
    {0, "DebugInvoke#ss&*&*&*&*&*&*&*&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue Argument1 Argument2 Argument3 Argument4 "
     "Argument5 Argument6 Argument7 Argument8 Argument9 Argument10 Argument11"},
    {0, "DebugInvoke#ss&*&*&*&*&*&*&*&*&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue Argument1 Argument2 Argument3 Argument4 "
     "Argument5 Argument6 Argument7 Argument8 Argument9 Argument10 Argument11 Argument12"},
    {0, "DebugInvoke#ss&*&*&*&*&*&*&*&*&*&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue Argument1 Argument2 Argument3 Argument4 Argument5 "
     "Argument6 Argument7 Argument8 Argument9 Argument10 Argument11 Argument12 Argument13"},
    {0, "DebugInvoke#ss&*&*&*&*&*&*&*&*&*&*&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue Argument1 Argument2 Argument3 Argument4 Argument5 "
     "Argument6 Argument7 Argument8 Argument9 Argument10 Argument11 Argument12 Argument13 Argument14"},
    {0, "DebugInvoke#ss&*&*&*&*&*&*&*&*&*&*&*&*&*&*&*&*#C",
     "InstrumentName EncodedProcedureName ReturnValue Argument1 Argument2 Argument3 Argument4 Argument5 Argument6 "
     "Argument7 Argument8 Argument9 Argument10 Argument11 Argument12 Argument13 Argument14 Argument15"},
    {0, "DebugSelect#s#l", "InstrumentName"},
    {0, "DebugMouseClick#iill", "X Y LeftButton RightButton"},
    {0, "DebugMouseClick#siill#l", "InstrumentName X Y LeftButton RightButton"},
    {0, "DebugMouseDoubleClick#iill", "X Y LeftButton RightButton"},
    {0, "DebugMouseDoubleClick#siill#l", "InstrumentName X Y LeftButton RightButton"},
    {0, "DebugMouseDrag#iiii", "X Y dX dY"},
    {0, "DebugMouseDrag#siiii#l", "InstrumentName X Y dX dY"},
    {0, "DebugKeyboardChar#s", "Character"},
    {0, "DebugKeyboardChar#ss#l", "InstrumentName Character"},
    {0, "DebugKeyboardCode#C", "ExtendedCode"},
    {0, "DebugKeyboardCode#sC#l", "InstrumentName ExtendedCode"},
    {0, "DebugDBProfilingReset#", ""},
    {0, "DebugDBProfilingGetTime#C#R", "MeasuredValueIndex"},
    {0, "DebugDBProfilingGetTotalTime#C#R", "MeasuredValueIndex"},
    // files: ids from 101
    {0, "FileExists#s&l&l&C", "FilePath Exists ok ErrorCode"},
    {0, "FileExists#s&l&C&s#l", "FilePath Exists ErrorCode ErrorText"},
    {0, "CopyFile#lss&l&C", "ShowBar SrcPath DstPath ok ErrorCode"},
    {0, "CopyFile#lss&C&s#l", "ShowBar SrcPath DstPath ErrorCode ErrorText"},
    {0, "CopyFileAsync#lss&C&s#l", "ShowBar SrcPath DstPath ErrorCode ErrorText"},
    {0, "DeleteFile#s&l&C", "FilePath ok ErrorCode"},
    {0, "DeleteFile#s&C&s#l", "FilePath ErrorCode ErrorText"},
    {0, "RenameFile#ss&C&s#l", "OldPath NewPath ErrorCode ErrorText"},
    {0, "GetTemporaryFilePath#&s#l", "FilePath"},
    {0, "GetTemporaryFilePath##s", ""},
    {0, "CreateDir#s&l&C", "DirPath ok ErrorCode"},
    {0, "CreateDir#s&C&s#l", "DirPath ErrorCode ErrorText"},
    {0, "DeleteDir#s&l&C", "DirPath ok ErrorCode"},
    {0, "DeleteDir#s&C&s#l", "DirPath ErrorCode ErrorText"},
    {0, "GetFirstEntry#ss&s&l&C", "FileMask DirPath DirEntry ok ErrorCode"},
    {0, "GetFirstEntry#ss&C&s&C&s#l", "FileMask DirPath Handle DirEntry ErrorCode ErrorText"},
    {0, "GetNextEntry#&s&l&C", "DirEntry ok ErrorCode"},
    {0, "GetNextEntry#C&s&C&s#l", "Handle DirEntry ErrorCode ErrorText"},
    {0, "GetREDFullPath#s&s&l&C", "FilePath FullPath ok ErrorCode"},
    {0, "GetFullOpenPath#s&s&C&s#l", "FilePath FullPath ErrorCode ErrorText"},
    {0, "GetREDCreateDir#s&s&l&C", "NewFilePath NewFullPath ok ErrorCode"},
    {0, "GetFullCreatePath#s&s&C&s#l", "NewFilePath NewFullPath ErrorCode ErrorText"},
    {0, "SplitPath#s&s&s", "Path Head Tail"},
    {0, "MakePath#ss&s", "Head Tail Path"},
    {0, "CryptFile#bsss&l&C", "CryptKind SrcPath DstPath Key ok ErrorCode"},
    {0, "CryptFile#bsss&C&s#l", "CryptKind SrcPath DstPath Key ErrorCode ErrorText"},
    {0, "DecryptFile#bsss&l&C", "CryptKind SrcPath DstPath Key ok ErrorCode"},
    {0, "DecryptFile#bsss&C&s#l", "CryptKind SrcPath DstPath Key ErrorCode ErrorText"},
    {0, "GetCRCOfFile#bs&C", "CRCKind FilePath CRC"},
    {0, "GetCRCOfFile#bs&C&C&s#l", "CRCKind FilePath CRC ErrorCode ErrorText"},
    {0, "FileBrowse#sss&s#l", "Title ExtList ExtComment Path"},
    // printer: ids from 132
    {0, "OpenPrinter#s&l", "DocName Result"},
    {0, "OpenPrinter#s#l", "DocName"},
    {0, "OpenPrinterName#ss&l", "PrinterName DocName Result"},
    {0, "OpenPrinterName#ss#l", "PrinterName DocName"},
    {0, "OpenDefaultPrinter#s&l", "DocName Result"},
    {0, "OpenDefaultPrinter#s#l", "DocName"},
    {0, "ClosePrinter#", ""},
    {0, "Print#*", "Value"},
    {0, "PrintLn#", ""},
    {0, "PrintFF#", ""},
    {0, "PrintCmd#s", "CmdString"},
    {0, "PrintAdj#*C", "Value Length"},
    {0, "PrintFixReal#RbC", "Value DecPlaces Length"},
    {0, "PrintCharRep#sC", "ch Count"},
    {0, "SetPrintPrefixChar#s", "PrefixChar"},
    {0, "SetPrintSufixChar#s", "SuffixChar"},
    {0, "SetPrintTrueStr#s", "TrueString"},
    {0, "SetPrintFalseStr#s", "FalseString"},
    {0, "SetPrintToFile#ls", "Enable Path"},
    {0, "SetDisablePrint#l", "Disable"},
    {0, "SetPrinterName#s", "PrinterName"},
    {0, "PrintAppScreen#", ""},
    {0, "SetPrintCode#C", "Code"},
    // date: ids from 155
    {0, "GetDate#&i&c&c&c", "Year Month Day DayOfWeek"},
    {0, "SetDate#icc", "Year Month Day"},
    {0, "GetTime#&c&c&c&c", "Hour Minute Second mSecs"},
    {0, "SetTime#ccc", "Hour Minute Second"},
    {pfHidden, "GetDateString#&s", "DateStr"},
    {pfHidden, "GetTimeString#&s", "TimeStr"},
    {0, "GetDateJD##R", ""},
    {0, "SetDateJD#R", "JD"},
    {0, "GetDateTimeJD##R", ""},
    {0, "SetDateTimeJD#R", "JD"},
    {0, "DateToJD#icc&R", "Year Month Day JD"},
    {0, "DateToJD#icc#R", "Year Month Day"},
    {0, "DateToJD#icci#R", "Year Month Day Bias"},
    {0, "JDToDate#R&i&c&c", "JD Year Month Day"},
    {0, "JDToDate#R&i&c&ci", "JD Year Month Day Bias"},
    {0, "DateToJD#iccccR&R", "Year Month Day Hour Minute Second JD"},
    {0, "DateToJD#iccccR#R", "Year Month Day Hour Minute Second"},
    {0, "DateToJD#iccccRi#R", "Year Month Day Hour Minute Second Bias"},
    {0, "JDToDate#R&i&c&c&c&c&R", "JD Year Month Day Hour Minute Second"},
    {0, "JDToDate#R&i&c&c&c&c&Ri", "JD Year Month Day Hour Minute Second Bias"},
    {0, "DayOfWeek#icc&b", "Year Month Day DayOfWeek"},
    {0, "DayOfWeek#icc#b", "Year Month Day"},
    {0, "DayOfWeek#R&b", "JD DayOfWeek"},
    {0, "DayOfWeek#R#b", "JD"},
    {0, "TodayToString##s", ""},
    {0, "TodayToString#s#s", "Format"},
    {0, "NowToString##s", ""},
    {0, "NowToString#s#s", "Format"},
    {0, "JDToString#R#s", "JD"},
    {0, "JDToString#Ri#s", "JD Bias"},
    {0, "JDToString#Rs#s", "JD Format"},
    {0, "JDToString#Rsi#s", "JD Format Bias"},
    {0, "DateToString#icc#s", "Year Month Day"},
    {0, "DateToString#iccs#s", "Year Month Day Format"},
    {0, "TimeToString#ccc#s", "Hour Minute Second"},
    {0, "TimeToString#cccs#s", "Hour Minute Second Format"},
    {0, "DateToString#iccccc#s", "Year Month Day Hour Minute Second"},
    {0, "DateToString#icccccs#s", "Year Month Day Hour Minute Second Format"},
    {0, "StringToJD#s#R", "DateTimeString"},
    {0, "StringToJD#si#R", "DateTimeString Bias"},
    {0, "StringToJD#ss#R", "DateTimeString Format"},
    {0, "StringToJD#ssi#R", "DateTimeString Format Bias"},
    {0, "StringToDate#s&i&c&c#l", "DateString Year Month Day"},
    {0, "StringToDate#s&i&c&cs#l", "DateString Year Month Day Format"},
    {0, "StringToTime#s&c&c&c#l", "TimeString Hour Minute Second"},
    {0, "StringToTime#s&c&c&cs#l", "TimeString Hour Minute Second Format"},
    {0, "StringToDate#s&i&c&c&c&c&c#l", "DateTimeString Year Month Day Hour Minute Second"},
    {0, "StringToDate#s&i&c&c&c&c&cs#l", "DateTimeString Year Month Day Hour Minute Second Format"},
    {0, "GetTimeFormat##s", ""},
    {0, "GetDateFormat##s", ""},
    {0, "GetDateTimeFormat##s", ""},
    {0, "EncodeArchiveFileName#slCCCCCCCCCC&s",
     "Mask Absolute FileLen StartMin StartHour StartD "
     "StartM Min Hour D M Y FName"},
    {0, "EncodeArchiveFileName#slCCCCCCCCCC#s",
     "Mask Absolute FileLen StartMin StartHour StartD "
     "StartM Min Hour D M Y"},
    {0, "DecodeArchiveFileName#s&C&C&C&C&C&l", "FileName Day Month Year Hour Mins ok"},
    {0, "DecodeArchiveFileName#s&C&C&C&C&C#l", "FileName Day Month Year Hour Mins"},
    // withdrawn: ids from 210
    {pfWithdrawn, "GetActiveDir#&s&l&C", "ActiveDir ok ErrorCode"},
    {pfWithdrawn, "GetActiveDrive#&b&l&C", "ActiveDrive ok ErrorCode"},
};

// Both ends of a range are inclusive, so `files` covers 101 to 131, which is 31 ids. The ranges
// adjoin without gaps or overlaps, from 0 to 211; GroupOfId returns the first match, so an overlap
// would give the shared ids to the earlier group, and a gap would leave ids without one. The
// entries stand in the order of the group numbers, with kFirstGroup at index 0. The sixth entry
// carries the name "system" again, so two groups answer to one instrument name.
const TProcedureGroup kGroups[kLastGroup - kFirstGroup + 1] = {
    {0, 52, "system"}, {53, 100, "core"}, {101, 131, "files"},
    {132, 154, "printer"}, {155, 209, "date"}, {210, 211, "system"},
};

// Registered bodies by id. Written while the process starts, read on the
// GUI thread afterwards.
std::array<TSystemProcedureBody, kLastRunningId + 1> g_bodies{};

}  // namespace

// Gives a valid reference in every case: an id past the table falls back to record 0, so 211 gives
// the last record and 212 the same one as 0. The caller can't tell that fallback from a real
// request for id 0. In a record, the first text is the name, "#" and a letter or "*" per argument,
// some led by "&", then for a function a second "#" and the result letter. The second text names
// the arguments in the same order: StopProgram#C#l has one argument, ThreadIdentifier, and its
// result has no name.
const TSystemProcedure& SystemProcedure(DWORD id) { return kProcedures[id < kProcedureCount ? id : 0]; }

// Works like SystemProcedure for a group number: one outside kFirstGroup to kLastGroup gets the
// descriptor of the first group instead of failing. A caller that passes on the 0 GroupOfId gives
// for an unknown id would, with kFirstGroup above 0, read the range of `system` here, so it has to
// test for 0 first.
const TProcedureGroup& ProcedureGroup(DWORD group) {
  // The fallback is chosen before kFirstGroup is subtracted. In the other order a number below
  // kFirstGroup would wrap to a huge unsigned index.
  return kGroups[(group >= kFirstGroup && group <= kLastGroup ? group : kFirstGroup) - kFirstGroup];
}

// Finds the group by trying the inclusive ranges in turn. Id 140 fails 0 to 52, 53 to 100 and 101
// to 131, then fits 132 to 154, so the result is the fourth group, kFirstGroup + 3. The ids from
// 210 on get the sixth group and not the first, although both descriptors say "system".
DWORD GroupOfId(DWORD id) {
  for (DWORD g = kFirstGroup; g <= kLastGroup; ++g)
    if (id >= ProcedureGroup(g).FirstId && id <= ProcedureGroup(g).LastId) return g;
  // Reached for ids from 212 on. The 0 is distinct from a real group only as long as kFirstGroup
  // is above 0.
  return 0;
}

// Compares the name with the instrument names in the group descriptors, so a renamed descriptor
// changes the answer here as well. The match is exact and by bytes: "date" is found, "Date" and
// "dat" are not. The descriptor after the date group repeats "system", so the set of names is the
// same with or without it.
bool IsSystemInstrumentName(DWORD high, const char* name) {
  if (name == nullptr) return false;
  // The name comes with its highest index and may fill its buffer without a terminator, so its
  // length is taken within that bound and not with strlen.
  const DWORD length = rtbase::StrLength(high, name);
  for (DWORD g = kGroupSystem; g <= kGroupDate; ++g) {
    const char* own = ProcedureGroup(g).Instrument;
    // The lengths are compared first for two reasons. A common beginning is then not enough, so
    // "core2" doesn't pass for "core", and memcmp runs only when both texts have that many bytes,
    // so neither is read past its end.
    if (std::strlen(own) == length && std::memcmp(own, name, length) == 0) return true;
  }
  return false;
}

// Enters one body for a whole inclusive range of ids, so a group can serve its procedures from a
// single function. A later call for the same ids replaces the earlier body without a notice, and a
// null body empties the entries again. No lock is taken here or in GetProcedureBody, so
// registration has to be finished before another thread starts to look bodies up.
bool RegisterProcedureBody(DWORD first, DWORD last, TSystemProcedureBody body) {
  // The whole range is checked before the first write, so a refused call leaves the table as it
  // was. With first no greater than last, testing last against kLastRunningId covers both ends. A
  // range of a single id, first equal to last, is accepted.
  if (first > last || last > kLastRunningId) return false;
  for (DWORD id = first; id <= last; ++id) g_bodies[id] = body;
  return true;
}

// Null has two meanings here: the id lies above kLastRunningId, or nothing was registered for it,
// as g_bodies starts out filled with nulls. A caller must test the result before calling through
// it. Unlike SystemProcedure, this lookup has no fallback to entry 0, so a wrong id can't run
// another procedure's body.
TSystemProcedureBody GetProcedureBody(DWORD id) { return id <= kLastRunningId ? g_bodies[id] : nullptr; }

}  // namespace qk_sys
