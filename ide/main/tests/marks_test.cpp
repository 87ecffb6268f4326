// The tree editor's marks: what a marks file restores (count 0, missing
// numbers, long names, a count that is no number), the file written from
// the list and read back the same, the list's name and element forms with
// the marks of a deleted element dropped, the window's save and open
// notifications writing and reading the file beside the application, and
// the editor's settings section.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "golden_text.h"
#include "ide_host.h"
#include "qk_tool/ide_settings.h"
#include "qk_vinst/instrument.h"
#include "qke_com/editor_pane.h"
#include "qke_com/file_services.h"
#include "qke_main/main_ide.h"
#include "qke_scro/work_area.h"
#include "qke_tree/marks.h"
#include "qke_tree/tree_editor.h"

namespace {

namespace fs = std::filesystem;
using qke_tree::CInstrumentTreeElem;
using qke_tree::CMarksList;

// The marks as "h:name" and "l:name", in order.
std::vector<std::string> Listed(const CMarksList& list) {
  std::vector<std::string> out;
  list.ForEach([&](const qke_tree::CMarkedInstrument& m) {
    out.push_back(std::string(m.Kind == qke_tree::mkHidden ? "h:" : "l:") + m.Name);
  });
  return out;
}

class Marks : public ::testing::Test {
 protected:
  void SetUp() override { folder = ide_test::NewTempFolder("marks"); }
  void TearDown() override { fs::remove_all(folder); }
  std::string App() const { return (folder / "app.qk").string(); }
  std::string MarksFile() const { return (folder / "app.IDE").string(); }
  fs::path folder;
};

TEST_F(Marks, TheFileRestoresUpToTheFirstMissingNumber) {
  const std::string longName(70, 'P');
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> marks;
  } cases[] = {
      {"count 0", "[marked instruments]\ncount = 0\nhidden_0 = Panel\n", {}},
      {"stops at 2", "[marked instruments]\ncount = 4\nhidden_0 = A\nlocked_1 = B\nhidden_3 = D\n", {"h:A", "l:B"}},
      {"a smaller count loses nothing", "[marked instruments]\ncount = 1\nlocked_0 = A\nlocked_1 = B\n",
       {"l:A", "l:B"}},
      {"no number", "[marked instruments]\ncount = many\nhidden_0 = A\n", {}},
      {"no section", "[hidden panels]\ncount = 1\nhidden_0 = A\n", {}},
      {"hidden before locked", "[marked instruments]\ncount = 1\nlocked_0 = L\nhidden_0 = H\n", {"h:H"}},
      {"cut to 63", "[marked instruments]\ncount = 1\nhidden_0 = " + longName + "\n",
       {"h:" + std::string(63, 'P')}},
      {"a cut leaves no blank", "[marked instruments]\ncount = 1\nlocked_0 = " + std::string(62, 'x') + " yz\n",
       {"l:" + std::string(62, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ide_test::WriteFile(MarksFile(), c.file);
    CMarksList list;
    list.AddName(qke_tree::mkHidden, "left over");
    list.ReadFile(App());
    EXPECT_EQ(qke_tree::fmName, list.Form);
    EXPECT_EQ(c.marks, Listed(list));
  }
  // No file: an empty list.
  fs::remove(MarksFile());
  CMarksList list;
  list.AddName(qke_tree::mkHidden, "left over");
  list.ReadFile(App());
  EXPECT_EQ(0u, list.Count());
}

TEST_F(Marks, TheWrittenFileReadsBackTheSame) {
  EXPECT_EQ("/a/b.c/app.IDE", qke_tree::MarksFilePath("/a/b.c/app.qk"));
  EXPECT_EQ("/a/b.c/app.IDE", qke_tree::MarksFilePath("/a/b.c/app"));
  CMarksList list;
  list.AddName(qke_tree::mkHidden, "Panel1");
  list.AddName(qke_tree::mkLocked, "Meter");
  list.AddName(qke_tree::mkLocked, "Panel1");
  ASSERT_TRUE(list.WriteFile(App()));
  const std::string written = ide_test::ReadFile(MarksFile());
  ide_test::ExpectGoldenText("marks_file", written);
  CMarksList back;
  back.ReadFile(App());
  EXPECT_EQ(Listed(list), Listed(back));
  // Written again from what was read: the same file.
  ASSERT_TRUE(back.WriteFile(App()));
  EXPECT_EQ(written, ide_test::ReadFile(MarksFile()));
  // An empty list writes its count 0.
  CMarksList none;
  ASSERT_TRUE(none.WriteFile(App()));
  none.AddName(qke_tree::mkHidden, "x");
  none.ReadFile(App());
  EXPECT_EQ(0u, none.Count());
  EXPECT_NE(std::string::npos, ide_test::ReadFile(MarksFile()).find("count = 0"));
}

TEST_F(Marks, TheFormsFollowTheElementsAndDeletedElementsLoseTheirMarks) {
  qk_vinst::CInstrument panel, meter, twin;
  std::snprintf(panel.Name.Text, sizeof panel.Name.Text, "Panel1");
  std::snprintf(meter.Name.Text, sizeof meter.Name.Text, "Meter");
  std::snprintf(twin.Name.Text, sizeof twin.Name.Text, "Meter");
  CInstrumentTreeElem panelElem, meterElem, twinElem;
  panelElem.Item = &panel, panelElem.Text = "Panel1";
  meterElem.Item = &meter, meterElem.Text = "Meter";
  twinElem.Item = &twin, twinElem.Text = "Meter";
  std::map<std::string, CInstrumentTreeElem*> byName = {{"Panel1", &panelElem}, {"Meter", &meterElem}};
  auto lookup = [&](const char* name) -> CInstrumentTreeElem* {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
  };
  CMarksList list;
  list.Form = qke_tree::fmName;
  list.AddName(qke_tree::mkHidden, "Panel1");
  list.AddName(qke_tree::mkLocked, "Gone");
  list.AddName(qke_tree::mkLocked, "Meter");
  list.IntoElementForm(lookup);
  // The name no instrument bears is dropped.
  EXPECT_EQ(qke_tree::fmElement, list.Form);
  EXPECT_EQ((std::vector<std::string>{"h:Panel1", "l:Meter"}), Listed(list));
  // A renamed instrument's mark takes the new name.
  std::snprintf(panel.Name.Text, sizeof panel.Name.Text, "Panel2");
  byName.erase("Panel1");
  byName["Panel2"] = &panelElem;
  list.AddElement(qke_tree::mkLocked, &twinElem);
  list.IntoNameForm();
  EXPECT_EQ((std::vector<std::string>{"h:Panel2", "l:Meter", "l:Meter"}), Listed(list));
  // Written while still in element form: the names are written.
  list.IntoElementForm(lookup);
  ASSERT_TRUE(list.WriteFile(App()));
  CMarksList back;
  back.ReadFile(App());
  EXPECT_EQ((std::vector<std::string>{"h:Panel2", "l:Meter", "l:Meter"}), Listed(back));
  // A deleted element: its hidden marks, and the locked marks of its name
  // (both instruments called Meter), go.
  list.IntoElementForm(lookup);
  list.DropLocked(&twinElem, lookup);
  EXPECT_EQ((std::vector<std::string>{"h:Panel2"}), Listed(list));
  list.DropHidden(&panelElem, lookup);
  EXPECT_EQ(0u, list.Count());
}

TEST_F(Marks, TheWindowWritesAndReadsTheFileBesideTheApplication) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I /T")) << host.Error;
  auto* page = dynamic_cast<qke_scro::CVisualWorkArea*>(host.IDE->VisualEditor->Owner->Owner);
  ASSERT_NE(nullptr, page);
  qke_tree::CTreeEditor& editor = *page->TreeEditor;
  ide_test::WriteFile(MarksFile(), "[marked instruments]\ncount = 2\nhidden_0 = Panel1\nlocked_1 = Meter\n");
  const std::string app = App();
  host.IDE->Notify(qke_com::ncOpened, reinterpret_cast<std::uintptr_t>(app.c_str()));
  EXPECT_EQ((std::vector<std::string>{"h:Panel1", "l:Meter"}), Listed(editor.Marks));
  // Saved, closed, opened again and saved: the same file each time.
  host.IDE->Notify(qke_com::ncSaved, reinterpret_cast<std::uintptr_t>(app.c_str()));
  const std::string first = ide_test::ReadFile(MarksFile());
  host.IDE->Notify(qke_com::ncInvalidate, 0);
  host.IDE->Notify(qke_com::ncOpened, reinterpret_cast<std::uintptr_t>(app.c_str()));
  host.IDE->Notify(qke_com::ncSaved, reinterpret_cast<std::uintptr_t>(app.c_str()));
  EXPECT_EQ(first, ide_test::ReadFile(MarksFile()));
  EXPECT_NE(std::string::npos, first.find("locked_1 = Meter"));

  // The editor's settings section: the three sets go out and come back.
  EXPECT_EQ(&host.IDE->TreeSettings, editor.Settings);
  qk_tool::CIDERegistryScanner store;
  ASSERT_TRUE(store.Init());
  host.IDE->TreeSettings = qke_tree::TTreeSettings{5, 6, 0x3FF};
  host.IDE->Notify(qke_com::ncWriteSettings, reinterpret_cast<std::uintptr_t>(&store));
  host.IDE->TreeSettings = qke_tree::TTreeSettings{};
  host.IDE->Notify(qke_com::ncReadSettings, reinterpret_cast<std::uintptr_t>(&store));
  EXPECT_EQ(5u, host.IDE->TreeSettings.VisualTreeSelection);
  EXPECT_EQ(6u, host.IDE->TreeSettings.TimingTreeSelection);
  EXPECT_EQ(0x3FFu, host.IDE->TreeSettings.Opening);
  store.Done();
  // Without a scanner nothing changes.
  host.IDE->Notify(qke_com::ncReadSettings, 0);
  EXPECT_EQ(5u, host.IDE->TreeSettings.VisualTreeSelection);
  host.Stop();
}

}  // namespace
