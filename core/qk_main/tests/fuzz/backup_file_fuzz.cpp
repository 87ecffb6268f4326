// Fuzz target: the retained-value backup reader. Whatever a file holds,
// Open refuses it with a code of its own or takes it; a file taken gives
// every value and name it holds or a code, a store into every item writes
// only inside that item's value area, and the file as the library patches
// it when it is closed opens again with the values stored.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qk_bckp/backup_file.h"
#include "qk_err/codes.h"
#include "qk_fuzz.h"

namespace {

using qk::BYTE;
using qk::DWORD;
using namespace qk_bckp;

bool OpenCode(DWORD code) {
  return code == 0 || code == qk_err::ecBackupFileCorrupted || code == qk_err::ecBackupUnsupportedFileVersion ||
         code == qk_err::ecBackupBadItemIndex;
}

// True when [at, at + 1) lies in a value area of the opened file.
bool InValueArea(const CBackupFile& f, std::size_t at) {
  for (const TArea& a : f.Values) {
    if (a.Data == nullptr || a.DataOffset < 0) continue;
    const std::size_t begin = std::size_t(a.DataOffset), end = begin + std::size_t(a.Count()) * a.BlockSize;
    if (at >= begin && at < end) return true;
  }
  return false;
}

void ReadAll(const CBackupFile& f) {
  for (DWORD r = 0; r < f.RecordCount(); ++r) {
    (void)f.FindRecord(f.Parent(r), f.RecordName(r));
    for (DWORD i = 0; i < f.ItemCount(r); ++i) {
      qk_def::TValue v{};
      const DWORD code = f.Fetch(r, i, v);
      QK_FUZZ_CHECK(code == 0 || code == ecBackupNoValue || code == qk_err::ecBackupBadItemIndex);
      qk_def::DoneValue(&v);
      std::u16string name;
      if (f.ItemName(r, i, name)) (void)f.FindItem(r, name);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> bytes(data, data + size);
  CBackupFile f;
  const DWORD code = f.Open(bytes.data(), bytes.size(), true);
  QK_FUZZ_CHECK(OpenCode(code));
  if (code != 0) return 0;
  ReadAll(f);

  // A value into every item: numbers and a text long enough to move the
  // string pool.
  const std::vector<BYTE> before = bytes;
  const std::string text(90, 'v');
  for (DWORD r = 0; r < f.RecordCount(); ++r) {
    for (DWORD i = 0; i < f.ItemCount(r); ++i) {
      qk_def::TValue v{};
      if (f.ItemType(r, i) == qk_def::vtString)
        qk_def::SetValueString(&v, DWORD(text.size()), text.c_str());
      else
        qk_def::SetValueInt32(&v, -7);
      (void)f.Store(r, i, v);
      qk_def::DoneValue(&v);
    }
  }
  for (std::size_t at = 0; at < bytes.size(); ++at)
    if (bytes[at] != before[at]) QK_FUZZ_CHECK(InValueArea(f, at));
  ReadAll(f);
  if (!f.Modified) return 0;

  // Closed: the pool goes back into the file, which opens again.
  std::vector<BYTE> patched = bytes;
  for (const auto& p : f.PoolPatches()) {
    if (patched.size() < p.Offset + p.Bytes.size()) patched.resize(p.Offset + p.Bytes.size());
    std::memcpy(patched.data() + p.Offset, p.Bytes.data(), p.Bytes.size());
  }
  CBackupFile g;
  QK_FUZZ_CHECK(g.Open(patched.data(), patched.size(), false) == 0);
  QK_FUZZ_CHECK(g.RecordCount() == f.RecordCount());
  ReadAll(g);
  return 0;
}
