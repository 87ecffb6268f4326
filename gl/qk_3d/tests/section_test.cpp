// The 3D entries of a section read through the real compiler on the test
// host with the test plug-in's class: the error table (each wrong entry's
// text at its line and column; a stepped-over fault lets the rest be read,
// a fatal one ends the section), the defaults, what the entries set, the
// value objects' interpolation and copies, and the expression list bound
// to the groups and evaluated.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cube_section.h"
#include "frame_host.h"
#include "qk_3d/instrument.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_3de/values.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_expr/messages.h"
#include "qk_main/log.h"
#include "qk_main/project.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/convert.h"
#include "testkit/time_scale.h"
#include "section_compiler.h"
#include "test_host.h"
#include "testcube.h"
#include "utilkit/storage_new.h"

namespace {

namespace fs = std::filesystem;
using qk3d_test::CTestCube;

// A compiler that keeps the place of every compile error.
class CPlacedCompiler : public vi_basic_test::CSectionCompiler {
 public:
  std::vector<qk::INT> Positions;
  void AddCompileError(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                       const char* message) override {
    if (position < 0 && PSourceText != nullptr) position = qk::INT(PSourceText->GetReadOutPos());
    Positions.push_back(position);
    CSectionCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
};

using qk3d_test::CubeApp;

// Line and column (from 1) of an offset of the CP1250 text.
std::pair<int, int> LineColumn(const std::string& cp1250, qk::INT offset) {
  int line = 1, column = 1;
  for (qk::INT i = 0; i < offset && i < qk::INT(cp1250.size()); ++i) {
    if (cp1250[std::size_t(i)] == '\n') ++line, column = 1;
    else ++column;
  }
  return {line, column};
}

class Section3D : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(qk3d_test::StartCubeHost(host_, error)) << error;
  }
  void TearDown() override { host_.Stop(); }

  CTestCube* Cube(CPlacedCompiler& c) { return static_cast<CTestCube*>(c.Instrument("scene")); }
  // The cube of an application whose cube has the entries; null (and a
  // failure) when it does not compile.
  CTestCube* CompiledCube(CPlacedCompiler& c, const std::string& entries) {
    const bool compiled = c.Compile(CubeApp(entries));
    EXPECT_TRUE(compiled) << c.FirstMessage();
    return compiled ? Cube(c) : nullptr;
  }

  vi_basic_test::CTestHost host_;
};

// Entries with one fault each: the marker "@" stands where the message is
// placed; the entry after the fault ("disable_launch_repaint;") is read
// only when the fault is stepped over.
struct TFaultCase {
  const char* Entries;
  const char* Message;  // UTF-8
  bool Fatal;
};

TEST_F(Section3D, EachFaultGivesItsTextAtItsPlaceAndSteppedOverOnesLetTheRestBeRead) {
  const TFaultCase cases[] = {
      {"group item name = 'cube'; translate bogus@ = 1; end_translate; end_item; end_group;", "Neznámý identifikátor",
       true},
      {"group item name = 'cube'; rotate x = 1; x@ = 2; end_rotate; end_item; end_group;", "Výraz redefinován", false},
      {"group item name = 'cube'; visibility = true; visibility@ = false; end_item; end_group;", "Výraz redefinován",
       false},
      {"group bogus@; end_group;", "očekávána položka", true},
      {"group 12@; end_group;", "Očekáván identifikátor", true},
      {"group item name = 'cube'; translate angle_init@ = 1; end_translate; end_item; end_group;",
       "Neznámý identifikátor", true},
      {"location bogus@ = 1; end_location;", "Neznámé klíčové slovo", true},
      {"bounding_box_mode = automatic@;", "Neznámé klíčové slovo", true},
      {"synchronization = 3@;", "Očekáván identifikátor", true},
      {"space = 1, 2@ ;", "Očekávána ,", false},
      {"space@ 1, 2, 3;", "Očekáváno =", false},
      {"ortho_rotate = 1, 2, 3, 4@ disable_planar_shadows;", "Očekáván ;", false},
      {"materials_refused; material@ item end_item; end_material;", "Popis materiálu není v tomto přístroji přípustný",
       true},
      {"material item name = 'cube'; bogus@ = 1; end_item; end_material;", "Neznámý identifikátor", true},
      {"material bogus@; end_material;", "očekávána položka", true},
      {"material item name = 'cube'; texture_mask@ = 'mask.bmp'; end_item; end_material;",
       "Maska textury je definována bez originální textury", false},
      {"light light0 position = 0, 0, 0, 1; end_light1@; end_light;", "Neznámý identifikátor", true},
      {"light light8@; end_light8; end_light;", "očekávána položka", true},
      {"light light0 ambient = 1, 2@; end_light0; end_light;", "Očekávána ,", false},
      {"light light0 diffuse_number@ 2; end_light0; end_light;", "Očekáváno =", true},
  };
  for (const TFaultCase& k : cases) {
    std::string entries = k.Entries;
    const std::size_t marker = entries.find('@');
    ASSERT_NE(marker, std::string::npos);
    entries.erase(marker, 1);
    const std::string app = CubeApp("    " + entries + "\n    disable_launch_repaint;");
    const std::string cp = w32::Utf8ToCp1250(app);
    const auto expected = LineColumn(cp, qk::INT(w32::Utf8ToCp1250(CubeApp("    " + std::string(k.Entries))).find('@')));
    CPlacedCompiler c;
    c.Compile(app);
    SCOPED_TRACE(k.Entries);
    // Either kind is one compile error; a fatal one ends the section, so
    // the entry after it is never read.
    ASSERT_EQ(c.Errors.size(), 1u) << c.FirstMessage();
    const std::string message = c.Errors[0];
    const qk::INT position = c.Positions[0];
    CTestCube* cube = Cube(c);
    EXPECT_EQ(cube != nullptr && cube->Has3DState(qk_3d::s3DisableLaunchRepaint), !k.Fatal);
    EXPECT_EQ(message, k.Message);
    EXPECT_EQ(LineColumn(cp, position), expected);
  }
}

// A vertex entry cut short keeps what it read before the fault.
TEST_F(Section3D, AVertexEntryCutShortKeepsItsFirstComponents) {
  glview::TVertex read{};
  {
    CPlacedCompiler whole;
    ASSERT_TRUE(whole.Compile(CubeApp("    space = 7, 8, 9;"))) << whole.FirstMessage();
    ASSERT_NE(Cube(whole), nullptr);
    read = Cube(whole)->Space;
  }
  CPlacedCompiler c;
  c.Compile(CubeApp("    space = 7, 8 ;\n    disable_launch_repaint;"));
  ASSERT_EQ(c.Errors.size(), 1u);
  CTestCube* cube = Cube(c);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->Space.x, read.x);
  EXPECT_EQ(cube->Space.y, read.y);
  EXPECT_NE(cube->Space.z, read.z);
  EXPECT_TRUE(cube->Has3DState(qk_3d::s3DisableLaunchRepaint));
}

TEST_F(Section3D, ASectionWithoutThreeDEntriesKeepsTheDefaults) {
  CPlacedCompiler c;
  ASSERT_TRUE(c.Compile(CubeApp(""))) << c.FirstMessage();
  CTestCube* cube = Cube(c);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->Space.x, 50);
  EXPECT_EQ(cube->Space.z, 50);
  EXPECT_EQ(cube->SpaceHandles.x, qk_vinst::kLiteralConst);
  EXPECT_EQ(cube->Origin.y, 0);
  EXPECT_FALSE(cube->Has3DState(qk_3d::s3SyncLock));
  EXPECT_FALSE(cube->Has3DState(qk_3d::s3SyncLockOnCollision));
  EXPECT_FALSE(cube->Has3DState(qk_3d::s3DisableLaunchRepaint));
  EXPECT_EQ(cube->ExprList.first, nullptr);
  EXPECT_FALSE(cube->NeedsTiming());
  EXPECT_EQ(cube->OnAnimationTimerProc, qk_3d::kNoMethod);
  EXPECT_EQ(cube->On3DMouseClickProc, qk_3d::kNoMethod);
  EXPECT_STREQ(cube->PGroupNode->Name.data(), "scene");
  auto* root = static_cast<qk_3d::C3DInstrumentGroup*>(cube->PGroupNode);
  EXPECT_EQ(root->OrthoRotateAngle, 0);
  EXPECT_EQ(root->OrthoRotateAxis.y, 1);
}

TEST_F(Section3D, TheEntriesSetTheInstrumentAndItsSceneRoot) {
  CPlacedCompiler c;
  ASSERT_TRUE(c.Compile(CubeApp("    space = 10, 20, 30;\n"
                                "    synchronization = lock; synchronization = lock_on_collision;\n"
                                "    ortho_rotate = 45, 1, 0, 0;\n"
                                "    runtime_selection_mode = bounding_box; bounding_box_mode = axis_aligned;\n"
                                "    disable_volumetric_shadows; disable_environment_mapping;\n"
                                "    location origin = 1, 2, 3; end_location;\n"
                                "    location translate = 5, 0, 0; end_location;\n"
                                "    group item name = 'cube'; runtime_selection_mode = skip;"
                                " bounding_box_mode = automatic;\n"
                                "      rotate angle_init = 30; evaluator_disabled = true; end_rotate;\n"
                                "      scale qcl_disabled = true; end_scale; end_item; end_group;")))
      << c.FirstMessage();
  ASSERT_TRUE(c.Errors.empty()) << c.Errors[0];
  CTestCube* cube = Cube(c);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->Space.x, 5);
  EXPECT_EQ(cube->Space.y, 10);
  EXPECT_EQ(cube->Space.z, 15);
  EXPECT_TRUE(cube->Has3DState(qk_3d::s3SyncLockOnCollision));
  EXPECT_FALSE(cube->Has3DState(qk_3d::s3SyncLock));
  glview::CGroup* root = cube->PGroupNode;
  auto* group = static_cast<qk_3d::C3DInstrumentGroup*>(root);
  EXPECT_EQ(group->OrthoRotateAngle, 45);
  EXPECT_EQ(group->OrthoRotateAxis.x, 1);
  EXPECT_EQ(root->SelectionMode4, glview::smBoundingBox);
  EXPECT_EQ(root->BoundingBox.Mode, 1u);
  EXPECT_TRUE((root->OptionsBits >> glview::goCastsNoShadow) & 1u);
  EXPECT_FALSE((root->TexturingEnables >> 1) & 1u);
  // The second location starts again but keeps the first one's origin.
  EXPECT_EQ(cube->Origin.z, 3);
  EXPECT_EQ(root->LocationPosition.x, 5);
  EXPECT_EQ(root->LocationOffset.y, 2);
  // The item's own modes override the instrument's on its group only.
  ASSERT_NE(cube->ExprList.first, nullptr);
  auto* item = static_cast<qk_3d::CExprListElem*>(cube->ExprList.first);
  ASSERT_EQ(item->PGroup, cube->Cube);
  EXPECT_EQ(cube->Cube->SelectionMode4, glview::smSkip);
  EXPECT_EQ(item->DisabledTransformations, (1u << 1) | (1u << 7));
  EXPECT_EQ(cube->Cube->DEOBits & 0xFFu, (1u << 1) | (1u << 7));
  EXPECT_EQ(cube->Cube->QCLRotationAngle, 30);
  EXPECT_EQ(cube->Cube->QCLRotationAxis.y, 1);
  EXPECT_EQ(cube->Cube->QCLScale.z, 1);
}

TEST_F(Section3D, AnItemNamingAMissingGroupFailsTheSectionWithItsName) {
  CPlacedCompiler c;
  EXPECT_FALSE(c.Compile(CubeApp("    group item name = 'cube'; end_item; item name = 'wheel'; end_item; end_group;")));
  EXPECT_EQ(c.FirstMessage(), "Tento přístroj nemá skupinu jména wheel");
}

// A value object of an item compiled from its form, evaluated for the cube.
class ValueObjects3D : public Section3D {
 protected:
  // The cube's first item's x translation, read from "x = form;".
  qk_3de::CValueObject* Read(CPlacedCompiler& c, const std::string& form) {
    // Faults inside the form are compile errors; the instrument is read.
    c.Compile(CubeApp("    group item name = 'cube'; translate x = " + form + "; end_translate; end_item; end_group;"));
    cube_ = Cube(c);
    if (cube_ == nullptr || cube_->ExprList.first == nullptr) return nullptr;
    return static_cast<qk_3d::CExprListElem*>(cube_->ExprList.first)->Values[0];
  }
  CTestCube* cube_ = nullptr;
};

struct TInterpolation {
  const char* Form;  // with SRC for the source value
  double Source, Value;
};

std::string WithSource(const std::string& form, double source) {
  std::string f = form;
  f.replace(f.find("SRC"), 3, std::to_string(source));
  return f;
}

TEST_F(ValueObjects3D, LimitAndValueInterpolatorsClampAndInterpolate) {
  const std::string limits = "limit_interpolator { source = SRC; lowmap = 0, 10; highmap = 100, 20; }";
  const std::string table = "value_interpolator { source = SRC; map = 0, 0; map = 1, 10; map = 2, 20; map = 3, 30; "
                            "map = 4, 40; map = 5, 50; }";
  const std::string descending = "value_interpolator { source = SRC; map = 5, 50; map = 1, 10; }";
  const TInterpolation cases[] = {
      {limits.c_str(), 50, 15},  {limits.c_str(), -5, 10},  {limits.c_str(), 200, 20},
      {"limit_interpolator { source = SRC; lowmap = 10, 0; highmap = 10, 5; }", 3, 0},
      {"limit_interpolator { source = SRC; lowmap = 0, 7; highmap = 1, 7; }", 0.5, 7},
      {table.c_str(), 1.5, 15},  {table.c_str(), 2, 20},    {table.c_str(), -1, 0},
      {table.c_str(), 9, 50},    {table.c_str(), 4.25, 42.5},
      {"value_interpolator { source = SRC; }", 3.5, 3.5},
      {"value_interpolator { source = SRC; map = 2, 8; }", 100, 8},
      // Equal keys: a segment of no width gives its first row.
      {"value_interpolator { source = SRC; map = 1, 5; map = 1, 6; }", 1, 5},
      // A descending table: below its first key its first value.
      {descending.c_str(), 0, 50},
      // An entry given again replaces the earlier one; a missing "," is
      // skipped up to the next number and the form read on.
      {"limit_interpolator { source = 99; lowmap = 0, 10; highmap = 100, 20; source = SRC; }", 50, 15},
      {"value_interpolator { source = 99; map = 0, 0; map = 10 100; source = SRC; }", 5, 50},
      // A stray token before a ";" is stepped over with the ";", and the
      // rows behind it are read.
      {"value_interpolator { source = SRC; map = 1, 10 ) ; map = 2, 20; }", 1.5, 15},
  };
  for (const TInterpolation& k : cases) {
    SCOPED_TRACE(WithSource(k.Form, k.Source));
    CPlacedCompiler c;
    qk_3de::CValueObject* value = Read(c, WithSource(k.Form, k.Source));
    ASSERT_NE(value, nullptr) << c.FirstMessage();
    EXPECT_NEAR(value->Evaluate(cube_), k.Value, 1e-9);
  }
}

TEST_F(ValueObjects3D, FaultsInsideAFormAreCompileErrorsAndReadingGoesOn) {
  struct TFault {
    const char* Form;
    const char* Message;
  };
  const TFault cases[] = {
      {"limit_interpolator { source = 1; lowmap = 0, 1; }", "Nekompletní parametry"},
      {"value_interpolator { map = 1, 2; }", "Nekompletní parametry"},
      {"value_interpolator { source = 1; map = 2, 1; map = 1, 3; }", "Klíčová hodnota musí být monotonně rostoucí"},
      {"value_interpolator { source = 1; bogus = 1; }", "Neznámý identifikátor"},
      {"limit_interpolator ( source = 1; lowmap = 0, 1; highmap = 1, 2; }", "Očekáván {"},
      {"limit_interpolator { source = 1; 5 = 2; }", "Očekáván identifikátor"},
      {"value_interpolator { source = 1; map = 1, 2; 7; }", "Očekáván identifikátor"},
  };
  for (const TFault& k : cases) {
    SCOPED_TRACE(k.Form);
    CPlacedCompiler c;
    Read(c, k.Form);
    ASSERT_FALSE(c.Errors.empty());
    EXPECT_EQ(c.Errors[0], k.Message);
  }
  // An expression closed by "}" fails the reader with the core's message.
  CPlacedCompiler c;
  EXPECT_EQ(Read(c, "1 }"), nullptr);
  EXPECT_EQ(c.FirstMessage(), "Očekáván ;");
}

TEST_F(ValueObjects3D, ARowThatDoesNotReadIsLeftOutAndACopyKeepsTheTable) {
  CPlacedCompiler c;
  auto* value = dynamic_cast<qk_3de::CValueInterpolator*>(
      Read(c, "value_interpolator { source = 2.5; map = 1, 10; map = 2, ; map = 3, 30; }"));
  ASSERT_NE(value, nullptr);
  EXPECT_FALSE(c.Errors.empty());
  EXPECT_EQ(value->MapCount, 2u);
  EXPECT_DOUBLE_EQ(value->Evaluate(cube_), 25);
  qk_3de::CValueObject* copy = value->Clone(cube_);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetKind(), qk_3de::vkValueInterpolator);
  EXPECT_EQ(static_cast<qk_3de::CValueInterpolator*>(copy)->MapCount, 2u);
  EXPECT_DOUBLE_EQ(copy->Evaluate(cube_), 25);
  copy->Release(cube_);
  delete copy;
  EXPECT_EQ(value->Clone(nullptr), nullptr);
}

// A value object of the tests: the current step times 16 plus its
// component's index, so that a frame can tell which step each of its
// components came from.
std::atomic<int> gStep{0};
class CStepValue : public qk_3de::CValueObject {
 public:
  explicit CStepValue(int index) : index_(index) {}
  qk::DWORD GetKind() const override { return qk_3de::vkExpression; }
  // Steps wrap before a float loses its integers.
  double Evaluate(qk_vinst::CInstrument*) override { return (gStep.load() % kStepWrap) * 16.0 + index_; }
  static constexpr int kStepWrap = 4096;
  bool IsDefined() const override { return true; }

 private:
  int index_;
};

float LiveOf(glview::CGroup* g, int i) {
  const float all[] = {g->Translation.x,    g->Translation.y,    g->Translation.z,    g->RotationAngle,
                       g->RotationAxis.x,   g->RotationAxis.y,   g->RotationAxis.z,   g->RotationCenter.x,
                       g->RotationCenter.y, g->RotationCenter.z, g->Scale.x,          g->Scale.y,
                       g->Scale.z};
  return all[i];
}

// Frames drawn by a thread while the GUI thread evaluates the list: every
// frame's thirteen components must come from one step.
void ExpectWholeSteps(CTestCube* cube, bool marked) {
  glview::CGroup* g = cube->Cube;
  auto* item = utilkit::StorageNew<qk_3d::CExprListElem>();
  std::strcpy(item->Name, "cube");
  for (int i = 0; i < int(qk_3d::kComponents); ++i) item->Values[std::size_t(i)] = new CStepValue(i);
  cube->ExprList.Append(item);
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  ASSERT_TRUE(cube->ConnectExprListToGroups(sizeof err - 1, err)) << err;
  if (marked) g->StateBits |= 1u << qk_3d::gsRenderMark;
  gStep = 1;
  cube->EvaluateExprList();
  std::atomic<bool> done{false};
  std::atomic<int> mixed{0}, frames{0};
  std::thread render([&] {
    for (int f = 0; f < 1000; ++f) {
      w32::EnterCriticalSection(&cube->CS);
      qk::BOOLEAN changed = qk::FALSE_;
      if (marked) g->UpdatePaintData(&changed);
      const float first = LiveOf(g, 0);
      for (int i = 1; i < int(qk_3d::kComponents); ++i)
        if (LiveOf(g, i) - float(i) != first) ++mixed;
      w32::LeaveCriticalSection(&cube->CS);
      ++frames;
    }
    done = true;
  });
  // Bounded by the render thread's thousand frames.
  while (!done.load()) {
    ++gStep;
    cube->EvaluateExprList();
  }
  render.join();
  EXPECT_EQ(frames.load(), 1000);
  EXPECT_EQ(mixed.load(), 0);
  g->StateBits &= ~(1u << qk_3d::gsRenderMark);
}

TEST_F(Section3D, AFrameNeverSeesAMixedTransformationWithPendingCopiesNorInModeLock) {
  for (const char* sync : {"parallel", "lock"}) {
    SCOPED_TRACE(sync);
    CPlacedCompiler c;
    ASSERT_TRUE(c.Compile(CubeApp(std::string("    synchronization = ") + sync + ";"))) << c.FirstMessage();
    CTestCube* cube = Cube(c);
    ASSERT_NE(cube, nullptr);
    ExpectWholeSteps(cube, std::string(sync) == "parallel");
  }
}

TEST_F(Section3D, EvaluationMovesHidesAndClampsTheScaleAndDisposingUnbinds) {
  CPlacedCompiler c;
  CTestCube* cube = CompiledCube(c, "    group item name = 'cube'; visibility = 1 > 2;\n"
                                    "      translate x = 3; y = 2 * 2; end_translate;\n"
                                    "      rotate angle = 90; end_rotate; scale x = -2; end_scale; end_item; end_group;");
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->NeedsTiming());
  cube->EvaluateExprList();
  glview::CGroup* g = cube->Cube;
  EXPECT_EQ(g->Translation.x, 3);
  EXPECT_EQ(g->Translation.y, 4);
  EXPECT_EQ(g->RotationAngle, 90);
  // Only the angle is driven: the evaluator axis stays the z axis.
  EXPECT_EQ(g->RotationAxis.z, 1);
  EXPECT_EQ(g->Scale.x, 0);
  EXPECT_TRUE((g->OptionsBits >> glview::goHidden) & 1u);
  // Handles in pre-order: the root, then its groups.
  EXPECT_EQ(cube->GroupMapper.GetHandleOfName(4, "scene", cube->PGroupNode), 0u);
  EXPECT_EQ(cube->GroupMapper.GetHandleOfName(3, "cube", cube->PGroupNode), 1u);
  EXPECT_EQ(cube->GroupMapper.GetGroupAddress(1, cube->PGroupNode), cube->Cube);
  EXPECT_EQ(cube->GroupMapper.GetGroupAddress(0, cube->PGroupNode), cube->PGroupNode);
  EXPECT_EQ(cube->GroupMapper.GetHandleOfName(4, "wheel", cube->PGroupNode), qk_3d::CGroupMapper::kNoHandle);
  EXPECT_EQ(cube->GroupMapper.GetGroupAddress(99, cube->PGroupNode), nullptr);
  // With more groups: the one registered last comes first, then the
  // others in the order they were registered.
  CPlacedCompiler more;
  ASSERT_TRUE(more.Compile(CubeApp("    boxes = 2;"))) << more.FirstMessage();
  CTestCube* boxes = Cube(more);
  ASSERT_NE(boxes, nullptr);
  glview::CGroup* root = boxes->PGroupNode;
  EXPECT_EQ(boxes->GroupMapper.GetGroupAddress(1, root), boxes->Boxes[1]);
  EXPECT_EQ(boxes->GroupMapper.GetGroupAddress(2, root), boxes->Cube);
  EXPECT_EQ(boxes->GroupMapper.GetGroupAddress(3, root), boxes->Boxes[0]);
  EXPECT_EQ(boxes->GroupMapper.LastHandle, 3u);
  cube->PGroupNode->OptionsBits |= 1u << glview::goDisposeChildrenOnly;
  cube->DisposeGroups();
  cube->Cube = nullptr;
  EXPECT_TRUE(cube->GroupMapper.IsEmpty());
  EXPECT_EQ(static_cast<qk_3d::CExprListElem*>(cube->ExprList.first)->PGroup, nullptr);
  cube->EvaluateExprList();  // nothing bound: nothing reached
}

// The items and lines a description gives, as they come.
class CRecordingEnumerator : public qk_desc::CPropertiesEnumerator {
 public:
  struct TItem {
    qk_desc::TSyntaxToken Token;
    std::string Text, Hint;
    std::uint64_t Attributes;
  };
  bool WithUndefined = false;
  std::vector<TItem> Items;
  std::string Lines;
  bool Undefined() override { return WithUndefined; }
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD, qk::DWORD textHigh, const char* text, qk::DWORD hintHigh,
            const char* hint, std::uint64_t attributes, qk_desc::TExclusiveAttributes, qk::DWORD, const char*,
            view::CView*) override {
    Items.push_back({token, std::string(text, ::strnlen(text, textHigh + 1)),
                     std::string(hint, ::strnlen(hint, hintHigh + 1)), attributes});
  }
  void AddText(const char* text, qk::DWORD length) override { Lines.append(text, length); }
};

// A number as the system's converter writes it with 6 and with 15 digits.
std::string SixDigits(double x) {
  char s[64] = "";
  bool ok = false;
  rtbase::LngRealToStr(6, false, x, sizeof s - 1, s, ok);
  return s;
}
std::string FifteenDigits(double x) {
  char s[64] = "";
  bool ok = false;
  rtbase::LngRealToStr(15, false, x, sizeof s - 1, s, ok);
  return s;
}

// Under parallel, an activation while the group is drawn in several passes
// waits for nothing: its visibility is written at once under the
// instrument's lock, its values go to the pending copies that the group
// takes after the picture. A scale below zero is 0 with one log entry
// naming the instrument.
TEST_F(Section3D, UnderParallelADrawnGroupsVisibilityWaitsForNothingAndANegativeScaleIsLogged) {
  CPlacedCompiler c;
  CTestCube* cube = CompiledCube(c, "    synchronization = parallel;\n"
                                    "    group item name = 'cube'; visibility = 1 > 2;\n"
                                    "      scale x = -2; end_scale; end_item; end_group;");
  ASSERT_NE(cube, nullptr);
  glview::CGroup* g = cube->Cube;
  // The log entries go to the core's sink, where the test reads them.
  qk_main::CProjectManager* manager = qk_main::GetProjectManager();
  qk_main::SetProjectManager(nullptr);
  qk_main::TakeLogEntries();
  g->StateBits |= 1u << qk_3d::gsRenderMark;  // being drawn in several passes
  std::atomic<bool> held{false}, release{false}, evaluated{false};
  // The render thread's part: SelectCS held for the whole picture.
  std::thread render([&] {
    qk_3d::EnterSelectCS();
    held = true;
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    qk_3d::LeaveSelectCS();
  });
  EXPECT_TRUE(testkit::WaitFor("the picture under way", [&] { return held.load(); }, 2000));
  std::thread step([&] {
    cube->EvaluateExprList();
    evaluated = true;
  });
  EXPECT_TRUE(testkit::WaitFor("the activation, the picture still under way", [&] { return evaluated.load(); }, 2000));
  const bool hiddenDuringThePicture = (g->OptionsBits >> glview::goHidden) & 1u;
  const float scaleDuringThePicture = g->Scale.x;
  release = true;
  step.join();
  render.join();
  EXPECT_TRUE(hiddenDuringThePicture);
  EXPECT_EQ(scaleDuringThePicture, 1);
  qk::BOOLEAN changed = qk::FALSE_;
  g->UpdatePaintData(&changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(g->Scale.x, 0);
  EXPECT_TRUE((g->OptionsBits >> glview::goHidden) & 1u);
  g->StateBits &= ~(1u << qk_3d::gsRenderMark);
  const std::string scaleEntry = std::string(cube->Name.Text) + " - " + qk_3d_::_Scaling_factor_cannot_be_negative;
  std::vector<std::string> texts;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries()) texts.push_back(e.Text);
  qk_main::SetProjectManager(manager);
  EXPECT_EQ(texts, std::vector<std::string>{scaleEntry});
}

// Under lock_on_collision, an activation while the group is drawn waits
// for the picture: its values are written once the render thread lets go
// of the select lock, straight into the group and not to the pending
// copies; the visibility is written at once.
TEST_F(Section3D, UnderLockOnCollisionADrawnGroupsValuesWaitForThePictureAndGoStraightIn) {
  CPlacedCompiler c;
  CTestCube* cube = CompiledCube(c, "    synchronization = lock_on_collision;\n"
                                    "    group item name = 'cube'; visibility = 1 > 2;\n"
                                    "      scale x = 3; end_scale; end_item; end_group;");
  ASSERT_NE(cube, nullptr);
  glview::CGroup* g = cube->Cube;
  g->StateBits |= 1u << qk_3d::gsRenderMark;  // being drawn in several passes
  std::atomic<bool> held{false}, release{false}, evaluated{false};
  std::thread render([&] {
    qk_3d::EnterSelectCS();
    held = true;
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    qk_3d::LeaveSelectCS();
  });
  EXPECT_TRUE(testkit::WaitFor("the picture under way", [&] { return held.load(); }, 2000));
  std::thread step([&] {
    cube->EvaluateExprList();
    evaluated = true;
  });
  // While the picture is drawn the activation does not end.
  EXPECT_FALSE(testkit::WaitUntil([&] { return evaluated.load(); }, 200));
  EXPECT_TRUE(testkit::WaitFor("the hidden bit", [&] { return ((g->OptionsBits >> glview::goHidden) & 1u) != 0; },
                               2000));
  EXPECT_EQ(g->Scale.x, 1);
  release = true;
  step.join();
  render.join();
  EXPECT_TRUE(evaluated);
  EXPECT_EQ(g->Scale.x, 3);
  EXPECT_EQ(g->PendingMask, 0u);
  g->StateBits &= ~(1u << qk_3d::gsRenderMark);
}

// A visibility whose evaluation fails (the compiler takes only boolean
// expressions; a fault while one is evaluated leaves no boolean) is a
// run-time error named "Chyba při vyhodnocení výrazu" with the
// instrument's name, and the group is shown.
TEST_F(Section3D, AVisibilityThatGivesNoBooleanIsARuntimeErrorAndShowsTheGroup) {
  CPlacedCompiler refused;
  EXPECT_FALSE(refused.Compile(CubeApp("    group item name = 'cube'; visibility = 3; end_item; end_group;")));
  EXPECT_EQ(refused.FirstMessage(), w32::Cp1250ToUtf8(qk_expr_::_Type_collision_boolean));
  CPlacedCompiler c;
  ASSERT_TRUE(c.Compile("var\n  zero : real {init_value = 0};\nend_var;\n" +
                        CubeApp("    group item name = 'cube'; visibility = 1 / zero > 2; end_item; end_group;")))
      << c.FirstMessage();
  CTestCube* cube = Cube(c);
  ASSERT_NE(cube, nullptr);
  qk_main::CProjectManager* manager = qk_main::GetProjectManager();
  qk_main::SetProjectManager(nullptr);
  qk_main::TakeLogEntries();
  cube->Cube->OptionsBits |= 1u << glview::goHidden;
  cube->EvaluateExprList();
  std::vector<std::string> texts;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries()) texts.push_back(e.Text);
  qk_main::SetProjectManager(manager);
  EXPECT_FALSE((cube->Cube->OptionsBits >> glview::goHidden) & 1u);
  const std::string error = std::string(qk_err_::_Evaluate) + ", " + cube->Name.Text;
  EXPECT_EQ(std::count(texts.begin(), texts.end(), error), 1) << ::testing::PrintToString(texts);
}

TEST_F(Section3D, ValuesAreDescribedWithSixSignificantDigits) {
  CPlacedCompiler c;
  ASSERT_TRUE(c.Compile(CubeApp(""))) << c.FirstMessage();
  CTestCube* cube = Cube(c);
  ASSERT_NE(cube, nullptr);
  CRecordingEnumerator e;
  const qk_3d::TCardVertex literals{qk_vinst::kLiteralConst, qk_vinst::kLiteralConst, qk_vinst::kLiteralConst};
  // A vertex is always described; literals that are not defined give the
  // keyword no attributes.
  cube->DescribeKeywordEquVertex(&e, 4, "origin", 0, "", false, glview::TVertex{1.23456789f, 2, -0.5f}, literals);
  ASSERT_EQ(e.Items.size(), 7u);
  EXPECT_EQ(e.Items[0].Token, qk_desc::stKeyword);
  EXPECT_EQ(e.Items[0].Attributes, 0u);
  EXPECT_EQ(e.Items[1].Text, " = ");
  EXPECT_EQ(e.Items[2].Text, SixDigits(1.23456789f));
  EXPECT_NE(e.Items[2].Text, FifteenDigits(1.23456789f));
  EXPECT_EQ(e.Items[2].Hint, "X :");
  EXPECT_EQ(e.Items[2].Attributes, qk_3d::kAttrVertexComponent);
  EXPECT_EQ(e.Items[3].Text, ",");
  EXPECT_EQ(e.Items[6].Text, "-0.5");
  EXPECT_EQ(e.Items[6].Attributes, qk_3d::kAttrLastVertexComponent);
  // A real that is not defined is left out unless undefined ones are asked.
  e.Items.clear();
  cube->DescribeKeywordEquGLReal(&e, 4, "angle", 0, "", false, 12.3456789, qk_vinst::kLiteralConst);
  EXPECT_TRUE(e.Items.empty());
  e.WithUndefined = true;
  cube->DescribeKeywordEquGLReal(&e, 4, "angle", 0, "", false, 12.3456789, qk_vinst::kLiteralConst);
  ASSERT_EQ(e.Items.size(), 3u);
  EXPECT_EQ(e.Items[0].Attributes, 0u);
  e.Items.clear();
  // A pane's value: the defined bit on the keyword and on the value.
  view::CView pane;
  cube->DescribeKeywordEquEditPane(&e, 4, "color", 0, "", 4, "1, 2", true, &pane);
  ASSERT_EQ(e.Items.size(), 3u);
  EXPECT_EQ(e.Items[0].Attributes, qk_3d::kAttrDefined);
  EXPECT_EQ(e.Items[2].Token, qk_desc::stSheetPane);
  EXPECT_EQ(e.Items[2].Text, "1, 2");
  EXPECT_EQ(e.Items[2].Attributes, qk_3d::kAttrLoneValue | qk_3d::kAttrDefined);
  e.Items.clear();
  cube->DescribeKeywordEquGLReal(&e, 4, "angle", 0, "", true, 12.3456789, qk_vinst::kLiteralConst);
  ASSERT_EQ(e.Items.size(), 3u);
  EXPECT_EQ(e.Items[0].Attributes, qk_3d::kAttrDefined);
  EXPECT_EQ(e.Items[2].Token, qk_desc::stNumber);
  EXPECT_EQ(e.Items[2].Text, SixDigits(12.3456789));
  EXPECT_NE(e.Items[2].Text, FifteenDigits(12.3456789));
  EXPECT_EQ(e.Items[2].Attributes, qk_3d::kAttrLoneValue);
}

TEST_F(ValueObjects3D, EachFormWrittenAndReadAgainIsTheSame) {
  const char* const forms[] = {
      "2 * 3.5",
      "limit_interpolator { source = 4; lowmap = 0, 10; highmap = 100, 20; }",
      "value_interpolator { source = 1.5; map = 0, 0; map = 1, 10.123456789012345; map = 2, 20; }",
  };
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    CPlacedCompiler first;
    qk_3de::CValueObject* value = Read(first, form);
    ASSERT_NE(value, nullptr) << first.FirstMessage();
    ASSERT_TRUE(first.Errors.empty()) << first.Errors[0];
    CRecordingEnumerator written;
    ASSERT_TRUE(value->Write(cube_, &written, 0, "x"));
    const double once = value->Evaluate(cube_);
    // The written entry without its name and its closing ";" is the form.
    std::string text = written.Lines;
    ASSERT_EQ(text.rfind("x = ", 0), 0u) << text;
    text = text.substr(4);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    ASSERT_EQ(text.back(), ';') << text;
    text.pop_back();
    CPlacedCompiler second;
    qk_3de::CValueObject* again = Read(second, text);
    ASSERT_NE(again, nullptr) << second.FirstMessage() << "\n" << text;
    EXPECT_TRUE(second.Errors.empty()) << second.Errors[0];
    EXPECT_EQ(again->GetKind(), value->GetKind());
    EXPECT_NEAR(again->Evaluate(cube_), once, 1e-12 * std::fabs(once));
    CRecordingEnumerator rewritten;
    again->Write(cube_, &rewritten, 0, "x");
    EXPECT_EQ(rewritten.Lines, written.Lines);
  }
}

// The lights of the cube read from its "light" entries: what is defined,
// what counts as given, and the soft-shadow values.
TEST_F(Section3D, LightEntriesDefineLightsAndMarkOnlyThoseThatDifferFromTheDefaults) {
  {
    CPlacedCompiler c;
    ASSERT_TRUE(c.Compile(CubeApp("    light end_light;"))) << c.FirstMessage();
    CTestCube* cube = Cube(c);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->Light.GetNumEnabledLights(), 1);
    EXPECT_FALSE(cube->Light.IsAnyDefined());
  }
  CPlacedCompiler c;
  ASSERT_TRUE(c.Compile(CubeApp("    light\n"
                                "      light1 position = 1, 1, 1, 0; diffuse = 0.8, 0.8, 0.8, 1;\n"
                                "        diffuse_number = 4; diffuse_space = 0.10001; end_light1;\n"
                                "      light2 ambient = 0.60009, 0.6, 0.6, 1; end_light2;\n"
                                "      light3 flares_disabled; end_light3;\n"
                                "    end_light;\n"
                                "    light light1 shadow_color = 0.2, 0.3, 0.4; end_light1; end_light;")))
      << c.FirstMessage();
  ASSERT_TRUE(c.Errors.empty()) << c.Errors[0];
  CTestCube* cube = Cube(c);
  ASSERT_NE(cube, nullptr);
  qk_3dm::CInstrumentLight& light = cube->Light;
  EXPECT_TRUE(light.IsDefined(1));
  EXPECT_TRUE(light.IsDefined(2));
  // Flares alone define nothing.
  EXPECT_FALSE(light.IsDefined(3));
  EXPECT_TRUE(light.IsFlaresDisabled(3));
  EXPECT_EQ(light.GetNumEnabledLights(), 3);
  EXPECT_EQ(light.Lights[1].DiffuseNumber, 4u);
  EXPECT_FLOAT_EQ(light.Lights[1].DiffuseSpace, 0.10001f);
  // The second entry adds to the first.
  EXPECT_FLOAT_EQ(light.Lights[1].Position[3], 0.0f);
  EXPECT_FLOAT_EQ(light.Lights[1].ShadowColor[2], 0.4f);
  const std::uint64_t expected[] = {0, qk_3d::kAttrDefined, 0, 0, 0, 0, 0, 0, 0};
  for (std::uint32_t i = 0; i < std::size(expected); ++i) {
    std::uint64_t a = 99;
    light.MakeIAttr(i, &a);
    EXPECT_EQ(a, expected[i]) << "light " << i;
  }
  EXPECT_TRUE(light.IsAnyDefined());
}

// The material entries: clamped values, applied to the class's materials
// by name when the section is read; a name the class lacks stops there.
TEST_F(Section3D, MaterialEntriesAreClampedAndAppliedByNameUpToTheFirstMissingOne) {
  {
    CPlacedCompiler c;
    ASSERT_TRUE(c.Compile(CubeApp("    material item name = 'cube'; diffuse = -0.5, 2, 0.25, 1;"
                                  " shininess = 0.5; transparency_gamma = 3; texture_filter = nearest;"
                                  " end_item; end_material;")))
        << c.FirstMessage();
    CTestCube* cube = Cube(c);
    ASSERT_NE(cube, nullptr);
    const glview::CMaterial& m = cube->CubeMaterial;
    EXPECT_FLOAT_EQ(m.Diffuse[0], 0.5f);
    EXPECT_FLOAT_EQ(m.Diffuse[1], 1.0f);
    EXPECT_FLOAT_EQ(m.Diffuse[2], 0.25f);
    EXPECT_FLOAT_EQ(m.Shininess, 64.0f);
    EXPECT_EQ(m.TransparencyGamma, 1.0);
    EXPECT_EQ(m.TextureFilter, glview::kFilterNearest);
    // The list keeps the entry for the inspector.
    ASSERT_NE(cube->MatList.first, nullptr);
  }
  CPlacedCompiler c;
  EXPECT_FALSE(c.Compile(CubeApp("    material item name = 'cube'; shininess = 2; end_item;\n"
                                 "      item name = 'wheel'; end_item;\n"
                                 "      item name = 'ball'; shininess = -1; end_item; end_material;")));
  EXPECT_EQ(c.FirstMessage(), "Materiál wheel nebyl v tomto přístroji nalezen");
}

// What the procedure browser lists: the mouse click event, the methods
// with ids in their order, the animation timer event last.
class CListedProcedures : public qk_desc::CProcedureEnumerator {
 public:
  struct TEntry {
    std::string Signature, Names;
    qk::DWORD Kind;
    bool Implemented;
  };
  std::vector<TEntry> Entries;  // Kind: the set of kinds, one bit each
  void EnumeratedSignature2(bool implemented, qk::DWORD kinds, qk::DWORD sigHigh, const char* signature,
                            qk::DWORD namesHigh, const char* names, const vdstr::TDStringA*, void*) override {
    Entries.push_back({std::string(signature, rtbase::StrLength(sigHigh, signature)),
                       std::string(names, rtbase::StrLength(namesHigh, names)), kinds, implemented});
  }
};

TEST_F(Section3D, MethodsAreListedAndFoundByTheirSignaturesWithTheirIds) {
  CPlacedCompiler c;
  ASSERT_TRUE(c.Compile(CubeApp(""))) << c.FirstMessage();
  CTestCube* cube = Cube(c);
  ASSERT_NE(cube, nullptr);
  CListedProcedures listed;
  cube->DescribeProcedures(qk_vinst::dpEvents | qk_vinst::dpMethods | qk_vinst::dpUnimplementedEvents, &listed);
  // The base's entries first, then the click event, the 121 methods (the
  // twelve volumetric-shadow ones after the planar-shadow ones) and the
  // timer event last.
  const auto& all = listed.Entries;
  std::size_t click = 0;
  while (click < all.size() && all[click].Signature != "On3DMouseClick#s") ++click;
  ASSERT_EQ(all.size(), click + 123);
  EXPECT_EQ(all[click].Names, "GroupName");
  EXPECT_EQ(all[click].Kind, 1u << qk_desc::pekEvent);
  EXPECT_FALSE(all[click].Implemented);
  EXPECT_EQ(all[click + 1].Signature, "GetSpace#&R&R&R");
  EXPECT_EQ(all[click + 1].Names, "X Y Z");
  EXPECT_EQ(all[click + 81].Signature, "EnablePlanarShadowsHierarchy#C");
  const char* const volumetric[] = {"DisableVolumetricShadows#", "DisableVolumetricShadows#s",
                                    "DisableVolumetricShadows#C", "DisableVolumetricShadowsHierarchy#",
                                    "DisableVolumetricShadowsHierarchy#s", "DisableVolumetricShadowsHierarchy#C",
                                    "EnableVolumetricShadows#", "EnableVolumetricShadows#s",
                                    "EnableVolumetricShadows#C", "EnableVolumetricShadowsHierarchy#",
                                    "EnableVolumetricShadowsHierarchy#s", "EnableVolumetricShadowsHierarchy#C"};
  for (std::size_t i = 0; i < std::size(volumetric); ++i) {
    EXPECT_EQ(all[click + 82 + i].Signature, volumetric[i]);
    EXPECT_EQ(all[click + 82 + i].Names, i % 3 == 0 ? "" : i % 3 == 1 ? "GroupName" : "Handle");
  }
  EXPECT_EQ(all[click + 94].Signature, "GetBoundingBoxPosition#&R&R&R&R&R&R");
  EXPECT_EQ(all[click + 121].Signature, "GetLocationScale#&R&R&R");
  EXPECT_EQ(all.back().Signature, "OnAnimationTimer#");
  for (std::size_t i = click + 1; i <= click + 121; ++i) {
    EXPECT_EQ(all[i].Kind, 1u << qk_desc::pekMethod) << all[i].Signature;
    EXPECT_TRUE(all[i].Implemented) << all[i].Signature;
  }
  struct TId {
    const char* Signature;
    qk::DWORD Id;
  };
  const TId ids[] = {{"GetSpace#&R&R&R", 4096},      {"Hidden#s", 4099},           {"Translate#CRRR", 4118},
                     {"RegisterGroup#ss", 4128},     {"EnablePlanarShadowsHierarchy#C", 4176},
                     {"GetBoundingBoxPosition#&R&R&R&R&R&R", 4189}, {"GetLocationScale#&R&R&R", 4216},
                     {"DisableVolumetricShadows#", qk_vinst::kNoMethod}, {"EnableVolumetricShadowsHierarchy#C", qk_vinst::kNoMethod}};
  for (const TId& k : ids) {
    char declared[256] = "";
    EXPECT_EQ(cube->GetIdOfName(qk::DWORD(std::strlen(k.Signature)), k.Signature, false, sizeof declared - 1, declared),
              k.Id)
        << k.Signature;
  }
  // An id in the gap runs nothing and says nothing.
  char err[64] = "x";
  qk_def::TValue result{};
  EXPECT_FALSE(cube->Invoke(4180, nullptr, result, sizeof err - 1, err));
  EXPECT_STREQ(err, "");
}

// The 3D entries written back by the source writer read as they were:
// the lights that differ from the defaults, the switches, the modes and
// the synchronization; a default light is not written.
TEST_F(Section3D, LightsSwitchesAndModesWrittenBackReadTheSame) {
  const std::string app = CubeApp(
      "    light light1 position = 1, 1, 1, 0; diffuse = 0.8, 0.8, 0.8, 1; diffuse_number = 4;"
      " diffuse_space = 0.25; flares_disabled; end_light1;\n"
      "      light2 ambient = 0.6, 0.6, 0.6, 1; end_light2; end_light;\n"
      "    disable_planar_shadows; disable_launch_repaint; synchronization = lock;\n"
      "    group_selection_mode = skip; bounding_box_mode = axis_aligned;");
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(app);
  ASSERT_TRUE(trip.Ok) << trip.Message;
  EXPECT_EQ(trip.First, trip.Second);
  EXPECT_TRUE(vi_basic_test::HasLineOf(trip.First, "light1")) << trip.First;
  EXPECT_EQ(trip.First.find("light2"), std::string::npos) << trip.First;
  EXPECT_EQ(trip.First.find("light0"), std::string::npos) << trip.First;
  CPlacedCompiler first, again;
  ASSERT_TRUE(first.Compile(app)) << first.FirstMessage();
  ASSERT_TRUE(again.Compile(trip.First)) << again.FirstMessage();
  ASSERT_TRUE(again.Errors.empty()) << again.Errors[0];
  CTestCube* a = Cube(first);
  CTestCube* b = Cube(again);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const glview::TLightEntry& la = a->Light.Lights[1];
  const glview::TLightEntry& lb = b->Light.Lights[1];
  EXPECT_TRUE(lb.Defined);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(lb.Position[i], la.Position[i]);
    EXPECT_FLOAT_EQ(lb.Diffuse[i], la.Diffuse[i]);
  }
  EXPECT_EQ(lb.DiffuseNumber, 4u);
  EXPECT_FLOAT_EQ(lb.DiffuseSpace, 0.25f);
  EXPECT_TRUE(lb.FlaresDisabled);
  EXPECT_TRUE(b->Has3DState(qk_3d::s3DisableLaunchRepaint));
  EXPECT_TRUE(b->Has3DState(qk_3d::s3SyncLock));
  EXPECT_TRUE((b->PGroupNode->OptionsBits >> glview::goNoOption15Passes) & 1u);
  EXPECT_EQ(b->PGroupNode->SelectionMode5, glview::smSkip);
  EXPECT_EQ(b->PGroupNode->BoundingBox.Mode, 1u);
}

}  // namespace
