// The frame's lookups, the initialisers' counter, the entry object and the
// icon work of the libraries' attach and detach (vi_frame/frame.h).
#include "vi_frame/frame.h"

#include "rtbase/str.h"
#include "views/vicon_records.h"

namespace vi_frame {

// The result points into the library's table, so it stays valid as long as the table does.
const TClassEntry* FindClass(const TLibraryRecord& library, DWORD nameHigh, const char* name) {
  if (name == nullptr) return nullptr;
  for (DWORD i = 0; i < library.ClassCount; ++i) {
    const TClassEntry& c = library.Classes[i];
    // The first match wins; a second entry with the same name would never be reached.
    if (rtbase::StrCompare(nameHigh, name, c.NameHigh, c.Name) == 0) return &c;
  }
  return nullptr;
}

// The comparison sees the value from before the increment: a counter at 0 gives true and becomes
// 1, and the next call finds 1 and gives false. The increment is not atomic.
bool FirstRun(int& counter) { return counter++ <= 0; }

TLibraryEntry::TLibraryEntry(void (*init)(), void (*attach)(), void (*detach)()) : detach_(detach) {
  // init runs before attach, so the icon work finds the modules started. Both are called without a
  // null test; only detach may be null.
  init();
  attach();
}

TLibraryEntry::~TLibraryEntry() {
  if (detach_ != nullptr) detach_();
}

void AnnounceImages(const TSingleIcons& records, vgr::TIcon* images) {
  for (std::size_t i = 0; i < records.Count; ++i)
    images[i] = vgr::AnnounceIconRecord(records.Records[i], records.Sizes[i]);
}

void ForgetImages(const TSingleIcons& records) {
  for (std::size_t i = 0; i < records.Count; ++i) vgr::ForgetIconRecord(records.Records[i]);
}

void RemakeIcons(vgr::TIcon* icons, const vgr::TIcon* sources, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // The old icon is released before its pointer is overwritten, otherwise it would be lost. This
    // also lets the function run again over icons already made.
    vgr::DoneIcon(icons[i]);
    icons[i] = vgr::InitIcon(sources[i]);
  }
}

void ReleaseIcons(vgr::TIcon* icons, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) vgr::DoneIcon(icons[i]);
}

// For pointers whose icons are not to be released here; ReleaseIcons is the one that frees.
void ClearIcons(vgr::TIcon* icons, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) icons[i] = nullptr;
}

void ResourceIcons(void* module, const DWORD* ids, vgr::TIcon* icons, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) icons[i] = vgr::ResIconNum(module, ids[i]);
}

}  // namespace vi_frame
