// The DDE message protocol: message numbers, the layouts of its blocks,
// global atoms and packed message parameters, with Win32's names.
//
// Windows exchange WM_DDE_* messages through w32's queues (PostMessageW,
// SendMessageTimeoutW to HWND_BROADCAST for an initiate). Item, topic and
// application names travel as global atoms; data, options and commands as
// global memory blocks (w32::GlobalAlloc); two values that do not fit one
// lParam travel packed (PackDDElParam).
//
// Threads: every function may be called from any thread; the atom table
// and the table of packed parameters are process-wide, each under its own
// lock. Errors: failures answer 0 (or FALSE) and set the last error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qk/types.h"
#include "w32/clipboard.h"
#include "w32/errors.h"
#include "w32/message.h"

namespace w32 {

using qk::BOOL;
using qk::LPARAM;
using qk::UINT;
using qk::UINT_PTR;
using qk::WORD;

// --- Messages ------------------------------------------------------------------
inline constexpr UINT WM_DDE_FIRST = 0x03E0;
inline constexpr UINT WM_DDE_INITIATE = WM_DDE_FIRST;
inline constexpr UINT WM_DDE_TERMINATE = WM_DDE_FIRST + 1;
inline constexpr UINT WM_DDE_ADVISE = WM_DDE_FIRST + 2;
inline constexpr UINT WM_DDE_UNADVISE = WM_DDE_FIRST + 3;
inline constexpr UINT WM_DDE_ACK = WM_DDE_FIRST + 4;
inline constexpr UINT WM_DDE_DATA = WM_DDE_FIRST + 5;
inline constexpr UINT WM_DDE_REQUEST = WM_DDE_FIRST + 6;
inline constexpr UINT WM_DDE_POKE = WM_DDE_FIRST + 7;
inline constexpr UINT WM_DDE_EXECUTE = WM_DDE_FIRST + 8;
inline constexpr UINT WM_DDE_LAST = WM_DDE_EXECUTE;

// --- Block layouts ---------------------------------------------------------------
// Each block starts with one 16-bit flags word; the bits are named below so
// that code reads and writes the word rather than relying on bit-field
// order. DDEADVISE, DDEDATA and DDEPOKE go on with a 16-bit clipboard
// format; DDEDATA and DDEPOKE then hold the value.
struct DDEACK {
  unsigned short bAppReturnCode : 8, reserved : 6, fBusy : 1, fAck : 1;
};
struct DDEADVISE {
  unsigned short reserved : 14, fDeferUpd : 1, fAckReq : 1;
  short cfFormat;
};
struct DDEDATA {
  unsigned short unused : 12, fResponse : 1, fRelease : 1, reserved : 1, fAckReq : 1;
  short cfFormat;
  qk::BYTE Value[1];
};
struct DDEPOKE {
  unsigned short unused : 13, fRelease : 1, fReserved : 2;
  short cfFormat;
  qk::BYTE Value[1];
};

// Bits of the flags word.
inline constexpr WORD DDE_APPSTATUS = 0x00FF;  // bAppReturnCode of DDEACK
inline constexpr WORD DDE_FRESPONSE = 0x1000;  // DDEDATA: the answer to a WM_DDE_REQUEST
inline constexpr WORD DDE_FRELEASE = 0x2000;   // DDEDATA, DDEPOKE: the receiver frees the block
inline constexpr WORD DDE_FBUSY = 0x4000;      // DDEACK
inline constexpr WORD DDE_FDEFERUPD = 0x4000;  // DDEADVISE: notices without data
inline constexpr WORD DDE_FACK = 0x8000;       // DDEACK
inline constexpr WORD DDE_FACKREQ = 0x8000;    // DDEADVISE, DDEDATA
// Bytes before the value of a DDEDATA or DDEPOKE, and the size of a DDEADVISE.
inline constexpr std::size_t DDE_BLOCK_HEADER = 4;

static_assert(sizeof(DDEACK) == 2 && sizeof(DDEADVISE) == 4);

// Reads the flags word and the format of a block's first four bytes.
WORD DdeBlockFlags(const void* block);
WORD DdeBlockFormat(const void* block);
// Writes them.
void DdeSetBlockHeader(void* block, WORD flags, WORD format);

// --- Global atoms ------------------------------------------------------------------
// Atoms are 0xC000 to 0xFFFF. A name holds 1 to 255 characters (code page
// 1250) and compares without regard to case (ASCII letters and the letters
// of code page 1250); the atom keeps the spelling it was first added with.
// Every add counts a reference, every delete takes one back; the atom goes
// with its last reference.
using ATOM = WORD;
inline constexpr ATOM MAXINTATOM = 0xC000;
inline constexpr std::size_t kMaxAtomName = 255;

// The name's atom, one reference more. 0 with ERROR_INVALID_PARAMETER for a
// null, empty or too long name, ERROR_NOT_ENOUGH_MEMORY when the table is full.
ATOM GlobalAddAtomA(const char* name);
// The name's atom without a new reference; 0 with ERROR_FILE_NOT_FOUND.
ATOM GlobalFindAtomA(const char* name);
// Copies the name (cut to size - 1 characters) with its terminator; answers
// the characters copied, 0 with ERROR_INVALID_HANDLE for an unknown atom or
// ERROR_INSUFFICIENT_BUFFER for no buffer.
UINT GlobalGetAtomNameA(ATOM atom, char* buffer, int size);
// Takes back one reference. Answers 0 on success, the atom itself with
// ERROR_INVALID_HANDLE when it is not in the table.
ATOM GlobalDeleteAtom(ATOM atom);

// The number of references an atom holds (0: not in the table). For tests.
UINT GlobalAtomReferences(ATOM atom);

// --- Packed message parameters --------------------------------------------------------
// WM_DDE_ACK, WM_DDE_ADVISE, WM_DDE_DATA and WM_DDE_POKE carry two
// pointer-sized values: the lParam is a checked handle to a pair held by
// this process until FreeDDElParam. WM_DDE_EXECUTE carries its block alone
// (lParam = the high value). The other messages hold two 16-bit words
// (low value in the low word).
LPARAM PackDDElParam(UINT msg, UINT_PTR low, UINT_PTR high);
// FALSE (values 0, ERROR_INVALID_HANDLE) for a packed lParam that is not held.
BOOL UnpackDDElParam(UINT msg, LPARAM lParam, UINT_PTR* low, UINT_PTR* high);
// Lets go of a packed pair; TRUE for the messages that are not packed.
BOOL FreeDDElParam(UINT msg, LPARAM lParam);
// Frees the pair of msgIn and packs the values for msgOut.
LPARAM ReuseDDElParam(LPARAM lParam, UINT msgIn, UINT msgOut, UINT_PTR low, UINT_PTR high);
// True for the messages whose lParam is packed.
bool IsPackedDdeMessage(UINT msg);

// Number of packed pairs held (for leak checks in tests).
std::size_t PackedDDElParamCount();

}  // namespace w32

// --- The user's DDE bus ---------------------------------------------------------------
// Windows of this process exchange DDE messages through w32's queues. Once
// the process joins the bus, windows of the user's other processes on this
// machine that joined it are reached too: an initiate broadcast goes on to
// every such process, and a window of another process appears here as a
// proxy window (a window of this process routed to that process and window)
// that carries every DDE message posted or sent to it. Atoms and blocks
// cross as copies that stay linked with their originals: deleting an atom
// or freeing a block on either side lets go of both, and a block that comes
// back names the original again. A peer that goes away ends the
// conversations of its proxies with WM_DDE_TERMINATE and frees the copies
// it held. Nothing else is reachable: the bus listens on a Unix socket in
// the user's object folder (w32/user_objects.h) and refuses peers of other
// users.
//
// Joining is process-wide and idempotent. FALSE with ERROR_ACCESS_DENIED
// when the object folder is not usable, or with the socket's error.
namespace w32 {
BOOL DdeJoinBus();
// Leaves the bus: no new peers, connections closed (their conversations
// end as with a peer that went away).
void DdeLeaveBus();
bool DdeIsProxyWindow(HWND hwnd);
}  // namespace w32
