// The views of the library windows: the thumbnail page of one library's
// items (CLibraryThumbnailView in its holder CLibraryContainer, on the
// palette's thumbnail classes and their drag protocol), the item's
// name-and-note pane (CItemInfoView), its scaled preview
// (CItemPreviewView), the splitter between them (CLibrarySplitterPane),
// and the entry points that open the library windows for the drawing
// editor.
//
// A thumbnail dragged onto a panel reaches the page's
// FillInstrumentWithSelectedData through the palette's drop; a draw
// instrument made so gets the item's drawing, local data, tables and
// procedures, or, in reference mode and when the library file exists, a
// reference to the component ("embedded_content"), the library converted
// to the current format first when it is older and the user agrees.
//
// Commands of the thumbnail view (class 4096): 2010 rename and 2011
// delete (its pop-up menu), 2030 and 2031 reference mode on and off; it
// raises 2020 after a rename and 2021 after a delete, with itself as the
// data, for its window to save the library.
//
// Ownership: the views show a library's item list and the library, both
// the caller's (a manager's); the preview owns its drawing view. Threads:
// the GUI thread. Errors: message boxes owned by the view's root.
#pragma once

#include <cstdint>

#include "drawlib/library.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "views/vcont.h"
#include "views/vsplit.h"

namespace FIOR {
class CRed2A;
}
namespace vi_cnvso {
struct TDrawingDrop;
}
namespace qk_vinst {
class CInstrument;
}
namespace vcore {
struct TEvent;
}
namespace view {
class CEventHandler;
}

namespace drawlib {

using vcore::TRect;

// Commands of the library views (class 4096).
inline constexpr std::uint32_t cmItemSelected = 2000;
inline constexpr std::uint32_t cmItemOpened = 2001;
inline constexpr std::uint32_t cmRenameItem = 2010;
inline constexpr std::uint32_t cmDeleteItem = 2011;
inline constexpr std::uint32_t cmItemRenamed = 2020;
inline constexpr std::uint32_t cmItemDeleted = 2021;
inline constexpr std::uint32_t cmReferenceOn = 2030;
inline constexpr std::uint32_t cmReferenceOff = 2031;
// The library-saved broadcast (data: the library's path).
inline constexpr std::uint32_t kLibrarySavedKind = 0x4000;
inline constexpr std::uint32_t kLibrarySavedEvent = 0x8000FBC0;
// The flags of the info pane.
inline constexpr DWORD kItemHasProcedures = 1u << 0;
inline constexpr DWORD kItemHasLocalData = 1u << 1;
// The draw instrument's reference flag in its content flags.
inline constexpr DWORD kReferenceFlag = 1u << 0;
// Fixed strings of the info pane and the rename texts.
inline constexpr DWORD kInfoNameHigh = 79;
inline constexpr DWORD kInfoNoteHigh = 511;
inline constexpr DWORD kRenameTextHigh = 255;

// The texts of the views (CP1250).
extern const char* const kErrorCaption;
extern const char* const kReadErrorText;
extern const char* const kWriteErrorText;

// Whether a broadcast is the library-saved event and names this path
// (compared ignoring case, as 260-character strings).
bool IsLibrarySaved(const vcore::TEvent* event);
bool SamePath(const char* a, const char* b);
// Hands an event to the owners of a view, nearest first, until one stops
// it (the background is not asked).
void PassUp(view::CView* from, vcore::TEvent* event);

class CLibraryThumbnailView : public qk_pal::CThumbnailView {
 public:
  vlist::CList* Items = nullptr;   // of CLibraryItem, the library's
  CLibrary* Library = nullptr;     // not owned
  DWORD ClassHandle = qk_pal::kNoClassHandle;
  bool ReferenceMode = false;
  // Dragging onto panels is disabled: a release drops onto no panel, and
  // only a drawing under it takes the component.
  bool DragDisabled = false;

  // The framework view's Init; the "draw" class handle of the instrument
  // manager (none without one).
  void Init(const TRect& rect);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InitElem(INT index) override;
  void DoneElem(INT index) override;
  void GetElemSize(INT index, INT& width, INT& height, bool& stretch) override;
  void RenderElem(INT index) override;
  void DeleteElem(INT index) override;
  DWORD GetElemCount() override;
  void GetElemText(INT index, DWORD high, char* text) override;
  DWORD GetElemClassHandle(INT index) override;
  void GetElemRequestedWD(INT index, INT& width, INT& depth) override;
  view::CPopUpMenu* GetElemPopUpMenu(INT index) override;
  void DropCompleted(INT index, qk_vinst::CInstrument* instrument) override;
  bool DropsOntoPanels() override { return !DragDisabled; }

  // Stops the preparation, takes the items and the library, selects 0.
  void SetContent(vlist::CList* items, CLibrary* library);
  // The item at a position (null outside the items), through the
  // one-entry cache.
  CLibraryItem* ItemAt(INT index);
  // Rename and delete of the selected item (the pop-up's commands).
  void RenameSelected();
  void DeleteSelected();
  // The content of the item at a position into a draw instrument: as a
  // reference when wanted and possible, else as a copy. True when it was
  // a reference.
  bool FillInstrument(INT index, qk_vinst::CInstrument* instrument);

 private:
  // The library of a reference: converted after the question when older.
  bool PrepareReference();
  void Raise(std::uint32_t command);
  void ForgetCache();
  // The drawing side of a drag: the class query over a drawing at every
  // move, and the drop of the item's drawing where no panel took it.
  bool SendDrawingEvent(INT x, INT y, vi_cnvso::TDrawingDrop* drop);
  // The drop record of a release while the palette's drop runs (null
  // otherwise): DropCompleted tells the new instrument through it.
  vi_cnvso::TDrawingDrop* drop_ = nullptr;
  INT cachePos_ = -1;
  CLibraryItem* cacheItem_ = nullptr;
  bool dropTaken_ = false;
};

class CLibraryContainer : public qk_pal::CThumbnailContainer {
 public:
  void CreateThumbnailView(qk_pal::CThumbnailView*& view, const TRect& rect) override;
  CLibraryThumbnailView* Thumbnails() const { return static_cast<CLibraryThumbnailView*>(View()); }
  // Disables dragging onto panels (the view's byte), not the drags: a
  // component still goes to a drawing.
  void SetDragDisabled(bool disabled) override;
  void SetContent(vlist::CList* items, CLibrary* library);
  bool GetSelectedItem(CLibraryItem*& item);
  void SelectItem(const CLibraryItem* item);
  // Only items of libraries with identifiers compare.
  void SelectById(const TUuid& identifier);
};

class CItemInfoView : public view::CDBNodeView {
 public:
  vcont::CStaticText Caption;
  vcont::CParagraphText Paragraph;
  vcont::CIconView ProceduresIcon;
  vcont::CIconView DataIcon;
  char Name[kInfoNameHigh + 1] = "";
  char Note[kInfoNoteHigh + 1] = "";
  DWORD Flags = 0;

  void Init(const TRect& rect);
  void Done() override;
  void NewRect(const TRect& rect) override;
  void PaintView() override;
  void SetTexts(const char* name, const char* note);
  void SetFlags(DWORD flags);
};

class CItemPreviewView : public view::CDBNodeView {
 public:
  vi_cnvso::CDrawingView* Drawing = nullptr;  // owned

  void Done() override;
  void NewRect(const TRect& rect) override;
  void PaintView() override;
  // Null drops the own drawing; otherwise a copy of the item's view.
  void SetItemView(vi_cnvso::CDrawingView* view);
};

class CLibrarySplitterPane : public vsplit::CSplitterPane {
 public:
  static constexpr std::int32_t kBar = 6;
  void Init(const TRect& rect, std::uint32_t mode);
  void PaintBar(const TRect& bar) override;
};

// --- The entry points the drawing editor calls ------------------------------------------------
class CLibraryPaletteWindow;
// Makes and initialises the library palette window (null without owner);
// the caller registers it at the root and shows it.
CLibraryPaletteWindow* OpenLibraryPalette(view::CEventHandler* owner, FIOR::CRed2A* redirection);
void CloseLibraryPalette(CLibraryPaletteWindow* window);
// Runs the add-to-library window modally over owner on the drawing (taken
// over); 4 or 5.
std::uint32_t RunAddToLibrary(view::CNodeView* owner, const TRect& rect, vi_cnvso::CDrawingView* drawing,
                              FIOR::CRed2A* redirection, vi_cnvs::CDraw* instrument);
// Runs the new-library dialog at rect's corner on the screen (moved into
// the work area where it would leave it); the created file's path on OK
// (4), else an empty text.
std::uint32_t RunNewLibraryDialog(view::CNodeView* owner, const TRect& rect, FIOR::CRed2A* redirection, DWORD high,
                                  char* path);

}  // namespace drawlib
