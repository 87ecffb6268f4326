// The image view's own icons (dv_pict/view_icons.h): the raw images, the
// icons made from them and from the library's icon resources, made and
// freed once.
#include "dv_pict/view_icons.h"

#include "icon_images.h"
#include "w32/resource.h"

namespace dv_pict_ {

// Points the raw image pointers at built-in data, makes a normal and a grey icon from each tool
// image, and loads further pairs from resources. Two tables tie each picture to its globals, so
// making and freeing walk the same rows. The icon globals are null until InitIcons has run, so it
// must come before code that uses them.
const std::uint8_t* aiconSearch = nullptr;
const std::uint8_t* aiconStop = nullptr;
const std::uint8_t* aiconStart = nullptr;
const std::uint8_t* aiconUndo = nullptr;
const std::uint8_t* aiconList = nullptr;
const std::uint8_t* aiconInfo = nullptr;
const std::uint8_t* aiconStop2 = nullptr;
const std::uint8_t* aiconStart2 = nullptr;
const std::uint8_t* aiconNext = nullptr;
const std::uint8_t* aiconPrev = nullptr;
const std::uint8_t* aiconParam = nullptr;
const std::uint8_t* aiconRotate = nullptr;
const std::uint8_t* aiconVMirror = nullptr;
const std::uint8_t* aiconHMirror = nullptr;

vgr::TIcon siconSearch = nullptr, siconGSearch = nullptr;
vgr::TIcon siconStop = nullptr, siconGStop = nullptr;
vgr::TIcon siconStart = nullptr, siconGStart = nullptr;
vgr::TIcon siconUndo = nullptr, siconGUndo = nullptr;
vgr::TIcon siconList = nullptr, siconGList = nullptr;
vgr::TIcon siconInfo = nullptr, siconGInfo = nullptr;
vgr::TIcon siconStop2 = nullptr, siconGStop2 = nullptr;
vgr::TIcon siconStart2 = nullptr, siconGStart2 = nullptr;
vgr::TIcon siconNext = nullptr, siconGNext = nullptr;
vgr::TIcon siconPrev = nullptr, siconGPrev = nullptr;
vgr::TIcon siconParam = nullptr, siconGParam = nullptr;
vgr::TIcon siconRotate = nullptr, siconGRotate = nullptr;
vgr::TIcon siconVMirror = nullptr, siconGVMirror = nullptr;
vgr::TIcon siconHMirror = nullptr, siconGHMirror = nullptr;

const std::uint8_t* anicImager = nullptr;
vgr::TIcon nicImager = nullptr;

vgr::TIcon siconOK = nullptr, siconGOK = nullptr;
vgr::TIcon siconAdd = nullptr, siconGAdd = nullptr;
vgr::TIcon siconDel = nullptr, siconGDel = nullptr;

namespace {

// Holds the addresses of the globals, so InitIcons can write through a row. Row i belongs to
// kToolIconImages[i]; a row left out would be zero-filled and its null pointers written through.
struct TToolIcon {
  const std::uint8_t** Raw;
  vgr::TIcon* Normal;
  vgr::TIcon* Grey;
};

// In the order of the raw images (icon_images.h).
const TToolIcon kToolIcons[kToolIconCount] = {
    {&aiconSearch, &siconSearch, &siconGSearch},
    {&aiconStop, &siconStop, &siconGStop},
    {&aiconStart, &siconStart, &siconGStart},
    {&aiconUndo, &siconUndo, &siconGUndo},
    {&aiconList, &siconList, &siconGList},
    {&aiconInfo, &siconInfo, &siconGInfo},
    {&aiconStop2, &siconStop2, &siconGStop2},
    {&aiconStart2, &siconStart2, &siconGStart2},
    {&aiconNext, &siconNext, &siconGNext},
    {&aiconPrev, &siconPrev, &siconGPrev},
    {&aiconParam, &siconParam, &siconGParam},
    {&aiconRotate, &siconRotate, &siconGRotate},
    {&aiconVMirror, &siconVMirror, &siconGVMirror},
    {&aiconHMirror, &siconHMirror, &siconGHMirror},
};

struct TResourceIcon {
  std::uint32_t Id;
  vgr::TIcon* Normal;
  vgr::TIcon* Grey;
};

const TResourceIcon kResourceIcons[] = {
    {kIconResourceOK, &siconOK, &siconGOK},
    {kIconResourceAdd, &siconAdd, &siconGAdd},
    {kIconResourceDel, &siconDel, &siconGDel},
};

// True between InitIcons and DoneIcons; a repeated call of either one then does nothing.
bool g_iconsMade = false;

// Sets the raw image pointers (the first call does it).
void SetRawImages() {
  for (std::size_t i = 0; i < kToolIconCount; ++i) *kToolIcons[i].Raw = kToolIconImages[i].Data;
  anicImager = kImagerImage.Data;
}

}  // namespace

// Looks an image up by its address, not its contents: a copy of the same bytes gives 0, as does
// null. It reads the image tables directly and so works before InitIcons.
std::size_t RawIconSize(const std::uint8_t* image) {
  if (!image) return 0;
  for (const TIconImage& i : kToolIconImages)
    if (i.Data == image) return i.Size;
  return image == kImagerImage.Data ? kImagerImage.Size : 0;
}

void InitIcons() {
  if (g_iconsMade) return;
  g_iconsMade = true;
  SetRawImages();
  for (std::size_t i = 0; i < kToolIconCount; ++i) {
    *kToolIcons[i].Normal = vgr::InitNicIcon(kToolIconImages[i].Data, kToolIconImages[i].Size);
    *kToolIcons[i].Grey = vgr::InitGrayNicIcon(kToolIconImages[i].Data, kToolIconImages[i].Size);
  }
  nicImager = vgr::InitNicIcon(kImagerImage.Data, kImagerImage.Size);
  // The address of a variable in this code leads to the module it is linked into, so the resources
  // are sought there even if that is a DLL.
  void* module = w32::ModuleOfAddress(&g_iconsMade);
  for (const TResourceIcon& r : kResourceIcons) vgr::InitResIconsNum(module, r.Id, r.Normal, r.Grey);
}

// The raw pointers stay set, since their image data is not allocated here. With the flag down, a
// later InitIcons makes the icons anew.
void DoneIcons() {
  if (!g_iconsMade) return;
  g_iconsMade = false;
  for (const TToolIcon& t : kToolIcons) vgr::DoneIcons(*t.Normal, *t.Grey);
  vgr::DoneIcon(nicImager);
  for (const TResourceIcon& r : kResourceIcons) vgr::DoneIcons(*r.Normal, *r.Grey);
}

}  // namespace dv_pict_
