// The monitor over an owner of the tests that holds a few channel records
// and answers the callback as the driver does: the window's picture, the
// cells' texts, the read and write buttons, and the two ways of closing.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "ddewatch/monitor_window.h"
#include "qk/cp1250.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "views/vtest.h"
#include "views/view.h"

// Opens the monitor window through its two C entries, with an owner whose callback serves records
// held in memory and counts the requests. Most tests call Open, which returns once the owner has
// been asked for its channels, and then compare cell texts, window state or the owner's counters.
// The owner's counters are the shared state: Enumerations tells Open when to go on, Locks and
// Locked show when values are read, and Closes tells TearDown whether the handle still needs
// closing. TimeText and ValueText are also checked directly, without a window.
extern "C" qk::BYTE InitDDEWatch(void* owner, ddeclient::TMonitorCallback callback, qk::BYTE flag, void** handle);
extern "C" void DoneDDEWatch(void* handle);

namespace {

using namespace ddewatch;
using ddeclient::TChannel;

// Runs the framework's loop until done() holds (at most 10 s), so that the
// idle-time background event reaches the monitor.
template <class F>
bool RunUntil(F&& done) {
  // A condition that already holds returns without entering the loop. done() may be called many
  // times, so it must have no side effects.
  if (done()) return true;
  bool ok = false;
  QTimer poll;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done() || std::chrono::steady_clock::now() > end) {
      // Asked again because this branch is also reached by the time limit; only the condition
      // decides the result.
      ok = done();
      poll.stop();
      view::Quit(0);
    }
  });
  poll.start(2);
  view::Run();
  return ok;
}

// 13:04:05.678 as a millisecond of the day.
constexpr DWORD kLastRead = ((13 * 60 + 4) * 60 + 5) * 1000 + 678;

// The owner: records by number, the view, and what the monitor asked.
struct TOwner {
  view::CNodeView* View = nullptr;
  // The records are not owned; they must outlive the window that binds them.
  std::map<DWORD, TChannel*> Records;
  // Kept apart from Records so that a number can be enumerated and still fail to bind.
  std::vector<DWORD> Order;
  int Serves = 0;
  int Closes = 0;
  int Enumerations = 0;
  int Locks = 0;   // times the values were locked
  int Locked = 0;  // locked now
  // Set by Open only after InitDDEWatch has returned, so an enumeration made inside that call
  // would be answered with 0.
  void* Handle = nullptr;

  static qk::BYTE Callback(void* self, DWORD code, std::uintptr_t p1, std::uintptr_t p2) {
    auto* o = static_cast<TOwner*>(self);
    switch (code) {
      case ddeclient::mcGetView: *reinterpret_cast<view::CNodeView**>(p1) = o->View; return 1;
      // p2 is the address of the channel number, not the number itself; p1 receives the record, or
      // null for an unknown number.
      case ddeclient::mcBindRecord: {
        auto* record = reinterpret_cast<TChannel**>(p1);
        const auto it = o->Records.find(*reinterpret_cast<const DWORD*>(p2));
        *record = it != o->Records.end() ? it->second : nullptr;
        return *record != nullptr;
      }
      case ddeclient::mcEnumerate: {
        // Counted before the checks, so an owner with no channels still ends the wait in Open.
        ++o->Enumerations;
        if (reinterpret_cast<void*>(p1) != o->Handle || o->Order.empty()) return 0;
        auto enumerate = reinterpret_cast<ddeclient::TMonitorEnumerate>(p2);
        for (DWORD n : o->Order)
          if (!enumerate(o->Handle, n)) break;
        return 1;
      }
      case ddeclient::mcServe: ++o->Serves; return 1;
      case ddeclient::mcMonitorClosed: ++o->Closes; return 1;
      // Locks only grows and proves that values were read; Locked goes up and down and must be
      // back at 0 when the reading is over.
      case ddeclient::mcLockValues:
        ++o->Locks;
        ++o->Locked;
        return 1;
      case ddeclient::mcUnlockValues: --o->Locked; return 1;
      default: return 0;
    }
  }
  // The number must be set before this call, since it becomes the key. The item text is stored by
  // pointer and not copied here.
  void Add(TChannel& c, const char* item) {
    c.Item = const_cast<char*>(item);
    Records[c.Number] = &c;
    Order.push_back(c.Number);
  }
};

class Monitor : public ::testing::Test {
 protected:
  view::CBackground background;
  TOwner owner;
  TChannel block, never, counted, output, text, stranger;
  char blockItem[8] = "P::10";
  vdstr::TDStringA* string = nullptr;

  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    owner.View = &background;
    block.Number = 0x80000001;
    block.Definition = ddeclient::dfInput | ddeclient::dfBlock;
    never.Number = 5;
    never.Type = ddeclient::vtReal64;
    never.Definition = ddeclient::dfInput;
    counted.Number = 7;
    counted.Type = ddeclient::vtCard32;
    counted.Definition = ddeclient::dfInput | ddeclient::dfAdvise;
    // Above the signed 32-bit maximum of 2147483647: taken as signed it would show as -294967296.
    counted.Input.Card32 = 4000000000u;
    counted.LastRead = kLastRead;
    counted.Reads = 4;
    counted.ReadsDone = 3;
    counted.ReadTime = 42;
    counted.Advised = 6;
    output.Number = 9;
    output.Type = ddeclient::vtInt16;
    output.Definition = ddeclient::dfOutput;
    output.Output.Int16 = -12;
    output.Writes = 2;
    output.WritesDone = 2;
    output.WriteTime = 30;
    text.Number = 11;
    text.Type = ddeclient::vtString;
    text.Definition = ddeclient::dfInput | ddeclient::dfOutput;
    // The length counts bytes in the one-byte code page, where the accented first letter takes
    // one: ten characters, ten bytes.
    utilkit::DStrAssignChars(string, "Čerpadlo 1"_cz, 10);
    // The record shares this pointer with the fixture, which frees the string in TearDown.
    text.Input.String = string;
    stranger.Number = 12;  // enumerated, but the owner does not bind it
    owner.Add(block, blockItem);
    owner.Add(never, "NEVER");
    owner.Add(counted, "COUNTER");
    owner.Add(output, "SET");
    owner.Add(text, "NAME");
    owner.Order.push_back(stranger.Number);
  }
  void TearDown() override {
    // After a close that the window reported itself, the handle must not be closed again. The
    // window goes before the string is freed, because its rows may still read the text.
    if (owner.Handle != nullptr && owner.Closes == 0) DoneDDEWatch(owner.Handle);
    void* block = string;
    rtbase::StorageFree(block);
  }
  // Uses EXPECT because gtest's ASSERT macros need a function that returns void. The handle is the
  // window itself, hence the plain cast.
  CClientMonitorWindow* Open() {
    void* handle = nullptr;
    EXPECT_TRUE(InitDDEWatch(&owner, &TOwner::Callback, 1, &handle));
    owner.Handle = handle;
    auto* w = static_cast<CClientMonitorWindow*>(handle);
    EXPECT_TRUE(RunUntil([&] { return owner.Enumerations > 0; }));
    return w;
  }
  // Needs a row list: Rows stays null when the owner enumerates nothing.
  CClientMonitorRow* Row(CClientMonitorWindow* w, DWORD number) {
    vlist::CListElem* e = nullptr;
    for (bool ok = w->Rows->GetFirst(e); ok; ok = w->Rows->GetNext(e))
      if (static_cast<CClientMonitorRow*>(e)->Number == number) return static_cast<CClientMonitorRow*>(e);
    return nullptr;
  }
  static void Command(CClientMonitorWindow* w, DWORD command) {
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;  // as the tool box sends it
    ev.Code = command;
    w->ReceiveEvent(&ev);
  }
};

TEST_F(Monitor, ItsPictureOverTheOwnersChannels) {
  CClientMonitorWindow* w = Open();
  // The window sits at the top right corner: on a screen 1920 wide its x would be 1460.
  EXPECT_EQ(vcore::TRect({vcore::ScreenWidth - 460, 0, 460, 200}).x, w->Rect.x);
  EXPECT_EQ(0, w->Rect.y);
  EXPECT_EQ(460, w->Rect.w);
  EXPECT_EQ(200, w->Rect.h);
  EXPECT_EQ(kTitle, w->WinTitle());
  // Five bound records and the one that does not bind: an enumerated number gets its row either
  // way.
  EXPECT_EQ(6u, w->ListView->ShownRows());
  // Must come before the lock checks, since painting is what reads the value cells.
  const QImage image = vtest::WindowImage(w);
  // The value cells were read under the owner's lock, and it was given back.
  EXPECT_GT(owner.Locks, 0);
  EXPECT_EQ(0, owner.Locked);
  ASSERT_FALSE(image.isNull());
  // Texts differ slightly between font builds: 1 % of the pixels may differ.
  ExpectGolden("monitor", image, 0, 0.01);
}

TEST_F(Monitor, CellsShowWhatTheRecordsHold) {
  CClientMonitorWindow* w = Open();
  struct Case {
    DWORD number, column;
    std::string text;
    DWORD color;  // 0: the context's own colour
  };
  const DWORD grey = vcore::WindowsColor[vcore::wcGrayText];
  // Channel 7 has 4 reads, 3 of them done, and a total time of 42: 3 * 100 / 4 gives 75, and 42 /
  // 4 gives 10 with the fraction dropped. Channel 5 has no reads to divide by, so both cells show
  // grey question marks. A column of the direction a channel lacks stays empty, while channel 11
  // has an output whose string was never set and shows question marks.
  const std::vector<Case> cases = {
      {0x80000001, colChannel, "---", 0},  {0x80000001, colItem, "P::10", 0},
      {0x80000001, colInput, "Block", 0},  {0x80000001, colOutput, "", 0},
      {5, colChannel, "5", 0},             {5, colInput, "0", kInputColor},
      {5, colReads, "0", 0},               {5, colReadsOk, "???", grey},
      {5, colReadTime, "???", grey},       {5, colUnsolicited, "0", 0},
      {7, colInput, "4000000000", kInputColor}, {7, colLastRead, "13:04:05.67", 0},
      {7, colReadsOk, "75", 0},            {7, colReadTime, "10", 0},
      {7, colUnsolicited, "6", 0},         {7, colLastWrite, "", 0},
      {9, colInput, "", 0},                {9, colOutput, "-12", kOutputColor},
      {9, colWritesOk, "100", 0},          {9, colWriteTime, "15", 0},
      {9, colUnsolicited, "", 0},          {11, colInput, "Čerpadlo 1"_cz, kInputColor},
      {11, colOutput, "???", grey},        {12, colChannel, "", 0},
  };
  for (const Case& c : cases) {
    CClientMonitorRow* row = Row(w, c.number);
    ASSERT_NE(nullptr, row) << c.number;
    bool colored = false;
    DWORD color = 0;
    EXPECT_EQ(c.text, row->CellText(c.column, colored, color)) << c.number << " column " << c.column;
    // The colour counts only when the cell sets the flag; otherwise 0 is compared, as the table
    // has it.
    EXPECT_EQ(c.color, colored ? color : 0u) << c.number << " column " << c.column;
  }
}

TEST_F(Monitor, TimesAndValuesInTheirForms) {
  // Hundredths are cut, not rounded: 79 ms gives .07, and the day's last millisecond, 86399999,
  // stays at .99 instead of running over into the next second.
  EXPECT_EQ("09:05:03.07", TimeText(((9 * 60 + 5) * 60 + 3) * 1000 + 79));
  EXPECT_EQ("00:00:00.00", TimeText(0));
  EXPECT_EQ("23:59:59.99", TimeText(86399999));
  struct Case {
    DWORD type;
    ddeclient::TChannelValue value;
    std::string text;
    bool ok;
  };
  // Starts from a zeroed value and sets one member, so the cases without a setter test a null
  // string or a zero.
  const auto v = [](auto set) {
    ddeclient::TChannelValue x{};
    set(x);
    return x;
  };
  // Any nonzero boolean byte reads as 1. The real32 third shows its own rounding error at twelve
  // digits, where the real64 one has fifteen. A null vtString fails with question marks, but a
  // null vtDriverString succeeds with an empty text.
  const std::vector<Case> cases = {
      {ddeclient::vtBoolean, v([](auto& x) { x.Bytes[0] = 7; }), "1", true},
      {ddeclient::vtBoolean, v([](auto&) {}), "0", true},
      {ddeclient::vtCard8, v([](auto& x) { x.Card8 = 255; }), "255", true},
      {ddeclient::vtCard16, v([](auto& x) { x.Card16 = 65535; }), "65535", true},
      {ddeclient::vtInt8, v([](auto& x) { x.Int8 = -128; }), "-128", true},
      {ddeclient::vtInt32, v([](auto& x) { x.Int32 = -2147483647 - 1; }), "-2147483648", true},
      {ddeclient::vtReal32, v([](auto& x) { x.Real = 0.5f; }), "0.5", true},
      // More digits than a 32-bit real's twelve.
      {ddeclient::vtReal64, v([](auto& x) { x.LongReal = 1.0 / 3.0; }), "0.333333333333333", true},
      {ddeclient::vtReal32, v([](auto& x) { x.Real = 1.0f / 3.0f; }), "0.333333343267", true},
      {ddeclient::vtString, v([](auto&) {}), "???", false},
      {ddeclient::vtDriverString, v([](auto&) {}), "", true},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(c.ok, ValueText(c.type, c.value, text)) << c.type << " " << c.text;
    EXPECT_EQ(c.text, text) << c.type;
  }
}

// The refresh timer repaints the value columns, which read the owner's
// values again; between two refreshes nothing is read.
TEST_F(Monitor, EachRefreshReadsTheValuesAgain) {
  CClientMonitorWindow* w = Open();
  // The first picture does the pending painting, so that the count taken next is a settled base.
  vtest::WindowImage(w);
  const int painted = owner.Locks;
  ASSERT_GT(painted, 0);
  vtest::WindowImage(w);
  EXPECT_EQ(painted, owner.Locks) << "nothing pending, nothing read";
  vcore::TEvent tick;
  tick.Kind = vcore::evTimer;
  w->ReceiveEvent(&tick);
  // A Kind of 0 is how a handled event is marked.
  EXPECT_EQ(0u, tick.Kind) << "the timer event is consumed";
  vtest::WindowImage(w);
  EXPECT_GT(owner.Locks, painted);
  EXPECT_EQ(0, owner.Locked);
}

TEST_F(Monitor, ButtonsMarkOnlyTheirDirectionAndAskTheOwnerOnce) {
  CClientMonitorWindow* w = Open();
  Command(w, cmReadInputs);
  EXPECT_EQ(1, owner.Serves);
  EXPECT_EQ(1, block.ReadWanted.load());
  EXPECT_EQ(1, never.ReadWanted.load());
  EXPECT_EQ(1, text.ReadWanted.load());
  // The output record has no input flag and the text record has both, so the first button must
  // leave output's read flag and text's write flag at 0.
  EXPECT_EQ(0, output.ReadWanted.load());
  EXPECT_EQ(0, text.WriteWanted.load());
  Command(w, cmWriteOutputs);
  EXPECT_EQ(2, owner.Serves);
  EXPECT_EQ(1, output.WriteWanted.load());
  EXPECT_EQ(1, text.WriteWanted.load());
  EXPECT_EQ(0, counted.WriteWanted.load());
}

TEST_F(Monitor, WithoutChannelsTheListIsEmptyAndTheButtonsSendNothing) {
  owner.Records.clear();
  owner.Order.clear();
  CClientMonitorWindow* w = Open();
  // Exactly one request: the owner's refusal is not followed by another try while Open waits.
  EXPECT_EQ(1, owner.Enumerations);
  EXPECT_EQ(nullptr, w->Rows);
  EXPECT_EQ(0u, w->ListView->ShownRows());
  Command(w, cmReadInputs);
  Command(w, cmWriteOutputs);
  EXPECT_EQ(0, owner.Serves);
}

TEST_F(Monitor, ClosedByHandItReportsOnceAndThroughDoneDDEWatchNothing) {
  CClientMonitorWindow* w = Open();
  vcore::TEvent close;
  close.Kind = vcore::evBroadcast;
  close.Code = vcore::cmClose;
  w->ReceiveEvent(&close);
  EXPECT_EQ(1, owner.Closes);
  // Lets deferred work run, to show that it brings no second report and that the window has left
  // its parent.
  vtest::PumpOnce();
  EXPECT_EQ(1, owner.Closes);
  EXPECT_TRUE(background.Children().empty());

  // Both must be zeroed before the second Open: with an old enumeration count its wait would end
  // at once, and an old close count would hide what DoneDDEWatch reports.
  owner.Closes = 0;
  owner.Enumerations = 0;
  Open();
  DoneDDEWatch(owner.Handle);
  EXPECT_EQ(0, owner.Closes);
  EXPECT_TRUE(background.Children().empty());
  // Closes is 0 here, so without this TearDown would close the same handle a second time.
  owner.Handle = nullptr;
  DoneDDEWatch(nullptr);  // nothing for a null handle
}

TEST_F(Monitor, RefusesWithoutAHandleOrAView) {
  // The view is still set here, so the null handle address alone causes the refusal; the second
  // call has an address but no view. Neither may leave a child window behind.
  EXPECT_FALSE(InitDDEWatch(&owner, &TOwner::Callback, 0, nullptr));
  owner.View = nullptr;
  void* handle = nullptr;
  EXPECT_FALSE(InitDDEWatch(&owner, &TOwner::Callback, 0, &handle));
  EXPECT_EQ(nullptr, handle);
  EXPECT_TRUE(background.Children().empty());
}

}  // namespace
