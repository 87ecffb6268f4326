// The library's frame as the instrument manager sees it: the ten classes
// described from a run directory whose map names vi_basic, the map a scan
// writes, the entry points' answers for unknown names and indexes, the
// version check, the icons loaded with the library, and the texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_serv/instrument_manager.h"
#include "test_host.h"
#include "vi_basic/frame.h"
#include "vi_basic_/icons.h"
#include "vi_basic_/strings.h"

namespace {

using namespace qk::literals;
using qk::DWORD;
using vi_basic_test::fs::path;

struct TDescribed {
  std::string Name, Description, Group;
  DWORD Flags;
  vgr::TIcon Small, Icon, GroupSmall, GroupIcon;
};

class CCollect : public qk_serv::IClassEnumerator {
 public:
  std::vector<TDescribed> Classes;
  void Class(DWORD, DWORD, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon, DWORD classFlags, DWORD,
             const char* description, DWORD, const char* group, vgr::TIcon groupSmallIcon,
             vgr::TIcon groupIcon) override {
    Classes.push_back({name, description, group, classFlags, smallIcon, icon, groupSmallIcon, groupIcon});
  }
};

// The manager on a run directory of its own holding the library.
class LibraryFrame : public ::testing::Test {
 protected:
  qk_serv::CInstrumentManager manager;
  path run;
  std::string savedRunPath;
  char error[qk_serv::kErrorHigh + 1] = {};
  char detail[qk_serv::kErrorHigh + 1] = {};

  void SetUp() override { ASSERT_TRUE(view::Init_()); }
  void UseRunDirectory(bool withoutMap) {
    run = vi_basic_test::MakeRunDirectory(withoutMap);
    savedRunPath = vcore::RunPath();
    vcore::SetRunPath(run.string() + "/");
  }
  void TearDown() override {
    manager.DisposeData();
    if (!run.empty()) {
      vcore::SetRunPath(savedRunPath);
      std::error_code ec;
      vi_basic_test::fs::remove_all(run, ec);
    }
  }
};

TEST_F(LibraryFrame, TheManagerDescribesTheTenClassesInOrderWithTheLibrarysGroup) {
  UseRunDirectory(false);
  ASSERT_TRUE(manager.Init(sizeof error - 1, error, sizeof detail - 1, detail, qk_err::High(qk_serv::fileInstrIni),
                           qk_serv::fileInstrIni))
      << error << " " << detail;
  CCollect got;
  manager.DescribeClasses(qk_serv::drPlugins, got);
  ASSERT_EQ(got.Classes.size(), vi_basic::kClassCount);
  for (DWORD i = 0; i < vi_basic::kClassCount; ++i) {
    SCOPED_TRACE(i);
    const vi_basic::TClassInfo& c = vi_basic::ClassTable[i];
    const TDescribed& d = got.Classes[i];
    EXPECT_EQ(d.Name, c.Name);
    EXPECT_EQ(d.Flags, c.ClassFlags);
    EXPECT_EQ(d.Description, c.Description);
    EXPECT_EQ(d.Group, "Základní sada"_cz);
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(d.Small, w, h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
    vgr::GetIconSize(d.Icon, w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 40);
    vgr::GetIconSize(d.GroupSmall, w, h);
    EXPECT_EQ(w, 20) << "the group's small icon is the meter's";
    vgr::GetIconSize(d.GroupIcon, w, h);
    EXPECT_EQ(w, 40) << "the group's icon";
  }
  // The class table, spot-checked at both ends.
  EXPECT_EQ(got.Classes[0].Name, "meter");
  EXPECT_EQ(got.Classes[0].Flags, 0x00000101u);
  EXPECT_EQ(got.Classes[0].Description,
            "Číslicový zobrazovač, čárový graf, ručkový přístroj, vodorovný a svislý sloupcový ukazatel"_cz);
  EXPECT_EQ(got.Classes[8].Flags, 0x02000203u);
  EXPECT_EQ(got.Classes[9].Name, "tab_switch");
  EXPECT_EQ(got.Classes[9].Description, "Záložkový přepínač s možností přímého řízení viditelnosti panelů"_cz);
}

TEST_F(LibraryFrame, AScanOfARunDirectoryHoldingTheLibraryWritesTheGoldenMap) {
  UseRunDirectory(true);
  ASSERT_TRUE(manager.ScanInstrumentsWriteIni(sizeof error - 1, error)) << error;
  EXPECT_EQ(vi_basic_test::ReadFile(run / vi_basic_test::kMapFile), vi_basic_test::ReadFile(vi_basic_test::kMapGolden));
  // Written through a temporary file that is gone: the folder holds the
  // library and the map only.
  int entries = 0;
  for (const auto& e : vi_basic_test::fs::directory_iterator(run)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
}

TEST_F(LibraryFrame, AScanReplacesAStaleMapAndAHostStartWithoutAMapListsTheClasses) {
  UseRunDirectory(true);
  // A map written before the library existed names nothing.
  {
    std::ofstream stale(run / vi_basic_test::kMapFile, std::ios::binary);
    stale << "virtual instruments INI file\r\n\r\nbegin\r\nend.\r\n";
  }
  ASSERT_TRUE(manager.ScanInstrumentsWriteIni(sizeof error - 1, error)) << error;
  EXPECT_EQ(vi_basic_test::ReadFile(run / vi_basic_test::kMapFile), vi_basic_test::ReadFile(vi_basic_test::kMapGolden));
  // What building the library leaves: no map, so the next start scans.
  vi_basic_test::fs::remove(run / vi_basic_test::kMapFile);
  ASSERT_TRUE(qk_main::InitializeInstrumentManager(sizeof error - 1, error, sizeof detail - 1, detail,
                                                   &qk_main::PInstrumentManager, false))
      << error;
  qk_serv::CInstrumentManager* started = qk_main::PInstrumentManager;
  CCollect got;
  started->DescribeClasses(qk_serv::drPlugins, got);
  EXPECT_EQ(got.Classes.size(), vi_basic::kClassCount);
  EXPECT_NE(started->GetClassHandle(5, "meter"), qk_serv::kNoClassHandle);
  qk_vinst::SetInstrumentManager(nullptr);
  delete started;
  qk_main::PInstrumentManager = nullptr;
}

// The run directory of the build: building the library removed any map
// written before it, so a map found there now was written by a host that
// saw the library.
TEST(LibraryBuild, AMapOfTheBuildsRunDirectoryNamesTheLibrary) {
  const path map = path(QK_RUN_DIR) / vi_basic_test::kMapFile;
  const std::string text = vi_basic_test::ReadFile(map);
  if (text.empty()) GTEST_SKIP() << "no host has written the map since the library was built";
  EXPECT_NE(text.find("\r\n  vi_basic\r\n    meter\r\n"), std::string::npos) << text;
}

TEST(LibraryEntryPoints, NamesAndIndexesOutsideTheTableAnswerTheirFixedAnswers) {
  char name[qk_serv::kLibClassNameHigh + 1];
  std::memset(name, 'x', sizeof name);
  EXPECT_FALSE(GetInstrumentName(10, qk_serv::kLibClassNameHigh, name));
  EXPECT_STREQ(name, "");
  EXPECT_TRUE(GetInstrumentName(9, qk_serv::kLibClassNameHigh, name));
  EXPECT_STREQ(name, "tab_switch");

  vgr::TIcon small = vgr::ResIconNum(nullptr, 1), icon = small;
  DWORD flags = 7;
  char description[qk_serv::kLibDescriptionHigh + 1] = "x";
  EXPECT_FALSE(GetInstrumentInfo(5, "Meter", &small, &icon, &flags, qk_serv::kLibDescriptionHigh, description))
      << "names are compared case-sensitively";
  EXPECT_EQ(small, nullptr);
  EXPECT_EQ(icon, nullptr);
  EXPECT_EQ(flags, 0u);
  EXPECT_STREQ(description, "");
  // Compared within the given size: "meterX" of highest index 4 is "meter".
  EXPECT_TRUE(GetInstrumentInfo(4, "meterX", &small, &icon, &flags, qk_serv::kLibDescriptionHigh, description));
  EXPECT_EQ(small, vi_basic_::adr_iconMeter20);
  EXPECT_EQ(icon, vi_basic_::adr_iconMeter40);
  EXPECT_EQ(vgr::GetIconType(small), vgr::itResource);
  EXPECT_FALSE(GetInstrumentInfo(5, "meterX", &small, &icon, &flags, qk_serv::kLibDescriptionHigh, description));

  // No page for a class without one, nor for an unknown name; the classes'
  // own makers join with their modules.
  EXPECT_EQ(MakeInstrumentPalette(5, "switch", 0, 0, 100, 100), nullptr);
  EXPECT_EQ(MakeInstrumentPalette(6, "unknown", 0, 0, 100, 100), nullptr);
  EXPECT_EQ(MakeInstrument(6, "gadget"), nullptr);
  for (const vi_basic::TClassInfo& c : vi_basic::ClassTable)
    if (c.Make == nullptr) {
      EXPECT_EQ(MakeInstrument(c.NameHigh, c.Name), nullptr) << c.Name;
    }

  char library[qk_serv::kLibClassNameHigh + 1] = {};
  qk::BYTE flag = 1;
  GetDLLInfo(qk_serv::kLibClassNameHigh, library, &small, &icon, &flag);
  EXPECT_STREQ(library, "Základní sada"_cz);
  EXPECT_EQ(small, vi_basic_::adr_iconMeter20);
  EXPECT_EQ(icon, vi_basic_::adr_iconGroup);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(Version(), 0x00040000u);
}

TEST(LibraryEntryPoints, CheckLooksOnlyAtTheInstrumentInterface) {
  char message[qk_serv::kLibErrorHigh + 1] = {};
  EXPECT_FALSE(Check(qk_serv::kLibErrorHigh, message, 5, 5, 5, 4, 5));
  EXPECT_STREQ(message, "Nepřípustná verze API"_cz);
  std::memset(message, 0, sizeof message);
  EXPECT_TRUE(Check(qk_serv::kLibErrorHigh, message, 0, 99, 7, 5, 1234));
  EXPECT_STREQ(message, "");
}

TEST(LibraryIcons, TheLibrarysLoadMadeEveryIconAndTheModulesInitialiserKeepsThem) {
  EXPECT_NE(vi_basic::HThisDLLInstance, nullptr);
  const vgr::TIcon made[] = {vi_basic_::PiconBigTurn,  vi_basic_::PiconGroup,   vi_basic_::PiconMeter20,
                             vi_basic_::PiconTabSwitch40, vi_basic_::PiconPointer, vi_basic_::PiconMSwRadio};
  for (vgr::TIcon i : made) {
    EXPECT_EQ(vgr::GetIconType(i), vgr::itMade);
  }
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(vi_basic_::PiconMeter20, w, h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(vgr::GetIconType(vi_basic_::PGiconSwitch40), vgr::itMade);
  EXPECT_EQ(vgr::GetIconType(vi_basic_::PGiconSwitchOn), vgr::itMade);
  EXPECT_EQ(vgr::GetIconType(vi_basic_::adr_iconGroup), vgr::itResource);
  EXPECT_EQ(vgr::GetIconType(vi_basic_::adr_iconTabSwitch40), vgr::itResource);

  const vgr::TIcon before = vi_basic_::PiconMeter20;
  vi_basic::Init_();
  vi_basic_::Init_();
  EXPECT_EQ(vi_basic_::PiconMeter20, before);
  EXPECT_EQ(vi_basic_::adr_iconMeter20, vgr::ResIconNum(vi_basic::HThisDLLInstance, vi_basic_::idMeter20));
}

TEST(LibraryTexts, RecordsAreTheSystemsTextsInCodePage1250) {
  EXPECT_STREQ(vi_basic_::kwCHANGE_ICONc, "Cesta k ikoně pro mód change_box "_cz);
  EXPECT_EQ(qk_err::High(vi_basic_::kwCHANGE_ICONc), 33u);
  EXPECT_STREQ(vi_basic_::kwCONTENTc, "Obsažnost vzhledu přístoje"_cz);
  EXPECT_STREQ(vi_basic_::kwEND_BLINK_COLORS, "end_blink_colors");
  EXPECT_STREQ(vi_basic_::procOnIndexRealOutputChanged, "OnIndexOutputChanged#IR");
  EXPECT_STREQ(vi_basic_::procdOnIndexRealOutputChanged, "Index Output");
  EXPECT_STREQ(vi_basic_::_MeterPalette20,
               "Čárový graf s pamětí historie a přeběhem grafu s číslicovým zobrazovačem a numerickými řádky pro "
               "zadávání horního a dolního limitu"_cz);
  EXPECT_STREQ(vi_basic::kwMULTI_SWITCH, "multi_switch");
  EXPECT_EQ(qk_err::High(vi_basic_::_LibName), 13u);
}

}  // namespace
