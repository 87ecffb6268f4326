// The sheet as a document: construction and its graphics context, Init,
// Done, Clear, Copy and CopyData, the file operations (which keep the
// path and read or write nothing), type ids, logical coordinates and the
// friend views it places beside itself.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dv_leaf/fonttext.h"
#include "dv_leaf/friends.h"
#include "dv_leaf/sheet.h"
#include "menus.h"
#include "qk/cp1250.h"
#include "rtbase/storage.h"
#include "views/vmenu.h"
#include "views/vtool.h"
#include "views/vwin.h"
#include "w32/module.h"

namespace dv_leaf {

// A new sheet carries this caption until Init replaces it; the registry entry points use the same
// text as the view's name.
const char* const _SheetCaption = "Sheet";
const char* const _SheetSettingsFiles = "Nastavení Sheet DataView (*.sht)"_cz;

namespace {

constexpr const char* kModuleName = "dv_leaf.dll";
// The view options word of a sheet.
constexpr std::uint32_t kSheetViewOptions = 0x8001;

// The high arguments are highest indexes, not sizes, so the target needs high + 1 bytes and always
// ends in a zero. With high 3 and the text "Sheet", n is 3 and the target gets "She". A null
// source gives an empty string; the target itself is not tested, so callers check it first.
void CopyBounded(DWORD high, char* to, DWORD fromHigh, const char* from) {
  const std::size_t n = from == nullptr ? 0 : std::min<std::size_t>(strnlen(from, std::size_t(fromHigh) + 1), high);
  if (n > 0) std::memcpy(to, from, n);
  to[n] = '\0';
}

// Reads at most high + 1 characters and stops at a terminator; places not filled keep their NilId
// value. A null id therefore compares equal to NilId.
vdata::TStr3_ IdOf(DWORD high, const char* id) {
  vdata::TStr3_ r = vdata::NilId;
  if (id == nullptr) return r;
  for (std::size_t i = 0; i < r.size() && i <= high && id[i] != '\0'; ++i) r[i] = id[i];
  return r;
}

// The id iterator of the open and save dialogs: NilId gives the sheet's id
// with its description, anything else the end.
void NextId(const vdata::TStr3_& dataId, DWORD high, char* id, DWORD descHigh, char* desc) {
  // With too little room for a whole id the buffer stays untouched. Otherwise the id passed in is
  // the iterator's whole state, so nothing has to be reset between two listings.
  if (id == nullptr || high < vdata::kIdHigh) return;
  const bool first = IdOf(high, id) == vdata::NilId;
  const vdata::TStr3_& next = first ? dataId : vdata::NilId;
  std::memcpy(id, next.data(), next.size());
  if (desc != nullptr) CopyBounded(descHigh, desc, kFontTextHigh, first ? _SheetSettingsFiles : "");
}

// Takes the pointer by reference and sets it to null, because the methods that create the friends
// use null to mean "not made yet".
template <class T>
void EndView(T*& v) {
  if (v == nullptr) return;
  v->Done();
  delete v;
  v = nullptr;
}

}  // namespace

// Compares instead of subtracting, since row is unsigned and 2 - 5 would wrap to a large positive
// number. The cast is unchecked, so the tree may hold no other element type.
qk::INT CRowSelectionElem::Compare(vtree::CAVLTreeElem* other) {
  const DWORD o = static_cast<CRowSelectionElem*>(other)->row;
  return row > o ? 1 : row < o ? -1 : 0;
}

CSheetDataView::CSheetDataView() {
  Options = kSheetViewOptions;
  CopyBounded(kCaptionHigh, caption, kCaptionHigh, _SheetCaption);
  Caption = caption;
  CopyBounded(kTableMaskHigh, tableMask, kTableMaskHigh, kAllTables);
  // The context has to exist before the next two calls: ResetContext writes through gc, and
  // RecalcRowHeight may measure the font it sets.
  gc = MakeOwnContext(view::gckText);
  ResetContext();
  RecalcRowHeight();
}

CSheetDataView::~CSheetDataView() {
  FreeTables();
  rowSelection.DisposeTree();
  // A font that TakeFont received as not owned is left alone here, because ownedFont_ is null in
  // that case.
  if (ownedFont_ != nullptr) vgr::ReleaseFont(ownedFont_);
  for (vgr::HFONT f : columnFonts_) vgr::ReleaseFont(f);
}

// The assignment of the whole stock context overwrites the flags too, so they are saved first and
// put back with gcOwned added. An owned font is not lost by it, as ownedFont_ keeps the handle
// until TakeFont releases it.
void CSheetDataView::ResetContext() {
  const std::uint8_t flags = gc->Flags;
  *gc = *vcore::GCArray(view::gckText);
  gc->InkColor = gc->TShadow;
  gc->FrameworkWord1 = 0;
  gc->Pattern = vgr::GetStockPattern(vgr::spSolid);
  gc->Font = vcore::GCArray(kSheetFontContext)->Font;
  gc->Flags = flags | vgr::gcOwned;
  TakeFont(gc->Font, false);
}

// Releases the previous owned font unless the same handle comes in again, which would otherwise
// leave gc->Font with a handle just released. With owned false the sheet uses the font but will
// not release it.
void CSheetDataView::TakeFont(vgr::HFONT font, bool owned) {
  if (ownedFont_ != nullptr && ownedFont_ != font) vgr::ReleaseFont(ownedFont_);
  ownedFont_ = owned ? font : nullptr;
  gc->Font = font;
}

// A shown table decides the text depth, otherwise the sheet's font does. With a depth of 16 and a
// HeightOfFrame of 1, cellHeight is 18 and rowHeight 21. Nothing is repainted or measured again
// here, so callers see to that.
void CSheetDataView::RecalcRowHeight() {
  const std::int32_t depth = currentTable != nullptr ? currentTable->CalcRowDepth(this) : vgr::GetTextD(gc->Font);
  cellHeight = depth + 2;
  rowHeight = cellHeight + 2 * vcore::HeightOfFrame + 1;
}

// The order matters: Clear builds the window title from caption and resets drawFlags, and the menu
// is then filled from those fresh flags. Calling Clear before the caption is copied would put the
// old caption in the title.
void CSheetDataView::Init(const vcore::TRect& rect, DWORD opts, DWORD nameHigh, const char* name) {
  vdata::CDataView::Init(rect);
  options = opts;
  CopyBounded(kCaptionHigh, caption, nameHigh, name);
  Caption = caption;
  // The DataView menu holds the sheet's own items only, none with soNoMenu.
  if (Menu != nullptr) Menu->DeallocateItems();
  Clear();
  if ((options & soNoMenu) == 0) FillSheetMenu(Menu, options, drawFlags);
}

// Clear needs a working view, since it closes the editor, sets the title and repaints, so it runs
// before the base class is done.
void CSheetDataView::Done() {
  Clear();
  vdata::CDataView::Done();
}

// Each element is unlinked before it is destroyed. The memory goes back through StorageFree, so
// Done has to be called by hand to release what the table holds. The current table is reset as
// well, so that no pointer to a freed table remains.
void CSheetDataView::FreeTables() {
  while (!tables.IsEmpty()) {
    auto* t = static_cast<CTableListElem*>(tables.first);
    tables.Locate(t);
    tables.Remove();
    t->Done();
    rtbase::StorageFree(t);
  }
  tables.Reset();
  currentTable = nullptr;
}

void CSheetDataView::Clear() {
  // An open editor is closed as a discard first, so that its data source
  // takes it down (its view would otherwise stay among the sheet's children).
  HideCellEditor(true);
  ResetContext();
  cellEffect = ceFlat;
  drawFlags = kDrawFlagsDefault;
  currentHandle = kNoHandle;
  CopyBounded(kTableMaskHigh, tableMask, kTableMaskHigh, kAllTables);
  // The tree view itself survives a clear. It is emptied and gets back only its root, described by
  // the data source as node 0; if the source returns false, the tree stays empty.
  if (tableTree != nullptr) {
    tableTree->EmptyTree();
    CTreeItemAttr root;
    if (DS_GetNodeTreeItemAttr(0, root.id, root.parentId, root.name, root.icon, root.secondIcon, root.font,
                               root.textColour, root.reserved))
      tableTree->AddItem(root);
  }
  // Goes before RecalcRowHeight, which then finds no current table and takes the row height from
  // the sheet's own font.
  FreeTables();
  selRow = selColumn = 0;
  cellEditor = nullptr;
  editRow = editColumn = 0;
  RecalcRowHeight();
  vdata::CDataView::NewLogPos({0, 0});
  vdata::CDataView::NewLogDim({0, 0});
  // Emptied before SetSaved, which puts FileName into the window title.
  FileName[0] = FileName2[0] = '\0';
  SetSaved(true);
  NewRect(Rect);
  RepaintParts(rpSheet | rpHeader | rpNumbers | rpStatus);
}

// Even a sheet without tables counts as having data, so code that needs a table must test
// currentTable itself, as ReceiveEvent does.
bool CSheetDataView::DataEmpty() { return false; }

// Init clears the new sheet, so CopyData has to come after it. The caller receives the new object.
vdata::CDataView* CSheetDataView::Copy() {
  auto* copy = new CSheetDataView;
  copy->Init(Rect, options, kCaptionHigh, caption);
  copy->CopyData(this);
  return copy;
}

// Does nothing for a null or incompatible source, or for the sheet itself. Settings are copied,
// while the tables come from this sheet's own list, which is walked in step with the source's.
void CSheetDataView::CopyData(vdata::CDataView* source) {
  if (source == nullptr || !source->DataCompatible(GetDataId())) return;
  auto* from = dynamic_cast<CSheetDataView*>(source);
  if (from == nullptr || from == this) return;

  // The context, with a font of its own made through the font's text.
  char fontText[kFontTextHigh + 1];
  // Going through text gives this sheet a separate font to release. The assignment below briefly
  // puts the source's handle into gc, but TakeFont releases ownedFont_ and not gc->Font, so the
  // source keeps its font.
  FontToText(from->gc->Font, kFontTextHigh, fontText);
  const std::uint8_t flags = gc->Flags;
  *gc = *from->gc;
  gc->Flags = flags;
  TakeFont(TextToFont(kFontTextHigh, fontText), true);

  cellEffect = from->cellEffect;
  drawFlags = from->drawFlags;
  std::memcpy(tableMask, from->tableMask, sizeof tableMask);
  SetData();
  currentHandle = from->currentHandle;

  vlist::CBListElem* a = tables.first;
  vlist::CBListElem* b = from->tables.first;
  // Tables are paired by position, not by handle, and the walk ends with the shorter list; the
  // columns below are paired the same way. Two sheets that list their tables in different orders
  // would exchange settings between unrelated tables.
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
    auto* to = static_cast<CTableListElem*>(a);
    auto* src = static_cast<CTableListElem*>(b);
    to->flags = src->flags;
    to->state = src->state;
    to->rowMode = src->rowMode;
    to->rowDepth = src->rowDepth;
    to->totalWidth = src->totalWidth;
    // A table whose columns have not been listed yet gets them now; with an empty list the loop
    // below would copy no column settings.
    if (to->columns.IsEmpty()) CreateTableColumnsList(to->handle);
    vlist::CBListElem* ca = to->columns.first;
    vlist::CBListElem* cb = src->columns.first;
    for (; ca != nullptr && cb != nullptr; ca = ca->next, cb = cb->next) {
      auto* c = static_cast<CColumnListElem*>(ca);
      const auto* s = static_cast<const CColumnListElem*>(cb);
      c->x = s->x;
      c->width = s->width;
      c->widthMode = s->widthMode;
      c->contentFlags = s->contentFlags;
      c->stateFlags = s->stateFlags;
      c->textJustify = s->textJustify;
      c->iconJustify = s->iconJustify;
      c->minWidth = s->minWidth;
      c->optimalWidth = s->optimalWidth;
      c->userWidth = s->userWidth;
      c->maxChars = s->maxChars;
      c->iconSize = s->iconSize;
      c->font = s->font;
      c->colour = s->colour;
    }
  }
  // The copy starts without a path and counts as saved, whatever the state of the source.
  FileName[0] = FileName2[0] = '\0';
  SetSaved(true);
}

// Clear empties FileName, so the path is stored after it, and SetSaved follows to show the path in
// the title. The result is always false, with an empty error text.
bool CSheetDataView::Open(DWORD high, const char* name, DWORD errHigh, char* err) {
  if (err != nullptr) CopyBounded(errHigh, err, 0, "");
  Clear();
  CopyBounded(vdata::kFileNameHigh, FileName, high, name);
  std::memcpy(FileName2, FileName, sizeof FileName2);
  SetSaved(true);
  RepaintParts(rpStatus);
  return false;
}

// Unlike Open it leaves the tables and the layout alone: it takes over the path and marks the
// sheet saved. The result is false here too.
bool CSheetDataView::Save(DWORD high, const char* name, DWORD errHigh, char* err) {
  if (err != nullptr) CopyBounded(errHigh, err, 0, "");
  CopyBounded(vdata::kFileNameHigh, FileName, high, name);
  std::memcpy(FileName2, FileName, sizeof FileName2);
  SetSaved(true);
  RepaintParts(rpStatus);
  return false;
}

void CSheetDataView::SetSaved(bool saved) {
  // The base call goes first, because the title below asks DataSaved() for the state just set.
  vdata::CDataView::SetSaved(saved);
  SetWinTitle(vwin::CreateTitleString(caption, FileName, !DataSaved()).c_str());
  RepaintParts(rpStatus);
}

void CSheetDataView::SetEmbedded(bool on) {
  embedded = on ? 1 : 0;
  vdata::CDataView::SetEmbedded(on);
}

void CSheetDataView::SetSelect(bool on) { vdata::CDataView::SetSelect(on); }

void CSheetDataView::LoadModule() {
  // A failed load leaves Module null, so the next call tries again.
  if (Module == nullptr) Module = w32::LoadLibraryA(kModuleName);
}

vdata::TStr3_ CSheetDataView::GetDataId() { return dataId; }

// A null or empty id turns into NilId in IdOf and so does not match the sheet's id.
bool CSheetDataView::AbleOpen(DWORD high, const char* id) { return IdOf(high, id) == dataId; }
bool CSheetDataView::AbleSave(DWORD high, const char* id) { return IdOf(high, id) == dataId; }

void CSheetDataView::GetOpenId(DWORD high, char* id, DWORD descHigh, char* desc) {
  NextId(dataId, high, id, descHigh, desc);
}
void CSheetDataView::GetSaveId(DWORD high, char* id, DWORD descHigh, char* desc) {
  NextId(dataId, high, id, descHigh, desc);
}

// --- Logical coordinates ----------------------------------------------------------------------------------

void CSheetDataView::CalcLogSize(std::int32_t width, std::int32_t height, vdata::TLogCoord& size) {
  size.x = width / kLogUnit;
  size.y = rowHeight > 0 ? height / rowHeight : 0;
  // A printed page repeats the column titles in its first row.
  if ((State & view::sfPrinting) != 0 && !embedded) --size.y;
}

// Gives the pixel shift between two logical positions, or false with zero shifts when it exceeds
// the view's width or height. With rows of 20, going from row 10 to 13 gives dy -60; going from 10
// to 40 gives -600, which fails in a view 480 high. The products are 64 bits wide so that distant
// positions cannot overflow before the test.
bool CSheetDataView::CalcPtDiff(const vdata::TLogCoord& from, const vdata::TLogCoord& to, std::int32_t& dx,
                                std::int32_t& dy) {
  dx = dy = 0;
  const std::int64_t px = (std::int64_t{from.x} - to.x) * kLogUnit;
  const std::int64_t py = (std::int64_t{from.y} - to.y) * rowHeight;
  if (std::llabs(px) > Rect.w || std::llabs(py) > Rect.h) return false;
  dx = std::int32_t(px);
  dy = std::int32_t(py);
  return true;
}

void CSheetDataView::NewLogSize(vdata::TLogCoord size) {
  vdata::CDataView::NewLogSize(size);
  // The editor is a view laid over its cell, so it is placed again once the base class holds the
  // new values.
  if (cellEditor != nullptr) PlaceCellEditor();
}

void CSheetDataView::NewLogDim(vdata::TLogCoord dim) {
  vdata::CDataView::NewLogDim(dim);
  if (cellEditor != nullptr) PlaceCellEditor();
}

void CSheetDataView::SetLogDimension(std::int32_t x, std::int32_t y) { NewLogDim({x, y}); }

void CSheetDataView::NewRect(const vcore::TRect& rect) {
  // Read before the base call, which takes over the new rectangle. Without the old width a change
  // of height alone would fit the columns again.
  const std::int32_t oldWidth = Rect.w;
  vdata::CDataView::NewRect(rect);
  if (currentTable != nullptr && (currentTable->flags & tfFitToWidth) != 0 && rect.w != oldWidth) {
    currentTable->FitToWidth(rect.w);
    // Fitting changes totalWidth, so the horizontal extent must follow; the vertical one is kept.
    SetLogDimension(currentTable->totalWidth / kLogUnit, LogDim.y);
    RepaintParts(rpHeader);
  }
}

// Natural widths are calculated first, then fitted to the view if the table asks for it, and only
// then is totalWidth final enough to set the extent.
void CSheetDataView::ColumnsChanged() {
  if (currentTable == nullptr) return;
  currentTable->CalcColumnsWidth(this);
  if ((currentTable->flags & tfFitToWidth) != 0) currentTable->FitToWidth(Rect.w);
  NewLogDim({currentTable->totalWidth / kLogUnit, LogDim.y});
  RepaintParts(rpSheet | rpHeader);
}

// Each handle is stored once, because the destructor releases every entry. Null, meaning no font
// of its own, is not stored.
void CSheetDataView::KeepColumnFont(vgr::HFONT font) {
  if (font != nullptr && std::find(columnFonts_.begin(), columnFonts_.end(), font) == columnFonts_.end())
    columnFonts_.push_back(font);
}

// The parts are bits and may be combined; a part whose view does not exist at the moment is
// skipped.
void CSheetDataView::RepaintParts(DWORD parts) {
  if ((parts & rpSheet) != 0) InvalidateView();
  if ((parts & rpTitle) != 0 && titleView != nullptr) titleView->InvalidateView();
  if ((parts & rpHeader) != 0 && columnView != nullptr) columnView->InvalidateView();
  if ((parts & rpNumbers) != 0 && numberView != nullptr) numberView->InvalidateView();
  if ((parts & rpStatus) != 0 && statusBar != nullptr) statusBar->InvalidateView();
  if ((parts & rpCorner) != 0 && cornerView != nullptr) cornerView->InvalidateView();
}

// --- Friend views ------------------------------------------------------------------------------------------

view::CView* CSheetDataView::InitFriendView(vcore::TRect& rect) {
  // A view needs placing when its option is on and it is either not made yet or kept over a
  // rebuild. Each branch below places one view, cuts its room off rect and returns it, so the
  // caller asks again until it gets null.
  const auto wanted = [this](DWORD option, const view::CView* v, DWORD keep) {
    return (options & option) != 0 && (v == nullptr || (keepFriends & keep) != 0);
  };
  if (wanted(soTableTree, tableTree, kfTableTree)) {
    if (tableTree == nullptr) {
      tableTree = new CTableTreePane;
      tableTree->ItemHeight = std::uint32_t(treeHeight);
      tableTree->SetSplitBarWidth(splitBarWidth);
      tableTree->Init({rect.x, rect.y, kTableTreeWidth, rect.h}, this);
    } else {
      // A kept tree retains its present width and only takes the new position and height.
      tableTree->NewRect({rect.x, rect.y, tableTree->Rect.w, rect.h});
    }
    rect.x += tableTree->Rect.w;
    rect.w -= tableTree->Rect.w;
    // Without clearing the bit, the kept view would be wanted again on the next call and the
    // sequence would not end.
    keepFriends &= ~kfTableTree;
    return tableTree;
  }
  if (wanted(soTitleView, titleView, kfTitleView)) {
    if (titleView == nullptr) {
      titleView = new CSheetTitleView;
      titleView->Init({rect.x, rect.y, rect.w, 0}, this);
    } else {
      titleView->NewRect({rect.x, rect.y, rect.w, titleView->Rect.h});
    }
    rect.y += titleView->Rect.h;
    rect.h -= titleView->Rect.h;
    keepFriends &= ~kfTitleView;
    return titleView;
  }
  if (wanted(soRowNumbers, numberView, kfRowNumbers)) {
    // The strip ends above the horizontal scroll bar. In a rect of 640 by 480 with a scroll bar of
    // 16 it is 464 high; if it is 40 wide, the rect left over starts at x 40 and is 600 wide.
    const vcore::TRect at{rect.x, rect.y, 0, rect.h - vcore::ScrollBarSize};
    if (numberView == nullptr) {
      numberView = new CNumberView;
      numberView->Init(at, this);
    } else {
      numberView->NewRect({at.x, at.y, numberView->Rect.w, at.h});
    }
    rect.x += numberView->Rect.w;
    rect.w -= numberView->Rect.w;
    keepFriends &= ~kfRowNumbers;
    return numberView;
  }
  if (wanted(soColumnHeader, columnView, kfColumnHeader)) {
    const vcore::TRect at{rect.x, rect.y, rect.w - vcore::ScrollBarSize, 0};
    if (columnView == nullptr) {
      columnView = new CColumnView;
      columnView->Init(at, this);
    } else {
      columnView->NewRect({at.x, at.y, at.w, columnView->Rect.h});
    }
    const std::int32_t h = columnView->Rect.h;
    rect.y += h;
    rect.h -= h;
    // The row numbers were placed first, at full height, so they now move below the header.
    // Continuing the example, a header 20 high turns the strip from y 0, height 464 into y 20,
    // height 444, with its lower edge unchanged.
    if (numberView != nullptr) {
      const vcore::TRect& n = numberView->Rect;
      numberView->NewRect({n.x, n.y + h, n.w, n.h - h});
    }
    keepFriends &= ~kfColumnHeader;
    return columnView;
  }
  const bool header = (options & soColumnHeader) != 0, numbers = (options & soRowNumbers) != 0;
  // The corners fill gaps the strips have already left, so rect is not reduced. They have no keep
  // bit: DoneFriendViews ends them, and they are made again from the current strip positions.
  if (header && numbers && cornerView == nullptr && columnView != nullptr && numberView != nullptr) {
    cornerView = new CSheetCornerView;
    cornerView->Init({numberView->Rect.x, columnView->Rect.y, numberView->Rect.w, columnView->Rect.h}, this,
                     cmSheetContextMenu);
    return cornerView;
  }
  if (header && rightCorner == nullptr && columnView != nullptr) {
    const vcore::TRect& c = columnView->Rect;
    rightCorner = new CSheetCornerView;
    rightCorner->Init({c.x + c.w, c.y, vcore::ScrollBarSize, c.h}, nullptr, 0);
    rightCorner->Resize = view::rsRight;
    return rightCorner;
  }
  if (numbers && bottomCorner == nullptr && numberView != nullptr) {
    const vcore::TRect& n = numberView->Rect;
    bottomCorner = new CSheetCornerView;
    bottomCorner->Init({n.x, n.y + n.h, n.w, vcore::ScrollBarSize}, nullptr, 0);
    bottomCorner->Resize = view::rsBottom;
    return bottomCorner;
  }
  return nullptr;
}

void CSheetDataView::DoneFriendViews() {
  // A kept view is only detached from its owner; the pointer stays, so InitFriendView can place
  // the same object again with its state. The others are ended and their pointers cleared.
  const auto end = [this](auto*& v, DWORD keep) {
    if (v == nullptr) return;
    if ((keepFriends & keep) != 0) {
      if (v->Owner != nullptr) v->Owner->Forget(v);
      return;
    }
    EndView(v);
  };
  end(tableTree, kfTableTree);
  end(titleView, kfTitleView);
  end(columnView, kfColumnHeader);
  end(numberView, kfRowNumbers);
  EndView(cornerView);
  EndView(rightCorner);
  EndView(bottomCorner);
}

void CSheetDataView::RebuildFriends(DWORD keep) {
  auto* container = dynamic_cast<vdata::CDataContainer*>(Owner);
  if (container == nullptr) return;
  // The bits hold only during the exchange. They are zeroed afterwards because a leftover bit
  // would make a later DoneFriendViews detach a view instead of ending it.
  keepFriends = keep;
  container->ChangeDataView(this, false);
  keepFriends = 0;
}


view::CView* CSheetDataView::InitFriendStatusBar() {
  // Null on a second request tells the caller that there is nothing more to place.
  if (statusBar != nullptr) return nullptr;
  statusBar = new CSheetStatusBar;
  statusBar->Init({0, 0, Rect.w, 0}, this);
  return statusBar;
}

void CSheetDataView::DoneFriendWinViews() {
  EndView(friendMenu);
  EndView(friendToolBox);
  EndView(statusBar);
}

}  // namespace dv_leaf
