// Materials: names and paths, render classes, components and units, the
// OpenGL state they set (read back from an offscreen context), textures
// private and shared, copies and moves, blocks of materials, and a
// textured quad blended by alpha only compared with its golden.
#include "glview/material.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <string>

#include "glview/renderinfo.h"
#include "image_fixture.h"
#include "qk/cp1250.h"
#include "qkgl/gltest.h"
#include "rtbase/fpu.h"

using namespace qk::literals;

namespace {

using namespace glview_tests;

// This reads the four-component colours of the front face and needs a current context. Shininess
// is a single number and is read directly in the tests.
T4GLfloat FrontMaterial(GLenum name) {
  T4GLfloat v{};
  glGetMaterialfv(GL_FRONT, name, v.v);
  return v;
}

// This is for state with a single value. glGetIntegerv writes as many numbers as the state has, so
// asking for the viewport, which has four, would write past v.
GLint GetInt(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

void ExpectColour(T4GLfloat got, float r, float g, float b, float a) {
  const float want[4] = {r, g, b, a};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "component " << i;
}

// Sizes passed to the getters are one less than the buffer. buf is larger than both limits, so the
// lengths found are those the material cut to, not those of the buffer.
TEST(Material, NamesAndPathsAreCutAndCopied) {
  CMaterial m;
  // The buffer starts as "x" to show that GetName writes an empty string for a material without a
  // name, instead of leaving the buffer alone.
  char buf[300] = "x";
  m.GetName(sizeof buf - 1, buf);
  EXPECT_STREQ(buf, "");
  const std::string longName(300, 'n');
  m.SetName(static_cast<qk::DWORD>(longName.size()), longName.c_str());
  m.GetName(sizeof buf - 1, buf);
  EXPECT_EQ(std::strlen(buf), kMaterialNameMax);
  m.SetTexturePath(static_cast<qk::DWORD>(longName.size()), longName.c_str());
  m.GetTexturePath(sizeof buf - 1, buf);
  EXPECT_EQ(std::strlen(buf), kMaterialPathMax);
  char small[5] = {};
  m.GetTexturePath(4, small);  // cut at the caller's buffer
  // The explicit length of 5 is needed because the cut copy fills bytes 0 to 4 and leaves no
  // terminating zero.
  EXPECT_EQ(std::string(small, 5), "nnnnn");
  m.SetTextureDirectory(3, "dir");
  m.GetTextureDirectory(sizeof buf - 1, buf);
  EXPECT_STREQ(buf, "dir");
  // An empty text leaves a null pointer, not an empty string. Code that reads the field directly
  // has to expect null.
  m.SetTextureDirectory(0, "");
  EXPECT_EQ(m.TextureDirectory, nullptr);
  m.DisposeData(0);
  EXPECT_EQ(m.Name, nullptr);
  EXPECT_EQ(m.TexturePath, nullptr);
}

TEST(Material, RenderClassesAndComponents) {
  CMaterial m;
  EXPECT_FALSE(m.IsTransparent());
  EXPECT_TRUE(m.RenderAsSolid());
  EXPECT_FALSE(m.RenderAsTransparent());
  EXPECT_FALSE(m.RenderAsAlphaTransparent());
  EXPECT_EQ(m.BlendingFunction, 1u);  // the library's start-up value
  EXPECT_EQ(m.RenderFlags, rfDefault);
  EXPECT_EQ(m.TextureUnit, static_cast<GLenum>(GL_TEXTURE0));
  EXPECT_EQ(m.NormalmapUnit, static_cast<GLenum>(GL_TEXTURE2));
  EXPECT_EQ(m.HeightmapUnit, static_cast<GLenum>(GL_TEXTURE3));
  EXPECT_EQ(m.TextureWrapping, static_cast<GLenum>(GL_REPEAT));
  // Opacity below 1 goes into the diffuse alpha, and is transparent by itself.
  m.Opacity = 0.5f;
  // The class follows Opacity at once, but the diffuse alpha stays 1 until
  // SetTransparentComponents copies the opacity into it.
  EXPECT_TRUE(m.IsTransparent());
  EXPECT_TRUE(m.RenderAsTransparent());
  EXPECT_FLOAT_EQ(m.Diffuse[3], 1.0f);
  m.SetTransparentComponents();
  EXPECT_FLOAT_EQ(m.Diffuse[3], 0.5f);
  m.Opacity = 1.0f;
  // Opacity 1 does not restore an alpha changed earlier. The alpha of 0.5 stays in Diffuse and
  // keeps the material out of the solid class, although its opacity is 1 again.
  m.SetTransparentComponents();  // opacity 1 leaves the alpha
  EXPECT_FLOAT_EQ(m.Diffuse[3], 0.5f);
  EXPECT_FALSE(m.RenderAsSolid());
  // Flags 2 + 4 force the solid class whatever the colours say.
  m.RenderFlags = rfForcedClass | rfSolid;
  // The diffuse alpha is still 0.5 here, so the solid class can come only from the forced flags.
  EXPECT_TRUE(m.RenderAsSolid());
  EXPECT_FALSE(m.RenderAsTransparent());
  m.RenderFlags = rfForcedClass | rfAlphaTransparent | rfTransparent;
  // With the class forced, the flags are taken as they stand: both transparent passes are named,
  // so the material is drawn in both, and solid is not named.
  EXPECT_FALSE(m.RenderAsSolid());
  EXPECT_TRUE(m.RenderAsTransparent());
  EXPECT_TRUE(m.RenderAsAlphaTransparent());
  // Components by code; other codes change nothing.
  const T4GLfloat v = Init4GLfloat(0.1f, 0.2f, 0.3f, 0.4f);
  for (std::uint32_t code : {kComponentColor, kComponentAmbient, kComponentDiffuse, kComponentSpecular,
                             kComponentEmissive})
    m.SetMaterialComponent(code, v);
  // The loop wrote through five codes, and all five fields now hold the value. Two codes that led
  // to one field would leave another field at its default.
  for (const T4GLfloat* f : {&m.Color, &m.Ambient, &m.Diffuse, &m.Specular, &m.Emissive}) ExpectColour(*f, 0.1f, 0.2f, 0.3f, 0.4f);
  CMaterial other;
  // Codes 1 and 7 belong to no component. A fresh material is used so that its default colours
  // show whether anything was written.
  other.SetMaterialComponent(1, v);
  other.SetMaterialComponent(7, v);
  ExpectColour(other.Color, 0.8f, 0.8f, 0.8f, 1.0f);
  ExpectColour(other.Emissive, 0, 0, 0, 1);
}

TEST(Material, TextureOrders) {
  CMaterial m;
  for (std::uint32_t order = 0; order <= 9; ++order) {
    m.SetTextureOrder(order);
    m.SetTextureNormalmapOrder(order);
    m.SetTextureHeightmapOrder(order);
    // Orders 0 to 7 are accepted. 8 and 9 fall back to 0, and the setter does not keep the
    // previous order.
    const std::uint32_t want = order <= 7 ? order : 0;
    EXPECT_EQ(m.TextureUnit, static_cast<GLenum>(GL_TEXTURE0 + want)) << order;
    EXPECT_EQ(m.GetTextureOrder(), want) << order;
    EXPECT_EQ(m.GetTextureNormalmapOrder(), want) << order;
    EXPECT_EQ(m.GetTextureHeightmapOrder(), want) << order;
  }
  // TextureUnit is a public field, so a value can get in without the setter's check. The getter
  // then reports 0 and not 12.
  m.TextureUnit = GL_TEXTURE0 + 12;  // a unit beyond the orders reads as 0
  EXPECT_EQ(m.GetTextureOrder(), 0u);
}

TEST(Material, StateOfANewMaterialAndOfGeometryPasses) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  // This comes after the context is made current and before the first material is applied.
  glviewext::Initialize3DSystem();
  CMaterial m;
  glEnable(GL_TEXTURE_2D);
  // The arguments are the render options, the switch for colour tracking and a bit mask of enabled
  // texture units. Texturing was switched on just before, so that switching it off can be seen.
  m.SetGLMaterial(0, 0, 0xFF);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // A new context starts with an ambient of 0.2, a diffuse of 0.8, a black specular and a
  // shininess of 0. The values read here therefore come from the material.
  ExpectColour(FrontMaterial(GL_AMBIENT), 0.1f, 0.1f, 0.1f, 1);
  ExpectColour(FrontMaterial(GL_DIFFUSE), 1, 1, 1, 1);
  ExpectColour(FrontMaterial(GL_SPECULAR), 1, 1, 1, 1);
  GLfloat shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_FLOAT_EQ(shininess, 65.0f);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));  // no texture: texturing off on its unit
  EXPECT_EQ(m.GetTextureId(), 0u);
  // Colour tracking: the diffuse term follows the colour.
  m.SetGLMaterial(0, 1, 0);
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_EQ(GetInt(GL_COLOR_MATERIAL_PARAMETER), GL_DIFFUSE);
  // Without tracking the diffuse term was 1. Now it is 0.8, the material's Color, which
  // SetGLMaterial also leaves behind as the current colour. Code that wants another colour must
  // set it after this call.
  ExpectColour(FrontMaterial(GL_DIFFUSE), 0.8f, 0.8f, 0.8f, 1);
  T4GLfloat current{};
  glGetFloatv(GL_CURRENT_COLOR, current.v);
  ExpectColour(current, 0.8f, 0.8f, 0.8f, 1);
  // A geometry pass only switches texturing off, with the faults' masks kept.
  glEnable(GL_TEXTURE_2D);
  // Blending is switched off, and shininess and opacity are changed, so that an ordinary pass
  // would leave traces: blending on and a shininess of 10. The geometry pass must leave 65 and no
  // blending.
  glDisable(GL_BLEND);
  m.Shininess = 10;
  m.Opacity = 0.5f;
  // The pass runs with floating-point faults enabled, and the control word is compared before and
  // after. A call that masks faults for its own work has to put them back.
  const std::uint32_t masks = rtbase::EnableFloatExceptions();
  const std::uint32_t before = rtbase::GetFloatControl();
  m.SetGLMaterial(roGeometryOnly, 0, 0xFF);
  EXPECT_EQ(rtbase::GetFloatControl(), before);
  // The earlier masks are restored before the checks go on, so that the changed setting does not
  // reach the tests that follow.
  rtbase::RestoreFloatExceptions(masks);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_FLOAT_EQ(shininess, 65.0f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Material, BlendFunctionsOfTransparentMaterials) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  struct Case {
    // The last four values are the factors OpenGL is expected to report, given apart for colour
    // and alpha because one of the cases sets them differently.
    std::uint32_t format, mode, function;
    GLint srcRgb, dstRgb, srcAlpha, dstAlpha;
  };
  // BlendingFunction decides in the first three cases, even with alpha-only blending, since an RGB
  // image has no alpha of its own. Only RGBA with alpha-only blending ignores it: additive is
  // asked for there, and the fixed separate factors are set.
  for (const Case& c : {Case{kImageFormatRGB, kBlendAllComponents, kBlendFunctionAdditive, GL_SRC_ALPHA, GL_ONE,
                             GL_SRC_ALPHA, GL_ONE},
                        Case{kImageFormatRGB, kBlendAlphaOnly, kBlendFunctionAlpha, GL_SRC_ALPHA,
                             GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                        Case{kImageFormatRGBA, kBlendAllComponents, kBlendFunctionAlpha, GL_SRC_ALPHA,
                             GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                        // Alpha only: the colour as drawn, the alpha blended.
                        Case{kImageFormatRGBA, kBlendAlphaOnly, kBlendFunctionAdditive, GL_ONE, GL_ZERO,
                             GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}}) {
    // No case expects ONE, ONE for both colour and alpha, so factors left from this line or from
    // the round before cannot pass for the material's own.
    glBlendFunc(GL_ONE, GL_ONE);
    CMaterial m;
    m.ImageFormat = c.format;
    m.BlendingMode = c.mode;
    m.BlendingFunction = c.function;
    // The material has no texture, so an opacity below 1 is what makes it transparent and switches
    // blending on.
    m.Opacity = 0.5f;
    m.SetGLMaterial(0, 0, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), c.srcRgb) << c.format << c.mode;
    EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), c.dstRgb) << c.format << c.mode;
    EXPECT_EQ(GetInt(GL_BLEND_SRC_ALPHA), c.srcAlpha) << c.format << c.mode;
    EXPECT_EQ(GetInt(GL_BLEND_DST_ALPHA), c.dstAlpha) << c.format << c.mode;
  }
}

TEST(Material, ArraysOfMaterials) {
  TMaterialArray* none = nullptr;
  // A null array is accepted whatever count is given, so a caller may free an array it never made.
  FreeMaterialsArray(&none, 5);
  EXPECT_EQ(none, nullptr);
  // The colours come in the order colour, diffuse, ambient, specular, emissive. They all differ,
  // so two swapped arguments would show in the checks below.
  TMaterialArray* a = CreateInitializedMaterialsArray(3, InitRGBA(1, 0, 0, 1), InitRGBA(0, 1, 0, 1),
                                                      InitRGBA(0, 0, 1, 1), InitRGBA(0.5f, 0.5f, 0.5f, 1),
                                                      InitRGBA(0.2f, 0, 0, 1), 12.0f);
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 3; ++i) {
    ExpectColour(a[i].Color, 1, 0, 0, 1);
    ExpectColour(a[i].Diffuse, 0, 1, 0, 1);
    ExpectColour(a[i].Ambient, 0, 0, 1, 1);
    ExpectColour(a[i].Emissive, 0.2f, 0, 0, 1);
    EXPECT_FLOAT_EQ(a[i].Shininess, 12.0f);
  }
  a[1].SetName(4, "name");  // owned by that slot, freed with the block
  // The count must be the one the array was made with, because the slots own strings that have to
  // be freed one by one. The variable is set to null afterwards.
  FreeMaterialsArray(&a, 3);
  EXPECT_EQ(a, nullptr);
  TMaterialArray* d = CreateMaterialsArray(2);
  EXPECT_FLOAT_EQ(d[1].Shininess, 65.0f);
  EXPECT_TRUE(d[1].RenderAsSolid());
  FreeMaterialsArray(&d, 2);
}

using MaterialTextures = ImageTest;

TEST_F(MaterialTextures, AlphaTextureMakesTheMaterialTransparentOnceMade) {
  WritePicture(dir_ / "tex.png", ".PNG", 64, 64, 255, 255, 255);
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  CMaterial m;
  // White gives every pixel an alpha of (256 * 255) >> 8 = 255. The picture is fully opaque, so
  // the changes of class below follow from its RGBA format and not from its alpha values.
  ASSERT_TRUE(m.LoadImageFromFile(kMsgHigh, msg_, kImageFormatRGBA, 1.0, P("tex.png").c_str(), nullptr)) << msg_;
  EXPECT_TRUE(m.IsImage());
  EXPECT_FALSE(m.IsTexture());
  EXPECT_TRUE(m.RenderAsSolid());  // before its texture object is made
  // This call turns the loaded image into an OpenGL texture and needs a current context. The
  // render class changes here, so passes sorted before it may put the material in the wrong one.
  m.InitGLTexture(0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ASSERT_TRUE(m.IsTexture());
  EXPECT_TRUE(m.IsAlphaTransparentTexture());
  EXPECT_TRUE(m.IsTransparent());
  EXPECT_FALSE(m.RenderAsSolid());
  EXPECT_TRUE(m.RenderAsTransparent());
  EXPECT_TRUE(m.RenderAsAlphaTransparent());
  // Alpha only: none of the three passes by the default flags.
  m.BlendingMode = kBlendAlphaOnly;
  EXPECT_FALSE(m.RenderAsSolid());
  EXPECT_FALSE(m.RenderAsTransparent());
  EXPECT_FALSE(m.RenderAsAlphaTransparent());
  // The texture is bound where its unit is enabled, with a valid
  // magnification filter for the mipmapped minification.
  const GLuint name = m.GetTextureId();
  // The binding is cleared first, so that the name read back below must have been bound by
  // SetGLMaterial.
  glBindTexture(GL_TEXTURE_2D, 0);
  m.SetGLMaterial(0, 0, 1u << 0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(name));
  EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), static_cast<GLint>(name));
  GLint v = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
  EXPECT_EQ(v, GL_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
  EXPECT_EQ(v, GL_LINEAR_MIPMAP_LINEAR);
  // Bit 1 stands for unit 1, but this material uses unit 0. Its texture is left out and texturing
  // on its unit is switched off.
  m.SetGLMaterial(0, 0, 1u << 1);  // its unit not enabled
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // No texture manager was set, so the texture belongs to this material alone. DisposeData deletes
  // it, which needs the context, and gives the image back to the cache.
  m.DisposeData(0);
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_EQ(m.Image, nullptr);
  EXPECT_EQ(ImageManager.count, before_);
}

TEST_F(MaterialTextures, FailedLoadsEmptyTheirPaths) {
  CMaterial m;
  // A failed load leaves no path behind, so a path that is set cannot be taken for a loaded image.
  // The same holds for the mask and the normal map below.
  EXPECT_FALSE(m.LoadImageFromFile(kMsgHigh, msg_, 0, 1.0, P("none.png").c_str(), nullptr));
  EXPECT_EQ(m.TexturePath, nullptr);
  EXPECT_NE(std::string(msg_).find("Soubor nenalezen"_cz), std::string::npos);
  EXPECT_FALSE(m.LoadMaskImageFromFile(kMsgHigh, msg_, 1, 1.0, P("none.png").c_str(), P("m.png").c_str(), nullptr));
  EXPECT_EQ(m.TexturePath, nullptr);
  EXPECT_EQ(m.TextureMaskPath, nullptr);
  EXPECT_FALSE(m.LoadNormalmapImageFromFile(kMsgHigh, msg_, P("n.png").c_str(), nullptr));
  EXPECT_EQ(m.NormalmapPath, nullptr);
  EXPECT_FALSE(m.IsBumpmapImage());
}

TEST_F(MaterialTextures, SharedTextureNamesAndInjectedContent) {
  WritePicture(dir_ / "tex.png", ".PNG", 64, 64, 0, 128, 255);
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  // Destruction runs in reverse order: the materials first, then the manager whose textures they
  // share, then the context.
  CTextureManager textures;
  CMaterial a, b;
  for (CMaterial* m : {&a, &b}) {
    // The manager is set before InitGLTexture, which then takes a shared texture from it instead
    // of making a private one.
    m->SetTextureManager(&textures);
    ASSERT_TRUE(m->LoadImageFromFile(kMsgHigh, msg_, kImageFormatRGB, 1.0, P("tex.png").c_str(), nullptr)) << msg_;
  }
  a.SetName(1, "a");
  // The wrapping differs on purpose. Textures are shared by image and filter, so b still gets the
  // texture made for a, with the wrapping of a.
  b.SetTextureWrapping(GL_CLAMP_TO_EDGE);
  a.InitGLTexture(0);
  b.InitGLTexture(0);
  ASSERT_TRUE(a.IsSharedTexture());
  EXPECT_EQ(a.GetTextureId(), b.GetTextureId());
  EXPECT_EQ(textures.count, 1u);
  // The two references are those of the two materials. The shared texture adds none to the image.
  EXPECT_EQ(a.Image->RefCount, 2);
  // A copy has fresh strings and nothing of the source's references.
  CMaterial copy;
  copy.InjectContent(&a, 0);
  char buf[64] = {};
  copy.GetName(63, buf);
  EXPECT_STREQ(buf, "a");
  // The strings are copied into new memory, so both materials can free their own.
  EXPECT_NE(copy.Name, a.Name);
  EXPECT_EQ(copy.Image, nullptr);
  EXPECT_EQ(copy.SharedTexture, nullptr);
  // The copy does not even keep the manager. A caller that wants the copy textured has to set the
  // manager and load the image again.
  EXPECT_EQ(copy.TextureManager, nullptr);
  copy.DisposeData(0);  // gives nothing of a's back
  EXPECT_EQ(a.Image->RefCount, 2);
  // A move takes the references; the source keeps its name and paths.
  CMaterial moved;
  // The pointer is kept because the move sets a.Image to null, and the reference count is still to
  // be checked.
  CImageTreeElem* image = a.Image;
  moved.InjectContent(&a, 1);
  EXPECT_EQ(moved.Image, image);
  EXPECT_NE(moved.SharedTexture, nullptr);
  EXPECT_EQ(a.Image, nullptr);
  EXPECT_EQ(a.SharedTexture, nullptr);
  a.GetName(63, buf);
  EXPECT_STREQ(buf, "a");
  char path[kMaterialPathMax + 1] = {};
  a.GetTexturePath(kMaterialPathMax, path);
  EXPECT_EQ(std::string(path), P("tex.png"));
  // A move hands the reference over and neither takes nor gives one. With b's own, the count stays
  // at 2.
  EXPECT_EQ(image->RefCount, 2);
  // moved and b hold the references, while a has just its strings left. After all three calls the
  // manager and the cache must be empty.
  moved.DisposeData(0);
  b.DisposeData(0);
  a.DisposeData(0);
  EXPECT_EQ(textures.count, 0u);
  EXPECT_EQ(ImageManager.count, before_);
}

TEST_F(MaterialTextures, AlphaOnlyQuadOverRed) {
  // A white picture whose mask fades from black (left) to white (right).
  WritePicture(dir_ / "white.png", ".PNG", 64, 64, 255, 255, 255);
  {
    // WritePicture fills a picture with a single colour, so the fade is built here as a 24-bit
    // bitmap by hand.
    img_dlg::TPackedBitmap* bm = img_dlg::AllocPackedBitmap(64, 64, 24);
    for (std::uint32_t y = 0; y < 64; ++y) {
      // Rows are stepped by the bitmap's own line length and not by 64 * 3, because lines may be
      // padded. The size_t makes the product wide enough for the pointer arithmetic.
      std::uint8_t* row = img_dlg::GetBitmapAddr(bm) + std::size_t{img_dlg::GetBPL(bm)} * y;
      for (std::uint32_t x = 0; x < 64; ++x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<std::uint8_t>(x * 4);
    }
    vstream::CFileStream s;
    ASSERT_TRUE(s.Open((dir_ / "fade.png").string(), vstream::CFileStream::omCreate));
    char m[128] = {};
    ASSERT_TRUE(img_dlg::SaveImage(&s, img_dlg::kIdHigh, ".PNG", bm, img_dlg::kCompressNone, 127, m));
    // The stream is finished before the file is read back as the mask below, so that all of it is
    // on disk by then.
    s.Done();
    rtbase::StorageFree(bm);
  }
  qkgl_test::OffscreenContext gl(64, 64);
  ASSERT_TRUE(gl.Current());
  CMaterial m;
  ASSERT_TRUE(m.LoadMaskImageFromFile(kMsgHigh, msg_, kImageFormatRGBA, 1.0, P("white.png").c_str(),
                                      P("fade.png").c_str(), nullptr))
      << msg_;
  m.BlendingMode = kBlendAlphaOnly;
  // Nearest filtering without mipmaps keeps interpolation out of the picture. Both are chosen
  // before InitGLTexture makes the texture.
  m.SetTextureFiltering(kFilterNearest);
  m.SetMipmapping(0);
  m.InitGLTexture(0);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The texture is multiplied by the current colour. White texels therefore show that colour
  // unchanged.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  m.SetGLMaterial(0, 1, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Lighting and colour are set after SetGLMaterial, because with tracking on that call replaces
  // the current colour with the material's own.
  glDisable(GL_LIGHTING);
  glColor4f(0.2f, 0.4f, 1.0f, 1.0f);
  // The left half of the frame: the quad over the red background.
  m.GLRenderTexturedQuadXYZ(-1, -1, 0, -1, 1, 0, 0, 1, 0, 0, -1, 0, 1, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The colour factors are ONE and ZERO, so the quad covers the red fully in spite of its fading
  // mask. With ordinary alpha blending the red would shine through on the left.
  qkgl_test::ExpectGolden3D("material_alpha_only", gl.Frame());
  m.DisposeData(0);
}

}  // namespace
