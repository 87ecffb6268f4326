// The layer settings box (dv_grid/dlg_layers.h): the list of layers, the
// checks of a layer's name and the messages that move the cells.
#include "dv_grid/dlg_layers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dv_grid/expr_engine.h"
#include "dv_grid/icons.h"
#include "dv_grid/layers.h"
#include "dv_grid/texts.h"
#include "qk/cp1250.h"
#include "rtbase/case.h"
#include "views/vdlg.h"

using namespace qk::literals;

namespace dv_grid_ {
// Runs the layer setup box: a list box that mirrors the table's layers, a name field and buttons
// whose commands arrive in ReceiveEvent. List lines and layer numbers both count from 1, so
// selected_ serves as either, and Select is the one place that changes it. A command checks the
// name where one is needed, then brings the layer list, the expression engine, the view and the
// list box into step, the view being told through Tell. Changes take effect at once, so closing
// the box has nothing to commit and just hands back the selected layer.
const char* const _LayerSetup = "Nastavení vrstvy"_cz;
// Texts with accented letters carry the _cz suffix; the plain ASCII ones are left without it.
const char* const _LayerListLabel = "Seznam vrstev";
const char* const _LayerAppend = "Přidat"_cz;
const char* const _LayerInsert = "Vložit"_cz;
const char* const _LayerRename = "Přejmenovat"_cz;
const char* const _LayerDelete = "Smazat";
const char* const _LayerClose = "Uzavřít"_cz;
// The number is fixed in the text, while the checks compare with sw_dta::kMaxLayers; a change of
// that limit has to be made here too.
const char* const _LayersFull = "Tabulka má již 64 vrstev."_cz;
const char* const _DataLoss = "Tato funkce vede k neobnovitelné ztrátě dat!"_cz;
const char* const _ContinueQuestion = "Přejete si pokračovat?"_cz;
}  // namespace dv_grid_

namespace sw_dlg2 {

namespace {

constexpr std::int32_t kLayersW = 265, kLayersH = 245;
constexpr std::int32_t kLayersButtonX = 180, kLayersButtonW = 80;
// Longest name the box accepts, used by the edit field, by CheckName and by the calls that store a
// name. A buffer for it needs one more character for the terminator.
constexpr std::uint32_t kLayerNameField = 32;

std::string LayerUpper(const std::string& s) {
  char b[kLayerNameField + 1] = {};
  // snprintf cuts a longer text to 32 characters and always terminates it, so b can be returned as
  // a C string.
  std::snprintf(b, sizeof b, "%s", s.c_str());
  rtbase::StrUpper(kLayerNameField, b);
  return b;
}

}  // namespace

std::int32_t CLayerNameBox::Count() const { return layers_ != nullptr ? layers_->GetLastIndex() : 1; }

void CLayerNameBox::Init(const vcom::CRect& rect, sw_dta::CLayerList* layers, sw_expr::CTableExprEngine* engine,
                         view::CNodeView* view, std::int32_t* layer) {
  layers_ = layers;
  engine_ = engine;
  view_ = view;
  layer_ = layer;
  InitBox(rect, kLayersW, kLayersH, dv_grid_::_LayerSetup);
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  auto* body = Make<view::CDBNodeView>();
  body->Init(vcore::TRect{0, 0, w, h});
  Register(body);
  auto label = [&](const char* text, std::int32_t y, std::int32_t lw) {
    auto* l = Make<vcont::CStaticText>();
    l->Init(sw_dlg::Scaled(5, y, lw, 20), text);
    body->Register(l);
  };
  label(dv_grid_::_LayerName, 5, 95);
  Name = Make<vcont::CEditBox>();
  Name->Init(sw_dlg::Scaled(5, 25, 165, 22), kLayerNameField, "");
  body->Register(Name);
  label(dv_grid_::_LayerListLabel, 55, 93);
  List = Make<vcont::CListBox>();
  List->Init(sw_dlg::Scaled(5, 75, 165, 165));
  List->Receiver = this;
  body->Register(List);
  // Lines are added in layer order from 1, which is what makes a list line usable as a layer
  // number later.
  for (std::int32_t l = 1; l <= Count(); ++l) {
    char name[sw_dta::kLayerNameHigh + 1] = {};
    layers_->GetUsrName(l, sw_dta::kLayerNameHigh, name);
    List->AddString(name);
  }
  auto button = [&](const char* text, std::uint32_t command, std::int32_t y) {
    auto* b = Make<vcont::CButton>();
    b->Init(sw_dlg::Scaled(kLayersButtonX, y, kLayersButtonW, 0), text, command);
    b->Receiver = this;
    body->Register(b);
    return b;
  };
  Cancel = button(dv_grid_::_LayerClose, vcore::cmCancel, 10);
  Append = button(dv_grid_::_LayerAppend, cmLayerAppend, 60);
  Insert = button(dv_grid_::_LayerInsert, cmLayerInsert, 90);
  Rename = button(dv_grid_::_LayerRename, cmLayerRename, 120);
  Delete = button(dv_grid_::_LayerDelete, cmLayerDelete, 150);
  auto arrow = [&](vgr::TIcon icon, vgr::TIcon grey, std::uint32_t command, std::int32_t y) {
    auto* b = Make<vtool::CToolButton>();
    b->Init(sw_dlg::Scaled(kLayersButtonX, y, kLayersButtonW, 0), icon, grey, command, nullptr);
    body->Register(b);
    return b;
  };
  Up = arrow(dv_grid_::siconLayerUp, dv_grid_::siconGLayerUp, cmLayerUp, 180);
  Down = arrow(dv_grid_::siconLayerDn, dv_grid_::siconGLayerDn, cmLayerDown, 210);
  // Comes last because Select fills Name, reads List and switches the buttons, so these must exist
  // by then.
  Select(layer != nullptr ? *layer : 1);
}

// Makes a line current and refreshes what depends on it. The line is first brought into range:
// with 3 layers, 0 becomes 1 and 9 becomes 3.
void CLayerNameBox::Select(std::int32_t line) {
  if (line < 1) line = 1;
  if (line > List->Count()) line = List->Count();
  // Set before the list box is touched: ReceiveEvent ignores a selection notice for the line
  // already held in selected_, so such a notice can't run Select again.
  selected_ = line;
  List->SetSelIndex(line);
  List->DisplayUpdate();
  Name->SetText(List->GetString(line).c_str());
  SetButtons();
}

void CLayerNameBox::SetButtons() {
  const std::int32_t n = List->Count();
  auto set = [](view::CView* v, bool on) {
    v->SetDisable(!on);
    v->InvalidateView();
  };
  set(Delete, n > 1);
  set(Append, n < std::int32_t(sw_dta::kMaxLayers));
  set(Insert, n < std::int32_t(sw_dta::kMaxLayers));
  set(Up, selected_ > 1);
  set(Down, selected_ < n);
}

// Takes the name from the edit field into name and reports whether it may be used, showing a
// message if not. own is the layer's present name when renaming and empty for a new layer.
bool CLayerNameBox::CheckName(std::string& name, const std::string& own) {
  name = Name->Text().substr(0, kLayerNameField);
  const std::string upper = LayerUpper(name);
  if (!sw_dlg::ValidateName(kLayerNameField, upper.c_str())) {
    vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_BadLayerName, nullptr, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
    return false;
  }
  // Names are compared in upper case, so a rename that changes just the case of letters skips the
  // conflict test and doesn't clash with itself. The engine takes the index of the last character,
  // not the length: 5 characters pass 4, and max keeps an empty text from wrapping below zero.
  if (upper != LayerUpper(own) && engine_ != nullptr &&
      engine_->CheckIdConflict(std::uint32_t(std::max<std::size_t>(upper.size(), 1) - 1), upper.c_str())) {
    vdlg::DoMessageBox(this, dv_grid_::_Warning, name.c_str(), dv_grid_::_LayerExists, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
    return false;
  }
  return true;
}

// Sends the view a broadcast with a in Info and b in Y. The view is called directly, so it has
// handled the message by the time Tell returns, and callers rely on that order. Without a view
// nothing is sent.
void CLayerNameBox::Tell(std::uint32_t code, std::int32_t a, std::int32_t b) {
  if (view_ == nullptr) return;
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = code;
  e.Info = std::uint32_t(a);
  e.Y = b;
  e.Data = this;
  view_->ReceiveEvent(&e);
}

void CLayerNameBox::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || (event->Kind & vcore::evAnyCommand) == 0 || layers_ == nullptr) {
    sw_dlg::CDialogBox::ReceiveEvent(event);
    return;
  }
  std::string name;
  const std::int32_t n = List->Count();
  switch (event->Code) {
    case vcont::ncSelectionMoved:
      if (event->Data != List) break;
      StopEvent(event);
      if (List->GetSelIndex() != selected_ && List->GetSelIndex() >= 1) Select(List->GetSelIndex());
      return;
    case cmLayerAppend:
      StopEvent(event);
      if (!CheckName(name, "")) return;
      if (!layers_->AppendLayer(kLayerNameField, name.c_str())) {
        vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_LayersFull, nullptr, nullptr, vdlg::mbOK,
                           vdlg::miExclamation);
        return;
      }
      List->AddString(name.c_str());
      Tell(cmLayerAppended, Count());
      Select(Count());
      return;
    case cmLayerInsert:
      StopEvent(event);
      if (!CheckName(name, "")) return;
      // Tested before Tell, because the view is told to make room before the layer list is
      // changed; a refusal after that would come too late.
      if (n >= std::int32_t(sw_dta::kMaxLayers)) {
        vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_LayersFull, nullptr, nullptr, vdlg::mbOK,
                           vdlg::miExclamation);
        return;
      }
      // The view, the layer list, the engine and the list box get the same number, selected_, so
      // it must not change until the last of them is done.
      Tell(cmInsertLayerAt, selected_);
      layers_->InsertLayer(selected_, kLayerNameField, name.c_str());
      if (engine_ != nullptr) engine_->InsertLayer(selected_);
      List->InsertString(selected_, name.c_str());
      Select(selected_);
      return;
    case cmLayerRename: {
      StopEvent(event);
      // The old name is read before the list line is overwritten; the engine needs it to find the
      // layer it renames.
      const std::string old = List->GetString(selected_);
      if (!CheckName(name, old)) return;
      if (engine_ != nullptr)
        engine_->RenameLayer(std::uint32_t(std::max<std::size_t>(old.size(), 1) - 1), old.c_str(),
                             std::uint32_t(std::max<std::size_t>(name.size(), 1) - 1), name.c_str());
      layers_->SetName(selected_, kLayerNameField, name.c_str());
      char shown[sw_dta::kLayerNameHigh + 1] = {};
      // The name is read back from the layer list, so that the line shows the form GetUsrName
      // gives, as Init does, and not the typed text.
      layers_->GetUsrName(selected_, sw_dta::kLayerNameHigh, shown);
      List->SetSelString(sw_dta::kLayerNameHigh, shown);
      Tell(cmLayerRenamedInBox, selected_);
      Select(selected_);
      return;
    }
    case cmLayerDelete:
      StopEvent(event);
      // Repeats the rule of SetButtons, in case the command comes by a way other than the button.
      if (n <= 1) return;
      if (vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_DataLoss, dv_grid_::_ContinueQuestion, nullptr,
                             vdlg::mbYesNo, vdlg::miExclamation) != vdlg::cmYes)
        return;
      // Unlike insertion, this case doesn't call the layer list or the engine itself: it sends the
      // message and drops the line.
      Tell(cmDeleteLayerAt, selected_);
      List->DeleteIndex(selected_);
      Select(std::min(selected_, List->Count()));
      return;
    case cmLayerUp:
    case cmLayerDown: {
      StopEvent(event);
      const std::int32_t other = event->Code == cmLayerUp ? selected_ - 1 : selected_ + 1;
      if (other < 1 || other > n) return;
      // The message carries the lower number first. Moving layer 3 up gives other = 2, a = 2 and b
      // = 3.
      const std::int32_t a = std::min(selected_, other), b = std::max(selected_, other);
      Tell(cmSwapLayers, a, b);
      // Both texts are read before either is written. SetSelString works on the selected line, so
      // the selection visits a and b in turn, and Select(other) then puts it on the moved layer.
      const std::string ta = List->GetString(a), tb = List->GetString(b);
      List->SetSelIndex(a);
      List->SetSelString(sw_dta::kLayerNameHigh, tb.c_str());
      List->SetSelIndex(b);
      List->SetSelString(sw_dta::kLayerNameHigh, ta.c_str());
      Select(other);
      return;
    }
    case vcore::cmClose:
      // Closing the window is turned into Cancel, the command of the close button, and left to the
      // base class.
      event->Code = vcore::cmCancel;
      break;
    default: break;
  }
  sw_dlg::CDialogBox::ReceiveEvent(event);
}

std::uint32_t CLayerNameBox::Exec() {
  const std::uint32_t result = sw_dlg::CDialogBox::Exec();
  // Stored whatever the result is, because the box normally ends with Cancel and the caller still
  // wants the layer selected last.
  if (layer_ != nullptr) *layer_ = selected_;
  return result;
}

std::uint32_t DoLayerNames(view::CNodeView* view, sw_dta::CLayerList* layers, sw_expr::CTableExprEngine* engine,
                           std::int32_t* layer) {
  // The first view is the owner for RunBox; the second goes on to Init as the receiver of Tell's
  // messages.
  return sw_dlg::RunBox<CLayerNameBox>(view, layers, engine, view, layer);
}

}  // namespace sw_dlg2
