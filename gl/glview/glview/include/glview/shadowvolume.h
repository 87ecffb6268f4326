// The stencil shadow volume of a triangle mesh: the mesh as source
// vertices, transformed vertices, triangles and edges; the lit flags and
// the silhouette for a light position; and the side walls and caps of the
// volume in OpenGL immediate mode, extruded to infinity away from the
// light.
//
// Ownership: a volume owns its arrays (rtbase::StorageAllocate); the
// Allocate operations free what they replace. A volume whose redirector
// points to another reads and writes that volume's vertex arrays and
// vertex count, while its triangles and edges stay its own; the other
// volume must outlive the redirection.
// Threads: the thread that owns the rendering context; no locks. The
// updates that read the modelview need a current context, the others not.
// Errors: triangle and edge records come from the fillers and from model
// files. CreateEdgesArray and the keyed update check every record against
// the arrays once; a record that points outside them empties the volume
// (a debug line says which). A section outside the arrays is refused the
// same way and changes nothing.
#pragma once

#include <cstdint>

#include "glview/glmath.h"
#include "qk/types.h"

namespace view {
class CEventHandler;
}
namespace glshader {
class CShadowVolumeShader;
}

namespace glview {

class CRenderInfo;

// The event code with which a group or a shadow volume hands its shader
// to its owner for the shader's data.
inline constexpr std::uint32_t kEvShaderData = 282829;  // 0x450CD
// Sends receiver that request: kind 0x2000, Data the shader, Info its id.
void SendShaderData(view::CEventHandler* receiver, void* shader, std::uint32_t id);

// Occluder kinds: a closed solid (edges derived here), an open surface
// extruded triangle by triangle, an open surface with listed boundary edges.
inline constexpr std::uint32_t kOccluderClosed = 0;
inline constexpr std::uint32_t kOccluderTriangles = 1;
inline constexpr std::uint32_t kOccluderOpenEdges = 2;
// Edge kinds: not on the silhouette, on it, always extruded (a boundary).
inline constexpr std::int32_t kEdgeInner = 0;
inline constexpr std::int32_t kEdgeSilhouette = 1;
inline constexpr std::int32_t kEdgeBoundary = 2;
// No triangle on this side of an edge (while the edges are built).
inline constexpr std::int32_t kNoTriangle = -1;
// Debug flags: draw the silhouette edges after the volume.
inline constexpr std::uint32_t kShadowDebugEdges = 0x1;

// Vertex indices A, B, C (the side toward (B − A) × (C − A) is the lit
// side when the light is there) and the lit flag of the last FindValidEdges.
struct TShadowTriangle {
  std::int32_t A, B, C;
  std::uint8_t Lit;
};
struct TShadowEdge {
  std::int32_t V1, V2;  // first and second vertex
  std::int32_t T1, T2;  // first and second triangle
  std::int32_t Kind;
};

class CShadowVolume {
 public:
  CShadowVolume();
  CShadowVolume(const CShadowVolume&) = delete;
  CShadowVolume& operator=(const CShadowVolume&) = delete;
  virtual ~CShadowVolume();

  virtual void SetLightPos(T4GLfloat position);
  virtual void SetOccluderKind(std::uint32_t kind);
  // Sets the vertex count; with source also (re)allocates the source
  // vertices; always (re)allocates the vertices. Of this volume itself.
  virtual void AllocateVertices(std::int32_t count, qk::BOOLEAN withSource);
  // count key bytes, all 0.
  virtual void AllocateVerticesKeying(std::int32_t count);
  virtual void AllocateTriangles(std::int32_t count);
  virtual void AllocateEdges(std::int32_t count);
  virtual void SetRedirector(CShadowVolume* volume);
  virtual void ClearRedirector();
  // The vertex updates, on the redirector's arrays; each makes the
  // redirector the vertex holder (the keyed one: the remote's redirector).
  virtual void UpdateVerticesFromSourceByActualMatrix();
  virtual void KeyUpdateVerticesFromRemoteSourceByActualMatrix(CShadowVolume* remote);
  virtual void UpdateVerticesByActualMatrix();
  virtual void SectionUpdateVerticesFromSourceByActualMatrix(std::int32_t first, std::int32_t count);
  virtual void SectionUpdateSourceVertices(std::int32_t first, std::int32_t count, const TMatrix* m);
  virtual void SectionUpdateVertices(std::int32_t first, std::int32_t count, const TMatrix* m);
  virtual void SectionUpdateVerticesFromSource(std::int32_t first, std::int32_t count, const TMatrix* m);
  virtual void CopySourceVerticesToVertices();
  // The lit flags for the light position; for a closed solid also the
  // silhouette (kind 1 for an edge between a lit and an unlit triangle).
  virtual void FindValidEdges();
  // The edges of a closed mesh (occluder kind 0; other kinds only check
  // their records). Needs the vertices and triangles and no edges yet.
  virtual void CreateEdgesArray();
  // The side walls, and the caps (front cap with the polygon offset
  // initShadowVolumeFrontCapPolygonOffset); front faces clockwise.
  virtual void GLRenderShadowVolumeWrapper();
  virtual void GLRenderShadowVolumeCap();
  // The whole volume for one frame (the caller sets stencil, depth and
  // colour mask around it).
  // The whole volume of a frame; through the shadow shader when one is
  // attached (its light position and data set, bound around the volume).
  virtual void GLRenderShadowVolume(CRenderInfo* info);
  virtual qk::BOOLEAN IsEmpty();
  // The 20 triangles first .. first + 19 of a button of 12 vertices.
  virtual void SetButtonTriangles(std::int32_t firstTriangle, std::int32_t firstVertex);
  // Asks the event receiver to set the shadow shader's data: an event of
  // kind 0x2000, code kEvShaderData, Data the shader and Info its id.
  virtual void SetShadowShaderData();
  // Frees every array of this volume; counts 0.
  virtual void DisposeData();
  virtual void GLRenderValidEdges();
  // One line of debug output each; an index past the array writes the
  // overflow line.
  virtual void WrSourceVertex(std::int32_t index);
  virtual void WrVertex(std::int32_t index);
  virtual void WrTriangle(std::int32_t index);
  virtual void WrEdge(std::int32_t index);

  // The point a vertex is extruded to: (v·w − x, v·w − y, v·w − z, 0).
  T4GLfloat Extrude(TVertex v) const;

  T4GLfloat LightPos;
  std::uint32_t OccluderKind;
  std::uint32_t DebugFlags;
  std::int32_t NumVertices;
  TVertex* SourceVertices;
  TVertex* Vertices;
  std::uint8_t* VerticesKeys;
  std::int32_t NumTriangles;
  TShadowTriangle* Triangles;
  std::int32_t NumEdges;
  TShadowEdge* Edges;
  CShadowVolume* Redirector;
  CShadowVolume* VertexHolder;
  std::uint32_t Spare;
  view::CEventHandler* EventReceiver;
  glshader::CShadowVolumeShader* ShadowShader;
  std::uint32_t ShaderId;
  qk::BOOLEAN Built;

 private:
  // Every triangle and edge record inside the arrays; otherwise the
  // volume is emptied with a debug line naming the record.
  bool CheckRecords();
  // The section first .. first + count − 1 inside the redirector's vertex
  // arrays (and the source vertices when needed).
  bool CheckSection(std::int32_t first, std::int32_t count, bool source, bool vertices);
  void Refuse(const char* what, std::int32_t index);
  void ModelviewMatrix(TMatrix* m) const;
  // One vertex at the mesh and one at infinity: extruded here, or, with a
  // shadow shader, the vertex holder's source vertex with w 1 and w 0.
  void AtMesh(std::int32_t k) const;
  void AtInfinity(std::int32_t k) const;
  // The trace line of vertex index of one of the redirector's arrays.
  void WrVertexLine(const TVertex* vertices, std::int32_t index);
};

}  // namespace glview
