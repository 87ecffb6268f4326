// The panel: its defaults, the entries of its section with their messages,
// the registration of subordinates, the background painted headless in
// both blink phases (saved as PNG), the active rectangles' frames outside
// run mode, clicks into the active rectangles and the colour procedures.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../../platform/views/tests/golden_files.h"
#include "../../qk_proc/tests/procedure_fixture.h"
#include "dv_pict/texts.h"
#include "qk/cp1250.h"
#include "qk_comp/messages.h"
#include "qk_comp/acl.h"
#include "qk_comp/redirection.h"
#include "qk_desc/procedures.h"
#include "qk_vinst/description.h"
#include "qk_err/messages.h"
#include "qk_main/core.h"
#include "qk_main/session.h"
#include "qk_expr/convert.h"
#include "qk_panel/messages.h"
#include "qk_panel/panel.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/colors.h"
#include "testkit/own_process.h"
#include "testkit/settings.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/module.h"

namespace {

using qk_panel::CPanel;
using qk_panel::CPanelItem;
using qk_proc_test::CProcCompiler;
using qk_proc_test::CTestData;
using qk::DWORD;
using qk::INT;
using qk_test::Texts;

// A compiler with a boolean variable `b` and a number `x`.
struct TPanelSource {
  CProcCompiler c;
  CTestData* b = nullptr;
  CTestData* x = nullptr;
  TPanelSource() {
    qk_def::TValue f{};
    qk_def::SetValueBoolean(&f, false);
    b = c.Add("b", qk_def::vtBoolean, {f});
    x = c.AddReal("x", 1);
  }
  // Reads one panel section body; the message when reading ends.
  bool Read(CPanel& panel, const std::string& body, std::string* message) {
    c.SetSource(body + " end_t ;");
    c.Protect("end_t");
    panel.PCompiler = &c;
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    const bool ok = panel.ReadSelf(sizeof err - 1, err);
    *message = ok ? "" : err;
    return ok;
  }
};

TEST(PanelTest, DefaultsOfANewPanel) {
  CPanel p;
  DWORD face = 0;
  ASSERT_TRUE(qk_tool::GetWindowsColor(qk_panel::kPanelFaceColorIndex, face));
  EXPECT_EQ(p.Color, face);
  EXPECT_EQ(p.BlinkColor, face);
  EXPECT_EQ(p.Rect.w, 320);
  EXPECT_EQ(p.Rect.h, 240);
  EXPECT_STREQ(p.OwnerName, "background");
  EXPECT_EQ(p.InstrumentOptions, DWORD((1u << 1) | (1u << 2) | (1u << 18) | (1u << 10)));
  EXPECT_EQ(p.SystemMethods, 0x3F85u);
  EXPECT_EQ(p.SystemEvents, 0xFFFF1u);
  EXPECT_EQ(p.BlinkRate, qk_vinst::kBlinkNormal);
  EXPECT_EQ(p.Mode, qk_panel::pmNormal);
  EXPECT_EQ(p.OnIndexId, -1);
  // The instrument manager makes the class "panel" with it.
  qk_vinst::CInstrument* made = qk_panel::NewPanel();
  EXPECT_NE(dynamic_cast<CPanel*>(made), nullptr);
  qk_vinst::DestroyInstrument(made);
}

// Entries whose faults end the reading, with their messages.
TEST(PanelTest, FaultyEntriesEndReadingWithTheirMessages) {
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"mode = sideways;", qk_panel_::_Allowed_modes},
      {"mode = 5;", qk_err_::_Expected_identifier},
      {"container = b;", qk_err_::_Expected_constant_expression},
      // The last entry without ";": the reader's message at the closing word.
      {"container = true", qk_comp_::_Read_past_instrument_end},
      {"minimize = b;", qk_panel_::_Minimize_only_in_window},
      {"nonsense = 1;", qk_err_::_Unknown_keyword},
      {"5;", qk_err_::_Expected_identifier},
      {"colors; shade = red; end_colors;", qk_err_::_Unknown_identifier},
      {"blink_colors; 7; end_blink_colors;", qk_err_::_Expected_identifier},
      {"item; size = 1; end_item;", qk_err_::_Unknown_keyword},
      {"item; 5; end_item;", qk_err_::_Expected_identifier},
  };
  for (const TCase& k : cases) {
    TPanelSource s;
    CPanel p;
    std::string message;
    EXPECT_FALSE(s.Read(p, k.Body, &message)) << k.Body;
    EXPECT_EQ(message, k.Message) << k.Body;
    p.Done();
  }
}

TEST(PanelTest, ValuesOfTheEntries) {
  TPanelSource s;
  CPanel p;
  std::string message;
  ASSERT_TRUE(s.Read(p,
                     "mode = off_screen; blink_rate = quick; container; follow_scrollbars = false;"
                     " load_on_show = 1 < 2; colors; color = red; end_colors;"
                     " blink_colors; color = blue; end_blink_colors;"
                     " item; rect = 1, 2, 30, 40; output = b; end_item; item; end_item;"
                     " blink = x > 0; dv_page = x + 1; dv_id = 'TBW';",
                     &message))
      << message;
  // The run directory's table view (dv_grid.so) takes the type.
  EXPECT_EQ(Texts(s.c.Errors), std::vector<std::string>{});
  EXPECT_EQ(p.Mode, qk_panel::pmOffScreen);
  EXPECT_EQ(p.BlinkRate, qk_vinst::kBlinkQuick);
  EXPECT_EQ(p.Flags[qk_panel::pfContainer], 1);
  EXPECT_EQ(p.FlagExprs[qk_panel::pfContainer], nullptr);  // bare
  EXPECT_EQ(p.Flags[qk_panel::pfFollowScrollbars], 0);
  EXPECT_NE(p.FlagExprs[qk_panel::pfFollowScrollbars], nullptr);
  EXPECT_EQ(p.Flags[qk_panel::pfLoadOnShow], 1);
  EXPECT_EQ(p.Color, 0xFFu);
  EXPECT_EQ(p.BlinkColor, 0xFF0000u);
  EXPECT_NE(p.BlinkExpr, nullptr);
  EXPECT_NE(p.PageExpr, nullptr);
  EXPECT_EQ(p.GetDataViewId(), ".TBL");
  vlist::CListElem* e = nullptr;
  ASSERT_TRUE(p.Items.GetFirst(e));
  auto* first = static_cast<CPanelItem*>(e);
  EXPECT_EQ(std::vector<INT>({first->X, first->Y, first->Width, first->Height}), std::vector<INT>({1, 2, 30, 40}));
  EXPECT_NE(first->Output, qk_expr::kEmptyReference);
  ASSERT_TRUE(p.Items.GetNext(e));
  EXPECT_EQ(static_cast<CPanelItem*>(e)->Output, qk_expr::kEmptyReference);
  EXPECT_FALSE(p.Items.GetNext(e));

  // A type no installed view gives is a compile error, and reading goes on.
  TPanelSource missing;
  ASSERT_TRUE(missing.Read(p, "dv_id = '.QQQ'; mode = off_screen;", &message)) << message;
  EXPECT_EQ(Texts(missing.c.Errors), std::vector<std::string>{qk_panel_::_Cannot_create_dataview});
  EXPECT_EQ(p.Mode, qk_panel::pmOffScreen);

  // Reading again starts from the defaults.
  TPanelSource s2;
  ASSERT_TRUE(s2.Read(p, "dv_id = 'IMG';", &message)) << message;
  EXPECT_EQ(p.Mode, qk_panel::pmNormal);
  EXPECT_TRUE(p.Items.IsEmpty());
  EXPECT_EQ(p.BlinkExpr, nullptr);
  EXPECT_EQ(p.GetDataViewId(), ".IMG");
  p.Done();
}

TEST(PanelTest, DataViewIdsAndIgnoredWindowIcon) {
  struct TCase {
    const char* Body;
    const char* Id;
  } cases[] = {
      {"dv_id = '.SKW';", ".SKR"},
      {"dv_id = 'TBL';", ".TBL"},
      {"dv_id = '.TXT';", ".TXT"},
  };
  for (const TCase& k : cases) {
    TPanelSource s;
    CPanel p;
    std::string message;
    ASSERT_TRUE(s.Read(p, k.Body, &message)) << message;
    EXPECT_EQ(p.GetDataViewId(), k.Id) << k.Body;
    p.Done();
  }
  TPanelSource s;
  CPanel p;
  std::string message;
  ASSERT_TRUE(s.Read(p, "win_icon = 'w.ico'; mode = window_less;", &message)) << message;
  ASSERT_EQ(s.c.Warnings.size(), 1u);
  EXPECT_NE(s.c.Warnings[0].Text.find(qk_panel_::_Win_icon_ignored), std::string::npos) << s.c.Warnings[0].Text;
  EXPECT_EQ(p.Mode, qk_panel::pmWindowLess);  // reading went on
  p.Done();
}

// Subordinates become the panel's child views; a window-less or off-screen
// panel refuses windowed ones and paints the others window-less.
TEST(PanelTest, RegistrationOfSubordinates) {
  for (DWORD mode : {qk_panel::pmNormal, qk_panel::pmWindowLess, qk_panel::pmOffScreen}) {
    SCOPED_TRACE(mode);
    CPanel owner, a, b, windowed, threeD;
    owner.Mode = mode;
    windowed.StateFlags |= qk_vinst::sfInWindow;
    threeD.InstrumentOptions |= qk_vinst::ioThreeD;
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    if (mode == qk_panel::pmNormal) {
      EXPECT_TRUE(owner.IAbleToRegister(&windowed, sizeof err - 1, err)) << err;
      EXPECT_TRUE(owner.IAbleToRegister(&threeD, sizeof err - 1, err)) << err;
    } else {
      EXPECT_FALSE(owner.IAbleToRegister(&windowed, sizeof err - 1, err));
      EXPECT_STREQ(err, qk_panel_::_Windowless_refuses_windows);
      EXPECT_FALSE(owner.IAbleToRegister(&threeD, sizeof err - 1, err));
      EXPECT_STREQ(err, qk_panel_::_Windowless_refuses_3d);
    }
    ASSERT_TRUE(owner.IAbleToRegister(&a, sizeof err - 1, err)) << err;
    owner.IRegister(&a);
    owner.IRegisterFirst(&b);
    EXPECT_EQ(owner.Children(), (std::vector<view::CView*>{&b, &a}));
    EXPECT_EQ(a.PVOwner, &owner);
    EXPECT_EQ(a.IsWindowLess(), mode != qk_panel::pmNormal);
    EXPECT_EQ(b.IsWindowLess(), mode != qk_panel::pmNormal);
    owner.IForget(&b);
    owner.IRegisterBefore(&b, &a);
    EXPECT_EQ(owner.Children(), (std::vector<view::CView*>{&b, &a}));
    owner.IForget(&a);
    owner.IForget(&b);
    EXPECT_TRUE(owner.Children().empty());
    EXPECT_FALSE(a.IsWindowLess());
    EXPECT_EQ(a.PVOwner, nullptr);
  }
}

// A panel alone in a window on the background.
struct TPanelHost {
  view::CBackground bg;
  vwin::CWindow win;
  CPanel panel;
  TPanelHost() {
    qk_panel::Init_();
    win.Init(vcore::TRect{0, 0, 160, 120}, vwin::wsTitle | vwin::wsFrame, "Panel");
    panel.Init(vcore::TRect{0, 0, 100, 80});
    win.Register(&panel);
    bg.Register(&win);
  }
  ~TPanelHost() {
    win.Forget(&panel);
    panel.Done();
    win.Done();
  }
  // The window's picture.
  QImage Picture() { return vtest::WindowImage(&win); }
  // The window's picture, compared with its golden.
  QImage Png(const std::string& name) {
    const QImage image = Picture();
    ExpectGolden("panel_" + name, image, 48, 0.03);
    return image;
  }
  // The panel's part of a picture of the window.
  QImage PanelPart(const QImage& image) {
    std::int32_t ox = 0, oy = 0;
    win.GetClientOffset(ox, oy);
    return image.copy(ox + panel.Rect.x, oy + panel.Rect.y, panel.Rect.w, panel.Rect.h);
  }
  // The colour (0x00BBGGRR) of a pixel of the panel.
  vgr::TColor At(const QImage& image, int x, int y) {
    std::int32_t ox = 0, oy = 0;
    win.GetClientOffset(ox, oy);
    const QRgb c = image.pixel(ox + x, oy + y);
    return vgr::MakeRGB(std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)));
  }
};

constexpr vgr::TColor kPanelRed = 0x0000FF;
constexpr vgr::TColor kPanelBlue = 0xFF0000;

TEST(PanelTest, BackgroundInBothBlinkPhases) {
  TPanelHost h;
  h.panel.Color = kPanelRed;
  h.panel.BlinkColor = kPanelBlue;
  // The views of a kind share their context: the panel's colours stay out of it.
  const vgr::TGContext shared = *h.panel.GetPGContext(h.panel.GCKind);
  h.panel.Blink(false);
  const QImage steady = h.Png("blink_off");
  EXPECT_EQ(h.panel.GetPGContext(h.panel.GCKind)->PaperColor, shared.PaperColor);
  EXPECT_EQ(h.panel.GetPGContext(h.panel.GCKind)->WriteMode, shared.WriteMode);
  ASSERT_FALSE(steady.isNull());
  EXPECT_EQ(h.At(steady, 0, 0), kPanelRed);
  EXPECT_EQ(h.At(steady, 99, 79), kPanelRed);
  EXPECT_EQ(h.panel.Rect.w, 100);
  h.panel.Blink(true);
  EXPECT_NE(h.panel.StateFlags & qk_vinst::sfBlinkOn, 0u);
  const QImage blinking = h.Png("blink_on");
  EXPECT_EQ(h.At(blinking, 0, 0), kPanelBlue);
  EXPECT_EQ(h.At(blinking, 99, 79), kPanelBlue);
  h.panel.Blink(false);
  EXPECT_TRUE(vtest::SameImage(steady, h.Picture()));
}

// Outside run mode the active rectangles show as exclusive-or frames, the
// same after every repaint; the running application does not show them.
TEST(PanelTest, ActiveRectanglesFramedOnlyOutsideRunMode) {
  TPanelHost h;
  h.panel.Color = kPanelRed;
  auto* item = utilkit::StorageNew<CPanelItem>();
  item->X = 10, item->Y = 20, item->Width = 30, item->Height = 15;
  h.panel.Items.Append(item);
  h.panel.InvalidateView();
  const vgr::TGContext shared = *h.panel.GetPGContext(h.panel.GCKind);
  const QImage design = h.Png("items_design");
  EXPECT_EQ(h.panel.GetPGContext(h.panel.GCKind)->WriteMode, shared.WriteMode);
  EXPECT_EQ(h.panel.GetPGContext(h.panel.GCKind)->InkColor, shared.InkColor);
  EXPECT_EQ(h.At(design, 10, 20), kPanelRed ^ 0xFFFFFF);
  EXPECT_EQ(h.At(design, 39, 34), kPanelRed ^ 0xFFFFFF);
  EXPECT_EQ(h.At(design, 11, 21), kPanelRed);  // inside the frame
  EXPECT_EQ(h.At(design, 9, 20), kPanelRed);
  h.panel.InvalidateView();
  EXPECT_TRUE(vtest::SameImage(design, h.Picture()));
  h.panel.StateFlags |= qk_serv::kStateRunTime;
  h.panel.InvalidateView();
  const QImage run = h.Png("items_run");
  EXPECT_EQ(h.At(run, 10, 20), kPanelRed);
}

// Panels of every mode holding the same instruments look the same.
TEST(PanelTest, EveryModePaintsTheSamePicture) {
  std::vector<QImage> pictures;
  for (DWORD mode : {qk_panel::pmNormal, qk_panel::pmWindowLess, qk_panel::pmOffScreen}) {
    TPanelHost h;
    h.panel.Mode = mode;
    h.panel.Color = kPanelRed;
    CPanel inner, nested;
    inner.Init(vcore::TRect{10, 10, 50, 40});
    inner.Color = kPanelBlue;
    nested.Init(vcore::TRect{30, 30, 50, 40});  // overlaps inner, later in the list: below it
    nested.Color = 0x00FF00;
    h.panel.IRegister(&inner);
    h.panel.IRegister(&nested);
    h.panel.InvalidateView();
    pictures.push_back(h.PanelPart(h.Png("mode_" + std::to_string(mode))));
    const QImage& p = pictures.back();
    EXPECT_EQ(p.pixel(5, 5) & 0xFFFFFF, 0xFF0000u) << mode;
    EXPECT_EQ(p.pixel(15, 15) & 0xFFFFFF, 0x0000FFu) << mode;
    EXPECT_EQ(p.pixel(35, 35) & 0xFFFFFF, 0x0000FFu) << mode;
    EXPECT_EQ(p.pixel(75, 65) & 0xFFFFFF, 0x00FF00u) << mode;
    EXPECT_EQ(p.pixel(85, 75) & 0xFFFFFF, 0xFF0000u) << mode;
    h.panel.IForget(&nested);
    h.panel.IForget(&inner);
    inner.Done();
    nested.Done();
  }
  EXPECT_TRUE(vtest::SameImage(pictures[0], pictures[1]));
  EXPECT_TRUE(vtest::SameImage(pictures[0], pictures[2]));
}

// Clicks with the first button: the first item holding the point wins,
// every other item's output is written FALSE; outside every item nothing
// is written. The event is stopped either way.
TEST(PanelTest, ClicksIntoActiveRectangles) {
  TPanelSource s;
  qk_def::TValue on{};
  qk_def::SetValueBoolean(&on, true);
  CTestData* b2 = s.c.Add("b2", qk_def::vtBoolean, {on});
  CTestData* b3 = s.c.Add("b3", qk_def::vtBoolean, {on});
  CPanel p;
  std::string message;
  ASSERT_TRUE(s.Read(p,
                     "item; rect = 0, 0, 50, 50; output = b; end_item;"
                     " item; rect = 10, 10, 50, 50; output = b2; end_item;"
                     " item; rect = 70, 0, 10, 10; output = b3; end_item;",
                     &message))
      << message;
  ASSERT_TRUE(s.c.Errors.empty()) << s.c.Errors[0].Text;
  s.c.Flags |= qk_vinst::kModeStartupOver;
  auto boolOf = [](CTestData* d) { return qk_expr::ValueToBoolean(d->At(0)) != 0; };
  EXPECT_EQ(p.ItemAt(20, 20), 1u);
  EXPECT_EQ(p.ItemAt(55, 55), 2u);
  EXPECT_EQ(p.ItemAt(90, 90), 0u);

  vcore::TEvent outside{vcore::evMouseDown, 90, 90, vcore::mbLeft};
  p.ReceiveEvent(&outside);
  EXPECT_EQ(outside.Kind, 0u);
  EXPECT_EQ(std::vector<bool>({boolOf(s.b), boolOf(b2), boolOf(b3)}), std::vector<bool>({false, true, true}));

  vcore::TEvent overlap{vcore::evMouseDown, 20, 20, vcore::mbLeft};
  p.ReceiveEvent(&overlap);
  EXPECT_EQ(overlap.Kind, 0u);
  EXPECT_EQ(std::vector<bool>({boolOf(s.b), boolOf(b2), boolOf(b3)}), std::vector<bool>({true, false, false}));

  // Another button is not a click.
  vcore::TEvent right{vcore::evMouseDown, 55, 55, vcore::mbRight};
  p.ReceiveEvent(&right);
  EXPECT_EQ(std::vector<bool>({boolOf(s.b), boolOf(b2), boolOf(b3)}), std::vector<bool>({true, false, false}));
  p.Done();
}

// A click calls the panel's OnIndex with the item's number.
TEST(PanelTest, OnIndexGetsTheItemNumber) {
  TPanelSource s;
  s.c.SettingsRecord.ProcedureInstructionLimit = 0;
  CPanel p;
  std::string message;
  ASSERT_TRUE(s.Read(p,
                     "item; rect = 0, 0, 10, 10; end_item; item; rect = 20, 0, 10, 10; end_item;"
                     " procedure OnIndex(index : cardinal); begin x = index end_procedure;",
                     &message))
      << message;
  ASSERT_EQ(Texts(s.c.Errors), std::vector<std::string>{});
  ASSERT_NE(p.OnIndexId, -1);
  p.RemapRPC();
  s.c.Flags |= qk_vinst::kModeStartupOver;
  CTestData* x = s.x;
  vcore::TEvent second{vcore::evMouseDown, 25, 5, vcore::mbLeft};
  p.ReceiveEvent(&second);
  EXPECT_EQ(qk_expr::ValueToLongReal(x->At(0)), 2);
  vcore::TEvent first{vcore::evMouseDown, 5, 5, vcore::mbLeft};
  p.ReceiveEvent(&first);
  EXPECT_EQ(qk_expr::ValueToLongReal(x->At(0)), 1);
  p.Done();
}

// The colour procedures: an index outside the table changes nothing.
TEST(PanelTest, ColourProcedures) {
  CPanel p;
  char declared[256] = "", err[256] = "";
  const DWORD byIndex = p.GetIdOfName(10, "SetColor#C", true, sizeof declared - 1, declared);
  const DWORD byRGB = p.GetIdOfName(12, "SetColor#bbb", true, sizeof declared - 1, declared);
  EXPECT_EQ(byIndex, 2u);
  EXPECT_EQ(byRGB, 3u);
  EXPECT_EQ(p.GetIdOfName(12, "SetOverlap#l", true, sizeof declared - 1, declared), 19u);
  EXPECT_EQ(p.GetIdOfName(9, "Nothing#l", true, sizeof declared - 1, declared), qk_vinst::kNoMethod);
  qk_def::TValue result{};
  qk_def::TValue index{};
  qk_def::SetValueCard8(&index, 9);
  EXPECT_TRUE(p.Invoke(byIndex, &index, result, sizeof err - 1, err));
  EXPECT_EQ(p.Color, qk_panel::PanelIndexColors[9]);
  qk_def::SetValueCard8(&index, 16);
  EXPECT_TRUE(p.Invoke(byIndex, &index, result, sizeof err - 1, err));
  EXPECT_EQ(p.Color, qk_panel::PanelIndexColors[9]);
  qk_def::TValue rgb[3]{};
  qk_def::SetValueCard8(&rgb[0], 1);
  qk_def::SetValueCard8(&rgb[1], 2);
  qk_def::SetValueCard8(&rgb[2], 3);
  EXPECT_TRUE(p.Invoke(byRGB, rgb, result, sizeof err - 1, err));
  EXPECT_EQ(p.Color, vgr::MakeRGB(1, 2, 3));
  EXPECT_FALSE(p.Invoke(20, rgb, result, sizeof err - 1, err));
  // The colour operations act only on the name "color".
  p.InstrumentSetColor(5, "color", true, 0x123456);
  p.InstrumentSetColor(5, "other", false, 0x654321);
  EXPECT_EQ(p.BlinkColor, 0x123456u);
  EXPECT_EQ(p.Color, vgr::MakeRGB(1, 2, 3));
  EXPECT_EQ(p.InstrumentGetColor(5, "color", true), 0x123456u);
  EXPECT_EQ(p.InstrumentGetColor(5, "other", true), 0u);
}

// Tab and Shift+Tab walk the tab indexes with wrap-around, skipping
// invisible instruments, those without a tab index and those whose access
// is denied.
TEST(PanelTest, TabOrderWrapsAndSkips) {
  const DWORD savedLevel = qk_main::LoginLevel;
  qk_main::LoginLevel = 7;
  CPanel p;
  p.Init(vcore::TRect{0, 0, 100, 100});
  qk_test::CKitInstrument a, none, c, hidden, denied;
  const std::pair<qk_test::CKitInstrument*, INT> tabs[] = {{&a, 2}, {&none, -1}, {&c, 5}, {&hidden, 3}, {&denied, 4}};
  for (const auto& [i, tab] : tabs) {
    i->Init(vcore::TRect{0, 0, 10, 10});
    i->TabSelect = tab;
    p.IRegister(i);
  }
  hidden.Hide();
  qk_comp::TACL onlyAdministrators{0, 1};
  denied.PACL = &onlyAdministrators;
  denied.ACLCount = 1;
  auto press = [&](std::uint32_t code) {
    vcore::TEvent key{vcore::evKeyDown, code, 0, 0};
    p.ReceiveEvent(&key);
    EXPECT_EQ(key.Kind, 0u);  // stopped
    return p.Current;
  };
  constexpr std::uint32_t tab = 2313, shiftTab = 67849;
  EXPECT_EQ(press(tab), &a);  // nothing selected yet: the lowest
  EXPECT_EQ(press(tab), &c);
  EXPECT_EQ(press(tab), &a);  // wraps to the lowest
  EXPECT_EQ(press(shiftTab), &c);  // wraps to the highest
  EXPECT_EQ(press(shiftTab), &a);
  denied.PACL = nullptr;
  denied.ACLCount = 0;
  EXPECT_EQ(press(tab), &denied);
  for (const auto& [i, tab] : tabs) p.IForget(i);
  qk_main::LoginLevel = savedLevel;
}

// Outside run mode the tab indexes are left alone; at initialisation the
// subordinates get 1, 2, 3 ... when none has one.
TEST(PanelTest, InitializeNumbersTheTabOrder) {
  CPanel p, sub;
  qk_test::CKitInstrument a, b;
  p.IRegister(&a);
  p.IRegister(&sub);  // a panel takes no part in tab selection
  p.IRegister(&b);
  DWORD state = 0;
  char err[256] = "";
  ASSERT_TRUE(p.Initialize(state, sizeof err - 1, err));
  EXPECT_EQ(std::vector<INT>({a.TabSelect, sub.TabSelect, b.TabSelect}), std::vector<INT>({1, -1, 2}));
  a.TabSelect = 7;
  b.TabSelect = -1;
  ASSERT_TRUE(p.Initialize(state, sizeof err - 1, err));
  EXPECT_EQ(b.TabSelect, -1);  // one has an index: nothing is numbered
  for (qk_vinst::CInstrument* i : {static_cast<qk_vinst::CInstrument*>(&a), static_cast<qk_vinst::CInstrument*>(&sub),
                                   static_cast<qk_vinst::CInstrument*>(&b)})
    p.IForget(i);
}

// In run mode the mouse over an item shows the hand; elsewhere the event
// goes on.
TEST(PanelTest, MouseCursorOverAnItem) {
  CPanel p;
  auto* item = utilkit::StorageNew<CPanelItem>();
  item->X = 10, item->Y = 10, item->Width = 20, item->Height = 20;
  p.Items.Append(item);
  vgr::SetStockMouse(vgr::smArrow);
  vcore::TEvent designMove{vcore::evMouseMove, 15, 15, 0};
  p.ReceiveEvent(&designMove);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);
  p.StateFlags |= qk_serv::kStateRunTime;
  vcore::TEvent away{vcore::evMouseMove, 50, 50, 0};
  p.ReceiveEvent(&away);
  EXPECT_NE(away.Kind, 0u);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);
  vcore::TEvent over{vcore::evMouseMove, 15, 15, 0};
  p.ReceiveEvent(&over);
  EXPECT_EQ(over.Kind, 0u);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smHand);
  vgr::SetStockMouse(vgr::smArrow);
}

// `minimize` in a panel that sits in a window minimises and restores it;
// GetState tells the window's state.
TEST(PanelTest, MinimizeConditionAndState) {
  qk_panel::Init_();
  TPanelSource s;
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(vcore::TRect{0, 0, 160, 120}, vwin::wsTitle | vwin::wsFrame, "Panel");
  bg.Register(&win);
  CPanel p;
  p.StateFlags |= qk_vinst::sfInWindow;
  std::string message;
  ASSERT_TRUE(s.Read(p, "minimize = b;", &message)) << message;
  ASSERT_NE(p.MinimizeExpr, nullptr);
  EXPECT_TRUE(p.NeedsTiming());
  p.Init(vcore::TRect{0, 0, 100, 80});
  win.Register(&p);
  char declared[256] = "", err[256] = "";
  const DWORD getState = p.GetIdOfName(15, "GetState#&l&l&l", true, sizeof declared - 1, declared);
  ASSERT_EQ(getState, 4u);
  auto state = [&] {
    qk_def::TValue out[3]{}, result{};
    for (qk_def::TValue& o : out) qk_def::SetValueBoolean(&o, true);  // the caller's boolean variables
    EXPECT_TRUE(p.Invoke(getState, out, result, sizeof err - 1, err));
    return std::vector<bool>({qk_expr::ValueToBoolean(out[0]) != 0, qk_expr::ValueToBoolean(out[1]) != 0,
                              qk_expr::ValueToBoolean(out[2]) != 0});
  };
  EXPECT_EQ(state(), std::vector<bool>({false, false, false}));
  qk_def::SetValueBoolean(&s.b->At(0), true);
  p.Action(0);
  EXPECT_EQ(win.WinState(), vwin::wstMinimized);
  EXPECT_EQ(state(), std::vector<bool>({false, true, false}));
  qk_def::SetValueBoolean(&s.b->At(0), false);
  p.Action(0);
  EXPECT_EQ(win.WinState(), vwin::wstNormal);
  win.Forget(&p);
  p.Done();
  win.Done();
}

// StayOnTop#l on a panel in the background gives it the option and puts
// it in front; a panel inside another view is left alone.
TEST(PanelTest, StayOnTop) {
  qk_panel::Init_();
  view::CBackground bg;
  CPanel front, p, inner;
  front.Init(vcore::TRect{0, 0, 50, 50});
  p.Init(vcore::TRect{0, 0, 50, 50});
  bg.Register(&front);
  bg.Register(&p);
  char declared[256] = "", err[256] = "";
  const DWORD id = p.GetIdOfName(11, "StayOnTop#l", true, sizeof declared - 1, declared);
  ASSERT_EQ(id, 1u);
  qk_def::TValue on{}, result{};
  qk_def::SetValueBoolean(&on, true);
  EXPECT_TRUE(p.Invoke(id, &on, result, sizeof err - 1, err));
  EXPECT_NE(p.Options & view::ofStayOnTop, 0u);
  ASSERT_FALSE(bg.Children().empty());
  EXPECT_EQ(bg.Children().front(), &p);
  EXPECT_TRUE(p.IsVisible());
  p.IRegister(&inner);
  EXPECT_TRUE(inner.Invoke(id, &on, result, sizeof err - 1, err));
  EXPECT_EQ(inner.Options & view::ofStayOnTop, 0u);
  p.IForget(&inner);
  qk_def::SetValueBoolean(&on, false);
  EXPECT_TRUE(p.Invoke(id, &on, result, sizeof err - 1, err));
  EXPECT_EQ(p.Options & view::ofStayOnTop, 0u);
  bg.Forget(&p);
  bg.Forget(&front);
  p.Done();
  front.Done();
}

// Writes what a panel describes as section text, opening each sub-block
// as the source writer does; records every hint and choice list.
class CPanelSourceRecorder : public qk_desc::CPropertiesEnumerator {
 public:
  CPanelSourceRecorder(CPanel& panel, bool undefined) : panel_(panel), undefined_(undefined) {}
  std::string Text;
  std::vector<std::string> Hints;
  std::vector<std::string> Lists;
  bool Undefined() override { return undefined_; }
  DWORD GetEnumeratorPurpose() override { return qk_vinst::kPurposeMachineText; }
  void Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD textHigh, const char* text, DWORD hintHigh,
            const char* hint, std::uint64_t flags, qk_desc::TExclusiveAttributes, DWORD listHigh, const char* list,
            view::CView*) override {
    const std::string value(text, rtbase::StrLength(textHigh, text));
    const std::string hintText(hint, rtbase::StrLength(hintHigh, hint));
    if (!hintText.empty()) Hints.push_back(hintText);
    const std::string listText(list, rtbase::StrLength(listHigh, list));
    if (!listText.empty()) Lists.push_back(listText);
    if (!(flags & qk_vinst::rfDefined) && !undefined_ && pendingEmpty_) return;
    if (token == qk_desc::stBlock) {
      Text += value + "; ";
      panel_.DescribeProperties(part, this);
      Text += "end_" + value + "; ";
      return;
    }
    pendingEmpty_ = false;
    if (token == qk_desc::stString && (value.empty() || value.front() != '\'')) Text += "'" + value + "'";
    else Text += value;
    if (flags & qk_vinst::rfEndOfStatement) {
      Text += "; ";
      pendingEmpty_ = true;
    }
  }

 private:
  CPanel& panel_;
  bool undefined_;
  bool pendingEmpty_ = true;
};

// What a panel describes reads back into a panel with the same entries.
TEST(PanelTest, DescribedEntriesReadBack) {
  TPanelSource s;
  CPanel p;
  std::string message;
  ASSERT_TRUE(s.Read(p,
                     "mode = off_screen; container; load_on_show = 1 < 2; blink_rate = quick; blink = x > 0;"
                     " dv_page = x + 1; dv_id = 'IMG'; stay_on_top;"
                     " item; rect = 1, 2, 30, 40; output = b; end_item; item; rect = 5, 6, 7, 8; end_item;"
                     " colors; color = 10, 20, 30; end_colors;",
                     &message))
      << message;
  CPanelSourceRecorder written(p, false);
  p.DescribeProperties(qk_vinst::kFirstClassPart, &written);
  EXPECT_EQ(written.Text.find("blink_colors"), std::string::npos) << written.Text;  // the default colour
  EXPECT_EQ(written.Text.find("follow_scrollbars"), std::string::npos) << written.Text;
  TPanelSource again;
  CPanel q;
  ASSERT_TRUE(again.Read(q, written.Text, &message)) << message << "\n" << written.Text;
  EXPECT_EQ(Texts(again.c.Errors), std::vector<std::string>{}) << written.Text;
  EXPECT_EQ(q.Mode, qk_panel::pmOffScreen);
  EXPECT_EQ(q.BlinkRate, p.BlinkRate);
  EXPECT_EQ(q.GetDataViewId(), ".IMG");
  EXPECT_EQ(q.Color, p.Color) << written.Text;
  EXPECT_EQ(q.BlinkColor, p.BlinkColor);
  for (DWORD f = 0; f < qk_panel::kPanelFlagCount; ++f) EXPECT_EQ(q.Flags[f], p.Flags[f]) << f;
  EXPECT_NE(q.BlinkExpr, nullptr);
  EXPECT_NE(q.PageExpr, nullptr);
  EXPECT_EQ(q.LogPosXExpr, nullptr);
  std::vector<std::vector<INT>> items;
  for (vlist::CListElem* l = q.Items.first; l; l = l->next) {
    auto* i = static_cast<CPanelItem*>(l);
    items.push_back({i->X, i->Y, i->Width, i->Height, i->Output != qk_expr::kEmptyReference});
  }
  EXPECT_EQ(items, (std::vector<std::vector<INT>>{{1, 2, 30, 40, 1}, {5, 6, 7, 8, 0}}));
  q.Done();
  p.Done();
}

// The inspector sees every entry with its hint, the mode choices, and one
// empty item when the panel has none.
TEST(PanelTest, InspectorEntriesAndHints) {
  CPanel p;
  CPanelSourceRecorder all(p, true);
  p.DescribeProperties(qk_vinst::kFirstClassPart, &all);
  const std::string hints[] = {
      "Způsob překreslování panelu a přístrojů do panelu vložených"_cz, "DataView soubor"_cz,
      "Povolit šíření událostí kolečka myši k přístrojům"_cz, "Panel vždy nad ostatními okny, přístroji a panely"_cz,
      "Seznam aktivních obdélníků (citlivých na kliknutí myší)"_cz, "Obdélník vztažený k panelu"_cz,
      "Data element, který se má nastavit po kliknutí"_cz, "Barva panelu"_cz, "Barva panelu při blikání"_cz};
  for (const std::string& hint : hints)
    EXPECT_NE(std::find(all.Hints.begin(), all.Hints.end(), hint), all.Hints.end()) << hint;
  EXPECT_NE(std::find(all.Lists.begin(), all.Lists.end(), "normal;window_less;off_screen"), all.Lists.end());
  std::size_t items = 0;
  for (std::size_t at = all.Text.find("item; "); at != std::string::npos; at = all.Text.find("item; ", at + 1))
    if (at == 0 || all.Text[at - 1] == ' ') ++items;
  EXPECT_EQ(items, 1u) << all.Text;
  p.Done();
}

// The procedure list: the panel's own seventeen among the methods, and
// OnIndex among the events whether written or not, never twice.
class CPanelProcedureRecorder : public qk_desc::CProcedureEnumerator {
 public:
  struct TEntry {
    bool Implemented;
    qk_desc::TDescribeProcedureKind Kind;
    std::string Signature;
    std::string Names;
  };
  std::vector<TEntry> Entries;
  void EnumeratedSignature2(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature, DWORD namesHigh,
                            const char* names, const vdstr::TDStringA*, void*) override {
    Entries.push_back({implemented, qk_desc::PEKSetToPEK(kinds), std::string(signature, rtbase::StrLength(sigHigh, signature)),
                       std::string(names, rtbase::StrLength(namesHigh, names))});
  }
  const TEntry* Find(const std::string& prefix) const {
    for (const TEntry& e : Entries)
      if (e.Signature.rfind(prefix, 0) == 0) return &e;
    return nullptr;
  }
  std::size_t Count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const TEntry& e : Entries) n += e.Signature.rfind(prefix, 0) == 0;
    return n;
  }
};

TEST(PanelTest, ProceduresListedToTheEnvironment) {
  using qk_vinst::dpEvents;
  using qk_vinst::dpMethods;
  using qk_vinst::dpOwn;
  using qk_vinst::dpUnimplementedEvents;
  CPanel bare;
  CPanelProcedureRecorder methods;
  bare.DescribeProcedures(dpMethods, &methods);
  const CPanelProcedureRecorder::TEntry* rgb = methods.Find("SetColor#bbb");
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->Names, "Red Gree Blue");
  EXPECT_EQ(rgb->Kind, qk_desc::pekMethod);
  ASSERT_NE(methods.Find("DVStop#"), nullptr);
  ASSERT_NE(methods.Find("Print#l"), nullptr);
  EXPECT_EQ(methods.Find("Print#l")->Names, "Portrait");
  EXPECT_EQ(methods.Find("DVSave#"), nullptr);
  EXPECT_EQ(methods.Find("SetOverlap#"), nullptr);
  EXPECT_EQ(methods.Find("OnIndex"), nullptr);
  CPanelProcedureRecorder unwritten;
  bare.DescribeProcedures(dpEvents | dpUnimplementedEvents, &unwritten);
  ASSERT_NE(unwritten.Find("OnIndex#C"), nullptr);
  EXPECT_FALSE(unwritten.Find("OnIndex#C")->Implemented);
  EXPECT_EQ(unwritten.Find("OnIndex#C")->Names, "index");
  CPanelProcedureRecorder onlyWritten;
  bare.DescribeProcedures(dpEvents, &onlyWritten);
  EXPECT_EQ(onlyWritten.Find("OnIndex"), nullptr);

  TPanelSource s;
  CPanel p;
  std::string message;
  ASSERT_TRUE(s.Read(p, "procedure OnIndex(index : cardinal); begin x = index end_procedure;", &message)) << message;
  CPanelProcedureRecorder written;
  p.DescribeProcedures(dpEvents | dpOwn | dpUnimplementedEvents, &written);
  EXPECT_EQ(written.Count("OnIndex"), 1u);
  ASSERT_NE(written.Find("OnIndex"), nullptr);
  EXPECT_TRUE(written.Find("OnIndex")->Implemented);
  EXPECT_EQ(written.Find("OnIndex")->Kind, qk_desc::pekEvent);
  p.Done();
}

// The files a panel names: the DataView file, then the icon file.
TEST(PanelTest, FilesTheInstrumentInfoLists) {
  CPanel p;
  std::strcpy(p.DataViewFile, "plan.tbl");
  char out[16] = "unchanged";
  auto info = [&](DWORD kind, DWORD index, DWORD capacity) {
    return p.GetInstrumentInfo(kind, index, capacity, *reinterpret_cast<qk::BYTE*>(out));
  };
  ASSERT_TRUE(info(0, 0, sizeof out));
  EXPECT_STREQ(out, "plan.tbl");
  ASSERT_TRUE(info(0, 1, sizeof out));  // no icon: still answered
  EXPECT_STREQ(out, "");
  std::strcpy(p.IconFile, "a-rather-long-icon-name.ico");
  ASSERT_TRUE(info(0, 1, sizeof out));
  EXPECT_STREQ(out, "a-rather-long-i");  // cut to the buffer
  std::strcpy(out, "unchanged");
  EXPECT_FALSE(info(0, 2, sizeof out));
  EXPECT_FALSE(info(1, 0, sizeof out));
  EXPECT_FALSE(info(0, 0, 0));
  EXPECT_STREQ(out, "unchanged");
}

// The page size pdfinfo reports for a PDF, in points ({0, 0} when none).
std::pair<double, double> PanelPdfPageSize(const std::string& path) {
  const std::string cmd = "pdfinfo '" + path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  std::pair<double, double> size{0, 0};
  if (!pipe) return size;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get()))
    if (std::sscanf(line, "Page size: %lf x %lf", &size.first, &size.second) == 2) break;
  return size;
}

// Print# prints with the defaults; Print#l in portrait or landscape. The
// prints go to the one file QK_PRINT_FILE names, set in a process of the
// test's own before the panel starts; each print is looked at and removed.
TEST(PanelTest, PrintProceduresWritePdfPages) {
  if (!testkit::RunInOwnProcess()) return;
  const std::string dir = ::testing::TempDir() + "qk_panel_print/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string pdf = dir + "print.pdf";
  const testkit::TScopedSetting printFile("QK_PRINT_FILE", pdf);
  TPanelHost h;
  char declared[256] = "", err[256] = "";
  const DWORD plain = h.panel.GetIdOfName(5, "Print#", true, sizeof declared - 1, declared);
  const DWORD oriented = h.panel.GetIdOfName(6, "Print#l", true, sizeof declared - 1, declared);
  ASSERT_EQ(plain, 5u);
  ASSERT_EQ(oriented, 6u);
  struct TCase {
    const char* Name;
    DWORD Id;
    bool Portrait;
  } cases[] = {{"plain", plain, true}, {"portrait", oriented, true}, {"landscape", oriented, false}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    qk_def::TValue portrait{}, result{};
    qk_def::SetValueBoolean(&portrait, k.Portrait);
    EXPECT_TRUE(h.panel.Invoke(k.Id, &portrait, result, sizeof err - 1, err));
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const auto [w, hgt] = PanelPdfPageSize(pdf);
    std::filesystem::remove(pdf);
    ASSERT_GT(w, 0);
    EXPECT_EQ(w > hgt, !k.Portrait) << w << " x " << hgt;
  }
  std::filesystem::remove_all(dir);
}

// A folder of DataView documents for one test, and the registry listing the
// DataView libraries of the run directory (the text view ".TXT", the test
// view ".TST", which also opens ".TS2", and the image view ".IMG").
struct TPanelDocuments {
  std::string Dir;
  TPanelDocuments() {
    qk_panel::Init_();
    vdata::Init_();
    vdata::DataViewBase->Scan(QK_RUN_DIR);
    Dir = ::testing::TempDir() + "qk_panel_docs/";
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    for (const char* name : {"note.txt", "data.ts2", "plan.xyz", "photo.png"}) Write(name, "line one\nline two\n");
    // A picture: a 2 x 1 BMP file of a red and a blue pixel.
    const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                                 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
    std::FILE* f = std::fopen((Dir + "picture.bmp").c_str(), "wb");
    if (f) {
      std::fwrite(bmp, 1, sizeof bmp, f);
      std::fclose(f);
    }
  }
  ~TPanelDocuments() { std::filesystem::remove_all(Dir); }
  void Write(const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen((Dir + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::string Quoted(const std::string& name) const { return "'" + Dir + name + "'"; }
};

// The problems of a DataView background are compile errors at their entry
// (reading still succeeds), an image that is none among them; an image
// without the image view in the run directory is a warning.
TEST(PanelTest, DataViewBackgroundProblems) {
  TPanelDocuments d;
  struct TCase {
    std::string Body;
    std::string Error;    // at the entry named by At
    const char* At;
    bool Warned;
    bool WithoutImageView;  // the registry lists no image view
    bool ViewMade = false;  // the file did not open in the view made for it
  } cases[] = {
      {"dv_id = 'TXT'; dv_file = " + d.Quoted("missing.txt") + ";", qk_panel_::_Bad_dataview_file, "dv_file", false,
       false},
      {"dv_file = " + d.Quoted("plan.xyz") + ";", qk_panel_::_No_dataview_for_file, "dv_file", false, false},
      {"dv_file = " + d.Quoted("note.txt") + "; dv_id = 'QQQ';", qk_panel_::_Cannot_create_dataview, "dv_id", false,
       false},
      {"dv_file = " + d.Quoted("photo.png") + ";", dv_pict_::_FileOpenError, "dv_file", false, false, true},
      {"dv_id = 'IMG'; dv_file = " + d.Quoted("note.txt") + ";", dv_pict_::_UnsupportedFormat, "dv_file", false,
       false, true},
      {"dv_file = " + d.Quoted("photo.png") + ";", "", nullptr, true, true},
      {"dv_id = 'IMG'; dv_file = " + d.Quoted("note.txt") + ";", "", nullptr, true, true},
  };
  // A run directory without the image view: the other DataView libraries.
  const std::string bare = d.Dir + "bare/";
  std::filesystem::create_directories(bare);
  for (const char* lib : {"dv_note.so", "dv_qktest.so"})
    std::filesystem::create_symlink(std::string(QK_RUN_DIR) + "/" + lib, bare + lib);
  for (const TCase& k : cases) {
    vdata::DataViewBase->Scan(k.WithoutImageView ? bare : QK_RUN_DIR);
    SCOPED_TRACE(k.Body);
    TPanelSource s;
    CPanel p;
    std::string message;
    ASSERT_TRUE(s.Read(p, k.Body, &message)) << message;
    EXPECT_EQ(p.DataView != nullptr, k.ViewMade);
    if (k.Error.empty()) {
      EXPECT_TRUE(s.c.Errors.empty());
    } else {
      ASSERT_EQ(Texts(s.c.Errors), std::vector<std::string>{k.Error});
      const std::size_t at = k.Body.find(k.At);
      const std::size_t next = k.Body.find(';', at);
      EXPECT_GE(s.c.Errors[0].Position, INT(at));
      EXPECT_LE(s.c.Errors[0].Position, INT(next));
    }
    ASSERT_EQ(s.c.Warnings.size(), k.Warned ? 1u : 0u);
    if (k.Warned) {
      EXPECT_NE(s.c.Warnings[0].Text.find(qk_panel_::_No_image_view), std::string::npos) << s.c.Warnings[0].Text;
    }
    p.Done();
  }
  vdata::DataViewBase->Scan(QK_RUN_DIR);
}

// A bare document name is found through the "directories" rules, which
// answer in the system's form.
TEST(PanelTest, ADataViewFileIsFoundThroughTheDirectoriesRules) {
  TPanelDocuments d;
  qk_comp::CQKRed red;
  red.AppendDirectory(red.AppendRule(5, "*.txt"), DWORD(d.Dir.size()), d.Dir.c_str());
  TPanelSource s;
  CPanel p;
  p.PRed = &red;
  std::string message;
  ASSERT_TRUE(s.Read(p, "dv_id = 'TXT'; dv_file = 'note.txt';", &message)) << message;
  EXPECT_EQ(Texts(s.c.Errors), std::vector<std::string>{});
  EXPECT_NE(p.DataView, nullptr);
  p.Done();
}

// A DataView background: the type from the id or the file's extension,
// made over the panel, the document opened unless load_on_show; the panel
// paints no colour behind it and SetColor does nothing; Done ends it.
TEST(PanelTest, DataViewBackgroundOpensTheDocument) {
  TPanelDocuments d;
  struct TCase {
    std::string Body;
    const char* Type;
    bool Opened;
  } cases[] = {
      {"dv_file = " + d.Quoted("note.txt") + ";", ".TXT", true},
      {"dv_id = 'TST'; dv_file = " + d.Quoted("data.ts2") + ";", ".TST", true},
      {"dv_file = " + d.Quoted("data.ts2") + ";", ".TST", true},
      {"load_on_show; dv_file = " + d.Quoted("note.txt") + ";", ".TXT", false},
      {"dv_file = " + d.Quoted("picture.bmp") + ";", ".IMG", true},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Body);
    TPanelSource s;
    CPanel p;
    std::string message;
    ASSERT_TRUE(s.Read(p, k.Body, &message)) << message;
    ASSERT_EQ(Texts(s.c.Errors), std::vector<std::string>{});
    ASSERT_NE(p.DataView, nullptr);
    const vdata::TStr3_ id = p.DataView->GetDataId();
    EXPECT_EQ(std::string(id.data(), id.size()), k.Type);
    EXPECT_EQ(p.DataView->Owner, &p);
    EXPECT_FALSE(p.DataView->Editable);
    EXPECT_EQ(p.DataView->Rect.w, p.Rect.w);
    EXPECT_EQ(p.DataView->Rect.h, p.Rect.h);
    EXPECT_EQ(p.DataView->FileName[0] != '\0', k.Opened) << p.DataView->FileName;
    const DWORD before = p.Color;
    qk_def::TValue index{}, result{};
    qk_def::SetValueLongReal(&index, 9);
    char err[256] = "";
    EXPECT_TRUE(p.Invoke(2, &index, result, sizeof err - 1, err));
    EXPECT_EQ(p.Color, before);
    p.Done();
    EXPECT_EQ(p.DataView, nullptr);
    EXPECT_TRUE(p.Children().empty());
  }
}

// Reading a section again drops the DataView of the last reading.
TEST(PanelTest, ReadingAgainReplacesTheDataView) {
  TPanelDocuments d;
  TPanelSource s;
  CPanel p;
  std::string message;
  ASSERT_TRUE(s.Read(p, "dv_file = " + d.Quoted("note.txt") + ";", &message)) << message;
  ASSERT_NE(p.DataView, nullptr);
  TPanelSource again;
  ASSERT_TRUE(again.Read(p, "color = red;", &message)) << message;
  EXPECT_EQ(p.DataView, nullptr);
  EXPECT_TRUE(p.Children().empty());
  p.Done();
}

// The DataView procedures that take a file or a type: opening, clearing,
// saving, and swapping the view for another file or type; without a
// DataView they do nothing.
TEST(PanelTest, DataViewFileProcedures) {
  TPanelDocuments d;
  d.Write("other.txt", "other text\n");
  TPanelSource s;
  CPanel p;
  std::string message;
  ASSERT_TRUE(s.Read(p, "dv_file = " + d.Quoted("note.txt") + ";", &message)) << message;
  ASSERT_NE(p.DataView, nullptr);
  char err[256] = "";
  qk_def::TValue result{};
  auto call = [&](const char* signature, const std::string& text) {
    char declared[256] = "";
    const DWORD id = p.GetIdOfName(DWORD(std::strlen(signature) - 1), signature, true, sizeof declared - 1, declared);
    qk_def::TValue argument{};
    qk_def::SetValueString(&argument, DWORD(text.size()), text.c_str());
    const bool answered = p.Invoke(id, &argument, result, sizeof err - 1, err);
    qk_def::DoneValue(&argument);
    return answered;
  };
  auto typeOf = [&] {
    const vdata::TStr3_ id = p.DataView->GetDataId();
    return std::string(id.data(), id.size());
  };
  EXPECT_TRUE(call("DVOpen#s", d.Dir + "other.txt"));
  EXPECT_EQ(std::string(p.DataView->FileName), d.Dir + "other.txt");
  EXPECT_TRUE(call("DVOpen#s", d.Dir + "missing.txt"));  // fails quietly, keeps the document
  EXPECT_EQ(std::string(p.DataView->FileName), d.Dir + "other.txt");
  EXPECT_TRUE(call("DVSave#s", d.Dir + "saved.txt"));
  EXPECT_TRUE(std::filesystem::exists(d.Dir + "saved.txt"));
  EXPECT_TRUE(call("DVClear#", ""));
  EXPECT_TRUE(p.DataView->DataEmpty());
  // A file of another type swaps the view; the old one's place is kept.
  vdata::CDataView* old = p.DataView;
  EXPECT_TRUE(call("DVNewFile#s", d.Dir + "data.ts2"));
  ASSERT_NE(p.DataView, old);
  EXPECT_EQ(typeOf(), ".TST");
  EXPECT_EQ(std::string(p.DataView->FileName), d.Dir + "data.ts2");
  EXPECT_FALSE(p.DataView->Editable);
  EXPECT_EQ(p.Children(), std::vector<view::CView*>{p.DataView});
  // A new type: the same one changes nothing, another swaps.
  old = p.DataView;
  EXPECT_TRUE(call("DVNewType#s", "TST"));
  EXPECT_EQ(p.DataView, old);
  EXPECT_TRUE(call("DVNewType#s", ".TXT"));
  EXPECT_EQ(typeOf(), ".TXT");
  EXPECT_EQ(p.GetDataViewId(), ".TXT");
  EXPECT_EQ(p.Children().size(), 1u);
  p.Done();

  CPanel bare;
  EXPECT_TRUE(bare.Invoke(9, nullptr, result, sizeof err - 1, err));
  EXPECT_EQ(bare.DataView, nullptr);
}

// load_on_show: nothing is loaded while the panel is hidden; showing loads
// the document and hiding drops it again.
TEST(PanelTest, LoadOnShowFollowsVisibility) {
  TPanelDocuments d;
  TPanelSource s;
  CPanel p;
  std::string message;
  ASSERT_TRUE(s.Read(p, "load_on_show; dv_file = " + d.Quoted("note.txt") + ";", &message)) << message;
  ASSERT_NE(p.DataView, nullptr);
  EXPECT_TRUE(p.DataView->DataEmpty());
  p.SetVisible(true);
  EXPECT_FALSE(p.DataView->DataEmpty());
  EXPECT_EQ(std::string(p.DataView->FileName), d.Dir + "note.txt");
  EXPECT_FALSE(p.DataView->Editable);
  p.SetVisible(false);
  EXPECT_TRUE(p.DataView->DataEmpty());
  p.Done();
}

// What the test DataView (".TST") has received, one line each.
std::string PanelJournal(vdata::CDataView* view) {
  using TJournal = const char* (*)(vdata::CDataView*);
  const vdata::CDVListElem* type = vdata::DataViewBase->Find(view->GetDataId());
  if (!type || !type->Module) return "";
  auto journal = w32::ProcAs<TJournal>(w32::GetProcAddress(type->Module, "dv_qktest_Journal"));
  return journal ? journal(view) : "";
}

bool PanelJournalHas(vdata::CDataView* view, const std::string& line) {
  return ("\n" + PanelJournal(view)).find("\n" + line + "\n") != std::string::npos;
}

// Calls a panel procedure by signature with number arguments; the
// arguments as they came back.
std::vector<double> PanelCall(CPanel& p, const char* signature, std::vector<double> args) {
  char declared[256] = "", err[256] = "";
  const DWORD id = p.GetIdOfName(DWORD(std::strlen(signature) - 1), signature, true, sizeof declared - 1, declared);
  EXPECT_NE(id, qk_vinst::kNoMethod) << signature;
  qk_def::TValue values[3]{}, result{};
  for (std::size_t i = 0; i < args.size(); ++i) qk_def::SetValueLongReal(&values[i], args[i]);
  EXPECT_TRUE(p.Invoke(id, values, result, sizeof err - 1, err)) << signature;
  for (std::size_t i = 0; i < args.size(); ++i) args[i] = qk_expr::ValueToLongReal(values[i]);
  return args;
}

// A DataView in a data container: the container is known by its class id,
// holds the subordinates in front of the DataView in their order, and its
// scrolling moves them with follow_scrollbars (clicks follow the shift);
// a thumb's track command acts only in track mode.
TEST(PanelTest, ContainerScrollingMovesTheSubordinates) {
  TPanelDocuments d;
  for (bool follow : {true, false}) {
    SCOPED_TRACE(follow);
    TPanelSource s;
    CPanel p, a, b;
    std::string message;
    ASSERT_TRUE(s.Read(p,
                       std::string("container;") + (follow ? " follow_scrollbars;" : "") +
                           " item; rect = 10, 10, 20, 20; output = b; end_item; dv_id = 'TST'; dv_file = " +
                           d.Quoted("data.ts2") + ";",
                       &message))
        << message;
    ASSERT_EQ(Texts(s.c.Errors), std::vector<std::string>{});
    ASSERT_NE(p.Container, nullptr);
    ASSERT_NE(p.DataView, nullptr);
    EXPECT_EQ(p.Container->ClassId(), qk_panel::kPanelContainerClassId);
    EXPECT_EQ(p.Container->DataView(), p.DataView);
    EXPECT_EQ(p.Children(), std::vector<view::CView*>{p.Container});
    EXPECT_TRUE(PanelJournalHas(p.DataView, "command 576")) << PanelJournal(p.DataView);
    EXPECT_NE(p.DataView->DVOptions & vdata::dvoPanelBackground, 0u);
    a.Init(vcore::TRect{5, 40, 10, 10});
    b.Init(vcore::TRect{50, 60, 10, 10});
    p.IRegister(&a);
    p.IRegister(&b);
    EXPECT_EQ(p.Container->Children(), (std::vector<view::CView*>{&a, &b, p.DataView}));
    std::vector<qk_vinst::CInstrument*> listed;
    DWORD cursor = 0;
    qk_vinst::CInstrument* i = nullptr;
    while (p.IEnumerate(cursor, i)) listed.push_back(i);
    EXPECT_EQ(listed, (std::vector<qk_vinst::CInstrument*>{&a, &b}));

    vcore::TEvent track{vcore::evBroadcast, vdata::cmTrackToY, 0, 3};
    p.Container->ReceiveEvent(&track);  // not in track mode: the DataView's own
    EXPECT_EQ(p.DataView->LogPos.y, 0);
    EXPECT_TRUE(PanelJournalHas(p.DataView, "command 67"));
    vcore::TEvent scroll{vcore::evBroadcast, vdata::cmScrollToY, 0, 3};
    p.Container->ReceiveEvent(&scroll);
    EXPECT_EQ(p.DataView->LogPos.y, 3);
    EXPECT_TRUE(PanelJournalHas(p.DataView, "shift 0 -3")) << PanelJournal(p.DataView);
    p.Container->TrackMode = true;
    vcore::TEvent trackX{vcore::evBroadcast, vdata::cmTrackToX, 0, 2};
    p.Container->ReceiveEvent(&trackX);
    EXPECT_EQ(p.DataView->LogPos.x, 2);
    const INT dx = follow ? -2 : 0, dy = follow ? -3 : 0;
    EXPECT_EQ(a.Rect.x, 5 + dx);
    EXPECT_EQ(a.Rect.y, 40 + dy);
    EXPECT_EQ(b.Rect.y, 60 + dy);
    EXPECT_EQ(p.ScrollX, dx);
    EXPECT_EQ(p.ScrollY, dy);
    // The item lies at 10, 10 of the document: a click at its shown place.
    s.c.Flags |= qk_vinst::kModeStartupOver;
    qk_def::SetValueBoolean(&s.b->At(0), false);
    vcore::TEvent press{vcore::evMouseDown, DWORD(10 + dx), 10 + dy, vcore::mbLeft};
    p.ReceiveEvent(&press);
    EXPECT_NE(qk_expr::ValueToBoolean(s.b->At(0)), 0);
    p.IForget(&a);
    p.IForget(&b);
    a.Done();
    b.Done();
    p.Done();
    EXPECT_EQ(p.Container, nullptr);
  }
}

// Swapping the DataView of a container keeps the subordinates in their
// order in front of the new one; ending the panel's container gives them
// back to the panel.
TEST(PanelTest, SwappedDataViewKeepsTheSubordinatesOrder) {
  TPanelDocuments d;
  TPanelSource s;
  CPanel p, a, b;
  std::string message;
  ASSERT_TRUE(s.Read(p, "container; dv_file = " + d.Quoted("data.ts2") + ";", &message)) << message;
  ASSERT_NE(p.Container, nullptr);
  p.IRegister(&a);
  p.IRegister(&b);
  char err[256] = "";
  qk_def::TValue type{}, result{};
  qk_def::SetValueString(&type, 3, "TXT");
  char declared[256] = "";
  const DWORD id = p.GetIdOfName(10, "DVNewType#s", true, sizeof declared - 1, declared);
  EXPECT_TRUE(p.Invoke(id, &type, result, sizeof err - 1, err));
  qk_def::DoneValue(&type);
  const vdata::TStr3_ now = p.DataView->GetDataId();
  EXPECT_EQ(std::string(now.data(), now.size()), ".TXT");
  EXPECT_EQ(p.Container->DataView(), p.DataView);
  EXPECT_EQ(p.Container->Children(), (std::vector<view::CView*>{&a, &b, p.DataView}));
  // Reading again ends the container; the subordinates are not ended with it.
  TPanelSource again;
  ASSERT_TRUE(again.Read(p, "color = red;", &message)) << message;
  EXPECT_EQ(p.Container, nullptr);
  EXPECT_EQ(p.Children(), (std::vector<view::CView*>{&a, &b}));
  p.IForget(&a);
  p.IForget(&b);
  a.Done();
  b.Done();
  p.Done();
}

// dv_page and dv_logpos_x/_y on each activation (values truncated; a
// missing coordinate is kept), the procedures of position, page and play,
// and the select notification; a DataView without those capabilities
// answers zeros and takes nothing.
TEST(PanelTest, PagePositionAndPlayOfTheDataView) {
  TPanelDocuments d;
  TPanelSource s;
  CPanel p;
  std::string message;
  ASSERT_TRUE(s.Read(p, "dv_page = x + 1; dv_logpos_y = x * 2; dv_file = " + d.Quoted("data.ts2") + ";", &message))
      << message;
  ASSERT_NE(p.DataView, nullptr);
  EXPECT_TRUE(p.NeedsTiming());
  s.x->At(0).LongReal = 1.7;
  p.Action(0);
  EXPECT_EQ(p.DataView->GetPage(), 2u);
  EXPECT_EQ(p.DataView->LogPos, (vdata::TLogCoord{0, 3}));
  EXPECT_TRUE(PanelJournalHas(p.DataView, "shift 0 -3")) << PanelJournal(p.DataView);
  EXPECT_EQ(PanelCall(p, "DVGetPage#&I", {0}), std::vector<double>{2});
  PanelCall(p, "DVSetPos#II", {4, 5});
  EXPECT_EQ(PanelCall(p, "DVGetPos#&I&I", {0, 0}), (std::vector<double>{4, 5}));
  PanelCall(p, "DVSetPage#I", {7});
  EXPECT_EQ(p.DataView->GetPage(), 7u);
  PanelCall(p, "DVPlay#", {});
  PanelCall(p, "DVPlayRepeat#", {});
  PanelCall(p, "DVStop#", {});
  EXPECT_NE(PanelJournal(p.DataView).find("play 1\nplay 3\nplay 0\n"), std::string::npos) << PanelJournal(p.DataView);
  p.SetSelect(true);
  EXPECT_TRUE(PanelJournalHas(p.DataView, "command 584"));
  p.Done();

  // The text view has neither pages nor positions set from outside.
  TPanelSource t;
  CPanel q;
  ASSERT_TRUE(t.Read(q, "dv_page = 3; dv_file = " + d.Quoted("note.txt") + ";", &message)) << message;
  ASSERT_NE(q.DataView, nullptr);
  EXPECT_FALSE(q.NeedsTiming());
  PanelCall(q, "DVSetPos#II", {4, 5});
  EXPECT_EQ(q.DataView->LogPos, (vdata::TLogCoord{0, 0}));
  EXPECT_EQ(PanelCall(q, "DVGetPos#&I&I", {9, 9}), (std::vector<double>{0, 0}));
  EXPECT_EQ(PanelCall(q, "DVGetPage#&I", {9}), std::vector<double>{0});
  q.Done();
  // Without a DataView a panel needs no activations for them.
  CPanel bare;
  EXPECT_FALSE(bare.NeedsTiming());
}

// The core's tidy_bitmaps setting is passed on to a new DataView.
TEST(PanelTest, TidyBitmapsReachTheDataView) {
  TPanelDocuments d;
  const qk::BYTE saved = qk_main::TidyBitmaps;
  for (qk::BYTE tidy : {qk::BYTE(0), qk::BYTE(1)}) {
    qk_main::TidyBitmaps = tidy;
    TPanelSource s;
    CPanel p;
    std::string message;
    ASSERT_TRUE(s.Read(p, "dither_bitmaps; dv_file = " + d.Quoted("data.ts2") + ";", &message)) << message;
    ASSERT_NE(p.DataView, nullptr);
    EXPECT_EQ(PanelJournalHas(p.DataView, "command 579"), tidy != 0);
    EXPECT_FALSE(PanelJournalHas(p.DataView, "command 578"));  // dithering is for images only
    p.Done();
  }
  qk_main::TidyBitmaps = saved;
}

}  // namespace
