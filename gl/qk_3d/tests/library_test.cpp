// The 3D support library without an application: what its load leaves
// (managers, icons, masked floating-point exceptions, module defaults),
// the run-once initialisers, the defaults and reinitialisation of a 3D
// instrument, the visual root, the settings of a compiler, and the three
// managers in offscreen contexts of llvmpipe.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "qk_3d/container.h"
#include "qk_3d/instrument.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/icons.h"
#include "qk_3de/module.h"
#include "qk_3dm/light.h"
#include "glview/glsettings.h"
#include "glview/group.h"
#include "qk_comp/compiler.h"
#include "qkgl/gltest.h"
#include "utilkit/storage_new.h"

namespace {

using qk_3d::C3DInstrument;

// A 3D instrument that records the picks it is handed and answers for the
// sub-object names from 5 to 9.
class CRecordingInstrument : public C3DInstrument {
 public:
  struct TCall {
    std::uint32_t Kind;
    qk::DWORD Name;
    float A, B;
  };
  std::vector<TCall> Calls;
  void GLProcessMousePick(vcore::TEvent* event, qk::DWORD name, float a, float b) override {
    Calls.push_back({event->Kind, name, a, b});
  }
  bool GLIsValidName(qk::DWORD name) override { return name >= 5 && name <= 9; }
};

// A selection buffer of records (names, minimum and maximum depth).
struct THitRecord {
  std::vector<qk::DWORD> names;
  qk::DWORD zMin, zMax;
};
qk_3d::TSelectBuffer BufferOf(const std::vector<THitRecord>& records) {
  qk_3d::TSelectBuffer b{};
  std::size_t at = 0;
  for (const THitRecord& r : records) {
    b[at++] = qk::DWORD(r.names.size());
    b[at++] = r.zMin;
    b[at++] = r.zMax;
    for (qk::DWORD n : r.names) b[at++] = n;
  }
  return b;
}

TEST(Qk3DPicking, NearestHitIsHandedOnWithItsOwnDepths) {
  constexpr qk::DWORD kHalf = 0x40000000u, kQuarter = 0x20000000u, kEighth = 0x10000000u;
  struct TCase {
    const char* what;
    std::vector<THitRecord> records;
    qk::DWORD name;  // 0: no pick
    float a, b;
  } cases[] = {
      {"the nearest record, with its own depths", {{{0, 5}, kHalf, kHalf + 8}, {{0, 6}, kQuarter, kHalf}, {{0, 7}, kHalf, kHalf}},
       6, 0.25f, 0.5f},
      {"of two equal depths the first", {{{0, 7}, kEighth, kQuarter}, {{0, 8}, kEighth, kHalf}}, 7, 0.125f, 0.25f},
      {"the top of the name stack", {{{5, 9}, kQuarter, kHalf}}, 9, 0.25f, 0.5f},
      {"a nearer record without names keeps the name", {{{0, 5}, kHalf, kHalf}, {{}, kEighth, kEighth}}, 5, 0.5f, 0.5f},
      {"a name that maps to nothing is dropped", {{{0, 4000000}, kEighth, kEighth}}, 0, 0, 0},
      {"the name 0 is no pick", {{{0}, kEighth, kEighth}}, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingInstrument i;
    qk_3d::TSelectBuffer buffer = BufferOf(c.records);
    vcore::TEvent press;
    press.Kind = qk_3d::evMousePress;
    i.GLProcessHits(&press, qk::INT(c.records.size()), &buffer);
    if (c.name == 0) {
      EXPECT_TRUE(i.Calls.empty());
      continue;
    }
    ASSERT_EQ(i.Calls.size(), 1u);
    EXPECT_EQ(i.Calls[0].Name, c.name);
    EXPECT_FLOAT_EQ(i.Calls[0].A, c.a);
    EXPECT_FLOAT_EQ(i.Calls[0].B, c.b);
  }
  // A record whose names run past the buffer ends the walk.
  CRecordingInstrument i;
  qk_3d::TSelectBuffer buffer{};
  buffer[0] = 1;
  buffer[1] = buffer[2] = kEighth;
  buffer[3] = 6;
  buffer[4] = qk::DWORD(qk_3d::kSelectBufferSize);  // the second record claims more names than fit
  vcore::TEvent press;
  press.Kind = qk_3d::evMousePress;
  i.GLProcessHits(&press, 2, &buffer);
  ASSERT_EQ(i.Calls.size(), 1u);
  EXPECT_EQ(i.Calls[0].Name, 6u);
}

TEST(Qk3DLibrary, LoadLeavesManagersIconsAndMaskedExceptions) {
  EXPECT_EQ(qk_3d::Counter3DInstruments, 0u);
  EXPECT_NE(qk_3d::PDisplayListManager, nullptr);
  EXPECT_NE(qk_3d::PNamesManager, nullptr);
  EXPECT_NE(qk_3d::PMouseUpManager, nullptr);
  EXPECT_NE(qk_3d::HThisDLLInstance, nullptr);
  EXPECT_EQ(qk_3d::RenderThread, nullptr);
  EXPECT_EQ(qk_3d::p3d_Slices, 16);
  EXPECT_EQ(qk_3d::p3d_PrintMethod, qk_3d::pmBitmapRemoveContext);
  // The icons of three dots, 19 x 5, made on load.
  for (vgr::TIcon icon : {qk_3d_::PiconProperty, qk_3d_::PiconGrayProperty}) {
    ASSERT_NE(icon, nullptr);
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(icon, w, h);
    EXPECT_EQ(w, 19);
    EXPECT_EQ(h, 5);
  }
  // A division by zero on the loading thread gives infinity, no trap.
  volatile double zero = 0.0;
  const double inf = 1.0 / zero;
  EXPECT_TRUE(std::isinf(inf));
  EXPECT_FALSE(fegetexcept() & (FE_DIVBYZERO | FE_UNDERFLOW | FE_OVERFLOW | FE_INVALID));
}

TEST(Qk3DLibrary, InitialisersRunTheirChainOnceAndKeepTheIcons) {
  const vgr::TIcon icon = qk_3d_::PiconProperty;
  for (int plugin = 0; plugin < 3; ++plugin) {
    qk_3d::Init_();
    qk_3dm::Init_();
    qk_3de::Init_();
  }
  EXPECT_EQ(qk_3d::InitChainRuns(), 1u);
  EXPECT_EQ(qk_3dm::InitChainRuns(), 1u);
  EXPECT_EQ(qk_3de::InitChainRuns(), 1u);
  EXPECT_EQ(qk_3d_::PiconProperty, icon);
  EXPECT_NE(qk_3d_::PiconGrayProperty, nullptr);
}

TEST(Qk3DInstrument, NewInstrumentDefaultsAndReinitialisation) {
  C3DInstrument i;
  EXPECT_EQ(i.State3D.load(), (1u << qk_3d::s3RebuildResources) | (1u << qk_3d::s3StretchSpace) |
                                  (1u << qk_3d::s3ViewportByRenderThread));
  EXPECT_TRUE(i.HasClassOption(qk_3d::ioNoTabSelect));
  EXPECT_TRUE(i.HasClassOption(qk_3d::io3DInstrument));
  EXPECT_FALSE(i.HasClassOption(qk_3d::io3DSubInstrument));
  EXPECT_EQ(i.OwnerKind, qk_3d::okNone);
  EXPECT_EQ(i.OnAnimationTimerProc, qk_3d::kNoMethod);
  EXPECT_FALSE(i.NeedsTiming());
  EXPECT_EQ(i.Slices, qk_3d::p3d_Slices);
  EXPECT_FLOAT_EQ(i.ViewAngle, qk_3d::p3d_ViewAngle);

  i.Space = glview::TVertex{10, 20, 30};
  i.Origin = glview::TVertex{1, 2, 3};
  i.BackgroundColor = glview::TRGB{0.5f, 0.25f, 1};
  i.Slices = 7;
  i.Projection = glview::kProjectionPerspective;
  i.ViewAngle = 12;
  i.OnAnimationTimerProc = 4;
  i.InitializeData(true);
  EXPECT_FLOAT_EQ(i.Space.y, 20);
  EXPECT_FLOAT_EQ(i.Origin.z, 3);
  EXPECT_FLOAT_EQ(i.BackgroundColor.g, 0.25f);
  EXPECT_EQ(i.Slices, 7);
  EXPECT_EQ(i.Projection, glview::kProjectionPerspective);
  EXPECT_FLOAT_EQ(i.ViewAngle, 12);
  EXPECT_EQ(i.OnAnimationTimerProc, qk_3d::kNoMethod);
  i.InitializeData(false);
  EXPECT_FLOAT_EQ(i.Space.y, 50);
  EXPECT_FLOAT_EQ(i.Origin.z, 0);
  EXPECT_FLOAT_EQ(i.BackgroundColor.g, 0);
  EXPECT_EQ(i.Slices, qk_3d::p3d_Slices);
  EXPECT_EQ(i.Projection, glview::kProjectionOrthographic);

  // A null owner leaves the kind; another owner makes it "other".
  i.ISetVOwner(nullptr);
  EXPECT_EQ(i.OwnerKind, qk_3d::okNone);
}

// The material list is applied by name in its order: a name the instrument
// lacks stops there with its message, the entries before it applied and
// the later ones not; the list itself stays. The information list hands
// out copies and walks to its end.
TEST(Qk3DMaterials, TheListIsAppliedUpToTheFirstNameTheInstrumentLacks) {
  struct CTwoMaterials : C3DInstrument {
    glview::CMaterial A, C;
    glview::CMaterial* FindMaterial(qk::DWORD high, char* name) override {
      const std::string wanted(name, ::strnlen(name, high + 1));
      return wanted == "a" ? &A : wanted == "c" ? &C : nullptr;
    }
  } i;
  i.A.SetName(1, "a");
  i.C.SetName(1, "c");
  for (const char* name : {"a", "b", "c"}) {
    auto* e = utilkit::StorageNew<qk_3dm::CMatListElem>();
    e->Material->SetName(1, name);
    e->Material->Shininess = 77;
    e->Material->SetTexturePath(7, "a.bmp");
    i.MatList.Append(e);
  }
  char err[40] = "";
  EXPECT_FALSE(i.CopyMatListToMaterials(sizeof err - 1, err));
  // Cut at the buffer's capacity.
  EXPECT_EQ(std::string(err, ::strnlen(err, sizeof err)),
            std::string("Materiál b nebyl v tomto přístroji nalezen"_cz).substr(0, sizeof err));
  EXPECT_FLOAT_EQ(i.A.Shininess, 77);
  char text[64] = "";
  i.A.GetTexturePath(sizeof text - 1, text);
  EXPECT_STREQ(text, "a.bmp");
  EXPECT_NE(i.C.Shininess, 77);
  // The entry handed over keeps its name and values.
  ASSERT_EQ(i.MatList.count, 3u);
  auto* first = static_cast<qk_3dm::CMatListElem*>(i.MatList.first);
  first->Material->GetName(sizeof text - 1, text);
  EXPECT_STREQ(text, "a");
  EXPECT_FLOAT_EQ(first->Material->Shininess, 77);
  // Without the missing name the whole list applies.
  auto* missing = static_cast<qk_3dm::CMatListElem*>(first->next);
  i.MatList.current = missing;
  i.MatList.Remove();
  i.ClearMatListElem(missing, true);
  static_cast<qk_3dm::CMatListElem*>(i.MatList.last)->Material->Shininess = 33;
  EXPECT_TRUE(i.CopyMatListToMaterials(sizeof err - 1, err));
  EXPECT_FLOAT_EQ(i.C.Shininess, 33);

  qk_3dm::CMaterialInfo info;
  glview::CMaterial* m = &i.A;
  EXPECT_FALSE(info.GetFirstMaterial(m));
  EXPECT_EQ(m, nullptr);
  info.AddMaterial(&i.A);
  info.AddMaterial(&i.C);
  ASSERT_TRUE(info.GetFirstMaterial(m));
  EXPECT_NE(m, &i.A);
  m->GetName(sizeof text - 1, text);
  EXPECT_STREQ(text, "a");
  EXPECT_FLOAT_EQ(m->Shininess, 77);
  ASSERT_TRUE(info.GetNextMaterial(m));
  EXPECT_FLOAT_EQ(m->Shininess, 33);
  EXPECT_FALSE(info.GetNextMaterial(m));
  EXPECT_EQ(m, nullptr);
  info.DisposeData();
  EXPECT_EQ(info.first, nullptr);
  i.InitializeData(false);
  EXPECT_EQ(i.MatList.first, nullptr);
  i.A.DisposeData(0);
  i.C.DisposeData(0);
}

TEST(Qk3DInstrument, VisualRootIsTheOutermostThreeDOwner) {
  C3DInstrument outer, inner, sub, alone;
  qk_vinst::CNodeInstrument plain;
  inner.InstrumentOptions |= qk_3d::io3DPerspectivePanel;
  sub.InstrumentOptions |= qk_3d::io3DSubInstrument;
  sub.PVOwner = &inner;
  inner.PVOwner = &outer;
  outer.PVOwner = &plain;  // not 3D: the walk stops below it
  EXPECT_EQ(qk_3d::GetP3DVisualRoot(&sub), &outer);
  // Without option 27 an instrument draws itself, even inside a panel.
  alone.PVOwner = &inner;
  EXPECT_EQ(qk_3d::GetP3DVisualRoot(&alone), &alone);
  sub.PVOwner = nullptr;
  EXPECT_EQ(qk_3d::GetP3DVisualRoot(&sub), &sub);
}

// A 3D sub-instrument of an orthographic panel tells the panel of its new
// rectangle; one of a perspective panel, and an instrument that draws
// itself, tell nobody.
TEST(Qk3DInstrument, ASubInstrumentTellsItsOrthographicPanelOfItsNewRectangle) {
  struct CNotedPanel : qk_3d::C3DOrthographicPanel {
    std::vector<C3DInstrument*> Told;
    void InstrumentRectChangedNotify(C3DInstrument* instrument) override { Told.push_back(instrument); }
  };
  CNotedPanel panel;
  qk_3d::C3DPerspectivePanel perspective;
  C3DInstrument sub, alone, elsewhere;
  sub.InstrumentOptions |= qk_3d::io3DSubInstrument;
  elsewhere.InstrumentOptions |= qk_3d::io3DSubInstrument;
  sub.PVOwner = &panel;
  alone.PVOwner = &panel;
  elsewhere.PVOwner = &perspective;
  for (C3DInstrument* i : {&sub, &alone, &elsewhere}) i->NewRect(view::TRect{1, 2, 30, 40});
  EXPECT_EQ(panel.Told, std::vector<C3DInstrument*>{&sub});
  EXPECT_EQ(sub.Rect.w, 30);
  EXPECT_EQ(sub.Rect.h, 40);
}

// A container hands its two render words to the frame of every pass, 0
// unless a derived container set them.
TEST(Qk3DInstrument, AContainerHandsItsRenderWordsToTheFrame) {
  qk_3d::C3DContainer container;
  glview::CRenderInfo info;
  qk_3d::TFrameData frame;
  frame.RenderWord1 = frame.RenderWord2 = 99;
  info.RendererData1 = &frame;
  container.UpdateRenderInfo(&info);
  EXPECT_EQ(frame.RenderWord1, 0u);
  EXPECT_EQ(frame.RenderWord2, 0u);
  container.RenderWord1 = 0x1234;
  container.RenderWord2 = 0xFFFFFFFFu;
  container.UpdateRenderInfo(&info);
  EXPECT_EQ(frame.RenderWord1, 0x1234u);
  EXPECT_EQ(frame.RenderWord2, 0xFFFFFFFFu);
  // Without a frame there is nothing to fill.
  info.RendererData1 = nullptr;
  container.UpdateRenderInfo(&info);
}

TEST(Qk3DSettings, ApplicationSettingsAreTakenOnceWithSlicesRaised) {
  qk_comp::CCompiler compiler;
  compiler.SettingsRecord.Settings3D.Slices = 2;
  compiler.SettingsRecord.Settings3D.DetailSlices = 0;
  compiler.SettingsRecord.Settings3D.ViewAngle = 30.5;
  compiler.SettingsRecord.Settings3D.ZBufferDepth = 16;
  compiler.SettingsRecord.Settings3D.PrintMethod = qk_3d::pmScreenOnTop;
  qk_3d::p3d_InitializedFromApplication = 0;
  qk_3d::InitSettingsFromApplication(&compiler);
  EXPECT_EQ(qk_3d::p3d_Slices, 4);
  EXPECT_EQ(qk_3d::p3d_DetailSlices, 4);
  EXPECT_FLOAT_EQ(qk_3d::p3d_ViewAngle, 30.5f);
  EXPECT_EQ(qk_3d::p3d_PrintMethod, qk_3d::pmScreenOnTop);
  EXPECT_EQ(glview::initDepthBits, 16);
  EXPECT_FLOAT_EQ(glview::initViewAngle, 30.5f);
  // Taken once: a second compiler changes nothing.
  compiler.SettingsRecord.Settings3D.Slices = 40;
  qk_3d::InitSettingsFromApplication(&compiler);
  EXPECT_EQ(qk_3d::p3d_Slices, 4);
  qk_3d::p3d_InitializedFromApplication = 0;
  qk_3d::Init();
  glview::initDepthBits = 24;
  EXPECT_EQ(qk_3d::p3d_Slices, 16);
}

// A container's pick pass finds the names its scene's instruments draw:
// each name goes to the member that answers for it and solves mouse
// clicks, through that member's root group; a name no member answers for
// is dropped.
TEST(Qk3DPicking, AContainerHandsItsMembersNamesToThem) {
  struct CSubNames : CRecordingInstrument {
    qk::DWORD First = 0;
    bool GLIsValidName(qk::DWORD name) override { return name >= First && name < First + 10; }
  };
  qk_3d::C3DContainer container;
  CSubNames picking, deaf, other;
  picking.First = 100;
  deaf.First = 100;  // the same names, but it does not solve mouse clicks
  other.First = 200;
  picking.Set3DState(qk_3d::s3SolvesMouseClicks);
  other.Set3DState(qk_3d::s3SolvesMouseClicks);
  container.PGroupNode = container.CreateGroupNode();
  container.PGroupNode->Owner = &container;
  for (CSubNames* member : {&deaf, &picking, &other}) {
    member->PGroupNode = member->CreateGroupNode();
    member->PGroupNode->Owner = member;
    member->PGroupNode->SetOptionsBit(glview::goGroupNode);
    container.PGroupNode->Register(member->PGroupNode);
  }
  const qk::DWORD kQuarter = 0x20000000u;
  struct TCase {
    qk::DWORD name;
    std::size_t picking, other;
  } cases[] = {{105, 1, 0}, {209, 0, 1}, {150, 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    picking.Calls.clear();
    other.Calls.clear();
    qk_3d::TSelectBuffer buffer = BufferOf({{{0, c.name}, kQuarter, kQuarter}});
    vcore::TEvent press;
    press.Kind = qk_3d::evMousePress;
    EXPECT_EQ(container.GLIsValidName(c.name), c.picking + c.other > 0);
    container.GLProcessHits(&press, 1, &buffer);
    EXPECT_EQ(picking.Calls.size(), c.picking);
    EXPECT_EQ(other.Calls.size(), c.other);
    EXPECT_TRUE(deaf.Calls.empty());
    if (c.picking + c.other > 0) {
      const auto& call = c.picking > 0 ? picking.Calls[0] : other.Calls[0];
      EXPECT_EQ(call.Name, c.name);
      EXPECT_EQ(call.Kind, qk_3d::evMousePress);
    }
  }
  // The members' groups are theirs to end.
  for (CSubNames* member : {&deaf, &picking, &other}) container.PGroupNode->Forget(member->PGroupNode);
}

// The names an instrument takes for its sub-objects never meet the
// groups' pick names, however many groups the process has made: a hit on
// a member's group reaches no member, not even one that holds a large
// block of the first names of the process; and the counter stops below
// the groups' names.
TEST(Qk3DPicking, AGroupsPickNameIsNoMembersSubObjectName) {
  constexpr qk::DWORD kBlock = 1u << 24;
  struct CBlockNames : CRecordingInstrument {
    qk::DWORD First = 0;
    bool GLIsValidName(qk::DWORD name) override { return name >= First && name - First < kBlock; }
  };
  qk_3d::CNamesManager names;  // as the process's first instrument finds it
  qk_3d::C3DContainer container;
  CBlockNames subs, plain;
  subs.First = names.GetNames(kBlock);
  ASSERT_EQ(subs.First, 1u);
  plain.First = 0xFFFFFFFFu;  // no sub-object names
  container.PGroupNode = container.CreateGroupNode();
  container.PGroupNode->Owner = &container;
  for (CBlockNames* member : {&subs, &plain}) {
    member->Set3DState(qk_3d::s3SolvesMouseClicks);
    member->PGroupNode = member->CreateGroupNode();
    member->PGroupNode->Owner = member;
    member->PGroupNode->SetOptionsBit(glview::goGroupNode);
    container.PGroupNode->Register(member->PGroupNode);
  }
  for (CBlockNames* member : {&subs, &plain}) {
    const qk::DWORD name = member->PGroupNode->PickName();
    SCOPED_TRACE(name);
    EXPECT_FALSE(container.GLIsValidName(name));
    qk_3d::TSelectBuffer buffer = BufferOf({{{0, name}, 0x20000000u, 0x20000000u}});
    vcore::TEvent press;
    press.Kind = qk_3d::evMousePress;
    container.GLProcessHits(&press, 1, &buffer);
    EXPECT_TRUE(subs.Calls.empty());
    EXPECT_TRUE(plain.Calls.empty());
  }
  for (CBlockNames* member : {&subs, &plain}) container.PGroupNode->Forget(member->PGroupNode);

  qk_3d::CNamesManager last;
  EXPECT_EQ(last.GetNames(glview::kFirstGroupPickName - 2), 1u);
  EXPECT_EQ(last.GetName(), glview::kFirstGroupPickName - 1);
  EXPECT_EQ(last.GetName(), 0u);
  EXPECT_EQ(last.GetNames(2), 0u);
}

TEST(Qk3DNames, NamesCountUpAndBlocksFollowThem) {
  qk_3d::CNamesManager names;
  EXPECT_EQ(names.GetName(), 1u);
  EXPECT_EQ(names.GetName(), 2u);
  EXPECT_EQ(names.GetName(), 3u);
  EXPECT_EQ(names.GetNames(3), 4u);
  EXPECT_GT(names.GetName(), 6u);
}

TEST(Qk3DMouseUp, WaitingInstrumentsGetOneReleaseEachInOrder) {
  qk_3d::CMouseUpManager manager;
  CRecordingInstrument a, b;
  EXPECT_TRUE(manager.Empty());
  manager.RegisterWaitingForMouseUp(&a, 7, 0.1f, 0.2f);
  manager.RegisterWaitingForMouseUp(&a, 9, 0.1f, 0.2f);
  manager.RegisterWaitingForMouseUp(&b, 5, 0.3f, 0.4f);
  manager.ForgetInstrument(&b);  // b ends before the release
  EXPECT_FALSE(manager.Empty());
  manager.SendMouseUpToInstruments();
  EXPECT_TRUE(manager.Empty());
  ASSERT_EQ(a.Calls.size(), 2u);
  EXPECT_EQ(a.Calls[0].Name, 7u);
  EXPECT_EQ(a.Calls[1].Name, 9u);
  EXPECT_EQ(a.Calls[0].Kind, qk_3d::kSyntheticReleaseKind);
  EXPECT_TRUE(b.Calls.empty());
  // Done frees without calling.
  manager.RegisterWaitingForMouseUp(&a, 1, 0, 0);
  manager.Done();
  EXPECT_TRUE(manager.Empty());
  EXPECT_EQ(a.Calls.size(), 2u);
}

// Two instruments of one class, a third of another space, in two contexts.
class Qk3DDisplayLists : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.Current());
    a_.ClassHandle = b_.ClassHandle = other_.ClassHandle = 3;
    a_.Space = b_.Space = glview::TVertex{40, 40, 2.5f};
    // The same sum of half-extents, other dimensions.
    other_.Space = glview::TVertex{50, 30, 2.5f};
  }
  void TearDown() override { lists_.Done(); }
  qkgl_test::OffscreenContext gl_{8, 8};
  qk_3d::CDisplayListManager lists_;
  C3DInstrument a_, b_, other_;
};

TEST_F(Qk3DDisplayLists, OneClassAndSpaceShareAListUntilBothGiveItBack) {
  bool created = false;
  qk::DWORD la = lists_.CreateDisplayList(&a_, 11, &created);
  EXPECT_TRUE(created);
  glNewList(la, GL_COMPILE);
  glEndList();
  qk::DWORD lb = lists_.CreateDisplayList(&b_, 11, &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(la, lb);
  // Equal sums of the three dimensions are not equal spaces.
  qk::DWORD lo = lists_.CreateDisplayList(&other_, 11, &created);
  EXPECT_TRUE(created);
  EXPECT_NE(lo, la);
  const qk::DWORD shared = la;
  lists_.DeleteDisplayList(&a_, &la, false);
  EXPECT_EQ(la, 0u);
  EXPECT_TRUE(glIsList(shared));
  lists_.DeleteDisplayList(&b_, &lb, false);
  EXPECT_FALSE(glIsList(shared));
  // A set that is not there only clears the variable.
  qk::DWORD gone = shared;
  lists_.DeleteDisplayList(&b_, &gone, false);
  EXPECT_EQ(gone, 0u);
  EXPECT_EQ(lists_.SetCount(), 1u);
}

TEST_F(Qk3DDisplayLists, FontSetsAreSharedByEveryClassAndAnotherContextMakesItsOwn) {
  bool created = false;
  qk::DWORD count = 0;
  qk_3d::TGMF* metrics = nullptr;
  const qk::DWORD font = lists_.CreateSetOfFontDisplayLists(&a_, 1, 96, &created, &count, &metrics);
  EXPECT_TRUE(created);
  EXPECT_EQ(count, 96u);
  ASSERT_NE(metrics, nullptr);
  metrics[5].CellIncX = 2.5f;
  qk_3d::TGMF* again = nullptr;
  EXPECT_EQ(lists_.CreateSetOfFontDisplayLists(&other_, 1, 96, &created, &count, &again), font);
  EXPECT_FALSE(created);
  EXPECT_EQ(again, metrics);
  {
    qkgl_test::OffscreenContext second(8, 8);
    ASSERT_TRUE(second.Current());
    const qk::DWORD there = lists_.CreateSetOfFontDisplayLists(&a_, 1, 96, &created, &count, &again);
    EXPECT_TRUE(created);
    EXPECT_NE(again, metrics);
    qk::DWORD base = there;
    lists_.DeleteDisplayList(&a_, &base, true);
  }
  ASSERT_TRUE(w32::wglMakeCurrent(gl_.Dc(), gl_.Rc()));
  EXPECT_EQ(lists_.SetCount(), 1u);
}

TEST_F(Qk3DDisplayLists, AppendingAnExistingKeyAddsAReferenceAndDropsTheCopy) {
  const GLuint mine = glGenLists(1);
  glNewList(mine, GL_COMPILE);
  glEndList();
  lists_.AppendDisplayList(&a_, 20, mine);
  const GLuint copy = glGenLists(1);
  glNewList(copy, GL_COMPILE);
  glEndList();
  lists_.AppendDisplayList(&b_, 20, copy);
  EXPECT_FALSE(glIsList(copy));
  EXPECT_EQ(lists_.SetCount(), 1u);
  qk::DWORD base = mine;
  lists_.DeleteDisplayList(&a_, &base, false);
  EXPECT_TRUE(glIsList(mine));
  base = mine;
  lists_.DeleteDisplayList(&b_, &base, false);
  EXPECT_FALSE(glIsList(mine));
  // A list gone from the context is not deleted again; the entry goes.
  const GLuint stale = glGenLists(1);
  lists_.AppendDisplayList(&a_, 21, stale);
  glDeleteLists(stale, 1);
  lists_.DeleteAllDisplayLists();
  EXPECT_EQ(lists_.SetCount(), 0u);
}

}  // namespace
