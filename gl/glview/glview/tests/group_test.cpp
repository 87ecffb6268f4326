// The scene group: the defaults of a fresh node, the ring of children and
// FindGroup's order, the switches and empty bits, the order of the
// transformations read back from the modelview matrix, the location, the
// missing lock, and culling by the bounding box against the camera.
#include "glview/group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "box_frustum.h"
#include "debuglines.h"
#include "glview/camera.h"
#include "glview/renderinfo.h"
#include "qkgl/gltest.h"

namespace {

using namespace glview;

// A node initialised with a name and a lock of its own.
struct Node {
  // The lock is initialised before Init receives its address. Init's first argument is the high
  // index of the name, so 255 leaves room for 256 characters.
  explicit Node(const char* name) {
    w32::InitializeCriticalSection(&lock);
    g.Init(255, name, 1, &lock, nullptr);
  }
  ~Node() { w32::DeleteCriticalSection(&lock); }
  w32::CRITICAL_SECTION lock{};
  CGroup g;
};

// A null node reads as "(none)", so a broken link shows up in a failed comparison instead of
// crashing the test.
std::string NameOf(const CGroup* g) { return g == nullptr ? "(none)" : std::string(g->Name.data()); }

// The child names in ring order from the first.
std::string Ring(const CGroup& g) {
  // LastChild->Next is the first child, so the walk steps before it reads and stops once it has
  // read LastChild itself. An only child points to itself and is read once. Each name is followed
  // by a space, hence "a x c " with one at the end.
  std::string s;
  if (g.LastChild == nullptr) return s;
  const CGroup* c = g.LastChild;
  do {
    c = c->Next;
    s += NameOf(c) + " ";
  } while (c != g.LastChild);
  return s;
}

TEST(Group, FreshNodeDefaults) {
  CGroup g;
  // Bits 8 and 17 are set in a fresh node. The switch test below relies on both surviving its
  // calls.
  EXPECT_EQ(g.DEOBits, 0x20100u);
  EXPECT_EQ(g.OptionsBits, 0x404u);
  EXPECT_EQ(g.RenderPasses, 1u);
  EXPECT_EQ(g.StateBits, 1u);
  EXPECT_EQ(g.TexturingEnables, 0xFFu);
  EXPECT_EQ(g.ShaderId, -1);
  EXPECT_EQ(g.ShadowShaderId, -1);
  EXPECT_EQ(g.BoundingBox.Mode, kBBoxModeOriented);
  EXPECT_FLOAT_EQ(g.FogColor.g, 0.5f);
  EXPECT_FLOAT_EQ(g.FogDensity, 0.35f);
  EXPECT_FLOAT_EQ(g.FogEnd, 1000.0f);
  EXPECT_FLOAT_EQ(g.RotationAxis.z, 1);
  EXPECT_FLOAT_EQ(g.Pending.Scale.y, 1);
  EXPECT_FLOAT_EQ(g.Pending.Matrix.e[15], 1);
  EXPECT_EQ(g.Lock, nullptr);
  EXPECT_EQ(g.Name[0], 0);
  TVertex s;
  // The scales multiply per component: 2 from BaseScale times 3 from Scale gives x = 6.
  g.BaseScale = TVertex{2, 1, 1};
  g.Scale = TVertex{3, 1, 1};
  g.GetAggregateScale(&s);
  EXPECT_FLOAT_EQ(s.x, 6);
}

TEST(Group, RingOfChildrenAndFindGroupOrder) {
  // Two nodes are deliberately named "x", one a child of root and one a child of a. Which of them
  // FindGroup returns reveals its search order.
  Node root("root"), a("a"), b("x"), c("c"), deep("x"), stranger("s");
  root.g.Register(&a.g);
  root.g.Register(&b.g);
  root.g.Register(&c.g);
  a.g.Register(&deep.g);
  EXPECT_EQ(Ring(root.g), "a x c ");
  EXPECT_EQ(c.g.Parent, &root.g);
  // A child that already has a parent is not registered again.
  stranger.g.Register(&a.g);
  EXPECT_EQ(a.g.Parent, &root.g);
  EXPECT_EQ(stranger.g.LastChild, nullptr);
  {
    // The capture starts right before the faulty call, so the single line counted belongs to it.
    // Registering a node under itself must report an assertion and leave its Parent null.
    glview_tests::DebugLines lines;
    root.g.Register(&root.g);
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_NE(lines.lines[0].find("Assertion failed"), std::string::npos);
  }
  EXPECT_EQ(root.g.Parent, nullptr);
  // The node first, then depth first in ring order: a's child x comes
  // before root's second child x.
  EXPECT_EQ(root.g.FindGroup(255, "root"), &root.g);
  EXPECT_EQ(root.g.FindGroup(255, "x"), &deep.g);
  EXPECT_EQ(root.g.FindGroup(255, "nobody"), nullptr);
  // High index 0 keeps one character, so "xyz" is searched as "x".
  EXPECT_EQ(root.g.FindGroup(0, "xyz"), &deep.g);  // the name is cut at the caller's high index

  root.g.Forget(&stranger.g);  // not a child: nothing
  EXPECT_EQ(Ring(root.g), "a x c ");
  // Removing the node LastChild points to must move LastChild back to its predecessor. Otherwise
  // Ring would start from a detached node.
  root.g.Forget(&c.g);  // the last child
  EXPECT_EQ(Ring(root.g), "a x ");
  EXPECT_EQ(c.g.Parent, nullptr);
  EXPECT_EQ(c.g.Next, nullptr);
  root.g.Forget(&a.g);
  EXPECT_EQ(Ring(root.g), "x ");
  // With one child left there is no predecessor to fall back on, so LastChild must become null,
  // which Ring treats as an empty list.
  root.g.Forget(&b.g);  // the only child
  EXPECT_EQ(root.g.LastChild, nullptr);
  EXPECT_EQ(b.g.Next, nullptr);
  EXPECT_EQ(b.g.Parent, nullptr);
}

TEST(Group, SwitchesAndEmptyBits) {
  CGroup g;
  // All 32 bits are passed, yet just bits 4 to 7 may change: the QCL switches are masked to their
  // own four bits.
  g.SetDisabledQCL(0xFFFFFFFFu);
  EXPECT_EQ(g.DEOBits, 0x20100u | 0xF0u);
  // The expression switches occupy bits 0 to 3. Setting 0x5 must leave the QCL bits from the
  // previous call alone, giving 0xF5.
  g.SetDisabledExpr(0x5u);
  EXPECT_EQ(g.DEOBits, 0x20100u | 0xF5u);
  // SetDisabled replaces both groups of four at once: 0xF5 becomes 0x12, so old switches are
  // cleared, not merged with the new ones.
  g.SetDisabled(0x12u);
  EXPECT_EQ(g.DEOBits, 0x20100u | 0x12u);
  // Starting from zero, the word afterwards holds exactly what SetEmpty sets. The comparison is
  // exact: 1.0000001f is the next float above 1 and 1e-30f is not zero, so the QCL scale and the
  // rotation centre do not count as empty, while -0.0f equals 0 and does.
  g.DEOBits = 0;
  g.RotationAxis = TVertex{5, 5, 5};  // the axis does not count
  g.QCLScale = TVertex{1, 1, 1.0000001f};
  g.QCLTranslation = TVertex{0, -0.0f, 0};
  g.RotationCenter = TVertex{0, 0, 1e-30f};
  g.SetEmpty();
  EXPECT_EQ(g.DEOBits, (1u << deoTranslationEmpty) | (1u << deoRotationEmpty) | (1u << deoScaleEmpty) |
                           (1u << deoQCLTranslationEmpty) | (1u << deoQCLRotationEmpty) |
                           (1u << deoQCLRotationCenterEmpty));
}

// The render thread marks the nodes it culls while the GUI thread switches
// options of the same word: neither loses the other's bits.
TEST(Group, OptionsSwitchedOnTwoThreadsKeepEachOthersBits) {
  constexpr int kRounds = 200000;
  CGroup root, child;
  root.Register(&child);
  // Both threads finish each round with their bit cleared, so after the join the whole word must
  // equal this snapshot.
  const std::uint32_t kept = root.OptionsBits;
  std::atomic<int> ready{0};
  // A start gate: each thread counts itself in and yields until both have arrived, so that the two
  // loops overlap.
  auto together = [&] {
    ++ready;
    while (ready.load() < 2) std::this_thread::yield();
  };
  std::thread render([&] {
    together();
    for (int i = 0; i < kRounds; ++i) {
      root.SetOptionsBit(goCulled);
      root.ClearOptionsBit(goCulled);
    }
  });
  together();
  for (int i = 0; i < kRounds; ++i) {
    // BitsTree changes the bit on root and its child, which is why the child's goHidden is checked
    // at the end as well.
    root.BitsTree(qk::TRUE_, bkOptions, goHidden);
    root.BitsTree(qk::FALSE_, bkOptions, goHidden);
  }
  render.join();
  EXPECT_EQ(kept, static_cast<std::uint32_t>(root.OptionsBits));
  EXPECT_EQ(0u, (child.OptionsBits >> goHidden) & 1u);
  // Detached while both nodes are alive, because child is declared last and so is destroyed first.
  root.Forget(&child);
}

// One row of the table: set edits a fresh node, point is given in the node's own coordinates, and
// expected is where the modelview matrix must put it.
struct TransformCase {
  const char* what;
  std::function<void(CGroup&)> set;
  TVertex point, expected;
};

TEST(Group, ModelviewTransformationsInOrder) {
  // The GL matrix calls below need a current context on this thread. The picture size is
  // irrelevant, as nothing is drawn.
  qkgl_test::OffscreenContext gl(4, 4);
  ASSERT_TRUE(gl.Current());
  const TVertex kPlusZ{0, 0, 1};
  const TVertex kPlusX{1, 0, 0};
  const TransformCase cases[] = {
      {"fresh node", [](CGroup&) {}, {1, 2, 3}, {1, 2, 3}},
      {"translation", [](CGroup& g) { g.Translation = {1, 2, 3}; }, {0, 0, 0}, {1, 2, 3}},
      {"translation off", [](CGroup& g) { g.Translation = {1, 2, 3}; g.DEOBits |= 1u << deoTranslationOff; },
       {0, 0, 0}, {0, 0, 0}},
      {"QCL translation", [](CGroup& g) { g.QCLTranslation = {0, 4, 0}; }, {0, 0, 0}, {0, 4, 0}},
      {"QCL translation off", [](CGroup& g) { g.QCLTranslation = {0, 4, 0}; g.SetDisabledQCL(1u << 4); },
       {0, 0, 0}, {0, 0, 0}},
      {"base translation", [](CGroup& g) { g.BaseTranslation = {0, 0, 7}; }, {0, 0, 0}, {0, 0, 7}},
      {"rotation about a centre",
       [&](CGroup& g) { g.RotationAngle = 90; g.RotationAxis = kPlusZ; g.RotationCenter = kPlusX; },
       {2, 0, 0}, {1, 1, 0}},
      {"QCL rotation about a centre",
       [&](CGroup& g) { g.QCLRotationAngle = 90; g.QCLRotationAxis = kPlusZ; g.QCLRotationCenter = kPlusX; },
       {2, 0, 0}, {1, 1, 0}},
      {"rotation centre off",
       [&](CGroup& g) {
         // With the centre in force (2,0,0) would turn about (1,0,0) and land on (1,1,0), as in
         // the cases above. With it switched off the turn is about the origin and gives (0,2,0).
         g.RotationAngle = 90; g.RotationAxis = kPlusZ; g.RotationCenter = kPlusX;
         g.DEOBits |= 1u << deoRotationCenterOff;
       },
       {2, 0, 0}, {0, 2, 0}},
      {"scale", [](CGroup& g) { g.Scale = {2, 3, 4}; }, {1, 1, 1}, {2, 3, 4}},
      {"QCL scale off", [](CGroup& g) { g.QCLScale = {2, 3, 4}; g.SetDisabledQCL(1u << 7); }, {1, 1, 1}, {1, 1, 1}},
      {"matrix off by default", [](CGroup& g) { MatrixTranslateXYZ(0, 0, 5, &g.Matrix); }, {0, 0, 0}, {0, 0, 0}},
      // Order: the scale acts before the translation.
      {"scale then translation", [](CGroup& g) { g.Translation = {1, 0, 0}; g.Scale = {2, 2, 2}; },
       {1, 0, 0}, {3, 0, 0}},
      // The expression rotation acts before the QCL rotation.
      {"rotation then QCL rotation",
       [&](CGroup& g) {
         // Rotating about x first takes (1,0,1) to (1,-1,0), then the turn about z gives (1,1,0).
         // The opposite order would end at (0,-1,1).
         g.QCLRotationAngle = 90; g.QCLRotationAxis = kPlusZ;
         g.RotationAngle = 90; g.RotationAxis = kPlusX;
       },
       {1, 0, 1}, {1, 1, 0}},
      // The matrix acts first of all.
      {"matrix then scale",
       [](CGroup& g) { MatrixTranslateXYZ(0, 0, 5, &g.Matrix); g.DEOBits &= ~(1u << deoMatrixOff); g.Scale = {2, 2, 2}; },
       {0, 0, 0}, {0, 0, 10}},
      // Location: position + offset × scale, and its scale.
      {"location",
       [](CGroup& g) {
         // Along x: the point 1 plus the offset 1 is scaled by 2 and moved by the position 1, so 2
         // × 2 + 1 = 5.
         g.OptionsBits |= 1u << goGroupNode;
         g.SetLocation({1, 0, 0}, 0, {0, 0, 1}, {0, 0, 0}, {2, 2, 2}, {1, 0, 0});
       },
       {1, 0, 0}, {5, 0, 0}},
      {"location angle about its centre",
       [&](CGroup& g) {
         g.OptionsBits |= 1u << goGroupNode;
         g.SetLocation({0, 0, 0}, 90, kPlusZ, kPlusX, {1, 1, 1}, {0, 0, 0});
       },
       {2, 0, 0}, {1, 1, 0}},
      {"location without option 1 stays off",
       [](CGroup& g) { g.SetLocation({1, 0, 0}, 0, {0, 0, 1}, {0, 0, 0}, {2, 2, 2}, {0, 0, 0}); },
       {1, 0, 0}, {1, 0, 0}},
      {"location before the translation's scale",
       [](CGroup& g) {
         // The location is enabled but changes nothing by itself. The QCL scale takes x from 1 to
         // 3 and the translation then adds 1, giving 4. Scaling after the translation would give
         // 6.
         g.OptionsBits |= 1u << goGroupNode;
         g.SetLocation({0, 0, 0}, 0, {0, 0, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0});
         g.Translation = {1, 0, 0};
         g.QCLScale = {3, 3, 3};
       },
       {1, 0, 0}, {4, 0, 0}},
  };
  for (const TransformCase& k : cases) {
    Node n("n");
    k.set(n.g);
    // SetEmpty derives the empty bits from the values, so it has to run after the case has set
    // them.
    n.g.SetEmpty();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    n.g.ModelviewTransformations(nullptr);
    TMatrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.e);
    // The node's stored ModelviewMatrix must agree with the matrix GL holds, since later code may
    // read either one.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(n.g.ModelviewMatrix.e[i], m.e[i]) << k.what;
    TVertex got;
    VertexTransform_v(&m, &k.point, &got);
    // A tolerance is needed because a rotation by 90 degrees leaves tiny remainders in float where
    // zeros are expected.
    EXPECT_NEAR(got.x, k.expected.x, 1e-5f) << k.what;
    EXPECT_NEAR(got.y, k.expected.y, 1e-5f) << k.what;
    EXPECT_NEAR(got.z, k.expected.z, 1e-5f) << k.what;
  }
  // Clearing the location switches it off again, on the whole subtree.
  Node root("root"), child("child");
  // Both nodes get goGroupNode, for a location set on a node without it has no effect. The child's
  // cleared deoNoLocation bit then proves that the call on root reached it.
  root.g.Register(&child.g);
  child.g.OptionsBits |= 1u << goGroupNode;
  root.g.OptionsBits |= 1u << goGroupNode;
  root.g.SetLocationHierarchy({1, 0, 0}, 0, {0, 0, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0});
  EXPECT_FALSE((child.g.DEOBits >> deoNoLocation) & 1u);
  root.g.ClearLocationHierarchy();
  EXPECT_TRUE((child.g.DEOBits >> deoNoLocation) & 1u);
  EXPECT_FLOAT_EQ(child.g.LocationPosition.x, 0);
}

TEST(Group, PendingValuesAppliedByTheirBitsDownTheTree) {
  Node root("root"), child("child");
  root.g.Register(&child.g);
  EXPECT_FALSE(root.g.UpdatePaintDataHierarchy());
  root.g.Pending.Translation = {1, 2, 3};
  root.g.Pending.RotationAngle = 45;
  root.g.Pending.QCLRotationAngle = 30;
  root.g.Pending.QCLRotationAxis = {1, 0, 0};
  MatrixTranslateXYZ(0, 0, 9, &root.g.Pending.Matrix);
  // Translation components have a bit each: bit 1 lets y = 2 through while x = 1 stays pending
  // without effect. Bit 3 carries the rotation angle, and pendQCLRotation covers angle and axis
  // together.
  root.g.PendingMask = (1u << 1) | (1u << 3) | (1u << pendQCLRotation) | (1u << pendMatrix);
  child.g.Pending.QCLScale = {2, 2, 2};
  child.g.Pending.Scale = {5, 5, 5};  // its bits stay clear
  child.g.PendingMask = 1u << pendQCLScale;
  // One call on root also applies the child's values. It returns true if something was pending and
  // consumes the masks, so the repeat at the end returns false.
  EXPECT_TRUE(root.g.UpdatePaintDataHierarchy());
  EXPECT_EQ(root.g.PendingMask, 0u);
  EXPECT_FLOAT_EQ(root.g.Translation.x, 0);  // bit 0 was not set
  EXPECT_FLOAT_EQ(root.g.Translation.y, 2);
  EXPECT_FLOAT_EQ(root.g.RotationAngle, 45);
  EXPECT_FLOAT_EQ(root.g.QCLRotationAxis.x, 1);
  EXPECT_FLOAT_EQ(root.g.Matrix.e[14], 9);
  EXPECT_FLOAT_EQ(child.g.QCLScale.z, 2);
  EXPECT_FLOAT_EQ(child.g.Scale.x, 1);
  // SetEmpty ran: the translation is no longer empty, the QCL scale neither.
  EXPECT_FALSE((root.g.DEOBits >> deoTranslationEmpty) & 1u);
  EXPECT_FALSE((child.g.DEOBits >> deoQCLScaleEmpty) & 1u);
  EXPECT_TRUE((child.g.DEOBits >> deoScaleEmpty) & 1u);
  EXPECT_FALSE(root.g.UpdatePaintDataHierarchy());
}

// The writer changes pending values under the lock while the render
// thread transforms the node frame after frame; every frame sees one whole
// value, and the values never go back.
TEST(Group, WriterAndRenderThreadShareTheLock) {
  Node n("n");
  constexpr int kFrames = 1000;
  std::atomic<bool> rendering{true};
  std::atomic<int> failures{0};
  std::thread render([&] {
    // A GL context is current per thread, so the render thread has to create its own.
    qkgl_test::OffscreenContext gl(4, 4);
    if (!gl.Current()) {
      failures = 1;
      // Without this the writer's loop, which runs until rendering turns false, would never end.
      rendering = false;
      return;
    }
    glMatrixMode(GL_MODELVIEW);
    float last = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      glLoadIdentity();
      n.g.ModelviewTransformations(nullptr);
      const float x = n.g.ModelviewMatrix.e[12];
      // Elements 12 and 13 are the x and y translation, which the writer always makes equal. A
      // difference means a half-applied value was seen, and a smaller x than in the last frame
      // means an older value came back.
      if (x < last || x != n.g.ModelviewMatrix.e[13]) ++failures;
      last = x;
    }
    rendering = false;
  });
  float value = 0;
  while (rendering) {
    value += 1;
    // The value and its mask bits change under one hold of the lock, so no reader can find the
    // bits set with half a translation. 0x3 selects x and y.
    w32::EnterCriticalSection(&n.lock);
    n.g.Pending.Translation = {value, value, 0};
    n.g.PendingMask |= 0x3u;
    w32::LeaveCriticalSection(&n.lock);
    n.g.UpdatePaintDataHierarchy();
  }
  render.join();
  EXPECT_EQ(failures.load(), 0);
  // Each pass applies what it wrote before the loop condition is tested again, so the last value
  // must have arrived.
  EXPECT_FLOAT_EQ(n.g.Translation.x, value);
}

TEST(Group, TransformingWithoutALockIsRefused) {
  qkgl_test::OffscreenContext gl(4, 4);
  ASSERT_TRUE(gl.Current());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Init is not called, so Lock stays null.
  CGroup g;
  g.Translation = {1, 2, 3};
  g.SetEmpty();
  glview_tests::DebugLines lines;
  g.ModelviewTransformations(nullptr);
  ASSERT_EQ(lines.lines.size(), 1u);
  EXPECT_NE(lines.lines[0].find("Lock"), std::string::npos);
  TMatrix m;
  glGetFloatv(GL_MODELVIEW_MATRIX, m.e);
  // The translation would put 1 here. Zero shows that the refused call left the GL matrix
  // untouched.
  EXPECT_FLOAT_EQ(m.e[12], 0);
}

TEST(Group, CulledByItsBoundingBoxUnlessUnchecked) {
  qkgl_test::OffscreenContext gl(4, 4);
  ASSERT_TRUE(gl.Current());
  CCamera cam;
  glview_tests::SetBoxFrustum(&cam);
  CRenderInfo info;
  info.Options = roFrustumCulling;
  info.Camera = &cam;
  Node n("n");
  n.g.BoundingBox.Mode = kBBoxModeAxisAligned;
  n.g.BoundingBox.SetAABB(0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, TVertex{0, 0, 0});
  // In order: in view, out of view, out of view but exempt as the UncheckedGroup, and out of view
  // with culling switched off. Just the second may be culled.
  struct Case {
    float z;
    bool unchecked, culling;
    bool culled;
  } cases[] = {{-5, false, true, false}, {5, false, true, true}, {5, true, true, false}, {5, false, false, false}};
  for (const Case& k : cases) {
    n.g.Translation = {0, 0, k.z};
    n.g.SetEmpty();
    info.UncheckedGroup = k.unchecked ? &n.g : nullptr;
    info.Options = k.culling ? roFrustumCulling : 0;
    // Setting the bit beforehand makes the three visible cases prove that the call clears it, not
    // merely that it leaves it alone.
    n.g.OptionsBits |= 1u << goCulled;  // stale from an earlier frame
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    n.g.ModelviewTransformations(&info);
    EXPECT_EQ((n.g.OptionsBits >> goCulled) & 1u, k.culled ? 1u : 0u) << k.z << " " << k.unchecked;
  }
  // A transformer moves the tested box, not the node.
  CBoundingBoxTransformer t;
  // The node at z = 5 would be culled, as in the second case. The transformer shifts its box by
  // -10 to z = -5, which is in view.
  t.Translation = {0, 0, -10};
  n.g.BoundingBoxTransformer = &t;
  n.g.Translation = {0, 0, 5};
  n.g.SetEmpty();
  info.UncheckedGroup = nullptr;
  info.Options = roFrustumCulling;
  glLoadIdentity();
  n.g.ModelviewTransformations(&info);
  EXPECT_FALSE((n.g.OptionsBits >> goCulled) & 1u);
}

}  // namespace
