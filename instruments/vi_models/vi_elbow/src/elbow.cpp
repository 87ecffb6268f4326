// gl_elbow (vi_elbow/elbow.h): construction with the elbow's defaults, the
// section with "thickness", the inspector lines, the frame lists of the
// elbow mesh and its shadow source, and the palette page.
#include "vi_elbow/elbow.h"

#include <GL/gl.h>

#include <cstring>
#include <new>

#include "glview/shadowsources.h"
#include "vi_3dcommon/palette.h"
#include "vi_3dcommon/value.h"
#include "vi_frame/frame.h"
#include "vi_models/fittings.h"
#include "vi_models/library.h"
#include "vi_models_/vocabulary.h"

namespace vi_elbow {

namespace {

constexpr DWORD kElbowSystemMethods = 11157;
constexpr glview::TVertex kElbowSpace{20.0f, 20.0f, 10.0f};

// Passed to FirstRun, which uses it to let Init_ do its work only once.
int gElbowInitRuns = 0;

// The palette page: thumbnail k is thickness k / 2, static for even k and
// animated for odd k.
const DWORD kElbowPictures[] = {270, 273, 271, 274, 272, 275};
// The cast is unchecked, so the instrument passed in must be a CGLElbow. Thumbnail 3, for example,
// gives thickness 3 / 2 = 1 and, being odd, the animated look; its picture is 274.
void SetElbowVariant(qk_vinst::CInstrument* instrument, DWORD index) {
  auto* elbow = static_cast<CGLElbow*>(instrument);
  elbow->Thickness = index / 2;
  elbow->Flow.Look = index % 2 == 0 ? vi_pipe::lkStatic : vi_pipe::lkAnimated;
}
const vi_3dcommon::TPaletteTable kElbowPalette = {
    vi_models::kwGL_ELBOW,         6,           kElbowPictures, 100, 100,
    &vi_models::HThisDLLInstance, vi_models_::resJPEGBINARY, SetElbowVariant};

// The elbow mesh for the instrument's space and thickness, freed with the
// holder.
struct TElbowMeshHolder {
  // Only the tube radius T and bend radius M shape the arrays. The offset O and scale W are handed
  // over later, when the mesh is drawn or copied to the shadow source.
  TElbowMeshHolder(const TElbowSizes& z, std::int32_t slices) {
    vi_models::InitializeRenderElbow(&Positions, &Normals, z.T, z.M, slices);
  }
  ~TElbowMeshHolder() { vi_models::FinalizeRenderElbow(&Positions, &Normals); }
  // A copy would hold the same two arrays, and both destructors would free them.
  TElbowMeshHolder(const TElbowMeshHolder&) = delete;
  TElbowMeshHolder& operator=(const TElbowMeshHolder&) = delete;
  vi_models::TVertexArray Positions = nullptr, Normals = nullptr;
};

} // namespace

// Returns null when memory runs out instead of throwing, so the caller has to test the result.
qk_vinst::CInstrument* MakeGLElbow() {
  return new (std::nothrow) CGLElbow;
}

qk_pal::CAbstractPaletteNode* MakeGLElbowPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kElbowPalette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gElbowInitRuns)) return;
  vi_models::StartClassModule(vi_models::EModuleOrder::Tube);
}

CGLElbow::CGLElbow() {
  vi_3dcommon::SetClassDefaults(*this, kElbowSystemMethods, kElbowSpace, kElbowSize, kElbowSize);
  // Set ahead of ResetPipe, so that a reset which reads DefaultThickness finds the elbow's value.
  DefaultThickness = vi_pipe::thMedium;
  ResetPipe();
}

bool CGLElbow::ReadSelf(DWORD high, char* err) {
  return ReadFlowSection(high, err, view::TRect{0, 0, kElbowSize, kElbowSize}, true);
}

void CGLElbow::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  vi_pipe::LoadFlowTextures(*this, Flow, OffMaterial, OnMaterial, false);
  qk_3d::C3DInstrument::ReadFinalized();
}

void CGLElbow::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  vi_3dcommon::DescribeValueSection(*this, e, part, State.Section, false, [&] {
    vi_pipe::DescribeFlow(*this, e, Flow, &Thickness, vi_pipe::thMedium);
  });
}

void CGLElbow::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // An elbow that already has lists keeps them: a later change of Space, Thickness or Slices shows
  // only once Lists.Ids has been emptied.
  if (group == PGroupNode && PGroupNode != nullptr && Lists.Ids.empty()) {
    // With the default space (S = 20) and factor 5, T = 4, M = 16, O = 16.8 and W = 20 / 16 * 0.95
    // = 1.1875.
    const TElbowSizes z = ElbowSizesOf(Space, Thickness);
    const std::int32_t n = Slices;
    // One mesh serves every frame, since only the texture start differs between animated frames.
    // It must outlive BuildFrameLists, whose callback reads its arrays.
    const TElbowMeshHolder mesh(z, n);
    BuildFrameLists(info, Thickness, [&](bool animated, float start) {
      if (animated)
        vi_models::RenderElbow(mesh.Positions, mesh.Normals, 1, z.O, z.W, n, start,
                               float(Flow.YTexRepeat));
      else
        vi_models::RenderElbow(mesh.Positions, mesh.Normals, 0, z.O, z.W, n, 0.0f, 1.0f);
    });
  }
  // Outside the condition, so the base class gets its turn for other groups and when the lists
  // already exist.
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLElbow::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                     glview::CShadowVolume** volumes, glview::CGroup* group) {
  // For a foreign group the caller's *volumes stays untouched.
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  if (!ShadowBuilt) {
    const TElbowSizes z = ElbowSizesOf(Space, Thickness);
    const std::int32_t n = Slices;
    std::int32_t vertices = 0, triangles = 0, edges = 0;
    vi_models::ElbowShadowVolumeInfo(n, &vertices, &triangles, &edges);
    v.AllocateVertices(vertices, 1);
    v.AllocateTriangles(triangles);
    {
      // The inner block frees the mesh as soon as the shadow source has been filled.
      const TElbowMeshHolder mesh(z, n);
      vi_models::ElbowToShadowVolumeSource(mesh.Positions, mesh.Normals, z.O, z.W, n, z.M, &v, 0,
                                           0, 0);
    }
    v.SetOccluderKind(0);
    ShadowBuilt = true;
    v.CreateEdgesArray();
  }
  // Runs on each call, unlike the source above: the vertices follow the current matrix and the
  // light its position before FindValidEdges picks the edges for them.
  v.UpdateVerticesFromSourceByActualMatrix();
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_elbow
