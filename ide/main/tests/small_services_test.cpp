// The instrument predicates and the small services: the position among an
// owner's subordinates, darkening a colour, replacing text and the lines
// of the environment's action log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ide_host.h"
#include "qk_vinst/builtin.h"
#include "qk_vinst/timer_info.h"
#include "qke_com/com_ide.h"
#include "qke_com/small_services.h"

using namespace qke_com;

namespace small_services_tests {

// A panel with three subordinates and an instrument it does not hold.
struct TThreeInAPanel {
  qk_vinst::CNodeInstrument Panel;
  qk_vinst::CInstrument A, B, C, Outside;
  // Registration order fixes the positions the tests expect: A is 0, B is 1, C is 2. The tests
  // also rely on it to make the panel the owner of each of the three.
  TThreeInAPanel() {
    for (qk_vinst::CInstrument* i : {&A, &B, &C}) Panel.IRegister(i);
    Outside.PVOwner = &Panel;  // claims the panel, which never registered it
  }
  // This body runs before the members are destroyed, and they go in reverse order, the panel last.
  // Forgetting the three here keeps the panel from holding pointers to instruments that are
  // already gone.
  ~TThreeInAPanel() {
    for (qk_vinst::CInstrument* i : {&A, &B, &C}) Panel.IForget(i);
    Outside.PVOwner = nullptr;
  }
};

// C sits at place 2 but has no follower, so it answers -1 and null, just like an instrument the
// panel does not hold and one without an owner.
TEST(SmallServices, FindPositionInOwnerAnswersThePlaceWhenAFollowerExists) {
  TThreeInAPanel t;
  struct {
    qk_vinst::CInstrument* Of;
    qk::INT Index;
    qk_vinst::CInstrument* Next;
  } const cases[] = {{&t.A, 0, &t.B}, {&t.B, 1, &t.C}, {&t.C, -1, nullptr}, {&t.Outside, -1, nullptr},
                     {&t.Panel, -1, nullptr}};
  for (const auto& c : cases) {
    // Neither starting value is expected by a case, so the call has to write both outputs even
    // when it finds no position.
    qk_vinst::CInstrument* next = &t.Outside;
    qk::INT index = 7;
    FindPositionInOwner(c.Of, next, index);
    EXPECT_EQ(c.Index, index);
    EXPECT_EQ(c.Next, next);
  }
}

TEST(SmallServices, PredicatesReadTheOwnerAndTheTimerEntry) {
  TThreeInAPanel t;
  EXPECT_TRUE(HasVisualOwner(&t.A));
  EXPECT_FALSE(HasVisualOwner(&t.Panel));
  EXPECT_FALSE(HasVisualOwner(nullptr));
  // The owner stays set; the invisible option alone turns the answer to false.
  t.A.InstrumentOptions |= qk_vinst::ioInvisible;
  EXPECT_FALSE(HasVisualOwner(&t.A));

  // B already has the panel as its owner here, so only the name text counts, not the owner
  // pointer.
  EXPECT_FALSE(HasOwnerName(&t.B));
  std::strcpy(t.B.OwnerName, "panel1");
  EXPECT_TRUE(HasOwnerName(&t.B));

  EXPECT_FALSE(IsInstrumentTimed(&t.C));
  t.C.TimerInfo.Flags = qk_vinst::tfPresent;
  EXPECT_TRUE(IsInstrumentTimed(&t.C));
  EXPECT_FALSE(HasOwnTimeStep(&t.C));
  // Assigned, not or-ed, so the time step flag stands alone: without tfPresent it does not count.
  t.C.TimerInfo.Flags = qk_vinst::tfTimeStep;
  EXPECT_FALSE(HasOwnTimeStep(&t.C));
  t.C.TimerInfo.Flags = qk_vinst::tfPresent | qk_vinst::tfTimeStep;
  EXPECT_TRUE(HasOwnTimeStep(&t.C));

  EXPECT_FALSE(PassesOwnerFlagTest(nullptr));
  EXPECT_TRUE(PassesOwnerFlagTest(&t.Panel));  // no owner
  EXPECT_TRUE(PassesOwnerFlagTest(&t.B));      // without the test flag
  // The test fails only when the instrument carries the test flag and its owner the exempt flag,
  // so each is added in turn.
  t.B.InstrumentOptions |= kOwnerTestFlag;
  EXPECT_TRUE(PassesOwnerFlagTest(&t.B));
  t.Panel.InstrumentOptions |= kOwnerExemptFlag;
  EXPECT_FALSE(PassesOwnerFlagTest(&t.B));
}

TEST(SmallServices, DarkenColorTakesThreeQuartersAboveOne) {
  // 200 gives 150 and 2 gives 1.5, cut to 1; a component of 1 is kept, where three quarters would
  // cut it to 0.
  EXPECT_EQ(vgr::MakeRGB(1, 1, 150), DarkenColor(vgr::MakeRGB(1, 2, 200)));
  EXPECT_EQ(vgr::MakeRGB(0, 1, 191), DarkenColor(vgr::MakeRGB(0, 1, 255)));
}

TEST(SmallServices, ReplaceAllReplacesEveryOccurrenceAndEnds) {
  struct {
    const char* Text;
    const char* Find;
    const char* By;
    // Counts the terminating zero: 16 just holds the 15 characters of "numbers numbers", and 5
    // leaves "acde".
    std::size_t Capacity;
    const char* Result;
  } const cases[] = {
      {"var a: number; var b: number;", "number", "real", 64, "var a: real; var b: real;"},
      {"x", "x", "xx", 64, "xx"},                   // the replacement holds the searched text
      {"aaa", "a", "aa", 64, "aaaaaa"},
      {"number number", "number", "numbers", 16, "numbers numbers"},
      {"ab", "b", "cdefgh", 5, "acde"},             // cut at the capacity
      {"none here", "number", "real", 64, "none here"},
  };
  for (const auto& c : cases) {
    std::string buffer(c.Capacity, '\0');
    std::strcpy(buffer.data(), c.Text);
    ReplaceAll(c.Capacity, buffer.data(), std::strlen(c.Find), c.Find, std::strlen(c.By), c.By);
    EXPECT_STREQ(c.Result, buffer.c_str()) << c.Text;
  }
}

TEST(SmallServices, LogIDEActionNamesTheApplicationOnlyWithDebugMessages) {
  ide_test::CIDEHost host;
  ASSERT_TRUE(host.Start("/I")) << host.Error;
  CcomIDE* ide = host.IDE;
  const auto logged = [&](const std::string& line) {
    return std::count(host.DebugLines.begin(), host.DebugLines.end(), line);
  };
  ide->Options &= ~opDebugMessages;
  ide->LogIDEAction(laPlain, "", "silent", false, true);
  EXPECT_EQ(0, logged("IDE - silent"));

  ide->Options |= opDebugMessages;
  // The text brings the closing parenthesis itself, as the application kind writes only "IDE ("
  // and the name before it.
  ide->LogIDEAction(laApplication, "", ") aplikace zastavena.", false, true);
  ide->LogIDEAction(laApplication, "/work/Prog/HELLO.qk", ") x", false, true);
  // The name has 36 characters and is cut to 31: the 26 letters and "01234".
  ide->LogIDEAction(laApplication, "/w/abcdefghijklmnopqrstuvwxyz0123456789.qk", ") y", false, true);
  ide->LogIDEAction(laPlain, "ignored", w32::Utf8ToCp1250("soubor a.qk načten úspěšně.").c_str(), false, true);
  ide->LogIDEAction(3, "", "never", true, true);
  EXPECT_EQ(1, logged("IDE (nepojmenovaná aplikace) aplikace zastavena."));
  EXPECT_EQ(1, logged("IDE (hello) x"));
  EXPECT_EQ(1, logged("IDE (abcdefghijklmnopqrstuvwxyz01234) y"));
  EXPECT_EQ(1, logged("IDE - soubor a.qk načten úspěšně."));
  EXPECT_EQ(0, logged("never"));

  // Debug messages are still on, so the last argument alone keeps this line out of the debug
  // output.
  ide->LogIDEAction(laPlain, "", "to the messages", true, false);
  EXPECT_EQ(1, std::count(host.MessageLines.begin(), host.MessageLines.end(), "IDE - to the messages"));
  EXPECT_EQ(0, logged("IDE - to the messages"));
  EXPECT_TRUE(ide->MayShowMessages());
}

}  // namespace small_services_tests
