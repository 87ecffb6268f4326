// The text scanner in a running application over a settings file of a
// temporary folder: ranged sections loaded into arrays and saved back
// (other sections kept), a new file with the defined sections only
// against a golden file, the single-key procedures and their value forms,
// activation with and without an output element; and the faults of its
// section.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "section_compiler.h"
#include "system_host.h"
#include "vi_tscan/text_scanner.h"
#include "views/vscreen.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace {

namespace fs = std::filesystem;
using vi_basic_test::CTestHost;
using vi_basic_test::NewTempFolder;
using vi_basic_test::ReadFile;

TEST(TextScanner, LoadsSavesAndAnswersItsProcedures) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_system_test::StartHost(host, error)) << error;
  const fs::path dir = NewTempFolder("tscan");
  fs::copy_file(vi_basic_test::FixturePath("tscan_plant.ini"), dir / "plant.ini");
  ASSERT_TRUE(vi_system_test::RunUntilEnd(host, vi_system_test::PlaceFixture("tscan_plant.qk", dir), error))
      << error;
  vi_system_test::ExpectGoldenLines("tscan_plant.txt", host.DebugLines);
  // A new file holds the defined sections only, in code page 1250 with
  // CR LF; the existing one keeps the sections no definition names.
  const std::string fresh = ReadFile(dir / "fresh.ini");
  const std::string golden = std::string(QK_TEST_DATA_DIR) + "/golden/tscan_fresh.ini";
  if (UpdateGoldens()) std::ofstream(golden, std::ios::binary) << fresh;
  EXPECT_EQ(fresh, ReadFile(golden));
  const std::string plant = ReadFile(dir / "plant.ini");
  EXPECT_NE(plant.find("[Other]\r\nkeep = me\r\n"), std::string::npos) << plant;
  EXPECT_NE(plant.find("[Flags]\r\nlower = true\r\n"), std::string::npos) << plant;
  EXPECT_NE(plant.find("[Pump 1]\r\nlevel = 0.1\r\nrunning = TRUE\r\n"), std::string::npos) << plant;
  EXPECT_NE(plant.find("title = " + std::string("Nové čerpadlo"_cz)), std::string::npos) << plant;
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
  fs::remove_all(dir);
}

// Sections and keys made by the procedures before the first save are
// written by it: into a new file beside the defined section, and into an
// existing file whose other sections and keys stay.
TEST(TextScanner, ASaveWritesWhatTheProceduresMadeBefore) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_system_test::StartHost(host, error)) << error;
  const fs::path dir = NewTempFolder("tscan_made");
  std::ofstream(dir / "old.ini", std::ios::binary) << "[Old]\r\nkeep = 1\r\n[Pump]\r\nlevel = 9\r\n";
  ASSERT_TRUE(vi_system_test::RunUntilEnd(host, vi_system_test::PlaceFixture("tscan_made.qk", dir), error))
      << error;
  EXPECT_TRUE(vi_basic_test::HasLine(host, "fresh Save  true"));
  EXPECT_TRUE(vi_basic_test::HasLine(host, "existing Save  true"));
  const std::string fresh = ReadFile(dir / "new.ini");
  EXPECT_NE(fresh.find("[Made]\r\nnote = hi\r\ncount = 7\r\n"), std::string::npos) << fresh;
  EXPECT_NE(fresh.find("[Pump]\r\nlevel = 2.5\r\n"), std::string::npos) << fresh;
  const std::string old = ReadFile(dir / "old.ini");
  EXPECT_NE(old.find("[Old]\r\nkeep = 1\r\nadded = yes\r\n"), std::string::npos) << old;
  EXPECT_NE(old.find("[Pump]\r\nlevel = 2.5\r\n"), std::string::npos) << old;
  EXPECT_NE(old.find("[Made]\r\nflag = TRUE\r\n"), std::string::npos) << old;
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
  fs::remove_all(dir);
}

TEST(TextScanner, FaultySectionsEndReadingWithTheirMessages) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_system_test::StartHost(host, error)) << error;
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"section; name = 'A'; end_section; section; name = 'A'; end_section;", "Jméno sekce již existuje"},
      {"section; items; 'k' = arr[2; end_items; end_section;", "Očekávána ]"},
      {"section; items; 'k' = arr, 2; end_items; end_section;", "Očekávána ["},
      {"section; items; 'k' = arr[9]; end_items; end_section;", "neplatné indexy"},
      {"section; item; key = 'k'; value = 1; end_item; end_section;", "Neznámý identifikátor"},
      {"section; colour = 1; end_section;", "Neznámý identifikátor"},
      {"open = b; open = b;", "Výraz redefinován"},
      {"path = 'x';", "Neznámý identifikátor"},
      {"7;", "Očekáván identifikátor"},
      {"section; name = 'A'; range = 1, 3; items; 'k' = arr; 'j' = arr[1]; 'b' = b; end_items;"
       " item; key = 'x'; element = r; end_item; end_section; file_name = 'plant'; output = b;",
       ""},
  };
  for (const TCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(std::string("var b : boolean {init_value = false}; r : real {init_value = 0};"
                          " arr : array[ 1..3 ] of real {init_value = 0}; end_var;\n"
                          "instrument\n  text_scanner t; ") +
              k.Body + " end_text_scanner;\nend_instrument;\n");
    EXPECT_EQ(c.Errors.empty() ? std::string() : c.Errors[0], k.Message) << k.Body;
  }
  host.Stop();
}

TEST(TextScanner, SectionNamesCountUpwardFromTheFirstIndex) {
  vi_tscan::CSectionDef d;
  rtbase::StrAssign(vi_tscan::kSectionNameHigh, d.Name, 3, "Pump");
  struct TCase {
    qk::INT First, Last;
    std::vector<std::string> Names;
  } cases[] = {
      {0, 0, {"Pump"}},
      {1, 3, {"Pump 1", "Pump 2", "Pump 3"}},
      {3, 1, {"Pump 3", "Pump 4", "Pump 5"}},
      {-1, 0, {"Pump -1", "Pump 0"}},
  };
  for (const TCase& k : cases) {
    d.First = k.First;
    d.Last = k.Last;
    std::vector<std::string> names;
    for (qk::DWORD i = 0; i < d.SectionCount(); ++i) {
      char name[vi_tscan::kSectionNameHigh + 1] = "";
      d.SectionName(i, name);
      names.push_back(name);
    }
    EXPECT_EQ(names, k.Names) << k.First << ".." << k.Last;
  }
  // A name of 79 characters loses its index.
  std::string longName(79, 'n');
  rtbase::StrAssign(vi_tscan::kSectionNameHigh, d.Name, 78, longName.c_str());
  d.First = 10;
  d.Last = 11;
  char name[vi_tscan::kSectionNameHigh + 1] = "";
  d.SectionName(0, name);
  EXPECT_EQ(std::string(name), longName);
  longName.resize(76);
  rtbase::StrAssign(vi_tscan::kSectionNameHigh, d.Name, 75, longName.c_str());
  d.SectionName(1, name);
  EXPECT_EQ(std::string(name), longName + " 11");
  rtbase::StrAssign(vi_tscan::kSectionNameHigh, d.Name, 76, (longName + "n").c_str());
  d.SectionName(1, name);
  EXPECT_EQ(std::string(name), longName + "n 1");
}

}  // namespace

namespace {

// ShowFile saves the pending change and opens the file in a text window
// in the middle half of the screen.
constexpr int kTextTop = 62;
constexpr int kTextRows = 100;
TEST(TextScanner, ShowFileOpensTheFileInATextWindow) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_system_test::StartHost(host, error)) << error;
  const fs::path dir = NewTempFolder("tscan");
  std::ofstream(dir / "show.ini", std::ios::binary) << "[Pump 1]\r\nlevel = 1.5\r\nstate = old\r\n";
  const std::vector<view::CView*> before = view::PBackground->Children();
  ASSERT_TRUE(host.Run(vi_system_test::PlaceFixture("tscan_show.qk", dir))) << host.Error;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return vi_basic_test::HasLine(host, "shown"); }));
  EXPECT_EQ(ReadFile(dir / "show.ini"), "[Pump 1]\r\nlevel = 1.5\r\nstate = changed\r\n");
  // The text window is the new window that names the file (the
  // application's own windows came too, and the desktop's order of the
  // windows follows their activation).
  std::vector<vwin::CWindow*> shown;
  for (view::CView* v : view::PBackground->Children())
    if (auto* w = dynamic_cast<vwin::CWindow*>(v);
        w != nullptr && std::find(before.begin(), before.end(), v) == before.end() &&
        w->WinTitle().find("show.ini") != std::string::npos)
      shown.push_back(w);
  ASSERT_EQ(shown.size(), 1u);
  vwin::CWindow* window = shown.front();
  EXPECT_EQ(window->Rect.x, (vcore::ScreenWidth - vcore::ScreenWidth / 2) / 2);
  EXPECT_EQ(window->Rect.y, (vcore::ScreenDepth - vcore::ScreenDepth / 2) / 2);
  // The text area (the title and the status bar show the folder, which
  // differs from run to run); the picture paints what is pending.
  const QImage whole = vtest::WindowImage(window);
  ExpectGolden("tscan_show_file", whole.copy(0, kTextTop, whole.width(), kTextRows), vi_basic_test::kTextChannelDiff,
               vi_basic_test::kTextShare);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
  fs::remove_all(dir);
}

// The development environment asks for the files an instrument uses:
// kind 0, index 0 is the file name as written, nothing else answers.
TEST(TextScanner, InstrumentInfoAnswersTheFileNameOnly) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_system_test::StartHost(host, error)) << error;
  // The compiler ends before the host unloads the library.
  auto c = std::make_unique<vi_basic_test::CSectionCompiler>();
  ASSERT_TRUE(c->Compile("instrument\n  text_scanner t; file_name = 'plant'; end_text_scanner;\nend_instrument;\n"))
      << c->FirstMessage();
  qk_vinst::CInstrument* t = c->Instrument("t");
  ASSERT_NE(t, nullptr);
  char buffer[16] = "sentinel";
  EXPECT_FALSE(t->GetInstrumentInfo(0, 1, sizeof buffer, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_FALSE(t->GetInstrumentInfo(1, 0, sizeof buffer, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_STREQ(buffer, "sentinel");
  EXPECT_TRUE(t->GetInstrumentInfo(0, 0, sizeof buffer, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_STREQ(buffer, "plant");
  EXPECT_TRUE(t->GetInstrumentInfo(0, 0, 4, reinterpret_cast<qk::BYTE&>(buffer[0])));
  EXPECT_STREQ(buffer, "pla");
  c.reset();
  host.Stop();
}

}  // namespace
