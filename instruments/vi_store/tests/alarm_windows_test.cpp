// What an operator sees of the alarm instrument, in running applications
// of the test host (TZ UTC, LC_ALL C, the test's clock): the lines of its
// list by sort mode and filter, the alarm message, the list compared with
// a plain transcription of the line-at-a-time insertion loops over random
// sequences of rises, finishes, confirmations, deletions and filter
// changes, the manager window's four lists and its confirmations, and the
// detail window beside the list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "frame_host.h"
#include "golden_files.h"
#include "section_compiler.h"
#include "qk/cp1250.h"
#include "qk_net/value.h"
#include "store_host.h"
#include "store_run.h"
#include "vi_alarm/alarm.h"
#include "vi_alarm/list_box.h"
#include "vi_alarm/windows.h"
#include "views/vcore.h"
#include "views/vtest.h"

namespace alarm_windows_tests {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using qk::DWORD;
using vi_alarm::CAlarm;
using vi_alarm::TAlarmRecord;
using vi_store_test::CSetClock;

const fs::path& Folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("vi_alarm_windows_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Six booleans a0 .. a5 and an alarm "al" with the items given, its
// archive file in the test's folder, its backup off.
std::string App(const std::string& entries, const std::string& content = "tool_bar, list_box") {
  std::string vars;
  for (int i = 0; i < 6; ++i) vars += "  a" + std::to_string(i) + " : boolean {init_value = false};\n";
  return "var\n" + vars + "end_var;\ninstrument\n  panel main; owner = background; position = 0, 0, 600, 400; end_panel;\n"
         "  alarm al;\n    owner = main; position = 0, 0, 350, 200; content = " + content +
         ";\n    disable_backup = true;\n    file name = '" + (Folder() / "OKNA").string() +
         "'; type = permanent; end_file;\n" + entries + "  end_alarm;\nend_instrument;\n";
}
// Items t0 .. tN with the priorities and groups given, raised by a0 .. aN.
std::string Items(const std::vector<int>& priorities, const std::vector<std::string>& groups = {}) {
  std::string s;
  for (std::size_t i = 0; i < priorities.size(); ++i)
    s += "    item text = 't" + std::to_string(i) + "'; priority = " + std::to_string(priorities[i]) +
         (i < groups.size() && !groups[i].empty() ? "; group = '" + groups[i] + "'" : std::string()) +
         "; condition = a" + std::to_string(i) + "; end_item;\n";
  return s;
}

struct TWindowRun {
  vi_basic_test::CTestHost Host;
  bool Start(const std::string& app) {
    return vi_store_test::StartStoreHost(Host) && vi_basic_test::RunText(Host, "okna", app);
  }
  CAlarm* Al() { return vi_store_test::InstrumentOfClass<CAlarm>("alarm", "al"); }
  void Set(int i, bool on) {
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, on);
    Al()->SetDataElement(vi_store_test::ElementOf(Al(), ("a" + std::to_string(i)).c_str()), nullptr, v);
  }
  void Pass() {
    Al()->PrepareActivate(qk_vinst::rsByTimer);
    Al()->Activate(qk_vinst::rsByTimer);
  }
  void Call(DWORD id, std::vector<qk_def::TValue> args = {}) {
    qk_def::TValue result{};
    char err[80] = "";
    Al()->Invoke(id, args.empty() ? nullptr : args.data(), result, sizeof err - 1, err);
    for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
    qk_def::DoneValue(&result);
  }
  void Filter(DWORD bits) {
    std::vector<qk_def::TValue> b(4);
    for (int i = 0; i < 4; ++i) qk_def::SetValueBoolean(&b[i], (bits >> i) & 1u);
    Call(vi_alarm::prShowAlarms, b);
  }
  void Delete(DWORD bits) {
    std::vector<qk_def::TValue> b(4);
    for (int i = 0; i < 4; ++i) qk_def::SetValueBoolean(&b[i], (bits >> i) & 1u);
    Call(vi_alarm::prDeleteAlarms, b);
  }
};

void Command(view::CView* target, DWORD code) {
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = code;
  target->ReceiveEvent(&e);
}

std::vector<std::string> Lines(vcont::CListBox* list) {
  std::vector<std::string> out;
  for (int i = 1; list != nullptr && i <= list->GetLastIndex(); ++i) out.push_back(list->GetString(i));
  return out;
}
// The text of each record's definition in list order (by listPosition).
std::string TextOf(const TAlarmRecord& r) { return r.definition != nullptr ? r.definition->text : ""; }
DWORD PriorityOf(const TAlarmRecord& r) { return r.definition != nullptr ? r.definition->priority : 0; }

// The Parts' insertion loops, transcribed: each shown record in record
// order walks the lines already filled (by priority), pushes every shown
// one down (by duration) or goes after the last.
std::vector<DWORD> TranscribedLines(const std::vector<const TAlarmRecord*>& recs, const std::vector<bool>& shown,
                                    DWORD sortMode) {
  std::vector<DWORD> pos(recs.size(), 0);
  DWORD last = 0;
  const auto find = [&](DWORD line) -> int {
    for (std::size_t k = 0; k < recs.size(); ++k)
      if (pos[k] == line) return int(k);
    return -1;
  };
  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (!shown[i]) continue;
    DWORD p = last + 1;
    if (sortMode == vi_alarm::smByPriority && PriorityOf(*recs[i]) != 0) {
      for (DWORD q = 1;; ++q) {
        const int j = find(q);
        if (j < 0) break;
        if (PriorityOf(*recs[j]) > PriorityOf(*recs[i]) || PriorityOf(*recs[j]) == 0) {
          for (DWORD& x : pos)
            if (x >= q) ++x;
          p = q;
          break;
        }
      }
    } else if (sortMode == vi_alarm::smByDuration) {
      for (DWORD& x : pos)
        if (x != 0) ++x;
      p = 1;
    }
    pos[i] = p;
    ++last;
  }
  return pos;
}

bool ShownByFilter(const TAlarmRecord& r, DWORD f) {
  const DWORD s = r.state;
  return ((f & 1) && (s & vi_alarm::rsActive) && !(s & vi_alarm::rsConfirmed)) ||
         ((f & 2) && (s & vi_alarm::rsActive) && (s & vi_alarm::rsConfirmed)) ||
         ((f & 4) && (s & vi_alarm::rsFinished) && !(s & vi_alarm::rsConfirmed)) ||
         ((f & 8) && (s & vi_alarm::rsFinished) && (s & vi_alarm::rsConfirmed));
}

class AlarmWindows : public ::testing::Test {};

// By priority, 2, 1, 0, 1 rising in one pass end on lines 3, 1, 4, 2; by
// duration each new record takes line 1; a finished record that the
// filter no longer shows leaves the list, which is rebuilt.
TEST_F(AlarmWindows, ListLinesFollowTheSortModeAndTheFilter) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TWindowRun run;
  ASSERT_TRUE(run.Start(App(Items({2, 1, 0, 1})))) << run.Host.Error;
  CAlarm* al = run.Al();
  ASSERT_NE(al, nullptr);
  ASSERT_NE(al->listBox, nullptr);
  for (int i = 0; i < 4; ++i) run.Set(i, true);
  run.Pass();
  ASSERT_EQ(al->recordCount, 4u);
  const DWORD expected[] = {3, 1, 4, 2};
  for (DWORD i = 0; i < 4; ++i) EXPECT_EQ(al->records[i].listPosition, expected[i]) << i;
  std::vector<std::string> lines = Lines(al->listBox);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("t1"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("t3"), std::string::npos) << lines[1];
  EXPECT_NE(lines[3].find("t2"), std::string::npos) << lines[3];
  // Only the active ones: t0 finishing leaves the list at once.
  run.Filter(vi_alarm::lfActive);
  run.Set(0, false);
  run.Pass();
  EXPECT_EQ(al->records[0].listPosition, 0u);
  EXPECT_EQ(al->listBox->GetLastIndex(), 3);
  EXPECT_EQ(al->listRefreshPending, 0) << "rebuilt after the pass";
  const DWORD afterFinish[] = {0, 1, 3, 2};
  for (DWORD i = 1; i < 4; ++i) EXPECT_EQ(al->records[i].listPosition, afterFinish[i]);
  // By duration, the newest on top.
  al->sortMode = vi_alarm::smByDuration;
  run.Filter(vi_alarm::kAllKinds);
  run.Set(4, false);
  run.Set(0, true);
  run.Pass();
  ASSERT_EQ(al->recordCount, 5u);
  EXPECT_EQ(al->records[4].listPosition, 1u);
  EXPECT_NE(al->listBox->GetString(1).find("t0"), std::string::npos);
  run.Host.Stop();
}

// The alarm message leaves the finish and confirmation out; the list line
// shows today's date with every digit as "?" where the finish will stand;
// an empty group still gets its ", ".
TEST_F(AlarmWindows, MessageAndLineTexts) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TWindowRun run;
  ASSERT_TRUE(run.Start(App("    message_content = rise_date, finish_date, group, text;\n" + Items({1}))))
      << run.Host.Error;
  CAlarm* al = run.Al();
  run.Set(0, true);
  run.Pass();
  EXPECT_STREQ(al->lastMessage, "15.3.2026, , t0");
  EXPECT_EQ(al->listBox->GetString(1), "15.3.2026, ??.?.????, , t0");
  run.Host.Stop();
}

// Random rises, finishes, confirmations, deletions, filter changes and
// sort modes: after each step the rebuilt list and the manager's four
// lists hold the lines the transcribed loops give.
TEST_F(AlarmWindows, ListsEqualTheTranscribedInsertionLoops) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  for (const char* content : {"tool_bar, list_box", "tool_bar"}) {
    TWindowRun run;
    ASSERT_TRUE(run.Start(App(Items({0, 1, 2, 3, 1, 2}, {"A", "B", "", "A", "B", ""}), content))) << run.Host.Error;
    CAlarm* al = run.Al();
    const bool manager = al->listBox == nullptr;
    if (manager) run.Call(vi_alarm::prShowAlarmManager);
    ASSERT_EQ(manager, al->managerWindow != nullptr) << content;
    std::mt19937 random(229);
    DWORD filter = vi_alarm::kAllKinds;
    for (int step = 0; step < 300; ++step) {
      switch (random() % 6) {
        case 0:
        case 1: {
          const int i = int(random() % 6);
          run.Set(i, random() % 2 == 0);
          clock.Advance(1);
          run.Pass();
          break;
        }
        case 2:
          if (random() % 2) run.Call(vi_alarm::prConfirmAllAlarms);
          else {
            qk_def::TValue g{};
            qk_def::SetValueString(&g, 0, random() % 2 ? "A" : "B");
            run.Call(vi_alarm::prConfirmGroupAlarms, {g});
          }
          break;
        case 3: run.Delete(random() % 16 == 0 ? 0xF : DWORD(1u << (random() % 4))); break;
        case 4: filter = DWORD(random() % 16); break;
        default: al->sortMode = DWORD(random() % 3); break;
      }
      run.Filter(filter);
      if (manager) run.Delete(0);  // refills the manager's lists, deletes nothing
      std::vector<const TAlarmRecord*> recs;
      for (DWORD i = 0; i < al->recordCount; ++i) recs.push_back(&al->records[i]);
      if (!manager) {
        std::vector<bool> shown;
        for (const TAlarmRecord* r : recs) shown.push_back(ShownByFilter(*r, filter));
        const std::vector<DWORD> want = TranscribedLines(recs, shown, al->sortMode);
        for (std::size_t i = 0; i < recs.size(); ++i) {
          ASSERT_EQ(recs[i]->listPosition, want[i]) << "step " << step << " record " << i;
          if (want[i] != 0) {
            ASSERT_NE(al->listBox->GetString(qk::INT(want[i])).find(TextOf(*recs[i])), std::string::npos);
          }
        }
        ASSERT_EQ(DWORD(al->listBox->GetLastIndex()), DWORD(std::count(shown.begin(), shown.end(), true)));
        continue;
      }
      vi_alarm::CAlarmManagerWindow* w = al->managerWindow;
      vcont::CListBox* lists[4] = {w->activeList, w->activeConfirmedList, w->finishedList, w->finishedConfirmedList};
      for (int k = 0; k < 4; ++k) {
        std::vector<bool> in;
        for (const TAlarmRecord* r : recs) {
          const DWORD s = r->state;
          const int kind = (s & vi_alarm::rsActive) ? ((s & vi_alarm::rsConfirmed) ? 1 : 0)
                           : (s & vi_alarm::rsFinished) ? ((s & vi_alarm::rsConfirmed) ? 3 : 2)
                                                        : -1;
          in.push_back(kind == k);
        }
        const std::vector<DWORD> want = TranscribedLines(recs, in, k == 0 ? al->sortMode : vi_alarm::smByRise);
        for (std::size_t i = 0; i < recs.size(); ++i) {
          if (!in[i]) continue;
          ASSERT_EQ(recs[i]->managerList, lists[k]) << "step " << step;
          ASSERT_EQ(recs[i]->managerLine, want[i]) << "step " << step << " list " << k << " record " << i;
          ASSERT_EQ(lists[k]->GetString(qk::INT(want[i])), TextOf(*recs[i]));
        }
        ASSERT_EQ(DWORD(lists[k]->GetLastIndex()), DWORD(std::count(in.begin(), in.end(), true)));
      }
    }
    run.Host.Stop();
  }
}

// The manager window: priorities 0, 3, 1, 3 list as 1, 3, 3, 0; "Vybraný"
// on line 2 of 3 moves the alarm to the end of the confirmed list and the
// old line 3 becomes line 2, still selected; "Všechny" from the finished
// frame confirms only finished records; a group without a match changes
// nothing; each group is offered once; closing tells the instrument.
TEST_F(AlarmWindows, ManagerWindowFilesAndConfirms) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TWindowRun run;
  ASSERT_TRUE(run.Start(App(Items({0, 3, 1, 3, 2}, {"G", "G", "H", "", ""}), "tool_bar"))) << run.Host.Error;
  CAlarm* al = run.Al();
  ASSERT_EQ(al->listBox, nullptr);
  Command(al, vi_alarm::cmShowManager);
  vi_alarm::CAlarmManagerWindow* w = al->managerWindow;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->WinTitle(), "al - "s + "Správce alarmů"_cz);
  const std::vector<std::string> scopes = {"Vybraný"_cz, "Všechny"_cz, "G", "H"};
  for (vcont::CComboBox* c : {w->activeScope, w->finishedScope}) {
    ASSERT_EQ(c->Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c->GetString(i + 1), scopes[std::size_t(i)]);
    EXPECT_EQ(c->GetSelIndex(), 1);
  }
  for (int i = 0; i < 4; ++i) run.Set(i, true);
  run.Pass();
  EXPECT_EQ(Lines(w->activeList), (std::vector<std::string>{"t2", "t1", "t3", "t0"}));
  run.Delete(0);
  EXPECT_EQ(Lines(w->activeList), (std::vector<std::string>{"t2", "t1", "t3", "t0"})) << "a second filling";

  // The description of an active record: its finish row stays empty.
  w->activeList->SetSelIndex(1);
  vcore::TEvent moved;
  moved.Kind = vcore::evCommand;
  moved.Code = vi_alarm::cmListDescription;
  moved.Data = w->activeList;
  w->ReceiveEvent(&moved);
  EXPECT_EQ(w->descriptionFor->GetValue(), 2u);
  EXPECT_EQ(w->fields[0]->Text(), "t2");
  EXPECT_EQ(w->fields[3]->Text(), "15.3.2026, 10:00:00");
  EXPECT_EQ(w->fields[6]->Text(), "") << "not finished";

  // "Vybraný" on line 2 (t1) of the first three.
  run.Set(3, false);
  run.Pass();  // t3 finishes
  ASSERT_EQ(Lines(w->activeList), (std::vector<std::string>{"t2", "t1", "t0"}));
  w->activeList->SetSelIndex(2);
  Command(w, vi_alarm::cmManagerConfirmActive);
  EXPECT_EQ(Lines(w->activeList), (std::vector<std::string>{"t2", "t0"}));
  EXPECT_EQ(w->activeList->GetSelIndex(), 2) << "the old line 3 stays selected";
  EXPECT_EQ(Lines(w->activeConfirmedList), (std::vector<std::string>{"t1"}));
  EXPECT_EQ(w->activeConfirmedList->GetSelIndex(), 1);
  EXPECT_TRUE(al->records[1].state & vi_alarm::rsConfirmed);

  // A group without a match changes nothing.
  w->activeScope->SetSelIndex(4);  // "H": its only record, t2, finishes first
  run.Set(2, false);
  run.Pass();
  const DWORD before = al->records[2].state;
  Command(w, vi_alarm::cmManagerConfirmActive);
  EXPECT_EQ(al->records[2].state, before);

  // "Všechny" from the finished frame: t3 and t2 are finished.
  w->finishedScope->SetSelIndex(2);
  Command(w, vi_alarm::cmManagerConfirmFinished);
  for (DWORD i = 0; i < al->recordCount; ++i) {
    const TAlarmRecord& r = al->records[i];
    EXPECT_EQ((r.state & vi_alarm::rsConfirmed) != 0, (r.state & vi_alarm::rsFinished) != 0 || i == 1) << i;
  }

  // A press on the last-alarm text describes the last alarm.
  qk::INT x = 2, y = 2;
  w->lastAlarmField->ConvertToAbs(x, y);
  vtest::Click(w, x - w->Rect.x, y - w->Rect.y);
  EXPECT_EQ(w->descriptionFor->GetValue(), 1u);

  Command(w, vcore::cmClose);
  EXPECT_EQ(al->managerWindow, nullptr) << "the window told the instrument";
  run.Host.Stop();
}

// An OnAlarmConfirmation procedure that deletes alarms while "Všechny"
// walks the records, from the manager window and from the detail window.
TEST_F(AlarmWindows, ConfirmingAllSurvivesAProcedureThatDeletesAlarms) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  const std::string proc =
      "    procedure OnAlarmConfirmation(D : string; T : string; X : string; G : string; I : string; V : string; "
      "P : real);\n    begin al.DeleteAlarms(true, true, true, true)\n    end_procedure;\n";
  for (const char* content : {"tool_bar", "tool_bar, list_box"}) {
    TWindowRun run;
    ASSERT_TRUE(run.Start(App(proc + Items({1, 2, 3, 4}), content))) << run.Host.Error;
    CAlarm* al = run.Al();
    for (int i = 0; i < 4; ++i) run.Set(i, true);
    run.Pass();
    ASSERT_EQ(al->recordCount, 4u);
    run.Call(vi_alarm::prShowAlarmManager);
    if (al->managerWindow != nullptr) {
      al->managerWindow->activeScope->SetSelIndex(2);
      Command(al->managerWindow, vi_alarm::cmManagerConfirmActive);
    } else {
      ASSERT_NE(al->confirmWindow, nullptr);
      al->confirmWindow->confirmationScope->SetValue(4);
      Command(al->confirmWindow, vi_alarm::cmDetailConfirm);
    }
    EXPECT_EQ(al->recordCount, 0u) << content;
    run.Host.Stop();
  }
}

// The detail window beside the list: stepping stops at the ends, "Skupina"
// with the empty line confirms nothing, "Vybraný" confirms the selected
// line through the instrument, the filter check box follows, an empty
// list leaves every field empty, and closing tells the instrument.
TEST_F(AlarmWindows, DetailWindowStepsConfirmsAndFilters) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TWindowRun run;
  ASSERT_TRUE(run.Start(App(Items({1, 1, 1, 1, 1}, {"G"})))) << run.Host.Error;
  CAlarm* al = run.Al();
  run.Call(vi_alarm::prShowAlarmManager);
  vi_alarm::CAlarmDetailWindow* w = al->confirmWindow;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->WinTitle(), "al - "s + "Podrobný popis alarmu"_cz);
  for (vcont::CStaticText* f : w->valueFields) EXPECT_EQ(f->Text(), "") << "an empty list";
  for (int i = 0; i < 5; ++i) run.Set(i, true);
  run.Pass();
  ASSERT_EQ(al->listBox->GetLastIndex(), 5);
  al->listBox->SetSelIndex(3);
  for (int i = 0; i < 4; ++i) Command(w, vi_alarm::cmDetailNext);
  EXPECT_EQ(al->listBox->GetSelIndex(), 5);
  EXPECT_EQ(w->valueFields[0]->Text(), "t4");
  al->listBox->SetSelIndex(1);
  Command(w, vi_alarm::cmDetailPrevious);
  EXPECT_EQ(al->listBox->GetSelIndex(), 1);

  // Page Down held on line 3: the key's repeats step on and stop at the
  // last line, the key's release waiting; the button is released after.
  const std::uint32_t pageDown = vcore::MakeKeyCode(vcore::VK_NEXT, 0, 0);
  const std::uint32_t pageUp = vcore::MakeKeyCode(vcore::VK_PRIOR, 0, 0);
  const auto press = [&](std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = code;
    w->ReceiveEvent(&e);
    return e.Kind;
  };
  al->listBox->SetSelIndex(3);
  for (int i = 0; i < 3; ++i) w->MakeEvent(vcore::evKeyRepeat, pageDown);
  w->MakeEvent(vcore::evKeyUp, pageDown);
  EXPECT_EQ(press(pageDown), 0u) << "the key is taken";
  EXPECT_EQ(al->listBox->GetSelIndex(), 5);
  EXPECT_FALSE(w->nextButton->IsPressed());
  vcore::TEvent left;
  ASSERT_TRUE(w->WaitForEvent(left, 1000));
  EXPECT_EQ(left.Kind, vcore::evKeyRepeat) << "the loop ended at the last line";
  while (w->WaitForEvent(left, 10)) {
  }
  // From line 1 a press and its release: one step.
  al->listBox->SetSelIndex(1);
  w->MakeEvent(vcore::evKeyUp, pageDown);
  press(pageDown);
  EXPECT_EQ(al->listBox->GetSelIndex(), 2);
  // Page Up on line 1 changes nothing, and takes no event of the queue.
  al->listBox->SetSelIndex(1);
  w->MakeEvent(vcore::evKeyUp, pageUp);
  EXPECT_EQ(press(pageUp), 0u);
  EXPECT_EQ(al->listBox->GetSelIndex(), 1);
  EXPECT_FALSE(w->previousButton->IsPressed());
  ASSERT_TRUE(w->WaitForEvent(left, 1000));
  EXPECT_EQ(left.Kind, vcore::evKeyUp);

  w->confirmationScope->SetValue(2);  // "Skupina", the empty line
  w->groupCombo->SetSelIndex(1);
  Command(w, vi_alarm::cmDetailConfirm);
  for (DWORD i = 0; i < al->recordCount; ++i) EXPECT_FALSE(al->records[i].state & vi_alarm::rsConfirmed);
  w->confirmationScope->SetValue(1);  // "Vybraný"
  al->listBox->SetSelIndex(2);
  TAlarmRecord* chosen = nullptr;
  for (DWORD i = 0; i < al->recordCount && chosen == nullptr; ++i)
    if (al->records[i].listPosition == 2) chosen = &al->records[i];
  ASSERT_NE(chosen, nullptr);
  Command(w, vi_alarm::cmDetailConfirm);
  EXPECT_TRUE(chosen->state & vi_alarm::rsConfirmed);

  Command(w, vi_alarm::cmFilterInactive);
  EXPECT_EQ(al->listFilter, vi_alarm::kAllKinds & ~vi_alarm::lfInactive);
  EXPECT_FALSE(al->filterButtons[2]->Checked());
  EXPECT_FALSE(w->filterButtons[2]->Checked());
  Command(w, vi_alarm::cmFilterInactive);
  EXPECT_TRUE(al->filterButtons[2]->Checked());

  Command(w, vcore::cmClose);
  EXPECT_EQ(al->confirmWindow, nullptr);
  run.Host.Stop();
}

// Pictures of the instrument while running (tool bar and list), with a
// changed list_box colour (the same list box, repainted), in edit mode
// (the legend), without a tool bar (a 1-pixel margin, no legend), with a
// large font (larger buttons), and of the two windows.
TEST_F(AlarmWindows, PicturesEqualTheirGoldens) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  const std::string items = Items({1, 2, 0}, {"Kotel"}) + "    colors; active_alarm = red; inactive_alarm = blue; "
                                                          "active_confirmed_alarm = green; end_colors;\n";
  const auto raise = [](TWindowRun& run) {
    for (int i = 0; i < 3; ++i) run.Set(i, true);
    run.Pass();
    run.Set(2, false);
    run.Pass();
    qk_def::TValue g{};
    qk_def::SetValueString(&g, 4, "Kotel");
    run.Call(vi_alarm::prConfirmGroupAlarms, {g});
  };
  {
    TWindowRun run;
    ASSERT_TRUE(run.Start(App(items))) << run.Host.Error;
    CAlarm* al = run.Al();
    raise(run);
    qk_vinst::CInstrument* main = run.Host.TopInstrument("main");
    ASSERT_NE(main, nullptr);
    ExpectGolden("alarm_list_running", vtest::WindowImage(main), vi_basic_test::kTextChannelDiff,
                 vi_basic_test::kTextShare);
    vi_alarm::CAlarmListBox* box = al->listBox;
    al->InstrumentSetColor(7, "list_box", false, 0x00C0FFFF);
    EXPECT_EQ(al->listBox, box) << "no new list box";
    ExpectGolden("alarm_list_box_color", vtest::WindowImage(main), vi_basic_test::kTextChannelDiff,
                 vi_basic_test::kTextShare);

    Command(al, vi_alarm::cmShowManager);
    ASSERT_NE(al->confirmWindow, nullptr);
    ExpectGolden("alarm_detail_window", vtest::WindowImage(al->confirmWindow), vi_basic_test::kTextChannelDiff,
                 vi_basic_test::kTextShare);
    Command(al, vi_alarm::cmCloseManager);
    EXPECT_EQ(al->confirmWindow, nullptr);

    // As an instrument compiled for editing builds its area: the legend.
    al->StateFlags &= ~qk_vinst::sfReady;
    al->InitInstrument();
    ASSERT_EQ(al->listBox->GetLastIndex(), 4);
    EXPECT_EQ(al->listBox->GetString(2), "Aktivní potvrzený alarm"_cz);
    EXPECT_EQ(al->listBox->Item(1)->Icon, al->confirmedIcon);
    EXPECT_EQ(al->listBox->Item(0)->Color, al->activeAlarmColor);
    EXPECT_NE(al->activeAlarmColor, al->inactiveAlarmColor);
    ExpectGolden("alarm_legend", vtest::WindowImage(main), vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
    al->StateFlags |= qk_vinst::sfReady;
    run.Host.Stop();
  }
  {
    TWindowRun run;
    ASSERT_TRUE(run.Start(App(items, "list_box"))) << run.Host.Error;
    CAlarm* al = run.Al();
    raise(run);
    ASSERT_NE(al->listBox, nullptr);
    EXPECT_EQ(al->listBox->Rect.x, 1);
    EXPECT_EQ(al->listBox->Rect.y, 1);
    EXPECT_EQ(al->listBox->Rect.w, al->Rect.w - 2);
    EXPECT_EQ(al->listBox->Rect.h, al->Rect.h - 2);
    EXPECT_EQ(al->listBox->GetLastIndex(), 3) << "no legend";
    ExpectGolden("alarm_no_tool_bar", vtest::WindowImage(run.Host.TopInstrument("main")),
                 vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
    run.Host.Stop();
  }
  {
    TWindowRun run;
    ASSERT_TRUE(run.Start(App("    font = 'Arial', 24, normal;\n" + items))) << run.Host.Error;
    CAlarm* al = run.Al();
    raise(run);
    EXPECT_GT(al->toolBarHeight, vi_alarm::kButtonSide);
    EXPECT_EQ(al->buttonWidth, al->toolBarHeight);
    EXPECT_EQ(al->filterButtons[3]->Rect.x, 6 * al->buttonWidth);
    ExpectGolden("alarm_large_font", vtest::WindowImage(run.Host.TopInstrument("main")),
                 vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
    run.Host.Stop();
  }
  {
    TWindowRun run;
    ASSERT_TRUE(run.Start(App(items, "tool_bar"))) << run.Host.Error;
    CAlarm* al = run.Al();
    raise(run);
    Command(al, vi_alarm::cmShowManager);
    ASSERT_NE(al->managerWindow, nullptr);
    ExpectGolden("alarm_manager_window", vtest::WindowImage(al->managerWindow), vi_basic_test::kTextChannelDiff,
                 vi_basic_test::kTextShare);
    run.Host.Stop();
  }
}

// The display action opens the detail window on the alarm's line beside
// the list, the manager window without one; a confirmation that
// synchronises opens neither (its keyword takes the display bit).
TEST_F(AlarmWindows, TheDisplayActionOpensAWindowAndSynchronizeDoesNot) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  const std::string items =
      "    item text = 'Sync'; alarm_id = 'S'; condition = a0; confirm_action = synchronize; end_item;\n"
      "    item text = 'Okno'; priority = 5; condition = a1; rise_action = display; end_item;\n";
  for (const char* content : {"tool_bar, list_box", "tool_bar"}) {
    SCOPED_TRACE(content);
    TWindowRun run;
    ASSERT_TRUE(run.Start(App(items, content))) << run.Host.Error;
    CAlarm* al = run.Al();
    run.Set(0, true);
    run.Pass();
    run.Call(vi_alarm::prConfirmAllAlarms);
    ASSERT_TRUE(al->records[0].state & vi_alarm::rsConfirmed);
    EXPECT_EQ(al->managerWindow, nullptr);
    EXPECT_EQ(al->confirmWindow, nullptr);
    run.Set(1, true);
    run.Pass();
    ASSERT_EQ(al->recordCount, 2u);
    if (al->listBox != nullptr) {
      ASSERT_NE(al->confirmWindow, nullptr);
      EXPECT_EQ(al->managerWindow, nullptr);
      EXPECT_EQ(al->listBox->GetSelIndex(), std::int32_t(al->records[1].listPosition));
      EXPECT_NE(al->listBox->GetString(al->listBox->GetSelIndex()).find("Okno"), std::string::npos);
    } else {
      EXPECT_NE(al->managerWindow, nullptr);
      EXPECT_EQ(al->confirmWindow, nullptr);
    }
    run.Host.Stop();
  }
}


// Each event gives the alarm's line the colour of its new state and the
// confirmed mark: a rise the active colour, a confirmation the confirmed
// colour of an active or a finished alarm with the mark, a finish the
// inactive colour of a confirmed (marked) or an unconfirmed alarm.
TEST_F(AlarmWindows, EventsGiveTheLineItsColourAndMark) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TWindowRun run;
  ASSERT_TRUE(run.Start(App("    colors; active_alarm = red; active_confirmed_alarm = blue; inactive_alarm = green;\n"
                            "      inactive_confirmed_alarm = yellow; end_colors;\n" +
                            Items({1, 2}))))
      << run.Host.Error;
  CAlarm* al = run.Al();
  ASSERT_NE(al->listBox, nullptr);
  ASSERT_NE(al->confirmedIcon, nullptr);
  ASSERT_EQ(std::set<DWORD>({al->activeAlarmColor, al->activeConfirmedAlarmColor, al->inactiveAlarmColor,
                             al->inactiveConfirmedAlarmColor})
                .size(),
            4u)
      << "four colours to tell apart";
  const auto line = [&](const char* text) -> const vcont::TListItem* {
    for (DWORD i = 0; i < al->recordCount; ++i)
      if (TextOf(al->records[i]) == text && al->records[i].listPosition != 0)
        return al->listBox->Item(std::int32_t(al->records[i].listPosition) - 1);
    return nullptr;
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* text;
    DWORD CAlarm::*color;
    bool marked;
  };
  const Step steps[] = {
      {"t0 rises", [&] { run.Set(0, true), run.Pass(); }, "t0", &CAlarm::activeAlarmColor, false},
      {"t0 confirmed", [&] { run.Call(vi_alarm::prConfirmAllAlarms); }, "t0", &CAlarm::activeConfirmedAlarmColor, true},
      {"t0 finishes", [&] { run.Set(0, false), run.Pass(); }, "t0", &CAlarm::inactiveConfirmedAlarmColor, true},
      {"t1 rises", [&] { run.Set(1, true), run.Pass(); }, "t1", &CAlarm::activeAlarmColor, false},
      {"t1 finishes", [&] { run.Set(1, false), run.Pass(); }, "t1", &CAlarm::inactiveAlarmColor, false},
      {"t1 confirmed", [&] { run.Call(vi_alarm::prConfirmAllAlarms); }, "t1", &CAlarm::inactiveConfirmedAlarmColor,
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    const vcont::TListItem* item = line(step.text);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Colored);
    EXPECT_EQ(item->Color, vgr::TColor(al->*step.color));
    EXPECT_EQ(item->Icon, step.marked ? al->confirmedIcon : nullptr);
  }
  run.Host.Stop();
}

}  // namespace
}  // namespace alarm_windows_tests
