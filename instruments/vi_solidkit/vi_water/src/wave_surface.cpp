// The part of the water and the flag around their wave grid
// (vi_water/wave_surface.h): the grid sizes, the grid made and settled,
// the pass's copy, the surface's textures and the shadow.
#include "vi_water/wave_surface.h"

#include <GL/gl.h>

#include <cstring>

#include "glview/glstate.h"
#include "glview/group.h"
#include "glview/renderinfo.h"
#include "glview/shadowvolume.h"
#include "qk_3dm/light.h"
#include "vi_frame/reading.h"
#include "vi_solidkit_/vocabulary.h"

namespace vi_water {

namespace {

// Keeps a simulated wave grid and a second one for drawing, so that timer steps and render passes
// do not work on the same nodes. Section entries store bounded sizes in Wave, CreateWaveGrid makes
// its nodes, and Settle and Step move it through the derived class's AdvanceWave while holding the
// instrument's lock. Drawing and shadow building start with TakePassGrid, which copies Wave into
// Shown under that lock and lets them go on without it. Where the select lock is needed too, it is
// taken before the instrument's lock.
bool IsWaveWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

// Nodes are the corners of the cells, one more than the cells each way: 50 x 50 cells have 51 x 51
// = 2601 nodes.
std::size_t NodesOf(const glwave::CWave& w) {
  return std::size_t(w.columns + 1) * std::size_t(w.rows + 1);
}

} // namespace

// A size of 0 or 5 becomes 4, while 6 stays 6. The upper bound also keeps the result within the
// signed field that ReadGridSize stores it in.
DWORD GridSizeOf(DWORD read) {
  if (read < kMinGrid) return kSmallGrid;
  return read > DWORD(glwave::kMaxWaveCells) ? DWORD(glwave::kMaxWaveCells) : read;
}

void SetWaveVariant(CWaveSurface& s, DWORD index, float stillViscosity) {
  constexpr DWORD kFrequentRipples = 5;
  // An index beyond the mode table leaves the instrument as it is.
  if (index >= glwave::ModeCardArray.size()) return;
  vi_3dcommon::TInstrumentLock lock(s);
  s.Wave.mode = glwave::ModeCardArray[index];
  if (index == 0) s.Wave.damping = stillViscosity;
  if (index == 1) s.Wave.rippleInterval = kFrequentRipples;
}

// For 200 x 200 cells the formula asks for 200 * 25 + 1 = 5001 steps, but 12500000 / 40401 nodes
// allows only 309. With fewer than 8 columns the integer division gives 0, leaving one step. The
// products are formed in 64 bits so that large sizes do not wrap, and at least one step is always
// returned.
DWORD SettleSteps(DWORD columns, DWORD rows) {
  const std::uint64_t steps = std::uint64_t(columns) * (columns / 8) + 1;
  const std::uint64_t nodes = (std::uint64_t(columns) + 1) * (std::uint64_t(rows) + 1);
  const std::uint64_t most = kMaxSettleNodeSteps / (nodes > 0 ? nodes : 1);
  const std::uint64_t n = steps < most ? steps : most;
  return DWORD(n > 0 ? n : 1);
}

CWaveSurface::CWaveSurface(const vi_solidkit::TSurfaceClass& cls, bool flagForm)
    : vi_solidkit::CSurfaceInstrument(cls), FlagForm(flagForm) {}

void CWaveSurface::ResetWave(float shininess) {
  vi_3dcommon::SetMaterialDefaults(surfaceMaterial, "surface", {0.15f, 0.15f, 0.15f, 1},
                                   {0.8f, 0.65f, 0.85f, 1}, {0.85f, 0.85f, 0.85f, 1}, shininess,
                                   {6});
  gridSizeXConst = gridSizeYConst = qk_vinst::kLiteralConst;
  vi_3dcommon::TInstrumentLock lock(*this);
  // Only Wave is disposed of here; Shown belongs to the passes, and the next TakePassGrid drops it
  // when it finds Wave without a grid.
  Wave.DisposeGrid();
}

bool CWaveSurface::ReadGridSize(DWORD high, char* err, const char* word, bool& known) {
  using namespace vi_solidkit_;
  const bool x = IsWaveWord(word, kwGRID_SIZE_X);
  known = x || IsWaveWord(word, kwGRID_SIZE_Y);
  if (!known) return true;
  DWORD n = kDefaultGrid;
  if (!(ReadEqu(high, err) && ReadCardinal(high, err, true, n, x ? gridSizeXConst : gridSizeYConst) &&
        ReadSemicolon(high, err)))
    return false;
  // Reached only after the whole entry has been read, so a failed one leaves the size alone. This
  // changes just the number; the nodes are made later by CreateWaveGrid.
  vi_3dcommon::TInstrumentLock lock(*this);
  (x ? Wave.columns : Wave.rows) = std::int32_t(GridSizeOf(n));
  return true;
}

void CWaveSurface::DescribeGridSizes(qk_desc::CPropertiesEnumerator* e) {
  using vi_frame::TextHigh;
  using namespace vi_solidkit_;
  // The value described is the one GridSizeOf produced, so a section's 3 is shown as 4.
  DescribeKeywordEquCardinal(e, TextHigh(kwGRID_SIZE_X), kwGRID_SIZE_X, TextHigh(kwGRID_SIZE_Xc),
                             kwGRID_SIZE_Xc, Wave.columns != std::int32_t(kDefaultGrid),
                             DWORD(Wave.columns), gridSizeXConst);
  DescribeKeywordEquCardinal(e, TextHigh(kwGRID_SIZE_Y), kwGRID_SIZE_Y, TextHigh(kwGRID_SIZE_Yc),
                             kwGRID_SIZE_Yc, Wave.rows != std::int32_t(kDefaultGrid),
                             DWORD(Wave.rows), gridSizeYConst);
}

void CWaveSurface::CreateWaveGrid() {
  vi_3dcommon::TInstrumentLock lock(*this);
  Wave.CreateGrid(Space, FlagForm ? 1 : 0);
}

void CWaveSurface::Settle() {
  // The lock is held for the whole run of steps, and others wait for it meanwhile; the cap in
  // SettleSteps bounds that wait.
  vi_3dcommon::TInstrumentLock lock(*this);
  const DWORD n = SettleSteps(DWORD(Wave.columns), DWORD(Wave.rows));
  for (DWORD k = 0; k < n; ++k) AdvanceWave();
}

void CWaveSurface::Step() {
  vi_3dcommon::TInstrumentLock lock(*this);
  AdvanceWave();
}

// The group's option bits are written by the render thread under SelectCS
// and under the group's lock, the instrument's: both are held to read and
// to write them.
bool CWaveSurface::StepsHeld() {
  // The select lock comes first, here and in SetGroupOptions, as in a pass that already holds it
  // when TakePassGrid takes the instrument's lock. Reversing the order in one place could
  // deadlock.
  vi_solidkit::TSelectLock select(*this);
  vi_3dcommon::TInstrumentLock lock(*this);
  return vi_solidkit::CSurfaceInstrument::StepsHeld() ||
         (PGroupNode != nullptr && ((PGroupNode->OptionsBits >> kStepsHeldOptionBit) & 1u) != 0);
}

void CWaveSurface::SetGroupOptions(std::initializer_list<DWORD> bits) {
  vi_solidkit::TSelectLock select(*this);
  vi_3dcommon::TInstrumentLock lock(*this);
  if (PGroupNode == nullptr) return;
  for (DWORD bit : bits) PGroupNode->SetOptionsBit(bit);
}

// --- The passes -------------------------------------------------------------------------------

bool CWaveSurface::TakePassGrid() {
  vi_3dcommon::TInstrumentLock lock(*this);
  if (!Wave.HasGrid()) {
    if (Shown.HasGrid()) Shown.DisposeGrid();
    return false;
  }
  // Shown is made again only when its size or orientation differs, so most passes need just the
  // copying below.
  if (!Shown.HasGrid() || Shown.columns != Wave.columns || Shown.rows != Wave.rows ||
      Shown.vertical != Wave.vertical) {
    // CreateGrid gets no sizes as arguments, so the fields must be set before the call.
    Shown.columns = Wave.columns;
    Shown.rows = Wave.rows;
    Shown.CreateGrid(Wave.extent, Wave.vertical);
    // A refused grid skips this pass only; the next one finds Shown still without a grid and tries
    // again.
    if (!Shown.HasGrid()) return false;
  }
  const std::size_t nodes = NodesOf(Wave);
  // Both grids have equal columns and rows by now, so the node count of Wave fits the arrays of
  // Shown.
  std::memcpy(Shown.vertices, Wave.vertices, nodes * sizeof(glview::TVertex));
  std::memcpy(Shown.normals, Wave.normals, nodes * sizeof(glview::TVertex));
  Shown.firstName = Wave.firstName;
  Shown.nameCount = Wave.nameCount;
  return true;
}

// One match is enough: the pass must offer a kind of drawing that the material also uses.
bool CWaveSurface::SurfaceDrawnIn(DWORD o) {
  return ((o & glview::roSolid) && surfaceMaterial.RenderAsSolid()) ||
         ((o & glview::roAlphaTested) && surfaceMaterial.RenderAsAlphaTransparent()) ||
         ((o & glview::roTransparent) && surfaceMaterial.RenderAsTransparent());
}

void CWaveSurface::DrawShown() {
  if (surfaceMaterial.IsTexture())
    Shown.GLTexturedRender();
  else
    Shown.GLNormalRender();
}

void CWaveSurface::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == PGroupNode && PGroupNode != nullptr) {
    PGroupNode->SetPMaterial(&surfaceMaterial);
    surfaceMaterial.SetTextureManager(GetPTextureManager());
    if (surfaceMaterial.IsImage()) {
      surfaceMaterial.InitGLTexture(info->Options);
      PGroupNode->SetTexturingEnablesBit(0);
    }
    BuildOwnTextures(info);
  }
  // The inherited build runs for other groups too; the materials above are set up only for the
  // instrument's own group.
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CWaveSurface::GLFreeRCResources(glview::CRenderInfo* info) {
  // The textures only: the pictures stay for the next context.
  surfaceMaterial.DoneGLTexture(info->Options);
  FreeOwnTextures(info);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CWaveSurface::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                         glview::CShadowVolume** volumes, glview::CGroup* group) {
  // On this return *volumes keeps whatever the caller had put there.
  if (group != PGroupNode || !TakePassGrid()) return;
  glview::CShadowVolume& v = ShadowVolume;
  // The volume is made for one grid: another size makes it again.
  const auto nodes = std::int32_t(NodesOf(Shown));
  // With a volume built for 2601 nodes, a grid of 10201 discards it, and clearing Built marks it
  // as not made.
  if (v.Built && nodes != ShadowNodes) {
    v.DisposeData();
    v.Built = 0;
  }
  ShadowNodes = nodes;
  // The light position has to be in place before the update, since the silhouette depends on where
  // the light stands. The caller receives a pointer to the instrument's own volume and does not
  // own it.
  v.SetLightPos(volume->LightPos);
  Shown.GLUpdateSilhouetteData(&v);
  *volumes = &v;
}

} // namespace vi_water
