// The lettering and readouts of the basic 3D instruments in a running
// application (tests/data/solid_displays.qk, compiled by the real compiler
// and run by the test host with vi_solid): the string display's events on
// their flags, the number display's text by its places or its mask and
// its limit materials, the labels' layout and their lines replaced by
// ClearText and AddText, the seven-segment readouts of both looks, and
// each picture drawn by the render thread on llvmpipe in the bundled
// font against its golden; the segment display's palette page; and an
// edited application's placeholders.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>
#include <vector>

#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_serv/instrument_manager.h"
#include "qkgl/gltest.h"
#include "section_compiler.h"
#include "solid_app.h"
#include "vi_solidsgd/segment_display.h"
#include "vi_solidstd/string_display.h"
#include "vi_solidtxd/text_display.h"
#include "vi_solidtxl/text_label.h"

namespace {

using vi_solidsgd::CGLSegmentDisplay;
using vi_solidstd::CGLStringDisplay;
using vi_solidtxd::CGLTextDisplay;
using vi_solidtxl::CGLTextLabel;

class SolidDisplays : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override { Start("solid_displays.qk"); }
  template <class T>
  T* Get(const std::string& name) {
    return static_cast<T*>(Find(name));
  }
};

// The log: OnOutput#s every time, OnOutputChanged#s for another text,
// nothing with the events flag off; the segment display above its range
// (the limit decided on the value shown before); the mask's value in the
// output element.
TEST_F(SolidDisplays, ValuesFireTheEventsTheirFlagsAsk) {
  vi_frame_test::ExpectGoldenLines("solid_displays.txt", host_.DebugLines);
  auto* sd = Get<CGLStringDisplay>("sd");
  ASSERT_NE(sd, nullptr);
  EXPECT_STREQ(sd->DisplayedText, "3D");
  qk_def::TValue v{};
  sd->InstrumentGetValue(&v);
  ASSERT_EQ(v.Type, qk_def::vtString);
  char text[256] = "";
  qk_def::GetValueString(v, sizeof text - 1, text);
  EXPECT_STREQ(text, "3D");
  qk_def::DoneValue(&v);
  // A value that is no string leaves the text and fires nothing.
  const std::size_t mark = host_.DebugLines.size();
  qk_def::SetValueLongReal(&v, 5);
  sd->InstrumentSetValue(v, true, false, true);
  EXPECT_STREQ(sd->DisplayedText, "3D");
  EXPECT_TRUE(LinesSince(mark).empty());
  // The expression's text; a running application shows no placeholder.
  EXPECT_STREQ(Get<CGLStringDisplay>("sdx")->DisplayedText, "Quorvik");
  EXPECT_STREQ(Get<CGLStringDisplay>("sde")->DisplayedText, "");
  auto* sgh = Get<CGLSegmentDisplay>("sgh");
  ASSERT_NE(sgh, nullptr);
  EXPECT_DOUBLE_EQ(sgh->DisplayedValue, 100);
}

// The number display's text: the places (cut while the scaled value
// would reach 10^18, "?" from 10^18) or the mask, of the clamped value.
TEST_F(SolidDisplays, NumberTextsFollowPlacesAndMask) {
  EXPECT_STREQ(Get<CGLTextDisplay>("td3")->DisplayedText, "50.000");
  EXPECT_STREQ(Get<CGLTextDisplay>("tdm")->DisplayedText, "042.5");
  EXPECT_STREQ(Get<CGLTextDisplay>("tdn")->DisplayedText, "0.00");
  EXPECT_DOUBLE_EQ(Get<CGLTextDisplay>("tdn")->DisplayedValue, 0);
  auto* td = Get<CGLTextDisplay>("tdl");
  ASSERT_NE(td, nullptr);
  td->RangeFrom = -1e19;
  td->RangeTo = 1e19;
  struct TCase {
    double Value;
    qk::DWORD Places;
    const char* Text;
  };
  const TCase cases[] = {
      {3.14159, 2, "3.14"}, {-0.5, 2, "-0.50"}, {0, 2, "0.00"}, {7, 0, "7"},
      {1e17, 2, "100000000000000000"}, {1e18, 2, "?"}, {2.5, 0, "2"}, {-1e18, 3, "?"},
  };
  for (const TCase& k : cases) {
    td->DecPlaces = k.Places;
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, k.Value);
    td->InstrumentSetValue(v, false, false, false);
    EXPECT_STREQ(td->DisplayedText, k.Text) << k.Value;
  }
}

TEST_F(SolidDisplays, LetteringDrawsInTheBundledFont) {
  // "3D" right-aligned on its background; the expression's text centred;
  // no text at run time; CP1250 letters up to 0xFF, left-aligned and flat
  // (thickness -2 reads as 0); 50.000, the mask's 042.5, 25 in the low
  // and 75 in the high material, -5 shown as 0.00 in the low material.
  ExpectPictures("lettering_", {"sd", "sdx", "sde", "sdt", "td3", "tdm", "tdl", "tdh", "tdn"});
}

TEST_F(SolidDisplays, LabelsFillTheirSpaceLineByLine) {
  // "A" over "ABCDEFGHI": the lines share the height, the second fills
  // the width, the first right-aligned at the same scale; the second
  // label shows only the line added after ClearText.
  auto* lab2 = Get<CGLTextLabel>("lab2");
  ASSERT_NE(lab2, nullptr);
  ASSERT_EQ(lab2->SourceLines.size(), 1u);
  EXPECT_EQ(lab2->SourceLines[0].Text, "nov\xFD");
  ExpectPictures("label_", {"lab", "lab2"});
  ASSERT_EQ(lab2->ShownLines.size(), 1u);
  // A line added while running is shown by the next frame.
  qk_def::TValue arg{}, result{};
  qk_def::SetValueString(&arg, 4, "dva!");
  char text[256] = "";
  ASSERT_TRUE(lab2->Invoke(vi_solidtxl::prAddText, &arg, result, sizeof text - 1, text));
  qk_def::DoneValue(&arg);
  ExpectPictures("label_added_", {"lab2"});
  EXPECT_EQ(lab2->ShownLines.size(), 2u);
}

TEST_F(SolidDisplays, SegmentReadoutsDrawBothLooks) {
  // 3.14, -0.50, nothing for 10^18, the 18 digits of 10^17 running out
  // to the left, 7 without a point in look_2, 50.00 in look_2 (centre
  // material), 100.00 in the high material.
  ExpectPictures("segment_", {"sg1", "sg2", "sg3", "sg4", "sg5", "sg6", "sgh"});
}

// The segment display's shadow volume: its own group's only, the flat
// digits as an open occluder built from the value drawn, built again only
// when the value changes (an 8 has more segments than a 1).
TEST_F(SolidDisplays, TheSegmentDisplaysShadowVolumeIsItsDigits) {
  auto* sg = Get<CGLSegmentDisplay>("sg1");
  ASSERT_NE(sg, nullptr);
  glview::CShadowVolume light;
  light.LightPos = glview::T4GLfloat{{0, 200, 100, 1}};
  glview::CRenderInfo info;
  w32::EnterCriticalSection(&sg->CS);
  glview::CShadowVolume* out = nullptr;
  glview::CGroup other;
  sg->GLBuildSilhouetteData(&info, &light, &out, &other);
  EXPECT_EQ(out, nullptr) << "another group's";
  const auto verticesOf = [&](double value) {
    sg->RenderedValue = value;
    sg->ValueChanged = true;
    glview::CShadowVolume* built = nullptr;
    sg->GLBuildSilhouetteData(&info, &light, &built, sg->PGroupNode);
    EXPECT_EQ(built, &sg->ShadowVolume);
    if (built != nullptr) {
      EXPECT_EQ(built->OccluderKind, glview::kOccluderOpenEdges);
    }
    return built != nullptr ? built->NumVertices : -1;
  };
  const std::int32_t ones = verticesOf(1.11), eights = verticesOf(8.88);
  EXPECT_GT(ones, 0);
  EXPECT_GT(eights, ones);
  // Unchanged, the volume is not built again.
  sg->RenderedValue = 1.11;
  sg->GLBuildSilhouetteData(&info, &light, &out, sg->PGroupNode);
  EXPECT_EQ(sg->ShadowVolume.NumVertices, eights);
  EXPECT_EQ(verticesOf(1.11), ones);
  w32::LeaveCriticalSection(&sg->CS);
}

// The segment display's thumbnails are its looks drawn at the
// thumbnails' size (tools/render_thumbnails.sh copies them into the
// library's pictures).
TEST_F(SolidDisplays, PaletteThumbnailsAreTheVariantsPictures) {
  ExpectThumbnails(103, 104);
}

// The segment display's page made through the manager: two thumbnails
// of 133 x 38, and a drop of the second gives look_2.
TEST(SolidDisplayPalette, TheSegmentDisplaysPageHasTwoLooks) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  for (const char* none : {"gl_string_display", "gl_text_label"})
    EXPECT_EQ(manager->MakeInstrumentPalette(
                  manager->GetClassHandle(qk::DWORD(std::strlen(none) - 1), none),
                  vcore::TRect{0, 0, 300, 200}),
              nullptr)
        << none;
  {
    vi_solid_test::CPalettePage page("gl_segment_display", 2, 133, 38);
    ASSERT_TRUE(page.Made());
    qk_vinst::CInstrument* dropped = page.Drop(1);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(static_cast<CGLSegmentDisplay*>(dropped)->Section.Look, 1u);
    qk_vinst::DestroyInstrument(dropped);
  }
  host.Stop();
}

// Compiled for editing, an empty string display shows "String Display"
// and a label without lines "Text Label" (the running application's
// show nothing: ValuesFireTheEventsTheirFlagsAsk, LabelsFillTheirSpace).
TEST(SolidDisplayPlaceholders, AnEditedApplicationShowsThem) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  const std::string text = "instrument\n"
                           "  gl_string_display s; end_gl_string_display;\n"
                           "  gl_text_label l; text_list; end_text_list; end_gl_text_label;\n"
                           "end_instrument;\n";
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(text, true)) << c.FirstMessage();
    auto* s = static_cast<CGLStringDisplay*>(c.Instrument("s"));
    auto* l = static_cast<CGLTextLabel*>(c.Instrument("l"));
    ASSERT_TRUE(s && l);
    EXPECT_STREQ(s->DisplayedText, "String Display");
    ASSERT_EQ(l->ShownLines.size(), 1u);
    EXPECT_EQ(l->ShownLines[0].Text, "Text Label");
  }
  host.Stop();
}

} // namespace
