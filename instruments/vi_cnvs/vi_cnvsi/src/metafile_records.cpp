// The records of an enhanced metafile as the reader converts them: the
// table of record names, the dispatch of every record (state, drawing,
// ignored, unknown) with its counters, trace line and progress, and the
// records that make drawing objects: polylines, polygons and their
// poly-forms, poly-draws, lines, boxes, rounded boxes, ellipses, arcs,
// pies and texts.
//
// Every count and offset of a record is checked against the record's size
// before it is read; a record that claims more than it holds is reported
// ("Neplatný parametr"), counted as an error and skipped.
//
// Arcs and pies: their ends are the record's start and end points through
// the point conversion, which the objects project onto their ellipse; the
// arc direction 1 (counter-clockwise) keeps them, any other swaps them. An
// angle arc's ends are its centre plus the radius turned by the start
// angle and by the start plus the sweep angle (counter-clockwise on the
// screen, y downward).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "metafile_fields.h"
#include "rtbase/codepage.h"
#include "vi_cnvsi/metafile_reader.h"
#include "vi_cnvso/arc.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/ellipse.h"
#include "vi_cnvso/line.h"
#include "vi_cnvso/polyline.h"
#include "vi_cnvso/text.h"

namespace vi_cnvsi {

namespace {

// Indexed directly by record type, so the order is fixed and the two empty strings hold the places
// of types 0 and 69. For example, index 14 must stay EMR_EOF and index 70 EMR_GDICOMMENT. A slot
// left without an initialiser would be a null pointer, and ProcessRecord builds a std::string from
// the name, so the list has to grow together with kRecordTypes.
constexpr const char* kRecordNames[kRecordTypes] = {
    "",
    "EMR_HEADER", "EMR_POLYBEZIER", "EMR_POLYGON", "EMR_POLYLINE", "EMR_POLYBEZIERTO", "EMR_POLYLINETO",
    "EMR_POLYPOLYLINE", "EMR_POLYPOLYGON", "EMR_SETWINDOWEXTEX", "EMR_SETWINDOWORGEX", "EMR_SETVIEWPORTEXTEX",
    "EMR_SETVIEWPORTORGEX", "EMR_SETBRUSHORGEX", "EMR_EOF", "EMR_SETPIXELV", "EMR_SETMAPPERFLAGS", "EMR_SETMAPMODE",
    "EMR_SETBKMODE", "EMR_SETPOLYFILLMODE", "EMR_SETROP2", "EMR_SETSTRETCHBLTMODE", "EMR_SETTEXTALIGN",
    "EMR_SETCOLORADJUSTMENT", "EMR_SETTEXTCOLOR", "EMR_SETBKCOLOR", "EMR_OFFSETCLIPRGN", "EMR_MOVETOEX",
    "EMR_SETMETARGN", "EMR_EXCLUDECLIPRECT", "EMR_INTERSECTCLIPRECT", "EMR_SCALEVIEWPORTEXTEX",
    "EMR_SCALEWINDOWEXTEX", "EMR_SAVEDC", "EMR_RESTOREDC", "EMR_SETWORLDTRANSFORM", "EMR_MODIFYWORLDTRANSFORM",
    "EMR_SELECTOBJECT", "EMR_CREATEPEN", "EMR_CREATEBRUSHINDIRECT", "EMR_DELETEOBJECT", "EMR_ANGLEARC",
    "EMR_ELLIPSE", "EMR_RECTANGLE", "EMR_ROUNDRECT", "EMR_ARC", "EMR_CHORD", "EMR_PIE", "EMR_SELECTPALETTE",
    "EMR_CREATEPALETTE", "EMR_SETPALETTEENTRIES", "EMR_RESIZEPALETTE", "EMR_REALIZEPALETTE", "EMR_EXTFLOODFILL",
    "EMR_LINETO", "EMR_ARCTO", "EMR_POLYDRAW", "EMR_SETARCDIRECTION", "EMR_SETMITERLIMIT", "EMR_BEGINPATH",
    "EMR_ENDPATH", "EMR_CLOSEFIGURE", "EMR_FILPATH", "EMR_STROKEANDFILPATH", "EMR_STROKEPATH", "EMR_FLATTENPATH",
    "EMR_WIDENPATH", "EMR_SELECTCLIPPATH", "EMR_ABORTPATH", "", "EMR_GDICOMMENT", "EMR_FILLRGN", "EMR_FRAMERGN",
    "EMR_INVERTRGN", "EMR_PAINTRGN", "EMR_EXTSELECTCLIPRGN", "EMR_BITBLT", "EMR_STRETCHBLT", "EMR_MASKBLT",
    "EMR_PLGBLT", "EMR_SETDIBITSTODEVICE", "EMR_STRETCHDIBITS", "EMR_EXTCREATEFONTINDIRECTW", "EMR_EXTTEXTOUTA",
    "EMR_EXTTEXTOUTW", "EMR_POLYBEZIER16", "EMR_POLYGON16", "EMR_POLYLINE16", "EMR_POLYBEZIERTO16",
    "EMR_POLYLINETO16", "EMR_POLYPOLYLINE16", "EMR_POLYPOLYGON16", "EMR_POLYDRAW16", "EMR_CREATEMONOBRUSH",
    "EMR_CREATEDIBPATTERNBRUSHPT", "EMR_EXTCREATEPEN", "EMR_POLYTEXTOUTA", "EMR_POLYTEXTOUTW", "EMR_SETICMMODE",
    "EMR_CREATECOLORSPACE", "EMR_SETCOLORSPACE", "EMR_DELETECOLORSPACE", "EMR_GLSRECORD", "EMR_GLSBOUNDEDRECORD",
    "EMR_PIXELFORMAT", "EMR_DRAWESCAPE", "EMR_EXTESCAPE", "EMR_STARTDOC", "EMR_SMALLTEXTOUT",
    "EMR_FORCEUFIMAPPING", "EMR_NAMEDESCAPE", "EMR_COLORCORRECTPALETTE", "EMR_SETICMPROFILEA",
    "EMR_SETICMPROFILEW", "EMR_ALPHABLEND", "EMR_ALPHADIBBLEND", "EMR_TRANSPARENTBLT", "EMR_TRANSPARENTDIB",
    "EMR_GRADIENTFILL", "EMR_SETLINKEDUFIS", "EMR_SETTEXTJUSTIFICATION",
};

// Record types of the drawing records and the two that do nothing.
enum : DWORD {
  // The values are the iType numbers of the metafile format and also index kRecordNames. A type
  // missing here, such as the Bézier records or EMR_CHORD, reaches the default case of
  // ProcessDrawingRecord.
  kPolygon = 3, kPolyline = 4, kPolylineTo = 6, kPolyPolyline = 7, kPolyPolygon = 8, kEof = 14,
  kAngleArc = 41, kEllipse = 42, kRectangle = 43, kRoundRect = 44, kArc = 45, kPie = 47, kLineTo = 54,
  kArcTo = 55, kPolyDraw = 56, kGdiComment = 70, kExtTextOutA = 83, kExtTextOutW = 84, kPolygon16 = 86,
  kPolyline16 = 87, kPolylineTo16 = 89, kPolyPolyline16 = 90, kPolyPolygon16 = 91, kPolyDraw16 = 92,
  kPolyTextOutA = 96, kPolyTextOutW = 97,
};
// Where the fields start.
constexpr DWORD kCountAt = 24;     // cptl, or nPolys of the poly-forms
// Follows the four-byte count at 24. In the poly-forms the same offset holds the total number of
// points instead.
constexpr DWORD kPointsAt = 28;    // aptl
// One DWORD per figure. The points follow the last count directly, so their offset depends on the
// number of figures and is computed in PolyPoly.
constexpr DWORD kPolyCountsAt = 32;
constexpr DWORD kBoxAt = 8;        // rclBox
// The 8-byte record head, 16 bytes of bounds, the graphics mode and two scale factors come first:
// 8 + 16 + 4 + 4 + 4 = 36.
constexpr DWORD kExtTextAt = 36;   // the emrtext of EXTTEXTOUT
constexpr DWORD kPolyTextCountAt = 36;
constexpr DWORD kPolyTextAt = 40;
// Size of one emrtext and the stride of the array in POLYTEXTOUT. Its last field, the offset of
// the spacing array, lies at 36, which TextRecord relies on.
constexpr DWORD kEmrTextSize = 40;
// POLYDRAW point types, the close flag masked off.
constexpr BYTE kCloseFigure = 1, kLineToType = 2, kBezierToType = 4, kMoveToType = 6;
// Text alignment bits.
constexpr DWORD kAlignBaseline = 24, kAlignBottom = 8, kAlignCentre = 6, kAlignRight = 2;
// Radians per degree, since the metafile stores angles in degrees and std::cos and std::sin take
// radians.
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// Here wide16 means the compact form: two signed 16-bit values in 4 bytes, against two 32-bit
// values in 8. Callers step by the matching pointSize and check the range beforehand. The result
// is still in the record's own coordinates and has to go through Current->MapPoint.
TMetaPoint ReadPoint(const CRecordFields& f, DWORD at, bool wide16) {
  return wide16 ? TMetaPoint{f.I16(at), f.I16(at + 2)} : TMetaPoint{f.I32(at), f.I32(at + 4)};
}

// Resets the whole parameter before setting the value, so that nothing but Value differs from a
// default TCoordParam.
void SetMetaParam(vi_cnvso::TCoordParam& p, INT v) {
  p = vi_cnvso::TCoordParam{};
  p.Value = v;
}

// Has to run after the coordinates of an object are set or changed. The old bounds are dropped
// before the screen coordinates are calculated anew.
void RecomputeMetaObject(vi_cnvso::CDrawObject* object) {
  object->InvalidateBounds();
  object->CalcScreenCoords();
}

}  // namespace

// Gives an empty string, not null, for types beyond the table, so the result can be traced or
// joined to a message without a test.
const char* RecordName(DWORD type) { return type < kRecordTypes ? kRecordNames[type] : ""; }

// Returns 1 for any record, including malformed and unknown ones, so one bad record is not
// signalled to the caller through the result.
int CMetafileReader::ProcessRecord(const w32::ENHMETARECORD* record) {
  ++Read;
  const DWORD type = record->iType, size = record->nSize;
  dbgcon::WrStr(kRecordNameHigh, RecordName(type));
  dbgcon::WrLn();
  const auto* bytes = reinterpret_cast<const BYTE*>(record);
  // The header is handled before Current is tested. Other known records are passed over while
  // there is no Current, because the state and drawing handlers work on it.
  if (type == w32::EMR_HEADER) {
    HeaderRecord(bytes, size);
  } else if (type == 0 || type >= kRecordTypes) {
    ++Errors;
  } else if (type == kEof || type == kGdiComment || !Current) {
  } else if (!ProcessStateRecord(type, bytes, size) && !ProcessDrawingRecord(type, bytes, size)) {
    std::string line = std::string(kIgnoredPrefix) + RecordName(type);
    // Cut to the same limit that is handed to Report, so the text is not longer than the length
    // stated with it.
    if (line.size() > kMessageHigh) line.resize(kMessageHigh);
    Report(kMessageHigh, line.c_str());
    ++Ignored;
  }
  // Also advanced for failed and ignored records, so the progress follows the records read and not
  // the objects made.
  ++ProgressPosition;
  SendProgress(kProgressPositionMessage, ProgressPosition);
  return 1;
}

// True means that the type is handled here, not that something was drawn. A malformed record is
// reported and still gives true, otherwise ProcessRecord would also count it as ignored. For the
// same reason the result of TextRecord is dropped for EXTTEXTOUT.
bool CMetafileReader::ProcessDrawingRecord(DWORD type, const BYTE* record, DWORD size) {
  switch (type) {
    case kPolygon:
    case kPolyline:
    case kPolylineTo: return PolyPoints(type, record, size, false);
    case kPolygon16:
    case kPolyline16:
    case kPolylineTo16: return PolyPoints(type, record, size, true);
    case kPolyPolyline:
    case kPolyPolygon: return PolyPoly(type, record, size, false);
    case kPolyPolyline16:
    case kPolyPolygon16: return PolyPoly(type, record, size, true);
    case kPolyDraw: return PolyDraw(type, record, size, false);
    case kPolyDraw16: return PolyDraw(type, record, size, true);
    case kLineTo: {
      const CRecordFields f(record, size);
      if (!f.Has(8, 8)) {
        ReportRecord(type, kInvalidParameter);
        return true;
      }
      const TMetaPoint to = Current->MapPoint(f.I32(8), f.I32(12));
      auto* line = static_cast<vi_cnvso::CDrawLine*>(NewObject(vi_cnvso::kObjectLine));
      // Without an object the current position stays where it was, too.
      if (!line) return true;
      SetMetaParam(line->Points[0], Current->Position.x);
      SetMetaParam(line->Points[1], Current->Position.y);
      SetMetaParam(line->Points[2], to.x);
      SetMetaParam(line->Points[3], to.y);
      RecomputeMetaObject(line);
      AddObject(line);
      // Moved last, because the line takes its first end from the old position.
      Current->MoveTo(to);
      return true;
    }
    case kEllipse:
    case kRectangle:
    case kRoundRect: return BoxRecord(type, record, size);
    case kArc:
    case kPie:
    case kArcTo: return ArcRecord(type, record, size);
    case kAngleArc: return AngleArc(type, record, size);
    case kExtTextOutA:
    case kExtTextOutW: TextRecord(type, record, size, kExtTextAt, type == kExtTextOutW); return true;
    case kPolyTextOutA:
    case kPolyTextOutW: return PolyText(type, record, size, type == kPolyTextOutW);
    default: return false;
  }
}

// Makes one polyline or polygon from points that are already mapped to drawing coordinates. With
// fromPosition the current position becomes the first vertex, so 4 points give 5 vertices. The
// type serves only for the error report. The current position is read but not moved; that is left
// to the caller.
void CMetafileReader::Figure(DWORD type, INT kind, const TMetaPoint* points, DWORD count, bool fromPosition) {
  const DWORD total = count + (fromPosition ? 1 : 0);
  auto* poly = static_cast<vi_cnvso::CDrawPolyline*>(NewObject(kind));
  if (!poly) return;
  // A figure beyond the vertex limit is dropped whole and reported, not shortened. The object has
  // not been passed to AddObject yet, so it must be disposed of here.
  if (total > vi_cnvso::kMaxVertices || !poly->SetPointCount(total)) {
    vi_cnvso::DisposeDrawObject(poly);
    ReportRecord(type, kInvalidParameter);
    return;
  }
  DWORD k = 0;
  // Fills the vertices in order through the shared index k. SetPointCount has made room for
  // exactly the number of calls that follow.
  auto put = [&](const TMetaPoint& p) {
    poly->Vertices[k] = vi_cnvso::TDrawVertex{};
    poly->Vertices[k].XY[0].Value = p.x;
    poly->Vertices[k].XY[1].Value = p.y;
    ++k;
  };
  if (fromPosition) put(Current->Position);
  for (DWORD i = 0; i < count; ++i) put(points[i]);
  // Comes before the recalculation, as in PolyDraw and MetafileArc.
  poly->ResetScreenCoords();
  RecomputeMetaObject(poly);
  AddObject(poly);
}

bool CMetafileReader::PolyPoints(DWORD type, const BYTE* record, DWORD size, bool wide16) {
  const CRecordFields f(record, size);
  const DWORD pointSize = wide16 ? 4 : 8;
  const DWORD count = f.U32(kCountAt);
  // The count comes from the record itself, so this test must precede the allocation of the vector
  // and the reading loop.
  if (!f.Has(kCountAt, 4) || !f.Has(kPointsAt, count, pointSize)) {
    ReportRecord(type, kInvalidParameter);
    return true;
  }
  if (count < 3) return true;
  std::vector<TMetaPoint> points(count);
  for (DWORD i = 0; i < count; ++i) {
    const TMetaPoint p = ReadPoint(f, kPointsAt + i * pointSize, wide16);
    points[i] = Current->MapPoint(p.x, p.y);
  }
  const bool polygon = type == kPolygon || type == kPolygon16;
  const bool to = type == kPolylineTo || type == kPolylineTo16;
  // Has to run before the position moves, since the "to" forms take their first vertex from it.
  Figure(type, polygon ? vi_cnvso::kObjectPolygon : vi_cnvso::kObjectPolyline, points.data(), count, to);
  if (!polygon) Current->MoveTo(points.back());
  return true;
}

// Layout: number of figures at 24, total points at 28, one count per figure from 32, then all
// points in one run. With 2 figures of 3 and 4 points in the 32-bit form, the points start at 32 +
// 8 = 40 and the second figure at 40 + 3 * 8 = 64.
bool CMetafileReader::PolyPoly(DWORD type, const BYTE* record, DWORD size, bool wide16) {
  const CRecordFields f(record, size);
  const DWORD pointSize = wide16 ? 4 : 8;
  const DWORD polys = f.U32(kCountAt), total = f.U32(kCountAt + 4);
  if (!f.Has(kCountAt, 8) || !f.Has(kPolyCountsAt, polys, 4)) {
    ReportRecord(type, kInvalidParameter);
    return true;
  }
  // Cannot wrap, because the counts were just found to lie inside the record.
  const DWORD pointsAt = kPolyCountsAt + 4 * polys;
  // Summed in 64 bits: in 32 bits the counts 0xFFFFFFFF and 2 would add up to 1 and pass the
  // comparison with the total.
  std::uint64_t sum = 0;
  for (DWORD i = 0; i < polys; ++i) sum += f.U32(kPolyCountsAt + 4 * i);
  // Together the two tests cover the loop below: the figures use no more points than the total,
  // and the total lies inside the record. No further check is made per figure.
  if (sum > total || !f.Has(pointsAt, total, pointSize)) {
    ReportRecord(type, kInvalidParameter);
    return true;
  }
  const bool polygon = type == kPolyPolygon || type == kPolyPolygon16;
  const DWORD least = type == kPolyPolygon ? 2 : 3;
  std::vector<TMetaPoint> points;
  DWORD at = pointsAt;
  for (DWORD i = 0; i < polys; ++i) {
    const DWORD n = f.U32(kPolyCountsAt + 4 * i);
    if (n >= least) {
      points.resize(n);
      for (DWORD k = 0; k < n; ++k) {
        const TMetaPoint p = ReadPoint(f, at + k * pointSize, wide16);
        points[k] = Current->MapPoint(p.x, p.y);
      }
      Figure(type, polygon ? vi_cnvso::kObjectPolygon : vi_cnvso::kObjectPolyline, points.data(), n, false);
      if (!polygon) Current->MoveTo(points.back());
    }
    // Also advanced past a figure that was left out, otherwise the next one would read the wrong
    // points.
    at += n * pointSize;
  }
  return true;
}

// Splits one record into polylines. The points are followed by one type byte each. A figure opens
// at the first line or Bézier point, starting from the current position, and ends at a close flag,
// a move or the end of the record. Bézier points become plain vertices. Move to A, line to B, line
// to C with the close flag gives the vertices A, B, C, A.
bool CMetafileReader::PolyDraw(DWORD type, const BYTE* record, DWORD size, bool wide16) {
  const CRecordFields f(record, size);
  const DWORD pointSize = wide16 ? 4 : 8;
  const DWORD count = f.U32(kCountAt);
  // 64-bit, since a large count times the point size may exceed 32 bits. Once the checks have
  // passed, the offset fits a DWORD again.
  const std::uint64_t typesAt = kPointsAt + std::uint64_t(count) * pointSize;
  if (!f.Has(kCountAt, 4) || !f.Has(kPointsAt, count, pointSize) || !f.Has(typesAt, count)) {
    ReportRecord(type, kInvalidParameter);
    return true;
  }
  // The figure being built, null between figures. Setting it to null only ends the work on it, as
  // the object was given to AddObject when it was opened.
  vi_cnvso::CDrawPolyline* poly = nullptr;
  auto add = [&poly](const TMetaPoint& p) {
    // Vertices over the limit are left out without a report and the figure keeps what it has,
    // unlike in Figure.
    if (poly->Count >= vi_cnvso::kMaxVertices) return;
    poly->AppendPoint(p.x, p.y);
  };
  for (DWORD i = 0; i < count; ++i) {
    const TMetaPoint raw = ReadPoint(f, kPointsAt + i * pointSize, wide16);
    const TMetaPoint p = Current->MapPoint(raw.x, raw.y);
    const BYTE flags = *f.At(DWORD(typesAt) + i);
    // The close flag is bit 0 and may be combined with a line or Bézier type: the byte 3 is a line
    // (2) that also closes the figure.
    const BYTE kind = flags & ~kCloseFigure;
    if (kind == kLineToType || kind == kBezierToType) {
      if (!poly) {
        poly = static_cast<vi_cnvso::CDrawPolyline*>(NewObject(vi_cnvso::kObjectPolyline));
        if (!poly) return true;
        AddObject(poly);
        add(Current->Position);
      }
      add(p);
      Current->MoveTo(p);
      if (flags & kCloseFigure) {
        // The first vertex is copied into a temporary point before it is appended, so growing the
        // vertex array cannot disturb it.
        add({poly->Vertices[0].XY[0].Value, poly->Vertices[0].XY[1].Value});
        poly->GrabbedHandle = vi_cnvso::kNoHandle;
        poly->ResetScreenCoords();
        RecomputeMetaObject(poly);
        poly = nullptr;
      }
    } else if (kind == kMoveToType) {
      Current->MoveTo(p);
      if (poly) {
        poly->GrabbedHandle = vi_cnvso::kNoHandle;
        poly->ResetScreenCoords();
        RecomputeMetaObject(poly);
      }
      poly = nullptr;
    }
  }
  // A record may end with its figure still open. It is finished here like the others, or its
  // screen coordinates would not match its vertices.
  if (poly) {
    poly->GrabbedHandle = vi_cnvso::kNoHandle;
    poly->ResetScreenCoords();
    RecomputeMetaObject(poly);
  }
  return true;
}

bool CMetafileReader::BoxRecord(DWORD type, const BYTE* record, DWORD size) {
  const CRecordFields f(record, size);
  // The box takes 16 bytes. A rounded box has the width and height of its corner ellipse in the 8
  // bytes after it, at 24 and 28.
  if (!f.Has(kBoxAt, type == kRoundRect ? 24 : 16)) {
    ReportRecord(type, kInvalidParameter);
    return true;
  }
  const TMetaPoint a = Current->MapPoint(f.I32(kBoxAt + 8), f.I32(kBoxAt + 12));
  const TMetaPoint b = Current->MapPoint(f.I32(kBoxAt), f.I32(kBoxAt + 4));
  // The mapping may mirror an axis, so neither corner can be assumed to be the upper left one.
  const INT x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  // The difference of two 32-bit values may need 33 bits, for example from -2000000000 to
  // 2000000000. It is taken in 64 bits and capped at the largest INT.
  const INT w = INT(std::min<std::int64_t>(std::abs(std::int64_t(a.x) - b.x), INT32_MAX));
  const INT h = INT(std::min<std::int64_t>(std::abs(std::int64_t(a.y) - b.y), INT32_MAX));
  if (type == kEllipse) {
    auto* e = static_cast<vi_cnvso::CDrawEllipse*>(NewObject(vi_cnvso::kObjectEllipse));
    if (!e) return true;
    // The centre is the mean of the corners, summed in 64 bits and truncated. An ellipse from x =
    // 10 to x = 31 gets the centre 20 and the radius 21 / 2 = 10.
    SetMetaParam(e->Params[vi_cnvso::kEllipseX], INT((std::int64_t(a.x) + b.x) / 2));
    SetMetaParam(e->Params[vi_cnvso::kEllipseY], INT((std::int64_t(a.y) + b.y) / 2));
    SetMetaParam(e->Params[vi_cnvso::kEllipseRadiusX], w / 2);
    SetMetaParam(e->Params[vi_cnvso::kEllipseRadiusY], h / 2);
    RecomputeMetaObject(e);
    AddObject(e);
    return true;
  }
  auto* box = static_cast<vi_cnvso::CDrawBox*>(
      NewObject(type == kRoundRect ? vi_cnvso::kObjectRoundBox : vi_cnvso::kObjectBox));
  if (!box) return true;
  SetMetaParam(box->Rect[vi_cnvso::kBoxX], x);
  SetMetaParam(box->Rect[vi_cnvso::kBoxY], y);
  SetMetaParam(box->Rect[vi_cnvso::kBoxWidth], w);
  SetMetaParam(box->Rect[vi_cnvso::kBoxHeight], h);
  if (type == kRoundRect) {
    const TMetaPoint corner = Current->MapLength(f.I32(24), f.I32(28));
    // The object has a single radius, so the larger side of the corner ellipse decides: a corner
    // of 20 by 12 gives the radius 10.
    SetMetaParam(static_cast<vi_cnvso::CDrawRoundBox*>(box)->Radius, std::max(corner.x, corner.y) >> 1);
  }
  RecomputeMetaObject(box);
  AddObject(box);
  return true;
}

// One arc or pie over the box from start to end (drawing coordinates).
static vi_cnvso::CDrawArc* MetafileArc(CMetafileReader& reader, INT kind, INT cx, INT cy, INT rx, INT ry,
                                   const TMetaPoint& start, const TMetaPoint& end, DWORD direction) {
  auto* arc = static_cast<vi_cnvso::CDrawArc*>(reader.NewObject(kind));
  if (!arc) return nullptr;
  SetMetaParam(arc->Params[vi_cnvso::kEllipseX], cx);
  SetMetaParam(arc->Params[vi_cnvso::kEllipseY], cy);
  SetMetaParam(arc->Params[vi_cnvso::kEllipseRadiusX], rx);
  SetMetaParam(arc->Params[vi_cnvso::kEllipseRadiusY], ry);
  // The objects store their ends in one sense of rotation only, so the other direction is
  // expressed by exchanging the ends.
  const bool keep = direction == 1;
  const TMetaPoint& s = keep ? start : end;
  const TMetaPoint& e = keep ? end : start;
  SetMetaParam(arc->Ends[0], s.x);
  SetMetaParam(arc->Ends[1], s.y);
  SetMetaParam(arc->Ends[2], e.x);
  SetMetaParam(arc->Ends[3], e.y);
  arc->ResetScreenCoords();
  RecomputeMetaObject(arc);
  // The arc is ready but not yet added. The caller passes it to AddObject, which lets ArcRecord
  // put a line in front of it.
  return arc;
}

bool CMetafileReader::ArcRecord(DWORD type, const BYTE* record, DWORD size) {
  const CRecordFields f(record, size);
  // The box at 8 and the start and end points at 24 and 32 make 32 bytes.
  if (!f.Has(kBoxAt, 32)) {
    ReportRecord(type, kInvalidParameter);
    return true;
  }
  const TMetaPoint a = Current->MapPoint(f.I32(kBoxAt), f.I32(kBoxAt + 4));
  const TMetaPoint b = Current->MapPoint(f.I32(kBoxAt + 8), f.I32(kBoxAt + 12));
  const TMetaPoint start = Current->MapPoint(f.I32(24), f.I32(28));
  const TMetaPoint end = Current->MapPoint(f.I32(32), f.I32(36));
  const INT cx = INT((std::int64_t(a.x) + b.x) / 2), cy = INT((std::int64_t(a.y) + b.y) / 2);
  const INT rx = INT(std::min<std::int64_t>(std::abs(std::int64_t(a.x) - b.x), INT32_MAX) / 2);
  const INT ry = INT(std::min<std::int64_t>(std::abs(std::int64_t(a.y) - b.y), INT32_MAX) / 2);
  vi_cnvso::CDrawArc* arc = MetafileArc(*this, type == kPie ? vi_cnvso::kObjectPie : vi_cnvso::kObjectArc, cx, cy, rx,
                                    ry, start, end, Current->ArcDirection);
  if (!arc) return true;
  if (type != kArcTo) {
    AddObject(arc);
    return true;
  }
  // The line from the current position to where the arc starts, then the
  // arc; the position moves to where it ends.
  const bool keep = Current->ArcDirection == 1;
  // The ends are read back from the object after its recalculation, so that the line meets the arc
  // as stored. With a direction other than 1 they were swapped: Ends[2] and Ends[3] hold the
  // record's start, Ends[0] and Ends[1] its end.
  const TMetaPoint from{arc->Ends[keep ? 0 : 2].Value, arc->Ends[keep ? 1 : 3].Value};
  const TMetaPoint to{arc->Ends[keep ? 2 : 0].Value, arc->Ends[keep ? 3 : 1].Value};
  auto* line = static_cast<vi_cnvso::CDrawLine*>(NewObject(vi_cnvso::kObjectLine));
  // If the line cannot be made, the arc is still added and the position still moves.
  if (line) {
    SetMetaParam(line->Points[0], Current->Position.x);
    SetMetaParam(line->Points[1], Current->Position.y);
    SetMetaParam(line->Points[2], from.x);
    SetMetaParam(line->Points[3], from.y);
    RecomputeMetaObject(line);
    AddObject(line);
  }
  AddObject(arc);
  Current->MoveTo(to);
  return true;
}

bool CMetafileReader::AngleArc(DWORD type, const BYTE* record, DWORD size) {
  const CRecordFields f(record, size);
  // Centre 8 bytes, radius, start angle and sweep angle 4 each: 20 bytes from offset 8.
  if (!f.Has(8, 20)) {
    ReportRecord(type, kInvalidParameter);
    return true;
  }
  const TMetaPoint c = Current->MapPoint(f.I32(8), f.I32(12));
  // Only the horizontal scale is applied, and the result serves both radii, so the arc stays
  // circular even if the axes are scaled differently.
  const INT r = Current->MapLength(f.I32(16), 0).x;
  const double a = double(f.F32(20)) * kDegrees, b = (double(f.F32(20)) + double(f.F32(24))) * kDegrees;
  // The floats come straight from the record and may be infinite or not a number. Clamping does
  // not remove a NaN, and converting one to INT is undefined.
  if (!std::isfinite(a) || !std::isfinite(b)) {
    ReportRecord(type, kInvalidParameter);
    return true;
  }
  // The sine is subtracted because y grows downward: centre (100, 100), radius 50 and 90 degrees
  // give (100, 50). The clamp keeps the conversion to INT defined for points far outside the
  // range.
  auto at = [&](double angle) {
    return TMetaPoint{INT(std::clamp(double(c.x) + r * std::cos(angle), -2147483648.0, 2147483647.0)),
                      INT(std::clamp(double(c.y) - r * std::sin(angle), -2147483648.0, 2147483647.0))};
  };
  // Widened before std::abs, as the absolute value of the smallest INT does not fit an INT.
  const INT radius = INT(std::min<std::int64_t>(std::abs(std::int64_t(r)), INT32_MAX));
  // The ends are already in counter-clockwise order, so the direction is fixed at 1 and the arc
  // direction of the state is not consulted.
  vi_cnvso::CDrawArc* arc = MetafileArc(*this, vi_cnvso::kObjectArc, c.x, c.y, radius, radius, at(a), at(b), 1);
  AddObject(arc);
  return true;
}

// The argument at is the offset of the emrtext, so EXTTEXTOUT and each entry of POLYTEXTOUT share
// this code. False means malformed fields, already reported; true is also returned when no object
// could be made.
bool CMetafileReader::TextRecord(DWORD type, const BYTE* record, DWORD size, DWORD at, bool wide) {
  const CRecordFields f(record, size);
  if (!f.Has(at, kEmrTextSize)) {
    ReportRecord(type, kInvalidParameter);
    return false;
  }
  // The offsets of the string and of the spacing array count from the start of the record, not
  // from the emrtext.
  const DWORD chars = f.U32(at + 8), offString = f.U32(at + 12), offDx = f.U32(at + 36);
  // A spacing offset of 0 means that there is no array. Otherwise the array is only checked for
  // its size; its values are not applied to the text.
  if (!f.Has(offString, chars, wide ? 2 : 1) || (offDx != 0 && !f.Has(offDx, chars, 4))) {
    ReportRecord(type, kInvalidParameter);
    return false;
  }
  // Not terminated; the length travels with it. Longer texts are cut to kTextBytes, and an empty
  // one still makes an object.
  char text[kTextBytes];
  DWORD length = 0;
  if (wide) {
    std::vector<char16_t> units(std::min<DWORD>(chars, kTextBytes));
    if (!units.empty()) std::memcpy(units.data(), f.At(offString), 2 * units.size());
    // Passed in as the room in the buffer and read back as the converted length. A failed
    // conversion leaves an empty text.
    length = kTextBytes;
    if (rtbase::BufWideToAnsi(units.data(), DWORD(units.size()), text, length) == 0) length = 0;
    length = std::min<DWORD>(length, kTextBytes);
  } else {
    length = std::min<DWORD>(chars, kTextBytes);
    if (length) std::memcpy(text, f.At(offString), length);
  }
  // Stop at a terminator inside the characters.
  length = DWORD(std::find(text, text + length, '\0') - text);

  const TMetaPoint ref = Current->MapPoint(f.I32(at), f.I32(at + 4));
  auto* t = static_cast<vi_cnvso::CDrawText*>(NewObject(vi_cnvso::kObjectText));
  if (!t) return true;
  t->SetText(length, text);
  t->SetFont(Current->GetFont());
  SetMetaParam(t->Position[0], ref.x);
  SetMetaParam(t->Position[1], ref.y);
  // This first pass at the bare reference point exists to measure the text: the width for the
  // alignment comes from the bounds, which need the text and font set above.
  RecomputeMetaObject(t);
  vcore::TRect bounds;
  t->GetBounds(bounds);
  const INT w = bounds.w, h = vgr::GetTextD(t->Font);
  const DWORD align = Current->TextAlign;
  // Baseline (24) contains the bottom bit (8), and centre (6) the right bit (2), so the wider mask
  // must be compared first and in full. The baseline is taken at three quarters of the height: h =
  // 16 moves the text up by 12. Centring a width of 41 moves it left by 20.
  const INT dy = (align & kAlignBaseline) == kAlignBaseline ? -((3 * h) >> 2) : (align & kAlignBottom) ? -h : 0;
  const INT dx = (align & kAlignCentre) == kAlignCentre ? -(w >> 1) : (align & kAlignRight) ? -w : 0;
  SetMetaParam(t->Position[0], INT(std::clamp<std::int64_t>(std::int64_t(ref.x) + dx, INT32_MIN, INT32_MAX)));
  SetMetaParam(t->Position[1], INT(std::clamp<std::int64_t>(std::int64_t(ref.y) + dy, INT32_MIN, INT32_MAX)));
  // Needed a second time, since the position has changed after the measurement.
  RecomputeMetaObject(t);
  AddObject(t);
  return true;
}

bool CMetafileReader::PolyText(DWORD type, const BYTE* record, DWORD size, bool wide) {
  const CRecordFields f(record, size);
  const DWORD count = f.U32(kPolyTextCountAt);
  // Only the array of emrtext entries is checked here; TextRecord checks the string and spacing of
  // each entry.
  if (!f.Has(kPolyTextCountAt, 4) || !f.Has(kPolyTextAt, count, kEmrTextSize)) {
    ReportRecord(type, kInvalidParameter);
    return true;
  }
  // Stops at the first malformed entry, so a damaged record is reported once, and the texts before
  // it remain. Entry 2, for example, lies at 40 + 2 * 40 = 120.
  for (DWORD i = 0; i < count; ++i)
    if (!TextRecord(type, record, size, kPolyTextAt + i * kEmrTextSize, wide)) break;
  return true;
}

}  // namespace vi_cnvsi
