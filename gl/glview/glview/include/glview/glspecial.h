// The special matrices of the renderer and conversions between orientation
// forms: the axis and angle of a rotation matrix, axis-angle composed with
// turns about X, Y and Z, the perspective projection with the far plane at
// infinity, plane equations, mirror and planar-shadow matrices, light
// positions and the tangent space of textured meshes. Records, element
// order and angles as in glmath.h.
//
// The decomposition writes a trace of its numbers (TeX lines, for pasting
// into a report) and its failed consistency checks to the debug output
// (vwthread::DbgOutSA) when it fails; nothing else is reported.
//
// Threads: any; GLTransformVertexByActualModelviewMatrix needs a current
// OpenGL context. The decomposition clears the calling thread's
// floating-point status flags.
#pragma once

#include <string>

#include "glview/glmath.h"

namespace glview {

// True when the axis and angle (degrees) found reproduce the rotation
// within 0.01 per element; both outputs are written unless the matrix has
// the diagonal (−1, −1, −1) and is symmetric.
qk::BOOLEAN FindAXYZFromMatrix(TLongMatrix m, TLongVertex* axis, double* angle);
// The orientation (angle about axis) becomes R0·X(ax)·Y(ay)·Z(az).
void AddAxAyAzToAXYZ(float* angle, TVertex* axis, float ax, float ay, float az);
void ProjectionMatrixFarAtInfinity(TMatrix* m, float fovy, float aspect, float zNear);
void ComputePlaneEquation(T4GLfloat* plane, TVertex p1, TVertex p2, TVertex p3, qk::BOOLEAN normalise);
void ComputeMirrorMatrix(TMatrix* m, TVertex point, TVertex normal);
void ComputePlanarShadowMatrix(TMatrix* m, T4GLfloat plane, T4GLfloat light, qk::BOOLEAN negate);
void GLTransformVertexByActualModelviewMatrix(TVertex* v);
void ApplyMatrixOnLightPosition(T4GLfloat* light, const TMatrix* m);
void CalculateAuxiliaryTangentsFromTriangle(TVertex* t1, TVertex* t2, TVertex* t3, TVertex* b1, TVertex* b2,
                                            TVertex* b3, const TVertex* p1, const TVertex* p2, const TVertex* p3,
                                            const TVec2* uv1, const TVec2* uv2, const TVec2* uv3);
void CalculateTangentAndBinormal(TVertex* tangent, TVertex* binormal, const TVertex* sSum, const TVertex* tSum,
                                 const TVertex* n);

// The TeX form of a number in the traces: 15 significant digits, an
// exponent as a superscript ("1.5E+20" gives "1.5^{+20}"), "#" as "!".
std::string TexNumber(double x);

}  // namespace glview
