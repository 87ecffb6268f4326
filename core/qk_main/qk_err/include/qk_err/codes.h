// The system's own status codes (family, facility 0x0120, code number); the
// layout and the range tests are in qk_err/status.h.
#pragma once

#include "qk/types.h"

namespace qk_err {

// A value splits into one hex digit of family, three of facility and four of code number:
// 0x2120000A is 2, 0x120 and 0x000A. The list runs through families 2, 6 and E in that order and
// ascends by value within each. Put a new code at its sorted place, where an equal value would
// stand right next to it; the language accepts two constants with the same value without
// complaint.
inline constexpr qk::DWORD resIN_Authorized = 0x2120000A;
// The code numbers here are 0x0489 and 0x048D, and 0x04EB below, while the other backup and DB
// codes have numbers of the form 0x14xx. A range test on 0x1400 to 0x14FF does not see these
// three.
inline constexpr qk::DWORD ecBackupAlreadyExists = 0x21200489;
inline constexpr qk::DWORD ecBackupCreateInsteadOfOpen = 0x2120048D;
inline constexpr qk::DWORD ecDBNoData = 0x212004EB;
// Family 6 starts here. Its top bit is clear, as in family 2, so a test for a negative signed
// value does not pick up these codes, although some names sound like failures. resIN_NotConnected
// (0x61200009) and resCO_NotConnected (0xE120000E) are different values in different families, and
// a check for one misses the other. The same holds for the two NoIPAddress codes.
inline constexpr qk::DWORD resIN_NoIPAddress = 0x61200008;
inline constexpr qk::DWORD resIN_NotConnected = 0x61200009;
inline constexpr qk::DWORD resRC_WaitForMore = 0x61200012;
inline constexpr qk::DWORD resRC_BufferFull = 0x61200013;
inline constexpr qk::DWORD ecQuerySectionPending = 0x61200C0A;
inline constexpr qk::DWORD ecQuerySectionNotFound = 0x61200C0B;
// The low 16 bits alone do not identify a code: 0x1000 is also ecGenericCompileError in family E,
// and 0x1001 is both ecClusterFailureRequest and ecGenericRuntimeError. Compare the whole DWORD.
inline constexpr qk::DWORD ecGenericInfo = 0x61201000;
inline constexpr qk::DWORD ecClusterFailureRequest = 0x61201001;
inline constexpr qk::DWORD ecAutomaticallyAddedServerNotRemoved = 0x6120100A;
// Numbers of one subject can cross families: 0x1017 and 0x1018 are here, while their neighbours
// 0x1016 and 0x1019, also about synchronized sections, are in family E. Before using a number that
// seems free in one family, look in the others too.
inline constexpr qk::DWORD ecSharedSectionExists = 0x61201017;
inline constexpr qk::DWORD ecSharedModuleExists = 0x61201018;
inline constexpr qk::DWORD ecCompileProjectWait = 0x61201403;
inline constexpr qk::DWORD ecDiscard = 0x61201405;
inline constexpr qk::DWORD ecLevelForDriverIsObsolete = 0x61201429;
inline constexpr qk::DWORD ecUnableToRunUnnamedModule = 0x6120143E;
inline constexpr qk::DWORD ecCompileProjectAlreadyRunning = 0x61201440;
inline constexpr qk::DWORD ecOpenPending = 0x61201455;
inline constexpr qk::DWORD ecExternalUnconnectedSectionShouldNotBeEmpty = 0x61201468;
inline constexpr qk::DWORD ecLocalSynchronizedServerWillBeIgnored = 0x61201469;
inline constexpr qk::DWORD ecCloseDuringSetPassive = 0x6120146C;
inline constexpr qk::DWORD ecEmptySectionWillNotBeConnected = 0x6120146D;
// Backup codes are spread over all three families. 0x1492 is here, for example, while 0x1491 and
// 0x1493 are in family E, so code that wants every backup code has to list them and cannot use one
// range of values.
inline constexpr qk::DWORD ecBackupBadItemIndex = 0x61201492;
inline constexpr qk::DWORD ecBackupOpenSectionNotFound = 0x61201496;
inline constexpr qk::DWORD ecBackupOpenElementNotFound = 0x61201497;
inline constexpr qk::DWORD ecBackupOpenInconsistentType = 0x61201498;
inline constexpr qk::DWORD ecBackupOpenInconsistentName = 0x6120149A;
inline constexpr qk::DWORD ecBackupOpenUnnamedSectionIsNotBackuped = 0x6120149B;
inline constexpr qk::DWORD ecBackupOpenInconsistentArrayRange = 0x6120149C;
inline constexpr qk::DWORD ecNothingDescribed = 0x612014C8;
// Among the DB codes this one is in family 6 and ecDBNoData in family 2, while the others are in
// family E. A test of the top bit therefore passes over a database timeout, but catches
// resTI_Timeout.
inline constexpr qk::DWORD ecDBTimeout = 0x612014ED;
// Family E starts here, with the top bit set. Read as a signed 32-bit number these values are
// negative: 0xE1200007 shows as -517996537. They fit a DWORD, but a signed 32-bit type cannot hold
// them as positive numbers.
inline constexpr qk::DWORD resBU_Overflow = 0xE1200007;
inline constexpr qk::DWORD resIN_Denied = 0xE120000C;
inline constexpr qk::DWORD resCO_NoIPAddress = 0xE120000D;
inline constexpr qk::DWORD resCO_NotConnected = 0xE120000E;
inline constexpr qk::DWORD resTI_Timeout = 0xE1200019;
// A site key's link failed (ipclink's stLinkBroken).
inline constexpr qk::DWORD resLK_Broken = 0xE120001A;
// The number follows 0x0C0A and 0x0C0B, which are in family 6, so of these three only the mismatch
// has the top bit set.
inline constexpr qk::DWORD ecSectionElementKindMismatch = 0xE1200C0C;
inline constexpr qk::DWORD ecGenericCompileError = 0xE1201000;
inline constexpr qk::DWORD ecGenericRuntimeError = 0xE1201001;
inline constexpr qk::DWORD ecGenericFailure = 0xE1201002;
inline constexpr qk::DWORD ecLaunchFailed = 0xE1201003;
inline constexpr qk::DWORD ecLoadApplicationFailed = 0xE1201004;
inline constexpr qk::DWORD ecSectionNotFound = 0xE1201006;
inline constexpr qk::DWORD ecSectionRequiresQualification = 0xE1201007;
inline constexpr qk::DWORD ecUnknownRecipient = 0xE1201008;
inline constexpr qk::DWORD ecServerIdDoesNotMatch = 0xE1201009;
inline constexpr qk::DWORD ecUnableToRemoveAutomaticallyAddedServer = 0xE120100B;
// The float codes fill 0x100D to 0x1015 without a gap, all in family E. The next number, 0x1016,
// already belongs to sections.
inline constexpr qk::DWORD ecFloatDivisionByZero = 0xE120100D;
inline constexpr qk::DWORD ecFloatInexactResult = 0xE120100E;
inline constexpr qk::DWORD ecFloatInvalidOperation = 0xE120100F;
inline constexpr qk::DWORD ecFloatOverflow = 0xE1201010;
inline constexpr qk::DWORD ecFloatUnderflow = 0xE1201011;
inline constexpr qk::DWORD ecFloatStackCheck = 0xE1201012;
inline constexpr qk::DWORD ecFloatDenormalOperand = 0xE1201013;
inline constexpr qk::DWORD ecFloatSqrtOfNegative = 0xE1201014;
inline constexpr qk::DWORD ecFloatUnemulated = 0xE1201015;
inline constexpr qk::DWORD ecSynchronizedSectionExists = 0xE1201016;
inline constexpr qk::DWORD ecSynchronizedSectionLocalServerDenied = 0xE1201019;
inline constexpr qk::DWORD ecSyncUnknownServer = 0xE120101A;
inline constexpr qk::DWORD ecSyncUnknownSection = 0xE120101B;
inline constexpr qk::DWORD ecSyncServerIsolated = 0xE120101C;
inline constexpr qk::DWORD ecHKLMOperationFailed = 0xE120101D;
// From here to 0x104E the driver codes are consecutive. Others stand apart, such as
// ecDriverBufferAllocatedFailed at 0x1483 and ecLevelForDriverIsObsolete in family 6.
inline constexpr qk::DWORD ecDriverMissingBufferInfo = 0xE1201041;
inline constexpr qk::DWORD ecDriverMissingSetBufferAddr = 0xE1201042;
inline constexpr qk::DWORD ecDriverMissingQueryProc = 0xE1201043;
inline constexpr qk::DWORD ecDriverBufferInfoFailure = 0xE1201044;
inline constexpr qk::DWORD ecDriverBadAllocation = 0xE1201045;
inline constexpr qk::DWORD ecDriverBadInputRoutine = 0xE1201046;
inline constexpr qk::DWORD ecDriverBadInputFinalizedRoutine = 0xE1201047;
inline constexpr qk::DWORD ecDriverBadOutputRoutine = 0xE1201048;
inline constexpr qk::DWORD ecDriverBadOutputFinalizedRoutine = 0xE1201049;
inline constexpr qk::DWORD ecDriverBadDriverMajorVersion = 0xE120104A;
inline constexpr qk::DWORD ecDriverOverwrittenString = 0xE120104B;
inline constexpr qk::DWORD ecDriverOverwrittenBuffer = 0xE120104C;
inline constexpr qk::DWORD ecDriverRequestForLessMemory = 0xE120104D;
inline constexpr qk::DWORD ecDriverSecondRequestForAllocation = 0xE120104E;
inline constexpr qk::DWORD ecIndexOutOfRange = 0xE1201401;
inline constexpr qk::DWORD ecStrToNumFailed = 0xE1201402;
// Distinct from ecBadQKXPassword (0x1410); code that reacts to any wrong password has to compare
// with both.
inline constexpr qk::DWORD ecBadPassword = 0xE1201406;
inline constexpr qk::DWORD ecFileFormatSourceBufferCollision = 0xE1201407;
inline constexpr qk::DWORD ecSourceTextBufferIsReadOnly = 0xE1201408;
inline constexpr qk::DWORD ecFileIsEmpty = 0xE1201409;
inline constexpr qk::DWORD ecBadDWXVersion = 0xE120140A;
inline constexpr qk::DWORD ecBadDWXFile = 0xE120140B;
inline constexpr qk::DWORD ecUnableToRunDWX = 0xE120140C;
inline constexpr qk::DWORD ecBadQKXFileSignature = 0xE120140D;
inline constexpr qk::DWORD ecBadQKXFileVersion = 0xE120140E;
inline constexpr qk::DWORD ecUnknownQKXFileVersion = 0xE120140F;
inline constexpr qk::DWORD ecBadQKXPassword = 0xE1201410;
inline constexpr qk::DWORD ecUnableToRunQKX_AppIsRunning = 0xE1201413;
inline constexpr qk::DWORD ecPrepareCompileEmptyText = 0xE120141E;
inline constexpr qk::DWORD ecPrepareCompileScanBlocksFails = 0xE120141F;
inline constexpr qk::DWORD ecUnknownIdentifier = 0xE1201420;
inline constexpr qk::DWORD ecInvalidIdentifier = 0xE1201421;
inline constexpr qk::DWORD ecIdentifierRedefined = 0xE1201422;
inline constexpr qk::DWORD ecIdentifierRequiresQualification = 0xE1201423;
inline constexpr qk::DWORD ecAnotherUnqualifiedIdentifierAlreadyExists = 0xE1201424;
inline constexpr qk::DWORD ecUnknownIdentifierSection = 0xE1201425;
inline constexpr qk::DWORD ecChannelWithSameDriverNumberAlreadyExists = 0xE1201426;
inline constexpr qk::DWORD ecSynchronizedSectionIsNotShared = 0xE1201427;
inline constexpr qk::DWORD ecTypeMismatch = 0xE1201428;
inline constexpr qk::DWORD ecUnknownCalledInstrument = 0xE1201432;
inline constexpr qk::DWORD ecUnknownMessageReceiver = 0xE1201433;
inline constexpr qk::DWORD ecUnknownSection = 0xE120143C;
inline constexpr qk::DWORD ecUnknownModule = 0xE120143D;
inline constexpr qk::DWORD ecUnableToRunProjectNotCompiled = 0xE120143F;
inline constexpr qk::DWORD ecSynchronizedSectionMustHaveAccessRightsDefined = 0xE1201450;
inline constexpr qk::DWORD ecExternalSectionShouldHaveAccessRightDefined = 0xE1201451;
inline constexpr qk::DWORD ecNoServerDefined = 0xE1201452;
inline constexpr qk::DWORD ecNoNextServerAvailable = 0xE1201453;
inline constexpr qk::DWORD ecUnknownConnectMethod = 0xE1201454;
inline constexpr qk::DWORD ecUnknownClient = 0xE1201456;
inline constexpr qk::DWORD ecClientNotOpened = 0xE1201457;
inline constexpr qk::DWORD ecClientAlreadyExists = 0xE1201458;
inline constexpr qk::DWORD ecConnectEmptyClientItems = 0xE1201459;
inline constexpr qk::DWORD ecConnectBadClientItemsStream = 0xE120145A;
inline constexpr qk::DWORD ecUnexpectedClientStubState = 0xE120145B;
inline constexpr qk::DWORD ecIllegalOpenRemoteServer = 0xE120145C;
inline constexpr qk::DWORD ecIllegalOpenLocalServer = 0xE120145D;
inline constexpr qk::DWORD ecOpenedHintBadLength = 0xE120145E;
inline constexpr qk::DWORD ecClientIsUnableToConfirmAlarms = 0xE120145F;
inline constexpr qk::DWORD ecUnexpectedOpeningState = 0xE1201460;
inline constexpr qk::DWORD ecQueryElementsError = 0xE1201461;
inline constexpr qk::DWORD ecQueryElementsErrorIdConflict = 0xE1201462;
inline constexpr qk::DWORD ecQueryElementsErrorAddElement = 0xE1201463;
// The ecQueryMatch codes form two groups: 0x1464 to 0x1467 here, and 0x1504 and 0x1505 for
// instruments further down.
inline constexpr qk::DWORD ecQueryMatchError = 0xE1201464;
inline constexpr qk::DWORD ecQueryMatchBadNumberOfElements = 0xE1201465;
inline constexpr qk::DWORD ecQueryMatchBadKindOrType = 0xE1201466;
inline constexpr qk::DWORD ecQueryMatchBadArrayRange = 0xE1201467;
inline constexpr qk::DWORD ecPassiveSetDueToKeepAliveFailure = 0xE120146A;
inline constexpr qk::DWORD ecUnableToConnectPassiveSynchronizedSection = 0xE120146B;
inline constexpr qk::DWORD ecUnsupportedClientType = 0xE120146E;
inline constexpr qk::DWORD ecAutomaticSelectionDisabledAndNoServerIsPrepared = 0xE120146F;
inline constexpr qk::DWORD ecConstantCannotBeSynchronized = 0xE1201470;
inline constexpr qk::DWORD ecUnableToAllocateBuffer = 0xE1201482;
inline constexpr qk::DWORD ecDriverBufferAllocatedFailed = 0xE1201483;
inline constexpr qk::DWORD ecEvaluateDuringCreateRunData = 0xE1201484;
inline constexpr qk::DWORD ecUnableToStoreValue = 0xE1201485;
inline constexpr qk::DWORD ecUnableToSetValue = 0xE1201486;
inline constexpr qk::DWORD ecBadValueIndex = 0xE1201487;
inline constexpr qk::DWORD ecBadElementIndex = 0xE1201488;
inline constexpr qk::DWORD ecBackupNotFound = 0xE120148A;
inline constexpr qk::DWORD ecBackupBadBackupDescriptor = 0xE120148B;
inline constexpr qk::DWORD ecBackupBadSectionDescriptor = 0xE120148C;
inline constexpr qk::DWORD ecBackupCreateOpenCollision = 0xE120148E;
inline constexpr qk::DWORD ecBackupUnableToAllocateSection = 0xE120148F;
inline constexpr qk::DWORD ecBackupUnableToAllocateItem = 0xE1201490;
inline constexpr qk::DWORD ecBackupUnableToAllocateValue = 0xE1201491;
inline constexpr qk::DWORD ecBackupFileCorrupted = 0xE1201493;
inline constexpr qk::DWORD ecBackupUnsupportedFileVersion = 0xE1201494;
inline constexpr qk::DWORD ecBackupOpenNotAllowedDuringCreating = 0xE1201495;
inline constexpr qk::DWORD ecBackupOpenIdentifierCorrupted = 0xE1201499;
inline constexpr qk::DWORD ecUnableToDeleteRequiredAttribute = 0xE12014C9;
inline constexpr qk::DWORD ecUnableToSwitchToGraphicsEditor = 0xE12014D2;
inline constexpr qk::DWORD ecTimerNameRedefined = 0xE12014D3;
inline constexpr qk::DWORD ecPanelNameRedefined = 0xE12014D4;
inline constexpr qk::DWORD ecDBGenericError = 0xE12014E6;
inline constexpr qk::DWORD ecDBInternalError_InvalidBuffer = 0xE12014E7;
inline constexpr qk::DWORD ecDBInternalError_InvalidSemantics = 0xE12014E8;
inline constexpr qk::DWORD ecDBError_ConnectionLost = 0xE12014E9;
inline constexpr qk::DWORD ecDBPrepareDataNothingToRead = 0xE12014EE;
inline constexpr qk::DWORD ecDBPrepareDataBadType = 0xE12014EF;
inline constexpr qk::DWORD ecDBUnableToPerformRemoteCallInLocalSection = 0xE12014F0;
inline constexpr qk::DWORD ecQueryMatchBadNumberOfInstruments = 0xE1201504;
inline constexpr qk::DWORD ecQueryMatchBadInstrumentName = 0xE1201505;
inline constexpr qk::DWORD ecQueryInstrumentsError = 0xE1201506;
inline constexpr qk::DWORD ecQueryMethodsError = 0xE1201507;
inline constexpr qk::DWORD ecQueryMethodsBadStream = 0xE1201508;
inline constexpr qk::DWORD ecQueryMethodsMethodUnknown = 0xE1201509;
inline constexpr qk::DWORD ecQueryMethodsBadInstrumentHandle = 0xE120150A;
inline constexpr qk::DWORD ecBadNumberOfParametersReceived = 0xE120150B;
// For IsOutcomeUnknown this is an ordinary failure, as is ecGenericInvokeFailure: the sender may
// take it that the call had no effect.
inline constexpr qk::DWORD ecCallDiscardedByServer = 0xE120150C;
inline constexpr qk::DWORD ecGenericInvokeFailure = 0xE120150D;
// A call or a write that went out and whose end its sender cannot know:
// its time ran out while it was on its way or running, or the connection
// ended after the send. It may have taken effect or not; a failure
// (any other error) means that nothing took effect.
inline constexpr qk::DWORD ecCallOutcomeUnknown = 0xE120150E;
// The counterpart for writes, one above the code for calls. IsOutcomeUnknown names both, and a
// further code of this kind has to be added there as well.
inline constexpr qk::DWORD ecWriteOutcomeUnknown = 0xE120150F;
inline constexpr qk::DWORD ecInternalRemapInstrument = 0xE12017E8;


// Whether the code tells an outcome its sender cannot know (above).
constexpr bool IsOutcomeUnknown(qk::DWORD code) {
  // Two exact comparisons, so the neighbour 0xE120150D gives false. Timeout codes such as
  // resTI_Timeout give false too. True means that repeating the call or write could make it take
  // effect twice. False is no sign of failure by itself, because codes of families 2 and 6 also
  // give false.
  return code == ecCallOutcomeUnknown || code == ecWriteOutcomeUnknown;
}

}  // namespace qk_err
