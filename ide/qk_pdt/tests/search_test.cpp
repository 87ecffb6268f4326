// The device search through the inspector window, with the test driver
// libraries that export it (narrow, wide, both forms): modules added from
// the search thread appear in the tree, an exclusive sibling loses its
// tick, "Použít" lets the driver write the ticked modules into the
// temporary copy, which comes back into the PAR editor and the sheet;
// Cancel waits for the driver and offers nothing; nothing found gives the
// information box; an existing ".TMP" file stays untouched and no
// temporary file is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document_helpers.h"
#include "golden_files.h"
#include "inspector_fixture.h"
#include "qk/cp1250.h"
#include "qk_pdt/device_search.h"
#include "views/vtest.h"

namespace qk_pdt {
namespace window_test {

class Search : public Window {
 protected:
  fs::path log;
  void SetUp() override {
    Window::SetUp();
    log = host.dir.parent_path() / "search.log";
    ::setenv("QK_PDT_SEARCH_LOG", log.c_str(), 1);
  }
  void TearDown() override {
    Window::TearDown();
    ::unsetenv("QK_PDT_SEARCH_LOG");
    ::unsetenv("QK_PDT_SEARCH");
  }
  void OpenWith(const char* driver, const char* mode) {
    fs::copy_file(fs::path(QK_PDT_DRIVERS) / driver, host.dir / "network.so");
    ::setenv("QK_PDT_SEARCH", mode, 1);
    Open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Inspector()->IsCommandEnabled(cmSearchDevices));
  }
  // Runs command 1105 while the steps run inside its modal windows.
  std::size_t RunSearch(std::vector<std::function<void()>> steps, std::function<bool()> ready) {
    return vtest::RunWithSteps([&] { window->MakeEvent(kCommandKind, cmSearchDevices), Settle(); },
                               std::move(steps), std::move(ready));
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
  }
  // The files beside the PAR whose names end in "TMP".
  std::vector<std::string> TemporaryFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(host.dir)) {
      const std::string n = e.path().filename().string();
      if (n.size() >= 3 && n.compare(n.size() - 3, 3, "TMP") == 0) names.push_back(n);
    }
    return names;
  }
  static bool SelectionOpen() { return vtest::OpenWindow<CDeviceSelection>() != nullptr; }
  static bool ProgressOpen() { return vtest::OpenWindow<CSearchProgress>() != nullptr; }
};

// The narrow form on tab 1, with a "network.TMP" already beside the PAR:
// the copy goes to "network.TMP.TMP"; the tree holds what the driver's
// thread added (an unknown parent at the top level, a long name cut); a
// click ticks module A, ticking its exclusive sibling B clears it, the
// sensor is ticked too; "Použít" brings B and the sensor back as sections.
TEST_F(Search, ModulesTickedComeBackIntoTheEditorAndTheSheet) {
  std::ofstream(host.dir / "network.TMP") << "keep";
  OpenWith("search_narrow.so", "found");
  configurator->Activate();
  ASSERT_EQ(Inspector()->ActiveTab(), kSheetTab);
  Settle();
  std::string copy;
  const std::size_t ran = RunSearch(
      {[&] {
         CDeviceSelection* s = vtest::OpenWindow<CDeviceSelection>();
         copy = FileText(host.dir / "network.TMP.TMP");
         CDeviceTree* tree = s->tree;
         ASSERT_EQ(tree->Roots().size(), 4u);
         const auto& bus = tree->Roots()[0];
         EXPECT_EQ(bus->Text, "N:sběrnice"_cz);
         EXPECT_EQ(bus->Flags & tfTickable, 0u);
         ASSERT_EQ(bus->Children().size(), 2u);
         EXPECT_EQ(tree->Roots()[1]->Text, "N:čidlo"_cz);
         EXPECT_EQ(tree->Roots()[2]->Text, "N:bez rodiče"_cz) << "an unknown parent: the top level";
         EXPECT_EQ(tree->Roots()[3]->Text, std::string(255, 'x')) << "N: and 300 x, cut";
         vcont::CTreeViewerTreeElem* a = bus->Children()[0].get();
         vcont::CTreeViewerTreeElem* b = bus->Children()[1].get();
         EXPECT_NE(a->Flags & tfExclusive, 0u);
         // A click on A's tick box, in the window's frame coordinates.
         vcore::TRect label;
         ASSERT_TRUE(tree->GetItemRect(a, vcont::CTreeViewerPane::erLabel, label));
         vtest::Click(s, s->ClientX + tree->Rect.x + label.x + CDeviceTree::kTickBox / 2,
                      s->ClientY + tree->Rect.y + label.y + label.h / 2);
         vtest::PumpOnce();
         EXPECT_NE(a->Flags & tfTicked, 0u);
         tree->TickPane()->SetTag(b, true, true);
         EXPECT_EQ(a->Flags & tfTicked, 0u) << "the exclusive sibling lost its tick";
         tree->TickPane()->SetTag(tree->Roots()[1].get(), true, true);
         ExpectGolden("device_selection", vtest::WindowImage(s), 48, 0.02);
       },
       [&] { view::CEventHandler::Send(vtest::OpenWindow<CDeviceSelection>(), vcore::evBroadcast, cmSearchApply); }},
      [] { return SelectionOpen(); });
  EXPECT_EQ(ran, 2u);
  EXPECT_EQ(copy, FileText(fs::path(QK_TEST_DATA_DIR) / "config" / "network.par.written"))
      << "the sheet's configuration, written for the driver";
  const std::string text = ViewText(Inspector()->parView);
  EXPECT_NE(text.find("[remote_server_3]"), std::string::npos) << text;
  EXPECT_NE(text.find("[remote_server_4]"), std::string::npos) << text;
  EXPECT_EQ(text.find("[remote_server_2]\r\nserver=10.0.0.2"), std::string::npos) << text;
  EXPECT_EQ(text.find("[remote_server_99]"), std::string::npos) << "an unknown key is not selected";
  EXPECT_EQ(Inspector()->ActiveTab(), kSheetTab);
  EXPECT_EQ(Inspector()->document.sections.count, 6u) << "translated into the sheet";
  EXPECT_EQ(Inspector()->modified, 1);
  EXPECT_EQ(FileText(host.dir / "network.TMP"), "keep");
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{"network.TMP"});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"narrow", "put", "done"}));
  EXPECT_EQ(SearchSelection(), nullptr);
}

// Both forms: the wide one is called. Cancel while the driver waits: the
// lines change, the window stays until the driver returns, no selection
// is offered, no box, and the PAR text stays as it was; closing the
// window cancels too.
TEST_F(Search, CancelWaitsForTheDriverAndOffersNothing) {
  OpenWith("search_both.so", "wait");
  const std::string before = ViewText(Inspector()->parView);
  bool offered = false;
  testing::internal::CaptureStderr();
  const std::size_t ran = RunSearch(
      {[&] {
         CSearchProgress* p = vtest::OpenWindow<CSearchProgress>();
         EXPECT_EQ(p->lines[1], "sběrnice 1"_cz) << "the driver's progress from its thread";
         EXPECT_GE(p->Rect.w, 130);
         view::CEventHandler::Send(p, vcore::evBroadcast, cmSearchCancel);
         EXPECT_EQ(p->lines[1], "Vyčkejte na dokončení vyhledávání."_cz);
         EXPECT_TRUE(p->cancel->IsDisabled());
       },
       [&] { offered = SelectionOpen(); }},
      [] {
        // The first step once the driver's lines arrived; the second while
        // the cancelled window waits, or when a selection opens.
        CSearchProgress* p = vtest::OpenWindow<CSearchProgress>();
        return SelectionOpen() || (p && (p->cancelled || p->lines[0] == "Hledání"_cz));
      });
  const std::string boxes = testing::internal::GetCapturedStderr();
  EXPECT_GE(ran, 1u);
  EXPECT_FALSE(offered);
  EXPECT_EQ(boxes.find("Vyhledat"), std::string::npos) << boxes;
  EXPECT_EQ(Calls(), (std::vector<std::string>{"wide", "cancelled", "done"}));
  EXPECT_EQ(ViewText(Inspector()->parView), before);
  EXPECT_TRUE(TemporaryFiles().empty());

  // The close box while the driver waits cancels the search as well.
  fs::remove(log);
  RunSearch({[&] { view::CEventHandler::Send(vtest::OpenWindow<CSearchProgress>(), vcore::evBroadcast, cmClose); }},
            [] { return ProgressOpen(); });
  EXPECT_EQ(Calls(), (std::vector<std::string>{"wide", "cancelled", "done"}));
  EXPECT_TRUE(TemporaryFiles().empty());
}

// The wide form alone, finding nothing: the information box; "Uzavřít" in
// the selection of the narrow form: nothing is written back. Neither
// leaves a temporary file.
TEST_F(Search, NothingFoundOrClosedLeavesTheTextAsItWas) {
  OpenWith("search_wide.so", "none");
  const std::string before = ViewText(Inspector()->parView);
  ::setenv("QK_MSGBOX_ANSWERS", "ok", 1);
  testing::internal::CaptureStderr();
  window->MakeEvent(kCommandKind, cmSearchDevices);
  Settle();
  const std::string boxes = testing::internal::GetCapturedStderr();
  EXPECT_NE(boxes.find("Nenalezeno žádné zařízení."), std::string::npos) << boxes;
  EXPECT_EQ(Calls(), (std::vector<std::string>{"wide", "done"}));
  EXPECT_TRUE(TemporaryFiles().empty());
  Close();

  fs::remove(host.dir / "network.so");
  fs::remove(log);
  OpenWith("search_narrow.so", "found");
  const std::size_t ran = RunSearch(
      {[&] { view::CEventHandler::Send(vtest::OpenWindow<CDeviceSelection>(), vcore::evBroadcast, cmClose); }},
      [] { return SelectionOpen(); });
  EXPECT_EQ(ran, 1u);
  EXPECT_EQ(ViewText(Inspector()->parView), before);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"narrow", "done"}));
  EXPECT_TRUE(TemporaryFiles().empty());
  EXPECT_EQ(Inspector()->modified, 0);
}

// A directory already holding the ".TMP" name is passed over too; a copy
// the driver lost gives the error box and leaves the editor as it was.
TEST_F(Search, ACopyThatCannotBeReadBackChangesNothing) {
  fs::create_directory(host.dir / "network.TMP");
  OpenWith("search_narrow.so", "lose");
  const std::string before = ViewText(Inspector()->parView);
  ::setenv("QK_MSGBOX_ANSWERS", "ok", 1);
  testing::internal::CaptureStderr();
  const std::size_t ran = RunSearch(
      {[&] {
         EXPECT_TRUE(fs::exists(host.dir / "network.TMP.TMP"));
         view::CEventHandler::Send(vtest::OpenWindow<CDeviceSelection>(), vcore::evBroadcast, cmSearchApply);
       }},
      [] { return SelectionOpen(); });
  const std::string boxes = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ran, 1u);
  EXPECT_NE(boxes.find("Vyhledání zařízení nebylo možné dokončit."), std::string::npos) << boxes;
  EXPECT_EQ(ViewText(Inspector()->parView), before);
  EXPECT_EQ(Inspector()->modified, 0);
  EXPECT_TRUE(fs::is_directory(host.dir / "network.TMP"));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{"network.TMP"});
}

// On the text tab the editor's own text is the copy, and the copy that
// comes back stays text, marked as not saved.
TEST_F(Search, OnTheTextTabTheCopyComesBackAsText) {
  OpenWith("search_narrow.so", "found");
  ASSERT_EQ(Inspector()->ActiveTab(), kTextTab);
  const std::string before = ViewText(Inspector()->parView);
  std::string copy;
  RunSearch({[&] {
               CDeviceSelection* s = vtest::OpenWindow<CDeviceSelection>();
               copy = FileText(host.dir / "network.TMP");
               s->tree->TickPane()->SetTag(s->Find(4), true, false);
               view::CEventHandler::Send(s, vcore::evBroadcast, cmSearchApply);
             }},
            [] { return SelectionOpen(); });
  EXPECT_EQ(copy, before);
  EXPECT_EQ(ViewText(Inspector()->parView),
            before + "\r\n[remote_server_4]\r\nserver=10.0.0.4:47004\r\nserver_id=m4\r\n");
  EXPECT_EQ(Inspector()->ActiveTab(), kTextTab);
  EXPECT_FALSE(Inspector()->parView->DataSaved());
  EXPECT_TRUE(TemporaryFiles().empty());
}

// On the sheet tab a copy that does not translate leaves the sheet for
// the text tab, where the messages point at the faulty lines.
TEST_F(Search, ACopyWithErrorsGoesToTheTextTab) {
  OpenWith("search_narrow.so", "bad");
  configurator->Activate();
  ASSERT_EQ(Inspector()->ActiveTab(), kSheetTab);
  ::setenv("QK_MSGBOX_ANSWERS", "ok", 1);
  testing::internal::CaptureStderr();
  RunSearch({[&] { view::CEventHandler::Send(vtest::OpenWindow<CDeviceSelection>(), vcore::evBroadcast, cmSearchApply); }},
            [] { return SelectionOpen(); });
  const std::string boxes = testing::internal::GetCapturedStderr();
  EXPECT_NE(boxes.find("Při překladu nalezen"), std::string::npos) << boxes;
  EXPECT_EQ(Inspector()->ActiveTab(), kTextTab);
  EXPECT_NE(ViewText(Inspector()->parView).find("port=y"), std::string::npos);
  EXPECT_FALSE(Inspector()->parView->DataSaved());
  EXPECT_GT(Inspector()->errorCount, 0u);
  EXPECT_TRUE(TemporaryFiles().empty());
}

}  // namespace window_test
}  // namespace qk_pdt
