// The page's background picture: the file that BODY BACKGROUND names,
// handed to the viewer's background image component to be loaded once the
// page is compiled.
#include "dv_markup/viewer.h"
#include "dv_pict/imageview.h"
#include "rtbase/file.h"
#include "rtbase/str.h"

namespace dv_markup {

using namespace dv_markupb;

void CHTMLViewer::PrepareWallPaper() {
  if (!Settings.Wallpaper[0] || !WallpaperView) return;
  TStr511_ url{};
  rtbase::StrAssign(kURLHigh, url.data(), kWallpaperHigh, Settings.Wallpaper.data());
  const TStr259_ path = URL2Path(static_cast<DWORD>(DocumentURL.size() - 1), DocumentURL.data(), kURLHigh, url.data());
  vcore::TEvent ev;
  ev.Kind = vcore::evBroadcast;
  ev.Code = dv_pict::cmFlag0On;
  WallpaperView->ReceiveEvent(&ev);
  WallpaperView->DVOptions |= kWallpaperOption;
  rtbase::StrAssign(vdata::kFileNameHigh, WallpaperView->FileName, static_cast<DWORD>(path.size() - 1), path.data());
  PendingWallpaper = rtbase::FileExists(static_cast<DWORD>(path.size() - 1), path.data()) ? 1 : 0;
  // The background counts as one more object to load.
  if (PendingWallpaper) ++DataViewCount;
}

}  // namespace dv_markup
