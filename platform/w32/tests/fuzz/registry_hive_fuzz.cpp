// Fuzz target: the hive reader of the registry's file store, on the text
// form the store reads and writes. Any text either is refused as damaged
// or reads into a tree; written back, that text reads again into the same
// tree (every key and value on its path, names, types and data alike) and
// is written back to the same text.
#include <cstdint>
#include <string>
#include <string_view>

#include "../../src/registry_text.h"
#include "qk_fuzz.h"

namespace {

using w32::regtext::Key;

bool SameTree(const Key& a, const Key& b) {
  if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size()) return false;
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    const auto &x = a.values[i], &y = b.values[i];
    if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
  }
  for (auto ia = a.subkeys.begin(), ib = b.subkeys.begin(); ia != a.subkeys.end(); ++ia, ++ib)
    if (ia->first != ib->first || !SameTree(*ia->second, *ib->second)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Key read;
  if (!w32::regtext::Parse(input, read)) return 0;
  const std::string written = w32::regtext::Serialize(read, "HKEY_CURRENT_USER");
  QK_FUZZ_CHECK(w32::regtext::Whole(written));
  Key again;
  QK_FUZZ_CHECK(w32::regtext::Parse(written, again));
  QK_FUZZ_CHECK(SameTree(read, again));
  QK_FUZZ_CHECK(w32::regtext::Serialize(again, "HKEY_CURRENT_USER") == written);
  return 0;
}
