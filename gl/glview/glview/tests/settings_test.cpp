// Start-up values, keyword tables, message texts, run-once initialisers and
// the render information.
#include "glview/glsettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "glmodel/model.h"
#include "globject/meshobject.h"
#include "glshader/shader.h"
#include "glstream/stream.h"
#include "glview/renderinfo.h"
#include "glview_/texts.h"
#include "glviewext/glviewext.h"
#include "qk/cp1250.h"
#include "qkgl/gltest.h"
#include "qkgl/wglfont.h"
#include "views/vgr.h"
#include "w32/module.h"

namespace {

using namespace glview;

// This test calls no initialiser itself and reads process-wide globals, so a test that ran earlier
// and left one of them changed would make it fail.
TEST(GlSettings, StartUpValues) {
  EXPECT_EQ(initDepthBits, 24);
  EXPECT_EQ(initStencilBits, 8);
  EXPECT_EQ(initViewAngle, 45.0f);
  EXPECT_EQ(initEyeDistanceFactor, 1.0f);
  EXPECT_EQ(initEnableLineSmooth, 1);
  EXPECT_EQ(initShadowVolumeFrontCapPolygonOffset, 5.0f);
  EXPECT_EQ(BlendingFunction.load(), 1u);
  ASSERT_NE(HThisDLLInstance, nullptr);
  // The buffer starts zeroed and the call must return a non-zero length, so the string built from
  // it below is terminated and not empty.
  char file[512] = {};
  ASSERT_GT(w32::GetModuleFileNameA(HThisDLLInstance, file, sizeof file), 0u);
  EXPECT_TRUE(std::string(file).ends_with("/libglview.so")) << file;
  std::lock_guard<std::recursive_mutex> a(ImageCS), b(ImageCS);  // re-entrant
}

// N, K and C are deduced from the arrays, so a table of the wrong size shows up as a failed
// expectation. For "linear" and "nearest" the joined text is "linear;nearest", 14 characters, so N
// must be 15 with the terminator.
template <std::size_t N, std::size_t K, std::size_t C>
void ExpectTable(const std::array<char, N>& joined, const std::array<TKeywordSlot, K>& slots,
                 const std::array<std::uint32_t, C>& codes, const std::vector<std::string>& names) {
  std::string want;
  for (std::size_t i = 0; i < names.size(); ++i) want += (i ? ";" : "") + names[i];
  EXPECT_EQ(std::string(joined.data()), want);
  EXPECT_EQ(N, want.size() + 1);  // capacity exactly the text
  // These two stop the helper before the loop, which indexes names and codes by the slot count.
  // They leave only this helper; the caller goes on to its next table.
  ASSERT_EQ(K, names.size());
  ASSERT_EQ(C, names.size());
  for (std::size_t i = 0; i < K; ++i) {
    TKeywordSlot slot{};
    // The copy has no bound of its own: a name must fit the 32 bytes of a slot, and one shorter
    // than that keeps a zero behind it.
    std::memcpy(slot.data(), names[i].data(), names[i].size());
    EXPECT_EQ(slots[i], slot) << names[i];  // the name, then zeros to 32 bytes
    // A keyword's code is its position, so reordering the names changes their codes.
    EXPECT_EQ(codes[i], i);
  }
}

TEST(GlSettings, KeywordTables) {
  ExpectTable(SelectionModeString, SelectionModeStringArray, SelectionModeCardArray,
              {"normal", "bounding_box", "skip"});
  // The Gr table appends its extra name at the end, so the shared names keep their codes: "skip"
  // is 2 in both tables and "automatic" gets 3.
  ExpectTable(SelectionModeStringGr, SelectionModeStringArrayGr, SelectionModeCardArrayGr,
              {"normal", "bounding_box", "skip", "automatic"});
  ExpectTable(BoundingBoxModeString, BoundingBoxModeStringArray, BoundingBoxModeCardArray,
              {"oriented", "axis_aligned"});
  ExpectTable(BoundingBoxModeStringGr, BoundingBoxModeStringArrayGr, BoundingBoxModeCardArrayGr,
              {"oriented", "axis_aligned", "automatic"});
  ExpectTable(BlendingModeString, BlendingModeStringArray, BlendingModeCardArray, {"all_components", "alpha_only"});
  ExpectTable(TextureFilterString, TextureFilterStringArray, TextureFilterCardArray, {"linear", "nearest"});
  ExpectTable(ImageFormatString, ImageFormatStringArray, ImageFormatCardArray, {"rgb", "rgba"});
  static_assert(sizeof(TKeywordSlot) == 32);
}

// M counts the terminator, so the text proper is M - 1 bytes and must fill the array exactly.
template <std::size_t M>
void ExpectText(const std::array<char, M>& text, const char* cp1250) {
  constexpr std::size_t N = M - 1;
  EXPECT_EQ(std::strlen(cp1250), N);
  EXPECT_EQ(std::string(text.data(), N), std::string(cp1250)) << cp1250;
  EXPECT_EQ(text[N], '\0');
}

// A hex escape takes in every hex digit that follows it. The first literal is therefore split
// after \xF8, or the "e" of the next letters would become part of the escape.
TEST(GlSettings, MessageTextsByteForByte) {
  // Some texts as bytes of code page 1250 (0xF8 ř, 0xE1 á, 0xED í, 0xE9 é, 0xE8 č).
  ExpectText(glview_::_Cannot_convert_image, "Nelze p\xF8" "ev\xE9st soubor do OpenGL form\xE1tu");
  ExpectText(glview_::_Identifier_too_long, "P\xF8\xEDli\x9A dlouh\xFD identifik\xE1tor");
  ExpectText(glview_::_to_cardinal_number, " na cel\xE9 \xE8\xEDslo");
  ExpectText(glview_::_File, "Soubor : ");
  ExpectText(glview_::txPNGBINARY, "PNGBINARY");
  // Every text, as the table has it.
  struct Case {
    const char* got;
    std::size_t capacity;
    const char* want;
  };
// Each entry of the message list becomes one Case: the name picks the array in glview_, and the
// third argument with _cz pasted on names the expected text. A message added to the list is thus
// compared without further code here.
#define GLVIEW_CASE(name, capacity, text) Case{glview_::name.data(), capacity, text##_cz},
  const Case all[] = {GLVIEW_MESSAGES(GLVIEW_CASE)};
#undef GLVIEW_CASE
  // This count has to be raised or lowered together with the list.
  EXPECT_EQ(std::size(all), 44u);
  for (const Case& c : all) {
    EXPECT_EQ(std::strlen(c.got), c.capacity) << c.want;
    EXPECT_STREQ(c.got, c.want);
  }
}

TEST(GlSettings, RunOnceInitialisers) {
  // The counters run for the whole process and other tests also start the library, so the checks
  // compare with values taken here instead of with zero.
  const qk::DWORD before = InitCallCount();
  // glviewext first initialises glview, whose call back into glviewext stops
  // at once (as do the calls back from the modules glview starts).
  glviewext::Init_();
  EXPECT_GE(InitCallCount(), before + 1);
  const qk::DWORD started = InitCallCount();
  const qk::DWORD texts = glview_::InitCallCount();
  Init_();
  Init_();
  // The counter records calls, including those that do no work: two calls add two. The unchanged
  // glview_ counter shows that the start-up work was not repeated.
  EXPECT_EQ(InitCallCount(), started + 2);
  EXPECT_EQ(glview_::InitCallCount(), texts);  // did nothing
}

TEST(GlSettings, TheLibrarysStartReachesEveryModuleItsListsName) {
  // glview starts glshader, which starts glmodel, which starts glstream and
  // globject: whichever of them ran first, each one's first call went on.
  Init_();
  EXPECT_GE(glshader::InitCallCount(), 1u);
  EXPECT_GE(glmodel::InitCallCount(), 1u);
  EXPECT_GE(glstream::InitCallCount(), 1u);
  EXPECT_GE(globject::InitCallCount(), 1u);
  // A later call only counts itself.
  const qk::DWORD model = glmodel::InitCallCount();
  const qk::DWORD stream = glstream::InitCallCount();
  glmodel::Init_();
  EXPECT_EQ(glmodel::InitCallCount(), model + 1);
  EXPECT_EQ(glstream::InitCallCount(), stream);
}

TEST(GlSettings, RenderInformation) {
  CRenderInfo ri;
  EXPECT_EQ(ri.RCQualifier, -1);
  EXPECT_EQ(static_cast<std::uint32_t>(ri.RCQualifier), 0xFFFFFFFFu);
  EXPECT_EQ(ri.PassCounter, 1);
  EXPECT_EQ(ri.Options, 0u);
  // Only the address of marker matters; it serves as a recognisable non-null pointer and is not
  // read through.
  int marker = 0;
  ri.RendererData1 = &marker;
  // The fields get values other than their defaults, so that the checks after Init can tell a
  // reset field from an untouched one.
  ri.PassCounter = 7;
  ri.SkipCulled = 1;
  ri.EffectVisible = 1;
  ri.RendererFlag = 1;
  ri.OwnerFilter = &marker;
  ri.Init(roSolid | roFrustumCulling, &marker, 42);
  EXPECT_EQ(ri.Options, 0x1000001u);
  EXPECT_EQ(ri.RCHandle, &marker);
  EXPECT_EQ(ri.RCQualifier, 42);
  EXPECT_EQ(ri.PassCounter, 1);
  EXPECT_EQ(ri.SkipCulled, 0);
  EXPECT_EQ(ri.EffectVisible, 0);
  EXPECT_EQ(ri.RendererFlag, 0);
  EXPECT_EQ(ri.OwnerFilter, nullptr);
  EXPECT_EQ(ri.RendererData1, &marker);  // the renderer's own stay
  CRenderInfo copy;
  copy = ri;
  EXPECT_EQ(copy.RCQualifier, 42);
  // The settled pass table.
  EXPECT_EQ(roMirrorStencilPass, 0x601u);
  // The passes are combinations of bits: 0x30000 contains roGeometryOnly (0x20000), and 0x62000
  // contains both that and roShadowFlattened (0x40000).
  EXPECT_EQ(roShadowCastersPass, 0x30000u);
  EXPECT_EQ(roFlatShadowPass, 0x62000u);
  EXPECT_EQ(roGeometryOnly, 0x20000u);
  EXPECT_EQ(roShadowFlattened, 0x40000u);
  EXPECT_TRUE(IsSelectionPass(roSelectGroup));
  EXPECT_FALSE(IsSelectionPass(roGeometryOnly));
  EXPECT_FALSE(IsSelectionPass(roLines | roTransparent));
}

}  // namespace

namespace {

TEST(GlSettings, DefaultFontIsTheLetteringFaceAtTenPoints) {
  glview::Init_();  // the framework first, then the font
  ASSERT_NE(glview::DefaultTTFont, nullptr);
  vgr::TFontInfoEx info;
  ASSERT_TRUE(vgr::GetFontInfoEx(glview::DefaultTTFont, info));
  // A negative height asks for the character height without internal leading. At 96 dots per inch,
  // 10 points give 10 × 96 / 72 = 13.3, hence -13.
  EXPECT_EQ(info.Height, -vgr::MulDiv(10, vgr::GetResolution(), 72));
  EXPECT_EQ(info.Quality, 4);
  EXPECT_STREQ(info.FaceName, "Liberation Sans");
  const vgr::HFONT first = glview::DefaultTTFont;
  glview::CreateDefaultTTFont();
  // Calling the creator again keeps the existing handle, so copies of it held elsewhere still name
  // the current font.
  EXPECT_EQ(glview::DefaultTTFont, first);
  // Lettering made with it selected.
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  // wglUseFontBitmapsA takes the font selected in the device context, so selection must come
  // first. The old font goes back afterwards, so the shared one is not left selected in a context
  // about to go away.
  const vgr::HFONT old = w32::SelectObject(gl.Dc(), glview::DefaultTTFont);
  const GLuint lists = glGenLists(2);
  EXPECT_TRUE(w32::wglUseFontBitmapsA(gl.Dc(), 'A', 2, lists));
  EXPECT_TRUE(glIsList(lists + 1));
  w32::SelectObject(gl.Dc(), old);
  glDeleteLists(lists, 2);
}

}  // namespace
