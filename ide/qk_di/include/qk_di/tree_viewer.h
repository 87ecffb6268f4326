// The data inspector's navigation tree (namespace qk_dicom): a framework
// tree viewer whose items know their tree item kind, their data element
// kind and the compiler's object they stand for; section items paint the
// section keyword before their name; Insert and Delete become the
// inspector's notifications 13061 and 13060; the selection is saved and
// restored as a path of item texts; data elements are moved or (with Ctrl)
// copied between sections by dragging.
//
// Item ids: every item that stands for an object carries the object's
// address as its id (objectId), which lives in memory only;
// GetItemOfId finds the item of an object.
//
// Ownership: the viewer owns its items (the framework's), an item owns its
// signature text; the objects, the environment and the compiler are
// borrowed. Threads: the GUI thread. Errors: a refused drop leaves both
// the identifier tree and the items unchanged; its error box is the only
// report. Without a compiler dragging does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_di/kinds.h"
#include "utilkit/dstring.h"
#include "views/vtreeview.h"

namespace qke_di {
class CdiIDE;
}
namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CDataElement;
class CDataElementSection;
}
namespace qk_data {
class CImportedModule;
class CDriversTreeElem;
}

namespace qk_dicom {

using qk::DWORD;

// The notifications of the Insert and Delete keys.
inline constexpr std::uint32_t kNotifyDelete = 13060;
inline constexpr std::uint32_t kNotifyInsert = 13061;
// The data inspector's "saved" state of the data page (SetSaved).
inline constexpr DWORD kDataPageSaved = 2;
inline constexpr DWORD kProcedureNameHigh = 128;
// The colour of marked drop targets before anything else is set.
inline constexpr vgr::TColor kDefaultMarkColour = 255;

class CDITreeViewer;

class CDITreeViewerItem : public vcont::CTreeViewerTreeElem {
 public:
  DWORD kind = tikNone;
  CDITreeViewerItem* parentItem = nullptr;  // the parent given at creation (null: the root)
  DWORD dataElementKind = dekNone;
  qk_expr::CDataElementSection* section = nullptr;
  qk_expr::CDataElement* element = nullptr;
  qk_data::CImportedModule* module = nullptr;
  qk_data::CDriversTreeElem* driver = nullptr;
  DWORD procedureKind = 0;  // 1 event procedures, 2 user procedures
  void* procedure = nullptr;
  char procedureName[kProcedureNameHigh + 1] = {};
  vdstr::TDStringA* signature = nullptr;  // owned
  bool defined = false;
  vgr::TColor savedTextColour = kDefaultTextColor;
  std::uintptr_t objectId = 0;  // the object's address, 0 for none

  ~CDITreeViewerItem() override;

  // The section keyword and a blank for a section item ("var "); FALSE
  // (and an empty text) for every other item.
  bool GetLeadingText(DWORD high, char* buffer) const;
  std::string LeadingText() const;
  bool HasLeadingText() const;
  // The framework's width and the leading text's in the caption font.
  void CountDimension() override;
  // A leading text in the caption font, then the text in the item's font.
  void PaintContent(const vcont::TItemPaint& at) override;
  // The leading text followed by the text: a part of a selection path.
  std::string PathPart() const;
};

class CDITreeViewer : public vcont::CTreeViewer {
 public:
  qke_di::CdiIDE* diIDE = nullptr;
  qk_comp::CCompiler* compiler = nullptr;
  bool targetsMarked = false;
  vgr::TColor markColour = kDefaultMarkColour;

  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide);
  void SetCompiler(qk_comp::CCompiler* newCompiler) { compiler = newCompiler; }

  // A new last child of the parent (the root for null), sorted among its
  // siblings by text when sorted; tfOwnItem set; TreeUpdated when update.
  // selectedIcon null: the icon; colour kDefaultTextColor: the default.
  CDITreeViewerItem* AddTreeItem(DWORD itemKind, DWORD dek, CDITreeViewerItem* parent, DWORD textLength,
                                 const char* text, vgr::TIcon icon, vgr::TIcon selectedIcon, vgr::HFONT font,
                                 vgr::TColor colour, bool sorted, bool update);
  // The same placed before another child of the parent.
  CDITreeViewerItem* InsertTreeItem(DWORD itemKind, DWORD dek, CDITreeViewerItem* parent,
                                    CDITreeViewerItem* before, DWORD textLength, const char* text, vgr::TIcon icon,
                                    vgr::TIcon selectedIcon, vgr::HFONT font, vgr::TColor colour, bool sorted,
                                    bool update);
  // The item of an object (its id), null when none.
  CDITreeViewerItem* GetItemOfId(std::uintptr_t id);
  CDITreeViewerItem* Selected() const;

  // The selection's path: each level's leading text and text, the top
  // first, joined by "\".
  void GetSelPath(DWORD high, char* buffer);
  // Selects the deepest item the path names, opening the items above it.
  void SetSelPath(DWORD high, const char* path);

  // After the framework: Insert and Delete become notifications to the
  // receiver (the inspector).
  void ReceiveEvent(vcore::TEvent* event) override;
  std::unique_ptr<vcont::CTreeViewerTreeElem> NewElement() override;

  // Dragging data elements between sections.
  void SetDragMouseCursor(bool copy) override;
  void DistributeDragAndDrop(std::int32_t x, std::int32_t y, bool drop) override;
  bool ReactToDragAndDrop(vcore::TEvent* event) override;
  // Marks every item a dragged element may be dropped on (tfMarked and
  // markColour), and unmarks them again.
  void MarkTargets(CDITreeViewerItem* dragged);
  void UnmarkTargets();

 private:
  CDITreeViewerItem* Place(DWORD itemKind, DWORD dek, CDITreeViewerItem* parent, CDITreeViewerItem* before,
                           bool sorted, DWORD textLength, const char* text, vgr::TIcon icon,
                           vgr::TIcon selectedIcon, vgr::HFONT font, vgr::TColor colour, bool update);
  void Drop(CDITreeViewerItem* dragged, std::int32_t x, std::int32_t y, bool copy);
  // The element added into the target's section: its item, the data
  // marked changed and the item selected.
  void AddDroppedItem(CDITreeViewerItem* dragged, CDITreeViewerItem* target, qk_expr::CDataElement* element);
  void ErrorBox(const char* line1, const char* line2);
  // Opens the item and every closed item above it.
  void ExpandToItem(CDITreeViewerItem* item);
};

// The items of a list kind (15 to 18).
bool IsElementListKind(DWORD itemKind);
// The section keyword of a data element kind ("const" ... for 2 to 9),
// null for any other kind.
const char* SectionKeyword(DWORD dek);

}  // namespace qk_dicom
