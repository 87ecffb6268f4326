// Golden pictures: a window holding each control with the stock contexts
// and with overriding contexts of every kind the controls ask for; a window
// with a menu bar and a tool box with icons, checked and disabled items;
// and a tabbed window of rows of labels and values.
#include "golden_files.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vmenu.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;
using vcore::TRect;

namespace looks_tests {

constexpr std::uint32_t kGauge = 1001;  // test icons the build embeds
constexpr std::uint32_t kArrow = 1002;
// Both the table size and the bound checked in Panel::GetPGContext, so a table has one slot for
// each stock context kind.
constexpr std::uint32_t kKinds = vcore::kStockContextCount;
constexpr int kTextTolerance = 48;       // channel difference for anti-aliased glyph edges
// Goes with kTextTolerance into each ExpectGolden call, since glyph edges may differ slightly. The
// SameImage comparisons take neither value.
constexpr double kTextShare = 0.02;

// The contexts a panel gives its controls, by kind (null: the control's own).
using ContextTable = std::array<vgr::TGContext*, kKinds>;

// A control whose class answers GetPGContext from a table, as the panel
// controls of instruments do.
template <class Base>
class Panel : public Base {
 public:
  // The table is kept by pointer, not copied, so it must outlive the control. A null table gives
  // the control its stock look.
  explicit Panel(const ContextTable* table) : table_(table) {}
  vgr::TGContext* GetPGContext(std::uint32_t kind) override {
    // The order of the tests matters: the table may be null, and kind must be in range before it
    // indexes the array. A kind with an empty slot falls through to the base class, so a table may
    // override just some kinds.
    if (table_ && kind < kKinds && (*table_)[kind]) return (*table_)[kind];
    return Base::GetPGContext(kind);
  }

 private:
  const ContextTable* table_;
};

// One panel look: a context for each kind the controls use.
struct PanelLook {
  // Owns the contexts, while table holds plain pointers to them. Because each context is allocated
  // separately, growth of this vector leaves those pointers valid.
  std::vector<std::unique_ptr<vgr::TGContext>> owned;
  // The braces set each slot to null, which Panel reads as "use the control's own context" for
  // kinds missing from the list below.
  ContextTable table{};
  PanelLook() {
    struct Kind {
      std::uint32_t kind;
      vgr::TColor paper, text;
    } kinds[] = {
        {view::gckDefault, vgr::MakeRGB(0, 0, 96), vgr::MakeRGB(255, 255, 0)},
        {vcont::gckList, vgr::MakeRGB(0, 64, 0), vgr::MakeRGB(200, 255, 200)},
        {vcont::gckDropFrame, vgr::MakeRGB(96, 0, 0), vgr::MakeRGB(255, 200, 200)},
        {vcont::gckRadio, vgr::MakeRGB(40, 40, 40), vgr::MakeRGB(0, 255, 255)},
        {vcont::gckRadioPressed, vgr::MakeRGB(80, 80, 80), vgr::MakeRGB(0, 255, 255)},
        {vcont::gckCheck, vgr::MakeRGB(60, 0, 60), vgr::MakeRGB(255, 160, 255)},
        {vcont::gckCheckPressed, vgr::MakeRGB(120, 0, 120), vgr::MakeRGB(255, 160, 255)},
        {vcont::gckToolButton, vgr::MakeRGB(0, 80, 80), vgr::MakeRGB(255, 255, 255)},
        {vcont::gckToolButtonPressed, vgr::MakeRGB(0, 140, 140), vgr::MakeRGB(255, 255, 255)},
        {vcont::gckField, vgr::MakeRGB(255, 240, 200), vgr::MakeRGB(120, 0, 0)},
        {vcont::gckSelected, vgr::MakeRGB(255, 128, 0), vgr::MakeRGB(0, 0, 0)},
        {vcont::gckRaised, vgr::MakeRGB(120, 120, 0), vgr::MakeRGB(0, 0, 0)},
        {vcont::gckRaisedPressed, vgr::MakeRGB(180, 180, 0), vgr::MakeRGB(0, 0, 0)},
        {vcont::gckBar, vgr::MakeRGB(0, 200, 0), vgr::MakeRGB(0, 0, 0)},
        {vcont::gckThumb, vgr::MakeRGB(200, 0, 0), vgr::MakeRGB(255, 255, 255)},
    };
    for (const Kind& k : kinds) {
      // Copies the stock context, so that fields not set below keep their stock values and the
      // shared context itself stays unchanged. Writing through GCArray directly would recolour the
      // stock look too, which the last part of the first test would catch.
      auto gc = std::make_unique<vgr::TGContext>(*vcore::GCArray(k.kind));
      gc->PaperColor = k.paper;
      gc->TextColor = k.text;
      gc->InkColor = k.text;
      gc->TShadow = vgr::MakeRGB(255, 255, 255);
      gc->BShadow = vgr::MakeRGB(0, 0, 0);
      vgr::UpdateShadowAltColors(gc.get());
      // The plain pointer has to be taken before the move on the next line, which leaves gc null.
      // The index is not checked here, so each kind in the list must be below kKinds.
      table[k.kind] = gc.get();
      owned.push_back(std::move(gc));
    }
  }
};

// A list box and a combo box whose parts take the panel's contexts, made
// the way the panel controls make them (before the framework's own).
class PanelListBox : public Panel<vcont::CListBox> {
 public:
  using Panel::Panel;
  // Takes the place of the inherited constructor with the same parameter, because the table must
  // also be remembered here for the pane: Panel's own copy is private.
  explicit PanelListBox(const ContextTable* t) : Panel(t), table_(t) {}
  void CreateListBox() override {
    // Creates the pane only when there is none yet. The base method keeps a pane it finds, so
    // making one here is how the list's items come to use the panel's contexts as well as its
    // frame.
    if (!Pane) {
      Pane = new Panel<vcont::CListPane>(table_);
      Pane->Init(TRect{});
      RegisterFirst(Pane);
    }
    // Still needed after the pane is made: the pane was given an empty rectangle above, and the
    // base method lays it inside the frame.
    vcont::CListBox::CreateListBox();
  }

 private:
  const ContextTable* table_;
};

// A window holding one control of each kind.
struct Gallery {
  vwin::CWindow win;
  view::CDBNodeView body{};
  // Owns the controls, including those registered in the button group. The window tree refers to
  // them by plain pointers, so they may be destroyed only after win.Done().
  std::vector<std::unique_ptr<view::CView>> views;
  // The icons are loaded by member initialisers, before the constructor body hands them to
  // controls, and are released in the destructor.
  vgr::TIcon gauge = vgr::InitResIconNum(nullptr, kGauge);
  vgr::TIcon arrow = vgr::InitResIconNum(nullptr, kArrow);
  vgr::TIcon greyArrow = vgr::InitGrayResIconNum(nullptr, kArrow);
  // This pointer and check are borrowed from views, so that the test can find where these two
  // controls lie in the picture.
  vcont::CListBox* listBox = nullptr;
  vcont::CCheckBox* check = nullptr;

  // Makes a control that answers from the table and stores it in views. The caller still has to
  // call Init. The returned pointer stays valid as views grows, since only the owning pointers
  // move.
  template <class T>
  T* Add(const ContextTable* t) {
    auto v = std::make_unique<Panel<T>>(t);
    T* raw = v.get();
    views.push_back(std::move(v));
    return raw;
  }

  explicit Gallery(const ContextTable* t) {
    win.Init(TRect{0, 0, 480, 330}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "Ovládací prvky"_cz);
    std::int32_t w = 0, h = 0;
    win.GetClientSize(w, h);
    // The body fills the client area from its origin, so a control's rectangle in the body is also
    // its position in the client area. The pixel checks rely on this.
    body.Init(TRect{0, 0, w, h});
    win.Register(&body);

    auto* button = Add<vcont::CButton>(t);
    button->Init(TRect{8, 8, 80, 24}, "Tlačítko"_cz, vcore::cmOK, true);
    auto* toggle = Add<vcont::CToggleButton>(t);
    toggle->Init(TRect{96, 8, 80, 24}, "Přepínač"_cz, true);
    auto* icon = Add<vcont::CIconButton>(t);
    icon->Init(TRect{184, 8, 80, 24}, gauge, nullptr, "Ikona", 900);
    check = Add<vcont::CCheckBox>(t);
    check->Init(TRect{8, 40, 120, 18}, "Zaškrtnutí"_cz, true);
    auto* radio = Add<vcont::CRadioButton>(t);
    radio->Init(TRect{136, 40, 120, 18}, "Volba", true);
    auto* label = Add<vcont::CStaticText>(t);
    label->Init(TRect{8, 64, 120, 18}, "Statický text"_cz);
    auto* edit = Add<vcont::CEditBox>(t);
    edit->Init(TRect{136, 64, 128, 20}, 40, "Úprava"_cz);
    auto* combo = Add<vcont::CComboBox>(t);
    // Made directly, not through Add, because Add would wrap a plain CListBox and its pane would
    // not get the table. It also stays out of views, since a second owner would delete it twice.
    auto* list = new PanelListBox(t);
    combo->List = list;  // made before the framework's own, as panels do; the combo owns it
    list->Init(TRect{});
    // As the list tests show, 0x70001 makes a list-only combo box, which displays its selected
    // item, and 0x10001, used below, an editable one with a text of its own.
    combo->Init(TRect{8, 90, 120, 20}, 0x70001);
    combo->AddString("První"_cz, gauge);
    combo->AddString("Druhá"_cz);
    combo->SetSel(0);
    auto* editable = Add<vcont::CComboBox>(t);
    editable->Init(TRect{136, 90, 128, 20}, 0x10001);
    editable->SetText("Psaný"_cz);
    listBox = new PanelListBox(t);
    // Unlike the combo's list, this box has no other owner, so views takes it. It was made without
    // Add for the same reason: its pane needs the table.
    views.emplace_back(listBox);
    listBox->Init(TRect{8, 118, 120, 70});
    listBox->AddString("Řádek 1"_cz, arrow);
    listBox->AddString("Řádek 2"_cz);
    listBox->AddString("Řádek 3"_cz);
    // Items count from 0 here, so this selects the second line. The pixel checks expect the
    // selection's colour in exactly that row.
    listBox->SetSel(1);
    auto* text = Add<vcont::CTextBox>(t);
    text->Init(TRect{136, 118, 128, 70}, 200, "Víceřádkový text\nv rámečku"_cz);
    auto* counts = Add<vcont::CIntegerCountBox>(t);
    counts->Init(TRect{8, 196, 80, 20}, 42, 0, 100);
    auto* reals = Add<vcont::CRealCountBox>(t);
    reals->Init(TRect{96, 196, 80, 20}, 3.5, 0, 10, 0.5, 2);
    auto* colour = Add<vcolor::CColorBox>(t);
    colour->Init(TRect{184, 196, 40, 20}, vgr::MakeRGB(200, 30, 30));
    auto* meter = Add<vcont::CBarMeter>(t);
    meter->Init(TRect{8, 224, 256, 20}, 100);
    meter->SetValue(40);
    meter->SetLabel("Překlad 40 %"_cz);
    auto* value = Add<vcont::CValueBar>(t);
    value->Init(TRect{8, 252, 256, 20}, 0, 100, false);
    value->SetValue(70);
    auto* line = Add<vcont::CShadedLine>(t);
    line->Init(TRect{8, 276, 256, 6});
    auto* paragraph = Add<vcont::CParagraphText>(t);
    paragraph->Init(TRect{272, 8, 190, 60}, "Odstavec textu zalomený podle šířky ovládacího prvku."_cz);
    auto* iconView = Add<vcont::CIconView>(t);
    iconView->Init(TRect{272, 72, 24, 24}, gauge);
    auto* selectable = Add<vcont::CSelectableText>(t);
    selectable->Init(TRect{300, 74, 160, 20}, "Popis k poli"_cz, edit);
    auto* vbar = Add<vcont::CValueBar>(t);
    vbar->Init(TRect{440, 100, 20, 120}, 0, 10, true);
    vbar->SetValue(3);
    auto* tabs = Add<vcont::CTabListBox>(t);
    // The height of 66 is three items of 22, the height set on the next line.
    tabs->Init(TRect{272, 100, 160, 66});
    tabs->SetItemHeight(22);
    tabs->AddString("Záložka 1"_cz, gauge);
    tabs->AddString("Záložka 2"_cz, arrow);
    tabs->AddString("Záložka 3"_cz);
    tabs->SetSel(0);
    tabs->EnableItem(2, false);
    auto* group = Add<vcont::CButtonGroup>(t);
    group->Init(TRect{272, 176, 160, 60}, "Skupina");
    auto* g1 = Add<vcont::CCheckBox>(t);
    g1->Init(TRect{5, 15, 140, 18}, "První"_cz);
    auto* g2 = Add<vcont::CCheckBox>(t);
    g2->Init(TRect{5, 35, 140, 18}, "Druhá"_cz);
    group->Register(g1);
    group->Register(g2);
    // Bits follow the order of registration: bit 0 is g1 and bit 1 is g2, so 0x2 checks the second
    // box and leaves the first one clear.
    group->SetValue(0x2);
    auto* disabled = Add<vcont::CIconButton>(t);
    disabled->Init(TRect{272, 244, 80, 24}, arrow, greyArrow, "Šipka"_cz, 901);
    disabled->SetDisable(true);

    // Registers the controls in the order they were made. The two boxes of the group are in views
    // for ownership but belong to group, so they are left out by name as well as by the Owner
    // test; registered here too, they would have two parents.
    for (auto& v : views)
      if (!v->Owner && v.get() != g1 && v.get() != g2) body.Register(v.get());
  }
  ~Gallery() {
    // The order matters: the window is closed while its controls still exist, then the controls
    // go, and the icons they were given last. Without the explicit clear, views would be destroyed
    // after this body, when the icons are already released.
    win.Done();
    views.clear();
    vgr::DoneIcon(gauge);
    vgr::DoneIcon(arrow);
    vgr::DoneIcon(greyArrow);
  }
};

class Looks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(Looks, EachControlWithStockAndWithOverridingContexts) {
  // Declared outside the blocks below so that it outlives the three windows, each of which is
  // closed at the end of its block.
  view::CBackground bg;
  QImage stock, panel;
  {
    Gallery g(nullptr);
    bg.Register(&g.win);
    // Kept past this block as the reference for the exact comparison at the end of the test.
    stock = vtest::WindowImage(&g.win);
    ExpectGolden("controls_each_stock", stock, kTextTolerance, kTextShare);
  }
  // Declared before the gallery that uses it, so the table and its contexts outlive the controls
  // pointing to them.
  PanelLook look;
  {
    Gallery g(&look.table);
    bg.Register(&g.win);
    panel = vtest::WindowImage(&g.win);
    ExpectGolden("controls_each_panel", panel, kTextTolerance, kTextShare);
    // The panel's colours are where the parts are: the list's selected
    // item (27) and its other items (13), a check box (22) and a value
    // bar's thumb (34).
    vcont::CListBox* box = g.listBox;
    std::int32_t cx = 0, cy = 0;
    g.win.GetClientOffset(cx, cy);
    const std::int32_t ih = box->Pane->ItemHeight();
    // Takes client coordinates and adds the client offset, because the picture covers the whole
    // window. The mask drops the alpha byte, leaving red, green and blue.
    auto pixel = [&](std::int32_t x, std::int32_t y) { return panel.pixel(cx + x, cy + y) & 0xFFFFFF; };
    // Row 1 starts at ih, so ih + 1 lies just inside the selected row; with rows 16 high that is y
    // = 17. The x of 100 is meant to fall to the right of the short text, on plain paper.
    EXPECT_EQ(qRgb(255, 128, 0) & 0xFFFFFF, pixel(box->Rect.x + box->Pane->Rect.x + 100, box->Rect.y + box->Pane->Rect.y + ih + 1));
    // The three items fill rows 0 to 2, so 3 * ih + 2 lies below the last one, on the list's own
    // paper. With rows 16 high that is y = 50. The pane must be taller than this for the check to
    // hold.
    EXPECT_EQ(qRgb(0, 64, 0) & 0xFFFFFF, pixel(box->Rect.x + box->Pane->Rect.x + 100, box->Rect.y + box->Pane->Rect.y + 3 * ih + 2));
    // Near the top right corner, at (125, 42) in the client area. The box is checked, yet its
    // paper is expected from gckCheck, not gckCheckPressed.
    EXPECT_EQ(qRgb(60, 0, 60) & 0xFFFFFF, pixel(g.check->Rect.x + g.check->Rect.w - 3, g.check->Rect.y + 2));
  }
  // Nothing of the panel's look leaked into the stock contexts.
  {
    Gallery g(nullptr);
    bg.Register(&g.win);
    // An exact comparison with the first picture: a stock context changed by the panel look would
    // show up here as a different colour.
    EXPECT_TRUE(vtest::SameImage(stock, vtest::WindowImage(&g.win)));
  }
}

TEST_F(Looks, AMenuBarAndAToolBoxWithIconsCheckedAndDisabledItems) {
  view::CBackground bg;
  vgr::TIcon gauge = vgr::InitResIconNum(nullptr, kGauge), greyGauge = vgr::InitGrayResIconNum(nullptr, kGauge);
  vgr::TIcon arrow = vgr::InitResIconNum(nullptr, kArrow), greyArrow = vgr::InitGrayResIconNum(nullptr, kArrow);
  auto* file = new view::CPopUpMenu;
  file->AddItem("Nový"_cz, "Ctrl+N", 0, gauge, greyGauge, 192);
  auto* edit = new view::CPopUpMenu;
  edit->AddItem("Vložit"_cz, "Ctrl+V", 0, arrow, greyArrow, 211);
  view::CMenuBar bar;
  bar.AddMenu("Soubor"_cz, 0, nullptr, nullptr, file);
  bar.AddMenu("Úpravy"_cz, 0, nullptr, nullptr, edit);
  bar.AddItem("Nápověda"_cz, nullptr, 0, nullptr, nullptr, 600);
  // Items are addressed by their command number, the last argument of AddItem, not by position.
  bar.Disable(600);
  vtool::CToolBox tools;
  tools.Init(TRect{});
  tools.AddTool(gauge, greyGauge, 192, "Nový"_cz);
  tools.AddTool(arrow, greyArrow, 211, "Vložit"_cz);
  tools.AddSpace();
  tools.AddCheck(gauge, greyGauge, 1005, "Vkládání"_cz, true);
  tools.AddTool(arrow, greyArrow, 1010, "Odvolat"_cz);
  // Both disabled tools carry greyArrow as their second icon, while the gauge tools stay enabled,
  // so the picture shows normal and grey icons side by side.
  tools.Disable(211);
  tools.Disable(1010);
  vwin::CWindow win;
  // The bar and the tool box are filled before they are handed over, and are declared before win
  // so that they are destroyed after it.
  win.Init(TRect{0, 0, 260, 120}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Poznámky"_cz, &bar,
           &tools);
  bg.Register(&win);
  const QImage img = vtest::WindowImage(&win);
  ExpectGolden("menubar_toolbox", img, kTextTolerance, kTextShare);
  // The disabled tool shows its grey icon: the picture differs from the
  // same box with the tool enabled.
  tools.Enable(211);
  // Only command 211 was enabled again, so that one tool must account for the difference; 1010 is
  // still disabled.
  EXPECT_FALSE(vtest::SameImage(img, vtest::WindowImage(&win)));
  win.Done();
  for (vgr::TIcon* i : {&gauge, &greyGauge, &arrow, &greyArrow}) vgr::DoneIcon(*i);
}

// A tabbed window laid out as a status window of four pages of rows: a
// label, a value column at 195 (75 wide) and one at 280 (45 wide), groups
// of rows separated by shaded lines, a combo box on the pages after the
// first.
struct StatusPage {
  view::CNodeView page;
  std::vector<std::unique_ptr<view::CView>> views;
  // Unlike Gallery::Add, this uses the plain class with stock contexts and registers the control
  // at once, before the caller's Init gives it a rectangle.
  template <class T>
  T* Add() {
    auto v = std::make_unique<T>();
    T* raw = v.get();
    views.push_back(std::move(v));
    page.Register(raw);
    return raw;
  }
  void Row(std::int32_t y, const std::string& label, const char* value, const char* share) {
    Add<vcont::CStaticText>()->Init(TRect{8, y, 185, 18}, label.c_str());
    Add<vcont::CStaticText>()->Init(TRect{195, y, 75, 18}, value);
    Add<vcont::CStaticText>()->Init(TRect{280, y, 45, 18}, share);
  }
};

TEST_F(Looks, ATabbedWindowOfRowsOfLabelsAndValues) {
  view::CBackground bg;
  vgr::TIcon gauge = vgr::InitResIconNum(nullptr, kGauge), arrow = vgr::InitResIconNum(nullptr, kArrow);
  vwin::CWindow win;
  win.Init(TRect{0, 0, 350, 485}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Časování - demo.qk"_cz);
  std::int32_t w = 0, h = 0;
  win.GetClientSize(w, h);
  vtab::CTab tabs;
  tabs.Init(TRect{0, 0, w, h}, vtab::tfTop | vtab::tfLeft);
  win.Register(&tabs);
  // Declared after win and tabs, so the pages are destroyed before them. This is why win.Done() is
  // called explicitly while the pages still exist.
  StatusPage pages[4];
  const std::string titles[] = {"Časování"_cz, "Komunikace"_cz, "Elementy"_cz, "Přístroje"_cz};
  vcont::CComboBox* combo = nullptr;
  for (int p = 0; p < 4; ++p) {
    pages[p].page.Init(TRect{});
    // Even pages get the gauge and odd ones the arrow, so neighbouring tabs differ in icon as well
    // as in title.
    tabs.AddTab(titles[p].c_str(), p % 2 ? arrow : gauge, nullptr, &pages[p].page);
  }
  for (int p = 0; p < 4; ++p) {
    StatusPage& s = pages[p];
    std::int32_t y = 8;
    // The first page has no combo box. On the others it takes 20 pixels and a gap of 8, so all
    // that follows sits 28 lower: the headings are at 36 instead of 8.
    if (p > 0) {
      combo = s.Add<vcont::CComboBox>();
      combo->Init(TRect{8, y, 300, 20}, 0x70001);
      combo->AddString("Modbus");
      combo->SetSel(0);
      y += 28;
    }
    s.Add<vcont::CStaticText>()->Init(TRect{195, y, 75, 18}, "Čas [s]"_cz);
    s.Add<vcont::CStaticText>()->Init(TRect{280, y, 45, 18}, "%");
    y += 18;
    s.Row(y, "Čas od rozběhu aplikace"_cz, "12.345 s", "100.00");
    y += 18;
    s.Row(y, "Dosažený čas aplikace"_cz, "12.300 s", "99.64");
    y += 18;
    // On the first page the headings are at 8 and the rows at 26 and 44, so y is 62 here and the
    // line is drawn at 66. The next group then starts at 89, with its second row at 107.
    s.Add<vcont::CShadedLine>()->Init(TRect{8, y + 4, 320, 6});
    y += 27;  // a group gap of one and a half rows
    s.Row(y, "Časové kroky"_cz, "0.0100", "1234");
    y += 18;
    s.Row(y, "Průměrná délka časového kroku"_cz, "0.85 ms", "8.50");
  }
  bg.Register(&win);
  const QImage first = vtest::WindowImage(&win);
  ExpectGolden("tabs_status_first", first, kTextTolerance, kTextShare);
  // Tabs count from 0, so this shows the second page, the first one with a combo box and the rows
  // moved down. The picture before it needed no SelectTab call.
  tabs.SelectTab(1);
  ExpectGolden("tabs_status_second", vtest::WindowImage(&win), kTextTolerance, kTextShare);
  // Closes the window before the icons its tabs were given are released.
  win.Done();
  vgr::DoneIcon(gauge);
  vgr::DoneIcon(arrow);
}

}  // namespace looks_tests
