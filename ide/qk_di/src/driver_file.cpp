// The driver file chooser: the path label, the browser window over a
// directory's ".dmf" or ".par" files with the text view, its settings, the
// modal entry point, and the cell editor that opens it.
#include "qk_di/driver_file.h"

#include <algorithm>
#include <vector>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_sdi_/sdi_.h"
#include "qk_tool/ide_settings.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/redir.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtool.h"

using namespace qk::literals;

namespace qk_didrv {

namespace {

// The `_cz` texts are shown as they stand; the two titles go through the cut to kTitleHigh in
// Init.
const char* const kMapBrowserTitle = "Výběr mapovacího souboru"_cz;
const char* const kParameterBrowserTitle = "Výběr parametrického souboru"_cz;
const char* const kDirectoryCaption = "Aktuální adresář"_cz;
const char* const kFilesCaption = "Dostupné soubory"_cz;
const char* const kContentCaption = "Obsah souboru"_cz;
const char* const kChangedLine1 = "Data v editoru byla změněna!"_cz;
const char* const kChangedLine2 = "Přejete si tyto změny uložit?"_cz;
const char* const kEllipsis = "...";
constexpr DWORD kTitleHigh = 80;
constexpr DWORD kBoxMessageHigh = 255;
constexpr std::int32_t kBrowserMargin = 5;
constexpr std::int32_t kCaptionGap = 2;
constexpr std::int32_t kToolGapWidth = 8;
constexpr std::int32_t kToolButtonSize = 24;
constexpr std::uint32_t kFrameColour = 12;
// This is the Win32 directory bit of dwFileAttributes; FillList drops entries that carry it, so a
// folder named "x.par" is not listed as a file.
constexpr std::uint32_t kDirectoryAttribute = 0x10;

// Null gives an empty string, and the length is bounded by high, so a text that reaches the limit
// is cut instead of being read further.
std::string CutText(DWORD high, const char* text) {
  return text == nullptr ? std::string() : std::string(text, rtbase::StrLength(high, text));
}

// The buffers hold one character more than the limit passed for them, which leaves room for the
// terminator; a name without a directory leaves dir empty, and Init tests for that.
void Split(const std::string& path, std::string& dir, std::string& name) {
  char d[kDriverPathHigh + 1] = {}, n[kDriverPathHigh + 1] = {};
  rtbase::PathSplitName(DWORD(path.size()), path.c_str(), kDriverPathHigh, d, kDriverPathHigh, n);
  dir = d;
  name = n;
}

std::string Join(const std::string& dir, const std::string& name) {
  char path[kDriverPathHigh + 1] = {};
  rtbase::RedJoinPath(kDriverPathHigh, path, DWORD(dir.size()), dir.c_str(), DWORD(name.size()), name.c_str());
  return path;
}

// The mask serves twice: FillList joins it to a directory as the search pattern, and Init asks the
// redirection for it when no name was given.
const char* Mask(bool map) { return map ? "*.dmf" : "*.par"; }

}  // namespace

// --- CPathLabel -------------------------------------------------------------------------------------

void CPathLabel::Init(const vcore::TRect& rect, const char* text) {
  // caption keeps the whole text and shown the part that fits, so a later change of width can
  // start again from the full text.
  caption = CutText(kCaptionHigh, text);
  shown = caption;
  // The height comes from the font and rect.h is ignored: a font 13 high gives a label 17 high.
  // Callers can therefore pass 0 and read Rect.h afterwards.
  const std::int32_t h = vgr::GetTextD(vcore::IGCArray[kContext].Font) + 4;
  CViewControl::Init({rect.x, rect.y, rect.w, h});
  Fit();
}

// A frame narrows the room for the text, so the text is fitted again before the repaint.
void CPathLabel::SetFrameWidth(std::int32_t width) {
  frameWidth = width;
  Fit();
  InvalidateView();
}

// Takes characters off the end until the text with its dots fits: "ABCDEF" is measured whole, then
// as "ABCDE...", then "ABCD...". If not even one character with the dots fits, shown ends up
// empty, without dots.
void CPathLabel::Fit() {
  const vgr::HFONT font = vcore::IGCArray[kContext].Font;
  // With a frame of 2 the text loses 2 * 2 + 4 = 8 of the width; without a frame it gets all of
  // it.
  const std::int32_t room = Rect.w - (Frame() > 0 ? 2 * Frame() + 4 : 0);
  std::string copy = caption;
  shown = copy;
  while (!copy.empty() && vgr::GetTextW(font, DWORD(shown.size()), shown.c_str()) > room) {
    copy.pop_back();
    shown = copy.empty() ? std::string() : copy + kEllipsis;
  }
}

// The base sets Rect first because Fit reads Rect.w.
void CPathLabel::NewRect(const vcore::TRect& rect) {
  CViewControl::NewRect(rect);
  Fit();
}

void CPathLabel::PaintView() {
  UseContext(kContext);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const std::int32_t f = Frame();
  if (f > 0) vgr::BorderFrame(0, 0, Rect.w, Rect.h, f, kFrameColour);
  if (IsDisabled()) vgr::SetGCTextColor(vcore::IGCArray[kContext].BShadow);
  vgr::SetGCTextJustify(vgr::tjLeft);
  // The text is drawn from shown, never from caption, and moves right by the frame and kTextMargin
  // only when there is a frame.
  vgr::OutTextXYWD(f > 0 ? f + kTextMargin : 0, 0, Rect.w, Rect.h, DWORD(shown.size()), shown.c_str());
}

// --- The browser ------------------------------------------------------------------------------------

CDriverFileBrowser::~CDriverFileBrowser() = default;

// Builds the window around the text view, then the directory row and the two panes, and last loads
// the starting directory and file. The steps depend on each other: the bars must exist before
// CWindow::Init, and the controls before ReadSettings and Layout.
void CDriverFileBrowser::Init(const vcore::TRect& rect, FIOR::CRed2A* red, bool mapFile, const std::string& name) {
  redirection = red;
  map = mapFile;
  std::string title = map ? kMapBrowserTitle : kParameterBrowserTitle;
  if (title.size() > kTitleHigh) title.resize(kTitleHigh);
  // The text view comes first: the window shows its bars.
  textView = new dv_note::CTextView;
  textView->Init(vcore::TRect{0, 0, rect.w, rect.h});
  view::CMenuBar* menu = textView->InitFriendMenu();
  auto* own = static_cast<vtool::CToolBox*>(textView->InitFriendToolBox());
  view::CView* status = textView->InitFriendStatusBar();
  // The tool box anew: accept and close first, then the text view's
  // buttons but new and open, with its gaps.
  auto* box = new vtool::CToolBox;
  box->Init(vcore::TRect{0, 0, rect.w, kToolButtonSize});
  box->AddTool(qk_bmp::sicAcceptAndClose, qk_bmp::grsicAcceptAndClose, cmAcceptFile, qk_sdi_::_Accept);
  box->AddTool(qk_bmp::sicClose, qk_bmp::grsicClose, vcore::cmClose, qk_sdi_::_Close);
  box->AddSpace();
  if (own != nullptr) {
    // The old box is laid out so that its buttons have positions; the loop below recognises groups
    // by them.
    own->Layout();
    std::int32_t lastRight = -1;
    bool any = false;
    for (view::CView* child : own->Children()) {
      auto* tool = dynamic_cast<vtool::CToolButton*>(child);
      if (tool == nullptr) continue;
      // A gap is a distance of more than half a gap's width: if the last button ended at 72, one
      // at 80 starts a new group (80 > 76), while one at 72 does not.
      const bool gap = lastRight >= 0 && tool->Rect.x > lastRight + kToolGapWidth / 2;
      // Updated before the new and open buttons are skipped, so the next distance is measured from
      // the real neighbour and not from the last copied button.
      lastRight = tool->Rect.x + tool->Rect.w;
      if (tool->Command == vdata::cmFileNew || tool->Command == vdata::cmFileOpen) continue;
      // The first copied button gets no extra gap, since AddSpace already followed the close
      // button.
      if (gap && any) box->AddSpace();
      box->AddTool(tool->Icon, tool->GreyIcon, tool->Command, tool->HelpText().c_str());
      // The new box starts with its own state, so commands disabled in the old one are disabled
      // here again.
      if (!own->IsEnabled(tool->Command)) box->Disable(tool->Command);
      any = true;
    }
    own->Done();
    delete own;
  }
  box->Layout();
  // The text view must point to the new box, because the one it made was deleted above.
  textView->FriendToolBox = box;
  // OpenFile records which file is shown; a file loaded by the text view's own menu commands would
  // bypass that record, so these commands are disabled.
  if (menu != nullptr)
    for (std::uint32_t c : {vdata::cmFileNew, vdata::cmFileOpen, vdata::cmFileOpenRead}) menu->Disable(c);
  vwin::CWindow::Init(rect, kBrowserStyle, title.c_str(), menu, box, nullptr, status);
  SetMinMaxSize(kBrowserMinWidth, kBrowserMinHeight, 0, 0);

  // These sizes are only placeholders until Layout places everything; the labels take their height
  // from the font during Init.
  directoryCaption.Init({0, 0, 10, 0}, kDirectoryCaption);
  directoryBox.Init({0, 0, 10, 0}, kDriverPathHigh, "");
  filesCaption.Init({0, 0, 10, 0}, kFilesCaption);
  contentCaption.Init({0, 0, 10, 0}, kContentCaption);
  fileList.Init({0, 0, 10, 10});
  fileList.Receiver = this;
  textContainer.Init({0, 0, 10, 10}, textView);
  leftPane.Init({0, 0, 10, 10});
  leftPane.Register(&filesCaption);
  leftPane.Register(&fileList);
  rightPane.Init({0, 0, 10, 10});
  rightPane.Register(&contentCaption);
  rightPane.Register(&textContainer);
  splitter.Init({0, 0, 10, 10}, vsplit::smSideBySide);
  splitter.FrameSize = 0;
  // The default split, which ReadSettings may replace with a stored one.
  splitter.Ratio = kBrowserRatio;
  splitter.SetViews(&leftPane, &rightPane);
  Register(&directoryCaption);
  Register(&directoryBox);
  Register(&splitter);

  // Where to start: the name's directory, else where the redirection
  // finds or places such files.
  std::string dir, start;
  Split(name, dir, start);
  if (dir.empty() && redirection != nullptr) {
    char path[kDriverPathHigh + 1] = {};
    // Without a name the mask itself is resolved, for example "*.dmf". Only the directory of the
    // answer is then used, start stays empty and no file is opened.
    const std::string asked = start.empty() ? std::string(Mask(map)) : start;
    redirection->Resolve(DWORD(asked.size()), asked.c_str(), kDriverPathHigh, path);
    std::string resolvedName;
    Split(path, dir, resolvedName);
    if (!start.empty()) start = resolvedName;
  }
  // Read before Layout, since the stored rectangle and ratio decide where the controls go.
  ReadSettings();
  Layout();
  directoryBox.SetDirName(DWORD(dir.size()), dir.c_str());
  // The receiver is set after the first directory name, so the list is filled by the direct call
  // below and not by a change notice.
  directoryBox.Receiver = this;
  FillList(dir);
  // A file that cannot be opened shows its error box, and the browser still comes up with nothing
  // chosen.
  if (!start.empty()) OpenFile(start);
  SelectCurrent();
}

// Places the rows from top to bottom with y as the running edge, then the inside of both panes.
// The splitter takes what is left, and sizes are held at 0 or more for a very small window.
void CDriverFileBrowser::Layout() {
  const vcore::TRect in = InteriorRect();
  const std::int32_t w = std::max(0, in.w - 2 * kBrowserMargin);
  std::int32_t y = in.y + kBrowserMargin;
  directoryCaption.NewRect({in.x + kBrowserMargin, y, w, directoryCaption.Rect.h});
  y += directoryCaption.Rect.h + kCaptionGap;
  directoryBox.NewRect({in.x + kBrowserMargin, y, w, directoryBox.Rect.h});
  y += directoryBox.Rect.h + kBrowserMargin;
  splitter.NewRect({in.x + kBrowserMargin, y, w, std::max(0, in.y + in.h - y - kBrowserMargin)});
  // The splitter must size its panes first, because the loop below reads their rectangles.
  splitter.Layout();
  for (view::CNodeView* pane : {&leftPane, &rightPane}) {
    CPathLabel& caption = pane == &leftPane ? filesCaption : contentCaption;
    view::CView& body = pane == &leftPane ? static_cast<view::CView&>(fileList) : textContainer;
    caption.NewRect({0, 0, pane->Rect.w, caption.Rect.h});
    body.NewRect({0, caption.Rect.h, pane->Rect.w, std::max(0, pane->Rect.h - caption.Rect.h)});
  }
}

// Rebuilds the list for dir and makes dir the directory that later joins use. A directory without
// matches leaves an empty list.
void CDriverFileBrowser::FillList(const std::string& dir) {
  fileList.DeleteAll();
  const std::string pattern = Join(dir, Mask(map));
  std::vector<std::string> names;
  rtbase::TFindRec rec{};
  for (bool more = rtbase::FindFirst(DWORD(pattern.size()), pattern.c_str(), kListingMask, rec); more;
       more = rtbase::FindNext(rec))
    if ((rec.data.dwFileAttributes & kDirectoryAttribute) == 0) names.push_back(rec.data.cFileName);
  // Listed in name order, whatever order the directory gives.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) fileList.AddString(n.c_str());
  directory = dir;
}

// Opens a name from the current directory. file changes only after success, so on failure
// SelectCurrent moves the selection back to the file recorded before.
bool CDriverFileBrowser::OpenFile(const std::string& name) {
  if (name.empty()) return false;
  const std::string path = Join(directory, name);
  char err[kBoxMessageHigh + 1] = {};
  if (!textView->Open(DWORD(path.size()), path.c_str(), kBoxMessageHigh, err)) {
    vdlg::DoMessageBox(this, vmsg_::_Error, path.c_str(), err, nullptr, vdlg::mbOK, vdlg::miStop);
    SelectCurrent();
    return false;
  }
  file = name;
  textContainer.InvalidateView();
  return true;
}

// List positions count from 1, and 0 clears the selection when the recorded file is not in the
// list.
void CDriverFileBrowser::SelectCurrent() {
  for (std::int32_t i = 1; i <= fileList.Count(); ++i)
    if (fileList.GetString(i) == file) {
      fileList.SetSelIndex(i);
      return;
    }
  fileList.SetSelIndex(0);
}

bool CDriverFileBrowser::SaveText() {
  // With no file open there is nowhere to write, and this counts as success so that callers go on.
  if (file.empty()) return true;
  const std::string path = Join(directory, file);
  char err[kBoxMessageHigh + 1] = {};
  if (textView->Save(DWORD(path.size()), path.c_str(), kBoxMessageHigh, err)) return true;
  vdlg::DoMessageBox(this, vmsg_::_Error, path.c_str(), err, nullptr, vdlg::mbOK, vdlg::miStop);
  return false;
}

// Tells whether the current text may be left. Yes allows it only if saving worked, No allows it
// with the edits unsaved, and Cancel keeps the user where they are.
bool CDriverFileBrowser::MayLeave() {
  if (textView->DataSaved()) return true;
  switch (vdlg::DoMessageBox(this, qk_err_::_Warning, kChangedLine1, kChangedLine2, nullptr, vdlg::mbYesNoCancel,
                             vdlg::miQuestion)) {
    case vdlg::cmYes: return SaveText();
    case vdlg::cmNo: return true;
    default: return false;
  }
}

// The notices of the list and the directory box come first, then accept and close, then the
// remaining commands for the text view. The order matters, since the general command branch would
// otherwise pass accept and close to the text view.
void CDriverFileBrowser::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    if (event->Data == &fileList && event->Code == vcont::ncSelectionMoved) {
      StopEvent(event);
      const std::string chosen = fileList.GetString(fileList.GetSelIndex());
      // Choosing the file that is already open does nothing; this also ends a notice caused by
      // SelectCurrent putting the selection back.
      if (chosen == file) return;
      if (MayLeave()) OpenFile(chosen);
      else SelectCurrent();
      return;
    }
    if (event->Data == &fileList && event->Code == vcont::ncSelectionConfirmed) {
      StopEvent(event);
      // Confirming in the list asks about unsaved text, whereas the accept command below saves
      // without asking.
      if (MayLeave()) EndModal(kBrowserAccepted);
      return;
    }
    if (event->Data == &directoryBox && event->Code == qk_sdiv::ncValueChanged) {
      StopEvent(event);
      char dir[kDriverPathHigh + 1] = {};
      directoryBox.GetDirName(kDriverPathHigh, dir);
      FillList(dir);
      SelectCurrent();
      return;
    }
    if (event->Code == cmAcceptFile) {
      StopEvent(event);
      // A failed save keeps the window open, so the edited text is not lost.
      if (!textView->DataSaved() && !SaveText()) return;
      EndModal(kBrowserAccepted);
      return;
    }
    if (event->Code == vcore::cmClose) {
      StopEvent(event);
      if (MayLeave()) EndModal(kBrowserClosed);
      return;
    }
    if (event->Kind == vcore::evCommand || event->Kind == vcore::evBroadcast) {
      textView->ReceiveEvent(event);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Runs the window again until it ends with accepted or closed; any other result does not end the
// dialog. The settings are written while the window and splitter still have their sizes.
std::uint32_t CDriverFileBrowser::Exec() {
  std::uint32_t result = 0;
  do result = vwin::CWindow::Exec();
  while (result != kBrowserAccepted && result != kBrowserClosed);
  WriteSettings();
  return result;
}

std::string CDriverFileBrowser::Chosen() const {
  // With no file open the answer is the directory from the box, so a caller can receive a path
  // without a file name.
  if (!file.empty()) return Join(directory, file);
  char dir[kDriverPathHigh + 1] = {};
  const_cast<qk_sdiv::CDirNameBox&>(directoryBox).GetDirName(kDriverPathHigh, dir);
  return dir;
}

void CDriverFileBrowser::ReadSettings() {
  qk_tool::CIDERegistryScanner reg;
  // sizeof minus one gives the key's length without its terminator, which works only while these
  // keys are arrays and not pointers.
  if (!reg.Init() || !reg.ISetSection(sizeof kBrowserSection - 1, kBrowserSection)) return;
  vcom::CRect r;
  // A stored rectangle below the minimum size is ignored, and the one given to Init stays.
  if (reg.IGetKeyRect(sizeof kBrowserRect - 1, kBrowserRect, r) && r.width >= kBrowserMinWidth &&
      r.height >= kBrowserMinHeight)
    NewRect({r.x, r.y, r.width, r.height});
  double ratio = 0;
  if (reg.IGetKeyReal(sizeof kBrowserRatioKey - 1, kBrowserRatioKey, ratio) && ratio > 0 && ratio < 1)
    splitter.Ratio = ratio;
}

void CDriverFileBrowser::WriteSettings() {
  qk_tool::CIDERegistryScanner reg;
  if (!reg.Init() || !reg.ISetSection(sizeof kBrowserSection - 1, kBrowserSection)) return;
  // For a maximized window the normal rectangle is stored, so the next opening does not take the
  // full-screen size as its usual one.
  const vcore::TRect r = WinState() == vwin::wstMaximized ? NormalRect() : Rect;
  reg.ISetKeyRect(sizeof kBrowserRect - 1, kBrowserRect, [&] { vcom::CRect c; c.Init(r.x, r.y, r.w, r.h); return c; }());
  const std::int32_t length = splitter.Rect.w - splitter.BarThickness;
  // The bar's thickness is not part of the split: width 604, bar 4 and split 150 give 150 / 600 =
  // 0.25.
  const double ratio = length > 0 ? double(splitter.GetSplit()) / double(length) : splitter.Ratio;
  // A bar pushed to an edge gives 0 or 1, which ReadSettings would refuse, so the splitter's
  // earlier ratio is stored instead.
  reg.ISetKeyReal(sizeof kBrowserRatioKey - 1, kBrowserRatioKey, ratio > 0 && ratio < 1 ? ratio : splitter.Ratio);
}

// Takes the views apart before the base ends the window. The controls are members and the bars
// belong to the text view, so the window must forget both or it would end them as its own
// children.
void CDriverFileBrowser::Done() {
  for (view::CView* v : {static_cast<view::CView*>(&directoryCaption), static_cast<view::CView*>(&directoryBox),
                         static_cast<view::CView*>(&splitter)})
    Forget(v);
  for (view::CView* bar : {MenuBar, ToolBox, StatusBar})
    if (bar != nullptr) Forget(bar);
  MenuBar = ToolBox = StatusBar = nullptr;
  if (textView != nullptr) {
    // The container lets go of the text view before it is deleted, so it keeps no dangling child.
    textContainer.Forget(textView);
    textView->DoneFriendWinViews();
    textView->Done();
    delete textView;
    textView = nullptr;
  }
  vwin::CWindow::Done();
}

// Runs the browser and changes name only when the user accepts; closing leaves it untouched and
// returns false.
bool ChooseDriverFile(view::CView* owner, FIOR::CRed2A* redirection, const vcore::TRect& rect, bool mapFile,
                      std::string& name) {
  auto* browser = new CDriverFileBrowser;
  browser->Init(rect, redirection, mapFile, name);
  // The modal run on the top view holding the owner (the background).
  view::CNodeView* top = nullptr;
  // Climbs the whole owner chain and keeps the last node view found, which is the outermost one.
  for (view::CView* v = owner; v != nullptr; v = v->Owner)
    if (auto* node = dynamic_cast<view::CNodeView*>(v)) top = node;
  if (top == nullptr) top = view::PBackground;
  const bool accepted = (top != nullptr ? top->RunModal(browser, view::rmAsIs) : browser->Exec()) == kBrowserAccepted;
  // Chosen reads the browser's controls, so it must come before Done.
  if (accepted) name = browser->Chosen();
  browser->Done();
  delete browser;
  return accepted;
}

// --- The cell editor --------------------------------------------------------------------------------

void CDriverFileBox::Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, const std::string& text,
                          bool mapFile) {
  Compiler = compiler;
  map = mapFile;
  // The button's command opens the browser through Browse; the text limit matches the path buffers
  // used there.
  Build(rect, kDriverPathHigh, text.c_str(), {{cmBrowseDriverFile, vstock::siconFileBrowse, vstock::siconGFileBrowse}});
  // A typed name is checked when Enter confirms it.
  Edit->SetOptions(vcont::eoNotifyOnEnter);
}

void CDriverFileBox::Browse() {
  std::string name = Trimmed();
  // The point under the cell's lower left corner, turned into absolute coordinates, is where the
  // browser opens.
  std::int32_t x = 0, y = Rect.h;
  ConvertToAbs(x, y);
  std::int32_t ax = 0, ay = 0, aw = 0, ah = 0;
  vgr::GetWorkArea(ax, ay, aw, ah);
  // Half the work area each way: 1920 by 1040 gives 960 by 520. A stored rectangle read in the
  // browser's Init takes precedence.
  const vcore::TRect place{x, y, aw / 2, ah / 2};
  if (!ChooseDriverFile(this, Compiler != nullptr ? &Compiler->Redirection : nullptr, place, map, name)) return;
  // A path that does not pass the check is dropped and the cell keeps its earlier value;
  // ReportChange is reached only after a store.
  if (!PathCheck(name)) return;
  StorePath(name, nullptr);
  ReportChange();
}

// Handles a confirmed typed name with the same check as Browse. A refused name is not stored, yet
// the result is true either way.
bool CDriverFileBox::Typed() {
  std::string typed = Trimmed();
  if (PathCheck(typed)) StorePath(typed, nullptr);
  return true;
}

}  // namespace qk_didrv
