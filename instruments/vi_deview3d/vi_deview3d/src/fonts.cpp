// The chart fonts of the 3D data viewer: the outline and bitmap glyph
// lists of the title lines and the chart font, their release, and the
// measuring and drawing of a text in an outline font.
//
// A failed bitmap build is retried every frame but logged once for each
// font, until it succeeds or the font is released.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "qk/cp1250.h"
#include "qk_3d/managers.h"
#include "qk_main/log.h"
#include "qk_serv/run_messages.h"
#include "qkgl/wgl.h"
#include "qkgl/wglfont.h"
#include "rtbase/str.h"
#include "vi_deview3d/drawing.h"

namespace vi_deview3d {

namespace {

constexpr char kMessageSection[] = "data_viewer";
constexpr char kBitmapFontErrorKey[] = "_BitmapFontError";
const char* const kBitmapFontError = "Chyba při inicializaci bitmapových fontů."_cz;
constexpr DWORD kLogFlag = 1;
constexpr DWORD kLogHigh = 255;
constexpr float kOutlineDeviation = 0.0f;
constexpr float kOutlineExtrusion = 10.0f;
// The ids of this viewer's shared glyph sets, apart from other users of
// the display-list manager's shared sets.
constexpr DWORD kFontIdBase = 0x44560000u;
// The empty text's height, so that a scale by it never divides by 0.
constexpr float kEmptyHeight = 0.0001f;

// The glyph sets are keyed by the font's description, not its handle:
// two viewers whose fonts read alike share one set.
DWORD ChartFontId(vgr::HFONT font) {
  vgr::TFontInfoEx info;
  if (font != nullptr) vgr::GetFontInfoEx(font, info);
  static std::mutex mu;
  static std::vector<vgr::TFontInfoEx> seen;
  std::lock_guard<std::mutex> lock(mu);
  for (std::size_t k = 0; k < seen.size(); ++k)
    if (std::memcmp(&seen[k], &info, sizeof info) == 0) return kFontIdBase + DWORD(k);
  seen.push_back(info);
  return kFontIdBase + DWORD(seen.size() - 1);
}

bool Needed(const CViewer& v, DWORD index) {
  const DWORD c = v.chart.Content;
  switch (index) {
    case kFontTitle1: return (c & kContentTitle) != 0;
    case kFontTitle2: return (c & kContentTitle) != 0 && v.chart.Title.RefreshTitle != 0;
    default: return (c & (kContentXAxis | kContentYAxis)) != 0;
  }
}

// The order the fonts are built in: the chart font, then the title lines.
constexpr DWORD kBuildOrder[kFontCount] = {kFontChart, kFontTitle1, kFontTitle2};

bool BuildBitmapFont(CViewer& v, vgr::HFONT font, std::uint32_t& base) {
  if (base == 0) base = glGenLists(GLsizei(kGlyphCount));
  const w32::HDC dc = GlyphContext(v);
  if (dc == nullptr || base == 0) return false;
  const vgr::HFONT previous = font != nullptr ? w32::SelectObject(dc, font) : nullptr;
  const bool ok = w32::wglUseFontBitmapsA(dc, kFirstGlyph, kGlyphCount, base) != qk::FALSE_;
  if (font != nullptr) w32::SelectObject(dc, previous);
  return ok;
}

void BuildOutlineFont(CViewer& v, vgr::HFONT font, std::uint32_t& base, TGlyphMetrics*& metrics) {
  if (qk_3d::PDisplayListManager == nullptr) return;
  bool created = false;
  DWORD count = 0;
  qk_3d::TGMF* shared = nullptr;
  base = qk_3d::PDisplayListManager->CreateSetOfFontDisplayLists(&v, ChartFontId(font), kGlyphCount, &created,
                                                                 &count, &shared);
  metrics = reinterpret_cast<TGlyphMetrics*>(shared);
  if (!created || base == 0) return;
  const w32::HDC dc = GlyphContext(v);
  if (dc == nullptr) return;
  const vgr::HFONT previous = font != nullptr ? w32::SelectObject(dc, font) : nullptr;
  w32::wglUseFontOutlinesA(dc, kFirstGlyph, kGlyphCount, base, kOutlineDeviation, kOutlineExtrusion,
                           w32::WGL_FONT_POLYGONS, reinterpret_cast<w32::GLYPHMETRICSFLOAT*>(shared));
  if (font != nullptr) w32::SelectObject(dc, previous);
}

static_assert(sizeof(TGlyphMetrics) == sizeof(qk_3d::TGMF));
static_assert(sizeof(TGlyphMetrics) == sizeof(w32::GLYPHMETRICSFLOAT));

}  // namespace

vgr::HFONT ChartFont(const CViewer& viewer, DWORD index) {
  switch (index) {
    case kFontTitle1: return viewer.chart.Title.Font;
    case kFontTitle2: return viewer.chart.Title.GroupFont;
    default: return viewer.chart.AxisStyle.ValueFont;
  }
}

w32::HDC GlyphContext(CViewer& viewer) {
  if (const w32::HDC dc = w32::wglGetCurrentDC()) return dc;
  qk_3d::C3DInstrument* root = qk_3d::GetP3DVisualRoot(&viewer);
  return root != nullptr ? root->ViewDC : nullptr;
}

void CViewer::BuildBitmapFonts() {
  qk_main::RunMsgScanner.Scanner.SetSection(sizeof kMessageSection - 2, kMessageSection);
  for (DWORD i : kBuildOrder) {
    if (!Needed(*this, i) || (fontListsBuilt & (1u << i)) != 0) continue;
    if (BuildBitmapFont(*this, ChartFont(*this, i), fontLists[i])) {
      fontListsBuilt |= 1u << i;
      fontErrorsLogged &= ~(1u << i);
    } else if ((fontErrorsLogged & (1u << i)) == 0) {
      fontErrorsLogged |= 1u << i;
      const char* text = qk_main::RunMsgScanner.GetKeyPMsg(
          sizeof kBitmapFontErrorKey - 2, kBitmapFontErrorKey, DWORD(std::strlen(kBitmapFontError) - 1),
          kBitmapFontError);
      qk_main::AddLogError(kLogFlag, kLogHigh, text);
    }
  }
}

void CViewer::BuildOutlineFonts() {
  for (DWORD i : kBuildOrder)
    if (Needed(*this, i) && fontLists[i] == 0) BuildOutlineFont(*this, ChartFont(*this, i), fontLists[i], glyphMetrics[i]);
}

void CViewer::ReleaseFontLists(std::uint32_t& listBase, DWORD fontIndex) {
  if (listBase != 0) {
    if (chart.FontType == 1) {
      glDeleteLists(listBase, GLsizei(kGlyphCount));
    } else if (qk_3d::PDisplayListManager != nullptr) {
      qk_3d::PDisplayListManager->DeleteDisplayList(this, &listBase, true);
    }
  }
  listBase = 0;
  if (fontIndex < kFontCount) {
    glyphMetrics[fontIndex] = nullptr;
    fontListsBuilt &= ~(1u << fontIndex);
    fontErrorsLogged &= ~(1u << fontIndex);
  }
}

void CViewer::MeasureText(const TGlyphMetrics* metrics, float& width, float& height, DWORD high,
                          const char* text) {
  width = 0;
  height = kEmptyHeight;
  if (metrics == nullptr || text == nullptr || text[0] == 0) return;
  const DWORD n = rtbase::StrLength(high, text);
  for (DWORD k = 0; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    // Control characters have no glyph.
    if (c < kFirstGlyph) continue;
    width += metrics[c - kFirstGlyph].cellIncX;
    height = std::max(height, metrics[c - kFirstGlyph].blackBoxY);
  }
}

void CViewer::DrawText(std::uint32_t listBase, DWORD high, const char* text) {
  if (listBase == 0 || text == nullptr) return;
  // Only the characters the lists hold: a control character would call a
  // list below the base, which is not this font's.
  unsigned char glyphs[256];
  DWORD n = 0;
  const DWORD length = rtbase::StrLength(high, text);
  for (DWORD k = 0; k < length && n < sizeof glyphs; ++k)
    if (static_cast<unsigned char>(text[k]) >= kFirstGlyph) glyphs[n++] = static_cast<unsigned char>(text[k]);
  if (n == 0) return;
  glPushAttrib(GL_LIST_BIT);
  glListBase(listBase - kFirstGlyph);
  glCallLists(GLsizei(n), GL_UNSIGNED_BYTE, glyphs);
  glPopAttrib();
}

}  // namespace vi_deview3d
