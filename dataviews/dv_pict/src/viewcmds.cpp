// The interactive side of the image DataView: keys and commands, the menu
// bar, tool box and status line, the clipboard (packed bitmaps, CF_DIB)
// and the animation of multi-frame images.
#include <algorithm>
#include <cstring>

#include "dv_pict/imageview.h"
#include "dv_pict/view_icons.h"
#include "dv_pict/registry.h"
#include "dv_pict/texts.h"
#include "rtbase/storage.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "w32/clipboard.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/thread.h"

namespace dv_pict {

namespace {

// Key modifiers of the key table: the third one is Alt.
constexpr std::uint32_t kModMask = vcore::kcShift | vcore::kcCtrl | vcore::kcAlt;
// Ctrl+X and Shift+Delete give cut, which this view leaves to others.
constexpr std::uint32_t kKeyCommandKind = vcore::evBroadcast;
// Placement of the status line and the tool box rows.
constexpr std::int32_t kStatusHeight = 20;
constexpr std::int32_t kToolBoxHeight = 28;
// Frame delays are hundredths of a second.
constexpr std::uint32_t kMsPerDelayUnit = 10;
// The disposal method that clears a frame's area (flags >> 2).
constexpr std::uint32_t kDisposeToBackground = 2;
constexpr int kDisposalShift = 2;

struct KeyCommand {
  std::uint32_t virtualKey;
  std::uint32_t modifiers;
  std::uint32_t command;
};
// Modifiers must match exactly: Ctrl+Insert copies, Ctrl+Alt+Insert toggles the flag, and an arrow
// with Shift held finds no row. No two rows share both key and modifiers, so their order does not
// matter.
const KeyCommand kKeyTable[] = {
    {vcore::VK_INSERT, vcore::kcCtrl | vcore::kcAlt, cmToggleFlag1},
    {vcore::VK_INSERT, vcore::kcCtrl, vdata::cmEditCopy},
    {'C', vcore::kcCtrl, vdata::cmEditCopy},
    {'S', vcore::kcCtrl, vdata::cmFileSaveAs},
    {'V', vcore::kcCtrl, vdata::cmEditPaste},
    {'X', vcore::kcCtrl, vdata::cmEditCut},
    {vcore::VK_LEFT, 0, cmScrollLeft},
    {vcore::VK_RIGHT, 0, cmScrollRight},
    {vcore::VK_UP, 0, cmScrollUp},
    {vcore::VK_DOWN, 0, cmScrollDown},
    {vcore::VK_DELETE, 0, vdata::cmEditDelete},
    {vcore::VK_INSERT, vcore::kcShift, vdata::cmEditPaste},
    {vcore::VK_DELETE, vcore::kcShift, vdata::cmEditCut},
};

// Bits of the code outside the key and the three modifiers are ignored. A key without a row gives
// 0, which ReceiveEvent takes as no command.
std::uint32_t KeyToCommand(std::uint32_t code) {
  const std::uint32_t key = vcore::KeyVirtual(code);
  const std::uint32_t mods = code & kModMask;
  for (const KeyCommand& k : kKeyTable)
    if (k.virtualKey == key && k.modifiers == mods) return k.command;
  return 0;
}

// Asks the system each time, since other programs change the clipboard; the clipboard need not be
// open for this.
bool DibOnClipboard() { return w32::IsClipboardFormatAvailable(w32::CF_DIB) != 0; }

// Thread entry point. RunThread passes the view itself, so the view must outlive the thread;
// StopThread waits for the thread to end.
w32::DWORD AnimationWorker(void* parameter) {
  auto* view = static_cast<CImageView*>(parameter);
  view->Animate();
  return 0;
}

}  // namespace

// Decides whether ClipPaste may take a block. The size test comes first, so the header is read
// only from a block that passed it; it is copied out because the block need not be aligned.
bool CheckPackedBitmap(const void* block, std::size_t size) {
  if (!w32::PackedBitmapFits(block, size)) return false;
  w32::BITMAPINFOHEADER h{};
  std::memcpy(&h, block, sizeof h);
  // Bottom-up rows only, as every packed bitmap of this library has them.
  if (h.biHeight <= 0) return false;
  // Refuses a header that claims too large a picture before ClipPaste allocates storage for it.
  return img_dlg::PixelBytes(static_cast<std::uint32_t>(h.biWidth), static_cast<std::uint32_t>(h.biHeight),
                             h.biBitCount) <= img_dlg::kMaxPixelBytes;
}

// --- Keys and commands -------------------------------------------------------------------------------

void CImageView::SetSelect(bool on) {
  // Another program may have filled or emptied the clipboard while this view was not selected, so
  // the paste command is brought up to date here.
  if (on) SetCommand(vdata::cmEditPaste, DibOnClipboard());
  CDataView::SetSelect(on);
}

// Works in three steps: keys are rewritten in place into commands, the base class gets the event,
// then this view's own commands run. A command listed in the switch is stopped even if the view is
// not editable and nothing happens; an unlisted one, such as cut, is left unstopped.
void CImageView::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown) Select();
  if (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) {
    if (const std::uint32_t command = KeyToCommand(event->Code)) {
      event->Kind = kKeyCommandKind;
      event->Code = command;
    }
  }
  // Must be set before the base class sees the save command. Ctrl+S arrives here already rewritten
  // as Save As.
  if ((event->Kind & vcore::evAnyCommand) &&
      (event->Code == vdata::cmFileSave || event->Code == vdata::cmFileSaveAs))
    state |= stAskOptions;
  // These are the idle events that RunThread asks for with RegisterException. They end here
  // whether or not an animation plays; StepAnimation decides whether a frame is due.
  if (event->Kind == vcore::evException) {
    if (state & stPlaying) StepAnimation();
    StopEvent(event);
    return;
  }
  CDataView::ReceiveEvent(event);
  // Kind is read again because the base class had the event in between and may have changed it.
  if (!(event->Kind & vcore::evAnyCommand)) return;
  bool handled = true;
  switch (event->Code) {
    case vdata::cmEditCopy: ClipCopy(); break;
    case vdata::cmEditPaste:
      if (Editable) ClipPaste();
      break;
    case vdata::cmEditDelete:
      if (Editable) {
        Clear();
        InvalidateView();
      }
      break;
    case cmOriginalSize: SwitchMode(true); break;
    case cmFillWindow: SwitchMode(false); break;
    case cmBusyCursorOff: options |= opNoBusyCursor; break;
    case cmBusyCursorOn: options &= ~opNoBusyCursor; break;
    case cmProgressOn: options &= ~opNoProgress; break;
    case cmProgressOff: options |= opNoProgress; break;
    case cmFlag0Off:
      if (options & opFlag0) {
        options &= ~opFlag0;
        if (Menu) Menu->Uncheck(cmFlag0Item);
        if (menuBar) menuBar->Uncheck(cmFlag0Item);
      }
      break;
    case cmFlag0On:
      if (!(options & opFlag0)) {
        options |= opFlag0;
        if (Menu) Menu->Check(cmFlag0Item);
        if (menuBar) menuBar->Check(cmFlag0Item);
      }
      break;
    case cmRealizePalette:
      if (display && display->first.palette) {
        const w32::HDC dc = w32::CreateCurrentDeviceDC();
        // A nonzero Info selects the palette as a background palette, so it does not claim colours
        // ahead of the foreground window.
        w32::SelectPalette(dc, display->first.palette, event->Info != 0);
        w32::RealizePalette(dc);
        w32::DeleteDC(dc);
      }
      break;
    case cmOpenBitmap: {
      char msg[256] = {};
      // One byte less than the buffer is passed, so the last byte stays zero and ends the text.
      // The message is not shown here.
      OpenBitmap(static_cast<img_dlg::TPackedBitmap*>(event->Data), sizeof msg - 1, msg);
      InvalidateView();
      break;
    }
    case cmInfo:
      if (!DataEmpty() && image && view::PBackground) {
        img_dlg::CInfoBox box;
        box.Init(image, display);
        view::PBackground->RunModal(&box, view::rmCenterScreen);
        box.Done();
      }
      break;
    case cmToggleFlag1:
      if (Editable) {
        options ^= opFlag1;
        if ((options & opFlag0) && !DataEmpty()) InvalidateView();
      }
      break;
    case cmAnimStart: Play(1); break;
    case cmAnimStop: Play(0); break;
    case cmRebuildPlugIns: img_dlg::InitListId(img_dlg::PlugInOpenList(), img_dlg::PlugInSaveList()); break;
    case cmAbout:
      vdlg::DoMessageBox(this, dv_pict_::_About_Title, dv_pict_::_About_Product, dv_pict_::_About_Version,
                         vmsg_::_PublicCopyright, vdlg::mbOK, vdlg::miInformation, 0);
      break;
    case cmToggleFill:
      if (Editable) {
        // Allows progress display for this one mode change, then restores the option: if
        // opNoProgress was set, saved holds the bit and the OR sets it again; if it was clear,
        // saved is 0 and the OR changes nothing.
        const std::uint32_t saved = options & opNoProgress;
        options &= ~opNoProgress;
        SwitchMode(!OriginalSizeMode());
        options |= saved;
      }
      break;
    case cmScrollLeft: ScrollBy(-kScrollStep, 0); break;
    case cmScrollRight: ScrollBy(kScrollStep, 0); break;
    case cmScrollUp: ScrollBy(0, -kScrollStep); break;
    case cmScrollDown: ScrollBy(0, kScrollStep); break;
    default: handled = false; break;
  }
  if (handled) StopEvent(event);
}

// Does not write LogPos itself but sends the container the new position. The callers pass zero for
// one of dx and dy; if both were nonzero, only the horizontal move would be sent.
void CImageView::ScrollBy(std::int32_t dx, std::int32_t dy) {
  // Only a picture shown at its original size by its container's bars scrolls.
  if (!ScrollBars || !Container || !OriginalSizeMode() || (DVFlags2 & vdata::df2Fixed)) return;
  vdata::TLogCoord pos = LogPos;
  // Nothing more to show on that side: with LogPos.x 200, Rect.w 300 and LogDim.x 500, 200 + 300
  // reaches 500 and a move right ends here. Moves left or up are held at 0 below, and from 0 they
  // send no event.
  if (dx > 0 && pos.x + Rect.w >= LogDim.x) return;
  if (dy > 0 && pos.y + Rect.h >= LogDim.y) return;
  pos.x = std::max(0, pos.x + dx);
  pos.y = std::max(0, pos.y + dy);
  if (pos == LogPos) return;
  // The bar's way: the container's scroll command with the new position,
  // then the bars brought up to date.
  const bool horizontal = dx != 0;
  vcore::TEvent scroll{vcore::evBroadcast, horizontal ? vdata::cmScrollToX : vdata::cmScrollToY};
  scroll.Info = static_cast<std::uint32_t>(horizontal ? pos.x : pos.y);
  Container->ReceiveEvent(&scroll);
  vcore::TEvent update{vcore::evBroadcast, vdata::cmUpdateScrollBars};
  Container->ReceiveEvent(&update);
}

// The worker's end message arrives here through the window, so the buttons are changed on the GUI
// thread. If stPlaying is already clear by then, Play(0) only sets the buttons and redraws.
qk::BOOL CImageView::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (msg == kMsgAnimEnd) {
    Play(0);
    result = 0;
    return 1;
  }
  return CDataView::ReceiveMsg(msg, wParam, lParam, result);
}

// --- Menus, tool box, status line ---------------------------------------------------------------------------

void CImageView::SetCommand(std::uint32_t command, bool enabled) {
  // The menu bar and the tool box exist only between their InitFriend call and DoneFriendWinViews,
  // so each target is tested on its own.
  if (Menu) enabled ? Menu->Enable(command) : Menu->Disable(command);
  if (menuBar) enabled ? menuBar->Enable(command) : menuBar->Disable(command);
  if (toolBox) enabled ? toolBox->Enable(command) : toolBox->Disable(command);
}

// Brings the commands in line with the data: the listed ones need a picture, while paste depends
// on the clipboard alone. New menus and tool boxes need this call, as does a change of picture.
void CImageView::SetItems() {
  const bool filled = !DataEmpty();
  const std::uint32_t kFilledOnly[] = {vdata::cmFileSaveAs, cmToggleFill, vdata::cmEditDelete, cmInfo,
                                       vdata::cmEditCopy};
  for (std::uint32_t command : kFilledOnly)
    SetCommand(command, filled);
  SetCommand(vdata::cmEditPaste, DibOnClipboard());
}

// Builds the bar once; while one exists the call gives null, not the existing bar.
view::CMenuBar* CImageView::InitFriendMenu() {
  if (menuBar) return nullptr;
  // The AddItem calls below pass stock icons, so these are set up first.
  vstock::Init_();
  menuBar = new view::CMenuBar;
  filePopup = new view::CPopUpMenu;
  filePopup->AddItem(vmsg_::_FileOpen, "Ctrl+O", 0, vstock::siconOpen, vstock::siconGOpen, vdata::cmFileOpen);
  filePopup->AddItem(vmsg_::_FileSaveAs, "Ctrl+Shift+S", 1, nullptr, nullptr, vdata::cmFileSaveAs);
  filePopup->AddLine();
  filePopup->AddItem(vmsg_::_FilePrint, "Ctrl+P", 0, vstock::siconPrinter, vstock::siconGPrinter,
                     vdata::cmFilePrint);
  filePopup->AddItem(vmsg_::_FilePrinterSetup, nullptr, 1, nullptr, nullptr, vdata::cmFilePrinterSetup);
  filePopup->AddItem(vmsg_::_FilePageSetup, nullptr, 1, nullptr, nullptr, vdata::cmFilePageSetup);
  filePopup->AddLine();
  filePopup->AddItem(vmsg_::_FileExit, nullptr, 1, nullptr, nullptr, vdata::cmFileExit);
  filePopup->InitItems();
  menuBar->AddMenu(vmsg_::_File, 0, nullptr, nullptr, filePopup);
  auto* edit = new view::CPopUpMenu;
  edit->AddItem(dv_pict_::_FillWindow, nullptr, 0, nullptr, nullptr, cmToggleFill);
  edit->AddLine();
  edit->AddItem(vmsg_::_EditCopy, "Ctrl+C", 0, vstock::siconCopy, vstock::siconGCopy, vdata::cmEditCopy);
  edit->AddItem(vmsg_::_EditPaste, "Ctrl+V", 0, vstock::siconPaste, vstock::siconGPaste, vdata::cmEditPaste);
  edit->AddLine();
  edit->AddItem(vmsg_::_EditDelete, vmsg_::_Del, 0, vstock::siconDelete, vstock::siconGDelete,
                vdata::cmEditDelete);
  edit->InitItems();
  menuBar->AddMenu(vmsg_::_Edit, 0, nullptr, nullptr, edit);
  if (!(options & opDisplayOnly)) menuBar->AddItem(dv_pict_::_Info, nullptr, 0, nullptr, nullptr, cmInfo);
  menuBar->AddItem(dv_pict_::_About, nullptr, 1, nullptr, nullptr, cmAbout);
  menuBar->InitItems();
  // Enabling and checking come last because they act on items that must already be in the bar.
  SetItems();
  if (!OriginalSizeMode()) menuBar->Check(cmToggleFill);
  if (options & opFlag0) {
    if (Menu) Menu->Check(cmFlag0Item);
    menuBar->Check(cmFlag0Item);
  } else {
    if (Menu) Menu->Uncheck(cmFlag0Item);
    menuBar->Uncheck(cmFlag0Item);
  }
  return menuBar;
}

view::CView* CImageView::InitFriendToolBox() {
  if (toolBox) return nullptr;
  vstock::Init_();
  toolBox = new vtool::CToolBox;
  toolBox->Init(TRect{Rect.x, Rect.y, Rect.w, kToolBoxHeight});
  toolBox->AddTool(vstock::siconOpen, vstock::siconGOpen, vdata::cmFileOpen, vmsg_::_FileOpen);
  toolBox->AddTool(vstock::siconSave, vstock::siconGSave, vdata::cmFileSaveAs, vmsg_::_FileSaveAs);
  toolBox->AddSpace();
  toolBox->AddTool(vstock::siconPrinter, vstock::siconGPrinter, vdata::cmFilePrintTool, vmsg_::_FilePrint);
  toolBox->AddTool(vstock::siconCopy, vstock::siconGCopy, vdata::cmEditCopy, vmsg_::_EditCopy);
  toolBox->AddTool(vstock::siconPaste, vstock::siconGPaste, vdata::cmEditPaste, vmsg_::_EditPaste);
  toolBox->AddSpace();
  if (options & opViewerButtons) {
    // The dv_pict_ icons are null until dv_pict_::InitIcons has run, and it is not called here.
    toolBox->AddTool(dv_pict_::siconList, dv_pict_::siconGList, cmViewerList, dv_pict_::_DescriptionFile);
    toolBox->AddTool(dv_pict_::siconStart2, dv_pict_::siconGStart2, cmViewerStart, dv_pict_::_StartViewer);
    toolBox->AddTool(dv_pict_::siconStop2, dv_pict_::siconGStop2, cmViewerStop, dv_pict_::_EndViewer);
    toolBox->AddTool(dv_pict_::siconNext, dv_pict_::siconGNext, cmViewerNext, dv_pict_::_NextViewer);
    toolBox->AddTool(dv_pict_::siconPrev, dv_pict_::siconGPrev, cmViewerPrev, dv_pict_::_PrevViewer);
    toolBox->AddSpace();
  }
  if (!(options & opDisplayOnly))
    toolBox->AddTool(dv_pict_::siconInfo, dv_pict_::siconGInfo, cmInfo, dv_pict_::_Info);
  toolBox->AddTool(vstock::siconDelete, vstock::siconGDelete, vdata::cmEditDelete, vmsg_::_EditDelete);
  SetItems();
  return toolBox;
}

view::CView* CImageView::InitFriendStatusBar() {
  if (statusBar) return nullptr;
  statusBar = new img_dlg::CIndicator;
  statusBar->Init(TRect{Rect.x, Rect.y, Rect.w, kStatusHeight});
  // Copies as many bytes as the indicator's field has, so image->fileName must be at least that
  // long.
  if (image) std::memcpy(statusBar->FileName, image->fileName, sizeof statusBar->FileName);
  return statusBar;
}

// Clearing the pointers lets the InitFriend methods build anew and keeps SetCommand away from
// deleted views. filePopup is only cleared, not deleted, since it was handed to the menu bar.
void CImageView::DoneFriendWinViews() {
  if (menuBar) {
    menuBar->Done();
    delete menuBar;
  }
  if (toolBox) {
    toolBox->Done();
    delete toolBox;
  }
  if (statusBar) {
    statusBar->Done();
    delete statusBar;
  }
  menuBar = nullptr;
  filePopup = nullptr;
  toolBox = nullptr;
  statusBar = nullptr;
}

// --- Clipboard -------------------------------------------------------------------------------------------------------

void CImageView::ClipCopy() {
  if (DataEmpty()) return;
  const img_dlg::TPackedBitmap* b = ReadBitmap();
  if (!w32::OpenClipboard(nullptr)) return;
  if (w32::EmptyClipboard() && b) {
    const std::size_t size = img_dlg::GetBitmapSize(b);
    if (const w32::HGLOBAL mem = w32::GlobalAlloc(w32::GMEM_MOVEABLE | w32::GMEM_DDESHARE, size)) {
      if (void* p = w32::GlobalLock(mem)) {
        std::memcpy(p, b, size);
        w32::GlobalUnlock(mem);
        // Once SetClipboardData succeeds the block belongs to the system and must not be freed;
        // only a refused block is freed here.
        if (!w32::SetClipboardData(w32::CF_DIB, mem)) w32::GlobalFree(mem);
      } else {
        w32::GlobalFree(mem);
      }
    }
  }
  w32::CloseClipboard();
  SetCommand(vdata::cmEditPaste, DibOnClipboard());
}

// The copy must come first, because ClipCopy reads the picture that Clear removes.
void CImageView::ClipCut() {
  ClipCopy();
  Clear();
}

// The block is copied and the clipboard closed before the old picture is cleared, so a missing or
// refused block leaves the view as it was.
void CImageView::ClipPaste() {
  if (!DibOnClipboard() || !w32::OpenClipboard(nullptr)) return;
  img_dlg::TPackedBitmap* copy = nullptr;
  if (const w32::HGLOBAL mem = w32::GetClipboardData(w32::CF_DIB)) {
    const std::size_t size = w32::GlobalSize(mem);
    if (const void* p = w32::GlobalLock(mem)) {
      // A malformed block from another program changes nothing.
      if (CheckPackedBitmap(p, size)) {
        const auto* h = static_cast<const img_dlg::TPackedBitmap*>(p);
        // GlobalSize may exceed the bitmap's size, so the length to copy is computed from the
        // header. That is only sound after CheckPackedBitmap has accepted the block.
        const std::size_t need = img_dlg::GetBitmapSize(h);
        rtbase::StorageAllocate(copy, need);
        std::memcpy(copy, p, need);
      }
      // The block still belongs to the clipboard, so it is unlocked but not freed.
      w32::GlobalUnlock(mem);
    }
  }
  w32::CloseClipboard();
  if (!copy) return;
  Clear();
  image = img_dlg::ImageList().AddBitmap(copy);
  if (!image) return;
  img_dlg::TOBitmap* r = image->bitmap;
  // A pasted bitmap brings no transparent colour and no file, hence the marker here and the file
  // size of 0.
  r->first.transparentIndex = img_dlg::kNoTransparentIndex;
  r->fileSize = 0;
  r->dataSize = img_dlg::GetBitmapSize(copy);
  cuts[cutLevel].width = r->first.width;
  cuts[cutLevel].height = r->first.height;
  MakeDisplay(OriginalSizeMode());
  CalcLogDim();
  InvalidateView();
  SetItems();
  SetSaved(false);
}

// --- Animation --------------------------------------------------------------------------------------------------------

void CImageView::Play(std::uint32_t start) {
  if (start) {
    if (toolBox) {
      toolBox->Enable(cmAnimStop);
      toolBox->Disable(cmAnimStart);
    }
    if (menuBar) {
      menuBar->Enable(cmAnimStop);
      menuBar->Disable(cmAnimStart);
    }
    if (!(state & stPlaying)) {
      state |= stPlaying;
      // Without a top view no thread is started, yet stPlaying stays set. The stop branch
      // therefore tests animThread separately.
      if (GetTop()) RunThread();
    }
    return;
  }
  if (toolBox) {
    toolBox->Disable(cmAnimStop);
    toolBox->Enable(cmAnimStart);
  }
  if (menuBar) {
    menuBar->Disable(cmAnimStop);
    menuBar->Enable(cmAnimStart);
  }
  if (state & stPlaying) {
    state &= ~stPlaying;
    if (animThread) StopThread();
  }
  InvalidateView();
}

void CImageView::RunThread() {
  if (animThread) return;
  // The frame fields are set here, on the GUI thread, before the view
  // takes idle events: the worker never touches them.
  animNext = nullptr;
  animPrev = nullptr;
  animDue = vcore::GetTimeMS();
  view::RegisterException(this);
  // An auto-reset event, not signalled at first. It and the window are stored before CreateThread,
  // because the worker may run at once and reads both.
  animStopEvent = w32::CreateEventW(nullptr, 0, 0, nullptr);
  const w32::HWND window = GetWndHandle();
  animWindow_ = window;
  w32::DWORD id = 0;
  animThread = w32::CreateThread(nullptr, 0, &AnimationWorker, this, 0, &id);
  animThreadId = id;
  // Without a thread the idle events and the event handle are given up again; animThread stays
  // null, so a later call can try anew.
  if (!animThread) {
    view::ForgetException(this);
    w32::CloseHandle(animStopEvent);
    animStopEvent = nullptr;
  }
}

// The worker draws nothing: it sleeps until StopThread sets the event, then reports the end. The
// message is posted, not sent, because StopThread holds up the GUI thread meanwhile, and with a
// sent message each would wait for the other. If no event could be created, the end is reported at
// once.
void CImageView::Animate() {
  if (animStopEvent) w32::WaitForSingleObject(animStopEvent, w32::INFINITE);
  if (animWindow_) w32::PostMessageW(animWindow_, kMsgAnimEnd, 0, 0);
}

// Idle events are given up even if there is no thread. The handles are closed only after the wait,
// since the worker may still be using the event.
void CImageView::StopThread() {
  view::ForgetException(this);
  if (!animThread) return;
  w32::SetEvent(animStopEvent);
  w32::WaitForSingleObject(animThread, w32::INFINITE);
  w32::CloseHandle(animThread);
  w32::CloseHandle(animStopEvent);
  animThread = nullptr;
  animStopEvent = nullptr;
  animThreadId = 0;
}

// Called on idle events and shows at most one frame per call. animNext is the frame to draw; null
// means the cycle begins with the first image, which is also how RunThread starts it.
void CImageView::StepAnimation() {
  if (!display) return;
  const std::uint32_t now = vcore::GetTimeMS();
  // The signed difference survives the wrap of the 32-bit clock: now 5 and due 0xFFFFFFFB differ
  // by 10, so the frame is due; now 100 and due 130 give -30, so it is not.
  if (static_cast<std::int32_t>(now - animDue) < 0) return;
  if (animNext) {
    // If this fails nothing is drawn, but the frame pointers and the due time below still move on.
    if (InitGC()) {
      const w32::HDC dc = w32::CreateCurrentDeviceDC();
      GetBitmapHandle2(dc, animNext);
      GetMaskHandle2(dc, animNext);
      if (animNext->palette) {
        w32::SelectPalette(dc, animNext->palette, 0);
        w32::RealizePalette(dc);
      }
      const w32::HDC memory = w32::CreateCompatibleDC(dc);
      w32::SetMapMode(memory, w32::GetMapMode(dc));
      // Flags 8 to 11 shifted right by 2 give 2, the value that asks for the area to be cleared.
      if (animPrev && (animPrev->flags >> kDisposalShift) == kDisposeToBackground) {
        // No clearing is needed if the new frame covers the old one: a 20 by 20 frame at 10,10
        // lies within a 40 by 40 frame at 0,0, whose pixels overwrite it.
        const bool inside = animPrev->left >= animNext->left && animPrev->top >= animNext->top &&
                            animPrev->left + animPrev->width <= animNext->left + animNext->width &&
                            animPrev->top + animPrev->height <= animNext->top + animNext->height;
        if (!inside)
          vgr::Rectangle(animPrev->left - LogPos.x, animPrev->top - LogPos.y,
                         static_cast<std::int32_t>(animPrev->width), static_cast<std::int32_t>(animPrev->height));
      }
      for (int i = img_dlg::kBandCount - 1; i >= 0; --i) {
        // A frame is drawn in bands, with band.y counted from the frame's top; slots without a
        // bitmap are skipped.
        const img_dlg::TBand& band = animNext->bands.bands[i];
        if (!band.bitmap) continue;
        const w32::HGDIOBJ old = w32::SelectObject(memory, band.bitmap);
        w32::BitBlt(dc, animNext->left - LogPos.x, animNext->top + band.y - LogPos.y,
                    static_cast<std::int32_t>(animNext->width), band.height, memory, 0, 0, w32::SRCCOPY);
        // The old bitmap goes back in so that the band's bitmap is not left selected when the
        // memory DC is deleted.
        w32::SelectObject(memory, old);
      }
      w32::DeleteDC(memory);
      w32::DeleteDC(dc);
      DoneGC();
    }
    // Counted from now, not from the old due time, so a late frame does not make the next ones
    // hurry. A delay of 5 gives 50 ms.
    animDue = now + animNext->delay * kMsPerDelayUnit;
    animPrev = animNext;
    animNext = animNext->next;
    return;
  }
  // Start, or the end of the list: the first image again.
  InvalidateRectEx(TRect{0, 0, Rect.w, Rect.h}, view::ivNow);
  // The first image counts as the previous frame, so its disposal flags apply when the first entry
  // of frames is drawn. If frames is null, the next due call shows the first image again.
  animPrev = &display->first;
  animNext = display->frames;
  animDue = now + display->first.delay * kMsPerDelayUnit;
}

}  // namespace dv_pict
