// The object tree of the parameter window and the preview under it. The
// tree lists a drawing's objects top-most first, every group with its
// members below it (top-most first too), and changes their stacking order
// with four commands ("Na povrch", "O jeden nahoru", "O jeden dolů",
// "Na dno", also Ctrl+PgUp, Ctrl+Up, Ctrl+Down, Ctrl+PgDn) that move the
// item among its siblings and the object within its list at once. The
// preview shows one object scaled to fit, centred.
//
// The tree is the viewers' outline widget. Ownership: an item list owns
// its items and an item its child list; neither owns the objects or the
// object lists they show. The preview shows an object it does not own; its
// inner drawing view is its child and never destroys the object.
// Threads: the GUI thread. Events raised to the owners (command events):
// kCmdObjectSelected with the selected item's object, kCmdOrderChanged
// with the tree view (the stacking order changed).
#pragma once

#include "qk/types.h"
#include "utilkit/list.h"
#include "vi_cnvso/draw_object.h"
#include "vi_dlg/outline.h"
#include "views/vview.h"

namespace vi_cnvso {
class CDrawingView;
}

namespace vi_cnvsi {

using qk::DWORD;
using qk::INT;

// Raised by the tree view.
inline constexpr DWORD kCmdObjectSelected = 2030;
inline constexpr DWORD kCmdOrderChanged = 2031;
// The stacking order commands of the item menu and the keys.
inline constexpr DWORD kCmdOneUp = 92020;
inline constexpr DWORD kCmdOneDown = 92021;
inline constexpr DWORD kCmdToTop = 92022;
inline constexpr DWORD kCmdToBottom = 92023;
// The longest item text, and that of an object without name.
inline constexpr DWORD kItemTextHigh = 79;
inline constexpr DWORD kUnnamedHigh = 63;
// The preview's margin: its drawing keeps 2 pixels off every edge.
inline constexpr INT kPreviewMargin = 4;

class CObjectTreeItemList;

class CObjectTreeItem : public COutlineItem {
 public:
  vi_cnvso::CDrawObject* Object = nullptr;
  // The object's name as text ("<Nepojmenovaný>" without one); a group
  // with members gets their items as children (made anew).
  void SetObject(vi_cnvso::CDrawObject* object);
  // The picture of the object's kind; the outline's own for other kinds.
  vgr::TIcon GetIcon() override;
  view::CPopUpMenu* GetPopupMenu() override;
};

// The picture of an object kind's items (0 for a kind without one).
DWORD ObjectKindIcon(INT kind);

class CObjectTreeItemList : public COutlineItemList {
 public:
  vlist::CBList* Objects = nullptr;  // the list shown, not owned
  // The items of the list's objects, the last (top-most) first; the
  // editor's selection set never gets an item.
  void Fill(vlist::CBList* objects);
};

// The item that shows the object, depth first in list order.
bool FindObjectItem(COutlineItemList* list, const vi_cnvso::CDrawObject* object, CObjectTreeItem*& item);

class CObjectTreeView : public CPaneOutlineView {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  void OnSelectionChanged() override;

 private:
  // Carries out a stacking order command on the current item; false for
  // another command.
  bool Reorder(DWORD command);
  void Raise(DWORD command, void* data);
  void RepaintItem(COutlineItem* item);
};

class CObjectTreePane : public COutlinePane {
 public:
  void CreateParts() override;
};

class CObjectPreview : public view::CNodeView {
 public:
  vi_cnvso::CDrawingView* Inner = nullptr;  // a child view, made on the first SetObject
  vi_cnvso::CDrawObject* Object = nullptr;  // not owned
  INT ObjectWidth = 0;
  INT ObjectHeight = 0;

  CObjectPreview();
  void Done() override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void SetObject(vi_cnvso::CDrawObject* object);
  // The object at zoom 1 moved to the origin, then laid out again.
  void Fit();
};

}  // namespace vi_cnvsi
