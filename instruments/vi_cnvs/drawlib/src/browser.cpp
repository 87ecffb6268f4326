// The library browser (browser.h): its shared part, the palette window,
// the palette page and the page's maker.
#include "drawlib/browser.h"

#include "drawlib/dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "rtbase/convert.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "utilkit/regscan.h"
#include "vi_cnvsi/status.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "w32/resource.h"

namespace drawlib {

const char* const kSettingsKey = "\\Draw";
const char* const kPaletteSection = "Palette";
const char* const kPaletteTitle = "Paleta obrázků"_cz;

namespace {

const char* const kOpenLibraryHint = "Otevřít knihovnu"_cz;
const char* const kZoomInHint = "Zvětšit náhled"_cz;
const char* const kZoomOutHint = "Zmenšit náhled"_cz;
const char* const kReferenceHint = "Vložit kresbu jako odkaz do knihovny - zdrojový text komponenty zůstane skryt"_cz;
const char* const kOtherVersionLine = "Načtená knihovna má označení jiné verze."_cz;
const char* const kConvertBeforeLine = "Před uložením bude provedena konverze."_cz;
const char* const kConvertLine = "Přejete si převést knihovnu starší verze do novějšího formátu?"_cz;
constexpr char kPositionValue[] = "Position";
constexpr char kHorzRatioValue[] = "HorzRatio";
constexpr char kVertRatioValue[] = "VertRatio";
constexpr char kInsDimsValue[] = "InsDims";
constexpr char kInsHorzRatioValue[] = "InsHorzRatio";
constexpr char kInsVertRatioValue[] = "InsVertRatio";
constexpr char kPathsValue[] = "Paths";
constexpr char kDropRefValue[] = "DropRef";
constexpr char kZoomInText[] = "+";
constexpr char kZoomOutText[] = "-";
constexpr DWORD kZoomInIcon = 804;
constexpr DWORD kZoomOutIcon = 805;
constexpr char kReferenceText[] = "@";
// The High constants give the longest text a buffer takes, so the arrays below are declared one
// character larger for the closing zero.
constexpr DWORD kBrowserSaveHigh = 511;
constexpr DWORD kRatioTextHigh = 63;
constexpr DWORD kPathsReadHigh = 65535;
constexpr INT kRatioPlaces = 5;
// Limits for the stored ratios, applied when they are read. The horizontal pair keeps the Outer
// splitter from squeezing out either side; the vertical pair lets the Inner splitter give its
// whole height to one view.
constexpr double kHorzMin = 0.1, kHorzMax = 0.9, kVertMin = 0.0, kVertMax = 1.0;
// The window's first place and style, the page's tool row, the tools.
constexpr TRect kWindowRect{100, 100, 250, 190};
constexpr std::uint32_t kWindowStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsSizeable |
                                       vwin::wsToolWindow;
constexpr INT kPageToolHeight = 25;
constexpr INT kPageInnerMiddle = 80;
constexpr INT kToolSize = 23;
constexpr INT kStatusWidth = 100;
constexpr INT kStatusMinHeight = 19;
constexpr INT kComboHeight = 21;

DWORD SettingLen(const char* s) { return DWORD(std::strlen(s)); }

// The key of the settings; false when it is not there (read) or cannot be
// made (write).
bool OpenSettings(vscan::CRegScannerA& reg, bool create) {
  // Both branches use the same path under the current user: the program's registry path with
  // kSettingsKey appended. Callers run Done on the scanner even when this returns false.
  const std::string key = vcore::GetRegistryIniPath() + kSettingsKey;
  const bool open = create ? reg.Create(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER)
                           : reg.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER);
  if (!open) return false;
  return create ? reg.CreateSection(SettingLen(kPaletteSection), kPaletteSection)
                : reg.SetSection(SettingLen(kPaletteSection), kPaletteSection);
}

// Changes ratio only when the value exists and parses as a number, so the caller's default
// survives a missing or damaged setting. With limits 0.1 and 0.9 a stored 1.7 comes back as 0.9.
bool ReadRatio(vscan::CRegScannerA& reg, const char* name, double low, double high, double& ratio) {
  char text[kRatioTextHigh + 1] = "";
  if (!reg.GetKeyStr(SettingLen(name), name, kRatioTextHigh, text)) return false;
  bool ok = false;
  const double value = rtbase::StrToReal(SettingLen(text), text, ok);
  if (!ok) return false;
  ratio = std::clamp(value, low, high);
  return true;
}

// Stores the ratio as text with kRatioPlaces decimal places. When the conversion fails nothing is
// written and an earlier stored value stays.
void WriteRatio(vscan::CRegScannerA& reg, const char* name, double ratio) {
  char text[kRatioTextHigh + 1] = "";
  bool ok = false;
  rtbase::FixLngRealToStr(kRatioPlaces, ratio, kRatioTextHigh, text, ok);
  if (ok) reg.SetKeyStr(SettingLen(name), name, SettingLen(text), text);
}

// "Paths" of the open section: a longer text is cut to the field (the
// directories are checked when a manager takes them).
void ReadPaths(vscan::CRegScannerA& reg, char (&paths)[kPathsHigh + 1]) {
  // The read buffer takes 64 KB, so it lives on the heap rather than the stack. When the value
  // cannot be read, paths keeps what it held.
  std::vector<char> text(kPathsReadHigh + 1, '\0');
  if (reg.GetKeyStr(SettingLen(kPathsValue), kPathsValue, kPathsReadHigh, text.data()))
    PutText(kPathsHigh, paths, text.data());
}

// A splitter at a ratio of its length, its views laid out again.
void PlaceAtRatio(vsplit::CSplitterPane& pane, double ratio) {
  // The pane gets the rectangle it already has; the call is there so that the new ratio takes
  // effect on the views.
  pane.Ratio = ratio;
  pane.NewRect(pane.Rect);
}

// The whole rectangle must fit, edges included. On a screen 1920 wide, x 1670 with width 250
// passes, while x 1700 gives 1950 and fails. A negative x or y fails too.
bool InsideScreen(const vcom::CRect& r) {
  return r.width >= 0 && r.height >= 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= vcore::ScreenWidth &&
         r.y + r.height <= vcore::ScreenDepth;
}

}  // namespace

// The field is emptied first, so a missing key or value gives an empty text and not leftovers of
// the caller's buffer.
void ReadSharedPaths(char (&paths)[kPathsHigh + 1]) {
  paths[0] = '\0';
  vscan::CRegScannerA reg;
  if (OpenSettings(reg, false)) ReadPaths(reg, paths);
  reg.Done();
}

// Replaces the whole stored text. The pointer must not be null, since its length is measured here.
void WriteSharedPaths(const char* paths) {
  vscan::CRegScannerA reg;
  if (OpenSettings(reg, true)) reg.SetKeyStr(SettingLen(kPathsValue), kPathsValue, SettingLen(paths), paths);
  reg.Done();
}

// --- The status line ----------------------------------------------------------------------

void CLibraryStatusView::PaintView() {
  vgr::SetGCSolidPaper(true);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::ShadedFrame(0, vcore::HeightOfFrame, Rect.w, Rect.h - vcore::HeightOfFrame, 1);
  vgr::OutTextXY(3, vcore::HeightOfFrame + 2, kPathHigh, Text);
}

// A null text clears the line. The length is capped at the size of the field, whatever the caller
// passes as high.
void CLibraryStatusView::SetText(DWORD high, const char* text) {
  PutText(std::min<DWORD>(high, kPathHigh), Text, text ? text : "");
  InvalidateView();
}

// --- The shared part ------------------------------------------------------------------------

view::CEventHandler* CLibraryBrowser::BoxOwner() const {
  // Message boxes hang on the topmost view above the host. Without a host or a root the program's
  // background stands in, so the result does not depend on the browser being built.
  view::CView* root = host_ ? host_->GetRoot() : nullptr;
  return root ? static_cast<view::CEventHandler*>(root) : qk_main::PBackground;
}

// Builds the views inside host in a fixed order: tools, views, splitters, a first layout, default
// ratios, stored settings, a second layout. The library scan is only scheduled here. tools may be
// null, and then the whole tool row is skipped.
void CLibraryBrowser::Build(view::CNodeView* host, vtool::CToolBox* tools, const TRect& area) {
  host_ = host;
  Tools = tools;
  if (Tools) {
    Tools->ButtonW = Tools->ButtonH = kToolSize;
    Tools->AddTool(vstock::siconOpen, vstock::siconGOpen, cmOpenLibrary, kOpenLibraryHint);
    Tools->AddSpace();
    // The plug-in's pictures; a sign where a picture is missing.
    void* module = w32::ModuleOfAddress(&kZoomInIcon);
    vgr::InitResIconsNum(module, kZoomInIcon, &zoomInIcon_, &zoomInGrey_);
    vgr::InitResIconsNum(module, kZoomOutIcon, &zoomOutIcon_, &zoomOutGrey_);
    // The text sign is set only when AddTool returned a button and the picture did not load;
    // otherwise the picture alone is shown.
    if (vtool::CToolButton* b = Tools->AddTool(zoomOutIcon_, zoomOutGrey_, cmZoomOut, kZoomOutHint); b && !zoomOutIcon_)
      b->Text = kZoomOutText;
    if (vtool::CToolButton* b = Tools->AddTool(zoomInIcon_, zoomInGrey_, cmZoomIn, kZoomInHint); b && !zoomInIcon_)
      b->Text = kZoomInText;
    Tools->AddSpace();
    // The module's drawing picture, the same in both states.
    const vgr::TIcon reference = vi_cnvsi::ModuleIcon(vi_cnvsi::kIconDrawing);
    if (vtool::CToolButton* b = Tools->AddCheck(reference, reference, cmReferenceMode, kReferenceHint); b && !reference)
      b->Text = std::string(kReferenceText);
    Combo.Init(TRect{0, 2, 100, kComboHeight}, 0x70001);
    Combo.SetAddMethod(vcont::amAppend);
    Combo.Receiver = host;
    Tools->AddView(&Combo, vtool::tvFill | vtool::tvCenterY);
  }
  Preview.Init(TRect{0, 0, 100, 100});
  Info.Init(TRect{0, 0, 100, 100});
  Thumbnails = new CLibraryContainer;
  Thumbnails->Init(0, 0, 100, 100);
  // Thumbnails can be dragged out of the page variant but not out of the window.
  if (variant_ == TVariant::Window) Thumbnails->SetDragDisabled(true);
  Inner.Init(TRect{0, 0, 100, 100}, vsplit::smStacked);
  Inner.KeepRatio = true;
  Inner.SetViews(&Preview, &Info);
  Outer.Init(area, vsplit::smSideBySide);
  Outer.SetViews(&Inner, Thumbnails);
  Outer.Ratio = 0.5;
  host->Register(&Outer);
  // The splitters need real sizes before the default ratios can be worked out from Inner's height.
  Layout(area);
  const INT innerHeight = Inner.Rect.h;
  // The window gives the preview two thirds of the height in whole pixels: height 100 gives 66,
  // ratio 0.66. The page gives it 80 pixels: height 200 gives 0.4, and height 60 is capped at 1.0.
  // A zero height takes a fixed ratio to avoid dividing by zero.
  PlaceAtRatio(Inner, variant_ == TVariant::Window
                          ? (innerHeight > 0 ? double(innerHeight * 2 / 3) / double(innerHeight) : 2.0 / 3.0)
                          : (innerHeight > 0 ? std::min(1.0, double(kPageInnerMiddle) / double(innerHeight)) : 0.5));
  // Must follow the defaults, because stored ratios replace them. It may also resize the host, so
  // the layout after it uses Outer's present rectangle and not the area passed in.
  ReadSettings();
  Layout(Outer.Rect);
  UpdateZoomTools();
  Thumbnails->SetThumbnailSize(kThumbnailSizes[SizeIndex], kThumbnailSizes[SizeIndex]);
  // The host now receives exception events, and HandleEvent answers the first with IdleStart.
  // Building therefore does not wait for the manager or the scan.
  State |= bsIdlePending;
  view::RegisterException(host);
}

// Works from the outside in: Outer has to place Inner before Inner can divide its own area.
void CLibraryBrowser::Layout(const TRect& area) {
  Outer.NewRect(area);
  Outer.Layout();
  Inner.Layout();
}

// Call after each change of SizeIndex. At index 0 zooming out is disabled, at kSizeCount - 1
// zooming in.
void CLibraryBrowser::UpdateZoomTools() {
  if (!Tools) return;
  if (SizeIndex == kSizeCount - 1) Tools->Disable(cmZoomIn);
  else Tools->Enable(cmZoomIn);
  if (SizeIndex == 0) Tools->Disable(cmZoomOut);
  else Tools->Enable(cmZoomOut);
}

// Without a tool box or without the tool, reference mode counts as on, and WriteSettings then
// stores 1.
bool CLibraryBrowser::ReferenceChecked() const { return !Tools || !Tools->FindTool(cmReferenceMode) || Tools->IsChecked(cmReferenceMode); }

// Sets the check from code and then informs the thumbnails, just as a click on the tool does
// through HandleEvent.
void CLibraryBrowser::SetReferenceTool(bool on) {
  if (Tools && Tools->FindTool(cmReferenceMode)) {
    if (on) Tools->Check(cmReferenceMode);
    else Tools->Uncheck(cmReferenceMode);
  }
  ReferenceModeChanged();
}

// Hands the mode straight to the inner thumbnail view as an on or off command. The event lives on
// the stack, so it is valid only during the call.
void CLibraryBrowser::ReferenceModeChanged() {
  if (!Tools || !Tools->FindTool(cmReferenceMode)) return;
  vcore::TEvent ev;
  ev.Kind = kCommandKind;
  ev.Code = Tools->IsChecked(cmReferenceMode) ? cmReferenceOn : cmReferenceOff;
  ev.Data = host_;
  if (Thumbnails && Thumbnails->Thumbnails()) Thumbnails->Thumbnails()->ReceiveEvent(&ev);
}

// True means the event is dealt with and the host must not pass it to its base class; false leaves
// it to the host.
bool CLibraryBrowser::HandleEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return false;
  if (event->Kind & vcore::evException) {
    IdleStart();
    return true;
  }
  if (IsLibrarySaved(event)) {
    // Not passed on, and not stopped: the other windows get it too.
    if (Current && SamePath(Current->Path, static_cast<const char*>(event->Data))) {
      // The combo still points at the same library, so without this flag SelectComboLibrary would
      // return early and keep showing the old content.
      State |= bsReloadCurrent;
      SelectComboLibrary();
    }
    return true;
  }
  if (!(event->Kind & vcore::evAnyCommand)) return false;
  switch (event->Code) {
    case kScanCompleteCommand:
      view::CEventHandler::StopEvent(event);
      ScanComplete();
      return true;
    case ncComboMoved:
    case vcont::ncSelectionMoved:
    case ncComboConfirmed:
      // The same notifications can come from other controls; those are neither stopped nor handled
      // here.
      if (event->Data != &Combo) return false;
      view::CEventHandler::StopEvent(event);
      SelectComboLibrary();
      return true;
    case cmOpenLibrary:
      view::CEventHandler::StopEvent(event);
      OpenLibraryFile();
      return true;
    case cmZoomIn:
    case cmZoomOut:
      view::CEventHandler::StopEvent(event);
      Zoom(event->Code == cmZoomIn);
      return true;
    case cmReferenceMode:
      view::CEventHandler::StopEvent(event);
      ReferenceModeChanged();
      return true;
    case cmItemSelected:
      view::CEventHandler::StopEvent(event);
      ShowSelected();
      return true;
    // Opening an item has no action in the browser, but the command is stopped so that it goes no
    // further.
    case cmItemOpened:
      view::CEventHandler::StopEvent(event);
      return true;
    // A rename or a deletion is written to the library file at once, not when the browser closes.
    case cmItemRenamed:
    case cmItemDeleted:
      view::CEventHandler::StopEvent(event);
      SaveCurrent();
      return true;
    default:
      return false;
  }
}

void CLibraryBrowser::IdleStart() {
  if (!(State & bsScanComplete)) {
    if (!Manager) {
      Manager = new CLibraryManager;
      Manager->SetReceiver(host_);
      vgr::SetStockMouse(qk_pal::kCursorBusy);
      // Only the window variant passes its redirection on; the page searches with the run path and
      // the stored Paths alone.
      Manager->SetSearchPaths(variant_ == TVariant::Window ? Redirection : nullptr, vcore::RunPath().c_str(), Paths);
      vgr::SetStockMouse(qk_pal::kCursorNormal);
    }
    Manager->StartScan();
  }
  // The start is a one-time job: once the host is taken off the exception list, no further idle
  // events lead here.
  State &= ~bsIdlePending;
  view::ForgetException(host_);
}

// Runs when the manager reports the end of the scan. The library is selected by a direct call;
// should the combo also send a notification for it, SelectComboLibrary finds the library already
// current and returns.
void CLibraryBrowser::ScanComplete() {
  State |= bsScanComplete;
  if (Manager) Manager->FillComboBox(&Combo, false);
  Combo.SetSelIndex(1);
  SelectComboLibrary();
}

// The one place where Current changes to another library. Nothing happens without a manager,
// without a choice in the combo, or when the choice is already loaded and no reload is asked for.
void CLibraryBrowser::SelectComboLibrary() {
  if (!Manager) return;
  CLibrary* chosen = nullptr;
  if (!Manager->GetSelectedLibrary(&Combo, chosen) || !chosen) return;
  if (chosen == Current && !(State & bsReloadCurrent)) return;
  State &= ~bsReloadCurrent;
  if (Current) {
    // The thumbnails have to let go of the old items before Clear empties the library they come
    // from.
    Thumbnails->SetContent(nullptr, nullptr);
    Current->Clear();
    if (Status) Status->SetText(kPathHigh, "");
  }
  Current = chosen;
  vgr::SetStockMouse(qk_pal::kCursorBusy);
  // Current is already set here, so a library that fails to load stays the current one. Its path
  // goes to the status line only after a successful load.
  const bool loaded = Current->Load();
  vgr::SetStockMouse(qk_pal::kCursorNormal);
  if (loaded) {
    if (Status) Status->SetText(kPathHigh, Current->Path);
  } else {
    vdlg::DoParagraphMessageBox(BoxOwner(), kWarningCaption, kReadErrorText);
  }
  Thumbnails->SetContent(Current->Items, Current);
  Thumbnails->InvalidateView();
  // The host gets this back through HandleEvent, which calls ShowSelected, so the preview and the
  // texts stop showing an item of the previous library.
  host_->MakeEvent(kCommandKind, cmItemSelected, 0, 0, host_);
}

// Cancelling the file dialog leaves everything as it was. Otherwise the file is selected in the
// combo first, and loading goes through the same path as a choice made by hand.
void CLibraryBrowser::OpenLibraryFile() {
  char name[kPathHigh + 1] = "";
  if (!ChooseLibraryFile(BoxOwner(), kPathHigh, name)) return;
  if (!Manager) Manager = new CLibraryManager;
  SelectLibraryFile(BoxOwner(), Manager, &Combo, name);
  SelectComboLibrary();
}

void CLibraryBrowser::Zoom(bool larger) {
  const DWORD before = SizeIndex;
  if (larger && SizeIndex < kSizeCount - 1) ++SizeIndex;
  if (!larger && SizeIndex > 0) --SizeIndex;
  // At either end of the size table the index does not move, and the thumbnails are not rebuilt or
  // repainted for nothing.
  if (SizeIndex == before) return;
  UpdateZoomTools();
  if (Thumbnails) {
    Thumbnails->SetThumbnailSize(kThumbnailSizes[SizeIndex], kThumbnailSizes[SizeIndex]);
    Thumbnails->InvalidateView();
  }
}

void CLibraryBrowser::ShowSelected() {
  CLibraryItem* item = nullptr;
  // The tests run left to right, so PrepareView is called only on a real item, and ReleaseView
  // below matches each successful PrepareView. If any test fails, the preview, texts and flags are
  // cleared together.
  if (Thumbnails && Thumbnails->GetSelectedItem(item) && item && item->PrepareView()) {
    Preview.SetItemView(item->View);
    Preview.InvalidateView();
    item->ReleaseView();
    Info.SetTexts(item->Name, item->Note);
    DWORD flags = 0;
    if (!item->LocalData.empty()) flags |= kItemHasLocalData;
    if (!item->Procedures.IsEmpty()) flags |= kItemHasProcedures;
    Info.SetFlags(flags);
  } else {
    Preview.SetItemView(nullptr);
    Info.SetTexts("", "");
    Info.SetFlags(0);
  }
  Info.InvalidateView();
}

// Saves the library shown now. A library that needs conversion is saved only after the user agrees
// and Convert succeeds; any other outcome leaves before Save is reached.
void CLibraryBrowser::SaveCurrent() {
  if (!Current) return;
  if (Current->NeedsConversion()) {
    if (vdlg::DoMessageBox(BoxOwner(), kWarningCaption, kOtherVersionLine, kConvertBeforeLine, kConvertLine,
                           vdlg::mbYesNo, vdlg::miQuestion) != vdlg::cmYes)
      return;
    if (!Current->Convert()) return;
  }
  // Save fills in the message, which becomes the second line of the error box.
  char message[kBrowserSaveHigh + 1] = "";
  vgr::SetStockMouse(qk_pal::kCursorBusy);
  const bool saved = Current->Save(kBrowserSaveHigh, message);
  vgr::SetStockMouse(qk_pal::kCursorNormal);
  if (!saved)
    vdlg::DoMessageBox(BoxOwner(), variant_ == TVariant::Window ? kErrorCaption : kWarningCaption, kWriteErrorText,
                       message, nullptr, vdlg::mbOK, vdlg::miStop);
}

// Each missing value leaves the default set by Build. The two variants keep their rectangle and
// ratios under separate names, while Paths and DropRef are common to both.
void CLibraryBrowser::ReadSettings() {
  vscan::CRegScannerA reg;
  if (!OpenSettings(reg, false)) {
    reg.Done();
    return;
  }
  const bool window = variant_ == TVariant::Window;
  vcom::CRect r;
  if (window) {
    // A stored position that no longer fits the screen, for example after a change to a lower
    // resolution, is ignored and the window keeps its first place.
    if (reg.GetKeyRect(SettingLen(kPositionValue), kPositionValue, r) && InsideScreen(r) && host_)
      host_->NewRect(TRect{r.x, r.y, r.width, r.height});
  } else if (reg.GetKeyRect(SettingLen(kInsDimsValue), kInsDimsValue, r) && host_ && r.width >= 0 && r.height >= 0) {
    // The page takes only the stored size; its position stays as its owner set it.
    host_->NewRect(TRect{host_->Rect.x, host_->Rect.y, r.width, r.height});
  }
  // The ratios come after the rectangle, so that they are applied to the restored size.
  double ratio = 0;
  if (ReadRatio(reg, window ? kHorzRatioValue : kInsHorzRatioValue, kHorzMin, kHorzMax, ratio))
    PlaceAtRatio(Outer, ratio);
  if (ReadRatio(reg, window ? kVertRatioValue : kInsVertRatioValue, kVertMin, kVertMax, ratio))
    PlaceAtRatio(Inner, ratio);
  ReadPaths(reg, Paths);
  DWORD dropRef = 0;
  if (!reg.GetKeyCard(SettingLen(kDropRefValue), kDropRefValue, dropRef)) dropRef = 0;
  reg.Done();
  // Runs for a zero as well, so the thumbnails learn the mode in either case. Values other than 1
  // count as off.
  SetReferenceTool(dropRef == 1);
}

// Reads the host's rectangle, the splitters and the tool check, so it has to run while they all
// still exist; Done calls it before taking anything apart except the content.
void CLibraryBrowser::WriteSettings() {
  vscan::CRegScannerA reg;
  if (!OpenSettings(reg, true)) {
    reg.Done();
    return;
  }
  const TRect r = host_ ? host_->Rect : TRect{};
  const DWORD dropRef = ReferenceChecked() ? 1 : 0;
  if (variant_ == TVariant::Window) {
    reg.SetKeyRect(SettingLen(kPositionValue), kPositionValue, r.x, r.y, r.w, r.h);
    WriteRatio(reg, kHorzRatioValue, Outer.Ratio);
    WriteRatio(reg, kVertRatioValue, Inner.Ratio);
  } else {
    WriteRatio(reg, kInsHorzRatioValue, Outer.Ratio);
    WriteRatio(reg, kInsVertRatioValue, Inner.Ratio);
    reg.SetKeyRect(SettingLen(kInsDimsValue), kInsDimsValue, r.x, r.y, r.w, r.h);
  }
  reg.SetKeyStr(SettingLen(kPathsValue), kPathsValue, SettingLen(Paths), Paths);
  reg.SetKeyCard(SettingLen(kDropRefValue), kDropRefValue, dropRef);
  reg.Done();
}

// Takes the browser down in an order that keeps pointers valid: content, settings, manager,
// splitters, then the views. A second call does nothing.
void CLibraryBrowser::Done() {
  if (done_) return;
  done_ = true;
  if (host_) view::ForgetException(host_);
  if (Thumbnails) Thumbnails->SetContent(nullptr, nullptr);
  Current = nullptr;
  // The manager's present list has to be fetched before the manager is deleted. If no manager was
  // made, Paths still holds the text read at the start, and that is written back.
  if (Manager) Manager->GetPathsText(kPathsHigh, Paths);
  WriteSettings();
  if (Manager) {
    Manager->Done();
    delete Manager;
    Manager = nullptr;
  }
  Preview.SetItemView(nullptr);
  // The splitters give up their views first, so that they hold no pointer to Thumbnails when it is
  // deleted below.
  Outer.SetViews(nullptr, nullptr);
  Inner.SetViews(nullptr, nullptr);
  if (host_) host_->Forget(&Outer);
  if (Thumbnails) {
    Thumbnails->Done();
    delete Thumbnails;
    Thumbnails = nullptr;
  }
  vgr::DoneIcons(zoomInIcon_, zoomInGrey_);
  vgr::DoneIcons(zoomOutIcon_, zoomOutGrey_);
  Info.Done();
  Preview.Done();
  Inner.Done();
  Outer.Done();
  Combo.Done();
}

// --- The palette window -------------------------------------------------------------------

void CLibraryPaletteWindow::Init(view::CEventHandler* owner, FIOR::CRed2A* redirection) {
  // The owner is kept to be told of the closing; ReceiveEvent sends it cmPaletteClosed.
  OwnerHandler = owner;
  Browser.Redirection = redirection;
  tools_.Init(TRect{0, 0, kWindowRect.w, kToolSize});
  status_.Init(TRect{0, 0, kStatusWidth, std::max(vcore::HeightOfTitle, kStatusMinHeight)});
  Browser.Status = &status_;
  // The tools go into the box before the window lays its bars out.
  Browser.Tools = &tools_;
  vwin::CWindow::Init(kWindowRect, kWindowStyle, kPaletteTitle, nullptr, &tools_, nullptr, &status_);
}

void CLibraryPaletteWindow::CreateInterior() {
  if (built_) return;
  // Set before Build, because restoring the stored position calls NewRect on this window, and that
  // lays out the browser only when built_ is true.
  built_ = true;
  Browser.Build(this, &tools_, InteriorRect());
  // Build may have moved and resized the window, so the interior is measured again.
  Browser.Layout(InteriorRect());
}

void CLibraryPaletteWindow::NewRect(const TRect& rect) {
  vwin::CWindow::NewRect(rect);
  if (built_) Browser.Layout(InteriorRect());
}

void CLibraryPaletteWindow::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if ((event->Kind & vcore::evAnyCommand) && event->Code == vcore::cmClose) {
    if (!closed_ && OwnerHandler) {
      // Set before the owner is told, so a close command arriving during that call does not tell
      // it twice.
      closed_ = true;
      vcore::TEvent told;
      told.Kind = kCommandKind;
      told.Code = cmPaletteClosed;
      told.Data = this;
      told.Target = OwnerHandler;
      // The window is still used after this call, so the owner must not delete it while handling
      // cmPaletteClosed.
      OwnerHandler->ReceiveEvent(&told);
    }
    vwin::CWindow::ReceiveEvent(event);
    return;
  }
  if (Browser.HandleEvent(event)) return;
  vwin::CWindow::ReceiveEvent(event);
}

void CLibraryPaletteWindow::Done() {
  if (done_) return;
  done_ = true;
  // The browser goes first: it saves the window's rectangle and the tool check, and removes its
  // splitter from the window.
  Browser.Done();
  tools_.Done();
  status_.Done();
  vwin::CWindow::Done();
}

// --- The palette page ---------------------------------------------------------------------

void CDrawPaletteNode::Init(const TRect& rect) {
  view::CView::Init(rect);
  tools_.Init(TRect{0, 0, rect.w, kPageToolHeight});
  Register(&tools_);
  // The browser gets what is left under the tool row: height 300 leaves 275, and height 20 leaves
  // 0 instead of -5.
  Browser.Build(this, &tools_, TRect{0, kPageToolHeight, rect.w, std::max(0, rect.h - kPageToolHeight)});
  // Laid out after Build, which has put the buttons and the combo into the box.
  tools_.Layout();
}

void CDrawPaletteNode::NewRect(const TRect& rect) {
  qk_pal::CAbstractPaletteNode::NewRect(rect);
  tools_.NewRect(TRect{0, 0, rect.w, kPageToolHeight});
  // Thumbnails tells whether the browser is built: it is null before Build and again after Done,
  // when there are no splitters to lay out.
  if (Browser.Thumbnails) Browser.Layout(TRect{0, kPageToolHeight, rect.w, std::max(0, rect.h - kPageToolHeight)});
}

void CDrawPaletteNode::ReceiveEvent(vcore::TEvent* event) {
  if (Browser.HandleEvent(event)) return;
  view::CNodeView::ReceiveEvent(event);
}

void CDrawPaletteNode::Done() {
  if (done_) return;
  done_ = true;
  // Has to come before the tools are removed, since saving the settings reads the reference tool.
  Browser.Done();
  Forget(&tools_);
  tools_.Done();
  qk_pal::CAbstractPaletteNode::Done();
}

bool CDrawPaletteNode::FillInstrumentWithSelectedData(DWORD high, char* message, qk_vinst::CInstrument* instrument) {
  // Without thumbnails there is nothing to fill in; this counts as success, and message and
  // instrument stay untouched.
  if (!Browser.Thumbnails) return true;
  return Browser.Thumbnails->FillInstrumentWithSelectedData(high, message, instrument);
}

// --- Makers and launchers -----------------------------------------------------------------

qk_pal::CAbstractPaletteNode* MakePaletteNode(INT x, INT y, INT width, INT height) {
  // The page is created with new and handed over to the caller.
  auto* page = new CDrawPaletteNode;
  page->Init(TRect{x, y, width, height});
  return page;
}

// An owner is required, and without one no window is made. The caller keeps the returned pointer
// and ends the window with CloseLibraryPalette.
CLibraryPaletteWindow* OpenLibraryPalette(view::CEventHandler* owner, FIOR::CRed2A* redirection) {
  if (!owner) return nullptr;
  auto* window = new CLibraryPaletteWindow;
  window->Init(owner, redirection);
  return window;
}

// Detaches the window from the view that holds it, then closes and deletes it; the pointer is
// invalid afterwards. Null is accepted.
void CloseLibraryPalette(CLibraryPaletteWindow* window) {
  if (!window) return;
  if (window->Owner) window->Owner->Forget(window);
  window->Done();
  delete window;
}

}  // namespace drawlib
