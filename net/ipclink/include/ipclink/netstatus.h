// Status codes, enumerations and private message numbers of the network
// connections.
//
// Results are 32-bit: 0 success; platform socket and Win32 error numbers as
// they come; and the codes below (0x2120xxxx done, 0x6120xxxx informative,
// 0xE120xxxx errors).
#pragma once

#include "qk/types.h"

namespace vnet {

using qk::DWORD;

// --- Status codes -------------------------------------------------------------
inline constexpr DWORD stPlaceGiven = 0x21200001;         // buffer place given in full
inline constexpr DWORD stPlaceSmaller = 0x21200002;       // buffer place given, smaller than asked
inline constexpr DWORD stQueuedFromCaller = 0x21200004;   // data queued from the caller's memory
inline constexpr DWORD stBufferDone = 0x21200005;         // buffer sent or consumed completely
inline constexpr DWORD stBufferPartly = 0x21200006;       // buffer partly sent or consumed
inline constexpr DWORD stAuthorized = 0x2120000A;         // authorised
inline constexpr DWORD stProcessed = 0x21200011;          // received data processed
inline constexpr DWORD stNotConnected = 0x61200009;       // initialised, not connected
inline constexpr DWORD stAskAuthorization = 0x6120000B;   // authorisation must be asked for
inline constexpr DWORD stNothingToSend = 0x6120000F;      // nothing to send now
inline constexpr DWORD stReceiverKeeps = 0x61200010;      // the receiver keeps the data; pause
inline constexpr DWORD stNeedMore = 0x61200012;           // more data needed
inline constexpr DWORD stTerminated = 0x61200014;         // terminated
inline constexpr DWORD stTerminateDeferred = 0x61200015;  // termination waits for queued data
inline constexpr DWORD stTerminatedError = 0x61200016;    // terminated after an error
inline constexpr DWORD stTerminatedReconnect = 0x61200017;  // terminated for a reconnection
inline constexpr DWORD stNotTimeoutTimer = 0x61200018;    // not a time-out timer
inline constexpr DWORD stQueueFull = 0xE1200007;          // send queue full
inline constexpr DWORD stAuthorizationRefused = 0xE120000C;
inline constexpr DWORD stTimeout = 0xE1200019;            // time-out
// A site key's link failed: a record failed its check, the handshake or the
// peer's hello was refused, or the key is too weak (linkkey.h). The
// connection ends with this error (foReceive or foSend).
inline constexpr DWORD stLinkBroken = 0xE120001A;

// Error given when a peer sends bytes that are not a valid frame (an unknown
// frame type, an internal message of impossible length); the connection ends
// with foReceive and this error. Win32's ERROR_INVALID_DATA.
inline constexpr DWORD stBadFrame = 13;

// 0 and 0x8000..0x3FFFFFFF.
constexpr bool IsSuccess(DWORD code) { return code == 0 || (code >= 0x8000 && code <= 0x3FFFFFFF); }
// 1..0x7FFF and every code with the top bit set.
constexpr bool IsError(DWORD code) { return (code >= 1 && code <= 0x7FFF) || (code & 0x80000000u) != 0; }

// --- Termination reasons and flow directions ----------------------------------
enum TFlowOperation : DWORD {
  foNone = 0,
  foUser = 1,
  foResolve = 2,
  foConnectTimeout = 3,
  foReconnect = 4,
  foValidationTimeout = 5,
  foAuthorization = 6,
  foSelect = 7,
  foConnect = 8,
  foClose = 9,
  foReceive = 10,
  foSend = 11,
  foWatchDog = 12,
};

// --- Flow actions -----------------------------------------------------------
enum TFlowAction : DWORD {
  faNone = 0,
  faReadable = 1,
  faWritable = 2,
  faWouldBlock = 3,
  faDrained = 4,
  faPending = 5,
  faDefer = 6,
  faKick = 7,
  faResume = 8,
  faPause = 9,
};

// --- Timers -------------------------------------------------------------------
enum TTimerIdentifier : DWORD {
  tiNone = 0,
  tiSend = 1,
  tiKeepAlive = 2,
  tiValidation = 3,
  tiConnect = 4,
  tiWatchDog = 5,
  tiAuthorization = 6,
  tiHeldAnswer = 7,  // server: a held authorisation answer is due (auth.h)
  tiLinkHandshake = 8,  // a site key's link is not keyed yet (linkkey.h)
};

// --- Parameters -----------------------------------------------------------------
enum TParameterIdentifier : DWORD {
  piAuthorizationAttempts = 1,
  piSendQueueLimit = 2,
};

// --- Connection options -----------------------------------------------------------
inline constexpr DWORD coCipher = 0x1;
inline constexpr DWORD coNotifyManager = 0x2;
inline constexpr DWORD coSelfRelease = 0x4;
inline constexpr DWORD coFramed = 0x8;
inline constexpr DWORD coReleaseSent = 0x10;
inline constexpr DWORD coZeroCopy = 0x20;
inline constexpr DWORD coDelayedSend = 0x40;
inline constexpr DWORD coImmediateSend = 0x80;
inline constexpr DWORD coAuthorization = 0x100;
inline constexpr DWORD coKeepAlive = 0x200;
inline constexpr DWORD coTimeouts = 0x400;
inline constexpr DWORD coDefault = coSelfRelease | coFramed | coReleaseSent | coDelayedSend;  // 0x5C

// --- Connection status bits ----------------------------------------------------------
inline constexpr DWORD csAddressKnown = 0x4;
inline constexpr DWORD csConnecting = 0x8;
inline constexpr DWORD csConnected = 0x10;
inline constexpr DWORD csValidated = 0x20;
inline constexpr DWORD csForeign = 0x40;
inline constexpr DWORD csReady = 0x80;
inline constexpr DWORD csSendPending = 0x100;
inline constexpr DWORD csSendAfterReady = 0x200;
inline constexpr DWORD csSendPaused = 0x400;
inline constexpr DWORD csSendBlocked = 0x800;
inline constexpr DWORD csSendDelay = 0x1000;
inline constexpr DWORD csReceiving = 0x10000;
inline constexpr DWORD csReceivePaused = 0x20000;
inline constexpr DWORD csReceiveBlocked = 0x40000;
inline constexpr DWORD csInReceive = 0x80000;
inline constexpr DWORD csReceiveAgain = 0x100000;
inline constexpr DWORD csWatchDog = 0x400000;
inline constexpr DWORD csKeepAliveOutstanding = 0x800000;
inline constexpr DWORD csClosePending = 0x1000000;
inline constexpr DWORD csClosedByPeer = 0x2000000;
inline constexpr DWORD csReceiveInto = 0x8000000;
inline constexpr DWORD csReceiveIntoCaller = 0x10000000;
inline constexpr DWORD csResolving = 0x20000000;
inline constexpr DWORD csServerSide = 0x40000000;
inline constexpr DWORD csOwnCipherer = 0x80000000;

// --- Init flags -----------------------------------------------------------------------
inline constexpr DWORD ifAccepted = 0x1;
inline constexpr DWORD ifConnect = 0x2;
inline constexpr DWORD ifConnectArgument = 0x4;
inline constexpr DWORD ifBlockingConnect = 0x8;
inline constexpr DWORD ifLargeThread = 0x10;

// --- Window messages of connections, the resolver and the IP server ---------------------
inline constexpr qk::UINT WM_TIMER_ = 275;
inline constexpr qk::UINT cmSetTimer = 1188;       // counted: wParam ms, lParam timer variable
inline constexpr qk::UINT cmKillTimer = 1189;      // counted: lParam timer
inline constexpr qk::UINT cmSocket = 1190;         // socket notification
inline constexpr qk::UINT cmClose = 1191;          // the peer's close goes ahead
inline constexpr qk::UINT cmSendDelay = 1192;      // start the send delay
inline constexpr qk::UINT cmTimerTick = 1193;      // a timer's tick (wParam 1: send now)
inline constexpr qk::UINT cmSendKick = 1194;       // send what is queued
inline constexpr qk::UINT cmReceiveAgain = 1195;   // repeat faReadable
inline constexpr qk::UINT cmTerminate = 1197;      // counted: wParam reason, lParam error
inline constexpr qk::UINT cmResolved = 1208;       // resolver answer: wParam error, lParam 1 or 3
inline constexpr qk::UINT cmSrvLink = 1288;        // IP server: link a listen socket
inline constexpr qk::UINT cmSrvForgetPort = 1289;  // IP server: forget by port and type
inline constexpr qk::UINT cmSrvForgetSocket = 1290;  // IP server: forget by socket

}  // namespace vnet
