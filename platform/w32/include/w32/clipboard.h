// Global memory blocks and the process-wide clipboard.
//
// The clipboard holds one global memory block per format. It works without
// any GUI: the store lives in this process. The GUI layer connects it to
// the desktop's clipboard through a hook (SetClipboardHook): the hook is
// asked for the desktop's text, picture and blocks of registered formats
// when the clipboard is opened, and is given them when a change is closed,
// so that another program of the system pastes what this one copied.
// Registered formats travel by their names: their numbers belong to the
// process that registered them. Without a hook the clipboard is private to
// the process.
//
// Text formats are converted on demand, as the platform does it: a
// clipboard holding CF_TEXT (code page 1250) also offers CF_UNICODETEXT
// (UTF-16), and the other way round.
//
// Only one thread at a time may have the clipboard open; OpenClipboard in
// another thread fails with ERROR_ACCESS_DENIED until it is closed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "qk/types.h"
#include "w32/msgbox.h"

namespace w32 {

// Error numbers of this header (not in errors.h).
inline constexpr qk::DWORD ERROR_NOT_LOCKED = 158;
inline constexpr qk::DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

using qk::BOOL;
using qk::UINT;
using qk::WCHAR;

// --- Global memory blocks ----------------------------------------------------
// An HGLOBAL is a handle value, never a pointer: unknown or released values
// are refused with ERROR_INVALID_HANDLE.
struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of bytes (0 bytes is allowed); null with ERROR_NOT_ENOUGH_MEMORY.
// The contents are always zero-filled here.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's address; every lock needs an unlock. Null for a bad handle.
void* GlobalLock(HGLOBAL mem);
// FALSE once the lock count is back at 0 (with ERROR_SUCCESS), or for a
// block that was not locked (ERROR_NOT_LOCKED).
BOOL GlobalUnlock(HGLOBAL mem);
std::size_t GlobalSize(HGLOBAL mem); // 0 for a bad handle
// Null on success; the handle itself when it was not a block. A block owned
// by the clipboard is not released (the clipboard frees it).
HGLOBAL GlobalFree(HGLOBAL mem);
// Number of blocks held (for leak checks in tests).
std::size_t GlobalBlockCount();

// --- Clipboard ------------------------------------------------------------------
inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_OEMTEXT = 7;
// A packed device-independent bitmap: header, colour table, rows.
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_UNICODETEXT = 13;

// Opens the clipboard for the calling thread (owner may be null). Opening
// it again from the same thread succeeds.
BOOL OpenClipboard(HWND owner);
// FALSE with ERROR_CLIPBOARD_NOT_OPEN when this thread has not opened it.
BOOL CloseClipboard();
// Releases every block on the clipboard. Needs the clipboard open.
BOOL EmptyClipboard();
// Puts a block on the clipboard, which then owns it (a block of the same
// format is released). Needs the clipboard open; answers the block, or
// null (ERROR_CLIPBOARD_NOT_OPEN, ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER
// for a null block: delayed rendering is not supported).
HGLOBAL SetClipboardData(UINT format, HGLOBAL mem);
// The clipboard's block of that format (still owned by the clipboard), or
// null. Needs the clipboard open.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// A private format of a name: the same number for the same name (case does
// not count) for the life of the process, from 0xC000 up; 0 for a null or
// empty name (ERROR_INVALID_PARAMETER) or when the range is used up.
inline constexpr UINT kFirstRegisteredFormat = 0xC000;
inline constexpr UINT kLastRegisteredFormat = 0xFFFF;
UINT RegisterClipboardFormatA(const char* name);

// The connection to a desktop clipboard. `fetch` is asked when the clipboard
// is opened: it answers true and sets *text to the desktop's current text
// (empty when the desktop holds no text), or false to keep this layer's
// contents. `publish` receives the text (UTF-16, with its length) after a
// change has been closed; a null text means the clipboard was emptied.
// Either may be null. The hooks are called without the clipboard's lock
// held; the publishing hooks of one change are called together under a
// lock of their own, so two threads' publications never interleave (a
// publishing hook must not close the clipboard). Answers the previous hook.
// fetchDib and publishDib do the same for a packed bitmap (CF_DIB): fetchDib
// answers true with the desktop's picture as a packed bitmap (empty when
// it holds none), false to keep this layer's; publishDib receives the
// clipboard's packed bitmap after a change (null when it holds none).
// fetchFormats and publishFormats do the same for the blocks of registered
// formats: fetchFormats answers true with the desktop's blocks (none when
// it holds none), which then replace this layer's, false to keep this
// layer's; publishFormats receives the clipboard's blocks after a change
// (count 0 when it holds none). After a change the hooks are called in
// the order publish, publishDib, publishFormats, so a desktop layer may
// take the last as the end of one publication.
struct ClipboardFormatBlock {
  std::string name;  // as registered, in capitals
  std::vector<unsigned char> bytes;
};
struct ClipboardHook {
  bool (*fetch)(std::u16string* text);
  void (*publish)(const WCHAR* text, std::size_t length);
  bool (*fetchDib)(std::vector<unsigned char>* dib) = nullptr;
  void (*publishDib)(const void* dib, std::size_t size) = nullptr;
  bool (*fetchFormats)(std::vector<ClipboardFormatBlock>* blocks) = nullptr;
  void (*publishFormats)(const ClipboardFormatBlock* blocks, std::size_t count) = nullptr;
};
ClipboardHook SetClipboardHook(ClipboardHook hook);

} // namespace w32
