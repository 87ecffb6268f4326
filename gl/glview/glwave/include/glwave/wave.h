// The wave grid: (columns + 1) x (rows + 1) nodes whose heights move by
// a damped ripple simulation with travelling sine waves and random drops
// (water), or by travelling waves shaped by a profile fixed along one
// edge (a flag); drawn as strips, as one pick name per cell, or fed to a
// stencil shadow volume. The water and flag instruments own the grid, set
// its fields and step it.
//
// Node (c, r) is stored at c + r * stride when columnsFastest is set and
// at r + c * stride otherwise: the shorter side runs fastest.
//
// Ownership: the grid owns its six arrays (storage of the storage
// service). Threads: the thread that owns the rendering context; no lock;
// the floating-point masks change only for the length of an update.
// Errors: CreateGrid refuses fewer than 3 cells on a side (the grid stays
// empty: its steps and drawing do nothing) and bounds each side at
// kMaxWaveCells; a pick name outside the grid's range is refused.
#pragma once

#include <array>
#include <cstdint>

#include "glview/glmath.h"
#include "glview/shadowvolume.h"
#include "qk/types.h"

namespace glwave {

// Water models.
inline constexpr std::uint32_t kWavesAndRipples = 0;
inline constexpr std::uint32_t kRipplesOnly = 1;
inline constexpr std::uint32_t kWavesOnly = 2;
inline constexpr std::uint32_t kQuiet = 3;
inline constexpr std::int32_t kMinWaveCells = 3;
inline constexpr std::int32_t kMaxWaveCells = 1024;
inline constexpr std::int32_t kDefaultWaveCells = 50;
inline constexpr float kDefaultDamping = 0.04f;
inline constexpr std::uint32_t kDefaultRippleInterval = 40;

using TStr37_1_ = std::array<char, 38>;
using TModeStringArray = std::array<std::array<char, 64>, 4>;
using TModeCardArray = std::array<std::uint32_t, 4>;
extern const TStr37_1_ ModeString;
extern const TModeStringArray ModeStringArray;
extern const TModeCardArray ModeCardArray;

class CWave {
 public:
  CWave() = default;
  virtual ~CWave();
  CWave(const CWave&) = delete;
  CWave& operator=(const CWave&) = delete;

  // nameCount := columns x rows (the owner set firstName).
  virtual void GLComputeNames();
  // The node for SetWaterRipple at the picked cell (0 becomes 1); x and y
  // stay as they are for a name that is not the grid's.
  virtual void NameToPosition(std::uint32_t name, std::int32_t& x, std::int32_t& y);
  // firstName .. firstName + nameCount - 1; none before GLComputeNames.
  virtual qk::BOOLEAN GLIsValidName(std::uint32_t name);
  // The velocity of node (x, y), clamped to the nodes 1 .. columns - 1, 1 .. rows - 1.
  virtual void SetWaterRipple(std::int32_t x, std::int32_t y, float value);
  // The same at fractions of the grid (0 .. 1; negative or NaN as 0).
  virtual void SetRemappedWaterRipple(float fx, float fy, float value);
  virtual void InitGrid();
  virtual void UpdateWaterRipple();
  virtual void UpdateWaterWave();
  virtual void RandomWaterRipple();
  virtual void UpdateWaterGrid();
  virtual void UpdateFlagWave();
  virtual void UpdateFlagGrid();
  virtual void UpdateGrid();
  virtual void GLNormalRender();
  virtual void GLTexturedRender();
  virtual void GLRuntimeSelectRender();
  virtual void GLUpdateSilhouetteData(glview::CShadowVolume* volume);
  virtual void CreateGrid(glview::TVertex extent, qk::BOOLEAN vertical);
  virtual void DisposeGrid();

  // The index of node (c, r).
  std::int32_t Node(std::int32_t c, std::int32_t r) const {
    return columnsFastest ? c + r * stride : r + c * stride;
  }
  bool HasGrid() const { return heights != nullptr; }

  std::uint32_t mode = kWavesAndRipples;
  glview::TVertex extent{10, 10, 10};
  float amplitude = 10;
  qk::BOOLEAN vertical = 0;
  std::int32_t columns = kDefaultWaveCells;
  std::int32_t rows = kDefaultWaveCells;
  std::int32_t stride = kDefaultWaveCells + 1;
  qk::BOOLEAN columnsFastest = 0;
  float damping = kDefaultDamping;
  std::uint32_t rippleInterval = kDefaultRippleInterval;
  std::uint32_t rippleCounter = 0;
  std::int32_t phase = 0;
  float* heights = nullptr;
  float* velocities = nullptr;
  float* waveOffsets = nullptr;
  float* sineTable = nullptr;
  glview::TVertex* vertices = nullptr;
  glview::TVertex* normals = nullptr;
  std::uint32_t firstName = 0;
  std::uint32_t nameCount = 0;

 private:
  void FreeArrays();
  void AdvancePhase();
  // One quad strip a row, with texture coordinates when asked.
  void Strips(bool textured);
};

// The module's run-once initialiser: glview, glviewext and dbgcon.
void Init_();

}  // namespace glwave
