// The draw instrument's drawing file (".VDR"), written only: a header
// line, the chunk line ".VD0", the paper's size and colour and a flag
// byte, the objects in the draw instrument's object records (object
// format 2) and the end mark. What the draw instrument has no place for
// (view position, zoom, coordinate system, palette, the paper's other
// attributes, the grid) is not written; Bezier curves and icons, which it
// cannot show, fail the save.
#include <algorithm>

#include "dv_sketch/draw_obj.h"
#include "dv_sketch/dv_sketch.h"
#include "fields.h"

namespace dv_sketch {

using namespace sketch_io;

namespace {

constexpr char kVdrHeader[] = "QuorvikLab vi_cnvs - ver. 1.10\r\n";
constexpr std::uint32_t kVdrHeaderSize = 32;
static_assert(sizeof kVdrHeader - 1 == kVdrHeaderSize);
constexpr char kVdrChunk[] = ".VD0\r\n";
constexpr std::uint32_t kVdrChunkSize = 6;
constexpr std::uint32_t kVdrEndMark = 0xFEAA00F0;
constexpr std::uint32_t kLargestSide = 2147483647;
constexpr vgr::TColor kWhite = 0xFFFFFF;

std::uint32_t Side(std::int32_t v) { return std::min(static_cast<std::uint32_t>(v), kLargestSide); }

}  // namespace

bool CPicture::WriteDrawInstrument(vstream::CStream& s) {
  const sk_cnst::TAttributes& a = Paper.PaperAttributes;
  const vgr::TColor paper = a.PaperMode == 0 || a.PaperMode == 1 ? a.PaperColor : kWhite;
  if (!WriteBytes(s, kVdrHeader, kVdrHeaderSize) || !WriteBytes(s, kVdrChunk, kVdrChunkSize) ||
      !WriteU32(s, Side(Paper.Width)) || !WriteU32(s, Side(Paper.Height)) || !WriteU32(s, paper) || !WriteU8(s, 0))
    return false;
  DissolveSelection();
  for (vlist::CBListElem* e = Objects.first; e != nullptr; e = e->next)
    if (!static_cast<draw_obj::CDrawingObject*>(e)->Write(s, draw_obj::rfDrawInstrument)) return false;
  // A file without its end mark is no drawing of the draw instrument.
  return WriteU32(s, kVdrEndMark);
}

}  // namespace dv_sketch
