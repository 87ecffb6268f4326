// Slides of the CAD program (".SLD"): the 31-byte header, then record
// words (little-endian, or byte-swapped as the header's test number says)
// with vectors, offset vectors, chains of common-endpoint vectors, solid
// fills, colour changes and the end record. Vectors become line objects,
// chains polylines or unfilled polygons, solid fills filled polygons, in
// the colours the CAD program's colour numbers stand for; slide dots are
// object coordinates less the bias, unscaled.
//
// A chain that reaches the point limit of a point list goes on as a new
// polyline from its last vertex (the same picture); a solid fill whose
// vertex count the point list cannot hold is a damaged record.
#include <cstdlib>
#include <cstring>

#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "dv_sketch/dv_sketch.h"
#include "dv_sketch/sk_cnst.h"
#include "fields.h"

namespace dv_sketch {

using namespace sketch_io;

namespace {

constexpr char kSignature[] = "AutoCAD Slide\r\n\x1a";  // with its terminating 0: 17 bytes
constexpr std::uint32_t kSignatureSize = 17;
constexpr std::uint32_t kSlideHeaderSize = 31;
constexpr std::uint32_t kHighestXPos = 19, kHighestYPos = 21, kTestNumberPos = 29;
constexpr std::uint16_t kTestNumber = 0x1234;
// Paper size codes of a paper of the user's own size.
constexpr std::uint8_t kOwnPortrait = 128, kOwnLandscape = 129;
// Record kinds by the record word's high byte.
constexpr std::uint8_t kLastVector = 0x7F;
constexpr std::uint8_t kOffsetVector = 0xFB;
constexpr std::uint8_t kEndOfFile = 0xFC;
constexpr std::uint8_t kSolidFill = 0xFD;
constexpr std::uint8_t kCommonEndpoint = 0xFE;
constexpr std::uint8_t kNewColour = 0xFF;
// The colours of the CAD program's colour numbers 1 to 14; every other
// number is light grey.
constexpr vgr::TColor kColours[15] = {0xBFBFBF, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000,
                                      0xFF00FF, 0xFFFFFF, 0x7F7F7F, 0x00007F, 0x007F7F, 0x007F00,
                                      0x7F7F00, 0x7F0000, 0x7F007F};
constexpr vgr::TColor kOtherColour = 0xBFBFBF;
constexpr vgr::TColor kFirstColour = 0xFFFFFF;

vgr::TColor ColourOf(std::uint8_t number) { return number >= 1 && number <= 14 ? kColours[number] : kOtherColour; }

std::uint32_t Biased(std::int32_t v) { return static_cast<std::uint32_t>(v) + draw_pro::kBias; }

// The reader's state over one slide.
class CSlideReader {
 public:
  CSlideReader(CPicture& picture, vstream::CStream& s) : p_(picture), s_(s) {
    const vdata::TLogCoord d = p_.Dimension();
    w_ = static_cast<std::uint32_t>(d.x), h_ = static_cast<std::uint32_t>(d.y);
  }
  ~CSlideReader() {
    if (list_ != nullptr) list_->Dispose();
  }

  bool Read();

 private:
  bool ReadWord(std::uint16_t& word) {
    std::uint8_t b[2];
    if (!ReadExact(s_, b, 2) || s_.IOresult() != 0) return false;
    word = swap_ ? static_cast<std::uint16_t>(b[1] | (b[0] << 8)) : GetU16(b);
    return true;
  }
  bool ReadBytes(std::uint8_t* b, std::uint32_t n) { return ReadExact(s_, b, n) && s_.IOresult() == 0; }
  void EmitLine();
  void Start(std::int32_t x, std::int32_t y);
  bool Add(std::int32_t x, std::int32_t y);
  // Adds a vertex of a chain, going on in a new polyline when it is full.
  void AddToChain(std::int32_t x, std::int32_t y);
  void Finish(std::uint8_t kind);
  bool Chain(std::uint8_t dx);
  bool SolidFill(std::uint8_t low);

  CPicture& p_;
  vstream::CStream& s_;
  std::uint32_t w_ = 0, h_ = 0;
  bool swap_ = false;
  vgr::TColor colour_ = kFirstColour;
  std::int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  bool pending_ = false;
  draw_obj::CPointListObject* list_ = nullptr;
  std::int32_t firstX_ = 0, firstY_ = 0;
};

void CSlideReader::EmitLine() {
  if (!pending_) return;
  pending_ = false;
  auto* line = static_cast<draw_obj::CLineObject*>(draw_obj::CreateObject(draw_obj::kLine));
  line->Attributes = sk_cnst::NewObjectAttributes;
  line->Attributes.InkColor = colour_;
  const auto ux1 = static_cast<std::uint32_t>(x1_), ux2 = static_cast<std::uint32_t>(x2_);
  const auto uy1 = static_cast<std::uint32_t>(y1_), uy2 = static_cast<std::uint32_t>(y2_);
  line->X = std::min(ux1, ux2) + draw_pro::kBias;
  line->Y = std::min(uy1, uy2) + draw_pro::kBias;
  line->Width = static_cast<std::uint32_t>(std::llabs(std::int64_t(x1_) - x2_));
  line->Height = static_cast<std::uint32_t>(std::llabs(std::int64_t(y1_) - y2_));
  line->Direction = (std::int64_t(x1_) - x2_) * (std::int64_t(y1_) - y2_) >= 0 ? 1 : 0;
  line->UpdateRelative(w_, h_);
  p_.AppendObject(line);
}

void CSlideReader::Start(std::int32_t x, std::int32_t y) {
  list_ = static_cast<draw_obj::CPointListObject*>(draw_obj::CreateObject(draw_obj::kPolyline));
  list_->Attributes = sk_cnst::NewObjectAttributes;
  list_->Attributes.InkColor = colour_;
  list_->Attributes.PaperColor = colour_;
  list_->Attributes.PaperMode = vgr::pmSolid;
  list_->FillOn = list_->OutlineOn = 1;
  list_->AppendPoint(Biased(x), Biased(y));
  firstX_ = x, firstY_ = y;
}

bool CSlideReader::Add(std::int32_t x, std::int32_t y) { return list_->AppendPoint(Biased(x), Biased(y)); }

void CSlideReader::Finish(std::uint8_t kind) {
  draw_obj::CPointListObject* l = list_;
  list_ = nullptr;
  l->Kind = kind;
  l->SetFromPoints(l->Points.back().x, l->Points.back().y, 0, 0);
  l->UpdateRelative(w_, h_);
  l->ApplyRelative(w_, h_);
  p_.AppendObject(l);
}

void CSlideReader::AddToChain(std::int32_t x, std::int32_t y) {
  if (Add(x, y)) return;
  // A full point list: the chain goes on as a new polyline from its last
  // vertex.
  const draw_obj::CPointListObject::TPoint last = list_->Points.back();
  Finish(draw_obj::kPolyline);
  Start(static_cast<std::int32_t>(last.x - draw_pro::kBias), static_cast<std::int32_t>(last.y - draw_pro::kBias));
  Add(x, y);
}

bool CSlideReader::Chain(std::uint8_t dx) {
  Start(x2_, y2_);
  if (pending_) {
    Add(x1_, y1_);
    pending_ = false;
  }
  for (;;) {
    std::uint8_t dy;
    if (!ReadBytes(&dy, 1)) return false;
    x1_ += static_cast<std::int8_t>(dx);
    y1_ += static_cast<std::int8_t>(dy);
    std::uint16_t next = 0;
    if (!ReadWord(next)) return false;
    if ((next >> 8) != kCommonEndpoint) {
      if (x1_ == firstX_ && y1_ == firstY_) {
        list_->FillOn = 0;
        Finish(draw_obj::kPolygon);
      } else {
        AddToChain(x1_, y1_);
        Finish(draw_obj::kPolyline);
      }
      s_.Seek(s_.GetPos() - 2);  // the record after the chain is read by the loop
      return true;
    }
    AddToChain(x1_, y1_);
    dx = static_cast<std::uint8_t>(next & 0xFF);
  }
}

bool CSlideReader::SolidFill(std::uint8_t low) {
  const auto fillRecord = [&](std::int16_t& x, std::int16_t& y, bool word) {
    if (word) {
      std::uint16_t w = 0;
      if (!ReadWord(w) || (w >> 8) != kSolidFill || (w & 0xFF) != 0) return false;
    }
    std::uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    x = static_cast<std::int16_t>(GetU16(b));
    y = static_cast<std::int16_t>(GetU16(b + 2));
    return true;
  };
  std::int16_t n = 0, marker = 0;
  if (low != 0 || !fillRecord(n, marker, false) || marker >= 0) return false;
  if (n <= 0 || static_cast<std::uint32_t>(n) > draw_obj::kMaxPoints) return false;
  for (std::int32_t k = 1; k <= n; ++k) {
    std::int16_t x = 0, y = 0;
    if (!fillRecord(x, y, true)) return false;
    if (y < 0) {
      if (list_ != nullptr) Finish(draw_obj::kPolygon);
      return true;
    }
    if (k == 1) {
      x2_ = x, y2_ = y;
      Start(x2_, y2_);
    }
    if (k == n) {
      x1_ = x, y1_ = y;
      if (k != 1) Add(x1_, y1_);
      Finish(draw_obj::kPolygon);
      std::int16_t endX = 0, endY = 0;
      return fillRecord(endX, endY, true) && endX == 0 && endY < 0;
    }
    if (k != 1) {
      x1_ = x, y1_ = y;
      Add(x1_, y1_);
    }
  }
  return true;
}

bool CSlideReader::Read() {
  std::uint8_t header[kSlideHeaderSize];
  if (!ReadExact(s_, header, kSlideHeaderSize) || s_.IOresult() != 0 ||
      std::memcmp(header, kSignature, kSignatureSize) != 0)
    return false;
  const std::uint16_t highX = GetU16(header + kHighestXPos), highY = GetU16(header + kHighestYPos);
  swap_ = GetU16(header + kTestNumberPos) != kTestNumber;
  p_.Paper.Width = highX + 1;
  p_.Paper.Height = highY + 1;
  p_.Paper.SizeCode = highX <= highY ? kOwnPortrait : kOwnLandscape;
  p_.Paper.FrameOn = p_.Paper.ShadowOn = 0;
  p_.Paper.PaperAttributes = sk_cnst::SlidePaperAttributes;
  p_.NewLogDim(p_.LogDim);
  const vdata::TLogCoord d = p_.Dimension();
  w_ = static_cast<std::uint32_t>(d.x), h_ = static_cast<std::uint32_t>(d.y);
  while (s_.IOresult() == 0 && s_.Size() > s_.GetPos()) {
    std::uint16_t word = 0;
    if (!ReadWord(word)) return false;
    const std::uint8_t high = static_cast<std::uint8_t>(word >> 8), low = static_cast<std::uint8_t>(word & 0xFF);
    if (high <= kLastVector) {
      std::uint8_t b[6];
      if (!ReadBytes(b, 6)) return false;
      EmitLine();
      x1_ = word, y1_ = GetU16(b);
      x2_ = GetU16(b + 2), y2_ = GetU16(b + 4);
      pending_ = true;
    } else if (high == kOffsetVector) {
      std::uint8_t b[3];
      if (!ReadBytes(b, 3)) return false;
      EmitLine();
      x2_ = x1_ + static_cast<std::int8_t>(b[1]);
      y2_ = y1_ + static_cast<std::int8_t>(b[2]);
      x1_ += static_cast<std::int8_t>(low);
      y1_ += static_cast<std::int8_t>(b[0]);
      pending_ = true;
    } else if (high == kEndOfFile) {
      EmitLine();
      p_.Empty = 0;
      return true;
    } else if (high == kSolidFill) {
      EmitLine();
      if (!SolidFill(low)) return false;
    } else if (high == kCommonEndpoint) {
      if (!Chain(low)) return false;
    } else if (high == kNewColour) {
      EmitLine();
      colour_ = ColourOf(low);
    }
    p_.Empty = 0;
  }
  return false;
}

}  // namespace

bool CPicture::OpenSLD(vstream::CStream* stream) {
  if (stream == nullptr) return false;
  CSlideReader reader(*this, *stream);
  return reader.Read();
}

}  // namespace dv_sketch
