// The library entry's work and the inspector's icons: the module handle,
// the icon pointers, loading them once and releasing them.
#include "qk_pdt/icons.h"

#include "w32/resource.h"

namespace qk_pdt {

void* HThisDLLInstance = nullptr;

}  // namespace qk_pdt

namespace qk_pdt_ {

qk::BYTE loaded = 0;

vgr::TIcon icon1001 = nullptr;
vgr::TIcon icon1002 = nullptr;
vgr::TIcon icon1002Gray = nullptr;
vgr::TIcon icon1003 = nullptr;
vgr::TIcon icon1004 = nullptr;
vgr::TIcon icon1005 = nullptr;
vgr::TIcon icon1006 = nullptr;
vgr::TIcon icon1007 = nullptr;
vgr::TIcon icon1008 = nullptr;
vgr::TIcon icon1008Gray = nullptr;
vgr::TIcon icon1009 = nullptr;
vgr::TIcon icon1009Gray = nullptr;
vgr::TIcon icon1010 = nullptr;
vgr::TIcon icon1010Gray = nullptr;
vgr::TIcon icon1011 = nullptr;
vgr::TIcon icon1011Gray = nullptr;
vgr::TIcon icon1012 = nullptr;
vgr::TIcon icon1013 = nullptr;
vgr::TIcon icon1013Gray = nullptr;
vgr::TIcon icon1014 = nullptr;
vgr::TIcon icon1014Gray = nullptr;
vgr::TIcon icon1015 = nullptr;
vgr::TIcon icon1015Gray = nullptr;
vgr::TIcon icon1016 = nullptr;
vgr::TIcon icon1016Gray = nullptr;
vgr::TIcon icon1017 = nullptr;
vgr::TIcon icon1017Gray = nullptr;

namespace {

const TIconSlot kIcons[] = {
    {1001, &icon1001, nullptr},      {1002, &icon1002, &icon1002Gray}, {1003, &icon1003, nullptr},
    {1004, &icon1004, nullptr},      {1005, &icon1005, nullptr},       {1006, &icon1006, nullptr},
    {1007, &icon1007, nullptr},      {1008, &icon1008, &icon1008Gray}, {1009, &icon1009, &icon1009Gray},
    {1010, &icon1010, &icon1010Gray}, {1011, &icon1011, &icon1011Gray}, {1012, &icon1012, nullptr},
    {1013, &icon1013, &icon1013Gray}, {1014, &icon1014, &icon1014Gray}, {1015, &icon1015, &icon1015Gray},
    {1016, &icon1016, &icon1016Gray}, {1017, &icon1017, &icon1017Gray},
};

bool started = false;

}  // namespace

const TIconSlot* IconTable(qk::DWORD& count) {
  count = sizeof kIcons / sizeof kIcons[0];
  return kIcons;
}

void LoadIcons() {
  if (loaded) return;
  // The module that holds this code: the plug-in itself, whatever its file
  // is called.
  void* module = w32::ModuleOfAddress(&loaded);
  for (const TIconSlot& s : kIcons) {
    *s.normal = vgr::InitResIconNum(module, s.number);
    if (s.gray) *s.gray = vgr::InitGrayResIconNum(module, s.number);
  }
  loaded = 1;
}

void ReleaseIcons() {
  if (!loaded) return;
  for (const TIconSlot& s : kIcons) {
    vgr::DoneIcon(*s.normal);
    if (s.gray) vgr::DoneIcon(*s.gray);
  }
  loaded = 0;
}

void AttachLibrary(void* module) {
  qk_pdt::HThisDLLInstance = module;
  LoadIcons();
}

void DetachLibrary() { ReleaseIcons(); }

// The loaded flag is left alone: it starts clear, and the library's entry
// may have loaded the icons before this runs (clearing it then would keep
// them from being released).
void Init_() {
  if (started) return;
  started = true;
  vgr::Init_();
}

}  // namespace qk_pdt_
