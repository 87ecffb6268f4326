// Global memory blocks and the process-wide clipboard.
#include "w32/clipboard.h"
#include "w32/user_objects.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "w32/codepage.h"
#include "w32/errors.h"
#include "fail.h"

namespace w32 {

namespace {

// A block's life runs through g_blocks: while it is there its handle is valid, and erasing it
// invalidates the handle and frees the bytes. The bytes are not resized once the handle is given
// out, so an address from GlobalLock holds until the block is erased.
struct Block {
  std::vector<unsigned char> bytes;
  int locks = 0;
  // True while the clipboard owns the block. GlobalFree then refuses it, and it goes only when its
  // format is released or the clipboard is emptied.
  bool onClipboard = false;
};

// One lock guards the blocks and the clipboard: blocks move between the two.
std::mutex g_mutex;
std::map<std::uintptr_t, Block> g_blocks;
// Handles are keys of g_blocks, not addresses, so a made-up or freed value is looked up and
// refused, never dereferenced.
std::uintptr_t g_nextBlock = 0x4000;

// The clipboard: one block per format, its opener and whether it changed
// since it was opened.
std::map<UINT, std::uintptr_t> g_formats;
// The owner is a thread, not a window; empty means closed.
std::optional<std::thread::id> g_opener;
// The registered format names (in capitals), in the order registered.
std::vector<std::string> g_formatNames;
// Set by EmptyClipboard and SetClipboardData only. Content taken over from the desktop does not
// set it, so opening and closing without a change publishes nothing back.
bool g_changed = false;

// Held while a change is handed to the hooks: publications of two threads
// never interleave.
std::mutex g_publishMutex;

// A fetch that answers false leaves this layer's content as it is; true with an empty result means
// the desktop holds none of it. Callers load each pointer once into a local, so the null check and
// the call see the same hook.
std::atomic<bool (*)(std::u16string*)> g_fetch{nullptr};
std::atomic<void (*)(const WCHAR*, std::size_t)> g_publish{nullptr};
std::atomic<bool (*)(std::vector<unsigned char>*)> g_fetchDib{nullptr};
std::atomic<void (*)(const void*, std::size_t)> g_publishDib{nullptr};
std::atomic<bool (*)(std::vector<ClipboardFormatBlock>*)> g_fetchFormats{nullptr};
std::atomic<void (*)(const ClipboardFormatBlock*, std::size_t)> g_publishFormats{nullptr};

// Needs g_mutex held, and the pointer is good only until the block is erased.
Block* FindBlock(HGLOBAL mem) {
  auto it = g_blocks.find(reinterpret_cast<std::uintptr_t>(mem));
  return it == g_blocks.end() ? nullptr : &it->second;
}

std::uintptr_t NewBlockLocked(std::size_t bytes) {
  std::uintptr_t value = g_nextBlock;
  g_nextBlock += 4;
  if (g_nextBlock >= 0x7FFFFFF0) g_nextBlock = 0x4000;
  // After the counter has wrapped, older blocks may still hold low values. With 0x4000 and 0x4004
  // in use and the counter at 0x4000, the new block gets 0x4008.
  while (g_blocks.count(value))
    value += 4;
  g_blocks[value].bytes.assign(bytes, 0);
  return value;
}

// Erases the block along with the format entry, so a handle got earlier from GetClipboardData
// stops being valid. The free hook is not called.
void ReleaseFormatLocked(UINT format) {
  auto it = g_formats.find(format);
  if (it == g_formats.end()) return;
  g_blocks.erase(it->second);
  g_formats.erase(it);
}

void EmptyLocked() {
  for (auto& [format, value] : g_formats)
    g_blocks.erase(value);
  g_formats.clear();
}

bool OpenedByThisThread() {
  return g_opener && *g_opener == std::this_thread::get_id();
}

// A terminated text block of the format: the text runs up to the first
// terminator within the block.
template <class C> std::basic_string<C> TextOf(const Block& b) {
  // The division drops an incomplete last unit: 5 bytes give 2 UTF-16 units.
  std::size_t n = b.bytes.size() / sizeof(C);
  std::basic_string<C> s(n, C(0));
  if (n) std::memcpy(s.data(), b.bytes.data(), n * sizeof(C));
  std::size_t end = s.find(C(0));
  // Without a terminator the whole block is the text; the search never runs past the block's size.
  if (end != std::basic_string<C>::npos) s.resize(end);
  return s;
}

// The entry for the format is overwritten without releasing an older block, so callers must make
// sure that the format is absent first.
template <class C> std::uintptr_t PutTextLocked(UINT format, const std::basic_string<C>& s) {
  // One unit more for the terminator: "abc" in UTF-16 takes (3 + 1) * 2 = 8 bytes.
  std::uintptr_t value = NewBlockLocked((s.size() + 1) * sizeof(C));
  Block& b = g_blocks[value];
  std::memcpy(b.bytes.data(), s.c_str(), (s.size() + 1) * sizeof(C));
  b.onClipboard = true;
  g_formats[format] = value;
  return value;
}

// The clipboard's text as UTF-16, when it holds any.
const Block* FormatBlockLocked(UINT format) {
  // Finds the block stored under exactly this format, text or not, without conversion. Null when
  // the format is absent.
  auto f = g_formats.find(format);
  if (f == g_formats.end()) return nullptr;
  auto b = g_blocks.find(f->second);
  return b == g_blocks.end() ? nullptr : &b->second;
}

// No value means that neither text format is present, which differs from an empty text;
// CloseClipboard publishes the two differently.
std::optional<std::u16string> TextLocked() {
  if (const Block* w = FormatBlockLocked(CF_UNICODETEXT)) return TextOf<WCHAR>(*w);
  if (const Block* a = FormatBlockLocked(CF_TEXT)) return Cp1250ToUtf16(TextOf<char>(*a));
  return std::nullopt;
}


bool IsRegistered(UINT format) { return format >= kFirstRegisteredFormat; }

// A format name as it is kept: case does not count.
std::string NameKey(std::string name) {
  // Only ASCII letters change; other bytes stay and must match exactly.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// The number of a name in capitals, registered when new; 0 when the range
// is used up.
UINT RegisterLocked(const std::string& key) {
  // A name's position is its format number, so names must never be removed or reordered. The third
  // name registered is kFirstRegisteredFormat + 2.
  for (std::size_t i = 0; i < g_formatNames.size(); ++i)
    if (g_formatNames[i] == key) return kFirstRegisteredFormat + static_cast<UINT>(i);
  // Both ends of the range count. If it ran from 10 to 13, sizes 0 to 3 would pass and a fifth
  // name, at size 4, would be refused.
  if (g_formatNames.size() > kLastRegisteredFormat - kFirstRegisteredFormat) return 0;
  g_formatNames.push_back(key);
  return kFirstRegisteredFormat + static_cast<UINT>(g_formatNames.size() - 1);
}

// The clipboard's blocks of registered formats, by name, in format order.
std::vector<ClipboardFormatBlock> RegisteredBlocksLocked() {
  std::vector<ClipboardFormatBlock> out;
  for (const auto& [format, value] : g_formats) {
    if (!IsRegistered(format)) continue;
    const std::size_t index = format - kFirstRegisteredFormat;
    auto b = g_blocks.find(value);
    // SetClipboardData accepts any nonzero format number, so a block may sit under a number no
    // name was registered for. It has no name to be published under and is left out.
    if (index >= g_formatNames.size() || b == g_blocks.end()) continue;
    out.push_back({g_formatNames[index], b->second.bytes});
  }
  return out;
}

// The desktop's blocks of registered formats take the place of this
// layer's (a name that is empty or cannot be registered is left out).
void TakeRegisteredBlocksLocked(std::vector<ClipboardFormatBlock>& blocks) {
  // The numbers are gathered first because ReleaseFormatLocked erases from g_formats, which would
  // invalidate the iterator of a loop over it.
  std::vector<UINT> mine;
  for (const auto& [format, value] : g_formats)
    if (IsRegistered(format)) mine.push_back(format);
  for (UINT format : mine)
    ReleaseFormatLocked(format);
  for (ClipboardFormatBlock& block : blocks) {
    const std::string key = NameKey(block.name);
    const UINT format = key.empty() ? 0 : RegisterLocked(key);
    if (format == 0) continue;
    // Two names that differ only in case share one number. The later block wins, and the earlier
    // one must be released or it would stay in g_blocks with no format pointing to it.
    ReleaseFormatLocked(format);
    const std::uintptr_t value = NewBlockLocked(0);
    g_blocks[value].bytes = std::move(block.bytes);
    g_blocks[value].onClipboard = true;
    g_formats[format] = value;
  }
}

// Order and letter case count: the same blocks listed differently are taken as new, and their
// handles change.
bool SameBlocks(const std::vector<ClipboardFormatBlock>& a, const std::vector<ClipboardFormatBlock>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].bytes != b[i].bytes) return false;
  return true;
}

} // namespace

namespace {
std::atomic<GlobalFreeHook> g_freeHook{nullptr};
}  // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
  // The limit also keeps huge sizes from the vector, whose std::length_error the handler below
  // would not catch.
  if (bytes > 0x7FFFFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  try {
    std::lock_guard<std::mutex> lock(g_mutex);
    return reinterpret_cast<HGLOBAL>(NewBlockLocked(bytes));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

void* GlobalLock(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = FindBlock(mem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++b->locks;
  // A block of 0 bytes still has an address.
  static unsigned char empty[1];
  return b->bytes.empty() ? empty : b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = FindBlock(mem);
  if (!b) return Fail(ERROR_INVALID_HANDLE);
  if (b->locks == 0) return Fail(ERROR_NOT_LOCKED);
  // Not a failure: as on Win32, the unlock that brings the count to 0 answers FALSE with no error
  // set. After two locks, the first unlock gives 1, the second ends here and a third gives
  // ERROR_NOT_LOCKED.
  if (--b->locks == 0) return Fail(ERROR_SUCCESS);
  return 1;
}

std::size_t GlobalSize(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = FindBlock(mem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A 0-byte block gives 0 too, but leaves the last error untouched.
  return b->bytes.size();
}

// Answers null on success and the handle itself when refused, as on Win32.
HGLOBAL GlobalFree(HGLOBAL mem) {
  std::unique_lock<std::mutex> lock(g_mutex);
  Block* b = FindBlock(mem);
  if (!b || b->onClipboard) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  g_blocks.erase(reinterpret_cast<std::uintptr_t>(mem));
  // g_mutex is not recursive, so it must be released before the hook, which may call back into
  // these functions. The handle is already invalid then and serves the hook only as a key.
  lock.unlock();
  if (auto hook = g_freeHook.load()) hook(mem);
  return nullptr;
}

GlobalFreeHook SetGlobalFreeHook(GlobalFreeHook hook) { return g_freeHook.exchange(hook); }

std::size_t GlobalBlockCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_blocks.size();
}

BOOL OpenClipboard(HWND) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_opener && !OpenedByThisThread()) return Fail(ERROR_ACCESS_DENIED);
    // Opens are not counted: a second one by the same thread fetches nothing, keeps g_changed, and
    // is ended by the same single CloseClipboard.
    if (OpenedByThisThread()) return 1;
    // The clipboard is claimed before the fetches, which run without g_mutex. Other threads are
    // refused meanwhile, so the formats cannot change between the separate locked steps below.
    g_opener = std::this_thread::get_id();
    g_changed = false;
  }
  // Take over what the desktop holds now.
  if (auto fetch = g_fetch.load()) {
    std::u16string text;
    if (fetch(&text)) {
      std::lock_guard<std::mutex> lock(g_mutex);
      std::optional<std::u16string> mine = TextLocked();
      // Equal text leaves everything in place, so handles and the other formats survive. A
      // different text means new content from elsewhere, and all formats are dropped with the old
      // text.
      if (!mine || *mine != text) {
        EmptyLocked();
        if (!text.empty()) PutTextLocked(CF_UNICODETEXT, text);
      }
    }
  }
  // Must follow the text step, which may empty the whole clipboard and would take a bitmap fetched
  // earlier with it.
  if (auto fetchDib = g_fetchDib.load()) {
    std::vector<unsigned char> dib;
    if (fetchDib(&dib)) {
      std::lock_guard<std::mutex> lock(g_mutex);
      const Block* mine = FormatBlockLocked(CF_DIB);
      if (!mine || mine->bytes != dib) {
        ReleaseFormatLocked(CF_DIB);
        if (!dib.empty()) {
          const std::uintptr_t value = NewBlockLocked(dib.size());
          g_blocks[value].bytes = std::move(dib);
          g_blocks[value].onClipboard = true;
          g_formats[CF_DIB] = value;
        }
      }
    }
  }
  if (auto fetchFormats = g_fetchFormats.load()) {
    std::vector<ClipboardFormatBlock> blocks;
    if (fetchFormats(&blocks)) {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (!SameBlocks(RegisteredBlocksLocked(), blocks)) TakeRegisteredBlocksLocked(blocks);
    }
  }
  return 1;
}

BOOL CloseClipboard() {
  std::optional<std::u16string> text;
  std::optional<std::vector<unsigned char>> dib;
  std::vector<ClipboardFormatBlock> registered;
  bool changed;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!OpenedByThisThread()) return Fail(ERROR_CLIPBOARD_NOT_OPEN);
    // The content is copied under the lock and the clipboard given up before publishing, so other
    // threads can open it while the hooks run.
    g_opener.reset();
    changed = g_changed;
    if (changed) {
      text = TextLocked();
      if (const Block* b = FormatBlockLocked(CF_DIB)) dib = b->bytes;
      registered = RegisteredBlocksLocked();
    }
  }
  if (changed) {
    // Not recursive: a publish hook must not itself close a changed clipboard.
    std::lock_guard<std::mutex> publishing(g_publishMutex);
    if (auto publish = g_publish.load()) {
      // A null pointer tells the hook that there is no text; an empty text arrives as a valid
      // pointer with length 0.
      if (text)
        publish(text->c_str(), text->size());
      else
        publish(nullptr, 0);
    }
    if (auto publishDib = g_publishDib.load()) {
      if (dib)
        publishDib(dib->data(), dib->size());
      else
        publishDib(nullptr, 0);
    }
    // Called with a count of 0 too, which reports that no registered formats are left.
    if (auto publishFormats = g_publishFormats.load()) publishFormats(registered.data(), registered.size());
  }
  return 1;
}

BOOL EmptyClipboard() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!OpenedByThisThread()) return Fail(ERROR_CLIPBOARD_NOT_OPEN);
  EmptyLocked();
  // Makes the close publish the empty state even when nothing is set afterwards.
  g_changed = true;
  return 1;
}

// On success the block passes to the clipboard and the caller may no longer free it; on failure it
// remains the caller's.
HGLOBAL SetClipboardData(UINT format, HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!OpenedByThisThread()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (!mem || format == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Block* b = FindBlock(mem);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto value = reinterpret_cast<std::uintptr_t>(mem);
  auto old = g_formats.find(format);
  // Setting the block a format already holds is allowed. Releasing the format first would then
  // erase the very block being set.
  bool same = old != g_formats.end() && old->second == value;
  if (b->onClipboard && !same) { // one block serves one format
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!same) ReleaseFormatLocked(format);
  b = FindBlock(mem);
  b->onClipboard = true;
  g_formats[format] = value;
  // A new text replaces the text of the other form, which is made anew on
  // demand.
  if (format == CF_TEXT) ReleaseFormatLocked(CF_UNICODETEXT);
  if (format == CF_UNICODETEXT) ReleaseFormatLocked(CF_TEXT);
  g_changed = true;
  return mem;
}

HGLOBAL GetClipboardData(UINT format) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!OpenedByThisThread()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  auto it = g_formats.find(format);
  if (it != g_formats.end()) return reinterpret_cast<HGLOBAL>(it->second);
  // The missing text form is converted from the other one and stored, so later calls give the same
  // handle and the clipboard owns the block. g_changed stays as it was, since the text is the
  // same.
  if (format == CF_TEXT || format == CF_UNICODETEXT) {
    if (const Block* other = FormatBlockLocked(format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT)) {
      const Block& src = *other;
      if (format == CF_TEXT)
        return reinterpret_cast<HGLOBAL>(PutTextLocked(CF_TEXT, Utf16ToCp1250(TextOf<WCHAR>(src))));
      return reinterpret_cast<HGLOBAL>(
          PutTextLocked(CF_UNICODETEXT, Cp1250ToUtf16(TextOf<char>(src))));
    }
  }
  return nullptr;
}

// Needs no open clipboard and asks no hook: a change on the desktop shows only after the next
// OpenClipboard.
BOOL IsClipboardFormatAvailable(UINT format) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_formats.count(format)) return 1;
  if (format == CF_TEXT) return g_formats.count(CF_UNICODETEXT) ? 1 : 0;
  if (format == CF_UNICODETEXT) return g_formats.count(CF_TEXT) ? 1 : 0;
  return 0;
}

UINT RegisterClipboardFormatA(const char* name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string key = NameKey(name);
  std::lock_guard<std::mutex> lock(g_mutex);
  const UINT format = RegisterLocked(key);
  if (format == 0) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return format;
}

ClipboardHook SetClipboardHook(ClipboardHook hook) {
  // Each pointer is swapped atomically by itself, not the six as one. The old set is returned so
  // that the caller can put it back.
  ClipboardHook old{g_fetch.exchange(hook.fetch),           g_publish.exchange(hook.publish),
                    g_fetchDib.exchange(hook.fetchDib),     g_publishDib.exchange(hook.publishDib),
                    g_fetchFormats.exchange(hook.fetchFormats), g_publishFormats.exchange(hook.publishFormats)};
  return old;
}

} // namespace w32
