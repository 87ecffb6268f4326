// The development environment's source text view: error and drag marks,
// the environment's text data, registration with the environment.
#include "qk_main/ide_text_view.h"

#include "qk_main/core.h"
#include "qk_tool/colored_ids.h"

namespace qk_main {

namespace {
// Shows source text with colours and fonts taken from a TTextData shared with other views, and
// marks the lines of errors and drags. Init registers the view with its environment and Done or
// the destructor takes it off again; if the environment ends first, it calls LeaveEnvironment
// instead. SetTextData copies the shared settings into the view, so it must run again whenever
// they change.
constexpr vcore::TRect kInitialRect{0, 0, 100, 100};
}  // namespace

void CIDETextView::Init(CIDE* environment, bool main) {
  // The view's drawing context exists once the view is started: the text
  // data goes into it afterwards.
  dv_note::CVMTextView::Init(kInitialRect);
  Environment = environment;
  if (Environment != nullptr) {
    Environment->RegisterTextView(this, main);
    SetTextData(&Environment->TextData);
  }
}

CIDETextView::~CIDETextView() {
  // After Done or LeaveEnvironment the pointer is null and nothing is forgotten twice.
  if (Environment != nullptr) Environment->ForgetTextView(this);
}

void CIDETextView::Done() {
  if (Environment != nullptr) Environment->ForgetTextView(this);
  Environment = nullptr;
  TextData = nullptr;
  dv_note::CVMTextView::Done();
}

void CIDETextView::ReceiveEvent(vcore::TEvent* event) {
  // The settings event is used up here and not passed to the base class; the colours and fonts are
  // copied anew before the repaint.
  if (event != nullptr && event->Kind == kTextSettingsEventKind && event->Code == kTextSettingsEventCode) {
    if (TextData != nullptr) SetTextData(TextData);
    InvalidateView();
    return;
  }
  dv_note::CVMTextView::ReceiveEvent(event);
}

void CIDETextView::Clear() {
  ErrorShown = DragShown = MarkedBeforeError = MarkedBeforeDrag = false;
  // The flags are kept across the base class's Clear, so emptying the text does not change the
  // view's modes.
  const DWORD flags = Flags;
  dv_note::CVMTextView::Clear();
  Flags = flags;
}

void CIDETextView::SetSaved(bool saved) {
  if (saved != Saved) dv_note::CVMTextView::SetSaved(saved);
}

// Also stores the font in the shared text data, so other views using the same slot take it at
// their next SetTextData.
void CIDETextView::SetFont(vgr::HFONT font) {
  dv_note::CTextEngine::SetFont(font);
  SetProperFont(font);
}

vgr::HFONT CIDETextView::GetProperFont() {
  if (TextData == nullptr) return static_cast<vgr::HFONT>(const_cast<void*>(CurrentFont()));
  return UsesFirstFont ? TextData->FirstFont : TextData->SecondFont;
}

void CIDETextView::SetProperFont(vgr::HFONT font) {
  if (TextData == nullptr) return;
  (UsesFirstFont ? TextData->FirstFont : TextData->SecondFont) = font;
}

bool CIDETextView::IsMarked() {
  for (vlist::CBListElem* e = MarkList.first; e != nullptr; e = e->next)
    if (static_cast<dv_note::CMarkListElem*>(e)->line == Line) return true;
  return false;
}

// Marks are toggled, so each call must be undone by exactly one opposite call; ErrorShown blocks a
// repeat. On a line already marked, the selection mark is switched off and the error mark on, and
// UnmarkError reverses both steps.
void CIDETextView::MarkError() {
  if (ErrorShown) return;
  MarkedBeforeError = IsMarked();
  if (MarkedBeforeError) ToggleMark(TextData != nullptr ? TextData->SelectionMark : MarkColor);
  ToggleMark(TextData != nullptr ? TextData->ErrorMark : kDefaultErrorMark);
  ErrorShown = true;
}

void CIDETextView::UnmarkError() {
  if (!ErrorShown) return;
  ToggleMark(TextData != nullptr ? TextData->ErrorMark : kDefaultErrorMark);
  ErrorShown = false;
  if (MarkedBeforeError) ToggleMark(TextData != nullptr ? TextData->SelectionMark : MarkColor);
}

void CIDETextView::MarkDrag() {
  if (DragShown) return;
  MarkedBeforeDrag = IsMarked();
  // A line that already carries a mark is left alone, since a toggle would remove it; UnmarkDrag
  // then toggles nothing either.
  if (!MarkedBeforeDrag) ToggleMark(TextData != nullptr ? TextData->SelectionMark : MarkColor);
  DragShown = true;
}

void CIDETextView::UnmarkDrag() {
  if (!DragShown) return;
  if (!MarkedBeforeDrag) ToggleMark(TextData != nullptr ? TextData->SelectionMark : MarkColor);
  DragShown = false;
  MarkedBeforeDrag = false;
}

void CIDETextView::SetPosition(DWORD line, DWORD column) {
  SetLineIndex(line, column);
  FitCursor();
  InvalidateView();
}

void CIDETextView::SetOffset(DWORD offset) {
  // The offset is counted from the start of the text, so the cursor goes there before it moves.
  SetLineIndex(0, 0);
  MoveLineIndex(offset, true);
  FitCursor();
  // Keep one line between the cursor and the view's edge.
  const dv_note::TLogCoord pos = LogPos();
  const dv_note::TLogCoord page = LogPage();
  if (page.y > 1 && static_cast<INT>(Line) == pos.y + page.y - 1)
    NewLogPos(vdata::TLogCoord{pos.x, pos.y + 1});
  else if (page.y > 1 && pos.y > 0 && static_cast<INT>(Line) == pos.y)
    NewLogPos(vdata::TLogCoord{pos.x, pos.y - 1});
  InvalidateView();
  if (FriendStatusBar != nullptr) {
    // Lines and columns count from 0 in the view and from 1 in the status bar.
    FriendStatusBar->Line = Line + 1;
    FriendStatusBar->Column = Column + 1;
    FriendStatusBar->RepaintPane(0);
  }
}

void CIDETextView::SetTextData(TTextData* data) {
  // Set before the font is chosen, because GetProperFont reads it. Null detaches the view and
  // leaves its present colours as they are.
  TextData = data;
  if (data == nullptr) return;
  dv_note::CTextEngine::SetFont(GetProperFont());
  if (PGContext != nullptr) {
    PGContext->FrameworkWord1 = data->TabSetting;
    PGContext->FrameworkWord2 = data->IndentSetting;
    PGContext->TextColor = data->TextColor;
    // kNoHighlight means no paper colour of its own, so the context keeps the one it has.
    if (data->PaperColor != kNoHighlight) PGContext->PaperColor = PGContext->PaperFColor = data->PaperColor;
  }
  CommentColor = data->Highlights[0];
  NumberColor = data->Highlights[1];
  StringColor = data->Highlights[2];
  MarkColor = data->SelectionMark;
  PlainTextColor = data->TextColor;
  qk_tool::TColorArray colors = {};
  for (DWORD i = 0; i < kTextDataColors; ++i) colors[i] = data->Colors[i];
  data->ColoredIds.FillIntoTextView(this, colors);
}

// Called when the environment ends before the view. The identifier list goes because its data
// belongs to the environment, and the null pointer keeps the destructor from calling back.
void CIDETextView::LeaveEnvironment() {
  ClearColoredIdList();
  TextData = nullptr;
  Environment = nullptr;
  InvalidateView();
}

// The caller gets the new view to keep, as the environment only lists it. Without an environment
// the view starts with no text data.
CIDETextView* CreateIDETextView(bool useTextData, bool main) {
  auto* view = new CIDETextView;
  view->Init(PIDE, main);
  if (useTextData && PIDE != nullptr) view->SetTextData(&PIDE->TextData);
  return view;
}

}  // namespace qk_main
