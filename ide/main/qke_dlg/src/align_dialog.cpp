// The align and arrange dialog: its layout on three pages with the order
// area and the count boxes, its initial state and reactions, storing into
// the align settings, and the one open dialog.
#include "qke_dlg/align_dialog.h"

#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "qke_com/com_ide.h"
#include "qke_com/icons.h"
#include "qke_dlg/options.h"
#include "qke_lay/settings.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vview.h"

using namespace qk::literals;

namespace qke_dlg {

namespace {

constexpr const char* kTitle = "Zarovnání objektů"_cz;
constexpr const char* kModeTexts[kAlignPages] = {"Zarovnat vodorovné pozice objektů"_cz,
                                                 "Zarovnat svislé pozice objektů"_cz,
                                                 "Zarovnat vodorovné i svislé velikosti objektů"_cz};
constexpr const char* kAlignText = "Zarovnat"_cz;
constexpr const char* kOrderText = "Vyrovnat objekty postupně v následujícím pořadí:"_cz;
constexpr const char* kOrderAuto = "automaticky"_cz;
constexpr const char* kOrderLeftRight = "zleva doprava"_cz;
constexpr const char* kOrderTopDown = "shora dolů"_cz;
constexpr const char* kPositionsToGrid = "Zarovnat pozice objektů do rastru"_cz;
constexpr const char* kSizesToGrid = "Zarovnat velikosti objektů do rastru"_cz;

struct TRow {
  std::uint32_t Bit;
  const char* Text;
  vgr::TIcon* Icon;
};
const TRow kRows[kAlignPages][6] = {
    {{alLeft, "Zarovnat k levému okraji vybíracího rámečku"_cz, &qke_bmp::piAlignHL},
     {alHCenter, "Zarovnat na střed vybíracího rámečku"_cz, &qke_bmp::piAlignHC},
     {alRight, "Zarovnat k pravému okraji vybíracího rámečku"_cz, &qke_bmp::piAlignHR},
     {alHByFrame, "Automaticky vyrovnat podle šířky vybíracího rámečku"_cz, &qke_bmp::piAlignHA1},
     {alHEqualSpacing, "Automaticky vyrovnat se stejnými rozestupy"_cz, &qke_bmp::piAlignHA2},
     {alHGivenSpacing, "Vyrovnat s následující velikostí rozestupů:"_cz, &qke_bmp::piAlignHA3}},
    {{alTop, "Zarovnat k hornímu okraji vybíracího rámečku"_cz, &qke_bmp::piAlignVT},
     {alVCenter, "Zarovnat na střed vybíracího rámečku"_cz, &qke_bmp::piAlignVC},
     {alBottom, "Zarovnat k dolnímu okraji vybíracího rámečku"_cz, &qke_bmp::piAlignVB},
     {alVByFrame, "Automaticky vyrovnat podle výšky vybíracího rámečku"_cz, &qke_bmp::piAlignVA1},
     {alVEqualSpacing, "Automaticky vyrovnat se stejnými rozestupy"_cz, &qke_bmp::piAlignVA2},
     {alVGivenSpacing, "Vyrovnat s následujícím rozestupem:"_cz, &qke_bmp::piAlignVA3}},
    {{alNarrowest, "Zarovnat šířky podle nejjužšího"_cz, &qke_bmp::piAlignHN},
     {alWidest, "Zarovnat šířky podle nejširšího"_cz, &qke_bmp::piAlignHW},
     {alGivenWidth, "Nastavit následující šířku objektů:"_cz, &qke_bmp::piAlignHS},
     {alLowest, "Zarovnat výšky podle nejnižšího"_cz, &qke_bmp::piAlignVL},
     {alHighest, "Zarovnat výšky podle nejvyššího"_cz, &qke_bmp::piAlignVD},
     {alGivenDepth, "Nastavit následující výšku objektů:"_cz, &qke_bmp::piAlignVS}},
};

// Design units (1/96 inch).
constexpr std::int32_t kModeX = 10, kModeY[kAlignPages] = {10, 32, 54};
constexpr std::int32_t kButtonX = 285, kAlignY = 10, kCloseY = 42, kButtonW = 80, kButtonH = 23;
constexpr std::int32_t kPageX = 8, kPageY = 73, kPageMarginW = 16, kPageMarginH = 80;
constexpr std::int32_t kRowH = 42, kIconX = 10, kRadioX = 60, kIconSide = 32;
constexpr std::int32_t kCountW = 60, kCountGap = 6, kCountH = 21;
constexpr std::int32_t kOrderX = 10, kOrderY = 275, kOrderMarginW = 22, kOrderH = 66;
constexpr std::int32_t kSizesCheckY = 296;
constexpr std::int32_t kRowsPerSizeGroup = 3;
constexpr std::uint32_t kStyle =
    vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsSizeable | vwin::wsToolWindow | vwin::wsHidden;
constexpr std::uint32_t kCountHigh = 11;


CAlignDialog* openDialog = nullptr;

// Frees closed dialogs after the event that closed them.
class CDisposer : public view::CEventHandler {
 public:
  void Later(CAlignDialog* d) {
    pending.push_back(d);
    MakeEvent(vcore::evBroadcast, 0);
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event == nullptr) return;
    std::vector<CAlignDialog*> now;
    now.swap(pending);
    for (CAlignDialog* d : now) delete d;
  }
  std::vector<CAlignDialog*> pending;
};
CDisposer& Disposer() {
  static CDisposer* d = new CDisposer;
  return *d;
}

}  // namespace

CAlignDialog::CAlignDialog(TAlignSettings& settings, const qke_lay::TLayoutSettings& layout,
                           view::CEventHandler* receiver)
    : Settings(settings), Receiver(receiver) {
  Build(layout);
}

CAlignDialog::~CAlignDialog() {
  for (view::CView* v : owned_) delete v;
}

TAlignOption* CAlignDialog::Option(std::uint32_t bit) {
  for (TAlignOption& o : Choices)
    if (o.Bit == bit) return &o;
  return nullptr;
}

std::int32_t CAlignDialog::PageOf(std::uint32_t bit) const {
  for (std::int32_t p = 0; p < std::int32_t(kAlignPages); ++p)
    for (const TRow& r : kRows[p])
      if (r.Bit == bit) return p;
  return -1;
}

void CAlignDialog::Build(const qke_lay::TLayoutSettings& layout) {
  const vcore::TRect size = DesignRect(0, 0, kAlignDialogW, kAlignDialogH);
  Init(vcore::TRect{0, 0, size.w, size.h}, kStyle, kTitle);
  const vcore::TRect least = DesignRect(0, 0, kAlignDialogMinW, kAlignDialogMinH);
  SetMinMaxSize(least.w, least.h, 0, 0);
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::DefaultIconHandle), static_cast<vgr::TIcon>(qk_main::DefaultIconHandleBig));
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  for (std::uint32_t p = 0; p < kAlignPages; ++p) {
    const vcore::TRect y = DesignRect(kModeX, kModeY[p], 0, 0);
    Mode[p].Init(vcore::TRect{y.x, y.y, 0, 0}, kModeTexts[p], WordTest(p, Settings.AlignMode));
    Register(&Mode[p]);
  }
  AlignButton.Init(DesignRect(kButtonX, kAlignY, kButtonW, kButtonH), kAlignText, kCmAlign, true);
  CloseButton.Init(DesignRect(kButtonX, kCloseY, kButtonW, kButtonH), vmsg_::_Close, kCmClose);
  Register(&AlignButton);
  Register(&CloseButton);
  const vcore::TRect page = DesignRect(kPageX, kPageY, 0, 0);
  const vcore::TRect margin = DesignRect(0, 0, kPageMarginW, kPageMarginH);
  for (std::uint32_t p = 0; p < kAlignPages; ++p) {
    Pages[p].Init(vcore::TRect{page.x, page.y, std::max(0, cw - margin.w), std::max(0, ch - margin.h)}, "");
    Register(&Pages[p]);
    Pages[p].Hide();
  }
  const std::int32_t rowH = DesignRect(0, 0, 0, kRowH).h;
  for (std::int32_t g = 0; g < 2; ++g) {
    SizeGroups[g].Init(vcore::TRect{0, g * kRowsPerSizeGroup * rowH, Pages[apSizes].Rect.w, kRowsPerSizeGroup * rowH});
    Pages[apSizes].Register(&SizeGroups[g]);
  }
  // The count boxes' ranges come from the layout editor's screen size.
  HDistance.Init(vcore::TRect{}, Settings.HDistance, -layout.ScreenWidth, layout.ScreenWidth);
  VDistance.Init(vcore::TRect{}, Settings.VDistance, -layout.ScreenDepth, layout.ScreenDepth);
  Width.Init(vcore::TRect{}, Settings.Width, 1, layout.ScreenWidth);
  Depth.Init(vcore::TRect{}, Settings.Depth, 1, layout.ScreenDepth);
  for (std::uint32_t p = 0; p < kAlignPages; ++p) {
    for (std::int32_t i = 0; i < 6; ++i) {
      const TRow& row = kRows[p][i];
      view::CNodeView* holder = &Pages[p];
      std::int32_t top = i * rowH;
      if (p == apSizes) {
        holder = &SizeGroups[i / kRowsPerSizeGroup];
        top = (i % kRowsPerSizeGroup) * rowH;
      }
      auto* icon = new vcont::CIconView;
      const vcore::TRect is = DesignRect(kIconX, 0, kIconSide, kIconSide);
      icon->Init(vcore::TRect{is.x, top + (rowH - is.h) / 2, is.w, is.h}, *row.Icon);
      holder->Register(icon);
      owned_.push_back(icon);
      auto* radio = new vcont::CRadioButton;
      radio->Init(vcore::TRect{}, row.Text, WordTest(row.Bit, Settings.AlignTo));
      radio->NewRect(vcore::TRect{DesignRect(kRadioX, 0, 0, 0).x, top + (rowH - radio->Rect.h) / 2, radio->Rect.w,
                                  radio->Rect.h});
      holder->Register(radio);
      owned_.push_back(radio);
      TAlignOption option{row.Bit, radio, nullptr};
      if (row.Bit == alHGivenSpacing) option.Count = &HDistance;
      if (row.Bit == alVGivenSpacing) option.Count = &VDistance;
      if (row.Bit == alGivenWidth) option.Count = &Width;
      if (row.Bit == alGivenDepth) option.Count = &Depth;
      if (option.Count != nullptr) {
        const vcore::TRect c = DesignRect(0, 0, kCountW, kCountH);
        option.Count->NewRect(vcore::TRect{radio->Rect.x + radio->Rect.w + DesignRect(kCountGap, 0, 0, 0).x,
                                           top + (rowH - c.h) / 2, c.w, c.h});
        holder->Register(option.Count);
        option.Count->SetDisable(!radio->Checked());
      }
      Choices.push_back(option);
    }
  }
  SizesToGrid.Init(vcore::TRect{}, kSizesToGrid, WordTest(alSizesToGrid, Settings.AlignTo));
  SizesToGrid.NewRect(vcore::TRect{DesignRect(kIconX, 0, 0, 0).x, DesignRect(0, kSizesCheckY, 0, 0).y, SizesToGrid.Rect.w,
                                   SizesToGrid.Rect.h});
  Pages[apSizes].Register(&SizesToGrid);
  // The order area (it lies on the position page in use).
  const vcore::TRect oa = DesignRect(kOrderX, kOrderY, 0, kOrderH);
  const std::int32_t ow = std::max(0, cw - DesignRect(kOrderMarginW, 0, 0, 0).x);
  OrderArea.Init(vcore::TRect{oa.x, oa.y, ow, oa.h});
  OrderText.Init(vcore::TRect{0, 0, ow, vgr::GetTextD(vgr::DefaultFont())}, kOrderText);
  OrderArea.Register(&OrderText);
  const bool leftRight = WordTest(alLeftToRight, Settings.AlignTo), topDown = WordTest(alTopToBottom, Settings.AlignTo);
  const std::int32_t third = ow / 3, radioY = OrderText.Rect.h + 4;
  OrderAuto.Init(vcore::TRect{}, kOrderAuto, !leftRight && !topDown);
  OrderLeftRight.Init(vcore::TRect{}, kOrderLeftRight, leftRight);
  OrderTopDown.Init(vcore::TRect{}, kOrderTopDown, topDown && !leftRight);
  vcont::CRadioButton* order[] = {&OrderAuto, &OrderLeftRight, &OrderTopDown};
  for (int i = 0; i < 3; ++i) {
    order[i]->NewRect(vcore::TRect{i * third, radioY, order[i]->Rect.w, order[i]->Rect.h});
    OrderArea.Register(order[i]);
  }
  PositionsToGrid.Init(vcore::TRect{}, kPositionsToGrid, WordTest(alPositionsToGrid, Settings.AlignTo));
  PositionsToGrid.NewRect(
      vcore::TRect{0, radioY + OrderAuto.Rect.h + 4, PositionsToGrid.Rect.w, PositionsToGrid.Rect.h});
  OrderArea.Register(&PositionsToGrid);
  SetOrderEnabled((Settings.AlignTo & kDistributionMask) != 0);
  // The page of the first mode bit, as if its radio had just been chosen.
  for (std::uint32_t p = 0; p < kAlignPages; ++p)
    if (WordTest(p, Settings.AlignMode)) {
      ShowPage(std::int32_t(p));
      break;
    }
}

void CAlignDialog::SetOrderEnabled(bool on) {
  for (vcont::CRadioButton* r : {&OrderAuto, &OrderLeftRight, &OrderTopDown}) {
    r->SetDisable(!on);
    r->InvalidateView();
  }
}

bool CAlignDialog::PageHasDistribution(std::int32_t page) {
  for (const TAlignOption& o : Choices)
    if (PageOf(o.Bit) == page && (WordMask(o.Bit) & kDistributionMask) && o.Button->Checked()) return true;
  return false;
}

void CAlignDialog::ShowPage(std::int32_t page) {
  for (std::int32_t p = 0; p < std::int32_t(kAlignPages); ++p)
    if (p != page) Pages[p].Hide();
  if (page == apHorizontal || page == apVertical) {
    if (OrderArea.Owner != nullptr) OrderArea.Owner->Forget(&OrderArea);
    Pages[page].Register(&OrderArea);
    SetOrderEnabled(PageHasDistribution(page));
  }
  if (page >= 0) Pages[page].Show();
  shown_ = page;
  InvalidateView();
}

void CAlignDialog::OptionChosen(TAlignOption& option) {
  const std::uint32_t bit = option.Bit;
  const std::int32_t page = PageOf(bit);
  if (bit == alHByFrame || bit == alVByFrame || bit == alHEqualSpacing || bit == alVEqualSpacing) {
    HDistance.SetDisable(true);
    VDistance.SetDisable(true);
    SetOrderEnabled(true);
  } else if (bit == alHGivenSpacing || bit == alVGivenSpacing) {
    option.Count->SetDisable(false);
    SetOrderEnabled(true);
  } else if (bit == alGivenWidth || bit == alGivenDepth) {
    option.Count->SetDisable(false);
    SizesToGrid.SetChecked(false);
    SizesToGrid.InvalidateView();
  } else if (page == apHorizontal) {
    HDistance.SetDisable(true);
    SetOrderEnabled(false);
  } else if (page == apVertical) {
    VDistance.SetDisable(true);
    SetOrderEnabled(false);
  } else if (page == apSizes) {
    Width.SetDisable(true);
    Depth.SetDisable(true);
  }
  InvalidateView();
}

void CAlignDialog::Store() {
  auto put = [](std::uint32_t& word, std::uint32_t bit, bool on) {
    if (on) WordIncl(word, bit);
    else WordExcl(word, bit);
  };
  for (const TAlignOption& o : Choices) put(Settings.AlignTo, o.Bit, o.Button->Checked());
  put(Settings.AlignTo, alLeftToRight, OrderLeftRight.Checked());
  put(Settings.AlignTo, alTopToBottom, OrderTopDown.Checked());
  put(Settings.AlignTo, alPositionsToGrid, PositionsToGrid.Checked());
  put(Settings.AlignTo, alSizesToGrid, SizesToGrid.Checked());
  for (std::uint32_t p = 0; p < kAlignPages; ++p) put(Settings.AlignMode, p, Mode[p].Checked());
  Settings.Width = Width.GetValue();
  Settings.Depth = Depth.GetValue();
  Settings.HDistance = HDistance.GetValue();
  Settings.VDistance = VDistance.GetValue();
}

void CAlignDialog::EnableAlign(bool on) {
  AlignButton.SetDisable(!on);
  AlignButton.InvalidateView();
}

void CAlignDialog::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == vcont::ncRadioChanged || event->Code == vcont::ncCheckChanged) {
      auto* sender = static_cast<view::CView*>(event->Data);
      for (std::uint32_t p = 0; p < kAlignPages; ++p)
        if (sender == &Mode[p]) {
          StopEvent(event);
          if (Mode[p].Checked()) ShowPage(std::int32_t(p));
          return;
        }
      for (TAlignOption& o : Choices)
        if (sender == o.Button) {
          StopEvent(event);
          if (o.Button->Checked()) OptionChosen(o);
          return;
        }
      if (sender == &SizesToGrid) {
        StopEvent(event);
        if (SizesToGrid.Checked()) {
          for (std::uint32_t bit : {std::uint32_t(alGivenWidth), std::uint32_t(alGivenDepth)}) {
            TAlignOption* o = Option(bit);
            o->Button->SetChecked(false);
            o->Count->SetDisable(true);
          }
          InvalidateView();
        }
        return;
      }
    } else if (event->Code == kCmAlign) {
      StopEvent(event);
      if (AlignButton.IsDisabled()) return;
      Store();
      if (Receiver != nullptr) Send(Receiver, vcore::evBroadcast, kAlignCommand);
      return;
    } else if (event->Code == kCmClose) {
      StopEvent(event);
      Store();
      Close();
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

void CAlignDialog::Done() {
  if (openDialog == this) {
    openDialog = nullptr;
    Settings.StayOnTop = (Options & view::ofStayOnTop) ? 1 : 0;
    Settings.X = Rect.x;
    Settings.Y = Rect.y;
    Disposer().Later(this);
  }
  vwin::CWindow::Done();
}

CAlignDialog* OpenAlignDialog() { return openDialog; }

void ShowAlignDialog(view::CNodeView* parent, view::CEventHandler* receiver, TAlignSettings& settings,
                     const qke_lay::TLayoutSettings& layout) {
  if (parent == nullptr) return;
  CAlignDialog* d = openDialog;
  if (d == nullptr) {
    d = new CAlignDialog(settings, layout, receiver);
    std::int32_t wx = 0, wy = 0, ww = 0, wh = 0;
    vgr::GetWorkArea(wx, wy, ww, wh);
    std::int32_t x = settings.X, y = settings.Y;
    // A stored place beyond the work area's far edge: against that edge,
    // and never at a negative coordinate.
    if (x > wx + ww) x = wx + ww - d->Rect.w;
    if (y > wy + wh) y = wy + wh - d->Rect.h;
    d->NewRect(vcore::TRect{std::max(0, x), std::max(0, y), d->Rect.w, d->Rect.h});
    openDialog = d;
    parent->RegisterFirst(d);
    d->Show();
    d->Select();
    if (settings.StayOnTop) view::CEventHandler::Send(d, vcore::evCommand, vcore::cmStayOnTop);
  } else {
    if (d->WinState() == vwin::wstMinimized) d->Restore();
    if (d->Owner != nullptr) d->Owner->Forget(d);
    parent->RegisterFirst(d);
    d->Select();
    d->InvalidateView();
  }
  d->Settings.StayOnTop = (d->Options & view::ofStayOnTop) ? 1 : 0;
  d->Settings.X = d->Rect.x;
  d->Settings.Y = d->Rect.y;
}

void ShowAlignDialog(view::CNodeView* parent, view::CEventHandler* receiver) {
  if (qke_com::TheIDE == nullptr) return;
  ShowAlignDialog(parent, receiver, qke_com::TheIDE->AlignSettings, qke_com::TheIDE->LayoutSettings);
}

void EnableAlignCommand(bool enable) {
  if (openDialog != nullptr) openDialog->EnableAlign(enable);
}

}  // namespace qke_dlg
