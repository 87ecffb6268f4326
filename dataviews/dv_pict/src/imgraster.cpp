// The own raster file (".I01", ".I04", ".I08", ".I16", ".I24"): reader and
// writer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codec_io.h"
#include "dv_pict/codecs.h"
#include "dv_pict/dialogs.h"

namespace img_cbmp {

using namespace io;

namespace {

constexpr std::uint32_t kMapEntries16 = 16;
constexpr std::uint32_t kMapEntries256 = 256;

struct Depth {
  const char* digits;
  std::uint32_t bits;
};
constexpr Depth kDepths[] = {{"01", 1}, {"04", 4}, {"08", 8}, {"16", 16}, {"24", 24}};

// The depth of a raster file's id; 0 when it is none of theirs.
std::uint32_t IdDepth(const std::uint8_t* id) {
  if (id[0] != '.' || id[1] != 'I') return 0;
  // The digits are compared as text: ".I08" gives 8, while ".I02" matches no row and gives 0,
  // which RdIMG takes as a foreign file.
  for (const Depth& d : kDepths)
    if (id[2] == d.digits[0] && id[3] == d.digits[1]) return d.bits;
  return 0;
}

}  // namespace

// The header holds the id in bytes 0 to 3, then 16-bit little-endian width, height, compression
// and palette kind at 4, 6, 8 and 10; palette and rows follow. A short header or foreign id
// returns null without a message, while a failed allocation goes through Refuse.
TOBitmap* RdIMG(vstream::CStream* s, std::uint32_t msgHigh, char* msg) {
  std::uint8_t h[kImgHeadSize] = {};
  if (!ReadAll(s, h, sizeof h)) return nullptr;
  const std::uint32_t bits = IdDepth(h);
  if (!bits) return nullptr;
  TPackedBitmap* b = img_dlg::AllocPackedBitmap(Le16(h + 4), Le16(h + 6), bits);
  if (!b) return Refuse(msgHigh, msg);
  const std::uint32_t compression = Le16(h + 8), palette = Le16(h + 10);
  if (palette == kImgStandardPalette) {
    StandardTable(b);
  } else if (palette == kImgPalette16 || palette == kImgPalette256) {
    const std::uint32_t n = palette == kImgPalette16 ? kMapEntries16 : kMapEntries256;
    std::vector<std::uint8_t> rgb(3 * n);
    s->RdBin(3 * n, rgb.data(), 3 * n);  // a short table keeps zeros
    TriplesToTable(b, rgb.data(), n);
  }

  const std::uint32_t height = img_dlg::GetDepth(b);
  // Rows in the file and in the bitmap can differ in length, so both are kept. RdRLcode takes the
  // file's length first, WrRLcode the bitmap's.
  const std::uint32_t fileRow = img_dlg::CalcBPL16(img_dlg::GetWidth(b), bits);
  if (compression == kImgRL) {
    img_dlg::SetBarGraph(height);
    img_dlg::RdRLcode(s, TopRow(b, 0), height, fileRow, img_dlg::GetBPL(b));
  } else {
    // Any compression value but kImgRL lands here. A short read ends the loop, and the picture is
    // still returned with the rows read so far.
    for (std::uint32_t y = 0; y < height; ++y)
      if (s->RdBin(fileRow, TopRow(b, y), fileRow) != fileRow) break;
  }
  return Result(b, bits, s, compression);
}

// Both refusals, a null bitmap and an unwritable depth or size, come before the first byte is
// written, so they leave the stream untouched.
bool WrIMG(vstream::CStream* s, const TPackedBitmap* b, std::uint32_t compression, std::uint32_t msgHigh,
           char* msg) {
  ClearMessage(msgHigh, msg);
  if (!b) return false;
  const std::uint32_t bits = img_dlg::GetBPP(b), width = img_dlg::GetWidth(b), height = img_dlg::GetDepth(b);
  const Depth* depth = std::find_if(std::begin(kDepths), std::end(kDepths), [&](const Depth& d) { return d.bits == bits; });
  // The sides are limited because the header stores them in 16-bit fields.
  if (depth == std::end(kDepths) || width > kMaxSide16 || height > kMaxSide16) return Unwritable(msgHigh, msg);
  // Done before the header is filled, so that the stored value and the row branch below agree.
  if (compression > kImgRL) compression = kImgNone;
  img_dlg::SetBarGraph(height);

  std::uint8_t h[kImgHeadSize] = {'.', 'I', static_cast<std::uint8_t>(depth->digits[0]),
                                  static_cast<std::uint8_t>(depth->digits[1])};
  Put16(h + 4, width);
  Put16(h + 6, height);
  Put16(h + 8, compression);
  // Only 4 and 8 bits carry a table, of 48 or 768 bytes. Other depths write none and are marked
  // kImgStandardPalette, which sends the reader to StandardTable.
  const std::uint32_t entries = bits == 4 ? kMapEntries16 : bits == 8 ? kMapEntries256 : 0;
  Put16(h + 10, bits == 4 ? kImgPalette16 : bits == 8 ? kImgPalette256 : kImgStandardPalette);
  WriteAll(s, h, sizeof h);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint8_t* e = Entry(b, i);
    // Table entries lie blue, green, red in memory; the file wants red first.
    const std::uint8_t rgb[3] = {e[2], e[1], e[0]};
    WriteAll(s, rgb, sizeof rgb);
  }
  const std::uint32_t fileRow = img_dlg::CalcBPL16(width, bits);
  if (compression == kImgRL) {
    img_dlg::WrRLcode(s, TopRow(b, 0), height, img_dlg::GetBPL(b), fileRow);
  } else {
    for (std::uint32_t y = 0; y < height; ++y) {
      WriteAll(s, TopRow(b, y), fileRow);
      img_dlg::UpdateBarGraph();
    }
  }
  return true;
}

}  // namespace img_cbmp
