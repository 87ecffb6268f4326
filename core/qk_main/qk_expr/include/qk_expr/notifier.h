// The data element notifier: the engine's register of notification
// receivers. It keeps one receiver table per group of notification kinds,
// decides for each notification which receivers it concerns (by kind, by a
// given element or section, by long name, or by masks on the element's
// kind bits), brackets the notifications of one burst with start and end
// calls on each receiver, and keeps the chain of elements whose change
// activates instruments, which it activates through their kernels.
//
// Ownership: receivers stay owned by their creators; a record owns its
// long-name string. Threads: registration and notification run on the GUI
// thread; ActivateInstruments takes each kernel's critical section while it
// marks instruments and leaves it before waking that kernel. Errors: a
// registration that cannot be kept (matching by text, a full table) gets
// kNoReceiver; a handle not in use is ignored by ForgetReceiver.
#pragma once

#include "qk/types.h"
#include "qk_expr/element.h"
#include "qk_expr/notify.h"
#include "qk_net/utc.h"
#include "utilkit/blockpool.h"
#include "utilkit/dstring.h"

namespace qk_expr {

class CExpressionEngine;

// Notification kinds and their groups.
inline constexpr TDENotifyKind denkValues = 1;
inline constexpr TDENotifyKind denkHistory = 2;
inline constexpr TDENotifyKind denkHistory2 = 3;
inline constexpr DWORD kNotifyGroupCount = 4;
inline constexpr DWORD kLastNotifyKind = 6;

// Group flags.
inline constexpr DWORD ngHasReceivers = 1u << 9;
inline constexpr DWORD ngImmediate = 1u << 10;
inline constexpr DWORD ngStarted = 1u << 11;

// Receiver record flags (bit k for k = 1..6: the receiver wants kind k).
inline constexpr DWORD rdStarted = 1u << 11;
inline constexpr DWORD rdByElement = 1u << 12;
inline constexpr DWORD rdBySection = 1u << 13;
inline constexpr DWORD rdIdentity = 1u << 14;
inline constexpr DWORD rdLongName = 1u << 15;
inline constexpr DWORD rdText = 1u << 16;

// Receiver handles: group in the top byte, block index in the low 24 bits.
using TReceiverHandle = DWORD;
inline constexpr TReceiverHandle kNoReceiver = 0xFFFFFFFF;
inline constexpr DWORD kReceiverIndexMask = 0x00FFFFFF;
inline constexpr DWORD kReceiverGroupShift = 24;
inline constexpr DWORD kReceiverPoolBlocks = 32;
inline constexpr DWORD kReceiverPoolGrowth = 64;
inline constexpr DWORD kLongNameHigh = 128;

struct CReceiverData {
  DWORD Flags = 0;
  CDataElementNotifyReceiver* Receiver = nullptr;
  void* Target = nullptr;  // element or section (rdIdentity), owned TDStringA (rdLongName)
  DWORD AllMask = 0;
  DWORD AnyMask = 0;
  DWORD NoneMask = 0;

  // Frees the long-name string.
  void Done();
  // Whether a notification of kind about element (null: none) concerns
  // this receiver, and as which kind it is delivered.
  bool MatchAndConvertNotifyKind(TDENotifyKind kind, CDataElement* element, TDENotifyKind& delivered);
};

struct TNotifyGroup {
  DWORD Flags = 0;
  utilkit::CBlockPoolEx Receivers;
  qk_def::CUTC EventTime;
  DWORD EngineBursts = 0;
  DWORD OtherBursts = 0;
};

class CDataElementNotifier {
 public:
  CExpressionEngine* Engine = nullptr;
  CDataElementChain ChangeChain;  // selector 2
  TNotifyGroup Groups[kNotifyGroupCount];

  CDataElementNotifier() { ChangeChain.Selector = dechChange; }
  ~CDataElementNotifier() { Done(false); }
  CDataElementNotifier(const CDataElementNotifier&) = delete;
  CDataElementNotifier& operator=(const CDataElementNotifier&) = delete;

  void Init(CExpressionEngine* engine);
  // Disposes every receiver record; unless keepPools, frees the tables.
  void Done(bool keepPools);

  // Exactly one of element, longName, text is used (in that order); with
  // none, the masks filter. kNoReceiver for a text or a full table.
  TReceiverHandle RegisterReceiver(TDENotifyKind kind, CDataElementNotifyReceiver* receiver, bool bySection,
                                   void* element, const char* longName, const char* text, DWORD anyMask,
                                   DWORD noneMask, DWORD allMask);
  void ForgetReceiver(TReceiverHandle& handle);
  void StartDENotifying(bool fromEngine, TDENotifyKind kind, bool immediate, void* data);
  void DENotify(bool fromEngine, TDENotifyKind kind, CDataElement* element, void* data);
  void DENotified(bool fromEngine, TDENotifyKind kind);
  void RegisterDataChange(CDataElement* element);
  void ActivateInstruments();
  void ParseReceivers(TDENotifyKind kind, bool start, bool notify, bool finish, void* data, CDataElement* element);

  // The group (0-based) of a valid kind; kNotifyGroupCount for others.
  static DWORD GroupOf(TDENotifyKind kind);
};

}  // namespace qk_expr
