// The page's background picture: the file that BODY BACKGROUND names,
// handed to the viewer's background image component and loaded once the
// page is compiled.
#include <cstring>
#include <filesystem>

#include "dv_markup/statusline.h"
#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "dv_pict/imageview.h"
#include "rtbase/str.h"
#include "views/view.h"
#include "w32/path.h"

namespace dv_markup {

using namespace dv_markupb;

namespace {
// The message buffer of the background's load.
constexpr std::uint32_t kWallpaperMessageHigh = 31;
}  // namespace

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
  std::error_code ec;
  PendingWallpaper = std::filesystem::is_regular_file(w32::MapPathA(path.data()), ec) ? 1 : 0;
  // The background counts as one more object to load.
  if (PendingWallpaper) ++DataViewCount;
}

void CHTMLViewer::DoWallPaper() {
  if (!PendingWallpaper || !WallpaperView) return;
  PendingWallpaper = 0;
  TStr259_ path{};
  std::memcpy(path.data(), WallpaperView->FileName, path.size());
  path.back() = '\0';
  WallpaperView->FileName[0] = '\0';
  ShowStatus(std::string(dv_markup_::sOpeningFile) + path.data() + "...");
  StepProgress();
  if (ActivityView) ActivityView->Animate();
  char message[kWallpaperMessageHigh + 1] = {};
  HasWallpaper = WallpaperView->Open(static_cast<DWORD>(std::strlen(path.data())), path.data(), kWallpaperMessageHigh,
                                     message)
                     ? 1
                     : 0;
  if (!HasWallpaper) return;
  std::int32_t w = 0, h = 0;
  WallpaperView->GetOriginalSize(w, h);
  WallpaperView->NewRect({0, 0, w, h});
  DVOptions |= kImageDocumentOption;
  InvalidateView();
  Paint();
  DVOptions &= ~kImageDocumentOption;
}

}  // namespace dv_markup
