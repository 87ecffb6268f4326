// The expression box and the module's door to the expression editor
// (qk_sdiv/expression_box.h).
#include "qk_sdiv/expression_box.h"

#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_iex/editor.h"
#include "qk_keyw/keywords.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/property_pane.h"
#include "qk_tool/expressions.h"
#include "qk_vinst/error_record.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_sdiv {

namespace {

// The edit line holds any length (see the header).
constexpr std::uint32_t kWholeText = 0xFFFFFFFE;

// The line of the box: Ctrl+Enter goes on to the box instead of being
// taken as Enter.
class CExpressionLine : public vcont::CEditBox {
 public:
  // Ctrl+Enter skips CEditBox and goes straight to the CView handling; other events take the edit
  // box's usual path. Key repeats are treated like the first press.
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event != nullptr && (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) &&
        vcore::KeyVirtual(event->Code) == vcore::VK_RETURN && (event->Code & vcore::kcCtrl) != 0) {
      view::CView::ReceiveEvent(event);
      return;
    }
    vcont::CEditBox::ReceiveEvent(event);
  }
};

// A button of the box: its command goes to the box itself.
class CBoxButton : public CPropertyButton {
 public:
  void Fire() override {
    if (Owner != nullptr) view::CEventHandler::Send(Owner, vcore::evCommand, Command);
  }
};

// The line's height for the box's edit height: the height set, the
// framework's for kDefaultEditHeight, and for 0 the box's own (the cell's
// that places it; the framework's while it has none).
std::int32_t LineHeight(std::int32_t editHeight, std::int32_t boxHeight) {
  // A height of 20 gives 20 whatever the box is; 0 in a box 18 high gives 18; a negative height
  // falls through to the framework's.
  if (editHeight > 0) return editHeight;
  if (editHeight == 0 && boxHeight > 0) return boxHeight;
  return qk_iex::EditLineHeight();
}

// A null buffer is accepted and skipped. The parameter high is the last index of the buffer, not
// its size.
void Put(DWORD high, char* buffer, const std::string& text) {
  if (buffer != nullptr) rtbase::StrAssign(high, buffer, DWORD(text.size()), text.c_str());
}

}  // namespace

// Only spaces and tabs are cut, at both ends. For "  a b" followed by a tab, a is 2 and the last
// kept character is at 4, so three characters remain: "a b". A text of blanks alone gives an empty
// string.
std::string TrimText(const std::string& text) {
  const std::size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return text.substr(a, text.find_last_not_of(" \t") - a + 1);
}

// The box owns its three children. Each is taken out of the view before it is deleted, so the base
// destructor finds no pointer to a dead child. Null entries occur when there is no default button
// or Init was not run.
CExpressionBox::~CExpressionBox() {
  for (view::CView* v : {static_cast<view::CView*>(Edit), static_cast<view::CView*>(DefaultButton),
                         static_cast<view::CView*>(EditorButton)}) {
    if (v == nullptr) continue;
    Forget(v);
    delete v;
  }
}

void CExpressionBox::Init(const TRect& rect, DWORD textHigh, const char* text, qk_comp::CCompiler* compiler,
                          qk_expr::CStackFrame* stackFrame, bool withDefault) {
  CView::Init(rect);
  Compiler = compiler;
  StackFrame = stackFrame;
  const std::int32_t h = LineHeight(EditHeight, Rect.h);
  Edit = new CExpressionLine;
  const std::string whole = text ? std::string(text, rtbase::StrLength(textHigh, text)) : std::string();
  // The width 10 is a placeholder; Layout at the end of Init gives the children their real places.
  Edit->Init(TRect{0, 0, 10, h}, kWholeText, whole.c_str());
  // Makes the line report its text changes to this box, where ReceiveEvent passes them on under
  // the box's own name.
  Edit->Receiver = this;
  Register(Edit);
  if (withDefault) {
    DefaultButton = new CBoxButton;
    DefaultButton->Init(TRect{0, 0, kBoxButtonWidth, h}, qk_sdi_::PiconDefault, qk_sdi_::GiconDefault, cmDefaultValue,
                        nullptr);
    Register(DefaultButton);
  }
  EditorButton = new CBoxButton;
  EditorButton->Init(TRect{0, 0, kBoxButtonWidth, h}, qk_sdi_::PiconExpressionButton,
                     qk_sdi_::GiconExpressionButton, cmExpressionEditor, nullptr);
  Register(EditorButton);
  // Must come after the editor button exists, since Layout uses it without a test once Edit is
  // set.
  Layout();
}

// Places the line on the left and the buttons at the right edge. The line gets what the buttons
// leave, down to 0 in a box narrower than its buttons.
void CExpressionBox::Layout() {
  if (Edit == nullptr) return;
  const std::int32_t h = LineHeight(EditHeight, Rect.h);
  const std::int32_t buttons = kBoxButtonWidth * (DefaultButton ? 2 : 1);
  const std::int32_t w = std::max(0, Rect.w - buttons);
  Edit->NewRect(TRect{0, 0, w, h});
  std::int32_t x = w;
  if (DefaultButton != nullptr) {
    DefaultButton->NewRect(TRect{x, 0, kBoxButtonWidth, h});
    x += kBoxButtonWidth;
  }
  EditorButton->NewRect(TRect{x, 0, kBoxButtonWidth, h});
  // The box takes the height of its line. The base class's NewRect is called on purpose: the box's
  // own would call Layout again.
  if (Rect.h != h) CNodeViewControl::NewRect(TRect{Rect.x, Rect.y, Rect.w, h});
}

void CExpressionBox::NewRect(const TRect& rect) {
  CNodeViewControl::NewRect(rect);
  Layout();
}

void CExpressionBox::SetHeight(std::int32_t height) {
  EditHeight = height;
  Layout();
}

// Reading always trims, so blanks typed around the expression never reach GetExpression,
// GetExpression2 or CheckExpression.
std::string CExpressionBox::Text() const { return Edit ? TrimText(Edit->Text()) : std::string(); }

// The text is taken up to its end or textHigh characters, whichever comes first; null counts as
// empty. Before Init the call has no effect.
void CExpressionBox::SetExpression(DWORD textHigh, const char* text) {
  if (Edit == nullptr) return;
  const std::string t = text ? std::string(text, rtbase::StrLength(textHigh, text)) : std::string();
  Edit->SetText(TrimText(t).c_str());
}

void CExpressionBox::GetExpression(DWORD textHigh, char* text) { Put(textHigh, text, Text()); }

void CExpressionBox::SetExpression2(const vdstr::TDStringA* text) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  utilkit::DStrGet(text, chars, length);
  const std::string t(chars ? chars : "", length);
  if (Edit != nullptr) Edit->SetText(TrimText(t).c_str());
}

// The caller's string is replaced by the new text. Without an edit line it is freed and set to
// null, so the caller must not keep another pointer to the old block.
void CExpressionBox::GetExpression2(vdstr::TDStringA*& text) {
  if (Edit == nullptr) {
    void* block = text;
    rtbase::StorageFree(block);
    text = nullptr;
    return;
  }
  const std::string t = Text();
  utilkit::DStrAssignChars(text, t.data(), qk::DWORD(t.size()));
}

bool CExpressionBox::CheckExpression(qk_vinst::CInstrument* instrument, DWORD& type, DWORD errHigh, char* err) {
  Put(errHigh, err, "");
  // The whole text is checked and written back trimmed, never cut.
  const std::string t = Text();
  // The trimmed text goes back into the line first, so that the error position found below counts
  // from the same first character as the text on show.
  if (Edit != nullptr) Edit->SetText(t.c_str());
  if (t.empty()) {
    Put(errHigh, err, qk_err_::_Expression_expected);
    return false;
  }
  qk_vinst::TErrorRecord error{};
  if (qk_tool::CheckExpressionString(DWORD(t.size()), t.c_str(), type, instrument, error)) return true;
  // Ends the message at its last place before it is read as a C string.
  error.Message[qk_vinst::kErrorTextHigh] = '\0';
  Put(errHigh, err, error.Message);
  if (Edit != nullptr) {
    // Puts the caret at the reported error; a position of zero or less becomes the start of the
    // line.
    Edit->SetCaret(error.SourcePosition > 0 ? std::uint32_t(error.SourcePosition) : 0u);
    Edit->InvalidateView();
  }
  return false;
}

// Hands the untrimmed text to the editor in a temporary dynamic string. Only a confirmed edit
// changes the line and notifies the receiver; the string is freed on both paths.
void CExpressionBox::OpenEditor() {
  vdstr::TDStringA* text = nullptr;
  const std::string t = Edit ? Edit->Text() : std::string();
  utilkit::DStrAssignChars(text, t.data(), qk::DWORD(t.size()));
  vcom::CRect rect;
  rect.Init(Rect.x, Rect.y, 0, 0);
  if (DoExpressionEditor(rect, Owner, Compiler, StackFrame, &text)) {
    const char* chars = nullptr;
    qk::DWORD length = 0;
    utilkit::DStrGet(text, chars, length);
    if (Edit != nullptr) Edit->SetText(std::string(chars ? chars : "", length).c_str());
    Notify(vcont::ncTextChanged);
  }
  void* block = text;
  rtbase::StorageFree(block);
}

void CExpressionBox::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == cmDefaultValue && DefaultButton != nullptr) {
      // The event is stopped before it is acted on, here and in the branches below, so it does not
      // travel on to another handler.
      StopEvent(event);
      if (Edit != nullptr) Edit->SetText(qk_keyw::kwDEFAULT);
      return;
    }
    if (event->Code == cmExpressionEditor) {
      StopEvent(event);
      OpenEditor();
      return;
    }
    // The line's change is reported again as a change of the box. Receivers compare the event's
    // Data with the box and do not know the line inside it.
    if (event->Code == vcont::ncTextChanged && event->Data == Edit && Edit != nullptr) {
      StopEvent(event);
      Notify(vcont::ncTextChanged);
      return;
    }
  }
  // The whole code is compared, modifiers included, so the key with other modifiers goes to the
  // base class.
  if ((event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) && event->Code == kOpenEditorKey) {
    StopEvent(event);
    OpenEditor();
    return;
  }
  CNodeViewControl::ReceiveEvent(event);
}

bool DoExpressionEditor(const vcom::CRect& rect, view::CNodeView* view, qk_comp::CCompiler* compiler,
                        qk_expr::CStackFrame* stackFrame, vdstr::TDStringA** expression) {
  return qk_iex::DoExpressionEditor(rect, view, compiler, stackFrame, expression);
}

}  // namespace qk_sdiv
