// Materials, their OpenGL state and textures, and blocks of materials.
#include "glview/material.h"

#include <cfenv>
#include <cstring>
#include <new>

#include "glview/glsettings.h"
#include "glview/renderinfo.h"
#include "glviewext/glviewext.h"
#include "qkgl/wgl.h"
#include "rtbase/fpu.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace glview {

// These five colours are the starting values that the CMaterial constructor copies, so changing
// one later affects new materials and leaves existing ones alone. darkness is different:
// SetGLMaterial reads it on each colour-tracking call.
T4GLfloat colorMaterial = {{0.8f, 0.8f, 0.8f, 1.0f}};
T4GLfloat diffuseMaterial = {{1.0f, 1.0f, 1.0f, 1.0f}};
T4GLfloat ambientMaterial = {{0.1f, 0.1f, 0.1f, 1.0f}};
T4GLfloat specularMaterial = {{1.0f, 1.0f, 1.0f, 1.0f}};
T4GLfloat emissiveMaterial = {{0.0f, 0.0f, 0.0f, 1.0f}};
T3GLfloat darkness = {{0.1f, 0.1f, 0.1f}};

namespace {

constexpr float kDefaultShininess = 65.0f;
// Orders run from 0 to 7, so an order is a valid shift count for the unit mask that UnitEnabled
// tests.
constexpr std::uint32_t kMaxOrder = 7;
// This is the highest index of a path buffer, not its size. Buffers are declared with one more
// element, which leaves room for the terminating zero.
constexpr qk::DWORD kBufferHigh = kMaterialPathMax;

// Replaces a held string by a copy of text cut at max characters.
void SetString(char*& field, qk::DWORD high, const char* text, qk::DWORD max) {
  // The old string goes before text is read, so text must not point into the string held by field.
  if (field) rtbase::StorageFree(field);
  field = nullptr;
  const qk::DWORD len = text ? rtbase::StrLength(high, text) : 0;
  // Null or empty text leaves the field null, so a null field is the one form of "no text" that
  // the getters have to handle.
  if (len == 0) return;
  const qk::DWORD n = len < max ? len : max;
  // One extra byte holds the terminator: with max 4, "abcdef" is stored as "abcd" in 5 bytes.
  rtbase::StorageAllocate(field, n + 1);
  std::memcpy(field, text, n);
  field[n] = 0;
}

void GetString(const char* field, qk::DWORD high, char* buffer) {
  // A null field reads back as an empty string, so callers can use the buffer without knowing
  // whether anything was set.
  if (field) {
    rtbase::StrAssign(high, buffer, kBufferHigh, field);
  } else if (buffer) {
    buffer[0] = 0;
  }
}

void FreeString(char*& field) {
  if (field) rtbase::StorageFree(field);
  field = nullptr;
}

// An image element may exist without pixels. It then counts as no image, which keeps
// InitializeGLTexture from uploading from it.
bool HasPixels(const CImageTreeElem* image) { return image && image->TexturePixels; }

// Maps order 3 to GL_TEXTURE3. Anything outside 1 to 7, such as 0 or 8, ends on GL_TEXTURE0
// instead of raising an error.
GLenum UnitOf(std::uint32_t order) {
  return order >= 1 && order <= kMaxOrder ? GL_TEXTURE0 + order : GL_TEXTURE0;
}

// The inverse of UnitOf: GL_TEXTURE5 gives 5. A result of 0 stands for GL_TEXTURE0 and also for
// any unit outside the range.
std::uint32_t OrderOf(GLenum unit) {
  return unit > GL_TEXTURE0 && unit <= GL_TEXTURE0 + kMaxOrder ? unit - GL_TEXTURE0 : 0;
}

// Without multitexturing this does nothing, and the texture calls that follow act on the single
// unit there is.
void SelectUnit(GLenum unit) {
  if (glviewext::glviewext_GL_ARB_multitexture && glviewext::glActiveTextureARB) glviewext::glActiveTextureARB(unit);
}

// A shared texture takes precedence over the material's own name, even when the shared element's
// name is 0.
GLuint NameOf(const CTextureTreeElem* shared, GLuint own) { return shared ? shared->TextureName : own; }

bool IsTextureOf(const CTextureTreeElem* shared, GLuint own) { return shared ? shared->TextureName != 0 : own != 0; }

// Bit n of the mask switches unit n: a mask of 5 (binary 101) enables units 0 and 2.
bool UnitEnabled(std::uint32_t units, std::uint32_t order) { return (units >> order) & 1u; }

// The current context's separate blending of colour and alpha, or null.
using TBlendFuncSeparate = void (*)(GLenum, GLenum, GLenum, GLenum);
// The pointer is fetched on each call and not cached, because the addresses WGL returns belong to
// the current context and may differ in another.
TBlendFuncSeparate BlendFuncSeparate() {
  return reinterpret_cast<TBlendFuncSeparate>(w32::wglGetProcAddress("glBlendFuncSeparate"));
}

void Upload(const CImageTreeElem& image, GLuint& name, GLenum unit, GLenum wrapS, GLenum wrapT, GLenum mag,
            GLenum min, qk::BOOLEAN mipmap) {
  SelectUnit(unit);
  // A name left from an earlier upload is deleted first; glGenTextures would overwrite it and the
  // old texture could no longer be freed.
  if (name) {
    glDeleteTextures(1, &name);
    name = 0;
  }
  // Rows may now start at any byte. With the default alignment of 4, OpenGL would expect a 9-byte
  // row of three RGB pixels to take 12 bytes. The setting stays in force after the call.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(mag));
  // A min filter that uses mipmaps needs the mipmap levels, or the texture is incomplete and does
  // not draw. min and mipmap must therefore agree, as InitGLTexture arranges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
  UploadTextureSource(image, mipmap);
}

void GiveBack(CTextureManager* manager, CTextureTreeElem*& shared, GLuint& name, GLenum unit) {
  // A shared texture goes back to its manager, which may have other users for it, and is not
  // deleted here. An own name is deleted and zeroed, so a repeated call finds nothing to do.
  if (manager && shared) {
    SelectUnit(unit);
    manager->DisposeElement(&shared);
  } else if (name) {
    SelectUnit(unit);
    glDeleteTextures(1, &name);
    name = 0;
  }
}

}  // namespace

// A new material has no image and full opacity, so IsTransparent answers no. The blending function
// is read from the module-wide setting at this moment, and later changes of that setting do not
// reach this material. Texture, normal map and height map start on units 0, 2 and 3.
CMaterial::CMaterial()
    : Image(nullptr),
      NormalmapImage(nullptr),
      HeightmapImage(nullptr),
      SharedTexture(nullptr),
      SharedNormalmapTexture(nullptr),
      SharedHeightmapTexture(nullptr),
      TextureManager(nullptr),
      Name(nullptr),
      TexturePath(nullptr),
      TextureMaskPath(nullptr),
      NormalmapPath(nullptr),
      HeightmapPath(nullptr),
      TextureDirectory(nullptr),
      ImageFormat(kImageFormatRGB),
      TransparencyGamma(1.0),
      Color(colorMaterial),
      Diffuse(diffuseMaterial),
      Ambient(ambientMaterial),
      Specular(specularMaterial),
      Emissive(emissiveMaterial),
      Shininess(kDefaultShininess),
      Opacity(1.0f),
      TextureName(0),
      NormalmapTextureName(0),
      HeightmapTextureName(0),
      TextureFilter(kFilterLinear),
      BlendingMode(kBlendAllComponents),
      BlendingFunction(glview::BlendingFunction.load()),
      RenderFlags(rfDefault),
      MaterialWord(0),
      TextureUnit(GL_TEXTURE0),
      NormalmapUnit(GL_TEXTURE2),
      HeightmapUnit(GL_TEXTURE3),
      TextureWrapping(GL_REPEAT),
      Mipmapping(1) {}

// --- Names and paths ---------------------------------------------------------------

void CMaterial::SetName(qk::DWORD high, const char* text) { SetString(Name, high, text, kMaterialNameMax); }
void CMaterial::GetName(qk::DWORD high, char* buffer) { GetString(Name, high, buffer); }
void CMaterial::SetTexturePath(qk::DWORD high, const char* text) {
  SetString(TexturePath, high, text, kMaterialPathMax);
}
void CMaterial::GetTexturePath(qk::DWORD high, char* buffer) { GetString(TexturePath, high, buffer); }
void CMaterial::SetTextureMaskPath(qk::DWORD high, const char* text) {
  SetString(TextureMaskPath, high, text, kMaterialPathMax);
}
void CMaterial::GetTextureMaskPath(qk::DWORD high, char* buffer) { GetString(TextureMaskPath, high, buffer); }
void CMaterial::SetTextureNormalmapPath(qk::DWORD high, const char* text) {
  SetString(NormalmapPath, high, text, kMaterialPathMax);
}
void CMaterial::GetTextureNormalmapPath(qk::DWORD high, char* buffer) { GetString(NormalmapPath, high, buffer); }
void CMaterial::SetTextureHeightmapPath(qk::DWORD high, const char* text) {
  SetString(HeightmapPath, high, text, kMaterialPathMax);
}
void CMaterial::GetTextureHeightmapPath(qk::DWORD high, char* buffer) { GetString(HeightmapPath, high, buffer); }
void CMaterial::SetTextureDirectory(qk::DWORD high, const char* text) {
  SetString(TextureDirectory, high, text, kMaterialPathMax);
}
void CMaterial::GetTextureDirectory(qk::DWORD high, char* buffer) { GetString(TextureDirectory, high, buffer); }
// Set the manager before the textures are built and keep it until DoneGLTexture has run, since
// that call hands shared textures back to whichever manager is set then.
void CMaterial::SetTextureManager(CTextureManager* manager) { TextureManager = manager; }

// --- Loading -----------------------------------------------------------------------

qk::BOOLEAN CMaterial::LoadImageFromFile(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                         const char* path, FIOR::CRed2A* redirection) {
  SetTexturePath(kBufferHigh, path);
  // Format and gamma are stored even if the load fails. SetGLMaterial later tests this ImageFormat
  // to choose the blending.
  ImageFormat = format;
  TransparencyGamma = gamma;
  Image = ImageManager.LoadImageFromFile(msgHigh, msg, format, gamma, path, redirection);
  if (Image) return 1;
  // The path was stored before the attempt, so a failed load has to take it back; otherwise the
  // material would name a file it does not hold.
  SetTexturePath(0, "");
  return 0;
}

qk::BOOLEAN CMaterial::LoadMaskImageFromFile(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                             const char* path, const char* maskPath, FIOR::CRed2A* redirection) {
  SetTexturePath(kBufferHigh, path);
  SetTextureMaskPath(kBufferHigh, maskPath);
  ImageFormat = format;
  TransparencyGamma = gamma;
  Image = ImageManager.LoadMaskImageFromFile(msgHigh, msg, format, gamma, path, maskPath, redirection);
  if (Image) return 1;
  // One result covers both files, so a failure withdraws both paths.
  SetTexturePath(0, "");
  SetTextureMaskPath(0, "");
  return 0;
}

qk::BOOLEAN CMaterial::LoadNormalmapImageFromFile(qk::DWORD msgHigh, char* msg, const char* path,
                                                  FIOR::CRed2A* redirection) {
  SetTextureNormalmapPath(kBufferHigh, path);
  // The map is requested as RGBA with gamma 1.0, and the material's own ImageFormat stays
  // untouched, so loading a map does not alter how the material blends.
  NormalmapImage = ImageManager.LoadImageFromFile(msgHigh, msg, kImageFormatRGBA, 1.0, path, redirection);
  if (NormalmapImage) return 1;
  SetTextureNormalmapPath(0, "");
  return 0;
}

qk::BOOLEAN CMaterial::LoadHeightmapImageFromFile(qk::DWORD msgHigh, char* msg, const char* path,
                                                  FIOR::CRed2A* redirection) {
  SetTextureHeightmapPath(kBufferHigh, path);
  // Same rules as for the normal map: fixed format and gamma, and the path is withdrawn on
  // failure.
  HeightmapImage = ImageManager.LoadImageFromFile(msgHigh, msg, kImageFormatRGBA, 1.0, path, redirection);
  if (HeightmapImage) return 1;
  SetTextureHeightmapPath(0, "");
  return 0;
}

qk::BOOLEAN CMaterial::LoadImageFromResource(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                             w32::HMODULE module, qk::DWORD typeHigh, const char* type,
                                             std::uint32_t id) {
  // A resource has no file behind it, so paths from an earlier file load are dropped before
  // loading, whether or not the load succeeds.
  SetTexturePath(0, "");
  SetTextureMaskPath(0, "");
  ImageFormat = format;
  TransparencyGamma = gamma;
  Image = ImageManager.LoadImageFromResource(msgHigh, msg, format, gamma, module, typeHigh, type, id);
  return Image ? 1 : 0;
}

qk::BOOLEAN CMaterial::LoadMaskImageFromResource(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                                 w32::HMODULE module, qk::DWORD typeHigh, const char* type,
                                                 std::uint32_t id, std::uint32_t maskId) {
  SetTexturePath(0, "");
  SetTextureMaskPath(0, "");
  ImageFormat = format;
  TransparencyGamma = gamma;
  Image = ImageManager.LoadMaskImageFromResource(msgHigh, msg, format, gamma, module, typeHigh, type, id, maskId);
  return Image ? 1 : 0;
}

qk::BOOLEAN CMaterial::LoadNormalmapImageFromResource(qk::DWORD msgHigh, char* msg, w32::HMODULE module,
                                                      qk::DWORD typeHigh, const char* type, std::uint32_t id) {
  SetTextureNormalmapPath(0, "");
  // From a resource the map is requested as RGB, whereas LoadNormalmapImageFromFile asks for RGBA.
  NormalmapImage = ImageManager.LoadImageFromResource(msgHigh, msg, kImageFormatRGB, 1.0, module, typeHigh, type, id);
  return NormalmapImage ? 1 : 0;
}

qk::BOOLEAN CMaterial::LoadHeightmapImageFromResource(qk::DWORD msgHigh, char* msg, w32::HMODULE module,
                                                      qk::DWORD typeHigh, const char* type, std::uint32_t id) {
  SetTextureHeightmapPath(0, "");
  HeightmapImage = ImageManager.LoadImageFromResource(msgHigh, msg, kImageFormatRGB, 1.0, module, typeHigh, type, id);
  return HeightmapImage ? 1 : 0;
}

// --- Predicates and render classes -------------------------------------------------

qk::BOOLEAN CMaterial::IsImage() { return HasPixels(Image); }
qk::BOOLEAN CMaterial::IsSharedTexture() { return SharedTexture != nullptr; }
qk::BOOLEAN CMaterial::IsTexture() { return IsTextureOf(SharedTexture, TextureName); }
// Looks at the format of the loaded image, not at the material's ImageFormat. It needs both the
// texture and the image: an RGBA image that has not been uploaded yet, or one already disposed of,
// does not count.
qk::BOOLEAN CMaterial::IsAlphaTransparentTexture() {
  return IsTexture() && Image && Image->ImageFormat == kImageFormatRGBA;
}
// Any one of three causes is enough: opacity below 1, diffuse alpha below 1, or an RGBA texture.
// Opacity 1 with diffuse alpha 0.5 is therefore transparent.
qk::BOOLEAN CMaterial::IsTransparent() {
  return !(Opacity >= 1.0f && Diffuse[3] >= 1.0f && !IsAlphaTransparentTexture());
}
qk::BOOLEAN CMaterial::IsNormalmapImage() { return HasPixels(NormalmapImage); }
qk::BOOLEAN CMaterial::IsSharedNormalmapTexture() { return SharedNormalmapTexture != nullptr; }
qk::BOOLEAN CMaterial::IsNormalmapTexture() { return IsTextureOf(SharedNormalmapTexture, NormalmapTextureName); }
qk::BOOLEAN CMaterial::IsHeightmapImage() { return HasPixels(HeightmapImage); }
qk::BOOLEAN CMaterial::IsSharedHeightmapTexture() { return SharedHeightmapTexture != nullptr; }
qk::BOOLEAN CMaterial::IsHeightmapTexture() { return IsTextureOf(SharedHeightmapTexture, HeightmapTextureName); }
// The maps are of use only together with the base image, so InitializeGLTexture uploads either
// both maps or neither.
qk::BOOLEAN CMaterial::IsBumpmapImage() { return IsImage() && IsNormalmapImage() && IsHeightmapImage(); }

qk::BOOLEAN CMaterial::IsBumpmapTexture() {
  if (!glviewext::glviewext_GLSL) return 0;
  // The three textures count as a set, all shared or all own. If just some are shared, the own
  // names decide, and one name of 0 means no bump mapping.
  if (SharedTexture && SharedNormalmapTexture && SharedHeightmapTexture)
    return SharedTexture->TextureName && SharedNormalmapTexture->TextureName && SharedHeightmapTexture->TextureName;
  return TextureName && NormalmapTextureName && HeightmapTextureName;
}

qk::BOOLEAN CMaterial::RenderAsSolid() {
  // With rfForcedClass set, the flags alone decide the class, and opacity, colours and textures
  // are ignored. The two methods below follow the same rule.
  if (RenderFlags & rfForcedClass) return (RenderFlags & rfSolid) ? 1 : 0;
  return !IsTransparent();
}

qk::BOOLEAN CMaterial::RenderAsTransparent() {
  if (RenderFlags & rfForcedClass) return (RenderFlags & rfTransparent) ? 1 : 0;
  const bool alphaTexture = IsAlphaTransparentTexture();
  if (Opacity >= 1.0f && Diffuse[3] >= 1.0f && !alphaTexture) return 0;
  // An RGBA texture counts here only if all its components are blended. Such a material answers
  // yes both here and in RenderAsAlphaTransparent, so the two classes overlap.
  if (alphaTexture) return BlendingMode == kBlendAllComponents;
  return 1;
}

qk::BOOLEAN CMaterial::RenderAsAlphaTransparent() {
  if (RenderFlags & rfForcedClass) return (RenderFlags & rfAlphaTransparent) ? 1 : 0;
  return IsAlphaTransparentTexture() && BlendingMode == kBlendAllComponents;
}

// --- Components and units ----------------------------------------------------------

void CMaterial::SetMaterialComponent(std::uint32_t component, T4GLfloat value) {
  // The whole quad is replaced, alpha included. For the diffuse component this can change the
  // render class, because IsTransparent reads Diffuse[3]. Unknown component numbers are ignored.
  switch (component) {
    case kComponentColor: Color = value; break;
    case kComponentAmbient: Ambient = value; break;
    case kComponentDiffuse: Diffuse = value; break;
    case kComponentSpecular: Specular = value; break;
    case kComponentEmissive: Emissive = value; break;
    default: break;
  }
}

void CMaterial::SetTransparentComponents() {
  // SetGLMaterial hands OpenGL the diffuse colour but not Opacity, so an opacity of 0.4 reaches
  // the lighting only once it is copied here. An opacity of 1 or more leaves the present alpha
  // unchanged.
  if (Opacity < 1.0f) Diffuse[3] = Opacity;
}

// Returns 0, the name OpenGL reserves for its default texture, if neither a shared nor an own
// texture exists.
GLuint CMaterial::GetTextureId() { return IsTexture() ? NameOf(SharedTexture, TextureName) : 0; }
void CMaterial::SetTextureOrder(std::uint32_t order) { TextureUnit = UnitOf(order); }
std::uint32_t CMaterial::GetTextureOrder() { return OrderOf(TextureUnit); }
GLuint CMaterial::GetTextureNormalmapId() {
  return IsNormalmapTexture() ? NameOf(SharedNormalmapTexture, NormalmapTextureName) : 0;
}
void CMaterial::SetTextureNormalmapOrder(std::uint32_t order) { NormalmapUnit = UnitOf(order); }
std::uint32_t CMaterial::GetTextureNormalmapOrder() { return OrderOf(NormalmapUnit); }
GLuint CMaterial::GetTextureHeightmapId() {
  return IsHeightmapTexture() ? NameOf(SharedHeightmapTexture, HeightmapTextureName) : 0;
}
void CMaterial::SetTextureHeightmapOrder(std::uint32_t order) { HeightmapUnit = UnitOf(order); }
std::uint32_t CMaterial::GetTextureHeightmapOrder() { return OrderOf(HeightmapUnit); }
// Wrapping, filter and mipmapping are just stored. They take effect at the next InitGLTexture, and
// textures already built keep their parameters.
void CMaterial::SetTextureWrapping(GLenum wrapping) { TextureWrapping = wrapping; }
void CMaterial::SetTextureFiltering(std::uint32_t filter) { TextureFilter = filter; }
void CMaterial::SetMipmapping(qk::BOOLEAN on) { Mipmapping = on; }

// --- OpenGL state ------------------------------------------------------------------

void CMaterial::SetGLMaterial(std::uint32_t options, qk::BOOLEAN colorTracking, std::uint32_t units) {
  // Floating-point exceptions are held off while OpenGL runs, since a driver may raise them. The
  // block below has no early return, so the saved state is restored on every normal way out.
  const std::uint32_t saved = rtbase::DisableFloatExceptions();
  // For geometry alone, texturing is switched off on this material's unit, and colours and
  // blending stay as the previous caller left them.
  if (options & roGeometryOnly) {
    SelectUnit(TextureUnit);
    glDisable(GL_TEXTURE_2D);
  } else {
    if (colorTracking) {
      glEnable(GL_COLOR_MATERIAL);
      glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT);
      glColor3f(darkness[0] * Color[0], darkness[1] * Color[1], darkness[2] * Color[2]);
      // From here on the diffuse part tracks the current colour. It follows Color and any later
      // glColor call, and the Diffuse value passed below has no effect on it.
      glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
      glColor3f(Color[0], Color[1], Color[2]);
    } else {
      // With tracking off, the glMaterial calls below decide all the lighting colours and glColor
      // no longer changes them.
      glDisable(GL_COLOR_MATERIAL);
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Ambient.v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, Diffuse.v);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, Specular.v);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, Shininess);
    // Blending is switched on for transparent materials, but nothing here switches it off for an
    // opaque one. A caller that mixes both has to manage GL_BLEND itself.
    if (IsTransparent()) {
      glEnable(GL_BLEND);
      if (ImageFormat != kImageFormatRGBA || BlendingMode == kBlendAllComponents) {
        // Take a source value of 0.8 with alpha 0.5 over 0.2: additive blending gives 0.4 + 0.2 =
        // 0.6, alpha blending gives 0.4 + 0.1 = 0.5. Any other BlendingFunction leaves the current
        // blend function in place.
        if (BlendingFunction == kBlendFunctionAdditive) {
          glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else if (BlendingFunction == kBlendFunctionAlpha) {
          glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
      } else if (BlendingMode == kBlendAlphaOnly) {
        // Only the alpha channel is blended; the colour is written as drawn.
        if (const TBlendFuncSeparate separate = BlendFuncSeparate()) {
          separate(GL_ONE, GL_ZERO, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
          // Without the separate function, colour and alpha share one set of factors, so here the
          // colour is blended too.
          glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
      }
    }
    // Enabling and binding apply to the active unit, so the unit has to be selected first.
    SelectUnit(TextureUnit);
    if (IsTexture() && UnitEnabled(units, GetTextureOrder())) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, NameOf(SharedTexture, TextureName));
    } else {
      glDisable(GL_TEXTURE_2D);
    }
    if (IsBumpmapTexture() && UnitEnabled(units, GetTextureNormalmapOrder()) &&
        UnitEnabled(units, GetTextureHeightmapOrder())) {
      // The two maps are bound without enabling GL_TEXTURE_2D, because a GLSL shader samples
      // whatever is bound to a unit. Afterwards the height map's unit remains active, and code
      // that follows must select the unit it needs.
      glviewext::glActiveTextureARB(NormalmapUnit);
      glBindTexture(GL_TEXTURE_2D, NameOf(SharedNormalmapTexture, NormalmapTextureName));
      glviewext::glActiveTextureARB(HeightmapUnit);
      glBindTexture(GL_TEXTURE_2D, NameOf(SharedHeightmapTexture, HeightmapTextureName));
    }
  }
  rtbase::RestoreFloatExceptions(saved);
  // Clears the flags raised in the meantime, so that later code testing them does not take them
  // for its own.
  std::feclearexcept(FE_ALL_EXCEPT);
}

// The light version of SetGLMaterial, for changing textures while colours and blending stay as
// they are. If the material has no texture or its unit is masked out, the unit is left unchanged,
// whereas SetGLMaterial would disable it.
void CMaterial::BindGLTexture(std::uint32_t options, std::uint32_t units) {
  if (options & roGeometryOnly) {
    SelectUnit(TextureUnit);
    glDisable(GL_TEXTURE_2D);
    return;
  }
  if (IsTexture() && UnitEnabled(units, GetTextureOrder())) {
    SelectUnit(TextureUnit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, NameOf(SharedTexture, TextureName));
  }
  if (IsBumpmapTexture() && UnitEnabled(units, GetTextureNormalmapOrder()) &&
      UnitEnabled(units, GetTextureHeightmapOrder())) {
    glviewext::glActiveTextureARB(NormalmapUnit);
    glBindTexture(GL_TEXTURE_2D, NameOf(SharedNormalmapTexture, NormalmapTextureName));
    glviewext::glActiveTextureARB(HeightmapUnit);
    glBindTexture(GL_TEXTURE_2D, NameOf(SharedHeightmapTexture, HeightmapTextureName));
  }
}

void CMaterial::InitializeGLTexture(GLenum wrapS, GLenum wrapT, GLenum magFilter, GLenum minFilter) {
  // Without pixels there is nothing to upload, and without a current context OpenGL cannot create
  // a texture. In both cases existing textures stay as they are.
  if (!IsImage() || !w32::wglGetCurrentContext()) return;
  // Recorded before any texture is made, because DoneGLTexture consults this record before it
  // frees them.
  TexturesBuiltOn.Record();
  if (TextureManager) {
    SelectUnit(TextureUnit);
    // The manager receives one wrap mode and the min filter; wrapT and magFilter are used only
    // when the material uploads its own textures.
    SharedTexture = TextureManager->InitializeGLTexture(Image, wrapS, minFilter, Mipmapping);
    if (IsBumpmapImage()) {
      glviewext::glActiveTextureARB(NormalmapUnit);
      SharedNormalmapTexture = TextureManager->InitializeGLTexture(NormalmapImage, wrapS, minFilter, Mipmapping);
      glviewext::glActiveTextureARB(HeightmapUnit);
      SharedHeightmapTexture = TextureManager->InitializeGLTexture(HeightmapImage, wrapS, minFilter, Mipmapping);
    }
    return;
  }
  // Without a manager the material owns its textures, and Upload replaces any that it already had.
  Upload(*Image, TextureName, TextureUnit, wrapS, wrapT, magFilter, minFilter, Mipmapping);
  if (IsBumpmapImage()) {
    Upload(*NormalmapImage, NormalmapTextureName, NormalmapUnit, wrapS, wrapT, magFilter, minFilter, Mipmapping);
    Upload(*HeightmapImage, HeightmapTextureName, HeightmapUnit, wrapS, wrapT, magFilter, minFilter, Mipmapping);
  }
}

void CMaterial::InitGLTexture(std::uint32_t) {
  GLenum mag = 0, min = 0;
  if (TextureFilter == kFilterLinear) {
    // Magnification knows just nearest and linear, so the mipmap choice shows in the min filter
    // alone. An unknown TextureFilter returns without building anything.
    mag = GL_LINEAR;
    min = Mipmapping ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
  } else if (TextureFilter == kFilterNearest) {
    mag = GL_NEAREST;
    min = Mipmapping ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  } else {
    return;
  }
  InitializeGLTexture(TextureWrapping, TextureWrapping, mag, min);
}

void CMaterial::DoneGLTexture(std::uint32_t) {
  // The images must still be loaded here, otherwise the textures are not released. That is why
  // DisposeTexture calls this before DisposeImages.
  if (!(IsImage() || IsNormalmapImage() || IsHeightmapImage()) || !w32::wglGetCurrentContext()) return;
  // If freeing is refused, the names and shared elements are kept, and the material still refers
  // to its textures.
  if (!TexturesBuiltOn.FreeAllowed("material textures")) return;
  GiveBack(TextureManager, SharedTexture, TextureName, TextureUnit);
  GiveBack(TextureManager, SharedNormalmapTexture, NormalmapTextureName, NormalmapUnit);
  GiveBack(TextureManager, SharedHeightmapTexture, HeightmapTextureName, HeightmapUnit);
}

// p holds twelve floats, x, y and z for four corners in order. Corners that run clockwise as seen
// by the viewer show the front, since glFrontFace is set to GL_CW and stays so afterwards. No
// normal is sent, so the current one applies.
void CMaterial::GLRenderTexturedQuad_v(const float* p, float s, float t) {
  SelectUnit(TextureUnit);
  glFrontFace(GL_CW);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3fv(p);
  glTexCoord2f(s, 0);
  glVertex3fv(p + 3);
  glTexCoord2f(s, t);
  glVertex3fv(p + 6);
  glTexCoord2f(0, t);
  glVertex3fv(p + 9);
  glEnd();
}

void CMaterial::GLRenderTexturedQuad(TVertex p0, TVertex p1, TVertex p2, TVertex p3, float s, float t) {
  const float p[12] = {p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z};
  GLRenderTexturedQuad_v(p, s, t);
}

void CMaterial::GLRenderTexturedQuadXYZ(float x0, float y0, float z0, float x1, float y1, float z1, float x2,
                                        float y2, float z2, float x3, float y3, float z3, float s, float t) {
  const float p[12] = {x0, y0, z0, x1, y1, z1, x2, y2, z2, x3, y3, z3};
  GLRenderTexturedQuad_v(p, s, t);
}

// --- Disposal and copies -----------------------------------------------------------

void CMaterial::DisposeImages() {
  ImageManager.DisposeElement(&Image);
  ImageManager.DisposeElement(&NormalmapImage);
  ImageManager.DisposeElement(&HeightmapImage);
}

// Releases paths, textures and images but keeps the name, the texture directory and the colours,
// so the material can be loaded again.
void CMaterial::DisposeTexture(std::uint32_t options) {
  FreeString(TexturePath);
  FreeString(TextureMaskPath);
  FreeString(NormalmapPath);
  FreeString(HeightmapPath);
  DoneGLTexture(options);
  DisposeImages();
}

void CMaterial::DisposeData(std::uint32_t options) {
  FreeString(Name);
  FreeString(TextureDirectory);
  DisposeTexture(options);
}

void CMaterial::InjectContent(CMaterial* source, qk::BOOLEAN move) {
  // What this material owns must go before the assignment overwrites its pointers. The source must
  // therefore be a different material.
  DisposeData(0);
  *this = *source;
  char name[kMaterialNameMax + 1], texture[kBufferHigh + 1], mask[kBufferHigh + 1], normal[kBufferHigh + 1],
      height[kBufferHigh + 1], directory[kBufferHigh + 1];
  // The texts are saved while the source's pointers are still valid, since the steps below clear
  // or free them.
  source->GetName(kMaterialNameMax, name);
  source->GetTexturePath(kBufferHigh, texture);
  source->GetTextureMaskPath(kBufferHigh, mask);
  source->GetTextureNormalmapPath(kBufferHigh, normal);
  source->GetTextureHeightmapPath(kBufferHigh, height);
  source->GetTextureDirectory(kBufferHigh, directory);
  // After the assignment both materials point to the same strings, images and shared textures, so
  // one side must let go. On a move the source does and this material keeps the originals; on a
  // copy this material does and the source stays the owner.
  CMaterial* fresh = move ? source : this;
  fresh->Name = fresh->TexturePath = fresh->TextureMaskPath = fresh->NormalmapPath = fresh->HeightmapPath =
      fresh->TextureDirectory = nullptr;
  fresh->Image = fresh->NormalmapImage = fresh->HeightmapImage = nullptr;
  fresh->SharedTexture = fresh->SharedNormalmapTexture = fresh->SharedHeightmapTexture = nullptr;
  fresh->TextureManager = nullptr;
  // The source's pointers are already null here, so this cannot free what now belongs to this
  // material. With no images left, DoneGLTexture also returns before it reaches the texture names.
  if (move) source->DisposeData(0);
  // The side that let go receives its own copies of the texts. It has no images and no manager
  // until they are set again.
  fresh->SetName(kMaterialNameMax, name);
  fresh->SetTexturePath(kBufferHigh, texture);
  fresh->SetTextureMaskPath(kBufferHigh, mask);
  fresh->SetTextureNormalmapPath(kBufferHigh, normal);
  fresh->SetTextureHeightmapPath(kBufferHigh, height);
  fresh->SetTextureDirectory(kBufferHigh, directory);
}

// --- Blocks of materials -----------------------------------------------------------

namespace {

TMaterialArray* FillArray(std::uint32_t count, const CMaterial& model) {
  CMaterial* block = nullptr;
  // A count of 0 still reserves room for one element, so the caller gets a real block that can be
  // freed like any other.
  rtbase::StorageAllocate(block, sizeof(CMaterial) * (count ? count : 1));
  // The storage is raw, so each element is constructed in place. A copied material shares the
  // model's pointers, so the model must not own strings, images or textures; both callers pass a
  // fresh one.
  for (std::uint32_t i = 0; i < count; ++i) new (block + i) CMaterial(model);
  return block;
}

T4GLfloat Quad(TRGBA c) { return Init4GLfloat(c.r, c.g, c.b, c.a); }

}  // namespace

TMaterialArray* CreateMaterialsArray(std::uint32_t count) { return FillArray(count, CMaterial()); }

TMaterialArray* CreateInitializedMaterialsArray(std::uint32_t count, TRGBA color, TRGBA diffuse, TRGBA ambient,
                                                TRGBA specular, TRGBA emissive, float shininess) {
  CMaterial model;
  model.SetMaterialComponent(kComponentColor, Quad(color));
  model.SetMaterialComponent(kComponentDiffuse, Quad(diffuse));
  model.SetMaterialComponent(kComponentAmbient, Quad(ambient));
  model.SetMaterialComponent(kComponentSpecular, Quad(specular));
  model.SetMaterialComponent(kComponentEmissive, Quad(emissive));
  // Shininess has no component number in SetMaterialComponent and is set directly.
  model.Shininess = shininess;
  return FillArray(count, model);
}

// count must be the number the block was created with. Deleting own textures needs a current
// context, so call this before the context goes. The caller's pointer is cleared, which makes a
// second call return at once.
void FreeMaterialsArray(TMaterialArray** array, std::uint32_t count) {
  if (!*array) return;
  for (std::uint32_t i = 0; i < count; ++i) (*array)[i].DisposeData(0);
  rtbase::StorageFree(*array);
  *array = nullptr;
}

}  // namespace glview
