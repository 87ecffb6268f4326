// The table view's icons (dv_grid/icons.h): the 90 pairs made from the
// library's icon resources, and the raw data of the DataView's own icon.
#include "dv_grid/icons.h"

#include "utilkit/resource.h"
#include "w32/module.h"
#include "w32/resource.h"

namespace dv_grid_ {

#define DV_GRID_DEFINE_ICON(id, normal, grey) vgr::TIcon normal = nullptr, grey = nullptr;
DV_GRID_ICONS(DV_GRID_DEFINE_ICON)
#undef DV_GRID_DEFINE_ICON

const void* infoSheetwright = nullptr;

namespace {

constexpr char kLibraryFile[] = "dv_grid.dll";

struct TIconPair {
  std::uint32_t id;
  vgr::TIcon* normal;
  vgr::TIcon* grey;
};

#define DV_GRID_ICON_PAIR(id, normal, grey) {id, &normal, &grey},
const TIconPair kIcons[] = {DV_GRID_ICONS(DV_GRID_ICON_PAIR)};
#undef DV_GRID_ICON_PAIR

std::uint8_t iconsLoaded = 0;

// The library's own handle: by its name when it was loaded so, else from
// an address inside it.
w32::HMODULE Self() {
  w32::HMODULE m = w32::GetModuleHandleA(kLibraryFile);
  return m != nullptr ? m : w32::ModuleOfAddress(&iconsLoaded);
}

}  // namespace

void _INIT_MODULE() { iconsLoaded = 0; }

void InitIcons() {
  if (iconsLoaded) return;
  iconsLoaded = 1;
  const w32::HMODULE module = Self();
  qk::DWORD size = 0;
  infoSheetwright = utilkit::LoadResourceData(module, w32::MAKEINTRESOURCEA(qk::WORD(kInfoIcon)),
                                              w32::MAKEINTRESOURCEA(qk::WORD(vgr::kIconResourceType)), size);
  for (const TIconPair& p : kIcons) vgr::InitResIconsNum(module, p.id, p.normal, p.grey);
}

void DoneIcons() {
  if (!iconsLoaded) return;
  iconsLoaded = 0;
  for (const TIconPair& p : kIcons) vgr::DoneIcons(*p.normal, *p.grey);
  infoSheetwright = nullptr;
}

bool IconsLoaded() { return iconsLoaded != 0; }

}  // namespace dv_grid_
