// Version blocks: reading the version resource of a library and walking its
// nodes. The room GetFileVersionInfoA fills is twice the resource: the
// block as stored, then the CP1250 copies of the texts VerQueryValueA
// hands out, each at the offset of its UTF-16 original.
#include "w32/version.h"

#include <cstring>
#include <string>
#include <string_view>

#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/module.h"
#include "w32/resource.h"

namespace w32 {

namespace {

constexpr WORD kVersionResource = 1;
constexpr std::size_t kNodeHeader = 6;  // length, value length, type
constexpr WORD kTextValue = 1;

std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t(3); }

WORD Word(const unsigned char* p) { return WORD(p[0] | (p[1] << 8)); }

// One node of a block that starts at base and is `limit` bytes long.
struct TNode {
  std::size_t Offset = 0, Length = 0;
  std::u16string Key;
  std::size_t Value = 0, ValueLength = 0;  // offset, and length in bytes
  bool Text = false;
  std::size_t Children = 0;  // offset of the first child
};

bool ReadNode(const unsigned char* base, std::size_t offset, std::size_t limit, TNode& node) {
  if (offset > limit || limit - offset < kNodeHeader) return false;
  node.Offset = offset;
  node.Length = Word(base + offset);
  if (node.Length < kNodeHeader || node.Length > limit - offset) return false;
  const std::size_t end = offset + node.Length;
  const WORD valueLength = Word(base + offset + 2);
  node.Text = Word(base + offset + 4) == kTextValue;
  node.Key.clear();
  std::size_t p = offset + kNodeHeader;
  for (;;) {
    if (end - p < 2) return false;
    const char16_t c = Word(base + p);
    p += 2;
    if (c == 0) break;
    node.Key += c;
  }
  node.Value = Align4(p);
  node.ValueLength = node.Text ? std::size_t(valueLength) * 2 : valueLength;
  if (node.Value > end) node.Value = end;
  if (node.ValueLength > end - node.Value) return false;
  node.Children = Align4(node.Value + node.ValueLength);
  return true;
}

bool SameKey(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLowerW(a[i]) != ToLowerW(char16_t(static_cast<unsigned char>(b[i])))) return false;
  return true;
}

// The size of the block a resource holds (its root's length), or 0.
std::size_t BlockSize(const void* data, DWORD size) {
  if (data == nullptr || size < kNodeHeader) return 0;
  TNode root;
  return ReadNode(static_cast<const unsigned char*>(data), 0, size, root) ? root.Length : 0;
}

template <class F>
BOOL WithVersionResource(const char* name, F&& f) {
  if (name == nullptr || *name == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return qk::FALSE_;
  }
  HMODULE module = GetModuleHandleA(name);
  const bool loadedHere = module == nullptr;
  if (loadedHere) module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return qk::FALSE_;
  BOOL ok = qk::FALSE_;
  if (HRSRC r = FindResourceA(module, MAKEINTRESOURCEA(kVersionResource), MAKEINTRESOURCEA(RT_VERSION))) {
    const void* data = LockResource(LoadResource(module, r));
    const std::size_t size = BlockSize(data, SizeofResource(module, r));
    if (size != 0) ok = f(static_cast<const unsigned char*>(data), size);
  }
  if (loadedHere) FreeLibrary(module);
  return ok;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(const char* name, DWORD* handle) {
  if (handle) *handle = 0;
  DWORD room = 0;
  WithVersionResource(name, [&](const unsigned char*, std::size_t size) {
    room = DWORD(Align4(size) * 2);
    return qk::TRUE_;
  });
  return room;
}

BOOL GetFileVersionInfoA(const char* name, DWORD, DWORD len, void* data) {
  if (data == nullptr) return qk::FALSE_;
  return WithVersionResource(name, [&](const unsigned char* block, std::size_t size) {
    if (len < Align4(size) * 2) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return qk::FALSE_;
    }
    std::memset(data, 0, len);
    std::memcpy(data, block, size);
    return qk::TRUE_;
  });
}

BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* len) {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr || len == nullptr) return qk::FALSE_;
  auto* base = static_cast<unsigned char*>(const_cast<void*>(block));
  TNode node;
  if (!ReadNode(base, 0, Word(base), node)) return qk::FALSE_;
  const std::size_t room = Align4(node.Length);  // the copies start here
  std::string_view path(subBlock);
  while (!path.empty()) {
    while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    if (path.empty()) break;
    const std::size_t cut = path.find('\\');
    const std::string_view key = path.substr(0, cut);
    path = cut == std::string_view::npos ? std::string_view() : path.substr(cut);
    const std::size_t end = node.Offset + node.Length;
    TNode child;
    bool found = false;
    for (std::size_t at = node.Children; at < end; at = Align4(child.Offset + child.Length)) {
      if (!ReadNode(base, at, end, child)) return qk::FALSE_;
      if (SameKey(child.Key, key)) {
        found = true;
        break;
      }
    }
    if (!found) return qk::FALSE_;
    node = child;
  }
  if (!node.Text) {
    *buffer = base + node.Value;
    *len = UINT(node.ValueLength);
    return qk::TRUE_;
  }
  // The CP1250 copy: at most one byte a UTF-16 unit, so it fits the room
  // of its original.
  std::u16string text;
  for (std::size_t i = 0; i + 1 < node.ValueLength; i += 2) {
    const char16_t c = Word(base + node.Value + i);
    if (c == 0) break;
    text += c;
  }
  const std::string narrow = Utf16ToCp1250(text);
  char* copy = reinterpret_cast<char*>(base + room + node.Value);
  std::memcpy(copy, narrow.data(), narrow.size());
  copy[narrow.size()] = 0;
  *buffer = copy;
  *len = UINT(narrow.size() + 1);
  return qk::TRUE_;
}

}  // namespace w32
