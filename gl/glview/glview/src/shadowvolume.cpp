// The stencil shadow volume: arrays, vertex updates, edges and silhouette,
// side walls and caps, trace lines.
#include "glview/shadowvolume.h"

#include <GL/gl.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "glshader/builtin.h"
#include "glview/glcalls.h"
#include "glview/glsettings.h"
#include "glview/glspecial.h"
#include "glview/renderinfo.h"
#include "rtbase/storage.h"
#include "views/view.h"

namespace glview {

namespace {

// Builds and draws the stencil volume of an occluder mesh. A caller allocates and fills vertices
// and triangles, calls CreateEdgesArray to pair the edges, then GLRenderShadowVolume, which marks
// triangles lit or unlit, takes the silhouette from those marks and draws walls and caps out to
// infinity. Positions are read through Redirector, so several volumes can share one vertex set
// while triangles and edges stay their own. VertexHolder names the volume whose source vertices
// feed the shader path. Indices are checked when the edges are built, so the records have to be
// complete by then.
constexpr qk::DWORD kTextHigh = 0xFFFF;
constexpr GLbitfield kAllAttribBits = 0xFFFFF;

// Old contents are dropped, not copied: the block is freed first and the new one zeroed, so new
// triangles start unlit and new keys unset. A count of zero or less leaves the pointer null.
template <typename T>
void Reallocate(T*& p, std::int32_t count) {
  void* raw = p;
  if (raw != nullptr) rtbase::StorageFree(raw);
  p = nullptr;
  if (count <= 0) return;
  rtbase::StorageAllocate(raw, sizeof(T) * static_cast<std::size_t>(count));
  std::memset(raw, 0, sizeof(T) * static_cast<std::size_t>(count));
  p = static_cast<T*>(raw);
}

template <typename T>
void Free(T*& p) {
  void* raw = p;
  if (raw != nullptr) rtbase::StorageFree(raw);
  p = nullptr;
}

void Str(const char* s) { dbgcon::WrStr(kTextHigh, s); }

void Vertex(TVertex v) { glVertex3f(v.x, v.y, v.z); }

}  // namespace

// Redirector and VertexHolder start at this volume, so both can be followed without a null test.
// The default light has w 1, a point light at the origin.
CShadowVolume::CShadowVolume()
    : LightPos{{0, 0, 0, 1}},
      OccluderKind(kOccluderClosed),
      DebugFlags(0),
      NumVertices(0),
      SourceVertices(nullptr),
      Vertices(nullptr),
      VerticesKeys(nullptr),
      NumTriangles(0),
      Triangles(nullptr),
      NumEdges(0),
      Edges(nullptr),
      Redirector(this),
      VertexHolder(this),
      Spare(0),
      EventReceiver(nullptr),
      ShadowShader(nullptr),
      ShaderId(0xFFFFFFFFu),
      Built(0) {}

CShadowVolume::~CShadowVolume() { DisposeData(); }

void CShadowVolume::SetLightPos(T4GLfloat position) { LightPos = position; }
void CShadowVolume::SetOccluderKind(std::uint32_t kind) { OccluderKind = kind; }

// Allocates in this volume itself, not in the one Redirector names. A negative count becomes 0.
void CShadowVolume::AllocateVertices(std::int32_t count, qk::BOOLEAN withSource) {
  NumVertices = count < 0 ? 0 : count;
  if (withSource) Reallocate(SourceVertices, NumVertices);
  Reallocate(Vertices, NumVertices);
}

// The keys share NumVertices with the vertex arrays, so the count has to match the one given to
// AllocateVertices.
void CShadowVolume::AllocateVerticesKeying(std::int32_t count) {
  NumVertices = count < 0 ? 0 : count;
  Reallocate(VerticesKeys, NumVertices);
}

void CShadowVolume::AllocateTriangles(std::int32_t count) {
  NumTriangles = count < 0 ? 0 : count;
  Reallocate(Triangles, NumTriangles);
}

void CShadowVolume::AllocateEdges(std::int32_t count) {
  NumEdges = count < 0 ? 0 : count;
  Reallocate(Edges, NumEdges);
}

// Null selects this volume, which keeps Redirector non-null for the uses that don't test it. The
// other volume is borrowed: it is not freed here and has to outlive the redirection.
void CShadowVolume::SetRedirector(CShadowVolume* volume) { Redirector = volume != nullptr ? volume : this; }
void CShadowVolume::ClearRedirector() { Redirector = this; }

void CShadowVolume::ModelviewMatrix(TMatrix* m) const { glGetFloatv(GL_MODELVIEW_MATRIX, m->e); }

// Reports the reason and empties the volume: with both counts at 0, IsEmpty is true and the
// drawing loops do nothing. The vertex arrays stay, since other volumes may read them through
// their Redirector. The number printed is a record index or a count, depending on the caller.
void CShadowVolume::Refuse(const char* what, std::int32_t index) {
  Str("shadow volume refused: ");
  Str(what);
  Str(" ");
  dbgcon::WrInt(index);
  dbgcon::WrLn();
  Free(Triangles);
  Free(Edges);
  NumTriangles = 0;
  NumEdges = 0;
}

// Vertex indices are held against the redirected volume's count, triangle indices against this
// volume's own. The first bad record empties the whole volume, so no half-valid mesh is left to
// draw.
bool CShadowVolume::CheckRecords() {
  const std::int32_t nv = Redirector->NumVertices;
  if (NumTriangles > 0 && (Triangles == nullptr || Redirector->Vertices == nullptr)) {
    Refuse("triangles without vertices", NumTriangles);
    return false;
  }
  for (std::int32_t i = 0; i < NumTriangles; ++i) {
    const TShadowTriangle& t = Triangles[i];
    if (t.A < 0 || t.A >= nv || t.B < 0 || t.B >= nv || t.C < 0 || t.C >= nv) {
      Refuse("triangle with a vertex outside the arrays", i);
      return false;
    }
  }
  if (NumEdges > 0 && Edges == nullptr) {
    Refuse("edges without records", NumEdges);
    return false;
  }
  for (std::int32_t i = 0; i < NumEdges; ++i) {
    const TShadowEdge& e = Edges[i];
    if (e.V1 < 0 || e.V1 >= nv || e.V2 < 0 || e.V2 >= nv || e.T1 < 0 || e.T1 >= NumTriangles || e.T2 < 0 ||
        e.T2 >= NumTriangles) {
      Refuse("edge outside the arrays", i);
      return false;
    }
  }
  return true;
}

// Tests a range of the redirected volume's vertices; the two flags say which arrays the caller
// will touch. Unlike Refuse, a failure only prints the range and leaves the triangles in place.
bool CShadowVolume::CheckSection(std::int32_t first, std::int32_t count, bool source, bool vertices) {
  CShadowVolume* r = Redirector;
  // Comparing count with NumVertices - first avoids the sum first + count, which could overflow.
  // With 8 vertices, first 6 and count 3 fails as 3 > 2, while first 8 and count 0 passes as an
  // empty range.
  const bool inside = first >= 0 && count >= 0 && first <= r->NumVertices && count <= r->NumVertices - first &&
                      (!source || count == 0 || r->SourceVertices != nullptr) &&
                      (!vertices || count == 0 || r->Vertices != nullptr);
  if (!inside) {
    Str("shadow volume section refused: ");
    dbgcon::WrInt(first);
    Str(" ");
    dbgcon::WrInt(count);
    dbgcon::WrLn();
  }
  return inside;
}

void CShadowVolume::UpdateVerticesFromSourceByActualMatrix() {
  TMatrix m;
  ModelviewMatrix(&m);
  SectionUpdateVerticesFromSource(0, Redirector->NumVertices, &m);
}

// Moves only the vertices whose key is non-zero; the others keep their last position. This lets
// one mesh be assembled from several remote sources, one call for each matrix.
void CShadowVolume::KeyUpdateVerticesFromRemoteSourceByActualMatrix(CShadowVolume* remote) {
  if (remote == nullptr) return;
  CShadowVolume* r = Redirector;
  CShadowVolume* source = remote->Redirector;
  // Remote vertices are matched by the same index, so the remote needs at least as many as this
  // volume, even where keys are 0.
  if (r->NumVertices > 0 &&
      (r->VerticesKeys == nullptr || r->Vertices == nullptr || source->SourceVertices == nullptr ||
       source->NumVertices < r->NumVertices)) {
    Refuse("keyed update beyond the remote vertices", r->NumVertices);
    return;
  }
  TMatrix m;
  ModelviewMatrix(&m);
  for (std::int32_t i = 0; i < r->NumVertices; ++i)
    if (r->VerticesKeys[i] != 0) VertexTransform_v(&m, &source->SourceVertices[i], &r->Vertices[i]);
  // From here on the shader path reads the remote's source vertices, because the keyed positions
  // came from there.
  VertexHolder = source;
}

void CShadowVolume::UpdateVerticesByActualMatrix() {
  TMatrix m;
  ModelviewMatrix(&m);
  SectionUpdateVertices(0, Redirector->NumVertices, &m);
}

void CShadowVolume::SectionUpdateVerticesFromSourceByActualMatrix(std::int32_t first, std::int32_t count) {
  TMatrix m;
  ModelviewMatrix(&m);
  SectionUpdateVerticesFromSource(first, count, &m);
}

// Transforms the source vertices in place, so repeated calls accumulate. Vertices is not refreshed
// by this.
void CShadowVolume::SectionUpdateSourceVertices(std::int32_t first, std::int32_t count, const TMatrix* m) {
  if (!CheckSection(first, count, true, false)) return;
  CShadowVolume* r = Redirector;
  for (std::int32_t i = first; i < first + count; ++i) {
    // The copy is needed because input and output are the same element; a component written early
    // would otherwise spoil the later ones.
    const TVertex v = r->SourceVertices[i];
    VertexTransform_v(m, &v, &r->SourceVertices[i]);
  }
  VertexHolder = r;
}

void CShadowVolume::SectionUpdateVertices(std::int32_t first, std::int32_t count, const TMatrix* m) {
  if (!CheckSection(first, count, false, true)) return;
  CShadowVolume* r = Redirector;
  for (std::int32_t i = first; i < first + count; ++i) {
    const TVertex v = r->Vertices[i];
    VertexTransform_v(m, &v, &r->Vertices[i]);
  }
  VertexHolder = r;
}

// Starts from the unchanged source, so calling it again with another matrix replaces the result
// instead of adding to it.
void CShadowVolume::SectionUpdateVerticesFromSource(std::int32_t first, std::int32_t count, const TMatrix* m) {
  if (!CheckSection(first, count, true, true)) return;
  CShadowVolume* r = Redirector;
  for (std::int32_t i = first; i < first + count; ++i) VertexTransform_v(m, &r->SourceVertices[i], &r->Vertices[i]);
  VertexHolder = r;
}

void CShadowVolume::CopySourceVerticesToVertices() {
  CShadowVolume* r = Redirector;
  if (!CheckSection(0, r->NumVertices, true, true)) return;
  if (r->NumVertices > 0)
    std::memcpy(r->Vertices, r->SourceVertices, sizeof(TVertex) * static_cast<std::size_t>(r->NumVertices));
  VertexHolder = r;
}

// Refreshes the Lit marks and, for closed occluders, the edge kinds; the walls and caps read both.
// Without vertices the previous marks stay.
void CShadowVolume::FindValidEdges() {
  const TVertex* v = Redirector->Vertices;
  if (NumTriangles > 0 && v == nullptr) return;
  T4GLfloat l = LightPos;
  // Dividing by w gives the plane test a light with w 1: (0, 0, 20, 2) becomes (0, 0, 10, 1). With
  // w 0 the light is a direction and is used as it stands. LightPos itself is unchanged.
  if (l[3] != 0.0f) {
    const float inv = 1.0f / l[3];
    l = T4GLfloat{{l[0] * inv, l[1] * inv, l[2] * inv, 1.0f}};
  }
  for (std::int32_t i = 0; i < NumTriangles; ++i) {
    TShadowTriangle& t = Triangles[i];
    T4GLfloat p;
    ComputePlaneEquation(&p, v[t.A], v[t.B], v[t.C], 0);
    // Lit means the light lies strictly on the positive side of the plane; a light exactly in the
    // plane gives 0 and counts as unlit.
    t.Lit = p[0] * l[0] + p[1] * l[1] + p[2] * l[2] + p[3] * l[3] > 0.0f ? 1 : 0;
  }
  // Open occluders keep the edge kinds their builder stored.
  if (OccluderKind != kOccluderClosed) return;
  for (std::int32_t i = 0; i < NumEdges; ++i) {
    // An edge whose T2 equals T1 compares a triangle with itself, so it comes out as inner and
    // gets no wall.
    TShadowEdge& e = Edges[i];
    e.Kind = Triangles[e.T1].Lit != Triangles[e.T2].Lit ? kEdgeSilhouette : kEdgeInner;
  }
}

// Pairs the triangles along shared edges in two passes. With triangles 0 = (0, 1, 2) and 1 = (1,
// 0, 3), the first pass records (0, 1), (1, 2) and (0, 3); the second meets 1 to 0 in triangle 1
// and sets T2 of edge (0, 1) to 1. This relies on neighbours running along their common edge in
// opposite directions. Occluders of another kind bring their own edges, which are only checked.
void CShadowVolume::CreateEdgesArray() {
  if (OccluderKind != kOccluderClosed) {
    CheckRecords();
    return;
  }
  // An existing edge array, whether from an earlier call or from AllocateEdges, counts as a second
  // build and empties the volume.
  if (Edges != nullptr) {
    Refuse("edges built twice", NumEdges);
    return;
  }
  NumEdges = 0;
  if (!CheckRecords() || NumTriangles == 0) return;
  // Three per triangle is an upper bound: the three sides can't all run from a lower to a higher
  // index, so the first pass adds at most two.
  Reallocate(Edges, 3 * NumTriangles);
  // The open edges by (first, second) vertex, for their partners.
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> open;
  // Packs both indices into one number, the first in the high half: (1, 2) gives
  // 0x0000000100000002. Going through uint32 stops sign extension from reaching the high half.
  auto key = [](std::int32_t a, std::int32_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
  };
  std::int32_t n = 0;
  auto add = [&](std::int32_t a, std::int32_t b, std::int32_t t) {
    Edges[n] = TShadowEdge{a, b, t, kNoTriangle, kEdgeInner};
    open[key(a, b)].push_back(n);
    ++n;
  };
  for (std::int32_t j = 0; j < NumTriangles; ++j) {
    const TShadowTriangle& t = Triangles[j];
    if (t.A < t.B) add(t.A, t.B, j);
    if (t.B < t.C) add(t.B, t.C, j);
    if (t.C < t.A) add(t.C, t.A, j);
  }
  // Gives t to the edges waiting under this key, then erases the key, so a third triangle on the
  // same edge can't replace the partner. A descending side with no match adds no record.
  auto close = [&](std::int32_t low, std::int32_t high, std::int32_t t) {
    auto it = open.find(key(low, high));
    if (it == open.end()) return;
    for (std::int32_t e : it->second) Edges[e].T2 = t;
    open.erase(it);
  };
  for (std::int32_t j = 0; j < NumTriangles; ++j) {
    const TShadowTriangle& t = Triangles[j];
    if (t.A > t.B) close(t.B, t.A, j);
    if (t.B > t.C) close(t.C, t.B, j);
    if (t.C > t.A) close(t.A, t.C, j);
  }
  // An edge without a partner names its own triangle twice, which keeps T2 a valid index for the
  // lookup in FindValidEdges.
  for (std::int32_t i = 0; i < n; ++i)
    if (Edges[i].T2 == kNoTriangle) Edges[i].T2 = Edges[i].T1;
  NumEdges = n;
}

// Direction from the light through v, as a point with w 0. A point light (0, 10, 0, 1) and v = (1,
// 2, 0) give (1, -8, 0, 0). For a directional light, w 0 removes v, and all vertices go to the
// same point, the negated light direction.
T4GLfloat CShadowVolume::Extrude(TVertex v) const {
  const float w = LightPos[3];
  return T4GLfloat{{v.x * w - LightPos[0], v.y * w - LightPos[1], v.z * w - LightPos[2], 0.0f}};
}

void CShadowVolume::AtMesh(std::int32_t k) const {
  if (ShadowShader != nullptr) {
    const TVertex& p = VertexHolder->SourceVertices[k];
    glVertex4f(p.x, p.y, p.z, 1.0f);
  } else {
    const TVertex& p = Redirector->Vertices[k];
    glVertex4f(p.x, p.y, p.z, 1.0f);
  }
}

// The shader path sends the source vertex with w 0 and lets the shader
// extrude it; the library path extrudes it here.
void CShadowVolume::AtInfinity(std::int32_t k) const {
  if (ShadowShader != nullptr) {
    const TVertex& p = VertexHolder->SourceVertices[k];
    glVertex4f(p.x, p.y, p.z, 0.0f);
  } else {
    const T4GLfloat e = Extrude(Redirector->Vertices[k]);
    glVertex4f(e[0], e[1], e[2], e[3]);
  }
}

void CShadowVolume::GLRenderShadowVolumeWrapper() {
  const TVertex* v = ShadowShader != nullptr ? VertexHolder->SourceVertices : Redirector->Vertices;
  // Set before the early return, so the winding state afterwards is the same whether or not
  // anything was drawn.
  glFrontFace(GL_CW);
  if (v == nullptr) return;
  if (OccluderKind == kOccluderClosed || OccluderKind == kOccluderOpenEdges) {
    glBegin(GL_QUADS);
    for (std::int32_t i = 0; i < NumEdges; ++i) {
      const TShadowEdge& e = Edges[i];
      if (e.Kind != kEdgeSilhouette && e.Kind != kEdgeBoundary) continue;
      // T1 walks the edge from V1 to V2. If T1 is unlit the ends are swapped, so that the wall
      // faces outward on either side. For V1 3 and V2 7, a lit T1 sends mesh 7, mesh 3, far 3, far
      // 7.
      const bool lit = Triangles[e.T1].Lit != 0;
      const std::int32_t p = lit ? e.V1 : e.V2;
      const std::int32_t q = lit ? e.V2 : e.V1;
      AtMesh(q);
      AtMesh(p);
      AtInfinity(p);
      AtInfinity(q);
    }
    glEnd();
  } else if (OccluderKind == kOccluderTriangles) {
    for (std::int32_t i = 0; i < NumTriangles; ++i) {
      const TShadowTriangle& t = Triangles[i];
      // Each triangle gets its own three walls. The fourth entry repeats the first to close the
      // strip, and an unlit triangle is walked backwards to keep the walls facing out.
      const std::int32_t order[4] = {t.Lit ? t.A : t.C, t.B, t.Lit ? t.C : t.A, t.Lit ? t.A : t.C};
      glBegin(GL_QUAD_STRIP);
      for (std::int32_t k : order) {
        AtMesh(k);
        AtInfinity(k);
      }
      glEnd();
    }
  }
}

// Closes the volume at both ends. In a closed mesh the lit triangles form the near cap and the
// unlit ones the far cap; an open mesh has no back side, so each triangle supplies both, the
// second in reversed order.
void CShadowVolume::GLRenderShadowVolumeCap() {
  const TVertex* v = ShadowShader != nullptr ? VertexHolder->SourceVertices : Redirector->Vertices;
  glFrontFace(GL_CW);
  if (v == nullptr) return;
  const bool open = OccluderKind == kOccluderTriangles || OccluderKind == kOccluderOpenEdges;
  glEnable(GL_POLYGON_OFFSET_FILL);
  // The near cap coincides with the occluder's own surface; the offset separates their depths. The
  // far cap needs none, and the offset can't be switched inside glBegin, hence the separate
  // batches.
  glPolygonOffset(1.0f, initShadowVolumeFrontCapPolygonOffset);
  glBegin(GL_TRIANGLES);
  for (std::int32_t i = 0; i < NumTriangles; ++i) {
    const TShadowTriangle& t = Triangles[i];
    if (!t.Lit) continue;
    AtMesh(t.A);
    AtMesh(t.B);
    AtMesh(t.C);
  }
  glEnd();
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBegin(GL_TRIANGLES);
  if (open) {
    for (std::int32_t i = 0; i < NumTriangles; ++i) {
      const TShadowTriangle& t = Triangles[i];
      if (!t.Lit) continue;
      AtInfinity(t.C);
      AtInfinity(t.B);
      AtInfinity(t.A);
    }
  }
  for (std::int32_t i = 0; i < NumTriangles; ++i) {
    const TShadowTriangle& t = Triangles[i];
    if (t.Lit) continue;
    AtInfinity(t.A);
    AtInfinity(t.B);
    AtInfinity(t.C);
  }
  glEnd();
  if (open) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, initShadowVolumeFrontCapPolygonOffset);
    glBegin(GL_TRIANGLES);
    for (std::int32_t i = 0; i < NumTriangles; ++i) {
      const TShadowTriangle& t = Triangles[i];
      if (t.Lit) continue;
      AtMesh(t.C);
      AtMesh(t.B);
      AtMesh(t.A);
    }
    glEnd();
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

// FindValidEdges comes first because walls and caps use its marks. It reads Vertices even when a
// shader extrudes the source vertices, so both sets have to describe the same pose. The debug
// lines follow the unbind, to be drawn without the shadow shader.
void CShadowVolume::GLRenderShadowVolume(CRenderInfo* info) {
  FindValidEdges();
  if (ShadowShader != nullptr) {
    ShadowShader->SetLightPos(THVertex{LightPos[0], LightPos[1], LightPos[2], LightPos[3]});
    SetShadowShaderData();
    ShadowShader->GLBindShader(info);
  }
  GLRenderShadowVolumeWrapper();
  GLRenderShadowVolumeCap();
  if (ShadowShader != nullptr) ShadowShader->GLUnbindShader();
  if (DebugFlags & kShadowDebugEdges) GLRenderValidEdges();
}

// The event lives on the stack, so its address is good only during the call. The receiver has to
// be non-null; SetShadowShaderData tests that.
void SendShaderData(view::CEventHandler* receiver, void* shader, std::uint32_t id) {
  vcore::TEvent event;
  event.Kind = vcore::evBroadcast;
  event.Code = kEvShaderData;
  event.Data = shader;
  event.Info = id;
  receiver->ReceiveEvent(&event);
}

void CShadowVolume::SetShadowShaderData() {
  if (EventReceiver == nullptr || ShadowShader == nullptr) return;
  SendShaderData(EventReceiver, ShadowShader, ShaderId);
}

qk::BOOLEAN CShadowVolume::IsEmpty() { return NumTriangles == 0; }

// Writes 20 triangles over 12 consecutive vertices starting at firstVertex. The table is a closed
// surface: its 30 edges are each walked once in both directions, so CreateEdgesArray finds a
// partner for all of them.
void CShadowVolume::SetButtonTriangles(std::int32_t firstTriangle, std::int32_t firstVertex) {
  static constexpr std::int32_t kButton[20][3] = {
      {0, 2, 1},  {1, 2, 3},   {2, 4, 3},   {3, 4, 5},  {4, 6, 5},  {5, 6, 7},  {6, 0, 7},
      {7, 0, 1},  {0, 8, 9},   {0, 9, 2},   {2, 9, 10}, {2, 10, 4}, {4, 10, 11}, {4, 11, 6},
      {6, 11, 8}, {6, 8, 0},   {1, 3, 5},   {1, 5, 7},  {8, 10, 9}, {8, 11, 10}};
  // Subtracting on the right also covers short arrays: with 10 triangles the limit is -10, and
  // even a start of 0 is refused.
  if (firstTriangle < 0 || firstTriangle > NumTriangles - 20) {
    Refuse("button triangles outside the array", firstTriangle);
    return;
  }
  for (std::int32_t i = 0; i < 20; ++i) {
    TShadowTriangle& t = Triangles[firstTriangle + i];
    t.A = firstVertex + kButton[i][0];
    t.B = firstVertex + kButton[i][1];
    t.C = firstVertex + kButton[i][2];
  }
}

// Frees only this volume's arrays. Volumes redirected here then find null arrays and a count of 0.
void CShadowVolume::DisposeData() {
  Free(SourceVertices);
  Free(Vertices);
  Free(VerticesKeys);
  Free(Triangles);
  Free(Edges);
  NumVertices = 0;
  NumTriangles = 0;
  NumEdges = 0;
}

void CShadowVolume::GLRenderValidEdges() {
  const TVertex* v = Redirector->Vertices;
  if (v == nullptr) return;
  // Saves the state changed below, so the lines can switch on colour writes and switch off the
  // stencil test without disturbing the pass around them.
  glPushAttrib(kAllAttribBits);
  glEnable(GL_COLOR_MATERIAL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glColor3f(0.4f, 0.8f, 1.0f);
  const GLfloat ambient[4] = {0.4f, 0.8f, 1.0f, 1.0f};
  const GLfloat diffuse[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, diffuse);
  glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
  glBegin(GL_LINES);
  for (std::int32_t i = 0; i < NumEdges; ++i) {
    const TShadowEdge& e = Edges[i];
    if (e.Kind != kEdgeSilhouette && e.Kind != kEdgeBoundary) continue;
    Vertex(v[e.V1]);
    Vertex(v[e.V2]);
  }
  glEnd();
  glPopAttrib();
}

void CShadowVolume::WrSourceVertex(std::int32_t index) { WrVertexLine(Redirector->SourceVertices, index); }

void CShadowVolume::WrVertex(std::int32_t index) { WrVertexLine(Redirector->Vertices, index); }

// An index out of range or an absent array prints the overflow line instead of reading the vertex.
void CShadowVolume::WrVertexLine(const TVertex* vertices, std::int32_t index) {
  if (index >= 0 && index < Redirector->NumVertices && vertices != nullptr) {
    WrIndexedVertex(kTextHigh, "index", index, kTextHigh, "vertex", vertices[index]);
    return;
  }
  Str("vertex index ");
  dbgcon::WrInt(index);
  Str("overflow");
  dbgcon::WrLn();
}

void CShadowVolume::WrTriangle(std::int32_t index) {
  if (index >= 0 && index < NumTriangles) {
    const TShadowTriangle& t = Triangles[index];
    Str("index ");
    dbgcon::WrInt(index);
    Str(" triangle ");
    dbgcon::WrInt(t.A);
    Str(" ");
    dbgcon::WrInt(t.B);
    Str(" ");
    dbgcon::WrInt(t.C);
  } else {
    Str("triangle index ");
    dbgcon::WrInt(index);
    Str("overflow");
  }
  dbgcon::WrLn();
}

void CShadowVolume::WrEdge(std::int32_t index) {
  if (index >= 0 && index < NumEdges) {
    const TShadowEdge& e = Edges[index];
    Str("index ");
    dbgcon::WrInt(index);
    Str(" edge vertices");
    dbgcon::WrInt(e.V1);
    Str(" ");
    dbgcon::WrInt(e.V2);
    Str(" edge triangles");
    dbgcon::WrInt(e.T1);
    Str(" ");
    dbgcon::WrInt(e.T2);
  } else {
    Str("edge index ");
    dbgcon::WrInt(index);
    Str("overflow");
  }
  dbgcon::WrLn();
}

}  // namespace glview
