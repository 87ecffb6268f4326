// gl_elbow: a 90-degree pipe elbow without flanges, the curved companion
// of gl_pipe. Its boolean value switches it between the "off" and "on"
// materials, and in the animated look the flow texture runs round the bend
// in timer steps while the value is TRUE. The value road, the events, the
// flow timer, the colours and the frame lists are gl_pipe's (vi_pipe/pipe.h);
// this class gives the elbow mesh of the fitting geometry
// (vi_models/fittings.h), the "thickness" entry (thin, medium, thick;
// medium by default) and the palette page.
//
// Ownership, threads and errors: as gl_pipe.
#pragma once

#include "vi_pipe/pipe.h"

namespace vi_elbow {

using qk::DWORD;
using qk::INT;

inline constexpr INT kElbowSize = 80;

// The dimensions of an elbow in its space: S the x half extent, t the tube
// radius, m the bend radius, o the offset and w the scale of the mesh.
struct TElbowSizes {
  float T, M, O, W;
};
TElbowSizes ElbowSizesOf(const glview::TVertex& space, DWORD thickness);

class CGLElbow : public vi_pipe::CGLPipe {
public:
  CGLElbow();
  bool ReadSelf(DWORD high, char* err) override;
  void ReadFinalized() override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
};

qk_vinst::CInstrument* MakeGLElbow();
// Six thumbnails: thin, medium and thick, each static then animated
// (pictures 270, 273, 271, 274, 272, 275).
qk_pal::CAbstractPaletteNode* MakeGLElbowPalette(INT x, INT y, INT width, INT height);
// Run once (vi_frame::FirstRun): the 3D support and the library's modules.
void Init_();

} // namespace vi_elbow
