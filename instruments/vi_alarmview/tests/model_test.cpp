// The alarm viewer's model on the real core: the alarm list built from the
// groups by the engine, adding and removing elements with their
// registrations, the group the history merger uses, confirmations that
// reach the core's alarm handling and come back as confirm events; and
// the model's settings: layouts, shown columns, default queries, copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "alarm_host.h"
#include "qk_data/merger.h"
#include "qk_expr/element.h"
#include "vchtool/settings.h"
#include "vi_alarmview/items.h"
#include "vi_dlg/names.h"
#include "views/vgr.h"

namespace vi_alarmview_test {
namespace {

using vi_aldlg::CAlarmViewerModel;

// A history merger that keeps what is registered with it.
class CRecordingMerger : public qk_data::CHistoricalValueMerger {
 public:
  // Names are kept in the order of the calls, and the tests compare whole vectors, so a changed
  // registration order fails as surely as a changed set.
  std::vector<std::string> Registered;
  std::vector<std::string> Forgotten;
  // Every registration is accepted with true, so a name in the record means the model asked for
  // it, not that a real merger could serve it.
  bool RegisterDataElement(qk_expr::CDataElement* element, INT, bool, DWORD) override {
    Registered.push_back(NameOf(element));
    return true;
  }
  void ForgetDataElement(qk_expr::CDataElement* element, INT) override { Forgotten.push_back(NameOf(element)); }
  // The buffer starts zeroed and its last byte is kept out of the size passed on, so the name
  // stays terminated even if 255 characters are written.
  static std::string NameOf(qk_expr::CDataElement* e) {
    char name[256] = {};
    e->GetLongId(sizeof name - 1, name);
    return name;
  }
};

// Keeps the column numbers in order and drops every negative entry, wherever it stands: {5, -1, 2,
// -1} would give {5, 2}. A gap in the middle is therefore invisible here, and the tests look at
// single entries of the raw array where that matters.
std::vector<INT> Layout(const INT (&layout)[vi_aldlg::kLayoutSize]) {
  std::vector<INT> out;
  for (INT k : layout)
    if (k >= 0) out.push_back(k);
  return out;
}

// Turns a column set into bit numbers, so that a failure prints readable members: 0x13 gives {0,
// 1, 4}. The shifted one is unsigned, which keeps bit 31 well defined.
std::set<int> Bits(DWORD set) {
  std::set<int> bits;
  for (int b = 0; b < 32; ++b)
    if (set & (1u << b)) bits.insert(b);
  return bits;
}

// --- Settings, copies and queries (no engine needed) --------------------------------------------

TEST_F(CAlarmHostSuite, DefaultsBuildTheLayoutsAndShownColumnsMoveTheAggregateBits) {
  CAlarmViewerModel m;
  // Column 6 is left out, so eleven columns fill the entries 0 to 10, and entry 11, checked below,
  // is the first one without a column.
  EXPECT_EQ(Layout(m.ListLayout), (std::vector<INT>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
  EXPECT_EQ(Layout(m.AggregateLayout), (std::vector<INT>{0, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(m.ListLayout[11], vi_aldlg::kNoColumn);
  EXPECT_EQ(m.ShownColumns(), m.ListContent) << "the list type shows list_content";
  m.TableType = vi_aldlg::kTableAggregate;
  // The set has 18 bits, as many as the aggregate layout has columns, but from column 4 on each
  // bit stands one higher than its column: 4 goes with bit 5, 7 with 8 and 19 with 20. Code that
  // takes a layout entry for a bit number is therefore right for columns 0 to 2 only.
  std::set<int> want = {0, 1, 2, 5, 6};
  for (int b = 8; b <= 20; ++b) want.insert(b);
  EXPECT_EQ(Bits(m.ShownColumns()), want);
  // An empty set gives a layout of -1 only: a table without columns.
  INT layout[vi_aldlg::kLayoutSize];
  // The array is not initialised beforehand, so the -1 entries checked below can only come from
  // BuildLayout, which has to fill the whole array even for an empty set.
  vi_aldlg::BuildLayout(0, vi_aldlg::kColLastAggregate, layout);
  EXPECT_EQ(layout[0], vi_aldlg::kNoColumn);
  EXPECT_TRUE(Layout(layout).empty());
  EXPECT_EQ(std::string(m.TimeMask), "HH:mm:ss,fff");
  EXPECT_EQ(m.HistoryState[0], vi_aldlg::kHistoryIdle);
  EXPECT_EQ(m.Word, vi_aldlg::kModelWord);
  EXPECT_EQ(m.RangeEnd.Sequence, 0xFFFFFFFFu);
  EXPECT_EQ(m.LowerLimit.JulianDate, m.RequestTime.JulianDate);
  EXPECT_EQ(m.LowerLimit.Sequence, 0xFFFFFFFFu);
}

TEST_F(CAlarmHostSuite, DefaultQueriesTellEveryChangedTextAndColour) {
  // One row is one change to a fresh model and the four answers expected after it. Rows with a
  // single false show that the four questions are independent: a changed sheet colour must not
  // make any of the texts count as changed.
  struct Case {
    const char* what;
    void (*change)(CAlarmViewerModel&);
    bool colours, kinds, events, states;
  };
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer in
  // Case.
  const Case cases[] = {
      {"defaults", [](CAlarmViewerModel&) {}, true, true, true, true},
      {"sheet colour", [](CAlarmViewerModel& m) { m.SheetColor = 0xEEEEEE; }, false, true, true, true},
      {"confirm colour", [](CAlarmViewerModel& m) { m.ConfirmColor = 1; }, false, true, true, true},
      {"text colour is not one of them", [](CAlarmViewerModel& m) { m.TextColor = 0x123456; }, true, true, true, true},
      {"hi_warning text", [](CAlarmViewerModel& m) { vchtool::SetText(m.AlarmKindTexts[3], "hw"); }, true, false, true,
       true},
      {"confirm_group text", [](CAlarmViewerModel& m) { vchtool::SetText(m.EventKindTexts[3], "GG"); }, true, true,
       false, true},
      {"inactive_confirmed text", [](CAlarmViewerModel& m) { vchtool::SetText(m.AlarmStateTexts[3], "SFC "); }, true,
       true, true, false},
  };
  for (const Case& c : cases) {
    // A new model for each row keeps the changes from adding up; with a shared one the sheet
    // colour would still be changed in the rows after it.
    CAlarmViewerModel m;
    c.change(m);
    EXPECT_EQ(m.ColoursAreDefault(), c.colours) << c.what;
    EXPECT_EQ(m.AlarmKindTextsAreDefault(), c.kinds) << c.what;
    EXPECT_EQ(m.EventKindTextsAreDefault(), c.events) << c.what;
    EXPECT_EQ(m.AlarmStateTextsAreDefault(), c.states) << c.what;
  }
}

TEST_F(CAlarmHostSuite, CloneCopiesSettingsAndListsButNotTheRunningState) {
  // The values set here differ from those of a fresh model, so the clone can match them only by
  // copying. HistoryState and Word are changed for the opposite reason: there the clone has to
  // show the initial value again.
  Model.SheetColor = 0xC0FFC0;
  Model.TableType = vi_aldlg::kTableAggregate;
  Model.ListLayout[0] = 5;
  vchtool::SetText(Model.ActiveGroupName, "druha");
  Model.ActiveGroup = 2;
  Model.PrintSetup.FirstPageNumber = 7;
  Model.HistoryState[0] = 1231;
  Model.Word = 3;
  AddGroup("prvni", {"tank.high"});
  AddGroup("druha", {"tank.low", "plain"});
  // One entry in the alarm list gives the comparison of Element and ReceiverId below something to
  // work on.
  ASSERT_TRUE(Model.AddAlarmElement("tank.high", "0.0"));
  // The clone belongs to the caller, who ends it with Done and then delete, as at the end of this
  // test.
  CAlarmViewerModel* clone = Model.Clone();
  EXPECT_EQ(clone->SheetColor, 0xC0FFC0u);
  EXPECT_EQ(clone->TableType, vi_aldlg::kTableAggregate);
  EXPECT_EQ(clone->ListLayout[0], 5);
  EXPECT_EQ(std::string(clone->ActiveGroupName), "druha");
  EXPECT_EQ(clone->ActiveGroup, 2u);
  EXPECT_EQ(clone->PrintSetup.FirstPageNumber, 7u);
  EXPECT_EQ(clone->Engine, Model.Engine);
  EXPECT_EQ(clone->HistoryState[0], vi_aldlg::kHistoryIdle) << "history states are not copied";
  EXPECT_EQ(clone->Word, vi_aldlg::kModelWord) << "the word 1000 is not copied";
  ASSERT_EQ(clone->Groups.count, 2u);
  // Groups are numbered from 1 in the order they were added, so number 2 is druha.
  EXPECT_EQ(std::string(clone->Groups.GroupAt(2)->Name), "druha");
  EXPECT_EQ(clone->Groups.GroupAt(2)->Items->count, 2u);
  ASSERT_EQ(clone->AlarmList.count, 1u);
  // Both entries point to the same engine element and carry the same receiver number: the list
  // entry is copied, the element behind it is shared.
  EXPECT_EQ(clone->AlarmList.First()->Element, Model.AlarmList.First()->Element);
  EXPECT_EQ(clone->AlarmList.First()->ReceiverId, Model.AlarmList.First()->ReceiverId);
  // The clone's lists are its own.
  clone->Clear();
  // Clearing the clone must leave the model's counts alone; if the two shared list nodes, these
  // would drop as well.
  EXPECT_EQ(Model.AlarmList.count, 1u);
  EXPECT_EQ(Model.Groups.count, 2u);
  clone->Done();
  delete clone;
}

TEST_F(CAlarmHostSuite, GroupSelectionFallsBackToGroupOne) {
  AddGroup("prvni", {});
  AddGroup("druha", {});
  struct Case {
    DWORD number;
    DWORD want;
    const char* name;
  };
  // Valid numbers run from 1 to 2 here, so 0, 3 and 1000 all end at group 1. The 3 comes right
  // after the 2 on purpose of the check: the selection has to move back to 1, not merely stay
  // where it was.
  for (const Case& c : {Case{0, 1, "prvni"}, Case{2, 2, "druha"}, Case{3, 1, "prvni"}, Case{1000, 1, "prvni"}}) {
    Model.SelectGroupByNumber(c.number);
    EXPECT_EQ(Model.ActiveGroup, c.want) << c.number;
    // Selecting by number also writes the name of the group really chosen, so for number 3 the
    // name is prvni, and number and name stay in step.
    EXPECT_EQ(std::string(Model.ActiveGroupName), c.name) << c.number;
  }
  // The name is matched against the groups; an unknown or an empty one selects group 1. As druha
  // comes first, the unknown zadna has to bring the number from 2 back to 1.
  for (const auto& [name, want] : std::vector<std::pair<const char*, DWORD>>{{"druha", 2}, {"zadna", 1}, {"", 1}}) {
    vchtool::SetText(Model.ActiveGroupName, name);
    Model.SelectGroupByName();
    EXPECT_EQ(Model.ActiveGroup, want) << name;
  }
}

TEST_F(CAlarmHostSuite, ListCopiesAndNameLookups) {
  vi_alarmview::CAlarmItemList source, target;
  // This entry makes the target non-empty, so the count of 0 after copying the empty source proves
  // that old entries are removed and not added to.
  auto* kept = new vi_alarmview::CAlarmListItem;
  vchtool::SetText(kept->Name, "old");
  target.Append(kept);
  vi_alarmview::CopyAlarmList(source, &target);
  EXPECT_EQ(target.count, 0u) << "copying an empty list empties the target";
  auto* item = new vi_alarmview::CAlarmListItem;
  vchtool::SetText(item->Name, "tank.high");
  source.Append(item);
  // An entry whose name has no section part. The lookup below joins section and element with a
  // dot, tank and high giving tank.high, and with an empty section looks for high alone, which
  // this entry answers.
  auto* bare = new vi_alarmview::CAlarmListItem;
  vchtool::SetText(bare->Name, "high");
  source.Append(bare);
  vi_alarmview::CopyAlarmList(source, &target);
  ASSERT_EQ(target.count, 2u);
  EXPECT_TRUE(vi_alarmview::HasAlarmListName(target, "tank", "high"));
  EXPECT_TRUE(vi_alarmview::HasAlarmListName(target, "", "high")) << "an empty section: the element alone";
  // The list holds both tank.high and high, yet pump with high is not found: an entry without a
  // section does not stand in for one with another section.
  EXPECT_FALSE(vi_alarmview::HasAlarmListName(target, "pump", "high"));
  vi_alarmview::CopyAlarmList(source, nullptr);  // no target: nothing
  // An empty name is never looked up.
  vi_alarmview::CAlarmListItem empty;
  EXPECT_EQ(empty.Bind(Model.Engine), qk_expr::kEmptyReference);
  EXPECT_EQ(empty.Element, nullptr);
}

// --- The alarm list on the engine ---------------------------------------------------------------

TEST_F(CAlarmHostSuite, AlarmListIsTheUnionOfMasksUnknownNamesAndAlarmedExpressions) {
  // The two groups have seven entries and four reach the list. The second tank.high is a
  // duplicate, plain and step are left out, and the unknown nikde stays. The order is that of the
  // first appearance, group after group.
  AddGroup("prvni", {"tank.high", "plain", "nikde", "pump.*"});
  AddGroup("druha", {"tank.low", "tank.high", "step"});
  // A mask is accepted as it stands; starting expands it into the
  // elements it matches first.
  Model.RebuildAlarmList();
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"tank.high", "nikde", "pump.*", "tank.low"}));
  // Prepare puts the matching pump.dry where the mask pump.* stood, binds the entries and sets
  // Running. It leaves receivers to RegisterAlarmList, which is a separate step.
  Model.Prepare();
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"tank.high", "nikde", "pump.dry", "tank.low"}));
  EXPECT_EQ(Model.Running, 1u);
  EXPECT_EQ(Model.ActiveGroup, 1u);
  // Bound where the engine knows the element.
  const vi_alarmview::CAlarmListItem* high = Model.AlarmList.First();
  EXPECT_NE(high->Element, nullptr);
  EXPECT_NE(high->Handle, qk_expr::kEmptyReference);
  EXPECT_EQ(vi_alarmview::CAlarmItemList::Next(high)->Element, nullptr) << "an unknown name stays unbound";
  for (const vi_alarmview::CAlarmListItem* i = Model.AlarmList.First(); i != nullptr;
       i = vi_alarmview::CAlarmItemList::Next(i))
    EXPECT_EQ(i->ReceiverId, vi_alarmview::kNoAlarmReceiver) << "Prepare registers nothing";
  // Release undoes the binding but keeps the entries, so First still returns one and its Element
  // is null.
  Model.Release();
  EXPECT_EQ(Model.Running, 0u);
  EXPECT_EQ(Model.AlarmList.First()->Element, nullptr);

  // Without groups the list read before is kept.
  CAlarmViewerModel bare;
  bare.Engine = Model.Engine;
  bare.Viewer = &Receiver;
  ASSERT_TRUE(bare.AddAlarmElement("pump.dry", ""));
  // Forgetting gives up the receivers but not the entries. Prepare thus finds pump.dry still in
  // the list and, having no groups to build a new list from, binds that entry again.
  bare.ForgetAlarmList();
  bare.Prepare();
  ASSERT_EQ(bare.AlarmList.count, 1u);
  EXPECT_NE(bare.AlarmList.First()->Element, nullptr);
  bare.Release();
}

TEST_F(CAlarmHostSuite, AddingRegistersAndRemovingAnswersByTheActiveGroup) {
  AddGroup("prvni", {"tank.high", "pump.dry"});
  AddGroup("druha", {"tank.low", "tank.high"});
  // Prepare comes first because it builds and binds the list; RegisterAlarmList then gives each of
  // these known elements a receiver.
  Model.Prepare();
  Model.RegisterAlarmList();
  for (const vi_alarmview::CAlarmListItem* i = Model.AlarmList.First(); i != nullptr;
       i = vi_alarmview::CAlarmItemList::Next(i))
    EXPECT_NE(i->ReceiverId, vi_alarmview::kNoAlarmReceiver) << i->Name;

  // An existing name only takes a new mask (not an empty one).
  EXPECT_FALSE(Model.AddAlarmElement("tank.low", "0.000"));
  vi_alarmview::CAlarmListItem* low = nullptr;
  // The number before the name is the index of its last character, not its length: 7 for the eight
  // characters of tank.low, and 4 for nikde further down.
  ASSERT_TRUE(vi_alarmview::FindAlarmListItem(Model.AlarmList, 7, "tank.low", low));
  EXPECT_EQ(std::string(low->Mask), "0.000");
  EXPECT_FALSE(Model.AddAlarmElement("tank.low", ""));
  EXPECT_EQ(std::string(low->Mask), "0.000");
  // A new unknown name is added, unbound and unregistered.
  EXPECT_TRUE(Model.AddAlarmElement("nikde", "x"));
  vi_alarmview::CAlarmListItem* unknown = nullptr;
  ASSERT_TRUE(vi_alarmview::FindAlarmListItem(Model.AlarmList, 4, "nikde", unknown));
  EXPECT_EQ(unknown->ReceiverId, vi_alarmview::kNoAlarmReceiver);

  // Held by the active group (and the other): true, gone from both.
  EXPECT_TRUE(Model.RemoveAlarmElement("tank.high"));
  vchart::CGroupItem* found = nullptr;
  EXPECT_FALSE(Model.Groups.FindItemInAny("tank.high", 0, found));
  // Held by another group only: false, but gone from that group.
  EXPECT_FALSE(Model.RemoveAlarmElement("tank.low"));
  EXPECT_FALSE(Model.Groups.FindItem(2, "tank.low", 0, found));
  EXPECT_FALSE(Model.RemoveAlarmElement("tank.low")) << "no longer in the list";
  // What is left is pump.dry from group 1 and nikde, which was added at the end without belonging
  // to a group.
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"pump.dry", "nikde"}));

  // Forgetting twice forgets each receiver once.
  Model.ForgetAlarmList();
  Model.ForgetAlarmList();
  for (const vi_alarmview::CAlarmListItem* i = Model.AlarmList.First(); i != nullptr;
       i = vi_alarmview::CAlarmItemList::Next(i))
    EXPECT_EQ(i->ReceiverId, vi_alarmview::kNoAlarmReceiver);
}

TEST_F(CAlarmHostSuite, MergerUsesTheActiveGroupOrGroupOne) {
  AddGroup("prvni", {"tank.high", "nikde"});
  AddGroup("druha", {"tank.low", "pump.dry"});
  struct Case {
    DWORD active;
    std::vector<std::string> want;
  };
  for (const Case& c : {Case{0, {"tank.high"}}, Case{2, {"tank.low", "pump.dry"}}, Case{3, {"tank.high"}}}) {
    // The number is set directly, not through SelectGroupByNumber, which would already turn 3 into
    // 1. This way the fallback inside RegisterGroupElements and ForgetGroupElements is what gets
    // tested: 0 and 3 both use group 1.
    Model.ActiveGroup = c.active;
    CRecordingMerger merger;
    Model.RegisterGroupElements(&merger, false);
    Model.ForgetGroupElements(&merger);
    // The unknown nikde of group 1 is passed over, so the merger sees tank.high alone. Forgetting
    // has to give the same names in the same order, or a merger would keep elements that the model
    // no longer uses.
    EXPECT_EQ(merger.Registered, c.want) << c.active;
    EXPECT_EQ(merger.Forgotten, c.want) << c.active;
  }
  // The alarm list registers its bound entries only.
  Model.Prepare();
  CRecordingMerger merger;
  Model.RegisterAlarmListWith(&merger, true);
  EXPECT_EQ(merger.Registered, (std::vector<std::string>{"tank.high", "tank.low", "pump.dry"}));
  Model.RegisterAlarmListWith(nullptr, true);  // no merger: nothing
  Model.Engine = nullptr;
  CRecordingMerger none;
  Model.RegisterGroupElements(&none, false);
  EXPECT_TRUE(none.Registered.empty()) << "without an engine nothing is registered";
}

// The high alarm rises while the level climbs; confirmations through the
// model reach the core, which sends the confirm event back.
TEST_F(CAlarmHostSuite, ConfirmationsReachTheCoreAndComeBackAsConfirmEvents) {
  // Group 1 holds unknown names only, so confirming it must send nothing even while the alarm of
  // tank.high in group 2 is active.
  AddGroup("neznama", {"nikde", "taky.nikde"});
  AddGroup("nadrz", {"tank.high"});
  Model.Prepare();
  // Receivers are registered before the level starts to move, so that the rise of the alarm is
  // seen from its first event.
  Model.RegisterAlarmList();
  SetStep(Model.Engine, 10);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return Receiver.Count(qk_expr::aeSetOff) > 0; }))
      << "the high alarm rises";
  // A copy, because later pumping adds more events to the receiver. Its set-off time identifies
  // this very alarm in the confirmations below.
  const TSeenEvent rise = Receiver.Events.front();
  EXPECT_EQ(rise.Element, "tank.high");
  EXPECT_EQ(rise.Limit, qk_expr::aeHighAlarm);

  // Unknown elements: nothing is sent, so no confirmation comes back.
  Model.ConfirmGroup(1);
  Model.ConfirmGroup(5);  // no such group
  // The time and the limit are those of a real alarm; the unknown name alone makes the call return
  // false.
  EXPECT_FALSE(Model.ConfirmElement("nikde", rise.SetOff, qk_expr::aeHighAlarm));
  // Nothing may come back: a bounded window for the core's answer.
  vi_basic_test::PumpUntil([] { return false; }, 500);
  EXPECT_EQ(Receiver.Count(qk_expr::aeConfirm), 0u);

  // The element's alarm by its set-off time and limit.
  EXPECT_TRUE(Model.ConfirmElement("tank.high", rise.SetOff, qk_expr::aeHighAlarm));
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return Receiver.Count(qk_expr::aeConfirm) > 0; }))
      << "the core confirms the alarm";
  for (const TSeenEvent& e : Receiver.Events)
    if (e.Event == qk_expr::aeConfirm) {
      EXPECT_EQ(e.Element, "tank.high");
      // The confirm event carries the time at which the alarm was set off, not the time of the
      // confirmation, which is how the two can be matched.
      EXPECT_TRUE(e.SetOff.Equal(rise.SetOff));
    }
  // The level back down: the alarm finishes.
  SetStep(Model.Engine, -10);
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return Receiver.Count(qk_expr::aeFinish) > 0; }));
}

// --- Print setup --------------------------------------------------------------------------------

class AlarmPrintSetup : public CAlarmHostSuite {
 protected:
  // The model's block read from a section text ("print_setup" first).
  static void ReadBlock(CAlarmViewerModel& m, const std::string& lines) {
    const std::string path = (gHost->RunDir / "print.qks").string();
    {
      // Binary mode keeps the line ends exactly as given. The stream closes at the end of the
      // inner block, so the whole text is on disk before Load opens the file.
      std::ofstream out(path, std::ios::binary);
      out << "[AlarmViewer1]\r\n" << lines;
    }
    vchtool::CSettingsFile f;
    ASSERT_TRUE(f.Load(path.c_str()));
    ASSERT_TRUE(f.SetSection(vchtool::kTextHigh, "AlarmViewer1"));
    char key[64], value[256];
    // Reading print_setup moves the file's position to that key, and ReadPrintSetup goes on from
    // there, so this call has to come first. A failed ASSERT in this helper leaves the helper
    // only; the calling test continues.
    ASSERT_TRUE(f.GetFirstKey(63, key, 255, value));
    ASSERT_STREQ(key, "print_setup");
    m.ReadPrintSetup(f);
    f.Done();
  }
};

TEST_F(AlarmPrintSetup, DefaultsAndFallbacksOfTheBlock) {
  CAlarmViewerModel m;
  EXPECT_EQ(m.PrintSetup.IntervalType, 0u);
  EXPECT_EQ(m.PrintSetup.TimeInterval, 60.0);
  EXPECT_EQ(m.PrintSetup.FirstPageNumber, 1u);
  EXPECT_EQ(m.PrintSetup.Header.Visible, 0);
  EXPECT_EQ(m.PrintSetup.Footer.Visible, 0);

  CAlarmViewerModel r;
  // Values other than the defaults are put in before reading, to tell a field that is reset from
  // one that is left alone: the page number 4 becomes the default 1, while this text survives.
  vchtool::SetText(r.PrintSetup.Header.Parts[2].Lines[0].Text, "kept");
  r.PrintSetup.FirstPageNumber = 4;
  ReadBlock(r,
            "  print_setup\r\n    print_interval_type = Fixed\r\n    time_interval = 0s\r\n"
            "    first_page_number = -3\r\n    header\r\n      visible = TRUE\r\n      right_part\r\n"
            "        text = skipped\r\n      end_right_part\r\n      left_part\r\n        text = Levy\r\n"
            "        text_2 = Druhy\r\n      end_left_part\r\n    end_header\r\n  end_print_setup\r\n"
            "  after = 1\r\n");
  EXPECT_EQ(r.PrintSetup.IntervalType, 0u) << "Fixed in another case is the default type";
  EXPECT_EQ(r.PrintSetup.TimeInterval, 60.0) << "zero seconds read as 60";
  EXPECT_EQ(r.PrintSetup.FirstPageNumber, 1u) << "-3 is not an unsigned number";
  EXPECT_EQ(r.PrintSetup.Header.Visible, 0) << "TRUE is not true";
  EXPECT_STREQ(r.PrintSetup.Header.Parts[2].Lines[0].Text, "kept") << "right_part is not the right part's key";
  EXPECT_STREQ(r.PrintSetup.Header.Parts[0].Lines[0].Text, "Levy");
  EXPECT_STREQ(r.PrintSetup.Header.Parts[0].Lines[1].Text, "Druhy");
}

TEST_F(AlarmPrintSetup, WrittenBlockReadsBack) {
  CAlarmViewerModel m;
  // Type 2 appears in the written text as the word user and has to come back as 2. The interval of
  // 5400 seconds, one and a half hours, has to return unchanged.
  m.PrintSetup.IntervalType = 2;
  m.PrintSetup.TimeInterval = 5400;
  m.PrintSetup.FirstPageNumber = 12;
  m.PrintSetup.Header.Visible = 1;
  vchtool::SetText(m.PrintSetup.Header.Parts[0].Lines[0].Text, "Strana #");
  vchtool::SetText(m.PrintSetup.Header.Parts[2].Lines[1].Text, "@D @T");
  vchtool::SetText(m.PrintSetup.Footer.Parts[1].Lines[0].Text, "@N");
  // A first line's font (font) and a second line's (font_2), in the block
  // by their description.
  const auto font = [](const char* face, INT points, INT weight) {
    vgr::TFontInfoEx info;
    // A point is 1/72 inch, so the height follows the resolution: at 96 dots per inch, 10 points
    // are 10 * 96 / 72, about 13, stored as a negative number.
    info.Height = -vgr::MulDiv(points, vgr::GetResolution(), 72);
    info.Weight = weight;
    std::snprintf(info.FaceName, sizeof info.FaceName, "%s", face);
    return vgr::GetFontEx(info);
  };
  // References to the model's own slots: the fonts are put into the model through them and taken
  // out again after writing.
  vgr::HFONT& first = m.PrintSetup.Header.Parts[0].Lines[0].Font;
  vgr::HFONT& second = m.PrintSetup.Footer.Parts[2].Lines[1].Font;
  first = font("Arial", 10, vgr::fwBold);
  second = font("Courier New", 14, vgr::fwNormal);
  const std::string path = (gHost->RunDir / "written.qks").string();
  {
    // An empty file is made first, so that Load has something to open and the section is created
    // in it from nothing.
    std::ofstream out(path, std::ios::binary);
  }
  vchtool::CSettingsFile f;
  ASSERT_TRUE(f.Load(path.c_str()));
  ASSERT_TRUE(f.CreateSection(vchtool::kTextHigh, "AlarmViewer1"));
  m.WritePrintSetup(f, 2);
  ASSERT_TRUE(f.Save());
  f.Done();
  // The fonts are released only after the block is saved, since the text describes them by face,
  // size and weight. The slots then get the default font, so the model does not keep released
  // handles.
  vgr::ReleaseFont(first);
  vgr::ReleaseFont(second);
  first = second = vgr::DefaultFont();
  const std::string text = vi_basic_test::ReadFile(path);
  // The key of the right part is spelled righ_part, in writing as in reading; the test above shows
  // that right_part is ignored. Changing it on one side would lose the right part's lines.
  EXPECT_NE(text.find("    righ_part\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("font = 'Arial', 10, bold\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("font_2 = 'Courier New', 14, normal\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("print_interval_type = user"), std::string::npos) << text;

  CAlarmViewerModel r;
  // Cut from the block's first line, because ReadBlock writes its own section header in front of
  // the text.
  ReadBlock(r, text.substr(text.find("  print_setup")));
  EXPECT_EQ(r.PrintSetup.IntervalType, 2u);
  EXPECT_EQ(r.PrintSetup.TimeInterval, 5400.0);
  EXPECT_EQ(r.PrintSetup.FirstPageNumber, 12u);
  EXPECT_EQ(r.PrintSetup.Header.Visible, 1);
  // The footer has a text and a font but was not made visible; its lines are stored all the same,
  // and the flag stays 0.
  EXPECT_EQ(r.PrintSetup.Footer.Visible, 0);
  EXPECT_STREQ(r.PrintSetup.Header.Parts[0].Lines[0].Text, "Strana #");
  EXPECT_STREQ(r.PrintSetup.Header.Parts[2].Lines[1].Text, "@D @T");
  EXPECT_STREQ(r.PrintSetup.Footer.Parts[1].Lines[0].Text, "@N");
  struct TFontCase {
    vgr::HFONT font;
    const char* face;
    INT points;
    INT weight;
  };
  for (const TFontCase& k : {TFontCase{r.PrintSetup.Header.Parts[0].Lines[0].Font, "Arial", 10, vgr::fwBold},
                             TFontCase{r.PrintSetup.Footer.Parts[2].Lines[1].Font, "Courier New", 14, vgr::fwNormal}}) {
    SCOPED_TRACE(k.face);
    vgr::TFontInfoEx back;
    ASSERT_TRUE(vgr::GetFontInfoEx(k.font, back));
    EXPECT_STREQ(back.FaceName, k.face);
    // The expected height is computed by the same formula as when the font was made, so the check
    // holds at any screen resolution.
    EXPECT_EQ(back.Height, -vgr::MulDiv(k.points, vgr::GetResolution(), 72));
    EXPECT_EQ(back.Weight, k.weight);
  }
}

}  // namespace
}  // namespace vi_alarmview_test
