// Panels of a whole application: the source text compiled through every
// phase by the real compiler with the core's own instrument manager, the
// module running on the kernel, its panels shown on the background and
// painted headless. Input comes as the user's would (RouteUserInput); the
// pictures are written as PNG and checked pixel by pixel at chosen points.
// The application's own procedures call the panels' procedures.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../../../platform/views/tests/golden_files.h"
#include "../../qk_comp/tests/module_services_double.h"
#include "../../qk_core/tests/core_fixture.h"
#include "../../qk_data/tests/data_fixture.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_expr/convert.h"
#include "qk_main/core.h"
#include "qk_panel/messages.h"
#include "qk_panel/panel.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/error_record.h"
#include "testkit/time_scale.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "views/view.h"
#include "views/vwin.h"
#include "w32/message.h"
#include "w32/sync.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_panel::CPanel;

// The module: its source from a buffer of its own, built to run.
class CPanelAppModule : public qk_test::CDataCompiler {
 public:
  CPanelAppModule() { PScheduler = nullptr; }
  ~CPanelAppModule() override { Clear(); }

  // Every phase up to the initialisation; the first message on failure.
  bool Build(const std::string& text, std::string& message) {
    text_ = text;
    source_.Init(text_.data(), DWORD(text_.size()));
    qk_vinst::TErrorRecord error;
    const char* phase = "data";
    bool ok = CompileData(error, qk_comp::kModeRunBuild, &source_, nullptr);
    if (ok) {
      RemapData();
      DataSatisfied();
      ok = (phase = "code", CompileCode(error)) && (phase = "remap", RemapCode(error)) &&
           (phase = "rpc", RemapRPC(error)) && (phase = "initialize", Initialize(error));
    }
    message = Errors.empty() ? std::string(error.Message) : Errors[0].Text;
    if (!ok || !Errors.empty()) {
      // The first message as the test checks it; every message for the log.
      std::string all = std::string(phase) + ": " + error.Message;
      for (const qk_test::TCompileMessage& m : Errors) all += "\n" + m.Name + ": " + m.Text;
      std::fprintf(stderr, "%s\n", all.c_str());
    }
    return ok && Errors.empty();
  }
  qk_def::TValue Value(const std::string& name) {
    qk_def::TValue v{};
    if (auto* e = dynamic_cast<qk_expr::CDataElement*>(Resolve(name)))
      e->GetValueIndex(v, qk_expr::kWholeElement, 0, nullptr);
    return v;
  }
  double Real(const std::string& name) {
    qk_def::TValue v = Value(name);
    const double r = qk_expr::ValueToLongReal(v);
    qk_def::DoneValue(&v);
    return r;
  }
  bool Boolean(const std::string& name) {
    qk_def::TValue v = Value(name);
    const bool b = qk_expr::ValueToBoolean(v) != 0;
    qk_def::DoneValue(&v);
    return b;
  }
  CPanel* Panel(const std::string& name) {
    qk_vinst::CInstrument* i = nullptr;
    return Administrator.GetFirstInstrumentByName(DWORD(name.size()), name.c_str(), i) ? dynamic_cast<CPanel*>(i)
                                                                                       : nullptr;
  }

 private:
  std::string text_;
  qk_comp::CLinkBuffer source_;
};

// The services of a module without drivers, over a kernel host of the tests.
class CPanelAppServices : public qk_test::CModuleServicesDouble {
 public:
  CPanelAppServices() : CModuleServicesDouble(&Host) {}
  qk_core_test::TTestHost Host;
};

class PanelApplication : public ::testing::Test {
 protected:
  view::CBackground background;
  qk_serv::CInstrumentManager manager;
  qk_serv::CInstrumentManager* savedManager = nullptr;
  CPanelAppServices services;
  CPanelAppModule module;
  bool built = false;
  bool running = false;

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    qk_panel::Init_();
    vdata::Init_();
    vdata::DataViewBase->Scan(QK_RUN_DIR);
    char error[qk_vinst::kErrorTextHigh + 1] = "", detail[qk_vinst::kErrorTextHigh + 1] = "";
    const std::string map = std::string(QK_TEST_DATA_DIR) + "/instr/builtin_only.ini";
    ASSERT_TRUE(manager.Init(sizeof error - 1, error, sizeof detail - 1, detail, DWORD(map.size()), map.c_str()))
        << error;
    qk_vinst::SetInstrumentManager(&manager);
    savedManager = qk_main::PInstrumentManager;
    qk_main::PInstrumentManager = &manager;
  }
  void TearDown() override {
    if (running) module.Stop(0);
    if (built) module.Finalize(0);
    module.Clear();
    qk_main::PInstrumentManager = savedManager;
    qk_vinst::SetInstrumentManager(nullptr);
    manager.DisposeData();
  }

  void Build(const std::string& text) {
    std::string message;
    built = module.Build(text, message);
    ASSERT_TRUE(built) << message;
  }
  void Run() {
    w32::SetEvent(view::IdleEvent);
    char text[256] = "";
    ASSERT_TRUE(module.Run(sizeof text - 1, text)) << text;
    running = true;
  }

  // Dispatches the kernel's and the framework's messages, idle between
  // them, until the condition holds or the time (scaled) is up.
  static bool PumpUntil(const std::function<bool()>& until, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(ms));
    while (std::chrono::steady_clock::now() < end) {
      w32::MSG msg{};
      bool any = false;
      while (w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_REMOVE)) {
        w32::DispatchMessageW(&msg);
        any = true;
      }
      view::ProcessPending();
      if (until()) return true;
      if (!any) {
        w32::SetEvent(view::IdleEvent);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    }
    return false;
  }

  // A press and release of the left button at a screen point.
  static void ClickAt(INT x, INT y) {
    vcore::TEvent down{vcore::evMouseDown, DWORD(x), y, vcore::mbLeft};
    EXPECT_TRUE(view::RouteUserInput(down)) << x << ", " << y;
    vcore::TEvent up{vcore::evMouseUp, DWORD(x), y, vcore::mbLeft};
    view::RouteUserInput(up);
  }
  static void Key(std::uint32_t code) {
    vcore::TEvent key{vcore::evKeyDown, code, 0, 0};
    EXPECT_TRUE(view::RouteUserInput(key));
  }

  // The top-level panel's picture, compared with its golden.
  static QImage Png(CPanel* top, const std::string& name) {
    const QImage image = vtest::WindowImage(top);
    ExpectGolden("application_" + name, image, 48, 0.03);
    return image;
  }
  // The colour (0x00BBGGRR) of a pixel of a picture.
  static vgr::TColor At(const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, y);
    return vgr::MakeRGB(std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)));
  }
};

constexpr vgr::TColor kAppRed = 0x0000FF;
constexpr vgr::TColor kAppBlue = 0xFF0000;

// Nested panels with active rectangles: a click into overlapping items
// selects the first, writes the others FALSE and calls OnIndex with its
// number; OnIndex colours the inner panel through its own procedure. A
// click outside every item writes nothing.
TEST_F(PanelApplication, ClicksIntoNestedPanelsRunTheApplicationsProcedures) {
  Build(
      "var\n"
      "  first : boolean {init_value = true};\n"
      "  second : boolean {init_value = true};\n"
      "  clicked : real {init_value = 0};\n"
      "end_var;\n"
      "instrument\n"
      "  panel main;\n"
      "    owner = background;\n"
      "    position = 0, 0, 200, 150;\n"
      "    colors; color = lred; end_colors;\n"
      "    item; rect = 10, 10, 40, 40; output = first; end_item;\n"
      "    item; rect = 30, 30, 40, 40; output = second; end_item;\n"
      "    procedure OnIndex(index : cardinal);\n"
      "    begin\n"
      "      clicked = index;\n"
      "      inner.SetColor(index + 8)\n"
      "    end_procedure;\n"
      "  end_panel;\n"
      "  panel inner;\n"
      "    owner = main;\n"
      "    position = 100, 20, 60, 50;\n"
      "    colors; color = lblue; end_colors;\n"
      "  end_panel;\n"
      "end_instrument;\n");
  CPanel* main = module.Panel("main");
  CPanel* inner = module.Panel("inner");
  ASSERT_TRUE(main && inner);
  EXPECT_EQ(inner->PVOwner, main);
  ASSERT_TRUE(main->IsVisible());

  const QImage before = Png(main, "nested_before");
  EXPECT_EQ(At(before, 5, 5), kAppRed);
  EXPECT_EQ(At(before, 120, 40), kAppBlue);
  EXPECT_EQ(At(before, 10, 10), kAppRed) << "the running application shows no item frames";

  // The hand over an item, the arrow elsewhere.
  vgr::SetStockMouse(vgr::smArrow);
  vcore::TEvent over{vcore::evMouseMove, 20, 20, 0};
  ASSERT_TRUE(view::RouteUserInput(over));
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smHand);
  vgr::SetStockMouse(vgr::smArrow);
  vcore::TEvent away{vcore::evMouseMove, 180, 130, 0};
  ASSERT_TRUE(view::RouteUserInput(away));
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);

  // Outside every item: nothing written, nothing called.
  ClickAt(180, 130);
  EXPECT_TRUE(module.Boolean("first"));
  EXPECT_TRUE(module.Boolean("second"));
  EXPECT_EQ(module.Real("clicked"), 0);

  // Into both items: the first wins.
  ClickAt(35, 35);
  EXPECT_TRUE(module.Boolean("first"));
  EXPECT_FALSE(module.Boolean("second"));
  EXPECT_EQ(module.Real("clicked"), 1);
  EXPECT_EQ(inner->Color, qk_panel::PanelIndexColors[9]);

  // Into the second alone.
  ClickAt(65, 65);
  EXPECT_FALSE(module.Boolean("first"));
  EXPECT_TRUE(module.Boolean("second"));
  EXPECT_EQ(module.Real("clicked"), 2);
  EXPECT_EQ(inner->Color, qk_panel::PanelIndexColors[10]);
  const QImage after = Png(main, "nested_after");
  EXPECT_EQ(At(after, 120, 40), vgr::TColor(qk_panel::PanelIndexColors[10]));
  EXPECT_EQ(At(after, 5, 5), kAppRed);
}

// A panel whose blink condition holds blinks on the kernel's rate: both
// phases painted, the blink colour and the plain one; when the condition
// no longer holds it stops in the plain colour.
TEST_F(PanelApplication, BlinkingPanelPaintsBothPhases) {
  Build(
      "var blinking : boolean {init_value = true}; end_var;\n"
      "instrument\n"
      "  panel lamp;\n"
      "    owner = background;\n"
      "    position = 0, 0, 80, 60;\n"
      "    timer = 0.1;\n"
      "    colors; color = lred; end_colors;\n"
      "    blink_colors; color = lblue; end_blink_colors;\n"
      "    blink_rate = quick;\n"
      "    blink = blinking;\n"
      "  end_panel;\n"
      "end_instrument;\n");
  CPanel* lamp = module.Panel("lamp");
  ASSERT_NE(lamp, nullptr);
  Run();
  auto blinkOn = [&] { return (lamp->StateFlags & qk_vinst::sfBlinkOn) != 0; };
  ASSERT_TRUE(PumpUntil(blinkOn)) << "never in the blink phase";
  const QImage on = Png(lamp, "blink_phase_on");
  EXPECT_EQ(At(on, 1, 1), kAppBlue);
  EXPECT_EQ(At(on, 79, 59), kAppBlue);
  ASSERT_TRUE(PumpUntil([&] { return !blinkOn(); })) << "never back in the plain phase";
  const QImage off = Png(lamp, "blink_phase_off");
  EXPECT_EQ(At(off, 1, 1), kAppRed);
  EXPECT_EQ(At(off, 79, 59), kAppRed);

  // The condition no longer holds: blinking ends in the plain colour.
  qk_def::TValue no{};
  qk_def::SetValueBoolean(&no, false);
  auto* element = dynamic_cast<qk_expr::CDataElement*>(module.Resolve("blinking"));
  ASSERT_NE(element, nullptr);
  ASSERT_TRUE(element->SetValueIndex(no, qk_expr::kWholeElement, 0, nullptr));
  ASSERT_TRUE(PumpUntil([&] { return !(lamp->StateFlags & qk_vinst::sfBlinking) && !blinkOn(); }));
  EXPECT_EQ(At(Png(lamp, "blink_stopped"), 40, 30), kAppRed);
}

// Normal, window-less and off-screen panels holding the same nested panels
// paint the same picture; StayOnTop called from the application's own
// procedure puts a panel in front.
TEST_F(PanelApplication, EveryModePaintsTheSamePicture) {
  std::string text = "instrument\n";
  const char* modes[] = {"normal", "window_less", "off_screen"};
  for (int m = 0; m < 3; ++m) {
    const std::string top = "top" + std::to_string(m);
    text += "  panel " + top + "; owner = background; position = " + std::to_string(m * 10) +
            ", 0, 120, 90; mode = " + modes[m] +
            "; colors; color = lred; end_colors;"
            " item; rect = 110, 0, 10, 10; end_item;"
            " procedure OnIndex(index : cardinal); begin " + top + ".StayOnTop(true) end_procedure;"
            " end_panel;\n"
            "  panel a" + std::to_string(m) + "; owner = " + top +
            "; position = 10, 10, 50, 40; colors; color = lblue; end_colors; end_panel;\n"
            "  panel b" + std::to_string(m) + "; owner = " + top +
            "; position = 30, 30, 50, 40; colors; color = lgreen; end_colors; end_panel;\n";
  }
  text += "end_instrument;\n";
  Build(text);
  std::vector<QImage> pictures;
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(modes[m]);
    CPanel* top = module.Panel("top" + std::to_string(m));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Mode, DWORD(m == 0 ? qk_panel::pmNormal : m == 1 ? qk_panel::pmWindowLess : qk_panel::pmOffScreen));
    pictures.push_back(Png(top, std::string("mode_") + modes[m]));
    const QImage& p = pictures.back();
    EXPECT_EQ(At(p, 5, 5) & 0xFFFFFFu, kAppRed);
    EXPECT_EQ(At(p, 15, 15), kAppBlue);
    EXPECT_EQ(At(p, 35, 35), kAppBlue);  // the first subordinate lies in front
    EXPECT_EQ(At(p, 75, 65), vgr::TColor(0x00FF00));
    EXPECT_EQ(At(p, 100, 80), kAppRed);
  }
  EXPECT_TRUE(vtest::SameImage(pictures[0], pictures[1]));
  EXPECT_TRUE(vtest::SameImage(pictures[0], pictures[2]));

  // The panels overlap, the first in front; a click where only the
  // hindmost lies runs its OnIndex, whose StayOnTop puts it in front.
  CPanel* hindmost = module.Panel("top2");
  ASSERT_NE(background.Children().front(), hindmost);
  ClickAt(135, 5);
  EXPECT_NE(hindmost->Options & view::ofStayOnTop, 0u);
  ASSERT_FALSE(background.Children().empty());
  EXPECT_EQ(background.Children().front(), hindmost);
}

// A panel whose background is a PNG picture: the image DataView of the
// run directory opens it and the panel shows its pixels in fill mode, the
// subordinate panel in front.
TEST_F(PanelApplication, APngBackgroundIsPaintedByTheImageView) {
  const std::string dir = ::testing::TempDir() + "qk_panel_app_png/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Four bands of colour, 120 x 80, shown in a panel of the same size.
  QImage picture(120, 80, QImage::Format_RGB32);
  const QRgb bands[] = {qRgb(200, 30, 30), qRgb(30, 160, 30), qRgb(30, 30, 200), qRgb(240, 220, 40)};
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) picture.setPixel(x, y, bands[(x / 30) % 4]);
  ASSERT_TRUE(picture.save(QString::fromStdString(dir + "bands.png"), "PNG"));
  Build(
      "instrument\n"
      "  panel plan;\n"
      "    owner = background;\n"
      "    position = 0, 0, 120, 80;\n"
      "    colors; color = lred; end_colors;\n"
      "    dv_file = '" + dir + "bands.png';\n"
      "  end_panel;\n"
      "  panel marker;\n"
      "    owner = plan;\n"
      "    position = 50, 50, 20, 20;\n"
      "    colors; color = lblue; end_colors;\n"
      "  end_panel;\n"
      "end_instrument;\n");
  CPanel* plan = module.Panel("plan");
  ASSERT_NE(plan, nullptr);
  ASSERT_NE(plan->DataView, nullptr) << "the run directory's image view opened the picture";
  const vdata::TStr3_ id = plan->DataView->GetDataId();
  EXPECT_EQ(std::string(id.data(), id.size()), ".IMG");
  const QImage shown = Png(plan, "png_background");
  for (const auto& [x, y] : {std::pair{5, 5}, std::pair{35, 70}, std::pair{65, 10}, std::pair{100, 40}})
    EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, picture.pixel(x, y) & 0xFFFFFF) << x << "," << y;
  EXPECT_EQ(At(shown, 60, 60), kAppBlue) << "the subordinate lies in front of the picture";
  std::filesystem::remove_all(dir);
}

// A folder with a document of the test DataView (".TS2", fifty lines).
struct TPanelAppDocument {
  std::string Dir = ::testing::TempDir() + "qk_panel_app_docs/";
  TPanelAppDocument() {
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    std::FILE* f = std::fopen((Dir + "lines.ts2").c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return;
    for (int i = 0; i < 50; ++i) std::fprintf(f, "line %d\n", i);
    std::fclose(f);
  }
  ~TPanelAppDocument() { std::filesystem::remove_all(Dir); }
};

// A DataView background in a container with a subordinate panel in front
// of it. The application's OnIndex sets and reads back the DataView's page
// and position through the panel's procedures; the scroll moves the
// subordinate with the picture (follow_scrollbars). The colour procedures
// change nothing behind the DataView. A second panel's page
// follows a dv_page expression while the module runs.
TEST_F(PanelApplication, DataViewBackgroundDrivenByTheApplication) {
  TPanelAppDocument doc;
  Build(
      "var\n"
      "  px : longint; py : longint; page : longint;\n"
      "  page_no : real {init_value = 3};\n"
      "end_var;\n"
      "instrument\n"
      "  panel plan;\n"
      "    owner = background;\n"
      "    position = 0, 0, 200, 160;\n"
      "    colors; color = lred; end_colors;\n"
      "    container; follow_scrollbars;\n"
      "    dv_id = 'TST'; dv_file = '" + doc.Dir + "lines.ts2';\n"
      "    item; rect = 150, 120, 40, 30; end_item;\n"
      "    procedure OnIndex(index : cardinal);\n"
      "    begin\n"
      "      plan.DVSetPage(5);\n"
      "      plan.DVGetPage(page);\n"
      "      plan.DVSetPos(0, 2);\n"
      "      plan.DVGetPos(px, py);\n"
      "      plan.SetColor(9);\n"
      "      plan.SetColor(1, 2, 3)\n"
      "    end_procedure;\n"
      "  end_panel;\n"
      "  panel marker;\n"
      "    owner = plan;\n"
      "    position = 20, 40, 30, 20;\n"
      "    colors; color = lblue; end_colors;\n"
      "  end_panel;\n"
      "  panel swapper;\n"
      "    owner = background;\n"
      "    position = 300, 200, 40, 40;\n"
      "    item; rect = 0, 0, 40, 40; end_item;\n"
      "    procedure OnIndex(index : cardinal); begin plan.DVNewType('TXT') end_procedure;\n"
      "  end_panel;\n"
      "  panel pager;\n"
      "    owner = background;\n"
      "    position = 300, 0, 100, 80;\n"
      "    timer = 0.1;\n"
      "    dv_file = '" + doc.Dir + "lines.ts2';\n"
      "    dv_page = page_no;\n"
      "  end_panel;\n"
      "end_instrument;\n");
  CPanel* plan = module.Panel("plan");
  CPanel* marker = module.Panel("marker");
  CPanel* pager = module.Panel("pager");
  ASSERT_TRUE(plan && marker && pager);
  ASSERT_NE(plan->Container, nullptr);
  ASSERT_NE(plan->DataView, nullptr);
  EXPECT_EQ(plan->Container->Children(), (std::vector<view::CView*>{marker, plan->DataView}));

  const QImage before = Png(plan, "dataview_before");
  EXPECT_EQ(At(before, 25, 45), kAppBlue);     // the subordinate in front
  EXPECT_NE(At(before, 100, 100), kAppRed);    // the DataView covers the panel's colour
  EXPECT_NE(At(before, 100, 100), kAppBlue);

  ClickAt(170, 135);
  EXPECT_EQ(module.Real("page"), 5);
  EXPECT_EQ(plan->DataView->GetPage(), 5u);
  EXPECT_EQ(module.Real("px"), 0);
  EXPECT_EQ(module.Real("py"), 2);
  EXPECT_EQ(plan->DataView->LogPos, (vdata::TLogCoord{0, 2}));
  EXPECT_EQ(plan->Color, kAppRed) << "the colour procedures do nothing behind a DataView";
  // The scroll bar takes the view two lines further: the subordinate moves
  // up with the picture.
  vcore::TEvent scroll{vcore::evBroadcast, vdata::cmScrollToY, 0, 4};
  plan->Container->ReceiveEvent(&scroll);
  EXPECT_EQ(plan->DataView->LogPos, (vdata::TLogCoord{0, 4}));
  EXPECT_LT(plan->ScrollY, 0);
  EXPECT_EQ(marker->Rect.y, 40 + plan->ScrollY);
  const QImage after = Png(plan, "dataview_after");
  EXPECT_EQ(At(after, 25, marker->Rect.y + 5), kAppBlue);
  EXPECT_NE(At(after, 25, 40 + 15), kAppBlue);

  // Another panel's procedure swaps the view's type: the subordinate stays
  // in front of the new one.
  vdata::CDataView* old = plan->DataView;
  ClickAt(310, 210);
  ASSERT_NE(plan->DataView, old);
  const vdata::TStr3_ id = plan->DataView->GetDataId();
  EXPECT_EQ(std::string(id.data(), id.size()), ".TXT");
  EXPECT_EQ(plan->Container->Children(), (std::vector<view::CView*>{marker, plan->DataView}));

  // The page expression is applied on the running module's activations.
  ASSERT_NE(pager->DataView, nullptr);
  Run();
  EXPECT_TRUE(PumpUntil([&] { return pager->DataView->GetPage() == 3u; })) << pager->DataView->GetPage();
}

// A panel in a window follows its minimize condition while the module
// runs: minimised when it holds, restored when it no longer does.
TEST_F(PanelApplication, MinimizeOfAPanelInAWindow) {
  Build(
      "var small : boolean {init_value = false}; end_var;\n"
      "instrument\n"
      "  window panel shown;\n"
      "    owner = background;\n"
      "    position = 0, 0, 200, 150;\n"
      "    timer = 0.1;\n"
      "    minimize = small;\n"
      "  end_panel;\n"
      "end_instrument;\n");
  CPanel* shown = module.Panel("shown");
  ASSERT_NE(shown, nullptr);
  auto* window = dynamic_cast<vwin::CWindow*>(shown->Owner);
  ASSERT_NE(window, nullptr);
  Run();
  auto setSmall = [&](bool on) {
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, on);
    auto* element = dynamic_cast<qk_expr::CDataElement*>(module.Resolve("small"));
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(element->SetValueIndex(v, qk_expr::kWholeElement, 0, nullptr));
  };
  EXPECT_EQ(window->WinState(), vwin::wstNormal);
  setSmall(true);
  EXPECT_TRUE(PumpUntil([&] { return window->WinState() == vwin::wstMinimized; }));
  setSmall(false);
  EXPECT_TRUE(PumpUntil([&] { return window->WinState() == vwin::wstNormal; }));
}

// A window-less panel refuses a subordinate in a window with its text;
// a normal panel takes it.
TEST_F(PanelApplication, WindowLessPanelRefusesAWindowedSubordinate) {
  std::string message;
  EXPECT_FALSE(module.Build(
      "instrument\n"
      "  panel flat; owner = background; position = 0, 0, 200, 150; mode = window_less; end_panel;\n"
      "  window panel boxed; owner = flat; position = 10, 10, 100, 80; end_panel;\n"
      "end_instrument;\n",
      message));
  EXPECT_EQ(message, qk_panel_::_Windowless_refuses_windows);
}

}  // namespace
