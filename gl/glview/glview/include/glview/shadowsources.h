// The drawing primitives as sources of stencil shadow volumes: for each
// solid shape an Info function that counts its vertices, triangles and
// edges, and a writer that fills exactly that many records of a volume
// from the given first vertex, triangle and edge on (the caller sizes the
// arrays from the counts; several shapes share one volume in consecutive
// sections). The shapes and slice angles are those of the primitives.
//
// Occluder kinds (kOccluderClosed, kOccluderTriangles, kOccluderOpenEdges):
// a closed shape adds its cap centres and cap triangles and lists no
// edges; an open surface lists no edges, or its boundary edges, each with
// its one triangle on both sides and kind kEdgeBoundary. Writers treat
// every kind but 0 and 2 as 1; the Info functions leave their outputs as
// they were for a kind above 2.
//
// A slice count below 1 (and a hemisphere or sphere too coarse for one
// row of points) counts (0, 0, 0) and writes nothing.
//
// Ownership: the writers fill the given volume's arrays (the circle its
// redirector's vertices); they assume the counted records exist there.
// Threads: no OpenGL context is needed; one thread fills a volume.
#pragma once

#include <cstdint>

#include "glview/glmath.h"
#include "glview/shadowvolume.h"

namespace glview {

void RingShadowVolumeInfo(std::int32_t slices, std::uint32_t kind, std::int32_t* vertices, std::int32_t* triangles,
                          std::int32_t* edges);
void RingToShadowVolumeSource(float radius1, float z1, float radius2, float z2, std::int32_t slices,
                              CShadowVolume* volume, std::uint32_t kind, std::int32_t firstVertex,
                              std::int32_t firstTriangle, std::int32_t firstEdge);
void CircleShadowVolumeInfo(std::int32_t slices, std::uint32_t kind, std::int32_t* vertices,
                            std::int32_t* triangles, std::int32_t* edges);
void CircleToShadowVolumeSource(float radius, float zCentre, float zRim, std::int32_t slices, CShadowVolume* volume,
                                std::uint32_t kind, std::int32_t firstVertex, std::int32_t firstTriangle,
                                std::int32_t firstEdge);
void DiscShadowVolumeInfo(std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges);
void DiscToShadowVolumeSource(float faceRadius, float outerRadius, float thickness, std::int32_t slices,
                              CShadowVolume* volume, std::int32_t firstVertex, std::int32_t firstTriangle,
                              std::int32_t firstEdge);
void HalfSphereShadowVolumeInfo(std::int32_t slices, std::uint32_t kind, std::int32_t* vertices,
                                std::int32_t* triangles, std::int32_t* edges);
void HalfSphereToShadowVolumeSource(float radius, std::int32_t slices, CShadowVolume* volume, std::uint32_t kind,
                                    std::int32_t firstVertex, std::int32_t firstTriangle, std::int32_t firstEdge);
void SphereShadowVolumeInfo(std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles,
                            std::int32_t* edges);
void SphereToShadowVolumeSource(float radius, std::int32_t slices, CShadowVolume* volume, std::int32_t firstVertex,
                                std::int32_t firstTriangle, std::int32_t firstEdge);
void BoxShadowVolumeInfo(std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges);
void BoxToShadowVolumeSource(float xPlus, float xMinus, float yPlus, float yMinus, float zPlus, float zMinus,
                             CShadowVolume* volume, std::int32_t firstVertex, std::int32_t firstTriangle,
                             std::int32_t firstEdge);
// A wedge: a flat arrow along z, 2 * halfWidth wide and 2 * halfThickness
// thick at its tail (zTail), narrowing to an edge across its thickness at
// its tip (zTip); a closed triangular prism.
void WedgeShadowVolumeInfo(std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges);
void WedgeToShadowVolumeSource(float halfWidth, float halfThickness, float zTip, float zTail, CShadowVolume* volume,
                               std::int32_t firstVertex, std::int32_t firstTriangle, std::int32_t firstEdge);
void PartialDiscShadowVolumeInfo(std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles,
                                 std::int32_t* edges);
void PartialDiscToShadowVolumeSource(float radius1, float radius2, float z, float startAngle, float sweepAngle,
                                     std::int32_t slices, CShadowVolume* volume, std::int32_t firstVertex,
                                     std::int32_t firstTriangle, std::int32_t firstEdge);
void RectangleShadowVolumeInfo(std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges);
void RectangleToShadowVolumeSource(float xPlus, float xMinus, float yPlus, float yMinus, float z,
                                   CShadowVolume* volume, std::int32_t firstVertex, std::int32_t firstTriangle,
                                   std::int32_t firstEdge);
void QuadShadowVolumeInfo(std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges);
void QuadToShadowVolumeSource(TVertex p0, TVertex p1, TVertex p2, TVertex p3, CShadowVolume* volume,
                              std::int32_t firstVertex, std::int32_t firstTriangle, std::int32_t firstEdge);

}  // namespace glview
