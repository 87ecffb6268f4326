// The mesh's geometry: extents, centring and scaling, winding, facet and
// vertex normals, tangents and binormals, welding, and planar and
// sphere-map texture coordinates, each with its Tree and Structure form.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "arrays.h"
#include "globject/meshobject.h"
#include "globject/modelgroup.h"
#include "glview/glspecial.h"
#include "rtbase/storage.h"

namespace globject {

namespace {

using glview::TVertex;

// Compared with the raw cross product, before it is normalized, so the limit depends on the
// model's units: two perpendicular edges of length 0.00001 give a component of 1e-10 and count as
// a facet without area.
constexpr float kDegenerate = 1e-9f;
// VertexNormals tests step > 50, so the round with step 51 is the last one. The limit matters when
// a round takes no facet out of the pending list, because the loop would otherwise not end.
constexpr int kMaxClusterSteps = 50;

using arrays::Allocate;
using arrays::Release;

TVertex Minus(TVertex a, TVertex b) { return TVertex{a.x - b.x, a.y - b.y, a.z - b.z}; }

// Every triangle of every group of the mesh.
template <class F>
void ForGroupTriangles(CMeshObject* mesh, F visit) {
  // A triangle listed by two groups is visited twice and one listed by no group is not visited, so
  // the visitor must give the same result when repeated. Indices past the mesh's triangles are
  // skipped.
  for (CModelGroup* g = mesh->groups; g != nullptr; g = g->nextInMesh)
    for (std::uint32_t i = 0; i < g->numTriangles; ++i)
      if (g->triangleIndices[i] < mesh->numTriangles) visit(mesh->triangles[g->triangleIndices[i]]);
}

}  // namespace

// --- Extents, centring and scaling ---------------------------------------------------

void CMeshObject::GetMinMaxVertices(TVertex* min, TVertex* max) {
  // An empty mesh leaves both corners as they came, so the Tree and Structure forms can pass one
  // pair through many meshes and gather the common box.
  if (vertices == nullptr || numVertices == 0) return;
  // The first vertex replaces the marker in all three coordinates, though only x is tested. The
  // caller must start both corners with kUnsetExtent, or with a real box that is to be widened.
  if (min->x == kUnsetExtent || max->x == kUnsetExtent) *min = *max = vertices[0];
  for (DWORD i = 0; i < numVertices; ++i) {
    const TVertex& v = vertices[i];
    if (!(max->x >= v.x)) max->x = v.x;
    if (!(max->y >= v.y)) max->y = v.y;
    if (!(max->z >= v.z)) max->z = v.z;
    if (min->x > v.x) min->x = v.x;
    if (min->y > v.y) min->y = v.y;
    if (min->z > v.z) min->z = v.z;
  }
}

void CMeshObject::GetMinMaxVerticesTree(TVertex* min, TVertex* max) {
  ForTree([&](CMeshObject* m) { m->GetMinMaxVertices(min, max); });
}

// The pair is not reset here: what the caller puts in takes part in the result.
void CMeshObject::GetMinMaxVerticesStructure(TVertex* min, TVertex* max) {
  ForStructure([&](CMeshObject* m) { m->GetMinMaxVertices(min, max); });
}

// The centre is subtracted before the scaling, so it is given in the old units: with centre 3 and
// scale 0.5, x = 5 becomes 1. Normals, tangents and texture coordinates are not touched.
void CMeshObject::SetCenterAndScale(TVertex centre, float scale) {
  for (DWORD i = 0; i < numVertices && vertices != nullptr; ++i) {
    TVertex& v = vertices[i];
    v = TVertex{(v.x - centre.x) * scale, (v.y - centre.y) * scale, (v.z - centre.z) * scale};
  }
}

void CMeshObject::SetCenterAndScaleTree(TVertex centre, float scale) {
  ForTree([&](CMeshObject* m) { m->SetCenterAndScale(centre, scale); });
}

// All meshes get the same centre and factor, so their positions relative to each other are kept.
void CMeshObject::SetCenterAndScaleStructure(TVertex centre, float scale) {
  ForStructure([&](CMeshObject* m) { m->SetCenterAndScale(centre, scale); });
}

TVertex CMeshObject::GetDimensionsStructure() {
  TVertex min{kUnsetExtent, kUnsetExtent, kUnsetExtent}, max = min;
  GetMinMaxVerticesStructure(&min, &max);
  if (min.x == kUnsetExtent) return TVertex{0, 0, 0};  // no vertices
  return TVertex{std::fabs(max.x - min.x), std::fabs(max.y - min.y), std::fabs(max.z - min.z)};
}

// Fits the structure into the cube from -1 to 1 around the origin, keeping its proportions, and
// returns the factor used. A box from (0,0,0) to (4,2,1) has the largest side 4, the centre
// (2,1,0.5) and the factor 0.5, so x then runs from -1 to 1 and y from -0.5 to 0.5. The result is
// 1 when nothing was changed for lack of vertices or extent.
float CMeshObject::UnitizeStructure() {
  TVertex min{kUnsetExtent, kUnsetExtent, kUnsetExtent}, max = min;
  GetMinMaxVerticesStructure(&min, &max);
  if (min.x == kUnsetExtent) return 1;
  const float w = std::fabs(max.x - min.x), h = std::fabs(max.y - min.y), d = std::fabs(max.z - min.z);
  const float largest = std::fmax(std::fmax(w, h), d);
  // A structure without extent (one point) is left where it is.
  if (!(largest > 0)) return 1;
  const TVertex centre{(max.x + min.x) / 2, (max.y + min.y) / 2, (max.z + min.z) / 2};
  const float scale = 2 / largest;
  SetCenterAndScaleStructure(centre, scale);
  return scale;
}

// Scales about the origin, not about the mesh's own centre, so a mesh that lies off the origin
// also moves.
void CMeshObject::Scale(float factor) {
  for (DWORD i = 0; i < numVertices && vertices != nullptr; ++i) {
    vertices[i].x *= factor;
    vertices[i].y *= factor;
    vertices[i].z *= factor;
  }
}

void CMeshObject::ScaleTree(float factor) {
  ForTree([&](CMeshObject* m) { m->Scale(factor); });
}

void CMeshObject::ScaleStructure(float factor) {
  ForStructure([&](CMeshObject* m) { m->Scale(factor); });
}

// --- Winding and normals --------------------------------------------------------------

void CMeshObject::ReverseWinding() {
  // Exchanging the first and third corner turns (0,1,2) into (2,1,0), which runs the other way
  // round. The normal and texture indices move with their corners, so each corner keeps its own
  // attributes.
  for (DWORD i = 0; i < numTriangles; ++i) {
    std::uint32_t* w = triangles[i].w;
    std::swap(w[kTriVertex], w[kTriVertex + 2]);
    if (numNormals != 0) std::swap(w[kTriNormal], w[kTriNormal + 2]);
    if (numTexCoords != 0) std::swap(w[kTriTexture], w[kTriTexture + 2]);
  }
  // The normals are negated entry by entry in their arrays, not by way of the triangles: an entry
  // shared by several triangles would otherwise be flipped more than once.
  for (DWORD i = 0; i < numFacetNorms && facetNorms != nullptr; ++i)
    facetNorms[i] = TVertex{-facetNorms[i].x, -facetNorms[i].y, -facetNorms[i].z};
  for (DWORD i = 0; i < numNormals && normals != nullptr; ++i)
    normals[i] = TVertex{-normals[i].x, -normals[i].y, -normals[i].z};
}

void CMeshObject::ReverseWindingTree() {
  ForTree([](CMeshObject* m) { m->ReverseWinding(); });
}

void CMeshObject::ReverseWindingStructure() {
  ForStructure([](CMeshObject* m) { m->ReverseWinding(); });
}

// Needs the vertex array and corner indices inside it, since they are read here without a test.
// Existing facet normals are replaced by one per triangle, and the triangle's facet index is set
// to its own number, which ends any sharing of entries.
void CMeshObject::FacetNormals() {
  Release(facetNorms);
  numFacetNorms = numTriangles;
  facetNorms = Allocate<TVertex>(numTriangles);
  for (DWORD i = 0; i < numTriangles; ++i) {
    glview::TTriangle& t = triangles[i];
    t.w[kTriFacet] = i;
    const TVertex a = vertices[t.w[0]], b = vertices[t.w[1]], c = vertices[t.w[2]];
    TVertex n;
    glview::VertexCross(Minus(b, a), Minus(c, a), &n);
    // A triangle without area has no direction of its own. It gets the unit z axis, so that the
    // normalization does not work on a vector of almost no length and each facet ends with a
    // usable normal.
    if (std::fabs(n.x) < kDegenerate && std::fabs(n.y) < kDegenerate && std::fabs(n.z) < kDegenerate)
      n = TVertex{0, 0, 1};
    glview::VertexNormalize_v(&n);
    facetNorms[i] = n;
  }
}

void CMeshObject::FacetNormalsTree() {
  ForTree([](CMeshObject* m) { m->FacetNormals(); });
}

void CMeshObject::FacetNormalsStructure() {
  ForStructure([](CMeshObject* m) { m->FacetNormals(); });
}

// Splits the facets around each vertex into clusters of similar direction and makes one averaged
// normal per cluster, so smooth areas share a normal and sharp edges keep separate ones. The angle
// is in degrees. The normal array and the triangles' normal indices are both replaced.
void CMeshObject::VertexNormals(float angle) {
  if (numTriangles == 0 || numVertices == 0) return;
  // Facet normals that are already there for all triangles are used as they are; after moving
  // vertices, FacetNormals has to be called first if the new shape is to count.
  if (facetNorms == nullptr || numFacetNorms < numTriangles) FacetNormals();
  // The comparison is made on cosines: an angle of 90 gives about 0, so facets less than 90
  // degrees from the reference are joined.
  const float c = std::cos(angle * glview::kPiF / 180.0f);
  Release(normals);
  std::vector<TVertex> made;
  made.reserve(3 * std::size_t{numTriangles});
  // The corners around each vertex, the newest triangle first, in one
  // array: vertex v's run starts at start[v].
  std::vector<DWORD> start(std::size_t{numVertices} + 1, 0);
  // Counting into slot v + 1 lets the running sum below turn the counts into start positions:
  // counts 2, 3, 1 become starts 0, 2, 5 and the total 6.
  for (DWORD t = 0; t < numTriangles; ++t)
    for (int k = 0; k < 3; ++k) {
      const DWORD v = triangles[t].w[k];
      // Corner indices outside the vertex array are left out here and in the filling loop alike;
      // both tests must agree, or the runs would not match their sizes.
      if (v < numVertices) ++start[v + 1];
    }
  for (DWORD v = 0; v < numVertices; ++v) start[v + 1] += start[v];
  std::vector<DWORD> around(start[numVertices]);
  {
    // A copy of the starts serves as the write positions, because the starts themselves are still
    // needed to find each run later.
    std::vector<DWORD> at(start.begin(), start.end() - 1);
    // Going down from the last triangle puts the highest number first in each run. That order
    // decides which facet is the first reference, and so how the clusters fall.
    for (DWORD t = numTriangles; t-- > 0;)
      for (int k = 0; k < 3; ++k) {
        const DWORD v = triangles[t].w[k];
        if (v < numVertices) around[at[v]++] = t;
      }
  }
  // Old indices must go before the new ones are given: the last loop finds corners without a
  // normal by this mark.
  for (DWORD t = 0; t < numTriangles; ++t)
    for (int k = 0; k < 3; ++k) triangles[t].w[kTriNormal + k] = kNoIndex;
  // Reads through the triangle's facet index, so triangles that share one facet entry work too.
  auto facet = [&](DWORD t) { return facetNorms[triangles[t].w[kTriFacet]]; };
  // The normal index of the first corner of t naming v.
  auto give = [&](DWORD t, DWORD v, std::uint32_t index) {
    // A triangle that names v twice stands twice in the run, but both calls write the same first
    // corner. The second corner keeps the mark until the last loop.
    for (int k = 0; k < 3; ++k)
      if (triangles[t].w[k] == v) {
        triangles[t].w[kTriNormal + k] = index;
        return;
      }
  };
  std::vector<DWORD> pending, next;
  std::vector<char> averaged;
  for (DWORD v = 0; v < numVertices; ++v) {
    pending.assign(around.begin() + start[v], around.begin() + start[v + 1]);
    // Each round measures against its first pending facet, not between neighbours. With an angle
    // of 45 and facets at 0, 40 and 80 degrees, the first round joins 0 and 40, and 80 gets its
    // own normal in the second round although it is only 40 away from its neighbour.
    for (int step = 0; !pending.empty(); ++step) {
      const TVertex reference = facet(pending.front());
      TVertex sum{0, 0, 0};
      averaged.assign(pending.size(), 0);
      next.clear();
      bool any = false;
      for (std::size_t i = 0; i < pending.size(); ++i) {
        const TVertex f = facet(pending[i]);
        if (glview::VertexDot(f, reference) > c) {
          averaged[i] = 1;
          // The facet normals are added without weights, so a small triangle counts as much as a
          // large one.
          sum = TVertex{sum.x + f.x, sum.y + f.y, sum.z + f.z};
          any = true;
        } else {
          next.push_back(pending[i]);
        }
      }
      std::uint32_t a = kNoIndex;
      // With angle 0 the limit is 1 and even the reference does not exceed it. The round then
      // makes no normal and hands the whole list on, until the step limit ends it.
      if (any) {
        glview::VertexNormalize_v(&sum);
        a = static_cast<std::uint32_t>(made.size());
        made.push_back(sum);
      }
      // In the last round, facets that fit no cluster each get a copy of their own facet normal,
      // so no corner waits for a further round.
      const bool last = step > kMaxClusterSteps;
      for (std::size_t i = 0; i < pending.size(); ++i) {
        if (averaged[i]) {
          give(pending[i], v, a);
        } else if (last) {
          give(pending[i], v, static_cast<std::uint32_t>(made.size()));
          made.push_back(facet(pending[i]));
        }
      }
      if (last) break;
      pending.swap(next);
    }
  }
  numNormals = static_cast<DWORD>(made.size());
  normals = Allocate<TVertex>(made.size());
  // An empty vector may have no data pointer, so nothing is copied then.
  if (!made.empty()) std::memcpy(normals, made.data(), sizeof(TVertex) * made.size());
  // A corner left without one (its triangle names the vertex twice) takes
  // another corner's.
  for (DWORD t = 0; t < numTriangles; ++t) {
    std::uint32_t* n = &triangles[t].w[kTriNormal];
    const int order[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (int k = 0; k < 3; ++k) {
      if (n[k] != kNoIndex) continue;
      // The other two corners are tried in the table's order, and index 0 is used when neither has
      // one. For indices {7, none, 9}, the middle corner takes 7.
      n[k] = n[order[k][0]] != kNoIndex ? n[order[k][0]] : n[order[k][1]] != kNoIndex ? n[order[k][1]] : 0;
    }
  }
}

void CMeshObject::VertexNormalsTree(float angle) {
  ForTree([&](CMeshObject* m) { m->VertexNormals(angle); });
}

void CMeshObject::VertexNormalsStructure(float angle) {
  ForStructure([&](CMeshObject* m) { m->VertexNormals(angle); });
}

// Tangents and binormals are numbered like the normals, so they must be built again after
// VertexNormals has renumbered those. Without texture coordinates, vertices or normals nothing is
// changed.
void CMeshObject::TangentsAndBinormals() {
  if (texCoords == nullptr || vertices == nullptr || normals == nullptr || numNormals == 0) return;
  Release(tangents);
  Release(binormals);
  tangents = Allocate<TVertex>(numNormals);
  binormals = Allocate<TVertex>(numNormals);
  // The sums start at zero, so a normal that no usable triangle names goes into the second pass
  // with zero sums.
  std::vector<TVertex> sSum(numNormals, TVertex{0, 0, 0}), tSum(numNormals, TVertex{0, 0, 0});
  for (DWORD i = 0; i < numTriangles; ++i) {
    const std::uint32_t* w = triangles[i].w;
    bool usable = true;
    for (int k = 0; k < 3; ++k)
      usable = usable && w[kTriTexture + k] < numTexCoords && w[kTriNormal + k] < numNormals && w[k] < numVertices;
    // The indices are used as addresses below, so a triangle with even one index out of range is
    // left out as a whole.
    if (!usable) continue;
    // Corners with the same normal index pass the same sum entries, which is how neighbouring
    // triangles come to share a tangent.
    glview::CalculateAuxiliaryTangentsFromTriangle(
        &sSum[w[kTriNormal]], &sSum[w[kTriNormal + 1]], &sSum[w[kTriNormal + 2]], &tSum[w[kTriNormal]],
        &tSum[w[kTriNormal + 1]], &tSum[w[kTriNormal + 2]], &vertices[w[0]], &vertices[w[1]], &vertices[w[2]],
        &texCoords[w[kTriTexture]], &texCoords[w[kTriTexture + 1]], &texCoords[w[kTriTexture + 2]]);
  }
  // A separate pass, because a sum is complete only when all triangles have been through.
  for (DWORD i = 0; i < numNormals; ++i)
    glview::CalculateTangentAndBinormal(&tangents[i], &binormals[i], &sSum[i], &tSum[i], &normals[i]);
}

void CMeshObject::TangentsAndBinormalsTree() {
  ForTree([](CMeshObject* m) { m->TangentsAndBinormals(); });
}

void CMeshObject::TangentsAndBinormalsStructure() {
  ForStructure([](CMeshObject* m) { m->TangentsAndBinormals(); });
}

// --- Welding ----------------------------------------------------------------------------

void CMeshObject::Weld(float epsilon) {
  if (vertices == nullptr || numVertices == 0) return;
  auto count = static_cast<std::int32_t>(numVertices);
  // Besides returning the kept vertices, the welding leaves each old vertex's new index in its x
  // field, which TakeWelded reads. The old array holds no usable positions between the two calls.
  TVertex* kept = glview::WeldVectors(vertices, &count, epsilon);  // sets count
  TakeWelded(kept, count);
}

// Each mesh is welded on its own; equal vertices of two different meshes stay separate.
void CMeshObject::WeldTree(float epsilon) {
  ForTree([&](CMeshObject* m) { m->Weld(epsilon); });
}

void CMeshObject::WeldStructure(float epsilon) {
  ForStructure([&](CMeshObject* m) { m->Weld(epsilon); });
}

// --- Texture coordinates ---------------------------------------------------------------

void CMeshObject::LinearTexture() {
  // Projects along y: x and z become the two texture coordinates. There is one coordinate per
  // vertex, so a corner's texture index is simply its vertex index.
  Release(texCoords);
  numTexCoords = numVertices;
  texCoords = Allocate<glview::TVec2>(numVertices);
  // Measured over the whole structure, so its meshes share one scale and the texture has the same
  // size on each.
  const TVertex d = GetDimensionsStructure();
  const float largest = std::fabs(std::fmax(std::fmax(d.x, d.y), d.z));
  const float s = largest > 0 ? 2 / largest : 1;  // one point: no scaling
  // The mapping expects a shape centred on the origin: with a largest side of 4 the factor is 0.5,
  // so x from -2 to 2 gives 0 to 1, and x = 1 gives 0.75. An off-centre shape runs outside 0 to 1.
  for (DWORD i = 0; i < numVertices; ++i)
    texCoords[i] = glview::TVec2{(vertices[i].x * s + 1) / 2, (vertices[i].z * s + 1) / 2};
  ForGroupTriangles(this, [](glview::TTriangle& t) {
    for (int k = 0; k < 3; ++k) t.w[kTriTexture + k] = t.w[kTriVertex + k];
  });
}

void CMeshObject::LinearTextureTree() {
  ForTree([](CMeshObject* m) { m->LinearTexture(); });
}

void CMeshObject::LinearTextureStructure() {
  ForStructure([](CMeshObject* m) { m->LinearTexture(); });
}

// Works from the normals, one coordinate per normal, so these must be made first; without normals
// there are no texture coordinates.
void CMeshObject::SpheremapTexture() {
  Release(texCoords);
  numTexCoords = numNormals;
  texCoords = Allocate<glview::TVec2>(numNormals);
  const float halfPi = glview::kPiF / 2;
  for (DWORD i = 0; i < numNormals; ++i) {
    const TVertex& n = normals[i];
    // r is the normal's length in the y-z plane and rho its full length. Dividing by them below
    // means the normals need not be of unit length.
    const float r = std::sqrt(n.z * n.z + n.y * n.y);
    const float rho = std::sqrt(r * r + n.x * n.x);
    float theta = 0, phi = 0;
    // A normal along the x axis, or a zero one, has no direction in the y-z plane; it keeps (0,
    // 0), which also avoids a division by zero.
    if (r != 0) {
      // Both angles lie between 0 and pi and are divided by pi at the end. The normal (0,1,0)
      // gives phi = pi/2 and theta = pi, so the coordinate (1, 0.5); (0,0,1) gives (0.5, 0.5).
      phi = n.x == 0 ? halfPi : std::acos(n.x / rho);
      theta = n.y == 0 ? halfPi : std::asin(n.y / r) + halfPi;
    }
    texCoords[i] = glview::TVec2{theta / glview::kPiF, phi / glview::kPiF};
  }
  ForGroupTriangles(this, [](glview::TTriangle& t) {
    for (int k = 0; k < 3; ++k) t.w[kTriTexture + k] = t.w[kTriNormal + k];
  });
}

void CMeshObject::SpheremapTextureTree() {
  ForTree([](CMeshObject* m) { m->SpheremapTexture(); });
}

void CMeshObject::SpheremapTextureStructure() {
  ForStructure([](CMeshObject* m) { m->SpheremapTexture(); });
}

}  // namespace globject
