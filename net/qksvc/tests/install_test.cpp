// The installed tree: this build installed by `cmake --install` into a
// temporary prefix (the installer's stores temporary folders, where the
// install registers the shipped drivers), and from there the plant example
// run for a few seconds, the service's unit written by `qksvc -c` (a
// recording systemctl), the service run in the foreground, a driver
// registered again by the tree's qk_regsvr and a second tree beside it
// registered as a build registers its drivers. Nothing installed or written
// names the build or the source folder: installed libraries and programs
// find the libraries beside them through $ORIGIN (readelf reads their
// dynamic sections), every library of ours they need is installed, and the
// running plant maps libraries of the installed tree only.
//
// The install takes the whole build: the test needs every target made (as
// scripts/test makes them).
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "child_program.h"
#include "testkit/time_scale.h"
#include "fake_systemctl.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;
using qk5run_test::ReadFileText;

constexpr char kMachineStore[] = "machine/registry/HKEY_LOCAL_MACHINE.reg";
const char* const kShippedDrivers[] = {"ddeclient", "qknetdrv", "simdrv"};

// The seconds of `--stop-after` for a run of the installed plant. The same
// limit bounds the compile and start, which take seconds of their own in a
// sanitized build on a busy machine (the plug-ins scanned anew among them):
// the limit grows with the machine's pace, so that it ends the run, never
// the start.
std::string PlantSeconds() { return std::to_string(std::max(8, testkit::ScaledMs(8000) / 1000)); }

// The folder of the test: the prefix, and each child's stores and output.
fs::path g_folder;
fs::path g_prefix;
int g_installCode = -1;
std::string g_installLog;

class InstalledTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_folder = fs::temp_directory_path() / ("qksvc_install_" + std::to_string(::getpid()));
    fs::remove_all(g_folder);
    fs::create_directories(g_folder / "install");
    g_prefix = g_folder / "prefix";
    CHostChild install(g_folder / "install", {"--install", QK_BUILD_DIR, "--prefix", g_prefix.string()}, QK_CMAKE);
    g_installCode = install.Wait();
    g_installLog = install.Out() + install.Err();
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!::testing::UnitTest::GetInstance()->Failed()) fs::remove_all(g_folder, ec);
    else std::fprintf(stderr, "install test files kept in %s\n", g_folder.c_str());
  }
  void SetUp() override { ASSERT_EQ(0, g_installCode) << g_installLog; }

  static fs::path Bin() { return g_prefix / "bin"; }
  // The folder's own place for a child: its stores and output.
  static fs::path ChildFolder(const std::string& name) {
    const fs::path folder = g_folder / name;
    fs::create_directories(folder);
    return folder;
  }
};

// The text names a folder of the build or the clone.
bool NamesTheBuild(const std::string& text) {
  return text.find(QK_BUILD_DIR) != std::string::npos || text.find(QK_SOURCE_DIR) != std::string::npos;
}

bool IsElf(const fs::path& file) {
  char magic[4] = {};
  std::ifstream(file, std::ios::binary).read(magic, sizeof magic);
  return magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// The entries of a tag of the dynamic section ("NEEDED", "RUNPATH",
// "RPATH"), as readelf prints them: "... (RUNPATH) Library runpath: [a:b]".
std::vector<std::string> DynamicEntries(const fs::path& file, const std::string& tag) {
  std::vector<std::string> entries;
  FILE* pipe = ::popen(("readelf -d '" + file.string() + "'").c_str(), "r");
  if (pipe == nullptr) return entries;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    const std::string l = line;
    if (l.find("(" + tag + ")") == std::string::npos) continue;
    const auto open = l.find('['), close = l.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::string list = l.substr(open + 1, close - open - 1);
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t end = list.find(':', at);
      entries.push_back(list.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  ::pclose(pipe);
  return entries;
}

TEST_F(InstalledTree, HoldsWhatRunsAndNamesNoFolderOfTheBuild) {
  for (const char* file : {"bin/qk5run", "bin/qk5", "bin/qksvc", "bin/qksvc9x", "bin/qkcheck", "bin/qk_regsvr",
                           "bin/sheetwright", "bin/drvstub", "bin/VERSION",
                           "bin/libqk_main.so", "bin/vi_basic.so", "bin/simdrv.so", "bin/help/Main", "bin/shaders",
                           "bin/dv_grid.hlp", "bin/qkw_http", "examples/plant/plant.qk", "examples/plant/plant.par",
                           "examples/plant/plant.dmf", "examples/plant/plant.dsn", "examples/distributed/run"})
    EXPECT_TRUE(fs::exists(g_prefix / file)) << file;

  int elves = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(g_prefix)) {
    if (!e.is_regular_file()) continue;
    const fs::path file = e.path();
    if (!IsElf(file)) {
      EXPECT_FALSE(NamesTheBuild(ReadFileText(file))) << file;
      continue;
    }
    ++elves;
    // Test fixtures stay in the build.
    EXPECT_EQ(std::string::npos, file.filename().string().find("test")) << file;
    EXPECT_TRUE(DynamicEntries(file, "RPATH").empty()) << file;
    for (const std::string& entry : DynamicEntries(file, "RUNPATH"))
      EXPECT_EQ(0u, entry.rfind("$ORIGIN", 0)) << file << ": " << entry;
    // A library of the run directory that it needs lies beside it.
    for (const std::string& needed : DynamicEntries(file, "NEEDED")) {
      if (fs::exists(fs::path(QK_RUN_DIR) / needed)) {
        EXPECT_TRUE(fs::exists(Bin() / needed)) << file << ": " << needed;
      }
    }
  }
  EXPECT_GT(elves, 20);
}

TEST_F(InstalledTree, RunsThePlantOnItsOwnLibraries) {
  const fs::path folder = ChildFolder("plant"), work = folder / "work";
  fs::copy(g_prefix / "examples" / "plant", work);
  CHostChild plant(folder, {"--stop-after", PlantSeconds(), "plant.qk"}, (Bin() / "qk5run").string(), {}, work);
  // The libraries the running plant mapped, read once its driver and its
  // instruments are loaded.
  std::set<std::string> mapped;
  const auto readMaps = [&] {
    std::ifstream maps("/proc/" + std::to_string(plant.Pid()) + "/maps");
    for (std::string line; std::getline(maps, line);) {
      const auto slash = line.find('/');
      if (slash != std::string::npos && line.find(".so") != std::string::npos) mapped.insert(line.substr(slash));
    }
    return mapped.count((Bin() / "simdrv.so").string()) != 0 && mapped.count((Bin() / "vi_basic.so").string()) != 0;
  };
  EXPECT_TRUE(qk5run_test::WaitUntil([&] { return readMaps() || !plant.Running(); })) << plant.Err();
  EXPECT_EQ(1u, mapped.count((Bin() / "simdrv.so").string())) << plant.Err();
  EXPECT_EQ(1u, mapped.count((Bin() / "libqk_main.so").string()));
  EXPECT_EQ(1u, mapped.count((Bin() / "vi_basic.so").string()));
  for (const std::string& library : mapped) EXPECT_FALSE(NamesTheBuild(library)) << library;

  EXPECT_EQ(0, plant.Wait()) << plant.Err();
  const std::string out = plant.Out();
  EXPECT_NE(std::string::npos, out.find("plant: hladina")) << out;
  EXPECT_NE(std::string::npos, out.find("zastavení projektu")) << out;
  // What the run wrote: its stores and the class map of the installed run
  // directory.
  for (const fs::path& store : {folder / "home/registry/HKEY_CURRENT_USER.reg", folder / kMachineStore}) {
    if (fs::exists(store)) {
      EXPECT_FALSE(NamesTheBuild(ReadFileText(store))) << store;
    }
  }
  ASSERT_TRUE(fs::exists(Bin() / "instr.ini"));
  EXPECT_FALSE(NamesTheBuild(ReadFileText(Bin() / "instr.ini")));
}

// The installed plant in a folder of its own, run for a few seconds.
struct TPlantRun {
  int Code = -1;
  std::string Out;
};
TPlantRun RunInstalledPlant(const fs::path& folder) {
  const fs::path work = folder / "work";
  fs::remove_all(work);
  fs::copy(g_prefix / "examples" / "plant", work);
  CHostChild plant(folder, {"--stop-after", PlantSeconds(), "plant.qk"}, (g_prefix / "bin" / "qk5run").string(), {}, work);
  TPlantRun run;
  run.Code = plant.Wait();
  run.Out = plant.Out() + plant.Err();
  return run;
}

// The map of the tree after an upgrade: written by a first start, it lacks
// a plug-in's classes (as a map of an older version lacks those of a
// plug-in installed since), the plug-in newer than the map or not. The
// next start scans the plug-ins anew, and the plant runs.
TEST_F(InstalledTree, AStartScansAgainAMapThatLacksAPlugin) {
  const fs::path map = Bin() / "instr.ini", plugin = Bin() / "vi_basic.so";
  struct TCase {
    const char* name;
    bool pluginNewer;
  };
  for (const TCase& c : {TCase{"newer", true}, TCase{"older", false}}) {
    SCOPED_TRACE(c.name);
    const fs::path folder = ChildFolder(std::string("upgrade_") + c.name);
    if (!fs::exists(map)) {
      ASSERT_EQ(0, RunInstalledPlant(folder).Code);
    }
    ASSERT_TRUE(fs::exists(map));
    // The map without the plug-in's block ("  vi_basic", its classes, "  end").
    std::istringstream in(ReadFileText(map));
    std::string kept;
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("  vi_basic", 0) == 0 && line.find_first_not_of(" \r", 10) == std::string::npos) inBlock = true;
      if (!inBlock) kept += line + "\n";
      if (inBlock && line.rfind("  end", 0) == 0) inBlock = false;
    }
    ASSERT_EQ(std::string::npos, kept.find("vi_basic")) << kept;
    std::ofstream(map, std::ios::binary | std::ios::trunc) << kept;
    const auto written = fs::last_write_time(map);
    fs::last_write_time(plugin, c.pluginNewer ? written + std::chrono::seconds(5) : written - std::chrono::hours(1));

    const TPlantRun run = RunInstalledPlant(folder);
    EXPECT_EQ(0, run.Code) << run.Out;
    EXPECT_EQ(std::string::npos, run.Out.find("Neznámý přístroj")) << run.Out;
    EXPECT_NE(std::string::npos, run.Out.find("plant: hladina")) << run.Out;
    EXPECT_NE(std::string::npos, ReadFileText(map).find("  vi_basic")) << ReadFileText(map);
  }
}

// The tree's qkcheck checks the installed plant as its host runs it: no
// warning of its driver's channels.
TEST_F(InstalledTree, QkcheckFindsTheInstalledPlantClean) {
  const fs::path folder = ChildFolder("qkcheck"), work = folder / "work";
  fs::copy(g_prefix / "examples" / "plant", work);
  CHostChild check(folder, {"plant.qk"}, (Bin() / "qkcheck").string(), {}, work);
  EXPECT_EQ(0, check.Wait()) << check.Out() << check.Err();
  EXPECT_EQ("", check.Out());
}

// The tree names its version and commit: in bin/VERSION, and each program
// a user runs prints them with --version.
TEST_F(InstalledTree, NamesItsVersionAndCommit) {
  const std::string record = ReadFileText(Bin() / "VERSION");
  const std::regex form("Quorvik Lab ([0-9]+\\.[0-9]+)\ncommit ([0-9a-f]{40}(\\+changes)?|unknown)\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(record, m, form)) << record;
  const std::string line = " (Quorvik Lab " + m[1].str() + ", commit " + m[2].str() + ")\n";
  for (const char* program : {"qk5run", "qk5", "qkcheck", "qksvc", "qksvc9x", "qk_regsvr", "sheetwright"}) {
    CHostChild version(ChildFolder("version"), {"--version"}, (Bin() / program).string());
    EXPECT_EQ(0, version.Wait()) << program << version.Err();
    EXPECT_EQ(program + line, version.Out());
  }
}

// A user who may not write the installed tree (nobody, as root runs the
// suite) runs the plant before anyone wrote the tree's class map: the
// host scans the plug-ins and keeps the map in that user's own folder.
TEST_F(InstalledTree, AUserWhoMayNotWriteTheTreeRunsThePlantOnAMapOfItsOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the plant as another user";
  constexpr uid_t kNobody = 65534;
  const fs::path folder = ChildFolder("other_user"), work = folder / "work";
  fs::copy(g_prefix / "examples" / "plant", work);
  for (const char* own : {"", "home", "machine", "runtime", "work"}) {
    fs::create_directories(folder / own);
    for (auto e = fs::recursive_directory_iterator(folder / own); e != fs::recursive_directory_iterator(); ++e)
      ASSERT_EQ(0, ::lchown(e->path().c_str(), kNobody, kNobody)) << e->path();
    ASSERT_EQ(0, ::chown((folder / own).c_str(), kNobody, kNobody));
  }
  fs::remove(Bin() / "instr.ini");
  CHostChild plant(folder,
                   {"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody), "--clear-groups",
                    (Bin() / "qk5run").string(), "--stop-after", PlantSeconds(), "plant.qk"},
                   "/usr/bin/setpriv", {}, work);
  EXPECT_EQ(0, plant.Wait()) << plant.Out() << plant.Err();
  const std::string out = plant.Out();
  EXPECT_NE(std::string::npos, out.find("plant: hladina")) << out;
  EXPECT_EQ(std::string::npos, out.find("INSTR.INI")) << out;
  EXPECT_FALSE(fs::exists(Bin() / "instr.ini"));
  ASSERT_TRUE(fs::exists(folder / "home" / "instr.ini")) << out;
  EXPECT_NE(std::string::npos, ReadFileText(folder / "home" / "instr.ini").find("vi_basic")) << out;
}

// The install registered the shipped drivers of the installed tree; the
// tree's qk_regsvr registers a driver of its run directory again there.
TEST_F(InstalledTree, RegistersTheInstalledDrivers) {
  const auto expectSections = [](const std::string& store) {
    EXPECT_FALSE(NamesTheBuild(store)) << store;
    for (const char* driver : kShippedDrivers) {
      const auto section = store.find(std::string("\\Installation\\Components\\") + driver + "]");
      ASSERT_NE(std::string::npos, section) << driver << "\n" << store;
      const std::string rest = store.substr(section, store.find("\n[", section + 1) - section);
      EXPECT_NE(std::string::npos, rest.find("@=sz:\"" + (Bin() / driver).string() + ".so\"")) << rest;
      EXPECT_NE(std::string::npos, rest.find("\"Doc\"=sz:\"SYSTEM:" + (Bin() / "help/Main.chm").string() + "\""))
          << rest;
    }
  };
  expectSections(ReadFileText(g_folder / "install" / kMachineStore));

  const fs::path folder = ChildFolder("regsvr");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/u", "simdrv.so"}, {"simdrv.so"}}) {
    // The installer's store, written by the tree's program.
    CHostChild regsvr(folder, args, (Bin() / "qk_regsvr").string(),
                      {{"QK_MACHINE_HOME", (g_folder / "install" / "machine").string()}});
    EXPECT_EQ(0, regsvr.Wait()) << regsvr.Err();
    const std::string store = ReadFileText(g_folder / "install" / kMachineStore);
    EXPECT_EQ(args.size() == 1, store.find("Components\\simdrv]") != std::string::npos) << store;
  }
  expectSections(ReadFileText(g_folder / "install" / kMachineStore));
}

// A second tree beside the installed one (a copy of its run directory, as
// a clone's release build holds the same programs) registers its shipped
// drivers as the release build does (help/tools/register_drivers.cmake,
// INTO tree): the machine store keeps the installed tree's sections as they
// were, and the second tree's own registration (components.reg of its run
// directory, which only its programs read) names the second tree.
TEST_F(InstalledTree, ABuildBesideTheInstallLeavesTheInstallsRegistrationsAsTheyWere) {
  const fs::path store = g_folder / "install" / kMachineStore;
  const std::string before = ReadFileText(store);
  ASSERT_NE(std::string::npos, before.find("Components\\simdrv]")) << before;
  const fs::path second = g_folder / "second" / "bin";
  fs::remove_all(second.parent_path());
  fs::create_directories(second.parent_path());
  fs::copy(Bin(), second, fs::copy_options::recursive | fs::copy_options::create_hard_links);
  std::string drivers;
  for (const char* driver : kShippedDrivers) drivers += (second / driver).string() + ".so;";
  drivers.pop_back();
  CHostChild build(ChildFolder("second_build"),
                   {"-DREGSVR=" + (second / "qk_regsvr").string(), "-DDRIVERS=" + drivers, "-DINTO=tree", "-P",
                    std::string(QK_SOURCE_DIR) + "/help/tools/register_drivers.cmake"},
                   QK_CMAKE, {{"QK_MACHINE_HOME", (g_folder / "install" / "machine").string()}});
  EXPECT_EQ(0, build.Wait()) << build.Out() << build.Err();
  EXPECT_EQ(std::string::npos, (build.Out() + build.Err()).find("not registered")) << build.Out() << build.Err();
  EXPECT_EQ(before, ReadFileText(store));
  const std::string own = ReadFileText(second / "components.reg");
  for (const char* driver : kShippedDrivers) {
    EXPECT_NE(std::string::npos, own.find("@=sz:\"" + (second / driver).string() + ".so\"")) << driver << own;
    EXPECT_NE(std::string::npos, own.find("\"Doc\"=sz:\"SYSTEM:" + (second / "help/Main.chm").string() + "\""))
        << own;
  }
  fs::remove_all(second.parent_path());
}

// `qksvc -c` of the installed tree writes a unit that starts that program
// as the service's user with the settings of its environment file, and the
// service that runs from there records its own program.
TEST_F(InstalledTree, TheServiceRunsTheInstalledProgram) {
  svctest::FakeSystemctl systemctl;
  const std::string qksvc = (Bin() / "qksvc").string();
  const fs::path folder = ChildFolder("service");
  {
    CHostChild create(folder, {"-c"}, qksvc, {{"QK_SERVICE_USER", ""}});
    EXPECT_EQ(0, create.Wait()) << create.Err();
  }
  const std::string unit = systemctl.UnitText();
  EXPECT_NE(std::string::npos, unit.find("\nExecStart=\"" + qksvc + "\"\n")) << unit;
  EXPECT_NE(std::string::npos, unit.find("\nUser=quorvik\n")) << unit;
  EXPECT_NE(std::string::npos, unit.find("\nEnvironmentFile=/etc/quorvik/qksvc.env\n")) << unit;
  EXPECT_FALSE(NamesTheBuild(unit)) << unit;
  // The unit restarts the service on failure and confines it; systemd's
  // own checks read it where they are installed.
  // The one folder it writes: the machine store's, as the child's
  // QK_MACHINE_HOME names it.
  for (const std::string& setting :
       {std::string("Restart=on-failure"), std::string("UMask=0027"), std::string("NoNewPrivileges=yes"),
        std::string("PrivateTmp=yes"), std::string("ProtectSystem=strict"),
        "ReadWritePaths=\"" + (folder / "machine").string() + "\""})
    EXPECT_NE(std::string::npos, unit.find("\n" + setting + "\n")) << unit;
  if (fs::exists("/usr/bin/systemd-analyze")) {
    const fs::path file = systemctl.Unit();
    CHostChild verify(folder, {"verify", file.string()}, "/usr/bin/systemd-analyze");
    EXPECT_EQ(0, verify.Wait()) << verify.Out() << verify.Err();
    CHostChild security(folder, {"security", "--offline=yes", file.string()}, "/usr/bin/systemd-analyze");
    security.Wait();
    const std::string report = security.Out() + security.Err();
    EXPECT_NE(std::string::npos, report.find("Overall exposure level")) << report;
    EXPECT_EQ(std::string::npos, report.find("UNSAFE")) << report;
  }

  CHostChild service(folder, {"-q"}, qksvc);
  ASSERT_TRUE(qk5run_test::WaitUntil([&] {
    return service.Err().find("úspěšně spuštěna") != std::string::npos || !service.Running();
  }));
  service.Signal(SIGTERM);
  EXPECT_EQ(0, service.Wait()) << service.Err();
  const std::string store = ReadFileText(folder / kMachineStore);
  EXPECT_NE(std::string::npos, store.find("\"EventMessageFile\"=expand_sz:\"" + qksvc + "\"")) << store;
  EXPECT_FALSE(NamesTheBuild(store)) << store;
}

// The README's steps for another service user or machine store on a
// machine whose unit exists: `qksvc -c` writes no unit over it (it prints
// "Uvedená služba již existuje." and ends with 1073, exit code 49) and the
// unit stays as it was; `qksvc -d`, then `qksvc -c` with the new settings,
// gives the unit that names them.
TEST_F(InstalledTree, AnotherServiceUserOrStoreTakesDeleteThenCreate) {
  svctest::FakeSystemctl systemctl;
  const std::string qksvc = (Bin() / "qksvc").string();
  const fs::path folder = ChildFolder("service_change");
  using Settings = std::vector<std::pair<std::string, std::string>>;
  const auto run = [&](const char* option, const Settings& settings, std::string& out) {
    CHostChild control(folder, {option}, qksvc, settings);
    const int code = control.Wait();
    out = control.Out() + control.Err();
    return code;
  };
  std::string out;
  ASSERT_EQ(0, run("-c", {{"QK_SERVICE_USER", ""}}, out)) << out;
  const std::string first = systemctl.UnitText();
  ASSERT_NE(std::string::npos, first.find("\nUser=quorvik\n")) << first;
  const Settings changes[] = {{{"QK_SERVICE_USER", "qkadmin"}}, {{"QK_MACHINE_HOME", "/srv/quorvik"}}};
  for (const Settings& change : changes) {
    SCOPED_TRACE(change[0].first);
    EXPECT_EQ(1073 % 256, run("-c", change, out)) << out;
    EXPECT_NE(std::string::npos, out.find("CREATE result: Uvedená služba již existuje.")) << out;
    EXPECT_EQ(first, systemctl.UnitText());
  }
  EXPECT_EQ(0, run("-d", {}, out)) << out;
  EXPECT_FALSE(fs::exists(systemctl.Unit()));
  EXPECT_EQ(0, run("-c", {{"QK_SERVICE_USER", "qkadmin"}, {"QK_MACHINE_HOME", "/srv/quorvik"}}, out)) << out;
  const std::string unit = systemctl.UnitText();
  EXPECT_NE(std::string::npos, unit.find("\nUser=qkadmin\n")) << unit;
  EXPECT_NE(std::string::npos, unit.find("\nReadWritePaths=\"/srv/quorvik\"\n")) << unit;
}

// An install over the tree (an upgrade) removes what the install before
// shipped in bin and this one does not (as a plug-in of an older version
// the hosts would load), by the folder's MANIFEST; a file the installs
// never listed stays. Last: it installs the tree again.
TEST_F(InstalledTree, AnInstallOverTheTreeRemovesWhatItNoLongerShips) {
  const fs::path manifest = Bin() / "MANIFEST";
  std::set<std::string> listed;
  {
    std::istringstream lines(ReadFileText(manifest));
    for (std::string line; std::getline(lines, line);) listed.insert(line);
  }
  for (const char* name : {"qk5run", "qkcheck", "libqk_main.so", "vi_basic.so", "VERSION", "help"})
    EXPECT_EQ(1u, listed.count(name)) << name;
  for (const std::string& name : listed) EXPECT_TRUE(fs::exists(Bin() / name)) << name;
  // An older install's plug-in and folder, listed by its MANIFEST, and a
  // file of the site's own beside them.
  std::ofstream(Bin() / "vi_retired.so") << "an older plug-in";
  fs::create_directories(Bin() / "retired_help");
  std::ofstream(Bin() / "retired_help" / "page") << "an older page";
  std::ofstream(Bin() / "site_notes.txt") << "the site's own";
  std::ofstream(manifest, std::ios::app) << "vi_retired.so\nretired_help\n../examples\n";
  CHostChild again(ChildFolder("upgrade"), {"--install", QK_BUILD_DIR, "--prefix", g_prefix.string()}, QK_CMAKE);
  ASSERT_EQ(0, again.Wait()) << again.Out() << again.Err();
  EXPECT_FALSE(fs::exists(Bin() / "vi_retired.so"));
  EXPECT_FALSE(fs::exists(Bin() / "retired_help"));
  EXPECT_TRUE(fs::exists(Bin() / "site_notes.txt"));
  EXPECT_TRUE(fs::exists(g_prefix / "examples" / "plant" / "plant.qk")) << "a name out of bin is never taken";
  EXPECT_TRUE(fs::exists(Bin() / "qk5run"));
  const std::string after = ReadFileText(manifest);
  EXPECT_EQ(std::string::npos, after.find("vi_retired.so")) << after;
  EXPECT_EQ(std::string::npos, after.find("..")) << after;
}

}  // namespace
