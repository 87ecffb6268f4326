// The coordinate editor pop-up (vi_cnvsi/coord_editor.h): the property walk
// that finds the handle's coordinates, the pop-up's layout and painting,
// its modal run with the expression checks, and the values written back.
#include "vi_cnvsi/coord_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_iex/editor.h"
#include "qk_sdiv/expression_box.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvsi/expression_toggle.h"
#include "vi_cnvso/draw_object.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vtool.h"
#include "w32/resource.h"

namespace vi_cnvsi {

using vcore::TRect;
using vi_cnvso::TPropertyValue;

namespace {

const char* const kVertexName = "Vrchol";
const char* const kVertexHelp = "Souřadnice vrcholu"_cz;
const char* const kExpressionHelp = "Výraz"_cz;

// Enumeration flags: sub-properties follow; the property takes an
// expression.
inline constexpr DWORD kHasChildren = 1u << 0;
inline constexpr DWORD kAllowsExpression = 1u << 2;
// A coordinate's relative flag.
inline constexpr DWORD kRelative = 1u << 0;
// The pop-up's measures.
inline constexpr INT kStartWidth = 120;
inline constexpr INT kMargin = 5;
inline constexpr INT kNumberWidth = 80;
inline constexpr INT kExpressionWidth = 190;
inline constexpr INT kButtonSize = 12;
inline constexpr INT kPlaceOffset = 5;
inline constexpr std::uint32_t kCaptionContext = 6;
inline constexpr std::uint32_t kOutsideCursor = 5;
inline constexpr std::uint32_t kBorderStyle = 12;
// The High constants are the highest text index, so buffers are declared one longer: 512 bytes
// here, with room for the closing zero.
inline constexpr DWORD kCheckErrorHigh = 511;

// Copies at most kCoordTextHigh bytes and closes the text with a zero. The target must hold
// kCoordTextHigh + 1 bytes; longer texts are cut without notice.
void Put(char* target, const char* text, std::size_t length) {
  const std::size_t n = std::min<std::size_t>(length, kCoordTextHigh);
  std::memcpy(target, text, n);
  target[n] = '\0';
}

// A button of the pop-up: its command goes to the pop-up.
class CPopUpButton : public vtool::CToolButton {
 public:
  void Fire() override {
    if (Owner) view::CEventHandler::Send(Owner, vcore::evCommand, Command);
  }
};

vgr::TIcon ButtonIcon(DWORD id) {
  // Both icons are loaded on first use and kept for later pop-ups. A load that leaves the handle
  // null is tried again on the next call.
  static vgr::TIcon icons[2] = {};
  vgr::TIcon& icon = icons[id == kIconCoordOK ? 1 : 0];
  // The address of a constant from this code identifies the module whose resources hold the icons.
  if (!icon) vgr::InitResIconsNum(w32::ModuleOfAddress(&kStartWidth), id, &icon, nullptr);
  return icon;
}

vgr::HFONT CaptionFont() {
  vgr::TGContext* gc = vcore::GCArray(kCaptionContext);
  return gc ? gc->Font : nullptr;
}

}  // namespace

// --- The property walk ---------------------------------------------------------------------------

void CCoordinatePropertyCollector::Attach(vi_cnvso::CDrawObject* object) {
  object_ = object;
  X = {};
  Y = {};
  if (object) object->DescribeProperties(vi_cnvso::kLevelTop, this);
}

// Picks the wanted coordinates out of the rows the object reports. Two different ids name two
// separate parameter rows, while two equal ids name one vertex whose x and y are read together.
// Rows with sub-properties are walked recursively.
void CCoordinatePropertyCollector::AddRow(DWORD rowId, DWORD valueKind, void* value, DWORD flags,
                                          DWORD captionLength, const char* caption, DWORD hintLength,
                                          const char* hint) {
  auto* v = static_cast<TPropertyValue*>(value);
  const bool expression = (flags & kAllowsExpression) != 0;
  if (XId != YId) {
    // The kind announced for the row and the kind stored in the value must agree before the Param
    // part is read.
    if (valueKind == vi_cnvso::kValueParam && v && v->Kind == vi_cnvso::kValueParam) {
      for (auto [id, out] : {std::pair{XId, &X}, std::pair{YId, &Y}}) {
        // kNoCoordinate is tested before the cast, so a handle with a single coordinate cannot
        // match a row by accident. The Found test lets the first matching row win.
        if (id == kNoCoordinate || DWORD(id) != rowId || out->Found) continue;
        out->Value = v->Param.Value;
        out->Expression = v->Param.Expression;
        out->Relative = (v->Param.Flags & kRelative) != 0;
        out->AllowsExpression = expression;
        Put(out->Name, caption ? caption : "", caption ? captionLength : 0);
        Put(out->Help, hint ? hint : "", hint ? hintLength : 0);
        out->Found = true;
      }
    }
  } else if (XId != kNoCoordinate && valueKind == vi_cnvso::kValueVertexList && v && rowId == (DWORD(XId) & 0xFFFF)) {
    // The id is packed: the low 16 bits are the row and the high 16 bits the vertex number. For
    // example 0x00030007 is vertex 3 of row 7, read from Vertices[2].
    const DWORD n = DWORD(XId) >> 16;
    // Vertex numbers start at 1. Zero or a number past VertexCount leaves both coordinates
    // unfound.
    if (n >= 1 && n <= v->VertexCount && v->Vertices) {
      const vi_cnvso::TDrawVertex& vertex = v->Vertices[n - 1];
      int axis = 0;
      // The order X, Y has to match XY[0] and XY[1]. The label also carries the axis and the
      // number, such as "Vrchol x (3)".
      for (TCoordinateFound* out : {&X, &Y}) {
        const vi_cnvso::TCoordParam& p = vertex.XY[axis];
        out->Value = p.Value;
        out->Expression = p.Expression;
        out->Relative = (p.Flags & kRelative) != 0;
        out->AllowsExpression = expression;
        std::snprintf(out->Name, sizeof out->Name, "%s %s (%u)", kVertexName, axis == 0 ? "x" : "y", unsigned(n));
        Put(out->Help, kVertexHelp, std::strlen(kVertexHelp));
        out->Found = true;
        ++axis;
      }
    }
  }
  // A vertex list is not descended into, because its coordinates were read above straight from the
  // array. For the other kinds AddRow is entered again with this row as the level.
  if ((flags & kHasChildren) && valueKind != vi_cnvso::kValueLook && valueKind != vi_cnvso::kValueVertexList &&
      object_)
    object_->DescribeProperties(rowId, this);
}

// --- The pop-up ----------------------------------------------------------------------------------

CCoordinateEditor::CCoordinateEditor() = default;

CCoordinateEditor::~CCoordinateEditor() {
  for (view::CView* v : owned_) {
    // The base view is made to forget a control before it is deleted, so it does not keep a
    // pointer to freed memory.
    Forget(v);
    delete v;
  }
}

// Builds the controls from the object's present values. The size is known only after the texts are
// measured, so the view starts as 1 by 1 and gets its real rectangle at the end. Controls are
// added without removing earlier ones, so one layout belongs to one editor.
void CCoordinateEditor::Layout(INT x, INT y, vi_cnvso::CDrawObject* object, INT xId, INT yId, DWORD captionLength,
                               const char* caption) {
  Init(TRect{x, y, 1, 1});
  INT width = kStartWidth;
  INT cursor = 3;
  Object = object;
  XId = xId;
  YId = yId;
  vi_cnvs::CDrawHost* instrument = object ? object->Owner : nullptr;
  vi_cnvse::CDrawExpressions* table = instrument ? instrument->Expressions : nullptr;
  // The stack frame stays pushed while the properties are read and the expression boxes take
  // PStackFrame. It is popped on the last line, so a return added in between would have to pop it
  // as well.
  if (instrument) instrument->PushStackFrame(false);
  CCoordinatePropertyCollector collector;
  collector.XId = xId;
  collector.YId = yId;
  collector.Attach(object);
  X = collector.X;
  Y = collector.Y;
  Put(Caption, caption ? caption : "", caption ? captionLength : 0);

  const auto add = [&](view::CView* v) {
    owned_.push_back(v);
    Register(v);
  };
  auto* title = new vcont::CStaticText;
  const INT captionW = vgr::GetTextW(CaptionFont(), kCoordTextHigh, Caption);
  const INT lineH = vgr::GetTextD(CaptionFont());
  title->Init(TRect{kMargin, 3, captionW, lineH}, Caption);
  add(title);
  cursor = 3 + lineH + 6;

  // The labels, one row each.
  struct TRow {
    TCoordinateFound* found;
    INT top;
  };
  // The rows are built in two passes, because the number boxes line up to the right of the widest
  // label, which is known only after both labels are measured.
  std::vector<TRow> rows;
  INT labelRight = kMargin;
  for (TCoordinateFound* f : {&X, &Y}) {
    if (!f->Found) continue;
    auto* label = new vcont::CStaticText;
    const INT w = vgr::GetTextW(vgr::DefaultFont(), kCoordTextHigh, f->Name);
    const INT h = vgr::GetTextD(vgr::DefaultFont());
    label->Init(TRect{kMargin, cursor, w, h}, f->Name);
    label->SetHelpText(f->Help);
    add(label);
    rows.push_back({f, cursor});
    labelRight = std::max(labelRight, kMargin + w);
    cursor += h + 8;
  }
  cursor += 4;
  INT right = 0;
  for (const TRow& r : rows) {
    auto* box = new vcont::CIntegerCountBox;
    box->Init(TRect{labelRight + 6, r.top - 2, kNumberWidth, qk_iex::EditLineHeight()}, r.found->Value, INT32_MIN, INT32_MAX, 1);
    box->SetHelpText(r.found->Help);
    add(box);
    (r.found == &X ? XBox : YBox) = box;
    right = std::max(right, box->Rect.x + box->Rect.w);
    if (!r.found->AllowsExpression) continue;
    // The text stays empty when the coordinate has no expression or the instrument has no
    // expression table; the box is then shown blank.
    char text[vi_cnvse::kExpressionTextHigh + 1] = "";
    if (r.found->Expression && table) table->GetExpressionText(r.found->Expression, vi_cnvse::kExpressionTextHigh, text);
    auto* e = new CExpressionToggleBox;
    e->Init(TRect{box->Rect.x + kNumberWidth + 6, r.top - 2, kExpressionWidth, box->Rect.h}, DWORD(std::strlen(text)),
            text, r.found->Relative, instrument ? instrument->PCompiler : nullptr,
            instrument ? instrument->PStackFrame : nullptr);
    // The box is its line, its toggle and its editor's button: each
    // shows the box's help text.
    for (view::CView* part : e->Children())
      if (auto* control = dynamic_cast<vcont::CControl*>(part)) control->SetHelpText(kExpressionHelp);
    add(e);
    (r.found == &X ? XExpression : YExpression) = e;
    right = std::max(right, e->Rect.x + e->Rect.w);
  }
  width = std::max(width, right);
  const INT captionRight = kMargin + captionW;
  // Keeps room for both buttons beside the caption, with a gap of 6. With captionW = 100 and width
  // = 120, captionRight is 105 and 9 are left of the 24 needed, so width grows by 15 to 135 and
  // the buttons start at 111 and 123.
  if (width - captionRight - 6 < 2 * kButtonSize) width += 2 * kButtonSize - (width - captionRight - 6);
  const struct {
    std::uint32_t command;
    DWORD icon;
    INT x;
  } buttons[] = {{vcore::cmOK, kIconCoordOK, width - 2 * kButtonSize}, {vcore::cmCancel, kIconCoordCancel, width - kButtonSize}};
  for (const auto& b : buttons) {
    auto* button = new CPopUpButton;
    button->Init(TRect{b.x, kMargin, kButtonSize, kButtonSize}, ButtonIcon(b.icon), nullptr, b.command, nullptr);
    add(button);
  }
  NewRect(TRect{x, y, width + kMargin, cursor});
  if (instrument) instrument->PopStackFrame();
}

void CCoordinateEditor::PaintView() {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(vgr::GetPGraphicsContext()->PaperColor);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, 1, kBorderStyle);
}

void CCoordinateEditor::End(std::uint32_t command) {
  // Outside a run the command is dropped. During one it becomes the result that CView::Exec
  // returns to Exec.
  if (running_) view::EndModalRun(this, command);
}

// Handles two deliveries: events seen early through the hook that Exec registers, and events sent
// to the pop-up itself. The hook part must come first and must return, so that a hooked event is
// not also treated as ordinary input.
void CCoordinateEditor::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (running_ && view::HookedEvent()) {
    // Input for another view (another window's): the mouse is refused,
    // nothing closes the pop-up.
    if (event->Kind & vcore::evMouse) {
      // Climbs from the target to its owners, so the pop-up's own controls count as inside. A
      // target that is not a view gives null and is refused as well.
      auto* v = dynamic_cast<view::CView*>(event->Target);
      while (v && v != this) v = v->Owner;
      if (!v) {
        vgr::SetStockMouse(kOutsideCursor);
        StopEvent(event);
      }
      return;
    }
    // Enter and Escape before the boxes see them.
    if (event->Kind == vcore::evKeyDown && (event->Code & (vcore::kcCtrl | vcore::kcAlt)) == 0) {
      const std::uint32_t vk = vcore::KeyVirtual(event->Code);
      if (vk == vcore::VK_ESCAPE || vk == vcore::VK_RETURN) {
        StopEvent(event);
        End(vk == vcore::VK_ESCAPE ? vcore::cmCancel : vcore::cmOK);
      }
    }
    return;
  }
  // The commands of the two buttons arrive here, because CPopUpButton sends them to its owner.
  if ((event->Kind & vcore::evAnyCommand) && (event->Code == vcore::cmOK || event->Code == vcore::cmCancel)) {
    StopEvent(event);
    End(event->Code);
    return;
  }
  if (running_ && (event->Kind & vcore::evMouse) && view::MouseCapture() == this) {
    const INT x = event->X(), y = event->Y;
    // The coordinates are relative to the pop-up, so its inside runs from 0 to w - 1 and from 0 to
    // h - 1.
    if (x < 0 || y < 0 || x >= Rect.w || y >= Rect.h) {
      // Outside the pop-up nothing is taken, nothing closes it.
      vgr::SetStockMouse(kOutsideCursor);
      StopEvent(event);
      return;
    }
    // Inside, the controls take the input; the pop-up holds the mouse
    // again unless one of them took it.
    EndCaptureMouse();
    // StopEvent acts on the original, so a copy is taken first and sent out afresh with the pop-up
    // as its target. The capture was released before that, as otherwise it would still bind the
    // mouse to the pop-up.
    vcore::TEvent copy = *event;
    copy.Target = this;
    StopEvent(event);
    LaunchEvent(&copy);
    if (running_ && !view::MouseCapture()) BeginCaptureMouse();
    return;
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// Checks x, then y, and stops at the first expression that fails, selecting its text and showing
// the message. Empty text passes, since it means that the coordinate has no expression.
bool CCoordinateEditor::CheckExpressions() {
  vi_cnvs::CDrawHost* instrument = Object ? Object->Owner : nullptr;
  for (auto [found, box] : {std::pair{&X, XExpression}, std::pair{&Y, YExpression}}) {
    if (!found->Found || !found->AllowsExpression || !box || box->Text().empty()) continue;
    DWORD type = vi_cnvse::kTypeAny;
    char err[kCheckErrorHigh + 1] = "";
    if (box->CheckExpression(instrument, type, kCheckErrorHigh, err)) continue;
    if (box->Edit) box->Edit->Select();
    // If the check gave no text of its own, the general message about an expected expression is
    // shown.
    vdlg::DoMessageBox(this, kErrorBoxTitle, err[0] ? err : qk_err_::_Expression_expected, nullptr, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
    return false;
  }
  return true;
}

// Writes the contents of the boxes back to the object. Exec calls it only after both expressions
// have passed the check.
void CCoordinateEditor::StoreValues() {
  vi_cnvs::CDrawHost* instrument = Object ? Object->Owner : nullptr;
  vi_cnvse::CDrawExpressions* table = instrument ? instrument->Expressions : nullptr;
  const auto make = [&](TCoordinateFound& found, vcont::CIntegerCountBox* number, CExpressionToggleBox* box) {
    // The parameter starts from its defaults, not from the old one. Clearing the text therefore
    // drops the expression, and of the flags only the relative one can be set again.
    vi_cnvso::TCoordParam p;
    // Without a number box the value found by the collector is kept.
    p.Value = number ? number->GetValue() : found.Value;
    if (found.AllowsExpression && box) {
      p.Flags = box->Pressed() ? kRelative : 0;
      const std::string text = box->Text();
      if (!text.empty() && table) table->AddExpressionText(DWORD(text.size()), text.c_str(), p.Expression);
    }
    return p;
  };
  if (!Object) return;
  // Equal ids mean a vertex: x and y go in one SetProperty call, and the packed id is passed whole
  // so that the vertex number goes with it.
  if (XId == YId && XId != kNoCoordinate) {
    TPropertyValue v;
    v.Kind = vi_cnvso::kValueVertex;
    v.Vertex.XY[0] = make(X, XBox, XExpression);
    v.Vertex.XY[1] = make(Y, YBox, YExpression);
    Object->SetProperty(DWORD(XId), &v);
    return;
  }
  for (auto [id, found, number, box] : {std::tuple{XId, &X, XBox, XExpression}, std::tuple{YId, &Y, YBox, YExpression}}) {
    // An absent or unfound coordinate is skipped, so the object is not given a value that was
    // never read from it.
    if (id == kNoCoordinate || !found->Found) continue;
    TPropertyValue v;
    v.Kind = vi_cnvso::kValueParam;
    v.Param = make(*found, number, box);
    Object->SetProperty(DWORD(id), &v);
  }
}

// Runs the pop-up until it is cancelled or its contents pass the check. Any result other than cmOK
// is reported as cmCancel and nothing is stored.
std::uint32_t CCoordinateEditor::Exec() {
  for (;;) {
    BeginCaptureMouse();
    view::RegisterEventHook(this, vcore::evKeyDown | vcore::evMouse);
    running_ = true;
    const std::uint32_t result = CView::Exec();
    // The hook and the capture are given up before the checks, so the message box can receive its
    // own keys and mouse input.
    running_ = false;
    view::ForgetEventHook(this);
    EndCaptureMouse();
    vgr::SetStockMouse(vgr::smArrow);
    if (result != vcore::cmOK) return vcore::cmCancel;
    // Text still being typed in the number boxes has to be validated before StoreValues reads them
    // with GetValue.
    if (XBox) XBox->ValidateText();
    if (YBox) YBox->ValidateText();
    // A failed check starts another run with the same controls, so what the user typed is still
    // there to correct.
    if (!CheckExpressions()) continue;
    StoreValues();
    return vcore::cmOK;
  }
}

// Lays out, places, runs and deletes one editor. The point is in screen coordinates, and a missing
// owner or object counts as a cancel.
std::uint32_t RunCoordinateEditor(view::CNodeView* owner, DWORD modal, const TRect& point, vi_cnvso::CDrawObject* object,
                                  INT xId, INT yId, DWORD captionLength, const char* caption) {
  if (!owner || !object) return vcore::cmCancel;
  auto* editor = new CCoordinateEditor;
  editor->Layout(point.x, point.y, object, xId, yId, captionLength, caption);
  TRect r = editor->Rect;
  r.x = point.x + kPlaceOffset;
  r.y = point.y + kPlaceOffset;
  // The pop-up flips to the other side of the point when it would cross the screen edge. With
  // point.x = 1000, a width of 200 and a screen width of 1100, 1005 + 200 is too far, so r.x
  // becomes 1000 - 5 - 200 = 795.
  if (r.x + r.w > vcore::ScreenWidth) r.x = point.x - kPlaceOffset - r.w;
  if (r.y + r.h > vcore::ScreenDepth) r.y = point.y - kPlaceOffset - r.h;
  std::int32_t ox = r.x, oy = r.y;
  // The screen test needs absolute coordinates, while the rectangle of a child view is relative to
  // its owner, so the conversion comes last.
  owner->ConvertToRel(ox, oy);
  editor->NewRect(TRect{ox, oy, r.w, r.h});
  const std::uint32_t answer = owner->RunModal(editor, modal);
  editor->Done();
  delete editor;
  return answer;
}

}  // namespace vi_cnvsi
