// The scene group drawn: a tree in the four surface passes against its
// goldens, the pass filters of InitGL as a table, picking through the
// selection pass and the table of pick names, disposal with the node that
// keeps itself linked, dissolving and reconnecting trees, the bit walks,
// the context resources and the shader handed to the owner.
#include "glview/group.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "glview/camera.h"
#include "glview/effects.h"
#include "glview/glview.h"
#include "glview/renderinfo.h"
#include "qk/cp1250.h"
#include "qkgl/gltest.h"
#include "views/view.h"

#include <GL/glu.h>

using namespace qk::literals;

namespace {

using namespace glview;

// A group that draws a square of its colour and counts its draws.
class TSquareGroup : public CGroup {
 public:
  TSquareGroup(const char* name, w32::CRITICAL_SECTION* lock, std::uint32_t passes, float r, float g, float b,
               float a = 1, float half = 10)
      : r_(r), g_(g), b_(b), a_(a), half_(half) {
    Init(255, name, passes, lock, nullptr);
    OptionsBits &= ~(1u << goHeapAllocated);  // the test owns it
  }
  void GLRender(CRenderInfo*) override {
    ++draws;
    glColor4f(r_, g_, b_, a_);
    glBegin(GL_QUADS);
    glVertex3f(-half_, -half_, 0);
    glVertex3f(half_, -half_, 0);
    glVertex3f(half_, half_, 0);
    glVertex3f(-half_, half_, 0);
    glEnd();
  }
  void GLSolveEffect(CEffectInfo*) override { ++solved; }
  int draws = 0;
  int solved = 0;

 private:
  float r_, g_, b_, a_, half_;
};

class GroupRender : public ::testing::Test {
 protected:
  void SetUp() override {
    w32::InitializeCriticalSection(&lock_);
    ASSERT_TRUE(gl_.Current());
  }
  void TearDown() override { w32::DeleteCriticalSection(&lock_); }
  void Projection() {
    glViewport(0, 0, 96, 96);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-50, 50, -50, 50, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  w32::CRITICAL_SECTION lock_{};
  qkgl_test::OffscreenContext gl_{96, 96};
};

TEST_F(GroupRender, TreeInTheFourSurfacePasses) {
  TSquareGroup root("root", &lock_, roSolid, 0, 0, 0, 1, 0);
  TSquareGroup a("a", &lock_, roSolid, 1, 0, 0);
  a.Translation = TVertex{-25, 20, 0};
  a.RotationAngle = 30;
  TSquareGroup b("b", &lock_, roSolid | roLines, 0, 1, 0);
  b.QCLTranslation = TVertex{25, 20, 0};
  b.QCLScale = TVertex{1.5f, 1, 1};
  b.BoundingBox.SetAABB(14, -14, 14, -14, 1, -1, TVertex{0, 0, 0});
  b.SetOptionsBit(goBoxLines);
  TSquareGroup b1("b1", &lock_, roSolid | roLines, 0, 0, 1, 1, 5);
  b1.SetOptionsBit(goGroupNode);
  b1.SetLocation(TVertex{0, -8, 0}, 45, TVertex{0, 0, 1}, TVertex{0, 0, 0}, TVertex{1, 1, 1}, TVertex{0, 0, 0});
  MatrixIdentity(&b1.Matrix);
  b1.Matrix[13] = -4;  // the free matrix: 4 further down
  b1.ClearDEOBit(deoMatrixOff);
  TSquareGroup c("c", &lock_, roTransparent, 1, 1, 0, 0.5f);
  c.Translation = TVertex{0, -25, 0};
  c.BoundingBox.SetAABB(6, -6, 6, -6, 1, -1, TVertex{0, 0, 0});
  c.SetOptionsBit(goBoxSolid);
  TSquareGroup d("d", &lock_, roAlphaTested, 1, 0, 1);
  d.Translation = TVertex{-25, -25, 0};
  // Skipped itself: its translation is not applied, its child is drawn
  // relative to the root.
  TSquareGroup e("e", &lock_, roSolid, 1, 1, 1);
  e.Translation = TVertex{100, 100, 0};
  e.StateBits |= 1u << gsSkipped;
  TSquareGroup e1("e1", &lock_, roSolid | roLines, 0, 1, 1, 1, 6);
  e1.Translation = TVertex{25, -25, 0};
  root.Register(&a);
  root.Register(&b);
  b.Register(&b1);
  root.Register(&c);
  root.Register(&d);
  root.Register(&e);
  e.Register(&e1);
  ASSERT_TRUE(root.UpdatePaintDataHierarchy() == 0);  // nothing pending, the empty bits set
  EXPECT_FALSE((a.DEOBits >> deoRotationEmpty) & 1u);

  struct Pass {
    std::uint32_t options;
    const char* golden;
  } passes[] = {{roSolid, "group_pass_solid"},
                {roLines, "group_pass_lines"},
                {roAlphaTested, "group_pass_alpha_tested"},
                {roTransparent, "group_pass_transparent"}};
  for (const Pass& p : passes) {
    Projection();
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CRenderInfo info;
    info.Init(p.options, nullptr, 0);
    root.GLRenderHierarchy(&info);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << p.golden;
    qkgl_test::ExpectGolden3D(p.golden, gl_.Frame());
  }
  EXPECT_EQ(a.draws, 1);
  EXPECT_EQ(b.draws, 2);
  EXPECT_EQ(c.draws, 1);
  EXPECT_EQ(d.draws, 1);
  EXPECT_EQ(e.draws, 0);
  EXPECT_EQ(e1.draws, 2);
}

// One node in one pass: whether it draws, by its options and the pass.
TEST_F(GroupRender, PassFilters) {
  struct Case {
    const char* what;
    std::uint32_t set, clear;  // options bits
    std::uint32_t passes;      // RenderPasses
    std::uint32_t render;      // render options
    bool skipCulled, mirrorIsOther;
    int draws, solved;
  } cases[] = {
      {"fresh node, solid pass", 0, 0, roSolid, roSolid, false, false, 1, 0},
      {"fresh node, lines pass", 0, 0, roSolid, roLines, false, false, 0, 0},
      {"culled", 1u << goCulled, 0, roSolid, roSolid, false, false, 0, 0},
      {"culled, culled drawn", 1u << goCulled, 0, roSolid, roSolid | roCulledDrawn, false, false, 1, 0},
      {"culled, culled drawn, skip culled", 1u << goCulled, 0, roSolid, roSolid | roCulledDrawn, true, false, 0, 0},
      {"hidden", 1u << goHidden, 0, roSolid, roSolid, false, false, 0, 0},
      {"hidden, overridden", (1u << goHidden) | (1u << goOverride), 0, roSolid, roSolid, false, false, 1, 0},
      {"never drawn", (1u << goNeverDrawn) | (1u << goOverride), 0, roSolid, roSolid, false, false, 0, 0},
      {"casts no shadow, casters pass", 1u << goCastsNoShadow, 0, roSolid, roShadowCastersPass, false, false, 0, 0},
      {"option 15, pass without them", 1u << goNoOption15Passes, 0, roSolid, roSolid | roNoOption15Groups, false,
       false, 0, 0},
      {"receiver, pass without receivers", 1u << goShadowReceiver, 0, roSolid, roSolid | roNoShadowReceivers, false,
       false, 0, 0},
      {"no mirror, mirror surfaces", 0, 0, roSolid, roSolid | roMirrorSurfaces, false, false, 0, 0},
      {"mirror, mirror surfaces", 1u << goMirror, 0, roSolid, roSolid | roMirrorSurfaces, false, false, 1, 0},
      {"no mirror, surfaces, overridden", 1u << goOverride, 0, roSolid, roSolid | roMirrorSurfaces, false, false, 1,
       0},
      {"mirror, mirrored scene of none", 1u << goMirror, 0, roSolid, roSolid | roMirroredScene, false, false, 0, 0},
      {"mirror, mirrored scene of another", 1u << goMirror, 0, roSolid, roSolid | roMirroredScene, false, true, 1, 0},
      {"no receiver, receivers only", 0, 0, roSolid, roSolid | roShadowReceiversOnly, false, false, 0, 0},
      {"receiver, receivers only", 1u << goShadowReceiver, 0, roSolid, roSolid | roShadowReceiversOnly, false, false,
       1, 0},
      {"selection pass ignores the passes", 0, 0, roLines, roSolid | roSelectGroup, false, false, 1, 0},
      {"transparent pass needs its bit", 0, 0, roSolid | roLines, roTransparent, false, false, 0, 0},
      {"effect solving: mirror solves", 1u << goMirror, 0, roSolid, roEffectSolving | roMirrorSurfaces, false, false,
       0, 1},
      {"effect solving: receiver solves", 1u << goShadowReceiver, 0, roSolid,
       roEffectSolving | roShadowReceiversOnly, false, false, 0, 1},
      {"effect solving: plain node", 0, 0, roSolid, roEffectSolving | roMirrorSurfaces, false, false, 0, 0},
  };
  TSquareGroup other("other", &lock_, roSolid, 0, 0, 0);
  for (const Case& c : cases) {
    TSquareGroup g("g", &lock_, c.passes, 1, 1, 1);
    g.OptionsBits = (g.OptionsBits | c.set) & ~c.clear;
    CRenderInfo info;
    // Matrices reused: option 6 stays as the case sets it.
    info.Init(c.render | roReuseMatrices, nullptr, 0);
    info.SkipCulled = c.skipCulled ? 1 : 0;
    info.MirrorGroup = c.mirrorIsOther ? &other : nullptr;
    if (IsSelectionPass(c.render)) {
      GLuint buffer[16];
      glSelectBuffer(16, buffer);
      glRenderMode(GL_SELECT);
      glInitNames();
      glPushName(0);
    }
    g.GLRenderTree(&info);
    if (IsSelectionPass(c.render)) glRenderMode(GL_RENDER);
    EXPECT_EQ(g.draws, c.draws) << c.what;
    EXPECT_EQ(g.solved, c.solved) << c.what;
  }
  // A culled node seen in a mirror pass marks the effect as not visible.
  TSquareGroup g("g", &lock_, roSolid, 1, 1, 1);
  g.SetOptionsBit(goCulled);
  g.SetOptionsBit(goMirror);
  CRenderInfo info;
  info.Init(roSolid | roMirrorSurfaces | roReuseMatrices, nullptr, 0);
  info.EffectVisible = 1;
  g.GLRenderTree(&info);
  EXPECT_EQ(info.EffectVisible, 0);
}

// The modes a shader bound while a group draws gets from the render
// information: the fog of the group that turned it on, for it and the
// groups below it until its finish; the environment layer of each group,
// on only where the group enables unit 1 and a texture is there.
TEST_F(GroupRender, GroupsSetTheFogAndEnvironmentModesOfThePass) {
  struct TModesGroup : TSquareGroup {
    using TSquareGroup::TSquareGroup;
    void GLRender(CRenderInfo* info) override {
      fog = info->FogMode;
      env = info->EnvMapMode;
    }
    std::int32_t fog = -1, env = -1;
  };
  TModesGroup root("root", &lock_, roSolid, 0, 0, 0), mapped("mapped", &lock_, roSolid, 0, 0, 0),
      disabled("disabled", &lock_, roSolid, 0, 0, 0), plain("plain", &lock_, roSolid, 0, 0, 0);
  root.SetFog(2, TRGB{0.5f, 0.5f, 0.5f}, 0.1f, 1, 50);
  mapped.TexturesPresent = 1u << 1;
  disabled.TexturesPresent = 1u << 1;
  disabled.ClearTexturingEnablesBit(1);
  for (CGroup* c : {static_cast<CGroup*>(&mapped), static_cast<CGroup*>(&disabled), static_cast<CGroup*>(&plain)})
    root.Register(c);
  CRenderInfo info;
  info.Init(roSolid | roReuseMatrices, nullptr, 0);
  root.GLRenderTree(&info);
  const struct {
    const char* what;
    const TModesGroup& g;
    std::int32_t fog, env;
  } expected[] = {{"root", root, 2, 0}, {"mapped", mapped, 2, 1}, {"disabled", disabled, 2, 0}, {"plain", plain, 2, 0}};
  for (const auto& e : expected) {
    EXPECT_EQ(e.g.fog, e.fog) << e.what;
    EXPECT_EQ(e.g.env, e.env) << e.what;
  }
  EXPECT_EQ(info.FogMode, 0);
}

// The names of the hits of a selection buffer.
std::vector<std::uint32_t> HitNames(const GLuint* buffer, GLint hits) {
  std::vector<std::uint32_t> names;
  const GLuint* p = buffer;
  for (GLint h = 0; h < hits; ++h) {
    const GLuint count = p[0];
    for (GLuint i = 0; i < count; ++i) names.push_back(p[3 + i]);
    p += 3 + count;
  }
  return names;
}

TEST_F(GroupRender, PickNamesOfASelectionPass) {
  CGroup root;  // draws nothing itself
  root.ClearOptionsBit(goHeapAllocated);
  root.Init(255, "root", roSolid, &lock_, nullptr);
  TSquareGroup left("left", &lock_, roSolid, 1, 0, 0);
  left.Translation = TVertex{-30, 0, 0};
  TSquareGroup middle("middle", &lock_, roSolid, 0, 1, 0);
  TSquareGroup right("right", &lock_, roSolid, 0, 0, 1);
  right.Translation = TVertex{30, 0, 0};
  for (TSquareGroup* g : {&left, &middle, &right}) {
    g->SetOptionsBit(goGroupNode);
    root.Register(g);
  }
  root.UpdatePaintDataHierarchy();
  auto select = [&](std::uint32_t pass, const std::function<void()>& pick) {
    GLuint buffer[64] = {};
    glSelectBuffer(64, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (pick) pick();
    glOrtho(-50, 50, -50, 50, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CRenderInfo info;
    info.Init(pass, nullptr, 0);
    root.GLSelectionRenderHierarchy(&info);
    EXPECT_TRUE(info.Options & roGeometryOnly);
    const GLint hits = glRenderMode(GL_RENDER);
    return HitNames(buffer, hits);
  };
  // Every group node names its hits in the group-node pass.
  const std::vector<std::uint32_t> all = select(roSelectInstrument, nullptr);
  ASSERT_EQ(all.size(), 3u);
  std::set<CGroup*> found;
  for (std::uint32_t name : all) found.insert(GroupOfPickName(name));
  EXPECT_EQ(found, (std::set<CGroup*>{&left, &middle, &right}));
  // Picked at a point over the right square: only it.
  GLint viewport[4] = {0, 0, 96, 96};
  const std::vector<std::uint32_t> one =
      select(roSelectGroup, [&] { gluPickMatrix(48 + 30 * 96 / 100.0, 48, 3, 3, viewport); });
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(GroupOfPickName(one[0]), &right);

  // The names are unique; a node given back maps to null, and so do numbers
  // no node has.
  EXPECT_NE(left.PickName(), right.PickName());
  EXPECT_EQ(GroupOfPickName(0), nullptr);
  EXPECT_EQ(GroupOfPickName(0xF00DF00Du), nullptr);
  auto* gone = new CGroup;
  const std::uint32_t goneName = gone->PickName();
  EXPECT_EQ(GroupOfPickName(goneName), gone);
  gone->Done();  // frees it
  EXPECT_EQ(GroupOfPickName(goneName), nullptr);
  CGroup fresh;
  EXPECT_NE(fresh.PickName(), goneName);  // never handed out again
  CGroup copy(fresh);
  EXPECT_NE(copy.PickName(), fresh.PickName());
  EXPECT_EQ(GroupOfPickName(copy.PickName()), &copy);
  EXPECT_EQ(GroupOfPickName(fresh.PickName()), &fresh);
}

// A selection mode of bounding_box draws the box where the node says so.
TEST_F(GroupRender, SelectionModes) {
  TSquareGroup g("g", &lock_, roSolid, 1, 1, 1);
  g.BoundingBox.SetAABB(5, -5, 5, -5, 5, -5, TVertex{0, 0, 0});
  struct Case {
    std::uint32_t pass, mode;
    bool boxBit;
    int draws;
  } cases[] = {{roSelectRunTime, smNormal, false, 1},      {roSelectRunTime, smSkip, false, 0},
               {roSelectRunTime, smBoundingBox, true, 0},  {roSelectRunTime, smBoundingBox, false, 1},
               {roSelectGroup, smBoundingBox, true, 0},    {roSelectInstrument, 3, false, 0}};
  for (const Case& c : cases) {
    g.draws = 0;
    g.SetSelectionModeHierarchy(4, smNormal);
    g.SetSelectionModeHierarchy(5, smNormal);
    g.SetSelectionModeHierarchy(6, smNormal);
    g.SetSelectionModeHierarchy(c.pass == roSelectRunTime ? 4 : c.pass == roSelectGroup ? 5 : 6, c.mode);
    g.OptionsBits &= ~((1u << goBoxPickPass4) | (1u << goBoxPickPass5) | (1u << goBoxPickPass6));
    if (c.boxBit)
      g.SetOptionsBit(c.pass == roSelectRunTime ? goBoxPickPass4 : c.pass == roSelectGroup ? goBoxPickPass5
                                                                                          : goBoxPickPass6);
    CRenderInfo info;
    info.Init(c.pass | roReuseMatrices, nullptr, 0);
    g.GLSelectionRender(&info);
    EXPECT_EQ(g.draws, c.draws) << c.pass << " " << c.mode;
  }
  // A normal mode becomes bounding_box when the entry forced it.
  g.draws = 0;
  g.SetSelectionModeHierarchy(4, smNormal);
  g.SetOptionsBit(goBoxPickPass4);
  CRenderInfo info;
  info.Init(roSelectRunTime | roForceBoundingBox, nullptr, 0);
  g.GLSelectionRender(&info);
  EXPECT_EQ(g.draws, 0);
  // The entry forces it by the node's own mode.
  g.SetSelectionModeHierarchy(4, smBoundingBox);
  info.Init(roSelectRunTime | roReuseMatrices, nullptr, 0);
  GLuint buffer[16];
  glSelectBuffer(16, buffer);
  glRenderMode(GL_SELECT);
  g.GLSelectionRenderHierarchy(&info);
  glRenderMode(GL_RENDER);
  EXPECT_TRUE(info.Options & roForceBoundingBox);
}

TEST(GroupTree, DoneDisposesEvenAChildThatStaysLinked) {
  auto* root = new CGroup;
  auto* a = new CGroup;
  auto* keeps = new CGroup;
  auto* b = new CGroup;
  keeps->SetOptionsBit(goDisposeChildrenOnly);
  root->Register(a);
  root->Register(keeps);
  keeps->Register(b);
  const std::uint32_t keepsName = keeps->PickName();
  root->Done();  // frees root, a and b; keeps only loses its child and is unlinked
  EXPECT_EQ(keeps->LastChild, nullptr);
  EXPECT_EQ(keeps->Parent, nullptr);
  EXPECT_EQ(GroupOfPickName(keepsName), keeps);
  keeps->ClearOptionsBit(goDisposeChildrenOnly);
  keeps->Done();
  EXPECT_EQ(GroupOfPickName(keepsName), nullptr);

  // A node that is not the heap's is reset.
  CGroup stackNode;
  stackNode.ClearOptionsBit(goHeapAllocated);
  stackNode.Init(255, "s", 1, nullptr, nullptr);
  stackNode.Translation = TVertex{1, 2, 3};
  stackNode.Done();
  EXPECT_EQ(stackNode.Name[0], 0);
  EXPECT_EQ(stackNode.Translation.x, 0);
}

TEST(GroupTree, DissolvingReconnectingAndTheGroupNodes) {
  int ownerA = 0, ownerB = 0;
  CGroup root, headA, headB, x, y, z;
  for (CGroup* g : {&root, &headA, &headB, &x, &y, &z}) g->ClearOptionsBit(goHeapAllocated);
  root.Init(255, "root", 1, nullptr, &ownerA);
  headA.Init(255, "A", 1, nullptr, &ownerA);
  headB.Init(255, "B", 1, nullptr, &ownerB);
  x.Init(255, "x", 1, nullptr, &ownerA);
  y.Init(255, "y", 1, nullptr, &ownerB);
  z.Init(255, "z", 1, nullptr, &ownerB);
  headA.SetOptionsBit(goGroupNode);
  headB.SetOptionsBit(goGroupNode);
  root.Register(&headA);
  headA.Register(&headB);
  headB.Register(&x);
  x.Register(&y);
  root.Register(&z);
  EXPECT_EQ(y.FindFirstGroupNode(), &headB);
  EXPECT_EQ(root.FindFirstGroupNode(), &root);
  EXPECT_EQ(y.FindGroupNode(), &root);

  // Reconnecting: a missing name is reported and nothing moves.
  char msg[256] = {};
  EXPECT_FALSE(z.ReconnectGroup(255, msg, &root, 255, "nowhere"));
  EXPECT_EQ(std::string(msg), "Nenalezena skupina nowhere"_cz);
  EXPECT_EQ(z.Parent, &root);
  EXPECT_TRUE(z.ReconnectGroup(255, msg, &root, 255, "x"));
  EXPECT_EQ(z.Parent, &x);

  // Dissolving: nodes with a parent stay where they are; the group nodes
  // leave their parents.
  root.ForgetAllNodes();
  EXPECT_EQ(headA.Parent, nullptr);
  EXPECT_EQ(headB.Parent, nullptr);
  EXPECT_EQ(x.Parent, &headB);
  EXPECT_EQ(y.Parent, &x);
  EXPECT_EQ(z.Parent, &x);
}

TEST(GroupTree, BitWalksEffectsAndTheShaderForTheOwner) {
  CGroup root, child, grandchild;
  for (CGroup* g : {&root, &child, &grandchild}) g->ClearOptionsBit(goHeapAllocated);
  root.Register(&child);
  child.Register(&grandchild);
  root.SetOptionsBitHierarchy(goHidden);
  EXPECT_TRUE((grandchild.OptionsBits >> goHidden) & 1u);
  child.ClearOptionsBitHierarchy(goHidden);
  EXPECT_TRUE((root.OptionsBits >> goHidden) & 1u);
  EXPECT_FALSE((grandchild.OptionsBits >> goHidden) & 1u);
  root.ClearTexturingEnablesBitHierarchy(3);
  EXPECT_EQ(grandchild.TexturingEnables, 0xF7u);
  root.SetDEOBitHierarchy(deoTranslationOff);
  EXPECT_TRUE(grandchild.DEOBits & 1u);
  const std::uint32_t passes = grandchild.RenderPasses;
  root.BitsTree(1, bkRenderPasses, 5);  // not a kind BitsTree handles
  EXPECT_EQ(grandchild.RenderPasses, passes);
  root.SetBoundingBoxModeHierarchy(kBBoxModeAxisAligned);
  EXPECT_EQ(grandchild.BoundingBox.Mode, kBBoxModeAxisAligned);
  root.SetSelectionModeHierarchy(7, smSkip);  // no such pass
  EXPECT_EQ(grandchild.SelectionMode4, smNormal);

  // Effects found below, with the effect collection recorded where found.
  CEffectInfo collection;
  CEffectInfo* effects = &collection;
  std::uint32_t found = 99;
  EXPECT_FALSE(root.IsEffectsInHierarchy(&found, (1u << goMirror) | (1u << goShadowReceiver), effects));
  EXPECT_EQ(found, 0u);
  grandchild.SetOptionsBit(goMirror);
  EXPECT_TRUE(root.IsEffectsInHierarchy(&found, (1u << goMirror) | (1u << goShadowReceiver), effects));
  EXPECT_EQ(found, 1u << goMirror);
  EXPECT_EQ(grandchild.EffectInfo, effects);
  EXPECT_EQ(child.EffectInfo, nullptr);

  // The material's name, and the shader handed to the owner.
  EXPECT_STREQ(root.GetMaterialName().data(), "default");
  struct Owner : view::CEventHandler {
    void ReceiveEvent(vcore::TEvent* e) override { got = *e; }
    vcore::TEvent got;
  } owner;
  int shader = 0;
  root.SetShaderData();  // no owner: nothing
  root.Owner = &owner;
  root.SetShaderData();  // no shader: nothing
  EXPECT_EQ(owner.got.Code, 0u);
  root.AssignShader(&shader, 7);
  root.SetShaderData();
  EXPECT_EQ(owner.got.Kind, 0x2000u);
  EXPECT_EQ(owner.got.Code, 282829u);
  EXPECT_EQ(owner.got.Data, &shader);
  EXPECT_EQ(owner.got.Info, 7u);

  // Context resources: built once per context, freed by the owner filter.
  CRenderInfo info;
  int contextA = 0, contextB = 0;
  info.Init(roSolid, &contextA, 5);
  root.GLBuildRCResourcesHierarchy(&info);
  EXPECT_TRUE(grandchild.RCResourcesConvenient(&info));
  info.Init(roSolid, &contextB, 5);
  EXPECT_FALSE(grandchild.RCResourcesConvenient(&info));
  EXPECT_FALSE(grandchild.RCHandleRCConvenient(&info));
  int otherOwner = 0;
  info.OwnerFilter = &otherOwner;
  root.GLFreeRCResourcesHierarchy(&info);
  EXPECT_TRUE(root.RCBuilt);  // another owner's context resources stay
  info.OwnerFilter = &owner;
  root.GLFreeRCResourcesHierarchy(&info);
  EXPECT_FALSE(root.RCBuilt);
  EXPECT_EQ(root.Shader, nullptr);
  EXPECT_EQ(root.ShaderId, -1);
  EXPECT_TRUE(child.RCBuilt);  // its owner is none
}

// A square that registers itself as a mirror or a shadow receiver when
// the effects are solved.
class TEffectSquare : public TSquareGroup {
 public:
  using TSquareGroup::TSquareGroup;
  void GLSolveEffect(CEffectInfo* effects) override {
    const T4GLfloat plane{{0, 0, 1, 0}};
    if ((OptionsBits >> goMirror) & 1u) effects->RegisterMirror(TVertex{0, 0, 0}, plane, this);
    else effects->RegisterPlanarShadow(TVertex{0, 0, 0}, plane, this);
  }
};

TEST_F(GroupRender, EffectsCollectedInOrderAndDrawnAlongTheirPaths) {
  CEffectInfo effects;
  EXPECT_FALSE(effects.IsMirrors());
  EXPECT_FALSE(effects.IsPlanarShadows());
  TSquareGroup root("root", &lock_, roSolid, 0, 0, 0, 1, 0);
  root.Translation = TVertex{-20, 0, 0};
  TSquareGroup middle("middle", &lock_, roSolid, 0, 0, 0, 1, 0);
  middle.RotationAngle = 45;
  TEffectSquare mirror("mirror", &lock_, roSolid, 0.3f, 0.6f, 1, 1, 12);
  mirror.Translation = TVertex{25, 0, 0};  // along the rotated axis
  mirror.SetOptionsBit(goMirror);
  TEffectSquare second("second", &lock_, roSolid, 1, 1, 1);
  second.SetOptionsBit(goMirror);
  TEffectSquare receiver("receiver", &lock_, roSolid, 1, 0.5f, 0);
  receiver.SetOptionsBit(goShadowReceiver);
  root.Register(&middle);
  middle.Register(&mirror);
  root.Register(&receiver);
  root.Register(&second);
  root.UpdatePaintDataHierarchy();
  std::uint32_t found = 0;
  ASSERT_TRUE(root.IsEffectsInHierarchy(&found, (1u << goMirror) | (1u << goShadowReceiver), &effects));
  EXPECT_EQ(mirror.EffectInfo, &effects);

  // The effect-solving pass: mirrors and receivers register, nothing draws.
  Projection();
  for (std::uint32_t pass : {roMirrorSurfaces, roShadowReceiversOnly}) {
    CRenderInfo info;
    info.Init(roEffectSolving | pass, nullptr, 0);
    root.GLRenderHierarchy(&info);
  }
  EXPECT_EQ(mirror.draws + receiver.draws + second.draws, 0);
  ASSERT_TRUE(effects.IsMirrors());
  ASSERT_TRUE(effects.IsPlanarShadows());
  std::vector<std::string> mirrors;
  CEffectListElem* e = nullptr;
  for (bool ok = effects.GetFirstMirror(e); ok; ok = effects.GetNextMirror(e)) mirrors.push_back(e->Group->Name.data());
  EXPECT_EQ(mirrors, (std::vector<std::string>{"mirror", "second"}));
  ASSERT_TRUE(effects.GetFirstMirror(e));
  EXPECT_EQ(e->PathLength, 2u);
  EXPECT_EQ(e->Path[0], &mirror);
  EXPECT_EQ(e->Path[1], &middle);
  EXPECT_EQ(e->Path[2], &root);
  ASSERT_TRUE(effects.GetFirstPlanarShadow(e));
  EXPECT_EQ(e->Group, &receiver);
  EXPECT_FALSE(effects.GetNextPlanarShadow(e));

  // The mirror drawn alone, with the root's and the middle's transformations.
  ASSERT_TRUE(effects.GetFirstMirror(e));
  glClearColor(0.2f, 0.2f, 0.2f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  CRenderInfo info;
  info.Init(roSolid, nullptr, 0);
  e->RenderGroupOnPath(&info);
  EXPECT_EQ(mirror.draws, 1);
  EXPECT_EQ(root.draws + middle.draws, 0);
  qkgl_test::ExpectGolden3D("group_mirror_on_path", gl_.Frame());

  effects.DisposeData();
  EXPECT_FALSE(effects.IsMirrors());
  EXPECT_FALSE(effects.GetFirstMirror(e));

  // A group without a parent has a path of itself; one more than 62
  // levels below its root is not registered, and nothing overflows.
  effects.RegisterMirror(TVertex{0, 0, 0}, T4GLfloat{{0, 1, 0, 0}}, &root);
  ASSERT_TRUE(effects.GetFirstMirror(e));
  EXPECT_EQ(e->PathLength, 0u);
  EXPECT_EQ(e->Path[0], &root);
  std::vector<std::unique_ptr<CGroup>> chain;
  for (int i = 0; i < 64; ++i) {
    chain.push_back(std::make_unique<CGroup>());
    chain.back()->ClearOptionsBit(goHeapAllocated);
    if (i > 0) chain[i - 1]->Register(chain[i].get());
  }
  effects.RegisterPlanarShadow(TVertex{0, 0, 0}, T4GLfloat{{0, 1, 0, 0}}, chain[62].get());  // 62 below
  effects.RegisterPlanarShadow(TVertex{0, 0, 0}, T4GLfloat{{0, 1, 0, 0}}, chain[63].get());  // 63 below
  ASSERT_TRUE(effects.GetFirstPlanarShadow(e));
  EXPECT_EQ(e->PathLength, 62u);
  EXPECT_EQ(e->Path[62], chain[0].get());
  EXPECT_FALSE(effects.GetNextPlanarShadow(e));
}

TEST_F(GroupRender, QuadInFrontOfTheCameraCoversTheView) {
  CGLView view;
  view.Init(vcore::TRect{0, 0, 96, 96});
  view.Projection = kProjectionPerspective;
  view.GLViewport(96, 96);
  glLoadIdentity();
  CCamera camera;
  camera.Init(TVertex{10, -5, 30}, TVertex{20, 35, 0});
  CRenderInfo info;
  info.Init(roSolid, nullptr, 0);
  camera.GLRender(&info);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glColor3f(1, 0, 0);
  camera.GLRenderQuadInFrontOfCamera(&info, &view);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const QImage frame = gl_.Frame();
  int red = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) red += frame.pixel(x, y) == 0xFFFF0000u;
  EXPECT_EQ(red, 96 * 96);
}

}  // namespace
