// The HTML viewer's event entry: idle work, its commands (menus, tool box
// and keys), the scrolling keys, the pointer over links, link clicks,
// image maps and selecting text with the pointer.
#include <algorithm>
#include <array>
#include <cstring>

#include "dv_markup/dialogs.h"
#include "dv_markup/statusline.h"
#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "rtbase/storage.h"
#include "utilkit/clipboard.h"
#include "utilkit/storage_new.h"
#include "dv_note/textview.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtool.h"

namespace dv_markup {

using namespace dv_markupb;

namespace {

// Key codes that move the logical position.
enum : std::uint32_t {
  kcPageUp = vcore::MakeKeyCode(0x21, 0),
  kcPageDown = vcore::MakeKeyCode(0x22, 0),
  kcEnd = vcore::MakeKeyCode(0x23, 0),
  kcHome = vcore::MakeKeyCode(0x24, 0),
  kcLeft = vcore::MakeKeyCode(0x25, 0),
  kcUp = vcore::MakeKeyCode(0x26, 0),
  kcRight = vcore::MakeKeyCode(0x27, 0),
  kcDown = vcore::MakeKeyCode(0x28, 0),
  kcCtrlPageUp = vcore::MakeKeyCode(0x21, 0, vcore::kcCtrl),
  kcCtrlPageDown = vcore::MakeKeyCode(0x22, 0, vcore::kcCtrl),
  kcCtrlLeft = vcore::MakeKeyCode(0x25, 0, vcore::kcCtrl),
  kcCtrlRight = vcore::MakeKeyCode(0x27, 0, vcore::kcCtrl),
};
// The control characters that stand for copy, find and find next.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 3> kCharCommands = {
    {{3, vdata::cmEditCopy}, {6, cmFind}, {7, cmFindNext}}};

// A drag moves once the pointer is this far from the press on an axis.
constexpr std::int32_t kDragDistance = 4;
// Logical units a held button scrolls above or below the view (when a
// unit is one pixel).
constexpr std::int32_t kAutoScrollY = 8;
constexpr std::uint32_t kStatusURLHigh = 256;
// The find dialog's scope bit for the whole text.
constexpr std::uint32_t foWholeText = 1u << 4;
// The text window of the source and its message buffer.
constexpr std::int32_t kSourceWindowW = 512, kSourceWindowH = 384;
constexpr std::uint32_t kSourceErrorHigh = 31;

std::string Cut(const char* text, std::size_t high) { return std::string(text, strnlen(text, high)); }

}  // namespace

void CHTMLViewer::ReceiveEvent(vcore::TEvent* event) {
  if (!event) return;
  if (event->Kind == vcore::evException) {
    const auto busy = [this] { return State == stCompiling || State == stLoading; };
    const bool wasBusy = busy();
    const bool consumed = IdleWork();
    // The activity view turns while the document compiles or loads.
    if (ActivityView) {
      if (busy()) ActivityView->Animate();
      else if (wasBusy) ActivityView->Rest();
    }
    if (CommandEnabling != appliedEnabling_) FitBars();
    if (consumed) {
      view::CEventHandler::StopEvent(event);
      return;
    }
  } else if (event->Kind & vcore::evAnyCommand) {
    CommandEvent(event);
  } else if (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) {
    KeyEvent(event);
  } else if (event->Kind == vcore::evMouseMove) {
    PointerMove(event);
  } else if (event->Kind == vcore::evMouseDown) {
    ButtonPress(event);
  }
  if (CommandEnabling != appliedEnabling_) FitBars();
  vdata::CDataView::ReceiveEvent(event);
}

// --- Commands -----------------------------------------------------------------------------------

void CHTMLViewer::CommandEvent(vcore::TEvent* event) {
  switch (event->Code) {
    case vdata::cmFileOpen:
      if (!DataEmpty()) AddToBack(kURLHigh, DocumentURL.data(), LogPos);
      return;
    case vdata::cmEditCopy:
      if (HasSelection) CopySelection();
      return;
    case cmFindNext:
      FindAgain();
      return;
    case cmFind:
      FindCommand();
      return;
    case cmSettings:
      SettingsCommand();
      return;
    case cmHistory:
      HistoryCommand();
      return;
    case cmAbout:
      AboutCommand();
      break;
    case cmEditSource:
      RunDataAppDV(SourceView, 0, 0);
      break;
    case cmRegisterPeer:
      PeerHandler = static_cast<view::CEventHandler*>(event->Data);
      break;
    case cmStop:
      if (State == stCompiling) {
        RecompileOnLabel = 1;
        DoneCompile(true);
      } else if (State == stLoading) {
        State = stIdle;
        view::ForgetException(this);
        ShowStatus(dv_markup_::sDone_Dt);
        ResetProgress();
      }
      CommandEnabling = (CommandEnabling & ~ceStop) | ceSource | ceReload;
      break;
    case cmBack:
    case cmGoToHistory:
      GoBack(event->Code == cmGoToHistory);
      break;
    case cmFontUp:
    case cmFontDown:
    case cmFontNormal:
      FontCommand(event->Code);
      break;
    case cmReload: {
      DirectOpen = 1;
      const std::string name = FileName;
      char err[vdata::kFileNameHigh + 1] = {};
      Open(static_cast<DWORD>(name.size()), name.c_str(), vdata::kFileNameHigh, err);
      break;
    }
    default:
      return;
  }
  view::CEventHandler::StopEvent(event);
}

void CHTMLViewer::CopySelection() {
  const std::uint32_t start = std::min(SelStart, TextLength);
  const std::uint32_t end = std::min(SelEnd + 1, TextLength);
  if (end <= start) return;
  std::uint8_t* buffer = nullptr;
  const std::uint32_t length = CopyText(start, end - start, buffer);
  if (buffer && length) utilkit::SetClipboardText(reinterpret_cast<const char*>(buffer), length);
  if (buffer) {
    void* b = buffer;
    rtbase::StorageFree(b);
  }
}

// --- Dialogs ------------------------------------------------------------------------------------

namespace {

// The place of a dialog of w x h centred on the screen.
void Centred(std::int32_t w, std::int32_t h, std::int32_t& x, std::int32_t& y) {
  x = std::max(0, (vcore::ScreenWidth - w) / 2);
  y = std::max(0, (vcore::ScreenDepth - h) / 2);
}

}  // namespace

void CHTMLViewer::FindCommand() {
  FindFrom = kNoSearch;
  std::int32_t x = 0, y = 0;
  Centred(dv_markupd::kFindW, dv_markupd::kFindH, x, y);
  dv_markupd::CHTMLFindDialog dialog;
  dialog.Init(x, y, static_cast<std::uint32_t>(FindText.size() - 1), FindText.data(), 0, nullptr, &FindOptions,
              false);
  const std::uint32_t result = dv_markupd::RunDialog(dialog);
  dialog.Done();
  if (result != vcore::cmOK) return;
  if (FindOptions & foWholeText) {
    FindFrom = 0;
    FindTo = TextLength;
  } else if (HasSelection) {
    FindFrom = std::min(SelStart, TextLength);
    FindTo = std::min(SelEnd + 1, TextLength);
  }
  FindAgain();
}

void CHTMLViewer::SettingsCommand() {
  THTMLSettings copy = Settings;
  std::int32_t x = 0, y = 0;
  Centred(dv_markupd::kSettingsW, dv_markupd::kSettingsH, x, y);
  dv_markupd::CHTMLSettingsDialog dialog;
  dialog.Init(x, y, &copy);
  const std::uint32_t result = dv_markupd::RunDialog(dialog);
  dialog.Done();
  if (result != vcore::cmOK) return;
  TSettingsRecord before{}, after{};
  WriteSettings(Settings, before);
  WriteSettings(copy, after);
  if (before == after) return;
  const bool smoothChanged = copy.SmoothScrolling != Settings.SmoothScrolling;
  Settings = copy;
  for (std::uint32_t i = 0; i < kColorCount; ++i)
    if (!(Settings.DocColorSet & (1u << i))) Settings.DocColors[i] = Settings.Colors[i];
  if (smoothChanged) FormatDocument(false, Rect.w);
  InvalidateView();
}

void CHTMLViewer::HistoryCommand() {
  dv_markupd::CHTMLHistoryDialog dialog;
  std::int32_t x = 0, y = 0;
  Centred(dv_markupd::kHistoryDefault, dv_markupd::kHistoryDefault, x, y);
  dialog.Init(x, y, 0, 0, HistoryList);
  const std::uint32_t result = dv_markupd::RunDialog(dialog);
  const CBackListElem* chosen = dialog.Chosen();
  if (result == vcore::cmOK && chosen) {
    auto* copy = utilkit::StorageNew<CBackListElem>();
    copy->TopOffset = chosen->TopOffset;
    copy->TopDelta = chosen->TopDelta;
    copy->EntryURL = chosen->EntryURL;
    copy->EntryTitle = chosen->EntryTitle;
    BackList.current = BackList.first;
    BackList.Insert(copy);
    CommandEnabling |= ceBack;
    dialog.Done();
    Send(this, vcore::evBroadcast, cmGoToHistory);
    return;
  }
  dialog.Done();
}

void CHTMLViewer::AboutCommand() {
  vdlg::DoAboutBox(this, dv_markup_::sAbout_Title, dv_markup_::sAbout_Product, dv_markup_::sAbout_Version, "",
                   vmsg_::_PublicCopyright, dv_markup_::piHTML);
}

bool CHTMLViewer::RunDataAppDV(vdata::CDataView* dataView, std::int32_t, std::int32_t) {
  if (!view::PBackground || !vdata::DataViewBase || !dataView) return false;
  if (!vdata::DataViewBase->Find(dataView->GetDataId())) return false;
  vgr::SetStockMouse(vgr::smBusy);
  auto* text = new dv_note::CTextView;
  text->Init(vcore::TRect{0, 0, kSourceWindowW, kSourceWindowH});
  char err[kSourceErrorHigh + 1] = {};
  const std::string name = dataView->FileName;
  text->Open(static_cast<std::uint32_t>(name.size()), name.c_str(), kSourceErrorHigh, err);
  vwin::CWindow* window =
      vdata::GetDataWindow(text, vcore::TRect{(vcore::ScreenWidth - kSourceWindowW) / 2,
                                              (vcore::ScreenDepth - kSourceWindowH) / 2, kSourceWindowW,
                                              kSourceWindowH});
  view::PBackground->RegisterFirst(window);
  window->Show();
  sourceWindows_.push_back(window);
  vgr::SetStockMouse(vgr::smArrow);
  return true;
}

void CHTMLViewer::FontCommand(std::uint32_t command) {
  if (command == cmFontUp) {
    if (FontStep < kFontStepMax) {
      ++FontStep;
      if (ToolBox) ToolBox->Enable(cmFontDown);
    } else if (ToolBox) {
      ToolBox->Disable(cmFontUp);
    }
  } else if (command == cmFontDown) {
    if (FontStep > -kFontStepMax) {
      --FontStep;
      if (ToolBox) ToolBox->Enable(cmFontUp);
    } else if (ToolBox) {
      ToolBox->Disable(cmFontDown);
    }
  } else {
    FontStep = 0;
    if (ToolBox) {
      ToolBox->Enable(cmFontUp);
      ToolBox->Enable(cmFontDown);
    }
  }
  FormatDocument(true, Rect.w);
  InvalidateView();
}

void CHTMLViewer::GoBack(bool addToBack) {
  vlist::CListElem* first = BackList.first;
  if (!first) return;
  BackList.Locate(first);
  BackList.Remove();
  if (BackList.IsEmpty()) CommandEnabling &= ~ceBack;
  FitBars();
  auto* entry = static_cast<CBackListElem*>(first);
  bool failed = false;
  if (!AccessURL(static_cast<DWORD>(entry->EntryURL.size() - 1), entry->EntryURL.data(), addToBack, failed)) {
    if (State == stIdle) {
      vdata::TLogCoord pos;
      if (GetTextOffset2LogPos(entry->TopOffset, entry->TopDelta, pos)) SetNewLogPos(pos);
    } else {
      DelayedPending = 1;
      DelayedIsPosition = 1;
      DelayedOffset = entry->TopOffset;
      DelayedDelta = entry->TopDelta;
    }
  }
  void* e = entry;
  rtbase::StorageFree(e);
}

// --- Keys ---------------------------------------------------------------------------------------

void CHTMLViewer::KeyEvent(vcore::TEvent* event) {
  // Repeats that queued up while the view was busy count once.
  if (event->Kind == vcore::evKeyRepeat && DataWindow) {
    vcore::TEvent next;
    while (vcore::CheckEvent(DataWindow, next) && next.Kind == vcore::evKeyRepeat && GetEvent(next)) *event = next;
  }
  const std::uint32_t character = vcore::KeyChar(event->Code);
  for (const auto& [c, command] : kCharCommands)
    if (character == c) {
      view::CEventHandler::StopEvent(event);
      Send(this, vcore::evBroadcast, command);
      return;
    }
  if (KeyMove(event->Code)) view::CEventHandler::StopEvent(event);
}

bool CHTMLViewer::KeyMove(std::uint32_t code) {
  vdata::TLogCoord pos = LogPos;
  const std::int32_t w = LogSize.x, h = LogSize.y, dw = LogDim.x, dh = LogDim.y;
  switch (code) {
    case kcPageUp: pos.y = std::max(0, pos.y - h); break;
    case kcPageDown: pos.y = std::min(pos.y + h, std::max(0, dh - h)); break;
    case kcEnd: pos.x = dw - w; break;
    case kcHome: pos.x = 0; break;
    case kcLeft: pos.x = std::max(0, pos.x - 1); break;
    case kcUp: pos.y = std::max(0, pos.y - 1); break;
    case kcRight: pos.x = std::min(pos.x + 1, std::max(0, dw - w)); break;
    case kcDown: pos.y = std::min(pos.y + 1, std::max(0, dh - h)); break;
    case kcCtrlPageUp: pos.y = 0; break;
    case kcCtrlPageDown: pos.y = dh - h; break;
    case kcCtrlLeft: pos.x = std::max(0, pos.x - w); break;
    case kcCtrlRight: pos.x = std::min(pos.x + w, std::max(0, dw - w)); break;
    default: return false;
  }
  SetNewLogPos(pos);
  return true;
}

// --- The pointer --------------------------------------------------------------------------------

bool CHTMLViewer::HitObject(std::int32_t x, std::int32_t y, bool& hit, std::string& url) {
  hit = false;
  url.clear();
  if (State == stCompiling || State == stFormatting) return false;
  for (vlist::CListElem* l = DVPaintList.first; l; l = l->next) {
    CDataViewTreeElem* e = static_cast<CObjectListElem*>(l)->Element;
    if (!e || !e->Placement.ContainsPoint(x, y)) continue;
    if ((e->MapFlags & mfUsesMap) && e->Map) {
      hit = true;
      auto* map = static_cast<CMapLabelTreeElem*>(e->Map);
      for (vlist::CListElem* a = map->Areas.first; a; a = a->next) {
        auto* area = static_cast<CAreaListElem*>(a);
        vcom::CRect r = area->AreaRect;
        r.Offset(e->Placement.x, e->Placement.y);
        if (r.ContainsPoint(x, y)) {
          url = Cut(area->Href.data(), area->Href.size() - 1);
          return true;
        }
      }
      return false;
    }
    if ((e->ObjAlign & (alLeft | alRight)) && e->LinkAnchor && e->LinkAnchor->Target) {
      hit = true;
      url = Cut(e->LinkAnchor->Target->URL.data(), e->LinkAnchor->Target->URL.size() - 1);
      return true;
    }
    return false;
  }
  return false;
}

CAnchorTreeElem* CHTMLViewer::LinkAt(std::uint32_t offset) {
  CAnchorTreeElem key;
  key.From = offset;
  vtree::CAVLTreeElem* found = nullptr;
  return Anchors.Find(&key, found) && found ? static_cast<CAnchorTreeElem*>(found) : nullptr;
}

bool CHTMLViewer::OffsetAt(std::int32_t x, std::int32_t y, std::uint32_t& offset, std::uint32_t& beyondEnd) {
  std::int32_t delta = 0;
  beyondEnd = 0;
  const std::int32_t docY = LogPos.y * UnitY + y;
  return GetPosY2TextOffset(true, docY, docY + Rect.h, x + LogPos.x * UnitX, offset, delta, beyondEnd);
}

void CHTMLViewer::PointerMove(vcore::TEvent* event) {
  if (!(view::CView::State & view::sfSelected) || State == stFormatting) return;
  const std::int32_t x = event->X(), y = event->Y;
  bool hit = false;
  std::string url;
  if (HitObject(x, y, hit, url)) {
    ShowLink(event, url);
    return;
  }
  std::uint32_t offset = 0, beyond = 0;
  if (OffsetAt(x, y, offset, beyond))
    if (CAnchorTreeElem* link = LinkAt(offset); link && link->Target) {
      ShowLink(event, Cut(link->Target->URL.data(), kStatusURLHigh));
      return;
    }
  if (StatusBar && State == stIdle) ShowStatus(dv_markup_::sDone_Dt);
}

void CHTMLViewer::ShowLink(vcore::TEvent* event, const std::string& url) {
  vgr::SetStockMouse(vgr::smHand);
  view::CEventHandler::StopEvent(event);
  ShowStatus(url);
}

void CHTMLViewer::ButtonPress(vcore::TEvent* event) {
  if (!((event->Button() | event->DoubleClickButtons()) & vcore::mbLeft)) return;
  if (!(view::CView::State & view::sfSelected) || State == stFormatting) return;
  // The line at the top of the view, for whoever follows the link.
  std::uint32_t topOffset = 0, beyond = 0;
  std::int32_t topDelta = 0;
  GetPosY2TextOffset(true, LogPos.y * UnitY, kMaxDocumentPos, 0, topOffset, topDelta, beyond);
  const std::int32_t x = event->X(), y = event->Y;
  bool hit = false;
  std::string url;
  bool follow = HitObject(x, y, hit, url);
  if (!hit) {
    if (HasSelection) {
      PaintXOR();
      DisableXOR();
    }
    std::uint32_t offset = 0;
    if (OffsetAt(x, y, offset, beyond)) {
      std::uint32_t last = DragSelect(x, y, offset);
      if (HasSelection) EnableXOR();
      if (last != kNoOffset)
        if (CAnchorTreeElem* link = LinkAt(last); link && link->Target) {
          if (!link->Target->Visited) {
            if (HasSelection) {
              PaintXOR();
              DisableXOR();
            }
            MarkVisited(link->Target);
            EraseBackground = 0;
            InvalidateView();
            Paint();
            EraseBackground = 1;
          }
          url = Cut(link->Target->URL.data(), link->Target->URL.size() - 1);
          follow = true;
        }
    }
  }
  view::CEventHandler::StopEvent(event);
  if (!follow) return;
  bool failed = false;
  AccessURL(static_cast<DWORD>(url.size()), url.c_str(), true, failed);
  vcore::TEvent note;
  note.Kind = vcore::evCommand;
  note.Code = cmLinkFollowed;
  note.Y = static_cast<std::int32_t>(topOffset);
  note.Info = static_cast<std::uint32_t>(topDelta);
  note.Target = LinkHandler ? LinkHandler : this;
  if (LinkHandler) LinkHandler->ReceiveEvent(&note);
  else LaunchEvent(&note);
}

std::uint32_t CHTMLViewer::DragSelect(std::int32_t px, std::int32_t py, std::uint32_t anchor) {
  SelStart = anchor;
  SelEnd = anchor + 1;
  std::uint32_t last = anchor;  // the offset last found under the pointer
  std::uint32_t previous = anchor;
  bool moved = false;
  BeginCaptureMouse();
  vcore::TEvent next;
  while (WaitForEvent(next)) {
    if (next.Kind & vcore::evKeyboard) {
      view::GiveBackKey(next);
      continue;
    }
    const std::int32_t x = next.X(), y = next.Y;
    if (next.Kind == vcore::evMouseAuto) AutoScroll(x, y);
    if (next.Kind == vcore::evMouseMove && !moved)
      moved = std::abs(x - px) >= kDragDistance || std::abs(y - py) >= kDragDistance;
    if (moved && (next.Kind & (vcore::evMouseUp | vcore::evMouseAuto | vcore::evMouseMove))) {
      std::uint32_t offset = 0, beyond = 0;
      const bool found = OffsetAt(x, y, offset, beyond);
      last = found ? offset : kNoOffset;
      if (offset != kNoOffset) {
        UpdateSelection(anchor, previous, offset, found, beyond != 0, moved);
        previous = offset;
      }
    }
    if (next.Kind == vcore::evMouseUp && (next.Button() & vcore::mbLeft)) break;
  }
  EndCaptureMouse();
  return last;
}

void CHTMLViewer::AutoScroll(std::int32_t x, std::int32_t y) {
  vdata::TLogCoord pos = LogPos;
  if (x < 0) pos.x -= 1;
  else if (x >= Rect.w) pos.x += 1;
  const std::int32_t stepY = UnitY <= 1 ? kAutoScrollY : 1;
  if (y < 0) pos.y -= stepY;
  else if (y >= Rect.h) pos.y += stepY;
  pos.x = std::clamp(pos.x, 0, std::max(0, LogDim.x - LogSize.x));
  pos.y = std::clamp(pos.y, 0, std::max(0, LogDim.y - LogSize.y));
  if (pos.x != LogPos.x || pos.y != LogPos.y) SetNewLogPos(pos);
}

void CHTMLViewer::UpdateSelection(std::uint32_t anchor, std::uint32_t previous, std::uint32_t p, bool found,
                                  bool beyondEnd, bool moved) {
  bool forward = p >= anchor;
  bool atOrBefore = p <= anchor;
  if (p == anchor) {
    if (previous < p) forward = false;
    if (p < previous) atOrBefore = false;
  }
  if (!found) {
    if (!beyondEnd && atOrBefore) ++p;
    else if (beyondEnd && forward && p > 0) --p;
  }
  if (TextLength) p = std::min(p, TextLength - 1);
  const std::uint32_t start = std::min(anchor, p), end = std::max(anchor, p);
  if (HasSelection) {
    if (start == SelStart && end == SelEnd) return;
    // Only the characters that enter or leave the highlight are painted.
    // Both ranges hold the anchor, so they differ at most at each end.
    const std::uint32_t oldStart = SelStart, oldEnd = SelEnd;
    if (start != oldStart) XORRange(std::min(start, oldStart), std::max(start, oldStart) - 1);
    if (end != oldEnd) XORRange(std::min(end, oldEnd) + 1, std::max(end, oldEnd));
    SelStart = start;
    SelEnd = end;
    HasSelection = 1;
    return;
  }
  SelStart = start;
  SelEnd = end;
  HasSelection = moved || SelStart != SelEnd;
  if (HasSelection) PaintXOR();
}

void CHTMLViewer::XORRange(std::uint32_t first, std::uint32_t last) {
  const std::uint32_t start = SelStart, end = SelEnd;
  SelStart = first;
  SelEnd = last;
  PaintXOR();
  SelStart = start;
  SelEnd = end;
}

}  // namespace dv_markup
