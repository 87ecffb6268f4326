// The function list "Funkce" with its help lines (dv_grid/dlg_functions.h)
// and the text of a formula value (SetTypeValue).
#include "dv_grid/dlg_functions.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "dv_grid/expr_engine.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vscreen.h"

using namespace qk::literals;

namespace dv_grid_ {
// Runs a window that lists function groups beside the names in the chosen group and sends the text
// of the picked entry to the owner view. A line of the group list less one is the group number: 0
// for all functions, then the help file's groups, then constants and macros. A moved selection
// reaches ReceiveEvent; a new group goes through FillItems and then ItemChosen, a new name through
// ItemChosen alone. ItemChosen sets the help lines and text_, and SendText hands text_ over.
// SetTypeValue writes a formula value as text, here for the constants.
const char* const _Functions = "Funkce";
const char* const _AllFunctions = "Funkce - všechny"_cz;
const char* const _ConstantsGroup = "Konstanty";
const char* const _MacrosGroup = "Makra";
const char* const _NoHelpFile = "!!! Nenalezen soubor DV_GRID.HLP !!!";
const char* const _BadString = "Špatný formát řetězce."_cz;
const char* const _UndefinedType = "Nedefinovaný datový typ."_cz;
const char* const _BadNumber = "Špatný formát čísla."_cz;
}  // namespace dv_grid_

namespace sw_dlg2 {

namespace {

constexpr std::int32_t kFuncW = 420, kFuncH = 235;
constexpr std::int32_t kListY = 10, kListW = 160, kListH = 167;
constexpr std::int32_t kGroupX = 5, kItemX = 170;
constexpr std::int32_t kButtonRight = 85, kButtonW = 80, kOkY = 10, kCloseY = 45;
// A name of the engine's lists is shown with up to 80 characters.
constexpr std::uint32_t kAtomShownHigh = 80;
constexpr std::uint32_t kRealDigits = 15;
// Two blanks before a group's name in the group list.
constexpr char kGroupIndent[] = "  ";

// Copies at most high characters and a closing zero, so out needs high + 1 bytes. A null out means
// the text is not wanted.
void Put(std::uint32_t high, char* out, const char* text) {
  if (out == nullptr) return;
  std::snprintf(out, std::size_t(high) + 1, "%s", text);
}

// Every entry of a constants or macros tree in the engine's order.
template <class F>
void ForEachAtom(sw_expr::CTableExprEngine& e, vtree::CAVLTree& tree, F&& f) {
  vtree::CAVLTreeElem* x = nullptr;
  // The walk ends on a failed step or a null element. The callback has no way to stop it, so
  // ItemChosen counts the entries itself.
  for (bool ok = tree.GetFirst(x); ok && x != nullptr; ok = tree.GetNext(x, x)) {
    const auto& c = *static_cast<sw_expr::CConstTreeElem*>(x);
    char name[kAtomShownHigh + 1] = {};
    e.ownFrame.atoms.GetAtomNameA(c.atom, kAtomShownHigh, name);
    f(std::string(name), c.value);
  }
}

}  // namespace

// Numbers are built in buf and checked for length before they reach text; strings go there
// directly. On true just text is written, on false just err, and either pointer may be null
// because Put skips it.
bool SetTypeValue(std::uint32_t errHigh, char* err, std::uint32_t textHigh, char* text, const sw_expr::TValue& value) {
  char buf[64] = {};
  int n = 0;
  switch (value.type) {
    case sw_expr::vtBoolean: n = std::snprintf(buf, sizeof buf, "%s", value.byte ? "TRUE" : "FALSE"); break;
    // The value is first cut to the width of its type: a word of 300 prints as 44 here, and 65535
    // prints as -1 under type 6.
    case 3: n = std::snprintf(buf, sizeof buf, "%u", unsigned(std::uint8_t(value.word))); break;
    case 4: n = std::snprintf(buf, sizeof buf, "%u", unsigned(std::uint16_t(value.word))); break;
    case 5: n = std::snprintf(buf, sizeof buf, "%u", unsigned(value.word)); break;
    case 6: n = std::snprintf(buf, sizeof buf, "%d", int(std::int16_t(value.word))); break;
    case 7: n = std::snprintf(buf, sizeof buf, "%d", int(std::int32_t(value.word))); break;
    case 8: case sw_expr::vtReal: {
      bool ok = false;
      rtbase::LngRealToStr(kRealDigits, false, value.type == 8 ? double(value.single) : value.real,
                           sizeof buf - 1, buf, ok);
      if (!ok) {
        Put(errHigh, err, dv_grid_::_BadNumber);
        return false;
      }
      n = int(std::strlen(buf));
      break;
    }
    case sw_expr::vtString:
      if (value.str == nullptr) {
        Put(errHigh, err, dv_grid_::_BadString);
        return false;
      }
      Put(textHigh, text, value.str);
      return true;
    default:
      Put(errHigh, err, dv_grid_::_UndefinedType);
      return false;
  }
  // A number is refused rather than cut, since a cut one would read as another: 12345 with
  // textHigh 3 fails instead of giving 123. Strings, by contrast, were cut by Put above.
  if (n < 0 || std::uint32_t(n) > textHigh) {
    Put(errHigh, err, dv_grid_::_BadNumber);
    return false;
  }
  Put(textHigh, text, buf);
  return true;
}

// --- Status bar -----------------------------------------------------------------------------------

void CExprStatusBar::Init(const vcore::TRect& rect) {
  gc_ = *vcore::GCArray(view::gckStatus);
  gc_.Font = vgr::DefaultFont();
  gc_.Flags = vgr::gcOwned;
  const std::int32_t d = vgr::GetTextD(gc_.Font);
  // The height comes from the font, not from rect.h: text height 14 and frame 2 give 3 * 14 + 4 *
  // 2 = 50.
  view::CView::Init(vcore::TRect{rect.x, rect.y, rect.w, 3 * d + 4 * vcore::HeightOfFrame});
}

vgr::TGContext* CExprStatusBar::GetPGContext(std::uint32_t kind) {
  return kind == view::gckDefault ? &gc_ : view::CView::GetPGContext(kind);
}

void CExprStatusBar::PaintView() {
  const std::int32_t f = vcore::HeightOfFrame, d = vgr::GetTextD(gc_.Font);
  vgr::ShadedFrameFill(0, 0, Rect.w, Rect.h, f);
  // With text height 14 and frame 2 the lines start at 2, 18 and 34. OutTextXY takes the index of
  // the last character, so an empty line has to be skipped: its size less one would wrap round.
  for (std::size_t i = 0; i < kHelpLines; ++i)
    if (!Lines[i].empty())
      vgr::OutTextXY(3 * f, f + std::int32_t(i) * (d + f), std::uint32_t(Lines[i].size() - 1), Lines[i].c_str());
}

// --- The window -----------------------------------------------------------------------------------

void CFuncView::Init(const vcom::CRect& rect, view::CNodeView* owner, sw_expr::CTableExprEngine* engine) {
  owner_ = owner;
  engine_ = engine;
  InitBox(rect, kFuncW, kFuncH, dv_grid_::_Functions);
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  auto* body = Make<view::CDBNodeView>();
  body->Init(vcore::TRect{0, 0, w, h});
  Register(body);
  Groups = Make<vcont::CListBox>();
  Groups->Init(sw_dlg::Scaled(kGroupX, kListY, kListW, kListH));
  Groups->Receiver = this;
  Groups->AddString(dv_grid_::_AllFunctions);
  Items = Make<vcont::CListBox>();
  Items->Init(sw_dlg::Scaled(kItemX, kListY, kListW, kListH));
  Items->Receiver = this;
  body->Register(Groups);
  body->Register(Items);
  LoadFunc();
  FillItems();
  Groups->AddString(dv_grid_::_ConstantsGroup);
  Groups->AddString(dv_grid_::_MacrosGroup);
  Groups->SetSelIndex(1);
  Status = Make<CExprStatusBar>();
  Status->Init(vcore::TRect{0, 0, w, 0});
  // Init has to run first because it works out the height by which the bar is set above the lower
  // edge.
  Status->NewRect(vcore::TRect{0, h - Status->Rect.h, w, Status->Rect.h});
  body->Register(Status);
  // OK and the framework's close text at the right edge.
  OK = Make<vcont::CButton>();
  OK->Init(sw_dlg::Scaled(kFuncW - kButtonRight, kOkY, kButtonW, 0), vmsg_::_OK, vcore::cmOK, true);
  body->Register(OK);
  Close = Make<vcont::CButton>();
  Close->Init(sw_dlg::Scaled(kFuncW - kButtonRight, kCloseY, kButtonW, 0), vmsg_::_Close, vcore::cmCancel);
  body->Register(Close);
  Cancel = Close;
  SetString(0);
  if (help_.Functions().empty()) text_.clear();
  else text_ = help_.Functions()[0].name + "(";
  Status->InvalidateView();
  SendText();
  Groups->Select();
}

void CFuncView::LoadFunc() {
  std::string path = vcore::RunPath();
  if (!path.empty() && path.back() != '/') path += '/';
  help_.Load(path + kHelpFileName);
  for (const std::string& g : help_.Groups()) Groups->AddString((kGroupIndent + g).c_str());
}

// Changes nothing: turns a position within group_ into the function's index in the whole list.
std::size_t CFuncView::SetIndex(std::size_t index) const { return help_.IndexInGroup(group_, index); }

void CFuncView::SetString(std::size_t function) {
  if (!help_.Loaded()) {
    Status->Lines[0] = dv_grid_::_NoHelpFile;
    Status->Lines[1].clear();
    Status->Lines[2].clear();
    return;
  }
  help_.HelpLines(function, Status->Lines);
}

// Order matters here: ItemChosen finds an entry again by its line number, so both must walk the
// trees and the function list in the same order.
void CFuncView::FillItems() {
  Items->DeleteAll();
  const std::uint32_t g = GroupCount();
  if (group_ == g + 1 || group_ == g + 2) {
    if (engine_ != nullptr)
      ForEachAtom(*engine_, group_ == g + 1 ? engine_->ownFrame.consts : engine_->macros,
                  [this](const std::string& name, const sw_expr::TValue&) { Items->AddString(name.c_str()); });
  } else if (help_.Loaded()) {
    for (const CFuncElem& f : help_.Functions())
      if (group_ == 0 || f.group == group_) Items->AddString(f.name.c_str());
  }
  Items->SetSelIndex(1);
}

void CFuncView::ItemChosen() {
  const std::int32_t line = Items->GetSelIndex();
  // With no line selected, the help lines and text_ stay and nothing is sent.
  if (line < 1) return;
  const std::size_t i = std::size_t(line - 1);
  const std::uint32_t g = GroupCount();
  if (group_ <= g) {
    const std::size_t f = group_ == 0 ? i : SetIndex(i);
    SetString(f);
    // A function F is sent as F( while constants and macros go as bare names; an index past the
    // list gives an empty text.
    text_ = f < help_.Functions().size() ? help_.Functions()[f].name + "(" : std::string();
  } else {
    const bool constants = group_ == g + 1;
    std::size_t at = 0;
    for (std::string& l : Status->Lines) l.clear();
    if (engine_ != nullptr)
      ForEachAtom(*engine_, constants ? engine_->ownFrame.consts : engine_->macros,
                  [&](const std::string& name, const sw_expr::TValue& value) {
                    // at counts every entry passed, so just the one at position i gets beyond this
                    // line.
                    if (at++ != i) return;
                    text_ = name;
                    Status->Lines[0] = name;
                    char buf[kHelpLineMax + 1] = {}, err[kHelpLineMax + 1] = {};
                    if (constants) {
                      if (SetTypeValue(kHelpLineMax, err, kHelpLineMax, buf, value)) Status->Lines[1] = buf;
                    } else if (value.type != sw_expr::vtCleared && value.type == sw_expr::vtString &&
                               value.str != nullptr) {
                      Status->Lines[1] = std::string(value.str).substr(0, kHelpLineMax);
                    }
                  });
  }
  Status->InvalidateView();
  SendText();
}

void CFuncView::SendText() {
  if (owner_ == nullptr) return;
  vcore::TEvent e;
  e.Kind = vcore::evCommand;
  e.Code = cmFunctionText;
  // Data points into text_ itself, which the next choice overwrites, so a receiver must copy what
  // it wants to keep.
  e.Data = const_cast<char*>(text_.c_str());
  owner_->ReceiveEvent(&e);
}

void CFuncView::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && event->Code == vcont::ncSelectionMoved) {
    if (event->Data == Groups) {
      StopEvent(event);
      const std::int32_t sel = Groups->GetSelIndex();
      if (sel < 1 || std::uint32_t(sel - 1) == group_) return;
      group_ = std::uint32_t(sel - 1);
      FillItems();
      ItemChosen();
      return;
    }
    if (event->Data == Items) {
      StopEvent(event);
      ItemChosen();
      return;
    }
  }
  sw_dlg::CDialogBox::ReceiveEvent(event);
}

// host carries the box, while owner is the view that receives the texts; a null owner gets none.
std::uint32_t DoFunctionList(view::CNodeView* host, const vcom::CRect& rect, view::CNodeView* owner,
                             sw_expr::CTableExprEngine* engine) {
  return sw_dlg::RunBoxAt<CFuncView>(host, rect, owner, engine);
}

}  // namespace sw_dlg2
