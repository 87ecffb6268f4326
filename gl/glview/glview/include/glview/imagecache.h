// The image cache and the texture cache of the scene library.
//
// The image cache (one per process, ImageManager) keeps decoded image
// files and image resources as texture sources: RGB or RGBA pixel blocks
// whose sides are powers of two from 64 up to glviewext::MaxTextureSize.
// An entry is keyed by image format, transparency gamma, mask and path;
// the path of a file is the file it names after the system's path mapping
// (its real path), so the same file reached by two spellings is one entry
// and two files whose names differ only in case are two. Resource images
// are keyed "RESOURCE <module> <id>". Every image is opened and converted
// through one image component (dv_pict::CImageView) of the cache.
//
// Pixel blocks: format 0 holds R, G, B with each row padded to 4 bytes,
// format 1 holds R, G, B, A unpadded, rows in the order the image
// component delivers them. A texture source is at least 64 pixels wide
// and a power of two wide, so its rows have no fill bytes and OpenGL
// takes them with an unpack alignment of 1. No block is larger than 4 ×
// MaxTextureSize² bytes: an image larger than that keeps no unscaled copy
// (its unscaled block is then the texture block).
//
// The texture cache (CTextureManager, owned by whoever draws) keeps one
// OpenGL texture object per image, image format and filter; the first
// request decides its wrapping and mipmapping for everyone who shares it.
// The filter is the minification filter; the magnification filter is
// GL_NEAREST for the nearest filters and GL_LINEAR for the others.
//
// Ownership: entries belong to their cache (storage service) and live
// until their last reference is given back (DisposeElement); the image
// cache is never emptied. A texture entry holds no reference on its image.
// Threads: every image-cache operation holds ImageCS from its start to its
// end; the texture cache has no lock and runs on the thread whose
// rendering context made its texture names (current while it runs).
// Errors: the loaders answer null and write the reason into the caller's
// message buffer (highest index and pointer); a failed load leaves the
// cache unchanged. The texture cache answers null for a missing image.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "qk/types.h"
#include "rtbase/redir.h"
#include "utilkit/tree.h"
#include "w32/handle.h"

namespace dv_pict {
class CImageView;
}

namespace glview {

// The image format codes (the image format keywords "rgb" and "rgba").
inline constexpr std::uint32_t kImageFormatRGB = 0;
inline constexpr std::uint32_t kImageFormatRGBA = 1;
// Highest index of a path and of a key.
inline constexpr qk::DWORD kImagePathHigh = 259;
// The smallest side of a texture source.
inline constexpr std::int32_t kMinTextureSide = 64;

class CImageTreeElem : public vtree::CAVLTreeElem {
 public:
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override;

  // Makes the texture source from the image open in the component.
  virtual bool CreateTextureSource(qk::DWORD msgHigh, char* msg, dv_pict::CImageView* component);
  // Replaces the alpha of the texture source by the intensity of the mask
  // open in the component (gamma-corrected); format 1 only.
  virtual bool ReplaceTextureSourceAlpha(qk::DWORD msgHigh, char* msg, dv_pict::CImageView* component);
  // Frees the pixel blocks.
  virtual void DisposeData();

  char Path[kImagePathHigh + 1] = {};
  char MaskPath[kImagePathHigh + 1] = {};
  std::uint32_t ImageFormat = kImageFormatRGB;
  double TransparencyGamma = 1.0;
  std::uint8_t* TexturePixels = nullptr;
  std::int32_t TextureWidth = 0;
  std::int32_t TextureHeight = 0;
  std::uint8_t* UnscaledPixels = nullptr;  // the texture block when no scaling was needed
  std::int32_t UnscaledWidth = 0;
  std::int32_t UnscaledHeight = 0;
  std::int32_t RefCount = 1;
};

class CImageManager : public vtree::CAVLTree {
 public:
  CImageManager();

  // A counted reference to the image of the file, or null. A path
  // without ":" or "\" is first looked up through the redirection (may be
  // null).
  virtual CImageTreeElem* LoadImageFromFile(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                            const char* path, FIOR::CRed2A* redirection);
  // The same with the alpha taken from the intensity of a mask file.
  virtual CImageTreeElem* LoadMaskImageFromFile(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                                const char* path, const char* maskPath,
                                                FIOR::CRed2A* redirection);
  // Images from a module's resources (type given by its name).
  virtual CImageTreeElem* LoadImageFromResource(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                                w32::HMODULE module, qk::DWORD typeHigh, const char* type,
                                                std::uint32_t id);
  virtual CImageTreeElem* LoadMaskImageFromResource(qk::DWORD msgHigh, char* msg, std::uint32_t format,
                                                    double gamma, w32::HMODULE module, qk::DWORD typeHigh,
                                                    const char* type, std::uint32_t id, std::uint32_t maskId);
  // Gives one reference back (the entry goes at the last); nulls it.
  virtual void DisposeElement(CImageTreeElem** elem);
  // Nothing: entries live until their last reference is given back.
  virtual void DisposeData();

 private:
  dv_pict::CImageView* Component();
  CImageTreeElem* Load(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma, const char* key,
                       const char* maskKey, const struct TImageSource& image, const struct TImageSource* mask);

  // Made at the first load, when the framework is up. It lives as long as
  // the process: at exit the framework it belongs to is already gone.
  dv_pict::CImageView* component_ = nullptr;
};

// The image cache of the process.
extern CImageManager ImageManager;

class CTextureTreeElem : public vtree::CAVLTreeElem {
 public:
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  // Deletes the texture object.
  void Done() override;
  virtual void DisposeData();

  CImageTreeElem* Image = nullptr;  // a key only
  std::uint32_t ImageFormat = kImageFormatRGB;
  GLenum Filter = 0;
  GLuint TextureName = 0;
  std::int32_t RefCount = 1;
};

class CTextureManager : public vtree::CAVLTree {
 public:
  // A counted reference to the texture object of the image and filter,
  // made and uploaded (on the active texture unit) at the first request;
  // null for a null image or one without texture pixels.
  virtual CTextureTreeElem* InitializeGLTexture(CImageTreeElem* image, GLenum wrap, GLenum filter,
                                                qk::BOOLEAN mipmap);
  // Gives one reference back (the texture object goes at the last); nulls it.
  virtual void DisposeElement(CTextureTreeElem** elem);
  // Deletes every entry and its texture object.
  virtual void DisposeData();
};

// Uploads a texture source into the texture bound to GL_TEXTURE_2D: three
// components for format 0, four for format 1, nothing for another format;
// with mipmap the whole chain.
void UploadTextureSource(const CImageTreeElem& image, qk::BOOLEAN mipmap);

}  // namespace glview
