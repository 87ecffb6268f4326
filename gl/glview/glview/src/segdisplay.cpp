// The seven-segment number display and its shadow-volume source.
#include "glview/segdisplay.h"

#include <GL/gl.h>

#include "rtbase/convert.h"

namespace glview {

namespace {

// Formats a number as text and turns each shown character into flat convex outlines on a small
// grid, either drawn with OpenGL or written as shadow-volume records. ForEachCell does the
// formatting and walks the text from right to left, handing each character's lit segments and cell
// number to a callback; Cell maps grid points to coordinates. The shadow writer needs arrays with
// room for what SegmentDisplayShadowVolumeInfo counts for the same value and decimals.
struct GridPoint {
  std::uint8_t i, j;
};
struct Segment {
  std::uint8_t count;
  GridPoint p[6];
};

constexpr int kSegments = 7;       // flags 1 .. 7
constexpr int kPoint = kSegments;  // the decimal point's entry
// Entry f − 1 belongs to flag f, so a bit number in a lit mask is also an index here. The
// six-point outlines and the four-point decimal point run counter-clockwise with i to the right
// and j upwards; the shadow writer's reversal relies on that shared direction.
constexpr Segment kSegmentTable[kSegments + 1] = {
    {6, {{4, 2}, {6, 0}, {12, 0}, {14, 2}, {12, 4}, {6, 4}}},        // bottom
    {6, {{15, 2}, {17, 4}, {18, 10}, {16, 12}, {14, 10}, {13, 4}}},  // lower right
    {6, {{16, 12}, {18, 14}, {19, 20}, {17, 22}, {15, 20}, {14, 14}}},  // upper right
    {6, {{6, 22}, {8, 20}, {14, 20}, {16, 22}, {14, 24}, {8, 24}}},  // top
    {6, {{4, 12}, {6, 14}, {7, 20}, {5, 22}, {3, 20}, {2, 14}}},     // upper left
    {6, {{3, 2}, {5, 4}, {6, 10}, {4, 12}, {2, 10}, {1, 4}}},        // lower left
    {6, {{5, 12}, {7, 10}, {13, 10}, {15, 12}, {13, 14}, {7, 14}}},  // middle
    {4, {{18, 0}, {21, 0}, {21, 3}, {18, 3}}},                       // decimal point
};

// Flag f sets bit f − 1: Bits({2, 3}) gives 2 + 4 = 6, the two right-hand segments that form a 1.
constexpr std::uint8_t Bits(std::initializer_list<int> flags) {
  std::uint8_t b = 0;
  for (int f : flags) b = static_cast<std::uint8_t>(b | (1u << (f - 1)));
  return b;
}
constexpr std::uint8_t kAllSegments = 0x7F;

// The lit segments of a shown character (bit f − 1 for flag f); false for
// a character that is skipped. The point lights no segment.
bool LitSegments(char c, std::uint8_t& bits) {
  static constexpr std::uint8_t kDigits[10] = {
      Bits({1, 2, 3, 4, 5, 6}), Bits({2, 3}),       Bits({1, 3, 4, 6, 7}),    Bits({1, 2, 3, 4, 7}),
      Bits({2, 3, 5, 7}),       Bits({1, 2, 4, 5, 7}), Bits({1, 2, 4, 5, 6, 7}), Bits({2, 3, 4}),
      Bits({1, 2, 3, 4, 5, 6, 7}), Bits({1, 2, 3, 4, 5, 7})};
  if (c >= '0' && c <= '9') bits = kDigits[c - '0'];
  else if (c == 'E') bits = Bits({1, 4, 5, 6, 7});
  else if (c == '-') bits = Bits({7});
  else if (c == '.') bits = 0;
  else return false;
  return true;
}

// The cells of the text: calls cell(character, lit bits, cell number) for
// every shown character from the last to the first. False when the value
// cannot be formatted.
template <typename F>
bool ForEachCell(double value, std::uint32_t decimals, F cell) {
  char text[kSegmentTextHigh + 1] = {};
  bool ok = false;
  rtbase::FixLngRealToStr(static_cast<qk::INT>(decimals), value, kSegmentTextHigh, text, ok);
  if (!ok) return false;
  std::size_t len = 0;
  while (len <= kSegmentTextHigh && text[len] != '\0') ++len;
  // Cell 1 is the rightmost. The number grows only for characters that take a cell, so skipped
  // characters leave no gap.
  std::int32_t n = 1;
  for (std::size_t k = len; k-- > 0;) {
    std::uint8_t bits = 0;
    if (!LitSegments(text[k], bits)) continue;
    cell(text[k], bits, n);
    // A point shares the cell of the character to its left. For the text "1.5" the 5 gets cell 1,
    // then the point and the 1 both get cell 2, the point at that cell's lower right corner.
    if (text[k] != '.') ++n;
  }
  return true;
}

// The grid of cell n.
struct Cell {
  Cell(float rightX, float topY, float cellWidth, float cellHeight, std::int32_t n)
      : left(rightX - static_cast<float>(n) * cellWidth),
        bottom(topY - cellHeight),
        h(cellWidth / kSegmentGridWidth),
        v(cellHeight / kSegmentGridHeight) {}
  TVertex At(GridPoint p) const { return {left + p.i * h, bottom + p.j * v, 0.0f}; }
  float left, bottom, h, v;
};

void DrawSegment(const Cell& cell, const Segment& s) {
  glBegin(GL_POLYGON);
  glNormal3f(0.0f, 0.0f, 1.0f);
  for (int k = 0; k < s.count; ++k) {
    const TVertex p = cell.At(s.p[k]);
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
}

void DrawSegments(const Cell& cell, std::uint8_t bits) {
  for (int f = 0; f < kSegments; ++f)
    if (bits & (1u << f)) DrawSegment(cell, kSegmentTable[f]);
}

}  // namespace

void GLRenderSegmentDisplay(double value, std::uint32_t decimals, float rightX, float topY, float cellWidth,
                            float cellHeight, qk::BOOLEAN showUnlit, std::uint32_t materialMode, CMaterial* material,
                            float red, float green, float blue, float alpha) {
  // A trial formatting before any OpenGL call, so a value that cannot be formatted leaves the
  // OpenGL state untouched.
  char probe[kSegmentTextHigh + 1] = {};
  bool ok = false;
  rtbase::FixLngRealToStr(static_cast<qk::INT>(decimals), value, kSegmentTextHigh, probe, ok);
  if (!ok) return;
  glFrontFace(GL_CW);
  T4GLfloat lit{{red, green, blue, 1.0f}};
  // Unlit segments get a dimmed colour: a red of 1 becomes 0.15 + 0.05 = 0.20, and a green of 0
  // becomes 0.05. With a material, the unlit colour instead keeps the lit diffuse colour and
  // differs only in alpha.
  T4GLfloat unlit{{0.15f * red + 0.05f, 0.15f * green + 0.05f, 0.15f * blue + 0.05f, alpha}};
  if (material != nullptr) {
    material->SetGLMaterial(materialMode, 0, 0);
    lit = material->Diffuse;
    unlit = T4GLfloat{{lit[0], lit[1], lit[2], alpha}};
  } else {
    glColor3f(red, green, blue);
  }
  ForEachCell(value, decimals, [&](char c, std::uint8_t bits, std::int32_t n) {
    const Cell cell(rightX, topY, cellWidth, cellHeight, n);
    // The point has no bits set, so it must be handled before the mask is used; otherwise it would
    // be taken for a character with all seven segments unlit.
    if (c == '.') {
      DrawSegment(cell, kSegmentTable[kPoint]);
      return;
    }
    DrawSegments(cell, bits);
    if (!showUnlit) return;
    if (material != nullptr)
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, unlit.v);
    else
      glColor4f(unlit[0], unlit[1], unlit[2], unlit[3]);
    // The complement within seven bits: a 4 has mask 86, which leaves 41, the bottom, top and
    // lower left segments.
    DrawSegments(cell, static_cast<std::uint8_t>(kAllSegments & ~bits));
    // The lit colour is put back because the next cell starts drawing without setting one.
    if (material != nullptr)
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, lit.v);
    else
      glColor3f(red, green, blue);
  });
}

void SegmentDisplayShadowVolumeInfo(double value, std::uint32_t decimals, std::int32_t* vertices,
                                    std::int32_t* triangles, std::int32_t* edges) {
  *vertices = *triangles = *edges = 0;
  ForEachCell(value, decimals, [&](char c, std::uint8_t bits, std::int32_t) {
    if (c == '.') {
      *vertices += 4;
      *triangles += 2;
      *edges += 4;
      return;
    }
    // A six-point outline makes a fan of 6 − 2 = 4 triangles. The text "1.5" has 2 + 5 segments
    // and a point: 46 vertices, 30 triangles and 46 edges.
    for (int f = 0; f < kSegments; ++f)
      if (bits & (1u << f)) {
        *vertices += 6;
        *triangles += 4;
        *edges += 6;
      }
  });
}

void SegmentDisplayToShadowVolume(double value, std::uint32_t decimals, float rightX, float topY, float cellWidth,
                                  float cellHeight, CShadowVolume* volume, std::int32_t firstVertex,
                                  std::int32_t firstTriangle, std::int32_t firstEdge) {
  std::int32_t V = firstVertex, T = firstTriangle, E = firstEdge;
  // One convex outline: its first point, then the others backwards, as a
  // fan of triangles with every outline edge a boundary.
  auto outline = [&](const Cell& cell, const Segment& s) {
    const std::int32_t k = s.count;
    volume->SourceVertices[V] = cell.At(s.p[0]);
    for (std::int32_t i = 1; i < k; ++i) volume->SourceVertices[V + i] = cell.At(s.p[k - i]);
    for (std::int32_t i = 0; i < k - 2; ++i) volume->Triangles[T + i] = {V, V + i + 1, V + i + 2, 0};
    for (std::int32_t i = 0; i < k; ++i) {
      // Finds the fan triangle that holds edge i. The first two edges belong to triangle 0 and the
      // last two to triangle k − 3; with six points, edges 0 to 5 map to triangles 0, 0, 1, 2, 3,
      // 3.
      const std::int32_t tri = T + (i == 0 ? 0 : (i >= k - 2 ? k - 3 : i - 1));
      volume->Edges[E + i] = {V + i, V + (i + 1) % k, tri, tri, kEdgeBoundary};
    }
    V += k;
    T += k - 2;
    E += k;
  };
  ForEachCell(value, decimals, [&](char c, std::uint8_t bits, std::int32_t n) {
    const Cell cell(rightX, topY, cellWidth, cellHeight, n);
    if (c == '.') {
      outline(cell, kSegmentTable[kPoint]);
      return;
    }
    for (int f = 0; f < kSegments; ++f)
      if (bits & (1u << f)) outline(cell, kSegmentTable[f]);
  });
}

}  // namespace glview
