// The particle engine's arithmetic with the runtime's generator seeded:
// the smoke's emission rhythm, ring cursor and source sprite, the plume's
// emission point, the fire's core and outer flames and its fade-out, the
// sparkle's throws, the blast's restart and fade, the speeds, fall and
// growth of the blast and the sparks, the billboard's single
// particle, and the counts and cursors that must never lead outside the
// buffers (under ASan). The engine is compiled into this program; it
// loads no texture here (there is no library module), which leaves every
// texture name 0 as a texture that does not load would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "rtbase/random.h"
#include "vi_particles/engine.h"
#include "vi_particles/library.h"

w32::HMODULE vi_particles::HThisDLLInstance = nullptr;

namespace {

using vi_particles::CParticles;

constexpr std::uint32_t kSim = glpart::kParticleArray1;
constexpr std::uint32_t kShown = glpart::kParticleArray2;
const glview::TRGBA kGrey{0.75f, 0.75f, 0.75f, 1.0f};
const glview::TVertex kExtent{200, 600, 200};

class Engine : public ::testing::Test {
protected:
  void SetUp() override { rtbase::RandomSeed(20261230); }
  CParticles e;
};

TEST_F(Engine, SmokeOneEmitsEveryNinthStepAndWalksTheRingDownwardsPastZero) {
  const std::uint32_t N = 6;
  e.InitSmoke1(N, 8, 30, kGrey, {0, -270, 0}, kExtent, 1.0);
  std::vector<std::uint32_t> emittedAt, cursors;
  for (std::uint32_t step = 1; step <= 9 * 12; ++step) {
    e.UpdateSmokeParticles1(kSim, 0, 0);
    if (e.stepCounter == 0) {
      emittedAt.push_back(step);
      cursors.push_back(e.cursor);
    }
  }
  ASSERT_EQ(emittedAt.size(), 12u);
  for (std::size_t k = 1; k < emittedAt.size(); ++k) EXPECT_EQ(emittedAt[k] - emittedAt[k - 1], 9u);
  const std::vector<std::uint32_t> ring = {5, 4, 3, 2, 1, 5, 4, 3, 2, 1, 5, 4};
  EXPECT_EQ(cursors, ring);
  // Particle 0 is never a puff: without the source it stays invisible.
  EXPECT_EQ(e.particles1[0].life, 0.0f);
  EXPECT_EQ(e.particles1[0].color.a, 0.0f);
}

TEST_F(Engine, SmokeSourceFadesInByItsStepUpToPointEight) {
  const std::uint32_t S = 8;
  e.InitSmoke1(10, S, 30, kGrey, {0, -270, 0}, kExtent, 1.0);
  const float step = 0.8f / float(S + 1);
  for (int k = 1; k <= 12; ++k) {
    e.UpdateSmokeParticles1(kSim, 0, 1);
    EXPECT_EQ(e.particles1[0].life, 1.0f);
    EXPECT_NEAR(e.particles1[0].color.a, std::min(0.8f, k * step), 1e-5f) << k;
  }
  // Fading out, the source loses the same step again.
  e.UpdateSmokeParticles1(kSim, 1, 1);
  EXPECT_NEAR(e.particles1[0].color.a, 0.8f - step, 1e-5f);
  e.UpdateSmokeParticles1(kSim, 0, 0);
  EXPECT_EQ(e.particles1[0].life, 0.0f);
}

TEST_F(Engine, ThePlumeIsEmittedAtTheOriginsHeightNearTheAxisWhateverItsX) {
  const glview::TVertex A{50, -80, 0};
  for (const bool fire : {false, true}) {
    CParticles p;
    if (fire)
      p.InitFire2(12, 12, 20, kGrey, A, kExtent, 1.0);
    else
      p.InitSmoke2(12, 8, 50, kGrey, A, kExtent, 1.0);
    for (int k = 0; k < 30; ++k) {
      const std::uint32_t emitted = p.cursor;
      p.UpdateSmokeParticles2(kSim, 0);
      const glpart::CParticle& q = p.particles1[emitted];
      EXPECT_EQ(q.position.y, A.y);
      EXPECT_LE(std::fabs(q.position.x), 0.005f * kExtent.x);
      EXPECT_EQ(q.life, 1.0f);
      EXPECT_FLOAT_EQ(q.color.a, 0.25f);
    }
  }
}

TEST_F(Engine, FireOneOfTwentyTwoHasACoreOfZeroToElevenAndOuterFlamesAbove) {
  const glview::TVertex A{0, -50, 0};
  e.InitFire1(22, 12, 60, kGrey, A, kExtent, 0, 1.0);
  e.UpdateFireParticles1(kSim, 0, 1, 0);
  for (std::uint32_t i = 0; i < 22; ++i) {
    const glpart::CParticle& p = e.particles1[i];
    const bool core = i <= 11;
    // Core flames start at the origin's height, outer ones at 0 and half
    // the size.
    EXPECT_EQ(p.position.y, core ? A.y : 0.0f) << i;
    EXPECT_EQ(p.size < 60 * 0.6f, !core) << i;
    EXPECT_FLOAT_EQ(p.velocity.y, (kExtent.y / 12) * (core ? 0.2f : 0.4f)) << i;
  }
}

TEST_F(Engine, AFireFadingOutBringsNoFlameInAndKeepsDarkFlamesDark) {
  e.InitFire1(22, 12, 60, kGrey, {0, -50, 0}, kExtent, 0, 1.0);
  for (int k = 0; k < 40; ++k) e.UpdateFireParticles1(kSim, 0, 0, 0);
  std::vector<float> before(22);
  for (int k = 0; k < 60; ++k) {
    for (std::uint32_t i = 0; i < 22; ++i) before[i] = e.particles1[i].color.a;
    e.UpdateFireParticles1(kSim, 1, 0, 0);
    for (std::uint32_t i = 0; i < 22; ++i) {
      EXPECT_LE(e.particles1[i].color.a, before[i]) << "step " << k << " particle " << i;
      EXPECT_EQ(e.particles1[i].fadingIn, 0) << i;
    }
  }
  for (std::uint32_t i = 0; i < 22; ++i) EXPECT_EQ(e.particles1[i].color.a, 0.0f) << i;
}

TEST_F(Engine, TheBlastRestartsFromTheCentreAndFadesInItsSteps) {
  const glview::TVertex A{3, 4, 5};
  e.InitBlast(6, 12, 5, kGrey, A, kExtent, vi_particles::kEffectLook2, 1.0);
  for (int restart = 0; restart < 2; ++restart) {
    e.UpdateBlastParticles(kSim, 0);
    for (std::uint32_t i = 0; i < 6; ++i) {
      EXPECT_EQ(e.particles1[i].position.x, A.x);
      EXPECT_EQ(e.particles1[i].position.y, A.y);
      EXPECT_EQ(e.particles1[i].position.z, A.z);
      EXPECT_FLOAT_EQ(e.particles1[i].color.a, 0.8f);
    }
    for (int k = 0; k < 11; ++k) e.UpdateBlastParticles(kSim, 1);
    EXPECT_GT(e.particles1[0].color.a, 0.0f);
  }
  e.UpdateBlastParticles(kSim, 1);
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_NEAR(e.particles1[i].color.a, 0.0f, 1e-5f);
}

TEST_F(Engine, SparkleThrowsItsStepsWorthOfSparksAndEachFadesInTwentyFourSteps) {
  e.InitSparkle(120, 5, 12, kGrey, {0, 0, 0}, kExtent, vi_particles::kEffectLook1, 1.0);
  for (std::uint32_t k = 1; k <= 24; ++k) {
    e.UpdateSparkleParticles(kSim, 0);
    std::uint32_t thrown = 0;
    for (std::uint32_t i = 0; i < 120; ++i) thrown += e.particles1[i].life == 1.0f;
    EXPECT_EQ(thrown, 5 * k);
  }
  // The first sparks are dark now, just as their slots are thrown again
  // (the spark at the cursor, 0, waits there unmoved).
  EXPECT_EQ(e.cursor, 0u);
  EXPECT_NEAR(e.particles1[1].color.a, 0.0f, 1e-4f);
  EXPECT_NEAR(e.particles1[0].color.a, 0.8f - 23 * (0.8f * 5 / 120), 1e-4f);
  e.UpdateSparkleParticles(kSim, 1);
  EXPECT_EQ(e.particles1[0].life, 0.0f);
}

float Length(const glview::TVertex& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A blast flies straight out of its centre at 0.18 of the width over its
// steps and grows by half the width meanwhile; a spark is thrown from the
// source at 0.4 to 0.8 of the width per N/S steps, falls by its gravity
// and grows by 0.005 of the width per N steps.
TEST_F(Engine, BlastAndSparksMoveAtTheirSpeedsFallAndGrow) {
  const glview::TVertex A{3, 4, 5};
  const float size = 5;
  const std::uint32_t S = 12;
  e.InitBlast(6, S, size, kGrey, A, kExtent, vi_particles::kEffectLook1, 1.0);
  e.UpdateBlastParticles(kSim, 0);
  std::vector<glview::TVertex> velocity;
  for (std::uint32_t i = 0; i < 6; ++i) {
    velocity.push_back(e.particles1[i].velocity);
    EXPECT_NEAR(Length(velocity[i]), kExtent.x / S * 0.18f, 1e-4f) << i;
  }
  for (std::uint32_t k = 1; k <= S; ++k) e.UpdateBlastParticles(kSim, 1);
  for (std::uint32_t i = 0; i < 6; ++i) {
    const glview::TVertex& p = e.particles1[i].position;
    EXPECT_NEAR(p.x, A.x + S * velocity[i].x, 1e-3f) << i;
    EXPECT_NEAR(p.y, A.y + S * velocity[i].y, 1e-3f) << i;
    EXPECT_NEAR(p.z, A.z + S * velocity[i].z, 1e-3f) << i;
    EXPECT_NEAR(e.particles1[i].size, size + kExtent.x * 0.5f, 1e-3f) << i;
  }
  e.DisposeData();

  const std::uint32_t N = 120, thrown = 5;
  const float t = float(thrown) / N;
  e.InitSparkle(N, thrown, size, kGrey, A, kExtent, vi_particles::kEffectLook1, 1.0);
  e.UpdateSparkleParticles(kSim, 0);
  ASSERT_EQ(e.cursor, thrown);
  float slowest = 1e9f, fastest = 0;
  for (std::uint32_t i = 0; i < thrown; ++i) {
    const auto& p = e.particles1[i];
    // Thrown and moved once: gravity first, then the step.
    const glview::TVertex v{p.velocity.x, p.velocity.y + kExtent.y * 0.008f * t, p.velocity.z};
    const float speed = Length(v);
    slowest = std::min(slowest, speed);
    fastest = std::max(fastest, speed);
    EXPECT_GE(speed, 0.4f * kExtent.x * t - 1e-4f) << i;
    EXPECT_LE(speed, 0.8f * kExtent.x * t + 1e-4f) << i;
    EXPECT_NEAR(p.position.x, A.x + p.velocity.x, 1e-4f) << i;
    EXPECT_NEAR(p.position.y, A.y + p.velocity.y, 1e-4f) << i;
    EXPECT_NEAR(p.position.z, A.z + p.velocity.z, 1e-4f) << i;
    EXPECT_NEAR(p.size, size + kExtent.x * 0.005f / N, 1e-5f) << i;
  }
  EXPECT_LT(slowest, fastest) << "the speeds are drawn at random";
  // The next step pulls the same sparks down once more.
  const float vy = e.particles1[0].velocity.y, y = e.particles1[0].position.y;
  e.UpdateSparkleParticles(kSim, 0);
  EXPECT_NEAR(e.particles1[0].velocity.y, vy - kExtent.y * 0.008f * t, 1e-5f);
  EXPECT_NEAR(e.particles1[0].position.y, y + e.particles1[0].velocity.y, 1e-4f);
}

TEST_F(Engine, TheBillboardHoldsOneParticleInEachBuffer) {
  e.InitBillboard(100, kGrey, {0, 0, 0}, kExtent);
  EXPECT_EQ(e.count, 1u);
  ASSERT_NE(e.particles1, nullptr);
  ASSERT_NE(e.particles2, nullptr);
  EXPECT_EQ(e.particles2[0].life, 1.0f);
  EXPECT_EQ(e.particles2[0].size, 100.0f);
}

// Zero counts stand for one, a cursor of a larger effect before is brought
// into the new buffer, smoke with only its source sprite emits nothing,
// and a buffer number other than 1 or 2 changes nothing: ASan reports any
// particle touched outside its buffer.
TEST_F(Engine, CountsAndCursorsStayInsideTheBuffers) {
  e.InitSparkle(0, 0, 5, kGrey, {0, 0, 0}, kExtent, vi_particles::kEffectLook1, 1.0);
  EXPECT_EQ(e.count, 1u);
  EXPECT_EQ(e.stepInterval, 1u);
  e.UpdateSparkleParticles(kSim, 0);
  e.DisposeData();
  e.InitSparkle(120, 5, 5, kGrey, {0, 0, 0}, kExtent, vi_particles::kEffectLook2, 1.0);
  for (int k = 0; k < 7; ++k) e.UpdateSparkleParticles(kSim, 0);
  ASSERT_GE(e.cursor, 10u);
  e.DisposeData();
  e.InitSmoke2(10, 8, 50, kGrey, {0, -250, 0}, kExtent, 1.0);
  EXPECT_EQ(e.cursor, 0u);
  for (int k = 0; k < 25; ++k) e.UpdateSmokeParticles2(kSim, 0);
  EXPECT_LT(e.cursor, 10u);
  e.DisposeData();
  e.InitSmoke1(1, 8, 30, kGrey, {0, -270, 0}, kExtent, 1.0);
  for (int k = 0; k < 20; ++k) e.UpdateSmokeParticles1(kSim, k > 10, 1);
  EXPECT_EQ(e.cursor, 0u);
  e.DisposeData();
  e.InitFire1(1, 0, 60, kGrey, {0, -50, 0}, kExtent, 1, 1.0);
  e.InitFire1(2, 3, 60, kGrey, {0, -50, 0}, kExtent, 0, 1.0);
  for (int k = 0; k < 10; ++k) e.UpdateFireParticles1(kSim, 0, 0, 0);
  const glview::TVertex before = e.particles2[1].position;
  for (std::uint32_t buffer : {0u, 3u}) {
    e.UpdateFireParticles1(buffer, 0, 0, 0);
    e.UpdateSmokeParticles2(buffer, 0);
    e.UpdateBlastParticles(buffer, 1);
  }
  EXPECT_EQ(e.particles2[1].position.x, before.x);
  EXPECT_EQ(e.particles2[1].position.y, before.y);
}

// The same seed draws the same effect: the pictures of the tests repeat.
TEST_F(Engine, ASeededGeneratorRepeatsTheEffect) {
  const auto run = [] {
    rtbase::RandomSeed(7);
    CParticles p;
    p.InitSmoke1(26, 8, 30, kGrey, {0, -270, 0}, kExtent, 1.0);
    for (int k = 0; k < 50; ++k) p.UpdateSmokeParticles1(kSim, 0, 1);
    std::vector<float> xs;
    for (std::uint32_t i = 0; i < p.count; ++i) xs.push_back(p.particles1[i].position.x);
    return xs;
  };
  const std::vector<float> first = run();
  EXPECT_EQ(run(), first);
  float spread = 0;
  for (float x : first) spread += std::fabs(x);
  EXPECT_GT(spread, 0.0f);
}

} // namespace
