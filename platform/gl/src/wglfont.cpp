// Glyph outlines into display lists: FreeType reads and flattens the
// outlines of Liberation Sans, GLU's tessellator fills them.
#include "qkgl/wglfont.h"

// Builds one display list per byte code, numbered upwards from listBase, holding a glyph as a
// one-bit bitmap or as an outline one em high. Both entry points check their arguments and the
// current context, choose a shared face from the font selected in the device context, and hold
// that face's mutex until the last list is built. For outlines, FreeType feeds a Flattener, whose
// contours Fill and Sides, or Loops, turn into GL calls inside the open list. Each list also moves
// on by the glyph's advance, so lists called in a row set a line of text. A glyph that fails to
// load still gets a list, with no shape and no advance.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "qk/cp1250.h"
#include "qkgl/wgl.h"
#include "w32/errors.h"

namespace w32 {
namespace {

// The four faces, by style: regular, bold, italic, bold italic.
constexpr int kFaces = 4;
// These are bits, not plain indices: bold italic is 1 | 2 = 3, so the order of kFontFiles must
// match them.
constexpr int kBoldFace = 1, kItalicFace = 2;
const char* const kFontFiles[kFaces] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf",
};
// The weight from which a font is drawn with the bold face.
constexpr std::int32_t kBoldFromWeight = vgr::fwSemiBold;
// The flattening of curves when the caller gives no deviation (em units).
constexpr double kDefaultDeviation = 0.001;
// Curves are cut into at most this many pieces.
constexpr int kMaxPieces = 64;

using TPoint = std::array<GLdouble, 3>;
using TContour = std::vector<TPoint>;

struct Font {
  FT_Face face = nullptr;
  // Held for a whole call, since the pixel size and the loaded glyph belong to the face: another
  // thread's load would replace the outline or bitmap being read.
  std::mutex mu;  // FreeType faces are not thread-safe
};

struct Fonts {
  FT_Library library = nullptr;
  std::array<Font, kFaces> faces;
};

// The faces are opened once, on first use, and live for the process.
Fonts* TheFonts() {
  // A static local is initialised once even when threads race here, so first use needs no lock of
  // its own.
  static Fonts* fonts = [] {
    auto* f = new Fonts;
    // When the library fails to start, the four faces stay null and OpenFont reports each as
    // missing; a single file that fails leaves the other faces usable.
    if (FT_Init_FreeType(&f->library) != 0) return f;
    for (int i = 0; i < kFaces; ++i)
      if (FT_New_Face(f->library, kFontFiles[i], 0, &f->faces[static_cast<std::size_t>(i)].face) != 0)
        f->faces[static_cast<std::size_t>(i)].face = nullptr;
    return f;
  }();
  return fonts;
}

// What the font selected into a device context asks for: a face by its
// weight and slant, and the pixel height of bitmap glyphs (0: the em is
// kGLBitmapFontPixels; negative: the em in pixels; positive: the cell, as
// a logical font states its height).
struct Request {
  int face = 0;
  std::int32_t height = 0;
};

Request RequestOf(HDC dc) {
  Request r;
  vgr::TFontInfoEx info;
  const vgr::HFONT font = GetCurrentFont(dc);
  // Without a font to ask, the request stays at the regular face and height 0.
  if (font == nullptr || !vgr::GetFontInfoEx(font, info)) return r;
  if (info.Weight >= kBoldFromWeight) r.face |= kBoldFace;
  if (info.Italic != 0) r.face |= kItalicFace;
  r.height = info.Height;
  return r;
}

// Collects the contours of an outline, its curves cut into straight pieces.
struct Flattener {
  std::vector<TContour> contours;
  double scale = 1, deviation = kDefaultDeviation;
  // FreeType passes a curve's control and end points only, so its start has to be remembered from
  // the point added before.
  TPoint last{};

  TPoint At(const FT_Vector* v) const { return {v->x * scale, v->y * scale, 0}; }
  // Cutting a curve into n pieces shrinks its distance from the chords by n squared, hence the
  // square root. A bend of 0.02 at deviation 0.001 gives sqrt(20) = 4.47, so 5 pieces; a bend of 0
  // is raised to 1, so that the end point is still added.
  int Pieces(double bend) const {
    const int n = static_cast<int>(std::ceil(std::sqrt(bend / deviation)));
    return n < 1 ? 1 : n > kMaxPieces ? kMaxPieces : n;
  }
  // Needs a contour opened by MoveTo, which FreeType calls at the start of each one.
  void Add(const TPoint& p) {
    contours.back().push_back(p);
    last = p;
  }

  // The four callbacks are static because FreeType takes plain function pointers; user carries the
  // Flattener. Returning 0 lets the decomposition go on, as another value would stop it.
  static int MoveTo(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->contours.emplace_back();
    f->Add(f->At(to));
    return 0;
  }
  static int LineTo(const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    f->Add(f->At(to));
    return 0;
  }
  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    const TPoint p0 = f->last, p1 = f->At(control), p2 = f->At(to);
    const double bend = std::hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]) / 8;
    const int n = f->Pieces(bend);
    // Starts at 1 because p0 is already in the contour; at i = n, t is 1 and u is 0, so the last
    // piece ends exactly on p2.
    for (int i = 1; i <= n; ++i) {
      const double t = static_cast<double>(i) / n, u = 1 - t;
      f->Add({u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1], 0});
    }
    return 0;
  }
  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* f = static_cast<Flattener*>(user);
    const TPoint p0 = f->last, p1 = f->At(c1), p2 = f->At(c2), p3 = f->At(to);
    // A chord strays from its curve by at most an eighth of the largest second derivative, which
    // for a cubic is 6 times the larger of these two second differences: 6 / 8 = 0.75.
    const double bend = 0.75 * std::max(std::hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]),
                                        std::hypot(p1[0] - 2 * p2[0] + p3[0], p1[1] - 2 * p2[1] + p3[1]));
    const int n = f->Pieces(bend);
    for (int i = 1; i <= n; ++i) {
      const double t = static_cast<double>(i) / n, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      f->Add({a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1], 0});
    }
    return 0;
  }
};

// Vertices the tessellator makes where contours cross; they live until the
// polygon is done (the display list copies them).
thread_local std::deque<TPoint> tCombined;

void APIENTRY TessBegin(GLenum mode) { glBegin(mode); }
void APIENTRY TessEnd() { glEnd(); }
// The data is the pointer given to gluTessVertex or made by TessCombine; both point at three
// doubles.
void APIENTRY TessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
// A deque keeps its elements in place when it grows at the end, so pointers handed out earlier
// stay valid; a vector could move them. The weights go unused because a vertex carries nothing but
// its position.
void APIENTRY TessCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out) {
  tCombined.push_back({coords[0], coords[1], coords[2]});
  *out = tCombined.back().data();
}

// Fills the contours at height z, facing +z or −z.
void Fill(GLUtesselator* tess, std::vector<TContour>& contours, double z, bool back) {
  glNormal3f(0, 0, back ? -1.0f : 1.0f);
  // Tells GLU which side is the front, so the triangles wind counter-clockwise seen from that
  // side, and spares it working out a plane.
  gluTessNormal(tess, 0, 0, back ? -1 : 1);
  for (TContour& c : contours)
    for (TPoint& p : c) p[2] = z;
  gluTessBeginPolygon(tess, nullptr);
  for (TContour& c : contours) {
    gluTessBeginContour(tess);
    // GLU keeps the pointer rather than a copy of the data, so the contours must not be resized
    // before the polygon ends.
    for (TPoint& p : c) gluTessVertex(tess, p.data(), p.data());
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  // Only now, since the vertex callbacks may still read combined points during gluTessEndPolygon.
  tCombined.clear();
}

// Walls between the front at z = 0 and the back at -depth. Only x and y are read, so the z that
// Fill left in the points does not matter.
void Sides(const std::vector<TContour>& contours, double depth) {
  glBegin(GL_QUADS);
  for (const TContour& c : contours)
    for (std::size_t i = 0; i < c.size(); ++i) {
      const TPoint& a = c[i];
      // The modulo joins the last point to the first, closing the wall.
      const TPoint& b = c[(i + 1) % c.size()];
      const double dx = b[0] - a[0], dy = b[1] - a[1], l = std::hypot(dx, dy);
      // Equal neighbouring points have no direction, and dividing by their length of 0 would spoil
      // the normal.
      if (l == 0) continue;
      // The normal points left of the edge: an edge along (1, 0) gets (0, 1). TrueType outlines
      // keep their fill on the right, so left is outwards.
      glNormal3d(-dy / l, dx / l, 0);
      glVertex3d(a[0], a[1], 0);
      glVertex3d(a[0], a[1], -depth);
      glVertex3d(b[0], b[1], -depth);
      glVertex3d(b[0], b[1], 0);
    }
  glEnd();
}

void Loops(const std::vector<TContour>& contours, double z) {
  for (const TContour& c : contours) {
    glBegin(GL_LINE_LOOP);
    for (const TPoint& p : c) glVertex3d(p[0], p[1], z);
    glEnd();
  }
}

char32_t CharacterOf(std::uint8_t byte) {
  if (byte < 0x80) return byte;
  return qk::kCp1250High[byte - 0x80];
}

// Whether the call may run: a current context, glyphs within the 256 bytes.
bool Acceptable(qk::DWORD first, qk::DWORD count) {
  // first is tested before the subtraction, which would wrap around for an unsigned first above
  // 256. From 200, a count of 56 passes and 57 fails; a count of 0 passes and builds nothing.
  if (wglGetCurrentContext() != nullptr && first <= 255 && count <= 256 - first) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// The face of a request, null (ERROR_FILE_NOT_FOUND) when its file cannot
// be opened.
Font* OpenFont(const Request& request) {
  Font* font = &TheFonts()->faces[static_cast<std::size_t>(request.face)];
  if (font->face != nullptr) return font;
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

// Sizes a face for bitmap glyphs of a request.
void SetBitmapSize(FT_Face face, std::int32_t height) {
  if (height == 0) {
    FT_Set_Pixel_Sizes(face, 0, kGLBitmapFontPixels);
    return;
  }
  FT_Size_RequestRec size{};
  // Nominal sizes the em, real dimension the ascender-to-descender height. The size is in 64ths of
  // a pixel, so -16 asks for an em of 16 * 64 = 1024; the width left at 0 follows the height.
  size.type = height < 0 ? FT_SIZE_REQUEST_TYPE_NOMINAL : FT_SIZE_REQUEST_TYPE_REAL_DIM;
  size.height = static_cast<FT_Long>(std::min<std::int32_t>(std::abs(height), kMaxBitmapPixels)) * 64;
  FT_Request_Size(face, &size);
}

}  // namespace

const char* GLFontFile(bool bold, bool italic) {
  return kFontFiles[(bold ? kBoldFace : 0) | (italic ? kItalicFace : 0)];
}

qk::BOOL wglUseFontBitmapsA(HDC dc, qk::DWORD first, qk::DWORD count, qk::DWORD listBase) {
  if (!Acceptable(first, count)) return qk::FALSE_;
  const Request request = RequestOf(dc);
  Font* font = OpenFont(request);
  if (font == nullptr) return qk::FALSE_;
  std::lock_guard<std::mutex> lock(font->mu);
  FT_Face face = font->face;
  SetBitmapSize(face, request.height);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // The rows below are packed to whole bytes: a glyph 10 pixels wide has 2 bytes a row, where an
  // alignment of 4 would make GL step 4. GL reads the bits while the list is compiled, so the
  // caller's value can be restored after the loop.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (qk::DWORD i = 0; i < count; ++i) {
    const FT_UInt glyph = FT_Get_Char_Index(face, CharacterOf(static_cast<std::uint8_t>(first + i)));
    std::vector<GLubyte> rows;
    int width = 0, height = 0, left = 0, top = 0;
    float advance = 0;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
      const FT_Bitmap& b = face->glyph->bitmap;
      width = static_cast<int>(b.width);
      height = static_cast<int>(b.rows);
      left = face->glyph->bitmap_left;
      top = face->glyph->bitmap_top;
      advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
      // One bit a pixel, rounded up to bytes. FreeType's own rows may be longer, so they are
      // stepped by pitch and copied one at a time.
      const int stride = (width + 7) / 8;
      rows.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
      // glBitmap takes the bottom row first.
      for (int y = 0; y < height; ++y)
        std::memcpy(&rows[static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(stride)],
                    b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch, static_cast<std::size_t>(stride));
    }
    glNewList(listBase + i, GL_COMPILE);
    // The origin is counted from the bitmap's lower left corner: 12 rows with a top of 9 put 3
    // rows below the baseline. An empty glyph draws nothing but still moves the raster position by
    // its advance.
    glBitmap(width, height, static_cast<float>(-left), static_cast<float>(height - top), advance, 0,
             rows.empty() ? nullptr : rows.data());
    glEndList();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  return qk::TRUE_;
}

qk::BOOL wglUseFontOutlinesA(HDC dc, qk::DWORD first, qk::DWORD count, qk::DWORD listBase, float deviation,
                             float extrusion, int format, GLYPHMETRICSFLOAT* metrics) {
  if (!Acceptable(first, count)) return qk::FALSE_;
  if (format != WGL_FONT_LINES && format != WGL_FONT_POLYGONS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return qk::FALSE_;
  }
  // Only the face of the request counts here; outlines are measured in ems, so the height is not
  // used.
  Font* font = OpenFont(RequestOf(dc));
  if (font == nullptr) return qk::FALSE_;
  std::lock_guard<std::mutex> lock(font->mu);
  FT_Face face = font->face;
  // Font units to ems: with 2048 units to the em, an advance of 1024 becomes 0.5.
  const double scale = 1.0 / face->units_per_EM;
  GLUtesselator* tess = gluNewTess();
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(TessBegin));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(TessEnd));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(TessVertex));
  gluTessCallback(tess, GLU_TESS_COMBINE, reinterpret_cast<_GLUfuncptr>(TessCombine));
  // Overlapping contours of the same direction stay filled, while a hole, running the other way,
  // sums to zero and stays open.
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  for (qk::DWORD i = 0; i < count; ++i) {
    const FT_UInt glyph = FT_Get_Char_Index(face, CharacterOf(static_cast<std::uint8_t>(first + i)));
    Flattener flat;
    flat.scale = scale;
    // Zero or a negative deviation keeps the default, which also keeps Pieces from dividing by
    // zero.
    if (deviation > 0) flat.deviation = deviation;
    double advance = 0;
    GLYPHMETRICSFLOAT m{};
    // Unscaled loading gives font units whatever pixel size a bitmap call left on the shared face.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      const FT_Outline_Funcs funcs{&Flattener::MoveTo, &Flattener::LineTo, &Flattener::ConicTo, &Flattener::CubicTo,
                                   0, 0};
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &flat);
      const FT_Glyph_Metrics& gm = face->glyph->metrics;
      advance = gm.horiAdvance * scale;
      m.gmfBlackBoxX = static_cast<float>(gm.width * scale);
      m.gmfBlackBoxY = static_cast<float>(gm.height * scale);
      m.gmfptGlyphOrigin = {static_cast<float>(gm.horiBearingX * scale), static_cast<float>(gm.horiBearingY * scale)};
      m.gmfCellIncX = static_cast<float>(advance);
    }
    // A contour closes on its first point: drop the repeated end.
    for (TContour& c : flat.contours)
      if (c.size() > 1 && c.front()[0] == c.back()[0] && c.front()[1] == c.back()[1]) c.pop_back();
    // Written for each code, zeros when the glyph did not load, so the caller's array needs room
    // for count entries.
    if (metrics) metrics[i] = m;
    glNewList(listBase + i, GL_COMPILE);
    if (format == WGL_FONT_POLYGONS) {
      Fill(tess, flat.contours, 0, false);
      if (extrusion != 0) {
        Fill(tess, flat.contours, -extrusion, true);
        Sides(flat.contours, extrusion);
      }
    } else {
      Loops(flat.contours, 0);
      if (extrusion != 0) {
        Loops(flat.contours, -extrusion);
        glBegin(GL_LINES);
        for (const TContour& c : flat.contours)
          for (const TPoint& p : c) {
            // An edge from front to back at each flattened point, so a finer deviation also draws
            // more of these lines.
            glVertex3d(p[0], p[1], 0);
            glVertex3d(p[0], p[1], -extrusion);
          }
        glEnd();
      }
    }
    // Compiled into the list, so calling it leaves the current matrix moved to where the next
    // glyph starts.
    glTranslated(advance, 0, 0);
    glEndList();
  }
  gluDeleteTess(tess);
  return qk::TRUE_;
}

}  // namespace w32
