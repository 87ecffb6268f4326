// The stock icons, made from the icon resources of this library.
#include "views/vstock.h"

#include "views/view.h"
#include "w32/resource.h"

namespace vstock {

// Holds the shared stock icons and fills them from this library's icon resources. The variables
// are null until Init_ has run, so it must come before their first use. Init_ walks a table that
// pairs each resource number with the addresses of the variables to set, and later calls return at
// once.
vgr::TIcon siconNew = nullptr, siconGNew = nullptr;
vgr::TIcon siconOpen = nullptr, siconGOpen = nullptr;
vgr::TIcon siconSave = nullptr, siconGSave = nullptr;
vgr::TIcon siconPrinter = nullptr, siconGPrinter = nullptr;
vgr::TIcon siconCut = nullptr, siconGCut = nullptr;
vgr::TIcon siconCopy = nullptr, siconGCopy = nullptr;
vgr::TIcon siconPaste = nullptr, siconGPaste = nullptr;
vgr::TIcon siconDelete = nullptr, siconGDelete = nullptr;
vgr::TIcon siconFind = nullptr, siconGFind = nullptr;
vgr::TIcon siconFindNext = nullptr, siconGFindNext = nullptr;
vgr::TIcon siconReplace = nullptr, siconGReplace = nullptr;
vgr::TIcon siconFontSelect = nullptr, siconGFontSelect = nullptr;
vgr::TIcon siconDirBrowse = nullptr, siconGDirBrowse = nullptr;
vgr::TIcon siconFileBrowse = nullptr, siconGFileBrowse = nullptr;
vgr::TIcon siconLBCheck0 = nullptr, siconLBCheck1 = nullptr;
vgr::TIcon iconEMark = nullptr, iconQMark = nullptr, iconInfo = nullptr, iconStop = nullptr;

namespace {

// One table row; the pointers refer to the variables above, so loading through them changes what
// users of the icons see.
struct StockIcon {
  std::uint32_t id;
  vgr::TIcon* normal;
  vgr::TIcon* grey;  // null: no grey twin
};

// A new icon needs its variables and a row here; without a row its variable stays null.
const StockIcon kStockIcons[] = {
    {riNew, &siconNew, &siconGNew},
    {riOpen, &siconOpen, &siconGOpen},
    {riSave, &siconSave, &siconGSave},
    {riPrinter, &siconPrinter, &siconGPrinter},
    {riCut, &siconCut, &siconGCut},
    {riCopy, &siconCopy, &siconGCopy},
    {riPaste, &siconPaste, &siconGPaste},
    {riDelete, &siconDelete, &siconGDelete},
    {riFind, &siconFind, &siconGFind},
    {riFindNext, &siconFindNext, &siconGFindNext},
    {riReplace, &siconReplace, &siconGReplace},
    {riFontSelect, &siconFontSelect, &siconGFontSelect},
    {riDirBrowse, &siconDirBrowse, &siconGDirBrowse},
    {riFileBrowse, &siconFileBrowse, &siconGFileBrowse},
    {riLBCheck0, &siconLBCheck0, nullptr},
    {riLBCheck1, &siconLBCheck1, nullptr},
    {riEMark, &iconEMark, nullptr},
    {riQMark, &iconQMark, nullptr},
    {riInfo, &iconInfo, nullptr},
    {riStop, &iconStop, nullptr},
};

}  // namespace

void Init_() {
  static bool done = false;
  if (done) return;
  done = true;
  view::Init_();
  // The table's own address identifies the module that contains this code, so the resources are
  // looked up there even when the library is loaded by another program.
  w32::HMODULE self = w32::ModuleOfAddress(reinterpret_cast<const void*>(&kStockIcons));
  for (const StockIcon& s : kStockIcons) vgr::InitResIconsNum(self, s.id, s.normal, s.grey);
}

}  // namespace vstock
