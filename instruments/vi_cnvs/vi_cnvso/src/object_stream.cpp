// The drawing stream's part of every object: the common header (kind,
// look, name, selectable and mouse-shape bytes, the ".OCM" attribute
// chunk) and the coordinate records of the tails. The tails themselves are
// in each class's file.
#include <cstring>

#include "rtbase/storage.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/stream_text.h"
#include "views/vstream.h"

namespace vi_cnvso {

// Decides which way a coordinate record is written and read, and is passed on to the attribute
// chunk. It takes the flag, an owner and the owner's expressions together, so callers may use
// Owner->Expressions after a true result without testing again.
bool CDrawObject::ExpressionsBound() const {
  return (Flags & kObjectBindExpressions) && Owner && Owner->Expressions;
}

// The size is that of a record with an empty text: 4 + 4 + 4 = 12 bytes with the flags word, 4 + 4
// = 8 without. Readers use it to judge a count before allocating.
DWORD CDrawObject::MinCoordRecordSize(DWORD version) {
  // The value, the flags word from its version on, the text's length.
  return version >= kVersionFlagsWord ? 12 : 8;
}

bool CDrawObject::WriteCoordRecord(vstream::CStream& stream, const TCoordParam& param) {
  stream.WrInt32(param.Value);
  if (stream.IOresult() != 0) return false;
  // Two zero words stand for no flags and an empty text, so an unbound record has the same layout
  // as a bound one and either kind of reader can get past it.
  if (!ExpressionsBound()) {
    stream.WrCard32(0);
    stream.WrCard32(0);
    return stream.IOresult() == 0;
  }
  return Owner->Expressions->WriteReference(stream, param.Expression, param.Flags, vi_cnvse::kModeBound);
}

bool CDrawObject::ReadCoordRecord(vstream::CStream& stream, DWORD version, TCoordParam& param) {
  DWORD value = 0;
  if (!ReadStreamWord(stream, value)) return false;
  // The old expression is let go only after the new value has been read, so a stream that ends
  // here leaves the parameter untouched.
  ReleaseCoordParam(param);
  param.Value = param.Constant = INT(value);
  param.Flags = 0;
  const bool bound = ExpressionsBound();
  if (!bound) {
    DWORD flags = 0;
    // Without expressions the flags and the text are still consumed, or the next record would
    // start in the middle of this one.
    if (version >= kVersionFlagsWord && !ReadStreamWord(stream, flags)) return false;
    return SkipStreamString(stream);
  }
  vi_cnvse::TExprEntry* entry = nullptr;
  DWORD flags = 0;
  if (!Owner->Expressions->ReadReference(stream, version, entry, flags, vi_cnvse::kModeBound)) return false;
  param.Expression = entry;
  param.Flags = flags;
  return true;
}

bool CDrawObject::WriteCoordRecords(vstream::CStream& stream, const TCoordParam* params, int count) {
  for (int i = 0; i < count; ++i)
    if (!WriteCoordRecord(stream, params[i])) return false;
  return true;
}

bool CDrawObject::ReadCoordRecords(vstream::CStream& stream, DWORD version, TCoordParam* params, int count) {
  for (int i = 0; i < count; ++i)
    if (!ReadCoordRecord(stream, version, params[i])) return false;
  return true;
}

bool CDrawObject::WriteStream(vstream::CStream& stream) {
  stream.WrInt32(Kind);
  // The look becomes two bytes, for fill and for border. ReadStream tests the border byte first,
  // so 1,1 reads as border, 1,0 as fill and 0,0 as outline.
  stream.WrCard8((Look & kLookFill) ? 1 : 0);
  stream.WrCard8(Look == kLookBorder ? 1 : 0);
  if (stream.IOresult() != 0 || !WriteStreamString(stream, kObjectNameHigh, GetName())) return false;
  const bool selectable = (Flags & kObjectSelectable) != 0;
  DWORD shape = 0;
  // Shape 0 is written for an object that is not selectable and for a shape not in the table.
  if (selectable && !MouseShapeIndex(MouseShape, shape)) shape = 0;
  stream.WrCard8(selectable ? 1 : 0);
  stream.WrCard8(std::uint8_t(shape));
  if (stream.IOresult() != 0) return false;
  // Missing attributes write nothing; the reader tells by the chunk id whether they are there.
  return !Attributes || Attributes->WriteStream(stream, Owner, ExpressionsBound());
}

// Reading starts at the look bytes, while WriteStream begins with the kind: the caller must have
// taken the kind off the stream already.
bool CDrawObject::ReadStream(vstream::CStream& stream, DWORD version) {
  std::uint8_t look[2];
  if (stream.RdBin(2, look, 2) != 2) return false;
  Look = look[1] ? kLookBorder : look[0] ? kLookFill : kLookOutline;
  char name[kObjectNameHigh + 1] = "";
  if (!ReadStreamString(stream, version, kObjectNameHigh, name)) return false;
  SetName(kObjectNameHigh, name);
  // These two bytes come only after kVersionFlagsWord, whereas the flags word of coordinates is
  // there from that very version. A shape index outside the table keeps the current shape.
  if (version > kVersionFlagsWord) {
    std::uint8_t bytes[2];
    if (stream.RdBin(2, bytes, 2) != 2) return false;
    if (bytes[0] & 1)
      Flags |= kObjectSelectable;
    else
      Flags &= ~kObjectSelectable;
    if (bytes[1] < kMouseShapeCount) MouseShape = kMouseShapes[bytes[1]].Code;
  }
  // The attribute chunk, when the next bytes are its id.
  if (StreamRemaining(stream) >= kChunkIdSize) {
    const std::uint32_t at = stream.GetPos();
    char id[kChunkIdSize];
    const bool chunk = stream.RdBin(kChunkIdSize, id, kChunkIdSize) == kChunkIdSize &&
                       std::memcmp(id, kAttributeChunkId, kChunkIdSize) == 0;
    // The position goes back in both cases: the chunk's own reader starts at the id, and without a
    // chunk these bytes already belong to the tail of the class.
    stream.Seek(at);
    if (chunk) {
      EnsureAttributes();
      if (!Attributes || !Attributes->ReadStream(stream, version, Owner, ExpressionsBound())) return false;
      Attributes->SetZoom(ZoomX, ZoomY);
    }
  }
  InvalidateBounds();
  return true;
}

}  // namespace vi_cnvso
