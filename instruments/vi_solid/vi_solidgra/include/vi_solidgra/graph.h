// gl_graph, the history of one value in 3D: the value logic of the
// pointer gauge (range, limits, events, SetLowLimit, SetHighLimit,
// SetRange, output element) appends each shown value as a coloured sample
// to a ring of history_x + history_z - 1 samples, drawn as a line (one
// row) or as a surface of history_z rows, each row one sample later than
// the one behind it, solid (smooth or faceted) or see-through, upright or
// sloping, inside axis and grid lines. While the application is edited
// it shows a fixed preview of 51 samples as a line (graph.cpp holds the
// instrument, graph_scene.cpp the scene).
//
// Ownership: the instrument owns its expressions and both sample buffers
// and its grid list and shadow volume. Threads: the GUI thread writes
// samples into the write buffer under the instrument's lock and hands the
// ring over by the synchronisation mode; the render thread copies it into
// its render buffer under the same lock at a pass's start and draws that.
// Events are called without the lock. Errors: as the pointer's.
#pragma once

#include <vector>

#include "vi_solidgra/colorset.h"
#include "vi_solidptr/ranged.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_solidgra {

using qk::DWORD;
using qk::INT;

// The looks, in the order of their names.
enum : DWORD {
  lkSolidSmooth,
  lkSolidFacet,
  lkTransparent,
  lkSolidSmoothSloping,
  lkSolidFacetSloping,
  lkTransparentSloping
};
inline constexpr DWORD kLookCount = 6;
extern const char (&GraphLookWords)[98];
// The colours of a set, in their stored order.
enum : DWORD { gcBackground, gcValueFrom, gcValueTo, gcLowLimit, gcHighLimit, gcGrid };
inline constexpr DWORD kGraphColorCount = 6;
// The samples of the design-time preview and the row it is drawn as.
inline constexpr DWORD kPreviewSamples = 51;
inline constexpr DWORD kPreviewColumns = 50;

// One sample: its height in the plot and its colour.
struct TGraphSample {
  float Height, R, G, B;
};

// The colour of a value (the caller holds CS): the low colour below the
// low limit, the high colour above the high one, else the mix of the
// range colours by the value's place between the limits; equal limits
// compare the value with them instead of mixing.
TGraphSample SampleOf(double value, double low, double high, const DWORD* colors);

// What the history chart takes over from the graph (render thread): the
// sloping transform (scaled to 0.72, turned 340 degrees about (-0.2, 1,
// 0)), the material of one face set with the colour material off, the
// white line material whose colour tracks ambient and diffuse, and the
// axis and grid list in a box between the plot and the space (walls: the
// floor's and the left wall's lines too).
void Slope();
// The state a colour pass starts with: the standard parameters, the colour
// material on, texture unit 0 selected and its 2D texturing off.
void BeginColouredPass(DWORD options);
void FaceMaterial(unsigned face, float ambient, float diffuse, float specular, float shininess);
void LineMaterial();
DWORD BuildGridList(const glview::TVertex& plot, const glview::TVertex& space, DWORD vGrid,
                    DWORD hGrid, bool walls);

// What the chart takes over on the GUI thread: the hand-over of a
// written history (copy pending at once under the instrument's lock, or
// under SelectCS in lock_on_collision; copy deferred with the paint data
// stale in parallel).
void HandOverHistory(qk_3d::C3DInstrument& i, bool& pending, bool& deferred);
// UpdatePaintData's part: a deferred copy becomes a pending one.
void TakeDeferredHistory(qk_3d::C3DInstrument& i, bool& pending, bool& deferred);

class CGLGraph : public vi_solidptr::CRangedDisplay {
public:
  CGLGraph();

  void Done() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  void Blink(bool on) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  void ReadFinalized() override;
  void UpdatePaintData(bool invalidate, bool locked) override;
  glview::CGroup* CreateGroup() override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  void SetRectAndBindEvents(const view::TRect& rect) override;

  void ResetDefaults();

  DWORD Look = lkSolidSmoothSloping;
  DWORD HistoryX = 50, HistoryZ = 1;
  double LineWidth = 3;
  DWORD VGrid = 0, HGrid = 0;
  DWORD HistoryXConst = qk_vinst::kLiteralConst, HistoryZConst = qk_vinst::kLiteralConst,
        LineWidthConst = qk_vinst::kLiteralConst, VGridConst = qk_vinst::kLiteralConst,
        HGridConst = qk_vinst::kLiteralConst;
  DWORD Colors[kGraphColorCount] = {};      // under CS
  DWORD BlinkColors[kGraphColorCount] = {}; // under CS
  bool BlinkShown = false;                  // under CS
  // The ring: written by values (under CS), drawn from the render copy.
  DWORD SampleCount = 0;
  std::vector<TGraphSample> WriteBuffer; // under CS
  std::vector<TGraphSample> RenderBuffer;
  DWORD WriteIndex = 0; // under CS
  DWORD RenderStart = 0;
  bool CopyPending = false, CopyDeferred = false; // under CS
  // The preview is shown (compiled for editing).
  bool Preview = false;
  DWORD GridList = 0;
  bool ShadowBuilt = false;
  // The columns and rows the shadow's topology was made for.
  DWORD ShadowColumns = 0, ShadowRows = 0;

  // The plot's half extents.
  static constexpr float kPlotShare = 0.994f;
  glview::TVertex Plot() const {
    return {kPlotShare * DefaultSpace.x, kPlotShare * DefaultSpace.y, kPlotShare * DefaultSpace.z};
  }
  // Columns and rows drawn (history_x and history_z, 0 read as 1; the
  // preview's single row while edited).
  DWORD Columns() const { return Preview ? kPreviewColumns : HistoryX == 0 ? 1 : HistoryX; }
  DWORD Rows() const { return Preview ? 1 : HistoryZ == 0 ? 1 : HistoryZ; }

protected:
  void StoreShown(double value) override;

private:
  TColorSet Set();
  const DWORD* ActiveColors() const { return BlinkShown ? BlinkColors : Colors; }
  void AllocateHistory();
  // The render thread's copy of the ring (at a pass's start).
  void TakeOverHistory();
  void DrawGrid(DWORD options);
  void DrawLine(DWORD options);
  void DrawSurface(DWORD options, bool transparent);
  glview::TVertex VertexAt(DWORD column, DWORD row) const;
};

qk_vinst::CInstrument* MakeGLGraph();
// The palette page: six thumbnails of 120 x 80.
qk_pal::CAbstractPaletteNode* MakeGLGraphPalette(INT x, INT y, INT width, INT height);
void Init_();

} // namespace vi_solidgra
