// The application settings record of one module: what the module's
// `settings` block sets and what the kernel, the instruments, the procedure
// compiler and interpreter, the project manager and the database server read
// of a module while it runs. Each compiler holds one record (a copy of
// defSettingsRecord from construction); reading the block overwrites
// fields, writing the block gives them back as source text.
//
// Layout: fields keep their order and widths (little-endian; booleans are
// bytes 0 or 1). Times are 32-bit milliseconds in which kTimeInfinite means
// none or infinite and kTimeNotGiven means the source did not give one.
//
// Ownership: the record owns its dynamic strings (BackupName, the three DSN
// strings), its lists (LoginReceivers, ClientAccess) and its access list
// (StopAccess). A copy of the record is a plain copy of the pointers: only
// the compiler's record frees them (FreeSettingsRecord, from the compiler's
// data disposal); the default records own nothing. Threads: written by the
// compiler's (GUI) thread while compiling; read by any thread of the running
// application once the compile is done. Errors: none here.
#pragma once

#include "qk/types.h"
#include "qk_comp/acl.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"

namespace qk_comp {

// Time values of the record.
inline constexpr qk::DWORD kTimeInfinite = 0xFFFFFFFF;
inline constexpr qk::DWORD kTimeNotGiven = 0xFFFFFFFE;

// OperationMode.
inline constexpr qk::BYTE kOperationRealTime = 0;
inline constexpr qk::BYTE kOperationDataDriven = 1;

// ProcessPriority.
inline constexpr qk::DWORD kPriorityIdle = 1;
inline constexpr qk::DWORD kPriorityNormal = 2;
inline constexpr qk::DWORD kPriorityHigh = 3;

// KernelTimerResolution.
inline constexpr qk::DWORD kTimerResolutionDefault = 0;
inline constexpr qk::DWORD kTimerResolutionLow = 1;
inline constexpr qk::DWORD kTimerResolutionMedium = 2;
inline constexpr qk::DWORD kTimerResolutionHigh = 3;

// SendSameData: bit 31 the key was given, bit 1 on, bit 2 off; bit 0 is set
// only in the default record.
inline constexpr qk::DWORD kSendSameDefault = 1u << 0;
inline constexpr qk::DWORD kSendSameOn = 1u << 1;
inline constexpr qk::DWORD kSendSameOff = 1u << 2;
inline constexpr qk::DWORD kSendSameGiven = 1u << 31;
inline constexpr qk::DWORD kSendSameValueBits = kSendSameDefault | kSendSameOn | kSendSameOff;

// StartupOptions: bit 0 call procedures at start, bit 1 activate receivers
// at start, bits 2 to 8 the output action (exactly one pattern; bit 3 is
// never set), bit 31 the `startup_options` sub-block was given.
inline constexpr qk::DWORD kStartupCallProcedures = 1u << 0;
inline constexpr qk::DWORD kStartupActivateReceivers = 1u << 1;
inline constexpr qk::DWORD kOutputActionCompatible = 0x44;
inline constexpr qk::DWORD kOutputActionInitSelf = 0x10;
inline constexpr qk::DWORD kOutputActionNone = 0x20;
inline constexpr qk::DWORD kOutputActionSetAll = 0x40;
inline constexpr qk::DWORD kOutputActionSetLocal = 0x80;
inline constexpr qk::DWORD kOutputActionSetRemote = 0x100;
inline constexpr qk::DWORD kOutputActionBits = 0x1FC;  // bits 2 to 8
inline constexpr qk::DWORD kStartupGiven = 1u << 31;

// LoginFlags.
inline constexpr qk::DWORD kLoginGiven = 1u << 0;
inline constexpr qk::DWORD kLoginEnabled = 1u << 1;
inline constexpr qk::DWORD kLoginWindowInvisible = 1u << 2;

// DefaultScope and ModuleScope: a scope value and bit 31 for "given".
inline constexpr qk::DWORD kScopePrivate = 0;
inline constexpr qk::DWORD kScopeSharedLocally = 0x2000;
inline constexpr qk::DWORD kScopeSharedRemotely = 0x6000;
inline constexpr qk::DWORD kScopeGiven = 1u << 31;
// What a module scope taken over from the default scope is combined with.
inline constexpr qk::DWORD kScopeInheritMask = 0x60007000;

// DefaultAccessPolicy.
inline constexpr qk::DWORD kAccessPolicyNone = 0;
inline constexpr qk::DWORD kAccessPolicyDeny = 1;
inline constexpr qk::DWORD kAccessPolicyAllow = 2;

// SectionScan.
inline constexpr qk::DWORD kSectionScanDefault = 0;
inline constexpr qk::DWORD kSectionScanAlways = 1;
inline constexpr qk::DWORD kSectionScanOnDemand = 2;
inline constexpr qk::DWORD kSectionScanNever = 3;

// The delay a main module compiled to be run gives a missing recover or
// polling delay (ms).
inline constexpr qk::DWORD kDefaultRemoteDelay = 15000;

// The expression engine's exception word as the `expression_exceptions`
// sub-block sets it: the suppressing bit of each exception (the engine's
// xe* bits) and, 16 places higher, the bit that marks the key as given.
inline constexpr qk::DWORD kExceptionGivenShift = 16;
inline constexpr qk::DWORD kExceptionGivenBits = 0xFFFF0000;

// Backup.
inline constexpr qk::DWORD kBackupNone = 0;
inline constexpr qk::DWORD kBackupPeriodic = 1;
inline constexpr qk::DWORD kBackupOnDemand = 2;
inline constexpr qk::DWORD kBackupStorageFile = 0;
inline constexpr qk::DWORD kBackupStorageDatabase = 1;

// 3D print methods.
inline constexpr qk::DWORD kPrintScreenInPlace = 0;
inline constexpr qk::DWORD kPrintScreenOnTop = 1;
inline constexpr qk::DWORD kPrintBitmapKeepContext = 2;
inline constexpr qk::DWORD kPrintBitmapRemoveContext = 3;

struct TBackupRecord {
  qk::DWORD BackupMethod;
  qk::DWORD BackupPeriod;             // time
  qk::DWORD BackupStorage;
  vdstr::TDStringA* BackupName;       // owned, null: not given
  qk::BYTE BackupGiven;               // the sub-block was read
};

struct TSettings3D {
  qk::DWORD ZBufferDepth;
  qk::DWORD StencilBufferDepth;
  qk::DWORD Slices;
  qk::DWORD DetailSlices;
  qk::BYTE LineSmooth;
  double ViewAngle;
  double EyeDistanceFactor;
  qk::DWORD PrintBackgroundColor;     // 0x00BBGGRR
  qk::BYTE OriginalPrintBackgroundColor;
  qk::DWORD PrintMethod;
  double ShadowVolumeFrontCapPolygonOffset;
  double PlanarShadowsPolygonOffset;
};

struct TSettingsRecord {
  qk::BYTE OperationMode;
  qk::BYTE HardRealTime;
  qk::BYTE SuppressTaskSwitch;
  qk::BYTE ShowTimingInfo;
  qk::DWORD ProcessPriority;
  qk::DWORD KernelTimerResolution;
  qk::DWORD TimeErrorLimit;           // times from here on
  qk::DWORD PaintTimeLimit;
  qk::DWORD InstrumentTimeLimit;
  qk::DWORD InputTimeout;
  qk::DWORD OutputTimeout;
  qk::DWORD DefaultAttributeTime;     // taken by a data element that leaves its time at kTimeNotGiven
  qk::DWORD DataChangeDelay;          // delay of the module's data-change notification
  qk::DWORD ProcedureInstructionLimit;
  qk::BYTE IndependentProcedureExecution;
  qk::BYTE SkipInitOutputs;
  TBackupRecord Backup;
  qk::DWORD SendSameData;
  qk::DWORD StartupOptions;
  qk::BYTE LogWindowEnabled;
  qk::DWORD LogWindowHistory;
  qk::BYTE ClearLogOnStart;
  qk::BYTE IgnoreSameMessage;
  qk::DWORD IgnoreTimeInterval;       // time
  qk::DWORD LogFileSize;
  vdstr::TDStringA* DsnName;          // owned, null: not given
  vdstr::TDStringA* DsnUserName;
  vdstr::TDStringA* DsnPassword;      // never shown in a message, log or trace
  qk::BYTE CompactMdbOnStart;
  qk::BYTE DvReadOnly;
  qk::BYTE TidyBitmaps;
  qk::DWORD LoginFlags;
  vlist::CList* LoginReceivers;       // owned, null until the first `receivers`
  TACL* StopAccess;                   // owned, null: none
  qk::DWORD StopAccessCount;
  qk::DWORD DefaultScope;
  qk::DWORD ModuleScope;
  qk::DWORD DefaultAccessPolicy;
  vlist::CList* ClientAccess;         // owned client access items, null until the first
  qk::DWORD SectionScan;
  qk::DWORD RecoverDelay;             // time
  qk::DWORD PollingDelay;             // time
  qk::DWORD AuthorizationAttemptLimit;
  qk::DWORD ServerPort;               // 0: the data server's default port
  TSettings3D Settings3D;
};

inline constexpr TBackupRecord defBackupRecord = {
    kBackupNone, kTimeNotGiven, kBackupStorageFile, nullptr, 0,
};

inline constexpr TSettings3D defSettings3D = {
    24, 8, 16, 8, 1, 45.0, 1.0, 0x00FFFFFF,
    1, kPrintBitmapRemoveContext, 5.0, 2.0,
};

inline constexpr TSettingsRecord defSettingsRecord = {
    kOperationRealTime,  // OperationMode
    0,                   // HardRealTime
    0,                   // SuppressTaskSwitch
    0,                   // ShowTimingInfo
    kPriorityNormal,
    kTimerResolutionDefault,
    30000,               // TimeErrorLimit
    750,                 // PaintTimeLimit
    kTimeInfinite,       // InstrumentTimeLimit
    0,                   // InputTimeout
    0,                   // OutputTimeout
    kTimeNotGiven,       // DefaultAttributeTime
    10,                  // DataChangeDelay
    1024,                // ProcedureInstructionLimit
    0,                   // IndependentProcedureExecution
    0,                   // SkipInitOutputs
    defBackupRecord,
    kSendSameDefault,
    kOutputActionSetLocal,
    1,                   // LogWindowEnabled
    500,                 // LogWindowHistory
    1,                   // ClearLogOnStart
    1,                   // IgnoreSameMessage
    500,                 // IgnoreTimeInterval
    64,                  // LogFileSize
    nullptr,             // DsnName
    nullptr,             // DsnUserName
    nullptr,             // DsnPassword
    1,                   // CompactMdbOnStart
    0,                   // DvReadOnly
    0,                   // TidyBitmaps
    0,                   // LoginFlags
    nullptr,             // LoginReceivers
    nullptr,             // StopAccess
    0,                   // StopAccessCount
    kScopePrivate,       // DefaultScope
    kScopePrivate,       // ModuleScope
    kAccessPolicyNone,
    nullptr,             // ClientAccess
    kSectionScanDefault,
    kTimeNotGiven,       // RecoverDelay
    kTimeNotGiven,       // PollingDelay
    3,                   // AuthorizationAttemptLimit
    0,                   // ServerPort
    defSettings3D,
};

// Whether two 3D records hold the same values (compared field by field).
bool SameSettings3D(const TSettings3D& a, const TSettings3D& b);

// Frees what the record owns (the backup name, the DSN strings, the two
// lists with their elements, the access list) and leaves null pointers.
// compiler: the owner of the access list's expressions, as for FreeACL.
void FreeSettingsRecord(TSettingsRecord& record, CCompiler* compiler);

}  // namespace qk_comp
