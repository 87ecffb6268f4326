// Icons: the reader of the icon container (".MIC" with ".DIC" entries,
// colour table records and ".D08", ".D04", ".D01" blocks) and of single
// icons (".NIC"), resource icons of a module and announced single icons of
// a library's data, made icons (normal and grey) and their drawing.
#include <QImage>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "gr_internal.h"
#include "views/vicon_format.h"
#include "views/vicon_records.h"
#include "views/vresicons.h"
#include "w32/path.h"
#include "w32/resource.h"

namespace vgr {

namespace {

// Decodes two icon formats into ARGB images, keeps a register of the icon handles in use and draws
// them. A handle is either the address of a heap object listed in made or the address of raw icon
// data listed in blocks, so it must be looked up before anything is read through it. ImageOf does
// that for the drawing, copying and measuring calls, and decodes raw data anew each time. Decoders
// answer bad data with a null image, which MakeIcon turns into a null handle. Made icons stay
// registered until DoneIcon deletes them, and the mutex guards both collections.
struct IconState {
  std::mutex mu;
  std::set<const TIconObj*> made;
  std::map<const void*, std::size_t> blocks;  // resource icon data -> size
};

IconState& I() {
  // Never deleted, so an icon released while other statics are being destroyed still finds a
  // working mutex and register.
  static IconState* s = new IconState;  // lives as long as the process
  return *s;
}

// Reads little-endian words of a block, every read checked against its end.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool U32(std::size_t at, std::uint32_t& v) const {
    // The position is compared first, so the unsigned subtraction cannot wrap; at + 4 could, with
    // a large offset from the data.
    if (at > size_ || size_ - at < 4) return false;
    // Put together byte by byte, so neither the alignment of the block nor the byte order of the
    // machine matters.
    v = static_cast<std::uint32_t>(data_[at]) | (static_cast<std::uint32_t>(data_[at + 1]) << 8) |
        (static_cast<std::uint32_t>(data_[at + 2]) << 16) | (static_cast<std::uint32_t>(data_[at + 3]) << 24);
    return true;
  }
  bool Tag(std::size_t at, const char* tag) const {
    return at <= size_ && size_ - at >= 4 && std::memcmp(data_ + at, tag, 4) == 0;
  }
  bool Has(std::size_t at, std::size_t n) const { return at <= size_ && size_ - at >= n; }
  // The one unchecked read: the caller must have proved the range with Has first.
  std::uint8_t Byte(std::size_t at) const { return data_[at]; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

std::size_t RowBytes(std::uint32_t width, std::uint32_t bits) {
  // Rows are padded to whole 4-byte words: 33 pixels of 1 bit need 2 words, so 8 bytes.
  return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
}

// Returns 0 when no pixel block tag stands here, which Decode takes as unreadable.
std::uint32_t Bits(const Reader& r, std::size_t at) {
  if (r.Tag(at, icf::kTag8)) return 8;
  if (r.Tag(at, icf::kTag4)) return 4;
  if (r.Tag(at, icf::kTag1)) return 1;
  return 0;
}

std::uint32_t PixelAt(const Reader& r, std::size_t rows, std::size_t rowBytes, std::uint32_t bits, std::uint32_t x,
                      std::uint32_t y) {
  const std::size_t at = rows + y * rowBytes + (static_cast<std::size_t>(x) * bits) / 8;
  const std::uint8_t b = r.Byte(at);
  switch (bits) {
    case 8: return b;
    // The left pixel of a pair sits in the high half: at 4 bits, x = 5 reads the low half of byte
    // 2.
    case 4: return (x & 1) ? (b & 0x0F) : (b >> 4);
    // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
    default: return (b >> (7 - (x & 7))) & 1;
  }
}

// The image of the container's entry `which` (0 the first).
QImage Decode(const std::uint8_t* data, std::size_t size, std::uint32_t which = 0) {
  const Reader r(data, size);
  std::uint32_t width = 0, height = 0, count = 0, entry = 0;
  // After the tag come width, height and entry count, then from byte 16 the entry offsets, counted
  // from the start of the container. Entry 1 has its offset at byte 20.
  if (!r.Tag(0, icf::kContainerTag) || !r.U32(4, width) || !r.U32(8, height) || !r.U32(12, count) ||
      which >= count || !r.U32(16 + 4 * std::size_t(which), entry))
    return QImage();
  if (width == 0 || height == 0 || width > icf::kMaxSide || height > icf::kMaxSide) return QImage();
  std::uint32_t colours = 0, mask = 0, pixels = 0;
  // The three offsets count from the start of the entry. Zero means absent, which is allowed for
  // colours and mask but not for pixels.
  if (!r.Tag(entry, icf::kEntryTag) || !r.U32(entry + 4, colours) || !r.U32(entry + 8, mask) ||
      !r.U32(entry + 12, pixels) || pixels == 0)
    return QImage();
  const std::size_t pixAt = static_cast<std::size_t>(entry) + pixels;
  const std::uint32_t bits = Bits(r, pixAt);
  if (bits == 0) return QImage();
  const std::size_t rowBytes = RowBytes(width, bits);
  // Checks the whole pixel block at once, because PixelAt reads without checks.
  if (!r.Has(pixAt + 4, rowBytes * height)) return QImage();
  // Used as it stands when the entry has no colour table record.
  std::array<QRgb, 256> table = icf::StandardTable(bits);
  if (colours != 0) {
    std::size_t at = static_cast<std::size_t>(entry) + colours;
    std::uint32_t records = 0;
    if (!r.U32(at, records)) return QImage();
    at += 4;
    // Each record is a kind, a payload length and the payload. Other kinds are skipped by their
    // length, and the first colour table found ends the search.
    for (std::uint32_t i = 0; i < records && i < icf::kMaxRecords; ++i) {
      std::uint32_t kind = 0, payload = 0;
      // A record that is cut short rejects the whole icon instead of falling back to the standard
      // colours.
      if (!r.U32(at, kind) || !r.U32(at + 4, payload) || !r.Has(at + 8, payload)) return QImage();
      if (kind == icf::kColourTable0 || kind == icf::kColourTable1) {
        if (payload < icf::kColourTableBytes) return QImage();
        for (int c = 0; c < 256; ++c) {
          const std::size_t e = at + 8 + static_cast<std::size_t>(c) * 4;
          // Entries are stored as blue, green, red and a fourth byte that is ignored: 10, 20, 30
          // becomes red 30, green 20, blue 10.
          table[c] = qRgb(r.Byte(e + 2), r.Byte(e + 1), r.Byte(e));
        }
        break;
      }
      at += 8 + static_cast<std::size_t>(payload);
    }
  }
  std::size_t maskAt = 0, maskRow = 0;
  if (mask != 0) {
    maskAt = static_cast<std::size_t>(entry) + mask;
    maskRow = RowBytes(width, 1);
    // The mask has the icon's size at 1 bit per pixel, whatever the depth of the pixels, and a set
    // bit makes a pixel transparent.
    if (!r.Tag(maskAt, icf::kTag1) || !r.Has(maskAt + 4, maskRow * height)) return QImage();
  }
  QImage img(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const bool transparent = mask != 0 && PixelAt(r, maskAt + 4, maskRow, 1, x, y) == 1;
      const QRgb c = table[PixelAt(r, pixAt + 4, rowBytes, bits, x, y)];
      img.setPixel(static_cast<int>(x), static_cast<int>(y), transparent ? qRgba(0, 0, 0, 0) : c);
    }
  }
  return img;
}

// The image of an icon in the single-icon form: ".NIC", then a colour
// block (".I04", ".I08") with an optional mask block (".IBW", 1 is
// transparent) before it, or a lone ".IBW" block, a two-colour image. Null
// image for data that is not such an icon or is cut short.
QImage DecodeSingle(const std::uint8_t* data, std::size_t size) {
  const Reader r(data, size);
  if (!r.Tag(0, icf::kSingleTag) || !r.Has(4, icf::kSingleBlockHeadBytes)) return QImage();
  std::size_t at = 4;
  icf::SingleBlockHead head = icf::ParseSingleBlockHead(data + at);
  std::size_t maskAt = 0;
  // Kept because a leading mask block may turn out to be the picture itself, and for the size
  // comparison below.
  const icf::SingleBlockHead first = head;
  if (icf::HasTag(head, icf::kSingleMaskTag)) {
    maskAt = at + icf::kSingleBlockHeadBytes;
    const std::uint64_t maskBytes = icf::SingleMaskRowBytes(head.width) * head.height;
    if (!r.Has(maskAt, static_cast<std::size_t>(maskBytes))) return QImage();
    at = maskAt + static_cast<std::size_t>(maskBytes);
    if (!r.Has(at, icf::kSingleBlockHeadBytes)) {
      // A lone two-colour block: its bits are the pixels.
      head = first;
      // Zero also stands for "no mask" in the loop below; a real mask can never start there, since
      // the tag does.
      maskAt = 0;
      at = 4;
    } else {
      head = icf::ParseSingleBlockHead(data + at);
      // Both blocks are read with the same x and y, so their sizes must agree.
      if (head.width != first.width || head.height != first.height) return QImage();
    }
  }
  // Also true when a mask is followed by a second two-colour block: the first then masks the
  // second.
  const bool twoColour = icf::HasTag(head, icf::kSingleMaskTag);
  const std::uint32_t bits = twoColour ? 1 : icf::SingleColourBits(head);
  if (bits == 0 || head.width == 0 || head.height == 0 || head.width > icf::kMaxSide || head.height > icf::kMaxSide)
    return QImage();
  const std::size_t rows = at + icf::kSingleBlockHeadBytes;
  const std::size_t rowBytes = static_cast<std::size_t>(twoColour ? icf::SingleMaskRowBytes(head.width)
                                                                   : icf::SingleRowBytes(head.width, bits));
  // Covers each later pixel read; the mask bits were checked when their block was found.
  if (!r.Has(rows, rowBytes * head.height)) return QImage();
  const std::size_t maskRow = static_cast<std::size_t>(icf::SingleMaskRowBytes(head.width));
  const std::array<QRgb, 256> table = icf::StandardTable(bits);
  QImage img(static_cast<int>(head.width), static_cast<int>(head.height), QImage::Format_ARGB32);
  for (std::uint32_t y = 0; y < head.height; ++y) {
    for (std::uint32_t x = 0; x < head.width; ++x) {
      // maskAt already points past the block head here, so nothing is added, unlike in Decode.
      const bool transparent = maskAt != 0 && PixelAt(r, maskAt, maskRow, 1, x, y) == 1;
      const QRgb c = table[PixelAt(r, rows, rowBytes, bits, x, y)];
      img.setPixel(static_cast<int>(x), static_cast<int>(y), transparent ? qRgba(0, 0, 0, 0) : c);
    }
  }
  return img;
}

QImage Gray(const QImage& src) {
  QImage img = src.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      // The weights add up to 1000, so the brightness stays within 0 to 255.
      const int l = (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
      // Moves the brightness halfway to white: 0 becomes 127, 100 becomes 177 and 255 stays. Alpha
      // is kept, so transparent parts remain transparent.
      const int g = l + (255 - l) / 2;
      img.setPixel(x, y, qRgba(g, g, g, qAlpha(c)));
    }
  }
  return img;
}

// Passes a decoder's null image on as a null handle, so callers need no test of their own. The new
// icon belongs to the caller until DoneIcon.
TIcon MakeIcon(QImage image) {
  if (image.isNull()) return nullptr;
  auto* icon = new TIconObj;
  icon->image = std::move(image);
  std::lock_guard<std::mutex> lock(I().mu);
  I().made.insert(icon);
  return icon;
}

// The image of a resource or made icon (null image for anything else).
QImage ImageOf(TIcon icon) {
  if (!icon) return QImage();
  IconState& s = I();
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    // The handle is followed only after it is found in made. The image is copied under the lock,
    // so the result outlives a later DoneIcon.
    if (s.made.count(icon)) return icon->image;
    auto it = s.blocks.find(icon);
    if (it == s.blocks.end()) return QImage();
    data = reinterpret_cast<const std::uint8_t*>(it->first);
    size = it->second;
  }
  // Decoding runs after the lock is released, so the raw data has to stay in place until it ends.
  // The leading tag chooses the format.
  return Reader(data, size).Tag(0, icf::kSingleTag) ? DecodeSingle(data, size) : Decode(data, size);
}

}  // namespace

// Only compares addresses, so an unknown handle gives itNone without being read through.
std::uint32_t GetIconType(TIcon icon) {
  if (!icon) return itNone;
  std::lock_guard<std::mutex> lock(I().mu);
  if (I().made.count(icon)) return itMade;
  if (I().blocks.count(icon)) return itResource;
  return itNone;
}

TIcon ResIconNum(void* module, std::uint32_t id) {
  // Resource numbers are 16 bits wide; a larger one would be cut by the cast below and name
  // another resource.
  if (id == 0 || id > 0xFFFF) return nullptr;
  auto* mod = static_cast<w32::HMODULE>(module);
  w32::HRSRC res = w32::FindResourceW(mod, w32::MAKEINTRESOURCEW(static_cast<qk::WORD>(id)),
                                      w32::MAKEINTRESOURCEW(static_cast<qk::WORD>(kIconResourceType)));
  if (!res) return nullptr;
  const void* data = w32::LockResource(w32::LoadResource(mod, res));
  const std::size_t size = w32::SizeofResource(mod, res);
  if (!data || size == 0) return nullptr;
  std::lock_guard<std::mutex> lock(I().mu);
  // The same resource data keeps the same handle, and asking again only rewrites its size. Nothing
  // is decoded here, so damaged data shows up later as a null image.
  I().blocks[data] = size;
  return reinterpret_cast<TIcon>(const_cast<void*>(data));
}

TIcon AnnounceIconRecord(const void* record, std::size_t size) {
  // A trial decode, so only complete icons of the single form are registered. The record is not
  // copied and must stay in place until ForgetIconRecord.
  if (record == nullptr || DecodeSingle(static_cast<const std::uint8_t*>(record), size).isNull()) return nullptr;
  std::lock_guard<std::mutex> lock(I().mu);
  I().blocks[record] = size;
  return reinterpret_cast<TIcon>(const_cast<void*>(record));
}

// Icons made from the record hold their own image and are not affected; the record's own handle is
// no longer known afterwards.
void ForgetIconRecord(const void* record) {
  std::lock_guard<std::mutex> lock(I().mu);
  I().blocks.erase(record);
}

TIcon IconFromData(const std::uint8_t* data, std::size_t size) {
  if (!data) return nullptr;
  return MakeIcon(Decode(data, size));
}

std::vector<std::uint8_t> ReadIconFile(const char* path) {
  std::vector<std::uint8_t> data;
  if (path == nullptr) return data;
  // Opened at the end, so that tellg gives the file size at once.
  std::ifstream in(w32::MapPathA(path), std::ios::binary | std::ios::ate);
  if (!in) return data;
  const std::streamoff size = in.tellg();
  // Also catches the -1 of a failed tellg. Every failure ends in an empty vector.
  if (size <= 0 || size > static_cast<std::streamoff>(kMaxIconFileBytes)) return data;
  data.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  // A short read drops everything, so callers never decode a partly filled buffer.
  if (!in.read(reinterpret_cast<char*>(data.data()), size)) data.clear();
  return data;
}

TIcon LoadIconA(const char* path) {
  const std::vector<std::uint8_t> data = ReadIconFile(path);
  return data.empty() ? nullptr : MakeIcon(Decode(data.data(), data.size()));
}

bool LoadIcon2(const char* path, TIcon* first, TIcon* second) {
  const std::vector<std::uint8_t> data = ReadIconFile(path);
  // Cleared before the first return, so that a failure leaves null handles.
  if (first != nullptr) *first = nullptr;
  if (second != nullptr) *second = nullptr;
  if (data.empty()) return false;
  const QImage a = Decode(data.data(), data.size(), 0);
  const QImage b = Decode(data.data(), data.size(), 1);
  // Both images must decode before either icon is made, so the caller gets two icons or none.
  if (a.isNull() || b.isNull()) return false;
  if (first != nullptr) *first = MakeIcon(a);
  if (second != nullptr) *second = MakeIcon(b);
  return true;
}

// Takes a made icon or a resource icon and gives an independent one, to be released separately.
TIcon InitIcon(TIcon source) { return MakeIcon(ImageOf(source)); }

TIcon InitGrayIcon(TIcon source) {
  const QImage img = ImageOf(source);
  return img.isNull() ? nullptr : MakeIcon(Gray(img));
}

TIcon InitNicIcon(const std::uint8_t* data, std::size_t size) { return MakeIcon(DecodeSingle(data, size)); }

TIcon InitGrayNicIcon(const std::uint8_t* data, std::size_t size) {
  const QImage img = DecodeSingle(data, size);
  return img.isNull() ? nullptr : MakeIcon(Gray(img));
}

TIcon InitResIconNum(void* module, std::uint32_t id) { return InitIcon(ResIconNum(module, id)); }
TIcon InitGrayResIconNum(void* module, std::uint32_t id) { return InitGrayIcon(ResIconNum(module, id)); }

void InitResIconsNum(void* module, std::uint32_t id, TIcon* normal, TIcon* gray) {
  const TIcon res = ResIconNum(module, id);
  // Both icons come from one lookup, but each is registered and must be released by itself.
  if (normal) *normal = InitIcon(res);
  if (gray) *gray = InitGrayIcon(res);
}

TIcon InitResIconSized(void* module, std::uint32_t id, std::int32_t side) {
  if (side <= 0) return nullptr;
  const QImage img = ImageOf(ResIconNum(module, id));
  if (img.isNull()) return nullptr;
  if (img.width() == side && img.height() == side) return MakeIcon(img);
  // The icon is stretched to a square whatever its shape, so 32 x 16 with side 16 becomes 16 x 16.
  // The fast mode picks existing pixels and blends no new colours.
  return MakeIcon(img.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void InitMultiResIconNum(void* module, std::uint32_t first, std::span<TIcon* const> icons) {
  // An empty slot is skipped but still uses up its number: with first = 100, icons[2] gets
  // resource 102 even if icons[1] is null.
  for (std::size_t k = 0; k < icons.size(); ++k)
    if (icons[k]) *icons[k] = InitResIconNum(module, first + std::uint32_t(k));
}

void DoneIcon(TIcon& icon) {
  if (!icon) return;
  bool owned = false;
  {
    std::lock_guard<std::mutex> lock(I().mu);
    // Erasing finds each registered icon once, so that the delete below runs once for it. For a
    // resource icon it removes nothing, and its block stays registered.
    owned = I().made.erase(icon) > 0;
  }
  if (owned) delete icon;  // resource icons belong to their module
  icon = nullptr;
}

void DoneIcons(TIcon& normal, TIcon& gray) {
  DoneIcon(normal);
  DoneIcon(gray);
}

// Gives 0 by 0 for a null or unknown icon. A resource icon is decoded in full just to be measured.
void GetIconSize(TIcon icon, std::int32_t& w, std::int32_t& h) {
  const QImage img = ImageOf(icon);
  w = img.width();
  h = img.height();
}

// The pointer leads into the icon itself and ends with DoneIcon. Resource icons give null, as they
// have no stored image.
const TImage* IconImage(TIcon icon) {
  std::lock_guard<std::mutex> lock(I().mu);
  return I().made.count(icon) ? &icon->image : nullptr;
}

void PutIcon(std::int32_t x, std::int32_t y, TIcon icon) {
  QPainter* p = CurrentPainter();
  if (!p) return;
  const QImage img = ImageOf(icon);
  if (img.isNull()) return;
  p->drawImage(x, y, img);
}

void PutIconWithin(std::int32_t x, std::int32_t y, std::int32_t side, TIcon icon, std::int32_t& w) {
  // Stays 0 when there is nothing to draw, so the caller can use it as the width taken up.
  w = 0;
  QImage img = ImageOf(icon);
  if (img.isNull() || side <= 0) return;
  // Only shrinks, keeping the proportions: 64 x 32 with side 32 becomes 32 x 16, while a smaller
  // icon keeps its size.
  if (img.width() > side || img.height() > side)
    img = img.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  w = img.width();
  // Centres the icon vertically and keeps it at the left edge: 16 rows in a side of 32 start at y
  // + 8. The width is already set, so it is reported even without a painter.
  if (QPainter* p = CurrentPainter()) p->drawImage(x, y + (side - img.height()) / 2, img);
}

}  // namespace vgr
