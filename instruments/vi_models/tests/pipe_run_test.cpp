// The pipes and the elbow in an application compiled by the real compiler
// and run by the basic instruments' test host: the events for TRUE, TRUE,
// FALSE, the pictures dark and lit against their goldens, the flow moved
// by one timer step (toward -x on gl_pipe, +y on gl_vertical_pipe, round
// the bend on the elbow), and a pipe of 50 frames on lists of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "solid_app.h"
#include "views/vcore.h"
#include "vi_elbow/elbow.h"
#include "vi_pipe/pipe.h"

namespace {

using vi_pipe::CGLPipe;

class PipesApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_models.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_models_pipes");
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("pipes_run.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
  CGLPipe* Pipe(const std::string& name) { return static_cast<CGLPipe*>(Find(name)); }
  // One timer step of the flow, then the new frame drawn.
  QImage Step(CGLPipe* pipe) {
    vcore::TEvent tick{};
    tick.Kind = vcore::evTimer;
    pipe->ReceiveEvent(&tick);
    EXPECT_TRUE(Settle({pipe}));
    return Picture(pipe);
  }
};

// The shift d (within limit) that best carries picture a onto picture b
// along x (b(x, y) = a(x + d, y)) or along y, over the middle of the picture.
int BestShift(const QImage& a, const QImage& b, bool alongX, int limit) {
  int best = 0;
  double bestCost = -1.0;
  const int w = a.width(), h = a.height();
  for (int d = -limit; d <= limit; ++d) {
    double cost = 0.0;
    int count = 0;
    for (int y = h / 4; y < h - h / 4; ++y)
      for (int x = w / 4; x < w - w / 4; ++x) {
        const int ax = alongX ? x + d : x, ay = alongX ? y : y + d;
        if (ax < 0 || ax >= w || ay < 0 || ay >= h) continue;
        const QRgb p = a.pixel(ax, ay), q = b.pixel(x, y);
        cost += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                std::abs(qBlue(p) - qBlue(q));
        ++count;
      }
    if (count == 0) continue;
    cost /= count;
    if (bestCost < 0.0 || cost < bestCost) {
      bestCost = cost;
      best = d;
    }
  }
  return best;
}

// OnOutput every time, OnOutputChanged on a change: TRUE, TRUE, FALSE give
// three and two.
TEST_F(PipesApp, EventsFollowTheValues) {
  const std::vector<std::string> expected = {
      "pev true",       "pev OnOutput true",  "pev OnOutputChanged true",
      "pev true again", "pev OnOutput true",  "pev false",
      "pev OnOutput false", "pev OnOutputChanged false", "end"};
  std::vector<std::string> lines;
  for (const std::string& l : host_.DebugLines)
    if (l.rfind("pev", 0) == 0 || l == "end") lines.push_back(l);
  EXPECT_EQ(lines, expected);
}

// Dark and lit, the lit animated ones with the flow band of frame 9 (the
// last, where a new value starts), the static lit pipe plain.
TEST_F(PipesApp, PicturesAreTheOffAndOnMaterials) {
  ExpectPictures("pipe_", {"poff", "pon", "pst", "voff", "von", "eoff", "eon"});
  for (const char* name : {"poff", "pon", "voff", "von"}) {
    CGLPipe* p = Pipe(name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->PGroupNode->OptionsBits & vi_pipe::kPipeRootOptions, vi_pipe::kPipeRootOptions)
        << name;
  }
  EXPECT_EQ(Pipe("eon")->PGroupNode->OptionsBits & vi_pipe::kPipeRootOptions, 0u);
  // Running, only "on" holds the flow band (while edited both hold the
  // arrows: the development environment's test).
  EXPECT_TRUE(Pipe("poff")->OnMaterial.IsImage());
  EXPECT_FALSE(Pipe("poff")->OffMaterial.IsImage());
  EXPECT_EQ(Pipe("pon")->Lists.Ids.size(), 10u);
  EXPECT_EQ(Pipe("pst")->Lists.Ids.size(), 1u);
}

// One timer step moves the band by a tenth of the length: toward -x on the
// pipe, toward +y (up in the picture) on the vertical pipe; the elbow's
// band moves too, and after ten steps each picture is the first again.
TEST_F(PipesApp, OneTimerStepMovesTheFlow) {
  struct TCase {
    const char* Name;
    bool AlongX;
  };
  for (const TCase& c : {TCase{"pon", true}, TCase{"von", false}}) {
    CGLPipe* p = Pipe(c.Name);
    ASSERT_NE(p, nullptr) << c.Name;
    ASSERT_TRUE(Settle({p}));
    const QImage first = Picture(p);
    const QImage next = Step(p);
    // 120 pixels of length, ten frames: 12 pixels a step.
    const int d = BestShift(first, next, c.AlongX, 20);
    EXPECT_GE(d, 10) << c.Name;
    EXPECT_LE(d, 14) << c.Name;
    QImage last = next;
    for (int k = 1; k < 10; ++k) last = Step(p);
    std::int64_t differ = 0;
    EXPECT_TRUE(vtest::SameImage(last, first, qkgl_test::k3DChannelTolerance, 0.0, &differ))
        << c.Name << ": " << differ;
  }
  CGLPipe* e = Pipe("eon");
  ASSERT_TRUE(Settle({e}));
  const QImage before = Picture(e);
  const QImage after = Step(e);
  std::int64_t differ = 0;
  EXPECT_FALSE(vtest::SameImage(before, after, qkgl_test::k3DChannelTolerance, 0.0, &differ));
  EXPECT_GT(differ, 100);
}

// A pipe of 50 frames: its frame keys would wrap onto other pipes' keys,
// so it draws 50 lists of its own, each its own frame.
TEST_F(PipesApp, FiftyFramesDrawListsOfTheirOwn) {
  CGLPipe* p = Pipe("p50");
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(Settle({p}));
  EXPECT_TRUE(p->Lists.Own);
  ASSERT_EQ(p->Lists.Ids.size(), 50u);
  const std::set<qk::DWORD> ids(p->Lists.Ids.begin(), p->Lists.Ids.end());
  EXPECT_EQ(ids.size(), 50u);
  EXPECT_EQ(ids.count(0u), 0u);
  const QImage first = Picture(p);
  const QImage next = Step(p);
  // 120 pixels, 50 frames: about 2.4 pixels a step toward -x.
  const int d = BestShift(first, next, true, 6);
  EXPECT_GE(d, 2);
  EXPECT_LE(d, 3);
  EXPECT_FALSE(Pipe("von")->Lists.Own);
}

} // namespace
