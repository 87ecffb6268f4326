// The kernel status window, headless: the timing page before the first
// step, averages and reserves (also a reserve that became none), the recent
// rows covering one interval, the split of the total time, the
// communicator and instrument pages, the status timer and the debug key,
// and a picture of each page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../../platform/views/tests/golden_files.h"
#include "../../qk_expr/tests/expr_engine.h"
#include "core_fixture.h"
#include "qk/cp1250.h"
#include "qk_core/status_window.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"

namespace qk_core_test {

using Cells = std::vector<std::string>;

class StatusWindowTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_TRUE(view::Init_());  // the framework's application, for the pictures
    host.settings.ShowTimingInfo = true;
  }
  // Starts the core, opens the window and clears the counters that the
  // start may have touched.
  CKernelStatusWindow& Open() {
    Start();
    core.OpenStatusWindow();
    EXPECT_NE(nullptr, core.StatusWindow);
    core.IdleWorkTime = 0;
    core.TrackerTime = 0;
    core.InstrumentTime = core.BetweenStepsTime = 0;
    core.WindowsEventTime = core.MessageLatency = core.WaitTime = 0;
    return *core.StatusWindow;
  }
  Cells Row(std::int32_t page, std::int32_t row) { return core.StatusWindow->RowTexts(page, row); }
  static LONGLONG MsTicks(double ms) {
    return static_cast<LONGLONG>(ms * static_cast<double>(rtbase::CounterFrequency()) / 1000.0);
  }
};

TEST_F(StatusWindowTest, BeforeTheFirstStepEveryRateIsZeroAndThePageStopsAfterTheTotal) {
  CKernelStatusWindow& w = Open();
  EXPECT_EQ(vwin::CreateTitleString("Časování"_cz, "/apps/plant.qk"), w.WinTitle());
  ASSERT_EQ(kStatusPageCount, w.Tabs.TabCount());
  EXPECT_STREQ("Časování"_cz, w.Tabs.Title(0));
  EXPECT_STREQ("Komunikace", w.Tabs.Title(1));
  EXPECT_STREQ("Elementy", w.Tabs.Title(2));
  EXPECT_STREQ("Přístroje"_cz, w.Tabs.Title(3));
  core.WaitTime = MsTicks(5);  // not shown while the total is 0
  w.Refresh(1000, 3000, 3000);
  EXPECT_EQ((Cells{"Čas od rozběhu aplikace"_cz, "2.000 s", "100.00"}), Row(spTiming, 0));
  EXPECT_EQ((Cells{"Dosažený čas aplikace"_cz, "2.000 s", "100.00"}), Row(spTiming, 1));
  EXPECT_EQ((Cells{"Časové kroky"_cz, "n/a", "0", "0.0"}), Row(spTiming, 4));
  EXPECT_EQ((Cells{"Průměrná délka časového kroku"_cz, "0.000 ms", "0.00"}), Row(spTiming, 5));
  EXPECT_EQ((Cells{"Okamžitá délka časového kroku"_cz, "0.000 ms", "0.00"}), Row(spTiming, 7));
  EXPECT_EQ((Cells{"Celkový spotřebovaný čas"_cz, "0.000 s", "100.00"}), Row(spTiming, 9));
  EXPECT_EQ((Cells{"Čekání a synchronizace"_cz, "0.000 s", "0.00"}), Row(spTiming, 10));
  // The strict real-time line shows the setting.
  EXPECT_NE(std::string::npos, w.PageText().find("Striktní reálný čas\tvypnuto"_cz));
  // No time since the start: the page is left as it was.
  w.Refresh(3000, 3000, 3000);
  EXPECT_EQ("2.000 s", Row(spTiming, 0)[1]);
}

TEST_F(StatusWindowTest, AverageAndRecentStepLengthAgainstTheReserve) {
  CKernelStatusWindow& w = Open();
  // Ten steps of 3 ms, each with 7 ms planned sleep before the next.
  core.SequenceNumber = 10;
  core.StepLengthSum = MsTicks(30);
  core.StepReserveSum = 70000;
  core.RecentStepCount = 2;
  core.RecentStepLength = MsTicks(8);
  core.RecentStepReserve = 2000;
  w.Refresh(0, 1000, kNever);
  EXPECT_EQ((Cells{"Dosažený čas aplikace"_cz, "infinite", "n/a"}), Row(spTiming, 1));
  EXPECT_EQ("3.000 ms", Row(spTiming, 5)[1]);
  EXPECT_EQ("30.00", Row(spTiming, 5)[2]);
  EXPECT_EQ((Cells{"Průměrná rezerva časového kroku"_cz, "7.000 ms", "70.00"}), Row(spTiming, 6));
  EXPECT_EQ("4.000 ms", Row(spTiming, 7)[1]);
  EXPECT_EQ("80.00", Row(spTiming, 7)[2]);
  EXPECT_EQ("1.000 ms", Row(spTiming, 8)[1]);
  EXPECT_EQ(0u, core.RecentStepCount.load());
  EXPECT_EQ(0, core.RecentStepLength.load());
  EXPECT_EQ(0, core.RecentStepReserve.load());

  // The next interval shows only its own steps; a sleep without due time
  // makes both reserves none.
  core.SequenceNumber = 11;
  core.StepLengthSum = MsTicks(30 + 5);
  core.RecentStepCount = 1;
  core.RecentStepLength = MsTicks(5);
  core.StepReserveSum = kNever;
  core.RecentStepReserve = kNever;
  w.Refresh(0, 2000, 1500);
  EXPECT_EQ((Cells{"Rozdíl"_cz, "0.500 s", "25.00"}), Row(spTiming, 2));
  EXPECT_EQ("0.00", Row(spTiming, 5)[2]);
  EXPECT_EQ((Cells{"Průměrná rezerva časového kroku"_cz, "infinite", "100.00"}), Row(spTiming, 6));
  EXPECT_EQ("5.000 ms", Row(spTiming, 7)[1]);
  EXPECT_EQ("infinite", Row(spTiming, 8)[1]);
  // The recent reserve starts again from 0; the average one stays none.
  w.Refresh(0, 3000, 3000);
  EXPECT_EQ("0.000 ms", Row(spTiming, 7)[1]);
  EXPECT_EQ("0.000 ms", Row(spTiming, 8)[1]);
  EXPECT_EQ("infinite", Row(spTiming, 6)[1]);
}

TEST_F(StatusWindowTest, TotalTimeSplitsIntoItsPartsAndTheRest) {
  CKernelStatusWindow& w = Open();
  core.StepLengthSum = MsTicks(600);
  core.BetweenStepsTime = MsTicks(200);
  core.IdleWorkTime = MsTicks(200);
  core.WaitTime = MsTicks(100);
  core.TrackerTime = MsTicks(250);
  core.InstrumentTime = MsTicks(400);
  core.WindowsEventTime = MsTicks(50);
  core.MessageLatency = MsTicks(0);
  w.Refresh(0, 5000, 5000);
  EXPECT_EQ((Cells{"Celkový spotřebovaný čas"_cz, "1.000 s", "100.00"}), Row(spTiming, 9));
  EXPECT_EQ((Cells{"Čekání a synchronizace"_cz, "0.100 s", "10.00"}), Row(spTiming, 10));
  EXPECT_EQ((Cells{"Spotřeba komunikací"_cz, "0.250 s", "25.00"}), Row(spTiming, 11));
  EXPECT_EQ((Cells{"Spotřeba přístrojů"_cz, "0.400 s", "40.00"}), Row(spTiming, 12));
  EXPECT_EQ((Cells{"Režie časování systému Quorvik Lab"_cz, "0.200 s", "20.00"}), Row(spTiming, 15));
  // Parts beyond the total: the share stops at 100 and the rest at 0.
  core.InstrumentTime = MsTicks(1500);
  w.Refresh(0, 6000, 6000);
  EXPECT_EQ("100.00", Row(spTiming, 12)[2]);
  EXPECT_EQ("0.000 s", Row(spTiming, 15)[1]);
}

TEST_F(StatusWindowTest, CommunicatorPageShowsTheChosenCommunicator) {
  AddComm("plc");
  AddComm("modem");
  CKernelStatusWindow& w = Open();
  TTestCommunicator& c = *comms[1];
  c.InputMarks = 10;
  c.InputsInTime = 8;
  c.InputErrors = 2;
  c.LastInputError = 7;
  c.OutputMarks = 4;
  c.OutputsInTime = 4;
  c.InputTime = MsTicks(30);
  c.InputsDone = 6;
  core.TrackerTime = MsTicks(2000);
  c.UsedTime = MsTicks(500);
  w.Tabs.SelectTab(spCommunication);
  ASSERT_EQ(2, w.CommunicatorBox->Count());
  w.CommunicatorBox->SetSel(1);
  w.Refresh(0, 1000, 1000);
  const std::string text = w.PageText();
  EXPECT_EQ(0u, text.find("[modem]\n"));
  EXPECT_EQ("10", Row(spCommunication, 0)[1]);
  EXPECT_NE(std::string::npos, Row(spCommunication, 0)[2].find(" za [s]"));
  EXPECT_EQ((Cells{"Přečteno do timeoutu"_cz, "8", "80.00"}), Row(spCommunication, 1));
  EXPECT_EQ((Cells{"Počet chyb při čtení"_cz, "2", "20.00"}), Row(spCommunication, 2));
  EXPECT_NE(std::string::npos, text.find("zařízení odstaveno"_cz));
  EXPECT_EQ((Cells{"Zapsáno do timeoutu"_cz, "4", "100.00"}), Row(spCommunication, 5));
  EXPECT_EQ("5.000 ms", Row(spCommunication, 9)[1]);
  EXPECT_EQ("0.000 ms", Row(spCommunication, 9)[2]);  // no output done
  EXPECT_EQ((Cells{"Spotřeba této komunikace"_cz, "0.500 s", "25.00"}), Row(spCommunication, 11));
  // A forgotten communicator leaves the list at the next refresh.
  core.ForgetTimeStepTracker(&c);
  w.Refresh(0, 2000, 2000);
  EXPECT_EQ(1, w.CommunicatorBox->Count());
  EXPECT_EQ(0u, w.PageText().find("[plc]\n"));
}

// A test element whose current value reads as its first value.
class StatusTestElement : public qk_expr_test::CTestElement {
 public:
  bool GetValueErrorString(DWORD, char*, qk_def::TValue& value, INT) override {
    qk_def::CopyValue(&value, Values.at(0));
    return true;
  }
};

TEST_F(StatusWindowTest, ElementEntriesAreCheckedAndTheirCommunicationShown) {
  qk_expr_test::CExprEngine engine(true);
  qk_expr::CIdSection* section = engine.GlobalTree.AddSection(0, 0x20, 0, 2, "sec");
  using qk_expr_test::AddReal;
  const DWORD variable = qk_expr_test::kVariable;
  auto* level = utilkit::StorageNew<StatusTestElement>();
  level->Kind = qk_expr_test::kScalar | variable | qk_expr::dkInput;
  level->Type = qk_def::vtLongReal;
  level->Values.emplace_back();
  qk_def::SetValueLongReal(&level->Values[0], 2.5);
  level->SetId(4, "level");
  engine.GlobalTree.AddElementToSection(4, "level", section, level);
  AddReal(engine, section, "valve", qk_expr_test::kScalar | variable | qk_expr::dkOutput, {1});
  auto* temps = AddReal(engine, section, "temps", qk_expr::dkArray | variable | qk_expr::dkInput | qk_expr::dkOutput,
                        {1, 2, 3}, 1);
  host.engine = &engine;
  AddComm("plc");
  CCommunicatedValue record;
  record.Element = temps;
  record.Index = 2;
  qk_def::SetValueLongReal(&record.Value, 7.25);
  record.Requests = 10;
  record.InTime = 8;
  record.TimeoutMS = 1500;
  record.TotalTime = MsTicks(40);
  record.Completions = 8;
  record.RecentTime = MsTicks(6);
  record.RecentCompletions = 2;
  elements.communicated[{temps, 2}] = &record;
  elements.communicators[temps] = comms[0].get();

  CKernelStatusWindow& w = Open();
  w.Tabs.SelectTab(spElements);
  auto choose = [&](const char* entry) {
    w.ElementBox->SetText(entry);
    vcore::TEvent chosen;
    chosen.Kind = vcore::evCommand;
    chosen.Code = kElementChosenCommand;
    chosen.Data = w.ElementBox;
    w.ReceiveEvent(&chosen);
  };
  const Cells noCommunicator{"Jméno komunikace"_cz, "<none>"};
  // An index on a scalar, none (or one outside) on an array, an unknown
  // name or a broken index: all invalid, none of them kept in the list.
  for (const char* entry : {"level[1]", "temps", "temps[4]", "temps[0]", "pump", "temps[x]", "temps[2", ""}) {
    SCOPED_TRACE(entry);
    choose(entry);
    EXPECT_EQ(noCommunicator, Row(spElements, 200));
    EXPECT_EQ((Cells{"Číslo elementu"_cz, "<none>"}), Row(spElements, 201));
    EXPECT_EQ((Cells{"Směr elementu"_cz, "<unknown>"}), Row(spElements, 202));
    EXPECT_EQ(0, w.ElementBox->Count());
  }

  // A communicated array element: its communicator, number and direction,
  // its value and counters.
  choose("temps[2]");
  EXPECT_EQ((Cells{"Jméno komunikace"_cz, "plc"}), Row(spElements, 200));
  EXPECT_EQ((Cells{"Číslo elementu"_cz, "2"}), Row(spElements, 201));
  EXPECT_EQ((Cells{"Směr elementu"_cz, "vstup i výstup"_cz}), Row(spElements, 202));
  EXPECT_EQ(0u, Row(spElements, 203).at(1).find("7.25"));
  EXPECT_EQ((Cells{"Požadavky na komunikaci"_cz, "10", "0.0"}), Row(spElements, 0));
  EXPECT_EQ((Cells{"Ukončeno do timeoutu"_cz, "8", "80.00"}), Row(spElements, 1));
  EXPECT_EQ((Cells{"Timeout", "1.500 s"}), Row(spElements, 2));
  EXPECT_EQ((Cells{"Průměrná doba komunikace"_cz, "5.000 ms"}), Row(spElements, 4));
  EXPECT_EQ((Cells{"Okamžitá doba komunikace"_cz, "3.000 ms"}), Row(spElements, 5));
  EXPECT_EQ(1, w.ElementBox->Count());
  // The recent average covers only the interval since the previous refresh.
  w.Refresh(0, 1000, 1000);
  EXPECT_EQ("0.000 ms", Row(spElements, 5).at(1));
  record.RecentTime = MsTicks(9);
  record.RecentCompletions = 1;
  record.TimeoutMS = 0xFFFFFFFF;
  w.Refresh(0, 2000, 2000);
  EXPECT_EQ("9.000 ms", Row(spElements, 5).at(1));
  EXPECT_EQ("infinite", Row(spElements, 2).at(1));
  choose("temps[2]");
  EXPECT_EQ(1, w.ElementBox->Count()) << "an entry is listed once";

  // Without communication: the current value, an OK status, no counters.
  choose("level");
  EXPECT_EQ(noCommunicator, Row(spElements, 200));
  EXPECT_EQ((Cells{"Směr elementu"_cz, "vstup"}), Row(spElements, 202));
  EXPECT_EQ(0u, Row(spElements, 203).at(1).find("2.5"));
  EXPECT_NE(std::string::npos, w.PageText().find("element OK (0)"));
  EXPECT_EQ((Cells{"Požadavky na komunikaci"_cz, "<none>", "<none>"}), Row(spElements, 0));
  EXPECT_EQ(2, w.ElementBox->Count());
  choose("valve");
  EXPECT_EQ((Cells{"Směr elementu"_cz, "výstup"_cz}), Row(spElements, 202));
  core.Done();
  host.engine = nullptr;
}

TEST_F(StatusWindowTest, InstrumentPageForTimedUntimedAndBurstedInstruments) {
  host.Add(calls, "pump").timerFlags = tifTimerEntry | tifTimeStep;
  host.Add(calls, "panel");
  CKernelStatusWindow& w = Open();
  TActivationRecord& r = core.Records[0];
  r.RPeriod = 500;
  r.RNext = 1500;
  r.PreparedCount = 4;
  r.LagCount = 1;
  r.ActivationCount = 2;
  r.ActionTime = MsTicks(6);
  r.PaintTime = MsTicks(2);
  r.LagTime = MsTicks(2);
  core.InstrumentTime = MsTicks(16);
  w.Tabs.SelectTab(spInstruments);
  ASSERT_EQ(2, w.InstrumentBox->Count());
  w.InstrumentBox->SetSel(0);
  w.Refresh(0, 2000, 2000);
  EXPECT_EQ((Cells{"Dosažený čas přístroje"_cz, "1.500 s", "75.00"}), Row(spInstruments, 1));
  EXPECT_EQ((Cells{"Rozdíl"_cz, "0.500 s", "25.00"}), Row(spInstruments, 2));
  EXPECT_EQ((Cells{"Časový krok"_cz, "0.500 s", "4", "100.00"}), Row(spInstruments, 3));
  EXPECT_EQ((Cells{"Počet kroků zpracovaných ve skluzu"_cz, "1", "25.00"}), Row(spInstruments, 4));
  EXPECT_EQ((Cells{"Počet asynchronních aktivací"_cz, "2", "50.00"}), Row(spInstruments, 5));
  EXPECT_EQ((Cells{"Průměrná spotřeba v jednom kroku"_cz, "2.00000 ms"}), Row(spInstruments, 7));
  EXPECT_EQ((Cells{"Spotřeba tohoto přístroje"_cz, "0.008 s", "50.00"}), Row(spInstruments, 9));
  EXPECT_EQ((Cells{"Čas strávený ve skluzu"_cz, "0.002 s", "25.00"}), Row(spInstruments, 10));

  r.Flags |= arEveryStep;
  w.Refresh(0, 2000, 2000);
  EXPECT_EQ("bursted", Row(spInstruments, 3)[1]);

  w.InstrumentBox->SetSel(1);  // no time step
  w.Refresh(0, 2000, 2000);
  EXPECT_EQ((Cells{"Dosažený čas přístroje"_cz, "<none>", "<none>"}), Row(spInstruments, 1));
  EXPECT_EQ("<none>", Row(spInstruments, 3)[1]);
  EXPECT_EQ("0.00000 ms", Row(spInstruments, 7)[1]);
}

TEST_F(StatusWindowTest, StatusTimerRefreshesAndTheKeyLogsTheFlags) {
  CKernelStatusWindow& w = Open();
  core.RunStartTime = static_cast<LONGLONG>(rtbase::TickCount64()) - 4000;
  core.Options.fetch_or(ooDataDriven);  // the application time is now
  vcore::TEvent tick;
  tick.Kind = kTimerEvent;
  core.ReceiveEvent(&tick);
  EXPECT_EQ(0u, Row(spTiming, 0)[1].find("4."));

  qk_main::TakeLogEntries();
  vcore::TEvent key;
  key.Kind = vcore::evKeyDown;
  key.Code = kStatusDumpKey;
  w.ReceiveEvent(&key);
  const auto entries = qk_main::TakeLogEntries();
  ASSERT_EQ(1u, entries.size());
  char expected[32];
  std::snprintf(expected, sizeof expected, "Core status: %X", static_cast<unsigned>(core.Flags.load()));
  EXPECT_EQ(expected, entries[0].Text);
}

TEST_F(StatusWindowTest, OpenedOnlyWhenAskedAndEachPageRenders) {
  host.settings.ShowTimingInfo = false;
  Start();
  core.OpenStatusWindow();
  EXPECT_EQ(nullptr, core.StatusWindow);
  host.settings.ShowTimingInfo = true;
  core.OpenStatusWindow();
  ASSERT_NE(nullptr, core.StatusWindow);
  CKernelStatusWindow& w = *core.StatusWindow;
  EXPECT_TRUE(w.IsVisible());
  // The program's icon 109 (the test program carries one).
  ASSERT_NE(nullptr, vgr::ResIconNum(nullptr, kApplicationIconId));
  EXPECT_EQ(vgr::ResIconNum(nullptr, kApplicationIconId), w.SmallIcon());
  EXPECT_EQ(w.SmallIcon(), w.LargeIcon());
  // A picture needs the window on a background (the process's own, or one
  // made here when the test program has none).
  view::CBackground background;
  if (!view::PBackground || view::PBackground == &background) background.Register(&w);
  for (std::int32_t page = 0; page < kStatusPageCount; ++page) {
    w.Tabs.SelectTab(page);
    // Every row lies whole within its page (drawn, not clipped).
    const CKernelStatusWindow::TPage& shown = w.Page(page);
    ASSERT_FALSE(shown.Rows.empty());
    for (const auto& row : shown.Rows) {
      const vcore::TRect r = row.Label->Rect;
      EXPECT_LE(r.y + r.h, shown.View->Rect.h) << "page " << page << ", row " << row.Row;
    }
    const QImage image = vtest::WindowImage(&w);
    ASSERT_FALSE(image.isNull());
    ExpectGolden("status_page" + std::to_string(page), image, 48, 0.03);
  }
  background.Forget(&w);
  core.Done();  // disposes the window
  EXPECT_EQ(nullptr, core.StatusWindow);
}

}  // namespace qk_core_test
