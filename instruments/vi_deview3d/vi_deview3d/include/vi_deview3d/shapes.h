// The unit shapes of the 3D data viewer's series, emitted as OpenGL
// commands into the list being compiled (or drawn at once): the line, the
// ribbon quad, the block with its shaded sides, the cylinder and the cone.
// A shape emitted without colours makes no colour or material call.
//
// Threads: the render thread with the viewer's context current.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_deview3d {

// (0, 0, 0)-(1, 0, 0) in the colour and width.
void EmitUnitLine(vgr::TColor color, qk::INT width, bool colourless);
// (0, 0, 0), (1, 0, 0), (1, 0, -1), (0, 0, -1).
void EmitUnitRibbon();
// Both faces' block material, ambient tracked at 0.35 of the colour, then
// diffuse tracking.
void SetBlockTopMaterial(vgr::TColor color);
// The six faces of a box, black at the base and the colour at the top
// (colour calls only when coloured).
void EmitBlockFaces(float x0, float x1, float y0, float y1, float z0, float z1, vgr::TColor color, bool coloured);
// The block of shape width w and row depth d, height 0 to 1.
void EmitUnitBlock(float w, float d, vgr::TColor color, bool coloured);
// Radius q, height 0 to 1 along +y; grey at the base, the colour on top.
void EmitUnitCylinder(float q, qk::INT slices, vgr::TColor color, bool coloured);
// Radius q at the base narrowing to q / 5 at height 1.
void EmitUnitCone(float q, qk::INT slices, vgr::TColor color, bool coloured);

}  // namespace vi_deview3d
