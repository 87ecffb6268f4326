// The wave grid: its keyword tables, the ripple, wave and flag models,
// the vertices and normals, drawing, pick names and the shadow silhouette.
#include "glwave/wave.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "dbgcon/dbgcon.h"
#include "glview/glsettings.h"
#include "glview_/texts.h"
#include "glviewext/glviewext.h"
#include "rtbase/fpu.h"
#include "rtbase/random.h"
#include "rtbase/storage.h"

namespace glwave {

namespace {

template <class T>
T* Allocate(std::int32_t n) {
  void* p = nullptr;
  rtbase::StorageAllocate(p, sizeof(T) * static_cast<std::size_t>(n));
  return static_cast<T*>(p);
}

template <class T>
void Free(T*& a) {
  // A null pointer returns at once, so a refused or already freed grid can be freed again.
  if (a == nullptr) return;
  void* p = a;
  rtbase::StorageFree(p);
  // HasGrid tests heights for null, so clearing the pointer is also what turns stepping and
  // drawing off after a free.
  a = nullptr;
}

// The floating-point faults masked for the length of an update.
class TMaskedFaults {
 public:
  TMaskedFaults() : saved_(rtbase::DisableFloatExceptions()) { rtbase::RestoreFloatExceptions(rtbase::GetFloatControl()); }
  // The destructor puts the saved setting back on every way out of an update, early returns
  // included.
  ~TMaskedFaults() { rtbase::RestoreFloatExceptions(saved_); }
  TMaskedFaults(const TMaskedFaults&) = delete;
  TMaskedFaults& operator=(const TMaskedFaults&) = delete;

 private:
  std::uint32_t saved_;
};

// Turning by -90 degrees about x sends the grid's z to y and its height to -z. The turn stays on
// the current matrix, so a caller that needs its matrix afterwards has to push and pop it around
// the drawing.
void Upright(bool vertical) {
  glFrontFace(GL_CCW);
  if (vertical) glRotatef(-90, 1, 0, 0);
}

std::atomic<qk::DWORD> g_initCalls{0};

}  // namespace

// The keywords stand in the order of the mode values 0 to 3, as do the two arrays below; a new
// mode has to go to the same place in all three.
const TStr37_1_ ModeString = glview_::MakeText<37>("waves_and_ripples;ripples;waves;quiet");
const TModeStringArray ModeStringArray = {glview_::MakeText<63>("waves_and_ripples"), glview_::MakeText<63>("ripples"), glview_::MakeText<63>("waves"),
                                          glview_::MakeText<63>("quiet")};
const TModeCardArray ModeCardArray = {kWavesAndRipples, kRipplesOnly, kWavesOnly, kQuiet};

CWave::~CWave() { FreeArrays(); }

void CWave::FreeArrays() {
  Free(heights);
  Free(velocities);
  Free(waveOffsets);
  Free(sineTable);
  Free(vertices);
  Free(normals);
}

void CWave::GLComputeNames() { nameCount = static_cast<std::uint32_t>(columns) * static_cast<std::uint32_t>(rows); }

qk::BOOLEAN CWave::GLIsValidName(std::uint32_t name) {
  // The zero test comes first because nameCount - 1 would wrap round. Comparing the offset, not
  // firstName + nameCount, keeps a range at the top of the 32-bit names from overflowing.
  return nameCount != 0 && name >= firstName && name - firstName <= nameCount - 1;
}

void CWave::NameToPosition(std::uint32_t name, std::int32_t& x, std::int32_t& y) {
  if (!GLIsValidName(name) || columns <= 0) return;
  // Names count along a row first, as GLRuntimeSelectRender hands them out, whatever the storage
  // order of the nodes. With 12 columns, offset 67 gives x = 7, y = 5.
  const auto d = static_cast<std::int32_t>(name - firstName);
  x = d % columns;
  y = d / columns;
  if (x == 0) x = 1;
  if (y == 0) y = 1;
}

// Replaces the node's velocity, adding nothing to it. UpdateWaterRipple subtracts velocities from
// heights, so a positive value first pushes the surface down.
void CWave::SetWaterRipple(std::int32_t x, std::int32_t y, float value) {
  if (!HasGrid()) return;
  x = std::clamp(x, 1, columns - 1);
  y = std::clamp(y, 1, rows - 1);
  velocities[Node(x, y)] = value;
}

void CWave::SetRemappedWaterRipple(float fx, float fy, float value) {
  if (!HasGrid()) return;
  fx = fx >= 0 ? std::min(fx, 1.0f) : 0.0f;  // NaN fails the test: 0
  fy = fy >= 0 ? std::min(fy, 1.0f) : 0.0f;
  // The fraction spans columns - 2 steps and the cast cuts off, so the result lies in 1 .. columns
  // - 1. With 12 columns, 0.5 gives 6 and 1 gives 11.
  const auto x = static_cast<std::int32_t>(static_cast<float>(columns - 2) * fx) + 1;
  const auto y = static_cast<std::int32_t>(static_cast<float>(rows - 2) * fy) + 1;
  velocities[Node(x, y)] = value;
}

void CWave::InitGrid() {
  if (!HasGrid()) return;
  // extent holds half sizes. An upright grid is built lying down and turned when drawn, so its z
  // range comes from extent.y.
  const float e = vertical ? extent.y : extent.z;
  for (std::int32_t r = 0; r <= rows; ++r) {
    for (std::int32_t c = 0; c <= columns; ++c) {
      const std::int32_t i = Node(c, r);
      heights[i] = velocities[i] = waveOffsets[i] = 0;
      vertices[i].x = -extent.x + (2 * extent.x / static_cast<float>(columns)) * static_cast<float>(c);
      vertices[i].y = 0;
      vertices[i].z = -e + (2 * e / static_cast<float>(rows)) * static_cast<float>(r);
      // UpdateGrid recomputes inner normals only; the border nodes keep this one for the life of
      // the grid.
      normals[i] = glview::TVertex{0, 1, 0};
    }
  }
  // One full sine turn is spread over columns + 1 entries, the size CreateGrid gives the table.
  const float step = 6.2831855f / static_cast<float>(columns + 1);
  float a = 0;
  for (std::int32_t k = 0; k <= columns; ++k) {
    sineTable[k] = std::sin(a);
    a += step;
  }
}

// The eight neighbours weigh 4 (sides) and 1 (corners), 20 in all, but the sum is divided by 25,
// so even a level raised surface is drawn back to 0: at height 1 all round, m is 0.8 and the
// velocity grows by 0.2 / 7.
void CWave::UpdateWaterRipple() {
  if (!HasGrid()) return;
  auto h = [&](std::int32_t c, std::int32_t r) { return heights[Node(c, r)]; };
  // The two outer rings are left out and keep their heights, while ring 1 is still read as a
  // neighbour. With 3 cells on a side the loop has no node to visit.
  for (std::int32_t r = 2; r <= rows - 2; ++r) {
    for (std::int32_t c = 2; c <= columns - 2; ++c) {
      float m = h(c - 1, r);
      m += h(c + 1, r);
      m += h(c, r - 1);
      m += h(c, r + 1);
      m *= 4;
      m += h(c - 1, r - 1);
      m += h(c + 1, r - 1);
      m += h(c - 1, r + 1);
      m += h(c + 1, r + 1);
      m /= 25;
      const std::int32_t i = Node(c, r);
      velocities[i] += (heights[i] - m) / 7;
    }
  }
  // Heights move in a second pass because the first must read all neighbours as they were before
  // this step; in one pass the result would depend on the visiting order.
  for (std::int32_t r = 2; r <= rows - 2; ++r) {
    for (std::int32_t c = 2; c <= columns - 2; ++c) {
      const std::int32_t i = Node(c, r);
      heights[i] -= velocities[i];
      velocities[i] = (1 - damping) * velocities[i];
    }
  }
}

void CWave::AdvancePhase() {
  // phase runs through 0 .. columns and then starts again, so it is never negative and can go into
  // a table index.
  ++phase;
  if (phase > columns) phase = 0;
}

void CWave::UpdateWaterWave() {
  if (!HasGrid()) return;
  const std::int32_t nx = columns, ny = rows;
  const float A = amplitude;
  // This pass assigns and so drops the last step's offsets; the next two add to it. No term of the
  // indices is negative, so the remainder stays inside the table. The first wave moves one entry a
  // step, the second stands still, the third moves two.
  for (std::int32_t r = 0; r <= ny; ++r)
    for (std::int32_t c = 0; c <= nx; ++c)
      waveOffsets[Node(c, r)] = sineTable[((nx - c) * 3 + r + phase) % nx] * 0.3f * A;
  for (std::int32_t r = 0; r <= ny; ++r)
    for (std::int32_t c = 0; c <= nx; ++c)
      waveOffsets[Node(c, r)] += sineTable[((nx - c) * 5 + (ny - r)) % nx] * 0.18f * A;
  for (std::int32_t r = 0; r <= ny; ++r)
    for (std::int32_t c = 0; c <= nx; ++c)
      waveOffsets[Node(c, r)] += sineTable[((nx - c) * 11 + (ny - r) + 2 * phase) % nx] * 0.09f * A;
  // The phase moves on only after all passes, so both moving waves use the same one.
  AdvancePhase();
}

void CWave::RandomWaterRipple() {
  // The test comes before the count. From 0 with an interval of 40, the counter reaches 41 after
  // 41 calls and call 42 makes the drop; it then restarts at 1, so the next follows 41 calls
  // later.
  if (rippleCounter > rippleInterval) {
    const double r1 = rtbase::RandomReal();
    const double r2 = rtbase::RandomReal();
    const double r3 = rtbase::RandomReal();
    // The draws are taken in separate statements, which fixes their order: the first is the
    // strength, the second the row, the third the column.
    SetRemappedWaterRipple(static_cast<float>(r3), static_cast<float>(r2), static_cast<float>(r1));
    rippleCounter = 0;
  }
  ++rippleCounter;
}

void CWave::UpdateWaterGrid() {
  if (!HasGrid()) return;
  TMaskedFaults masked;
  if (mode == kWavesAndRipples) {
    UpdateWaterWave();
    RandomWaterRipple();
  } else if (mode == kRipplesOnly) {
    RandomWaterRipple();
  } else if (mode == kWavesOnly) {
    UpdateWaterWave();
  }
  // Runs in every mode, after any new drop, so a drop moves the surface in the same step. Modes
  // without waves keep the last waveOffsets, which UpdateGrid still adds.
  UpdateWaterRipple();
  UpdateGrid();
}

void CWave::UpdateFlagWave() {
  if (!HasGrid()) return;
  const std::int32_t nx = columns, ny = rows;
  const float A = amplitude;
  for (std::int32_t r = 0; r <= ny; ++r)
    for (std::int32_t c = 0; c <= nx; ++c)
      waveOffsets[Node(c, r)] = sineTable[(r + 2 * (nx - c) + phase) % nx] * 0.2f * A;
  for (std::int32_t r = 0; r <= ny; ++r)
    for (std::int32_t c = 0; c <= nx; ++c)
      waveOffsets[Node(c, r)] += sineTable[((nx - c) * 3 + (ny - r)) % nx] * 0.12f * A;
  for (std::int32_t r = 0; r <= ny; ++r)
    for (std::int32_t c = 0; c <= nx; ++c)
      waveOffsets[Node(c, r)] += sineTable[((ny - r) + 8 * (nx - c) + 2 * phase) % nx] * 0.06f * A;
  const float kx = 3.0f / static_cast<float>(nx);
  const float kd = 1.6f / static_cast<float>(nx);
  // At least 1, since CreateGrid refuses fewer than 3 rows; the division below relies on that.
  const std::int32_t half = ny / 2;
  const float ke = 0.9f / static_cast<float>(half);
  for (std::int32_t r = 0; r <= ny; ++r) {
    // q counts rows from the nearer of the first and last row, so the profile is 0 at the two
    // corners of column 0.
    const std::int32_t q = r < half ? r : ny - r;
    for (std::int32_t c = 0; c <= nx; ++c) {
      // With 24 x 16 cells the factor is 0 at node (0, 0), 1.44 at (0, 8) and 3 all along column
      // 24.
      const long double f = static_cast<long double>(c) * kx +
                            static_cast<long double>(q) * ke * (static_cast<long double>(nx - c) * kd);
      float& w = waveOffsets[Node(c, r)];
      // Scales in place, which works only because the first pass above assigned fresh offsets;
      // otherwise the factor would pile up from step to step.
      w = static_cast<float>(f * w);
    }
  }
  AdvancePhase();
}

void CWave::UpdateFlagGrid() {
  if (!HasGrid()) return;
  TMaskedFaults masked;
  UpdateFlagWave();
  UpdateGrid();
}

void CWave::UpdateGrid() {
  if (!HasGrid()) return;
  const float A = amplitude;
  for (std::int32_t r = 0; r <= rows; ++r)
    for (std::int32_t c = 0; c <= columns; ++c) {
      const std::int32_t i = Node(c, r);
      // Ripple heights are kept without the amplitude and get it here, while waveOffsets already
      // contain it.
      vertices[i].y = heights[i] * A + waveOffsets[i];
    }
  auto H = [&](std::int32_t c, std::int32_t r) {
    const std::int32_t i = Node(c, r);
    return heights[i] * A + waveOffsets[i];
  };
  for (std::int32_t r = 1; r <= rows - 1; ++r)
    for (std::int32_t c = 1; c <= columns - 1; ++c) {
      // Each difference spans the two neighbours, so the normal leans towards the lower side.
      // Border nodes lack a neighbour and are skipped.
      glview::TVertex n{H(c - 1, r) - H(c + 1, r), A, H(c, r - 1) - H(c, r + 1)};
      glview::VertexNormalize(&n);
      normals[Node(c, r)] = n;
    }
}

void CWave::Strips(bool textured) {
  if (!HasGrid()) return;
  Upright(vertical != 0);
  for (std::int32_t r = 0; r < rows; ++r) {
    glBegin(GL_QUAD_STRIP);
    for (std::int32_t c = 0; c <= columns; ++c) {
      // Each column gives node r, then node r + 1, which makes the quads counter-clockwise seen
      // from above, as Upright's front face expects.
      for (std::int32_t k = 0; k < 2; ++k) {
        const std::int32_t i = Node(c, r + k);
        glNormal3f(normals[i].x, normals[i].y, normals[i].z);
        if (textured)
          glTexCoord2f(static_cast<float>(c) / static_cast<float>(columns),
                       static_cast<float>(r + k) / static_cast<float>(rows));
        glVertex3f(vertices[i].x, vertices[i].y, vertices[i].z);
      }
    }
    glEnd();
  }
}

void CWave::GLTexturedRender() { Strips(true); }

void CWave::GLNormalRender() { Strips(false); }

void CWave::GLRuntimeSelectRender() {
  if (!HasGrid()) return;
  Upright(vertical != 0);
  std::uint32_t name = firstName;
  for (std::int32_t r = 0; r < rows; ++r) {
    for (std::int32_t c = 0; c < columns; ++c) {
      // The name is loaded outside glBegin and glEnd, where OpenGL allows it, so each cell needs a
      // quad of its own and not a strip.
      glLoadName(name++);
      glBegin(GL_QUADS);
      for (const std::int32_t i : {Node(c, r), Node(c, r + 1), Node(c + 1, r + 1), Node(c + 1, r)})
        glVertex3f(vertices[i].x, vertices[i].y, vertices[i].z);
      glEnd();
    }
  }
}

void CWave::GLUpdateSilhouetteData(glview::CShadowVolume* volume) {
  if (!HasGrid() || volume == nullptr) return;
  const std::int32_t nodes = (columns + 1) * (rows + 1);
  // The triangles hold node indices, which do not change as the grid moves, so they are made once.
  // A built volume therefore fits only a grid of the same columns and rows.
  if (!volume->Built) {
    volume->AllocateVertices(nodes, 1);
    volume->AllocateTriangles(2 * columns * rows);
    std::int32_t t = 0;
    for (std::int32_t r = 0; r < rows; ++r) {
      for (std::int32_t c = 0; c < columns; ++c) {
        // Both triangles of a cell wind the same way and run along their shared diagonal in
        // opposite directions.
        volume->Triangles[t++] = glview::TShadowTriangle{Node(c, r), Node(c, r + 1), Node(c + 1, r), 0};
        volume->Triangles[t++] = glview::TShadowTriangle{Node(c + 1, r), Node(c, r + 1), Node(c + 1, r + 1), 0};
      }
    }
    volume->SetOccluderKind(glview::kOccluderTriangles);
    volume->Built = 1;
  }
  // Positions are copied on each call, since the heights change with every update.
  for (std::int32_t i = 0; i < nodes; ++i) volume->SourceVertices[i] = vertices[i];
  glPushMatrix();
  // The same turn as in drawing, so that the volume's vertices match the visible grid; the push
  // and pop keep it from the caller's matrix.
  if (vertical) glRotatef(-90, 1, 0, 0);
  volume->UpdateVerticesByActualMatrix();
  glPopMatrix();
  volume->FindValidEdges();
}

void CWave::CreateGrid(glview::TVertex e, qk::BOOLEAN upright) {
  extent = e;
  vertical = upright;
  // The height axis of an upright grid ends up along z, hence the other extent.
  amplitude = upright ? e.z : e.y;
  // The old arrays go before the size test, so a refusal leaves an empty grid and not the former
  // one.
  FreeArrays();
  if (columns < kMinWaveCells || rows < kMinWaveCells) {
    dbgcon::WriteStr("Wave grid: fewer than 3 cells on a side, no grid");
    dbgcon::WriteLn();
    return;
  }
  columns = std::min(columns, kMaxWaveCells);
  rows = std::min(rows, kMaxWaveCells);
  // With 12 columns and 30 rows the stride is 13, and the last node is 12 + 30 * 13 = 402 of 403.
  // Later methods index by these fields, so new columns or rows need another CreateGrid before the
  // next step.
  stride = std::min(columns, rows) + 1;
  columnsFastest = columns < rows ? 1 : 0;
  const std::int32_t nodes = (columns + 1) * (rows + 1);
  heights = Allocate<float>(nodes);
  velocities = Allocate<float>(nodes);
  waveOffsets = Allocate<float>(nodes);
  sineTable = Allocate<float>(columns + 1);
  vertices = Allocate<glview::TVertex>(nodes);
  normals = Allocate<glview::TVertex>(nodes);
  InitGrid();
}

// Puts the settings back to their defaults as well as freeing the arrays; extent, amplitude,
// vertical and the pick names stay as they are.
void CWave::DisposeGrid() {
  mode = kWavesAndRipples;
  columns = rows = kDefaultWaveCells;
  stride = kDefaultWaveCells + 1;
  columnsFastest = 0;
  damping = kDefaultDamping;
  phase = 0;
  rippleInterval = kDefaultRippleInterval;
  rippleCounter = 0;
  FreeArrays();
}

void Init_() {
  // The counter is raised atomically, so just one call gets past this line.
  if (g_initCalls.fetch_add(1) != 0) return;
  glview::Init_();
  glviewext::Init_();
  dbgcon::Init_();
}

}  // namespace glwave
