// The object parameter window "Parametry": its pane (object tree, preview
// and property sheet laid out by view mode), tool box, status bar, the
// questions before changes are lost, and the editor's way of running it.
#include "vi_cnvsi/param_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "sheetlib/sheetview.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/popups.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvsi/tool_palette.h"
#include "vi_cnvso/group.h"
#include "views/vdlg.h"
#include "views/vmenu.h"
#include "views/vgr.h"
#include "views/vlayered.h"
#include "views/vscreen.h"

namespace vi_cnvsi {

namespace {

const char* const kChangedCaption = "Data objektu byla změněna"_cz;
const char* const kApplyQuestion = "Přejete si aplikovat provedené změny?"_cz;
// Shared by both questions in MayLeaveObject, as <Ne> discards the changes in either.
const char* const kLeaveNo = "Pokud zvolíte <Ne>, provedené změny budou ignorovány."_cz;
const char* const kLeaveCancel = "Pokud zvolíte <Zrušit>, nedojde ke změně vybraného objektu."_cz;
const char* const kErrorsCaption = "Parametry obsahují chyby"_cz;
const char* const kErrorsText = "Parametry objektu obsahují chyby."_cz;
const char* const kKeepQuestion = "Parametry objektu obsahují chyby. Přejete si změněná data objektu zachovat?"_cz;
const char* const kKeepYes = "Pokud zvolíte <Ano>, budou data zachována a zůstane vybrán původní objekt."_cz;
constexpr INT kStatusDescriptionWidth = 330;
constexpr INT kStatusSpare = 80;
constexpr INT kToolGap = 8;
constexpr DWORD kEscape = 27;
constexpr std::uint32_t kWindowStyle = vwin::wsTitle | vwin::wsFrame;

// The rectangle in the view's own coordinates, starting at 0, 0, as its children need it.
vcore::TRect WholeOf(const view::CView* v) { return vcore::TRect{0, 0, v->Rect.w, v->Rect.h}; }

}  // namespace

// --- Status bar -----------------------------------------------------------------------------------

void CParameterStatusBar::Init(const vcore::TRect& rect) {
  view::CNodeView::Init(rect);
  Description = new vcont::CStaticText;
  Description->Init(vcore::TRect{0, 0, kStatusDescriptionWidth, rect.h}, "");
  Register(Description);
  Message = new vcont::CStaticText;
  // The message takes what the description and the spare part leave: a bar 800 wide gives 800 -
  // 330 - 80 = 390. Narrow bars give 0, not a negative width.
  Message->Init(vcore::TRect{kStatusDescriptionWidth, 0, std::max(0, rect.w - kStatusDescriptionWidth - kStatusSpare),
                             rect.h},
                "");
  Register(Message);
}

void CParameterStatusBar::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  // The description keeps its fixed width and does not follow the new size. The test covers a
  // resize before Init has made the fields.
  if (Message)
    Message->NewRect(vcore::TRect{kStatusDescriptionWidth, 0,
                                  std::max(0, rect.w - kStatusDescriptionWidth - kStatusSpare), rect.h});
}

void CParameterStatusBar::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind == vcore::evCommand && (event->Code == kCmdCellError || event->Code == kCmdCellDescription)) {
    vcont::CStaticText* field = event->Code == kCmdCellError ? Message : Description;
    // Data is a zero-ended string or null; null clears the field.
    std::string text = event->Data ? static_cast<const char*>(event->Data) : "";
    if (text.size() > 255) text.resize(255);
    if (field) field->SetText(text.c_str());
    StopEvent(event);
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

// --- Pane -----------------------------------------------------------------------------------------

void CParameterPane::Init(const vcore::TRect& rect, CObjectEditNotifier* notifier) {
  view::CNodeView::Init(rect);
  Notifier = notifier;
  // Read before Layout, which takes the view mode, the swap and the ratios from Settings.
  ReadParameterLayout(Settings);
  Sheet = new CPropertySheet;
  Sheet->Init(vcore::TRect{0, 0, 100, 100});
  Scroller = new sheetlib::CSheetScroller;
  Scroller->Init(vcore::TRect{0, 0, 100, 100}, Sheet);
  Layout();
}

void CParameterPane::DestroyLeft() {
  if (Left) {
    // The splitter must forget the pane before it is deleted, or it would keep a dangling pointer.
    Main->Forget(Left);
    Left->Done();
    delete Left;
    Left = nullptr;
  }
  // Both views were handed to Left through SetViews, so their pointers are dropped together with
  // it.
  Tree = nullptr;
  PreviewView = nullptr;
}

// Builds what the view mode needs, removes what it does not, and sets the bars from Settings. It
// can be called repeatedly, but a caller that changes the mode must call UpdateRatios first, or
// positions dragged by the user are lost.
void CParameterPane::Layout() {
  if (!Main) {
    Main = new vsplit::CSplitterPane;
    Main->Init(WholeOf(this), Settings.Vertical ? vsplit::smStacked : vsplit::smSideBySide);
    Register(Main);
    Main->Show();
  }
  if (Settings.ViewMode == kViewParametersOnly) {
    DestroyLeft();
    Main->SetViews(nullptr, Scroller);
    Main->SetSplit(0);
  } else {
    if (!Left) {
      Left = new vsplit::CSplitterPane;
      Left->Init(vcore::TRect{0, 0, 100, 100}, vsplit::smStacked);
      Tree = new CObjectTreePane;
      Tree->Init(vcore::TRect{0, 0, 1000, 1000});
      // Items belongs to the pane, not to the tree view, so it outlives the left side and can be
      // shown again in a new tree.
      Tree->View->SetRoot(Items);
    }
    if (Settings.ViewMode == kViewAll && !PreviewView) {
      PreviewView = new CObjectPreview;
      PreviewView->Init(vcore::TRect{0, 0, 100, 100});
      // A preview made after an object was selected still gets the current clone; it is null when
      // nothing is selected.
      PreviewView->SetObject(Clone);
    } else if (Settings.ViewMode != kViewAll && PreviewView) {
      Left->Forget(PreviewView);
      PreviewView->Done();
      delete PreviewView;
      PreviewView = nullptr;
    }
    Left->Ratio = Settings.TreeRatio;
    Left->SetViews(Tree, PreviewView);
    // Without a preview the split goes to the full height, which leaves the tree the whole left
    // side.
    if (!PreviewView) Left->SetSplit(std::max(0, Left->Rect.h));
    if (Settings.Swapped)
      Main->SetViews(Scroller, Left);
    else
      Main->SetViews(Left, Scroller);
    // Settings hold the ratio for the unswapped order. A stored 0.4 becomes 0.6 when the sheet
    // comes first, so the tree side keeps its share.
    const double ratio = Settings.Swapped ? 1.0 - Settings.PropRatio : Settings.PropRatio;
    // The length along the split direction without the bar itself; 500 at a ratio of 0.4 puts the
    // bar at 200.
    const INT length = (Main->Mode() == vsplit::smStacked ? Main->Rect.h : Main->Rect.w) - Main->BarThickness;
    Main->Ratio = ratio;
    Main->SetSplit(INT(std::lround(ratio * std::max(0, length))));
  }
  Main->Layout();
  UpdateModeTool();
  InvalidateView();
}

void CParameterPane::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  if (Main) Main->NewRect(WholeOf(this));
}

void CParameterPane::UpdateRatios() {
  // With the parameters alone the split is forced to 0; reading it back would overwrite the
  // remembered ratio.
  if (!Main || Settings.ViewMode == kViewParametersOnly) return;
  const INT length = (Main->Mode() == vsplit::smStacked ? Main->Rect.h : Main->Rect.w) - Main->BarThickness;
  if (length > 0) Settings.PropRatio = StoredPropRatio(double(Main->GetSplit()) / length, Settings.Swapped);
  // Without a preview the left split is forced to the full height, so TreeRatio is read only while
  // both views are there.
  if (Left && PreviewView) {
    const INT l = Left->Rect.h - Left->BarThickness;
    if (l > 0) Settings.TreeRatio = double(Left->GetSplit()) / l;
  }
}

// --- The view-mode tool ---------------------------------------------------------------------------

bool CViewModeTool::RunPanel(view::CNodeView* owner, const vcore::TRect& place) {
  CCommandPopUpMenu menu;
  menu.AddItem("Všechno"_cz, nullptr, -1, EditorIcon(kIconViewAll), EditorGreyIcon(kIconViewAll), kCmdViewAll);
  menu.AddItem("Strom a parametry", nullptr, -1, EditorIcon(kIconViewAll + 1), EditorGreyIcon(kIconViewAll + 1),
               kCmdViewTree);
  menu.AddItem("Jen parametry", nullptr, -1, EditorIcon(kIconViewAll + 2), EditorGreyIcon(kIconViewAll + 2),
               kCmdViewSheet);
  menu.InitItems();
  // An ownerless menu uses the place as given; otherwise the client offset is added before the
  // conversion to absolute coordinates.
  INT x = place.x, y = place.y;
  if (owner) {
    // The place is in the top view's client area; the menu wants the screen's.
    INT cx = 0, cy = 0;
    owner->GetClientOffset(cx, cy);
    x += cx;
    y += cy;
    owner->ConvertToAbs(x, y);
  }
  menu.Run(owner, x, y);
  menu.Done();
  // The mode chosen went to the window as its command: nothing to fire.
  return false;
}

void CViewModeTool::ShowMode(INT mode) {
  // The three icons follow each other in mode order, so mode 1 takes kIconViewAll + 1; the clamp
  // keeps a mode out of range within them.
  const DWORD icon = kIconViewAll + DWORD(std::clamp<INT>(mode, 0, 2));
  Icon = EditorIcon(icon);
  GreyIcon = EditorGreyIcon(icon);
  InvalidateView();
}

void CParameterPane::FillToolBox(vtool::CToolBox* tools) {
  Tools = tools;
  tools->AddTool(EditorIcon(kIconApplyAndClose), EditorGreyIcon(kIconApplyAndClose), kCmdApplyAndClose,
                 "Použít a uzavřít"_cz);
  tools->AddTool(EditorIcon(kIconApply), EditorGreyIcon(kIconApply), kCmdApply, "Použít"_cz);
  // ButtonW applies to the tools added next, so it is widened for the check alone and then put
  // back.
  const std::int32_t buttonWidth = tools->ButtonW;
  tools->ButtonW = kAutoApplyToolWidth;
  tools->AddCheck(EditorIcon(kIconAutoApply), EditorGreyIcon(kIconAutoApply), kCmdAutoApply,
                  "Aplikovat změny automaticky", Settings.AutoAccept);
  tools->ButtonW = buttonWidth;
  tools->AddSpace();
  // The sheet's tools go between the two spaces, so this call has to stay at this point of the
  // sequence.
  if (Sheet) Sheet->SetToolBox(tools);
  tools->AddSpace();
  ModeTool = std::make_unique<CViewModeTool>();
  ModeTool->Init(vcore::TRect{0, 0, tools->ButtonW + vtool::CToolPopUpButton::kArrowW, tools->ButtonH}, nullptr,
                 nullptr, kCmdViewMode, "Změna vizuální podoby"_cz);
  // The pane keeps ownership through ModeTool and releases it in Done, after the base class has
  // finished.
  tools->AddView(ModeTool.get(), 0);
  tools->AddTool(EditorIcon(kIconSwapPanes), EditorGreyIcon(kIconSwapPanes), kCmdSwapPanes,
                 "Prohodit plochy horizontálně"_cz);
  tools->Layout();
  // Repeated now that Tools is set, to bring the Apply button in line with the stored setting.
  SetAutoApply(Settings.AutoAccept);
  UpdateModeTool();
}

void CParameterPane::UpdateModeTool() {
  if (ModeTool) ModeTool->ShowMode(Settings.ViewMode);
}

// Apply by hand is disabled while changes are applied automatically. The setting is stored even
// when there is no tool box yet.
void CParameterPane::SetAutoApply(bool on) {
  Settings.AutoAccept = on;
  if (!Tools) return;
  if (on) {
    Tools->Check(kCmdAutoApply);
    Tools->Disable(kCmdApply);
  } else {
    Tools->Uncheck(kCmdAutoApply);
    Tools->Enable(kCmdApply);
  }
}

void CParameterPane::SetMenuBar(view::CMenuBar* bar) {
  if (Sheet) Sheet->SetMenuBar(bar);
}

void CParameterPane::SetObjectList(vlist::CBList* objects) {
  Objects = objects;
  RebuildTree();
}

void CParameterPane::RebuildTree() {
  // The view lets go of the items before they are deleted, and gets the new root, or null without
  // a list, at the end.
  if (Tree) Tree->View->SetRoot(nullptr);
  delete Items;
  Items = nullptr;
  if (Objects) {
    Items = new CObjectTreeItemList;
    Items->Fill(Objects);
  }
  if (Tree) Tree->View->SetRoot(Items);
}

// Forgets the borrowed object list as well, so a later RebuildTree would make no items. The
// objects themselves are not touched.
void CParameterPane::ClearObjectList() {
  if (Tree) Tree->View->SetRoot(nullptr);
  delete Items;
  Items = nullptr;
  Objects = nullptr;
}

void CParameterPane::SelectObject(vi_cnvso::CDrawObject* object) {
  // Ends the round trip too: Edited is set before the tree selection below, so a selection notice
  // for the same object stops here.
  if (!Sheet || object == Edited) return;
  // Drops the former object with its unapplied changes; callers that want the question asked call
  // MayLeaveObject first.
  DeselectObject();
  Edited = object;
  Sheet->SetObject(object);
  if (object) {
    // The sheet edits the object while the preview shows a copy, which can be moved, scaled and
    // changed without touching the drawing.
    Clone = object->Clone();
    if (Clone) Clone->ShowGroupFrame(false);
  }
  if (PreviewView) PreviewView->SetObject(Clone);
  Sheet->SetPreviewTarget(Clone);
  CObjectTreeItem* item = nullptr;
  // Brings the tree in line when the object was chosen from outside it; an item that is already
  // current is not selected again.
  if (Tree && FindObjectItem(Items, object, item) && Tree->View->CurrentItem != item) {
    Tree->View->SelectItem(item);
    Tree->View->RevealCurrent();
  }
  if (Notifier) Notifier->SetObject(object);
}

void CParameterPane::DeselectObject() {
  if (Sheet) {
    // The sheet and the preview must let go of the clone before it is disposed of, since both were
    // given its address.
    Sheet->SetPreviewTarget(nullptr);
    Sheet->SetObject(nullptr);
  }
  if (PreviewView) PreviewView->SetObject(nullptr);
  vi_cnvso::DisposeDrawObject(Clone);
  Clone = nullptr;
  Edited = nullptr;
}

// Returns true when the selection may move on. It drops nothing itself; that happens in
// SelectObject.
bool CParameterPane::MayLeaveObject(vi_cnvso::CDrawObject* object) {
  // The cell editor is closed first, so the checks below run with no cell open.
  if (Sheet) Sheet->HideCellEditor(false);
  if (!Sheet || object == Edited || !Sheet->IsChanged()) return true;
  if (Sheet->IsValid()) {
    // With automatic applying no question is asked, and a failed apply keeps the present object
    // selected.
    if (Settings.AutoAccept) return Apply();
    const std::uint32_t a = vdlg::DoMessageBox(this, kChangedCaption, kApplyQuestion,
                                               kLeaveNo, kLeaveCancel, vdlg::mbYesNoCancel,
                                               vdlg::miQuestion);
    if (a == vdlg::cmYes) return Apply();
    // No leaves and ignores the changes; Cancel, like a failed Apply after Yes, stays with the
    // object.
    return a == vdlg::cmNo;
  }
  const std::uint32_t a = vdlg::DoMessageBox(this, kErrorsCaption, kKeepQuestion,
                                             kKeepYes, kLeaveNo, vdlg::mbYesNo,
                                             vdlg::miQuestion);
  // The answers turn round here: Yes means keep the faulty data and stay, so No is the one that
  // allows leaving.
  return a == vdlg::cmNo;
}

bool CParameterPane::Apply() {
  if (!Sheet) return true;
  Sheet->HideCellEditor(false);
  // An unchanged sheet counts as success and still notifies. A changed one is checked first, so
  // invalid values do not reach Sheet->Apply.
  if (!Sheet->IsChanged() || (Sheet->IsValid() && Sheet->Apply())) {
    if (Notifier) Notifier->ObjectChanged();
    CObjectTreeItem* item = nullptr;
    if (Tree && FindObjectItem(Items, Edited, item)) {
      // The name may have changed, so the item's text is read again; for a group its child items
      // are rebuilt too.
      item->SetObject(Edited);
      Tree->View->InvalidateView();
    }
    return true;
  }
  // On failure the first faulty cell is selected before the message appears, and false tells the
  // callers not to move on.
  Sheet->SelectFirstError();
  vdlg::DoMessageBox(this, kErrorsCaption, kErrorsText, nullptr, nullptr, vdlg::mbOK,
                     vdlg::miExclamation);
  return false;
}

// Commands handled in the switch are stopped at the end; the rest return through the base class
// unstopped.
void CParameterPane::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind != vcore::evCommand) return view::CNodeView::ReceiveEvent(event);
  switch (event->Code) {
    case kCmdApply:
      Apply();
      break;
    case kCmdApplyAndClose: {
      Apply();
      vcore::TEvent close;
      close.Kind = vcore::evCommand;
      close.Code = kCmdClose;
      // Closing goes through the ordinary close command, so whoever handles it can still ask about
      // changes that remain.
      if (auto* top = GetTop()) top->ReceiveEvent(&close);
      break;
    }
    case kCmdAutoApply:
      SetAutoApply(Tools && Tools->IsChecked(kCmdAutoApply));
      break;
    case kCmdViewMode:
      UpdateRatios();
      // Steps through the modes 0, 1, 2 and back to 0.
      Settings.ViewMode = (Settings.ViewMode + 1) % 3;
      Layout();
      break;
    case kCmdViewAll:
    case kCmdViewTree:
    case kCmdViewSheet:
      UpdateRatios();
      // Relies on the three command codes being consecutive and in mode order, so kCmdViewAll
      // gives 0 and the next two 1 and 2.
      Settings.ViewMode = event->Code - kCmdViewAll;
      Layout();
      break;
    case kCmdSwapPanes:
      UpdateRatios();
      Settings.Swapped = !Settings.Swapped;
      Layout();
      break;
    case kCmdObjectSelected: {
      auto* object = static_cast<vi_cnvso::CDrawObject*>(event->Data);
      // The tree has already moved its selection when this arrives, so a refusal has to put it
      // back on the edited object's item.
      if (MayLeaveObject(object)) {
        SelectObject(object);
      } else {
        CObjectTreeItem* item = nullptr;
        if (Tree && FindObjectItem(Items, Edited, item)) Tree->View->SelectItem(item);
      }
      break;
    }
    case kCmdOrderChanged:
      if (Notifier) Notifier->ObjectChanged();
      break;
    case kCmdPreviewChanged:
      // The clone may have a new size or position, so it is measured and scaled again.
      if (PreviewView) PreviewView->Fit();
      break;
    case kCmdInsertVertex:
    case kCmdDeleteVertex:
    case kCmdInsertColorChange:
    case kCmdDeleteColorChange:
    case kCmdInsertGradientColor:
    case kCmdDeleteGradientColor:
    case kCmdAppendListRow:
    case kCmdOneSubTable:
      // Tool box commands that belong to the sheet; they are stopped here whether or not the sheet
      // used them.
      if (Sheet) Sheet->ReceiveEvent(event);
      break;
    default:
      return view::CNodeView::ReceiveEvent(event);
  }
  StopEvent(event);
}

void CParameterPane::Done() {
  // The bars can be read only while the splitters exist, so the layout is saved before anything is
  // taken down.
  UpdateRatios();
  WriteParameterLayout(Settings);
  // Must precede the base class's Done, as it still calls the sheet and the preview to release the
  // clone.
  DeselectObject();
  ClearObjectList();
  view::CNodeView::Done();
  ModeTool.reset();
  Main = nullptr;
  Left = nullptr;
  Tree = nullptr;
  PreviewView = nullptr;
  Sheet = nullptr;
  Scroller = nullptr;
}

// --- Window ---------------------------------------------------------------------------------------

void CParameterWindow::Init(CObjectEditNotifier* notifier) {
  Notifier = notifier;
  // The tool box and status bar are made first because the window's Init takes them as arguments.
  Tools = new vtool::CToolBox;
  Tools->Init(vcore::TRect{0, 0, kParamWindowWidth, vtool::CToolBox::kButtonH});
  Status = new CParameterStatusBar;
  Status->Init(vcore::TRect{0, 0, 800, vgr::GetTextD(vgr::DefaultFont()) + 5});
  vwin::CWindow::Init(vcore::TRect{10, 10, kParamWindowWidth, kParamWindowHeight}, kWindowStyle, "Parametry", nullptr,
                      Tools, nullptr, Status);
  Pane = new CParameterPane;
  Pane->Init(InteriorRect(), notifier);
  // The pane fills what the bars leave when the window is resized.
  Pane->Resize = view::rsFill;
  Register(Pane);
  Pane->Show();
  {
    // Offered to the pane; neither it nor the sheet adds a menu, so the
    // window keeps none.
    view::CMenuBar menu;
    // The bar is a local that ends with this block, so nothing may keep its address.
    Pane->SetMenuBar(&menu);
  }
  Pane->FillToolBox(Tools);
  Tools->AddCheck(EditorIcon(kIconSeeThrough), EditorGreyIcon(kIconSeeThrough), kCmdSeeThrough,
                  "Zobrazit okno průhledné"_cz);
  Tools->Layout();
  // The bars as high as they came out, the pane in what they leave.
  NewRect(Rect);
  Pane->NewRect(InteriorRect());
  // Comes last, when the pane exists and can follow the restored size.
  RestoreRect();
}

void CParameterWindow::RestoreRect() {
  TParameterLayout layout;
  ReadParameterLayout(layout);
  // Without a stored rectangle the window keeps the default one from Init.
  if (!layout.HasRect) return;
  view::CView* root = GetRoot();
  // The root view gives the available size; the screen's is used when there is no root or its size
  // is still 0.
  const INT sw = root && root->Rect.w > 0 ? root->Rect.w : vcore::ScreenWidth;
  const INT sh = root && root->Rect.h > 0 ? root->Rect.h : vcore::ScreenDepth;
  NewRect(FitWindowRect(layout.Rect, sw, sh, kParamWindowMinWidth, kParamWindowMinHeight));
  if (Pane) Pane->NewRect(InteriorRect());
}

void CParameterWindow::SaveRect() {
  if (!Pane) return;
  // Stores into the pane's settings, not to the layout directly; CParameterPane::Done writes them
  // out.
  Pane->Settings.HasRect = true;
  Pane->Settings.Rect = Rect;
}

void CParameterWindow::Done() {
  // Must run before the base class's Done, while the pane and its settings are still there.
  SaveRect();
  vwin::CWindow::Done();
  Pane = nullptr;
}

void CParameterWindow::ReceiveEvent(vcore::TEvent* event) {
  if ((event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) && vcore::KeyChar(event->Code) == kEscape) {
    // Escape is turned into the close command, so it goes through the same question about changes.
    event->Kind = vcore::evCommand;
    event->Code = kCmdClose;
  }
  if (event->Kind == vcore::evCommand) {
    if (event->Code == kCmdClose && Pane && Pane->Sheet) {
      Pane->Sheet->HideCellEditor(false);
      if (Pane->Sheet->IsChanged()) {
        // Stays Yes under automatic applying, so the changes are applied without a question.
        std::uint32_t answer = vdlg::cmYes;
        if (!Pane->Settings.AutoAccept)
          answer = vdlg::DoMessageBox(this, kChangedCaption, kApplyQuestion, nullptr, nullptr,
                                      vdlg::mbYesNoCancel, vdlg::miQuestion);
        // Cancel or a failed apply stops the event and keeps the window open. No falls through to
        // the base class, and the changes are not applied.
        if (answer == vdlg::cmCancel || (answer == vdlg::cmYes && !Pane->Apply())) {
          StopEvent(event);
          return;
        }
      }
      return vwin::CWindow::ReceiveEvent(event);
    }
    if (event->Code == kCmdSeeThrough) {
      const bool seeThrough = Tools && Tools->IsChecked(kCmdSeeThrough);
      // The check switches between the see-through alpha and 255, which is fully opaque.
      view::SetLayeredWindowAttributes(this, 0, seeThrough ? kSeeThroughAlpha : 255, view::kLayeredUseAlpha);
      InvalidateView();
      StopEvent(event);
      return;
    }
    if ((event->Code == kCmdCellError || event->Code == kCmdCellDescription) && Status) {
      Status->ReceiveEvent(event);
      return;
    }
    if (Pane && event->Code >= 1000) {
      Pane->ReceiveEvent(event);
      // Kind 0 marks an event the pane has used up; other events go on to the base class.
      if (event->Kind == 0) return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Runs the window modally over a borrowed list and returns after it has closed. Does nothing
// without an editor or an object.
void RunParameterWindow(CObjectEditNotifier& notifier, vlist::CBList& objects, vi_cnvso::CDrawObject* object) {
  if (!notifier.Editor || !object) return;
  auto* window = new CParameterWindow;
  window->Init(&notifier);
  // The list comes before the selection, so the tree already has the item that SelectObject looks
  // for.
  window->SetObjectList(&objects);
  window->SelectObject(object);
  auto* root = dynamic_cast<view::CNodeView*>(notifier.Editor->GetRoot());
  // Falls back to the background view when the editor's root is not a node view; with neither, the
  // window is taken down without having run.
  view::CNodeView* runner = root ? root : qk_main::PBackground;
  if (runner) runner->RunModal(window, view::rmAsIs);
  window->Done();
  delete window;
}

void RunParameterWindow(CDrawingEditor* editor, vi_cnvso::CDrawObject* object) {
  if (!editor || !object) return;
  // A local is enough: the window keeps a pointer to it, but is deleted before the call below
  // returns.
  CObjectEditNotifier notifier;
  notifier.Editor = editor;
  notifier.SetObject(object);
  RunParameterWindow(notifier, editor->Objects, object);
}

}  // namespace vi_cnvsi
