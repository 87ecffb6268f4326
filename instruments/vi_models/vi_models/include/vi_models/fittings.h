// The pipe-fitting geometry that the piping instruments share: the flange
// disc, flanges on up to four sides of a node, rings of six hexagonal screw
// heads on those flanges and a 90-degree elbow tube. Each shape is drawn in
// OpenGL immediate mode (while an instrument compiles its display lists)
// and written as the source of a stencil shadow volume, into ranges that
// the caller allocates after asking the matching Info function for the
// counts. The default colours of the fitting materials are here too.
//
// Sides are four bytes in this order: up (+Y), right (+X), down (-Y), left
// (-X); a non-zero byte selects the side, and the selected sides are always
// drawn and written in that order. "textured" non-zero emits texture
// coordinates. Lengths are in model units, in the fitting's own frame.
//
// Ownership: the functions keep no state. The elbow arrays belong to the
// caller: InitializeRenderElbow allocates them (rtbase's storage
// allocator), FinalizeRenderElbow frees them. The shadow writers fill the
// records of the given volume that the caller allocated from the counts;
// they write no edges.
// Threads: the drawing functions on the render thread with its context
// current; the writers where the caller builds its shadow data; the caller
// guards its own volume and arrays.
// Errors: none reported; the elbow allocation ends the process with the
// allocator's message when memory runs out.
#pragma once

#include <cstdint>

#include "glview/glmath.h"
#include "glview/shadowvolume.h"
#include "qk/types.h"

namespace glview {
class CGroup;
}

namespace vi_models {

// An array of vertices (three floats each); the elbow mesh keeps its
// positions and its unit normals in two of them.
using TVertexArray = glview::TVertex*;

// The default fitting materials (the instruments copy them into their own).
extern glview::T4GLfloat on_ambientMaterial, on_diffuseMaterial, on_specularMaterial;
extern glview::T4GLfloat off_ambientMaterial, off_diffuseMaterial, off_specularMaterial;
extern glview::T4GLfloat screws_ambientMaterial, screws_diffuseMaterial, screws_specularMaterial;
extern glview::T4GLfloat handle_ambientMaterial, handle_diffuseMaterial, handle_specularMaterial;

// One flange: a closed cylinder of radius 1.5 size between z = 0 and
// z = -0.3 size about the local Z axis.
void RenderFlange(float size, qk::BYTE textured, std::uint32_t slices);
// A flange on each selected side: turned so that its +Z points to the side,
// moved out by offset and scaled by scale.
void RenderFlanges(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left, float size,
                   qk::BYTE textured, float offset, float scale, std::uint32_t slices);
// The six screw heads of one flange, flat-shaded; smooth shading is
// restored afterwards only when the group's smooth-filled option is set.
// The heads are closed solids and are lit one-sided: flat faces drawn with
// two-sided lighting leave the software rasteriser drawing the context's
// later smooth geometry flat, from the next frame on. The light model is
// the caller's again afterwards.
void RenderScrewHeadsSet(float size, qk::BYTE textured, glview::CGroup* group);
// The screw heads on each selected side, placed as RenderFlanges places
// the flanges.
void RenderScrews(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left, float size,
                  qk::BYTE textured, float offset, float scale, glview::CGroup* group);

// Shadow counts and writers. A flange: 2 slices + 2 vertices and 4 slices
// triangles; the screws: 168 vertices and 288 triangles a side; the elbow
// of n slices: n (n + 1) + 2 vertices and 2n + 2n² triangles. No side
// selected counts zero; edges are always zero.
void FlangeShadowVolumeInfo(std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles,
                            std::int32_t* edges);
void FlangeToShadowVolumeSource(float size, std::uint32_t slices, glview::CShadowVolume* volume,
                                std::int32_t firstVertex, std::int32_t firstTriangle,
                                std::int32_t firstEdge);
void FlangesShadowVolumeInfo(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left,
                             std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles,
                             std::int32_t* edges);
void FlangesToShadowVolumeSource(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left,
                                 float size, float offset, float scale, std::uint32_t slices,
                                 glview::CShadowVolume* volume, std::int32_t firstVertex,
                                 std::int32_t firstTriangle, std::int32_t firstEdge);
void ScrewsShadowVolumeInfo(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left,
                            std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges);
void ScrewsToShadowVolume(qk::BYTE up, qk::BYTE right, qk::BYTE down, qk::BYTE left, float size,
                          float offset, float scale, glview::CShadowVolume* volume,
                          std::int32_t firstVertex, std::int32_t firstTriangle,
                          std::int32_t firstEdge);

// The elbow mesh of (slices + 1)² points a array, row j the j-th ring
// along the bend (0 centred at (-bendRadius, 0, 0) with its axis along Y,
// the last at (0, -bendRadius, 0) with its axis along X), column i the
// i-th point of the ring (the last repeats the first).
void InitializeRenderElbow(TVertexArray* positions, TVertexArray* normals, float tubeRadius,
                           float bendRadius, std::int32_t slices);
// Draws the mesh scaled by scale after a move by (offset, offset, 0), one
// strip a ring; textured, s runs round a ring and t from textureStart on
// the first ring to textureStart + textureLength on the last.
void RenderElbow(const glview::TVertex* positions, const glview::TVertex* normals,
                 qk::BYTE textured, float offset, float scale, std::int32_t slices,
                 float textureStart, float textureLength);
void ElbowShadowVolumeInfo(std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles,
                           std::int32_t* edges);
// The closed elbow: the start cap centre, the rings without their
// repeated point, the end cap centre (the normals are not read).
void ElbowToShadowVolumeSource(const glview::TVertex* positions, const glview::TVertex* normals,
                               float offset, float scale, std::int32_t slices, float bendRadius,
                               glview::CShadowVolume* volume, std::int32_t firstVertex,
                               std::int32_t firstTriangle, std::int32_t firstEdge);
// Frees both arrays (both must exist) and sets both pointers null.
void FinalizeRenderElbow(TVertexArray* positions, TVertexArray* normals);

} // namespace vi_models
