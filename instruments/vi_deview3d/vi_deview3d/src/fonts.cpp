// The chart fonts of the 3D data viewer: the outline and bitmap glyph
// lists of the title lines and the chart font, their release, and the
// measuring and drawing of a text in an outline font.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::BuildOutlineFonts() {}

void CViewer::BuildBitmapFonts() {}

void CViewer::ReleaseFontLists(std::uint32_t& listBase, DWORD fontIndex) {
  (void)fontIndex;
  listBase = 0;
}

void CViewer::MeasureText(const TGlyphMetrics*, float& width, float& height, DWORD, const char*) {
  width = 0;
  height = 0;
}

void CViewer::DrawText(std::uint32_t, DWORD, const char*) {}

}  // namespace vi_deview3d
