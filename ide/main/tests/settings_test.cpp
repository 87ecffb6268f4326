// The environment's settings in the test host, each test on a store of its
// own (QK_HOME): the defaults, a store that cannot be opened, a round trip
// through command 3112 into a second window, "/I", the values that count
// as missing or are ignored, and QueryIDESettings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "golden_files.h"
#include "golden_text.h"
#include "ide_host.h"
#include "qk_tool/fonts.h"
#include "qk_tool/ide_settings.h"
#include "qke_com/commands.h"
#include "qke_main/main_ide.h"
#include "qke_scro/work_area.h"
#include "qke_main/settings.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vscreen.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using qke_main::CmainIDE;

// Each test gets a fresh folder as QK_HOME, and the two hosts share the one store inside it. A
// round trip runs in a fixed order: start first, change its settings, save, stop it, then start
// second to read the same store. Tests reach the store in two ways, as plain text through Store()
// and key by key through a CIDERegistryScanner.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    ide_test::PrivateEnvironment();
    // The value is copied into a string before setenv below, which may invalidate the pointer
    // getenv returned. QK_HOME has to be set by this point, since a std::string cannot be built
    // from null.
    saved_ = std::getenv("QK_HOME");
    home = ide_test::NewTempFolder("settings_home");
    ::setenv("QK_HOME", home.c_str(), 1);
    first.KeepHome = second.KeepHome = true;
  }
  void TearDown() override {
    // Both hosts stop while QK_HOME still names the test's folder, because a stopping window
    // writes its settings. Most tests have already stopped first themselves, and some never start
    // second, so Stop is also called on hosts that are not running.
    first.Stop();
    second.Stop();
    ::setenv("QK_HOME", saved_.c_str(), 1);
    // With an error code remove_all reports a failure instead of throwing, so a folder that cannot
    // be removed does not fail the test.
    std::error_code ec;
    fs::remove_all(home, ec);
  }
  fs::path Store() const { return home / "registry" / "HKEY_CURRENT_USER.reg"; }

  // Writes keys of one section through the store.
  template <typename F>
  void Put(const char* section, F&& write) {
    // The section has to be selected before write runs, as the keys go into the current section. A
    // failed ASSERT returns from Put alone: write is skipped, but the calling test goes on.
    qk_tool::CIDERegistryScanner s;
    ASSERT_TRUE(s.Init());
    ASSERT_TRUE(s.ISetSection(DWORD(std::strlen(section)), section));
    write(s);
    s.Done();
  }
  static DWORD N(const char* s) { return DWORD(std::strlen(s)); }

  // The description the store keeps of a font.
  static std::string FontText(vgr::HFONT font) {
    // The buffer starts zeroed and its size is passed less one, so the text stays terminated even
    // when it fills the whole length. A null font or a failed call gives an empty string.
    char text[256] = {};
    return font != nullptr && qk_tool::CreateFontStringHandle(font, false, sizeof text - 1, text) ? text : "";
  }
  // Every field the settings touch, as text, for comparing two windows.
  static std::string Fields(CmainIDE& ide) {
    // One "name=value" line per group, so that a failed comparison shows which group differs.
    // Reals go through std::to_string with six decimals: 0.75 becomes "0.750000", and differences
    // below that do not show.
    const qke_main::TIDESettings& s = ide.Settings;
    std::string out;
    const auto add = [&](const std::string& name, const std::string& value) { out += name + "=" + value + "\n"; };
    // Only the two start-up bits of State are compared, and opNoSettings is masked out of Options
    // below, so other State bits or a differing opNoSettings do not count as a lost setting.
    add("state", std::to_string(ide.State & (qke_com::stMinimizeFirst | qke_com::stMaximizeFirst)));
    add("options", std::to_string(ide.Options & ~qke_com::opNoSettings));
    add("editor options", std::to_string(ide.EditorOptions));
    add("project", std::to_string(ide.RunState & qke_com::rsProjectMarked) + " " + ide.ProjectPath);
    add("page", std::to_string(ide.SettingsPage));
    add("save", std::to_string(s.Files.SavePeriod) + " " + std::to_string(s.Files.AutoSave));
    // Slots with an empty path are unused and left out, so their column and line do not matter.
    for (const qke_com::TRecentFile& r : ide.RecentFiles)
      if (r.Path[0] != '\0') add("recent", std::string(r.Path) + " " + std::to_string(r.Column) + " " + std::to_string(r.Line));
    for (DWORD c = 0; c < qke_main::kTextColorCount; ++c) add("color " + std::to_string(c), std::to_string(s.Text.Colors[c]));
    add("ratio", std::to_string(s.Text.Ratio));
    // The fonts in use (the texts read are empty in a window that read none).
    add("fonts", FontText(s.Text.TextFontHandle) + " | " + FontText(s.Text.WarningFontHandle));
    add("visual", std::to_string(s.Visual.TreesRatio) + " " + std::to_string(s.Visual.VisualTreeRatio) + " " +
                      std::to_string(s.Visual.TimingTreeRatio));
    const qke_main::TPaletteSettings& p = s.Palette;
    add("palette", std::to_string(p.Flags) + " " + std::to_string(p.Rect.x) + "," + std::to_string(p.Rect.y) + "," +
                       std::to_string(p.Rect.width) + "," + std::to_string(p.Rect.height) + " " +
                       std::to_string(p.SpareWidth) + " " + std::to_string(p.SpareDepth) + " " +
                       std::to_string(p.ActiveTab) + " " + std::to_string(p.ActiveTree) + " " +
                       std::to_string(p.OpenedItems) + " " + std::to_string(p.UpDownRatio) + " " +
                       std::to_string(p.LeftRightRatio));
    const qke_main::TInspectorSettings& i = s.Inspector;
    // The six flags are written as adjoining digits: a menu bar and stay-on-top alone read
    // "100001". Of the rectangle only the width is compared.
    add("inspector", std::to_string(i.MenuBar) + std::to_string(i.ToolBar) + std::to_string(i.VToolBar) +
                         std::to_string(i.StatusBar) + std::to_string(i.Maximized) + std::to_string(i.StayOnTop) + " " +
                         std::to_string(i.Rect.width) + " " + std::to_string(i.Options));
    add("dialogs", std::to_string(s.Dialogs.FormatChange) + " " + std::to_string(s.Dialogs.DirectoriesMerge) + " " +
                       std::to_string(s.Dialogs.CrossReference));
    return out;
  }

  fs::path home;
  ide_test::CIDEHost first, second;

 private:
  std::string saved_;
};

TEST_F(Settings, AnEmptyStoreLeavesEveryDefault) {
  ASSERT_TRUE(first.Start("")) << first.Error;
  const qke_main::TIDESettings& s = first.IDE->Settings;
  // The masks keep the low 24 bits of the system colours, and the expected entries then carry a
  // top byte of their own. A window colour of 0xFFFFFF is expected as 0x05FFFFFF, and a black
  // window text as 0x08000000.
  const DWORD text = vcore::WindowsColor[vcore::wcWindowText] & 0xFFFFFF;
  const DWORD paper = vcore::WindowsColor[vcore::wcWindow] & 0xFFFFFF;
  const DWORD colors[] = {text | 0x08000000u, paper | 0x05000000u, 0x7F, 0x7F007F, 0x7F00, 0xFF0000,
                          0xFF,               0xBFBFBF,             0xFF0000, 0xFF0000, 0x7F7F00, 0x7F7F00};
  // The table has twelve entries in the order of Text.Colors, so a larger kTextColorCount needs
  // more entries here or the loop reads past its end.
  for (DWORD c = 0; c < qke_main::kTextColorCount; ++c) EXPECT_EQ(colors[c], s.Text.Colors[c]) << c;
  EXPECT_EQ(0.75, s.Text.Ratio);
  EXPECT_EQ(3u, first.IDE->SettingsPage);
  EXPECT_EQ(3600000u, s.Files.SavePeriod);
  EXPECT_FALSE(s.Files.AutoSave);
  EXPECT_EQ(qke_main::plStayOnTop | qke_main::plToolBar | qke_main::plShowText, s.Palette.Flags);
  EXPECT_EQ(400, s.Palette.Rect.width);
  EXPECT_EQ(19, s.Palette.SpareWidth);
  EXPECT_EQ(4, s.Palette.SpareDepth);
  EXPECT_EQ(1u, s.Palette.OpenedItems);
  // The exact comparison holds only while the field is a double set from the same literal; 0.33
  // has no exact binary form, so a float would not compare equal.
  EXPECT_EQ(0.33, s.Palette.LeftRightRatio);
  EXPECT_TRUE(s.Inspector.MenuBar && s.Inspector.StayOnTop && !s.Inspector.Maximized);
  EXPECT_EQ(196u, s.Dialogs.FormatChange);
  EXPECT_EQ(209u, s.Dialogs.DirectoriesMerge);
  EXPECT_EQ(0x811Eu, s.Dialogs.CrossReference);
  EXPECT_EQ(qke_com::kOptionsSetUp, first.IDE->Options & ~qke_com::opNoSettings & ~qke_com::opFileGiven);
  EXPECT_EQ(qke_com::kEditorOptionsSetUp, first.IDE->EditorOptions);
  EXPECT_EQ(DWORD(qke_com::pgVisual), first.IDE->ActivePage());
  // The window's end writes every section.
  first.Stop();
  const std::string stored = ide_test::ReadFile(Store());
  for (const char* section : {"main", "common", "files", "text editor", "visual editor", "instruments palette",
                              "inspector", "dialog boxes"})
    EXPECT_NE(std::string::npos, stored.find(section)) << section;
}

TEST_F(Settings, AStoreThatCannotBeOpenedLeavesTheDefaultsAndWritesNothing) {
  // The store's folder is a file.
  ide_test::WriteFile(home / "registry", "not a folder");
  ASSERT_TRUE(first.Start("")) << first.Error;
  EXPECT_EQ(3u, first.IDE->SettingsPage);
  EXPECT_EQ(196u, first.IDE->Settings.Dialogs.FormatChange);
  first.Stop();
  // Stopping is when a window writes its settings, so the unchanged text shows that the attempt
  // neither replaced nor removed the file.
  EXPECT_EQ("not a folder", ide_test::ReadFile(home / "registry"));
}

TEST_F(Settings, Command3112WritesAStoreASecondWindowReadsBack) {
  ASSERT_TRUE(first.Start("")) << first.Error;
  CmainIDE& ide = *first.IDE;
  // The bit is flipped by the command rather than set directly. The assertion below also relies on
  // the menu bar being on by default, since a toggle from off would turn it on.
  view::CEventHandler::Send(&ide, qke_com::ekWindowCommand, qke_com::cmToggleMenuBar);
  ASSERT_FALSE(ide.Options & qke_com::opMenuBar);
  ide.Options |= qke_com::opTabsUp | qke_com::opTreeOnRight;
  ide.Settings.Text.Colors[qke_main::tcText] = 0x123456;
  ide.Settings.Text.Colors[qke_main::tcPaper] = 0x00E0E0E0;
  // Another text font.
  const std::string before = FontText(ide.Settings.Text.TextFontHandle);
  vgr::HFONT font = nullptr;
  ASSERT_TRUE(qk_tool::CreateFontA(4, "Sans", 14, 0, 0, "", false, font) && font != nullptr);
  // The settings hold the handle, so the old font is released before the field is overwritten.
  if (ide.Settings.Text.TextFontHandle != nullptr) vgr::ReleaseFont(ide.Settings.Text.TextFontHandle);
  ide.Settings.Text.TextFontHandle = font;
  ASSERT_NE(before, FontText(font));
  // Three copies of one fixture give the recent list three distinct paths.
  const fs::path a = first.CopyFixture("panel.qk", "a.qk"), b = first.CopyFixture("panel.qk", "b.qk"),
                 c = first.CopyFixture("panel.qk", "c.qk");
  // Added last, a.qk becomes the latest file. Each entry has its own pair of numbers, so entries
  // that swap places or positions show up in Fields.
  ide.AddRecentFile(c.c_str(), 3, 30);
  ide.AddRecentFile(b.c_str(), 2, 20);
  ide.AddRecentFile(a.c_str(), 1, 10);
  ide.RunState |= qke_com::rsProjectMarked;
  std::strcpy(ide.ProjectPath, "/projects/plant.qkp");
  ide.Settings.Files.AutoSave = true;
  ide.Settings.Files.SavePeriod = 60000;
  ide.Settings.Palette.Rect.Init(10, 20, 300, 200);
  ide.Settings.Inspector.Maximized = true;
  // The writing shows the busy pointer and gives the arrow back.
  vgr::SetStockMouse(vgr::smColumnWidth);
  const std::uint64_t changes = vgr::MouseChanges();
  view::CEventHandler::Send(&ide, qke_com::ekWindowCommand, qke_com::cmSaveSettings);
  EXPECT_EQ(changes + 2, vgr::MouseChanges());
  EXPECT_EQ(vgr::smArrow, vgr::GetStockMouse());
  const std::string stored = ide_test::ReadFile(Store());
  // The dump of the store with the work folder's path and the screen's
  // values left out.
  std::string dump = stored;
  // Each pass replaces one occurrence and searches again from the start, so "/x/work/a.qk" with
  // the work folder "/x/work" becomes "WORK/a.qk". The loop ends only because the replacement does
  // not contain the path.
  for (std::size_t at; (at = dump.find(first.WorkDir.string())) != std::string::npos;)
    dump.replace(at, first.WorkDir.string().size(), "WORK");
  // The store's check line sums the text with the work folder's path.
  if (const std::size_t check = dump.rfind("; check "); check != std::string::npos) dump.replace(check + 8, 8, "CHECK");
  // The comparison is stable across runs because both varying parts are masked by now: the work
  // folder's path, and the eight characters after the last "; check ".
  ide_test::ExpectGoldenText("settings_store", dump);
  // This must come before the next line clears opSaveSettings. That bit is part of the "options"
  // line and was set when the store was written, so a later snapshot would differ from what the
  // second window reads.
  const std::string fields = Fields(ide);
  ide.Options &= ~qke_com::opSaveSettings;  // the store stays as 3112 wrote it
  first.Stop();

  ASSERT_TRUE(second.Start("")) << second.Error;
  // The second window opened the last file of the first (a.qk).
  EXPECT_EQ(Fields(*second.IDE), fields);
  EXPECT_FALSE(second.IDE->Options & qke_com::opMenuBar);
  EXPECT_TRUE(second.IDE->Options & qke_com::opTabsUp);
  // No menu bar, the tabs at the top, the source in the changed font and
  // colours.
  second.Settle();
  ExpectGolden("settings_second_window", second.Picture(), 8, 0.01);
  // Reading the store again (without opening its file) ends on the arrow.
  second.IDE->Options |= qke_com::opFileGiven;
  // The pointer is moved off the arrow again, so that the check after Load does not pass on a
  // leftover arrow.
  vgr::SetStockMouse(vgr::smColumnWidth);
  second.IDE->Load();
  EXPECT_EQ(vgr::smArrow, vgr::GetStockMouse());
  second.IDE->Options &= ~qke_com::opFileGiven;
}

TEST_F(Settings, WithSlashINothingIsReadAndEverythingIsWritten) {
  // The planted 7 differs from the default 196, so reading it would show at once, and finding 196
  // in the store afterwards proves that the key was overwritten. The first argument is the length
  // of the key's name, counted by hand: "format change" has 13 characters.
  Put("dialog boxes", [](qk_tool::CIDERegistryScanner& s) { s.ISetKeyCard(13, "format change", 7); });
  Put("main", [](qk_tool::CIDERegistryScanner& s) { s.ISetKeyCard(10, "active tab", 1); });
  ASSERT_TRUE(first.Start("/I")) << first.Error;
  EXPECT_EQ(196u, first.IDE->Settings.Dialogs.FormatChange);
  EXPECT_EQ(DWORD(qke_com::pgVisual), first.IDE->ActivePage());
  first.Stop();
  qk_tool::CIDERegistryScanner s;
  ASSERT_TRUE(s.Init());
  ASSERT_TRUE(s.ISetSection(12, "dialog boxes"));
  DWORD format = 0;
  EXPECT_TRUE(s.IGetKeyCard(13, "format change", format));
  EXPECT_EQ(196u, format);
  // Nothing was planted in this section, so finding the key here shows that the window's end
  // created it.
  ASSERT_TRUE(s.ISetSection(19, "instruments palette"));
  double ratio = 0;
  EXPECT_TRUE(s.IGetKeyReal(8, "lr_ratio", ratio));
  s.Done();
}

TEST_F(Settings, StoredValuesThatAreIgnoredOrCountAsMissing) {
  const fs::path work = ide_test::NewTempFolder("settings_files");
  const std::string one = (work / "one.qk").string(), two = (work / "two.qk").string(),
                    four = (work / "four.qk").string(), compiled = (work / "last.qkx").string();
  Put("main", [](qk_tool::CIDERegistryScanner& s) {
    s.ISetKeyBool(8, "menu bar", true);
    vcom::CRect r;
    // The negative third value makes the rectangle unusable; the window must still come up with a
    // positive width.
    r.Init(5, 5, -5, 100);
    s.ISetKeyRect(4, "rect", r);
  });
  // This false is to be ignored. If it were taken over, the window's end would not write, and the
  // read at the end of the test would still find false.
  Put("common", [](qk_tool::CIDERegistryScanner& s) { s.ISetKeyBool(13, "save settings", false); });
  Put("text editor", [](qk_tool::CIDERegistryScanner& s) {
    s.ISetKeyCard(10, "text color", 0x08000000);
    // 7.5 is not accepted as a ratio, so the default 0.75 is expected below.
    s.ISetKeyReal(5, "ratio", 7.5);
    // A font text without a face does not parse, as the case ", 10" in the parser's test shows, so
    // the font counts as missing and TextFont stays empty.
    s.ISetKeyStr(9, "text font", 4, ", 10");
  });
  Put("files", [&](qk_tool::CIDERegistryScanner& s) {
    // Entry 2 is empty and ends the list, so four.qk behind it must not appear. one.qk and two.qk
    // are never created on disk, yet they are expected in the list: entries are kept without their
    // files being there.
    s.ISetKeyStr(11, "file name 0", DWORD(one.size()), one.c_str());
    s.ISetKeyStr(11, "file name 1", DWORD(two.size()), two.c_str());
    s.ISetKeyStr(11, "file name 2", 0, "");
    s.ISetKeyStr(11, "file name 3", DWORD(four.size()), four.c_str());
    s.ISetKeyStr(9, "file name", DWORD(compiled.size()), compiled.c_str());
  });
  // The compiled file does exist, so a missing file cannot be the reason it is not opened.
  ide_test::WriteFile(compiled, "not opened");
  ASSERT_TRUE(first.Start("")) << first.Error;
  CmainIDE& ide = *first.IDE;
  EXPECT_TRUE(ide.Options & qke_com::opMenuBar);
  // Both sides get the system colour's top byte, so whatever that byte holds does not matter. With
  // a system value of 0xFF112233 and a setting of 0x08112233, both sides come to 0xFF112233. What
  // is compared is the low 24 bits, which must be the system's and not the stored zero.
  EXPECT_EQ(vcore::WindowsColor[vcore::wcWindowText] | 0x08000000u,
            ide.Settings.Text.Colors[qke_main::tcText] | (vcore::WindowsColor[vcore::wcWindowText] & 0xFF000000u));
  EXPECT_EQ(0.75, ide.Settings.Text.Ratio);
  EXPECT_EQ("", ide.Settings.Text.TextFont);
  EXPECT_GT(ide.Settings.WindowRect.width, 0);
  // Two recent entries behind the last file; the compiled file is first
  // and not opened.
  std::vector<std::string> recent;
  for (const qke_com::TRecentFile& r : ide.RecentFiles)
    if (r.Path[0] != '\0') recent.push_back(r.Path);
  EXPECT_EQ((std::vector<std::string>{compiled, one, two}), recent);
  EXPECT_STRNE(compiled.c_str(), ide.SourceView->FileName);
  first.Stop();
  qk_tool::CIDERegistryScanner s;
  ASSERT_TRUE(s.Init());
  ASSERT_TRUE(s.ISetSection(6, "common"));
  // It starts as the planted false, so only a true read from the store passes.
  bool save = false;
  EXPECT_TRUE(s.IGetKeyBool(13, "save settings", save));
  EXPECT_TRUE(save);
  s.Done();
  std::error_code ec;
  // This folder lies outside home, so TearDown does not remove it.
  fs::remove_all(work, ec);
}

TEST_F(Settings, FontTextsAreParsedIntoFaceSizeScriptAndStyle) {
  // A comma, a semicolon or an apostrophe ends a part, and blanks around parts are dropped. A text
  // that begins with an apostrophe has its face up to the closing one, brackets included. Ok is
  // false when no face is found, but the other parts are still filled: ", 10" fails and yet gives
  // size 10. A part that is absent is 0, empty or false.
  struct TCase {
    const char* Text;
    bool Ok;
    const char* Face;
    DWORD Size;
    const char* Script;
    bool Italic;
  } cases[] = {
      {"Courier New'10,CE;italic", true, "Courier New", 10, "CE", true},
      {"  Arial , 12 ; Western", true, "Arial", 12, "Western", false},
      {"Tahoma", true, "Tahoma", 0, "", false},
      {", 10", false, "", 10, "", false},
      // The written form: the face in apostrophes.
      {"'Courier (EASTEUROPE)', 10 (96), normal", true, "Courier (EASTEUROPE)", 10, "normal", false},
      {" 'Sans' ; 14", true, "Sans", 14, "", false},
      {"'', 10", false, "", 10, "", false},
      {"'Unclosed, 10", false, "", 0, "", false},
      {"", false, "", 0, "", false},
  };
  for (const TCase& c : cases) {
    // A new object for each case keeps parts of the previous text from standing in for absent
    // ones.
    qke_main::TFontText f;
    EXPECT_EQ(c.Ok, qke_main::ParseFontText(c.Text, f)) << c.Text;
    EXPECT_EQ(c.Face, f.Face) << c.Text;
    EXPECT_EQ(c.Size, f.Size) << c.Text;
    EXPECT_EQ(c.Script, f.Script) << c.Text;
    EXPECT_EQ(c.Italic, f.Italic) << c.Text;
  }
  qke_main::TFontText f;
  // The comma operator parses first and then yields the face's length: of 100 characters 79 are
  // kept.
  EXPECT_EQ(79u, (qke_main::ParseFontText(std::string(100, 'F') + ",9", f), f.Face.size()));
}

TEST_F(Settings, QueryIDESettingsAnswersOnlyTheVisualColour) {
  ASSERT_TRUE(first.Start("/I")) << first.Error;
  CmainIDE& ide = *first.IDE;
  // The size goes in as the buffer's length and comes out as the length needed. A null buffer with
  // size 0 is a question about the length and succeeds; a null buffer with size 4, or a real one
  // with size 3, is refused.
  DWORD size = 0;
  EXPECT_TRUE(ide.QueryIDESettings(1, nullptr, size));
  EXPECT_EQ(4u, size);
  // The start value has a non-zero top byte while the expected colour has none, so the two can
  // never match by chance.
  std::uint32_t value = 0xDEADBEEF;
  size = 3;
  EXPECT_FALSE(ide.QueryIDESettings(1, &value, size));
  size = 4;
  EXPECT_FALSE(ide.QueryIDESettings(1, nullptr, size));
  EXPECT_TRUE(ide.QueryIDESettings(1, &value, size));
  EXPECT_EQ(vcore::WindowsColor[vcore::wcWindow] & 0xFFFFFFu, value);
  EXPECT_FALSE(ide.QueryIDESettings(2, &value, size));
}


TEST_F(Settings, TheTreesRatioIsTheVisualPagesSplitOnEitherSide) {
  // Trees on the left, then on the right: the page's split is stored and
  // a second window's page takes it as its panes stand.
  for (const bool right : {false, true}) {
    // The second round starts on the store the first round left, with the trees on the left and a
    // split of 0.4. That is why the side is set or cleared explicitly in both rounds.
    ASSERT_TRUE(first.Start("")) << first.Error;
    CmainIDE& ide = *first.IDE;
    qke_scro::CVisualWorkArea* page = ide.VisualPage();
    ASSERT_NE(nullptr, page);
    if (right) ide.Options |= qke_com::opTreeOnRight;
    else ide.Options &= ~qke_com::opTreeOnRight;
    // Changing the bit does not by itself move the panes; the page follows on this notice. The
    // split is set only after the side is confirmed.
    ide.Notify(qke_com::ncSettingsChanged, 0);
    ASSERT_EQ(right, page->TreesOnRight());
    // 0.4 and 0.7 do not add up to 1 and neither is one half, so a split taken from the other
    // round or mirrored to the other side (0.7 read as 0.3) fails.
    page->SetRatio(right ? 0.7 : 0.4);
    view::CEventHandler::Send(&ide, qke_com::ekWindowCommand, qke_com::cmSaveSettings);
    EXPECT_NE(std::string::npos, ide_test::ReadFile(Store()).find("trees ratio")) << right;
    ide.Options &= ~qke_com::opSaveSettings;
    first.Stop();
    ASSERT_TRUE(second.Start("")) << second.Error;
    qke_scro::CVisualWorkArea* again = second.IDE->VisualPage();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(right, again->TreesOnRight());
    EXPECT_NEAR(right ? 0.7 : 0.4, again->Ratio, 1e-9);
    // The second window must not write on stopping either, so that the next round finds the store
    // as the save command left it.
    second.IDE->Options &= ~qke_com::opSaveSettings;
    second.Stop();
  }
}
}  // namespace
