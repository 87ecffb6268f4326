// Materials: the surface description of everything the scene library
// draws (five colour components, shininess, opacity, a texture image with
// an optional alpha mask, normal and height maps, their OpenGL texture
// objects and units) and the rules that decide in which pass (solid,
// transparent, alpha-transparent) a surface is drawn; the blocks of
// materials; the default material colours.
//
// Ownership: a material owns its name and path strings (storage service).
// Its images are counted references into ImageManager and its shared
// textures counted references into its texture manager (not owned). Its
// private texture names are OpenGL objects of the context current when
// InitGLTexture made them. Copying a material (copy constructor and
// assignment) copies every field unchanged, pointers and texture names
// included; InjectContent copies or moves one safely.
// Threads: a material is used on the thread whose rendering context is
// current; it has no lock (the image loads take the image cache's).
// Errors: the loaders answer false, empty their paths and leave the image
// cache's message in the caller's buffer. Other component codes, texture
// orders and filter codes are ignored or mapped as each operation says.
#pragma once

// The extension prototypes are wanted by every includer that draws.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdint>

#include "glview/glcolor.h"
#include "glview/glmath.h"
#include "glview/glthread.h"
#include "glview/imagecache.h"
#include "qk/types.h"
#include "rtbase/redir.h"
#include "w32/handle.h"

namespace glview {

// The default colours of a new material, and the share of the tracked
// colour that goes into the ambient term.
extern T4GLfloat colorMaterial;     // (0.8, 0.8, 0.8, 1)
extern T4GLfloat diffuseMaterial;   // (1, 1, 1, 1)
extern T4GLfloat ambientMaterial;   // (0.1, 0.1, 0.1, 1)
extern T4GLfloat specularMaterial;  // (1, 1, 1, 1)
extern T4GLfloat emissiveMaterial;  // (0, 0, 0, 1)
extern T3GLfloat darkness;          // (0.1, 0.1, 0.1)

// The specular exponent OpenGL takes: 0 to 128. A shininess read from a
// model file is brought into that range where it is read (NaN gives 0).
inline constexpr float kMaxShininess = 128.0f;
constexpr float ClampShininess(float value) {
  return !(value > 0.0f) ? 0.0f : value > kMaxShininess ? kMaxShininess : value;
}

// Material component codes (shared with the instruments' material sections).
inline constexpr std::uint32_t kComponentColor = 2;
inline constexpr std::uint32_t kComponentAmbient = 3;
inline constexpr std::uint32_t kComponentDiffuse = 4;
inline constexpr std::uint32_t kComponentSpecular = 5;
inline constexpr std::uint32_t kComponentEmissive = 6;
// Texture filter codes ("linear", "nearest"), blending modes
// ("all_components", "alpha_only") and blending functions.
inline constexpr std::uint32_t kFilterLinear = 0;
inline constexpr std::uint32_t kFilterNearest = 1;
inline constexpr std::uint32_t kBlendAllComponents = 0;
inline constexpr std::uint32_t kBlendAlphaOnly = 1;
inline constexpr std::uint32_t kBlendFunctionAdditive = 0;
inline constexpr std::uint32_t kBlendFunctionAlpha = 1;
// Render flags: bit 0 is set in a new material; bit 1 forces the render
// class given by bits 2 (solid), 3 (alpha-transparent), 4 (transparent).
inline constexpr std::uint32_t rfDefault = 1u << 0;
inline constexpr std::uint32_t rfForcedClass = 1u << 1;
inline constexpr std::uint32_t rfSolid = 1u << 2;
inline constexpr std::uint32_t rfAlphaTransparent = 1u << 3;
inline constexpr std::uint32_t rfTransparent = 1u << 4;
// Longest name, and longest path or directory.
inline constexpr qk::DWORD kMaterialNameMax = 255;
inline constexpr qk::DWORD kMaterialPathMax = 259;

class CMaterial final {
 public:
  CMaterial();
  CMaterial(const CMaterial&) = default;
  CMaterial& operator=(const CMaterial&) = default;

  // Strings cross as the highest index of the caller's buffer and a
  // pointer; an empty text leaves the field null.
  virtual void SetName(qk::DWORD high, const char* text);
  virtual void GetName(qk::DWORD high, char* buffer);
  virtual void SetTexturePath(qk::DWORD high, const char* text);
  virtual void GetTexturePath(qk::DWORD high, char* buffer);
  virtual void SetTextureMaskPath(qk::DWORD high, const char* text);
  virtual void GetTextureMaskPath(qk::DWORD high, char* buffer);
  virtual void SetTextureNormalmapPath(qk::DWORD high, const char* text);
  virtual void GetTextureNormalmapPath(qk::DWORD high, char* buffer);
  virtual void SetTextureHeightmapPath(qk::DWORD high, const char* text);
  virtual void GetTextureHeightmapPath(qk::DWORD high, char* buffer);
  virtual void SetTextureDirectory(qk::DWORD high, const char* text);
  virtual void GetTextureDirectory(qk::DWORD high, char* buffer);
  virtual void SetTextureManager(CTextureManager* manager);

  virtual qk::BOOLEAN LoadImageFromFile(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                        const char* path, FIOR::CRed2A* redirection);
  virtual qk::BOOLEAN LoadMaskImageFromFile(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                            const char* path, const char* maskPath, FIOR::CRed2A* redirection);
  virtual qk::BOOLEAN LoadNormalmapImageFromFile(qk::DWORD msgHigh, char* msg, const char* path,
                                                 FIOR::CRed2A* redirection);
  virtual qk::BOOLEAN LoadHeightmapImageFromFile(qk::DWORD msgHigh, char* msg, const char* path,
                                                 FIOR::CRed2A* redirection);
  virtual qk::BOOLEAN LoadImageFromResource(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                            w32::HMODULE module, qk::DWORD typeHigh, const char* type,
                                            std::uint32_t id);
  virtual qk::BOOLEAN LoadMaskImageFromResource(qk::DWORD msgHigh, char* msg, std::uint32_t format, double gamma,
                                                w32::HMODULE module, qk::DWORD typeHigh, const char* type,
                                                std::uint32_t id, std::uint32_t maskId);
  virtual qk::BOOLEAN LoadNormalmapImageFromResource(qk::DWORD msgHigh, char* msg, w32::HMODULE module,
                                                     qk::DWORD typeHigh, const char* type, std::uint32_t id);
  virtual qk::BOOLEAN LoadHeightmapImageFromResource(qk::DWORD msgHigh, char* msg, w32::HMODULE module,
                                                     qk::DWORD typeHigh, const char* type, std::uint32_t id);

  virtual qk::BOOLEAN IsImage();
  virtual qk::BOOLEAN IsSharedTexture();
  virtual qk::BOOLEAN IsTexture();
  virtual qk::BOOLEAN IsAlphaTransparentTexture();
  virtual qk::BOOLEAN IsTransparent();
  virtual qk::BOOLEAN IsNormalmapImage();
  virtual qk::BOOLEAN IsSharedNormalmapTexture();
  virtual qk::BOOLEAN IsNormalmapTexture();
  virtual qk::BOOLEAN IsHeightmapImage();
  virtual qk::BOOLEAN IsSharedHeightmapTexture();
  virtual qk::BOOLEAN IsHeightmapTexture();
  virtual qk::BOOLEAN IsBumpmapImage();
  virtual qk::BOOLEAN IsBumpmapTexture();
  virtual qk::BOOLEAN RenderAsSolid();
  virtual qk::BOOLEAN RenderAsTransparent();
  virtual qk::BOOLEAN RenderAsAlphaTransparent();

  virtual void SetMaterialComponent(std::uint32_t component, T4GLfloat value);
  // The opacity becomes the diffuse alpha when it is below 1.
  virtual void SetTransparentComponents();
  // Orders 1 .. 7 are GL_TEXTURE1 .. GL_TEXTURE7, any other GL_TEXTURE0.
  virtual GLuint GetTextureId();
  virtual void SetTextureOrder(std::uint32_t order);
  virtual std::uint32_t GetTextureOrder();
  virtual GLuint GetTextureNormalmapId();
  virtual void SetTextureNormalmapOrder(std::uint32_t order);
  virtual std::uint32_t GetTextureNormalmapOrder();
  virtual GLuint GetTextureHeightmapId();
  virtual void SetTextureHeightmapOrder(std::uint32_t order);
  virtual std::uint32_t GetTextureHeightmapOrder();
  virtual void SetTextureWrapping(GLenum wrapping);
  virtual void SetTextureFiltering(std::uint32_t filter);
  virtual void SetMipmapping(qk::BOOLEAN on);

  // Puts the material into the OpenGL state: colours, blending and the
  // textures of the units enabled in units (bit n: unit n). With
  // roGeometryOnly only texturing on its unit is switched off. The
  // floating-point faults are masked meanwhile.
  virtual void SetGLMaterial(std::uint32_t options, qk::BOOLEAN colorTracking, std::uint32_t units);
  virtual void BindGLTexture(std::uint32_t options, std::uint32_t units);
  // Makes the texture objects (shared through the texture manager, else
  // private) while a context is current.
  virtual void InitializeGLTexture(GLenum wrapS, GLenum wrapT, GLenum magFilter, GLenum minFilter);
  virtual void InitGLTexture(std::uint32_t options);
  virtual void DoneGLTexture(std::uint32_t options);
  // One textured quad: (0, 0) at p0, (s, 0) at p1, (s, t) at p2, (0, t) at p3.
  virtual void GLRenderTexturedQuad_v(const float* p, float s, float t);
  virtual void GLRenderTexturedQuad(TVertex p0, TVertex p1, TVertex p2, TVertex p3, float s, float t);
  virtual void GLRenderTexturedQuadXYZ(float x0, float y0, float z0, float x1, float y1, float z1, float x2,
                                       float y2, float z2, float x3, float y3, float z3, float s, float t);
  virtual void DisposeImages();
  virtual void DisposeTexture(std::uint32_t options);
  virtual void DisposeData(std::uint32_t options);
  // Copies (move 0) or moves (move non-zero) another material into this one.
  virtual void InjectContent(CMaterial* source, qk::BOOLEAN move);

  CImageTreeElem* Image;
  CImageTreeElem* NormalmapImage;
  CImageTreeElem* HeightmapImage;
  CTextureTreeElem* SharedTexture;
  CTextureTreeElem* SharedNormalmapTexture;
  CTextureTreeElem* SharedHeightmapTexture;
  CTextureManager* TextureManager;
  char* Name;
  char* TexturePath;
  char* TextureMaskPath;
  char* NormalmapPath;
  char* HeightmapPath;
  char* TextureDirectory;
  std::uint32_t ImageFormat;
  double TransparencyGamma;
  T4GLfloat Color;
  T4GLfloat Diffuse;
  T4GLfloat Ambient;
  T4GLfloat Specular;
  T4GLfloat Emissive;
  float Shininess;
  float Opacity;
  GLuint TextureName;
  GLuint NormalmapTextureName;
  GLuint HeightmapTextureName;
  // The thread whose context holds the three textures.
  CBuildingThread TexturesBuiltOn;
  std::uint32_t TextureFilter;
  std::uint32_t BlendingMode;
  std::uint32_t BlendingFunction;
  std::uint32_t RenderFlags;
  std::uint32_t MaterialWord;
  GLenum TextureUnit;
  GLenum NormalmapUnit;
  GLenum HeightmapUnit;
  GLenum TextureWrapping;
  qk::BOOLEAN Mipmapping;
};

// A block of materials one after the other (storage service).
using TMaterialArray = CMaterial;

TMaterialArray* CreateMaterialsArray(std::uint32_t count);
TMaterialArray* CreateInitializedMaterialsArray(std::uint32_t count, TRGBA color, TRGBA diffuse, TRGBA ambient,
                                                TRGBA specular, TRGBA emissive, float shininess);
// DisposeData(0) on each, frees the block, nulls the variable; a null
// block does nothing.
void FreeMaterialsArray(TMaterialArray** array, std::uint32_t count);

}  // namespace glview
