// The text form of a registry hive: the tree of keys and values that the
// file store keeps, and its reading and writing. Used by registry.cpp
// under its lock; the functions keep no state.
//
// Text: one "[path]" section a key ("\" between names; "%%" for "%",
// %uHHHH for control characters and unpaired surrogates), then one
// "name"=type:data line a value (@ for the default value). A text that
// reads is written back as a text that reads as the same tree. The store
// writes its text under a heading line and ends it with a check line
// (the CRC-32 of every byte before it), so that a file it wrote and that
// changed since (a flipped bit, a cut) is told apart from a file written
// by hand, which has neither.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "w32/registry.h"

namespace w32::regtext {

inline constexpr std::size_t kMaxKeyNameLen = 255;
inline constexpr std::size_t kMaxValueNameLen = 16383;
inline constexpr std::size_t kMaxKeyDepth = 512;  // levels below a hive root

// A name as keys and values are compared: upper-cased.
std::u16string Fold(std::u16string_view s);

struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::u16string name;
  std::map<std::u16string, std::unique_ptr<Key>> subkeys;  // by folded name
  std::vector<Value> values;

  Key* Find(std::u16string_view n) {
    auto it = subkeys.find(Fold(n));
    return it == subkeys.end() ? nullptr : it->second.get();
  }
  Key* Add(std::u16string_view n) {
    auto& slot = subkeys[Fold(n)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = std::u16string(n);
    }
    return slot.get();
  }
  Value* FindValue(std::u16string_view n) {
    std::u16string f = Fold(n);
    for (auto& v : values)
      if (Fold(v.name) == f) return &v;
    return nullptr;
  }
};


// UTF-16 units as the little-endian bytes of string data.
std::vector<BYTE> Bytes(std::u16string_view u);

// The text of a hive (its root key and everything below it).
std::string Serialize(const Key& root, const char* hiveName);

// Reads a hive's text into root (which must be empty); false when the text
// is damaged (root then holds part of it).
bool Parse(std::string_view text, Key& root);

// Whether a hive's text is whole: its check line holds the CRC-32 of what
// comes before it, or it has neither the store's heading nor a check line
// (a file written by hand). A text the store wrote whose check line is
// missing or does not match has changed since: not whole.
bool Whole(std::string_view text);

}  // namespace w32::regtext
