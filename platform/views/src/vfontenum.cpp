// Font parameters for document layout and the enumeration of installed
// font families (fontconfig's families and the faces the font table maps).
#include "views/vfontenum.h"

#include <fontconfig/fontconfig.h>

#include <QFontMetrics>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "gr_internal.h"

namespace vgr {

namespace {

// fontconfig is not safe to ask from two threads at once.
std::mutex& FcLock() {
  static std::mutex* mu = new std::mutex;  // lives as long as the process
  return *mu;
}

std::string Upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The families fontconfig lists, upper case, each once.
std::set<std::string> ListedFamilies() {
  std::set<std::string> out;
  std::lock_guard<std::mutex> lock(FcLock());
  if (!FcInit()) return out;
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  if (fs) {
    for (int i = 0; i < fs->nfont; ++i) {
      FcChar8* fam = nullptr;
      for (int k = 0; FcPatternGetString(fs->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch; ++k)
        out.insert(reinterpret_cast<const char*>(fam));
    }
    FcFontSetDestroy(fs);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return out;
}

bool Installed(const char* face, const std::set<std::string>& listed) {
  if (FaceIsMapped(face)) return !FontFileOfFace(face, false, false).empty();
  const std::string u = Upper(face);
  return std::any_of(listed.begin(), listed.end(), [&](const std::string& f) { return Upper(f) == u; });
}

}  // namespace

void GetFontParams(HFONT font, TFontParams& params) {
  const TFontObj* f = font ? font : DefaultFont();
  params.Ascent = f->ascent;
  params.Descent = f->descent;
  params.Extra = 0;
  params.Height = f->height;
  params.AveCharWidth = std::max(1, QFontMetrics(f->font).averageCharWidth());
}

int EnumFontFamiliesExA(w32::HDC dc, const TFontInfoEx* font, TFontEnumProc proc, std::intptr_t data,
                        std::uint32_t /*flags*/) {
  if (w32::GetDeviceCaps(dc, w32::PLANES) == 0 || !proc) return 0;
  const std::set<std::string> listed = ListedFamilies();
  TFontInfoEx lf = font ? *font : TFontInfoEx{};
  lf.FaceName[kFaceNameSize - 1] = 0;
  if (lf.FaceName[0] != 0) {
    if (!Installed(lf.FaceName, listed)) return 1;
    return proc(&lf, nullptr, kTrueTypeFontType, data);
  }
  int answer = 1;
  for (const std::string& family : listed) {
    std::memset(lf.FaceName, 0, kFaceNameSize);
    family.copy(lf.FaceName, kFaceNameSize - 1);
    answer = proc(&lf, nullptr, kTrueTypeFontType, data);
    if (answer == 0) break;
  }
  return answer;
}

}  // namespace vgr
