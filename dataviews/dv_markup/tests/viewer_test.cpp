// The viewer object: its start and end with the text component, the
// small overrides, the settings record and the registry settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dv_markup/records.h"
#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "dv_note/textview.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "w32/registry.h"
#include "w32/resource.h"

namespace dv_markup::viewer_test {

namespace fs = std::filesystem;

// Reads the bytes unchanged, without newline conversion. A file that cannot be opened gives an
// empty string, so a comparison with a filled one fails instead of throwing.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Viewer : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. QK_HOME is set ahead of Init_, so that the start
  // does not work with the user's own folder.
  static void SetUpTestSuite() {
    const std::string home = ::testing::TempDir() + "qk_dv_markup_viewer_" + std::to_string(::getpid());
    setenv("QK_HOME", home.c_str(), 1);
    ASSERT_TRUE(view::Init_());
    vdata::Init_();
  }
  // Every test has a registry of its own.
  void SetUp() override {
    // The process number and the test's name keep the folders of parallel runs and of different
    // tests apart.
    home_ = fs::path(::testing::TempDir()) / ("qk_dv_markup_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that broke off may have left its folder behind, and a hive in it would upset the tests
    // that expect no key.
    fs::remove_all(home_);
    fs::create_directories(home_);
    setenv("QK_HOME", home_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(home_); }
  // The file in which the registry keeps the current user's keys, below QK_HOME. It does not exist
  // until something is written.
  fs::path Hive() const { return home_ / "registry" / "HKEY_CURRENT_USER.reg"; }
  // Writes values of the settings section.
  void Put(const char* name, const char* text) {
    // Uses the same key and section names as the viewer, so that a later Load finds the value. A
    // failed ASSERT leaves only this function, not the calling test.
    const std::string path = vcore::GetRegistryIniPath() + kSettingsKey;
    vscan::CRegScannerA s;
    ASSERT_TRUE(s.Create(0, "", std::uint32_t(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(s.CreateSection(4, kSettingsSection));
    // Lengths are passed without the terminator; an empty text is therefore stored as a value of
    // length 0, which differs from a missing value.
    EXPECT_TRUE(s.SetKeyStr(std::uint32_t(std::strlen(name)), name, std::uint32_t(std::strlen(text)), text));
    s.Done();
  }
  fs::path home_;
};

// Records what a peer handler is told.
struct Peer : view::CEventHandler {
  // Keeps just the latest event, overwriting the one before. The data pointer is not owned and is
  // meant for comparison.
  void ReceiveEvent(vcore::TEvent* ev) override {
    kind = ev->Kind;
    code = ev->Code;
    data = ev->Data;
  }
  std::uint32_t kind = 0, code = 0;
  void* data = nullptr;
};

TEST_F(Viewer, InitMakesTheSourceViewAndDoneEndsEverything) {
  auto* v = new CHTMLViewer;
  // From here to Init the values are those the constructor gives; the source and image views are
  // checked after Init.
  EXPECT_FALSE(v->Editable);
  EXPECT_TRUE(v->Saved);
  EXPECT_EQ(v->Options & kViewerOption, kViewerOption);
  EXPECT_EQ(v->DVOptions & (1u << 7), 0u);
  EXPECT_EQ(v->DataViewFlags, kViewerFlagWord);
  EXPECT_EQ(v->Font, vgr::DefaultFont());
  EXPECT_EQ(v->FindOptions, 0x94u);
  EXPECT_EQ(v->CommandEnabling, 0x3Fu);
  ASSERT_TRUE(v->Init(kInitialRect));
  ASSERT_NE(v->SourceView, nullptr);
  EXPECT_TRUE(v->SourceView->DataEmpty());
  EXPECT_EQ(v->PixelsPerInch, 96);
  EXPECT_EQ(v->State, stStarting);
  EXPECT_EQ(v->ResumeState, stIdle);
  EXPECT_EQ(v->FirstIdle, 1);
  EXPECT_EQ(v->WinTitle, dv_markup_::sHTMLViewer);
  // Two image components, hidden: one for image documents, one for the
  // page's background.
  for (vdata::CDataView* image : {v->ImageView, v->WallpaperView}) {
    ASSERT_NE(image, nullptr);
    // The first four bytes of the type's id are compared, not a terminated string.
    EXPECT_EQ(std::memcmp(image->GetDataId().data(), ".IMG", 4), 0);
    EXPECT_TRUE(image->IsDisabled());
  }
  EXPECT_NE(v->ImageView, v->WallpaperView);
  vgr::TFontInfo info;
  ASSERT_TRUE(vgr::GetFontInfo(v->Font, info));
  EXPECT_EQ(info.Family, vgr::ffTimes);
  EXPECT_EQ(info.Size, 12u);
  EXPECT_EQ(std::memcmp(v->GetDataId().data(), ".HTM", 4), 0);
  // The viewer stays read-only even when asked to become editable.
  v->SetEditable(true);
  EXPECT_FALSE(v->Editable);

  Peer peer;
  // The peer must be attached before Done, which sends the broadcast. As Peer keeps the last
  // event, the checks below also show that nothing was sent to it afterwards.
  v->PeerHandler = &peer;
  v->Done();
  // Done ends the three inner views and clears their pointers, but leaves the viewer's own memory
  // to the delete below, so its fields can still be read here.
  EXPECT_EQ(v->SourceView, nullptr);
  EXPECT_EQ(v->ImageView, nullptr);
  EXPECT_EQ(v->WallpaperView, nullptr);
  EXPECT_EQ(peer.kind, vcore::evBroadcast);
  EXPECT_EQ(peer.code, cmViewerDone);
  EXPECT_EQ(peer.data, v);
  delete v;
}

TEST_F(Viewer, ShownOnItsOwnItSwitchesTrackModeOfAContainerThatAsks) {
  for (bool asks : {false, true}) {
    vdata::CDataContainer container;
    // Set outright in both rounds, so the result does not depend on the container's default
    // options.
    container.ContainerOptions = asks ? vdata::CDataContainer::coTrackWhenShown : 0;
    CHTMLViewer v;
    v.Container = &container;
    // Embedding comes first, so that the later call with false is a real change. Embedding itself
    // must leave the track mode alone, even in a container that asks for it.
    v.SetEmbedded(true);
    EXPECT_TRUE(v.Embedded);
    EXPECT_FALSE(container.TrackMode);
    v.SetEmbedded(false);
    EXPECT_EQ(container.TrackMode, asks);
    // The pointer was set by hand and not by inserting the viewer into the container, so it is
    // taken back by hand before the destructors run.
    v.Container = nullptr;
  }
}

TEST_F(Viewer, WithNoKeyLoadChangesNothingAndUnloadWritesTheNineValues) {
  CHTMLViewer v;
  const THTMLSettings before = v.Settings;
  v.Load();
  EXPECT_TRUE(before == v.Settings);
  // Load must not create the key while looking for it; the hive first appears with Unload.
  EXPECT_FALSE(fs::exists(Hive()));
  v.Unload();
  const std::string hive = ReadFile(Hive());
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "settings_hive.reg";
  // With QK_UPDATE_GOLDEN set to 1 the golden file is rewritten from this result. The temporary
  // stream closes at the end of its statement, so the comparison below already reads the new file.
  // Unset, getenv gives null, hence the test of the pointer.
  if (const char* u = std::getenv("QK_UPDATE_GOLDEN"); u && std::string(u) == "1")
    std::ofstream(golden, std::ios::binary) << hive;
  EXPECT_EQ(hive, ReadFile(golden));
}

TEST_F(Viewer, ColourStringsAreHexadecimalAndABadOneKeepsTheDefault) {
  Put("link", "ff");
  // One wrong digit rejects the whole string: the text colour becomes neither 0x12 nor 0x124 but
  // keeps its default. An empty string does the same for the paper.
  Put("text", "12G4");
  Put("paper", "");
  Put("vlink", "abcdef");
  CHTMLViewer v;
  const THTMLSettings defaults = DefaultSettings();
  v.Load();
  EXPECT_EQ(v.Settings.Colors[ciLink], 0x0000FFu);
  EXPECT_EQ(v.Settings.Colors[ciText], defaults.Colors[ciText]);
  EXPECT_EQ(v.Settings.Colors[ciPaper], defaults.Colors[ciPaper]);
  EXPECT_EQ(v.Settings.Colors[ciVisitedLink], 0xABCDEFu);
  // No value was put for this colour, so it shows the default, which happens to equal the link
  // colour stored above.
  EXPECT_EQ(v.Settings.Colors[ciPressedLink], 0x0000FFu);
  // Written back in upper case without leading zeros.
  v.Unload();
  const std::string hive = ReadFile(Hive());
  // The quotes and the newline belong to the search: the opening quote keeps "vlink" from
  // matching, and the rest rules out a longer value such as 0000FF.
  EXPECT_NE(hive.find("\"link\"=sz:\"FF\"\n"), std::string::npos) << hive;
  EXPECT_NE(hive.find("\"vlink\"=sz:\"ABCDEF\"\n"), std::string::npos) << hive;
}

TEST(Settings, DefaultsComeFromTheFixedAndTheSystemColours) {
  const THTMLSettings s = DefaultSettings();
  EXPECT_EQ(s.Colors[ciImageFrame], 0x7F7F7Fu);
  // Paper and text are compared with the system colour table itself, so the test holds whatever
  // colours the table contains.
  EXPECT_EQ(s.Colors[ciPaper], vcore::WindowsColor[5]);
  EXPECT_EQ(s.Colors[ciText], vcore::WindowsColor[8]);
  EXPECT_EQ(s.Colors[ciLink], 0xFF0000u);
  EXPECT_EQ(s.Colors[ciVisitedLink], 0x7F007Fu);
  EXPECT_EQ(s.Colors[ciPressedLink], 0x0000FFu);
  EXPECT_EQ(s.DocColors, s.Colors);
  EXPECT_EQ(s.UnderlinedLinks, 1);
  EXPECT_EQ(s.SmoothScrolling, 0);
}

TEST(Settings, TheStoredRecordHasEachFieldAtItsOffset) {
  THTMLSettings s = DefaultSettings();
  s.SmoothScrolling = 1;
  s.UseDefaultColors = 1;
  s.UnderlinedLinks = 0;
  std::strcpy(s.Wallpaper.data(), "FILE:///C:/BACK.GIF");
  // Each entry gets a value of its own, different in the two arrays, so that a shifted index or
  // swapped arrays would show.
  for (std::uint32_t i = 0; i < kColorCount; ++i) {
    s.Colors[i] = 0x01020300 + i;
    s.DocColors[i] = 0x0A0B0C00 + i;
  }
  s.DocColorSet = 0x25;
  TSettingsRecord r;
  WriteSettings(s, r);
  // Three flag bytes, 512 for the wallpaper, twice six colours of four bytes, and four for the
  // set: 3 + 512 + 24 + 24 + 4 = 567.
  EXPECT_EQ(r.size(), 567u);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1], 1);
  EXPECT_EQ(r[2], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 3)), "FILE:///C:/BACK.GIF");
  EXPECT_EQ(r[3 + 511], 0);
  // Numbers are stored with the lowest byte first. Colour 5 is 0x01020305 and starts at 515 + 5 *
  // 4 = 535; the document colours follow at 515 + 24 = 539.
  const std::uint8_t color5[] = {0x05, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::memcmp(r.data() + 515 + 20, color5, 4), 0);
  const std::uint8_t doc0[] = {0x00, 0x0C, 0x0B, 0x0A};
  EXPECT_EQ(std::memcmp(r.data() + 539, doc0, 4), 0);
  const std::uint8_t set[] = {0x25, 0, 0, 0};
  EXPECT_EQ(std::memcmp(r.data() + 563, set, 4), 0);

  THTMLSettings back;
  // Reading back must restore all that the comparison of settings looks at, not just the bytes
  // sampled above.
  ReadSettings(r, back);
  EXPECT_TRUE(back == s);

  // A wallpaper without a terminator in a stored record still ends.
  std::memset(r.data() + 3, 'A', 512);
  ReadSettings(r, back);
  // The field's 512 bytes are all filled, so the last one has to give way to the terminator.
  EXPECT_EQ(std::strlen(back.Wallpaper.data()), 511u);
}

TEST(Texts, AreTheSystemsCp1250Bytes) {
  // The literals are broken after some escapes because a hexadecimal escape takes in every hex
  // digit that follows: \x9E directly before an "e" would be read as one larger number.
  EXPECT_STREQ(dv_markup_::sAbout_Product, "Prohl\xED\x9E" "e\xE8 HTML pro Quorvik Lab");
  EXPECT_STREQ(dv_markup_::sCompiling3D, "Prob\xEDh\xE1 p\xF8" "eklad...");
  EXPECT_STREQ(dv_markup_::sGoBack, "Zp\xECt");
  EXPECT_STREQ(dv_markup_::sFontNormal, "P\xF9vodn\xED font");
  EXPECT_STREQ(dv_markup_::sAlwaysUseMyDefinedColor, "V\x9E" "dy pou\x9E\xEDt n\xE1sleduj\xED" "c\xED barvy");
  EXPECT_STREQ(dv_markup_::sPageSp, "Strana ");
  EXPECT_STREQ(dv_markup_::sSpOfSp, " z ");
  EXPECT_STREQ(dv_markup_::sDays[0], "Ne");
  EXPECT_STREQ(dv_markup_::sDays[2], "\xDAt");
  EXPECT_STREQ(dv_markup_::sDays[4], "\xC8t");
  EXPECT_STREQ(dv_markup_::sMonths[1], "\xFAnora ");
  EXPECT_STREQ(dv_markup_::sMonths[6], "\xE8" "ervence ");
  EXPECT_STREQ(dv_markup_::sMonths[11], "prosince ");
  // Month names carry their own trailing space. The index also requires that none of them is
  // empty.
  for (const char* m : dv_markup_::sMonths) EXPECT_EQ(m[std::strlen(m) - 1], ' ');
}

TEST(Icons, TheUseCounterLoadsOnceAndFreesWhenItComesDownFromOne) {
  ASSERT_TRUE(vgr::Init_());
  // The library's load holds one use.
  EXPECT_EQ(dv_markup_::IconUseCount(), 1u);
  ASSERT_NE(dv_markup_::piHTML, nullptr);
  // Kept to show by comparison that the second InitIcons and the first DoneIcons leave the loaded
  // icons in place.
  const vgr::TIcon back = dv_markup_::piBack;
  for (vgr::TIcon i : {dv_markup_::giBack, dv_markup_::giStop, dv_markup_::giViewSource, dv_markup_::giFontUp,
                       dv_markup_::giFontNormal, dv_markup_::giFontDown, dv_markup_::giReload, dv_markup_::giHistory})
    EXPECT_NE(i, nullptr);
  for (vgr::TIcon frame : dv_markup_::IEArray) EXPECT_NE(frame, nullptr);
  dv_markup_::InitIcons();
  EXPECT_EQ(dv_markup_::IconUseCount(), 2u);
  EXPECT_EQ(dv_markup_::piBack, back);  // only the first call loads
  dv_markup_::DoneIcons();
  EXPECT_EQ(dv_markup_::IconUseCount(), 1u);
  EXPECT_EQ(dv_markup_::piBack, back);
  // The step from one to zero frees the icons and clears the variables, the array's elements
  // included.
  dv_markup_::DoneIcons();
  EXPECT_EQ(dv_markup_::IconUseCount(), 0u);
  EXPECT_EQ(dv_markup_::piBack, nullptr);
  EXPECT_EQ(dv_markup_::IEArray[49], nullptr);
  // One call too many leaves the counter at zero; an unsigned one would otherwise wrap round to a
  // huge count.
  dv_markup_::DoneIcons();
  EXPECT_EQ(dv_markup_::IconUseCount(), 0u);
  // The library's use again, for the tests after this one.
  dv_markup_::InitIcons();
  EXPECT_NE(dv_markup_::piBack, nullptr);
}

TEST(Icons, TheLibraryHoldsItsFiftyNineIconResources) {
  // The module is found from the address of a variable inside it, so the icons are looked up in
  // the library that holds them, wherever that is loaded.
  void* self = w32::ModuleOfAddress(reinterpret_cast<const void*>(&dv_markup_::piHTML));
  for (std::uint32_t id = 1000; id <= 1008; ++id) EXPECT_NE(vgr::ResIconNum(self, id), nullptr) << id;
  // Number 1009 is a gap between the two groups: 9 icons from 1000 to 1008 and 50 from 1010 to
  // 1059 make 59.
  EXPECT_EQ(vgr::ResIconNum(self, 1009), nullptr);
  for (std::uint32_t id = 1010; id <= 1059; ++id) EXPECT_NE(vgr::ResIconNum(self, id), nullptr) << id;
}

}  // namespace dv_markup::viewer_test
