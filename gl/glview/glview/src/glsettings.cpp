// The start-up settings, the keyword tables and the run-once initialiser.
#include "glview/glsettings.h"

#include <atomic>
#include <cstring>
#include <initializer_list>

#include "dbgcon/dbgcon.h"
#include "dv_pict/imageview.h"
#include "glshader/shader.h"
#include "glview_/texts.h"
#include "glviewext/glviewext.h"
#include "ipclink/wthread.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/view.h"
#include "w32/resource.h"

namespace glview {
namespace {

// The family of platform/gl's bundled face.
constexpr char kGLFontFace[] = "Liberation Sans";

// N includes the terminator: "rgb;rgba" has 8 characters, so it takes Joined<9>.
template <std::size_t N>
constexpr std::array<char, N> Joined(const char* text) {
  return glview_::MakeText<N - 1>(text);
}

// The caller must pass at most N names, because k is not checked against N; with fewer, the
// remaining slots stay empty strings.
template <std::size_t N>
constexpr std::array<TKeywordSlot, N> Slots(std::initializer_list<const char*> names) {
  std::array<TKeywordSlot, N> a{};
  std::size_t k = 0;
  for (const char* name : names) {
    // The array starts zeroed and the copy stops one short of the slot size, so a slot always ends
    // in a zero and an overlong name is cut.
    for (std::size_t i = 0; i + 1 < a[k].size() && name[i]; ++i) a[k][i] = name[i];
    ++k;
  }
  return a;
}

// Counts every call of Init_, including those that do nothing.
std::atomic<qk::DWORD> g_initCalls{0};

}  // namespace

w32::HINSTANCE HThisDLLInstance = nullptr;
std::recursive_mutex ImageCS;
qk::BYTE initDepthBits = 0;
qk::BYTE initStencilBits = 0;
float initViewAngle = 0;
float initEyeDistanceFactor = 0;
qk::BYTE initEnableLineSmooth = 0;
float initShadowVolumeFrontCapPolygonOffset = 0;
std::atomic<std::uint32_t> BlendingFunction{0};
vgr::HFONT DefaultTTFont = nullptr;

// Each keyword family has three tables in the same order: joined text, separate slots and numbers.
// Here "skip" comes third in the text, sits in slot 2 and has the number 2, so a new keyword must
// go into all three at the same position, with the template counts raised to match.
const TSelectionModeString SelectionModeString = Joined<25>("normal;bounding_box;skip");
const TSelectionModeStringArray SelectionModeStringArray = Slots<3>({"normal", "bounding_box", "skip"});
const TSelectionModeCardArray SelectionModeCardArray = {0, 1, 2};
// The Gr tables append "automatic" at the end, which keeps the numbers of the shared keywords
// equal to those in the plain tables.
const TSelectionModeStringGr SelectionModeStringGr = Joined<35>("normal;bounding_box;skip;automatic");
const TSelectionModeStringArrayGr SelectionModeStringArrayGr =
    Slots<4>({"normal", "bounding_box", "skip", "automatic"});
const TSelectionModeCardArrayGr SelectionModeCardArrayGr = {0, 1, 2, 3};
const TBoundingBoxModeString BoundingBoxModeString = Joined<22>("oriented;axis_aligned");
const TBoundingBoxModeStringArray BoundingBoxModeStringArray = Slots<2>({"oriented", "axis_aligned"});
const TBoundingBoxModeCardArray BoundingBoxModeCardArray = {0, 1};
const TBoundingBoxModeStringGr BoundingBoxModeStringGr = Joined<32>("oriented;axis_aligned;automatic");
const TBoundingBoxModeStringArrayGr BoundingBoxModeStringArrayGr =
    Slots<3>({"oriented", "axis_aligned", "automatic"});
const TBoundingBoxModeCardArrayGr BoundingBoxModeCardArrayGr = {0, 1, 2};
const TBlendingModeString BlendingModeString = Joined<26>("all_components;alpha_only");
const TBlendingModeStringArray BlendingModeStringArray = Slots<2>({"all_components", "alpha_only"});
const TBlendingModeCardArray BlendingModeCardArray = {0, 1};
const TTextureFilterString TextureFilterString = Joined<15>("linear;nearest");
const TTextureFilterStringArray TextureFilterStringArray = Slots<2>({"linear", "nearest"});
const TTextureFilterCardArray TextureFilterCardArray = {0, 1};
const TImageFormatString ImageFormatString = Joined<9>("rgb;rgba");
const TImageFormatStringArray ImageFormatStringArray = Slots<2>({"rgb", "rgba"});
const TImageFormatCardArray ImageFormatCardArray = {0, 1};

namespace {

// The library's load and unload.
struct TStartUp {
  TStartUp() {
    // The address of an object that lives in this module is enough to find the module's handle.
    HThisDLLInstance = w32::ModuleOfAddress(&ImageCS);
    // ImageCS is ready as a static object of this module.
    initDepthBits = 24;
    initStencilBits = 8;
    initViewAngle = 45.0f;
    initEyeDistanceFactor = 1.0f;
    initEnableLineSmooth = 1;
    initShadowVolumeFrontCapPolygonOffset = 5.0f;
    glviewext::Init();
    BlendingFunction = 1;
  }
};
// Defined below the variables it fills, as objects in one source file are initialised in order of
// definition.
const TStartUp g_startUp;

}  // namespace

void CreateDefaultTTFont() {
  if (DefaultTTFont) return;
  vgr::TFontInfoEx info;
  // Converts points to pixels, then negates: at 72 points per inch, 12 points on a 96 dpi device
  // give -16.
  info.Height = -vgr::MulDiv(kDefaultTTFontPoints, vgr::GetResolution(), vgr::kPointsPerInch);
  info.CharSet = vgr::DefaultCharSet();
  info.Quality = kAntialiasedQuality;
  // The face the OpenGL lettering draws with, whatever the name asks.
  std::strncpy(info.FaceName, kGLFontFace, vgr::kFaceNameSize - 1);
  DefaultTTFont = vgr::GetFontEx(info);
}

void Init_() {
  // fetch_add returns the count before the call, so exactly one caller sees 0 and goes on, even
  // when several threads arrive together.
  if (g_initCalls.fetch_add(1) != 0) return;
  vgr::Init_();
  view::Init_();
  vcore::Init_();
  dv_pict::Init_();
  // Uses vgr for the resolution and the font, so it stays after vgr::Init_.
  CreateDefaultTTFont();
  glviewext::Init_();
  glview_::Init_();
  glshader::Init_();
  dbgcon::Init_();
  vwthread::Init_();
}

// A nonzero count means Init_ was entered, not that it has finished, because the counter rises
// before the work starts.
qk::DWORD InitCallCount() { return g_initCalls.load(); }

}  // namespace glview
