// The image DataView: construction, opening, saving, clearing and copying,
// the display modes and zoom, the band bitmaps and painting.
#include "dv_pict/imageview.h"

#include <sys/stat.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "dv_pict/dither.h"
#include "dv_pict/registry.h"
#include "dv_pict/texts.h"
#include "rtbase/storage.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "w32/path.h"

namespace dv_pict {

namespace {

// The library file the view keeps loaded while it lives.
constexpr char kLibraryName[] = "dv_pict.so";
// The suffix of the file a save writes before it replaces the old one.
constexpr char kSaveTempSuffix[] = ".qksave";
// What a save type without "." is written as.
constexpr char kDefaultSaveType[] = ".PCX";
constexpr char kIconType[] = ".ICO";
constexpr char kTitleSeparator[] = " - ";

// The argument high is the last index of dst, so the buffer needs high + 1 characters. With high =
// 3, "abcdef" becomes "abc" and a terminator. A null src gives an empty text, and a null dst is
// ignored.
void CopyText(std::uint32_t high, char* dst, const char* src) {
  if (!dst) return;
  std::size_t n = src ? std::strlen(src) : 0;
  if (n > high) n = high;
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Here high is the last index that may be read, so high = 3 gives up to four characters, and the
// text needs no terminator when it fills its buffer. Null gives an empty string.
std::string Bounded(std::uint32_t high, const char* s) {
  if (!s) return {};
  std::size_t n = 0;
  while (n <= high && s[n]) ++n;
  return std::string(s, n);
}

img_dlg::TBitmap* NewDisplay() { return new img_dlg::TBitmap{}; }

// A frame record in storage, as the frame lists hold them.
img_dlg::TBmpRec* NewFrameRec() {
  // Frame records come from the storage allocator and are constructed in place, unlike the display
  // record, which is made with new and deleted in ReleaseDisplay.
  void* p = nullptr;
  rtbase::StorageAllocate(p, sizeof(img_dlg::TBmpRec));
  return new (p) img_dlg::TBmpRec{};
}

// The transparent pixels of a screen copy take the view's background.
void ApplyTransparency(img_dlg::TBmpRec& rec, const img_dlg::TPackedBitmap* source, std::int32_t index,
                       vgr::TColor background) {
  if (index == img_dlg::kNoTransparentIndex || !rec.bitmap) return;
  rec.transparentIndex = index;
  // The mask is made from the source because the index refers to its pixels; the screen copy may
  // have another depth and other indexes.
  rec.mask = img_dlg::MakeMask(source, static_cast<std::uint32_t>(index));
  const std::uint32_t depth = img_dlg::GetBPP(rec.bitmap);
  auto* table = reinterpret_cast<std::uint32_t*>(img_dlg::GetColorAddr(rec.bitmap));
  // Deeper copies have no table entry to change, so they get the mask but keep their pixels.
  if (!table || depth > 8) return;
  const std::uint32_t used =
      img_dth::SetStandardColor(depth, table, static_cast<std::uint32_t>(index), background & 0xFFFFFF);
  rec.transparentColour = background & 0xFFFFFF;
  img_dlg::ChangeColor(rec.mask, rec.bitmap, used);
}

bool FileExists(const std::string& path) {
  // A directory or device counts as missing, so Open reports it as a file not found and does not
  // try to read it.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// --- Construction -------------------------------------------------------------------------------

CImageView::CImageView() {
  GCKind = kViewGCKind;
  CopyText(sizeof title - 1, title, dv_pict_::_Picture);
  WinTitle = dv_pict_::_Picture;
  Caption = dv_pict_::_Picture;
  Saved = true;
  DVFlags = vdata::dfDefault;
  cuts[0].width = cuts[0].height = kEmptySize;
}

CImageView::~CImageView() {
  // The destructor also serves a view whose Done was never called. After Done the two releases
  // below find null pointers and do nothing.
  if (animThread) StopThread();
  ReleaseDisplay();
  DropImage();
}

void CImageView::Init() {
  // Only the position of the current rectangle is kept; the size starts as kEmptySize both ways.
  CDataView::Init(TRect{Rect.x, Rect.y, kEmptySize, kEmptySize});
  SetWinTitle(dv_pict_::_Picture);
  CopyText(sizeof title - 1, title, dv_pict_::_Picture);
  if (Menu) {
    Menu->AddItem(dv_pict_::_Info, nullptr, 0, nullptr, nullptr, cmInfo);
    Menu->InitItems();
  }
  LogPos = vdata::TLogCoord{};
  NewLogSize(vdata::TLogCoord{kEmptySize, kEmptySize});
  SetItems();
  img_dlg::InitListId(img_dlg::PlugInOpenList(), img_dlg::PlugInSaveList());
  SetEditable(false);
}

void CImageView::Done() {
  // Playback has to end before ReleaseDisplay, which frees the frame list that animNext and
  // animPrev belong to.
  if (state & stPlaying) {
    state &= ~stPlaying;
    StopThread();
  }
  view::ForgetException(this);
  ReleaseDisplay();
  DropImage();
  CDataView::Done();
}

void CImageView::LoadModule() {
  // Loads once; after a failed load Module stays null and the next call tries again.
  if (!Module) Module = w32::LoadLibraryA(kLibraryName);
}

vdata::TStr3_ CImageView::GetDataId() { return vdata::MakeId(".IMG"); }
void CImageView::SetEmbedded(bool on) {
  embedded = on ? 1 : 0;
  CDataView::SetEmbedded(on);
}
bool CImageView::DataSaved() { return Saved; }
bool CImageView::SaveStream(vstream::CStream*, std::uint32_t msgHigh, char* msg) {
  // Writing to a stream is refused with an empty message; pictures are saved through Save, which
  // needs a name to choose the type.
  CopyText(msgHigh, msg, "");
  return false;
}
bool CImageView::NextPrintLogPos(vdata::TLogCoord&) { return false; }

// --- State helpers --------------------------------------------------------------------------------

img_dlg::TPackedBitmap* CImageView::ReadBitmap() const {
  // These are the pixels as read, at full depth. They are null while there is no element, while
  // the element has not been read, and in display-only mode, where OpenStream drops the element.
  return image && image->bitmap ? image->bitmap->first.bitmap : nullptr;
}

// These are the pixels of the screen copy. GetBitmapHandle2 releases them once it has made the
// device bands, so after the first painting a display can exist without them.
img_dlg::TPackedBitmap* CImageView::DisplayBitmap() const { return display ? display->first.bitmap : nullptr; }

void CImageView::BusyCursor(bool on) {
  if (options & opNoBusyCursor) return;
  // The calls do not nest: the first one with false shows the arrow again. A method that turns the
  // busy cursor on must turn it off on every return.
  vgr::SetStockMouse(on ? vgr::smBusy : vgr::smArrow);
}

void CImageView::ReleaseDisplay() {
  if (!display) return;
  // The first record is part of the display and is only emptied, while the frames are separate
  // records and are freed. The animation pointers are reset because they would refer to freed
  // frames.
  img_dlg::ClearBMPRec(&display->first);
  img_dlg::DoneBMPList(display->frames);
  delete display;
  display = nullptr;
  animNext = animPrev = nullptr;
}

void CImageView::DropImage() {
  // Gives up this view's use of the element, which survives if others still use it. The view's
  // pointer is cleared in either case.
  if (image) img_dlg::ImageList().DeleteElem(image);
  image = nullptr;
}

bool CImageView::DataEmpty() {
  // In display-only mode the pixels may already have become device bands, so either form counts as
  // data.
  if (options & opDisplayOnly)
    return !(display && (display->first.bitmap || display->first.bands.bands[0].bitmap));
  return ReadBitmap() == nullptr;
}

void CImageView::GetOriginalSize(std::int32_t& width, std::int32_t& height) {
  // An empty view reports kEmptySize, not 0. Otherwise the read picture's size comes before the
  // display's, which may be zoomed.
  if (DataEmpty()) {
    width = height = kEmptySize;
    return;
  }
  if (image && image->bitmap) {
    width = static_cast<std::int32_t>(image->bitmap->first.width);
    height = static_cast<std::int32_t>(image->bitmap->first.height);
  } else if (display) {
    width = static_cast<std::int32_t>(display->first.width);
    height = static_cast<std::int32_t>(display->first.height);
  } else {
    width = height = 0;
  }
}

std::uint32_t CImageView::GetWidth() { return display ? display->first.width : 0; }
std::uint32_t CImageView::GetDepth() { return display ? display->first.height : 0; }

// At original size the logical area is the picture, which can be larger than the view and scroll.
// In fill mode it is the view's own rectangle, so there is nothing to scroll. Needs the final Rect
// and display, hence the calls at the end of the methods that change them.
void CImageView::CalcLogDim() {
  if (!DataEmpty() && OriginalSizeMode() && display)
    NewLogDim(vdata::TLogCoord{static_cast<std::int32_t>(display->first.width),
                               static_cast<std::int32_t>(display->first.height)});
  else
    NewLogDim(vdata::TLogCoord{Rect.w, Rect.h});
  UpdateScrollBars();
}

void CImageView::UpdateScrollBars() {
  if (!ScrollBars || !Container) return;
  // The range ends at the last pixel: a logical width of 640 gives 0 to 639. The maxima keep the
  // range and the page valid for an empty picture or view.
  Container->SetScrollBar(true, {LogPos.x, 0, std::max(0, LogDim.x - 1), std::max(1, Rect.w), kScrollStep});
  Container->SetScrollBar(false, {LogPos.y, 0, std::max(0, LogDim.y - 1), std::max(1, Rect.h), kScrollStep});
}

bool CImageView::AddElem(std::uint32_t high, const char* name) {
  char buffer[img_dlg::kFileNameHigh + 1] = {};
  // The list turns the name it is given into upper case in place, so it gets a copy and the
  // caller's text stays as it was.
  CopyText(img_dlg::kFileNameHigh, buffer, Bounded(high, name).c_str());
  image = img_dlg::ImageList().AddElem(img_dlg::kFileNameHigh, buffer);
  return image != nullptr;
}

void CImageView::SetWindowTitle() {
  std::string text = title;
  const char* path = FileName2;
  const char* cut = std::strrchr(path, '\\');
  const char* slash = std::strrchr(path, '/');
  // The later of the two separators wins, so "a\b/c.gif" shows "c.gif". A path with neither is
  // shown whole.
  if (slash && (!cut || slash > cut)) cut = slash;
  text += kTitleSeparator;
  text += cut ? cut + 1 : path;
  SetWinTitle(text.c_str());
}

// --- Lists --------------------------------------------------------------------------------------------

void CImageView::GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  std::uint32_t lo = 0, hi = 0;
  img_dlg::GetOpenId(high, id, descHigh, desc, lo, hi);
}

void CImageView::GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  std::uint32_t lo = 0, hi = 0;
  img_dlg::GetSaveId(high, id, descHigh, desc, lo, hi);
}

namespace {
// Walks a list from the empty id; calls match(entry) for each entry text.
template <typename Step, typename Match>
bool AnyEntry(Step step, Match match) {
  // The buffer carries the position: step receives the last id in it and replaces it with the
  // next. Empty text starts the walk, and empty text coming back ends it.
  char id[img_dlg::kIdHigh + 1] = {};
  char desc[img_dlg::kDescHigh + 1] = {};
  // The bound ends the walk even if the list never hands back an empty id.
  for (int guard = 0; guard < 64; ++guard) {
    std::uint32_t lo = 0, hi = 0;
    step(img_dlg::kIdHigh, id, img_dlg::kDescHigh, desc, lo, hi);
    if (!id[0]) return false;
    if (match(std::string(id))) return true;
  }
  return false;
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts matter: toupper is undefined for a negative char, which bytes above 127 can be.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

bool CImageView::AbleOpen(std::uint32_t high, const char* id) {
  const std::string wanted = Bounded(high, id);
  // An empty id is refused here because it would match an empty part of an entry in the loop
  // below.
  if (wanted.empty()) return false;
  return AnyEntry(img_dlg::GetOpenId, [&](const std::string& entry) {
    // An open entry can name several types. For ".JPG;.JPEG" the parts are 0 to 4 and 5 to 10;
    // after the last part start becomes 11, past the size, and the loop ends.
    std::size_t start = 0;
    while (start <= entry.size()) {
      std::size_t end = entry.find(';', start);
      if (end == std::string::npos) end = entry.size();
      if (SameText(entry.substr(start, end - start), wanted)) return true;
      start = end + 1;
    }
    return false;
  });
}

bool CImageView::AbleSave(std::uint32_t high, const char* id) {
  const std::string wanted = Bounded(high, id);
  if (wanted.empty()) return false;
  // Save entries are compared whole, without the splitting at ";" that AbleOpen does.
  return AnyEntry(img_dlg::GetSaveId, [&](const std::string& entry) { return SameText(entry, wanted); });
}

// --- Opening -------------------------------------------------------------------------------------------

bool CImageView::Open(std::uint32_t high, const char* name, std::uint32_t msgHigh, char* msg) {
  // The old picture goes first, so a failed opening leaves the view empty and does not bring the
  // old picture back.
  Clear();
  CopyText(msgHigh, msg, "");
  const std::string given = Bounded(high, name);
  const std::string path = w32::MapPathA(given);
  if (given.empty() || !FileExists(path)) {
    CopyText(msgHigh, msg, dv_pict_::_FileNotFound);
    return false;
  }
  img_dlg::CFileStream stream;
  if (!stream.Open(path, vstream::CFileStream::omRead)) {
    CopyText(msgHigh, msg, dv_pict_::_FileOpenError);
    return false;
  }
  img_dlg::GetDataId(static_cast<std::uint32_t>(given.size()), given.c_str(), img_dlg::kTypeHintHigh,
                     stream.DataId);
  bool ok = false;
  // The type taken from the name decides first; only when it is not supported is the content
  // examined.
  bool able = AbleOpen(img_dlg::kTypeHintHigh, stream.DataId);
  if (!able) {
    const vdata::TStr3_ detected = img_dlg::GetImageType(&stream, stream.DataId);
    const std::string text = vdata::IdText(detected);
    able = AbleOpen(static_cast<std::uint32_t>(text.size()), text.c_str());
  }
  if (!able) {
    CopyText(msgHigh, msg, dv_pict_::_UnsupportedFormat);
  } else {
    AddElem(static_cast<std::uint32_t>(given.size()), given.c_str());
    image->dataId = vdata::MakeId(stream.DataId);
    // The document path is the name as given (the element keeps it upper
    // case): a later save goes to the file that was opened.
    SetFileNames(given.c_str());
    // A single use means the element is new and must be filled from the stream. With null,
    // OpenStream works from the bitmap the element already holds.
    ok = OpenStream(image->useCount == 1 ? &stream : nullptr, msgHigh, msg);
    if (!ok) {
      // Undoes what was set up before the reading: the element and the document names. The
      // reader's own message is replaced by the general one.
      DropImage();
      FileName[0] = FileName2[0] = '\0';
      CopyText(msgHigh, msg, dv_pict_::_FileOpenError);
      SetItems();
    }
  }
  stream.Done();
  return ok;
}

// With screenCopy the display gets the picture at its own size together with all frames. Without
// it only the first picture is made, scaled to the view, and the display has no frames.
void CImageView::MakeDisplay(bool screenCopy) {
  const img_dlg::TOBitmap* read = image ? image->bitmap : nullptr;
  // This test comes before ReleaseDisplay, so a view without a read picture keeps the display it
  // has.
  if (!read || !read->first.bitmap) return;
  ReleaseDisplay();
  display = NewDisplay();
  display->first.left = read->first.left;
  display->first.top = read->first.top;
  // A record may carry no size of its own; the bitmap's size then stands in for it.
  display->first.width = read->first.width ? read->first.width : img_dlg::GetWidth(read->first.bitmap);
  display->first.height = read->first.height ? read->first.height : img_dlg::GetDepth(read->first.bitmap);
  display->first.delay = read->first.delay;
  display->first.flags = read->first.flags;
  if (!screenCopy) {
    ZoomImage(TRect{0, 0, Rect.w, Rect.h});
    return;
  }
  const std::uint32_t screen = img_dlg::GetScreenBPP();
  const vgr::TColor background = GetPGContext(kViewGCKind) ? GetPGContext(kViewGCKind)->PaperColor : 0xFFFFFF;
  display->displayBitsPerPixel = screen;
  // The display works on a copy because painting uses up its bitmap, while the read one is still
  // needed for zooming, saving and printing.
  display->first.bitmap = ScreenCopy(read->first.bitmap, screen);
  ApplyTransparency(display->first, read->first.bitmap, read->first.transparentIndex, background);
  // Points to the link where the next frame goes, which keeps the frames in playing order without
  // walking the list.
  img_dlg::TBmpRec** tail = &display->frames;
  for (const img_dlg::TBmpRec* f = read->frames; f; f = f->next) {
    img_dlg::TBmpRec* copy = NewFrameRec();
    copy->left = f->left;
    copy->top = f->top;
    copy->width = f->width;
    copy->height = f->height;
    copy->delay = f->delay;
    copy->flags = f->flags;
    copy->bitmap = ScreenCopy(f->bitmap, screen);
    ApplyTransparency(*copy, f->bitmap, f->transparentIndex, background);
    *tail = copy;
    tail = &copy->next;
  }
}

// Builds the view from its element, which must exist already. A null stream means the element's
// bitmap is there, as after OpenBitmap. On failure the element is left in place for the caller to
// drop.
bool CImageView::OpenStream(vstream::CStream* stream, std::uint32_t msgHigh, char* msg) {
  if (!image) return false;
  BusyCursor(true);
  if (stream) {
    img_dlg::TOBitmap* read = img_dlg::ReadImage(stream, msgHigh, msg);
    // The element may hold a bitmap from before; it is released, since the new one takes its place
    // even when the reading returned null.
    if (image->bitmap) img_dlg::DoneBitmap(image->bitmap);
    image->bitmap = read;
  }
  if (!ReadBitmap()) {
    BusyCursor(false);
    return false;
  }
  const img_dlg::TOBitmap* read = image->bitmap;
  TCutRec& cut = cuts[cutLevel];
  cut.width = read->first.width ? read->first.width : img_dlg::GetWidth(read->first.bitmap);
  cut.height = read->first.height ? read->first.height : img_dlg::GetDepth(read->first.bitmap);
  // A picture that happens to have the view's size needs no scaling even in fill mode, so it gets
  // the plain screen copy and keeps its frames.
  const bool fits = static_cast<std::int32_t>(cut.width) == Rect.w && static_cast<std::int32_t>(cut.height) == Rect.h;
  MakeDisplay(OriginalSizeMode() || fits);
  if (options & opDisplayOnly) {
    // The name has to be taken over before DropImage, which may free the element that holds it.
    SetFileNames(image->fileName);
    if (statusBar) CopyText(img_dlg::kFileNameHigh, statusBar->FileName, image->fileName);
    DropImage();
    cutLevel = 0;
    cuts[0] = TCutRec{};
    if (display) {
      const img_dlg::TPackedBitmap* b = display->first.bitmap;
      cuts[0] = TCutRec{static_cast<std::uint32_t>(display->first.left), static_cast<std::uint32_t>(display->first.top),
                        display->first.width, display->first.height, img_dlg::GetBPL(b), img_dlg::GetBPP(b),
                        img_dlg::GetDataSize(b), 0, 0};
    }
  }
  CalcLogDim();
  if (!(options & opDisplayOnly) && image) {
    if (statusBar) {
      CopyText(img_dlg::kFileNameHigh, statusBar->FileName, image->fileName);
      statusBar->InvalidateView();
    }
    // Open has already set the name in the user's own spelling; the element's upper-case form
    // serves only where no name was set.
    if (!FileName[0]) SetFileNames(image->fileName);
  }
  SetWindowTitle();
  SetItems();
  SetSaved(true);
  BusyCursor(false);
  return true;
}

// Takes over header, whatever the result: an invalid one is freed here, a valid one goes to the
// image list. It must not belong to this view's present picture, because Clear releases that
// first.
bool CImageView::OpenBitmap(img_dlg::TPackedBitmap* header, std::uint32_t msgHigh, char* msg) {
  Clear();
  CopyText(msgHigh, msg, "");
  if (!header) return false;
  const std::size_t size = img_dlg::GetBitmapSize(header);
  if (!CheckPackedBitmap(header, size)) {
    rtbase::StorageFree(header);
    CopyText(msgHigh, msg, dv_pict_::_NotValidImage);
    return false;
  }
  image = img_dlg::ImageList().AddBitmap(header);
  if (!image) return false;
  return OpenStream(nullptr, msgHigh, msg);
}

bool CImageView::OpenResource(w32::HMODULE module, std::uint32_t typeHigh, const char* type, std::uint32_t typeId,
                              std::uint32_t nameHigh, const char* name, std::uint32_t id, std::uint32_t msgHigh,
                              char* msg) {
  Clear();
  // OpenStream gives up without an element, so an unnamed one is added before the base class loads
  // the resource.
  AddElem(0, "");
  const bool ok = CDataView::OpenResource(module, typeHigh, type, typeId, nameHigh, name, id, msgHigh, msg);
  if (!ok) {
    DropImage();
    ReleaseDisplay();
    SetItems();
  }
  return ok;
}

// --- Clearing and copying ----------------------------------------------------------------------------

void CImageView::Clear() {
  // The playing flag and thread go first, then the display whose frames they use.
  if (state & stPlaying) {
    state &= ~stPlaying;
    StopThread();
  }
  view::ForgetException(this);
  if (statusBar) {
    statusBar->FileName[0] = '\0';
    statusBar->InvalidateView();
  }
  ReleaseDisplay();
  DropImage();
  cutLevel = 0;
  for (TCutRec& c : cuts) c = TCutRec{};
  CDataView::Clear();
  SetItems();
  // The position is reset before CalcLogDim, which passes it on to the scroll bars.
  LogPos = vdata::TLogCoord{};
  CalcLogDim();
  SetWinTitle(title);
}

TRect CImageView::DataRect() {
  // The area that shows the picture. A data window's container lays its
  // scroll bars and the friend bars beside the view, not over it, so the
  // area it gives its document is the view's own rectangle: the
  // container's whole area would scale the picture under the bars.
  return TRect{0, 0, Rect.w, Rect.h};
}

void CImageView::CopyData(vdata::CDataView* source) {
  auto* from = dynamic_cast<CImageView*>(source);
  // Copying from itself must stop here, since the Clear below would destroy the source.
  if (!from || from == this || !source->DataCompatible(vdata::MakeId(".IMG"))) {
    SetItems();
    return;
  }
  Clear();
  // The read pixels are preferred for their full depth; the screen copy serves a source that kept
  // nothing else. Only the first picture is copied, not the frames.
  const img_dlg::TPackedBitmap* bits = from->ReadBitmap() ? from->ReadBitmap() : from->DisplayBitmap();
  if (bits) {
    img_dlg::TPackedBitmap* copy = img_dlg::CopyBitmap(bits);
    image = img_dlg::ImageList().AddBitmap(copy);
    if (image) {
      if (from->image) {
        std::memcpy(image->fileName, from->image->fileName, sizeof image->fileName);
        image->dataId = from->image->dataId;
      }
      img_dlg::TOBitmap* r = image->bitmap;
      // AddBitmap has filled the record from the pixels alone. The source's record adds what they
      // cannot tell, such as the position, the file size and the compression.
      if (from->image && from->image->bitmap) {
        const img_dlg::TOBitmap* s = from->image->bitmap;
        r->fileSize = s->fileSize;
        r->dataSize = s->dataSize;
        r->bitsPerPixel = s->bitsPerPixel;
        r->compression = s->compression;
        r->first.left = s->first.left;
        r->first.top = s->first.top;
        r->first.width = s->first.width;
        r->first.height = s->first.height;
      } else if (from->display) {
        r->first.left = from->display->first.left;
        r->first.top = from->display->first.top;
      }
      DVFlags = from->DVFlags;
      cutLevel = from->cutLevel;
      // The new view owns a read bitmap, so it must not inherit the mode in which only a display
      // exists.
      options = from->options & ~opDisplayOnly;
      for (int i = 0; i <= cutLevel && i < kCutCount; ++i) cuts[i] = from->cuts[i];
      std::memcpy(FileName2, from->FileName2, sizeof FileName2);
      MakeDisplay(OriginalSizeMode());
      if (!OriginalSizeMode()) ZoomImage(DataRect());
      CalcLogDim();
    }
  }
  SetItems();
}

// --- Saving --------------------------------------------------------------------------------------------------

bool CImageView::Save(std::uint32_t high, const char* name, std::uint32_t msgHigh, char* msg) {
  if (DataEmpty()) return false;
  BusyCursor(true);
  CopyText(msgHigh, msg, "");
  const std::string given = Bounded(high, name);
  // The type from the last "." of the name, upper case; PCX without one.
  char type[img_dlg::kIdHigh + 1] = {};
  img_dlg::GetDataId(static_cast<std::uint32_t>(given.size()), given.c_str(), img_dlg::kIdHigh, type);
  // Only the type is filled in; the file keeps the name as given, without a suffix.
  if (!type[0]) CopyText(img_dlg::kIdHigh, type, kDefaultSaveType);
  if (!AbleSave(img_dlg::kIdHigh, type)) {
    CopyText(msgHigh, msg, dv_pict_::_UnsupportedFormat);
    // The request for the options dialog holds for one save, so it is dropped on this exit too and
    // does not show up at the next save.
    state &= ~stAskOptions;
    BusyCursor(false);
    return false;
  }
  const img_dlg::TPackedBitmap* source = ReadBitmap();
  std::uint32_t width = 0, height = 0, depth = 0;
  if (source && !(options & opSaveDisplaySize)) {
    width = img_dlg::GetWidth(source);
    height = img_dlg::GetDepth(source);
    depth = img_dlg::GetBPP(source);
  } else {
    if (!source) source = DisplayBitmap();
    width = display ? display->first.width : 0;
    height = display ? display->first.height : 0;
    depth = img_dlg::GetBPP(source ? source : DisplayBitmap());
  }
  if (!source) {
    state &= ~stAskOptions;
    BusyCursor(false);
    return false;
  }
  const std::uint32_t sourceDepth = img_dlg::GetBPP(source);
  std::uint32_t target = sourceDepth, method = img_dth::dmFloydSteinberg;
  std::uint32_t compression = img_dlg::kCompressNone;
  // Kept for comparison: the picture is scaled further down only if the dialog changed the size.
  const std::uint32_t startW = width, startH = height;
  bool accepted = true;
  const bool asked = (state & stAskOptions) != 0;
  if (asked) {
    std::uint32_t lo = img_dlg::kMinDepth, hi = img_dlg::kMaxDepth;
    img_dlg::GetSaveDepths(type, lo, hi);
    target = 1;
    img_dlg::CSaveBox box;
    box.Init(vdata::MakeId(type), depth, &target, &width, &height, &compression, &method, lo, hi);
    view::CNodeView* root = view::PBackground ? static_cast<view::CNodeView*>(view::PBackground) : nullptr;
    // Without a background view there is nothing to show the dialog on, and the save counts as
    // cancelled.
    const std::uint32_t answer = root ? root->RunModal(&box, view::rmCenterScreen) : vcore::cmCancel;
    box.Done();
    accepted = answer == vcore::cmOK;
    // The dialog's list of methods is 1-based.
    if (method > 0) --method;
  }
  state &= ~stAskOptions;
  if (!asked) {
    // Without the dialog the picture keeps its depth where the type can
    // hold it; a type of fewer colours (GIF takes palettes of up to 256,
    // every type true colour of at most 24 bits) gets the picture reduced
    // to its deepest depth, one of more to its shallowest, as the dialog's
    // range would have offered.
    std::uint32_t lo = img_dlg::kMinDepth, hi = img_dlg::kMaxDepth;
    img_dlg::GetSaveDepths(type, lo, hi);
    if (target > hi) target = hi;
    if (target < lo) target = lo;
  }
  if (!accepted) {
    // Given up by the user: nothing written and nothing failed.
    BusyCursor(false);
    return true;
  }
  img_dlg::TPackedBitmap* scaled = nullptr;
  img_dlg::TPackedBitmap* converted = nullptr;
  const img_dlg::TPackedBitmap* out = source;
  const bool keepCut = (options & opSaveDisplaySize) && image && cutLevel != 0;
  if ((width != startW || height != startH) && width && height && !keepCut) {
    img_dlg::TScale scale;
    img_dlg::MakeScale(scale);
    img_dlg::ChangeScale(scale, static_cast<float>(width) / static_cast<float>(img_dlg::GetWidth(source)),
                         static_cast<float>(height) / static_cast<float>(img_dlg::GetDepth(source)));
    // The progress display brackets the zoom, with the new height as its total.
    img_dlg::InitBarGraph(!(options & opNoProgress), view::PBackground, dv_pict_::_Picture, FileName2,
                          dv_pict_::_ZoomPicture, height);
    scaled = img_dlg::ZoomBitmap(source, width, height);
    img_dlg::DoneBarGraph();
    if (scaled) out = scaled;
  }
  const bool icon = given.size() >= 4 && SameText(given.substr(given.size() - 4), kIconType);
  // An icon is converted even when its depth already fits, because the single icon form stores no
  // colour table and its reader assumes the standard one.
  if (target != sourceDepth || icon) {
    converted = img_dth::ChangeDepth(out, img_dlg::GetBPP(out), target, method);
    if (converted) {
      if (scaled) rtbase::StorageFree(scaled);
      out = converted;
    }
  }
  // The picture goes to a new file first; the old file is replaced only
  // when the writer finished.
  const std::string path = w32::MapPathA(given);
  // The temporary file lies beside its target, so the rename stays within one file system and
  // replaces the old file in one step.
  const std::string temp = path + kSaveTempSuffix;
  bool ok = false;
  vstream::CFileStream stream;
  if (!stream.Open(temp, vstream::CFileStream::omCreate)) {
    CopyText(msgHigh, msg, dv_pict_::_FileCreateError);
  } else {
    // Both tests are needed: a writer such as WrICO can return true although bytes failed to reach
    // the stream.
    ok = img_dlg::SaveImage(&stream, img_dlg::kIdHigh, type, out, compression, msgHigh, msg) &&
         stream.IOresult() == 0;
    stream.Done();
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
      // This call overwrites ec, so the test below goes by ok: if it is still true here, the
      // writer succeeded and it was the rename that failed.
      std::filesystem::remove(temp, ec);
      // A writer that failed without a text, or a file that could not
      // take the new one's place.
      if (ok || (msg && !msg[0])) CopyText(msgHigh, msg, dv_pict_::_FileCreateError);
      ok = false;
    }
  }
  // Only the intermediate bitmaps are freed; source belongs to the image element or the display.
  if (scaled) rtbase::StorageFree(scaled);
  if (converted) rtbase::StorageFree(converted);
  if (ok) {
    SetFileNames(given.c_str());
    SetSaved(true);
  }
  BusyCursor(false);
  return ok;
}

// --- Display modes and zoom ------------------------------------------------------------------------------

void CImageView::ZoomImage(const TRect& rect) {
  // A view without area, as while a window is being laid out, keeps the display it has.
  if (rect.w <= 0 || rect.h <= 0) return;
  if (display && static_cast<std::int32_t>(display->first.width) == rect.w &&
      static_cast<std::int32_t>(display->first.height) == rect.h && display->first.bitmap)
    return;
  // Normally each zoom starts from the read picture, so repeated resizing does not add up losses.
  const img_dlg::TPackedBitmap* source = (options & opDisplayOnly) ? DisplayBitmap() : ReadBitmap();
  if (!source) return;
  img_dlg::TPackedBitmap* zoomed =
      img_dlg::ZoomBitmap(source, static_cast<std::uint32_t>(rect.w), static_cast<std::uint32_t>(rect.h));
  if (!zoomed) return;
  if (!display) display = NewDisplay();
  // The old display record may only be emptied now, because in display-only mode it was the source
  // of the zoom. A failed zoom has already returned and left it intact.
  img_dlg::ClearBMPRec(&display->first);
  display->first.width = static_cast<std::uint32_t>(rect.w);
  display->first.height = static_cast<std::uint32_t>(rect.h);
  display->displayBitsPerPixel = img_dlg::GetScreenBPP();
  display->first.bitmap = ScreenCopy(zoomed, display->displayBitsPerPixel);
  const img_dlg::TOBitmap* read = image ? image->bitmap : nullptr;
  if (read && read->first.transparentIndex != img_dlg::kNoTransparentIndex) {
    const vgr::TColor background =
        GetPGContext(kViewGCKind) ? GetPGContext(kViewGCKind)->PaperColor : 0xFFFFFF;
    // The mask is made from the zoomed bitmap and not from the read one, since it has to match the
    // display's new size.
    ApplyTransparency(display->first, zoomed, read->first.transparentIndex, background);
  }
  rtbase::StorageFree(zoomed);
  CalcLogDim();
}

void CImageView::SwitchMode(bool originalSize) {
  if (DataEmpty()) {
    // Without a picture only the flag is stored; the next opening acts on it.
    if (originalSize) DVFlags |= vdata::dfOriginalSize;
    else DVFlags &= ~vdata::dfOriginalSize;
    return;
  }
  BusyCursor(true);
  if (originalSize) {
    // The flag is set before the zoom, which ends in CalcLogDim, where the mode decides the
    // logical size.
    DVFlags |= vdata::dfOriginalSize;
    if (!(options & opDisplayOnly))
      ZoomImage(TRect{0, 0, static_cast<std::int32_t>(cuts[cutLevel].width),
                      static_cast<std::int32_t>(cuts[cutLevel].height)});
    SetCommand(cmToggleFill, true);
    if (Menu) Menu->Uncheck(cmToggleFill);
    if (menuBar) menuBar->Uncheck(cmToggleFill);
    if (toolBox) toolBox->Enable(cmAnimStart);
  } else {
    // A picture fitted to the view must not stay scrolled, so the position returns to the origin
    // first.
    NewLogPos(vdata::TLogCoord{});
    DVFlags &= ~vdata::dfOriginalSize;
    std::int32_t left = 0, top = 0;
    if (options & opDisplayOnly) {
      if (display) left = display->first.left, top = display->first.top;
    } else if (image && image->bitmap) {
      left = image->bitmap->first.left;
      top = image->bitmap->first.top;
    }
    // The picture's offset takes up part of the view: with a view of 200 by 100 and an offset of
    // 10, 5 the zoom goes to 190 by 95.
    ZoomImage(TRect{0, 0, Rect.w - left, Rect.h - top});
    if (Menu) Menu->Check(cmToggleFill);
    if (menuBar) menuBar->Check(cmToggleFill);
    if (toolBox) toolBox->Disable(cmAnimStart);
  }
  CalcLogDim();
  InvalidateView();
  BusyCursor(false);
}

void CImageView::NewLogPos(vdata::TLogCoord pos) {
  // Refuses a move further down once the bottom is in view. With a logical height of 500, a view
  // height of 200 and position 300, a move to 310 is dropped, sideways part included. Upward moves
  // pass.
  if (OriginalSizeMode() && ScrollBars && !(DVFlags2 & vdata::df2Fixed) && pos.y > LogPos.y &&
      LogPos.y + Rect.h >= LogDim.y)
    return;
  CDataView::NewLogPos(pos);
  UpdateScrollBars();
}

void CImageView::NewRect(const TRect& rect) {
  // Compared before the base class stores the new rectangle. A mere move needs no new zoom.
  const bool resized = rect.w != Rect.w || rect.h != Rect.h;
  if (!DataEmpty() && resized && !(State & view::sfPrinting) && !OriginalSizeMode()) {
    // A playing view is taken off the exception list while its display is replaced, and put back
    // afterwards.
    const bool playing = (state & stPlaying) && !(DVFlags2 & vdata::df2Fixed);
    if (playing) view::ForgetException(this);
    BusyCursor(true);
    ZoomImage(TRect{0, 0, rect.w, rect.h});
    BusyCursor(false);
    if (playing) view::RegisterException(this);
  }
  CDataView::NewRect(rect);
  // The CalcLogDim inside ZoomImage still saw the old Rect, so the sizes and scroll bars are
  // worked out again.
  CalcLogDim();
}

void CImageView::ContainerRegister(vdata::CDataContainer* container) {
  CDataView::ContainerRegister(container);
  ScrollBars = false;
  if (embedded || (options & opNoContainer)) return;
  // The picture of a data window of its own scrolls by the window's bars.
  ScrollBars = container != nullptr && container->WindowInterior;
  // Joining a container switches to original size and leaving it switches back to fill, each with
  // a display to match.
  if (container) {
    DVFlags |= vdata::dfOriginalSize;
    if (!DataEmpty())
      ZoomImage(TRect{0, 0, static_cast<std::int32_t>(cuts[cutLevel].width),
                      static_cast<std::int32_t>(cuts[cutLevel].height)});
  } else {
    DVFlags &= ~vdata::dfOriginalSize;
    if (!DataEmpty()) ZoomImage(TRect{0, 0, Rect.w, Rect.h});
  }
  CalcLogDim();
}

// --- Band bitmaps ----------------------------------------------------------------------------------------------

namespace {

// The header and table of a band of rows: the bitmap's own with the height.
std::vector<std::uint8_t> BandInfo(const img_dlg::TPackedBitmap* b, std::uint32_t rows) {
  const std::uint32_t table = img_dlg::GetColorSize(b);
  std::vector<std::uint8_t> info(img_dlg::kHeaderSize + table);
  std::memcpy(info.data(), b, info.size());
  auto* h = reinterpret_cast<w32::BITMAPINFOHEADER*>(info.data());
  // A positive height marks the rows as running bottom-up, as they lie in the packed block.
  h->biHeight = static_cast<std::int32_t>(rows);
  // Zero is allowed for uncompressed rows, and the full picture's size would not fit the band.
  h->biSizeImage = 0;
  return info;
}

// Device bitmaps of a packed bitmap in bands (see the header's constants).
void MakeBands(w32::HDC dc, const img_dlg::TPackedBitmap* b, img_dlg::TABMPHandle& cache, bool whole) {
  // Releases the handles of an earlier call, so a null bitmap leaves the cache empty.
  img_dlg::DoneBMPHandle(cache);
  if (!b) return;
  const std::uint32_t height = img_dlg::GetDepth(b);
  const std::uint32_t bpl = img_dlg::GetBPL(b);
  const int deviceBits = std::max(1, w32::GetDeviceCaps(dc, w32::BITSPIXEL) * std::max(1, w32::GetDeviceCaps(dc, w32::PLANES)));
  // The band height is worked out from the device's line length, not the bitmap's. The lower
  // bounds of 1 avoid a division by zero here and bands without rows below.
  const std::uint64_t deviceLine =
      std::max<std::uint64_t>(1, img_dlg::CalcBPL(img_dlg::GetWidth(b), static_cast<std::uint32_t>(deviceBits)));
  std::uint32_t bandRows = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, kBandBytes / deviceLine));
  if (whole) bandRows = height;
  // Rows beyond what kBandCount bands can hold are left out at the bottom of the picture, so its
  // top is always there.
  const std::uint64_t keptRows = std::min<std::uint64_t>(height, std::uint64_t{bandRows} * img_dlg::kBandCount);
  const std::uint32_t skip = height - static_cast<std::uint32_t>(keptRows);  // bottom rows not shown
  const std::uint8_t* bits = img_dlg::GetBitmapAddr(b);
  std::uint32_t done = 0;
  for (int i = 0; i < img_dlg::kBandCount && done < keptRows; ++i) {
    const std::uint32_t rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(bandRows, keptRows - done));
    const std::vector<std::uint8_t> info = BandInfo(b, rows);
    const auto* header = reinterpret_cast<const w32::BITMAPINFOHEADER*>(info.data());
    const std::uint32_t firstRow = skip + done;  // from the bottom of the block
    cache.bands[i].bitmap =
        w32::CreateDIBitmap(dc, header, w32::CBM_INIT, bits + std::uint64_t{firstRow} * bpl,
                            reinterpret_cast<const w32::BITMAPINFO*>(info.data()), w32::DIB_RGB_COLORS);
    cache.bands[i].height = static_cast<std::int32_t>(rows);
    // Band 0 is the lowest. With a height of 250, bands of 100 rows and nothing skipped, the first
    // rows are 0, 100 and 200, and y from the top is 150, 50 and 0.
    cache.bands[i].y = static_cast<std::int32_t>(height - firstRow - rows);
    done += rows;
  }
}

}  // namespace

w32::HBITMAP CImageView::GetBitmapHandle2(w32::HDC dc, img_dlg::TBmpRec* rec) {
  if (!dc || !rec) return nullptr;
  // The conversion uses up the packed bitmap. A record without one goes straight to the return
  // with the bands it has, so painting can call this every time.
  if (rec->bitmap) {
    img_dlg::DoneBMPHandle(rec->bands);
    if (rec->logPalette) rtbase::StorageFree(rec->logPalette);
    if (rec->palette) w32::DeleteObject(rec->palette);
    rec->palette = nullptr;
    const std::uint32_t bits = img_dlg::GetBPP(rec->bitmap);
    if (bits <= 8) {
      const std::uint32_t entries = 1u << bits;
      // LOGPALETTE already contains one entry, so only entries - 1 are added: 255 for an 8-bit
      // picture.
      const std::size_t size = sizeof(w32::LOGPALETTE) + (entries - 1) * sizeof(w32::PALETTEENTRY);
      void* block = nullptr;
      rtbase::StorageAllocate(block, size);
      auto* pal = static_cast<w32::LOGPALETTE*>(block);
      pal->palVersion = w32::kPaletteVersion;
      pal->palNumEntries = static_cast<std::uint16_t>(entries);
      const std::uint8_t* table = img_dlg::GetColorAddr(rec->bitmap);
      // The colour table stores blue, green, red, while a palette entry starts with red; hence the
      // order 2, 1, 0.
      for (std::uint32_t i = 0; i < entries && table; ++i)
        pal->palPalEntry[i] = w32::PALETTEENTRY{table[4 * i + 2], table[4 * i + 1], table[4 * i], table[4 * i + 3]};
      rec->logPalette = block;
      if (img_dlg::GetScreenBPP() <= 8) rec->palette = w32::CreatePalette(pal);
      if (rec->palette) {
        // The palette has to be realised before MakeBands creates the device bitmaps, which take
        // their colours through it.
        w32::SelectPalette(dc, rec->palette, 0);
        w32::RealizePalette(dc);
      }
    }
    // Printing asks for a single band, because PaintView stretches just the one handle returned
    // here.
    MakeBands(dc, rec->bitmap, rec->bands, (State & view::sfPrinting) != 0);
    rtbase::StorageFree(rec->bitmap);
  }
  return rec->bands.bands[0].bitmap;
}

w32::HBITMAP CImageView::GetMaskHandle2(w32::HDC dc, img_dlg::TBmpRec* rec) {
  if (!dc || !rec || !display) return nullptr;
  // Works like the picture's bands: the packed mask is converted once and then released.
  if (rec->mask) {
    MakeBands(dc, rec->mask, rec->maskBands, (State & view::sfPrinting) != 0);
    rtbase::StorageFree(rec->mask);
  }
  return rec->maskBands.bands[0].bitmap;
}

w32::HBITMAP CImageView::GetBitmapHandle(w32::HDC dc) {
  return display ? GetBitmapHandle2(dc, &display->first) : nullptr;
}

w32::HBITMAP CImageView::GetMaskHandle(w32::HDC dc) {
  return display ? GetMaskHandle2(dc, &display->first) : nullptr;
}

// --- Painting ------------------------------------------------------------------------------------------------------

void CImageView::PaintView() {
  const bool printing = (State & view::sfPrinting) != 0;
  if (DataEmpty() || !display) {
    // An empty picture leaves no trace on paper, while on the screen its area is still drawn.
    if (printing) return;
    if (options & opFrame) vgr::FrameFill(0, 0, Rect.w, Rect.h, 1);
    else vgr::Rectangle(0, 0, Rect.w, Rect.h);
    return;
  }
  const w32::HDC dc = w32::CreateCurrentDeviceDC();
  const w32::HDC memory = w32::CreateCompatibleDC(dc);
  w32::SetMapMode(memory, w32::GetMapMode(dc));
  if (printing) {
    // The picture prints from the read bitmap at its full depth, stretched
    // to the display size on the page.
    const img_dlg::TPackedBitmap* full = ReadBitmap() ? ReadBitmap() : DisplayBitmap();
    img_dlg::TBmpRec rec;
    // A copy is needed because GetBitmapHandle2 frees the bitmap it converts, and the read picture
    // must outlast the printing.
    rec.bitmap = full ? img_dlg::CopyBitmap(full) : nullptr;
    vgr::SetDeviceUnits();
    if (const w32::HBITMAP band = GetBitmapHandle2(dc, &rec)) {
      const w32::HGDIOBJ old = w32::SelectObject(memory, band);
      const std::int32_t w = vgr::PtToPxH(static_cast<std::int32_t>(display->first.width));
      const std::int32_t h = vgr::PtToPxV(static_cast<std::int32_t>(display->first.height));
      // The source area is the band's real size in pixels, which can differ from the display size
      // when the picture is zoomed.
      const vgr::TImage* img = w32::GetBitmapImage(band);
      w32::StretchBlt(dc, -vgr::PtToPxH(LogPos.x), -vgr::PtToPxV(LogPos.y), w, h, memory, 0, 0,
                      img ? img->width() : 0, img ? img->height() : 0, w32::SRCCOPY);
      // The bitmap is taken out of the device context before ClearBMPRec, since GDI does not
      // delete a selected bitmap.
      w32::SelectObject(memory, old);
    }
    vgr::SetDisplayUnits();
    img_dlg::ClearBMPRec(&rec);
  } else {
    // The bands are made at the first painting after a display was built; later paintings reuse
    // them.
    GetBitmapHandle2(dc, &display->first);
    GetMaskHandle2(dc, &display->first);
    const std::int32_t dw = static_cast<std::int32_t>(display->first.width);
    const std::int32_t dh = static_cast<std::int32_t>(display->first.height);
    const std::int32_t left = display->first.left, top = display->first.top;
    // A picture set off from the corner leaves a margin above or to the left, so the whole area is
    // filled first.
    if (left != 0 || top != 0) {
      if (options & opFrame) vgr::FrameFill(0, 0, Rect.w, Rect.h, 1);
      else vgr::Rectangle(0, 0, Rect.w, Rect.h);
    }
    // The areas right of and below the picture.
    vgr::Rectangle(left + dw - LogPos.x, 0, Rect.w - (left + dw - LogPos.x), Rect.h);
    // With a view height of 300, a picture of 200 rows at top 0 and position 50, this fill starts
    // at 150 and is 150 high.
    vgr::Rectangle(0, top + dh - LogPos.y, Rect.w, Rect.h - (top + dh - LogPos.y));
    if (display->first.palette) {
      w32::SelectPalette(dc, display->first.palette, 0);
      w32::RealizePalette(dc);
    }
    // Band 0 is the bottom of the picture, so counting down paints from top to bottom. Unused
    // bands are skipped.
    for (int i = img_dlg::kBandCount - 1; i >= 0; --i) {
      const img_dlg::TBand& band = display->first.bands.bands[i];
      if (!band.bitmap) continue;
      const w32::HGDIOBJ old = w32::SelectObject(memory, band.bitmap);
      w32::BitBlt(dc, left - LogPos.x, top + band.y - LogPos.y, dw, band.height, memory, 0, 0, w32::SRCCOPY);
      w32::SelectObject(memory, old);
    }
    // The frame comes last so that the picture cannot cover it. The ink colour is shared state and
    // is put back afterwards.
    if (options & opFrame) {
      const vgr::TColor ink = vgr::GetGCInkColor();
      vgr::SetGCInkColor(0);
      vgr::Frame(0, 0, Rect.w, Rect.h, 1);
      vgr::SetGCInkColor(ink);
    }
  }
  w32::DeleteDC(memory);
  w32::DeleteDC(dc);
}

}  // namespace dv_pict
