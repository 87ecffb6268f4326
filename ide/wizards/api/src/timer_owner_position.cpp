// The timer, owner and position page of the wizards (see
// qk_wiz/timer_owner_position.h): its layout, the values' accessors, the
// hover feedback over the target picker and the picker's drag with its
// queries to the view under the mouse.
#include "qk_wiz/timer_owner_position.h"

#include <climits>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_err/record.h"
#include "qk_iex/editor.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_sdiv/expression_editors.h"
#include "qk_vinst/timer_info.h"
#include "qk_wiz/wizard.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "views/view.h"

namespace qk_wiz {

using vcore::TRect;

namespace {

// A caption: a static text in the framework's caption font, on a context
// of its own (it changes the font while painting).
class CCaptionText : public vcont::CStaticText {
 public:
  void Init(const TRect& rect, const char* text) {
    CStaticText::Init(rect, text);
    MakeOwnContext(GCKind);
  }
  void PaintView() override {
    vgr::SetGCFont(vgr::CaptionFont());
    CStaticText::PaintView();
  }
};

std::int32_t CaptionHeight() { return vgr::GetTextD(vgr::CaptionFont()); }

constexpr char kXLabel[] = "X:";
constexpr char kYLabel[] = "Y:";

// The timer record's text form, short names.
void TimerText(const qk_vinst::CTimerInfo& timer, qk_comp::CCompiler* compiler, char (&text)[kTopTimerTextHigh + 1]) {
  text[0] = '\0';
  timer.ToString(kTopTimerTextHigh, text, compiler, false);
}

}  // namespace

CTimerOwnerPositionView::CTimerOwnerPositionView() = default;

CTimerOwnerPositionView::~CTimerOwnerPositionView() = default;

template <typename T>
T* CTimerOwnerPositionView::Add(T* view) {
  own_.emplace_back(view);
  Register(view);
  return view;
}

std::int32_t CTimerOwnerPositionView::NumberPair(std::int32_t x, std::int32_t y, const char* label, std::int32_t value,
                                                 const char* mask, vcont::CIntegerCountBox*& box) {
  const std::int32_t labelWidth = TextWidth(label);
  Add(new vcont::CStaticText)->Init(TRect{x, y + kTopLabelDrop, labelWidth, vgr::GetTextD(vgr::DefaultFont())}, label);
  x += labelWidth + kTopLabelGap;
  box = Add(new vcont::CIntegerCountBox);
  box->Init(TRect{x, y, kTopNumberWidth, qk_iex::EditLineHeight()}, value, INT_MIN, INT_MAX, 1);
  box->SetMask(mask);
  box->Receiver = this;
  return x + box->Rect.w + kTopBoxGap;
}

void CTimerOwnerPositionView::Init(const TRect& rect, qk_comp::CCompiler* c, DWORD ctx,
                                   const qk_vinst::CTimerInfo& timer, DWORD ownerHigh, const char* owner,
                                   const TRect& position, BOOLEAN withSize) {
  CView::Init(rect);
  compiler = c;
  context = ctx;
  const std::int32_t w = rect.w;
  std::int32_t y = 0;
  auto caption = [&](const char* text) {
    auto* v = Add(new CCaptionText);
    v->Init(TRect{0, y, w, CaptionHeight()}, text);
    y += v->Rect.h + kTopCaptionGap;
  };
  auto paragraph = [&](const char* text) {
    const std::int32_t h = ParagraphHeight(w, text);
    Add(new vcont::CParagraphText)->Init(TRect{0, y, w, h}, text);
    y += h;
  };

  caption(qk_wiz_::_TOP_Timer);
  paragraph(qk_wiz_::_TOP_TimerTitle);
  timerView = Add(new qk_sdiv::CTimerView);
  timerView->Init(TRect{0, y, w, 0}, compiler, nullptr, true);
  SetTimer(timer);
  y += timerView->Rect.h + kTopSectionGap;

  caption(qk_wiz_::_TOP_Owner);
  paragraph(qk_wiz_::_TOP_OwnerTitle);
  ownerBox = Add(new qk_sdiv::COwnerBox);
  ownerBox->Init(TRect{0, y, w, qk_iex::EditLineHeight()}, compiler, ownerHigh, owner != nullptr ? owner : "");
  y += ownerBox->Rect.h + kTopSectionGap;

  caption(qk_wiz_::_TOP_Position);
  paragraph(qk_wiz_::_TOP_PositionTitle);
  y += kTopRowGap;
  std::int32_t x = NumberPair(0, y, kXLabel, position.x, kTopPositionMask, xBox);
  x = NumberPair(x, y, kYLabel, position.y, kTopPositionMask, yBox);
  if (withSize) {
    x = NumberPair(x, y, qk_wiz_::_Width, position.w, kTopSizeMask, widthBox);
    NumberPair(x, y, qk_wiz_::_Depth, position.h, kTopSizeMask, heightBox);
  }

  // The picker's area at the page's bottom.
  const std::int32_t textWidth = w - kTopTargetIndent;
  const std::int32_t textHeight = ParagraphHeight(textWidth, qk_wiz_::_TOP_TargetText);
  const std::int32_t textTop = rect.h - textHeight;
  Add(new vcont::CParagraphText)
      ->Init(TRect{kTopTargetIndent, textTop, textWidth, textHeight}, qk_wiz_::_TOP_TargetText);
  Add(new CCaptionText)
      ->Init(TRect{0, textTop - kTopCaptionGap - CaptionHeight(), w, CaptionHeight()}, qk_wiz_::_TOP_Target);
  targetPicker = Add(new vcont::CIconView);
  targetPicker->Init(TRect{0, textTop + (textHeight - kTopPickerSize) / 2, kTopPickerSize, kTopPickerSize},
                     qk_wiz_::pi30Target);
  // The picker only shows its icon: disabled, it takes no input, so the
  // mouse over it reaches the page.
  targetPicker->SetDisable(true);
}

void CTimerOwnerPositionView::Done() {
  timerView = nullptr;
  ownerBox = nullptr;
  xBox = yBox = widthBox = heightBox = nullptr;
  targetPicker = nullptr;
  std::vector<std::unique_ptr<view::CView>> own = std::move(own_);
  for (auto& v : own) v->Done();
  CDBNodeView::Done();
}

// --- The values ------------------------------------------------------------------------------

void CTimerOwnerPositionView::GetTimer(qk_vinst::CTimerInfo* timer) {
  if (timerView != nullptr && timer != nullptr) timerView->GetTimerInfo(*timer);
}

void CTimerOwnerPositionView::SetTimer(const qk_vinst::CTimerInfo& timer) {
  if (timerView == nullptr) return;
  char text[kTopTimerTextHigh + 1];
  TimerText(timer, compiler, text);
  timerView->SetTimerString(kTopTimerTextHigh, text);
}

void CTimerOwnerPositionView::GetOwner(DWORD high, char* owner) {
  if (ownerBox != nullptr && owner != nullptr) ownerBox->GetOwner(high, owner);
}

void CTimerOwnerPositionView::SetOwner(DWORD high, const char* owner) {
  if (ownerBox != nullptr && owner != nullptr) ownerBox->SetOwner(high, owner);
}

void CTimerOwnerPositionView::GetPosition(TRect* position) {
  if (xBox == nullptr || position == nullptr) return;
  position->x = xBox->GetValue();
  if (yBox != nullptr) position->y = yBox->GetValue();
  if (widthBox != nullptr) position->w = widthBox->GetValue();
  if (heightBox != nullptr) position->h = heightBox->GetValue();
}

void CTimerOwnerPositionView::SetPosition(const TRect& position) {
  if (xBox != nullptr) xBox->SetValue(position.x);
  if (yBox != nullptr) yBox->SetValue(position.y);
  if (widthBox != nullptr) widthBox->SetValue(position.w);
  if (heightBox != nullptr) heightBox->SetValue(position.h);
}

// --- The picker ------------------------------------------------------------------------------

bool CTimerOwnerPositionView::InPicker(std::int32_t x, std::int32_t y) const {
  return targetPicker != nullptr && vcore::Contains(targetPicker->Rect, x, y);
}

void CTimerOwnerPositionView::ShowTargetMouse() { vgr::SetResourceMouse(HThisDLLInstance, qk_wiz_::msTarget); }

void CTimerOwnerPositionView::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == vcore::evMouseMove) {
    if (InPicker(event->X(), event->Y)) {
      if (!overTarget) ShowTargetMouse();
      overTarget = 1;
      StopEvent(event);
    } else {
      overTarget = 0;
    }
  } else if (event != nullptr && event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) &&
             InPicker(event->X(), event->Y)) {
    StopEvent(event);
    DragTarget();
  }
  CDBNodeView::ReceiveEvent(event);
}

void CTimerOwnerPositionView::Query(qke_com::TDragRecord& record, std::int32_t x, std::int32_t y) {
  std::int32_t ax = x, ay = y;
  ConvertToAbs(ax, ay);
  vcore::TEvent e;
  e.Kind = vcore::evDragDrop;
  e.Code = static_cast<std::uint32_t>(ax);
  e.Y = ay;
  e.Info = qke_com::kDragMessageCode;
  e.Data = &record;
  RootEvent(&e);
  // The answer's texts end within their fields, whoever wrote them.
  record.OwnerName[qke_com::kDragOwnerHigh] = '\0';
  record.TimerText[qke_com::kDragTimerHigh] = '\0';
}

void CTimerOwnerPositionView::DragTarget() {
  qk_vinst::CTimerInfo t0;
  GetTimer(&t0);
  char o0[kTopOwnerHigh + 1] = {};
  GetOwner(kTopOwnerHigh, o0);
  TRect p0{};
  GetPosition(&p0);
  const std::uint32_t shape = vgr::GetStockMouse();
  ShowTargetMouse();
  BeginCaptureMouse();
  view::QueueCapturedInput(true);

  // The record of one query: kind 4 with the context, nothing found yet.
  auto record = [&](const vcore::TEvent& e, qk::INT phase) {
    qke_com::TDragRecord r;
    r.MouseState = e.Modifiers();
    r.Phase = phase;
    std::int32_t ax = e.X(), ay = e.Y;
    ConvertToAbs(ax, ay);
    r.X = ax;
    r.Y = ay;
    r.Kind = qke_com::dkQuery;
    r.Item = QueryItem(context);
    return r;
  };
  bool previous = false;
  std::int32_t px = -1, py = -1;
  for (;;) {
    vcore::TEvent e;
    if (!WaitForEvent(e) || view::Terminating()) break;
    if (e.Target != this) {
      if (e.Target != nullptr) e.Target->ReceiveEvent(&e);
      continue;
    }
    if (e.Kind & vcore::evKeyboard) {
      view::GiveBackKey(e);
      continue;
    }
    if (e.Kind == vcore::evMouseUp && (e.Button() & vcore::mbLeft)) break;
    if (e.Kind != vcore::evMouseAuto && e.Kind != vcore::evMouseMove) continue;
    if (previous) {
      qke_com::TDragRecord left = record(e, qke_com::dpMoving);
      Query(left, px, py);
    }
    previous = true;
    px = e.X();
    py = e.Y;
    qke_com::TDragRecord r = record(e, qke_com::dpOver);
    Query(r, px, py);
    if (!r.Accepted) {
      SetTimer(t0);
      SetOwner(kTopOwnerHigh, o0);
      SetPosition(p0);
      continue;
    }
    if (r.TreeAnswered) {
      qk_vinst::CTimerInfo t1;
      GetTimer(&t1);
      char shown[kTopTimerTextHigh + 1];
      TimerText(t1, compiler, shown);
      if (std::strcmp(shown, r.TimerText) != 0) {
        qk_vinst::CTimerInfo parsed;
        char error[qk_vinst::kTimerItemHigh + 1] = {};
        // A text that does not parse leaves the timer shown.
        SetTimer(parsed.FromString(qk_vinst::kTimerItemHigh, error, r.TimerText, compiler) ? parsed : t1);
      }
    } else {
      SetTimer(t0);
    }
    if (r.LayoutAnswered) {
      char o1[kTopOwnerHigh + 1] = {};
      GetOwner(kTopOwnerHigh, o1);
      if (std::strcmp(o1, r.OwnerName) != 0) SetOwner(kTopOwnerHigh, r.OwnerName);
      TRect p1 = p0;
      GetPosition(&p1);
      if (p1.x != r.PositionX || p1.y != r.PositionY) {
        p1.x = r.PositionX;
        p1.y = r.PositionY;
        SetPosition(p1);
      }
    } else {
      SetOwner(kTopOwnerHigh, o0);
      SetPosition(p0);
    }
  }
  EndCaptureMouse();
  vgr::SetStockMouse(shape);
}

}  // namespace qk_wiz
