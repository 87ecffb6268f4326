// The image cache (texture sources from files and resources) and the
// texture cache (OpenGL texture objects of cached images).
#include "glview/imagecache.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>

#include "dv_pict/imageview.h"
#include "glview/glsettings.h"
#include "glview_/texts.h"
#include "glviewext/glviewext.h"
#include "rtbase/case.h"
#include "rtbase/file.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "utilkit/sysmsg.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "w32/errors.h"
#include "w32/path.h"

namespace glview {

// Turns pictures from files or module resources into raw pixels with power-of-two sides, and
// shares those pixels and the OpenGL textures made from them through reference-counted AVL trees.
// A loader takes ImageCS, builds a key and calls Load, which returns a cached entry or reads the
// picture through one shared component and, for masked loads, writes the mask's alpha over the
// texture pixels. InitializeGLTexture then uploads an entry's TexturePixels and caches the texture
// by image pointer, format and filter. A texture entry keeps the image pointer without counting a
// reference, so textures have to be released before their image.
CImageManager ImageManager;

// Where one image of a load comes from: a file (its path as resolved) or
// a module's resource.
struct TImageSource {
  // A non-null path selects the file branch in OpenSource, and the resource fields are then
  // ignored. The pointers are borrowed: they must stay valid until Load returns, which the
  // loaders' local buffers do.
  const char* path = nullptr;  // null for a resource
  w32::HMODULE module = nullptr;
  qk::DWORD typeHigh = 0;
  const char* type = nullptr;
  std::uint32_t id = 0;
};

namespace {

constexpr qk::DWORD kHigh = kImagePathHigh;
using TPath = char[kImagePathHigh + 1];

// N is deduced from the array, so texts of different lengths need no length argument. N - 1 leaves
// out the array's last char.
template <std::size_t N>
void SetMessage(qk::DWORD msgHigh, char* msg, const std::array<char, N>& text) {
  rtbase::StrAssign(msgHigh, msg, N - 1, text.data());
}

int CompareNumbers(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

bool HasDriveOrFolder(const char* path) {
  return rtbase::StrFindChar(kHigh, path, ':') >= 0 || rtbase::StrFindChar(kHigh, path, '\\') >= 0;
}

// The path a file is read from: through the redirection when the path
// names neither a drive nor a folder and the redirection finds the file.
// False, with the reason in msg, when the path does not fit a path of the
// cache.
bool ResolvePath(const char* path, FIOR::CRed2A* redirection, TPath resolved, qk::DWORD msgHigh, char* msg) {
  // The path as given is stored first, so it remains the result when the redirection is skipped or
  // finds nothing. Success therefore does not mean that the file exists; Load checks that later.
  if (!rtbase::StrAssignTerminated(kHigh + 1, path, kHigh, resolved)) {
    resolved[0] = 0;
    utilkit::GetSystemErrorText(w32::ERROR_FILENAME_EXCED_RANGE, msgHigh, msg);
    return false;
  }
  if (!redirection || HasDriveOrFolder(path)) return true;
  TPath full = {};
  if (redirection->GetFullPath(kHigh, path, kHigh, full) && rtbase::FileExists(kHigh, full))
    rtbase::StrAssign(kHigh, resolved, kHigh, full);
  return true;
}

// The key of a file: the real path of the file it names once mapped.
// False when that does not fit a key.
bool FileKey(const char* resolved, TPath key) {
  // Taking an error code keeps a file system failure from being thrown as a filesystem_error; the
  // mapped path then serves as the key. Canonical paths let different spellings share one entry:
  // a\..\b.bmp and b.bmp give the same key when they name the same file.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(w32::MapPathA(resolved), ec);
  const std::string s = ec ? w32::MapPathA(resolved) : p.string();
  // A TPath has kHigh + 1 chars, so kHigh characters and the terminating zero just fit.
  if (s.size() > kHigh) return false;
  rtbase::StrAssign(kHigh, key, static_cast<qk::DWORD>(s.size()), s.c_str());
  return true;
}

// The key holds the module handle and the id as decimal numbers: a module at 0x400000 with id 7
// gives "RESOURCE 4194304 7". The handle keeps equal ids of different modules apart.
void ResourceKey(w32::HMODULE module, std::uint32_t id, TPath key) {
  std::snprintf(key, kHigh + 1, "RESOURCE %llu %u",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(module)), id);
}

// The message of a missing file: its path upper-cased, a space and the text.
void NotFound(qk::DWORD msgHigh, char* msg, const char* path) {
  // Works on a copy because path may be the caller's resolved buffer, which must keep its case.
  // The first assignment to msg replaces what it held; the two appends then build on it.
  TPath upper = {};
  rtbase::StrAssign(kHigh, upper, kHigh, path);
  rtbase::StrUpper(kHigh, upper);
  rtbase::StrAssign(msgHigh, msg, kHigh, upper);
  rtbase::StrAppend(msgHigh, msg, 1, " ");
  rtbase::StrAppend(msgHigh, msg, glview_::_File_not_found.size() - 1, glview_::_File_not_found.data());
}

// Used when there is no path to show. It adds to what msg already holds, so the caller must pass
// in a terminated string.
void AppendNotFound(qk::DWORD msgHigh, char* msg) {
  rtbase::StrAppend(msgHigh, msg, glview_::_File_not_found.size() - 1, glview_::_File_not_found.data());
}

bool OpenSource(dv_pict::CImageView& c, const TImageSource& s, qk::DWORD msgHigh, char* msg) {
  // The component is told it now shows a document before every open.
  vcore::TEvent attached{vcore::evBroadcast, vdata::cmDocumentAttached};
  c.ReceiveEvent(&attached);
  if (s.path) return c.Open(kHigh, s.path, msgHigh, msg);
  return c.OpenResource(s.module, s.typeHigh, s.type, 0, 0, "", s.id, msgHigh, msg);
}

// A side is used as it is when it is a power of two from 64 up to the limit.
bool SideFits(std::int32_t side) {
  // The counter has 64 bits so that doubling it past the limit cannot overflow a 32-bit side. A
  // side of 256 matches on the third step; 100 is passed between 64 and 128 and does not fit.
  for (std::int64_t p = kMinTextureSide; p <= glviewext::MaxTextureSize; p *= 2)
    if (p == side) return true;
  return false;
}

// The smallest power of two from 64 that holds the side, or the largest
// one within the limit.
std::int32_t TargetSide(std::int32_t side) {
  std::int64_t best = kMinTextureSide;
  // With a limit of 2048, a side of 100 stops at 128, a side of 20 stops at 64 at once, and a side
  // of 5000 runs the loop out and keeps 2048, so that image is shrunk.
  for (std::int64_t p = kMinTextureSide; p <= glviewext::MaxTextureSize; p *= 2) {
    best = p;
    if (p >= side) break;
  }
  return static_cast<std::int32_t>(best);
}

// On success the caller owns pixels and must release them with StorageFree. On a failed conversion
// a buffer the component may still have returned is freed and pixels is set to null. For an
// unsupported format pixels is left untouched, so callers start it at null. Gamma matters only for
// RGBA.
bool FetchPixels(dv_pict::CImageView& c, std::uint32_t format, double gamma, std::uint32_t& w, std::uint32_t& h,
                 std::uint8_t*& pixels, qk::DWORD msgHigh, char* msg) {
  bool ok = false;
  if (format == kImageFormatRGB) {
    ok = c.GetGLImageRGB(w, h, pixels);
  } else if (format == kImageFormatRGBA) {
    ok = c.GetGLImageRGBA(w, h, pixels, gamma);
  } else {
    SetMessage(msgHigh, msg, glview_::_Cannot_convert_into_requested_format);
    return false;
  }
  if (!ok || !pixels) {
    if (pixels) rtbase::StorageFree(pixels);
    pixels = nullptr;
    SetMessage(msgHigh, msg, glview_::_Cannot_convert_image);
    return false;
  }
  return true;
}

// The size of the pixels the component hands out: its display image when
// it has one, else the image as read.
void SourceSize(dv_pict::CImageView& c, std::int32_t& w, std::int32_t& h) {
  if (c.DisplayBitmap()) {
    w = static_cast<std::int32_t>(c.display->first.width);
    h = static_cast<std::int32_t>(c.display->first.height);
  } else {
    c.GetOriginalSize(w, h);
  }
}

// The magnification filter of a filter: OpenGL magnifies only by
// GL_NEAREST or GL_LINEAR.
GLenum MagnificationFilter(GLenum filter) {
  // A mipmap filter is valid for minification but OpenGL rejects it for magnification. The part
  // that selects texels within a level decides: GL_NEAREST_MIPMAP_LINEAR becomes GL_NEAREST,
  // GL_LINEAR_MIPMAP_NEAREST becomes GL_LINEAR.
  return filter == GL_NEAREST || filter == GL_NEAREST_MIPMAP_NEAREST || filter == GL_NEAREST_MIPMAP_LINEAR
             ? GL_NEAREST
             : GL_LINEAR;
}

}  // namespace

// --- Image entries -----------------------------------------------------------------

qk::INT CImageTreeElem::Compare(vtree::CAVLTreeElem* other) {
  // Orders by format, gamma, mask path and then path; two loads share an entry only when all four
  // agree. These fields are the tree's sort key and must not change while the entry is in the
  // tree.
  const auto* o = static_cast<CImageTreeElem*>(other);
  if (ImageFormat != o->ImageFormat) return ImageFormat < o->ImageFormat ? -1 : 1;
  if (const int c = CompareNumbers(TransparencyGamma, o->TransparencyGamma)) return c;
  if (const int c = rtbase::StrCompare(kHigh, MaskPath, kHigh, o->MaskPath)) return c < 0 ? -1 : 1;
  const int c = rtbase::StrCompare(kHigh, Path, kHigh, o->Path);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void CImageTreeElem::Done() { DisposeData(); }

// Fills the entry from the picture open in component. If both sides fit, one buffer serves as both
// unscaled and texture pixels; otherwise a zoomed copy becomes the texture. After a failed zoom
// the unscaled pixels may remain, and the caller releases them with DisposeData.
bool CImageTreeElem::CreateTextureSource(qk::DWORD msgHigh, char* msg, dv_pict::CImageView* component) {
  std::int32_t w = 0, h = 0;
  component->GetOriginalSize(w, h);
  const bool scale = !(SideFits(w) && SideFits(h));
  // The limit is on area, not on each side. With a maximum of 2048 it is 4194304 pixels: 3000 x
  // 1000 keeps its unscaled copy, 4096 x 2048 does not. The 64-bit product avoids overflow.
  const std::int64_t limit = std::int64_t{glviewext::MaxTextureSize} * glviewext::MaxTextureSize;
  // An image beyond the largest texture keeps no unscaled copy.
  const bool keepUnscaled = !scale || std::int64_t{w} * h <= limit;
  std::uint32_t uw = 0, uh = 0;
  std::uint8_t* unscaled = nullptr;
  // The unscaled pixels must be fetched before ZoomImage, which changes what the component hands
  // out. Old data is disposed only after this succeeds, so a failure here leaves the entry as it
  // was.
  if (keepUnscaled && !FetchPixels(*component, ImageFormat, TransparencyGamma, uw, uh, unscaled, msgHigh, msg))
    return false;
  DisposeData();
  UnscaledPixels = unscaled;
  UnscaledWidth = static_cast<std::int32_t>(uw);
  UnscaledHeight = static_cast<std::int32_t>(uh);
  if (!scale) {
    TexturePixels = UnscaledPixels;
    TextureWidth = UnscaledWidth;
    TextureHeight = UnscaledHeight;
    return true;
  }
  // Each side is chosen on its own, so the proportions can change: 300 x 100 becomes 512 x 128.
  const std::int32_t targetW = TargetSide(w), targetH = TargetSide(h);
  component->ZoomImage(vcore::TRect{0, 0, targetW, targetH});
  std::uint32_t tw = 0, th = 0;
  std::uint8_t* texture = nullptr;
  if (!FetchPixels(*component, ImageFormat, TransparencyGamma, tw, th, texture, msgHigh, msg)) return false;
  if (tw != static_cast<std::uint32_t>(targetW) || th != static_cast<std::uint32_t>(targetH)) {
    // The component could not zoom: no texture source of that size.
    rtbase::StorageFree(texture);
    SetMessage(msgHigh, msg, glview_::_Cannot_convert_image);
    return false;
  }
  TexturePixels = texture;
  TextureWidth = static_cast<std::int32_t>(tw);
  TextureHeight = static_cast<std::int32_t>(th);
  // With no unscaled copy, both pointers name the texture buffer. DisposeData recognises this
  // sharing by comparing them.
  if (!keepUnscaled) {
    UnscaledPixels = TexturePixels;
    UnscaledWidth = TextureWidth;
    UnscaledHeight = TextureHeight;
  }
  return true;
}

// Expects the mask to be open in component and CreateTextureSource to have succeeded before. The
// alpha is written in place into TexturePixels; a separate unscaled copy is not touched, while a
// shared buffer shows the new alpha through both pointers.
bool CImageTreeElem::ReplaceTextureSourceAlpha(qk::DWORD msgHigh, char* msg, dv_pict::CImageView* component) {
  if (!TexturePixels) {
    SetMessage(msgHigh, msg, glview_::_Texture_source_not_defined);
    return false;
  }
  if (ImageFormat != kImageFormatRGBA) {
    SetMessage(msgHigh, msg, glview_::_Texture_source_has_no_alpha);
    return false;
  }
  std::int32_t w = 0, h = 0;
  component->GetOriginalSize(w, h);
  if (w != TextureWidth || h != TextureHeight) component->ZoomImage(vcore::TRect{0, 0, TextureWidth, TextureHeight});
  // The mask is written over the texture pixel by pixel: only a mask of
  // the texture's size can be.
  SourceSize(*component, w, h);
  if (w != TextureWidth || h != TextureHeight || !component->SetAlpha(TexturePixels, TransparencyGamma)) {
    SetMessage(msgHigh, msg, glview_::_Cannot_extract_alpha_channel);
    return false;
  }
  return true;
}

void CImageTreeElem::DisposeData() {
  // Equal pointers mean one shared buffer, or none when both are null, so it is freed once.
  // Clearing both afterwards makes a second call harmless, for instance Done after an explicit
  // disposal.
  if (UnscaledPixels == TexturePixels) {
    if (TexturePixels) rtbase::StorageFree(TexturePixels);
  } else {
    if (UnscaledPixels) rtbase::StorageFree(UnscaledPixels);
    if (TexturePixels) rtbase::StorageFree(TexturePixels);
  }
  UnscaledPixels = TexturePixels = nullptr;
}

// --- The image cache ---------------------------------------------------------------

CImageManager::CImageManager() = default;

// The component is created at first use and then reused. It takes no lock itself and relies on
// Load being called with ImageCS held; Load clears it after each picture.
dv_pict::CImageView* CImageManager::Component() {
  if (!component_) {
    component_ = new dv_pict::CImageView;
    component_->Init();
    // Images open at their own size: the pixels handed to OpenGL are then
    // the image's until the cache zooms them.
    component_->DVFlags |= vdata::dfOriginalSize;
  }
  return component_;
}

CImageTreeElem* CImageManager::Load(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                    const char* key, const char* maskKey, const TImageSource& image,
                                    const TImageSource* mask) {
  CImageTreeElem probe;
  probe.ImageFormat = format;
  probe.TransparencyGamma = gamma;
  rtbase::StrAssign(kHigh, probe.Path, kHigh, key);
  rtbase::StrAssign(kHigh, probe.MaskPath, kHigh, maskKey);
  vtree::CAVLTreeElem* found = nullptr;
  // A hit is answered before the file checks, so a cached picture is returned even if its file has
  // since gone. The extra reference must be given back through DisposeElement.
  if (Find(&probe, found) && found) {
    ++static_cast<CImageTreeElem*>(found)->RefCount;
    return static_cast<CImageTreeElem*>(found);
  }
  if (image.path && !rtbase::FileExists(kHigh, image.path)) {
    NotFound(msgHigh, msg, image.path);
    return nullptr;
  }
  if (mask && mask->path && !rtbase::FileExists(kHigh, mask->path)) {
    NotFound(msgHigh, msg, mask->path);
    return nullptr;
  }
  dv_pict::CImageView* c = Component();
  if (!OpenSource(*c, image, msgHigh, msg)) {
    c->Clear();
    return nullptr;
  }
  auto* e = utilkit::StorageNew<CImageTreeElem>();
  rtbase::StrAssign(kHigh, e->Path, kHigh, key);
  rtbase::StrAssign(kHigh, e->MaskPath, kHigh, maskKey);
  e->ImageFormat = format;
  e->TransparencyGamma = gamma;
  bool ok = e->CreateTextureSource(msgHigh, msg, c);
  // The image's pixels now belong to the entry, so the component can be emptied and used again for
  // the mask.
  c->Clear();
  if (ok && mask) {
    ok = OpenSource(*c, *mask, msgHigh, msg) && e->ReplaceTextureSourceAlpha(msgHigh, msg, c);
    c->Clear();
  }
  if (!ok) {
    // The entry is not in the tree yet, so it is released directly instead of through Delete.
    // StorageFree releases only the entry itself, hence the pixels go first.
    e->DisposeData();
    rtbase::StorageFree(e);
    return nullptr;
  }
  // Insertion comes last, so a lookup finds only entries whose pixels and alpha are complete.
  Insert(e);
  return e;
}

CImageTreeElem* CImageManager::LoadImageFromFile(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                                 const char* path, FIOR::CRed2A* redirection) {
  std::lock_guard lock(ImageCS);
  glviewext::Initialize3DSystem();
  if (!path || !path[0]) {
    AppendNotFound(msgHigh, msg);
    return nullptr;
  }
  TPath resolved = {}, key = {};
  if (!ResolvePath(path, redirection, resolved, msgHigh, msg)) return nullptr;
  if (!FileKey(resolved, key)) {
    NotFound(msgHigh, msg, resolved);
    return nullptr;
  }
  TImageSource image;
  image.path = resolved;
  // The empty mask key keeps a plain load apart from a masked load of the same file, which has its
  // own entry because its alpha differs.
  return Load(msgHigh, msg, format, gamma, key, "", image, nullptr);
}

CImageTreeElem* CImageManager::LoadMaskImageFromFile(qk::DWORD msgHigh, char* msg, std::uint32_t format,
                                                     double gamma, const char* path, const char* maskPath,
                                                     FIOR::CRed2A* redirection) {
  std::lock_guard lock(ImageCS);
  glviewext::Initialize3DSystem();
  if (!path || !path[0] || !maskPath || !maskPath[0]) {
    AppendNotFound(msgHigh, msg);
    return nullptr;
  }
  TPath resolved = {}, key = {}, maskResolved = {}, maskKey = {};
  // The image is resolved first and a failure skips the mask, so msg describes the first path that
  // failed.
  if (!ResolvePath(path, redirection, resolved, msgHigh, msg) ||
      !ResolvePath(maskPath, redirection, maskResolved, msgHigh, msg))
    return nullptr;
  if (!FileKey(resolved, key)) {
    NotFound(msgHigh, msg, resolved);
    return nullptr;
  }
  if (!FileKey(maskResolved, maskKey)) {
    NotFound(msgHigh, msg, maskResolved);
    return nullptr;
  }
  TImageSource image, mask;
  image.path = resolved;
  mask.path = maskResolved;
  return Load(msgHigh, msg, format, gamma, key, maskKey, image, &mask);
}

CImageTreeElem* CImageManager::LoadImageFromResource(qk::DWORD msgHigh, char* msg, std::uint32_t format,
                                                     double gamma, w32::HMODULE module, qk::DWORD typeHigh,
                                                     const char* type, std::uint32_t id) {
  std::lock_guard lock(ImageCS);
  glviewext::Initialize3DSystem();
  TPath key = {};
  ResourceKey(module, id, key);
  // The type name is only borrowed for the load; the entry stores the key text.
  TImageSource image{nullptr, module, typeHigh, type, id};
  return Load(msgHigh, msg, format, gamma, key, "", image, nullptr);
}

CImageTreeElem* CImageManager::LoadMaskImageFromResource(qk::DWORD msgHigh, char* msg, std::uint32_t format,
                                                         double gamma, w32::HMODULE module, qk::DWORD typeHigh,
                                                         const char* type, std::uint32_t id,
                                                         std::uint32_t maskId) {
  std::lock_guard lock(ImageCS);
  glviewext::Initialize3DSystem();
  TPath key = {}, maskKey = {};
  ResourceKey(module, id, key);
  ResourceKey(module, maskId, maskKey);
  TImageSource image{nullptr, module, typeHigh, type, id};
  TImageSource mask{nullptr, module, typeHigh, type, maskId};
  return Load(msgHigh, msg, format, gamma, key, maskKey, image, &mask);
}

// Gives back one reference and clears the caller's pointer, so a repeated call with the same
// variable does nothing. elem itself must not be null. The count is changed under the same lock
// that the loaders hold while raising it.
void CImageManager::DisposeElement(CImageTreeElem** elem) {
  std::lock_guard lock(ImageCS);
  if (!*elem) return;
  CImageTreeElem* e = *elem;
  *elem = nullptr;
  if (--e->RefCount <= 0) Delete(e);
}

void CImageManager::DisposeData() {}

// --- The texture cache -------------------------------------------------------------

void UploadTextureSource(const CImageTreeElem& image, qk::BOOLEAN mipmap) {
  // Expects the target texture to be bound to GL_TEXTURE_2D already. The source format also sets
  // the internal format; for other formats nothing is uploaded.
  GLenum layout = 0;
  if (image.ImageFormat == kImageFormatRGB) {
    layout = GL_RGB;
  } else if (image.ImageFormat == kImageFormatRGBA) {
    layout = GL_RGBA;
  } else {
    return;
  }
  // The sources are powers of two already: the chain is made by OpenGL.
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, mipmap ? GL_TRUE : GL_FALSE);
  // Automatic mipmap generation is triggered by changing the base level, so its flag has to be set
  // before this call.
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout), image.TextureWidth, image.TextureHeight, 0, layout,
               GL_UNSIGNED_BYTE, image.TexturePixels);
}

qk::INT CTextureTreeElem::Compare(vtree::CAVLTreeElem* other) {
  const auto* o = static_cast<CTextureTreeElem*>(other);
  // std::less gives a consistent order even for pointers to unrelated objects, which a plain <
  // does not promise. The tree needs such an order to find its entries again.
  if (Image != o->Image) return std::less<CImageTreeElem*>()(Image, o->Image) ? -1 : 1;
  if (ImageFormat != o->ImageFormat) return ImageFormat < o->ImageFormat ? -1 : 1;
  return Filter < o->Filter ? -1 : Filter > o->Filter ? 1 : 0;
}

void CTextureTreeElem::Done() { DisposeData(); }

void CTextureTreeElem::DisposeData() {
  // Zero means that no texture exists. Deleting one needs its OpenGL context to be current.
  if (TextureName) glDeleteTextures(1, &TextureName);
  TextureName = 0;
}

CTextureTreeElem* CTextureManager::InitializeGLTexture(CImageTreeElem* image, GLenum wrap, GLenum filter,
                                                       qk::BOOLEAN mipmap) {
  // An entry without texture pixels has nothing to upload, so it is refused before a texture name
  // is created.
  if (!image || !image->TexturePixels) return nullptr;
  CTextureTreeElem probe;
  probe.Image = image;
  probe.ImageFormat = image->ImageFormat;
  probe.Filter = filter;
  vtree::CAVLTreeElem* found = nullptr;
  if (Find(&probe, found) && found) {
    ++static_cast<CTextureTreeElem*>(found)->RefCount;
    return static_cast<CTextureTreeElem*>(found);
  }
  auto* e = utilkit::StorageNew<CTextureTreeElem>();
  e->Image = image;
  e->ImageFormat = image->ImageFormat;
  e->Filter = filter;
  // Tells OpenGL that pixel rows follow each other without padding. The setting belongs to the
  // context and is not restored, so later uploads there inherit it.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(1, &e->TextureName);
  // The parameter calls and the upload act on the bound texture, so binding comes first. The new
  // texture stays bound on return, whereas a cache hit leaves the binding alone.
  glBindTexture(GL_TEXTURE_2D, e->TextureName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagnificationFilter(filter)));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
  UploadTextureSource(*image, mipmap);
  Insert(e);
  return e;
}

// Takes back one reference as the image cache does, but without a lock. The last release can
// delete the OpenGL texture, so call it with the context current.
void CTextureManager::DisposeElement(CTextureTreeElem** elem) {
  if (!*elem) return;
  CTextureTreeElem* e = *elem;
  *elem = nullptr;
  if (--e->RefCount <= 0) Delete(e);
}

void CTextureManager::DisposeData() { DisposeTree(); }

}  // namespace glview
