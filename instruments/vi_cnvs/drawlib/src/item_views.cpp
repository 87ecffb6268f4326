// The library views (item_views.h): the thumbnail page of a library with
// its rename, delete and drop completion, its container, the info and
// preview panes and the splitter between them.
#include "drawlib/item_views.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "drawlib/dialogs.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/file_paths.h"
#include "qk_tool/set_path_window.h"
#include "rtbase/case.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vstock.h"

namespace drawlib {

const char* const kErrorCaption = "Chyba";
const char* const kReadErrorText = "Nastala chyba při čtení souboru knihovny."_cz;
const char* const kWriteErrorText = "Nastala chyba při zápisu souboru knihovny."_cz;

namespace {

constexpr char kDrawClassName[] = "draw";
const char* const kRenameText = "Přejmenovat"_cz;
constexpr char kDeleteText[] = "Smazat";
const char* const kDeleteQuestion = "Opravdu si přejete smazat označený obrázek?"_cz;
const char* const kConvertCaption = "Přejete si převést knihovnu starší verze do novějšího formátu?"_cz;
const char* const kConvertReason = "Aby bylo možné se odkazovat na data knihovny, musí být uložena v novějším formátu."_cz;
constexpr char kHasProceduresHint[] = "Obsahuje procedury";
const char* const kHasDataHint = "Obsahuje lokální data"_cz;
// The size a drag without a drawing gives.
constexpr INT kNoViewSize = 64;
// The layout of the info pane and of the preview.
constexpr INT kInfoMargin = 2;
constexpr INT kInfoNoteGap = 2;
constexpr INT kInfoIconGap = 4;
constexpr INT kInfoIconSize = 16;
constexpr INT kPreviewMargin = 2;
// Text capacities of the save message.
constexpr DWORD kSaveMessageHigh = 511;

// Finds who owns a message box raised by a view: the root of the tree it sits in, or the
// background when the view is null or has no root. The boxes of this file that are raised for a
// view get their owner here.
view::CEventHandler* BoxOwner(view::CView* view) {
  view::CView* root = view ? view->GetRoot() : nullptr;
  return root ? static_cast<view::CEventHandler*>(root) : qk_main::PBackground;
}

}  // namespace

// Offers the event to the owners of the view, nearest first, but not to the view itself. The walk
// ends when a receiver has cleared Kind, which marks the event as handled, or at the background
// view, which is not given the event.
void PassUp(view::CView* from, vcore::TEvent* event) {
  for (view::CNodeView* o = from ? from->Owner : nullptr; o && event->Kind; o = o->Owner) {
    if (dynamic_cast<view::CBackground*>(o)) return;
    o->ReceiveEvent(event);
  }
}

// Compares the texts without regard to case. Nothing is resolved on disk, so two different
// spellings of one location, such as a relative and a full path, count as different. A null path
// matches nothing, not even another null.
bool SamePath(const char* a, const char* b) {
  if (!a || !b) return false;
  return rtbase::StrCollateNoCase(rtbase::StrLength(kPathHigh, a), a, rtbase::StrLength(kPathHigh, b), b) == 0;
}

// Recognises the notice that CLibrary::Save sends to the background after a write. Data carries
// the path of the saved library there, so an event without it is not accepted and a caller may use
// Data as text after a true answer.
bool IsLibrarySaved(const vcore::TEvent* event) {
  return event && (event->Kind & kLibrarySavedKind) && event->Code == kLibrarySavedEvent && event->Data;
}

// --- The thumbnail view ----------------------------------------------------------------------

void CLibraryThumbnailView::Init(const TRect& rect) {
  view::CView::Init(rect);
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  // The size of the array counts the terminator, so for "draw" the first argument is 5 - 2 = 3,
  // the index of its last letter. Without an instrument manager the view keeps the "no class"
  // handle.
  ClassHandle = manager ? manager->GetClassHandle(DWORD(sizeof kDrawClassName - 2), kDrawClassName)
                        : qk_pal::kNoClassHandle;
}

// The content is taken away before the base class is closed, so that no lookup through Items can
// reach the library's list from then on. The list itself belongs to the library and is not freed
// here.
void CLibraryThumbnailView::Done() {
  StopPrepare();
  SetContent(nullptr, nullptr);
  qk_pal::CThumbnailView::Done();
}

// Must run whenever the list changes or loses an element, because cacheItem_ points straight into
// the list and would otherwise outlive its item.
void CLibraryThumbnailView::ForgetCache() {
  cachePos_ = -1;
  cacheItem_ = nullptr;
}

// Preparation is stopped first: InitElem and DoneElem find their items through Items and the
// cache, and both change here. The page is told about the new content only after the two pointers
// are set, and the selection then returns to the first element. Null for both arguments empties
// the view.
void CLibraryThumbnailView::SetContent(vlist::CList* items, CLibrary* library) {
  StopPrepare();
  ForgetCache();
  Items = items;
  Library = library;
  ContentUpdated();
  SetSelIndex(0);
}

// Walks the linked list to an index and remembers where it ended, so that access in rising order
// does not start over each time. With position 5 cached, index 5 is answered at once, index 7
// takes two steps from the cached item, and index 3 starts again from the first. A negative index,
// a missing list or an index past the end gives null; running past the end also drops the cache.
CLibraryItem* CLibraryThumbnailView::ItemAt(INT index) {
  if (!Items || index < 0) return nullptr;
  if (cachePos_ >= 0 && cacheItem_ && index == cachePos_) return cacheItem_;
  vlist::CListElem* e = Items->first;
  INT at = 0;
  if (cachePos_ >= 0 && cacheItem_ && index > cachePos_) {
    e = cacheItem_;
    at = cachePos_;
  }
  for (; e && at < index; ++at) e = e->next;
  if (!e) {
    ForgetCache();
    return nullptr;
  }
  cachePos_ = index;
  cacheItem_ = static_cast<CLibraryItem*>(e);
  return cacheItem_;
}

// Pairs with DoneElem: the item's drawing view is built here and released there. GetElemSize and
// RenderElem do not build it themselves and only use what they find in View.
void CLibraryThumbnailView::InitElem(INT index) {
  if (CLibraryItem* item = ItemAt(index)) item->PrepareView();
}

void CLibraryThumbnailView::DoneElem(INT index) {
  if (CLibraryItem* item = ItemAt(index)) item->ReleaseView();
}

// The size stays 0 by 0 when there is no item or its view has not been prepared.
void CLibraryThumbnailView::GetElemSize(INT index, INT& width, INT& height, bool& stretch) {
  stretch = true;
  width = height = 0;
  CLibraryItem* item = ItemAt(index);
  if (item && item->View) item->View->GetDrawingSize(width, height);
}

void CLibraryThumbnailView::RenderElem(INT index) {
  CLibraryItem* item = ItemAt(index);
  if (!item || !item->View) return;
  INT w = 0, h = 0;
  item->View->GetDrawingSize(w, h);
  // The view is laid out at the origin in the drawing's full size before it paints, since the
  // item's view has no place of its own in the window tree.
  item->View->Rect = TRect{0, 0, w, h};
  item->View->PaintView();
}

// Removes the item from the library's list in memory and frees it; the file is not written here.
// Locate makes the item the list's current element, which is the one Remove takes out, so the two
// calls belong together. The cache is dropped before the base class hears of the deletion, as it
// may still point to the freed item.
void CLibraryThumbnailView::DeleteElem(INT index) {
  CLibraryItem* item = ItemAt(index);
  if (item && Items && Items->Locate(item)) {
    Items->Remove();
    item->Clear();
    delete item;
  }
  ForgetCache();
  qk_pal::CThumbnailView::DeleteElem(index);
}

DWORD CLibraryThumbnailView::GetElemCount() { return Items ? DWORD(Items->count) : 0; }

void CLibraryThumbnailView::GetElemText(INT index, DWORD high, char* text) {
  CLibraryItem* item = ItemAt(index);
  PutText(high, text, item ? item->Name : "");
}

DWORD CLibraryThumbnailView::GetElemClassHandle(INT) { return ClassHandle; }

void CLibraryThumbnailView::GetElemRequestedWD(INT, INT& width, INT& depth) { width = depth = 0; }

view::CPopUpMenu* CLibraryThumbnailView::GetElemPopUpMenu(INT) {
  auto* menu = new view::CPopUpMenu;
  menu->AddItem(kRenameText, nullptr, -1, nullptr, nullptr, cmRenameItem);
  menu->AddItem(kDeleteText, nullptr, -1, nullptr, nullptr, cmDeleteItem);
  return menu;
}

// Puts the view itself into the event's Data. ReceiveEvent tells the view's own notices from other
// events with the same codes by that pointer.
void CLibraryThumbnailView::Raise(std::uint32_t command) { MakeEvent(kCommandKind, command, 0, 0, this); }

// Handles three kinds of event. The view's own rename and delete notices are passed up at once and
// never reach the base class. During a drag the base class runs its protocol first, and the
// drawing side follows: a move asks whether a drawing would accept the drop, a release offers the
// drawing unless DropCompleted has already taken it. Remaining commands are handled after the base
// class, with the menu commands and the reference switches stopped here.
void CLibraryThumbnailView::ReceiveEvent(vcore::TEvent* event) {
  // The page's own notice of a ready element shares the code of the
  // rename notice (its data is the worker's notify handler): the view's
  // own notices go up first.
  if (event && (event->Kind & kCommandKind) && (event->Code == cmItemRenamed || event->Code == cmItemDeleted) &&
      event->Data == this) {
    PassUp(this, event);
    return;
  }
  // A drag: the palette's protocol first, then the drawing side of it.
  const bool dragging = event && Dragging();
  // The drag state and the event's fields are read before the base class sees the event, so the
  // branches below do not depend on what it leaves of either.
  const bool moved = dragging && event->Kind == vcore::evMouseMove;
  const bool released = dragging && event->Kind == vcore::evMouseUp && (event->Button() & vcore::mbLeft);
  INT ax = event ? event->X() : 0, ay = event ? event->Y : 0;
  // The drawing event is sent from the root, so the point is turned into absolute coordinates.
  if (dragging) ConvertToAbs(ax, ay);
  // The drop record of a release: the drawing's class and view, and one
  // group unless the extend modifier is held.
  vi_cnvso::TDrawingDrop drop;
  if (released) {
    // DropCompleted sets this flag if it is called while the base class handles the release. It is
    // cleared for each release so that an earlier drop cannot suppress this one.
    dropTaken_ = false;
    CLibraryItem* item = ItemAt(GetSelIndex());
    drop.ClassHandle = INT(ClassHandle);
    drop.Source = item && item->PrepareView() ? item->View : nullptr;
    drop.AsGroup = (vcore::FoldShift(event->Info) & vcore::kcShift) != 0 ? 0 : 1;
    // The record lives on this stack frame, so drop_ may point to it only during the base class
    // call and is reset right after. A non-null drop_ is also how DropCompleted knows that it
    // serves a drop of this view.
    drop_ = &drop;
  }
  qk_pal::CThumbnailView::ReceiveEvent(event);
  drop_ = nullptr;
  if (moved) {
    // The cursor is changed only when a receiver has cleared the query event, and after the base
    // class, so that a cursor set there is replaced.
    if (SendDrawingEvent(ax, ay, nullptr)) vgr::SetStockMouse(qk_pal::kCursorDropAllowed);
    return;
  }
  if (released) {
    // No instrument took the drop, so the drawing is offered to whatever lies under the point.
    // Without a prepared view there is nothing to offer.
    if (!dropTaken_ && drop.Source != nullptr) {
      drop.Receiver = nullptr;
      drop.Pending = 1;
      SendDrawingEvent(ax, ay, &drop);
    }
    return;
  }
  if (!event || !(event->Kind & kCommandKind)) return;
  switch (event->Code) {
    case cmItemSelected:
    case cmItemOpened:
      // The view's own notices go up to the window that shows it.
      if (event->Data == this) PassUp(this, event);
      break;
    case cmRenameItem:
      StopEvent(event);
      RenameSelected();
      break;
    case cmDeleteItem:
      StopEvent(event);
      DeleteSelected();
      break;
    case cmReferenceOn:
      StopEvent(event);
      ReferenceMode = true;
      break;
    case cmReferenceOff:
      StopEvent(event);
      ReferenceMode = false;
      break;
    default:
      break;
  }
}

// Edits copies of the name and the note in a modal dialog and writes them back only on OK. The
// change stays in memory; the notice raised at the end tells the owners about it. An incomplete
// library is refused before the dialog opens.
void CLibraryThumbnailView::RenameSelected() {
  CLibraryItem* item = ItemAt(GetSelIndex());
  if (!item) return;
  if (Library && Library->Partial) {
    // Saving would lose the items the last read could not take.
    vdlg::DoMessageBox(BoxOwner(this), kWarningCaption, kBadLibraryText, Library->Path, nullptr, vdlg::mbOK,
                       vdlg::miStop);
    return;
  }
  char name[kRenameTextHigh + 1] = "";
  char note[kRenameTextHigh + 1] = "";
  item->GetName(kRenameTextHigh, name);
  item->GetNote(kRenameTextHigh, note);
  const INT index = GetSelIndex();
  const vlist::CList* shown = Items;
  auto* dialog = new CRenameItemDialog;
  dialog->Init();
  dialog->SetTexts(kRenameTextHigh, name, kRenameTextHigh, note);
  auto* root = dynamic_cast<view::CNodeView*>(GetRoot());
  // Without a root that can run a dialog the answer counts as cancel, and the item is left alone.
  const std::uint32_t answer = root ? root->RunModal(dialog, view::rmCenterOwner) : vcore::cmCancel;
  // The texts must be fetched before Done and delete, as they are held by the dialog.
  if (answer == vcore::cmOK) dialog->GetTexts(kRenameTextHigh, name, kRenameTextHigh, note);
  dialog->Done();
  delete dialog;
  // The library may have been read anew while the dialog ran (saved
  // elsewhere): its items are others then, and the rename is dropped.
  if (answer != vcore::cmOK || Items != shown || ItemAt(index) != item) return;
  item->SetName(kRenameTextHigh, name);
  item->SetNote(kRenameTextHigh, note);
  InvalidateView();
  Raise(cmItemRenamed);
}

// Follows the same order as the rename: an incomplete library is refused, the user confirms, the
// item goes, and the notice is raised last so that its receivers find the list already without the
// item.
void CLibraryThumbnailView::DeleteSelected() {
  const INT index = GetSelIndex();
  if (!ItemAt(index)) return;
  if (Library && Library->Partial) {
    vdlg::DoMessageBox(BoxOwner(this), kWarningCaption, kBadLibraryText, Library->Path, nullptr, vdlg::mbOK,
                       vdlg::miStop);
    return;
  }
  if (vdlg::DoMessageBox(BoxOwner(this), kWarningCaption, kDeleteQuestion, nullptr, nullptr, vdlg::mbYesNo,
                         vdlg::miQuestion) != vdlg::cmYes)
    return;
  DeleteElem(index);
  InvalidateView();
  Raise(cmItemDeleted);
}

// Decides whether the selected item can be linked instead of copied. That needs reference mode, a
// library with a path to an existing file, and items with identifiers. An older library is
// converted and saved after the user agrees. A false answer is no error for FillInstrument, which
// then copies the drawing, so declining the conversion still completes the drop.
bool CLibraryThumbnailView::PrepareReference() {
  if (!ReferenceMode || !Library || !Library->Path[0] ||
      !rtbase::FileExists(rtbase::StrLength(kPathHigh, Library->Path), Library->Path))
    return false;
  if (Library->HasIdentifiers()) return true;
  const std::string text = std::string(kConvertReason) + "\n" + kConvertCaption;
  if (vdlg::DoParagraphMessageBox(BoxOwner(this), kConvertCaption, text.c_str(), nullptr, vdlg::mbYesNo) !=
      vdlg::cmYes)
    return false;
  // Partial is tested first so that a library which Save would refuse is not converted in memory.
  if (Library->Partial || !Library->Convert()) {
    vdlg::DoMessageBox(BoxOwner(this), kErrorCaption, kBadLibraryText, Library->Path, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
    return false;
  }
  char message[kSaveMessageHigh + 1] = "";
  // The identifiers made by the conversion must reach the file before an instrument refers to one
  // of them, so a failed save means no reference.
  if (!Library->Save(kSaveMessageHigh, message)) {
    vdlg::DoMessageBox(BoxOwner(this), kErrorCaption, kWriteErrorText, Library->Path, message, vdlg::mbOK,
                       vdlg::miExclamation);
    return false;
  }
  return true;
}

// Fills a draw instrument from the item and tells whether it became a reference. Both ways merge
// the local data, then the procedures, then load the drawing; a reference also records the library
// file and the item's identifier. Another kind of instrument or an index without an item gives
// false and changes nothing.
bool CLibraryThumbnailView::FillInstrument(INT index, qk_vinst::CInstrument* instrument) {
  auto* draw = dynamic_cast<vi_cnvs::CDraw*>(instrument);
  if (!ItemAt(index) || !draw) return false;
  draw->EnsureObjectConstants();
  view::CView* parent = GetRoot();
  const bool reference = PrepareReference();
  // A library converted for the reference was saved, and every browser
  // of it (this one among them) read it again: the item is looked up anew.
  CLibraryItem* item = ItemAt(index);
  if (!item) return false;
  if (reference) {
    draw->ContentFlags |= kReferenceFlag;
    item->MergeDataInto(draw, parent, true);
    // For a reference the procedures and the drawing are read as hidden data. The two calls form a
    // bracket, so no return may be placed between them.
    draw->StartReadHiddenData();
    item->MergeProceduresInto(draw, parent, true);
    item->LoadDrawingInto(draw);
    draw->StopReadHiddenData();
    // Library needs no test here: PrepareReference answers true only with a library that has a
    // path.
    PutText(vi_cnvs::kEmbeddedFileHigh, draw->EmbeddedFile, Library->Path);
    CLibrary::UuidToText(item->Identifier, vi_cnvs::kEmbeddedItemHigh, draw->EmbeddedItem);
    qk_comp::CCompiler* compiler = draw->PCompiler;
    // Unless the compiler keeps full paths, the reference is cut down to the bare file name, but
    // only if the file is found on the compiler's path or the path dialog succeeds. Otherwise the
    // full path stays, so the reference does not depend on a search that has just failed.
    if (compiler && !(compiler->Flags & qk_comp::kModeFullPaths)) {
      char name[kPathHigh + 1] = "";
      PutText(kPathHigh, name, draw->EmbeddedFile);
      const bool found = qk_tool::FileOnPath(compiler, rtbase::StrLength(kPathHigh, name), name) ||
                         qk_tool::DoSetPathBox(this, compiler, kPathHigh, name);
      if (found) {
        // Both kinds of separator count, and the last one wins: "C:\libs/a.lib" leaves "a.lib".
        // The ranges overlap, hence memmove, and the extra byte moves the terminator along.
        const char* cut = draw->EmbeddedFile;
        for (const char* p = draw->EmbeddedFile; *p; ++p)
          if (*p == '\\' || *p == '/') cut = p + 1;
        std::memmove(draw->EmbeddedFile, cut, std::strlen(cut) + 1);
      }
    }
  } else {
    item->MergeDataInto(draw, parent, true);
    item->MergeProceduresInto(draw, parent, true);
    item->LoadDrawingInto(draw);
  }
  return reference;
}

namespace {

// The drawing's drop event at a point, its record the drop (null: the
// class query of a move).
vcore::TEvent DropEvent(INT x, INT y, vi_cnvso::TDrawingDrop* drop) {
  vcore::TEvent ev;
  ev.Kind = vi_cnvso::kDropEventKind;
  ev.Info = vi_cnvso::kDropCommand;
  ev.Code = std::uint32_t(x);
  ev.Y = y;
  ev.Data = drop;
  return ev;
}

}  // namespace

// True means that a receiver cleared the event's kind, that is, accepted the query or the drop.
bool CLibraryThumbnailView::SendDrawingEvent(INT x, INT y, vi_cnvso::TDrawingDrop* drop) {
  vcore::TEvent ev = DropEvent(x, y, drop);
  RootEvent(&ev);
  return ev.Kind == 0;
}

void CLibraryThumbnailView::DropCompleted(INT index, qk_vinst::CInstrument* instrument) {
  // Set before the null test, so that ReceiveEvent does not offer the drawing a second time even
  // when no instrument came out of the drop.
  dropTaken_ = true;
  if (!instrument) return;
  if (drop_ == nullptr) {
    // Not a drop of this view's: the selected item goes in.
    FillInstrument(index, instrument);
  } else {
    // The instrument is told the drop without the drawing first: a draw
    // instrument enters itself and marks it handled, and is filled here;
    // one that enters itself and leaves it unhandled is told again with
    // the drawing, which it copies itself.
    vi_cnvso::TDrawingDrop& d = *drop_;
    // The source is kept aside because the first event must go out without it. It is put back at
    // the end, as the record belongs to ReceiveEvent, which reads it again.
    vi_cnvso::CDrawingView* const source = d.Source;
    d.Source = nullptr;
    d.Receiver = nullptr;
    d.Pending = 1;
    vcore::TEvent first = DropEvent(0, 0, &d);
    instrument->ReceiveEvent(&first);
    // The item is looked up again because the instrument has run its own code in between. Only an
    // instrument that entered itself as the receiver gets the drawing.
    if (ItemAt(index) != nullptr && d.Receiver == instrument) {
      if (d.Pending != 0) {
        d.Source = source;
        vcore::TEvent second = DropEvent(0, 0, &d);
        instrument->ReceiveEvent(&second);
      } else {
        FillInstrument(index, instrument);
      }
    }
    d.Source = source;
  }
  if (auto* draw = dynamic_cast<vi_cnvs::CDraw*>(instrument)) {
    // The design size follows the instrument's present size.
    draw->DrawWidth = draw->Rect.w;
    draw->DrawHeight = draw->Rect.h;
  }
}

// --- The container ----------------------------------------------------------------------------

void CLibraryContainer::CreateThumbnailView(qk_pal::CThumbnailView*& view, const TRect& rect) {
  auto* made = new CLibraryThumbnailView;
  made->Init(rect);
  view = made;
}

void CLibraryContainer::SetDragDisabled(bool disabled) {
  if (CLibraryThumbnailView* v = Thumbnails()) v->DragDisabled = disabled;
}

void CLibraryContainer::SetContent(vlist::CList* items, CLibrary* library) {
  if (CLibraryThumbnailView* v = Thumbnails()) v->SetContent(items, library);
  ContentUpdated();
}

// Returns false and a null item when there is no view, no content or no valid selection.
bool CLibraryContainer::GetSelectedItem(CLibraryItem*& item) {
  CLibraryThumbnailView* v = Thumbnails();
  item = v ? v->ItemAt(v->GetSelIndex()) : nullptr;
  return item != nullptr;
}

// Finds the item by its address and selects its position in the list. An item of another list or
// null leaves the selection as it was.
void CLibraryContainer::SelectItem(const CLibraryItem* item) {
  CLibraryThumbnailView* v = Thumbnails();
  if (!v || !v->Items) return;
  INT at = 0;
  for (vlist::CListElem* e = v->Items->first; e; e = e->next, ++at)
    if (e == item) {
      SetSelIndex(at);
      return;
    }
}

void CLibraryContainer::SelectById(const TUuid& identifier) {
  CLibraryThumbnailView* v = Thumbnails();
  if (!v || !v->Items) return;
  INT at = 0;
  for (vlist::CListElem* e = v->Items->first; e; e = e->next, ++at) {
    auto* item = static_cast<CLibraryItem*>(e);
    // Items of versions before identifiers are skipped, so their field is not compared at all.
    if (item->Version >= kIdentifierVersion && std::memcmp(item->Identifier, identifier, kUuidSize) == 0) {
      SetSelIndex(at);
      return;
    }
  }
}

// --- The info pane --------------------------------------------------------------------------

void CItemInfoView::Init(const TRect& rect) {
  view::CView::Init(rect);
  Caption.Init(TRect{kInfoMargin, kInfoMargin, 10, 10}, "");
  Caption.MakeOwnContext(vcont::gckDefault)->Font = vgr::CaptionFont();
  Paragraph.Init(TRect{kInfoMargin, kInfoMargin, 10, 10}, "");
  ProceduresIcon.Init(TRect{0, 0, kInfoIconSize, kInfoIconSize}, vstock::siconSave);
  ProceduresIcon.SetText(kHasProceduresHint);
  DataIcon.Init(TRect{0, 0, kInfoIconSize, kInfoIconSize}, vstock::siconOpen);
  DataIcon.SetText(kHasDataHint);
  Register(&Caption);
  Register(&Paragraph);
  Register(&ProceduresIcon);
  Register(&DataIcon);
  // The children were given provisional sizes above; this call places them by the texts and flags.
  NewRect(Rect);
}

void CItemInfoView::Done() {
  // The children are closed in the reverse order of their registration, and before the pane that
  // holds them.
  for (view::CView* v : {static_cast<view::CView*>(&DataIcon), static_cast<view::CView*>(&ProceduresIcon),
                         static_cast<view::CView*>(&Paragraph), static_cast<view::CView*>(&Caption)})
    v->Done();
  view::CDBNodeView::Done();
}

// Stacks the caption, the note and the icons. With fonts 12 high the caption line is 14 and the
// note starts at 2 + 14 + 2 = 18. A note takes three lines of 13, so the icons stand at 18 + 39 +
// 4 = 61; without a note they move up to 22. Since the layout depends on Note and Flags, their
// setters call this again with the present rectangle.
void CItemInfoView::NewRect(const TRect& rect) {
  view::CDBNodeView::NewRect(rect);
  const INT width = std::max(0, rect.w - 2 * kInfoMargin);
  const INT line = vgr::GetTextD(vgr::CaptionFont()) + 2;
  Caption.NewRect(TRect{kInfoMargin, kInfoMargin, width, line});
  INT y = kInfoMargin + line + kInfoNoteGap;
  const INT noteLines = Note[0] ? 3 : 0;
  const INT noteHeight = noteLines * (vgr::GetTextD(vgr::DefaultFont()) + 1);
  Paragraph.NewRect(TRect{kInfoMargin, y, width, noteHeight});
  Paragraph.SetVisible(Note[0] != 0);
  y += noteHeight + kInfoIconGap;
  INT x = kInfoMargin;
  for (auto [icon, bit] : {std::pair{&ProceduresIcon, kItemHasProcedures}, std::pair{&DataIcon, kItemHasLocalData}}) {
    const bool shown = (Flags & bit) != 0;
    icon->SetVisible(shown);
    // A hidden icon does not advance x, so the data icon stands at 2 when alone and at 2 + 16 + 2
    // = 20 beside the other.
    if (!shown) continue;
    icon->NewRect(TRect{x, y, kInfoIconSize, kInfoIconSize});
    x += kInfoIconSize + kInfoMargin;
  }
}

void CItemInfoView::PaintView() {
  vgr::SetGCSolidPaper(true);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
}

void CItemInfoView::SetTexts(const char* name, const char* note) {
  PutText(kInfoNameHigh, Name, name ? name : "");
  PutText(kInfoNoteHigh, Note, note ? note : "");
  Caption.SetText(Name);
  Paragraph.SetText(Note);
  NewRect(Rect);
  InvalidateView();
}

void CItemInfoView::SetFlags(DWORD flags) {
  Flags = flags;
  NewRect(Rect);
  InvalidateView();
}

// --- The preview ----------------------------------------------------------------------------

void CItemPreviewView::Done() {
  SetItemView(nullptr);
  view::CDBNodeView::Done();
}

// Shows a copy of the given drawing, held in a view that the pane owns and reuses from item to
// item. Null removes the copy.
void CItemPreviewView::SetItemView(vi_cnvso::CDrawingView* view) {
  if (!view) {
    if (Drawing) {
      // The child is taken off the pane before it is destroyed, so that the pane keeps no pointer
      // to it.
      Forget(Drawing);
      Drawing->Done();
      delete Drawing;
      Drawing = nullptr;
    }
    InvalidateView();
    return;
  }
  if (!Drawing) {
    Drawing = new vi_cnvso::CDrawingView;
    Drawing->Init(TRect{kPreviewMargin, kPreviewMargin, 1, 1});
    Register(Drawing);
  }
  // The old objects go first, as the view is reused. The paper is set separately after the copy,
  // and NewRect then fits the new drawing.
  Drawing->Clear();
  view->CopyTo(Drawing);
  Drawing->Paper = view->Paper;
  NewRect(Rect);
  InvalidateView();
}

// Fits the drawing into the pane, keeping its proportions, and centres it. In a pane of 104 by 54
// the inside is 100 by 50. A drawing of 200 by 50 gets zoom 0.5 and becomes 100 by 25 at (2, 14).
// One of 100 by 100 would be too high at zoom 1, so the height decides: zoom 0.5, 50 by 50 at (27,
// 2).
void CItemPreviewView::NewRect(const TRect& rect) {
  view::CDBNodeView::NewRect(rect);
  if (!Drawing) return;
  const INT iw = std::max(0, rect.w - 2 * kPreviewMargin);
  const INT ih = std::max(0, rect.h - 2 * kPreviewMargin);
  INT dw = 0, dh = 0;
  Drawing->GetDrawingSize(dw, dh);
  // A drawing without extent would divide by zero below, so it gets the whole inside at zoom 1.
  if (dw <= 0 || dh <= 0) {
    Drawing->SetZoom(1.0f, 1.0f);
    Drawing->NewRect(TRect{kPreviewMargin, kPreviewMargin, iw, ih});
    return;
  }
  float zoom = float(iw) / float(dw);
  if (float(dh) * zoom > float(ih)) zoom = float(ih) / float(dh);
  Drawing->SetZoom(zoom, zoom);
  const INT w = INT(float(dw) * zoom), h = INT(float(dh) * zoom);
  Drawing->NewRect(TRect{kPreviewMargin + (iw - w) / 2, kPreviewMargin + (ih - h) / 2, w, h});
}

void CItemPreviewView::PaintView() {
  vgr::SetGCSolidPaper(true);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
}

// --- The splitter ---------------------------------------------------------------------------

void CLibrarySplitterPane::Init(const TRect& rect, std::uint32_t mode) {
  vsplit::CSplitterPane::Init(rect, mode);
  // Set after the base Init so that these values are the ones that remain.
  FrameSize = 0;
  BarThickness = kBar;
}

void CLibrarySplitterPane::PaintBar(const TRect& bar) {
  // The pane's background with two shaded frames: the outer with the
  // default shadows, the inner with the pane's own.
  vgr::SetGCSolidPaper(true);
  vgr::Rectangle(bar.x, bar.y, bar.w, bar.h);
  const vgr::TGContext* own = vgr::GetPGraphicsContext();
  // The pane's shadows are read before they are overridden. They are set back for the inner frame
  // and so also remain in force afterwards.
  const vgr::TColor top = own ? own->TShadow : 0xFFFFFF, bottom = own ? own->BShadow : 0x808080;
  vgr::SetGCTShadow(0xFFFFFF);
  vgr::SetGCBShadow(0x808080);
  vgr::ShadedFrame(bar.x, bar.y, bar.w, bar.h, 1);
  vgr::SetGCTShadow(top);
  vgr::SetGCBShadow(bottom);
  // The outer frame uses one pixel on each side, so a bar of 6 by 100 leaves 4 by 98 for the inner
  // one, and a bar of 2 or less leaves nothing.
  if (bar.w > 2 && bar.h > 2) vgr::ShadedFrame(bar.x + 1, bar.y + 1, bar.w - 2, bar.h - 2, 1);
}

}  // namespace drawlib
