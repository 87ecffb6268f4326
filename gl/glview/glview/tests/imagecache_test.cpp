// The image and texture caches with real PNG and JPEG files: keys by file,
// format, gamma and mask, the sizes of the texture sources, the messages,
// masks, shared texture objects and loads from several threads at once.
#include "glview/imagecache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "image_fixture.h"
#include "qk/cp1250.h"
#include "qkgl/gltest.h"
#include "utilkit/sysmsg.h"
#include "w32/errors.h"
#include "w32/resource.h"

namespace {

using namespace glview_tests;
using ImageCache = ImageTest;

// A 2 x 2 BMP file (bottom row blue, red; top row green, white) and a
// white one as its mask, in the test program's resources.
const unsigned char kTinyBmp[] = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
    0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
const unsigned char kWhiteBmp[] = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,
    0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    255, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0};
// Ids 300 and 301 are the image and the mask the first test asks for, under the type name
// PNGBINARY. Id 399 must stay absent, because the same test uses it as the resource that cannot be
// found.
const w32::ResourceEntry kResources[] = {
    {0, 300, nullptr, kTinyBmp, sizeof kTinyBmp, u"PNGBINARY"},
    {0, 301, nullptr, kWhiteBmp, sizeof kWhiteBmp, u"PNGBINARY"},
};
// No test names this object. It takes part through its construction at namespace scope, which
// happens before the tests run, so it is not dead code just because nothing refers to it.
const w32::ResourceTable kResourceTable(kResources);

TEST_F(ImageCache, ImagesFromTheModulesResources) {
  // The address of the table itself picks the module, so the lookup goes to the binary that holds
  // these tests, whichever one that is.
  const w32::HMODULE self = w32::ModuleOfAddress(kResources);
  CImageTreeElem* a = ImageManager.LoadImageFromResource(kMsgHigh, msg_, kImageFormatRGB, 1.0, self, 9,
                                                         "PNGBINARY", 300);
  ASSERT_NE(a, nullptr) << msg_;
  // The 2 x 2 picture is enlarged to 64 x 64, the same lower bound that the 32 x 32 case of
  // TextureSourceSizes meets. The block as read keeps its width of 2.
  EXPECT_EQ(a->TextureWidth, 64);
  EXPECT_EQ(a->UnscaledWidth, 2);
  // Bottom row first: blue, red.
  EXPECT_EQ(a->UnscaledPixels[2], 255);
  // An RGB pixel takes three bytes, so byte 2 is the blue of the first pixel and byte 3 the red of
  // the second. The pair would fail if the blue-first order of a BMP were passed on unchanged.
  EXPECT_EQ(a->UnscaledPixels[3], 255);
  // The key is copied because the element belongs to the cache. For a resource, Path holds a key
  // built from the request, with the resource id at its end, instead of a file name.
  const std::string key = a->Path;
  EXPECT_EQ(key.rfind("RESOURCE ", 0), 0u) << key;
  EXPECT_EQ(key.substr(key.size() - 4), " 300");
  // The same request finds the cached element and takes a second reference to it. That is why a
  // and again are both disposed of below, although they are one element.
  CImageTreeElem* again = ImageManager.LoadImageFromResource(kMsgHigh, msg_, kImageFormatRGB, 1.0, self, 9,
                                                             "PNGBINARY", 300);
  EXPECT_EQ(again, a);
  CImageTreeElem* masked = ImageManager.LoadMaskImageFromResource(kMsgHigh, msg_, kImageFormatRGBA, 1.0, self, 9,
                                                                  "PNGBINARY", 300, 301);
  ASSERT_NE(masked, nullptr) << msg_;
  // Without the mask, the alpha would come from the picture's own intensity. Pure blue gives (26 *
  // 255) >> 8 = 25, so 255 here has to come from the mask.
  EXPECT_EQ(masked->TexturePixels[3], 255);  // the white mask: opaque
  EXPECT_EQ(ImageManager.LoadImageFromResource(kMsgHigh, msg_, 0, 1.0, self, 9, "PNGBINARY", 399), nullptr);
  EXPECT_NE(msg_[0], 0);
  // DisposeElement takes the address of the variable, gives back one reference and sets the
  // variable to null. The count returns to before_ when the last reference to each element is
  // gone.
  ImageManager.DisposeElement(&a);
  ImageManager.DisposeElement(&again);
  ImageManager.DisposeElement(&masked);
  EXPECT_EQ(ImageManager.count, before_);
}

TEST_F(ImageCache, OneEntryPerFileFormatAndGamma) {
  WritePicture(dir_ / "pic.png", ".PNG", 100, 40, 255, 0, 0);
  CImageTreeElem* a = Load(P("pic.png"));
  ASSERT_NE(a, nullptr) << msg_;
  std::string upper = P("pic.png");
  // The cast to unsigned char is needed because toupper is undefined for negative values, and a
  // path may hold bytes above 127 where char is signed.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  CImageTreeElem* b = Load(upper);  // the same file by another case of its name
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->RefCount, 2);
  // Format and gamma are part of the key, so the same file gives a new element for each of these
  // two requests, with pixels of its own.
  CImageTreeElem* rgba = Load(P("pic.png"), kImageFormatRGBA);
  CImageTreeElem* gamma = Load(P("pic.png"), kImageFormatRGB, 2.0);
  ASSERT_NE(rgba, nullptr);
  ASSERT_NE(gamma, nullptr);
  EXPECT_NE(rgba, a);
  EXPECT_NE(gamma, a);
  // Four loads leave three entries: a and b share one, and rgba and gamma have one each.
  EXPECT_EQ(ImageManager.count, before_ + 3);
  // 100 x 40 becomes 128 x 64; the block as read stays beside it.
  EXPECT_EQ(a->TextureWidth, 128);
  EXPECT_EQ(a->TextureHeight, 64);
  EXPECT_EQ(a->UnscaledWidth, 100);
  EXPECT_EQ(a->UnscaledHeight, 40);
  // The picture had to be scaled, so two blocks exist: the pixels as read and the power-of-two
  // copy for the texture. When no scaling is needed, both pointers name one block.
  EXPECT_NE(a->UnscaledPixels, a->TexturePixels);
  EXPECT_EQ(a->TexturePixels[0], 255);
  EXPECT_EQ(a->TexturePixels[1], 0);
  // RGBA: four bytes a pixel, alpha the intensity of pure red.
  EXPECT_EQ(rgba->TexturePixels[4 * 130], 255);
  // Pixel 130 of a texture 128 wide is column 2 of row 1, away from the edges. Its alpha is 19635
  // >> 8 = 76.
  EXPECT_EQ(rgba->TexturePixels[4 * 130 + 3], (77 * 255) >> 8);
  // Giving b back leaves the element alive for a, with one reference. The element leaves the cache
  // when a is given back too.
  ImageManager.DisposeElement(&b);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(a->RefCount, 1);
  ImageManager.DisposeElement(&a);
  ImageManager.DisposeElement(&rgba);
  ImageManager.DisposeElement(&gamma);
  EXPECT_EQ(ImageManager.count, before_);
  ImageManager.DisposeElement(&a);  // a null variable does nothing
}

// This limits the case-blind lookup of the test above: when both spellings exist, the exact name
// wins. The test needs a file system that tells case apart, since otherwise the second
// WritePicture would overwrite the first file.
TEST_F(ImageCache, NamesDifferingOnlyInCaseAreTwoFiles) {
  WritePicture(dir_ / "a.png", ".PNG", 64, 64, 0, 255, 0);
  WritePicture(dir_ / "A.png", ".PNG", 64, 64, 0, 0, 255);
  CImageTreeElem* lower = Load(P("a.png"));
  CImageTreeElem* upper = Load(P("A.png"));
  ASSERT_NE(lower, nullptr) << msg_;
  ASSERT_NE(upper, nullptr) << msg_;
  EXPECT_NE(lower, upper);
  // Byte 1 is green and byte 2 is blue, so each element is shown to hold the pixels of its own
  // file and not just a different address.
  EXPECT_EQ(lower->TexturePixels[1], 255);
  EXPECT_EQ(upper->TexturePixels[2], 255);
  ImageManager.DisposeElement(&lower);
  ImageManager.DisposeElement(&upper);
  EXPECT_EQ(ImageManager.count, before_);
}

TEST_F(ImageCache, TextureSourceSizes) {
  // tw and th are the expected texture size. oneBlock says whether the unscaled and the texture
  // pointer are expected to be equal.
  struct Case {
    const char* name;
    const char* type;
    std::uint32_t w, h;
    std::int32_t tw, th;
    bool oneBlock;
  };
  // Sides go up to the next power of two, with 64 as the smallest and 1024 as the largest: 32
  // gives 64, 100 gives 128 and 3000 gives 1024. A picture whose sides already fit, such as 256 x
  // 128, is used as it is.
  for (const Case& c : {Case{"small.png", ".PNG", 32, 32, 64, 64, false},
                        Case{"pow.png", ".PNG", 256, 128, 256, 128, true},
                        Case{"photo.jpg", ".JPG", 100, 40, 128, 64, false},
                        Case{"pow.jpg", ".JPG", 64, 1024, 64, 1024, true},
                        // Beyond the largest texture: no unscaled copy is kept.
                        Case{"wide.png", ".PNG", 3000, 512, 1024, 512, true}}) {
    WriteFile(dir_ / c.name, c.type, c.w, c.h, 10, 200, 30);
    CImageTreeElem* e = Load(P(c.name));
    ASSERT_NE(e, nullptr) << c.name << ": " << msg_;
    EXPECT_EQ(e->TextureWidth, c.tw) << c.name;
    EXPECT_EQ(e->TextureHeight, c.th) << c.name;
    EXPECT_EQ(e->UnscaledPixels == e->TexturePixels, c.oneBlock) << c.name;
    // The width as read is checked just where a separate block exists. In the 3000 pixel case the
    // one block left is 1024 wide.
    if (!c.oneBlock) {
      EXPECT_EQ(e->UnscaledWidth, static_cast<std::int32_t>(c.w)) << c.name;
    }
    // The colour survives (JPEG within its loss).
    EXPECT_NEAR(e->TexturePixels[1], 200, 8) << c.name;
    ImageManager.DisposeElement(&e);
  }
  EXPECT_EQ(ImageManager.count, before_);
}

TEST_F(ImageCache, MessagesOfMissingFilesAndRefusedMasks) {
  const std::string missing = P("none.png");
  EXPECT_EQ(Load(missing), nullptr);
  // The message names the path in upper case, so the expected text is folded in the same way
  // before the comparison.
  std::string want = missing;
  for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(std::string(msg_), want + " " + "Soubor nenalezen"_cz);
  // An empty path adds the text to what the buffer holds.
  std::strcpy(msg_, "x: ");
  // With no path to name, the text is appended to the buffer instead of replacing it. A caller
  // therefore has to pass a terminated string in the buffer.
  EXPECT_EQ(ImageManager.LoadImageFromFile(kMsgHigh, msg_, 0, 1.0, "", nullptr), nullptr);
  EXPECT_EQ(std::string(msg_), std::string("x: ") + "Soubor nenalezen"_cz);
  // A mask needs an alpha channel to replace.
  WritePicture(dir_ / "img.png", ".PNG", 64, 64, 200, 200, 200);
  WritePicture(dir_ / "mask.png", ".PNG", 32, 32, 0, 0, 0);
  // RGB has three bytes a pixel and no alpha for the mask to replace, so the request is refused
  // although both files exist. The count below shows that the source image is not left behind in
  // the cache.
  EXPECT_EQ(ImageManager.LoadMaskImageFromFile(kMsgHigh, msg_, kImageFormatRGB, 1.0, P("img.png").c_str(),
                                               P("mask.png").c_str(), nullptr),
            nullptr);
  EXPECT_EQ(std::string(msg_), "Zdrojový obraz textury nemá alpha kanál, který by mohl být nahrazen"_cz);
  EXPECT_EQ(ImageManager.count, before_);
  // A missing mask is named.
  EXPECT_EQ(ImageManager.LoadMaskImageFromFile(kMsgHigh, msg_, kImageFormatRGBA, 1.0, P("img.png").c_str(),
                                               P("nomask.png").c_str(), nullptr),
            nullptr);
  // The image itself loads here and the mask fails. The message has to name the mask file, so that
  // the user knows which of the two is missing.
  EXPECT_NE(std::string(msg_).find("NOMASK.PNG Soubor nenalezen"_cz), std::string::npos) << msg_;
  // A file that is no picture gives the reader's message and caches nothing.
  { std::FILE* f = std::fopen(P("bad.png").c_str(), "wb"); std::fputs("not a picture", f); std::fclose(f); }
  EXPECT_EQ(Load(P("bad.png")), nullptr);
  EXPECT_NE(msg_[0], 0);
  EXPECT_EQ(ImageManager.count, before_);
}

TEST_F(ImageCache, APathTooLongForTheCacheIsRefusedWithItsReason) {
  char reason[512];
  utilkit::GetSystemErrorText(w32::ERROR_FILENAME_EXCED_RANGE, 511, reason);
  // An empty system text would make the comparisons below pass with an empty message as well, so
  // the test stops here in that case.
  ASSERT_NE(reason[0], 0);
  // The image exists, so in the mask calls below the length of the mask's path is the one thing
  // that can fail.
  WritePicture(dir_ / "img.png", ".PNG", 8, 8, 200, 200, 200);
  // 259 characters fit; 260 and more do not, as image or as mask.
  for (std::size_t chars : {260u, 300u}) {
    SCOPED_TRACE(chars);
    // The slash counts as one character: 1 + 259 gives exactly 260, the first length that is
    // refused.
    const std::string longPath = "/" + std::string(chars - 1, 'p');
    EXPECT_EQ(ImageManager.LoadImageFromFile(kMsgHigh, msg_, 0, 1.0, longPath.c_str(), nullptr), nullptr);
    EXPECT_EQ(std::string(msg_), reason);
    EXPECT_EQ(ImageManager.LoadMaskImageFromFile(kMsgHigh, msg_, kImageFormatRGBA, 1.0, P("img.png").c_str(),
                                                 longPath.c_str(), nullptr),
              nullptr);
    EXPECT_EQ(std::string(msg_), reason);
  }
  // 1 + 258 gives 259 characters. This path passes the length check and fails later because no
  // such file exists, which the different message proves.
  const std::string fits = "/" + std::string(258, 'p');
  EXPECT_EQ(ImageManager.LoadImageFromFile(kMsgHigh, msg_, 0, 1.0, fits.c_str(), nullptr), nullptr);
  EXPECT_NE(std::string(msg_).find("Soubor nenalezen"_cz), std::string::npos) << msg_;
  EXPECT_EQ(ImageManager.count, before_);
}

TEST_F(ImageCache, MaskGivesTheAlphaOfTheTextureOnly) {
  WritePicture(dir_ / "img.png", ".PNG", 100, 40, 200, 100, 50);
  WritePicture(dir_ / "mask.png", ".PNG", 50, 20, 255, 255, 255);
  // The mask is 50 x 20 and the image 100 x 40, so their sizes need not agree. The image's own
  // intensity would give an alpha of 32000 >> 8 = 125, well apart from the 255 of the mask.
  CImageTreeElem* e = ImageManager.LoadMaskImageFromFile(kMsgHigh, msg_, kImageFormatRGBA, 1.0,
                                                         P("img.png").c_str(), P("mask.png").c_str(), nullptr);
  ASSERT_NE(e, nullptr) << msg_;
  EXPECT_EQ(e->TextureWidth, 128);
  EXPECT_EQ(e->TexturePixels[3], 255);  // white mask: opaque
  EXPECT_EQ(e->TexturePixels[0], 200);
  // The block as read keeps the alpha from its own intensity.
  EXPECT_EQ(e->UnscaledPixels[3], (77 * 200 + 153 * 100 + 26 * 50) >> 8);
  // The mask is part of the key.
  CImageTreeElem* plain = Load(P("img.png"), kImageFormatRGBA);
  // The same file, format and gamma without a mask must not return the masked element, or its
  // alpha would turn up in plain textures.
  EXPECT_NE(plain, e);
  ImageManager.DisposeElement(&e);
  ImageManager.DisposeElement(&plain);
  EXPECT_EQ(ImageManager.count, before_);
}

TEST_F(ImageCache, BareNamesAreFoundThroughTheRedirection) {
  fs::create_directories(dir_ / "pictures");
  WritePicture(dir_ / "pictures" / "found.png", ".PNG", 64, 64, 9, 9, 9);
  {
    std::FILE* f = std::fopen(P("app.red").c_str(), "wb");
    std::fputs("*.png = pictures\n", f);
    std::fclose(f);
  }
  FIOR::CRed2A red;
  red.Load(kImagePathHigh, P("app.red").c_str());
  CImageTreeElem* e = ImageManager.LoadImageFromFile(kMsgHigh, msg_, 0, 1.0, "found.png", &red);
  ASSERT_NE(e, nullptr) << msg_;
  // Path holds the full path of the file that was found, not the bare name asked for. canonical
  // resolves links in the test folder, so both sides are compared in the same form.
  EXPECT_EQ(std::string(e->Path), fs::canonical(dir_ / "pictures" / "found.png").string());
  // A name with a folder is taken as it is.
  EXPECT_EQ(ImageManager.LoadImageFromFile(kMsgHigh, msg_, 0, 1.0, "sub\\found.png", &red), nullptr);
  EXPECT_EQ(std::string(msg_), std::string("SUB\\FOUND.PNG ") + "Soubor nenalezen"_cz);
  ImageManager.DisposeElement(&e);
}

TEST_F(ImageCache, ThreadsLoadingTheSameImagesLoadEachOnce) {
  constexpr int kImages = 10, kThreads = 8;
  for (int i = 0; i < kImages; ++i)
    WritePicture(dir_ / ("t" + std::to_string(i) + ".png"), ".PNG", 64 + i, 64, static_cast<std::uint8_t>(i), 0, 0);
  // All rows are sized before the threads start. Each thread writes to its own row, so the results
  // need no lock and no vector grows meanwhile.
  std::vector<std::vector<CImageTreeElem*>> got(kThreads, std::vector<CImageTreeElem*>(kImages));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread has its own message buffer, because the fixture's msg_ would be written by
      // several threads at once.
      char msg[kMsgHigh + 1] = {};
      for (int k = 0; k < kImages; ++k) {
        // Each thread starts at another image and wraps round: thread 7 takes 7, 8, 9, 0 and so
        // on. Loads of different images and of the same image therefore overlap.
        const int i = (k + t) % kImages;
        const std::string p = P(("t" + std::to_string(i) + ".png").c_str());
        got[t][i] = ImageManager.LoadImageFromFile(kMsgHigh, msg, 0, 1.0, p.c_str(), nullptr);
      }
    });
  for (auto& th : threads) th.join();
  // 80 loads leave ten entries. A lookup and an insertion that were not one step under a lock
  // could add an image twice.
  EXPECT_EQ(ImageManager.count, before_ + kImages);
  for (int i = 0; i < kImages; ++i) {
    ASSERT_NE(got[0][i], nullptr) << i;
    // Eight threads hold each element, so eight disposals are due for it. A lost update of the
    // count would show here or in the final count.
    EXPECT_EQ(got[0][i]->RefCount, kThreads) << i;
    EXPECT_EQ(got[0][i]->TexturePixels[0], i) << i;
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t][i], got[0][i]) << i;
  }
  for (auto& row : got)
    for (CImageTreeElem*& e : row) ImageManager.DisposeElement(&e);
  EXPECT_EQ(ImageManager.count, before_);
}

TEST_F(ImageCache, TexturesSharedPerImageAndFilter) {
  WritePicture(dir_ / "tex.png", ".PNG", 64, 64, 1, 2, 3);
  CImageTreeElem* image = Load(P("tex.png"));
  ASSERT_NE(image, nullptr) << msg_;
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  // The manager is declared after the context and so is destroyed before it, while OpenGL calls
  // can still delete textures.
  CTextureManager textures;
  EXPECT_EQ(textures.InitializeGLTexture(nullptr, GL_REPEAT, GL_LINEAR, 0), nullptr);
  CTextureTreeElem* first = textures.InitializeGLTexture(image, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The second material's wrapping and mipmapping are not asked.
  CTextureTreeElem* second = textures.InitializeGLTexture(image, GL_CLAMP_TO_EDGE, GL_LINEAR_MIPMAP_LINEAR, 0);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->RefCount, 2);
  // The name is kept in a local variable because first is null after its disposal, and glIsTexture
  // still has to be asked about it.
  const GLuint name = first->TextureName;
  ASSERT_NE(name, 0u);
  glBindTexture(GL_TEXTURE_2D, name);
  GLint v = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
  EXPECT_EQ(v, GL_REPEAT);
  // OpenGL accepts no mipmap filter for magnification, so the mipmapped choice has to become
  // GL_LINEAR here.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
  EXPECT_EQ(v, GL_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
  EXPECT_EQ(v, GL_LINEAR_MIPMAP_LINEAR);
  // Level 6 of a texture 64 wide is 64 >> 6 = 1 pixel wide, so a width of 1 shows that the chain
  // is complete.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 6, GL_TEXTURE_WIDTH, &v);  // the chain down to 1 x 1
  EXPECT_EQ(v, 1);
  // Another filter is another texture.
  CTextureTreeElem* nearest = textures.InitializeGLTexture(image, GL_REPEAT, GL_NEAREST, 0);
  EXPECT_NE(nearest, first);
  // One of the two references goes, and the OpenGL object stays until first is given back as well.
  textures.DisposeElement(&second);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(glIsTexture(name));
  textures.DisposeElement(&first);
  EXPECT_FALSE(glIsTexture(name));
  const GLuint nearestName = nearest->TextureName;
  // DisposeData also removes textures that still have references. The name of nearest is read
  // beforehand, because its element belongs to the manager being emptied.
  textures.DisposeData();
  EXPECT_EQ(textures.count, 0u);
  EXPECT_FALSE(glIsTexture(nearestName));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ImageManager.DisposeElement(&image);
}

}  // namespace
