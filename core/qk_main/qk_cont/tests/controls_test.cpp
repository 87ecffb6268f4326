// Panel controls, rendered headless and saved as PNG: untouched they look
// exactly like the framework's controls, with contexts set the contexts'
// colours appear; the count box reads its text as a number; the icon
// button tells its owner about presses and releases; list and combo boxes
// hand their contexts on.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../../platform/views/tests/golden_files.h"
#include "qk_cont/controls.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

// A window on a background holding one control at (8, 8) in a body view
// that records the broadcasts it gets.
class CControlOwner : public view::CNodeView {
 public:
  std::vector<std::uint32_t> Broadcasts;
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e && e->Kind == vcore::evBroadcast) Broadcasts.push_back(e->Code);
    view::CNodeView::ReceiveEvent(e);
  }
};

struct TControlHost {
  view::CBackground bg;
  vwin::CWindow win;
  CControlOwner body;
  view::CView* control = nullptr;
  explicit TControlHost(view::CView* c) : control(c) {
    qk_cont::Init_();
    win.Init(vcore::TRect{0, 0, 220, 120}, vwin::wsTitle | vwin::wsFrame, "Panel");
    std::int32_t w = 0, h = 0;
    win.GetClientSize(w, h);
    body.Init(vcore::TRect{0, 0, w, h});
    win.Register(&body);
    body.Register(control);
    bg.Register(&win);
  }
  ~TControlHost() {
    body.Forget(control);
    control->Done();
    delete control;
    win.Done();
  }
  // The window's picture, compared with its golden.
  QImage Png(const std::string& name) {
    const QImage image = vtest::WindowImage(&win);
    ExpectGolden("controls_" + name, image, 48, 0.03);
    return image;
  }
};

// How many pixels of the picture have the colour (a COLORREF, 0x00BBGGRR).
int PixelsOf(const QImage& image, vgr::TColor color) {
  const QRgb want = qRgb(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
  return n;
}

constexpr vgr::TColor kControlRed = 0x0000FF;
constexpr vgr::TColor kControlGreen = 0x00FF00;

// A context of a kind with its ink and paper in one colour.
vgr::TGContext ColouredContext(std::uint32_t kind, vgr::TColor colour) {
  vgr::TGContext gc = *vcore::GCArray(kind);
  gc.InkColor = gc.PaperColor = gc.TextColor = colour;
  return gc;
}

struct TLookPair {
  const char* Name;
  std::function<view::CView*(bool qk)> Make;
};

template <class Plain, class QK>
view::CView* MakeEither(bool qk) {
  return qk ? static_cast<view::CView*>(new QK) : static_cast<view::CView*>(new Plain);
}

TEST(PanelControls, UntouchedControlsLookLikeTheFrameworksOwn) {
  const vcore::TRect r{8, 8, 160, 40};
  const TLookPair pairs[] = {
      {"value_bar",
       [&](bool qk) {
         auto* v = static_cast<vcont::CValueBar*>(MakeEither<vcont::CValueBar, qk_cont::CQKValueBar>(qk));
         v->Init(r, 0, 100, false);
         v->SetValue(40);
         return v;
       }},
      {"count_box",
       [&](bool qk) {
         auto* v = static_cast<vcont::CCountBox*>(MakeEither<vcont::CCountBox, qk_cont::CQKCountBox>(qk));
         v->Init(vcore::TRect{8, 8, 80, 22}, 31, "12.5");
         return v;
       }},
      {"check_box",
       [&](bool qk) {
         auto* v = static_cast<vcont::CCheckBox*>(MakeEither<vcont::CCheckBox, qk_cont::CQKCheckBox>(qk));
         v->Init(r, "Motor", true);
         return v;
       }},
      {"radio_button",
       [&](bool qk) {
         auto* v = static_cast<vcont::CRadioButton*>(MakeEither<vcont::CRadioButton, qk_cont::CQKRadioButton>(qk));
         v->Init(r, "Ventil", false);
         return v;
       }},
      {"edit_box",
       [&](bool qk) {
         auto* v = static_cast<vcont::CEditBox*>(MakeEither<vcont::CEditBox, qk_cont::CQKEditBox>(qk));
         v->Init(vcore::TRect{8, 8, 120, 22}, 40, "Teplota");
         return v;
       }},
      {"list_box",
       [&](bool qk) {
         auto* v = static_cast<vcont::CListBox*>(MakeEither<vcont::CListBox, qk_cont::CQKListBox>(qk));
         v->Init(vcore::TRect{8, 8, 120, 70});
         v->AddString("jedna");
         v->AddString("dva");
         v->SetSel(1);
         return v;
       }},
      {"combo_box",
       [&](bool qk) {
         auto* v = static_cast<vcont::CComboBox*>(MakeEither<vcont::CComboBox, qk_cont::CQKComboBox>(qk));
         v->Init(vcore::TRect{8, 8, 120, 22}, vcont::CComboBox::kListOnly | 1);
         v->AddString("jedna");
         v->SetSel(0);
         return v;
       }},
      {"tool_button",
       [&](bool qk) {
         auto* v = static_cast<vtool::CToolButton*>(MakeEither<vtool::CToolButton, qk_cont::CQKToolButton>(qk));
         v->Init(vcore::TRect{8, 8, 24, 22}, nullptr, nullptr, 7, "");
         v->SetChecked(true);
         return v;
       }},
  };
  for (const TLookPair& p : pairs) {
    QImage plain, panel;
    {
      TControlHost h(p.Make(false));
      plain = h.Png(std::string(p.Name) + "_framework");
    }
    {
      TControlHost h(p.Make(true));
      panel = h.Png(std::string(p.Name) + "_panel");
    }
    ASSERT_FALSE(plain.isNull()) << p.Name;
    EXPECT_TRUE(vtest::SameImage(plain, panel)) << p.Name;
  }
}

TEST(PanelControls, SetContextsColourTheirParts) {
  qk_cont::Init_();
  vgr::TGContext bar = ColouredContext(vcont::gckBar, kControlRed);
  vgr::TGContext thumb = ColouredContext(vcont::gckThumb, kControlGreen);
  auto* v = new qk_cont::CQKValueBar;
  v->Contexts[qk_cont::CQKValueBar::slBar] = &bar;
  v->Contexts[qk_cont::CQKValueBar::slThumb] = &thumb;
  v->Init(vcore::TRect{8, 8, 160, 40}, 0, 100, false);
  v->SetValue(50);
  TControlHost h(v);
  const QImage image = h.Png("value_bar_coloured");
  EXPECT_GT(PixelsOf(image, kControlRed), 20);
  EXPECT_GT(PixelsOf(image, kControlGreen), 20);
  // Kinds outside the table stay the framework's.
  EXPECT_EQ(v->GetPGContext(vcont::gckField), vcore::GCArray(vcont::gckField));

  vgr::TGContext items = ColouredContext(vcont::gckList, kControlRed);
  auto* list = new qk_cont::CQKListBox;
  list->Contexts[qk_cont::CQKListBox::slItems] = &items;
  list->Init(vcore::TRect{8, 8, 120, 70});
  list->AddString("jedna");
  TControlHost lh(list);
  EXPECT_GT(PixelsOf(lh.Png("list_box_coloured"), kControlRed), 20);
  auto* pane = dynamic_cast<qk_cont::CQKListPane*>(list->Pane);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->Contexts[qk_cont::CQKListPane::slItems], &items);
  EXPECT_EQ(pane->GetPGContext(vcont::gckField), &items);  // the pane's 13 and 26 slot
}

TEST(PanelControls, ComboBoxHandsItsContextsToItsList) {
  qk_cont::Init_();
  vgr::TGContext items = ColouredContext(vcont::gckList, kControlRed);
  vgr::TGContext selected = ColouredContext(vcont::gckSelected, kControlGreen);
  auto* combo = new qk_cont::CQKComboBox;
  combo->Contexts[qk_cont::CQKComboBox::slItems] = &items;
  combo->Contexts[qk_cont::CQKComboBox::slSelected] = &selected;
  combo->Init(vcore::TRect{8, 8, 120, 22});
  TControlHost h(combo);
  auto* list = dynamic_cast<qk_cont::CQKListBox*>(combo->List);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetPGContext(vcont::gckList), &items);
  EXPECT_EQ(list->GetPGContext(vcont::gckSelected), &selected);
  EXPECT_EQ(combo->GetPGContext(vcont::gckField), &selected);
  combo->AddString("jedna");
  combo->ListUpdated();
  ASSERT_NE(list->Pane, nullptr);
  EXPECT_EQ(list->Pane->PGContext, &selected);
  list->Pane->PGContext = nullptr;  // the context is the test's, not the pane's
}

TEST(PanelControls, CountBoxTextMustBeANumber) {
  qk_cont::Init_();
  const struct {
    const char* Text;
    bool Valid;
  } cases[] = {{"1.5e3", true}, {"-12", true}, {"0.25", true}, {"abc", false}, {"12x", false}};
  for (const auto& c : cases) {
    qk_cont::CQKCountBox box;
    box.Init(vcore::TRect{0, 0, 80, 22}, 40, c.Text);
    EXPECT_EQ(box.ValidateText(), c.Valid) << '"' << c.Text << '"';
    box.Done();
  }
}

TEST(PanelControls, IconButtonTellsItsOwnerPressReleaseAndClick) {
  auto* button = new qk_cont::CQKIconButton;
  button->Init(vcore::TRect{8, 8, 24, 22}, nullptr, nullptr, 7, "");
  EXPECT_TRUE(button->Options & view::ofSelectable);
  TControlHost h(button);
  std::int32_t x = 10, y = 10;
  button->ConvertToAbs(x, y);
  vtest::Click(&h.win, x - h.win.Rect.x, y - h.win.Rect.y);
  EXPECT_EQ(h.body.Broadcasts, (std::vector<std::uint32_t>{qk_cont::cmIconButtonPressed,
                                                             qk_cont::cmIconButtonReleased, 7}));
}

// Selected, the icon button shows the push button's focus: the dotted mark
// lies inside its frame (3 pixels in), not on its edge.
TEST(PanelControls, IconButtonMarksItsSelectionAsAPushButton) {
  auto* button = new qk_cont::CQKIconButton;
  constexpr std::int32_t kW = 40, kH = 22, kInset = 3;
  button->Init(vcore::TRect{8, 8, kW, kH}, nullptr, nullptr, 7, "");
  TControlHost h(button);
  std::int32_t x0 = 0, y0 = 0;
  button->ConvertToAbs(x0, y0);
  x0 -= h.win.Rect.x;
  y0 -= h.win.Rect.y;
  const QImage plain = vtest::WindowImage(&h.win);
  button->Select();
  ASSERT_TRUE(button->IsSelected());
  const QImage selected = vtest::WindowImage(&h.win);
  ASSERT_EQ(plain.size(), selected.size());
  auto changed = [&](std::int32_t x, std::int32_t y) {
    return (plain.pixel(x0 + x, y0 + y) & 0xFFFFFF) != (selected.pixel(x0 + x, y0 + y) & 0xFFFFFF);
  };
  int insideMark = 0;
  for (std::int32_t y = kInset; y < kH - kInset; ++y) insideMark += changed(kInset, y) || changed(kW - 1 - kInset, y);
  EXPECT_GT(insideMark, 0) << "no focus mark inside the frame";
}

}  // namespace
