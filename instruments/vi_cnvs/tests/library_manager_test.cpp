// The library manager: search directories (one given twice, the run
// directory among the extra ones) scanned once each over idle events with
// one completion command, the Czech order of titles and equal titles in
// the order found, the combo box texts, a file of an unlisted directory
// that brings its whole directory, and the global manager's use count.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "drawlib/manager.h"
#include "library_writer.h"
#include "qk/cp1250.h"
#include "views/vcont.h"
#include "views/view.h"

namespace {

namespace fs = std::filesystem;
using drawlib::CLibraryManager;
using qk::DWORD;

// Writes a library that consists of a header alone, with version and title, which is enough for
// the manager to list it. A failed assertion here ends only this helper, not the calling test.
void PutLibrary(const fs::path& p, const std::string& title) {
  const drawlib_test::Bytes b = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ(title)).b;
  std::FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// Records the codes of command events in order of arrival and ignores other kinds, so a test can
// count how often completion was announced.
class CCommands : public view::CEventHandler {
 public:
  std::vector<std::uint32_t> Seen;
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind == drawlib::kCommandKind) Seen.push_back(event->Code);
  }
};

// Builds a small tree of libraries whose names carry the edge cases: mixed case in a directory and
// an extension, two equal titles in one directory, and a text file that must not be listed. The
// folder's name holds only the process id, so tests in one process share it and TearDown has to
// remove it.
class LibraryManager : public ::testing::Test {
 protected:
  void SetUp() override {
    view::Init_();
    root_ = fs::temp_directory_path() / ("qk_library_manager_" + std::to_string(::getpid()));
    for (const char* d : {"run", "Tanks", "pumps", "other"}) fs::create_directories(root_ / d);
    PutLibrary(root_ / "run" / "cisterny.ldr", "Cisterny");
    PutLibrary(root_ / "Tanks" / "second.LDR", "cesta");
    PutLibrary(root_ / "pumps" / "cerpadla.ldr", "Čerpadla"_cz);
    PutLibrary(root_ / "pumps" / "again.ldr", "Čerpadla"_cz);
    PutLibrary(root_ / "pumps" / "notes.txt", "Not a library");
    PutLibrary(root_ / "other" / "a.ldr", "Jiná A"_cz);
    PutLibrary(root_ / "other" / "b.ldr", "Jiná B"_cz);
  }
  void TearDown() override {
    // The error code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // No event loop runs here, so the tests hand the manager these events themselves to advance its
  // scan.
  static vcore::TEvent Idle() {
    vcore::TEvent e;
    e.Kind = drawlib::kIdleEventKind;
    return e;
  }
  std::string Dir(const char* d) const { return (root_ / d).string(); }
  fs::path root_;
};

// Library indexes start at 1 and the first null ends the list. The titles are copied, so the
// result does not depend on the manager afterwards.
std::vector<std::string> Titles(const CLibraryManager& m) {
  std::vector<std::string> t;
  for (qk::INT i = 1; m.GetLibrary(i); ++i) t.emplace_back(m.GetLibrary(i)->Title);
  return t;
}

TEST_F(LibraryManager, EachDirectoryIsScannedOnceOverIdleEventsAndTitlesSortInCzech) {
  CLibraryManager m;
  CCommands receiver;
  // Four entries that add only two directories: "run" is already the run directory, and "TANKS" is
  // "Tanks/" again once case and the trailing slash are disregarded.
  const std::string extra = Dir("run") + ";" + Dir("Tanks") + "/;" + Dir("pumps") + ";" + Dir("TANKS");
  m.SetSearchPaths(nullptr, Dir("run").c_str(), extra.c_str());
  char paths[1024] = "";
  m.GetPathsText(sizeof paths - 1, paths);
  const std::string lower = [&] {
    std::string s = root_.string();
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }();
  // Paths are kept in lower case with the run directory first, yet the scan below must still find
  // "Tanks" on disk.
  EXPECT_EQ(std::string(paths), lower + "/run;" + lower + "/tanks;" + lower + "/pumps");
  m.SetSearchPaths(nullptr, Dir("other").c_str(), nullptr);  // once only
  m.SetReceiver(&receiver);
  m.StartScan();
  EXPECT_TRUE(m.State & drawlib::kScanning);
  std::vector<std::size_t> found;
  // Each idle event scans one directory: run gives 1 title, Tanks makes 2, and the two libraries
  // in pumps make 4. The further events add nothing and must not repeat the completion command.
  for (int i = 0; i < 5; ++i) {
    vcore::TEvent e = Idle();
    m.ReceiveEvent(&e);
    found.push_back(Titles(m).size());
  }
  EXPECT_EQ(found, (std::vector<std::size_t>{1, 2, 4, 4, 4}));
  EXPECT_EQ(receiver.Seen, (std::vector<std::uint32_t>{drawlib::kScanCompleteCommand}));
  EXPECT_TRUE(m.State & drawlib::kScanComplete);
  EXPECT_FALSE(m.State & drawlib::kScanning);
  const std::vector<std::string> titles = Titles(m);
  // Case does not count, so "cesta" precedes "Cisterny", which a plain byte comparison would
  // reverse. Č is a letter of its own after C, so both "Čerpadla" come last.
  EXPECT_EQ(titles, (std::vector<std::string>{"cesta", "Cisterny", "Čerpadla"_cz, "Čerpadla"_cz}));
  // Equal titles in the order the directory gave them; both paths known.
  EXPECT_NE(m.FindIndex((Dir("pumps") + "/again.ldr").c_str()), -1);
  EXPECT_NE(m.FindIndex((Dir("pumps") + "/CERPADLA.ldr").c_str()), -1);
  EXPECT_EQ(m.FindIndex((Dir("pumps") + "/notes.txt").c_str()), -1);

  vcont::CComboBox box;
  box.Init({0, 0, 200, 20});
  m.FillComboBox(&box, true);
  ASSERT_EQ(box.Count(), 4);
  // With the flag set, the title is followed by the path, whose directory is in lower case while
  // the file name keeps its own.
  EXPECT_EQ(box.GetString(1), "cesta  <" + lower + "/tanks/second.LDR>");
  m.FillComboBox(&box, false);
  EXPECT_EQ(box.GetString(2), "Cisterny");
  // SetSel counts from 0, whereas GetString and FindComboIndex count from 1, so selecting 1 here
  // picks the entry found at 2 below.
  box.SetSel(1);
  drawlib::CLibrary* selected = nullptr;
  ASSERT_TRUE(m.GetSelectedLibrary(&box, selected));
  EXPECT_STREQ(selected->Title, "Cisterny");
  EXPECT_EQ(m.FindComboIndex(&box, (Dir("run") + "/cisterny.ldr").c_str()), 2);
  box.Done();

  // A file of a directory not listed: the whole directory comes.
  drawlib::CLibrary* library = nullptr;
  ASSERT_TRUE(m.FindLibrary((Dir("other") + "/b.ldr").c_str(), library));
  EXPECT_STREQ(library->Title, "Jiná B"_cz);
  EXPECT_NE(m.FindIndex((Dir("other") + "/a.ldr").c_str()), -1);
  m.Done();
  EXPECT_EQ(m.Libraries, nullptr);
  EXPECT_EQ(m.Paths, nullptr);
  EXPECT_EQ(m.State, 0u);
}

TEST_F(LibraryManager, WithoutDirectoriesTheScanCompletesAtOnceAndTheGlobalManagerAddsOneFile) {
  CLibraryManager m;
  CCommands receiver;
  m.SetReceiver(&receiver);
  m.StartScan();
  vcore::TEvent e = Idle();
  m.ReceiveEvent(&e);
  EXPECT_EQ(receiver.Seen.size(), 1u);
  m.Done();

  drawlib::CGlobalLibraryManager& g = drawlib::LibraryManager;
  // The global manager is shared by the whole process, so uses held elsewhere are noted first; the
  // list is expected to go with the last release only if there were none.
  const DWORD uses = g.Uses;
  drawlib::CLibrary* library = nullptr;
  ASSERT_TRUE(g.FindLibrary((Dir("other") + "/a.ldr").c_str(), library));
  // Only the requested file is added here, unlike above, where asking for b.ldr also brought in
  // a.ldr.
  EXPECT_EQ(g.FindIndex((Dir("other") + "/b.ldr").c_str()), -1);
  drawlib::AddManagerUse();
  drawlib::AddManagerUse();
  drawlib::ReleaseManagerUse();
  EXPECT_NE(g.Libraries, nullptr);
  drawlib::ReleaseManagerUse();
  if (uses == 0) {
    EXPECT_EQ(g.Libraries, nullptr);
    // A release at 0 must leave the unsigned count alone, not wrap it to 0xFFFFFFFF.
    drawlib::ReleaseManagerUse();  // at 0: nothing
    EXPECT_EQ(g.Uses, 0u);
  }
  // Empties the list whatever the use count, so no library of this test's folder stays in the
  // global manager.
  drawlib::ReleaseLibraries();
  EXPECT_EQ(g.Libraries, nullptr);
}

}  // namespace
