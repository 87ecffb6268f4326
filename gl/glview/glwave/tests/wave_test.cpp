// The wave grid: a drop's ripples against a plain implementation of the
// same recurrence, the phase, the clamps, pick names, the quiet mode,
// the dimensions refused and restored, the random drops' rhythm, and the
// drawn flag against its golden.
#include "glwave/wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "qkgl/gltest.h"

#include <GL/glu.h>

namespace {

using glwave::CWave;

// The ripple recurrence written out plainly over a (n + 1) x (n + 1) grid.
struct TPlainRipples {
  int n;
  float damping;
  std::vector<float> h, v;
  TPlainRipples(int size, float d) : n(size), damping(d), h((size + 1) * (size + 1)), v((size + 1) * (size + 1)) {}
  // Row by row, while a square CWave stores column by column; the tests compare through Node and
  // so do not depend on the layout.
  float& H(int c, int r) { return h[static_cast<std::size_t>(r * (n + 1) + c)]; }
  float& V(int c, int r) { return v[static_cast<std::size_t>(r * (n + 1) + c)]; }
  // The additions follow the order of UpdateWaterRipple term by term. Float sums depend on that
  // order, and the test compares for exact equality.
  void Step() {
    for (int r = 2; r <= n - 2; ++r)
      for (int c = 2; c <= n - 2; ++c) {
        float m = H(c - 1, r);
        m += H(c + 1, r);
        m += H(c, r - 1);
        m += H(c, r + 1);
        m *= 4;
        m += H(c - 1, r - 1);
        m += H(c + 1, r - 1);
        m += H(c - 1, r + 1);
        m += H(c + 1, r + 1);
        m /= 25;
        V(c, r) += (H(c, r) - m) / 7;
      }
    // As in the grid, heights wait for a second pass so that every velocity comes from the old
    // heights.
    for (int r = 2; r <= n - 2; ++r)
      for (int c = 2; c <= n - 2; ++c) {
        H(c, r) -= V(c, r);
        V(c, r) = (1 - damping) * V(c, r);
      }
  }
};

TEST(Wave, OneDropAgainstThePlainRecurrence) {
  CWave w;
  w.columns = w.rows = 20;
  // Quiet from the start: no random drop disturbs the comparison, and waveOffsets stay 0, so a
  // vertex is just height times amplitude.
  w.mode = glwave::kQuiet;
  w.CreateGrid(glview::TVertex{10, 2, 10}, 0);
  ASSERT_TRUE(w.HasGrid());
  TPlainRipples plain(20, w.damping);
  w.SetWaterRipple(7, 12, 0.8f);
  // Set directly, since (7, 12) lies inside the clamped range and reaches the grid's node
  // unchanged.
  plain.V(7, 12) = 0.8f;
  for (int step = 1; step <= 100; ++step) {
    w.UpdateWaterGrid();
    plain.Step();
    // Step 10 shows the drop still spreading, step 100 whether the two have drifted apart over a
    // longer run.
    if (step != 10 && step != 100) continue;
    int moved = 0;
    for (int r = 0; r <= 20; ++r)
      for (int c = 0; c <= 20; ++c) {
        ASSERT_EQ(w.heights[w.Node(c, r)], plain.H(c, r)) << step << ": " << c << ", " << r;
        EXPECT_EQ(w.vertices[w.Node(c, r)].y, plain.H(c, r) * w.amplitude);
        moved += plain.H(c, r) != 0;
      }
    // Guards against an empty success: two grids that both stayed flat would also be equal.
    EXPECT_GT(moved, 10) << step;
  }
  // The outer rings never move, whatever is set there.
  CWave edge;
  edge.columns = edge.rows = 20;
  edge.mode = glwave::kQuiet;
  edge.CreateGrid(glview::TVertex{10, 2, 10}, 0);
  // (0, 0) is clamped to (1, 1), which takes the velocity but lies outside the nodes 2 .. 18 that
  // the ripple step moves.
  edge.SetWaterRipple(0, 0, 5);
  EXPECT_EQ(edge.velocities[edge.Node(1, 1)], 5);
  for (int i = 0; i < 20; ++i) edge.UpdateWaterGrid();
  for (int r = 0; r <= 20; ++r)
    for (int c = 0; c <= 20; ++c) EXPECT_EQ(edge.heights[edge.Node(c, r)], 0);
}

TEST(Wave, PhaseClampsAndPickNames) {
  CWave w;
  w.columns = 12;
  w.rows = 30;
  // A flat grid takes its amplitude from extent.y, here 3.
  w.CreateGrid(glview::TVertex{6, 3, 15}, 0);
  EXPECT_TRUE(w.columnsFastest);
  EXPECT_EQ(w.stride, 13);
  EXPECT_EQ(w.amplitude, 3);
  std::vector<int> phases;
  // With 12 columns the phase has 13 values, so 14 readings are needed to see it return to 0.
  for (int i = 0; i < 14; ++i) {
    phases.push_back(w.phase);
    w.UpdateWaterWave();
  }
  EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}));

  // Expected nodes follow from 10 * fx + 1 and 28 * fy + 1 after clamping: 0.5 gives column 6 or
  // row 15, 2 counts as 1 and gives row 29, and NaN or a negative counts as 0 and gives 1.
  struct Drop {
    float fx, fy;
    int x, y;
  } drops[] = {{0, 0, 1, 1},
               {1, 1, 11, 29},
               {-3, 0.5f, 1, 15},
               {std::numeric_limits<float>::quiet_NaN(), 2, 1, 29},
               {0.5f, std::numeric_limits<float>::quiet_NaN(), 6, 1}};
  for (const Drop& d : drops) {
    // All 13 * 31 nodes are cleared, so a hit cannot be left over from the drop before.
    std::fill(w.velocities, w.velocities + 13 * 31, 0.0f);
    w.SetRemappedWaterRipple(d.fx, d.fy, 0.5f);
    EXPECT_EQ(w.velocities[w.Node(d.x, d.y)], 0.5f) << d.fx << " " << d.fy;
  }
  std::fill(w.velocities, w.velocities + 13 * 31, 0.0f);
  // Both coordinates are out of range, one on each side: 99 falls to column 11, -4 rises to row 1.
  w.SetWaterRipple(99, -4, 1);
  EXPECT_EQ(w.velocities[w.Node(11, 1)], 1);

  // No names before they are computed; then the grid's range only.
  w.firstName = 1000;
  EXPECT_FALSE(w.GLIsValidName(1000));
  w.GLComputeNames();
  EXPECT_EQ(w.nameCount, 12u * 30u);
  EXPECT_TRUE(w.GLIsValidName(1000));
  // 12 * 30 cells give offsets 0 .. 359, so this is the last name and 1360 below the first one
  // refused.
  EXPECT_TRUE(w.GLIsValidName(1000 + 359));
  EXPECT_FALSE(w.GLIsValidName(999));
  EXPECT_FALSE(w.GLIsValidName(1000 + 360));
  // Offset 12 is column 0 of row 1 and offset 13 column 1 of it; both give (1, 1), because a 0
  // becomes 1. Offset 67 is 5 * 12 + 7.
  struct Name {
    std::uint32_t name;
    int x, y;
  } names[] = {{1000, 1, 1}, {1000 + 12, 1, 1}, {1000 + 13, 1, 1}, {1000 + 14, 2, 1}, {1000 + 12 * 5 + 7, 7, 5}};
  for (const Name& n : names) {
    std::int32_t x = -1, y = -1;
    w.NameToPosition(n.name, x, y);
    EXPECT_EQ(x, n.x) << n.name;
    EXPECT_EQ(y, n.y) << n.name;
  }
  // -7 is no possible result, so finding it again shows that a refused name wrote nothing.
  std::int32_t x = -7, y = -7;
  w.NameToPosition(999, x, y);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);
}

TEST(Wave, QuietModeFreezesTheWavesAndRandomDropsKeepTheirRhythm) {
  CWave w;
  w.columns = w.rows = 16;
  w.CreateGrid(glview::TVertex{8, 1, 8}, 0);
  for (int i = 0; i < 5; ++i) w.UpdateWaterGrid();  // waves and ripples
  // A copy, since waveOffsets points at the grid's own storage, which later steps could change.
  const std::vector<float> frozen(w.waveOffsets, w.waveOffsets + 17 * 17);
  w.SetWaterRipple(8, 8, 1);
  w.mode = glwave::kQuiet;
  // The five steps above have counted up; from 0, any call of RandomWaterRipple in the quiet mode
  // would show.
  w.rippleCounter = 0;
  float before = 0;
  for (int i = 0; i < 300; ++i) {
    w.UpdateWaterGrid();
    // The peak is taken early, once the drop has raised heights, as the measure for the damping
    // after 300 steps.
    if (i == 20) {
      for (int k = 0; k < 17 * 17; ++k) before = std::max(before, std::fabs(w.heights[k]));
    }
  }
  EXPECT_EQ(std::vector<float>(w.waveOffsets, w.waveOffsets + 17 * 17), frozen);
  EXPECT_EQ(w.rippleCounter, 0u);  // no drops
  float after = 0;
  for (int k = 0; k < 17 * 17; ++k) after = std::max(after, std::fabs(w.heights[k]));
  EXPECT_GT(before, 0);
  EXPECT_LT(after, before * 0.1f);  // damped

  // A random drop every 41 calls, the first on the 42nd.
  CWave r;
  r.columns = r.rows = 10;
  r.CreateGrid(glview::TVertex{5, 1, 5}, 0);
  std::vector<int> dropsAt;
  for (int call = 1; call <= 130; ++call) {
    // Cleared before each call, so a velocity that is not 0 can only come from this call's drop.
    // RandomWaterRipple alone is called, so nothing spreads it.
    std::fill(r.velocities, r.velocities + 11 * 11, 0.0f);
    r.RandomWaterRipple();
    for (int k = 0; k < 11 * 11; ++k)
      if (r.velocities[k] != 0) {
        dropsAt.push_back(call);
        break;
      }
  }
  EXPECT_EQ(dropsAt, (std::vector<int>{42, 83, 124}));
}

TEST(Wave, DimensionsRefusedAndRestored) {
  CWave w;
  // One below the least number of cells; the 50 rows do not make up for it.
  w.columns = 2;
  w.rows = 50;
  w.CreateGrid(glview::TVertex{1, 1, 1}, 0);
  EXPECT_FALSE(w.HasGrid());
  // With no arrays, each of these calls has to return before it touches a node.
  w.UpdateWaterGrid();
  w.UpdateFlagGrid();
  w.SetWaterRipple(1, 1, 1);
  w.SetRemappedWaterRipple(0.5f, 0.5f, 1);
  w.InitGrid();
  // The same object is used again after the refusal: the large side is cut to the limit, while 4
  // rows are enough.
  w.columns = 5000;
  w.rows = 4;
  w.CreateGrid(glview::TVertex{1, 1, 1}, 1);
  ASSERT_TRUE(w.HasGrid());
  EXPECT_EQ(w.columns, glwave::kMaxWaveCells);
  EXPECT_EQ(w.amplitude, 1);
  w.UpdateFlagGrid();
  w.DisposeGrid();
  // The cut 1024 and the 4 rows are replaced by the defaults, and the stride with them.
  EXPECT_EQ(w.columns, 50);
  EXPECT_EQ(w.rows, 50);
  EXPECT_EQ(w.stride, 51);
  EXPECT_FALSE(w.columnsFastest);
  EXPECT_EQ(w.heights, nullptr);
  EXPECT_EQ(w.normals, nullptr);
  EXPECT_TRUE(w.vertical);  // kept
  EXPECT_STREQ(glwave::ModeString.data(), "waves_and_ripples;ripples;waves;quiet");
  EXPECT_STREQ(glwave::ModeStringArray[3].data(), "quiet");
}

TEST(Wave, FlagDrawnAndPickedOnLlvmpipe) {
  qkgl_test::OffscreenContext gl(128, 96);
  ASSERT_TRUE(gl.Current());
  CWave w;
  w.columns = 24;
  w.rows = 16;
  // Upright: 10 and 6 are half the width and height, and the amplitude is 2, from z.
  w.CreateGrid(glview::TVertex{10, 6, 2}, 1);
  for (int i = 0; i < 7; ++i) w.UpdateFlagGrid();
  // The fixed edge stays flat at its corners, the free edge moves.
  EXPECT_EQ(w.waveOffsets[w.Node(0, 0)], 0);
  // In rows 0 and 16 of column 0 both parts of the flag's profile are 0, so the offset is exactly
  // 0 at any phase.
  EXPECT_EQ(w.waveOffsets[w.Node(0, 16)], 0);
  glViewport(0, 0, 128, 96);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(40, 128.0 / 96.0, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0, -30);
  glRotatef(-25, 0, 1, 0);
  glClearColor(0.1f, 0.1f, 0.2f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // The upright grid's normals point to -z, away from the eye, so its back is what is seen;
  // two-sided lighting turns the normals round for it.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  const GLfloat pos[4] = {0.3f, 0.5f, 1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, pos);
  glEnable(GL_COLOR_MATERIAL);
  glColor3f(0.9f, 0.3f, 0.2f);
  // GLNormalRender leaves its upright turn on the matrix; without the push the picking below would
  // turn the flag twice.
  glPushMatrix();
  w.GLNormalRender();
  glPopMatrix();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  qkgl_test::ExpectGolden3D("wave_flag", gl.Frame());

  // One name a cell: the centre of the view picks a cell of the grid.
  w.firstName = 5000;
  w.GLComputeNames();
  GLuint buffer[64] = {};
  // OpenGL wants the buffer before select mode is entered.
  glSelectBuffer(64, buffer);
  glRenderMode(GL_SELECT);
  glInitNames();
  // glLoadName replaces the top of the name stack and fails on an empty one, so a placeholder is
  // pushed first.
  glPushName(0);
  GLint viewport[4] = {0, 0, 128, 96};
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Comes before the same perspective as in drawing, narrowing it to one pixel at the middle of
  // the window.
  gluPickMatrix(64, 48, 1, 1, viewport);
  gluPerspective(40, 128.0 / 96.0, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  w.GLRuntimeSelectRender();
  glPopMatrix();
  // Leaving select mode returns the number of hits, or a negative number if the buffer was too
  // small, which the check below also catches.
  const GLint hits = glRenderMode(GL_RENDER);
  ASSERT_GE(hits, 1);
  // A hit record is the name count, the least and greatest depth, then the names; with one name on
  // the stack it stands at index 3.
  const GLuint name = buffer[3];
  EXPECT_TRUE(w.GLIsValidName(name));
  std::int32_t x = 0, y = 0;
  w.NameToPosition(name, x, y);
  // The view is centred on the grid's middle, cell (12, 8); the ranges leave room for the waves
  // and the slanted view.
  EXPECT_GE(x, 6);
  EXPECT_LE(x, 18);
  EXPECT_GE(y, 4);
  EXPECT_LE(y, 12);

  // The silhouette: one triangle pair a cell, the volume prepared once.
  glview::CShadowVolume volume;
  volume.SetLightPos(glview::T4GLfloat{{5, 10, 20, 1}});
  w.GLUpdateSilhouetteData(&volume);
  EXPECT_TRUE(volume.Built);
  EXPECT_EQ(volume.NumTriangles, 2 * 24 * 16);
  EXPECT_EQ(volume.NumVertices, 25 * 17);
  EXPECT_EQ(volume.SourceVertices[w.Node(3, 4)].x, w.vertices[w.Node(3, 4)].x);
  // Moves the flag once more: the second call finds the volume built and has to bring the new
  // heights without making the triangles again.
  w.UpdateFlagGrid();
  w.GLUpdateSilhouetteData(&volume);
  EXPECT_EQ(volume.SourceVertices[w.Node(24, 8)].y, w.vertices[w.Node(24, 8)].y);
  volume.DisposeData();
}

}  // namespace
