// Complex fills painted through a mask of the object's shape, and the
// inverting handle mode.
#include "vi_cnvso/complex_fill.h"

#include "views/vgdi.h"
#include "views/vgr.h"

namespace vi_cnvso {

namespace {

constexpr vgr::TColor kBlack = 0x000000;
constexpr vgr::TColor kWhite = 0xFFFFFF;

// Opens a device on the bitmap selected into dc with a context of its own,
// the coordinates moved by (-originX, -originY); closes it at the end.
class CBitmapDevice {
 public:
  CBitmapDevice(w32::HDC dc, vcore::TRect clip, INT originX, INT originY) : previous_(vgr::GetPGraphicsContext()) {
    gc_ = *previous_;
    gc_.Flags = 0;
    gc_.WriteMode = vgr::wmPaint;
    vgr::SetGContext(&gc_);
    vgr::InitDeviceGCRect(w32::GetSelectedBitmapImage(dc), -originX, -originY, clip.x, clip.y, clip.w, clip.h);
  }
  ~CBitmapDevice() {
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    vgr::SetGContext(previous_);
  }
  CBitmapDevice(const CBitmapDevice&) = delete;
  CBitmapDevice& operator=(const CBitmapDevice&) = delete;

 private:
  vgr::TGContext* previous_;
  vgr::TGContext gc_;
};

void SolidPaper(vgr::TColor c) {
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(c);
}

}  // namespace

void PaintComplexFill(CObjectCommon* attributes, const vcore::TRect& p, const vcore::TRect& bounds, DWORD mode,
                      const std::function<void()>& paintMask) {
  if (!vgr::GetDC() || !attributes) return;
  const bool noSystemFill = (mode & kFillNoSystemFill) != 0;
  if (!(mode & kFillThroughMask)) {
    attributes->PaintFill(bounds, noSystemFill);
    return;
  }
  if (p.w < 1 || p.h < 1) return;
  const w32::HDC target = w32::CreateCurrentDeviceDC();
  const w32::HDC memory = w32::CreateCompatibleDC(target);
  const w32::HBITMAP colour = w32::CreateCompatibleBitmap(target, p.w, p.h);
  const w32::HBITMAP mask = w32::CreateBitmap(p.w, p.h, 1, 1, nullptr);
  if (colour && mask) {
    const w32::HGDIOBJ stock = w32::SelectObject(memory, mask);
    {
      // The shape in white on black, in the object's coordinates.
      CBitmapDevice device(memory, {0, 0, p.w, p.h}, p.x, p.y);
      SolidPaper(kBlack);
      vgr::SetGCTextColor(kBlack);
      vgr::Rectangle(p.x, p.y, p.w, p.h);
      SolidPaper(kWhite);
      vgr::SetGCInkColor(kWhite);
      vgr::SetGCTextColor(kWhite);
      if (paintMask) paintMask();
    }
    w32::SelectObject(memory, colour);
    {
      const vcore::TRect b{bounds.x - p.x, bounds.y - p.y, bounds.w, bounds.h};
      CBitmapDevice device(memory, {0, 0, p.w, p.h}, 0, 0);
      SolidPaper(kBlack);
      vgr::Rectangle(b.x, b.y, b.w, b.h);
      attributes->PaintFill(b, noSystemFill);
    }
    w32::MaskBlt(target, p.x, p.y, p.w, p.h, memory, 0, 0, mask, 0, 0, w32::kMaskCopyRop);
    w32::SelectObject(memory, stock);
  }
  w32::DeleteDC(memory);
  w32::DeleteDC(target);
  if (colour) w32::DeleteObject(colour);
  if (mask) w32::DeleteObject(mask);
}

void SetInvertMode(bool on) {
  if (!on) {
    vgr::SetGCWriteMode(vgr::wmPaint);
    return;
  }
  vgr::SetGCWriteMode(vgr::wmXor);
  vgr::SetGCSolidPaper(false);  // the full pattern, also after a solid paper
  vgr::SetGCPaperPattern(GetDrawPattern(0));
  vgr::SetGCPaperColor(kBlack);
  vgr::SetGCPaperFColor(kWhite);
  vgr::SetGCInkColor(kWhite);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkWidth(0);
}

}  // namespace vi_cnvso
