// The scene of gl_pointer (vi_solidptr/pointer.h): its groups and
// materials, the display lists of the scale, the zones and the arm, what
// each pass draws and the shadow sources. Model units: W, H, D the half
// extents of the space; the scale's radius R = 2W/√3 and its centre
// (0, v) with v = H − R − H/4; the arm and the hub lie W/10 in front of
// the scale's plane z = 0.
//
// Threads: the render thread with its context current, except
// CreateGroups, FindMaterial and GetMaterialInfo (GUI thread).
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "glview/glcalls.h"
#include "glview/glstate.h"
#include "glview/primitives.h"
#include "glview/renderinfo.h"
#include "glview/segdisplay.h"
#include "glview/shadowsources.h"
#include "qk_3d/managers.h"
#include "qk_3dm/light.h"
#include "vi_solidptr/pointer.h"

namespace vi_solidptr {

namespace {

// The arm's lists of a look, by their place in ArmLists.
enum : DWORD { alHub, alArm, alThird };
// The scale's ticks: long ones to 1.2 R, the others to 1.1 R.
constexpr float kLongTick = 1.2f;
constexpr float kShortTick = 1.1f;
// The zones' ring between these shares of R.
constexpr float kZoneInner = 0.8f;
// Stops short of R, so that a gap of 0.05 R separates the coloured band from the scale's arc.
constexpr float kZoneOuter = 0.95f;
// Half the depth of the flat groups' boxes, a share of the instrument's depth.
constexpr float kBoxDepth = 0.005f;
constexpr float kDegreesPerRadian = float(180.0 / M_PI);

struct TFrame {
  float W, H, R, V, PivotZ;
};

TFrame FrameOf(const glview::TVertex& space) {
  TFrame f{};
  f.W = space.x;
  f.H = space.y;
  f.R = std::sqrt(4.0f / 3.0f * f.W * f.W);
  f.V = f.H - f.R - f.H / 4;
  f.PivotZ = f.W / 10;
  return f;
}

// The blade of look_1: a flat arrow along +z from −W/6 to 1.2 W.
void Blade(float w, bool textured) {
  // Half the width and half the thickness at the tail: 0.04 W and 0.03 W, so 2 and 1.5 for W = 50.
  // BuildArmVolume repeats both formulas and the two ends for the shadow; change them together.
  const float a = (w / 10 - w / 50) / 2;
  const float b = (w / 10 - w / 25) / 2;
  const float tail = -w / 6, tip = 1.2f * w;
  // Seen from outside, the vertices of the strips and of the tail's quad run clockwise, so this
  // winding has to count as the front.
  glFrontFace(GL_CW);
  // One strip covers the lower face and the side towards +x. Turned half round about z, the same
  // strip gives the upper face and the other side.
  for (int half = 0; half < 2; ++half) {
    glPushMatrix();
    if (half == 1) glRotatef(180, 0, 0, 1);
    const float pts[5][3] = {
        {-a, -b, tail}, {0, -b, tip}, {a, -b, tail}, {0, b, tip}, {a, b, tail}};
    const float tex[5][2] = {{0, 0}, {0, 0.2f}, {1, 0}, {0, 0.4f}, {1, 0.4f}};
    glBegin(GL_TRIANGLE_STRIP);
    glNormal3f(0, -1, 0);
    for (int k = 0; k < 5; ++k) {
      // From the third vertex on the strip climbs the slanting side. The two vectors, straight up
      // and from tail to tip along the edge, span that side and so give its normal.
      if (k == 2) glview::GLSetNormalXYZ2(0, 1, 0, -a, 0, tip - tail);
      if (textured) glTexCoord2fv(tex[k]);
      glVertex3fv(pts[k]);
    }
    glEnd();
    glPopMatrix();
  }
  // Closes the blunt tail end, which the two strips leave open.
  const float quad[4][3] = {{-a, -b, tail}, {a, -b, tail}, {a, b, tail}, {-a, b, tail}};
  const float tex[4][2] = {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}};
  glBegin(GL_QUADS);
  glNormal3f(0, 0, -1);
  for (int k = 0; k < 4; ++k) {
    if (textured) glTexCoord2fv(tex[k]);
    glVertex3fv(quad[k]);
  }
  glEnd();
}

// The zone between two values: its start angle and sweep (radians), both
// ends brought into the range; an empty range has no zones.
void ZoneAngles(double a, double b, double from, double to, float& start, float& sweep) {
  // std::clamp needs its bounds in order, but the range may fall, so they are sorted first. A
  // limit outside the range then yields an empty zone instead of one beyond the scale.
  const double lo = std::min(from, to), hi = std::max(from, to);
  a = std::clamp(a, lo, hi);
  b = std::clamp(b, lo, hi);
  const double ta = ValueAngle(a, from, to), tb = ValueAngle(b, from, to);
  // Angles fall as values rise in a rising range, hence the smaller one is the start. For 25 to 75
  // of 0 to 100 the ends are 112.5 and 67.5 degrees: start 67.5, sweep 45.
  start = float(std::min(ta, tb));
  sweep = float(std::fabs(ta - tb));
}

} // namespace

// Without a parent group nothing is created and the pointers stay as they are, which is why the
// scene code tests groups for null before setting their boxes.
void CGLPointer::CreateGroups() {
  if (PGroupNode == nullptr) return;
  struct TGroupSpec {
    glview::CGroup** Group;
    const char* Name;
    DWORD Passes;
  };
  // The pass of each group must agree with GLRender, which draws the scale under roLines and the
  // others under roSolid.
  const TGroupSpec groups[] = {{&ScaleGroup, "scale", glview::roLines},
                               {&LowGroup, "low_limit", glview::roSolid},
                               {&CenterGroup, "center_limit", glview::roSolid},
                               {&HighGroup, "high_limit", glview::roSolid},
                               {&ArmGroup, "arm", glview::roSolid},
                               {&DisplayGroup, "display", glview::roSolid}};
  // Init takes the index of the name's last character, not its length: 4 for "scale". It also gets
  // the instrument's own lock, and each group is initialised before it is registered.
  for (const TGroupSpec& g : groups) {
    *g.Group = CreateGroup();
    (*g.Group)->Init(DWORD(std::strlen(g.Name) - 1), g.Name, g.Passes, &CS, this);
    PGroupNode->Register(*g.Group);
  }
}

// The same five materials are listed in GetMaterialInfo, Done and GLFreeRCResources; a further one
// has to be added to each.
glview::CMaterial* CGLPointer::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(
      high, name, {&PointerMaterial, &ScaleMaterial, &LowMaterial, &CenterMaterial, &HighMaterial});
}

qk_3dm::CMaterialInfo* CGLPointer::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf(
      {&PointerMaterial, &ScaleMaterial, &LowMaterial, &CenterMaterial, &HighMaterial});
}

// The lock is held while the result is filled, so the values belong together, and the GL work that
// follows runs without it. The order here must match TRenderCopy and the bindings in GLRender and
// GLBuildSilhouetteData.
CGLPointer::TRenderCopy CGLPointer::RenderCopy() {
  vi_3dcommon::TInstrumentLock lock(*this);
  return {DisplayedValue, RangeFrom, RangeTo, LowLimit, HighLimit, DecPlaces};
}

// Deletes nothing itself, because deleting a list needs the GL context: GLRender does it when it
// finds the flag. The cleared flags make the shadow sources follow the new limits as well.
void CGLPointer::DropZones() {
  ZonesStale = true;
  LowVolumeBuilt = CenterVolumeBuilt = HighVolumeBuilt = false;
}

void CGLPointer::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // Materials, arm lists and fixed boxes are set up once, in the call for the root group; calls
  // for other groups go straight to the base.
  if (group == PGroupNode) {
    // The display group is left out as it has no material of its own: GLRender lends it that of
    // the zone the value is in.
    const std::pair<glview::CGroup*, glview::CMaterial*> pairs[] = {{ScaleGroup, &ScaleMaterial},
                                                                    {LowGroup, &LowMaterial},
                                                                    {CenterGroup, &CenterMaterial},
                                                                    {HighGroup, &HighMaterial},
                                                                    {ArmGroup, &PointerMaterial}};
    for (const auto& [g, m] : pairs) {
      if (g == nullptr) continue;
      g->SetPMaterial(m);
      // The texture manager is set before InitGLTexture, which creates the texture of an image
      // material.
      m->SetTextureManager(GetPTextureManager());
      if (m->IsImage()) {
        m->InitGLTexture(info->Options);
        g->SetTexturingEnablesBit(0);
      }
    }
    // Only the arm is built here. The scale and the zones depend on the width and the limits, so
    // GLRender builds them when they are first drawn.
    BuildArmLists();
    const TFrame f = FrameOf(Space);
    const glview::TVertex none{0, 0, 0};
    // The arm's half depth: half the disc hub's height of W/10 for look_1, the sphere's radius for
    // look_2.
    const float armDepth = Section.Look == vi_3dcommon::kLook1 ? f.W / 20 : f.W / 10;
    if (ArmGroup != nullptr) {
      // The box is that of an arm pointing straight up, in the arm's own frame. ArmTransformer,
      // which GLRender fills at each drawing, carries it to the present angle, so the box itself
      // stays fixed.
      ArmGroup->BoundingBox.SetAABB(f.W / 10, -f.W / 10, 1.2f * f.W, -f.W / 6, armDepth, -armDepth,
                                    none);
      ArmGroup->BoundingBoxTransformer = &ArmTransformer;
    }
    // The same two heights as the readout in GLRender: 0.4 and 0.88 of the way from the pivot down
    // to the lower edge. With W = H = 50 that is from −32.1 to −46.4.
    if (DisplayGroup != nullptr)
      DisplayGroup->BoundingBox.SetAABB(f.W, -f.W, f.V - 0.4f * (f.V + f.H),
                                        f.V - 0.88f * (f.V + f.H), kBoxDepth * Space.z,
                                        -kBoxDepth * Space.z, none);
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLPointer::BuildArmLists() {
  const TFrame f = FrameOf(Space);
  const bool textured = PointerMaterial.IsTexture() != 0;
  // Added to the key, so that plain and textured shapes never share a list: the blade is 7 plain
  // and 8 textured.
  const DWORD t = textured ? 1 : 0;
  const auto list = [&](DWORD slot, DWORD key, const auto& draw) {
    // A filled slot is kept, which makes repeated calls harmless.
    if (ArmLists[slot] != 0) return;
    bool created = false;
    ArmLists[slot] = qk_3d::PDisplayListManager->CreateDisplayList(this, key + t, &created);
    // When the manager hands back a list that already existed, its content is compiled and must
    // not be recorded again; with no list at all there is nothing to record into.
    if (!created || ArmLists[slot] == 0) return;
    glNewList(ArmLists[slot], GL_COMPILE);
    draw();
    glEndList();
  };
  // look_1 has only a hub and a blade, so its third slot stays 0.
  if (Section.Look == vi_3dcommon::kLook1) {
    list(alHub, kKeyDiscHub, [&] {
      if (textured)
        glview::GLTexturedDisc(f.W / 10 - f.W / 50, f.W / 10, f.W / 10, DetailSlices, 1, 1);
      else
        glview::GLDisc(f.W / 10 - f.W / 50, f.W / 10, f.W / 10, DetailSlices);
    });
    list(alArm, kKeyBlade, [&] { Blade(f.W, textured); });
    return;
  }
  list(alHub, kKeySphereHub, [&] {
    if (textured)
      glview::GLTexturedSphere(f.W / 10, DetailSlices, 1, 1);
    else
      glview::GLSphere(f.W / 10, DetailSlices);
  });
  // The needle runs 0.85 R along +z, exactly to where GLRender puts the arrowhead; the head's 0.2
  // R takes the tip to 1.05 R.
  list(alArm, kKeyNeedle, [&] {
    if (textured)
      glview::GLTexturedRing(f.W / 28, 0.85f * f.R, f.W / 28, 0, Slices, 1, 0, 1, 1);
    else
      glview::GLRing(f.W / 28, 0.85f * f.R, f.W / 28, 0, Slices, 1);
  });
  list(alThird, kKeyArrowhead, [&] {
    if (textured)
      glview::GLTexturedCircle(f.W / 15, 0.2f * f.R, 0, Slices, 1);
    else
      glview::GLCircle(f.W / 15, 0.2f * f.R, 0, Slices);
    // A second surface of the same radius, turned half round about x, faces back along the needle
    // and closes the head's rear.
    glPushMatrix();
    glRotatef(180, 1, 0, 0);
    if (textured)
      glview::GLTexturedCircle(f.W / 15, -f.W / 45, 0, Slices, 1);
    else
      glview::GLCircle(f.W / 15, -f.W / 45, 0, Slices);
    glPopMatrix();
  });
}

// Returns 0 if GL has no list to give; ScaleList then stays 0 and the next lines pass tries again.
// The scale's bounding box is set here too, so it follows the list.
DWORD CGLPointer::BuildScaleList() {
  const TFrame f = FrameOf(Space);
  const INT width = Has3DState(qk_3d::s3DataViewer) ? kFixedTickWidth : Rect.w;
  const INT n = TickCount(width);
  const DWORD list = glGenLists(1);
  if (list == 0) return 0;
  glNewList(list, GL_COMPILE);
  glLineWidth(1);
  glBegin(GL_LINES);
  glNormal3f(0, 0, 1);
  float px = 0, py = 0;
  for (INT i = 1; i <= n; ++i) {
    // Spreads the ticks evenly from 135 down to 45 degrees: 21 ticks stand 4.5 degrees apart. The
    // test keeps a single tick from dividing by zero.
    const double angle =
        n > 1 ? 3 * M_PI / 4 - double(i - 1) * (M_PI / 2) / double(n - 1) : 3 * M_PI / 4;
    const float c = float(std::cos(angle)), s = float(std::sin(angle));
    // The first, middle and last ticks are long, 1, 11 and 21 of 21. The middle one stands upright
    // because the count is odd.
    const bool long_ = i == 1 || i == n / 2 + 1 || i == n;
    const float outer = (long_ ? kLongTick : kShortTick) * f.R;
    const float x = f.R * c, y = f.V + f.R * s;
    glVertex3f(x, y, 0);
    glVertex3f(outer * c, f.V + outer * s, 0);
    // Joins this tick's inner end to the previous one, so the arc is drawn as n − 1 straight
    // chords, finer as the view gets wider.
    if (i > 1) {
      glVertex3f(px, py, 0);
      glVertex3f(x, y, 0);
    }
    px = x;
    py = y;
  }
  glEnd();
  glEndList();
  // The box of the ticks and the arc: across the width, from the first
  // tick's inner point up to the top, a sliver in depth.
  if (ScaleGroup != nullptr) {
    // The arc is lowest at its two ends, so the first tick's inner point bounds the box from
    // below.
    const float firstInner = f.V + f.R * float(std::sin(3 * M_PI / 4));
    ScaleGroup->BoundingBox.SetAABB(f.W, -f.W, f.H, firstInner, kBoxDepth * Space.z, -kBoxDepth * Space.z,
                                    glview::TVertex{0, 0, 0});
  }
  return list;
}

// Null means that the group is not a zone; GLRender relies on this to tell zones from the readout
// and the arm.
DWORD* CGLPointer::ZoneListOf(glview::CGroup* group) {
  if (group == LowGroup) return &LowList;
  if (group == CenterGroup) return &CenterList;
  if (group == HighGroup) return &HighList;
  return nullptr;
}

// Every other group gets the high zone's material, so call this only after ZoneListOf has found a
// list.
glview::CMaterial* CGLPointer::ZoneMaterialOf(glview::CGroup* group) {
  if (group == LowGroup) return &LowMaterial;
  if (group == CenterGroup) return &CenterMaterial;
  return &HighMaterial;
}

// which is 0 for the low, 1 for the centre and 2 for the high zone, the order of both tables
// below. A zone without sweep still gets a valid, empty list, so it is not rebuilt at each pass.
DWORD CGLPointer::BuildZoneList(DWORD which) {
  const TFrame f = FrameOf(Space);
  double from = 0, to = 0, low = 0, high = 0;
  {
    // The limits are read afresh under the lock, which is released before the GL calls.
    vi_3dcommon::TInstrumentLock lock(*this);
    from = RangeFrom;
    to = RangeTo;
    low = LowLimit;
    high = HighLimit;
  }
  const double ends[3][2] = {{from, low}, {low, high}, {high, to}};
  float start = 0, sweep = 0;
  if (from != to) ZoneAngles(ends[which][0], ends[which][1], from, to, start, sweep);
  const DWORD list = glGenLists(1);
  if (list == 0) return 0;
  glNewList(list, GL_COMPILE);
  glPushMatrix();
  glTranslatef(0, f.V, 0);
  // Slices counts the segments of 45 degrees: the default centre zone gets all of them, the low
  // zone with its 22.5 degrees half.
  const auto slices = std::int32_t(std::floor(sweep / (M_PI / 4) * Slices));
  glview::TAABBoxCoord box{};
  glview::InitAABoundings(&box);
  if (sweep > 0)
    glview::GL2DPartialDisc_TraceBBC(kZoneInner * f.R, kZoneOuter * f.R, 0, start, sweep, slices,
                                     &box);
  glPopMatrix();
  glEndList();
  // The zone's box: the traced extent of its disc, moved by the centre.
  glview::CGroup* const groups[3] = {LowGroup, CenterGroup, HighGroup};
  // An empty zone traced no points, so its box has no extent to take over and the group keeps the
  // one it had.
  if (glview::CGroup* g = groups[which]; g != nullptr && sweep > 0)
    g->BoundingBox.SetAABB(box.MaxX, box.MinX, box.MaxY + f.V, box.MinY + f.V, kBoxDepth * Space.z,
                           -kBoxDepth * Space.z, glview::TVertex{0, 0, 0});
  return list;
}

void CGLPointer::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (!(options & (glview::roSolid | glview::roLines))) return;
  // A geometry-only pass draws the same shapes but sets neither rendering parameters nor the
  // materials of scale, zones and arm.
  const bool coloured = !(options & glview::roGeometryOnly);
  if (coloured) glview::GLSetStandardRenderingParameters(options);
  const TFrame f = FrameOf(Space);
  const auto [value, from, to, low, high, places] = RenderCopy();
  // Tested before any group is drawn. The exchange clears the flag before BuildZoneList reads the
  // limits, so a change made during the build raises it again for the next pass. Each zone is
  // rebuilt when its own group comes up.
  if (ZonesStale.exchange(false))
    for (DWORD* list : {&LowList, &CenterList, &HighList})
      if (*list != 0) {
        glDeleteLists(*list, 1);
        *list = 0;
      }
  const auto apply = [&](glview::CMaterial* m) {
    if (coloured) m->SetGLMaterial(options, 0, group->TexturingEnables);
  };
  // The lines pass draws the scale, the solid pass the rest; a pass of
  // both (selection, shadows) draws everything.
  if ((options & glview::roLines) && group == ScaleGroup) {
    if (ScaleStale.exchange(false) && ScaleList != 0) {
      glDeleteLists(ScaleList, 1);
      ScaleList = 0;
    }
    if (ScaleList == 0) ScaleList = BuildScaleList();
    apply(&ScaleMaterial);
    glview::GLCallList(ScaleList);
    return;
  }
  if (!(options & glview::roSolid)) return;
  // The zone's list is built on demand, then drawn with the zone's own material.
  if (DWORD* list = ZoneListOf(group)) {
    if (*list == 0) *list = BuildZoneList(group == LowGroup ? 0 : group == CenterGroup ? 1 : 2);
    apply(ZoneMaterialOf(group));
    glview::GLCallList(*list);
    return;
  }
  if (group == DisplayGroup) {
    // A value on a limit takes the outer colour: with limits 25 and 75, 25 is low, 75 high and 50
    // centre. The low limit is tested first and wins if both apply.
    glview::CMaterial* m = value <= low    ? &LowMaterial
                           : value >= high ? &HighMaterial
                                           : &CenterMaterial;
    // The height from the lower edge up to the pivot. The readout starts 0.4 of it below the pivot
    // and is 0.48 high, leaving 0.12 free beneath.
    const float span = f.H + f.V;
    glview::GLRenderSegmentDisplay(value, places, 0.975f * f.W, f.V - 0.4f * span, 0.4f * span,
                                   0.48f * span, 0, options, m, 0, 0, 0, 1);
    return;
  }
  if (group != ArmGroup) return;
  apply(&PointerMaterial);
  const double theta = ValueAngle(value, from, to);
  // The arm is modelled pointing up, at 90 degrees, so the turn is the difference: +45 at the
  // range's start, 0 in the middle, −45 at its end.
  const float d = float(theta) * kDegreesPerRadian - 90;
  // Must describe the same shift and turn as the matrix calls below, or the arm's box would leave
  // the arm.
  ArmTransformer.Translation = glview::TVertex{0, f.V, f.PivotZ};
  ArmTransformer.Angle = d;
  ArmTransformer.Axis = glview::TVertex{0, 0, 1};
  glPushMatrix();
  glTranslatef(0, f.V, f.PivotZ);
  if (Section.Look == vi_3dcommon::kLook1) {
    glRotatef(d, 0, 0, 1);
    glview::GLCallList(ArmLists[alHub]);
    // The blade lies along +z; 270 degrees about x raise it to +y, the direction the turn above
    // starts from. The hub is drawn before this, in the plane's own frame.
    glRotatef(270, 1, 0, 0);
    glview::GLCallList(ArmLists[alArm]);
  } else {
    // The axis lies in the scale's plane at right angles to the arm. Turning by 90 degrees about
    // it takes +z, along which needle and head are modelled, to the direction theta.
    const float ax = float(std::cos(theta + M_PI / 2)), ay = float(std::sin(theta + M_PI / 2));
    glPushMatrix();
    // Moved before it is turned, so that the head sits on the needle's end at 0.85 R.
    glTranslatef(0.85f * f.R * float(std::cos(theta)), 0.85f * f.R * float(std::sin(theta)), 0);
    glRotatef(90, ax, ay, 0);
    glview::GLCallList(ArmLists[alThird]);
    glPopMatrix();
    glPushMatrix();
    glRotatef(90, ax, ay, 0);
    glview::GLCallList(ArmLists[alArm]);
    glPopMatrix();
    glview::GLCallList(ArmLists[alHub]);
  }
  glPopMatrix();
}

void CGLPointer::GLFreeRCResources(glview::CRenderInfo* info) {
  for (glview::CMaterial* m :
       {&PointerMaterial, &ScaleMaterial, &LowMaterial, &CenterMaterial, &HighMaterial})
    m->DoneGLTexture(info->Options);
  // The arm's lists go back through the manager, as other instruments may be using them; the four
  // own lists below are deleted directly and zeroed, so that GLRender builds them anew.
  for (DWORD& list : ArmLists)
    if (list != 0) qk_3d::PDisplayListManager->DeleteDisplayList(this, &list, false);
  for (DWORD* list : {&ScaleList, &LowList, &CenterList, &HighList})
    if (*list != 0) {
      glDeleteLists(*list, 1);
      *list = 0;
    }
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

// The arm's shadow source in the arm's own frame: look_1 the hub's disc
// and the blade's wedge, turned 270 degrees about x as drawn; look_2 the
// sphere, the needle and the arrowhead at its end.
void CGLPointer::BuildArmVolume(bool look1) {
  // The sizes of all parts are asked first, since one allocation serves the whole arm. The parts
  // are then written one behind the other, each at the sum of the counts before it.
  const TFrame f = FrameOf(Space);
  glview::CShadowVolume& v = ArmVolume;
  std::int32_t v1 = 0, t1 = 0, e1 = 0, v2 = 0, t2 = 0, e2 = 0, v3 = 0, t3 = 0, e3 = 0;
  if (look1) {
    glview::DiscShadowVolumeInfo(DetailSlices, &v1, &t1, &e1);
    glview::WedgeShadowVolumeInfo(&v2, &t2, &e2);
  } else {
    glview::SphereShadowVolumeInfo(DetailSlices, &v1, &t1, &e1);
    glview::RingShadowVolumeInfo(Slices, 0, &v2, &t2, &e2);
    glview::CircleShadowVolumeInfo(Slices, 0, &v3, &t3, &e3);
  }
  v.AllocateVertices(v1 + v2 + v3, 1);
  v.AllocateTriangles(t1 + t2 + t3);
  glview::TMatrix m{};
  glview::MatrixIdentity(&m);
  if (look1) {
    const float a = (f.W / 10 - f.W / 50) / 2, b = (f.W / 10 - f.W / 25) / 2;
    glview::DiscToShadowVolumeSource(f.W / 10 - f.W / 50, f.W / 10, f.W / 10, DetailSlices, &v, 0,
                                     0, 0);
    glview::WedgeToShadowVolumeSource(a, b, 1.2f * f.W, -f.W / 6, &v, v1, t1, e1);
    glview::MatrixRotateXYZ(270, 1, 0, 0, &m);
    // Turns the blade's vertices only: the section starts after the hub's v1, and the hub already
    // stands as drawn.
    v.SectionUpdateSourceVertices(v1, v2, &m);
  } else {
    glview::SphereToShadowVolumeSource(f.W / 10, DetailSlices, &v, 0, 0, 0);
    glview::RingToShadowVolumeSource(f.W / 28, 0.85f * f.R, f.W / 28, 0, Slices, &v, 0, v1, t1, e1);
    glview::CircleToShadowVolumeSource(f.W / 15, 0.2f * f.R, 0, Slices, &v, 0, v1 + v2, t1 + t2,
                                       e1 + e2);
    glview::MatrixTranslateXYZ(0, 0, 0.85f * f.R, &m);
    // Shifts the arrowhead alone to the needle's end. The look_2 source stays along +z, while that
    // of look_1 points up; GLBuildSilhouetteData turns the two differently for this reason.
    v.SectionUpdateSourceVertices(v1 + v2, v3, &m);
  }
  v.CreateEdgesArray();
  // Moving the arm needs no new source, as the angle enters only through the matrix.
  ArmVolumeBuilt = true;
}

void CGLPointer::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                       glview::CShadowVolume** volumes, glview::CGroup* group) {
  const TFrame f = FrameOf(Space);
  const auto [value, from, to, low, high, places] = RenderCopy();
  // Plain copies of the range: a lambda may not name a structured binding
  // for every compiler the tree is built with.
  const auto rangeFrom = from, rangeTo = to;
  glview::CShadowVolume* target = nullptr;
  std::int32_t vertices = 0, triangles = 0, edges = 0;
  const auto zone = [&](glview::CShadowVolume& v, bool& built, double a, double b) {
    // The source is kept, in the zone's own frame, until DropZones or ResetDefaults clears the
    // flag.
    if (!built) {
      float start = 0, sweep = 0;
      if (rangeFrom != rangeTo) ZoneAngles(a, b, rangeFrom, rangeTo, start, sweep);
      // At least one slice, so that a narrow or empty zone still yields a source of valid size.
      const auto slices =
          std::max<std::int32_t>(1, std::int32_t(std::floor(sweep / (M_PI / 4) * Slices)));
      glview::PartialDiscShadowVolumeInfo(slices, &vertices, &triangles, &edges);
      // A flat band: its outline is written with it, an open occluder.
      v.DisposeData();
      v.SetOccluderKind(glview::kOccluderOpenEdges);
      v.AllocateVertices(vertices, 1);
      v.AllocateTriangles(triangles);
      v.AllocateEdges(edges);
      glview::PartialDiscToShadowVolumeSource(kZoneInner * f.R, kZoneOuter * f.R, 0, start, sweep,
                                              slices, &v, 0, 0, 0);
      v.CreateEdgesArray();
      built = true;
    }
    glPushMatrix();
    // The update reads the current matrix, so the shift to the scale's centre must be in force
    // when it is called.
    glTranslatef(0, f.V, 0);
    v.UpdateVerticesFromSourceByActualMatrix();
    glPopMatrix();
    target = &v;
  };
  if (group == LowGroup)
    zone(LowVolume, LowVolumeBuilt, from, low);
  else if (group == CenterGroup)
    zone(CenterVolume, CenterVolumeBuilt, low, high);
  else if (group == HighGroup)
    zone(HighVolume, HighVolumeBuilt, high, to);
  else if (group == DisplayGroup) {
    const float span = f.H + f.V;
    // The exchange stands first so that it always runs and clears the flag, even when the volume
    // is empty. The digits are written at their final place, so no shift follows.
    if (ValueChanged.exchange(false) || DisplayVolume.IsEmpty()) {
      glview::SegmentDisplayShadowVolumeInfo(value, places, &vertices, &triangles, &edges);
      // Flat digits, rebuilt for each new value: an open occluder.
      DisplayVolume.DisposeData();
      DisplayVolume.SetOccluderKind(glview::kOccluderOpenEdges);
      DisplayVolume.AllocateVertices(vertices, 1);
      DisplayVolume.AllocateTriangles(triangles);
      DisplayVolume.AllocateEdges(edges);
      glview::SegmentDisplayToShadowVolume(value, places, 0.975f * f.W, f.V - 0.4f * span,
                                           0.4f * span, 0.48f * span, &DisplayVolume, 0, 0, 0);
      DisplayVolume.CreateEdgesArray();
    }
    DisplayVolume.UpdateVerticesFromSourceByActualMatrix();
    target = &DisplayVolume;
  } else if (group == ArmGroup) {
    const bool look1 = Section.Look == vi_3dcommon::kLook1;
    if (!ArmVolumeBuilt) BuildArmVolume(look1);
    // The arm's place as GLRender gives it.
    const double theta = ValueAngle(value, from, to);
    glPushMatrix();
    glTranslatef(0, f.V, f.PivotZ);
    if (look1)
      glRotatef(float(theta) * kDegreesPerRadian - 90, 0, 0, 1);
    else
      glRotatef(90, float(std::cos(theta + M_PI / 2)), float(std::sin(theta + M_PI / 2)), 0);
    ArmVolume.UpdateVerticesFromSourceByActualMatrix();
    glPopMatrix();
    target = &ArmVolume;
  }
  // The scale's lines cast no shadow: for its group the caller's pointer is left untouched.
  if (target == nullptr) return;
  // The light has to be set before FindValidEdges, which picks the outline's edges as seen from
  // it.
  target->SetLightPos(volume->LightPos);
  target->FindValidEdges();
  *volumes = target;
}

} // namespace vi_solidptr
