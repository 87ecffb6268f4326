// The shadow-volume silhouettes of the series of the 3D data viewer: one
// occluder a drawn shape (a quad a ribbon segment, a box a block, an
// upright ring a cylinder or cone; lines cast none). The source geometry
// is built only when the number of shapes changes; every call places the
// shapes with one matrix each.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "glview/glmath.h"
#include "glview/shadowsources.h"
#include "glview/shadowvolume.h"
#include "vi_deview3d/drawing.h"
#include "vi_deview3d/preview.h"

namespace vi_deview3d {

namespace {

// The preview's shapes: three rows of seven samples (six ribbon segments).
constexpr DWORD kPreviewShapes = 21;
// A ribbon segment joins two neighbouring samples, so seven samples give six segments, and three
// rows give 18.
constexpr DWORD kPreviewRibbonShapes = 18;

// One row's samples. The array belongs to this run and is freed with delete[] by hand, as the
// struct has no destructor; whoever frees it sets the pointer to null so that a later delete[]
// does nothing. A null pointer also marks a row without shapes.
struct TRowPoints {
  INT count = 0;
  TSample3D* points = nullptr;
  TSample3D leadIn;
};

// The sizes of one single shape. Shape k starts at k times these numbers in the volume's arrays.
struct TShapeCounts {
  std::int32_t vertices = 0, triangles = 0, edges = 0;
};

// Every type other than ribbon and block is counted as a ring, so GLBuildSilhouetteData turns line
// charts away beforehand. Only the ring depends on the slices.
TShapeCounts CountsOf(DWORD type, INT slices) {
  TShapeCounts c;
  if (type == kChartLine3D) glview::QuadShadowVolumeInfo(&c.vertices, &c.triangles, &c.edges);
  else if (type == kChartBlock) glview::BoxShadowVolumeInfo(&c.vertices, &c.triangles, &c.edges);
  else glview::RingShadowVolumeInfo(slices, glview::kOccluderClosed, &c.vertices, &c.triangles, &c.edges);
  return c;
}

glview::TMatrix Identity() {
  glview::TMatrix m{};
  glview::MatrixIdentity(&m);
  return m;
}

// translate · rotate (about an axis, degrees) · scale.
glview::TMatrix Place(float tx, float ty, float tz, float angle, float ax, float ay, float az, float sx, float sy,
                      float sz) {
  glview::TMatrix t = Identity();
  glview::MatrixTranslateXYZ(tx, ty, tz, &t);
  glview::TMatrix m = t;
  // Without an angle no rotation is made, which is why callers may pass 0, 0, 0 as the axis. The
  // scale acts on a point first, then the rotation, then the translation.
  if (angle != 0) {
    glview::TMatrix r = Identity();
    glview::MatrixRotateXYZ(angle, ax, ay, az, &r);
    glview::MatrixMul(t, r, &m);
  }
  glview::MatrixScaleXYZ(sx, sy, sz, &m);
  return m;
}

// The times are Julian dates, so the step must be in days as well. A gap of exactly kCloseSteps
// steps still counts as close.
bool Close(const TSample3D& a, const TSample3D& b, double step) {
  return std::fabs(b.time.JulianDate - a.time.JulianDate) <= kCloseSteps * step;
}

// The radius of a row's cylinders and cones.
float RoundRadius(float w, float r) { return std::fabs(w) < std::fabs(r) ? std::fabs(w) / 4 : std::fabs(r) / 4; }

// Writes a ring of height 1 into slot k with its final radius q, so the later matrices stretch
// only its height. A cone is cut off at the top, not pointed: with q = 0.5 its top radius is 0.1.
void RingSource(glview::CShadowVolume& v, DWORD type, float q, INT slices, std::int32_t k, const TShapeCounts& n) {
  const float top = type == kChartCone ? q / 5 : q;
  glview::RingToShadowVolumeSource(top, 1, q, 0, slices, &v, glview::kOccluderClosed, k * n.vertices,
                                   k * n.triangles, k * n.edges);
  glview::TMatrix m = Identity();
  // The ring is made along the z axis; turning it by -90 degrees about x brings z onto y, so it
  // stands upright with its foot at y = 0.
  glview::MatrixRotateX(-90, &m);
  v.SectionUpdateSourceVertices(k * n.vertices, n.vertices, &m);
}

// Lives for one call of GLBuildSilhouetteData. In a run the order is CountRows, then Allocate,
// FillRunSource and Finish if the volume has to be built, and UpdateRunVertices last. The filling
// and updating steps number the shapes with the same k, so both must skip the same samples.
class CSilhouettes {
 public:
  CSilhouettes(CViewer& viewer, glview::CShadowVolume& volume)
      : v_(viewer), vol_(volume), type_(viewer.chart.Options.ChartType), slices_(viewer.Slices) {
    // These are half sizes: the samples are shifted by -X_ and -Y_, and the rows share a depth of
    // 2 * Z_ around the origin.
    X_ = v_.chart.View3D.Box[0];
    Y_ = v_.chart.View3D.Box[1];
    Z_ = v_.chart.View3D.Box[2];
  }

  // The rows of the run and their shape total; true when the counts
  // differ from the saved ones.
  bool CountRows(std::vector<TRowPoints>& rows, DWORD& total) {
    total = 0;
    const INT R = v_.seriesBuffers->count;
    rows.assign(std::size_t(std::max<INT>(R, 0)), TRowPoints{});
    for (INT i = 0; i < R; ++i) {
      TRowPoints& row = rows[std::size_t(i)];
      INT last = -1;
      v_.seriesBuffers->Select(i);
      if (!BuildRowPoints(v_, i, row.points, last, row.leadIn)) continue;
      // The builder returns the last index, so -1 becomes a count of 0.
      row.count = last + 1;
      if (type_ == kChartLine3D) {
        if (row.count >= 2) {
          // Segments are counted here, not samples, and the total must agree with what the Close
          // test lets through in the two later passes.
          total += DWORD(CountCloseSamples(type_, row.points, row.count, SeriesStepDays(Series(i))));
        } else {
          // A single sample makes no ribbon; the row is freed at once and its count of 0 keeps the
          // later passes away from it.
          delete[] row.points;
          row.points = nullptr;
          row.count = 0;
        }
      } else {
        total += DWORD(row.count);
      }
    }
    // The saved array holds the number of rows in [0], the shape total in [1] and the sample count
    // of row i in [2 * (i + 1)]; the other places stay 0. Three rows take 8 entries, the last
    // row's count being in [6].
    const DWORD* saved = v_.silhouetteCounts;
    // The row number is compared before the counts are read, because only an array saved for the
    // same number of rows is long enough for the loop.
    bool changed = saved == nullptr || saved[0] != DWORD(R) || saved[1] != total;
    for (INT i = 0; i < R && !changed; ++i)
      if (rows[std::size_t(i)].points != nullptr && saved[2 * (i + 1)] != DWORD(rows[std::size_t(i)].count))
        changed = true;
    if (changed) {
      delete[] v_.silhouetteCounts;
      v_.silhouetteCounts = new DWORD[2 * (std::size_t(R) + 1)]();
      v_.silhouetteCounts[0] = DWORD(R);
      v_.silhouetteCounts[1] = total;
      for (INT i = 0; i < R; ++i) v_.silhouetteCounts[2 * (i + 1)] = DWORD(rows[std::size_t(i)].count);
    }
    return changed;
  }

  void Allocate(DWORD total) {
    n_ = CountsOf(type_, slices_);
    v_.silhouetteShapeVertices = DWORD(n_.vertices);
    // Ribbons get their edges written shape by shape, so the room must exist before the filling.
    // For closed shapes Finish creates the edge array instead.
    if (type_ == kChartLine3D) vol_.AllocateEdges(n_.edges * std::int32_t(total));
    vol_.AllocateVertices(n_.vertices * std::int32_t(total), 1);
    vol_.AllocateTriangles(n_.triangles * std::int32_t(total));
  }

  // Must come after the filling, as the edges of closed shapes are made for the geometry already
  // there. Built is set last and keeps the next calls from building again.
  void Finish() {
    if (type_ == kChartLine3D) {
      vol_.SetOccluderKind(glview::kOccluderOpenEdges);
    } else {
      vol_.SetOccluderKind(glview::kOccluderClosed);
      vol_.CreateEdgesArray();
    }
    vol_.Built = 1;
  }

  void FillRunSource(const std::vector<TRowPoints>& rows, DWORD total) {
    // The depth of one row: with Z_ = 3 and four rows it is 1.5. An empty list counts as one row
    // to avoid a division by zero.
    const float r = 2 * Z_ / float(rows.empty() ? 1 : rows.size());
    std::int32_t k = 0;
    for (std::size_t i = 0; i < rows.size() && DWORD(k) < total; ++i) {
      const TRowPoints& row = rows[i];
      if (row.points == nullptr || row.count == 0) continue;
      const double step = SeriesStepDays(Series(INT(i)));
      const float q = RoundRadius(ShapeWidth(v_, Series(INT(i))), r);
      for (INT j = 0; j < row.count && DWORD(k) < total; ++j) {
        if (type_ == kChartLine3D) {
          // The first sample has no predecessor, and a wide gap in time breaks the ribbon. Five
          // samples with a gap after the third give three segments; k does not move for the
          // skipped ones.
          if (j < 1 || !Close(row.points[j - 1], row.points[j], step)) continue;
          // A unit quad running along x and back along -z; its matrix later gives it length, slope
          // and depth.
          glview::QuadToShadowVolumeSource({0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1}, &vol_, k * n_.vertices,
                                           k * n_.triangles, k * n_.edges);
        } else if (type_ == kChartBlock) {
          // A unit box with its left, lower, front corner at the origin, so the translation in
          // UpdateRunVertices is the place of that corner.
          glview::BoxToShadowVolumeSource(0, 1, 1, 0, 0, -1, &vol_, k * n_.vertices, k * n_.triangles, k * n_.edges);
        } else {
          RingSource(vol_, type_, q, slices_, k, n_);
        }
        ++k;
      }
    }
  }

  void UpdateRunVertices(std::vector<TRowPoints>& rows, DWORD total) {
    const float r = 2 * Z_ / float(rows.empty() ? 1 : rows.size());
    // The distance of the row's middle from the front at Z_. With Z_ = 3 and r = 1.5 the first row
    // lies at z = 2.25, the next at 0.75.
    float c = r / 2;
    std::int32_t k = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      TRowPoints& row = rows[i];
      if (row.points != nullptr && row.count > 0) {
        const double step = SeriesStepDays(Series(INT(i)));
        const float w = ShapeWidth(v_, Series(INT(i)));
        const auto* axis = dynamic_cast<const vi_deviewdl::CViewerAxis*>(v_.seriesBuffers->BufferAt(INT(i))->axis);
        // The base line from which blocks, cylinders and cones rise; an axis of another type
        // leaves it at 0.
        const float yOffset = axis != nullptr ? axis->YOffset : 0.0f;
        for (INT j = 0; j < row.count && DWORD(k) < total; ++j) {
          const TSample3D& p = row.points[j];
          glview::TMatrix m;
          if (type_ == kChartLine3D) {
            if (j < 1 || !Close(row.points[j - 1], p, step)) continue;
            const TSample3D& a = row.points[j - 1];
            const float x1 = a.x - X_, x2 = p.x - X_, y1 = a.y - Y_, y2 = p.y - Y_;
            // The ribbon takes 0.6 of the row's depth, 0.3 on either side of its middle.
            const float z0 = Z_ - c + 0.3f * r, z1 = Z_ - c - 0.3f * r;
            const float L = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
            // atan2 also copes with a vertical segment. A falling one with dx = 1 and dy = -1
            // gives -45 degrees, which becomes 315.
            float angle = std::atan2(y2 - y1, x2 - x1) * kDegPerRad;
            if (angle < 0) angle += 360;
            m = Place(x1, y1, z0, angle, 0, 0, 1, L, 1, std::fabs(z1 - z0));
          } else {
            float b = yOffset - Y_, t = p.y - Y_;
            if (type_ == kChartBlock) {
              // For a value below the base line the ends change places, so the height stays
              // positive: b = 0 and t = -2 become b = -2, t = 0 and a height of 2.
              if (b > t) std::swap(b, t);
              m = Place(p.x - X_ - 0.3f * w, b, Z_ - c + 0.3f * r, 0, 0, 0, 0, 0.6f * w, t - b, 0.6f * r);
            } else if (type_ == kChartCylinder) {
              if (b > t) std::swap(b, t);
              m = Place(p.x - X_, b, Z_ - c, 0, 0, 0, 0, 1, std::fabs(t - b), 1);
            } else {
              // A cone below its base line hangs down, as it is drawn.
              m = Place(p.x - X_, b, Z_ - c, t < b ? -180.0f : 0.0f, 1, 0, 0, 1, std::fabs(t - b), 1);
            }
          }
          // The placed vertices are computed from the source, which stays unchanged; moved samples
          // therefore need only a new matrix and no rebuilding.
          vol_.SectionUpdateVerticesFromSource(k * n_.vertices, n_.vertices, &m);
          ++k;
        }
        // Only a row with samples moves c on, so a row without any leaves no empty lane.
        c += r;
      }
      // The samples are not needed after the placing. The null pointer keeps the closing loop in
      // GLBuildSilhouetteData from freeing them twice.
      delete[] row.points;
      row.points = nullptr;
    }
  }

  // The preview's shapes put at their places in the source itself.
  void FillPreviewSource() {
    const TPreviewLayout l = PreviewLayout(type_, X_, Z_);
    const float r = 2 * Z_ / 3, w = 2 * X_ / 7;
    // The base line is shifted by -Y_, since PreviewSamples and the shapes here work around the
    // middle of the box.
    const float zero = v_.previewBaseline - Y_;
    std::int32_t k = 0;
    for (INT i = 0; i < 3; ++i) {
      TSample3D s[kPreviewSamples];
      if (v_.previewSeries[i].samples == nullptr) continue;
      PreviewSamples(i, X_, Y_, s);
      const float z = l.firstZ + float(i) * l.zStep;
      for (int j = 0; j < kPreviewSamples; ++j) {
        const float x = s[j].x, y = s[j].y;
        if (type_ == kChartLine3D) {
          if (j < 1) continue;
          const float xa = s[j - 1].x, ya = s[j - 1].y;
          glview::QuadToShadowVolumeSource({xa, ya, z + 0.3f * r}, {x, y, z + 0.3f * r}, {x, y, z - 0.3f * r},
                                           {xa, ya, z - 0.3f * r}, &vol_, k * n_.vertices, k * n_.triangles,
                                           k * n_.edges);
        } else if (type_ == kChartBlock) {
          // The larger y is passed as the top, so a sample below the base line gives a proper box
          // too.
          glview::BoxToShadowVolumeSource(x + 0.3f * w, x - 0.3f * w, std::max(zero, y), std::min(zero, y),
                                          z + 0.3f * r, z - 0.3f * r, &vol_, k * n_.vertices, k * n_.triangles,
                                          k * n_.edges);
        } else {
          const float q = RoundRadius(w, r);
          RingSource(vol_, type_, q, slices_, k, n_);
          float b = zero, t = y;
          bool down = t < b;
          if (type_ == kChartCylinder && b > t) std::swap(b, t);
          // A cylinder had its ends swapped, while a cone is turned over about x: with a base of 0
          // and y = -2 it has height 2 and reaches from 0 down to -2.
          const glview::TMatrix m =
              Place(x, b, z, type_ == kChartCone && down ? -180.0f : 0.0f, 1, 0, 0, 1, std::fabs(t - b), 1);
          vol_.SectionUpdateSourceVertices(k * n_.vertices, n_.vertices, &m);
        }
        ++k;
      }
    }
  }

  void UpdatePreviewVertices(DWORD total) {
    // The preview's source already stands at its final places, so the identity matrix merely
    // carries the vertices over.
    const glview::TMatrix m = Identity();
    for (DWORD k = 0; k < total; ++k) vol_.SectionUpdateVerticesFromSource(std::int32_t(k) * n_.vertices, n_.vertices, &m);
  }

  TShapeCounts n_;

 private:
  vi_deviewdl::CViewerSeries* Series(INT i) const {
    CSeriesBuffer* b = v_.seriesBuffers->BufferAt(i);
    return b != nullptr ? b->series : nullptr;
  }

  CViewer& v_;
  glview::CShadowVolume& vol_;
  DWORD type_;
  INT slices_;
  float X_ = 0, Y_ = 0, Z_ = 0;
};

}  // namespace

void CViewer::GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                                    glview::CShadowVolume** volumes, glview::CGroup* group) {
  (void)info;
  (void)group;
  // The second test counts on the cone being the last of the chart types.
  if (chart.Options.ChartType == kChartLine || chart.Options.ChartType > kChartCone) return;
  if (volumes != nullptr) *volumes = &ShadowVolume;
  ApplyChartRotation(*this);
  CSilhouettes s(*this, ShadowVolume);
  if (IsRuntime(*this)) {
    if (seriesBuffers == nullptr) return;
    std::vector<TRowPoints> rows;
    DWORD total = 0;
    if (s.CountRows(rows, total)) {
      // Other counts need arrays of another size, so the old geometry is dropped before Allocate
      // makes new room.
      ShadowVolume.Built = 0;
      ShadowVolume.DisposeData();
    }
    // Needed on every call: Allocate sets the sizes only when building, but the update uses them
    // each time.
    s.n_ = CountsOf(chart.Options.ChartType, Slices);
    if (ShadowVolume.Built == 0 && total > 0) {
      s.Allocate(total);
      s.FillRunSource(rows, total);
      s.Finish();
    }
    if (total > 0) s.UpdateRunVertices(rows, total);
    // Frees what is left when the total is 0 and UpdateRunVertices did not run; otherwise the
    // pointers are already null.
    for (TRowPoints& r : rows) delete[] r.points;
  } else {
    const DWORD total = chart.Options.ChartType == kChartLine3D ? kPreviewRibbonShapes : kPreviewShapes;
    s.n_ = CountsOf(chart.Options.ChartType, Slices);
    if (ShadowVolume.Built == 0) {
      s.Allocate(total);
      s.FillPreviewSource();
      s.Finish();
    }
    s.UpdatePreviewVertices(total);
  }
  // The order counts: which edges form the silhouette depends on the placed vertices and on the
  // light, so both are brought up to date before FindValidEdges. Without a caller's volume the
  // light position stays as it was.
  ShadowVolume.UpdateVerticesByActualMatrix();
  if (volume != nullptr) ShadowVolume.SetLightPos(volume->LightPos);
  ShadowVolume.FindValidEdges();
}

}  // namespace vi_deview3d
