// What the compiler's reading of instrument sections shares with its
// callers: the reading flags of ReadInstrument, the engine mode bits it
// reads and sets, and the elements of the compiler's instrument lists
// (the framework list, the background, invisible and deferred views, the
// instruments the kernel times).
//
// Ownership: list elements hold instruments and views they do not own;
// the compiler frees the elements (DeallocateData) and destroys what the
// lists stand for as that operation says. Threads: the GUI thread.
#pragma once

#include "qk/types.h"
#include "utilkit/list.h"

namespace view {
class CView;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_comp {

using qk::DWORD;

// --- Reading flags of ReadInstrument -------------------------------------------------------
inline constexpr DWORD rfTimerClasses = 1u << 0;     // timers and groups (the `timer` block)
inline constexpr DWORD rfOtherClasses = 1u << 1;     // the others, `window` allowed (the `instrument` block)
inline constexpr DWORD rfRegister = 1u << 2;         // name checks and every registration
inline constexpr DWORD rfFinalize = 1u << 3;         // ReadFinalized, and InstrumentRegistered with rfRegister
inline constexpr DWORD rfStrict = 1u << 4;           // any error fails, no recovery
inline constexpr DWORD rfRegisterFirst = 1u << 5;    // first with the visual owner
inline constexpr DWORD rfFirstWhenMarked = 1u << 6;  // first when OptionFlags bit 12 is set
// The flags of the two blocks.
inline constexpr DWORD kInstrumentBlockReading = rfOtherClasses | rfRegister | rfFinalize;  // 14
inline constexpr DWORD kTimerBlockReading = rfTimerClasses | rfRegister | rfFinalize;       // 13

// --- Engine mode bits of instrument sections ------------------------------------------------
inline constexpr DWORD kModeSmallDevice = 1u << 0;    // compiled for the small-device runtime
inline constexpr DWORD kModeFullEdit = 1u << 3;       // a full compile for the development environment
inline constexpr DWORD kModeStartupRead = 1u << 19;   // a `startup` instrument was read
inline constexpr DWORD kModeTerminateRead = 1u << 20; // a `terminate` instrument was read

// An instrument of the framework list.
class CFrameworkListElem : public vlist::CBListElem {
 public:
  qk_vinst::CInstrument* Instrument = nullptr;
};

// An instrument of a list (the kernel-timed instruments).
class CInstrListElem : public vlist::CListElem {
 public:
  qk_vinst::CInstrument* Instrument = nullptr;
};

// A view of a list (background, invisible, deferred views).
class CViewListElem : public vlist::CListElem {
 public:
  view::CView* View = nullptr;
};

}  // namespace qk_comp
