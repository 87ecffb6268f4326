// The libraries of the frame as the instrument manager meets them: a scan of
// a run directory holding the eight of them and the basic instruments
// writes the golden class map without a warning, the manager then
// describes the eighteen classes with their libraries' texts, flags,
// descriptions and icons, and a host that starts without a map (what
// building a library leaves) lists every class.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_err/record.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "test_host.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/view.h"

namespace {

using namespace qk::literals;
using qk::DWORD;
namespace fs = std::filesystem;

const char* const kLibraries[] = {"vi_basic.so",  "vi_loop.so", "vi_textkit.so", "vi_comhost.so", "vi_queue.so",
                                  "vi_system.so", "vi_mux.so",  "vi_arith.so",   "vi_xyplot.so"};
// Libraries of the run directory that a plug-in above loads beside itself
// (the test program does not link them).
const char* const kPluginDependencies[] = {"libqk_com.so", "libcom.so"};
constexpr std::size_t kFrameClassCount = 18;
constexpr std::size_t kBasicClassCount = 10;
const std::string kMapGolden = std::string(QK_FRAME_TEST_DATA_DIR) + "/instr_frame.ini";

struct TDescribed {
  std::string Name, Description, Group;
  DWORD Flags;
  vgr::TIcon Small, Icon;
};

class CCollect : public qk_serv::IClassEnumerator {
 public:
  std::vector<TDescribed> Classes;
  void Class(DWORD, DWORD, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon, DWORD classFlags, DWORD,
             const char* description, DWORD, const char* group, vgr::TIcon, vgr::TIcon) override {
    Classes.push_back({name, description, group, classFlags, smallIcon, icon});
  }
  const TDescribed* Find(const std::string& name) const {
    for (const TDescribed& d : Classes)
      if (d.Name == name) return &d;
    return nullptr;
  }
};

// The manager on a run directory of its own holding the nine libraries
// (symbolic links to the built ones).
class FrameLibraries : public ::testing::Test {
 protected:
  qk_serv::CInstrumentManager manager;
  fs::path run;
  std::string savedRunPath;
  char error[qk_serv::kErrorHigh + 1] = {};
  char detail[qk_serv::kErrorHigh + 1] = {};

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    qk_main::Init_();
    run = vi_basic_test::NewTempFolder("frame");
    for (const char* library : kLibraries) fs::create_symlink(fs::path(QK_RUN_DIR) / library, run / library);
    for (const char* library : kPluginDependencies)
      fs::create_symlink(fs::path(QK_RUN_DIR) / library, run / library);
    savedRunPath = vcore::RunPath();
    vcore::SetRunPath(run.string() + "/");
  }
  void TearDown() override {
    manager.DisposeData();
    vcore::SetRunPath(savedRunPath);
    std::error_code ec;
    fs::remove_all(run, ec);
  }
  // A library the manager refuses while probing ("Je vyžadována nová
  // ikona" for an icon it cannot copy, a class it does not answer) leaves
  // the start-up's message in the error buffer and its name in the detail.
  void ExpectNothingRefused() {
    EXPECT_STREQ(error, "");
    EXPECT_STREQ(detail, "");
  }
};

TEST_F(FrameLibraries, AScanWritesTheGoldenMapAndTheManagerDescribesTheEighteenClasses) {
  ASSERT_TRUE(manager.ScanInstrumentsWriteIni(sizeof error - 1, error)) << error;
  EXPECT_EQ(vi_basic_test::ReadFile(run / vi_basic_test::kMapFile), vi_basic_test::ReadFile(kMapGolden));
  ASSERT_TRUE(manager.Init(sizeof error - 1, error, sizeof detail - 1, detail, qk_err::High(qk_serv::fileInstrIni),
                           qk_serv::fileInstrIni))
      << error << " " << detail;
  ExpectNothingRefused();
  CCollect got;
  manager.DescribeClasses(qk_serv::drPlugins, got);
  ASSERT_EQ(got.Classes.size(), kFrameClassCount + kBasicClassCount);

  struct TRow {
    const char* Name;
    const char* Group;
    DWORD Flags;
    const char* Description;
    int SmallWidth, SmallHeight, LargeWidth, LargeHeight;
  };
  const TRow rows[] = {
      {"pid_regulator", "Regulátory"_cz, 0x02000102, "Regulátor analogové veličiny se spojitým výstupem"_cz, 20, 20, 40,
       40},
      {"boolean_regulator", "Regulátory"_cz, 0x02000202,
       "Regulátor analogové veličiny s diskrétním dvoustavovým výstupem"_cz, 20, 20, 36, 40},
      {"step_regulator", "Regulátory"_cz, 0x02000202,
       "Regulátor analogové veličiny s diskrétním inkrementálním výstupem"_cz, 19, 19, 36, 40},
      {"string_display", "Řetězce"_cz, 0x00000401, "Zobrazovač textových veličin"_cz, 20, 20, 40, 40},
      {"string_control", "Řetězce"_cz, 0x01000402, "Editační řádek pro nastavení textové veličiny"_cz, 20, 20, 40, 40},
      {"string_switch", "Řetězce"_cz, 0x00000402, "Výběrový seznam pro nastavení textové veličiny"_cz, 20, 20, 40, 40},
      {"active_x", "ActiveX kontejner", 0x03000000, "Obecný kontejner pro komponenty ActiveX/OLE Control"_cz, 20, 20,
       40, 40},
      {"buffer_display", "Buffery", 0x03000000, "Jednoduché zobrazení obsahu datových elementů typu buffer"_cz, 20, 20,
       40, 40},
      {"buffer_summator", "Buffery", 0x03000000,
       "Jednoduché aritmetické operace s obsahem datových elementů typu buffer"_cz, 20, 20, 40, 40},
      {"buffer_convertor", "Buffery", 0x03000000,
       "Jednoduché aritmetické operace s obsahem datových elementů typu buffer"_cz, 20, 20, 40, 40},
      {"keyboard", "Pomůcky"_cz, 0x0105020A, "Zpracování nadefinovaných událostí od klávesnice"_cz, 20, 20, 40, 40},
      {"file", "Pomůcky"_cz, 0x03050040, "Obecná práce se souborem"_cz, 20, 20, 40, 40},
      {"text_scanner", "Pomůcky"_cz, 0x02050044, "Podpora strukturovaných textových souborů (Windows INI soubory)"_cz,
       20, 20, 40, 40},
      {"multiplexer", "Datové přepínače"_cz, 0x03000000, "Vybrání a nastavení jednoho vstupu na výstup"_cz, 20, 20, 40,
       40},
      {"demultiplexer", "Datové přepínače"_cz, 0x03000000, "Nastavení vstupu na jeden nebo více vybraných výstupů"_cz,
       20, 20, 40, 40},
      {"integrator", "Integrátory"_cz, 0x03040000,
       "Integrace diferenciální rovnice s užitím uživatelsky definovaného dX"_cz, 20, 20, 40, 40},
      {"time_integrator", "Integrátory"_cz, 0x03040000, "Integrace differeciální rovnice s užitím času jako dX"_cz, 20,
       20, 40, 40},
      {"crt", "X-Y zapisovač"_cz, 0x02010101, "Dvouhodnotový XY zapisovač s nastavitelnou historií"_cz, 20, 20, 40, 40},
  };
  static_assert(std::size(rows) == kFrameClassCount);
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    const TDescribed* d = got.Find(r.Name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Group, r.Group);
    EXPECT_EQ(d->Flags, r.Flags);
    EXPECT_EQ(d->Description, r.Description);
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(d->Small, w, h);
    EXPECT_EQ(w, r.SmallWidth);
    EXPECT_EQ(h, r.SmallHeight);
    vgr::GetIconSize(d->Icon, w, h);
    EXPECT_EQ(w, r.LargeWidth);
    EXPECT_EQ(h, r.LargeHeight);
    EXPECT_EQ(vgr::GetIconType(d->Small), vgr::itMade) << "the manager's own copy";
  }
}

TEST_F(FrameLibraries, AHostStartWithoutAMapScansAndListsEveryClass) {
  // A map written before the libraries were built names only vi_basic.
  {
    std::ofstream stale(run / vi_basic_test::kMapFile, std::ios::binary);
    stale << "virtual instruments INI file\r\n\r\nbegin\r\n  vi_basic\r\n    meter\r\n  "
             "end\r\nend.\r\n";
  }
  ASSERT_TRUE(manager.ScanInstrumentsWriteIni(sizeof error - 1, error)) << error;
  EXPECT_EQ(vi_basic_test::ReadFile(run / vi_basic_test::kMapFile), vi_basic_test::ReadFile(kMapGolden));
  // What building a library leaves: no map, so the next start scans.
  fs::remove(run / vi_basic_test::kMapFile);
  ASSERT_TRUE(qk_main::InitializeInstrumentManager(sizeof error - 1, error, sizeof detail - 1, detail,
                                                   &qk_main::PInstrumentManager, false))
      << error;
  qk_serv::CInstrumentManager* started = qk_main::PInstrumentManager;
  CCollect got;
  started->DescribeClasses(qk_serv::drPlugins, got);
  EXPECT_EQ(got.Classes.size(), kFrameClassCount + kBasicClassCount);
  for (const char* name : {"pid_regulator", "crt", "active_x", "time_integrator"})
    EXPECT_NE(started->GetClassHandle(DWORD(std::strlen(name)), name), qk_serv::kNoClassHandle) << name;
  ExpectNothingRefused();
  EXPECT_EQ(vi_basic_test::ReadFile(run / vi_basic_test::kMapFile), vi_basic_test::ReadFile(kMapGolden));
  qk_vinst::SetInstrumentManager(nullptr);
  delete started;
  qk_main::PInstrumentManager = nullptr;
}

// The run directory of the build: building a library removed any map
// written before it, so a map found there now was written by a host that
// saw the libraries.
TEST(FrameBuild, AMapOfTheBuildsRunDirectoryNamesTheLibraries) {
  const std::string text = vi_basic_test::ReadFile(fs::path(QK_RUN_DIR) / vi_basic_test::kMapFile);
  if (text.empty()) GTEST_SKIP() << "no host has written the map since the libraries were built";
  for (const char* entry : {"\r\n  vi_loop\r\n    pid_regulator\r\n", "\r\n  vi_xyplot\r\n    crt\r\n",
                            "\r\n  vi_comhost\r\n    active_x\r\n"})
    EXPECT_NE(text.find(entry), std::string::npos) << text;
}

}  // namespace
