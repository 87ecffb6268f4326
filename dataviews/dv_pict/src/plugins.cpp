// The format plug-in lists: the open and save format ids that the
// libraries img_*.so of the run directory name through their two
// enumeration exports.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dv_pict/registry.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "w32/module.h"

namespace img_dlg {

namespace {

// Builds the lists of formats offered by the plug-in libraries beside the executable. InitListId
// gathers and sorts the matching file names, loads each library in turn, and has Collect walk its
// open and save enumerations into list elements. PlugInOpenList and PlugInSaveList hold the
// process-wide lists, which DoneListId empties.
constexpr char kLibrarySuffix[] = ".so";
constexpr qk::DWORD kAllEntries = 0xFFFFFFFF;

TFormatIdProc Bind(w32::HMODULE module, const std::string& name) {
  return reinterpret_cast<TFormatIdProc>(reinterpret_cast<void*>(w32::GetProcAddress(module, name.c_str())));
}

// The id works as a cursor: proc receives the previous id and replaces it with the next, starting
// from NilId and returning NilId at the end. The kMaxPlugInFormats bound stops a library that
// never gets there.
void Collect(TFormatIdProc proc, const std::string& file, vlist::CList& list) {
  vdata::TStr3_ id = vdata::NilId;
  for (std::uint32_t n = 0; n < kMaxPlugInFormats; ++n) {
    char desc[kDescHigh + 1] = {};
    std::uint32_t minDepth = 0, maxDepth = 0;
    proc(id, kDescHigh, desc, minDepth, maxDepth);
    if (vdata::SameId(id, vdata::NilId)) return;
    auto* e = utilkit::StorageNew<CFileElem>();
    e->id = id;
    // Ends the text even if the library filled the whole buffer.
    desc[kDescHigh] = 0;
    std::memcpy(e->description, desc, sizeof desc);
    e->minDepth = minDepth;
    e->maxDepth = maxDepth;
    rtbase::StrAssign(CFileElem::kFileNameHigh, e->fileName, static_cast<qk::DWORD>(file.size()), file.c_str());
    list.Append(e);
  }
}

}  // namespace

void InitListId(vlist::CList& openList, vlist::CList& saveList) {
  // A filled open list means the scan has been done.
  if (!openList.IsEmpty()) return;
  const std::string dir = vcore::ExecPath();
  const std::string pattern = dir + kPlugInPattern;
  std::vector<std::string> files;
  rtbase::TFindRec rec{};
  if (rtbase::FindFirst(static_cast<qk::DWORD>(pattern.size()), pattern.c_str(), kAllEntries, rec)) {
    do {
      if (!(rec.data.dwFileAttributes & rtbase::FILE_ATTR_DIRECTORY)) files.emplace_back(rec.data.cFileName);
    } while (rtbase::FindNext(rec));
  }
  // Makes the list order independent of the order in which the directory returns its files.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    const std::string path = dir + file;
    if (!rtbase::FileExists(static_cast<qk::DWORD>(path.size()), path.c_str())) continue;
    const w32::HMODULE module = w32::LoadLibraryA(path.c_str());
    if (!module) continue;
    // The export names are built from the lower-case file name without its suffix, so img_Abc.so
    // is asked for names starting with img_abc. The sizeof counts the terminating zero, hence the
    // 1 taken off.
    std::string base = file.substr(0, file.size() - (sizeof kLibrarySuffix - 1));
    std::transform(base.begin(), base.end(), base.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (auto open = Bind(module, base + kOpenIdExport))
      Collect(open, file, openList);
    if (auto save = Bind(module, base + kSaveIdExport))
      Collect(save, file, saveList);
    // Unloading must wait until both enumerations have run, since their code lives in the library.
    // The elements keep their own copies of the texts.
    w32::FreeLibrary(module);
  }
}

vlist::CList& PlugInOpenList() {
  static vlist::CList list;
  return list;
}

vlist::CList& PlugInSaveList() {
  static vlist::CList list;
  return list;
}

void DoneListId() {
  PlugInOpenList().DisposeList();
  PlugInSaveList().DisposeList();
}

}  // namespace img_dlg
