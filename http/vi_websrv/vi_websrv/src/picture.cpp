// Pictures of instruments for the httpd instrument: the current
// document's instrument drawn off screen on the GUI thread and encoded as
// PNG, with the windows over it unless its item excludes them, and the PNG
// of a bitmap the application hands to PutBMPasPNG.
#include <cstdint>
#include <vector>

#include "qk_comp/compiler.h"
#include "vi_websrv/document.h"
#include "vi_websrv/httpd.h"
#include "vi_websrv/png.h"
#include "views/vgdi.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace vi_websrv {

namespace {

// The packed 24-bit bitmap of the view as it looks now; empty when it
// cannot be drawn.
std::vector<std::uint8_t> DrawView(view::CView* view) {
  std::vector<std::uint8_t> packed;
  const w32::HDC dc = w32::CreateCompatibleDC(nullptr);
  if (dc == nullptr) return packed;
  const w32::HBITMAP bitmap = w32::CreateCompatibleBitmap(dc, view->Rect.w, view->Rect.h);
  const w32::HGDIOBJ previous = bitmap != nullptr ? w32::SelectObject(dc, bitmap) : nullptr;
  if (previous != nullptr) {
    if (vgr::TImage* image = w32::GetSelectedBitmapImage(dc)) {
      view->Render(image, 0, 0);
      packed = w32::PackedBitmapOfImage(*image);
    }
    w32::SelectObject(dc, previous);
  }
  if (bitmap != nullptr) w32::DeleteObject(bitmap);
  w32::DeleteDC(dc);
  return packed;
}

// The shown windows over a view (instruments in windows of their own):
// windows among its subviews, looked for below the subviews that are not
// windows (a window takes what lies in it along).
void CollectChildWindows(view::CView* v, std::vector<view::CView*>& windows) {
  auto* node = dynamic_cast<view::CNodeView*>(v);
  if (node == nullptr) return;
  for (view::CView* child : node->Children()) {
    if (!child->IsVisible()) continue;
    if (dynamic_cast<vwin::CWindow*>(child) != nullptr)
      windows.push_back(child);
    else
      CollectChildWindows(child, windows);
  }
}

// The view drawn without the windows over it: they are left out of the
// drawing only (no event, no procedure), and the view is painted again
// with them afterwards, so that the screen still shows them.
std::vector<std::uint8_t> DrawViewWithoutWindows(view::CView* view) {
  std::vector<view::CView*> windows;
  CollectChildWindows(view, windows);
  if (windows.empty()) return DrawView(view);
  for (view::CView* w : windows) w->State &= ~view::sfVisible;
  std::vector<std::uint8_t> packed = DrawView(view);
  for (view::CView* w : windows) w->State |= view::sfVisible;
  view->Paint();
  return packed;
}

}  // namespace

void CHttpd::RenderPicture() {
  CDocument* doc = Current.Document;
  if (doc != nullptr && doc->InstrumentItem < Instruments.size() && PCompiler != nullptr) {
    const TInstrumentItem& item = Instruments[doc->InstrumentItem];
    qk_vinst::CInstrument* instrument = PCompiler->Administrator.GetInstrument(item.Receiver, this, false);
    if (instrument != nullptr) {
      view::CView* view = instrument;
      // An instrument in a window of its own is shown with the window's
      // frame and title unless the item leaves the frame out.
      if ((instrument->StateFlags & qk_vinst::sfInWindow) != 0 && instrument->Owner != nullptr &&
          (item.Options & ioExcludeFrame) == 0)
        view = instrument->Owner;
      if (view->Rect.w < 0 || view->Rect.h < 0) {
        doc->Content.assign(std::begin(kFallbackPicture), std::end(kFallbackPicture));
      } else {
        const std::vector<std::uint8_t> packed =
            (item.Options & ioExcludeWindows) != 0 ? DrawViewWithoutWindows(view) : DrawView(view);
        std::vector<std::uint8_t> png;
        if (!packed.empty() && PackedBitmapToPng(packed.data(), packed.size(), png)) doc->Content = std::move(png);
      }
    }
  }
  SignalDone();
}

bool CHttpd::AppendBitmapAsPNG(const BYTE* bitmap, DWORD length) {
  std::vector<std::uint8_t> png;
  if (!PackedBitmapToPng(bitmap, length, png)) return false;
  AppendOutput(png.data(), DWORD(png.size()));
  return true;
}

}  // namespace vi_websrv
