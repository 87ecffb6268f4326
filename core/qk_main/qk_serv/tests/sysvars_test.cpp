// The system-variable manager: the constants and variables it adds to a
// compiler's identifiers with their sections, order and comments; what the
// variables read through an installed clock; writes; the Julian date.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../qk_data/tests/data_fixture.h"
#include "qk/cp1250.h"
#include "qk_data/simple.h"
#include "qk_expr/idtree.h"
#include "qk_main/session.h"
#include "qk_serv/driver_services.h"
#include "qk_serv/sysvars.h"
#include "qk_vinst/error_record.h"
#include "qk_serv/wave_player.h"
#include "views/vscreen.h"
#include "views/vtest.h"

namespace {

using qk::DWORD;
using qk_def::TValue;

// The highest index of a message buffer, not its size: the buffer has 512 bytes, the last one for
// the closing zero.
constexpr DWORD kSysVarMsgHigh = 511;

// Equality compares both fields, which lets whole nested lists of sections be checked with one
// EXPECT_EQ.
struct TNamedComment {
  std::string Name, Comment;
  bool operator==(const TNamedComment&) const = default;
};

// GoogleTest prints list elements through this operator; it writes the name alone, though equality
// also covers the comment.
std::ostream& operator<<(std::ostream& os, const TNamedComment& n) { return os << n.Name; }

// Each test gets its own compiler and a manager linked to it, but not yet initialised; tests call
// Init themselves so that they can prepare a failure first. The manager is declared after the
// compiler and so is destroyed before it, while the compiler it points to still exists.
class SysVarManager : public ::testing::Test {
 protected:
  qk_test::CDataCompiler compiler;
  std::unique_ptr<qk_serv::CSysVarManager> manager = std::make_unique<qk_serv::CSysVarManager>();
  char msg[kSysVarMsgHigh + 1] = "";

  void SetUp() override { manager->PCompiler = &compiler; }
  // The compiler's pointer is cleared while both objects live, so that it does not point to a
  // destroyed manager when the compiler's own destructor runs.
  void TearDown() override { compiler.PSysVarManager = nullptr; }

  // Links the two objects in the other direction as well. The link is set even when initialisation
  // failed; TearDown clears it in either case.
  bool Init() {
    const bool ok = manager->Init(kSysVarMsgHigh, msg);
    compiler.PSysVarManager = manager.get();
    return ok;
  }

  // Looks a name up in two steps, name to handle and handle to element. The result is null both
  // for an unknown name and for an identifier that is not a data element.
  qk_expr::CDataElement* Element(const char* name) {
    const DWORD handle = compiler.GlobalTree.GetHandle(DWORD(std::strlen(name)), name);
    qk_expr::CIdTreeElem* elem = nullptr;
    if (!compiler.GlobalTree.CheckHandle(handle, elem)) return nullptr;
    return dynamic_cast<qk_expr::CDataElement*>(elem);
  }

  // The elements of every section from the one that holds the element named
  // first, in order; a section is a vector of names with comments.
  std::vector<std::vector<TNamedComment>> SectionsFrom(const char* first) {
    std::vector<std::vector<TNamedComment>> out;
    // The name must belong to an existing data element, as the result is used here without a
    // check.
    qk_expr::CIdSection* start = Element(first)->Section;
    // Sections before the starting one are passed over; once it is met the flag stays set, so
    // everything up to the end of the root section is collected.
    bool on = false;
    qk_expr::CIdSection& root = compiler.GlobalTree.RootSection;
    for (DWORD i = 0; i < root.NumberOfElements(); ++i) {
      auto* s = dynamic_cast<qk_expr::CIdSection*>(root.Slot(i));
      if (s == start) on = true;
      if (!on || s == nullptr) continue;
      // The entry is added before the elements are looked at, so an empty section still appears as
      // an empty list; the third expected section relies on this. The reference stays valid
      // because the outer list does not grow until the next round.
      auto& names = out.emplace_back();
      for (DWORD j = 0; j < s->NumberOfElements(); ++j) {
        auto* e = dynamic_cast<qk_expr::CDataElement*>(s->Slot(j));
        if (e == nullptr) continue;
        // The numbers passed below are highest indexes, one less than the buffer sizes: 63 for 64
        // bytes and 255 for 256.
        char name[64] = "", comment[256] = "";
        e->GetId(63, name);
        e->GetComment(255, comment);
        names.push_back({name, comment});
      }
    }
    return out;
  }

  // Asks the manager directly, without going through the data element. An unknown name reaches
  // GetSysVar as null. When the value is a string, the caller has to release it with DoneValue, as
  // the user_name check does.
  TValue Read(const char* name) {
    TValue v{};
    manager->GetSysVar(Element(name), v);
    return v;
  }
  double Real(const char* name) {
    TValue v = Read(name);
    // An ASSERT macro cannot be used in a function that returns a value, so a wrong type is
    // reported here and the number is returned all the same.
    EXPECT_EQ(qk_def::vtLongReal, v.Type) << name;
    return v.LongReal;
  }
};

TEST_F(SysVarManager, ConstantsAndVariablesInTheirSectionsWithTheirComments) {
  ASSERT_TRUE(Init()) << msg;
  const std::string sound = "proměnná pro kompatibilitu se systémem Dashwell - ve Windows nepoužívat"_cz;
  // Four sections are expected, in this order: 18 constants, 2 time constants, an empty one and 22
  // variables. Since the collected list runs to the end of the root section, a further section
  // behind them would also fail the comparison.
  const std::vector<std::vector<TNamedComment>> expected = {
      {{"Pi", "Ludolfovo číslo"_cz},
       {"PiBy2", "polovina Ludolfova čísla"_cz},
       {"PiBy4", "čtvrtina Ludolfova čísla"_cz},
       {"ScrWidth", "šířka obrazovky v obrazových bodech"_cz},
       {"ScrDepth", "výška obrazovky v obrazových bodech"_cz},
       {"WorkX", "vodorovná souřadnice počátku využitelné pracovní plochy obrazovky"_cz},
       {"WorkY", "svislá souřadnice počátku využitelné pracovní plochy obrazovky"_cz},
       {"WorkW", "šířka využitelné pracovní plochy obrazovky"_cz},
       {"WorkD", "výška využitelné pracovní plochy obrazovky"_cz},
       {"WinShiftX", "vodorovný posun vnitřní plochy okna vůči levému okraji rámu okna"_cz},
       {"WinShiftY", "svislý posun vnitřní plochy okna vůči hornímu okraji rámu okna"_cz},
       {"WinReduceW", "rozdíl mezi celkovou šířkou okna včetne rámu a šířky vnitřní plochy okna"_cz},
       {"WinReduceD", "rozdíl mezi celkovou výškou okna včetne rámu a výšky vnitřní plochy okna"_cz},
       {"NoZoomWinShiftX",
        "vodorovný posun vnitřní plochy okna vůči levému okraji rámu okna, kterému nelze měnit velikost"_cz},
       {"NoZoomWinShiftY",
        "svislý posun vnitřní plochy okna vůči hornímu okraji rámu okna, kterému nelze měnit velikost"_cz},
       {"NoZoomWinReduceW",
        "rozdíl mezi celkovou šířkou okna včetne rámu a šířky vnitřní plochy okna, kterému nelze měnit velikost"_cz},
       {"NoZoomWinReduceD",
        "rozdíl mezi celkovou výškou okna včetne rámu a výšky vnitřní plochy okna, kterému nelze měnit velikost"_cz},
       {"Colors", "počet současně zobrazitelných barev"_cz}},
      {{"infinite_time", "nekonečný čas"_cz}, {"undefined_time", "nedefinovaný čas"_cz}},
      {},
      {{"hour", "aktuální hodina ve dni"_cz},
       {"minute", "aktuální minuta v hodině"_cz},
       {"second", "aktuální sekunda v minutě"_cz},
       {"hsec", "aktuální setine sekundy v sekundě"_cz},
       {"msec", "aktuální milisekunda v sekundě"_cz},
       {"year", "aktuální rok"_cz},
       {"month", "aktuální měsíc v roku"_cz},
       {"day", "aktuální den v roku"_cz},
       {"day_in_week", "aktuální den v týdnu"_cz},
       {"julian_date", "aktuální juliánské datum"_cz},
       {"sec_in_day", "aktuální sekunda ve dni"_cz},
       {"run_time_hsec", "aktuální násobek deseti milisekund od okamžiku spuštění aplikace"_cz},
       {"run_time_msec", "aktuální milisekunda od okamžiku spuštění aplikace"_cz},
       {"scan_code", "kód stisknuté klávesy"_cz},
       {"user_level", "úroveň přístupových práv přihlášeného uživatele"_cz},
       {"user_name", "jméno přihlášeného uživatele"_cz},
       {"sound_freq", sound},
       {"sound_len", sound},
       {"sound_start", sound},
       {"wave_player_busy",
        "příznak aktivity přehrávače WAV souborů, má hodnotu true, je-li právě zvuk přehráván"_cz},
       {"mouse_x", "aktuální vodorovná pozice kurzoru myši"_cz},
       {"mouse_y", "aktuální svislá pozice kurzoru myši"_cz}}};
  EXPECT_EQ(expected, SectionsFrom("Pi"));

  // Constants: long reals with their values, added by program.
  qk_expr::CDataElement* winShiftY = Element("WinShiftY");
  ASSERT_NE(nullptr, winShiftY);
  EXPECT_EQ(qk_def::vtLongReal, winShiftY->Type);
  // The vertical shift includes the title bar above the inner area. The width reduction in the
  // next check has no title and counts the frame on both sides, hence its factor of 2.
  EXPECT_DOUBLE_EQ(vcore::ZoomFrameWidth + 2 + vcore::WinTitleSize, winShiftY->InitValue.LongReal);
  EXPECT_DOUBLE_EQ((vcore::NoZoomFrameWidth + 2) * 2, Element("NoZoomWinReduceW")->InitValue.LongReal);
  EXPECT_DOUBLE_EQ(3.141592653589793, Element("Pi")->InitValue.LongReal);
  EXPECT_DOUBLE_EQ(4294967.294, Element("undefined_time")->InitValue.LongReal);

  // Variables: system variables with their types and initial values.
  qk_expr::CDataElement* freq = Element("sound_freq");
  EXPECT_NE(nullptr, dynamic_cast<qk_data::CSystemVariable*>(freq));
  // This is the initial value stored in the element. A read through the manager does not return
  // it: the write test below gets 0 for sound_freq.
  EXPECT_DOUBLE_EQ(440, freq->InitValue.LongReal);
  EXPECT_DOUBLE_EQ(0.1, Element("sound_len")->InitValue.LongReal);
  EXPECT_EQ(qk_def::vtBoolean, Element("sound_start")->Type);
  EXPECT_EQ(qk_def::vtString, Element("user_name")->Type);
}

TEST_F(SysVarManager, ClockVariablesReadTheInstalledClock) {
  ASSERT_TRUE(Init()) << msg;
  vtest::CFixedClock clock;
  // Half a second past noon gives values that are easy to tell apart: sec_in_day is 12 * 3600 +
  // 0.5 = 43200.5, msec is 500 and hsec is 500 / 10 = 50. Days of the week count from Monday as 1,
  // so Sunday is 7.
  clock.At(2024, 3, 3, 12, 0, 0, 500);  // a Sunday
  EXPECT_EQ(7, Real("day_in_week"));
  EXPECT_DOUBLE_EQ(43200.5, Real("sec_in_day"));
  EXPECT_EQ(50, Real("hsec"));
  EXPECT_EQ(500, Real("msec"));
  EXPECT_EQ(12, Real("hour"));
  EXPECT_EQ(3, Real("day"));
  EXPECT_EQ(2024, Real("year"));
  EXPECT_DOUBLE_EQ(manager->JulianDate(2024, 3, 3), Real("julian_date"));
  // The next day is a Monday, so the day of the week goes from 7 back to 1. The last millisecond
  // of the day gives 23 * 3600 + 59 * 60 + 59.999 = 86399.999.
  clock.At(2024, 3, 4, 23, 59, 59, 999);
  EXPECT_EQ(1, Real("day_in_week"));
  EXPECT_DOUBLE_EQ(86399.999, Real("sec_in_day"));

  // Read through the data element, as an application reads it.
  DWORD err = 0;
  // No manager is passed here; the expected 59 comes from the second clock setting.
  EXPECT_EQ(59, Element("minute")->GetReal(err));
}

TEST_F(SysVarManager, UserAndWavePlayerAndUnknownElements) {
  ASSERT_TRUE(Init()) << msg;
  // The login name and level are globals shared with other tests. The checks up to their restoring
  // are EXPECT ones, which do not leave the test early, so the old values are put back even after
  // a failure.
  const std::string savedName = qk_main::LoginName;
  const DWORD savedLevel = qk_main::LoginLevel;
  std::strcpy(qk_main::LoginName, "Novák"_cz);
  qk_main::LoginLevel = 3;
  TValue name = Read("user_name");
  EXPECT_EQ("Novák"_cz, qk_test::AsText(name));
  // The string value belongs to the reader, so it is released here; the numeric reads need no such
  // step.
  qk_def::DoneValue(&name);
  EXPECT_EQ(3, Real("user_level"));
  std::strcpy(qk_main::LoginName, savedName.c_str());
  qk_main::LoginLevel = savedLevel;

  // A player whose status the test sets by hand and which plays nothing, so the busy flag can be
  // checked without sound.
  struct CPlayingPlayer : qk_serv::CDWWavePlayer {
    DWORD Status = 0;
    bool PlayWaveFile(DWORD, const char*, qk_comp::CQKRed*) override { return true; }
    DWORD GetPlayerStatus() override { return Status; }
  } player;
  // The global pointer is about to refer to a local object, so it must be put back before this
  // test returns, or it would point to a player that no longer exists.
  qk_serv::CDWWavePlayer* const saved = qk_main::WavePlayer;
  qk_main::WavePlayer = nullptr;
  EXPECT_FALSE(Read("wave_player_busy").Boolean) << "no player";
  qk_main::WavePlayer = &player;
  EXPECT_FALSE(Read("wave_player_busy").Boolean);
  // Status 0 above reads as not busy and 2 as busy; without a player the variable is false as
  // well.
  player.Status = 2;
  EXPECT_TRUE(Read("wave_player_busy").Boolean);
  qk_main::WavePlayer = saved;

  TValue other = Read("Pi");
  EXPECT_EQ(qk_def::vtNotAValue, other.Type) << "a constant is none of the 22";
  TValue none{};
  // A null element is accepted and gives the same result as an element that is no system variable.
  manager->GetSysVar(nullptr, none);
  EXPECT_EQ(qk_def::vtNotAValue, none.Type);
}

TEST_F(SysVarManager, WritesChangeNothingAndTrueToSoundStartBeepsOnce) {
  ASSERT_TRUE(Init()) << msg;
  EXPECT_TRUE(manager->SetSysVar(Element("sound_freq"), qk_test::Num(1000)));
  // The write reported success, yet the variable reads 0, neither the 1000 written nor its initial
  // 440.
  EXPECT_EQ(0, Real("sound_freq"));

  // The beep shows up as a line on the error output. The first three writes each miss one
  // condition: a false value, another variable, a number in place of a boolean. The fourth meets
  // them all, so exactly one line is expected.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(manager->SetSysVar(Element("sound_start"), qk_test::Bool(false)));
  EXPECT_TRUE(manager->SetSysVar(Element("sound_freq"), qk_test::Bool(true)));
  EXPECT_TRUE(manager->SetSysVar(Element("sound_start"), qk_test::Num(1))) << "not the boolean TRUE";
  EXPECT_TRUE(manager->SetSysVar(Element("sound_start"), qk_test::Bool(true)));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ("QK beep: 4294967295\n", log);
  EXPECT_EQ(qk_def::vtBoolean, Read("sound_start").Type);
  // Writing TRUE triggers the beep without being stored, so the variable still reads false.
  EXPECT_FALSE(Read("sound_start").Boolean);
}

TEST_F(SysVarManager, InitFailsWithoutACompilerAndOnANameTaken) {
  // This manager has no compiler set, unlike the one of the fixture. Both entry points are called
  // directly, since each has to refuse on its own.
  qk_serv::CSysVarManager lone;
  EXPECT_FALSE(lone.Init(kSysVarMsgHigh, msg));
  EXPECT_STREQ("Vnitřní chyba"_cz, msg);
  // Cleared so that the next check cannot pass on the text left by the call before.
  msg[0] = 0;
  EXPECT_FALSE(lone.InitSystemVar(kSysVarMsgHigh, msg));
  EXPECT_STREQ("Vnitřní chyba"_cz, msg);

  // A variable of the same name is there already: the engine's message.
  msg[0] = 0;
  TValue v = qk_test::Num(1);
  compiler.GlobalTree.AddSection(0, qk_expr::skFilterByKind, 0, 0, "");
  // The assertion makes sure that the name is really taken; otherwise the failure expected of Init
  // would show nothing about duplicates.
  ASSERT_NE(qk_expr::kNoHandle, compiler.AddVarInternal(kSysVarMsgHigh, msg, 6, "minute", v, false, false));
  EXPECT_FALSE(Init());
  // The text is the engine's own, so the test asks only that there is one.
  EXPECT_STRNE("", msg);
}

// The module services of a host that leaves the system variables to the
// runtime services.
class CPlainModuleServices : public qk_serv::CDriverModuleServices {
 public:
  // Neither of the two overrides supplies an object. MakeSysVarManager is not overridden, so the
  // test below runs the inherited one.
  qk_serv::CAppManager* MakeAppManager(qk_comp::CCompiler&) override { return nullptr; }
  qk_core::CCoreHost* CoreHost(qk_comp::CCompiler&) override { return nullptr; }
};

TEST(SysVarServices, EveryCompileGetsTheRuntimeServicesManagerInitialised) {
  CPlainModuleServices services;
  qk_vinst::TErrorRecord error{};
  qk_test::CDataCompiler compiler;
  // The caller owns the manager returned. It is declared after the compiler, so it is destroyed
  // first.
  std::unique_ptr<qk_serv::CSysVarManager> made(services.MakeSysVarManager(compiler, error));
  ASSERT_NE(nullptr, made) << error.Message;
  EXPECT_EQ(&compiler, made->PCompiler);
  EXPECT_NE(qk_expr::kNoHandle, compiler.GlobalTree.GetHandle(11, "day_in_week"));

  // A second manager for the same identifiers finds its names taken.
  std::unique_ptr<qk_serv::CSysVarManager> again(services.MakeSysVarManager(compiler, error));
  // A failed initialisation gives no manager at all, and the reason is left in the error record.
  // The first manager is still alive here, with its names in the compiler's tree.
  EXPECT_EQ(nullptr, again);
  EXPECT_STRNE("", error.Message);
}

// The manager has no compiler and was never initialised; the date calculation needs neither.
TEST(SysVarJulianDate, CalendarDatesAcrossTheReform) {
  qk_serv::CSysVarManager m;
  // Julian days begin at noon, so midnight of a calendar date ends in .5. 4 October 1582 is
  // followed directly by 15 October, so their numbers differ by 1, not 11: 2299159.5 and
  // 2299160.5. The dates of 1600 and 2024 cover leap years, the first a century year divisible by
  // 400.
  struct {
    int Y, M, D;
    double JD;
  } const cases[] = {
      {2000, 1, 1, 2451544.5},   {2005, 3, 15, 2453444.5}, {1582, 10, 4, 2299159.5},
      {1582, 10, 15, 2299160.5}, {1600, 3, 1, 2305507.5},  {2024, 2, 29, 2460369.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.JD, m.JulianDate(c.Y, c.M, c.D)) << c.Y << "-" << c.M << "-" << c.D;
}

}  // namespace
